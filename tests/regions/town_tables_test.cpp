// The starting town's creature, object and NPC tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "regions/town/town.h"
#include "world/creature.h"
#include "world/lifts.h"
#include "world/machines.h"
#include "world/npc.h"
#include "world/objtype.h"

namespace {

template <typename Row>
int Rows(const Row* table)
{
    // Counts the rows before the first null key. Every table must end in such a row, or the loop
    // would run past it.
    int n = 0;
    while (table[n].key) n++;
    return n;
}

// The names of a model's block: legs after the '*', then the parts up to the empty name.
std::vector<std::string> Parts(const char* model)
{
    std::vector<std::string> parts;
    // Skips the asterisk, then steps over each name and its terminator. Two terminators in a row
    // read as an empty name and end the list.
    for (const char* p = model + 1; *p; p += std::strlen(p) + 1) parts.push_back(p);
    return parts;
}

// Returns null for an unknown key, so callers that use the result directly need a key the table
// holds.
const NpcType* Npc(const char* key)
{
    for (const NpcType* r = drm_GetNpcTable(); r->key; r++)
        if (std::strcmp(r->key, key) == 0) return r;
    return nullptr;
}

TEST(TownTablesTest, TablesHoldTheirRowsAndEndRows)
{
    EXPECT_EQ(Rows(drm_GetCreatureTable()), 4);
    EXPECT_EQ(Rows(drm_GetObjectTable()), 18);
    EXPECT_EQ(Rows(drm_GetNpcTable()), 26);
    // Row 4 follows the four counted ones. Even this end row needs a class, though one without
    // flags or animations.
    const CreatureType& end = drm_GetCreatureTable()[4];
    ASSERT_NE(end.cls, nullptr);
    EXPECT_EQ(end.cls->flags, 0u);
    EXPECT_EQ(end.cls->anims[0], nullptr);
}

TEST(TownTablesTest, CompositeModelsListTheirPartsInOneBlock)
{
    struct Case {
        const char* key;
        std::vector<std::string> parts;
    } cases[] = {
        { "D_WOMEN", { "L_DREAMERWOMANA", "B_DREAMERWOMANA", "H_DREAMERWOMANA" } },
        { "D_WOMEN2", { "L_DREAMERWOMANB", "B_DREAMERWOMANB", "H_DREAMERWOMANB", "BASKET" } },
        { "D_INNKEEPER", { "L_DREAMERB", "DREAMER_INN_KEEPER" } },
        { "D_DREAMER", { "L_DREAMERA", "B_DREAMERA", "H_DREAMERA" } },
    };
    for (const Case& c : cases) {
        const NpcType* row = Npc(c.key);
        ASSERT_NE(row, nullptr) << c.key;
        // Checked before Parts, which skips the first character without looking at it.
        ASSERT_EQ(row->model[0], '*') << c.key;
        EXPECT_EQ(Parts(row->model), c.parts) << c.key;
    }
    const char* women[] = { "D_WOMEN", "D_WOMEN2", "D_WOMEN3", "D_WOMEN4" };
    // Compares pointers, not texts: the four women must share one list of animation names.
    for (const char* key : women) EXPECT_EQ(Npc(key)->animNames, Npc("D_WOMEN")->animNames) << key;
    EXPECT_STREQ(Npc("D_WOMEN")->animNames[9], "WALK");
    // Slot 3 is empty while slot 9 is filled, so a null name is a gap and not the end of the list.
    EXPECT_EQ(Npc("D_WOMEN")->animNames[3], nullptr);
}

TEST(TownTablesTest, ChildrenIdleByTheirOwnBehaviour)
{
    for (const NpcType* r = drm_GetNpcTable(); r->key; r++) {
        // Only these two keys may carry the idle routine; every other row must have none.
        bool child = std::strcmp(r->key, "D_GIRL2") == 0 || std::strcmp(r->key, "D_BOY") == 0;
        EXPECT_EQ(r->behaviour, child ? drm_ChildIdle : nullptr) << r->key;
        EXPECT_EQ(r->flagsA | r->flagsB, 0) << r->key;
    }
    EXPECT_STREQ(Npc("D_BOY")->animNames[3], "PLAY");
    EXPECT_STREQ(Npc("D_GIRL2")->animNames[3], "JUMP");
    EXPECT_EQ(Npc("D_MESSENGER")->walkSpeed, 128);
}

TEST(TownTablesTest, ObjectRowsBindTheEngineHooks)
{
    const ObjectType* t = drm_GetObjectTable();
    // Rows are addressed by position here and below, so inserting or moving one in the table
    // shifts what these checks look at.
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(t[i].kind, 0) << t[i].key;
        EXPECT_STREQ(t[i].model, "") << t[i].key;
        EXPECT_STREQ(t[i].pickupSound, "QUEST") << t[i].key;
        EXPECT_EQ(t[i].flagsA, 0x2002u) << t[i].key;
        EXPECT_EQ(t[i].typeMask, 0x4u) << t[i].key;
    }
    EXPECT_STREQ(t[16].key, "D_ELEVATOR");
    EXPECT_EQ(t[16].init, obj_InitWoodenLift);
    EXPECT_EQ(t[7].typeMask, 0x4000u);
    EXPECT_EQ(t[14].kind, 2);
    EXPECT_EQ(t[14].init, obj_InitAnimatedProp);
    for (int i = 8; i < 14; i++) EXPECT_EQ(t[i].init, obj_InitGrounded) << t[i].key;
}

}   // namespace
