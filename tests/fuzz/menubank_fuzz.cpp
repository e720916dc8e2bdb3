// tests/fuzz/menubank_fuzz.cpp — the menu texture sets and their sprite banks (map screen,
// load/save, quest log, key icons): pages, both sprite groups, the map areas and font banks.
#include "render/anim.h"
#include "render/texture.h"
#include "shell/settings.h"
#include "tests/fuzz/fuzz_support.h"

static void LoadMenu(const uint8_t* data, size_t size, void (*textures)(FILE*), void (*sprites)(FILE*, u32))
{
    FILE* f = fz_Open(data, size);
    long start = ftell(f);
    textures(f);
    long used = ftell(f) - start;
    sprites(f, used >= 0 && size_t(used) <= size ? u32(size - size_t(used)) : 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fz_Init();
    gLoRes = size & 1;   // both depths over the corpus
    LoadMenu(data, size, hwr_LoadMapTextures, anm_LoadMapSprites);
    anm_GetMapPlaces(nullptr, nullptr);
    anm_FindMapSprite("MAPFRAME");
    LoadMenu(data, size, hwr_LoadLsmTextures, anm_LoadLsmSprites);
    LoadMenu(data, size, hwr_LoadQuestTextures, anm_LoadQuestSprites);
    LoadMenu(data, size, hwr_LoadKeyTextures, anm_LoadKfgSprites);
    anm_FindQuestSprite("QUEST");
    hwr_SetTextures();
    return 0;
}
