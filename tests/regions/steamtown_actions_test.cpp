// The steam town's action zones: the crypt's fountains, plasma fields and lever doors, the houses and
// the father's door by day and night, the cork search, the leaks, the main wheel and the tanks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "hero/hero.h"
#include "world/camera.h"
#include "regions/steamtown/steamtown.h"
#include "shell/datafile.h"
#include "shell/modes.h"
#include "tools/region_common.h"
#include "tools/steamtown_writer.h"
#include "tests/regions/steamtown_load_fixture.h"
#include "tests/regions/sample_level.h"
#include "tests/regions/steamtown_fixture.h"
#include "tests/support/scene_play.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/machines.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

// Drives the steam town's action handler with zone and switch names and checks what it leaves
// behind: story bits, doors, items, queued texts, booked timers and requested journeys. The first
// fixture loads a small map with the zones and patches named below, and a test may enter again to
// give a table row a fresh town and inventory. Map changes go to a recorder, so a journey is read
// from gTravel instead of being made. Delayed effects appear only when a test runs the timers or
// plays the scenes out. The last tests use the written sample maps, first as descriptions, then
// loaded and played.
struct Travel {
    // Map 0 with entry -1 means that no journey was asked for; entry 0 cannot serve as the empty
    // value because the houses are entered at 0.
    int region = 0, map = 0, entry = -1;
};
Travel gTravel;
// Takes the place of the script hook for map changes, so the current map stays loaded and its
// state can still be checked after the request. The fourth argument is dropped.
void RecordTravel(int region, int map, int entry, int) { gTravel = { region, map, entry }; }

// The zones handed to Load, which the tests then ask about through Done. A test that checks
// another zone's mark needs its name added here.
const char* const kZones[] = { "ED_HEALBRUNNEN_1", "EO_PLASMAE1",  "EO_PLASMAE2",  "EO_PLASMAE3",
                               "EO_PLASMAE4",      "EO_DOORL1TOM", "EO_DOORL2TOM", "EO_DOORL3TOM",
                               "E_MAINWHEEL",      "W_PITGUARD",   STEAM_CORK_ZONE };
// The order matters: the cork test takes the patch of a leak by its index, so leak 0 pairs with
// CORK1 and zone E_CORK1, and leak 5 with CORK6.
const char* const kPatches[] = { "CORK1", "CORK2", "CORK3", "CORK4", "CORK5", "CORK6" };

class SteamActionTest : public SteamScriptTest {
protected:
    // The hero's statistics for the test, put behind gHeroStats by Enter. They belong to the
    // fixture object, so a second Enter in the same test keeps their values, and rows that depend
    // on them must set them again.
    HeroStats stats{};
    // Null means there is nothing to restore, which is the case before the first Enter has got
    // past Load and after TearDown.
    HeroStats* savedStats = nullptr;
    // Copied while the fixture is constructed, before SetUp installs the recorder, so it holds the
    // hooks as they were before the test.
    ScriptCalls savedCalls = gScriptCalls;

    void SetUp() override { Enter(8); }
    bool entered = false;

    // A second entry first undoes the first, so the hero and stats saved are the suite's own.
    void Enter(int mapNumber)
    {
        // Without this the second pass would save the address of this fixture's own stats as the
        // old pointer, and the last TearDown would leave gHeroStats pointing into a destroyed
        // object.
        if (entered) TearDown();
        // Set before Load, so that a load that stops halfway is still torn down by the next Enter.
        entered = true;
        Load(mapNumber, kPatches, kZones);
        // A fatal assertion inside Load returns only from Load, so the failure has to be asked for
        // here before the hero and the globals are touched.
        if (HasFatalFailure()) return;
        hero.typeMask = otm_HERO;
        savedStats = gHeroStats;
        gHeroStats = &stats;
        gScriptCalls.requestMapChange = RecordTravel;
        gTravel = {};
    }
    // Runs both from Enter and from the test framework at the end. The globals are put back before
    // the base class takes down the map, and savedStats is cleared so that one saved pointer is
    // restored only once.
    void TearDown() override
    {
        gScriptCalls = savedCalls;
        if (savedStats) gHeroStats = savedStats;
        savedStats = nullptr;
        entered = false;
        SteamScriptTest::TearDown();
    }
    // Makes a door that lookups by name and type can find. State 0 is shut and 3 fully open; a
    // turn passes through 2 while opening and 4 while closing. The object keeps the name pointer,
    // so the text must outlive it; the callers pass literals.
    static GameObject* Door(const char* name, bool open)
    {
        GameObject* d = obj_Create(okd_LOGIC);
        d->name = name;
        d->typeMask |= otm_DOOR;
        d->area.door.state = open ? 3 : 0;
        return d;
    }
    // The state runs against intuition: 0 is on and 2 is off. The name pointer is kept as in Door.
    static GameObject* Switch(const char* name, bool on)
    {
        GameObject* s = obj_Create(okd_LOGIC);
        s->name = name;
        s->typeMask |= otm_SWITCH;
        s->area.sw.state = on ? 0 : 2;
        return s;
    }
    static bool Done(const char* zone) { return cnyt_Done(zone); }
    static bool Patched(const char* name) { return cnyt_Patched(kPatches, name); }
    // Advances the timers alone, n updates long. Doors do not move by this, so tests set a
    // finished door's state by hand.
    static void Frames(int n)
    {
        for (int f = 0; f < n; f++) tim_Update();
    }
    // Gives the newest queued text key, or an empty string when nothing was said, which lets a
    // table row expect silence with "".
    static std::string Said()
    {
        const std::vector<std::string> keys = tst_QueuedKeys();
        return keys.empty() ? "" : keys.back();
    }
    // Empties the queue by starting the scripts afresh, so that the next Said cannot return a key
    // left by an earlier action.
    static void ClearSaid() { scr_Init(); }
};

// --- the crypt ----------------------------------------------------------------------------------

TEST_F(SteamActionTest, AFountainHealsWholePointsAndItsPoolLosesOnlyWhatItGives)
{
    // One hit point costs 4096 units of pool level, and the gift is the smallest of the missing
    // health and the whole points in the pool. A level of 10000 holds 2 points, so 8192 units
    // drain and 40 becomes 42; a level of 2000 holds none, so nothing drains and the pool stays
    // ready.
    struct Case {
        const char* what;
        int hp, max;
        i32 level;
        u8 ready;
        int hpAfter;
        i32 draining;
        u8 readyAfter;
    } cases[] = {
        { "full health changes nothing", 50, 50, 122880, 1, 50, 0, 1 },
        { "a refilling pool heals nothing", 10, 50, 60000, 0, 10, 0, 0 },
        { "ten points from a full pool", 40, 50, 122880, 1, 50, 40960, 0 },
        { "a pool holding two and a bit gives two", 40, 50, 10000, 1, 42, 8192, 0 },
        { "a pool below one point keeps its level", 40, 50, 2000, 1, 40, 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enter(1);
        RuinsLifePool& pool = gSteamTownState.lifePool1;
        pool.level = c.level;
        pool.ready = c.ready;
        // Current health is held twice, in the hero object and in the stats, and a drink must
        // leave both equal. The maximum is set in the stats alone.
        hero.hitPoints = u16(c.hp);
        stats.hitPoints = i16(c.hp), stats.maxHitPoints = i16(c.max);
        // Marked as done beforehand, as a used zone would be, so the last check proves that the
        // handler clears the mark even when no health was given.
        trg_MarkZoneDone("ED_HEALBRUNNEN_1");
        stm_HandleAction("ED_HEALBRUNNEN_1");
        EXPECT_EQ(hero.hitPoints, c.hpAfter);
        EXPECT_EQ(stats.hitPoints, c.hp == c.hpAfter ? c.hp : c.hpAfter);
        EXPECT_EQ(pool.draining, c.draining);
        EXPECT_EQ(pool.ready, c.readyAfter);
        EXPECT_FALSE(Done("ED_HEALBRUNNEN_1")) << "the fountain can be used again";
    }
}

TEST_F(SteamActionTest, TheTimedPlasmaFieldsCloseAfterSixTwelveAndFiveSecondsWithTheirSwitches)
{
    // One switch may serve several fields: SWITCHE1 opens two, and both must shut on the same
    // timer.
    struct Case {
        const char* sw;
        std::vector<const char*> fields;
        int seconds;
    } cases[] = {
        { "SWITCHE1", { "PLASMAE2", "PLASMAE3" }, 6 },
        { "SWITCHE2", { "PLASMAE1" }, 12 },
        { "SWITCHE3", { "PLASMAE4" }, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sw);
        Enter(2);
        GameObject* sw = Switch(c.sw, true);
        std::vector<GameObject*> doors;
        for (const char* f : c.fields) doors.push_back(Door(f, false));
        stm_HandleAction(c.sw);
        for (size_t i = 0; i < doors.size(); i++) {
            const std::string zone = std::string("EO_") + c.fields[i];
            EXPECT_TRUE(Done(zone.c_str())) << zone;
            EXPECT_EQ(doors[i]->area.door.state, 2) << "opening";
            // Finishes the opening by hand, since only the timers run in this test; the closing
            // check then starts from a fully open door.
            doors[i]->area.door.state = 3;
        }
        // Brackets the moment of closing at 30 updates a second. For 6 seconds the field is still
        // open after 178 updates and closing after 182, so the check allows a frame or two either
        // side of 180.
        Frames(c.seconds * 30 - 2);
        for (size_t i = 0; i < doors.size(); i++) EXPECT_EQ(doors[i]->area.door.state, 3) << "still open";
        Frames(4);
        for (size_t i = 0; i < doors.size(); i++) {
            const std::string zone = std::string("EO_") + c.fields[i];
            EXPECT_FALSE(Done(zone.c_str())) << zone;
            EXPECT_EQ(doors[i]->area.door.state, 4) << "closing";
        }
        // On is 0, so any other value shows that the switch has left its on state along with the
        // closing fields.
        EXPECT_NE(sw->area.sw.state, 0) << "the switch turned back";
    }
}

TEST_F(SteamActionTest, TheLeverDoorsToggleRotateAndClose)
{
    Enter(3);
    GameObject* doors[3] = { Door("DOORL1TOM", true), Door("DOORL2TOM", false), Door("DOORL3TOM", false) };
    // The argument counts from 0, so this is the second lever. With only door 1 open, the opening
    // passes on to door 2 and door 3 stays shut, and the zone marks follow the doors.
    stm_TurnLeverDoors(1);
    EXPECT_FALSE(obj_IsDoorOpenByName("DOORL1TOM"));
    EXPECT_TRUE(obj_IsDoorOpenByName("DOORL2TOM"));
    EXPECT_FALSE(obj_IsDoorOpenByName("DOORL3TOM"));
    EXPECT_FALSE(Done("EO_DOORL1TOM"));
    EXPECT_TRUE(Done("EO_DOORL2TOM"));
    EXPECT_FALSE(Done("EO_DOORL3TOM"));
    // Settles the two moving doors, so the next lever starts from door 2 open and the others shut.
    doors[0]->area.door.state = 0, doors[1]->area.door.state = 3;
    stm_TurnLeverDoors(0);
    EXPECT_TRUE(obj_IsDoorOpenByName("DOORL1TOM")) << "lever 1 toggles its door";
    EXPECT_TRUE(Done("EO_DOORL1TOM"));
    doors[0]->area.door.state = 3;
    // The third lever shuts everything, whichever doors stand open, and clears the marks with
    // them.
    stm_TurnLeverDoors(2);
    for (int i = 0; i < 3; i++) EXPECT_FALSE(obj_IsDoorOpenByName(doors[i]->name)) << i;
    EXPECT_FALSE(Done("EO_DOORL1TOM"));
    EXPECT_FALSE(Done("EO_DOORL2TOM"));
}

// --- the town's doors ---------------------------------------------------------------------------

TEST_F(SteamActionTest, TheHousesShutAtNightAndTheFathersDoorOpensTheSameByDayAndNight)
{
    // Phase 1 is night, while 0 and 2 both count as day. The father's door goes from 0 to 1 when
    // it is found locked and to 2 once the key has opened it; at 2 it lets the hero in without a
    // key.
    struct Case {
        const char* what;
        u8 phase;
        const char* zone;
        u8 fatherDoor;
        bool key;
        const char* said;
        int map, entry;
        u8 fatherAfter;
    } cases[] = {
        { "house 1 by day", 0, "E_HAUS1", 0, false, "", 16, 0, 0 },
        { "house 1 at night", 1, "E_HAUS1", 0, false, "RAAKE_CLOSED", 0, -1, 0 },
        { "house 4 by day", 2, "E_HAUS4", 0, false, "", 23, 0, 0 },
        { "house 3 at night", 1, "E_HAUS3", 0, false, "UHGOSHITSCLOSED", 0, -1, 0 },
        { "the father's door locked", 0, "E_FATHERSDOOR", 0, false, "FATHERSDOOR_CLOSED", 0, -1, 1 },
        { "with the key by day", 0, "E_FATHERSDOOR", 1, true, "", 19, 0, 2 },
        { "with the key at night", 1, "E_FATHERSDOOR", 1, true, "", 19, 0, 2 },
        { "open by night", 1, "E_FATHERSDOOR", 2, false, "", 19, 0, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The square exists as two maps, 12 by night and 8 by day, so the map entered has to agree
        // with the phase set next.
        Enter(c.phase == 1 ? 12 : 8);
        gSteamTownState.townPhase = c.phase;
        gSteamTownState.fatherDoor = c.fatherDoor;
        if (c.key) inv_AddItem("KEY_COPPER", 1);
        stm_HandleAction(c.zone);
        EXPECT_EQ(Said(), c.said);
        EXPECT_EQ(gTravel.map, c.map);
        EXPECT_EQ(gTravel.entry, c.entry);
        EXPECT_EQ(gSteamTownState.fatherDoor, c.fatherAfter);
        EXPECT_EQ(inv_GetCount("KEY_COPPER"), 0) << "the key is used up";
    }
}

TEST_F(SteamActionTest, TheHousesLeadBackToTheSquareOfTheHourAndTheirThingsAnswer)
{
    // The exits keep their entry number and change only the square: house 1 leads to entry 5 on
    // map 8 by day and on map 12 at night. The story value is compared whole, so a row also fails
    // when an unexpected bit is set.
    struct Case {
        const char* what;
        int map;
        u8 phase;
        const char* item;
        u8 beans;
        const char* zone;
        const char* said;
        int toMap, entry;
        u32 story;
    } cases[] = {
        { "house 1 by day", 16, 0, nullptr, 0, "E_EXITHAUS1", "", 8, 5, 0 },
        { "house 1 at night", 16, 1, nullptr, 0, "E_EXITHAUS1", "", 12, 5, 0 },
        { "the switch house with the oil can", 17, 1, "Q_OILCAN", 0, "E_EXITHAUS2", "", 12, 8, stf_OILCAN_CARRIED },
        { "the father's house", 19, 2, nullptr, 0, "E_EXITVATER", "", 8, 10, 0 },
        { "the diary", 19, 0, nullptr, 0, "E_DIARY", "QH_DIARY", 0, -1, stf_DIARY_READ },
        { "the beans", 21, 0, "Q_LEBERTRAN", 0, "E_TUMPOOVEN", "QH_HASBEANS", 0, -1, 0 },
        { "no beans", 21, 0, nullptr, 0, "E_TUMPOOVEN", "QH_HASNOBEANS", 0, -1, 0 },
        { "the beans in already", 21, 0, nullptr, 1, "E_TUMPOOVEN", "QH_BEANSALREADYUSED", 0, -1, 0 },
        { "the sword", 22, 0, nullptr, 0, "E_SWORD", "!TUTOR_WEAPONUP", 0, -1, 0 },
        { "the sword held", 22, 0, "WP_LONGSWORD", 0, "E_SWORD", "", 0, -1, 0 },
        { "a house's exit on another map does nothing", 18, 0, nullptr, 0, "E_EXITHAUS1", "", 0, -1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enter(c.map);
        gSteamTownState.townPhase = c.phase;
        gSteamTownState.stewBeans = c.beans;
        if (c.item) inv_AddItem(c.item, 1);
        stm_HandleAction(c.zone);
        EXPECT_EQ(Said(), c.said);
        EXPECT_EQ(gTravel.map, c.toMap);
        EXPECT_EQ(gTravel.entry, c.entry);
        EXPECT_EQ(gSteamTownState.story, c.story);
        if (c.item && !std::strcmp(c.item, "WP_LONGSWORD")) {
            EXPECT_EQ(inv_GetCount(c.item), 1) << "no second sword";
        }
    }
    // The oven row with beans checks only the answer; the step that marks the stew is called
    // directly here. The last row left stewBeans at 0, so the 1 comes from this call.
    stm_PutBeansInStew(0);
    EXPECT_EQ(gSteamTownState.stewBeans, 1);
    // Enter empties the inventory, so the single sword counted below is the one the zone gives.
    Enter(22);
    stm_HandleAction("E_SWORD");
    EXPECT_EQ(inv_GetCount("WP_LONGSWORD"), 1);
}

TEST_F(SteamActionTest, TheCryptDoorOpensOnBothSwitchesAndClosesWhenOneIsOff)
{
    Enter(1);
    GameObject* a = Switch("SWITCHC1", true);
    Switch("SWITCHC2", false);
    GameObject* door = Door("DOORCTOD", false);
    stm_HandleAction("SWITCHC1");
    EXPECT_EQ(door->area.door.state, 0) << "one switch is not enough";
    // Both switches have to read 0. The second one is turned on here and then handled, which shows
    // that the door opens whichever switch was used last.
    obj_FindByName("SWITCHC2", 0)->area.sw.state = 0;
    stm_HandleAction("SWITCHC2");
    EXPECT_TRUE(obj_IsDoorOpenByName("DOORCTOD"));
    door->area.door.state = 3;
    a->area.sw.state = 2;
    stm_HandleAction("SWITCHC1");
    // Closing is booked rather than done at once, so the test looks for the timer and not for a
    // change in the door.
    EXPECT_NE(tst_Booked(stm_CloseDoorCToD, 0), nullptr) << "a quarter second later";
}

// --- the corks and the leaks --------------------------------------------------------------------

TEST_F(SteamActionTest, OneCorkCorksEveryLeakAndACorkedLeakAnswersCorkUsed)
{
    inv_AddItem("Q_KORK", 1);
    for (int leak = 0; leak < STEAM_LEAKS; leak++) {
        Enter(leak < 4 ? 8 : 10);
        // Enter cleared the inventory, so one cork is handed out again in each round; the count
        // below must still be 1 after the leak is corked.
        inv_AddItem("Q_KORK", 1);
        const std::string zone = "E_CORK" + std::to_string(leak + 1);
        // Enter also resets the leaks. The earlier ones are set as already corked, so the story
        // bit may appear only in the round that closes the last one.
        for (int i = 0; i < leak; i++) gSteamTownState.leaks[i] = 1;
        stm_HandleAction(zone.c_str());
        EXPECT_EQ(Said(), "QH_CORKPUTIN") << zone;
        EXPECT_EQ(gSteamTownState.leaks[leak], 1) << zone;
        EXPECT_TRUE(Patched(kPatches[leak])) << zone;
        EXPECT_EQ(inv_GetCount("Q_KORK"), 1) << "the cork stays carried";
        EXPECT_EQ((gSteamTownState.story & stf_LEAKS_CORKED) != 0, leak == STEAM_LEAKS - 1) << zone;
        ClearSaid();
        const u32 story = gSteamTownState.story;
        stm_HandleAction(zone.c_str());
        EXPECT_EQ(Said(), "QH_CORKUSED") << zone;
        EXPECT_EQ(gSteamTownState.story, story);
    }
    EXPECT_EQ(tst_Quests(), std::vector<std::string>{ "CORK+" });
    // A fresh entry opens the leaks and takes the cork away, so the answer is the examining text
    // rather than the one for a used cork.
    Enter(8);
    stm_HandleAction("E_CORK1");
    EXPECT_EQ(Said(), "QH_EXAMINECORK") << "no cork carried";
}

TEST_F(SteamActionTest, ALeakStopsOnlyTheEmittersItHas)
{
    inv_AddItem("Q_KORK", 1);
    GameObject* smoke = obj_Create(okd_LOGIC);
    // The emitter pointers may be null one by one, and the handler must cope with that. A present
    // emitter is marked as removed and its pointer cleared, so nothing reaches the object through
    // it later.
    gSteamLeakSmoke[1] = smoke;
    gSteamLeakSmoke[0] = nullptr;   // no free slot at entry
    gSteamLeakSound[0] = gSteamLeakSound[1] = nullptr;
    stm_HandleAction("E_CORK1");
    EXPECT_EQ(gSteamTownState.leaks[0], 1);
    stm_HandleAction("E_CORK2");
    EXPECT_TRUE(smoke->flagsA & ofa_REMOVED);
    EXPECT_EQ(gSteamLeakSmoke[1], nullptr) << "a corked leak keeps no emitter";
}

TEST_F(SteamActionTest, ASearchedCorkLeftBehindStaysSearchedUntilItIsPickedUp)
{
    Enter(17);
    stm_HandleAction(STEAM_CORK_ZONE);
    // The search keeps two marks per place, four bits apart. Map 17 uses 0x2: a found cork that
    // still lies there is 0x20, and picking it up turns that into 0x2. gSteamCorkCheck holds the
    // unshifted bit while the pickup is awaited.
    EXPECT_EQ(gSteamTownState.corkSearches, 0x20);
    EXPECT_EQ(gSteamCorkCheck, 0x2);
    stm_EnterMap();   // left without the cork and back
    EXPECT_EQ(gSteamCorkCheck, 0x2) << "the cork waits in the zone";
    inv_AddItem("Q_KORK", 1);
    // The pickup is noticed by the update, not by adding the item, so the marks change only after
    // this call.
    stm_Update();
    EXPECT_EQ(gSteamTownState.corkSearches, 0x2) << "taken";
    EXPECT_EQ(gSteamCorkCheck, 0);
    stm_HandleAction(STEAM_CORK_ZONE);
    EXPECT_EQ(gSteamTownState.corkSearches, 0x2) << "a second search finds nothing";
    EXPECT_EQ(gSteamCorkCheck, 0);
}

// --- the main wheel, the oil and the tanks ------------------------------------------------------

TEST_F(SteamActionTest, TheMainWheelAnswersByTheEnginesBitsAndOpensTheSteamOnce)
{
    // The steam needs three bits together: valve, oil and corked leaks. Fitting the valve uses up
    // the item, and when it is the last of the three the same action opens the steam too.
    struct Case {
        const char* what;
        u32 story;
        bool valve;
        const char* said;
        u32 storyAfter;
    } cases[] = {
        { "nothing fitted", 0, false, "QH_EXAMINESWHEEL", 0 },
        { "the valve fitted now", 0, true, "", stf_VALVE_FITTED },
        { "fitted, leaks open", stf_VALVE_FITTED | stf_ENGINE_OILED, false, "QH_FIXEDWHEEL",
          stf_VALVE_FITTED | stf_ENGINE_OILED },
        { "all three: the steam", stf_VALVE_FITTED | stf_ENGINE_OILED | stf_LEAKS_CORKED, false, "",
          stf_VALVE_FITTED | stf_ENGINE_OILED | stf_LEAKS_CORKED | stf_MAINWHEEL_OPEN },
        { "the last part fitted: the steam", stf_ENGINE_OILED | stf_LEAKS_CORKED, true, "",
          stf_VALVE_FITTED | stf_ENGINE_OILED | stf_LEAKS_CORKED | stf_MAINWHEEL_OPEN },
        { "open already", stf_VALVE_FITTED | stf_ENGINE_OILED | stf_LEAKS_CORKED | stf_MAINWHEEL_OPEN, false, "",
          stf_VALVE_FITTED | stf_ENGINE_OILED | stf_LEAKS_CORKED | stf_MAINWHEEL_OPEN },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enter(10);
        gSteamTownState.story = c.story;
        if (c.valve) inv_AddItem("Q_PNEUL", 1);
        stm_HandleAction("E_MAINWHEEL");
        EXPECT_EQ(Said(), c.said);
        EXPECT_EQ(gSteamTownState.story, c.storyAfter);
        EXPECT_EQ(inv_GetCount("Q_PNEUL"), 0);
        // The scene may be booked only on the change from shut to open; the row that starts open
        // must book nothing, or the steam would be played twice.
        const bool opens = (c.storyAfter & stf_MAINWHEEL_OPEN) && !(c.story & stf_MAINWHEEL_OPEN);
        EXPECT_EQ(tst_Booked(stm_RunPressureScenes, 1) != nullptr, opens);
    }
    // The steam scene fills tank 1 and closes the wheel's zone.
    Enter(10);
    gSteamTownState.story = stf_VALVE_FITTED | stf_ENGINE_OILED | stf_LEAKS_CORKED;
    stm_HandleAction("E_MAINWHEEL");
    tst_PlayOut();
    EXPECT_EQ(gSteamTownState.tanks[0], 6);
    EXPECT_TRUE(Done("E_MAINWHEEL"));
    EXPECT_FALSE(InCutScene());
}

TEST_F(SteamActionTest, TheOilCanOilsTheEngineOnce)
{
    Enter(10);
    // Without the can the engine is only examined. Once oiled it gives the fixed text even though
    // the can is gone, so the story bit has to decide before the inventory does.
    stm_HandleAction("E_OILCAN");
    EXPECT_EQ(Said(), "QH_EXAMINESOIL");
    inv_AddItem("Q_OILCAN", 1);
    stm_HandleAction("E_OILCAN");
    EXPECT_EQ(Said(), "QH_FIXEDOIL");
    EXPECT_EQ(inv_GetCount("Q_OILCAN"), 0);
    EXPECT_EQ(gSteamTownState.story, stf_ENGINE_OILED);
    ClearSaid();
    stm_HandleAction("E_OILCAN");
    EXPECT_EQ(Said(), "QH_FIXEDOIL");
}

TEST_F(SteamActionTest, TheTanksShareTheSteamAndBalanceOnlyAtTwoTwoTwo)
{
    Enter(10);
    GameObject* gauges[3];
    const char* names[3] = { "STEAMER_INDICATOR1", "STEAMER_INDICATOR2", "STEAMER_INDICATOR3" };
    for (int i = 0; i < 3; i++) {
        gauges[i] = cnyt_Named(names[i]);
        gauges[i]->behave = obj_UpdateTank;
    }
    // The state the steam scene leaves behind: wheel open and 6 units in tank 1.
    gSteamTownState.story = stf_MAINWHEEL_OPEN;
    gSteamTownState.tanks[0] = 6;
    // A wheel takes one unit from each other tank that has any and adds them to its own, so the
    // sum stays 6. From 5, 1, 0 wheel 3 gives 4, 0, 2; from 2, 4, 0 wheel 1 gets only one unit and
    // gives 3, 3, 0.
    struct Turn {
        int wheel;
        u8 tanks[3];
    } turns[] = {
        { 2, { 5, 1, 0 } }, { 3, { 4, 0, 2 } }, { 2, { 3, 2, 1 } },
        { 2, { 2, 4, 0 } }, { 1, { 3, 3, 0 } }, { 3, { 2, 2, 2 } },
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.wheel);
        EXPECT_FALSE(InCutScene());
        const std::string zone = "E_TANK" + std::to_string(t.wheel);
        stm_HandleAction(zone.c_str());
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(gSteamTownState.tanks[k], t.tanks[k]) << k;
            // No frame runs between the turn and this check, so the turn itself must set the
            // gauge. Six units are 4095 and two are 1365, with fractions cut off.
            EXPECT_EQ(gauges[k]->area.tank.fillLevel, t.tanks[k] * 4095 / 6) << k;
        }
    }
    EXPECT_TRUE(gSteamTownState.story & stf_TANKS_BALANCED);
    EXPECT_TRUE(InCutScene()) << "the balancing turn starts the closing scenes";
    EXPECT_NE(tst_Booked(stm_RunPressureScenes, 16), nullptr);
    // A wheel turned off the balance clears the bit and starts nothing.
    cam_EndCutScene();
    // Drops the booked closing scene. Otherwise the later search for scene 16 would find the one
    // left by the balancing turn.
    tim_Init();
    stm_HandleAction("E_TANK1");
    EXPECT_FALSE(gSteamTownState.story & stf_TANKS_BALANCED);
    EXPECT_EQ(tst_Booked(stm_RunPressureScenes, 16), nullptr);
    // A tank byte from a save beyond full shows a full gauge.
    gSteamTownState.tanks[0] = 100;
    stm_HandleAction("E_TANK1");
    EXPECT_EQ(gauges[0]->area.tank.fillLevel, 4095);
}

TEST_F(SteamActionTest, TheClosingScenesEndInTheJourneyToTheHive)
{
    // The scenes are started by number, without turning the wheels, so the test covers only the
    // way from scene 11 to the journey.
    Enter(10);
    inv_AddItem("Q_KORK", 3);
    stm_RunPressureScenes(11);
    tst_PlayOut();
    EXPECT_EQ(gTravel.region, 3);
    EXPECT_EQ(gTravel.map, 1);
    EXPECT_EQ(inv_GetCount("Q_KORK"), 0) << "the corks are taken at the pit";
    const std::vector<std::string> quests = tst_Quests();
    for (const char* q : { "TANKS+", "PIT+" }) EXPECT_NE(std::find(quests.begin(), quests.end(), q), quests.end()) << q;
    EXPECT_TRUE(Done("W_PITGUARD"));
}

// --- the sample maps ------------------------------------------------------------------------------

TEST(SteamActionSample, TheMapsHoldTheSwitchesDoorsFountainsLeaksAndTheEnginesParts)
{
    // These names join the handlers to the map data: a zone or object renamed in the level writer
    // would leave its action without a target. No game state is loaded here.
    const struct {
        int map;
        std::vector<const char*> zones, patches, placed;
    } maps[] = {
        { 1,
          { "ED_HEALBRUNNEN_1", "EO_DOORCTOD", "EO_PLASMAD" },
          {},
          { "SWITCHC1", "SWITCHC2", "SWITCHD1", "DOORCTOD", "PLASMAD" } },
        { 2, { "ED_HEALBRUNNEN_2", "EO_PLASMAK" }, {}, { "SWITCHE1", "SWITCHK1", "PLASMAK", "LIFEPOOL2" } },
        { 3,
          { "EA_SWITCHL1", "EA_SWITCHL2", "EA_SWITCHL3", "EO_DOORL3TOM" },
          {},
          { "DOORL1TOM", "DOORL2TOM", "DOORL3TOM" } },
        { 8,
          { "E_CORK1", "E_CORK2", "E_CORK3", "E_CORK4", "E_HAUS1", "E_HAUS4", "E_FATHERSDOOR", "E_MINERDOOR" },
          { "CORK1", "CORK2", "CORK3", "CORK4" },
          { "STEAMER_BARAS" } },
        { 10,
          { "E_CORK5", "E_CORK6", "E_MAINWHEEL", "E_OILCAN", "E_TANK1", "E_TANK2", "E_TANK3", "W_PITGUARD" },
          { "CORK5", "CORK6" },
          { "STEAMER_WHEEL1", "STEAMER_WHEEL3", "STEAMER_INDICATOR1", "STEAMERTOWN PUMP", "ST_ENGINEER", "PITGUARD",
            "PIT_COUNCILLOR", "PIT_SMITH", "PIT_CROWD1", "PIT_CROWD2", "PIT_CROWD3" } },
        { 16, { STEAM_CORK_ZONE, "E_EXITHAUS1" }, {}, {} },
        { 19, { "E_DIARY", "E_EXITVATER" }, {}, {} },
        { 21, { STEAM_CORK_ZONE, "E_TUMPOOVEN", "E_EXITGUEST" }, {}, {} },
        { 22, { "E_SWORD", "E_EXITMIENER" }, {}, {} },
        { 23, { "E_EXITHAUS4" }, {}, {} },
    };
    for (const auto& m : maps) {
        const LevelDesc level = stmw_Map(m.map);
        for (const char* z : m.zones) EXPECT_TRUE(smpl_HasZone(level, z)) << m.map << " " << z;
        for (const char* p : m.patches) EXPECT_TRUE(smpl_HasPatch(level, p)) << m.map << " " << p;
        // Hidden placements count as present, since some figures are shown only by a scene.
        for (const char* o : m.placed) EXPECT_NE(smpl_Placed(level, o), 0) << m.map << " " << o;
    }
    EXPECT_EQ(smpl_Placed(stmw_Map(10), "PIT_COUNCILLOR"), 2) << "the farewell shows the pit's folk";
    const DlgEntries texts = stmw_Texts("en");
    for (const char* key : { "QH_CORKUSED", "QH_CORKPUTIN", "QH_EXAMINESWHEEL", "ENGINEER_QUESTDONE",
                             "!ASPIT_COUNCILLOR2", "RAAKE_CLOSED", "FATHERSDOOR_CLOSED", "QH_HASBEANS", "CHEAT4" }) {
        bool found = false;
        for (const auto& t : texts) found = found || t.first == key;
        EXPECT_TRUE(found) << key;
    }
}

// --- on the sample maps ------------------------------------------------------------------------

class SteamActionLoadTest : public SteamTownLoadTest {
protected:
    // This fixture has another base class and needs its own copy of the hooks, restored before the
    // loaded map is taken down.
    ScriptCalls savedCalls = gScriptCalls;
    void TearDown() override
    {
        gScriptCalls = savedCalls;
        SteamTownLoadTest::TearDown();
    }
};

TEST_F(SteamActionLoadTest, TheEngineIsRepairedOnTheYardUpToTheJourneyOn)
{
    Enter(10, 0);
    if (HasFatalFailure()) return;
    // Installed after the map is entered, so the closing journey is only recorded and the yard is
    // still there for the last check on the guard.
    gScriptCalls.requestMapChange = RecordTravel;
    gTravel = {};
    // Leaks and oil are set as finished, both in the single leaks and in the story bits, which
    // leaves the valve as the last part for the wheel.
    for (u8& l : gSteamTownState.leaks) l = 1;
    gSteamTownState.story |= stf_LEAKS_CORKED | stf_ENGINE_OILED;
    inv_AddItem("Q_PNEUL", 1);
    stm_HandleAction("E_MAINWHEEL");
    tst_PlayOut();
    EXPECT_EQ(gSteamTownState.tanks[0], 6);
    // The shortest way used here to an even split: 6, 0, 0 becomes 5, 1, 0, then 4, 2, 0, then 3,
    // 3, 0, and wheel 3 takes one from each for 2, 2, 2.
    for (int wheel : { 2, 2, 2, 3 }) {
        const std::string zone = "E_TANK" + std::to_string(wheel);
        stm_HandleAction(zone.c_str());
    }
    EXPECT_TRUE(gSteamTownState.story & stf_TANKS_BALANCED);
    tst_PlayOut();
    EXPECT_EQ(gTravel.region, 3);
    EXPECT_EQ(gTravel.map, 1);
    EXPECT_FALSE(cnyt_Shown("PITGUARD"));
}

}   // namespace
