// tests/fuzz/textureset_fuzz.cpp — level texture sets: the pages, then the tail's sprite chain
// (sprites, mesh textures, animated textures, animation sets, font bank), at both depths.
#include <initializer_list>

#include "render/anim.h"
#include "render/model.h"
#include "render/texture.h"
#include "shell/settings.h"
#include "tests/fuzz/fuzz_support.h"
#include "ui/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fz_Init();
    for (int loRes : { 1, 0 }) {
        gLoRes = loRes;
        FILE* f = fz_Open(data, size);
        hwr_LoadTextures(f);
        u8* p = anm_LoadTplRam(f);
        fclose(f);
        if (p) {
            p = anm_SetSprites(p);
            p = reinterpret_cast<u8*>(ren_SetTextureRects(reinterpret_cast<u32*>(p)));
            p = anm_SetAnimTextures(p);
            p = anm_LoadAnims(p);
            dlg_SetFontBank(reinterpret_cast<u32*>(p));
            anm_FindSprite("CHECKBOARD");
            ren_FindTextureRect("GRASS_A");
            dlg_FindFont("DIALOGFONT");
        }
        hwr_SetTextures();
        anm_CleanUp();
        hwr_CleanUp(3);
    }
    return 0;
}
