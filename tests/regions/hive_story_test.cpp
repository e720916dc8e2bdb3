// The hive's story on a small fixture map: the block and its reset, each map's entry, the symbol
// doors, the flash and the crystal in the frame, the walk-in zones, switches, sockets and talk, the
// bridges kept and raised, and every scripted sequence played to its end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/hive/hive.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "tests/regions/flat_world.h"
#include "tests/support/scene_play.h"
#include "tools/level_writer.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/crystals.h"
#include "world/machines.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

// The map is 16 by 16 cells with two 32-bit words per cell, so every grid array here holds 16 * 16
// * 2 = 512 words, and cell i starts at word 2 * i.
constexpr int kCells = 16;
// The low four bits must stay clear, because Patched masks them off before comparing; a mark such
// as 0x52 would never match.
constexpr u32 kPatchMark = 0x50;

// The position in this list is the link between a patch and its cell: LoadMap aims patch i at word
// 2 * i and Patched looks there again. Both walk the list in order, so a new name at the end needs
// no other change as long as a free cell remains.
const char* const kPatches[] = { "BWALL_VATER", "BWALL_1", "BWALL1", "BWALL2" };
// These are the zones that get a record in the level. The tests also hand the handlers zone names
// that have no record here, such as WD_STARTAUTOSEQ, but Done can only answer for a name in this
// list.
const char* const kZones[] = { "WD_NOTICEFATHER", "EA_O_TUER4", "EA_O_TUER5", "W_STARTCOUNTER" };

// What the script did to named objects through the engine's verbs, in order: "open DOORNORTH".
std::vector<std::string> gVerbs;
// Stands in for the engine's activate hook. It only writes down the request and returns 1, so no
// door really moves and a test can compare the whole list, which catches surplus verbs and a wrong
// order as well as missing ones.
int RecordVerb(GameObject* obj, u32 verb)
{
    // A verb other than these three is logged as "?", so an unexpected request still shows up in
    // the comparison.
    const char* what = verb == ovb_OPEN ? "open" : verb == ovb_CLOSE ? "close" : verb == ovb_TOGGLE ? "toggle" : "?";
    gVerbs.push_back(std::string(what) + " " + (obj->name ? obj->name : ""));
    return 1;
}

// Builds a fresh world for a test: a level with patches and zones, a hero standing in it, zeroed
// stats, a recording verb hook and a reset hive state. Tests that go through a table call TearDown
// and then SetUp at the start of each row, so the rows don't influence each other; the framework's
// own TearDown cleans up after the last one.
class HiveStoryTest : public ::testing::Test {
protected:
    Bytes blob;
    u32 grid[kCells * kCells * 2] = {};
    HeroStats stats{};
    // The three saved values are engine globals that point into, or are changed by, this fixture;
    // TearDown puts them back so nothing refers to the fixture once it is gone.
    HeroStats* savedStats = nullptr;
    GameObject* savedHero = nullptr;
    ScriptCalls savedCalls{};
    GameObject* hero = nullptr;

    // The nine symbols in a row along x, 4096 apart; the other zones round the origin.
    void LoadMap()
    {
        // LoadMap can run many times within one test, so it first lets go of the level before and
        // starts the memory pool from empty.
        lev_FreeBlob();
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        LevelDesc level;
        level.rows = level.columns = kCells;
        level.grid.assign(kCells * kCells * 2, levw_CellWord(2, 0, 0, 0));
        for (int i = 0; const char* p : kPatches) {
            // Patch i writes the mark into word 2 * i: BWALL_VATER goes to word 0, BWALL_1 to 2,
            // BWALL1 to 4 and BWALL2 to 6, which are the first words of cells 0 to 3.
            level.patches.push_back({ p, { u32(2 * i), kPatchMark } });
            i++;
        }
        for (int n = 1; n <= 9; n++) {
            char name[16];
            std::snprintf(name, sizeof name, "SYMBOL_%d", n);
            // Symbol 4, for example, covers x from 16384 to 18432, and the next box starts at
            // 20480. The gap of 2048 keeps an object in the middle of one symbol clear of its
            // neighbours.
            const i32 lo[3] = { 4096 * n, 0, 0 }, hi[3] = { 4096 * n + 2048, 4096, 2048 };
            level.zones.push_back(levw_Zone(name, lo, hi));
        }
        const i32 lo[3] = { 0, 0, 0 }, hi[3] = { 2048, 2048, 2048 };
        // These zones share one box at the origin, and the hero's start at 1024 on each axis lies
        // in the middle of it.
        for (const char* z : kZones) level.zones.push_back(levw_Zone(z, lo, hi));
        rgnt_ReadLevel(blob, level);
        // A fatal assertion inside a helper leaves only that helper, so the failure has to be
        // asked for here, and once more in SetUp, to stop working on a level that was not read.
        if (HasFatalFailure()) return;
        rgnt_LayGround(grid, kCells, kCells, 2 << 4);
    }

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        // The flash test's exact numbers are worked out for this frame step; another value here
        // may change how far a level falls per update.
        gFrameStep = 4096;
        gRegionNumber = 3;
        gMapNumber = 1;
        LoadMap();
        if (HasFatalFailure()) return;
        obj_ResetAll();
        col_ClearBoxes();
        tim_Init();
        inv_Reset();
        scr_Init();
        quest_Clear();
        // The fixture object lives on when a test calls SetUp itself, so the stats are cleared by
        // hand; otherwise the experience won in one table row would be added to the next.
        stats = {};
        // Saving and restoring must stay paired. A second SetUp without a TearDown between would
        // save this fixture's own stats and hero as the values to restore.
        savedStats = gHeroStats;
        gHeroStats = &stats;
        savedHero = gHeroObject;
        savedCalls = gScriptCalls;
        // Only the activate hook is replaced; the other script calls stay as they were.
        gScriptCalls.activate = RecordVerb;
        gVerbs.clear();
        gCrystalTaken = 0;
        app_SetSaveAllowed(1);
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        hero->flagsA |= ofa_ACTIVE;
        hero->pos[0] = hero->pos[2] = 1024, hero->pos[1] = 1024;
        gHeroObject = hero;
        hiv_ResetState();
    }
    void TearDown() override
    {
        // A test may stop in the middle of a scene, as the crystal switch test does, so the
        // cut-scene is ended before the play mode and the other globals are put back.
        cam_EndCutScene();
        gScriptCalls = savedCalls;
        gHeroStats = savedStats;
        gHeroObject = savedHero;
        gGameMode = mode_PLAY;
        // This flag lies outside the 23-byte state block, so it is cleared by hand here.
        gHiveSaveLockPending = 0;
        app_SetSaveAllowed(1);
        scr_Init();
        quest_Clear();
        rgnt_ClearGround();
        obj_ResetAll();
        col_ClearBoxes();
        lev_FreeBlob();
        tim_Init();
        inv_Reset();
    }
    // Makes a bare object for the script to find by name. The name pointer is stored without a
    // copy, so the text must outlive the object; the callers pass string literals. A type mask is
    // given only where the code under test looks for a kind of object.
    static GameObject* Named(const char* name, u32 typeMask = 0)
    {
        GameObject* o = obj_Create(okd_LOGIC);
        o->name = name;
        o->typeMask = typeMask;
        return o;
    }
    // Puts a draggable crate in the middle of a symbol: for symbol 4, x = 4096 * 4 + 1024 = 17408,
    // inside 16384 to 18432. The order in which crates are made does not matter to the box they
    // land in.
    static GameObject* Crate(int symbol)
    {
        // The first crate after a reset also brings the three doors, and later crates find
        // DOORNORTH and add none, so each door exists once.
        if (!obj_FindByName("DOORNORTH", 0))
            for (const char* d : { "DOORNORTH", "DOOREAST", "DOORSOUTH" }) Named(d);
        GameObject* c = Named("CRATE", otm_DRAGGABLE);
        c->pos[0] = 4096 * symbol + 1024, c->pos[1] = 1024, c->pos[2] = 1024;
        return c;
    }
    // A bridge control without segments: its mode alone says whether it is down.
    static GameObject* Bridge(const char* name)
    {
        GameObject* b = Named(name, otm_BRIDGE);
        b->area.bridge.isControl = 1;
        // First 1 and last 0 make an empty range, so a walk over the segments has nothing to
        // visit.
        b->area.bridge.firstSegment = 1, b->area.bridge.lastSegment = 0;
        return b;
    }
    // Tells whether a patch was applied by looking at its cell in the loaded grid. The low four
    // bits are ignored, and a name that is not in kPatches reads as not patched.
    static bool Patched(const char* name)
    {
        for (int i = 0; const char* p : kPatches) {
            if (!std::strcmp(p, name)) return (gLevelGrid[2 * i] & ~0xFu) == kPatchMark;
            i++;
        }
        return false;
    }
    // The zone's flags sit in byte 47 of its name field; the cast to u8 keeps a set top bit from
    // being sign-extended. A zone that does not exist counts as not done.
    static bool Done(const char* zone)
    {
        TriggerZone* z = trg_FindZone(zone);
        return z && (u8(z->name[47]) & tzf_DONE);
    }
    // A missing object also reads as not hidden, so a test that expects false has to create the
    // object for the answer to mean anything.
    static bool Hidden(const char* name)
    {
        GameObject* o = obj_FindByName(name, 0);
        return o && (o->flagsA & ofa_HIDDEN);
    }
    // The sequence bit is tested alone because the mode word can carry other bits, such as play,
    // beside it.
    static bool InCutScene() { return (gGameMode & mode_SEQUENCE) != 0; }
    // Views the state as raw bytes, so that tests can check the saved layout by offset and not by
    // field name.
    static const u8* Bytes23() { return reinterpret_cast<const u8*>(&gHiveState); }
};

// --- the block -------------------------------------------------------------------------------

TEST_F(HiveStoryTest, TheBlockIs23BytesAndTheEastDoorStartsOpen)
{
    void* block = nullptr;
    u32 length = 0;
    // Both copies of the message are set first, so the zeros found below come from the reset and
    // not from a state that was empty anyway.
    gHiveState.stoneMessage = 1;
    gHiveStoneMessage = 1;
    hiv_ResetState();
    hiv_GetStateBlock(&block, &length);
    EXPECT_EQ(block, &gHiveState);
    EXPECT_EQ(length, 23u);
    // Byte 2 is the east door, the one byte that starts at 1.
    for (int i = 0; i < 23; i++) EXPECT_EQ(Bytes23()[i], i == 2 ? 1 : 0) << i;
    EXPECT_EQ(gHiveStoneMessage, 0u) << "the flag mirrors byte 21";
}

TEST_F(HiveStoryTest, TheStoneMessageTravelsThroughByte21)
{
    // Storing copies the flag into the block, and entering a map copies it back. Clearing the flag
    // between the two proves that the second value came from the block.
    gHiveStoneMessage = 1;
    hiv_StoreMapState();
    EXPECT_EQ(Bytes23()[21], 1);
    gHiveStoneMessage = 0;
    hiv_EnterMap();
    EXPECT_EQ(gHiveStoneMessage, 1u);
}

// --- map entry -------------------------------------------------------------------------------

TEST_F(HiveStoryTest, EnterMapByMap)
{
    // Each row sets the story bytes, enters a map and lists what must follow. The wall byte is a
    // set of bits: 1 is BWALL1 and 2 is BWALL2, both on map 5, and 4 is BWALL_1 on map 2, so the
    // value 3 patches both walls of map 5. The FATHER quest is expected exactly in the rows where
    // fatherDone is 0.
    const struct {
        const char* what;
        int map;
        u8 fatherDone, bombWalls, crystal, spiderDead, doorSeen, fight;
        std::vector<std::string> verbs;
        std::vector<const char*> patched, hidden;
        bool fatherQuest;
    } rows[] = {
        { "map 3 before the father", 3, 0, 0, 0, 0, 0, 0, {}, {}, {}, true },
        { "map 3 after him", 3, 1, 0, 0, 0, 0, 0, {}, {}, {}, false },
        { "map 2, father done", 2, 1, 0, 0, 0, 0, 0, {}, { "BWALL_VATER" }, { "HIVE_FATHER" }, false },
        { "map 2, wall blown", 2, 0, 4, 0, 0, 0, 0, {}, { "BWALL_1" }, {}, true },
        { "map 5, both walls", 5, 1, 3, 0, 0, 0, 0, {}, { "BWALL1", "BWALL2" }, {}, false },
        { "map 5, the second", 5, 1, 2, 0, 0, 0, 0, {}, { "BWALL2" }, {}, false },
        { "map 10, first entry", 10, 1, 0, 0, 0, 0, 0, { "open SPIDERDOOR" }, {}, {}, false },
        { "map 10, spider dead", 10, 1, 0, 0, 1, 1, 1, { "open EXIT_FAIRY" }, {}, { "BIGSPIDER" }, false },
        { "map 10, the fight on", 10, 1, 0, 0, 0, 1, 1, {}, {}, { "BIGSPIDER" }, false },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        gMapNumber = r.map;
        HiveState& s = gHiveState;
        s.fatherDone = r.fatherDone, s.bombWalls = r.bombWalls, s.crystalVision = r.crystal;
        s.spiderDead = r.spiderDead, s.spiderDoorSeen = r.doorSeen, s.fightStarted = r.fight;
        s.map1Entered = 1;
        // The same four objects exist in every row, so an object left alone is a real result and
        // not just a missing one.
        for (const char* n : { "HIVE_FATHER", "BIGSPIDER", "SPIDERDOOR", "EXIT_FAIRY" }) Named(n);
        hiv_EnterMap();
        EXPECT_EQ(gVerbs, r.verbs);
        // Every patch is checked, not only the wanted ones, so a wall opened by mistake fails the
        // row too.
        for (const char* p : kPatches) {
            bool want = false;
            for (const char* q : r.patched) want |= !std::strcmp(p, q);
            EXPECT_EQ(Patched(p), want) << p;
        }
        for (const char* n : { "HIVE_FATHER", "BIGSPIDER" }) {
            bool want = false;
            for (const char* q : r.hidden) want |= !std::strcmp(n, q);
            EXPECT_EQ(Hidden(n), want) << n;
        }
        EXPECT_EQ(tst_Quests(), r.fatherQuest ? std::vector<std::string>{ "FATHER" }
                                               : std::vector<std::string>{});
        // Entering map 10 sets the byte itself. That is why the spider door opens on the first
        // entry and not in the two rows that start with the byte at 1.
        EXPECT_EQ(s.spiderDoorSeen, 1 * (r.map == 10 || r.doorSeen));
    }
}

TEST_F(HiveStoryTest, Map1EnteredTwiceTakesTheCorkOnce)
{
    // All three pieces have to go, not just one.
    inv_AddItem("Q_KORK", 3);
    hiv_EnterMap();
    EXPECT_NE(tst_Booked(hiv_StartHiveTalk, 0), nullptr);
    // Delays are given in milliseconds and booked at 480 ticks a second: 750 * 480 / 1000 = 360.
    EXPECT_EQ(tst_Booked(hiv_StartHiveTalk, 0)->ticks, 360) << "750 ms";
    EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "!QH_STARTHIVE" });
    EXPECT_EQ(inv_GetCount("Q_KORK"), 0);
    EXPECT_EQ(gHiveState.map1Entered, 1);
    // With map1Entered now set, a second entry must leave new pieces alone and book no talk.
    inv_AddItem("Q_KORK", 2);
    hiv_EnterMap();
    EXPECT_EQ(tst_Booked(hiv_StartHiveTalk, 0), nullptr);
    EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{});
    EXPECT_EQ(inv_GetCount("Q_KORK"), 2);
}

TEST_F(HiveStoryTest, RunningRingsStartAgainOnEntry)
{
    gMapNumber = 6;
    // The ring bytes are indexed by letter: 0 is A, 1 is B and 2 is C. Only B is marked as
    // running, so entry must start RING_B, switch on both B fields and show RS_B, while the A
    // objects stay as they were.
    gHiveState.rings[1] = 1;
    GameObject* rings[2] = { Named("RING_A"), Named("RING_B") };
    GameObject* fields[2] = { Named("TELEPORTER FIELD B1 S11"), Named("TELEPORTER FIELD B2 S11") };
    GameObject* other = Named("TELEPORTER FIELD A1 S10");
    for (GameObject* o : rings) o->behave = obj_UpdateGenerator;
    for (GameObject* o : { fields[0], fields[1], other }) o->behave = obj_UpdateTeleporterField;
    Named("RS_B")->flagsA |= ofa_HIDDEN;
    Named("RS_A")->flagsA |= ofa_HIDDEN;
    hiv_EnterMap();
    EXPECT_EQ(rings[0]->area.generator.run, 0);
    EXPECT_EQ(rings[1]->area.generator.run, 1);
    EXPECT_EQ(fields[0]->area.teleporter.state, 1);
    EXPECT_EQ(fields[1]->area.teleporter.state, 1);
    EXPECT_EQ(other->area.teleporter.state, 0);
    EXPECT_FALSE(Hidden("RS_B"));
    EXPECT_TRUE(Hidden("RS_A"));
}

TEST_F(HiveStoryTest, TheCrystalRoomFollowsItsByte)
{
    // The byte has three stages: at 0 the room is untouched, at 1 the field is off and the crystal
    // has hit points of 1, and at 2 the field is off and the crystal is removed.
    for (u8 vision : { 0, 1, 2 }) {
        SCOPED_TRACE(vision);
        TearDown();
        SetUp();
        gMapNumber = 7;
        gHiveState.crystalVision = vision;
        GameObject* field = Named("VISIONFX", otm_AMBIENT);
        field->hitPoints = 2047;
        GameObject* crystal = Named("CRYSTAL GREEN", otm_ITEM);
        hiv_EnterMap();
        EXPECT_EQ(field->hitPoints, vision ? 0 : 2047);
        EXPECT_EQ(crystal->hitPoints, vision == 1 ? 1 : 0);
        EXPECT_EQ((crystal->flagsA & ofa_REMOVED) != 0, vision == 2);
    }
    gMapNumber = 7;
    gHiveState.crystalVision = 2;
    hiv_EnterMap();   // neither object on the map
}

// --- the frame -------------------------------------------------------------------------------

TEST_F(HiveStoryTest, CratesOnAllNineSymbolsOpenOnlyTheNorthDoor)
{
    gMapNumber = 8;
    // Nine crates satisfy all three door patterns at once, and north wins. The east door is closed
    // because its byte starts at 1, while south is already 0 and gets no verb.
    for (int n = 1; n <= 9; n++) Crate(n);
    gHiveState.symbolWatch = 1;
    hiv_Update();
    EXPECT_EQ(gVerbs, (std::vector<std::string>{ "open DOORNORTH", "close DOOREAST" }));
    EXPECT_EQ(gHiveState.doorNorth, 1);
    EXPECT_EQ(gHiveState.doorEast, 0);
    EXPECT_EQ(gHiveState.doorSouth, 0);
    gVerbs.clear();
    hiv_Update();
    EXPECT_TRUE(gVerbs.empty()) << "a door moves only when its byte changes";
}

TEST_F(HiveStoryTest, ACrateTakenFromSymbol4TurnsNorthIntoEast)
{
    gMapNumber = 8;
    GameObject* four = nullptr;
    // These six symbols open the north door, and the same set without 4 opens the east one.
    // Symbols 1, 5 and 8 open the south door, as the next test shows.
    for (int n : { 2, 4, 9, 7, 3, 6 }) {
        GameObject* c = Crate(n);
        if (n == 4) four = c;
    }
    gHiveState.symbolWatch = 1;
    hiv_Update();
    gVerbs.clear();
    // An x of 0 lies outside every symbol box, since the first one starts at 4096.
    four->pos[0] = 0;
    hiv_Update();
    // Doors are handled in the order north, east, south, so the closing comes before the opening.
    EXPECT_EQ(gVerbs, (std::vector<std::string>{ "close DOORNORTH", "open DOOREAST" }));
    EXPECT_EQ(gHiveState.doorNorth, 0);
    EXPECT_EQ(gHiveState.doorEast, 1);
}

TEST_F(HiveStoryTest, TheWatchRunsOnlyOnMap8WhileItIsOn)
{
    const struct {
        int map;
        u8 watch;
        std::vector<std::string> verbs;
    } rows[] = {
        { 8, 1, { "close DOOREAST", "open DOORSOUTH" } },   // the east door starts open
        { 8, 0, {} },
        { 7, 1, {} },
    };
    for (const auto& r : rows) {
        TearDown();
        SetUp();
        gMapNumber = r.map;
        for (int n : { 1, 5, 8 }) Crate(n);
        gHiveState.symbolWatch = r.watch;
        hiv_Update();
        EXPECT_EQ(gVerbs, r.verbs) << r.map << " " << int(r.watch);
    }
}

TEST_F(HiveStoryTest, TheWhiteFlashFallsFasterEveryFrame)
{
    gMapNumber = 10;
    gHivePreludeRunning = 1;
    // Each update first takes the speed off the level and then adds 150 to the speed: 4095 - 1 =
    // 4094 with speed 151, then 4094 - 151 = 3943 with speed 301. From 100 the next step would
    // reach -201, so the level is held at 0.
    gHiveFlashLevel = 4095, gHiveFlashSpeed = 1;
    hiv_Update();
    EXPECT_EQ(gHiveFlashLevel, 4094);
    EXPECT_EQ(gHiveFlashSpeed, 151);
    hiv_Update();
    EXPECT_EQ(gHiveFlashLevel, 4094 - 151);
    gHiveFlashLevel = 100;
    hiv_Update();
    EXPECT_EQ(gHiveFlashLevel, 0) << "not below 0";
    gHiveFlashLevel = HIVE_FLASH_OFF;
    const i32 speed = gHiveFlashSpeed;
    hiv_Update();
    EXPECT_EQ(gHiveFlashSpeed, speed) << "no flash while it is off";
    gHivePreludeRunning = 0;
    gHiveFlashLevel = 4000;
    hiv_Update();
    EXPECT_EQ(gHiveFlashLevel, 4000) << "nor once the prelude is over";
}

TEST_F(HiveStoryTest, TheGreenCrystalTakenStartsTheVisionMovie)
{
    gMapNumber = 7;
    // The flag is a one-time signal: the update clears it and moves the vision byte to 2 at once,
    // while the movie is only booked, 250 ms or 120 ticks later.
    gCrystalTaken = 1;
    hiv_Update();
    EXPECT_EQ(gCrystalTaken, 0u);
    EXPECT_EQ(gHiveState.crystalVision, 2);
    const DelayedCall* c = tst_Booked(hiv_VisionMovieScene, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ticks, 120) << "250 ms";
    EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "!ODRICK_POSTVISION" });
    EXPECT_FALSE(InCutScene());
}

// --- the save question ------------------------------------------------------------------------

TEST_F(HiveStoryTest, TheSecondAnswerForbidsSavingAtOnce)
{
    gMapNumber = 10;
    // The answer -1 is the second choice: saving is locked immediately and nothing is left
    // pending.
    hiv_SaveHintAnswer(-1);
    EXPECT_EQ(gSaveAllowed, 0u);
    EXPECT_EQ(gHiveSaveLockPending, 0);
}

TEST_F(HiveStoryTest, TheFirstAnswerForbidsSavingOnceTheMenuCloses)
{
    gMapNumber = 10;
    hiv_SaveHintAnswer(1);
    // The first choice opens the save menu on top of play, so locking at once would forbid the
    // very save that was asked for. The lock waits as a pending flag until an update sees the menu
    // gone.
    EXPECT_EQ(gGameMode, mode_LOADSAVE | mode_PLAY);
    EXPECT_EQ(gHiveSaveLockPending, 1);
    hiv_Update();
    EXPECT_EQ(gSaveAllowed, 1u) << "the save menu is still open";
    gGameMode = mode_PLAY;
    hiv_Update();
    EXPECT_EQ(gSaveAllowed, 0u);
    EXPECT_EQ(gHiveSaveLockPending, 0);
}

// --- walk-in zones ------------------------------------------------------------------------------

TEST_F(HiveStoryTest, WalkInZones)
{
    // Zone names only count on their own map, which the row with BDX_BWALL_1 on map 5 shows. The
    // scene column is not called: it says whether a cut-scene must begin and whether that scene is
    // the silent one. The counter zones switch the symbol watch on and off, so the stop row starts
    // with it on.
    const struct {
        int map;
        const char* zone;
        u8 watchBefore;
        StepRoutine scene;   // the scene begun, or null
        u8 watch, bombWalls;
    } rows[] = {
        { 2, "WD_NOTICEFATHER", 0, hiv_FatherGreetingScene, 0, 0 },
        { 2, "WD_STARTAUTOSEQ", 0, hiv_FatherAutoScene, 0, 0 },
        { 2, "BDX_BWALL_1", 0, nullptr, 0, 4 },
        { 5, "BDX_BWALL1", 0, nullptr, 0, 1 },
        { 5, "BDX_BWALL2", 0, nullptr, 0, 2 },
        { 8, "W_STARTCOUNTER", 0, nullptr, 1, 0 },
        { 8, "W_STOPCOUNTER", 1, nullptr, 0, 0 },
        { 9, "WJI_2_180", 0, nullptr, 0, 0 },
        { 10, "WD_EXITASQ", 0, hiv_ExitScene, 0, 0 },
        { 10, "WD_PRELUDE", 0, hiv_SpiderPreludeScene, 0, 0 },
        { 5, "BDX_BWALL_1", 0, nullptr, 0, 0 },   // a name of another map
        { 2, "W_NOSUCHZONE", 0, nullptr, 0, 0 },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.map) + " " + r.zone);
        TearDown();
        SetUp();
        gMapNumber = r.map;
        gHiveState.symbolWatch = r.watchBefore;
        hiv_HandleWalkIn(r.zone);
        EXPECT_EQ(InCutScene(), r.scene != nullptr);
        if (r.scene) {
            // The exit scene is the only one in the table without a line of talk, so an empty list
            // is right for it and wrong for the others.
            EXPECT_EQ(tst_PlayOut().empty(), r.scene == hiv_ExitScene);
            EXPECT_FALSE(InCutScene());
        }
        EXPECT_EQ(gHiveState.symbolWatch, r.watch);
        EXPECT_EQ(gHiveState.bombWalls, r.bombWalls);
    }
}

TEST_F(HiveStoryTest, TheRespawnZoneRaisesTheBridgesOnlyWhenWalkedThroughOneWay)
{
    // What counts is the direction of travel, with 4096 units to a full turn. It must lie strictly
    // between 2816 and 3840. Walking backwards adds half a turn: 1096 + 2048 = 3144 is inside,
    // while 3000 + 2048 = 5048 wraps to 952 and is outside. A speed of 0 counts as forwards.
    const struct {
        const char* what;
        u16 yaw;
        i16 speed;
        bool raised;
    } rows[] = {
        { "3000 ahead", 3000, 100, true },
        { "2816 exactly", 2816, 100, false },
        { "3840 exactly", 3840, 100, false },
        { "backwards from 1096", 1096, -100, true },
        { "backwards from 3000", 3000, -100, false },
        { "standing still facing 3000", 3000, 0, true },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        gMapNumber = 4;
        GameObject* bridges[2] = { Bridge("BRIDGE1"), Bridge("BRIDGE7") };
        // In a bridge byte the top bit marks it as stored and bit n - 1 stands for bridge n, so
        // 0xC1 means stored with bridges 1 and 7 down. Raising them clears the whole byte, the
        // stored mark included.
        gHiveState.bridges[0] = 0x81 | 0x40;
        hiv_ApplyBridges();
        hero->yaw = r.yaw, hero->speed = r.speed;
        hiv_HandleWalkIn("W_RESPAWN1");
        EXPECT_EQ(gHiveState.bridges[0], r.raised ? 0 : 0xC1);
        EXPECT_EQ(bridges[0]->area.bridge.mode, r.raised ? 0 : 2);
        EXPECT_EQ(bridges[1]->area.bridge.mode, r.raised ? 0 : 2);
    }
}

TEST_F(HiveStoryTest, ThePreludeSpreadsTheWebRingOncePerRun)
{
    gMapNumber = 10;
    hiv_HandleWalkIn("WD_PRELUDE");
    tst_PlayOut();
    i32 ring[HIVE_WEB_POINTS][3];
    std::memcpy(ring, gHiveWebPoints, sizeof ring);
    // The ring is centred on x 79872 and z 55296 with a radius of 8192, and two indices make a
    // quarter turn: point 0 has z 47104, point 2 has x 71680 and point 4 has z 63488.
    EXPECT_EQ(ring[0][0], 79872);
    EXPECT_EQ(ring[0][2], 55296 - 8192);
    EXPECT_EQ(ring[2][0], 79872 - 8192);
    EXPECT_EQ(ring[4][2], 55296 + 8192);
    EXPECT_EQ(ring[1][1], -2048);
    // Leaving the arena and coming back: the region starts afresh, the ring stays.
    TearDown();
    SetUp();
    gMapNumber = 10;
    hiv_HandleWalkIn("WD_PRELUDE");
    tst_PlayOut();
    // Spreading the points a second time from where they already lie would move them, and the byte
    // comparison would notice.
    EXPECT_EQ(std::memcmp(ring, gHiveWebPoints, sizeof ring), 0);
}

// --- bridges ---------------------------------------------------------------------------------

TEST_F(HiveStoryTest, SavingOnMap4WithBridges1And3DownStores0x85)
{
    gMapNumber = 4;
    GameObject* b[7];
    const char* names[7] = { "BRIDGE1", "BRIDGE2", "BRIDGE3", "BRIDGE4", "BRIDGE5", "BRIDGE6", "BRIDGE7" };
    for (int i = 0; i < 7; i++) b[i] = Bridge(names[i]);
    // Modes 1 and 2 count as lowered, 3 and 0 do not. Bridges 1 and 3 give bits 0 and 2, and with
    // the stored mark 0x80 the byte is 0x80 + 1 + 4 = 0x85.
    b[0]->area.bridge.mode = 2;
    b[2]->area.bridge.mode = 1;
    b[3]->area.bridge.mode = 3;
    hiv_StoreMapState();
    EXPECT_EQ(gHiveState.bridges[0], 0x85);
    EXPECT_EQ(hiv_IsBridgeLowered("BRIDGE3"), 1);
    EXPECT_EQ(hiv_IsBridgeLowered("BRIDGE4"), 0);
    // An unknown name answers 0, the same as a raised bridge.
    EXPECT_EQ(hiv_IsBridgeLowered("BRIDGE9"), 0);
    // Entering again lowers exactly those.
    for (GameObject* o : b) o->area.bridge.mode = 0;
    hiv_EnterMap();
    // Entry does not bring back the mode a bridge was in: BRIDGE3 was stored in mode 1 and comes
    // back in mode 2.
    for (int i = 0; i < 7; i++) EXPECT_EQ(b[i]->area.bridge.mode, i == 0 || i == 2 ? 2 : 0) << names[i];
}

TEST_F(HiveStoryTest, BridgesOfMaps7And8AndNone)
{
    const struct {
        int map;
        // Map 7 uses byte 1 and map 8 byte 2. The value 3 matches no index in the loop below, so
        // for map 5 all three bytes must stay 0.
        u8 stored;   // index of the byte written, or 3 for none
    } rows[] = { { 7, 1 }, { 8, 2 }, { 5, 3 } };
    for (const auto& r : rows) {
        TearDown();
        SetUp();
        gMapNumber = r.map;
        GameObject* second = Bridge("BRIDGE2");
        GameObject* third = Bridge("BRIDGE3");
        Named("BRIDGE1");   // a namesake that is no bridge control
        second->area.bridge.mode = 2;
        third->area.bridge.mode = 2;
        hiv_StoreMapState();
        // The value 0x82 is the stored mark plus bit 1 for BRIDGE2. BRIDGE3 is down as well but
        // leaves no bit on these maps.
        for (int i = 0; i < 3; i++) EXPECT_EQ(gHiveState.bridges[i], i == r.stored ? 0x82 : 0) << r.map << " " << i;
    }
    hiv_LowerBridge("BRIDGE3");
    hiv_RaiseBridge("BRIDGE2");
    // Because a missing bridge also answers 0, the lookup turns that case into -1, so only a
    // bridge that exists and is raised passes.
    EXPECT_EQ(obj_FindByName("BRIDGE2", 0) ? hiv_IsBridgeLowered("BRIDGE2") : -1, 0);
    EXPECT_EQ(hiv_IsBridgeLowered("BRIDGE3"), 1);
    hiv_LowerBridge("NOBRIDGE");
}

// --- actions ---------------------------------------------------------------------------------

TEST_F(HiveStoryTest, TheRiddleSwitchesShowTheirDoorsTwiceOneOfThemLate)
{
    gMapNumber = 2;
    Named("DOORRIDDLE1");
    Named("DOORRIDDLE2");
    // The rows build on each other, so there is no fresh SetUp between them. The two switches are
    // mirrored: the first toggles its door at once and then late, the second late and then at
    // once. From the third use on neither path is taken, and the use counters stop at 2.
    const struct {
        const char* sw;
        std::vector<std::string> atOnce;
        bool late;
    } uses[] = {
        { "SWITCHRIDDLE1", { "toggle DOORRIDDLE1" }, false },
        { "SWITCHRIDDLE1", {}, true },
        { "SWITCHRIDDLE1", {}, false },   // a plain toggle without the view
        { "SWITCHRIDDLE2", {}, true },
        { "SWITCHRIDDLE2", { "toggle DOORRIDDLE2" }, false },
        { "SWITCHRIDDLE2", {}, false },
    };
    for (const auto& u : uses) {
        gVerbs.clear();
        // Dropping earlier bookings makes sure that a delayed toggle found below belongs to this
        // use.
        tim_Init();
        hiv_HandleAction(u.sw);
        EXPECT_EQ(gVerbs, u.atOnce) << u.sw;
        // "SWITCHRIDDLE" is 12 characters long, so index 12 holds the digit; doors are counted
        // from 0 in the booked step.
        const int door = u.sw[12] == '1' ? 0 : 1;
        const DelayedCall* c = tst_Booked(hiv_RiddleDoorToggle, door);
        EXPECT_EQ(c != nullptr, u.late) << u.sw;
        if (c) {
            EXPECT_EQ(c->ticks, 120);
            tst_PlayOut();
            EXPECT_EQ(gVerbs, std::vector<std::string>{ std::string("toggle DOORRIDDLE") + char('1' + door) });
        }
    }
    EXPECT_EQ(gHiveState.riddle1Uses, 2);
    EXPECT_EQ(gHiveState.riddle2Uses, 2);
}

TEST_F(HiveStoryTest, TheBridgeSwitchesAskTheirBridgesToMove)
{
    const struct {
        const char* sw;
        std::vector<int> bridges;
    } rows[] = {
        { "BSWITCH1", { 1 } },          { "BSWITCH2", { 2 } },          { "BSWITCH3", { 2, 3, 4 } },
        { "BSWITCH4", { 5, 6 } },       { "BSWITCH5", { 5, 6, 7 } },    { "BSWITCH9", {} },
    };
    const char* names[7] = { "BRIDGE1", "BRIDGE2", "BRIDGE3", "BRIDGE4", "BRIDGE5", "BRIDGE6", "BRIDGE7" };
    for (const auto& r : rows) {
        TearDown();
        SetUp();
        gMapNumber = 4;
        GameObject* b[7];
        for (int i = 0; i < 7; i++) b[i] = Bridge(names[i]);
        hiv_HandleAction(r.sw);
        for (int i = 0; i < 7; i++) {
            bool want = false;
            for (int n : r.bridges) want |= n == i + 1;
            // Either request is accepted, as the test asks which bridges a switch reaches and not
            // which way they go.
            EXPECT_EQ((b[i]->flagsB & (ofb_OPENREQ | ofb_CLOSEREQ)) != 0, want) << r.sw << " " << names[i];
        }
    }
}

TEST_F(HiveStoryTest, ASocketWithoutItsKeyThenARunningRing)
{
    gMapNumber = 6;
    GameObject* ring = Named("RING_C");
    ring->behave = obj_UpdateGenerator;
    GameObject* field = Named("TELEPORTER FIELD C2 S12");
    field->behave = obj_UpdateTeleporterField;
    hiv_HandleAction("E_RS_C");
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "TPLANT_NEEDKEY" });
    EXPECT_EQ(ring->area.generator.run, 0);
    EXPECT_EQ(gHiveState.rings[2], 0);
    // Playing the talk out empties the queue, so the next check sees only what the next action
    // adds.
    tst_PlayOut();
    // Two keys are given so that the count tells the cases apart: starting the ring uses one, and
    // using the socket of a running ring uses none.
    inv_AddItem("TELEKEYBLU", 2);
    hiv_HandleAction("E_RS_C");
    EXPECT_TRUE(tst_QueuedKeys().empty());
    EXPECT_EQ(ring->area.generator.run, 1);
    EXPECT_EQ(field->area.teleporter.state, 1);
    EXPECT_EQ(gHiveState.rings[2], 1);
    EXPECT_EQ(inv_GetCount("TELEKEYBLU"), 1);
    hiv_HandleAction("E_RS_C");
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "TPLANT_UPANDRUNNING" });
    EXPECT_EQ(inv_GetCount("TELEKEYBLU"), 1) << "the key count is kept";
    tst_PlayOut();
    hiv_HandleAction("E_RS_A");   // another ring wants its own key
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "TPLANT_NEEDKEY" });
}

TEST_F(HiveStoryTest, TheCrystalSwitchStartsTheVision)
{
    gMapNumber = 7;
    GameObject* light = Named("L_CRYSTALOFF", otm_DOOR);
    (void)light;
    hiv_HandleAction("ED_CRYSTALOFF");
    // The byte changes as soon as the switch is used, while the scene is still running; TearDown
    // ends that scene.
    EXPECT_EQ(gHiveState.crystalVision, 1);
    EXPECT_TRUE(InCutScene());
}

TEST_F(HiveStoryTest, TheTerminalSpinsWhileItsTextShows)
{
    gMapNumber = 9;
    GameObject* term = Named("INFOTERM1");
    hiv_InitInfoTerminal(term);
    hiv_HandleAction("E_INFOTERM");
    EXPECT_EQ(hiv_Spinner(term)->requestWord, HIVE_SPIN_UP);
    EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "TEST" });
    // The spin-down request comes with the end of the text, so it can only be seen after the talk
    // has been played out.
    EXPECT_EQ(hiv_Spinner(term)->requestWord, HIVE_SPIN_DOWN);
    hiv_HandleAction("EA_O_TUER4");
    EXPECT_TRUE(Done("EA_O_TUER4"));
    EXPECT_FALSE(Done("EA_O_TUER5"));
}

// --- talk ------------------------------------------------------------------------------------

TEST_F(HiveStoryTest, FredoTalksThreeWays)
{
    // State 1 means that the long talk was begun but not finished. It is set when the box opens,
    // and only closing the box moves on to 2, with the bonus of 2000. A hero who returns in state
    // 1 gets the short version and the same bonus, and in state 2 there is nothing more to earn.
    const struct {
        u8 before;
        const char* said;
        u8 after;
        i32 bonus;
    } rows[] = {
        { 0, "!FREDO_1TALK", 2, 2000 },
        { 1, "FREDO_SHORTPASS", 2, 2000 },
        { 2, "FREDO_QUESTDONE", 2, 0 },
    };
    for (const auto& r : rows) {
        TearDown();
        SetUp();
        gHiveState.fredo = r.before;
        hiv_HandleTalk("SHACH_FREDO");
        EXPECT_EQ(gHiveState.fredo, r.before == 0 ? 1 : r.before) << "before the box closes";
        EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ r.said });
        EXPECT_EQ(gHiveState.fredo, r.after);
        EXPECT_EQ(stats.bonusExperience, r.bonus);
    }
    hiv_HandleTalk("SHACH_OTHER");
    EXPECT_TRUE(tst_QueuedKeys().empty());
}

// --- the scenes ------------------------------------------------------------------------------

TEST_F(HiveStoryTest, EveryScenePlaysToItsEnd)
{
    const struct {
        StepRoutine scene;
        int map, first;
        std::vector<std::string> said;
    } rows[] = {
        { hiv_FatherGreetingScene,
          2,
          0,
          { "ASQ1_HELLOSON", "ASQ1_QHHELLO", "ASQ1_SOMEBODYTHERE", "ASQ1_QHYES", "ASQ1_COMEOVER" } },
        { hiv_FatherAutoScene,
          2,
          0,
          { "!ASQ2_FATHER1TALK", "ASQ2_ODRICK1TALK", "!ASQ2_FATHERINFOTALK1", "!ASQ2_ODRICKINFOTALK1",
            "!ASQ2_FATHER2TALK", "ASQ2_ODRICKINFOTALK2", "!ASQ2_FATHERINFOTALK2", "ASQ2_ODRICK2TALK",
            "ASQ2_FATHER3TALK", "ASQ2_ODRICK3TALK", "!ASQ2_FATHER4TALK", "ASQ2_ODRICK4TALK", "ASQ2_FATHER4ATALK",
            "ASQ2_ODRICKINFOTALK3", "!ASQ2_FATHER5TALK", "ASQ2_ODRICK5TALK" } },
        { hiv_ExitScene, 10, 0, {} },
        { hiv_CrystalVisionScene, 7, 0, {} },
        { hiv_VisionMovieScene, 7, 0, { "!ODRICK_POSTVISION" } },
        { hiv_SpiderPreludeScene, 10, 0, { "SAVE_HINT" } },
        { hiv_SpiderDeathScene, 10, 0, { "ODRICK_SPIDERDEAD" } },
        { hiv_SpiderDeathScene, 10, 1, { "ODRICK_SPIDERDEAD" } },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.map) + " " + std::to_string(r.first));
        TearDown();
        SetUp();
        gMapNumber = r.map;
        for (const char* n : { "HIVE_FATHER", "SPIDERDOOR", "EXIT_FAIRY" }) Named(n);
        Named("VISIONFX", otm_AMBIENT);
        Named("CRYSTAL GREEN", otm_ITEM);
        // A run that enters at step 1 skips step 0, so the test begins the cut-scene on its
        // behalf.
        if (r.first) cam_BeginCutScene();
        r.scene(r.first);
        EXPECT_TRUE(InCutScene());
        EXPECT_EQ(tst_PlayOut(), r.said);
        EXPECT_FALSE(InCutScene()) << "the scene ended its cut-scene";
        // Nothing may be left waiting to be said, or it would show up after the scene.
        EXPECT_EQ(gConversationQueue.count, 0);
    }
}

// The scene is expected to book its next step after the walk's own duration plus a margin in
// milliseconds. The test measures the walk with the same call and compares ticks: a walk of 2000
// with a margin of -300 would give 1700 * 480 / 1000 = 816.
TEST_F(HiveStoryTest, AWalkStepWaitsForTheWalkPlusItsMargin)
{
    const struct {
        StepRoutine scene;
        int step, next;
        const char* walker;   // null: the hero
        i32 to[3];
        int speed, margin;
        bool stops;
    } rows[] = {
        { hiv_FatherGreetingScene, 6, 10, nullptr, { 188416, 4096, 150118 }, 160, 300, true },
        { hiv_FatherAutoScene, 0, 3, nullptr, { 202752, 4096, 162816 }, 150, 100, false },
        { hiv_FatherAutoScene, 75, 80, "HIVE_FATHER", { 200704, 4096, 162816 }, 150, 450, true },
        { hiv_FatherAutoScene, 170, 180, "HIVE_FATHER", { 206848, 4096, 161792 }, 150, -300, false },
        { hiv_ExitScene, 0, 3, nullptr, { 32768, 4096, 49152 }, 150, 0, true },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.step));
        TearDown();
        SetUp();
        Named("HIVE_FATHER");
        // This call is made only for the duration it returns. The moves it leaves are cleared
        // before the scene runs, so the scene's own walk starts from the same state.
        const int walk = r.stops ? cam_WalkObject(r.walker, r.to, r.speed) : cam_WalkObjectNoStop(r.walker, r.to, r.speed);
        // The smallest margin is -300, so a walk longer than that keeps every expected delay in
        // the table above 0.
        ASSERT_GT(walk, 300);
        cam_ClearMoves();
        r.scene(r.step);
        const DelayedCall* c = tst_Booked(r.scene, r.next);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->ticks, (walk + r.margin) * 480 / 1000);
    }
    // A walk shorter than the margin it gives back waits no time at all.
    GameObject* father = obj_FindByName("HIVE_FATHER", 0);
    // With the father already at his target the walk is shorter than the 300 ms taken off it, and
    // the negative result must become a delay of 0.
    father->pos[0] = 206848, father->pos[2] = 161792;
    tim_Init();
    hiv_FatherAutoScene(170);
    ASSERT_NE(tst_Booked(hiv_FatherAutoScene, 180), nullptr);
    EXPECT_EQ(tst_Booked(hiv_FatherAutoScene, 180)->ticks, 0);
}

TEST_F(HiveStoryTest, ScenesLeaveTheirStoryBehind)
{
    gMapNumber = 2;
    GameObject* father = Named("HIVE_FATHER");
    Named("_HILIGHTBWALL");
    hiv_FatherAutoScene(0);
    tst_PlayOut();
    EXPECT_EQ(gHiveState.fatherDone, 1);
    EXPECT_EQ(stats.bonusExperience, 3000);
    EXPECT_EQ(tst_Quests(), (std::vector<std::string>{ "FATHER+", "EXITHIVE" }));
    EXPECT_TRUE(Done("WD_NOTICEFATHER"));
    EXPECT_TRUE(father->flagsA & ofa_HIDDEN);

    gMapNumber = 7;
    GameObject* field = Named("VISIONFX", otm_AMBIENT);
    field->hitPoints = 2047;
    GameObject* crystal = Named("CRYSTAL GREEN", otm_ITEM);
    hiv_CrystalVisionScene(0);
    tst_PlayOut();
    // The scene adds the off flag to the field's value and keeps the 2047, whereas entering the
    // map later sets the value to 0.
    EXPECT_EQ(field->hitPoints, 2047 | HIVE_FIELD_OFF);
    EXPECT_EQ(crystal->hitPoints, 1);

    gMapNumber = 10;
    hiv_SpiderDeathScene(0);
    tst_PlayOut();
    EXPECT_EQ(gHiveState.spiderDead, 1);
    EXPECT_EQ(gHiveState.spiderDeathDone, 1);
}

// The scene must not depend on finding the field: without it the steps still run to the end and
// the crystal is still given its hit point.
TEST_F(HiveStoryTest, WithoutTheVisionFieldTheCrystalSceneStillEnds)
{
    gMapNumber = 7;
    GameObject* crystal = Named("CRYSTAL GREEN", otm_ITEM);
    hiv_CrystalVisionScene(0);
    EXPECT_TRUE(InCutScene());
    tst_PlayOut();
    EXPECT_FALSE(InCutScene());
    EXPECT_EQ(crystal->hitPoints, 1);
}

TEST_F(HiveStoryTest, ThePreludeEndsForStep8AndAnyUnlistedStep)
{
    for (int step : { 8, 9, 13, 666 }) {
        SCOPED_TRACE(step);
        TearDown();
        SetUp();
        gMapNumber = 10;
        cam_BeginCutScene();
        gHivePreludeRunning = 0;
        // Saving is forbidden beforehand, so the 1 expected below proves that the closing step
        // allows it again.
        app_SetSaveAllowed(0);
        hiv_SpiderPreludeScene(step);
        EXPECT_FALSE(InCutScene());
        EXPECT_EQ(gHivePreludeRunning, 0);
        EXPECT_EQ(gSaveAllowed, 1u);
        EXPECT_EQ(gHiveState.fightStarted, 1);
        EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "SAVE_HINT" });
        // The entry at the read position is the next one to be shown, and its argument of -1 is
        // what sets a question apart from plain talk.
        EXPECT_EQ(gConversationQueue.entries[gConversationQueue.read].arg, -1) << "a question";
    }
}

TEST_F(HiveStoryTest, ThePreludeRunsItsStrandsAndFlashes)
{
    gMapNumber = 10;
    hiv_SpiderPreludeScene(0);
    EXPECT_EQ(gHivePreludeRunning, 1);
    EXPECT_EQ(gHiveDummyRequest, 1);
    EXPECT_EQ(gHiveDummyAnim, 0);
    tim_Init();
    hiv_SpiderPreludeScene(2);
    // Step 2 books four steps at once, so the prelude runs as several strands side by side, each
    // with its own step numbers. Step 3 carries on the main one after 2600 ms, which is 1248
    // ticks.
    for (int s : { 40, 50, 24, 3 }) EXPECT_NE(tst_Booked(hiv_SpiderPreludeScene, s), nullptr) << s;
    EXPECT_EQ(tst_Booked(hiv_SpiderPreludeScene, 3)->ticks, 2600 * 480 / 1000);
    // Calling the steps directly, without waiting for their bookings, checks what each one sets:
    // step 50 starts the flash at full level with speed 1, and step 6 switches it off.
    hiv_SpiderPreludeScene(50);
    EXPECT_EQ(gHiveFlashLevel, 4095);
    EXPECT_EQ(gHiveFlashSpeed, 1);
    hiv_SpiderPreludeScene(6);
    EXPECT_EQ(gHiveFlashLevel, HIVE_FLASH_OFF);
    EXPECT_EQ(gHiveDummyAnim, 3);
}

TEST_F(HiveStoryTest, AnyRoutineCalledWith666EndsItsCutScene)
{
    for (StepRoutine r : { hiv_FatherGreetingScene, hiv_FatherAutoScene, hiv_ExitScene, hiv_CrystalVisionScene,
                           hiv_VisionMovieScene, hiv_SpiderDeathScene }) {
        cam_BeginCutScene();
        r(666);
        EXPECT_FALSE(InCutScene());
        // An empty first slot shows that the closing step booked no further call.
        EXPECT_EQ(gDelayedCalls[0].routine, nullptr);
    }
}

// --- kept objects -----------------------------------------------------------------------------

TEST_F(HiveStoryTest, ASpiderKeptFromAnEarlierMapIsForgotten)
{
    GameObject* body = Named("NPCSPIDER");
    hiv_Keep(gHiveSpider.body, body);
    hiv_Keep(gHiveSpider.web, Named("NETZ"));
    EXPECT_EQ(hiv_Kept(gHiveSpider.body), body);
    // The next map: every record is taken anew by its placements.
    obj_ResetAll();
    // The new crates take over the old records, so the kept pointers now lead to live objects that
    // are something else. A null check would not notice; hiv_Kept must recognise that the object
    // has changed, and it then clears the slot.
    for (int i = 0; i < 8; i++) Named("CRATE");
    EXPECT_EQ(hiv_Kept(gHiveSpider.body), nullptr);
    EXPECT_EQ(hiv_Kept(gHiveSpider.web), nullptr);
    EXPECT_EQ(gHiveSpider.body.obj, nullptr) << "dropped, not only hidden";
    EXPECT_EQ(hiv_Kept(gHiveSpider.boxes[0]), nullptr);
}

}   // namespace
