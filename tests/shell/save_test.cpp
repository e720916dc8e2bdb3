// Save slots: file names, whole-block writes and loads, headers for the menu, damaged files.
#include "shell/save.h"

#include <csignal>
#include <cstring>
#include <sys/resource.h>

#include "shell/datafile.h"
#include "shell/mainloop.h"
#include "tests/shell/shell_fixture.h"

namespace {

// A block that passes every check: region 2, map 3, entry 1.
GameState* GoodState()
{
    // One shared block, rebuilt on each call. A pointer from an earlier call sees the new
    // contents, so callers copy or encode the block before changing anything.
    static GameState s;
    s = GameState{};
    s.header.thumbWidth = 160;
    s.header.thumbHeight = 120;
    s.header.region = 2;
    s.header.map = 3;
    s.header.hitPoints = 33;
    s.header.maxMana = 44;
    s.header.playTime = 3840;
    // The pattern repeats only after 256 bytes, so a thumbnail read from a slightly wrong offset
    // does not compare equal.
    for (int i = 0; i < THUMBNAIL_SIZE; i++) s.thumbnail[i] = (u8)(i * 13);
    // -1 marks an empty place; a zero would name item row 0.
    for (i16& c : s.collected) c = -1;
    s.collected[0] = 5;
    s.region = 2;
    s.map = 3;
    s.entry = 1;
    s.playTime = 3840;
    s.questCount = 2;
    std::memcpy(s.quests[0].name, "FIND_THE_KEY", 12);
    s.heroStats.maxHitPoints = 50;
    return &s;
}

// Saves the live game state, the map numbers and the mode around each test, because the tests
// overwrite them and loading a slot changes them.
class SaveTest : public ShellFolderTest {
protected:
    void SetUp() override
    {
        ShellFolderTest::SetUp();
        saved_ = *gGameState;
        region_ = gRegionNumber;
        map_ = gMapNumber;
        mode_ = gGameMode;
    }
    void TearDown() override
    {
        *gGameState = saved_;
        gRegionNumber = region_;
        gMapNumber = map_;
        gGameMode = mode_;
        ShellFolderTest::TearDown();
    }
    // The bytes the slot's file should hold for a block; tests write them as input and compare
    // files with them.
    static Bytes Encoded(const GameState* s) { return shw_SaveGame(*s); }

    GameState saved_;
    i32 region_ = 0, map_ = 0;
    u32 mode_ = 0;
};

struct NameCase {
    int slot;
    bool ok;
    const char* name;
};

// Slots count from 0 and files from 1, with two digits: slot 8 is QHN_09 and slot 9 is QHN_10.
// Slots outside 0 to 9 are refused.
TEST_F(SaveTest, SlotsNameTheirFilesFrom01To10)
{
    const NameCase cases[] = {
        { 0, true, "Saves\\QHN_01.QHS" },
        { 8, true, "Saves\\QHN_09.QHS" },
        { 9, true, "Saves\\QHN_10.QHS" },
        { -1, false, "" },
        { 10, false, "" },
    };
    for (const NameCase& c : cases) {
        char name[32] = "";
        EXPECT_EQ(sav_SlotFileName(c.slot, name, sizeof name), c.ok) << c.slot;
        if (c.ok) {
            EXPECT_STREQ(name, c.name);
        }
    }
    EXPECT_EQ(sav_GetSlotCount(), 10);
    EXPECT_EQ(sav_GetCardStatus(), 0);
    EXPECT_EQ(sav_IsAvailable(), 1);
}

TEST_F(SaveTest, QuickSaveSlotWritesQhn10WithTheWholeBlock)
{
    *gGameState = *GoodState();
    gRegionNumber = 2;
    gMapNumber = 3;
    EXPECT_EQ(sav_WriteSlot(QUICK_SAVE_SLOT), 1);
    bool exists = false;
    Bytes file = ReadGame("Saves\\QHN_10.QHS", &exists);
    ASSERT_TRUE(exists);
    EXPECT_EQ(file.size(), (size_t)GAME_STATE_SIZE);
    // Encoded after the write and not before it, because writing a slot first fills in the header
    // of the live block.
    EXPECT_EQ(file, Encoded(gGameState));   // the block as the fill left it
    EXPECT_EQ(sav_WriteSlot(10), 0);
}

TEST_F(SaveTest, ReadingASlotRestoresTheBlockAndRequestsTheRestore)
{
    WriteGame("Saves\\QHN_04.QHS", Encoded(GoodState()));
    *gGameState = GameState{};
    // The same map as in the save. The load must still set gMapNumber to -1, or the map change
    // would take the restore for a request to stay on the shown map.
    gMapNumber = 3;
    gGameMode = mode_PLAY;
    EXPECT_EQ(sav_ReadSlot(3), 1);
    EXPECT_EQ(std::memcmp(gGameState, GoodState(), sizeof(GameState)), 0);
    EXPECT_EQ(gMapNumber, -1);
    EXPECT_NE(gGameMode & mode_RESTORE, 0u);
}

// One way to spoil a good file: a new size, one changed byte, or neither at -1. The field listed
// is what the menu should show for it.
struct DamageCase {
    const char* name;
    int size;     // bytes of the file kept
    int offset;   // a byte to change, -1 none
    u8 value;
    u8 listed;   // SaveSlotInfo.valid
};

TEST_F(SaveTest, ShortOrDamagedFilesAreListedButUnusableAndLeaveTheLiveStateAlone)
{
    // The rows marked SAVE_USED have a header that passes, so only the load refuses them; a bad
    // region in the header itself makes the slot look free. For the kept slot, 0x40 in the third
    // byte sets bit 22 of a word stored low byte first. For the collected row, the high byte of 1
    // raises the number to at least 256.
    const DamageCase cases[] = {
        { "30,231 bytes", GAME_STATE_SIZE - 1, -1, 0, SAVE_USED },
        { "header only", SAVE_HEADER_SIZE, -1, 0, SAVE_USED },
        { "one byte more", GAME_STATE_SIZE + 1, -1, 0, SAVE_USED },
        { "region 0", GAME_STATE_SIZE, 29626, 0, SAVE_USED },
        { "region 9 in the block", GAME_STATE_SIZE, 29626, 9, SAVE_USED },
        { "map 33", GAME_STATE_SIZE, 29627, 33, SAVE_USED },
        { "map -1", GAME_STATE_SIZE, 29627, 0xFF, SAVE_USED },
        { "entry 24", GAME_STATE_SIZE, 29628, 24, SAVE_USED },
        { "entry -1", GAME_STATE_SIZE, 29628, 0xFF, SAVE_USED },
        { "17 quests", GAME_STATE_SIZE, 30212, 17, SAVE_USED },
        { "kept slot 22", GAME_STATE_SIZE, 20336 + 2, 0x40, SAVE_USED },
        { "collected row 256", GAME_STATE_SIZE, 20244 + 1, 0x01, SAVE_USED },
        { "header region 9", GAME_STATE_SIZE, 2, 9, SAVE_FREE },
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = Encoded(GoodState());
        // Cuts the file short, or adds a zero byte for the case that is one byte too long.
        file.resize(c.size, 0);
        if (c.offset >= 0) file[c.offset] = c.value;
        WriteGame("Saves\\QHN_02.QHS", file);

        // Values unlike those in the file, so even a partly copied load would show in the
        // comparison.
        GameState live{};
        live.region = 5;
        live.playTime = 777;
        *gGameState = live;
        gMapNumber = 6;
        gGameMode = mode_PLAY;
        testing::internal::CaptureStdout();
        EXPECT_EQ(sav_ReadSlot(1), 0);
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("QHN_02.QHS: ignored"), std::string::npos) << said;
        // The block, the map number and the mode must all be as before: a refused file may not
        // request a restore either.
        EXPECT_EQ(std::memcmp(gGameState, &live, sizeof live), 0);
        EXPECT_EQ(gMapNumber, 6);
        EXPECT_EQ(gGameMode, mode_PLAY);

        // Listed by its header alone: the load says why it cannot be used.
        SaveSlotInfo info[SAVE_SLOTS];
        EXPECT_EQ(sav_ReadSlotHeaders(info, SAVE_SLOTS), 1);
        EXPECT_EQ(info[1].valid, c.listed);
    }
}

TEST_F(SaveTest, HeadersListUsedAndFreeSlots)
{
    WriteGame("Saves\\QHN_01.QHS", Encoded(GoodState()));
    WriteGame("Saves\\QHN_10.QHS", Encoded(GoodState()));
    SaveSlotInfo info[SAVE_SLOTS];
    // Filled with a value that is neither expected result, so the free slots must be written by
    // the call and not just skipped.
    std::memset(info, 0xAA, sizeof info);
    EXPECT_EQ(sav_ReadSlotHeaders(info, SAVE_SLOTS), 1);
    EXPECT_EQ(info[0].valid, SAVE_USED);
    EXPECT_EQ(info[9].valid, SAVE_USED);
    for (int i = 1; i < 9; i++) EXPECT_EQ(info[i].valid, SAVE_FREE) << i;
    const SaveHeader& h = info[0].header;
    EXPECT_EQ(h.thumbWidth, 160);
    EXPECT_EQ(h.region, 2);
    EXPECT_EQ(h.map, 3);
    EXPECT_EQ(h.hitPoints, 33);
    EXPECT_EQ(h.maxMana, 44);
    EXPECT_EQ(h.playTime, 3840u);
}

TEST_F(SaveTest, ThumbnailIsReadFromOffset20)
{
    WriteGame("Saves\\QHN_03.QHS", Encoded(GoodState()));
    static u8 thumb[THUMBNAIL_SIZE];
    EXPECT_EQ(sav_ReadThumbnail(thumb, 2), 1);
    EXPECT_EQ(std::memcmp(thumb, GoodState()->thumbnail, THUMBNAIL_SIZE), 0);
    Bytes cut = Encoded(GoodState());
    // One byte less than the header and thumbnail need. The rest of the block is not required for
    // a thumbnail, but these bytes are.
    cut.resize(SAVE_HEADER_SIZE + THUMBNAIL_SIZE - 1);
    WriteGame("Saves\\QHN_03.QHS", cut);
    EXPECT_EQ(sav_ReadThumbnail(thumb, 2), 0);
    EXPECT_EQ(sav_ReadThumbnail(thumb, 5), 0);
}

TEST_F(SaveTest, DeletingRemovesTheFileAndAMissingFileGivesZero)
{
    EXPECT_EQ(sav_DeleteSlot(4), 0);
    WriteGame("Saves\\QHN_05.QHS", Encoded(GoodState()));
    EXPECT_NE(sav_DeleteSlot(4), 0);
    bool exists = true;
    ReadGame("Saves\\QHN_05.QHS", &exists);
    EXPECT_FALSE(exists);
}

TEST_F(SaveTest, AFailedWriteKeepsTheOldSave)
{
    Bytes old = Encoded(GoodState());
    WriteGame("Saves\\QHN_01.QHS", old);
    *gGameState = *GoodState();
    // Makes the new block differ from the one on disk, so an overwritten file could not pass as
    // the old one.
    gGameState->playTime = 999999;

    // Files may grow to 1000 bytes only: the write fails part-way.
    std::signal(SIGXFSZ, SIG_IGN);
    // By default SIGXFSZ ends the process when a file reaches its size limit. Ignored, it lets the
    // write fail with an error that the save code can report.
    rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    // Only the soft limit is lowered; the hard limit stays as it was, so the old value can be set
    // again afterwards.
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    int written = sav_WriteSlot(0);
    int quick = sav_QuickSave(nullptr);
    // The limit is lifted before the results are checked, because it applies to every file the
    // process writes, including a redirected test log.
    setrlimit(RLIMIT_FSIZE, &before);

    EXPECT_EQ(written, 0);
    EXPECT_EQ(quick, 0);
    EXPECT_EQ(ReadGame("Saves\\QHN_01.QHS"), old);
    bool exists = true;
    ReadGame("Saves\\QHN_10.QHS", &exists);
    // Slot 10 had no file before, so a failed quick save must not leave a partial one behind.
    EXPECT_FALSE(exists);
}

TEST_F(SaveTest, QuickSaveFillsTheHeaderAndWritesSlot10)
{
    *gGameState = *GoodState();
    // Different from region 2 and map 3 in the block, so the header can only have taken them from
    // the running game.
    gRegionNumber = 4;
    gMapNumber = 9;
    static u8 thumb[THUMBNAIL_SIZE];
    std::memset(thumb, 0x3C, sizeof thumb);
    EXPECT_EQ(sav_QuickSave(thumb), 1);
    SaveSlotInfo info[SAVE_SLOTS];
    sav_ReadSlotHeaders(info, SAVE_SLOTS);
    EXPECT_EQ(info[9].header.region, 4);
    EXPECT_EQ(info[9].header.map, 9);
    // GoodState sets 50 in the hero's stats and not in the header, so the save has to copy it
    // over.
    EXPECT_EQ(info[9].header.maxHitPoints, 50);
    EXPECT_EQ(info[9].header.playTime, 3840u);
    Bytes file = ReadGame("Saves\\QHN_10.QHS");
    ASSERT_EQ(file.size(), (size_t)GAME_STATE_SIZE);
    // The thumbnail follows the 20 bytes of the header. Checking its first and last byte shows
    // that it starts there and was written in full.
    EXPECT_EQ(file[20], 0x3C);
    EXPECT_EQ(file[20 + THUMBNAIL_SIZE - 1], 0x3C);
}

}   // namespace
