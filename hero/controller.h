// hero/controller.h — the hero controller: input to movement, attacks, spells and tools.
#pragma once

#include "foundation/types.h"

extern i32 gHeroAttackCharge;   // grows while a charged attack builds up (at most 1920)
extern u32 gHeroInvulnerable;   // non-zero: the hero ignores every hit

void hero_Update();
void hero_ApplyStep();
void hero_Teleport(const i32 target[3]);
void hero_SetRiding(int on);
