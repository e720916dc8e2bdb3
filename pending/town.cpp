// Placeholders of the town module (not built yet): each does the least a caller needs.
#include "regions/town/town.h"

void drm_HandleWalkIn(const char*) {}
void drm_HandleAction(const char*) {}
void drm_HandleTalk(const char*) {}
void drm_CombatTutorial(int) {}
