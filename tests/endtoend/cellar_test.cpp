// The uncle's cellar played by a scripted player from a start straight into map 11: the dagger,
// the combat tutorial's two rats behind their doors, the mother rat's introduction and save
// question, the fight against her with the dagger of a level-1 hero, and the compass she leaves.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compat/com.h"
#include "compat/win32.h"
#include "foundation/transform.h"
#include "regions/town/town.h"
#include "shell/app.h"
#include "shell/datafile.h"
#include "shell/mainloop.h"
#include "shell/recorder.h"
#include "tests/support/sample_data.h"
#include "tests/support/scripted_player.h"
#include "tests/support/temp_folder.h"
#include "tools/shell_writers.h"
#include "ui/items.h"
#include "ui/textbox.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/script.h"
#include "world/verbs.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWalk = 1500;

class CellarTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = tst_TempFolder("cellar");
        ASSERT_FALSE(folder_.empty());
        fs::create_directories(folder_ / "home");
        fs::create_directories(folder_ / "data");
        setenv("QUILLHAVEN_HOME", (folder_ / "home").c_str(), 1);
        setenv("QUILLHAVEN_DATA", (folder_ / "data").c_str(), 1);
        unsetenv("QUILLHAVEN_CD");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    void TearDown() override
    {
        if (started_) {
            app_EndGame();
            CoUninitialize();
            SDL_Quit();
        }
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    void StartInTheCellar()
    {
        ASSERT_EQ(tst_MakeSampleData(folder_ / "data", folder_ / "mkdata.log"), 0) << "mkdata failed or is not built";
        ASSERT_EQ(shw_WriteGameFile(
                      "QUILHAVN.CFG",
                      shw_ConfigFile({ { "SOUND", "0" }, { "MOVIES", "0" }, { "LEVEL", "1" }, { "STAGE", "11" } })),
                  1);
        ASSERT_EQ(shw_WriteGameFile("C:\\QUILHAVN.REC", shw_Recording(std::vector<u32>(2, 0))), 1);
        w32_SetEmptyPollLimit(REC_MAX_WORDS);
        mth_InitTransformUnit();
        ASSERT_EQ(CoInitialize(nullptr), 0);
        started_ = true;
        ASSERT_EQ(app_StartGame(GetModuleHandleA(nullptr)), 0);
        rec_StartReplay();
        tst_PlayerBegin();
        ASSERT_TRUE(tst_PlayerWaitForMap(1, 11, 600)) << "map " << gMapNumber;
    }

    static bool Saw(const char* key)
    {
        const auto& b = gPlayerLog.boxes;
        return std::find(b.begin(), b.end(), key) != b.end();
    }
    static GameObject* Live(GameObject* o) { return o && o->hitPoints > 0 && o->typeMask ? o : nullptr; }
    // Strikes at the creature until it is dead or the frames run out.
    static bool Fight(GameObject* foe, int frames)
    {
        for (int i = 0; i < frames && Live(foe); i++) {
            tst_PlayerWalkTo(foe->pos[0], foe->pos[2], 2200, 30);
            for (int k = 0; k < 6; k++) tst_PlayerFrame(k & 1 ? 0 : in_ACTION);
        }
        return !Live(foe);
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
                if (dx * dx + dz * dz < 600 * 600 && Saw("SAVE_HINT")) return true;
                tst_PlayerWalkTo(x, z, 400, 1);
            }
        }
        return false;
    }

    fs::path folder_;
    bool started_ = false;
};

TEST_F(CellarTest, ALevelOneHeroWithADaggerClearsTheCellarAndFindsTheCompass)
{
    StartInTheCellar();
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerWalkTo(101376, 29696, 600, kWalk)) << "the dagger";
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(inv_GetCount("WP_DAGGER"), 1);
    ASSERT_TRUE(tst_PlayerUseZone("E_TUTORDOOR3", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerWalkInto("WD_TUTOR_COMBAT", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(Saw("TUTOR_COMBAT_START"));
    EXPECT_EQ(gTownState.combatTutorial, 1);
    // The two quest rats, one after the other.
    for (int round = 0; round < 4 && gTownState.combatTutorial == 1; round++) {
        GameObject* rat = nullptr;
        for (int i = 0; i < gLiveCount && !rat; i++)
            if (Live(gCurrentLive[i]) && (gCurrentLive[i]->typeMask & otm_CREATURE) && gCurrentLive[i]->mark)
                rat = gCurrentLive[i];
        if (!rat) break;
        EXPECT_TRUE(Fight(rat, 80)) << "round " << round;
        tst_PlayerSettle(300);
    }
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(gTownState.combatTutorial, 2);
    EXPECT_TRUE(Saw("TUTOR_COMBAT_DONE"));
    ASSERT_TRUE(tst_PlayerWalkTo(101376, 104448, 800, kWalk)) << "through the second door";
    ASSERT_TRUE(WalkOnAnsweringNo(101376, 122880, kWalk)) << "through the boss's introduction";
    EXPECT_TRUE(Saw("TUTOR_LEVELBOSS"));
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
    EXPECT_TRUE(Saw("COMPASS_FOUND"));
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

}   // namespace
