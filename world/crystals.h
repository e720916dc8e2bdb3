// world/crystals.h — crystals, fountains and the success sparkle.
#pragma once

#include "foundation/types.h"

struct GameObject;

// The next crystal index: the item counter itself, for crystals are pickups of the kept map state
// (shared with the canyon's crystals).
extern u16& gCrystalCounter;
extern u32 gCrystalTaken;   // set by a crystal pickup; region updates read and clear it

void obj_InitCrystal(GameObject* obj);
void obj_DrawCrystal(GameObject* obj);
void obj_FloatCrystal(GameObject* obj);
void obj_OnCrystalRemoved(GameObject* obj);
void obj_OnCrystalPickup(GameObject* obj);
void obj_InitHealFountain(GameObject* obj);
void obj_InitManaFountain(GameObject* obj);
void obj_UpdateFountain(GameObject* obj);
void obj_DrawFountain(GameObject* obj);
void obj_UseFountain(GameObject* obj);
void obj_PlaySuccessSparkle(GameObject* obj, int count);

// The region tables' name for the crystal hook that also makes the holder star.
inline constexpr auto obj_InitCrystalHolder = obj_InitCrystal;
