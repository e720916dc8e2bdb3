// The ruins' script tests' small fixture: the canyon's fixture map with the given patches and zones,
// a hero with his own statistics, and the teleports and map changes the scripts ask for recorded.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <vector>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "render/vfx.h"
#include "shell/datafile.h"
#include "shell/modes.h"
#include "tests/regions/canyon_fixture.h"
#include "ui/questlog.h"
#include "ui/quickslot.h"
#include "world/camera.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/script.h"

// Gives the ruins' script tests a loaded map, a hero and a record of what the scripts ask for. A
// derived SetUp calls Load, which resets the script, quest and ruins state and points the teleport
// and map change calls at the two lists here. The lists are globals because those calls are plain
// function pointers and cannot capture the fixture. TearDown puts the calls and the state back.
inline std::vector<std::array<i32, 3>> gRuinsTeleports;
inline std::vector<std::array<int, 4>> gRuinsMapChanges;   // region, map, entry, heading of 4096

class RuinsScriptTest : public ::testing::Test {
protected:
    CanyonFixtureMap map;
    HeroStats stats = {};
    HeroStats* savedStats = nullptr;
    // Read when the fixture is constructed, before Load swaps the call.
    void (*savedRequest)(int, int, int, int) = gScriptCalls.requestMapChange;

    void Load(std::span<const char* const> patches, std::span<const char* const> zones)
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gRegionNumber = 8;
        gMapNumber = 8;
        cnyt_LoadMap(map, patches, zones);
        // A fatal failure inside a helper only leaves that helper. Without this check Load would
        // go on with half a map; derived SetUps have to check again after Load.
        if (::testing::Test::HasFatalFailure()) return;
        scr_Init();
        quest_Clear();
        app_SetSaveAllowed(1);
        rui_ResetState();
        rui_EnterMap();
        gHeroGear = {};
        for (ItemCount*& row : gSelectedRows) row = nullptr;
        savedStats = gHeroStats;
        gHeroStats = &stats;
        gHeroObject = obj_Create(okd_ANIMATED);
        gHeroObject->name = "HERO";
        gRuinsTeleports.clear();
        gRuinsTeleport = [](const i32 t[3]) { gRuinsTeleports.push_back({ t[0], t[1], t[2] }); };
        gRuinsMapChanges.clear();
        gScriptCalls.requestMapChange = [](int region, int m, int entry, int heading) {
            gRuinsMapChanges.push_back({ region, m, entry, heading });
        };
    }
    void TearDown() override
    {
        gRuinsTeleport = fx_StartTeleport;
        gScriptCalls.requestMapChange = savedRequest;
        gHeroStats = savedStats;
        gHeroObject = nullptr;
        gHeroGear = {};
        cam_EndCutScene();
        gGameMode = mode_PLAY;
        // Frame may have left another map number, so it is set back before rui_EnterMap runs.
        gMapNumber = 8;
        rui_EnterMap();
        app_SetSaveAllowed(1);
        scr_Init();
        quest_Clear();
        cnyt_ClearMap();
    }
    // Changes only the number the scripts look at; the loaded map stays the same.
    static void Frame(int mapNumber)
    {
        gMapNumber = mapNumber;
        rui_Update();
    }
    // The height is always 5000. A test that needs the object on the ground sets pos[1] itself.
    static GameObject* Named(const char* name, i32 x, i32 z)
    {
        GameObject* m = obj_Create(okd_ANIMATED);
        m->name = name;
        m->pos[0] = x, m->pos[1] = 5000, m->pos[2] = z;
        return m;
    }
    // Teleported once, beside the master: 3072 short on x, on the ground.
    static void ExpectBeside(const GameObject* master)
    {
        // Exactly one teleport may be on record. A master at x 10240 expects the hero at 7168,
        // with the ground height taken at that shifted point.
        ASSERT_EQ(gRuinsTeleports.size(), 1u);
        const i32 at[3] = { master->pos[0] - 3072, 0, master->pos[2] };
        EXPECT_EQ(gRuinsTeleports[0], (std::array<i32, 3>{ at[0], obj_GetGroundHeight(at), at[2] }));
    }
};
