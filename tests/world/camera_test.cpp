// The camera: tweens, turns, zoom, springs, shakes, the cut-scene protocol and the view the drawers read.
#include "world/camera.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/maths.h"
#include "foundation/transform.h"
#include "platform/renderstate.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/model.h"
#include "render/prim.h"
#include "render/terrain.h"
#include "shell/app.h"
#include "shell/landscape.h"
#include "tests/support/packet_decoder.h"
#include "tests/world/cutscene_fixture.h"

namespace {

// Runs the camera through its cut-scene calls and compares the focus, heading, zoom, shakes and
// view matrices after a known number of frames. A test starts a cut-scene, orders a move and steps
// it with Frames; outside a cut-scene cam_Update changes nothing. The view tests call
// cam_SetupView instead, which turns the current focus and heading into the matrices the drawers
// read, and the terrain tests follow those as far as the draw packets. Angles are given in degrees
// and kept as 4096 to the turn, so 90 becomes 1024. Camera state lives in globals, which the
// set-up of the base fixture prepares.
class CameraTest : public CutSceneTest {
protected:
    static void Frames(int n)
    {
        for (int i = 0; i < n; i++) cam_Update();
    }

    // Make takes x and z only, so the height is filled in afterwards.
    static GameObject* MakeHero(i32 x, i32 y, i32 z)
    {
        GameObject* h = Make("HERO", x, z, otm_HERO);
        h->pos[1] = y;
        return h;
    }
};

// --- tweens ---------------------------------------------------------------------------------

TEST_F(CameraTest, MoveToArrivesAtTheThirtyFirstStep)
{
    cam_BeginCutScene();
    const i32 p[3] = { 30000, 2000, -12000 };
    cam_MoveTo(p, 90, 30, 30);
    Frames(15);
    // 15 x 1092 = 16380 of 32768: the ease is at 4090 of 8192.
    EXPECT_NEAR(gCameraFocus[0], 15000, 30);
    EXPECT_NEAR(gCameraHeading, 512, 2);
    Frames(15);
    // The step per frame is 32768 / 30 rounded down, 1092, so 30 steps end 8 short of the full
    // range and the tween needs one more frame.
    EXPECT_EQ(gCameraState.tween.pointProgress, 32760);   // 30 x 1092: not yet the end
    EXPECT_EQ(gCameraState.tween.done, 0);
    Frames(1);
    EXPECT_EQ(gCameraFocus[0], p[0]);
    EXPECT_EQ(gCameraFocus[1], p[1]);
    EXPECT_EQ(gCameraFocus[2], p[2]);
    EXPECT_EQ(gCameraHeading, 1024);
    EXPECT_EQ(gCameraState.tween.done, 1);
}

TEST_F(CameraTest, EaseOverLargeCoordinatesStaysExact)
{
    cam_BeginCutScene();
    const i32 far[3] = { 2000000, -1500000, 1900000 };
    cam_SetFocus(far);
    // The distance on x is 4000000; times an ease of up to 8192 that is about 3.3 x 10^10, beyond
    // 32 bits, so the product needs a wider type.
    const i32 p[3] = { -2000000, 1500000, -1900000 };
    cam_MoveTo(p, 0, 4, 4);
    // 32768 / 4 is a whole 8192, so two frames are exactly half and four reach the end without an
    // extra one. Start and target mirror each other around 0, which makes 0 the middle.
    Frames(2);   // half-way: the ease sits at 0
    EXPECT_NEAR(gCameraFocus[0], 0, 2000);
    EXPECT_NEAR(gCameraFocus[2], 0, 2000);
    Frames(2);
    EXPECT_EQ(gCameraFocus[0], p[0]);
    EXPECT_EQ(gCameraFocus[1], p[1]);
    EXPECT_EQ(gCameraFocus[2], p[2]);
}

// Frame counts for the point and the heading, and whether each should have arrived after a single
// frame.
struct JumpCase {
    int framesPos, framesYaw;
    bool pointAtOnce, headingAtOnce;
};

TEST_F(CameraTest, MinusOneJumpsEachAxisOnItsOwn)
{
    const JumpCase cases[] = {
        { -1, -1, true, true },
        { -1, 30, true, false },
        { 30, -1, false, true },
        { 30, 30, false, false },
    };
    for (const JumpCase& c : cases) {
        // Each row needs a fresh camera, so the fixture's own set-up and clean-up run inside the
        // loop in addition to the framework's calls.
        SetUp();
        cam_BeginCutScene();
        const i32 p[3] = { 8192, 0, 4096 };
        cam_MoveTo(p, 180, c.framesPos, c.framesYaw);
        Frames(1);
        SCOPED_TRACE(std::to_string(c.framesPos) + "/" + std::to_string(c.framesYaw));
        EXPECT_EQ(gCameraFocus[0] == p[0] && gCameraFocus[2] == p[2], c.pointAtOnce);
        EXPECT_EQ(gCameraHeading == 2048, c.headingAtOnce);
        // Together with the frame above this makes 31, the number a 30-frame tween takes.
        Frames(30);
        EXPECT_EQ(gCameraFocus[0], p[0]);
        EXPECT_EQ(gCameraHeading, 2048);
        TearDown();
    }
}

TEST_F(CameraTest, CountsOfZeroOrLessTakeOneFrame)
{
    cam_BeginCutScene();
    for (int frames : { 0, -5 }) {
        cam_ZoomTo(2000, 400, frames);
        cam_TurnTo(90, frames);
        Frames(1);
        EXPECT_EQ(gCameraHeight, 2000) << frames;
        EXPECT_EQ(gCameraDistance, 400) << frames;
        EXPECT_EQ(gCameraHeading, 1024) << frames;
        // Moves everything off the target again, so that the next count cannot pass just because
        // the values were already there.
        cam_ZoomTo(4096, 256, 1);
        cam_TurnTo(0, 1);
        Frames(1);
    }
}

TEST_F(CameraTest, MoveToHeroReturnsToTheHeadingBeforeThePreviousTween)
{
    MakeHero(5000, 0, 7000);
    cam_SetYaw(300);
    cam_BeginCutScene();
    const i32 p[3] = { 0, 0, 0 };
    cam_MoveTo(p, 180, 2, 2);
    Frames(2);
    EXPECT_EQ(gCameraHeading, 2048);
    // No heading is given here. The move returns to 300, the heading in force before cam_MoveTo
    // turned the camera to 2048.
    cam_MoveToHero(3, 3);
    Frames(3);
    EXPECT_EQ(gCameraHeading, 300);
    EXPECT_EQ(gCameraFocus[0], 5000);
    EXPECT_EQ(gCameraFocus[2], 7000);
}

// --- turns and zoom -------------------------------------------------------------------------

TEST_F(CameraTest, TurnToTakesTheShortWayThroughZero)
{
    cam_SetYaw(4000);
    cam_BeginCutScene();
    cam_TurnTo(10, 8);
    // 10 degrees is 113 units, rounded down. The way through zero is 96 + 113 = 209, against 3887
    // the other way round.
    EXPECT_EQ(gCameraState.turn.headingDelta, 209);
    int previous = 4000, travelled = 0;
    for (int i = 0; i < 8; i++) {
        Frames(1);
        i16 step;
        cam_GetAngleDelta((i16)previous, (i16)gCameraHeading, &step);
        // A negative step would mean the camera swung back; with none of those, the sum of 209
        // proves that it took the short way.
        EXPECT_GE(step, 0) << "frame " << i;
        travelled += step;
        previous = gCameraHeading;
    }
    EXPECT_EQ(gCameraHeading, 113);
    EXPECT_EQ(travelled, 209);
}

// The final heading of 100 cannot tell two circles from none, so the test adds up the steps. The
// sum holds only while a frame turns less than half a circle, since cam_GetAngleDelta gives the
// shortest difference; 8192 units over 16 frames average 512.
TEST_F(CameraTest, TurnByGoesRoundAsOftenAsAsked)
{
    cam_SetYaw(100);
    cam_BeginCutScene();
    cam_TurnBy(720, 16);
    int previous = 100, travelled = 0;
    for (int i = 0; i < 16; i++) {
        Frames(1);
        i16 step;
        cam_GetAngleDelta((i16)previous, (i16)gCameraHeading, &step);
        EXPECT_GE(step, 0);
        travelled += step;
        previous = gCameraHeading;
    }
    EXPECT_EQ(travelled, 8192);   // two full circles
    EXPECT_EQ(gCameraHeading, 100);
}

TEST_F(CameraTest, TurnBehindHeroFacesAlongTheHero)
{
    GameObject* h = MakeHero(0, 0, 0);
    h->yaw = 1024;
    cam_BeginCutScene();
    cam_TurnBehindHero(1);
    Frames(1);
    // ((-2048 - 1024) x 360 >> 12) % 360 = -270 degrees, 1024 of a turn.
    EXPECT_EQ(gCameraHeading, 1024);
}

TEST_F(CameraTest, ZoomBackReturnsToTheFirstCutSceneStart)
{
    cam_SetHeight(3000);
    cam_SetDistance(500);
    cam_BeginCutScene();
    cam_ZoomTo(-1, 300, 2);   // -1 keeps the height
    Frames(2);
    EXPECT_EQ(gCameraHeight, 3000);
    EXPECT_EQ(gCameraDistance, 300);
    // Had this start saved the zoom again, it would have kept 300 and the way back would end there
    // in place of 500.
    cam_BeginCutScene();   // a second start keeps what the first saved
    cam_ZoomBack(2);
    Frames(2);
    EXPECT_EQ(gCameraDistance, 500);
}

TEST_F(CameraTest, AngleDeltaIsTheShortestSignedDifference)
{
    const struct {
        // A raw difference beyond half a turn goes the other way round: 113 - 4000 = -3887, and
        // adding 4096 gives 209. At exactly half a turn the sign of the plain difference is kept.
        i16 from, to, delta;
    } cases[] = { { 4000, 113, 209 }, { 113, 4000, -209 }, { 0, 2048, 2048 }, { 2048, 0, -2048 }, { 7, 7, 0 } };
    for (const auto& c : cases) {
        // Preset to a value no row expects, so an output that is left unwritten fails the test.
        i16 out = 99;
        cam_GetAngleDelta(c.from, c.to, &out);
        EXPECT_EQ(out, c.delta) << c.from << " -> " << c.to;
    }
}

// --- springs, chase and follow --------------------------------------------------------------

struct SpringCase {
    const char* name;
    // With an accel of 0 the speed changes at once, as the first two rows show; 2 makes the spring
    // gather speed more slowly.
    i32 divisor, accel;
    u8 period;
    // The x position after each of five steps from rest at 0 towards 100.
    i32 outputs[5];
};

TEST_F(CameraTest, SpringOutputsAtItsSampleFrames)
{
    // In the first row the speed for a step comes from the distance before the previous move: 100
    // / 5 = 20 twice, then 80 / 5 = 16 and 60 / 5 = 12, which gives 20, 40, 56 and 68. With a
    // period of 2 the first sample falls on the second step, so the same path starts one step
    // later.
    const SpringCase cases[] = {
        { "velocity found in one step moves it in the next", 5, 0, 1, { 0, 20, 40, 56, 68 } },
        { "sampled every second step", 5, 0, 2, { 0, 0, 20, 40, 56 } },
        { "acceleration divisor 2", 5, 2, 1, { 0, 11, 22, 33, 44 } },
    };
    for (const SpringCase& c : cases) {
        CamFollower f = {};
        for (int k = 0; k < 3; k++) f.divisor[k] = c.divisor, f.accelDivisor[k] = c.accel;
        f.samplePeriod = c.period;
        const i32 rest[3] = { 0, 0, 0 };
        cam_ResetFollower(&f, rest, nullptr);
        const i32 target[3] = { 100, 100, 100 };
        for (int i = 0; i < 5; i++) {
            i32 out[3];
            cam_UpdateFollower(&f, target, out, 0);
            EXPECT_EQ(out[0], c.outputs[i]) << c.name << ", step " << i;
            EXPECT_EQ(out[1], out[0]);
        }
    }
}

TEST_F(CameraTest, ResetFollowerKeepsDivisorsAndPeriod)
{
    CamFollower f = {};
    // Settings and running state are filled together, to show that the reset clears the second
    // kind and leaves the first.
    f.divisor[0] = 7, f.accelDivisor[2] = 3, f.samplePeriod = 4, f.stepCounter = 2;
    f.velocity[1] = 50;
    const i32 vel[3] = { 1, 2, 3 };
    cam_ResetFollower(&f, nullptr, vel);
    EXPECT_EQ(f.position[0], 0);
    // The velocity passed in goes to the desired one, while the current velocity restarts at 0.
    // The null position stands for the origin.
    EXPECT_EQ(f.velocity[1], 0);
    EXPECT_EQ(f.desiredVelocity[2], 3);
    EXPECT_EQ(f.divisor[0], 7);
    EXPECT_EQ(f.accelDivisor[2], 3);
    EXPECT_EQ(f.samplePeriod, 4);
    EXPECT_EQ(f.stepCounter, 0);
}

TEST_F(CameraTest, ChaseSpeedGrowsByTwelveUpToItsLimit)
{
    GameObject* o = obj_Create(okd_LOGIC);
    ASSERT_NE(o, nullptr);
    o->name = "RAFT";
    o->pos[0] = 200000;
    cam_BeginCutScene();
    cam_ChaseObject("RAFT");
    EXPECT_EQ(gCameraMode, cam_CHASE);
    // Speeds of 12, 24 and 36 add up to these positions.
    const i32 expected[] = { 12, 36, 72 };   // the chase point after 1, 2 and 3 frames
    for (i32 e : expected) {
        Frames(1);
        EXPECT_EQ(gCameraState.chasePoint[0], e);
    }
    // Growing by 12 a frame, the speed reaches 800 in the 67th frame. After 103 frames the point
    // has covered about 56000 of the 200000 units, so it is still under way at full speed.
    Frames(100);
    EXPECT_EQ(gCameraState.chaseSpeed, 800);
    EXPECT_GT(gCameraFocus[0], 0);
    EXPECT_LT(gCameraFocus[0], gCameraState.chasePoint[0]);   // the spring lags behind
}

TEST_F(CameraTest, ChaseComesToRestOnItsTarget)
{
    GameObject* o = obj_Create(okd_LOGIC);
    ASSERT_NE(o, nullptr);
    o->name = "POST";
    o->pos[0] = 300, o->pos[2] = -400;
    cam_BeginCutScene();
    cam_ChaseObject("POST");
    Frames(200);
    EXPECT_EQ(gCameraState.chasePoint[0], 300);
    EXPECT_EQ(gCameraState.chasePoint[2], -400);
    EXPECT_EQ(gCameraState.chaseSpeed, 0);   // the distance left is 0
    // The spring settles within its divisor of the point: a difference below 5 asks for no speed.
    EXPECT_NEAR(gCameraFocus[0], 300, 4);
    EXPECT_NEAR(gCameraFocus[2], -400, 4);
}

TEST_F(CameraTest, ChaseSavedFocusChasesWithTheOldLimit)
{
    const i32 here[3] = { 10000, 0, 0 };
    cam_SetFocus(here);
    cam_SaveFocus();
    const i32 away[3] = { 0, 0, 0 };
    cam_SetFocus(away);
    cam_BeginCutScene();
    cam_ChaseSavedFocus();
    // At 12 more per frame the limit of 256 is met in the 22nd frame, so 60 frames would show a
    // speed running past it.
    Frames(60);
    EXPECT_EQ(gCameraState.chaseLimit, 256);
    EXPECT_LE(gCameraState.chaseSpeed, 256);
    EXPECT_GT(gCameraState.chasePoint[0], 0);
}

TEST_F(CameraTest, FollowHeroThroughTheSpringAndAFreeCutScene)
{
    MakeHero(1000, 500, 0);
    gHeroCameraHeading = 4096 + 700;   // not masked
    cam_BeginFreeCutScene(0);
    EXPECT_EQ(gCutSceneKind, cam_CUT_FREE);
    EXPECT_EQ(gCameraMode, cam_FOLLOW);
    EXPECT_EQ(gGameMode, mode_PLAY);   // a free cut-scene leaves the mode alone
    EXPECT_EQ(gHudVisible, 1u);
    Frames(1);
    // The first frame puts the focus straight on the hero; the spring only comes into play once he
    // moves.
    EXPECT_EQ(gCameraFocus[0], 1000);
    // 4796 is masked to 700.
    EXPECT_EQ(gCameraHeading, 700);
    gHeroObject->pos[0] = 2000;
    Frames(3);
    EXPECT_EQ(gCameraFocus[0], 1000 + 200 + 200);   // divisor 5: 0, 200, 200 of the 1000
}

TEST_F(CameraTest, NegativeFreeOffsetKeepsMovingTheFocus)
{
    MakeHero(0, 0, 0);
    cam_BeginFreeCutScene(-100);
    // The negative offset holds the camera mode and is added to the focus height in each frame: 3
    // x -100 = -300.
    EXPECT_EQ(gCameraMode, cam_HOLD);
    Frames(3);
    EXPECT_EQ(gCameraFocus[1], -300);
}

// --- shakes ---------------------------------------------------------------------------------

TEST_F(CameraTest, CutSceneShakeStaysBetweenZeroAndHalfTheAmplitude)
{
    const i32 base[3] = { 5000, 6000, 7000 };
    cam_SetFocus(base);
    cam_BeginCutScene();
    cam_ShakeCutScene(1228, 1433, 20);
    for (int i = 0; i < 21; i++) {   // 20 x 1638 falls 8 short of the end
        Frames(1);
        const CamShake& s = gCameraState.cutShake;
        // The offset is added to the resting focus, not to the last shaken one; otherwise the
        // camera would drift away during the shake.
        for (int k = 0; k < 3; k++) EXPECT_EQ(gCameraFocus[k], base[k] + s.offset[k]);
        EXPECT_GE(s.offset[1], 0);
        // The first amplitude, 1228, limits the height to 614, and the second, 1433, limits x and
        // z to 716.
        EXPECT_LE(s.offset[1], 1228 / 2);
        EXPECT_GE(s.offset[0], 0);
        EXPECT_LE(s.offset[2], 1433 / 2);
    }
    EXPECT_EQ(gCameraState.cutShake.done, 1);
    for (int k = 0; k < 3; k++) EXPECT_EQ(gCameraFocus[k], base[k]);   // the envelope ends at 0
}

TEST_F(CameraTest, ShakeOfAmplitudeZeroLeavesTheFocus)
{
    const i32 base[3] = { 5000, 6000, 7000 };
    cam_SetFocus(base);
    cam_BeginCutScene();
    cam_ShakeCutScene(0, 0, 10);
    cam_Shake(0, 0, 10);
    // A 10-frame shake needs 11 frames, as 10 x 3276 is 8 short of 32768, so 12 frames run past
    // the end of both shakes.
    for (int i = 0; i < 12; i++) {
        Frames(1);
        for (int k = 0; k < 3; k++) EXPECT_EQ(gCameraFocus[k], base[k]);
    }
}

TEST_F(CameraTest, AHeldCutSceneCameraComesBackFromAGeneralShake)
{
    const i32 base[3] = { 5000, 6000, 7000 };
    cam_SetFocus(base);
    cam_BeginCutScene();
    cam_Shake(1600, 1600, 20);   // an explosion during the scene
    bool moved = false;
    for (int i = 0; i < 21; i++) {
        Frames(1);
        const CamShake& s = gCameraState.shake;
        for (int k = 0; k < 3; k++) EXPECT_EQ(gCameraFocus[k], base[k] + s.offset[k]);
        // Without this the comparison above would also hold for a shake whose offset stayed at 0.
        moved = moved || s.offset[1] != 0;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(gCameraState.shake.done, 1);
    for (int k = 0; k < 3; k++) EXPECT_EQ(gCameraFocus[k], base[k]);
}

TEST_F(CameraTest, GeneralShakeHoldsItsProgressWhilePaused)
{
    cam_Shake(800, 800, 10);
    gPauseWord = 1;
    // In this test there is no cut-scene, and cam_SetupView itself advances the general shake.
    // With the pause word set in plain play it must leave the progress alone.
    cam_SetupView();
    EXPECT_EQ(gCameraState.shake.progress, 0);
    gGameMode = mode_SEQUENCE;   // a scripted sequence shakes on
    cam_SetupView();
    // One step of a 10-frame shake: 32768 / 10 = 3276, rounded down.
    EXPECT_EQ(gCameraState.shake.progress, 3276);
    cam_BeginCutScene();   // and a cut-scene start stops it
    EXPECT_EQ(gCameraState.shake.done, 1);
}

// --- the protocol ---------------------------------------------------------------------------

TEST_F(CameraTest, ScriptedCutSceneSwitchesModeHudAndBars)
{
    GameObject* h = MakeHero(0, 0, 0);
    h->state = hst_WALK;
    cam_BeginCutScene();
    EXPECT_EQ(gGameMode, mode_SEQUENCE);
    EXPECT_EQ(gHudVisible, 0u);
    EXPECT_EQ(gCutSceneBars, 1u);
    EXPECT_EQ(h->state, hst_STAND);
    // Set in the middle of the scene, to show that the end puts the hero back to standing just as
    // the start does.
    h->state = hst_PULL;
    cam_TurnTo(45, 1);
    Frames(1);
    cam_EndCutScene();
    EXPECT_EQ(gCutSceneKind, cam_CUT_NONE);
    EXPECT_EQ(gGameMode, mode_PLAY);
    EXPECT_EQ(gHudVisible, 1u);
    EXPECT_EQ(gCutSceneBars, 0u);
    EXPECT_EQ(h->state, hst_STAND);
    EXPECT_EQ(gHeroCameraHeading, 512);   // play goes on from the last view
}

TEST_F(CameraTest, HeroHoldingABoxKeepsItsPose)
{
    GameObject* h = MakeHero(0, 0, 0);
    h->state = hst_PUSH;
    // With this bit set the start of a scene leaves the state alone, where the test above sees a
    // walking hero made to stand.
    h->flagsB = 0x2000000;
    cam_BeginCutScene();
    EXPECT_EQ(h->state, hst_PUSH);
}

TEST_F(CameraTest, EndAfterAFreeCutSceneRestoresPlay)
{
    gGameMode = mode_PLAY | mode_SEQUENCE;
    cam_BeginFreeCutScene(-1);
    cam_EndCutScene();
    EXPECT_EQ(gGameMode, mode_PLAY);
    gGameMode = mode_CONVERSATION;
    // The first end has already closed the scene, so this one must not force the mode back to
    // play.
    cam_EndCutScene();   // no cut-scene: nothing changes
    EXPECT_EQ(gGameMode, mode_CONVERSATION);
}

TEST_F(CameraTest, BeginUpgradesAFreeCutScene)
{
    cam_BeginFreeCutScene(-1);
    cam_BeginCutScene();
    EXPECT_EQ(gCutSceneKind, cam_CUT_SCRIPT);
    EXPECT_EQ(gGameMode, mode_SEQUENCE);
    // The running scene keeps its kind and its mode; a second free start must not turn it back
    // into a free one.
    cam_BeginFreeCutScene(5);   // a running cut-scene only takes the offset
    EXPECT_EQ(gCutSceneKind, cam_CUT_SCRIPT);
    EXPECT_EQ(gCameraState.freeOffset, 5);
}

TEST_F(CameraTest, UpdateOutsideACutSceneDoesNothing)
{
    const i32 p[3] = { 100, 0, 0 };
    // Counts of -1 would jump in the first update, so a camera that still stands at 0 shows that
    // the update did not run the tween.
    cam_MoveTo(p, 90, -1, -1);
    cam_Update();
    EXPECT_EQ(gCameraFocus[0], 0);
    EXPECT_EQ(gCameraHeading, 0);
}

// No object is made here, neither a named one nor a hero, so each call must return without
// changing the mode or starting the turn.
TEST_F(CameraTest, NamedMovesOfMissingObjectsDoNothing)
{
    cam_BeginCutScene();
    cam_MoveToObject("NOBODY", 90, 10, 10);
    cam_ChaseObject("NOBODY");
    cam_MoveToHero(10, 10);
    cam_TurnBehindHero(10);
    cam_FollowHero();
    EXPECT_EQ(gCameraMode, cam_HOLD);
    EXPECT_EQ(gCameraState.turn.done, 1);
}

// --- the view -------------------------------------------------------------------------------

TEST_F(CameraTest, ViewRowsAtHeadingZero)
{
    mth_InitTransformUnit();
    cam_SetupView();
    // forward (0, 2896, 2896), right (-4096, 0, 0), up (0, 2896, -2896), each times -256 / 4096.
    const i16 rows[9] = { 256, 0, 0, 0, -181, 181, 0, -181, -181 };
    for (int i = 0; i < 9; i++) EXPECT_EQ(gViewMatrix.m[i], rows[i]) << i;
    EXPECT_EQ(gViewMatrix.t[0], 0);
    EXPECT_EQ(gViewMatrix.t[2], 3523);
    // The comparison covers a whole Matrix from R onwards, so the transform unit must keep its
    // translation directly behind the rotation, in the same layout.
    EXPECT_EQ(std::memcmp(&gTransformUnit.R, &gViewMatrix, sizeof(Matrix)), 0);
    EXPECT_EQ(std::memcmp(&gViewRotMatrices[0], &gViewMatrix, sizeof(Matrix)), 0);
}

TEST_F(CameraTest, TurnedViewsFollowEveryHeading)
{
    for (int heading : { 0, 700, 1024, 3000 }) {
        cam_SetYaw(heading);
        cam_SetupView();
        Matrix turned[4];
        // Copied out because each cam_SetupView below writes the table again.
        std::memcpy(turned, gViewRotMatrices, sizeof turned);
        for (int k = 1; k < 4; k++) {
            // Headings past a full turn are masked: 3000 + 3 x 1024 = 6072 becomes 1976. Entry k
            // must match the view built directly for that heading, byte for byte.
            cam_SetYaw(heading + 1024 * k);
            cam_SetupView();
            EXPECT_EQ(std::memcmp(&turned[k], &gViewMatrix, sizeof(Matrix)), 0) << heading << " turn " << k;
        }
    }
    cam_SetYaw(4096 + 5);
    EXPECT_EQ(gCameraHeading, 5);
}

TEST_F(CameraTest, ViewportIsThePlainRectangle)
{
    cam_SetViewport(0, 0, 320, 240);
    EXPECT_EQ(gViewport[2], 320);
    EXPECT_EQ(gViewport[3], 240);
    hud_Init();   // the map change's HUD set-up uses the screen of the video mode
    EXPECT_EQ(gViewport[2], gScreenWidth);
    EXPECT_EQ(gViewport[3], gScreenHeight);
}

// One terrain cell, drawn through the view of two headings.
struct TestMesh {
    CellMesh header;
    MeshTri tris[1];
};

// Adds one textured triangle in an otherwise empty map, so that a turned view can be checked in
// the finished packets. The map and the mesh belong to the fixture, and TearDown takes them out of
// the globals.
class CameraTerrainTest : public CameraTest {
protected:
    u32 grid[24 * 24 * 2] = {};
    TestMesh mesh = {};

    void SetUp() override
    {
        CameraTest::SetUp();
        mth_InitTransformUnit();
        TransformUnit& tu = gTransformUnit;
        tu.OFX = 320, tu.OFY = 240, tu.H = 440, tu.ZSF3 = 682, tu.ZSF4 = 512;
        gScreenWidth = 640, gScreenHeight = 480;
        cam_SetViewport(0, 0, 640, 480);
        ren_Init();
        // Light tables, cell types and flags are emptied so that nothing from another test colours
        // the triangle; the expected packets show rgb=0,0,0 at its corners.
        std::memset(gCellLightTables, 0, sizeof gCellLightTables);
        std::memset(gCellTypes, 0, sizeof gCellTypes);
        gWaterPreset = nullptr;
        gTerrainVariant = 0;
        gLightingFlags = 0;
        lgt_Init();
        gMapColumns = gMapRows = 24;
        gTerrainGrid = grid;
        gViewCells = 20;
        gViewRange = (10 - 3) * 2048;
        for (i16& w : gEdgeWeights) w = 4096;
        // An offset rather than a pointer, counted from the header.
        mesh.header.tris = offsetof(TestMesh, tris);
        mesh.header.triCount = 1;
        MeshTri& t = mesh.tris[0];
        t.verts[0] = MeshVertex{ 0, 0, 0, 0, prm_GOURAUD_TEX_TRI };
        t.verts[1] = MeshVertex{ 2048, 0, 0, 0, 0 };
        t.verts[2] = MeshVertex{ 0, 0, 2048, 0, 0 };
        t.page = ren_PageWord(3, 0);
        // Mesh numbers start at 1, so mesh 1 in the cell word below is entry 0.
        gCellMeshes[0] = &mesh.header;
        grid[(9 * 24 + 9) * 2] = 1u << 22;   // cell (9, 9): mesh 1, no height, no turn
        // 20480 is where the mesh's corner (0, 0, 0) lies for cell (9, 9), which puts that corner
        // at the screen centre 320, 240.
        const i32 focus[3] = { 20480, 0, 20480 };
        cam_SetFocus(focus);
    }
    void TearDown() override
    {
        gTerrainGrid = nullptr;
        gMapColumns = gMapRows = 0;
        gCellMeshes[0] = nullptr;
        CameraTest::TearDown();
    }

    // Returns the packets of one frame as text. The buckets are emptied first so no earlier
    // picture remains, and the heading is set before the view is built, since the terrain is drawn
    // with the matrices of the last cam_SetupView. Quads are left out so that only the cell's own
    // triangle is compared.
    std::vector<std::string> CellFrom(int heading)
    {
        dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
        ren_StartFrame();
        cam_SetYaw(heading);
        cam_SetupView();
        ren_DrawTerrain();
        std::vector<std::string> out;
        for (const std::string& l : pkd_DecodeBuckets())
            if (l.find("GOURAUD_QUAD") == std::string::npos) out.push_back(l);
        return out;
    }
};

TEST_F(CameraTerrainTest, OneCellSeenFromTwoHeadings)
{
    // The cell's corner is the focus and stays at the screen centre. From heading 0 its +x edge
    // (2048 x 256 / 4096 = 128 across, 880 x 128 / 3523 = 31 pixels) lies to the right and its +z
    // edge lower down and nearer; a quarter turn brings the +x edge down and the +z edge left.
    std::vector<std::string> north = CellFrom(0);
    ASSERT_EQ(north.size(), 1u);
    // The z numbers are a quarter of the depth: 3523 / 4 = 880, and the +z corner is about 90
    // units nearer at 858. That corner also falls 880 x 90 / 3433 = 23 pixels, to y 263. The
    // bucket is the sum of the three times ZSF3 over 4096: 2618 x 682 / 4096 = 435.
    EXPECT_EQ(north[0],
              "435 GOURAUD_TEX_TRI code=0x34 flags=0x06 alpha=0 rgb=0,0,0 xy=(320,240) uv=(0,0) clut=0 rgb1=0,0,0 "
              "xy=(351,240) uv=(0,0) page=3/0 rgb2=0,0,0 xy=(320,263) uv=(0,0) z=880 z=880 z=858");
    std::vector<std::string> east = CellFrom(1024);
    ASSERT_EQ(east.size(), 1u);
    EXPECT_EQ(east[0],
              "435 GOURAUD_TEX_TRI code=0x34 flags=0x06 alpha=0 rgb=0,0,0 xy=(320,240) uv=(0,0) clut=0 rgb1=0,0,0 "
              "xy=(320,263) uv=(0,0) page=3/0 rgb2=0,0,0 xy=(289,240) uv=(0,0) z=880 z=858 z=880");
    // A picture that differed here would mean that the turned view had left something behind.
    EXPECT_EQ(CellFrom(0), north);   // back to the first heading, the first picture
}

}   // namespace
