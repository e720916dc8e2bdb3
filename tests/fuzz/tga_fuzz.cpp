// tests/fuzz/tga_fuzz.cpp — the platform's fallback texture "MATRIX.TGA", read by the platform start-up.
#include "platform/velum.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fz_Init();
    fz_WriteGameFile("MATRIX.TGA", data, size);
    dx_Init(0, "t", nullptr, nullptr);   // no flags: the texture is read, nothing else is made
    dx_CleanUp();
    return 0;
}
