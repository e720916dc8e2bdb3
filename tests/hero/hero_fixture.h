// tests/hero/hero_fixture.h — the hero's animation sets, rules and a clean world for the hero tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "hero/cape.h"
#include "hero/commands.h"
#include "hero/controller.h"
#include "hero/hero.h"
#include "hero/tools.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/model.h"
#include "shell/app.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/gamestate.h"
#include "shell/landscape.h"
#include "shell/mainloop.h"
#include "shell/rules.h"
#include "tests/support/anim_tail.h"
#include "tools/rules_writer.h"
#include "tools/sprite_writer.h"
#include "ui/hud.h"
#include "world/camera.h"
#include "world/object.h"

// Legs, body and head sets with every animation the states name, except that the body lacks
// "PAIN" and "ATTACKC"; the insect set has only "WALK".
inline std::vector<AnimSetDesc> HeroSets()
{
    // Builds a set in which the animations differ only by name, as the tests compare ids and never
    // look at the pictures.
    auto set = [](const char* name, std::vector<std::string> anims) {
        AnimSetDesc s{ name, {}, { spw_Frame(1, 0, 0, 16, 32, 4), spw_Frame(1, 16, 0, 16, 32, 4) } };
        for (const std::string& a : anims) s.anims.push_back({ a, 0, 2, 0 });
        return s;
    };
    std::vector<std::string> all = { "STAND", "WALK",  "ATTACK", "MISSILE", "MAGIC", "JUMP",    "FALL",   "PUSH",
                                     "PULL",  "THROW", "PAIN",   "DIE",     "ANGRY", "ATTACKE", "ATTACKC" };
    std::vector<std::string> body;
    // Leaves two names out of the body set, so that the tests can see how the hero code treats an
    // animation it cannot find.
    for (const std::string& a : all)
        if (a != "PAIN" && a != "ATTACKC") body.push_back(a);
    // The insect set lists "DRIVE" before "WALK", so "WALK" is not its first animation and has to
    // be found by name.
    return { set("LEGS", all), set("BODY", body), set("HEAD", all), set("ODRICKBUG", { "DRIVE", "WALK" }) };
}

// Most of the hero's state lives in globals that outlast a test, so SetUp puts them back to known
// values before each one. Tests then change what they need and call hero_Create themselves,
// because the region, the cheat and the saved stats have to be in place before the hero is built.
class HeroTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        anm_CleanUp();
        // The assertion inside LoadSets leaves only that function, so SetUp carries on after a
        // failed load and the test is still reported as failed.
        LoadSets(HeroSets());
        gAttackRuleCount = 0;
        for (const char* name : { "W_PROT_NONE", "W_PROT_ANKH", "W_PROT_RLIFE", "W_PROT_SORCERY", "W_PROT_CMAIL",
                                  "W_PROT_MCAPE", "W_PROT_AMU_EXP", "W_PROT_GLOVDEX" })   // no "W_PROT_BSTONE"
            gAttackRules[gAttackRuleCount++] = rulw_Attack(name, 0x0101, 0x0101, 0);
        gScreenWidth = 640;
        // A frame step of 4096 is one frame of 16 ticks, which the tests that count frames rely
        // on.
        gFrameStep = 4096;
        gGameMode = mode_PLAY;
        gPauseWord = gPauseListOpen = 0;
        gCheatMode = 0;
        gRegionNumber = 1;
        gMapNumber = 1;
        gInputWord = gReleasedBits = 0;
        gSettingsWord = 0;
        gMouseTurn = 0;
        gStickHeading = -1;
        gHudVisible = 1;
        gHeroGear = HeroGear{};
        // Copies the default stats, so a test can change its own without touching the defaults.
        gGameState->heroStats = gDefaultHeroStats;
        gCutSceneKind = cam_CUT_NONE;
        gCameraState = CameraState{};   // an earlier test's earthquake still shakes it
        obj_ResetAll();
        lgt_Init();
        // The objects were just reset, so the old pointers to the three parts must not be used
        // again.
        gHeroObject = gHeroBody = gHeroHead = nullptr;
        gHeroControl = HeroControl{};
        gHeroSpeedBoots = gHeroClawHold = 0;   // a tool used by an earlier test
        gToolRecharge[0] = gToolRecharge[1] = 0;
    }
    void TearDown() override
    {
        // Clears up after the test as well, because fixtures that follow in the same process need
        // not reset these globals themselves.
        obj_ResetAll();
        gHeroObject = gHeroBody = gHeroHead = nullptr;
        gAttackRuleCount = 0;
        anm_CleanUp();
        gRegionNumber = 1;
        gMapNumber = 1;
        gCheatMode = 0;
        gHeroInsectForm = 0;
        // Releases the controls for all 32 lock reasons; the insect form, for one, leaves a lock
        // behind.
        app_UnlockControls(0xFFFFFFFF);
    }

    static void LoadSets(const std::vector<AnimSetDesc>& sets)
    {
        // "PARTICLE_BLOB" is looked up by name when the hero is created, as the sprite of his
        // dust.
        std::vector<SpriteDesc> sprites = { { "PARTICLE_BLOB", spw_Sprite(0, 0, 0, 16, 16) },
                                            { "ODRICK_CAPE", spw_Sprite(0, 0, 64, 64, 32) } };
        ASSERT_TRUE(tst_LoadAnimTail(sprites, sets));
    }

    // The result is negative when the set has no animation of that name, which the tests use to
    // tell a missing one.
    static int Anim(const char* set, const char* name) { return anm_FindAnim(anm_FindSet(set), name); }
};
