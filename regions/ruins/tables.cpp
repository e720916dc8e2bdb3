// regions/ruins/tables.cpp — the ruins's creature, boss, object and NPC tables and their bindings to
// the common factory; the object and NPC tables hold only their end rows until their types are built.
#include "regions/common/region.h"
#include "regions/ruins/ruins.h"
#include "world/creature.h"
#include "world/npc.h"
#include "world/objtype.h"

static CreatureType Row(const char* key, const char* model, int cls, i8 blood, CreatureCreateHook create,
                        void (*behave)(GameObject*), void (*onDeath)(GameObject*) = crt_OnDeathNone)
{
    return rgn_CreatureRow(key, model, cls, blood, create, behave, onDeath);
}

static CreatureType sCreatures[] = {
    Row("R_VOODOOWAR", "VOODOOWARRIOR", 24, 0, crt_CreateDefault, rui_UpdateVoodooWarrior, rui_OnVoodooDeath),
    Row("R_VOODOOWAR2", "VOODOOWARRIOR", 24, 0, rui_CreateVoodooWarrior2, rui_UpdateVoodooWarrior2, rui_OnVoodooDeath),
    Row("R_VOODOOSUM", "VOODOOSUMMONER", 24, 0, crt_CreateDefault, rui_UpdateVoodooSummoner),
    Row("R_OCTOPUS", "KRAKE", 0, 7, crt_CreateDefault, rui_UpdateOctopus),
    Row("V_FIREDEMON", "FIREDEMON", 0, 6, crt_CreateDefault, rui_UpdateFireDemon),
    Row("V_DEATH", "GEVATTERTOD", 23, -1, crt_CreateDefault, rui_UpdateDeath),
    Row("V_MULERAT", "MULERAT", 0, 0, crt_CreateDefault, rui_UpdateMuleRat),
    Row("T_FIRESKULL", "FIRESKULL", 1, 6, crt_CreateDefault, rui_UpdateFireSkull),
    Row("T_EARTHTHING", "EARTHTHING", 6, -1, crt_CreateDefault, rui_UpdateEarthThing),
    Row("R_TFISH", "RUINSFISH", 33, 0, crt_CreateDefault, rui_UpdateFishSource),
    Row("R_ETFISH", "RUINSFISH", 33, 0, crt_CreateDefault, rui_UpdateFish),
    Row("R_PAPAGEI", "RUINS_PAPAGEI", 34, 0, crt_CreateDefault, rui_UpdateParrot),
    Row("R_DROHNE", "RUINDROHNE", 35, 6, crt_CreateDefault, rui_UpdateDrone),
    Row("R_APE", "APE", 0, 0, crt_CreateDefault, rui_UpdateApe),
    Row("R_HULAX", "HULAX", 4, -1, crt_CreateDefault, rui_UpdateHulax),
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

static ObjectType sObjects[] = { {} };
static NpcType sNpcs[] = { {} };

CreatureType* rui_GetCreatureTable() { return sCreatures; }
ObjectType* rui_GetObjectTable() { return sObjects; }
NpcType* rui_GetNpcTable() { return sNpcs; }

GameObject* rui_CreateCreature(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sCreatures, key, pos, animName);
}

GameObject* rui_CreateBoss(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(gRuinsBosses, key, pos, animName);
}
