// regions/town/town.h — region 1, the starting town: the entry points of its RegionHandlers record.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct CreatureType;
struct ObjectType;
struct NpcType;

void drm_Update();
void drm_GetStateBlock(void** block, u32* length);
void drm_HandleWalkIn(const char* zoneName);
void drm_HandleAction(const char* name);
void drm_HandleTalk(const char* name);
void drm_EnterMap();
GameObject* drm_CreateBoss(const char* key, const i32 pos[3], const char* animName);
GameObject* drm_CreateCreature(const char* key, const i32 pos[3], const char* animName);
CreatureType* drm_GetCreatureTable();
void drm_ResetState();
ObjectType* drm_GetObjectTable();
NpcType* drm_GetNpcTable();

// Behaviours of the town's creature rows.
void drm_RatUpdate(GameObject* creature);
void drm_QuestRatUpdate(GameObject* creature);
void drm_BirdUpdate(GameObject* creature);
void drm_ButterflyUpdate(GameObject* creature);
