// regions/tower/tables.cpp — the tower's creature, boss, object and NPC tables and their bindings to the
// common factory.
#include <cstring>
#include <iterator>

#include "regions/canyon/canyon.h"
#include "regions/common/region.h"
#include "regions/tower/tower.h"
#include "world/crates.h"
#include "world/creature.h"
#include "world/doors.h"
#include "world/machines.h"
#include "world/npc.h"
#include "world/objtype.h"
#include "world/pickups.h"

// Describes as data what the tower can create. Row, Sprite, Quest and Mesh turn short argument
// lists into full table rows, each joining a key to a model or sprite and to the hooks that bring
// it to life. Creatures and bosses sit in separate tables, and twr_CreateCreature and
// twr_CreateBoss each pass their own to the common factory, which gets the key, the place and the
// animation name. Every table closes with an end row, so a walk over it needs no count; new rows
// must go before that row.
static CreatureType Row(const char* key, const char* model, int cls, i8 blood, CreatureCreateHook create,
                        void (*behave)(GameObject*), void (*onDeath)(GameObject*) = crt_OnDeathNone)
{
    return rgn_CreatureRow(key, model, cls, blood, create, behave, onDeath);
}

// The tower's "DREIBEIN2" runs the POPOP behaviour.
static CreatureType sCreatures[] = {
    Row("T_YEG", "YEG", 0, 7, crt_CreateDefault, twr_UpdateYeg),
    Row("T_SNOWMAN", "SNOWMAN", 0, 7, crt_CreateDefault, twr_UpdateSnowman),
    Row("T_LICHE", "LICHE", 20, -1, crt_CreateDefault, twr_UpdateLiche),
    Row("T_SKELETON", "CASTLE_SKELETON", 23, -1, crt_CreateDefault, twr_UpdateSkeleton),
    Row("T_CASANDRA", "CASANDRA", 21, -1, crt_CreateDefault, twr_UpdateCasandra, twr_OnCasandraDeath),
    Row("T_GARGOYLE", "STONE_GARGOYLE", 22, -1, crt_CreateDefault, twr_UpdateGargoyle),
    Row("T_SNOWKOBOLD", "SNOWKOBOLD", 0, 7, crt_CreateDefault, twr_UpdateSnowKobold),
    Row("POPOP", "POPOP", 0, 0, crt_CreatePopop, crt_UpdatePopop),
    Row("DREIBEIN", "DREIBEIN", 0, 0, crt_CreateDreibein, crt_UpdateDreibein),
    Row("DREIBEIN2", "DREIBEIN2", 0, 0, crt_CreateDreibein2, crt_UpdatePopop),
    Row("T_ARCAN_ICE", "ARCAN", 0, 0, twr_CreateIcedArkan, nullptr, nullptr),
    rgn_CreatureEndRow(),
};
// The two hooks in each row are null because the create routines install their own callbacks. The
// last null is written out, as Row would otherwise fill in crt_OnDeathNone.
static CreatureType sBosses[] = {
    Row("T_ASQDRAGON", "", 37, 0, twr_CreateDragon, nullptr, nullptr),
    Row("T_DRAGONHEART", "", 37, 0, twr_CreateDragonHeart, nullptr, nullptr),
    rgn_CreatureEndRow(),
};

static constexpr ObjectType Sprite(const char* key, const char* set, const char* anim, u32 flagsA, u32 typeMask,
                                   void (*init)(GameObject*))
{
    // Values are positional and must follow ObjectType's field order. The leading 0 marks a sprite
    // row, where Mesh puts 1. Set and animation may both be null, as for "T_TRAPFIRE".
    return { 0, 0, key, set, anim, nullptr, flagsA, typeMask, 1, 0, 0, init, nullptr };
}

static constexpr ObjectType Quest(const char* key, const char* set, const char* anim,
                                  void (*init)(GameObject*) = obj_InitPickupItem)
{
    // Starts from a sprite row and adds the pickup sound, which Sprite leaves unset. Q_ASH is the
    // one quest row that replaces the default init hook with its own.
    ObjectType row = Sprite(key, set, anim, 0x2002, otm_ITEM, init);
    row.pickupSound = "QUEST";
    return row;
}

static constexpr ObjectType Mesh(const char* key, const char* model, u32 flagsA, u32 typeMask,
                                 void (*init)(GameObject*))
{
    // The model name takes the place of the sprite set, and there is no animation. The init hook
    // may be null for a mesh that needs no setup of its own, such as "IT_SIGN".
    return { 1, 0, key, model, nullptr, nullptr, flagsA, typeMask, 1, 0, 0, init, nullptr };
}

// The bound is fixed at TOWER_OBJECT_TYPES + 1. A row beyond it fails to compile, while a row too
// few is filled up with another empty one, which ends the table just the same; so raise the
// constant together with the list. The beam areas, the shield and "IT_LOGICAL" share one sprite
// and differ by key, flags and init hook.
ObjectType gTowerObjectTypes[TOWER_OBJECT_TYPES + 1] = {
    Quest("Q_ASH", "TOWER_ASH", "ASH", twr_InitAsh),
    Quest("Q_BLACKPEARL", "TOWER_BLACKPEARL", "BLACKPEARL"),
    Quest("Q_TOLLKIRSCHE", "TOWER_TOLLKIRSCHE", "TOLLKIRSCHE"),
    Quest("Q_URNE", "TOWER_URNE", "URNE"),
    Quest("Q_SPELLBOOK", "SPELLBOOK", "SPELLBOOK"),
    Quest("Q_GLASSES", "TOWER_GLASSES", "GLASSES"),
    Mesh("ITWINDOWLIGHT", "ITWINDOWLIGHT", ofa_LIGHTMODE, 0, obj_InitLightRay),
    Mesh("IT_KAEFIG2", "ITKAEFIG2", 0, 0, twr_InitSwinging),
    Mesh("IT_KAEFIG", "ITKAEFIG", 0, 0, twr_InitSwinging),
    Mesh("IT_LEUCHTER", "ITLEUCHTER", 0, 0, nullptr),
    Mesh("IT_KETTE", "ITKETTE", 0, 0, twr_InitSwinging),
    Mesh("IT_EYES", "ITEYES", ofa_LIGHTMODE, 0, twr_InitEyes),
    Mesh("IT_HAKEN", "ITHAKEN", 0, 0, twr_InitSwinging),
    Mesh("IT_LIGHTRAY", "ITLIGHTRAY", ofa_LIGHTMODE, 0, obj_InitLightRay),
    Mesh("IT_LIGHT", "ITLIGHT", ofa_LIGHTMODE, 0, obj_InitLightRay),
    Mesh("IT_FENCESDOOR", "ITFENCESDOOR", 0, otm_DOOR, twr_InitFenceDoor),
    Mesh("IT_SIGN", "ITSIGN", 0, 0, nullptr),
    Mesh("IT_KNIGHTSWITCH", "ITKNIGHTSWITCH", 0, otm_SWITCH, cny_InitTurnLever),
    Mesh("IT_CHAINSWITCH", "ITCHAINSWITCH", 0, otm_SWITCH, twr_InitChainSwitch),
    Mesh("IT_PILLARLEVER", "ITPILLARLEVER", 0, otm_SWITCH, twr_InitPillarLever),
    Mesh("IT_GENLENSE", "ITGENLENSE", 0, 0, twr_InitLens),
    Mesh("IT_GENSHIELD", "ITGENSHIELD", 0, 0, twr_InitGenerator),
    Mesh("T_OVENGLOW", "ITOVENGLOW", 0, 0, nullptr),
    Mesh("IT_FENCEDOOR", "ITFENCEDOOR", 0, otm_DOOR, obj_InitSwingDoor),
    Mesh("OT_FENCEDOOR", "OTFENCEDOOR", 0, otm_DOOR, obj_InitSwingDoor),
    Mesh("IT_SWITCH", "IT_SWITCH", 0, otm_SWITCH, obj_InitFloorSwitch),
    Mesh("UT_BRIDGE1", "UT_BRIDGE1", 0, 0, twr_InitFallingBridge),
    Mesh("UT_BRIDGE2", "UT_BRIDGE2", 0, 0, twr_InitFallingBridge),
    Mesh("UT_BRIDGE3", "UT_BRIDGE3", 0, 0, twr_InitFallingBridge),
    Mesh("IT_PULT", "IT_PULT", 0, otm_DRAGGABLE, obj_InitCrate),
    Mesh("IT_BOOKDOOR", "IT_BOOKDOOR", 0, otm_DOOR, obj_InitSwingDoor),
    Sprite("IT_BEAMAREA", "BLINKSTAR", "STAR", 0, 0, twr_InitBeamArea),
    Sprite("IT_SHIELD", "BLINKSTAR", "STAR", ofa_CONTACTS, otm_MUTE_NPC, twr_InitShield),
    Mesh("IT_ALEVER", "IT_ALEVER", 0, otm_SWITCH, twr_InitALever),
    Sprite("IT_BEAMAREA2", "BLINKSTAR", "STAR", 0, 0, twr_InitBeamArea2),
    Mesh("OT_DOORWING", "OT_DOORWING_L", 0, otm_DOOR, twr_InitDoubleDoor),
    Sprite("IT_LOGICAL", "BLINKSTAR", "STAR", 0, 0, twr_InitLogical),
    Sprite("T_TRAPFIRE", nullptr, nullptr, 0, otm_TRAP, twr_InitFireTrap),
    {},
};
static_assert(std::size(gTowerObjectTypes) == TOWER_OBJECT_TYPES + 1);
// Nothing changes where the table lies.
static ObjectType* const sObjectTable = gTowerObjectTypes;

// Each list has ten slots with the first four named; the language sets the other six to null.
static const char* const kTalisAnims[10] = { "STAND", "WALK", "STAND", "FALLB" };
static const char* const kOldOneAnims[10] = { "WALK", "WALK", "TALK", "ATTACK" };
static const char* const kLibrarianAnims[10] = { "STAND", "STAND", "STAND", "CAST" };
// One animation repeated in all four slots, so whichever of them is asked for, the figure stands.
// The two ghosts without an update routine share this list.
static const char* const kStandAnims[10] = { "STAND", "STAND", "STAND", "STAND" };
static const char* const kBullyAnims[10] = { "TALK", "WALK", "FIGHT", "SIT" };
// Used by "T_ENEMY", which borrows Casandra's model and walks in every named slot.
static const char* const kWalkAnims[10] = { "WALK", "WALK", "WALK", "WALK" };

// Flag byte A 0x1 darkens, then B 0x4 greys: the ghosts and Casandra start grey.
NpcType gTowerNpcTypes[TOWER_NPC_TYPES + 1] = {
    { "TALIS_TOWER", "TALIS_TOWER", twr_UpdateTalis, kTalisAnims, 48, 0, 0 },
    { "T_OLDONE", "OLDONE", nullptr, kOldOneAnims, 180, 0x20, 0 },
    { "T_LIBARIAN", "TOWER_LIBRARIAN", twr_UpdateLibrarianGhost, kLibrarianAnims, 48, 0x0F, 0x04 },
    { "T_GHOST", "TOWER_GHOST", nullptr, kStandAnims, 48, 0x0F, 0x04 },
    { "T_OLDGHOST", "TOWER_OLDGHOST", nullptr, kStandAnims, 48, 0x0F, 0x04 },
    { "T_BULLY", "BULLY", twr_UpdateBully, kBullyAnims, 48, 0, 0 },
    { "T_ENEMY", "CASANDRA", nullptr, kWalkAnims, 48, 0x0F, 0x04 },
    {},
};
// As with the objects, the bound is written out: a surplus row is a compile error, a missing one
// becomes a second end row.
static_assert(std::size(gTowerNpcTypes) == TOWER_NPC_TYPES + 1);

// What the hero can use from his pack in the tower, and where.
ItemUseEntry gTowerItemUses[] = {
    { "Q_URNE", twr_UseEmptyUrn },          // at the ash, "W_ASH"
    { "Q_BLACKPEARL", twr_UseBlackPearl },  // at the bowl, "__RITUALUSE"
    { "Q_TOLLKIRSCHE", twr_UseBelladonna }, // at the bowl
    { "Q_SPELLBOOK", twr_UseSpellbook },    // at the desk, "__BOOKUSE"
    { "Q_URNEF", twr_UseFullUrn },          // at the bowl
    { nullptr, nullptr },
};

// The three getters give out the tables themselves, not copies, so a change made through the
// pointer is seen by every later lookup.
CreatureType* twr_GetCreatureTable() { return sCreatures; }
ObjectType* twr_GetObjectTable() { return sObjectTable; }
NpcType* twr_GetNpcTable() { return gTowerNpcTypes; }

GameObject* twr_CreateCreature(const char* key, const i32 pos[3], const char* animName)
{
    // Passes the creature table only; "T_DRAGONHEART" and "T_ASQDRAGON" have to be created through
    // twr_CreateBoss.
    return rgn_CreateFromTable(sCreatures, key, pos, animName);
}

GameObject* twr_CreateBoss(const char* key, const i32 pos[3], const char* animName)
{
    // Passes the boss table only, so a creature's key such as "T_YEG" has no row here.
    return rgn_CreateFromTable(sBosses, key, pos, animName);
}

CreatureType* twr_FindBossRow(const char* key)
{
    // Stops at the end row, whose key is null. "T_DRAGONHEART" is found on the second pass, while
    // "T_YEG" compares with both rows and gives null. The key itself must not be null, since
    // strcmp reads it. The result points into sBosses, not to a copy.
    for (CreatureType* r = sBosses; r->key; r++)
        if (std::strcmp(r->key, key) == 0) return r;
    return nullptr;
}
