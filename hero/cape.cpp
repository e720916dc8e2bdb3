// hero/cape.cpp — the hero's cape: its lift and swing, the drawn mesh; footstep dust.
#include "hero/cape.h"

i32 gCapeLift = CAPE_LIFT_START;
u32 gCapeSwing;
u32 gCapeColour = 0x01808080;
int gCapeModelSet;
int gCapeAnim = -1;
Sprite* gCapeSprite;
i32 gDustTimer = DUST_INTERVAL;
i32 gDustSide = 1024;
