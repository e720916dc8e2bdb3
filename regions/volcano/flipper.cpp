// regions/volcano/flipper.cpp — the ball table of the outer volcano: the flipper kicks a ball over
// six junctions whose reflectors the hero has turned; it must drop into three holes in order, each
// solved hole starting a platform, while a dead end or the table's edge blows it up.
#include <initializer_list>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/experience.h"
#include "regions/volcano/volcano.h"
#include "render/light.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/objtype.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/verbs.h"

// Runs one ball at a time over a table of numbered track points. vlc_StartFlipperBall opens the
// cut scene, sets off the flipper and the kick, then hands the ball to vlc_UpdateFlipperBall and
// the camera to vlc_FollowFlipperBall. Those two do not call one another: the camera routine polls
// the ball's speed and heading and the saved count of solved holes to learn how the roll went,
// then spawns the next ball and ends the cut scene. The current ball is shared through
// gVolcanoFlipperGame and fetched with vlc_FlipperBall.
VolcanoFlipperGame gVolcanoFlipperGame;

// Indexed by junction, reflector bit and incoming direction, it gives the outgoing direction,
// which then picks a point in kVolcanoTargetTable. At junction 0 a ball with direction 0 leaves
// with 3 when the bit is 0 and heads for point 0, a dead end; with the bit set it leaves with 1
// and heads for point 12, which is junction 1.
const u8 kVolcanoTurnTable[6][2][4] = {
    { { 3, 0, 0, 0 }, { 1, 0, 0, 0 } }, { { 3, 2, 1, 0 }, { 1, 0, 3, 0 } }, { { 3, 0, 0, 0 }, { 1, 0, 0, 2 } },
    { { 0, 0, 1, 0 }, { 0, 0, 3, 2 } }, { { 0, 0, 3, 0 }, { 0, 0, 0, 0 } }, { { 3, 2, 0, 0 }, { 0, 0, 0, 0 } },
};
// Values are track point numbers: 2 to 4 are holes, 11 to 16 junctions, and 0, 1 and 6 dead ends.
const u8 kVolcanoTargetTable[6][4] = {
    { 0, 12, 0, 0 }, { 16, 4, 15, 11 }, { 6, 16, 14, 3 }, { 13, 15, 1, 2 }, { 12, 0, 0, 14 }, { 0, 0, 12, 13 },
};

static const i32 kPlatformViews[3][3] = { { 136888, 6758, 68075 }, { 126730, 6758, 76206 }, { 101867, 6758, 61317 } };
static const i32 kStartView[3] = { 54374, 8192, 66744 };
// Names, views and waits are all indexed by solved holes minus one, so the first solved hole
// starts PLATFORM3 and waits 9000 ms.
static const char* const kPlatforms[3] = { "PLATFORM3", "PLATFORM2", "PLATFORM1" };
static const int kPlatformWaits[3] = { 9000, 4000, 3000 };

constexpr int START_POINT = 10, KICK_POINT = 5, SOUND_JUNCTION = 16, FIRST_JUNCTION = 11, JUNCTIONS = 6;
constexpr int FIRST_HOLE = 2;
constexpr i32 SUNK_Y = 7782;
constexpr i32 ROLL_HEIGHT_10 = 12288;   // the ball's centre stands 1228.8 over the ground
constexpr i32 JUNCTION_REACH_10 = 8192;   // 819.2
// Has to stay wider than the junction reach of 819.2: it keeps a ball that was just turned from
// being turned again before it has left the junction.
constexpr i32 PASSED_REACH = 3072;
constexpr i32 DEAD_END_REACH = 1024, EDGE_REACH = 1433;
constexpr i32 FALL_DEPTH = 3072, FALL_LANDING = 1024;
constexpr i16 START_SPEED = 573;
constexpr u32 ROLLING_FLAGS = ofa_WALKING | ofa_SOUND;
constexpr u32 SUNK_FLAGS = ofa_LIGHTMODE;   // and nothing else: it lies still
constexpr int BONUS = 8000;

static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }

static SoundChannel* PlayAt(const i32 pos[3], const char* sound, i16 pitch = 4096, SoundChannel** bind = nullptr)
{
    const int index = snd_FindSound(sound);
    return index >= 0 ? snd_PlaySound(index, pitch, -1, -1, sndf_3D, pos, bind) : nullptr;
}

static bool Within(const i32 a[3], const i32 b[3], i32 reach) { return obj_GetDistance(a, b) <= reach; }
// Closer than a tenth-unit reach.
static bool Closer10(const i32 a[3], const i32 b[3], i32 reach10) { return i64(obj_GetDistance(a, b)) * 10 < reach10; }
// y plus tenths, truncated toward zero.
static i32 Raised10(i32 y, i32 tenths) { return i32((i64(y) * 10 + tenths) / 10); }

// A saved count may hold anything: three holes at most are solved.
int vlc_BallsPlaced()
{
    // Read as signed, a stored 200 becomes -56 and counts as 0, while 100 is cut to 3. Callers use
    // the result as a table index, so the range matters.
    const i8 placed = i8(gVolcanoState.ballsPlaced);
    return placed < 0 ? 0 : placed > 3 ? 3 : placed;
}

GameObject* vlc_FlipperBall()
{
    VolcanoFlipperGame& g = gVolcanoFlipperGame;
    // The pointer may outlast the ball it was set for, so the serial noted at spawn must still
    // match and the ball must not be flagged as removed. Callers have to cope with null.
    if (g.ball && (g.ball->serial != g.ballSerial || (g.ball->flagsA & ofa_REMOVED))) g.ball = nullptr;
    return g.ball;
}

static void StopRolling(GameObject* ball)
{
    if (ball->sound) snd_StopChannel(ball->sound);
    ball->sound = nullptr;
}

static void LayBall(GameObject* ball, int kind)
{
    const VolcanoBallKind& k = kVolcanoBallKinds[kind];
    for (int c = 0; c < 3; c++) ball->colour[c] = k.colour[c], vlc_BallArea(ball)->glow[c] = k.glow[c];
    ball->blend = 1;
}

void vlc_SpawnFlipperBall(int zero)
{
    if (zero != 0) return;
    VolcanoFlipperGame& g = gVolcanoFlipperGame;
    // Dropping the pointer leaves a sunk ball lying in its hole with its own glow behaviour; once
    // three holes are solved no new ball takes its place.
    g.ball = nullptr;
    const int placed = vlc_BallsPlaced();
    if (placed >= 3) return;
    const u16 angles[3] = { 0, 1024, 0 };
    GameObject* ball = obj_Spawn("V_KUGEL", kVolcanoTrackPoints[START_POINT], angles);
    if (!ball) return;
    ball->name = kVolcanoBallKinds[placed].name;
    VolcanoBallArea* a = vlc_BallArea(ball);
    a->spinRate = 100;
    // No junction passed yet, which switches off the early return in vlc_UpdateFlipperBall.
    a->lastJunction = -1;
    LayBall(ball, placed);
    g.ball = ball;
    g.ballSerial = ball->serial;
}

// --- the start and the kick --------------------------------------------------------------------

void vlc_StartFlipperBall(int step)
{
    StepRoutine self = vlc_StartFlipperBall;
    const i32* junction5 = kVolcanoTrackPoints[SOUND_JUNCTION];
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveTo(kStartView, 150, 180, 30);
        After(self, 10, 800);
        break;
    case 10: {
        PlayAt(junction5, "MOVE", 2048);
        GameObject* flipper = obj_FindByName("VUL FLIPPER 2", 0);
        // The behaviour is compared first because the object's area may be read as a flipper's
        // only if it is one.
        if (flipper && flipper->behave == vlc_UpdateFlipper) vlc_Area<VolcanoFlipperArea>(flipper)->flipRequest = 1;
        // The lift starts 950 ms from here and ends 600 ms later, at 1550, so it is over before
        // step 20 sets the ball rolling at 2000.
        tim_Add(vlc_KickFlipperBall, 950, 0);
        After(self, 20, 2000);
        break;
    }
    case 20:
        PlayAt(junction5, "BALLHIT");
        if (GameObject* ball = vlc_FlipperBall()) {
            ball->sound = PlayAt(junction5, "ROLL", 4096, &ball->sound);
            ball->speed = START_SPEED;
            ball->yaw = 0;
            ball->behave = vlc_UpdateFlipperBall;
            ball->flagsA |= ROLLING_FLAGS;
        }
        // Called even without a ball: the camera routine then runs on through steps 20 and 40 to
        // its end, which closes the cut scene opened in step 0.
        vlc_FollowFlipperBall(0);
        break;
    default: break;
    }
}

void vlc_KickFlipperBall(int step)
{
    GameObject* ball = vlc_FlipperBall();
    switch (step) {
    case 0:
        // Negative lifts the ball, just as the positive 100 given in vlc_CheckFlipperHole sinks
        // it.
        if (ball) ball->fallSpeed = -100;
        tim_Add(vlc_KickFlipperBall, 100, 10);
        tim_Add(vlc_KickFlipperBall, 600, 20);
        break;
    case 10: PlayAt(kVolcanoTrackPoints[KICK_POINT], "MOVE"); break;
    case 20:
        if (ball) ball->fallSpeed = 0;
        break;
    default: break;
    }
}

// --- the rolling ball --------------------------------------------------------------------------

static void Explode(GameObject* ball, int fireballs, int smoke)
{
    if (GameObject* blast = obj_SpawnExplosion(ball->pos, fireballs, smoke)) blast->flagsA |= ofa_CUTSCENE;
    PlayAt(ball->pos, "EXPLO01", i16(3584 + (mth_Rand() & 1023)));
    StopRolling(ball);
    ball->flagsA |= ofa_REMOVED;
    // The empty pointer tells vlc_FollowFlipperBall that the ball is lost, so it passes over the
    // platform scene.
    if (gVolcanoFlipperGame.ball == ball) gVolcanoFlipperGame.ball = nullptr;
}

// The ground under the ball, and the smoke it raises there.
static void FollowGround(GameObject* ball, const i32 contact[3], i32 ground)
{
    // Compared in tenths to keep the .8 of the rolling height. Over ground at 8192 the ball rests
    // at 9420: from 9500 it drops by 50 to 9450 and 9400, where its underside is below the ground,
    // and is then set back to 9420.
    if (i64(ground) * 10 >= i64(ball->pos[1]) * 10 - ROLL_HEIGHT_10)
        ball->pos[1] = Raised10(ground, ROLL_HEIGHT_10);
    else
        ball->pos[1] -= 50;
    VolcanoFlipperGame& g = gVolcanoFlipperGame;
    g.smoke -= frm_Scale(16);
    if (g.smoke > 0) return;
    // Adding the interval instead of setting it carries the overshoot into the next puff, so the
    // average rate holds when frames are long.
    g.smoke += 32;
    GameObject* puff = obj_CreateSmokePuff(contact, 200, 160);
    if (!puff) return;
    puff->flagsA |= 0x40;
    puff->colour[0] = 64, puff->colour[1] = 56, puff->colour[2] = 16;
    puff->blend = 1;
    puff->fallSpeed = 0;
}

void vlc_UpdateFlipperBall(GameObject* ball)
{
    VolcanoBallArea* a = vlc_BallArea(ball);
    const i32(*points)[3] = kVolcanoTrackPoints;
    if (!a->fallHeight && !a->sinking) ball->roll = u16(ball->roll + a->spinRate);
    // Until the ball is more than 3072 from the junction that last turned it, only the spin above
    // is updated; dead ends, edges, holes and ground are not looked at.
    if (a->lastJunction >= 0 && a->lastJunction < JUNCTIONS &&
        Within(ball->pos, points[FIRST_JUNCTION + a->lastJunction], PASSED_REACH))
        return;
    for (int deadEnd : { 0, 6, 1 })
        if (Within(ball->pos, points[deadEnd], DEAD_END_REACH)) {
            Explode(ball, 1, 0);
            return;
        }
    if (!a->fallHeight)
        for (int edge : { 7, 8, 9 })
            if (Within(ball->pos, points[edge], EDGE_REACH)) {
                // Serves as both flag and measure: zero means not falling, otherwise it is the
                // height where the fall began. The test above keeps a later frame from overwriting
                // it.
                a->fallHeight = ball->pos[1];
                ball->roll = u16(-1024);
                StopRolling(ball);
                break;
            }
    const i32 ground = obj_GetGroundHeight(ball->pos);
    a->ground = ground;
    if (a->fallHeight) {
        // Both conditions must hold: a ball that left the edge at 8000 has to be down to 4928 or
        // lower and also within 1024 of the ground.
        if (a->fallHeight - ball->pos[1] >= FALL_DEPTH && ball->pos[1] - ground <= FALL_LANDING) {
            Explode(ball, 3, 5);
            return;
        }
        ball->fallSpeed = i16(ball->fallSpeed + frm_Scale(20));
    }
    for (int hole = FIRST_HOLE; hole < FIRST_HOLE + 3; hole++) vlc_CheckFlipperHole(hole, ball);
    if (a->sinking && ball->pos[1] <= SUNK_Y) {
        // At rest in its hole, glowing.
        ball->flagsA = SUNK_FLAGS;
        ball->behave = vlc_DrawBallGlow;
        ball->fallSpeed = 0;
        a->sinking = 0;
        if (const GameObject* d = gVolcanoDungeon.reflectors[3]) {
            PlayAt(d->pos, "BURN");
            PlayAt(d->pos, "BALLHIT");
        }
        return;
    }
    const i32 contact[3] = { ball->pos[0], Raised10(ball->pos[1], -ROLL_HEIGHT_10), ball->pos[2] };
    for (int j = 0; j < JUNCTIONS; j++) {
        // Junctions are measured from the contact point under the ball, whereas holes are measured
        // from its centre.
        if (!Closer10(contact, points[FIRST_JUNCTION + j], JUNCTION_REACH_10)) continue;
        a->lastJunction = i8(j);
        const int bit = (gVolcanoState.reflectorTurns >> j) & 1;
        a->direction = kVolcanoTurnTable[j][bit][a->direction & 3];
        ball->yaw = u16(ai_GetHeading(ball->pos, points[kVolcanoTargetTable[j][a->direction]]));
        // A junction costs an eighth of the speed, in whole numbers: 573 becomes 502, then 440.
        // The spin slows alike, from 100 to 88 to 77.
        ball->speed = i16(ball->speed - ball->speed / 8);
        a->spinRate -= a->spinRate / 8;
        PlayAt(points[j], "BALLHIT");
    }
    if (!a->fallHeight && !a->sinking) FollowGround(ball, contact, ground);
}

void vlc_CheckFlipperHole(int point, GameObject* ball)
{
    const int hole = point - FIRST_HOLE;
    if (!ball || hole < 0 || hole > 2) return;
    const i32* at = kVolcanoTrackPoints[point];
    if (!Closer10(ball->pos, at, JUNCTION_REACH_10)) return;
    Light*& light = gVolcanoDungeon.holeLights[hole];
    const int placed = vlc_BallsPlaced();
    // Holes count only in order, so the number already solved must equal this hole's index. The
    // zero speed set here is what the camera routine waits for. While the ball sinks it is tested
    // again, but the count has moved on and the light is null, so nothing more happens.
    if (placed == hole) {
        gVolcanoState.ballsPlaced = u8(placed + 1);
        ball->speed = 0;
        for (int k = 0; k < 3; k++) ball->pos[k] = at[k];
        ball->roll = u16(-1024);
        ball->fallSpeed = 100;
        vlc_BallArea(ball)->sinking = 1;
        if (light) lgt_Free(light);
        light = nullptr;
        StopRolling(ball);
    } else if (light && !(light->flags & lgf_IGNORED)) {
        // The wrong hole flickers dark for a moment.
        light->flags |= lgf_IGNORED;
        // The flag just set also bars this branch, so a ball lingering over the hole queues one
        // timer and not one per frame.
        tim_Add(vlc_RelightHole, 400, hole);
    }
}

void vlc_RelightHole(int hole)
{
    if (hole < 0 || hole > 2) return;
    // Looked up afresh, since the hole may have been solved and its light freed during the 400 ms.
    if (Light* light = gVolcanoDungeon.holeLights[hole]) light->flags = 0;
}

// Replaces the rolling update once the ball is sunk, so a solved ball is no longer tested against
// junctions or holes. The colour is the one LayBall stored in the ball's area.
void vlc_DrawBallGlow(GameObject* ball)
{
    const i32 at[3] = { ball->pos[0], ball->pos[1] + 1638, ball->pos[2] };
    const u8* glow = vlc_BallArea(ball)->glow;
    gVolcanoCalls.drawGlow(at, 500, glow[0], glow[1], glow[2], 1, 0);
}

// --- the camera after the ball -----------------------------------------------------------------

void vlc_FollowFlipperBall(int step)
{
    StepRoutine self = vlc_FollowFlipperBall;
    VolcanoFlipperGame& g = gVolcanoFlipperGame;
    GameObject* ball = vlc_FlipperBall();
    const int placed = vlc_BallsPlaced();
    switch (step) {
    case 0:
        if (ball) cam_ChaseObject(ball->name);
        After(self, 10, 100);
        break;
    case 10:
        // Repeats step 10 every 100 ms while the ball moves; a stopped or lost ball leads to step
        // 20 after two seconds.
        After(self, ball && ball->speed != 0 ? 10 : 20, ball && ball->speed != 0 ? 100 : 2000);
        if (ball && ball->yaw != g.lastHeading) {
            // Converts 4096 units per turn to degrees: a yaw of 1024 gives 90. The last heading is
            // kept so that the turn is not started again on each poll.
            cam_TurnTo(ball->yaw * 360 / 4096, 100);
            g.lastHeading = ball->yaw;
        }
        break;
    case 20:
        if (!ball) {
            After(self, 40, 1000);
        } else if (placed >= 1 && ball->speed == 0) {
            // A stopped ball with at least one solved hole means that it sank, and placed - 1 is
            // then the hole just solved.
            cam_MoveTo(kPlatformViews[placed - 1], 300, 60, 60);
            After(self, 30, 2000);
        } else {
            After(self, 40, 100);
        }
        break;
    case 30:
        if (placed >= 1) {
            obj_StartPlatformByName(kPlatforms[placed - 1]);
            After(self, 40, kPlatformWaits[placed - 1]);
        } else {
            After(self, 40, 0);
        }
        break;
    case 40:
        obj_ToggleAllByName("START");
        // Lost and sunk balls both arrive here. The spawn reads the count again, so a lost ball is
        // replaced by the same kind and a sunk one by the next.
        vlc_SpawnFlipperBall(0);
        cam_MoveToHero(60, 60);
        After(self, -1, 3000);
        break;
    default:
        if (step > 40 || step == -1) {
            // Tested at the very end, after the third platform has had its time on screen.
            if (placed >= 3) hero_AddExperience(-BONUS, 0);
            cam_EndCutScene();
        }
        break;
    }
}
