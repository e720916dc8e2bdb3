// The big ape of the written sample map 9 and Arcan of map 6: the ape's zones choose its punch or
// its throw, a coconut the pool cannot give still counts, at most two apes come to its call, and its
// corpse lies in the last frame of its fall when the map is entered again.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "render/model.h"
#include "render/modeldraw.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "tests/regions/ruins_sample_fixture.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

// The scan goes in pool order and returns the first match. A record of kind 0 is free, and a
// removed one can still hold its old behaviour, so both are passed over.
GameObject* Find(void (*behave)(GameObject*))
{
    for (GameObject& o : gObjectPool)
        if (o.kind && !(o.flagsA & ofa_REMOVED) && o.behave == behave) return &o;
    return nullptr;
}

int Count(void (*behave)(GameObject*))
{
    int n = 0;
    for (const GameObject& o : gObjectPool) n += o.kind && !(o.flagsA & ofa_REMOVED) && o.behave == behave;
    return n;
}

class RuinsBigApeTest : public RuinsSampleTest {
protected:
    GameObject* ape = nullptr;
    void SetUp() override
    {
        RuinsSampleTest::SetUp();
        mth_SeedRand();
    }
    void TearDown() override
    {
        // The draw hook, the vertex capture and last frame's counts are globals that outlive the
        // fixture; left set, they would reach into the next test.
        ren_SetDrawHook(nullptr);
        rgn_SetVertexCapture(nullptr);
        std::memset(gCreatureCountsLast, 0, sizeof gCreatureCountsLast);
        RuinsSampleTest::TearDown();
    }
    // A failed ASSERT returns from this helper alone, so the tests check HasFatalFailure after the
    // call before they touch the ape.
    void EnterOrbTemple()
    {
        Enter(9);
        if (HasFatalFailure()) return;
        ape = Find(rui_UpdateBigApe);
        ASSERT_NE(ape, nullptr);
    }
    // The hero there, and the camera on him: what is near him takes part in the frame.
    static void PlaceHero(i32 x, i32 z)
    {
        // The previous position moves along with the position, so the jump does not look like a
        // step the hero walked. His height stays as it was.
        gHeroObject->pos[0] = gHeroObject->prevPos[0] = gCameraFocus[0] = x;
        gHeroObject->pos[2] = gHeroObject->prevPos[2] = gCameraFocus[2] = z;
    }
    // The zone's middle and a point in it outside the smaller one.
    static void ZoneSpots(i32 middle[2], i32 outer[2])
    {
        const TriggerZone* b = trg_FindZone("_BIGAPEATTACKB");
        const TriggerZone* a = trg_FindZone("_BIGAPEATTACKA");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        middle[0] = (a->min[0] + a->max[0]) / 2, middle[1] = (a->min[2] + a->max[2]) / 2;
        // Half way between the far x edges of the two zones: with edges at 10 and 20 the point is
        // 15, past the smaller zone and still in the wide one.
        outer[0] = (a->max[0] + b->max[0]) / 2, outer[1] = middle[1];
    }
};

TEST_F(RuinsBigApeTest, OnMapNineItStandsWithItsSixAnimationsAndTwoHands)
{
    EnterOrbTemple();
    if (HasFatalFailure()) return;
    for (i8 a : gBigApe.anims) EXPECT_GE(a, 0);
    EXPECT_EQ(gBigApe.capture.count, BIGAPE_HANDS);
    EXPECT_EQ(ape->visual.animated.requestedAnim, gBigApe.anims[bga_STAND]);
    EXPECT_EQ(ape->range, 26624);
    // The lookup of a name that does not exist gives the "not found" result, whatever its value,
    // to compare with.
    EXPECT_NE(ren_FindModel("COCONUT"), ren_FindModel("NO SUCH MODEL")) << "its coconut has a model";
}

// In both zones it punches; in the wide one alone it throws, and its coconut flies at the hero.
TEST_F(RuinsBigApeTest, InBothZonesItPunchesInTheWideOneAloneItThrows)
{
    EnterOrbTemple();
    if (HasFatalFailure()) return;
    i32 middle[2], outer[2];
    ZoneSpots(middle, outer);
    if (HasFatalFailure()) return;
    const struct {
        const i32* at;
        u8 attack;
        int anim;
    } cases[] = { { middle, 2, bga_BATTACK }, { outer, 1, bga_ATTACK } };
    for (const auto& c : cases) {
        PlaceHero(c.at[0], c.at[1]);
        // The first case leaves an attack running. Attack 0, a timer run out and the standing
        // animation, both asked for and playing, let the ape choose afresh.
        gBigApe.attack = 0;
        gBigApe.attackTimer = -1;
        ape->visual.animated.requestedAnim = gBigApe.anims[bga_STAND];
        ape->visual.animated.playingAnim = gBigApe.anims[bga_STAND];
        rui_UpdateBigApe(ape);
        EXPECT_EQ(gBigApe.attack, c.attack);
        EXPECT_EQ(ape->visual.animated.requestedAnim, gBigApe.anims[c.anim]);
    }
    // The throw through to its coconut.
    bool thrown = false;
    // The case of the wide zone comes last in the table, so the ape is in its throw here. The 600
    // frames only bound the wait.
    for (int f = 0; f < 600 && !thrown; f++) {
        obj_UpdateAll();
        thrown = Find(rui_UpdateCoconut) != nullptr;
    }
    EXPECT_TRUE(thrown);
}

TEST_F(RuinsBigApeTest, ACoconutThePoolCannotGiveStillCountsAsThrown)
{
    EnterOrbTemple();
    if (HasFatalFailure()) return;
    // The throw is set up at its keyframe 5 with nothing fired yet, the moment at which the
    // coconut should leave the hand.
    gBigApe.attack = 1;
    gBigApe.fired = 0;
    ape->visual.animated.requestedAnim = gBigApe.anims[bga_ATTACK];
    ape->visual.animated.keyframe = 5;
    // Objects are made until the pool gives null, so the coconut's own creation must fail.
    std::vector<GameObject*> filler;
    while (GameObject* o = obj_Create(okd_PLAIN)) filler.push_back(o);
    rui_UpdateBigApe(ape);
    // The throw is marked as fired although no coconut came, so it is not tried again on later
    // frames of the same throw.
    EXPECT_EQ(gBigApe.fired, 1);
    EXPECT_EQ(Count(rui_UpdateCoconut), 0);
}

TEST_F(RuinsBigApeTest, AtMostTwoApesComeAndOnlyWhileTheHeroIsNearTheirPoint)
{
    EnterOrbTemple();
    if (HasFatalFailure()) return;
    // The apes' point is reckoned from where the big ape stands; the third case puts the hero
    // 30000 away from it.
    const i32 spot[2] = { ape->pos[0] + 6144, ape->pos[2] - 10240 };
    const CreatureRule* rule = rul_FindCreature("R_BIGAPE");
    ASSERT_NE(rule, nullptr);
    const struct {
        i32 dz;
        int counted, made;
    } cases[] = { { 0, 2, 0 }, { 0, 1, 1 }, { 30000, 0, 0 }, { 0, 0, 1 } };
    for (const auto& c : cases) {
        PlaceHero(spot[0], spot[1] - c.dz);
        // The long attack timer keeps the ape from starting an attack, while the call for apes is
        // due at once.
        gBigApe.attackTimer = 30000;
        gBigApe.apeTimer = -1;
        gCreatureCountsLast[RUI_COUNT_APE] = c.counted;
        // Apes made by an earlier case are still in the pool, so the difference is compared: the
        // last case starts with the one from the second.
        const int before = Count(rui_UpdateApe);
        rui_UpdateBigApe(ape);
        EXPECT_EQ(Count(rui_UpdateApe) - before, c.made) << c.counted << " " << c.dz;
        // A call that brings an ape starts the wait again, one frame of 16 ticks already taken
        // off. A refused one leaves the timer run out, so it can come as soon as there is room.
        if (c.made)
            EXPECT_EQ(gBigApe.apeTimer, rule->thinkTime - 16);
        else
            EXPECT_LT(gBigApe.apeTimer, 0);
    }
}

TEST_F(RuinsBigApeTest, EnteredAgainAfterItsDeathItLiesInTheLastFrameOfItsFall)
{
    EnterOrbTemple();
    if (HasFatalFailure()) return;
    PlaceHero(ape->pos[0] + 12288, ape->pos[2] + 12288);
    // With one hit point left, the single blow kills it; the story bit is then awaited over whole
    // frames.
    ape->hitPoints = 1;
    AttackRule* blow = rul_FindAttack("W_BIGAPE");
    ASSERT_NE(blow, nullptr);
    obj_ApplyHit(ape, nullptr, blow, 40960, 0);
    for (int f = 0; f < 600 && !(gRuinsState.story & rsb_BIG_APE); f++) obj_UpdateAll();
    EXPECT_TRUE(gRuinsState.story & rsb_BIG_APE);
    // Going to another map and back has map 9 set up anew, so the corpse found below comes from
    // the entry and not from the fight.
    Enter(11);
    if (HasFatalFailure()) return;
    Enter(9);
    if (HasFatalFailure()) return;
    obj_UpdateAll();
    GameObject* corpse = nullptr;
    // The corpse has no behaviour, so Find cannot look for it; its removal hook tells it apart.
    for (GameObject& o : gObjectPool)
        if (o.kind == okd_ANIMATED && o.onRemove == rui_OnBigApeRemoved) corpse = &o;
    ASSERT_NE(corpse, nullptr);
    EXPECT_FALSE(corpse->flagsA & ofa_REMOVED);
    EXPECT_EQ(corpse->behave, nullptr);
    EXPECT_EQ(corpse->visual.animated.requestedAnim, gBigApe.anims[bga_DIE]);
    EXPECT_EQ(corpse->visual.animated.keyframe, 7);
    EXPECT_EQ(corpse->radius, 0);
}

TEST_F(RuinsBigApeTest, WithoutItsRuleThereIsNoBigApe)
{
    EnterOrbTemple();
    if (HasFatalFailure()) return;
    CreatureRule* rule = rul_FindCreature("R_BIGAPE");
    // One changed letter hides the rule from the lookup. The check below is an EXPECT, so the
    // letter is put back even when it fails.
    rule->name[0] = 'X';
    const i32 at[3] = { 20480, 1024, 20480 };
    EXPECT_EQ(crt_Create("R_BIGAPE", at, "STAND"), nullptr);
    rule->name[0] = 'R';
}

TEST_F(RuinsBigApeTest, ArcanSitsUntilAScriptGivesHimHisSecondPose)
{
    Enter(6);
    if (HasFatalFailure()) return;
    GameObject* arcan = Find(rui_UpdateArcan);
    ASSERT_NE(arcan, nullptr);
    const int set = ren_FindAnimSet("ARCAN");
    // A reference into the object's own area: the pose written through it below is what Arcan's
    // update reads.
    ArcanArea& a = *rui_Arcan(arcan);
    EXPECT_EQ(a.pose, ren_FindAnim(set, "ARCAN_SIT"));
    EXPECT_EQ(a.secondPose, ren_FindAnim(set, "ARCAN_FREEZED"));
    // Needed beside the comparison above, since two failed lookups would also be equal.
    EXPECT_GE(a.secondPose, 0);
    // This assignment does the script's part; the update then has to ask for the new pose.
    a.pose = a.secondPose;
    rui_UpdateArcan(arcan);
    EXPECT_EQ(arcan->visual.animated.requestedAnim, a.secondPose);
    EXPECT_EQ(arcan->visual.animated.animSpeed, 4);
}

}   // namespace
