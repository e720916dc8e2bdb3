// Placeholders of the in-game menu (not built yet).
#include "ui/menu.h"

u8 gMenuCursor[2];

void inv_Update() {}
void inv_HandleInput() {}
void inv_UpdateDescription() {}
Prim* inv_DrawSprite(Sprite*, int, int, int, u32) { return nullptr; }
