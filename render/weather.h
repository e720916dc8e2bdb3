// render/weather.h — weather: rain, snow, flashes and screen shake.
#pragma once

#include "foundation/types.h"

void wth_Start(const char* preset);
void wth_Update();
void wth_ShakeScreen(i32 x, i32 y);
void wth_SetFlash(i32 level);
void wth_SetArea(i32 x, i32 z, i32 xRange, i32 zRange);
