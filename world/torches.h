// world/torches.h — magic torches and blinking stars.
#pragma once

struct GameObject;

void obj_InitMagicTorch(GameObject* obj);
void obj_UpdateMagicTorch(GameObject* obj);
void obj_InitStar(GameObject* obj);
void obj_DrawStar(GameObject* obj);
