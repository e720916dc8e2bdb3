// Placeholders of the canyon module (not built yet): each does the least a caller needs.
#include "regions/canyon/canyon.h"

void cny_Update() {}
void cny_GetStateBlock(void**, u32*) {}
void cny_HandleWalkIn(const char*) {}
void cny_HandleAction(const char*) {}
void cny_HandleTalk(const char*) {}
void cny_EnterMap() {}
void cny_StoreMapState() {}
GameObject* cny_CreateBoss(const char*, const i32[3], const char*) { return nullptr; }
GameObject* cny_CreateCreature(const char*, const i32[3], const char*) { return nullptr; }
CreatureType* cny_GetCreatureTable() { return nullptr; }
void cny_ResetState() {}
ObjectType* cny_GetObjectTable() { return nullptr; }
NpcType* cny_GetNpcTable() { return nullptr; }
void cny_InitHolderStar(GameObject*, GameObject*) {}
void cny_SetStormFound(int) {}
void cny_InitTurnLever(GameObject*) {}
void cny_ReleaseCarriedHitBox(GameObject*) {}
void cny_ThrowRockBurst(GameObject*) {}
