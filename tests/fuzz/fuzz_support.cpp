// tests/fuzz/fuzz_support.cpp — the shared set-up of the fuzz targets.
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <string>

#include "compat/file.h"
#include "foundation/memory.h"
#include "tools/shell_writers.h"

void fz_Init()
{
    // The fuzzer calls the target many times in one process; later calls keep the first folder and
    // pool.
    static bool done = false;
    if (done) return;
    done = true;
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/qh_fuzz_XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    setenv("QUILLHAVEN_HOME", folder, 1);
    setenv("QUILLHAVEN_DATA", folder, 1);
    unsetenv("QUILLHAVEN_CD");
    setenv("QUILLHAVEN_HEADLESS", "1", 1);
    lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
}

FILE* fz_Open(const uint8_t* data, size_t size)
{
    FILE* f = tmpfile();
    if (!f) std::abort();
    if (size) fwrite(data, 1, size, f);
    rewind(f);
    return f;
}

void fz_WriteGameFile(const char* name, const uint8_t* data, size_t size)
{
    // Aborts rather than returns, so that a full disk cannot pass for an input that was tested.
    if (!shw_WriteGameFile(name, Bytes(data, data + size))) std::abort();
}

void fz_RemoveGameFile(const char* name) { remove(name); }
