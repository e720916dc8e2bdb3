// Placeholders of the ambient module (not built yet): each does the least a caller needs.
#include "audio/ambient.h"

SoundEmitter gSoundEmitters[SOUND_EMITTERS + 1] = {};

void snd_Update(u16) {}
SoundEmitter* snd_AddEmitter() { return &gSoundEmitters[SOUND_EMITTERS]; }
void snd_RemoveEmitter(SoundEmitter*) {}
void snd_RemoveAllEmitters() {}
int snd_GetOcclusion(const i32[3], const i32[3], u32) { return 0; }
