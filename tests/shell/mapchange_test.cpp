// The map change: requests, the gate, forcing, region movies, kept states and a round trip over
// two maps of the sample town.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/memory.h"
#include "render/anim.h"
#include "render/texture.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/gamestate.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "shell/mapchange.h"
#include "tests/support/temp_folder.h"
#include "tools/archive_writer.h"
#include "tools/level_writer.h"
#include "tools/rules_writer.h"
#include "ui/text.h"
#include "world/camera.h"
#include "world/object.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "ui/items.h"
#include "world/respawn.h"
#include "world/trigger.h"

namespace {

// What the map change asked of its neighbours.
struct Record {
    std::vector<std::string> movies;
    int questClears = 0;
    int keptClears = 0;
    int keptStores = 0;
    int keptRestores = 0;
    int effectUpdates = 0;
    // A poll through effectState returns this count and then lowers it by one, so 3 is reported as
    // 3, 2, 1 and then 0.
    int effectRunning = 0;              // frames the screen effect still reports running
    std::vector<std::string> sprites;   // names looked up, with "+" when the frame timer was already set up
    int rateReads = 0, rateReadsAfterTimer = 0;
    int rate = 0;   // what the display reports
};
Record gRecord;

// These stand in for gMapChangeCalls during a test. The lambdas capture nothing, because the table
// holds plain function pointers; what they see therefore goes into the global gRecord. The movie
// and sprite calls return 0 and null, so no real movie or sprite is needed.
const MapChangeCalls kRecording = {
    .updateEffect = [] { gRecord.effectUpdates++; },
    .effectState = [] { return gRecord.effectRunning > 0 ? gRecord.effectRunning-- : 0; },
    .playMovie =
        [](const char* name, u32) {
            gRecord.movies.push_back(name);
            return 0;
        },
    .clearQuestLog = [] { gRecord.questClears++; },
    .clearKeptMaps = [] { gRecord.keptClears++; },
    .storeKeptMap = [] { gRecord.keptStores++; },
    .restoreKeptMap = [] { gRecord.keptRestores++; },
    .findSprite = [](const char* name) -> Sprite* {
        // The mark records order: a name without "+" was looked up while gFrameTimer.frequency was
        // still zero.
        gRecord.sprites.push_back(std::string(name) + (gFrameTimer.frequency ? "+" : ""));
        return nullptr;
    },
    .readRefreshRate =
        [] {
            gRecord.rateReads++;
            // Adds one only when the timer already has a frequency, so a count of 0 beside a
            // non-zero rateReads proves that the rate was read first.
            gRecord.rateReadsAfterTimer += gFrameTimer.frequency != 0;
            return gRecord.rate;
        },
};

class MapChangeTest : public ::testing::Test {
protected:
    // Puts the process-wide state the map change works on into a known condition: region 1, map 1,
    // play mode, an empty pool and no level blob. The recording calls go in before the first
    // request, so nothing here reaches the real neighbours.
    void SetUp() override
    {
        folder_ = tst_TempFolder("mapchange");
        ASSERT_FALSE(folder_.empty());
        setenv("QUILLHAVEN_HOME", folder_.c_str(), 1);
        setenv("QUILLHAVEN_DATA", folder_.c_str(), 1);
        // A value inherited from the shell that runs the tests would otherwise add a data source
        // besides the temporary folder.
        unsetenv("QUILLHAVEN_CD");
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        lev_FreeBlob();
        gCurrentMapEntry = nullptr;
        gRegionNames[0] = nullptr;
        gMapScreen = nullptr;
        saved_ = gMapChangeCalls;
        gMapChangeCalls = kRecording;
        gRecord = Record{};
        gGameMode = mode_PLAY;
        gForceMapReload = 0;
        gRegionNumber = 1;
        gMapNumber = 1;
        // Asks for the map that is already shown, which starts no change but sets the last
        // destination to region 1, map 1, entry 0. Later requests with negative arguments fall
        // back on that destination, so it must not come from the previous test.
        app_RequestMapChange(1, 1, 0, 0);
        // Cleared a second time to drop anything the request above recorded.
        gRecord = Record{};
        // The handler table is indexed by region number less one, so entry 0 belongs to region 1.
        // Several tests replace its ResetState.
        savedTown_ = gRegionHandlers[0];
    }

    // Gives back what a change may have loaded or created, then restores the real calls. The
    // handlers of region 1 come first, so that the cleanup no longer sees a test's replacement.
    // The closing request names the shown map, and the mode is written again after it so that the
    // next test inherits no mode bits.
    void TearDown() override
    {
        gRegionHandlers[0] = savedTown_;
        hwr_CleanUp(3);
        snd_CleanUp();
        spn_CleanUp();
        anm_CleanUp();
        dlg_CleanUp(1);
        lev_FreeBlob();
        obj_ResetAll();
        gCurrentMapEntry = nullptr;
        gRegionNames[0] = nullptr;
        gMapChangeCalls = saved_;
        gGameMode = mode_PLAY;
        app_RequestMapChange(gRegionNumber, gMapNumber, 0, 0);   // no change left pending
        gGameMode = mode_PLAY;
        std::string cmd = "rm -rf '" + folder_ + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }

    // The sample town and its house, as the sample data holds them.
    void WriteSampleTown()
    {
        ASSERT_TRUE(bw_MakeHostFolders(folder_ + "/LEV"));
        ASSERT_TRUE(bw_MakeHostFolders(folder_ + "/RUL"));
        // Map 1 of region 1 is the town with 16 cells on a side and map 2 is the house with 8. The
        // tests tell the two apart by gLevelMapColumns.
        std::vector<ArchiveMember> members = {
            { "DREAMER.LEV", levw_Build(levw_SampleTown(16, 16)) },
            { "DREAMER_HAUS1.LEV", levw_Build(levw_SampleHouse()) },
        };
        ASSERT_TRUE(bw_WriteHostFile(folder_ + "/LEV/DREAMER.CMP", arcw_Build(members)));
        ASSERT_TRUE(bw_WriteHostFile(folder_ + "/RUL/DREAMER.RUL", rulw_SampleTown()));
    }

    // A change that has been requested runs in the first frame whose gate opens.
    static int ChangeFrames(int maxFrames)
    {
        // Counts frames from 1, so the result is the frame in which the change ran, and 0 means
        // the gate stayed shut for all maxFrames.
        for (int i = 1; i <= maxFrames; i++)
            if (app_ChangeMap()) return i;
        return 0;
    }

    std::string folder_;
    MapChangeCalls saved_;
    RegionHandlers savedTown_ = {};
};

// The forced change runs inside app_ForceMapChange itself, so its store and restore are already
// counted before another frame is stepped. The flag has to be cleared by that change, or the
// following frames would rebuild the map again.
TEST_F(MapChangeTest, RequestForTheShownMapDoesNothingUnlessForced)
{
    app_RequestMapChange(1, 1, 0, 0);
    EXPECT_EQ(gGameMode & mode_FADEOUT, 0u);
    EXPECT_EQ(ChangeFrames(3), 0);
    EXPECT_EQ(gRecord.keptStores, 0);
    app_ForceMapChange();   // runs at once
    EXPECT_EQ(gRecord.keptStores, 1);
    EXPECT_EQ(gRecord.keptRestores, 1);
    EXPECT_EQ(gForcedMapChange, 0u);
    EXPECT_EQ(ChangeFrames(2), 0);   // and only once
}

// The request left by SetUp names the shown map, so only the reload flag can open the gate here.
// The change consumes the flag, which is why the next two frames do nothing.
TEST_F(MapChangeTest, ReloadFlagRebuildsTheShownMapOnce)
{
    gForceMapReload = 1;
    EXPECT_EQ(ChangeFrames(1), 1);
    EXPECT_EQ(gForceMapReload, 0u);
    EXPECT_EQ(ChangeFrames(2), 0);
}

TEST_F(MapChangeTest, RequestForAnotherMapFadesOutAndWaitsForTheEffect)
{
    gRegionHandlers[0].ResetState = nullptr;   // a fresh region's reset would start it at entry 0
    app_RequestMapChange(1, 2, 1, 0);
    EXPECT_NE(gGameMode & mode_FADEOUT, 0u);
    // Frames 1 to 3 poll 3, 2 and 1 and keep waiting; frame 4 polls 0 and changes the map. The
    // effect is updated in the waiting frames and in the changing one, which gives 4 updates.
    gRecord.effectRunning = 3;
    EXPECT_EQ(ChangeFrames(10), 4);   // the first frame after the effect ended
    EXPECT_EQ(gRecord.effectUpdates, 4);
    EXPECT_EQ(gMapNumber, 2);
    EXPECT_EQ(gEntryNumber, 1);
    EXPECT_EQ(gGameMode & (mode_FADEOUT | mode_RESTORE), 0u);
}

// One combination of the conditions the gate looks at; changed is the expected result of a single
// app_ChangeMap call.
struct GateCase {
    const char* what;
    bool forced, running, restore, sameMap;
    int changed;
};

TEST_F(MapChangeTest, GateOpensWhenForcedOrWhenTheEffectEndedOnAnotherMap)
{
    const GateCase cases[] = {
        { "effect running", false, true, false, false, 0 },
        { "effect over", false, false, false, false, 1 },
        { "same map", false, false, false, true, 0 },
        { "restore does not wait", false, true, true, false, 1 },
        { "forced while running", true, true, false, true, 1 },
    };
    for (const GateCase& c : cases) {
        // A case that changed the map leaves map 3 shown, so the start is set again. Otherwise a
        // later request for map 3 would count as a request for the shown map.
        gRegionNumber = 1;
        gMapNumber = 1;
        gGameMode = mode_PLAY | (c.restore ? mode_RESTORE : 0);
        app_RequestMapChange(1, c.sameMap ? 1 : 3, 0, 0);
        // The flag is set directly because app_ForceMapChange would run the change at once, before
        // its result could be compared.
        gForcedMapChange = c.forced;
        // 100 polls are far more than the one frame stepped here, so a running effect cannot end
        // by itself within a case.
        gRecord.effectRunning = c.running ? 100 : 0;
        EXPECT_EQ(app_ChangeMap(), c.changed) << c.what;
        gForcedMapChange = 0;
    }
}

// A negative argument means "as in the last request", and each argument falls back separately.
// After 1, 3, 2, 1024 the request -1, 4, -1, -1 leads to region 1, map 4, entry 2.
TEST_F(MapChangeTest, NegativeArgumentsKeepTheLastDestination)
{
    gRegionHandlers[0].ResetState = nullptr;   // a fresh region's reset would start it at entry 0
    app_RequestMapChange(1, 3, 2, 1024);
    ASSERT_EQ(ChangeFrames(1), 1);
    app_RequestMapChange(-1, 4, -1, -1);
    ASSERT_EQ(ChangeFrames(1), 1);
    EXPECT_EQ(gRegionNumber, 1);
    EXPECT_EQ(gMapNumber, 4);
    EXPECT_EQ(gEntryNumber, 2);
    // Makes the shown map differ from the last destination, map 4. Without this the request would
    // name the shown map and the gate would stay shut.
    gMapNumber = 9;
    app_RequestMapChange(-1, -1, -1, -1);   // restarts at the last destination
    ASSERT_EQ(ChangeFrames(1), 1);
    EXPECT_EQ(gMapNumber, 4);
}

// A move between two regions with the calls it should cause. The three counts are exact, so 0
// means that the call must not happen.
struct RegionCase {
    const char* what;
    int fromRegion, toRegion;
    bool restore;
    const char* movie;   // null: none
    int questClears, keptClears, keptStores;
};

// Entering another region clears the quest log and the kept maps, while a move inside a region
// stores the map being left. A restore does neither and plays no movie, since the loaded state
// already holds what belongs to the new place.
TEST_F(MapChangeTest, RegionChangePlaysItsMovieAndForgetsTheOldRegion)
{
    const RegionCase cases[] = {
        { "town to steam town", 1, 2, false, "CUT1", 1, 1, 0 },
        { "to the ruins", 3, 8, false, "CUT7", 1, 1, 0 },
        { "back to the town", 2, 1, false, nullptr, 1, 1, 0 },
        { "loading a save elsewhere", 1, 2, true, nullptr, 0, 0, 0 },
        { "within the region", 2, 2, false, nullptr, 0, 0, 1 },
    };
    for (const RegionCase& c : cases) {
        gRegionNumber = c.fromRegion;
        gMapNumber = 1;
        gGameMode = mode_PLAY | (c.restore ? mode_RESTORE : 0);
        app_RequestMapChange(c.toRegion, 2, 0, 0);
        // Emptied after the request, so that the counts below belong to the change alone.
        gRecord = Record{};
        ASSERT_EQ(ChangeFrames(1), 1) << c.what;
        if (c.movie) {
            ASSERT_EQ(gRecord.movies.size(), 1u) << c.what;
            EXPECT_EQ(gRecord.movies[0], c.movie) << c.what;
        } else {
            EXPECT_TRUE(gRecord.movies.empty()) << c.what;
        }
        EXPECT_EQ(gRecord.questClears, c.questClears) << c.what;
        EXPECT_EQ(gRecord.keptClears, c.keptClears) << c.what;
        EXPECT_EQ(gRecord.keptStores, c.keptStores) << c.what;
        EXPECT_EQ(gRecord.keptRestores, 1) << c.what;   // every entry restores (or stores) the map
        // The flag compares the regions only: loading a save from region 1 into region 2 sets it,
        // although no movie plays and nothing is cleared.
        EXPECT_EQ(gRegionChanged, c.fromRegion != c.toRegion ? 1u : 0u) << c.what;
    }
}

// The start menu shows a map without a game behind it, so even a move from region 1 to region 2
// leaves the quest log and the kept maps untouched.
TEST_F(MapChangeTest, StartMenuSkipsTheKeptStatesAndTheMovie)
{
    gGameMode = mode_STARTMENU;
    app_RequestMapChange(2, 1, 0, 0);
    EXPECT_EQ(gGameMode & mode_FADEOUT, 0u);   // no fade-out from the start menu
    ASSERT_EQ(ChangeFrames(1), 1);
    EXPECT_TRUE(gRecord.movies.empty());
    EXPECT_EQ(gRecord.keptStores + gRecord.keptRestores + gRecord.keptClears + gRecord.questClears, 0);
}

TEST_F(MapChangeTest, ChangeWithinTheRegionKeepsTheRespawnPosition)
{
    // This is a pointer and not a copy, so the loop compares the game state with the position as
    // it stands after the change.
    const i32* respawn = spn_GetRespawnPos();
    app_RequestMapChange(1, 2, 0, 0);
    ASSERT_EQ(ChangeFrames(1), 1);
    for (int i = 0; i < 3; i++) EXPECT_EQ(gGameState->respawnPos[i], respawn[i]);
}

// At namespace scope because ResetState takes a lambda without captures, which can count only in a
// variable it reaches by name.
int gResets;

TEST_F(MapChangeTest, LoadedGameStartsWhereTheSaveLeftTheHero)
{
    WriteSampleTown();
    // The test overwrites the live game state and region 1's handlers, so both are copied here and
    // put back at the end.
    GameState before = *gGameState;
    RegionHandlers handlers = gRegionHandlers[0];
    gRegionHandlers[0].ResetState = [] { gResets++; };
    GameState* s = gGameState;
    s->heroPos[0] = 3000, s->heroPos[1] = 100, s->heroPos[2] = 5000;
    s->entry = 99;   // no such entry point: entry 0 is used
    s->terrainVariant = 1;
    s->cameraHeading = 1000;
    s->collected[0] = 300;   // no such item row: the place stays empty
    s->heroGear = { 2, 3, 1, 0 };
    s->shield = 0;
    // With fresh at 0 only the loader's own reset is counted. With fresh at 1 the restore resets
    // the region once more, which makes 2.
    const struct {
        u32 fresh;
        int resets;   // the map loader resets a region it loads afresh, too
    } cases[] = { { 0, 1 }, { 1, 2 } };
    for (const auto& c : cases) {
        gResets = 0;
        // Without a region name the loader treats the region as newly loaded. Clearing it in each
        // pass keeps the loader's own reset in both counts; otherwise the second pass would find
        // the region already there.
        gRegionNames[0] = nullptr;
        gFreshRegion = c.fresh;
        gGameMode = mode_PLAY | mode_RESTORE;
        app_RequestMapChange(1, 2, -1, -1);
        // Map 2 is already shown in the second pass. The value -1 matches no map, so the request
        // counts as a change; sav_ReadSlot leaves the same value after a load.
        gMapNumber = -1;
        gRecord.effectRunning = 50;   // a restore does not wait for the effect
        ASSERT_EQ(ChangeFrames(1), 1);
        EXPECT_EQ(gCameraFocus[0], 3000);
        EXPECT_EQ(gCameraFocus[2], 5000);
        EXPECT_EQ(gEntryNumber, 0);
        EXPECT_EQ(gTerrainVariant, 1);
        EXPECT_EQ(gCameraHeading, 1000);
        // 0xFFFF is the mark of an empty place, so row 300 is turned into "no item" and its grid
        // pointer stays null.
        EXPECT_EQ(gInventoryGridIndex[0], 0xFFFF);
        EXPECT_EQ(gInventoryGrid[0], nullptr);
        EXPECT_EQ(gHeroGear.spell, 3);
        EXPECT_EQ(gFreshRegion, 0u);
        EXPECT_EQ(gResets, c.resets) << c.fresh;
        EXPECT_EQ(gGameMode & mode_RESTORE, 0u);
        EXPECT_EQ(gRecord.keptStores + gRecord.keptClears + gRecord.questClears, 0);
        // Also resets effectRunning, which would otherwise carry the rest of its 50 polls into the
        // next pass.
        gRecord = Record{};
    }
    gRegionHandlers[0] = handlers;
    gTerrainVariant = 0;
    *gGameState = before;
}

// The house is 8 cells on a side: 16384 units.
TEST_F(MapChangeTest, ASavedPositionOffTheMapIsKeptOnIt)
{
    WriteSampleTown();
    GameState before = *gGameState;
    const struct {
        // A cell is 16384 / 8 = 2048 units, so x and z are held between 0 and 16383, the last unit
        // on the map. The height in the middle has its own limit of 1 << 20, or 1048576, either
        // way. The last row lies inside these bounds and must come through unchanged.
        i32 saved[3], kept[3];
    } cases[] = {
        { { 0x7FFFFFFF, -0x7FFFFFFF - 1, 0x7FFFFFFF }, { 16383, -(1 << 20), 16383 } },
        { { -0x7FFFFFFF - 1, 0x7FFFFFFF, -5 }, { 0, 1 << 20, 0 } },
        { { 3000, 100, 5000 }, { 3000, 100, 5000 } },
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 3; i++) gGameState->heroPos[i] = c.saved[i];
        gGameMode = mode_PLAY | mode_RESTORE;
        app_RequestMapChange(1, 2, -1, -1);
        gMapNumber = -1;
        ASSERT_EQ(ChangeFrames(1), 1);
        ASSERT_NE(gHeroObject, nullptr);
        // The hero and the camera focus are checked against the same limited position, so the
        // camera cannot be left at the raw saved one.
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(gHeroObject->pos[i], c.kept[i]) << c.saved[i];
            EXPECT_EQ(gCameraFocus[i], c.kept[i]) << c.saved[i];
        }
    }
    *gGameState = before;
}

// Filled by the replaced ResetState, which has no other way to hand its objects to the test.
GameObject* gMade[2];

TEST_F(MapChangeTest, EverythingButTheHeroIsHeldAfterTheChangeExceptOnRegionFourMapTen)
{
    RegionHandlers handlers = gRegionHandlers[3];
    // A region reset on a restore runs after the pools were emptied: what it makes lives on.
    gRegionHandlers[3].ResetState = [] {
        gMade[0] = obj_Create(okd_LOGIC);
        gMade[1] = obj_Create(okd_LOGIC);
        // The second object gets the hero's type bit, so the pair shows both sides of the rule:
        // the first is held and this one is not. A failed creation leaves a null pointer for the
        // assertions below to report.
        if (gMade[1]) gMade[1]->typeMask = otm_HERO;
    };
    const struct {
        int map;
        u16 held;
    } cases[] = { { 9, 480 }, { 10, 0 } };
    for (const auto& c : cases) {
        gMade[0] = gMade[1] = nullptr;
        // Makes the restore reset the region, which is what creates the two objects in this pass.
        gFreshRegion = 1;
        gGameMode = mode_PLAY | mode_RESTORE;
        app_RequestMapChange(4, c.map, 0, 0);
        gMapNumber = -1;
        ASSERT_EQ(ChangeFrames(1), 1) << c.map;
        ASSERT_NE(gMade[0], nullptr) << c.map;
        ASSERT_NE(gMade[1], nullptr) << c.map;
        EXPECT_EQ(gMade[0]->freezeTimer, c.held) << c.map;
        EXPECT_EQ(gMade[1]->freezeTimer, 0) << c.map;   // type bit 1 is never held
    }
    // TearDown puts back only the handlers of region 1, so those of region 4 are restored here.
    gRegionHandlers[3] = handlers;
}

TEST_F(MapChangeTest, TheDebugFontAndTheRefreshRateAreReadBeforeTheFrameTimer)
{
    for (int rate : { 0, 75 }) {
        gRecord = Record{};
        gRecord.rate = rate;
        // An earlier change may already have set up the timer. Starting from zero makes the "+"
        // mark and rateReadsAfterTimer tell the order within this change.
        gFrameTimer.frequency = 0;
        // Neither 60 nor 75, so the expected value can only come from the change itself.
        gRefreshRate = -1;
        app_ForceMapChange();
        EXPECT_EQ(gRecord.sprites, std::vector<std::string>{ "DEBUGFONT" });
        EXPECT_EQ(gRecord.rateReads, 1);
        EXPECT_EQ(gRecord.rateReadsAfterTimer, 0);
        EXPECT_NE(gFrameTimer.frequency, 0);
        EXPECT_EQ(gRefreshRate, rate ? rate : 60);   // a display that says nothing counts as 60 Hz
    }
}

struct DarknessCase {
    int region, map, darkness;
};

TEST_F(MapChangeTest, DarknessFollowsTheMap)
{
    // The region alone does not decide: 5/9 gives 5 but 5/11 gives 0. The zero rows that follow
    // dark maps also show that the value is set back and not carried over.
    const DarknessCase cases[] = {
        { 2, 3, 3 }, { 2, 4, 4 },  { 2, 8, 0 },  { 3, 4, 4 }, { 3, 10, 2 },
        { 5, 9, 5 }, { 5, 16, 5 }, { 5, 11, 0 }, { 1, 1, 0 },
    };
    for (const DarknessCase& c : cases) {
        app_RequestMapChange(c.region, c.map, 0, 0);
        // Opens the gate for each row regardless of the effect and of the map shown before it.
        gForcedMapChange = 1;
        ASSERT_EQ(app_ChangeMap(), 1);
        EXPECT_EQ(gMapDarkness, c.darkness) << c.region << "/" << c.map;
    }
}

TEST_F(MapChangeTest, RoundTripOverTwoMapsOfTheTownLeavesNothingBehind)
{
    WriteSampleTown();
    // Without this the request for map 1 would name the shown map and load nothing.
    gMapNumber = -1;   // nothing shown yet
    app_RequestMapChange(1, 1, 0, 0);
    ASSERT_EQ(ChangeFrames(1), 1);
    ASSERT_NE(gCurrentMapEntry, nullptr);
    // The first index is the region number itself and the second is the map number less one,
    // unlike gRegionHandlers, where the region is also lowered by one.
    EXPECT_EQ(gCurrentMapEntry, &gMapTables[1][0]);
    ASSERT_NE(gLevelHeader, nullptr);
    EXPECT_EQ(gLevelMapColumns, 16);
    // With 2048 units to a cell, 6144 is the start of column 3 and 1024 moves to its middle.
    EXPECT_EQ(gCameraFocus[0], 6144 + 1024);   // entry point 0 of the town
    // Taken with the town fully loaded, so the same town loaded again after the house must leave
    // the same number of free bytes.
    u32 freeInTown = gMainPool.freeBytes;

    app_RequestMapChange(1, 2, 1, 0);
    ASSERT_EQ(ChangeFrames(2), 1);
    EXPECT_EQ(gCurrentMapEntry, &gMapTables[1][1]);
    ASSERT_NE(gLevelHeader, nullptr);
    EXPECT_EQ(gLevelMapColumns, 8);
    // 10240 is 5 cells of 2048 and 8192 below is 4, each again with half a cell added.
    EXPECT_EQ(gCameraFocus[0], 10240 + 1024);   // entry point 1 of the house
    EXPECT_EQ(gCameraFocus[2], 8192 + 1024);

    app_RequestMapChange(1, 1, 0, 0);
    ASSERT_EQ(ChangeFrames(2), 1);
    EXPECT_EQ(gCurrentMapEntry, &gMapTables[1][0]);
    EXPECT_EQ(gLevelMapColumns, 16);
    EXPECT_EQ(gMainPool.freeBytes, freeInTown);   // the house's blocks all went back
    // Three changes ran: into the town, into the house and back. The first counts too, because
    // region 1 was already current although no map was shown.
    EXPECT_EQ(gRecord.keptStores, 3);             // every change within the region keeps the map left
    EXPECT_EQ(gRecord.keptRestores, 3);
    EXPECT_TRUE(gRecord.movies.empty());
}

}   // namespace
