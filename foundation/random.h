// foundation/random.h — the game's one pseudo-random sequence, restarted at every map start.
#pragma once

#include "foundation/types.h"

struct RandState {
    u32 a, b;
};

extern RandState gRandState;

void mth_SeedRand();
i32 mth_Rand();                 // 0..32767
i32 mth_RandFromValue(u32 v);   // 0..32767 from v alone; the state is untouched
