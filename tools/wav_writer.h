// tools/wav_writer.h — RIFF WAVE images: plain PCM, and the platform's own 4-bit ADPCM form (a "fact"
// chunk marks it; no block headers; one byte holds the codes of channels 1 and 2, or two
// consecutive codes of a mono file, high nibble first).
#pragma once

#include "tools/archive_writer.h"

// A chunk for the image: four-character id and its body.
struct WavChunk {
    char id[5];
    Bytes body;
};

// "fmt " body of 16 bytes: format tag, channels, rate, byte rate, block alignment, bits per sample.
Bytes wavw_FmtBody(u16 formatTag, u16 channels, u32 rate, u16 bits);
// RIFF, size, WAVE, then the chunks in order (an odd body gets its pad byte).
Bytes wavw_Build(const std::vector<WavChunk>& chunks);
// A PCM file: "fmt " and "data".
Bytes wavw_BuildPcm(u16 channels, u32 rate, u16 bits, const Bytes& data);

// The ADPCM coder state of one channel.
struct WavAdpcmChannel {
    i32 predictor;
    i32 index;
};
// Decodes one 4-bit code, as the platform's stream reader does; returns the output sample.
i16 wavw_DecodeAdpcm(WavAdpcmChannel& channel, u32 code);
// Encodes interleaved 16-bit frames (an even count for mono) into ADPCM bytes.
Bytes wavw_EncodeAdpcm(u16 channels, const std::vector<i16>& samples);
// An ADPCM file: "fmt " with 4 bits per sample, "fact" (the frame count), "data".
Bytes wavw_BuildAdpcm(u16 channels, u32 rate, const std::vector<i16>& samples);

// The standard IMA ADPCM file (format 0x11 with blocks): each block of blockAlign bytes starts,
// per channel, with the first sample and the step index, then 4-bit codes (mono: low nibble
// first; stereo: 4 bytes of one channel, then 4 of the other). samples are interleaved frames.
Bytes wavw_BuildImaAdpcm(u16 channels, u32 rate, const std::vector<i16>& samples, u16 blockAlign = 512);
// Decodes such a file's data the way a reader must (for the tests): interleaved 16-bit frames.
std::vector<i16> wavw_DecodeImaAdpcm(u16 channels, u16 blockAlign, const Bytes& data, u32 frames);
