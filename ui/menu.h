// ui/menu.h — the in-game menu: the quick-slot rings and the inventory grid over the paused world.
#pragma once

#include "foundation/types.h"

extern u8 gMenuCursor[2];   // the grid cursor's column and row, kept in a save

struct Sprite;
struct Prim;

void inv_Update();
void inv_HandleInput();
void inv_UpdateDescription();
Prim* inv_DrawSprite(Sprite* sprite, int x, int y, int bucket, u32 flags);
