// shell/rules.h — the region's rule file: creature statistics and attack definitions, found by name.
#pragma once

#include <cstdio>

#include "foundation/types.h"

constexpr int RUL_MAX_CREATURES = 79;
constexpr int RUL_MAX_ATTACKS = 64;
constexpr int RUL_NAME_SIZE = 16;
constexpr int RUL_CREATURE_SIZE = 152;
constexpr int RUL_ATTACK_SIZE = 32;

// File records, little-endian, read as they lie (no pointers inside).
struct AttackRule {
    char name[16];   // NUL-terminated within the field
    u32 diceSmall;   // DiceWord against small targets
    u32 diceLarge;   // DiceWord against large targets
    u8 shares[6];    // percent of damage types 0..5 (2 is fire)
    i8 kind;         // 0 melee + strength bonus, 1 + intelligence bonus, 5 poisoning
    u8 share7;       // percent of damage type 7
};

struct CreatureRule {
    char name[16];
    u8 courage;   // 0 none, 255 fearless
    u8 byte17;
    u8 fearBias;
    u8 groupCourage;   // per companion of the same kind
    u8 attackRange;    // cells of 2048 units
    u8 sightRange;
    u8 homeRange;
    u8 byte23;
    u16 walkSpeed;
    u16 thinkTime;    // ticks between decisions
    u16 attackTime;   // ticks between attacks
    u16 experience;
    u8 level;
    u8 byte33;
    u16 idleTime;   // 1/100 s
    u8 idleChance;
    u8 bytes37[3];
    u32 hitDice;     // DiceWord
    u8 resist[8];    // percent of damage types 0..7
    u8 dropChance;   // percent
    char dropItems[3][32];
    u8 radius;   // model creatures; 0 keeps the default
    u8 unused[2];
};

static_assert(sizeof(AttackRule) == RUL_ATTACK_SIZE);
static_assert(offsetof(AttackRule, diceSmall) == 16 && offsetof(AttackRule, shares) == 24);
static_assert(offsetof(AttackRule, kind) == 30 && offsetof(AttackRule, share7) == 31);
static_assert(sizeof(CreatureRule) == RUL_CREATURE_SIZE);
static_assert(offsetof(CreatureRule, walkSpeed) == 24 && offsetof(CreatureRule, level) == 32);
static_assert(offsetof(CreatureRule, idleTime) == 34 && offsetof(CreatureRule, hitDice) == 40);
static_assert(offsetof(CreatureRule, resist) == 44 && offsetof(CreatureRule, dropChance) == 52);
static_assert(offsetof(CreatureRule, dropItems) == 53 && offsetof(CreatureRule, radius) == 149);

extern CreatureRule gCreatureRules[RUL_MAX_CREATURES];
extern u32 gCreatureRuleCount;
extern AttackRule gAttackRules[RUL_MAX_ATTACKS];
extern u32 gAttackRuleCount;

// Reads the two counts and the records from the file's position; the caller opens and closes it.
// A file that declares more records than the tables hold, or ends early, leaves both tables empty.
void rul_Load(FILE* file);
AttackRule* rul_FindAttack(const char* name);
CreatureRule* rul_FindCreature(const char* name);
