// hero/forcefeedback.h — force-feedback waves played on the joystick.
#pragma once

#include "foundation/types.h"

struct RumbleWave;

constexpr int RUMBLE_SLOTS = 4;

void rmb_Init();
RumbleWave* rmb_FindEffect(const char* name);
void rmb_Play(RumbleWave* wave, u16 speed, u16 strength);
void rmb_Update();
void rmb_StopAll();
void rmb_SetStrength(int strength);
