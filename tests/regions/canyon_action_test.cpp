// The canyon's examine-and-use zones on a small fixture map: each zone's effect by map, the lens
// keeper, the crane's four cases, the pumps' ten seconds, the second lever and the raft nudges.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/canyon/canyon.h"
#include "tests/regions/canyon_fixture.h"
#include "shell/datafile.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "tools/level_writer.h"
#include "ui/items.h"
#include "world/collision.h"
#include "world/doors.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {


// Names of the landscape patches of the fixture map. Patched looks a name up in this same array,
// so a patch a test asks for has to be listed. The entries run parallel to the first eight of
// kZones and of kShown: RED_1, E_RED1 and CRYSTAL_RED_1 belong to one socket.
const char* const kPatches[] = { "RED_1", "BLUE_1", "GREEN_1", "YELLOW_2", "GREEN", "YELLOW_3", "BLUE_4", "RED_3" };
// Zones the fixture map contains, so that Done has something to look at. A zone need not be here
// to be used: cny_HandleAction goes by name, and E_PLANT or E_LENSUSE are answered without an
// entry.
const char* const kZones[] = { "E_RED1",    "E_BLUE1",   "E_GREEN1",  "E_YELLOW2", "E_AFTERBABE",
                               "E_YELLOW3", "E_BLUE4",   "E_RED3",    "E_LEVER0",  "E_LEVER3",
                               "E_SWITCH1", "E_SWITCH2", "E_SWITCH3", "E_SWITCH9", "E_LEVER2" };
// Objects created before each test: the crystals, lenses and plant key that a use makes visible,
// and the crates the crane lifts.
const char* const kShown[] = { "CRYSTAL_RED_1", "CRYSTAL_BLUE_1",   "CRYSTAL_GREEN_1", "CRYSTAL_YELLOW_2",
                               "CRYSTAL_GREEN", "CRYSTAL_YELLOW_3", "CRYSTAL_BLUE_4",  "CRYSTAL_RED_3",
                               "LENSRED",       "LENSGREEN",        "LENSBLUE",        "PLANTKEY",
                               "CRATE1",        "CRATE2",           "CRATE3" };
// Every lever a zone may switch or a test may ask about with On. Each is made by Lever, as a
// hidden switch.
const char* const kLevers[] = { "LEVER_0",        "LEVER_1",           "LEVER_2",        "LEVER_3",
                                "LEVER9",         "LEVER_LIFT",        "LEVERLENS",      "LEVER_DOOR_C1",
                                "LEVER_DOOR_C2",  "LEVER_MANA_PL",     "LEVER_CRANE1",   "LEVER_CRANE2",
                                "LEVER_CRANE3",   "LEVER_DRILL1_A",    "LEVER_DRILL1_B", "LEVER_DRILL2_A",
                                "LEVER_DRILL2_B", "LEVER_DRILL_RESET", "LEVER_6",        "LEVER12" };
// Platforms for the lever, raft and nudge tests. Run follows the result of its name lookup without
// a check, so a name passed to it has to be listed here.
const char* const kPlatforms[] = { "RAFT1", "RAFT2", "PLATFORM1", "PLATFORM3", "RAFT9", "PLATFORM_A" };

// These empty calls take the place of the cut scene and camera calls, so the zones' scripts can
// run without a camera or a player to control.
void NoCut() {}
void NoMove(const i32*, int, int, int) {}
void NoMoveHero(int, int) {}

// Builds a complete small canyon for each test: map, script calls, hero stats, canyon state and
// named objects. What it replaces globally is saved first and put back in TearDown. The table
// tests also call the pair themselves, to get a new canyon for every row.
class CanyonActionTest : public ::testing::Test {
protected:
    CanyonFixtureMap map;
    // gHeroStats points here during a test, so the bonus a zone pays can be read directly.
    HeroStats stats{};
    HeroStats* savedStats = nullptr;
    ScriptCalls savedCalls{};

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gRegionNumber = 5;
        gMapNumber = 1;
        cnyt_LoadMap(map, kPatches, kZones);
        // A fatal assertion inside cnyt_LoadMap only leaves that function. Without this check the
        // set-up would carry on with no map.
        if (HasFatalFailure()) return;
        savedCalls = gScriptCalls;
        gScriptCalls.beginCutScene = NoCut;
        gScriptCalls.endCutScene = NoCut;
        gScriptCalls.moveCamera = NoMove;
        gScriptCalls.moveCameraToHero = NoMoveHero;
        scr_Init();
        stats = {};
        savedStats = gHeroStats;
        gHeroStats = &stats;
        cny_ResetState();
        for (const char* n : kShown) Named(n);
        for (const char* n : kLevers) Lever(n);
        for (const char* n : kPlatforms) Platform(n);
    }
    void TearDown() override
    {
        // The stats are a member of the fixture and vanish with it, so the global pointer must not
        // keep pointing at them.
        gHeroStats = savedStats;
        gScriptCalls = savedCalls;
        scr_Init();
        cnyt_ClearMap();
    }
    static GameObject* Named(const char* name, u8 kind = okd_LOGIC) { return cnyt_Named(name, kind); }
    static bool Shown(const char* name) { return cnyt_Shown(name); }
    static bool Patched(const char* name) { return cnyt_Patched(kPatches, name); }
    static bool Done(const char* zone) { return cnyt_Done(zone); }
    static GameObject* Lever(const char* name)
    {
        GameObject* o = obj_Create(okd_RIGID);
        o->name = name;
        obj_InitSwitch(o);
        o->typeMask |= otm_SWITCH;   // as a lever row gives it
        o->flagsA |= ofa_HIDDEN;     // the levers set in are shown by the scripts
        return o;
    }
    static GameObject* Platform(const char* name)
    {
        GameObject* o = Named(name);
        o->typeMask |= otm_PLATFORM;
        return o;
    }
    static bool On(const char* lever) { return obj_IsSwitchOnByName(lever) != 0; }
    // A view of the canyon state as bytes, which lets the tables name a field by its offset: byte
    // 101 is lever2 and byte 117 is plantKey. Moving a field in the state therefore breaks rows of
    // kUses.
    static u8* Raw() { return reinterpret_cast<u8*>(&gCanyonState); }
    // The keys queued, in order.
    static std::vector<std::string> Said()
    {
        std::vector<std::string> keys;
        const ConversationRing& q = gConversationQueue;
        // Entries start at the read position and wrap round at the ring size, so the index needs
        // the remainder. Nothing is taken out of the queue: keys said earlier in a test are still
        // counted later.
        for (int i = 0; i < q.count; i++) keys.push_back(q.entries[(q.read + i) % CONVERSATION_RING].key);
        return keys;
    }
    static void RunMs(int ms)
    {
        // Thirty updates make a second, and two more make sure that a delay due exactly at the end
        // has fired. RunMs(2500) gives 75 + 2 = 77 updates.
        for (int f = 0; f < ms * 30 / 1000 + 2; f++) tim_Update();
    }
    // The tests look at bits 0x20 and 0x40 together: 0x60 is a platform under way, and 0x40 alone
    // is what a raft keeps after a nudge has ended.
    static u8 Run(const char* platform) { return obj_FindByName(platform, 0)->area.platform.runFlags; }
};

// One use: the map, the zone, the bytes and flags set and items carried beforehand, then the
// bytes, flags, items, message, shown object, patch, done zone and lever expected.
struct UseCase {
    int map;
    const char* zone;
    // Pairs of offset and value, written through Raw before the use.
    std::vector<std::pair<int, u8>> bytes;
    u32 flags;
    std::vector<std::pair<const char*, int>> items;
    std::vector<std::pair<int, u8>> bytesAfter;
    // Only asks for bits that must be set. A flag that should have been cleared is not noticed,
    // and 0 checks nothing.
    u32 flagsAfter;   // these bits set afterwards
    std::vector<std::pair<const char*, int>> itemsAfter;
    const char* said;   // the first key queued; null: none
    // Null leaves the shown objects unchecked. The same holds for done and leverOn below.
    const char* shown;
    // Null is a check here: none of the patches in kPatches may then be laid.
    const char* patched;
    const char* done;
    const char* leverOn;
};

// In the first row two red crystals are carried: the use turns byte 88 from 0 to 1, takes one
// crystal and leaves one. Refusals list the byte still at 0, and where an item is carried, its
// unchanged count. Rows that begin with the byte or flag already set show a repeat: a plant with
// its key in place and a lift with its lever in both leave the carried item alone. An empty
// itemsAfter checks no counts.
const UseCase kUses[] = {
    // The eight sockets, each with its crystal.
    { 1,
      "E_RED1",
      {},
      0,
      { { "CNCRYSTAL_RED", 2 } },
      { { 88, 1 } },
      0,
      { { "CNCRYSTAL_RED", 1 } },
      nullptr,
      "CRYSTAL_RED_1",
      "RED_1",
      "E_RED1",
      nullptr },
    { 1,
      "E_BLUE1",
      {},
      0,
      { { "CNCRYSTAL_BLUE", 1 } },
      { { 90, 1 } },
      0,
      { { "CNCRYSTAL_BLUE", 0 } },
      nullptr,
      "CRYSTAL_BLUE_1",
      "BLUE_1",
      "E_BLUE1",
      nullptr },
    { 1,
      "E_GREEN1",
      {},
      0,
      { { "CNCRYSTAL_GREEN", 1 } },
      { { 94, 1 } },
      0,
      {},
      nullptr,
      "CRYSTAL_GREEN_1",
      "GREEN_1",
      "E_GREEN1",
      nullptr },
    { 2,
      "E_YELLOW2",
      {},
      0,
      { { "CNCRYSTAL_YEL", 1 } },
      { { 97, 1 } },
      0,
      {},
      nullptr,
      "CRYSTAL_YELLOW_2",
      "YELLOW_2",
      "E_YELLOW2",
      nullptr },
    { 2,
      "E_AFTERBABE",
      {},
      0,
      { { "CNCRYSTAL_GREEN", 1 } },
      { { 95, 1 } },
      0,
      {},
      nullptr,
      "CRYSTAL_GREEN",
      "GREEN",
      "E_AFTERBABE",
      nullptr },
    { 3,
      "E_YELLOW3",
      {},
      0,
      { { "CNCRYSTAL_YEL", 1 } },
      { { 98, 1 } },
      0,
      {},
      nullptr,
      "CRYSTAL_YELLOW_3",
      "YELLOW_3",
      "E_YELLOW3",
      nullptr },
    { 3,
      "E_BLUE4",
      {},
      0,
      { { "CNCRYSTAL_BLUE", 1 } },
      { { 93, 1 } },
      0,
      {},
      nullptr,
      "CRYSTAL_BLUE_4",
      "BLUE_4",
      "E_BLUE4",
      nullptr },
    { 3,
      "E_RED3",
      {},
      0,
      { { "CNCRYSTAL_RED", 1 } },
      { { 89, 1 } },
      0,
      {},
      nullptr,
      "CRYSTAL_RED_3",
      "RED_3",
      "E_RED3",
      nullptr },
    // Without the crystal, or with another colour: a message and nothing else.
    { 1,
      "E_RED1",
      {},
      0,
      { { "CNCRYSTAL_BLUE", 1 } },
      { { 88, 0 } },
      0,
      { { "CNCRYSTAL_BLUE", 1 } },
      "QH_NEEDCRYSTAL_RED",
      nullptr,
      nullptr,
      nullptr,
      nullptr },
    { 2, "E_YELLOW2", {}, 0, {}, { { 97, 0 } }, 0, {}, "QH_NEEDCRYSTAL_YELLOW", nullptr, nullptr, nullptr, nullptr },
    { 3, "E_BLUE4", {}, 0, {}, { { 93, 0 } }, 0, {}, "QH_NEEDCRYSTAL_BLUE", nullptr, nullptr, nullptr, nullptr },
    { 1, "E_GREEN1", {}, 0, {}, {}, 0, {}, "QH_NEEDCRYSTAL_GREEN", nullptr, nullptr, nullptr, nullptr },
    // A socket's zone answers on its own map only.
    { 2,
      "E_RED1",
      {},
      0,
      { { "CNCRYSTAL_RED", 1 } },
      { { 88, 0 } },
      0,
      { { "CNCRYSTAL_RED", 1 } },
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr },
    // Levers that set a platform going.
    { 1, "E_LEVER0", {}, 0, {}, {}, 0, {}, nullptr, nullptr, nullptr, "E_LEVER0", "LEVER_0" },
    { 16, "E_SWITCH3", {}, 0, {}, {}, 0, {}, nullptr, nullptr, nullptr, "E_SWITCH3", "LEVER_3" },
    { 19, "E_SWITCH9", {}, 0, {}, {}, 0, {}, nullptr, nullptr, nullptr, "E_SWITCH9", "LEVER9" },
    { 1, "E_ELSEWHERE2", {}, 0, {}, {}, 0, {}, "QH_DOOROPENELSE", nullptr, nullptr, nullptr, nullptr },
    // Map 2's lever: set in, pulled, missing.
    { 2,
      "E_LEVER2",
      {},
      0,
      { { "Q_LEVER", 1 } },
      { { 101, 1 } },
      0,
      { { "Q_LEVER", 0 } },
      nullptr,
      "LEVER_2",
      nullptr,
      nullptr,
      nullptr },
    { 2, "E_LEVER2", { { 101, 1 } }, 0, {}, { { 101, 2 } }, 0, {}, nullptr, nullptr, nullptr, "E_LEVER2", "LEVER_2" },
    { 2, "E_LEVER2", {}, 0, {}, { { 101, 0 } }, 0, {}, "QH_NEED_LEVER", nullptr, nullptr, nullptr, nullptr },
    // Map 6's lift lever.
    { 6, "E_LEVER_LIFT", {}, 0, {}, {}, 0, {}, "QH_NOLEVER", nullptr, nullptr, nullptr, nullptr },
    { 6,
      "E_LEVER_LIFT",
      {},
      0,
      { { "Q_LEVER", 1 } },
      {},
      cnf_LIFT_LEVER_IN,
      { { "Q_LEVER", 0 } },
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      "LEVER_LIFT" },
    { 6,
      "E_LEVER_LIFT",
      {},
      cnf_LIFT_LEVER_IN,
      { { "Q_LEVER", 1 } },
      {},
      cnf_LIFT_LEVER_IN,
      { { "Q_LEVER", 1 } },
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      "LEVER_LIFT" },
    // Map 9: a mana platform.
    { 9, "E_MANA_PL", {}, 0, {}, {}, 0, {}, nullptr, nullptr, nullptr, nullptr, "LEVER_MANA_PL" },
    // Map 10: plant, drill levers, pumps, elevator.
    { 10, "E_PLANT", {}, 0, {}, { { 117, 0 } }, 0, {}, "QH_PLANTNEEDKEY", nullptr, nullptr, nullptr, nullptr },
    { 10,
      "E_PLANT",
      {},
      0,
      { { "TELEKEYBLK", 1 } },
      { { 117, 1 } },
      0,
      { { "TELEKEYBLK", 0 } },
      nullptr,
      "PLANTKEY",
      nullptr,
      nullptr,
      nullptr },
    { 10,
      "E_PLANT",
      { { 117, 1 } },
      0,
      { { "TELEKEYBLK", 1 } },
      { { 117, 1 } },
      0,
      { { "TELEKEYBLK", 1 } },
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr },
    { 10, "E_LEVER_D2A", {}, 0, {}, {}, cnf_LEVER_DRILL2_A, {}, nullptr, nullptr, nullptr, nullptr, "LEVER_DRILL2_A" },
    { 10, "E_MANAPUMP_A", {}, 0, {}, {}, 0, {}, "QH_NOPOWER", nullptr, nullptr, nullptr, nullptr },
    { 10, "E_MANAPUMP_C", {}, 0, {}, {}, 0, {}, "QH_NOPOWER", nullptr, nullptr, nullptr, nullptr },
    { 10,
      "E_MANAPUMP_C",
      { { 117, 1 } },
      cnf_PUMPS_TOGETHER,
      {},
      {},
      cnf_PUMP_C,
      {},
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr },
    { 10, "E_ELEVATOR", {}, 0, {}, {}, 0, {}, "QH_NOMANA", nullptr, nullptr, nullptr, nullptr },
    { 10, "E_ELEVATOR", {}, cnf_PUMP_C, {}, {}, cnf_LIFT2_WORKS, {}, "QH_USELIFT", nullptr, nullptr, nullptr, nullptr },
    // Map 17: a switch flips two rafts' stops.
    { 17,
      "E_SWITCH6",
      { { 111, 1 } },
      0,
      {},
      { { 110, 1 }, { 111, 0 } },
      0,
      {},
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      "LEVER_6" },
    // Map 19: the first use of a raft switch marks its raft.
    { 19, "E_SWITCH12", {}, 0, {}, {}, cnf_RAFT1_MOVING, {}, nullptr, nullptr, nullptr, nullptr, "LEVER12" },
};

TEST_F(CanyonActionTest, EachZoneDoesItsPartByMap)
{
    for (const UseCase& c : kUses) {
        // Undoes the set-up made by the framework, or by the previous row, before building a new
        // canyon. The calls stay paired, since the framework tears down after the last row.
        TearDown();
        SetUp();
        // Has to follow SetUp, which puts the map number back to 1.
        gMapNumber = c.map;
        for (const auto& [offset, value] : c.bytes) Raw()[offset] = value;
        gCanyonState.flags |= c.flags;
        for (const auto& [item, n] : c.items) inv_AddItem(item, n);
        cny_HandleAction(c.zone);
        const std::string where = std::to_string(c.map) + " " + c.zone;
        for (const auto& [offset, value] : c.bytesAfter) EXPECT_EQ(Raw()[offset], value) << where << " byte " << offset;
        EXPECT_EQ(gCanyonState.flags & c.flagsAfter, c.flagsAfter) << where;
        for (const auto& [item, n] : c.itemsAfter) EXPECT_EQ(inv_GetCount(item), n) << where << " " << item;
        const std::vector<std::string> said = Said();
        if (c.said) {
            // Stops here when nothing was said, because the next line reads the first entry.
            ASSERT_FALSE(said.empty()) << where;
            EXPECT_EQ(said[0], c.said) << where;
        } else {
            EXPECT_TRUE(said.empty()) << where << " says " << (said.empty() ? "" : said[0]);
        }
        if (c.shown) {
            EXPECT_TRUE(Shown(c.shown)) << where;
        }
        if (c.patched) {
            EXPECT_TRUE(Patched(c.patched)) << where;
        } else {
            // Looks at every patch, so a use that lays the patch of another socket is caught too.
            for (const char* p : kPatches) EXPECT_FALSE(Patched(p)) << where << " " << p;
        }
        if (c.done) {
            EXPECT_TRUE(Done(c.done)) << where;
        }
        if (c.leverOn) {
            EXPECT_TRUE(On(c.leverOn)) << where;
        }
    }
}

TEST_F(CanyonActionTest, AnUnknownNameOrAMapWithoutZonesChangesNothing)
{
    // Carried on purpose: if E_RED1 were answered on map 18, the crystal would be used up and the
    // count at the end would show it.
    inv_AddItem("CNCRYSTAL_RED", 1);
    for (const auto& [map, name] : { std::pair{ 1, "E_NOTHING" }, { 18, "E_RED1" }, { 4, "E_LEVER2" }, { 9, "" } }) {
        u8 before[188];
        // A snapshot of the state is compared byte for byte after the call, which finds a change
        // in any field without naming it.
        std::memcpy(before, Raw(), 188);
        gMapNumber = map;
        cny_HandleAction(name);
        EXPECT_EQ(std::memcmp(before, Raw(), 188), 0) << map << " " << name;
        EXPECT_TRUE(Said().empty()) << map << " " << name;
    }
    // A null name must be accepted like an unknown one.
    cny_HandleAction(nullptr);
    EXPECT_EQ(inv_GetCount("CNCRYSTAL_RED"), 1);
}

TEST_F(CanyonActionTest, ALeverPlatformStartsWhenTheViewReachesIt)
{
    gMapNumber = 3;
    cny_HandleAction("E_LEVER3");
    // Right after the use neither bit is set. The platform is started by a delayed call, which the
    // 77 updates below are long enough to reach.
    EXPECT_EQ(Run("PLATFORM3") & 0x60, 0);
    RunMs(2500);
    EXPECT_EQ(Run("PLATFORM3") & 0x60, 0x60);
}

// With two levers carried, the second use pulls the first and the second stays for map 6.
TEST_F(CanyonActionTest, TheSecondLeverIsKeptForTheLift)
{
    gMapNumber = 2;
    inv_AddItem("Q_LEVER", 2);
    cny_HandleAction("E_LEVER2");
    // lever2 counts the steps: 0 is missing, 1 set in, 2 pulled. Setting in takes one of the two
    // levers, and pulling takes none, so one is left.
    EXPECT_EQ(gCanyonState.lever2, 1);
    EXPECT_EQ(inv_GetCount("Q_LEVER"), 1);
    // The bonus is paid for setting the lever in.
    EXPECT_EQ(stats.bonusExperience, 3000);
    cny_HandleAction("E_LEVER2");
    EXPECT_EQ(gCanyonState.lever2, 2);
    EXPECT_EQ(inv_GetCount("Q_LEVER"), 1);
    EXPECT_TRUE(On("LEVER_2"));
    EXPECT_TRUE(Done("E_LEVER2"));
    RunMs(2500);
    EXPECT_EQ(Run("PLATFORM1") & 0x60, 0x60);
    gMapNumber = 6;
    cny_HandleAction("E_LEVER_LIFT");
    // The lift accepts the lever left over from map 2. Had the pull used it up, this zone would
    // only have given its message.
    EXPECT_TRUE(gCanyonState.flags & cnf_LIFT_LEVER_IN);
}

TEST_F(CanyonActionTest, TheLensesGoInThenTheBeamCyclesBlueGreenRed)
{
    gMapNumber = 4;
    cny_HandleAction("E_LENSTEST");
    EXPECT_TRUE(On("LEVERLENS")) << "the lever moves";
    EXPECT_FALSE(gCanyonState.flags & cnf_BEAM_RUNNING) << "and nothing else";
    inv_AddItem("Q_LENS_RED", 1);
    cny_HandleAction("E_LENSUSE");
    // Each lens has a bit: red 1, green 2, blue 4. All three in place make 7.
    EXPECT_EQ(gCanyonState.lenses, 1);
    EXPECT_TRUE(Shown("LENSRED"));
    ASSERT_EQ(Said().size(), 1u);
    EXPECT_EQ(Said()[0], "ODRICK_NOTALLLENSES");
    inv_AddItem("Q_LENS_GREEN", 1);
    inv_AddItem("Q_LENS_BLUE", 1);
    // One use puts in every lens that is carried, here green and blue together.
    cny_HandleAction("E_LENSUSE");
    EXPECT_EQ(gCanyonState.lenses, 7);
    EXPECT_EQ(Said().size(), 1u) << "all three in: no second message";
    EXPECT_EQ(inv_GetCount("Q_LENS_BLUE"), 0);
    // beamLens holds the same bits as lenses, so these four uses turn green, red, blue and then
    // green again into the beam.
    const u8 cycle[4] = { 2, 1, 4, 2 };
    for (u8 expect : cycle) {
        cny_HandleAction("E_LENSUSE");
        EXPECT_EQ(gCanyonState.beamLens, expect);
        for (int i = 0; i < 3; i++) {
            const char* lens = i == 0 ? "LENSRED" : i == 1 ? "LENSGREEN" : "LENSBLUE";
            // The lens in the beam stands at yaw 2048 and the other two at 1024. With 4 expected
            // only LENSBLUE, where i is 2 and 1 << i is 4, is turned.
            EXPECT_EQ(obj_FindByName(lens, 0)->yaw, expect == (1 << i) ? 2048 : 1024) << lens;
        }
    }
    // Any value other than 0 would do. It shows that starting the beam sets the timer back.
    gCanyonBeamTimer = 77;
    cny_HandleAction("E_LENSTEST");
    EXPECT_TRUE(gCanyonState.flags & cnf_BEAM_RUNNING);
    EXPECT_EQ(gCanyonBeamTimer, 0);
}

TEST_F(CanyonActionTest, TheLensKeeperAnswersByHisByteAndTheHorn)
{
    // The keeper's byte is 0 before the first talk, 1 while he waits for the horn and 2 when he
    // has it. Arriving with the horn at 0 passes through both steps in one visit, so two keys are
    // queued and the byte ends at 2. At 2 a further horn is neither taken nor rewarded.
    struct {
        u8 byte;
        bool horn;
        u8 after;
        std::vector<std::string> said;
        int lens, bonus;
    } const kCases[] = {
        { 0, false, 1, { "!LKEEPER_1TALK" }, 0, 0 },
        { 0, true, 2, { "!LKEEPER_1TALK", "!LKEEPER_QHHASHORN" }, 1, 5000 },
        { 1, false, 1, { "LKEEPER_STILLNEED" }, 0, 0 },
        { 1, true, 2, { "!LKEEPER_QHHASHORN" }, 1, 5000 },
        { 2, true, 2, { "LKEEPER_QUESTEDONE" }, 0, 0 },
    };
    for (const auto& c : kCases) {
        TearDown();
        SetUp();
        gMapNumber = 4;
        gCanyonState.lensKeeper = c.byte;
        if (c.horn) inv_AddItem("Q_HORN", 1);
        cny_HandleAction("E_LENSTALK");
        const std::string where = std::to_string(c.byte) + (c.horn ? " horn" : "");
        EXPECT_EQ(gCanyonState.lensKeeper, c.after) << where;
        EXPECT_EQ(Said(), c.said) << where;
        for (int i = 0; i < gConversationQueue.count; i++)
            EXPECT_EQ(gConversationQueue.entries[i].routine, cny_LensKeeperSilent) << where;
        EXPECT_EQ(inv_GetCount("Q_LENS_BLUE"), c.lens) << where;
        // The horn is gone only when the lens was given for it. In the last case no lens is given,
        // so the horn stays with the hero.
        EXPECT_EQ(inv_GetCount("Q_HORN"), c.horn && c.lens ? 0 : c.horn ? 1 : 0) << where;
        EXPECT_EQ(stats.bonusExperience, c.bonus) << where;
    }
}

// Adds a crane to the canyon on map 9, standing over the cell that holds crate 1. The tests move
// it with At and set its phase and holding by hand, so no crane motion has to run between two
// lever uses.
class CanyonCraneTest : public CanyonActionTest {
protected:
    GameObject* crane = nullptr;
    void SetUp() override
    {
        // Comes first because it creates the levers and crates the crane works with, and because
        // it resets the map number.
        CanyonActionTest::SetUp();
        gMapNumber = 9;
        crane = obj_Create(okd_RIGID);
        // Named before the box is set, since cny_SetCraneBox finds the crane by its name.
        crane->name = "CMINE KRAN";
        cny_InitCrane(crane);
        const i32 min[3] = { CRANE_MIN_X, CRANE_MIN_Y, CRANE_MIN_Z };
        const i32 max[3] = { CRANE_MAX_X, CRANE_MAX_Y, CRANE_MAX_Z };
        cny_SetCraneBox("CMINE KRAN", min, max);
        At(2);
    }
    void At(int cell)
    {
        // Cells are numbered four to a row along x, and the rows follow along z. Cell 5 is one
        // step in x and one in z, and cell 16 is no step in x and four in z.
        crane->pos[0] = CRANE_MIN_X + CRATE_CELL_SIZE * (cell % 4);
        crane->pos[1] = CRANE_MAX_Y;
        crane->pos[2] = CRANE_MIN_Z + CRATE_CELL_SIZE * (cell / 4);
    }
    CraneArea* C() { return cny_Crane(crane); }
};

TEST_F(CanyonCraneTest, TheTravelLeversReverseAndStopTheCrane)
{
    cny_HandleAction("E_CLEVER1");
    EXPECT_EQ(gCanyonState.craneDirX, 1);
    EXPECT_EQ(C()->moveX, 1);
    EXPECT_EQ(C()->moveZ, 0);
    cny_HandleAction("E_CLEVER1");
    EXPECT_EQ(C()->moveX, 0) << "lever off: the crane stops";
    cny_HandleAction("E_CLEVER2");
    EXPECT_EQ(gCanyonState.craneDirZ, 1);
    EXPECT_EQ(C()->moveZ, 1);
    // Puts the crane into the lowering phase and stops it by hand, so that any travel seen
    // afterwards comes from the lever.
    C()->phase = 1;
    C()->moveZ = 0;
    // The first of these two uses turns the lever off and the second turns it on again. Each
    // turning on reverses the direction, so craneDirZ goes from 1 to -1 even though the crane may
    // not move yet.
    cny_HandleAction("E_CLEVER2");
    cny_HandleAction("E_CLEVER2");
    EXPECT_EQ(gCanyonState.craneDirZ, -1);
    EXPECT_EQ(C()->moveZ, 0) << "a lowering crane does not travel";
}

TEST_F(CanyonCraneTest, TheThirdLeverPicksAndDropsByTheCell)
{
    // Case 3: a crate below, nothing hanging: the crane takes it.
    cny_HandleAction("E_CLEVER1");
    // The crane was set travelling just before, so this use can also show that picking stops the
    // travel and turns the first lever off.
    cny_HandleAction("E_CLEVER3");
    EXPECT_EQ(C()->phase, 1);
    EXPECT_EQ(C()->moveX, 0);
    EXPECT_FALSE(On("LEVER_CRANE1"));
    EXPECT_TRUE(On("LEVER_CRANE3"));
    EXPECT_EQ(C()->load, obj_FindByName("CRATE1", 0));
    EXPECT_EQ(gCanyonState.craneCrate, 1);
    // The books change as soon as the lever is pulled and not when the crate is lifted: cell 2 is
    // already empty and craneCrate already names crate 1.
    EXPECT_EQ(gCanyonState.crates[2], 0);

    // Lowering or raising: refused, the lever stays.
    for (u8 phase : { 1, 2, 3 }) {
        // Setting the phase by hand tries all three states of a busy crane without running its
        // motion.
        C()->phase = phase;
        cny_HandleAction("E_CLEVER3");
        EXPECT_TRUE(On("LEVER_CRANE3")) << int(phase);
        EXPECT_EQ(gCanyonState.craneCrate, 1) << int(phase);
    }

    // Case 4: a crate below and one hanging: nothing.
    C()->phase = 0;
    C()->holding = 1;
    At(16);
    cny_HandleAction("E_CLEVER3");
    EXPECT_EQ(C()->phase, 0);
    // Crate 2 stays in its cell and crate 1 on the crane: a crane that is holding cannot pick up
    // another.
    EXPECT_EQ(gCanyonState.crates[16], 2);
    EXPECT_EQ(gCanyonState.craneCrate, 1);

    // Case 2: an empty cell and a crate hanging: it is set down there.
    At(5);
    cny_HandleAction("E_CLEVER3");
    EXPECT_EQ(C()->phase, 1);
    EXPECT_EQ(C()->load, obj_FindByName("CRATE1", 0));
    // Again the grid changes at once, while the crane is still at the start of its lowering.
    EXPECT_EQ(gCanyonState.crates[5], 1);
    EXPECT_EQ(gCanyonState.craneCrate, 0);

    // Case 1: an empty cell and nothing hanging: the crane lowers empty.
    C()->phase = 0;
    C()->holding = 0;
    At(0);
    cny_HandleAction("E_CLEVER3");
    EXPECT_EQ(C()->phase, 1);
    EXPECT_EQ(C()->load, nullptr);
    EXPECT_EQ(gCanyonState.crates[0], 0);
    EXPECT_EQ(gCanyonState.craneCrate, 0);
}

TEST_F(CanyonCraneTest, WithoutACraneTheGridStays)
{
    // The object is gone, so neither At nor C may be used from here on. The lever has to notice
    // that no crane is found and leave both the grid and craneCrate as they were.
    obj_Free(crane);
    cny_HandleAction("E_CLEVER3");
    EXPECT_EQ(gCanyonState.crates[0], 0);
    EXPECT_EQ(gCanyonState.crates[2], 1);
    EXPECT_EQ(gCanyonState.craneCrate, 0);
}

TEST_F(CanyonActionTest, PumpsTogetherLeaveTheCombinedFlagAfterTenSeconds)
{
    gMapNumber = 10;
    // Without the plant key the pumps only answer QH_NOPOWER.
    gCanyonState.plantKey = 1;
    cny_HandleAction("E_MANAPUMP_A");
    EXPECT_TRUE(gCanyonState.flags & cnf_PUMP_A);
    cny_HandleAction("E_MANAPUMP_A");   // running: nothing more
    // 152 updates, about half of the pump's ten seconds, so pump A is still running when B starts.
    RunMs(5000);
    cny_HandleAction("E_MANAPUMP_B");
    EXPECT_TRUE(gCanyonState.flags & cnf_PUMPS_TOGETHER);
    // 158 more updates make 310 since pump A started, just past the 300 of ten seconds. Pump B has
    // had only about half its time, yet both bits are expected to be clear.
    RunMs(5200);
    EXPECT_EQ(gCanyonState.flags & (cnf_PUMP_A | cnf_PUMP_B), 0u);
    EXPECT_TRUE(gCanyonState.flags & cnf_PUMPS_TOGETHER);
    // Pump C needs the combined flag, which has to outlast the two pumps for this use to work.
    cny_HandleAction("E_MANAPUMP_C");
    EXPECT_TRUE(gCanyonState.flags & cnf_PUMP_C);
    EXPECT_TRUE(Said().empty());
}

TEST_F(CanyonActionTest, PumpsAloneNeverMeet)
{
    gMapNumber = 10;
    gCanyonState.plantKey = 1;
    cny_HandleAction("E_MANAPUMP_B");
    // 308 updates, just over ten seconds, so pump B has stopped by itself before A is started.
    RunMs(10200);
    EXPECT_EQ(gCanyonState.flags & cnf_PUMP_B, 0u);
    cny_HandleAction("E_MANAPUMP_A");
    EXPECT_FALSE(gCanyonState.flags & cnf_PUMPS_TOGETHER);
}

// A pump's stop is a delayed call of the map left: entering the drill hall again stops both.
TEST_F(CanyonActionTest, EnteringTheDrillHallStopsThePumps)
{
    gMapNumber = 10;
    gCanyonState.plantKey = 1;
    cny_HandleAction("E_MANAPUMP_A");
    tim_Init();   // the map change drops the delayed calls
    // The stop of pump A was dropped with the other delayed calls. If entering the map did not
    // clear its flag, the pump would count as running for good, and B would at once set the
    // combined flag.
    cny_EnterMap();
    EXPECT_EQ(gCanyonState.flags & (cnf_PUMP_A | cnf_PUMP_B), 0u);
    cny_HandleAction("E_MANAPUMP_B");
    EXPECT_FALSE(gCanyonState.flags & cnf_PUMPS_TOGETHER);
}

TEST_F(CanyonActionTest, TheResetLeverClosesTheDrillLevers)
{
    gMapNumber = 10;
    cny_HandleAction("E_LEVER_D1A");
    cny_HandleAction("E_LEVER_D2B");
    // The mask covers bits 9 to 12, so a stray change to a neighbouring bit in that group is
    // noticed as well.
    EXPECT_EQ(gCanyonState.flags & 0x1E00u, cnf_LEVER_DRILL1_A | cnf_LEVER_DRILL2_B);
    // Using a drill lever again turns it off, and the other one keeps its bit.
    cny_HandleAction("E_LEVER_D1A");
    EXPECT_EQ(gCanyonState.flags & 0x1E00u, cnf_LEVER_DRILL2_B);
    // The reset has to clear both sides: the flags in the canyon state and the switch objects
    // themselves.
    cny_HandleAction("E_LEVER_DR");
    EXPECT_EQ(gCanyonState.flags & 0x1E00u, 0u);
    EXPECT_FALSE(On("LEVER_DRILL2_B"));
}

// The delayed stop carries an index into the step names, so it finds its raft again.
TEST_F(CanyonActionTest, ANudgedRaftStopsAfterATenthOfASecond)
{
    cny_NudgePlatform("RAFT2");
    EXPECT_EQ(Run("RAFT2") & 0x60, 0x60);
    bool found = false;
    for (const DelayedCall& c : gDelayedCalls)
        if (c.routine) {
            found = true;
            // Applies to every delayed call still waiting, so the nudge must be the only kind of
            // call pending here.
            EXPECT_GE(c.arg, 0);
            EXPECT_LT(c.arg, 64);
        }
    EXPECT_TRUE(found);
    RunMs(200);
    // 200 ms are 8 updates, and a tenth of a second is 3. The stop clears bit 0x20 and leaves
    // 0x40.
    EXPECT_EQ(Run("RAFT2") & 0x60, 0x40);

    // Map 19: later uses nudge at once, without the view.
    gMapNumber = 19;
    // With the flag already set, this counts as a later use. The first use, which sets it, is the
    // last row of kUses.
    gCanyonState.flags |= cnf_RAFT1_MOVING;
    cny_HandleAction("E_SWITCH12");
    EXPECT_EQ(Run("RAFT1") & 0x60, 0x60);
    RunMs(200);
    EXPECT_EQ(Run("RAFT1") & 0x60, 0x40);
}


// Makes a closed sliding door that the scripts can find by name. The state is set after
// obj_InitSlidingDoor, so it holds whatever the initialisation chose.
GameObject* Door(const char* name)
{
    GameObject* d = obj_Create(okd_RIGID);
    d->name = name;
    d->typeMask |= otm_DOOR;
    obj_InitSlidingDoor(d);
    d->area.door.state = dst_CLOSED;
    return d;
}

// Door C opens when both its levers are on and closes again when one is turned off.
TEST_F(CanyonActionTest, DoorCFollowsBothLevers)
{
    gMapNumber = 9;
    GameObject* door = Door("DOOR_C");
    cny_HandleAction("E_DOOR_C1");
    // Long enough for any delayed opening to have happened, so a door that is still closed really
    // was left shut by a single lever.
    RunMs(3000);
    EXPECT_EQ(door->area.door.state, dst_CLOSED) << "one lever: shut";
    cny_HandleAction("E_DOOR_C2");
    RunMs(3000);
    EXPECT_EQ(door->area.door.state, dst_OPENING);
    // RunMs runs only the timers, so the door does not get from opening to open by itself and the
    // test finishes the movement.
    door->area.door.state = dst_OPEN;
    cny_HandleAction("E_DOOR_C2");
    RunMs(3000);
    EXPECT_EQ(door->area.door.state, dst_CLOSING);
}

// The elevator opens door E after its view, door D at once, and pays its bonus once.
TEST_F(CanyonActionTest, TheElevatorOpensItsDoorsOnce)
{
    gMapNumber = 10;
    GameObject* e = Door("DOOR_E");
    GameObject* d = Door("DOOR_D");
    // Without pump C the elevator only answers QH_NOMANA.
    gCanyonState.flags |= cnf_PUMP_C;
    cny_HandleAction("E_ELEVATOR");
    EXPECT_EQ(d->area.door.state, dst_OPENING);
    EXPECT_EQ(e->area.door.state, dst_CLOSED);
    // The delayed call that opens door E runs within these 92 updates.
    RunMs(3000);
    EXPECT_EQ(e->area.door.state, dst_OPENING);
    EXPECT_EQ(stats.bonusExperience, 10000);
    cny_HandleAction("E_ELEVATOR");
    EXPECT_EQ(stats.bonusExperience, 10000);
    // Each of the two uses queues one key, so the second use still answers although it pays
    // nothing.
    EXPECT_EQ(Said().size(), 2u);
}

}   // namespace
