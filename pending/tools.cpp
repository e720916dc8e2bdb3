// Placeholders of the tools module (not built yet): each does the least a caller needs.
#include "hero/tools.h"

u32 gToolRecharge[2] = {};

void tool_Init() {}
GameObject* tool_ThrowBomb(GameObject*, int) { return nullptr; }
void tool_UseRadar(GameObject*, int) {}
void tool_UseSpeedBoots(GameObject*, int) {}
void tool_ThrowClaw(GameObject*, int) {}
void tool_DrawRecharge(int, int) {}
