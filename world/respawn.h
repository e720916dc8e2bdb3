// world/respawn.h — respawn points: where the hero comes back after dying.
#pragma once

#include "foundation/types.h"

// The active point's position, or (-1, -1, -1) when none is active.
const i32* spn_GetRespawnPos();

struct GameObject;
struct TriggerZone;

void spn_Init();
void spn_Create(const i32 pos[3]);
void spn_Activate(GameObject* point);
void spn_ActivateInZone(const TriggerZone* zone);
void spn_ActivateAt(const i32 pos[3]);
void spn_CleanUp();
