// Placeholders of the bow module (not built yet): each does the least a caller needs.
#include "hero/bow.h"

void wpn_ShootArrow(GameObject*, int) {}
void wpn_InitTraps() {}
GameObject* wpn_ShootFireball(const i32[3], const u16[3], int) { return nullptr; }
GameObject* wpn_ShootDart(const i32[3], const u16[3], int) { return nullptr; }
