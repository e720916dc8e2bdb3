// Placeholders of the volcano module (not built yet): each does the least a caller needs.
#include "regions/volcano/volcano.h"

void vlc_HandleWalkIn(const char*) {}
void vlc_HandleAction(const char*) {}
void vlc_HandleTalk(const char*) {}
void vlc_HandleStomp(u8) {}
void vlc_RunStompRule() {}
void vlc_WaitJailRelease(int) {}
void vlc_ClearRotations() {}
void vlc_EnterOtherMap() {}
bool vlc_IsRiddleRoomFilled() { return false; }
void vlc_RunRiddlePlatform(int) {}
void vlc_RunVision(int) {}
void vlc_UpdateCrystalLights(u8) {}
void vlc_EmitResetSparks() {}
void vlc_RunMonolithBeams() {}
void vlc_DrawGuardianEyes() {}
void vlc_RunGuardianPowerUp() {}
