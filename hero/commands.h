// hero/commands.h — hero commands, resources and the hero's behaviour callback.
#pragma once

#include "foundation/types.h"

struct GameObject;

using HeroHandler = void (*)(GameObject* hero, int variant);

constexpr int WEAPONS = 8;
constexpr int SPELLS = 7;
constexpr int TOOLS = 4;

// Row = weapon selection - 1.
struct WeaponEntry {
    i16 recharge;    // ticks before the next attack
    i16 state;       // hst_ATTACK for melee, hst_MISSILE for the bow
    i32 parameter;   // attack variant
    HeroHandler handler;
};

// Row = spell selection - 1.
struct SpellEntry {
    u16 castTime;   // ticks of the MAGIC state
    u16 cooldown;   // ticks before the next spell
    HeroHandler handler;
    i32 cost;   // the hero level is added
};

extern const WeaponEntry gWeaponTable[WEAPONS];
extern const SpellEntry gSpellTable[SPELLS];
extern const HeroHandler gToolTable[TOOLS];
extern const char* const gArrowItems[3];   // the bow's arrows, weapons 6..8

// Hero flag-word-B bits of the grab.
constexpr u32 hfb_ONBOX = 0x2000000;
constexpr u32 hfb_GRAB = 0x8000000;
constexpr u32 hfb_RELEASE = 0x1000000;
constexpr u32 hfb_STEPDONE = 0x20000000;
// Flag-word-B bits of the grabbed object.
constexpr u32 ofb_GRABBED = 0x4000000;
constexpr u32 ofb_CRATESTEP = 0x10000000;   // a crate step runs

constexpr i16 CRATE_STEP_SPEED = 208;

void hero_StartAttack();
void hero_Behave(GameObject* hero);

// The controller's frame steps that the commands handle.
void hero_ChargeAttack();    // every frame: the charged attack
void hero_Regenerate();      // command frames: health, mana and poison
int hero_ActionCommand();    // command states: the action, spell and tool keys; 1 when one acted
void hero_AirAttack();       // jump and fall: the action key
void hero_PushPullInput();   // push and pull while grabbing
