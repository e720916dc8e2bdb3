// world/crates.h — crates, chests and breakable containers.
#pragma once

#include "foundation/types.h"

struct GameObject;

// Per-map index of chests and crates, zeroed by obj_ResetWorldObjects.
extern u8 gCrateCounter;

// A container's crate index once it no longer counts for the kept map state (an opened chest).
constexpr signed char CRATE_UNTRACKED = -1;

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
