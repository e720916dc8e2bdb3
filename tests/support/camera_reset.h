// tests/support/camera_reset.h — the camera as the program starts it, for tests that must not read
// what an earlier test's scenes left in it.
#pragma once

#include "world/camera.h"

// No cut-scene, the camera held at the origin, heading 0, at its start distance and height.
inline void tst_FreshCamera()
{
    gCameraState = CameraState{};
    gCutSceneKind = cam_CUT_NONE;
    gCameraMode = cam_HOLD;
    gCutSceneFollower = CamFollower{};
    for (i32& c : gCameraFocus) c = 0;
    gCameraHeading = 0;
    gCameraDistance = 256;
    gCameraHeight = 4096;
    gDepthOffset = 3523;
}
