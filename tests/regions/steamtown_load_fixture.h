// tests/regions/steamtown_load_fixture.h — the steam town's written sample files in a user folder of
// their own, the region's block at its start values, and the map change into its maps.
#pragma once

#include "foundation/units.h"
#include "regions/steamtown/steamtown.h"
#include "shell/datafile.h"
#include "shell/mapchange.h"
#include "tests/regions/region_load_fixture.h"
#include "tools/region_common.h"
#include "tools/steamtown_writer.h"
#include "world/camera.h"
#include "world/timer.h"

class SteamTownLoadTest : public RegionLoadTest {
protected:
    void SetUp() override
    {
        RegionLoadTest::SetUp();
        gFrameStep = 4096;
        for (DataFile& f : rgnw_RegionFiles(stmw_Archives(), { "STEAMER", stmw_AddPictures, nullptr, stmw_AddSounds,
                                                               stmw_Texts, stmw_Rules, stmw_SpeechPack }))
            Write(f.name, f.bytes);
        gMapNumber = -1;
        stm_ResetState();
    }
    void TearDown() override
    {
        cam_EndCutScene();
        tim_Init();
        RegionLoadTest::TearDown();
    }
    void Enter(int map, int entry) { RegionLoadTest::Enter(2, map, entry); }
    // Into the region (which resets its block), then the block's bytes, then the map again.
    void EnterWith(int map, void (*set)())
    {
        Enter(map, 0);
        if (HasFatalFailure()) return;
        set();
        gForceMapReload = 1;
        Enter(map, 0);
    }
};
