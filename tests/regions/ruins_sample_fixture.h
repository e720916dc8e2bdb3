// The ruins' written sample files in a temporary data folder, entered map by map, with a story
// block reset and the frame's rules and delayed calls run together.
#pragma once

#include <cstring>

#include "regions/ruins/ruins.h"
#include "shell/levelblob.h"
#include "world/objtype.h"
#include "shell/gamestate.h"
#include "tests/regions/region_load_fixture.h"
#include "tools/ruins_writer.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/script.h"
#include "world/timer.h"

class RuinsSampleTest : public RegionLoadTest {
protected:
    void SetUp() override
    {
        RegionLoadTest::SetUp();
        gFrameStep = 4096;
        for (const DataFile& f :
             rgnw_RegionFiles(ruiw_Archives(), { "RUINS", ruiw_AddPictures, ruiw_AddTextures, ruiw_AddSounds,
                                                 ruiw_Texts, ruiw_Rules, ruiw_SpeechPack }))
            Write(f.name, f.bytes);
        gMapNumber = -1;
        rui_ResetState();
    }
    void TearDown() override
    {
        cam_EndCutScene();
        tim_Init();
        scr_Init();
        inv_Reset();
        app_SetSaveAllowed(1);
        RegionLoadTest::TearDown();
        // The maps' door counts and entry points stay behind for the tests that load no map.
        obj_ResetWorldObjects();
        std::memset(gEntryPoints, 0, sizeof gEntryPoints);
    }
    void Enter(int map) { RegionLoadTest::Enter(8, map, 1); }
    static void Frames(int n)
    {
        for (int f = 0; f < n; f++) {
            rui_Update();
            tim_Update();
        }
    }
};
