// Placeholders of the steamtown module (not built yet): each does the least a caller needs.
#include "regions/steamtown/steamtown.h"

void stm_InitPlasma(GameObject*) {}
void stm_WatchLorry() {}
void stm_SetUpRailway() {}
