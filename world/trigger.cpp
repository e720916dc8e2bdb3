// Trigger zones: the zone pass with its remembered walk-in zones, the action check, the one-command
// scripts of the zone names, the zone queries and the flag operations.
#include "world/trigger.h"

#include <cstdlib>
#include <cstring>

#include "hero/hero.h"
#include "regions/common/region.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "ui/items.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/respawn.h"
#include "world/script.h"
#include "world/verbs.h"

// Matches points against the map's zone boxes and runs the short command written in each matching
// zone's name. The first letter of a name says how the zone is set off, the rest is the command,
// and one byte of the same array holds its state flags. A caller sets a point and mode, then the
// frame update fires the eligible zones, tells the region's handler and falls back to walk-in
// mode. Walk-in zones that may fire again are remembered until the point leaves them. Names and
// operands pass through one shared buffer, so each must be used before the next is copied.
int gTerrainVariant;
// Pointers into the zone table, not owned. They mark zones whose inside flag still has to be
// cleared once the point has left.
TriggerZone* gRememberedZones[REMEMBERED_ZONES];

TriggerCalls gTriggerCalls = {
    .toggleAll = obj_ToggleAllByName,
    .requestOpen = obj_RequestOpenByName,
    .requestClose = obj_RequestCloseByName,
    .requestToggle = obj_RequestToggleByName,
    .open = obj_OpenByName,
    .close = obj_CloseByName,
    .toggle = obj_ToggleByName,
    .isDoorOpen = obj_IsDoorOpenByName,
    .lockKey = obj_GetLockKeyByName,
    .itemCount = inv_GetCount,
    .removeItem = inv_RemoveItem,
    .dropItems = obj_DropItems,
    .applyCellPatch = lev_ApplyCellPatch,
    .activateRespawn = spn_ActivateInZone,
    .findStar = obj_FindStarNear,
};

// A letter's position is its mode number: trg_Update turns a mode into a letter and
// trg_CheckAction a letter into a mode, so 'E' gives 1 and 'O' 4. The order must agree with the
// chk_ constants.
static const char kCheckKinds[] = "WETCO";

// This frame's check point and mode, and what the last action check found.
static i32 sPoint[3];
static int sMode;
// Valid from trg_CheckAction until the end of the next trg_Update, which clears it.
static GameObject* sActionObject;
// The zone table the remembered zones belong to.
static const TriggerZone* sRememberedTable;
// Kept with the table pointer so that a changed table is noticed even if it sits at the same
// address with another length.
static int sRememberedCount;
// Names and keys copied out of a command, each zero-terminated.
static char sNameBuffer[ZONE_NAME_SIZE];

// The state byte lies inside the name array, so code reading a name must stop at ZONE_FLAG_BYTE or
// it would take the flags for text.
static u8& Flags(TriggerZone* z) { return reinterpret_cast<u8&>(z->name[ZONE_FLAG_BYTE]); }

static int IsEligible(TriggerZone* z)
{
    // The follow-up flag outranks the other two: a zone with a second text stays eligible even
    // when done or still occupied.
    u8 f = Flags(z);
    return (f & tzf_FOLLOWUP) || !(f & (tzf_DONE | tzf_INSIDE));
}

static int Holds(const TriggerZone* z, const i32 p[3])
{
    // Both bounds are inclusive, so a point on a face shared by two zones lies in both.
    for (int i = 0; i < 3; i++)
        if (p[i] < z->min[i] || p[i] > z->max[i]) return 0;
    return 1;
}

static int SameName(const TriggerZone* z, const char* name)
{
    // The length test rejects longer names that merely begin like the zone's, since strncmp stops
    // before the flag byte.
    return name && strncmp(z->name, name, ZONE_FLAG_BYTE) == 0 && strlen(name) < ZONE_FLAG_BYTE;
}

static int IsLive(const GameObject* obj)
{
    // Compares addresses without reading the object, so a pointer to an object already gone can be
    // tested.
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i] == obj) return 1;
    return 0;
}

// Works in 64 bits, as the difference of two distant 32-bit coordinates could overflow.
static i64 Distance(i32 a, i32 b) { return std::llabs(i64(a) - b); }

static int Within(const i32 a[3], const i32 b[3], i32 dx, i32 dy, i32 dz)
{
    return Distance(a[0], b[0]) <= dx && Distance(a[1], b[1]) <= dy && Distance(a[2], b[2]) <= dz;
}

// The end of a command's text: its zero, the flag byte of its zone, or 48 characters at most.
static const char* TextEnd(const char* cmd, const TriggerZone* zone)
{
    size_t room = ZONE_NAME_SIZE;
    // A command inside a zone's own name gets a shorter limit, because a non-zero flag byte would
    // otherwise count as its last character.
    if (zone && cmd >= zone->name && cmd < zone->name + ZONE_FLAG_BYTE)
        room = size_t(zone->name + ZONE_FLAG_BYTE - cmd);
    return cmd + strnlen(cmd, room);
}

// Copies from..end, up to the first `stop` character, into the name buffer; the end of what was read.
static const char* CopyPart(const char* from, const char* end, char stop)
{
    // With stop '#', "GATE#WALL" leaves "GATE" in the buffer and returns the address of the '#'. A
    // stop of 0 copies up to the end. Each call overwrites the previous result.
    size_t n = 0;
    while (from + n < end && from[n] != stop && n < ZONE_NAME_SIZE - 1) n++;
    memcpy(sNameBuffer, from, n);
    sNameBuffer[n] = 0;
    return from + n;
}

// n characters into a command, or its end when it is shorter.
static const char* Skip(const char* cmd, const char* end, size_t n) { return size_t(end - cmd) >= n ? cmd + n : end; }

// The operand behind a letter and its separator character.
static const char* Operand(const char* cmd, int letters, const char* end)
{
    // Skips the letters and one separator: "O_GATE" with one letter and "BD_GATE" with two both
    // give "GATE". The result lies in the shared buffer, so it lasts until the next copy.
    CopyPart(Skip(cmd, end, size_t(letters) + 1), end, 0);
    return sNameBuffer;
}

static const char* Find(const char* from, const char* end, char c)
{
    for (; from < end; from++)
        if (*from == c) return from;
    return nullptr;
}

// --- finding and testing zones ------------------------------------------------------------

TriggerZone* trg_FindZone(const char* name)
{
    // Returns the first zone of that name; trg_IsPointInZone and the flag operations go through
    // all zones that share it.
    if (!gTriggerZones) return nullptr;
    for (int i = 0; i < gTriggerZoneCount; i++)
        if (SameName(&gTriggerZones[i], name)) return &gTriggerZones[i];
    return nullptr;
}

void trg_MarkObjectsInZone(const char* zone, u32 typeMask)
{
    const TriggerZone* z = trg_FindZone(zone);
    if (!z) return;
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if ((o->typeMask & typeMask) && Holds(z, o->pos)) o->mark = 1;
    }
}

int trg_CountObjectsInZone(const char* zone, u32 typeMask)
{
    const TriggerZone* z = trg_FindZone(zone);
    // -1 tells a missing zone from an empty one, which gives 0.
    if (!z) return -1;
    int n = 0;
    for (int i = 0; i < gLiveCount; i++) {
        const GameObject* o = gCurrentLive[i];
        n += (o->typeMask & typeMask) && Holds(z, o->pos);
    }
    return n;
}

int trg_IsObjectInZone(const char* zone, const GameObject* obj)
{
    const TriggerZone* z = trg_FindZone(zone);
    // The live check comes before the position is read, so a pointer to a dead object is not
    // followed.
    return z && obj && IsLive(obj) && Holds(z, obj->pos);
}

int trg_IsPointInZone(const char* zone, const i32 point[3])
{
    if (!gTriggerZones || !point) return 0;
    for (int i = 0; i < gTriggerZoneCount; i++)
        if (SameName(&gTriggerZones[i], zone) && Holds(&gTriggerZones[i], point)) return 1;
    return 0;
}

// --- flag operations ----------------------------------------------------------------------

// A T command with a '#', or an S command with a '#' not followed by '!' or with a second '#'.
static int HasFollowUp(const TriggerZone* z)
{
    // Skips the kind letter and a 'D'. "WT_HELLO#MORE" has a follow-up; "WS_KEY#!FOUND" has none,
    // since its text belongs to the first firing; "WS_KEY#!FOUND#MORE" has one.
    const char* cmd = z->name + 1;
    if (*cmd == 'D') cmd++;
    const char* end = TextEnd(cmd, z);
    if (cmd >= end || (*cmd != 'T' && *cmd != 'S')) return 0;
    const char* hash = Find(cmd, end, '#');
    if (!hash) return 0;
    if (*cmd == 'T') return 1;
    return hash + 1 >= end || hash[1] != '!' || Find(hash + 1, end, '#') != nullptr;
}

static void MarkDone(TriggerZone* z)
{
    Flags(z) |= tzf_DONE;
    // Leaves the zone as if it had already fired, so its second text can still be said.
    if (HasFollowUp(z)) Flags(z) |= tzf_FOLLOWUP;
}

void trg_MarkZoneDone(const char* name)
{
    for (int i = 0; gTriggerZones && i < gTriggerZoneCount; i++)
        if (SameName(&gTriggerZones[i], name)) MarkDone(&gTriggerZones[i]);
}

void trg_ResetZone(const char* name)
{
    // Clears all three state flags, so the zone can fire again from its first text.
    for (int i = 0; gTriggerZones && i < gTriggerZoneCount; i++)
        if (SameName(&gTriggerZones[i], name)) Flags(&gTriggerZones[i]) &= u8(~(tzf_DONE | tzf_INSIDE | tzf_FOLLOWUP));
}

void trg_ToggleZone(const char* name)
{
    for (int i = 0; gTriggerZones && i < gTriggerZoneCount; i++) {
        TriggerZone* z = &gTriggerZones[i];
        if (!SameName(z, name)) continue;
        if (Flags(z) & tzf_DONE)
            Flags(z) &= u8(~(tzf_DONE | tzf_INSIDE | tzf_FOLLOWUP));
        else
            MarkDone(z);
    }
}

// --- the commands -------------------------------------------------------------------------

// '#'-separated names from `from`, each acted on in order.
static void EachName(const char* from, const char* end, void (*act)(const char* name))
{
    // Empty names are passed on too: "A##B" calls act with "A", an empty string and "B". The name
    // is in the shared buffer, so act must not copy another part while it still needs it.
    while (from < end) {
        const char* next = CopyPart(from, end, '#');
        act(sNameBuffer);
        if (next >= end) break;
        from = next + 1;
    }
}

static void MarkCreatures(const char* zone) { trg_MarkObjectsInZone(zone, otm_CREATURE); }

static void MarkNamed(const char* name)
{
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if (o->name && strcmp(o->name, name) == 0) o->mark = 1;
    }
}

// Unsigned decimal fields separated by '_' from character `start` of the command: an empty field is
// 0, a field the string does not reach is `missing`.
static void ReadFields(const char* cmd, const char* end, size_t start, int* out, int count, int missing)
{
    // A command ending exactly at start still has one empty field, which reads as 0 and not as
    // missing.
    int reached = size_t(end - cmd) >= start;
    const char* from = Skip(cmd, end, start);
    for (int k = 0; k < count; k++) {
        if (!reached) {
            out[k] = missing;
            continue;
        }
        int n = 0;
        // Characters other than digits are skipped, and digits that would take the number past
        // nine places are dropped, so it cannot overflow an int.
        for (; from < end && *from != '_'; from++)
            if (*from >= '0' && *from <= '9') n = n < 100000000 ? n * 10 + (*from - '0') : n;
        out[k] = n;
        if (from < end)
            from++;   // past the '_'
        else
            reached = 0;
    }
}

static void Travel(const char* cmd, const char* end)
{
    if (cmd + 1 < end && cmd[1] == 'I') {
        int f[3];   // entry, heading, camera heading; a missing heading keeps its value
        // "JI_4" gives 4, -1, -1: a new entry on the present map with both headings kept.
        ReadFields(cmd, end, 3, f, 3, -1);
        scr_TravelTo(gRegionNumber, gMapNumber, f[0], f[1], f[2]);
    } else {
        int f[4];   // region, map, entry, heading
        // "J_3_2__512" gives 3, 2, 0, 512; the fields left off the end of a shorter command become
        // 0.
        ReadFields(cmd, end, 2, f, 4, 0);
        scr_TravelTo(f[0], f[1], f[2], f[3], -1);
    }
}

// O and U: a locked door needs its key, which the opening takes; without it the key's text is said.
static void OpenDoor(const char* name, TriggerZone* zone, int toggle)
{
    // An open door needs no key. 'O' leaves it as it is, while 'U' toggles it.
    if (gTriggerCalls.isDoorOpen(name)) {
        if (toggle) gTriggerCalls.toggle(name);
        return;
    }
    const char* key = gTriggerCalls.lockKey(name);
    if (key && gTriggerCalls.itemCount(key) <= 0) {
        scr_QueueConversation(key, nullptr, 0);
        // The zone was marked done before its command ran. Taking the mark back lets the hero
        // return with the key and try again.
        if (zone) Flags(zone) &= u8(~tzf_DONE);
        return;
    }
    // One key is used up, and only on this path, where the door was closed.
    if (key) gTriggerCalls.removeItem(key, 1);
    if (toggle)
        gTriggerCalls.toggle(name);
    else
        gTriggerCalls.open(name);
}

static void Say(const char* cmd, const char* end, TriggerZone* zone)
{
    const char* text = Skip(cmd, end, 2);
    // "T_HELLO#AGAIN" says HELLO at the first firing and AGAIN at later ones, because the flag
    // stays set until the zone is reset.
    if (zone && (Flags(zone) & tzf_FOLLOWUP)) {
        const char* hash = Find(text, end, '#');
        if (hash) {
            CopyPart(hash + 1, end, 0);
            scr_QueueConversation(sNameBuffer, nullptr, 0);
        }
        return;
    }
    const char* stop = CopyPart(text, end, '#');
    scr_QueueConversation(sNameBuffer, nullptr, 0);
    if (stop < end && zone) Flags(zone) |= tzf_FOLLOWUP;
}

static void ShowOrSpawn(const char* cmd, const char* end, TriggerZone* zone)
{
    const char* text = Skip(cmd, end, 2);
    if (zone && (Flags(zone) & tzf_FOLLOWUP)) {
        const char* hash = Find(text, end, '#');
        if (!hash) return;
        // A '!' after the first '#' marks text already said at the first firing, so the follow-up
        // starts behind the second '#'.
        if (hash + 1 < end && hash[1] == '!') {
            hash = Find(hash + 1, end, '#');
            if (!hash) return;
        }
        CopyPart(hash + 1, end, 0);
        scr_QueueConversation(sNameBuffer, nullptr, 0);
        return;
    }
    char names[2][16] = {};
    const char* stop = CopyPart(text, end, '#');
    // Copies at most 15 characters into zeroed storage, so the name stays terminated. The second
    // name is left empty.
    memcpy(names[0], sNameBuffer, strnlen(sNameBuffer, 15));
    if (gHeroObject) {
        // A zone drops the items from 7168 above the hero; a command without a zone places them at
        // the hero's height.
        i32 pos[3] = { gHeroObject->pos[0], gHeroObject->pos[1] + (zone ? 7168 : 0), gHeroObject->pos[2] };
        gTriggerCalls.dropItems(names, pos);
    }
    if (stop >= end) return;
    // "S_KEY#MORE" says nothing now and only sets the flag, so MORE comes at the next firing.
    if (stop + 1 >= end || stop[1] != '!') {
        if (zone) Flags(zone) |= tzf_FOLLOWUP;
        return;
    }
    // "S_KEY#!FOUND#MORE" drops KEY and says FOUND together, then keeps MORE for the next firing.
    const char* second = CopyPart(stop + 2, end, '#');
    scr_QueueConversation(sNameBuffer, nullptr, 0);
    if (second < end && zone) Flags(zone) |= tzf_FOLLOWUP;
}

int trg_RunCommand(const char* cmd, TriggerZone* zone)
{
    if (!cmd) return 0;
    // Passing the zone matters for more than its flags: it also sets where the text ends.
    const char* end = TextEnd(cmd, zone);
    if (cmd >= end) return 0;
    switch (cmd[0]) {
    case 'A': gTriggerCalls.toggleAll(Operand(cmd, 1, end)); break;
    case 'B':
        if (cmd + 1 < end && cmd[1] == 'D')
            gTriggerCalls.requestClose(Operand(cmd, 2, end));
        else
            gTriggerCalls.requestOpen(Operand(cmd, 1, end));
        break;
    case 'C': gTriggerCalls.close(Operand(cmd, 1, end)); break;
    case 'E':
        // "EA" takes zone names and marks the creatures inside them; "EN" takes object names and
        // marks those objects of any type.
        if (cmd + 1 < end && (cmd[1] == 'A' || cmd[1] == 'N')) {
            EachName(Skip(cmd, end, 3), end, cmd[1] == 'A' ? MarkCreatures : MarkNamed);
        } else {
            // Here the whole command, its 'E' included, is the name of the zone to search.
            CopyPart(cmd, end, 0);
            trg_MarkObjectsInZone(sNameBuffer, otm_CREATURE);
        }
        break;
    case 'H':
        if (cmd + 1 < end && cmd[1] >= '0' && cmd[1] <= '9') gTerrainVariant = cmd[1] - '0';
        break;
    case 'J': Travel(cmd, end); break;
    case 'O': OpenDoor(Operand(cmd, 1, end), zone, 0); break;
    case 'S': ShowOrSpawn(cmd, end, zone); break;
    case 'T': Say(cmd, end, zone); break;
    case 'U': OpenDoor(Operand(cmd, 1, end), zone, 1); break;
    case 'X': gTriggerCalls.applyCellPatch(Operand(cmd, 1, end)); break;
    case 'Y':
        if (zone) gTriggerCalls.activateRespawn(zone);
        break;
    case 'Z': gTriggerCalls.requestToggle(Operand(cmd, 1, end)); break;
    default: return 0;
    }
    // Tells that the letter was known, not that the command had an effect: an 'H' without a digit
    // returns this too.
    return 1000;
}

void trg_RunObjectCommand(const char* name)
{
    if (!name) return;
    size_t length = strnlen(name, ZONE_NAME_SIZE);
    const char* rest = length >= 2 ? name + 2 : name + length;
    switch (name[0]) {
    // Gets the full name because trg_RunCommand reads the letter and operand itself; the other
    // cases need just the part after the separator.
    case 'B': trg_RunCommand(name, nullptr); break;
    case 'C': scr_ViewCloseObject(rest); break;
    case 'O': scr_ViewOpenObject(rest); break;
    case 'U': scr_ViewToggleObject(rest); break;
    case 'Z': scr_ViewRequestToggle(rest); break;
    default: break;
    }
    // The region hears of the name whatever its first letter was, after the built-in action.
    RegionHandlers* region = rgn_GetHandlers();
    if (region && region->HandleAction) region->HandleAction(name);
}

// --- firing -------------------------------------------------------------------------------

static void ForgetStaleZones()
{
    // When the table changes, the remembered pointers are dropped without being followed, as they
    // may point into storage of the old map.
    if (sRememberedTable == gTriggerZones && sRememberedCount == gTriggerZoneCount) return;
    for (TriggerZone*& z : gRememberedZones) z = nullptr;
    sRememberedTable = gTriggerZones;
    sRememberedCount = gTriggerZoneCount;
}

static int InTable(const TriggerZone* z)
{
    return gTriggerZones && z >= gTriggerZones && z < gTriggerZones + gTriggerZoneCount;
}

static void Remember(TriggerZone* z)
{
    ForgetStaleZones();
    if (!InTable(z)) return;
    // A zone is recorded once. With no free place left, it is not recorded at all.
    for (TriggerZone* r : gRememberedZones)
        if (r == z) return;
    for (TriggerZone*& r : gRememberedZones) {
        if (r) continue;
        r = z;
        return;
    }
}

void trg_FireZone(TriggerZone* zone)
{
    if (!zone || !IsEligible(zone)) return;
    Flags(zone) |= tzf_INSIDE;
    const char* end = zone->name + ZONE_FLAG_BYTE;
    // "WDO_GATE" is read as kind 'W', then 'D' for once only, then the command "O_GATE". The first
    // letter other than 'D' starts the command and ends the loop.
    for (const char* c = zone->name + 1; c < end && *c && *c != '_'; c++) {
        if (*c == 'D') {
            // Set before the command runs, so that OpenDoor can withdraw it when the key is
            // lacking.
            Flags(zone) |= tzf_DONE;
            continue;
        }
        trg_RunCommand(c, zone);
        break;
    }
    int mode = sMode;
    // Zones that are done or have a follow-up are left out, since eligibility for those does not
    // depend on clearing the inside flag.
    if (mode == chk_WALKIN && !(Flags(zone) & (tzf_DONE | tzf_FOLLOWUP))) Remember(zone);
    if (mode > chk_TALK) return;
    RegionHandlers* region = rgn_GetHandlers();
    void (*handler)(const char*) = nullptr;
    if (region)
        handler = mode == chk_WALKIN    ? region->HandleWalkIn
                  : mode == chk_EXAMINE ? region->HandleAction
                                        : region->HandleTalk;
    if (handler) handler(zone->name);
    // Talking and examining are single actions, not stays, so the zone is freed at once for the
    // next attempt.
    if (mode == chk_EXAMINE || mode == chk_TALK) Flags(zone) &= u8(~tzf_INSIDE);
}

void trg_FireZonesAt(const char* kind, const i32 point[3])
{
    if (!kind || !gTriggerZones) return;
    // Without a point, kind is a full zone name and at most one zone fires; with a point, only its
    // first letter counts and each matching zone fires.
    if (!point) {
        trg_FireZone(trg_FindZone(kind));
        return;
    }
    for (int i = 0; i < gTriggerZoneCount; i++) {
        TriggerZone* z = &gTriggerZones[i];
        if (z->name[0] == kind[0] && Holds(z, point)) trg_FireZone(z);
    }
}

// --- the frame ----------------------------------------------------------------------------

void trg_SetActionPoint(const i32 point[3], int mode)
{
    // A null point keeps the previous one and changes only the mode.
    if (point)
        for (int i = 0; i < 3; i++) sPoint[i] = point[i];
    sMode = mode;
}

GameObject* trg_GetActionObject() { return sActionObject; }

// The hero opens a container with a lid: the star at it goes, its type's event runs.
static void OpenContainer(GameObject* box)
{
    if (GameObject* star = gTriggerCalls.findStar(box->pos, 0, 0, 2048)) star->flagsA |= ofa_REMOVED;
    const ObjectType* type = box->objectType;
    // The type's own event takes over the container, which is removed here only when there is
    // none.
    if (type && type->event)
        type->event(box);
    else
        box->flagsA |= ofa_REMOVED;
}

int trg_CheckAction(const i32 point[3])
{
    sActionObject = nullptr;
    if (!point) return 0;
    // A creature close to the point blocks the whole action, so this pass must finish before any
    // object is considered.
    for (int i = 0; i < gActiveCount; i++) {
        const GameObject* o = gActiveObjects[i];
        if ((o->typeMask & otm_CREATURE) && Within(o->pos, point, 1536, 4096, 1536)) return 0;
    }
    for (int i = 0; i < gActiveCount; i++) {
        GameObject* o = gActiveObjects[i];
        if (!Within(o->pos, point, 2048, 4096, 2048)) continue;
        // A talker without a name is passed over, because trg_Update hands that name to the
        // region's talk handler.
        if ((o->typeMask & otm_TALKER) && o->name) {
            sActionObject = o;
            return chk_TALK;
        }
        // Dragging and opening ask for a closer point than talking: 1024 sideways and under 1126
        // in height.
        if (!(o->typeMask & otm_DRAGGABLE) || Distance(point[1], o->pos[1]) >= 1126 ||
            Distance(point[0], o->pos[0]) > 1024 || Distance(point[2], o->pos[2]) > 1024)
            continue;
        if (!(o->typeMask & otm_ITEM)) {
            sActionObject = o;
            return chk_GRAB;
        }
        // The container is opened right here during the check. One without a lid or already opened
        // is skipped and the search goes on.
        if (o->area.crate.lid && !o->area.crate.opened) {
            OpenContainer(o);
            sActionObject = o;
            return chk_OPEN;
        }
    }
    for (int i = 0; gTriggerZones && i < gTriggerZoneCount; i++) {
        TriggerZone* z = &gTriggerZones[i];
        // Starts after the 'W', so walk-in zones are not offered as actions. The empty-name test
        // is needed because strchr would find the terminating zero.
        const char* kind = z->name[0] ? strchr(kCheckKinds + 1, z->name[0]) : nullptr;
        if (kind && IsEligible(z) && Holds(z, point)) return int(kind - kCheckKinds);
    }
    return 0;
}

void trg_Update()
{
    ForgetStaleZones();
    RegionHandlers* region = rgn_GetHandlers();
    if (sMode == chk_TALK) {
        if (region && region->HandleTalk && sActionObject) region->HandleTalk(sActionObject->name);
    } else if (sMode == chk_WALKIN || sMode == chk_EXAMINE) {
        char kind = kCheckKinds[sMode];
        for (int i = 0; gTriggerZones && i < gTriggerZoneCount; i++) {
            TriggerZone* z = &gTriggerZones[i];
            if (z->name[0] != kind || !IsEligible(z)) continue;
            // Zones still flagged inside get this far only through their follow-up flag; the
            // others failed IsEligible and are cleared in the remembered pass below.
            if (!Holds(z, sPoint)) {
                Flags(z) &= u8(~tzf_INSIDE);
                continue;
            }
            gTriggerCalls.findStar(sPoint, 0, 0, 3072);   // the star at the point goes to sleep
            trg_FireZone(z);
        }
    }
    if (sMode == chk_WALKIN) {
        for (TriggerZone*& r : gRememberedZones) {
            // Drops zones the point has left, so that they can fire on the next entry. A pointer
            // outside the table is dropped without touching its flags.
            if (!r || (InTable(r) && Holds(r, sPoint))) continue;
            if (InTable(r)) Flags(r) &= u8(~tzf_INSIDE);
            r = nullptr;
        }
    }
    // An action mode lasts for one update. The point is kept, so the next frame checks walk-ins
    // there unless it is set anew.
    sMode = chk_WALKIN;
    sActionObject = nullptr;
}
