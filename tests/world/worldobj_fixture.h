// tests/world/worldobj_fixture.h — the stage of the world-object tests: a fresh object pool,
// channel pool and delayed-call queue, a small sound bank, a hero object with its statistics, and
// frames stepped at 30 Hz.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "audio/ambient.h"
#include "audio/sound.h"
#include "foundation/memory.h"
#include "hero/hero.h"
#include "render/light.h"
#include "render/particle.h"
#include "shell/frame.h"
#include "shell/mainloop.h"
#include "tools/sound_writer.h"
#include "world/object.h"
#include "world/timer.h"

class WorldObjectTest : public ::testing::Test {
protected:
    GameObject* hero = nullptr;

    void SetUp() override
    {
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        snd_CleanUp();
        snd_InitChannels(4, 16);
        snd_RemoveAllEmitters();
        tim_Init();
        lgt_Init();
        prt_Init();
        gFrameStep = 4096;
        gPauseWord = 0;
        obj_ResetAll();
        hero = obj_Create(okd_LOGIC);
        ASSERT_NE(hero, nullptr);
        hero->typeMask = otm_HERO;
        gHeroObject = hero;
        *gHeroStats = HeroStats{};
        gHeroStats->maxHitPoints = 200;
        gHeroStats->maxMana = 100;
        gHeroGear = HeroGear{};
    }
    void TearDown() override
    {
        gHeroObject = nullptr;
        obj_ResetAll();
        snd_InitChannels(4, 16);
        snd_CleanUp();
    }

    // A bank of the named sounds, each looping when asked, loaded as the map loader does.
    static void LoadSounds(const std::vector<const char*>& names, u8 loop = 1)
    {
        std::vector<SoundDesc> sounds;
        for (const char* n : names) {
            SoundDesc s = sndw_Sound(n, std::vector<i16>(2205, 100), 22050);
            s.loop = loop;
            s.maxInstances = 16;
            sounds.push_back(s);
        }
        Bytes bank = sndw_BuildBank(sounds);
        FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        std::fwrite(bank.data(), 1, bank.size(), f);
        std::rewind(f);
        snd_LoadBank(f);
        std::fclose(f);
        snd_AttachBankSamples();
    }
    // Active channels playing the sound of that name.
    static int Playing(const char* name)
    {
        int index = snd_FindSound(name), n = 0;
        for (const SoundChannel& c : gSoundChannels)
            if ((c.flags & sndf_ACTIVE) && c.sound == index) n++;
        return n;
    }
    // One frame of the delayed calls.
    static void Frames(int n)
    {
        for (int i = 0; i < n; i++) tim_Update();
    }
    static void SetHealth(int hp, int mana)
    {
        gHeroObject->hitPoints = u16(hp);
        gHeroStats->hitPoints = i16(hp);
        gHeroStats->mana = i16(mana);
    }
};
