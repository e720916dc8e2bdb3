// Placeholders of the canyon module (not built yet): each does the least a caller needs.
#include "regions/canyon/canyon.h"

void cny_Update() {}
void cny_GetStateBlock(void**, u32*) {}
void cny_HandleWalkIn(const char*) {}
void cny_HandleAction(const char*) {}
void cny_HandleTalk(const char*) {}
void cny_EnterMap() {}
void cny_StoreMapState() {}
void cny_ResetState() {}
void cny_InitHolderStar(GameObject*, GameObject*) {}
void cny_SetStormFound(int) {}
void cny_InitTurnLever(GameObject*) {}
void cny_ReleaseCarriedHitBox(GameObject*) {}
void cny_ThrowRockBurst(GameObject*) {}
