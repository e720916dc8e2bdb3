// hero/areaspells.h — spells: meteor rain, tornado, shield and earthquake.
#pragma once

#include "foundation/types.h"

struct GameObject;

extern i32 gShieldStrength;           // non-zero while a shield is up
extern GameObject* gCurrentTornado;   // the one tornado there may be, or null

void spl_CastMeteorRain(GameObject* caster, int headingOffset);
void spl_CastTornado(GameObject* caster, int headingOffset);
void spl_CastShield(GameObject* caster, int headingOffset);
void spl_CastEarthquake(GameObject* caster, int headingOffset);
GameObject* spl_CreateFallingRock(const i32 pos[3]);
void spl_Update();
