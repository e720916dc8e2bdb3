// tests/fuzz/wav_fuzz.cpp — WAV images of the sound library (PCM and IMA ADPCM).
#include <cstring>
#include <vector>

#include "compat/mss/wav.h"
#include "foundation/types.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An image in memory carries no length but its RIFF size, which the caller's buffer holds.
    if (size < 12) return 0;
    u32 riff = u32(data[4]) | u32(data[5]) << 8 | u32(data[6]) << 16 | u32(data[7]) << 24;
    if (u64(riff) + 8 > (1u << 20)) return 0;
    std::vector<uint8_t> image(size > riff + 8u ? size : riff + 8u, 0);
    std::memcpy(image.data(), data, size);
    WavSound sound;
    wav_Decode(image.data(), &sound);
    return 0;
}
