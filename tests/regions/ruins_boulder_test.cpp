// The boulder of the written sample map 2: its choice of attacks and its experience, its sleep and
// waking, the pounding's one wave, the blows its fists pass on, the fire pit, its death in play and in
// a restore, and the delayed calls that must find their sound and their boulder still there.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "audio/ambient.h"
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "render/model.h"
#include "render/modeldraw.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "tests/regions/ruins_sample_fixture.h"
#include "tests/support/scene_play.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/timer.h"

namespace {

// A name without a sound gives a negative index and so a count of 0. A channel's sound number
// counts only while the channel is active, since an idle one may keep its last number.
int Playing(const char* name)
{
    const int index = snd_FindSound(name);
    int n = 0;
    for (const SoundChannel& c : gSoundChannels) n += (c.flags & sndf_ACTIVE) && index >= 0 && c.sound == index;
    return n;
}

// The behaviour is the key here, so the broken rock, whose behaviour is null, is not counted as a
// boulder.
int Count(void (*behave)(GameObject*))
{
    int n = 0;
    for (const GameObject& o : gObjectPool) n += o.kind && !(o.flagsA & ofa_REMOVED) && o.behave == behave;
    return n;
}

class RuinsBoulderBossTest : public RuinsSampleTest {
protected:
    void SetUp() override
    {
        RuinsSampleTest::SetUp();
        mth_SeedRand();
        // The channels are set up for each test, so that Playing does not count sounds left by
        // another.
        snd_InitChannels(4, 16);
        gBoulderWakeRequest = gBoulderFighting = 0;
    }
    void TearDown() override
    {
        ren_SetDrawHook(nullptr);
        rgn_SetVertexCapture(nullptr);
        // The fight's state is global and not part of the boulder's record, so it is put back by
        // hand before the map goes.
        gBoulderWakeRequest = gBoulderFighting = 0;
        gBoulderFight.pitState = 0;
        gBoulderFight.pitTimer = 0;
        std::memset(gCreatureCountsLast, 0, sizeof gCreatureCountsLast);
        RuinsSampleTest::TearDown();
    }
    // The hall, the boulder awake and fighting, the hero the given distance in front of it.
    GameObject* Fighting(i32 distance = 8192)
    {
        Enter(2);
        // Null tells the caller that there is no boulder. The tests check for a fatal failure
        // first and then assert on the pointer.
        if (HasFatalFailure() || !gBoulder) return nullptr;
        // Request and fight are both set, which skips the waking. The pose has to follow, because
        // a sleeping boulder holds its waking animation.
        gBoulderWakeRequest = gBoulderFighting = 1;
        gBoulder->visual.animated.requestedAnim = gBoulderAnims[bda_STAND];
        PlaceHero(gBoulder->pos[0], gBoulder->pos[2] - distance);
        return gBoulder;
    }
    static void PlaceHero(i32 x, i32 z)
    {
        gHeroObject->pos[0] = gHeroObject->prevPos[0] = x;
        gHeroObject->pos[2] = gHeroObject->prevPos[2] = z;
    }
    static void Frames(int n)
    {
        for (int f = 0; f < n; f++) {
            // Objects go before timers, so a delayed call booked by an object is already in the
            // list when the timers of that frame run.
            obj_UpdateAll();
            tim_Update();
        }
    }
};

TEST(RuinsBoulderBoss, BeyondThrowingRangeItThrowsElseTheRandomPicksPoundOrPunchOrThrow)
{
    // Up to 16384 the random number, 0 to 32767, is split in thirds: to 10922 it pounds (1), to
    // 21845 it punches (2), above that it throws (3). At 16385 even a 0, which would pound nearer
    // by, gives the throw.
    const struct {
        i32 distance;
        int rand, action;
    } cases[] = { { 16385, 0, 3 },    { 60000, 32767, 3 }, { 16384, 0, 1 },    { 0, 10922, 1 },
                  { 8000, 10923, 2 }, { 8000, 21845, 2 },  { 8000, 21846, 3 }, { 8000, 32767, 3 } };
    for (const auto& c : cases)
        EXPECT_EQ(rui_ChooseBoulderAction(c.distance, c.rand), c.action) << c.distance << " " << c.rand;
}

TEST(RuinsBoulderBoss, TheKillIsWorthAThirdLessPerLevelAboveTheRuleAndAThirdMoreBelowNeverLessThanNothing)
{
    // A third of 6000 is 2000 a level. Hero 9 against rule 12 is three levels below: 6000 + 3 x
    // 2000 = 12000. Hero 13 gets 4000 and hero 15 gets 0; hero 17 would come to -4000 and is held
    // at 0.
    const struct {
        int hero, rule, experience;
    } cases[] = {
        { 9, 12, 12000 }, { 11, 12, 8000 }, { 12, 12, 6000 }, { 13, 12, 4000 }, { 15, 12, 0 }, { 17, 12, 0 }
    };
    for (const auto& c : cases) EXPECT_EQ(rui_BoulderExperience(6000, c.hero, c.rule), c.experience) << c.hero;
}

TEST_F(RuinsBoulderBossTest, OnMapTwoItSleepsUntilWokenThenFightsWithItsFistsAndEyes)
{
    Enter(2);
    if (HasFatalFailure()) return;
    GameObject* b = gBoulder;
    ASSERT_NE(b, nullptr);
    for (i8 a : gBoulderAnims) EXPECT_GE(a, 0);   // every animation it asks for is in its set
    EXPECT_EQ(gBoulderFight.capture.count, BOULDER_POINTS);
    ASSERT_NE(gBoulderFists[0], nullptr);
    ASSERT_NE(gBoulderFists[1], nullptr);
    EXPECT_NE(gBoulderEyes, nullptr);
    EXPECT_EQ(gBoulderFists[0]->hitPoints, FIST_HP);
    EXPECT_LT(obj_GetDistance(b->pos, kBoulderPit), 26624) << "the pit lies in its hall";
    // With no wake request, 120 frames must change neither the pose nor the fighting flag.
    Frames(120);
    EXPECT_EQ(b->visual.animated.requestedAnim, gBoulderAnims[bda_WAKEUP]) << "asleep, it stays in its pose";
    EXPECT_EQ(gBoulderFighting, 0);
    gBoulderWakeRequest = 1;
    for (int f = 0; f < 600 && !gBoulderFighting; f++) Frames(1);
    EXPECT_EQ(gBoulderFighting, 1);
    EXPECT_EQ(b->visual.animated.requestedAnim, gBoulderAnims[bda_STAND]);
    // Near, it comes at the hero with its fists within a few choices.
    PlaceHero(b->pos[0], b->pos[2] - 8192);
    // The set keeps each action value once, so the loop ends at three different ones or after 3000
    // frames. Throws alone would not pass the check below, which wants a pound or a punch.
    std::set<int> actions;
    for (int f = 0; f < 3000 && actions.size() < 3; f++) {
        Frames(1);
        actions.insert(gBoulderFight.action);
    }
    EXPECT_TRUE(actions.count(1) || actions.count(2));
}

TEST_F(RuinsBoulderBossTest, OnlyTheFirstOfTheEightPoundsSendsAShockWave)
{
    GameObject* b = Fighting();
    if (HasFatalFailure()) return;
    ASSERT_NE(b, nullptr);
    // The long decision timer keeps the boulder from choosing another action, so the pounding set
    // here by hand runs to its own end.
    gBoulderFight.decisionTimer = 30000;
    gBoulderFight.action = 1;
    // Waves are told apart by serial: one wave seen over many frames counts once, while a second
    // one in a reused record would still count as new.
    std::set<u32> waves;
    int frames = 0;
    do {
        Frames(1);
        for (const GameObject& o : gObjectPool)
            if (o.kind && o.behave == rui_UpdateBoulderWave) waves.insert(o.serial);
    } while (++frames < 2000 && gBoulderFight.action == 1);
    EXPECT_EQ(gBoulderFight.action, 0) << "the pounding ends";
    EXPECT_EQ(gBoulderFight.poundCount, 8);
    EXPECT_EQ(waves.size(), 1u);
    EXPECT_EQ(gBoulderFists[0]->attack, nullptr) << "its fist hurts no more";
}

TEST_F(RuinsBoulderBossTest, ABlowOnEitherFistReachesTheBoulderInTheSameFrame)
{
    GameObject* b = Fighting();
    if (HasFatalFailure()) return;
    ASSERT_NE(b, nullptr);
    gBoulderFight.decisionTimer = 30000;
    const u16 hp = b->hitPoints;
    // The fists lose 7 and 3 from full, so a single update must take 10 from the boulder and fill
    // both fists up again. Without the refill the same damage would be taken once more on the next
    // frame.
    gBoulderFists[0]->hitPoints = FIST_HP - 7;
    gBoulderFists[1]->hitPoints = FIST_HP - 3;
    rui_UpdateBoulderBoss(b);
    EXPECT_EQ(b->hitPoints, hp - 10);
    EXPECT_EQ(gBoulderFists[0]->hitPoints, FIST_HP);
    EXPECT_EQ(gBoulderFists[1]->hitPoints, FIST_HP);
    EXPECT_EQ(b->hitFlash, 192);
    // The remembered hit points follow the loss, so the next frame does not see these 10 as a new
    // blow.
    EXPECT_EQ(gBoulderFight.lastHp, hp - 10);
}

TEST_F(RuinsBoulderBossTest, TwoSkullsAboutHoldThePitOneLetsItRestUnspawnedNoneLetsOneOut)
{
    GameObject* b = Fighting();
    if (HasFatalFailure()) return;
    ASSERT_NE(b, nullptr);
    gBoulderFight.decisionTimer = 30000;
    PlaceHero(kBoulderPit[0], kBoulderPit[2] - 4096);
    // The hero is moved to the pit, so it is checked first that he still stands within the hall's
    // range of the boulder.
    ASSERT_LT(obj_GetDistance(gHeroObject->pos, b->pos), 26624);
    BoulderFight& f = gBoulderFight;
    // A made of -1 marks the case in which the pit is held and neither its state nor its timer may
    // move.
    const struct {
        int skulls;
        int made;
    } cases[] = { { 2, -1 }, { 1, 0 }, { 0, 1 } };
    for (const auto& c : cases) {
        f.pitState = 2;
        f.pitTimer = 100;
        gCreatureCountsLast[RUI_COUNT_FIRESKULL] = c.skulls;
        const int before = Count(rui_UpdateFireSkull);
        // Twenty updates are enough for the timer of 100 to run out. With two skulls about it must
        // still read exactly 100 after them.
        for (int i = 0; i < 20; i++) rui_UpdateBoulderBoss(b);
        if (c.made < 0) {
            EXPECT_EQ(f.pitState, 2) << "held";
            EXPECT_EQ(f.pitTimer, 100);
        } else {
            EXPECT_EQ(f.pitState, 0) << c.skulls;
            // The pit begins a new long wait whether a skull came out or not, so an unlucky turn
            // is not made up for at once.
            EXPECT_GT(f.pitTimer, 2000) << c.skulls;
            EXPECT_EQ(Count(rui_UpdateFireSkull) - before, c.made) << c.skulls;
        }
    }
}

TEST_F(RuinsBoulderBossTest, BeatenInPlayItCrumblesAndStaysAsBrokenRockAndSendsTheHeroOut)
{
    GameObject* b = Fighting();
    if (HasFatalFailure()) return;
    ASSERT_NE(b, nullptr);
    gBoulderFight.decisionTimer = 30000;
    // Saving is forbidden here so that the 1 found at the end can be put down to the boulder's
    // death.
    app_SetSaveAllowed(0);
    // The fist lacks exactly the boulder's remaining hit points. The killing blow thus goes the
    // way of the blows passed on by the fists.
    gBoulderFists[0]->hitPoints = u16(FIST_HP - b->hitPoints);
    const i32 pending = gHeroStats->pendingExperience;
    rui_UpdateBoulderBoss(b);
    EXPECT_EQ(gBoulderFight.dead, 1);
    EXPECT_TRUE(b->flagsA & ofa_DEAD);
    EXPECT_EQ(b->behave, nullptr);
    EXPECT_GT(gHeroStats->pendingExperience, pending);
    EXPECT_EQ(gBoulderFists[0], nullptr);
    EXPECT_EQ(Playing("BOULDER_DEAD"), 1);
    // The crumble is booked with the boulder's pool index and not with a pointer, so the delayed
    // call can check the record before it uses it.
    EXPECT_NE(tst_Booked(rui_PlayBoulderCrumble, int(b - gObjectPool)), nullptr);
    // The victory comes some time after the death, when the fall is over; until then objects and
    // timers both have to run.
    for (int f = 0; f < 600 && !(gRuinsState.story & rsb_BOULDER_BEATEN); f++) Frames(1);
    EXPECT_TRUE(gRuinsState.story & rsb_BOULDER_BEATEN);
    EXPECT_EQ(b->kind, okd_ANIMATED);
    EXPECT_FALSE(b->flagsA & ofa_REMOVED) << "the broken rock stays";
    EXPECT_EQ(b->typeMask, 0u);
    EXPECT_EQ(gSaveAllowed, 1u);
    EXPECT_EQ(gBoulderEyes, nullptr);
}

TEST_F(RuinsBoulderBossTest, DeadInARestoreItGoesWithoutTheCrumbleOrItsDeathSound)
{
    GameObject* b = Fighting();
    if (HasFatalFailure()) return;
    ASSERT_NE(b, nullptr);
    // The restore bit is set only around the death hook, which reads the mode. It is put back at
    // once, as the mode is global.
    gGameMode = mode_PLAY | mode_RESTORE;
    rui_OnBoulderBossDeath(b);
    gGameMode = mode_PLAY;
    EXPECT_EQ(gBoulderFight.restoredDead, 1);
    EXPECT_EQ(Playing("BOULDER_DEAD"), 0);
    EXPECT_EQ(tst_Booked(rui_PlayBoulderCrumble, int(b - gObjectPool)), nullptr);
    // The flag is set by hand before the removal hook is called. After a death in play the rock
    // stays in the pool; after a restored one the hook has to leave the flag alone.
    b->flagsA |= ofa_REMOVED;
    rui_OnBoulderBossRemoved(b);
    EXPECT_TRUE(b->flagsA & ofa_REMOVED) << "its removal goes ahead";
    EXPECT_EQ(Playing("CRUMBLE"), 0);
    EXPECT_TRUE(gRuinsState.story & rsb_BOULDER_BEATEN);
}

// Entering the hall again after the won fight takes the boulder away quietly: no crumble, no
// victory, and saving allowed again.
TEST_F(RuinsBoulderBossTest, TheHallEnteredAfterTheWonFightHasNoBoulderAndNoCrumble)
{
    Enter(6);
    if (HasFatalFailure()) return;
    // The won fight is written into the ruins' state while another map is loaded, so the hall
    // finds it on entry.
    gRuinsState.boulderRunDone = 1;
    gRuinsState.story |= rsb_BOULDER_BEATEN;
    Enter(2);
    if (HasFatalFailure()) return;
    EXPECT_EQ(gSaveAllowed, 0u) << "the hall forbids saving while its boulder is there";
    // Entry still places the boulder and forbids saving; this one frame takes it away and allows
    // saving again.
    obj_UpdateAll();
    EXPECT_EQ(Count(rui_UpdateBoulderBoss), 0);
    int boulders = 0;
    // Counting behaviours would miss a broken rock, which has none, so the model is looked for
    // too. Removed records are not passed over here: the boulder's record must no longer be an
    // animated object.
    for (const GameObject& o : gObjectPool)
        boulders += o.kind == okd_ANIMATED && o.visual.animated.model == ren_FindAnimSet("BOULDER");
    EXPECT_EQ(boulders, 0);
    EXPECT_EQ(Playing("CRUMBLE"), 0);
    EXPECT_EQ(gSaveAllowed, 1u);
}

TEST_F(RuinsBoulderBossTest, WithoutItsRuleThereIsNoBoulder)
{
    Enter(2);
    if (HasFatalFailure()) return;
    CreatureRule* rule = rul_FindCreature("R_BOULDER");
    ASSERT_NE(rule, nullptr);
    rule->name[0] = 'X';
    const i32 at[3] = { 20480, 1024, 100000 };
    EXPECT_EQ(crt_Create("R_BOULDER", at, "STAND"), nullptr);
    // Entering the hall had set this pointer to its own boulder; the failed creation has to leave
    // it null.
    EXPECT_EQ(gBoulder, nullptr);
    rule->name[0] = 'R';
}

// The punch's quake stops 1.44 s later only while its channel still plays it.
TEST_F(RuinsBoulderBossTest, TheDelayedStopLeavesAChannelThatNowPlaysAnotherSound)
{
    Enter(2);
    if (HasFatalFailure()) return;
    const i32 at[3] = {};
    SoundChannel* quake = snd_PlaySound(snd_FindSound("EARTHQUAKE"), 2048, -1, -1, sndf_3D, at, nullptr);
    ASSERT_NE(quake, nullptr);
    // The id stands for the channel together with the sound it has now, so a later stop can tell
    // whether the channel was taken over.
    const int id = rui_BoulderSoundId(quake);
    quake->sound = u8(snd_FindSound("BOULDER_HIT"));   // it ended and the channel took another sound
    rui_StopBoulderSound(id);
    EXPECT_TRUE(quake->flags & sndf_ACTIVE);
    // With its old sound back the same id fits again, which shows that the sound was what held the
    // first stop off.
    quake->sound = u8(snd_FindSound("EARTHQUAKE"));
    rui_StopBoulderSound(id);
    // The stopped channel is given a sound update before it is counted.
    snd_Update(16);
    EXPECT_EQ(Playing("EARTHQUAKE"), 0);
    rui_StopBoulderSound(-1);   // no channel: nothing
}

// The crumble comes for the boulder that died; gone with its map, its record taken again, nothing.
TEST_F(RuinsBoulderBossTest, TheDelayedCrumbleFindsItsBoulderOrNothing)
{
    GameObject* b = Fighting();
    if (HasFatalFailure()) return;
    ASSERT_NE(b, nullptr);
    const int index = int(b - gObjectPool);
    rui_PlayBoulderCrumble(index);
    EXPECT_EQ(Playing("CRUMBLE"), 1);
    // The first crumble is silenced, so that the last check hears only what the three calls below
    // might start.
    snd_StopAll();
    snd_Update(16);
    b->serial++;   // the record was reclaimed and taken by another object
    rui_PlayBoulderCrumble(index);
    // These two lie just outside the pool, whose last index is OBJECT_POOL_SIZE - 1; they must be
    // turned away before a record is read.
    rui_PlayBoulderCrumble(-1);
    rui_PlayBoulderCrumble(OBJECT_POOL_SIZE);
    EXPECT_EQ(Playing("CRUMBLE"), 0);
}

}   // namespace
