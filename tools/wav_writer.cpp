// tools/wav_writer.cpp — RIFF WAVE images in PCM and the platform's ADPCM form.
#include "tools/wav_writer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/adpcm.h"


// Builds RIFF WAVE images in memory and codes 16-bit samples into 4-bit ADPCM in two variants. The
// file builders prepare chunk bodies and hand them to wavw_Build, which lays them out. Both coders
// keep a predictor and a step index per channel, and each encoder advances that state by running
// its own decoder on the chosen code, so it tracks what a reader will have. The two variants
// compute the difference differently, so their codes are not interchangeable.
Bytes wavw_FmtBody(u16 formatTag, u16 channels, u32 rate, u16 bits)
{
    Bytes b;
    // Whole bytes per frame: 16-bit stereo gives 2 * 16 / 8 = 4. The block ADPCM builder
    // overwrites this field and the byte rate, since its blocks hold many frames.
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
    bw_Raw(out, "RIFF", 4);
    // Placeholder for the size, patched at offset 4 once the chunks are in.
    bw_U32(out, 0);
    bw_Raw(out, "WAVE", 4);
    for (const WavChunk& c : chunks) {
        for (int i = 0; i < 4; i++) bw_U8(out, u8(c.id[i]));
        // The size is that of the body alone: a 3-byte body stores 3 but takes 4 bytes with its
        // pad.
        bw_U32(out, u32(c.body.size()));
        bw_Append(out, c.body);
        if (c.body.size() & 1) bw_U8(out, 0);
    }
    // Leaves out the id and this field. PCM with 4 data bytes makes 12 + 24 + 12 = 48 bytes and
    // stores 40.
    bw_PutU32(out, 4, u32(out.size() - 8));
    return out;
}

Bytes wavw_BuildPcm(u16 channels, u32 rate, u16 bits, const Bytes& data)
{
    return wavw_Build({ { "fmt ", wavw_FmtBody(1, channels, rate, bits) }, { "data", data } });
}

i16 wavw_DecodeAdpcm(WavAdpcmChannel& ch, u32 code)
{
    // The step is read before the index moves, so the index change only affects the next code.
    i32 step = AdpcmStepTable[ch.index];
    ch.index += AdpcmIndexTable[code & 15];
    if (ch.index < 0) ch.index = 0;
    if (ch.index > ADPCM_STEPS - 1) ch.index = ADPCM_STEPS - 1;
    // With a step of 16, code 5 gives 5 * 16 >> 2 = 20 and code 13 gives -20.
    i32 diff = (i32(code & 7) * step) >> 2;
    if (code & 8) diff = -diff;
    ch.predictor += diff;
    // Keeps the predictor in 16-bit range, so the cast on return cannot wrap.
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
        // Each code is tried on a copy, so the real state stays put until the best one is known.
        WavAdpcmChannel trial = ch;
        i32 error = std::abs(wavw_DecodeAdpcm(trial, code) - sample);
        // The strict comparison lets the lowest code win a tie, such as 0 over 8.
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
    // Takes two samples per byte. Writing the bound as i + 1 keeps an empty list from wrapping the
    // unsigned size.
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        // The high nibble must be coded first: in mono both nibbles share state[0], and this is
        // the earlier sample.
        u32 hi = EncodeOne(state[0], samples[i]);
        u32 lo = EncodeOne(state[channels == 2 ? 1 : 0], samples[i + 1]);
        bw_U8(out, (hi << 4) | lo);
    }
    return out;
}

Bytes wavw_BuildAdpcm(u16 channels, u32 rate, const std::vector<i16>& samples)
{
    Bytes fact;
    // Counts frames, not samples, so channels must not be zero.
    bw_U32(fact, u32(samples.size() / channels));
    return wavw_Build({ { "fmt ", wavw_FmtBody(0x11, channels, rate, 4) },
                        { "fact", fact },
                        { "data", wavw_EncodeAdpcm(channels, samples) } });
}

// The standard IMA step: the difference is built from the step's halves.
static i16 ImaDecode(WavAdpcmChannel& ch, u32 code)
{
    // With a step of 16, code 5 gives 2 + 4 + 16 = 22, where wavw_DecodeAdpcm gives 20.
    i32 step = AdpcmStepTable[ch.index];
    i32 diff = step >> 3;
    if (code & 1) diff += step >> 2;
    if (code & 2) diff += step >> 1;
    if (code & 4) diff += step;
    ch.predictor += (code & 8) ? -diff : diff;
    if (ch.predictor < -32768) ch.predictor = -32768;
    if (ch.predictor > 32767) ch.predictor = 32767;
    ch.index += AdpcmIndexTable[code & 15];
    if (ch.index < 0) ch.index = 0;
    if (ch.index > ADPCM_STEPS - 1) ch.index = ADPCM_STEPS - 1;
    return i16(ch.predictor);
}

static u32 ImaEncode(WavAdpcmChannel& ch, i32 sample)
{
    i32 step = AdpcmStepTable[ch.index], diff = sample - ch.predictor;
    u32 code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    // Compares the remainder with the step, its half and its quarter. With a step of 16 and a
    // difference of 22, bit 4 leaves 6, bit 2 fails, and bit 1 completes code 5.
    for (u32 mask = 4; mask; mask >>= 1, step >>= 1)
        if (diff >= step) {
            code |= mask;
            diff -= step;
        }
    ImaDecode(ch, code);
    return code;
}

Bytes wavw_BuildImaAdpcm(u16 channels, u32 rate, const std::vector<i16>& samples, u16 blockAlign)
{
    // A 512-byte block holds 508 * 8 / 4 + 1 = 1017 mono or 505 stereo frames. blockAlign must
    // exceed the 4-byte headers or the unsigned subtraction wraps.
    u32 perBlock = (blockAlign - 4u * channels) * 8 / (4u * channels) + 1;   // frames, header included
    u32 frames = u32(samples.size() / channels);
    Bytes data;
    WavAdpcmChannel ch[2] = { { 0, 0 }, { 0, 0 } };
    for (u32 f = 0; f < frames; f += perBlock) {
        size_t start = data.size();
        for (u32 c = 0; c < channels; c++) {
            // Restarting from the exact sample stops coding error from crossing blocks, while the
            // step index carries over.
            ch[c].predictor = samples[size_t(f) * channels + c];
            bw_U16(data, u16(ch[c].predictor));
            bw_U8(data, u8(ch[c].index));
            bw_U8(data, 0);
        }
        u32 n = std::min(perBlock, frames - f) - 1;   // coded frames after the header
        if (channels == 1) {
            for (u32 i = 0; i < n; i += 2) {
                u32 lo = ImaEncode(ch[0], samples[f + 1 + i]);
                // An odd mono tail leaves the high nibble 0. The last block is not filled up to
                // blockAlign.
                u32 hi = i + 1 < n ? ImaEncode(ch[0], samples[f + 2 + i]) : 0;
                bw_U8(data, lo | hi << 4);
            }
        } else {
            // Stereo goes out in groups of 8 frames, with zero samples filling the last: 10 coded
            // frames take two groups, or 16 bytes.
            for (u32 g = 0; g < n; g += 8)
                for (u32 c = 0; c < 2; c++)
                    for (u32 i = 0; i < 8; i += 2) {
                        auto at = [&](u32 k) { return g + k < n ? samples[size_t(f + 1 + g + k) * 2 + c] : i16(0); };
                        u32 lo = ImaEncode(ch[c], at(i));
                        u32 hi = ImaEncode(ch[c], at(i + 1));
                        bw_U8(data, lo | hi << 4);
                    }
        }
        (void)start;
    }
    Bytes fmt = wavw_FmtBody(0x11, channels, rate, 4);
    // For 44100 Hz mono and 512-byte blocks: 44100 * 512 / 1017 = 22201.
    bw_PutU32(fmt, 8, rate * blockAlign / perBlock);   // byte rate
    fmt[12] = u8(blockAlign), fmt[13] = u8(blockAlign >> 8);
    // Two extension bytes follow, holding the frames per block, so this body is 20 bytes long.
    bw_U16(fmt, 2);
    bw_U16(fmt, perBlock);
    Bytes fact;
    bw_U32(fact, frames);
    return wavw_Build({ { "fmt ", fmt }, { "fact", fact }, { "data", data } });
}

std::vector<i16> wavw_DecodeImaAdpcm(u16 channels, u16 blockAlign, const Bytes& data, u32 frames)
{
    std::vector<i16> out;
    for (size_t at = 0; at + 4u * channels <= data.size() && out.size() < size_t(frames) * channels; at += blockAlign) {
        WavAdpcmChannel ch[2];
        for (u32 c = 0; c < channels; c++) {
            ch[c].predictor = i16(data[at + 4 * c] | data[at + 4 * c + 1] << 8);
            // The stored index restarts the decoder at each block without the previous one.
            ch[c].index = data[at + 4 * c + 2];
            out.push_back(i16(ch[c].predictor));
        }
        // The last block may be shorter than blockAlign.
        size_t end = std::min(data.size(), at + blockAlign);
        for (size_t p = at + 4u * channels; p < end;) {
            if (channels == 1) {
                out.push_back(ImaDecode(ch[0], data[p] & 15));
                out.push_back(ImaDecode(ch[0], data[p] >> 4));
                p++;
            } else {
                if (p + 8 > end) break;
                // One channel's 8 samples arrive before the other's, so both are gathered here
                // before interleaving.
                i16 s[2][8];
                for (u32 c = 0; c < 2; c++)
                    for (u32 i = 0; i < 4; i++) {
                        s[c][2 * i] = ImaDecode(ch[c], data[p + 4 * c + i] & 15);
                        s[c][2 * i + 1] = ImaDecode(ch[c], data[p + 4 * c + i] >> 4);
                    }
                for (int i = 0; i < 8; i++) out.push_back(s[0][i]), out.push_back(s[1][i]);
                p += 8;
            }
        }
    }
    // Drops the filler codes: 4 mono frames are a header sample and two bytes, which decode to 5
    // samples.
    if (out.size() > size_t(frames) * channels) out.resize(size_t(frames) * channels);
    return out;
}
