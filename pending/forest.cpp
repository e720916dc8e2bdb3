// Placeholders of the forest module (not built yet): each does the least a caller needs.
#include "regions/forest/forest.h"

void frs_Update() {}
void frs_GetStateBlock(void**, u32*) {}
void frs_HandleWalkIn(const char*) {}
void frs_HandleAction(const char*) {}
void frs_HandleTalk(const char*) {}
void frs_EnterMap() {}
void frs_StoreMapState() {}
GameObject* frs_CreateBoss(const char*, const i32[3], const char*) { return nullptr; }
GameObject* frs_CreateCreature(const char*, const i32[3], const char*) { return nullptr; }
CreatureType* frs_GetCreatureTable() { return nullptr; }
void frs_ResetState() {}
ObjectType* frs_GetObjectTable() { return nullptr; }
NpcType* frs_GetNpcTable() { return nullptr; }
void frs_CaptureVertexPoints(GameObject*, const ShortVector*) {}
