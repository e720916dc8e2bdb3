// audio/speech.h — speech clips from the region's speech pack SPC\<region>.PCK.
#pragma once

#include "foundation/types.h"

constexpr int SPEECH_ENTRIES = 300;
constexpr u32 SPEECH_CLIP_SIZE = 2000000;
constexpr int SPEECH_ENTRY_SIZE = 40;
constexpr u8 SPEECH_KEY_START = 0xA7;   // the running XOR key of the packs begins here

void spc_Play(const char* clip);
void spc_Stop();
