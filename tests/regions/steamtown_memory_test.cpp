// The engine yard's hopping game: the two counters of the girl's questions, the judge of the fields,
// the girl's run and the third win; and the debris rocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "shell/datafile.h"
#include "shell/modes.h"
#include "tests/regions/steamtown_fixture.h"
#include "tests/support/scene_play.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"

namespace {

// Drives the hopping game through its entry points: stm_JoinKidAnswer for the girl's question,
// stm_HandleWalkIn for the zones and stm_RunMemoryGame for the timed steps. The results are read
// from gSteamTownState, the queued speech keys and the booked delayed calls. memoryGame carries
// the progress: 1 while no run is judged, 2 while the player hops, 3 once the third run is won. An
// answer takes two calls of stm_JoinKidAnswer, and scr_Init empties the speech queue between
// steps.
const char* const kZones[] = { "W_FIELD1", "W_FIELD2", "W_FIELD3", "W_FIELD4",   "W_FIELD5",
                               "W_FIELD6", "W_JUMP",   "W_ERROR",  "E_MAINWHEEL" };
const char* const kPatches[] = { "YARDFENCE" };

class SteamMemoryTest : public SteamScriptTest {
protected:
    void SetUp() override { Load(10, kPatches, kZones); }
    // Puts the game straight into a judged run, without the conversation and the show. The step
    // counts from 0, so the last hop of a run of 3 is step 2.
    static void Running(int length, int step, int jumped)
    {
        SteamTownState& s = gSteamTownState;
        s.memoryGame = 2, s.memoryRunLength = u8(length), s.memoryStep = u8(step), s.memoryJumped = u8(jumped);
    }
    static bool Queued(const char* key)
    {
        const std::vector<std::string> keys = tst_QueuedKeys();
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
};

// The conversation calls the end routine as the question closes and again as its follow-up closes.
TEST_F(SteamMemoryTest, TwoYesCallsRunTheStepAndANoWithEitherSecondCallDeclines)
{
    // Only the sign of the argument matters here. A no in the first call declines even when the
    // second call says yes, which is the { -30, 30 } row.
    const struct {
        int first, second;
        u8 game;   // after the scene has played out
    } cases[] = { { 30, 30, 2 }, { -30, 30, 1 }, { -30, -30, 1 } };
    for (const auto& c : cases) {
        gSteamTownState.memoryGame = 1;
        stm_JoinKidAnswer(c.first);
        stm_JoinKidAnswer(c.second);
        tst_PlayOut();
        EXPECT_EQ(gSteamTownState.memoryGame, c.game) << c.first << " " << c.second;
        // Both counters must be back at 0, or the next question's first call would be taken for
        // its second.
        EXPECT_EQ(gSteamKidAnswerYes + gSteamKidAnswerNo, 0);
    }
}

TEST_F(SteamMemoryTest, AMapEntryClearsAHalfAnswer)
{
    gSteamTownState.memoryGame = 1;
    stm_JoinKidAnswer(-30);   // the question was cut off by a map change
    // Without the clearing, the stored no and the first yes below would make a full pair and
    // decline the game, as { -30, 30 } does above.
    stm_EnterMap();
    stm_JoinKidAnswer(30);
    stm_JoinKidAnswer(30);
    tst_PlayOut();
    EXPECT_EQ(gSteamTownState.memoryGame, 2) << "the yes is not taken for a no";
}

TEST_F(SteamMemoryTest, ARightFieldWithoutAJumpIsAFault)
{
    Running(3, 0, 0);
    stm_HandleWalkIn("W_JUMP");
    stm_HandleWalkIn("W_FIELD3");
    // The right field uses up the jump: the step moves on and memoryJumped falls back to 0, so the
    // next field needs a new W_JUMP first.
    EXPECT_EQ(gSteamTownState.memoryStep, 1);
    EXPECT_EQ(gSteamTownState.memoryJumped, 0);
    stm_HandleWalkIn("W_FIELD4");
    EXPECT_EQ(gSteamTownState.memoryGame, 1);
    EXPECT_EQ(gSteamTownState.memoryStep, 0);
    EXPECT_TRUE(Queued("KID1_FAULT"));
}

TEST_F(SteamMemoryTest, AStepPastTheRunIsAFault)
{
    // Step 9 lies beyond a run of 3. The jump is set, so the missing jump cannot be what causes
    // the fault.
    Running(3, 9, 1);
    stm_HandleWalkIn("W_FIELD3");
    EXPECT_EQ(gSteamTownState.memoryGame, 1);
    EXPECT_TRUE(Queued("KID1_FAULT"));
}

TEST_F(SteamMemoryTest, TheFieldsDoNothingWhileNoRunRuns)
{
    gSteamTownState.memoryGame = 1;
    stm_HandleWalkIn("W_ERROR");
    EXPECT_TRUE(tst_QueuedKeys().empty());
    EXPECT_EQ(gSteamTownState.memoryGame, 1);
}

TEST_F(SteamMemoryTest, NoToTheFaultLeavesTheGameLost)
{
    Running(5, 2, 0);
    stm_HandleWalkIn("W_ERROR");
    ASSERT_TRUE(Queued("KID1_FAULT"));
    // Drops the queued fault line, since the two calls below stand in for the end of that
    // conversation.
    scr_Init();
    stm_JoinKidAnswer(-30);
    stm_JoinKidAnswer(30);
    EXPECT_EQ(gSteamTownState.memoryGame, 1);
    EXPECT_EQ(gCutSceneKind, cam_CUT_NONE);
    // A declined retry books no further step and opens no cut-scene.
    EXPECT_EQ(tst_Booked(stm_RunMemoryGame, 31), nullptr);
}

TEST_F(SteamMemoryTest, TheGirlShowsARunInItsLengthTimesOneAndAHalfSeconds)
{
    const struct {
        u8 length;
        int shown;   // a saved length other than 3, 5, 7 plays as 3
    } cases[] = { { 3, 3 }, { 5, 5 }, { 7, 7 }, { 9, 3 }, { 0, 3 } };
    for (const auto& c : cases) {
        // Empties the delayed calls, or the jumps of the last case would be added to this count.
        tim_Init();
        gSteamTownState.memoryRunLength = c.length;
        stm_RunMemoryGame(10);
        const DelayedCall* next = tst_Booked(stm_RunMemoryGame, 16);
        ASSERT_NE(next, nullptr) << int(c.length);
        // For a run of 3 this is (4500 + 500) * 480 / 1000 = 2400 ticks, for 5 it is 3840 and for
        // 7 it is 5280. Lengths 9 and 0 fall back to 2400.
        EXPECT_EQ(next->ticks, (c.shown * 1500 + 500) * 480 / 1000) << int(c.length);
        int jumps = 0;
        // The whole show is booked at once, with one delayed call per jump, so the calls can be
        // counted before any has run.
        for (const DelayedCall& d : gDelayedCalls) jumps += d.routine == stm_JumpGirlToField;
        EXPECT_EQ(jumps, c.shown);
        EXPECT_EQ(tst_Booked(stm_JumpGirlToField, 1) != nullptr, c.shown == 7) << "only the last run reaches field 1";
    }
}

TEST_F(SteamMemoryTest, EachWonRunAsksForTheNextAndTheThirdMarksTheFieldsDone)
{
    const struct {
        int length, last;
        u8 nextLength, game;
        const char* said;
    } cases[] = { { 3, 5, 5, 1, "KID1_TRYNEXT" }, { 5, 2, 7, 1, "KID1_TRYLAST" }, { 7, 1, 7, 3, "KID1_QHWINGAME" } };
    for (const auto& c : cases) {
        scr_Init();
        // Starts on the last step with the jump already made, so one walk into the closing field
        // wins the run. The runs of 3, 5 and 7 end on fields 5, 2 and 1.
        Running(c.length, c.length - 1, 1);
        char zone[16];
        std::snprintf(zone, sizeof zone, "W_FIELD%d", c.last);
        stm_HandleWalkIn(zone);
        EXPECT_EQ(gSteamTownState.memoryRunLength, c.nextLength) << c.length;
        EXPECT_EQ(gSteamTownState.memoryGame, c.game) << c.length;
        EXPECT_TRUE(Queued(c.said)) << c.said;
    }
    for (const char* z : kZones) {
        // What is left is the six fields and W_ERROR. W_JUMP is checked below to stay open, and
        // nothing is claimed about E_MAINWHEEL.
        if (std::string(z) == "W_JUMP" || std::string(z) == "E_MAINWHEEL") continue;
        EXPECT_TRUE(cnyt_Done(z)) << z;
    }
    EXPECT_FALSE(cnyt_Done("W_JUMP"));
}

TEST_F(SteamMemoryTest, TheGirlOffersTheGameAndAYesStartsTheShow)
{
    const i32 girlAt[3] = { 83968, 0, 147456 };
    GameObject* girl = obj_Create(okd_SPRITE);
    girl->name = "STEAMER_GIRL1";
    for (int k = 0; k < 3; k++) girl->pos[k] = girlAt[k];
    hero.pos[0] = 90112, hero.pos[2] = 147456;
    stm_HandleTalk("STEAMER_GIRL1");
    EXPECT_EQ(tst_QueuedKeys(), (std::vector<std::string>{ "KID1_1TALK", "KID1_LIKETOPLAY" }));
    EXPECT_EQ(gSteamTownState.kidTalked, 1);
    EXPECT_EQ(gSteamTownState.memoryRunLength, 3);
    scr_Init();
    stm_JoinKidAnswer(1);
    stm_JoinKidAnswer(1);
    EXPECT_NE(gCutSceneKind, cam_CUT_NONE);
    const std::vector<std::string> said = tst_PlayOut();
    EXPECT_EQ(said, (std::vector<std::string>{ "KID1_PLAYSTART" }));
    EXPECT_EQ(gSteamTownState.memoryGame, 2);
    EXPECT_EQ(gCutSceneKind, cam_CUT_NONE);
}

TEST_F(SteamMemoryTest, TheBoyBreaksTheFenceWithDebris)
{
    gSteamTownState.memoryGame = 3;
    stm_RunMemoryGame(44);
    int rocks = 0;
    // The rocks are told from other live objects by their update routine.
    for (int i = 0; i < gLiveCount; i++) rocks += gCurrentLive[i]->behave == stm_UpdateDebrisRock;
    EXPECT_EQ(rocks, 15);
    EXPECT_NE(tst_Booked(stm_RunMemoryGame, 45), nullptr);
}

TEST_F(SteamMemoryTest, ADebrisRockHopsOnLandingAndComesToRest)
{
    const i32 at[3] = { 4096, 0, 4096 };
    GameObject* rock = stm_SpawnDebrisRock(at, 8192, 0, 255);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->fallSpeed, -8192);
    // A bigger rock gets less gravity: a scale of 300 gives 510, one of 400 gives 310.
    EXPECT_EQ(rock->gravity, (555 - rock->scale[0]) * 2);
    EXPECT_EQ(rock->scale[0], rock->scale[1]);
    EXPECT_LT(rock->yaw, 256);
    stm_UpdateDebrisRock(rock);
    EXPECT_EQ(rock->fallSpeed, -8192) << "in the air nothing changes";
    rock->fallSpeed = 0;
    rock->speed = 5;
    rock->spin = 15;
    for (int i = 0; i < 200 && rock->behave; i++) {
        // A fall speed of 0 stands for a landing. It is set again before each call because the
        // routine answers with a hop of -20, also on the call that brings the rock to rest.
        rock->fallSpeed = 0;
        stm_UpdateDebrisRock(rock);
        EXPECT_EQ(rock->fallSpeed, -20);
    }
    // Rest means the update routine is gone, which also ends the loop, and the type bits and the
    // 0x2100 flags are cleared with it.
    EXPECT_EQ(rock->behave, nullptr);
    EXPECT_EQ(rock->speed, 0);
    EXPECT_EQ(rock->typeMask, 0u);
    EXPECT_EQ(rock->flagsA & 0x2100u, 0u);
}

}   // namespace
