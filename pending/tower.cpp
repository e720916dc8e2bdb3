// Placeholders of the tower module (not built yet): each does the least a caller needs.
#include "regions/tower/tower.h"

void twr_UpdateLibraryDoors() {}
void twr_CheckConfiTorches() {}
void twr_CloseIntraDoor(int) {}
void twr_TickBomb(int) {}
void twr_OnBeamPolderEvent(int) {}
void twr_CheckBattleWaves(int) {}
GameObject* twr_CreateIcedArkan(int, const i32*, const char*, int, const char*) { return nullptr; }
void twr_RunDragonDeath(int) {}
void twr_UpdateHeartFlight(GameObject*) {}
void twr_DrawHeartGlow(GameObject*) {}
void twr_CloseLibraryDoorView(int) {}
void twr_PlayLibraryTorchView(int) {}
void twr_OpenIntraDoor(int) {}
void twr_RunCrateGhost(int) {}
void twr_RunTalisFalls(int) {}
void twr_RunLabGhost(int) {}
void twr_RunLightSpellFound(int) {}
void twr_RunGlassesGhostFirst(int) {}
void twr_RunGlassesGhost(int) {}
