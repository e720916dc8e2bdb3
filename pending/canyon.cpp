// Placeholders of the canyon module (not built yet): each does the least a caller needs.
#include "regions/canyon/canyon.h"

void cny_Update() {}
void cny_HandleWalkIn(const char*) {}
void cny_HandleTalk(const char*) {}
void cny_TalisMineScene(int) {}
void cny_UpdateLimulus(GameObject*) {}
void cny_UpdateLizardMage(GameObject*) {}
void cny_OnMageDeath(GameObject*) {}
void cny_UpdateLizardBomber(GameObject*) {}
void cny_OnBomberDeath(GameObject*) {}
void cny_UpdateLizardPilot(GameObject*) {}
void cny_UpdateBeholder(GameObject*) {}
void cny_UpdateDrone(GameObject*) {}
