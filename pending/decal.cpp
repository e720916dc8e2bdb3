// Placeholders of the decal module (not built yet): each does the least a caller needs.
#include "render/decal.h"

void dcl_Init() {}
Decal* dcl_Create(const i32[3], Sprite*, u16, u16, u16, u32) { return nullptr; }
void dcl_Update() {}
