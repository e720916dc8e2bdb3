// The forest played by a scripted player from the start menu's forest row: Myrka's first talk on
// map 3, then on the meadow Jeck, caught, asks his riddle, answered through its chain of yes/no
// boxes until it is solved; Fiona's bet at the inn and Horpach's light duel in the hall, both won.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regions/forest/forest.h"
#include "shell/mainloop.h"
#include "shell/title.h"
#include "tests/endtoend/scripted_game.h"
#include "ui/items.h"
#include "world/script.h"

namespace {

constexpr int kWalk = 1500;
constexpr int kForestRow = 7;   // "Fairy Forest (Allround)"

class ForestTest : public ScriptedGameTest {
protected:
    void StartInTheForest()
    {
        ASSERT_NO_FATAL_FAILURE(StartScripted({ { "INFERNAL-MENU", "Y" } }));
        for (int i = 0; i < 30; i++) tst_PlayerFrame(0);
        for (int i = 0; i < kForestRow; i++) tst_PlayerFrame(in_RIGHT), tst_PlayerFrame(0);
        ASSERT_EQ(gStartRowIndex, kForestRow);
        tst_PlayerFrame(in_ACTION);
        ASSERT_TRUE(tst_PlayerWaitForMap(4, 3, 600)) << "map " << gRegionNumber << "/" << gMapNumber;
    }
};

TEST_F(ForestTest, MyrkaTalksAndJecksRiddleIsSolvedThroughItsQuestions)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheForest());
    const ForestState& s = gForestState;
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerTalkTo("MYRKA", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("!MYRKA_1TALK"));
    EXPECT_EQ(s.myrka, 1);

    // Jeck caught by the fairy gold (its use is not built): his first talk asks a riddle at once.
    gForestState.flags |= frf_JECK_CAUGHT;
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_4_4_1_0", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(4, 4, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerTalkTo("TOLLEMCHEN", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(tst_PlayerSaw("JECK_1TALK"));
    const bool first = tst_PlayerSaw("JECK_RIDDLE1");
    EXPECT_TRUE(first || tst_PlayerSaw("JECK_RIDDLE2"));
    // The wrong guesses first, then the right one and the last word: the no before a yes counts.
    const std::vector<int> answers = first ? std::vector<int>{ 1, 0, 0 } : std::vector<int>{ 1, 1, 0, 0 };
    for (int a : answers) {
        ASSERT_TRUE(tst_PlayerAnswer(a, 300)) << tst_PlayerLastBox();
        ASSERT_TRUE(tst_PlayerSettle(900));
    }
    EXPECT_TRUE(tst_PlayerSaw(first ? "JECK_RIDDLE1C" : "JECK_RIDDLE2D"));
    EXPECT_EQ(s.jeck, 3) << "solved";
}

// At the inn Fiona's bet is won with the one poppa held when she was asked; in the hall Horpach's
// light duel is won with the cog wheel, and the vision follows.
TEST_F(ForestTest, FionasBetAndHorpachsDuelAreWon)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheForest());
    const ForestState& s = gForestState;
    ASSERT_TRUE(tst_PlayerSettle(900));
    inv_AddItem("Q_POPPA", 1);
    scr_TravelTo(4, 8, 0, 0, 0);
    ASSERT_TRUE(tst_PlayerWaitForMap(4, 8, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerTalkTo("FIONA", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(tst_PlayerLastBox(), "!FIONA_1TALK");
    ASSERT_TRUE(tst_PlayerAnswer(0, 300));
    ASSERT_TRUE(tst_PlayerSettle(6000));
    EXPECT_TRUE(tst_PlayerSaw("FIONA_YOUWIN"));
    EXPECT_EQ(s.betWon, 1);
    EXPECT_EQ(inv_GetCount("Q_POPPA"), 0);

    gForestState.horpach = 6;
    inv_AddItem("Q_ZAHNRAD", 1);
    scr_TravelTo(4, 7, 4, 0, 0);
    ASSERT_TRUE(tst_PlayerWaitForMap(4, 7, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerTalkTo("HORPACH", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(9000));
    EXPECT_TRUE(tst_PlayerSaw("!ASLIGHTHORPACH_ILOST"));
    EXPECT_TRUE(tst_PlayerSaw("!ODRICK_POSTVISION"));
    EXPECT_EQ(s.horpach, 7);
}

}   // namespace
