// tests/fuzz/rules_fuzz.cpp — rule tables: both tables, then lookups through them.
#include "shell/rules.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fz_Init();
    FILE* f = fz_Open(data, size);
    rul_Load(f);
    fclose(f);
    rul_FindAttack("W_SWORD");
    rul_FindCreature("RAT");
    return 0;
}
