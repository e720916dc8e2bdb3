// Placeholders of the forest module (not built yet): each does the least a caller needs.
#include "regions/forest/forest.h"
#include "world/pickups.h"

void frs_HandleWalkIn(const char*) {}
void frs_HandleAction(const char*) {}
void frs_CaptureVertexPoints(GameObject*, const ShortVector*) {}
