// audio/sound.h — sound banks and the pool of sound channels.
#pragma once

#include <cstdio>

#include "foundation/types.h"

struct SoundEntry;
struct SoundChannel;

constexpr int SOUND_CHANNELS = 25;
constexpr u32 sndf_2D = 8;   // play without a position

extern SoundEntry* gSoundTable;
extern int gSoundCount;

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
