// Placeholders of the objdraw module (not built yet): each does the least a caller needs.
#include "world/objdraw.h"

void obj_DrawSprite(GameObject*) {}
void obj_DrawShadow(GameObject*) {}
void obj_DrawMarker(GameObject*) {}
int obj_DrawGlowQuad(const ShortVector[4], int, u32, u32) { return 0; }
void obj_DrawDebugWedge(const i32[3], int, int) {}
