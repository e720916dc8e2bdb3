// The forest's creatures: the table's rows, each fighter's chase, stop near the hero, attack entry,
// one strike and return, the edge cases of the gorgor, the kobolds, the mantis and group courage,
// the wildlife, the piranhas' swim and leap, and a full pool.
#include <cstring>

#include "tests/regions/forest_fixture.h"
#include "tests/regions/region_rows.h"

namespace {

using namespace forest_fixture;

// Each test makes a creature by its table key, sets its state, timers, animation frame or the
// hero's distance by hand, and calls its behave hook once for each frame it wants to see. The
// first call in the attack state enters the attack; later calls look at the animation to strike or
// to leave it. Most strikes are objects of their own in the pool, counted by their attack rule,
// while the jellyfish carries its attack itself. The piranha tests add flooded cells and waypoints
// to the same world, and the last test repeats the strikes with no free object left.
class ForestCreaturesTest : public ForestTest {};

TEST_F(ForestCreaturesTest, TheTableHoldsItsRowsInOrderAndEnds)
{
    // The biting plant and its leaf have no behaviour in their rows, so the factory leaves them
    // the one their create hooks set.
    const CreatureRowCase cases[] = {
        { "F_MANTIS", "MANTIS", 0, 2, crt_CreateDefault, frs_UpdateMantis, crt_OnDeathNone },
        { "F_GORGOR", "GORGOR", 0, 0, crt_CreateDefault, frs_UpdateGorgor, frs_GorgorDeath },
        { "F_BUNNY", "BUNNY", 3, 0, crt_CreateDefault, frs_UpdateBunny, crt_OnDeathNone },
        { "F_BIRD2", "BIRD2", 8, 0, crt_CreateDefault, frs_UpdateBird, crt_OnDeathNone },
        { "F_KOBOLD", "KOBOLD", 0, 0, crt_CreateDefault, frs_UpdateKobold, crt_OnDeathNone },
        { "F_PIRANHIA", "PIRANHIA", 12, 7, crt_CreateDefault, frs_UpdatePiranha, crt_OnDeathNone },
        { "F_DARKLING", "DARKLING", 1, 6, crt_CreateDefault, frs_UpdateDarkling, crt_OnDeathNone },
        { "F_ASSEL", "ASSEL", 0, 2, crt_CreateDefault, frs_UpdateWoodlouse, crt_OnDeathNone },
        { "F_JELLYFISH", "JELLYFISH", 14, 3, crt_CreateDefault, frs_UpdateJellyfish, crt_OnDeathNone },
        { "FIO_BPLANT", "FIO_BPLANT", 0, 0, frs_CreateBitingPlant, nullptr, frs_RemoveBitingPlant },
        { "FIO_BBLATT", "FIO_BBLATT", 0, 0, frs_CreatePlantLeaf, nullptr, crt_OnDeathNone },
        { "F_BUGA", "BUGA", 18, 0, crt_CreateDefault, frs_UpdateRaceBug, frs_KeepRacer },
        { "F_BUGB", "BUGB", 18, 0, crt_CreateDefault, frs_UpdateRaceBug, crt_OnDeathNone },
        { "F_SLUG", "SLUG", 18, 0, crt_CreateDefault, frs_UpdateRaceSlug, crt_OnDeathNone },
        { "F_KOBOLD2", "KOBOLD2", 0, 0, crt_CreateDefault, frs_UpdateKobold2, crt_OnDeathNone },
        { "F_KOBOLDCHEF", "KOBOLD_CHEF", 0, 0, crt_CreateDefault, frs_UpdateKoboldChief, frs_KoboldChiefDeath },
        { "F_SWAMPTHING", "SWAMPTHING", 0, 4, crt_CreateDefault, frs_UpdateSwampThing, crt_OnDeathNone },
        { "F_TWISTER", "TWISTER", 0, 0, frs_CreateTwister, frs_UpdateTwister, frs_RemoveTwister },
        { "POPOP", "POPOP", 0, 0, crt_CreatePopop, crt_UpdatePopop, crt_OnDeathNone },
        { "DREIBEIN", "DREIBEIN", 0, 0, crt_CreateDreibein, crt_UpdateDreibein, crt_OnDeathNone },
        { "DREIBEIN2", "DREIBEIN2", 0, 0, crt_CreateDreibein2, crt_UpdatePopop, crt_OnDeathNone },
    };
    rgnt_ExpectCreatureRows(frs_GetCreatureTable(), cases);
}

// What sets one fighter apart in the walk through chase, attack and return that they share. A
// stopWithin of 0 skips the standing check, and a strikeFrame of -1 skips the swing's frames,
// since the strike is already there after the entry.
struct FighterCase {
    const char* key;
    i32 stopWithin;    // the hero nearer than this: it stands in its move animation
    int strikeFrame;   // -1: at the attack entry
    const char* attack;
    u8 after;   // the state once the strike is made and the swing has ended
};

// The full pool test takes the gorgor from index 1, so its place in this list matters.
const FighterCase kFighters[] = {
    { "F_KOBOLD", 4096, 1, "W_KOBOLD", ais_CHASE },   { "F_GORGOR", 4096, 1, "W_GORGOR", ais_CHASE },
    { "F_KOBOLD2", 2458, 1, "W_KOBOLD2", ais_CHASE }, { "F_SWAMPTHING", 1024, 2, "W_SWAMPTHING", ais_IDLE },
    { "F_ASSEL", 3072, 1, "W_ASSEL", ais_CHASE },     { "F_DARKLING", 0, -1, "W_DARKLING", ais_CHASE },
};

// Chase at the walk speed, stand near the hero, enter the attack, strike once on its frame, go back.
TEST_F(ForestCreaturesTest, EachFighterChasesStopsStrikesOnceAndReturns)
{
    for (const FighterCase& f : kFighters) {
        // An empty pool keeps the last fighter's strikes out of this one's counts. It takes the
        // hero along, so a new one is made and gHeroObject is pointed at it.
        obj_ResetAll();
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        gHeroObject = hero;
        // Farther than the largest stopWithin, 4096, so each fighter keeps walking.
        PlaceHero(8192);
        GameObject* cr = Make(f.key);
        ASSERT_NE(cr, nullptr);
        ForestCreatureArea* a = frs_Creature(cr);
        a->creature.aiState = ais_CHASE;
        // Set to another animation first, so that the 0 below must come from the hook.
        cr->visual.sprite.anim.anim = 1;
        cr->behave(cr);
        EXPECT_EQ(cr->visual.sprite.anim.anim, 0) << f.key << ": the move animation";
        EXPECT_EQ(cr->speed, kWalk) << f.key;
        if (f.stopWithin) {
            // Just inside the limit: the kobold's 4096 puts the hero 3996 away.
            PlaceHero(f.stopWithin - 100);
            cr->behave(cr);
            EXPECT_EQ(cr->speed, 0) << f.key << ": it stands near the hero";
            EXPECT_EQ(cr->visual.sprite.anim.speed, 0) << f.key;
            EXPECT_EQ(cr->visual.sprite.anim.anim, 0) << f.key;
        }
        PlaceHero(2048);
        a->creature.aiState = ais_ATTACK;
        // Frame 0 is no fighter's strike frame, so a strike found after this call was made by the
        // entry itself, as the darkling's is.
        cr->visual.sprite.anim.frame = 0;
        cr->behave(cr);
        EXPECT_EQ(a->creature.aiState, ais_ATTACK) << f.key;
        EXPECT_EQ(cr->visual.sprite.anim.anim, 1) << f.key << ": the attack animation";
        EXPECT_EQ(a->prevState, ais_ATTACK) << f.key;
        EXPECT_EQ(CountAttack(f.attack), f.strikeFrame < 0 ? 1 : 0) << f.key;
        // The strike frame is held for three calls, as an animation frame can outlast a game
        // frame. A hook that looked at the frame alone would strike three times; it has to
        // remember that it struck.
        for (int i = 0; i < 3 && f.strikeFrame >= 0; i++) {
            cr->visual.sprite.anim.frame = (i8)f.strikeFrame;
            cr->behave(cr);
        }
        EXPECT_EQ(CountAttack(f.attack), 1) << f.key << ": one strike";
        // Animation 0 while still in the attack state tells the hook that the swing has ended, and
        // it moves on to the state in the row.
        cr->visual.sprite.anim.anim = 0;
        cr->behave(cr);
        EXPECT_EQ(a->creature.aiState, f.after) << f.key;
    }
}

TEST_F(ForestCreaturesTest, TheKoboldStrikes2457AheadAndTheGorgorsStoneIsSmall)
{
    PlaceHero(2048);
    GameObject* k = Make("F_KOBOLD");
    ASSERT_NE(k, nullptr);
    k->area.creature.aiState = ais_ATTACK;
    // The first call only enters the attack; the strike needs a second call with the animation on
    // frame 1.
    k->behave(k);
    k->visual.sprite.anim.frame = 1;
    k->behave(k);
    for (const GameObject& o : gObjectPool)
        if (o.kind && o.attack == rul_FindAttack("W_KOBOLD")) {
            // North is toward smaller z, hence the minus.
            EXPECT_EQ(o.pos[2], kAt[2] - 2457) << "north of it, the way it faces";
            EXPECT_EQ(o.pos[1], k->pos[1]);
        }
    GameObject* g = Make("F_GORGOR");
    ASSERT_NE(g, nullptr);
    g->area.creature.aiState = ais_ATTACK;
    g->behave(g);
    EXPECT_EQ(g->radius, 2048) << "it thought before its swing";
    g->visual.sprite.anim.frame = 1;
    g->behave(g);
    for (const GameObject& o : gObjectPool)
        if (o.kind && o.attack == rul_FindAttack("W_GORGOR")) {
            EXPECT_EQ(o.kind, okd_RIGID);
            EXPECT_EQ(o.scale[0], 196);
            EXPECT_EQ(o.pos[1], g->pos[1] + 5939);
        }
}

TEST_F(ForestCreaturesTest, AGorgorReleasesOneKoboldOnce)
{
    GameObject* g = Make("F_GORGOR");
    ASSERT_NE(g, nullptr);
    // The hook is first called with hit points left: it is their reaching 0 that releases the
    // kobold, not the call alone.
    g->hitPoints = 3;
    frs_GorgorDeath(g);
    EXPECT_EQ(CountBehaviour(frs_UpdateKobold), 0) << "alive: nothing";
    g->hitPoints = 0;
    // Called twice on the dead gorgor; the second call must not release another.
    frs_GorgorDeath(g);
    frs_GorgorDeath(g);
    ASSERT_EQ(CountBehaviour(frs_UpdateKobold), 1);
    for (GameObject& o : gObjectPool)
        if (o.kind && o.behave == frs_UpdateKobold) {
            EXPECT_EQ(o.pos[1], 5734);
            // A negative fall speed moves upward, so the kobold is tossed up before it drops.
            EXPECT_EQ(o.fallSpeed, -8192);
            EXPECT_EQ(o.blinkTimer, 240);
            EXPECT_EQ(o.yaw, g->yaw);
            EXPECT_EQ(o.area.creature.aiState, ais_FLEE);
            EXPECT_EQ(o.area.creature.thinkTimer, 1920);
        }
}

// A drop of more than 2048 ahead turns the throwing kobold back; one of 2048 does not.
TEST_F(ForestCreaturesTest, TheThrowingKoboldTurnsFromADrop)
{
    // Base 6 stands at 6 x 512 = 3072, which is 2048 above the cell ahead, and the chase goes on.
    // Base 7 stands at 3584, a drop of 2560, and the kobold flees.
    struct Case {
        u32 base;   // of its own cell, in 512; the cell ahead stands at 1024
        u8 state;
    } cases[] = { { 6, ais_CHASE }, { 7, ais_FLEE } };
    // North lowers z: 19656 - 409 = 19247, past the border at 19456, while the kobold itself still
    // stands south of it.
    const i32 edge[3] = { kAt[0], kGround, 19456 + 200 };   // 409 ahead lies in the next cell north
    for (const Case& c : cases) {
        // The base sits in the cell word from bit 4 up, and both words of the cell get the same
        // value.
        grid[2 * (9 * kCells + 9)] = grid[2 * (9 * kCells + 9) + 1] = 1u << 22 | c.base << 4;
        GameObject* cr = Make("F_KOBOLD2", edge);
        ASSERT_NE(cr, nullptr);
        // Makes sure the ground read from the new word has the height meant, or the drop below
        // would prove nothing.
        ASSERT_EQ(cr->pos[1], i32(c.base * 512));
        cr->area.creature.aiState = ais_CHASE;
        cr->behave(cr);
        EXPECT_EQ(cr->area.creature.aiState, c.state) << c.base;
        // The speed is already 0 on the call that turns it back, so it takes no further step
        // toward the edge.
        EXPECT_EQ(cr->speed, c.state == ais_FLEE ? 0 : kWalk) << c.base;
        cr->flagsA |= ofa_REMOVED;
    }
}

TEST_F(ForestCreaturesTest, TheThrowingKoboldsStoneRisesAndSpins)
{
    PlaceHero(2048);
    GameObject* cr = Make("F_KOBOLD2");
    ASSERT_NE(cr, nullptr);
    cr->area.creature.aiState = ais_ATTACK;
    cr->behave(cr);
    cr->visual.sprite.anim.frame = 1;
    cr->behave(cr);
    for (const GameObject& o : gObjectPool)
        if (o.kind && o.attack == rul_FindAttack("W_KOBOLD2")) {
            EXPECT_EQ(o.pos[1], kGround + 2457);
            EXPECT_EQ(o.radius, 1024);
            EXPECT_TRUE(o.flagsA & ofa_ROLL);
            EXPECT_LE(o.spin, 255);
        }
    EXPECT_EQ(cr->visual.sprite.anim.speed, 48);
}

// The mantis charges, strikes only within 3072 and runs to 8192 before it wanders again.
TEST_F(ForestCreaturesTest, TheMantisStrikesWithin3072AndRetreatsTo8192)
{
    PlaceHero(4096);
    GameObject* cr = Make("F_MANTIS");
    ASSERT_NE(cr, nullptr);
    ForestCreatureArea* a = frs_Creature(cr);
    // The first call enters the attack and doubles the speed. Being in the attack state is not yet
    // a blow: that waits until the hero is within 3072.
    a->creature.aiState = ais_ATTACK;
    cr->behave(cr);
    EXPECT_EQ(cr->speed, 2 * kWalk) << "it charges";
    cr->behave(cr);
    EXPECT_EQ(a->struck, 0) << "4096 away: no blow yet";
    PlaceHero(3000);
    cr->behave(cr);
    // struck is set as the blow begins, together with the attack animation and the halt; the
    // object carrying the attack comes later, during the animation.
    EXPECT_EQ(a->struck, 1);
    EXPECT_EQ(cr->visual.sprite.anim.anim, 1);
    EXPECT_EQ(cr->speed, 0);
    // Held on frame 2 for three calls, and still only one strike may appear.
    for (int i = 0; i < 3; i++) {
        cr->visual.sprite.anim.frame = 2;
        cr->behave(cr);
    }
    EXPECT_EQ(CountAttack("W_MANTIS"), 1);
    // The blow is over, and with struck set the mantis now runs instead of charging again. At 6000
    // it is still short of 8192 and stays in the attack state; at 9000 it goes back to roaming.
    cr->visual.sprite.anim.anim = 0;
    PlaceHero(6000);
    cr->behave(cr);
    EXPECT_EQ(a->creature.aiState, ais_ATTACK) << "still near: it runs";
    EXPECT_EQ(cr->speed, 2 * kWalk);
    PlaceHero(9000);
    cr->behave(cr);
    EXPECT_EQ(a->creature.aiState, ais_ROAM);
    EXPECT_EQ(cr->speed, kWalk);
}

TEST_F(ForestCreaturesTest, AHitMantisFlees)
{
    GameObject* cr = Make("F_MANTIS");
    ASSERT_NE(cr, nullptr);
    // The hook learns of the hit from animation 2, so setting that animation is all it takes to
    // make the mantis flee.
    cr->visual.sprite.anim.anim = 2;
    cr->behave(cr);
    EXPECT_EQ(cr->area.creature.aiState, ais_FLEE);
    EXPECT_EQ(cr->speed, 2 * kWalk);
}

// Courage from last frame's count: one alone is 1, three are 2 x the factor, a crowd saturates.
TEST_F(ForestCreaturesTest, GroupCourageCountsTheOthersOfLastFrame)
{
    // Courage is (last - 1) x kFactor, at least 1 and at most 255: 3 gives 2 x kFactor, and 10
    // would give 9 x kFactor and is cut to 255. These rows hold for a kFactor from 29 to 85.
    struct Case {
        int last;
        u8 courage;
    } cases[] = { { 0, 1 }, { 1, 1 }, { 3, 2 * kFactor }, { 4, 3 * kFactor }, { 10, 255 } };
    for (const char* key : { "F_ASSEL", "F_JELLYFISH" }) {
        GameObject* cr = Make(key);
        ASSERT_NE(cr, nullptr);
        // Each kind has a counter of its own: the woodlouse uses 1, the jellyfish 0.
        const int group = std::strcmp(key, "F_ASSEL") == 0 ? 1 : 0;
        for (const Case& c : cases) {
            // Courage reads last frame's finished count while this frame's is still being added
            // up, so it does not depend on which creature is updated first. One call adds exactly
            // one to the current count.
            gCreatureCountsLast[group] = c.last;
            gCreatureCounts[group] = 0;
            cr->behave(cr);
            EXPECT_EQ(cr->area.creature.groupCourage, c.courage) << key << " " << c.last;
            EXPECT_EQ(gCreatureCounts[group], 1);
        }
        cr->flagsA |= ofa_REMOVED;
    }
}

TEST_F(ForestCreaturesTest, TheJellyfishJumpsWithItsBodyAndLands)
{
    PlaceHero(2048);
    GameObject* cr = Make("F_JELLYFISH");
    ASSERT_NE(cr, nullptr);
    cr->area.creature.homeCell[0] = 0;
    cr->area.creature.aiState = ais_ATTACK;
    cr->behave(cr);
    EXPECT_EQ(cr->fallSpeed, -8192);
    // The attack hangs on the jellyfish itself, so landing has to take it off again.
    EXPECT_EQ(cr->attack, rul_FindAttack("W_JELLYFISH"));
    EXPECT_EQ(cr->area.creature.homeCell[0], 4) << "a home in column 0 moves to column 4";
    cr->behave(cr);
    EXPECT_EQ(cr->speed, 3 * kWalk) << "in the air";
    // A fall speed of 0 is what the hook takes for having landed.
    cr->fallSpeed = 0;
    cr->behave(cr);
    EXPECT_EQ(cr->area.creature.aiState, ais_CHASE);
    EXPECT_EQ(cr->attack, nullptr);
}

TEST_F(ForestCreaturesTest, ABunnyWhoseIdleChanceIsZeroNeverIdles)
{
    PlaceHero(16384);
    for (u8 chance : { 0, 255 }) {
        // Written to every rule before the bunny is made, so it applies whichever rule is the
        // bunny's.
        for (u32 i = 0; i < gCreatureRuleCount; i++) gCreatureRules[i].idleChance = chance;
        GameObject* cr = Make("F_BUNNY");
        ASSERT_NE(cr, nullptr);
        bool idled = false;
        for (int f = 0; f < 200; f++) {
            // Both timers are run out by hand before each call so that the bunny decides anew.
            // Over 200 decisions a chance of 0 must never win, not even against the lowest random
            // draw, while 255 must win at least once.
            frs_Creature(cr)->idleTimer = -1;
            cr->area.creature.thinkTimer = 0;
            cr->behave(cr);
            idled |= cr->area.creature.aiState == ais_IDLE;
        }
        EXPECT_EQ(idled, chance != 0) << int(chance);
        cr->flagsA |= ofa_REMOVED;
    }
}

// Blocked near the hero, the bird picks one way round and keeps it until its think timer runs out.
TEST_F(ForestCreaturesTest, ABlockedBirdKeepsCirclingOneWay)
{
    PlaceHero(2048);
    GameObject* cr = Make("F_BIRD2");
    ASSERT_NE(cr, nullptr);
    cr->flagsA |= ofa_BLOCKED | ofa_GRAVITY;
    cr->behave(cr);
    // Which way round is left open, so the test only asks for a nonzero mode and then holds the
    // bird to it.
    const u8 mode = frs_Creature(cr)->mode;
    EXPECT_NE(mode, 0);
    // No longer blocked, so the turning in the loop can come only from the mode it kept.
    cr->flagsA &= ~ofa_BLOCKED;
    for (int f = 0; f < 5; f++) {
        const u16 yaw = cr->yaw;
        cr->behave(cr);
        EXPECT_EQ(frs_Creature(cr)->mode, mode);
        // The old yaw less the new one: mode 1 lowers the yaw by 64 a call, the other way raises
        // it. Wrapping keeps the result right when the yaw passes zero.
        EXPECT_EQ(ai_WrapAngle((int)yaw - cr->yaw), mode == 1 ? 64 : -64);
    }
    cr->area.creature.thinkTimer = 0;
    cr->behave(cr);
    EXPECT_EQ(frs_Creature(cr)->mode, 0);
}

}   // namespace

namespace {

using namespace forest_fixture;

// A pool of water over cells 4..14 with four nodes under it and one on dry land.
class ForestPiranhaTest : public ForestTest {
protected:
    // gWaypoints points into this array, so it has to live as long as the test uses the map.
    Waypoint nodes[5] = {};
    void SetUp() override
    {
        ForestTest::SetUp();
        Flood(4, 15, 4, 15);
        const i32 at[5][2] = {
            { 12288, 12288 }, { 20480, 12288 }, { 20480, 20480 }, { 12288, 20480 }, { 40960, 40960 }
        };
        for (int i = 0; i < 5; i++) {
            // Waypoints keep their coordinates in steps of 64: 12288 is stored as 192 and 40960 as
            // 640.
            nodes[i].x = (u16)(at[i][0] / 64), nodes[i].y = kGround / 64, nodes[i].z = (u16)(at[i][1] / 64);
            for (u16& n : nodes[i].next) n = 0xFFFF;
            // The four wet nodes form a ring, each linked to the one after and the one before:
            // node 0 to 1 and 3. The dry node 4 keeps 0xFFFF in all its links, which means no
            // neighbour.
            if (i < 4) nodes[i].next[0] = (u16)((i + 1) % 4), nodes[i].next[1] = (u16)((i + 3) % 4);
        }
        gWaypoints = nodes;
        gWaypointCount = 5;
    }
    GameObject* Fish()
    {
        const i32 at[3] = { 16384, kGround, 16384 };
        GameObject* p = Make("F_PIRANHIA", at);
        // The water height is set by hand before the first update. A failed Make is passed on as
        // null for the test's own ASSERT to catch.
        if (p) p->water = kWater;
        return p;
    }
};

TEST_F(ForestPiranhaTest, TheNearestWetNodeWinsAndALaterEqualOneToo)
{
    // Exactly on node 4, at distance 0, so only its being dry can rule it out; the flooded corner
    // at 20480, 20480 is then the nearest.
    const i32 pos[3] = { 40960, kGround, 40960 };
    i32 out[3] = {};
    EXPECT_EQ(frs_FindNearestWaterWaypoint(pos, out), 2) << "the dry node 4 never qualifies";
    EXPECT_EQ(out[0], 20480);
    // 4096 from node 0 and from node 1, so the search must also accept a distance equal to its
    // best so far.
    const i32 mid[3] = { 16384, kGround, 12288 };
    EXPECT_EQ(frs_FindNearestWaterWaypoint(mid, out), 1) << "nodes 0 and 1 are as near: the later wins";
}

TEST_F(ForestPiranhaTest, WithoutWetNodesTheSwimNodeStaysMinusOne)
{
    // All five nodes move onto the dry spot, so the search has nothing to return.
    for (Waypoint& n : nodes) n.x = 40960 / 64, n.z = 40960 / 64;
    GameObject* p = Fish();
    ASSERT_NE(p, nullptr);
    const i32 target[3] = { p->area.creature.target[0], p->area.creature.target[1], p->area.creature.target[2] };
    // Planning again with -1 as the current node must neither use it as an index nor turn it into
    // a node.
    for (int f = 0; f < 4; f++) {
        frs_PlanSwim(p);
        EXPECT_EQ(p->area.creature.pathNode, -1);
    }
    EXPECT_EQ(p->area.creature.target[0], target[0]) << "no node to head for: it stays";
    EXPECT_EQ(p->area.creature.target[2], target[2]);
}

// Seen for less than 960 ticks the hero is not hunted; from 960 on the piranha swims straight at him.
TEST_F(ForestPiranhaTest, ItHuntsOnlyAfter960TicksOfSight)
{
    hero->pos[0] = 16384, hero->pos[2] = 12288;
    GameObject* p = Fish();
    ASSERT_NE(p, nullptr);
    ForestCreatureArea* a = frs_Creature(p);
    // A call counts 16 ticks: 59 calls make 944, still below 960, and the one after the loop
    // reaches it.
    for (int f = 0; f < 59; f++) p->behave(p);
    EXPECT_EQ(a->mode, 0) << "944 ticks";
    EXPECT_EQ(p->visual.sprite.anim.anim, 3) << "it swims";
    p->behave(p);
    EXPECT_EQ(a->mode, 1);
    EXPECT_EQ(p->area.creature.target[2], 12288);
}

// Hunting, it leaps when the water ends ahead; with no water there at all it leaps from its own.
TEST_F(ForestPiranhaTest, ItLeapsAshoreFromTheWaterItHas)
{
    GameObject* p = Fish();
    ASSERT_NE(p, nullptr);
    ForestCreatureArea* a = frs_Creature(p);
    // Set straight to hunting, which saves the 960 ticks of sight.
    a->mode = 1;
    // Yaw 0 faces north, so the fish looks at 16384 - 4096 = 12288, still inside the pool.
    p->yaw = 0;
    p->behave(p);
    EXPECT_EQ(a->mode, 1) << "water 4096 ahead";
    // From here the same look reaches 10240 - 4096 = 6144, north of the pool, and that sets off
    // the leap.
    p->pos[2] = 10240;
    p->behave(p);
    ASSERT_EQ(a->mode, 2);
    EXPECT_EQ(p->pos[1], kWater + 204) << "no water ahead: its own surface";
    EXPECT_EQ(p->fallSpeed, -20480);
    EXPECT_EQ(p->speed, 500);
    // The leap starts upward at -20480, so gravity must be on to bring the fish down again.
    EXPECT_TRUE(p->flagsA & ofa_GRAVITY);
    EXPECT_EQ(a->leapt, 1u);
}

}   // namespace

namespace {

using namespace forest_fixture;

// A full pool: the fighters' strikes and the gorgor's kobold are skipped, nothing written through null.
TEST_F(ForestCreaturesTest, AFullPoolSkipsEveryStrike)
{
    PlaceHero(2048);
    std::vector<GameObject*> fighters;
    for (const FighterCase& f : kFighters) fighters.push_back(Make(f.key));
    GameObject* mantis = Make("F_MANTIS");
    // Everything needed is made first; then sprites take the remaining slots until obj_Create
    // returns null.
    while (obj_Create(okd_SPRITE)) {}
    for (GameObject* cr : fighters) {
        ASSERT_NE(cr, nullptr);
        cr->area.creature.aiState = ais_ATTACK;
        cr->behave(cr);
        // Frames 1 and 2 cover every strike frame in kFighters, and the darkling tries its strike
        // on the entry call before them.
        for (int fr = 1; fr <= 2; fr++) {
            cr->visual.sprite.anim.frame = (i8)fr;
            cr->behave(cr);
        }
    }
    mantis->area.creature.aiState = ais_ATTACK;
    // The mantis needs two calls, one to enter the attack and one to begin its blow at 2048,
    // before frame 2 can ask for the strike object.
    mantis->behave(mantis);
    mantis->behave(mantis);
    mantis->visual.sprite.anim.frame = 2;
    mantis->behave(mantis);
    // Index 1 is the gorgor, by the order of kFighters. Its death then asks for a kobold that has
    // no slot.
    fighters[1]->hitPoints = 0;
    frs_GorgorDeath(fighters[1]);
    for (const char* attack : kAttackKeys) EXPECT_EQ(CountAttack(attack), 0) << attack;
}

}   // namespace
