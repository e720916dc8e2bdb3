// hero/bow.h — the bow, arrows and trap projectiles.
#pragma once

#include "foundation/types.h"

struct GameObject;

void wpn_ShootArrow(GameObject* shooter, int variant);
void wpn_InitTraps();
GameObject* wpn_ShootFireball(const i32 pos[3], const u16 angles[3], int speed);
GameObject* wpn_ShootDart(const i32 pos[3], const u16 angles[3], int speed);
