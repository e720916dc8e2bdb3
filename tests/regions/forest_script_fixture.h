// The forest's script tests' small world: the canyon's fixture map with the test's zones, the
// forest's story block reset, the travels the scripts ask for recorded, and the hero a plain object.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/forest/forest.h"
#include "render/decal.h"
#include "render/particle.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "tests/regions/canyon_fixture.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"

namespace forest_script {

struct Travel {
    int region, map, entry;
    bool operator==(const Travel&) const = default;
};
inline std::vector<Travel> gTravels;
inline void RecordTravel(int region, int map, int entry, int) { gTravels.push_back({ region, map, entry }); }

class ForestScriptTest : public ::testing::Test {
protected:
    CanyonFixtureMap map;
    GameObject* hero = nullptr;
    void (*savedRequest)(int, int, int, int) = nullptr;

    // The fixture map with these zones, on map 2 of the forest.
    void Load(std::span<const char* const> patches, std::span<const char* const> zones)
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gRegionNumber = 4;
        gMapNumber = 2;
        cnyt_LoadMap(map, patches, zones);
        if (::testing::Test::HasFatalFailure()) return;
        scr_Init();
        quest_Clear();
        frs_ResetState();
        prt_Init();
        glw_Init();
        dcl_Init();
        mth_SeedRand();
        savedRequest = gScriptCalls.requestMapChange;
        gScriptCalls.requestMapChange = RecordTravel;
        gTravels.clear();
    }
    void TearDown() override
    {
        gScriptCalls.requestMapChange = savedRequest;
        if (gGameMode & mode_SEQUENCE) cam_EndCutScene();
        gGameMode = mode_PLAY;
        gHeroObject = nullptr;
        gForestCage = nullptr;
        scr_Init();
        quest_Clear();
        cnyt_ClearMap();
        prt_Init();
        glw_Init();
    }
    // The hero inside every zone of the fixture, or far outside them.
    GameObject* Hero(bool inside = true)
    {
        GameObject* h = obj_Create(okd_LOGIC);
        h->typeMask = otm_HERO;
        h->flagsA |= ofa_ACTIVE;
        h->radius = 512, h->height = 2048;
        h->pos[0] = h->pos[2] = inside ? 1024 : 16384, h->pos[1] = h->ground = 1024;
        h->scale[0] = h->scale[1] = h->scale[2] = 256;
        gHeroObject = hero = h;
        return h;
    }
};

}   // namespace forest_script
