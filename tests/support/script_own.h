// A script fixture's own hero stats and small sound table, and what gives the game's back at tear-down.
#pragma once

#include "audio/sound.h"
#include "hero/hero.h"
#include "tests/support/sound_table.h"

struct TstScriptOwn {
    HeroStats stats{};
    HeroStats* const savedStats = gHeroStats;   // kept once, before any set-up
    bool soundsUsed = false;

    // The hero's stats fresh and the test's own, so a reward is read there.
    void OwnStats()
    {
        stats = {};
        gHeroStats = &stats;
    }
    void UseSounds(SoundEntry* table, const char* const* names, int count)
    {
        tst_UseSoundTable(table, names, count);
        soundsUsed = true;
    }
    // The game's stats back and the test's sound table dropped; 1 when the test had one.
    int GiveBack()
    {
        gHeroStats = savedStats;
        if (!soundsUsed) return 0;
        gSoundTable = nullptr;
        gSoundCount = 0;
        return 1;
    }
};
