// The starting town's rat: it chases and bites a hero in sight, turns home when he leads it beyond
// its range, and runs from him when badly hurt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>

#include "foundation/random.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/town/town.h"
#include "render/particle.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/mainloop.h"
#include "shell/rules.h"
#include "tests/regions/flat_world.h"
#include "tools/rules_writer.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "tests/regions/region_rows.h"

namespace {

constexpr int kCells = 24;
constexpr i32 kGround = 1024;   // base height 2 of every cell
const i32 kAt[3] = { 20480, 0, 20480 };

int gHits;
void CountHit(GameObject*) {}
// What the hero's own contact pass sees of harmful objects.
void CountHarmfulContacts(GameObject* hero)
{
    for (int i = 0; i < hero->contactCount; i++)
        if (gContactTable[hero->firstContact + i].other->typeMask & otm_HARMFUL) gHits++;
}
SoundChannel* NoSound(int, i16, int, int, u32, const i32*, SoundChannel**) { return nullptr; }
void NoExperience(int, int) {}

class TownRatTest : public ::testing::Test {
protected:
    u32 grid[kCells * kCells * 2] = {};
    EffectCalls savedCalls = gEffectCalls;
    GameObject* hero = nullptr;

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gPauseWord = 0;
        rgnt_LayGround(grid, kCells, kCells, 2 << 4);
        for (int k = 0; k < 3; k++) gCameraFocus[k] = kAt[k];
        obj_ResetAll();
        prt_Init();
        glw_Init();
        mth_SeedRand();
        crt_ResetIds();
        gHits = 0;
        gEffectCalls = { NoSound, CountHit, NoExperience, nullptr };
        gRegionNumber = 1;
        gAttackCooldown = 0;
        rgnt_LoadRules(rulw_SampleTown());
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        hero->flagsA |= ofa_CONTACTS;
        hero->contactMask = otm_HARMFUL;
        hero->radius = 512;
        hero->height = 1638;
        hero->hitPoints = 100;
        hero->behave = CountHarmfulContacts;
        gHeroObject = hero;
    }
    void TearDown() override
    {
        gEffectCalls = savedCalls;
        gCreatureRuleCount = gAttackRuleCount = 0;
        rgnt_ClearGround();
        gHeroObject = nullptr;
        obj_ResetAll();
    }
    // The sample rules' rat; without its sprite bank its move animation is numbered 0 here.
    GameObject* Rat()
    {
        GameObject* rat = crt_Create("D_RAT", kAt, "WALK");
        EXPECT_NE(rat, nullptr);
        if (!rat) return nullptr;
        rat->area.creature.creatureType->anims[1] = 0;
        rat->visual.sprite.anim.anim = 0;
        return rat;
    }
    // The main loop's order: the AI's frame, then the objects.
    static void Frame()
    {
        ai_Update();
        obj_UpdateAll();
    }
    void PlaceHero(i32 dx, i32 dz) { hero->pos[0] = kAt[0] + dx, hero->pos[1] = kGround, hero->pos[2] = kAt[2] + dz; }
};

TEST_F(TownRatTest, ChasesAndBitesAHeroInSight)
{
    GameObject* rat = Rat();
    ASSERT_NE(rat, nullptr);
    ASSERT_EQ(rat->behave, drm_RatUpdate);
    PlaceHero(4 * 2048, 2048);
    const i32 start = obj_GetDistance(rat->pos, hero->pos);
    i32 nearest = start;
    for (int f = 0; f < 400 && !gHits; f++) {
        Frame();
        i32 d = obj_GetDistance(rat->pos, hero->pos);
        nearest = d < nearest ? d : nearest;
    }
    EXPECT_LT(nearest, 2048);
    EXPECT_GT(gHits, 0) << "its bite reached the hero";
}

TEST_F(TownRatTest, RunsFromTheHeroWhenBadlyHurt)
{
    GameObject* rat = Rat();
    ASSERT_NE(rat, nullptr);
    rat->hitPoints = 1;
    PlaceHero(-2048, 0);
    const i32 start = obj_GetDistance(rat->pos, hero->pos);
    bool fled = false;
    for (int f = 0; f < 200; f++) {
        Frame();
        fled |= rat->area.creature.aiState == ais_FLEE;
    }
    EXPECT_TRUE(fled);
    EXPECT_GT(obj_GetDistance(rat->pos, hero->pos), start + 2048);
    EXPECT_EQ(gHits, 0);
}

TEST_F(TownRatTest, TurnsHomeWhenLedBeyondItsRange)
{
    GameObject* rat = Rat();
    ASSERT_NE(rat, nullptr);
    const i32 home[3] = { rat->area.creature.homeCell[0] << 11, 0, rat->area.creature.homeCell[1] << 11 };
    const i32 range = rat->area.creature.creatureType->rule->homeRange * 2048;
    PlaceHero(3 * 2048, 0);
    bool wentHome = false;
    i32 farthest = 0;
    for (int f = 0; f < 1200; f++) {
        if (hero->pos[0] < (kCells - 2) * 2048) hero->pos[0] += 30;   // walks off east, slower than the rat
        Frame();
        wentHome |= rat->area.creature.aiState == ais_GO_HOME;
        farthest = std::max(farthest, obj_GetDistance(rat->pos, home));
    }
    EXPECT_TRUE(wentHome);
    EXPECT_GT(farthest, range - 2048) << "it followed the hero";
    EXPECT_LT(farthest, range + 2 * 2048) << "the leash held";
}

// Outside the combat tutorial a quest rat only wanders past the hero; marked, it fights.
TEST_F(TownRatTest, QuestRatFightsOnlyOnceMarked)
{
    GameObject* rat = crt_Create("D_QRAT", kAt, "WALK");
    ASSERT_NE(rat, nullptr);
    ASSERT_EQ(rat->behave, drm_QuestRatUpdate);
    for (int f = 0; f < 600; f++) {
        hero->pos[0] = rat->pos[0] + 512, hero->pos[1] = kGround, hero->pos[2] = rat->pos[2];
        Frame();
    }
    EXPECT_EQ(gHits, 0) << "an unmarked quest rat never bites";
    EXPECT_EQ(rat->height, 204);
    // The tutorial's zone marks the rat where it wandered to, within its home range.
    rat->area.creature.homeCell[0] = u8(rat->pos[0] >> 11), rat->area.creature.homeCell[1] = u8(rat->pos[2] >> 11);
    rat->mark = 1;
    const i32 near[3] = { rat->pos[0] + 2048, kGround, rat->pos[2] };
    for (int f = 0; f < 1500 && !gHits; f++) {
        for (int k = 0; k < 3; k++) hero->pos[k] = near[k];
        Frame();
    }
    EXPECT_GT(gHits, 0);
}

// Rules without the rat's attack leave its bite without a hit box.
TEST_F(TownRatTest, BiteWithoutItsAttackSpawnsNothing)
{
    gAttackRuleCount = 0;
    GameObject* rat = Rat();
    ASSERT_NE(rat, nullptr);
    bool attacked = false;
    for (int f = 0; f < 400; f++) {
        PlaceHero(1024, 0);
        Frame();
        attacked |= rat->area.raw[sizeof(CreatureArea) + 1] == 1;
    }
    EXPECT_TRUE(attacked) << "it went for the hero";
    EXPECT_EQ(gHits, 0);
}

// A flier without gravity glides to its height band at most 128 per nominal frame; with
// gravity it keeps its height.
TEST_F(TownRatTest, FliersGlideToTheirHeightBand)
{
    struct Case {
        const char* key;
        void (*hook)(GameObject*);
        i32 low, high;
    } cases[] = { { "D_BIRD", drm_BirdUpdate, 4096, 4096 }, { "D_BUTTERFLY", drm_ButterflyUpdate, 2048, 2559 } };
    for (const Case& c : cases) {
        GameObject* flier = crt_Create(c.key, kAt, "FLY");
        ASSERT_NE(flier, nullptr) << c.key;
        flier->ground = kGround;
        flier->flagsA |= ofa_GRAVITY;
        flier->pos[1] = kGround;
        c.hook(flier);
        EXPECT_EQ(flier->pos[1], kGround) << c.key;
        flier->flagsA &= ~ofa_GRAVITY;
        for (int f = 0; f < 60; f++) {
            i32 before = flier->pos[1];
            c.hook(flier);
            EXPECT_LE(std::abs(flier->pos[1] - before), 128) << c.key;
        }
        EXPECT_GE(flier->pos[1] - kGround, c.low - 128) << c.key;
        EXPECT_LE(flier->pos[1] - kGround, c.high + 128) << c.key;
        gFrameStep = 2048;
        flier->pos[1] = kGround;
        c.hook(flier);
        EXPECT_EQ(flier->pos[1], kGround + 64) << "scaled by the frame step";
        gFrameStep = 4096;
    }
}

// A child in a conversation pose holds it; free, it changes between its two poses now and then.
TEST_F(TownRatTest, ChildHoldsItsPoseWhileTalking)
{
    GameObject* child = obj_Create(okd_SPRITE);
    ASSERT_NE(child, nullptr);
    child->area.npc.talkState = 1;
    for (int f = 0; f < 200; f++) {
        drm_ChildIdle(child);
        ASSERT_EQ(child->area.npc.mode, 0);
    }
    child->area.npc.talkState = 0;
    int changes = 0, shortest = 1 << 30, run = 0;
    u8 mode = child->area.npc.mode;
    for (int f = 0; f < 3000; f++) {
        drm_ChildIdle(child);
        run++;
        if (child->area.npc.mode != mode) {
            if (changes) shortest = std::min(shortest, run);
            changes++;
            run = 0;
            mode = child->area.npc.mode;
        }
        ASSERT_TRUE(mode == 0 || mode == 100);
    }
    EXPECT_GT(changes, 2);
    EXPECT_GE(shortest, 255 / 16) << "a pose holds at least 255 ticks";
}

}   // namespace
