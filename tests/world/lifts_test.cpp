// Lifts, path platforms and drawbridges: boarding and riding, the direction after a ride, paths
// with commands and switches, the packed platform state, bridges extending and their end pieces.
#include "world/lifts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "foundation/memory.h"
#include "hero/hero.h"
#include "render/model.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "tools/level_writer.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/object.h"

namespace {

constexpr i32 kTop = 614;   // a lift's box top above the lift with the test model

// Sets up a hero, one box model in slot 0 and no terrain, so that what holds or moves the hero is
// the lift under test. Tests either run whole frames with Frames, where boarding matters, or call
// one object's update directly to watch its movement alone.
class LiftTest : public ::testing::Test {
protected:
    RigidModel model_ = {};
    RigidModel* savedModel_ = nullptr;
    GameObject* hero = nullptr;

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gPauseWord = 0;
        gPauseListOpen = 0;
        // With this step a frame counts as 16 ticks: seven frames bring a lift's timer to 112, and
        // the eighth to 128.
        gFrameStep = 4096;
        gMapColumns = gMapRows = 0;
        gTerrainGrid = nullptr;
        for (i32& c : gCameraFocus) c = 0;
        obj_ResetAll();
        obj_ResetLifts();
        savedModel_ = gRigidModels[0];
        // The box reaches from -1024 to 1024 in x but from -1024 to 2048 in z, so it is not
        // centred on the object.
        model_.corner1[0] = -1024, model_.corner1[2] = -1024;
        model_.corner2[0] = 1024, model_.corner2[2] = 2048;
        // The global table now points at a member of the fixture. TearDown must put the saved
        // model back, or the pointer would outlive model_.
        gRigidModels[0] = &model_;
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        hero->flagsB = ofb_BOXTEST;
        hero->range = 0;
        gHeroObject = hero;
    }
    void TearDown() override
    {
        obj_ResetAll();
        gRigidModels[0] = savedModel_;
        gHeroObject = nullptr;
        gGameMode = mode_PLAY;
        // Runs after every test, including those that loaded no blob or have already freed theirs.
        lev_FreeBlob();
        gTerrainGrid = nullptr;
        gMapColumns = gMapRows = 0;
    }

    static GameObject* MakeRigid(i32 x, i32 y, i32 z)
    {
        GameObject* o = obj_Create(okd_RIGID);
        EXPECT_NE(o, nullptr);
        // prevPos starts equal to pos, so the first update sees no movement from the origin to the
        // spawn point.
        o->pos[0] = o->prevPos[0] = x, o->pos[1] = o->prevPos[1] = y, o->pos[2] = o->prevPos[2] = z;
        return o;
    }
    void PutHeroOn(const GameObject* o, i32 above)
    {
        // Places him over the object's origin; the height must match the top of its box for him to
        // count as aboard, 614 for a lift and 204 for a path platform.
        hero->pos[0] = o->pos[0], hero->pos[1] = o->pos[1] + above, hero->pos[2] = o->pos[2];
    }
    // 40000 on each axis is far from the objects that the tests place.
    void PutHeroAway() { hero->pos[0] = hero->pos[1] = hero->pos[2] = 40000; }
    static void Frames(int n)
    {
        for (int i = 0; i < n; i++) obj_UpdateAll();
    }
};

// --- lifts ------------------------------------------------------------------------------------

TEST_F(LiftTest, ALiftStartsAfterTheHeroStoodOnItFor128Ticks)
{
    GameObject* lift = MakeRigid(4096, 0, 4096);
    obj_InitLift(lift);
    ASSERT_NE(lift->area.lift.box, nullptr);
    // A frame with nobody aboard comes first, so the timer is still 0 when the hero steps on and
    // the tick counts below are exact.
    Frames(1);
    PutHeroOn(lift, kTop);
    Frames(7);   // 112 ticks
    EXPECT_EQ(lift->area.lift.state, 0);
    // While the lift waits in state 0, progress serves as the boarding timer: 7 * 16 = 112.
    EXPECT_EQ(lift->area.lift.progress, 112);
    Frames(1);
    EXPECT_EQ(lift->area.lift.state, 1);
    EXPECT_EQ(gCurrentLift, lift);
    EXPECT_TRUE(gGameMode & mode_LIFT);
}

TEST_F(LiftTest, AHeroWhoStepsOffEarlyLeavesTheLiftWaitingWithTimerZero)
{
    GameObject* lift = MakeRigid(4096, 0, 4096);
    obj_InitLift(lift);
    Frames(1);
    PutHeroOn(lift, kTop);
    // Five frames make 80 ticks, short of the 128 that start a ride.
    Frames(5);
    PutHeroAway();
    Frames(1);
    EXPECT_EQ(lift->area.lift.state, 0);
    // The timer goes back to zero instead of pausing, so short visits do not add up to a ride.
    EXPECT_EQ(lift->area.lift.progress, 0);
    EXPECT_EQ(gCurrentLift, nullptr);
}

TEST_F(LiftTest, ARideCarriesTheHeroToTheOtherEndAndTheNextRideGoesBack)
{
    GameObject* lift = MakeRigid(4096, 8192, 4096);
    obj_InitLift(lift);
    // An ordinary lift's far end lies 3072 below the place where it was spawned, here at 5120.
    EXPECT_EQ(lift->area.lift.endB[1], 8192 - 3072);
    Frames(1);
    PutHeroOn(lift, kTop);
    // The 4096 is the range of progress, not a distance: the lift sinks 3072 units in those 64
    // frames, 48 a frame on average.
    Frames(8 + 64);   // boarding, then 4096 / 64 frames of travel
    EXPECT_EQ(lift->pos[1], 8192 - 3072);
    EXPECT_EQ(lift->area.lift.state, 0);
    // The direction flips on arrival, so the next ride leads back to the first end.
    EXPECT_EQ(lift->area.lift.direction, 1);
    EXPECT_FALSE(gGameMode & mode_LIFT);

    Frames(20);                                         // still aboard: no second ride until he steps off
    EXPECT_NEAR(hero->pos[1], 8192 - 3072 + kTop, 2);   // carried on the box
    EXPECT_EQ(lift->area.lift.state, 0);
    EXPECT_EQ(lift->pos[1], 8192 - 3072);
    PutHeroAway();
    Frames(1);
    // The ridden mark clears only once the hero is off, and that is what allows the next boarding
    // to count.
    EXPECT_EQ(lift->area.lift.ridden, 0);
    PutHeroOn(lift, kTop);
    Frames(8 + 64);
    EXPECT_EQ(lift->pos[1], 8192);
    EXPECT_EQ(lift->area.lift.direction, 0);
}

TEST_F(LiftTest, AParkedLiftIgnoresTheHeroAndAHighLiftRises)
{
    GameObject* lift = MakeRigid(4096, 0, 4096);
    obj_InitHighLift(lift);
    // A high lift goes the other way from an ordinary one, 7168 up from its spawn height of 0.
    EXPECT_EQ(lift->area.lift.endB[1], 7168);
    // State 2 is the parked state. The 40 frames below make 640 ticks, five times the usual
    // boarding time, so a lift that still counted would have left.
    lift->area.lift.state = 2;
    Frames(1);
    PutHeroOn(lift, kTop);
    Frames(40);
    EXPECT_EQ(lift->area.lift.state, 2);
    EXPECT_EQ(lift->pos[1], 0);
}

// --- path platforms ---------------------------------------------------------------------------

LevelPath Path(std::initializer_list<std::array<i32, 4>> points)
{
    // Each entry gives x, y, z and the command of a point, and the points that are not given stay
    // zero. Nothing checks the length, so a list must not exceed PATH_POINTS.
    LevelPath p = {};
    int i = 0;
    for (const auto& q : points) p.x[i] = q[0], p.y[i] = q[1], p.z[i] = q[2], p.command[i] = u32(q[3]), i++;
    return p;
}

TEST_F(LiftTest, APlatformFollowsItsPathAndLoopsToTheStart)
{
    LevelPath path = Path({ { 4096, 0, 4096, 0 }, { 8192, 0, 4096, 0 } });
    GameObject* p = MakeRigid(0, 0, 0);
    obj_InitPlatform(p);
    p->area.platform.paths[0] = &path;
    obj_SetupPlatform(p);
    EXPECT_EQ(p->pos[0], 4096);   // from -1: at point "to"
    bool reachedFar = false, cameBack = false;
    // At the speed of 128 checked below, a leg of 4096 takes 32 frames, so 400 leave ample room
    // for the way out and back.
    for (int f = 0; f < 400; f++) {
        obj_UpdatePlatform(p);
        // The exact comparison works because a platform reaching a point takes that point's
        // position instead of overshooting it.
        if (p->pos[0] == 8192) reachedFar = true;
        if (reachedFar && p->pos[0] == 4096) cameBack = true;
    }
    EXPECT_TRUE(reachedFar);
    EXPECT_TRUE(cameBack);
    EXPECT_EQ(p->area.platform.speed, 128);
}

// Points 100 apart are closer than one frame's travel of 128, and a path of one point has no
// length at all. An update that went on until its travel was used up could then loop forever, so
// the main check is that each call returns.
TEST_F(LiftTest, APathOfOnePointOrOfClosePointsNeverHoldsTheFrame)
{
    const LevelPath paths[] = {
        Path({ { 4096, 512, 4096, 0 } }), Path({ { 4096, 0, 4096, 0 }, { 4196, 0, 4096, 0 }, { 4096, 0, 4196, 0 } }),
        Path({ { 4096, 0, 4096, 5 } }),   // turning back on its only point
    };
    for (const LevelPath& path : paths) {
        GameObject* p = MakeRigid(0, 0, 0);
        obj_InitPlatform(p);
        p->area.platform.paths[0] = const_cast<LevelPath*>(&path);
        obj_SetupPlatform(p);
        for (int f = 0; f < 10; f++) obj_UpdatePlatform(p);
        // The points in these paths are at most 100 away from x 4096, so the platform must still
        // be near them.
        EXPECT_LT(std::abs(p->pos[0] - 4096), 200);
        EXPECT_GE(p->area.platform.toPoint, 0);
        EXPECT_LT(p->area.platform.toPoint, PATH_POINTS);
    }
}

TEST_F(LiftTest, AQueuedPathTakesOverAtAPointBothPathsShare)
{
    LevelPath a = Path({ { 4096, 0, 4096, 0 }, { 8192, 0, 4096, 7 }, { 12288, 0, 4096, 0 } });
    // The middle point of b lies 100 beyond that of a, and the two still count as shared. The
    // platform takes over the new path's own coordinates, x 8292.
    LevelPath b = Path({ { 8192, 0, 20480, 0 }, { 8192 + 100, 0, 4096, 0 }, { 8192, 0, -8192, 0 } });
    GameObject* p = MakeRigid(0, 0, 0);
    obj_InitPlatform(p);
    p->area.platform.paths[0] = &a;
    p->area.platform.paths[1] = &b;
    obj_SetupPlatform(p);
    // The loop ends in the very frame of the switch, so the checks below see the platform still on
    // the shared point.
    for (int f = 0; f < 200 && p->area.platform.currentPath == 0; f++) obj_UpdatePlatform(p);
    EXPECT_EQ(p->area.platform.currentPath, 1);
    EXPECT_EQ(p->pos[0], 8192 + 100);
    EXPECT_EQ(p->area.platform.toPoint, 2);
    EXPECT_EQ(p->area.platform.queuedPath, PLATFORM_NO_PATH);
    obj_UpdatePlatform(p);
    // The next point of path 1 lies at z -8192, so z must fall; on path 0 it would have stayed at
    // 4096.
    EXPECT_LT(p->pos[2], 4096);   // on its way along path 1
}

TEST_F(LiftTest, AStopPointHaltsThePlatformUnlessItKeepsRunning)
{
    // The two values differ only in bit 0x20, the one that lets the platform pass stops.
    for (u8 flags : { u8(0x45), u8(0x65) }) {
        // Command 2 on the middle point makes it the stop, 2048 units from the start.
        LevelPath path = Path({ { 4096, 0, 4096, 0 }, { 6144, 0, 4096, 2 }, { 8192, 0, 4096, 0 } });
        GameObject* p = MakeRigid(0, 0, 0);
        obj_InitPlatform(p);
        p->area.platform.runFlags = flags;
        p->area.platform.paths[0] = &path;
        obj_SetupPlatform(p);
        for (int f = 0; f < 50; f++) obj_UpdatePlatform(p);
        if (flags & prf_PASSSTOPS) {
            EXPECT_GT(p->pos[0], 6144);
        } else {
            EXPECT_EQ(p->pos[0], 6144);
        }
        // Halting also clears prf_RUNNING; a platform that passes the stop keeps it.
        EXPECT_EQ(bool(p->area.platform.runFlags & prf_RUNNING), bool(flags & prf_PASSSTOPS));
    }
}

TEST_F(LiftTest, APlatformWaitsForTheHeroAndCarriesHimOnceHeStaysAboard)
{
    // Command 4 on the first point makes the platform wait there for the hero.
    LevelPath path = Path({ { 4096, 0, 4096, 4 }, { 12288, 0, 4096, 0 } });
    GameObject* p = MakeRigid(0, 0, 0);
    obj_InitPlatform(p);
    p->area.platform.paths[0] = &path;
    obj_SetupPlatform(p);
    Frames(20);
    EXPECT_EQ(p->pos[0], 4096);
    EXPECT_FALSE(p->area.platform.runFlags & prf_RUNNING);
    PutHeroOn(p, 204);
    Frames(8);   // 128 ticks: not yet longer than the wait time
    EXPECT_FALSE(p->area.platform.runFlags & prf_RUNNING);
    // The ninth frame brings the count to 144. A platform needs more than 128 ticks, while a lift
    // already starts at exactly 128.
    Frames(1);
    EXPECT_TRUE(p->area.platform.runFlags & prf_RUNNING);
    EXPECT_EQ(gCurrentLift, p);
    Frames(30);
    EXPECT_GT(p->pos[0], 4096 + 1000);
    EXPECT_TRUE(gGameMode & mode_LIFT);
    // Terrain handling is switched off for the hero while he is carried, and must come back on
    // when he leaves, as checked at the end.
    EXPECT_FALSE(hero->flagsA & ofa_TERRAIN);
    EXPECT_NEAR(hero->pos[0], p->pos[0], 300);   // carried along
    PutHeroAway();
    Frames(1);
    EXPECT_EQ(gCurrentLift, nullptr);
    EXPECT_FALSE(gGameMode & mode_LIFT);
    EXPECT_TRUE(hero->flagsA & ofa_TERRAIN);
}

TEST_F(LiftTest, ThePackedPlatformKeepsItsStateAndRoundsItsPositionDown)
{
    struct Case {
        i32 in[3];
        i32 out[3];
    };
    // Positions are packed in steps of 512 and round towards minus infinity: 1535 becomes 1024,
    // and -1 becomes -512 rather than 0. The far values 523776 = 1023 * 512 and -131072 = -256 *
    // 512 are exact multiples and must survive unchanged.
    const Case cases[] = {
        { { 4096, -512, 8192 }, { 4096, -512, 8192 } },
        { { 1000, 1000, 1535 }, { 512, 512, 1024 } },
        { { 523776, -1, 0 }, { 523776, -512, 0 } },
        { { 2048, -131072, 700 }, { 2048, -131072, 512 } },
    };
    for (const Case& c : cases) {
        GameObject* p = MakeRigid(c.in[0], c.in[1], c.in[2]);
        obj_InitPlatform(p);
        PlatformArea& a = p->area.platform;
        // Each field gets a different value, so two that were swapped in the bytes would show. The
        // -1 must keep its sign. The timer is not packed and comes back as 0 instead of 77.
        a.runFlags = 0xC5, a.fromPoint = -1, a.toPoint = 6, a.currentPath = 3, a.pointCommand = 9, a.timer = 77;
        u8 bytes[PACKED_PLATFORM_SIZE];
        obj_PackPlatform(p, bytes);
        GameObject* q = MakeRigid(0, 0, 0);
        obj_InitPlatform(q);
        obj_UnpackPlatform(q, bytes);
        for (int k = 0; k < 3; k++) EXPECT_EQ(q->pos[k], c.out[k]) << c.in[0] << " axis " << k;
        const PlatformArea& b = q->area.platform;
        EXPECT_EQ(b.runFlags, 0xC5);
        EXPECT_EQ(b.fromPoint, -1);
        EXPECT_EQ(b.toPoint, 6);
        EXPECT_EQ(b.currentPath, 3);
        EXPECT_EQ(b.pointCommand, 9);
        EXPECT_EQ(b.timer, 0);
    }
}

TEST_F(LiftTest, AnUnpackedPointOutsideThePathStartsThePathOver)
{
    GameObject* p = MakeRigid(0, 0, 0);
    obj_InitPlatform(p);
    // The last four bytes are the run flags, the two point numbers 100 and 120, and path 15.
    const u8 bytes[PACKED_PLATFORM_SIZE] = { 0, 0, 0, 0, 0x45, 100, 120, 0x0F };
    obj_UnpackPlatform(p, bytes);
    EXPECT_EQ(p->area.platform.toPoint, 0);
    // The pair -1 and 0 is the start of a path: coming from nowhere, heading for the first point.
    EXPECT_EQ(p->area.platform.fromPoint, -1);
    obj_UpdatePlatform(p);   // path 15 is none: nothing moves
    EXPECT_EQ(p->pos[0], 0);
}

// --- drawbridges ------------------------------------------------------------------------------

class BridgeTest : public LiftTest {
protected:
    static constexpr int kCells = 8;
    static constexpr int kRow = 3;

    // Segment cells: entry i is cell (i, kRow).
    void Load()
    {
        // Builds the level in memory, writes it to a temporary file and reads it back through the
        // loader, so the bridge tests run on tables set up in the same way as for a real map.
        LevelDesc level;
        level.rows = level.columns = kCells;
        level.grid.assign(kCells * kCells * 2, levw_CellWord(2, 0, 0, 0));
        level.cellDetailTypes = { 11 };
        level.cellDetail.assign(1, 0);
        // Entry i stands for cell 24 + i, so for entries 0 to 7 the entry number is also the
        // column.
        for (int i = 0; i < kCells; i++) level.objectCells.push_back({ u32(kRow * kCells + i), 7, 40 });
        // This is entry 8. It shares cell 31 with entry 7 but carries 9 instead of 7, which lets a
        // test see whether an end piece took over another entry's values.
        level.objectCells.push_back({ u32(kRow * kCells + 7), 9, 40 });   // an end piece's own entry
        LevelPath path = {};
        path.x[0] = 6144, path.y[0] = -512, path.z[0] = 10240, path.command[0] = 0x104;
        path.x[1] = 8192, path.z[1] = 10240;
        // Path 0 stays empty, so a test that uses the real path has to step over one whole
        // LevelPath.
        level.platformPaths = { LevelPath{}, path };
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        Bytes blob = levw_Build(level);
        FILE* f = tmpfile();
        ASSERT_NE(f, nullptr);
        fwrite(blob.data(), 1, blob.size(), f);
        // Going back to the start is also what C requires between writing to a stream and reading
        // from it.
        rewind(f);
        ASSERT_EQ(lev_ReadBlob(f, u32(blob.size())), 1);
        lev_SetupLandscape();
        ASSERT_NE(gTerrainGrid, nullptr);
    }
    // The flag is in the second of a cell's two words: for column 1 that is index 2 * 25 + 1 = 51.
    static bool Special(int cx) { return gTerrainGrid[2 * (kRow * kCells + cx) + 1] & CELL_SPECIAL; }

    static GameObject* Segment(int number, int cellEntry)
    {
        // The entry number doubles as the column, so entry 1 stands at x 4096; row 3 gives z 8192.
        GameObject* s = MakeRigid(cellEntry * 2048 + 2048, 0, kRow * 2048 + 2048);
        s->typeMask = otm_BRIDGE;
        obj_InitBridgeSegment(s);
        // The number is signed because an end piece is marked by a negative one, such as -1.
        s->area.segment.segment = i8(number);
        s->area.segment.cellStart = u16(cellEntry);
        s->area.segment.cellCount = 1;
        return s;
    }
};

TEST_F(BridgeTest, AFiveSegmentBridgeExtendsOneSegmentPerStepAndEndsExtended)
{
    Load();
    // Slot 0 stays unused, so that the index equals the segment number.
    GameObject* segs[6] = {};
    for (int n = 1; n <= 5; n++) segs[n] = Segment(n, n);
    GameObject* ctrl = obj_Create(okd_ANIMATED);
    ctrl->typeMask = otm_BRIDGE;
    obj_InitBridgeControl(ctrl);
    BridgeControlArea& c = ctrl->area.bridge;
    c.firstSegment = 1, c.lastSegment = 5;
    obj_UpdateBridge(ctrl);   // retracted: every segment gone, the control not drawn
    for (int n = 1; n <= 5; n++) EXPECT_TRUE(segs[n]->flagsA & ofa_NODRAW);
    EXPECT_TRUE(ctrl->flagsA & ofa_NODRAW);

    // What the open request leaves: extending from the first segment, a step due at once.
    c.mode = 1, c.currentSegment = 1, c.stepFlag = 1, ctrl->visual.animated.phase = 0;
    int shownAt[6] = {};
    for (int frame = 1; frame <= 200 && c.mode == 1; frame++) {
        obj_UpdateBridge(ctrl);
        for (int n = 1; n <= 5; n++)
            if (!shownAt[n] && !(segs[n]->flagsA & ofa_NODRAW)) {
                shownAt[n] = frame;
                EXPECT_TRUE(Special(n)) << n;
                // The control object moves ahead to the segment that comes next, and stays on
                // segment 5 when there is none left.
                EXPECT_EQ(ctrl->pos[0], n < 5 ? segs[n + 1]->pos[0] : segs[5]->pos[0]) << n;
            }
        // The update that finishes the bridge already hides the control, so it is checked only
        // while the bridge is still extending.
        if (c.mode == 1) {
            EXPECT_FALSE(ctrl->flagsA & ofa_NODRAW) << frame;
        }
    }
    EXPECT_EQ(c.mode, 2);
    EXPECT_TRUE(ctrl->flagsA & ofa_NODRAW);
    for (int n = 1; n <= 5; n++) {
        ASSERT_GT(shownAt[n], 0) << n;
        if (n > 1) {
            EXPECT_EQ(shownAt[n] - shownAt[n - 1], 16) << n;   // one segment per 16 frames
        }
    }
    // The cells on either side of the bridge must stay unmarked.
    EXPECT_FALSE(Special(0));
    EXPECT_FALSE(Special(6));

    // This call retracts all the segments at once, without the frame-by-frame steps.
    obj_SetBridgeSegments(ctrl, 0);
    for (int n = 1; n <= 5; n++) {
        EXPECT_TRUE(segs[n]->flagsA & ofa_NODRAW) << n;
        EXPECT_FALSE(Special(n)) << n;
    }
}

TEST_F(BridgeTest, APlatformStartsOnAPathOfTheLevelBlobWithThatPointsCommand)
{
    Load();
    ASSERT_EQ(gLevelHeader->platformPathCount, 2);
    GameObject* p = MakeRigid(0, 0, 0);
    obj_InitElevatorPlatform(p);
    p->area.platform.paths[0] = reinterpret_cast<LevelPath*>(gPlatformPaths + sizeof(LevelPath));
    // With fromPoint at 0 the set-up places the platform on that point, whereas with -1 it starts
    // at the point it heads for.
    p->area.platform.fromPoint = 0;   // as an elevator starts: at point 0, heading for 1
    obj_SetupPlatform(p);
    EXPECT_EQ(p->pos[0], 6144);
    EXPECT_EQ(p->pos[1], -512);
    EXPECT_EQ(p->pos[2], 10240);
    EXPECT_EQ(p->area.platform.pointCommand, 4);   // the low byte
    EXPECT_EQ(p->area.platform.runFlags & (prf_CARRY | prf_HOLD), prf_CARRY | prf_HOLD);
}

TEST_F(BridgeTest, AnEndPieceContinuesTheDeckOnlyWhereTheGridGoesOn)
{
    struct Case {
        int a, b;           // the cells (columns) of segments 1 and 2
        int expectColumn;   // where the end piece's entry ends up
    };
    // The end piece goes one cell beyond segment 1, on the side away from segment 2, which is
    // column 2 * a - b: 2 and 3 give 1, 3 and 2 give 4. For 0 and 1 the result is -1, and for 7
    // and 6 it is 8, both off the grid.
    const Case cases[] = {
        { 2, 3, 1 },
        { 3, 2, 4 },
        { 0, 1, 7 },   // beyond the west edge: the piece keeps its own cell
        { 7, 6, 7 },   // beyond the east edge likewise (it would wrap to the next row)
    };
    for (const Case& c : cases) {
        Load();
        Segment(1, c.a);
        Segment(2, c.b);
        GameObject* end = Segment(-1, 8);
        end->area.segment.reference = 1;
        obj_SetupBridgeSegment(end);
        // Each entry is a pair of words with the cell number first, so entry 8 starts at index 16.
        // For column 1 it must name cell 25.
        EXPECT_EQ(gObjectCellEntries[2 * 8], u32(kRow * kCells + c.expectColumn)) << c.a << "," << c.b;
        EXPECT_TRUE(Special(c.expectColumn)) << c.a << "," << c.b;
        if (c.expectColumn != 7) {
            // A piece that moves also takes the second word of segment 1's entry. The column a
            // serves as that entry's number here.
            EXPECT_EQ(gObjectCellEntries[2 * 8 + 1], gObjectCellEntries[2 * c.a + 1]);
        }
        // The next round loads a new level, so the objects and the blob of this one have to go
        // first.
        obj_ResetAll();
        lev_FreeBlob();
    }
    // A numbered segment handed to the same set-up keeps its own cell.
    Load();
    Segment(1, 2);
    Segment(2, 3);
    // It has the same reference and the same entry as the end piece above; only the positive
    // number differs, and that alone must keep it in place.
    GameObject* mid = Segment(3, 8);
    mid->area.segment.reference = 1;
    const u32 before = gObjectCellEntries[2 * 8];
    obj_SetupBridgeSegment(mid);
    EXPECT_EQ(gObjectCellEntries[2 * 8], before);
    obj_ResetAll();
    lev_FreeBlob();
}

}   // namespace
