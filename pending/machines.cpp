// Placeholders of the machines module (not built yet): each does the least a caller needs.
#include "world/machines.h"

// Takes the calls for teleporters, generators, tanks and scenery without changing the object, and
// answers the loop sound calls as if no sound ever started.
void obj_InitTeleporterField(GameObject*) {}
void obj_UpdateTeleporterField(GameObject*) {}
void obj_InitGenerator(GameObject*) {}
void obj_UpdateGenerator(GameObject*) {}
void obj_InitTeleportSymbol(GameObject*) {}
void obj_PulseTeleportSymbol(GameObject*) {}
void obj_InitTeleportMachine(GameObject*) {}
void obj_InitTank(GameObject*) {}
void obj_UpdateTank(GameObject*) {}
void obj_InitBanner(GameObject*) {}
void obj_InitLightRay(GameObject*) {}
void obj_InitGroundDecor(GameObject*) {}
void obj_InitLeaves(GameObject*) {}
void obj_InitPolder(GameObject*) {}
// The -1 can be passed on to the fade, pitch, move and stop calls, which ignore it, while
// obj_GetLoopSoundChannel gives null for it.
int obj_StartLoopSound(const char*, const i32[3], int) { return -1; }
void obj_FadeOutLoopSound(int) {}
void obj_SetLoopSoundPitch(int, int) {}
void obj_MoveLoopSound(int, const i32[3]) {}
void obj_StopLoopSound(int) {}
SoundChannel* obj_GetLoopSoundChannel(int) { return nullptr; }
