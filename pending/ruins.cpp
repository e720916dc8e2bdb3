// Placeholders of the ruins module (not built yet): each does the least a caller needs.
#include "regions/ruins/ruins.h"
#include "world/object.h"

GameObject* rui_CreateBigApe(int, const i32*, const char*, int, const char*) { return nullptr; }
GameObject* rui_CreateArcan(int, const i32*, const char*, int, const char*) { return nullptr; }
GameObject* rui_CreateBoulderBoss(int, const i32*, const char*, int, const char*) { return nullptr; }
void rui_UpdateBigApe(GameObject*) {}
void rui_UpdateBoulderBoss(GameObject*) {}
