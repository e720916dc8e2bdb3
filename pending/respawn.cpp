// Placeholders of the respawn points (not built yet).
#include "world/respawn.h"

static const i32 kNoRespawn[3] = { -1, -1, -1 };

const i32* spn_GetRespawnPos() { return kNoRespawn; }
void spn_Create(const i32*) {}
void spn_CleanUp() {}

void spn_Init() {}
void spn_Activate(GameObject*) {}
void spn_ActivateInZone(const TriggerZone*) {}
void spn_ActivateAt(const i32[3]) {}
