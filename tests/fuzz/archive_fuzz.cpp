// tests/fuzz/archive_fuzz.cpp — CMP archives: the directory and the member positions.
#include <initializer_list>

#include <vector>

#include "shell/datafile.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fz_Init();
    fz_WriteGameFile("LEV\\FUZZ.CMP", data, size);
    for (const char* member : { "DREAMER.LEV", "DREAMER_HAUS1.LEV", "A" }) {
        u32 length = 0;
        FILE* f = dat_OpenCmpMember("LEV\\FUZZ.CMP", member, &length);
        if (!f) continue;
        // The length comes from the fuzzed directory, so the buffer is capped at 64 KiB.
        std::vector<u8> bytes(length < 65536 ? length : 65536);
        // A member that opens must really hold the bytes it claims; the trap turns a short read
        // into a crash the fuzzer reports.
        if (!bytes.empty() && fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) __builtin_trap();
        fclose(f);
    }
    return 0;
}
