// foundation/random.cpp — the add-with-carry generator of the whole game.
#include "foundation/random.h"

namespace {

constexpr u32 kStartA = 0x5324879F;
constexpr u32 kStartB = 0xB78D0945;

// a + b with the carry out of bit 31 added back in (end-around carry).
u32 AddEndAround(u32 a, u32 b)
{
    u64 sum = static_cast<u64>(a) + b;
    return static_cast<u32>(sum) + static_cast<u32>(sum >> 32);
}

}   // namespace

RandState gRandState = { kStartA, kStartB };

void mth_SeedRand() { gRandState = { kStartA, kStartB }; }

i32 mth_Rand()
{
    u32 s = AddEndAround(gRandState.a, gRandState.b);
    gRandState.b = gRandState.a;
    gRandState.a = s;
    return static_cast<i32>((s >> 6) & 0x7FFF);
}

i32 mth_RandFromValue(u32 v) { return static_cast<i32>((AddEndAround(v, kStartB) >> 6) & 0x7FFF); }
