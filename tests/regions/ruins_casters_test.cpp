// The ruins' octopus (its chance from the water, its roll, its leap ashore), the casting creatures
// (the death that stands, the fire demon's light and ring, the voodoo warriors' missiles, the
// summoner's six calls), the hulax's charge and colour, and the archer.
#include <gtest/gtest.h>

#include <vector>

#include "regions/hive/hive.h"
#include "regions/ruins/ruins.h"
#include "render/light.h"
#include "render/terrain.h"
#include "tests/regions/flat_world.h"
#include "tests/regions/frame_fixture.h"

namespace {

using namespace frame_fixture;

// These names go to Start. The earth thing is not made by a test directly; the summoner calls it,
// so its rule has to be there as well.
const char* const kCreatureKeys[] = { "R_OCTOPUS", "V_DEATH",     "V_FIREDEMON",  "R_VOODOOWAR", "R_VOODOOWAR2",
                                      "R_VOODOOSUM", "T_EARTHTHING", "R_HULAX",    "R_ARCHER" };
const char* const kAttackKeys[] = { "W_OCTOPUS",    "W_DEATH", "W_FIREDEMON", "W_VOODOOWAR",
                                    "W_VOODOOWAR2", "W_HULAX", "W_ARCHER" };

using creature_world::CountBehaviour;

class RuinsCastersTest : public FrameCreatureTest {
protected:
    CellMesh wet = {};
    void SetUp() override
    {
        // The lights are emptied before and after each test, so that the fire demon's light can be
        // checked as the single one.
        lgt_Init();
        Start(8, rui_CreateCreature, kCreatureKeys, kAttackKeys);
    }
    void TearDown() override
    {
        // The mesh is a member of this fixture, so the global table must let go of it before the
        // fixture is destroyed.
        gCellMeshes[1] = nullptr;
        FrameCreatureTest::TearDown();
        lgt_Init();
    }
    // Every cell a lake 2048 deep over a bed at 0.
    void Flood()
    {
        // A water level of 8 is a depth of 2048, so one step is 256 units. Both words of each cell
        // get the same value, which makes the whole grid a lake.
        wet.waterLevel = 8;
        gCellMeshes[1] = &wet;
        for (int c = 0; c < kCells * kCells; c++) grid[2 * c] = grid[2 * c + 1] = 2u << 22;
    }
    static void Charge(GameObject* cr)
    {
        // The creature has decided to attack while its animation still chases. That difference is
        // what the next frame takes as the start of an attack.
        cr->area.creature.aiState = ais_ATTACK;
        rgn_Frame(cr)->animState = ais_CHASE;
    }
};

// --- the octopus -------------------------------------------------------------------------------

struct ChanceCase {
    i32 distance;
    int range, courage;
    // The chance out of 256: 256 is certain and 0 is none.
    int p;
};

// Range 4 cells with courage 0: a margin of 3 x 2048 + 1 beyond 8192.
const ChanceCase kChance[] = {
    { 0, 4, 0, 256 },    { 8192, 4, 0, 256 },       { 8192 + 3072, 4, 0, 129 }, { 8192 + 6145, 4, 0, 0 },
    { 40000, 4, 0, 0 },  { 2049, 1, 128, 0 },       { 2048, 1, 128, 256 },      { 8192 + 1024, 4, 255, 0 },
};

// Half way into the margin, 3072 of 6145, 256 x 3072 / 6145 is 127 in whole numbers, and 256 - 127
// leaves 129. Range 1 has a margin of a single unit, so 2048 is certain and 2049 gives nothing.
// High courage narrows the margin: with 255 the chance is gone 1024 beyond the range.
TEST_F(RuinsCastersTest, TheOctopusChanceIsCertainInRangeAndFallsToNothingAtTheMargin)
{
    for (const ChanceCase& k : kChance)
        EXPECT_EQ(rui_OctopusChance(k.distance, k.range, k.courage), k.p) << k.distance << " " << k.range;
}

// From the water it attacks only with the timer run out; beyond the margin a roll of 0 still passes.
TEST_F(RuinsCastersTest, FromTheWaterTheOctopusAttacksByItsRollAndItsTimer)
{
    Flood();
    // In the last case the chance is 0 and only a roll of 0 in 256 passes, about 10 of the 2560
    // decisions. The bounds of 1 and 80 are wide enough for the random numbers to vary.
    const struct {
        i32 heroAhead;
        i16 timer;
        int fewest, most;   // attacks in 2560 decisions
    } cases[] = { { 1536, 0, 2560, 2560 }, { 1536, 100, 0, 0 }, { 8192, 0, 1, 80 } };
    for (const auto& k : cases) {
        Restart();
        GameObject* cr = Make("R_OCTOPUS");
        ASSERT_NE(cr, nullptr);
        PlaceHero(k.heroAhead);
        FrameCreatureArea* a = rgn_Frame(cr);
        int attacks = 0;
        for (int n = 0; n < 2560; n++) {
            // Timers and states are put back before each call, because the call changes them; so
            // the 2560 decisions do not depend on one another.
            a->creature.thinkTimer = -1;
            a->timer = k.timer;
            a->creature.aiState = a->animState = ais_CHASE;
            cr->behave(cr);
            EXPECT_EQ(cr->pos[1], 2048 - 1024) << "under the surface";
            if (a->creature.aiState == ais_ATTACK) attacks++;
        }
        EXPECT_GE(attacks, k.fewest) << k.heroAhead << " " << k.timer;
        EXPECT_LE(attacks, k.most) << k.heroAhead << " " << k.timer;
    }
}

TEST_F(RuinsCastersTest, TheOctopusLeapsOnlyOntoGroundWithinReach)
{
    // The rise must be more than 1024 and less than 6144, both ends left out. Level or lower
    // ground gives no leap.
    const struct {
        i32 rise;
        bool leaps;
    } cases[] = { { 0, false }, { 1024, false }, { 1025, true }, { 6143, true }, { 6144, false }, { -2048, false } };
    for (const auto& k : cases) EXPECT_EQ(rui_OctopusLeapsTo(1000, 1000 + k.rise), k.leaps) << k.rise;
}

TEST_F(RuinsCastersTest, TheOctopusSquirtsTenInkBlobsThatHurtTheHero)
{
    Flood();
    GameObject* cr = Make("R_OCTOPUS");
    ASSERT_NE(cr, nullptr);
    Charge(cr);
    Frame(cr);
    // The first frame starts the animation and squirts the whole fan; the second must add nothing,
    // as the attack has then begun.
    EXPECT_EQ(rgn_Frame(cr)->animState, ais_ATTACK);
    EXPECT_EQ(CountAttack("W_OCTOPUS"), 10);
    GameObject* ink = FindAttack("W_OCTOPUS");
    ASSERT_NE(ink, nullptr);
    EXPECT_EQ(ink->typeMask, otm_HARMFUL);
    EXPECT_EQ(ink->speed, 500);
    EXPECT_EQ(ink->radius, 409);
    Frame(cr);
    EXPECT_EQ(CountAttack("W_OCTOPUS"), 10) << "one fan an attack";
}

// --- the death ---------------------------------------------------------------------------------

TEST_F(RuinsCastersTest, ADeathThatStandsStillStillTurnsAndAttacks)
{
    GameObject* cr = Make("V_DEATH", kAt);
    ASSERT_NE(cr, nullptr);
    CreatureArea& c = cr->area.creature;
    // Bit 0 of the creature's flags is what makes this death stand.
    c.creatureFlags |= 1;
    c.aiState = ais_CHASE;
    // A turn of 512 in 4096 is 45 degrees away from where it looked; the mask keeps the angle
    // within 0 to 4095.
    cr->yaw = (u16)((cr->yaw + 512) & 4095);
    const u16 was = cr->yaw;
    Frame(cr);
    EXPECT_EQ(cr->speed, 0);
    EXPECT_EQ(cr->visual.sprite.anim.speed, 0);
    EXPECT_EQ(cr->contactMask, 0u);
    EXPECT_NE(cr->yaw, was) << "it turns to the hero";
    // It counts twice, once for its own kind and once among the servants, as the archer does.
    EXPECT_EQ(gCreatureCounts[RUI_COUNT_DEATH], 1);
    EXPECT_EQ(gCreatureCounts[RUI_COUNT_SERVANT], 1);
    // It is turned straight at the hero, so that the attack starts without a turn left to make.
    cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, hero->pos) & 4095);
    Charge(cr);
    Frame(cr);
    EXPECT_EQ(rgn_Frame(cr)->animState, ais_ATTACK);
    // The animation frame of the missile is played twice, yet one missile may come of it.
    Frame(cr, 4);
    Frame(cr, 4);
    ASSERT_EQ(CountAttack("W_DEATH"), 1);
    GameObject* m = FindAttack("W_DEATH");
    EXPECT_EQ(m->behave, rui_UpdateDeathMissile);
    EXPECT_EQ(m->pos[1], cr->pos[1] + 2662 + 1024);
    EXPECT_EQ(m->height, 2048);
    // It fades from 240 ticks on and is gone once its colour is down to 16.
    int frames = 0;
    while (!(m->flagsA & ofa_REMOVED) && frames < 100) m->behave(m), frames++;
    // The first 15 frames are the 240 ticks at 16 a frame; the other 23 are the fade.
    EXPECT_EQ(frames, 15 + 23);
}

// --- the fire demon ----------------------------------------------------------------------------

TEST_F(RuinsCastersTest, TheFireDemonArrivesInFireAndItsLightGoesOutWhenItDies)
{
    GameObject* cr = Make("V_FIREDEMON");
    ASSERT_NE(cr, nullptr);
    EXPECT_EQ(cr->onDeath, rui_OnFireDemonDeath);
    Frame(cr);
    Frame(cr);
    EXPECT_EQ(CountBehaviour(rui_UpdateFireDemonArrival), 1) << "once";
    ASSERT_NE(cr->light, nullptr);
    EXPECT_EQ(gLightCount, 1);
    // Killed: the engine takes its behaviour and calls the row's death hook.
    cr->behave = nullptr;
    cr->onDeath(cr);
    // The light goes back to the pool and the pointer is cleared with it, so the dead demon no
    // longer refers to a light that another object may take.
    EXPECT_EQ(cr->light, nullptr);
    EXPECT_EQ(gLightCount, 0);
}

TEST_F(RuinsCastersTest, TheRingOfFireBurstsFourFiresEveryThreeFrames)
{
    GameObject* cr = Make("V_FIREDEMON");
    ASSERT_NE(cr, nullptr);
    Charge(cr);
    Frame(cr);
    Frame(cr, 2);
    Frame(cr, 2);
    ASSERT_EQ(CountBehaviour(rui_UpdateFireRing), 1);
    GameObject* ring = nullptr;
    // The ring is looked up by its behaviour, because it carries the same attack rule as the fires
    // it makes.
    for (GameObject& o : gObjectPool)
        if (o.kind && o.behave == rui_UpdateFireRing) ring = &o;
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->attack, rul_FindAttack("W_FIREDEMON"));
    // The ring itself is in this count, so the difference is taken: six updates at one burst in
    // three are two bursts of four fires, 8 in all.
    const int before = CountAttack("W_FIREDEMON");
    for (int f = 0; f < 6; f++) ring->behave(ring);
    EXPECT_EQ(CountAttack("W_FIREDEMON") - before, 8) << "two bursts in six frames";
    // An animation number back at 0 means that the attack's animation has ended; on the next frame
    // the demon chases at walking speed.
    cr->visual.sprite.anim.anim = 0;
    Frame(cr);
    EXPECT_EQ(cr->area.creature.aiState, ais_CHASE);
    EXPECT_EQ(cr->speed, kWalk);
}

// --- the voodoo warriors -----------------------------------------------------------------------

TEST_F(RuinsCastersTest, AWarriorWithoutAFreeObjectTriesAgainAtItsEvent)
{
    GameObject* cr = Make("R_VOODOOWAR");
    ASSERT_NE(cr, nullptr);
    Charge(cr);
    Frame(cr);
    // The pool is filled until it gives null, so the warrior's missile cannot be made at its
    // event.
    std::vector<GameObject*> taken;
    while (GameObject* o = obj_Create(okd_EFFECT)) taken.push_back(o);
    Frame(cr, 2);
    EXPECT_EQ(CountAttack("W_VOODOOWAR"), 0);
    // The attack is not marked as done when the creation fails, which is what lets the event try
    // again.
    EXPECT_EQ(rgn_Frame(cr)->attackDone, 0);
    obj_Free(taken.back());
    // The warrior is kept from acting while whole frames run, or it could use the freed record or
    // change its state before the retry.
    cr->flagsB |= ofb_NOBEHAVE;
    obj_UpdateAll();   // the new record settles in,
    obj_UpdateAll();   // then comes back to the pool
    cr->flagsB &= ~ofb_NOBEHAVE;
    Frame(cr, 2);
    ASSERT_EQ(CountAttack("W_VOODOOWAR"), 1);
    Frame(cr, 2);
    EXPECT_EQ(CountAttack("W_VOODOOWAR"), 1) << "once an attack";
    GameObject* m = FindAttack("W_VOODOOWAR");
    EXPECT_EQ(m->life, 480);
    EXPECT_EQ(rgn_Frame(cr)->carried, m);
    EXPECT_EQ(cr->visual.sprite.anim.speed, 16);
    cr->onDeath(cr);
    // The warrior gives up its pointer, since the missile outlives it and its record may later
    // hold another object.
    EXPECT_EQ(rgn_Frame(cr)->carried, nullptr);
    EXPECT_FALSE(m->flagsA & ofa_REMOVED) << "the missile flies on";
}

TEST_F(RuinsCastersTest, TheSecondWarriorIsDarkWithAHundredHitPointsAndItsEndlessMissileEndsOffTheLandscape)
{
    GameObject* cr = Make("R_VOODOOWAR2");
    ASSERT_NE(cr, nullptr);
    EXPECT_EQ(cr->hitPoints, 100);
    EXPECT_EQ(cr->colour[0], 64);
    // The mask tests two things at once: the bits of 0x64 are all set and the shadow flag is not.
    EXPECT_EQ(cr->flagsA & (ofa_SHADOW | 0x64), 0x64u);
    EXPECT_EQ(cr->behave, rui_UpdateVoodooWarrior2);
    EXPECT_EQ(cr->area.creature.creatureType, &rui_GetCreatureTable()[1]);
    Charge(cr);
    Frame(cr);
    // The attack brightens it from 64 to 128 and turns blending on.
    EXPECT_EQ(cr->colour[0], 128);
    EXPECT_EQ(cr->blend, 1);
    Frame(cr, 2);
    GameObject* m = FindAttack("W_VOODOOWAR2");
    ASSERT_NE(m, nullptr);
    // Its life does not run out, so leaving the landscape has to end it.
    EXPECT_EQ(m->life, LIFE_ENDLESS);
    m->ground = kGround;
    m->behave(m);
    EXPECT_EQ(m->pos[1], kGround + 1024);
    EXPECT_EQ(m->speed, 800);
    EXPECT_FALSE(m->flagsA & ofa_REMOVED);
    // A cell is 2048 wide, so this is 10 units past the far edge in x.
    m->pos[0] = kCells * 2048 + 10;
    m->behave(m);
    EXPECT_TRUE(m->flagsA & ofa_REMOVED) << "off the landscape";
}

// --- the summoner ------------------------------------------------------------------------------

TEST_F(RuinsCastersTest, TheSummonerCallsSixEarthThingsInItsLifeAndChasesWithThreeAbout)
{
    GameObject* cr = Make("R_VOODOOSUM");
    ASSERT_NE(cr, nullptr);
    FrameCreatureArea* a = rgn_Frame(cr);
    // Eight attacks are two more than it has calls, so the last ones show what it does with its
    // calls used up.
    for (int call = 0; call < 8; call++) {
        Charge(cr);
        for (int f = 0; f < 40 && a->creature.aiState == ais_ATTACK; f++) {
            // Last frame's count is held at 0; otherwise the earth things already called would
            // stop the later attacks.
            gCreatureCountsLast[RUI_COUNT_EARTHTHING] = 0;
            Frame(cr);
            // Once the calls are used up the loop is left in the middle of an attack, so the
            // checks below find it still casting.
            if (a->kept >= SUMMONER_CALLS && call >= SUMMONER_CALLS) break;
        }
    }
    EXPECT_EQ(a->kept, SUMMONER_CALLS);
    EXPECT_EQ(CountBehaviour(rui_UpdateEarthThing), SUMMONER_CALLS);
    EXPECT_EQ(a->creature.aiState, ais_ATTACK) << "it still casts";
    EXPECT_EQ(cr->visual.sprite.anim.speed, 20);
    cr->visual.sprite.anim.anim = 0;
    Frame(cr);
    EXPECT_EQ(a->creature.aiState, ais_CHASE);
    EXPECT_EQ(cr->speed, kWalk);
    // Three earth things about last frame: no attack.
    Charge(cr);
    gCreatureCountsLast[RUI_COUNT_EARTHTHING] = 3;
    Frame(cr);
    // With three about, the attack is dropped before its animation starts, so the animation state
    // does not reach the attack.
    EXPECT_EQ(a->creature.aiState, ais_CHASE);
    EXPECT_NE(a->animState, ais_ATTACK);
}

TEST_F(RuinsCastersTest, ASummonedEarthThingStartsSmall)
{
    GameObject* cr = Make("R_VOODOOSUM");
    ASSERT_NE(cr, nullptr);
    Charge(cr);
    for (int f = 0; f < 40 && cr->area.creature.aiState == ais_ATTACK; f++) Frame(cr);
    GameObject* thing = nullptr;
    for (GameObject& o : gObjectPool)
        if (o.kind && o.behave == rui_UpdateEarthThing) thing = &o;
    ASSERT_NE(thing, nullptr);
    // It starts at a scale of 32 and more than 1024 away, so it does not rise inside its summoner.
    EXPECT_EQ(thing->scale[0], 32);
    EXPECT_GT(obj_GetDistance(thing->pos, cr->pos), 1024);
}

// --- the hulax ---------------------------------------------------------------------------------

TEST_F(RuinsCastersTest, AChargingHulaxShowsOnlyToAHeroWithTheFirstProtection)
{
    // Bit 0 alone decides: a protection of 2 shows nothing, while 1 shows the hulax with or
    // without the torch bit beside it.
    const struct {
        u8 protection;
        u8 colourAfter17;
    } cases[] = { { 0, 0 }, { 2, 0 }, { 1, 255 }, { 1 | HERO_TORCH_CARRIED, 255 } };
    for (const auto& k : cases) {
        Restart();
        GameObject* cr = Make("R_HULAX");
        ASSERT_NE(cr, nullptr);
        gHeroGear.protection = k.protection;
        cr->colour[0] = cr->colour[1] = cr->colour[2] = 0;
        Charge(cr);
        // The brightest colour is kept too, so a short flash before the last frame would not go
        // unseen by a hero without the protection.
        u8 most = 0;
        for (int f = 0; f < 17; f++) {
            Frame(cr);
            most = std::max(most, cr->colour[0]);
            EXPECT_EQ(cr->pos[1], 0) << "at world height 0";
        }
        EXPECT_EQ(cr->colour[0], k.colourAfter17) << int(k.protection);
        EXPECT_EQ(most, k.colourAfter17) << int(k.protection);
        EXPECT_EQ(cr->speed, 4 * kWalk);
    }
}

TEST_F(RuinsCastersTest, AHulaxKilledInItsChargeLeavesNoBox)
{
    GameObject* cr = Make("R_HULAX");
    ASSERT_NE(cr, nullptr);
    Charge(cr);
    Frame(cr);
    GameObject* box = FindAttack("W_HULAX");
    ASSERT_NE(box, nullptr);
    // The box has no end of its own, so the hulax must take it away, both at its death and at the
    // end of the charge.
    EXPECT_EQ(box->life, LIFE_ENDLESS);
    EXPECT_EQ(box->pos[1], kGround - 2048) << "under the hulax as it began";
    cr->behave = nullptr;
    cr->onDeath(cr);
    EXPECT_TRUE(box->flagsA & ofa_REMOVED);
    EXPECT_EQ(rgn_Frame(cr)->carried, nullptr);
}

TEST_F(RuinsCastersTest, TheChargeEndsDarkAndTheBoxGoes)
{
    GameObject* cr = Make("R_HULAX");
    ASSERT_NE(cr, nullptr);
    // With the protection the hulax does light up, so the 0 at the end shows that it went dark
    // again and not that it stayed dark.
    gHeroGear.protection = 1;
    Charge(cr);
    int frames = 0;
    while (cr->area.creature.aiState == ais_ATTACK && frames < 100) Frame(cr), frames++;
    EXPECT_EQ(cr->colour[0], 0);
    EXPECT_EQ(FindAttack("W_HULAX"), nullptr);
    // 480 ticks at 16 a frame are 30 frames; the charge lasts longer than that.
    EXPECT_GT(frames, 480 / 16);
}

// --- the archer --------------------------------------------------------------------------------

TEST_F(RuinsCastersTest, AnArcherTouchingTheHeroDecidesAtOnce)
{
    for (const bool touching : { false, true }) {
        Restart();
        // The counts add up over calls, so without clearing them the second case would find 2
        // archers.
        ClearCounts();
        GameObject* cr = Make("R_ARCHER");
        ASSERT_NE(cr, nullptr);
        cr->area.creature.aiState = ais_CHASE;
        if (touching) cr->flagsA |= ofa_TOUCHING;
        cr->behave(cr);
        // A think timer of -1 has run out, so the archer decides anew; it must be so exactly when
        // the touching flag is set.
        EXPECT_EQ(cr->area.creature.thinkTimer == -1, touching) << touching;
        EXPECT_EQ(gCreatureCounts[RUI_COUNT_ARCHER], 1);
        EXPECT_EQ(gCreatureCounts[RUI_COUNT_SERVANT], 1);
    }
}

TEST_F(RuinsCastersTest, TheArcherShootsOneBlueBoltAtFrameTwo)
{
    GameObject* cr = Make("R_ARCHER");
    ASSERT_NE(cr, nullptr);
    Charge(cr);
    Frame(cr);
    EXPECT_EQ(cr->visual.sprite.anim.anim, 1) << "the attack animation";
    Frame(cr, 2);
    Frame(cr, 2);
    ASSERT_EQ(CountAttack("W_ARCHER"), 1);
    GameObject* b = FindAttack("W_ARCHER");
    // The bolt is the hive's, so a change to its update or drawing there also changes the archer's
    // shot.
    EXPECT_EQ(b->behave, hiv_UpdateBlueBolt);
    EXPECT_EQ(b->draw, hiv_DrawBlueBolt);
    EXPECT_EQ(b->pos[1], cr->pos[1] + 3072);
    EXPECT_EQ(b->yaw, cr->yaw);
    EXPECT_EQ(b->speed, 1433);
    cr->visual.sprite.anim.anim = 0;
    Frame(cr);
    EXPECT_EQ(cr->area.creature.aiState, ais_CHASE);
    EXPECT_EQ(cr->speed, kWalk);
    // The mark is cleared when the attack ends; left set, it would keep the next attack from
    // shooting.
    EXPECT_EQ(rgn_Frame(cr)->attackDone, 0);
}

}   // namespace
