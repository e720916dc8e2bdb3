// Placeholders of the bow module (not built yet): each does the least a caller needs.
#include "hero/bow.h"

AttackRule* gFireTrapAttack;
AttackRule* gDartTrapAttack;

void wpn_ShootArrow(GameObject*, int) {}
void wpn_InitTraps() {}
GameObject* wpn_ShootFireball(const i32[3], const u16[3], int) { return nullptr; }
GameObject* wpn_ShootDart(const i32[3], const u16[3], int) { return nullptr; }
void wpn_UpdateArrow(GameObject*) {}
void wpn_DrawArrowGlow(GameObject*) {}
void wpn_UpdateArrowRing(GameObject*) {}
void wpn_DrawArrowRing(GameObject*) {}
void wpn_SpawnFireTrail(GameObject*, i32*, int, int) {}
void wpn_UpdateFireball(GameObject*) {}
void wpn_UpdateDart(GameObject*) {}
GameObject* wpn_SpawnTrailSprite(GameObject*, u16, int) { return nullptr; }
