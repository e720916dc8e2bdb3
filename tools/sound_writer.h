// tools/sound_writer.h — sound banks (SFX\<bank>.SBK) and the generated sounds of the sample data.
#pragma once

#include <string>
#include <vector>

#include "tools/archive_writer.h"

struct SoundDesc {
    std::string name;   // up to 31 characters
    std::vector<i16> pcm;
    u8 loop = 0;
    i8 duration = 0;   // 1/30 s
    u16 rate = 22050;
    i8 volume = 127;
    i8 param = 64;
    i8 priority = 5;
    u8 maxInstances = 4;
    u8 live = 0;   // should be 0 in a file
    u32 minDistance = 8192;
    u32 occlusionRadius = 0;
};

// u32 count, the 56-byte records, then every sound's 16-bit samples back to back.
Bytes sndw_BuildBank(const std::vector<SoundDesc>& sounds);
// A sine tone of hz with a short fade at both ends, and a burst of noise (fixed seed).
std::vector<i16> sndw_Tone(u32 rate, int hz, int ms, int amplitude);
std::vector<i16> sndw_Noise(u32 rate, int ms, int amplitude, u32 seed);
// A sound of the sample banks: the duration byte follows the length.
SoundDesc sndw_Sound(const char* name, std::vector<i16> pcm, u16 rate);

// The banks of the sample data: the starting town's DREAMER and the title's QH_SM.
std::vector<SoundDesc> sndw_SampleTownSounds();
std::vector<SoundDesc> sndw_SampleMenuSounds();
