// hero/hero.h — the hero object, its statistics and gear selections.
#pragma once

#include <cstddef>

#include "foundation/types.h"

struct GameObject;
struct Sprite;

// The hero's statistics (40 bytes, part of the save file).
struct HeroStats {
    i32 experience;
    i32 pendingExperience;   // counted into the total after the display delay
    i32 bonusExperience;     // shown with sparkles first
    u16 experienceTimer;     // display timer, ticks
    i16 hitPoints;           // as kept in the save game; the legs object holds the live value
    i16 maxHitPoints;
    i16 poison;   // points still to drain
    i16 mana;
    i16 maxMana;
    i16 poisonTimer;        // ticks
    i16 poisonTint;         // 0..4096
    i16 healthRegenTimer;   // ticks
    i16 manaRegenTimer;     // ticks
    i8 level;
    i8 strength;
    i8 intelligence;
    i8 constitution;
    i8 mystic;
    u8 reserved[3];
};

// The four selection bytes, saved as one word.
struct HeroGear {
    u8 weapon;       // 1-5 melee, 6-8 the bow with its arrows; 0 none
    u8 spell;        // 1-7; 0 none
    u8 tool;         // 1-4; 0 none
    u8 protection;   // 0-8; top bit: a lit torch is carried
};

static_assert(sizeof(HeroStats) == 40);
static_assert(offsetof(HeroStats, hitPoints) == 14);
static_assert(offsetof(HeroStats, maxHitPoints) == 16);
static_assert(offsetof(HeroStats, mana) == 20);
static_assert(offsetof(HeroStats, maxMana) == 22);
static_assert(offsetof(HeroStats, level) == 32);
static_assert(offsetof(HeroStats, mystic) == 36);
static_assert(sizeof(HeroGear) == 4);

extern GameObject* gHeroObject;   // the legs object; null before the hero exists
extern HeroStats* gHeroStats;     // points into GameState
extern HeroGear gHeroGear;
extern HeroStats gDefaultHeroStats;   // new-game values; the older settings layout may change them
extern u32 gHeroItemEffect;           // bit 31 active, bits 0..30 remaining time
extern u32 gHeroShield;               // non-zero while the shield spell is up

// The hero's follow camera: its heading (4096 per turn, not masked) and the turn still pending.
extern i32 gHeroCameraHeading;
extern i32 gHeroCameraTurn;

void hero_ResetCamera(int heading);

constexpr int HERO_STATES = 18;

// The hero's states: the state byte of the legs object.
constexpr u8 hst_STAND = 0;
constexpr u8 hst_WALK = 1;
constexpr u8 hst_ATTACK = 2;
constexpr u8 hst_MISSILE = 3;
constexpr u8 hst_MAGIC = 4;
constexpr u8 hst_JUMPATTACK = 5;
constexpr u8 hst_FALLATTACK = 6;
constexpr u8 hst_JUMP = 7;
constexpr u8 hst_FALL = 8;
constexpr u8 hst_PUSH = 9;
constexpr u8 hst_PULL = 10;
constexpr u8 hst_THROW = 11;
constexpr u8 hst_HOLD = 12;
constexpr u8 hst_PAIN = 13;
constexpr u8 hst_DIE = 14;
constexpr u8 hst_CHARGE = 15;
constexpr u8 hst_CHARGEWALK = 16;
constexpr u8 hst_SWING = 17;

// Behaviour bits of a state row.
constexpr u32 hsf_COMMAND = 0x01;    // the controller accepts new commands
constexpr u32 hsf_STEER = 0x02;      // the direction input turns the hero and sets its speed
constexpr u32 hsf_STEP = 0x04;       // the direction input moves the hero by a pending step
constexpr u32 hsf_HOLDLEGS = 0x08;   // the part's animation does not advance
constexpr u32 hsf_HOLDBODY = 0x10;
constexpr u32 hsf_HOLDHEAD = 0x20;
constexpr u32 HERO_NO_LIMIT = 0x8000;   // a state duration without end
constexpr u16 HERO_NO_ANIM = 0xFFFF;    // an animation the set lacks

// One row of gHeroStates; the ids are resolved for the map by hero_Create.
struct HeroStateEntry {
    u32 flags;
    u32 base;       // entered when the duration runs out
    u32 duration;   // ticks; HERO_NO_LIMIT
    const char* legsAnim;
    const char* bodyAnim;
    const char* headAnim;
    u16 legsId;
    u16 bodyId;
    u16 headId;
};

// Writable: a spell cast sets the MAGIC row's duration.
extern HeroStateEntry gHeroStates[HERO_STATES];
extern u16 gHeroAttackAnims[3];      // body "ATTACK", "ATTACKE", "ATTACKC": attack variants 0..2
extern u32 gHeroInsectForm;          // 1 on map 10 of region 4, for the whole map
extern i16 gHeroPainSounds[2];       // "HIT", "HIT2"; -1 when absent
extern Sprite* gHeroDustSprite;      // "PARTICLE_BLOB"
extern Sprite* gHeroSparkleSprite;   // "DUSTSTAR_YELLOW"

constexpr u8 HERO_TORCH_CARRIED = 0x80;   // set in the protection byte by the world's torch code
// The worn protection row, without the torch bit.
inline int hero_Protection() { return gHeroGear.protection & ~HERO_TORCH_CARRIED; }

constexpr int PROTECTION_ITEMS = 9;

// Row of gProtectionTable: the attack whose damage shares are the item's resistances.
struct ProtectionEntry {
    const char* attackName;
    const u8* resistance;   // byte 24 of the attack rule; null when the rule file lacks it
};

// The legs object is the hero proper; body and head follow it.
inline GameObject*& gHero = gHeroObject;
extern GameObject* gHeroBody;
extern GameObject* gHeroHead;
extern ProtectionEntry gProtectionTable[PROTECTION_ITEMS];
extern const i8 gMysticThresholds[4];
extern i16 gHeroAttachOffsets[2][2];   // body and head x, y offsets in the hero's sprite frame

void hero_Create();
void hero_ResetActionState();
void hero_SnapCamera();
void hero_RecentreCamera();
void hero_SyncParts();
