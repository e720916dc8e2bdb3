// Placeholders of the controller module (not built yet): each does the least a caller needs.
#include "hero/controller.h"

i32 gHeroAttackCharge;
u32 gHeroInvulnerable;

void hero_Update() {}
void hero_ApplyStep() {}
void hero_Teleport(const i32[3]) {}
void hero_SetRiding(int) {}
