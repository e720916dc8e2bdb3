// tests/fuzz/wav_fuzz.cpp — WAV images of the sound library (PCM and IMA ADPCM).
#include <vector>

#include "compat/mss/wav.h"
#include "foundation/types.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly the bytes of the file, whatever its RIFF size says: a read past them is a fault.
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> image(data, data + size);
    WavSound sound;
    wav_Decode(image.data(), u32(image.size()), &sound);
    return 0;
}
