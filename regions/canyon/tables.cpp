// regions/canyon/tables.cpp — the canyon's creature, boss, object and NPC tables and their bindings to the
// common factory; the boss table stands beside the machine it makes.
#include "regions/common/region.h"
#include "regions/canyon/canyon.h"
#include "world/creature.h"
#include "world/doors.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/pickups.h"

// Passes its arguments on to the common row builder and adds a default death hook, so a creature
// without one can leave the last argument out. It is not constexpr, so the table below may be
// filled during program start; another static initialiser should not read that table.
static CreatureType Row(const char* key, const char* model, int cls, i8 blood, CreatureCreateHook create,
                        void (*behave)(GameObject*), void (*onDeath)(GameObject*) = crt_OnDeathNone)
{
    return rgn_CreatureRow(key, model, cls, blood, create, behave, onDeath);
}

// The first text is the key a creature is asked for by, the second its model, and rows may share a
// model: C_LIZARDWARRIOR and C_LIZARDW2 differ in their create and update hooks. The closing row
// must stay last, because the table is handed out without a length.
static CreatureType sCreatures[] = {
    Row("C_SCORPION", "CANYONSCORPION", 0, 2, crt_CreateDefault, cny_UpdateScorpion),
    Row("C_SANDWORM", "SANDWORM", 24, -1, crt_CreateDefault, cny_UpdateSandworm),
    Row("C_LIMULUS", "LIMULUS", 3, 0, crt_CreateDefault, cny_UpdateLimulus),
    Row("C_LIZARDMAGE", "LIZARDMAGE", 0, 1, crt_CreateDefault, cny_UpdateLizardMage, cny_OnMageDeath),
    Row("C_LIZARDWARRIOR", "LIZARDWARRRIOR", 0, 1, crt_CreateDefault, cny_UpdateLizardWarrior),
    Row("C_LIZARDW2", "LIZARDWARRRIOR", 0, 1, cny_CreateLizardW2, cny_UpdateLizardW2),
    Row("C_LIZARDBOMBER", "LIZZARD_BOMBER", 1, 1, crt_CreateDefault, cny_UpdateLizardBomber, cny_OnBomberDeath),
    Row("C_LIZARDPILOT", "LIZZARD_PILOT", 0, 1, crt_CreateDefault, cny_UpdateLizardPilot),
    Row("C_STONEMONSTER", "STONEMONSTER", 0, -1, crt_CreateDefault, cny_UpdateStoneMonster),
    Row("C_MOLLUSK", "MOLLUSK", 24, 3, crt_CreateDefault, cny_UpdateMollusk),
    Row("C_ANT", "ANT", 24, 4, crt_CreateDefault, cny_UpdateAnt),
    Row("C_BEHOLDER", "BEHOLDER", 31, 2, crt_CreateDefault, cny_UpdateBeholder),
    Row("C_SKELETON", "CANYON_SKELETON", 0, -1, crt_CreateDefault, cny_UpdateSkeleton),
    Row("C_DKOBOLD", "DYNAMITEKOBOLD", 27, 0, crt_CreateDefault, cny_UpdateDynamiteKobold),
    Row("C_DRONE", "DRONE", 26, 6, crt_CreateDefault, cny_UpdateDrone),
    Row("POPOP", "POPOP", 0, 0, crt_CreatePopop, crt_UpdatePopop),
    Row("DREIBEIN", "DREIBEIN", 0, 0, crt_CreateDreibein, crt_UpdateDreibein),
    Row("DREIBEIN2", "DREIBEIN2", 0, 0, crt_CreateDreibein2, crt_UpdatePopop),
    rgn_CreatureEndRow(),
};

// Fills the fields that plain models have in common and leaves key, model, type mask and init hook
// to the row. Values are given by position, so a changed field order in ObjectType has to be
// followed in all of these helpers. A null init means the row brings no setup of its own.
static constexpr ObjectType Model(const char* key, const char* model, u32 typeMask, void (*init)(GameObject*))
{
    return { 1, 0, key, model, nullptr, nullptr, 0, typeMask, 1, 0, 0, init, nullptr };
}

// Differs from Model in the seventh value, 0x60 in place of 0, and in a type mask fixed at 0; what
// sets one crystal apart from another is its key, model and init hook.
static constexpr ObjectType Crystal(const char* key, const char* model, void (*init)(GameObject*))
{
    return { 1, 0, key, model, nullptr, nullptr, 0x60, 0, 1, 0, 0, init, nullptr };
}

// Has no init hook; the lens hall turns its lenses itself when the map is entered. The sixth field
// carries the same text as in Pickup.
static constexpr ObjectType Lens(const char* key, const char* model)
{
    return { 1, 0, key, model, nullptr, "POTION2", 0, 0, 1, 0, 0, nullptr, nullptr };
}

// Here the model name fills two fields, and the type mask and init hook are those of an item, so a
// new pickup needs just a key and a model.
static constexpr ObjectType Pickup(const char* key, const char* model)
{
    return { 0, 0, key, model, model, "POTION2", 0x2002, otm_ITEM, 1, 0, 0, obj_InitPickupItem, nullptr };
}

// Several keys lead to one model with different init hooks: the four raft keys share CNRAFT, and
// CM_LIFTBIG and CM_LIFTBIG2 share CMLIFT_BIG. Rows that fit none of the helpers are written out
// in full. The empty row at the end closes the table and must stay last.
static ObjectType sObjectRows[] = {
    Model("CM_DOOR", "CM_DOOR", otm_DOOR, cny_InitMineDoor),
    Model("CN_RAFT4", "CNRAFT", 0, cny_InitRaft4),
    Model("CN_RAFT3", "CNRAFT", 0, cny_InitRaft3),
    Model("CN_RAFT2", "CNRAFT", 0, cny_InitRaft2),
    Model("CN_RAFT", "CNRAFT", 0, cny_InitRaft),
    Model("CN_LEVER", "CNLEVER", otm_SWITCH, cny_InitCanyonLever),
    Model("CN_LIGHTRAY", "CNLIGHTRAY", 0, nullptr),
    Crystal("CNCRYSTAL_RED", "CNDCRYSTAL_R", cny_InitCrystalRed),
    Crystal("CNCRYSTAL_GREEN", "CNDCRYSTAL_G", cny_InitCrystalGreen),
    Crystal("CNCRYSTAL_BLUE", "CNDCRYSTAL_B", cny_InitCrystalBlue),
    Crystal("CNCRYSTAL_YEL", "CNDCRYSTAL_Y", cny_InitCrystalYellow),
    Crystal("CNCRYSTAL2_RED", "CNDCRYSTAL_R", cny_InitCrystal2Red),
    Crystal("CNCRYSTAL2_GR", "CNDCRYSTAL_G", cny_InitCrystal2Green),
    Crystal("CNCRYSTAL2_BLUE", "CNDCRYSTAL_B", cny_InitCrystal2Blue),
    Crystal("CNCRYSTAL2_YEL", "CNDCRYSTAL_Y", cny_InitCrystal2Yellow),
    Model("CM_LIFT", "CMLIFT", 0, cny_InitHighMineLift),
    Model("CM_LIFTBIG2", "CMLIFT_BIG", 0, cny_InitMineLift),
    Model("CM_LIFTBIG", "CMLIFT_BIG", 0, cny_InitHighMineLift),
    Model("CM_LOG", "CMLOG", 0, nullptr),
    Model("CM_DRILL", "CMDRILL", 0, cny_InitDrill),
    Model("CM_FENDER", "CMFENDER", otm_TRAP, cny_InitFender),
    Model("CM_FAN", "CMFAN", otm_HARMFUL, cny_InitFan),
    Model("CM_LEVER", "CMLEVER", otm_SWITCH, cny_InitMineLever),
    Model("CM_LEVER2", "CMLEVER_WALL", otm_SWITCH, obj_InitSwitch),
    Model("CM_STALAGMIT1", "CMS_STALAGMIT1", 0, nullptr),
    Model("CM_STALAGMIT2", "CMS_STALAGMIT2", 0, nullptr),
    Model("CM_STALAGTIT1", "CMS_STALAGTIT1", 0, nullptr),
    Model("CM_STALAGTIT2", "CMS_STALAGTIT2", 0, nullptr),
    Model("CM_MANAHAHN", "CMMANAHAHN", 0, nullptr),
    Model("CM_SIGN", "CMSIGN", 0, nullptr),
    Model("CM_KRAN", "CM_KRAN", 0, cny_InitCrane),
    Model("CM_LORE", "CM_LORE", 0, nullptr),
    Model("CM_PLATFORM", "CM_PLATFORM", 0, cny_InitRaft),
    Model("CM_LAMPE", "CM_LAMPE", 0, nullptr),
    Model("CN_BABECLOTH", "CNBABECLOTH", 0, nullptr),
    Model("CN_FELSBIG", "CNFELSBIG", 0, cny_InitRock),
    Model("CN_FELSMED", "CNFELSMED", 0, cny_InitRock),
    Model("CN_FELSSMALL", "CNFELSSMALL", 0, cny_InitRock),
    { 2, 0, "CN_KEEPERDRAGON", "LENSEKEEPER", "LKEEPER_SILENT", nullptr, 0, 0, 1, 0, 0, cny_InitLensKeeper, nullptr },
    Model("CN_BUSH", "CNBUSH", 0, cny_InitBush),
    Model("CN_GARDENDOOR", "CNGARDENDOOR", otm_DOOR, obj_InitSwingDoor),
    Lens("CN_LENS_R", "CNLENS_R"),
    Lens("CN_LENS_G", "CNLENS_G"),
    Lens("CN_LENS_B", "CNLENS_B"),
    { 2, 0, "C_KRAFTFELD", "KRAFTFELD", "KRAFTFELD", nullptr, 0x60, otm_HERO, 0, 0, 0, cny_InitForceField, nullptr },
    Model("CM_SURFBOARD", "CM_SURFBOARD", 0, cny_InitSurfboard),
    Pickup("Q_HORN", "HORN"),
    Pickup("Q_LEVER", "HEBEL"),
    Model("CRATE_CRANE", "KISTE_DRAG", 0, nullptr),
    { 0, 0, "C_CRSTHOLD", "BLINKSTAR", "STAR", nullptr, 0x64, otm_AMBIENT, 1, 0, 0, cny_InitCrystalHolder, nullptr },
    {},
};

// Points at the first row; cny_GetObjectTable returns this pointer, so callers walk the rows up to
// the empty one.
static ObjectType* sObjects = sObjectRows;
// Ten slots where a name counts by its position; slots left out are null. Here 0 to 2 are filled
// and 3 to 9 stay empty, while the mine's version adds WINK in slot 3.
static const char* const kTalis[10] = { "STAND", "WALK", "STAND" };
static const char* const kTalisMine[10] = { "STAND", "WALK", "STAND", "WINK" };
static const char* const kOldOne[10] = { "WALK", "WALK", "WALK", "ATTACK" };
// The written nulls hold slots 3 and 7 open, so that the later names keep their places and the
// last STAND sits in slot 8. Removing a null would shift all names after it.
static const char* const kShach[10] = { "WALK", "WALK", "WALK", nullptr, "STAND", "STAND", "STAND", nullptr, "STAND" };

// A composite's parts follow its legs in one block of strings, closed by an empty name.
static NpcType sNpcs[] = {
    { "TALIS", "TALIS", cny_UpdateTalis, kTalis, 48, 0, 0 },
    { "TALIS_CM", "TALIS_CM", cny_UpdateTalis, kTalisMine, 48, 0, 0 },
    { "C_OLDONE", "OLDONE_CANYON", cny_UpdateOldOne, kOldOne, 48, 40, 0 },
    { "C_OLDONE2", "OLDONE_CANYON", nullptr, kOldOne, 80, 40, 0 },
    { "F_SHACH1", "*L_SHACHD\0", nullptr, kShach, 48, 0, 0 },
    { "F_SHACH2", "*L_SHACHD\0", nullptr, kShach, 48, 0, 0 },
    {},
};

// These getters return the tables themselves, not copies, and the rows are not const: a change
// made through one of the pointers is seen by everyone who uses the table, including
// cny_CreateCreature.
CreatureType* cny_GetCreatureTable() { return sCreatures; }
ObjectType* cny_GetObjectTable() { return sObjects; }
NpcType* cny_GetNpcTable() { return sNpcs; }

// Searches the canyon's creature table alone, so a key from the object or NPC table is not found
// through it. The position and animation name go on unchanged, and the common function's result is
// returned as it is.
GameObject* cny_CreateCreature(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sCreatures, key, pos, animName);
}
