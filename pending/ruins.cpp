// Placeholders of the ruins module (not built yet): each does the least a caller needs.
#include "regions/ruins/ruins.h"
#include "world/object.h"
#include "world/torches.h"

void rui_RunFinalTalk(int) {}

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
// A holder shows the mesh it was placed with, with or without its crystal.
void rui_InitCrystal(GameObject* obj)
{
    RuinsCrystalArea* c = rui_Crystal(obj);
    c->emptyMesh = c->fullMesh = obj->kind == okd_RIGID ? u16(obj->visual.rigid.model) : 0;
}
void rui_InitRing(GameObject*) {}
void rui_InitColourDoor(GameObject*) {}
void rui_InitBeamArea(GameObject*) {}
void rui_InitBarrier(GameObject*) {}
void rui_InitPlasma(GameObject*) {}
