// regions/steamtown/tables.cpp — the steam town's creature, object and NPC tables and their bindings to the
// common factory (the boss table stands beside its boss).
#include <iterator>

#include "regions/common/region.h"
#include "regions/steamtown/steamtown.h"
#include "world/crates.h"
#include "world/creature.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/machines.h"
#include "world/npc.h"
#include "world/objtype.h"
#include "world/pickups.h"

static CreatureType Row(const char* key, const char* model, int cls, i8 blood, CreatureCreateHook create,
                        void (*behave)(GameObject*), void (*onDeath)(GameObject*) = crt_OnDeathNone)
{
    return rgn_CreatureRow(key, model, cls, blood, create, behave, onDeath);
}

// The emitter is only ever placed as a mesh creature; its model names the creature it lets out.
static CreatureType sCreatures[] = {
    Row("S_SKELETON", "SKELETON1", 9, -1, crt_CreateDefault, stm_UpdateSkeleton),
    Row("S_SCARABEUS", "SCARABEUS", 3, 0, crt_CreateDefault, stm_UpdateScarab),
    Row("S_MUMMY", "MUMMY", 0, -1, crt_CreateDefault, stm_UpdateMummy),
    Row("S_HULAX", "HULAX", 4, -1, crt_CreateDefault, stm_UpdateHulax, stm_OnHulaxDeath),
    Row("S_SHOTEHT", "SHOTEHT", 17, 6, crt_CreateDefault, stm_UpdateShoteht),
    Row("S_LEVRAN", "LEVRAN", 5, 1, crt_CreateDefault, stm_UpdateLevran),
    Row("S_DAUDIN", "DAUDIN", 6, 1, crt_CreateDefault, stm_UpdateDaudin),
    Row("S_EMITTER1", "S_DAUDIN", 39, 1, nullptr, stm_UpdateEmitter, stm_DestroyEmitter),
    Row("S_CRYSTARON", "CRYSTARON", 0, -1, crt_CreateDefault, stm_UpdateCrystaron),
    Row("S_OILMONSTER", "OILMONSTER", 7, 6, crt_CreateDefault, stm_UpdateOilMonster),
    Row("S_MINEMAN", "MINEMAN", 0, 1, crt_CreateDefault, stm_UpdateMineMan),
    Row("S_STONEPILE", "STONEPILE", 29, -1, crt_CreateDefault, stm_UpdateStonePile, stm_OnStonePileDeath),
    Row("S_PIG", "PIG", 3, 0, crt_CreateDefault, stm_UpdatePig),
    Row("S_CHICKEN", "CHICKEN", 15, 0, crt_CreateDefault, stm_UpdateChicken),
    Row("S_CROW", "CROW", 8, 0, crt_CreateDefault, stm_UpdateScarab),
    rgn_CreatureEndRow(),
};
static constexpr ObjectType Sprite(const char* key, const char* set, const char* anim, const char* sound, u32 flagsA,
                                   u32 typeMask, void (*init)(GameObject*), void (*event)(GameObject*) = nullptr)
{
    return { 0, 0, key, set, anim, sound, flagsA, typeMask, 1, 0, 0, init, event };
}

static constexpr ObjectType Quest(const char* key, const char* set, const char* anim)
{
    return Sprite(key, set, anim, "QUEST", 0x2002, otm_ITEM, obj_InitPickupItem);
}

static constexpr ObjectType Mesh(const char* key, const char* model, u32 flagsA, u32 typeMask,
                                 void (*init)(GameObject*))
{
    return { 1, 0, key, model, nullptr, nullptr, flagsA, typeMask, 1, 0, 0, init, nullptr };
}

static constexpr ObjectType Anim(const char* key, const char* model, const char* anim, u32 typeMask,
                                 void (*init)(GameObject*))
{
    return { 2, 0, key, model, anim, nullptr, 0, typeMask, 1, 0, 0, init, nullptr };
}

// The town's quest items, the crypt's fittings, the mine's lifts and railway, the engine yard's pump,
// tanks and wheels, the square's sign and fountain, the life pools and the training hall.
static ObjectType sObjects[] = {
    Quest("Q_ERZ", "ERZ", "QERZ"),
    Quest("Q_TNT", "TNT", "QTNT"),
    Sprite("Q_KATZE", "KATJES", "WALK", "QUEST", 0x2000, otm_ITEM, stm_InitCat),
    Quest("Q_PNEUL", "PNEUL", "PNEUL"),
    Mesh("Q_PNEUL2", "S_PNEUL", 0, 0, nullptr),
    Quest("Q_KORK", "KORKEN", "KORKEN"),
    Quest("Q_OILCAN", "OILCAN", "OILCAN"),
    Sprite("DEF_AMULET_ANKH", "ANKH", "ANKH", "POTION2", 0x2002, otm_ITEM, obj_InitPickupItem, stm_CollectAnkh),
    Mesh("S_CRATE_DRAG", "CRYPT_LEUCHTER", 0, otm_DRAGGABLE, obj_InitCrate),
    Mesh("S_TORCH", "CRYPT_TORCH", 0, 0, nullptr),
    Anim("S_DOOR", "CRYPTDOOR", nullptr, otm_DOOR, stm_InitCryptDoor),
    Mesh("S_CRYPTENTRANCE", "S_CRYPTDOOR", 0, otm_DOOR, stm_InitCryptEntrance),
    Mesh("S_SWITCH1", "CRYPT_SWITCH", 0, otm_SWITCH, obj_InitFloorSwitch),
    Mesh("S_SWITCH2", "CRYPT_SWITCH2", ofa_LIGHTMODE, otm_SWITCH, obj_InitModelSwitch),
    Mesh("S_LORE", "MINE_LORE_1A", 0, otm_AMBIENT, stm_InitLorry),
    Mesh("SC_LIGHTRAYA", "CRYPT_LIGHTRAYA", ofa_LIGHTMODE, 0, obj_InitLightRay),
    Mesh("SC_LIGHTRAYB", "CRYPT_LIGHTRAYB", ofa_LIGHTMODE, 0, obj_InitLightRay),
    Sprite("S_POT", "POT", "POT", "POTION2", 0x2000, 0, nullptr),
    Mesh("SC_PLASMA", "CRYPT_PLASMA", ofa_LIGHTMODE, otm_DOOR, stm_InitPlasma),
    Mesh("S_SIGN", "S_SIGN", 0, 0, stm_InitSign),
    Mesh("SM_LIFT", "SMLIFT", 0, 0, obj_InitLift),
    Mesh("SM_LIFTUP", "SMLIFT", 0, 0, obj_InitHighLift),
    Anim("SM_DOOR", "LIFTDOOR", nullptr, otm_DOOR, stm_InitCryptDoor),
    Anim("S_PUMP", "STPUMP", "STPUMP_ON", 0, stm_InitPump),
    Anim("S_TANK", "STTANK", "STTANK_FILL", 0, obj_InitAnimatedObject),
    Mesh("S_TANKWHEEL", "STTANKWHEEL", 0, otm_SWITCH, stm_InitTankWheel),
    Mesh("ST_SWITCH", "ST_SWITCH", ofa_CONTACTS, otm_SWITCH, obj_InitModelSwitch),
    Mesh("S_JUNCTION", "MINE_JUNCT", 0, 0, stm_InitJunction),
    Mesh("S_MLEVER", "MINE_JLEVER", 0, otm_SWITCH, stm_InitMineLever),
    Mesh("S_CAGE", "MINE_CAGE", 0, 0, stm_InitCage),
    Mesh("SM_SWITCH", "MINE_SWITCH", 0, otm_SWITCH, obj_InitFloorSwitch),
    Mesh("STFOUNTAIN", "STFOUNTAIN", 0, 0, stm_InitFountain),
    Mesh("SM_CROWBAR", "MINE_CROWBAR", 0, 0, stm_InitCrowbar),
    Mesh("S_NOTE", "S_NOTE", 0, 0, nullptr),
    Sprite("S_LIFEPOOL", "BLINKSTAR", "STAR", nullptr, 0x64, otm_AMBIENT, stm_InitLifePool),
    Mesh("S_GITTER", "S_GITTER", 0, otm_DOOR, obj_InitSwingDoor),
    Mesh("S_TRAINING3", "S_TRAINING3", ofa_CONTACTS, otm_AMBIENT, stm_InitTrainingDummy),
    Mesh("S_TRAINING5", "S_TRAINING5", ofa_CONTACTS, otm_AMBIENT, stm_InitSwordCheck),
    {},
};
static_assert(std::size(sObjects) == STEAM_OBJECT_TYPES + 1);
// Nothing changes where the table lies.
static ObjectType* const sObjectTable = sObjects;
// The townsfolk are legs, body and head with a tool in hand; animations of the legs first, then the
// body's, then the head's.
static const char* const kMan[10] = { "STAND", "WALK",  "STAND", nullptr, "WALK",
                                      "WALK",  nullptr, nullptr, "WALK",  "WALK" };
static const char* const kWoman[10] = {
    "WALK", "WALK", "WALK", nullptr, "WALK", "WALK", "WALK", nullptr, "WALK", "WALK"
};
static const char* const kStill[10] = { "STAND", "STAND", "STAND", "STAND" };
static const char* const kSoldier[10] = { "STAND", "WALK", "STOP" };
static const char* const kCouncillor[10] = { "STAND", "WALK", "TALK" };
static const char* const kGirl[10] = { "TALK", "WALK", "TALK", "JUMP" };
static const char* const kBoyC[10] = { "STAND", "WALK", "TALK", "PUSH" };
static const char* const kBoy[10] = { "STAND", nullptr, "TALK" };
static const char* const kSmith[10] = { "STAND", "WALK", "STAND", "WORK" };
static const char* const kCook[10] = { "STAND", "WALK", "STAND" };
static const char* const kInjured[10] = { "STAND", "WALK", "STAND", "WAVE" };
static const char* const kEngineer[10] = { "WORK", "WALK", "TALK", "HAPPY" };
static const char* const kGhost[10] = { "WALK", "WALK", "WALK", "WALK" };
static const char* const kCat[10] = { "WALK", "WALK" };

static NpcType sNpcs[] = {
    { "S_MAN", "*L_STEAMERA\0B_STEAMERA\0H_STEAMERA\0HAMMER\0", nullptr, kMan, 48, 0, 0 },
    { "S_MAN2", "*L_STEAMERB\0B_STEAMERB\0H_STEAMERB\0SCREWDRIVER\0", nullptr, kMan, 48, 0, 0 },
    { "S_MAN3", "*L_STEAMERA\0B_STEAMERB\0H_STEAMERC\0SPANNER\0", nullptr, kMan, 48, 0, 0 },
    { "S_MAN4", "*L_STEAMERB\0B_STEAMERA\0H_STEAMERD\0PADDLE\0", nullptr, kMan, 48, 0, 0 },
    { "S_MAN5", "*L_STEAMERB\0B_STEAMERB\0H_STEAMERB\0PIMPLE\0", nullptr, kMan, 48, 0, 0 },
    { "S_MAN6", "*L_STEAMERB\0B_STEAMERA\0H_STEAMERC\0", nullptr, kMan, 48, 0, 0 },
    { "S_SWITCHMAN", "*L_STEAMERA\0B_STEAMERA\0H_STEAMERA\0HAMMER\0", stm_UpdateSwitchman, kMan, 120, 0, 0 },
    { "S_WOMAN", "*L_STEAMERWOMANA\0B_STEAMERWOMANA\0H_STEAMERWOMANA\0", nullptr, kWoman, 48, 0, 0 },
    { "S_WOMAN2", "*L_STEAMERWOMANB\0B_STEAMERWOMANB\0H_STEAMERWOMANB\0", nullptr, kWoman, 48, 0, 0 },
    { "S_WOMAN3", "*L_STEAMERWOMANB\0B_STEAMERWOMANA\0H_STEAMERWOMANC\0", nullptr, kWoman, 48, 0, 0 },
    { "S_WOMAN4", "*L_STEAMERWOMANA\0B_STEAMERWOMANA\0H_STEAMERWOMANB\0BUCKET\0", nullptr, kWoman, 48, 0, 0 },
    { "S_OLDMAN", "STEAMER_OLDMAN", nullptr, kStill, 128, 0, 0 },
    { "S_SOLDIER", "STEAMER_SOLDIER", nullptr, kSoldier, 128, 0, 0 },
    { "S_COUNCILLOR2", "STEAMER_COUNCILLORC", nullptr, kCouncillor, 128, 0, 0 },
    { "S_COUNCILLOR", "STEAMER_COUNCILLOR", nullptr, kCouncillor, 128, 0, 0 },
    { "S_GIRLC", "STEAMER_GIRLC", nullptr, kGirl, 128, 0, 0x8 },
    { "S_GIRL", "STEAMER_GIRL", nullptr, kGirl, 128, 0, 0x8 },
    { "S_BOYC", "STEAMER_BOYC", nullptr, kBoyC, 128, 0, 0 },
    { "S_BOY", "STEAMER_BOY", nullptr, kBoy, 128, 0, 0 },
    { "S_SMITH", "STEAMER_SMITH", nullptr, kSmith, 128, 0, 0 },
    { "S_COOK", "STEAMER_COOK", nullptr, kCook, 128, 0, 0 },
    { "S_PRIEST", "STEAMER_PRIEST", nullptr, kStill, 128, 0, 0 },
    { "S_INJURED", "STEAMER_INJURED", nullptr, kInjured, 44, 0x20, 0 },
    { "S_INGENIEUR", "STEAMER_INGENIEUR", nullptr, kEngineer, 60, 0, 0 },
    { "S_GRANNY", "STEAMER_GHOST", stm_UpdateGrannyGhost, kGhost, 48, 0xF, 0 },
    { "S_CAT", "KATJES", nullptr, kCat, 48, 0, 0x8 },
    {},
};

CreatureType* stm_GetCreatureTable() { return sCreatures; }
ObjectType* stm_GetObjectTable() { return sObjectTable; }
NpcType* stm_GetNpcTable() { return sNpcs; }

GameObject* stm_CreateCreature(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sCreatures, key, pos, animName);
}
