// The outer volcano's moving objects and its ball table on the canyon tests' small fixture map: the
// lock gates' swings, the prisms' arms, the rams' travel and trigger, the parked lift, the flipper's
// flip, the ball's way over the junctions by the reflectors on a table of the real size, and the
// Shach guards' scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/light.h"
#include "shell/datafile.h"
#include "shell/modes.h"
#include "tests/regions/volcano_script_fixture.h"
#include "tests/support/scene_play.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/lifts.h"
#include "world/motion.h"
#include "world/objtype.h"
#include "world/timer.h"
#include "world/script.h"
#include "world/scriptmove.h"

namespace {

// The table's cells stand at 8192 from just short of its left edge to just past its right one.
constexpr int kTableColumns = 46, kTableRows = 44;
// Columns 16 to 42 of rows 21 to 43 are raised. Columns 43 to 45 stay at ground 0, so a ball that
// rolls past the right edge has somewhere to fall. The raised part reaches the last row, so there
// is no lower strip beyond it.
constexpr int kTableFirstColumn = 16, kTableLastColumn = 42, kTableFirstRow = 21;

// Loads map 5 and clears the lights and volcano globals that one test could hand on to the next.
// Tests that roll a ball call UseTable before they launch it; the others stay on the ground that
// Load set up.
class VolcanoFlipperTest : public volcano_script::VolcanoScriptTest {
protected:
    // gTerrainGrid points straight into this vector, so it has to outlive the rolling. An assign
    // may move the storage, which is why UseTable sets the pointer again after filling it.
    std::vector<u32> table;

    void SetUp() override
    {
        // A fatal failure inside Load returns from Load alone, so it has to be asked for here
        // before the steps below touch a map that isn't there.
        Load(5, {}, {});
        if (HasFatalFailure()) return;
        // The lights and the records that point at them are cleared together: holeLights filled by
        // an earlier test would otherwise still name lights that lgt_Init has dropped.
        lgt_Init();
        gVolcanoDungeon = {};
        gVolcanoFlipperGame = {};
        Hero();
        OwnStats();
    }
    void TearDown() override
    {
        VolcanoScriptTest::TearDown();
        lgt_Init();
    }
    // Ground 0 round a table at 8192.
    void UseTable()
    {
        // Two words a cell, row after row. Column 16 of row 21 is cell 21 * 46 + 16 = 982, so
        // words 1964 and 1965 are its pair, and both get 16 << 4 = 256.
        table.assign(kTableColumns * kTableRows * 2, 0);
        for (int z = kTableFirstRow; z < kTableRows; z++)
            for (int x = kTableFirstColumn; x <= kTableLastColumn; x++) table[(z * kTableColumns + x) * 2] = table[(z * kTableColumns + x) * 2 + 1] = 16 << 4;
        gTerrainGrid = table.data();
        gMapColumns = kTableColumns, gMapRows = kTableRows;
    }
    // x and z are fixed at 4096, the number the later expectations start from, such as a ram's end
    // at 4096 + 7168. Height and heading are left to the caller because the rams take their phase
    // from the one and their direction from the other.
    static GameObject* Spawn(const char* key, u16 heading = 0, i32 y = 1024)
    {
        const i32 pos[3] = { 4096, y, 4096 };
        const u16 rot[3] = { 1024, heading, 0 };
        return obj_Spawn(key, pos, rot);
    }
    // Gives unit boxes to a single filler object until col_AddBox refuses one. It has to run
    // before the objects under test are spawned, or they would still get their boxes.
    static void FillColliders()
    {
        GameObject* filler = obj_Create(okd_LOGIC);
        const i32 lo[3] = {}, hi[3] = { 1, 1, 1 };
        while (col_AddBox(filler, lo, hi)) {}
    }
    // Runs the behaviour without obj_MotionStep, so a change seen afterwards is the behaviour's
    // own work. behave is read anew in each round, so a routine that replaces itself is followed.
    static void Frames(GameObject* o, int n)
    {
        for (int i = 0; i < n; i++) o->behave(o);
    }
};

// --- gates, prisms, rams, lift, flipper --------------------------------------------------------

TEST_F(VolcanoFlipperTest, EachLockSwingsItsOwnWayOrStands)
{
    // Turns are in 4096ths of a circle: -1024 and 1024 are a quarter turn either way, and 0 is a
    // gate that stands still.
    const struct {
        const char* key;
        int turn;
    } cases[] = { { "V_SCHLEUSE1", -1024 }, { "V_SCHLEUSE4", 1024 }, { "V_SCHLEUSE3", 0 } };
    for (const auto& c : cases) {
        GameObject* gate = Spawn(c.key, 500);
        ASSERT_NE(gate, nullptr) << c.key;
        EXPECT_TRUE(gate->flagsB & ofb_TERRAINLIT);
        EXPECT_EQ(gate->flagsA & (ofa_CONTACTS | ofa_TERRAIN), 0u);
        Frames(gate, 64);
        // The heading is unsigned 16 bit, so the expected value has to wrap as well. V_SCHLEUSE1
        // is at 500 - 512 = -12 halfway out, which reads 65524.
        EXPECT_EQ(gate->yaw, u16(500 + c.turn / 2)) << c.key << " halfway out";
        Frames(gate, 64);
        EXPECT_EQ(gate->yaw, u16(500 + c.turn)) << c.key << " out";
        Frames(gate, 64);
        EXPECT_EQ(gate->yaw, u16(500 + c.turn / 2)) << c.key << " halfway back";
        Frames(gate, 64);
        EXPECT_EQ(gate->yaw, 500) << c.key << " home";
        Frames(gate, 1);
        // One frame in, the blend weighs home by 4064 and the far end by 32, out of 4096, and
        // rounds each part down by itself. With a turn of 1024 that is 496 + 11 = 507, with -1024
        // it is 496 - 5 = 491. A gate without a turn is left out because the same sum would give
        // 496 + 3 = 499 instead of 500.
        const u16 next = c.turn ? u16((4064 * 500 >> 12) + (32 * (500 + c.turn) >> 12)) : 500;
        EXPECT_EQ(gate->yaw, next) << c.key << " and out again";
        EXPECT_EQ(gate->pitch, u16(0)) << c.key;
    }
}

TEST_F(VolcanoFlipperTest, ALockStartsItsSwingFromNothingWhateverItsRecordHeld)
{
    // Built by hand instead of through Spawn, so that the record can be filled with junk before
    // the set-up routine sees it. A timer or phase left at the junk value would start the swing
    // somewhere in the middle.
    GameObject* gate = obj_Create(okd_RIGID);
    std::memset(gate->area.raw, 0x5A, sizeof gate->area.raw);
    gate->yaw = 2000;
    static const ObjectType* row = obj_FindType("V_SCHLEUSE1");
    gate->objectType = row;
    vlc_InitLock(gate);
    EXPECT_EQ(vlc_Area<VolcanoLockArea>(gate)->swingTimer, 0);
    EXPECT_EQ(vlc_Area<VolcanoLockArea>(gate)->swingPhase, 0u);
    gate->behave(gate);
    // The far end is 2000 - 1024 = 976, so the first frame gives 1984 + 7 = 1991.
    EXPECT_EQ(gate->yaw, (4064 * 2000 >> 12) + (32 * 976 >> 12));
}

TEST_F(VolcanoFlipperTest, ThePrismsTurnTheirArmsWithThem)
{
    // The arms share the circle evenly: 4096 / 3 is 1365 rounded down, so three arms stand at 0,
    // 1365 and 2730, and four stand 1024 apart.
    const struct {
        const char* key;
        std::vector<u16> arms;
    } cases[] = { { "V_PRISM2", { 0, 1365, 2730 } }, { "V_PRISM3", { 0, 1024, 2048, 3072 } } };
    for (const auto& c : cases) {
        GameObject* prism = Spawn(c.key, 100);
        ASSERT_NE(prism, nullptr);
        for (size_t i = 0; i < c.arms.size(); i++) {
            const BoxCollider* arm = BoxOf(prism, int(i));
            ASSERT_NE(arm, nullptr) << c.key << " " << i;
            EXPECT_EQ(arm->headingOffset, c.arms[i]);
            EXPECT_EQ(arm->max[1], 5120);
            EXPECT_EQ(arm->max[2], 6144);
            EXPECT_EQ(arm->min[0], -1024);
        }
        // Asking for the box after the last arm must find nothing, which shows that the prism made
        // no box beyond its arms.
        EXPECT_EQ(BoxOf(prism, int(c.arms.size())), nullptr);
        // 8 a frame makes 4096 in 512 frames. The yaw is masked because the test allows it to run
        // on past a full circle: 100 + 4096 compares as 100, and the next frame gives 108.
        Frames(prism, 512);
        EXPECT_EQ(prism->yaw & 4095, 100) << "a whole turn in 512 frames";
        Frames(prism, 1);
        EXPECT_EQ(prism->yaw & 4095, 108);
    }
}

TEST_F(VolcanoFlipperTest, ARamShootsTowardPlusXFromHeading2048)
{
    // The direction comes from which half of the circle the heading lies in, not from its exact
    // angle: 2047 still ends at 4096 - 7168 = -3072, while 2048 ends at 11264.
    const struct {
        u16 heading;
        i32 end;
    } cases[] = { { 2047, 4096 - 7168 }, { 2048, 4096 + 7168 }, { 0, 4096 - 7168 }, { 4095, 4096 + 7168 } };
    for (const auto& c : cases) {
        GameObject* ram = Spawn("V_RAMME", c.heading);
        ASSERT_NE(ram, nullptr);
        const VolcanoRamArea* r = vlc_Area<VolcanoRamArea>(ram);
        EXPECT_EQ(r->endPos[0], c.end) << c.heading;
        EXPECT_EQ(r->homePos[0], 4096);
        EXPECT_EQ(r->endPos[2], 4096);
        EXPECT_EQ(ram->range, 0);
        EXPECT_EQ(ram->flagsA & (ofa_GRAVITY | ofa_CONTACTS | ofa_TERRAIN), 0u);
        EXPECT_NE(BoxOf(ram), nullptr);
    }
}

TEST_F(VolcanoFlipperTest, ARamWaitsForTheHerosZAlone)
{
    // The trigger is one-sided and reaches 7168 beyond the ram's z, that distance included. A hero
    // far below that z starts it too (-90000), and x has no say: 200000 starts it, while standing
    // at the ram's own x but one unit too far along z does not.
    const struct {
        i32 heroX, heroZ;
        bool starts;
    } cases[] = { { 4096, 4096 + 7169, false }, { 200000, 4096 + 7168, true }, { 4096, -90000, true },
                  { -50000, 4096 + 50000, false } };
    for (const auto& c : cases) {
        GameObject* ram = Spawn("V_RAMME", 2048);
        ASSERT_NE(ram, nullptr);
        hero->pos[0] = c.heroX, hero->pos[2] = c.heroZ;
        ram->behave(ram);
        const VolcanoRamArea* r = vlc_Area<VolcanoRamArea>(ram);
        EXPECT_EQ(r->rampStarted, c.starts ? 1u : 0u) << c.heroX << " " << c.heroZ;
        // The phase moves on by 44 in the starting frame itself, so the ram has already left home:
        // the sine of 44 is about 276, which puts it roughly 483 along its 7168.
        EXPECT_EQ(ram->pos[0], c.starts ? 4096 + (ang_Sin(44) * 7168 >> 12) : 4096) << c.heroZ;
        if (!c.starts) continue;
        // Started, it goes on whatever the hero does.
        hero->pos[2] = 900000;
        // With the starting frame this makes 47 steps: 47 * 44 = 2068, which wraps at 2048 to 20.
        // The wrap comes at half a circle, where the sine is back near 0, so the ram is close to
        // home and hasn't jumped.
        Frames(ram, 46);
        EXPECT_EQ(r->rampPhase, 47 * 44 & 2047);
        EXPECT_LT(ram->pos[0], 4096 + 7168 / 8) << "nearly home after one run";
    }
}

TEST_F(VolcanoFlipperTest, RamsAtOneHeightRunInStepAndWrapWithoutAJump)
{
    // The starting phase follows the height: 8192 gives 2048 and 400 more gives 2148, a quarter of
    // the height in both cases. Two rams at one height therefore share a phase without knowing of
    // each other.
    GameObject* a = Spawn("V_RAMME_A", 0, 8192);
    GameObject* b = Spawn("V_RAMME_A", 0, 8192);
    GameObject* c = Spawn("V_RAMME_A", 0, 8192 + 400);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(vlc_Area<VolcanoRamArea>(a)->rampPhase, 2048);
    EXPECT_EQ(vlc_Area<VolcanoRamArea>(c)->rampPhase, 2148);
    // Facing heading 0, 6144 along z.
    EXPECT_EQ(vlc_Area<VolcanoRamArea>(a)->endPos[0], 4096);
    EXPECT_EQ(vlc_Area<VolcanoRamArea>(a)->endPos[2], 4096 + 6144);
    const BoxCollider* box = BoxOf(a);
    ASSERT_NE(box, nullptr);
    i32 c1[3], c2[3];
    obj_GetModelCorners(a, c1, c2);
    EXPECT_EQ(box->min[0], c1[0] - 614);
    EXPECT_EQ(box->min[1], c1[1] - 614);
    EXPECT_EQ(box->max[0], c2[0] + 614);
    EXPECT_EQ(box->max[2], c2[2]);
    bool apart = false;
    // The three rams get one step each per round, so a and b can be compared exactly. The bound
    // comes to 462 a frame, far below the 6144 that a snap from one end to the other would show.
    for (int f = 0; f < 200; f++) {
        const i32 before = a->pos[2];
        a->behave(a), b->behave(b), c->behave(c);
        EXPECT_EQ(a->pos[2], b->pos[2]) << f;
        EXPECT_LE(std::abs(a->pos[2] - before), 6144 * 22 * 7 / 2048) << "no jump at frame " << f;
        apart = apart || a->pos[2] != c->pos[2];
    }
    EXPECT_TRUE(apart) << "a ram at another height runs out of step";
}

TEST_F(VolcanoFlipperTest, TheVillageLiftWaitsParkedWithItsLongerWayDown)
{
    GameObject* lift = Spawn("VS_LIFT", 0, 20000);
    ASSERT_NE(lift, nullptr);
    // Held by reference, so the last check sees the state that obj_UnlockLiftByName changes from 2
    // (parked) to 0.
    const LiftArea& l = lift->area.lift;
    EXPECT_EQ(lift->behave, obj_UpdateLift);
    EXPECT_EQ(l.endB[1], 20000 - 10240);
    EXPECT_EQ(l.endA[1], 20000);
    EXPECT_EQ(l.state, 2);
    ASSERT_NE(l.box, nullptr);
    i32 c1[3], c2[3];
    obj_GetModelCorners(lift, c1, c2);
    // The box is wider than the model, by 614 in x and 1433 in z, but its top is level with the
    // model's own top, so whoever rides stands on the visible floor.
    EXPECT_EQ(l.box->min[0], c1[0] - 614);
    EXPECT_EQ(l.box->min[2], c1[2] - 1433);
    EXPECT_EQ(l.box->max[1], c2[1]);
    EXPECT_EQ(l.box->max[2], c2[2] + 1433);
    obj_UnlockLiftByName("VS_LIFT");
    EXPECT_EQ(l.state, 0);
}

TEST_F(VolcanoFlipperTest, AFlipRequestDuringAFlipDoesNotRestartIt)
{
    GameObject* flipper = Spawn("V_FLIPPER2");
    ASSERT_NE(flipper, nullptr);
    VolcanoFlipperArea* f = vlc_Area<VolcanoFlipperArea>(flipper);
    ASSERT_NE(f->box, nullptr);
    // The resting edge of the box is kept from before the first flip, since the box's own max[2]
    // changes while it flips.
    const i32 rest = f->flipMaxZ;
    EXPECT_EQ(f->box->max[2], rest);
    EXPECT_EQ(flipper->visual.animated.animSpeed, 0);
    Frames(flipper, 10);
    EXPECT_EQ(f->flipTimer, 0) << "it waits for a request";
    f->flipRequest = 1;
    Frames(flipper, 32);
    f->flipRequest = 1;   // asked again while out
    Frames(flipper, 32);
    EXPECT_EQ(f->flipTimer, 4096) << "out in 64 frames";
    // The edge is drawn in by the sine of a quarter of the timer. At 4096 that is the sine of
    // 1024, a quarter circle, which is the full 4096.
    EXPECT_EQ(f->box->max[2], rest - 4096);
    EXPECT_EQ(flipper->visual.animated.keyframe, 1);
    EXPECT_EQ(flipper->visual.animated.prevKeyframe, 0);
    // The flipper clears its own request when it is home, and that ends the loop. The limit of 20
    // keeps a flipper that doesn't come home from hanging the test.
    int back = 0;
    while (f->flipRequest && back < 20) Frames(flipper, 1), back++;
    EXPECT_EQ(back, 9) << "about 9 frames back";
    EXPECT_EQ(f->flipTimer, 0);
    // The last sine is taken just short of half a circle, at 8191 / 4 = 2047, and is about 6
    // instead of 0. The timer is reset after that, so the box rests a few units off its old edge.
    EXPECT_EQ(f->box->max[2], rest - ang_Sin(8191 / 4)) << "home but for the last step's sine";
    // The request is a flag, not a count: asking twice sets the same 1, and the end of the flip
    // clears it for both.
    Frames(flipper, 5);
    EXPECT_EQ(f->flipTimer, 0) << "the second request was the same flip's";
}

TEST_F(VolcanoFlipperTest, WithEveryColliderTakenTheHooksWriteNoBox)
{
    // This comes before the spawns, so the hooks below meet a full collider pool. They must still
    // install their behaviours and run with a null box.
    FillColliders();
    GameObject* prism = Spawn("V_PRISM3");
    GameObject* ram = Spawn("V_RAMME_A");
    GameObject* flipper = Spawn("V_FLIPPER2");
    GameObject* lift = Spawn("VS_LIFT");
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(prism->behave, vlc_TurnPrism);
    EXPECT_EQ(ram->behave, vlc_UpdateRamA);
    EXPECT_EQ(lift->area.lift.state, 2);
    EXPECT_EQ(vlc_Area<VolcanoFlipperArea>(flipper)->box, nullptr);
    vlc_Area<VolcanoFlipperArea>(flipper)->flipRequest = 1;
    // A flip needs 64 frames out and about 9 back, so 80 take it through to the point where the
    // request is cleared.
    Frames(flipper, 80);
    EXPECT_EQ(vlc_Area<VolcanoFlipperArea>(flipper)->flipRequest, 0u);
}

// --- the ball game -----------------------------------------------------------------------------

// One frame of the rolling ball as the engine runs it: the move, then its behaviour.
void Roll(GameObject* ball)
{
    // The ball moves first, so its behaviour judges junctions, holes and edges from the place it
    // has just reached. The behaviour is tested for null before the call.
    obj_MotionStep(ball);
    if (ball->behave) ball->behave(ball);
}

// Puts a ball into play without the camera steps, flip or kick, which is why the height is set by
// hand. Set ballsPlaced before calling: it decides which ball is laid, and with three placed there
// is none and the result is null.
GameObject* Launch()
{
    vlc_SpawnFlipperBall(0);
    GameObject* ball = vlc_FlipperBall();
    if (!ball) return nullptr;
    ball->pos[1] = 9420;   // where the kick leaves it
    vlc_StartFlipperBall(20);
    return ball;
}

// Compares x and z alone by lending the point the ball's own height. The reach is inclusive, so 0
// asks for the exact spot.
bool Near(const GameObject* ball, int point, i32 reach)
{
    const i32* p = kVolcanoTrackPoints[point];
    const i32 flat[3] = { p[0], ball->pos[1], p[2] };
    return obj_GetDistance(ball->pos, flat) <= reach;
}

TEST_F(VolcanoFlipperTest, TheReflectorsLeadTheBallToItsEnd)
{
    // Bits D C B A; a hole is met with its own count of balls placed.
    const struct {
        // Reflector A is the lowest bit. With it clear, as in the eight even rows, the ball ends
        // at point 0 whatever B, C and D are. With it set the others matter: 0x5 (C and A) leads
        // to hole 2, 0xF to hole 0.
        u8 bits;
        int hole;      // -1: a dead end
        int deadEnd;   // the point it blows up at
    } cases[] = { { 0x0, -1, 0 }, { 0x1, 1, 0 },  { 0x2, -1, 0 }, { 0x3, -1, 6 }, { 0x4, -1, 0 }, { 0x5, 2, 0 },
                  { 0x6, -1, 0 }, { 0x7, 2, 0 },  { 0x8, -1, 0 }, { 0x9, -1, 1 }, { 0xA, -1, 0 }, { 0xB, -1, 6 },
                  { 0xC, -1, 0 }, { 0xD, -1, 1 }, { 0xE, -1, 0 }, { 0xF, 0, 0 } };
    for (const auto& c : cases) {
        // Each row starts from a fresh fixture. The framework runs SetUp and TearDown around the
        // test too, so SetUp happens twice at the start and TearDown twice at the end, and both
        // have to bear that.
        SetUp();
        UseTable();
        gVolcanoState.reflectorTurns = c.bits;
        // A hole takes the ball when its number equals the count already placed, so hole 2 needs 2
        // here. Both values are set before Launch because the ball's kind depends on the count.
        gVolcanoState.ballsPlaced = u8(c.hole < 0 ? 0 : c.hole);
        GameObject* ball = Launch();
        ASSERT_NE(ball, nullptr);
        // Rolling stops when the ball is removed, when another behaviour takes over, or after 2000
        // frames if it circles.
        int f = 0;
        while (f < 2000 && !(ball->flagsA & ofa_REMOVED) && ball->behave == vlc_UpdateFlipperBall) Roll(ball), f++;
        if (c.hole >= 0) {
            EXPECT_EQ(ball->behave, vlc_DrawBallGlow) << int(c.bits) << " sunk";
            EXPECT_EQ(gVolcanoState.ballsPlaced, c.hole + 1) << int(c.bits);
            // Holes 0, 1 and 2 are track points 2, 3 and 4.
            EXPECT_TRUE(Near(ball, c.hole + 2, 0)) << int(c.bits);
            EXPECT_LE(ball->pos[1], 7782) << int(c.bits);
            // Sinking goes 100 a frame, so the ball can pass 7782 by less than one step: from 9420
            // it would stop after 17 frames at 7720.
            EXPECT_GT(ball->pos[1], 7782 - 100) << int(c.bits);
            EXPECT_EQ(ball->flagsA, 0x60u);
        } else {
            EXPECT_TRUE(ball->flagsA & ofa_REMOVED) << int(c.bits) << " blown up";
            EXPECT_TRUE(Near(ball, c.deadEnd, 1024)) << int(c.bits) << " at " << c.deadEnd;
            EXPECT_EQ(gVolcanoState.ballsPlaced, 0);
        }
        // A sunk ball stays the one in play until the camera has shown its platform.
        EXPECT_EQ(vlc_FlipperBall(), c.hole >= 0 ? ball : nullptr) << int(c.bits);
        TearDown();
    }
}

TEST_F(VolcanoFlipperTest, AHoleOutOfOrderGoesDarkForAMomentAndTheBallRollsOff)
{
    UseTable();
    // Light k belongs to hole k, whose track point is k + 2.
    for (int k = 0; k < 3; k++) gVolcanoDungeon.holeLights[k] = lgt_Create(kVolcanoTrackPoints[k + 2], 4096, 4096, 5529, 6);
    gVolcanoState.reflectorTurns = 0xF;   // to hole 0
    gVolcanoState.ballsPlaced = 1;
    GameObject* ball = Launch();
    ASSERT_NE(ball, nullptr);
    Light* light = gVolcanoDungeon.holeLights[0];
    bool dark = false;
    int f = 0;
    while (f < 2000 && !(ball->flagsA & ofa_REMOVED)) {
        Roll(ball), f++;
        // Remembered over the whole run, since the check after the loop has to know whether the
        // light went out in one of the frames.
        dark = dark || (light->flags & lgf_IGNORED);
    }
    EXPECT_TRUE(dark);
    EXPECT_TRUE(ball->flagsA & ofa_REMOVED) << "off the edge";
    EXPECT_GT(vlc_BallArea(ball)->fallHeight, 0);
    EXPECT_EQ(gVolcanoState.ballsPlaced, 1);
    const DelayedCall* relight = tst_Booked(vlc_RelightHole, 0);
    ASSERT_NE(relight, nullptr);
    // This works out at 192 ticks. Rolling frames doesn't run the booked call, so the relight is
    // called by hand below.
    EXPECT_EQ(relight->ticks, 400 * 480 / 1000);
    vlc_RelightHole(0);
    EXPECT_EQ(light->flags, 0);
    // A hole solved already has no light: nothing happens there.
    gVolcanoDungeon.holeLights[0] = nullptr;
    vlc_RelightHole(0);
    // There are three hole lights, so 7 has to be turned away before it is used as an index.
    vlc_RelightHole(7);
    GameObject* other = Launch();
    ASSERT_NE(other, nullptr);
    for (int k = 0; k < 3; k++) other->pos[k] = kVolcanoTrackPoints[2][k];
    // Hole 0 is out of order with one ball placed, and its light is gone now, so the out-of-order
    // path has to manage without a light.
    vlc_CheckFlipperHole(2, other);
    EXPECT_EQ(gVolcanoState.ballsPlaced, 1);
    EXPECT_EQ(vlc_BallArea(other)->sinking, 0);
}

TEST_F(VolcanoFlipperTest, JunctionsSlowTheBallTo7AndNoFurther)
{
    UseTable();
    GameObject* ball = Launch();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->speed, 573);
    EXPECT_EQ(ball->yaw, 0);
    EXPECT_EQ(ball->flagsA & (ofa_WALKING | ofa_SOUND), ofa_WALKING | ofa_SOUND);
    std::vector<int> speeds;
    for (int n = 0; n < 40; n++) {
        for (int k = 0; k < 3; k++) ball->pos[k] = kVolcanoTrackPoints[13][k];
        ball->pos[1] += 1229;
        // A junction counts once while it is the last one passed. Forgetting it makes point 13
        // slow the ball again in each round.
        vlc_BallArea(ball)->lastJunction = -1;
        vlc_UpdateFlipperBall(ball);
        speeds.push_back(ball->speed);
    }
    // An eighth, rounded down, is taken off: 573 - 71 = 502, then 502 - 62 = 440. At 7 the eighth
    // rounds to 0, so the speed stays there and the ball can't come to a stop.
    EXPECT_EQ(speeds[0], 502);
    EXPECT_EQ(speeds[1], 440);
    EXPECT_EQ(speeds.back(), 7);
    EXPECT_EQ(speeds[speeds.size() - 2], 7);
}

TEST_F(VolcanoFlipperTest, TheBallKindFollowsTheHolesSolvedWithinNoneToThree)
{
    // 200 acts like 0 and 9 like 3. That fits a byte read as signed and then held within 0 to 3:
    // 200 is -56 and goes up to 0, 9 comes down to 3, where no ball is left to lay.
    const struct {
        u8 placed;
        const char* name;
        u8 red;
    } cases[] = { { 0, "V_KUGEL_0", 255 }, { 1, "V_KUGEL_1", 128 }, { 2, "V_KUGEL_2", 255 },
                  { 3, nullptr, 0 },       { 200, "V_KUGEL_0", 255 }, { 9, nullptr, 0 } };
    for (const auto& c : cases) {
        gVolcanoState.ballsPlaced = c.placed;
        vlc_SpawnFlipperBall(0);
        GameObject* ball = vlc_FlipperBall();
        if (!c.name) {
            // Earlier rows left a ball in play, so the call has to give that one up even when it
            // lays no new one.
            EXPECT_EQ(ball, nullptr) << int(c.placed);
            continue;
        }
        ASSERT_NE(ball, nullptr) << int(c.placed);
        EXPECT_STREQ(ball->name, c.name);
        EXPECT_EQ(ball->colour[0], c.red);
        EXPECT_EQ(ball->blend, 1);
        EXPECT_EQ(ball->pos[1], 7782);
        EXPECT_EQ(ball->yaw, 1024);
        EXPECT_EQ(vlc_BallArea(ball)->spinRate, 100);
        EXPECT_EQ(vlc_BallArea(ball)->lastJunction, -1);
    }
    // A ball laid by any other way has passed no junction either.
    GameObject* plain = Spawn("V_KUGEL");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(vlc_BallArea(plain)->lastJunction, -1);
    gVolcanoState.ballsPlaced = 0;
    vlc_SpawnFlipperBall(0);
    GameObject* kept = vlc_FlipperBall();
    ASSERT_NE(kept, nullptr);
    vlc_SpawnFlipperBall(1);
    EXPECT_EQ(vlc_FlipperBall(), kept) << "another argument does nothing";
}

TEST_F(VolcanoFlipperTest, TheMapSetUpLaysABallOnlyWhileAHoleIsOpen)
{
    for (u8 placed : { 0, 3 }) {
        SetUp();
        // The count is set before vlc_EnterMap, which lays one sunk ball for each hole solved and
        // a fresh one if a hole is still open.
        gVolcanoState.ballsPlaced = placed;
        vlc_EnterMap();
        GameObject* ball = vlc_FlipperBall();
        EXPECT_EQ(ball != nullptr, placed == 0) << int(placed);
        if (ball) {
            EXPECT_EQ(ball->behave, obj_UpdateDefault) << "it stands until started";
        }
        int sunk = 0;
        for (int i = 0; i < gLiveCount; i++) sunk += gCurrentLive[i]->behave == vlc_DrawBallGlow;
        EXPECT_EQ(sunk, placed);
        TearDown();
    }
}

TEST_F(VolcanoFlipperTest, WhatCannotBeFoundIsSkipped)
{
    // No ball, no flipper, no lights, no reflectors: the start, the kick, the hole and the camera
    // go through.
    gVolcanoState.ballsPlaced = 3;
    vlc_StartFlipperBall(0);
    EXPECT_NE(gCutSceneKind, cam_CUT_NONE);
    tst_PlayOut();
    // The steps are called directly, so each is tried with no ball even if an earlier step would
    // have ended the scene.
    for (int step : { 0, 10, 20 }) vlc_KickFlipperBall(step);
    for (int step : { 0, 10, 20, 30, 40, -1 }) vlc_FollowFlipperBall(step);
    vlc_CheckFlipperHole(4, nullptr);
    // A ball sinking with no reflector D to sound at.
    UseTable();
    // Hole 0 is next in order now, so the call at its track point 2 must start the sinking.
    gVolcanoState.ballsPlaced = 0;
    GameObject* ball = Launch();
    ASSERT_NE(ball, nullptr);
    for (int k = 0; k < 3; k++) ball->pos[k] = kVolcanoTrackPoints[2][k];
    vlc_CheckFlipperHole(2, ball);
    EXPECT_EQ(vlc_BallArea(ball)->sinking, 1);
    EXPECT_EQ(ball->fallSpeed, 100);
    for (int f = 0; f < 40 && ball->behave == vlc_UpdateFlipperBall; f++) Roll(ball);
    EXPECT_EQ(ball->behave, vlc_DrawBallGlow);
}

TEST_F(VolcanoFlipperTest, TheStartFlipsTheFlipperKicksAndRollsTheBall)
{
    UseTable();
    const i32 at[3] = { 48148, 8192, 83722 };
    const u16 rot[3] = { 1024, 0, 0 };
    GameObject* flipper = obj_Spawn("V_FLIPPER2", at, rot);
    ASSERT_NE(flipper, nullptr);
    // The spawn was given the type's key, while the start looks for the flipper placed on the map,
    // so the object gets that name by hand.
    flipper->name = "VUL FLIPPER 2";
    vlc_SpawnFlipperBall(0);
    GameObject* ball = vlc_FlipperBall();
    ASSERT_NE(ball, nullptr);
    vlc_StartFlipperBall(0);
    vlc_StartFlipperBall(10);
    EXPECT_EQ(vlc_Area<VolcanoFlipperArea>(flipper)->flipRequest, 1u);
    EXPECT_NE(tst_Booked(vlc_KickFlipperBall, 0), nullptr);
    vlc_KickFlipperBall(0);
    EXPECT_EQ(ball->fallSpeed, -100);
    // The motion step runs without the behaviour to show the kick alone. A negative fall speed
    // lifts: 15 frames at 100 are the 1500 expected.
    for (int f = 0; f < 15; f++) obj_MotionStep(ball);
    EXPECT_EQ(ball->pos[1], 7782 + 1500) << "the kick lifts it";
    vlc_KickFlipperBall(20);
    EXPECT_EQ(ball->fallSpeed, 0);
    vlc_StartFlipperBall(20);
    EXPECT_EQ(ball->behave, vlc_UpdateFlipperBall);
    EXPECT_NE(tst_Booked(vlc_FollowFlipperBall, 10), nullptr);
}

TEST_F(VolcanoFlipperTest, TheThirdHoleEndsTheGameWithItsBonus)
{
    UseTable();
    gVolcanoState.ballsPlaced = 2;
    gVolcanoState.reflectorTurns = 0x5;
    // The scene after a sunk ball shows a platform, so one stands ready under its name. Bits 0x5
    // lead to hole 2, the one open after two balls.
    GameObject* platform = obj_Create(okd_LOGIC);
    platform->name = "PLATFORM1";
    GameObject* ball = Launch();
    ASSERT_NE(ball, nullptr);
    for (int f = 0; f < 2000 && ball->behave == vlc_UpdateFlipperBall; f++) Roll(ball);
    EXPECT_EQ(gVolcanoState.ballsPlaced, 3);
    tst_PlayOut();
    EXPECT_EQ(vlc_FlipperBall(), nullptr) << "no ball after the third";
    EXPECT_EQ(stats.bonusExperience, 8000);
    EXPECT_EQ(gCutSceneKind, cam_CUT_NONE);
}

TEST_F(VolcanoFlipperTest, ASunkBallGlowsAboveItself)
{
    // Static because the hook below is a lambda without captures, which it must be to serve as a
    // plain function pointer.
    static int glows;
    static i32 glowY;
    static u32 glowSize;
    const VolcanoCalls saved = gVolcanoCalls;
    gVolcanoCalls.drawGlow = [](const i32 pos[3], u32 size, int r, int, int, u32 flags, int style) {
        glows++;
        glowY = pos[1];
        glowSize = size;
        EXPECT_EQ(r, 255);
        EXPECT_EQ(flags, 1u);
        EXPECT_EQ(style, 0);
    };
    glows = 0;
    gVolcanoState.ballsPlaced = 1;
    vlc_EnterMap();
    GameObject* sunk = nullptr;
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i]->behave == vlc_DrawBallGlow) sunk = gCurrentLive[i];
    ASSERT_NE(sunk, nullptr);
    sunk->behave(sunk);
    EXPECT_EQ(glows, 1);
    // 7782 + 1638 = 9420, the height Launch gives a ball in play.
    EXPECT_EQ(glowY, 7782 + 1638);
    EXPECT_EQ(glowSize, 500u);
    gVolcanoCalls = saved;
}

// --- the Shach guards --------------------------------------------------------------------------

TEST_F(VolcanoFlipperTest, TheGuardsSceneRunsWithTheFirstGuardMissing)
{
    GameObject* guard2 = Shown("SHACH GUARD2");
    guard2->pos[0] = 8192, guard2->pos[2] = 1024;
    vlc_RunShachGuards(0);
    EXPECT_NE(gCutSceneKind, cam_CUT_NONE);
    vlc_RunShachGuards(10);
    // The moves are searched for the hero because facing a guard is a scripted move of his. Step
    // 10 turns him to the first guard, who isn't there, so none may be booked.
    for (const ScriptedMove& m : gScriptedMoves) EXPECT_NE(m.object, hero) << "no guard to face";
    vlc_RunShachGuards(50);
    bool turned = false;
    for (const ScriptedMove& m : gScriptedMoves) turned = turned || m.object == hero;
    EXPECT_TRUE(turned) << "the second guard is there to face";
    // The steps run by hand left moves and booked calls behind. They are dropped so that the full
    // scene below plays once and its lines come in order.
    cam_ClearMoves();
    tim_Init();
    vlc_RunShachGuards(0);
    const std::vector<std::string> said = tst_PlayOut();
    // The missing guard's three lines are still said, so the talk doesn't depend on finding him.
    const std::vector<std::string> lines = { "SHACHGUARD_AS", "SHACHGUARD2_AS", "SHACHGUARD_AS1", "SHACHGUARD2_AS1",
                                             "SHACHGUARD_AS2" };
    EXPECT_EQ(said, lines);
    EXPECT_TRUE(guard2->flagsA & ofa_HIDDEN) << "he has gone";
    EXPECT_EQ(gCutSceneKind, cam_CUT_NONE);
    vlc_RunShachGuards(77);
    EXPECT_EQ(gCutSceneKind, cam_CUT_NONE) << "a second end changes nothing";
}

}   // namespace
