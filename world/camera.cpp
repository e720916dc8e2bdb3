// world/camera.cpp — the view every drawer reads, and the cut-scene camera: tweens of point and
// heading, zoom, turn, chase and follow springs, the two shakes and the cut-scene protocol.
#include "world/camera.h"

#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/transform.h"
#include "foundation/units.h"
#include "hero/controller.h"
#include "hero/hero.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "ui/hud.h"
#include "world/object.h"
#include "world/scriptmove.h"
#include "world/verbs.h"

// Holds the view as a focus point, a heading, a height and a distance, and turns these into the
// matrices the drawers read. The calls that start a move only record it in gCameraState and
// gCutSceneFollower; cam_Update carries it out step by step, and only while a cut-scene is on.
// Each update runs the current mode (tween, chase or follow) first, then the turn and the zoom,
// which can overwrite its result, then the shake, and ends in cam_SetupView. Headings count 4096
// to the full circle, and 4096 also stands for 1.0 in directions and frame steps.
i32 gCameraHeading;
i32 gCameraFocus[3] = {};
i32 gDepthOffset = 3523;
i32 gCameraDistance = 256;
// The vertical part of the look direction, against a horizontal part of length 4096: 4096 looks
// along a 45-degree slope.
i32 gCameraHeight = 4096;
int gCameraMode = cam_HOLD;
Matrix gViewMatrix = {};
Matrix gViewRotMatrices[4] = {};
i32 gViewport[4] = { 0, 0, 640, 480 };
int gCutSceneKind = cam_CUT_NONE;
CamFollower gCutSceneFollower = {};
CameraState gCameraState = {};

constexpr u32 HERO_GRAB_BITS = 0xA000000;   // flags B of a hero holding a crate or a box: keeps its pose
// Limit and gain of the chase speed, in world units per full frame: from rest the limit is reached
// after 67 frames.
constexpr i32 CHASE_LIMIT = 800;
constexpr i32 CHASE_ACCELERATION = 12;

// --- the ease -------------------------------------------------------------------------------

// Cosine ease: 0 at progress 0, 8192 at the end.
static i32 EaseWeight(i32 progress) { return ang_Sin((progress >> 4) - 1024) + 4096; }

// Coordinates can be large: the products are taken in 64 bits.
static i32 EaseBlend(i32 from, i32 to, i32 progress)
{
    // The two weights add up to 8192, hence the shift by 13. At progress 16384 the angle is 0 and
    // both weights are 4096, the midpoint. At the end the weight of `from` is 0, so the result is
    // exactly `to`.
    i32 s = ang_Sin((progress >> 4) - 1024);
    return (i32)(((i64)from * (4096 - s) >> 13) + ((i64)to * (4096 + s) >> 13));
}

// Same curve as EaseBlend, but from a start and a signed difference, so a heading can pass through
// 0 or make more than a full turn; callers mask the result.
static i32 EaseDelta(i32 from, i32 delta, i32 progress)
{
    return (i32)(from + ((i64)delta * EaseWeight(progress) >> 13));
}

// Rise and fall of the shakes: 0, 4096 half-way, 0 again.
static i32 Envelope(i32 progress) { return ang_Sin((progress >> 4) & 4095); }

// Progress per frame step of 4096 for a count of frames; counts of 0 or less count as 1.
static i32 SpeedFor(int frames) { return CAM_PROGRESS_END / (frames < 1 ? 1 : frames); }

// Returns 1 when the progress has reached its end.
static int Advance(i32* progress, i32 speed)
{
    // A frame step of 4096 adds the whole speed, 2048 half of it. The clamp matters: past the end
    // the sine curves would turn back, and the equality test below would miss the end.
    i64 p = *progress + ((i64)speed * gFrameStep >> 12);
    *progress = (i32)(p > CAM_PROGRESS_END ? CAM_PROGRESS_END : p);
    return *progress == CAM_PROGRESS_END;
}

// The mask brings negative angles into range: -90 gives -1024, which becomes 3072, the same as 270
// degrees.
static i32 HeadingFromDegrees(int deg) { return (i32)(((i64)(deg % 360) * 4096 / 360) & 4095); }

// Signed turn to add to `from`, taking the shorter way round: from 4000 to 100 it is +196, since
// 4196 & 4095 is 100.
static i32 ShortestTurn(i32 from, i32 to)
{
    i16 d;
    cam_GetAngleDelta((i16)from, (i16)to, &d);
    return d;
}

// --- the view -------------------------------------------------------------------------------

void cam_SetFocus(const i32 point[3])
{
    for (int k = 0; k < 3; k++) gCameraFocus[k] = point[k];
}
void cam_SetYaw(int yaw) { gCameraHeading = yaw & 4095; }
void cam_SetDistance(int distance) { gCameraDistance = distance; }
void cam_SetHeight(int height) { gCameraHeight = height; }
void cam_SetViewport(int x, int y, int width, int height)
{
    gViewport[0] = x, gViewport[1] = y, gViewport[2] = width, gViewport[3] = height;
}

// The arguments are swapped on purpose of the callee's order: mth_GetAngleDiff takes the target
// angle first.
void cam_GetAngleDelta(i16 from, i16 to, i16* out) { mth_GetAngleDiff(to, from, out); }

// Random offsets between 0 and half the current amplitude, vertical first.
static void DrawShakeOffsets(CamShake* s)
{
    // With ampY 100 half-way through, the envelope is 4096 and halfY is 50, so the vertical offset
    // falls between 0 and 49. At either end of the shake the offsets are 0.
    i32 e = Envelope(s->progress);
    i64 y = (i64)s->ampY * e, xz = (i64)s->ampXZ * e;
    i64 halfY = (y >> 12) - (y >> 13), halfXZ = (xz >> 12) - (xz >> 13);
    s->offset[1] = (i32)((mth_Rand() & 4095) * halfY >> 12);
    s->offset[0] = (i32)((mth_Rand() & 4095) * halfXZ >> 12);
    s->offset[2] = (i32)((mth_Rand() & 4095) * halfXZ >> 12);
}

// The old offset is left in place: during a cut-scene it is still part of the focus, and
// cam_Update needs it to take it off again.
static void StartShake(CamShake* s, int ampY, int ampXZ, int frames)
{
    s->ampY = ampY;
    s->ampXZ = ampXZ;
    s->speed = SpeedFor(frames);
    s->progress = 0;
    s->done = 0;
}

// Offsets are drawn even when the progress is held. The step that sets done draws at the end of
// the envelope, so a shake that runs out leaves offsets of 0 behind.
static void StepShake(CamShake* s, bool advance)
{
    if (advance) s->done = (u8)Advance(&s->progress, s->speed);
    DrawShakeOffsets(s);
}

void cam_Shake(int ampY, int ampXZ, int frames) { StartShake(&gCameraState.shake, ampY, ampXZ, frames); }

static void NormalizeSafely(const i32 in[3], i32 out[3])
{
    i32 v[3];
    mth_ShiftDownVector(in, v);
    gm_NormalizeVector(v, out);
}

// The view turned by `turn` quarters: rows right, up and forward, scaled by -distance.
static void BuildTurnedView(int turn, Matrix* m)
{
    // Each quarter turn is 1024. The horizontal part of `look` has length 4096 whatever the
    // heading, so height alone sets the slope.
    int h = (gCameraHeading + 1024 * turn) & 4095;
    const i32 look[3] = { ang_Sin(h), gCameraHeight, ang_Cos(h) };
    const i32 vertical[3] = { 0, 4096, 0 };
    i32 forward[3], right[3], up[3], c[3];
    NormalizeSafely(look, forward);
    // The order matters: right is built from forward and the vertical, then up from right and
    // forward, which makes the three axes perpendicular.
    gm_CrossProduct(forward, vertical, c);
    NormalizeSafely(c, right);
    gm_CrossProduct(right, forward, c);
    NormalizeSafely(c, up);

    Matrix rotation = {};
    for (int col = 0; col < 3; col++) {
        rotation.m[col] = (i16)right[col];
        rotation.m[3 + col] = (i16)up[col];
        rotation.m[6 + col] = (i16)forward[col];
    }
    Matrix scale = {};
    // The distance acts as a scale, while the depth offset in t[2] stays fixed. Its negative has
    // to fit in 16 bits.
    scale.m[0] = scale.m[4] = scale.m[8] = (i16)-gCameraDistance;
    mth_ComposeMatrix(&scale, &rotation, m);
    m->t[0] = 0;
    m->t[1] = 0;
    m->t[2] = gDepthOffset;
}

void cam_SetupView()
{
    CamShake* s = &gCameraState.shake;
    if (!s->done) {
        // A pause outside a sequence holds the shake's progress, but new offsets are still drawn
        // at that strength.
        bool paused = gPauseWord != 0 && !(gGameMode & mode_SEQUENCE);
        StepShake(s, !paused);
        // The offset goes into the focus itself. In a cut-scene the next cam_Update subtracts it;
        // the matrices below do not contain the focus.
        for (int k = 0; k < 3; k++) gCameraFocus[k] += s->offset[k];
    }
    for (int k = 0; k < 4; k++) BuildTurnedView(k, &gViewRotMatrices[k]);
    // Entry 0 is the unturned view; it also becomes the current transform and gViewMatrix.
    gTransformUnit.R = gViewRotMatrices[0];
    gViewMatrix = gViewRotMatrices[0];
}

// --- the moves of the cut-scene camera ------------------------------------------------------

static void StartTween(const i32 point[3], i32 heading, int framesPos, int framesYaw)
{
    // Start values are taken from the live camera, so a new tween can replace a running one
    // without a jump. The target point is copied: an object that moves later is not followed.
    CamTween* t = &gCameraState.tween;
    gCameraMode = cam_TWEEN;
    t->startHeading = gCameraHeading;
    t->targetHeading = heading;
    t->headingDelta = (i16)ShortestTurn(t->startHeading, heading);
    for (int k = 0; k < 3; k++) t->startPoint[k] = gCameraFocus[k], t->targetPoint[k] = point[k];
    t->pointSpeed = SpeedFor(framesPos);
    t->headingSpeed = SpeedFor(framesYaw);
    // -1 jumps on that axis alone.
    t->pointProgress = framesPos == -1 ? CAM_PROGRESS_END : 0;
    // Progress already at the end makes the first step land on the target heading. With both
    // counts at -1, animate is 0 and StepTween sets the targets directly.
    t->headingProgress = framesYaw == -1 ? CAM_PROGRESS_END : 0;
    t->done = 0;
    t->animate = framesPos != -1 || framesYaw != -1;
}

void cam_MoveTo(const i32 point[3], int yawDeg, int framesPos, int framesYaw)
{
    StartTween(point, HeadingFromDegrees(yawDeg), framesPos, framesYaw);
}

void cam_MoveToObject(const char* name, int yawDeg, int framesPos, int framesYaw)
{
    // An unknown name leaves the camera and its mode as they were.
    GameObject* o = obj_FindByName(name, 0);
    if (o) StartTween(o->pos, HeadingFromDegrees(yawDeg), framesPos, framesYaw);
}

void cam_MoveToHero(int framesPos, int framesYaw)
{
    if (!gHeroObject) return;
    // Back to where the camera looked before the previous tween.
    StartTween(gHeroObject->pos, gCameraState.tween.startHeading, framesPos, framesYaw);
}

static void StartZoom(i32 height, i32 distance, int frames)
{
    CamZoom* z = &gCameraState.zoom;
    z->startHeight = gCameraHeight;
    z->heightDelta = height - gCameraHeight;
    z->startDistance = gCameraDistance;
    z->distanceDelta = distance - gCameraDistance;
    z->speed = SpeedFor(frames);
    z->progress = 0;
    z->done = 0;
}

void cam_ZoomTo(int height, int distance, int frames)
{
    // -1 keeps the current value, since its difference becomes 0.
    StartZoom(height == -1 ? gCameraHeight : height, distance == -1 ? gCameraDistance : distance, frames);
}

// Returns to the height and distance saved by StartCutScene. The steps run only during a
// cut-scene, so this has to finish before cam_EndCutScene.
void cam_ZoomBack(int frames) { StartZoom(gCameraState.savedHeight, gCameraState.savedDistance, frames); }

static void StartTurn(i32 delta, int frames)
{
    CamTurn* t = &gCameraState.turn;
    t->startHeading = gCameraHeading;
    t->headingDelta = delta;
    t->speed = SpeedFor(frames);
    t->progress = 0;
    t->done = 0;
}

// Goes the shorter way, so at most half a circle; cam_TurnBy keeps the full amount, and 720
// degrees gives 8192, two whole turns.
void cam_TurnTo(int yawDeg, int frames) { StartTurn(ShortestTurn(gCameraHeading, HeadingFromDegrees(yawDeg)), frames); }

void cam_TurnBy(int deg, int frames) { StartTurn((i32)((i64)deg * 4096 / 360), frames); }

void cam_TurnBehindHero(int frames)
{
    if (!gHeroObject) return;
    // The wanted heading is -2048 minus the hero's yaw: yaw 0 gives -180 degrees, heading 2048.
    // Passing through whole degrees rounds the heading to steps of about 11 units.
    int deg = (((-2048 - (int)gHeroObject->yaw) * 360) >> 12) % 360;
    cam_TurnTo(deg, frames);
}

void cam_ShakeCutScene(int ampY, int ampXZ, int frames) { StartShake(&gCameraState.cutShake, ampY, ampXZ, frames); }

// --- chase and follow -----------------------------------------------------------------------

static void SetSpring(CamFollower* f, i32 xz, i32 y, const i32 at[3])
{
    // Both horizontal axes share one divisor. Acceleration divisors of 0 let the velocity change
    // at once, and a period of 1 samples the target on each call.
    f->divisor[0] = xz, f->divisor[1] = y, f->divisor[2] = xz;
    f->accelDivisor[0] = f->accelDivisor[1] = f->accelDivisor[2] = 0;
    f->samplePeriod = 1;
    cam_ResetFollower(f, at, nullptr);
}

void cam_SaveFocus()
{
    for (int k = 0; k < 3; k++) gCameraState.savedFocus[k] = gCameraFocus[k];
}

void cam_ChaseSavedFocus()
{
    gCameraMode = cam_CHASE;
    // Chase point, speed, limit and spring are not set here but stay as cam_ChaseObject left them,
    // so the camera heads back from where that chase had got to.
    gCameraState.target = gCameraState.savedFocus;
}

void cam_SetFollowDamping(int xz, int y)
{
    // Read only when a chase or follow starts, so call this first. StartCutScene puts back 5 and
    // 8.
    gCameraState.followXZ = xz;
    gCameraState.followY = y;
}

void cam_ChaseObject(const char* name)
{
    GameObject* o = obj_FindByName(name, 0);
    if (!o) return;
    CameraState* c = &gCameraState;
    // Keeps a pointer, not a copy, so the chase tracks the moving object, which has to exist for
    // as long as it is the target.
    c->target = o->pos;
    gCameraMode = cam_CHASE;
    c->chaseSpeed = 0;
    c->chaseLimit = CHASE_LIMIT;
    // Chase point and spring both start at the present focus, so the camera sets off without a
    // jump.
    for (int k = 0; k < 3; k++) c->chasePoint[k] = gCameraFocus[k];
    SetSpring(&gCutSceneFollower, c->followXZ, c->followY, c->chasePoint);
}

void cam_FollowHero()
{
    if (!gHeroObject) return;
    gCameraMode = cam_FOLLOW;
    gCameraState.target = gHeroObject->pos;
    // The spring starts on the hero, not at the present focus, so the view cuts to him at the next
    // update.
    SetSpring(&gCutSceneFollower, gCameraState.followXZ, gCameraState.followY, gHeroObject->pos);
}

// Puts the spring at rest at `pos`, or at the origin when it is null. Divisors and sample period
// are left alone; SetSpring fills them.
void cam_ResetFollower(CamFollower* f, const i32 pos[3], const i32 vel[3])
{
    for (int k = 0; k < 3; k++) {
        f->velocity[k] = 0;
        f->desiredVelocity[k] = vel ? vel[k] : 0;
        f->position[k] = f->sampledTarget[k] = pos ? pos[k] : 0;
    }
    f->stepCounter = 0;
}

void cam_UpdateFollower(CamFollower* f, const i32 target[3], i32 out[3], int deadZone)
{
    // Between samples, or with a null target, the spring keeps heading for the last sampled point.
    if (++f->stepCounter >= f->samplePeriod) {
        if (target)
            for (int k = 0; k < 3; k++) f->sampledTarget[k] = target[k];
        f->stepCounter = 0;
    }
    for (int k = 0; k < 3; k++) {
        // With target 100, start 0, divisor 5 and no dead zone, successive calls give 0, 20, 40,
        // 56. Inside the dead zone the whole remaining distance becomes the velocity. Division
        // drops fractions, so with no dead zone the spring can rest up to divisor - 1 units short.
        i64 want = (i64)f->sampledTarget[k] - f->position[k];
        // A divisor of 0 from a script counts as 1.
        if ((want < 0 ? -want : want) > deadZone) want /= f->divisor[k] > 0 ? f->divisor[k] : 1;
        f->desiredVelocity[k] = (i32)want;
    }
    // The velocity found in one step moves the spring in the next.
    for (int k = 0; k < 3; k++) {
        f->position[k] += f->velocity[k];
        out[k] = f->position[k];
    }
    for (int k = 0; k < 3; k++) {
        i32 desired = f->desiredVelocity[k], a = f->accelDivisor[k];
        if (!a) {
            f->velocity[k] = desired;
            continue;
        }
        // The extra 1 keeps the velocity changing when desired / a rounds to 0.
        i32 step = (desired / a < 0 ? -(desired / a) : desired / a) + 1;
        if (f->velocity[k] < desired) f->velocity[k] += step;
        if (f->velocity[k] > desired) f->velocity[k] -= step;
    }
}

// --- the per-frame steps --------------------------------------------------------------------

static void StepTween()
{
    CamTween* t = &gCameraState.tween;
    // A finished tween no longer writes focus or heading, which leaves both free for the other
    // moves.
    if (t->done) return;
    if (!t->animate) {
        gCameraHeading = t->targetHeading & 4095;
        for (int k = 0; k < 3; k++) gCameraFocus[k] = t->targetPoint[k];
        t->done = 1;
        return;
    }
    int pointDone = Advance(&t->pointProgress, t->pointSpeed);
    int headingDone = Advance(&t->headingProgress, t->headingSpeed);
    // Point and heading run at their own speeds; the tween ends when the slower one has arrived.
    t->done = (u8)(pointDone && headingDone);
    for (int k = 0; k < 3; k++) gCameraFocus[k] = EaseBlend(t->startPoint[k], t->targetPoint[k], t->pointProgress);
    gCameraHeading = EaseDelta(t->startHeading, t->headingDelta, t->headingProgress) & 4095;
}

static void StepChase()
{
    CameraState* c = &gCameraState;
    if (!c->target) return;
    c->chaseSpeed += (CHASE_ACCELERATION * gFrameStep) >> 12;
    if (c->chaseSpeed > c->chaseLimit) c->chaseSpeed = c->chaseLimit;
    i32 delta[3], unit[3] = { 0, 0, 0 };
    // Two stages: the chase point runs at the target with growing speed, and the spring then
    // trails the chase point, which softens start and stop.
    for (int k = 0; k < 3; k++) delta[k] = (i32)((i64)c->target[k] - c->chasePoint[k]);
    u32 d = gm_FastLength3D(delta);
    if (d) NormalizeSafely(delta, unit);   // a point already reached has no direction
    // Cutting the speed to the remaining distance keeps a full frame from overshooting. On arrival
    // it drops to 0 and has to build up again.
    if ((i64)d < c->chaseSpeed) c->chaseSpeed = (i32)d;
    for (int k = 0; k < 3; k++) c->chasePoint[k] += (i32)((i64)gFrameStep * ((i64)c->chaseSpeed * unit[k] >> 12) >> 12);
    cam_UpdateFollower(&gCutSceneFollower, c->chasePoint, gCameraFocus, 0);
}

static void StepFollow()
{
    if (gCameraState.target) cam_UpdateFollower(&gCutSceneFollower, gCameraState.target, gCameraFocus, 0);
}

static void StepTurn()
{
    CamTurn* t = &gCameraState.turn;
    if (t->done) return;
    t->done = (u8)Advance(&t->progress, t->speed);
    gCameraHeading = EaseDelta(t->startHeading, t->headingDelta, t->progress) & 4095;
}

static void StepZoom()
{
    CamZoom* z = &gCameraState.zoom;
    if (z->done) return;
    z->done = (u8)Advance(&z->progress, z->speed);
    gCameraHeight = EaseDelta(z->startHeight, z->heightDelta, z->progress);
    gCameraDistance = EaseDelta(z->startDistance, z->distanceDelta, z->progress);
}

void cam_Update()
{
    if (gCutSceneKind == cam_CUT_NONE) return;
    CameraState* c = &gCameraState;
    switch (gCameraMode) {
    case cam_TWEEN: StepTween(); break;
    case cam_CHASE: StepChase(); break;
    case cam_FOLLOW: StepFollow(); break;
    default: break;
    }
    if (gCutSceneKind == cam_CUT_FREE) {
        // In follow mode the spring has just rewritten the focus, so this offset does not pile up
        // from frame to frame.
        gCameraFocus[1] += c->freeOffset;
        gCameraHeading = gHeroCameraHeading & 4095;
    }
    // Both shakes' offsets of the previous frame come off again, so a held camera does not creep.
    for (int k = 0; k < 3; k++) gCameraFocus[k] -= c->cutShake.offset[k] + c->shake.offset[k];
    cam_StepMoves();
    // Runs after the mode step, so a turn in progress overrides the heading of a tween or of the
    // hero's camera.
    StepTurn();
    StepZoom();
    if (!c->cutShake.done) StepShake(&c->cutShake, true);
    hero_SnapCamera();
    // Added after the moves, so they work on a focus without this shake; the offset is kept for
    // the subtraction in the next update.
    for (int k = 0; k < 3; k++) gCameraFocus[k] += c->cutShake.offset[k];
    cam_SetupView();
}

// --- the cut-scene protocol -----------------------------------------------------------------

// What both kinds of cut-scene start with.
static void StartCutScene(int kind)
{
    CameraState* c = &gCameraState;
    // Saved before any zoom of the scene, for cam_ZoomBack.
    c->savedHeight = gCameraHeight;
    c->savedDistance = gCameraDistance;
    cam_ClearMoves();
    gCutSceneKind = kind;
    gCameraMode = cam_HOLD;
    c->target = nullptr;
    c->followXZ = 5;
    c->followY = 8;
}

void cam_BeginCutScene()
{
    CamShake* shake = &gCameraState.shake;
    // Stopping the shake early means clearing its offsets too: cam_Update subtracts them on each
    // frame, and with done set nothing would draw new ones, so the focus would drift.
    shake->done = 1;
    shake->offset[0] = shake->offset[1] = shake->offset[2] = 0;
    // A second call within a scripted scene must not reach StartCutScene, which would save the
    // zoomed view and drop the running moves. A free scene, however, is taken over.
    if (gCutSceneKind == cam_CUT_SCRIPT) return;
    gGameMode = (gGameMode & ~mode_PLAY) | mode_SEQUENCE;
    StartCutScene(cam_CUT_SCRIPT);
    if (gHeroObject && !(gHeroObject->flagsB & HERO_GRAB_BITS)) gHeroObject->state = hst_STAND;
    gHudVisible = 0;
    gCutSceneBars = 1;
}

void cam_BeginFreeCutScene(int yOffset)
{
    CameraState* c = &gCameraState;
    // Stored before the test, so a call during a running cut-scene changes the offset and nothing
    // else.
    c->freeOffset = yOffset;
    if (gCutSceneKind != cam_CUT_NONE) return;
    StartCutScene(cam_CUT_FREE);
    // Keeps a turn, zoom or shake left unfinished by an earlier scene from going on in this one.
    c->turn.done = c->zoom.done = c->cutShake.done = 1;
    // A negative offset leaves the camera in hold mode, without a target.
    if (yOffset >= 0 && gHeroObject) {
        gCameraMode = cam_FOLLOW;
        c->target = gHeroObject->pos;
        SetSpring(&gCutSceneFollower, 5, 8, gHeroObject->pos);
    }
}

void cam_EndCutScene()
{
    if (gCutSceneKind == cam_CUT_NONE) return;
    // From here cam_Update does nothing, so unfinished moves stop where they are; height and
    // distance are not restored.
    gCutSceneKind = cam_CUT_NONE;
    gGameMode = (gGameMode & ~mode_SEQUENCE) | mode_PLAY;
    // cam_BeginCutScene leaves a hero who holds something in his pose, so a push or pull may still
    // be set here.
    if (gHeroObject && (gHeroObject->state == hst_PUSH || gHeroObject->state == hst_PULL))
        gHeroObject->state = hst_STAND;
    gHudVisible = 1;
    gCutSceneBars = 0;
    // Play goes on from the cut-scene's last view.
    gHeroCameraHeading = gCameraHeading;
}
