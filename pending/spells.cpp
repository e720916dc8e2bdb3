// Placeholders of the spells module (not built yet): each does the least a caller needs.
#include "hero/spells.h"

u32 gSpellsCast;
GameObject* gSpellObject;

void spl_Init() {}
void spl_CastFireball(GameObject*, int) {}
void spl_CastIce(GameObject*, int) {}
void spl_CastLightning(GameObject*, int) {}
