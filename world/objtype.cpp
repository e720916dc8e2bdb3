// world/objtype.cpp — world object types: the global table, key lookup, spawning, drops, the
// per-map reset and the default behaviour with the push step of draggable objects.
#include "world/objtype.h"

#include <cstring>

#include "audio/sound.h"
#include "foundation/random.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "render/anim.h"
#include "render/model.h"
#include "shell/frame.h"
#include "shell/levelblob.h"
#include "world/chalk.h"
#include "world/crates.h"
#include "world/crystals.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/machines.h"
#include "world/object.h"
#include "world/pickups.h"
#include "world/script.h"
#include "world/torches.h"
#include "world/traps.h"
#include "world/verbs.h"

using Hook = void (*)(GameObject*);

constexpr u32 ITEM_FLAGS = ofa_BOB | ofa_SHADOW;               // 0x2002
// By the two values the light mode adds 0x60, so it occupies two bits and or-ing it in sets both.
constexpr u32 HEAVY_ITEM_FLAGS = ITEM_FLAGS | ofa_LIGHTMODE;   // 0x2062: colour-only lighting

// A sprite item: collectable, bobbing, with a shadow.
static constexpr ObjectType Item(const char* key, const char* set, const char* anim, const char* sound,
                                 u32 flagsA = ITEM_FLAGS, Hook event = nullptr, Hook init = obj_InitPickupItem)
{
    // Kind 0 with a model name takes the sprite branch of CreateByKind, where `set` and `anim` are
    // looked up by name.
    return { 0, 0, key, set, anim, sound, flagsA, otm_ITEM, 1, 0, 0, init, event };
}

static constexpr ObjectType Potion(const char* key, const char* anim, i32 hp, i32 mana)
{
    // `hp` and `mana` fill, in that order, the two columns that Item leaves at 0.
    return { 0, 0, key, "FLASKS", anim, "POTION1", ITEM_FLAGS, otm_ITEM, 1, hp, mana, obj_InitPickupItem, nullptr };
}

// A rigid model.
static constexpr ObjectType Model(const char* key, const char* model, u32 flagsA, u32 typeMask, Hook init,
                                  Hook event = nullptr, const char* sound = nullptr)
{
    // Kind 1 needs no animation name: CreateByKind looks up just the model for it.
    return { 1, 0, key, model, nullptr, sound, flagsA, typeMask, 1, 0, 0, init, event };
}

// An invisible logic object.
static constexpr ObjectType Logic(const char* key, u32 typeMask, Hook init)
{
    // The null model name is what makes this a logic object. Kind 0 with a name there would become
    // a sprite.
    return { 0, 0, key, nullptr, nullptr, nullptr, 0, typeMask, 1, 0, 0, init, nullptr };
}

// The extra last row is blank, and its null key both ends the scan and serves as the "not found"
// answer of obj_FindType. Rows must stay packed, since a blank one in the middle would hide those
// after it. The table isn't const because obj_ResetWorldObjects writes to its rows.
ObjectType gObjectTypes[GLOBAL_OBJECT_TYPES + 1] = {
    Item("SP_FIREBALL", "ITEMS", "MAGICBOOK", "BOOK", HEAVY_ITEM_FLAGS),
    Item("SP_LIGHTNING", "ITEMS", "MAGICBOOK", "BOOK", HEAVY_ITEM_FLAGS),
    Item("SP_METEOR", "ITEMS", "MAGICBOOK", "BOOK", HEAVY_ITEM_FLAGS, obj_OnStormBookPickup),
    Item("SP_ICECLAW", "ITEMS", "MAGICBOOK", "BOOK", HEAVY_ITEM_FLAGS),
    Item("SP_OSHIELD", "ITEMS", "MAGICBOOK", "BOOK", HEAVY_ITEM_FLAGS, obj_RemoveOnPickup, obj_InitShieldBook),
    Item("SP_VORTEX", "ITEMS", "MAGICBOOK", "BOOK", HEAVY_ITEM_FLAGS, obj_RemoveOnPickup),
    Item("SP_EARTHQUAKE", "ITEMS", "MAGICBOOK", "BOOK", HEAVY_ITEM_FLAGS, obj_OnQuakeBookPickup),
    Item("CHALK", "CHALK", "CHALK", "POTION2"),
    Potion("COMBI_POTION_S", "COMBISMAL", -10, -10),
    Potion("COMBI_POTION", "COMBIMID", 0, 0),
    Potion("COMBI_POTION_B", "COMBILARGE", 0, 0),
    Potion("HEAL_POTION_S", "HEALSMAL", -10, 0),
    Potion("HEAL_POTION", "HEALMID", 0, 0),
    Potion("HEAL_POTION_B", "HEALLARGE", 0, 0),
    Potion("MANA_POTION_S", "MANASMAL", 0, -10),
    Potion("MANA_POTION", "MANAMID", 0, 0),
    Potion("MANA_POTION_B", "MANALARGE", 0, 0),
    Item("ANTIDOTE_FLOWER", "ANTIDOTE_FLOWER", "ANTIDOTE", "POTION2"),
    Item("ANTIDOTE_POTION", "ANTIDOTE_POTION", "ANTIDOTE", "POTION1"),
    Item("KEY_COPPER", "KEYS", "COPPER", "KEY"),
    Item("KEY_SILVER", "KEYS", "SILVER", "KEY"),
    Item("KEY_GOLD", "KEYS", "GOLD", "KEY"),
    Item("KEY_STEEL", "KEYS", "STEEL", "KEY"),
    Item("WP_DAGGER", "WEAPONS", "DAGGER", "WEAPON"),
    Item("WP_WARHAMMER", "W_HAMMER", "WHAMMER", "WEAPON", HEAVY_ITEM_FLAGS, obj_OnHammerPickup),
    Item("WP_WARMACE", "W_MACE", "WMACE", "WEAPON", HEAVY_ITEM_FLAGS, obj_OnMacePickup),
    { 0, 0, "WP_AMMO_BROAD", "AMMO", "AMMOBROAD", "WEAPON", ITEM_FLAGS, otm_ITEM, 10, 0, 0, obj_InitPickupItem,
      nullptr },
    { 0, 0, "WP_AMMO_WATER", "AMMO", "AMMOWATER", "WEAPON", ITEM_FLAGS, otm_ITEM, 10, 0, 0, obj_InitPickupItem,
      nullptr },
    { 0, 0, "WP_AMMO_FIRE", "AMMO", "AMMOFIRE", "WEAPON", ITEM_FLAGS, otm_ITEM, 10, 0, 0, obj_InitPickupItem, nullptr },
    { 0, 0, "GOLDCOIN", "ITEMS", "GOLDCOIN", "MONEY", ITEM_FLAGS, otm_ITEM, 5, 0, 0, obj_InitGoldCoin, nullptr },
    Item("POINTCUBE_STR", "POINTCUBE", "CUBE", "POTION2"),
    Item("POINTCUBE_INT", "POINTCUBE", "CUBE", "POTION2"),
    Item("POINTCUBE_CON", "POINTCUBE", "CUBE", "POTION2"),
    Item("POINTCUBE_MYS", "POINTCUBE", "CUBE", "POTION2"),
    Model("CRATE", "KISTE_CONTAINER", 0, otm_DRAGGABLE | otm_ITEM, obj_InitCrate, obj_BreakCrate),
    Model("CRATE2", "KISTE2_CONTAINER", 0, otm_DRAGGABLE | otm_ITEM, obj_InitCrate, obj_BreakCrate),
    Model("CRATE_DRAG", "KISTE_DRAG", 0, otm_DRAGGABLE, obj_InitCrate),
    Model("CRATE2_DRAG", "KISTE2_DRAG", 0, otm_DRAGGABLE, obj_InitCrate),
    Model("BARREL", "INNEN_FASS", 0, 0, nullptr),
    Item("TORCH_OFF", "FACKEL", "FACKEL", "POTION2"),
    Item("COMPASS", "COMPASS", "COMPASS", "POTION2", ITEM_FLAGS, nullptr, obj_InitCompass),
    Model("POLDER", "POLDER", 0, otm_OWN_BEHAVIOUR, obj_InitPolder),
    Model("SC_KEYLOCK_I", "CKEYLOCK_IRON", 0, 0, obj_InitKeyLock),
    Model("SC_KEYLOCK_G", "CKEYLOCK_GOLD", 0, 0, obj_InitKeyLock),
    Model("SC_KEYLOCK_C", "CKEYLOCK_COPPER", 0, 0, obj_InitKeyLock),
    Model("SC_KEYLOCK_S", "CKEYLOCK_STEEL", 0, 0, obj_InitKeyLock),
    Logic("TPFIELD", otm_AMBIENT, obj_InitTeleporterField),
    Logic("LAVAERUPTION", otm_AMBIENT, obj_InitLavaEruption),
    Model("LOCK_COPPER", "LOCKCOPPER", 0, 0, obj_InitKeyLock),
    Model("LOCK_SILVER", "LOCKSILVER", 0, 0, obj_InitKeyLock),
    Model("LOCK_GOLD", "LOCKGOLD", 0, 0, obj_InitKeyLock),
    Model("LOCK_ZORAN", "LOCKZORANELIUM", 0, 0, obj_InitKeyLock),
    Model("PLANT_RING", "PLANT_RING", ofa_LIGHTMODE, 0, obj_InitGenerator),
    Model("TPORT_MACHINE", "TPORT_MACHINE", ofa_LIGHTMODE | ofa_SEMI, 0, obj_InitTeleportMachine),
    Model("TPORT_SYMBOL", "TPORT_SYMBOL", ofa_LIGHTMODE | ofa_SEMI, 0, obj_InitTeleportSymbol),
    Logic("H_MAGTORCH", otm_TORCH, obj_InitMagicTorch),
    { 0, 0, "BLINKINGSTAR", "BLINKSTAR", "STAR", nullptr, ofa_LIGHTMODE | ofa_SEMI, otm_HERO, 0, 0, 0, obj_InitStar,
      nullptr },
    Model("CHEST", "CHESTA", 0, otm_DRAGGABLE | otm_ITEM, obj_InitChest, obj_OpenChest),
    Model("PLANT_KEY_BLK", "PLANT_KEY_BLK", ofa_LIGHTMODE, 0, nullptr, nullptr, "POTION2"),
    Model("PLANT_KEY_BLU", "PLANT_KEY_BLU", ofa_LIGHTMODE, 0, nullptr, nullptr, "POTION2"),
    Model("PLANT_KEY_GRE", "PLANT_KEY_GRE", ofa_LIGHTMODE, 0, nullptr, nullptr, "POTION2"),
    Model("PLANT_KEY_RED", "PLANT_KEY_RED", ofa_LIGHTMODE, 0, nullptr, nullptr, "POTION2"),
    Item("TELEKEYBLK", "TPORT_SYM", "TELEKEYBLK", "KEY"),
    Item("TELEKEYBLU", "TPORT_SYM", "TELEKEYBLU", "KEY"),
    Item("TELEKEYGRE", "TPORT_SYM", "TELEKEYGRE", "KEY"),
    Item("TELEKEYRED", "TPORT_SYM", "TELEKEYRED", "KEY"),
    { 0, 0, "HEILBRUNNEN", "BLINKSTAR", "STAR", nullptr, ofa_CONTACTS, otm_MUTE_NPC, 1, 0, 0, obj_InitHealFountain,
      nullptr },
    { 0, 0, "MANABRUNNEN", "BLINKSTAR", "STAR", nullptr, ofa_CONTACTS, otm_MUTE_NPC, 1, 0, 0, obj_InitManaFountain,
      nullptr },
    Item("CRYSTAL_GREEN", "CRYSTAL_GREEN", "CRYSTAL", "POTION2", ITEM_FLAGS, obj_OnCrystalPickup, obj_InitCrystal),
    Item("CRYSTAL_BLUE", "CRYSTAL_BLUE", "CRYSTAL", "POTION2", ITEM_FLAGS, obj_OnCrystalPickup, obj_InitCrystal),
    Item("CRYSTAL_RED", "CRYSTAL_RED", "CRYSTAL", "POTION2", ITEM_FLAGS, obj_OnCrystalPickup, obj_InitCrystal),
    Item("CRYSTAL_WHITE", "CRYSTAL_WHITE", "CRYSTAL", "POTION2", ITEM_FLAGS, obj_OnCrystalPickup, obj_InitCrystal),
    Item("CRYSTAL_YELLOW", "CRYSTAL_YELLOW", "CRYSTAL", "POTION2", ITEM_FLAGS, obj_OnCrystalPickup, obj_InitCrystal),
    {},
};

// Zeroed by obj_ResetWorldObjects, so a point set on one map doesn't carry over to the next.
i32 gRefPoint[3];

// Scans row by row until a null key, so a table without that end row would be read past its end.
// The match is exact and case-sensitive, the first of two equal keys wins, and a null table gives
// null.
static ObjectType* FindInTable(ObjectType* table, const char* key)
{
    for (ObjectType* row = table; row && row->key; row++)
        if (std::strcmp(row->key, key) == 0) return row;
    return nullptr;
}

// The global table first, so that a key in both tables always resolves to the global row.
ObjectType* obj_FindType(const char* typeKey)
{
    // An unknown or null key yields this blank row instead of a null pointer, so callers test
    // `row->key`, not the pointer.
    ObjectType* end = &gObjectTypes[GLOBAL_OBJECT_TYPES];
    if (!typeKey) return end;
    if (ObjectType* row = FindInTable(gObjectTypes, typeKey)) return row;
    // The region's table is optional: both the handlers and their table getter may be null, and
    // FindInTable copes with a null table.
    RegionHandlers* region = rgn_GetHandlers();
    if (region && region->GetObjectTable)
        if (ObjectType* row = FindInTable(region->GetObjectTable(), typeKey)) return row;
    return end;
}

// Makes the bare object for a row and fills in the visual that its kind needs. Gives null when
// obj_Create fails or the kind is unknown, which obj_Spawn passes on to its caller.
static GameObject* CreateByKind(const ObjectType* row)
{
    GameObject* obj = nullptr;
    switch (row->kind) {
    case 0:
        if (!row->model) return obj_Create(okd_LOGIC);
        obj = obj_Create(okd_SPRITE);
        if (obj) {
            int set = anm_FindSet(row->model);
            // Both indices are stored in 8 signed bits, so sets and animations must stay within
            // 127.
            obj->visual.sprite.anim.set = i8(set);
            obj->visual.sprite.anim.anim = i8(anm_FindAnim(set, row->animation));
        }
        return obj;
    case 1: {
        obj = obj_Create(okd_RIGID);
        if (!obj) return nullptr;
        u16 model = ren_FindModel(row->model);
        obj->visual.rigid.model = i16(model);
        // An index outside the model table is still stored in the visual, but it isn't used to
        // read the table: the radius then becomes 0, as it does for a model without a positive
        // radius.
        const RigidModel* m = model < MODEL_TABLE_SIZE ? gRigidModels[model] : nullptr;
        obj->radius = m && m->objectRadius > 0 ? u16(m->objectRadius) : 0;
        return obj;
    }
    // The visual stays unset here; a row of this kind relies on its init hook, such as
    // obj_InitAnimatedObject, to choose set and animation.
    case 2: return obj_Create(okd_ANIMATED);
    // No object list holds a record of another kind: such a row makes nothing.
    default: return nullptr;
    }
}

// Looks up the type, creates the object by kind, merges the row's flags, places it and runs the
// row's init hook last. The hook thus sees a placed object with its type set and may override
// everything before it. Returns null for an unknown key or a failed creation, so callers must
// check.
GameObject* obj_Spawn(const char* typeKey, const i32 pos[3], const u16 rot[3])
{
    const ObjectType* row = obj_FindType(typeKey);
    if (!row->key) return nullptr;
    GameObject* obj = CreateByKind(row);
    if (!obj) return nullptr;
    // Contacts and terrain are cleared before the row's flags go in, so a type has them only if
    // its row asks, as the HEILBRUNNEN row does for contacts.
    obj->flagsA = (obj->flagsA & ~(ofa_CONTACTS | ofa_TERRAIN)) | row->flagsA | ofa_CUTSCENE;
    obj->typeMask |= row->typeMask;
    obj->name = row->key;
    obj->objectType = row;
    obj->contactMask = 1;
    const u16 noRot[3] = { 0, 0, 0 };
    if (!rot) rot = noRot;
    // Without a position the object stays where obj_Create put it.
    if (pos)
        for (int i = 0; i < 3; i++) obj->pos[i] = pos[i];
    // Start value taken from the place, so objects at different spots don't step in unison. x 1024
    // and z 2048 give 3072, doubled to 6144; a sum of 20000 gives 40000, which wraps to -25536 in
    // 16 bits. The unsigned sum keeps large coordinates from overflowing.
    obj->stepTimer = i16(2 * ((u32(obj->pos[0]) + u32(obj->pos[2])) & 0xFFFF));
    obj->yaw = rot[1];
    // Pitch is stored 1024 below the given angle, modulo 65536: 1024 becomes 0, while the default
    // 0 becomes 64512.
    obj->pitch = u16(rot[0] - 1024);
    obj->roll = rot[2];
    obj->colour[0] = obj->colour[1] = obj->colour[2] = 200;
    // Tested on the merged mask: CRATE_DRAG gets the default behaviour here, but CRATE, which is
    // also an item, doesn't. It is set before the init hook so that the hook can replace it.
    if (!(obj->typeMask & (otm_ITEM | otm_OWN_BEHAVIOUR))) obj->behave = obj_UpdateDefault;
    if (row->init) row->init(obj);
    return obj;
}

// Spawns without using up an item number. If the spawn moved gItemCounter, the number is handed
// back and the object marked untracked; this relies on a spawn taking at most one. An object that
// took none keeps its item area untouched.
GameObject* obj_SpawnUntracked(const char* typeKey, const i32 pos[3], const u16 rot[3])
{
    u16 items = gItemCounter;
    GameObject* obj = obj_Spawn(typeKey, pos, rot);
    if (obj && gItemCounter != items) {
        gItemCounter--;
        obj->area.item.itemIndex = ITEM_UNTRACKED;
    }
    return obj;
}

// Belongs before the new map's spawns: items are numbered from these counters, so a reset after
// them would hand out the same numbers again.
void obj_ResetWorldObjects()
{
    for (ObjectType& row : gObjectTypes) row.spare = 0;
    gItemCounter = 0;
    gTorchCounter = gStarCounter = 0;
    gDoorCounter = gSwitchCounter = gCrateCounter = 0;
    obj_ResetLifts();
    obj_ResetTraps();
    obj_ResetLoopSounds();
    obj_ResetChalkMarks();
    gRefPoint[0] = gRefPoint[1] = gRefPoint[2] = 0;
}

// A drop hops up towards the hero's side and blinks away after 20 seconds.
int obj_DropItems(const char names[2][16], const i32 pos[3])
{
    // Heading 0 also stands when there is no hero.
    u16 h = 0;
    if (gHeroObject) {
        const i32* hero = gHeroObject->pos;
        // Widened to 64 bits so that far apart coordinates can't overflow. The longer axis
        // decides, and a tie goes to z: a hero 5000 along x and -3000 along z gives 1024, which
        // obj_Spawn turns into pitch 0.
        i64 dx = i64(hero[0]) - pos[0], dz = i64(hero[2]) - pos[2];
        if ((dx < 0 ? -dx : dx) > (dz < 0 ? -dz : dz))
            h = pos[0] < hero[0] ? 1024 : 3072;
        else
            h = pos[2] < hero[2] ? 0 : 2048;
    }
    const u16 rot[3] = { h, 0, 0 };
    int handled = 0;
    for (int i = 0; i < 2; i++) {
        // A name may fill all 16 bytes without a terminator, hence the extra byte. An empty slot
        // is skipped and not counted.
        char name[17];
        std::memcpy(name, names[i], 16);
        name[16] = 0;
        if (!name[0]) continue;
        // The name is tried first on objects the script can show; a positive result settles the
        // slot and counts once, however many were shown. Otherwise the name is taken as a type
        // key.
        if (scr_ShowObjects(name) > 0) {
            handled++;
            continue;
        }
        GameObject* obj = obj_SpawnUntracked(name, pos, rot);
        if (!obj) continue;
        // Set after the spawn, so these replace whatever size the type's init hook chose.
        obj->radius = 819;
        obj->height = 1638;
        obj->flagsA |= ofa_GRAVITY | ofa_GROUND | ofa_BLINKEND;
        obj->speed = 0;
        // Negative is upwards; gravity then works against it and brings the drop down.
        obj->fallSpeed = -8000;
        obj->gravity = 512;
        // 20 seconds at 480 units a second.
        obj->life = 9600;
        handled++;
    }
    return handled;
}

// Spawns each placement whose instance name matches, so one name may bring several objects. Does
// nothing without a name or a loaded level, and skips placements off the map or with an unknown
// key.
void obj_SpawnPlacementsByName(const char* name)
{
    if (!name || !gLevelHeader || !gObjectPlacements) return;
    for (int i = gLevelHeader->objectCount - 1; i >= 0; i--) {
        const ObjectPlacement* p = &gObjectPlacements[i];
        const char* instance = lev_GetInstanceName(p);
        if (!instance || std::strcmp(instance, name) != 0) continue;
        // The key field may be full with no terminator, so it is copied with room for one.
        char key[sizeof p->key + 1];
        std::memcpy(key, p->key, sizeof p->key);
        key[sizeof p->key] = 0;
        // The cell centre, as the map's spawner placed it.
        i64 x = i64(p->pos[0]) + 1024, z = i64(p->pos[2]) + 1024;
        // The limits are shifted by the same half cell as the position. On a map 10 columns wide,
        // a stored x of 20479 becomes 21503 and passes; 20480 becomes 21504 and is dropped.
        // Checking in 64 bits comes before the narrowing to i32 below.
        if (x < 1024 || z < 1024 || x >= i64(gLevelMapColumns) * 2048 + 1024 || z >= i64(gLevelMapRows) * 2048 + 1024)
            continue;
        const i32 pos[3] = { i32(x), p->pos[1], i32(z) };
        GameObject* obj = obj_SpawnUntracked(key, pos, p->rot);
        if (!obj) continue;
        // Replaces the type key that obj_Spawn put there, so the object carries its instance name.
        obj->name = instance;
        obj->radius = 819;
        obj->height = 1638;
    }
}

// Moves a pushed object from its push origin along the push vector as the progress grows.
static void PushStep(GameObject* obj)
{
    if (!(obj->flagsB & ofb_PUSHED)) return;
    CrateArea& c = obj->area.crate;
    // Zero progress marks the first step of a push, so the sound starts once as the object sets
    // off, and not for a push with no horizontal distance.
    if (c.pushProgress == 0 && (c.pushVector[0] || c.pushVector[2])) {
        i16 pitch = i16(3968 + (mth_Rand() >> 7));
        snd_PlaySound(snd_FindSound("BOXMOVE"), pitch, -1, -1, sndf_AT_LISTENER, nullptr, nullptr);
    }
    // 4096 is the whole push. A speed of 256 with a frame step of 4096 adds 256, so the push takes
    // 16 such steps. The clamps keep a long frame from overshooting.
    i64 progress = c.pushProgress + i64(c.pushSpeed) * gFrameStep / 4096;
    if (progress > 4096) progress = 4096;
    if (progress < 0) progress = 0;
    c.pushProgress = i16(progress);
    // Computed from the origin each time, not added to the last position, so rounding can't pile
    // up and full progress lands exactly on origin plus vector. A vector of 2048 at progress 1024
    // gives an offset of 512. Height is left alone.
    obj->pos[0] = i32(c.pushOrigin[0] + i64(c.pushVector[0]) * progress / 4096);
    obj->pos[2] = i32(c.pushOrigin[2] + i64(c.pushVector[2]) * progress / 4096);
    // Progress stays at 4096, so whoever starts the next push must zero it first, or the object
    // jumps straight to the end.
    if (progress == 4096) obj->flagsB &= ~ofb_PUSHED;
}

// Per-frame behaviour: serves the toggle, open and close requests left in flagsB, then runs the
// one update that fits the type mask.
void obj_UpdateDefault(GameObject* obj)
{
    if (obj->flagsB & ofb_TOGGLEREQ) {
        obj_Activate(obj, ovb_TOGGLE);
        obj->flagsB &= ~ofb_TOGGLEREQ;
    }
    // Read after the toggle, so a request raised by it is served in the same call. Just the bits
    // read here are cleared below: if the open handler raises a close request, that one waits for
    // the next call. With both set, open runs before close.
    u32 requests = obj->flagsB & (ofb_OPENREQ | ofb_CLOSEREQ);
    if (requests & ofb_OPENREQ) obj_RequestedOpen(obj);
    if (requests & ofb_CLOSEREQ) obj_RequestedClose(obj);
    obj->flagsB &= ~requests;
    // Doors stop here, so a door is neither pushed nor run as a trap, whatever else its mask
    // holds.
    if (obj->typeMask & otm_DOOR) {
        obj_UpdateDoor(obj);
        return;
    }
    // Draggable takes precedence: an object that is also a trap gets the push step alone.
    if (obj->typeMask & otm_DRAGGABLE)
        PushStep(obj);
    else if (obj->typeMask & otm_TRAP)
        obj_UpdateTrap(obj);
}

// The engine's animated props of the region tables: the row's model-animation set and animation,
// standing at phase 0 until a script sets the level to run to.
void obj_InitAnimatedObject(GameObject* obj)
{
    const ObjectType* row = obj->objectType;
    // As an init hook this runs after obj_Spawn has merged the row's flags, so contacts and
    // terrain are dropped even if the row asks for them.
    obj->flagsA &= ~(ofa_CONTACTS | ofa_TERRAIN);
    obj->radius = 0;
    obj->range = 0;
    // An object of another kind loses its contacts and size but keeps the behaviour obj_Spawn gave
    // it.
    if (obj->kind == okd_ANIMATED && row) {
        int set = ren_FindAnimSet(row->model);
        obj->visual.animated.model = i8(set);
        obj->visual.animated.requestedAnim = i8(ren_FindAnim(set, row->animation));
        // Speed 0 keeps the animation from running by itself; its phase is left to the fill
        // behaviour set below.
        obj->visual.animated.animSpeed = 0;
        obj->visual.animated.phase = 0;
        // The animated-object behaviour is the engine's filling one: a script sets the level the
        // animation runs to (a gauge's fill), at 30 a frame.
        obj->behave = obj_UpdateTank;
        TankArea& t = obj->area.tank;
        t.fillLevel = 0;
        t.fillSpeed = 30;
        t.fillSound = nullptr;
    }
}
