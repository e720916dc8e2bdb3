// tests/fuzz/settings_fuzz.cpp — the settings file in either layout, read and written back.
#include "shell/settings.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fz_Init();
    fz_WriteGameFile("Quillhaven.ini", data, size);
    cfg_ReadSettings();
    cfg_WriteSettings();
    fz_RemoveGameFile("Quillhaven.ini");
    return 0;
}
