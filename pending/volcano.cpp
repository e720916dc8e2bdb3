// Placeholders of the volcano module (not built yet): each does the least a caller needs.
#include "regions/volcano/volcano.h"

void vlc_HandleStomp(u8) {}
void vlc_RunStompRule() {}
void vlc_WaitJailRelease(int) {}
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
u8 gVolcanoGearSpinning;
void vlc_RunArrest(int) {}
void vlc_RunWorkerBlast(int) {}
void vlc_RunPipeRepair(int) {}
void vlc_RunGamblerGame(int) {}
void vlc_OpenVillageTrader(int) {}
void vlc_TalkBarterTrader(u8) {}
void vlc_RunCrystalCandidate(int) {}
void vlc_RunMasterFarewell(int) {}
void vlc_PlaceBucketOnScale(int) {}
void vlc_StartFlipperBall(int) {}
void vlc_TouchMonolith(i8) {}
void vlc_RunGuardianRiddle(int) {}
void vlc_RunGuardianReminder(int) {}
void vlc_RunGearLever(int) {}
void vlc_TurnGear(i8) {}
void vlc_RunTorchDoorsClose(int) {}
void vlc_RunTorchesOut(int) {}
void vlc_StartSwitchPlatform(int) {}
void vlc_MountCrystalKey(int) {}
void vlc_RunMoonSolved(int) {}
void vlc_RunOldOneScene(int) {}
void vlc_RunFinale(int) {}
void vlc_RunShachGuards(int) {}
void vlc_RunWyrmBreakthrough(int) {}
void vlc_RunSaveHint(int) {}
void vlc_UpdateShooter1(GameObject*) {}
void vlc_UpdateShooter2(GameObject*) {}
void vlc_UpdateShooter3(GameObject*) {}
void vlc_UpdateShooter4(GameObject*) {}
void vlc_UpdateShooter5(GameObject*) {}
void vlc_UpdateShooter6(GameObject*) {}
void vlc_OnShooterDeath(GameObject*) {}
void vlc_UpdateParrot(GameObject*) {}
void vlc_UpdateButterfly(GameObject*) {}
void vlc_UpdateShachLizard(GameObject*) {}
GameObject* vlc_CreateWyrm2(int, const i32*, const char*, int, const char*) { return nullptr; }
