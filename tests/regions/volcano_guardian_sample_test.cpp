// The sample monolith hall: the guardian's face, crystals and hidden stardust stand on map 8, the
// guardian's lines are there, his zone starts the riddle, and the first dungeon's face and the
// second's vision lightning have their behaviours.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "regions/volcano/volcano.h"
#include "tests/regions/volcano_load_fixture.h"
#include "tests/support/scene_play.h"
#include "tools/volcano_writer.h"
#include "ui/text.h"
#include "world/object.h"
#include "world/timer.h"
#include "world/verbs.h"

namespace {

class VolcanoGuardianSampleTest : public VolcanoLoadTest {
protected:
    void SetUp() override
    {
        VolcanoLoadTest::SetUp();
        vlc_ResetBeams();
        vlc_ResetRiddle();
    }
    static int Behaving(ObjectCallback behave)
    {
        int n = 0;
        for (int i = 0; i < gLiveCount; i++) n += gCurrentLive[i]->behave == behave;
        return n;
    }
};

TEST_F(VolcanoGuardianSampleTest, TheHallHoldsTheGuardianHisCrystalsAndTheHiddenStardust)
{
    Enter(7, 8, 0);
    if (HasFatalFailure()) return;
    const GameObject* guardian = obj_FindByName("GUARDIAN", 0);
    ASSERT_NE(guardian, nullptr);
    EXPECT_EQ(guardian->behave, vlc_UpdateWallFace);
    const GameObject* dust = obj_FindByName("VS STARDUST", 0);
    ASSERT_NE(dust, nullptr);
    EXPECT_NE(dust->flagsA & ofa_HIDDEN, 0u);
    for (const char* key : { "GUARDIAN_1", "GUARDIAN_10", "GUARDIAN_SMALLTALKA", "GUARDIAN_SMALLTALKB",
                             "GUARDIAN_WANATRYITAGAIN", "GUARDIAN_ALLCORRECT", "GUARDIAN_WRONG", "GUARDIAN_NOWSOLVEIT",
                             "GUARDIAN_YOUSOLVEDIT", "GUARDIAN_GOTOTHERUINS", "QH_THEWRONGONE" })
        EXPECT_NE(dlg_FindText(key), nullptr) << key;
    // The guardian's zone starts the riddle: he greets the hero and asks.
    vlc_HandleWalkIn("W_MONOLITH_STARTFACE");
    const std::vector<std::string> said = tst_PlayOut();
    ASSERT_GE(said.size(), 3u);
    EXPECT_EQ(said[0], "GUARDIAN_SMALLTALKA");
    EXPECT_EQ(said[1], "GUARDIAN_SMALLTALKB");
    EXPECT_EQ(said[2].rfind("GUARDIAN_", 0), 0u);
    EXPECT_GE(gVolcanoState.guardianStage, 1);
}

TEST_F(VolcanoGuardianSampleTest, TheDungeonsShowTheWallFaceAndTheVision)
{
    Enter(7, 2, 0);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Behaving(vlc_UpdateWallFace), 1);
    EXPECT_EQ(Behaving(vlc_UpdateCrystal), 1);
    Enter(7, 3, 0);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Behaving(vlc_UpdateVisionEffect), 1);
    GameObject* vision = obj_FindByName("VISION", 0);
    ASSERT_NE(vision, nullptr);
    EXPECT_NE(vlc_Area<VolcanoVisionArea>(vision)->beamSprite, nullptr);
}

}   // namespace
