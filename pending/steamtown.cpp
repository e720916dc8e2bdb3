// Placeholders of the steamtown module (not built yet): each does the least a caller needs.
#include "regions/steamtown/steamtown.h"

void stm_Update() {}
void stm_GetStateBlock(void**, u32*) {}
void stm_HandleWalkIn(const char*) {}
void stm_HandleAction(const char*) {}
void stm_HandleTalk(const char*) {}
void stm_EnterMap() {}
GameObject* stm_CreateBoss(const char*, const i32[3], const char*) { return nullptr; }
GameObject* stm_CreateCreature(const char*, const i32[3], const char*) { return nullptr; }
CreatureType* stm_GetCreatureTable() { return nullptr; }
void stm_ResetState() {}
ObjectType* stm_GetObjectTable() { return nullptr; }
NpcType* stm_GetNpcTable() { return nullptr; }
void stm_InitPlasma(GameObject*) {}
