// The hive played end to end by a scripted player from the start menu's hive row, as far as the
// sample's way goes without the fairy forest: the arrival talk on map 1 and Fredo's first answer,
// the father's greeting and his long talk on map 2, on through map 8 to the spider's arena, its
// prelude and the save question answered no, which begins the fight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regions/hive/hive.h"
#include "shell/frame.h"
#include "shell/mainloop.h"
#include "shell/modes.h"
#include "shell/title.h"
#include "tests/endtoend/scripted_game.h"
#include "world/object.h"

namespace {

constexpr int kWalk = 1500;
constexpr int kHiveRow = 5;   // "The Hive (Fighter)"

class HiveTest : public ScriptedGameTest {
protected:
    // The title with INFERNAL-MENU: the start item steps over the rows to the hive's fighter.
    void StartInTheHive()
    {
        ASSERT_NO_FATAL_FAILURE(StartScripted({ { "INFERNAL-MENU", "Y" } }));
        for (int i = 0; i < 30; i++) tst_PlayerFrame(0);
        for (int i = 0; i < kHiveRow; i++) tst_PlayerFrame(in_RIGHT), tst_PlayerFrame(0);
        ASSERT_EQ(gStartRowIndex, kHiveRow);
        tst_PlayerFrame(in_ACTION);
        ASSERT_TRUE(tst_PlayerWaitForMap(3, 1, 600)) << "map " << gRegionNumber << "/" << gMapNumber;
    }
};

TEST_F(HiveTest, TheHiveRowPlaysToTheSpidersFight)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheHive());
    const HiveState& s = gHiveState;

    // Map 1: the arrival's talk, then Fredo's first answer.
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(tst_PlayerSaw("!QH_STARTHIVE"));
    EXPECT_EQ(s.map1Entered, 1);
    ASSERT_TRUE(tst_PlayerTalkTo("SHACH_FREDO", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("!FREDO_1TALK"));
    EXPECT_EQ(s.fredo, 2);

    // Map 2: the father notices the hero on his way in.
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_3_2_0_0", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(3, 2, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerWalkInto("WD_NOTICEFATHER", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("ASQ1_HELLOSON"));
    // His long talk further in, and the bomb wall.
    ASSERT_TRUE(tst_PlayerWalkInto("WD_STARTAUTOSEQ", 9000)) << "the sequence walks him about";
    ASSERT_TRUE(tst_PlayerSettle(9000));
    EXPECT_TRUE(tst_PlayerSaw("!ASQ2_FATHER5TALK"));
    EXPECT_EQ(s.fatherDone, 1);

    // Maps 8 and 10: through to the spider's arena, whose door shows itself on the first entry.
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_3_8_0_0", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(3, 8, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_3_10_0_0", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(3, 10, 300));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_EQ(s.spiderDoorSeen, 1);

    // The prelude and the save question answered no: the fight begins, saving forbidden.
    ASSERT_TRUE(tst_PlayerWalkInto("WD_PRELUDE", kWalk));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gHiveState.fightStarted == 1; }, 1200)) << "the prelude's end";
    ASSERT_TRUE(tst_PlayerAnswer(1, 300));
    EXPECT_TRUE(tst_PlayerSaw("SAVE_HINT"));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(s.fightStarted, 1);
    const auto spider = [] {
        GameObject* b = hiv_Kept(gHiveSpider.body);
        return b && b->behave == hiv_UpdateBigSpider && !(b->flagsA & ofa_DEAD) ? b : nullptr;
    };
    ASSERT_NE(spider(), nullptr);
    EXPECT_EQ(app_SetSaveAllowed(0), 0) << "no saving in the fight";
    ASSERT_TRUE(tst_PlayerSettle(300));
    ASSERT_NE(gHeroObject, nullptr);

    EXPECT_EQ(gPlayerLog.maps, (std::vector<int>{ 105, 301, 302, 308, 310 }));
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

}   // namespace
