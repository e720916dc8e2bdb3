// Placeholders of the camera (not built yet).
#include "world/camera.h"

// Accepts the camera calls of play and cut-scenes and drops their arguments, so no focus, yaw or
// viewport is kept from one call to the next. Only cam_GetAngleDelta hands something back.
void cam_SetFocus(const i32[3]) {}
void cam_SetYaw(int) {}
void cam_SetDistance(int) {}
void cam_SetHeight(int) {}
void cam_SetViewport(int, int, int, int) {}
void cam_SetupView() {}
void cam_Shake(int, int, int) {}
// Gives 0 whatever the angles: 100 and 300 yield the same as 100 and 100. out is written
// unchecked, so it must not be null.
void cam_GetAngleDelta(i16, i16, i16* out) { *out = 0; }
void cam_BeginCutScene() {}
void cam_BeginFreeCutScene(int) {}
void cam_EndCutScene() {}
void cam_Update() {}
void cam_MoveTo(const i32[3], int, int, int) {}
void cam_MoveToObject(const char*, int, int, int) {}
void cam_MoveToHero(int, int) {}
void cam_ZoomTo(int, int, int) {}
void cam_ZoomBack(int) {}
void cam_TurnTo(int, int) {}
void cam_TurnBy(int, int) {}
void cam_TurnBehindHero(int) {}
void cam_ShakeCutScene(int, int, int) {}
void cam_SaveFocus() {}
void cam_ChaseSavedFocus() {}
void cam_SetFollowDamping(int, int) {}
void cam_ChaseObject(const char*) {}
void cam_FollowHero() {}
void cam_ResetFollower(CamFollower*, const i32[3], const i32[3]) {}
void cam_UpdateFollower(CamFollower*, const i32[3], i32[3], int) {}
