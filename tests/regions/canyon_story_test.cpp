// The canyon's story on a small fixture map: the update by map, the lens beam's one strike, the
// statues that only the hammer breaks, the dead end's floor, the walk-in zones and talks, the save
// question both ways, each scene played to its end, and the Old One's rescue of two creatures.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "hero/damage.h"
#include "hero/hero.h"
#include "regions/canyon/canyon.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/gamestate.h"
#include "shell/mainloop.h"
#include "shell/modes.h"
#include "tests/regions/canyon_fixture.h"
#include "tests/support/scene_play.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "ui/trader.h"
#include "world/camera.h"
#include "world/crystals.h"
#include "world/objeffect.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"

namespace {

// Each test sets the canyon's state and map number, makes one call (the update, a walk-in, a talk,
// an answer or a scene step) and reads back what it left: story flags, zones done, quests, bonus
// experience, bookings. SetUp loads a small map with the patches and zones named here and points
// the hero's stats and the hit call at the fixture; TearDown puts them back. Table tests run that
// pair between rows, so no row sees another's state. Scenes are step routines that book their own
// next step; tst_Booked finds such a booking, and tst_PlayOut runs them to the end and returns the
// keys spoken.
const char* const kPatches[] = { "SHUTDOOR", "NOCOLOR_1", "NOCOLOR_2", "STATUE1", "STATUE2", "DOORCLOSE", "BWALL" };
// The zones put on the fixture map. The walk-in test also goes through this list to prove that a
// call marked none of them. W_NOSUCHZONE and WD_DOOR_A, used there, are deliberately not in it.
const char* const kZones[] = { "_ENEMYCNT",     "_ENEMYCOUNT",   "_STEINSTATUE1", "_STEINSTATUE2", "_STEINSTATUE3",
                               "_STEINSTATUE4", "W_OPENDOOR",    "E_ELSEWHERE1",  "W_OPENDOOR2",   "E_ELSEWHERE2",
                               "WD_BABE1",      "WD_BABE2",      "W_BABEASQ",     "W_DOOROPEN2",   "W_ASOLDONETWO",
                               "W_ASOLDONETHREE", "W_LIFT2",     "W_SAVEHINT",    "W_SPAWNCREATURES", "W_ASBABECAVE",
                               "W_DOOROPEN",    "W_DEADEND",     "E_SWITCH4",     "E_SWITCH8" };

int gHits;
// Put in place of the effect call takeHit, so a strike on the hero shows as a number and his hit
// points stay out of it.
void CountHit(GameObject*) { gHits++; }

class CanyonStoryTest : public ::testing::Test {
protected:
    CanyonFixtureMap map;
    // gHeroStats points at this member during a test, so TearDown must restore the old pointer
    // before the fixture is destroyed.
    HeroStats stats{};
    HeroStats* savedStats = nullptr;
    GameObject* savedHero = nullptr;
    EffectCalls savedEffects{};

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gPauseWord = 0;
        gRegionNumber = 5;
        gMapNumber = 1;
        cnyt_LoadMap(map, kPatches, kZones);
        // A fatal failure inside cnyt_LoadMap returns only from that helper; without this check
        // SetUp would go on with a map that was not loaded.
        if (HasFatalFailure()) return;
        scr_Init();
        quest_Clear();
        stats = {};
        savedStats = gHeroStats;
        gHeroStats = &stats;
        savedHero = gHeroObject;
        // No hero exists until a test calls Hero(), so the tests that do without it also show that
        // the canyon's code runs with a null hero.
        gHeroObject = nullptr;
        // The whole table is copied before takeHit is replaced, so TearDown can restore it in one
        // assignment.
        savedEffects = gEffectCalls;
        gEffectCalls.takeHit = CountHit;
        gHits = 0;
        gHeroMinHitPoints = 0;
        gCrystalTaken = 0;
        app_SetSaveAllowed(1);
        cny_ResetState();
    }
    void TearDown() override
    {
        // A test may stop in the middle of a scene; its cut-scene is ended here so that the next
        // test or table row starts in plain play.
        cam_EndCutScene();
        gHeroStats = savedStats;
        gHeroObject = savedHero;
        gEffectCalls = savedEffects;
        gHeroMinHitPoints = 0;
        gCanyonBossSavePending = 0;
        gGameMode = mode_PLAY;
        app_SetSaveAllowed(1);
        scr_Init();
        quest_Clear();
        cnyt_ClearMap();
    }
    // The hero standing on the fixture's ground, inside every zone.
    GameObject* Hero(int hitPoints = 20)
    {
        // Height and ground are equal, so the hero counts as standing; the dead-end test lifts him
        // 4000 to make him jump. The default of 20 hit points is high enough not to set off the
        // rescue.
        GameObject* h = obj_Create(okd_LOGIC);
        h->typeMask = otm_HERO;
        h->flagsA |= ofa_ACTIVE;
        h->radius = 512, h->height = 2048;
        h->pos[0] = h->pos[2] = 1024, h->pos[1] = h->ground = 1024;
        h->hitPoints = u16(hitPoints);
        gHeroObject = h;
        return h;
    }
    // A bare creature at the hero's own spot, and so inside the same zones where the update looks
    // for enemies.
    static GameObject* Enemy()
    {
        GameObject* e = obj_Create(okd_LOGIC);
        e->typeMask = otm_CREATURE;
        e->pos[0] = e->pos[2] = 1024, e->pos[1] = 1024;
        e->colour[0] = e->colour[1] = e->colour[2] = 4;
        // Starts non-zero because the rescue test reads its fall to 0 as the sign that the
        // creature was collected.
        e->contactMask = 0xFF;
        return e;
    }
    // Lists the quest log in order, with "+" after an entry whose lowest flag bit is set, as in
    // "HAMMER+". The name field may fill its whole size without a closing null, so strnlen bounds
    // the read.
    static std::vector<std::string> Quests()
    {
        std::vector<std::string> out;
        for (u32 i = 0; i < gGameState->questCount; i++) {
            const QuestEntry& e = gGameState->quests[i];
            out.push_back(std::string(e.name, strnlen(e.name, QUEST_NAME_SIZE)) + ((e.flags & 1) ? "+" : ""));
        }
        return out;
    }
    static bool InCutScene() { return (gGameMode & mode_SEQUENCE) != 0; }
};

// --- the update ----------------------------------------------------------------------------

TEST_F(CanyonStoryTest, UpdateByMap)
{
    // One row is one call of cny_Update on one map. The fields up to crates set the scene; the
    // rest are what must hold afterwards, including flags that must stay as they were.
    const struct {
        const char* what;
        int map;
        u8 task, drillA;
        u32 flags;
        int enemies;
        bool rafts, hammer, field, crates;
        u8 taskAfter, clearedAfter;
        u32 flagsAfter;
        i32 bonus;
        StepRoutine scene;   // booked at its step 1, or null
    } rows[] = {
        { "scorpions dead", 2, 1, 0, 0, 0, false, false, false, false, 2, 0, 0, 0, nullptr },
        { "a scorpion left", 2, 1, 0, 0, 1, false, false, false, false, 1, 0, 0, 0, nullptr },
        { "no task yet", 2, 0, 0, 0, 0, false, false, false, false, 0, 0, 0, 0, nullptr },
        { "map 3 cleared", 3, 0, 0, 0, 0, false, false, false, false, 0, 1, 0, 0, nullptr },
        { "map 3 still held", 3, 0, 0, 0, 2, false, false, false, false, 0, 0, 0, 0, nullptr },
        { "field broken", 4, 0, 0, 0, 0, false, false, true, false, 0, 0, cnf_FIELD_BROKEN, 10000,
          cny_ForceFieldScene },
        { "crate door", 9, 0, 0, 0, 0, false, false, false, true, 0, 0, cnf_CRATE_DOOR_OPEN | cnf_CRATE_BONUS, 10000,
          nullptr },
        { "creatures dead", 10, 0, 0, cnf_CREATURES_IN, 0, false, false, false, false, 0, 0,
          cnf_CREATURES_IN | cnf_ENEMIES10_DEAD, 0, nullptr },
        { "creatures left", 10, 0, 0, cnf_CREATURES_IN, 1, false, false, false, false, 0, 0, cnf_CREATURES_IN, 0,
          nullptr },
        { "drill A sets off", 10, 0, 0, cnf_LEVER_DRILL1_A | cnf_LEVER_DRILL1_B, 0, false, false, false, false, 0, 0,
          cnf_LEVER_DRILL1_A | cnf_LEVER_DRILL1_B | cnf_DRILL_A_MOVING, 0, nullptr },
        { "drill-2 levers spring back", 10, 0, 2, cnf_LEVER_DRILL2_A | cnf_LEVER_DRILL2_B, 0, false, false, false,
          false, 0, 0, 0, 0, nullptr },
        { "drill B sets off", 10, 0, 4, cnf_LEVER_DRILL2_A | cnf_LEVER_DRILL2_B, 0, false, false, false, false, 0, 0,
          cnf_LEVER_DRILL2_A | cnf_LEVER_DRILL2_B | cnf_DRILL_B_MOVING, 0, nullptr },
        { "rafts solved", 17, 0, 0, 0, 0, true, false, false, false, 0, 0, cnf_RAFTS_SOLVED, 0, cny_RaftPuzzleScene },
        { "hammer found", 17, 0, 0, 0, 0, false, true, false, false, 0, 0, 0, 5000, nullptr },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // The framework runs SetUp and TearDown only once round the whole test, so each row renews
        // the fixture itself. Otherwise flags, bonus and bookings would carry over from the row
        // before.
        TearDown();
        SetUp();
        CanyonState& s = gCanyonState;
        gMapNumber = r.map;
        s.scorpionTask = r.task;
        // The stop decides what the levers of drill 2 do: at 2 they spring back and their flags
        // clear, at 4 they stay and drill B sets off.
        s.drillStop[0] = i8(r.drillA);
        s.flags = r.flags;
        for (int i = 0; i < r.enemies; i++) Enemy();
        // The solved arrangement, written as four bytes of 1.
        if (r.rafts) std::memset(s.raftStops, 1, 4);
        if (r.hammer) inv_AddItem("WP_WARHAMMER", 1);
        if (r.field) s.fieldBlocked = 7;
        // Three crates, at places 0, 11 and 16, are what opens the door on map 9.
        if (r.crates) s.crates[0] = s.crates[11] = s.crates[16] = 1;
        cny_Update();
        EXPECT_EQ(s.scorpionTask, r.taskAfter);
        EXPECT_EQ(s.map3Cleared, r.clearedAfter);
        EXPECT_EQ(s.flags, r.flagsAfter);
        EXPECT_EQ(stats.bonusExperience, r.bonus);
        if (r.scene) {
            // The update has already run the scene's step 0, which leaves step 1 booked. Rows
            // without a scene do not check that nothing was booked.
            EXPECT_NE(tst_Booked(r.scene, 1), nullptr);
        }
        if (r.hammer) {
            EXPECT_EQ(s.warhammerDone, 1);
            EXPECT_EQ(Quests(), std::vector<std::string>{ "HAMMER+" });
        }
        if (r.rafts) {
            EXPECT_TRUE(cnyt_Done("E_SWITCH4"));
            EXPECT_TRUE(cnyt_Done("E_SWITCH8"));
        }
    }
}

TEST_F(CanyonStoryTest, FavourBonusesByIndex)
{
    // The last two rows, 10 and -1, lie outside the bonus table on either side and must give
    // nothing.
    const struct {
        int index;
        i32 bonus;
    } rows[] = { { 0, 5000 }, { 2, 5000 }, { 3, 10000 }, { 4, 3000 }, { 6, 10000 },
                 { 7, 6000 }, { 8, 10000 }, { 9, 3000 }, { 10, 0 }, { -1, 0 } };
    for (const auto& r : rows) {
        // The rows share one stats record and the bonus is added to it, so it goes back to 0 each
        // time.
        stats.bonusExperience = 0;
        cny_GiveFavourBonus(r.index);
        EXPECT_EQ(stats.bonusExperience, r.bonus) << r.index;
    }
}

// A lens that misses the field's colour strikes the hero once a run, while the beam is young.
TEST_F(CanyonStoryTest, AMissingLensStrikesTheHeroOncePerRun)
{
    gMapNumber = 4;
    Hero();
    GameObject* field = cnyt_Named("KRAFTFELD");
    // The field shows red while the beam below carries the blue lens, so the beam must miss.
    cny_Field(field)->phase = 0;   // red
    gCanyonState.beamLens = lns_BLUE;
    // Setting the flag by hand starts the run, with the timer at 0 and no lever or scene needed.
    gCanyonState.flags |= cnf_BEAM_RUNNING;
    gCanyonBeamTimer = 0;
    int frames = 0;
    // The limit of 100 frames keeps a beam that never stops from hanging the test.
    while ((gCanyonState.flags & cnf_BEAM_RUNNING) && frames < 100) {
        cny_Update();
        frames++;
    }
    EXPECT_EQ(gHits, 1);
    EXPECT_EQ(gCanyonState.fieldBlocked, 0);
    // The timer gains 100 a frame, so frame 30 stands at 3000 and frame 31, at 3100, is the first
    // above 3072.
    EXPECT_EQ(frames, 31) << "the run ends above 3072";
    // The next run strikes again, once.
    gCanyonState.flags |= cnf_BEAM_RUNNING;
    // Forty frames outlast the 31 of a run, so the total of 2 shows one strike for the second run.
    // It also shows that the first run's end left the beam ready to strike again.
    for (int f = 0; f < 40; f++) cny_Update();
    EXPECT_EQ(gHits, 2);
}

TEST_F(CanyonStoryTest, AMissingLensDoesNotStrikeOnceTheBeamIsOld)
{
    gMapNumber = 4;
    Hero();
    cny_Field(cnyt_Named("KRAFTFELD"))->phase = 0;   // red
    gCanyonState.beamLens = lns_BLUE;
    gCanyonState.flags |= cnf_BEAM_RUNNING;
    gCanyonBeamTimer = 2250;   // the first frame decides at 2350
    cny_Update();
    // The miss is still noted; only the strike that would follow from it is left out.
    EXPECT_TRUE(gCanyonBeam.missed);
    // Ten more frames take the timer from 2350 to 3350, past the end of the run, so no late strike
    // can come after the check.
    for (int f = 0; f < 10; f++) cny_Update();
    EXPECT_EQ(gHits, 0);
}

TEST_F(CanyonStoryTest, AStepOutOfRangeEndsEachSceneAndSchedulesNothing)
{
    for (StepRoutine scene :
         { cny_TalisMineScene, cny_TalisGardenScene, cny_TalisLeavesScene, cny_TalisVision, cny_OldOneFavourScene,
           cny_OldOneLensScene, cny_OldOneRescue, cny_RockFallScene, cny_VisionScene, cny_RaftPuzzleScene,
           cny_ForceFieldScene, cny_SpellBookScene }) {
        // A cut-scene is opened by hand first, so that its end can be put down to the step out of
        // range.
        cam_BeginCutScene();
        scene(666);
        EXPECT_FALSE(InCutScene());
        // A free slot has a null routine, so this checks the whole table and not just bookings of
        // the scene under test.
        for (const DelayedCall& c : gDelayedCalls) EXPECT_EQ(c.routine, nullptr);
        EXPECT_EQ(gConversationQueue.count, 0);
        EXPECT_TRUE(Quests().empty());
    }
}

TEST_F(CanyonStoryTest, AMatchingLensBlocksItsColourOnce)
{
    gMapNumber = 4;
    Hero();
    GameObject* field = cnyt_Named("KRAFTFELD");
    // The phase moves through the colours in steps of 512, from red at 0 to blue at 3 * 512 =
    // 1536.
    cny_Field(field)->phase = 3 * 512;   // blue
    gCanyonState.beamLens = lns_BLUE;
    gCanyonState.flags |= cnf_BEAM_RUNNING;
    for (int f = 0; f < 40; f++) cny_Update();
    EXPECT_EQ(gHits, 0);
    EXPECT_EQ(gCanyonState.fieldBlocked, lns_BLUE);
    // Bit 3, as 1 << 3 is 0x8: the same 3 that put the field on blue above.
    EXPECT_EQ(cny_Field(field)->blocked, 0x8);
    EXPECT_FALSE(gCanyonState.flags & cnf_BEAM_RUNNING);
}

TEST_F(CanyonStoryTest, OnlyTheHammerBreaksTheStatues)
{
    gMapNumber = 18;
    // Makes a bare object that the update takes for a weapon's hit. Its name says which weapon it
    // was, and it counts as long as its type mask is set.
    auto hit = [](const char* name) {
        GameObject* o = obj_Create(okd_LOGIC);
        o->name = name;
        o->typeMask = 0x1000;
        o->pos[0] = o->pos[2] = 1024, o->pos[1] = 1024;
        return o;
    };
    GameObject* sword = hit("WARDAGGER");
    GameObject* hammer = hit("WARHAMMER");
    // Both hits are present, but the first one found decides, and the sword was created first.
    cny_Update();
    EXPECT_EQ(gCanyonState.statues, 0) << "the sword's hit came first";
    sword->typeMask = 0;   // its hit is over
    cny_Update();
    // 15 is 1 + 2 + 4 + 8, four bits for four statues, all broken by the one hit because it stands
    // inside each of their zones.
    EXPECT_EQ(gCanyonState.statues, 15);
    EXPECT_TRUE(cnyt_Patched(kPatches, "STATUE1"));
    EXPECT_TRUE(gCanyonState.flags & cnf_STATUES_BROKEN);
    EXPECT_EQ(gCanyonState.favourGiven, 1);
    EXPECT_EQ(stats.bonusExperience, 5000);
    EXPECT_EQ(Quests(), std::vector<std::string>{ "MONSTERS+" });
    EXPECT_NE(tst_Booked(cny_SpellBookScene, 1), nullptr);
    (void)hammer;
}

TEST_F(CanyonStoryTest, OnTheDeadEndTheHeroCannotDieAndIsRescuedOnce)
{
    gMapNumber = 20;
    GameObject* hero = Hero(20);
    // At 20 hit points the floor of 1 is set, but there is no rescue yet.
    cny_Update();
    EXPECT_EQ(gHeroMinHitPoints, 1);
    EXPECT_EQ(tst_Booked(cny_OldOneRescue, 1), nullptr);
    hero->hitPoints = 3;
    hero->pos[1] = hero->ground + 4000;   // high in a jump: raised, not rescued
    cny_Update();
    // Too high above the ground for the scene to begin, the hero is kept going instead: his hit
    // points rise from 3 to 6.
    EXPECT_EQ(hero->hitPoints, 6);
    EXPECT_FALSE(gCanyonState.flags & cnf_RESCUE_STARTED);
    // Low hit points and standing on the ground together start the rescue.
    hero->hitPoints = 5;
    hero->pos[1] = hero->ground;
    cny_Update();
    EXPECT_TRUE(gCanyonState.flags & cnf_RESCUE_STARTED);
    EXPECT_NE(tst_Booked(cny_OldOneRescue, 1), nullptr);
    // The booked step is dropped, so a second booking would show. The rescue flag alone must hold
    // it back.
    tim_Init();
    cny_Update();
    EXPECT_EQ(tst_Booked(cny_OldOneRescue, 1), nullptr) << "once";
}

TEST_F(CanyonStoryTest, AQuickSaveOverOnMap7ForbidsSaving)
{
    gMapNumber = 7;
    gCanyonBossSavePending = 1;
    // While the load and save mode is on, the pending mark must wait; clearing saving now would
    // shut the very save that the player was offered.
    gGameMode = mode_LOADSAVE | mode_PLAY;
    cny_Update();
    EXPECT_EQ(gSaveAllowed, 1u) << "the save is still open";
    gGameMode = mode_PLAY;
    cny_Update();
    // With the mode back to plain play the same update forbids saving and drops the mark, so this
    // happens once.
    EXPECT_EQ(gSaveAllowed, 0u);
    EXPECT_EQ(gCanyonBossSavePending, 0);
}

TEST_F(CanyonStoryTest, ACrystalTakenOnMap6StartsTheVision)
{
    gMapNumber = 6;
    GameObject* crystal = cnyt_Named("CRYSTAL_BLUE");
    // The pickup only leaves a mark in gCrystalTaken. The update consumes it, hence the 0 below,
    // and starts the vision from there.
    obj_OnCrystalPickup(crystal);
    cny_Update();
    EXPECT_EQ(gCrystalTaken, 0u);
    EXPECT_TRUE(InCutScene());
    EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "!ODRICK_POSTVISION" });
    EXPECT_FALSE(InCutScene());
}

// --- walk-in zones and talks -----------------------------------------------------------------

TEST_F(CanyonStoryTest, WalkInZones)
{
    // Each row is one walk into a zone with the story state set beforehand. The pair WD_BABE1 and
    // WD_BABE2 is crossed: walking into one marks the other as done.
    const struct {
        int map;
        const char* zone;
        u8 door, door2, task, cleared;
        std::vector<const char*> done;   // zones marked done
        const char* said;                // the first key queued, or null
        StepRoutine scene;               // the scene begun (its cut-scene runs), or null
        u32 flagsAfter;
        u8 door2After, doorAfter;
        i32 bonus;
    } rows[] = {
        { 1, "W_OPENDOOR", 1, 0, 0, 0, { "W_OPENDOOR", "E_ELSEWHERE1" }, nullptr, nullptr, 0, 0, 1, 0 },
        { 1, "W_OPENDOOR", 0, 0, 0, 0, {}, nullptr, nullptr, 0, 0, 0, 0 },
        { 1, "W_OPENDOOR2", 0, 1, 0, 0, { "W_OPENDOOR2", "E_ELSEWHERE2" }, nullptr, nullptr, 0, 1, 0, 0 },
        { 2, "WD_BABE1", 0, 0, 0, 0, { "WD_BABE2" }, nullptr, cny_TalisVision, 0, 0, 0, 0 },
        { 2, "WD_BABE2", 0, 0, 0, 0, { "WD_BABE1" }, nullptr, cny_TalisVision, 0, 0, 0, 0 },
        { 2, "W_BABEASQ", 0, 0, 0, 0, {}, nullptr, cny_TalisLeavesScene, 0, 0, 0, 0 },
        { 2, "W_DOOROPEN2", 0, 0, 0, 0, { "W_DOOROPEN2" }, nullptr, nullptr, 0, 1, 0, 0 },
        { 3, "W_ASOLDONETWO", 0, 0, 0, 0, {}, nullptr, nullptr, 0, 0, 0, 0 },
        { 3, "W_ASOLDONETWO", 0, 0, 0, 1, { "W_ASOLDONETWO" }, nullptr, cny_OldOneFavourScene, 0, 0, 0, 0 },
        { 3, "W_ASOLDONETHREE", 0, 0, 0, 0, { "W_ASOLDONETHREE" }, nullptr, cny_OldOneLensScene, 0, 0, 0, 0 },
        { 6, "W_LIFT2", 0, 0, 0, 0, { "W_LIFT2" }, "QH_PFNOTWORK", nullptr, 0, 0, 0, 0 },
        { 7, "W_SAVEHINT", 0, 0, 0, 0, {}, "SAVE_HINT", nullptr, 0, 0, 0, 0 },
        { 9, "WD_DOOR_A", 0, 0, 0, 0, {}, nullptr, nullptr, 0, 0, 0, 3000 },
        { 10, "W_SPAWNCREATURES", 0, 0, 0, 0, { "W_SPAWNCREATURES" }, nullptr, nullptr, cnf_CREATURES_IN, 0, 0, 0 },
        { 16, "W_ASBABECAVE", 0, 0, 0, 0, { "W_ASBABECAVE" }, nullptr, cny_TalisGardenScene, 0, 0, 0, 0 },
        { 19, "W_DOOROPEN", 0, 0, 0, 0, { "W_DOOROPEN" }, nullptr, nullptr, 0, 0, 1, 0 },
        { 20, "W_DEADEND", 0, 0, 0, 0, { "W_DEADEND" }, nullptr, cny_RockFallScene, 0, 0, 0, 0 },
        { 20, "W_OPENDOOR", 1, 0, 0, 0, {}, nullptr, nullptr, 0, 0, 1, 0 },   // a name of another map
        { 2, "W_NOSUCHZONE", 0, 0, 0, 0, {}, nullptr, nullptr, 0, 0, 0, 0 },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.map) + " " + r.zone);
        TearDown();
        SetUp();
        CanyonState& s = gCanyonState;
        gMapNumber = r.map;
        s.doorOpened = r.door, s.door2Opened = r.door2, s.scorpionTask = r.task, s.map3Cleared = r.cleared;
        cny_HandleWalkIn(r.zone);
        for (const char* z : r.done) EXPECT_TRUE(cnyt_Done(z)) << z;
        // An empty list means that no zone at all may be marked. For a filled list only the named
        // zones are checked, so an extra one would pass unseen.
        if (r.done.empty()) {
            for (const char* z : kZones) EXPECT_FALSE(cnyt_Done(z)) << z;
        }
        const std::vector<std::string> queued = tst_QueuedKeys();
        if (r.said) {
            ASSERT_FALSE(queued.empty());
            // Only the first key is compared, and a row without a key does not look at the queue.
            EXPECT_EQ(queued[0], r.said);
        }
        // This proves that a cut-scene runs exactly when the row names one; which scene it is goes
        // unchecked here.
        EXPECT_EQ(InCutScene(), r.scene != nullptr);
        EXPECT_EQ(s.flags, r.flagsAfter);
        EXPECT_EQ(s.door2Opened, r.door2After);
        EXPECT_EQ(s.doorOpened, r.doorAfter);
        EXPECT_EQ(stats.bonusExperience, r.bonus);
    }
}

TEST_F(CanyonStoryTest, TheScorpionsShowOnlyWhileTheTaskIsGiven)
{
    gMapNumber = 2;
    cnyt_Named("SCORPION2");
    // Without the task the walk-in must leave the scorpion hidden; the same call shows it once
    // scorpionTask is 1.
    cny_HandleWalkIn("W_SCORPIONSON");
    EXPECT_FALSE(cnyt_Shown("SCORPION2"));
    gCanyonState.scorpionTask = 1;
    cny_HandleWalkIn("W_SCORPIONSON");
    EXPECT_TRUE(cnyt_Shown("SCORPION2"));
}

TEST_F(CanyonStoryTest, Talks)
{
    // Rows that differ in one value show what a talk depends on: SHACH1 greets only the first
    // time, and says nothing while his shop question is open. TALIS moves the task from 2 to 3 and
    // pays 3000 once.
    const struct {
        int map;
        const char* name;
        u8 greeted, task, thanked;
        u32 flags;
        std::vector<std::string> said;
        u8 greetedAfter, taskAfter, thankedAfter;
        u32 flagsAfter;
        i32 bonus;
        std::vector<std::string> quests;
    } rows[] = {
        { 1, "SHACH1", 0, 0, 0, 0, { "!TORLORE_1TALK", "TORLORE_SHOPPING" }, 1, 0, 0, cnf_SHOP_QUESTION, 0, {} },
        { 1, "SHACH1", 1, 0, 0, 0, { "TORLORE_SHOPPING" }, 1, 0, 0, cnf_SHOP_QUESTION, 0, {} },
        { 1, "SHACH1", 1, 0, 0, cnf_SHOP_QUESTION, {}, 1, 0, 0, cnf_SHOP_QUESTION, 0, {} },
        { 1, "SHACH2", 0, 0, 0, 0, { "LONCORE_1TALK" }, 0, 0, 0, 0, 0, {} },
        { 16, "TALIS", 0, 1, 0, 0, { "TALIS_KILLALL" }, 0, 1, 0, 0, 0, {} },
        { 16, "TALIS", 0, 2, 0, 0, { "!TALIS_WHATAMAN", "!ODRICK_WHATAWOMAN", "!TALIS_WHATAMAN2" }, 0, 3, 1, 0, 3000,
          { "MINE" } },
        { 16, "TALIS", 0, 3, 1, 0, { "!TALIS_GOON" }, 0, 3, 1, 0, 0, {} },
        { 16, "TALIS", 0, 0, 0, 0, {}, 0, 0, 0, 0, 0, {} },
        { 2, "TALIS", 0, 2, 0, 0, {}, 0, 2, 0, 0, 0, {} },
        { 16, "SHACH1", 0, 0, 0, 0, {}, 0, 0, 0, 0, 0, {} },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.map) + " " + r.name + " " + std::to_string(r.task));
        TearDown();
        SetUp();
        CanyonState& s = gCanyonState;
        gMapNumber = r.map;
        s.torloreGreeted = r.greeted, s.scorpionTask = r.task, s.talisThanked = r.thanked, s.flags = r.flags;
        cny_HandleTalk(r.name);
        // The whole queue is compared in order, so an extra or missing line fails, unlike in the
        // walk-in test.
        EXPECT_EQ(tst_QueuedKeys(), r.said);
        EXPECT_EQ(s.torloreGreeted, r.greetedAfter);
        EXPECT_EQ(s.scorpionTask, r.taskAfter);
        EXPECT_EQ(s.talisThanked, r.thankedAfter);
        EXPECT_EQ(s.flags, r.flagsAfter);
        EXPECT_EQ(stats.bonusExperience, r.bonus);
        EXPECT_EQ(Quests(), r.quests);
    }
}

TEST_F(CanyonStoryTest, TheShopOpensHalfASecondAfterYesAndNoClosesTheQuestion)
{
    gMapNumber = 1;
    cny_HandleTalk("SHACH1");
    // The first entry is the greeting, the second the shop question, so the question is read at
    // index 1.
    ASSERT_EQ(gConversationQueue.count, 2);
    const ConversationEntry& q = gConversationQueue.entries[1];
    EXPECT_EQ(q.routine, cny_ShopAnswer);
    EXPECT_EQ(q.arg, -1) << "a question";
    cny_ShopAnswer(1);
    const DelayedCall* open = tst_Booked(cny_ShopAnswer, 2);
    ASSERT_NE(open, nullptr);
    // 240 ticks for half a second, which makes 480 ticks a second.
    EXPECT_EQ(open->ticks, 240);
    EXPECT_TRUE(gCanyonState.flags & cnf_SHOP_QUESTION) << "open until the trader comes";
    // The end mark 127 stands behind five lists of twelve goods, at index 5 * 12 = 60.
    ASSERT_EQ(gCanyonState.goods[5 * CANYON_GOODS], 127);
    gCanyonState.goods[5 * CANYON_GOODS] = 0;   // a save that lost the end mark
    cny_ShopAnswer(2);
    // The trader works on the goods inside the canyon's state, not on a copy of them.
    EXPECT_EQ(gTrader.goods, gCanyonState.goods);
    EXPECT_EQ(gTrader.count, CANYON_GOODS) << "read no further than the keeper's twelve goods";
    // Closing the trader is what clears the question after a yes, so that the keeper can be asked
    // again.
    inv_CloseTrader();
    EXPECT_FALSE(gCanyonState.flags & cnf_SHOP_QUESTION);
    gCanyonState.flags |= cnf_SHOP_QUESTION;
    // The answer no clears the flag at once, with no trader in between.
    cny_ShopAnswer(-1);
    EXPECT_FALSE(gCanyonState.flags & cnf_SHOP_QUESTION);
}

TEST_F(CanyonStoryTest, TheSaveQuestionMakesTheMachineEitherWay)
{
    // The reference may be taken once, since it names a global that TearDown and SetUp reset but
    // do not move.
    CanyonState& s = gCanyonState;
    // 1 is yes and -1 is no. Both mark the zone as done, and the fight is set before the question
    // is answered.
    for (int answer : { 1, -1 }) {
        SCOPED_TRACE(answer);
        TearDown();
        SetUp();
        gMapNumber = 7;
        cny_HandleWalkIn("W_SAVEHINT");
        EXPECT_EQ(s.bossFight, 1);
        ASSERT_EQ(gConversationQueue.count, 1);
        EXPECT_EQ(gConversationQueue.entries[0].routine, cny_SaveHintAnswer);
        EXPECT_EQ(gConversationQueue.entries[0].arg, -1);
        cny_SaveHintAnswer(answer);
        EXPECT_TRUE(cnyt_Done("W_SAVEHINT"));
        if (answer == 1) {
            EXPECT_EQ(gGameMode, mode_LOADSAVE | mode_PLAY) << "the quick save opens";
            EXPECT_EQ(gThumbnailCountdown, 3u);
            // After a yes saving stays allowed until the quick save is over; the update then
            // forbids it, as the map 7 test above shows.
            EXPECT_EQ(gCanyonBossSavePending, 1);
            EXPECT_EQ(gSaveAllowed, 1u);
        } else {
            // After a no there is no save to wait for, so saving is forbidden straight away.
            EXPECT_EQ(gSaveAllowed, 0u);
            EXPECT_EQ(gCanyonBossSavePending, 0);
        }
    }
}

// Once she gave the task, Talis waits at the post her garden scene walked her to.
TEST_F(CanyonStoryTest, TalisWaitsAtHerGardenPost)
{
    gMapNumber = 16;
    GameObject* talis = cnyt_Named("TALIS");
    // The task must be set before cny_EnterMap, which reads it to decide where she stands.
    gCanyonState.scorpionTask = 1;
    cny_EnterMap();
    for (int k = 0; k < 3; k++) EXPECT_EQ(talis->pos[k], kGardenStage.talisPost[k]) << k;
    EXPECT_EQ(talis->yaw, 2048);
}

// --- the scenes, played out ------------------------------------------------------------------

TEST_F(CanyonStoryTest, EveryScenePlaysToItsEnd)
{
    // first is the step a scene is entered at. The vision is played from step 0 and from step 1
    // and must speak the same line both ways.
    const struct {
        StepRoutine scene;
        int map, first;
        std::vector<std::string> said;
    } rows[] = {
        { cny_TalisMineScene, 6, 0,
          { "AS1CMINE_QH1TALK", "!AS1CMINE_TALIS1TALK", "!AS1CMINE_QH2", "!AS1CMINE_TALIS2", "AS1CMINE_QHLASTTALK" } },
        { cny_TalisGardenScene, 16, 0, { "ASGARDEN_TALISHELLO", "!ASGARDEN_TALIS2TALK" } },
        { cny_TalisLeavesScene, 2, 0, {} },
        { cny_TalisVision, 2, 0, { "!TALIS_VISION1" } },
        { cny_TalisVision, 2, 1, { "!TALIS_VISION1" } },
        { cny_OldOneFavourScene, 3, 0, { "!OLDONE_WAIT", "!OLDONE_DOMEFAVOR", "QH_IDOFAVOR", "!OLDONE_HEREIS" } },
        { cny_OldOneLensScene, 3, 0, { "!OLDONE_WELLDONE", "OLDONE_TAKELENS", "!ODRICK_ACCEPT" } },
        { cny_RockFallScene, 20, 0, {} },
        { cny_OldOneRescue, 20, 0,
          { "!OLDONE_1TALK", "!OLDONE_2TALK", "!ODRICK_HEY_DUDE", "!OLDONE_TAKETHAT", "!ODRICK_THANKS" } },
        { cny_VisionScene, 6, 0, { "!ODRICK_POSTVISION" } },
        { cny_RaftPuzzleScene, 17, 0, {} },
        { cny_SpellBookScene, 18, 0, {} },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.map) + " " + std::to_string(r.first));
        TearDown();
        SetUp();
        gMapNumber = r.map;
        Hero();
        // The objects that the scenes look up by name are made for each row, whether or not its
        // scene uses them.
        for (const char* n : { "TALIS", "TALIS1", "HTALIS1", "HTALIS2", "ASOLDONETWO", "ASOLDONETHREE", "OLDONE",
                               "FELS", "WARHAMMER", "SPELLBOOK", "PLATFORMLIFT1" })
            cnyt_Named(n);
        r.scene(r.first);
        // The cut-scene must already run after the first step, before a booking has been played.
        EXPECT_TRUE(InCutScene());
        EXPECT_EQ(tst_PlayOut(), r.said);
        EXPECT_FALSE(InCutScene()) << "the scene ended its cut-scene";
        // Nothing spoken may be left behind in the queue, where it would run on into play.
        EXPECT_EQ(gConversationQueue.count, 0);
    }
}

TEST_F(CanyonStoryTest, ScenesLeaveTheirStoryBehind)
{
    // The fixture is not renewed between these scenes: they follow one another on one state, so
    // inventory and quests add up as in a game.
    Hero();
    for (const char* n : { "TALIS", "TALIS1", "HTALIS1", "HTALIS2", "ASOLDONETWO", "FELS", "SPELLBOOK", "WARHAMMER" })
        cnyt_Named(n);
    // The map number is changed by hand before a scene; no map is loaded, as the objects made
    // above serve them all.
    gMapNumber = 16;
    cny_TalisGardenScene(0);
    tst_PlayOut();
    EXPECT_EQ(gCanyonState.scorpionTask, 1);
    gMapNumber = 2;
    cny_TalisLeavesScene(0);
    tst_PlayOut();
    EXPECT_EQ(gCanyonState.talisLeft, 1);
    EXPECT_TRUE(cnyt_Done("W_BABEASQ"));
    EXPECT_FALSE(cnyt_Shown("TALIS1"));
    cny_TalisVision(0);
    tst_PlayOut();
    EXPECT_FALSE(cnyt_Shown("HTALIS1")) << "the vision is hidden again";
    gMapNumber = 3;
    cny_OldOneFavourScene(0);
    tst_PlayOut();
    EXPECT_EQ(inv_GetCount("CNCRYSTAL_BLUE"), 1);
    // Exactly two quests, neither with the "+" mark: the favour is asked here and not yet done.
    // The garden and leaves scenes before it added none.
    EXPECT_EQ(Quests(), (std::vector<std::string>{ "HAMMER", "MONSTERS" }));
    cny_OldOneLensScene(0);
    tst_PlayOut();
    EXPECT_EQ(inv_GetCount("Q_LENS_RED"), 1);
    gMapNumber = 20;
    cny_RockFallScene(0);
    tst_PlayOut();
    EXPECT_EQ(gCanyonState.rockFall, 1);
    EXPECT_TRUE(cnyt_Patched(kPatches, "DOORCLOSE"));
    EXPECT_TRUE(cnyt_Shown("FELS"));
    gMapNumber = 17;
    cny_RaftPuzzleScene(0);
    tst_PlayOut();
    EXPECT_TRUE(cnyt_Shown("WARHAMMER"));
    EXPECT_EQ(gCanyonState.raftStops[3], 2);
    gMapNumber = 18;
    cny_SpellBookScene(0);
    tst_PlayOut();
    EXPECT_TRUE(cnyt_Shown("SPELLBOOK"));
    EXPECT_GT(gCanyonStarRings, 0);
}

// The rock fall and the rescue go on without their rock or Old One.
TEST_F(CanyonStoryTest, ScenesPassOverWhatTheMapLacks)
{
    Hero();
    gMapNumber = 20;
    cny_RockFallScene(0);
    tst_PlayOut();
    EXPECT_EQ(gCanyonState.rockFall, 1);
    // The drop is also called on its own, with no rock on the map, and must simply return.
    cny_DropRock(0);
    cny_OldOneRescue(0);
    // The Old One is missing, yet the scene speaks the same five lines and still hands over the
    // claw.
    EXPECT_EQ(tst_PlayOut().size(), 5u);
    EXPECT_EQ(inv_GetCount("TL_CLAW"), 1);
}

// Two enemies: both fade away; the two empty slots are passed over; a record taken by another
// object meanwhile is left alone.
TEST_F(CanyonStoryTest, TheRescueConjuresTwoCreaturesAway)
{
    gMapNumber = 20;
    // With 3 hit points on the ground the first update starts the rescue at once, which also
    // collects the creatures.
    Hero(3);
    cnyt_Named("OLDONE");
    GameObject* a = Enemy();
    GameObject* b = Enemy();
    cny_Update();
    ASSERT_TRUE(gCanyonState.flags & cnf_RESCUE_STARTED);
    EXPECT_EQ(a->contactMask, 0u) << "collected at once";
    EXPECT_EQ(b->contactMask, 0u);
    // The conjured slots are numbered from 1 to 4, and a slot that got no creature gives null.
    EXPECT_EQ(cny_ConjuredObject(1), a);
    EXPECT_EQ(cny_ConjuredObject(2), b);
    EXPECT_EQ(cny_ConjuredObject(3), nullptr);
    EXPECT_EQ(cny_ConjuredObject(4), nullptr);
    const std::vector<std::string> said = tst_PlayOut();
    // Five lines, the same as without any creatures, so the empty slots do not stop the scene.
    EXPECT_EQ(said.size(), 5u);
    EXPECT_TRUE(a->flagsA & ofa_REMOVED);
    EXPECT_TRUE(b->flagsA & ofa_REMOVED);
    EXPECT_FALSE(cnyt_Shown("OLDONE")) << "he vanished";
    EXPECT_EQ(inv_GetCount("TL_CLAW"), 1);
    EXPECT_EQ(inv_GetCount("COMBI_POTION_B"), 1);
    EXPECT_FALSE(InCutScene());

    // A conjured record reused before its turn: nothing is written into the new object.
    TearDown();
    SetUp();
    gMapNumber = 20;
    Hero(3);
    GameObject* c = Enemy();
    // Step 0 collects the creature, so its slot now remembers the record that c points at.
    cny_OldOneConjure(0);
    obj_ResetAll();   // every record free again: the same creations take the same records
    Hero(3);
    GameObject* reused = Enemy();
    // Fatal on failure, because the checks below prove something only when the new object really
    // sits in the collected record.
    ASSERT_EQ(reused, c) << "the record is taken again";
    // A value far from the 4 that Enemy sets, so that a fade written into the record would show.
    reused->colour[0] = 200;
    cny_OldOneConjure(1);
    cny_OldOneConjure(11);
    EXPECT_EQ(reused->colour[0], 200);
    // The pointer alone is the same as before, so the slot must notice that its record has since
    // passed to another object.
    EXPECT_EQ(cny_ConjuredObject(1), nullptr);
}

}   // namespace
