// world/camera.cpp — the camera globals every drawer reads.
//
// Until the camera steps are in, the view is a fixed one: heading 0, the default height, distance
// and depth offset, looking at the focus point (which the map change puts on the entry point).
#include "world/camera.h"

#include "foundation/maths.h"

i32 gCameraHeading;
i32 gCameraFocus[3] = {};
i32 gDepthOffset = 3523;
i32 gCameraDistance = 256;
i32 gCameraHeight = 4096;
int gCameraMode;
Matrix gViewMatrix = {};
Matrix gViewRotMatrices[4] = {};
i32 gViewport[4] = { 0, 0, 640, 480 };
int gCutSceneKind;
CamFollower gCutSceneFollower = {};

namespace {

// The four turned views of the current heading, height, distance and depth offset.
void BuildView()
{
    mth_BuildTables();
    for (int k = 0; k < 4; k++) {
        int h = (gCameraHeading + 1024 * k) & 4095;
        i32 f[3] = { gSinCosTable[h].sin, gCameraHeight, gSinCosTable[h].cos };
        const i32 vertical[3] = { 0, 4096, 0 };
        i32 forward[3], right[3], up[3], c[3];
        gm_NormalizeVector(f, forward);
        gm_CrossProduct(forward, vertical, c);
        mth_ShiftDownVector(c, c);
        gm_NormalizeVector(c, right);
        gm_CrossProduct(right, forward, c);
        mth_ShiftDownVector(c, c);
        gm_NormalizeVector(c, up);
        const i32* rows[3] = { right, up, forward };
        Matrix& m = gViewRotMatrices[k];
        for (int r = 0; r < 3; r++)
            for (int col = 0; col < 3; col++) m.m[r * 3 + col] = i16(i64(rows[r][col]) * -gCameraDistance / 4096);
        m.t[0] = 0;
        m.t[1] = 0;
        m.t[2] = gDepthOffset;
    }
    gViewMatrix = gViewRotMatrices[0];
}

[[maybe_unused]] const int sFixedView = (BuildView(), 0);

}   // namespace
