// audio/music.h — music by name and the music list MUSIC.CFG.
#pragma once

#include "foundation/types.h"

constexpr int MUSIC_TRACKS = 64;
constexpr int MUSIC_CFG_SIZE = 5500;   // the text is read into it whole, at most 5,499 bytes
constexpr int MUSIC_JM_REWIND = 375000;

struct MusicTrack {
    const char* name;   // upper case, into the kept text of MUSIC.CFG; null = free (ends the list)
    u32 volume;         // 0..127
    u32 position;       // where the stream stood when the track was stopped
};

extern MusicTrack gMusicTracks[MUSIC_TRACKS];
extern MusicTrack* gCurrentTrack;   // the last started track other than a jingle, or null

void mus_Play(const char* name);   // null: parse MUSIC.CFG
void mus_Stop();
