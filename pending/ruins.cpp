// Placeholders of the ruins module (not built yet): each does the least a caller needs.
#include "regions/ruins/ruins.h"

void rui_Update() {}
void rui_GetStateBlock(void**, u32*) {}
void rui_HandleWalkIn(const char*) {}
void rui_HandleAction(const char*) {}
void rui_HandleTalk(const char*) {}
void rui_EnterMap() {}
void rui_StoreMapState() {}
void rui_ResetState() {}
