// Each ruins map's entry on a small fixture map: what it shows, hides, patches and marks, the
// handlers it registers, and the creature tables the ruins' factory slots run over.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/units.h"
#include "regions/common/region.h"
#include "regions/ruins/ruins.h"
#include "shell/gamestate.h"
#include "shell/modes.h"
#include "tests/regions/canyon_fixture.h"
#include "ui/questlog.h"
#include "world/creature.h"
#include "world/motion.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/timer.h"

namespace {

// SetUp builds the fixture map from this list and Patched looks names up in the same one, so a
// patch name that a test asks about must stand here.
const char* const kPatches[] = { "BCOVER", "BGROUND", "BDECKEL", "BGRUBE" };
const char* const kZones[] = { "W_BOULDERDASH", "W_8_2_3_180", "E_LEVER1A", "E_LEVER1B", "E_LEVER2A",
                               "E_LEVER2B",     "E_LEVER3A",   "E_LEVER3B", "B_1A",      "B_1B" };

// The one object both create hooks hand out. Each call clears it first, so only the latest
// creation can be examined, and tests recognise it by its address.
GameObject gMade;
i32 gMadeAt[3];
std::string gMadeAnim;
int gMadeCount;

// Takes the place of a boss row's create hook and notes what the factory passed. A null animation
// name becomes an empty string, because a std::string must not be assigned a null pointer.
GameObject* MakeBoss(int, const i32 pos[3], const char* animName, int, const char*)
{
    gMadeCount++;
    for (int k = 0; k < 3; k++) gMadeAt[k] = pos[k];
    gMadeAnim = animName ? animName : "";
    gMade = {};
    return &gMade;
}

// Does nothing; its address serves as a hook that tests can tell apart from null and from the
// ruins' own routines.
void OwnBehaviour(GameObject*) {}

// Installs a behaviour before it returns, so a test can see whether the factory leaves the hook's
// choice in place.
GameObject* MakeArcan(int, const i32*, const char*, int, const char*)
{
    gMade = {};
    gMade.behave = OwnBehaviour;
    return &gMade;
}

class RuinsSetupTest : public ::testing::Test {
protected:
    CanyonFixtureMap map;
    std::vector<ObjectPlacement> markers;

    // Tests also call this in mid-body to begin another case, so globals that an earlier case
    // changed have to be put back here and not only in TearDown.
    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gRegionNumber = 8;
        gMapNumber = 8;
        cnyt_LoadMap(map, kPatches, kZones);
        // A fatal failure in a helper returns only from that helper, so it is checked here before
        // the setup goes on with a half-built map.
        if (HasFatalFailure()) return;
        app_SetSaveAllowed(1);
        gMarkerPlacementCount = 0;
        markers.clear();
        // gMarkerPlacements points into this vector. With the room reserved, up to 16 push_backs
        // move no element and the pointers stay valid; a test that needs more markers must raise
        // the number.
        markers.reserve(16);
        gBoulder = gBoulderEyes = gBoulderFists[0] = gBoulderFists[1] = nullptr;
        gBoulderWakeRequest = gBoulderFighting = 0;
        gMadeCount = 0;
        quest_Clear();
        rui_ResetState();
    }
    void TearDown() override
    {
        gGameMode = mode_PLAY;
        gMarkerPlacementCount = 0;
        gBoulder = gBoulderEyes = gBoulderFists[0] = gBoulderFists[1] = nullptr;
        cnyt_ClearMap();
        quest_Clear();
    }
    // HIDDEN is cleared here but not set, so a hidden start comes from cnyt_Named. Begin with the
    // opposite of what is expected: hidden for what an entry should show, visible for what it
    // should hide.
    static GameObject* Named(const char* name, bool hidden = true, u8 kind = okd_LOGIC)
    {
        GameObject* o = cnyt_Named(name, kind);
        if (!hidden) o->flagsA &= ~ofa_HIDDEN;
        return o;
    }
    static bool Shown(const char* name) { return cnyt_Shown(name); }
    static bool Patched(const char* name) { return cnyt_Patched(kPatches, name); }
    static bool Done(const char* zone) { return cnyt_Done(zone); }
    void AddMarker(const char* name, i32 x, i32 z)
    {
        markers.push_back(levw_Object(name, pkd_MARKER, x, 0, z, 0));
        gMarkerPlacements[gMarkerPlacementCount++] = &markers.back();
    }
    // The map number has to be set first, as rui_EnterMap takes no argument. Story flags that a
    // case needs must be in gRuinsState by then too.
    static void Enter(int map)
    {
        gMapNumber = map;
        rui_EnterMap();
    }
    static std::vector<u32> Handlers()
    {
        std::vector<u32> ids;
        for (int i = 0; i < gRuinsEventHandlerCount; i++) ids.push_back(gRuinsEventHandlers[i].eventId);
        return ids;
    }
    static u32 Quests() { return gGameState->questCount; }
};

// The lists are compared with their order and length: map 5 must leave exactly 2, 3, 4, and a
// leftover 99 fails like a swapped pair.
TEST_F(RuinsSetupTest, EachMapRegistersItsEventHandlersInOrder)
{
    const struct {
        int map;
        std::vector<u32> ids;
    } kCases[] = { { 1, {} },    { 2, {} }, { 3, { 2, 1 } }, { 4, { 2 } },        { 5, { 2, 3, 4 } }, { 6, { 1 } },
                   { 7, { 2 } }, { 8, {} }, { 9, { 1, 2 } }, { 10, { 4, 3, 5 } }, { 11, {} } };
    for (const auto& c : kCases) {
        SetUp();
        rui_AddEventHandler(99, nullptr);   // the last map's list goes
        Enter(c.map);
        EXPECT_EQ(Handlers(), c.ids) << "map " << c.map;
    }
}

TEST_F(RuinsSetupTest, TheCrystalRoomWaitsForTheFinalTalkOrMakesTheEnemyAtOnce)
{
    gRuinsState.crystals = 31;
    Enter(1);
    EXPECT_EQ(gRuinsState.crystals, 0);
    EXPECT_EQ(gDelayedCalls[0].routine, rui_RunFinalTalk);
    // 384 ticks are 800 ms at the event queue's rate of 480 ticks for 1000 ms.
    EXPECT_EQ(gDelayedCalls[0].ticks, 384);

    SetUp();
    CreatureType& oldOne = gRuinsBosses[1];
    const CreatureCreateHook kept = oldOne.create;
    // The boss table is global, so the real hook is kept and put back once both entries have run.
    // An ASSERT in between could return with MakeBoss still installed.
    oldOne.create = MakeBoss;
    gRuinsState.finalTalkDone = 1;
    Enter(1);
    EXPECT_EQ(gMadeCount, 0) << "without Dagomar there is no place to make it";
    GameObject* dagomar = Named("DAGOMAR", false);
    dagomar->pos[0] = 17408, dagomar->pos[1] = 1024, dagomar->pos[2] = 31744;
    Enter(1);
    oldOne.create = kept;
    EXPECT_EQ(gMadeCount, 1);
    EXPECT_EQ(gMadeAt[0], 17408);
    EXPECT_EQ(gMadeAt[2], 31744);
    EXPECT_EQ(gMadeAnim, "STAND");
    EXPECT_FALSE(Shown("DAGOMAR"));
    // Slot 0 held rui_RunFinalTalk in the first case, so this also needs the second SetUp to have
    // emptied the delayed calls.
    EXPECT_EQ(gDelayedCalls[0].routine, nullptr) << "no conversation";
}

// Three states are entered in turn: seals won but the run not done, the run done with the boulder
// alive, and the boulder beaten. The last reuses the objects of the second.
TEST_F(RuinsSetupTest, TheBoulderHallFollowsTheRunTheSealsAndTheFight)
{
    static const char* const kStones[] = { "STONE1", "STONE2", "STONE3", "STONE4",  "STONE5",  "STONE6",
                                           "STONE7", "STONE8", "STONE9", "STONE10", "STONE11", "STONE12" };
    for (const char* s : kStones) Named(s, false);
    Named("SEAL SCROLL")->pos[0] = 4096;
    Named("SEAL SWORD");
    gRuinsState.story = rsb_SEAL_SCROLL | rsb_SEAL_SWORD;
    Enter(2);
    EXPECT_TRUE(Patched("BCOVER"));
    EXPECT_FALSE(Patched("BGROUND"));
    EXPECT_FALSE(Shown("STONE1"));
    EXPECT_FALSE(Shown("STONE12"));
    EXPECT_NE(gRuinsStones[11], nullptr);
    EXPECT_TRUE(Shown("SEAL SCROLL"));
    EXPECT_TRUE(Shown("SEAL SWORD"));
    EXPECT_EQ(gRuinsSealPos[0][0], 4096);
    EXPECT_EQ(gRuinsSealPos[1][0], 0) << "a missing seal leaves its cone at zero";
    EXPECT_EQ(gBoulderWakeRequest, 0);
    EXPECT_EQ(gSaveAllowed, 1u);

    SetUp();
    GameObject* boulder = Named("BOULDER", false, okd_ANIMATED);
    boulder->behave = boulder->draw = boulder->onDeath = OwnBehaviour;
    gBoulder = boulder;
    gBoulderEyes = Named("EYES", false);
    gBoulderFists[0] = Named("FIST", false);
    gBoulderFists[1] = Named("FIST", false);
    // This 5 must reappear as requestedAnim, which shows that the entry takes the animation from
    // the table and not from a fixed number.
    gBoulderAnims[0] = 5;
    gRuinsState.boulderRunDone = 1;
    Enter(2);
    EXPECT_EQ(gBoulderWakeRequest, 1);
    EXPECT_EQ(gBoulderFighting, 1);
    EXPECT_EQ(gSaveAllowed, 0u);
    EXPECT_EQ(boulder->visual.animated.requestedAnim, 5);
    EXPECT_TRUE(Patched("BGROUND"));
    EXPECT_TRUE(Done("W_BOULDERDASH"));
    EXPECT_FALSE(boulder->flagsA & ofa_REMOVED);

    // boulderRunDone is still 1, so this also checks that the beaten flag wins over the finished
    // run.
    gRuinsState.story |= rsb_BOULDER_BEATEN;
    Enter(2);
    EXPECT_TRUE(boulder->flagsA & ofa_REMOVED);
    EXPECT_EQ(boulder->behave, nullptr);
    EXPECT_EQ(boulder->draw, nullptr);
    EXPECT_EQ(boulder->onDeath, nullptr);
    EXPECT_TRUE(gBoulderEyes->flagsA & ofa_REMOVED);
    EXPECT_TRUE(gBoulderFists[1]->flagsA & ofa_REMOVED);
}

TEST_F(RuinsSetupTest, TheMagicTrialHidesTheUsedStonesAndPlacesTheKey)
{
    Named("MSTONE1", false), Named("MSTONE6", false);
    GameObject* key = Named("MAGICKEY", false);
    key->pos[0] = 2048, key->pos[2] = 4096;
    Enter(3);
    EXPECT_TRUE(Shown("MSTONE1"));
    EXPECT_TRUE(Done("W_8_2_3_180")) << "closed until the master has spoken";
    EXPECT_EQ(key->radius, 0);

    SetUp();
    Named("MSTONE1", false), Named("MSTONE6", false);
    key = Named("MAGICKEY", false);
    gRuinsState.story = rsb_MANA_USED | rsb_KEY_TOUCHED;
    gRuinsState.magicMasterTalk = 1;
    Enter(3);
    EXPECT_FALSE(Shown("MSTONE1"));
    EXPECT_FALSE(Shown("MSTONE6"));
    EXPECT_FALSE(Done("W_8_2_3_180"));
    EXPECT_TRUE(key->flagsA & ofa_CONTACTS);
    // Masking before the comparison demands both bits, 0x1000 and 0x0001, and allows others; a
    // bare non-zero test would pass with one of them.
    EXPECT_EQ(key->contactMask & 0x1001, 0x1001u);
    EXPECT_EQ(key->radius, 1024);
    EXPECT_EQ(key->height, 3072);

    SetUp();
    key = Named("MAGICKEY", false);
    // The odd height 9999 has to be replaced. The ground is looked up at the key's new position,
    // so the entry must move the key before it takes the height.
    key->pos[0] = 2048, key->pos[1] = 9999, key->pos[2] = 4096;
    gRuinsState.story = rsb_KEY_TOUCHED | rsb_KEY_RISEN;
    Enter(3);
    EXPECT_EQ(key->pos[0], 12288);
    EXPECT_EQ(key->pos[1], obj_GetGroundHeight(key->pos)) << "on the ground at its new point";
    EXPECT_EQ(key->radius, 0) << "a risen key keeps its own size";
}

TEST_F(RuinsSetupTest, TheToolTrialClosesEveryPlateAndReopensTheOpenOnes)
{
    // "BGRUBE" marks cell 3 (x 3, z 0); "B_1A" touches it with its corner, "B_1B" does not.
    TriggerZone* b1a = trg_FindZone("B_1A");
    TriggerZone* b1b = trg_FindZone("B_1B");
    ASSERT_NE(b1a, nullptr);
    ASSERT_NE(b1b, nullptr);
    // 4196 / 2048 gives cell 2, right beside the marked cell 3, while 100 / 2048 puts the start of
    // B_1B in cell 0.
    b1a->min[0] = 2 * 2048 + 100, b1a->min[2] = 100;
    b1b->min[0] = 100, b1b->min[2] = 100;
    // Bit 0 stands for B_1A and bit 1 for B_1B. With 0x2 the open plate misses the BGRUBE cell and
    // that patch stays out; 0x1 below brings it in.
    gRuinsState.plates = 0x2;
    Enter(5);
    EXPECT_TRUE(Patched("BDECKEL"));
    EXPECT_FALSE(Patched("BGRUBE")) << "plate B_1B lies elsewhere";
    gRuinsState.plates = 0x1;
    Enter(5);
    EXPECT_TRUE(Patched("BGRUBE"));
    EXPECT_FALSE(Patched("BGROUND"));
}

TEST_F(RuinsSetupTest, TheLakeSetsTheQuestLogOnlyOnTheFirstVisit)
{
    Enter(6);
    ASSERT_EQ(Quests(), 3u);
    EXPECT_EQ(std::string(gGameState->quests[0].name, 9), "FINDTALIS");
    EXPECT_EQ(std::string(gGameState->quests[2].name, 9), "WAYTOISLE");
    EXPECT_TRUE(gRuinsState.story & rsb_LAKE_VISITED);
    // A fourth quest tells the outcomes apart: a log cleared and refilled by the second entry
    // would hold 3 again, an untouched one holds 4.
    quest_Add("QUESTLOG_TOISLAND");
    Enter(6);
    EXPECT_EQ(Quests(), 4u) << "the second visit leaves the log alone";
}

TEST_F(RuinsSetupTest, TheGeneratorValleyTurnsTheSymbolsAndBuildsTheRunningGenerators)
{
    GameObject* symbols[6];
    const char* names[6] = { "SYMBOL1A", "SYMBOL1B", "SYMBOL2A", "SYMBOL2B", "SYMBOL3A", "SYMBOL3B" };
    for (int i = 0; i < 6; i++) symbols[i] = Named(names[i], false);
    // WP_E2 is left out, as generator 2 is the stopped one in this case and needs no place.
    AddMarker("WP_E1", 4096, 8192);
    AddMarker("WP_E3", 12288, 8192);
    GameObject* pool = Named("LIFEPOOL", false);
    pool->typeMask |= otm_AMBIENT;
    gRuinsState.story = rsb_GENERATOR2;
    Enter(9);
    // Each heading is the symbol's start value times 1024: a reset leaves 2, 1, 1, 0, 2, 2, hence
    // 2048, 1024, 1024, 0, 2048, 2048.
    const u16 headings[6] = { 2048, 1024, 1024, 0, 2048, 2048 };
    for (int i = 0; i < 6; i++) EXPECT_EQ(symbols[i]->yaw, headings[i]) << names[i];
    ASSERT_NE(gRuinsGenerators[0], nullptr);
    EXPECT_EQ(gRuinsGenerators[1], nullptr) << "a stopped generator gets no object";
    ASSERT_NE(gRuinsGenerators[2], nullptr);
    EXPECT_EQ(gRuinsGenerators[0]->kind, okd_EFFECT);
    EXPECT_EQ(gRuinsGenerators[2]->pos[0], 12288 + 1024) << "the marker's cell centre";
    EXPECT_EQ(gRuinsGenerators[2]->pos[1], 3072);
    EXPECT_TRUE(gRuinsGenerators[0]->flagsA & ofa_SOUND);
    // The test does not rely on a slot number but searches the whole collider table by owner; the
    // count also catches a box added twice.
    int boxes = 0;
    for (const BoxCollider& b : gBoxColliders)
        if (b.owner == gRuinsGenerators[0]) {
            boxes++;
            EXPECT_EQ(b.min[0], -1433);
            EXPECT_EQ(b.max[2], 6144);
        }
    EXPECT_EQ(boxes, 1);
    EXPECT_FALSE(Done("E_LEVER1A"));
    // The pool object points at the value inside the state block, so a change made through it is
    // saved with the block.
    EXPECT_EQ(rui_LifePool(pool)->pool, &gRuinsState.lifePool);

    SetUp();
    gRuinsState.story = rsb_GENERATORS;
    Enter(9);
    for (GameObject* g : gRuinsGenerators) EXPECT_EQ(g, nullptr);
    for (const char* z : { "E_LEVER1A", "E_LEVER2B", "E_LEVER3B" }) EXPECT_TRUE(Done(z)) << z;
}

TEST_F(RuinsSetupTest, TheIslandSetsCompleteLockGroupsAndItsWaves)
{
    const char* locks[] = { "KEYLOCK_A1", "KEYLOCK_A6", "KEYLOCK_B1", "KEYLOCK_B3", "KEYLOCK_B4", "KEYLOCK_C2" };
    for (const char* l : locks) Named(l, false);
    for (const char* v : { "VOODOO1", "VOODOO2", "VOODOO3", "VOODOO4" }) Named(v);
    Named("OLDONE", false);
    GameObject* trapdoor = Named("TRAPDOOR1", false);
    // Bit 0 is lock 1, and so on. 0x3F covers A1 to A6 and 0x3 covers C1 and C2, two whole groups
    // that set their barrier bits. 0x7 covers only B1 to B3, so B4 stays visible and BARRIER_B
    // unset.
    gRuinsState.keyLocksA = 0x3F, gRuinsState.keyLocksB = 0x7, gRuinsState.keyLocksC = 0x3;
    gRuinsState.oldOneWave = 20;
    Enter(11);
    EXPECT_EQ(gRuinsState.story & (rsb_BARRIER_A | rsb_BARRIER_B | rsb_BARRIER_C), rsb_BARRIER_A | rsb_BARRIER_C);
    for (const char* l : { "KEYLOCK_A1", "KEYLOCK_A6", "KEYLOCK_B1", "KEYLOCK_B3", "KEYLOCK_C2" })
        EXPECT_FALSE(Shown(l)) << l;
    EXPECT_TRUE(Shown("KEYLOCK_B4"));
    EXPECT_TRUE(Shown("VOODOO1"));
    EXPECT_TRUE(Shown("VOODOO2"));
    EXPECT_FALSE(Shown("VOODOO3"));
    EXPECT_TRUE(Shown("OLDONE"));
    EXPECT_FALSE(trapdoor->flagsB & ofb_OPENREQ);

    // The same objects are entered again at a later wave. The test fixes the picture at 20 and at
    // 50, not the wave at which each change falls.
    gRuinsState.oldOneWave = 50;
    Enter(11);
    EXPECT_TRUE(Shown("VOODOO4"));
    EXPECT_FALSE(Shown("OLDONE"));
    EXPECT_TRUE(trapdoor->flagsB & ofb_OPENREQ);
}

TEST_F(RuinsSetupTest, MapTenStartsTheSwitchRunAgain)
{
    gRuinsState.areaSwitches = 0x1F;
    Enter(10);
    EXPECT_EQ(gRuinsState.areaSwitches, 0);
}

// The creature table's rows in their order, then the boss table's.
TEST(RuinsTablesTest, TheRowsAndTheirClasses)
{
    // cls is an index into gCreatureClasses, compared by address. Rows may share a model, as the
    // two VOODOOWARRIOR rows do; the key tells them apart, and the position in the table is
    // checked too.
    const struct {
        const char* key;
        const char* model;
        int cls;
        i8 blood;
    } kRows[] = {
        { "R_VOODOOWAR", "VOODOOWARRIOR", 24, 0 },
        { "R_VOODOOWAR2", "VOODOOWARRIOR", 24, 0 },
        { "R_VOODOOSUM", "VOODOOSUMMONER", 24, 0 },
        { "R_OCTOPUS", "KRAKE", 0, 7 },
        { "V_FIREDEMON", "FIREDEMON", 0, 6 },
        { "V_DEATH", "GEVATTERTOD", 23, -1 },
        { "V_MULERAT", "MULERAT", 0, 0 },
        { "T_FIRESKULL", "FIRESKULL", 1, 6 },
        { "T_EARTHTHING", "EARTHTHING", 6, -1 },
        { "R_TFISH", "RUINSFISH", 33, 0 },
        { "R_ETFISH", "RUINSFISH", 33, 0 },
        { "R_PAPAGEI", "RUINS_PAPAGEI", 34, 0 },
        { "R_DROHNE", "RUINDROHNE", 35, 6 },
        { "R_APE", "APE", 0, 0 },
        { "R_HULAX", "HULAX", 4, -1 },
        { "R_ARCHER", "ARCHER", 13, -1 },
        { "R_BIGAPE", "BIGAPE", 0, 0 },
        { "ARCAN", "ARCAN", 0, 0 },
    };
    const CreatureType* row = rui_GetCreatureTable();
    for (const auto& r : kRows) {
        // Stops at an end row met too early, so the walk does not step past the table.
        ASSERT_NE(row->key, nullptr) << r.key;
        EXPECT_STREQ(row->key, r.key);
        EXPECT_STREQ(row->model, r.model) << r.key;
        EXPECT_EQ(row->cls, &gCreatureClasses[r.cls]) << r.key;
        EXPECT_EQ(row->bloodColour, r.blood) << r.key;
        EXPECT_EQ(row->prepare, crt_PrepareNone) << r.key;
        row++;
    }
    EXPECT_EQ(row->key, nullptr) << "18 rows, then the end row";
    // The end row carries a class although its key is null, so a loop over the table has to stop
    // on the key.
    EXPECT_NE(row->cls, nullptr);
    EXPECT_EQ(rui_GetCreatureTable()[0].create, crt_CreateDefault);
    EXPECT_EQ(rui_GetCreatureTable()[1].create, rui_CreateVoodooWarrior2);
    EXPECT_EQ(rui_GetCreatureTable()[1].onDeath, rui_OnVoodooDeath);
    EXPECT_EQ(rui_GetCreatureTable()[10].behave, rui_UpdateFish);
    EXPECT_STREQ(gRuinsBosses[0].key, "R_BOULDER");
    EXPECT_STREQ(gRuinsBosses[0].model, "BOULDER");
    EXPECT_STREQ(gRuinsBosses[1].key, "R_ASQOLDONE_ENEMY");
    EXPECT_STREQ(gRuinsBosses[1].model, "OLDONE");
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(gRuinsBosses[i].cls, &gCreatureClasses[37]);
        EXPECT_EQ(gRuinsBosses[i].onDeath, nullptr);
    }
    EXPECT_EQ(gRuinsBosses[2].key, nullptr);
}

TEST(RuinsTablesTest, ABossKeyReachesTheBossTableWithoutAnId)
{
    gRegionNumber = 8;
    crt_ResetIds();
    CreatureType& boulder = gRuinsBosses[0];
    const CreatureCreateHook kept = boulder.create;
    boulder.create = MakeBoss;
    gMadeCount = 0;
    const i32 pos[3] = { 11059, 2048, 128614 };
    EXPECT_EQ(rui_CreateCreature("R_BOULDER", pos, "STAND"), nullptr) << "no creature row shadows it";
    GameObject* made = crt_Create("R_BOULDER", pos, "STAND");
    // Put back before the ASSERT, which on failure would leave the test with MakeBoss still in the
    // table.
    boulder.create = kept;
    ASSERT_EQ(made, &gMade);
    EXPECT_EQ(gMadeCount, 1);
    EXPECT_EQ(made->creatureId, 0xFFFF);
    // MakeBoss returned a cleared object, so this behaviour was put in after the hook had run.
    EXPECT_EQ(made->behave, rui_UpdateBoulderBoss);
    EXPECT_EQ(gCreatureIdCounter, 0);
}

TEST(RuinsTablesTest, ArcanKeepsTheBehaviourItsHookInstalls)
{
    gRegionNumber = 8;
    crt_ResetIds();
    CreatureType* arcan = rui_GetCreatureTable() + 17;
    ASSERT_STREQ(arcan->key, "ARCAN");
    // A null here means that the create hook decides: if the factory copied it over behave, the
    // object would lose OwnBehaviour.
    EXPECT_EQ(arcan->behave, nullptr);
    EXPECT_EQ(arcan->onDeath, nullptr);
    const CreatureCreateHook kept = arcan->create;
    arcan->create = MakeArcan;
    const i32 pos[3] = {};
    GameObject* made = rui_CreateCreature("ARCAN", pos, nullptr);
    arcan->create = kept;
    ASSERT_EQ(made, &gMade);
    EXPECT_EQ(made->behave, OwnBehaviour);
    EXPECT_EQ(made->onDeath, nullptr);
    EXPECT_EQ(made->creatureId, 0) << "the next creature id";
}

}   // namespace
