// Placeholders of the object effects (not built yet).
#include "world/objeffect.h"
#include "world/object.h"

// Gives neutral results for combat and effect calls: creators return null, so callers must test
// before use, and numeric calls return 0.
GameObject* obj_CreateSmokeEmitter(const i32*, u16, u16, u16) { return nullptr; }

// Any two points count as 0 apart, so a test such as distance < 100 passes.
int obj_GetDistance(const i32[3], const i32[3]) { return 0; }
int obj_RollDice(u32, int) { return 0; }
// The last array, the only writable one, keeps its old contents.
int obj_TraceTerrain(const i32[3], const i32[3], u32, i32[3]) { return 0; }
int obj_ApplyHit(GameObject*, GameObject*, AttackRule*, int, u32) { return 0; }
int obj_DamageArea(const i32[3], int, AttackRule*, u32, int, u32) { return 0; }
void obj_KnockBack(GameObject*, GameObject*, const i32[3], int) {}
GameObject* obj_CreateSmokePuff(const i32[3], u16, u16) { return nullptr; }
GameObject* obj_SpawnDustPuffs(const i32[3], int, int, int, int) { return nullptr; }
GameObject* obj_SpawnExplosion(const i32[3], int, int) { return nullptr; }
GameObject* obj_CreateShockWave(const i32[3]) { return nullptr; }
GameObject* obj_CreateRingGlow(const i32[3], const u16[4]) { return nullptr; }
