// tests/fuzz/levelblob_fuzz.cpp — level blobs (with their meshes and models): read, then what
// uses an accepted blob: the landscape, the two spawners and a cell patch.
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fz_Init();
    if (lev_ReadBlob(fz_Open(data, size), u32(size))) {
        lev_SetupLandscape();
        lev_SpawnCreatures(1);
        lev_SpawnObjects(2);
        lev_ApplyCellPatch("BRIDGE");
    }
    lev_FreeBlob();
    lev_SetupLandscape();
    return 0;
}
