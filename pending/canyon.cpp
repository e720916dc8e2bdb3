// Placeholders of the canyon module (not built yet): each does the least a caller needs.
#include "regions/canyon/canyon.h"

void cny_Update() {}
void cny_HandleWalkIn(const char*) {}
void cny_HandleTalk(const char*) {}
void cny_InitHolderStar(GameObject*, GameObject*) {}
void cny_ReleaseCarriedHitBox(GameObject*) {}
void cny_ThrowRockBurst(GameObject*) {}
void cny_PlaceLooseCrystal(const char*, u32) {}
int cny_GetCrystalState(const char*) { return 0; }
void cny_BlockFieldColours(const char*, int) {}
void cny_TalisMineScene(int) {}
void cny_InitCrystalRed(GameObject*) {}
void cny_InitCrystalGreen(GameObject*) {}
void cny_InitCrystalBlue(GameObject*) {}
void cny_InitCrystalYellow(GameObject*) {}
void cny_InitCrystal2Red(GameObject*) {}
void cny_InitCrystal2Green(GameObject*) {}
void cny_InitCrystal2Blue(GameObject*) {}
void cny_InitCrystal2Yellow(GameObject*) {}
void cny_InitLensKeeper(GameObject*) {}
void cny_InitForceField(GameObject*) {}
void cny_InitCrystalHolder(GameObject*) {}
