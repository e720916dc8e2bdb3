// The toad in the sample lair (map 28): its boss table, its choice of attacks, the bee basket, the hits
// it does not see while the bees swarm, a whole fight to its death and the corpse that stays.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/forest/forest.h"
#include "render/model.h"
#include "render/modeldraw.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "tests/regions/forest_load_fixture.h"
#include "tools/forest_writer.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/timer.h"
#include "world/verbs.h"

namespace {

class ForestToadTest : public ForestLoadTest {
protected:
    void SetUp() override
    {
        ForestLoadTest::SetUp();
        mth_SeedRand();
    }
    void TearDown() override
    {
        ren_SetDrawHook(nullptr);
        ForestLoadTest::TearDown();
    }
    // The lair, and the save hint answered with no: the toad comes.
    GameObject* EnterLair()
    {
        RegionLoadTest::Enter(4, 28, 0);
        frs_HandleWalkIn("W_SAVEHINT");
        frs_SaveHintAnswer(-1);
        return frs_ToadHeld(gToadFight.toad);
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; i++) {
            obj_UpdateAll();
            ai_Update();
            tim_Update();
        }
    }
};

TEST_F(ForestToadTest, TheBossTableHoldsTheToadAndItsFourPartsAndEnds)
{
    const struct {
        const char* key;
        CreatureCreateHook create;
        void (*behave)(GameObject*);
    } rows[] = { { "F_ASQKROETE", frs_CreateToad, frs_UpdateToad },
                 { "F_KROETEKNUBBEL", frs_CreateToadKnob, nullptr },
                 { "F_KROETEZUNGE", frs_CreateTongue, nullptr },
                 { "F_KROETEZUNGED", frs_CreateDeadTongue, nullptr },
                 { "F_SCHLEIM", frs_CreateSlime, nullptr } };
    const CreatureType* t = frs_GetBossTable();
    for (const auto& r : rows) {
        EXPECT_STREQ(t->key, r.key);
        EXPECT_EQ(t->model, nullptr) << r.key;
        EXPECT_EQ(t->prepare, nullptr) << r.key;
        EXPECT_EQ(t->create, r.create) << r.key;
        EXPECT_EQ(t->behave, r.behave) << r.key;
        t++;
    }
    EXPECT_EQ(t->key, nullptr);
}

// The save hint's yes leaves saving allowed for the menu it opens, its no forbids it; the toad comes
// either way.
TEST_F(ForestToadTest, TheSaveHintsYesAllowsSavingOverTheToadsComing)
{
    RegionLoadTest::Enter(4, 28, 0);
    if (HasFatalFailure()) return;
    for (int answer : { 1, -1 }) {
        frs_SaveHintAnswer(answer);
        EXPECT_NE(frs_ToadHeld(gToadFight.toad), nullptr) << answer;
        EXPECT_EQ(gSaveAllowed, answer == 1 ? 1u : 0u) << answer;
    }
    gGameMode = mode_PLAY;
}

// The hint's answer routine runs again as the box its answer leads to closes ("No" after the
// question): the toad comes once, not a second one beside it.
TEST_F(ForestToadTest, TheSaveHintsFollowUpBringsNoSecondToad)
{
    RegionLoadTest::Enter(4, 28, 0);
    if (HasFatalFailure()) return;
    for (int answer : { -1, -1 }) frs_SaveHintAnswer(answer);
    int toads = 0;
    for (const GameObject& o : gObjectPool) toads += o.kind && !(o.flagsA & ofa_REMOVED) && o.behave == frs_UpdateToad;
    EXPECT_EQ(toads, 1);
}

// The hero steps into the other arena's zone while an attack runs: the attack still ends, so the
// toad leaps away to that arena instead of standing stuck with its code.
TEST_F(ForestToadTest, AnAttackEndsWhenTheArenaChangesUnderIt)
{
    GameObject* toad = EnterLair();
    if (HasFatalFailure()) return;
    ASSERT_NE(toad, nullptr);
    ToadFight& f = gToadFight;
    Frames(1);
    f.phase = 1, f.onGround = 1, f.code = 4, f.arena = 1;
    toad->fallSpeed = 0;
    frs_SetQuackZone(2);
    Frames(90);
    EXPECT_EQ(f.code, 0) << "the wink never ends";
    EXPECT_EQ(f.phase, 0);
    Frames(300);
    EXPECT_EQ(f.arena, 2) << "it leaps away to the other arena";
}

// Each part placed on the map keeps its rule in its row; the dead tongue shares the tongue's.
TEST_F(ForestToadTest, EachPartStoresItsRuleInItsRow)
{
    GameObject* toad = EnterLair();
    if (HasFatalFailure()) return;
    ASSERT_NE(toad, nullptr);
    const CreatureType* t = frs_GetBossTable();
    const char* const rules[] = { "F_EB_POISONER", "F_EB_KNUBBEL", "F_EB_ZUNGE", nullptr, "F_EB_SCHLEIM" };
    for (int i = 0; i < 5; i++) {
        if (!rules[i]) continue;
        EXPECT_EQ(t[i].rule, rul_FindCreature(rules[i])) << rules[i];
    }
    GameObject* dead = frs_ToadHeld(gToadFight.deadTongue);
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(dead->area.creature.creatureType, &t[2]);
    EXPECT_EQ(dead->attack, nullptr);
    EXPECT_EQ(frs_ToadHeld(gToadFight.knob)->attack, rul_FindAttack("W_EB_KNUBBEL"));
}

// 401 hit points choose from 0..3, 400 from 0..6; with three jellyfish alive a volley becomes the
// poison, or the tongue while the slime is out.
TEST_F(ForestToadTest, TheAttackFollowsTheHitPointsAndTheJellyfishAlive)
{
    const struct {
        int hp, jellies, slime;
        std::set<int> codes;
    } cases[] = {
        { 401, 0, 0, { 0, 1, 2, 3 } },    { 400, 0, 0, { 0, 1, 2, 3, 4, 5, 6 } },
        { 401, 3, 0, { 0, 1, 2, 6 } },    { 401, 3, 1, { 0, 1, 2 } },
        { 400, 3, 1, { 0, 1, 2, 4, 5 } }, { 1001, 0, 0, { 5 } },
        { 1001, 2, 0, { 2, 6 } },         { 1001, 2, 1, { 2, -1 } },
    };
    for (const auto& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 400; i++) seen.insert(frs_ChooseToadAttack(c.hp, c.jellies, c.slime));
        EXPECT_EQ(seen, c.codes) << c.hp << " hit points, " << c.jellies << " jellyfish, slime " << c.slime;
    }
}

TEST_F(ForestToadTest, WithoutItsRuleThereIsNoToad)
{
    EnterLair();
    if (HasFatalFailure()) return;
    ASSERT_NE(frs_ToadHeld(gToadFight.toad), nullptr) << "the sample's rule gives a toad";
    CreatureRule* rule = rul_FindCreature("F_EB_POISONER");
    ASSERT_NE(rule, nullptr);
    rule->name[0] = 'X';
    const i32 at[3] = { 90112, 1024, 10240 };
    EXPECT_EQ(crt_Create("F_ASQKROETE", at, "STAND"), nullptr);
    rule->name[0] = 'F';
}

// The first three hits on the basket start a swarm each; the fourth drops it and nothing swarms again.
TEST_F(ForestToadTest, TheFourthHitDropsTheBasket)
{
    GameObject* toad = EnterLair();
    if (HasFatalFailure()) return;
    ASSERT_NE(toad, nullptr);
    frs_UpdateToad(toad);
    GameObject* basket = frs_ToadHeld(gToadFight.basket);
    ASSERT_NE(basket, nullptr);
    ASSERT_EQ(basket->behave, frs_UpdateBeeBasket);
    for (int hit = 1; hit <= 4; hit++) {
        gToadFight.beesActive = 0;
        basket->flagsA |= ofa_TOUCHING;
        frs_UpdateBeeBasket(basket);
        basket->flagsA &= ~ofa_TOUCHING;
        EXPECT_EQ(gToadFight.releases, hit);
        EXPECT_EQ(gToadFight.beesActive, hit < 4 ? 1 : 0) << hit;
    }
    EXPECT_EQ(basket->behave, nullptr);
    EXPECT_TRUE(basket->flagsA & ofa_GRAVITY);
    frs_UpdateToad(toad);
    EXPECT_EQ(basket->behave, nullptr) << "a dropped basket is not set up again";
}

// Without bees the tongue grows to its full length, shrinks, and once retracted its length is 1.
TEST_F(ForestToadTest, TheTongueGrowsShrinksAndRetracts)
{
    GameObject* toad = EnterLair();
    if (HasFatalFailure()) return;
    ASSERT_NE(toad, nullptr);
    ToadFight& f = gToadFight;
    f.onGround = 1, f.phase = 1, f.code = 1;
    int longest = 0;
    bool shrank = false;
    for (int i = 0; i < 900 && f.code == 1; i++) {
        Frames(1);
        longest = std::max(longest, f.tongueLength);
        shrank |= f.tonguePhase == 1 && f.tongueLength < 1536;
    }
    EXPECT_EQ(longest, 1536);
    EXPECT_TRUE(shrank);
    EXPECT_EQ(f.code, 0);
    EXPECT_EQ(f.tonguePhase, 0);
    EXPECT_EQ(f.tongueLength, 1);
    EXPECT_EQ(frs_ToadHeld(f.tongue)->scale[1], 1);
}

// A hit while the bees swarm is seen on the first frame after they settle.
TEST_F(ForestToadTest, HitsAreUnseenWhileTheBeesSwarm)
{
    GameObject* toad = EnterLair();
    if (HasFatalFailure()) return;
    ASSERT_NE(toad, nullptr);
    ToadFight& f = gToadFight;
    f.onGround = 1, f.phase = 1, f.attacking = 1, f.beesActive = 1;
    const int before = f.snapshot;
    toad->hitPoints = u16(before - 7);
    frs_UpdateToad(toad);
    EXPECT_EQ(f.snapshot, before);
    EXPECT_EQ(f.phase, 1);
    f.beesActive = 0;
    f.code = 0, f.tongueAtBasket = 0;
    frs_UpdateToad(toad);
    EXPECT_EQ(f.snapshot, before - 7);
    EXPECT_EQ(f.phase, 0) << "the toad leaps away";
}

// The whole fight on the sample map: the toad waits, leaps into the first arena and lands, turns and
// attacks; a hit on the basket brings the tongue to it and its hit boxes; at no hit points it dies, and
// its corpse stays on the last frame of its death while the end begins.
TEST_F(ForestToadTest, OnItsMapTheToadLeapsInFightsAndDiesLeavingItsCorpse)
{
    GameObject* toad = EnterLair();
    if (HasFatalFailure()) return;
    ASSERT_NE(toad, nullptr);
    for (ToadHeld* part : { &gToadFight.knob, &gToadFight.tongue, &gToadFight.deadTongue, &gToadFight.slime })
        EXPECT_NE(frs_ToadHeld(*part), nullptr) << "the map's parts are kept";
    int jellies = 0;
    for (const ToadHeld& j : gToadFight.jellies) jellies += frs_ToadHeld(j) != nullptr;
    EXPECT_EQ(jellies, TOAD_JELLIES);
    EXPECT_EQ(gToadFight.capture.count, 4) << "four marked vertices";
    bool landed = false, attacked = false;
    for (int f = 0; f < 300 && !attacked; f++) {
        Frames(1);
        landed |= gToadFight.onGround == 1;
        attacked |= gToadFight.attacking == 1;
    }
    EXPECT_TRUE(landed);
    EXPECT_TRUE(attacked);
    EXPECT_LT(obj_FlatDistance(toad->pos, std::array<i32, 3>{ 53248, 0, 47104 }.data()), 8192) << "in arena 1";
    // The bees: the tongue strikes the basket and its boxes come out.
    GameObject* basket = frs_ToadHeld(gToadFight.basket);
    ASSERT_NE(basket, nullptr);
    basket->flagsA |= ofa_TOUCHING;
    frs_UpdateBeeBasket(basket);
    basket->flagsA &= ~ofa_TOUCHING;
    bool boxes = false;
    for (int f = 0; f < 600 && !boxes; f++) {
        Frames(1);
        for (const ToadHeld& b : gToadFight.boxes) boxes |= frs_ToadHeld(b) != nullptr;
    }
    EXPECT_TRUE(boxes) << "the tongue stuck at the basket";
    GameObject* box = nullptr;
    for (const ToadHeld& b : gToadFight.boxes)
        if (!box) box = frs_ToadHeld(b);
    ASSERT_NE(box, nullptr);
    const int hp = toad->hitPoints;
    gToadFight.boxCooldown = 0;
    box->flagsA |= ofa_TOUCHING;
    frs_UpdateTongueHitBox(box);
    EXPECT_LT(toad->hitPoints, hp);
    EXPECT_GE(hp - toad->hitPoints, 5);
    // Its end.
    for (int f = 0; f < 2000 && gToadFight.beesActive; f++) Frames(1);
    toad->hitPoints = 0;
    for (int f = 0; f < 600 && !(toad->flagsA & ofa_DEAD); f++) Frames(1);
    ASSERT_TRUE(toad->flagsA & ofa_DEAD);
    EXPECT_EQ(gModelDrawHook, nullptr);
    EXPECT_EQ(frs_ToadHeld(gToadFight.tongue), nullptr);
    Frames(300);
    EXPECT_NE(toad->kind, 0) << "the corpse stays";
    EXPECT_FALSE(toad->flagsA & ofa_REMOVED);
    EXPECT_EQ(toad->behave, nullptr);
    EXPECT_EQ(toad->typeMask, 0u);
    const ModelAnimState& m = toad->visual.animated;
    EXPECT_EQ(m.playingAnim, i8(ren_FindAnim(m.model, "KROETE_DIE")));
    EXPECT_EQ(m.keyframe, 3) << "its last frame";
}

// Without its knob, tongue, slime and basket, and with a full pool, every attack runs and the toad
// dies: each step skips what is missing.
TEST_F(ForestToadTest, APartTheMapLacksOrAJellyfishThePoolRefusesIsSkipped)
{
    GameObject* toad = EnterLair();
    if (HasFatalFailure()) return;
    ASSERT_NE(toad, nullptr);
    ToadFight& f = gToadFight;
    for (ToadHeld* part : { &f.knob, &f.tongue, &f.deadTongue, &f.slime })
        if (GameObject* o = frs_ToadHeld(*part)) o->flagsA |= ofa_REMOVED;
    if (GameObject* b = obj_FindByName("BEEBASKET", 0)) b->flagsA |= ofa_REMOVED;
    Frames(1);
    std::vector<GameObject*> filler;
    while (GameObject* o = obj_Create(okd_LOGIC)) filler.push_back(o);
    for (int code = 1; code <= 6; code++) {
        f.onGround = 1, f.phase = 1, f.code = u8(code), f.sub = 0, f.animEnded = 1, f.jellyDropTimer = 1440;
        f.beesActive = code == 1;
        for (int i = 0; i < 120; i++) frs_UpdateToad(toad);
    }
    EXPECT_EQ(frs_ToadHeld(f.slime), nullptr);
    toad->hitPoints = 0;
    f.beesActive = 0, f.onGround = 1;
    frs_UpdateToad(toad);
    EXPECT_TRUE(toad->flagsA & ofa_DEAD);
    for (GameObject* o : filler) o->flagsA |= ofa_REMOVED;
}

// A second visit's placements are the fight's parts: what the first visit held is dropped.
TEST_F(ForestToadTest, ASecondVisitHoldsItsOwnParts)
{
    GameObject* first = EnterLair();
    if (HasFatalFailure()) return;
    ASSERT_NE(first, nullptr);
    const u32 oldKnob = gToadFight.knob.serial;
    gForceMapReload = 1;
    RegionLoadTest::Enter(4, 28, 0);
    if (HasFatalFailure()) return;
    GameObject* toad = frs_ToadHeld(gToadFight.toad);
    ASSERT_NE(toad, nullptr) << "after the save hint the toad is there on entry";
    EXPECT_EQ(toad->behave, frs_UpdateToad);
    GameObject* knob = frs_ToadHeld(gToadFight.knob);
    ASSERT_NE(knob, nullptr);
    EXPECT_NE(gToadFight.knob.serial, oldKnob);
    EXPECT_EQ(knob->area.creature.creatureType, &frs_GetBossTable()[1]);
    for (ToadHeld* part : { &gToadFight.tongue, &gToadFight.deadTongue, &gToadFight.slime })
        EXPECT_NE(frs_ToadHeld(*part), nullptr);
    Frames(10);
}

}   // namespace
