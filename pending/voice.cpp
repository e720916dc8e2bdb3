// Placeholders of the voice module (not built yet): each does the least a caller needs.
#include "audio/voice.h"

// Keeps the voice layer silent: no driver is opened, so there is no DirectSound object to hand
// out, and settings for listener, voices and streams are dropped.
void snd_OpenDriver(int, int) {}
void snd_CloseDriver() {}
// Null here means callers cannot call through the result without a test.
IDirectSound* snd_GetDirectSound() { return nullptr; }
void snd_SetRoomEffect() {}
void snd_SetReverbLevel(int) {}
void snd_SetMasterVolume(int) {}
void snd_ResetPendingStarts() {}
void snd_SetListenerPosition(const i32[3]) {}
void snd_SetListenerOrientation(const i32[3], const i32[3]) {}
// Returns null rather than the channel passed in, as does snd_Prepare2DVoice, so the result cannot
// stand for the argument.
SoundChannel* snd_Prepare3DVoice(SoundChannel*, int, const i32[3]) { return nullptr; }
void snd_Stop3DVoice(SoundChannel*) {}
void snd_SetVoicePosition(SoundChannel*, const i32[3]) {}
void snd_SetVoiceVelocity(SoundChannel*, const i32[3]) {}
void snd_SetVoiceOcclusion(SoundChannel*, int) {}
void snd_SetVoiceEffectsLevel(SoundChannel*, int) {}
void snd_Set3DVoiceVolume(SoundChannel*, int) {}
void snd_Set3DVoiceRate(SoundChannel*, int) {}
void snd_SetVoiceDistances(SoundChannel*, int) {}
void snd_SetVoiceObstruction(SoundChannel*, int) {}
SoundChannel* snd_Prepare2DVoice(SoundChannel*, int, int, int) { return nullptr; }
void snd_Stop2DVoice(SoundChannel*) {}
void snd_Set2DVoiceVolume(SoundChannel*, int) {}
void snd_Set2DVoicePan(SoundChannel*, int) {}
void snd_Set2DVoiceRate(SoundChannel*, int) {}
void snd_StartPendingVoices() {}
// Does not touch the file or the first argument; 0 is the result for any name.
int snd_PlayStream(void*, const char*, int, int) { return 0; }
void snd_StopStream(int) {}
void snd_UpdateStreams() {}
void snd_FadeStream(int, int) {}
// The position stays 0, even after snd_SetStreamPosition.
int snd_GetStreamPosition(int) { return 0; }
void snd_SetStreamPosition(int, int) {}
void snd_SetStreamVolume(int, int) {}
