// world/keptmap.cpp — kept map states: what the player changed on a map, packed into GameState.
#include "world/keptmap.h"

#include <cstring>

#include "foundation/bytes.h"
#include "regions/common/region.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/mapchange.h"
#include "shell/modes.h"
#include "world/camera.h"
#include "world/chalk.h"
#include "world/collision.h"
#include "world/lifts.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Packs the live state of the current map into its slot in GameState and applies that slot to the
// freshly spawned objects on a later entry. Doors, creatures, pickups and other simple objects
// become bits, laid out after the trigger zone bits by category and index; lifts, crates,
// containers and talkers use separate tables. Storing must fix the zone count, then the category
// counts, then the layout, before any object is recorded. Restoring rebuilds the same layout from
// the stored counts. A first entry stores the spawned map instead of restoring, and the region's
// own handlers run around both.
u32 gMapMarks[3];

// Restoring reaches doors, switches and object cells through these pointers, so replacing an entry
// changes every such call made here.
KeptMapCalls gKeptMapCalls = {
    .activate = obj_Activate,
    .clearCells = obj_ClearCellList,
    .setCells = obj_SetCellList,
};

constexpr int KEPT_BITS = 256;
constexpr int KEPT_LIFTS = 16;
constexpr int KEPT_CELLS = 64;
// Stands in a slot for a map without a respawn point, in place of a packed position.
constexpr u32 NO_RESPAWN = 0xFFFFFFFF;
// Read as a signed 16-bit value this is -2, and creatures with negative ids are skipped, so an
// empty wound entry matches none of them.
constexpr u16 NO_WOUND_ID = 0xFFFE;

// The object categories, in the order of their counts and bit blocks.
enum {
    // These values index the stored counts, so reordering them changes what an already filled slot
    // means. Categories before BIT_CATEGORIES keep bits; the later ones use their own tables.
    cat_DOOR,
    cat_CREATURE,
    cat_PICKUP,
    cat_SWITCH,
    cat_TORCH,
    cat_STAR,
    cat_TRAP,
    cat_WEB,
    BIT_CATEGORIES,
    cat_PLATFORM = BIT_CATEGORIES,
    cat_CRATE,
    cat_CONTAINER,
    cat_NPC,
    cat_NONE,
};

// Type bits outside this mask are ignored. Bits inside it must match a case exactly, so an object
// with an unlisted combination falls to cat_NONE and is not kept.
constexpr u32 CATEGORY_MASK = 0x1C6F4006;

// An object belongs to a category only with exactly that category's bits, so a container (item
// and draggable) is never read as a pickup.
static int Category(const GameObject* o)
{
    switch (o->typeMask & CATEGORY_MASK) {
    case otm_DOOR: return cat_DOOR;
    case otm_CREATURE: return cat_CREATURE;
    case otm_ITEM: return cat_PICKUP;
    case otm_SWITCH: return cat_SWITCH;
    case otm_TORCH: return cat_TORCH;
    case otm_STAR: return cat_STAR;
    case otm_TRAP | otm_ONCE: return cat_TRAP;
    case otm_WEB: return cat_WEB;
    case otm_PLATFORM: return cat_PLATFORM;
    case otm_DRAGGABLE: return cat_CRATE;
    case otm_DRAGGABLE | otm_ITEM: return cat_CONTAINER;
    case otm_TALKER: return cat_NPC;
    default: return cat_NONE;
    }
}

static bool IsDying(const GameObject* o) { return (o->flagsA & (ofa_DEAD | ofa_REMOVED)) != 0; }

// The object's index within its category, -1 when it has none.
static int IndexOf(const GameObject* o, int category)
{
    switch (category) {
    case cat_DOOR: return o->area.door.doorIndex;
    // A dying creature has no index, so storing leaves its bit clear, and a clear bit is what
    // marks it dead on restore.
    case cat_CREATURE: return IsDying(o) ? -1 : i16(o->creatureId);
    case cat_PICKUP: return i16(o->area.item.itemIndex);   // untracked reads as negative
    case cat_SWITCH: return o->area.sw.switchIndex;
    case cat_TORCH: return o->area.torch.torchIndex;
    case cat_STAR: return o->area.star.starIndex;
    case cat_TRAP: return o->area.trap.trapIndex;
    case cat_WEB: return o->area.web.webIndex;
    case cat_PLATFORM: return o->area.platform.platformIndex;
    case cat_CRATE:
    case cat_CONTAINER: return o->area.crate.crateIndex;
    case cat_NPC: return o->area.npc.serial;
    default: return -1;
    }
}

// Packs x and z into 11 bits each, in steps of 256, and y into 10 bits, in steps of 64. The finer
// part of the position is lost.
static u32 PackPosition(const i32 pos[3])
{
    u32 x = (u32(pos[0]) >> 8) & 0x7FF, z = (u32(pos[2]) >> 8) & 0x7FF, y = (u32(pos[1]) >> 6) & 0x3FF;
    return x | z << 11 | y << 22;
}

// Puts x and z in the middle of their 256-unit step and y at the bottom of its 64-unit step. A
// stored position of x 5000, y 1000 comes back as x 4992, y 960.
static void UnpackPosition(u32 p, i32 pos[3])
{
    pos[0] = i32((p & 0x7FF) << 8) + 128;
    pos[1] = i32((p >> 16) & ~63u);
    pos[2] = i32((p >> 3) & 0x7FF00) + 128;
}

// The slot of the current map, -1 when it keeps none (or names a slot that does not exist).
static int CurrentSlot()
{
    const MapEntry* entry = gCurrentMapEntry;
    if (!entry || entry->keptSlot >= KEPT_MAP_SLOTS) return -1;
    return entry->keptSlot;
}

static void RunRegion(void (*RegionHandlers::*slot)())
{
    RegionHandlers* h = rgn_GetHandlers();
    // The region may have no handler table, or leave this hook empty; either way nothing runs.
    if (h && h->*slot) (h->*slot)();
}

// Category blocks follow the zone bits; a block is cut where the 256 bits end.
struct BitLayout {
    int offset[BIT_CATEGORIES];
    int count[BIT_CATEGORIES];
};

// Blocks are laid end to end from the zone count. With 10 zones, 3 doors and 5 creatures, doors
// start at bit 10, creatures at 13 and pickups at 18. Storing and restoring must both use this, or
// bits would be read for the wrong objects.
static BitLayout LayoutOf(const KeptMapState* k)
{
    BitLayout l;
    int at = k->zoneCount;
    for (int c = 0; c < BIT_CATEGORIES; c++) {
        l.offset[c] = at;
        l.count[c] = k->counts[c];
        at += k->counts[c];
    }
    return l;
}

static void SetBit(KeptMapState* k, int bit)
{
    // Bit 21 lands in byte 2 with mask 0x20. Bits outside the range are dropped rather than
    // written past the array.
    if (bit >= 0 && bit < KEPT_BITS) k->bits[bit >> 3] |= u8(1 << (bit & 7));
}

static bool GetBit(const KeptMapState* k, int bit)
{
    return bit >= 0 && bit < KEPT_BITS && (k->bits[bit >> 3] >> (bit & 7) & 1);
}

// 1 or 0 for an index within its stored count; -1 beyond it, where the fallbacks apply; -2 when the
// index lies beyond the 256 bits, where the object keeps its spawned state.
static int StoredBit(const KeptMapState* k, const BitLayout& l, int category, int index, int second = 0)
{
    int bit = l.offset[category] + index;
    // The 256-bit limit is tested before the count, so objects of a block cut at the limit get -2
    // and not -1. With pickups starting at bit 18, the second bit of pickup 2 is 18 + 4 + 1 = 23.
    if (index < 0 || bit + second >= KEPT_BITS) return -2;
    if (index + second >= l.count[category]) return -1;
    return GetBit(k, bit + second) ? 1 : 0;
}

// --- storing ------------------------------------------------------------------------------

static void CountCategories(KeptMapState* k)
{
    int largest[BIT_CATEGORIES];
    for (int& n : largest) n = 0;
    for (int i = 0; i < gLiveCount; i++) {
        const GameObject* o = gCurrentLive[i];
        int c = Category(o);
        if (c >= BIT_CATEGORIES) continue;
        int index = IndexOf(o, c);
        // The block size follows the highest index, not the number of live objects, so gaps left
        // by missing objects still have a bit, which stays clear.
        if (index >= 0 && index + 1 > largest[c]) largest[c] = index + 1;
    }
    // Each pickup takes two bits: the first says it is still there, the second that it is hidden.
    largest[cat_PICKUP] *= 2;
    // Blocks that would run past the 256 bits are cut; their objects keep their spawned state.
    int at = k->zoneCount;
    for (int c = 0; c < BIT_CATEGORIES; c++) {
        int n = largest[c];
        // With 200 zones and 40 doors, 30 creatures are cut to the 16 bits that remain.
        if (n > KEPT_BITS - at) n = KEPT_BITS - at;
        // The count is stored in a byte, so 256 would wrap to 0.
        if (n > 255) n = 255;
        // An even count keeps a pickup's two bits from being split.
        if (c == cat_PICKUP) n &= ~1;
        k->counts[c] = u8(n);
        at += n;
    }
}

static bool InActivityRange(const GameObject* o)
{
    // A range of 0 means no limit; otherwise the flat distance is taken from the camera focus.
    return o->range == 0 || obj_FlatDistance(o->pos, gCameraFocus) <= o->range;
}

// Takes the first entry with no hit points, as zero marks a free one. When the table is full the
// wound is dropped, and the creature's bit alone brings it back alive as spawned.
static void RecordWound(const GameObject* o)
{
    for (KeptWound& w : gGameState->wounded) {
        if (w.hitPoints) continue;
        w.pos = PackPosition(o->pos);
        w.hitPoints = o->hitPoints;
        w.id = o->creatureId;
        return;
    }
}

static void RecordObject(KeptMapState* k, const BitLayout& l, GameObject* o)
{
    int c = Category(o);
    int index = IndexOf(o, c);
    if (index < 0) return;
    // The check against the stored count keeps an object of a cut block from setting a bit in the
    // next block.
    auto set = [&](int second) {
        if (index + second < l.count[c]) SetBit(k, l.offset[c] + index + second);
    };
    switch (c) {
    case cat_DOOR:
        // Opening and open (states 2 and 3) both store as open, so a door caught while opening is
        // restored through the immediate open verb.
        if (o->area.door.state == 2 || o->area.door.state == 3) set(0);
        break;
    case cat_CREATURE:
        // A creature without hit points leaves its bit clear and counts as dead, even if its death
        // flags are not set yet.
        if (!o->hitPoints) break;
        set(0);
        if (InActivityRange(o)) RecordWound(o);
        break;
    case cat_PICKUP:
        // The set helper captures index by reference, so it sees the doubled value: pickup 3 uses
        // bits 6 and 7 of its block.
        index *= 2;
        set(0);
        if (o->flagsA & ofa_HIDDEN) set(1);
        break;
    case cat_SWITCH:
        if (o->area.sw.state <= 1) set(0);
        break;
    case cat_TORCH:
        if (o->area.torch.state <= 1) set(0);
        break;
    case cat_STAR:
    case cat_TRAP: set(0); break;
    case cat_WEB:
        // Only state 0 counts as an uncut web.
        if (o->state == 0) set(0);
        break;
    case cat_PLATFORM:
        if (index < KEPT_LIFTS) obj_PackPlatform(o, k->lifts[index]);
        break;
    case cat_CRATE:
        if (index < KEPT_CELLS) {
            // Cells are 2048 units wide, so x 10300 is stored as cell 5.
            k->cells[index][0] = u8(o->pos[0] >> 11);
            k->cells[index][1] = u8(o->pos[2] >> 11);
        }
        break;
    case cat_CONTAINER:
        // For a container the first byte only means that it is still there. The cells are zeroed
        // before recording, so one that is gone reads as 0.
        if (index < KEPT_CELLS) k->cells[index][0] = 1;
        break;
    case cat_NPC:
        if (index < KEPT_NPC_STATES) npc_PackState(o, gGameState->npcStates[index]);
        break;
    default: break;
    }
}

void trg_StoreKeptMap()
{
    if (gMapNumber < 1 || gMapNumber > 32 || !gCurrentMapEntry) return;
    int slot = CurrentSlot();
    // A map without a slot leaves all its storing to the region.
    if (slot < 0) {
        RunRegion(&RegionHandlers::StoreMapState);
        return;
    }
    GameState* s = gGameState;
    KeptMapState* k = &s->kept[slot];
    std::memset(k->bits, 0, sizeof k->bits);
    std::memset(k->cells, 0, sizeof k->cells);
    // The wound list belongs to GameState, not to the slot, so each store empties it and it
    // describes only the map stored last.
    for (KeptWound& w : s->wounded) w = KeptWound{ .pos = 0, .hitPoints = 0, .id = NO_WOUND_ID };
    std::memcpy(k->mapMarks, gMapMarks, sizeof k->mapMarks);
    // An x of -1 marks an unset respawn position.
    k->respawn = s->respawnPos[0] == -1 ? NO_RESPAWN : PackPosition(s->respawnPos);
    u32 chalk[CHALK_MARKS];
    obj_PackChalkMarks(chalk);
    for (int i = 0; i < CHALK_MARKS; i++) byt_Put32(k->chalk + 4 * i, chalk[i]);

    int zones = gTriggerZones && gTriggerZoneCount > 0 ? gTriggerZoneCount : 0;
    // The zone count is kept in a byte, so zones past the first 255 are not recorded.
    if (zones > 255) zones = 255;
    k->zoneCount = u8(zones);
    for (int i = 0; i < zones; i++)
        if (u8(gTriggerZones[i].name[ZONE_FLAG_BYTE]) & tzf_DONE) SetBit(k, i);

    // Counting starts from the zone count, and the layout is built from the counts, so these steps
    // must keep this order and precede the recording of objects.
    CountCategories(k);
    BitLayout l = LayoutOf(k);
    for (int i = 0; i < gLiveCount; i++) RecordObject(k, l, gCurrentLive[i]);

    // The slot's mask bit is still clear during the store made on first entry, so the region's
    // store hook is skipped then.
    if (s->keptMask & (1u << slot)) RunRegion(&RegionHandlers::StoreMapState);
}

void trg_ClearKeptMaps()
{
    GameState* s = gGameState;
    // With the mask empty, the next entry to each kept map is handled as a first visit.
    s->keptMask = 0;
    std::memset(s->kept, 0, sizeof s->kept);
    std::memset(gMapMarks, 0, sizeof gMapMarks);
}

// --- restoring ----------------------------------------------------------------------------

static void RestoreZones(const KeptMapState* k)
{
    for (TriggerZone*& z : gRememberedZones) z = nullptr;
    int zones = gTriggerZones && gTriggerZoneCount > 0 ? gTriggerZoneCount : 0;
    // Zones beyond the stored count have no bit and keep their flags.
    if (zones > k->zoneCount) zones = k->zoneCount;
    for (int i = 0; i < zones; i++) gTriggerZones[i].name[ZONE_FLAG_BYTE] = 0;
    // Same-named zones share a name, so the done marks go first and the clear ones are cleared after.
    for (int i = 0; i < zones; i++)
        if (GetBit(k, i)) trg_MarkZoneDone(gTriggerZones[i].name);
    for (int i = 0; i < zones; i++)
        if (!GetBit(k, i)) gTriggerZones[i].name[ZONE_FLAG_BYTE] = 0;
}

// A clear bit means dead: the creature is flagged as removed and its death callback runs, so
// effects of its death are repeated. Position and hit points come back only in restore mode; on an
// ordinary return a surviving creature stays as spawned.
static void RestoreCreature(GameObject* o, int bit, bool restoring)
{
    if (bit == -2) return;
    if (bit != 1) {
        o->flagsA = (o->flagsA & ~(ofa_CONTACTS | ofa_TOUCHING)) | ofa_REMOVED | ofa_DEAD;
        if (o->onDeath) o->onDeath(o);
        return;
    }
    if (!restoring) return;
    for (const KeptWound& w : gGameState->wounded) {
        if (!w.hitPoints || w.id != o->creatureId) continue;
        UnpackPosition(w.pos, o->pos);
        // The previous position follows, so the two agree after the jump.
        for (int i = 0; i < 3; i++) o->prevPos[i] = o->pos[i];
        o->hitPoints = w.hitPoints;
        return;
    }
}

static void RestoreWeb(GameObject* o)
{
    if (o->kind == okd_ANIMATED) {
        o->visual.animated.requestedAnim = o->area.web.slashAnim;
        o->visual.animated.phase = 4000;
    } else if (o->kind == okd_SPRITE) {
        o->visual.sprite.anim.anim = o->area.web.slashAnim;
        o->visual.sprite.anim.timer = 4000;
    }
    // The box is removed before its pointer is dropped. State 2 is not 0, so the next store again
    // records the web as cut.
    col_RemoveBox(o);
    o->area.web.box = nullptr;
    o->state = 2;
}

// The crate's special-height cell goes with it to its kept cell.
static void MoveCrate(GameObject* o, const u8 cell[2])
{
    CrateArea& c = o->area.crate;
    o->pos[0] = o->prevPos[0] = i32(cell[0]) * 2048;
    o->pos[2] = o->prevPos[2] = i32(cell[1]) * 2048;
    if (!c.cellCount || !gObjectCellEntries || !gLevelHeader || c.cellStart >= gLevelHeader->objectCellCount) return;
    // The old cells are cleared before the entry is overwritten, because the entry says where the
    // crate stood.
    gKeptMapCalls.clearCells(c.cellStart, c.cellCount);
    i32 gx = lev_CellOf(o->pos[0]), gz = lev_CellOf(o->pos[2]);
    if (!lev_InGrid(gx, gz)) return;
    // Each entry is two words and the first is the cell number: column 5, row 3 on a map 64
    // columns wide gives 197. Only this first entry is set again, whatever the old count was.
    gObjectCellEntries[c.cellStart * 2] = u32(gz * gMapColumns + gx);
    gKeptMapCalls.setCells(c.cellStart, 1);
}

static void RestoreContainer(GameObject* o)
{
    o->flagsA |= ofa_REMOVED | ofa_HIDDEN;
    if (o->onRemove) o->onRemove(o);
    // The removal callback can clear the removed flag to keep the container; its callback and
    // cells are then left in place.
    if (!(o->flagsA & ofa_REMOVED)) return;
    o->onRemove = nullptr;
    if (o->area.crate.cellCount) gKeptMapCalls.clearCells(o->area.crate.cellStart, o->area.crate.cellCount);
}

static void RestoreObject(const KeptMapState* k, const BitLayout& l, GameObject* o, bool restoring)
{
    int c = Category(o);
    int index = IndexOf(o, c);
    if (c == cat_CREATURE && i16(o->creatureId) < 0) return;
    if (index < 0) return;
    switch (c) {
    case cat_SWITCH: {
        int bit = StoredBit(k, l, c, index);
        // A switch without a stored bit is not activated and keeps its spawned state.
        if (bit >= 0) gKeptMapCalls.activate(o, bit ? ovb_OPEN_NOW : ovb_CLOSE_NOW);
        break;
    }
    case cat_DOOR: {
        int bit = StoredBit(k, l, c, index);
        if (bit != -2) gKeptMapCalls.activate(o, bit ? ovb_OPEN_NOW : ovb_CLOSE_NOW);
        break;
    }
    case cat_CREATURE: RestoreCreature(o, StoredBit(k, l, c, index), restoring); break;
    case cat_PICKUP: {
        int there = StoredBit(k, l, c, 2 * index), hidden = StoredBit(k, l, c, 2 * index, 1);
        if (there == -2) break;
        if (there != 1) {
            o->flagsA |= ofa_REMOVED | ofa_HIDDEN;
            // The callback is dropped without being called, unlike a container's, which runs
            // first.
            o->onRemove = nullptr;
        } else if (hidden == 1) {
            o->flagsA |= ofa_HIDDEN;
        } else {
            o->flagsA &= ~ofa_HIDDEN;
        }
        break;
    }
    case cat_TORCH: {
        int bit = StoredBit(k, l, c, index);
        // States 0 and 1 were both stored as a set bit, so either comes back as 1.
        if (bit >= 0) o->area.torch.state = bit ? 1 : 2;
        break;
    }
    case cat_STAR:
    case cat_TRAP: {
        int bit = StoredBit(k, l, c, index);
        if (bit != -2 && bit != 1) o->flagsA |= ofa_REMOVED;
        break;
    }
    case cat_WEB: {
        int bit = StoredBit(k, l, c, index);
        if (bit != -2 && bit != 1) RestoreWeb(o);
        break;
    }
    case cat_PLATFORM:
        if (index < KEPT_LIFTS) obj_UnpackPlatform(o, k->lifts[index]);
        break;
    case cat_CONTAINER:
        if (index < KEPT_CELLS && k->cells[index][0] == 0) RestoreContainer(o);
        break;
    case cat_CRATE:
        if (index < KEPT_CELLS) MoveCrate(o, k->cells[index]);
        break;
    case cat_NPC:
        // Talker states are shared through GameState, not held in the slot, and are applied only
        // in restore mode.
        if (restoring && index < KEPT_NPC_STATES) npc_UnpackState(o, gGameState->npcStates[index]);
        break;
    default: break;
    }
}

static void RestoreFilledSlot(const KeptMapState* k)
{
    GameState* s = gGameState;
    std::memcpy(gMapMarks, k->mapMarks, sizeof gMapMarks);
    // Without a stored respawn point the current one is left as it is.
    if (k->respawn != NO_RESPAWN) UnpackPosition(k->respawn, s->respawnPos);
    u32 chalk[CHALK_MARKS];
    for (int i = 0; i < CHALK_MARKS; i++) chalk[i] = byt_Get32(k->chalk + 4 * i);
    obj_UnpackChalkMarks(chalk);
    RestoreZones(k);

    bool restoring = (gGameMode & mode_RESTORE) != 0;
    BitLayout l = LayoutOf(k);
    // Death and removal callbacks may create objects; the count is read afresh.
    for (int i = 0; i < gLiveCount; i++) RestoreObject(k, l, gCurrentLive[i], restoring);
}

void trg_RestoreKeptMap()
{
    if (!gCurrentMapEntry) return;
    int slot = CurrentSlot();
    GameState* s = gGameState;
    if (slot >= 0 && !(s->keptMask & (1u << slot))) {
        u32 filled = s->keptMask;
        // Storing the map as spawned gives the slot valid counts and bits. The mask bit is set
        // only afterwards, since the store tests it.
        trg_StoreKeptMap();
        std::memset(gMapMarks, 0, sizeof gMapMarks);
        // No slot was filled before this one, so this is the first kept map entered since the mask
        // was cleared.
        if (!filled) gFreshRegion = 1;
        s->keptMask |= 1u << slot;
    } else if (slot >= 0) {
        RestoreFilledSlot(&s->kept[slot]);
    }
    // Runs last, so the region's entry hook sees the restored objects; it also runs for maps
    // without a slot.
    RunRegion(&RegionHandlers::EnterMap);
}
