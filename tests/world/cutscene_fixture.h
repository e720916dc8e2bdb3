// tests/world/cutscene_fixture.h — a clean camera, object pool and play mode for the cut-scene tests.
#pragma once

#include <gtest/gtest.h>

#include "hero/controller.h"
#include "hero/hero.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "tests/support/camera_reset.h"
#include "tests/support/map_reset.h"
#include "ui/hud.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/scriptmove.h"
#include "world/trigger.h"

// Gives each cut-scene test the same start: a fresh camera, play mode without pause, a visible
// HUD, no bars and an empty object pool without a hero. Tests then fill the pool through Make, and
// TearDown clears the pool, map, trigger zones and cut-scene kind so that nothing reaches the next
// test.
class CutSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tst_FreshCamera();
        gHeroCameraHeading = 0;
        gHeroScriptSpeed = HERO_SCRIPT_SPEED;
        gFrameStep = 4096;
        gGameMode = mode_PLAY;
        gPauseWord = 0;
        gPauseListOpen = 0;
        gHudVisible = 1;
        gCutSceneBars = 0;
        obj_ResetAll();
        gHeroObject = nullptr;
    }
    void TearDown() override
    {
        obj_ResetAll();
        // Make may have pointed this at an object of the pool that was just reset, so it must not
        // outlive the reset.
        gHeroObject = nullptr;
        tst_ForgetMap();
        gTriggerZones = nullptr;
        gTriggerZoneCount = 0;
        gCutSceneKind = cam_CUT_NONE;
        gGameMode = mode_PLAY;
    }

    // A named sprite object; with the hero bit it becomes the hero.
    static GameObject* Make(const char* name, i32 x, i32 z, u32 typeMask = 0)
    {
        GameObject* o = obj_Create(okd_SPRITE);
        EXPECT_NE(o, nullptr);
        o->name = name;
        o->typeMask = typeMask;
        // Only x and z are given; the height stays as obj_Create left it.
        o->pos[0] = x, o->pos[2] = z;
        if (typeMask & otm_HERO) gHeroObject = o;
        return o;
    }
};
