// compat/mss/wav.h — decoding WAV images for the sound-library stand-in (inside compat only).
#pragma once

#include <cstdint>
#include <vector>

struct WavSound {
    int channels;
    int bits;   // 8 (unsigned) or 16
    std::uint32_t rate;
    std::vector<std::uint8_t> pcm;
};

// Reads no further than `bytes` (the image's RIFF size, when smaller, bounds the chunks further);
// false for an image under 12 bytes, anything but PCM 8/16 or IMA ADPCM with one or two channels,
// or an image without sound.
bool wav_Decode(const void* image, std::uint32_t bytes, WavSound* out);
