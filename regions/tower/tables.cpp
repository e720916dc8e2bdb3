// regions/tower/tables.cpp — the tower's creature, boss, object and NPC tables and their bindings to the
// common factory; the object and NPC tables hold only their end rows until their types are built.
#include "regions/common/region.h"
#include "regions/tower/tower.h"
#include "world/creature.h"
#include "world/npc.h"
#include "world/objtype.h"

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
static CreatureType sBosses[] = {
    Row("T_ASQDRAGON", "", 37, 0, twr_CreateDragon, nullptr, nullptr),
    Row("T_DRAGONHEART", "", 37, 0, twr_CreateDragonHeart, nullptr, nullptr),
    rgn_CreatureEndRow(),
};
static ObjectType sObjects[] = { {} };
static NpcType sNpcs[] = { {} };

CreatureType* twr_GetCreatureTable() { return sCreatures; }
ObjectType* twr_GetObjectTable() { return sObjects; }
NpcType* twr_GetNpcTable() { return sNpcs; }

GameObject* twr_CreateCreature(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sCreatures, key, pos, animName);
}

GameObject* twr_CreateBoss(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sBosses, key, pos, animName);
}
