// regions/ruins/plasma.cpp — the plasma field the end sequence lets grow out of the machine, the
// ruins' magic torch with its own flame, and the snow boulder that rises, rolls down its track
// steering at the hero, and shatters.
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/particle.h"
#include "shell/rules.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/torches.h"
#include "world/verbs.h"

// --- the plasma field --------------------------------------------------------------------------

PlasmaArea* rui_Plasma(GameObject* field)
{
    // The state lives in the object's raw area bytes, so a PlasmaArea that outgrows them must fail
    // to compile instead of overwriting what follows.
    static_assert(sizeof(PlasmaArea) <= sizeof field->area.raw);
    return field ? reinterpret_cast<PlasmaArea*>(field->area.raw) : nullptr;
}

// Writes the rigid part of the visual, so it may only be given an okd_RIGID object; rui_InitPlasma
// checks the field's kind first and creates the ring as rigid.
static void SetLook(GameObject* o, int model)
{
    o->visual.rigid.model = i16(model);
    o->colour[0] = 70, o->colour[1] = 50, o->colour[2] = 140;
    o->blend = 1;
}

// Leaves the field hidden with a growth of 0, which keeps its update and draw idle until
// rui_StartPlasma. The outer ring gets no behaviour of its own: the field's update turns and
// stretches it.
void rui_InitPlasma(GameObject* field)
{
    field->flagsA |= 0x464 | ofa_HIDDEN;
    field->flagsB |= ofb_ENVMAP;
    const int model = ren_FindModel("RM_PLASMA");
    if (field->kind == okd_RIGID) {
        SetLook(field, model);
        field->visual.rigid.envMap = anm_FindSprite("RADAR_WAVE");
    }
    field->behave = rui_UpdatePlasma;
    field->draw = rui_DrawPlasma;
    PlasmaArea& p = *rui_Plasma(field);
    // Cleared before the ring is created, so that a failed creation leaves a null outerRing that
    // OuterRing can cope with.
    p = {};
    GameObject* ring = obj_Create(okd_RIGID);
    if (!ring) return;   // the field turns and grows alone
    SetLook(ring, model);
    // Only a rigid field had its envMap set above; for another kind the sprite is looked up again.
    ring->visual.rigid.envMap = field->kind == okd_RIGID ? field->visual.rigid.envMap : anm_FindSprite("RADAR_WAVE");
    // Copied after the field's own flags are set, so the ring starts hidden too and
    // rui_StartPlasma has to uncover both.
    ring->flagsA = field->flagsA, ring->flagsB = field->flagsB, ring->typeMask = field->typeMask;
    for (int k = 0; k < 3; k++) ring->pos[k] = ring->prevPos[k] = field->pos[k];
    ring->yaw = field->yaw, ring->pitch = field->pitch, ring->roll = field->roll;
    ring->scale[0] = ring->scale[2] = 230;
    p.outerRing = ring;
    // The serial tells this ring from a later object that takes over the same record.
    p.outerSerial = ring->serial;
}

// Returns the ring only while its record is in use, carries the remembered serial and is not
// marked removed. Otherwise the pointer is forgotten, and later calls return null at once.
static GameObject* OuterRing(PlasmaArea& p)
{
    GameObject* r = p.outerRing;
    if (r && (!r->kind || r->serial != p.outerSerial || (r->flagsA & ofa_REMOVED))) r = p.outerRing = nullptr;
    return r;
}

// Comparing the behaviour proves that the named object's area really holds a PlasmaArea. Calling
// this on a field that already runs sets its growth back to 1, so it grows again from the start.
void rui_StartPlasma(const char* name)
{
    GameObject* field = obj_FindByName(name, 0);
    if (!field || field->behave != rui_UpdatePlasma) return;
    PlasmaArea& p = *rui_Plasma(field);
    p.plasmaGrowth = 1;
    field->flagsA &= ~ofa_HIDDEN;
    if (GameObject* r = OuterRing(p)) r->flagsA &= ~ofa_HIDDEN;
    snd_PlaySound(snd_FindSound("LIGHTNING"), 2048, -1, -1, sndf_3D, field->pos, nullptr);
}

void rui_UpdatePlasma(GameObject* field)
{
    PlasmaArea& p = *rui_Plasma(field);
    if (p.plasmaGrowth == 0) return;
    // Counts calls, not time; rui_DrawPlasma spaces its particles by the low three bits.
    p.plasmaFrames++;
    field->yaw = u16(field->yaw + frm_ScaleToZero(20));
    // The growth stops at 4096: from 4080, a step of 30 would give 4110 and is cut to 4096.
    p.plasmaGrowth = p.plasmaGrowth + frm_ScaleToZero(30) > 4096 ? 4096 : p.plasmaGrowth + frm_ScaleToZero(30);
    // The height scale runs from 1 at growth 1 to 257 at growth 4096; the added 1 keeps it from
    // being 0.
    const u16 tall = u16(p.plasmaGrowth / 16 + 1);
    field->scale[1] = tall;
    if (GameObject* r = OuterRing(p)) {
        r->yaw = u16(r->yaw - frm_ScaleToZero(25));   // the outer ring turns against the field
        r->scale[1] = tall;
    }
}

// Emits at most one particle per call, and only while the frame count is a multiple of 8.
void rui_DrawPlasma(GameObject* field)
{
    const PlasmaArea& p = *rui_Plasma(field);
    if (p.plasmaGrowth == 0 || (p.plasmaFrames & 7) != 0) return;
    Particle* q = prt_Create(1);
    if (!q) return;
    const i32 a = i32(mth_Rand() & 4095);
    // The random height is scaled by the growth, so the glow climbs with the field. A draw of 4095
    // gives 2047 at growth 2048 and then a rise of 5117; at full growth it gives 10237.
    const i32 rise = i32(i64(mth_Rand() & 4095) * p.plasmaGrowth / 4096) * 10240 / 4096;
    for (int k = 0; k < 3; k++) q->centre[k] = field->pos[k];
    q->pos[0] = field->pos[0] + ang_Sin(a) / 4;
    q->pos[1] = field->pos[1] + rise;
    q->pos[2] = field->pos[2] + ang_Cos(a) / 4;
    q->sprite = anm_FindSprite("BLACKGLOW");
    q->colour[0] = 128, q->colour[1] = 32, q->colour[2] = 160;
    q->fadeSpeed = 8;
    q->fade = 256;
    q->vx = q->vy = q->vz = 0;
    q->life = 144;
    q->size = 12000;
}

// --- the magic torch ---------------------------------------------------------------------------

void rui_InitMagicTorch(GameObject* torch)
{
    // The shared set-up comes first, so nothing it writes can replace the element chosen below.
    obj_InitMagicTorch(torch);
    torch->area.torch.element = 1;   // the ruins' flame lights with its own light
}

// --- the snow boulder --------------------------------------------------------------------------

SnowBoulderArea* rui_SnowBoulder(GameObject* boulder)
{
    static_assert(sizeof(SnowBoulderArea) <= sizeof boulder->area.raw);
    return boulder ? reinterpret_cast<SnowBoulderArea*>(boulder->area.raw) : nullptr;
}

// How far below its home the boulder waits before it rises.
constexpr i32 BOULDER_DEPTH = 12288;
// Snow is only made while the hero is closer than this.
constexpr i32 BOULDER_NEAR = 32768;

// The position at creation becomes the home that the rise, the track and the steering limits are
// measured from. The cleared area means state 0 with no progress, so the first update starts the
// rise.
void rui_InitBoulder(GameObject* boulder)
{
    boulder->range = 0;
    boulder->flagsA &= ~ofa_CUTSCENE;
    boulder->flagsA |= ofa_CONTACTS;
    boulder->flagsB |= ofb_MODELSHADOW;
    boulder->behave = rui_UpdateBoulder;
    boulder->contactMask = otm_HERO;
    boulder->radius = 3481;
    boulder->height = 8192;
    boulder->attack = rul_FindAttack("W_PENDEL");
    SnowBoulderArea& b = *rui_SnowBoulder(boulder);
    b = {};
    for (int k = 0; k < 3; k++) b.home[k] = boulder->pos[k];
    boulder->colour[0] = boulder->colour[1] = boulder->colour[2] = 140;
}

// A burst flake has a size of 20000 to 28191 and a life of 400 to 563; a trailing one has 8000 to
// 16191 and 53 to 107. Both sizes fit the 16-bit field.
static void Snow(const GameObject* boulder, bool burst)
{
    Particle* q = prt_Create(1);
    if (!q) return;
    const i32 a = i32(mth_Rand() & 4095), b = i32(mth_Rand() & 4095);
    q->pos[0] = boulder->pos[0] + ang_Sin(a);
    q->pos[1] = boulder->pos[1] + ang_Sin(b);
    q->pos[2] = boulder->pos[2] + (burst ? ang_Cos(a) : -ang_Cos(a));
    const i32 size = (burst ? 20000 : 8000) + i32(mth_Rand() % 8192);
    q->size = i16(size);
    q->life = i16(size / (burst ? 50 : 150));
    q->vx = i16(i32(mth_Rand() % 256) - 112);
    q->vz = i16(i32(mth_Rand() % 256) - 112);
    // Bigger flakes rise more slowly: size 8000 gives 82, size 28191 gives 42.
    q->vy = i16((50000 - size) / 512);
    q->colour[0] = u8(150 + mth_Rand() % 96), q->colour[1] = u8(120 - mth_Rand() % 96), q->colour[2] = 10;
    q->fade = 0;
    q->fadeSpeed = 16;
    q->sprite = anm_FindSprite("W_SNOWFLAKE");
}

void rui_UpdateBoulder(GameObject* boulder)
{
    SnowBoulderArea& b = *rui_SnowBoulder(boulder);
    GameObject* hero = gHeroObject;
    // Kept from before any movement, because the turn at the end is derived from the distance
    // covered.
    const i32 was[3] = { boulder->pos[0], boulder->pos[1], boulder->pos[2] };
    // A touch counts only while rolling. The shield prevents the damage but not the shattering,
    // and clearing the progress makes the waiting state below burst at the point of contact in
    // this same call.
    if (b.boulderState == 1 && (boulder->flagsA & ofa_TOUCHING)) {
        if (!gHeroShield) gRuinsCalls.damageArea(boulder->pos, 8192, boulder->attack, otm_HERO, 4096, 2);
        b.boulderState = 2;
        b.rollProgress = 0;
    }
    switch (b.boulderState) {
    case 0:
        b.rollProgress = b.rollProgress + frm_ScaleToZero(150) > 4096 ? 4096 : b.rollProgress + frm_ScaleToZero(150);
        boulder->pos[0] = b.home[0], boulder->pos[2] = b.home[2];
        // The sine over a quarter turn makes the rise quick at first and slow at the end: 12288
        // below home at progress 0, about 3600 below at 2048, and level with home at 4096.
        boulder->pos[1] = b.home[1] - (4096 - ang_Sin(b.rollProgress / 4)) * BOULDER_DEPTH / 4096;
        if (b.rollProgress == 4096) b.rollProgress = 0, b.boulderState = 1;
        break;
    case 1:
        b.rollProgress = b.rollProgress + frm_ScaleToZero(20) > 4096 ? 4096 : b.rollProgress + frm_ScaleToZero(20);
        // x follows from the progress alone, so it runs from home to 57344 below it on that axis;
        // at 2048 the boulder is 28672 along.
        boulder->pos[0] = b.home[0] - i32(i64(b.rollProgress) * BOULDER_TRACK / 4096);
        if (hero) {
            const i32 steer = frm_ScaleToZero(100);
            // Within 512 of the hero's z it holds its line instead of swinging to and fro. The
            // limit is tested before the step, so the last step may carry it slightly past
            // BOULDER_STEER.
            if (hero->pos[2] < boulder->pos[2] - 512 && boulder->pos[2] > b.home[2] - BOULDER_STEER)
                boulder->pos[2] -= steer;
            else if (hero->pos[2] > boulder->pos[2] + 512 && boulder->pos[2] < b.home[2] + BOULDER_STEER)
                boulder->pos[2] += steer;
        }
        if (b.rollProgress == 4096) b.rollProgress = 0, b.boulderState = 2;
        break;
    default:
        // A progress of 0 marks the first call of the wait. The burst has to come before the move,
        // since Snow reads the boulder's position.
        if (b.rollProgress == 0) {
            if (hero && obj_GetDistance(boulder->pos, hero->pos) < BOULDER_NEAR)
                for (int i = 0; i < 20; i++) Snow(boulder, true);
            boulder->pos[0] = b.home[0], boulder->pos[1] = b.home[1] - BOULDER_DEPTH, boulder->pos[2] = b.home[2];
        }
        b.rollProgress += frm_ScaleToZero(400);
        if (b.rollProgress > 4095) b.rollProgress = 0, b.boulderState = 0;
        break;
    }
    // The height is left out, so the rise does not turn the boulder; only the horizontal distance
    // does, at half its value, so 100 units add 50 to the roll.
    const i32 moved[3] = { boulder->pos[0] - was[0], 0, boulder->pos[2] - was[2] };
    const i32 zero[3] = {};
    boulder->roll = u16(boulder->roll + obj_FlatDistance(zero, moved) * 2048 / 4096);
    if (hero && obj_GetDistance(boulder->pos, hero->pos) < BOULDER_NEAR) Snow(boulder, false);
    // The held pointer keeps the sound from being started again on every call; once it reads null,
    // the sound is started anew.
    if (!b.stonesChannel)
        b.stonesChannel = snd_PlaySound(snd_FindSound("BOULDER_STONES"), 3072, -1, -1, sndf_3D, boulder->pos, &b.stonesChannel);
    if (!b.crumbleChannel)
        b.crumbleChannel = snd_PlaySound(snd_FindSound("CRUMBLE"), 1024, -1, -1, sndf_3D, boulder->pos, &b.crumbleChannel);
}
