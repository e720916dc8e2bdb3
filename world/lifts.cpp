// world/lifts.cpp — lifts between two ends, platforms that follow level paths with point commands,
// drawbridges whose segments appear one by one, and the packed platform state.
#include "world/lifts.h"

#include <cstdio>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "render/model.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "world/collision.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/verbs.h"

// Carries the hero on lifts and platforms and opens and closes bridges. The init routines fill an
// object's area, and those of lifts, platforms and bridge controls hook an update routine into
// behave. Lifts and platforms find the hero as the rider of their box and share two things:
// gCurrentLift names the object that has him, and mode_LIFT in gGameMode marks that he is being
// carried. Bridges use neither: a control object steps through numbered segments, switching their
// drawing and the special-height bit of their map cells.
GameObject* gCurrentLift;
u8 gNextPlatformIndex;

constexpr i32 LIFT_DROP = 3072;
constexpr i32 HIGH_LIFT_RISE = 7168;
constexpr i32 TRAVEL_END = 4096;
constexpr i32 WAIT_TICKS = 800;
constexpr u8 lst_WAITING = 0, lst_RIDING = 1, lst_PARKED = 2, lst_ALONE = 3;
constexpr u8 bmd_RETRACTED = 0, bmd_EXTENDING = 1, bmd_EXTENDED = 2, bmd_RETRACTING = 3;

void obj_ResetLifts()
{
    gCurrentLift = nullptr;
    gNextPlatformIndex = 0;
}

// An object without a model in range, or whose table entry is empty, gets zero corners, so a box
// built from them consists of the caller's margins.
void obj_GetModelCorners(const GameObject* obj, i32 c1[3], i32 c2[3])
{
    const i16* a = nullptr;
    const i16* b = nullptr;
    if (obj->kind == okd_RIGID) {
        int m = obj->visual.rigid.model;
        if (m >= 0 && m < MODEL_TABLE_SIZE && gRigidModels[m])
            a = gRigidModels[m]->corner1, b = gRigidModels[m]->corner2;
    } else if (obj->kind == okd_ANIMATED) {
        int m = obj->visual.animated.model;
        if (m >= 0 && m < ANIM_MODEL_TABLE_SIZE && gAnimModels[m])
            a = gAnimModels[m]->corner1, b = gAnimModels[m]->corner2;
    }
    for (int k = 0; k < 3; k++) c1[k] = a ? a[k] : 0, c2[k] = b ? b[k] : 0;
}

static void LeaveLiftMode()
{
    gGameMode &= ~mode_LIFT;
    gCurrentLift = nullptr;
}

// --- lifts ------------------------------------------------------------------------------------

void obj_InitLift(GameObject* obj)
{
    LiftArea& l = obj->area.lift;
    for (int k = 0; k < 3; k++) l.endA[k] = l.endB[k] = obj->pos[k];
    // Direction 0 runs from endA, where the object was placed, to endB: a lift placed at y 5000
    // travels to 1928 first.
    l.endB[1] -= LIFT_DROP;
    obj->flagsA &= ~(ofa_GRAVITY | ofa_GROUND);
    obj->behave = obj_UpdateLift;
    obj->range = 0;
    i32 c1[3], c2[3];
    obj_GetModelCorners(obj, c1, c2);
    const i32 min[3] = { c1[0] - 409, c1[1] - 819, c1[2] - 409 };
    const i32 max[3] = { c2[0] + 409, c1[1] + 614, c2[2] - 819 };
    l.box = col_AddBox(obj, min, max);
    l.progress = 0;
    l.state = l.restState = l.ridden = l.direction = 0;
    l.boardingTime = 128;
    l.speed = 64;
}

void obj_InitHighLift(GameObject* obj)
{
    obj_InitLift(obj);
    // This has to follow obj_InitLift, which sets endB too. A lift placed at y 5000 ends at 12168
    // instead of 1928.
    obj->area.lift.endB[1] = obj->pos[1] + HIGH_LIFT_RISE;
}

// Decides when a standing lift starts. Here progress counts the ticks the rider has stood on it;
// in Travel the same field is the position along the way, so it goes back to 0 before the ride
// begins.
static void WaitForRider(GameObject* obj, LiftArea& l, GameObject* rider)
{
    // After a ride the lift still owns gCurrentLift, because Travel clears just the mode bit; the
    // first waiting frame gives it up here.
    if (gCurrentLift == obj) LeaveLiftMode();
    l.progress += frm_Ticks();
    if (l.ridden) {
        // The hero must step off before the lift takes him again.
        if (!rider) {
            l.ridden = 0;
            l.progress = 0;
            LeaveLiftMode();
        }
    } else if (!rider) {
        l.progress = 0;
    } else if (l.progress >= l.boardingTime) {
        l.progress = 0;
        l.state = lst_RIDING;
        gCurrentLift = obj;
    } else {
        LeaveLiftMode();
    }
}

static void Travel(GameObject* obj, LiftArea& l)
{
    l.progress += frm_ScaleToZero(l.speed);
    // The flag is set whatever snd_PlaySound returns, so a sound that could not start is not tried
    // again each frame.
    if (!(obj->flagsA & ofa_SOUND)) {
        obj->flagsA |= ofa_SOUND;
        obj->sound = snd_PlaySound(snd_FindSound("ELEVATOR"), -1, -1, -1, sndf_3D, obj->pos, &obj->sound);
    }
    bool arrived = l.progress >= TRAVEL_END;
    if (arrived) {
        l.progress = TRAVEL_END;
        if (l.state == lst_RIDING) gGameMode &= ~mode_LIFT;
        l.state = l.restState;
        if (obj->sound) snd_StopChannel(obj->sound);
        obj->sound = nullptr;
        obj->flagsA &= ~ofa_SOUND;
    }
    const i32* from = l.direction ? l.endB : l.endA;
    const i32* to = l.direction ? l.endA : l.endB;
    // A linear blend over 0..4096, widened to 64 bits so the product cannot overflow. From y 5000
    // to 1928 at progress 1024: 5000 - 3072 * 1024 / 4096 = 4232.
    for (int k = 0; k < 3; k++) obj->pos[k] = (i32)(from[k] + ((i64)to[k] - from[k]) * l.progress / TRAVEL_END);
    // The flip comes after the position is worked out; done earlier, it would swap from and to and
    // put the lift back at the end it started from.
    if (arrived && l.state == lst_WAITING) l.direction ^= 1;
}

void obj_UpdateLift(GameObject* obj)
{
    LiftArea& l = obj->area.lift;
    GameObject* rider = l.box ? l.box->rider : nullptr;
    switch (l.state) {
    case lst_WAITING: WaitForRider(obj, l, rider); break;
    case lst_RIDING:
    case lst_ALONE: Travel(obj, l); break;
    default: return;
    }
    // Tested again because the switch may have changed the state. A boarding that has just
    // completed passes, so the hero is held from that very frame; lst_ALONE travels without
    // touching him.
    if (l.state != lst_RIDING) return;
    gGameMode |= mode_LIFT;
    // Makes WaitForRider wait for the hero to step off after arrival; without it a rider who
    // stands still would be carried to and fro.
    l.ridden = 1;
    if (gHeroObject) {
        gHeroObject->state = 0;
        gHeroObject->speed = 0;
        gHeroObject->fallSpeed = 0;
    }
    col_PlaceOnBox(l.box, nullptr);
}

// --- path platforms ---------------------------------------------------------------------------

void obj_InitPlatform(GameObject* obj)
{
    PlatformArea& p = obj->area.platform;
    obj->flagsB |= 0x30000;
    obj->typeMask = otm_PLATFORM;
    // Platforms hold still in freeze time, so they lose the cut-scene bit.
    obj->flagsA &= ~(ofa_GRAVITY | ofa_GROUND | ofa_CUTSCENE);
    obj->behave = obj_UpdatePlatform;
    obj->range = 0;
    i32 c1[3], c2[3];
    obj_GetModelCorners(obj, c1, c2);
    const i32 min[3] = { c1[0] - 409, c1[1] - 819, c1[2] - 409 };
    const i32 max[3] = { c2[0] + 409, c2[1] + 204, c2[2] + 409 };
    p.box = col_AddBox(obj, min, max);
    if (p.box) p.box->sound = (i16)snd_FindSound("WOOD1");
    p.paths[0] = nullptr;
    // From -1 to 0 means on the way to the first point, counting up. Placed on point 0 by
    // obj_SetupPlatform, the platform arrives there in its first update and loads that point's
    // command.
    p.fromPoint = -1;
    p.toPoint = 0;
    p.speed = 0;
    p.topSpeed = 128;
    // Added once per update, not scaled by frame time: from rest to 128 takes 32 updates.
    p.acceleration = 4;
    p.waitTime = 128;
    p.queuedPath = PLATFORM_NO_PATH;
    p.pointCommand = 0;
    p.runFlags = prf_RUNNING | prf_WAITHERO | prf_CARRY;
    p.platformIndex = gNextPlatformIndex++;
}

void obj_InitElevatorPlatform(GameObject* obj)
{
    obj_InitPlatform(obj);
    PlatformArea& p = obj->area.platform;
    p.runFlags |= prf_CARRY | prf_HOLD;
    p.fromPoint = 0;
    p.toPoint = 1;
    if (p.box) p.box->sound = (i16)snd_FindSound("WOOD1");
}

static LevelPath* CurrentPath(const PlatformArea& p)
{
    // obj_UnpackPlatform can set currentPath to anything from 0 to 15, so numbers past the table
    // yield null. obj_UpdatePlatform stops on null; Arrive and MoveTowards rely on that check.
    return p.currentPath < PLATFORM_PATHS ? p.paths[p.currentPath] : nullptr;
}

static bool IsPoint(int i) { return i >= 0 && i < PATH_POINTS; }

static void PointOf(const LevelPath* path, int i, i32 out[3])
{
    out[0] = path->x[i], out[1] = path->y[i], out[2] = path->z[i];
}

// Per axis shifted down, the squared sum below the limit.
static bool Within(const i32 a[3], const i32 b[3], int shift, i64 limit)
{
    i64 sum = 0;
    for (int k = 0; k < 3; k++) {
        i64 d = ((i64)a[k] - b[k]) >> shift;
        sum += d * d;
    }
    return sum < limit;
}

void obj_SetupPlatform(GameObject* obj)
{
    PlatformArea& p = obj->area.platform;
    const LevelPath* path = CurrentPath(p);
    if (!path) return;
    // With a departure point the platform stands there with that point's command pending.
    // Otherwise it stands on its target without loading a command, since Arrive will do that.
    if (p.fromPoint >= 0) {
        if (!IsPoint(p.fromPoint)) return;
        p.pointCommand = (u8)path->command[p.fromPoint];
        PointOf(path, p.fromPoint, obj->pos);
    } else if (IsPoint(p.toPoint)) {
        PointOf(path, p.toPoint, obj->pos);
    }
}

static void ReleaseHero(GameObject* obj)
{
    // Idle platforms come here every frame, so one that does not own the hero must not take him
    // off the lift that does. The terrain flag removed in CarryRider is given back here.
    if (gCurrentLift != obj) return;
    gGameMode &= ~mode_LIFT;
    if (gHeroObject) gHeroObject->flagsA |= ofa_TERRAIN;
    gCurrentLift = nullptr;
}

static void PlaceHero(BoxCollider* box)
{
    GameObject* hero = gHeroObject;
    if (!hero || !box) return;
    col_PlaceOnBox(box, hero);
    for (int k = 0; k < 3; k++) hero->prevPos[k] = hero->pos[k];
    hero->ground = hero->pos[1];
}

// Point commands; false while the platform does nothing more this frame.
static bool RunPointCommand(GameObject* obj, PlatformArea& p, const LevelPath* path)
{
    GameObject* rider = p.box ? p.box->rider : nullptr;
    switch (p.pointCommand) {
    case pcm_WAIT:
        // Arrive sets the timer to 0, so the wait counts from arrival. Returning false also skips
        // CarryRider, so the carrying state stays as it was.
        if (p.timer < WAIT_TICKS) return false;
        p.pointCommand = 0;
        break;
    case pcm_STOP:
        // The command is used up here, so once prf_RUNNING is gone no command brings it back;
        // something outside this routine must set it.
        if (!(p.runFlags & prf_PASSSTOPS)) p.runFlags &= ~prf_RUNNING;
        p.pointCommand = 0;
        break;
    case pcm_JUMP:
        // Standing on the target, the platform arrives in the same frame. prf_SKIP keeps that
        // arrival from running the target's own command, and CarryRider recentres the camera while
        // it is set.
        PointOf(path, p.toPoint, obj->pos);
        // Only a hero on board is carried along; one elsewhere on the map stays where he is.
        if (p.runFlags & prf_ABOARD) PlaceHero(p.box);
        p.runFlags |= prf_RUNNING | prf_SKIP;
        p.pointCommand = 0;
        break;
    case pcm_WAITHERO:
        // The platform stands until a rider has stayed longer than waitTime; a frame without one
        // restarts the count. With prf_WAITHERO, a hero who arrived on board must first step off,
        // which clears prf_ABOARD.
        p.runFlags &= ~prf_RUNNING;
        if ((p.runFlags & prf_WAITHERO) && (p.runFlags & prf_ABOARD)) {
            if (!rider) {
                p.runFlags &= ~prf_ABOARD;
                p.timer = 0;
            }
        } else if (!rider) {
            p.timer = 0;
        } else if (p.timer > p.waitTime) {
            p.runFlags |= prf_RUNNING;
            p.timer = 0;
            p.pointCommand = 0;
            if (p.runFlags & prf_WAITHERO) gCurrentLift = obj;
        }
        break;
    default: p.pointCommand = 0; break;
    }
    return true;
}

static void CarryRider(GameObject* obj, PlatformArea& p)
{
    GameObject* hero = gHeroObject;
    if (!p.box || !p.box->rider) {
        p.runFlags &= ~prf_ABOARD;
        ReleaseHero(obj);
        return;
    }
    p.runFlags |= prf_ABOARD;
    gCurrentLift = obj;
    if (!(p.runFlags & prf_CARRY)) return;
    // The terrain flag is taken off just as lift mode begins; ReleaseHero restores it for the
    // platform that owns gCurrentLift.
    if (!(gGameMode & mode_LIFT) && hero) hero->flagsA &= ~ofa_TERRAIN;
    gGameMode |= mode_LIFT;
    if (!hero) return;
    hero->state = 0;
    hero->fallSpeed = 0;
    if (p.runFlags & prf_HOLD) PlaceHero(p.box);
    if (p.runFlags & prf_SKIP) hero_RecentreCamera();
}

static int LastPoint(const LevelPath* path)
{
    int last = 0;
    // x values 100, 200, 300, 0 give 2. A path that begins with 0 gives 0, the same as a path of
    // one point.
    for (int i = 0; i < PATH_POINTS && path->x[i] != 0; i++) last = i;
    return last;
}

// A queued path that shares the arrival point becomes the current one there.
static void SwitchPath(GameObject* obj, PlatformArea& p, const LevelPath* path)
{
    u8 q = p.queuedPath;
    if (q == PLATFORM_NO_PATH || q == p.currentPath || q >= PLATFORM_PATHS || !p.paths[q]) return;
    // With prf_NOSWITCH, or when no point matches, the path stays queued and is tried again at the
    // next arrival.
    if (p.runFlags & prf_NOSWITCH) return;
    const LevelPath* next = p.paths[q];
    i32 here[3], there[3];
    PointOf(path, p.toPoint, here);
    for (int i = 0; i < PATH_POINTS && next->x[i] != 0; i++) {
        PointOf(next, i, there);
        if (!Within(there, here, 6, 4096)) continue;
        for (int k = 0; k < 3; k++) obj->pos[k] = there[k];
        p.currentPath = q;
        // StepToNextPoint follows and expects toPoint to be the point just reached. A match at i =
        // 2 gives 1 and 2, so without a turn the next target is point 3.
        p.fromPoint = (i8)(i - 1);
        p.toPoint = (i8)i;
        p.queuedPath = PLATFORM_NO_PATH;
        return;
    }
}

static void StepToNextPoint(PlatformArea& p, const LevelPath* path)
{
    // A turn swaps the ends: 1 to 2 becomes 2 to 1, and the order of the two numbers makes later
    // steps count down.
    if (p.pointCommand == pcm_TURN) {
        i8 t = p.fromPoint;
        p.fromPoint = p.toPoint;
        p.toPoint = t;
        p.pointCommand = 0;
    } else {
        int dir = p.fromPoint <= p.toPoint ? 1 : -1;
        p.fromPoint = (i8)(p.fromPoint + dir);
        p.toPoint = (i8)(p.toPoint + dir);
    }
    bool forward = p.fromPoint <= p.toPoint;
    // The range tests come before x is read. On a path of three points, 1 to 2 steps to 2 to 3,
    // finds no point 3 and becomes -1 to 0; counting down past point 0 gives 3 to 2. The departure
    // value outside the path keeps the direction.
    if (forward && (p.toPoint >= PATH_POINTS || p.toPoint < 0 || path->x[p.toPoint] == 0)) {
        p.toPoint = 0;
        p.fromPoint = -1;
    } else if (!forward && (p.toPoint < 0 || p.toPoint >= PATH_POINTS || path->x[p.toPoint] == 0)) {
        p.toPoint = (i8)LastPoint(path);
        p.fromPoint = (i8)(p.toPoint + 1);
    }
}

// At point "to": its command, a queued path switch, the next point. Points closer than 609 units are
// passed at once, but never more than one round of the path in a frame, so a path of one point, or of
// points all close together, cannot hold the game.
static void Arrive(GameObject* obj, PlatformArea& p)
{
    const LevelPath* path = CurrentPath(p);
    PointOf(path, p.toPoint, obj->pos);
    for (int pass = 0; pass < PATH_POINTS; pass++) {
        p.pointCommand = (p.runFlags & prf_SKIP) ? 0 : (u8)path->command[p.toPoint];
        p.runFlags &= ~prf_SKIP;
        p.timer = 0;
        // Command 8 queues path 2. SwitchPath may take it at this very point, which is why the
        // path is fetched again before the step.
        if (p.pointCommand >= pcm_PATH0 && p.pointCommand < pcm_PATH0 + PLATFORM_PATHS)
            p.queuedPath = (u8)(p.pointCommand - pcm_PATH0);
        SwitchPath(obj, p, path);
        path = CurrentPath(p);
        StepToNextPoint(p, path);
        i32 next[3];
        PointOf(path, p.toPoint, next);
        if (!Within(next, obj->pos, 5, 362)) return;
    }
}

static void MoveTowards(GameObject* obj, PlatformArea& p)
{
    const LevelPath* path = CurrentPath(p);
    i32 target[3], d[3];
    PointOf(path, p.toPoint, target);
    i64 sum = 0;
    for (int k = 0; k < 3; k++) {
        d[k] = (i32)(((i64)target[k] - obj->pos[k]) >> 5);
        sum += (i64)d[k] * d[k];
    }
    // Both sides are squares of distances in units of 32. At speed 128 the limit is 16384 >> 9 =
    // 32, about 181 units from the point; at speed 4 it is 0.
    if (sum <= ((i64)p.speed * p.speed) >> 9) {
        Arrive(obj, p);
        return;
    }
    // The fast normaliser takes components below 46341; far targets keep their direction.
    while (d[0] > 16383 || d[0] < -16383 || d[1] > 16383 || d[1] < -16383 || d[2] > 16383 || d[2] < -16383)
        for (i32& v : d) v /= 2;
    i32 n[3];
    gm_NormalizeVector(d, n);
    i32 step = frm_ScaleToZero(p.speed);
    // n has length 4096, so a direction straight along x with a step of 128 moves the platform 128
    // units.
    for (int k = 0; k < 3; k++) obj->pos[k] = (i32)(obj->pos[k] + (i64)n[k] * step / 4096);
}

void obj_UpdatePlatform(GameObject* obj)
{
    PlatformArea& p = obj->area.platform;
    const LevelPath* path = CurrentPath(p);
    if (!path) return;
    if (!IsPoint(p.toPoint)) p.toPoint = 0, p.fromPoint = -1;
    if (!(p.runFlags & prf_RUNNING)) ReleaseHero(obj);
    p.timer += frm_Ticks();
    // Commands run even when prf_RUNNING is off: a platform waiting for the hero has cleared the
    // flag itself and depends on its command to set it again.
    if (!RunPointCommand(obj, p, path)) return;
    if (!(p.runFlags & prf_RUNNING)) return;
    CarryRider(obj, p);
    p.speed = (i16)(p.speed + p.acceleration > p.topSpeed ? p.topSpeed : p.speed + p.acceleration);
    MoveTowards(obj, p);
}

// --- packed state -----------------------------------------------------------------------------

void obj_PackPlatform(const GameObject* obj, u8 out[PACKED_PLATFORM_SIZE])
{
    const PlatformArea& p = obj->area.platform;
    // Ten bits per axis in steps of 512 units: x 10000 is stored as 19 and comes back as 9728.
    // Speed, timer and queued path are not stored.
    u32 w = ((u32)(obj->pos[0] >> 9) & 0x3FF) | (((u32)(obj->pos[1] >> 9) & 0x3FF) << 10) |
            (((u32)(obj->pos[2] >> 9) & 0x3FF) << 20);
    for (int i = 0; i < 4; i++) out[i] = (u8)(w >> (8 * i));
    out[4] = p.runFlags;
    out[5] = (u8)p.fromPoint;
    out[6] = (u8)p.toPoint;
    // Path in the low half, command in the high half: path 1 with command 2 gives 0x21.
    out[7] = (u8)((p.currentPath & 0xF) | (p.pointCommand << 4));
}

void obj_UnpackPlatform(GameObject* obj, const u8 in[PACKED_PLATFORM_SIZE])
{
    PlatformArea& p = obj->area.platform;
    u32 w = in[0] | (u32)in[1] << 8 | (u32)in[2] << 16 | (u32)in[3] << 24;
    obj->pos[0] = (i32)((w & 0x3FF) << 9);
    i32 y = (i32)(((w >> 10) & 0x3FF) << 9);
    // y alone is signed, and 0x40000 is the top bit of its ten: -1024 is kept as 0x3FE, shifts
    // back to 0x7FC00, and filling the upper bits gives -1024.
    obj->pos[1] = (y & 0x40000) ? (i32)((u32)y | 0xFFF80000u) : y;
    obj->pos[2] = (i32)(((w >> 20) & 0x3FF) << 9);
    p.runFlags = in[4];
    p.fromPoint = (i8)in[5];
    p.toPoint = (i8)in[6];
    p.currentPath = in[7] & 0xF;
    p.pointCommand = in[7] >> 4;
    p.timer = 0;
    // The kept state comes from a save file: points outside the path start it over.
    if (!IsPoint(p.toPoint) || p.fromPoint < -1 || p.fromPoint > PATH_POINTS) p.toPoint = 0, p.fromPoint = -1;
}

// --- drawbridges ------------------------------------------------------------------------------

static const u32* CellEntry(u32 index)
{
    // An entry is two words, the first being the cell number; objectCellCount counts entries, not
    // words.
    if (!gObjectCellEntries || !gLevelHeader || index >= gLevelHeader->objectCellCount) return nullptr;
    return gObjectCellEntries + 2 * index;
}

static void SetCellBit(u32 cell, bool on)
{
    if (!gTerrainGrid || gMapColumns <= 0 || gMapRows <= 0 || cell >= (u32)gMapColumns * (u32)gMapRows) return;
    u32& word = gTerrainGrid[2 * cell + 1];
    word = on ? word | CELL_SPECIAL : word & ~CELL_SPECIAL;
}

// The special-height bit of a segment's cells (all, or its first only).
static void SetSegmentCells(const GameObject* seg, bool on, bool firstOnly)
{
    const BridgeSegmentArea& s = seg->area.segment;
    int count = firstOnly ? (s.cellCount ? 1 : 0) : s.cellCount;
    for (int i = 0; i < count; i++) {
        const u32* e = CellEntry((u32)s.cellStart + i);
        if (!e) return;
        SetCellBit(e[0], on);
    }
}

static bool IsBridgeControl(const GameObject* o) { return o->behave == obj_UpdateBridge; }

static bool IsSegment(const GameObject* o)
{
    // Other objects keep different data in their area, so it is read last, after the type bit and
    // the behave test.
    return o->kind && !(o->flagsA & ofa_REMOVED) && (o->typeMask & otm_BRIDGE) && !IsBridgeControl(o) &&
           o->area.segment.isControl == 0;
}

static GameObject* FindSegment(u8 number)
{
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if (IsSegment(o) && (u8)o->area.segment.segment == number) return o;
    }
    return nullptr;
}

// The live segments numbered first..last, in list order; false past the end.
static bool NextSegmentOf(const BridgeControlArea& c, int* cursor, GameObject** seg)
{
    // The cursor is moved past a match before returning, so callers loop without an increment of
    // their own.
    for (; *cursor < gLiveCount; (*cursor)++) {
        GameObject* o = gCurrentLive[*cursor];
        u8 n = (u8)o->area.segment.segment;
        if (IsSegment(o) && n >= c.firstSegment && n <= c.lastSegment) {
            *seg = o;
            (*cursor)++;
            return true;
        }
    }
    return false;
}

void obj_InitBridgeSegment(GameObject* obj)
{
    obj->flagsA = (obj->flagsA & ~ofa_CONTACTS) | ofa_NODRAW;
    obj->area.segment.isControl = 0;
}

// An end piece continues the deck one cell beyond segment n, away from segment n + 1. A cell that
// would lie off the grid (or wrap round to the other edge) leaves the piece's cells as they are.
void obj_SetupBridgeSegment(GameObject* obj)
{
    BridgeSegmentArea& s = obj->area.segment;
    // Every bridge placement comes here; only end pieces (no segment number) take a cell.
    if (s.segment != -1) return;
    // The old cells lose the bit before the entry is rewritten; afterwards their numbers would be
    // gone.
    SetSegmentCells(obj, false, false);
    GameObject* a = FindSegment(s.reference);
    GameObject* b = FindSegment((u8)(s.reference + 1));
    const u32* own = CellEntry(s.cellStart);
    const u32* ea = a ? CellEntry(a->area.segment.cellStart) : nullptr;
    const u32* eb = b ? CellEntry(b->area.segment.cellStart) : nullptr;
    if (own && ea && eb && gMapColumns > 0) {
        i64 cols = gMapColumns;
        i64 ax = ea[0] % cols, az = ea[0] / cols, bx = eb[0] % cols, bz = eb[0] / cols;
        // Mirrors b through a: on a map 64 columns wide, a in cell 330 (10, 5) and b in cell 331
        // (11, 5) give (9, 5), cell 329.
        i64 x = 2 * ax - bx, z = 2 * az - bz;
        if (x >= 0 && x < cols && z >= 0 && z < gMapRows) {
            u32* entry = const_cast<u32*>(own);
            entry[0] = (u32)(z * cols + x);
            entry[1] = ea[1];
            s.cellCount = 1;
        }
    }
    SetSegmentCells(obj, true, false);
}

void obj_InitBridgeControl(GameObject* obj)
{
    BridgeControlArea& c = obj->area.bridge;
    obj->behave = obj_UpdateBridge;
    obj->flagsA &= ~ofa_CONTACTS;
    const char* model = obj->objectType ? obj->objectType->model : nullptr;
    int set = ren_FindAnimSet(model);
    char name[32];
    std::snprintf(name, sizeof name, "%sIN", model ? model : "");
    c.inAnim = (u8)ren_FindAnim(set, name);
    std::snprintf(name, sizeof name, "%sOUT", model ? model : "");
    c.outAnim = (u8)ren_FindAnim(set, name);
    if (obj->kind == okd_ANIMATED) {
        ModelAnimState& a = obj->visual.animated;
        a.model = (i8)set;
        a.requestedAnim = (i8)c.inAnim;
        a.onAnimEnd = nullptr;
        // Speed 0 leaves the phase to RunControlAnimation, which has to notice when a run ends.
        a.animSpeed = 0;
    }
    obj->range = 0;
    c.stepFlag = 0;
    c.mode = bmd_RETRACTED;
    c.segment = -1;
    c.isControl = 1;
}

static void ShowSegment(GameObject* seg, bool on)
{
    if (on)
        seg->flagsA &= ~ofa_NODRAW;
    else
        seg->flagsA |= ofa_NODRAW;
    SetSegmentCells(seg, on, true);
}

void obj_SetBridgeSegments(GameObject* control, int mode)
{
    BridgeControlArea& c = control->area.bridge;
    c.mode = (u8)mode;
    // The moving modes change no segment here; StepSegments does that one at a time.
    if (mode != bmd_RETRACTED && mode != bmd_EXTENDED) return;
    GameObject* seg;
    for (int i = 0; NextSegmentOf(c, &i, &seg);) ShowSegment(seg, mode == bmd_EXTENDED);
}

static void TakeRequests(GameObject* obj)
{
    if (obj->flagsB & ofb_OPENREQ) obj_RequestedOpen(obj);
    if (obj->flagsB & ofb_CLOSEREQ) obj_RequestedClose(obj);
    obj->flagsB &= ~(ofb_OPENREQ | ofb_CLOSEREQ);
}

// The control model runs its in or out animation once per segment; each end is one step.
static void RunControlAnimation(GameObject* obj, BridgeControlArea& c)
{
    obj->flagsA &= ~(ofa_NODRAW | ofa_WALKING);
    // A control without an animated model has no animation to wait for.
    if (obj->kind != okd_ANIMATED) {
        c.stepFlag = 1;
        return;
    }
    ModelAnimState& a = obj->visual.animated;
    i32 phase = a.phase + frm_ScaleToZero(256);
    a.keyframe = 1;
    a.prevKeyframe = 0;
    if (phase >= 4095) {
        c.stepFlag = 1;
        a.requestedAnim = (i8)(c.mode == bmd_EXTENDING ? c.outAnim : c.inAnim);
        phase = 0;
    }
    a.phase = (i16)phase;
}

static void StepSegments(GameObject* obj, BridgeControlArea& c)
{
    obj_FindStarNear(obj->pos, 0, 0, 2048);
    GameObject* seg;
    for (int i = 0; NextSegmentOf(c, &i, &seg);) {
        u8 n = (u8)seg->area.segment.segment;
        // With segments 1 to 3, extending from 1, the control first moves to segment 1; the next
        // step shows 1 and moves it to 2. Retracting hides the segment at which the control
        // stands.
        if (c.mode == bmd_EXTENDING && (u8)(c.currentSegment - 1) == n) ShowSegment(seg, true);
        if (c.mode == bmd_RETRACTING && c.currentSegment == n) ShowSegment(seg, false);
        if (c.currentSegment == n)
            for (int k = 0; k < 3; k++) obj->pos[k] = seg->pos[k];
    }
}

static void AdvanceSegment(GameObject* obj, BridgeControlArea& c)
{
    bool extending = c.mode == bmd_EXTENDING;
    // The end lies one beyond the range, so the last segment gets a step of its own. The numbers
    // wrap as bytes: retracting to first segment 0 ends at 255.
    u8 end = extending ? (u8)(c.lastSegment + 1) : (u8)(c.firstSegment - 1);
    if (c.currentSegment == end && c.stepFlag) {
        c.mode = extending ? bmd_EXTENDED : bmd_RETRACTED;
        obj->flagsA |= ofa_NODRAW;
    } else if (c.stepFlag) {
        snd_PlaySound(snd_FindSound("BRIDGE"), 4096, -1, 64, sndf_3D, obj->pos, nullptr);
        c.currentSegment = (u8)(extending ? c.currentSegment + 1 : c.currentSegment - 1);
    }
}

void obj_UpdateBridge(GameObject* obj)
{
    BridgeControlArea& c = obj->area.bridge;
    TakeRequests(obj);
    if (c.mode == bmd_RETRACTED || c.mode == bmd_EXTENDED) {
        // Repeated in each resting frame, so a mode set from outside shows on the segments without
        // any stepping.
        obj_SetBridgeSegments(obj, c.mode);
        obj->flagsA |= ofa_NODRAW;
        return;
    }
    if (c.mode != bmd_EXTENDING && c.mode != bmd_RETRACTING) return;
    RunControlAnimation(obj, c);
    // The step uses currentSegment before AdvanceSegment changes it. stepFlag lasts for this one
    // update and is cleared last, as both routines read it.
    if (c.stepFlag) StepSegments(obj, c);
    AdvanceSegment(obj, c);
    c.stepFlag = 0;
}
