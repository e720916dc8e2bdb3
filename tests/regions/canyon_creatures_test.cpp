// The canyon's ground fighters: the table's rows, the group courage, each hook's chase and attack
// on a flat grid, the dynamite stick, the mollusk's ring and a full pool.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/random.h"
#include "hero/hero.h"
#include "regions/canyon/canyon.h"
#include "regions/common/region.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/rules.h"
#include "tests/regions/flat_world.h"
#include "tools/rules_writer.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "tests/regions/region_rows.h"

namespace {

constexpr int kCells = 24;
constexpr i32 kGround = 1024;
// Coordinates run x, y, z with the height at index 1. PlaceHero moves the hero along z from this
// point, and creatures are also made here.
const i32 kAt[3] = { 20480, kGround, 20480 };
constexpr i16 kCalm = 30000;   // a think timer that keeps every decision off during the test
constexpr u16 kWalk = 256;

// These are rule keys, which need not match the table's keys: the table row C_LIZARDW2 takes its
// rule from C_LIZARDWAR2, so it is that name that has to stand here.
const char* const kKeys[] = { "C_SCORPION",     "C_SANDWORM",    "C_LIMULUS",      "C_LIZARDMAGE", "C_LIZARDWARRIOR",
                              "C_LIZARDBOMBER", "C_LIZARDPILOT", "C_STONEMONSTER", "C_MOLLUSK",    "C_ANT",
                              "C_BEHOLDER",     "C_SKELETON",    "C_DKOBOLD",      "C_DRONE",      "C_LIZARDWAR2" };
// W_LIZARDBOMB is left out, and the bomber test depends on that: it expects a bomb whose attack is
// null.
const char* const kAttacks[] = { "W_SCORPION", "W_CSKELETON", "W_ANT",        "W_MOLLUSK",
                                 "W_DKOBOLD",  "W_LIZARDWAR", "W_LIZARDWAR2", "W_STONEMONSTER" };

using creature_world::CountAttack;

// Counts the sticks still in play by their update function. An object marked ofa_REMOVED can still
// hold its pool slot, so the flag has to be tested as well as the kind.
int CountSticks()
{
    int n = 0;
    for (const GameObject& o : gObjectPool)
        if (o.kind && !(o.flagsA & ofa_REMOVED) && o.behave == cny_UpdateDynamite) n++;
    return n;
}

// Gives each test a flat ground, a fresh creature world, loaded rules and a hero 8192 ahead of the
// spawn point. Frames are never run by a loop: a test sets the state, the animation and its frame
// by hand and calls the hook itself, so it decides what the hook sees.
class CanyonCreaturesTest : public ::testing::Test {
protected:
    u32 grid[kCells * kCells * 2] = {};
    GameObject* hero = nullptr;

    // Builds the rules in memory with the same pace, think time and group courage for every
    // creature, so that expected values can be worked out from these numbers. Passing false drops
    // C_LIZARDWAR2, which C_LIZARDW2 needs.
    void LoadRules(bool withW2)
    {
        std::vector<CreatureRule> creatures;
        for (const char* k : kKeys) {
            if (!withW2 && std::strcmp(k, "C_LIZARDWAR2") == 0) continue;
            CreatureRule r = rulw_Creature(k, 1, 0, 0);
            r.walkSpeed = kWalk;
            r.thinkTime = 100;
            // This is the factor of the group courage test: with three counted last frame it gives
            // 40 x 2 = 80.
            r.groupCourage = 40;
            creatures.push_back(r);
        }
        std::vector<AttackRule> attacks;
        for (const char* a : kAttacks) attacks.push_back(rulw_Attack(a, 0, 0, 0));
        rgnt_LoadRules(rulw_Build(creatures, attacks));
    }

    void SetUp() override
    {
        // The step is fixed because expected values hang on it. The mage test, for one, reckons 16
        // ticks for each frame of this length.
        gFrameStep = 4096;
        rgnt_LayGround(grid, kCells, kCells, 2 << 4);
        rgnt_FreshCreatureWorld(5);
        LoadRules(true);
        hero = rgnt_CreatureHero();
        PlaceHero(8192);
    }
    void TearDown() override
    {
        rgnt_ClearCreatureWorld();
    }
    // The hero straight ahead (north) of the spawn point.
    void PlaceHero(i32 ahead) { hero->pos[0] = kAt[0], hero->pos[1] = kGround, hero->pos[2] = kAt[2] - ahead; }

    // Without a sprite bank: move animation 0, attack animation 1.
    GameObject* Make(const char* key)
    {
        GameObject* cr = cny_CreateCreature(key, kAt, nullptr);
        // This has to be EXPECT, since the ASSERT macros return without a value and do not compile
        // in a function that returns a pointer. Callers therefore check for null themselves.
        EXPECT_NE(cr, nullptr) << key;
        if (!cr) return nullptr;
        // The row belongs to the creature's kind and not to this one creature, so the animation
        // numbers written here stay in it after the creature is gone.
        CreatureType* row = cr->area.creature.creatureType;
        row->anims[1] = 0;
        row->anims[2] = 1;
        cr->area.creature.thinkTimer = kCalm;
        // Facing the hero makes the heading error start at 0. Heading and target are both taken
        // from the hero's present position, so PlaceHero must be called before Make. A full turn
        // is 4096, hence the mask.
        cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, hero->pos) & 4095);
        for (int k = 0; k < 3; k++) cr->area.creature.target[k] = hero->pos[k];
        return cr;
    }
};

TEST_F(CanyonCreaturesTest, TheTableHoldsItsRowsInOrderAndEnds)
{
    // Among the C_ rows only C_LIZARDW2 has a create hook of its own, and only the mage and the
    // bomber have a death hook. Those two keep a companion object, a spell or a bomb, that has to
    // be dealt with when they die.
    const CreatureRowCase cases[] = {
        { "C_SCORPION", "CANYONSCORPION", 0, 2, crt_CreateDefault, cny_UpdateScorpion, crt_OnDeathNone },
        { "C_SANDWORM", "SANDWORM", 24, -1, crt_CreateDefault, cny_UpdateSandworm, crt_OnDeathNone },
        { "C_LIMULUS", "LIMULUS", 3, 0, crt_CreateDefault, cny_UpdateLimulus, crt_OnDeathNone },
        { "C_LIZARDMAGE", "LIZARDMAGE", 0, 1, crt_CreateDefault, cny_UpdateLizardMage, cny_OnMageDeath },
        { "C_LIZARDWARRIOR", "LIZARDWARRRIOR", 0, 1, crt_CreateDefault, cny_UpdateLizardWarrior, crt_OnDeathNone },
        { "C_LIZARDW2", "LIZARDWARRRIOR", 0, 1, cny_CreateLizardW2, cny_UpdateLizardW2, crt_OnDeathNone },
        { "C_LIZARDBOMBER", "LIZZARD_BOMBER", 1, 1, crt_CreateDefault, cny_UpdateLizardBomber, cny_OnBomberDeath },
        { "C_LIZARDPILOT", "LIZZARD_PILOT", 0, 1, crt_CreateDefault, cny_UpdateLizardPilot, crt_OnDeathNone },
        { "C_STONEMONSTER", "STONEMONSTER", 0, -1, crt_CreateDefault, cny_UpdateStoneMonster, crt_OnDeathNone },
        { "C_MOLLUSK", "MOLLUSK", 24, 3, crt_CreateDefault, cny_UpdateMollusk, crt_OnDeathNone },
        { "C_ANT", "ANT", 24, 4, crt_CreateDefault, cny_UpdateAnt, crt_OnDeathNone },
        { "C_BEHOLDER", "BEHOLDER", 31, 2, crt_CreateDefault, cny_UpdateBeholder, crt_OnDeathNone },
        { "C_SKELETON", "CANYON_SKELETON", 0, -1, crt_CreateDefault, cny_UpdateSkeleton, crt_OnDeathNone },
        { "C_DKOBOLD", "DYNAMITEKOBOLD", 27, 0, crt_CreateDefault, cny_UpdateDynamiteKobold, crt_OnDeathNone },
        { "C_DRONE", "DRONE", 26, 6, crt_CreateDefault, cny_UpdateDrone, crt_OnDeathNone },
        { "POPOP", "POPOP", 0, 0, crt_CreatePopop, crt_UpdatePopop, crt_OnDeathNone },
        { "DREIBEIN", "DREIBEIN", 0, 0, crt_CreateDreibein, crt_UpdateDreibein, crt_OnDeathNone },
        { "DREIBEIN2", "DREIBEIN2", 0, 0, crt_CreateDreibein2, crt_UpdatePopop, crt_OnDeathNone },
    };
    rgnt_ExpectCreatureRows(cny_GetCreatureTable(), cases);
}

// Clamp form: factor x (last count - 1) within 0..255; byte form: its low byte, 1 for 0.
TEST_F(CanyonCreaturesTest, GroupCourageTakesLastFramesCount)
{
    // With the factor 40, a count of 10 gives 40 x 9 = 360, which clamps to 255 or leaves 360 -
    // 256 = 104 as a low byte. A count of 0 gives -40, so 0 or 216. A count of 1 gives 0, which
    // the byte form raises to 1.
    struct Case {
        int last;
        bool byteForm;
        u8 courage;
    } cases[] = { { 0, false, 0 },  { 1, false, 0 }, { 3, false, 80 }, { 10, false, 255 },
                  { 0, true, 216 }, { 1, true, 1 },  { 3, true, 80 },  { 10, true, 104 } };
    GameObject* cr = Make("C_SKELETON");
    ASSERT_NE(cr, nullptr);
    const u8 own = cr->area.creature.courage;
    for (const Case& c : cases) {
        // The courage comes from last frame's count while the call adds to this frame's count.
        // Setting them to different values shows that the two are not mixed up.
        gCreatureCountsLast[1] = c.last;
        gCreatureCounts[1] = 0;
        cny_CountGroup(cr, 1, c.byteForm);
        EXPECT_EQ(cr->area.creature.groupCourage, c.courage) << c.last << " " << c.byteForm;
        EXPECT_EQ(cr->area.creature.courage, own) << "the rule's own courage stays";
        EXPECT_EQ(gCreatureCounts[1], 1);
    }
}

// One row of the shared attack test: which creature, when its swing lets go, and what should then
// be found in the pool.
struct HookCase {
    const char* key;
    int releaseFrame;     // -1: at the first attack frame
    const char* attack;   // null: the dynamite stick
    int released;
};

// The mollusk's 8 are the drops that carry its attack; its whole ring has 16. Creatures whose
// attack does not follow the one-release pattern, such as the ant, have tests of their own.
const HookCase kHooks[] = {
    { "C_SCORPION", -1, "W_SCORPION", 1 },        { "C_SKELETON", 2, "W_CSKELETON", 1 },
    { "C_LIZARDWARRIOR", -1, "W_LIZARDWAR", 1 },  { "C_LIZARDW2", -1, "W_LIZARDWAR2", 1 },
    { "C_MOLLUSK", 1, "W_MOLLUSK", 8 },           { "C_DKOBOLD", 1, nullptr, 1 },
    { "C_STONEMONSTER", 4, "W_STONEMONSTER", 1 },
};

// Chase, attack entry, one release on its frame, back to the chase when the swing ends.
TEST_F(CanyonCreaturesTest, EachHookChasesAttacksReleasesOnceAndReturns)
{
    for (const HookCase& h : kHooks) {
        // Emptying the pool keeps one creature's releases out of the next one's count. The
        // fixture's hero goes with it, so a new one has to be made and registered in gHeroObject
        // before Make aims at it.
        obj_ResetAll();
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        gHeroObject = hero;
        PlaceHero(2048);
        GameObject* cr = Make(h.key);
        ASSERT_NE(cr, nullptr);
        CanyonCreatureArea* a = cny_Creature(cr);
        // A null attack name means the kobold, whose release is a stick and is recognised by its
        // update function instead of an attack rule.
        auto count = [&] { return h.attack ? CountAttack(h.attack) : CountSticks(); };
        a->creature.aiState = ais_CHASE;
        // Starting on the attack animation makes the check meaningful: a 0 afterwards can only
        // have been set by the hook.
        cr->visual.sprite.anim.anim = 1;
        cr->behave(cr);
        EXPECT_EQ(cr->visual.sprite.anim.anim, 0) << h.key << ": the move animation";
        // The hook records the state it ran in. The next call can then tell that ATTACK has just
        // been entered and start the swing.
        EXPECT_EQ(a->prevState, ais_CHASE) << h.key;

        a->creature.aiState = ais_ATTACK;
        cr->visual.sprite.anim.frame = 0;
        cr->behave(cr);
        EXPECT_EQ(a->creature.aiState, ais_ATTACK) << h.key;
        EXPECT_EQ(cr->visual.sprite.anim.anim, 1) << h.key << ": the attack animation";
        EXPECT_EQ(cr->speed, 0) << h.key;
        // An entry of -1 must already have released during the call that entered the attack; the
        // others must still be holding back at frame 0.
        EXPECT_EQ(count(), h.releaseFrame < 0 ? h.released : 0) << h.key;
        // An animation frame can last for several game frames, so the hook is called three times
        // on the release frame. The count may rise just once, and attackPhase 1 marks the release
        // as done.
        for (int f = 0; f < 3; f++) {
            cr->visual.sprite.anim.frame = (i8)(h.releaseFrame < 0 ? 0 : h.releaseFrame);
            cr->behave(cr);
        }
        EXPECT_EQ(count(), h.released) << h.key << ": one release";
        EXPECT_EQ(a->attackPhase, 1) << h.key;
        // Leaving the attack animation is how the hook learns that the swing is over, so the test
        // puts the move animation back by hand.
        cr->visual.sprite.anim.anim = 0;
        cr->behave(cr);
        EXPECT_EQ(a->creature.aiState, ais_CHASE) << h.key;
    }
}

// Unlike the hooks above, the ant does not hold itself to one release: two calls at frame 2 give
// two W_ANT attacks. Its attackPhase records instead that the swing has been replayed.
TEST_F(CanyonCreaturesTest, TheAntBitesOnEveryFrameTwoAndTwice)
{
    GameObject* cr = Make("C_ANT");
    ASSERT_NE(cr, nullptr);
    CanyonCreatureArea* a = cny_Creature(cr);
    a->creature.aiState = ais_ATTACK;
    cr->behave(cr);
    EXPECT_EQ(cr->visual.sprite.anim.speed, 32);
    EXPECT_EQ(cr->visual.sprite.anim.anim, 1);
    cr->visual.sprite.anim.frame = 2;
    cr->behave(cr);
    cr->behave(cr);
    EXPECT_EQ(CountAttack("W_ANT"), 2);
    // Reaching frame 3 the first time sends the animation back to frame 1 and sets attackPhase to
    // 1. The second time the phase is already 1, so the frame stays at 3 and the swing can end.
    cr->visual.sprite.anim.frame = 3;
    cr->behave(cr);
    EXPECT_EQ(cr->visual.sprite.anim.frame, 1) << "the bite again";
    EXPECT_EQ(a->attackPhase, 1);
    cr->visual.sprite.anim.frame = 3;
    cr->behave(cr);
    EXPECT_EQ(cr->visual.sprite.anim.frame, 3) << "only once";
    cr->visual.sprite.anim.anim = 0;
    cr->behave(cr);
    EXPECT_EQ(a->creature.aiState, ais_CHASE);
}

// While chasing, the worm has radius 0 and cannot be pushed. It gets its body of 1024 by 1024 back
// by frame 2 of the attack.
TEST_F(CanyonCreaturesTest, TheSandwormSurfacesToStrike)
{
    GameObject* cr = Make("C_SANDWORM");
    ASSERT_NE(cr, nullptr);
    cr->area.creature.aiState = ais_CHASE;
    cr->behave(cr);
    EXPECT_EQ(cr->radius, 0);
    EXPECT_TRUE(cr->flagsB & ofb_IMMOVABLE);
    cr->area.creature.aiState = ais_ATTACK;
    cr->behave(cr);
    cr->visual.sprite.anim.frame = 2;
    cr->behave(cr);
    EXPECT_EQ(cr->radius, 1024);
    EXPECT_EQ(cr->height, 1024);
}

// The creature's own byte varies the skeleton's pace: 255 takes 31 off, 0 adds 32.
TEST_F(CanyonCreaturesTest, SkeletonPaceFollowsItsByte)
{
    // With a walk speed of 256 the two ends are 225 and 288. Both fit 32 minus a quarter of the
    // byte: 255 / 4 is 63 and 32 - 63 is -31.
    struct Case {
        u8 rand;
        i16 speed;
    } cases[] = { { 255, kWalk - 31 }, { 0, kWalk + 32 } };
    for (const Case& c : cases) {
        GameObject* cr = Make("C_SKELETON");
        ASSERT_NE(cr, nullptr);
        cr->area.creature.rand = c.rand;
        cr->area.creature.aiState = ais_CHASE;
        cr->behave(cr);
        EXPECT_EQ(cr->speed, c.speed) << int(c.rand);
        // The creature is marked as removed before the next case puts another one on the same
        // spot.
        cr->flagsA |= ofa_REMOVED;
    }
}

// The kobold throws only with the hero within its window.
TEST_F(CanyonCreaturesTest, KoboldThrowsOnlyWithinItsWindow)
{
    // The window is not symmetric: 1400 off to the negative side still throws, while 600 to the
    // positive side sends the kobold back to the chase.
    struct Case {
        int error;
        u8 state;
    } cases[] = { { -1400, ais_ATTACK }, { 600, ais_CHASE }, { 0, ais_ATTACK } };
    PlaceHero(-2048);   // due south, so that the unwrapped error keeps its sign
    for (const Case& c : cases) {
        GameObject* cr = Make("C_DKOBOLD");
        ASSERT_NE(cr, nullptr);
        cr->yaw = (u16)((ai_GetTargetHeading(cr->pos, hero->pos) + c.error) & 4095);
        // This checks the setup and not the kobold: if the error came out wrapped or with the
        // other sign, the cases below would test the wrong side.
        ASSERT_EQ(ai_GetHeadingError(cr, hero), c.error);
        // With CHASE as the previous state the hook sees the attack as newly entered, which is the
        // moment this test is about.
        cny_Creature(cr)->prevState = ais_CHASE;
        cr->area.creature.aiState = ais_ATTACK;
        cr->behave(cr);
        EXPECT_EQ(cr->area.creature.aiState, c.state) << c.error;
        cr->flagsA |= ofa_REMOVED;
    }
}

// A hero 4096 away: the stick leaves at 4096/64 + 4096/32 and bursts at the first wall it touches.
TEST_F(CanyonCreaturesTest, DynamiteFliesByTheDistanceAndBurstsOnTouch)
{
    PlaceHero(4096);
    GameObject* cr = Make("C_DKOBOLD");
    ASSERT_NE(cr, nullptr);
    GameObject* stick = cny_ThrowDynamite(cr, cr->area.creature.creatureType);
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(stick->speed, 192);
    // Fall speed counts downwards, so a negative value sends the stick up into an arc.
    EXPECT_EQ(stick->fallSpeed, -20480);
    EXPECT_EQ(stick->typeMask, 0u) << "harmless in flight";
    // The ground is put well below the stick so that the first update finds it still in the air
    // and leaves it alone.
    stick->ground = stick->pos[1] - 4096;
    cny_UpdateDynamite(stick);
    EXPECT_FALSE(stick->flagsA & ofa_REMOVED);
    stick->flagsA |= ofa_BLOCKED;
    cny_UpdateDynamite(stick);
    EXPECT_TRUE(stick->flagsA & ofa_REMOVED);
    // The harm comes with the burst and not with the throw: the stick is gone and one W_DKOBOLD
    // attack is found.
    EXPECT_EQ(CountAttack("W_DKOBOLD"), 1);
}

TEST_F(CanyonCreaturesTest, MolluskRingHasSixteenDropsEightHarmful)
{
    GameObject* cr = Make("C_MOLLUSK");
    ASSERT_NE(cr, nullptr);
    // The return value counts all the drops made, while the loop below finds the harmful ones by
    // their attack rule. The other eight do not carry it.
    EXPECT_EQ(cny_SpitRing(cr), 16);
    int harmful = 0;
    for (const GameObject& o : gObjectPool)
        if (o.kind && o.attack == rul_FindAttack("W_MOLLUSK")) {
            harmful++;
            EXPECT_EQ(o.typeMask, otm_HARMFUL);
            EXPECT_EQ(o.radius, 409);
            // Comparing with the whole mask requires both bits; a plain truth test would pass with
            // one of them.
            EXPECT_EQ(o.flagsA & 0x1400u, 0x1400u);
        }
    EXPECT_EQ(harmful, 8);
}

TEST_F(CanyonCreaturesTest, W2AfterAWarriorKeepsTheWarriorsRowAndHas100HitPoints)
{
    GameObject* w = Make("C_LIZARDWARRIOR");
    ASSERT_NE(w, nullptr);
    CreatureType* warriorRow = w->area.creature.creatureType;
    CreatureRule* warriorRule = warriorRow->rule;
    // Make is not used here because it would write animation numbers into the new creature's row
    // and blur which row was touched by whom.
    GameObject* w2 = cny_CreateCreature("C_LIZARDW2", kAt, nullptr);
    ASSERT_NE(w2, nullptr);
    EXPECT_EQ(warriorRow->rule, warriorRule);
    // Make wrote this 1 into the warrior's row. If creating a W2 refilled or borrowed that row,
    // the value or the rule pointer checked above would show it.
    EXPECT_EQ(warriorRow->anims[2], 1) << "the warrior's run-time fields stay";
    EXPECT_NE(w2->area.creature.creatureType, warriorRow);
    EXPECT_STREQ(w2->area.creature.creatureType->key, "C_LIZARDW2");
    EXPECT_EQ(w2->area.creature.creatureType->rule, rul_FindCreature("C_LIZARDWAR2"));
    EXPECT_EQ(w2->hitPoints, 100);
    EXPECT_EQ(w2->behave, cny_UpdateLizardW2);
    EXPECT_EQ(w2->typeMask, otm_CREATURE);
    EXPECT_EQ(w2->radius, 819);
}

TEST_F(CanyonCreaturesTest, NoW2WithoutItsRule)
{
    // SetUp has already loaded the full set, so the counts go back to zero to forget C_LIZARDWAR2
    // before the shorter set is loaded.
    gCreatureRuleCount = gAttackRuleCount = 0;
    LoadRules(false);
    // Without its rule the creature is refused with null rather than made with no rule behind it.
    EXPECT_EQ(cny_CreateCreature("C_LIZARDW2", kAt, nullptr), nullptr);
}

// With the pool full every release is skipped and nothing is written through null.
TEST_F(CanyonCreaturesTest, AFullPoolSkipsEveryRelease)
{
    // The creature has to be made first, since it needs a pool slot itself. The loop below then
    // takes the rest until obj_Create returns null.
    GameObject* cr = Make("C_STONEMONSTER");
    ASSERT_NE(cr, nullptr);
    while (obj_Create(okd_SPRITE)) {}
    const CreatureType* row = cr->area.creature.creatureType;
    EXPECT_EQ(cny_ThrowDynamite(cr, row), nullptr);
    EXPECT_EQ(cny_FireLizardMissile(cr, "W_LIZARDWAR"), nullptr);
    EXPECT_EQ(cny_FireCrystal(cr, row), nullptr);
    EXPECT_EQ(cny_SpitRing(cr), 0);
    cny_BurstCrystal(cr);
    // This stick lives on the stack because the pool has no slot left. Its touch flag makes it
    // burst, and it must still end as removed although no blast can be created.
    GameObject stick = {};
    stick.flagsA = ofa_TOUCHING;
    cny_UpdateDynamite(&stick);
    EXPECT_TRUE(stick.flagsA & ofa_REMOVED);
}

// A carried box clears its owner's slot only while the owner still runs the behaviour that made it.
TEST_F(CanyonCreaturesTest, ACarriedBoxReleasesItsOwnersSlot)
{
    GameObject* cr = Make("C_SCORPION");
    ASSERT_NE(cr, nullptr);
    GameObject* box = crt_SpawnHitBox(cr);
    ASSERT_NE(box, nullptr);
    // This local pointer plays the part of the owner's field that remembers its box, so the test
    // can see whether the release cleared it.
    GameObject* slot = box;
    auto* h = reinterpret_cast<CarriedHitBoxArea*>(&box->area);
    h->slot = &slot;
    h->ownerBehave = cny_UpdateScorpion;
    // A changed behaviour means that the owner may no longer be the creature that made the box,
    // and the memory behind the slot may have another use. The box must then leave the slot alone.
    cr->behave = cny_UpdateAnt;
    rgn_ReleaseCarriedHitBox(box);
    EXPECT_EQ(slot, box);
    cr->behave = cny_UpdateScorpion;
    rgn_ReleaseCarriedHitBox(box);
    EXPECT_EQ(slot, nullptr);
}

}   // namespace

namespace {

// The bomber's bomb hangs under it; a dead bomb is forgotten and a new one made, never written through.
TEST_F(CanyonCreaturesTest, BomberCarriesABombAndRenewsALostOne)
{
    GameObject* cr = Make("C_LIZARDBOMBER");
    ASSERT_NE(cr, nullptr);
    CanyonCreatureArea* a = cny_Creature(cr);
    a->creature.aiState = ais_CHASE;
    // The bomb is made by the hook itself during the chase, so companion is not valid before this
    // first call.
    cr->behave(cr);
    GameObject* bomb = a->companion;
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->attack, nullptr) << "no W_LIZARDBOMB in these rules";
    EXPECT_EQ(bomb->typeMask, otm_HARMFUL);
    const i32 y = cr->pos[1];
    cr->behave(cr);
    EXPECT_EQ(bomb->pos[1], y - 1024) << "it hangs under the bomber";
    // The bomb is going: the bomber lets it be and makes a new one.
    bomb->flagsA |= ofa_REMOVED;
    // The bomber is moved far sideways so that a write through the old pointer would shift the old
    // bomb's x and be noticed. The new bomb has to follow the moved position.
    const i32 oldX = bomb->pos[0];
    cr->pos[0] += 4096;
    cr->behave(cr);
    EXPECT_EQ(bomb->pos[0], oldX) << "nothing written through the old bomb";
    ASSERT_NE(a->companion, nullptr);
    EXPECT_NE(a->companion, bomb);
    EXPECT_EQ(a->companion->pos[0], cr->pos[0]);
}

TEST_F(CanyonCreaturesTest, ABomberReleasesItsPilotOnce)
{
    GameObject* cr = Make("C_LIZARDBOMBER");
    ASSERT_NE(cr, nullptr);
    // One chase call is needed so that there is a bomb to drop when the bomber dies.
    cr->area.creature.aiState = ais_CHASE;
    cr->behave(cr);
    GameObject* bomb = cny_Creature(cr)->companion;
    ASSERT_NE(bomb, nullptr);
    auto pilots = [] {
        int n = 0;
        for (const GameObject& o : gObjectPool)
            if (o.kind && o.behave == cny_UpdateLizardPilot) n++;
        return n;
    };
    // The death hook is called twice on purpose: a repeat must not put a second pilot into the
    // world.
    cny_OnBomberDeath(cr);
    cny_OnBomberDeath(cr);
    EXPECT_EQ(pilots(), 1);
    // The bomb is let go and not deleted: it gets a limited life and gravity, so it drops and
    // later runs out.
    EXPECT_EQ(bomb->life, 1920);
    EXPECT_TRUE(bomb->flagsA & ofa_GRAVITY);
}

// Both can be put into ATTACK from outside, and their hooks turn that back into CHASE within the
// same call.
TEST_F(CanyonCreaturesTest, PilotAndDroneNeverAttack)
{
    for (const char* key : { "C_LIZARDPILOT", "C_DRONE" }) {
        GameObject* cr = Make(key);
        ASSERT_NE(cr, nullptr);
        cr->area.creature.aiState = ais_ATTACK;
        cr->behave(cr);
        EXPECT_EQ(cr->area.creature.aiState, ais_CHASE) << key;
        cr->flagsA |= ofa_REMOVED;
    }
}

// Dropped from its bomber, the pilot picks its nearest node again while it falls.
TEST_F(CanyonCreaturesTest, AFallingPilotPicksItsNearestNodeAgain)
{
    // Fall speed is positive downwards, so 512 is a real fall and makes the pilot search for a
    // node afresh. At 0 or while rising at -8192 it keeps the node it is heading for.
    const struct {
        i16 fallSpeed;
        u8 pathState;
    } cases[] = { { 512, aps_NEAREST }, { 0, aps_NODE }, { -8192, aps_NODE } };
    for (const auto& c : cases) {
        GameObject* cr = Make("C_LIZARDPILOT");
        ASSERT_NE(cr, nullptr);
        cr->area.creature.aiState = ais_FLEE;
        cr->area.creature.pathState = aps_NODE;
        cr->fallSpeed = c.fallSpeed;
        cr->behave(cr);
        EXPECT_EQ(cr->area.creature.pathState, c.pathState) << c.fallSpeed;
        cr->flagsA |= ofa_REMOVED;
    }
}

TEST_F(CanyonCreaturesTest, DroneCountsGroupTwoAndClimbs)
{
    GameObject* cr = Make("C_DRONE");
    ASSERT_NE(cr, nullptr);
    cr->area.creature.aiState = ais_CHASE;
    const i32 y = cr->pos[1];
    cr->behave(cr);
    // Drones are counted in group 2, apart from group 1, which the courage test uses for the
    // skeleton.
    EXPECT_EQ(gCreatureCounts[2], 1);
    EXPECT_EQ(cr->pos[1], y + 128);
    EXPECT_EQ(cr->visual.sprite.anim.speed, 128);
}

// Blocked while fleeing, the limulus keeps its turning side until its think timer runs out.
TEST_F(CanyonCreaturesTest, ABlockedLimulusKeepsTurningOneWay)
{
    PlaceHero(2048);
    GameObject* cr = Make("C_LIMULUS");
    ASSERT_NE(cr, nullptr);
    cr->flagsA |= ofa_BLOCKED | ofa_GRAVITY;
    cr->behave(cr);
    // Which side it turns to is not fixed by the test, so the value is kept and the later checks
    // compare against it.
    const u8 mode = cny_Creature(cr)->phase2;
    EXPECT_NE(mode, 0);
    // The block is lifted to show that the turn carries on from the stored side and not from the
    // flag.
    cr->flagsA &= ~ofa_BLOCKED;
    for (int f = 0; f < 5; f++) {
        u16 yaw = cr->yaw;
        cr->behave(cr);
        EXPECT_EQ(cny_Creature(cr)->phase2, mode);
        // The difference is the old yaw minus the new one, so side 1 lowers the yaw by 64 a frame
        // and the other side raises it. Wrapping keeps this right when the yaw passes 0.
        EXPECT_EQ(ai_WrapAngle((int)yaw - cr->yaw), mode == 1 ? 64 : -64);
    }
    // Make set the timer far too high to run out in five frames. At 1 it ends on the next call,
    // which gives up the stored side.
    cr->area.creature.thinkTimer = 1;
    cr->behave(cr);
    EXPECT_EQ(cny_Creature(cr)->phase2, 0);
}

}   // namespace

namespace {

// The beholder fires its ray once at frame 2; the ray lives 2400 ticks ahead of it and ends on touch.
TEST_F(CanyonCreaturesTest, BeholderFiresOneIceRay)
{
    PlaceHero(2048);
    GameObject* cr = Make("C_BEHOLDER");
    ASSERT_NE(cr, nullptr);
    CanyonCreatureArea* a = cny_Creature(cr);
    a->creature.aiState = ais_CHASE;
    cr->behave(cr);
    a->creature.aiState = ais_ATTACK;
    cr->behave(cr);
    EXPECT_EQ(cr->visual.sprite.anim.anim, 1);
    auto rays = [] {
        int n = 0;
        for (const GameObject& o : gObjectPool)
            if (o.kind && !(o.flagsA & ofa_REMOVED) && o.behave == cny_UpdateIceBeam) n++;
        return n;
    };
    cr->visual.sprite.anim.frame = 2;
    // The second call at the same frame must not fire again, which is why one ray is expected
    // after two calls.
    cr->behave(cr);
    cr->behave(cr);
    ASSERT_EQ(rays(), 1);
    GameObject* ray = nullptr;
    for (GameObject& o : gObjectPool)
        if (o.kind && o.behave == cny_UpdateIceBeam) ray = &o;
    ASSERT_NE(ray, nullptr);
    EXPECT_EQ(ray->life, 2400);
    EXPECT_EQ(ray->yaw, cr->yaw);
    EXPECT_EQ(ray->contactMask, otm_HERO) << "it touches the hero";
    EXPECT_EQ(ray->flagsA & 0x5400u, 0x5400u);
    // An update without contact must leave the ray alive, so that its end below can be put down to
    // the touch flag.
    cny_UpdateIceBeam(ray);
    EXPECT_FALSE(ray->flagsA & ofa_REMOVED);
    ray->flagsA |= ofa_TOUCHING;
    cny_UpdateIceBeam(ray);
    EXPECT_TRUE(ray->flagsA & ofa_REMOVED);
    cr->visual.sprite.anim.anim = 0;
    cr->behave(cr);
    EXPECT_EQ(a->creature.aiState, ais_CHASE);
}

}   // namespace

namespace {

// Takes a mage through a chase call, the attack entry and frame 1 of the swing, then returns the
// spell it holds as companion. The hero must be placed before the mage is made.
GameObject* CastingMage(CanyonCreaturesTest*, GameObject* cr)
{
    CanyonCreatureArea* a = cny_Creature(cr);
    a->creature.aiState = ais_CHASE;
    cr->behave(cr);
    a->creature.aiState = ais_ATTACK;
    cr->behave(cr);
    cr->visual.sprite.anim.frame = 1;
    cr->behave(cr);
    return a->companion;
}

// The spell's beam reaches the hero's spot, rings out with its shock wave and ends; the mage casts once.
TEST_F(CanyonCreaturesTest, MageSpellRunsBeamRingAndEnd)
{
    PlaceHero(4096);
    GameObject* cr = Make("C_LIZARDMAGE");
    ASSERT_NE(cr, nullptr);
    GameObject* spell = CastingMage(this, cr);
    ASSERT_NE(spell, nullptr);
    cr->behave(cr);
    int spells = 0;
    for (const GameObject& o : gObjectPool)
        if (o.kind && o.behave == cny_UpdateMageSpell) spells++;
    EXPECT_EQ(spells, 1);
    EXPECT_EQ(cr->visual.sprite.anim.speed, 10);
    // The spell keeps its phase in the first byte of its area: 0 while the beam travels, 1 during
    // the ring and 3 once it has finished.
    const u8* phase = reinterpret_cast<const u8*>(&spell->area);
    // The frame limit here and in the loops below makes a spell that never moves on fail the test
    // instead of hanging it.
    for (int f = 0; f < 30 && *phase == 0; f++) cny_UpdateMageSpell(spell);
    EXPECT_EQ(*phase, 1);
    EXPECT_EQ(spell->pos[2], hero->pos[2]);
    cny_UpdateMageSpell(spell);
    EXPECT_TRUE(spell->typeMask & otm_HARMFUL);
    // Starts at 1 because the update just above was already a frame of the ring.
    int ringFrames = 1;
    for (; ringFrames < 200 && *phase == 1; ringFrames++) cny_UpdateMageSpell(spell);
    // A green spark every 24 ticks of the ring: two in three frames.
    int sparks = 0;
    // Sparks have no update function to go by, so they are told apart by colour, size and speeds.
    // A change to any of these in the spell has to be made here too.
    for (const GameObject& o : gObjectPool)
        if (o.kind == okd_SPRITE && o.colour[0] == 0 && o.colour[1] == 255 && o.colour[2] == 0 && o.scale[0] == 64 &&
            o.speed == 64 && o.fallSpeed == 128)
            sparks++;
    // With 16 ticks a frame, three frames make 48 ticks and so two sparks; the integer division
    // drops a spark that is not yet due.
    EXPECT_EQ(sparks, ringFrames * 16 / 24);
    for (int f = 0; f < 200 && *phase < 3; f++) cny_UpdateMageSpell(spell);
    EXPECT_EQ(*phase, 3);
    // The mage clears up after its spell: on seeing phase 3 it forgets the companion, and
    // attackPhase 2 marks the cast as finished.
    cny_UpdateLizardMage(cr);
    EXPECT_EQ(cny_Creature(cr)->companion, nullptr);
    EXPECT_TRUE(spell->flagsA & ofa_REMOVED);
    EXPECT_EQ(cny_Creature(cr)->attackPhase, 2);
}

TEST_F(CanyonCreaturesTest, AnEndedSwingOrDeathCutsTheSpellShort)
{
    // The first pass ends the swing by leaving the attack animation, the second calls the death
    // hook. Either way the unfinished spell must be removed and the mage's pointer to it cleared,
    // or it would be left dangling.
    for (int death = 0; death < 2; death++) {
        GameObject* cr = Make("C_LIZARDMAGE");
        ASSERT_NE(cr, nullptr);
        GameObject* spell = CastingMage(this, cr);
        ASSERT_NE(spell, nullptr);
        if (death) {
            cny_OnMageDeath(cr);
        } else {
            cr->visual.sprite.anim.anim = 0;
            cr->behave(cr);
            EXPECT_EQ(cr->area.creature.aiState, ais_CHASE);
        }
        EXPECT_TRUE(spell->flagsA & ofa_REMOVED) << death;
        EXPECT_EQ(cny_Creature(cr)->companion, nullptr) << death;
        cr->flagsA |= ofa_REMOVED;
    }
}

}   // namespace
