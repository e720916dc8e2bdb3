// Placeholders of the crystals module (not built yet): each does the least a caller needs.
#include "world/crystals.h"

u16 gCrystalCounter;
u32 gCrystalTaken;

void obj_InitCrystal(GameObject*) {}
void obj_DrawCrystal(GameObject*) {}
void obj_FloatCrystal(GameObject*) {}
void obj_OnCrystalRemoved(GameObject*) {}
void obj_OnCrystalPickup(GameObject*) {}
void obj_InitHealFountain(GameObject*) {}
void obj_InitManaFountain(GameObject*) {}
void obj_UpdateFountain(GameObject*) {}
void obj_DrawFountain(GameObject*) {}
void obj_UseFountain(GameObject*) {}
void obj_PlaySuccessSparkle(GameObject*, int) {}
