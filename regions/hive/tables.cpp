// regions/hive/tables.cpp — the hive's creature, object and NPC tables and their bindings to the
// common factory (the boss table stands beside the big spider, in spider.cpp).
#include "regions/common/region.h"
#include "regions/hive/hive.h"
#include "world/creature.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/npc.h"
#include "world/objtype.h"
#include "world/pickups.h"
#include "world/traps.h"

// Holds the static tables that say what the hive can spawn: creatures, objects and NPCs, each a
// list closed by an empty row. Row and Type are shorthand for the usual entries, while entries
// that need more fields are patched, as Glowworm does, or written out in full. The getters at the
// end hand out the tables themselves, and hiv_CreateCreature spawns from the creature table by
// key. Behaviour is bound purely by function pointer, so a row decides which update, init or death
// routine an entry gets.
static CreatureType Row(const char* key, const char* model, int cls, i8 blood, CreatureCreateHook create,
                        void (*behave)(GameObject*), void (*onDeath)(GameObject*) = crt_OnDeathNone)
{
    return rgn_CreatureRow(key, model, cls, blood, create, behave, onDeath);
}

// Built apart from the other rows because it needs two fields that Row cannot set, the class and
// the prepare hook. It has no behave routine.
static CreatureType Glowworm()
{
    CreatureType r = Row("H_GLOWWORM", "GLOWWORM", 0, 0, hiv_CreateGlowworm, nullptr);
    // The class 0 passed above is the one the spiders use, so it has to be overwritten here.
    r.cls = rgn_CreatureEndRow().cls;   // the empty class
    r.prepare = hiv_PrepareGlowworm;
    return r;
}

// The table is not const because callers get a writable pointer to it. The end row must stay last.
// H_EMITTER is the only row without a create hook and the only one with its own death routine.
static CreatureType sCreatures[] = {
    Row("H_BAT", "BAT", 8, 0, crt_CreateDefault, hiv_UpdateCritter),
    Row("H_SPIDER", "SPIDER", 0, 1, crt_CreateDefault, hiv_UpdateSpider),
    Row("H_SKULLGHOST", "SKULLGHOST", 1, -1, crt_CreateDefault, hiv_UpdateSkullGhost),
    Row("H_CIRCLAR", "CIRCLAR", 2, 1, crt_CreateDefault, hiv_UpdateCirclar),
    Row("H_SKELETON", "SKELETON2", 28, -1, crt_CreateDefault, hiv_UpdateSkeleton),
    Row("H_EMITTER", "H_SPIDER", 38, 1, nullptr, hiv_UpdateEmitter, hiv_EmitterDeath),
    Row("H_BABYSPIDER", "BABYSPIDER", 3, 0, crt_CreateDefault, hiv_UpdateCritter),
    Glowworm(),
    Row("H_SPIDER2", "SPIDER2", 0, 1, crt_CreateDefault, hiv_UpdateWebSpitter),
    Row("H_FLYBUG", "FLYBUG", 13, 1, crt_CreateDefault, hiv_UpdateFlybug),
    Row("V_ARCHER", "ARCHER", 13, -1, crt_CreateDefault, hiv_UpdateArcher),
    rgn_CreatureEndRow(),
};

// Leaves the fifth, sixth and last fields null. A row that needs one of them, such as TPORT_SYM
// with its pick-up routine, has to be written out in full.
static constexpr ObjectType Type(u8 kind, const char* key, const char* model, u32 flagsA, u32 typeMask,
                                 void (*init)(GameObject*))
{
    return { kind, 0, key, model, nullptr, nullptr, flagsA, typeMask, 1, 0, 0, init, nullptr };
}

// Variants share one init routine and differ by key and model, as the three H_TRAP stalagmites do.
// H_TRAPFIRE and H_TRAPARROW have no model and differ only by key.
static ObjectType sObjects[] = {
    Type(1, "H_DOOR", "OO_DOOR", 0x60, otm_DOOR, hiv_InitPlasmaDoor),
    Type(1, "H_BRIDGE_SEG", "OLDONESBRIDGE2", 0, otm_BRIDGE, obj_InitBridgeSegment),
    Type(2, "H_BRIDGE_CTRL", "HIVEBRIDGE", 0, otm_BRIDGE, obj_InitBridgeControl),
    Type(1, "H_TRAP1", "HSTTRAP_1", 0, otm_ONCE | otm_TRAP, hiv_InitStalagmite),
    Type(1, "H_TRAP2", "HSTTRAP_2", 0, otm_ONCE | otm_TRAP, hiv_InitStalagmite),
    Type(1, "H_TRAP3", "HSTTRAP_3", 0, otm_ONCE | otm_TRAP, hiv_InitStalagmite),
    Type(2, "H_TRAP_TENTACLE", "TENTACLE", 0, otm_TRAP, hiv_InitTentacle),
    Type(1, "H_SWITCH1", "HSWITCH_1", 0, otm_SWITCH, obj_InitModelSwitch),
    Type(1, "H_SWITCH3", "HSWITCH_2", 0, otm_SWITCH, obj_InitModelSwitch),   // the models of 3 and 2 swap
    Type(1, "H_SWITCH2", "HSWITCH_3", 0, otm_SWITCH, obj_InitModelSwitch),
    Type(2, "H_SPIDERWEB", "SPIDERWEB", 0x60, otm_WEB, hiv_InitWeb),
    Type(2, "H_SPIDERWEB2", "SPIDERWEB2", 0x60, otm_WEB, hiv_InitWeb),
    Type(2, "H_SPIDERWEB3", "SPIDERWEB3", 0x60, otm_WEB, hiv_InitWeb),
    Type(2, "H_SPIDERWEBS", "SPIDERWEBS", 0x60, otm_WEB, hiv_InitWeb),
    Type(0, "H_TRAPFIRE", nullptr, 0, otm_TRAP, obj_InitFireTrap),
    Type(0, "H_TRAPARROW", nullptr, 0, otm_TRAP, obj_InitFireTrap),
    Type(2, "H_STALAGMIT2", "STADOOR2", 0, otm_DOOR, hiv_InitStalagmiteDoor),
    Type(2, "H_STALAGMIT3", "STADOOR3", 0, otm_DOOR, hiv_InitStalagmiteDoor),
    Type(2, "H_STALAGMIT4", "STADOOR4", 0, otm_DOOR, hiv_InitStalagmiteDoor),
    Type(1, "H_LEVER", "HLEVER", 0, otm_SWITCH, hiv_InitLever),
    Type(3, "H_BSWEB", "NETZ", 0, 0, nullptr),   // kind 3: the spawn makes no object of its own
    Type(1, "H_INFOTERM", "HINFOTERM", 0, 0, hiv_InitInfoTerminal),
    { 0, 0, "TPORT_SYM", "TPORT_SYM", "TELEKEY", "KEY", 0x2002, otm_ITEM, 1, 0, 0, obj_InitPickupItem,
      hiv_PickUpTeleportKey },
    { 0, 0, "H_VISION_FX", "BLINKSTAR", "STAR", nullptr, 0x64, otm_AMBIENT, 1, 0, 0, hiv_InitVisionField, nullptr },
    {},
};

// Slots that are not listed are null, like slot 1 here: this NPC has no "WALK", whereas kDady
// fills that slot.
static const char* const kShach[10] = { "STAND", nullptr, "STAND" };
static const char* const kDady[10] = { "STAND", "WALK", "STAND" };
static NpcType sNpcs[] = {
    { "H_SHACH", "SHACH_INJURED", nullptr, kShach, 6, 0, 0 },
    { "S_DADY", "STEAMER_PAPA", nullptr, kDady, 48, 0, 0 },
    {},
};

// The three getters return the static tables, not copies, so a change made through the pointer
// lasts and nothing is to be freed.
CreatureType* hiv_GetCreatureTable() { return sCreatures; }
ObjectType* hiv_GetObjectTable() { return sObjects; }
NpcType* hiv_GetNpcTable() { return sNpcs; }

// Looks only in sCreatures, so keys of objects and NPCs do not work here.
GameObject* hiv_CreateCreature(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sCreatures, key, pos, animName);
}
