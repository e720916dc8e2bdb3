// tools/sound_writer.cpp — sound banks of tones and noise.
#include "tools/sound_writer.h"

#include <cmath>

Bytes sndw_BuildBank(const std::vector<SoundDesc>& sounds)
{
    Bytes out;
    bw_U32(out, u32(sounds.size()));
    for (const SoundDesc& s : sounds) {
        bw_Name(out, s.name.c_str(), 32);
        bw_U32(out, u32(s.pcm.size()));
        bw_U8(out, s.loop);
        bw_U8(out, u8(s.duration));
        bw_U16(out, s.rate);
        bw_U8(out, u8(s.volume));
        bw_U8(out, u8(s.param));
        bw_U8(out, u8(s.priority));
        bw_U8(out, s.maxInstances);
        bw_U8(out, s.live);
        bw_Zero(out, 3);
        bw_U32(out, s.minDistance);
        bw_U32(out, s.occlusionRadius);
    }
    for (const SoundDesc& s : sounds)
        for (i16 v : s.pcm) bw_U16(out, u16(v));
    return out;
}

std::vector<i16> sndw_Tone(u32 rate, int hz, int ms, int amplitude)
{
    size_t n = size_t(rate) * ms / 1000, fade = rate / 200;
    std::vector<i16> pcm(n);
    for (size_t i = 0; i < n; i++) {
        double edge = std::min<double>(1.0, double(std::min(i, n - 1 - i)) / double(fade ? fade : 1));
        pcm[i] = i16(std::lround(amplitude * edge * std::sin(2.0 * 3.14159265358979 * hz * double(i) / rate)));
    }
    return pcm;
}

std::vector<i16> sndw_Noise(u32 rate, int ms, int amplitude, u32 seed)
{
    size_t n = size_t(rate) * ms / 1000;
    std::vector<i16> pcm(n);
    u32 x = seed ? seed : 1;
    for (size_t i = 0; i < n; i++) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        double envelope = 1.0 - double(i) / double(n);
        pcm[i] = i16(std::lround((double(x & 0xFFFF) / 32768.0 - 1.0) * amplitude * envelope));
    }
    return pcm;
}

SoundDesc sndw_Sound(const char* name, std::vector<i16> pcm, u16 rate)
{
    SoundDesc s;
    s.name = name;
    s.rate = rate;
    size_t frames30 = (pcm.size() * 30 + rate - 1) / rate;   // whole 1/30 s, rounded up
    s.duration = i8(frames30 > 127 ? 127 : frames30);
    s.pcm = std::move(pcm);
    return s;
}

// The menu sounds: short rising and falling tones.
static void AddMenuSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    out.push_back(sndw_Sound("MENU_ON", sndw_Tone(r, 660, 120, 9000), r));
    out.push_back(sndw_Sound("MENU_OFF", sndw_Tone(r, 440, 120, 9000), r));
    out.push_back(sndw_Sound("MENU_SELECT", sndw_Tone(r, 880, 60, 8000), r));
    out.push_back(sndw_Sound("MENU_POSITIVE", sndw_Tone(r, 990, 180, 8000), r));
    out.push_back(sndw_Sound("MENU_NEGATIVE", sndw_Tone(r, 220, 180, 8000), r));
}

std::vector<SoundDesc> sndw_SampleTownSounds()
{
    const u16 r = 22050;
    std::vector<SoundDesc> out;
    AddMenuSounds(out);
    // Footsteps of the town's materials: short noise bursts of different colour.
    const char* steps[] = { "DIRT1", "GRASS1", "WOOD1", "STONE1", "SAND_DRY1", "WATER1", "WATER_HIT", "WATER_OUT" };
    u32 seed = 17;
    for (const char* name : steps) {
        SoundDesc s = sndw_Sound(name, sndw_Noise(r, 90, 6000, seed++), r);
        s.maxInstances = 2;
        s.priority = 3;
        out.push_back(s);
    }
    SoundDesc tick = sndw_Sound("BOMBTICK", sndw_Tone(r, 1200, 40, 9000), r);
    out.push_back(tick);
    // The town's ambience: a bird call that an emitter repeats, and the fountain's loop.
    SoundDesc bird = sndw_Sound("AMB_BIRD", sndw_Tone(r, 2200, 250, 7000), r);
    bird.minDistance = 16384;
    bird.occlusionRadius = 2048;
    bird.priority = 2;
    out.push_back(bird);
    SoundDesc fountain = sndw_Sound("AMB_FOUNTAIN", sndw_Noise(r, 1000, 3000, 99), r);
    fountain.loop = 1;
    fountain.minDistance = 12288;
    fountain.priority = 2;
    out.push_back(fountain);
    return out;
}

std::vector<SoundDesc> sndw_SampleMenuSounds()
{
    std::vector<SoundDesc> out;
    AddMenuSounds(out);
    return out;
}
