// Placeholders of the tower module (not built yet): each does the least a caller needs.
#include "regions/tower/tower.h"

void twr_Update() {}
void twr_GetStateBlock(void**, u32*) {}
void twr_HandleWalkIn(const char*) {}
void twr_HandleAction(const char*) {}
void twr_HandleTalk(const char*) {}
void twr_EnterMap() {}
void twr_StoreMapState() {}
void twr_ResetState() {}
