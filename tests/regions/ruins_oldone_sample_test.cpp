// The crystal room's end on the written sample map 1: Dagomar's talk, the Old One on his markers,
// and the end of the game once all five crystals are placed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/units.h"
#include "regions/ruins/ruins.h"
#include "shell/modes.h"
#include "tests/regions/ruins_sample_fixture.h"
#include "tests/support/scene_play.h"
#include "world/object.h"
#include "world/verbs.h"

namespace {

using RuinsOldOneSampleTest = RuinsSampleTest;

GameObject* TheOldOne()
{
    for (GameObject& o : gObjectPool)
        if (o.kind && !(o.flagsA & ofa_REMOVED) && o.behave == rui_UpdateOldOne) return &o;
    return nullptr;
}

TEST_F(RuinsOldOneSampleTest, OnMapOneTheTalkTheFightAndTheEndPlay)
{
    Enter(1);
    if (HasFatalFailure()) return;
    ASSERT_NE(tst_Booked(rui_RunFinalTalk, 0), nullptr);
    const std::vector<std::string> said = tst_PlayOut();
    const std::vector<std::string> expected = { "!ASFINAL_DAGOMAR1", "ASFINAL_QH1",      "!ASFINAL_DAGOMAR2",
                                                "!ASFINAL_QH2",      "ASFINAL_DAGOMAR3", "ASFINAL_QH3",
                                                "SAVE_HINT" };
    EXPECT_EQ(said, expected);
    EXPECT_EQ(gRuinsState.finalTalkDone, 1);
    GameObject* oldOne = TheOldOne();
    ASSERT_NE(oldOne, nullptr);
    for (i8 a : gOldOneAnims) EXPECT_GE(a, 0);   // his figure has every animation he asks for
    EXPECT_EQ(oldOne->visual.sprite.anim.anim, gOldOneAnims[ooa_TALK]);
    EXPECT_TRUE(obj_FindByName("DAGOMAR", 0)->flagsA & ofa_HIDDEN);
    // The markers were read: his first jump takes him onto one of the first group's.
    gGameMode = mode_PLAY;
    i32 spots[1][3];
    obj_GetMarkerPositions(spots, "OOA01\0");
    EXPECT_EQ(gOldOneSpots[0][1][0], spots[0][0]);
    EXPECT_NE(spots[0][0], 0);
    for (int f = 0; f < 200 && (gOldOneFight.teleporting || gOldOneFight.fade < 255); f++) obj_UpdateAll();
    bool onGroupA = false;
    for (int i = 1; i < 4; i++) onGroupA |= oldOne->pos[0] == gOldOneSpots[0][i][0] && oldOne->pos[2] == gOldOneSpots[0][i][2];
    EXPECT_TRUE(onGroupA);
    // Beaten to his floor with every crystal in place, he fires the machine once he lands on D0.
    gRuinsState.crystals = 31;
    oldOne->hitPoints = 500;
    int f = 0;
    for (; f < 20000 && gGameMode != (mode_ATTRACT | mode_STARTMENU); f++) {
        obj_UpdateAll();
        tim_Update();
        if (gOldOneFight.spot != 0 && !gOldOneFight.teleporting && !gOldOneFight.over) gOldOneFight.lastHp = 0;
    }
    EXPECT_EQ(gOldOneFight.over, 1);
    EXPECT_EQ(gRuinsState.crystals, 255);
    EXPECT_EQ(gGameMode, mode_ATTRACT | mode_STARTMENU);
    EXPECT_FALSE(obj_FindByName("RM PLASMA", 0)->flagsA & ofa_HIDDEN);
}

}   // namespace
