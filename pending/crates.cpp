// Placeholders of the crates and containers (not built yet).
#include "world/crates.h"

void obj_SetupCrate(GameObject*) {}

void obj_InitCrate(GameObject*) {}
void obj_InitChest(GameObject*) {}
void obj_OpenChest(GameObject*) {}
void obj_BreakCrate(GameObject*) {}
void obj_OnChestRemoved(GameObject*) {}
void obj_UpdateChestLid(GameObject*) {}
void obj_UpdateSplinter(GameObject*) {}
void obj_SlowSplinter(GameObject*) {}
void obj_DrawSplinter(GameObject*) {}
