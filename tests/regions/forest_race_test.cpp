// The forest race: the track from the "RACE" markers, the hero's checkpoints and laps, the stall that
// loses the race, the racers' speeds in and out of plain play, and the counters they share.
#include <cstdio>
#include <vector>

#include "shell/modes.h"
#include "tests/regions/forest_fixture.h"
#include "tools/level_writer.h"
#include "world/npc.h"
#include "world/timer.h"

namespace {

using namespace forest_fixture;

// Drives the race one frame at a time: a test lays checkpoints as marker placements, puts the hero
// on one by hand, calls a racer's update and reads the shared race globals. Markers must be in
// place before the first update, because the track is built once from what is there. Nothing runs
// between the calls, so the hero stays where HeroAt left him. The race state is global, so the
// fixture clears it before and after a test.
constexpr i32 kTrackZ = 30720;
i32 CheckpointX(int i) { return 4096 + 4096 * i; }

class ForestRaceTest : public ForestTest {
protected:
    std::vector<ObjectPlacement> markers;
    void SetUp() override
    {
        ForestTest::SetUp();
        // gMarkerPlacements keeps pointers into this vector, so it must not reallocate while a
        // test adds markers. 128 covers the longest track here, 60; a longer one needs a larger
        // reserve.
        markers.reserve(128);
        gMarkerPlacementCount = 0;
        gRaceTrackBuilt = gRaceCheckpointCount = 0;
        gRaceHero = RaceHero{};
        gRaceResult = 0;
        frs_ResetRace();
        tim_Init();
        // Racers are held at speed 0 in other modes, so a test of movement needs exactly this
        // value.
        gGameMode = mode_PLAY;
    }
    void TearDown() override
    {
        // The placements die with the fixture, so the count drops to 0 to keep later code from
        // following the old pointers.
        gMarkerPlacementCount = 0;
        gRaceTrackBuilt = gRaceCheckpointCount = 0;
        frs_ResetRace();
        tim_Init();
        ForestTest::TearDown();
    }
    void Marker(int n, char letter, i32 x, i32 z)
    {
        char name[16];
        // The number is padded to three digits: 3 and 'B' give "RACE003B", eight characters and
        // the terminator.
        std::snprintf(name, sizeof name, "RACE%03i%c", n, letter);
        markers.push_back(levw_Object(name, pkd_MARKER, x, 0, z, 0));
        gMarkerPlacements[gMarkerPlacementCount++] = &markers.back();
    }
    // A straight track of count checkpoints of kind A, 4096 apart.
    void Track(int count)
    {
        for (int i = 0; i < count; i++) Marker(i, 'A', CheckpointX(i), kTrackZ);
    }
    void HeroAt(int checkpoint)
    {
        hero->pos[0] = CheckpointX(checkpoint), hero->pos[1] = kGround, hero->pos[2] = kTrackZ;
    }
    GameObject* Bug(const char* key = "F_BUGA")
    {
        return Make(key);   // a new record is zero behind its creature block
    }
    // The end of a race does not call frs_RaceResult at once but queues it, so the tests look for
    // it among the delayed calls.
    static bool ResultScheduled()
    {
        for (const DelayedCall& c : gDelayedCalls)
            if (c.routine == frs_RaceResult) return true;
        return false;
    }
};

// Number 2 is skipped on purpose: 0, 1 and 3 still give three checkpoints in a row. D is placed
// before B, so B winning shows that the letter decides and not the order of placement.
TEST_F(ForestRaceTest, TheTrackTakesTheFirstLetterOfEachNumberInOrder)
{
    Marker(0, 'A', 4096, 4096);
    Marker(1, 'C', 8192, 4096);
    Marker(3, 'D', 16384, 4096);
    Marker(3, 'B', 12288, 4096);   // tried before D
    frs_BuildRaceTrack();
    ASSERT_EQ(gRaceCheckpointCount, 3);
    // The kind is the letter's distance from A, so A, C and B give 0, 2 and 1. Positions are
    // compared relative to the first checkpoint, which cancels an offset common to the whole
    // track.
    const u8 kinds[3] = { 0, 2, 1 };
    const i32 xs[3] = { 4096, 8192, 12288 };
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(gRaceCheckpointKinds[i], kinds[i]) << i;
        EXPECT_EQ(gRaceCheckpoints[i][0] - gRaceCheckpoints[0][0], xs[i] - xs[0]) << i;   // B's marker, not D's
    }
    Marker(4, 'A', 20480, 4096);
    frs_BuildRaceTrack();
    EXPECT_EQ(gRaceCheckpointCount, 3) << "built once";
}

// Laps turn over at checkpoint 1, not at 0: with 50 checkpoints lap 1 starts at 1 passed, lap 2 at
// 51 and lap 6 at 251, which ends the race.
TEST_F(ForestRaceTest, TheFirstCheckpointStartsLapOneAndLapSixDecidesTheRace)
{
    Track(50);
    GameObject* bug = Bug();
    ASSERT_NE(bug, nullptr);
    GameObject* red = npc_Create("F_LADYBUG_R", kAt, nullptr);
    GameObject* green = npc_Create("F_LADYBUG_G", kAt, nullptr);
    ASSERT_TRUE(red && green);
    red->name = "LADYBUG RED";
    green->name = "LADYBUG GREEN";
    frs_UpdateRaceBug(bug);
    EXPECT_EQ(red->area.npc.mode, 1) << "parked, the signs show place 1 and lap 6";
    EXPECT_EQ(green->area.npc.mode, 16);
    frs_SetRaceRunning(1);
    HeroAt(1);
    frs_UpdateRaceBug(bug);
    EXPECT_EQ(gRaceHero.passed, 1);
    EXPECT_EQ(gRaceHero.laps, 1);
    EXPECT_EQ(red->area.npc.mode, 1);
    EXPECT_EQ(green->area.npc.mode, 10 + gRaceHero.lastPlace);
    int updates = 0;
    // Stepping by one with the remainder of 50 takes the hero over 49 to 0 and on to 1. The finish
    // comes at step 251, after 250 turns, so the bound of 400 merely stops a race that never ends.
    for (int step = 2; !gRaceFinished && updates < 400; step++, updates++) {
        HeroAt(step % 50);
        frs_UpdateRaceBug(bug);
        if (!gRaceFinished) {
            EXPECT_LE(gRaceHero.laps, 5);
        }
    }
    EXPECT_TRUE(gRaceFinished);
    EXPECT_EQ(gRaceHero.laps, 6);
    EXPECT_EQ(gRaceHero.passed, 251) << "five laps of 50 after the first checkpoint";
    EXPECT_EQ(gRaceResult, gRaceHero.lastPlace);
    EXPECT_TRUE(ResultScheduled());
}

TEST_F(ForestRaceTest, AHeroWhoStandsStillLosesOnceTheStallTimerPasses4800)
{
    Track(50);
    GameObject* bug = Bug();
    ASSERT_NE(bug, nullptr);
    frs_SetRaceRunning(1);
    HeroAt(0);
    int updates = 0;
    // The hero stays on checkpoint 0, so no progress resets the stall. The loop is bounded so that
    // a stall timer that fails to fire gives a failed check and not a hang.
    for (; !gRaceFinished && updates < 400; updates++) frs_UpdateRaceBug(bug);
    EXPECT_TRUE(gRaceFinished);
    EXPECT_EQ(gRaceResult, 5u);
    EXPECT_EQ(gRaceRunning, 0);
    EXPECT_TRUE(ResultScheduled());
    // Stalled from the fifth update, 16 ticks each: 4800 is passed on the 301st stalled update.
    EXPECT_EQ(updates, 4 + 301);
}

TEST_F(ForestRaceTest, BackToCheckpointZeroCountsOnlyFromAbove45)
{
    Track(60);
    GameObject* bug = Bug();
    ASSERT_NE(bug, nullptr);
    frs_SetRaceRunning(1);
    frs_UpdateRaceBug(bug);   // builds the track
    // With 60 checkpoints neither 50 nor 46 is the last one, so the hero may miss the final few
    // and still close the lap. 46 and 45 sit on either side of the limit.
    struct Case {
        u8 from;
        bool counts;
    } cases[] = { { 50, true }, { 46, true }, { 45, false }, { 10, false } };
    for (const Case& c : cases) {
        gRaceHero.checkpoint = c.from;
        gRaceHero.passed = 7;
        HeroAt(0);
        frs_UpdateRaceBug(bug);
        EXPECT_EQ(gRaceHero.passed, c.counts ? 8 : 7) << int(c.from);
        EXPECT_EQ(gRaceHero.checkpoint, c.counts ? 0 : c.from) << int(c.from);
    }
}

TEST_F(ForestRaceTest, NoRacerMovesOutsidePlainPlay)
{
    Track(8);
    GameObject* bug = Bug();
    GameObject* slug = Bug("F_SLUG");
    ASSERT_TRUE(bug && slug);
    frs_SetRaceRunning(1);
    HeroAt(0);
    // Two of these values contain mode_PLAY together with another bit, so testing for that bit
    // alone would let the racers drive. The speed is set to 300 each time to show that the update
    // itself clears it.
    for (u32 mode : { mode_PLAY | mode_SEQUENCE, u32(0), mode_LOADSAVE | mode_PLAY }) {
        gGameMode = mode;
        bug->speed = slug->speed = 300;
        frs_UpdateRaceBug(bug);
        frs_UpdateRaceSlug(slug);
        EXPECT_EQ(bug->speed, 0) << mode;
        EXPECT_EQ(slug->speed, 0) << mode;
    }
    gGameMode = mode_PLAY;
    bug->speed = 0;
    frs_UpdateRaceBug(bug);
    frs_UpdateRaceSlug(slug);
    EXPECT_EQ(bug->speed, 14) << "towards profile 0's 50 at 14 a frame";
    EXPECT_EQ(slug->speed, 100);
}

// No marker is laid, so the race that was switched on must be switched off again by the updates.
TEST_F(ForestRaceTest, WithoutCheckpointsTheRacersParkAndNoRaceRuns)
{
    GameObject* bug = Bug();
    GameObject* slug = Bug("F_SLUG");
    ASSERT_TRUE(bug && slug);
    frs_SetRaceRunning(1);
    for (int f = 0; f < 3; f++) {
        frs_UpdateRaceBug(bug);
        frs_UpdateRaceSlug(slug);
    }
    EXPECT_EQ(gRaceRunning, 0);
    EXPECT_EQ(frs_Racer(bug)->driving, 0);
    EXPECT_EQ(frs_Racer(slug)->driving, 0);
    EXPECT_EQ(bug->speed, 0);
    EXPECT_EQ(slug->speed, 0);
}

TEST_F(ForestRaceTest, RacersPastTheSixthWriteNoCounterSlot)
{
    Track(8);
    std::vector<GameObject*> bugs;
    for (int i = 0; i < 8; i++) {
        GameObject* b = Bug(i % 2 ? "F_BUGB" : "F_BUGA");
        ASSERT_NE(b, nullptr);
        // The racers carry 11 to 18. Slots 0 to 5 take 11 to 16; the last two must write nothing,
        // since the next slots hold the number of writers and the hero's own count.
        frs_Racer(b)->passed = i16(11 + i);
        frs_Racer(b)->driving = 2;
        bugs.push_back(b);
    }
    frs_SetRaceRunning(1);
    HeroAt(0);
    gRaceHero.passed = 3;
    for (GameObject* b : bugs) frs_UpdateRaceBug(b);
    for (int s = 0; s < 6; s++) EXPECT_EQ(gCreatureCounts[s], 11 + s) << s;
    EXPECT_EQ(gCreatureCounts[6], 6) << "the writers";
    EXPECT_EQ(gCreatureCounts[7], 3) << "the hero's";
}

TEST_F(ForestRaceTest, TheRampAndThePlantOverrideTheProfile)
{
    EXPECT_EQ(gRaceSpeedTable[4][2], 1000);
    EXPECT_EQ(gRaceSpeedTable[5][4], 200);
    EXPECT_EQ(gRaceSpeedTable[3][4], 800);
    Track(8);
    GameObject* bug = Bug();
    ASSERT_NE(bug, nullptr);
    frs_SetRaceRunning(1);
    HeroAt(7);
    RacerArea* r = frs_Racer(bug);
    // The override lasts as long as its timer, which loses 16 in a frame: 240 becomes 224 here and
    // would run out after 15 frames.
    r->overrideTimer = 240;
    r->overrideProfile = 5;
    frs_UpdateRaceBug(bug);
    EXPECT_EQ(r->profile, 5);
    EXPECT_EQ(r->overrideTimer, 224);
}

}   // namespace
