// Text files: the two tables, the lookup order and the checks of a damaged file.
#include "ui/text.h"

#include <string>

#include "tests/ui/ui_fixture.h"
#include "tools/text_writer.h"

namespace {

// The loader gets an open stream and the close happens here, so the tables must hold their own
// copy of the text. A failed ASSERT leaves just this helper; the calling test runs on.
void Load(void (*loader)(FILE*), const Bytes& bytes)
{
    FILE* f = uit_TempFile(bytes);
    ASSERT_NE(f, nullptr);
    loader(f);
    std::fclose(f);
}

// The marker keeps a missing key apart from a key whose text is empty, and avoids building a
// string from a null pointer.
std::u16string Text(const char* key)
{
    const char16_t* s = dlg_FindText(key);
    return s ? std::u16string(s) : u"<null>";
}

class TextTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // SHARED stands in both tables with different texts, so a lookup shows which table
        // answered.
        Load(dlg_LoadGlobalText, dlgw_Build({ { "HELLO", u"Hi there" }, { "EMPTY", u"" }, { "SHARED", u"global" } }));
        Load(dlg_LoadRegionText, dlgw_Build({ { "SHARED", u"region" }, { "ONLY", u"town" } }));
    }
};

TEST_F(TextTest, LookupsFollowTheRegionThenTheGlobalFile)
{
    // Keys match whole and by case: "hello", the prefix "HELL" and the longer "HELLOS" all miss
    // HELLO.
    const struct {
        const char* key;
        std::u16string text;
    } cases[] = {
        { "SHARED", u"region" }, { "HELLO", u"Hi there" }, { "ONLY", u"town" },
        { "EMPTY", u"" },        { "hello", u"<null>" },   { "HELL", u"<null>" },
        { "HELLOS", u"<null>" }, { "", u"<null>" },        { "MISSING", u"<null>" },
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.key), c.text) << c.key;
    EXPECT_EQ(dlg_FindText(nullptr), nullptr);
    EXPECT_EQ(gGlobalText.count, 3u);
    EXPECT_EQ(gRegionText.count, 2u);
}

TEST_F(TextTest, CleanUpEmptiesOnlyTheRegionTable)
{
    dlg_CleanUp(0);
    EXPECT_EQ(Text("ONLY"), u"town");
    // A nonzero argument drops the region table, after which SHARED falls through to the global
    // text.
    dlg_CleanUp(1);
    EXPECT_EQ(Text("ONLY"), u"<null>");
    EXPECT_EQ(Text("SHARED"), u"global");
    EXPECT_EQ(gRegionText.block, nullptr);
    EXPECT_EQ(gRegionText.count, 0u);
    dlg_CleanUp(1);   // twice is harmless
    EXPECT_EQ(Text("HELLO"), u"Hi there");
}

TEST_F(TextTest, AnOddTextBlockStillGetsItsIndexOnAFourByteBoundary)
{
    Bytes file = dlgw_Build({ { "K", u"ab" } });   // 2 + 2 + 4 + 2 = 10 bytes of text
    file.push_back(0x55);                          // one stray byte: S = 11
    file[0] = 11;
    Load(dlg_LoadRegionText, file);
    ASSERT_EQ(gRegionText.count, 1u);
    // The index follows the text at the next multiple of four: 11 rounds up to 12.
    EXPECT_EQ(reinterpret_cast<u8*>(gRegionText.index) - gRegionText.block, 12);
    EXPECT_EQ(Text("K"), u"ab");
}

TEST_F(TextTest, ADamagedFileLeavesTheTableWithoutEntries)
{
    Bytes good = dlgw_Build({ { "ONE", u"1" }, { "TWO", u"2" } });
    Bytes truncated(good.begin(), good.end() - 6);   // the text block is shorter than S
    Bytes hugeCount = good;
    // Byte 7 is the top byte of the little-endian N, so 2 becomes 0x40000002.
    hugeCount[7] = 0x40;   // N far beyond what S can hold
    Bytes huge = good;
    huge[3] = 0xFF;   // S beyond the file
    for (const Bytes* b : { &truncated, &hugeCount, &huge }) {
        Load(dlg_LoadRegionText, *b);
        EXPECT_EQ(gRegionText.count, 0u);
        // ONLY came from SetUp, so a failed load also discards the table that was there before.
        EXPECT_EQ(Text("ONLY"), u"<null>");
        EXPECT_EQ(Text("ONE"), u"<null>");
    }
    Load(dlg_LoadRegionText, Bytes{ 1, 2, 3 });
    EXPECT_EQ(gRegionText.count, 0u);
}

TEST_F(TextTest, AnEntryWithoutItsEndInsideTheBlockEndsTheIndex)
{
    Bytes file = dlgw_Build({ { "ONE", u"1" }, { "TWO", u"22" } });
    file.resize(file.size() - 2);   // the last text loses its zero unit
    // S shrinks with the file; otherwise the block would count as truncated and ONE would be lost
    // too.
    file[0] = u8(file[0] - 2);
    Load(dlg_LoadRegionText, file);
    EXPECT_EQ(gRegionText.count, 1u);
    EXPECT_EQ(Text("ONE"), u"1");
    EXPECT_EQ(Text("TWO"), u"<null>");
}

}   // namespace
