// The steam town's creatures: the table's rows, the animals of the square, the mine's emitter, daudin,
// stone pile and miner, the caves' crystaron and shoteht, and the crypt's hulax, mummy and skeleton.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/regions/region_rows.h"
#include "tests/regions/steamtown_creature_fixture.h"

namespace {

using namespace steamtown_fixture;

class SteamCreaturesTest : public SteamTest {
protected:
    // One frame of the object update's bookkeeping: last frame's head counts.
    static void NextFrame()
    {
        for (int g = 0; g < CREATURE_COUNTERS; g++) gCreatureCountsLast[g] = gCreatureCounts[g], gCreatureCounts[g] = 0;
    }
    GameObject* MakeEmitter()
    {
        GameObject* em = crt_CreateMeshCreature("S_EMITTER1", kAt);
        EXPECT_NE(em, nullptr);
        return em;
    }
    static GameObject* Sensor(GameObject* em) { return stm_Creature(em)->carried; }
    // The hero on the sensor, coming down or walking.
    void Stomp(GameObject* em, i16 fall)
    {
        hero->fallSpeed = fall;
        Sensor(em)->flagsA |= ofa_TOUCHING;
        stm_UpdateEmitter(em);
        Sensor(em) ? Sensor(em)->flagsA &= ~ofa_TOUCHING : 0u;
    }
};

TEST_F(SteamCreaturesTest, TheTableHoldsItsRowsInOrderAndEnds)
{
    const CreatureRowCase cases[] = {
        { "S_SKELETON", "SKELETON1", 9, -1, crt_CreateDefault, stm_UpdateSkeleton, crt_OnDeathNone },
        { "S_SCARABEUS", "SCARABEUS", 3, 0, crt_CreateDefault, stm_UpdateScarab, crt_OnDeathNone },
        { "S_MUMMY", "MUMMY", 0, -1, crt_CreateDefault, stm_UpdateMummy, crt_OnDeathNone },
        { "S_HULAX", "HULAX", 4, -1, crt_CreateDefault, stm_UpdateHulax, stm_OnHulaxDeath },
        { "S_SHOTEHT", "SHOTEHT", 17, 6, crt_CreateDefault, stm_UpdateShoteht, crt_OnDeathNone },
        { "S_LEVRAN", "LEVRAN", 5, 1, crt_CreateDefault, stm_UpdateLevran, crt_OnDeathNone },
        { "S_DAUDIN", "DAUDIN", 6, 1, crt_CreateDefault, stm_UpdateDaudin, crt_OnDeathNone },
        { "S_EMITTER1", "S_DAUDIN", 39, 1, nullptr, stm_UpdateEmitter, stm_DestroyEmitter },
        { "S_CRYSTARON", "CRYSTARON", 0, -1, crt_CreateDefault, stm_UpdateCrystaron, crt_OnDeathNone },
        { "S_OILMONSTER", "OILMONSTER", 7, 6, crt_CreateDefault, stm_UpdateOilMonster, crt_OnDeathNone },
        { "S_MINEMAN", "MINEMAN", 0, 1, crt_CreateDefault, stm_UpdateMineMan, crt_OnDeathNone },
        { "S_STONEPILE", "STONEPILE", 29, -1, crt_CreateDefault, stm_UpdateStonePile, stm_OnStonePileDeath },
        { "S_PIG", "PIG", 3, 0, crt_CreateDefault, stm_UpdatePig, crt_OnDeathNone },
        { "S_CHICKEN", "CHICKEN", 15, 0, crt_CreateDefault, stm_UpdateChicken, crt_OnDeathNone },
        { "S_CROW", "CROW", 8, 0, crt_CreateDefault, stm_UpdateScarab, crt_OnDeathNone },
    };
    rgnt_ExpectCreatureRows(stm_GetCreatureTable(), cases);
    EXPECT_EQ(stm_CreateCreature("S_EMITTER1", kAt, nullptr), nullptr);   // a mesh creature only
}

TEST_F(SteamCreaturesTest, AChickenInTheAirKeepsItsHeadingAndAFrightTurnsItAwayAtMost64)
{
    PlaceHero(20000);
    GameObject* ch = Make("S_CHICKEN");
    ASSERT_NE(ch, nullptr);
    ch->yaw = 700;
    int airborne = 0;
    for (int f = 0; f < 40; f++) {
        ch->fallSpeed = 300;   // in the air
        stm_Creature(ch)->flutter = 0;
        const u16 before = ch->yaw;
        stm_UpdateChicken(ch);
        if (stm_Creature(ch)->flutter == 384) continue;   // the odd fright by chance
        EXPECT_EQ(ch->yaw, before) << f;
        airborne++;
    }
    EXPECT_GT(airborne, 30);
    // The hero close behind it: it runs off, turning by at most 64 a frame.
    PlaceHero(2048);
    ch->yaw = (u16)(ai_GetTargetHeading(ch->pos, hero->pos) & 4095);   // facing him
    ch->fallSpeed = 0;
    const u16 before = ch->yaw;
    stm_UpdateChicken(ch);
    EXPECT_EQ(ai_WrapAngle(before - ch->yaw), 64);
    EXPECT_EQ(ch->speed, (i16)kWalk);
    EXPECT_EQ(ch->fallSpeed, -8192);   // a hop
}

TEST_F(SteamCreaturesTest, PigAndOilMonsterNeverMoveAndSoundAtRandomIntervals)
{
    for (const char* key : { "S_PIG", "S_OILMONSTER" }) {
        GameObject* cr = Make(key);
        ASSERT_NE(cr, nullptr);
        cr->area.creature.thinkTimer = 0;
        cr->speed = 300;
        const i32 at[3] = { cr->pos[0], cr->pos[1], cr->pos[2] };
        for (int f = 0; f < 200; f++) {
            cr->behave(cr);
            EXPECT_EQ(cr->speed, 0) << key;
            const i16 t = cr->area.creature.thinkTimer;
            EXPECT_LE(t, kThink + 1022) << key;
        }
        for (int k = 0; k < 3; k++) EXPECT_EQ(cr->pos[k], at[k]) << key;
        cr->area.creature.thinkTimer = 0;
        cr->behave(cr);
        EXPECT_GE(cr->area.creature.thinkTimer, kThink) << key;
        EXPECT_LE(cr->area.creature.thinkTimer, kThink + 1022) << key;
    }
}

TEST_F(SteamCreaturesTest, TheEmitterReleasesSevenThenOneMoreWhenItGoes)
{
    GameObject* em = MakeEmitter();
    ASSERT_NE(em, nullptr);
    for (int f = 0; f < 2000; f++) {
        gCreatureCountsLast[1] = 0;   // never three about
        stm_UpdateEmitter(em);
    }
    EXPECT_EQ(CountBehaviour(stm_UpdateDaudin), 7);
    EXPECT_EQ(stm_Creature(em)->released, 7);
    for (int s = 0; s < 4; s++) {
        Stomp(em, 100);
        stm_Creature(em)->timerB = 0;
    }
    EXPECT_TRUE(em->flagsA & ofa_REMOVED);
    EXPECT_EQ(CountBehaviour(stm_UpdateDaudin), 8);
    EXPECT_EQ(CountBehaviour(stm_UpdateEmitterWreck), 1);
}

TEST_F(SteamCreaturesTest, TheEmitterReleasesNoneWhileThreeDaudinsLive)
{
    GameObject* em = MakeEmitter();
    ASSERT_NE(em, nullptr);
    for (int f = 0; f < 500; f++) {
        gCreatureCountsLast[1] = 3;
        stm_UpdateEmitter(em);
    }
    EXPECT_EQ(CountBehaviour(stm_UpdateDaudin), 0);
}

TEST_F(SteamCreaturesTest, OnlyAHeroComingDownStompsAndStompsUnder96TicksApartCountOnce)
{
    GameObject* em = MakeEmitter();
    ASSERT_NE(em, nullptr);
    gCreatureCountsLast[1] = 3;
    stm_UpdateEmitter(em);   // the sensor is made
    ASSERT_NE(Sensor(em), nullptr);
    Stomp(em, 0);   // walking onto it
    EXPECT_EQ(stm_Creature(em)->stomps, 0);
    Stomp(em, 200);
    EXPECT_EQ(stm_Creature(em)->stomps, 1);
    for (int f = 0; f < 5; f++) Stomp(em, 200);   // 80 ticks later
    EXPECT_EQ(stm_Creature(em)->stomps, 1);
    for (int f = 0; f < 2; f++) Stomp(em, 200);
    EXPECT_EQ(stm_Creature(em)->stomps, 2);
}

TEST_F(SteamCreaturesTest, AWeaponKillLeavesTheWreckAndTheLastDaudin)
{
    GameObject* em = MakeEmitter();
    ASSERT_NE(em, nullptr);
    gCreatureCountsLast[1] = 3;
    stm_UpdateEmitter(em);
    GameObject* sensor = Sensor(em);
    ASSERT_NE(sensor, nullptr);
    ASSERT_EQ(em->onDeath, stm_DestroyEmitter);
    em->onDeath(em);
    EXPECT_TRUE(em->flagsA & ofa_REMOVED);
    EXPECT_EQ(em->onRemove, nullptr);
    EXPECT_TRUE(sensor->flagsA & ofa_REMOVED);
    EXPECT_EQ(CountBehaviour(stm_UpdateDaudin), 1);
    EXPECT_EQ(CountBehaviour(stm_UpdateEmitterWreck), 1);
}

TEST_F(SteamCreaturesTest, AWatchedPileFreezesAndMovesWhenTheHeroTurnsAway)
{
    GameObject* pile = Make("S_STONEPILE");
    ASSERT_NE(pile, nullptr);
    pile->area.creature.aiState = ais_CHASE;
    hero->yaw = (u16)(ai_GetTargetHeading(hero->pos, pile->pos) & 4095);   // he looks at it
    int frozenAt = -1;
    for (int f = 0; f < 10 && frozenAt < 0; f++) {
        stm_UpdateStonePile(pile);
        if (pile->speed == 0) frozenAt = f;
    }
    EXPECT_EQ(frozenAt, 6);                        // above 96 ticks
    EXPECT_EQ(pile->visual.sprite.anim.anim, 0);   // its stand animation
    EXPECT_TRUE(pile->flagsA & ofa_ARMOUR);
    hero->yaw = (u16)((hero->yaw + 2048) & 4095);
    stm_UpdateStonePile(pile);
    EXPECT_EQ(pile->speed, (i16)kWalk);
    EXPECT_EQ(pile->visual.sprite.anim.anim, 1);
    EXPECT_FALSE(pile->flagsA & ofa_ARMOUR);
}

TEST_F(SteamCreaturesTest, ADaudinFallingFasterThan10000Dies)
{
    const struct {
        i16 fall;
        bool dies;
    } cases[] = { { 9000, false }, { 10000, false }, { 10001, true } };
    for (const auto& c : cases) {
        GameObject* d = Make("S_DAUDIN");
        ASSERT_NE(d, nullptr);
        d->area.creature.aiState = ais_CHASE;
        d->fallSpeed = c.fall;
        stm_UpdateDaudin(d);
        EXPECT_EQ((d->flagsA & ofa_DEAD) != 0, c.dies) << c.fall;
    }
}

TEST_F(SteamCreaturesTest, TheCrystaronChasesWhileItsPauseRuns)
{
    PlaceHero(3072);
    GameObject* cr = Make("S_CRYSTARON");
    ASSERT_NE(cr, nullptr);
    for (int f = 0; f < 100; f++) {
        CreatureArea& c = cr->area.creature;
        c.attackTimer = 2000;
        c.decision = aid_ATTACK;
        c.thinkTimer = 0;
        stm_UpdateCrystaron(cr);
        ASSERT_NE(c.aiState, ais_ATTACK) << f;
    }
}

TEST_F(SteamCreaturesTest, TheShotehtPullIsStrongestNearAndEndsAt13108)
{
    const struct {
        i32 apart;    // along z; the fast length is 15/16 of it
        i32 pulled;   // towards the shoteht in one frame
    } cases[] = { { 16, 102 }, { 2185, 86 }, { 13980, 1 }, { 13981, 0 }, { 20000, 0 } };
    for (const auto& c : cases) {
        PlaceHero(c.apart);
        GameObject* sh = Make("S_SHOTEHT");
        ASSERT_NE(sh, nullptr);
        stm_Creature(sh)->attackDone = 1;   // it sees him
        const i32 z = hero->pos[2];
        stm_UpdateShoteht(sh);
        EXPECT_EQ(hero->pos[2] - z, c.pulled) << c.apart;
        EXPECT_EQ(hero->pos[0], kAt[0]) << c.apart;
        sh->flagsA |= ofa_REMOVED;
    }
}

TEST_F(SteamCreaturesTest, AShotehtAloneHasNoCourageAndCompanionsGiveSome)
{
    GameObject* sh = Make("S_SHOTEHT");
    ASSERT_NE(sh, nullptr);
    gCreatureCountsLast[0] = 1;
    stm_UpdateShoteht(sh);
    EXPECT_EQ(sh->area.creature.groupCourage, 0);
    gCreatureCountsLast[0] = 3;
    stm_UpdateShoteht(sh);
    EXPECT_EQ(sh->area.creature.groupCourage, 80);
}

TEST_F(SteamCreaturesTest, TheHulaxLightsUpOnlyForProtectionOneAndItsBoxLastsTheCharge)
{
    for (u8 protection : { 0, 1 }) {
        gHeroGear.protection = protection;
        GameObject* hx = Make("S_HULAX");
        ASSERT_NE(hx, nullptr);
        hx->colour[0] = hx->colour[1] = hx->colour[2] = 0;
        hx->area.creature.aiState = ais_ATTACK;
        u8 brightest = 0;
        int frames = 0;
        stm_UpdateHulax(hx);   // the charge begins
        GameObject* box = stm_Creature(hx)->carried;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->life, LIFE_ENDLESS);
        while (hx->area.creature.aiState == ais_ATTACK && frames < 200) {
            EXPECT_FALSE(box->flagsA & ofa_REMOVED) << frames;
            stm_UpdateHulax(hx);
            if (hx->colour[0] > brightest) brightest = hx->colour[0];
            frames++;
        }
        EXPECT_EQ(brightest, protection == 1 ? 255 : 0) << int(protection);
        EXPECT_EQ(hx->colour[0], 0);
        EXPECT_TRUE(box->flagsA & ofa_REMOVED);
        EXPECT_EQ(stm_Creature(hx)->carried, nullptr);
        hx->flagsA |= ofa_REMOVED;
    }
}

TEST_F(SteamCreaturesTest, TheHulaxDeathRemovesItsBox)
{
    GameObject* hx = Make("S_HULAX");
    ASSERT_NE(hx, nullptr);
    hx->area.creature.aiState = ais_ATTACK;
    stm_UpdateHulax(hx);
    GameObject* box = stm_Creature(hx)->carried;
    ASSERT_NE(box, nullptr);
    hx->onDeath(hx);
    EXPECT_TRUE(box->flagsA & ofa_REMOVED);
}

TEST_F(SteamCreaturesTest, TheMummyThrowsAFanFromItsOwnHeading)
{
    GameObject* mm = Make("S_MUMMY");
    ASSERT_NE(mm, nullptr);
    mm->yaw = 1000;   // not towards the hero
    mm->area.creature.aiState = ais_ATTACK;
    stm_UpdateMummy(mm);
    EXPECT_EQ(mm->yaw, 1000);
    mm->visual.sprite.anim.frame = 2;
    stm_UpdateMummy(mm);
    std::vector<int> yaws;
    AttackRule* w = rul_FindAttack("W_MUMMY");
    for (const GameObject& o : gObjectPool)
        if (o.kind && w && o.attack == w) yaws.push_back(o.yaw);
    std::sort(yaws.begin(), yaws.end());
    EXPECT_EQ(yaws, (std::vector<int>{ 744, 1256, 1768 }));
    stm_UpdateMummy(mm);
    EXPECT_EQ(CountAttack("W_MUMMY"), 3);   // once a throw
}

TEST_F(SteamCreaturesTest, AWanderingSkeletonCollapsesStaysDownAndGetsUpTurningFirst)
{
    GameObject* sk = Make("S_SKELETON");
    ASSERT_NE(sk, nullptr);
    sk->area.creature.aiState = ais_ROAM;
    sk->visual.sprite.anim.anim = 1;
    sk->speed = 200;
    stm_UpdateSkeleton(sk);
    EXPECT_EQ(sk->visual.sprite.anim.anim, 5);   // "FALL"
    EXPECT_EQ(sk->speed, 0);
    sk->visual.sprite.anim.anim = 4;   // the fall chained into "WAKEUP"
    for (int f = 0; f < 50; f++) {
        stm_UpdateSkeleton(sk);
        ASSERT_EQ(sk->visual.sprite.anim.anim, 4);
        ASSERT_EQ(sk->visual.sprite.anim.speed, 0);
        ASSERT_EQ(sk->speed, 0);
    }
    // Chasing, it first gets up, turning at most 64 a frame; it cannot attack meanwhile.
    sk->yaw = (u16)((sk->yaw + 1024) & 4095);
    sk->area.creature.aiState = ais_CHASE;
    const u16 before = sk->yaw;
    stm_UpdateSkeleton(sk);
    EXPECT_EQ(ai_WrapAngle(before - sk->yaw), 64);
    EXPECT_EQ(sk->visual.sprite.anim.speed, 32);
    EXPECT_EQ(sk->speed, 0);
    sk->area.creature.aiState = ais_ATTACK;
    stm_UpdateSkeleton(sk);
    EXPECT_EQ(sk->area.creature.aiState, ais_CHASE);
}

TEST_F(SteamCreaturesTest, TheMineManStopsNearTheHeroAndHisLampGoesOutWithHim)
{
    PlaceHero(3000);
    GameObject* mm = Make("S_MINEMAN");
    ASSERT_NE(mm, nullptr);
    mm->area.creature.aiState = ais_CHASE;
    const int lights = gLightCount;
    stm_UpdateMineMan(mm);
    ASSERT_NE(mm->light, nullptr);
    EXPECT_EQ(gLightCount, lights + 1);
    EXPECT_EQ(mm->speed, 0);
    stm_UpdateMineMan(mm);
    EXPECT_EQ(gLightCount, lights + 1);   // one lamp
    mm->flagsA |= ofa_DEAD;
    stm_UpdateMineMan(mm);
    EXPECT_EQ(mm->light, nullptr);
    EXPECT_EQ(gLightCount, lights);
}

}   // namespace
