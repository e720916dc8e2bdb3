// regions/volcano/flash.cpp — the camera's jump to a point while the screen is faded out, shared by
// the village's departures and the outer volcano's scenes.
#include "regions/volcano/volcano.h"
#include "world/camera.h"

i32 gVolcanoFlashPoint[3];

void vlc_MoveCameraToFlash(int heading) { cam_MoveTo(gVolcanoFlashPoint, heading, 1, 1); }
