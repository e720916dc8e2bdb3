// regions/tower/tables.cpp — the tower's creature, boss, object and NPC tables and their bindings to the
// common factory; each holds only its end row until the region's types are built.
#include "regions/common/region.h"
#include "regions/tower/tower.h"
#include "world/creature.h"
#include "world/npc.h"
#include "world/objtype.h"

static CreatureType sCreatures[] = { rgn_CreatureEndRow() };
static CreatureType sBosses[] = { rgn_CreatureEndRow() };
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
