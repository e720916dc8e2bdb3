// Placeholders of the weather module (not built yet): each does the least a caller needs.
#include "render/weather.h"

void wth_Start(const char*) {}
void wth_Update() {}
void wth_ShakeScreen(i32, i32) {}
void wth_SetFlash(i32) {}
void wth_SetArea(i32, i32, i32, i32) {}
