// Map 4's warnings: the break-through's steps, the second wyrm's glimpse (its rise, the bites at the
// jaw's bounds, the retreat and the end, or the end at once without the wyrm) and the save hint's
// answers.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "shell/modes.h"
#include "tests/regions/volcano_wyrm_fixture.h"
#include "world/camera.h"
#include "world/timer.h"

namespace {

using namespace wyrm_fixture;

class VolcanoWyrmWarningsTest : public VolcanoWyrmTest {
protected:
    void SetUp() override
    {
        VolcanoWyrmTest::SetUp();
        gVolcanoWyrm2Parts = {};
        gVolcanoGlimpse = {};
        tim_Init();
        gGameMode = mode_PLAY;
    }
    void TearDown() override
    {
        cam_EndCutScene();
        tim_Init();
        gVolcanoWyrm2Parts = {};
        gVolcanoGlimpse = {};
        gGameMode = mode_PLAY;
        gVolcanoFrame = {};
        VolcanoWyrmTest::TearDown();
    }
    static std::vector<std::pair<int, int>> Armed(void (*routine)(int))
    {
        std::vector<std::pair<int, int>> out;
        for (const DelayedCall& c : gDelayedCalls)
            if (c.routine == routine) out.push_back({ c.arg, c.ticks });
        return out;
    }
    static GameObject* Wyrm2()
    {
        GameObject* root = vlc_CreateCreature("V_WYRM2", kAt, nullptr);
        if (root) root->name = "WYRM";
        return root;
    }
};

TEST_F(VolcanoWyrmWarningsTest, TheBreakThroughsStepsFollowEachOther)
{
    vlc_RunWyrmBreakthrough(0);
    EXPECT_EQ(gVolcanoState.wyrmWallBroken, 1);
    EXPECT_TRUE(gGameMode & mode_SEQUENCE);
    EXPECT_EQ(Armed(vlc_RunWyrmBreakthrough), (std::vector<std::pair<int, int>>{ { 10, 336 } }));
    tim_Init();
    vlc_RunWyrmBreakthrough(60);
    EXPECT_EQ(Armed(vlc_RunWyrmBreakthrough), (std::vector<std::pair<int, int>>{ { 65, 1200 }, { 70, 3600 } }));
    tim_Init();
    vlc_RunWyrmBreakthrough(65);
    EXPECT_TRUE(Armed(vlc_RunWyrmBreakthrough).empty()) << "step 65 does nothing";
    GameObject* root = Wyrm2();
    ASSERT_NE(root, nullptr);
    vlc_RunWyrmBreakthrough(-1);
    EXPECT_TRUE(root->flagsA & ofa_REMOVED);
    EXPECT_EQ(gVolcanoWyrm2Parts.count, 0);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

// It rises 10 a tick to 9000, snaps with bites that start only with the jaw above 3000 and end only
// below 500, draws back past its start and hides again at 9999.
TEST_F(VolcanoWyrmWarningsTest, TheGlimpseRisesSnapsAtTheJawsBoundsAndWithdraws)
{
    GameObject* root = Wyrm2();
    ASSERT_NE(root, nullptr);
    GameObject* head = vlc_Wyrm2Part(7);
    const i32 base = root->pos[2];
    VolcanoGlimpse& g = gVolcanoGlimpse;
    VolcanoWyrm2Parts& w = gVolcanoWyrm2Parts;
    vlc_RunWyrmGlimpse(0);
    EXPECT_TRUE(root->flagsA & ofa_CUTSCENE);
    EXPECT_EQ(w.visible, 1);
    int frames = 0, starts = 0, ends = 0;
    i32 furthest = 0;
    u8 wasAttacking = 0;
    while (g.timer != 9999 && frames < 1000) {
        const i16 jaw = head->visual.animated.phase;
        tim_Update();
        root->behave(root);
        head->behave(head);
        if (g.attacking && !wasAttacking) {
            starts++;
            EXPECT_GT(jaw, 3000);
        }
        if (!g.attacking && wasAttacking) {
            ends++;
            EXPECT_LT(jaw, 500);
        }
        wasAttacking = g.attacking;
        if (w.anchor[2] - base > furthest) furthest = w.anchor[2] - base;
        frames++;
    }
    EXPECT_EQ(g.timer, 9999);
    EXPECT_NEAR(frames, 205, 6) << "about 200 nominal frames";
    EXPECT_EQ(furthest, 9000);
    EXPECT_GT(starts, 0);
    EXPECT_EQ(g.retreated, 1);
    EXPECT_EQ(w.visible, 0);
    EXPECT_EQ(w.anchor[2], base);
    root->behave(root);
    EXPECT_TRUE(head->flagsA & ofa_NODRAW);
    EXPECT_TRUE(Armed(vlc_RunWyrmGlimpse).empty());
}

TEST_F(VolcanoWyrmWarningsTest, WithoutTheSecondWyrmTheGlimpseEndsAtOnce)
{
    vlc_RunWyrmGlimpse(0);
    EXPECT_EQ(gVolcanoGlimpse.timer, 9999);
    EXPECT_TRUE(Armed(vlc_RunWyrmGlimpse).empty());
    // Its root without the name the level gives it is not found either.
    GameObject* root = vlc_CreateCreature("V_WYRM2", kAt, nullptr);
    ASSERT_NE(root, nullptr);
    gVolcanoGlimpse = {};
    vlc_RunWyrmGlimpse(0);
    EXPECT_EQ(gVolcanoGlimpse.timer, 9999);
    EXPECT_EQ(gVolcanoWyrm2Parts.visible, 0);
}

// Yes opens the load/save menu after a three-frame countdown; no forbids quick saving.
TEST_F(VolcanoWyrmWarningsTest, TheSaveHintsTwoAnswers)
{
    vlc_RunSaveHint(10);
    EXPECT_TRUE(gGameMode & mode_SEQUENCE);
    EXPECT_EQ(Armed(vlc_RunSaveHint), (std::vector<std::pair<int, int>>{ { 11, 960 } }));
    vlc_RunSaveHint(11);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
    EXPECT_EQ(gVolcanoState.saveHintShown, 1);
    gSaveAllowed = 1;
    vlc_RunSaveHint(-1);
    EXPECT_EQ(gSaveAllowed, 0u);
    gSaveAllowed = 1;
    vlc_RunSaveHint(1);
    EXPECT_EQ(gGameMode, 0xA00u);
    EXPECT_EQ(gThumbnailCountdown, 3u);
    EXPECT_EQ(gVolcanoFrame.saveMenuPending, 1);
    EXPECT_EQ(gSaveAllowed, 1u);
}

}   // namespace
