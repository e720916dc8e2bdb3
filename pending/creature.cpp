// Placeholders of the creatures (not built yet).
#include "world/creature.h"

// Holds the table of creature classes beside the calls that create, update and arm creatures.
// Calls that return an object or particle give null, so callers must cope with getting none, and
// the update and death calls leave their object unchanged. Only the table carries real content,
// and no function here reads it.
GameObject* crt_Create(const char*, const i32*, const char*) { return nullptr; }
GameObject* crt_CreateMeshCreature(const char*, const i32*) { return nullptr; }
void crt_ResetIds() {}

// Each row is six name slots, null where there is no name, then a word of flag bits; 0x182, for
// example, is 0x100 + 0x80 + 0x2. Rows are positional, so the one with ROLL is index 2, and
// inserting a row shifts every index after it. The second slot is filled in every row. Rows with
// FLY there all have bit 0x1, but so do two WALK rows (0x1 and 0x9), so the bit can't be derived
// from the name. The value 0x80000800 needs an unsigned 32-bit field, as braces reject narrowing.
CreatureClass gCreatureClasses[CREATURE_CLASSES] = {
    { { nullptr, "WALK", "ATTACK", "HIT", nullptr, nullptr }, 0x0 },
    { { nullptr, "FLY", "ATTACK", "HIT", nullptr, nullptr }, 0x1 },
    { { nullptr, "WALK", "ROLL", "HIT", nullptr, nullptr }, 0x0 },
    { { nullptr, "WALK", nullptr, nullptr, nullptr, nullptr }, 0x2 },
    { { nullptr, "WALK", nullptr, "HIT", nullptr, nullptr }, 0x8 },
    { { nullptr, "FLY", nullptr, "HIT", nullptr, nullptr }, 0x1 },
    { { nullptr, "WALK", nullptr, "HIT", nullptr, nullptr }, 0x0 },
    { { nullptr, "WALK", nullptr, "WALK", nullptr, nullptr }, 0x30 },
    { { nullptr, "FLY", nullptr, nullptr, nullptr, nullptr }, 0x3 },
    { { nullptr, "WALK", "ATTACK", "HIT", "WAKEUP", "FALL" }, 0x0 },
    { { nullptr, "WALK", "ATTACK", "HIT", "DEFENSE", nullptr }, 0x0 },
    { { "STAND", "WALK", "ATTACK", "HIT", nullptr, nullptr }, 0x0 },
    { { "STAND", "WALK", "JUMP", "HIT", "SWIM", nullptr }, 0x0 },
    { { nullptr, "WALK", "ATTACK", "HIT", "FLY", nullptr }, 0x0 },
    { { nullptr, "WALK", "FLY", nullptr, nullptr, nullptr }, 0x0 },
    { { "STAND", "WALK", nullptr, nullptr, nullptr, nullptr }, 0x2 },
    { { nullptr, "WALK", "ATTACK", "HIT", nullptr, nullptr }, 0x10 },
    { { nullptr, "WALK", "ATTACK", "HIT", nullptr, nullptr }, 0x8 },
    { { nullptr, "WALK", nullptr, nullptr, nullptr, nullptr }, 0x182 },
    { { nullptr, "FLY", nullptr, nullptr, nullptr, nullptr }, 0x601 },
    { { nullptr, "WALK", "ATTACK", nullptr, nullptr, nullptr }, 0x8 },
    { { nullptr, "WALK", nullptr, nullptr, nullptr, nullptr }, 0x8 },
    { { nullptr, "FLY", "ATTACK", nullptr, nullptr, nullptr }, 0x1 },
    { { nullptr, "WALK", "ATTACK", "HIT", nullptr, nullptr }, 0x8 },
    { { nullptr, "WALK", "ATTACK", nullptr, nullptr, nullptr }, 0x0 },
    { { nullptr, "WALK", nullptr, nullptr, nullptr, nullptr }, 0x0 },
    { { nullptr, "FLY", nullptr, nullptr, nullptr, nullptr }, 0x1 },
    { { nullptr, "WALK", "THROW", "HIT", nullptr, nullptr }, 0x0 },
    { { nullptr, "WALK", "ATTACK", "HIT", "DEFENSE", nullptr }, 0x1000 },
    { { "STAND", "WALK", "ATTACK", "HIT", nullptr, nullptr }, 0x1000 },
    { { nullptr, "WALK", nullptr, nullptr, nullptr, nullptr }, 0x1C0 },
    { { nullptr, "WALK", "ATTACK", nullptr, nullptr, nullptr }, 0x1 },
    { { nullptr, "WALK", "ATTACK", "HIT", nullptr, nullptr }, 0x4 },
    { { nullptr, "SWIM", nullptr, "DEAD", nullptr, nullptr }, 0x2 },
    { { nullptr, "FLY", "EAT", nullptr, nullptr, nullptr }, 0x1 },
    { { "STAND", "FLY", "ACTIVE", nullptr, nullptr, nullptr }, 0x2021 },
    { { nullptr, "WALK", nullptr, nullptr, nullptr, nullptr }, 0x9 },
    { { nullptr, "WALK", nullptr, nullptr, nullptr, nullptr }, 0x100 },
    { { "EMITTERIDLE", "EMITTERSTAND", "EMITTERPUMP", nullptr, nullptr, "EMITTER" }, 0x40000000 },
    { { "MINE_EMITTER_1", "MINE_EMITTER_2", nullptr, nullptr, nullptr, "EMITTER" }, 0x80000800 },
    { { nullptr, "DROIDDOOR_OPEN", nullptr, nullptr, nullptr, "DROIDDOOR" }, 0x40000C00 },
};
// Starts at 0 as a global; crt_ResetIds does not touch it and the creating calls take no number
// from it. Being 16 bits wide, it would wrap to 0 after 65535.
u16 gCreatureIdCounter;
// crt_SetPopopMode drops its argument, so this changes only if it is assigned directly.
u8 gPopopMode;

GameObject* crt_CreateUntracked(const char*, const i32[3], const char*) { return nullptr; }
// Shares its parameter list and result with crt_CreatePopop and both Dreibein creators, so all
// four fit one function pointer type; change them together.
GameObject* crt_CreateDefault(int, const i32[3], const char*, int, const char*) { return nullptr; }
void crt_KeepMeshOnRemove(GameObject*) {}
void crt_PrepareNone() {}
void crt_OnDeathNone(GameObject*) {}
GameObject* crt_SpawnHitBox(GameObject*) { return nullptr; }
void crt_UpdateHitBox(GameObject*) {}
GameObject* crt_FireMissileAtHero(GameObject*, int, int, int) { return nullptr; }
void crt_UpdateMissile(GameObject*) {}
void crt_UpdateFallingMissile(GameObject*) {}
// The result is 0 whatever limits are passed, so callers can't count on it lying between them.
int crt_ClampHeading(int, int, int) { return 0; }
// Draws no random number, so calling it does not advance any random sequence.
int crt_RandomHeadingInWindow(int, int) { return 0; }
GameObject* crt_ThrowRock(const i32[3], int, int, int) { return nullptr; }
void crt_UpdateRock(GameObject*) {}
// A caller that goes on to set the particle's fields must test for null first.
Particle* crt_EmitParticle(GameObject*, const char*) { return nullptr; }
void crt_OnArmourHit(GameObject*) {}
void crt_SetPopopMode(u8) {}
void crt_UpdatePopop(GameObject*) {}
void crt_UpdateDreibein(GameObject*) {}
GameObject* crt_CreatePopop(int, const i32[3], const char*, int, const char*) { return nullptr; }
GameObject* crt_CreateDreibein(int, const i32[3], const char*, int, const char*) { return nullptr; }
GameObject* crt_CreateDreibein2(int, const i32[3], const char*, int, const char*) { return nullptr; }
