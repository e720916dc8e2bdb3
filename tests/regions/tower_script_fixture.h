// The tower's script tests' small world: the canyon's fixture map (or a level of the test's own) in
// the tower with its block reset, the hero an animated object, the tower's calls and the hero's stats
// put back and everything the scripts leave behind cleared. And the sample tower written for the
// tests that enter its maps, with the summit's dragon and small helpers to place the hero and pose it.
#pragma once

#include <gtest/gtest.h>

#include <span>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/tower/tower.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "tests/regions/canyon_fixture.h"
#include "tests/regions/region_load_fixture.h"
#include "tests/regions/sample_level.h"
#include "tests/support/scene_play.h"
#include "tests/support/script_own.h"
#include "tools/tower_writer.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/script.h"
#include "world/timer.h"

namespace tower_script {

class TowerScriptTest : public ::testing::Test, protected TstScriptOwn {
protected:
    CanyonFixtureMap map;
    // Kept once, before any set-up.
    const TowerCalls savedCalls = gTowerCalls;
    GameObject* hero = nullptr;

    // The fixture map with these patches and zones in the tower; no script, quest or story yet.
    void Load(std::span<const char* const> patches, std::span<const char* const> zones)
    {
        InTower();
        cnyt_LoadMap(map, patches, zones);
        if (HasFatalFailure()) return;
        Afresh();
    }
    // Before a level of the test's own is read.
    static void InTower()
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gRegionNumber = 6;
    }
    // After it: no script running, no quest, the tower's block at its start.
    static void Afresh()
    {
        scr_Init();
        quest_Clear();
        twr_ResetState();
    }
    // The hero an object of that kind, his name and type the hero's.
    GameObject* Hero(u8 kind = okd_ANIMATED)
    {
        hero = obj_Create(kind);
        hero->name = "HERO";
        hero->typeMask = otm_HERO;
        gHeroObject = hero;
        return hero;
    }
    void TearDown() override
    {
        gTowerCalls = savedCalls;
        GiveBack();
        gHeroObject = nullptr;
        gHeroItemEffect = 0;
        cam_EndCutScene();
        gGameMode = mode_PLAY;
        app_SetSaveAllowed(1);
        scr_Init();
        quest_Clear();
        cnyt_ClearMap();
    }
    static void Enter(int mapNumber)
    {
        gMapNumber = mapNumber;
        twr_EnterMap();
    }
    // The delayed call's ticks, or -1 when none is booked.
    static int Ticks(void (*routine)(int), int arg)
    {
        const DelayedCall* c = tst_Booked(routine, arg);
        return c ? c->ticks : -1;
    }
    static int MsTicks(int ms) { return ms * 480 / 1000; }
    static int Events(u32 id)
    {
        int n = 0;
        for (const TimedEvent& e : gTowerState.events) n += e.id == id;
        return n;
    }
    static const TimedEvent* Event(u32 id)
    {
        for (const TimedEvent& e : gTowerState.events)
            if (e.id == id) return &e;
        return nullptr;
    }
    // Channels playing the sound, at that pitch unless it is 0.
    static int Playing(const char* name, int pitch = 0)
    {
        int n = 0;
        const int index = snd_FindSound(name);
        for (const SoundChannel& c : gSoundChannels)
            n += (c.flags & sndf_ACTIVE) && c.sound == index && (pitch == 0 || c.pitch == pitch);
        return n;
    }
    static bool InCutScene() { return (gGameMode & mode_SEQUENCE) != 0; }
};

// The sample tower written into the test's data folder, its block at its start values and the
// hero's stats the test's own; each map entered through the map change.
class TowerLoadTest : public RegionLoadTest {
protected:
    void SetUp() override
    {
        RegionLoadTest::SetUp();
        gFrameStep = 4096;
        savedStats_ = gHeroStats;
        gHeroStats = &stats_;
        const RegionFiles files = { "TOWER",    twrw_AddPictures, twrw_AddTextures, twrw_AddSounds,
                                    twrw_Texts, twrw_Rules,       twrw_SpeechPack };
        for (const DataFile& f : rgnw_RegionFiles(twrw_Archives(), files)) Write(f.name, f.bytes);
        gMapNumber = -1;
        twr_ResetState();
        inv_Reset();
    }
    void TearDown() override
    {
        gHeroStats = savedStats_;
        tim_Init();
        scr_Init();
        inv_Reset();
        RegionLoadTest::TearDown();
    }
    HeroStats stats_{};
    HeroStats* savedStats_ = nullptr;
};

// The sample summit for the tests of the dragon and of what follows it.
class TowerSummitTest : public TowerLoadTest {
protected:
    // The summit entered and the save hint declined: the dragon stands, the heart on its chest.
    GameObject* Summit()
    {
        Enter(6, 17, 0);
        if (HasFatalFailure()) return nullptr;
        twr_AnswerSaveHint(-1);
        GameObject* d = gDragonFight.dragon;
        EXPECT_NE(d, nullptr);
        return d;
    }
    // The hero at that distance along the heading from the dragon, on the floor.
    static void HeroAt(const GameObject* d, int heading, i32 distance)
    {
        gHeroObject->pos[0] = d->pos[0] + i32(i64(ang_Sin(heading)) * distance / 4096);
        gHeroObject->pos[1] = d->pos[1];
        gHeroObject->pos[2] = d->pos[2] - i32(i64(ang_Cos(heading)) * distance / 4096);
    }
    static void Show(GameObject* d, int anim, int frame = 0)
    {
        d->visual.animated.requestedAnim = d->visual.animated.playingAnim = gDragonFight.anims[anim];
        d->visual.animated.keyframe = i8(frame);
    }
    static const i32* Chest(const DragonFight& f, const GameObject* d)
    {
        return f.capture.count > DRAGON_CHEST ? f.capture.points[DRAGON_CHEST] : d->pos;
    }
    static bool Shows(const GameObject* d, int anim)
    {
        return d->visual.animated.requestedAnim == gDragonFight.anims[anim];
    }
    // A last blow, and the frames until its corpse has come to rest; true once it has.
    static bool Kill(GameObject* d)
    {
        AttackRule blow = {};
        blow.diceSmall = blow.diceLarge = 2u << 16 | d->hitPoints;
        blow.shares[0] = 100;
        blow.kind = 2;
        obj_ApplyHit(d, nullptr, &blow, 4096, 0);
        for (int f = 0; f < 200 && !(gTowerState.storyFlags & twf_DRAGONSLAIN); f++) obj_UpdateAll();
        return gTowerState.storyFlags & twf_DRAGONSLAIN;
    }
};

}   // namespace tower_script
