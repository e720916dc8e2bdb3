// world/verbs.cpp — object verbs for scripts: the name search with its shared cursor, activation,
// the request handlers, the by-name verbs, star markers, level markers and the cell-list helpers.
#include "world/verbs.h"

#include <cstring>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "world/collision.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/machines.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/objtype.h"

// Index in the live list after the object the last name search returned.
static int sSearchCursor;

// A null name gives the hero on every call and leaves the cursor alone, so a find-next loop over a
// null name would not end by itself. Matching is exact and case-sensitive, and objects flagged
// removed are passed over.
GameObject* obj_FindByName(const char* name, int continueSearch)
{
    if (!name) return gHeroObject;
    int i = continueSearch ? sSearchCursor : 0;
    for (; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if (o->name && !(o->flagsA & ofa_REMOVED) && std::strcmp(o->name, name) == 0) {
            // The cursor moves one past the match, so a continued search does not return the same
            // object twice. It is shared by every search here, so a new search in between changes
            // where the old one would go on.
            sSearchCursor = i + 1;
            return o;
        }
    }
    // Parked at the end, so continuing a finished search finds nothing instead of starting over.
    sSearchCursor = gLiveCount;
    return nullptr;
}

// --- activation -------------------------------------------------------------------------------

static int ActivateDoor(GameObject* obj, u32 verb)
{
    // Only a state from which the verb makes sense gives a change; the first matching branch wins.
    // ovb_TOGGLE carries both the open and the close bit: a door in state 0 takes the first branch
    // to 2, while one in state 3 fails it and falls to the second, to 4. A closing door (4) can be
    // turned round by open, also to 2.
    DoorArea& d = obj->area.door;
    const u8 s = d.state;
    const bool closed = s == 0 || s == 1, open = s == 2 || s == 3;
    u8 to;
    int result = 1;
    bool now = false;
    if ((verb & ovb_OPEN) && (closed || s == 4)) {
        to = 2;
    } else if ((verb & ovb_CLOSE) && open) {
        to = 4;
    } else if ((verb & ovb_OPEN_NOW) && closed) {
        to = 5, now = true;
    } else if (verb & ovb_CLOSE_NOW) {
        // Shut whatever it was doing; a door that was not open reports no change.
        to = d.lock >= 1 && d.lock <= 249 ? 8 : 6, now = true;
        // The state is changed either way; only the answer depends on the door having been in
        // state 2 or 3.
        result = open;
    } else if ((verb & ovb_CLOSE_RESET) && open) {
        to = 7;
    } else if ((verb & ovb_CLOSE_RESET_NOW) && open) {
        to = 8, now = true;
    } else {
        return 0;
    }
    d.state = to;
    d.progress = 0;
    // The immediate verbs run the door's update within this call, after the new state and zero
    // progress are in place for it to read.
    if (now) obj_UpdateDoor(obj);
    return result;
}

static int ActivateSwitch(GameObject* obj, u32 verb)
{
    // States 0 and 1 count as on, 2 and 3 as off. A switch put in state 4 or 5 by an immediate
    // verb belongs to neither group, so it answers 0 to further verbs until its state changes.
    // Toggle takes 2 to 1 and 1 to 3.
    SwitchArea& sw = obj->area.sw;
    const bool on = sw.state == 0 || sw.state == 1, off = sw.state == 2 || sw.state == 3;
    u8 to;
    if ((verb & ovb_OPEN) && off)
        to = 1;
    else if ((verb & ovb_CLOSE) && on)
        to = 3;
    else if ((verb & ovb_OPEN_NOW) && off)
        to = 4;
    else if ((verb & ovb_CLOSE_NOW) && on)
        to = 5;
    else
        return 0;
    sw.state = to;
    sw.timer = 0;
    return 1;
}

// Torches answer nothing, whatever they do.
static int ActivateTorch(GameObject* obj, u32 verb)
{
    TorchArea& t = obj->area.torch;
    // Only the settled states 2 and 0 react; a torch already in 1 or 3 ignores the verb.
    if ((verb & ovb_OPEN) && t.state == 2)
        t.state = 1;
    else if ((verb & ovb_CLOSE) && t.state == 0)
        t.state = 3;
    return 0;
}

// Returns 1 for a change and 0 for none. The type bits are tested in order, so an object with both
// the door and the switch bit is handled as a door only.
int obj_Activate(GameObject* obj, u32 verb)
{
    if (!obj) return 0;
    // Done for its effect on nearby stars, before the type is known, so it happens even when the
    // verb changes nothing. With no distance the search point is 2048 above the object; radius
    // 2048 then takes stars from just over 2048 below its position to just under 6144 above.
    obj_FindStarNear(obj->pos, 0, 0, 2048);
    if (obj->typeMask & otm_DOOR) return ActivateDoor(obj, verb);
    if (obj->typeMask & otm_SWITCH) return ActivateSwitch(obj, verb);
    if (obj->typeMask & otm_TORCH) return ActivateTorch(obj, verb);
    return 0;
}

static bool IsBridgeControl(const GameObject* obj)
{
    return (obj->typeMask & otm_BRIDGE) && obj->area.bridge.isControl == 1;
}

static void RequestBridgeAnim(GameObject* obj, u8 anim)
{
    // Only animated objects use this part of the visual data; a bridge control of another kind
    // still changes mode, without an animation.
    if (obj->kind != okd_ANIMATED) return;
    obj->visual.animated.requestedAnim = i8(anim);
    obj->visual.animated.phase = 0;
}

// Carries out an open request. Unlike ActivateDoor it leaves a closing door (4) alone. Door,
// bridge and trap are tested one after another, not as alternatives.
void obj_RequestedOpen(GameObject* obj)
{
    if (!obj) return;
    if ((obj->typeMask & otm_DOOR) && obj->area.door.state <= 1) {
        obj->area.door.progress = 0;
        obj->area.door.state = 2;
    }
    if (IsBridgeControl(obj) && obj->area.bridge.mode == 0) {
        BridgeControlArea& b = obj->area.bridge;
        b.mode = 1;
        // Opening starts from the first segment; obj_RequestedClose starts from the last.
        b.currentSegment = b.firstSegment;
        b.stepFlag = 1;
        RequestBridgeAnim(obj, b.outAnim);
    }
    if ((obj->typeMask & otm_TRAP) && obj->area.trap.trapState == 0) {
        obj->area.trap.trapState = 1;
        obj->area.trap.timer = 0;
    }
}

// A door must be fully at 3 and a bridge at mode 2 to be closed; one that is still opening ignores
// the request.
void obj_RequestedClose(GameObject* obj)
{
    if (!obj) return;
    if (obj->typeMask & otm_DOOR) {
        if (obj->area.door.state == 3) {
            obj->area.door.progress = 0;
            obj->area.door.state = 4;
        }
    } else if (IsBridgeControl(obj) && obj->area.bridge.mode == 2) {
        BridgeControlArea& b = obj->area.bridge;
        b.mode = 3;
        b.currentSegment = b.lastSegment;
        RequestBridgeAnim(obj, b.inAnim);
    }
    if ((obj->typeMask & otm_TRAP) && obj->area.trap.trapState != 0) {
        obj->area.trap.trapState = 0;
        obj->area.trap.timer = 0;
    }
}

// For doors and bridges at most one of the two calls acts. A door in state 1 goes to 2, which the
// close call ignores because it wants 3; a door in 3 is ignored by the open call and goes to 4.
void obj_RequestedToggle(GameObject* obj)
{
    obj_RequestedOpen(obj);
    obj_RequestedClose(obj);
}

// --- by-name verbs ----------------------------------------------------------------------------

// The first object of the name, searched from the start (the hero for a null name).
static GameObject* First(const char* name)
{
    sSearchCursor = 0;
    return obj_FindByName(name, 0);
}

using EachVerb = void (*)(GameObject* obj, u32 arg);

// Every object of the name in turn, walking on with the shared cursor; a null name is the hero, once.
static void Every(const char* name, EachVerb act, u32 arg)
{
    sSearchCursor = 0;
    // Handled apart because obj_FindByName would return the hero again on each step and the loop
    // below would not end.
    if (!name) {
        if (gHeroObject) act(gHeroObject, arg);
        return;
    }
    // The callback must not search by name: that would move the shared cursor, and the walk would
    // go on from the wrong place.
    for (GameObject* o = obj_FindByName(name, 0); o; o = obj_FindByName(name, 1)) act(o, arg);
}

// Three answers are possible: 1 changed, 0 not changed, -1 no such object. As -1 also counts as
// true, callers must compare values to tell a change from a missing object.
static int ActivateFirst(const char* name, u32 verb)
{
    GameObject* o = First(name);
    return o ? obj_Activate(o, verb) : ovb_NOT_FOUND;
}

int obj_OpenByName(const char* name) { return ActivateFirst(name, ovb_OPEN); }
int obj_OpenNowByName(const char* name) { return ActivateFirst(name, ovb_OPEN_NOW); }
int obj_CloseByName(const char* name) { return ActivateFirst(name, ovb_CLOSE); }
int obj_CloseNowByName(const char* name) { return ActivateFirst(name, ovb_CLOSE_NOW); }
int obj_CloseResetByName(const char* name) { return ActivateFirst(name, ovb_CLOSE_RESET); }
int obj_CloseResetNowByName(const char* name) { return ActivateFirst(name, ovb_CLOSE_RESET_NOW); }
int obj_ToggleByName(const char* name) { return ActivateFirst(name, ovb_TOGGLE); }
int obj_TurnOnByName(const char* name) { return ActivateFirst(name, ovb_OPEN); }
int obj_TurnOffByName(const char* name) { return ActivateFirst(name, ovb_CLOSE); }

// The hero never becomes a plasma field.
int obj_StartPlasmaByName(const char* name)
{
    GameObject* o = name ? First(name) : nullptr;
    if (!o) return ovb_NOT_FOUND;
    // The flag and the plasma set-up come before activation and stay even if obj_Activate answers
    // 0.
    o->flagsA |= ofa_LIGHTMODE;
    stm_InitPlasma(o);
    return obj_Activate(o, ovb_OPEN);
}

// Drops the answer of obj_Activate to fit EachVerb, so the "All" verbs can't report whether
// anything changed.
static void ActivateEach(GameObject* obj, u32 verb) { obj_Activate(obj, verb); }
void obj_OpenAllByName(const char* name) { Every(name, ActivateEach, ovb_OPEN); }
void obj_OpenNowAllByName(const char* name) { Every(name, ActivateEach, ovb_OPEN_NOW); }
void obj_CloseAllByName(const char* name) { Every(name, ActivateEach, ovb_CLOSE); }
void obj_CloseNowAllByName(const char* name) { Every(name, ActivateEach, ovb_CLOSE_NOW); }
void obj_ToggleAllByName(const char* name) { Every(name, ActivateEach, ovb_TOGGLE); }

// Requests only raise bits here; no door, bridge or trap state changes in this call. A toggle
// request is both bits together.
static void SetFlagsB(GameObject* obj, u32 bits) { obj->flagsB |= bits; }
void obj_RequestOpenByName(const char* name) { Every(name, SetFlagsB, ofb_OPENREQ); }
void obj_RequestCloseByName(const char* name) { Every(name, SetFlagsB, ofb_CLOSEREQ); }
void obj_RequestToggleByName(const char* name) { Every(name, SetFlagsB, ofb_OPENREQ | ofb_CLOSEREQ); }

static void SetRunFlags(GameObject* obj, u32 bits)
{
    if (obj->typeMask & otm_PLATFORM) obj->area.platform.runFlags |= u8(bits);
}
static void ClearRunFlags(GameObject* obj, u32 bits)
{
    if (obj->typeMask & otm_PLATFORM) obj->area.platform.runFlags &= u8(~bits);
}
// Start sets two bits but stop clears just 0x20: flags 0 become 0x60, then 0x40.
void obj_StartPlatformByName(const char* name) { Every(name, SetRunFlags, 0x60); }
void obj_StopPlatformByName(const char* name) { Every(name, ClearRunFlags, 0x20); }

static void ResetSwitch(GameObject* obj, u32)
{
    if (!(obj->typeMask & otm_SWITCH)) return;
    SwitchArea& sw = obj->area.sw;
    sw.state = 3;
    sw.timer = 0;
    // Keeps the low six bits and sets the top two to 01, so 0xC5 becomes 0x45.
    sw.switchFlags = u8((sw.switchFlags & 63) | 64);
}
void obj_ResetSwitchesByName(const char* name) { Every(name, ResetSwitch, 0); }

static void ClearType(GameObject* obj, u32 bits) { obj->typeMask &= ~bits; }
static void SetType(GameObject* obj, u32 bits) { obj->typeMask |= bits; }
// Type bits decide how the other verbs treat an object: once a door loses otm_DOOR, obj_Activate
// no longer handles it as a door and obj_IsDoorOpenByName answers 1.
void obj_ClearTypeMaskByName(const char* name, u32 bits) { Every(name, ClearType, bits); }
void obj_SetTypeMaskByName(const char* name, u32 bits) { Every(name, SetType, bits); }

// A name that no object has (or no door) answers open, so that the zones leave it alone.
int obj_IsDoorOpenByName(const char* name)
{
    GameObject* o = First(name);
    if (!o || !(o->typeMask & otm_DOOR)) return 1;
    // State 2 counts too, so a door reads as open as soon as it starts to open and as not open
    // once it starts to close.
    return o->area.door.state == 2 || o->area.door.state == 3;
}

// A missing object or one that is no switch answers 0, the opposite of the door query above.
int obj_IsSwitchOnByName(const char* name)
{
    GameObject* o = First(name);
    return o && (o->typeMask & otm_SWITCH) && o->area.sw.state <= 1;
}

int obj_IsTorchLitByName(const char* name)
{
    GameObject* o = First(name);
    return o && (o->typeMask & otm_TORCH) && o->area.torch.state <= 1;
}

// Null can mean no object, no door, lock 0 or a lock above 5, so it does not prove that the door
// is unlocked. Lock 3 gives "KEY_GOLD".
const char* obj_GetLockKeyByName(const char* name)
{
    static const char* const kKeys[6] = { nullptr, "KEY_COPPER", "KEY_SILVER", "KEY_GOLD", "KEY_STEEL", "KEY_RIDDLE" };
    GameObject* o = First(name);
    if (!o || !(o->typeMask & otm_DOOR) || o->area.door.lock > 5) return nullptr;
    return kKeys[o->area.door.lock];
}

// Machines are known by their behaviour: none of them has a type bit of its own.
static GameObject* FirstWithBehaviour(const char* name, ObjectCallback behave)
{
    // Only the first object of the name is looked at; if it behaves differently the answer is
    // null, even when a later namesake would fit.
    GameObject* o = First(name);
    return o && o->behave == behave ? o : nullptr;
}

void obj_SetGeneratorByName(const char* name, int on)
{
    if (GameObject* o = FirstWithBehaviour(name, obj_UpdateGenerator)) o->area.generator.run = on;
}

void obj_SetTeleporterByName(const char* name, u8 state)
{
    if (GameObject* o = FirstWithBehaviour(name, obj_UpdateTeleporterField)) {
        o->area.teleporter.state = state;
        o->area.teleporter.timer = 0;
    }
}

void obj_SetFillLevelByName(const char* name, u16 level)
{
    GameObject* o = FirstWithBehaviour(name, obj_UpdateTank);
    if (!o) return;
    // Capped at 4095, so a level of 5000 is stored as 4095.
    o->area.tank.fillLevel = level > 4095 ? 4095 : level;
    o->area.tank.fillSound = snd_PlaySound(snd_FindSound("FILL"), -1, -1, -1, sndf_3D, o->pos, nullptr);
}

static GameObject* FirstLift(const char* name) { return FirstWithBehaviour(name, obj_UpdateLift); }

void obj_LockLiftByName(const char* name)
{
    if (GameObject* o = FirstLift(name)) o->area.lift.state = 2;
}

// Sets 0 from any state and leaves restState as it was; obj_ReleaseLiftByName acts only on state 2
// and clears both.
void obj_UnlockLiftByName(const char* name)
{
    if (GameObject* o = FirstLift(name)) o->area.lift.state = 0;
}

void obj_CallLiftByName(const char* name)
{
    // Only a lift in state 0 can be called; a locked or busy one ignores it.
    GameObject* o = FirstLift(name);
    if (o && o->area.lift.state == 0) o->area.lift.state = 3;
}

void obj_StartLiftRideByName(const char* name, int up)
{
    GameObject* o = FirstLift(name);
    if (!o) return;
    LiftArea& l = o->area.lift;
    // The sum is taken in 64 bits because two large coordinates could overflow 32 before the
    // halving.
    for (int i = 0; i < 3; i++) o->pos[i] = i32((i64(l.endA[i]) + l.endB[i]) / 2);
    l.direction = up ? 1 : 0;
    l.state = 1;
    l.ridden = 1;
    l.progress = 2048;
    gCurrentLift = o;
    if (l.box) col_PlaceOnBox(l.box, nullptr);
}

void obj_PlaceLiftByName(const char* name, int atB)
{
    GameObject* o = FirstLift(name);
    if (!o) return;
    LiftArea& l = o->area.lift;
    for (int i = 0; i < 3; i++) o->pos[i] = atB ? l.endB[i] : l.endA[i];
    l.direction = atB ? 1 : 0;
    // The rest state is set along with the state, so the lift stays held here until
    // obj_ReleaseLiftByName clears both.
    l.state = l.restState = 2;
    l.progress = 0;
}

void obj_ReleaseLiftByName(const char* name)
{
    GameObject* o = FirstLift(name);
    if (o && o->area.lift.state == 2) o->area.lift.state = o->area.lift.restState = 0;
}

// Leaves *out untouched when nothing has the name, so the caller should give it a value first.
void obj_GetHitPointsByName(const char* name, u16* out)
{
    GameObject* o = First(name);
    if (o && out) *out = o->hitPoints;
}

void obj_SetHitPointsByName(const char* name, u16 hp)
{
    if (GameObject* o = First(name)) o->hitPoints = hp;
}

// --- script helpers ---------------------------------------------------------------------------

static i32 Clamp30(i64 v) { return v > (1 << 30) ? (1 << 30) : v < -(1 << 30) ? -(1 << 30) : i32(v); }

// Hides every blinking star near the point ahead of pos for ten seconds; the last one found.
GameObject* obj_FindStarNear(const i32 pos[3], int heading, int dist, int radius)
{
    // Does nothing while mode_RESTORE is set, so activating objects then leaves the stars as they
    // are.
    if ((gGameMode & mode_RESTORE) || !pos) return nullptr;
    const SinCos& sc = ang_SinCos(heading);
    const i64 p[3] = { pos[0] + i64(sc.sin) * dist / 4096, i64(pos[1]) + 2048, pos[2] - i64(sc.cos) * dist / 4096 };
    GameObject* found = nullptr;
    for (int i = 0; i < gActiveCount; i++) {
        GameObject* o = gActiveObjects[i];
        if (!o || !(o->typeMask & otm_STAR)) continue;
        // The difference of two 32-bit coordinates may not fit in 32 bits, so it is limited before
        // the length is taken.
        i32 v[2] = { Clamp30(o->pos[0] - p[0]), Clamp30(o->pos[2] - p[2]) };
        i64 dy = o->pos[1] - p[1];
        // The horizontal limit is inclusive and the vertical one, twice the radius, is not: with
        // radius 2048, a distance of 2048 passes and a height difference of 4096 fails.
        if (mth_FastLength2D(v) > radius || (dy < 0 ? -dy : dy) >= 2 * i64(radius)) continue;
        o->sleepTimer = 4800;
        found = o;
    }
    return found;
}

// Blends with t from 0 (gives a0) to 4096 (gives a1); t is not clamped. Both halves are rounded
// down separately, so the result can fall one short: a0 = a1 = 1 at t 2048 gives 0.
static i32 Lerp(int t, i64 a0, i64 a1) { return i32(((4096 - i64(t)) * a0 >> 12) + (i64(t) * a1 >> 12)); }

void obj_LerpPosition(GameObject* obj, int t, i32 x0, i32 y0, i32 z0, i32 x1, i32 y1, i32 z1)
{
    if (!obj) return;
    obj->pos[0] = Lerp(t, x0, x1);
    obj->pos[1] = Lerp(t, y0, y1);
    obj->pos[2] = Lerp(t, z0, z1);
}

// The angles are blended as plain numbers, with no choice of the shorter way round: 100 to 3900 at
// t 2048 gives 2000. The result keeps its low 16 bits, so -1 is stored as 65535.
void obj_LerpRotation(GameObject* obj, int t, int yaw0, int pitch0, int roll0, int yaw1, int pitch1, int roll1)
{
    if (!obj) return;
    obj->yaw = u16(Lerp(t, yaw0, yaw1));
    obj->pitch = u16(Lerp(t, pitch0, pitch1));
    obj->roll = u16(Lerp(t, roll0, roll1));
}

// A level marker: its instance name (else its type key) and its cell centre.
static const char* MarkerName(const ObjectPlacement* p)
{
    const char* name = lev_GetInstanceName(p);
    return name ? name : p->key;
}

static void MarkerPosition(const ObjectPlacement* p, i32 out[3])
{
    out[0] = p->pos[0] + 1024;
    out[1] = p->pos[1];
    out[2] = p->pos[2] + 1024;
}

// The names stand one after another, each ended by a zero byte, with an empty name closing the
// list: "A\0B\0\0" fills rows 0 and 1. The caller must provide a row for each name; a name without
// a marker leaves zeros.
void obj_GetMarkerPositions(i32 out[][3], const char* names)
{
    for (int i = 0; names && names[0]; i++, names += std::strlen(names) + 1) {
        out[i][0] = out[i][1] = out[i][2] = 0;
        // The first match wins. Comparison stops after the size of the priv field, so longer names
        // that agree that far count as equal.
        for (int m = 0; m < gMarkerPlacementCount; m++)
            if (std::strncmp(MarkerName(gMarkerPlacements[m]), names, sizeof gMarkerPlacements[m]->priv) == 0) {
                MarkerPosition(gMarkerPlacements[m], out[i]);
                break;
            }
    }
}

int obj_FindNearestMarker(const i32 pos[3], i32 out[3])
{
    if (gMarkerPlacementCount == 0) return -1;
    int best = -1;
    // Acts as the search limit: a marker must be nearer than 20480 to count, and on a tie the
    // earlier one stays.
    u32 bestLength = 20480;
    for (int m = 0; m < gMarkerPlacementCount; m++) {
        i32 at[3];
        MarkerPosition(gMarkerPlacements[m], at);
        const i32 d[3] = { Clamp30(i64(at[0]) - pos[0]), Clamp30(i64(at[1]) - pos[1]), Clamp30(i64(at[2]) - pos[2]) };
        u32 length = gm_FastLength3D(d);
        if (length < bestLength) bestLength = length, best = m;
    }
    // With markers present, out is always written: when none is in range it gets the first
    // marker's position although the answer is -1. With no markers at all, out is left alone.
    MarkerPosition(gMarkerPlacements[best < 0 ? 0 : best], out);
    return best < 0 ? -1 : int(bestLength);
}

void obj_SetRefPoint(const i32 pos[3])
{
    for (int i = 0; i < 3; i++) gRefPoint[i] = pos[i];
}

int obj_GetRefPointDistance(const i32 pos[3]) { return obj_GetDistance(gRefPoint, pos); }

// The terrain cell of an entry of the special-height list; -1 when the entry or its cell lies
// outside the level.
static i64 ListedCell(u32 entry)
{
    if (!gLevelHeader || !gObjectCellEntries || !gTerrainGrid || entry >= gLevelHeader->objectCellCount) return -1;
    // Each entry takes two values, the first being the cell index.
    u32 cell = gObjectCellEntries[2 * entry];
    return cell < u64(gMapColumns) * u64(gMapRows) ? i64(cell) : -1;
}

static void ChangeCellList(u32 first, int count, bool raise)
{
    for (int i = 0; i < count; i++) {
        i64 cell = ListedCell(first + u32(i));
        if (cell < 0) continue;
        // A cell has two words in the grid and the flag is in the second: cell 10 uses word 21.
        // Only bit 0x4 changes.
        u32& word = gTerrainGrid[cell * 2 + 1];
        word = raise ? word | 0x4u : word & ~0x4u;
    }
}

void obj_ClearCellList(u32 first, int count) { ChangeCellList(first, count, false); }
void obj_SetCellList(u32 first, int count) { ChangeCellList(first, count, true); }

int obj_IsHeroInCellList(u32 first, int count)
{
    if (!gHeroObject) return 0;
    i64 cx = lev_CellOf(gHeroObject->pos[0]), cz = lev_CellOf(gHeroObject->pos[2]);
    // Needed before the index is formed: with 64 columns, column -1 of row 2 would give 127, which
    // is the last cell of row 1. It also keeps the -1 of ListedCell from matching.
    if (!lev_InGrid(cx, cz)) return 0;
    i64 heroCell = cz * gMapColumns + cx;
    for (int i = 0; i < count; i++)
        if (ListedCell(first + u32(i)) == heroCell) return 1;
    return 0;
}
