// tests/fuzz/font_fuzz.cpp — font files of glyphs by character code, then the glyph cache.
#include <initializer_list>

#include "shell/app.h"
#include "tests/fuzz/fuzz_support.h"
#include "ui/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fz_Init();
    fz_WriteGameFile("FUZZ.FNT", data, size);
    if (app_LoadAsianFont("FUZZ.FNT") > 0) {
        for (u16 code : { u16(0x41), u16(0x4E00), u16(0xFFFF) }) app_CacheGlyph(code);
        app_GetGlyphWidth('A');
    }
    return 0;
}
