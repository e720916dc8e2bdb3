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
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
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
    // A townsman of the NPC table under the name the scripts know him by.
    static GameObject* Npc(const char* key, const char* name, i32 x, i32 z, bool hidden = false)
    {
        const i32 at[3] = { x, 0, z };
        GameObject* npc = npc_Create(key, at, "STAND");
        EXPECT_NE(npc, nullptr) << name;
        if (!npc) return nullptr;
        npc->name = name;
        if (hidden) npc->flagsA |= ofa_HIDDEN;
        return npc;
    }
    void PlaceHero(i32 x, i32 z)
    {
        hero.pos[0] = hero.prevPos[0] = x;
        hero.pos[2] = hero.prevPos[2] = z;
    }
    // The scripted walk of that object to the point, when one was started.
    static bool WalksTo(const GameObject* o, i32 x, i32 z)
    {
        for (const ScriptedMove& m : gScriptedMoves)
            if (m.object == o && m.target[0] == x && m.target[2] == z) return true;
        return false;
    }
    static bool InCutScene() { return (gGameMode & mode_SEQUENCE) != 0; }
    void TearDown() override
    {
        cam_EndCutScene();
        gHeroObject = savedHero;
        gGameMode = mode_PLAY;
        cnyt_ClearMap();
        scr_Init();
    }
};
