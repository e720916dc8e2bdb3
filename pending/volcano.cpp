// Placeholders of the volcano module (not built yet): each does the least a caller needs.
#include "regions/volcano/volcano.h"

void vlc_HandleWalkIn(const char*) {}
void vlc_HandleAction(const char*) {}
void vlc_HandleTalk(const char*) {}
void vlc_HandleStomp(u8) {}
void vlc_RunStompRule() {}
void vlc_WaitJailRelease(int) {}
void vlc_ClearRotations() {}
bool vlc_IsRiddleRoomFilled() { return false; }
void vlc_RunRiddlePlatform(int) {}
void vlc_RunVision(int) {}
void vlc_UpdateCrystalLights(u8) {}
void vlc_EmitResetSparks() {}
void vlc_RunMonolithBeams() {}
void vlc_DrawGuardianEyes() {}
void vlc_RunGuardianPowerUp() {}
void vlc_InitGambleBall(GameObject*) {}
void vlc_InitShachLift(GameObject*) {}
void vlc_InitWallFace(GameObject*) {}
void vlc_InitCrystal(GameObject*) {}
void vlc_InitCrystalLight(GameObject*) {}
void vlc_InitLifePool(GameObject*) {}
void vlc_InitRamA(GameObject*) {}
void vlc_InitRam(GameObject*) {}
void vlc_InitFlipper(GameObject*) {}
void vlc_InitPrism3(GameObject*) {}
void vlc_InitPrism4(GameObject*) {}
void vlc_InitLock(GameObject*) {}
void vlc_InitVisionEffect(GameObject*) {}
void vlc_UpdateSwitchLogic(GameObject*) {}
void vlc_RunSwitchRiddleSolved(int) {}
void vlc_RunSwitchDoors(int) {}
void vlc_UpdateBladeWheel(GameObject*) {}
void vlc_RunDungeonArrival(int) {}
void vlc_OnRiddleCrystalRemoved(GameObject*) {}
void vlc_UpdateShachLift(GameObject*) {}
void vlc_UpdateTorchChecker(GameObject*) {}
void vlc_SetupElectricArc(GameObject*, int, int, int, int, int) {}
void vlc_UpdateElectricArc(GameObject*) {}
void vlc_SetupGlowingCoal(GameObject*) {}
void vlc_DrawBallGlow(GameObject*) {}
void vlc_SpawnFlipperBall(int) {}
void vlc_RunArrival(int) {}
