// regions/forest/riding.cpp — what the hero rides in the forest: the cable cars between two
// waypoints, the bell that calls a car, and the two kinds of river raft with their saved records.
#include <cstring>

#include "audio/sound.h"
#include "foundation/bytes.h"
#include "foundation/maths.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/forest/forest.h"
#include "world/ai.h"
#include "world/collision.h"
#include "world/lifts.h"
#include "world/object.h"
#include "world/verbs.h"

// Carries the hero on cable cars and rafts, and lets a struck bell call a car. The init functions
// lay a class area over the object's raw bytes and install its update function; lookups by name
// accept an object by that function, so init must come before any call that names a car or raft.
// Car states are 0 towards end B, 1 towards end A, 2 waiting and 3 arrived. Raft calls set up a
// trip or a turn, which the raft's update carries out frame by frame.
static_assert(sizeof(CableCarArea) <= sizeof(ObjectClassArea::raw));
static_assert(sizeof(RaftArea) <= sizeof(ObjectClassArea::raw));

CableCarArea* frs_CableCar(GameObject* obj) { return reinterpret_cast<CableCarArea*>(obj->area.raw); }
RaftArea* frs_Raft(GameObject* obj) { return reinterpret_cast<RaftArea*>(obj->area.raw); }
BellArea* frs_Bell(GameObject* obj) { return reinterpret_cast<BellArea*>(obj->area.raw); }

// Marks turn and dip as idle; 0 cannot do that, since both begin there.
constexpr u16 NONE = 0xFFFF;
// Also keeps r->length from being 0 where frs_UpdateRaft divides by it.
constexpr i32 SHORTEST_TRIP = 204;

static void Sound3D(const char* name, GameObject* at, SoundChannel** bind)
{
    const int index = snd_FindSound(name);
    if (index >= 0) snd_PlaySound(index, 4096, -1, -1, sndf_3D, at->pos, bind);
}

static i64 Dot(const i32 a[3], const i32 b[3])
{
    return i64(a[0]) * b[0] + i64(a[1]) * b[1] + i64(a[2]) * b[2];
}

static i32 FlatLength(i64 dx, i64 dz)
{
    auto clamp = [](i64 v) { return i32(v > 0x3FFFFFFF ? 0x3FFFFFFF : v < -0x3FFFFFFF ? -0x3FFFFFFF : v); };
    i32 d[2] = { clamp(dx), clamp(dz) };
    return mth_FastLength2D(d);
}

// Objects may share a name, so the walk goes on until the update function matches; null when none
// does.
static GameObject* FindByBehaviour(const char* name, ObjectCallback behave)
{
    for (GameObject* o = obj_FindByName(name, 0); o; o = obj_FindByName(name, 1))
        if (o->behave == behave) return o;
    return nullptr;
}

constexpr i32 PACKED_MAX = 1023 * 512, PACKED_HEIGHT_MIN = -262144, PACKED_HEIGHT_MAX = 262143;

static i32 Clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// Bits 0-9 x / 512, 10-19 the height / 512 (two's complement), 20-29 z / 512. A place outside
// the fields is kept at the nearest one they hold, never wrapped across the map.
static u32 PackPosition(const i32 pos[3])
{
    const i32 x = Clamp(pos[0], 0, PACKED_MAX), z = Clamp(pos[2], 0, PACKED_MAX);
    const i32 y = Clamp(pos[1], PACKED_HEIGHT_MIN, PACKED_HEIGHT_MAX);
    // Height -1024 becomes -2, is stored as 1022, and UnpackPosition turns it back into -1024. The
    // division drops anything below 512, so x 1000 comes back as 512.
    return (u32(x / 512) & 0x3FF) | (u32(y / 512) & 0x3FF) << 10 | (u32(z / 512) & 0x3FF) << 20;
}

static void UnpackPosition(u32 packed, i32 pos[3])
{
    pos[0] = i32(packed & 0x3FF) * 512;
    const i32 height = i32(packed >> 10 & 0x3FF);
    pos[1] = (height >= 512 ? height - 1024 : height) * 512;
    pos[2] = i32(packed >> 20 & 0x3FF) * 512;
}

// --- the cable cars --------------------------------------------------------------------------

static void StartTravelSound(GameObject* obj)
{
    // The flag marks a travel sound under way, so a second start does not replace the channel in
    // obj->sound; frs_UpdateCableCar clears it on arrival.
    if (obj->flagsA & ofa_SOUND) return;
    obj->flagsA |= ofa_SOUND;
    Sound3D("CABLECAR", obj, &obj->sound);
}

void frs_InitCableCar(GameObject* obj)
{
    CableCarArea* c = frs_CableCar(obj);
    std::memset(c, 0, sizeof *c);
    obj->flagsA &= ~(ofa_CUTSCENE | ofa_GROUND);
    static const i32 kLo[3] = { -2048, -1024, -2048 }, kHi[3] = { 2048, 0, 2048 };
    c->box = col_AddBox(obj, kLo, kHi);
    if (c->box) c->box->sound = i16(snd_FindSound("WOOD1"));
    obj->behave = frs_UpdateCableCar;
    // Both ends default to the car's own place, so they hold valid points even when no waypoint is
    // found.
    for (int k = 0; k < 3; k++) c->endA[k] = c->endB[k] = obj->pos[k];
    const int node = ai_FindNearestWaypoint(obj->pos, c->endA);
    if (node >= 0 && ai_GetRandomNeighbour(node, c->endB) >= 0) {
        // Points from A to B, so Travel adds it on the way to B and subtracts it on the way to A.
        const i32 d[3] = { c->endB[0] - c->endA[0], c->endB[1] - c->endA[1], c->endB[2] - c->endA[2] };
        // Ends at one point give no direction: the car stays waiting.
        if (d[0] || d[1] || d[2]) gm_NormalizeVector(d, c->direction);
    } else {
        for (int k = 0; k < 3; k++) c->endB[k] = c->endA[k];
    }
    // The height comes from the car's own placement, not from the waypoints; just x and z are
    // moved onto end A.
    c->baseHeight = obj->pos[1];
    c->state = 2;
    obj->pos[0] = c->endA[0];
    obj->pos[2] = c->endA[2];
}

static bool HasDirection(const CableCarArea* c) { return c->direction[0] || c->direction[1] || c->direction[2]; }

static i32 DistanceTo(const GameObject* obj, const i32 end[3])
{
    return FlatLength(i64(obj->pos[0]) - end[0], i64(obj->pos[2]) - end[2]);
}

// One step of 64 along the rail a frame, whatever the frame step.
static void Travel(GameObject* obj, CableCarArea* c, const i32 end[3], int sign)
{
    obj->pos[0] += sign * c->direction[0] * 64 / 4096;
    obj->pos[2] += sign * c->direction[2] * 64 / 4096;
    const i32 offset[3] = { obj->pos[0] - end[0], 0, obj->pos[2] - end[2] };
    const i32 flat[3] = { c->direction[0], 0, c->direction[2] };
    // The sign tells whether the car has reached or passed the end. With direction (4096, 0, 0),
    // end x 10000 and a step from 9960 to 10024, the offset of 24 gives a positive product, and
    // the car is set exactly on 10000. CallCar's equality tests rely on that exact place.
    const i64 along = Dot(offset, flat) * sign;
    if (along < 0) return;
    obj->pos[0] = end[0];
    obj->pos[2] = end[2];
    c->state = 3;
}

void frs_UpdateCableCar(GameObject* obj)
{
    CableCarArea* c = frs_CableCar(obj);
    obj->flagsB |= ofb_VISIBLE;
    const bool ridden = c->box && c->box->rider;
    // An arrived car keeps state 3 while the rider is aboard; otherwise it would start waiting
    // again and carry him straight back.
    if (c->state == 3 && !ridden) c->state = 2;
    if (c->state == 2) {
        if (ridden && HasDirection(c)) {
            // Ticks gather while the rider stays on, and stepping off clears them, so the car
            // leaves after more than 512 ticks without a break.
            c->timer = mth_ClampS16(i32(c->timer) + frm_Ticks());
            if (c->timer > 512) {
                c->timer = 0;
                // Heads for the farther end. Comparing distances instead of testing for equality
                // also copes with a place rounded by a saved record.
                c->state = DistanceTo(obj, c->endB) < DistanceTo(obj, c->endA) ? 1 : 0;
                StartTravelSound(obj);
            }
        } else {
            c->timer = 0;
        }
    }
    if (c->state == 1) Travel(obj, c, c->endA, -1);
    if (c->state == 0) Travel(obj, c, c->endB, 1);
    // Worked out from baseHeight each time, so the swing of up to 256 does not add up, and a
    // height loaded from a record is replaced.
    obj->pos[1] = c->baseHeight + ang_Sin(c->phase) / 16;
    c->phase += frm_Scale(48);
    // Travel may have set state 3 just above. The sound must stop in this same frame, because an
    // empty car falls back to state 2 in the next.
    if ((obj->flagsA & ofa_SOUND) && c->state == 3) {
        obj->flagsA &= ~ofa_SOUND;
        snd_StopChannel(obj->sound);
    }
}

// Stores position, timer and state in eight bytes. The ends and the direction are left out and
// remain as frs_InitCableCar set them. If no car is found the record is not written.
void frs_PackCableCar(const char* name, u8 record[CABLE_CAR_RECORD_SIZE])
{
    GameObject* obj = FindByBehaviour(name, frs_UpdateCableCar);
    if (!obj) return;
    byt_Put32(record, PackPosition(obj->pos));
    byt_Put16(record + 4, u16(frs_CableCar(obj)->timer));
    byt_Put16(record + 6, u16(frs_CableCar(obj)->state));
}

void frs_UnpackCableCar(const char* name, const u8 record[CABLE_CAR_RECORD_SIZE])
{
    GameObject* obj = FindByBehaviour(name, frs_UpdateCableCar);
    if (!obj) return;
    UnpackPosition(byt_Get32(record), obj->pos);
    frs_CableCar(obj)->timer = i16(byt_Get16(record + 4));
    frs_CableCar(obj)->state = i16(byt_Get16(record + 6));
}

// --- the bell --------------------------------------------------------------------------------

void frs_InitBell(GameObject* obj)
{
    obj->behave = frs_UpdateBell;
    obj->contactMask = 4096;
    obj->flagsA |= ofa_CONTACTS;
    obj->radius = 819;
    obj->height = 2048;
    frs_Bell(obj)->timer = 0;
}

// The hero's arrows and weapons ring it.
static bool Rings(const GameObject* o)
{
    static const char* const kPrefixes[] = { "BOW_", "WARA", "WARM", "WARH", "WARB", "WARD" };
    // 0x1000 is the same bit as the bell's contactMask of 4096.
    if (!o || !o->kind || !(o->typeMask & 0x1000) || !o->name) return false;
    for (const char* p : kPrefixes)
        if (std::strncmp(o->name, p, 4) == 0) return true;
    return false;
}

// Sends a waiting car to the end nearer the bell, or to the other end if it already stands there.
// For a bell near A, a car on A gets state 0 and one elsewhere gets state 1. A car that is
// travelling or still holds its rider after arrival is left alone.
static void CallCar(GameObject* bell, const char* carName)
{
    GameObject* car = FindByBehaviour(carName, frs_UpdateCableCar);
    if (!car) return;
    CableCarArea* c = frs_CableCar(car);
    if (c->state != 2 || !HasDirection(c)) return;
    const bool onA = car->pos[0] == c->endA[0] && car->pos[2] == c->endA[2];
    const bool onB = car->pos[0] == c->endB[0] && car->pos[2] == c->endB[2];
    if (DistanceTo(bell, c->endA) < DistanceTo(bell, c->endB))
        c->state = onA ? 0 : 1;
    else
        c->state = onB ? 1 : 0;
    c->timer = 0;
    StartTravelSound(car);
}

void frs_UpdateBell(GameObject* obj)
{
    BellArea* b = frs_Bell(obj);
    // The lockout falls by 64 per scaled step, so the 500 set below lasts about eight steps.
    b->timer -= frm_Scale(64);
    if (b->timer < 0) b->timer = 0;
    if (!(obj->flagsA & ofa_TOUCHING) || b->timer != 0) return;
    if (obj->firstContact >= CONTACT_TABLE_SIZE || !Rings(gContactTable[obj->firstContact].other)) return;
    // Set whether or not a car answers. The name after its first four letters is the car's:
    // BELLCAR1 calls CAR1.
    b->timer = 500;
    // A bell called "BELL" and no more names no car.
    if (obj->name && std::strlen(obj->name) > 4) CallCar(obj, obj->name + 4);
    Sound3D("BELL", obj, nullptr);
}

// --- the rafts -------------------------------------------------------------------------------

static void ResetTrip(RaftArea* r)
{
    // -1 means no trip, while 0 is a trip that has just begun.
    r->progress = -1;
    r->turn = r->dip = NONE;
}

void frs_InitRaft(GameObject* obj)
{
    RaftArea* r = frs_Raft(obj);
    std::memset(r, 0, sizeof *r);
    obj->flagsA &= ~ofa_CUTSCENE;
    obj->behave = frs_UpdateRaft;
    i32 lo[3], hi[3];
    obj_GetModelCorners(obj, lo, hi);
    lo[0] -= 409, lo[2] -= 409, hi[0] += 409, hi[2] += 409;
    lo[1] -= 2048;
    hi[1] -= 1638;
    r->box = col_AddBox(obj, lo, hi);
    if (r->box) r->box->sound = i16(snd_FindSound("WOOD1"));
    // frs_MoveRaft measures a trip from this point, not from obj->pos.
    r->startX = obj->pos[0];
    r->startZ = obj->pos[2];
    ResetTrip(r);
}

void frs_InitRaft2(GameObject* obj)
{
    frs_InitRaft(obj);
    // Has to come after frs_InitRaft, which installs the other update function.
    obj->behave = frs_UpdateRaft2;
}

static bool Ridden(const RaftArea* r) { return r->box && r->box->rider; }

static void Bob(GameObject* obj, RaftArea* r)
{
    r->phase += frm_Scale(16);
    // The height is set afresh from the water, so what Dip subtracts does not pile up. Bob must
    // therefore run before Dip.
    if (obj->water != NO_WATER) obj->pos[1] = obj->water + 204;
    obj->roll = u16(ang_Sin(r->phase / 2) / 64);
}

// t runs from 0 to 4096. Passing the present height for both ends leaves y to Bob and Dip.
static void Glide(GameObject* obj, RaftArea* r, i32 t)
{
    obj_LerpPosition(obj, t, r->startX, obj->pos[1], r->startZ, r->targetX, obj->pos[1], r->targetZ);
}

// The target becomes the start of the next trip.
static void EndTrip(RaftArea* r)
{
    r->progress = -1;
    r->startX = r->targetX;
    r->startZ = r->targetZ;
}

static void Turn(GameObject* obj, RaftArea* r, int rate)
{
    if (r->turn != NONE && obj_TurnTowards(obj, r->turnHeading, rate) == 0) r->turn = NONE;
}

// Boarding starts half a sine wave that lowers the raft by up to 512 (4096 / 8) at dip 1024 and
// ends at 2048, about 23 scaled steps later. The boarding flag lets this happen once until the
// rider steps off.
static void Dip(GameObject* obj, RaftArea* r)
{
    if (r->dip != NONE) {
        r->dip = u16(r->dip + frm_Scale(90));
        if (r->dip >= 2048)
            r->dip = NONE;
        else
            obj->pos[1] -= ang_Sin(r->dip) / 8;
    }
    if (!r->boarding && Ridden(r)) {
        r->boarding = 1;
        r->dip = 0;
    }
    if (!Ridden(r)) r->boarding = 0;
}

// Aims the raft half a turn away from its target, so it travels back first. A turn already under
// way, such as one from frs_TurnRaft, is finished before this takes over.
static void StartTurn(GameObject* obj, RaftArea* r)
{
    if (r->turn != NONE || r->progress >= 4096) return;
    const i32 target[3] = { r->targetX, obj->pos[1], r->targetZ };
    r->turnHeading = u16((ai_GetTargetHeading(obj->pos, target) - 2048) & 4095);
    r->turn = 0;
}

void frs_UpdateRaft(GameObject* obj)
{
    RaftArea* r = frs_Raft(obj);
    Bob(obj, r);
    // Until it is activated the raft just bobs; a first rider or frs_ActivateRaft sets it free.
    if (!r->activated) {
        if (!Ridden(r)) return;
        r->activated = 1;
    }
    // A trip shorter than the shortest (a loaded record's) is no trip.
    if (r->progress != -1 && r->length < SHORTEST_TRIP) r->progress = -1;
    if (r->progress != -1) {
        StartTurn(obj, r);
        // A raft more than 24576 from the hero, or without one, moves eight times as fast.
        const bool far = !gHeroObject || obj_GetDistance(obj->pos, gHeroObject->pos) > 24576;
        r->progress += frm_Scale(far ? 800 : 100);
        if (r->progress > r->length) r->progress = r->length;
        // Progress is a distance here: 2048 of a length of 8192 gives 1024, a quarter of the way.
        // The product is taken in 64 bits because it can outgrow 32.
        Glide(obj, r, i32(i64(r->progress) * 4096 / r->length));
        if (r->progress >= r->length) EndTrip(r);
    }
    Turn(obj, r, 32);
    Dip(obj, r);
}

// Unlike the first kind it needs no activation, and its progress is a phase from 0 to 4096 at 16
// per scaled step, so each trip takes about 256 steps whatever its length.
void frs_UpdateRaft2(GameObject* obj)
{
    RaftArea* r = frs_Raft(obj);
    Bob(obj, r);
    obj->pitch = u16(ang_Sin(r->phase / 4) / 128 - 1024);
    if (r->progress != -1 && r->length < SHORTEST_TRIP) r->progress = -1;
    if (r->progress != -1) {
        StartTurn(obj, r);
        r->progress += frm_Scale(16);
        if (r->progress > 4096) r->progress = 4096;
        // With ease the raft starts slowly, without it it slows towards the end. At progress 2048
        // the angle is 512, an eighth of a turn, giving about 1200 or 2896 of 4096. Both curves
        // end on 4096, exactly at the target.
        Glide(obj, r, r->ease ? 4096 - ang_Cos(r->progress / 4) : ang_Sin(r->progress / 4));
        if (r->progress >= 4096) EndTrip(r);
    }
    Turn(obj, r, 12);
    Dip(obj, r);
}

static GameObject* FindRaft(const char* name)
{
    for (GameObject* o = obj_FindByName(name, 0); o; o = obj_FindByName(name, 1))
        if (o->behave == frs_UpdateRaft || o->behave == frs_UpdateRaft2) return o;
    return nullptr;
}

// Drops a trip, turn or dip in progress and clears activated, so a raft of the first kind waits
// for a rider again. The yaw is kept.
void frs_PlaceRaft(const char* name, const i32 pos[3])
{
    GameObject* obj = FindRaft(name);
    if (!obj) return;
    RaftArea* r = frs_Raft(obj);
    for (int k = 0; k < 3; k++) obj->pos[k] = pos[k];
    r->phase = 0;
    r->startX = pos[0];
    r->startZ = pos[2];
    ResetTrip(r);
    r->boarding = r->boarded = r->activated = 0;
}

// Fills 46 bytes: position, seven words from offset 4, four half words from 32, then the flags
// with the yaw between them. frs_LoadRaft must keep the same offsets. The start and target keep
// full precision, unlike the packed position.
void frs_SaveRaft(const char* name, u8 record[RAFT_RECORD_SIZE])
{
    GameObject* obj = FindRaft(name);
    if (!obj) return;
    const RaftArea* r = frs_Raft(obj);
    byt_Put32(record, PackPosition(obj->pos));
    const i32 words[7] = { r->phase, r->startX, r->startZ, r->targetX, r->targetZ, r->length, r->progress };
    for (int i = 0; i < 7; i++) byt_Put32(record + 4 + 4 * i, u32(words[i]));
    byt_Put16(record + 32, r->turn);
    byt_Put16(record + 34, r->dip);
    byt_Put16(record + 36, r->turnHeading);
    byt_Put16(record + 38, r->ease);
    record[40] = r->boarding, record[41] = r->boarded;
    byt_Put16(record + 42, obj->yaw);
    record[44] = r->activated, record[45] = r->spare;
}

void frs_LoadRaft(const char* name, const u8 record[RAFT_RECORD_SIZE])
{
    GameObject* obj = FindRaft(name);
    if (!obj) return;
    RaftArea* r = frs_Raft(obj);
    UnpackPosition(byt_Get32(record), obj->pos);
    i32* words[7] = { &r->phase, &r->startX, &r->startZ, &r->targetX, &r->targetZ, &r->length, &r->progress };
    for (int i = 0; i < 7; i++) *words[i] = i32(byt_Get32(record + 4 + 4 * i));
    r->turn = byt_Get16(record + 32);
    r->dip = byt_Get16(record + 34);
    r->turnHeading = byt_Get16(record + 36);
    r->ease = byt_Get16(record + 38);
    r->boarding = record[40], r->boarded = record[41];
    obj->yaw = byt_Get16(record + 42);
    r->activated = record[44], r->spare = record[45];
}

// Ignored while another trip runs or when the target is nearer than SHORTEST_TRIP. Only
// frs_UpdateRaft2 reads ease.
void frs_MoveRaft(const char* name, const i32 target[3], int ease)
{
    GameObject* obj = FindRaft(name);
    if (!obj) return;
    RaftArea* r = frs_Raft(obj);
    if (r->progress != -1) return;
    const i32 length = FlatLength(i64(target[0]) - r->startX, i64(target[2]) - r->startZ);
    if (length < SHORTEST_TRIP) return;
    r->targetX = target[0];
    r->targetZ = target[2];
    r->progress = 0;
    r->ease = u16(ease);
    r->length = length;
}

void frs_TurnRaft(const char* name, int heading)
{
    if (GameObject* obj = FindRaft(name)) {
        // The mask brings negative headings into range: -1024 becomes 3072.
        frs_Raft(obj)->turnHeading = u16(heading & 4095);
        frs_Raft(obj)->turn = 0;
    }
}

void frs_ActivateRaft(const char* name)
{
    if (GameObject* obj = FindRaft(name)) frs_Raft(obj)->activated = 1;
}

// Returns 1 during a trip, 2 on the first poll after a rider gets on, and otherwise 0. It keeps
// its own flag, boarded, because Dip uses boarding for the same event.
int frs_PollRaftRider(const char* name)
{
    GameObject* obj = FindRaft(name);
    if (!obj) return 0;
    RaftArea* r = frs_Raft(obj);
    if (r->progress != -1) return 1;
    if (Ridden(r)) {
        if (r->boarded) return 0;
        r->boarded = 1;
        return 2;
    }
    r->boarded = 0;
    return 0;
}
