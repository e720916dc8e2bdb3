// tests/audio/audio_fixture.h — a fresh memory pool, channel pool and data folder per test, the
// stepped sound clock, and banks written by the sound writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/ambient.h"
#include "audio/sound.h"
#include "audio/voice.h"
#include "compat/openal.h"
#include "foundation/memory.h"
#include "shell/frame.h"
#include "shell/settings.h"
#include "tests/support/temp_folder.h"
#include "tools/archive_writer.h"
#include "tools/sound_writer.h"

class AudioFixture : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override
    {
        dir = tst_TempFolder("audio");
        ASSERT_FALSE(dir.empty());
        setenv("QUILLHAVEN_HOME", dir.c_str(), 1);
        setenv("QUILLHAVEN_DATA", dir.c_str(), 1);
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        oal_UseSteppedClock(1);
        snd_CleanUp();
        gSettings.providerName[0] = 0;
        gSettings.soundFlags = 0;
        gFrameStep = 4096;
        snd_SetMasterVolume(127);
        snd_InitChannels(4, 16);
    }
    void TearDown() override
    {
        snd_CloseDriver();
        snd_CleanUp();
        oal_UseSteppedClock(0);
        std::filesystem::remove_all(dir);
    }

    // Loads a bank from its bytes through an open file, as the map loader does.
    static void LoadBytes(const Bytes& bank)
    {
        FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        std::fwrite(bank.data(), 1, bank.size(), f);
        std::rewind(f);
        snd_LoadBank(f);
        std::fclose(f);
        snd_AttachBankSamples();
    }
    static void Load(const std::vector<SoundDesc>& sounds) { LoadBytes(sndw_BuildBank(sounds)); }

    // A sound with the fields the pool looks at.
    static SoundDesc Sound(const char* name, i8 priority, i8 duration, u8 maxInstances = 8, u8 loop = 0)
    {
        SoundDesc s = sndw_Sound(name, std::vector<i16>(2205, 100), 22050);
        s.priority = priority;
        s.duration = duration;
        s.maxInstances = maxInstances;
        s.loop = loop;
        return s;
    }

    void WriteData(const std::string& name, const Bytes& bytes)
    {
        std::string host = name;
        for (char& c : host)
            if (c == '\\') c = '/';
        std::filesystem::path p = dir / host;
        std::filesystem::create_directories(p.parent_path());
        ASSERT_TRUE(bw_WriteHostFile(p.string(), bytes));
    }
};
