// hero/spells.h — spells: fireball, ice shot and lightning.
#pragma once

#include "foundation/types.h"

struct GameObject;

extern u32 gSpellsCast;            // spells cast since the map began
extern GameObject* gSpellObject;   // the current spell object, or null

void spl_Init();
void spl_CastFireball(GameObject* caster, int headingOffset);
void spl_CastIce(GameObject* caster, int headingOffset);
void spl_CastLightning(GameObject* caster, int headingOffset);
