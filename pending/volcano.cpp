// Placeholders of the volcano module (not built yet): each does the least a caller needs.
#include "regions/volcano/volcano.h"

void vlc_Update() {}
void vlc_GetStateBlock(void**, u32*) {}
void vlc_HandleWalkIn(const char*) {}
void vlc_HandleAction(const char*) {}
void vlc_HandleTalk(const char*) {}
void vlc_EnterMap() {}
void vlc_StoreMapState() {}
GameObject* vlc_CreateBoss(const char*, const i32[3], const char*) { return nullptr; }
GameObject* vlc_CreateCreature(const char*, const i32[3], const char*) { return nullptr; }
CreatureType* vlc_GetCreatureTable() { return nullptr; }
void vlc_ResetState() {}
ObjectType* vlc_GetObjectTable() { return nullptr; }
NpcType* vlc_GetNpcTable() { return nullptr; }
void vlc_HandleStomp(u8) {}
