// Placeholders of the steamtown module (not built yet): each does the least a caller needs.
#include "regions/steamtown/steamtown.h"

void stm_WatchLorry() {}
void stm_SetUpRailway() {}
void stm_InitLorry(GameObject*) {}
void stm_InitJunction(GameObject*) {}
void stm_InitCage(GameObject*) {}
void stm_InitCrowbar(GameObject*) {}
