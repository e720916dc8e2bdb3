// audio/voice.h — the voice layer over the sound library: 2-D and 3-D voices and two streams.
#pragma once

#include "foundation/types.h"

// Offers sound output as a cycle of preparing, adjusting and starting. snd_OpenDriver comes first
// and fixes how many channels are 2-D and 3-D. Prepared voices and new streams wait until
// snd_StartPendingVoices, while the setters act on a channel's voice directly. snd_UpdateStreams
// has to be called repeatedly, or fades stand still and interrupted music doesn't return.
struct SoundChannel;
struct IDirectSound;

constexpr int STREAM_MUSIC = 0;
constexpr int STREAM_SPEECH = 1;

void snd_OpenDriver(int n2D, int n3D);
void snd_CloseDriver();
IDirectSound* snd_GetDirectSound();
void snd_SetRoomEffect();
void snd_SetReverbLevel(int level);
void snd_SetMasterVolume(int volume);
void snd_ResetPendingStarts();

void snd_SetListenerPosition(const i32 pos[3]);
void snd_SetListenerOrientation(const i32 face[3], const i32 up[3]);
SoundChannel* snd_Prepare3DVoice(SoundChannel* channel, int sound, const i32 pos[3]);
void snd_Stop3DVoice(SoundChannel* channel);
void snd_SetVoicePosition(SoundChannel* channel, const i32 pos[3]);
void snd_SetVoiceVelocity(SoundChannel* channel, const i32 vel[3]);
void snd_SetVoiceOcclusion(SoundChannel* channel, int value);
void snd_SetVoiceEffectsLevel(SoundChannel* channel, int level);
void snd_Set3DVoiceVolume(SoundChannel* channel, int volume);
void snd_Set3DVoiceRate(SoundChannel* channel, int rate);
void snd_SetVoiceDistances(SoundChannel* channel, int minimum);
void snd_SetVoiceObstruction(SoundChannel* channel, int value);

SoundChannel* snd_Prepare2DVoice(SoundChannel* channel, int sound, int volume, int pan);
void snd_Stop2DVoice(SoundChannel* channel);
void snd_Set2DVoiceVolume(SoundChannel* channel, int volume);
void snd_Set2DVoicePan(SoundChannel* channel, int pan);
void snd_Set2DVoiceRate(SoundChannel* channel, int rate);
void snd_StartPendingVoices();

// With data null the file is loaded and later freed here. Otherwise the caller keeps ownership and
// must leave the data in place while the stream uses it.
int snd_PlayStream(void* data, const char* file, int trackVolume, int stream);
void snd_StopStream(int stream);
void snd_UpdateStreams();
void snd_FadeStream(int stream, int volume);
int snd_GetStreamPosition(int stream);
void snd_SetStreamPosition(int stream, int position);
void snd_SetStreamVolume(int stream, int volume);
