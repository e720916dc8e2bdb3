/*
 * Checks the texture page loaders by building set files in memory, writing them to a temporary
 * folder and loading them through a real file handle. Resolution, memory budget and device caps
 * are globals that decide the page depth, so a test sets them before it loads. hwr_LoadTextures
 * fills the level page pointers and leaves the file at the tail; hwr_SetTextures then builds the
 * table from whatever is loaded, so it has to come after the loads. Expected texels come from the
 * same descriptions the files are built from.
 */
#include "render/texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/device.h"
#include "shell/app.h"
#include "shell/settings.h"
#include "tests/support/temp_folder.h"
#include "tools/sprite_writer.h"
#include "tools/tpl_writer.h"

namespace {

// Owns the folder and the one open file. The loader state is global and outlives a test, so SetUp
// puts the depth settings back to low resolution, 2 MB and no caps, which selects 8-bit pages.
class TextureTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    FILE* file = nullptr;

    void SetUp() override
    {
        dir = tst_TempFolder("texture");
        ASSERT_FALSE(dir.empty());
        gLoRes = 1;
        gTextureMemory = 2097152;
        gDeviceCaps = 0;
    }
    void TearDown() override
    {
        // The handle goes before the folder, since some platforms refuse to delete a file that is
        // still open.
        if (file) std::fclose(file);
        hwr_LoadTextures(nullptr);   // leaves an empty level set for the next test
        std::filesystem::remove_all(dir);
    }
    // Writes the bytes and opens them for reading.
    FILE* Open(const Bytes& bytes)
    {
        std::string path = (dir / "SET.TPL").string();
        EXPECT_TRUE(bw_WriteHostFile(path, bytes));
        // Only one handle is kept, so each Open ends the life of the pointer returned by the one
        // before.
        if (file) std::fclose(file);
        // The parentheses keep a function-like macro named fopen from expanding here. Binary mode
        // keeps ftell equal to the byte offset in the built data.
        file = (std::fopen)(path.c_str(), "rb");
        return file;
    }
    // The marker goes right behind the pages, so a reader that stops one byte early or late no
    // longer finds it.
    static Bytes Set(int pages, bool high, const char* tail = "TAIL")
    {
        TplDesc d = tplw_Sample(pages, high);
        for (const char* c = tail; *c; c++) d.tail.push_back(u8(*c));
        return tplw_Build(d);
    }
    // Offset of the first byte behind the pages. A high set holds both depths of each page: 3
    // pages give 2048 + 3 * 65536 = 198656 when low and 2048 + 3 * 196608 = 591872 when high.
    static long TailStart(int pages, bool high) { return 2048 + long(pages) * (high ? 65536 + 131072 : 65536); }
};

struct DepthCase {
    const char* name;
    u32 loRes;
    u32 budget;
    u32 caps;
    bool high;       // the file holds the 16-bit pages too
    bool eightBit;   // the pages that are read
};

// Rows two to four share a file layout and differ in budget and caps. The last two both have
// dxc_TEX8 set, and only the budget, 2 MB against 8 MB, moves the result from 8 to 16 bits.
const DepthCase kDepths[] = {
    { "low resolution reads 8 bits", 1, 2097152, 0, false, true },
    { "high resolution file read at 16 bits", 0, 16u << 20, 0, true, false },
    { "high resolution file read at 8 bits", 0, 2097152, dxc_TEX8, true, true },
    { "large budget reads 16 bits despite TEX8", 0, 8u << 20, dxc_TEX8, true, false },
};

TEST_F(TextureTest, LevelSetReadsTheChosenDepthAndStopsAtTheTail)
{
    for (const DepthCase& c : kDepths) {
        SCOPED_TRACE(c.name);
        gLoRes = c.loRes;
        gTextureMemory = c.budget;
        gDeviceCaps = c.caps;
        TplDesc d = tplw_Sample(3, c.high);
        FILE* f = Open(Set(3, c.high));
        ASSERT_NE(f, nullptr);
        hwr_LoadTextures(f);
        // The end position depends on the file's layout and not on the depth chosen: in the third
        // case the 16-bit pages are passed over although only the 8-bit ones are kept.
        EXPECT_EQ(std::ftell(f), TailStart(3, c.high));
        EXPECT_EQ(gLevelPageCount, 3u);
        for (int i = 0; i < 3; i++) {
            if (c.eightBit) {
                ASSERT_NE(gLevelPages8[i], nullptr);
                EXPECT_EQ(gLevelPages16[i], nullptr);
                // Texel 300 is row 1, column 44 of a 256-wide page, so a read that starts at the
                // wrong offset shows up.
                EXPECT_EQ(gLevelPages8[i][300], d.pages8[size_t(i)][300]);
                if (i > 0) {
                    // Pages lie back to back in one store, 256 * 256 bytes apart.
                    EXPECT_EQ(gLevelPages8[i] - gLevelPages8[i - 1], 65536);
                }
            } else {
                ASSERT_NE(gLevelPages16[i], nullptr);
                EXPECT_EQ(gLevelPages8[i], nullptr);
                EXPECT_EQ(gLevelPages16[i][300], d.pages16[size_t(i)][300]);
                if (i > 0) {
                    // The casts make the difference count bytes; as 16-bit texels it would be
                    // 65536.
                    EXPECT_EQ(reinterpret_cast<u8*>(gLevelPages16[i]) - reinterpret_cast<u8*>(gLevelPages16[i - 1]),
                              131072);
                }
            }
        }
        // The fifth byte stays zero and ends the string for the comparison.
        char tail[5] = {};
        EXPECT_EQ(std::fread(tail, 1, 4, f), 4u);
        EXPECT_STREQ(tail, "TAIL");
    }
}

TEST_F(TextureTest, TableHoldsTheFixedRowsBehindTheLevelPages)
{
    // With no level pages the fixed rows start at row 0. With 2, the thumbnails take rows 15 to
    // 19, the glyph page row 20, and row 21 is empty.
    for (int pages : { 0, 2 }) {
        SCOPED_TRACE(pages);
        hwr_LoadTextures(Open(Set(pages, false)));
        hwr_SetTextures();
        const u32 n = u32(pages);
        EXPECT_EQ(gThumbnailPageBase, n + 13);
        EXPECT_EQ(gGlyphPage, n + 18);
        for (u32 r = 0; r < n + 18; r++) {
            EXPECT_NE(gTextureTable[r].pixels8, nullptr) << r;
            // An 8-bit texel cannot be 256, so no index matches the key in these rows; the glyph
            // page below uses index 0.
            EXPECT_EQ(gTextureTable[r].keyIndex, 256u) << r;
            EXPECT_EQ(gTextureTable[r].colourKey, 0xFF00FFu) << r;
        }
        EXPECT_EQ(gTextureTable[n + 18].pixels8, gGlyphPagePixels);
        EXPECT_EQ(gTextureTable[n + 18].keyIndex, 0u);
        EXPECT_EQ(gTextureTable[n + 18].colourKey, 0u);
        EXPECT_EQ(gTextureTable[n + 19].pixels8, nullptr);
        EXPECT_EQ(gTextureTable[n + 19].pixels16, nullptr);
        EXPECT_EQ(gThumbnailEntries[4], &gTextureTable[n + 17]);
        if (pages) {
            // Palette entries are R, G, B and grey = (30 R + 59 G + 11 B) / 100.
            u32 e = gTextureTable[0].palette[10];
            EXPECT_EQ(e & 0xFFFFFF, 10u | 50u << 8 | 245u << 16);
            // The grey sits in the top byte: (300 + 2950 + 2695) / 100 = 59 in whole numbers.
            EXPECT_EQ(e >> 24, (30u * 10 + 59 * 50 + 11 * 245) / 100);
        }
    }
}

TEST_F(TextureTest, SixteenBitSetPutsEveryRowInPixels16)
{
    gLoRes = 0;
    gTextureMemory = 16u << 20;
    hwr_LoadTextures(Open(Set(1, true)));
    hwr_SetTextures();
    EXPECT_NE(gTextureTable[0].pixels16, nullptr);
    EXPECT_EQ(gTextureTable[0].colourKey, 0x80000u);
    EXPECT_NE(gTextureTable[1].pixels16, nullptr);   // first map-screen slot
    EXPECT_EQ(gTextureTable[1].pixels8, nullptr);
    // Thumbnails stay in pixels8 with the 8-bit colour key even when the level pages are 16-bit.
    EXPECT_NE(gTextureTable[gThumbnailPageBase].pixels8, nullptr);
    EXPECT_EQ(gTextureTable[gThumbnailPageBase].colourKey, 0xFF00FFu);
}

struct BadCase {
    const char* name;
    Bytes bytes;
};

TEST_F(TextureTest, ShortOrOversizedSetIsAFailedLoadWithAnEmptySet)
{
    Bytes shortFile = Set(2, false);
    // Page 0 is complete and page 1 has 100 bytes, yet both pointers must end up null: a partial
    // set is dropped whole.
    shortFile.resize(2048 + 65536 + 100);
    Bytes tooMany = Set(0, false);
    // The page count starts at byte 0, so the header now claims 45 pages in a file of 2052 bytes.
    tooMany[0] = 45;
    Bytes header = { 1, 0, 0 };
    const BadCase cases[] = {
        { "pages cut short", shortFile },
        { "more pages than the store", tooMany },
        { "no header", header },
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A good set goes in first, so pointers left over from it would be noticed after the
        // failed load.
        hwr_LoadTextures(Open(Set(2, false)));
        ASSERT_EQ(gLevelPageCount, 2u);
        FILE* f = Open(c.bytes);
        hwr_LoadTextures(f);
        EXPECT_EQ(gLevelPageCount, 0u);
        EXPECT_EQ(gLevelPages8[0], nullptr);
        EXPECT_EQ(gLevelPages8[1], nullptr);
        EXPECT_EQ(std::ftell(f), long(c.bytes.size()));   // the tail is empty
    }
}

TEST_F(TextureTest, MenuSetKeepsItsStoreWhenTheFileIsBad)
{
    TplDesc d = tplw_Sample(1, false);
    hwr_LoadQuestTextures(Open(tplw_Build(d)));
    // A level set without pages fixes the row numbers, which puts the first quest page at row 8.
    hwr_LoadTextures(Open(Set(0, false)));
    hwr_SetTextures();
    const TextureEntry& quest = gTextureTable[8];
    ASSERT_NE(quest.pixels8, nullptr);
    EXPECT_EQ(quest.pixels8[5000], d.pages8[0][5000]);
    Bytes bad = tplw_Build(tplw_Sample(0, false));
    bad[0] = 5;   // a quest set holds at most 4 pages
    hwr_LoadQuestTextures(Open(bad));
    // hwr_SetTextures is not run again, so the row still points at the same store and shows that
    // the failed load did not overwrite this texel.
    EXPECT_EQ(quest.pixels8[5000], d.pages8[0][5000]);
}

TEST_F(TextureTest, ReadTextureRectCopiesIndicesOrMarksOpaqueTexels)
{
    TplDesc d = tplw_Sample(2, true);
    hwr_LoadTextures(Open(tplw_Build(d)));
    // Page 1, halfword column 10 (texel 20), row 30, 3 x 2 halfwords.
    const i32 rect[4] = { 128 + 10, 30, 3, 2 };
    // A halfword covers two 8-bit texels: 3 * 2 texels a row times 2 rows is 12 bytes. The x of
    // 138 is past the 128 halfwords of page 0, which selects page 1.
    u8 out[12];
    hwr_ReadTextureRect(rect, out);
    for (int row = 0; row < 2; row++)
        for (int k = 0; k < 6; k++) EXPECT_EQ(out[row * 6 + k], d.pages8[1][size_t((30 + row) * 256 + 20 + k)]);

    gLoRes = 0;
    gTextureMemory = 16u << 20;
    hwr_LoadTextures(Open(tplw_Build(d)));
    const i32 corner[4] = { 0, 14, 10, 4 };   // crosses the transparent 16 x 16 corner of page 0
    // 10 halfwords are 20 texels, times 4 rows. With 16-bit pages there are no indices to copy, so
    // a texel inside the corner gives 254 and one outside gives 0.
    u8 marks[80];
    hwr_ReadTextureRect(corner, marks);
    int zeros = 0, marked = 0;
    for (u8 m : marks) {
        EXPECT_TRUE(m == 0 || m == 254);
        (m == 0 ? zeros : marked)++;
    }
    EXPECT_EQ(marked, 2 * 16);   // rows 14 and 15, texels 0..15
    EXPECT_EQ(zeros, 80 - 32);
}

TEST_F(TextureTest, OddThumbnailSlotLandsInTheLowerHalf)
{
    hwr_LoadLsmTextures(Open(Set(0, false)));
    hwr_LoadTextures(Open(Set(3, false)));
    hwr_SetTextures();
    u8 pixels[160 * 120];
    // The pattern repeats every 251 bytes, out of step with the 160-byte rows, so a shifted row or
    // column gives other values.
    for (int i = 0; i < 160 * 120; i++) pixels[i] = u8(i % 251);
    u32 ref = hwr_SetThumbnail(pixels, 9);
    // Two thumbnails share a page: slot 9 is page 9 / 2 = 4, lower half. With 3 level pages t is
    // 16 + 4 = 20, and the reference packs 4, 16, u 0 and v 128 from the low byte up.
    const u32 t = gThumbnailPageBase + 4;
    EXPECT_EQ(ref & 0xFF, t & 7);
    EXPECT_EQ((ref >> 8) & 0xFF, t & ~7u);
    EXPECT_EQ((ref >> 16) & 0xFF, 0u);
    EXPECT_EQ(ref >> 24, 128u);
    const u8* page = gTextureTable[t].pixels8;
    EXPECT_EQ(page[128 * 256 + 0], pixels[0]);
    EXPECT_EQ(page[(128 + 119) * 256 + 159], pixels[119 * 160 + 159]);
    // Five pages hold slots 0 to 9, so slot 10 is refused with 0.
    EXPECT_EQ(hwr_SetThumbnail(pixels, 10), 0u);
    // The 3-3-2 palette of the thumbnails.
    const u32* pal = gTextureTable[t].palette;
    EXPECT_EQ(pal[0xFF] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(pal[0x1C] & 0xFFFFFF, 255u << 8);
    // Blue has two bits, so step 1 of 3 is 255 / 3 = 85.
    EXPECT_EQ(pal[0x01] & 0xFFFFFF, 85u << 16);
}

TEST_F(TextureTest, SampleLevelSetLoadsAndLeavesItsTail)
{
    for (bool high : { false, true }) {
        SCOPED_TRACE(high);
        gLoRes = high ? 0 : 1;
        gTextureMemory = high ? 16u << 20 : 2097152;
        TplDesc d = spw_SampleLevelSet(high);
        Bytes bytes = tplw_Build(d);
        FILE* f = Open(bytes);
        hwr_LoadTextures(f);
        const int n = int(d.pages8.size());
        EXPECT_EQ(gLevelPageCount, u32(n));
        EXPECT_EQ(std::ftell(f), TailStart(n, high));
        // What remains unread has to be exactly the tail of the description.
        EXPECT_EQ(long(bytes.size()) - std::ftell(f), long(d.tail.size()));
    }
}

}   // namespace
