// regions/hive/hive.h — region 3, the hive: the entry points of its RegionHandlers record.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct CreatureType;
struct ObjectType;
struct NpcType;

void hiv_Update();
void hiv_GetStateBlock(void** block, u32* length);
void hiv_HandleWalkIn(const char* zoneName);
void hiv_HandleAction(const char* name);
void hiv_HandleTalk(const char* name);
void hiv_EnterMap();
void hiv_StoreMapState();
GameObject* hiv_CreateBoss(const char* key, const i32 pos[3], const char* animName);
GameObject* hiv_CreateCreature(const char* key, const i32 pos[3], const char* animName);
CreatureType* hiv_GetCreatureTable();
void hiv_ResetState();
ObjectType* hiv_GetObjectTable();
NpcType* hiv_GetNpcTable();

void hiv_DrawBlueBolt(GameObject* bolt);
void hiv_UpdateBlueBolt(GameObject* bolt);
void hiv_UpdateSpinner(GameObject* obj);
void hiv_InitStalagmite(GameObject* trap);
