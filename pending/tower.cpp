// Placeholders of the tower module (not built yet): each does the least a caller needs.
#include "regions/tower/tower.h"
#include "world/pickups.h"

void twr_HandleWalkIn(const char*) {}
void twr_HandleAction(const char*) {}
void twr_HandleTalk(const char*) {}

ItemUseEntry gTowerItemUses[] = { { nullptr, nullptr } };
// The third ribbon ends where the strike does.
void twr_DrawStrikeBeams(const i32*, const i32 to[3], const i32*, const u32*, i32 point[3], int)
{
    for (int k = 0; k < 3; k++) point[k] = to[k];
}
void twr_BurstSparkGlows(const i32*, int) {}
void twr_DrawRitualPillars(u32) {}
void twr_UpdateLibraryDoors() {}
void twr_CheckConfiTorches() {}
void twr_CloseIntraDoor(int) {}
void twr_TickBomb(int) {}
void twr_OnBeamPolderEvent(int) {}
void twr_CheckBattleWaves(int) {}
GameObject* twr_CreateDragon(int, const i32*, const char*, int, const char*) { return nullptr; }
GameObject* twr_CreateDragonHeart(int, const i32*, const char*, int, const char*) { return nullptr; }
GameObject* twr_CreateIcedArkan(int, const i32*, const char*, int, const char*) { return nullptr; }
