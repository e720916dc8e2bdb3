// world/camera.h — the camera every drawer uses and the cut-scene protocol.
#pragma once

#include "foundation/types.h"

extern i32 gCameraHeading;   // 12-bit heading

constexpr int cam_CUT_NONE = 0;
constexpr int cam_CUT_SCRIPT = 1;
constexpr int cam_CUT_FREE = 2;
constexpr int cam_HOLD = 0;
constexpr int cam_TWEEN = 1;
constexpr int cam_CHASE = 2;
constexpr int cam_FOLLOW = 3;

// A three-axis follow spring.
struct CamFollower {
    i32 position[3];
    i32 velocity[3];
    i32 sampledTarget[3];
    i32 desiredVelocity[3];
    i32 divisor[3];
    i32 accelDivisor[3];   // 0: the velocity takes the desired velocity at once
    u8 samplePeriod;
    u8 stepCounter;
};

extern i32 gCameraFocus[3];
extern i32 gDepthOffset;
extern i32 gCameraDistance;
extern i32 gCameraHeight;
extern int gCameraMode;              // cam_HOLD, cam_TWEEN, cam_CHASE, cam_FOLLOW
extern Matrix gViewMatrix;           // the shared view matrix the drawers reload after their own models
extern Matrix gViewRotMatrices[4];   // the view turned by 0, 1024, 2048 and 3072 about the vertical
extern i32 gViewport[4];             // x, y, width, height: the culling rectangle
extern int gCutSceneKind;
extern CamFollower gCutSceneFollower;

void cam_SetFocus(const i32 point[3]);
void cam_SetYaw(int yaw);
void cam_SetDistance(int distance);
void cam_SetHeight(int height);
void cam_SetViewport(int x, int y, int width, int height);
void cam_SetupView();
void cam_Shake(int ampY, int ampXZ, int frames);
void cam_GetAngleDelta(i16 from, i16 to, i16* out);
void cam_BeginCutScene();
void cam_BeginFreeCutScene(int yOffset);
void cam_EndCutScene();
void cam_Update();
void cam_MoveTo(const i32 point[3], int yawDeg, int framesPos, int framesYaw);
void cam_MoveToObject(const char* name, int yawDeg, int framesPos, int framesYaw);
void cam_MoveToHero(int framesPos, int framesYaw);
void cam_ZoomTo(int height, int distance, int frames);
void cam_ZoomBack(int frames);
void cam_TurnTo(int yawDeg, int frames);
void cam_TurnBy(int deg, int frames);
void cam_TurnBehindHero(int frames);
void cam_ShakeCutScene(int ampY, int ampXZ, int frames);
void cam_SaveFocus();
void cam_ChaseSavedFocus();
void cam_SetFollowDamping(int xz, int y);
void cam_ChaseObject(const char* name);
void cam_FollowHero();
void cam_ResetFollower(CamFollower* f, const i32 pos[3], const i32 vel[3]);
void cam_UpdateFollower(CamFollower* f, const i32 target[3], i32 out[3], int deadZone);
