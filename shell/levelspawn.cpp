// shell/levelspawn.cpp — spawning the level blob's creature and object placements of a group.
#include "shell/levelblob.h"

#include <cstring>

#include "hero/hero.h"
#include "world/ai.h"
#include "world/crates.h"
#include "world/creature.h"
#include "world/doors.h"
#include "world/machines.h"
#include "world/lifts.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/respawn.h"

// A placement outside the terrain grid is skipped: it stands nowhere, and its cell centre
// (position + 1024) would not fit in 32 bits near the ends of the range.
static int OnMap(const i32 pos[3])
{
    return pos[0] >= 0 && pos[2] >= 0 && pos[0] < i64(gLevelMapColumns) * 2048 && pos[2] < i64(gLevelMapRows) * 2048;
}

static void ApplyHidden(GameObject* obj, u32 flags)
{
    if (flags & plc_HIDDEN) {
        obj->range = 0;
        obj->flagsA |= ofa_HIDDEN;
    }
}

void lev_SpawnCreatures(u8 group)
{
    crt_ResetIds();
    npc_Reset();
    if (!gLevelHeader) return;
    for (int i = gLevelHeader->creatureCount - 1; i >= 0; i--) {
        const CreaturePlacement* p = &gCreaturePlacements[i];
        if ((p->group != 0 && p->group != group) || !OnMap(p->pos)) continue;
        i32 pos[3] = { p->pos[0] + 1024, p->pos[1], p->pos[2] + 1024 };
        GameObject* obj;
        if (!(p->flags & plc_MESH)) {
            obj = crt_Create(p->key, pos, p->anim);
            if (!obj) obj = npc_Create(p->key, pos, p->anim);
        } else if (p->flags & plc_MESHCREATURE) {
            obj = crt_CreateMeshCreature(p->key, pos);
        } else {
            obj = crt_Create(p->key, pos, p->anim);
        }
        if (!obj) continue;
        // Scripts find townsfolk by the name in the placement, not by their type key.
        const char* name = reinterpret_cast<const char*>(p->priv);
        if (name[0] && std::memchr(name, 0, sizeof p->priv)) obj->name = name;
        obj->yaw = p->heading;
        obj->pitch = u16(p->pitch - 1024);
        obj->roll = p->roll;
        ApplyHidden(obj, p->flags);
        if (obj->typeMask & 0x10000) {
            obj->area.npc.savedHeading = p->heading;
            if (p->waypoint < 0xFFFF && p->waypoint < gWaypointCount) {
                Waypoint* w = &gWaypoints[p->waypoint];
                obj->area.npc.pathNode = w;
                obj->area.npc.pathIndex = p->waypoint;
                obj->area.npc.walkTarget[0] = i32(w->x) * 64;
                obj->area.npc.walkTarget[1] = i32(w->y) * 64;
                obj->area.npc.walkTarget[2] = i32(w->z) * 64;
            }
        }
    }
}

static void ResetEntryPoints()
{
    for (EntryPoint& e : gEntryPoints) e = { 20480, 0, 20480, LEV_NO_HEADING };
}

// A range of the special-height cell list from the placement, cut to the list the level has.
static void CellRange(const u8* bytes, u16* start, u16* count)
{
    u32 total = gLevelHeader->objectCellCount;
    u32 first = bytes[0] | bytes[1] << 8, n = bytes[2] | bytes[3] << 8;
    if (first > total) first = total;
    if (n > total - first) n = total - first;
    *start = u16(first);
    *count = u16(n);
}

// Text in the parameter bytes: only when it ends inside the placement's parameter area.
static const char* ParamText(const ObjectPlacement* p, int from, int size)
{
    const char* text = reinterpret_cast<const char*>(p->params + from);
    return std::memchr(text, 0, size_t(size)) ? text : nullptr;
}

const char* lev_GetInstanceName(const ObjectPlacement* p)
{
    const char* name = reinterpret_cast<const char*>(p->priv);
    return name[0] && std::memchr(name, 0, sizeof p->priv) ? name : nullptr;
}

// What the parameter bytes of a placement mean, by placement kind (bytes of the 96-byte record;
// params[i] is byte 48 + i). Each is copied only into an object of the class it is meant for.
//   1 crate, chest (otm_DRAGGABLE): 48..63 content key, 64..65 cell start, 66..67 cell count; spare 255
//   2 door (otm_DOOR): 49 lock (250 and above: no lock, automatic range 12), 50 start state,
//     51..52 cell start, 53..54 cell count, 55 spare
//   4 bridge (otm_BRIDGE): 48..49 cell start, 50..51 cell count, 52 segment number (255 with the
//     fixed-height flag: an end piece), 53 reference number; a control: 54 first, 55 last segment
//   6 trap (otm_TRAP): home = the position, 49..51 the three placement bytes
//   7 switch (otm_SWITCH): 49 start state, 50 range (0 keeps the init hook's), 51 switch flags
//     (one-shot, momentary, delayed mesh) and the placement byte
//   8 key lock: 48.. the name of the lock's door
//   9 teleporter field: 48..51 the field id (fields with the same id are partners)
//   10 path platform (otm_PLATFORM): 52..55 a level path each, 255 = none
static void SetupPlacement(GameObject* obj, const ObjectPlacement* p, int kind, const i32 pos[3])
{
    const u8* b = p->params;
    switch (kind) {
    case pkd_DOOR: {
        if (!(obj->typeMask & otm_DOOR)) return;
        DoorArea& d = obj->area.door;
        if (b[1] >= 250) {
            d.lock = 0;
            d.autoRange = 12;
        } else {
            d.lock = b[1];
        }
        if (b[2] <= 8) d.state = b[2];
        CellRange(b + 3, &d.cellStart, &d.cellCount);
        d.spare = b[7];
        obj_SetupDoor(obj);
        return;
    }
    case pkd_CRATE: {
        if (!(obj->typeMask & otm_DRAGGABLE)) return;
        CrateArea& c = obj->area.crate;
        const char* content = ParamText(p, 0, 16);
        c.contentKey = content ? content : "";
        CellRange(b + 16, &c.cellStart, &c.cellCount);
        c.spare = 255;
        obj_SetupCrate(obj);
        return;
    }
    case pkd_SWITCH: {
        if (!(obj->typeMask & otm_SWITCH)) return;
        SwitchArea& sw = obj->area.sw;
        if (b[1] <= 5) sw.state = b[1];
        if (b[2]) sw.range = b[2];
        sw.switchFlags = u8((sw.switchFlags & ~0x7u) | (b[3] & 0x7u));
        sw.placementByte = b[3];
        obj_SetupSwitch(obj);
        return;
    }
    case pkd_BRIDGE: {
        if (!(obj->typeMask & otm_BRIDGE)) return;
        if (obj->area.bridge.isControl == 1) {
            BridgeControlArea& c = obj->area.bridge;
            c.firstSegment = c.currentSegment = b[6];
            c.lastSegment = b[7];
            return;
        }
        BridgeSegmentArea& s = obj->area.segment;
        CellRange(b, &s.cellStart, &s.cellCount);
        s.segment = i8(p->flags & plc_FIXEDHEIGHT ? 255 : b[4]);
        s.reference = b[5];
        obj_SetupBridgeSegment(obj);
        return;
    }
    case pkd_TRAP:
        if (!(obj->typeMask & otm_TRAP)) return;
        for (int i = 0; i < 3; i++) obj->area.trap.home[i] = pos[i], obj->area.trap.placement[i] = b[1 + i];
        return;
    case pkd_KEYLOCK:
        if (obj->objectType && obj->objectType->init == obj_InitKeyLock)
            obj->area.keyLock.targetName = ParamText(p, 0, 24);
        return;
    case pkd_TELEPORTER:
        if (obj->objectType && obj->objectType->init == obj_InitTeleporterField)
            obj->area.teleporter.fieldId = u32(b[0] | b[1] << 8 | b[2] << 16 | u32(b[3]) << 24);
        return;
    case pkd_PLATFORM: {
        if (!(obj->typeMask & otm_PLATFORM)) return;
        PlatformArea& pl = obj->area.platform;
        for (int i = 0; i < 4; i++) {
            u8 path = b[4 + i];
            pl.paths[i] = path != 255 && gPlatformPaths && path < gLevelHeader->platformPathCount
                              ? reinterpret_cast<LevelPath*>(gPlatformPaths + 128 * path)
                              : nullptr;
        }
        obj_SetupPlatform(obj);
        return;
    }
    default: return;
    }
}

void lev_SpawnObjects(u8 group)
{
    obj_ResetWorldObjects();
    ResetEntryPoints();
    gMarkerPlacementCount = 0;
    if (!gLevelHeader) return;
    for (int i = gLevelHeader->objectCount - 1; i >= 0; i--) {
        const ObjectPlacement* p = &gObjectPlacements[i];
        if ((p->group != 0 && p->group != group) || !OnMap(p->pos)) continue;
        i32 pos[3] = { p->pos[0] + 1024, p->pos[1], p->pos[2] + 1024 };
        int kind = int(p->flags & plc_KIND);
        char key[sizeof p->key + 1];
        std::memcpy(key, p->key, sizeof p->key);
        key[sizeof p->key] = 0;
        if (!(p->flags & plc_BYKEY)) {
            switch (kind) {
            case pkd_ENTRY: {
                u8 index = p->params[0];
                if (index < LEV_ENTRY_POINTS) {
                    u32 heading = p->params[1] ? u32(p->params[2] | p->params[3] << 8) : LEV_NO_HEADING;
                    gEntryPoints[index] = { pos[0], pos[1], pos[2], heading };
                }
                continue;
            }
            case pkd_SMOKE: obj_CreateSmokeEmitter(pos, 32768, 160, 80); continue;
            case pkd_MARKER:
                if (gMarkerPlacementCount < LEV_MAX_MARKERS) gMarkerPlacements[gMarkerPlacementCount++] = p;
                continue;
            case pkd_RESPAWN: spn_Create(pos); continue;
            default: break;
            }
        }
        GameObject* obj = obj_Spawn(key, pos, p->rot);
        if (!obj) continue;
        if (const char* name = lev_GetInstanceName(p)) obj->name = name;
        ApplyHidden(obj, p->flags);
        SetupPlacement(obj, p, kind, pos);
    }
    // Where the hero stands until the map change puts him at his entry.
    if (gHeroObject) {
        const EntryPoint& e = gEntryPoints[0];
        gHeroObject->pos[0] = gHeroObject->prevPos[0] = e.x;
        gHeroObject->pos[1] = gHeroObject->prevPos[1] = e.y;
        gHeroObject->pos[2] = gHeroObject->prevPos[2] = e.z;
    }
}
