// tests/shell/landscape_test.cpp — lighting presets, sky, view range and the landscape set-up.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/memory.h"
#include "render/light.h"
#include "render/terrain.h"
#include "shell/app.h"
#include "shell/datafile.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/mapchange.h"
#include "tools/level_writer.h"

namespace {

// Reads one colour channel of a light table: 16 columns to a row, with c from 0 to 2 for red,
// green and blue. An entry has four u16 values, and the fourth is not looked at here.
u16 Channel(int slot, int row, int column, int c) { return gCellLightTables[slot][row * 16 + column][c]; }

// The light tables and the map darkness are globals. Both start at zero, so that any light a test
// finds was put there by its own calls, and the darkness is set back for the tests that follow.
class LandscapeTest : public testing::Test {
protected:
    void SetUp() override
    {
        gMapDarkness = 0;
        memset(gCellLightTables, 0, sizeof gCellLightTables);
    }
    void TearDown() override { gMapDarkness = 0; }
};

// A name that matches no preset gives full light in both slots, where 4096 stands for 1.0, and not
// a black map.
TEST_F(LandscapeTest, UnknownPresetBringsEveryEntryToFullLight)
{
    lev_SetLightingPresets("WHITE", nullptr);
    for (int slot = 0; slot < 2; slot++)
        for (int e = 0; e < CELL_LIGHT_TABLE_SIZE; e++)
            for (int c = 0; c < 3; c++) ASSERT_EQ(gCellLightTables[slot][e][c], 4096) << slot << " " << e;
    EXPECT_EQ(gLightingFlags, 0u);
    // Each word packs two 16-bit channels, so both halves must be 4096.
    EXPECT_EQ(gCenterLight[0], 4096u | 4096u << 16);
    EXPECT_EQ(gCenterLight[2], 4096u | 4096u << 16);
}

// A light record is six bytes: red, green, blue, column, row, size. Size 4 around column 15 covers
// columns 13 to 16; 13 has weight zero and 16 wraps to 0, which leaves 14, 15 and 0 lit. The rows
// run from 2 to 5 in the same way, so row 3 is lit and row 6 is outside.
TEST_F(LandscapeTest, FootprintsWrapAroundTheTable)
{
    u16 table[CELL_LIGHT_TABLE_SIZE * 4] = {};
    const u8 light[6] = { 100, 50, 0, 15, 4, 4 };   // column 15, row 4, size 4
    lev_AddLightsToTable(table, light, 1, 4096);
    // Looks at red only, the first of the four values of an entry.
    auto at = [&](int row, int column) { return table[4 * (row * 16 + column)]; };
    for (int column : { 14, 15, 0 }) EXPECT_GT(at(4, column), 0) << column;
    EXPECT_EQ(at(4, 13), 0);   // the first row and column of a footprint have weight sin(0)
    EXPECT_EQ(at(4, 1), 0);
    EXPECT_EQ(at(4, 12), 0);
    EXPECT_GT(at(3, 15), 0);
    EXPECT_EQ(at(6, 15), 0);
    EXPECT_EQ(table[4 * (4 * 16 + 15) + 2], 0);   // blue 0 adds nothing
    // These two calls only have to return: a null table must not be written to, and a count of
    // zero adds no light.
    lev_AddLightsToTable(nullptr, light, 1, 4096);
    lev_AddLightsToTable(table, light, 0, 4096);
}

// Twenty white lights on the same spot add up to far more than 4096. The sum must stop there and
// not wrap around in 16 bits, and the centre must reach the limit exactly.
TEST_F(LandscapeTest, ChannelsNeverExceedFullLight)
{
    u16 table[CELL_LIGHT_TABLE_SIZE * 4] = {};
    const u8 light[6] = { 255, 255, 255, 8, 8, 6 };
    for (int i = 0; i < 20; i++) lev_AddLightsToTable(table, light, 1, 4096);
    for (u16 v : table) EXPECT_LE(v, 4096);
    EXPECT_EQ(table[4 * (8 * 16 + 8)], 4096);
}

// The weight falls by a tenth of 4096 per step of darkness, which is first limited to 0 to 10:
// darkness 3 gives 4096 - 1228 = 2868, -4 counts as 0 and 99 as 10.
TEST_F(LandscapeTest, DarknessWeighsThePresetLights)
{
    struct Case {
        int darkness;
        int weight;
    } cases[] = { { 0, 4096 }, { 5, 2048 }, { 3, 4096 - 3 * 4096 / 10 }, { -4, 4096 }, { 99, 0 } };
    for (const Case& c : cases) {
        gMapDarkness = c.darkness;
        lev_SetLightingPresets("SUNNY", "MOONSHADE");
        u16 expected[CELL_LIGHT_TABLE_SIZE * 4] = {};
        // Builds the expected table with the same routine, passing the preset's four lights as
        // consecutive six-byte records that start at the red of the first one.
        lev_AddLightsToTable(expected, &gLightingPresets[1].lights[0].r, 4, c.weight);
        EXPECT_EQ(memcmp(expected, gCellLightTables[0], sizeof expected), 0) << c.darkness;
        EXPECT_EQ(gLightingFlags, 7u);
    }
    // Below the clamp, half the weight gives about half the light.
    gMapDarkness = 5;
    lev_SetLightingPresets("DARKHIVE", nullptr);
    u16 half = Channel(1, 11, 4, 1);
    gMapDarkness = 0;
    lev_SetLightingPresets("DARKHIVE", nullptr);
    // If this entry were cut off at full light, half the weight would no longer give half the
    // value, so the comparison below needs it under the limit. The tolerance of 4 allows for
    // rounding in each light that is added.
    ASSERT_LT(Channel(1, 11, 4, 1), 4096);
    EXPECT_NEAR(half, Channel(1, 11, 4, 1) / 2, 4);
}

// The factor runs from 0, all of the first preset, to 4096, all of the second. Both ends are
// compared with a plain SUNNY table that was made without darkness.
TEST_F(LandscapeTest, BlendingMixesTwoPresetsIntoOneSlot)
{
    lev_SetLightingPresets("SUNNY", "SUNNY");
    u16 other[CELL_LIGHT_TABLE_SIZE][4];
    memcpy(other, gCellLightTables[0], sizeof other);
    gMapDarkness = 5;   // not applied to blends
    lev_BlendLightingPresets("OR_NIGHT", "SUNNY", 1, 4096);
    EXPECT_EQ(memcmp(gCellLightTables[1], other, sizeof other), 0);
    EXPECT_EQ(gLightingFlags, 7u);
    lev_BlendLightingPresets("SUNNY", "OR_DAY", 1, -50);   // factor clamped to 0
    EXPECT_EQ(memcmp(gCellLightTables[1], other, sizeof other), 0);
    // The flags do not follow the table here: it is entirely SUNNY, whose flags are 7, yet they
    // read 0 once OR_DAY is the second name.
    EXPECT_EQ(gLightingFlags, 0u);
    lev_BlendLightingPresets("SUNNY", "OR_DAY", 2, 0);   // no such slot: nothing
    EXPECT_EQ(gLightingFlags, 0u);
}

// A preset has four colours and each fills two neighbouring entries, hence i / 2: entries 0 and 1
// take colour 0, entries 6 and 7 colour 3.
TEST_F(LandscapeTest, SkyPresetsFillTheEightEntries)
{
    lev_SetSkyPreset("BLUE_SKY");
    const SkyPreset* blue = &gSkyPresets[6];
    // Makes sure that row 6 is still the preset meant here, in case the table is reordered.
    ASSERT_STREQ(blue->name, "BLUE_SKY");
    for (int i = 0; i < 8; i++) EXPECT_EQ(memcmp(gSkyColours[i], blue->colours[i / 2], sizeof gSkyColours[i]), 0) << i;
    lev_SetSkyPreset("BLACK");
    for (auto& entry : gSkyColours)
        for (u32 c : entry) EXPECT_EQ(c, 0u);
}

// The cells are twice n, kept between 20 and 48, so 5 gives 20 and 30 gives 48. The range is (n -
// 3) * 2048 and is not limited along with them: 30 still gives 27 * 2048 = 55296.
TEST_F(LandscapeTest, ViewRanges)
{
    struct Case {
        int n, cells;
        i32 range;
    } cases[] = { { 12, 24, 18432 }, { 14, 28, 22528 }, { 24, 48, 43008 }, { 30, 48, 55296 }, { 5, 20, 4096 } };
    for (const Case& c : cases) {
        // Cleared before each call, so the 4096 below shows that the weights were worked out
        // again.
        gEdgeWeights[7] = 0;
        lev_SetViewRange(c.n);
        EXPECT_EQ(gViewCells, c.cells) << c.n;
        EXPECT_EQ(gViewRange, c.range) << c.n;
        EXPECT_EQ(gEdgeWeights[7], 4096);
    }
}

// Gives each test a fresh memory pool and no loaded level. The current map entry is restored
// afterwards because a test may point it at a MapEntry on its own stack.
class LandscapeSetupTest : public LandscapeTest {
protected:
    void SetUp() override
    {
        LandscapeTest::SetUp();
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        lev_FreeBlob();
        saved_ = gCurrentMapEntry;
    }
    void TearDown() override
    {
        lev_FreeBlob();
        gCurrentMapEntry = saved_;
        LandscapeTest::TearDown();
    }
    // Sends a built level through a temporary file, since lev_ReadBlob takes an open file and a
    // size. The file has to be rewound first, or reading would start behind the data. The
    // assertion leaves only this helper, not the test that called it.
    static void Read(const LevelDesc& level)
    {
        Bytes blob = levw_Build(level);
        FILE* f = tmpfile();
        fwrite(blob.data(), 1, blob.size(), f);
        rewind(f);
        ASSERT_EQ(lev_ReadBlob(f, u32(blob.size())), 1);
    }
    MapEntry* saved_;
};

TEST_F(LandscapeSetupTest, MaterialsWaterAndDetailFollowTheLevel)
{
    LevelDesc level;
    level.rows = 2;
    level.columns = 3;
    level.materials = { "GRASS", "NO_SUCH", "STONE_HEAD_80" };
    // One run of bytes for each type listed below: 256 for type 7, 1 for type 11, none for type 3
    // and 64 for type 8.
    level.cellDetail.assign(256 + 1 + 64, 0);
    level.cellDetailTypes = { 7, 11, 3, 8 };
    Read(level);
    MapEntry entry = {};
    entry.setName = "SOMEWHERE";
    gCurrentMapEntry = &entry;
    gScreenWidth = 640;
    lev_SetupLandscape();
    EXPECT_EQ(gMapColumns, 3);
    EXPECT_EQ(gMapRows, 2);
    EXPECT_EQ(gTerrainGrid, gLevelGrid);
    EXPECT_EQ(gCellTypes[0].flags, 3u);
    EXPECT_EQ(gCellTypes[1].flags, 1u);   // unknown: the working row
    EXPECT_EQ(gCellTypes[1].stepHeight, 102400u);
    EXPECT_EQ(gCellTypes[1].sounds[0], -1);
    EXPECT_EQ(gCellTypes[2].stepHeight, 1638u);
    EXPECT_EQ(gCellTypes[3].flags, 0u);   // "VOID"
    EXPECT_EQ(gWaterCellType.flags, 1u);
    // The odd words hold where each entry's bytes start, as a running sum of the sizes before it:
    // 0, 256, 257 and again 257.
    EXPECT_EQ(gCellDetailEntries[1], 0u);
    EXPECT_EQ(gCellDetailEntries[3], 256u);
    EXPECT_EQ(gCellDetailEntries[5], 257u);
    EXPECT_EQ(gCellDetailEntries[7], 257u);     // type 3 takes no bytes
    EXPECT_EQ(gWaterPreset->name, nullptr);     // a set without a water row
    EXPECT_EQ(gWaterPreset->params[4], 0x37);   // row byte 8, the amplitude
    EXPECT_EQ(gWaterColours[0][0], 0xff * 32);
    // In whole numbers this is 225280 / 40960 = 5. Index 16 being a quarter turn, a full wave
    // takes 64 entries.
    EXPECT_EQ(gWaveTable[16], i8(4096 * 0x37 / 40960));   // a quarter turn: the full amplitude

    entry.setName = "DREAMER";
    // The level stays loaded; only the set name has changed, so the second set-up must replace the
    // water preset, its colours and the wave table.
    lev_SetupLandscape();
    EXPECT_STREQ(gWaterPreset->name, "DREAMER");
    EXPECT_EQ(gWaterColours[1][0], 0x60 * 32);
    EXPECT_EQ(gWaveTable[0], 0);
}

// The light record is patched in the finished bytes before loading, so this checks the file
// offsets as well as the values. That is why it does not use Read, which builds and loads in one
// go.
TEST_F(LandscapeSetupTest, LevelLightsAreCreatedFromTheirRecords)
{
    LevelDesc level;
    level.rows = level.columns = 2;
    level.lights.push_back({ .type = 3,
                             .pos = { 100, 200, 300 },
                             .rgb = { 10, 20, 30 },
                             .outerRange = 8192,
                             .range = 4096,
                             .intensity = 3000 });
    LevelLayout layout;
    Bytes blob = levw_Build(level, &layout);
    u8* r = &blob[layout.section[7]];
    // Low byte first, so 0x00 and 0x10 make 0x1000 = 4096. It is the reason why the intensity is
    // expected to be 0 and not the 3000 given above.
    r[8] = 0x00, r[9] = 0x10;   // flicker depth 4096: a blinking light starts dark
    r[32] = 7, r[33] = 8, r[34] = 9;
    r[44] = 64;     // glow size
    r[46] = 0x81;   // glow flags 1, and the bit that keeps it off the terrain
    FILE* f = tmpfile();
    fwrite(blob.data(), 1, blob.size(), f);
    rewind(f);
    ASSERT_EQ(lev_ReadBlob(f, u32(blob.size())), 1);
    lev_SetupLandscape();
    ASSERT_EQ(gLightCount, 1);
    const Light* light = gLightStack[0];
    EXPECT_EQ(light->pos[2], 300);
    EXPECT_EQ(light->type, 3);
    EXPECT_EQ(light->outerRange, 8192);
    EXPECT_EQ(light->colour[1], 20);
    EXPECT_EQ(light->intensity, 0);
    // The top bit of 0x81 ends up in the light's general flags, and only the remaining 1 is kept
    // as glow flags.
    EXPECT_EQ(light->flags & lgf_NOTERRAIN, lgf_NOTERRAIN);
    EXPECT_EQ(light->glowFlags, 1);
    EXPECT_EQ(light->glowSize, 64);
    EXPECT_EQ(light->glowColour[2], 9);
}

// The first set-up proves that there was a grid and a light to lose. The second must clear them
// itself, since a grid pointer left over would point into the freed blob.
TEST_F(LandscapeSetupTest, MapWithoutABlobHasNoTerrainAndNoLevelLights)
{
    LevelDesc level;
    level.rows = level.columns = 2;
    level.lights.push_back({ .type = 3,
                             .pos = { 100, 200, 300 },
                             .rgb = { 1, 2, 3 },
                             .outerRange = 8192,
                             .range = 4096,
                             .intensity = 3000 });
    Read(level);
    lev_SetupLandscape();
    ASSERT_NE(gTerrainGrid, nullptr);
    ASSERT_EQ(gLightCount, 1);
    lev_FreeBlob();   // the next map has no level blob
    lev_SetupLandscape();
    EXPECT_EQ(gTerrainGrid, nullptr);
    EXPECT_EQ(gMapColumns, 0);
    EXPECT_EQ(gMapRows, 0);
    EXPECT_EQ(gLightCount, 0);
}

}   // namespace
