// The tower played end to end by a scripted player from the start menu's tower row, in chapters,
// each from a save it writes itself with the story so far and each ending in a save that is loaded
// back: on the mountain path the bully's cry, the fight round him and his thanks, and Talis's fall.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include "compat/file.h"
#include "hero/hero.h"
#include "regions/tower/tower.h"
#include "shell/app.h"
#include "shell/gamestate.h"
#include "shell/mainloop.h"
#include "shell/modes.h"
#include "shell/save.h"
#include "shell/title.h"
#include "tests/endtoend/scripted_game.h"
#include "tools/shell_writers.h"
#include "ui/items.h"
#include "world/object.h"
#include "world/trigger.h"

namespace {

constexpr int kWalk = 2400;
constexpr int kTowerRow = 14;   // "Tower (Fighter)"

class TowerTest : public ScriptedGameTest {
protected:
    static void Step(const char* name) { tst_LogStep(name); }

    // The title with INFERNAL-MENU: the start item steps over the rows to the tower's fighter.
    void StartInTheTower()
    {
        ASSERT_NO_FATAL_FAILURE(StartScripted({ { "INFERNAL-MENU", "Y" } }));
        for (int i = 0; i < 30; i++) tst_PlayerFrame(0);
        for (int i = 0; i < kTowerRow; i++) tst_PlayerFrame(in_RIGHT), tst_PlayerFrame(0);
        ASSERT_EQ(gStartRowIndex, kTowerRow);
        tst_PlayerFrame(in_ACTION);
        ASSERT_TRUE(tst_PlayerWaitForMap(6, 13, 600)) << "map " << gRegionNumber << "/" << gMapNumber;
        ASSERT_TRUE(tst_PlayerSettle(900));
    }

    // Out through the zone, until play goes on on the map it leads to.
    static bool Travel(const char* exit, int map)
    {
        return tst_PlayerWalkInto(exit, kWalk) && tst_PlayerWaitForMap(6, map, 300) && tst_PlayerSettle(900);
    }

    // The chapter's end: a save in slot 1 ("Save" left of "Back", the slot, yes), a byte changed
    // after it, and the load of slot 1 ("Load" three to the left, the slot, yes), which brings the
    // map and the block back as saved.
    static void SaveAndLoadBack()
    {
        const int map = gMapNumber;
        ASSERT_TRUE(tst_LoadSaveMenu({ in_LEFT, in_ACTION, in_ACTION, in_LEFT, in_ACTION }, 300)) << "no save";
        const TowerState saved = gTowerState;
        gTowerState.reserved128 = 7;
        ASSERT_TRUE(tst_LoadSaveMenu({ in_LEFT, in_LEFT, in_LEFT, in_ACTION, in_ACTION, in_LEFT, in_ACTION }, 600))
            << "no load";
        ASSERT_TRUE(tst_PlayerWaitForMap(6, map, 300));
        ASSERT_TRUE(tst_PlayerSettle(900));
        const size_t from = offsetof(TowerState, storyFlags);
        EXPECT_EQ(std::memcmp(reinterpret_cast<const u8*>(&saved) + from, reinterpret_cast<const u8*>(&gTowerState) + from,
                              sizeof saved - from),
                  0)
            << "the story bytes come back as saved";
    }
};

// The tower bytes that a chapter has set, by their place in the block.
struct TowerByte {
    size_t offset;
    u8 want;
};
void ExpectBytes(std::initializer_list<TowerByte> bytes)
{
    const u8* block = reinterpret_cast<const u8*>(&gTowerState);
    for (const TowerByte& b : bytes) EXPECT_EQ(int(block[b.offset]), int(b.want)) << "byte " << b.offset;
}

// A snow creature still in the bully's zone, while one lives.
GameObject* FoeByTheBully()
{
    for (GameObject& o : gObjectPool)
        if (tst_Living(&o) && (o.typeMask & otm_CREATURE) && trg_IsObjectInZone("_ENEMYCOUNT1", &o)) return &o;
    return nullptr;
}

TEST_F(TowerTest, TheBullyIsHelpedAndTalisFallsWithTheBridge)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheTower());
    const TowerState& s = gTowerState;
    EXPECT_EQ(gHeroStats->level, 14);
    Step("path");
    ASSERT_TRUE(tst_PlayerWalkInto("WD_BULLYCRY", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(tst_PlayerSaw("ASBULLY_GOHELP"));
    EXPECT_EQ(s.bullyState, 1);
    Shot("tower_bully");
    Step("cry");
    ASSERT_TRUE(tst_PlayerStrike(FoeByTheBully, 6000)) << "the snow creatures live on";
    ASSERT_TRUE(tst_PlayerSettle(900));
    Step("fought");
    ASSERT_TRUE(tst_PlayerTalkTo("BULLY", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("ASBULLY_LTALK"));
    EXPECT_EQ(s.bullyState, 2);
    Step("thanks");
    ASSERT_TRUE(tst_PlayerWalkInto("WD_TALIS_FALLS", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("ASTALISFALLS_QHLAST"));
    EXPECT_TRUE(s.storyFlags & twf_TALISFELL);
    Shot("tower_talis");
    Step("talis");

    // On to the foyer, where the chapter is saved.
    ASSERT_TRUE(Travel("WJ_6_1_0_0", 1)) << "no way from the path to the foyer";
    ASSERT_NO_FATAL_FAILURE(SaveAndLoadBack());
    ExpectBytes({ { 96, 0x08 }, { 97, 0 }, { 98, 0 }, { 99, 0 }, { 117, 2 }, { 118, 0 }, { 126, 1 } });
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

}   // namespace
