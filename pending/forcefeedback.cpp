// Placeholders of the forcefeedback module (not built yet): each does the least a caller needs.
#include "hero/forcefeedback.h"

void rmb_Init() {}
RumbleWave* rmb_FindEffect(const char*) { return nullptr; }
void rmb_Play(RumbleWave*, u16, u16) {}
void rmb_Update() {}
void rmb_StopAll() {}
void rmb_SetStrength(int) {}
