// regions/steamtown/tables.cpp — the steam town's creature, boss, object and NPC tables and their bindings to the
// common factory; each holds only its end row until the region's types are built.
#include "regions/common/region.h"
#include "regions/steamtown/steamtown.h"
#include "world/creature.h"
#include "world/npc.h"
#include "world/objtype.h"

static CreatureType sCreatures[] = { rgn_CreatureEndRow() };
static CreatureType sBosses[] = { rgn_CreatureEndRow() };
static ObjectType sObjects[] = { {} };
static NpcType sNpcs[] = { {} };

CreatureType* stm_GetCreatureTable() { return sCreatures; }
ObjectType* stm_GetObjectTable() { return sObjects; }
NpcType* stm_GetNpcTable() { return sNpcs; }

GameObject* stm_CreateCreature(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sCreatures, key, pos, animName);
}

GameObject* stm_CreateBoss(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sBosses, key, pos, animName);
}
