// The second wyrm: its ten parts, the chain's spacing (1024 only in the very first frame), segment 6's
// bend and the head's turn within 256 of it, its hiding, its jaw, and a creation short of records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/regions/volcano_wyrm_fixture.h"

namespace {

using namespace wyrm_fixture;

class VolcanoWyrm2Test : public VolcanoWyrmTest {
protected:
    void SetUp() override
    {
        VolcanoWyrmTest::SetUp();
        gVolcanoWyrm2Parts = {};   // as at the start of the program
    }
    void TearDown() override
    {
        gVolcanoWyrm2Parts = {};
        VolcanoWyrmTest::TearDown();
    }
    static GameObject* Make() { return vlc_CreateCreature("V_WYRM2", kAt, nullptr); }
    static GameObject* P(int i) { return gVolcanoWyrm2Parts.parts[i]; }
};

TEST_F(VolcanoWyrm2Test, TheChainIsLaidAt1024OnlyInTheVeryFirstFrame)
{
    GameObject* root = Make();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->creatureId, 0xFFFF);
    EXPECT_EQ(gVolcanoWyrm2Parts.count, 10);
    EXPECT_EQ(P(7)->name, std::string("WYRM_HEAD"));
    EXPECT_EQ(vlc_GetCreatureTable()[20].rule, rul_FindCreature("V_WYRM_EAR")) << "the row holds the ears' rule last";
    root->behave(root);
    EXPECT_EQ(root->pos[1], 14848);
    EXPECT_EQ(std::abs(P(1)->pos[2] - root->pos[2]), 1024);
    root->behave(root);
    EXPECT_EQ(std::abs(P(1)->pos[2] - root->pos[2]), 2048);
    vlc_RemoveWyrm2Parts();
    GameObject* again = Make();
    ASSERT_NE(again, nullptr);
    again->behave(again);
    EXPECT_EQ(std::abs(P(1)->pos[2] - again->pos[2]), 2048) << "a later wyrm starts at 2048";
}

// With the hero behind it, only segment 6 bends (at most 4 a step) and the head stays within 256 of it.
TEST_F(VolcanoWyrm2Test, OnlySegmentSixBendsAndTheHeadStaysWithin256OfIt)
{
    GameObject* root = Make();
    ASSERT_NE(root, nullptr);
    hero->pos[0] = kAt[0] + 3000, hero->pos[2] = kAt[2] - 20000;
    VolcanoWyrm2Parts& w = gVolcanoWyrm2Parts;
    for (int frame = 0; frame < 300; frame++) {
        const i16 before = w.offsets[5];
        root->behave(root);
        EXPECT_LE(std::abs(w.offsets[5] - before), 4);
        for (int i = 0; i < 5; i++) EXPECT_EQ(w.offsets[i], 0);
        EXPECT_LE(std::abs(ai_WrapAngle(P(7)->yaw - P(6)->yaw)), 256 + 32) << frame;
    }
    EXPECT_NE(w.offsets[5], 0);
    EXPECT_GE(std::abs(ai_WrapAngle(P(7)->yaw - P(6)->yaw)), 200) << "turned as far as it may";
}

TEST_F(VolcanoWyrm2Test, HiddenAllPartsAreUndrawnAndTheJawFollowsItsFlag)
{
    GameObject* root = Make();
    ASSERT_NE(root, nullptr);
    root->behave(root);
    for (int i = 0; i < 10; i++) EXPECT_TRUE(P(i)->flagsA & ofa_NODRAW) << i;
    EXPECT_TRUE(P(7)->flagsA & ofa_WALKING);
    EXPECT_EQ(root->yaw, 2048);
    gVolcanoWyrm2Parts.visible = 1;
    root->behave(root);
    for (int i = 0; i < 10; i++) EXPECT_FALSE(P(i)->flagsA & ofa_NODRAW) << i;
    GameObject* head = P(7);
    gVolcanoWyrm2Parts.jawOpen = 1;
    head->visual.animated.phase = 512;
    head->behave(head);
    EXPECT_EQ(head->visual.animated.phase, 512);
    EXPECT_FALSE(head->flagsA & ofa_WALKING);
    gVolcanoWyrm2Parts.jawOpen = 0;
    head->behave(head);
    EXPECT_EQ(head->visual.animated.phase, 1024);
    // The ears sit 1024 before the head and swing to either side.
    for (int i = 0; i < 8; i++) P(8)->behave(P(8)), P(9)->behave(P(9));
    EXPECT_EQ(ai_WrapAngle(P(8)->yaw - head->yaw), 128);
    EXPECT_EQ(ai_WrapAngle(P(9)->yaw - head->yaw), -128);
    head->draw(head);
    EXPECT_EQ(gGlows.size(), 2u);
}

// Short of records the creation leaves no part behind and keeps none.
TEST_F(VolcanoWyrm2Test, WithThePoolNearlyFullNoPartStaysAndNoneIsKept)
{
    for (int free : { 0, 4, 8 }) {
        Restart();
        gVolcanoWyrm2Parts = {};
        FillPool(free);
        EXPECT_EQ(Make(), nullptr) << free;
        EXPECT_EQ(gVolcanoWyrm2Parts.count, 0) << free;
        for (GameObject* p : gVolcanoWyrm2Parts.parts) EXPECT_EQ(p, nullptr);
        obj_UpdateAll();
        obj_UpdateAll();
        int left = 0;
        while (obj_Create(okd_LOGIC)) left++;
        EXPECT_EQ(left, free) << "every part made was given back";
    }
}

// Removed, the parts are forgotten: a later removal leaves the records' next occupants alone.
TEST_F(VolcanoWyrm2Test, RemovedPartsAreForgotten)
{
    GameObject* root = Make();
    ASSERT_NE(root, nullptr);
    vlc_RemoveWyrm2Parts();
    EXPECT_TRUE(root->flagsA & ofa_REMOVED);
    EXPECT_EQ(gVolcanoWyrm2Parts.count, 0);
    for (GameObject* p : gVolcanoWyrm2Parts.parts) EXPECT_EQ(p, nullptr);
    obj_UpdateAll();
    obj_UpdateAll();
    GameObject* other = obj_Create(okd_LOGIC);
    vlc_RemoveWyrm2Parts();
    EXPECT_FALSE(other->flagsA & ofa_REMOVED);
}

}   // namespace
