// The canyon's story block: its start values, a save and load of its bytes, each map's entry on a
// small fixture map and the values a loaded block may hold out of range.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "foundation/units.h"
#include "regions/canyon/canyon.h"
#include "tests/regions/canyon_fixture.h"
#include "regions/common/region.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/mapchange.h"
#include "shell/modes.h"
#include "tools/level_writer.h"
#include "ui/items.h"
#include "world/collision.h"
#include "world/lifts.h"
#include "world/object.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/script.h"
#include "world/verbs.h"

namespace {


// Every patch the entries apply, each writing its own mark into its own cell.
const char* const kPatches[] = { "RED_1",    "BLUE_1",  "GREEN_1",  "SHUTDOOR", "NOCOLOR_1", "NOCOLOR_2",
                                 "YELLOW_2", "GREEN",   "YELLOW_3", "BLUE_4",   "RED_3",     "BWALL",
                                 "STATUE1",  "STATUE2", "STATUE3",  "STATUE4",  "DOORCLOSE" };
// Zones loaded with the fixture map, so that an entry has something to mark as done and the tube
// door test has a zone to measure.
const char* const kZones[] = { "W_OPENDOOR", "E_ELSEWHERE1", "W_OPENDOOR2", "E_ELSEWHERE2", "E_AFTERBABE",
                               "E_LEVER2",   "W_LIFT2",      "W_SAVEHINT",  "EDO_TUBEDOOR" };
// Every row of kEntries gets all of these objects, whatever its map, so each name in a row's shown
// or hidden list refers to an object that was really created.
const char* const kObjects[] = { "CRYSTAL_RED_1",    "CRYSTAL_BLUE_1", "CRYSTAL_GREEN_1", "CRYSTAL_YELLOW_2",
                                 "TALIS1",           "CRYSTAL_GREEN",  "LEVER_2",         "SCORPION2",
                                 "CRYSTAL_YELLOW_3", "CRYSTAL_BLUE_4", "CRYSTAL_RED_3",   "LENSRED",
                                 "LENSGREEN",        "LENSBLUE",       "TALIS",           "LEVER_LIFT",
                                 "PLANTKEY",         "WARHAMMER",      "SPELLBOOK",       "FELS",
                                 "CRATE1",           "CRATE2",         "CRATE3" };

// Each test starts from a loaded fixture map and a freshly reset block, then changes the block and
// calls cny_EnterMap. The table tests also call SetUp by hand for each row, with no TearDown
// between, so whatever is added to SetUp must bear being run repeatedly.
class CanyonStateTest : public ::testing::Test {
protected:
    CanyonFixtureMap map;
    // gMarkerPlacements holds pointers into this vector, so it must never reallocate while a test
    // runs.
    std::vector<ObjectPlacement> markers;

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gRegionNumber = 5;
        gMapNumber = 1;
        gEntryNumber = 1;
        cnyt_LoadMap(map, kPatches, kZones);
        // A fatal gtest failure inside a helper only returns from that helper, so it has to be
        // asked for here to stop the rest of the setup.
        if (HasFatalFailure()) return;
        app_SetSaveAllowed(1);
        gMarkerPlacementCount = 0;
        // Room for the markers of one test; the drill test adds six. A ninth push_back could move
        // the elements and leave the pointers in gMarkerPlacements dangling. SetUp does not empty
        // the vector, so a test that repeats SetUp and adds markers uses up this room across its
        // rows.
        markers.reserve(8);
        cny_ResetState();
    }
    void TearDown() override
    {
        gGameMode = mode_PLAY;
        gMarkerPlacementCount = 0;
        cnyt_ClearMap();
    }
    static GameObject* Named(const char* name, u8 kind = okd_LOGIC) { return cnyt_Named(name, kind); }
    static bool Shown(const char* name) { return cnyt_Shown(name); }
    static bool Patched(const char* name) { return cnyt_Patched(kPatches, name); }
    static bool Done(const char* zone) { return cnyt_Done(zone); }
    void AddMarker(const char* name, i32 x, i32 z)
    {
        markers.push_back(levw_Object(name, pkd_MARKER, x, 0, z, 0));
        // The count is the next free slot; SetUp and TearDown put it back to zero, which drops the
        // markers of the previous test.
        gMarkerPlacements[gMarkerPlacementCount++] = &markers.back();
    }
    static GameObject* Drill(const char* name, i32 x, i32 z)
    {
        GameObject* head = Named(name, okd_RIGID);
        // The place is set before cny_InitDrill because the missing-marker test expects the
        // drill's body to stand at this same x and z.
        head->pos[0] = x, head->pos[2] = z;
        cny_InitDrill(head);
        return head;
    }
    static GameObject* Crane()
    {
        GameObject* c = Named("CMINE KRAN", okd_RIGID);
        cny_InitCrane(c);
        return c;
    }
    static GameObject* Lift(const char* name)
    {
        GameObject* l = Named(name, okd_RIGID);
        obj_InitLift(l);
        return l;
    }
    // Byte view of the block. The numeric offsets in these tests are places in the saved layout,
    // so moving a field of gCanyonState breaks them, just as it would break existing saves.
    static u8* Raw() { return reinterpret_cast<u8*>(&gCanyonState); }
    // Reset values, then the saved bytes over the block, then the entry, as a loaded game does.
    static void Load(const u8 saved[188])
    {
        cny_ResetState();
        std::memcpy(Raw(), saved, 188);
        // The restore bit is set for this one entry only. Left on, it would turn a later
        // cny_EnterMap in the same test into a restoring entry too.
        gGameMode |= mode_RESTORE;
        cny_EnterMap();
        gGameMode &= ~mode_RESTORE;
    }
};

TEST_F(CanyonStateTest, ResetGivesTheStartValues)
{
    // Filling the block with a value that is not a start value exposes any byte cny_ResetState
    // leaves unwritten, even one that should be zero.
    std::memset(Raw(), 0xAB, 188);
    cny_ResetState();
    static const u8 kGoods[61] = { 3,  30, 50, 6,  2,  5,  20, 50, 6,  2,  7,  10, 50, 12, 4, 10, 20, 50, 4,  1,  4,
                                   10, 20, 16, 6,  6,  0,  20, 16, 12, 8,  0,  20, 30, 20, 9, 10, 20, 10, 4,  19, 30,
                                   50, 4,  2,  20, 20, 40, 3,  2,  0,  90, 90, 10, 4,  13, 1, 10, 40, 20, 127 };
    u8 expect[188] = {};
    std::memcpy(expect, kGoods, sizeof kGoods);
    // The cell bytes of the crate hall begin at 162, each holding a crate number or 0. So 164, 178
    // and 180 put crate 1 in cell 2, crate 2 in cell 16 and crate 3 in cell 18. All bytes not
    // named here must be zero.
    expect[106] = 4, expect[160] = expect[161] = 255, expect[164] = 1, expect[178] = 2, expect[180] = 3;
    for (int i = 0; i < 188; i++) EXPECT_EQ(Raw()[i], expect[i]) << i;
    void* block = nullptr;
    u32 length = 0;
    cny_GetStateBlock(&block, &length);
    EXPECT_EQ(block, &gCanyonState);
    EXPECT_EQ(length, 188u);
}

TEST_F(CanyonStateTest, ASaveKeepsTheBlockAtItsPlaceAndALoadGivesItBack)
{
    // Since 7 is odd, i * 7 + 1 gives 188 different byte values, so a block saved at a shifted
    // place or with swapped bytes cannot match by chance.
    for (int i = 0; i < 188; i++) Raw()[i] = u8(i * 7 + 1);
    gCanyonState.crates[0] = 0, gCanyonState.craneCrate = 3;   // in range, so the entry keeps them
    u8 saved[188];
    std::memcpy(saved, Raw(), 188);
    gMapNumber = 5;   // a map that keeps nothing of its own
    ASSERT_EQ(app_FillGameState(), 1);
    static u8 file[GAME_STATE_SIZE];
    gst_Encode(gGameState, file);
    // The block lies at 29636 in the encoded file and ends at 29636 + 188 = 29824, where the next
    // loop starts. The 68 bytes from there to 29891 must stay zero.
    for (int i = 0; i < 188; i++) ASSERT_EQ(file[29636 + i], saved[i]) << i;
    for (int i = 29824; i <= 29891; i++) ASSERT_EQ(file[i], 0) << i;

    // Wiping the block makes sure that what is compared below came back out of gGameState and was
    // not simply left in memory.
    std::memset(Raw(), 0, 188);
    void* block = nullptr;
    u32 length = 0;
    scr_GetRegionState(&block, &length);
    ASSERT_EQ(block, &gCanyonState);
    std::memcpy(block, gGameState->regionState.bytes, length);
    u8 afterLoad[188];
    std::memcpy(afterLoad, Raw(), 188);
    Load(afterLoad);
    // The flags are a little-endian u32 at offset 80, so their bits 24 to 31 sit in byte 83;
    // shifting the flag right by 24 gives its mask within that byte.
    saved[80 + 3] &= u8(~(cnf_SHOP_QUESTION >> 24));   // no question stays open across an entry
    // The skipped bytes are those the entry forces into range, and the pattern puts most of them
    // outside it. Byte 106, for example, is saved as 231 and comes back as 4.
    for (int i = 0; i < 188; i++)
        if (i != 106 && i != 118 && i != 119 && !(i >= 162 && i <= 182)) {
            EXPECT_EQ(Raw()[i], saved[i]) << i;
        }
}

// One entry: the map, the bytes set beforehand, the entry point, a restoring entry or not, and
// what must then be shown, patched and done.
struct EntryCase {
    int map;
    // Pairs of block offset and value, written over the reset block before the entry.
    std::vector<std::pair<int, u8>> bytes;
    u32 flags;
    int entry;
    bool restoring;
    std::vector<const char*> shown;
    // This list is exact: a patch of kPatches that is not named here must not have been applied.
    std::vector<const char*> patched;
    // Only the named zones are checked; another zone being done does not fail the row.
    std::vector<const char*> done;
    std::vector<const char*> hidden;
};

// Some bytes are bit sets with the lowest bit for the first item: on map 18 byte 104 as 0x5
// patches STATUE1 and STATUE3, and 0xA patches STATUE2 and STATUE4. On map 4 byte 105 as 5 shows
// the red and blue lens and hides the green one. Other bytes are stages: on map 2 SCORPION2 is
// shown with byte 114 at 1 and hidden with it at 2.
const EntryCase kEntries[] = {
    { 1, {}, 0, 1, false, {}, {}, {}, { "CRYSTAL_RED_1", "CRYSTAL_BLUE_1" } },
    { 1,
      { { 88, 1 }, { 90, 2 }, { 94, 3 }, { 99, 1 }, { 100, 1 } },
      0,
      1,
      false,
      { "CRYSTAL_RED_1", "CRYSTAL_BLUE_1", "CRYSTAL_GREEN_1" },
      { "RED_1", "BLUE_1", "GREEN_1", "SHUTDOOR", "NOCOLOR_1", "NOCOLOR_2" },
      { "W_OPENDOOR", "E_ELSEWHERE1", "W_OPENDOOR2", "E_ELSEWHERE2" },
      {} },
    { 2,
      { { 97, 1 }, { 95, 1 }, { 101, 2 }, { 114, 1 } },
      0,
      1,
      true,
      { "CRYSTAL_YELLOW_2", "CRYSTAL_GREEN", "LEVER_2", "SCORPION2" },
      { "YELLOW_2", "GREEN" },
      { "E_AFTERBABE", "E_LEVER2" },
      {} },
    { 2, { { 101, 1 }, { 115, 1 }, { 114, 2 } }, 0, 1, false, { "LEVER_2" }, {}, {}, { "TALIS1", "SCORPION2" } },
    { 3,
      { { 98, 1 }, { 93, 1 }, { 89, 1 } },
      0,
      1,
      false,
      { "CRYSTAL_YELLOW_3", "CRYSTAL_BLUE_4", "CRYSTAL_RED_3" },
      { "YELLOW_3", "BLUE_4", "RED_3" },
      {},
      {} },
    { 4, { { 105, 5 } }, 0, 1, false, { "LENSRED", "LENSBLUE" }, {}, {}, { "LENSGREEN" } },
    { 6, {}, 0, 1, false, { "TALIS" }, {}, {}, { "LEVER_LIFT" } },
    { 6,
      {},
      cnf_TALIS_MINE_SEEN | cnf_LIFT_LEVER_IN | cnf_LIFT2_WORKS,
      1,
      true,
      { "LEVER_LIFT" },
      {},
      { "W_LIFT2" },
      { "TALIS" } },
    { 7, { { 185, 1 } }, 0, 1, true, {}, {}, { "W_SAVEHINT" }, {} },
    { 10, { { 117, 1 } }, cnf_BWALL_BROKEN, 1, false, { "PLANTKEY" }, { "BWALL" }, {}, {} },
    { 17, {}, cnf_RAFTS_SOLVED, 1, false, { "WARHAMMER" }, {}, {}, {} },
    { 18, { { 104, 0x5 } }, cnf_STATUES_BROKEN, 1, false, { "SPELLBOOK" }, { "STATUE1", "STATUE3" }, {}, {} },
    { 18, { { 104, 0xA } }, 0, 1, false, {}, { "STATUE2", "STATUE4" }, {}, { "SPELLBOOK" } },
    { 20, { { 102, 1 } }, 0, 1, false, { "FELS" }, { "DOORCLOSE" }, {}, {} },
    { 20, {}, 0, 1, false, {}, {}, {}, { "FELS" } },
};

TEST_F(CanyonStateTest, EachMapEntryFollowsTheBlock)
{
    for (const EntryCase& c : kEntries) {
        // A fresh map for each row; otherwise patches and done zones of the row before would still
        // be there. The row's bytes and flags must follow it, because it ends by resetting the
        // block.
        SetUp();
        for (const char* name : kObjects) Named(name);
        Lift("LIFT1"), Lift("LIFT2");
        gMapNumber = c.map;
        gEntryNumber = c.entry;
        for (const auto& [offset, value] : c.bytes) Raw()[offset] = value;
        gCanyonState.flags |= c.flags;
        if (c.restoring) gGameMode |= mode_RESTORE;
        cny_EnterMap();
        gGameMode &= ~mode_RESTORE;
        const std::string where = "map " + std::to_string(c.map);
        for (const char* n : c.shown) EXPECT_TRUE(Shown(n)) << where << " shows " << n;
        for (const char* n : c.hidden) EXPECT_FALSE(Shown(n)) << where << " hides " << n;
        for (const char* n : c.patched) EXPECT_TRUE(Patched(n)) << where << " patches " << n;
        // Goes through all patches, not just the expected ones, to catch an entry that applies too
        // much.
        for (const char* n : kPatches) {
            bool expected = false;
            for (const char* p : c.patched) expected |= std::strcmp(p, n) == 0;
            if (!expected) {
                EXPECT_FALSE(Patched(n)) << where << " leaves " << n;
            }
        }
        for (const char* n : c.done) EXPECT_TRUE(Done(n)) << where << " marks " << n;
    }
}

TEST_F(CanyonStateTest, TheMineHallsLiftsFollowTheirFlags)
{
    struct {
        int map;
        u32 flags;
        bool restoring;
        // The lift states expected after the entry: 2 for both without the flags, 0 for both with
        // the two flags set.
        u8 lift1, lift2;
    } const kCases[] = {
        { 6, 0, false, 2, 2 },
        { 6, cnf_LIFT_LEVER_IN | cnf_LIFT2_WORKS, false, 0, 0 },
        { 7, 0, true, 2, 2 },
    };
    for (const auto& c : kCases) {
        SetUp();
        GameObject* l1 = Lift("LIFT1");
        GameObject* l2 = Lift("LIFT2");
        gMapNumber = c.map;
        gCanyonState.flags = c.flags;
        if (c.restoring) gGameMode |= mode_RESTORE;
        cny_EnterMap();
        gGameMode &= ~mode_RESTORE;
        EXPECT_EQ(l1->area.lift.state, c.lift1) << c.map << " " << c.flags;
        EXPECT_EQ(l2->area.lift.state, c.lift2) << c.map << " " << c.flags;
    }
}

TEST_F(CanyonStateTest, ANewGameOnTheCrateHallShowsTheThreeCratesInTheirCells)
{
    gMapNumber = 9;
    GameObject* crates[3] = { Named("CRATE1"), Named("CRATE2"), Named("CRATE3") };
    GameObject* crane = Crane();
    cny_EnterMap();
    // The cells of the start values. A cell number counts along x in rows of four, 2048 units per
    // cell: 18 is column 18 % 4 = 2 and row 18 / 4 = 4, so x is CRANE_MIN_X + 4096 and z is
    // CRANE_MIN_Z + 8192.
    const int cells[3] = { 2, 16, 18 };
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(crates[i]->pos[0], CRANE_MIN_X + 2048 * (cells[i] % 4)) << i;
        EXPECT_EQ(crates[i]->pos[2], CRANE_MIN_Z + 2048 * (cells[i] / 4)) << i;
    }
    CraneArea* c = cny_Crane(crane);
    EXPECT_EQ(c->boxMin[0], CRANE_MIN_X);
    EXPECT_EQ(c->boxMax[1], CRANE_MAX_Y);
    EXPECT_EQ(c->boxMax[2], CRANE_MAX_Z);
    EXPECT_EQ(c->holding, 0);
    EXPECT_EQ(crane->pos[0], 0) << "no saved place: the crane stays";
}

TEST_F(CanyonStateTest, TheCraneComesBackToItsSavedPlaceWithItsCrate)
{
    gMapNumber = 9;
    GameObject* crate2 = Named("CRATE2");
    GameObject* crane = Crane();
    crane->pos[0] = 94208, crane->pos[1] = 4096, crane->pos[2] = 86016;
    // Crate 2 starts in cell 16. The cell is emptied because the crate now hangs on the crane, and
    // the block should not name it in two places.
    gCanyonState.crates[16] = 0;
    gCanyonState.craneCrate = 2;
    cny_StoreMapState();
    // With the crane moved away after storing, only the saved bytes can bring it back to its
    // place.
    crane->pos[0] = crane->pos[1] = crane->pos[2] = 0;
    u8 saved[188];
    std::memcpy(saved, Raw(), 188);
    Load(saved);
    EXPECT_EQ(crane->pos[0], 94208);
    EXPECT_EQ(crane->pos[2], 86016);
    CraneArea* c = cny_Crane(crane);
    EXPECT_EQ(c->load, crate2);
    EXPECT_EQ(c->holding, 1);
}

TEST_F(CanyonStateTest, DrillsStandAtTheirStopsUntilTheirRecordsAreStored)
{
    gMapNumber = 10;
    const char* names[6] = { "WP1", "WP2", "WP3", "WP4", "WP5", "WP6" };
    for (int m = 0; m < 6; m++) AddMarker(names[m], 10240 * (m + 1), 4096 * (m + 1));
    GameObject* a = Drill("DRILL_A", 0, 0);
    GameObject* b = Drill("DRILL_B", 0, 0);
    // A stop is an index into the drill's own list of markers, not a marker number: index 3 is WP5
    // for drill A, while index 1 is WP3 for drill B.
    gCanyonState.drillStop[0] = 3;   // WP5
    gCanyonState.drillStop[1] = 1;   // WP3
    cny_EnterMap();
    // The body stands 1024 past the marker in x and z: WP5 is at x 10240 * 5 = 51200, so the body
    // belongs at 52224.
    EXPECT_EQ(cny_Drill(a)->body->pos[0], 10240 * 5 + 1024);
    EXPECT_EQ(cny_Drill(a)->body->pos[2], 4096 * 5 + 1024);
    EXPECT_EQ(cny_Drill(b)->body->pos[0], 10240 * 3 + 1024);
    EXPECT_EQ(a->pos[1], cny_Drill(a)->body->pos[1] + 4096) << "the head sits above the body";

    // Stored once, the records win over the stop lists.
    cny_Drill(a)->body->pos[0] = 92672;
    cny_StoreMapState();
    // drillStop[0] is still 3, so an entry that went by the stop list would give 52224 here
    // instead of the stored 92672.
    cny_Drill(a)->body->pos[0] = 0;
    cny_EnterMap();
    EXPECT_EQ(cny_Drill(a)->body->pos[0], 92672);
}

TEST_F(CanyonStateTest, ADrillWhoseMarkerIsMissingStaysWhereItStands)
{
    gMapNumber = 10;
    AddMarker("WP1", 20480, 20480);   // drill B's first stop, WP4, is not on the map
    GameObject* a = Drill("DRILL_A", 0, 0);
    GameObject* b = Drill("DRILL_B", 6144, 8192);
    cny_EnterMap();
    // Both stops are 0 after the reset. Drill A finds WP1 and moves to 21504, which shows that one
    // drill's missing marker does not keep the other from being placed.
    EXPECT_EQ(cny_Drill(a)->body->pos[0], 20480 + 1024);
    EXPECT_EQ(cny_Drill(b)->body->pos[0], 6144);
    EXPECT_EQ(cny_Drill(b)->body->pos[2], 8192);
}

TEST_F(CanyonStateTest, TheTubeDoorZoneGetsItsDepth)
{
    gMapNumber = 10;
    cny_EnterMap();
    TriggerZone* z = trg_FindZone("EDO_TUBEDOOR");
    ASSERT_NE(z, nullptr);
    // The entry itself writes the zone's z range, 3174 units deep.
    EXPECT_EQ(z->min[2], 206234);
    EXPECT_EQ(z->max[2], 209408);
}

// Loaded values outside what the game writes come back in range.
TEST_F(CanyonStateTest, ALoadedBlockIsKeptInRange)
{
    // A bad value falls back to a fixed one instead of being clamped to the nearest limit. Cells
    // and the crane's crate take 0 to 3, byte 118 takes 0 to 4 and byte 119 takes 0 to 3, all
    // falling back to 0. Byte 106 takes only the single bits 1, 2 and 4 and falls back to 4, so 3
    // becomes 4. The values kept as loaded show that the check leaves good bytes alone.
    struct {
        int offset;
        u8 loaded, kept;
    } const kCases[] = {
        { 162, 4, 0 }, { 170, 255, 0 }, { 181, 7, 0 },    { 164, 3, 3 }, { 182, 4, 0 }, { 182, 3, 3 },
        { 118, 5, 0 }, { 118, 4, 4 },   { 118, 0xFF, 0 }, { 119, 4, 0 }, { 119, 3, 3 }, { 106, 0, 4 },
        { 106, 3, 4 }, { 106, 2, 2 },   { 106, 1, 1 },    { 106, 8, 4 },
    };
    for (const auto& c : kCases) {
        cny_ResetState();
        u8 saved[188];
        std::memcpy(saved, Raw(), 188);
        // Only one byte differs from the start values, so each row tests its own rule alone.
        saved[c.offset] = c.loaded;
        gMapNumber = 5;
        Load(saved);
        EXPECT_EQ(Raw()[c.offset], c.kept) << c.offset << " loaded " << int(c.loaded);
    }
}

TEST_F(CanyonStateTest, ARaftStopPastItsPathIsItsLastPoint)
{
    gMapNumber = 17;
    GameObject* raft = Named("RAFT_2", okd_RIGID);
    static LevelPath path = {};
    // Point p has x 1000 * (p + 1), so the raft's x tells which point it was put on: index 1 gives
    // 2000 and the last index gives 1000 * PATH_POINTS.
    for (int p = 0; p < PATH_POINTS; p++) path.x[p] = 1000 * (p + 1), path.z[p] = 500 * (p + 1);
    cny_InitRaft2(raft);
    // The path must be in place before Load, since the entry looks up the raft's stop on it.
    raft->area.platform.paths[0] = &path;
    raft->area.platform.currentPath = 0;
    u8 saved[188];
    std::memcpy(saved, Raw(), 188);
    // Byte 110 is raftStops[1], the stop of RAFT_2. Unlike the bytes of the range test above, a
    // stop that is too large is clamped to the last point, not set to 0.
    saved[110] = 200;
    Load(saved);
    EXPECT_EQ(gCanyonState.raftStops[1], PATH_POINTS - 1);
    EXPECT_EQ(raft->area.platform.fromPoint, PATH_POINTS - 1);
    EXPECT_EQ(raft->area.platform.toPoint, PATH_POINTS - 1);
    EXPECT_EQ(raft->pos[0], 1000 * PATH_POINTS);
    saved[110] = 1;
    Load(saved);
    EXPECT_EQ(raft->pos[0], 2000);
}

TEST_F(CanyonStateTest, EveryEntryClearsWhatPointedIntoTheLastMap)
{
    gMapNumber = 4;
    Named("LENSRED");
    gCanyonState.lenses = 1;
    cny_EnterMap();
    // The pointer has to be set first, or finding it null after the second entry would prove
    // nothing.
    ASSERT_NE(gCanyonLenses[0], nullptr);
    cny_SetStormFound(0);
    gCanyonBossSavePending = 1;
    obj_ResetAll();
    gMapNumber = 10;
    cny_EnterMap();
    for (GameObject* lens : gCanyonLenses) EXPECT_EQ(lens, nullptr);
    EXPECT_EQ(gCanyonStormFound, 0);
    EXPECT_EQ(gCanyonBossSavePending, 0);
    for (AnimTexture* pipe : gCanyonManaPipes) EXPECT_EQ(pipe, nullptr);
}

TEST_F(CanyonStateTest, TheLensInTheBeamFacesItAndTheOthersTurnAside)
{
    gMapNumber = 4;
    GameObject* lenses[3] = { Named("LENSRED"), Named("LENSGREEN"), Named("LENSBLUE") };
    // The value is a bit, not an index: 2 is bit 1 and means the green lens, which must get yaw
    // 2048 while the other two get 1024.
    gCanyonState.beamLens = 2;
    cny_EnterMap();
    EXPECT_EQ(lenses[0]->yaw, 1024);
    EXPECT_EQ(lenses[1]->yaw, 2048);
    EXPECT_EQ(lenses[2]->yaw, 1024);
    // The entry finds all three lens objects even though gCanyonState.lenses was left at its start
    // value.
    for (int i = 0; i < 3; i++) EXPECT_EQ(gCanyonLenses[i], lenses[i]) << i;
}

TEST_F(CanyonStateTest, ThePlatformLiftOfTheDeepCanyonRidesDownOnlyFromEntryThree)
{
    struct {
        int entry;
        bool restoring;
        // State 1 is the ride down and state 2 is waiting at the upper end. Entry 3 starts the
        // ride only when walked through; a loaded game at the same entry finds the lift at rest.
        u8 state;
    } const kCases[] = { { 3, false, 1 }, { 3, true, 2 }, { 1, false, 2 } };
    for (const auto& c : kCases) {
        SetUp();
        gMapNumber = 3;
        gEntryNumber = c.entry;
        GameObject* lift = Named("PLATFORM4", okd_RIGID);
        cny_InitHighMineLift(lift);   // its other end above it
        if (c.restoring) gGameMode |= mode_RESTORE;
        cny_EnterMap();
        gGameMode &= ~mode_RESTORE;
        EXPECT_EQ(lift->area.lift.state, c.state) << c.entry << " " << c.restoring;
        if (c.state == 2) {
            EXPECT_EQ(lift->pos[1], 6144) << "at its upper end";
        }
    }
}

TEST_F(CanyonStateTest, TheGardenHasNoMapScreenWhenEnteredThroughEntryZero)
{
    static MapScreenEntry screen = {};
    for (int entry : { 0, 1 }) {
        // Set anew in each pass, because the pass for entry 0 clears it.
        gMapScreen = &screen;
        gMapNumber = 16;
        gEntryNumber = entry;
        cny_EnterMap();
        EXPECT_EQ(gMapScreen, entry == 0 ? nullptr : &screen) << entry;
    }
    // Put back by hand so that the next test does not begin with this test's screen.
    gMapScreen = nullptr;
}

TEST_F(CanyonStateTest, TheShopQuestionIsClosedAtEveryEntry)
{
    gCanyonState.flags = cnf_SHOP_QUESTION | cnf_LIFT2_WORKS;
    gMapNumber = 1;
    cny_EnterMap();
    // Comparing the whole word shows that the entry clears the question and leaves the other flag
    // alone.
    EXPECT_EQ(gCanyonState.flags, cnf_LIFT2_WORKS);
}

TEST_F(CanyonStateTest, TheMachineComesBackOnlyWhileItsFightRuns)
{
    struct {
        u32 flags;
        u8 fight;
        // SetUp allows saving before each row, so a 0 here can only come from the entry.
        int saveAllowed;
        u8 fightAfter;
    } const kCases[] = {
        { 0, 1, 0, 1 },                   // a save during the fight: saving stays forbidden
        { cnf_STORM_STARTED, 1, 1, 0 },   // a save during the storm: the machine was beaten
        { 0, 0, 1, 0 },
    };
    for (const auto& c : kCases) {
        SetUp();
        gMapNumber = 7;
        gCanyonState.flags = c.flags;
        gCanyonState.bossFight = c.fight;
        u8 saved[188];
        std::memcpy(saved, Raw(), 188);
        Load(saved);
        EXPECT_EQ(int(gSaveAllowed != 0), c.saveAllowed) << c.flags;
        EXPECT_EQ(gCanyonState.bossFight, c.fightAfter) << c.flags;
        // The save hint zone is done exactly while the fight is still on after the load.
        EXPECT_EQ(Done("W_SAVEHINT"), c.fightAfter == 1) << c.flags;
    }
}

TEST_F(CanyonStateTest, FreedCrystalsAreKeptOnlyByTheirOwnMap)
{
    GameObject* crane = Crane();
    crane->pos[0] = 93000;
    // Map 16 has to store first, while cranePos is still zero from the reset. In the other order
    // the 93000 kept by map 9 would already be there, and the check could not tell the two maps
    // apart.
    gMapNumber = 16;
    cny_StoreMapState();
    EXPECT_EQ(gCanyonState.cranePos[0], 0) << "map 16 keeps nothing";
    gMapNumber = 9;
    cny_StoreMapState();
    EXPECT_EQ(gCanyonState.cranePos[0], 93000);
}

}   // namespace
