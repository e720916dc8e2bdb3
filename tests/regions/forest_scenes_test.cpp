// The forest's item uses and its story scenes on a small fixture map: each use checked at its place
// 300 ms later, the fairy gold that catches Jeck, and every scene played to its end, with and without
// the actors it names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/forest/forest.h"
#include "render/particle.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "tests/regions/canyon_fixture.h"
#include "tests/support/scene_play.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/pickups.h"
#include "world/script.h"
#include "world/timer.h"

namespace {

const char* const kPatches[] = { "NONE" };
const char* const kZones[] = { "_FLOWER", "_HELIANA", "_ANTIDOTE", "BD_KOBOLDDOOR" };

struct Travel {
    int region, map, entry;
    bool operator==(const Travel&) const = default;
};
std::vector<Travel> sTravels;
void RecordTravel(int region, int map, int entry, int) { sTravels.push_back({ region, map, entry }); }

class ForestScenesTest : public ::testing::Test {
protected:
    CanyonFixtureMap map;
    GameObject* hero = nullptr;
    void (*savedRequest)(int, int, int, int) = nullptr;

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gRegionNumber = 4;
        gMapNumber = 2;
        cnyt_LoadMap(map, kPatches, kZones);
        if (HasFatalFailure()) return;
        scr_Init();
        quest_Clear();
        frs_ResetState();
        prt_Init();
        glw_Init();
        mth_SeedRand();
        savedRequest = gScriptCalls.requestMapChange;
        gScriptCalls.requestMapChange = RecordTravel;
        sTravels.clear();
    }
    void TearDown() override
    {
        gScriptCalls.requestMapChange = savedRequest;
        if (gGameMode & mode_SEQUENCE) cam_EndCutScene();
        gGameMode = mode_PLAY;
        gHeroObject = nullptr;
        gForestCage = nullptr;
        scr_Init();
        quest_Clear();
        gTerrainGrid = nullptr;
        obj_ResetAll();
        col_ClearBoxes();
        lev_FreeBlob();
        tim_Init();
        inv_Reset();
        prt_Init();
        glw_Init();
    }
    // The hero inside every zone of the fixture, or far outside them.
    GameObject* Hero(bool inside = true)
    {
        GameObject* h = obj_Create(okd_LOGIC);
        h->typeMask = otm_HERO;
        h->flagsA |= ofa_ACTIVE;
        h->radius = 512, h->height = 2048;
        h->pos[0] = h->pos[2] = inside ? 1024 : 16384, h->pos[1] = h->ground = 1024;
        h->scale[0] = h->scale[1] = h->scale[2] = 256;
        gHeroObject = hero = h;
        return h;
    }
    static GameObject* Actor(const char* name)
    {
        GameObject* o = obj_Create(okd_LOGIC);
        o->name = name;
        o->pos[0] = o->pos[2] = 4096, o->pos[1] = 1024;
        return o;
    }
    static int BoxesOf(const GameObject* owner)
    {
        int n = 0;
        for (const BoxCollider& b : gBoxColliders) n += owner && b.owner == owner;
        return n;
    }
    static bool Has(const std::vector<std::string>& v, const std::string& s)
    {
        for (const std::string& x : v)
            if (x == s) return true;
        return false;
    }
};

// --- the item uses --------------------------------------------------------------------------------

TEST_F(ForestScenesTest, TheTableHasFourUsesEndedByANullKeyAndEachSucceeds)
{
    Hero(false);
    const char* const keys[] = { "Q_FAIRYGOLD", "Q_RAYGLASS_E", "Q_RAYGLASS_F", "Q_ANTIDOTE_M" };
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(gForestItemUses[i].key, keys[i]);
        EXPECT_EQ(gForestItemUses[i].handler(keys[i]), 1u) << keys[i];
    }
    EXPECT_EQ(gForestItemUses[4].key, nullptr);
    EXPECT_EQ(gForestItemUses[4].handler, nullptr);
}

TEST_F(ForestScenesTest, AUseAwayFromItsPlaceAnswersWithItsRemark300msLaterAndKeepsTheItem)
{
    struct Case {
        const char* item;
        int map;
        const char* remark;
    };
    const Case cases[] = { { "Q_RAYGLASS_E", 2, "BLUME_ODRICK_NOTHERE" },
                           { "Q_RAYGLASS_F", 7, "BLUME_ODRICK_NOTPRINCESS" },
                           { "Q_ANTIDOTE_M", 29, "CANNOT_USE_ANTIDOTE" } };
    for (const Case& c : cases) {
        for (bool otherMap : { false, true }) {
            SCOPED_TRACE(std::string(c.item) + (otherMap ? " inside its zone on another map" : " outside its zone"));
            obj_ResetAll();
            tim_Init();
            scr_Init();
            inv_Reset();
            Hero(otherMap);
            gMapNumber = otherMap ? c.map + 1 : c.map;
            inv_AddItem(c.item, 1);
            obj_SetRegionItemUses(gForestItemUses);
            EXPECT_EQ(obj_UseItem(c.item), 1u);
            for (int t = 0; t < 8; t++) tim_Update();   // 267 ms
            EXPECT_TRUE(tst_QueuedKeys().empty());
            for (int t = 0; t < 2; t++) tim_Update();   // 333 ms
            EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ c.remark });
            EXPECT_EQ(inv_GetCount(c.item), 1);
            EXPECT_FALSE(gGameMode & mode_SEQUENCE);
        }
    }
}

TEST_F(ForestScenesTest, FairyGoldCatchesJeckOnlyNearHimOnMap4)
{
    struct Case {
        int map;
        u32 flags;
        bool caught;
    };
    const Case cases[] = { { 4, frf_NEAR_JECK, true }, { 3, frf_NEAR_JECK, false }, { 4, 0, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        prt_Init();
        obj_ResetAll();
        GameObject* h = Hero();
        gMapNumber = c.map;
        gForestState.flags = c.flags;
        EXPECT_EQ(frs_UseFairyGold("Q_FAIRYGOLD"), 1u);
        EXPECT_EQ((gForestState.flags & frf_JECK_CAUGHT) != 0, c.caught);
        EXPECT_EQ(h->state, hst_MAGIC);
        EXPECT_EQ(gParticleCount, 32);   // the dust shows either way
    }
}

// --- the scenes ------------------------------------------------------------------------------------

TEST_F(ForestScenesTest, TheMoonBeamFillsTheRayGlassAtTheFlower)
{
    Hero();
    gMapNumber = 2;
    inv_AddItem("Q_RAYGLASS_E", 1);
    frs_FillRayGlass(0);
    EXPECT_TRUE(gGameMode & mode_SEQUENCE);
    EXPECT_NE(tst_Booked(frs_MoonBeamSequence, 1), nullptr);
    tst_PlayOut();
    EXPECT_TRUE(gForestState.flags & frf_BEAM_SHOW);
    EXPECT_EQ(inv_GetCount("Q_RAYGLASS_E"), 0);
    EXPECT_EQ(inv_GetCount("Q_RAYGLASS_F"), 1);
    EXPECT_TRUE(Has(tst_Quests(), "USEVESSEL+"));
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

TEST_F(ForestScenesTest, SmilesMagicWakesHelianaAndMakesTheAntidote)
{
    Hero();
    gMapNumber = 7;
    for (const char* name : { "HELIANA", "CORVINE", "MERIVEN2", "IRWEN2" }) Actor(name);
    inv_AddItem("Q_RAYGLASS_F", 1);
    inv_AddItem("Q_ANTIDOTE_B", 1);
    frs_WakeHeliana(0);
    const std::vector<std::string> said = tst_PlayOut();
    EXPECT_EQ(said, (std::vector<std::string>{ "ASSMILE_QHHELPHELIANA", "ASSMILE_MERIVEN", "ASSMILE_IRWEN",
                                               "ASSMILE_QHBELIEVE", "ASSMILE_AWAKE", "ASSMILE_YOUHERO",
                                               "!ASSMILE_QHANTIDOTE", "ASSMILE_DOMAGIC", "!ASSMILE_FAREWELL" }));
    const u8* bytes = reinterpret_cast<const u8*>(&gForestState);
    EXPECT_EQ(bytes[227], 1);
    EXPECT_TRUE(gForestState.flags & frf_HELIANA_AWAKE);
    EXPECT_EQ(inv_GetCount("Q_ANTIDOTE_B"), 0);
    EXPECT_EQ(inv_GetCount("Q_ANTIDOTE_M"), 1);
    EXPECT_EQ(inv_GetCount("Q_RAYGLASS_F"), 0);
    EXPECT_EQ(inv_GetCount("DEF_CHAINMAIL"), 1);
    EXPECT_TRUE(Has(tst_Quests(), "GETSMILE+"));
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

TEST_F(ForestScenesTest, TheAntidoteTravelsOnceAndTakesOnePotionOfEach)
{
    Hero();
    gMapNumber = 29;
    inv_AddItem("Q_ANTIDOTE_M", 3);
    inv_AddItem("Q_SHRINKPOTION", 2);
    frs_PourAntidote(0);
    tst_PlayOut();
    frs_AntidoteSequence(11);   // the second closing step
    EXPECT_EQ(sTravels, (std::vector<Travel>{ { 4, 26, 0 } }));
    EXPECT_EQ(inv_GetCount("Q_ANTIDOTE_M"), 1);   // one poured, one at the travel
    EXPECT_EQ(inv_GetCount("Q_SHRINKPOTION"), 1);
    EXPECT_TRUE(Has(tst_Quests(), "KILLTOAD"));
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

TEST_F(ForestScenesTest, RagaAttacksAndIsGoneForGood)
{
    Hero();
    gMapNumber = 5;
    Actor("RAGA");
    frs_RagaSequence(0);
    EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "RAGA_ATTACK" });
    EXPECT_TRUE(gForestState.flags & frf_RAGA_GONE);
    EXPECT_TRUE(obj_FindByName("RAGA", 0)->flagsA & ofa_HIDDEN);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

TEST_F(ForestScenesTest, GwensRescueGivesTheForkAndTheVortexAndEndsSinieversChain)
{
    for (bool cage : { true, false }) {
        SCOPED_TRACE(cage ? "with the cage and Gwen" : "without a cage or Gwen");
        obj_ResetAll();
        col_ClearBoxes();
        tim_Init();
        scr_Init();
        inv_Reset();
        frs_ResetState();
        GameObject* h = Hero();
        gMapNumber = 5;
        const i32 lo[3] = { -2560, 0, -2560 }, hi[3] = { 2560, 13312, 2560 };
        col_AddBox(h, lo, hi);   // a box not the cage's
        gForestCage = nullptr;
        if (cage) {
            Actor("GWEN");
            gForestCage = obj_Create(okd_RIGID);
            col_AddBox(gForestCage, lo, hi);
        }
        frs_CheckKoboldDoor();
        EXPECT_NE(tst_Booked(frs_RagaSequence, 50), nullptr);
        EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "!ASRAGA_GWEN1" });
        const u8* bytes = reinterpret_cast<const u8*>(&gForestState);
        EXPECT_EQ(bytes[209], 4);
        EXPECT_EQ(bytes[233], 1);
        EXPECT_TRUE(gForestState.flags & frf_GWEN_FREED);
        EXPECT_EQ(inv_GetCount("Q_TUNINGFORK"), 1);
        EXPECT_EQ(inv_GetCount("SP_VORTEX"), 1);
        EXPECT_TRUE(Has(tst_Quests(), "FREEGWEN+"));
        EXPECT_EQ(BoxesOf(gForestCage), 0);
        EXPECT_EQ(BoxesOf(h), 1);
        EXPECT_FALSE(gGameMode & mode_SEQUENCE);
        gForestCage = nullptr;
    }
}

TEST_F(ForestScenesTest, TheKoboldDoorOnceGwenIsFreedOpensAgain)
{
    gForestState.gwenFreed = 1;
    frs_CheckKoboldDoor();
    EXPECT_EQ(tst_Booked(frs_RagaSequence, 50), nullptr);
}

TEST_F(ForestScenesTest, TheToadsDeathStartsTheEndAfter2500ms)
{
    frs_OnToadKilled();
    EXPECT_NE(tst_Booked(frs_EndSequence, 0), nullptr);
    EXPECT_TRUE(Has(tst_Quests(), "KILLTOAD+"));
}

// The end waits for the quake (768 falling by 10 a frame) and leaves for the canyon, with its actors
// or without them.
TEST_F(ForestScenesTest, TheEndWaitsForTheQuakeAndLeavesForTheCanyon)
{
    for (bool actors : { true, false }) {
        SCOPED_TRACE(actors ? "with the actors" : "with none of them");
        obj_ResetAll();
        tim_Init();
        scr_Init();
        sTravels.clear();
        frs_ResetState();
        Hero();
        gMapNumber = 28;
        if (actors)
            for (const char* name : { "FAIRY PRINCESS", "FAIRY 1", "FAIRY 2", "FAIRY 3", "FAIRY 4",
                                      "FFOREST SHACH 1", "FFOREST SHACH 2", "KROETE" })
                Actor(name);
        frs_EndSequence(0);
        EXPECT_EQ(gForestQuake, 768);
        int frames = 0;
        while (!tst_Booked(frs_EndSequence, 2) && frames < 1000) {
            frs_Update();
            tim_Update();
            frames++;
        }
        // 77 frames of quake, rounded up by the half-second waits of step 1.
        EXPECT_EQ(gForestQuake, 0);
        EXPECT_GE(frames, 77);
        EXPECT_LT(frames, 77 + 16);
        const std::vector<std::string> said = tst_PlayOut();
        EXPECT_EQ(said.front(), "QH_KILLED_KROETE");
        EXPECT_EQ(said.back(), "QH_ENDSEQ_4");
        EXPECT_EQ(said.size(), 11u);
        ASSERT_FALSE(sTravels.empty());
        EXPECT_EQ(sTravels.front(), (Travel{ 5, 1, 0 }));
        EXPECT_FALSE(frs_FairyBurstsOn());
        if (gGameMode & mode_SEQUENCE) cam_EndCutScene();
    }
}

}   // namespace
