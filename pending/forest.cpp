// Placeholders of the forest module (not built yet): each does the least a caller needs.
#include "regions/forest/forest.h"

void frs_Update() {}
void frs_GetStateBlock(void**, u32*) {}
void frs_HandleWalkIn(const char*) {}
void frs_HandleAction(const char*) {}
void frs_HandleTalk(const char*) {}
void frs_EnterMap() {}
void frs_StoreMapState() {}
void frs_ResetState() {}
void frs_CaptureVertexPoints(GameObject*, const ShortVector*) {}
