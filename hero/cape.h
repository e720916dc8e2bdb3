// hero/cape.h — the hero's cape and footstep dust.
#pragma once

#include "foundation/types.h"

struct Sprite;

constexpr i32 CAPE_LIFT_MAX = 8191;
constexpr i32 CAPE_LIFT_START = 700;
constexpr i32 DUST_INTERVAL = 72;

extern i32 gCapeLift;         // 0..8191: how far the cape is blown back; key frame and blend
extern u32 gCapeSwing;        // swing phase
extern u32 gCapeColour;       // the body sprite's lit colour word of this frame
extern int gCapeModelSet;     // "ODRICKCAPE"
extern int gCapeAnim;         // its "CAPE" animation; -1 when absent
extern Sprite* gCapeSprite;   // "ODRICK_CAPE"
extern i32 gDustTimer;
extern i32 gDustSide;   // heading offset of the next mark: +1024 or -1024

void hero_UpdateCape();
void hero_DrawCape();
void hero_SpawnDust(int rate);   // 4096 = one mark at once
