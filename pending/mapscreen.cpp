// Placeholders of the mapscreen module (not built yet): each does the least a caller needs.
#include "ui/mapscreen.h"

u32 gMapScreenState;

void map_Init() {}
void map_Update() {}
void map_UpdateExplored() {}
void map_RevealArea(const char*) {}
void map_ShowMark(const char*) {}
