// tools/wav_writer.cpp — RIFF WAVE images in PCM and the platform's ADPCM form.
#include "tools/wav_writer.h"

#include <cstdlib>
#include <cstring>

static const i32 kStepTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767,
};
static const i32 kIndexTable[16] = { -1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8 };

Bytes wavw_FmtBody(u16 formatTag, u16 channels, u32 rate, u16 bits)
{
    Bytes b;
    u32 align = u32(channels) * bits / 8;
    bw_U16(b, formatTag);
    bw_U16(b, channels);
    bw_U32(b, rate);
    bw_U32(b, align * rate);
    bw_U16(b, align);
    bw_U16(b, bits);
    return b;
}

Bytes wavw_Build(const std::vector<WavChunk>& chunks)
{
    Bytes out;
    out.insert(out.end(), { 'R', 'I', 'F', 'F' });
    bw_U32(out, 0);
    out.insert(out.end(), { 'W', 'A', 'V', 'E' });
    for (const WavChunk& c : chunks) {
        for (int i = 0; i < 4; i++) bw_U8(out, u8(c.id[i]));
        bw_U32(out, u32(c.body.size()));
        bw_Append(out, c.body);
        if (c.body.size() & 1) bw_U8(out, 0);
    }
    bw_PutU32(out, 4, u32(out.size() - 8));
    return out;
}

Bytes wavw_BuildPcm(u16 channels, u32 rate, u16 bits, const Bytes& data)
{
    return wavw_Build({ { "fmt ", wavw_FmtBody(1, channels, rate, bits) }, { "data", data } });
}

i16 wavw_DecodeAdpcm(WavAdpcmChannel& ch, u32 code)
{
    i32 step = kStepTable[ch.index];
    ch.index += kIndexTable[code & 15];
    if (ch.index < 0) ch.index = 0;
    if (ch.index > 88) ch.index = 88;
    i32 diff = (i32(code & 7) * step) >> 2;
    if (code & 8) diff = -diff;
    ch.predictor += diff;
    if (ch.predictor < -32768) ch.predictor = -32768;
    if (ch.predictor > 32767) ch.predictor = 32767;
    return i16(ch.predictor);
}

// The code whose decoded sample lies nearest the wanted one.
static u32 EncodeOne(WavAdpcmChannel& ch, i32 sample)
{
    u32 best = 0;
    i32 bestError = 0x7FFFFFFF;
    for (u32 code = 0; code < 16; code++) {
        WavAdpcmChannel trial = ch;
        i32 error = std::abs(wavw_DecodeAdpcm(trial, code) - sample);
        if (error < bestError) {
            bestError = error;
            best = code;
        }
    }
    wavw_DecodeAdpcm(ch, best);
    return best;
}

Bytes wavw_EncodeAdpcm(u16 channels, const std::vector<i16>& samples)
{
    Bytes out;
    WavAdpcmChannel state[2] = { { 0, 0 }, { 0, 0 } };
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        u32 hi = EncodeOne(state[0], samples[i]);
        u32 lo = EncodeOne(state[channels == 2 ? 1 : 0], samples[i + 1]);
        bw_U8(out, (hi << 4) | lo);
    }
    return out;
}

Bytes wavw_BuildAdpcm(u16 channels, u32 rate, const std::vector<i16>& samples)
{
    Bytes fact;
    bw_U32(fact, u32(samples.size() / channels));
    return wavw_Build({ { "fmt ", wavw_FmtBody(0x11, channels, rate, 4) },
                        { "fact", fact },
                        { "data", wavw_EncodeAdpcm(channels, samples) } });
}
