// Experience: the display delay, the bonus sparkles, the level-up trigger and what levels give.
#include <gtest/gtest.h>

#include <climits>

#include "hero/experience.h"
#include "render/particle.h"
#include "tests/hero/hero_fixture.h"
#include "ui/menu.h"

namespace {

// Checks how awarded points reach the hero's total and what a new level then gives.
// hero_AddExperience puts an ordinary award into pendingExperience and a negative one, a bonus,
// into bonusExperience. hero_UpdateExperience, called once a frame, turns a bonus into sparkles
// and pending points, and later adds the pending points to the total. Reaching a level threshold
// there opens the level-up menu, while hero_GainLevels raises the level and the attributes.
class ExperienceTest : public HeroTest {
protected:
    void SetUp() override
    {
        HeroTest::SetUp();
        // Starts with no particles, so the sparkle tests can compare gParticleCount with exact
        // numbers.
        prt_Init();
        gMenuSlide = 0;
        // hero_GainLevels also writes the new hit points into the hero object, so the object has
        // to exist.
        hero_Create();
    }
    // One frame of 16 ticks.
    static void Frames(int n)
    {
        // At 16 ticks a frame, 30 frames make 480 ticks, the one second the points stay on
        // display.
        for (int i = 0; i < n; i++) hero_UpdateExperience();
    }
    static HeroStats& S() { return *gHeroStats; }
};

TEST_F(ExperienceTest, PointsAreShownForOneSecondThenCounted)
{
    hero_AddExperience(500, 0);
    EXPECT_EQ(S().pendingExperience, 500);
    // 29 x 16 = 464 ticks is one frame short of the second, so nothing may be counted yet.
    Frames(29);
    EXPECT_EQ(S().experience, 0);
    Frames(1);
    EXPECT_EQ(S().experience, 500);
    EXPECT_EQ(S().pendingExperience, 0);
    EXPECT_EQ(gGameMode, mode_PLAY);
}

TEST_F(ExperienceTest, ABonusShowsAtMostAHundredSparklesThenCountsASecondLater)
{
    // The minus sign only marks the award as a bonus; 2000 points are stored.
    hero_AddExperience(-2000, 0);
    EXPECT_EQ(S().bonusExperience, 2000);
    Frames(30);
    EXPECT_EQ(gParticleCount, 100);
    EXPECT_EQ(S().pendingExperience, 2000);
    EXPECT_EQ(S().bonusExperience, 0);
    EXPECT_EQ(S().experience, 0);
    Frames(30);
    EXPECT_EQ(S().experience, 2000);
}

TEST_F(ExperienceTest, ASmallBonusStillShowsFiveSparkles)
{
    // Three points would give three sparkles, but the number is raised to five.
    hero_AddExperience(-3, 0);
    Frames(30);
    EXPECT_EQ(gParticleCount, 5);
}

TEST_F(ExperienceTest, ASecondAwardRestartsTheDelayAndBothCountTogether)
{
    hero_AddExperience(100, 0);
    Frames(20);
    hero_AddExperience(50, 0);
    // 49 frames have passed since the first award but only 29 since the second, so both are still
    // waiting.
    Frames(29);
    EXPECT_EQ(S().experience, 0);
    Frames(1);
    EXPECT_EQ(S().experience, 150);
}

TEST_F(ExperienceTest, TheMinimumRaisesASmallAward)
{
    S().experience = 100;
    // The minimum applies to the award and not to the resulting total: 500 is pending, not the 400
    // that would bring 100 up to 500.
    hero_AddExperience(10, 500);
    EXPECT_EQ(S().pendingExperience, 500);
    hero_AddExperience(1000, 500);
    EXPECT_EQ(S().pendingExperience, 1500);
}

TEST_F(ExperienceTest, HugeAwardsSaturateInsteadOfWrapping)
{
    // INT_MIN has no positive counterpart in an int, so plain negation would overflow; the bonus
    // becomes INT_MAX instead.
    hero_AddExperience(INT_MIN, 0);
    EXPECT_EQ(S().bonusExperience, INT_MAX);
    hero_AddExperience(INT_MAX, 0);
    hero_AddExperience(INT_MAX, 0);
    EXPECT_EQ(S().pendingExperience, INT_MAX);
    S().experience = INT_MAX - 5;
    // Drops the bonus left from the first award, so these 30 frames only count the pending points.
    S().bonusExperience = 0;
    Frames(30);
    EXPECT_EQ(S().experience, INT_MAX);
}

TEST_F(ExperienceTest, NoCountingOutsidePlainPlayUntilThePlayFrameAfterTheDelay)
{
    S().experience = 9900;
    hero_AddExperience(200, 0);
    for (u32 mode : { mode_PLAY | mode_CONVERSATION, mode_SEQUENCE | mode_PLAY, mode_MENU }) {
        gGameMode = mode;
        // 40 frames are more than the delay, so the points would have been counted if time alone
        // decided.
        Frames(40);
        EXPECT_EQ(S().experience, 9900) << mode;
    }
    gGameMode = mode_PLAY;
    gMenuSlide = 100;
    Frames(40);
    EXPECT_EQ(S().experience, 9900);
    gMenuSlide = 0;
    Frames(30);
    // 9900 + 200 = 10100 reaches the next threshold, so the same update that counts the points
    // opens the level-up menu and pauses the game.
    EXPECT_EQ(S().experience, 10100);
    EXPECT_EQ(gGameMode, mode_LEVELUP | mode_MENU);
    EXPECT_EQ(gPauseWord, 2u);
}

TEST_F(ExperienceTest, ALargeAwardGivesTwoLevelsAtOnce)
{
    S().level = 1;
    S().strength = 3, S().intelligence = 4, S().constitution = 5, S().mystic = 6;
    S().experience = 25000;
    S().poison = 7;
    EXPECT_EQ(hero_GainLevels(), 2);
    EXPECT_EQ(S().level, 3);
    EXPECT_EQ(S().strength, 5);
    EXPECT_EQ(S().mystic, 8);
    // Each level adds one to an attribute, so constitution goes from 5 to 7 and the maximum is 35
    // + 18 + 4 = 57.
    EXPECT_EQ(S().maxHitPoints, 7 * 5 + 3 * 6 + 4);
    EXPECT_EQ(S().maxMana, 6 * 10 + 5);
    EXPECT_EQ(S().hitPoints, S().maxHitPoints);
    EXPECT_EQ(S().mana, S().maxMana);
    EXPECT_EQ(gHero->hitPoints, (u16)S().maxHitPoints);
    // The total is unchanged and its levels are already taken, so a second call gives nothing.
    EXPECT_EQ(hero_GainLevels(), 0);
}

TEST_F(ExperienceTest, AttributesStopAtFortyAndFreePointsCannotPassIt)
{
    S().level = 5;
    S().strength = 40, S().intelligence = 39, S().constitution = 0, S().mystic = 0;
    S().experience = 69000;
    EXPECT_EQ(hero_GainLevels(), 1);
    EXPECT_EQ(S().strength, 40);
    EXPECT_EQ(S().intelligence, 40);
    // Attribute 0 is strength, already at 40, so even a free point is refused and the return value
    // is 0.
    EXPECT_EQ(hero_RaiseAttribute(0, 1), 0);
    S().poison = 9, S().poisonTimer = 50, S().hitPoints = 1;
    EXPECT_EQ(hero_RaiseAttribute(2, 0), 0);   // no more levels to take
    EXPECT_EQ(S().poison, 9);
    // A second argument of 1 raises the attribute without needing a level. Constitution went from
    // 0 to 1 with the level above and now to 2, and the raise also heals the hero and cures the
    // poison.
    EXPECT_EQ(hero_RaiseAttribute(2, 1), 1);
    EXPECT_EQ(S().constitution, 2);
    EXPECT_EQ(S().maxHitPoints, 2 * 5 + 6 * 6 + 4);
    EXPECT_EQ(S().hitPoints, S().maxHitPoints);
    EXPECT_EQ(S().poison, 0);
    EXPECT_EQ(S().poisonTimer, 0);
    // The attributes are numbered 0 to 3, so 4 is refused.
    EXPECT_EQ(hero_RaiseAttribute(4, 1), 0);
}

TEST_F(ExperienceTest, DamagedLevelBytesNeverReadPastTheTable)
{
    struct Case {
        int level;
        i32 threshold;
    };
    for (Case c : { Case{ -5, 0 }, Case{ 0, 0 }, Case{ 20, 1000000000 }, Case{ 127, 1000000000 } })
        EXPECT_EQ(hero_LevelThreshold(c.level), c.threshold) << c.level;
    S().level = 100;
    // INT_MAX is above the 1000000000 returned for level 20, so comparing totals would not stop
    // the climb; the level itself has to be limited.
    S().experience = INT_MAX;
    EXPECT_EQ(hero_GainLevels(), 0);
    // Level 100 counts as 20 in the formula, which gives 20 * 6 and not 100 * 6.
    EXPECT_EQ(S().maxHitPoints, S().constitution * 5 + 20 * 6 + 4);
    S().level = 19;
    EXPECT_EQ(hero_GainLevels(), 1);   // the saturated total still stops at the top level
    EXPECT_EQ(S().level, 20);
}

}   // namespace
