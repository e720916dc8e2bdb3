// tests/endtoend/scripted_game.h — a game started headless on the sample data with the scripted
// player at its input, in a user and data folder of its own that goes with the test.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "compat/com.h"
#include "compat/file.h"
#include "compat/win32.h"
#include "foundation/transform.h"
#include "regions/town/town.h"
#include "shell/app.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/gamestate.h"
#include "shell/mainloop.h"
#include "shell/modes.h"
#include "shell/recorder.h"
#include "shell/save.h"
#include "shell/title.h"
#include "tests/support/sample_data.h"
#include "tests/support/scripted_player.h"
#include "tests/support/temp_folder.h"
#include "tools/shell_writers.h"
#include "ui/items.h"
#include "world/object.h"
#include "world/verbs.h"

// Where a run stands, for the log.
inline void tst_LogStep(const char* name)
{
    std::fprintf(stderr, "[%s] frame %d, map %d, hit points %d\n", name, gPlayerLog.frames, gMapNumber,
                 gHeroObject ? gHeroObject->hitPoints : -1);
}

class ScriptedGameTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!tst_ClaimGameStart()) GTEST_SKIP() << "the game already ran in this process";
        folder_ = tst_GameFolder("scripted");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override
    {
        std::string all;
        for (const std::string& f : gPlayerLog.layout) all += "\n  " + f;
        EXPECT_TRUE(gPlayerLog.layout.empty()) << "what the player sees does not read cleanly:" << all;
        if (started_) {
            app_EndGame();
            CoUninitialize();
            SDL_Quit();
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The frame just drawn, left in the working folder as name.tga.
    void Shot(const char* name)
    {
        app_SaveRecordShot((std::string("C:\\") + name).c_str());
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder_ / "home"))
            if (e.path().filename().string().rfind(name, 0) == 0) {
                std::error_code ignored;
                std::filesystem::copy_file(e.path(), std::string(name) + ".tga",
                                           std::filesystem::copy_options::overwrite_existing, ignored);
            }
    }

    // The sample data, a config with sound and movies off plus `keys`, and the game started as its
    // entry does, its replay handed to the scripted player.
    void StartScripted(std::vector<std::pair<std::string, std::string>> keys)
    {
        ASSERT_EQ(tst_MakeSampleData(folder_ / "data", folder_ / "mkdata.log"), 0) << "mkdata failed or is not built";
        keys.insert(keys.begin(), { { "SOUND", "0" }, { "MOVIES", "0" } });
        ASSERT_EQ(shw_WriteGameFile("QUILHAVN.CFG", shw_ConfigFile(keys)), 1);
        ASSERT_EQ(shw_WriteGameFile("C:\\QUILHAVN.REC", shw_Recording(std::vector<u32>(2, 0))), 1);
        w32_SetEmptyPollLimit(REC_MAX_WORDS);
        mth_InitTransformUnit();
        ASSERT_EQ(CoInitialize(nullptr), 0);
        started_ = true;
        ASSERT_EQ(app_StartGame(GetModuleHandleA(nullptr)), 0);
        rec_StartReplay();
        ASSERT_EQ(gRecState, rst_REPLAYING);
        tst_PlayerBegin();
    }

    // The title with INFERNAL-MENU: the start item steps over the rows to row `row` and starts it.
    void StartFromRow(int row)
    {
        ASSERT_NO_FATAL_FAILURE(StartScripted({ { "INFERNAL-MENU", "Y" } }));
        for (int i = 0; i < 30; i++) tst_PlayerFrame(0);
        for (int i = 0; i < row; i++) tst_PlayerFrame(in_RIGHT), tst_PlayerFrame(0);
        ASSERT_EQ(gStartRowIndex, row);
        tst_PlayerFrame(in_ACTION);
    }

    // Row `row` started so, and play begun on its map `map` of `region`.
    void StartFromRowInto(int row, int region, int map)
    {
        ASSERT_NO_FATAL_FAILURE(StartFromRow(row));
        ASSERT_TRUE(tst_PlayerWaitForMap(region, map, 600)) << "map " << gRegionNumber << "/" << gMapNumber;
    }

    static void Step(const char* name) { tst_LogStep(name); }

    std::filesystem::path folder_;
    bool started_ = false;
};

// One byte of a story block, by its place in the block, and what a chapter leaves in it.
struct StoryByte {
    size_t offset;
    u8 want;
};

template <class Block>
void tst_ExpectBytes(const Block& block, std::initializer_list<StoryByte> bytes)
{
    const u8* b = reinterpret_cast<const u8*>(&block);
    for (const StoryByte& s : bytes) EXPECT_EQ(int(b[s.offset]), int(s.want)) << "byte " << s.offset;
}

// The creature while it lives, else null.
inline GameObject* tst_Living(GameObject* o) { return o && o->hitPoints > 0 && o->typeMask ? o : nullptr; }

// In the uncle's cellar: takes up the dagger, opens the tutorial's first door and walks into the
// combat tutorial's start, which begins it.
inline void tst_StartTheCombatTutorial(int frames)
{
    ASSERT_TRUE(tst_PlayerSettle(900));
    GameObject* dagger = obj_FindByName("WP_DAGGER", 0);
    ASSERT_NE(dagger, nullptr);
    ASSERT_TRUE(tst_PlayerWalkTo(dagger->pos[0], dagger->pos[2], 256, frames));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(inv_GetCount("WP_DAGGER"), 1);
    EXPECT_TRUE(tst_PlayerSaw("TUTOR_WEAPON"));
    ASSERT_TRUE(tst_PlayerUseZone("E_TUTORDOOR3", frames));
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerWalkInto("WD_TUTOR_COMBAT", frames));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("TUTOR_COMBAT_START"));
    EXPECT_EQ(gTownState.combatTutorial, 1);
}

// The quick key of the load/save menu, then the keys through it; back in play afterwards. Its save
// item stays dim while a scene's timed steps still run.
inline bool tst_LoadSaveMenu(std::initializer_list<u32> keys, int frames)
{
    tst_PlayerWaitFor([] { return gSavePossible != 0; }, 900);
    app_WindowProc(nullptr, WM_KEYDOWN, VK_F11, 0);
    for (int i = 0; i < 24; i++) tst_PlayerFrame(0);
    if (!(gGameMode & mode_LOADSAVE)) return false;
    for (u32 k : keys) tst_PlayerFrame(k), tst_PlayerFrame(0);
    return tst_PlayerWaitFor([] { return gGameMode == mode_PLAY && gHeroObject; }, frames);
}

// The game a save slot's file holds, decoded field by field into `out`.
inline void tst_ReadSlot(int slot, GameState* out)
{
    static u8 bytes[GAME_STATE_SIZE];
    char name[32];
    ASSERT_TRUE(sav_SlotFileName(slot, name, sizeof name));
    FILE* f = cf_fopen(name, "rb");
    ASSERT_NE(f, nullptr) << name;
    const size_t n = std::fread(bytes, 1, sizeof bytes, f);
    cf_fclose(f);
    ASSERT_EQ(n, sizeof bytes) << name;
    gst_Decode(bytes, out);
}

// A save the test writes itself into the first slot: the live game as it stands, the hero put at
// `at` by entry point `entry` of map `map`; then loaded through the menu, which brings that map.
inline bool tst_LoadWrittenSave(int region, int map, int entry, const i32 at[3])
{
    sav_FillHeader();
    if (!sav_WriteSlot(0)) return false;   // its folder and the whole block of the live game
    GameState* g = gGameState;
    g->map = i8(map), g->entry = i8(entry), g->header.map = u8(map);
    for (int k = 0; k < 3; k++) g->heroPos[k] = at[k];
    char name[32];
    if (!sav_SlotFileName(0, name, sizeof name) || !shw_WriteGameFile(name, shw_SaveGame(*g))) return false;
    const bool loaded = tst_LoadSaveMenu({ in_LEFT, in_LEFT, in_LEFT, in_ACTION, in_ACTION, in_LEFT, in_ACTION }, 600);
    const bool there = loaded && tst_PlayerWaitForMap(region, map, 300) && tst_PlayerSettle(900);
    cf_remove(name);   // the slot is free again for the run's own save
    return there;
}
