// A script test's small sound table: the named sounds without samples, heard from 8000 and up to 16
// at a time, installed as the game's table with four 2-D and 28 3-D channels.
#pragma once

#include <cstdio>

#include "audio/sound.h"

inline void tst_UseSoundTable(SoundEntry* table, const char* const* names, int count)
{
    for (int i = 0; i < count; i++) {
        table[i] = {};
        std::snprintf(table[i].name, sizeof table[i].name, "%s", names[i]);
        table[i].maxInstances = 16;
        table[i].minDistance = 8000;
    }
    gSoundTable = table;
    gSoundCount = count;
    snd_InitChannels(4, 28);
}
