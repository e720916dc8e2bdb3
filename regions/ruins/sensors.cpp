// regions/ruins/sensors.cpp — the machines of the ice ruins and the Old One's hall: the push sensors
// that ride on the swinging pendulum and the turning puppet, the icicle and the info terminal, the
// beam area that sparkles over its zone, the energy barrier and the fan.
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/hive/hive.h"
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
#include "world/trigger.h"

// --- the push sensor ---------------------------------------------------------------------------

PushSensorArea* rui_PushSensor(GameObject* sensor)
{
    // The struct is laid over the object's raw area bytes, so it has to fit inside them. A null
    // object gives a null pointer back.
    static_assert(sizeof(PushSensorArea) <= sizeof sensor->area.raw);
    return sensor ? reinterpret_cast<PushSensorArea*>(sensor->area.raw) : nullptr;
}

// Pendulum and puppet both carry this area. A push sensor also reaches into its parent's copy, so
// anything given a push sensor needs a SwingArea in its raw bytes.
SwingArea* rui_Swing(GameObject* swinger)
{
    static_assert(sizeof(SwingArea) <= sizeof swinger->area.raw);
    return swinger ? reinterpret_cast<SwingArea*>(swinger->area.raw) : nullptr;
}

constexpr i32 PUSH_FULL = 4096;
constexpr i32 PUSH_FADE = 200;
constexpr i32 PUSH_REACH = 1843;

// The parent must not be null, since its position and serial are read here. The sensor starts at
// the parent's own position and moves out to its offset at its first update. Returns null when no
// object can be created.
GameObject* rui_CreatePushSensor(GameObject* parent, i32 dx, i32 dy, i32 dz)
{
    GameObject* s = obj_Create(okd_SENSOR);
    if (!s) return nullptr;
    s->radius = 1228;
    s->height = 2457;
    s->contactMask = otm_HERO;
    s->typeMask |= otm_HARMFUL;
    s->life = LIFE_ENDLESS;
    for (int k = 0; k < 3; k++) s->pos[k] = s->prevPos[k] = parent->pos[k];
    s->yaw = s->pitch = s->roll = 0;
    s->behave = rui_UpdatePushSensor;
    PushSensorArea& p = *rui_PushSensor(s);
    p = {};
    p.parent = parent;
    p.parentSerial = parent->serial;
    p.offset[0] = dx, p.offset[1] = dy, p.offset[2] = dz;
    return s;
}

// v turned about one axis: a and b are the two coordinates the turn mixes.
static void Turn(i32& a, i32& b, i32 angle)
{
    const i64 s = ang_Sin(angle), c = ang_Cos(angle);
    // Both results are worked out before either is stored, because each needs both old values. The
    // turn is 4096 units and sines are scaled by 4096: with angle 1024, (100, 0) becomes (0, 100).
    const i32 na = i32((a * c - b * s) / 4096), nb = i32((a * s + b * c) / 4096);
    a = na, b = nb;
}

// Carries the offset through the parent's roll, then pitch, then yaw; another order would put the
// sensor elsewhere. A parent pitch of -1024 cancels the middle turn. With that pitch, no yaw and
// roll 1024, the offset (0, -9011, 0) becomes (9011, 0, 0).
static void FollowParent(GameObject* sensor, const GameObject* parent, const i32 offset[3])
{
    i32 v[3] = { offset[0], offset[1], offset[2] };
    Turn(v[0], v[1], parent->roll);                    // about z
    Turn(v[1], v[2], -(1024 + i32(parent->pitch)));    // about x
    Turn(v[2], v[0], -i32(parent->yaw));               // about y
    for (int k = 0; k < 3; k++) sensor->pos[k] = parent->pos[k] + v[k];
}

void rui_UpdatePushSensor(GameObject* sensor)
{
    PushSensorArea& p = *rui_PushSensor(sensor);
    // The serial tells the original parent from a later object in the same slot. The sensor's area
    // lies inside the sensor, so nothing may touch it after the free.
    GameObject* parent = p.parent;
    // A blade taken away takes its sensor with it.
    if (!parent || !parent->kind || parent->serial != p.parentSerial || (parent->flagsA & ofa_REMOVED)) {
        obj_Free(sensor);
        return;
    }
    GameObject* hero = gHeroObject;
    if (p.push != 0) {
        // The push fades before it is applied and stops at zero. With unscaled steps, the first
        // move after a contact uses 4096 - 200 = 3896, a shift of 311 out of the full 327.
        p.push = p.push - frm_ScaleToZero(PUSH_FADE) < 0 ? 0 : p.push - frm_ScaleToZero(PUSH_FADE);
        if (hero) {
            const i32 sx = i32(i64(ang_Sin(p.pushDir)) * 327 / 4096 * p.push / 4096);
            const i32 cz = i32(i64(ang_Cos(p.pushDir)) * 327 / 4096 * p.push / 4096);
            hero->pos[0] += frm_ScaleToZero(sx);
            hero->pos[2] -= frm_ScaleToZero(cz);
        }
    }
    FollowParent(sensor, parent, p.offset);
    SwingArea& w = *rui_Swing(parent);
    // The timer and channel belong to the parent, so the puppet's two sensors share them: both
    // count the same timer down and both move the same channel.
    w.swingSoundTimer -= frm_ScaleToZero(20);
    if (w.swingSoundTimer < 1) {
        // The timer restarts even when a channel is still held, so that turn passes without a new
        // sound and the next chance comes a full count later.
        w.swingSoundTimer = 2048;
        if (!w.swingChannel)
            w.swingChannel = snd_PlaySound(snd_FindSound("SWORD"), 1024, -1, -1, sndf_3D, sensor->pos, &w.swingChannel);
    }
    if (w.swingChannel) snd_MoveChannel(w.swingChannel, sensor->pos);
    if (hero && obj_GetDistance(sensor->pos, hero->pos) < PUSH_REACH) {
        // The heading is rounded down to a multiple of 128, so 1000 becomes 896. While the hero
        // stays in reach the push is refilled at each update; the resulting shift begins at the
        // next one.
        p.pushDir = obj_GetHeadingToHero(sensor) & ~127;
        p.push = PUSH_FULL;
    }
}

static void AddSensor(GameObject* parent, i32 dx, i32 dy, i32 dz, const char* attack)
{
    if (GameObject* s = rui_CreatePushSensor(parent, dx, dy, dz)) s->attack = rul_FindAttack(attack);
}

// --- the pendulum and the puppet ---------------------------------------------------------------

void rui_InitPendulum(GameObject* pendulum)
{
    pendulum->behave = rui_UpdatePendulum;
    pendulum->range = 0;
    pendulum->flagsB |= ofb_MODELSHADOW;
    SwingArea& w = *rui_Swing(pendulum);
    w = {};
    // Phase and sound timer come from the x position, so pendulums at different places can swing
    // out of step. At x = 4000 the phase is 1000 and the timer 1048.
    w.swingPhase = (pendulum->pos[0] / 4) & 4095;
    w.swingSoundTimer = 2048 - ((pendulum->pos[0] / 4) & 2047);
    AddSensor(pendulum, 0, -9011, 0, "W_PENDEL");
}

void rui_UpdatePendulum(GameObject* pendulum)
{
    SwingArea& w = *rui_Swing(pendulum);
    w.swingPhase = (w.swingPhase + frm_ScaleToZero(20)) & 4095;
    // A quarter of the sine keeps the roll between -1024 and 1024, a quarter turn to either side.
    pendulum->roll = u16(ang_Sin(w.swingPhase) / 4);
}

void rui_InitPuppet(GameObject* puppet)
{
    puppet->flagsB |= ofb_MODELSHADOW;
    puppet->behave = rui_UpdatePuppet;
    puppet->range = 0;
    puppet->yaw = u16((puppet->pos[0] / 4) & 4095);
    SwingArea& w = *rui_Swing(puppet);
    w = {};
    // The sensors sit at opposite ends of the puppet's x axis, 1024 beyond the collision box on
    // each side, and circle with its yaw.
    AddSensor(puppet, -3072, 0, 0, "W_PUPPET");
    AddSensor(puppet, 3072, 0, 0, "W_PUPPET");
    const i32 min[3] = { -2048, 0, -1228 }, max[3] = { 2048, 4096, 1228 };
    col_AddBox(puppet, min, max);
    w.swingSoundTimer = 2048 - (puppet->yaw & 2047);
}

// The u16 wrap is seamless because 65536 is a whole number of 4096-unit turns.
void rui_UpdatePuppet(GameObject* puppet) { puppet->yaw = u16(puppet->yaw - frm_ScaleToZero(55)); }

// --- the info terminal -------------------------------------------------------------------------

void rui_InitInfoTerminal(GameObject* terminal)
{
    terminal->behave = hiv_UpdateSpinner;
    SpinnerArea& s = *hiv_Spinner(terminal);
    s.requestWord = 0;   // no ruins script starts it: it stands
    s.speed = 0;
}

// --- the beam area -----------------------------------------------------------------------------

BeamAreaArea* rui_BeamArea(GameObject* area)
{
    static_assert(sizeof(BeamAreaArea) <= sizeof area->area.raw);
    return area ? reinterpret_cast<BeamAreaArea*>(area->area.raw) : nullptr;
}

static bool Contains(const TriggerZone& z, const i32 p[3])
{
    for (int k = 0; k < 3; k++)
        if (p[k] < z.min[k] || p[k] > z.max[k]) return false;
    return true;
}

void rui_InitBeamArea(GameObject* area)
{
    // Takes the first zone that contains the object and has an underscore as the second character
    // of its name. Without one, the object is freed. The pointer kept below leads into the zone
    // table, so that entry must stay in place while the area lives.
    TriggerZone* zone = nullptr;
    for (int i = 0; i < gTriggerZoneCount && !zone; i++)
        if (gTriggerZones[i].name[1] == '_' && Contains(gTriggerZones[i], area->pos)) zone = &gTriggerZones[i];
    if (!zone) {
        obj_Free(area);
        return;
    }
    BeamAreaArea& b = *rui_BeamArea(area);
    b = {};
    b.zone = zone;
    for (int k = 0; k < 3; k++) {
        area->pos[k] = area->prevPos[k] = zone->min[k] + (zone->max[k] - zone->min[k]) / 2;
        // The 256 margin keeps the sparkles inside the zone's edge. A zone from 1000 to 5000 has
        // its centre at 3000 and a half size of 1744, which must fit an i16.
        b.halfSize[k] = i16((zone->max[k] - zone->min[k]) / 2 - 256);
    }
    area->colour[0] = area->colour[1] = area->colour[2] = 0;
    area->blend = 1;
    area->flagsA |= 0x64;
    area->behave = rui_UpdateBeamArea;
    area->range = 16384;
}

// A random spread within the half size; a zone too small to have one sparkles at its centre.
static i32 Spread(i32 half)
{
    if (half <= 0) return 0;
    // The remainder keeps its sign, so the result lies strictly between -half and half. With half
    // 1744, a random 20000 gives 128 and 10000 gives -1152.
    return (i32(mth_Rand()) - 16384) % half;
}

void rui_UpdateBeamArea(GameObject* area)
{
    BeamAreaArea& b = *rui_BeamArea(area);
    // The done flag is kept in a byte of the zone's name array. Once it is set, or during a pause,
    // no new particles are made.
    if (!b.zone || (u8(b.zone->name[ZONE_FLAG_BYTE]) & tzf_DONE) || gPauseWord) return;
    Particle* q = prt_Create(1);
    if (!q) return;
    const i32 x = area->pos[0] + Spread(b.halfSize[0]), z = area->pos[2] + Spread(b.halfSize[2]);
    // The height follows the terrain at the chosen point, not the zone's own height, so sparkles
    // start just above the ground on slopes too.
    q->pos[0] = x, q->pos[1] = obj_GetTerrainHeight(x, z, 1) + 256, q->pos[2] = z;
    q->sprite = anm_FindSprite("PLASMA_BLUE");
    q->colour[0] = 16, q->colour[1] = 16, q->colour[2] = 96;
    q->vx = 0, q->vy = 307, q->vz = 0;
    q->life = 216;
    q->fadeSpeed = 16;
    q->fade = 256;
    q->size = 16384;
}

// --- the barrier -------------------------------------------------------------------------------

constexpr i32 BARRIER_RATE = 128;

void rui_InitBarrier(GameObject* barrier)
{
    RuinsBarrierArea& b = *rui_Barrier(barrier);
    i32 c1[3], c2[3];
    obj_GetModelCorners(barrier, c1, c2);
    // The model's box is widened by 2048 on both x sides and at the low z side, but by only 614 at
    // the high z side.
    const i32 min[3] = { c1[0] - 2048, c1[1], c1[2] - 2048 }, max[3] = { c2[0] + 2048, c2[1], c2[2] + 614 };
    b.collider = col_AddBox(barrier, min, max);
    b.request = 0;
    b.glow = 4096;
    barrier->roll = 0;
    barrier->pitch = u16(-1024);
    barrier->flagsA |= 0x2000060;
    barrier->flagsB |= ofb_TWOSIDED;
    barrier->blend = 1;
    barrier->colour[0] = 86, barrier->colour[1] = 53, barrier->colour[2] = 13;
    barrier->behave = rui_UpdateBarrier;
}

// Request 1 raises the barrier and 2 lowers it. The collision box switches at once, while the glow
// needs 32 unscaled steps to cross its range; the request then clears and the state holds.
void rui_UpdateBarrier(GameObject* barrier)
{
    RuinsBarrierArea& b = *rui_Barrier(barrier);
    barrier->spareAngle = u16(barrier->spareAngle + frm_ScaleToZero(64));   // the renderer's phase
    const i32 step = frm_ScaleToZero(BARRIER_RATE);
    if (b.request == 1) {
        col_SetBoxDisabled(barrier, 0);
        b.glow = b.glow + step > 4096 ? 4096 : b.glow + step;
        if (b.glow == 4096) b.request = 0;
    } else if (b.request == 2) {
        col_SetBoxDisabled(barrier, 1);
        b.glow = b.glow - step < 0 ? 0 : b.glow - step;
        if (b.glow == 0) b.request = 0;
    }
    // The colour is rebuilt from the full values each time, so rounding never builds up. A glow of
    // 2048 gives 43, 26, 6.
    barrier->colour[0] = u8(86 * b.glow / 4096);
    barrier->colour[1] = u8(53 * b.glow / 4096);
    barrier->colour[2] = u8(13 * b.glow / 4096);
}

// --- the fan -----------------------------------------------------------------------------------

RuinsFanArea* rui_Fan(GameObject* fan)
{
    static_assert(sizeof(RuinsFanArea) <= sizeof fan->area.raw);
    return fan ? reinterpret_cast<RuinsFanArea*>(fan->area.raw) : nullptr;
}

void rui_InitFan(GameObject* fan)
{
    i32 c1[3], c2[3];
    obj_GetModelCorners(fan, c1, c2);
    col_AddBox(fan, c1, c2);
    RuinsFanArea& f = *rui_Fan(fan);
    f = {};
    fan->yaw = u16(fan->yaw - 220);
    // The base is stored after the turn back by 220, so the full movement of 500 ends 280 past the
    // heading the fan was placed with.
    f.baseHeading = fan->yaw;
    fan->behave = rui_UpdateFan;
}

void rui_UpdateFan(GameObject* fan)
{
    RuinsFanArea& f = *rui_Fan(fan);
    if (f.request == 0) return;
    f.turn += frm_ScaleToZero(80);
    // The turn stays at 4096 after the request clears, so a later request ends at once and leaves
    // the fan where it is.
    if (f.turn >= 4096) f.turn = 4096, f.request = 0;
    fan->yaw = u16(f.baseHeading + f.turn * 500 / 4096);
}
