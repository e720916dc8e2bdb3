// Placeholders of the canyon module (not built yet): each does the least a caller needs.
#include "regions/canyon/canyon.h"

void cny_Update() {}
void cny_HandleWalkIn(const char*) {}
void cny_HandleTalk(const char*) {}
void cny_TalisMineScene(int) {}
