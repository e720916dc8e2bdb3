// regions/ruins/ruins.h — region 8, the ruins: the entry points of its RegionHandlers record.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct CreatureType;
struct ObjectType;
struct NpcType;

void rui_Update();
void rui_GetStateBlock(void** block, u32* length);
void rui_HandleWalkIn(const char* zoneName);
void rui_HandleAction(const char* name);
void rui_HandleTalk(const char* name);
void rui_EnterMap();
void rui_StoreMapState();
GameObject* rui_CreateBoss(const char* key, const i32 pos[3], const char* animName);
GameObject* rui_CreateCreature(const char* key, const i32 pos[3], const char* animName);
CreatureType* rui_GetCreatureTable();
void rui_ResetState();
ObjectType* rui_GetObjectTable();
NpcType* rui_GetNpcTable();
