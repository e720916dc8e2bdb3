// regions/volcano/volcano.h — region 7, the volcano: the entry points of its RegionHandlers record.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct CreatureType;
struct ObjectType;
struct NpcType;

void vlc_Update();
void vlc_GetStateBlock(void** block, u32* length);
void vlc_HandleWalkIn(const char* zoneName);
void vlc_HandleAction(const char* name);
void vlc_HandleTalk(const char* name);
void vlc_EnterMap();
void vlc_StoreMapState();
GameObject* vlc_CreateBoss(const char* key, const i32 pos[3], const char* animName);
GameObject* vlc_CreateCreature(const char* key, const i32 pos[3], const char* animName);
CreatureType* vlc_GetCreatureTable();
void vlc_ResetState();
ObjectType* vlc_GetObjectTable();
NpcType* vlc_GetNpcTable();

void vlc_HandleStomp(u8 keyframe);
