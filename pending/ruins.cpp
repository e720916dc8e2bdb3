// Placeholders of the ruins module (not built yet): each does the least a caller needs.
#include "regions/ruins/ruins.h"

void rui_Update() {}
void rui_GetStateBlock(void**, u32*) {}
void rui_HandleWalkIn(const char*) {}
void rui_HandleAction(const char*) {}
void rui_HandleTalk(const char*) {}
void rui_EnterMap() {}
void rui_StoreMapState() {}
GameObject* rui_CreateBoss(const char*, const i32[3], const char*) { return nullptr; }
GameObject* rui_CreateCreature(const char*, const i32[3], const char*) { return nullptr; }
CreatureType* rui_GetCreatureTable() { return nullptr; }
void rui_ResetState() {}
ObjectType* rui_GetObjectTable() { return nullptr; }
NpcType* rui_GetNpcTable() { return nullptr; }
