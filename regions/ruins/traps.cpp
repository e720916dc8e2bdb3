// regions/ruins/traps.cpp — the orb temple's traps and devices: the two springing blades, the
// lightning post that strikes the hero while charged, the trapdoor the Old One drops open, and the
// life pool whose stored hit points the hero draws (the steam town's and volcano's pools too).
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
#include "render/particle.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "world/collision.h"
#include "world/lifts.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/traps.h"
#include "world/verbs.h"

// --- the blades --------------------------------------------------------------------------------

constexpr i16 BLADE_SWING_RATE = 200;
// Length of a blade's displacement, straight up for one blade and split over x and z by the yaw
// for the other.
constexpr i32 BLADE_SWING = 3276;

// Shared setup of both blades. The common melee init runs first because the lines after it replace
// values with the blade's own.
static void InitBlade(GameObject* trap, i32 baseDrop, const i16 swing[3], u8 range, u16 pitch)
{
    obj_InitMeleeTrap(trap);
    trap->flagsA &= ~(ofa_SHADOW | ofa_GRAVITY);
    const i32 ground = obj_GetTerrainHeight(trap->pos[0], trap->pos[2], 1);
    trap->pos[1] = trap->prevPos[1] = ground;
    TrapArea& t = trap->area.trap;
    t.trapKind = tkd_BLADE;
    t.speed = BLADE_SWING_RATE;
    t.range = range;
    // Only the home point is lowered by baseDrop; the trap itself stays at ground height. With
    // 6963 the home lies that far below the terrain, with 0 exactly on it.
    t.bladeHome[0] = trap->pos[0], t.bladeHome[1] = ground - baseDrop, t.bladeHome[2] = trap->pos[2];
    for (int k = 0; k < 3; k++) t.displacement[k] = swing[k];
    trap->radius = 1024;
    trap->height = 5120;
    trap->pitch = pitch;
    trap->roll = 0;
}

void rui_InitTrapBlade(GameObject* trap)
{
    const i16 up[3] = { 0, BLADE_SWING, 0 };
    InitBlade(trap, 6963, up, 12, 2048);
}

void rui_InitSwingBlade(GameObject* trap)
{
    // Sine and cosine are scaled by 4096, hence the division. At yaw 0 the result is 0, 0, -3276,
    // and no component can exceed 3276, so each fits an i16.
    const i16 forward[3] = { i16(ang_Sin(trap->yaw) * BLADE_SWING / 4096), 0,
                             i16(-ang_Cos(trap->yaw) * BLADE_SWING / 4096) };
    InitBlade(trap, 0, forward, 18, 3072);
}

// --- the lightning post ------------------------------------------------------------------------

PolderArea* rui_Polder(GameObject* post)
{
    // The record is laid over the object's raw area, so it must not outgrow it.
    static_assert(sizeof(PolderArea) <= sizeof post->area.raw);
    return reinterpret_cast<PolderArea*>(post->area.raw);
}

constexpr i32 POLDER_REACH = 16384;

// The post starts with no charge and does nothing until other code gives it some.
void rui_InitPolder(GameObject* post)
{
    post->behave = rui_UpdatePolder;
    post->flagsA &= ~(ofa_TERRAIN | ofa_CONTACTS);
    *rui_Polder(post) = {};
    post->attack = rul_FindAttack("W_LTRAP");
}

static i32 Random1024() { return mth_Rand() % 1024; }

// Runs the charge down and, while it lasts, alternates between striking and dark phases. Each
// striking phase redraws the beam on every call but hits once.
void rui_UpdatePolder(GameObject* post)
{
    PolderArea& p = *rui_Polder(post);
    if (p.charge <= 0) return;
    p.charge -= frm_ScaleToZero(64);
    GameObject* hero = gHeroObject;
    if (!hero || obj_GetDistance(post->pos, hero->pos) > POLDER_REACH) {
        // Leaving the reach drops the whole charge, so coming back does not resume the lightning.
        p.charge = 0;
        return;
    }
    // The low nine bits of the charge set the phase: 700 gives 188 and strikes, 1000 gives 488 and
    // stays dark. The dark phase clears struck, which arms the next hit. A step below zero, say to
    // -10, gives 502 and is dark too.
    if ((p.charge & 511) >= 255 || (gGameMode & mode_SEQUENCE)) {
        p.struck = 0;
        return;
    }
    if (!p.zapChannel)
        p.zapChannel = snd_PlaySound(snd_FindSound("SWORD2"), 3072, -1, -1, sndf_3D, post->pos, &p.zapChannel);
    const i32 from[3] = { post->pos[0], post->pos[1] + 1638, post->pos[2] };
    const i32 to[3] = { hero->pos[0], hero->pos[1] + 2048, hero->pos[2] };
    // The random values are drawn in separate steps because C++ leaves the order of evaluating
    // call arguments open.
    const u32 p1 = u32(Random1024());
    const i32 a1 = Random1024(), s1 = Random1024();
    const u32 p2 = u32(Random1024());
    const i32 a2 = Random1024(), s2 = Random1024();
    gRuinsCalls.drawBeam(from, to, anm_FindSprite("LIGHTNING_BLUE"), 512, p1, a1, s1, p2, a2, s2, 0, nullptr,
                         u32(mth_Rand()), 128, 80);
    if (!p.struck) {
        gTrapCalls.takeHit(post);
        p.struck = 1;
    }
}

// --- the trapdoor ------------------------------------------------------------------------------

TrapDoorArea* rui_TrapDoor(GameObject* door)
{
    static_assert(sizeof(TrapDoorArea) <= sizeof door->area.raw);
    return reinterpret_cast<TrapDoorArea*>(door->area.raw);
}

constexpr i32 DOOR_OPEN = 4096;

void rui_InitTrapDoor(GameObject* door)
{
    door->flagsA &= ~(ofa_TERRAIN | ofa_CONTACTS);
    door->behave = rui_UpdateTrapDoor;
    i32 c1[3], c2[3];
    obj_GetModelCorners(door, c1, c2);
    // The box is widened by 409 on each side and reaches 2048 further down, but its top stays
    // level with the model.
    const i32 min[3] = { c1[0] - 409, c1[1] - 2048, c1[2] - 409 };
    const i32 max[3] = { c2[0] + 409, c2[1], c2[2] + 409 };
    col_AddBox(door, min, max);
    *rui_TrapDoor(door) = {};
}

static void Drop(GameObject* door)
{
    TrapDoorArea& d = *rui_TrapDoor(door);
    // Only a closed door reacts, so a second request cannot restart the swing.
    if (d.doorState == 0) d.doorState = 1;
}

void rui_DropTrapDoor(const char* name)
{
    if (!name) return;
    // The second argument 0 starts the search and 1 continues it. The behave test skips other
    // objects of that name, whose area does not hold a TrapDoorArea.
    for (GameObject* o = obj_FindByName(name, 0); o; o = obj_FindByName(name, 1))
        if (o->behave == rui_UpdateTrapDoor) Drop(o);
}

// State 0 is closed, 1 removes the collision box, 2 swings and 3 is open. The box goes before the
// swing begins, so the door stops carrying at once.
void rui_UpdateTrapDoor(GameObject* door)
{
    TrapDoorArea& d = *rui_TrapDoor(door);
    // The map entry asks a door that was open when the map was left with the engine's request.
    if (door->flagsB & ofb_OPENREQ) {
        door->flagsB &= ~ofb_OPENREQ;
        Drop(door);
    }
    switch (d.doorState) {
    case 1:
        if (!d.boxRemoved) col_RemoveBox(door);
        d.boxRemoved = 1;
        d.doorProgress = 0;
        d.doorState = 2;
        break;
    case 2:
        d.doorProgress += frm_ScaleToZero(250);
        // The clamp is needed because the end of the swing is tested by equality.
        if (d.doorProgress > DOOR_OPEN) d.doorProgress = DOOR_OPEN;
        // The sine makes the door start fast and settle slowly: progress 2048 gives a roll of
        // about 724, progress 4096 gives 1024.
        door->roll = u16(ang_Sin(d.doorProgress / 4) / 4);
        if (d.doorProgress == DOOR_OPEN) d.doorState = 3;
        break;
    default: break;
    }
}

// --- the life pool -----------------------------------------------------------------------------

static u8 sPoolBubbleFrame;   // 0..7: the pools bubble every eighth call

void rui_InitLifePool(GameObject* star)
{
    star->range = 0;
    // Without a record both update and draw do nothing beyond the bubble counter, so the pool must
    // be bound afterwards.
    rui_LifePool(star)->pool = nullptr;
    star->colour[0] = star->colour[1] = star->colour[2] = 0;
    star->behave = rui_UpdateLifePool;
    star->draw = rui_DrawLifePool;
    star->scale[0] = star->scale[1] = star->scale[2] = 512;
}

void rui_UpdateLifePool(GameObject* star)
{
    RuinsLifePool* pool = rui_LifePool(star)->pool;
    if (!pool || gPauseWord) return;
    RuinsLifePool& p = *pool;
    if (p.level < p.capacity && p.refilling) {
        p.level += frm_ScaleToZero(32);
        // Landing on the capacity itself ends the refill too, or the pool is never ready again.
        if (p.level >= p.capacity) {
            p.level = p.capacity;
            p.refilling = 0;
            p.ready = 1;
        }
    } else if (!p.refilling && p.draining > 0) {
        const i32 step = frm_ScaleToZero(256);
        // The level stops at 0 while draining still falls by the full step. Level 100 with 300 to
        // drain and a step of 256 leaves 0 and 44, and the next such step starts the refill.
        p.level = p.level - step < 0 ? 0 : p.level - step;
        p.draining -= step;
        // A draw-off that lands on nothing left ends too, or the refill never starts.
        if (p.draining <= 0) {
            p.draining = 0;
            p.refilling = 1;
        }
    }
}

void rui_DrawLifePool(GameObject* star)
{
    const RuinsLifePool* pool = rui_LifePool(star)->pool;
    const bool due = sPoolBubbleFrame == 0;
    // The counter is shared by the pools and moves before the checks below, so paused or unbound
    // pools count as well.
    sPoolBubbleFrame = u8((sPoolBubbleFrame + 1) % 8);
    // A record without capacity has no level to show.
    if (!pool || gPauseWord || !due || pool->capacity <= 0) return;
    const i32 cap = pool->capacity, level = pool->level;
    // Two weights that add up to about 128, for the missing and the filled share. Capacity 1000 at
    // level 250 gives 96 and 32, so the star becomes 96, 96, 128 and each bubble 80, 96, 48.
    const i32 c = i32(i64(cap - level) * 128 / cap), f = i32(i64(level) * 128 / cap);
    star->colour[0] = u8(c), star->colour[1] = u8(c), star->colour[2] = u8(c + f);
    Sprite* blob = anm_FindSprite("PARTICLE_BLOB");
    for (int i = 0; i < 2; i++) {
        Particle* q = prt_Create(1);
        if (!q) break;
        const i32 t = mth_Rand() & 4095, r = mth_Rand() % 1024;
        i32 at[3] = { star->pos[0] + i32(i64(ang_Sin(t)) * r / 4096), 0,
                      star->pos[2] + i32(i64(ang_Cos(t)) * r / 4096) };
        // Bubbles rise from a random height that grows with the level; at half capacity the spread
        // is up to 1023 above the base of 256.
        at[1] = obj_GetGroundHeight(at) + 256 + i32(i64(mth_Rand() % 2048) * level / cap);
        for (int k = 0; k < 3; k++) q->pos[k] = at[k];
        q->colour[0] = u8(c / 2 + f), q->colour[1] = u8(c), q->colour[2] = u8(c / 2);
        q->sprite = blob;
        q->vx = 0, q->vy = 92, q->vz = 0;
        q->life = 312;
        q->fadeSpeed = 16;
        q->fade = 256;
        q->size = 24000;
    }
}
