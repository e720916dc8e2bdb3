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

// The image's RIFF size bounds every chunk; false for anything but PCM 8/16 or IMA ADPCM with
// one or two channels, or an image without sound.
bool wav_Decode(const void* image, WavSound* out);
