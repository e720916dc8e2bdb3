// tests/fuzz/config_fuzz.cpp — the config file of developer keys.
#include "shell/settings.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fz_Init();
    fz_WriteGameFile("QUILHAVN.CFG", data, size);
    cfg_ReadConfig();
    return 0;
}
