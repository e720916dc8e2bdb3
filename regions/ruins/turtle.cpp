// regions/ruins/turtle.cpp — the giant turtles of the lake: a shell the hero stands on, wandering
// an oval round its home, fetched by a thrown fish, carrying the hero across and swimming off
// again once he has stepped down; its swimming body, bubbles and ripples.
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
#include "render/decal.h"
#include "render/model.h"
#include "world/ai.h"
#include "world/collision.h"
#include "world/lifts.h"
#include "world/object.h"
#include "world/objeffect.h"

constexpr i32 ARRIVED = 614;     // within this of a target the turtle stops
constexpr i32 ABOVE_BED = 819;   // never closer to the lake bed
constexpr i32 TARGET_ABOVE_BED = 614;
constexpr i32 NEAR_SURFACE = 800;   // ripples only this close under the surface
constexpr int TURN_RATE = 32;
constexpr i16 WANDER_SPEED = 50;
constexpr u32 BODY_MASK = 0x800000;

static int Rand12() { return mth_Rand() & 4095; }

static i32 WaterAt(const i32 pos[3], i32* ground) { return obj_GetGroundAndWater(pos, ground); }

// --- making a turtle -----------------------------------------------------------------------------

// The animated body that swims under the shell, facing the other way; null when the pool is full.
static GameObject* MakeBody(const GameObject* shell)
{
    GameObject* body = obj_Create(okd_ANIMATED);
    if (!body) return nullptr;
    body->typeMask = BODY_MASK;
    body->flagsA = (body->flagsA & ~(ofa_TERRAIN | ofa_CONTACTS)) | ofa_WALKING;
    ModelAnimState& a = body->visual.animated;
    const int set = ren_FindAnimSet("TURTLE");
    a.model = i8(set);
    a.requestedAnim = i8(ren_FindAnim(set, "TURTLESWIM"));
    a.animSpeed = 9;
    for (int k = 0; k < 3; k++) body->pos[k] = body->prevPos[k] = shell->pos[k];
    body->yaw = shell->yaw;
    body->pitch = shell->pitch;
    return body;
}

void rui_InitTurtle(GameObject* shell)
{
    TurtleArea* t = rui_Turtle(shell);
    shell->flagsA &= ~(ofa_CUTSCENE | ofa_TERRAIN | ofa_CONTACTS);
    shell->behave = rui_UpdateTurtle;
    t->body = MakeBody(shell);
    shell->colour[0] = 160, shell->colour[1] = 180, shell->colour[2] = 200;
    shell->flagsA |= ofa_LIGHTMODE;
    i32 c1[3], c2[3];
    obj_GetModelCorners(shell, c1, c2);
    const i32 min[3] = { c1[0] - 409, c1[1] - 2048, c1[2] - 409 };
    const i32 max[3] = { c2[0] + 409, c2[1] + 204, c2[2] + 409 };
    t->collider = col_AddBox(shell, min, max);
    if (t->collider) t->collider->sound = i16(snd_FindSound("SAND_WET1"));
    for (int k = 0; k < 3; k++) t->home[k] = shell->pos[k];
    t->timer = 0;
    t->state = 0;
    t->axis = i32(shell->yaw) + 1024;
    // A random start on its oval.
    rui_PickTurtleTarget(shell);
    for (int k = 0; k < 3; k++) shell->pos[k] = shell->prevPos[k] = t->target[k];
    rui_PickTurtleTarget(shell);
}

// A point of the oval round home, 8192 along the axis and 2048 across, between the bed and the
// water. The height is measured from the bed: the home's height is the water's, already counted
// in the depth.
void rui_PickTurtleTarget(GameObject* shell)
{
    TurtleArea* t = rui_Turtle(shell);
    const i32 a = ang_Sin(Rand12()) * 8192 / 4096;
    const i32 b = ang_Sin(Rand12()) * 2048 / 4096;
    const i32 s = ang_Sin(t->axis), c = ang_Cos(t->axis);
    t->target[0] = t->home[0] + (c * b + s * a) / 4096;
    t->target[2] = t->home[2] + (c * a - s * b) / 4096;
    i32 ground = 0;
    const i32 water = WaterAt(t->target, &ground);
    const i32 depth = water - ground - TARGET_ABOVE_BED;
    t->target[1] = ground + TARGET_ABOVE_BED + (depth > 0 ? i32(i64(Rand12()) * depth / 4096) : 0);
    t->distance = i16(obj_GetDistance(shell->pos, t->target));
}

// --- swimming ------------------------------------------------------------------------------------

static bool Ridden(const TurtleArea* t) { return t->collider && t->collider->rider; }

static bool Arrived(const GameObject* shell, const TurtleArea* t)
{
    return obj_GetDistance(shell->pos, t->target) < ARRIVED;
}

static void StepState(GameObject* shell, TurtleArea* t)
{
    switch (t->state) {
    case 0: shell->speed = WANDER_SPEED; break;
    case 1:
    case 3:
        if (Arrived(shell, t)) {
            shell->speed = 0;
            t->state = i16(t->state + 1);
        } else {
            shell->speed = 1;
        }
        break;
    case 2:
        if (Ridden(t)) {
            t->state = 3;
            for (int k = 0; k < 3; k++) t->target[k] = t->secondTarget[k];
        }
        break;
    case 4:
        if (!Ridden(t)) {
            rui_PickTurtleTarget(shell);
            t->timer = 0;
            t->state = 0;
        }
        break;
    default: break;
    }
}

// The surge of each stroke, 0..80 over the body's swim cycle; steady without a body.
static i16 StrokeSpeed(const TurtleArea* t)
{
    if (!t->body) return TURTLE_STEADY_STROKE;
    const ModelAnimState& a = t->body->visual.animated;
    const i32 p = ((a.keyframe + 1) * 4096 + a.phase) / 8 & 4095;
    return i16(40 - 40 * ang_Cos(p) / 4096);
}

static void Bubble(const GameObject* shell)
{
    const i32 threshold = ang_Sin(4 * i32(gWorldClock & 1023)) / 64 + 128;
    if (Rand12() >= threshold) return;
    GameObject* b = obj_Create(okd_SPRITE | obj_SPARE);
    if (!b) return;
    b->pos[0] = shell->pos[0] + ang_Sin(shell->yaw) * 2662 / 4096;
    b->pos[1] = shell->pos[1];
    b->pos[2] = shell->pos[2] - ang_Cos(shell->yaw) * 2662 / 4096;
    for (int k = 0; k < 3; k++) b->prevPos[k] = b->pos[k];
    b->flagsA = (b->flagsA & ~(ofa_TERRAIN | ofa_GROUND | ofa_GRAVITY)) | 0x64;
    SpriteAnimState& s = b->visual.sprite.anim;
    const int set = anm_FindSet("WEATHERFX");
    s.set = i8(set);
    s.anim = i8(anm_FindAnim(set, "SPLASH"));
    s.speed = 8;
    b->colour[0] = 150, b->colour[1] = 180, b->colour[2] = 250;
    b->blend = 1;
    const u16 size = u16(300 + (mth_Rand() & 255));
    b->scale[0] = b->scale[1] = b->scale[2] = size;
    b->behave = rui_UpdateSplash;
}

// A ripple behind the turtle at that distance, turned that far from its heading.
static void Ripple(const GameObject* shell, i32 water, i32 behind, i32 turn)
{
    const i32 h = i32(shell->yaw) + turn;
    const i32 at[3] = { shell->pos[0] - ang_Sin(h) * behind / 4096, water, shell->pos[2] + ang_Cos(h) * behind / 4096 };
    const u16 w = u16(60 + (mth_Rand() & 255)), d = u16(60 + (mth_Rand() & 255));
    Decal* r = dcl_Create(at, ren_FindTextureRect("FX_WATER_RIPPLE"), u16(Rand12()), w, d, dcf_GROWING);
    if (!r) return;
    r->colour[0] = 0x70, r->colour[1] = 0x70, r->colour[2] = 0xC0;   // the colour word 0x1C07070
    r->blend = 1;
    r->life = i16(800 + (mth_Rand() & 255));
}

// Two ripples at the end of each stroke, while the turtle swims near the surface.
static void Ripples(const GameObject* shell, const TurtleArea* t, i32 water)
{
    if (shell->pos[1] <= water - NEAR_SURFACE || !t->body) return;
    const ModelAnimState& a = t->body->visual.animated;
    if (a.keyframe != 2 || a.phase <= 3200) return;
    Ripple(shell, water, 2048 + (mth_Rand() & 1023), -(300 + (mth_Rand() & 127)));
    Ripple(shell, water, 2048 + (mth_Rand() & 511), 300 + (mth_Rand() & 127));
}

void rui_UpdateTurtle(GameObject* shell)
{
    TurtleArea* t = rui_Turtle(shell);
    i32 ground = 0;
    const i32 water = WaterAt(shell->pos, &ground);
    t->home[1] = water;
    StepState(shell, t);
    if (shell->speed != 0) shell->speed = StrokeSpeed(t);
    t->timer += frm_ScaleToZero(shell->speed);
    if (t->timer > t->distance) {
        t->timer = 0;
        if (t->state == 0) rui_PickTurtleTarget(shell);
    }
    obj_TurnTowards(shell, ai_GetHeading(shell->pos, t->target), TURN_RATE);
    const i32 dy = t->target[1] - shell->pos[1];
    if (dy > 102 || dy < -102) shell->pos[1] += frm_ScaleToZero(dy / 64);
    if (ground > shell->pos[1] - ABOVE_BED && ground < water) shell->pos[1] = ground + ABOVE_BED;
    if (GameObject* body = t->body) {
        for (int k = 0; k < 3; k++) body->pos[k] = shell->pos[k];
        body->yaw = u16(shell->yaw + 2048);
        body->pitch = shell->pitch;
    }
    Bubble(shell);
    Ripples(shell, t, water);
}

// A bubble rises, wobbling, and bursts just under the surface.
void rui_UpdateSplash(GameObject* bubble)
{
    bubble->pos[1] += frm_ScaleToZero(48 + (mth_Rand() & 127));
    bubble->pos[0] += frm_ScaleToZero(ang_Sin(Rand12()) / 32);
    bubble->pos[2] -= frm_ScaleToZero(ang_Cos(Rand12()) / 32);
    if (bubble->pos[1] >= WaterAt(bubble->pos, nullptr) - 256) bubble->flagsA |= ofa_REMOVED;
}
