// world/crates.h — crates, chests and breakable containers.
#pragma once

struct GameObject;

void obj_InitCrate(GameObject* obj);
void obj_SetupCrate(GameObject* obj);
void obj_InitChest(GameObject* obj);
void obj_OpenChest(GameObject* chest);
void obj_BreakCrate(GameObject* crate);
void obj_OnChestRemoved(GameObject* obj);
void obj_UpdateChestLid(GameObject* obj);
void obj_UpdateSplinter(GameObject* obj);
void obj_SlowSplinter(GameObject* obj);
void obj_DrawSplinter(GameObject* obj);
