// The uncle's cellar played by a scripted player from a start straight into map 11: the dagger,
// the combat tutorial's two rats behind their doors, the mother rat's introduction and save
// question, the fight against her with the dagger of a level-1 hero, and the compass she leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regions/town/town.h"
#include "shell/mainloop.h"
#include "tests/endtoend/scripted_game.h"
#include "ui/items.h"
#include "ui/textbox.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/script.h"
#include "world/verbs.h"

namespace {

constexpr int kWalk = 1500;

class CellarTest : public ScriptedGameTest {
protected:
    void StartInTheCellar()
    {
        ASSERT_NO_FATAL_FAILURE(StartScripted({ { "LEVEL", "1" }, { "STAGE", "11" } }));
        ASSERT_TRUE(tst_PlayerWaitForMap(1, 11, 600)) << "map " << gMapNumber;
    }

    // Strikes at the creature until it is dead or the frames run out.
    static bool Fight(GameObject* foe, int frames)
    {
        for (int i = 0; i < frames && tst_Living(foe); i++) {
            tst_PlayerWalkTo(foe->pos[0], foe->pos[2], 2200, 30);
            for (int k = 0; k < 6; k++) tst_PlayerFrame(k & 1 ? 0 : in_ACTION);
        }
        return !tst_Living(foe);
    }

    // Walks on to x, z; the boxes on the way are closed, the save question answered no.
    static bool WalkOnAnsweringNo(i32 x, i32 z, int frames)
    {
        for (int i = 0; i < frames; i++) {
            if (gGameMode & (mode_CONVERSATION | mode_TUTORIAL)) {
                bool question = tst_PlayerLastBox() == "SAVE_HINT";
                u32 answer = gDlg.choice == 1 ? in_ACTION : in_RIGHT;   // the second answer, then close
                tst_PlayerFrame(i % 4 == 0 ? (question ? answer : in_ACTION) : 0);
            } else if (gGameMode & mode_LOADSAVE) {
                return false;   // the question was taken for a yes
            } else if (gCutSceneKind != cam_CUT_NONE || gConversationQueue.count) {
                tst_PlayerFrame(0);
            } else {
                const i64 dx = x - gHeroObject->pos[0], dz = z - gHeroObject->pos[2];
                if (dx * dx + dz * dz < 600 * 600 && tst_PlayerSaw("SAVE_HINT")) return true;
                tst_PlayerWalkTo(x, z, 400, 1);
            }
        }
        return false;
    }
};

TEST_F(CellarTest, ALevelOneHeroWithADaggerClearsTheCellarAndFindsTheCompass)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheCellar());
    ASSERT_NO_FATAL_FAILURE(tst_StartTheCombatTutorial(kWalk));
    // The two quest rats, one after the other.
    for (int round = 0; round < 4 && gTownState.combatTutorial == 1; round++) {
        GameObject* rat = nullptr;
        for (int i = 0; i < gLiveCount && !rat; i++)
            if (tst_Living(gCurrentLive[i]) && (gCurrentLive[i]->typeMask & otm_CREATURE) && gCurrentLive[i]->mark)
                rat = gCurrentLive[i];
        if (!rat) break;
        EXPECT_TRUE(Fight(rat, 80)) << "round " << round;
        tst_PlayerSettle(300);
    }
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(gTownState.combatTutorial, 2);
    EXPECT_TRUE(tst_PlayerSaw("TUTOR_COMBAT_DONE"));
    ASSERT_TRUE(tst_PlayerWalkTo(101376, 104448, 800, kWalk)) << "through the second door";
    ASSERT_TRUE(WalkOnAnsweringNo(101376, 122880, kWalk)) << "through the boss's introduction";
    EXPECT_TRUE(tst_PlayerSaw("TUTOR_LEVELBOSS"));
    EXPECT_EQ(gSaveAllowed, 0u) << "no saving in the boss fight";
    GameObject* mother = obj_FindByName("MOTHERRAT 60568", 0);
    ASSERT_NE(mother, nullptr);
    const int frames = gPlayerLog.frames;
    EXPECT_TRUE(Fight(mother, 400)) << "the boss has " << mother->hitPoints << " hit points left";
    EXPECT_GT(gHeroObject->hitPoints, 0);
    EXPECT_LT(gPlayerLog.frames - frames, 600) << "the fight takes at most 20 seconds";
    EXPECT_GE(gHeroObject->hitPoints, 5) << "the fountain healed him before the fight";
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(obj_FindByName("MOTHERRAT 60568", 0), mother) << "the body stays";
    EXPECT_EQ(gSaveAllowed, 1u);
    ASSERT_TRUE(tst_PlayerWalkTo(101376, 144384, 500, kWalk)) << "the compass";
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(inv_GetCount("COMPASS"), 1);
    EXPECT_EQ(gTownState.night, 1);
    EXPECT_TRUE(tst_PlayerSaw("COMPASS_FOUND"));
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

}   // namespace
