// audio/music.h — music by name and the music list MUSIC.CFG.
#pragma once

void mus_Play(const char* name);   // null: parse MUSIC.CFG
void mus_Stop();
