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

// A region's bank: the menu sounds, the footsteps and the tools every region has, then the
// region's own (addOwn, or none), then the hero's weapons and spells.
std::vector<SoundDesc> sndw_RegionSounds(void (*addOwn)(std::vector<SoundDesc>&));
// The banks of the sample data: the starting town's DREAMER and the title's QH_SM.
std::vector<SoundDesc> sndw_SampleTownSounds();
std::vector<SoundDesc> sndw_SampleMenuSounds();

// A file of the sample data: its name below the data folder (with '/') and its bytes.
struct DataFile {
    std::string name;
    Bytes bytes;
};

// Notes of hz (0 = a rest), each ms long, one after the other.
std::vector<i16> sndw_Melody(u32 rate, const std::vector<int>& hz, int ms, int amplitude);
// The music list of the sample data: comments, lower case, records split over lines, a repeated
// name, and region 1's maps with music, bank and reverb.
std::string sndw_SampleMusicList();
// MUS/<name>.WAV for every track of that list (one in IMA ADPCM, the others PCM).
std::vector<DataFile> sndw_SampleTracks();
// The music list's lines for every map of regions 2 to 8, drawn from the map tables: the region's
// track, the bank the map loads (its set's), reverb in interiors and caves; and MUS/<name>.WAV
// for each region's track, short tunes in IMA ADPCM.
std::string sndw_RegionMapMusicList();
std::vector<DataFile> sndw_RegionMapTracks();

struct SpeechClipDesc {
    std::string name;   // the text key, up to 31 characters
    Bytes wav;          // the clip's WAV image, before scrambling
};
// u32 count, 40-byte entries {name, offset from the directory's end, size}, then the clips, each
// XORed with a running key that starts at key.
Bytes sndw_BuildSpeechPack(const std::vector<SpeechClipDesc>& clips, u8 key);
// A spoken line's WAV image: a few syllables (hz) of falling and rising pitch.
Bytes sndw_Voice(std::vector<int> syllables);
// SPC/DREAMER.PCK: a clip for each of the town's conversation keys.
Bytes sndw_SampleSpeechPack();
