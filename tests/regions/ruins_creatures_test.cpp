// The ruins' walking creatures on their common frame (courage, the moving step of each kind, the
// mule rat's bite, the ape's leap and its box, the earth thing, the fire skull's height and
// fireball) and the drone, the parrot, the fish source and the fish.
#include <gtest/gtest.h>

#include <vector>

#include "regions/ruins/ruins.h"
#include "render/terrain.h"
#include "tests/regions/flat_world.h"
#include "tests/regions/frame_fixture.h"
#include "world/camera.h"
#include "world/verbs.h"

namespace {

using namespace frame_fixture;

// No test makes R_ETFISH by name; the fish tests get their fish from the R_TFISH source, as play
// does.
const char* const kCreatureKeys[] = { "V_MULERAT", "R_APE",    "T_EARTHTHING", "T_FIRESKULL",
                                      "R_DROHNE",  "R_PAPAGEI", "R_TFISH",     "R_ETFISH" };
// These names are what CountAttack and FindAttack look up below. The earth thing and the fish have
// none, so their tests count crt_UpdateHitBox objects instead.
const char* const kAttackKeys[] = { "W_MULERAT", "W_APE", "W_FIRESKULL", "W_DROHNE" };

using creature_world::CountBehaviour;

// Each test runs with a fixed view width, the camera on kAt and no parrot state. The parrot's
// home, bait and routine are globals, so they are cleared both before and after a test; otherwise
// one test's bait would steer the next test's parrot.
class RuinsCreaturesTest : public FrameCreatureTest {
protected:
    // Read when the fixture object is built, before SetUp overwrites the global. gtest builds a
    // new fixture for each test, so TearDown puts back the width that held before this one.
    i32 savedView = gViewCells;
    void SetUp() override
    {
        Start(8, rui_CreateCreature, kCreatureKeys, kAttackKeys);
        // The drone test computes its reset distance from this width: 32 * 1024 + 6144 = 38912.
        gViewCells = 32;
        for (int k = 0; k < 3; k++) gCameraFocus[k] = kAt[k];
        rui_ForgetParrot();
    }
    void TearDown() override
    {
        // Also drops the bait routine, which one test points at a lambda of its own.
        rui_ForgetParrot();
        gViewCells = savedView;
        FrameCreatureTest::TearDown();
    }
};

// --- the common frame --------------------------------------------------------------------------

struct CourageCase {
    u8 form;
    // Counts of the frame before. The walker reads these because the current frame's counts are
    // still being added up while creatures run.
    i32 lastOwn, lastArchers;
    u8 courage;
};

// Factor 40: form A wraps in 8 bits and never gives 0; form B counts the archers and is clamped.
const CourageCase kCourage[] = {
    { rwc_OWN, 0, 0, (u8)(-40) },   { rwc_OWN, 1, 0, 1 },     { rwc_OWN, 3, 0, 80 },
    { rwc_OWN, 33, 0, 1 },          { rwc_ARCHERS, 5, 0, 0 }, { rwc_ARCHERS, 0, 4, 120 },
    { rwc_ARCHERS, 0, 10, 255 },
};

// The expected values fit (count - 1) * 40. Form A with 3 of its own gives 80; with 33 it gives
// 1280, which is 0 in 8 bits and becomes 1. Form B with 4 archers gives 120; with 10 it gives 360,
// held at 255, and with none -40, held at 0.
TEST_F(RuinsCreaturesTest, GroupCourageTakesFormAOrFormB)
{
    for (const CourageCase& k : kCourage) {
        Restart();
        GameObject* cr = Make("V_MULERAT");
        ASSERT_NE(cr, nullptr);
        // Zeroed first, so that the fields not set below have a known value.
        RuinsWalker w = {};
        w.counter = RUI_COUNT_SMALL;
        w.courage = k.form;
        w.waterDepth = -1;
        gCreatureCountsLast[RUI_COUNT_SMALL] = k.lastOwn;
        gCreatureCountsLast[RUI_COUNT_ARCHER] = k.lastArchers;
        // Cleared so that the walker's own entry can be seen: one call to rui_WalkerFrame must
        // leave exactly 1 here.
        gCreatureCounts[RUI_COUNT_SMALL] = 0;
        rui_WalkerFrame(cr, w);
        EXPECT_EQ(cr->area.creature.groupCourage, k.courage) << int(k.form) << " " << k.lastOwn << " " << k.lastArchers;
        EXPECT_EQ(gCreatureCounts[RUI_COUNT_SMALL], 1);
    }
}

// Each kind: its slot, move rate, stop distance (and whether it must face the hero, and decides
// again), and whether it wanders at half speed.
struct KindCase {
    const char* key;
    int slot;
    i16 rate;
    // Zero means the kind does not stop for the hero. The test reads the field only as zero or
    // not, and puts the hero at 3000, just inside 3072.
    i32 stopWithin;
    bool facing;
    bool rethink;
    bool halfWander;
};

// The rat stops with the hero at 3000 on either side and decides again. The ape stops only when he
// is in front and walks on when he is behind. The earth thing and the skull walk on in both cases.
const KindCase kKinds[] = {
    { "V_MULERAT", RUI_COUNT_SMALL, 48, 3072, false, true, true },
    { "R_APE", RUI_COUNT_APE, 64, 3072, true, false, true },
    { "T_EARTHTHING", RUI_COUNT_EARTHTHING, 32, 0, false, false, false },
    { "T_FIRESKULL", RUI_COUNT_FIRESKULL, 64, 0, false, false, false },
};

TEST_F(RuinsCreaturesTest, EachKindCountsMovesAndStandsByItsRow)
{
    for (const KindCase& k : kKinds) {
        Restart();
        ClearCounts();
        GameObject* cr = Make(k.key);
        ASSERT_NE(cr, nullptr);
        CreatureArea& c = cr->area.creature;
        c.aiState = ais_CHASE;
        // 256 is full size, so the earth thing has no growing left to do during the checks.
        cr->scale[0] = cr->scale[1] = cr->scale[2] = 256;
        Frame(cr);
        EXPECT_EQ(gCreatureCounts[k.slot], 1) << k.key;
        EXPECT_EQ(cr->visual.sprite.anim.anim, 0) << k.key << ": the move animation";
        EXPECT_EQ(cr->visual.sprite.anim.speed, k.rate) << k.key;
        EXPECT_EQ(cr->speed, kWalk) << k.key;
        EXPECT_EQ(rgn_Frame(cr)->animState, ais_CHASE) << k.key;
        // The hero close in front, then close behind.
        PlaceHero(3000);
        cr->behave(cr);
        EXPECT_EQ(cr->speed, k.stopWithin ? 0 : kWalk) << k.key;
        // A think timer of -1 asks for a new decision; of the four kinds only the mule rat sets it
        // on stopping.
        EXPECT_EQ(c.thinkTimer == -1, k.rethink) << k.key;
        Calm(cr);
        PlaceHero(-3000);
        // A full turn is 4096, so adding 2048 turns the creature's back to the hero, and the mask
        // wraps the sum: a heading of 3000 gives 5048, which becomes 952.
        cr->yaw = (u16)((ai_GetTargetHeading(cr->pos, hero->pos) + 2048) & 4095);
        cr->behave(cr);
        EXPECT_EQ(cr->speed, k.stopWithin && !k.facing ? 0 : kWalk) << k.key << ": the hero behind it";
        Calm(cr);
        PlaceHero(8192);
        c.aiState = ais_ROAM;
        cr->behave(cr);
        // The speed below means something only if the creature is still roaming, so a change of
        // state ends the test here.
        ASSERT_EQ(c.aiState, ais_ROAM) << k.key;
        EXPECT_EQ(cr->speed, k.halfWander ? kWalk / 2 : kWalk) << k.key;
    }
}

TEST_F(RuinsCreaturesTest, AMuleRatWithinReachStandsAndDecidesEveryFrame)
{
    GameObject* cr = Make("V_MULERAT");
    ASSERT_NE(cr, nullptr);
    CreatureArea& c = cr->area.creature;
    c.aiState = ais_CHASE;
    PlaceHero(2048);
    for (int f = 0; f < 3; f++) {
        cr->behave(cr);
        // As the rat decides anew each frame, it may choose to bite. It then leaves the moving
        // states and the standing checks no longer apply.
        if (!rgn_IsMovingState(c.aiState)) break;
        EXPECT_EQ(cr->speed, 0) << f;
        EXPECT_EQ(cr->visual.sprite.anim.speed, 0) << f;
        EXPECT_EQ(c.thinkTimer, -1) << f;
    }
}

TEST_F(RuinsCreaturesTest, TheMuleRatBitesOnceAndChasesWhenTheBiteHasPlayed)
{
    GameObject* cr = Make("V_MULERAT");
    ASSERT_NE(cr, nullptr);
    FrameCreatureArea* a = rgn_Frame(cr);
    a->creature.aiState = ais_ATTACK;
    Frame(cr);
    EXPECT_EQ(cr->visual.sprite.anim.anim, 1) << "the attack animation";
    EXPECT_EQ(cr->visual.sprite.anim.speed, 32);
    EXPECT_EQ(cr->speed, 0);
    EXPECT_EQ(CountAttack("W_MULERAT"), 1);
    Frame(cr, 2);
    EXPECT_EQ(CountAttack("W_MULERAT"), 1) << "one box a bite";
    EXPECT_EQ(a->creature.aiState, ais_ATTACK);
    // Putting the animation back to 0 makes the bite look played out, which is what the rat waits
    // for before it chases again.
    cr->visual.sprite.anim.anim = 0;
    Frame(cr);
    EXPECT_EQ(a->creature.aiState, ais_CHASE);
}

TEST_F(RuinsCreaturesTest, TheApeLeapsOnlyFromTheGroundAndLandsOnIt)
{
    GameObject* cr = Make("R_APE");
    ASSERT_NE(cr, nullptr);
    FrameCreatureArea* a = rgn_Frame(cr);
    a->creature.aiState = ais_ATTACK;
    // A fall speed other than 0 means the ape is off the ground. The attack must not begin, and
    // the speed it falls with must be left alone.
    cr->fallSpeed = 300;   // still in the air
    Frame(cr);
    EXPECT_NE(a->animState, ais_ATTACK);
    EXPECT_EQ(CountAttack("W_APE"), 0);
    EXPECT_EQ(cr->fallSpeed, 300);
    cr->fallSpeed = 0;
    Frame(cr);
    EXPECT_EQ(a->animState, ais_ATTACK);
    // Negative fall speed is upward, so this is the jump itself; the forward speed is tripled for
    // the same leap.
    EXPECT_EQ(cr->fallSpeed, -10240);
    EXPECT_EQ(cr->speed, 3 * kWalk);
    GameObject* box = FindAttack("W_APE");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->life, 144);
    EXPECT_EQ(a->carried, box);
    // The ape is moved by hand to show that the box is placed again from the ape's position each
    // frame. The fall speed of 9000 keeps the leap going.
    cr->pos[2] -= 1000;
    cr->fallSpeed = 9000;
    Frame(cr);
    EXPECT_EQ(box->pos[2], cr->pos[2] - 1024) << "the box rides ahead";
    EXPECT_EQ(a->creature.aiState, ais_ATTACK);
    EXPECT_TRUE(cr->flagsA & ofa_TERRAIN) << "falling fast";
    // Fall speed back at 0 counts as landing: the box is removed, the pointer to it cleared and
    // the chase resumed at walking speed.
    cr->fallSpeed = 0;
    Frame(cr);
    EXPECT_TRUE(box->flagsA & ofa_REMOVED);
    EXPECT_EQ(a->carried, nullptr);
    EXPECT_EQ(a->creature.aiState, ais_CHASE);
    EXPECT_EQ(cr->speed, kWalk);
}

// A leap that never lands keeps its box for the box's life; the box's record taken again by another
// object is left alone when the ape lands at last.
TEST_F(RuinsCreaturesTest, ALeapThatNeverLandsKeepsItsBoxUntilItExpires)
{
    GameObject* cr = Make("R_APE");
    ASSERT_NE(cr, nullptr);
    FrameCreatureArea* a = rgn_Frame(cr);
    a->creature.aiState = ais_ATTACK;
    Frame(cr);
    GameObject* box = a->carried;
    ASSERT_NE(box, nullptr);
    // Without gravity the upward speed is not brought back to 0, so the landing that would
    // normally remove the box does not come.
    cr->flagsA &= ~ofa_GRAVITY;   // it hangs in the air
    cr->range = 0;
    int frames = 0;
    // The box should last a little over 144 / 16 = 9 frames. The limit of 20 ends the loop if it
    // is not let go.
    while (a->carried && frames < 20) {
        obj_UpdateAll();
        // The update just made may have cleared the pointer, so it is compared only while it is
        // set.
        if (a->carried) {
            EXPECT_EQ(a->carried, box);
        }
        frames++;
    }
    EXPECT_EQ(a->carried, nullptr);
    EXPECT_GT(frames, 144 / 16) << "the box's life of 144 ticks";
    EXPECT_EQ(a->creature.aiState, ais_ATTACK) << "still in the air";
    std::vector<GameObject*> taken;
    // Takes records from the pool until the box's old one comes up. If the pool runs out first,
    // obj_Create gives null and the assertion after the loop fails.
    while (GameObject* o = obj_Create(okd_SENSOR)) {
        taken.push_back(o);
        if (o == box) break;
    }
    ASSERT_EQ(taken.back(), box) << "the record is taken again";
    cr->fallSpeed = 0;
    cr->behave(cr);
    // The ape must drop its pointer when the box expires. A pointer kept until landing would
    // remove whichever object holds the record by then.
    EXPECT_FALSE(box->flagsA & ofa_REMOVED) << "the new object is not the ape's";
    EXPECT_EQ(a->creature.aiState, ais_CHASE);
}

TEST_F(RuinsCreaturesTest, AnEarthThingGrowsInAndChasesWhenToldToAttack)
{
    GameObject* cr = Make("T_EARTHTHING");
    ASSERT_NE(cr, nullptr);
    // A quarter of full size. Each frame adds 16, so the first gives 80 and eleven more reach 256;
    // the 20 frames run below go past that to show that growth stops there.
    cr->scale[0] = cr->scale[1] = cr->scale[2] = 64;
    cr->area.creature.aiState = ais_ATTACK;
    Frame(cr);
    EXPECT_EQ(cr->area.creature.aiState, ais_CHASE);
    EXPECT_EQ(CountBehaviour(crt_UpdateHitBox), 0);
    EXPECT_EQ(cr->scale[0], 80);
    EXPECT_EQ(cr->scale[2], 80);
    for (int f = 0; f < 20; f++) Frame(cr);
    EXPECT_EQ(cr->scale[0], 256);
    EXPECT_EQ(cr->scale[1], 256);
}

// Heights are measured from kGround and heroAhead is the distance to the hero. In the second row
// the skull is 1000 up and the hero 4000 up, so the skull must settle at 4000 + 3072 = 7072 over
// the ground.
struct SkullCase {
    i32 skullOverGround;
    i32 heroAhead, heroOverGround;
    // Other than 0 means the hero is in the air, and a skull high up and near him then keeps its
    // height.
    i16 heroFall;
    i32 goalOverGround;   // -1: the height stays
};

// The ground ahead is the flat ground; the hero's height is over the same ground.
const SkullCase kSkull[] = {
    { 1000, 8192, 0, 0, 3072 },        // near the ground, not below the hero: over the ground ahead
    { 1000, 8192, 4000, 0, 4000 + 3072 },   // near the ground but below the hero: over the hero
    { 5000, 8192, 0, 0, 3072 },        // high: over the hero standing
    { 5000, 8192, 0, -500, -1 },       // the hero in the air: no change
    { 5000, 12288, 3000, -500, 3072 }, // the hero far: over the ground ahead
};

TEST_F(RuinsCreaturesTest, TheFireSkullsHeightFollowsItsTarget)
{
    for (const SkullCase& k : kSkull) {
        Restart();
        GameObject* cr = Make("T_FIRESKULL");
        ASSERT_NE(cr, nullptr);
        cr->area.creature.aiState = ais_CHASE;
        cr->ground = kGround;
        cr->pos[1] = kGround + k.skullOverGround;
        PlaceHero(k.heroAhead);
        // Height and fall speed are written after PlaceHero, so that the row's own values are the
        // ones in force.
        hero->pos[1] = kGround + k.heroOverGround;
        hero->fallSpeed = k.heroFall;
        for (int f = 0; f < 40; f++) {
            // Holding the skull in place keeps the hero at the row's distance while the height
            // settles over the 40 frames; otherwise it would fly towards him and a far case could
            // turn into a near one.
            cr->pos[0] = kAt[0], cr->pos[2] = kAt[2];
            Frame(cr);
        }
        const i32 want = k.goalOverGround < 0 ? kGround + k.skullOverGround : kGround + k.goalOverGround;
        EXPECT_EQ(cr->pos[1], want) << k.skullOverGround << " " << k.heroOverGround;
    }
}

TEST_F(RuinsCreaturesTest, TheFireSkullSpitsOneFireballAtFrameTwoFacingTheHero)
{
    GameObject* cr = Make("T_FIRESKULL");
    ASSERT_NE(cr, nullptr);
    FrameCreatureArea* a = rgn_Frame(cr);
    a->creature.aiState = ais_ATTACK;
    // animState shows which state has been entered. Starting it at the chase lets the test see the
    // attack being entered.
    a->animState = ais_CHASE;
    // A quarter turn, 1024 of 4096, is enough for the skull to give up the attack and go back to
    // the chase.
    cr->yaw = (u16)((cr->yaw + 1024) & 4095);
    Frame(cr);
    EXPECT_EQ(a->creature.aiState, ais_CHASE) << "not facing the hero";
    cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, hero->pos) & 4095);
    a->creature.aiState = ais_ATTACK;
    Frame(cr);
    EXPECT_EQ(a->animState, ais_ATTACK);
    EXPECT_EQ(cr->speed, 2 * kWalk);
    EXPECT_EQ(CountAttack("W_FIRESKULL"), 0);
    Frame(cr, 2);
    // Running on past the frame that fires shows that the fireball is made once and not again on
    // later frames.
    Frame(cr, 2);
    ASSERT_EQ(CountAttack("W_FIRESKULL"), 1);
    GameObject* fb = FindAttack("W_FIRESKULL");
    EXPECT_EQ(fb->pos[2], cr->pos[2] - 3072);
    EXPECT_EQ(fb->pos[1], cr->pos[1] + 819);
    cr->visual.sprite.anim.anim = 0;
    Frame(cr);
    EXPECT_EQ(a->creature.aiState, ais_CHASE);
    EXPECT_EQ(cr->speed, kWalk);
}

// --- the drone ---------------------------------------------------------------------------------

constexpr i8 kStand = 5;

// Without a sprite bank the drone's stand animation is given a number of its own.
GameObject* WithStand(GameObject* cr)
{
    // A null creature is passed through, so that the caller's own assertion reports it. The number
    // differs from 0, the flying animation, so the tests can tell rest from flight.
    if (cr) cr->area.creature.creatureType->anims[0] = kStand;
    return cr;
}

TEST_F(RuinsCreaturesTest, TheDroneWakesOnlyWhileTheHeroStandsOnPoisonGround)
{
    // The sleeping cases each miss one condition: materials 0 and 2 are not poison, and in the
    // second case the ground is right but the hero is off it, with a fall speed of -2000.
    struct {
        u8 material;
        i16 fall;
        bool wakes;
    } const cases[] = { { 0, 0, false }, { 1, -2000, false }, { 2, 0, false }, { 1, 0, true } };
    for (const auto& k : cases) {
        Restart();
        GameObject* cr = WithStand(Make("R_DROHNE"));
        ASSERT_NE(cr, nullptr);
        cr->pos[1] = cr->ground = kGround;
        hero->material = k.material;
        hero->fallSpeed = k.fall;
        // The first call only puts the drone into its stand animation; it can wake from the second
        // call on, so one call would not be enough.
        cr->behave(cr);   // the stand animation first
        cr->behave(cr);
        EXPECT_EQ(rui_Flyer(cr)->attackDone & RDR_ACTIVE, k.wakes ? RDR_ACTIVE : 0) << int(k.material);
        EXPECT_EQ(cr->visual.sprite.anim.anim, k.wakes ? 0 : kStand) << int(k.material);
    }
}

TEST_F(RuinsCreaturesTest, ARisenDroneShootsAboutOnceASecondAndResetsOffTheDrawnArea)
{
    GameObject* cr = WithStand(Make("R_DROHNE"));
    ASSERT_NE(cr, nullptr);
    cr->pos[1] = cr->ground = kGround;
    cr->behave(cr);   // resting
    hero->material = 1;
    cr->behave(cr);
    hero->material = 0;   // once woken it keeps on
    for (int f = 0; f < 3; f++) cr->behave(cr);
    EXPECT_EQ(CountAttack("W_DROHNE"), 1);
    // Forty frames after waking in all, long enough for a second shot but not a third.
    for (int f = 0; f < 37; f++) cr->behave(cr);
    EXPECT_EQ(CountAttack("W_DROHNE"), 2);
    EXPECT_GE(cr->pos[1], kGround + 8192);
    // The drone climbs in steps, so it may pass 8192 by less than 256 before it stops.
    EXPECT_LT(cr->pos[1], kGround + 8192 + 256);
    EXPECT_EQ(cr->radius, 0);
    GameObject* shot = FindAttack("W_DROHNE");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->behave, rui_UpdateDroneShot);
    EXPECT_EQ(shot->draw, rui_DrawDroneShot);
    EXPECT_EQ(shot->life, 1440);
    EXPECT_EQ(shot->speed, 1433);
    EXPECT_EQ(shot->typeMask, otm_HARMFUL);
    // Masking first means that the three bits of 0x5400 must all be set, while other flags may be
    // anything.
    EXPECT_EQ(shot->flagsA & 0x5400, 0x5400u);
    shot->ground = kGround;
    shot->behave(shot);
    EXPECT_FALSE(shot->flagsA & ofa_REMOVED);
    EXPECT_TRUE(shot->flagsB & ofb_VISIBLE);
    shot->flagsA |= ofa_TOUCHING;
    shot->behave(shot);
    EXPECT_TRUE(shot->flagsA & ofa_REMOVED);
    // Past the drawn area and its margin it rests again at height 2048.
    gCameraFocus[0] = kAt[0] + gViewCells * 1024 + 6144 + 10;
    // The limit is 32 * 1024 + 6144 = 38912 from the camera. The focus is now 38922 away, just
    // past it; the second placing, 38902 away, is just inside.
    cr->behave(cr);
    EXPECT_EQ(rui_Flyer(cr)->attackDone, 0);
    // The resting height is an absolute 2048 and is not measured from the ground.
    EXPECT_EQ(cr->pos[1], 2048);
    EXPECT_EQ(cr->radius, 1024);
    EXPECT_EQ(cr->visual.sprite.anim.anim, kStand);
    gCameraFocus[0] = kAt[0] + gViewCells * 1024 + 6144 - 10;
    cr->behave(cr);
    EXPECT_EQ(cr->radius, 1024) << "inside the margin it stays as it is";
}

// --- the parrot --------------------------------------------------------------------------------

std::vector<const char*> gBaitCalls;

TEST_F(RuinsCreaturesTest, TheParrotPrefersItsHomeThenTheBaitThenTheHero)
{
    GameObject* cr = Make("R_PAPAGEI");
    ASSERT_NE(cr, nullptr);
    // Points into the creature, so each check below reads the target that the latest call wrote.
    const i32* target = cr->area.creature.target;
    const i32 home[3] = { 4096, 4096, 4096 }, bait[3] = { 30720, 3072, 30720 };
    gParrotHomeSet = 1;
    for (int k = 0; k < 3; k++) gParrotHome[k] = home[k], gParrotBait[k] = bait[k];
    cr->behave(cr);
    EXPECT_EQ(target[0], home[0]);
    EXPECT_EQ(target[2], home[2]);
    EXPECT_EQ(cr->range, 102400);
    gParrotHomeSet = 0;
    cr->behave(cr);
    EXPECT_EQ(target[0], bait[0]);
    EXPECT_EQ(target[2], bait[2]);
    // An x of 0 alone means that no bait is laid; y and z still hold the old place here and must
    // be ignored.
    gParrotBait[0] = 0;
    cr->behave(cr);
    EXPECT_EQ(target[0], hero->pos[0]);
    EXPECT_EQ(target[2], hero->pos[2]);
    EXPECT_EQ(cr->speed, kWalk);
}

// At the berries it eats and calls the puzzle's routine, with null, only when one is set.
TEST_F(RuinsCreaturesTest, TheParrotCallsItsBaitRoutineOnlyWhenOneIsSet)
{
    GameObject* cr = Make("R_PAPAGEI");
    ASSERT_NE(cr, nullptr);
    for (int k = 0; k < 3; k++) gParrotBait[k] = cr->pos[k];
    gParrotBaitTaken = nullptr;
    // State 2 is the parrot at its bait. With no routine set, the call below must still eat and
    // must not call through the null pointer.
    rui_Flyer(cr)->animState = 2;
    cr->behave(cr);
    EXPECT_EQ(cr->visual.sprite.anim.anim, 1) << "it eats";
    EXPECT_EQ(cr->visual.sprite.anim.speed, 16);
    gBaitCalls.clear();
    // A lambda that captures nothing converts to a plain function pointer, which is why the calls
    // are recorded in a variable outside the test.
    gParrotBaitTaken = [](const char* zone) { gBaitCalls.push_back(zone); };
    cr->behave(cr);
    ASSERT_EQ(gBaitCalls.size(), 1u);
    EXPECT_EQ(gBaitCalls[0], nullptr);
}

TEST_F(RuinsCreaturesTest, TheParrotDescendsToTheBaitAndEats)
{
    GameObject* cr = Make("R_PAPAGEI");
    ASSERT_NE(cr, nullptr);
    const i32 bait[3] = { kAt[0] + 2048, 3072, kAt[2] };
    for (int k = 0; k < 3; k++) gParrotBait[k] = bait[k];
    // The target is set to the bait as well, so that the first call already measures from the
    // right place: 2048 away, inside the 6144 at which the parrot goes down.
    for (int k = 0; k < 3; k++) cr->area.creature.target[k] = bait[k];
    cr->pos[1] = 7000;
    cr->behave(cr);
    EXPECT_EQ(rui_Flyer(cr)->animState, 1) << "within 6144: down";
    for (int f = 0; f < 60 && rui_Flyer(cr)->animState == 1; f++) cr->behave(cr);
    EXPECT_EQ(rui_Flyer(cr)->animState, 2);
    // 3481 is the bait's height of 3072 plus 409, so the parrot stops a little above the berries
    // or lower.
    EXPECT_LT(cr->pos[1], 3481);
    EXPECT_EQ(cr->speed, 0);
}

// --- the fish source and its fish --------------------------------------------------------------

TEST_F(RuinsCreaturesTest, TheSourceReleasesAtOnceThen960TicksAfterTheLastFishIsGone)
{
    GameObject* src = Make("R_TFISH");
    ASSERT_NE(src, nullptr);
    src->area.creature.thinkTimer = 0;   // as made
    src->behave(src);
    EXPECT_EQ(CountBehaviour(rui_UpdateFish), 1) << "a new source releases at once";
    EXPECT_TRUE(src->flagsA & ofa_NODRAW);
    EXPECT_EQ(src->area.creature.thinkTimer, 960);
    // Set by hand, as calling the source alone does not carry the counts over from frame to frame.
    gCreatureCountsLast[RUI_COUNT_FISH] = 1;
    // At 16 ticks a frame this is 1600 ticks, well over 960, so a timer that ran on would have
    // released a second fish.
    for (int f = 0; f < 100; f++) src->behave(src);
    EXPECT_EQ(src->area.creature.thinkTimer, 960) << "the timer stands while a fish is about";
    EXPECT_EQ(CountBehaviour(rui_UpdateFish), 1);
    gCreatureCountsLast[RUI_COUNT_FISH] = 0;
    // 60 frames of 16 ticks use up exactly 960. The timer is only at 0 after the last of them, and
    // the release comes on the call after that.
    for (int f = 0; f < 60; f++) src->behave(src);
    EXPECT_EQ(CountBehaviour(rui_UpdateFish), 1);
    src->behave(src);
    EXPECT_EQ(CountBehaviour(rui_UpdateFish), 2);
}

TEST_F(RuinsCreaturesTest, AFishNeverAttacksAndIsCaughtByTouch)
{
    GameObject* src = Make("R_TFISH");
    ASSERT_NE(src, nullptr);
    src->area.creature.thinkTimer = 0;
    src->behave(src);
    GameObject* fish = nullptr;
    for (GameObject& o : gObjectPool)
        if (o.kind && o.behave == rui_UpdateFish) fish = &o;
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->contactMask, 0x1000u);
    EXPECT_EQ(fish->pos[1], fish->ground + 40);
    // The id is read as signed, so a set top bit makes it negative.
    EXPECT_TRUE((i16)fish->creatureId < 0) << "untracked";
    ClearCounts();
    fish->area.creature.aiState = ais_CHASE;
    // A timer still running holds off a new decision, so the flight seen below comes from turning
    // the chase itself.
    fish->area.creature.thinkTimer = 50;
    fish->behave(fish);
    EXPECT_EQ(gCreatureCounts[RUI_COUNT_FISH], 1);
    EXPECT_EQ(fish->area.creature.aiState, ais_FLEE) << "a chase becomes flight";
    EXPECT_EQ(fish->pos[1], fish->ground + 409);
    // A fresh decision: flight with the hero near, wandering with him far.
    for (i32 ahead : { 4096, 8192 }) {
        PlaceHero(ahead);
        // Zero makes the fish decide on this call: at 4096 the hero is within 6144 and it flees,
        // at 8192 it roams.
        fish->area.creature.thinkTimer = 0;
        fish->behave(fish);
        EXPECT_EQ(fish->area.creature.aiState, ahead < 6144 ? ais_FLEE : ais_ROAM) << ahead;
        EXPECT_GT(fish->area.creature.thinkTimer, 0);
    }
    EXPECT_EQ(CountBehaviour(crt_UpdateHitBox), 0);
    fish->flagsA |= ofa_TOUCHING;
    fish->behave(fish);
    EXPECT_TRUE(fish->flagsA & ofa_REMOVED);
    GameObject* caught = obj_FindByName("R_FISH", 0);
    ASSERT_NE(caught, nullptr);
    // Removal only sets a flag, so the old fish's position can still be read to check that the
    // catch lies where it swam.
    EXPECT_EQ(caught->pos[0], fish->pos[0]);
    EXPECT_EQ(caught->pos[2], fish->pos[2]);
}

}   // namespace
