// Placeholders of the hive module (not built yet): each does the least a caller needs.
#include "regions/hive/hive.h"

void hiv_Update() {}
void hiv_GetStateBlock(void**, u32*) {}
void hiv_HandleWalkIn(const char*) {}
void hiv_HandleAction(const char*) {}
void hiv_HandleTalk(const char*) {}
void hiv_EnterMap() {}
void hiv_StoreMapState() {}
void hiv_ResetState() {}
