// The common creature factory over a region's table, the eight regions' records and their tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "audio/sound.h"
#include "regions/canyon/canyon.h"
#include "regions/common/region.h"
#include "regions/forest/forest.h"
#include "regions/hive/hive.h"
#include "regions/ruins/ruins.h"
#include "regions/steamtown/steamtown.h"
#include "regions/tower/tower.h"
#include "regions/town/town.h"
#include "regions/volcano/volcano.h"
#include "world/creature.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/objtype.h"

namespace {

// Drives rgn_CreateFromTable with a small table whose hooks write their arguments into the globals
// here, so a test calls Create with a key and then reads what the hook saw. SetUp restarts the ids
// and both counters before each factory test; the recorded arguments keep their old values until
// the next Make. Two further tests stand apart from that table: one compares each region's
// accessors and factories with gRegionHandlers by address, the other follows a sound handle from
// play to stop.
GameObject gMade[4];
// Its remainder by 4 picks the slot in gMade, so a fifth object would overwrite the first; a test
// can compare at most four at a time.
int gMadeCount;
int gPrepared;
std::string gModelSeen;
bool gModelWasNull;
// Both start at -1, so the 0 the first test expects must have been written by the hook.
int gFirstWord = -1, gAnimIndex = -1;
// Only the addresses are kept. The position is compared by pointer, so the factory has to hand on
// the caller's own array; the pointer is good only within the test that made it.
const i32* gPosSeen;
const char* gAnimSeen;

GameObject* Make(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model)
{
    gFirstWord = zero, gAnimIndex = animIndex, gPosSeen = pos, gAnimSeen = animName;
    // A std::string must not be built from a null pointer, so a null model is recorded in its own
    // flag.
    gModelWasNull = !model;
    gModelSeen = model ? model : "";
    GameObject* obj = &gMade[gMadeCount++ % 4];
    *obj = {};
    // A known behaviour to start from: afterwards it shows whether the row replaced the hook's
    // choice or left it.
    obj->behave = obj_UpdateDefault;
    return obj;
}
GameObject* MakeNothing(int, const i32*, const char*, int, const char*) { return nullptr; }
void Prepare() { gPrepared++; }
void Behave(GameObject*) {}

CreatureClass gPlain = {};
// Differs from gPlain only in its second member; with 0x100 there the creature gets 0xFFFF for an
// id and the counter stays put.
CreatureClass gNoId = { {}, 0x100 };

// Every row gets Prepare, so gPrepared counts the rows reached even when no object comes of them.
// A null behave leaves the create hook's behaviour in place.
CreatureType T(const char* key, const char* model, CreatureClass* cls, CreatureCreateHook create,
               void (*behave)(GameObject*) = nullptr)
{
    CreatureType r = {};
    r.key = key, r.model = model, r.cls = cls, r.create = create, r.prepare = Prepare, r.behave = behave;
    return r;
}

// The key A stands twice, with SECOND behind ALPHA, to show that the search takes the first match.
// The end row must stay last, since it is what stops the search for an unknown key.
CreatureType gTable[] = {
    T("A", "ALPHA", &gPlain, Make),
    T("STAR", "*COMPOSITE", &gPlain, Make),
    T("NOID", "ALPHA", &gNoId, Make),
    T("NOHOOK", "ALPHA", &gPlain, nullptr),
    T("FAILS", "ALPHA", &gPlain, MakeNothing),
    T("OWN", "ALPHA", &gPlain, Make, Behave),
    T("NULLMODEL", nullptr, &gPlain, Make),
    T("A", "SECOND", &gPlain, Make),
    rgn_CreatureEndRow(),
};

class FactoryTest : public ::testing::Test {
protected:
    const i32 pos[3] = { 1, 2, 3 };
    void SetUp() override
    {
        crt_ResetIds();
        gMadeCount = gPrepared = 0;
    }
    GameObject* Create(const char* key) { return rgn_CreateFromTable(gTable, key, pos, "WALK"); }
};

TEST_F(FactoryTest, HandsTheRowsHookItsArgumentsAndCountsIds)
{
    GameObject* a = Create("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(gFirstWord, 0);
    EXPECT_EQ(gAnimIndex, 0);
    EXPECT_EQ(gPosSeen, pos);
    EXPECT_STREQ(gAnimSeen, "WALK");
    EXPECT_EQ(gModelSeen, "ALPHA") << "the first row of the key";
    EXPECT_EQ(gPrepared, 1);
    EXPECT_EQ(a->creatureId, 0);
    EXPECT_EQ(a->behave, obj_UpdateDefault) << "no behaviour in the row keeps the hook's";
    GameObject* b = Create("A");
    EXPECT_EQ(b->creatureId, 1);
    // The counter holds the next id: 0 and 1 are given out, so it stands at 2.
    EXPECT_EQ(gCreatureIdCounter, 2);
}

TEST_F(FactoryTest, ClassWithoutIdsTakesNoneAndLeavesTheCounter)
{
    GameObject* obj = Create("NOID");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->creatureId, 0xFFFF);
    EXPECT_EQ(gCreatureIdCounter, 0);
    // The creature made before took no id, so this one still gets the first.
    EXPECT_EQ(Create("A")->creatureId, 0);
}

TEST_F(FactoryTest, DropsTheStarOfACompositeModelAndPassesANullModelOn)
{
    ASSERT_NE(Create("STAR"), nullptr);
    EXPECT_EQ(gModelSeen, "COMPOSITE");
    ASSERT_NE(Create("NULLMODEL"), nullptr);
    EXPECT_TRUE(gModelWasNull);
}

TEST_F(FactoryTest, RowBehaviourReplacesTheHooks)
{
    GameObject* obj = Create("OWN");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->behave, Behave);
}

TEST_F(FactoryTest, MakesNothingForUnknownKeysMissingHooksOrFailedHooks)
{
    struct Case {
        const char* key;
        // Prepare runs once a row is found and before its hook is tried: no row gives 0, a missing
        // or failing hook gives 1. The key "a" finds nothing because case counts.
        int prepared;
    } cases[] = { { "NONE", 0 }, { "a", 0 }, { "NOHOOK", 1 }, { "FAILS", 1 } };
    for (const Case& c : cases) {
        gPrepared = 0;
        EXPECT_EQ(Create(c.key), nullptr) << c.key;
        EXPECT_EQ(gPrepared, c.prepared) << c.key;
    }
    // None of the four attempts used up an id.
    EXPECT_EQ(gCreatureIdCounter, 0);
    CreatureType empty[] = { rgn_CreatureEndRow() };
    EXPECT_EQ(rgn_CreateFromTable(empty, "A", pos, nullptr), nullptr);
}

// Every region's record reaches its own tables, each ended by a null key; an unbuilt region's
// tables hold only that end row, and its factory makes nothing.
TEST(RegionRecordsTest, EveryRegionBindsItsFactoryAndTables)
{
    struct Region {
        CreatureType* (*creatures)();
        ObjectType* (*objects)();
        NpcType* (*npcs)();
        RegionCreateHook create, boss;
        bool built;
        bool objectsBuilt = false;
        bool npcsBuilt = false;
        bool creaturesBuilt = false;
    } regions[REGION_COUNT] = {
        { drm_GetCreatureTable, drm_GetObjectTable, drm_GetNpcTable, drm_CreateCreature, drm_CreateBoss, true, true },
        { stm_GetCreatureTable, stm_GetObjectTable, stm_GetNpcTable, stm_CreateCreature, stm_CreateBoss, false, true, true, true },
        { hiv_GetCreatureTable, hiv_GetObjectTable, hiv_GetNpcTable, hiv_CreateCreature, hiv_CreateBoss, false, true, true, true },
        { frs_GetCreatureTable, frs_GetObjectTable, frs_GetNpcTable, frs_CreateCreature, frs_CreateBoss, false, true, true, true },
        { cny_GetCreatureTable, cny_GetObjectTable, cny_GetNpcTable, cny_CreateCreature, cny_CreateBoss, false, true, true, true },
        { twr_GetCreatureTable, twr_GetObjectTable, twr_GetNpcTable, twr_CreateCreature, twr_CreateBoss, false, true, true, true },
        { vlc_GetCreatureTable, vlc_GetObjectTable, vlc_GetNpcTable, vlc_CreateCreature, vlc_CreateBoss, false, true, true, true },
        { rui_GetCreatureTable, rui_GetObjectTable, rui_GetNpcTable, rui_CreateCreature, rui_CreateBoss, false, true, true, true },
    };
    const i32 pos[3] = {};
    for (int i = 0; i < REGION_COUNT; i++) {
        const Region& r = regions[i];
        const RegionHandlers& h = gRegionHandlers[i];
        // The rows above must stand in the order of gRegionHandlers, as both are read with the
        // same index.
        EXPECT_EQ(h.GetCreatureTable, r.creatures) << i + 1;
        EXPECT_EQ(h.GetObjectTable, r.objects) << i + 1;
        EXPECT_EQ(h.GetNpcTable, r.npcs) << i + 1;
        EXPECT_EQ(h.CreateCreature, r.create) << i + 1;
        EXPECT_EQ(h.CreateBoss, r.boss) << i + 1;
        EXPECT_EQ(h.StoreMapState == nullptr, i < 2) << "the first two regions keep no map state";
        ASSERT_NE(r.creatures(), nullptr);
        ASSERT_NE(r.objects(), nullptr);
        ASSERT_NE(r.npcs(), nullptr);
        if (r.built) continue;
        if (!r.creaturesBuilt) {
            EXPECT_EQ(r.creatures()->key, nullptr) << i + 1;
            EXPECT_NE(r.creatures()->cls, nullptr) << "the end row has the empty class";
        }
        if (!r.objectsBuilt) {
            EXPECT_EQ(r.objects()->key, nullptr) << i + 1;
        }
        if (!r.npcsBuilt) {
            EXPECT_EQ(r.npcs()->key, nullptr) << i + 1;
        }
        EXPECT_EQ(r.create("D_RAT", pos, nullptr), nullptr);
        EXPECT_EQ(r.boss("D_RAT", pos, nullptr), nullptr);
    }
}

// A sound played at an object and bound to a handle is kept there until its channel ends.
TEST(RegionSoundTest, TheBoundChannelIsKeptInTheHandleUntilItStops)
{
    SoundEntry sound = {};
    std::snprintf(sound.name, sizeof sound.name, "WALK");
    sound.maxInstances = 2;
    gSoundTable = &sound;
    gSoundCount = 1;
    snd_InitChannels(0, 4);
    GameObject at = {};
    SoundChannel* handle = nullptr;
    rgn_Sound3D(0, 4096, &at, &handle);
    ASSERT_NE(handle, nullptr);
    // The channel points back at the variable holding it, which is how stopping can empty the
    // handle; that variable must outlive the channel.
    EXPECT_EQ(handle->owner, &handle);
    snd_StopChannel(handle);
    EXPECT_EQ(handle, nullptr);
    rgn_Sound3D(-1, 4096, &at, &handle);   // nothing to play: the handle stays empty
    EXPECT_EQ(handle, nullptr);
    // The table points at this test's local entry, so it is taken out before the entry goes out of
    // scope.
    gSoundTable = nullptr;
    gSoundCount = 0;
    snd_InitChannels(0, 0);
}

}   // namespace
