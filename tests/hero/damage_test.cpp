// Hits on the hero, script kills and the death sequence up to the respawn or the load menu.
#include <gtest/gtest.h>

#include "hero/damage.h"
#include "shell/rules.h"
#include "tests/hero/combat_fixture.h"
#include "world/objeffect.h"
#include "world/respawn.h"
#include "world/timer.h"

namespace {

// Drives the hero's damage code with one fixed attacker, a rat whose bite takes 3 of his 10 hit
// points, and checks the state it leaves behind. hero_TakeHit either ignores the hit, hurts the
// hero or kills him, while hero_Kill starts the death directly. Both deaths queue hero_DeathStep
// as a delayed call, and the tests read the queued step number and then call the step by hand, so
// no clock has to run. A respawn target of -1 sends the sequence to step 4, after death; real
// coordinates send it to step 2, the respawn.
class DamageTest : public CombatTest {
protected:
    // The rat holds only a pointer to this rule, so it is a member of the fixture and lives as
    // long as the test body.
    AttackRule bite = {};
    GameObject* rat = nullptr;

    void SetUp() override
    {
        CombatTest::SetUp();
        bite = rulw_Attack("W_TEST_BITE", 0x20003, 0x20003, 0);   // always 3
        rat = obj_Create(okd_SPRITE);
        ASSERT_NE(rat, nullptr);
        rat->typeMask = otm_CREATURE | otm_HARMFUL;
        rat->attack = &bite;
        // The rat stands 1024 along the first axis from the centre, so a hero thrown away from it
        // gets a negative speed.
        rat->pos[0] = kCentre + 1024;
        rat->pos[1] = kGround;
        rat->pos[2] = kCentre;
    }
    // The state and the mode bit are tested together, because a death needs both the hero's own
    // state and the game-wide flag.
    static bool Dying() { return gHero->state == hst_DIE && (gGameMode & mode_DYING); }
};

TEST_F(DamageTest, AHitHurtsKnocksBackAndMakesTheHeroInvulnerable)
{
    rat->typeMask |= otm_KNOCKALL;   // moves even the immovable hero
    hero_TakeHit(rat);
    EXPECT_EQ(gHero->hitPoints, 7);
    EXPECT_EQ(gHero->state, hst_PAIN);
    EXPECT_EQ(gHero->blinkTimer, 720);
    EXPECT_EQ(gHero->speed, -1024);   // thrown back away from the rat
    EXPECT_EQ(gHero->freezeTimer, 128);
    hero_TakeHit(rat);   // still invulnerable: nothing
    EXPECT_EQ(gHero->hitPoints, 7);
}

struct IgnoredCase {
    const char* name;
    // Copied to blinkTimer; the value 1 shows that the smallest time left still protects.
    i16 invulnerable;
    u32 cheat;
    u32 insect;
};
class IgnoredHits : public DamageTest, public testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredHits, NothingHappensNotEvenTheHurtEffect)
{
    gHero->blinkTimer = GetParam().invulnerable;
    gCheatMode = GetParam().cheat;
    gHeroInsectForm = GetParam().insect;
    // Counted after SetUp has created the rat, so one extra object spawned by the hit would change
    // the number.
    int live = gLiveCount;
    hero_TakeHit(rat);
    EXPECT_EQ(gHero->hitPoints, 10);
    EXPECT_EQ(gHero->state, hst_STAND);
    EXPECT_EQ(gLiveCount, live);
}
// Each row sets exactly one of the three values, so a failure names the protection that stopped
// working.
INSTANTIATE_TEST_SUITE_P(Cases, IgnoredHits,
                         testing::Values(IgnoredCase{ "invulnerable", 1, 0, 0 }, IgnoredCase{ "cheat", 0, 1, 0 },
                                         IgnoredCase{ "insect", 0, 0, 1 }),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(DamageTest, AHitWhilePushingHurtsButNeitherKnocksBackNorInterrupts)
{
    gHero->state = hst_PUSH;
    gHero->speed = 0;
    // With this bit the rat would move even an immovable hero, so the unchanged speed below can
    // only come from the pushing state.
    rat->typeMask |= otm_KNOCKALL;
    hero_TakeHit(rat);
    EXPECT_EQ(gHero->hitPoints, 7);
    EXPECT_EQ(gHero->state, hst_PUSH);
    EXPECT_EQ(gHero->speed, 0);
    EXPECT_EQ(gHero->freezeTimer, 0);
    EXPECT_EQ(gHero->blinkTimer, 720);
}

TEST_F(DamageTest, TheFloorOfOneTurnsALethalHitIntoPain)
{
    gHeroMinHitPoints = 1;
    // The bite would take 2 down to -1; the floor lifts the result to 1, and the hero goes into
    // pain instead of dying.
    gHero->hitPoints = 2;
    hero_TakeHit(rat);
    EXPECT_EQ(gHero->hitPoints, 1);
    EXPECT_EQ(gHero->state, hst_PAIN);
    EXPECT_FALSE(gGameMode & mode_DYING);
}

TEST_F(DamageTest, ALethalHitNeverRespawnsAndAHitWhileDyingChangesNothing)
{
    // Exactly the damage of one bite: 3 - 3 = 0 already counts as death.
    gHero->hitPoints = 3;
    hero_TakeHit(rat);
    ASSERT_TRUE(Dying());
    // -1 marks a death without a respawn, whatever the water or the spawn position.
    EXPECT_EQ(gHeroControl.respawnTarget[0], -1);
    int ticks = 0;
    EXPECT_EQ(QueuedDeathStep(&ticks), 0);
    EXPECT_EQ(ticks, 120);
    // Clears the invulnerability, so the next hit can only be refused because the hero is already
    // dying. The 5 hit points give it something to take away.
    gHero->blinkTimer = 0;
    gHero->hitPoints = 5;
    hero_TakeHit(rat);
    hero_Kill(0);
    EXPECT_EQ(gHero->state, hst_DIE);
    EXPECT_EQ(gHero->hitPoints, 5);
    int queued = 0;
    // Counts the queued death steps after the second hit and the second kill. Two entries would
    // run the death sequence twice side by side.
    for (const DelayedCall& d : gDelayedCalls) queued += d.routine == hero_DeathStep;
    EXPECT_EQ(queued, 1);
}

struct KillCase {
    const char* name;
    int final;
    i32 depth;   // water surface above the hero's feet
    bool drowningMap;
    bool respawns;
};
class Kills : public DamageTest, public testing::WithParamInterface<KillCase> {};

TEST_P(Kills, FinalKillsAndDeepWaterOnADrowningMapEndTheGame)
{
    // The presets are static because gWaterPreset keeps a pointer to one of them after the test
    // body has returned. Apart from the name they differ only in the 0x4.
    static const WaterPreset drowning = { "DROWN", { 0, 0, 0, 0, 0, 0, 0x4 } };
    static const WaterPreset plain = { "PLAIN", {} };
    gWaterPreset = GetParam().drowningMap ? &drowning : &plain;
    // The depth is added to the ground height, so -5000 puts the surface below the hero's feet.
    gHero->water = kGround + GetParam().depth;
    hero_Kill(GetParam().final);
    ASSERT_TRUE(Dying());
    // A kill that respawns must copy the whole current respawn position; one that ends the game
    // leaves -1 in all three coordinates.
    const i32* spawn = spn_GetRespawnPos();
    for (int k = 0; k < 3; k++) EXPECT_EQ(gHeroControl.respawnTarget[k], GetParam().respawns ? spawn[k] : -1) << k;
}
// 3686 and 3687 lie on either side of the drowning limit. The last row has neither deep water nor
// a drowning map, so only the final argument can end the game there.
INSTANTIATE_TEST_SUITE_P(Cases, Kills,
                         testing::Values(KillCase{ "shallow", 0, 3686, true, true },
                                         KillCase{ "deep", 0, 3687, true, false },
                                         KillCase{ "deepOnAPlainMap", 0, 3687, false, true },
                                         KillCase{ "final", 1, -5000, false, false }),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(DamageTest, TheDeathTurnsWhiteFloatsAndFadesInSixtyFourSteps)
{
    hero_Kill(1);
    hero_DeathStep(0);
    for (GameObject* p : { gHero, gHeroBody, gHeroHead }) {
        EXPECT_EQ(p->colour[0], 255);
        EXPECT_EQ(p->blend, 1);
        EXPECT_FALSE(p->flagsA & ofa_WALKING);
        // The mask also covers 0x20, so this checks that 0x40 is set and 0x20 is clear next to
        // ofa_SEMI.
        EXPECT_EQ(p->flagsA & (ofa_SEMI | 0x60), ofa_SEMI | 0x40u);
    }
    // Clears the timers, so that QueuedDeathStep sees only what the following step queues and not
    // a leftover call.
    tim_Init();
    int steps = 0;
    // Step 1 queues itself again until the fade is over and then queues 4, as this kill was final.
    // The limit of 100 ends the loop if that never happens.
    while (QueuedDeathStep() != 4 && steps < 100) {
        tim_Init();
        hero_DeathStep(1);
        steps++;
    }
    EXPECT_EQ(steps, 64);
    EXPECT_EQ(gHero->colour[0], 255);
    EXPECT_EQ(gHeroHead->colour[1], gHero->colour[1]);
    EXPECT_LT(gHero->fallSpeed, -128);   // floated upwards
    EXPECT_GT(gParticleCount, 100);
    for (GameObject* p : { gHero, gHeroBody, gHeroHead }) EXPECT_TRUE(p->flagsA & ofa_NODRAW);
    hero_DeathStep(4);
    EXPECT_TRUE(gGameMode & mode_AFTERDEATH);
    EXPECT_EQ(gHero->hitPoints, 0);
}

TEST_F(DamageTest, TheRespawnPutsTheHeroBackFrozenAndInvulnerable)
{
    gHero->hitPoints = 4;
    hero_Kill(0);
    // Replaces the target chosen by hero_Kill: 3 * 2048 + 1024 = 7168 and 4 * 2048 + 1024 = 9216.
    // The height 99999 is absurd on purpose, as the hero must end up on the ground and not at the
    // stored height.
    gHeroControl.respawnTarget[0] = 3 * 2048 + 1024;
    gHeroControl.respawnTarget[1] = 99999;
    gHeroControl.respawnTarget[2] = 4 * 2048 + 1024;
    hero_DeathStep(0);
    // 63 calls here and one more below make the 64 steps of the fade; the last one is kept apart
    // to look at what it queues.
    for (int i = 0; i < 63; i++) hero_DeathStep(1);
    tim_Init();
    hero_DeathStep(1);   // the wrap: the fade-out, then the respawn
    ASSERT_EQ(QueuedDeathStep(), 2);
    tim_Init();
    hero_DeathStep(2);
    EXPECT_EQ(gHero->pos[0], 3 * 2048 + 1024);
    EXPECT_EQ(gHero->pos[1], kGround);
    EXPECT_EQ(gHero->ground, kGround);
    EXPECT_EQ(gHero->state, hst_STAND);
    EXPECT_EQ(gHero->freezeTimer, 360);
    EXPECT_EQ(gHero->blinkTimer, 1080);
    EXPECT_EQ(gHero->hitFlash, 168);
    // The respawn itself does not heal: the 4 hit points from before the kill are still there.
    EXPECT_EQ(gHero->hitPoints, 4);
    // Comparing under a mask checks both ways: the hero bit is back and the no-contact bit is
    // gone.
    EXPECT_EQ(gHero->typeMask & (otm_HERO | otm_NOCONTACT), otm_HERO);
    EXPECT_EQ(gHero->flagsA & (ofa_GRAVITY | ofa_CONTACTS | ofa_NODRAW), ofa_GRAVITY | ofa_CONTACTS);
    EXPECT_FALSE(gHero->flagsB & ofb_NOBEHAVE);
    EXPECT_EQ(gHero->behave, hero_Behave);
    EXPECT_FALSE(gHeroBody->flagsA & ofa_NODRAW);
    EXPECT_EQ(gGameMode & (mode_PLAY | mode_DYING), mode_PLAY);
    EXPECT_EQ(QueuedDeathStep(), 3);
    hero_DeathStep(7);   // not a step: nothing
    EXPECT_EQ(gHero->pos[0], 3 * 2048 + 1024);
}

}   // namespace
