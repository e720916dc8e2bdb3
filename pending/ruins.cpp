// Placeholders of the ruins module (not built yet): each does the least a caller needs.
#include "regions/ruins/ruins.h"
#include "world/object.h"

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
void rui_UpdateHulax(GameObject*) {}
void rui_UpdateArcher(GameObject*) {}
void rui_UpdateBigApe(GameObject*) {}
void rui_UpdateBoulderBoss(GameObject*) {}
void rui_UpdateOldOne(GameObject*) {}
