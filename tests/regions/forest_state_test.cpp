// The forest's story block: its start values, a save and load on the fairy town with its bees and
// cable cars, each map's entry on a small fixture map, the map-screen marks and cells it shares.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/units.h"
#include "regions/common/region.h"
#include "regions/forest/forest.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/mapchange.h"
#include "shell/modes.h"
#include "tests/regions/canyon_fixture.h"
#include "world/keptmap.h"
#include "world/pickups.h"
#include "world/script.h"

namespace {

// cnyt_Patched gets this same list when a test asks about a patch, so loading and asking must use
// one list. The entry test also walks it in full, to catch a patch that was applied without being
// expected.
const char* const kPatches[] = { "BOMBGROUND1", "BOMBGROUND2", "BOMBGROUND3", "MANTISSILK", "TARGET" };
const char* const kZones[] = { "W_GUARDIAN", "E_MANTIS", "WD_TRAP",  "BD_KOBOLDDOOR", "E_KOBOLDDOOR",
                               "W_SAVEHINT", "W_QUACK1", "W_QUACK2", "SNOW",          "_TARGET" };
const char* const kObjects[] = { "STRINGS",  "HARPFAIRY1", "HARPFAIRY2", "HARPFAIRY3", "BASKET1", "BASKET2", "RAGA",
                                 "MERIVEN2", "MERIVEN",    "BEE1",       "BEE2",       "BEE3",    "BEE4",    "BEE5" };

// Each test starts on a freshly loaded fixture map with a reset story block. A test then sets
// bytes, flags or objects by hand, calls Enter, and reads back what frs_EnterMap made of them.
class ForestStateTest : public ::testing::Test {
protected:
    CanyonFixtureMap map;

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gRegionNumber = 4;
        gMapNumber = 1;
        gEntryNumber = 0;
        gCurrentMapEntry = nullptr;
        gMapScreen = nullptr;
        // A fatal assertion inside a helper only leaves the helper, hence the check on the next
        // line before the rest of the setup runs.
        cnyt_LoadMap(map, kPatches, kZones);
        if (HasFatalFailure()) return;
        app_SetSaveAllowed(1);
        frs_ResetState();
    }
    // Runs after a failed assertion too. Clearing gMapScreen matters because the map-screen test
    // points it at a row on its own stack.
    void TearDown() override
    {
        gGameMode = mode_PLAY;
        gCurrentMapEntry = nullptr;
        gMapScreen = nullptr;
        cnyt_ClearMap();
    }
    // The block as bytes, so that tests can reach it by offset the way a save does: BEE1 to BEE5,
    // for instance, are bytes 238 to 242.
    static u8* Raw() { return reinterpret_cast<u8*>(&gForestState); }
    static void HiddenObjects()
    {
        for (const char* name : kObjects) cnyt_Named(name);
    }
    static GameObject* Car(const char* name, i32 x, i32 z)
    {
        GameObject* car = obj_Create(okd_RIGID);
        car->name = name;
        car->behave = frs_UpdateCableCar;
        car->pos[0] = x, car->pos[1] = 1024, car->pos[2] = z;
        return car;
    }
    // The restore mode is on only during the call, so a later plain Enter is not taken for a load.
    // The entry number is not set here: a test that depends on it sets gEntryNumber first.
    static void Enter(int map, bool restoring = false)
    {
        gMapNumber = map;
        if (restoring) gGameMode |= mode_RESTORE;
        frs_EnterMap();
        gGameMode &= ~mode_RESTORE;
    }
};

TEST_F(ForestStateTest, ANewBlockHoldsTheDefaultGoodsAndZerosAndTheShopTwelveGoods)
{
    // A fill that is neither zero nor one of the goods' values, so a byte the reset forgets shows
    // up as 171.
    std::memset(Raw(), 0xAB, 256);
    frs_ResetState();
    // Thirteen rows of five bytes: twelve goods, then the end row, which starts with 127 at offset
    // 60. Zero cannot serve as the end mark, since the eleventh row starts with 0.
    static const u8 kGoods[65] = { 3,  20, 30, 3,  2,  5,  20, 30, 3,  2,   7,  20, 30, 5,  3,  10, 10,
                                   20, 2,  1,  4,  5,  10, 10, 5,  6,  20,  40, 12, 6,  8,  15, 30, 20,
                                   10, 9,  20, 40, 6,  3,  19, 10, 30, 2,   1,  20, 15, 30, 2,  1,  0,
                                   60, 90, 6,  3,  14, 1,  10, 40, 20, 127, 0,  0,  0,  0 };
    for (int i = 0; i < 256; i++) EXPECT_EQ(Raw()[i], i < 65 ? kGoods[i] : 0) << i;
    // The walk looks only at the first byte of each row and stops at nothing but 127, so the end
    // row has to stay in place.
    int goods = 0;
    while (gForestState.goods[5 * goods] != 127) goods++;
    EXPECT_EQ(goods, 12);
    EXPECT_EQ(5 * goods, 60) << "the end entry";
    void* block = nullptr;
    u32 length = 0;
    frs_GetStateBlock(&block, &length);
    EXPECT_EQ(block, &gForestState);
    EXPECT_EQ(length, 256u);
}

// A save on the fairy town after two bees were caught and a car ridden: loaded, exactly those bees
// are hidden and the cars stand within 512 of where they were, on the same run.
TEST_F(ForestStateTest, ASaveOnTheTownKeepsTheCaughtBeesAndTheCars)
{
    gMapNumber = 2;
    static const char* const kCars[5] = { "CABLE1", "CABLE2", "CABLE3", "CABLE4", "CABLE5" };
    // BEE2 and BEE4 are not created at all; the save must count a bee it cannot find as caught and
    // write 1 for it.
    for (const char* bee : { "BEE1", "BEE3", "BEE5" }) cnyt_Named(bee)->flagsA &= ~ofa_HIDDEN;
    // The cars stand 9216 apart, far beyond the 512 allowed below, so two records swapped by
    // mistake would fail the check.
    for (int i = 0; i < 5; i++) Car(kCars[i], 24576 + 9216 * i, 17408);
    GameObject* ridden = obj_FindByName("CABLE3", 0);
    // 22592 away from the starting z of 17408, so only the saved record can bring the car back
    // here.
    ridden->pos[2] = 40000;
    frs_CableCar(ridden)->state = 0;
    frs_CableCar(ridden)->timer = 77;
    ASSERT_EQ(app_FillGameState(), 1);
    void* block = nullptr;
    u32 length = 0;
    // The load below is a plain copy through this pointer, so it has to be the forest's own block
    // and exactly 256 bytes long.
    scr_GetRegionState(&block, &length);
    ASSERT_EQ(block, &gForestState);
    ASSERT_EQ(length, 256u);
    EXPECT_EQ(gGameState->regionState.bytes[239], 1) << "BEE2";
    EXPECT_EQ(gGameState->regionState.bytes[241], 1) << "BEE4";
    EXPECT_EQ(gGameState->regionState.bytes[238] | gGameState->regionState.bytes[240], 0);

    // Imitates a load: the block and objects are thrown away and the map's objects rebuilt at
    // their starting places. The saved bytes must go in after the reset and before Enter, which
    // reads them.
    frs_ResetState();
    obj_ResetAll();
    HiddenObjects();
    // All five are shown first, so a bee hidden afterwards was hidden by the entry.
    for (const char* bee : { "BEE1", "BEE2", "BEE3", "BEE4", "BEE5" }) obj_FindByName(bee, 0)->flagsA &= ~ofa_HIDDEN;
    for (int i = 0; i < 5; i++) Car(kCars[i], 24576 + 9216 * i, 17408);
    std::memcpy(block, gGameState->regionState.bytes, length);
    Enter(2, true);
    for (const char* bee : { "BEE1", "BEE3", "BEE5" }) EXPECT_TRUE(cnyt_Shown(bee)) << bee;
    for (const char* bee : { "BEE2", "BEE4" }) EXPECT_FALSE(cnyt_Shown(bee)) << bee;
    GameObject* car = obj_FindByName("CABLE3", 0);
    EXPECT_LE(std::abs(car->pos[2] - 40000), 512);
    EXPECT_EQ(frs_CableCar(car)->state, 0);
    EXPECT_EQ(frs_CableCar(car)->timer, 77);
    for (int i = 0; i < 5; i++) {
        GameObject* c = obj_FindByName(kCars[i], 0);
        EXPECT_LE(std::abs(c->pos[0] - (24576 + 9216 * i)), 512) << kCars[i];
    }
}

// A car the map lacks leaves its record as it was.
TEST_F(ForestStateTest, AMissingCarKeepsItsRecord)
{
    gMapNumber = 2;
    // Eight different bytes, so that even a partial write to the record of CABLE5 is noticed.
    for (int k = 0; k < 8; k++) gForestState.cableCars[4][k] = u8(0xA0 + k);
    Car("CABLE1", 4096, 4096);
    frs_StoreMapState();
    for (int k = 0; k < 8; k++) EXPECT_EQ(gForestState.cableCars[4][k], 0xA0 + k) << k;
    // The reset left this record zero; a value here proves that the store did run and wrote the
    // car that exists.
    EXPECT_NE(byt_Get32(gForestState.cableCars[0]), 0u);
}

// One entry: the map, the bytes and flags set beforehand, and what must then be shown, hidden,
// patched, done, not done, and which bytes hold what.
struct EntryCase {
    // Byte offsets count from the start of the block. The patched list is complete, as any other
    // patch counts as a failure; the other lists name only what is checked.
    int map;
    std::vector<std::pair<int, u8>> bytes;
    u32 flags;
    std::vector<const char*> shown, hidden, patched, done, notDone;
    std::vector<std::pair<int, u8>> after;
};

// Most maps come with and without their condition. On map 7, byte 221 at 3 shows MERIVEN2 and
// moves byte 222 from 5 to 6, while 221 at 2 leaves 222 at 4 and her hidden.
const EntryCase kEntries[] = {
    { 3, { { 226, 1 } }, 0, {}, {}, { "BOMBGROUND3" }, {}, {}, {} },
    { 3, {}, 0, {}, {}, {}, {}, {}, {} },
    { 4, { { 225, 1 }, { 243, 1 } }, 0, {}, {}, { "BOMBGROUND2" }, { "W_GUARDIAN" }, {}, {} },
    { 4, {}, 0, {}, {}, {}, {}, { "W_GUARDIAN" }, {} },
    { 6,
      { { 224, 1 } },
      frf_HARP_STRINGS | frf_SILK_FALLEN,
      { "STRINGS", "HARPFAIRY1", "HARPFAIRY2", "HARPFAIRY3" },
      {},
      { "BOMBGROUND1", "MANTISSILK" },
      { "E_MANTIS" },
      { "WD_TRAP" },
      {} },
    { 6, {}, 0, {}, { "STRINGS", "HARPFAIRY1" }, {}, { "E_MANTIS" }, {}, {} },
    { 24, {}, frf_BASKET1, { "BASKET1" }, { "BASKET2" }, {}, {}, {}, {} },
    { 24, {}, frf_BASKET2, { "BASKET2" }, { "BASKET1" }, {}, {}, {}, {} },
    { 5, { { 252, 1 } }, frf_RAGA_GONE, {}, { "RAGA" }, {}, { "BD_KOBOLDDOOR", "E_KOBOLDDOOR" }, {}, {} },
    { 5, {}, 0, {}, {}, {}, {}, { "BD_KOBOLDDOOR" }, {} },
    { 7, { { 221, 3 }, { 222, 5 } }, 0, { "MERIVEN2" }, {}, {}, {}, {}, { { 222, 6 } } },
    { 7, { { 221, 2 }, { 222, 4 } }, 0, {}, { "MERIVEN2" }, {}, {}, {}, { { 222, 4 } } },
    { 8, { { 222, 5 } }, 0, {}, { "MERIVEN" }, {}, {}, {}, {} },
    { 2, { { 238, 1 }, { 240, 1 } }, 0, { "BEE2", "BEE4", "BEE5" }, { "BEE1", "BEE3" }, {}, {}, {}, {} },
    { 27, {}, frf_TARGET_LOWERED, {}, {}, { "TARGET" }, {}, {}, {} },
    { 28, { { 249, 1 } }, 0, {}, {}, {}, { "W_SAVEHINT" }, { "W_QUACK1", "W_QUACK2" }, {} },
    { 28, {}, 0, {}, {}, {}, { "W_QUACK1", "W_QUACK2" }, { "W_SAVEHINT" }, {} },
    { 29, {}, 0, {}, {}, {}, {}, { "WD_TRAP" }, { { 246, 1 } } },
    { 10, { { 208, 1 } }, 0, {}, {}, {}, {}, {}, { { 208, 0 } } },
};

TEST_F(ForestStateTest, EachMapEntryBringsTheMapInLineWithTheBlock)
{
    for (const EntryCase& c : kEntries) {
        SCOPED_TRACE(c.map);
        // All cases share one test, so the map is loaded anew each time; otherwise patches and
        // finished zones would carry over into the next case.
        cnyt_LoadMap(map, kPatches, kZones);
        HiddenObjects();
        for (const char* bee : { "BEE1", "BEE2", "BEE3", "BEE4", "BEE5" })
            obj_FindByName(bee, 0)->flagsA &= ~ofa_HIDDEN;
        // These start out done, so a zone expected to be open must have been reopened by the
        // entry.
        for (const char* z : { "WD_TRAP", "BD_KOBOLDDOOR", "W_GUARDIAN", "W_SAVEHINT" }) trg_MarkZoneDone(z);
        frs_ResetState();
        // Flags and bytes go in after the reset, which would wipe them.
        gForestState.flags = c.flags;
        for (const auto& [at, value] : c.bytes) Raw()[at] = value;
        // An earlier entry to map 28 may have forbidden saving.
        app_SetSaveAllowed(1);
        // For these two maps the zone starts open instead, so that finding it done is the entry's
        // doing.
        if (c.map == 4) trg_ResetZone("W_GUARDIAN");
        if (c.map == 28) trg_ResetZone("W_SAVEHINT");
        Enter(c.map);
        for (const char* o : c.shown) EXPECT_TRUE(cnyt_Shown(o)) << o;
        for (const char* o : c.hidden) EXPECT_FALSE(cnyt_Shown(o)) << o;
        for (const char* p : c.patched) EXPECT_TRUE(cnyt_Patched(kPatches, p)) << p;
        for (const char* p : kPatches) {
            bool want = false;
            for (const char* q : c.patched) want |= std::strcmp(p, q) == 0;
            if (!want) {
                EXPECT_FALSE(cnyt_Patched(kPatches, p)) << p;
            }
        }
        for (const char* z : c.done) EXPECT_TRUE(cnyt_Done(z)) << z;
        for (const char* z : c.notDone) EXPECT_FALSE(cnyt_Done(z)) << z;
        for (const auto& [at, value] : c.after) EXPECT_EQ(Raw()[at], value) << at;
        EXPECT_EQ(gForestState.raceStartShown, 0);
        EXPECT_EQ(gRegionItemUses, gForestItemUses);
    }
}

TEST_F(ForestStateTest, TheToadIsBackAfterTheSaveHintAndSavingIsForbidden)
{
    gForestState.saveHintSeen = 1;
    Enter(28);
    EXPECT_FALSE(gSaveAllowed);
    frs_ResetState();
    // The first entry switched saving off; without this the second check would read that leftover.
    app_SetSaveAllowed(1);
    Enter(28);
    EXPECT_TRUE(gSaveAllowed);
}

TEST_F(ForestStateTest, TheFirstArrivalQueuesItsRemarkOnce)
{
    Enter(3);
    EXPECT_TRUE(gForestState.flags & frf_ARRIVAL_REMARK);
    int queued = 0;
    for (const DelayedCall& c : gDelayedCalls) queued += c.routine != nullptr;
    EXPECT_EQ(queued, 1);
    // Empties the queue, so the second count sees only what the second entry adds. The flag set by
    // the first entry is what keeps it at zero.
    tim_Init();
    Enter(3);
    queued = 0;
    for (const DelayedCall& c : gDelayedCalls) queued += c.routine != nullptr;
    EXPECT_EQ(queued, 0);
}

TEST_F(ForestStateTest, GwensCageStandsUntilSheIsFreedAndEveryEntryForgetsThePointers)
{
    Enter(5);
    ASSERT_NE(gForestCage, nullptr);
    EXPECT_EQ(gForestCage->kind, okd_RIGID);
    EXPECT_EQ(gForestCage->life, LIFE_ENDLESS);
    EXPECT_EQ(gForestCage->range, 0);
    EXPECT_EQ(gForestCage->colour[0], 224);
    // Any non-null value will do: the next entry must clear all three, and with Gwen freed it
    // builds no new cage.
    gForestOrb = gForestTarget = gForestCage;
    gForestState.flags |= frf_GWEN_FREED;
    Enter(5);
    EXPECT_EQ(gForestCage, nullptr);
    EXPECT_EQ(gForestOrb, nullptr);
    EXPECT_EQ(gForestTarget, nullptr);
}

// The houses share the marks of the map they belong to; a map without kept state takes none.
TEST_F(ForestStateTest, MapScreenMarksComeFromTheSharedSlotOnlyIntoAKeptSlot)
{
    const u32 marks[3] = { 0x11, 0x2222, 0x333333 };
    std::memcpy(gGameState->kept[1].mapMarks, marks, sizeof marks);
    std::memcpy(gGameState->kept[0].mapMarks, marks, sizeof marks);
    // Map numbers start at 1 and table rows at 0. Enter does not set this pointer, so the test
    // must.
    gCurrentMapEntry = &gMapTables[4][7 - 1];
    std::memset(gMapMarks, 0, sizeof gMapMarks);
    Enter(7);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(gGameState->kept[gCurrentMapEntry->keptSlot].mapMarks[k], marks[k]);
        EXPECT_EQ(gMapMarks[k], marks[k]);
    }
    gCurrentMapEntry = &gMapTables[4][18 - 1];
    // A slot number at or past KEPT_MAP_SLOTS means the map keeps no state; the check below proves
    // nothing unless map 18 is such a map.
    ASSERT_GE(gCurrentMapEntry->keptSlot, KEPT_MAP_SLOTS);
    std::memset(gMapMarks, 0, sizeof gMapMarks);
    Enter(18);
    EXPECT_EQ(gMapMarks[0], 0u) << "no slot, no marks";
}

// The hero's cell on the house's map screen follows the entry he came by; without a row nothing
// is written, and an entry the list does not name leaves the cell.
TEST_F(ForestStateTest, TheHousesSetTheHerosMapScreenCellByEntry)
{
    MapScreenEntry row = { "FTOWN_BUILD1", "FTOWN_BUILD1", 0x7F006464 };
    // Cases expecting 0x7F006464, such as map 8 entry 4, are those where the cell must stay as it
    // was.
    const struct {
        int map, entry;
        u32 placement;
    } cases[] = {
        { 7, 4, 0x7F0018FA }, { 7, 7, 0x7F00EC21 }, { 7, 8, 0x7F00D61D }, { 7, 0, 0x7F006464 },
        { 8, 0, 0x7F00D504 }, { 8, 6, 0x7F00FF17 }, { 8, 5, 0x7F000D08 }, { 8, 1, 0x7F00DBF0 },
        { 8, 9, 0x7F00DBF0 }, { 8, 2, 0x7F00F7D6 }, { 8, 3, 0x7F0000E7 }, { 8, 4, 0x7F006464 },
    };
    for (const auto& c : cases) {
        // Put back each time; otherwise map 8 entry 4 would still show the 0x7F0000E7 written for
        // entry 3.
        row.placement = 0x7F006464;
        gMapScreen = &row;
        gEntryNumber = c.entry;
        Enter(c.map);
        EXPECT_EQ(row.placement, c.placement) << c.map << " entry " << c.entry;
    }
    // Entry 4 on map 7 would write 0x7F0018FA if there were a row. The final check relies on the
    // last case above having left the cell at its starting value.
    gMapScreen = nullptr;
    gEntryNumber = 4;
    Enter(7);   // no row: nothing to write
    EXPECT_EQ(row.placement, 0x7F006464u);
}

}   // namespace
