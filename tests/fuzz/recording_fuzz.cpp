// tests/fuzz/recording_fuzz.cpp — input recordings: the load, then a replay through them.
#include "shell/recorder.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fz_Init();
    fz_WriteGameFile("C:\\QUILHAVN.REC", data, size);
    rec_Load();
    rec_StartReplay();
    for (int i = 0; i < 64; i++) rec_Step(0xFFFF);
    rec_Stop();
    return 0;
}
