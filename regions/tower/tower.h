// regions/tower/tower.h — region 6, the tower and the ice world: the entry points of its RegionHandlers record.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct CreatureType;
struct ObjectType;
struct NpcType;

void twr_Update();
void twr_GetStateBlock(void** block, u32* length);
void twr_HandleWalkIn(const char* zoneName);
void twr_HandleAction(const char* name);
void twr_HandleTalk(const char* name);
void twr_EnterMap();
void twr_StoreMapState();
GameObject* twr_CreateBoss(const char* key, const i32 pos[3], const char* animName);
GameObject* twr_CreateCreature(const char* key, const i32 pos[3], const char* animName);
CreatureType* twr_GetCreatureTable();
void twr_ResetState();
ObjectType* twr_GetObjectTable();
NpcType* twr_GetNpcTable();
