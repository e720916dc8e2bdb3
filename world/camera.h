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

constexpr i32 CAM_PROGRESS_END = 32768;   // tweens, zooms, turns and shakes run from 0 to this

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

// Point-and-heading tween.
struct CamTween {
    i32 startPoint[3];
    i32 targetPoint[3];
    i32 startHeading;
    i32 targetHeading;
    i16 headingDelta;   // -2048..2048
    i32 pointSpeed;     // progress per frame step of 4096
    i32 headingSpeed;
    i32 pointProgress;
    i32 headingProgress;
    u8 done = 1;
    u8 animate;   // 0: jump at once
};

struct CamZoom {
    i32 startHeight, heightDelta;
    i32 startDistance, distanceDelta;
    i32 speed, progress;
    u8 done = 1;
};

struct CamTurn {
    i32 startHeading;
    i32 headingDelta;   // not wrapped: a turn by degrees may go round more than once
    i32 speed, progress;
    u8 done = 1;
};

struct CamShake {
    i32 ampY, ampXZ;
    i32 speed, progress;
    u8 done = 1;
    i32 offset[3];   // each between 0 and half the current amplitude
};

// The cut-scene part of the camera; the view part is the globals below.
struct CameraState {
    i32 savedHeight = 4096, savedDistance = 256;   // taken when a cut-scene starts
    i32 freeOffset;                                // vertical offset of a free cut-scene
    CamTween tween;
    CamZoom zoom;
    CamTurn turn;
    CamShake cutShake;   // stepped by cam_Update
    CamShake shake;      // stepped by cam_SetupView, in and outside cut-scenes
    const i32* target;   // an object's position or the saved focus; null: none
    i32 chasePoint[3];
    i32 chaseSpeed;
    i32 chaseLimit = 256;            // until the first cam_ChaseObject, then 800
    i32 followXZ = 5, followY = 8;   // spring divisors of the next chase or follow
    i32 savedFocus[3];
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
extern CameraState gCameraState;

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
