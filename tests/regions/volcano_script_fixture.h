// The volcano's script tests' small world: the canyon's fixture map on a map of the volcano with the
// region's block and turns reset, the hero a plain object with stats of its own, a small sound
// table, and everything the scripts leave behind cleared.
#pragma once

#include <gtest/gtest.h>

#include <span>

#include "audio/ambient.h"
#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "tests/regions/canyon_fixture.h"
#include "tests/support/script_own.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"

namespace volcano_script {

class VolcanoScriptTest : public ::testing::Test, protected TstScriptOwn {
protected:
    CanyonFixtureMap map;
    // Kept once, before any set-up: a test may start afresh within itself.
    GameObject* const savedHero = gHeroObject;
    GameObject* hero = nullptr;

    // The fixture map with these patches and zones on that map of the volcano, no script running.
    void Load(int mapNumber, std::span<const char* const> patches, std::span<const char* const> zones)
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gRegionNumber = 7;
        gMapNumber = mapNumber;
        cnyt_LoadMap(map, patches, zones);
        if (::testing::Test::HasFatalFailure()) return;
        scr_Init();
        vlc_ResetState();
        vlc_ClearRotations();
    }
    // The hero a plain object at the point.
    GameObject* Hero(i32 x = 1024, i32 y = 0, i32 z = 1024)
    {
        hero = obj_Create(okd_LOGIC);
        hero->pos[0] = x, hero->pos[1] = y, hero->pos[2] = z;
        gHeroObject = hero;
        return hero;
    }
    void TearDown() override
    {
        cam_EndCutScene();
        gHeroObject = savedHero;
        if (GiveBack()) {
            snd_RemoveAllEmitters();
            snd_InitChannels(0, 0);
        }
        gGameMode = mode_PLAY;
        scr_Init();
        quest_Clear();
        cnyt_ClearMap();
        vlc_ClearRotations();
    }
    void Fresh()
    {
        TearDown();
        SetUp();
    }
    // A shown object of that name, of that kind.
    static GameObject* Shown(const char* name, u8 kind = okd_LOGIC)
    {
        GameObject* o = cnyt_Named(name, kind);
        o->flagsA &= ~ofa_HIDDEN;
        return o;
    }
    // The object's n-th box, or null.
    static const BoxCollider* BoxOf(const GameObject* o, int n = 0)
    {
        for (const BoxCollider& b : gBoxColliders)
            if (o && b.owner == o && n-- == 0) return &b;
        return nullptr;
    }
    static bool InCutScene() { return (gGameMode & mode_SEQUENCE) != 0; }
};

}   // namespace volcano_script
