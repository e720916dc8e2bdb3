// The Old One's fight in the crystal room: his creation, the hurt test and its safe time, the stages,
// the archers of the last stage, the end on the first marker of the last group, the bar at the floor;
// his orbs, liche ball and lightning; the final talk and the end of the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/movie.h"
#include "regions/ruins/ruins.h"
#include "render/light.h"
#include "shell/mapchange.h"
#include "shell/modes.h"
#include "shell/settings.h"
#include "tests/regions/frame_fixture.h"
#include "ui/quickslot.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/timer.h"
#include "world/script.h"

namespace {

using namespace frame_fixture;

// Packs hp into the low 16 bits under a fixed 2 in the high half, so Fixed(1000) is 0x203E8. The
// roll cases below expect exactly hp back wherever the floor does not raise it. An hp of 65536 or
// more would spill into the high half.
constexpr u32 Fixed(u32 hp) { return 2u << 16 | hp; }

// The tests share the game's globals: gOldOneFight, gRuinsState, the object pool and the delayed
// calls. A test that loops over cases and counts pool objects or booked calls has to clear them
// between the cases itself.
class RuinsOldOneTest : public FrameCreatureTest {
protected:
    // Start gets only the three servants' keys, so Rules has to follow it to bring in R_OLDONE
    // with 1000 points. That roll gives the numbers the tests lean on: 400 points over the floor
    // of 600, in four stages of 100.
    void SetUp() override
    {
        const char* const keys[] = { "R_HULAX", "V_DEATH", "R_ARCHER" };
        Start(8, rui_CreateCreature, keys, {});
        Rules(Fixed(1000), true);
        tim_Init();
        // The liche ball test expects a light count of exactly one, so the lights have to start
        // from none.
        lgt_Init();
        gRuinsState = {};
        // Making the Old One forbids saving, so each test starts from the allowed state and a
        // change to 0 can be seen.
        app_SetSaveAllowed(1);
        inv_HideEnemyBar();
    }
    void TearDown() override
    {
        // A cut scene, booked calls, the game mode and the save permission are global and would
        // outlive the test, so they are put back before the base fixture takes its own part down.
        cam_EndCutScene();
        tim_Init();
        gGameMode = mode_PLAY;
        app_SetSaveAllowed(1);
        FrameCreatureTest::TearDown();
    }
    // Loads a fresh rule set. Without withOldOne there is no R_OLDONE rule, dice is not used, and
    // rui_CreateBoss must return null.
    static void Rules(u32 dice, bool withOldOne)
    {
        std::vector<CreatureRule> creatures;
        for (const char* k : { "R_HULAX", "V_DEATH", "R_ARCHER" }) creatures.push_back(rulw_Creature(k, 1, 0x0101, 0));
        if (withOldOne) creatures.push_back(rulw_Creature("R_OLDONE", 1, dice, 0));
        std::vector<AttackRule> attacks;
        for (const char* a : { "W_EB_OLDONE", "W_OO_BEHOLDER", "W_OO_LIZARDMAGE", "W_LICHE" })
            attacks.push_back(rulw_Attack(a, 0, 0, 0));
        rgnt_LoadRules(rulw_Build(creatures, attacks));
    }
    // Every marker apart, the last group's first at (4096, 32768).
    static void Markers()
    {
        // Only x and z are written. The summon spots are shifted by 1024 in x and 2048 in z, so
        // none of them equals a marker and a mix-up of the two tables shows. Summon group 4, spot
        // 0, for example, is at (5120, 34816).
        for (int g = 0; g < 4; g++)
            for (int i = 0; i < 4; i++) gOldOneSpots[g][i][0] = 4096 * (i + 1), gOldOneSpots[g][i][2] = 8192 * (g + 1);
        for (int g = 0; g < 5; g++)
            for (int i = 0; i < 4; i++)
                gOldOneSummonSpots[g][i][0] = 4096 * (i + 1) + 1024, gOldOneSummonSpots[g][i][2] = 8192 * g + 2048;
    }
    // The markers are laid after the creation, so a test knows every coordinate he can jump to.
    // The null check does not stop the test, so callers that go on to use the pointer in a loop
    // assert it themselves.
    GameObject* OldOne()
    {
        GameObject* o = rui_CreateBoss("R_ASQOLDONE_ENEMY", kAt, "STAND");
        EXPECT_NE(o, nullptr);
        Markers();
        return o;
    }
    // Frames until the teleport under way has ended.
    static void EndTeleport(GameObject* o)
    {
        // The limit turns a teleport that never ends into a failed expectation instead of an
        // endless loop.
        for (int n = 0; n < 400 && gOldOneFight.teleporting; n++) Frame(o);
        EXPECT_EQ(gOldOneFight.teleporting, 0);
    }
    // Returns the orbs in pool order, which says nothing about their targets, so a test that pairs
    // them with spots has to sort them. Records already flagged as removed can still lie in the
    // pool and are skipped.
    static std::vector<GameObject*> Orbs()
    {
        std::vector<GameObject*> out;
        for (GameObject& o : gObjectPool)
            if (o.kind && !(o.flagsA & ofa_REMOVED) && o.behave == rui_UpdateSummonOrb) out.push_back(&o);
        return out;
    }
    // Both the routine and its argument must match, so a later step of the same routine, booked
    // with another number, is not counted.
    static int Pending(void (*routine)(int), int arg)
    {
        int n = 0;
        for (const DelayedCall& c : gDelayedCalls) n += c.routine == routine && c.arg == arg;
        return n;
    }
};

// --- creation --------------------------------------------------------------------------------

TEST_F(RuinsOldOneTest, NoOldOneWithoutHisRule)
{
    Rules(Fixed(1000), false);
    // Set beforehand, so that the 1 at the end shows that a failed creation left the save
    // permission alone.
    gSaveAllowed = 1;
    EXPECT_EQ(rui_CreateBoss("R_ASQOLDONE_ENEMY", kAt, "STAND"), nullptr);
    EXPECT_EQ(Pending(rui_ReadOldOneMarkers, 0), 0);
    EXPECT_EQ(gSaveAllowed, 1u);
}

// hp is the expected result of the roll and unit a quarter of what lies over the floor of 600,
// rounded down: 1000 gives 400 / 4 = 100, while 605 gives 5 / 4 = 1.
struct RollCase {
    u32 dice;
    i16 hp, unit;
};

// A roll below four points over the floor is raised to them: four stages and a bar of 4.
const RollCase kRolls[] = {
    { Fixed(1000), 1000, 100 }, { Fixed(1), 604, 1 }, { Fixed(603), 604, 1 }, { Fixed(605), 605, 1 }
};

TEST_F(RuinsOldOneTest, RolledHitPointsGiveFourStagesAndTheBar)
{
    for (const RollCase& k : kRolls) {
        Restart();
        // Clears the calls booked in the preceding case, so that the count of 1 below means this
        // case's booking.
        tim_Init();
        Rules(k.dice, true);
        GameObject* o = OldOne();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->hitPoints, u16(k.hp));
        EXPECT_EQ(gOldOneFight.stageUnit, k.unit);
        EXPECT_EQ(gSaveAllowed, 0u);
        EXPECT_EQ(Pending(rui_ReadOldOneMarkers, 0), 1);
        // The bar is read after 100 frames, not right after the creation. It shows only the points
        // over the floor: 400 for 1000 hit points, 4 for 604.
        for (int n = 0; n < 100; n++) Frame(o);
        EXPECT_EQ(gBossBar.max, k.hp - 600);
        EXPECT_EQ(gBossBar.value, k.hp - 600);
    }
}

// --- the hurt test and the stages ----------------------------------------------------------------

TEST_F(RuinsOldOneTest, TwoHitsInTheSafeTimeGiveOneTeleportAfterIt)
{
    // A hit is made by lowering hitPoints below lastHp, which the fight compares. Both hits fall
    // into the safe time, so they must be answered together by a single teleport.
    GameObject* o = OldOne();
    rui_ReadOldOneMarkers(0);
    // rui_ReadOldOneMarkers fills gOldOneSpots itself, so the known markers have to be laid again
    // after it.
    Markers();
    EndTeleport(o);
    EXPECT_EQ(gOldOneFight.safeTimer, 704);   // 720, less the fade-in's last frame
    o->hitPoints -= 10;
    Frame(o);
    o->hitPoints -= 10;
    int teleports = 0, framesToIt = 0;
    for (int n = 0; n < 200; n++) {
        const u8 was = gOldOneFight.teleporting;
        Frame(o);
        // Only the change from 0 to 1 counts as a teleport, and only the first one sets
        // framesToIt. The 2 makes up for n starting at zero and for the frame run between the two
        // hits, so 46 means n was 44.
        if (!was && gOldOneFight.teleporting) teleports++, framesToIt = framesToIt ? framesToIt : n + 2;
    }
    EXPECT_EQ(teleports, 1);
    EXPECT_EQ(framesToIt, 46);   // the safe time at 16 a frame, then the first frame past it
    // 1000 less both hits: lastHp has caught up with the second hit too, so nothing is left to set
    // off another teleport.
    EXPECT_EQ(gOldOneFight.lastHp, 980);
}

// One frame is run from stage before with r points over the floor, and must end in stage after.
struct StageCase {
    i32 r;   // hit points over the floor, u = 100
    u8 before, after;
};

// With a unit of 100 the bounds are 300, 200 and 100. A value right on a bound keeps the stage it
// came from, so 300 leaves both 0 and 1 as they are. One point beyond it changes the stage: 299
// turns 0 into 1, and 301 turns 1 back into 0.
const StageCase kStages[] = {
    { 301, 1, 0 }, { 300, 0, 0 }, { 300, 1, 1 }, { 299, 0, 1 }, { 200, 1, 1 }, { 200, 2, 2 },
    { 199, 1, 2 }, { 100, 2, 2 }, { 100, 3, 3 }, { 99, 2, 3 },  { 0, 2, 3 },
};

TEST_F(RuinsOldOneTest, StagesFollowTheHitPointsAndKeepOnTheirBounds)
{
    for (const StageCase& k : kStages) {
        GameObject* o = OldOne();
        OldOneFight& f = gOldOneFight;
        f.stage = f.fanStage = k.before;
        // With the archers still to come, the last stage would cast for them, so they count as
        // called in the cases that end in stage 3.
        f.archersCalled = 1;
        o->hitPoints = u16(600 + k.r);
        // Equal to the hit points, so the frame sees a new stage but no hit.
        f.lastHp = i16(o->hitPoints);
        Frame(o);
        EXPECT_EQ(f.stage, k.after) << k.r << " " << int(k.before);
    }
}

// The fans are found by their names, so the five objects must carry exactly these and exist before
// the frame that asks them to turn.
TEST_F(RuinsOldOneTest, EachStageTurnsItsFansAndTheFloorTheLast)
{
    GameObject* fans[5];
    for (int i = 0; i < 5; i++) {
        static const char* const kNames[5] = { "WEDEL0", "WEDEL1", "WEDEL2", "WEDEL3", "WEDEL4" };
        fans[i] = obj_Create(okd_RIGID);
        fans[i]->name = kNames[i];
        fans[i]->behave = rui_UpdateFan;
    }
    GameObject* o = OldOne();
    gOldOneFight.archersCalled = 1;
    // 750 is 150 over the floor, between the bounds 100 and 200. He gets from stage 0 to stage 2
    // in a single frame, and the fans of the stages jumped over must be asked as well: 0, 1 and 2,
    // but not 3 or 4.
    o->hitPoints = 750;   // stage 2
    gOldOneFight.lastHp = 750;
    Frame(o);
    for (int i = 0; i < 5; i++) EXPECT_EQ(rui_Fan(fans[i])->request, i <= 2) << i;
    // Below the floor of 600: within two frames the points are raised back to it and the last fan
    // is asked to turn.
    o->hitPoints = 500;
    gOldOneFight.lastHp = 500;
    Frame(o);
    Frame(o);
    EXPECT_EQ(o->hitPoints, 600);
    EXPECT_EQ(rui_Fan(fans[4])->request, 1);
}

// --- the archers and the end -------------------------------------------------------------------

TEST_F(RuinsOldOneTest, TheLastStageSummonsTheArchersFirstThenLeavesSpotZero)
{
    GameObject* o = OldOne();
    OldOneFight& f = gOldOneFight;
    // 50 over the floor is under the last bound of 100, so this is stage 3. archersCalled is left
    // at 0, which makes him cast for them.
    o->hitPoints = 650;
    f.lastHp = 650;
    Frame(o);
    Frame(o);
    EXPECT_EQ(f.stage, 3);
    EXPECT_EQ(f.casting, 1);   // a cast every frame until the archers came
    EXPECT_TRUE(Orbs().empty());
    // The two plain frames before only keep him casting. The orbs leave him on the frame run with
    // 1 as its second argument.
    Frame(o, 1);
    std::vector<GameObject*> orbs = Orbs();
    // Sorting by target x gives the order of the spots, since Markers lets x grow with the index:
    // 5120, 9216, 13312.
    std::sort(orbs.begin(), orbs.end(), [](GameObject* a, GameObject* b) {
        return rui_SummonOrb(a)->targetPoint[0] < rui_SummonOrb(b)->targetPoint[0];
    });
    ASSERT_EQ(orbs.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(rui_SummonOrb(orbs[i])->kind, 2);
        EXPECT_EQ(rui_SummonOrb(orbs[i])->targetPoint[0], gOldOneSummonSpots[4][i][0]);
        EXPECT_EQ(rui_SummonOrb(orbs[i])->targetPoint[2], gOldOneSummonSpots[4][i][2]);
    }
    EXPECT_EQ(f.archersCalled, 1);
    EXPECT_EQ(f.teleporting, 1);
    // The teleport has begun but he still counts as on spot 0. By its end he must have another
    // marker of group 3.
    EXPECT_EQ(f.spot, 0);
    EndTeleport(o);
    EXPECT_NE(f.spot, 0);
    EXPECT_EQ(o->pos[0], gOldOneSpots[3][f.spot][0]);
    EXPECT_EQ(o->pos[2], gOldOneSpots[3][f.spot][2]);
}

// He starts from spot 2 with archersCalled at 0 and a teleport set under way by hand, so landing
// on marker 0 at (4096, 32768) has to be a choice and not a leftover.
TEST_F(RuinsOldOneTest, ATeleportBeforeTheArchersGoesToTheLastGroupsFirstMarker)
{
    GameObject* o = OldOne();
    o->hitPoints = 650;
    gOldOneFight.lastHp = 650;
    gOldOneFight.spot = 2;
    gOldOneFight.teleporting = 1;
    EndTeleport(o);
    EXPECT_EQ(o->pos[0], gOldOneSpots[3][0][0]);
    EXPECT_EQ(o->pos[2], gOldOneSpots[3][0][2]);
    EXPECT_TRUE(Orbs().empty());
}

// The crystals are bits: 31 has all five, 15 lacks the highest and 30 the lowest. 255 marks a
// machine that has fired. booked is the number of end sequences waiting with argument 1, which
// must stay 0 when the machine had fired before.
struct EndCase {
    u8 crystals, spot;
    u8 over, teleporting, crystalsAfter;
    int booked;
};

// All five crystals fire the machine on spot 0; four send him away; a fired machine only ends it.
const EndCase kEnds[] = {
    { 31, 0, 1, 0, 255, 1 }, { 15, 0, 0, 1, 15, 0 },   { 30, 0, 0, 1, 30, 0 },
    { 31, 1, 0, 0, 31, 0 },  { 255, 0, 1, 0, 255, 0 },
};

// The servant 2048 units beside him must die exactly in the cases where the fight ends, while the
// Old One himself is never flagged dead.
TEST_F(RuinsOldOneTest, TheEndComesOnlyOnSpotZeroWithAllFiveCrystals)
{
    for (const EndCase& k : kEnds) {
        Restart();
        tim_Init();
        GameObject* o = OldOne();
        GameObject* servant = obj_Create(okd_SPRITE);
        servant->typeMask = otm_CREATURE;
        servant->radius = 1024;
        servant->flagsA |= ofa_ACTIVE;
        for (int i = 0; i < 3; i++) servant->pos[i] = o->pos[i] + (i == 0 ? 2048 : 0);
        OldOneFight& f = gOldOneFight;
        o->hitPoints = 600;
        // The points equal lastHp, so no hit is seen, and the archers and the floor count as dealt
        // with. Only the spot and the crystals are left to decide.
        f.lastHp = 600;
        f.archersCalled = f.floorReached = 1;
        f.spot = k.spot;
        // Already run out, so the cases with a missing crystal can teleport in this very frame.
        f.safeTimer = -1;
        gRuinsState.crystals = k.crystals;
        Frame(o);
        EXPECT_EQ(f.over, k.over) << int(k.crystals) << " " << int(k.spot);
        EXPECT_EQ(f.teleporting, k.teleporting) << int(k.crystals);
        EXPECT_EQ(gRuinsState.crystals, k.crystalsAfter);
        EXPECT_EQ(Pending(rui_RunEndSequence, 1), k.booked);
        EXPECT_EQ((servant->flagsA & ofa_DEAD) != 0, k.over == 1) << int(k.crystals);
        EXPECT_EQ(o->flagsA & ofa_DEAD, 0u);
    }
}

TEST_F(RuinsOldOneTest, TheBarIsEmptyAtTheFloor)
{
    GameObject* o = OldOne();
    gOldOneFight.archersCalled = 1;
    for (int n = 0; n < 100; n++) Frame(o);
    // 50 below the floor. The points go back to 600, so the bar shows 0 of 400 and not a negative
    // value.
    o->hitPoints = 550;
    gOldOneFight.lastHp = 550;
    Frame(o);
    Frame(o);
    EXPECT_EQ(o->hitPoints, 600);
    EXPECT_EQ(gOldOneFight.floorReached, 1);
    EXPECT_EQ(gBossBar.value, 0);
    EXPECT_EQ(gBossBar.max, 400);
}

// --- the orb ---------------------------------------------------------------------------------

TEST_F(RuinsOldOneTest, AnOrbOnHisOwnSpotSmokesAtOnce)
{
    GameObject* o = OldOne();
    // With 0 the orb starts straight above its target and has no distance to divide the arc by.
    // With 512 it is merely near. Both must reach the smoke in one update, but the height is
    // checked only for the second.
    for (const i32 dx : { 0, 512 }) {
        const i32 target[3] = { o->pos[0] + dx, 0, o->pos[2] };
        GameObject* orb = rui_CreateSummonOrb(o, target, 0);
        ASSERT_NE(orb, nullptr);
        EXPECT_EQ(orb->pos[1], o->pos[1] + 3072);
        orb->behave(orb);
        EXPECT_EQ(rui_SummonOrb(orb)->phase, 1) << dx;
        if (dx) {
            EXPECT_EQ(orb->pos[1], 0);   // the arc's end, on the world's zero
        }
    }
}

// The arc depends on the share of the start distance still left, not on the time flown, so the
// test can simply set the orb half way. There the sine is at its peak of 4096, and twice that is
// 8192. The 64 leaves room for the step flown in the update. The yaw of 1024 is a quarter of the
// 4096 in a full turn.
TEST_F(RuinsOldOneTest, TheOrbArcsTwiceTheSineOverItsStartDistance)
{
    GameObject* o = OldOne();
    const i32 target[3] = { o->pos[0] + 16384, 0, o->pos[2] };
    GameObject* orb = rui_CreateSummonOrb(o, target, 0);
    ASSERT_NE(orb, nullptr);
    const i32 start = rui_SummonOrb(orb)->startDistance;
    EXPECT_EQ(orb->speed, start / 64);
    orb->pos[0] = o->pos[0] + 8192;   // half way
    orb->behave(orb);
    EXPECT_EQ(rui_SummonOrb(orb)->phase, 0);
    EXPECT_NEAR(orb->pos[1], 8192, 64);
    EXPECT_EQ(orb->yaw, 1024);
}

struct ArrivalCase {
    int kind;
    const char* key;
};

const ArrivalCase kArrivals[] = { { 0, "R_HULAX" }, { 1, "V_DEATH" }, { 2, "R_ARCHER" } };

TEST_F(RuinsOldOneTest, TheOrbTurnsIntoItsServantAfterTheSmoke)
{
    for (const ArrivalCase& k : kArrivals) {
        Restart();
        GameObject* o = OldOne();
        const i32 target[3] = { o->pos[0] + 512, 0, o->pos[2] };
        GameObject* orb = rui_CreateSummonOrb(o, target, k.kind);
        // n counts the calls of behave, since the test on the phase ends the loop before n grows
        // again. An orb that never arrives leaves n at 41.
        int n = 0;
        while (rui_SummonOrb(orb)->phase < 3 && n++ < 40) orb->behave(orb);
        EXPECT_EQ(n, 13) << k.key;   // the flight's frame, 144 ticks of smoke and the frame past them, the arrival
        EXPECT_TRUE(orb->flagsA & ofa_REMOVED);
        GameObject* servant = nullptr;
        for (GameObject& c : gObjectPool)
            if (c.kind && (c.typeMask & otm_CREATURE) && &c != o && c.area.creature.creatureType &&
                std::strcmp(c.area.creature.creatureType->key, k.key) == 0)
                servant = &c;
        ASSERT_NE(servant, nullptr) << k.key;
        // The servant has to face the hero on arrival. The mask keeps the heading within one turn
        // of 4096.
        EXPECT_EQ(servant->yaw, u16(ai_GetTargetHeading(servant->pos, hero->pos) & 4095));
        EXPECT_EQ(servant->colour[0] == 64, k.kind == 0) << k.key;
        EXPECT_EQ((servant->flagsB & ofb_IMMOVABLE) != 0, k.kind > 0) << k.key;
        EXPECT_EQ((servant->flagsA & ofa_GRAVITY) == 0, k.kind == 1) << k.key;
    }
}

// --- the liche ball and the lightning ------------------------------------------------------

TEST_F(RuinsOldOneTest, TheLicheBallsLightGoesWithIt)
{
    GameObject* o = OldOne();
    GameObject* ball = rui_ThrowLicheBall(o);
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(ball->light, nullptr);
    EXPECT_EQ(ball->pos[1], o->pos[1] + 3072);
    EXPECT_EQ(ball->speed, 204);
    EXPECT_EQ(gLightCount, 1);
    // The touch flag is set by hand in place of a real collision. The ball then only flags itself
    // as removed; its light goes when the pool drops the object.
    ball->flagsA |= ofa_TOUCHING;
    ball->behave(ball);
    EXPECT_TRUE(ball->flagsA & ofa_REMOVED);
    obj_UpdateAll();   // a new object is kept through its first pass
    obj_UpdateAll();
    EXPECT_EQ(gLightCount, 0);
}

// The strike's ring once it has burst.
GameObject* BurstStrike(GameObject* o, GameObject** strikeOut)
{
    // Runs the strike until it leaves phase 0, for 20 updates at most, and then once more before
    // the ring is read. The strike is handed out before the null check, and the result is null if
    // there is no strike or no ring.
    GameObject* s = rui_CastLightningStrike(o);
    *strikeOut = s;
    if (!s) return nullptr;
    for (int n = 0; n < 20 && rui_LightningStrike(s)->phase == 0; n++) s->behave(s);
    s->behave(s);
    return rui_LightningStrike(s)->ring;
}

TEST_F(RuinsOldOneTest, TheStrikesRingGoesWithTheStrike)
{
    GameObject* o = OldOne();
    GameObject* s = nullptr;
    GameObject* ring = BurstStrike(o, &s);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(s->pos[0], hero->pos[0]);   // where the hero stood
    EXPECT_EQ(s->pos[2], hero->pos[2]);
    EXPECT_TRUE(s->typeMask & otm_HARMFUL);
    // The strike is not taken from the pool here; its removal hook is called directly, and that
    // hook has to take the ring along.
    ASSERT_NE(s->onRemove, nullptr);
    s->onRemove(s);
    EXPECT_TRUE(ring->flagsA & ofa_REMOVED);
}

// The strike keeps a pointer to a ring that can end before it does. Once the pool gives that
// record to another object, neither the strike's update nor its removal may touch it.
TEST_F(RuinsOldOneTest, TheStrikeLeavesAReusedRingRecordAlone)
{
    GameObject* o = OldOne();
    GameObject* s = nullptr;
    GameObject* ring = BurstStrike(o, &s);
    ASSERT_NE(ring, nullptr);
    ring->flagsA |= ofa_REMOVED;   // its own life ran out
    obj_UpdateAll();
    obj_UpdateAll();
    GameObject* other = obj_Create(okd_SPRITE);
    // The rest proves nothing unless the new object took over the very record the strike still
    // points to.
    ASSERT_EQ(other, ring);   // the record is taken again
    other->pos[0] = 1234;
    s->behave(s);
    s->onRemove(s);
    EXPECT_EQ(other->pos[0], 1234);
    EXPECT_FALSE(other->flagsA & ofa_REMOVED);
}

// --- the final talk and the end of the game ------------------------------------------------

TEST_F(RuinsOldOneTest, TheFinalTalksLastStepMakesTheEnemyAndOffersASave)
{
    GameObject* dagomar = obj_Create(okd_SPRITE);
    dagomar->name = "DAGOMAR";
    for (int k = 0; k < 3; k++) dagomar->pos[k] = kAt[k];
    gGameMode = mode_PLAY;
    // Runs step 8 directly, without the lines spoken before it.
    rui_RunFinalTalk(8);
    EXPECT_TRUE(dagomar->flagsA & ofa_HIDDEN);
    EXPECT_EQ(gRuinsState.finalTalkDone, 1);
    EXPECT_EQ(gSaveAllowed, 1u);   // the enemy forbade it, the talk allows it again
    int enemies = 0;
    for (const GameObject& c : gObjectPool) enemies += c.kind && c.behave == rui_UpdateOldOne;
    EXPECT_EQ(enemies, 1);
}

// The save hint after the talk is a question: its yes gives 5, its no -5, so that closing the no's
// own line does not count as a yes and open the load/save menu.
TEST_F(RuinsOldOneTest, TheFinalTalksSaveHintAsksSoThatItsNoStaysANo)
{
    gGameMode = mode_PLAY;
    rui_RunFinalTalk(8);
    const ConversationRing& q = gConversationQueue;
    const ConversationEntry* hint = nullptr;
    // The queue is a ring: its oldest entry is at read and may be followed by entries at the start
    // of the array, hence the modulo.
    for (int i = 0; i < q.count; i++) {
        const ConversationEntry& e = q.entries[(q.read + i) % CONVERSATION_RING];
        if (std::strcmp(e.key, "SAVE_HINT") == 0) hint = &e;
    }
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->routine, rui_AnswerSaveHint);
    EXPECT_EQ(hint->arg, -5);
}

TEST_F(RuinsOldOneTest, TheEndFollowsTheMachineAfterEightSeconds)
{
    GameObject* plasma = obj_Create(okd_RIGID);
    plasma->name = "RM PLASMA";
    plasma->behave = rui_UpdatePlasma;
    plasma->flagsA |= ofa_HIDDEN;
    // With movies off the request is still noted in the highest one seen, so the test can check it
    // without playing anything. The old setting is put back at the end.
    const u32 savedMovies = gMoviesOn;
    gMoviesOn = 0;
    mov_SetHighestSeen(0);
    gForcedMapChange = 0;
    gGameMode = mode_PLAY;
    rui_RunEndSequence(1);
    EXPECT_EQ(rui_Plasma(plasma)->plasmaGrowth, 1);
    EXPECT_FALSE(plasma->flagsA & ofa_HIDDEN);
    int frames = 0;
    while (gGameMode == mode_PLAY && frames < 1000) tim_Update(), frames++;
    // 3840 ticks at 16 a frame are 240 frames, and one more because the count starts on the frame
    // after the call.
    EXPECT_EQ(frames, 241);   // 3840 ticks, counted from the next frame
    EXPECT_EQ(gGameMode, mode_ATTRACT | mode_STARTMENU);
    EXPECT_EQ(gForcedMapChange, 1u);   // left to the main loop's next frame
    mov_PlayRequested();
    EXPECT_EQ(mov_GetHighestSeen(), 14);   // "OUTRO"
    gMoviesOn = savedMovies;
    mov_SetHighestSeen(0);
    gForcedMapChange = 0;
}

}   // namespace
