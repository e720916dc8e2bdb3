// regions/canyon/canyon.h — region 5, the canyon and the mine: the entry points of its RegionHandlers record.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct CreatureType;
struct ObjectType;
struct NpcType;

void cny_Update();
void cny_GetStateBlock(void** block, u32* length);
void cny_HandleWalkIn(const char* zoneName);
void cny_HandleAction(const char* name);
void cny_HandleTalk(const char* name);
void cny_EnterMap();
void cny_StoreMapState();
GameObject* cny_CreateBoss(const char* key, const i32 pos[3], const char* animName);
GameObject* cny_CreateCreature(const char* key, const i32 pos[3], const char* animName);
CreatureType* cny_GetCreatureTable();
void cny_ResetState();
ObjectType* cny_GetObjectTable();
NpcType* cny_GetNpcTable();

void cny_InitHolderStar(GameObject* star, GameObject* holder);
void cny_SetStormFound(int step);
void cny_InitTurnLever(GameObject* lever);
void cny_ReleaseCarriedHitBox(GameObject* box);
void cny_ThrowRockBurst(GameObject* missile);
