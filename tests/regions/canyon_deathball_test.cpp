// The canyon's death-ball machine: its boss table, the body's patterns, drones, movement and
// energy bar, the sides' doors, flashes, eyes and pliers, the welder, and a fight by direct hits
// through every stage to the mine's storm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/memory.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/canyon/canyon.h"
#include "regions/common/region.h"
#include "render/particle.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "tests/regions/flat_world.h"
#include "tools/canyon_writer.h"
#include "tools/rules_writer.h"
#include "ui/items.h"
#include "ui/quickslot.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/timer.h"
#include "tests/regions/region_rows.h"

namespace {

// Drives the canyon boss on flat ground with rules built in memory and checks its linked parts,
// timers and stage changes against exact numbers. SetUp wipes the shared object, timer and canyon
// state, and a test then makes the machine and steps it in one of two ways. Calling one routine,
// such as cny_UpdateDeathBall, isolates that routine's timers; Frames runs the object list, so
// that body, sides and welder act on one another through gDeathBall. A frame takes 16 ticks here,
// so 480 ticks last 30 frames and a timer that must fall below 0 needs 31.
constexpr int kColumns = 56, kRows = 48;
const i32 kStart[3] = { 0x13000, 0, 0x8000 };
// The arena the body may not leave: 32768 by 28672 units with its centre at 86016, 45056. The
// start point, 77824 by 32768, lies inside it.
constexpr i32 kBoxMinX = 69632, kBoxMaxX = 102400, kBoxMinZ = 30720, kBoxMaxZ = 59392;

class CanyonDeathBallTest : public ::testing::Test {
protected:
    u32 grid[kColumns * kRows * 2] = {};
    HeroStats stats = {};
    // Taken while the fixture is built, before SetUp points the global at stats. TearDown has to
    // put it back because stats goes away with the fixture.
    HeroStats* savedStats = gHeroStats;
    GameObject* hero = nullptr;

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gPauseWord = 0;
        gRegionNumber = 5;
        gMapNumber = 7;
        lev_FreeBlob();
        rgnt_LayGround(grid, kColumns, kRows, 0);   // flat ground at 0
        obj_ResetAll();
        col_ClearBoxes();
        tim_Init();
        prt_Init();
        inv_Reset();
        mth_SeedRand();
        crt_ResetIds();
        LoadRules(-1);
        cny_ResetState();
        gBossBar = {};
        // Making the machine turns saving off, so this starts at 1 for the tests that look for the
        // change or for its absence.
        app_SetSaveAllowed(1);
        std::memset(gCreatureCountsLast, 0, sizeof gCreatureCountsLast);
        stats.maxHitPoints = stats.hitPoints = 100;
        gHeroStats = &stats;
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        hero->hitPoints = 100;
        PlaceHero(kStart[0], kStart[2] + 30000);
        gHeroObject = hero;
    }
    void TearDown() override
    {
        gHeroObject = nullptr;
        gHeroStats = savedStats;
        rgnt_ClearGround();
        obj_ResetAll();
        tim_Init();
        // With both counts at 0 a later test finds no rules left over from this one.
        gCreatureRuleCount = gAttackRuleCount = 0;
        app_SetSaveAllowed(1);
        std::memset(gCreatureCountsLast, 0, sizeof gCreatureCountsLast);
    }

    // The sample's rules, with the drone's, without the rule at `leaveOut` (-1: none left out).
    static void LoadRules(int leaveOut)
    {
        std::vector<CreatureRule> creatures;
        std::vector<AttackRule> attacks;
        cnyw_AddDeathBallRules(creatures, attacks);
        // The index follows the order in which cnyw_AddDeathBallRules adds the machine's rules.
        // The drone's rule is appended only afterwards, so an index of 0 to 3 can't remove it.
        if (leaveOut >= 0) creatures.erase(creatures.begin() + leaveOut);
        creatures.push_back(rulw_Creature("C_DRONE", 3, 2u << 16 | 10, 20));
        rgnt_LoadRules(rulw_Build(creatures, attacks));
    }
    void PlaceHero(i32 x, i32 z)
    {
        hero->pos[0] = hero->prevPos[0] = x;
        hero->pos[1] = hero->prevPos[1] = 0;
        hero->pos[2] = hero->prevPos[2] = z;
    }
    // The hero kept 20000 behind the body: far from its doors.
    void KeepHeroAway(const GameObject* body) { PlaceHero(body->pos[0], body->pos[2] + 20000); }
    static GameObject* MakeBoss() { return crt_Create("C_ASQDEATHBALL", kStart, "STAND"); }
    static int Count(ObjectCallback behave)
    {
        int n = 0;
        for (int i = 0; i < gLiveCount; i++)
            if (gCurrentLive[i]->behave == behave && !(gCurrentLive[i]->flagsA & ofa_REMOVED)) n++;
        return n;
    }
    static int DelayedCalls(void (*routine)(int))
    {
        int n = 0;
        for (const DelayedCall& c : gDelayedCalls) n += c.routine == routine;
        return n;
    }
    static bool Hidden(const DbLink& l)
    {
        // A link whose object is gone counts as hidden too; a test that must tell a removed part
        // from a covered one asks cny_DbPart itself.
        GameObject* o = cny_DbPart(l);
        return !o || (o->flagsA & ofa_HIDDEN);
    }
    // A blow of a fixed size that ignores the hero's strength and criticals.
    static void Hit(const DbLink& l, int damage)
    {
        // These assertions leave only this helper: the failure is recorded, but the calling test
        // goes on.
        GameObject* o = cny_DbPart(l);
        ASSERT_NE(o, nullptr);
        ASSERT_FALSE(o->flagsA & ofa_HIDDEN) << "a hidden part takes no hits";
        AttackRule blow = {};
        // Small and large dice are equal, so it makes no difference which of them applies: a blow
        // of 30 empties an eye's 30 points either way.
        blow.diceSmall = blow.diceLarge = 2u << 16 | u32(damage);
        blow.shares[0] = 100;
        blow.kind = 2;
        obj_ApplyHit(o, nullptr, &blow, 4096, 0);
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; i++) obj_UpdateAll();
    }
};

TEST_F(CanyonDeathBallTest, TheBossTableMakesTheMachineAndNeverItsParts)
{
    const int before = gLiveCount;
    for (const char* part : { "C_DB_WELDER", "C_DB_EYE", "C_DB_PLIERS" })
        EXPECT_EQ(cny_CreateBoss(part, kStart, "STAND"), nullptr) << part;
    EXPECT_EQ(gLiveCount, before);
    const u16 ids = gCreatureIdCounter;
    GameObject* body = MakeBoss();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(gLiveCount - before, 32) << "body, 4 x 4 side parts, 3 x 3 pliers parts, hatch, top, welder";
    EXPECT_EQ(body->creatureId, 0xFFFF);
    // The machine draws no number from the creature counter and carries 0xFFFF instead, so making
    // it doesn't shift the ids of later creatures.
    EXPECT_EQ(gCreatureIdCounter, ids);
    EXPECT_EQ(body->kind, okd_EFFECT);
    EXPECT_EQ(body->pos[0], kStart[0]);
    EXPECT_EQ(body->pos[1], 4096);
    EXPECT_EQ(body->pos[2], kStart[2]);
    EXPECT_EQ(body->ground, 4096);
    EXPECT_EQ(body->radius, 5120);
    EXPECT_EQ(body->height, 5120);
    EXPECT_EQ(body->typeMask & 0x2800u, 0x2800u);
    EXPECT_TRUE(body->flagsB & ofb_IMMOVABLE);
    EXPECT_FALSE(body->flagsA & ofa_GRAVITY);
    ASSERT_NE(body->attack, nullptr);
    EXPECT_STREQ(body->attack->name, "W_DB_BODY");
    EXPECT_EQ(body->onDeath, cny_OnDeathBallDeath);
    // Death and removal share one routine, so the fight ends whichever comes first. The last two
    // tests check that it acts only once.
    EXPECT_EQ(body->onRemove, cny_OnDeathBallDeath);
    EXPECT_EQ(gSaveAllowed, 0u);

    const DeathBallFight& f = gDeathBall;
    EXPECT_EQ(f.patternTimer, 480);
    EXPECT_EQ(f.flameSize, 128);
    EXPECT_EQ(f.patternStart, 1);
    EXPECT_EQ(f.retarget, 1);
    EXPECT_EQ(f.bodyEnergy, 90);
    EXPECT_EQ(f.welderEnergy, 45);
    EXPECT_EQ(Count(cny_UpdateDeathBallSide), 4);
    // Quarter turns of a 4096-unit circle: side 2, at 2048, lies opposite side 0.
    static const u16 kAngles[4] = { 0, 1024, 2048, 3072 };
    for (int s = 0; s < 4; s++) {
        const DeathBallSide& side = f.sides[s];
        EXPECT_EQ(side.angle, kAngles[s]);
        GameObject* eye = cny_DbPart(side.eye);
        ASSERT_NE(eye, nullptr);
        EXPECT_TRUE(eye->flagsA & ofa_HIDDEN) << s;
        EXPECT_EQ(eye->typeMask, otm_CREATURE);
        EXPECT_EQ(eye->hitPoints, 30);
        EXPECT_STREQ(eye->area.creature.creatureType->key, "C_DB_EYE");
        EXPECT_STREQ(eye->attack->name, "W_DB_EYE");
        EXPECT_EQ(cny_DbPart(side.pliers) != nullptr, s > 0) << "side 0 has no pliers";
        // Side 0 is guarded by the welder, not by pliers, so the remaining checks have nothing to
        // look at there.
        if (s == 0) continue;
        GameObject* weak = cny_DbPart(side.pliersHit);
        GameObject* harm = cny_DbPart(side.pliersHarm);
        ASSERT_TRUE(weak && harm);
        EXPECT_TRUE(weak->flagsA & ofa_HIDDEN);
        EXPECT_EQ(weak->hitPoints, 30);
        EXPECT_STREQ(weak->area.creature.creatureType->key, "C_DB_PLIERS");
        EXPECT_EQ(harm->typeMask, otm_HARMFUL);
        EXPECT_EQ(side.reach, 6144);
    }
    GameObject* welder = cny_DbPart(f.welderHit);
    ASSERT_NE(welder, nullptr);
    EXPECT_STREQ(welder->area.creature.creatureType->key, "C_DB_WELDER");
    EXPECT_FALSE(welder->flagsA & ofa_HIDDEN);
}

TEST_F(CanyonDeathBallTest, WithoutAnyOfItsFourRulesNoMachineIsMade)
{
    // A null result alone would not show up a half-built machine, so the object count and the save
    // switch are checked as well.
    for (int missing = 0; missing < 4; missing++) {
        LoadRules(missing);
        const int before = gLiveCount;
        EXPECT_EQ(MakeBoss(), nullptr) << missing;
        EXPECT_EQ(gLiveCount, before) << missing;
        EXPECT_EQ(gSaveAllowed, 1u) << missing;
    }
}

TEST_F(CanyonDeathBallTest, TheWeldingPatternsRunTheirTimesAndTheFlameGrowsAndShrinks)
{
    struct Case {
        i32 heroOff;
        int firstFrames;
    };
    // The hero's distance changes only the first pattern: 30 frames with him at 6000, 3 at 30000.
    // The other seven keep their lengths.
    for (const Case& c : { Case{ 6000, 30 }, Case{ 30000, 3 } }) {
        obj_ResetAll();
        gHeroObject = hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        PlaceHero(kStart[0], kStart[2] + c.heroOff);
        GameObject* body = MakeBoss();
        ASSERT_NE(body, nullptr);
        // One entry for each pattern entered. The loop stops once the ninth opens, which proves
        // that the eighth has run out; the eight take at most 234 frames, well within the cap of
        // 400.
        std::vector<int> frames(1, 0);
        std::vector<i16> flameAtEnd;
        int pattern = gDeathBall.pattern;
        for (int f = 0; f < 400 && frames.size() <= 8; f++) {
            PlaceHero(body->pos[0], body->pos[2] + c.heroOff);
            // Read before the update, so that when the pattern changes this is still the size the
            // old one ended with.
            const i16 flame = gDeathBall.flameSize;
            cny_UpdateDeathBall(body);
            if (gDeathBall.pattern != pattern) {
                pattern = gDeathBall.pattern;
                flameAtEnd.push_back(flame);
                frames.push_back(0);
            }
            frames.back()++;
        }
        ASSERT_GE(frames.size(), 9u);
        const int expected[8] = { c.firstFrames, 3, 3, 3, 15, 90, 60, 30 };
        for (int p = 0; p < 8; p++) EXPECT_EQ(frames[size_t(p)], expected[p]) << "pattern " << p;
        EXPECT_EQ(flameAtEnd[5], 512) << "the flame grew to its full size";
        EXPECT_EQ(flameAtEnd[6], 16) << "and died down to a spark";
        EXPECT_EQ(gDeathBall.pattern, 0);
    }
}

TEST_F(CanyonDeathBallTest, FiveDronesKeepTheHatchShutAndFewerComeOutOneByOne)
{
    GameObject* body = MakeBoss();
    ASSERT_NE(body, nullptr);
    // Five block the hatch for 300 frames, or 4800 ticks. That is twice the 2400 that droneTimer
    // is set to after a drone, so waiting alone doesn't open it.
    gCreatureCountsLast[2] = 5;
    for (int f = 0; f < 300; f++) {
        cny_UpdateDeathBall(body);
        EXPECT_EQ(gDeathBall.hatchRequest, 0) << f;
    }
    EXPECT_EQ(Count(cny_UpdateDrone), 0);
    gCreatureCountsLast[2] = 4;
    cny_UpdateDeathBall(body);
    EXPECT_EQ(gDeathBall.droneState, 1);
    EXPECT_EQ(gDeathBall.hatchRequest, 1);
    // The call that opened the hatch counts as the first frame, and 30 more at 16 ticks use up the
    // 480. The caps here and below turn a stuck state into a failed check instead of a hang.
    int frames = 1;
    while (gDeathBall.droneState == 1 && frames < 100) cny_UpdateDeathBall(body), frames++;
    EXPECT_EQ(frames, 31) << "the hatch stands open 480 ticks";
    ASSERT_EQ(Count(cny_UpdateDrone), 1);
    GameObject* drone = nullptr;
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i]->behave == cny_UpdateDrone) drone = gCurrentLive[i];
    EXPECT_FALSE(drone->flagsA & ofa_TERRAIN);
    EXPECT_EQ(drone->range, 0);
    while (gDeathBall.droneState == 2 && frames < 200) cny_UpdateDeathBall(body), frames++;
    EXPECT_EQ(gDeathBall.droneState, 0);
    EXPECT_EQ(gDeathBall.hatchRequest, 0);
    EXPECT_EQ(gDeathBall.droneTimer, 2400);
}

TEST_F(CanyonDeathBallTest, TheSideOfTheStageTurnsTowardsTheHero)
{
    GameObject* body = MakeBoss();
    ASSERT_NE(body, nullptr);
    PlaceHero(kStart[0] + 9000, kStart[2] + 7000);
    for (int stage = 0; stage < 4; stage++) {
        gDeathBall.stage = u8(stage);
        for (int f = 0; f < 400; f++) cny_HoverAndFace();
        const int toHero = ai_GetHeading(body->pos, hero->pos);
        // Side n sits n quarter turns round from the yaw, so stage 3 adds 3072 before comparing.
        // The sum can pass a full turn of 4096, hence the wrap; 300 allows about 26 degrees of
        // error.
        EXPECT_LT(std::abs(ai_WrapAngle(body->yaw + 1024 * stage - toHero)), 300) << stage;
        EXPECT_GE(body->pos[1], 6144 - 1024);
        EXPECT_LE(body->pos[1], 6144 + 1024);
    }
}

TEST_F(CanyonDeathBallTest, CirclingAndWanderingStayInTheArenasBox)
{
    GameObject* body = MakeBoss();
    ASSERT_NE(body, nullptr);
    gDeathBall.nearDist = 4096, gDeathBall.farDist = 28672;
    for (int f = 0; f < 3000; f++) {
        const SinCos& sc = gSinCosTable[(f * 7) & 4095];
        // The hero walks an ellipse of 40000 by 30000 round the box's centre and so is outside the
        // box in every frame: no angle brings him within 16384 in x and 14336 in z at once.
        // Chasing him without a limit would pull the body out.
        PlaceHero(86016 + sc.sin * 40000 / 4096, 45056 + sc.cos * 30000 / 4096);
        // The two movements swap every 300 frames with no reset between them, so each must also
        // cope with where the other left the body.
        if ((f / 300) & 1)
            cny_WanderAwayFromHero();
        else
            cny_CircleHero();
        ASSERT_GE(body->pos[0], kBoxMinX) << f;
        ASSERT_LE(body->pos[0], kBoxMaxX) << f;
        ASSERT_GE(body->pos[2], kBoxMinZ) << f;
        ASSERT_LE(body->pos[2], kBoxMaxZ) << f;
    }
}

TEST_F(CanyonDeathBallTest, AWanderPathPastTheHeroIsDrawnAgainAndTheBodyWaits)
{
    GameObject* body = MakeBoss();
    ASSERT_NE(body, nullptr);
    // With the hero on the body's own spot the path starts at him whatever target is drawn, so the
    // result doesn't hang on the random numbers.
    PlaceHero(body->pos[0], body->pos[2]);
    i32 at[3];
    std::memcpy(at, body->pos, sizeof at);
    gDeathBall.retarget = 1;
    cny_WanderAwayFromHero();
    EXPECT_EQ(gDeathBall.retarget, 1) << "a new target next frame";
    EXPECT_LT(gDeathBall.closest, 5120);
    EXPECT_EQ(std::memcmp(at, body->pos, sizeof at), 0);
}

TEST_F(CanyonDeathBallTest, OnlyTheStagesPliersTakeHitsAndTheirLossOpensThatSide)
{
    GameObject* body = MakeBoss();
    ASSERT_NE(body, nullptr);
    DeathBallFight& f = gDeathBall;
    f.stage = 1;
    f.stageTimer = 30000;   // the body holds still
    Frames(2);
    for (int s = 0; s < 4; s++) EXPECT_TRUE(Hidden(f.sides[s].eye)) << s;
    EXPECT_FALSE(Hidden(f.sides[1].pliersHit));
    EXPECT_TRUE(Hidden(f.sides[2].pliersHit));
    EXPECT_TRUE(Hidden(f.sides[3].pliersHit));
    Hit(f.sides[1].pliersHit, 30);
    Frames(1);
    EXPECT_EQ(f.sides[1].pliersState, 1);
    // activeSide counts from 1, so 2 stands for sides[1].
    EXPECT_EQ(f.activeSide, 2);
    EXPECT_EQ(f.sides[1].pliersEnergy, 0);
    // The loss takes two frames: the first records it and empties the energy, the second drops
    // both hit objects while the pliers themselves stay to fall.
    Frames(1);
    EXPECT_EQ(cny_DbPart(f.sides[1].pliersHit), nullptr);
    EXPECT_EQ(cny_DbPart(f.sides[1].pliersHarm), nullptr);
    GameObject* pliers = cny_DbPart(f.sides[1].pliers);
    ASSERT_NE(pliers, nullptr);
    EXPECT_TRUE(pliers->flagsA & ofa_GRAVITY);
    for (int i = 0; i < 200 && f.sides[1].pliersState != 2; i++) Frames(1);
    EXPECT_EQ(f.sides[1].pliersState, 2) << "the pliers fell to the ground and went";
    Frames(1);
    EXPECT_EQ(cny_DbPart(f.sides[1].pliers), nullptr);
    // The hero stands back: the active side's door opens and its eye can be hit; the others stay shut.
    KeepHeroAway(body);
    Frames(2);
    EXPECT_EQ(f.sides[1].doorOpen, 1);
    EXPECT_FALSE(Hidden(f.sides[1].eye));
    for (int s : { 0, 2, 3 }) EXPECT_TRUE(Hidden(f.sides[s].eye)) << s;
}

TEST_F(CanyonDeathBallTest, NearTheBodyTheActiveDoorShutsAfter480TicksAndReopensWhenHeStepsBack)
{
    GameObject* body = MakeBoss();
    ASSERT_NE(body, nullptr);
    DeathBallFight& f = gDeathBall;
    f.stage = 1;
    f.stageTimer = 30000;
    f.activeSide = 2;
    KeepHeroAway(body);
    Frames(2);
    ASSERT_EQ(f.sides[1].doorOpen, 1);
    PlaceHero(body->pos[0], body->pos[2] + 3000);
    // 480 less 30 frames of 16 is exactly 0, which still keeps the door open; the 31st frame gives
    // -16 and shuts it.
    int frames = 0;
    while (f.sides[1].doorOpen && frames < 100) Frames(1), frames++;
    EXPECT_EQ(frames, 31) << "480 ticks, then below 0";
    EXPECT_TRUE(Hidden(f.sides[1].eye));
    KeepHeroAway(body);
    Frames(1);
    EXPECT_EQ(f.sides[1].doorOpen, 1);
    EXPECT_EQ(f.sides[1].doorTimer, 480);
}

TEST_F(CanyonDeathBallTest, TheActiveIrisFlashesWhiteInItsFirstAndThirdStates)
{
    GameObject* body = MakeBoss();
    ASSERT_NE(body, nullptr);
    DeathBallFight& f = gDeathBall;
    f.activeSide = 1;
    GameObject* panel = cny_DbPart(f.sides[0].panel);
    GameObject* iris = cny_DbPart(f.sides[0].iris);
    ASSERT_TRUE(panel && iris);
    std::vector<std::pair<int, int>> runs;   // state, frames
    int state = -1;
    for (int i = 0; i < 200; i++) {
        cny_UpdateDeathBallSide(panel);
        // The braces store the new state while they open its run, so later frames in that state
        // only add to the count. The initial -1 forces a run on the first pass.
        if (f.flashState != state) runs.push_back({ state = f.flashState, 0 });
        runs.back().second++;
        EXPECT_EQ(iris->colour[0], f.flashState == 1 || f.flashState == 3 ? 255 : 128) << i;
    }
    // The four runs take 84 frames. A fifth must have begun, or the 60 of the last one could be a
    // count cut short.
    ASSERT_GE(runs.size(), 5u);
    const int expected[4][2] = { { 1, 6 }, { 2, 12 }, { 3, 6 }, { 4, 60 } };
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(runs[size_t(k)].first, expected[k][0]);
        EXPECT_EQ(runs[size_t(k)].second, expected[k][1]) << "state " << expected[k][0];
    }
}

TEST_F(CanyonDeathBallTest, AnEyeOrWelderReclaimedAfterItsKillCountsAsDestroyed)
{
    GameObject* body = MakeBoss();
    ASSERT_NE(body, nullptr);
    DeathBallFight& f = gDeathBall;
    Frames(1);   // past the frame they were made in
    for (const DbLink* l : { &f.sides[2].eye, &f.welderHit }) {
        GameObject* part = cny_DbPart(*l);
        ASSERT_NE(part, nullptr);
        // Taking the record away like this involves no blow, so the fight has to notice the loss
        // from its links alone.
        part->behave = nullptr;
        part->flagsA |= ofa_REMOVED;
    }
    Frames(1);   // both records reclaimed
    // Their records taken again by objects with hit points of their own.
    std::vector<GameObject*> made;
    // These objects take over the freed records. The serial in the link no longer matches, so the
    // fight must count the part as lost rather than read 77 as its energy.
    for (int i = 0; i < 4; i++) {
        GameObject* o = obj_Create(okd_LOGIC);
        o->hitPoints = 77;
        made.push_back(o);
    }
    EXPECT_TRUE(f.sides[2].eye.obj->kind != 0 && f.sides[2].eye.obj->serial != f.sides[2].eye.serial)
        << "the eye's record was reused";
    Frames(1);
    EXPECT_EQ(f.sides[2].eyeDestroyed, 1);
    EXPECT_EQ(f.sides[2].eyeEnergy, 0);
    EXPECT_EQ(f.welderEnergy, 0);
    Frames(1);
    EXPECT_EQ(f.welderDead, 1);
    for (GameObject* o : made) EXPECT_EQ(o->hitPoints, 77) << "the new owners are left alone";
}

TEST_F(CanyonDeathBallTest, TheWeldersFlameReachesSixteenTimesItsSizeAndItsLossOpensSideZero)
{
    GameObject* body = MakeBoss();
    ASSERT_NE(body, nullptr);
    DeathBallFight& f = gDeathBall;
    Frames(3);
    GameObject* welder = cny_DbPart(f.welderHit);
    ASSERT_NE(welder, nullptr);
    // The reach grows with the flame, from 2048 at the starting 128 to 8192 at the full 512.
    EXPECT_EQ(welder->radius, f.flameSize * 16);
    GameObject* arm1 = cny_DbPart(f.arm1);
    ASSERT_NE(arm1, nullptr);
    EXPECT_EQ(arm1->pos[1], body->pos[1] - 3072);
    for (int k = 0; k < 3; k++) EXPECT_EQ(welder->pos[k], f.flamePoint[k]) << "the hit object rides the flame";
    Hit(f.welderHit, 45);
    Frames(2);
    EXPECT_EQ(f.welderDead, 1);
    EXPECT_EQ(f.activeSide, 1);
    EXPECT_EQ(f.sides[0].doorRequest, 1);
    EXPECT_TRUE(arm1->flagsA & ofa_GRAVITY);
    for (int i = 0; i < 200 && cny_DbPart(f.arm1); i++) Frames(1);
    EXPECT_EQ(cny_DbPart(f.arm1), nullptr) << "the arms fell and went";
    EXPECT_EQ(cny_DbPart(f.arm2), nullptr);
    EXPECT_EQ(cny_DbPart(f.welderHit), nullptr);
}

TEST_F(CanyonDeathBallTest, TheBarShows1441TicksAfterTheMachineIsMade)
{
    GameObject* body = MakeBoss();
    ASSERT_NE(body, nullptr);
    KeepHeroAway(body);
    int frames = 0;
    while (!gBossBar.shown && frames < 200) cny_UpdateDeathBall(body), frames++;
    // 90 frames make 1440 ticks, one short of the 1441 needed.
    EXPECT_EQ(frames, 91);
    EXPECT_EQ(gBossBar.value, 45 + 90 + 4 * 30 + 3 * 30);
    EXPECT_EQ(gBossBar.max, 345);
}

TEST_F(CanyonDeathBallTest, AFightByDirectHitsRunsEveryStageToTheStormOnce)
{
    GameObject* body = MakeBoss();
    ASSERT_NE(body, nullptr);
    DeathBallFight& f = gDeathBall;
    // The condition is tested before each frame, so one that already holds costs none. The hero is
    // moved back each time because the body travels, and a hero near it would in time shut the
    // open door. A failed assertion leaves only this lambda, not the test.
    auto framesUntil = [&](auto done) {
        for (int i = 0; i < 3000 && !done(); i++) {
            KeepHeroAway(body);
            obj_UpdateAll();
            for (int s = 0; s < 4; s++) {
                // An activeSide of 0 gives -1 here, which matches no side, so all four eyes must
                // then be hidden.
                if (s != f.activeSide - 1) {
                    ASSERT_TRUE(Hidden(f.sides[s].eye)) << "side " << s << " stays shut";
                }
            }
        }
        ASSERT_TRUE(done());
    };
    Frames(1);
    Hit(f.welderHit, 45);
    framesUntil([&] { return !Hidden(f.sides[0].eye); });
    EXPECT_EQ(f.stage, 0);
    Hit(f.sides[0].eye, 30);
    framesUntil([&] { return f.stage == 1; });
    for (int s = 1; s < 4; s++) {
        framesUntil([&] { return !Hidden(f.sides[s].pliersHit); });
        EXPECT_TRUE(Hidden(f.sides[s].eye));
        Hit(f.sides[s].pliersHit, 30);
        framesUntil([&] { return !Hidden(f.sides[s].eye); });
        EXPECT_EQ(f.activeSide, s + 1);
        Hit(f.sides[s].eye, 30);
        // After side 3 the stage reaches 4 and passes on to 5 by itself, so either may be the one
        // seen.
        framesUntil([&] { return f.stage == s + 1 || f.stage == 5; });
    }
    framesUntil([&] { return f.stage == 5; });
    EXPECT_EQ(f.fallen, 1);
    EXPECT_EQ(body->typeMask, otm_CREATURE);
    EXPECT_EQ(body->height, 4096);
    EXPECT_EQ(body->contactMask, 0u);
    EXPECT_STREQ(body->attack->name, "W_DEATHBALL");
    EXPECT_STREQ(body->area.creature.creatureType->key, "C_ASQDEATHBALL");
    // The fallen body takes its hit points from the 90 of bodyEnergy, untouched by the blows to
    // its parts.
    EXPECT_EQ(body->hitPoints, 90);
    Frames(2);
    EXPECT_EQ(body->pos[1], 0) << "it rolls on the ground";
    EXPECT_EQ(Count(cny_UpdateSideWreck), 4) << "the wrecks fall with the body";
    EXPECT_FALSE(gCanyonState.flags & cnf_STORM_STARTED);
    EXPECT_EQ(gSaveAllowed, 0u);

    Hit(f.body, 40);
    Frames(1);
    EXPECT_EQ(f.bodyEnergy, 50);
    const u16 experienceTimer = stats.experienceTimer;
    // No frame runs between this blow and the checks: the death routine is called inside the hit,
    // so the storm, its delayed calls and the save switch are all done before Hit returns.
    Hit(f.body, 50);
    EXPECT_EQ(f.dead, 1);
    EXPECT_TRUE(gCanyonState.flags & cnf_STORM_STARTED);
    EXPECT_EQ(gSaveAllowed, 1u);
    EXPECT_EQ(gBossBar.value, 0);
    EXPECT_EQ(gBossBar.max, 345);
    EXPECT_EQ(DelayedCalls(cny_StormEffects), 3);
    EXPECT_EQ(DelayedCalls(cny_TalisDeparture), 1);
    EXPECT_EQ(stats.experienceTimer, experienceTimer + 2400);
    // The removal calls the same routine: nothing happens twice.
    Frames(1);
    EXPECT_EQ(DelayedCalls(cny_StormEffects), 3);
    EXPECT_EQ(DelayedCalls(cny_TalisDeparture), 1);
    EXPECT_EQ(stats.experienceTimer, experienceTimer + 2400);
    EXPECT_EQ(cny_DbPart(f.body), nullptr);
    Frames(2);
    EXPECT_EQ(Count(cny_UpdateDroneHatch) + Count(cny_UpdateDeathBallTop), 0) << "hatch and top go with it";
}

TEST_F(CanyonDeathBallTest, ARollingBodyBrokenWithoutAKillEndsTheFightOnce)
{
    GameObject* body = MakeBoss();
    ASSERT_NE(body, nullptr);
    gDeathBall.stage = 4;
    Frames(2);   // its first frame only ends its newness
    ASSERT_EQ(gDeathBall.stage, 5);
    body->hitPoints = 0;   // worn down without the hit that kills
    // onDeath is bypassed here, so the removal in this frame has to end the fight through
    // onRemove.
    Frames(1);
    EXPECT_EQ(gDeathBall.dead, 1);
    EXPECT_EQ(gDeathBall.ended, 1) << "its removal ended the fight";
    EXPECT_EQ(DelayedCalls(cny_StormEffects), 3);
    EXPECT_EQ(DelayedCalls(cny_TalisDeparture), 1);
    // A storm already begun is not begun again by a second machine's end.
    GameObject* second = MakeBoss();
    ASSERT_NE(second, nullptr);
    cny_OnDeathBallDeath(second);
    EXPECT_EQ(DelayedCalls(cny_StormEffects), 3);
}

}   // namespace
