// regions/volcano/gates.cpp — the volcano's objects that move by themselves or on a script's
// request: the lock gates that swing a quarter turn and back, the turning prisms, the rams, the
// village lift and the flipper of the ball table.
#include <cstring>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/model.h"
#include "world/collision.h"
#include "world/lifts.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/verbs.h"

constexpr i32 SWING_END = 4096;
constexpr i32 SWING_RATE = 32;
constexpr i32 QUARTER_TURN = 1024;
constexpr i32 PRISM_RATE = 8;
constexpr i32 RAM_REACH = 7168;
constexpr i32 RAM_RATE = 44;
constexpr i32 RAM_A_RATE = 22;
constexpr i32 RAM_A_WIDEN = 614;
constexpr i32 LIFT_TRAVEL = 10240;
constexpr i32 LIFT_WIDEN_X = 614, LIFT_WIDEN_Z = 1433;
constexpr u8 LIFT_PARKED = 2;
constexpr i32 FLIP_OUT_RATE = 64, FLIP_BACK_RATE = 500, FLIP_END = 8191;
constexpr u32 MOVED_FLAGS = ofa_GRAVITY | ofa_CONTACTS | ofa_TERRAIN;

static void BoxSound(BoxCollider* box, const char* sound)
{
    if (box) box->sound = i16(snd_FindSound(sound));
}

// --- lock gates --------------------------------------------------------------------------------

static bool RowIs(const GameObject* obj, const char* key)
{
    return obj->objectType && obj->objectType->key && std::strcmp(obj->objectType->key, key) == 0;
}

void vlc_InitLock(GameObject* obj)
{
    obj->flagsB |= ofb_TERRAINLIT;
    obj->flagsA &= ~(ofa_CONTACTS | ofa_TERRAIN);
    VolcanoLockArea* l = vlc_Area<VolcanoLockArea>(obj);
    *l = {};
    l->homeAngles[0] = obj->yaw, l->homeAngles[1] = obj->pitch, l->homeAngles[2] = obj->roll;
    obj->behave = RowIs(obj, "V_SCHLEUSE1") ? vlc_SwingLockOut : RowIs(obj, "V_SCHLEUSE4") ? vlc_SwingLockIn : vlc_HoldLock;
}

// Out to the home heading plus turn and back, each half in 128 frames.
static void Swing(GameObject* gate, i32 turn)
{
    VolcanoLockArea* l = vlc_Area<VolcanoLockArea>(gate);
    if (l->swingPhase > 1) return;
    l->swingTimer += frm_Scale(SWING_RATE);
    const bool reached = l->swingTimer >= SWING_END;
    if (reached) l->swingTimer = SWING_END;
    const i32 t = l->swingPhase == 0 ? l->swingTimer : SWING_END - l->swingTimer;
    if (reached) l->swingPhase ^= 1;
    const u32* h = l->homeAngles;
    obj_LerpRotation(gate, t, i32(h[0]), i32(h[1]), i32(h[2]), i32(h[0]) + turn, i32(h[1]), i32(h[2]));
    if (l->swingTimer == SWING_END) l->swingTimer = 0;
}

void vlc_SwingLockOut(GameObject* gate) { Swing(gate, -QUARTER_TURN); }
void vlc_SwingLockIn(GameObject* gate) { Swing(gate, QUARTER_TURN); }
void vlc_HoldLock(GameObject*) {}

// --- prisms ------------------------------------------------------------------------------------

// Arms a turn / count apart, each a box that turns with the prism.
static void InitPrism(GameObject* obj, const u16* offsets, int count)
{
    obj->flagsA &= ~(ofa_CONTACTS | ofa_TERRAIN);
    obj->flagsB |= ofb_TERRAINLIT;
    obj->behave = vlc_TurnPrism;
    const i32 min[3] = { -1024, 0, 0 }, max[3] = { 1024, 5120, 6144 };
    for (int i = 0; i < count; i++)
        if (BoxCollider* arm = col_AddBox(obj, min, max)) arm->headingOffset = offsets[i];
}

void vlc_InitPrism3(GameObject* obj)
{
    static const u16 kArms[3] = { 0, 1365, 2730 };
    InitPrism(obj, kArms, 3);
}

void vlc_InitPrism4(GameObject* obj)
{
    static const u16 kArms[4] = { 0, 1024, 2048, 3072 };
    InitPrism(obj, kArms, 4);
}

void vlc_TurnPrism(GameObject* prism) { prism->yaw = u16(prism->yaw + frm_Scale(PRISM_RATE)); }

// --- rams --------------------------------------------------------------------------------------

static VolcanoRamArea* InitRamArea(GameObject* obj)
{
    obj->flagsA &= ~MOVED_FLAGS;
    obj->range = 0;
    VolcanoRamArea* r = vlc_Area<VolcanoRamArea>(obj);
    *r = {};
    for (int k = 0; k < 3; k++) r->homePos[k] = r->endPos[k] = obj->pos[k];
    return r;
}

// Out and back once per half turn of the phase: sin 0 and sin 2048 are both home.
static void RunRam(GameObject* ram, VolcanoRamArea* r, i32 rate)
{
    r->rampPhase = (r->rampPhase + frm_Scale(rate)) & 2047;
    const i32* a = r->homePos;
    const i32* b = r->endPos;
    obj_LerpPosition(ram, ang_Sin(r->rampPhase), a[0], a[1], a[2], b[0], b[1], b[2]);
}

void vlc_InitRam(GameObject* obj)
{
    VolcanoRamArea* r = InitRamArea(obj);
    obj->behave = vlc_UpdateRam;
    r->endPos[0] += obj->yaw >= 2048 ? RAM_REACH : -RAM_REACH;
    i32 c1[3], c2[3];
    obj_GetModelCorners(obj, c1, c2);
    col_AddBox(obj, c1, c2);
}

// It waits for the hero's z alone, then shoots out and back without end.
void vlc_UpdateRam(GameObject* ram)
{
    VolcanoRamArea* r = vlc_Area<VolcanoRamArea>(ram);
    if (!r->rampStarted) {
        if (!gHeroObject) return;
        r->rampPhase = gHeroObject->pos[2] - ram->pos[2] - RAM_REACH;
        if (r->rampPhase >= 1) return;
        r->rampPhase = 0;
        r->rampStarted = 1;
    }
    RunRam(ram, r, RAM_RATE);
}

void vlc_InitRamA(GameObject* obj)
{
    VolcanoRamArea* r = InitRamArea(obj);
    obj->behave = vlc_UpdateRamA;
    const i32 h = obj->yaw;
    r->endPos[0] = obj->pos[0] - ((ang_Sin(h) * 6144) >> 12);
    r->endPos[2] = obj->pos[2] + ((ang_Cos(h) * 3) >> 1);
    // Rams at different heights run out of step.
    r->rampPhase = obj->pos[1] >> 2;
    i32 c1[3], c2[3];
    obj_GetModelCorners(obj, c1, c2);
    const i32 min[3] = { c1[0] - RAM_A_WIDEN, c1[1] - RAM_A_WIDEN, c1[2] }, max[3] = { c2[0] + RAM_A_WIDEN, c2[1], c2[2] };
    BoxSound(col_AddBox(obj, min, max), "STONE1");
}

void vlc_UpdateRamA(GameObject* ram) { RunRam(ram, vlc_Area<VolcanoRamArea>(ram), RAM_A_RATE); }

// --- the village lift --------------------------------------------------------------------------

// A long way down, parked until a script unlocks it.
void vlc_InitShachLift(GameObject* obj)
{
    obj_InitLift(obj);
    LiftArea& l = obj->area.lift;
    l.endB[1] = obj->pos[1] - LIFT_TRAVEL;
    if (BoxCollider* box = l.box) {
        i32 c1[3], c2[3];
        obj_GetModelCorners(obj, c1, c2);
        const i32 min[3] = { c1[0] - LIFT_WIDEN_X, c1[1], c1[2] - LIFT_WIDEN_Z };
        const i32 max[3] = { c2[0] + LIFT_WIDEN_X, c2[1], c2[2] + LIFT_WIDEN_Z };
        for (int k = 0; k < 3; k++) box->min[k] = min[k], box->max[k] = max[k];
        BoxSound(box, "METAL1");
    }
    l.state = LIFT_PARKED;
}

// --- the flipper -------------------------------------------------------------------------------

// The pose is the blend from key frame 0 to key frame 1; nothing advances it but a flip.
void vlc_InitFlipper(GameObject* obj)
{
    obj->behave = vlc_UpdateFlipper;
    obj->flagsA |= ofa_TERRAIN;
    ModelAnimState& a = obj->visual.animated;
    const int set = ren_FindAnimSet("FLIPPER");
    a.model = i8(set);
    a.requestedAnim = a.playingAnim = i8(ren_FindAnim(set, "FLIPPER_PLAY"));
    a.keyframe = 1, a.prevKeyframe = 0;
    a.phase = 0;
    a.onAnimEnd = nullptr;
    a.animSpeed = 0;
    a.phaseStep = 0;
    VolcanoFlipperArea* f = vlc_Area<VolcanoFlipperArea>(obj);
    *f = {};
    i32 c1[3], c2[3];
    obj_GetModelCorners(obj, c1, c2);
    f->flipMaxZ = c2[2];
    f->box = col_AddBox(obj, c1, c2);
    BoxSound(f->box, "METAL1");
}

// 64 frames out, about 9 back; the box gives way on z as the flipper swings out.
void vlc_UpdateFlipper(GameObject* flipper)
{
    ModelAnimState& a = flipper->visual.animated;
    a.keyframe = 1, a.prevKeyframe = 0;
    VolcanoFlipperArea* f = vlc_Area<VolcanoFlipperArea>(flipper);
    if (!f->flipRequest) return;
    f->flipTimer += frm_Scale(f->flipTimer < 4096 ? FLIP_OUT_RATE : FLIP_BACK_RATE);
    if (f->flipTimer > FLIP_END) f->flipTimer = FLIP_END;
    const i32 out = ang_Sin((f->flipTimer / 4) & 4095);
    // A whole 4096 would let the engine step on to the next key frame.
    a.phase = i16(out < 4096 ? out : 4095);
    if (f->box) f->box->max[2] = f->flipMaxZ - out;
    if (f->flipTimer == FLIP_END) f->flipRequest = 0, f->flipTimer = 0;
}
