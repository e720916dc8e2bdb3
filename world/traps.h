// world/traps.h — traps and hazards: falling rocks, tentacles, fragile floors, water roses, blades,
// fire and dart traps, part hit boxes, the trap sounds and lava eruptions.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct AttackRule;
struct SoundChannel;

constexpr int TRAP_SOUND_SLOTS = 32;
constexpr int PART_HIT_BOXES = 4;

// Trap kinds and states.
constexpr u8 tkd_FALLING = 0;
constexpr u8 tkd_TENTACLE = 1;
constexpr u8 tkd_SHOOTER = 2;   // fire or dart trap, with its own behaviour
constexpr u8 tkd_STEP = 3;      // fragile floor or fender
constexpr u8 tkd_ROSE = 4;
constexpr u8 tkd_BLADE = 5;
constexpr u8 tst_IDLE = 0;
constexpr u8 tst_TRIGGERED = 1;
constexpr u8 tst_RUNNING = 2;

// The placement bytes: the third is the armed flag of step traps and roses and the shot count of
// fire traps (250 or more: endless); the second is the fire trap's shot kind (0 fireball, 1 dart).
constexpr int TRAP_ARMED = 2;
constexpr int TRAP_SHOTS = 2;
constexpr int TRAP_SHOT_KIND = 1;
constexpr u8 TRAP_ENDLESS_SHOTS = 250;

// A trap sound that plays after its delay, at the trap's position then.
struct PendingTrapSound {
    const i32* position;   // null: the slot is free
    const char* sound;
};

// The neighbours' calls whose effect tests need to see; each is the owning module's routine.
struct TrapCalls {
    SoundChannel* (*playSound)(int index, i16 pitch, int volume, int param, u32 flags, const i32 pos[3],
                               SoundChannel** handle);
    void (*takeHit)(GameObject* attacker);
    GameObject* (*shootFireball)(const i32 pos[3], const u16 angles[3], int speed);
    GameObject* (*shootDart)(const i32 pos[3], const u16 angles[3], int speed);
};
extern TrapCalls gTrapCalls;

extern PendingTrapSound gPendingTrapSounds[TRAP_SOUND_SLOTS];
extern int gRockSet;              // sprite set of the debris, -1 when the map lacks it
extern AttackRule* gLavaAttack;   // "W_LAVA"
extern u8 gNextTrapIndex;         // per map: the index the next one-shot trap takes (region hooks)

// Per map (from the world objects' reset): the pending sounds forgotten, the lookups, trap indices
// from 0.
void obj_ResetTraps();

void obj_InitMeleeTrap(GameObject* obj);
void obj_InitStepTrap(GameObject* obj);
void obj_InitWaterRose(GameObject* obj);
void obj_InitFireTrap(GameObject* obj);
void obj_UpdateFireTrap(GameObject* obj);
void obj_UpdateTrap(GameObject* obj);
void obj_UpdateDebris(GameObject* obj);
// A part hit box is armed while the first byte of its class area is non-zero.
void obj_CreatePartHitBoxes(GameObject* obj, AttackRule* attack);
void obj_UpdatePartHitBox(GameObject* box);
void obj_PlayTrapSounds(GameObject* trap);
void obj_PlayPendingTrapSound(int slot);
void obj_InitLavaEruption(GameObject* obj);
// Spawn hooks of the eruption's and the burst's emitters.
void obj_SpawnLavaBurst(GameObject* emitter, i32* pos, int zero, int arg);
void obj_SpawnLavaTrail(GameObject* emitter, i32* pos, int zero, int arg);
void obj_UpdateLavaBurst(GameObject* burst);

// The region tables' name for the water rose.
inline constexpr auto obj_InitRoseTrap = obj_InitWaterRose;
