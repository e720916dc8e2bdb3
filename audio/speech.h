// audio/speech.h — speech clips from the region's speech pack.
#pragma once

void spc_Play(const char* clip);
void spc_Stop();
