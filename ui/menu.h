// ui/menu.h — the in-game menu: the quick-slot rings and the inventory grid over the paused world.
#pragma once

#include "foundation/types.h"

extern u8 gMenuCursor[2];        // the grid cursor's column and row, kept in a save
extern i32 gMenuSlide;           // 0 closed .. 1536 open
extern i32 gMenuSlideTarget;     // 1536 while a menu mode is set, else 0
extern i32 gMenuCursorPhase;     // drives the highlight pulses
extern i16 gMenuCursorRect[4];   // x, y, width, height in pixels
extern i32 gMenuSwapCell;        // grid cell marked for a swap, -1 none
extern i8 gLevelUpRaised[4];     // points spent per attribute in this level-up
extern i8 gLevelUpMayTake[4];    // points each attribute may still take
extern i32 gLevelUpFreePoints;
extern i32 gLevelUpTotalPoints;
extern i32 gLevelUpGains[2];   // rise of the maximum hit points and mana since the level-up screen opened

struct Sprite;
struct Prim;

void inv_Update();
void inv_HandleInput();
void inv_UpdateDescription();
Prim* inv_DrawSprite(Sprite* sprite, int x, int y, int bucket, u32 flags);
