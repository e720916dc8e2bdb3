// Placeholders of the torches module (not built yet): each does the least a caller needs.
#include "world/torches.h"

void obj_InitMagicTorch(GameObject*) {}
void obj_UpdateMagicTorch(GameObject*) {}
void obj_InitStar(GameObject*) {}
void obj_DrawStar(GameObject*) {}
