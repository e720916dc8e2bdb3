// tests/regions/steamtown_fixture.h — a steam-town map of the fixture size with the named zones and
// patches, a bare hero, no conversation or cut-scene running and the story block at its start values.
#pragma once

#include <gtest/gtest.h>

#include <span>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "shell/datafile.h"
#include "shell/modes.h"
#include "tests/regions/canyon_fixture.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"

class SteamScriptTest : public ::testing::Test {
protected:
    CanyonFixtureMap map;
    GameObject hero = {};
    GameObject* savedHero = nullptr;

    void Load(int mapNumber, std::span<const char* const> patches, std::span<const char* const> zones)
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gRegionNumber = 2;
        gMapNumber = mapNumber;
        gCurrentMapEntry = nullptr;
        cnyt_LoadMap(map, patches, zones);
        if (HasFatalFailure()) return;
        quest_Clear();
        scr_Init();
        savedHero = gHeroObject;
        gHeroObject = &hero;
        cam_EndCutScene();
        stm_ResetState();
        stm_ClearKidAnswers();
    }
    void TearDown() override
    {
        cam_EndCutScene();
        gHeroObject = savedHero;
        gGameMode = mode_PLAY;
        gTerrainGrid = nullptr;
        obj_ResetAll();
        lev_FreeBlob();
        tim_Init();
        scr_Init();
    }
};
