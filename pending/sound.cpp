// Placeholders of the sound bank (not built yet).
#include "audio/sound.h"

// Presents a silent sound bank: nothing loads, plays or changes volume.
void snd_LoadBank(FILE*) {}
void snd_CleanUp() {}

// The null table and the zero count agree, so a loop up to gSoundCount never reads through the
// pointer.
SoundEntry* gSoundTable;
int gSoundCount;

void snd_LoadSoundTable(FILE*) {}
void snd_AttachBankSamples() {}
// -1 cannot be a table index, whereas 0 could.
int snd_FindSound(const char*) { return -1; }
void snd_InitChannels(int, int) {}
SoundChannel* snd_PlaySound(int, i16, int, int, u32, const i32[3], SoundChannel**) { return nullptr; }
void snd_ModifyChannel(SoundChannel*, i16, int, int) {}
void snd_StopChannel(SoundChannel*) {}
void snd_MoveChannel(SoundChannel*, const i32[3]) {}
int snd_IsLooping(SoundChannel*) { return 0; }
void snd_StopAll() {}
void snd_StopLoops() {}
void snd_SetVolumes(int, int, int) {}
void snd_SetChannelDistance(SoundChannel*, u32) {}
void snd_Nop(int) {}
