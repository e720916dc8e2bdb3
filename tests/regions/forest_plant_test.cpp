// The biting plant: no plant without its rule, the corn on frame 6 and the reload on frame 9, the
// corn's 20 leaves, the potion, the logs and the calming of its leaves now or 480 ticks later, and
// the leaves that freeze with their plant, forget a removed one and wave on alone.
#include <cstring>

#include "tests/regions/forest_fixture.h"

namespace {

using namespace forest_fixture;

class ForestPlantTest : public ForestTest {
protected:
    GameObject* Plant()
    {
        GameObject* p = frs_CreateCreature("FIO_BPLANT", kAt, nullptr);
        if (p) p->flagsA |= ofa_ACTIVE;
        return p;
    }
    GameObject* Leaf(i32 dx)
    {
        const i32 at[3] = { kAt[0] + dx, kGround + 512, kAt[2] };
        GameObject* l = frs_CreateCreature("FIO_BBLATT", at, nullptr);
        if (l) l->flagsA |= ofa_ACTIVE;
        return l;
    }
    static int Pieces()
    {
        int n = 0;
        for (const GameObject& o : gObjectPool)
            if (o.kind && !(o.flagsA & ofa_REMOVED) && o.typeMask == otm_SPARE && o.behave == crt_UpdateRock) n++;
        return n;
    }
};

TEST_F(ForestPlantTest, WithoutItsRuleNoPlantGrows)
{
    gCreatureRuleCount = gAttackRuleCount = 0;
    LoadRules("FIO_BPLANT");
    EXPECT_EQ(frs_CreateCreature("FIO_BPLANT", kAt, nullptr), nullptr);
}

TEST_F(ForestPlantTest, APlantIsARootedCreatureWithItsOwnCallbacks)
{
    gBitingPlantAwake = 1;
    GameObject* p = Plant();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(gBitingPlantAwake, 0);
    EXPECT_EQ(p->kind, okd_ANIMATED);
    EXPECT_EQ(p->typeMask, otm_CREATURE);
    EXPECT_EQ(p->radius, 1228);
    EXPECT_EQ(p->height, 2048);
    EXPECT_EQ(p->pos[1], kGround);
    EXPECT_TRUE(p->flagsB & ofb_IMMOVABLE);
    EXPECT_FALSE(p->flagsA & ofa_GRAVITY);
    EXPECT_EQ(p->behave, frs_UpdateBitingPlant);
    EXPECT_EQ(p->onDeath, frs_BitingPlantDeath);
    EXPECT_EQ(p->onRemove, frs_RemoveBitingPlant);
    const i16 rate = p->visual.animated.animSpeed;
    EXPECT_TRUE(rate == 20 || rate == 12) << rate;
    EXPECT_EQ(p->area.creature.creatureType->walkSound, -1);
}

// Frame 6 throws one corn; frame 9 reloads the timer; while it runs a frame of 1 starts over.
TEST_F(ForestPlantTest, ItThrowsOneCornOnFrameSixAndReloadsOnNine)
{
    PlaceHero(4096);
    GameObject* p = Plant();
    ASSERT_NE(p, nullptr);
    p->area.creature.attackTimer = -1;
    p->visual.animated.keyframe = 6;
    for (int f = 0; f < 3; f++) p->behave(p);
    EXPECT_EQ(gBitingPlantAwake, 1);
    EXPECT_EQ(CountBehaviour(frs_UpdatePlantCorn), 1);
    EXPECT_EQ(CountAttack("W_FIOCORN"), 1);
    EXPECT_EQ(p->visual.animated.animSpeed, 16);
    p->visual.animated.keyframe = 9;
    p->behave(p);
    EXPECT_EQ(p->area.creature.attackTimer, 480);
    p->visual.animated.keyframe = 1;
    p->behave(p);
    EXPECT_EQ(p->visual.animated.keyframe, 0);
    EXPECT_EQ(frs_Creature(p)->struck, 0);
    EXPECT_EQ(p->area.creature.attackTimer, 464);
}

// Its mouth is at its back: it turns until its back faces the hero.
TEST_F(ForestPlantTest, ItTurnsItsBackToTheHero)
{
    PlaceHero(4096);
    GameObject* p = Plant();
    ASSERT_NE(p, nullptr);
    p->yaw = 0;   // facing the hero
    for (int f = 0; f < 40; f++) p->behave(p);
    EXPECT_EQ(p->yaw, 2048);
    EXPECT_EQ(p->area.creature.courage, 0) << "the turn is done";
}

TEST_F(ForestPlantTest, ACornThatHitsTheGroundBurstsIntoTwentyLeaves)
{
    GameObject* p = Plant();
    ASSERT_NE(p, nullptr);
    p->area.creature.attackTimer = -1;
    p->visual.animated.keyframe = 6;
    p->behave(p);
    GameObject* corn = nullptr;
    for (GameObject& o : gObjectPool)
        if (o.kind && o.behave == frs_UpdatePlantCorn) corn = &o;
    ASSERT_NE(corn, nullptr);
    frs_UpdatePlantCorn(corn);
    EXPECT_EQ(Pieces(), 0) << "in flight";
    corn->flagsA |= ofa_BLOCKED;
    frs_UpdatePlantCorn(corn);
    EXPECT_TRUE(corn->flagsA & ofa_REMOVED);
    EXPECT_EQ(Pieces(), 20);
    for (const GameObject& o : gObjectPool)
        if (o.kind && o.typeMask == otm_SPARE) {
            EXPECT_EQ(o.pos[1], corn->pos[1]);
            EXPECT_GE(o.scale[0], 128);
            EXPECT_LE(o.scale[0], 382);
            EXPECT_FALSE(o.flagsA & ofa_WALKING);
        }
}

// Killed: one potion, ten logs, and every leaf near it stops waving in the same frame.
TEST_F(ForestPlantTest, AKilledPlantDropsAPotionAndCalmsItsLeavesAtOnce)
{
    GameObject* p = Plant();
    GameObject* leaves[2] = { Leaf(2048), Leaf(-3072) };
    ASSERT_NE(p, nullptr);
    p->behave(p);
    for (GameObject* l : leaves) {
        ASSERT_NE(l, nullptr);
        l->behave(l);
        EXPECT_NE(l->visual.animated.animSpeed, 0);
    }
    p->hitPoints = 0;
    frs_BitingPlantDeath(p);
    frs_RemoveBitingPlant(p);
    int potions = 0;
    for (const GameObject& o : gObjectPool)
        if (o.kind && o.name && std::strcmp(o.name, "COMBI_POTION_S") == 0) {
            potions++;
            EXPECT_EQ(o.life, 9600);
        }
    EXPECT_EQ(potions, 1);
    EXPECT_EQ(Pieces(), 10) << "the logs of an awake plant";
    for (GameObject* l : leaves) {
        l->behave(l);
        EXPECT_EQ(l->visual.animated.animSpeed, 0);
    }
}

// Gone without being killed: no potion, and the leaves calm down 480 ticks later.
TEST_F(ForestPlantTest, AVanishedPlantCalmsItsLeaves480TicksLater)
{
    GameObject* p = Plant();
    GameObject* l = Leaf(2048);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(l, nullptr);
    p->hitPoints = 5;
    frs_RemoveBitingPlant(p);
    EXPECT_EQ(Pieces(), 0) << "asleep: no logs";
    ASSERT_EQ(CountBehaviour(frs_UpdatePlantCalm), 1);
    GameObject* timer = nullptr;
    for (GameObject& o : gObjectPool)
        if (o.kind && o.behave == frs_UpdatePlantCalm) timer = &o;
    for (int f = 0; f < 30; f++) timer->behave(timer);
    l->behave(l);
    EXPECT_NE(l->visual.animated.animSpeed, 0) << "480 ticks have not passed";
    timer->behave(timer);
    EXPECT_TRUE(timer->flagsA & ofa_REMOVED);
    l->behave(l);
    EXPECT_EQ(l->visual.animated.animSpeed, 0);
}

// A leaf takes the plant near it and freezes with it; once the record is taken by something else
// it forgets the plant and reads nothing through it.
TEST_F(ForestPlantTest, ALeafFollowsItsPlantAndForgetsARemovedOne)
{
    GameObject* p = Plant();
    GameObject* l = Leaf(2048);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(l, nullptr);
    l->behave(l);
    EXPECT_EQ(frs_Creature(l)->plant, p);
    p->freezeTimer = 50;
    l->behave(l);
    EXPECT_EQ(l->freezeTimer, 50);
    p->flagsA |= ofa_REMOVED;
    p->serial += 1000;   // the record serves a new object
    p->behave = crt_UpdateRock;
    p->freezeTimer = 999;
    l->behave(l);
    EXPECT_EQ(frs_Creature(l)->plant, nullptr);
    EXPECT_EQ(l->freezeTimer, 50);
}

TEST_F(ForestPlantTest, ALeafFarFromEveryPlantWavesForEver)
{
    GameObject* p = Plant();
    GameObject* l = Leaf(8192);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(l, nullptr);
    const i16 rate = l->visual.animated.animSpeed;
    EXPECT_GT(rate, 8);
    EXPECT_LE(rate, 24);
    for (int f = 0; f < 100; f++) l->behave(l);
    EXPECT_EQ(frs_Creature(l)->plant, nullptr);
    EXPECT_EQ(l->visual.animated.animSpeed, rate);
    p->hitPoints = 0;
    frs_RemoveBitingPlant(p);
    l->behave(l);
    EXPECT_EQ(l->visual.animated.animSpeed, rate) << "beyond 5120 it is not calmed";
}

// With the pool full the corn, its leaves, the logs, the potion and the calm timer are skipped.
TEST_F(ForestPlantTest, AFullPoolSkipsCornLeavesLogsPotionAndTimer)
{
    GameObject* p = Plant();
    ASSERT_NE(p, nullptr);
    GameObject corn = {};
    corn.flagsA = ofa_TOUCHING;
    while (obj_Create(okd_SPRITE)) {}
    p->area.creature.attackTimer = -1;
    p->visual.animated.keyframe = 6;
    p->behave(p);
    frs_UpdatePlantCorn(&corn);
    EXPECT_TRUE(corn.flagsA & ofa_REMOVED);
    p->hitPoints = 0;
    frs_BitingPlantDeath(p);
    p->hitPoints = 3;
    frs_RemoveBitingPlant(p);
    EXPECT_EQ(CountBehaviour(frs_UpdatePlantCorn), 0);
}

}   // namespace
