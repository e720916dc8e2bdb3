// regions/steamtown/steamtown.h — region 2, the steam town: the entry points of its RegionHandlers record.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct CreatureType;
struct ObjectType;
struct NpcType;

void stm_Update();
void stm_GetStateBlock(void** block, u32* length);
void stm_HandleWalkIn(const char* zoneName);
void stm_HandleAction(const char* name);
void stm_HandleTalk(const char* name);
void stm_EnterMap();
GameObject* stm_CreateBoss(const char* key, const i32 pos[3], const char* animName);
GameObject* stm_CreateCreature(const char* key, const i32 pos[3], const char* animName);
CreatureType* stm_GetCreatureTable();
void stm_ResetState();
ObjectType* stm_GetObjectTable();
NpcType* stm_GetNpcTable();

void stm_InitPlasma(GameObject* obj);
