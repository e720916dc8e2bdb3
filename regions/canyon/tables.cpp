// regions/canyon/tables.cpp — the canyon's creature, boss, object and NPC tables and their bindings to the
// common factory; each holds only its end row until the region's types are built.
#include "regions/common/region.h"
#include "regions/canyon/canyon.h"
#include "world/creature.h"
#include "world/npc.h"
#include "world/objtype.h"

static CreatureType sCreatures[] = { rgn_CreatureEndRow() };
static CreatureType sBosses[] = { rgn_CreatureEndRow() };
static ObjectType sObjects[] = { {} };
static NpcType sNpcs[] = { {} };

CreatureType* cny_GetCreatureTable() { return sCreatures; }
ObjectType* cny_GetObjectTable() { return sObjects; }
NpcType* cny_GetNpcTable() { return sNpcs; }

GameObject* cny_CreateCreature(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sCreatures, key, pos, animName);
}

GameObject* cny_CreateBoss(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sBosses, key, pos, animName);
}
