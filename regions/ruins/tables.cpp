// regions/ruins/tables.cpp — the ruins's creature, boss, object and NPC tables and their bindings to
// the common factory.
#include <iterator>

#include "regions/common/region.h"
#include "regions/ruins/ruins.h"
#include "regions/hive/hive.h"
#include "world/crates.h"
#include "world/creature.h"
#include "world/machines.h"
#include "world/npc.h"
#include "world/objtype.h"
#include "world/pickups.h"
#include "world/traps.h"

// Holds the static rows that tie each creature, boss, object and NPC key of the region to its
// model, numbers and hooks. Small builder functions fill most rows, so that a table line names
// little more than what differs. Creatures and bosses sit in separate tables, each with its own
// create call that passes the key to the common factory, while objects and NPCs are only handed
// out as tables. No length travels with a table pointer, so the closing row has to stay last in
// each table. The hooks stored here are called later by other code, not by this one.
static CreatureType Row(const char* key, const char* model, int cls, i8 blood, CreatureCreateHook create,
                        void (*behave)(GameObject*), void (*onDeath)(GameObject*) = crt_OnDeathNone)
{
    // Leaving out onDeath gives crt_OnDeathNone, but an explicit nullptr goes through as nullptr.
    // The ARCAN row and both boss rows use the second form, so the two are not interchangeable.
    return rgn_CreatureRow(key, model, cls, blood, create, behave, onDeath);
}

// The key tells rows apart, not the model or the class number. R_VOODOOWAR and R_VOODOOWAR2 share
// VOODOOWARRIOR and 24 but differ in create and update hooks, and R_TFISH and R_ETFISH share
// RUINSFISH and 33 but differ in the update hook. New rows go above the end row, since a search is
// given no count.
static CreatureType sCreatures[] = {
    Row("R_VOODOOWAR", "VOODOOWARRIOR", 24, 0, crt_CreateDefault, rui_UpdateVoodooWarrior, rui_OnVoodooDeath),
    Row("R_VOODOOWAR2", "VOODOOWARRIOR", 24, 0, rui_CreateVoodooWarrior2, rui_UpdateVoodooWarrior2, rui_OnVoodooDeath),
    Row("R_VOODOOSUM", "VOODOOSUMMONER", 24, 0, crt_CreateDefault, rui_UpdateVoodooSummoner),
    Row("R_OCTOPUS", "KRAKE", 0, 7, crt_CreateDefault, rui_UpdateOctopus),
    Row("V_FIREDEMON", "FIREDEMON", 0, 6, crt_CreateDefault, rui_UpdateFireDemon, rui_OnFireDemonDeath),
    Row("V_DEATH", "GEVATTERTOD", 23, -1, crt_CreateDefault, rui_UpdateDeath),
    Row("V_MULERAT", "MULERAT", 0, 0, crt_CreateDefault, rui_UpdateMuleRat),
    Row("T_FIRESKULL", "FIRESKULL", 1, 6, crt_CreateDefault, rui_UpdateFireSkull),
    Row("T_EARTHTHING", "EARTHTHING", 6, -1, crt_CreateDefault, rui_UpdateEarthThing),
    Row("R_TFISH", "RUINSFISH", 33, 0, crt_CreateDefault, rui_UpdateFishSource),
    Row("R_ETFISH", "RUINSFISH", 33, 0, crt_CreateDefault, rui_UpdateFish),
    Row("R_PAPAGEI", "RUINS_PAPAGEI", 34, 0, crt_CreateDefault, rui_UpdateParrot),
    Row("R_DROHNE", "RUINDROHNE", 35, 6, crt_CreateDefault, rui_UpdateDrone),
    Row("R_APE", "APE", 0, 0, crt_CreateDefault, rui_UpdateApe),
    Row("R_HULAX", "HULAX", 4, -1, crt_CreateDefault, rui_UpdateHulax, rui_OnHulaxDeath),
    Row("R_ARCHER", "ARCHER", 13, -1, crt_CreateDefault, rui_UpdateArcher),
    Row("R_BIGAPE", "BIGAPE", 0, 0, rui_CreateBigApe, rui_UpdateBigApe),
    // Arcan keeps what its create hook installs.
    Row("ARCAN", "ARCAN", 0, 0, rui_CreateArcan, nullptr, nullptr),
    rgn_CreatureEndRow(),
};

// Both bosses are of the class without creature ids.
CreatureType gRuinsBosses[3] = {
    Row("R_BOULDER", "BOULDER", 37, 0, rui_CreateBoulderBoss, rui_UpdateBoulderBoss, nullptr),
    Row("R_ASQOLDONE_ENEMY", "OLDONE", 37, 0, rui_CreateOldOne, rui_UpdateOldOne, nullptr),
    rgn_CreatureEndRow(),
};

// --- the object table ---------------------------------------------------------------------------

using ObjectInit = void (*)(GameObject*);

// Builds a collectable quest item. These rows share the QUEST sound, the flags 0x2002, the
// otm_ITEM mask and the pickup init, so only the key and the picture vary.
static constexpr ObjectType Quest(const char* key, const char* set, const char* anim)
{
    // The values go in by position, so a change to the order of ObjectType's members has to be
    // carried into all five builders here.
    return { 0, 0, key, set, anim, "QUEST", 0x2002, otm_ITEM, 1, 0, 0, obj_InitPickupItem, nullptr };
}

// Seals use the flags of the quest items but are no pickups: the mask is otm_HERO, there is no
// sound and no init hook.
static constexpr ObjectType Seal(const char* key, const char* set, const char* anim)
{
    // The first 0 after the mask stands where the other four builders write 1, so a seal row
    // cannot be made with SpriteRow.
    return { 0, 0, key, set, anim, nullptr, 0x2002, otm_HERO, 0, 0, 0, nullptr, nullptr };
}

// General form for rows with a picture set and an animation, where the caller picks sound, flags,
// mask and init. Set and animation may be null, as for R_TRAPFIRE and R_MAGTORCH, which bring only
// a mask and an init hook.
static constexpr ObjectType SpriteRow(const char* key, const char* set, const char* anim, const char* sound, u32 flagsA,
                                      u32 typeMask, ObjectInit init)
{
    return { 0, 0, key, set, anim, sound, flagsA, typeMask, 1, 0, 0, init, nullptr };
}

// Builds a row for a model, marked by the leading 1 where sprite rows have 0. The model name takes
// the place of the picture set, and animation and sound stay null. The event hook is optional; in
// this table only IR_MAGICBOX passes one, obj_BreakCrate, to go with its crate init.
static constexpr ObjectType Mesh(const char* key, const char* model, u32 flagsA, u32 typeMask, ObjectInit init,
                                 ObjectInit event = nullptr)
{
    return { 1, 0, key, model, nullptr, nullptr, flagsA, typeMask, 1, 0, 0, init, event };
}

// The doors carry a leading 2, unlike both sprites and models. Flags and mask are 0, so what sets
// a door apart at the start comes from its animation name and rui_InitColourDoor.
static constexpr ObjectType ColourDoor(const char* key, const char* set, const char* anim)
{
    return { 2, 0, key, set, anim, nullptr, 0, 0, 1, 0, 0, rui_InitColourDoor, nullptr };
}

// Key and model often match but need not: R_TURTLE uses ORB_TURTLE1, and ORB_TRAPBLADE2 reuses the
// ORB_TRAPBLADE model with another init hook. Renaming a key therefore does not rename its model.
// A null init leaves the row without a setup hook of its own. The empty row at the end is the
// terminator.
static ObjectType sObjects[] = {
    Quest("Q_BLACKSTONE", "STONEDISC", "BLACK"),
    Quest("Q_REDSTONE", "STONEDISC", "RED"),
    Quest("Q_GREENSTONE", "STONEDISC", "GREEN"),
    Quest("Q_BLUESTONE", "STONEDISC", "BLUE"),
    Quest("Q_YELLOWSTONE", "STONEDISC", "YELLOW"),
    Quest("Q_WHITESTONE", "STONEDISC", "WHITE"),
    Quest("Q_POWPEARL", "POWPEARL", "POWPEARL"),
    Seal("R_SEAL_SCROLL", "RUINS_SCROLL", "SCROLL"),
    Seal("R_SEAL_SWORD", "RUINS_SWORD", "SWORD"),
    Seal("R_SEAL_GEAR", "RUINS_GEAR", "GEAR"),
    Seal("R_SEAL_SHIELD", "RUINS_SHIELD", "SHIELD"),
    Mesh("R_LIGHTRAY", "RLIGHTRAY", ofa_LIGHTMODE, 0, obj_InitLightRay),
    Mesh("R_LIGHTWINDOW", "RLIGHTWINDOW", ofa_LIGHTMODE, 0, obj_InitLightRay),
    Mesh("OR_LIGHTRAYBIG", "ORLIGHTRAYBIG", ofa_LIGHTMODE, 0, obj_InitLightRay),
    Mesh("ORB_WING", "ORB_WING", 0, 0, nullptr),
    Mesh("ORB_BAMBUS", "ORB_BAMBUS", 0, 0, nullptr),
    Mesh("ORB_THUNDER", "ORB_THUNDER2A", 0, 0, nullptr),
    Mesh("ORB_BAMBUSDOOR", "ORB_BAMBUSDOOR", ofa_LIGHTMODE, otm_DOOR, rui_InitBambooDoor),
    Mesh("ORB_SYMBOL1A", "ORB_SYMBOL1A", 0, 0, rui_InitSymbol),
    Mesh("ORB_SYMBOL1B", "ORB_SYMBOL1B", 0, 0, rui_InitSymbol),
    Mesh("ORB_SYMBOL2A", "ORB_SYMBOL2A", 0, 0, rui_InitSymbol),
    Mesh("ORB_SYMBOL2B", "ORB_SYMBOL2B", 0, 0, rui_InitSymbol),
    Mesh("ORB_SYMBOL3B", "ORB_SYMBOL3B", 0, 0, rui_InitSymbol),
    Mesh("ORB_LEVER", "ORB_LEVER", 0, otm_SWITCH, rui_InitOrbLever),
    Mesh("R_TURTLE", "ORB_TURTLE1", 0, otm_AMBIENT, rui_InitTurtle),
    SpriteRow("R_FISH", "RUINSFISH", "DEAD", "POTION2", 0, otm_ITEM, rui_InitFish),
    Mesh("ORB_PSYM1A", "ORB_PSYM1A", 0, 0, rui_InitSymbolPlatform),
    Mesh("ORB_PSYM1B", "ORB_PSYM1B", 0, 0, rui_InitSymbolPlatform),
    Mesh("ORB_PSYM1C", "ORB_PSYM1C", 0, 0, rui_InitSymbolPlatform),
    Mesh("ORB_PSYM1D", "ORB_PSYM1D", 0, 0, rui_InitSymbolPlatform),
    Mesh("ORB_PSYM1E", "ORB_PSYM1E", 0, 0, rui_InitSymbolPlatform),
    Mesh("ORB_PSYM2", "ORB_PSYM2", 0, 0, rui_InitSymbolPlatform),
    Mesh("ORB_PSYM3", "ORB_PSYM3", 0, 0, rui_InitSymbolPlatform),
    Mesh("ORB_POLDER", "ORB_POLDER", 0, otm_AMBIENT, rui_InitPolder),
    Mesh("ORB_LASER", "ORB_LASER1B", 0, 0, rui_InitLaser),
    Mesh("ORB_TRAPDOOR1B", "ORB_TRAPDOOR1B", 0, 0, rui_InitTrapDoor),
    Mesh("ORB_TRAPBLADE", "ORB_TRAPBLADE", 0, otm_TRAP, rui_InitTrapBlade),
    Mesh("ORB_TRAPBLADE2", "ORB_TRAPBLADE", 0, otm_TRAP, rui_InitSwingBlade),
    Mesh("ORB_MONOLITH_B", "ORB_MONOLITH_B", 0, otm_AMBIENT, rui_InitMonolithB),
    Mesh("ORB_MONOLITH_C", "ORB_MONOLITH_C", 0, otm_AMBIENT, rui_InitMonolithC),
    Mesh("ORB_MONOLITH_D", "ORB_MONOLITH_D", 0, otm_AMBIENT, rui_InitMonolithD),
    Mesh("ORB_MONOLITH_E", "ORB_MONOLITH_E", 0, otm_AMBIENT, rui_InitMonolithE),
    Mesh("ORB_MONOLITH_F", "ORB_MONOLITH_F", 0, otm_AMBIENT, rui_InitMonolithF),
    Mesh("ORB_MONOLITH_G", "ORB_MONOLITH_G", 0, otm_AMBIENT, rui_InitMonolithG),
    SpriteRow("R_TRAPFIRE", nullptr, nullptr, nullptr, 0, otm_TRAP, obj_InitFireTrap),
    SpriteRow("R_BERRIES", "R_BERRIES", "BERRIE", "POTION2", 0, 0, nullptr),
    SpriteRow("S_LIFEPOOL", "BLINKSTAR", "STAR", nullptr, 0x64, otm_AMBIENT, rui_InitLifePool),
    Mesh("ORB_RESETSWITCH", "ORB_RESETSWITCH", 0, otm_SWITCH, rui_InitResetSwitch),
    Mesh("IR_DOORWING", "IR_DOORWING", ofa_LIGHTMODE, otm_DOOR, rui_InitDoorWing),
    Mesh("IR_PLATFORM1", "IR_PLATFORM1", 0, 0, rui_InitIcePlatform),
    Mesh("IR_PLATFORM2", "IR_PLATFORM2", 0, 0, rui_InitIcePlatform),
    // The ice symbols differ only in the bit by which the scripts tell them apart.
    Mesh("IR_SYMBOL_1", "IR_SYMBOL_1", 0, 0x8, nullptr),
    Mesh("IR_SYMBOL_2", "IR_SYMBOL_2", 0, 0x10, nullptr),
    Mesh("IR_SYMBOL_3", "IR_SYMBOL_3", 0, 0x20, nullptr),
    Mesh("IR_SYMBOL_4", "IR_SYMBOL_4", 0, 0x40, nullptr),
    Mesh("IR_SYMBOL_5", "IR_SYMBOL_5", 0, 0x80, nullptr),
    Mesh("IR_SYMBOL_6", "IR_SYMBOL_6", 0, 0x100, nullptr),
    Mesh("IR_SYMBOL_7", "IR_SYMBOL_7", 0, 0x200, nullptr),
    Mesh("IR_SYMBOL_8", "IR_SYMBOL_8", 0, 0x400, nullptr),
    Mesh("IR_LEVER", "IR_LEVER", 0, otm_SWITCH, rui_InitResetSwitch),
    Mesh("IR_STONE1", "IR_STONE1", 0, 0, nullptr),
    Mesh("IR_STONE2", "IR_STONE2", 0, 0, nullptr),
    Mesh("IR_PENDEL", "IR_PENDEL", 0, 0, rui_InitPendulum),
    Mesh("IR_PUPPET", "IR_PUPPET", 0, 0, rui_InitPuppet),
    Mesh("IR_MAGICBOX", "IR_MAGICBOX", 0, otm_DRAGGABLE | otm_ITEM, obj_InitCrate, obj_BreakCrate),
    Mesh("IR_ICEICLE", "IR_ICEICLE", 0, otm_ONCE | otm_TRAP, hiv_InitStalagmite),
    Mesh("IR_INFOTERM", "IR_INFOTERM", 0, 0, rui_InitInfoTerminal),
    Mesh("IR_BOULDER", "IR_BOULDER", ofa_LIGHTMODE, otm_AMBIENT, rui_InitBoulder),
    SpriteRow("R_MAGTORCH", nullptr, nullptr, nullptr, 0, otm_TORCH, rui_InitMagicTorch),
    Mesh("E_WEDEL", "E_WEDEL", 0, 0, rui_InitFan),
    Mesh("RM_CRYSTAL1G", "RM_CRYSTAL1G", ofa_LIGHTMODE, 0, rui_InitCrystal),
    Mesh("RM_CRYSTAL2Y", "RM_CRYSTAL2Y", ofa_LIGHTMODE, 0, rui_InitCrystal),
    Mesh("RM_CRYSTAL3B", "RM_CRYSTAL3B", ofa_LIGHTMODE, 0, rui_InitCrystal),
    Mesh("RM_CRYSTAL4R", "RM_CRYSTAL4R", ofa_LIGHTMODE, 0, rui_InitCrystal),
    Mesh("RM_CRYSTAL5W", "RM_CRYSTAL5W", ofa_LIGHTMODE, 0, rui_InitCrystal),
    Mesh("RM_RING1", "RM_RING1", 0, 0, rui_InitRing),
    Mesh("RM_RING2", "RM_RING2", 0, 0, rui_InitRing),
    Mesh("RM_RING3", "RM_RING3", 0, 0, rui_InitRing),
    Mesh("RM_BALL", "RM_BALL", 0, 0, rui_InitRing),
    ColourDoor("RM_DOORGREEN", "DOORGREEN", "DOORGREEN_OPEN"),
    ColourDoor("RM_DOORRED", "DOORRED", "DOORRED_OPEN"),
    ColourDoor("RM_DOORYELLOW", "DOORYELLOW", "DOORYELLOW_OPEN"),
    ColourDoor("RM_DOORBLUE", "DOORBLUE", "DOORBLUE_OPEN"),
    SpriteRow("IT_BEAMAREA2", "BLINKSTAR", "STAR", nullptr, 0, 0, rui_InitBeamArea),
    Mesh("RM_BARRIERE", "RM_BARRIERE", 0, 0, rui_InitBarrier),
    Mesh("RM_PLASMA", "RM_PLASMA", 0x64, 0, rui_InitPlasma),
    {},
};
// The constant counts the real rows and the extra 1 is the empty closing row: 86 rows here make an
// array of 87. Adding or removing a row without changing RUINS_OBJECT_TYPES stops the build.
static_assert(std::size(sObjects) == RUINS_OBJECT_TYPES + 1);
// Nothing changes where the table lies.
static ObjectType* const sObjectTable = sObjects;

// The five masters share one animation list.
static const char* const kTalisAnims[10] = { "STAND", nullptr, "STAND", "BOUND" };
// Only the first four of the ten entries are given, so entries 4 to 9 are null, as in the other
// lists here. This one belongs to R_OLDONE_NPC.
static const char* const kOldOneFightAnims[10] = { "TALK", "WALK", "TALK", "CAST" };
// For R_OLDONE, which has an update hook. It differs from the list above in the first entry, WALK
// instead of TALK, and in the fourth, ATTACK instead of CAST.
static const char* const kOldOneAnims[10] = { "WALK", "WALK", "TALK", "ATTACK" };
// Three entries repeat WALK, so the ape shows the same animation for any of the first three
// indices.
static const char* const kApeAnims[10] = { "WALK", "WALK", "WALK", "ATTACK" };
// STAND fills the four given entries, so a master keeps that pose whichever of them is chosen.
static const char* const kMasterAnims[10] = { "STAND", "STAND", "STAND", "STAND" };

// A null update hook, as for R_OLDONE_NPC and RN_APE, means the row brings no behaviour of its
// own. RN_APE is also the only row with a nonzero last value. Its model APE is the one the
// creature R_APE uses, yet the two keys live in different tables.
static NpcType sNpcs[] = {
    { "TALIS_F", "TALIS_RUINS", rui_UpdateTalis, kTalisAnims, 48, 0, 0 },
    { "R_OLDONE_NPC", "OLDONE_ENDFIGHT", nullptr, kOldOneFightAnims, 84, 0x20, 0 },
    { "R_OLDONE", "OLDONE", rui_UpdateOldOneNpc, kOldOneAnims, 84, 0x90, 0 },
    { "RN_APE", "APE", nullptr, kApeAnims, 80, 0, 0x8 },
    { "R_CHEFWEAPON", "WEAPONCHEF", rui_UpdateMaster, kMasterAnims, 48, 0x93, 0 },
    { "R_CHEFMAGIC", "MAGICCHEF", rui_UpdateMaster, kMasterAnims, 48, 0x93, 0 },
    { "R_CHEFMECHANIC", "MECHANICCHEF", rui_UpdateMaster, kMasterAnims, 48, 0x93, 0 },
    { "R_CHEFTOOLS", "TOOLCHEF", rui_UpdateMaster, kMasterAnims, 48, 0x93, 0 },
    { "R_ANONYMOUS", "ANONYMOUS", rui_UpdateMaster, kMasterAnims, 48, 0x93, 0 },
    {},
};

// Returns the static array itself, not a copy: it lasts for the whole program, must not be freed,
// and a write through the pointer changes the row for everyone. Boss rows are not in it.
CreatureType* rui_GetCreatureTable() { return sCreatures; }
// The const in sObjectTable fixes the pointer only, so the rows behind it stay writable for the
// caller.
ObjectType* rui_GetObjectTable() { return sObjectTable; }
// The caller has to stop at the zeroed last row, whose key is null.
NpcType* rui_GetNpcTable() { return sNpcs; }

// Looks in the creature table alone, so a boss key such as R_BOULDER has to go through
// rui_CreateBoss instead.
GameObject* rui_CreateCreature(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sCreatures, key, pos, animName);
}

// The counterpart for gRuinsBosses, which is not static and can therefore also be reached directly
// from other code.
GameObject* rui_CreateBoss(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(gRuinsBosses, key, pos, animName);
}
