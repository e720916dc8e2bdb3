// The scrapyard's boss TRASHY: its boss table and creation with sensors and throw points, the fight's
// series and slam burning, the hold after many hits, the throw, the unwrapped facing test, the turn
// limit, and what its death and removal leave behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/maths.h"
#include "foundation/memory.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/steamtown/steamtown.h"
#include "render/model.h"
#include "render/particle.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "tests/regions/flat_world.h"
#include "tools/level_writer.h"
#include "tools/region_common.h"
#include "tools/rules_writer.h"
#include "tools/steamtown_writer.h"
#include "ui/items.h"
#include "ui/quickslot.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/motion.h"
#include "world/objtype.h"
#include "world/timer.h"
#include "world/verbs.h"
#include "tests/regions/region_rows.h"

namespace {

constexpr int kColumns = 48, kRows = 52;
constexpr i32 kGround = 1024;   // base height 2 of every cell
// The height given here, 2048, is not the one the boss ends at: creation puts it at terrain height
// plus 819, so only x and z decide its place.
const i32 kPlace[3] = { 67584, 2048, 88064 };

// The valve part, which the town's object rows will hold.
ObjectType sParts[] = {
    { 0, 0, "Q_PNEUL", nullptr, nullptr, nullptr, 0, otm_ITEM, 1, 0, 0, nullptr, nullptr },
    {},
};
// Has the signature of a GetObjectTable handler, so SetUp can plug it in and the boss's death can
// spawn a Q_PNEUL without the region's own object rows.
ObjectType* Parts() { return sParts; }

// Builds a flat world with one hero and no boss; each test makes the boss itself, after any change
// it needs to rules or model. SetUp can be called again inside a test to start over, since it
// resets objects, timers, inventory, rules and town state on the way.
class SteamTrashyTest : public ::testing::Test {
protected:
    // Two words for each cell of the 48 by 52 ground.
    u32 grid[kColumns * kRows * 2] = {};
    HeroStats stats = {};
    // This and savedTable are taken when the fixture is constructed, not in SetUp. Some tests call
    // SetUp several times, and a save made there would on the second call record the test's own
    // pointers, which TearDown would then put back for good.
    HeroStats* savedStats = gHeroStats;
    ObjectType* (*savedTable)() = gRegionHandlers[1].GetObjectTable;
    GameObject* hero = nullptr;
    Bytes blob;

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        // A full step: at 4096 one frame is 16 ticks, which is why the tests below turn ticks into
        // frames by dividing by 16.
        gFrameStep = 4096;
        gPauseWord = 0;
        gRegionNumber = 2;
        gMapNumber = 11;
        lev_FreeBlob();
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        LevelDesc level = rgnw_FlatMap(8, 8, 0);
        stmw_AddTrashy(level);
        rgnt_ReadLevel(blob, level);
        // A fatal assertion in a helper returns only from that helper, so SetUp has to ask for
        // itself before it builds on a level that failed to load.
        if (HasFatalFailure()) return;
        // The base height sits four bits up in the value, so 2 << 4 gives the ground height
        // kGround that the hero is placed at.
        rgnt_LayGround(grid, kColumns, kRows, 2 << 4);
        for (int k = 0; k < 3; k++) gCameraFocus[k] = kPlace[k];
        obj_ResetAll();
        prt_Init();
        tim_Init();
        inv_Reset();
        // Starts the random numbers from the seed again, so that earlier tests don't change the
        // course of the fight.
        mth_SeedRand();
        crt_ResetIds();
        rgnt_LoadRules(stmw_Rules());
        stats.maxHitPoints = stats.hitPoints = 100;
        gHeroStats = &stats;
        gHeroBody = gHeroHead = nullptr;   // an earlier test's figure may name a record the boss now has
        // Also clears trashyBeaten, which Kill waits for; a value left from an earlier fight would
        // end its loop at once.
        stm_ResetState();
        gBossBar = {};
        app_SetSaveAllowed(1);
        gRegionHandlers[1].GetObjectTable = Parts;
        // A bare logic object serves as the hero. It carries just the mask, size, hit points and
        // position set here, and no figure or control moves it, so it stays where Place puts it.
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        hero->radius = 512;
        hero->height = 1638;
        hero->hitPoints = 100;
        gHeroObject = hero;
        // Far off by default; the tests that need an attack bring the hero to 6000.
        Ahead(30000);
    }
    void TearDown() override
    {
        gRegionHandlers[1].GetObjectTable = savedTable;
        // Cleared before the objects are reset, so that the global never names a record that has
        // been given back.
        gHeroObject = nullptr;
        gHeroStats = savedStats;
        rgnt_ClearGround();
        obj_ResetAll();
        tim_Init();
        lev_FreeBlob();
        gCreatureRuleCount = gAttackRuleCount = 0;
        app_SetSaveAllowed(1);
    }

    // The hero straight ahead (towards -z) of the boss's place, at heading 0 from it.
    void Ahead(i32 d) { Place(kPlace[0], kPlace[2] - d); }
    // The previous position is set along with the current one, so a jump to a new place doesn't
    // count as movement in the next frame.
    void Place(i32 x, i32 z)
    {
        hero->pos[0] = hero->prevPos[0] = x;
        hero->pos[1] = hero->prevPos[1] = kGround;
        hero->pos[2] = hero->prevPos[2] = z;
    }
    static GameObject* MakeBoss() { return crt_Create("S_ASQTRASHY", kPlace, "STAND"); }
    // An object flagged as removed can still be in the live list for a while, so it is left out of
    // the count.
    static int Count(ObjectCallback behave)
    {
        int n = 0;
        for (int i = 0; i < gLiveCount; i++)
            if (gCurrentLive[i]->behave == behave && !(gCurrentLive[i]->flagsA & ofa_REMOVED)) n++;
        return n;
    }
    static GameObject* Sensor(int which)
    {
        // The && makes the countdown run just for sensors: with which = 1 the first sensor lowers
        // it to 0 and the second is returned. Past the last sensor the result is null.
        for (int i = 0; i < gLiveCount; i++)
            if (gCurrentLive[i]->behave == stm_UpdateTrashySensor && which-- == 0) return gCurrentLive[i];
        return nullptr;
    }
    static bool In(const GameObject* boss, int anim)
    {
        // Looks at the requested animation, which changes as soon as the boss decides, while
        // playingAnim may still be the old one.
        return boss->visual.animated.requestedAnim == gTrashyFight.anims[anim];
    }
    static int DelayedCalls()
    {
        int n = 0;
        // A slot of the delayed call table is free when its routine is null.
        for (const DelayedCall& c : gDelayedCalls) n += c.routine != nullptr;
        return n;
    }
    static void Frames(int n)
    {
        // Runs the objects alone. Delayed calls don't advance here; a test that waits for one must
        // call tim_Update as well.
        for (int i = 0; i < n; i++) obj_UpdateAll();
    }
    // A hit of one point, as the fight notices hits.
    static void Hit(GameObject* boss) { boss->hitPoints = u16(boss->hitPoints - 1); }
    static int PartsLying()
    {
        int n = 0;
        // The second argument starts a search with 0 and carries it on with 1. The search goes by
        // the object's name, PNEUL, not by its type key, Q_PNEUL.
        for (GameObject* o = obj_FindByName("PNEUL", 0); o; o = obj_FindByName("PNEUL", 1)) n++;
        return n;
    }
    // The boss killed by one blow (even a glancing one of a single point), then frames until the
    // engine would reclaim it.
    static void Kill(GameObject* boss)
    {
        boss->hitPoints = 1;
        AttackRule blow = {};
        blow.diceSmall = blow.diceLarge = 2u << 16 | 1000;
        blow.shares[0] = 100;
        obj_ApplyHit(boss, nullptr, &blow, 4096, 0);
        // Waits on the beaten flag rather than a fixed number of frames. The limit of 400 keeps a
        // death that never finishes from hanging the test; the caller's checks then fail.
        for (int f = 0; f < 400 && !gSteamTownState.trashyBeaten; f++) obj_UpdateAll();
    }
};

TEST_F(SteamTrashyTest, TheBossTableHoldsTrashyAndItsEndRow)
{
    const CreatureType* row = nullptr;
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    row = boss->area.creature.creatureType;
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->key, "S_ASQTRASHY");
    EXPECT_STREQ(row->model, "");
    EXPECT_EQ(row->prepare, crt_PrepareNone);
    EXPECT_EQ(row->create, stm_CreateTrashy);
    EXPECT_EQ(row->behave, stm_UpdateTrashy);
    EXPECT_EQ(row->onDeath, nullptr);
    EXPECT_EQ(row->rule, rul_FindCreature("S_EB_TRASHY"));
    // A null key ends the table, but the end row still carries a class, so a loop over the rows
    // must test the key.
    EXPECT_EQ(row[1].key, nullptr);
    EXPECT_NE(row[1].cls, nullptr);
    // A key that isn't in the boss table yields null rather than some default boss.
    EXPECT_EQ(stm_CreateBoss("D_RAT", kPlace, nullptr), nullptr);
}

TEST_F(SteamTrashyTest, CreationStandsItOnTheGroundWithItsSensorsAndThrowPoints)
{
    // Set again so that the 0 expected further down can come only from creating the boss.
    app_SetSaveAllowed(1);
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->kind, okd_ANIMATED);
    const i32 ground = obj_GetTerrainHeight(kPlace[0], kPlace[2], 1);
    EXPECT_EQ(boss->pos[1], ground + 819);
    EXPECT_EQ(boss->ground, ground);
    EXPECT_EQ(boss->water, ground);
    // Angles have 4096 units to a turn, so this is a quarter turn back, held in 16 unsigned bits
    // as 65536 - 1024 = 64512.
    EXPECT_EQ(boss->pitch, u16(-1024));
    EXPECT_EQ(boss->range, 81920);
    EXPECT_EQ(boss->radius, 1638);
    EXPECT_EQ(boss->height, 9216);
    EXPECT_EQ(boss->contactMask, 1u);
    EXPECT_EQ(boss->flagsA & (ofa_TERRAIN | ofa_CONTACTS), 0u);
    EXPECT_EQ(boss->flagsB & 0x82000u, 0x82000u);
    EXPECT_EQ(boss->typeMask & 0x802u, 0x802u);
    EXPECT_EQ(boss->bloodColour, 6);
    EXPECT_EQ(boss->visual.animated.onAnimEnd, stm_OnTrashyAnimEnd);
    EXPECT_EQ(boss->visual.animated.animSpeed, 4);
    EXPECT_TRUE(In(boss, TRASHY_STAND));
    for (int a = 0; a < TRASHY_ANIMS; a++) EXPECT_GE(gTrashyFight.anims[a], 0) << a;
    EXPECT_EQ(boss->hitPoints, 120) << "the rule's fixed dice";
    EXPECT_EQ(gTrashyFight.maxHitPoints, 120);
    // Both remembered values start at the present hit points. Otherwise the first frame would see
    // a difference and take it for a hit on the boss or a wound to the hero.
    EXPECT_EQ(gTrashyFight.lastBossHp, 120);
    EXPECT_EQ(gTrashyFight.lastHeroHp, 100);
    EXPECT_STREQ(boss->attack->name, "W_EB_MELEE");
    EXPECT_EQ(gSaveAllowed, 0u) << "no saving during the fight";

    EXPECT_EQ(Count(stm_UpdateTrashySensor), 2);
    GameObject* s = Sensor(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, okd_SENSOR);
    EXPECT_EQ(s->radius, 1024);
    EXPECT_EQ(s->height, 1843);
    EXPECT_TRUE(s->typeMask & otm_HARMFUL);
    EXPECT_EQ(s->life, LIFE_ENDLESS);
    EXPECT_STREQ(s->attack->name, "W_EB_TOOL");
    ASSERT_NE(gTrashyFight.throwPoints[0], nullptr);
    ASSERT_NE(gTrashyFight.throwPoints[1], nullptr);
    EXPECT_EQ(gTrashyFight.throwPoints[0]->flags, 4);

    // A sensor and a throw point follow the turning boss.
    const ModelPoint* p = reinterpret_cast<TrashySensorArea*>(s->area.raw)->sensorPoint;
    // The offset is turned by -yaw in fixed point with 4096 as one, hence the shift by 12. At yaw
    // 0 it is added as it stands; at 1024, a quarter turn, c is 0 and sn is -4096, so the sensor
    // lands at x - p->z and z + p->x. 2900 covers an angle where both terms count.
    for (int yaw : { 0, 1024, 2900 }) {
        boss->yaw = u16(yaw);
        // Called directly instead of through a frame, so that the boss doesn't turn or move
        // between setting yaw and checking the result.
        stm_UpdateTrashySensor(s);
        const i32 c = gm_Cos(-yaw), sn = gm_Sin(-yaw);
        EXPECT_EQ(s->pos[0], boss->pos[0] + ((c * p->x + sn * p->z) >> 12)) << yaw;
        EXPECT_EQ(s->pos[1], boss->pos[1] + p->y) << yaw;
        EXPECT_EQ(s->pos[2], boss->pos[2] + ((-sn * p->x + c * p->z) >> 12)) << yaw;
    }
    boss->yaw = 0;
    i32 at[3];
    stm_GetTrashyThrowPoint(boss, at, 1);
    const ModelPoint* t = gTrashyFight.throwPoints[1];
    EXPECT_EQ(at[0], boss->pos[0] + ((gm_Cos(0) * t->x + gm_Sin(0) * t->z) >> 12));
    EXPECT_EQ(at[1], boss->pos[1] + t->y);
    EXPECT_EQ(at[2], boss->pos[2] + ((-gm_Sin(0) * t->x + gm_Cos(0) * t->z) >> 12));
}

// A model of more than two hit points gives its later ones to the second sensor; no third is made.
TEST_F(SteamTrashyTest, AThirdHitPointTakesTheSecondSensorOver)
{
    const int set = ren_FindAnimSet("TRASHY");
    int count = 0;
    const ModelPoint* points = ren_GetSetPoints(set, &count);
    ASSERT_GE(count, 5);
    // Flag 1 marks a hit point and 4 a throw point. The change goes straight into the loaded
    // model, so it must come before MakeBoss, which hands the points out.
    const_cast<ModelPoint*>(points)[4].flags = 1;
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(Count(stm_UpdateTrashySensor), 2);
    EXPECT_EQ(reinterpret_cast<TrashySensorArea*>(Sensor(1)->area.raw)->sensorPoint, &points[4]);
}

TEST_F(SteamTrashyTest, WithoutItsRuleThereIsNoBoss)
{
    // Replaces the whole rule set with one that has the tool's attack but no creature, so the
    // lookup of S_EB_TRASHY finds nothing.
    rgnt_LoadRules(rulw_Build({}, { rulw_Attack("W_EB_TOOL", 0x0101, 0x0101, 0) }));
    const int before = gLiveCount;
    EXPECT_EQ(MakeBoss(), nullptr);
    obj_UpdateAll();
    EXPECT_EQ(gLiveCount, before + 0) << "nothing made";
    // Creation has to give up before it forbids saving, or a boss that doesn't exist would leave
    // the player unable to save.
    EXPECT_EQ(gSaveAllowed, 1u);
}

TEST_F(SteamTrashyTest, AMissingThrowPointThrowsFromTheBoss)
{
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    gTrashyFight.throwPoints[1] = nullptr;
    i32 at[3];
    stm_GetTrashyThrowPoint(boss, at, 1);
    for (int k = 0; k < 3; k++) EXPECT_EQ(at[k], boss->pos[k]) << k;
    // The slam's rock goes out from there too.
    boss->visual.animated.requestedAnim = boss->visual.animated.playingAnim = gTrashyFight.anims[TRASHY_ATTACKA];
    boss->visual.animated.keyframe = 6;
    boss->flagsA &= ~ofa_WALKING;   // held on the key
    stm_UpdateTrashy(boss);
    EXPECT_EQ(Count(crt_UpdateRock), 1);
}

TEST_F(SteamTrashyTest, ThreeHitsInASeriesOrOneInTheSlamSetItBurning)
{
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    Frames(2);
    // Each hit is followed by 10 frames of 16 ticks, so all three fall within 3 * 160 = 480 ticks
    // and count as one series.
    for (int i = 0; i < 3; i++) {
        Hit(boss);
        Frames(10);
    }
    EXPECT_EQ(gTrashyFight.burning, 1) << "three hits in 480 ticks";
    EXPECT_TRUE(In(boss, TRASHY_HIT)) << "the spin shows the hit";
    const u16 yaw = boss->yaw;
    Frames(20);
    EXPECT_NE(boss->yaw, yaw) << "it whirls";
    Frames(220);
    EXPECT_EQ(gTrashyFight.burning, 0) << "one whirl, then it stops burning";

    // A single hit while it slams.
    boss->visual.animated.requestedAnim = gTrashyFight.anims[TRASHY_ATTACKA];
    // Without this a mark left from the whirl could count as the end of the slam, and the boss
    // would be out of it before the hit lands.
    gTrashyFight.animEnded = 0;
    Frames(1);
    Hit(boss);
    Frames(1);
    EXPECT_EQ(gTrashyFight.burning, 1);
}

// A series is over when its time has run out: its hits no longer add up to the burning.
TEST_F(SteamTrashyTest, HitsSpreadOverMoreThanTheSeriesTimeDoNotBurn)
{
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    Frames(2);
    Hit(boss);
    Frames(10);
    Hit(boss);
    // 450 frames without a hit let the series of two run out. The last hit then opens a new series
    // at one instead of bringing the old one to three.
    Frames(7200 / 16);
    Hit(boss);
    Frames(3);
    EXPECT_EQ(gTrashyFight.burning, 0);
}

TEST_F(SteamTrashyTest, OverThreeHitsHoldTheNextAttack2400Ticks)
{
    // The hero close in front; the boss near the end of a burning whirl, hit three or four times in it.
    auto framesToAttack = [&](int hits) {
        // Starts a fresh world for each run, since both runs share one test and would otherwise
        // inherit the first boss and its cooldown.
        SetUp();
        Ahead(6000);
        GameObject* boss = MakeBoss();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a lambda that
        // returns a number can't do.
        EXPECT_NE(boss, nullptr);
        Frames(2);
        gTrashyFight.burning = 1;
        // So near the end of the whirl the boss is soon free again, and what then delays its
        // attack is the cooldown and not the spin.
        gTrashyFight.spinPhase = 3900;
        for (int i = 0; i < hits; i++) {
            Hit(boss);
            Frames(1);
        }
        if (hits > 3) {
            // Read straight after the fourth hit's frame, while nothing has been counted off yet.
            EXPECT_EQ(gTrashyFight.attackCooldown, 2400);
        }
        int frames = 0;
        while (frames < 400 && !In(boss, TRASHY_ATTACKA) && !In(boss, TRASHY_ATTACKB)) Frames(1), frames++;
        return frames;
    };
    const int three = framesToAttack(3), four = framesToAttack(4);
    EXPECT_LT(three, 100);
    // 2400 ticks are 150 frames; five are allowed for where the counting starts. A boss that never
    // attacks returns the loop's limit of 400 and fails the check below.
    EXPECT_GE(four, 2400 / 16 - 5);
    EXPECT_LT(four, 400);
}

TEST_F(SteamTrashyTest, ASlowerThrowThrowsMoreRocks)
{
    auto rocksOfOneThrow = [&](i32 step) {
        SetUp();
        // Must follow SetUp, which sets the step back to 4096.
        gFrameStep = step;
        Ahead(6000);
        GameObject* boss = MakeBoss();
        EXPECT_NE(boss, nullptr);
        int frames = 0;
        while (frames < 2000 && !In(boss, TRASHY_ATTACKB)) Frames(1), frames++;
        // Confirms that the wait ended in a throw and not at the frame limit; otherwise the count
        // below would be of no throw at all.
        EXPECT_TRUE(In(boss, TRASHY_ATTACKB));
        while (frames < 4000 && In(boss, TRASHY_ATTACKB)) Frames(1), frames++;
        return Count(crt_UpdateRock);
    };
    const int normal = rocksOfOneThrow(4096), slow = rocksOfOneThrow(2048);
    EXPECT_GE(normal, 2);
    // At half the step the throw lasts about twice as many frames, and it throws by the frame. One
    // rock of slack covers the rounding at either end: with 2 rocks at full step, at least 3 are
    // expected here.
    EXPECT_GE(slow, 2 * normal - 1);
}

TEST_F(SteamTrashyTest, AcrossTheHeadingSeamItDoesNotAttackUntilItTurnsOff)
{
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    // The hero 4 units of heading to the right of 0, the boss 4 to the left: nearly straight ahead.
    boss->yaw = 4092;
    // Sine and cosine are scaled by 4096, so this is a point 6000 away at heading 4: about 36 to
    // the side in x and nearly the full 6000 towards -z.
    const SinCos& sc = ang_SinCos(4);
    Place(kPlace[0] + sc.sin * 6000 / 4096, kPlace[2] - sc.cos * 6000 / 4096);
    ASSERT_EQ(ai_GetHeading(boss->pos, hero->pos), 4);
    // A wrapped error of 8 would attack at once; the unwrapped one waits for the boss's slow creep
    // across 0 (its smoothed rate rounds to a unit a frame).
    Frames(1);
    gTrashyFight.animEnded = 1;   // a stand cycle has just ended: it is free to attack
    int frames = 0;
    while (frames < 300 && !In(boss, TRASHY_ATTACKB)) {
        EXPECT_FALSE(In(boss, TRASHY_ATTACKA)) << frames;
        Frames(1), frames++;
    }
    EXPECT_TRUE(In(boss, TRASHY_ATTACKB));
    EXPECT_GT(frames, 10);
    EXPECT_LT(boss->yaw, 200) << "off the seam, on the hero's side";
}

TEST_F(SteamTrashyTest, TheTurningRateStaysWithinItsLimit)
{
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    Ahead(-20000);   // behind it
    // Holds the animation still while the turn alone is measured.
    boss->visual.animated.animSpeed = 0;
    int most = 0;
    for (int f = 0; f < 40; f++) {
        const u16 before = boss->yaw;
        obj_UpdateAll();
        EXPECT_LE(std::abs(gTrashyFight.turnSpeed), 8192) << f;
        // The difference is wrapped because yaw starts again at 0 after 4095: a step from 10 to
        // 4042 is 4032 as it stands but -64 when wrapped.
        most = std::max(most, std::abs(ai_WrapAngle(boss->yaw - before)));
    }
    // Equality checks both sides: the boss never turns faster than this, and within the 40 frames
    // it does reach the limit.
    EXPECT_EQ(most, 8192 / 128) << "at the limit it turns 64 a frame";
}

TEST_F(SteamTrashyTest, AHurtHeroIsTauntedUntilTheGloryEnds)
{
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    Frames(2);
    hero->hitPoints = 90;
    // One frame is enough for the boss to see that 90 is below the 100 it remembered.
    Frames(1);
    EXPECT_TRUE(In(boss, TRASHY_GLORY));
    EXPECT_EQ(gTrashyFight.lastHeroHp, 100) << "remembered only when the taunt ends";
    int frames = 0;
    while (frames < 200 && In(boss, TRASHY_GLORY)) Frames(1), frames++;
    EXPECT_TRUE(In(boss, TRASHY_STAND));
    // Taking over the new value at the end is what stops the next taunt: from here on, 90 compares
    // equal.
    EXPECT_EQ(gTrashyFight.lastHeroHp, 90);
    Frames(5);
    EXPECT_FALSE(In(boss, TRASHY_GLORY)) << "no second taunt for the same wound";
}

TEST_F(SteamTrashyTest, OneVentAtATimePuffsAndMovesOn)
{
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    // The vent is chosen by hand, and the new boss's timer lets it puff in the very next update.
    gTrashyFight.ventIndex = 5;
    stm_UpdateTrashy(boss);
    // Named by the fixed index 5, because the update has already moved ventIndex on to another
    // vent.
    const TrashyVent& v = stm_TrashyVents[5];
    bool puffed = false;
    for (int i = 0; i < gLiveCount; i++) {
        const GameObject* o = gCurrentLive[i];
        puffed |= o->kind == okd_SPRITE && o->pos[0] == v.x && o->pos[1] == 3072 && o->pos[2] == v.z;
    }
    EXPECT_TRUE(puffed);
    EXPECT_GE(gTrashyFight.ventIndex, 0);
    EXPECT_LE(gTrashyFight.ventIndex, 7);
    EXPECT_LE(gTrashyFight.ventTimer, 511);
    // While it burns the vents turn quicker.
    gTrashyFight.burning = 1;
    for (int f = 0; f < 50; f++) {
        // The timer may still hold up to 511 from before the burning. The short range shows only
        // when that has run out and the next update sets it again, so the check waits for zero or
        // less.
        if (gTrashyFight.ventTimer <= 0) {
            stm_UpdateTrashy(boss);
            EXPECT_LE(gTrashyFight.ventTimer, 127);
            break;
        }
        stm_UpdateTrashy(boss);
    }
}

TEST_F(SteamTrashyTest, AKillBeforeTheBarLeavesTheWreckThePartAndSaving)
{
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    Frames(10);
    // 10 frames are 160 ticks, well short of the 1440 after which the fight and its bar are shown,
    // so the death takes the path without them.
    ASSERT_EQ(gTrashyFight.fightShown, 0);
    const u16 experience = stats.experienceTimer;
    Kill(boss);
    EXPECT_GE(stats.experienceTimer, experience + 2400);
    // With an empty mask the wreck no longer counts as a target or an enemy, although the object
    // stays in the world.
    EXPECT_EQ(boss->typeMask, 0u);
    EXPECT_FALSE(boss->flagsA & ofa_REMOVED) << "the wreck stays";
    EXPECT_EQ(boss->visual.animated.playingAnim, gTrashyFight.anims[TRASHY_DIE]) << "shown broken at once";
    EXPECT_EQ(boss->visual.animated.keyframe, 7);
    EXPECT_EQ(gBossBar.shown, 0);
    EXPECT_EQ(DelayedCalls(), 0) << "no jingle and no bar to hide";
    // The sensors and the part are checked after two more frames, which let the sensors notice the
    // death and leave the live list.
    Frames(2);
    EXPECT_EQ(Count(stm_UpdateTrashySensor), 0);
    EXPECT_EQ(PartsLying(), 1);
    GameObject* part = obj_FindByName("PNEUL", 0);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->pos[0], boss->pos[0] - 8192) << "to the side of the wreck";
    EXPECT_EQ(part->pos[2], boss->pos[2]);
    EXPECT_TRUE(part->flagsB & 0x100000);
    EXPECT_EQ(gSteamTownState.trashyBeaten, 1);
    EXPECT_EQ(gSaveAllowed, 1u);
}

TEST_F(SteamTrashyTest, AKillInTheFightShowsTheDeathAndHidesTheBarLater)
{
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    // 90 frames make up the 1440 ticks, and three more carry the boss past the moment when the bar
    // appears.
    Frames(1440 / 16 + 3);   // its first frame is the frame it was made in
    ASSERT_EQ(gTrashyFight.fightShown, 1);
    EXPECT_EQ(gBossBar.shown, 1);
    Kill(boss);
    EXPECT_EQ(boss->visual.animated.playingAnim, gTrashyFight.anims[TRASHY_DIE]);
    EXPECT_EQ(gBossBar.value, 0);
    EXPECT_FALSE(boss->flagsA & ofa_REMOVED);
    EXPECT_EQ(PartsLying(), 1);
    // Still waiting no matter how many frames Kill took, since Kill never calls tim_Update.
    EXPECT_EQ(DelayedCalls(), 1) << "the bar goes 2500 ms later";
    // 2500 ms are 1200 ticks at 480 a second, so 75 frames and two to spare.
    for (int f = 0; f < 1200 / 16 + 2; f++) tim_Update(), Frames(1);
    EXPECT_EQ(gBossBar.shown, 0);
}

TEST_F(SteamTrashyTest, ASecondKillAfterAReloadDropsNoSecondPart)
{
    struct {
        // Each case sets one of the three signs that the part already exists, so each must be
        // enough on its own to hold back the drop.
        bool carried, lying, fitted;
    } cases[] = { { true, false, false }, { false, true, false }, { false, false, true } };
    for (const auto& c : cases) {
        SetUp();
        if (c.carried) inv_AddItem("Q_PNEUL", 1);
        // The name is set by hand because the search for a part already lying there goes by name.
        // This one part is the 1 expected below.
        if (c.lying) obj_Spawn("Q_PNEUL", kPlace, nullptr)->name = "PNEUL";
        if (c.fitted) gSteamTownState.story |= stf_VALVE_FITTED;
        GameObject* boss = MakeBoss();
        ASSERT_NE(boss, nullptr);
        Kill(boss);
        EXPECT_EQ(PartsLying(), c.lying ? 1 : 0) << c.carried << c.lying << c.fitted;
        // Leaving out the part must not leave out the rest of the ending: saving comes back in
        // every case.
        EXPECT_EQ(gSaveAllowed, 1u);
    }
}

}   // namespace
