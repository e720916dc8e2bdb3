// Placeholders of the traps module (not built yet): each does the least a caller needs.
#include "world/traps.h"

void obj_InitMeleeTrap(GameObject*) {}
void obj_InitStepTrap(GameObject*) {}
void obj_InitWaterRose(GameObject*) {}
void obj_InitFireTrap(GameObject*) {}
void obj_UpdateFireTrap(GameObject*) {}
void obj_UpdateTrap(GameObject*) {}
void obj_CreatePartHitBoxes(GameObject*, AttackRule*) {}
void obj_PlayTrapSounds(GameObject*) {}
void obj_PlayPendingTrapSound(int) {}
void obj_InitLavaEruption(GameObject*) {}
void obj_SpawnLavaBurst(GameObject*) {}
void obj_SpawnLavaTrail(GameObject*) {}
void obj_UpdateLavaBurst(GameObject*) {}
