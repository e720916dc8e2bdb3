// Placeholders of the damage module (not built yet): each does the least a caller needs.
#include "hero/damage.h"

i32 gHeroMinHitPoints;

void hero_TakeHit(GameObject*) {}
void hero_Kill(int) {}
void hero_DeathStep(int) {}
