// Placeholders of the tower module (not built yet): each does the least a caller needs.
#include "regions/tower/tower.h"

GameObject* twr_CreateIcedArkan(int, const i32*, const char*, int, const char*) { return nullptr; }
void twr_RunDragonDeath(int) {}
void twr_UpdateHeartFlight(GameObject*) {}
void twr_DrawHeartGlow(GameObject*) {}
