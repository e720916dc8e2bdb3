// Placeholders of the melee module (not built yet): each does the least a caller needs.
#include "hero/melee.h"

void wpn_Init() {}
void wpn_MeleeAttack(GameObject*, int) {}
void wpn_ChargeAttack(int) {}
