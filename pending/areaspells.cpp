// Placeholders of the areaspells module (not built yet): each does the least a caller needs.
#include "hero/areaspells.h"

i32 gShieldStrength;
GameObject* gCurrentTornado;

void spl_CastMeteorRain(GameObject*, int) {}
void spl_CastTornado(GameObject*, int) {}
void spl_CastShield(GameObject*, int) {}
void spl_CastEarthquake(GameObject*, int) {}
GameObject* spl_CreateFallingRock(const i32[3]) { return nullptr; }
void spl_Update() {}
