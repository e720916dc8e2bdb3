// The sample volcano written into the test's data folder, its block at its start values, each map
// entered through the map change.
#pragma once

#include "regions/volcano/volcano.h"
#include "shell/datafile.h"
#include "tests/regions/region_load_fixture.h"
#include "tools/region_common.h"
#include "tools/volcano_writer.h"

class VolcanoLoadTest : public RegionLoadTest {
protected:
    void SetUp() override
    {
        RegionLoadTest::SetUp();
        const RegionFiles files = { "VULCANO",  vlcw_AddPictures, nullptr,        vlcw_AddSounds,
                                    vlcw_Texts, vlcw_Rules,       vlcw_SpeechPack };
        for (const DataFile& f : rgnw_RegionFiles(vlcw_Archives(), files)) Write(f.name, f.bytes);
        gMapNumber = -1;   // nothing shown yet
        vlc_ResetState();
    }
};
