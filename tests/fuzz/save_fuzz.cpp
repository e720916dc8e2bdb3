// tests/fuzz/save_fuzz.cpp — save games: the slot headers, the thumbnail, the load and, for a save
// that loads, the restoring map change that follows it in play (over the sample town's level files).
#include <cstdlib>

#include "shell/mapchange.h"
#include "shell/save.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/archive_writer.h"
#include "tools/level_writer.h"
#include "tools/rules_writer.h"
#include "tools/shell_writers.h"

static void WriteSampleTown()
{
    static bool done = false;
    if (done) return;
    done = true;
    Bytes levels = arcw_Build({ { "DREAMER.LEV", levw_Build(levw_SampleTown(16, 16)) },
                                { "DREAMER_HAUS1.LEV", levw_Build(levw_SampleHouse()) } });
    if (!shw_WriteGameFile("LEV\\DREAMER.CMP", levels) || !shw_WriteGameFile("RUL\\DREAMER.RUL", rulw_SampleTown()))
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fz_Init();
    WriteSampleTown();
    fz_WriteGameFile("Saves\\QHN_01.QHS", data, size);
    SaveSlotInfo slots[SAVE_SLOTS];
    sav_ReadSlotHeaders(slots, SAVE_SLOTS);
    static u8 thumbnail[65536];
    sav_ReadThumbnail(thumbnail, 0);
    if (sav_ReadSlot(0)) app_ChangeMap();   // a restore does not wait for the fade
    return 0;
}
