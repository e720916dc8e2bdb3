// world/objeffect.h — object effects, distance, dice and damage.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct AttackRule;
struct SoundChannel;

// Packed dice: bits 0-7 count, 8-15 sides, 16-17 mode (2 = fixed value in the low 16 bits),
// 18-31 bonus.
using DiceWord = u32;

constexpr int BLOOD_COLOURS = 9;

// Rows of the blood colour table: red | green << 8 | blue << 16 | blend << 24; row 0 asks for
// the gore colour.
extern const u32 gBloodColours[BLOOD_COLOURS];

// The neighbours' calls whose effect tests need to see; each is the owning module's routine.
struct EffectCalls {
    SoundChannel* (*playSound)(int index, i16 pitch, int volume, int param, u32 flags, const i32 pos[3],
                               SoundChannel** handle);
    void (*takeHit)(GameObject* attacker);
    void (*addExperience)(int points, int minimum);
    GameObject* (*spawn)(const char* typeKey, const i32 pos[3], const u16 rot[3]);
};
extern EffectCalls gEffectCalls;

int obj_GetDistance(const i32 a[3], const i32 b[3]);
int obj_RollDice(u32 dice, int extraDice);
int obj_GetGroundAndWater(const i32 pos[3], i32* groundOut);
int obj_TraceTerrain(const i32 a[3], const i32 b[3], u32 flags, i32 out[3]);
int obj_ApplyHit(GameObject* target, GameObject* attacker, AttackRule* attack, int scale, u32 flags);
int obj_DamageArea(const i32 centre[3], int radius, AttackRule* attack, u32 mask, int scale, u32 flags);
void obj_KnockBack(GameObject* obj, GameObject* attacker, const i32 hitPos[3], int force);
GameObject* obj_CreateSmokePuff(const i32 pos[3], u16 scaleX, u16 scaleY);
GameObject* obj_CreateSmokeEmitter(const i32 pos[3], u16 frames, u16 size, u16 sizeRange);
GameObject* obj_SpawnDustPuffs(const i32 pos[3], int count, int size, int speed, int animSpeed);
GameObject* obj_SpawnExplosion(const i32 pos[3], int fireballs, int emitters);
GameObject* obj_CreateShockWave(const i32 pos[3]);
GameObject* obj_CreateRingGlow(const i32 pos[3], const u16 angles[4]);
