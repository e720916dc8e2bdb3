// shell/rules.cpp — rule tables of the current region.
#include "shell/rules.h"

#include <cstring>

#include "foundation/bytes.h"

// Fills two fixed tables from a rule file and looks records up in them by name. The counts decide
// how much of a table is visible to the finders, so a load that fails sets both to zero and every
// lookup then returns null.
CreatureRule gCreatureRules[RUL_MAX_CREATURES];
u32 gCreatureRuleCount;
AttackRule gAttackRules[RUL_MAX_ATTACKS];
u32 gAttackRuleCount;

// A name field need not hold a NUL when the name fills it.
static int FieldEquals(const char* field, int size, const char* name)
{
    for (int i = 0; i < size; i++) {
        if (field[i] != name[i]) return 0;
        if (field[i] == 0) return 1;
    }
    // Reached when all bytes matched without a NUL; a name of 17 characters must not match a
    // 16-byte field holding its first 16.
    return name[size] == 0;
}

void rul_Load(FILE* file)
{
    u8 counts[8];
    if (fread(counts, 1, 8, file) != 8) {
        printf("rul_Load: rule file too short\n");
        gCreatureRuleCount = gAttackRuleCount = 0;
        return;
    }
    u32 creatures = byt_Get32(counts);
    u32 attacks = byt_Get32(counts + 4);
    // The tables have no room for more; a larger file is refused whole.
    if (creatures > RUL_MAX_CREATURES || attacks > RUL_MAX_ATTACKS) {
        printf("rul_Load: %u creature and %u attack rules exceed the tables\n", creatures, attacks);
        gCreatureRuleCount = gAttackRuleCount = 0;
        return;
    }
    if (fread(gCreatureRules, RUL_CREATURE_SIZE, creatures, file) != creatures ||
        fread(gAttackRules, RUL_ATTACK_SIZE, attacks, file) != attacks) {
        printf("rul_Load: rule file ends inside its records\n");
        gCreatureRuleCount = gAttackRuleCount = 0;
        return;
    }
    // Set only after both reads succeed, because a failed read may already have overwritten
    // records.
    gCreatureRuleCount = creatures;
    gAttackRuleCount = attacks;
}

// The first of several equal names wins. The pointer leads into the table, so the next load
// changes what it shows.
AttackRule* rul_FindAttack(const char* name)
{
    if (!name) return nullptr;
    for (u32 i = 0; i < gAttackRuleCount; i++)
        if (FieldEquals(gAttackRules[i].name, RUL_NAME_SIZE, name)) return &gAttackRules[i];
    return nullptr;
}

CreatureRule* rul_FindCreature(const char* name)
{
    if (!name) return nullptr;
    for (u32 i = 0; i < gCreatureRuleCount; i++)
        if (FieldEquals(gCreatureRules[i].name, RUL_NAME_SIZE, name)) return &gCreatureRules[i];
    return nullptr;
}
