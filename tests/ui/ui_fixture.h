// tests/ui/ui_fixture.h — shared set-up of the interface tests: the pool, the render queue, a
// glyph font in the start-up tables and files made by the writers.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/memory.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/prim.h"
#include "render/screenfx.h"
#include "shell/app.h"
#include "shell/mainloop.h"
#include "shell/settings.h"
#include "tools/archive_writer.h"
#include "ui/font.h"
#include "ui/text.h"

// An open temporary file holding the bytes, positioned at its start.
inline FILE* uit_TempFile(const Bytes& bytes)
{
    FILE* f = std::tmpfile();
    if (!f) return nullptr;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// A level set's tail read as the map loader reads it: sprites, texture rectangles, animated
// textures, animations and the main font bank. False when the tail does not load.
inline bool uit_LoadTail(const Bytes& tail)
{
    FILE* f = uit_TempFile(tail);
    if (!f) return false;
    u8* p = anm_LoadTplRam(f);
    std::fclose(f);
    if (!p) return false;
    p = anm_SetSprites(p);
    p = reinterpret_cast<u8*>(ren_SetTextureRects(reinterpret_cast<u32*>(p)));
    p = anm_SetAnimTextures(p);
    p = anm_LoadAnims(p);
    dlg_SetFontBank(reinterpret_cast<u32*>(p));
    return true;
}

// The start-up's glyph tables with two glyphs: 'A' (width 10) and U+4E00, and width 3 for 'i'.
inline void uit_SetGlyphFont()
{
    AsianFont& f = gAsianFont;
    for (int b = 0; b < 256; b++)
        for (int k = 0; k < 8; k++) f.bitExpand[b][k] = u8((b >> k) & 1);
    std::memset(f.cache, 0, sizeof f.cache);
    std::memset(f.widths, 0, sizeof f.widths);
    f.count = 2;
    f.codes[0] = 'A';
    f.codes[1] = 0x4E00;
    for (int i = 0; i < 32; i++) {
        f.glyphs[0][i] = u8(i & 1 ? 0x00 : 0x81);
        f.glyphs[1][i] = 0xFF;
    }
    f.widths['A'] = 10;
    f.widths['B'] = 10;
    f.widths['i'] = 3;
    f.widths[' '] = 4;
    f.hasWidths = 1;
    f.pageChanged = 0;
}

class UiTest : public testing::Test {
protected:
    void SetUp() override
    {
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        gGlobalText = {};
        gRegionText = {};
        ren_Init();
        uit_SetGlyphFont();
        dlg_SetFontBank(nullptr);
        dlg_SetLsmFontBank(nullptr);
        dlg_SetQuestFontBank(nullptr);
        gGameMode = mode_PLAY;
        gScreenWidth = 640;
        gScreenHeight = 480;
        gScreenEffect = 0;                     // an earlier test's fade holds back quick messages
        gSettingsWord = MOUSE_DEFAULT_FLAGS;   // not steering with the mouse
    }
    void TearDown() override
    {
        gGlobalText = {};
        gRegionText = {};
        gGameMode = 0;
    }
};
