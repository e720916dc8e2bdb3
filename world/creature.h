// world/creature.h — creatures: the tables' rows, the factory entry and shared creature hooks.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct CreatureRule;
struct Particle;
struct SoundChannel;

constexpr int CREATURE_CLASSES = 41;

// Shared class record: six animation names (stand, move, attack, hit, extra 1, extra 2).
struct CreatureClass {
    const char* anims[6];
    u32 flags;
};

using CreatureCreateHook = GameObject* (*)(int zero, const i32 pos[3], const char* animName, int animIndex,
                                           const char* model);

// One row of a region's creature or boss table; a row with a null key and model ends it.
struct CreatureType {
    const char* key;
    const char* model;
    i8 anims[6];
    i8 extraAnim;
    i8 walkSound, attackSound, hitSound;
    i8 bloodColour;
    i8 deadSound;
    CreatureClass* cls;
    void (*prepare)();
    CreatureCreateHook create;
    void (*behave)(GameObject*);
    void (*onDeath)(GameObject*);
    CreatureRule* rule;
};

extern CreatureClass gCreatureClasses[CREATURE_CLASSES];
extern u16 gCreatureIdCounter;
extern u8 gPopopMode;
extern SoundChannel* gRockSound;   // the one rock sound that may play; cleared when it ends
// The row whose create hook the region factory is calling: rows may share a model, and the hook
// takes this row rather than the first row of that model.
extern CreatureType* gCreatureFactoryRow;

GameObject* crt_Create(const char* key, const i32 pos[3], const char* animName);
GameObject* crt_CreateUntracked(const char* key, const i32 pos[3], const char* animName);
void crt_ResetIds();
GameObject* crt_CreateDefault(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
GameObject* crt_CreateMeshCreature(const char* key, const i32 pos[3]);
void crt_KeepMeshOnRemove(GameObject* obj);
void crt_PrepareNone();
void crt_OnDeathNone(GameObject* obj);
GameObject* crt_SpawnHitBox(GameObject* attacker);
void crt_UpdateHitBox(GameObject* obj);
GameObject* crt_FireMissileAtHero(GameObject* attacker, int kind, int height, int speed);
void crt_UpdateMissile(GameObject* obj);
void crt_UpdateFallingMissile(GameObject* obj);
int crt_ClampHeading(int heading, int centre, int half);
int crt_RandomHeadingInWindow(int centre, int half);
GameObject* crt_ThrowRock(const i32 pos[3], int y, int headingBase, int headingMask);
void crt_UpdateRock(GameObject* obj);
Particle* crt_EmitParticle(GameObject* obj, const char* spriteName);
void crt_OnArmourHit(GameObject* obj);
void crt_SetPopopMode(u8 mode);
void crt_UpdatePopop(GameObject* obj);
void crt_UpdateDreibein(GameObject* obj);
GameObject* crt_CreatePopop(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
GameObject* crt_CreateDreibein(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
GameObject* crt_CreateDreibein2(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
