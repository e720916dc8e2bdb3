// Placeholders of the ruins module (not built yet): each does the least a caller needs.
#include "regions/ruins/ruins.h"
#include "world/torches.h"

void rui_RunFinalTalk(int) {}
void rui_ResetParrotBait(int) {}
void rui_RunBombPlatforms(int) {}
void rui_CheckAreaSwitches(int) {}
void rui_RaiseWall(int) {}

GameObject* rui_CreateVoodooWarrior2(int, const i32*, const char*, int, const char*) { return nullptr; }
GameObject* rui_CreateBigApe(int, const i32*, const char*, int, const char*) { return nullptr; }
GameObject* rui_CreateArcan(int, const i32*, const char*, int, const char*) { return nullptr; }
GameObject* rui_CreateBoulderBoss(int, const i32*, const char*, int, const char*) { return nullptr; }
GameObject* rui_CreateOldOne(int, const i32*, const char*, int, const char*) { return nullptr; }
void rui_UpdateVoodooWarrior(GameObject*) {}
void rui_UpdateVoodooWarrior2(GameObject*) {}
void rui_OnVoodooDeath(GameObject*) {}
void rui_UpdateVoodooSummoner(GameObject*) {}
void rui_UpdateOctopus(GameObject*) {}
void rui_UpdateFireDemon(GameObject*) {}
void rui_UpdateDeath(GameObject*) {}
void rui_UpdateMuleRat(GameObject*) {}
void rui_UpdateFireSkull(GameObject*) {}
void rui_UpdateEarthThing(GameObject*) {}
void rui_UpdateFishSource(GameObject*) {}
void rui_UpdateFish(GameObject*) {}
void rui_UpdateParrot(GameObject*) {}
void rui_UpdateDrone(GameObject*) {}
void rui_UpdateApe(GameObject*) {}
void rui_UpdateHulax(GameObject*) {}
void rui_UpdateArcher(GameObject*) {}
void rui_UpdateBigApe(GameObject*) {}
void rui_UpdateBoulderBoss(GameObject*) {}
void rui_UpdateOldOne(GameObject*) {}

// The object table's hooks of the rows not built yet: the objects keep the engine's default.
void rui_InitPendulum(GameObject*) {}
void rui_InitPuppet(GameObject*) {}
void rui_InitInfoTerminal(GameObject*) {}
void rui_InitBoulder(GameObject*) {}
// The engine's torch, so that the fires of map 11 are kept as lit or out.
void rui_InitMagicTorch(GameObject* obj) { obj_InitMagicTorch(obj); }
void rui_InitFan(GameObject*) {}
void rui_InitCrystal(GameObject*) {}
void rui_InitRing(GameObject*) {}
void rui_InitColourDoor(GameObject*) {}
void rui_InitBeamArea(GameObject*) {}
void rui_InitBarrier(GameObject*) {}
void rui_InitPlasma(GameObject*) {}
