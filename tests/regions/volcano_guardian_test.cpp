// The monolith hall's chain, crystals, beam show and the guardian's riddle, played step by step on
// the canyon tests' small fixture map with the hall's crystal lights.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>
#include <string>

#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/volcano/volcano.h"
#include "render/light.h"
#include "render/particle.h"
#include "shell/modes.h"
#include "tests/regions/volcano_script_fixture.h"
#include "tests/support/scene_play.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/script.h"
#include "world/timer.h"

namespace {

// KARTE_2 is the patch the solved riddle must apply; the test of the twelfth monolith looks it up
// in this list.
const char* const kPatches[] = { "KARTE_1", "KARTE_2" };
const char* const kZones[] = { "W_MONOLITH_STARTFACE" };

// Loads map 8 with a clean riddle and four dark crystal lights, and puts the hero in the hall.
// Tests that go through several cases call TearDown and SetUp themselves for a fresh start.
class VolcanoGuardianTest : public volcano_script::VolcanoScriptTest {
protected:
    void SetUp() override
    {
        Load(8, kPatches, kZones);
        if (HasFatalFailure()) return;
        tim_Init();
        lgt_Init();
        prt_Init();
        vlc_ResetBeams();
        // The values are given by position, so a field added or moved in the riddle's type would
        // silently shift them.
        gVolcanoRiddle = { 0, 1, 0, {}, 0, {} };
        gVolcanoFrame = {};
        gVolcanoDungeon = {};
        const i32 at[3] = { 0, 0, 0 };
        // The loop variable is a reference to the pointer, so the new light lands in
        // crystalLights. The lights start at intensity 0, and the brightening tests count from
        // there.
        for (Light*& l : gVolcanoDungeon.crystalLights) l = lgt_Create(at, 0, 5120, 8806, 0);
        OwnStats();
        Hero(222924, 9728, 108339);
    }
    void TearDown() override
    {
        VolcanoScriptTest::TearDown();
        lgt_Init();
        prt_Init();
    }
    static int Intensity(int c) { return gVolcanoDungeon.crystalLights[c]->intensity; }
};

TEST_F(VolcanoGuardianTest, AMonolithOutOfOrderStrikesOnceAndALitOneDoesNothing)
{
    gVolcanoState.guardianStage = 3;
    vlc_TouchMonolith(1);
    EXPECT_EQ(gVolcanoState.monolithProgress, 1);
    EXPECT_EQ(gVolcanoState.wrongMonolith, 0);
    // After monolith 1 the next in turn is 2, so 3 is out of order: the chain stays at 1 and the
    // strike falls.
    vlc_TouchMonolith(3);
    EXPECT_EQ(gVolcanoState.monolithProgress, 1);
    EXPECT_EQ(gVolcanoState.wrongMonolith, 2);
    EXPECT_EQ(hero->flagsB, 0x80000u);
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "QH_THEWRONGONE" });
    // A second wrong touch does not strike again; a lit one does nothing.
    scr_Init();
    // The strike's mark is wiped so that a second strike would show.
    hero->flagsB = 0;
    vlc_TouchMonolith(5);
    vlc_TouchMonolith(1);
    EXPECT_EQ(gVolcanoState.wrongMonolith, 2);
    EXPECT_EQ(gVolcanoState.monolithProgress, 1);
    EXPECT_EQ(hero->flagsB, 0u);
    EXPECT_TRUE(tst_QueuedKeys().empty());
}

// The strike's ribbons draw their four wave values in the order the waves take them.
TEST_F(VolcanoGuardianTest, AStrikesRibbonsDrawTheirWavesInOrder)
{
    // Static, as the hook is a lambda without captures and can't reach a local of the test.
    static std::vector<std::array<i32, 4>> waves;
    waves.clear();
    const VolcanoArcCalls saved = gVolcanoArcCalls;
    gVolcanoArcCalls.drawBeam = [](const i32*, const i32*, Sprite*, i32, u32 phase1, i32, i32 step1, u32 phase2, i32,
                                   i32 step2, u32, i32*, u32, i32, i32) {
        waves.push_back({ i32(phase1), step1, i32(phase2), step2 });
    };
    gVolcanoState.guardianStage = 3;
    // A copy of the generator's state lets the same draws be made again after the strike. This
    // holds as long as the strike draws no number before its first ribbon.
    const RandState seed = gRandState;
    vlc_TouchMonolith(3);
    // The real hook is put back before the first assertion, so a failure can't leave it replaced.
    gVolcanoArcCalls = saved;
    ASSERT_EQ(waves.size(), 16u);
    gRandState = seed;
    // Values in braces are worked out from left to right, unlike function arguments, so the four
    // draws fall in the order written. A draw of 16384 gives 250 for the first three and 450 for
    // the last.
    const i32 want[4] = { mth_Rand() * 500 / 32768, mth_Rand() * 500 / 32768, mth_Rand() * 500 / 32768,
                          mth_Rand() * 900 / 32768 };
    for (int k = 0; k < 4; k++) EXPECT_EQ(waves[0][k], want[k]) << "wave value " << k;
}

TEST_F(VolcanoGuardianTest, OnlyTheTwelveMonolithsCanBeTouchedOrSpark)
{
    // With twelve lit, 13 would be the next number in turn, so it has to be the range check that
    // refuses it.
    gVolcanoState.monolithProgress = 12;
    for (int n : { 13, 14, 0, -1 }) vlc_TouchMonolith(i8(n));
    EXPECT_EQ(gVolcanoState.monolithProgress, 12);
    gVolcanoState.monolithProgress = 0;
    vlc_TouchMonolith(40);
    EXPECT_EQ(gVolcanoState.wrongMonolith, 0);
    EXPECT_EQ(hero->flagsB, 0u);
    // A saved progress past the last monolith sparks at the twelve only.
    gVolcanoState.monolithProgress = 200;
    vlc_EmitResetSparks();
    EXPECT_EQ(gParticleCount, 12);
}

TEST_F(VolcanoGuardianTest, TheChainBrightensEachCrystalThreeTimes)
{
    for (int n = 1; n <= 11; n++) vlc_TouchMonolith(i8(n));
    // A step is 1365, and three make 4095. After eleven monoliths crystal 0 is one step short at
    // 2730, and the twelfth brings it up.
    EXPECT_EQ(Intensity(2), 3 * 1365);
    EXPECT_EQ(Intensity(3), 3 * 1365);
    EXPECT_EQ(Intensity(0), 2 * 1365);
    vlc_TouchMonolith(12);
    for (int c = 0; c < 4; c++) EXPECT_EQ(Intensity(c), 4095) << c;
}

TEST_F(VolcanoGuardianTest, TheBeamShowFillsTheChainInStageTwoWithoutSolvingIt)
{
    gVolcanoState.guardianStage = 2;
    gVolcanoFrame.beamLoopOn = 1;
    // The show switches itself off when it is through; the limit only keeps a show that doesn't
    // end from hanging the test. In stage 2 the full chain must not count as the hero's solution.
    int frames = 0;
    while (gVolcanoFrame.beamLoopOn && frames++ < 10000) vlc_Update();
    EXPECT_EQ(gVolcanoState.monolithProgress, 12);
    EXPECT_EQ(gVolcanoState.wrongMonolith, 0);
    EXPECT_EQ(gVolcanoState.guardianStage, 2);
    EXPECT_EQ(gGameMode & mode_SEQUENCE, 0u);
    EXPECT_EQ(gVolcanoBeams.beamIndex, 0);
}

TEST_F(VolcanoGuardianTest, TheTwelfthMonolithInStageThreeSolvesTheRiddle)
{
    gVolcanoState.guardianStage = 3;
    for (int n = 1; n <= 12; n++) vlc_TouchMonolith(i8(n));
    // Solving books a scene, and the stage, bonus, patch and quest are checked once it has played
    // out.
    tst_PlayOut();
    EXPECT_EQ(gVolcanoState.guardianStage, 5);
    EXPECT_EQ(stats.bonusExperience, 12000);
    EXPECT_TRUE(cnyt_Patched(kPatches, "KARTE_2"));
    EXPECT_EQ(tst_Quests(), std::vector<std::string>{ "RUINSLOC+" });
}

// Plays the questions out, answering each right or, at the wrong one, wrong; the keys asked.
static std::vector<std::string> AskSix(int wrongAt, const char** verdict)
{
    // Step 50 asks a question or, after the sixth, books step 60, which gives the verdict. The
    // seventh pass is there to see that no further question comes. Both queues are emptied between
    // steps, so each check sees what the last step added.
    std::vector<std::string> asked;
    vlc_RunGuardianRiddle(50);
    for (int i = 0; i < 7; i++) {
        const std::vector<std::string> keys = tst_QueuedKeys();
        scr_Init();
        if (keys.empty()) break;
        if (i == 6 || keys[0].rfind("GUARDIAN_", 0) != 0) break;
        asked.push_back(keys[0]);
        // Read before answering, while it still names the question just asked.
        const int q = gVolcanoRiddle.currentQuestion;
        const bool second = kGuardianAnswers[q] == 1;
        // -55 picks the second answer and 55 the first. The comparison flips the right choice in
        // the round wrongAt alone: if the second is right, it sends -55 normally and 55 in that
        // round. With wrongAt at -1 no round matches.
        vlc_RunGuardianRiddle((second != (i == wrongAt)) ? -55 : 55);
        EXPECT_NE(tst_Booked(vlc_RunGuardianRiddle, 50), nullptr);
        tim_Init();
        vlc_RunGuardianRiddle(50);
    }
    EXPECT_NE(tst_Booked(vlc_RunGuardianRiddle, 60), nullptr);
    tim_Init();
    vlc_RunGuardianRiddle(60);
    const std::vector<std::string> keys = tst_QueuedKeys();
    *verdict = keys.size() == 1 && keys[0] == "GUARDIAN_ALLCORRECT" ? "right" : keys.size() == 1 && keys[0] == "GUARDIAN_WRONG" ? "wrong" : "?";
    return asked;
}

TEST_F(VolcanoGuardianTest, SixRightAnswersPassAndOneWrongFailsAfterAllSix)
{
    for (int wrongAt : { -1, 0, 3, 5 }) {
        // The framework has already set the fixture up, so each round tears down first and the
        // last round leaves it ready for the framework's own TearDown.
        TearDown();
        SetUp();
        gVolcanoState.guardianStage = 1;
        const char* verdict = "";
        const std::vector<std::string> asked = AskSix(wrongAt, &verdict);
        EXPECT_EQ(asked.size(), 6u) << wrongAt;
        EXPECT_STREQ(verdict, wrongAt < 0 ? "right" : "wrong") << wrongAt;
        // Passing moves the guardian on to stage 2; a failed run leaves him at 1, from where the
        // hero can try again.
        EXPECT_EQ(gVolcanoState.guardianStage, wrongAt < 0 ? 2 : 1) << wrongAt;
        // No question twice in a run, and never question 0.
        EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()).size(), asked.size());
        for (const std::string& k : asked) EXPECT_NE(k, "GUARDIAN_0");
    }
}

TEST_F(VolcanoGuardianTest, QuestionTenHasItsTwoDigitKeyAndRunsAvoidTheLastOnes)
{
    // Every number but 10 among the first eleven history bytes: only 10 is free.
    for (int i = 0; i < 9; i++) gVolcanoRiddle.questionHistory[i] = u8(i + 1);
    gVolcanoRiddle.historyCount = 9;
    // With 1 to 9 used up, the pick can only be 10, so the result is fixed although questions are
    // drawn at random.
    vlc_RunGuardianRiddle(50);
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "GUARDIAN_10" });
    EXPECT_EQ(gVolcanoRiddle.questionHistory[9], 10);
    // The run's end keeps the history and picks one more into it.
    gVolcanoRiddle.questionHistory[9] = 0;
    vlc_RunGuardianRiddle(-1);
    // The count starts over, and the 1 is the question picked for the next run.
    EXPECT_EQ(gVolcanoRiddle.historyCount, 1);
    EXPECT_EQ(gVolcanoRiddle.questionsAsked, 0);
    EXPECT_EQ(gVolcanoRiddle.allCorrect, 1);
}

TEST_F(VolcanoGuardianTest, TheGuardiansZoneRemindsAtStagesTwoAndThreeOnly)
{
    const struct {
        u8 stage;
        StepRoutine routine;
        int step;
    } rows[] = { { 0, vlc_RunGuardianRiddle, 10 }, { 1, vlc_RunGuardianRiddle, 10 }, { 2, vlc_RunGuardianReminder, 10 },
                 { 3, vlc_RunGuardianReminder, 10 }, { 4, nullptr, 0 }, { 5, nullptr, 0 } };
    for (const auto& r : rows) {
        TearDown();
        SetUp();
        gVolcanoState.guardianStage = r.stage;
        vlc_HandleWalkIn("W_MONOLITH_STARTFACE");
        if (r.routine) {
            EXPECT_NE(tst_Booked(r.routine, r.step), nullptr) << int(r.stage);
        } else {
            // SetUp emptied the timer list, so a routine found here could only come from the
            // walk-in.
            for (const DelayedCall& c : gDelayedCalls) EXPECT_EQ(c.routine, nullptr) << int(r.stage);
        }
    }
}

}   // namespace
