// Rule tables: loading and lookups by name.
#include <gtest/gtest.h>

#include <cstdio>

#include "shell/rules.h"
#include "tools/rules_writer.h"

namespace {

// Presents the bytes to rul_Load as an open file without touching the disk. The cast is needed
// because fmemopen takes a writable buffer, though "rb" only reads it. The file is closed here, so
// rul_Load must leave it open.
void LoadBytes(const Bytes& bytes)
{
    FILE* f = fmemopen(const_cast<u8*>(bytes.data()), bytes.size(), "rb");
    ASSERT_NE(f, nullptr);
    rul_Load(f);
    fclose(f);
}

// One creature and no attacks: the empty attack table must answer null even for an empty name,
// without affecting the creature lookup.
TEST(RulesTest, NoAttacksGiveNullForEveryName)
{
    LoadBytes(rulw_Build({ rulw_Creature("RAT", 1, 0, 0) }, {}));
    EXPECT_EQ(rul_FindAttack("W_SWORD"), nullptr);
    EXPECT_EQ(rul_FindAttack(""), nullptr);
    EXPECT_NE(rul_FindCreature("RAT"), nullptr);
}

// The two records of each pair differ in their values, 10 against 20 experience for the wolf, so
// the result tells which one the search stopped at.
TEST(RulesTest, FirstOfDuplicateNamesIsFound)
{
    LoadBytes(rulw_Build({ rulw_Creature("WOLF", 1, 0, 10), rulw_Creature("WOLF", 2, 0, 20) },
                         { rulw_Attack("W_BITE", 0x0104, 0, 0), rulw_Attack("W_BITE", 0x0208, 0, 5) }));
    ASSERT_NE(rul_FindCreature("WOLF"), nullptr);
    EXPECT_EQ(rul_FindCreature("WOLF")->experience, 10);
    EXPECT_EQ(rul_FindCreature("WOLF"), &gCreatureRules[0]);
    ASSERT_NE(rul_FindAttack("W_BITE"), nullptr);
    EXPECT_EQ(rul_FindAttack("W_BITE")->diceSmall, 0x0104u);
}

TEST(RulesTest, RecordsKeepEveryFieldAtItsOffset)
{
    CreatureRule c = rulw_Creature("TROLL", 7, 0x12345678, 300);
    // Fields with an offset in their name mostly get that offset as their value, so a shifted
    // record reads back a wrong number.
    c.byte17 = 17, c.byte23 = 23, c.byte33 = 33, c.bytes37[2] = 39, c.resist[7] = 50, c.radius = 99;
    AttackRule a = rulw_Attack("W_CLUB", 0x01020304, 0x05060708, -1);
    a.shares[2] = 40, a.share7 = 7;
    Bytes bytes = rulw_Build({ c }, { a });
    // Two counts of 4 bytes, one creature of 152 and one attack of 32 make 192 bytes. The offsets
    // below start from this: 8 for the creature and 8 + 152 for the attack.
    ASSERT_EQ(bytes.size(), 8u + 152 + 32);
    EXPECT_EQ(bytes[8 + 32], 7);            // level
    EXPECT_EQ(bytes[8 + 40], 0x78);         // hit dice, low byte first
    EXPECT_EQ(bytes[8 + 149], 99);          // radius
    EXPECT_EQ(bytes[8 + 152 + 30], 0xFF);   // attack kind -1
    LoadBytes(bytes);
    const CreatureRule* r = rul_FindCreature("TROLL");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->hitDice, 0x12345678u);
    EXPECT_EQ(r->byte17, 17);
    EXPECT_EQ(r->bytes37[2], 39);
    EXPECT_EQ(r->resist[7], 50);
    EXPECT_STREQ(r->dropItems[0], "HEAL_POTION");
    const AttackRule* k = rul_FindAttack("W_CLUB");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->kind, -1);
    EXPECT_EQ(k->shares[2], 40);
    EXPECT_EQ(k->share7, 7);
}

TEST(RulesTest, NamesAreComparedWholeWithinTheirField)
{
    AttackRule full = rulw_Attack("", 1, 1, 0);
    // The name is 16 characters long, so a comparison must stop at the end of the field and not
    // look for a terminator.
    memcpy(full.name, "W_SIXTEEN_CHARSX", 16);   // fills the field, no NUL
    LoadBytes(rulw_Build({}, { rulw_Attack("W_SWORD", 2, 2, 0), full }));
    EXPECT_EQ(rul_FindAttack("W_SIXTEEN_CHARSX"), &gAttackRules[1]);
    // The first 16 characters agree, but the name asked for is longer than the field and must not
    // match on its beginning.
    EXPECT_EQ(rul_FindAttack("W_SIXTEEN_CHARSXY"), nullptr);
    EXPECT_EQ(rul_FindAttack("W_SWOR"), nullptr);
    EXPECT_EQ(rul_FindAttack("w_sword"), nullptr);
    EXPECT_EQ(rul_FindAttack(nullptr), nullptr);
}

// A file built well and then spoiled: the two counts replace the real ones, and length shortens
// the bytes.
struct BadRuleFile {
    const char* what;
    u32 creatures, attacks;
    long length;   // bytes kept: 0 all, negative = that many removed from the end
};

TEST(RulesTest, BadFilesLeaveEmptyTables)
{
    const BadRuleFile cases[] = {
        { "too many creatures", 80, 0, 0 },           { "too many attacks", 0, 65, 0 },
        { "huge counts", 0xFFFFFFFF, 0xFFFFFFFF, 0 }, { "ends inside the attacks", 1, 2, -1 },
        { "ends inside the counts", 0, 0, 7 },
    };
    for (const BadRuleFile& c : cases) {
        // Good tables are loaded first, so the zero counts below prove that a bad load empties
        // them and does not merely leave them as they were.
        LoadBytes(rulw_SampleTown());
        ASSERT_GT(gCreatureRuleCount, 0u);
        // The file really holds 1 creature and 2 attacks. Writing the counts 1 and 2 therefore
        // changes nothing, and in that case only the shortened length is wrong.
        Bytes bytes =
            rulw_Build({ rulw_Creature("A", 1, 0, 0) }, { rulw_Attack("B", 0, 0, 0), rulw_Attack("C", 0, 0, 0) });
        bw_PutU32(bytes, 0, c.creatures);
        bw_PutU32(bytes, 4, c.attacks);
        // 7 bytes end inside the 8 bytes of counts, while -1 removes the last byte of the second
        // attack.
        if (c.length) bytes.resize(c.length > 0 ? size_t(c.length) : bytes.size() - size_t(-c.length));
        LoadBytes(bytes);
        EXPECT_EQ(gCreatureRuleCount, 0u) << c.what;
        EXPECT_EQ(gAttackRuleCount, 0u) << c.what;
        EXPECT_EQ(rul_FindAttack("W_SWORD"), nullptr) << c.what;
    }
}

}   // namespace
