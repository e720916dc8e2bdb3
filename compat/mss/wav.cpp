// compat/mss/wav.cpp — WAV images in memory, decoded for the sample handles: PCM 8 and 16 bit and
// IMA ADPCM (4-bit, blocks with a predictor and step index per channel), mono or stereo.
#include "compat/mss/wav.h"

#include <cstring>

#include "foundation/adpcm.h"

namespace {

// Built from single bytes, so the image needs no alignment and the host's byte order does not
// matter. The top byte is made unsigned before its shift: as an int, a byte of 128 or more would
// be shifted into the sign bit.
std::uint32_t Get32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t Get16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

struct ImaChannel {
    int predictor;
    int index;
};

// Turns one 4-bit code into the channel's next sample. With a step of 16, code 5 gives 2 + 4 + 16
// = 22, added to the predictor; code 13 has bit 3 set as well and subtracts the same 22. The step
// is read before the index moves, and the clamped index keeps the next call's table lookup in
// range.
std::int16_t ImaStep(ImaChannel& c, int code)
{
    int step = AdpcmStepTable[c.index];
    int diff = step >> 3;
    if (code & 1) diff += step >> 2;
    if (code & 2) diff += step >> 1;
    if (code & 4) diff += step;
    c.predictor += (code & 8) ? -diff : diff;
    if (c.predictor > 32767) c.predictor = 32767;
    if (c.predictor < -32768) c.predictor = -32768;
    c.index += AdpcmIndexTable[code];
    if (c.index < 0) c.index = 0;
    if (c.index > ADPCM_STEPS - 1) c.index = ADPCM_STEPS - 1;
    return std::int16_t(c.predictor);
}

void Put16(std::vector<std::uint8_t>& out, std::int16_t v)
{
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t((v >> 8) & 0xFF));
}

// Decodes whole and partial blocks; a block too short for its headers ends the data.
bool DecodeIma(const std::uint8_t* data, std::uint32_t size, int channels, std::uint32_t blockAlign,
               std::uint32_t frameLimit, std::vector<std::uint8_t>& out)
{
    // Also turns away a block size of 0, with which the loop below would never advance.
    if (blockAlign < 4u * channels || blockAlign % (4u * channels)) return false;
    std::uint32_t frames = 0;
    for (std::uint32_t at = 0; at < size && frames < frameLimit; at += blockAlign) {
        std::uint32_t bytes = size - at < blockAlign ? size - at : blockAlign;
        if (bytes < 4u * channels) break;
        const std::uint8_t* b = data + at;
        ImaChannel ch[2];
        // The header is 4 bytes per channel: a signed 16-bit predictor, the step index and a byte
        // that is not read. The index comes from the image, so it is cut to the table's last entry
        // before ImaStep uses it.
        for (int c = 0; c < channels; c++) {
            ch[c].predictor = std::int16_t(Get16(b + 4 * c));
            ch[c].index = b[4 * c + 2] > ADPCM_STEPS - 1 ? ADPCM_STEPS - 1 : b[4 * c + 2];
        }
        // The header's predictor is itself the block's first frame. A mono block of 256 bytes
        // therefore makes 1 + 252 * 2 = 505 frames.
        for (int c = 0; c < channels; c++) Put16(out, std::int16_t(ch[c].predictor));
        frames++;
        const std::uint8_t* p = b + 4 * channels;
        std::uint32_t left = bytes - 4 * channels;
        if (channels == 1) {
            for (std::uint32_t i = 0; i < left && frames < frameLimit; i++) {
                Put16(out, ImaStep(ch[0], p[i] & 15));
                // The limit can fall between the two codes of a byte, low half first. With 2
                // frames allowed, the header and the low half fill them and the high half is
                // dropped.
                if (++frames >= frameLimit) break;
                Put16(out, ImaStep(ch[0], p[i] >> 4));
                frames++;
            }
        } else {
            // Groups of 4 bytes per channel: 8 samples of the left, then 8 of the right.
            for (std::uint32_t g = 0; g + 8 <= left; g += 8) {
                std::int16_t s[2][8];
                for (int c = 0; c < 2; c++)
                    for (int i = 0; i < 4; i++) {
                        std::uint8_t v = p[g + 4 * c + i];
                        s[c][2 * i] = ImaStep(ch[c], v & 15);
                        s[c][2 * i + 1] = ImaStep(ch[c], v >> 4);
                    }
                for (int i = 0; i < 8 && frames < frameLimit; i++, frames++) {
                    Put16(out, s[0][i]);
                    Put16(out, s[1][i]);
                }
            }
        }
    }
    return !out.empty();
}

}   // namespace

// Finds the chunks first and decodes after the walk, so "fact" may stand before or after "data".
// The samples are copied into out->pcm, which does not point into the image. A false result can
// still leave channels, rate and bits filled in, so callers go by the return value.
bool wav_Decode(const void* image, std::uint32_t bytes, WavSound* out)
{
    *out = {};
    const std::uint8_t* p = static_cast<const std::uint8_t*>(image);
    if (!p || bytes < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return false;
    std::uint32_t riff = Get32(p + 4);
    if (riff < 4) return false;
    // A RIFF size past the bytes handed over is cut to them: the file ends there.
    std::uint32_t end = riff > bytes - 8 ? bytes : riff + 8;
    const std::uint8_t *fmt = nullptr, *data = nullptr;
    std::uint32_t fmtSize = 0, dataSize = 0, factFrames = 0xFFFFFFFFu;
    for (std::uint32_t at = 12; at + 8 <= end;) {
        std::uint32_t size = Get32(p + at + 4);
        const std::uint8_t* body = p + at + 8;
        std::uint32_t room = end - (at + 8);
        if (size > room) size = room;   // a chunk cut by the file's end keeps what is there
        if (!std::memcmp(p + at, "fmt ", 4))
            fmt = body, fmtSize = size;
        else if (!std::memcmp(p + at, "data", 4))
            data = body, dataSize = size;
        else if (!std::memcmp(p + at, "fact", 4) && size >= 4)
            factFrames = Get32(body);
        // An odd-sized chunk is followed by a pad byte: size 5 moves on by 8 + 5 + 1 = 14. When an
        // id occurs twice, the later chunk replaces the earlier one.
        at += 8 + size + (size & 1);
    }
    if (!fmt || fmtSize < 16 || !data) return false;
    std::uint16_t tag = Get16(fmt), channels = Get16(fmt + 2), blockAlign = Get16(fmt + 12), bits = Get16(fmt + 14);
    std::uint32_t rate = Get32(fmt + 4);
    if (channels < 1 || channels > 2 || rate < 1000 || rate > 200000) return false;
    out->channels = channels;
    out->rate = rate;
    if (tag == 1) {
        if (bits != 8 && bits != 16) return false;
        std::uint32_t frame = channels * bits / 8;
        // Drops a cut last frame: 10 bytes of 16-bit stereo, at 4 bytes a frame, become 8.
        dataSize -= dataSize % frame;
        out->bits = bits;
        out->pcm.assign(data, data + dataSize);
        return !out->pcm.empty();
    }
    if (tag == 0x11 && bits == 4) {
        out->bits = 16;
        // Without a "fact" chunk the limit is still all ones, so the length of the data alone ends
        // the decoding.
        return DecodeIma(data, dataSize, channels, blockAlign, factFrames, out->pcm);
    }
    return false;
}
