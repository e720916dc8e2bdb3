// foundation/units.cpp — the frame step word, which the shell's frame timer writes.
#include "foundation/units.h"

i32 gFrameStep = 4096;
