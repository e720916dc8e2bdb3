// ui/compass.h — the HUD's compass, radar and cut-scene bars.
#pragma once

#include "foundation/types.h"

extern i32 gRadarTimer;   // ticks the radar is still shown
