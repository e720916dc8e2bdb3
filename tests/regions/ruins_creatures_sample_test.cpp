// The ruins' creatures on the written sample maps: on map 9 the drone wakes over the poison strip and
// shoots and the parrot keeps its home, on map 6 the source lets out one fish at a time, and on map 10
// the mule rats and apes chase and bite the hero.
#include <gtest/gtest.h>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "shell/rules.h"
#include "tests/regions/ruins_sample_fixture.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/verbs.h"
#include "render/terrain.h"
#include "shell/landscape.h"
#include <algorithm>

namespace {

using RuinsCreaturesSampleTest = RuinsSampleTest;

GameObject* Behaving(void (*behave)(GameObject*), int skip = 0)
{
    for (GameObject& o : gObjectPool)
        if (o.kind && !(o.flagsA & ofa_REMOVED) && o.behave == behave && skip-- == 0) return &o;
    return nullptr;
}

int Count(void (*behave)(GameObject*))
{
    int n = 0;
    while (Behaving(behave, n)) n++;
    return n;
}

int LiveWithAttack(const char* name)
{
    const AttackRule* a = rul_FindAttack(name);
    int n = 0;
    for (const GameObject& o : gObjectPool)
        if (o.kind && !(o.flagsA & ofa_REMOVED) && a && o.attack == a) n++;
    return n;
}

void PlaceHero(GameObject* hero, i32 x, i32 z)
{
    hero->pos[0] = x, hero->pos[2] = z;
    hero->pos[1] = obj_GetGroundHeight(hero->pos);
    for (int k = 0; k < 3; k++) hero->prevPos[k] = hero->pos[k];
}

void ClearFight()
{
    gAttackCooldown = 0;
    gAttackTokenGap = 0;
    for (AttackToken& t : gAttackTokens) t = { 0, TOKEN_FREE };
    for (int g = 0; g < CREATURE_COUNTERS; g++) gCreatureCounts[g] = gCreatureCountsLast[g] = 0;
}

// A frame of play with the camera on the hero, who stands his ground.
void Play(GameObject* hero)
{
    for (int k = 0; k < 3; k++) gCameraFocus[k] = hero->pos[k];
    hero->hitPoints = 200;
    if (gHeroStats) gHeroStats->hitPoints = 200;
    ai_Update();
    obj_UpdateAll();
    rui_Update();
    tim_Update();
}

TEST_F(RuinsCreaturesSampleTest, OnMapNineTheDroneWakesOverPoisonAndShootsAndTheParrotKeepsItsHome)
{
    Enter(9);
    if (HasFatalFailure()) return;
    GameObject* drone = Behaving(rui_UpdateDrone);
    GameObject* parrot = Behaving(rui_UpdateParrot);
    ASSERT_NE(drone, nullptr);
    ASSERT_NE(parrot, nullptr);
    GameObject* hero = gHeroObject;
    ASSERT_NE(hero, nullptr);
    ClearFight();
    for (int f = 0; f < 30; f++) Play(hero);
    EXPECT_FALSE(rui_Flyer(drone)->attackDone & RDR_ACTIVE) << "the hero is off the poison";
    // Onto the strip, beside the drone.
    PlaceHero(hero, drone->pos[0] - 2048, drone->pos[2]);
    const size_t cell = size_t(hero->pos[2] / 2048 * gMapColumns + hero->pos[0] / 2048);
    ASSERT_EQ(gTerrainGrid[cell * 2] & 0xF, 1u) << "poison ground";
    int shots = 0;
    for (int f = 0; f < 120; f++) {
        Play(hero);
        shots = std::max(shots, LiveWithAttack("W_DROHNE"));
        if (f == 10) PlaceHero(hero, 7168, 6144);   // off it again
    }
    EXPECT_TRUE(rui_Flyer(drone)->attackDone & RDR_ACTIVE);
    EXPECT_GT(drone->pos[1], drone->ground + 2048) << "risen";
    EXPECT_GT(shots, 0) << "it shoots";
    // Berries laid at a feeding place: the parrot flies there, comes down and eats.
    rui_HandleAction("E_BERRIES");
    rui_HandleAction("E_FEED1");
    ASSERT_NE(gParrotBait[0], 0);
    for (int f = 0; f < 1800 && !gParrotAtBait; f++) Play(hero);
    EXPECT_EQ(gParrotAtBait, 1) << "the parrot reached the berries";
    EXPECT_TRUE(obj_FindByName("BERRY_FEED1", 0)->flagsA & ofa_HIDDEN) << "eaten";
    // The parrot's home, as the puzzle sets it, is where it flies.
    rui_ResetParrotBait(2);
    for (int f = 0; f < 5; f++) Play(hero);
    EXPECT_EQ(parrot->area.creature.target[0], gParrotHome[0]);
    EXPECT_EQ(parrot->area.creature.target[2], gParrotHome[2]);
}

TEST_F(RuinsCreaturesSampleTest, OnMapSixTheSourceLetsOutOneFishAtATime)
{
    Enter(6);
    if (HasFatalFailure()) return;
    GameObject* source = Behaving(rui_UpdateFishSource);
    ASSERT_NE(source, nullptr);
    GameObject* hero = gHeroObject;
    ASSERT_NE(hero, nullptr);
    PlaceHero(hero, source->pos[0], 30720);   // on the shore
    ClearFight();
    int most = 0;
    for (int f = 0; f < 90; f++) {
        Play(hero);
        most = std::max(most, Count(rui_UpdateFish));
    }
    EXPECT_EQ(most, 1);
    GameObject* fish = Behaving(rui_UpdateFish);
    ASSERT_NE(fish, nullptr);
    EXPECT_LT(fish->pos[1], fish->water) << "it swims under the surface";
}

TEST_F(RuinsCreaturesSampleTest, OnMapTenMuleRatsAndApesChaseAndBiteTheHero)
{
    Enter(10);
    if (HasFatalFailure()) return;
    GameObject* rat = Behaving(rui_UpdateMuleRat);
    GameObject* ape = Behaving(rui_UpdateApe);
    ASSERT_NE(rat, nullptr);
    ASSERT_NE(Behaving(rui_UpdateMuleRat, 1), nullptr) << "two rats";
    ASSERT_NE(ape, nullptr);
    ASSERT_NE(Behaving(rui_UpdateApe, 1), nullptr) << "two apes";
    GameObject* hero = gHeroObject;
    ASSERT_NE(hero, nullptr);
    PlaceHero(hero, (rat->pos[0] + ape->pos[0]) / 2, rat->pos[2] - 8192);
    ClearFight();
    bool chased = false, bitten = false, leapt = false;
    for (int f = 0; f < 1800 && !(chased && bitten && leapt); f++) {
        Play(hero);
        chased = chased || rat->area.creature.aiState == ais_CHASE || ape->area.creature.aiState == ais_CHASE;
        bitten = bitten || LiveWithAttack("W_MULERAT") > 0;
        leapt = leapt || LiveWithAttack("W_APE") > 0;
    }
    EXPECT_TRUE(chased);
    EXPECT_TRUE(bitten) << "no rat bit";
    EXPECT_TRUE(leapt) << "no ape leapt";
}

}   // namespace
