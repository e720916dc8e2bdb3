// The canyon played end to end by a scripted player from the start menu's canyon row: Torlore's
// greeting and shop question, the red crystal into its socket, Talis's vision and leaving on map
// 2, the lever set in and pulled; then a save through the load/save menu, a walk back to map 1,
// and the load that brings map 2 and the story block back as saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compat/win32.h"
#include "regions/canyon/canyon.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/mainloop.h"
#include "shell/title.h"
#include "tests/endtoend/scripted_game.h"
#include "ui/items.h"
#include "world/object.h"

namespace {

constexpr int kWalk = 1500;
constexpr int kCanyonRow = 11;   // "Canyon (Fighter)"

class CanyonTest : public ScriptedGameTest {
protected:
    // The title with INFERNAL-MENU: the start item steps over the rows to the canyon's fighter.
    void StartInTheCanyon()
    {
        ASSERT_NO_FATAL_FAILURE(StartScripted({ { "INFERNAL-MENU", "Y" } }));
        for (int i = 0; i < 30; i++) tst_PlayerFrame(0);
        for (int i = 0; i < kCanyonRow; i++) tst_PlayerFrame(in_RIGHT), tst_PlayerFrame(0);
        ASSERT_EQ(gStartRowIndex, kCanyonRow);
        tst_PlayerFrame(in_ACTION);
        ASSERT_TRUE(tst_PlayerWaitForMap(5, 1, 600)) << "map " << gRegionNumber << "/" << gMapNumber;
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

    // Walks over the named object, which the hero takes up as `item`, then uses it at the zone.
    static void TakeUpAndUse(const char* name, const char* item, const char* zone)
    {
        GameObject* o = obj_FindByName(name, 0);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(tst_PlayerWalkTo(o->pos[0], o->pos[2], 256, kWalk));
        ASSERT_TRUE(tst_PlayerSettle(900));
        EXPECT_EQ(inv_GetCount(item), 1) << item;
        ASSERT_TRUE(tst_PlayerUseZone(zone, kWalk));
        ASSERT_TRUE(tst_PlayerSettle(900));
    }

    // The quick key of the load/save menu, then the keys through it; back in play afterwards.
    static bool LoadSaveMenu(std::initializer_list<u32> keys, int frames)
    {
        app_WindowProc(nullptr, WM_KEYDOWN, VK_F11, 0);
        for (int i = 0; i < 24; i++) tst_PlayerFrame(0);
        if (!(gGameMode & mode_LOADSAVE)) return false;
        for (u32 k : keys) tst_PlayerFrame(k), tst_PlayerFrame(0);
        return tst_PlayerWaitFor([] { return gGameMode == mode_PLAY && gHeroObject; }, frames);
    }
};

TEST_F(CanyonTest, TheCanyonRowPlaysTheTopOfTheCanyonThroughASaveAndItsLoad)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheCanyon());
    EXPECT_EQ(gHeroStats->level, 11);
    const CanyonState& s = gCanyonState;

    // Map 1: Torlore greets and asks; no to his shop. The red crystal "ROTER" into "E_RED1".
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerTalkTo("SHACH1", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("!TORLORE_1TALK"));
    EXPECT_EQ(tst_PlayerLastBox(), "TORLORE_SHOPPING");
    ASSERT_TRUE(tst_PlayerAnswer(1, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(s.flags & cnf_SHOP_QUESTION, 0u) << "the no closes the shop question";
    ASSERT_NO_FATAL_FAILURE(TakeUpAndUse("ROTER", "CNCRYSTAL_RED", "E_RED1"));
    EXPECT_EQ(inv_GetCount("CNCRYSTAL_RED"), 0);
    GameObject* shown = obj_FindByName("CRYSTAL_RED_1", 0);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->flagsA & ofa_HIDDEN) << "the crystal shows in its socket";
    Shot("canyon_socket");

    // Map 2: Talis's vision and her leaving; the lever "Q_LEVER" set into "E_LEVER2" and pulled.
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_5_2_1_0", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(5, 2, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerWalkInto("WD_BABE1", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(tst_PlayerSaw("!TALIS_VISION1"));
    ASSERT_TRUE(tst_PlayerWalkInto("W_BABEASQ", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    ASSERT_NO_FATAL_FAILURE(TakeUpAndUse("Q_LEVER", "Q_LEVER", "E_LEVER2"));
    EXPECT_EQ(s.lever2, 1) << "set in";
    EXPECT_EQ(inv_GetCount("Q_LEVER"), 0);
    ASSERT_TRUE(tst_PlayerUseZone("E_LEVER2", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    Shot("canyon_lever");
    // A bomb frees the blue crystal from the rock.
    const auto freed = [] {
        GameObject* c = obj_FindByName("CRYSTAL_BLUE_2", 0);
        return c && c->state != 0;
    };
    ASSERT_TRUE(tst_PlayerBomb("CRYSTAL_BLUE_2", freed, kWalk)) << "the blue crystal stays in the rock";
    ASSERT_TRUE(tst_PlayerSettle(900));
    Shot("canyon_bomb");

    EXPECT_NE(s.socketRed1, 0);
    EXPECT_EQ(s.lever2, 2) << "pulled";
    EXPECT_EQ(s.torloreGreeted, 1);
    EXPECT_EQ(s.talisLeft, 1);
    EXPECT_EQ(s.crystals, 0u) << "the freed crystal is kept as the map is left";

    // A save in slot 1 ("Save" left of "Back", the slot, yes); back to map 1; the load of slot 1
    // ("Load" three to the left, the slot, yes) brings map 2 and the block as saved.
    ASSERT_TRUE(LoadSaveMenu({ in_LEFT, in_ACTION, in_ACTION, in_LEFT, in_ACTION }, 300)) << "no save";
    EXPECT_EQ(s.crystals, cnc_CRYSTAL_BLUE_2) << "the save keeps the freed crystal";
    u8 saved[sizeof(CanyonState)];
    std::memcpy(saved, &gCanyonState, sizeof saved);
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_5_1_2_0", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(5, 1, 300));
    gCanyonState.rockFall = 7;   // a byte changed after the save: the load puts it back
    ASSERT_TRUE(LoadSaveMenu({ in_LEFT, in_LEFT, in_LEFT, in_ACTION, in_ACTION, in_LEFT, in_ACTION }, 600))
        << "no load";
    ASSERT_TRUE(tst_PlayerWaitForMap(5, 2, 300));
    EXPECT_EQ(std::memcmp(saved, &gCanyonState, sizeof saved), 0) << "the 188 bytes come back as saved";
    EXPECT_EQ(gCanyonState.rockFall, 0);
    Shot("canyon_loaded");

    // The title stands on the town's first map; then the canyon's.
    EXPECT_EQ(gPlayerLog.maps, (std::vector<int>{ 105, 501, 502, 501, 502 }));
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

}   // namespace
