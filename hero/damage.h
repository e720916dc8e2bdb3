// hero/damage.h — hero damage, death and respawn.
#pragma once

#include "foundation/types.h"

struct GameObject;

extern i32 gHeroMinHitPoints;   // hit points never fall below it after a hit

void hero_TakeHit(GameObject* attacker);
void hero_Kill(int final);
void hero_DeathStep(int step);
