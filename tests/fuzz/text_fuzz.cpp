// tests/fuzz/text_fuzz.cpp — text files: the key index, then lookups.
#include "tests/fuzz/fuzz_support.h"
#include "ui/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fz_Init();
    FILE* f = fz_Open(data, size);
    dlg_LoadRegionText(f);
    fclose(f);
    dlg_FindText("GT_GAME_LOADED");
    dlg_FindText("");
    dlg_CleanUp(1);
    return 0;
}
