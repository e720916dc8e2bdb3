// tools/rules_writer.cpp — writes rule files field by field.
#include "tools/rules_writer.h"

#include <cstdio>

CreatureRule rulw_Creature(const char* name, u8 level, u32 hitDice, u16 experience)
{
    CreatureRule r = {};
    snprintf(r.name, sizeof r.name, "%s", name);
    r.courage = 128;
    r.attackRange = 1;
    r.sightRange = 6;
    r.homeRange = 8;
    r.walkSpeed = 40;
    r.thinkTime = 240;
    r.attackTime = 480;
    r.experience = experience;
    r.level = level;
    r.idleTime = 200;
    r.idleChance = 64;
    r.hitDice = hitDice;
    r.dropChance = 25;
    snprintf(r.dropItems[0], sizeof r.dropItems[0], "%s", "HEAL_POTION");
    return r;
}

AttackRule rulw_Attack(const char* name, u32 diceSmall, u32 diceLarge, i8 kind)
{
    AttackRule a = {};
    snprintf(a.name, sizeof a.name, "%s", name);
    a.diceSmall = diceSmall;
    a.diceLarge = diceLarge;
    a.shares[0] = 100;
    a.kind = kind;
    return a;
}

Bytes rulw_Build(const std::vector<CreatureRule>& creatures, const std::vector<AttackRule>& attacks)
{
    Bytes out;
    bw_U32(out, u32(creatures.size()));
    bw_U32(out, u32(attacks.size()));
    for (const CreatureRule& r : creatures) {
        out.insert(out.end(), r.name, r.name + 16);
        for (u8 b :
             { r.courage, r.byte17, r.fearBias, r.groupCourage, r.attackRange, r.sightRange, r.homeRange, r.byte23 })
            bw_U8(out, b);
        for (u16 w : { r.walkSpeed, r.thinkTime, r.attackTime, r.experience }) bw_U16(out, w);
        bw_U8(out, r.level);
        bw_U8(out, r.byte33);
        bw_U16(out, r.idleTime);
        bw_U8(out, r.idleChance);
        out.insert(out.end(), r.bytes37, r.bytes37 + 3);
        bw_U32(out, r.hitDice);
        out.insert(out.end(), r.resist, r.resist + 8);
        bw_U8(out, r.dropChance);
        for (const auto& item : r.dropItems) out.insert(out.end(), item, item + 32);
        bw_U8(out, r.radius);
        bw_U8(out, r.unused[0]), bw_U8(out, r.unused[1]);
    }
    for (const AttackRule& a : attacks) {
        out.insert(out.end(), a.name, a.name + 16);
        bw_U32(out, a.diceSmall);
        bw_U32(out, a.diceLarge);
        out.insert(out.end(), a.shares, a.shares + 6);
        bw_U8(out, u8(a.kind));
        bw_U8(out, a.share7);
    }
    return out;
}

// A creature of the town's creature table: full damage of every type.
static CreatureRule TownCreature(const char* name, u8 level, u32 hitDice, u16 experience)
{
    CreatureRule r = rulw_Creature(name, level, hitDice, experience);
    for (u8& resist : r.resist) resist = 100;
    return r;
}

// An attack whose damage is all of one type (2 fire, 3 cold).
static AttackRule Typed(const char* name, u32 dice, int type)
{
    AttackRule a = rulw_Attack(name, dice, dice, 2);
    a.shares[0] = 0;
    a.shares[type] = 100;
    return a;
}

Bytes rulw_SampleTown()
{
    // Dice words: count | sides << 8. The town's rat bites from two cells (the hero's touch keeps it a
    // little over one away) and runs off when badly hurt.
    CreatureRule rat = TownCreature("D_RAT", 1, 0x0602, 10);
    rat.courage = 64;
    rat.attackRange = 2;
    // The cellar's mother rat: 16 hit points, four strikes of a level-1 hero's dagger; its bites
    // take one hit point each.
    CreatureRule mother = TownCreature("D_EB_RAT", 2, 2u << 16 | 16, 150);
    mother.dropChance = 0;
    return rulw_AddAttacks(rulw_Build({ rulw_Creature("RAT", 1, 0x0106, 10), rulw_Creature("WOLF", 2, 0x0206, 25), rat,
                        TownCreature("D_QRAT", 1, 0x0602, 10), TownCreature("D_BIRD", 1, 0x0401, 2),
                        TownCreature("D_BUTTERFLY", 1, 0x0201, 1), mother },
                      { rulw_Attack("W_RAT_BITE", 0x0104, 0x0102, 0), rulw_Attack("W_WOLF_BITE", 0x0106, 0x0104, 0),
                        rulw_Attack("W_RAT", 0x0401, 0x0301, 3),
                        // The mother rat's bite sensors.
                        rulw_Attack("W_EB_BITE", 2u << 16 | 1, 2u << 16 | 1, 0) }),
                           rulw_EngineAttacks());
}

std::vector<AttackRule> rulw_EngineAttacks()
{
    return { rulw_Attack("W_SWORD", 0x0108, 0x0106, 0), rulw_Attack("W_MELEE_SMALL", 0x0401, 0x0301, 3),
             rulw_Attack("W_MELEE_MEDIUM", 0x0601, 0x0401, 3), rulw_Attack("W_MELEE_LARGE", 0x0801, 0x0601, 3),
             rulw_Attack("W_LAVA", 0x0601, 0x0401, 2),
             // The hero's other melee weapons, his three arrows (the fire arrow burns, the water arrow
             // is cold) and the fire and dart traps.
             rulw_Attack("W_DAGGER", 0x0106, 0x0104, 0), rulw_Attack("W_MACE", 0x0208, 0x0206, 0),
             rulw_Attack("W_HAMMER", 0x020A, 0x0208, 0), rulw_Attack("W_AXE", 0x030A, 0x0308, 0),
             rulw_Attack("W_ARROW_BROAD", 0x0106, 0x0106, 0), Typed("W_ARROW_FIRE", 0x0108, 2),
             Typed("W_ARROW_WATER", 0x0108, 3), Typed("W_FIRETRAP", 0x0206, 2),
             rulw_Attack("W_DARTTRAP", 0x0104, 0x0104, 2),
             // The hero's bomb: a fiery blast.
             Typed("W_BOMB", 0x0802, 2) };
}

// The worn items' protection: how much of each damage type (0 blows, 1 magic, 2 fire, 3 cold, 4 poison)
// each takes off, in percent. The record keeps what gets through (100 - that), as hits read it.
std::vector<AttackRule> rulw_ProtectionAttacks()
{
    struct Row {
        const char* name;
        u8 shares[6];
    };
    static const Row kRows[] = {
        { "W_PROT_NONE", { 0, 0, 0, 0, 0, 0 } },      { "W_PROT_ANKH", { 10, 10, 10, 10, 10, 10 } },
        { "W_PROT_RLIFE", { 0, 0, 0, 0, 20, 0 } },    { "W_PROT_SORCERY", { 0, 40, 20, 20, 0, 0 } },
        { "W_PROT_CMAIL", { 35, 0, 0, 0, 0, 0 } },    { "W_PROT_BSTONE", { 20, 20, 0, 0, 0, 0 } },
        { "W_PROT_MCAPE", { 10, 30, 30, 30, 0, 0 } }, { "W_PROT_AMU_EXP", { 0, 0, 0, 0, 0, 0 } },
        { "W_PROT_GLOVDEX", { 15, 0, 0, 0, 0, 0 } },
    };
    std::vector<AttackRule> out;
    for (const Row& r : kRows) {
        AttackRule a = rulw_Attack(r.name, 0, 0, 0);
        for (int k = 0; k < 6; k++) a.shares[k] = u8(100 - r.shares[k]);
        a.share7 = 100;
        out.push_back(a);
    }
    return out;
}

std::vector<AttackRule> rulw_SpellAttacks()
{
    const struct {
        const char* name;
        u32 dice;
    } spells[] = { { "W_FIREBALL", 0x0802 }, { "W_LIGHTNING", 0x0602 }, { "W_ICECLAW", 0x0402 }, { "W_METEOR", 0x0A03 },
                   { "W_SHIELD", 0x0401 },   { "W_VORTEX", 0x0401 },    { "W_EQUAKE", 0x0602 } };
    std::vector<AttackRule> out;
    for (const auto& s : spells) out.push_back(rulw_Attack(s.name, s.dice, s.dice, 1));
    return out;
}

Bytes rulw_AddAttacks(Bytes rules, const std::vector<AttackRule>& attacks)
{
    if (rules.size() < 8) return rules;
    Bytes extra = rulw_Build({}, attacks);
    u32 count = u32(rules[4] | rules[5] << 8 | rules[6] << 16 | u32(rules[7]) << 24) + u32(attacks.size());
    for (int k = 0; k < 4; k++) rules[size_t(4 + k)] = u8(count >> (8 * k));
    rules.insert(rules.end(), extra.begin() + 8, extra.end());
    return rules;
}

Bytes rulw_RegionRules(Bytes own)
{
    return rulw_AddAttacks(rulw_AddAttacks(std::move(own), rulw_ProtectionAttacks()), rulw_SpellAttacks());
}
