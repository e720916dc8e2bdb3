// hero/controller.h — the hero controller: input to movement, attacks, spells and tools.
#pragma once

#include "foundation/types.h"
#include "world/camera.h"

struct GameObject;
struct SoundChannel;

extern i32 gHeroAttackCharge;   // grows while a charged attack builds up (at most 1920)
extern u32 gHeroInvulnerable;   // non-zero: the hero ignores every hit

// The controller's state; times in ticks (480 per second). The camera heading and its turn speed
// are gHeroCameraHeading and gHeroCameraTurn, the charge is gHeroAttackCharge, the torch word is
// gHeroItemEffect.
struct HeroControl {
    i32 cameraDistance;         // 256..704
    CamFollower cameraSpring;   // in 1/256 units
    i32 springTarget[3];
    i32 springOut[3];
    i32 stateTimer;   // HERO_NO_LIMIT: no limit
    i32 lastState;    // -1 after a reset
    i32 jumpBuffer;   // a jump press stays active while positive
    i32 actionBuffer;
    i32 attackRecharge;
    i32 spellCooldown;
    i32 attackHold;   // 1: no attack held
    i32 attackVariant;
    i32 holdCounter;
    i32 manaDrainTimer;
    SoundChannel* chargeSound;
    i32 riding;
    i32 driveBits;   // insect form: bit 0 accelerate, bit 1 brake
    i32 pendingStep[2];
    i32 stepPending;
    GameObject* grabbed;
    i32 grabDirection;
    i32 respawnTarget[3];   // x = -1: no respawn
    i32 lightIntensity;     // 0..4096
};

extern HeroControl gHeroControl;
// Direction bits of the input word (up 1, right 2, down 4, left 8) to a heading relative to the
// camera; -1 none, -2 the mouse-steering heading.
extern const i16 gHeroDirections[16];
extern u32 gHeroSpeedBoots;   // ticks the speed boots still run
extern u32 gHeroClawHold;     // non-zero while the grappling claw holds the hero

void hero_Update();
void hero_ApplyStep();
void hero_Teleport(const i32 target[3]);
void hero_SetRiding(int on);
// Starting the death: the pain sound, state DIE and the death sequence.
void hero_StartDeath();
