// Object effects: distance, dice, the terrain ray, hits on creatures and the hero, area damage.
#include "world/objeffect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/random.h"
#include "hero/controller.h"
#include "hero/hero.h"
#include "render/digits.h"
#include "render/particle.h"
#include "render/weather.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/mainloop.h"
#include "shell/rules.h"
#include "world/creature.h"
#include "world/object.h"

namespace {

// Works out hits, dice, distances and the terrain ray by calling the obj_ functions directly, then
// compares the returned damage and the changed object fields with numbers calculated by hand.
// Before each test the fixture empties the object pool, resets globals that the rules read and
// puts fakes into gEffectCalls, so experience, hero hits and item spawns land in lists here and
// sounds are dropped. The shared attack rule deals a fixed 10 points, which makes the expected
// results easy shares of 10. These globals outlive a test, so a value changed by one test has to
// be reset by the fixture or by the test itself.
std::vector<int> gExperience;
std::vector<GameObject*> gHits;
int gDeaths;

void FakeExperience(int points, int) { gExperience.push_back(points); }
void FakeTakeHit(GameObject* attacker) { gHits.push_back(attacker); }
std::vector<std::string> gSpawned;
// Returns a real logic object instead of null, because the code that drops an item goes on to set
// gravity, life and flags on what it gets back.
GameObject* FakeSpawn(const char* key, const i32*, const u16*)
{
    gSpawned.push_back(key);
    return obj_Create(okd_LOGIC);
}
SoundChannel* FakeSound(int, i16, int, int, u32, const i32*, SoundChannel**) { return nullptr; }

// Mode 2 sits in bits 16 and 17 and the value in the low bits, so Fixed(10) rolls 10 every time.
constexpr u32 Fixed(u32 v) { return 2u << 16 | v; }
// Packs the count in bits 0 to 7, the sides in 8 to 15, the mode in 16 and 17 and the bonus from
// bit 18 up. The bonus has the 14 top bits, which is why 100 or even more than 255 fits.
constexpr u32 Dice(u32 count, u32 sides, u32 mode, u32 bonus) { return count | sides << 8 | mode << 16 | bonus << 18; }

class ObjEffectTest : public ::testing::Test {
protected:
    HeroStats stats = {};
    HeroStats* savedStats = nullptr;
    CreatureRule rule = {};
    CreatureType row = {};
    AttackRule attack = {};
    // Copied when the fixture is constructed, before SetUp installs the fakes, so TearDown can put
    // back the calls that were there.
    EffectCalls saved = gEffectCalls;

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        // Starts without terrain. The ray test points gTerrainGrid at an array on its own stack,
        // so the pointer must be cleared before another test runs.
        gMapColumns = gMapRows = 0;
        gTerrainGrid = nullptr;
        gCheatMode = 0;
        gHeroInvulnerable = 0;
        obj_ResetAll();
        dig_Init();
        prt_Init();
        glw_Init();
        mth_SeedRand();
        gEffectCalls = { FakeSound, FakeTakeHit, FakeExperience, FakeSpawn };
        gExperience.clear();
        gHits.clear();
        gDeaths = 0;
        gSpawned.clear();
        stats.level = 5;
        stats.maxHitPoints = 100;
        savedStats = gHeroStats;
        // The stats belong to the fixture and die with it, so TearDown has to restore the saved
        // pointer.
        gHeroStats = &stats;
        gHeroGear = {};
        gHeroObject = nullptr;
        // A resistance is the percentage of damage that gets through: 100 takes the full share and
        // 0 takes nothing.
        for (u8& r : rule.resist) r = 100;
        rule.experience = 30;
        rule.level = 5;
        row.rule = &rule;
        row.hitSound = row.deadSound = -1;
        // Both dice are the same, so a result does not depend on which of the two a target's size
        // selects.
        attack.diceSmall = attack.diceLarge = Fixed(10);
        attack.shares[0] = 100;
        // The exact results in most tests rely on this kind. With kind 0 the hero's strength,
        // critical hits and glancing hits come into play, and the tests for those set it
        // themselves.
        attack.kind = 3;
    }
    void TearDown() override
    {
        gEffectCalls = saved;
        gHeroObject = nullptr;
        gHeroStats = savedStats;
        obj_ResetAll();
    }

    // All creatures made here share one type row and one rule, so a change to rule affects those
    // already created as well.
    GameObject* Creature(u16 hitPoints, i32 x = 0)
    {
        GameObject* o = obj_Create(okd_LOGIC);
        EXPECT_NE(o, nullptr);
        o->typeMask = otm_CREATURE;
        o->flagsA = ofa_ACTIVE;
        o->radius = 512;
        o->height = 1024;
        o->pos[0] = x;
        o->hitPoints = hitPoints;
        o->bloodColour = -1;
        o->area.creature.creatureType = &row;
        return o;
    }

    GameObject* TestHero(u16 hitPoints)
    {
        GameObject* h = obj_Create(okd_LOGIC);
        h->typeMask = otm_HERO;
        h->flagsA = ofa_ACTIVE;
        h->radius = h->height = 512;
        h->hitPoints = hitPoints;
        h->bloodColour = -1;
        gHeroObject = h;
        return h;
    }
};

// --- distance and dice ----------------------------------------------------------------------

TEST_F(ObjEffectTest, DistanceTakesTheLargestAxisAndAThirdOfTheOthers)
{
    // The expected values fit 15/16 of the largest axis plus 3/8 of the sum of the other two. For
    // 1000, 1000, 1000 that is 937.5 + 750, rounded to 1688. Signs do not count, and swapping the
    // two points gives the same distance.
    const i32 origin[3] = { 0, 0, 0 };
    struct {
        i32 to[3];
        int distance;
    } cases[] = {
        { { 1000, 0, 0 }, 938 },
        { { 0, -1000, 0 }, 938 },
        { { 1000, 1000, 1000 }, 1688 },
        { { 0, 0, 0 }, 0 },
        { { -400, 4000, 400 }, 3750 + 300 },
    };
    for (auto& c : cases) {
        EXPECT_EQ(obj_GetDistance(origin, c.to), c.distance);
        EXPECT_EQ(obj_GetDistance(c.to, origin), c.distance);
    }
}

TEST_F(ObjEffectTest, DiceModes)
{
    struct {
        u32 dice;
        int extra;
        int lo, hi;
    } cases[] = {
        { Dice(3, 6, 0, 0), 0, 3, 18 },        // sum
        { Fixed(7), 5, 7, 7 },                 // fixed value, extra dice ignored
        { Dice(2, 1, 1, 0), 0, 2, 2 },         // divided by 1
        { Dice(2, 1, 1, 3), 0, 1, 1 },         // 2 / 4 is at least 1
        { Dice(0, 6, 0, 5), 0, 5, 5 },         // no dice: the bonus
        { Dice(2, 1, 3, 9), 0, 2, 2 },         // plain sum ignores the bonus
        { Dice(1, 1, 0, 0), 2, 3, 3 },         // extra dice join the count
        { Dice(4, 1, 0, 100), 0, 104, 104 },   // a bonus above 8 bits
    };
    for (auto& c : cases) {
        // Both limits start outside the possible range, so the first roll replaces them. 3000
        // rolls are enough to meet the rarest end, a sum of 3 or 18 on three six-sided dice, which
        // comes up once in 216.
        int lo = 1 << 30, hi = -1;
        for (int i = 0; i < 3000; i++) {
            int r = obj_RollDice(c.dice, c.extra);
            lo = r < lo ? r : lo;
            hi = r > hi ? r : hi;
        }
        EXPECT_EQ(lo, c.lo) << std::hex << c.dice;
        EXPECT_EQ(hi, c.hi) << std::hex << c.dice;
    }
}

// --- the terrain ray ------------------------------------------------------------------------

TEST_F(ObjEffectTest, TraceStopsAtTheFirstRisingCell)
{
    // Two words per cell, row by row. The height is in the second word, above its low four bits,
    // in steps of 512: 4 steps make 2048.
    u32 grid[4 * 4 * 2] = {};
    grid[(1 * 4 + 2) * 2 + 1] = 4 << 4;   // column 2 of row 1 stands 2048 high
    gTerrainGrid = grid;
    gMapColumns = gMapRows = 4;
    // Cells are 2048 wide and start at 1024, so b lies in column 0, a in column 3 and both in the
    // middle of row 1, with the wall between them.
    const i32 b[3] = { 1024 + 512, 1000, 1024 + 2048 + 1024 };
    const i32 a[3] = { 1024 + 3 * 2048 + 512, 1000, 1024 + 2048 + 1024 };
    i32 out[3];
    // The ray runs from the second point to the first: it stops on b's side of the wall, and a
    // clear ray returns 0 with the first point in out. A blocked ray returns how far the ground
    // rises above it, here 1048.
    EXPECT_EQ(obj_TraceTerrain(a, b, 0, out), 2048 - 1000);
    EXPECT_LT(out[0], 1024 + 2 * 2048);   // the point before the wall
    EXPECT_EQ(out[1], 1000);

    const i32 high[3] = { a[0], 3000, a[2] }, highB[3] = { b[0], 3000, b[2] };
    EXPECT_EQ(obj_TraceTerrain(high, highB, 0, out), 0);
    EXPECT_EQ(out[0], high[0]);
    EXPECT_EQ(obj_TraceTerrain(a, a, 0, out), 0);
    EXPECT_EQ(out[2], a[2]);
}

// --- hits -----------------------------------------------------------------------------------

TEST_F(ObjEffectTest, KillIsClampedToTheRemainingHitPoints)
{
    GameObject* c = Creature(4);
    c->onDeath = [](GameObject*) { gDeaths++; };
    // The return value is the damage really taken, 4 of the 10 points, while the digits keep the
    // unclamped 10.
    EXPECT_EQ(obj_ApplyHit(c, nullptr, &attack, 4096, 0), 4);
    EXPECT_EQ(c->hitPoints, 0);
    EXPECT_EQ(gDeaths, 1);
    ASSERT_NE(c->digits, nullptr);
    EXPECT_EQ(c->digits->value, 10);   // the digits show the whole hit
    EXPECT_EQ(c->typeMask, 0u);
    EXPECT_TRUE(c->flagsA & ofa_DEAD);
    EXPECT_FALSE(c->flagsA & ofa_CONTACTS);
    EXPECT_EQ(c->flagsB, ofb_IMMOVABLE);
    EXPECT_EQ(c->behave, nullptr);
    ASSERT_EQ(gExperience.size(), 1u);
}

TEST_F(ObjEffectTest, HalfScaleHalvesTheHit)
{
    GameObject* c = Creature(100);
    // The scale is a fraction of 4096, so 2048 turns 10 points into 5.
    EXPECT_EQ(obj_ApplyHit(c, nullptr, &attack, 2048, 0), 5);
    EXPECT_EQ(c->hitPoints, 95);
    EXPECT_EQ(gDeaths, 0);
}

TEST_F(ObjEffectTest, ArmourBlocksItsDamageTypes)
{
    // Flag 2 pierces armour. Type 2 gets its full 10 points through and still marks the hit as
    // blocked, so the mark alone does not mean zero damage.
    struct {
        int type;
        u32 flags;
        int damage;
        bool blocked;
    } cases[] = {
        { 0, 0, 0, true }, { 1, 0, 0, true }, { 7, 0, 0, true }, { 2, 0, 10, true }, { 0, 2, 10, false },
    };
    for (auto& k : cases) {
        AttackRule a = attack;
        a.shares[0] = 0;
        // The share of type 7 has a field of its own outside the shares array.
        if (k.type == 7)
            a.share7 = 100;
        else
            a.shares[k.type] = 100;
        GameObject* c = Creature(100);
        c->flagsA |= ofa_ARMOUR;
        EXPECT_EQ(obj_ApplyHit(c, nullptr, &a, 4096, k.flags), k.damage) << k.type;
        EXPECT_EQ((c->flagsA & ofa_BLOCKEDHIT) != 0, k.blocked) << k.type;
    }
}

TEST_F(ObjEffectTest, ResistancesScaleEachShare)
{
    rule.resist[0] = 50;
    rule.resist[2] = 0;
    attack.shares[0] = 60;
    attack.shares[2] = 40;   // fire against a fireproof creature
    // 60 percent of 10 is 6, halved to 3 by the resistance; the other 40 percent is multiplied by
    // 0 and adds nothing.
    EXPECT_EQ(obj_ApplyHit(Creature(100), nullptr, &attack, 4096, 0), 3);
}

TEST_F(ObjEffectTest, CriticalRateByProtectionWithASeededGenerator)
{
    attack.kind = 0;   // the hero's melee
    struct {
        u8 protection;
        int critLo, critHi;
        bool glances;
    } cases[] = { { 8, 13, 17, false }, { 0, 3, 7, true } };
    for (auto& k : cases) {
        mth_SeedRand();
        gHeroGear.protection = k.protection;
        GameObject* c = Creature(60000);
        int crits = 0, glances = 0;
        constexpr int kHits = 2000;
        for (int i = 0; i < kHits; i++) {
            // Refilled before each hit so the creature survives all 2000 and no result is clamped
            // to the points left.
            c->hitPoints = 60000;
            int d = obj_ApplyHit(c, nullptr, &attack, 4096, 0);
            // With a fixed 10 points, a critical hit shows as 15 and a glancing one as 1, so the
            // damage alone tells them apart.
            crits += d == 15;
            glances += d == 1;
        }
        // Compares percentages without dividing: 13 percent of 2000 hits means at least 260
        // criticals.
        EXPECT_GE(crits * 100, k.critLo * kHits) << int(k.protection);
        EXPECT_LE(crits * 100, k.critHi * kHits) << int(k.protection);
        EXPECT_EQ(glances > 0, k.glances) << int(k.protection);
    }
}

TEST_F(ObjEffectTest, StrengthCountsOnlyForTheHerosOwnHits)
{
    attack.kind = 0;
    stats.strength = 50;
    gHeroGear.protection = 8;   // no glancing hits
    mth_SeedRand();
    GameObject* c = Creature(1000);
    int d = obj_ApplyHit(c, nullptr, &attack, 4096, 0);
    EXPECT_TRUE(d == 60 || d == 90) << d;   // 10 plus the strength, half as much again when critical

    GameObject* hero = TestHero(1000);
    GameObject* biter = Creature(10);
    biter->attack = &attack;
    // A null attack makes the hit use the attacker's own rule. It is the same kind 0 rule as
    // above, but a creature strikes, so the 50 strength is left out.
    EXPECT_EQ(obj_ApplyHit(hero, biter, nullptr, 4096, 0), 10);
    EXPECT_EQ(hero->hitPoints, 990);
}

TEST_F(ObjEffectTest, CreatureWithoutAttackDealsItsMeleeBySize)
{
    GameObject* hero = TestHero(100);
    GameObject* biter = Creature(10);
    // A creature of radius 512 without an attack uses slot 0. The slot is emptied again below,
    // which shows that a missing rule deals 0 and leaves the table clear for later tests.
    gMeleeAttacks[0] = &attack;
    EXPECT_EQ(obj_ApplyHit(hero, biter, nullptr, 4096, 0), 10);
    gMeleeAttacks[0] = nullptr;
    EXPECT_EQ(obj_ApplyHit(hero, biter, nullptr, 4096, 0), 0);
    EXPECT_EQ(obj_ApplyHit(hero, nullptr, nullptr, 4096, 0), 0);
    EXPECT_EQ(hero->hitPoints, 90);
}

TEST_F(ObjEffectTest, ExperienceByLevelDifference)
{
    struct {
        i8 heroLevel;
        int points;
    } cases[] = { { 2, 60 }, { 4, 40 }, { 5, 30 }, { 6, 20 }, { 8, 0 }, { 12, 0 } };
    // Each level of difference is worth 10 points here: hero level 2 against creature level 5
    // gives 30 + 30. From level 8 on the result stays at 0 instead of going negative, yet the
    // award call is still made.
    for (auto& k : cases) {
        gExperience.clear();
        stats.level = k.heroLevel;
        obj_ApplyHit(Creature(1), nullptr, &attack, 4096, 0);
        ASSERT_EQ(gExperience.size(), 1u);
        EXPECT_EQ(gExperience[0], k.points) << int(k.heroLevel);
    }
}

TEST_F(ObjEffectTest, KilledCreatureMayDropOneOfItsItems)
{
    rule.dropChance = 100;
    // One slot is picked at random, so all three hold the same name to make the result certain.
    std::snprintf(rule.dropItems[0], 32, "POTION");
    std::snprintf(rule.dropItems[1], 32, "POTION");
    std::snprintf(rule.dropItems[2], 32, "POTION");
    obj_ApplyHit(Creature(1), nullptr, &attack, 4096, 0);
    ASSERT_EQ(gSpawned.size(), 1u);
    EXPECT_EQ(gSpawned[0], "POTION");
    // New objects go to the end of the live list, so the last entry is the item just dropped.
    GameObject* item = gCurrentLive[gLiveCount - 1];
    EXPECT_EQ(item->gravity, 250);
    EXPECT_EQ(item->life, 9600);
    EXPECT_TRUE(item->flagsA & ofa_BLINKEND);

    rule.dropChance = 0;
    obj_ApplyHit(Creature(1), nullptr, &attack, 4096, 0);
    EXPECT_EQ(gSpawned.size(), 1u);
}

// --- area damage ----------------------------------------------------------------------------

TEST_F(ObjEffectTest, AreaHitsOnePartOfAManyPartCreature)
{
    GameObject* parts[3];
    for (int i = 0; i < 3; i++) {
        parts[i] = Creature(100, i * 256);
        parts[i]->typeMask |= otm_KNOCKALL;
    }
    // Stands exactly where the third part stands and has the same type row, but lacks the KNOCKALL
    // bit, so it is hit on its own: 10 for one part and 10 for this one make 20.
    GameObject* single = Creature(100, 512);
    GameObject* far = Creature(100, 40000);
    const i32 centre[3] = { 0, 0, 0 };
    EXPECT_EQ(obj_DamageArea(centre, 2048, &attack, otm_CREATURE, 4096, 0), 20);
    EXPECT_EQ(parts[0]->hitPoints, 90);
    EXPECT_EQ(parts[1]->hitPoints, 100);
    EXPECT_EQ(parts[2]->hitPoints, 100);
    EXPECT_EQ(single->hitPoints, 90);
    EXPECT_EQ(far->hitPoints, 100);
}

TEST_F(ObjEffectTest, AreaSkipsArmouredImmuneAndBlinkingCreatures)
{
    GameObject* armoured = Creature(100);
    armoured->flagsA |= ofa_ARMOUR;
    GameObject* immune = Creature(100);
    immune->flagsC = 0x2000000;
    GameObject* blinking = Creature(100);
    blinking->blinkTimer = 50;
    const i32 centre[3] = { 0, 0, 0 };
    // Each creature is skipped for a different reason: armour, a flagsC bit that is also in the
    // flags passed, and a running blink timer.
    EXPECT_EQ(obj_DamageArea(centre, 2048, &attack, otm_CREATURE, 4096, 0x2000000), 0);
    // The flags no longer contain the immune creature's bit, so the 20 points are 10 from it and
    // 10 from the armoured one.
    EXPECT_EQ(obj_DamageArea(centre, 2048, &attack, otm_CREATURE, 4096, 2), 20);   // armour pierced
    EXPECT_EQ(armoured->hitPoints, 90);
    EXPECT_EQ(blinking->hitPoints, 100);
}

TEST_F(ObjEffectTest, AreaHurtsTheHeroOnlyThroughHisHitRules)
{
    GameObject* hero = TestHero(50);
    const i32 centre[3] = { 0, 0, 0 };
    EXPECT_EQ(obj_DamageArea(centre, 2048, &attack, otm_HERO, 4096, 3), 10);
    EXPECT_EQ(hero->hitPoints, 40);
    ASSERT_EQ(gHits.size(), 1u);
    // Area damage has no attacking object, so the hero's hit call receives null.
    EXPECT_EQ(gHits[0], nullptr);

    hero->blinkTimer = 720;   // still invulnerable from the last hit
    EXPECT_EQ(obj_DamageArea(centre, 2048, &attack, otm_HERO, 4096, 3), 0);
    hero->blinkTimer = 0;
    gCheatMode = 1;
    EXPECT_EQ(obj_DamageArea(centre, 2048, &attack, otm_HERO, 4096, 3), 0);
    EXPECT_EQ(hero->hitPoints, 40);
    EXPECT_EQ(gHits.size(), 1u);
}

TEST_F(ObjEffectTest, KnockBackFacesTheHitAndPushesAway)
{
    GameObject* c = Creature(100);
    c->pos[0] = 1000;
    const i32 hit[3] = { 0, 0, 0 };
    obj_KnockBack(c, nullptr, hit, 1024);
    // The creature turns to face the hit and the speed is negative along that facing, so it moves
    // backwards, towards +x and away from the hit.
    EXPECT_EQ(c->speed, -1024);
    EXPECT_EQ(c->freezeTimer, 128);
    EXPECT_EQ(c->yaw, 3072);   // facing -x, towards the hit

    c->flagsB |= ofb_IMMOVABLE;
    c->speed = 0;
    obj_KnockBack(c, nullptr, hit, 1024);
    EXPECT_EQ(c->speed, 0);
}

}   // namespace
