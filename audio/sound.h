// audio/sound.h — sound banks and the pool of sound channels.
#pragma once

#include <cstdio>

#include "foundation/types.h"

constexpr int SOUND_CHANNELS = 25;   // the game uses the first n2D + n3D
constexpr int SOUND_MAX_SOUNDS = 256;
constexpr u32 SOUND_PCM_SIZE = 2097152;
constexpr int SOUND_ENTRY_SIZE = 56;

// Channel flags; callers pass sndf_3D, sndf_2D, sndf_AT_LISTENER and sndf_2D | sndf_DRIFT.
constexpr u16 sndf_ACTIVE = 0x0001;
constexpr u16 sndf_START = 0x0002;
constexpr u32 sndf_3D = 0x0004;
constexpr u32 sndf_2D = 0x0008;
constexpr u32 sndf_AT_LISTENER = 0x0010;
constexpr u32 sndf_DRIFT = 0x0020;
constexpr u16 sndf_MOVED = 0x0800;
constexpr u16 sndf_DISTANCE = 0x1000;
constexpr u16 sndf_PARAM = 0x2000;
constexpr u16 sndf_VOLUME = 0x4000;
constexpr u16 sndf_PITCH = 0x8000;

// One sound of the bank: the same 56 bytes in the file and in memory.
struct SoundEntry {
    char name[32];
    u32 length;    // samples
    u8 loop;       // non-zero: loops until stopped
    i8 duration;   // 1/30 s, of a non-looping sound
    u16 rate;      // Hz
    i8 volume;     // 0..127
    i8 param;      // default pan of a 2-D sound
    i8 priority;   // a higher value wins
    u8 maxInstances;
    u8 live;   // counted at run time
    u8 unused[3];
    u32 minDistance;       // world units
    u32 occlusionRadius;   // world units, halved when used
};
static_assert(sizeof(SoundEntry) == SOUND_ENTRY_SIZE);

struct SoundChannel {
    i32 position[3];
    i32 previous[3];
    u32 distance;
    SoundChannel** owner;
    i32 voice;
    u16 flags;
    i16 pitch;       // 4096 = the sound's own rate
    i16 remaining;   // ticks of 1/480 s
    u8 sound;
    i8 volume;
    i8 param;
    u8 priority;
    u8 unused[2];
    u32 phases[3];   // pitch, volume, pan of a drifting 2-D sound
};

extern SoundEntry* gSoundTable;
extern int gSoundCount;
extern const i16* gSoundSamples[SOUND_MAX_SOUNDS];
extern SoundChannel gSoundChannels[SOUND_CHANNELS];
extern int gSoundKindSize[2];   // 2-D, 3-D
extern int gSoundKindLive[2];
extern int gEffectsVolume, gMusicVolume, gSpeechVolume;

void snd_LoadBank(FILE* f);
void snd_LoadSoundTable(FILE* f);
void snd_AttachBankSamples();
void snd_CleanUp();
int snd_FindSound(const char* name);
void snd_InitChannels(int n2D, int n3D);
SoundChannel* snd_PlaySound(int index, i16 pitch, int volume, int param, u32 flags, const i32 pos[3],
                            SoundChannel** handle);
void snd_ModifyChannel(SoundChannel* ch, i16 pitch, int volume, int param);
void snd_StopChannel(SoundChannel* ch);
void snd_MoveChannel(SoundChannel* ch, const i32 pos[3]);
int snd_IsLooping(SoundChannel* ch);
void snd_StopAll();
void snd_StopLoops();
void snd_SetVolumes(int effects, int music, int speech);
void snd_SetChannelDistance(SoundChannel* ch, u32 distance);
void snd_Nop(int value);
