// tests/fuzz/menubank_fuzz.cpp — the menu texture sets and their sprite banks (map screen,
// load/save, quest log, key icons): pages, both sprite groups, the map areas and font banks.
#include "render/anim.h"
#include "render/prim.h"
#include "render/texture.h"
#include "shell/datafile.h"
#include "shell/settings.h"
#include "tests/fuzz/fuzz_support.h"
#include "ui/mapscreen.h"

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
    // The map screen over whatever areas, rectangles and places were read.
    static bool rendering = false;
    if (!rendering) ren_Init(), rendering = true;
    static MapScreenEntry row = { .key = "DREAMER", .textureMember = "DREAMER", .placement = 0x0505 };
    gMapScreen = &row;
    map_Init();
    map_UpdateExplored();
    map_RevealArea("TOWN");
    map_ShowMark("TOWN");
    gMapScreenState = 0;
    ren_StartFrame();
    map_Update();
    gMapScreen = nullptr;
    LoadMenu(data, size, hwr_LoadLsmTextures, anm_LoadLsmSprites);
    LoadMenu(data, size, hwr_LoadQuestTextures, anm_LoadQuestSprites);
    LoadMenu(data, size, hwr_LoadKeyTextures, anm_LoadKfgSprites);
    anm_FindQuestSprite("QUEST");
    hwr_SetTextures();
    return 0;
}
