// The town's night played by a scripted player from a save it writes itself with the story as the
// cellar leaves it (the compass found, night fallen): the uncle's sleeping draught, up out of his
// house onto the night square, the mother kept there, her rescue past the guard, and the back door
// on to the steam town, with its movie and the arrival there.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/movie.h"
#include "regions/steamtown/steamtown.h"
#include "regions/town/town.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "shell/mapchange.h"
#include "tests/endtoend/scripted_game.h"
#include "ui/items.h"
#include "world/object.h"

namespace {

constexpr int kWalk = 1500;
constexpr i32 kStairsX = 101376, kStairsZ = 9216;   // the cellar's entry 0, at the foot of the stairs

std::vector<std::string> gMoviesPlayed;

int NoteMovie(const char* name, u32 skipFromFrame)
{
    gMoviesPlayed.push_back(name ? name : "");
    return mov_Play(name, skipFromFrame);
}

class BackDoorTest : public ScriptedGameTest {
protected:
    void TearDown() override
    {
        gMapChangeCalls.playMovie = mov_Play;
        ScriptedGameTest::TearDown();
    }

    // A new game, then a save written with the story as the cellar's fight leaves it and loaded
    // at the foot of the uncle's stairs.
    void StartAfterTheCellar()
    {
        ASSERT_NO_FATAL_FAILURE(StartScripted({}));
        for (int i = 0; i < 30; i++) tst_PlayerFrame(0);
        tst_PlayerFrame(in_ACTION);
        ASSERT_TRUE(tst_PlayerWaitForMap(1, 5, 300)) << "no new game";
        ASSERT_TRUE(tst_PlayerSettle(900));
        TownState& s = gTownState;
        s.night = 1, s.clockHour = 1, s.errands = TOWN_ERRANDS_DONE, s.infos = TOWN_INFOS_DONE;
        s.errandsRewarded = TOWN_ERRANDS_DONE, s.infosRewarded = TOWN_INFOS_DONE;
        s.salik = 2, s.firna = 1, s.tutorialZones = 1, s.combatTutorial = 2, s.standStill = 2;
        s.weaponHint = 1, s.questItemHint = 1;
        inv_AddItem("WP_DAGGER", 1);
        inv_AddItem("COMPASS", 1);
        const i32 at[3] = { kStairsX, 0, kStairsZ };
        ASSERT_TRUE(tst_LoadWrittenSave(1, 11, 0, at)) << "the written save does not load";
        gMoviesPlayed.clear();
        gMapChangeCalls.playMovie = NoteMovie;
    }
};

TEST_F(BackDoorTest, TheRescuedMotherOpensTheBackDoorOnToTheSteamTown)
{
    ASSERT_NO_FATAL_FAILURE(StartAfterTheCellar());
    const TownState& s = gTownState;
    const size_t before = gPlayerLog.maps.size();

    // The uncle sends the hero to his mother and gives him a sleeping draught.
    ASSERT_TRUE(tst_PlayerTalkTo("DREAMER_RISSEN", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("RISSEN_GOMOTHER"));
    EXPECT_EQ(s.rissen, 3);
    ASSERT_EQ(inv_GetCount("Q_TRANQUILIZER"), 1) << "the uncle gives no tranquilizer";

    // Up the stairs: at night the way out leads onto the night square.
    ASSERT_TRUE(tst_PlayerWalkTo(kStairsX, 4096, 1024, kWalk)) << "at " << gHeroObject->pos[2];
    tst_PlayerSettle(300);
    ASSERT_EQ(gMapNumber, 11) << "the stairs led out onto map " << gMapNumber << " at night";
    ASSERT_TRUE(tst_PlayerUseZone("E_UNCLEEXIT", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(1, 12, 300)) << "map " << gMapNumber;
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(gEntryNumber, 4);
    Step("night square");

    // The back door stays shut while the mother is kept.
    ASSERT_TRUE(tst_PlayerUseZone("E_BACKDOOR", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("OPEN_BACKDOOR"));
    EXPECT_EQ(gRegionNumber, 1);

    // The mother, given the draught, is led back past the guard, who falls asleep, and thanks
    // the hero.
    ASSERT_TRUE(tst_PlayerTalkTo("DREAMER_FIRNA_NIGHT", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("!FIRNA_1TALK_NIGHT"));
    EXPECT_EQ(s.firna, 2);
    EXPECT_TRUE(tst_PlayerSaw("FIRNA_QHHASTRANQUILIZER"));
    EXPECT_TRUE(tst_PlayerSaw("AS_GUARD_2"));
    EXPECT_TRUE(tst_PlayerSaw("FIRNA_QUESTDONE"));
    EXPECT_EQ(s.motherRescued, 1);
    EXPECT_TRUE(obj_FindByName("DREAMER_GUARD3", 0)->flagsA & ofa_HIDDEN);
    EXPECT_FALSE(obj_FindByName("DREAMER_GUARDSLEEP", 0)->flagsA & ofa_HIDDEN);
    Step("rescued");

    // The back door now leads on: the steam town's movie, then its square at the entry the door
    // names, the hero facing north.
    ASSERT_TRUE(tst_PlayerWalkTo(159744, 86016, 512, kWalk));
    Shot("town_backdoor");
    ASSERT_TRUE(tst_PlayerUseZone("E_BACKDOOR", kWalk));
    for (int i = 0; i < 600 && !(gRegionNumber == 2 && gHeroObject); i++) tst_PlayerFrame(0);
    ASSERT_EQ(gRegionNumber, 2);
    EXPECT_EQ(gMapNumber, 8);
    EXPECT_EQ(gEntryNumber, 0);
    EXPECT_EQ(gHeroObject->pos[0], gEntryPoints[0].x);
    EXPECT_EQ(gHeroObject->pos[2], gEntryPoints[0].z);
    EXPECT_EQ(gHeroObject->yaw, 2048);
    EXPECT_EQ(gMoviesPlayed, std::vector<std::string>{ "CUT1" });
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(gSteamTownState.story & stf_ARRIVAL_SHOWN) << "the arrival did not play";
    Shot("steamtown_arrival");
    Step("steam town");

    EXPECT_EQ(std::vector<int>(gPlayerLog.maps.begin() + long(before), gPlayerLog.maps.end()),
              (std::vector<int>{ 112, 208 }))
        << "the night square, then the steam town";
    EXPECT_EQ(gMoviesPlayed, std::vector<std::string>{ "CUT1" });
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

}   // namespace
