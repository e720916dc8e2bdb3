// The forest's every frame: Jeck between his hiding places, the maze, the two rafts with the lake's
// routes and the hero's death there, the trap timer, the light show's windows and orb, growing back
// and the dust stars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/forest/forest.h"
#include "render/particle.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "tests/regions/canyon_fixture.h"
#include "world/collision.h"

namespace {

const char* const kPatches[] = { "MANTISSILK" };
const char* const kZones[] = { "WD_TRAP", "_ENEMYCOUNT", "_ENEMYCOUNT2", "E_S1", "E_S2", "E_S3", "E_S4" };

class ForestUpdateTest : public ::testing::Test {
protected:
    CanyonFixtureMap map;
    std::vector<ObjectPlacement> markers;
    GameObject* hero = nullptr;

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gRegionNumber = 4;
        cnyt_LoadMap(map, kPatches, kZones);
        if (HasFatalFailure()) return;
        gMarkerPlacementCount = 0;
        markers.reserve(8);
        frs_ResetState();
        prt_Init();
        glw_Init();
        mth_SeedRand();
        hero = obj_Create(okd_LOGIC);
        hero->scale[0] = hero->scale[1] = hero->scale[2] = 256;
        gHeroObject = hero;
    }
    void TearDown() override
    {
        gGameMode = mode_PLAY;
        gHeroObject = nullptr;
        gMarkerPlacementCount = 0;
        cnyt_ClearMap();
        prt_Init();
        glw_Init();
    }
    // The marker's place as the game reads it.
    const i32* AddMarker(const char* name, i32 x, i32 z)
    {
        markers.push_back(levw_Object(name, pkd_MARKER, x, 0, z, 0));
        gMarkerPlacements[gMarkerPlacementCount++] = &markers.back();
        static i32 at[3];
        obj_GetMarkerPositions(reinterpret_cast<i32(*)[3]>(at), (std::string(name) + '\0').c_str());
        return at;
    }
    static GameObject* Raft(const char* name, bool river)
    {
        GameObject* raft = obj_Create(okd_RIGID);
        raft->name = name;
        raft->behave = river ? frs_UpdateRaft2 : frs_UpdateRaft;
        RaftArea* r = frs_Raft(raft);
        std::memset(r, 0, sizeof *r);
        r->progress = -1;
        const i32 lo[3] = { -2048, -1024, -2048 }, hi[3] = { 2048, 0, 2048 };
        r->box = col_AddBox(raft, lo, hi);
        return raft;
    }
    static void Arrive(GameObject* raft)
    {
        RaftArea* r = frs_Raft(raft);
        r->progress = -1;
        r->startX = r->targetX, r->startZ = r->targetZ;
    }
    static void Frame(int map)
    {
        gMapNumber = map;
        frs_Update();
        tim_Update();
    }
};

// Between 10240 and 12288 from the nearest marker (the fast length, 15/16 of a straight offset)
// Jeck's flag keeps its value, set or clear.
TEST_F(ForestUpdateTest, JeckAt11000KeepsHisFlagEitherWay)
{
    const i32* at = AddMarker("JECK1", 40960, 40960);
    const i32 marker[3] = { at[0], at[1], at[2] };
    gForestState.flags |= frf_JECK_CAUGHT;
    const struct {
        i32 offset, length;
        bool nearBefore, nearAfter;
    } cases[] = { { 11733, 11000, false, false }, { 11733, 11000, true, true }, { 10921, 10239, false, true },
                  { 13108, 12289, true, false },  { 13107, 12288, true, true }, { 10922, 10240, false, false } };
    for (const auto& c : cases) {
        hero->pos[0] = marker[0] + c.offset, hero->pos[1] = marker[1], hero->pos[2] = marker[2];
        i32 found[3];
        ASSERT_EQ(obj_FindNearestMarker(hero->pos, found), c.length);
        if (c.nearBefore)
            gForestState.flags |= frf_NEAR_JECK;
        else
            gForestState.flags &= ~frf_NEAR_JECK;
        Frame(4);
        EXPECT_EQ((gForestState.flags & frf_NEAR_JECK) != 0, c.nearAfter) << c.length << " " << c.nearBefore;
    }
}

TEST_F(ForestUpdateTest, TheMazeIsClearedOnceForGood)
{
    Frame(29);
    EXPECT_TRUE(gForestState.flags & frf_MAZE_CLEARED);
    EXPECT_EQ(gForestState.sarina, 2);
    EXPECT_TRUE(cnyt_Done("_ENEMYCOUNT"));
    EXPECT_TRUE(cnyt_Done("_ENEMYCOUNT2"));
    gForestState.sarina = 1;
    trg_ResetZone("_ENEMYCOUNT");
    Frame(29);
    EXPECT_EQ(gForestState.sarina, 1) << "the flag stops the check";
    EXPECT_FALSE(cnyt_Done("_ENEMYCOUNT"));
}

// Row 0 in use and row 3 asked for: the raft keeps to row 0 until a stop row 3 also holds (5), then
// goes on with the stop after it in row 3.
TEST_F(ForestUpdateTest, TheLakeRaftChangesRowsOnlyAtASharedStop)
{
    for (int m = 0; m < FOREST_LAKE_MARKERS; m++)
        gForestLakeMarkers[m][0] = 8192 * (m + 1), gForestLakeMarkers[m][1] = 0, gForestLakeMarkers[m][2] = 4096;
    GameObject* raft = Raft("RAFT", false);
    gForestState.routeRequest = 3;
    const int expect[] = { 6, 9, 10, 11, 8, 5, 2, 1, 0, 3, 4 };
    for (int i = 0; const int stop : expect) {
        Frame(27);
        EXPECT_EQ(frs_Raft(raft)->targetX, gForestLakeMarkers[stop][0]) << "trip " << i;
        EXPECT_EQ(gForestState.routeRow, i >= 5 ? 3 : 0) << "trip " << i;
        Arrive(raft);
        i++;
    }
}

// A loaded block may hold route bytes outside the table: the route starts over in row 0.
TEST_F(ForestUpdateTest, RouteBytesOutsideTheTableRestartRowZero)
{
    for (int m = 0; m < FOREST_LAKE_MARKERS; m++) gForestLakeMarkers[m][0] = 8192 * (m + 1);
    const struct {
        i8 row, index, request;
    } cases[] = { { 7, 0, 0 }, { -1, 0, 0 }, { 0, 11, 0 }, { 0, -3, 0 }, { 0, 0, 5 }, { 0, 0, -2 } };
    for (const auto& c : cases) {
        GameObject* raft = Raft("RAFT", false);
        gForestState.routeRow = c.row, gForestState.routeIndex = c.index, gForestState.routeRequest = c.request;
        Frame(27);
        EXPECT_EQ(gForestState.routeRow, 0);
        EXPECT_EQ(gForestState.routeRequest, 0);
        EXPECT_EQ(gForestState.routeIndex, 1);
        EXPECT_EQ(frs_Raft(raft)->targetX, gForestLakeMarkers[6][0]);
        raft->flagsA |= ofa_REMOVED;
    }
}

// Dying before the respawn point puts the raft back at "WA" and clears the route; after it the
// raft keeps its state.
TEST_F(ForestUpdateTest, DeathOnTheLakeResetsTheRouteOnlyBeforeTheRespawnPoint)
{
    for (int m = 0; m < FOREST_LAKE_MARKERS; m++) gForestLakeMarkers[m][0] = 8192 * (m + 1);
    for (u8 reached : { 0, 1 }) {
        GameObject* raft = Raft("RAFT", false);
        raft->pos[0] = 1000;
        frs_Raft(raft)->activated = 1;
        gForestState.lakeRespawn = reached;
        gForestState.routeRow = 2, gForestState.routeIndex = 3, gForestState.routeRequest = 2;
        gGameMode |= mode_DYING;
        Frame(27);
        gGameMode &= ~mode_DYING;
        if (!reached) {
            EXPECT_EQ(raft->pos[0], gForestLakeMarkers[FOREST_LAKE_START][0]);
            EXPECT_EQ(frs_Raft(raft)->activated, 0);
            EXPECT_EQ(gForestState.routeRow, 0);
            EXPECT_EQ(gForestState.routeRequest, 0);
        } else {
            EXPECT_EQ(raft->pos[0], 1000);
            EXPECT_EQ(gForestState.routeRow, 2);
            EXPECT_EQ(gForestState.routeIndex, 4);
        }
        raft->flagsA |= ofa_REMOVED;
    }
}

// The river raft boarded goes to the marker farther from the hero; a tie sends it to "RAFT2".
TEST_F(ForestUpdateTest, TheRiverRaftGoesToTheFartherMarker)
{
    const struct {
        i32 heroX, to;
    } cases[] = { { 10000, 50000 }, { 50000, 10000 }, { 30000, 50000 } };
    for (const auto& c : cases) {
        GameObject* raft = Raft("RAFT2", true);
        raft->pos[0] = frs_Raft(raft)->startX = 30000;
        gForestRiverMarkers[0][0] = 10000, gForestRiverMarkers[1][0] = 50000;
        gForestRiverMarkers[0][2] = gForestRiverMarkers[1][2] = 0;
        hero->pos[0] = c.heroX, hero->pos[2] = 0;
        frs_Raft(raft)->box->rider = hero;
        Frame(29);
        EXPECT_EQ(frs_Raft(raft)->targetX, c.to) << c.heroX;
        EXPECT_EQ(frs_Raft(raft)->boarded, 1);
        Arrive(raft);
        Frame(29);
        EXPECT_EQ(frs_Raft(raft)->progress, -1) << "once a boarding";
        frs_Raft(raft)->box->rider = nullptr;
        Frame(29);
        EXPECT_EQ(frs_Raft(raft)->boarded, 0);
        raft->flagsA |= ofa_REMOVED;
    }
}

// A trap sets 1440 ticks: at 30 frames a second the zone is armed again on the 90th frame.
TEST_F(ForestUpdateTest, TheTrapIsArmedAgain90FramesAfter1440)
{
    trg_MarkZoneDone("WD_TRAP");
    gForestState.trapTimer = 1440;
    for (int f = 1; f < 90; f++) Frame(3);
    EXPECT_TRUE(cnyt_Done("WD_TRAP"));
    EXPECT_EQ(gForestState.trapTimer, 16);
    Frame(3);
    EXPECT_FALSE(cnyt_Done("WD_TRAP"));
    EXPECT_EQ(gForestState.trapTimer, 0);
}

// The short show's dust bursts come only between 512 and 1536; above 2048 it ends with its orb.
TEST_F(ForestUpdateTest, TheShortShowFiresOnlyInItsWindowAndEndsWithItsOrb)
{
    gForestState.flags |= frf_SHORT_SHOW;
    while (gForestLightClock < 512) {
        Frame(7);
        ASSERT_EQ(gGlowCount, 0) << gForestLightClock;
    }
    ASSERT_NE(gForestOrb, nullptr);
    GameObject* orb = gForestOrb;
    EXPECT_EQ(orb->kind, okd_RIGID);
    EXPECT_EQ(orb->life, LIFE_ENDLESS);
    while (gForestLightClock <= 1536) Frame(7);
    EXPECT_GT(gGlowCount, 0) << "bursts in the window";
    glw_Init();
    for (int f = 0; f < 40 && (gForestState.flags & frf_SHORT_SHOW); f++) {
        Frame(7);
        ASSERT_EQ(gGlowCount, 0) << "none past the window";
    }
    EXPECT_FALSE(gForestState.flags & frf_SHORT_SHOW);
    EXPECT_EQ(gForestLightClock, 0);
    EXPECT_EQ(gForestOrb, nullptr);
    EXPECT_TRUE(orb->flagsA & ofa_REMOVED);
}

// The long show runs every kind of its rows and ends above 12288 with its orb.
TEST_F(ForestUpdateTest, TheLongShowRunsItsRowsAndEnds)
{
    gForestState.flags |= frf_LONG_SHOW;
    int most = 0, frames = 0;
    while ((gForestState.flags & frf_LONG_SHOW) && frames < 1000) {
        Frame(7);
        most = std::max(most, gGlowCount);
        frames++;
    }
    EXPECT_EQ(frames, 12288 / 16 + 1);
    EXPECT_GT(most, 0);
    EXPECT_EQ(gForestOrb, nullptr);
}

// The moon flower's beam lifts the hero from 4096 on and sets him down at 7996; Smile's beam in the
// hall ends past 4095.
TEST_F(ForestUpdateTest, TheBeamShowsLiftTheHeroAndEnd)
{
    hero->pos[1] = 1000;
    gForestState.flags |= frf_BEAM_SHOW;
    bool lifted = false;
    int frames = 0;
    while ((gForestState.flags & frf_BEAM_SHOW) && frames < 1000) {
        Frame(2);
        lifted |= hero->state == hst_FALL;
        frames++;
    }
    EXPECT_TRUE(lifted);
    EXPECT_EQ(frames, 7996 / 16 + 1);
    EXPECT_EQ(hero->state, hst_STAND);
    gForestState.flags |= frf_BEAM_SHOW;
    frames = 0;
    while ((gForestState.flags & frf_BEAM_SHOW) && frames < 1000) {
        Frame(7);
        frames++;
    }
    EXPECT_EQ(frames, 4096 / 16);
}

// The race start plays once a visit and ends by starting the race.
TEST_F(ForestUpdateTest, TheRaceStartPlaysOnceAVisitAndStartsTheRace)
{
    frs_ResetRace();
    Frame(10);
    EXPECT_EQ(gForestState.raceStartShown, 1);
    for (int f = 0; f < 400 && !gRaceRunning; f++) Frame(10);
    EXPECT_EQ(gRaceRunning, 1);
    frs_ResetRace();
}

// An orb the object pool refuses is made on the next frame that has room.
TEST_F(ForestUpdateTest, AnOrbThePoolRefusesIsTriedNextFrame)
{
    gForestState.flags |= frf_LONG_SHOW;
    while (obj_Create(okd_LOGIC)) {}
    Frame(7);
    EXPECT_EQ(gForestOrb, nullptr);
    obj_ResetAll();
    gHeroObject = nullptr;
    Frame(7);
    EXPECT_NE(gForestOrb, nullptr);
}

// Shrunk to 96, the hero grows back over some 41 frames of sequence to the size he had.
TEST_F(ForestUpdateTest, GrowingBackEndsAtTheRememberedSize)
{
    for (int map : { 24, 25, 29 }) {
        tim_Init();
        gGameMode = mode_PLAY;
        hero->scale[0] = hero->scale[1] = 200;
        gForestState.flags |= frf_GROW_BACK | frf_MAZE_CLEARED;
        Frame(map);
        EXPECT_FALSE(gForestState.flags & frf_GROW_BACK);
        EXPECT_LT(hero->scale[0], 110);
        EXPECT_TRUE(gGameMode & mode_SEQUENCE);
        int frames = 0;
        while (!(gGameMode & mode_PLAY) && frames < 100) {
            gMapNumber = 1;
            tim_Update();
            frames++;
        }
        EXPECT_LT(frames, 100) << map;
        EXPECT_EQ(hero->scale[0], 200) << map;
        EXPECT_EQ(hero->scale[1], 200) << map;
        EXPECT_FALSE(gGameMode & mode_SEQUENCE);
    }
}

// After the race was won the trophy is handed over once, in a cut-scene.
TEST_F(ForestUpdateTest, TheTrophyIsHandedOverOnceAfterTheRace)
{
    gForestState.flags |= frf_TROPHY_PENDING;
    Frame(1);
    EXPECT_TRUE(gForestState.flags & frf_TROPHY_PENDING) << "not before the race is won";
    gForestState.flags |= frf_RACE_WON;
    Frame(1);
    EXPECT_FALSE(gForestState.flags & frf_TROPHY_PENDING);
    EXPECT_TRUE(gForestState.flags & frf_RACE_WON);
}

// The cage breathes and turns; once Gwen is freed its colour falls by 2 a frame whatever the step.
TEST_F(ForestUpdateTest, GwensCageFadesByTwoAFrameOnceSheIsFreed)
{
    gMapNumber = 5;
    frs_EnterMap();
    GameObject* cage = gForestCage;
    ASSERT_NE(cage, nullptr);
    Frame(5);
    EXPECT_EQ(cage->colour[0], 224);
    EXPECT_GE(cage->scale[1], 792);
    EXPECT_LE(cage->scale[1], 808);
    gForestState.flags |= frf_GWEN_FREED;
    gFrameStep = 8192;
    Frame(5);
    EXPECT_EQ(cage->colour[0], 222);
    for (int f = 0; f < 200; f++) Frame(5);
    EXPECT_EQ(cage->colour[2], 0);
}

// An object whose size word is below 8192 has its stars at its point.
TEST_F(ForestUpdateTest, DustStarsOfASmallObjectAppearAtItsPoint)
{
    GameObject* o = obj_Create(okd_LOGIC);
    o->pos[0] = 5000, o->pos[1] = 600, o->pos[2] = 7000;
    ASSERT_LT(obj_GetSize(o), 8192u);
    frs_EmitDustStars(o, 3);
    ASSERT_EQ(gParticleCount, 3);
    for (int i = 0; i < 3; i++) {
        const Particle* p = gParticleStack[i];
        EXPECT_EQ(p->pos[0], 5000);
        EXPECT_EQ(p->pos[1], 600);
        EXPECT_EQ(p->pos[2], 7000);
        EXPECT_GE(p->life, 6000);
        EXPECT_LE(p->life, 8047);
    }
}

}   // namespace
