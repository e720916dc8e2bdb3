// Placeholders of the cape module (not built yet): each does the least a caller needs.
#include "hero/cape.h"

void hero_UpdateCape() {}
void hero_DrawCape() {}
void hero_SpawnDust(int) {}
