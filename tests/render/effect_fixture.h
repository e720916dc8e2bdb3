// tests/render/effect_fixture.h — the common stage of the effect drawers' tests: a 640 x 480 screen,
// a camera looking along +z from the middle of a 16 x 16 cell map, and a small sprite bank.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/maths.h"
#include "foundation/memory.h"
#include "foundation/transform.h"
#include "render/anim.h"
#include "render/prim.h"
#include "render/model.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/mainloop.h"
#include "tests/support/packet_decoder.h"
#include "tools/font_writer.h"
#include "tools/sprite_writer.h"
#include "ui/font.h"
#include "world/camera.h"

class EffectTest : public testing::Test {
protected:
    static constexpr i32 kFocus = 16384;   // the camera focus on x and z, the map's middle

    void SetUp() override
    {
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        anm_CleanUp();
        mth_InitTransformUnit();
        TransformUnit& tu = gTransformUnit;
        tu.OFX = 320, tu.OFY = 240, tu.H = 440, tu.ZSF3 = 682, tu.ZSF4 = 512;
        gScreenWidth = 640, gScreenHeight = 480;
        ren_Init();
        gFrameStep = 4096;
        gPauseWord = 0;
        gPauseListOpen = 0;
        gCameraFocus[0] = kFocus, gCameraFocus[1] = 0, gCameraFocus[2] = kFocus;
        gDepthOffset = 3523;
        gViewMatrix = Matrix{ { 4096, 0, 0, 0, -4096, 0, 0, 0, 4096 }, { 0, 0, 0 } };
        gViewRange = 18432;
        // Flat ground at height 0 without water, up to 64 x 64 cells.
        static u32 flat[64 * 64 * 2];
        gMapColumns = gMapRows = 16;
        gTerrainGrid = flat;
    }
    void TearDown() override { anm_CleanUp(); }

    // The global sprite bank: GLOWS (32 x 48, texture 2), RUNE, BLACKGLOW and a 16 x 16 SPARK; the
    // sample main font bank with SMARTDIGITS on texture 5 at (0, 200).
    static void LoadSprites()
    {
        std::vector<SpriteDesc> sprites = {
            { "CHECKBOARD", spw_Sprite(0, 0, 0, 16, 16) }, { "GLOWS", spw_Sprite(2, 0, 0, 32, 48, 3) },
            { "BLACKGLOW", spw_Sprite(2, 64, 0, 32, 32) }, { "RUNE", spw_Sprite(1, 0, 0, 32, 32) },
            { "SPARK", spw_Sprite(9, 16, 32, 16, 16, 1) }, { "THIN", spw_Sprite(1, 0, 0, 32, 1) }
        };
        Bytes tail = spw_LevelTail(sprites, {}, {}, {}, fntw_Bank(fntw_SampleMainBank(5, 0, 200)));
        FILE* f = tmpfile();
        fwrite(tail.data(), 1, tail.size(), f);
        rewind(f);
        u8* p = anm_LoadTplRam(f);
        fclose(f);
        p = reinterpret_cast<u8*>(ren_SetTextureRects(reinterpret_cast<u32*>(anm_SetSprites(p))));
        dlg_SetFontBank(reinterpret_cast<u32*>(anm_LoadAnims(anm_SetAnimTextures(p))));
    }
    // A point `ahead` units in front of the camera focus, `up` above it.
    static void Ahead(i32 out[3], i32 ahead, i32 up = 0, i32 side = 0)
    {
        out[0] = kFocus + side, out[1] = up, out[2] = kFocus + ahead;
    }
    static std::vector<std::string> Lines() { return pkd_DecodeBuckets(); }
    static void NewFrame() { ren_Init(); }
};
