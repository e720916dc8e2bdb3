// The sample forest written into the test's data folder, each map entered through the map change.
#pragma once

#include "foundation/units.h"
#include "shell/mapchange.h"
#include "tests/regions/region_load_fixture.h"
#include "tools/forest_writer.h"

// The base SetUp runs first, then the region's files are written, before a test enters a map. The
// map screens are not among them, so a test that needs them calls WriteMapScreens itself. Enter
// fixes the first argument at 4.
class ForestLoadTest : public RegionLoadTest {
protected:
    void SetUp() override
    {
        RegionLoadTest::SetUp();
        gFrameStep = 4096;
        const RegionFiles files = { "FOREST",   frsw_AddPictures, nullptr,        frsw_AddSounds,
                                    frsw_Texts, frsw_Rules,       frsw_SpeechPack };
        for (const DataFile& f : rgnw_RegionFiles(frsw_Archives(), files)) Write(f.name, f.bytes);
        gMapNumber = -1;
    }
    void Enter(int map, int entry = 0) { RegionLoadTest::Enter(4, map, entry); }
    void WriteMapScreens()
    {
        for (const DataFile& f : frsw_MapScreens()) Write(f.name, f.bytes);
    }
};
