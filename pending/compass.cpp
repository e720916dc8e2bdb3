// Placeholders of the compass module (not built yet): each does the least a caller needs.
#include "ui/compass.h"

i32 gRadarTimer;
