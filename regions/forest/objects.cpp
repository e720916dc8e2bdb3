// regions/forest/objects.cpp — the forest's scenery objects: the guardian's face and arm, the gate
// wings, the bandit wheels of the betting game, the magic crystal, the fog patches, the magic
// flower's light wisps, the leaf trap and the lever.
#include <cstring>

#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "regions/forest/forest.h"
#include "render/model.h"
#include "render/particle.h"
#include "render/anim.h"
#include "render/screenfx.h"
#include "world/collision.h"
#include "world/crystals.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/traps.h"
#include "world/verbs.h"

// Sets up and animates the forest's scenery. Each Init function fills the object's raw area,
// viewed as its own struct through a size-checked cast, and installs the update that reads it. The
// Set functions find objects by name and check the installed behaviour first, because that is what
// tells which struct the area holds. The three wheels also share sound channels and a round
// counter, and the fog patches share one fade value, so these objects depend on each other's
// updates.
template <typename T>
static T* AreaOf(GameObject* o)
{
    static_assert(sizeof(T) <= sizeof(ObjectClassArea));
    return reinterpret_cast<T*>(o->area.raw);
}

// Counts the wheels set up so far; modulo 3 it gives each its slot, so the order of creation
// matters.
u8 gBanditCount;
u8 gBanditRound;
SoundChannel* gBanditMagicSound;
SoundChannel* gBanditWheelSound;
// The volume the magic sound started with, kept because the fades scale from it while the
// channel's own volume changes.
i32 gBanditMagicVolume;
// 0 means no fade is running; it then climbs from 1 to 32768, where the fog is black.
i32 gFogFade;
// Current positions of the three wisps, rewritten on each wisp update.
i32 gForestLightWisps[3][3];

static i32 RandIn(i32 lo, i32 hi) { return lo + mth_RandBelow(hi - lo + 1); }

// --- the guardian's face and arm -----------------------------------------------------------------

GuardFaceArea* frs_GuardFace(GameObject* obj) { return AreaOf<GuardFaceArea>(obj); }

// These index both the models array and kModels in frs_InitGuardFace, so the three must keep the
// same order.
constexpr int FACE_PLAIN = 0, FACE_A = 1, FACE_O = 2, FACE_EVIL = 3, FACE_BLINK = 4;

// A model of the level by name, -1 when the level has none of that name.
static i16 LevelModel(const char* name)
{
    // The table ends at its first null name or at its full size. The renderer is asked only for
    // names seen here.
    for (int i = 0; i < MODEL_TABLE_SIZE && gModelNames[i]; i++)
        if (std::strncmp(gModelNames[i], name, MODEL_NAME_SIZE) == 0) return (i16)ren_FindModel(name);
    return -1;
}

void frs_InitGuardFace(GameObject* obj)
{
    GuardFaceArea* f = frs_GuardFace(obj);
    static const char* const kModels[5] = { "FGUARDFACE", "FGUARDFACE_A", "FGUARDFACE_O", "FGUARDFACE_EVIL",
                                            "FGUARDFACE_BLINK" };
    for (int i = 0; i < 5; i++) f->models[i] = LevelModel(kModels[i]);
    f->timer = 0;
    f->mode = 0;
    obj->behave = frs_UpdateGuardFace;
}

// A face model the level lacks leaves the one shown.
static void ShowFace(GameObject* obj, int which, i32 ticks)
{
    GuardFaceArea* f = frs_GuardFace(obj);
    const i16 m = f->models[which];
    if (m >= 0) obj->visual.rigid.model = m;
    f->timer = mth_ClampS16(ticks);
}

// Nothing happens until the timer drops below zero; then the mode picks the next face and how long
// it stays. Mode 0 alternates a long plain face with a short blink, mode 1 shows the evil face
// once and returns to 0, and mode 2 swaps random talking faces until the mode is changed.
void frs_UpdateGuardFace(GameObject* obj)
{
    GuardFaceArea* f = frs_GuardFace(obj);
    f->timer = mth_ClampS16((i32)f->timer - frm_Ticks());
    if (f->timer >= 0) return;
    switch (f->mode) {
    case 0:
        if (obj->visual.rigid.model != f->models[FACE_PLAIN])
            ShowFace(obj, FACE_PLAIN, RandIn(4095, 4606));
        else
            ShowFace(obj, FACE_BLINK, RandIn(255, 510));
        break;
    case 1:
        ShowFace(obj, FACE_EVIL, RandIn(4095, 4606));
        f->mode = 0;
        break;
    case 2: {
        static const int kTalk[3] = { FACE_PLAIN, FACE_A, FACE_O };
        ShowFace(obj, kTalk[mth_RandBelow(3)], RandIn(63, 190));
        break;
    }
    default: break;
    }
}

void frs_SetGuardFaceMode(const char* name, int mode)
{
    GameObject* obj = obj_FindByName(name, 0);
    if (!obj || obj->behave != frs_UpdateGuardFace) return;
    frs_GuardFace(obj)->mode = (u8)mode;
    // Without this the new mode would wait for the current face to run out, which can take up to
    // 4606 ticks.
    frs_GuardFace(obj)->timer = 0;
}

void frs_InitGuardianArm(GameObject* obj)
{
    obj->behave = frs_GuardianArmIdle;
    const int set = ren_FindAnimSet("GUARDIANL");
    obj->visual.animated.model = (i8)set;
    obj->visual.animated.requestedAnim = (i8)ren_FindAnim(set, "GUARDIANL_HOLD");
    obj->visual.animated.animSpeed = 8;
    AreaOf<GuardianArmArea>(obj)->raised = 0;
    i32 lo[3], hi[3];
    obj_GetModelCorners(obj, lo, hi);
    // Extends the blocking box by 4096 on y beyond the model.
    lo[1] -= 4096;
    col_AddBox(obj, lo, hi);
}

// Empty because the arm needs no work per frame: frs_RaiseGuardianArm makes its one change.
void frs_GuardianArmIdle(GameObject*) {}

void frs_RaiseGuardianArm(const char* name)
{
    GameObject* obj = obj_FindByName(name, 0);
    if (!obj || obj->kind != okd_ANIMATED) return;
    obj->visual.animated.requestedAnim = (i8)ren_FindAnim(obj->visual.animated.model, "GUARDIANL_UP");
    obj->visual.animated.phase = 0;
    // The box goes as soon as the arm starts to rise, not when the animation ends.
    col_RemoveBox(obj);
    AreaOf<GuardianArmArea>(obj)->raised = 1;
}

// --- gate wings ----------------------------------------------------------------------------------

GateWingArea* frs_GateWing(GameObject* obj) { return AreaOf<GateWingArea>(obj); }

// A yaw of 2048 or more marks the right wing. While the gate is shut the left wing's box,
// stretched by 4096 on x, does the blocking and the right one's is off. Placed and open poses are
// both stored, so the swing can be worked out from blend alone.
void frs_InitGateWing(GameObject* obj)
{
    GateWingArea* g = frs_GateWing(obj);
    *g = GateWingArea{};
    obj->flagsA &= ~ofa_GROUND;
    i32 lo[3], hi[3];
    obj_GetModelCorners(obj, lo, hi);
    const i32 min[3] = { lo[0] - 409, lo[1] - 2048, -1024 }, max[3] = { hi[0] + 409, hi[1], 1024 };
    g->box = col_AddBox(obj, min, max);
    g->speed = 400;
    g->placed[0] = obj->yaw, g->placed[1] = obj->pitch, g->placed[2] = obj->roll;
    g->placedX = obj->pos[0];
    g->placedY = obj->pos[1];
    g->right = obj->yaw >= 2048;
    if (g->right) {
        if (g->box) g->box->disabled = 1;
        g->open[0] = (u16)(obj->yaw + 750), g->open[1] = (u16)(obj->pitch + 250);
        g->openX = obj->pos[0] + 1843;
    } else {
        if (g->box) g->box->min[0] -= 4096;
        g->open[0] = (u16)(obj->yaw - 960), g->open[1] = (u16)(obj->pitch - 150);
        g->openX = obj->pos[0] - 1228;
    }
    g->open[2] = obj->roll;
    obj->behave = frs_UpdateGateWing;
}

// State 1 swings and state 2 is done; in other states the wing stays put. If frm_Scale(400) gives
// 400, the swing takes eleven updates.
void frs_UpdateGateWing(GameObject* obj)
{
    GateWingArea* g = frs_GateWing(obj);
    if (g->state != 1) return;
    if (!g->started) {
        // This part must run once only, since a second pass would shrink the left box by another
        // 4096. Each wing now gets a box of its own size.
        g->started = 1;
        if (g->box && g->box->owner == obj) {
            if (g->right)
                g->box->disabled = 0;
            else
                g->box->min[0] += 4096;
        }
    }
    g->blend += frm_Scale(g->speed);
    if (g->blend >= 4096) {
        g->blend = 4096;
        g->state = 2;
    }
    // Angles blend the short way round from the placed to the open pose.
    auto near = [](int from, int to) { return from + (i16)(u16)(to - from); };
    // For a left wing placed at yaw 0 the open yaw is stored as 64576, the unsigned form of -960.
    // Read back as a signed difference it is -960 again, so the wing turns 960 and not many times
    // round.
    obj_LerpRotation(obj, g->blend, g->placed[0], g->placed[1], g->placed[2], near(g->placed[0], g->open[0]),
                     near(g->placed[1], g->open[1]), g->open[2]);
    obj->pos[0] = g->placedX + (i32)(((i64)(g->openX - g->placedX) * g->blend) >> 12);
    // The shake is added to the placed height, not to the current one, so it does not accumulate.
    obj->pos[1] = g->placedY + (mth_Rand() & 255);   // it shakes while it swings
}

// All wings of that name are set. Blend is left alone, so an open wing given state 1 again just
// returns to state 2 at the same pose.
void frs_SetGateWingState(const char* name, int state)
{
    for (GameObject* obj = obj_FindByName(name, 0); obj; obj = obj_FindByName(name, 1))
        if (obj->behave == frs_UpdateGateWing) frs_GateWing(obj)->state = (u8)state;
}

// --- bandit wheels -------------------------------------------------------------------------------

BanditArea* frs_Bandit(GameObject* obj) { return AreaOf<BanditArea>(obj); }

constexpr i32 BANDIT_FACE = 1365;   // the three faces of a wheel lie this far apart on its pitch

void frs_InitBandit(GameObject* obj)
{
    BanditArea* b = frs_Bandit(obj);
    *b = BanditArea{};
    b->slot = (u8)(gBanditCount % 3);
    gBanditCount++;
    b->start = obj->pitch;
    b->target = (b->slot + gBanditRound) * BANDIT_FACE;
    obj->behave = frs_UpdateBandit;
    obj->draw = frs_DrawBandit;
}

void frs_EmitBanditSparkle(GameObject* obj)
{
    Particle* p = prt_Create(1);
    if (!p) return;
    for (int k = 0; k < 3; k++) p->pos[k] = obj->pos[k];
    p->life = 22000;
    p->fadeSpeed = 840;
    // The sparks leave in a direction taken from the wheel's pitch, so the spray turns with it.
    const i32 s = ang_Sin(obj->pitch), c = ang_Cos(obj->pitch);
    p->vx = (i16)(s / 64), p->vy = (i16)(-s / 64), p->vz = (i16)(-c / 64);
    p->colour[0] = (u8)(100 + (mth_Rand() & 127));
    p->colour[1] = (u8)(100 + (mth_Rand() & 63));
    p->colour[2] = (u8)(200 - (mth_Rand() & 127));
    p->sprite = anm_FindSprite("DUSTSTAR_BLUE");
}

static void SetVolume(SoundChannel* ch, i64 v) { snd_ModifyChannel(ch, 0, (int)(v < 0 ? 0 : v), -1); }

// Mode 1 or 2 starts a spin that lasts 4096 ticks, after which the wheel returns to mode 0 by
// itself. Slot 0 handles the sounds for all three, and slot 2 advances the round.
void frs_UpdateBandit(GameObject* obj)
{
    BanditArea* b = frs_Bandit(obj);
    if (b->mode != 1 && b->mode != 2) return;
    // The target is chosen only when the spin starts, so switching between modes 1 and 2 during it
    // changes nothing.
    if (!b->spinning) {
        b->spinning = 1;
        b->frames = 0;
        if (b->slot == 0) {
            snd_PlaySound(snd_FindSound("MAGIC"), 4096, -1, -1, sndf_3D, obj->pos, &gBanditMagicSound);
            snd_PlaySound(snd_FindSound("WHEEL"), 4096, -1, -1, sndf_3D, obj->pos, &gBanditWheelSound);
            gBanditMagicVolume = gBanditMagicSound ? gBanditMagicSound->volume : 0;
        }
        if (b->mode == 1)
            b->target = (gBanditRound + b->slot + (b->slot == 1 ? mth_RandBelow(4) : 0)) * BANDIT_FACE;
        else
            b->target = gBanditRound * BANDIT_FACE;
    }
    b->blend += frm_Ticks();
    if (b->blend > 4096) b->blend = 4096;
    const i32 t = b->blend;
    // The target is not folded into one turn but the start is, so later rounds spin further: round
    // 7 aims for 9555, more than two turns. The sine term grows to 32 at the end, so a target of
    // 1365 stops at 1397.
    const i64 pitch = b->start + (((i64)(b->target - b->start) * t) >> 12) + (ang_Sin(t / 4) * 32 >> 12);
    obj->pitch = (u16)(pitch & 4095);
    if (b->frames % 16 == 8) frs_EmitBanditSparkle(obj);
    b->frames++;
    if (b->slot == 0) {
        const i64 vol = gBanditMagicVolume;
        // The magic sound rises over the first 512 ticks and fades through the second half; the
        // wheel sound fades in the last 512. At 256 and at 3072 ticks the magic is at half volume.
        if (t < 512) SetVolume(gBanditMagicSound, t * vol / 512);
        if (t > 2048) SetVolume(gBanditMagicSound, (4096 - t) * vol / 2048);
        if (t > 3584) SetVolume(gBanditWheelSound, (4096 - t) * vol / 512);
    }
    if (t < 4096) return;
    b->start = obj->pitch;
    b->blend = 0;
    b->mode = 0;
    b->spinning = 0;
    // One step per spin, taken by one wheel only. The others read the round when they start, so
    // all three must have started before slot 2 finishes.
    if (b->slot == 2) gBanditRound++;
    snd_StopChannel(gBanditMagicSound);
    snd_StopChannel(gBanditWheelSound);
}

void frs_DrawBandit(GameObject* obj)
{
    BanditArea* b = frs_Bandit(obj);
    if (b->mode == 0) return;
    // Blend times 8 passes through eight turns in a spin, and the absolute value makes that
    // sixteen pulses between 10 and 1034.
    const i32 s = ang_Sin(8 * b->blend);
    scrfx_DrawGlowAt(obj->pos, (u32)(10 + (s < 0 ? -s : s) / 4), 40, 100, 120, 9, 7);
}

void frs_SetBanditMode(const char* name, int mode)
{
    for (GameObject* obj = obj_FindByName(name, 0); obj; obj = obj_FindByName(name, 1))
        if (obj->behave == frs_UpdateBandit) frs_Bandit(obj)->mode = (u8)mode;
}

// Gives -1 when the first object of that name is missing or no wheel. A wheel reads 0 again once
// its spin has ended.
int frs_GetBanditMode(const char* name)
{
    GameObject* obj = obj_FindByName(name, 0);
    return obj && obj->behave == frs_UpdateBandit ? frs_Bandit(obj)->mode : -1;
}

// --- the crystal, the fog and the wisps ----------------------------------------------------------

void frs_InitMagicCrystal(GameObject* obj)
{
    obj->colour[0] = obj->colour[1] = obj->colour[2] = 200;
    obj->behave = frs_UpdateMagicCrystal;
}

void frs_UpdateMagicCrystal(GameObject* obj) { obj->yaw = (u16)((obj->yaw + frm_Scale(60)) & 4095); }

static i32 AbsSin(i32 a)
{
    const i32 s = ang_Sin(a);
    return s < 0 ? -s : s;
}

void frs_InitFogPatch(GameObject* obj)
{
    FogPatchArea* f = AreaOf<FogPatchArea>(obj);
    obj->colour[0] = 60, obj->colour[1] = 120, obj->colour[2] = 40;
    // A random phase keeps the patches from pulsing in step.
    f->phase = mth_Rand() & 4095;
    f->lift = RandIn(4096, 6552);
    f->placedYaw = obj->yaw;
    gFogFade = 0;
    obj->behave = frs_UpdateFogPatch;
}

void frs_UpdateFogPatch(GameObject* obj)
{
    FogPatchArea* f = AreaOf<FogPatchArea>(obj);
    f->phase += frm_Ticks();
    const i32 q = f->phase / 4;
    // A patch without water keeps the height it was placed at.
    if (obj->water != NO_WATER) obj->pos[1] = obj->water + f->lift;
    obj->scale[0] = (u16)(800 + ang_Sin(q) / 256);
    obj->scale[2] = (u16)(800 + ang_Sin(f->phase / 2) / 256);
    const i32 s = AbsSin(q);
    // With s at its peak of 4096 the colour is 70, 130, 50; at 0 it is 10 throughout.
    i32 rgb[3] = { s * 15 / 1024 + 10, s * 15 / 512 + 10, s * 5 / 512 + 10 };
    obj->yaw = (u16)((f->placedYaw + ang_Sin(q) / 16) & 4095);
    if (gFogFade != 0) {
        if (gFogFade < 32768 && mth_RandBelow(4096) < 100) obj_PlaySuccessSparkle(obj, 1);
        // Each patch's update advances the shared value, so the fade runs faster the more patches
        // are updating.
        gFogFade += frm_Scale(12);
        if (gFogFade > 32768) gFogFade = 32768;
        for (i32& c : rgb) c = (i32)((i64)c * (32768 - gFogFade) / 32768);
    }
    for (int k = 0; k < 3; k++) obj->colour[k] = (u8)rgb[k];
}

// 1 is the smallest value that counts as running. A call during a fade starts it over.
void frs_StartFogFade() { gFogFade = 1; }

void frs_InitGreyFog(GameObject* obj)
{
    FogPatchArea* f = AreaOf<FogPatchArea>(obj);
    obj->colour[0] = obj->colour[1] = obj->colour[2] = 60;
    f->phase = mth_Rand() & 4095;
    f->placedYaw = obj->yaw;
    obj->behave = frs_UpdateGreyFog;
}

void frs_UpdateGreyFog(GameObject* obj)
{
    FogPatchArea* f = AreaOf<FogPatchArea>(obj);
    f->phase += frm_Ticks();
    const i32 q = f->phase / 4;
    // Swings between 60 and 120. The grey fog does not look at gFogFade, so it stays when the
    // patches fade.
    obj->colour[0] = obj->colour[1] = obj->colour[2] = (u8)(60 + AbsSin(q) * 15 / 1024);
    obj->yaw = (u16)((f->placedYaw + ang_Sin(q) / 16) & 4095);
}

void frs_InitLightWisps(GameObject* obj)
{
    LightWispsArea* w = AreaOf<LightWispsArea>(obj);
    w->phases[0] = 1111, w->phases[1] = 3333, w->phases[2] = 7777;
    obj->behave = frs_UpdateLightWisps;
}

// Positions depend only on the clock and the fixed phases, so no state is carried between frames.
void frs_UpdateLightWisps(GameObject* obj)
{
    const LightWispsArea* w = AreaOf<LightWispsArea>(obj);
    const i32 T = (i32)(gWorldClock & 0x7FFFFFF);
    for (int i = 0; i < 3; i++) {
        const i32 q = w->phases[i] + T;
        i32* p = gForestLightWisps[i];
        p[0] = obj->pos[0] + npc_GetWobble(q, 2000, 2000) - 2048;
        p[1] = obj->pos[1] + npc_GetWobble(q / 4, 2000, 1000) + 2048;
        p[2] = obj->pos[2] + npc_GetWobble(q / 2, 2000, 2000) - 2048;
        // The red, green and blue glows vary from 96 to 224 out of step, which makes the wisp's
        // colour drift.
        scrfx_DrawGlowAt(p, (u32)(160 + ang_Sin(q) / 64), 100, 0, 0, 13, 1);
        scrfx_DrawGlowAt(p, (u32)(160 + ang_Sin(q + 1300) / 64), 0, 100, 0, 13, 1);
        scrfx_DrawGlowAt(p, (u32)(160 + ang_Sin(q - 1496) / 64), 0, 0, 100, 13, 1);
    }
}

// --- the leaf trap and the lever -----------------------------------------------------------------

void frs_InitLeafTrap(GameObject* obj)
{
    obj_InitStepTrap(obj);
    // Set after the general set-up so that this sound stands whatever that wrote.
    obj->area.trap.sound = (i16)snd_FindSound("LEAVES1");
}

void frs_InitLever(GameObject* obj)
{
    obj_InitSwitch(obj);
    SwitchArea& s = obj->area.sw;
    s.motion = smo_ROTATE;
    s.rotation[1] = 400;
    s.sound = snd_FindSound("SWITCH");
}
