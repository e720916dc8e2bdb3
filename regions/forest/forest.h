// regions/forest/forest.h — region 4, the fairy forest: the entry points of its RegionHandlers record.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct CreatureType;
struct ObjectType;
struct NpcType;

void frs_Update();
void frs_GetStateBlock(void** block, u32* length);
void frs_HandleWalkIn(const char* zoneName);
void frs_HandleAction(const char* name);
void frs_HandleTalk(const char* name);
void frs_EnterMap();
void frs_StoreMapState();
GameObject* frs_CreateBoss(const char* key, const i32 pos[3], const char* animName);
GameObject* frs_CreateCreature(const char* key, const i32 pos[3], const char* animName);
CreatureType* frs_GetCreatureTable();
void frs_ResetState();
ObjectType* frs_GetObjectTable();
NpcType* frs_GetNpcTable();

void frs_CaptureVertexPoints(GameObject* obj, const ShortVector* vertices);
