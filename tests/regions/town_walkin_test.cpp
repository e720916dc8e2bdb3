// The town's walk-in zones and cut-scenes: the help texts of the first walks, the tutorial spots,
// the combat tutorial, the save question before the cellar boss, the council and the rescue.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hero/hero.h"
#include "regions/town/town.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/mainloop.h"
#include "tests/support/scene_play.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"

namespace {

// Tests call the walk-in handler or a scene step directly, then read what it left behind: queued
// conversation entries, booked delayed calls, town state and game mode. A conversation entry
// carries a routine and an argument, and a booked call a step number, so one step leads to the
// next. Some tests check a single link of such a chain, others play it to the end. The fixture
// puts its own stats and trigger zones behind the global pointers and restores the old ones
// afterwards.
class TownWalkInTest : public ::testing::Test {
protected:
    HeroStats stats = {};
    // Saved by member initialisers, so at construction and not in SetUp. A test may therefore call
    // SetUp again without overwriting the saved values with the fixture's own.
    HeroStats* savedStats = gHeroStats;
    GameObject* savedHero = gHeroObject;
    TriggerZone* savedZones = gTriggerZones;
    int savedZoneCount = gTriggerZoneCount;
    TriggerZone zones[3] = {};

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gPauseWord = 0;
        gRegionNumber = 1;
        gMapNumber = 5;
        obj_ResetAll();
        tim_Init();
        scr_Init();
        inv_Reset();
        gHeroStats = &stats;
        gHeroObject = nullptr;
        app_UnlockControls(0xFFFFFFFFu);
        app_SetSaveAllowed(1);
        const char* names[3] = { "W_MESSENGER1", "W_MESSENGER2", "W_MESSENGER3" };
        for (int i = 0; i < 3; i++) std::strcpy(zones[i].name, names[i]);
        gTriggerZones = zones;
        gTriggerZoneCount = 3;
        // These two calls, made with map 5 set, leave the tutorial zone armed. The first test
        // relies on it: it switches to map 1 without entering it and still gets a pass.
        drm_ResetState();
        drm_EnterMap();
    }
    void TearDown() override
    {
        // Several tests stop in the middle of a scene, so the cut-scene has to be ended here or
        // its mode would reach the next test.
        cam_EndCutScene();
        // stats and zones are members of the fixture, so the globals must stop pointing at them
        // before it is destroyed.
        gHeroStats = savedStats;
        gHeroObject = savedHero;
        gTriggerZones = savedZones;
        gTriggerZoneCount = savedZoneCount;
        gGameMode = mode_PLAY;
        gTownSaveLockPending = 0;
        app_UnlockControls(0xFFFFFFFFu);
        app_SetSaveAllowed(1);
        obj_ResetAll();
        tim_Init();
        scr_Init();
    }
};

TEST_F(TownWalkInTest, TutorialZoneOnePassPerArmingAndSilentAfterFive)
{
    gMapNumber = 1;
    drm_HandleWalkIn("W_TUTORIAL");
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "TUTOR_USEMAP" });
    EXPECT_EQ(gTownState.tutorialZones, 1);
    EXPECT_EQ(gTownState.tutorialArmed, 0);
    drm_HandleWalkIn("W_TUTORIAL");
    EXPECT_EQ(gTownState.tutorialZones, 1) << "no second pass before a new arming";
    // gMapNumber is still 1 here. Entering this map leaves the zone unarmed, so the next walk-in
    // adds no pass.
    drm_EnterMap();   // map 1 again
    drm_HandleWalkIn("W_TUTORIAL");
    EXPECT_EQ(gTownState.tutorialZones, 1) << "the square does not arm it";

    // Passes two to five, in order. The second and fourth book no hint screen, the third books
    // step 25 and the fifth step 5.
    const struct {
        int hintStep;   // -1: no hint screen
    } passes[] = { { -1 }, { 25 }, { -1 }, { 5 } };
    for (const auto& p : passes) {
        // Drops the previous pass's bookings and locks, so that the booking and the 0x40 lock
        // reason found below come from this pass.
        tim_Init();
        app_UnlockControls(0xFFFFFFFFu);
        // Entering map 9 arms the zone. The number then goes back to 1 without another
        // drm_EnterMap, so the walk-in happens on map 1 with the arming intact.
        gMapNumber = 9;
        drm_EnterMap();
        gMapNumber = 1;
        drm_HandleWalkIn("W_TUTORIAL");
        if (p.hintStep >= 0) {
            const DelayedCall* c = tst_Booked(drm_ShowHintScreen, p.hintStep);
            ASSERT_NE(c, nullptr) << p.hintStep;
            EXPECT_EQ(c->ticks, 0);
            EXPECT_NE(gControlLockReasons & 0x40, 0u);
        } else {
            EXPECT_EQ(tst_Booked(drm_ShowHintScreen, 25), nullptr);
            EXPECT_EQ(tst_Booked(drm_ShowHintScreen, 5), nullptr);
        }
    }
    // One pass before the loop and four in it make five.
    EXPECT_EQ(gTownState.tutorialZones, 5);
    // Empties the queue and the bookings, so the zero count at the end can only mean that the
    // sixth walk-in said nothing.
    scr_Init();
    tim_Init();
    gMapNumber = 9;
    drm_EnterMap();
    drm_HandleWalkIn("W_TUTORIAL");
    EXPECT_EQ(gTownState.tutorialZones, 5);
    EXPECT_EQ(gTownState.tutorialArmed, 1) << "armed, but nothing left to show";
    EXPECT_EQ(gConversationQueue.count, 0);
}

TEST_F(TownWalkInTest, FirstMonologueStartsTheStandStillHint)
{
    GameObject* hero = obj_Create(okd_LOGIC);
    hero->pos[0] = 12000;
    hero->pos[2] = 34000;
    gHeroObject = hero;
    drm_HandleWalkIn("WD_DAU");
    ASSERT_EQ(gConversationQueue.count, 1);
    const ConversationEntry& e = gConversationQueue.entries[0];
    EXPECT_STREQ(e.key, "!QH_1TALK");
    ASSERT_EQ(e.routine, drm_StartIdleHint);
    // The test runs the entry's routine itself, as if the monologue had been played. The routine
    // notes where the hero stands and starts the countdown: 7200 ticks, or 15 seconds at 480 ticks
    // a second.
    e.routine(e.arg);
    EXPECT_EQ(gTownState.standStill, 1);
    EXPECT_EQ(gTownState.standStillTicks, 7200);
    EXPECT_EQ(gTownState.standStillX, 12000);
    EXPECT_EQ(gTownState.standStillZ, 34000);
}

TEST_F(TownWalkInTest, ClockSpotShowsTheCabinetFirstAndTheClockSecond)
{
    gMapNumber = 1;
    drm_HandleWalkIn("WD_TCLOCK");
    EXPECT_TRUE(gGameMode & mode_SEQUENCE);
    ASSERT_EQ(gConversationQueue.count, 1);
    EXPECT_STREQ(gConversationQueue.entries[0].key, "TUTOR_CABINET");
    EXPECT_EQ(gConversationQueue.entries[0].arg, 25);
    const DelayedCall* highlight = tst_Booked(drm_TutorialZone, 21);
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(highlight->ticks, 480) << "a second after the box opens";
    // Only the cabinet text was queued above, so the clock text must come from the steps that
    // follow it.
    const std::vector<std::string> said = tst_PlayOut();
    EXPECT_EQ(said, (std::vector<std::string>{ "TUTOR_CABINET", "TUTOR_CLOCK" }));
    EXPECT_FALSE(gGameMode & mode_SEQUENCE) << "the spot ends its cut-scene";
}

TEST_F(TownWalkInTest, TutorialSpots)
{
    const struct {
        const char* zone;
        const char* key;
        int highlightStep;   // 0: none
    } spots[] = {
        { "WD_TDOOR", "TUTOR_OPENDOOR", 1 },   { "WD_TTALK", "TUTOR_TALK", 0 },  { "WD_THIT", "TUTOR_CRATEHIT", 31 },
        { "WD_TDRAG", "TUTOR_CRATEDRAG", 41 }, { "WD_TLIFT", "TUTOR_LIFT", 51 },
    };
    for (const auto& s : spots) {
        SCOPED_TRACE(s.zone);
        // Each spot gets a fresh fixture. The framework also calls SetUp and TearDown around the
        // whole test, so both must bear being run twice in a row.
        SetUp();
        drm_HandleWalkIn(s.zone);
        ASSERT_EQ(gConversationQueue.count, 1);
        EXPECT_STREQ(gConversationQueue.entries[0].key, s.key);
        EXPECT_EQ(gConversationQueue.entries[0].arg, 100);
        if (s.highlightStep) {
            EXPECT_NE(tst_Booked(drm_TutorialZone, s.highlightStep), nullptr);
        }
        EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ s.key });
        EXPECT_FALSE(gGameMode & mode_SEQUENCE);
        TearDown();
    }
}

TEST_F(TownWalkInTest, CombatTutorialClosesTheDoorsAndOpensTheInnerOneAtTheEnd)
{
    gMapNumber = 11;
    drm_HandleWalkIn("WD_TUTOR_COMBAT");
    ASSERT_EQ(gConversationQueue.count, 1);
    EXPECT_STREQ(gConversationQueue.entries[0].key, "TUTOR_COMBAT_START");
    EXPECT_EQ(gConversationQueue.entries[0].routine, drm_CombatTutorial);
    // Removes the opening text, so the single entry counted further down is the closing one. Steps
    // 0 and 2 are then called by hand, without waiting for the booked step 1.
    scr_Init();
    drm_CombatTutorial(0);
    EXPECT_EQ(gTownState.combatTutorial, 1);
    EXPECT_NE(tst_Booked(drm_CombatTutorial, 1), nullptr);
    drm_CombatTutorial(2);
    ASSERT_EQ(gConversationQueue.count, 1);
    EXPECT_STREQ(gConversationQueue.entries[0].key, "TUTOR_COMBAT_DONE");
    EXPECT_EQ(gConversationQueue.entries[0].arg, 3);
}

TEST_F(TownWalkInTest, SaveQuestionAnsweredNoForbidsSavingAtOnce)
{
    gMapNumber = 11;
    drm_HandleWalkIn("WD_ENDBOSS");
    EXPECT_EQ(gTownBossBar, 1);
    EXPECT_TRUE(gGameMode & mode_SEQUENCE);
    // Play to the question, which waits for an answer.
    std::vector<std::string> said;
    ConversationRing& queue = gConversationQueue;
    // Each round either takes one text from the queue or, when it is empty, advances the timers.
    // The limit of 2000 rounds keeps a scene that never asks from hanging the test.
    for (int f = 0; f < 2000; f++) {
        if (queue.count > 0) {
            // A copy, because the slot is released before the routine runs and the routine may
            // queue new texts into the ring.
            const ConversationEntry e = queue.entries[queue.read];
            // Leaves before the entry is taken, so the question is still at the read position for
            // the checks below.
            if (!std::strcmp(e.key, "SAVE_HINT")) break;
            queue.read = (queue.read + 1) % CONVERSATION_RING;
            queue.count--;
            said.push_back(e.key);
            if (e.routine) e.routine(e.arg);
            continue;
        }
        tim_Update();
    }
    EXPECT_EQ(said, std::vector<std::string>{ "TUTOR_LEVELBOSS" });
    ASSERT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "SAVE_HINT" });
    const ConversationEntry& q = gConversationQueue.entries[gConversationQueue.read];
    EXPECT_EQ(q.routine, drm_SaveHintAnswer);
    EXPECT_EQ(q.arg, -1) << "a question";
    EXPECT_FALSE(gGameMode & mode_SEQUENCE) << "the cut-scene ended before the question";
    // Here -1 is the answer no; in the queue entry above, the same value marks a question.
    drm_SaveHintAnswer(-1);
    EXPECT_EQ(gSaveAllowed, 0u);
    EXPECT_EQ(gTownSaveLockPending, 0);
}

TEST_F(TownWalkInTest, SaveQuestionAnsweredYesForbidsSavingOnceTheMenuCloses)
{
    gMapNumber = 11;
    // Yes opens the save menu, so saving must stay allowed while mode_LOADSAVE is set. The lock
    // waits until drm_Update finds the menu closed.
    drm_SaveHintAnswer(1);
    EXPECT_EQ(gGameMode, mode_LOADSAVE | mode_PLAY);
    EXPECT_EQ(gThumbnailCountdown, 3u);
    EXPECT_EQ(gSaveAllowed, 1u);
    drm_Update();
    EXPECT_EQ(gSaveAllowed, 1u) << "still open";
    gGameMode = mode_PLAY;
    drm_Update();
    EXPECT_EQ(gSaveAllowed, 0u);
    EXPECT_EQ(gTownSaveLockPending, 0);
}

TEST_F(TownWalkInTest, MessengerZoneStartsTheCouncilAndClosesAllThree)
{
    gMapNumber = 1;
    drm_HandleWalkIn("W_MESSENGER3");
    EXPECT_EQ(gTownState.councilSeen, 1);
    // The flags sit in a byte of the name array itself. Walking into the third zone must mark the
    // other two as well, or the council could start again.
    for (const TriggerZone& z : zones) EXPECT_EQ(z.name[ZONE_FLAG_BYTE] & tzf_DONE, tzf_DONE) << z.name;
    EXPECT_TRUE(gGameMode & mode_SEQUENCE);
    EXPECT_NE(tst_Booked(drm_CouncilScene, 5), nullptr);
}

// Through zone 2 or 3 the hero first walks to a point of his own, then to the meeting point.
TEST_F(TownWalkInTest, CouncilThroughZoneTwoOrThreeWalksToAnIntermediatePoint)
{
    // Zone one goes 0, 3, 6; zone two 1, 4, 3, 6; zone three 2, 5, 3, 6. Step 3 is where the
    // routes join.
    const struct {
        int zoneStep, first;
    } rows[] = { { 0, 3 }, { 1, 4 }, { 2, 5 } };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.zoneStep);
        tim_Init();
        drm_CouncilScene(r.zoneStep);
        ASSERT_NE(tst_Booked(drm_CouncilScene, r.first), nullptr);
        // Forgets the first booking, so the next check sees only what the second step books.
        tim_Init();
        drm_CouncilScene(r.first);
        EXPECT_NE(tst_Booked(drm_CouncilScene, r.first == 3 ? 6 : 3), nullptr);
    }
}

TEST_F(TownWalkInTest, CouncilRunsToItsEnd)
{
    gMapNumber = 1;
    drm_HandleWalkIn("W_MESSENGER2");
    const std::vector<std::string> said = tst_PlayOut();
    const std::vector<std::string> expected = {
        "AS_MESSENGER_STEAMER_1",
        "AS_MAN1_1",
        "AS_MESSENGER_STEAMER_2",
        "AS_WOMAN1_1",
        "AS_MESSENGER_STEAMER_3",
        "AS_WOMAN1_2",
        "AS_ODRICK_1",
        "AS_MAN1_2",
        "AS_ODRICK_2",
        "AS_CHILD1_1",
        "AS_WOMAN2_1",
        "AS_COUNCILLOR_1",
        "AS_COUNCILLOR_2",
        "AS_WOMAN2_2",
        "AS_COUNCILLOR_3",
        "AS_COUNCILLOR_4",
        "AS_ODRICK_3",
        "AS_COUNCILLOR_5",
    };
    EXPECT_EQ(said, expected);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
    EXPECT_EQ(gTownState.councilSeen, 1);
}

TEST_F(TownWalkInTest, ChildsStrandEndsWithoutEndingTheScene)
{
    drm_CouncilScene(0);
    // Step 101 must be a listed step that does nothing to the cut-scene, since an unlisted number
    // ends it, as 7777 shows.
    drm_CouncilScene(101);
    EXPECT_TRUE(gGameMode & mode_SEQUENCE);
    drm_CouncilScene(7777);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE) << "an unlisted step ends it";
}

TEST_F(TownWalkInTest, RescueOrderFollowsWhereTheHeroStands)
{
    GameObject* hero = obj_Create(okd_LOGIC);
    gHeroObject = hero;
    // The limits are x 145408 and z 122880, both inclusive, and both must be reached for step 10
    // to come first. The last two rows each miss one limit by a single unit, which swaps the
    // order.
    const struct {
        i32 x, z;
        int at2s, at3s;
    } rows[] = {
        { 145408, 122880, 10, 1 },
        { 150000, 130000, 10, 1 },
        { 145407, 130000, 1, 10 },
        { 150000, 122879, 1, 10 },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.x);
        tim_Init();
        hero->pos[0] = r.x;
        hero->pos[2] = r.z;
        drm_NightRescueScene(0);
        const DelayedCall* first = tst_Booked(drm_NightRescueScene, r.at2s);
        const DelayedCall* second = tst_Booked(drm_NightRescueScene, r.at3s);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // 960 and 1440 ticks are two and three seconds at 480 a second.
        EXPECT_EQ(first->ticks, 960);
        EXPECT_EQ(second->ticks, 1440);
    }
}

TEST_F(TownWalkInTest, RescueRunsToItsEndAndTheGuardSleeps)
{
    GameObject* guard = obj_Create(okd_LOGIC);
    guard->name = "DREAMER_GUARD3";
    GameObject* sleeper = obj_Create(okd_LOGIC);
    sleeper->name = "DREAMER_GUARDSLEEP";
    // Starts hidden, so finding it visible at the end proves that the scene revealed it while
    // hiding the standing guard.
    sleeper->flagsA |= ofa_HIDDEN;
    gMapNumber = 12;
    // SetUp left gHeroObject null, so the whole scene plays here without a hero object.
    drm_NightRescueScene(0);
    const std::vector<std::string> said = tst_PlayOut();
    const std::vector<std::string> expected = {
        "ASQ02_SARIS", "ASQ02_AMOUR",  "AS_GUARD_1",   "AS_MOTHER_1",
        "AS_GUARD_2",  "ASQ02_SARIS1", "ASQ02_AMOUR1", "FIRNA_QUESTDONE",
    };
    EXPECT_EQ(said, expected);
    EXPECT_TRUE(guard->flagsA & ofa_HIDDEN);
    EXPECT_FALSE(sleeper->flagsA & ofa_HIDDEN);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

}   // namespace
