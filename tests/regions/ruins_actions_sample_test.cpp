// The ruins' action zones on the written sample maps: every zone stands on its map with what it acts
// on and every line it says is written, and on maps 6, 1, 2, 10 and 9 the zones answer as they do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "shell/modes.h"
#include "tests/regions/ruins_sample_fixture.h"
#include "tests/support/scene_play.h"
#include "tools/ruins_writer.h"
#include "ui/items.h"
#include "ui/text.h"
#include "world/camera.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

// Drives the ruins' zones on maps that Enter has loaded: a zone name goes to rui_HandleAction, and
// the tests then read the objects, the inventory, the queued lines and gRuinsState. Frames steps
// play and the region's timed events together, for results that come later, such as a platform
// starting or an ape hiding again. A fatal failure inside Enter leaves just that helper, so each
// call is followed by a HasFatalFailure check before map objects are used. Pickup notices are off
// during a test and come back on before the base class tears down. Within a test, inventory and
// state carry over from one step to the next.
class RuinsActionsSampleTest : public RuinsSampleTest {
protected:
    void SetUp() override
    {
        RuinsSampleTest::SetUp();
        inv_SetPickupNotices(0);
    }
    void TearDown() override
    {
        inv_SetPickupNotices(1);
        RuinsSampleTest::TearDown();
    }
    // Frames of the region's events and delayed calls, every box closing on its first answer.
    static void Frames(int n)
    {
        for (int f = 0; f < n; f++) {
            // Play goes first, so whatever rui_Update sets off below gets its first step in the
            // next pass.
            tst_PlayOut(1);
            rui_Update();
        }
    }
};

TEST_F(RuinsActionsSampleTest, EveryZoneStandsOnItsMapWithWhatItActsOnAndItsLines)
{
    // An empty object list, as on map 3, leaves just the zones to check there.
    const struct {
        int map;
        std::vector<const char*> zones, objects;
    } kMaps[] = {
        { 6,
          { "E_FISCH1A", "E_FISCH1E", "E_FISCH2A", "E_FISCH2E", "E_FISCH3A", "E_FISCH3E", "E_FISCH4A", "E_FISCH4E",
            "E_ARKANTALK" },
          { "TURTLE1", "TURTLE2", "TURTLE3", "TURTLE4" } },
        { 1,
          { "E_GC", "E_RC", "E_BC", "E_YC", "E_WC" },
          { "GCRYSTAL", "RCRYSTAL", "BCRYSTAL", "YCRYSTAL", "WCRYSTAL", "GDOOR", "RDOOR", "BDOOR", "YDOOR", "BALL",
            "RING1", "RING2", "RING3", "BARRIERE1", "BARRIERE2", "BARRIERE3", "CRYSTAL_GREEN", "CRYSTAL_WHITE" } },
        { 2,
          { "E_SEALMAGIC", "E_SEALDEF", "E_SEALMYST", "E_SEALWEAPON" },
          { "SEAL SCROLL", "SEAL SHIELD", "SEAL GEAR", "SEAL SWORD" } },
        { 3, { "E_MANASTONE" }, {} },
        { 5, { "E_MYSW1", "E_MYSW2", "E_MYSW3" }, { "LEVER1", "LEVER2", "LEVER3", "MYSTP1", "MYSTP4" } },
        { 10,
          { "E_SWITCHMOVE01", "E_SWITCHMOVE02", "E_AREAD01", "E_AREAD02", "E_AREAD03", "E_AREAD04", "E_AREAD05",
            "E_AREAD06" },
          { "SWITCH01", "SWITCH02", "DP1", "DP2", "SWITCHD01", "SWITCHD06", "IRDOOR3" } },
        { 9,
          { "E_LEVER1A", "E_LEVER3B", "E_BERRIES", "E_TRAIN_CODE1", "E_TRAIN_CODE2", "E_TRAIN_CODE3", "E_TRAIN_CODE4",
            "E_TRAIN_CODE5", "E_FEED1", "E_FEED2", "E_FEED3", "E_FEED4", "E_FEED5", "E_USE1", "E_USE2", "E_USE3",
            "ED_LIFEPOOL", "E_RESETSWITCH", "_WALL" },
          { "LEVER1A", "SYMBOL3B", "BERRY_FEED1", "BERRY_FEED5", "BERRY_USE1", "BERRY_USE2", "BERRY_USE3", "DOOR1",
            "DOOR2", "DOOR3", "THIEFAPE", "LIFEPOOL", "RUINS RESETSWITCH" } },
    };
    for (const auto& m : kMaps) {
        Enter(m.map);
        if (HasFatalFailure()) return;
        for (const char* z : m.zones) EXPECT_NE(trg_FindZone(z), nullptr) << m.map << " " << z;
        for (const char* o : m.objects) EXPECT_NE(obj_FindByName(o, 0), nullptr) << m.map << " " << o;
        // Nothing is compared here; thirty updates must simply run through with the map's objects
        // in place.
        for (int f = 0; f < 30; f++) obj_UpdateAll();   // what stands there lives a while
    }
    // Looked up once after the loop, with map 9 still entered, so the keys of the other maps'
    // lines must be found from there too.
    for (const char* key :
         { "ODRICK_FISHBONE",       "!ARKAN_1TALK", "QH_SEALSCROLL1",   "QH_SEALSCROLL2", "QH_SEALSHIELD1",
           "QH_SEALSHIELD2",        "QH_SEALGEAR1", "QH_SEALGEAR2",     "QH_SEALSWORD1",  "QH_SEALSWORD2",
           "QH_SAYCODEA",           "QH_SAYCODEE",  "PARROT_CODEA",     "PARROT_CODEB",   "PARROT_CODEC",
           "PARROT_CODED",          "PARROT_CODEE", "PARROT_TRASHTALK", "QH_NEEDBERRIES", "QUESTLOG_TODEFENCE",
           "QUESTLOG_MASTERDEFENCE" })
        EXPECT_NE(dlg_FindText(key), nullptr) << key;
}

TEST_F(RuinsActionsSampleTest, OnTheLakeTheCrystalRoomAndTheSealsHallTheZonesAnswer)
{
    Enter(6);
    if (HasFatalFailure()) return;
    // With no fish in the inventory the zone answers with a line; the same zone is used again
    // below once there is a fish.
    rui_HandleAction("E_FISCH2A");
    EXPECT_EQ(tst_QueuedKeys(), (std::vector<std::string>{ "ODRICK_FISHBONE" }));
    inv_AddItem("R_FISH", 1);
    rui_HandleAction("E_FISCH2A");
    const TurtleArea* t = rui_Turtle(obj_FindByName("TURTLE2", 0));
    EXPECT_EQ(t->state, 1) << "the turtle comes for the fish";
    // Turtle n has rows 2(n-1) and 2(n-1)+1 of the fish points, so turtle 2 swims to row 2 first
    // when called from the A side, with row 3 as its second target.
    EXPECT_EQ(t->target[2], gRuinsFishPoints[2][2]);
    EXPECT_EQ(t->secondTarget[2], gRuinsFishPoints[3][2]);
    EXPECT_NE(gRuinsState.fishPos[1], NO_WATER) << "the fish lies on the water";

    Enter(1);
    if (HasFatalFailure()) return;
    inv_AddItem("CRYSTAL_GREEN", 1);
    rui_HandleAction("E_GC");
    EXPECT_EQ(rui_ColourDoor(obj_FindByName("GDOOR", 0))->doorOpen, 1);
    EXPECT_EQ(rui_Barrier(obj_FindByName("BARRIERE1", 0))->request, 2);
    EXPECT_EQ(gRuinsState.crystals, 1);
    // The ring waits 288 ticks. At 16 ticks an update that is 18 updates, and the call comes in
    // the 19th, so 20 are enough.
    for (int f = 0; f < 20; f++) tim_Update();
    EXPECT_EQ(rui_Ring(obj_FindByName("BALL", 0))->ringState, 1);

    Enter(2);
    if (HasFatalFailure()) return;
    // Empties the queue of lines, so that the list compared below holds just what the seal zone
    // said.
    scr_Init();
    inv_AddItem("Q_GEAR", 1);
    // The first use spends the gear, shows the seal and says nothing; the second finds no gear and
    // gives the second hint.
    rui_HandleAction("E_SEALMYST");
    rui_HandleAction("E_SEALMYST");
    EXPECT_EQ(tst_QueuedKeys(), (std::vector<std::string>{ "QH_SEALGEAR2" }));
    GameObject* seal = obj_FindByName("SEAL GEAR", 0);
    ASSERT_NE(seal, nullptr);
    EXPECT_FALSE(seal->flagsA & ofa_HIDDEN);
}

TEST_F(RuinsActionsSampleTest, TheIceRuinsSwitchesRunThePlatformAndOpenTheDoorInTime)
{
    Enter(10);
    if (HasFatalFailure()) return;
    GameObject* dp1 = obj_FindByName("DP1", 0);
    ASSERT_NE(dp1, nullptr);
    rui_HandleAction("E_SWITCHMOVE01");
    EXPECT_NE(gCutSceneKind, cam_CUT_NONE);
    // Waits for the platform's running flag for at most 700 frames, about 23 s at 30 frames a
    // second, and stops at the first frame that shows it.
    bool started = false;
    for (int f = 0; f < 700 && !started; f++) {
        Frames(1);
        started = (dp1->area.platform.runFlags & prf_RUNNING) != 0;
    }
    EXPECT_TRUE(started) << "the view's bomb runs out and the platform starts";

    Frames(600);
    GameObject* door = obj_FindByName("IRDOOR3", 0);
    // Noted before the switches are used, so the end of the test asks for a change of state and
    // not for one particular state.
    const u8 closed = door->area.door.state;
    for (const char* z : { "E_AREAD01", "E_AREAD02", "E_AREAD03", "E_AREAD04", "E_AREAD05", "E_AREAD06" }) {
        rui_HandleAction(z);
        // Sixty frames are 960 ticks, or 2 s, well inside the time a switch leaves for the next
        // one.
        Frames(60);
    }
    Frames(400);
    EXPECT_NE(door->area.door.state, closed);
}

TEST_F(RuinsActionsSampleTest, TheOrbTempleLeversBerriesApePoolAndWallAnswer)
{
    Enter(9);
    if (HasFatalFailure()) return;
    // The solution from the start: 1A once, 1B twice, 2A twice, 3B once.
    for (const char* z : { "E_LEVER1A", "E_LEVER1B", "E_LEVER1B", "E_LEVER2A", "E_LEVER2A", "E_LEVER3B" }) {
        rui_HandleAction(z);
        // A lever is back after 672 ticks, which is 42 frames. Two more make sure that the next
        // use of the same lever counts.
        Frames(672 / 16 + 2);
    }
    EXPECT_EQ(gRuinsState.story & rsb_GENERATORS, rsb_GENERATORS);
    // 2B is no part of the solution, so its done flag shows that solving closes unused levers too.
    // A zone's flags stand in byte 47 of its name field.
    EXPECT_TRUE(trg_FindZone("E_LEVER2B")->name[47] & tzf_DONE);

    rui_HandleAction("E_BERRIES");
    rui_HandleAction("E_FEED3");
    EXPECT_FALSE(obj_FindByName("BERRY_FEED3", 0)->flagsA & ofa_HIDDEN);
    EXPECT_NE(gParrotBait[0], 0);
    EXPECT_EQ(inv_GetCount("R_BERRIES"), 0);

    rui_HandleAction("E_BERRIES");
    rui_HandleAction("E_USE2");
    GameObject* ape = obj_FindByName("THIEFAPE", 0);
    ASSERT_NE(ape, nullptr);
    EXPECT_FALSE(ape->flagsA & ofa_HIDDEN);
    // The ape's scene has 2000 frames to end; by then he is hidden again and the berry is back in
    // the inventory.
    Frames(2000);
    EXPECT_TRUE(ape->flagsA & ofa_HIDDEN);
    EXPECT_EQ(gCutSceneKind, cam_CUT_NONE);
    EXPECT_EQ(inv_GetCount("R_BERRIES"), 1);

    gHeroStats->maxHitPoints = 50;
    gHeroObject->hitPoints = 1;
    rui_HandleAction("ED_LIFEPOOL");
    EXPECT_EQ(gHeroObject->hitPoints, 50);
    // A healed point costs 4096 of the pool's level: from 1 to 50 hit points makes 49 * 4096 =
    // 200704 to drain.
    EXPECT_EQ(gRuinsState.lifePool.draining, 49 * 4096);

    rui_RaiseWall(0);
    // Gives the raising view 400 frames, about 13 s, before the switch asks for a view of its own.
    Frames(400);
    rui_HandleAction("E_RESETSWITCH");
    EXPECT_NE(gCutSceneKind, cam_CUT_NONE);
    EXPECT_EQ(gRuinsState.story & (rsb_WALL_UP | rsb_WALL_LOWERED), rsb_WALL_LOWERED);
}

}   // namespace
