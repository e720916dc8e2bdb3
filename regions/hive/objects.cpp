// regions/hive/objects.cpp — the hive's world objects: the plasma door, the stalagmite doors and
// traps, the tentacle, the lever, the spider webs that the hero's weapons cut, the info terminal,
// the vision field that strikes the hero, and the teleport key.
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/transform.h"
#include "foundation/units.h"
#include "hero/damage.h"
#include "hero/hero.h"
#include "regions/hive/hive.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/modeldraw.h"
#include "render/screenfx.h"
#include "render/vfx.h"
#include "shell/rules.h"
#include "world/collision.h"
#include "world/doors.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/objtype.h"
#include "world/script.h"
#include "world/traps.h"
#include "world/verbs.h"

// Sets up the hive's objects and runs those with behaviour of their own. Each init routine binds
// an object to its behave or draw callback, or lays its own values over a shared door, switch or
// trap setup, and the callbacks then work on what init left. Webs, terminals and the vision field
// keep their state in the object's raw area, viewed through a cast, so an object must have gone
// through the matching init first. Webs and terminals step through small state machines, while the
// vision field does its work in its draw callback. Positions and sines are fixed point, with 4096
// as one.
static_assert(sizeof(HiveWebArea) <= sizeof(ObjectClassArea::raw));
static_assert(sizeof(SpinnerArea) <= sizeof(ObjectClassArea::raw));
static_assert(sizeof(VisionFieldArea) <= sizeof(ObjectClassArea::raw));

// These three casts read the same bytes in different ways and check nothing, so the caller must
// know which init the object had.
HiveWebArea* hiv_Web(GameObject* web) { return reinterpret_cast<HiveWebArea*>(web->area.raw); }
SpinnerArea* hiv_Spinner(GameObject* obj) { return reinterpret_cast<SpinnerArea*>(obj->area.raw); }
VisionFieldArea* hiv_VisionField(GameObject* field) { return reinterpret_cast<VisionFieldArea*>(field->area.raw); }

// Zero until the first teleport key is picked up; hiv_PickUpTeleportKey then sets it so that the
// talk is queued once.
u32 gHiveStoneMessage;

static const char* RowModel(const GameObject* obj) { return obj->objectType ? obj->objectType->model : nullptr; }

// The model animation set of the row's model, the animation "<model><suffix>" of it; -1 when missing.
static int ModelAnim(GameObject* obj, int set, const char* suffix)
{
    // Forty bytes with the terminator: snprintf cuts a longer name, and the search then runs on
    // the cut one. Without a model the name is the bare suffix.
    char name[40];
    const char* model = RowModel(obj);
    std::snprintf(name, sizeof name, "%s%s", model ? model : "", suffix);
    return set >= 0 ? ren_FindAnim(set, name) : -1;
}

static void ShowModelAnim(GameObject* obj, int set, int anim, i16 rate)
{
    // The visual.animated fields belong to animated objects, so any other kind is left untouched.
    if (obj->kind != okd_ANIMATED) return;
    obj->visual.animated.model = (i8)set;
    obj->visual.animated.requestedAnim = (i8)anim;
    obj->visual.animated.animSpeed = rate;
}

// --- doors, the lever ----------------------------------------------------------------------

void hiv_InitPlasmaDoor(GameObject* obj)
{
    // The shared setup runs first, so that the values below are laid over it and not the other way
    // round.
    obj_InitSlidingDoor(obj);
    obj->colour[0] = obj->colour[1] = obj->colour[2] = 200;
    obj->flagsA &= ~ofa_CONTACTS;
    obj->flagsB |= ofb_TWOSIDED;
    DoorArea& d = obj->area.door;
    d.motion = dmo_FADE;
    // A vector of length one straight up, in 4096ths.
    d.vector[0] = 0, d.vector[1] = 4096, d.vector[2] = 0;
    d.sound = snd_FindSound("PLASMA");
}

void hiv_InitStalagmiteDoor(GameObject* obj)
{
    obj_InitAnimatedDoor(obj);
    if (obj->kind == okd_ANIMATED) obj->visual.animated.animSpeed = 3;
    obj->area.door.sound = snd_FindSound("HIVE_DOOR");
}

void hiv_InitLever(GameObject* obj)
{
    obj_InitSwitch(obj);
    SwitchArea& s = obj->area.sw;
    s.motion = smo_SLIDE;
    // 819 is about a fifth of 4096.
    s.slide[1] = 819;
    s.sound = snd_FindSound("SWITCH");
}

// --- stalagmite traps and the tentacle -------------------------------------------------------

void hiv_InitStalagmite(GameObject* trap)
{
    obj_InitMeleeTrap(trap);
    // Raised by three times 4096. The previous position and the home height follow, so that
    // neither still holds the old height.
    trap->pos[1] += 12288;
    trap->prevPos[1] = trap->pos[1];
    trap->area.trap.home[1] = trap->pos[1];
    trap->attack = rul_FindAttack("W_STALAGMIT");
    // Takes the next free trap number and moves the shared counter on, so traps made one after
    // another get different numbers.
    trap->area.trap.trapIndex = gNextTrapIndex++;
}

// The tentacle borrows the melee trap setup but stays at its placed height: the height is saved
// before the shared init and written back to the position, previous position and home.
void hiv_InitTentacle(GameObject* obj)
{
    const i32 placed = obj->pos[1];
    obj_InitMeleeTrap(obj);
    obj->pos[1] = obj->prevPos[1] = placed;
    TrapArea& t = obj->area.trap;
    t.home[1] = placed;
    obj->flagsA &= ~(ofa_CUTSCENE | ofa_SHADOW);
    obj->flagsB |= ofb_DRAWHOOK;
    obj->radius = 819;
    obj->height = 1024;
    obj->contactMask = otm_HERO;
    obj->attack = rul_FindAttack("W_TENTACLE");
    const int set = ren_FindAnimSet(RowModel(obj));
    const int idle = ModelAnim(obj, set, "_IDLE");
    // A missing animation comes back as -1 and is kept here as 255, the field being unsigned.
    t.idleAnim = (u8)idle;
    t.attackAnim = (u8)ModelAnim(obj, set, "_ATTACK");
    ShowModelAnim(obj, set, idle, 24);
    t.trapKind = tkd_TENTACLE;
    t.range = 5;
    t.step = 28;
    // The boxes are made from the attack, so the attack has to be found before this call.
    obj_CreatePartHitBoxes(obj, obj->attack);
    // The hook is set without naming an object and receives the object as an argument, so one
    // function serves every tentacle, and setting it again changes nothing.
    ren_SetDrawHook(hiv_PlaceTentacleHitBoxes);
}

// Each part box onto the world place of its vertex in the frame being drawn; a box the pool
// did not make is skipped.
void hiv_PlaceTentacleHitBoxes(GameObject* obj, const ShortVector* vertices)
{
    if (!obj || !vertices) return;
    // Read at the moment of the call, so the matrix must still be the one of the object being
    // drawn.
    const Matrix& m = gTransformUnit.R;
    TrapArea& t = obj->area.trap;
    for (int i = 0; i < PART_HIT_BOXES; i++) {
        GameObject* box = t.partBox[i];
        if (!box) continue;
        const ShortVector& v = vertices[t.partIndex[i]];
        for (int r = 0; r < 3; r++) {
            // Matrix entries carry 12 fraction bits. With 4096 on the diagonal, a vertex x of 100
            // gives 409600, and the shift by 12 brings back 100; the translation is whole units
            // already and is added after the shift.
            const i64 p = (i64)m.m[3 * r] * v.x + (i64)m.m[3 * r + 1] * v.y + (i64)m.m[3 * r + 2] * v.z;
            box->pos[r] = (i32)((p >> 12) + m.t[r]);
        }
    }
}

// --- webs ----------------------------------------------------------------------------------

// The webs made so far on this map: the next one's index.
static u8 WebsOnMap()
{
    // Webs are recognised by their behave callback, so the count is right only while a new web has
    // not yet been given its own.
    u8 n = 0;
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i] && gCurrentLive[i]->behave == hiv_UpdateWeb) n++;
    return n;
}

void hiv_InitWeb(GameObject* obj)
{
    HiveWebArea* w = hiv_Web(obj);
    // Must come before behave is set, or the web could count itself. With two webs already live
    // this one gets index 2.
    w->web.webIndex = WebsOnMap();
    obj->behave = hiv_UpdateWeb;
    obj->flagsA &= ~(ofa_CONTACTS | ofa_TERRAIN);
    obj->colour[0] = obj->colour[1] = obj->colour[2] = 200;
    const int set = ren_FindAnimSet(RowModel(obj));
    ShowModelAnim(obj, set, ModelAnim(obj, set, "_IDLE"), 54);
    w->web.slashAnim = (i8)ModelAnim(obj, set, "_SLASH");
    obj->state = 0;
    // Used when the model has no loaded animation set: 4096 wide, 4096 high and 512 thick.
    i16 lo[3] = { -2048, 0, -256 }, hi[3] = { 2048, 4096, 256 };
    if (set >= 0 && set < ANIM_MODEL_TABLE_SIZE && gAnimModels[set])
        for (int k = 0; k < 3; k++) lo[k] = gAnimModels[set]->corner1[k], hi[k] = gAnimModels[set]->corner2[k];
    // A quarter turn is 1024. At yaw 0 the sine is then 4096 and the cosine 0, so the default
    // corners put the line's ends at x - 2048 and x + 2048 with the same z.
    const SinCos& sc = ang_SinCos(obj->yaw + 1024);
    i32 ax = obj->pos[0] + (i32)(((i64)sc.sin * lo[0]) >> 12), az = obj->pos[2] - (i32)(((i64)sc.cos * lo[0]) >> 12);
    i32 bx = obj->pos[0] + (i32)(((i64)sc.sin * hi[0]) >> 12), bz = obj->pos[2] - (i32)(((i64)sc.cos * hi[0]) >> 12);
    // Sorted on each axis, since a turned web can swap its ends; CutsWeb relies on lineA holding
    // the lower values.
    w->lineA[0] = ax < bx ? ax : bx, w->lineB[0] = ax < bx ? bx : ax;
    w->lineA[1] = az < bz ? az : bz, w->lineB[1] = az < bz ? bz : az;
    const i32 min[3] = { lo[0] - 409, lo[1], lo[2] };
    // The box is wider and taller than the model. The default corners give x from -2457 to 2457
    // and a top at 9216.
    const i32 max[3] = { hi[0] + 409, hi[1] + 5120, hi[2] };
    w->web.box = col_AddBox(obj, min, max);
}

// A weapon counts when it and the hero stand on opposite sides of the web's line, the hero
// within its span.
static bool CutsWeb(const HiveWebArea* w, const GameObject* weapon)
{
    // The hero is not tested for null here; hiv_UpdateWeb does that before it calls.
    const i32* h = gHeroObject->pos;
    const i32* p = weapon->pos;
    // The longer span tells which way the web runs. From (1000, 0) to (1000, 4096) it runs along
    // z, so a hero at x 900, z 2000 and a weapon at x 1100 stand on opposite sides and cut it.
    if (w->lineB[1] - w->lineA[1] >= w->lineB[0] - w->lineA[0]) {
        if (h[2] < w->lineA[1] || h[2] > w->lineB[1]) return false;
        return (p[0] < w->lineA[0]) != (h[0] < w->lineA[0]);
    }
    if (h[0] < w->lineA[0] || h[0] > w->lineB[0]) return false;
    return (p[2] < w->lineA[1]) != (h[2] < w->lineA[1]);
}

// State 0 is whole, 1 is cut, 2 is finished. The second test follows the first, so a cut found in
// this call is also carried out in it.
void hiv_UpdateWeb(GameObject* obj)
{
    HiveWebArea* w = hiv_Web(obj);
    if (obj->state == 0 && gHeroObject) {
        for (int i = 0; i < gLiveCount; i++) {
            GameObject* o = gCurrentLive[i];
            if (!o || !(o->typeMask & 0x1000) || (o->flagsA & ofa_REMOVED)) continue;
            if (CutsWeb(w, o)) {
                obj->state = 1;
                break;
            }
        }
    }
    if (obj->state == 1) {
        if (obj->kind == okd_ANIMATED) obj->visual.animated.requestedAnim = w->web.slashAnim;
        // The box goes as soon as the slash begins, not when its animation ends. State 2 then
        // keeps both blocks from running again, so it is removed once.
        col_RemoveBox(obj);
        w->web.box = nullptr;
        obj->state = 2;
    }
}

// --- the info terminal -----------------------------------------------------------------------

void hiv_InitInfoTerminal(GameObject* obj)
{
    SpinnerArea* s = hiv_Spinner(obj);
    s->requestWord = HIVE_SPIN_STILL;
    s->speed = 0;
    obj->behave = hiv_UpdateSpinner;
}

// Turns the roll according to the request word, which moves on by itself when the speed reaches
// either end.
void hiv_UpdateSpinner(GameObject* obj)
{
    SpinnerArea* s = hiv_Spinner(obj);
    switch (s->requestWord) {
    case HIVE_SPIN_UP:
        // From rest to 2048 takes 64 steps of 32 when frm_Scale returns its argument unchanged;
        // the clamp below catches an overshoot.
        s->speed += frm_Scale(32);
        if (s->speed >= 2048) s->speed = 2048, s->requestWord = HIVE_SPINNING;
        break;
    case HIVE_SPINNING:
        s->speed = 2048;
        // The 16-bit wrap does not show, since 65536 is exactly sixteen turns of 4096.
        obj->roll = (u16)(obj->roll + frm_Scale(2048));
        return;
    case HIVE_SPIN_DOWN:
        s->speed -= frm_Scale(32);
        if (s->speed <= 0) s->speed = 0, s->requestWord = HIVE_SPIN_STILL;
        break;
    default: return;
    }
    // Eases the turning with a quarter sine: speed 1024 gives angle 512, a sine of about 2896 and
    // a roll step of about 1448. At 2048 it gives 2048, the step of the full spin, so there is no
    // jump between the two.
    obj->roll = (u16)(obj->roll + frm_Scale(ang_Sin(s->speed / 2) / 2));
}

// The named object must be one set up by hiv_InitInfoTerminal, as its area is read as a spinner;
// an unknown name does nothing.
void hiv_SetTerminalSpin(const char* name, int on)
{
    GameObject* obj = obj_FindByName(name, 0);
    if (!obj) return;
    SpinnerArea* s = hiv_Spinner(obj);
    // The speed is not reset, so a terminal called back while slowing down gathers speed from
    // where it is.
    if (on && (s->requestWord == HIVE_SPIN_STILL || s->requestWord == HIVE_SPIN_DOWN)) s->requestWord = HIVE_SPIN_UP;
    if (!on && (s->requestWord == HIVE_SPIN_UP || s->requestWord == HIVE_SPINNING)) s->requestWord = HIVE_SPIN_DOWN;
}

// --- the vision field ------------------------------------------------------------------------

void hiv_InitVisionField(GameObject* obj)
{
    VisionFieldArea* f = hiv_VisionField(obj);
    obj->draw = hiv_DrawVisionField;
    obj->behave = hiv_VisionFieldIdle;
    obj->colour[0] = obj->colour[1] = obj->colour[2] = 0;
    // For this object hitPoints is no health but a charge: some bits hold the energy, and
    // HIVE_FIELD_OFF marks the field as switched off.
    obj->hitPoints = 2047;
    obj->attack = rul_FindAttack("W_LIGHTNING");
    for (i32& w : f->waves) w = 0;
    f->sounds[0] = f->sounds[1] = nullptr;
}

// Empty because hiv_DrawVisionField both advances the field and draws it, the strike on the hero
// included.
void hiv_VisionFieldIdle(GameObject*) {}

static void PlayBound(const char* name, int volume, GameObject* at, SoundChannel** handle)
{
    // A handle still held means the sound was started before, so calling this every frame does not
    // pile up copies.
    if (*handle) return;
    const int s = snd_FindSound(name);
    if (s >= 0) snd_PlaySound(s, 0, volume, 64, sndf_3D, at->pos, handle);
}

// Three beams of one group with its wave lengths and amplitudes; the end of the longest beam.
static void FieldBeams(const i32 from[3], const i32 to[3], const VisionFieldArea* f, const i32 lengths[3],
                       const i32 amps[3], i32 spread, i32 end[3])
{
    Sprite* sprite = anm_FindSprite("LIGHTNING_GREEN");
    // The three beams share their wave phases and differ in amplitude and length. The end is
    // written in the last pass, and the caller's arrays hold nothing useful before that.
    for (int i = 0; i < 3; i++)
        fx_DrawBeam(from, to, sprite, 163, (u32)f->waves[0], amps[i], lengths[i], (u32)f->waves[1], amps[i],
                    lengths[i], 0, i == 2 ? end : nullptr, (u32)f->waves[2], spread, lengths[i]);
}

static void StrikeHero(GameObject* obj, VisionFieldArea* f)
{
    GameObject* hero = gHeroObject;
    // A hero already at zero gets the hit call again, without the dice, beams or sound.
    if (hero->hitPoints == 0) {
        hero_TakeHit(nullptr);
        return;
    }
    // A low draw skips this frame, so the strike falls after a varying delay once the hero is
    // near.
    if (mth_Rand() < 8192) return;
    const i32 top[3] = { hero->pos[0], hero->pos[1] + 2048, hero->pos[2] };
    Sprite* sprite = anm_FindSprite("LIGHTNING_GREEN");
    for (int i = 0; i < 3; i++)
        fx_DrawBeam(obj->pos, top, sprite, 163, (u32)mth_Rand(), 256, 512, (u32)mth_Rand(), 256, 512, 0, nullptr, 0,
                    0, 0);
    scrfx_DrawGlowAt(top, 256, 16, 64, 16, 1, 0);
    PlayBound("SPARK", 64, obj, &f->sounds[0]);
    // The health is emptied before the hit is reported, so the strike kills whatever the hero had
    // left.
    hero->hitPoints = 0;
    hero_TakeHit(nullptr);
}

void hiv_DrawVisionField(GameObject* obj)
{
    VisionFieldArea* f = hiv_VisionField(obj);
    // While objects are frozen the charge, waves and strike stand still, but the field is still
    // drawn below.
    if (!gObjectsFrozen) {
        i32 energy = obj->hitPoints & HIVE_FIELD_ENERGY;
        // A field switched off or empty runs down by frm_Scale(8) a frame, about 256 steps from
        // 2047 if unscaled, and no longer strikes.
        if ((obj->hitPoints & HIVE_FIELD_OFF) || energy == 0) {
            energy -= frm_Scale(8);
            if (energy < 0) energy = 0;
            // The off bit is written back with the energy, or the field would come alive again on
            // the next frame.
            obj->hitPoints = (u16)((obj->hitPoints & HIVE_FIELD_OFF) | energy);
        } else {
            const i32 t = (i32)gWorldClock;
            f->waves[0] = ang_Cos(2 * t) / 2;
            f->waves[1] = (mth_Rand() + ang_Sin(t)) / 96;
            f->waves[2] = ang_Sin(2 * t) / 2;
            f->waves[3] = (mth_Rand() + ang_Cos(t)) / 96;
            if (gHeroObject && obj_GetDistance(obj->pos, gHeroObject->pos) <= 6144) StrikeHero(obj, f);
        }
    }
    const i32 energy = obj->hitPoints & HIVE_FIELD_ENERGY;
    if (energy <= 0) return;
    const i32 t = (i32)gWorldClock / 8;
    const i32 s = ang_Sin(t), c = ang_Cos(t);
    const i32* p = obj->pos;
    const i32 front[3] = { p[0], p[1], p[2] + 2816 }, back[3] = { p[0], p[1], p[2] - 2816 };
    // Both outer ends ride the same circle of radius 4096, so they turn together, once in 32768
    // ticks of the clock.
    const i32 outA[3] = { p[0] + c, p[1] + s, p[2] + 512 }, outB[3] = { p[0] + c, p[1] + s, p[2] - 512 };
    static const i32 kLengthsA[3] = { 300, 330, 360 }, kAmpsA[3] = { 196, 373, 777 };
    static const i32 kLengthsB[3] = { 230, 550, 720 }, kAmpsB[3] = { 196, 473, 555 };
    i32 endA[3], endB[3];
    // The spread follows the charge: 1023 at 2047, and below zero once the charge is under 1024.
    FieldBeams(front, outA, f, kLengthsA, kAmpsA, energy - 1024, endA);
    FieldBeams(back, outB, f, kLengthsB, kAmpsB, energy - 1024, endB);
    // The glows dim with the charge: 2047 gives 255 here and 511 for the middle one.
    scrfx_DrawGlowAt(endA, (u32)energy / 8, 16, 128, 16, 9, 4);
    scrfx_DrawGlowAt(endB, (u32)energy / 8, 16, 128, 16, 9, 4);
    scrfx_DrawGlowAt(p, (u32)energy / 4, 50, 50, 50, 6, 0);
    scrfx_DrawGlowAt(front, (u32)energy / 8, 16, 64, 16, 9, 5);
    scrfx_DrawGlowAt(back, (u32)energy / 8, 16, 64, 16, 9, 5);
    if (mth_RandBelow(128) == 0) PlayBound("ELECTRIC", 96, obj, &f->sounds[1]);
}

// --- the teleport key ----------------------------------------------------------------------

void hiv_PickUpTeleportKey(GameObject* obj)
{
    // Tested apart from the removal below, so later keys vanish without the talk.
    if (!gHiveStoneMessage) {
        scr_QueueConversation("ODRICK_FOUNDSTONE", nullptr, 0);
        gHiveStoneMessage = 1;
    }
    obj->flagsA |= ofa_REMOVED;
}
