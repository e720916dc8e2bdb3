// tests/fuzz/save_fuzz.cpp — save games: the slot headers, the thumbnail and the load.
#include "shell/save.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fz_Init();
    fz_WriteGameFile("Saves\\QHN_01.QHS", data, size);
    SaveSlotInfo slots[SAVE_SLOTS];
    sav_ReadSlotHeaders(slots, SAVE_SLOTS);
    static u8 thumbnail[65536];
    sav_ReadThumbnail(thumbnail, 0);
    sav_ReadSlot(0);
    return 0;
}
