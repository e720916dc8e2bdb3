// regions/canyon/machinery.cpp — the canyon's and the mine's machinery: levers, doors, lifts and
// rafts, rocks, the fender, the fan, the two drills and their saved record, the surfboard, the crane.
#include <cstring>

#include "audio/ambient.h"
#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/controller.h"
#include "hero/hero.h"
#include "regions/canyon/canyon.h"
#include "render/model.h"
#include "render/particle.h"
#include "render/anim.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/traps.h"
#include "world/verbs.h"

// Gives the region's moving objects their behaviour. The init functions put settings and starting
// state into the class area inside a GameObject and, for objects driven from here, install a
// behave function. Those update functions advance small state machines kept in that area or in
// obj->state, with movement scaled by frm_Scale. Callers steer rafts, drills, the surfboard and
// the crane by object name: a command changes the state or the target, and later updates carry it
// out. Commands that arrive in the wrong state are mostly ignored, so a drill has to be turned
// before it can be driven.
template <typename T>
static T* AreaOf(GameObject* o)
{
    return reinterpret_cast<T*>(o->area.raw);
}
// AreaOf lays these records over the raw class area, so a record that outgrows it must stop the
// build here instead of writing past the area at run time.
static_assert(sizeof(DrillArea) <= sizeof(ObjectClassArea) && sizeof(CraneArea) <= sizeof(ObjectClassArea));
static_assert(sizeof(FanArea) <= sizeof(ObjectClassArea));

constexpr u32 CONTACTS_HERO = otm_HERO;

static i16 Sound(const char* name) { return i16(snd_FindSound(name)); }

static u16 HeadingTo(const i32 from[3], const i32 to[3])
{
    const Vector a = { from[0], from[1], from[2] }, b = { to[0], to[1], to[2] };
    return mth_GetHeading(&a, &b);
}

// --- levers and doors --------------------------------------------------------------------------

static void InitTurningLever(GameObject* obj, i16 roll)
{
    obj_InitSwitch(obj);
    SwitchArea& s = obj->area.sw;
    s.motion = smo_ROTATE;
    s.rotation[2] = roll;
    s.sound = snd_FindSound("SWITCH");
}

void cny_InitCanyonLever(GameObject* obj) { InitTurningLever(obj, -700); }
void cny_InitMineLever(GameObject* obj) { InitTurningLever(obj, 700); }
void cny_InitTurnLever(GameObject* lever) { cny_InitMineLever(lever); }

void cny_InitMineDoor(GameObject* obj)
{
    // The shared initialiser runs first, so the travel vector and sound below replace whatever it
    // put there.
    obj_InitSlidingDoor(obj);
    DoorArea& d = obj->area.door;
    d.vector[0] = 0, d.vector[1] = -6144, d.vector[2] = 0;
    d.sound = snd_FindSound("DOOR");
}

// --- rafts, platforms and lifts ----------------------------------------------------------------

static void BoxSound(BoxCollider* box, const char* sound)
{
    if (box) box->sound = Sound(sound);
}

void cny_InitRaft(GameObject* obj)
{
    obj_InitPlatform(obj);
    PlatformArea& p = obj->area.platform;
    p.fromPoint = 0, p.toPoint = 1, p.runFlags = 0x4;
    BoxSound(p.box, "STONE1");
}

constexpr u8 RAFT_RUNNING = 0x40;

void cny_InitRaft2(GameObject* obj)
{
    obj_InitPlatform(obj);
    PlatformArea& p = obj->area.platform;
    // Set after obj_InitPlatform, so this update is the one left in place. With both points at 0
    // the raft rests until cny_SetRaftStop gives it a stop and raises RAFT_RUNNING.
    obj->behave = cny_UpdateRaft2;
    p.fromPoint = p.toPoint = 0;
    BoxSound(p.box, "STONE1");
}

// The mask keeps the index within 0 to 3 whatever currentPath holds. The chosen slot may still be
// null, which both callers test.
static const LevelPath* RaftPath(const PlatformArea& p) { return p.paths[p.currentPath & 3]; }

static void SnapToPoint(GameObject* obj, PlatformArea& p, int point)
{
    const LevelPath* path = RaftPath(p);
    if (!path) return;
    obj->pos[0] = path->x[point], obj->pos[1] = path->y[point], obj->pos[2] = path->z[point];
}

// Moves a running raft straight towards one path point, then stops it there. Speed builds up by
// the acceleration to topSpeed and returns to 0 on arrival, so every leg starts from rest. The
// bounds test on toPoint protects the path array reads below.
void cny_UpdateRaft2(GameObject* obj)
{
    PlatformArea& p = obj->area.platform;
    const LevelPath* path = RaftPath(p);
    if (!(p.runFlags & RAFT_RUNNING) || !path || p.toPoint < 0 || p.toPoint >= PATH_POINTS) return;
    p.speed = i16(p.speed + frm_Scale(p.acceleration) > p.topSpeed ? p.topSpeed : p.speed + frm_Scale(p.acceleration));
    const i32 target[3] = { path->x[p.toPoint], path->y[p.toPoint], path->z[p.toPoint] };
    // Offsets are taken in units of 32, and the squares are summed in 64 bits so that long legs do
    // not overflow.
    const i32 d[3] = { (target[0] - obj->pos[0]) / 32, (target[1] - obj->pos[1]) / 32, (target[2] - obj->pos[2]) / 32 };
    const i64 left = i64(d[0]) * d[0] + i64(d[1]) * d[1] + i64(d[2]) * d[2];
    // The arrival radius grows with speed, so a fast raft does not step over its stop. At speed 64
    // the limit is 4096 / 512 = 8, which an offset of 2 and 2 units of 32 just meets: 64 world
    // units on each of two axes.
    if (left <= i64(p.speed) * p.speed / 512) {
        SnapToPoint(obj, p, p.toPoint);
        p.fromPoint = p.toPoint;
        p.speed = 0;
        p.runFlags &= ~RAFT_RUNNING;
        return;
    }
    i32 dir[3];
    // A zero offset cannot get this far, because the arrival test above accepts a distance of 0 at
    // any speed. The result is a direction in which 4096 stands for 1, hence the division when the
    // step is applied.
    gm_NormalizeVector(d, dir);
    const i32 step = frm_Scale(p.speed);
    for (int k = 0; k < 3; k++) obj->pos[k] += i32(i64(dir[k]) * step / 4096);
}

// A stop of 0 or more sends the raft travelling to that path point. A negative one places it there
// at once, encoded as -1 - point, so -1 means point 0 and -3 means point 2. Both forms are limited
// to the last path point.
void cny_SetRaftStop(const char* name, int stop)
{
    GameObject* raft = obj_FindByName(name, 0);
    if (!raft) return;
    PlatformArea& p = raft->area.platform;
    if (stop >= 0) {
        p.toPoint = i8(stop < PATH_POINTS ? stop : PATH_POINTS - 1);
        p.runFlags |= RAFT_RUNNING;
        return;
    }
    int point = -1 - stop;
    if (point >= PATH_POINTS) point = PATH_POINTS - 1;
    p.fromPoint = p.toPoint = i8(point);
    // RAFT_RUNNING is left as it was. A raft caught in motion finds itself at its target on the
    // next update, where the arrival branch clears the flag and the speed.
    SnapToPoint(raft, p, point);
}

// Stretches the model by 3072 / 2048, one and a half times, in x and z, so a scale of 2048 becomes
// 3072. The collision box gets its own factor, also out of 2048, and its height is left alone. The
// scale and yaw are set before the corners are fetched; keep that order.
static void WidenRaft(GameObject* obj, BoxCollider* box, int scaleBy2048)
{
    obj->scale[0] = u16(obj->scale[0] * 3072 / 2048);
    obj->scale[2] = u16(obj->scale[2] * 3072 / 2048);
    obj->yaw = 1024;
    if (box) {
        i32 c1[3], c2[3];
        obj_GetModelCorners(obj, c1, c2);
        box->min[0] = c1[0] * scaleBy2048 / 2048, box->max[0] = c2[0] * scaleBy2048 / 2048;
        box->min[2] = c1[2] * scaleBy2048 / 2048, box->max[2] = c2[2] * scaleBy2048 / 2048;
    }
    BoxSound(box, "STONE1");
}

void cny_InitRaft3(GameObject* obj)
{
    obj_InitHighLift(obj);
    // The far end is worked out from the object's starting height, so this has to run while the
    // lift is still at its placed position.
    obj->area.lift.endB[1] = obj->pos[1] + 9216;
    WidenRaft(obj, obj->area.lift.box, 3072);
}

void cny_InitRaft4(GameObject* obj)
{
    obj_InitLift(obj);
    LiftArea& l = obj->area.lift;
    l.endB[1] = obj->pos[1] + 5120;
    l.direction = 2;   // the lift mode byte
    WidenRaft(obj, l.box, 4000);
}

// Replaces the lift's collision box with one built from the model corners: wider by 1228 on each
// side in x and 819 in z, reaching 2048 below the model, with its top 204 under the model's top.
static void FitMineLiftBox(GameObject* obj)
{
    BoxCollider* box = obj->area.lift.box;
    if (box) {
        i32 c1[3], c2[3];
        obj_GetModelCorners(obj, c1, c2);
        box->min[0] = c1[0] - 1228, box->max[0] = c2[0] + 1228;
        box->min[2] = c1[2] - 819, box->max[2] = c2[2] + 819;
        box->min[1] = c1[1] - 2048;
        box->max[1] = c2[1] - 204;
    }
    BoxSound(box, "METAL1");
}

void cny_InitHighMineLift(GameObject* obj)
{
    obj_InitHighLift(obj);
    obj->area.lift.endB[1] = obj->pos[1] + 6144;
    FitMineLiftBox(obj);
}

void cny_InitMineLift(GameObject* obj)
{
    obj_InitLift(obj);
    // This lift has its other end 6144 below the starting height, while the high mine lift has it
    // 6144 above.
    obj->area.lift.endB[1] = obj->pos[1] - 6144;
    FitMineLiftBox(obj);
}

// --- rocks, fender, bush -------------------------------------------------------------------------

void cny_UpdateRock(GameObject*) {}

void cny_InitRock(GameObject* obj)
{
    obj->behave = cny_UpdateRock;
    i32 c1[3], c2[3];
    obj_GetModelCorners(obj, c1, c2);
    // Only the collision box grows: its top stands 4096 above the model, so the rock blocks higher
    // than it looks.
    c2[1] += 4096;
    BoxSound(col_AddBox(obj, c1, c2), "STONE1");
}

void cny_InitFender(GameObject* obj)
{
    obj_InitStepTrap(obj);
    TrapArea& t = obj->area.trap;
    // The trap's box is optional, so its height is changed only when there is one. BoxSound makes
    // the same test itself.
    if (t.box) t.box->max[1] += 204;
    t.displacement[1] = -16384;
    t.sound = Sound("RUMBLE");
    t.pitch = 2048;
    BoxSound(t.box, "METAL1");
}

void cny_InitBush(GameObject*) {}

// --- fan -----------------------------------------------------------------------------------------

constexpr i32 FAN_BOMB_REACH = 3072;
// Height above the ground at which the fallen fan comes to rest.
constexpr i32 FAN_REST_RISE = 819;

// Sets up the fan as a spinning hazard in state 0. The start position and fall direction are
// stored now because the fall computes x and z from them rather than adding to the current
// position.
void cny_InitFan(GameObject* obj)
{
    FanArea* f = AreaOf<FanArea>(obj);
    obj->behave = cny_UpdateFan;
    obj->gravity = 400;
    obj->attack = rul_FindAttack("W_FAN");
    obj->flagsA |= ofa_CONTACTS;
    obj->radius = 819;
    obj->height = 2048;
    obj->contactMask = CONTACTS_HERO;
    obj->state = 0;
    f->fallDir[0] = ang_Sin(obj->yaw - 1024);
    f->fallDir[1] = -ang_Cos(obj->yaw - 1024);
    for (int k = 0; k < 3; k++) f->start[k] = obj->pos[k];
    f->progress = 0;
    f->rotor = nullptr;
    const int rotor = snd_FindSound("ROTOR");
    // Without the sound or a free emitter the fan still works, only silently: rotor stays null and
    // the update tests it before removal.
    if (rotor < 0 || !(f->rotor = snd_AddEmitter())) return;
    SoundEmitter* e = f->rotor;
    for (int k = 0; k < 3; k++) e->position[k] = obj->pos[k];
    e->sound = i16(rotor);
    // The sound table is read only when it exists and the index lies inside it; otherwise the
    // range is 0.
    e->range = rotor < gSoundCount && gSoundTable ? i32(gSoundTable[rotor].minDistance / 2) : 0;
    e->pitchBase = -1, e->volumeBase = -1;
    e->pitchSpread = 0, e->volumeSpread = 0, e->delayBase = 0, e->delaySpread = 0;
}

// State 0 spins the fan until the reference point comes within FAN_BOMB_REACH, state 1 topples it,
// and state 2 matches no branch, so the wreck stays put. The sideways motion is computed here,
// while the drop is left to the gravity flag and fallSpeed.
void cny_UpdateFan(GameObject* obj)
{
    FanArea* f = AreaOf<FanArea>(obj);
    if (obj->state == 0) {
        obj->pitch = u16(obj->pitch + frm_Scale(90));
        if (obj_GetRefPointDistance(obj->pos) < FAN_BOMB_REACH) {
            obj->state = 1;
            f->progress = 0;
            obj->fallSpeed = -4000;
            obj->flagsA |= ofa_GRAVITY;
            if (f->rotor) snd_RemoveEmitter(f->rotor);
            // Cleared with the removal so that nothing here touches the emitter again.
            f->rotor = nullptr;
        }
        return;
    }
    if (obj->state != 1) return;
    f->progress += frm_Scale(32);
    if (f->progress <= 1024) {
        // fallDir has a length of 4096 and progress runs to 1024, so the whole fall carries the
        // fan 4096 units sideways. At progress 512 it is 2048 units from its start.
        obj->pos[0] = f->start[0] + f->fallDir[0] * f->progress / 1024;
        obj->pos[2] = f->start[2] + f->fallDir[1] * f->progress / 1024;
        obj->pitch = 1024;
        // Roll goes from 1024 at progress 0 to 3072 at progress 1024, while the random yaw steps
        // of 0 to 31 make the tumble uneven.
        obj->roll = u16((f->progress + 512) * 2);
        obj->yaw = u16(obj->yaw + (mth_Rand() & 31));
    }
    const i32 rest = obj_GetGroundHeight(obj->pos) + FAN_REST_RISE;
    if (obj->pos[1] <= rest) {
        obj->pos[1] = rest;
        // Touching the ground is not enough to finish. A fan that lands early is held at rest
        // height and goes on sliding until progress reaches 1024; only then are gravity, contacts
        // and radius switched off, so the wreck no longer takes part in contacts with the hero.
        if (f->progress >= 1024) {
            obj->fallSpeed = 0;
            obj->radius = 0;
            obj->flagsA &= ~(ofa_GRAVITY | ofa_CONTACTS);
            obj->contactMask = 0;
            obj->state = 2;
        }
    }
}

// --- drills --------------------------------------------------------------------------------------

constexpr i32 DRILL_REACH = 3276;
// Height of the head above the body's origin.
constexpr i32 DRILL_RISE = 4096;
constexpr i16 DRILL_TOP_SPEED = 102;

DrillArea* cny_Drill(GameObject* head) { return head ? AreaOf<DrillArea>(head) : nullptr; }

// Derives the head's position from the body, which is the part that really moves. The head sits
// DRILL_REACH away horizontally at the yaw less 1024: with a body yaw of 1024 the angle is 0, and
// the head lies 3276 units towards negative z. Call it after any change to the body's position or
// yaw.
static void SeatHead(GameObject* head, const GameObject* body)
{
    head->yaw = body->yaw;
    const u16 along = u16(body->yaw - 1024);
    head->pos[0] = body->pos[0] + ang_Sin(along) * DRILL_REACH / 4096;
    head->pos[1] = body->pos[1] + DRILL_RISE;
    head->pos[2] = body->pos[2] - ang_Cos(along) * DRILL_REACH / 4096;
}

// The placed object is the drill's head and owns the state; the body is a second object created
// here, carrying the model and the two collision boxes. If it cannot be created, body stays null
// and the update, turn, drive, place and record functions all return early.
void cny_InitDrill(GameObject* obj)
{
    DrillArea* d = cny_Drill(obj);
    obj->behave = cny_UpdateDrill;
    obj->flagsA |= ofa_SHADOW;
    GameObject* body = obj_Create(okd_RIGID);
    d->body = body;
    if (body) {
        body->visual.rigid.model = i16(ren_FindModel("CMVEHICLE"));
        body->pos[0] = obj->pos[0], body->pos[2] = obj->pos[2];
        // Height comes from the terrain, not from the placed head, and the body is sunk 1638 below
        // it.
        body->pos[1] = obj_GetTerrainHeight(obj->pos[0], obj->pos[2], 1) - 1638;
        body->yaw = obj->yaw, body->pitch = obj->pitch, body->roll = obj->roll;
        body->flagsA |= ofa_SHADOW;
        body->flagsB |= ofb_MODELSHADOW;
        static const i32 kBoxes[2][2][3] = { { { -3072, -2048, -3072 }, { 5120, 11264, 3072 } },
                                             { { -3072, -3072, -5120 }, { 0, 3072, -2048 } } };
        for (const auto& b : kBoxes) BoxSound(col_AddBox(body, b[0], b[1]), "METAL1");
    }
    d->state = 0;
    d->speed = 0;
    d->wobble = 0;
    d->remaining = 0;
    d->rumble = nullptr;
    for (int k = 0; k < 3; k++) d->target[k] = obj->pos[k];
    d->targetHeading = u16(obj->yaw - 1024);
}

// States are 0 idle, 1 turning, 2 turned and ready, 3 driving. Turning ends by itself in 2, and
// driving ends in 0. Movement and sound depend on speed rather than on state, so the run stops
// only when speed returns to 0.
void cny_UpdateDrill(GameObject* obj)
{
    DrillArea* d = cny_Drill(obj);
    GameObject* body = d->body;
    if (!body) return;
    if (d->state == 1 && !obj_TurnTowards(body, d->targetHeading, 32)) d->state = 2;
    if (d->state == 3) {
        // Uses the speed of the previous update, so the first driving update subtracts nothing. If
        // frm_Scale returns its argument unchanged, speed then runs 16, 32, and so on to 96, and
        // is held at 102.
        d->remaining -= frm_Scale(d->speed);
        if (d->remaining < 0) {
            d->speed = 0;
            d->state = 0;
        } else {
            d->speed = i16(d->speed + frm_Scale(16) > DRILL_TOP_SPEED ? DRILL_TOP_SPEED : d->speed + frm_Scale(16));
        }
    }
    if (d->speed == 0) {
        // ofa_SOUND records that the rumble was started, so it is stopped once and not on every
        // idle update.
        if (obj->flagsA & ofa_SOUND) {
            snd_StopChannel(d->rumble);
            d->rumble = nullptr;
            obj->flagsA &= ~ofa_SOUND;
        }
    } else {
        // The heading is worked out afresh on each update from the body's present position, so
        // small rounding errors in earlier steps do not add up into a missed target.
        const u16 heading = HeadingTo(body->pos, d->target);
        const i32 step = frm_Scale(d->speed);
        body->pos[0] += ang_Sin(heading) * step / 4096;
        body->pos[2] += ang_Cos(heading) * step / 4096;
        d->wobble = u16(d->wobble + frm_Scale(8 * d->speed));
        // Height is taken from the target, not accumulated: 614 below it, with a sway of up to 64
        // either way, since the sine reaches 4096 and is divided by 64.
        body->pos[1] = d->target[1] - 614 + ang_Sin(d->wobble) / 64;
        obj->pitch = u16(obj->pitch + frm_Scale(2 * d->speed));
        if (!(obj->flagsA & ofa_SOUND)) {
            d->rumble = snd_PlaySound(snd_FindSound("EARTHQUAKE"), 2048, 64, -1, sndf_3D, obj->pos, &d->rumble);
            obj->flagsA |= ofa_SOUND;
        }
    }
    SeatHead(obj, body);
}

// Packs three coordinates into 30 bits, ten per axis with x lowest, in steps of 512. Values from 0
// to 524287 come back rounded down to a multiple of 512: 10000 becomes 19 and unpacks as 9728.
static u32 PackPoint(const i32 p[3])
{
    u32 word = 0;
    for (int k = 0; k < 3; k++) word |= (u32(p[k] / 512) & 1023) << (10 * k);
    return word;
}

static void UnpackPoint(u32 word, i32 p[3])
{
    for (int k = 0; k < 3; k++) p[k] = i32((word >> (10 * k)) & 1023) * 512;
}

// The byte helpers write the low byte first, one byte at a time, so the record does not depend on
// the machine's byte order or alignment. 0x1234 is stored as 0x34, 0x12.
static void Put16(u8* at, u16 v) { at[0] = u8(v), at[1] = u8(v >> 8); }
static void Put32(u8* at, u32 v) { Put16(at, u16(v)), Put16(at + 2, u16(v >> 16)); }
static u16 Get16(const u8* at) { return u16(at[0] | at[1] << 8); }
static u32 Get32(const u8* at) { return Get16(at) | u32(Get16(at + 2)) << 16; }

// Saves the drill's motion at fixed byte offsets that cny_UnpackDrill reads back, so the two must
// change together. Nothing is written when the drill or its body is absent, which leaves the
// caller's record as it was.
void cny_PackDrill(GameObject* head, u8 record[CANYON_DRILL_RECORD])
{
    DrillArea* d = cny_Drill(head);
    if (!d || !d->body) return;
    Put32(record + 0, PackPoint(d->body->pos));
    Put32(record + 4, PackPoint(d->target));
    Put16(record + 8, d->targetHeading);
    Put16(record + 10, d->wobble);
    Put16(record + 12, u16(d->speed));
    Put16(record + 14, u16(d->remaining));
    Put16(record + 16, d->wobble);
    Put16(record + 18, d->state);
}

// Restores a drill that cny_InitDrill has already set up, since the body must exist. Only x and z
// of the body are taken from the record; it keeps its current height.
void cny_UnpackDrill(GameObject* head, const u8 record[CANYON_DRILL_RECORD])
{
    DrillArea* d = cny_Drill(head);
    if (!d || !d->body) return;
    i32 p[3];
    UnpackPoint(Get32(record + 0), p);
    d->body->pos[0] = p[0], d->body->pos[2] = p[2];
    UnpackPoint(Get32(record + 4), d->target);
    d->targetHeading = Get16(record + 8);
    d->wobble = Get16(record + 10);
    d->speed = i16(Get16(record + 12));
    d->remaining = Get16(record + 14);
    d->wobble = Get16(record + 16);
    // One byte is enough, because Put16 stored the low half of the state first.
    d->state = record[18];
    SeatHead(head, d->body);
}

static DrillArea* NamedDrill(const char* name) { return cny_Drill(obj_FindByName(name, 0)); }

// Accepted only while the drill is idle. The update turns the body and moves on to state 2, which
// cny_DriveDrill waits for, so a caller should poll cny_GetDrillState between the two commands.
void cny_TurnDrill(const char* name, const i32 point[3])
{
    DrillArea* d = NamedDrill(name);
    if (!d || !d->body || d->state != 0) return;
    d->state = 1;
    d->targetHeading = u16(HeadingTo(d->body->pos, point) + 1024);
}

void cny_DriveDrill(const char* name, const i32 point[3])
{
    DrillArea* d = NamedDrill(name);
    if (!d || !d->body || d->state != 2) return;
    d->state = 3;
    for (int k = 0; k < 3; k++) d->target[k] = point[k];
    // The length of the run is fixed here and counted down by the update; the drill stops when it
    // is used up, not by testing whether it has reached the point.
    d->remaining = obj_GetDistance(d->body->pos, point);
}

// Sets the state directly, past the order that the turn and drive commands enforce. Speed, target
// and remaining distance are not touched.
void cny_SetDrillState(const char* name, u8 state)
{
    if (DrillArea* d = NamedDrill(name)) d->state = state;
}

int cny_GetDrillState(const char* name)
{
    DrillArea* d = NamedDrill(name);
    // A missing drill reads as 0, the same as an idle one.
    return d ? d->state : 0;
}

// Moves the body in x and z only, keeping its height, and reseats the head at once so that the
// pair is never seen apart.
void cny_PlaceDrill(const char* name, const i32 pos[3])
{
    GameObject* head = obj_FindByName(name, 0);
    DrillArea* d = cny_Drill(head);
    if (!d || !d->body) return;
    d->body->pos[0] = pos[0], d->body->pos[2] = pos[2];
    SeatHead(head, d->body);
}

// --- surfboard -----------------------------------------------------------------------------------

static BoxCollider* BoxOf(const GameObject* obj)
{
    for (BoxCollider& b : gBoxColliders)
        if (b.owner == obj) return &b;
    return nullptr;
}

// The collision box reaches 409 past the model in x and z and 2048 below it. centreOffset is the
// middle of the model along x: corners at -1000 and 3000 give 1000, which the update uses to bring
// the board's middle under the hero.
void cny_InitSurfboard(GameObject* obj)
{
    obj->behave = cny_UpdateSurfboard;
    obj->flagsA |= ofa_CUTSCENE;
    i32 c1[3], c2[3];
    obj_GetModelCorners(obj, c1, c2);
    const i32 min[3] = { c1[0] - 409, c1[1] - 2048, c1[2] - 409 };
    const i32 max[3] = { c2[0] + 409, c2[1], c2[2] + 409 };
    BoxSound(col_AddBox(obj, min, max), "METAL1");
    obj->state = 0;
    AreaOf<SurfboardArea>(obj)->centreOffset = (c1[0] + c2[0]) / 2;
}

// Leaves a glow and a drifting particle at the board's tail. The glow's size grows with the hero's
// speed. Either creation may fail, and the wake is then just thinner for that frame.
static void DrawWake(GameObject* obj, const GameObject* hero)
{
    const u16 back = u16(obj->yaw + 1024);
    const i32 tail[3] = { obj->pos[0] - ang_Sin(back) * 3072 / 4096, obj->pos[1] + ang_Cos(obj->roll) * 819 / 4096,
                          obj->pos[2] - ang_Cos(back) * 3072 / 4096 };
    if (Glow* g = glw_Create(tail, u16(220 + (mth_Rand() & 127) + hero->speed / 4), 0, 0)) {
        g->colour[0] = 16, g->colour[1] = 112, g->colour[2] = 48;
    }
    Particle* p = prt_Create(1);
    if (!p) return;
    for (int k = 0; k < 3; k++) p->pos[k] = tail[k];
    p->sprite = anm_FindSprite("BLACKGLOW");
    p->vx = i16(-48 + (mth_Rand() & 95) - ang_Sin(back) / 256);
    p->vz = i16(-48 + (mth_Rand() & 95) - ang_Cos(back) / 256);
    p->vy = i16(mth_Rand() & 31);
    // The longest life is 6000 + 16383 = 22383, which still fits in 16 bits; raising either number
    // has to respect that. Fading is a hundredth of the life, so long-lived particles fade faster
    // per step.
    p->life = i16(6000 + (mth_Rand() & 16383));
    p->fadeSpeed = i16(p->life / 100);
    p->colour[0] = 48, p->colour[1] = u8(64 + (mth_Rand() & 63)), p->colour[2] = 16;
}

// State 0 waits for the hero to become the box's rider, state 1 makes the board follow the hero,
// and state 2, set by cny_StopSurfing, matches no branch, so the board cannot be mounted again.
// While riding, the hero leads and the board is placed from the hero's position.
void cny_UpdateSurfboard(GameObject* obj)
{
    GameObject* hero = gHeroObject;
    BoxCollider* box = BoxOf(obj);
    if (!hero || !box) return;
    if (obj->state == 0) {
        if (box->rider != hero) return;
        hero_SetRiding(1);
        hero->fallSpeed = 0, hero->speed = 0;
        col_PlaceOnBox(box, hero);
        obj->state = 1;
        box->rider = hero;   // the on-top mark
        return;
    }
    if (obj->state != 1) return;
    i16 d = 0;
    cam_GetAngleDelta(i16(obj->yaw), i16(hero->yaw - 1024), &d);
    if (d < -2048) d = -2048;
    if (d > 2048) d = 2048;
    // The board leans by a quarter of its angle to the hero, plus a sway of up to 32 from the
    // frame counter. A difference of 400 gives -1024 - 100 = -1124 before the sway.
    obj->pitch = u16(-1024 - d / 4 + ang_Sin(i32(gFrameCounter * 2)) / 128);
    const i32 offset = AreaOf<SurfboardArea>(obj)->centreOffset;
    const u16 along = u16(hero->yaw + 1024);
    obj->pos[0] = hero->pos[0] - ang_Sin(along) * offset / 4096;
    obj->pos[1] = hero->pos[1];
    obj->pos[2] = hero->pos[2] - ang_Cos(along) * offset / 4096;
    // The turn amount is half the remaining angle, so the board swings quickly at first and eases
    // in as it lines up.
    obj_TurnTowards(obj, u16(hero->yaw - 1024), (d < 0 ? -d : d) / 2);
    // Roll is stored unsigned but kept between -100 and 0, so it must be read back as signed: -100
    // is held as 65436. It eases towards 0 when the hero stands still and towards -100 when
    // moving.
    i32 roll = i16(obj->roll);
    roll += hero->speed == 0 ? frm_Scale(16) : -frm_Scale(8);
    obj->roll = u16(i16(roll < -100 ? -100 : roll > 0 ? 0 : roll));
    DrawWake(obj, hero);
}

void cny_StopSurfing(const char* name)
{
    GameObject* board = obj_FindByName(name, 0);
    if (!board) return;
    hero_SetRiding(0);
    board->state = 2;
    if (BoxCollider* box = BoxOf(board)) box->rider = nullptr;
}

// Treats offset[0] as a distance along the object's yaw plus 1024, which yields both x and z, and
// shrinks offset[1] by the cosine of the roll. outOffset is the turned offset and outPoint the
// same offset added to the object's position. The products are 64-bit because 4096 times a large
// offset would overflow 32.
void cny_RotateOffset(const i32 offset[3], const GameObject* obj, i32 outOffset[3], i32 outPoint[3])
{
    const u16 along = u16(obj->yaw + 1024);
    outOffset[0] = i32(i64(ang_Sin(along)) * offset[0] / 4096);
    outOffset[1] = i32(i64(ang_Cos(obj->roll)) * offset[1] / 4096);
    outOffset[2] = i32(-i64(ang_Cos(along)) * offset[0] / 4096);
    for (int k = 0; k < 3; k++) outPoint[k] = obj->pos[k] + outOffset[k];
}

// --- crane ---------------------------------------------------------------------------------------

constexpr i32 CRANE_STEP = 51;
// Grid spacing to which the crane lines itself up while it descends.
constexpr i32 CRANE_SNAP = 2048;

CraneArea* cny_Crane(GameObject* crane) { return crane ? AreaOf<CraneArea>(crane) : nullptr; }

// Starts the crane idle, empty and at rest. The travel limits are not set here, so cny_SetCraneBox
// has to be called before the crane is moved or lowered.
void cny_InitCrane(GameObject* obj)
{
    CraneArea* c = cny_Crane(obj);
    obj->behave = cny_UpdateCrane;
    obj->flagsA &= ~ofa_CUTSCENE;
    c->moveX = c->moveZ = 0;
    c->phase = 0;
    c->load = nullptr;
    c->holding = 0;
    c->timer = 0;
}

// The flag allows one running sound, so the first request decides the pitch. A crane lowered while
// its travel sound is still on keeps that sound at 3072 until it lands.
static void CraneSound(GameObject* obj, i16 pitch)
{
    if (obj->flagsA & ofa_SOUND) return;
    snd_PlaySound(snd_FindSound("CRANE"), pitch, -1, -1, sndf_3D, obj->pos, &obj->sound);
    obj->flagsA |= ofa_SOUND;
}

static void CraneQuiet(GameObject* obj)
{
    if (!(obj->flagsA & ofa_SOUND)) return;
    snd_StopChannel(obj->sound);
    obj->sound = nullptr;
    obj->flagsA &= ~ofa_SOUND;
}

// Moves one axis by the sign in motion and clears the sign at a limit, which is how travel ends.
// From 9990 with hi at 10000, a step of 51 gives 10041, which is cut back to 10000 with motion 0.
static void Travel(i32& coord, i8& motion, i32 lo, i32 hi)
{
    if (!motion) return;
    coord += motion * frm_Scale(CRANE_STEP);
    if (coord <= lo) coord = lo, motion = 0;
    if (coord >= hi) coord = hi, motion = 0;
}

// Towards the nearest multiple of 2048, coming to rest within one step above it.
static void Snap(i32& coord)
{
    // The second remainder makes negative coordinates come out right: -100 gives -100, then 1948,
    // so the crane heads up to 0 and not away from it. From 2040 a step of 51 overshoots to 2091,
    // whose remainder 43 is under one step, so it rests there.
    const i32 rem = ((coord % CRANE_SNAP) + CRANE_SNAP) % CRANE_SNAP;
    const i32 step = frm_Scale(CRANE_STEP);
    if (rem >= CRANE_SNAP / 2)
        coord += step;
    else if (rem >= step)
        coord -= step;
}

// Takes the highest of five terrain heights, at the centre and 204 to either side in x and z, so
// the hook stops on an edge it only partly covers.
static i32 GroundUnderHook(const GameObject* obj)
{
    static const i32 kSamples[5][2] = { { 0, 0 }, { -204, 0 }, { 204, 0 }, { 0, -204 }, { 0, 204 } };
    i32 best = INT32_MIN;
    for (const auto& s : kSamples) {
        const i32 h = obj_GetTerrainHeight(obj->pos[0] + s[0], obj->pos[2] + s[1], 0);
        if (h > best) best = h;
    }
    return best;
}

// Phase 0 is travel or rest, 1 lowering, 2 a pause at the bottom, 3 raising. The load is placed
// last, after all movement of this update, so it does not lag a frame behind the hook.
void cny_UpdateCrane(GameObject* obj)
{
    CraneArea* c = cny_Crane(obj);
    Travel(obj->pos[0], c->moveX, c->boxMin[0], c->boxMax[0]);
    Travel(obj->pos[2], c->moveZ, c->boxMin[2], c->boxMax[2]);
    // Silence is applied only in phase 0, because lowering and raising use the same sound flag
    // without any sideways motion.
    if (!c->moveX && !c->moveZ && c->phase == 0) CraneQuiet(obj);
    switch (c->phase) {
    case 1: {
        const i32 ground = GroundUnderHook(obj);
        obj->pos[1] -= frm_Scale(CRANE_STEP);
        Snap(obj->pos[0]);
        Snap(obj->pos[2]);
        if (obj->pos[1] < ground) {
            obj->pos[1] = ground;
            c->phase = 2;
            // If frm_Scale returns its argument unchanged, the pause lasts 41 updates, as 4096
            // falls by 100 each time.
            c->timer = 4096;
            CraneQuiet(obj);
            if (c->load) snd_PlaySound(snd_FindSound("PUNCH"), 4096, -1, -1, sndf_3D, obj->pos, nullptr);
        }
        break;
    }
    case 2:
        c->timer -= frm_Scale(100);
        if (c->timer <= 0) {
            c->phase = 3;
            // One trip down toggles the load: a held one is let go and forgotten, and a named but
            // unheld one is picked up. With no load the crane just comes back up empty.
            if (c->holding && c->load) {
                c->holding = 0;
                c->load = nullptr;
            } else if (!c->holding && c->load) {
                c->holding = 1;
            }
            CraneSound(obj, 4096);
        }
        break;
    case 3:
        obj->pos[1] += frm_Scale(CRANE_STEP);
        // The top of the box is the crane's resting height, and reaching it is what makes the
        // crane ready for cny_LowerCrane again.
        if (obj->pos[1] > c->boxMax[1]) {
            obj->pos[1] = c->boxMax[1];
            c->phase = 0;
            CraneQuiet(obj);
        }
        break;
    default: break;
    }
    // Both tests are needed: cny_LowerCrane names a load before it is held, and cny_SetCraneLoad
    // can set holding with a null load.
    if (c->holding && c->load) {
        c->load->pos[0] = obj->pos[0];
        c->load->pos[1] = obj->pos[1] + 1024;
        c->load->pos[2] = obj->pos[2];
    }
}

static CraneArea* NamedCrane(const char* name, GameObject** out)
{
    *out = obj_FindByName(name, 0);
    return cny_Crane(*out);
}

void cny_SetCraneBox(const char* name, const i32 min[3], const i32 max[3])
{
    GameObject* o;
    if (CraneArea* c = NamedCrane(name, &o))
        for (int k = 0; k < 3; k++) c->boxMin[k] = min[k], c->boxMax[k] = max[k];
}

// Only the signs of dx and dz count: -7 gives -1 and 7 gives 1. Zero for both stops the crane, and
// the next update in phase 0 silences it. The call is ignored during lowering, when the hook is
// lining up with the grid.
void cny_MoveCrane(const char* name, int dx, int dz)
{
    GameObject* o;
    CraneArea* c = NamedCrane(name, &o);
    if (!c || c->phase == 1) return;
    c->moveX = i8(dx < 0 ? -1 : dx > 0);
    c->moveZ = i8(dz < 0 ? -1 : dz > 0);
    if (dx || dz) CraneSound(o, 3072);
}

// Hands the crane its load directly, without a trip down; the next update moves the object to the
// hook.
void cny_SetCraneLoad(const char* name, const char* objectName)
{
    GameObject* o;
    if (CraneArea* c = NamedCrane(name, &o)) {
        c->load = objectName ? obj_FindByName(objectName, 0) : nullptr;
        c->holding = 1;
    }
}

// Starts a trip only from phase 0 and cancels any travel. A name chooses the object to pick up.
// Without a name, a crane that is holding keeps its load and will set it down, while an empty one
// forgets any earlier object.
void cny_LowerCrane(const char* name, const char* objectName)
{
    GameObject* o;
    CraneArea* c = NamedCrane(name, &o);
    if (!c || c->phase != 0) return;
    c->phase = 1;
    c->moveX = c->moveZ = 0;
    if (objectName)
        c->load = obj_FindByName(objectName, 0);
    else if (!c->holding)
        c->load = nullptr;
    CraneSound(o, 4096);
}

// Rounds to the nearest cell by adding half a cell before dividing: 1.4 cells above lo gives 1,
// and 1.6 gives 2. The result is held between 0 and cells - 1, and the subtraction is done in 64
// bits.
static int NearestCell(i32 coord, i32 lo, int cells)
{
    int cell = int((i64(coord) - lo + CRATE_CELL_SIZE / 2) / CRATE_CELL_SIZE);
    if (coord < lo) cell = 0;
    return cell < 0 ? 0 : cell >= cells ? cells - 1 : cell;
}

// The cell stays on the crate grid, so a script that writes a crate there never writes past it.
int cny_GetCraneCell(const char* name)
{
    GameObject* o;
    CraneArea* c = NamedCrane(name, &o);
    if (!c) return 0;
    // Both edges of the box count as columns, so a box three cells wide has four. A width that
    // gives no usable count falls back to the full grid.
    int columns = (c->boxMax[0] - c->boxMin[0] + CRATE_CELL_SIZE) / CRATE_CELL_SIZE;
    if (columns < 1 || columns > CANYON_CRATE_COLUMNS) columns = CANYON_CRATE_COLUMNS;
    const int column = NearestCell(o->pos[0], c->boxMin[0], columns);
    const int row = NearestCell(o->pos[2], c->boxMin[2], CANYON_CRATE_ROWS);
    // Cells are numbered along a row first: column 2 in row 1 with four columns is 2 + 4 * 1 = 6.
    // A missing crane returns 0, which is also the first cell.
    return column + columns * row;
}

int cny_IsCraneHolding(const char* name)
{
    GameObject* o;
    CraneArea* c = NamedCrane(name, &o);
    return c ? c->holding : 0;
}

int cny_GetCranePhase(const char* name)
{
    GameObject* o;
    CraneArea* c = NamedCrane(name, &o);
    // A missing crane reports phase 0, so a caller waiting for the crane to finish does not wait
    // for ever.
    return c ? c->phase : 0;
}
