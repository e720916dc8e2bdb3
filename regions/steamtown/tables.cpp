// regions/steamtown/tables.cpp — the steam town's creature, object and NPC tables and their bindings to the
// common factory (the boss table stands beside its boss); the object table holds the valve part until the town's other
// types are built.
#include "regions/common/region.h"
#include "regions/steamtown/steamtown.h"
#include "world/creature.h"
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
// So far only the valve part that the scrapyard's boss drops; the town's other types join it.
static ObjectType sObjects[] = {
    { 0, 0, "Q_PNEUL", "PNEUL", "PNEUL", "QUEST", 0x2002, otm_ITEM, 1, 0, 0, obj_InitPickupItem, nullptr },
    {},
};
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
ObjectType* stm_GetObjectTable() { return sObjects; }
NpcType* stm_GetNpcTable() { return sNpcs; }

GameObject* stm_CreateCreature(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sCreatures, key, pos, animName);
}
