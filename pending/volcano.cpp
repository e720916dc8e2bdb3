// Placeholders of the volcano module (not built yet): each does the least a caller needs.
#include "regions/volcano/volcano.h"

void vlc_Update() {}
void vlc_GetStateBlock(void**, u32*) {}
void vlc_HandleWalkIn(const char*) {}
void vlc_HandleAction(const char*) {}
void vlc_HandleTalk(const char*) {}
void vlc_EnterMap() {}
void vlc_StoreMapState() {}
void vlc_ResetState() {}
void vlc_HandleStomp(u8) {}
