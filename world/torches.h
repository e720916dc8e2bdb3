// world/torches.h — magic torches and blinking stars.
#pragma once

#include "foundation/types.h"

struct GameObject;

// Per-map index counters (zeroed at each map start): the next torch and star index.
extern u8 gTorchCounter;
extern u8 gStarCounter;

void obj_InitMagicTorch(GameObject* obj);
void obj_UpdateMagicTorch(GameObject* obj);
void obj_InitStar(GameObject* obj);
void obj_DrawStar(GameObject* obj);
