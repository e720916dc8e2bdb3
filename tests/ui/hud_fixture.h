// tests/ui/hud_fixture.h — the HUD tests' set-up: the sample sprites, fonts and texel pages, a hero
// object with its statistics, and the frame's packets read back through the decoder.
#pragma once

#include <string>
#include <vector>

#include "foundation/random.h"
#include "hero/hero.h"
#include "platform/renderstate.h"
#include "render/model.h"
#include "render/texture.h"
#include "shell/frame.h"
#include "tests/support/packet_decoder.h"
#include "tests/ui/ui_fixture.h"
#include "tools/sprite_writer.h"
#include "tools/text_writer.h"
#include "tools/tpl_writer.h"
#include "ui/compass.h"
#include "ui/hud.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/object.h"

class HudTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        set_ = spw_SampleLevelSet(true);   // the 640 x 480 screen's set
        ASSERT_TRUE(uit_LoadTail(set_.tail));
        FILE* t = uit_TempFile(dlgw_Build({ { "OPT_PAUSE", u"AAAA" } }));
        dlg_LoadRegionText(t);
        std::fclose(t);
        // The flask profiles read the texels of page 0.
        gLevelPageCount = 1;
        gLevelPages8[0] = set_.pages8[0].data();
        obj_ResetAll();
        hero_ = obj_Create(okd_SPRITE);
        ASSERT_NE(hero_, nullptr);
        gHeroObject = hero_;
        savedStats_ = gHeroStats;
        stats_ = HeroStats{};
        stats_.hitPoints = stats_.maxHitPoints = 10;
        stats_.maxMana = 10;
        gHeroStats = &stats_;
        hero_->hitPoints = 10;
        inv_Reset();
        gFrameStep = 4096;
        gPauseWord = 0;
        gObjectsFrozen = 0;
        gCameraHeading = 0;
        mth_SeedRand();
        gHud = HudState{};   // a flash or coin slide left running by an earlier test
        hud_Init();
    }
    void TearDown() override
    {
        gHeroObject = nullptr;
        gHeroStats = savedStats_;
        gLevelPages8[0] = nullptr;
        gLevelPageCount = 0;
        gPauseWord = 0;
        gHudVisible = 1;
        gCutSceneBars = 0;
        gActiveCount = 0;
        inv_Reset();
        obj_ResetAll();
        anm_CleanUp();
        UiTest::TearDown();
    }
    // One HUD frame; its packets, one line each.
    std::vector<std::string> Frame()
    {
        dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
        ren_StartFrame();
        hud_Draw();
        return pkd_DecodeBuckets();
    }
    // The lines that begin with `prefix` ("15 SPRITE", ...).
    static std::vector<std::string> Lines(const std::vector<std::string>& all, const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& l : all)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    static std::string Field(const std::string& line, const std::string& name)
    {
        size_t at = line.find(" " + name + "=");
        if (at == std::string::npos) return "";
        size_t from = at + name.size() + 2, to = line.find(' ', from);
        return line.substr(from, to == std::string::npos ? std::string::npos : to - from);
    }

    TplDesc set_;
    GameObject* hero_ = nullptr;
    HeroStats stats_{};
    HeroStats* savedStats_ = nullptr;
};
