// The steam town played end to end by a scripted player from the start menu's steam-town row: the
// arrival and the workers' talk on the square, the father's locked door, the smith's errand and
// the ore from the mine, and night falling.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "compat/file.h"
#include "regions/steamtown/steamtown.h"
#include "shell/app.h"
#include "shell/mainloop.h"
#include "shell/save.h"
#include "shell/title.h"
#include "tests/endtoend/scripted_game.h"
#include "tools/shell_writers.h"
#include "tools/steamtown_writer.h"
#include "ui/items.h"
#include "world/object.h"
#include "world/trigger.h"

namespace {

constexpr int kWalk = 2400;
constexpr int kSteamRow = 2;   // "Steamertown (Fighter)"

class SteamTownTest : public ScriptedGameTest {
protected:
    // Where the run stands, for the log.
    static void Step(const char* name)
    {
        std::fprintf(stderr, "[%s] frame %d, map %d, hit points %d\n", name, gPlayerLog.frames, gMapNumber,
                     gHeroObject ? gHeroObject->hitPoints : -1);
    }

    // The title with INFERNAL-MENU: the start item steps over the rows to the steam town's fighter.
    void StartInTheSteamTown()
    {
        ASSERT_NO_FATAL_FAILURE(StartScripted({ { "INFERNAL-MENU", "Y" } }));
        for (int i = 0; i < 30; i++) tst_PlayerFrame(0);
        for (int i = 0; i < kSteamRow; i++) tst_PlayerFrame(in_RIGHT), tst_PlayerFrame(0);
        ASSERT_EQ(gStartRowIndex, kSteamRow);
        tst_PlayerFrame(in_ACTION);
        // The arrival holds the screen from the first frame on the square.
        ASSERT_TRUE(tst_PlayerWaitFor([] { return gRegionNumber == 2 && gMapNumber == 8 && gHeroObject; }, 600))
            << "map " << gRegionNumber << "/" << gMapNumber;
    }

    // Out through the zone, until play goes on on the map it leads to.
    static bool Travel(const char* exit, int map)
    {
        return tst_PlayerWalkInto(exit, kWalk) && tst_PlayerWaitForMap(2, map, 300) && tst_PlayerSettle(900);
    }
    // Uses the action zone that leads to `map`, until play goes on there.
    static bool Enter(const char* zone, int map)
    {
        return tst_PlayerUseZone(zone, kWalk) && tst_PlayerWaitForMap(2, map, 600) && tst_PlayerSettle(900);
    }
    static bool Talk(const char* name) { return tst_PlayerTalkTo(name, kWalk) && tst_PlayerSettle(1800); }
    // Walks over the named object, which the hero takes up as `item`.
    static void TakeUp(const char* name, const char* item)
    {
        GameObject* o = obj_FindByName(name, 0);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(tst_PlayerWalkTo(o->pos[0], o->pos[2], 256, kWalk));
        ASSERT_TRUE(tst_PlayerSettle(900));
        EXPECT_EQ(inv_GetCount(item), 1) << item;
    }
};

TEST_F(SteamTownTest, TheArrivalTheFathersDoorAndTheOreBringNight)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheSteamTown());
    const SteamTownState& s = gSteamTownState;
    // The arrival, then the workers' talk about the trapped miner.
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("QH_STARTST"));
    EXPECT_TRUE(s.story & stf_ARRIVAL_SHOWN);
    Step("arrival");
    ASSERT_TRUE(tst_PlayerWalkInto("WD_MINERTALKING", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(s.story & stf_WORKERS_TALKED);
    Step("workers");

    // The father's door is locked; the smith asks for ore for a key.
    ASSERT_TRUE(tst_PlayerUseZone("E_FATHERSDOOR", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("FATHERSDOOR_CLOSED"));
    EXPECT_EQ(s.fatherDoor, 1);
    ASSERT_TRUE(Travel("WJ_2_20_0_0", 20));
    ASSERT_TRUE(Talk("STEAMER_SMITH"));
    EXPECT_TRUE(tst_PlayerSaw("!SMITH_QHGETORE"));
    EXPECT_EQ(s.smithTalk, 2);
    ASSERT_TRUE(Enter("E_EXITSMITH", 8));
    Step("smith");

    // Down the mine to its third map for the ore, and back to the smith: night falls.
    ASSERT_TRUE(Travel("W_ATOMINE", 4));
    ASSERT_TRUE(Travel("WJ_2_5_1_0", 5));
    ASSERT_TRUE(Travel("WJ_2_6_1_0", 6));
    ASSERT_NO_FATAL_FAILURE(TakeUp("ERZ", "Q_ERZ"));
    Step("ore");
    ASSERT_TRUE(Travel("WJ_2_5_2_0", 5));
    ASSERT_TRUE(Travel("W_MINETOA", 8));
    ASSERT_TRUE(Travel("WJ_2_20_0_0", 20));
    ASSERT_TRUE(Talk("STEAMER_SMITH"));
    EXPECT_TRUE(tst_PlayerSaw("SMITH_QHHASORE"));
    EXPECT_EQ(s.smithTalk, 3);
    EXPECT_EQ(s.townPhase, 1);
    EXPECT_EQ(inv_GetCount("Q_ERZ"), 0);
    ASSERT_TRUE(Enter("E_EXITSMITH", 12));
    Step("night");

    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

}   // namespace
