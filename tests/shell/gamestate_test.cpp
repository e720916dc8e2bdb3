// The game-state block: its byte layout, the fill before a save and the apply after a load.
#include "shell/gamestate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "shell/datafile.h"
#include "shell/mainloop.h"

namespace {

// Puts the value together byte by byte, so it does not depend on the byte order or alignment rules
// of the machine. Each byte is widened to u32 before its shift; as a plain int, a byte of 0x80 or
// more shifted by 24 would run into the sign bit.
u32 ReadU32(const std::vector<u8>& b, int at)
{
    return (u32)b[at] | (u32)b[at + 1] << 8 | (u32)b[at + 2] << 16 | (u32)b[at + 3] << 24;
}

// Returns u32 like its sibling, so that a row of any width can be compared with
// FieldCase::expected without a cast.
u32 ReadU16(const std::vector<u8>& b, int at) { return (u32)b[at] | (u32)b[at + 1] << 8; }

// One row of the layout table: a setter that changes a single field, and the place and value its
// bytes must have in the encoded block.
struct FieldCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*set)(GameState* s);
    int offset;
    int width;   // 1, 2 or 4 bytes, little-endian
    // Holds the bits of the field at its own width, so negative values appear in two's complement:
    // -2 in four bytes is 0xFFFFFFFE, -1 in two bytes is 0xFFFF.
    u32 expected;
};

// The offsets are written as numbers and not taken from the struct, so a moved or resized field
// fails here instead of silently changing the save format. Rows for the last element of an array
// also pin its size: 22 kept rows of 396 bytes from 20340 end at 29052, so the last chalk byte is
// 29051 and the wounded list starts right behind it.
const FieldCase kFields[] = {
    { "thumbnail width", [](GameState* s) { s->header.thumbWidth = 160; }, 0, 1, 160 },
    { "header region", [](GameState* s) { s->header.region = 9; }, 2, 1, 9 },
    { "header hit points", [](GameState* s) { s->header.hitPoints = 0x1234; }, 4, 2, 0x1234 },
    { "header maximum mana", [](GameState* s) { s->header.maxMana = 0xBEEF; }, 10, 2, 0xBEEF },
    { "header crystals", [](GameState* s) { s->header.crystals = 0x15; }, 12, 1, 0x15 },
    { "header play time", [](GameState* s) { s->header.playTime = 0x01020304; }, 16, 4, 0x01020304 },
    { "thumbnail end", [](GameState* s) { s->thumbnail[THUMBNAIL_SIZE - 1] = 0x77; }, 19219, 1, 0x77 },
    { "item count 0", [](GameState* s) { s->itemCounts[0] = -2; }, 19220, 4, 0xFFFFFFFE },
    { "item count 255", [](GameState* s) { s->itemCounts[255] = 99; }, 19220 + 1020, 4, 99 },
    { "collected 26", [](GameState* s) { s->collected[26] = -1; }, 20244 + 52, 2, 0xFFFF },
    { "hero heading", [](GameState* s) { s->heroHeading = 2048; }, 20298, 2, 2048 },
    { "camera heading", [](GameState* s) { s->cameraHeading = 1024; }, 20300, 2, 1024 },
    { "hero z", [](GameState* s) { s->heroPos[2] = 0x00ABCDEF; }, 20312, 4, 0x00ABCDEF },
    { "respawn x", [](GameState* s) { s->respawnPos[0] = -1; }, 20316, 4, 0xFFFFFFFF },
    { "item effect", [](GameState* s) { s->itemEffect = 0x80000010; }, 20328, 4, 0x80000010 },
    { "shield", [](GameState* s) { s->shield = 5; }, 20332, 4, 5 },
    { "kept mask", [](GameState* s) { s->keptMask = 0x200001; }, 20336, 4, 0x200001 },
    { "kept 0 map marks", [](GameState* s) { s->kept[0].mapMarks[1] = 0xCAFE; }, 20340 + 132, 4, 0xCAFE },
    { "kept 21 respawn", [](GameState* s) { s->kept[21].respawn = 0x11223344; }, 20340 + 21 * 396 + 312, 4,
      0x11223344 },
    { "kept 21 last chalk byte", [](GameState* s) { s->kept[21].chalk[79] = 0x42; }, 29051, 1, 0x42 },
    { "wounded 15 id", [](GameState* s) { s->wounded[15].id = 0xFFFE; }, 29052 + 15 * 8 + 6, 2, 0xFFFE },
    { "npc 39 last byte", [](GameState* s) { s->npcStates[39][9] = 0x5A; }, 29579, 1, 0x5A },
    { "hero experience", [](GameState* s) { s->heroStats.experience = 123456; }, 29580, 4, 123456 },
    { "hero hit points", [](GameState* s) { s->heroStats.hitPoints = 77; }, 29594, 2, 77 },
    { "hero level", [](GameState* s) { s->heroStats.level = 12; }, 29612, 1, 12 },
    { "hero mystic", [](GameState* s) { s->heroStats.mystic = 28; }, 29616, 1, 28 },
    { "gear word",
      [](GameState* s) {
          // Four single bytes in a row, read back as one little-endian word: the first becomes the
          // lowest byte and 0x84 the highest.
          s->heroGear = HeroGear{ 1, 2, 3, 0x84 };
      },
      29620, 4, 0x84030201 },
    { "menu cursor 1", [](GameState* s) { s->menuCursor[1] = 8; }, 29625, 1, 8 },
    { "region", [](GameState* s) { s->region = 4; }, 29626, 1, 4 },
    { "map", [](GameState* s) { s->map = 10; }, 29627, 1, 10 },
    { "entry", [](GameState* s) { s->entry = 3; }, 29628, 1, 3 },
    { "terrain variant", [](GameState* s) { s->terrainVariant = 1; }, 29629, 1, 1 },
    { "latest movie", [](GameState* s) { s->latestMovie = 14; }, 29630, 1, 14 },
    { "play time", [](GameState* s) { s->playTime = 3840; }, 29632, 4, 3840 },
    { "region state", [](GameState* s) { s->regionState.bytes[255] = 0x99; }, 29891, 1, 0x99 },
    { "quest 0 name", [](GameState* s) { s->quests[0].name[0] = 'A'; }, 29892, 1, 'A' },
    { "quest 15 flags", [](GameState* s) { s->quests[15].flags = 1; }, 29892 + 15 * 20 + 15, 1, 1 },
    { "quest count", [](GameState* s) { s->questCount = 3; }, 30212, 4, 3 },
    { "marker 3", [](GameState* s) { s->markers[3] = 0x80000000; }, 30228, 4, 0x80000000 },
};

// Each row starts from a zeroed state with one field set, so the encoded block may hold nothing
// but that field's bytes. The first check finds the value at its offset, the second finds stray
// writes elsewhere.
TEST(GameStateTest, EveryFieldIsWrittenAtItsFileOffset)
{
    for (const FieldCase& c : kFields) {
        // Adds the row's name to a failure message, since the checks below are the same lines for
        // all rows.
        SCOPED_TRACE(c.name);
        GameState s{};
        c.set(&s);
        std::vector<u8> bytes(GAME_STATE_SIZE);
        gst_Encode(&s, bytes.data());
        u32 value = c.width == 1 ? bytes[c.offset] : c.width == 2 ? ReadU16(bytes, c.offset) : ReadU32(bytes, c.offset);
        EXPECT_EQ(value, c.expected);
        int nonZero = 0;
        for (u8 b : bytes) nonZero += b != 0;
        // Counts the non-zero bytes the value itself has, because a field may well contain zero
        // bytes: 0x80000010 has two, 0x00ABCDEF has three.
        int expectedNonZero = 0;
        for (int i = 0; i < c.width; i++) expectedNonZero += ((c.expected >> (8 * i)) & 0xFF) != 0;
        EXPECT_EQ(nonZero, expectedNonZero);   // nothing else was touched
    }
}

// Random bytes give nearly every position a value of its own, so a byte that is dropped, swapped
// or cut short on the way through the struct shows up in the comparison. This covers padding and
// unnamed bytes too: whatever was loaded must be saved again.
TEST(GameStateTest, DecodeThenEncodeKeepsEveryByte)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<u8> bytes(GAME_STATE_SIZE);
    for (u8& b : bytes) b = (u8)random();
    static GameState s;
    gst_Decode(bytes.data(), &s);
    std::vector<u8> again(GAME_STATE_SIZE);
    gst_Encode(&s, again.data());
    EXPECT_EQ(bytes, again);
    // The round trip alone would also pass if decoding and encoding shared the same wrong offset,
    // so two fields are compared with the raw bytes directly.
    EXPECT_EQ(s.playTime, ReadU32(bytes, 29632));
    // The cast to u16 removes any sign extension; without it a signed value of 0x8000 or more
    // would not match the unsigned reading.
    EXPECT_EQ((u16)s.heroStats.maxHitPoints, ReadU16(bytes, 29596));
}

// Filling and applying work on the global state block and on the current region, map and mode. The
// fixture copies all four by value and puts them back, so the tests may overwrite them freely.
class GameStateFillTest : public testing::Test {
protected:
    void SetUp() override
    {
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
    }
    GameState saved_;
    i32 region_ = 0, map_ = 0;
    u32 mode_ = 0;
};

TEST_F(GameStateFillTest, FillTakesRegionMapAndNoRespawnPoint)
{
    gRegionNumber = 3;
    gMapNumber = 12;
    // Both areas start as 0xEE, so the zeros expected below can only come from the fill itself and
    // not from a block that was empty anyway.
    std::memset(gGameState->regionState.bytes, 0xEE, REGION_STATE_SIZE);
    std::memset(gGameState->itemCounts, 0xEE, sizeof gGameState->itemCounts);
    EXPECT_EQ(app_FillGameState(), 1);
    EXPECT_EQ(gGameState->region, 3);
    EXPECT_EQ(gGameState->map, 12);
    for (int i = 0; i < 3; i++) EXPECT_EQ(gGameState->respawnPos[i], -1);   // no active respawn point
    // Without a region state block the area is all zero, and so are the rows past the table's end.
    for (int i = 0; i < REGION_STATE_SIZE; i++) ASSERT_EQ(gGameState->regionState.bytes[i], 0) << i;
    for (int i = 0; i < ITEM_SAVE_ROWS; i++) ASSERT_EQ(gGameState->itemCounts[i], 0) << i;
}

// Applying a state does not build the map itself. It sets the current map to -1, which differs
// from the saved map 7, and adds mode_RESTORE to the mode without losing mode_PLAY.
TEST_F(GameStateFillTest, ApplyForcesAFullMapChangeThatRestores)
{
    gRegionNumber = 2;   // the saved map is the one shown: no fade-out starts
    gMapNumber = 7;
    gGameState->region = 2;
    gGameState->map = 7;
    gGameMode = mode_PLAY;
    EXPECT_EQ(app_ApplyGameState(), 1);
    EXPECT_EQ(gMapNumber, -1);   // even the map on screen is built again
    EXPECT_EQ(gGameMode, mode_PLAY | mode_RESTORE);
}

}   // namespace
