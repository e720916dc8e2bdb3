// The ruins' creatures on the written sample maps: on map 9 the drone wakes over the poison strip and
// shoots and the parrot keeps its home, on map 6 the source lets out one fish at a time, on map 10
// the mule rats and apes chase and bite the hero, and on map 11 the octopus swims and leaps ashore,
// the casters, the hulax and the archer fight the hero, and the Old One's waves stand ready.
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
#include "world/script.h"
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

// The octopus swims under the lake's surface, comes for the hero on the bank and leaps ashore.
TEST_F(RuinsCreaturesSampleTest, OnMapElevenTheOctopusSwimsAndLeapsAshore)
{
    Enter(11);
    if (HasFatalFailure()) return;
    GameObject* octopus = Behaving(rui_UpdateOctopus);
    ASSERT_NE(octopus, nullptr);
    GameObject* hero = gHeroObject;
    ASSERT_NE(hero, nullptr);
    // On the bank north of the lake, beyond its middle.
    PlaceHero(hero, octopus->pos[0], octopus->pos[2] - 14336);
    const i32 bank = hero->pos[1];
    ClearFight();
    bool swam = false, ashore = false;
    for (int f = 0; f < 1800 && !(swam && ashore); f++) {
        Play(hero);
        i32 ground;
        const i32 surface = ai_GetSurfaceHeight(octopus->pos, &ground);
        swam = swam || (ground < surface && octopus->pos[1] == surface - 1024 && octopus->speed > 0);
        ashore = ashore || (ground >= bank && octopus->fallSpeed == 0 && octopus->pos[1] >= bank);
    }
    EXPECT_TRUE(swam) << "it swims under the surface";
    EXPECT_TRUE(ashore) << "it leaps onto the bank";
}

// Each caster, the hulax and the archer round the lake strikes at a hero standing near it.
TEST_F(RuinsCreaturesSampleTest, OnMapElevenTheCastersTheHulaxAndTheArcherFightTheHero)
{
    const struct {
        void (*behave)(GameObject*);
        const char* attack;   // null: the summoner's earth things
    } kinds[] = {
        { rui_UpdateDeath, "W_DEATH" },           { rui_UpdateFireDemon, "W_FIREDEMON" },
        { rui_UpdateVoodooWarrior, "W_VOODOOWAR" }, { rui_UpdateVoodooWarrior2, "W_VOODOOWAR2" },
        { rui_UpdateVoodooSummoner, nullptr },     { rui_UpdateHulax, "W_HULAX" },
        { rui_UpdateArcher, "W_ARCHER" },
    };
    Enter(11);
    if (HasFatalFailure()) return;
    GameObject* hero = gHeroObject;
    ASSERT_NE(hero, nullptr);
    for (const auto& k : kinds) {
        // The one standing by the lake, not a hidden member of a wave.
        GameObject* cr = nullptr;
        for (int n = 0; !cr && Behaving(k.behave, n); n++)
            if (!(Behaving(k.behave, n)->flagsA & ofa_HIDDEN)) cr = Behaving(k.behave, n);
        ASSERT_NE(cr, nullptr);
        PlaceHero(hero, cr->pos[0] + 2048, cr->pos[2] - 8192);
        ClearFight();
        bool struck = false;
        for (int f = 0; f < 1800 && !struck; f++) {
            Play(hero);
            struck = k.attack ? LiveWithAttack(k.attack) > 0 : Count(rui_UpdateEarthThing) > 0;
        }
        EXPECT_TRUE(struck) << (k.attack ? k.attack : "earth things");
    }
}

// The Old One's waves: hidden until he calls them, each several strong, in sight of the hero's place.
TEST_F(RuinsCreaturesSampleTest, OnMapElevenTheOldOnesFourWavesStandHiddenNearHisPlace)
{
    Enter(11);
    if (HasFatalFailure()) return;
    for (const char* wave : { "VOODOO1", "VOODOO2", "VOODOO3", "VOODOO4" }) {
        int members = 0;
        for (GameObject* o = obj_FindByName(wave, 0); o; o = obj_FindByName(wave, 1)) {
            members++;
            EXPECT_TRUE(o->flagsA & ofa_HIDDEN) << wave;
            const i32 place[3] = { 129024, o->pos[1], 104448 };
            EXPECT_LT(obj_GetDistance(o->pos, place), 20480) << wave;
        }
        EXPECT_GE(members, 2) << wave;
    }
    scr_ShowObjects("VOODOO4");
    for (GameObject* o = obj_FindByName("VOODOO4", 0); o; o = obj_FindByName("VOODOO4", 1))
        EXPECT_FALSE(o->flagsA & ofa_HIDDEN);
}

}   // namespace
