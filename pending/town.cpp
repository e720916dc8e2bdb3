// Placeholders of the town module (not built yet): each does the least a caller needs.
#include "regions/town/town.h"

void drm_Update() {}
void drm_GetStateBlock(void**, u32*) {}
void drm_HandleWalkIn(const char*) {}
void drm_HandleAction(const char*) {}
void drm_HandleTalk(const char*) {}
void drm_EnterMap() {}
GameObject* drm_CreateBoss(const char*, const i32[3], const char*) { return nullptr; }
void drm_ResetState() {}
ObjectType* drm_GetObjectTable() { return nullptr; }
NpcType* drm_GetNpcTable() { return nullptr; }
void drm_QuestRatUpdate(GameObject*) {}
void drm_BirdUpdate(GameObject*) {}
void drm_ButterflyUpdate(GameObject*) {}
