// ui/mapscreen.h — the map screen and the explored areas.
#pragma once

#include "foundation/types.h"

extern u32 gMapScreenState;   // the brightness: 0 = the screen was just opened, grows to 128

void map_Init();
void map_Update();
void map_UpdateExplored();
void map_RevealArea(const char* name);   // null reveals every area
void map_ShowMark(const char* name);     // null shows marks 0 to 15
