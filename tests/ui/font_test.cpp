// Fonts: the glyph cache, the three banks and the string drawer seen through the packet decoder.
#include "ui/font.h"

#include <string>
#include <vector>

#include "render/anim.h"
#include "render/texture.h"
#include "tests/support/packet_decoder.h"
#include "tests/ui/ui_fixture.h"
#include "tools/font_writer.h"
#include "tools/sprite_writer.h"

namespace {

// Checks how text becomes sprite packets: character codes get cells on a shared glyph page,
// strings are laid out from those cells, and named fonts are looked up in loaded banks. The
// drawing tests go through Draw, which initialises the renderer, draws font_ at y 50 in bucket 10
// and returns the decoded packets as text. The bank tests build records with Record, load a main
// bank through LoadTplRam and must hand it to dlg_SetFontBank before looking its fonts up. Cache,
// page pixels and banks are globals that the tests also change directly.
class FontTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The expected glyph pixels are 0 or 1, so a pixel that still holds 7 was not written by
        // an expansion.
        std::memset(gGlyphPagePixels, 7, sizeof gGlyphPagePixels);
        font_ = Font{};
        std::strcpy(font_.name, "TEST");
        font_.clutRow = 2;
        font_.lineHeight = 19;
    }
    void TearDown() override
    {
        anm_CleanUp();
        UiTest::TearDown();
    }
    // The packets of the drawing, without their bucket walk order of the draw-mode packets.
    std::vector<std::string> Draw(const char16_t* text, int x, int shadow, u32 flags, int* result = nullptr)
    {
        ren_Init();
        int r = dlg_DrawText(&font_, text, x, 50, 10, 100, 90, 80, shadow, flags);
        if (result) *result = r;
        return pkd_DecodeBuckets();
    }
    // Counts lines, not occurrences: the comparison adds at most one per line, however often the
    // part appears in it.
    static int Count(const std::vector<std::string>& lines, const std::string& part)
    {
        int n = 0;
        for (const std::string& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
    Font font_;
    // Takes the loaded bank inside an ASSERT_NE, so that load and null check are one step. It only
    // borrows the block; nothing is freed through it.
    u32* u32p_ = nullptr;
};

TEST_F(FontTest, TheCacheKeepsOneCellPerCodeAndExpandsOnce)
{
    EXPECT_EQ(app_CacheGlyph('A'), 0);
    EXPECT_EQ(gAsianFont.pageChanged, 1);
    // Every row: bits 0 and 7 of the left byte, the right byte empty.
    EXPECT_EQ(gGlyphPagePixels[0], 1);
    EXPECT_EQ(gGlyphPagePixels[1], 0);
    EXPECT_EQ(gGlyphPagePixels[7], 1);
    EXPECT_EQ(gGlyphPagePixels[8], 0);
    // The page is 256 pixels wide, so this is column 7 of row 15, the last row of a cell 16 pixels
    // high.
    EXPECT_EQ(gGlyphPagePixels[15 * 256 + 7], 1);
    // A mark set by hand: a second expansion of the same code would turn it back into 1.
    gGlyphPagePixels[0] = 9;
    gAsianFont.pageChanged = 0;
    EXPECT_EQ(app_CacheGlyph('A'), 0);   // a repeat: no expansion, no upload
    EXPECT_EQ(gGlyphPagePixels[0], 9);
    EXPECT_EQ(gAsianFont.pageChanged, 0);
    EXPECT_EQ(app_CacheGlyph(0x4E00), 1);
    EXPECT_EQ(gGlyphPagePixels[16], 1);   // cell 1 lies 16 pixels right
    // A code the font lacks still takes a cell, whose pixels stay as they were.
    EXPECT_EQ(app_CacheGlyph('Z'), 2);
    EXPECT_EQ(gGlyphPagePixels[32], 7);
    EXPECT_EQ(gAsianFont.cache[2][0], 'Z');
    // The second field is the slot's age, the value the next test lowers to have a slot reused.
    // That it equals the cell number here is a coincidence.
    EXPECT_EQ(gAsianFont.cache[2][1], 2);
}

TEST_F(FontTest, The257thCodeOfAFrameTakesCellZero)
{
    // Fills every slot with a different code at the same age. With no older slot to prefer, the
    // next new code then takes the first one, cell 0.
    for (int c = 0; c < GLYPH_CACHE_SLOTS; c++) ASSERT_EQ(app_CacheGlyph(u16(0x100 + c)), c);
    EXPECT_EQ(app_CacheGlyph('A'), 0);
    EXPECT_EQ(gAsianFont.cache[0][0], 'A');
    EXPECT_EQ(gGlyphPagePixels[0], 1);
    // A slot of lower age wins over slot 0.
    gAsianFont.cache[200][1] = 1;
    EXPECT_EQ(app_CacheGlyph(0x4E00), 200);
}

TEST_F(FontTest, WidthsComeFromTheTableOfTheAsciiCharacters)
{
    // The table holds bytes but widths are signed: -3 is stored as 253 and must come back as -3.
    gAsianFont.widths[100] = u8(-3);
    EXPECT_EQ(app_GetGlyphWidth('A'), 10);
    EXPECT_EQ(app_GetGlyphWidth('d'), -3);
    // 0xC4 lies outside ASCII and is negative where char is signed, so it must give 0 and not be
    // used as an index.
    EXPECT_EQ(app_GetGlyphWidth(char(0xC4)), 0);
}

TEST_F(FontTest, ASpaceAdvancesFourOrFiveWhenCondensed)
{
    int result = 0;
    std::vector<std::string> plain = Draw(u"A B", 100, 0, 0, &result);
    ASSERT_EQ(plain.size(), 3u);
    // Packets of one bucket come out in reverse: the draw-mode packet leads, then B, then A.
    EXPECT_EQ(plain[0], "10 DRAWMODE code=0x80 flags=0x00 alpha=0 rgb=0,0,0 page=" + std::to_string(gGlyphPage) + "/0");
    EXPECT_EQ(plain[1], "10 SPRITE code=0x64 flags=0x00 alpha=0 rgb=100,90,80 xy=(116,51) uv=(16,0) clut=128 wh=11x16");
    EXPECT_EQ(plain[2], "10 SPRITE code=0x64 flags=0x00 alpha=0 rgb=100,90,80 xy=(100,51) uv=(0,0) clut=128 wh=11x16");
    // A moves 12 (its width 10, then 1 + 1), the space 4 and B 12, together 28. The result lies 8
    // beyond that end.
    EXPECT_EQ(result, 100 + 28 + 8);
    std::vector<std::string> tight = Draw(u"A B", 100, 0, txf_OUTLINE | txf_SEMI, &result);
    ASSERT_EQ(tight.size(), 3u);
    EXPECT_NE(tight[1].find("code=0x66"), std::string::npos);
    EXPECT_NE(tight[1].find("xy=(115,51)"), std::string::npos);   // 11 - 1, then 5
    // Condensed, each letter moves 10 + 1 and the space 5, less 1 per letter against the plain 12:
    // 10 + 5 + 10 = 25.
    EXPECT_EQ(result, 100 + 25 + 8);
}

TEST_F(FontTest, WideCodesAndThePercentSignTakeWholeCells)
{
    std::vector<std::string> lines = Draw(u"\u4E00%i", 0, 0, 0);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[3].find("xy=(0,51) uv=(0,0) clut=128 wh=16x16"), std::string::npos);
    // A wide code moves 16 + 1, which puts '%' at 17. The '%' is drawn as a whole cell although
    // its table width is 0.
    EXPECT_NE(lines[2].find("xy=(17,51) uv=(16,0) clut=128 wh=16x16"), std::string::npos);
    EXPECT_NE(lines[1].find("xy=(19,51) uv=(32,0) clut=128 wh=4x16"), std::string::npos);   // '%' moves 0 + 1 + 1
}

TEST_F(FontTest, TwoCentredLinesCentreEachOnItsOwnWidth)
{
    int result = 0;
    std::vector<std::string> lines = Draw(u"AA\nA", 200, 0, txf_CENTRE, &result);
    ASSERT_EQ(lines.size(), 5u);   // per line its glyphs and one draw-mode packet
    EXPECT_EQ(Count(lines, "DRAWMODE"), 2);
    EXPECT_EQ(Count(lines, "xy=(188,51)"), 1);   // 24 wide: 12 to the left
    EXPECT_EQ(Count(lines, "xy=(200,51)"), 1);
    EXPECT_EQ(Count(lines, "xy=(194,70)"), 1);   // 12 wide, one line height lower
    EXPECT_EQ(result, 200 + 24 + 8);
    Draw(u"AA\nA", 200, 0, txf_CENTRE | txf_SHIFTED, &result);
    // The shifted result follows the alignment: half of the widest line's 24 is taken off when
    // centred, the full 24 when right-aligned.
    EXPECT_EQ(result, 200 + 24 + 8 - 12);
    Draw(u"AA", 200, 0, txf_RIGHT | txf_SHIFTED, &result);
    EXPECT_EQ(result, 200 + 8);
}

TEST_F(FontTest, ShadowsAndOutlinesAreBlackCopiesOneBucketFurther)
{
    std::vector<std::string> drop = Draw(u"A", 10, 2, 0x20000);
    ASSERT_EQ(drop.size(), 4u);
    EXPECT_EQ(drop[0], "11 DRAWMODE code=0x80 flags=0x00 alpha=0 rgb=0,0,0 page=" + std::to_string(gGlyphPage) + "/0");
    // The shadow distance 2 is added to both coordinates of the glyph at (10,51), which gives
    // (12,53).
    EXPECT_NE(drop[1].find("11 SPRITE code=0x64 flags=0x00 alpha=0 rgb=0,0,0 xy=(12,53)"), std::string::npos);
    // The flag 0x20000 shows only in the text's own draw-mode packet, as /2; the shadow's packet
    // keeps /0.
    EXPECT_EQ(drop[2], "10 DRAWMODE code=0x80 flags=0x00 alpha=0 rgb=0,0,0 page=" + std::to_string(gGlyphPage) + "/2");
    std::vector<std::string> outline = Draw(u"A", 10, 1, txf_OUTLINE);
    EXPECT_EQ(Count(outline, "11 SPRITE"), 8);
    for (const char* at : { "(10,50)", "(11,50)", "(11,51)", "(11,52)", "(10,52)", "(9,52)", "(9,51)", "(9,50)" })
        EXPECT_EQ(Count(outline, std::string("rgb=0,0,0 xy=") + at), 1) << at;
    // The load/save menu outlines everything; the quest log has its own colour.
    gGameMode = mode_LOADSAVE | mode_PLAY;
    std::vector<std::string> forced = Draw(u"A B", 10, 0, 0);
    // Two visible glyphs with eight copies each make 16; the space draws nothing. The outline
    // appears although both shadow and flags are 0.
    EXPECT_EQ(Count(forced, "11 SPRITE"), 16);
    EXPECT_EQ(Count(forced, "10 SPRITE code=0x64 flags=0x00 alpha=0 rgb=100,90,80 xy=(26,51)"), 1);   // not condensed
    gGameMode = mode_QUESTLOG;
    EXPECT_EQ(Count(Draw(u"A", 10, 0, 0), "rgb=32,16,8"), 1);
}

TEST_F(FontTest, NothingIsDrawnWithoutAFontOrAText)
{
    ren_Init();
    // Drawing "A" at x 0 would return 0 + 12 + 8 = 20, so a result of 0 shows that the call left
    // before laying anything out.
    EXPECT_EQ(dlg_DrawText(nullptr, u"A", 0, 0, 10, 128, 128, 128, 1, 0), 0);
    EXPECT_EQ(dlg_DrawText(&font_, nullptr, 0, 0, 10, 128, 128, 128, 1, 0), 0);
    EXPECT_TRUE(pkd_DecodeBuckets().empty());
}

// A level texture tail in the "tplRAM" block, as the map loader leaves it: p is the bank.
u32* LoadTplRam(const Bytes& bank)
{
    // The file is closed here because anm_LoadTplRam leaves it open. A temporary file that can't
    // be made gives a null bank, which the callers assert on.
    FILE* f = uit_TempFile(bank);
    u8* p = f ? anm_LoadTplRam(f) : nullptr;
    if (f) std::fclose(f);
    return reinterpret_cast<u32*>(p);
}

FontRecordDesc Record(const char* name, int glyphs, u8 height)
{
    FontRecordDesc d;
    d.name = name;
    d.lineHeight = height;
    d.clutRow = 5;
    for (int i = 0; i < glyphs; i++) {
        d.u.push_back(u8(i)), d.v.push_back(u8(2 * i)), d.width.push_back(8), d.height.push_back(12);
        d.yOffset.push_back(1);
        // From the eleventh glyph on the digits repeat and the later glyph wins: with 11 glyphs,
        // '0' maps to 10 and no longer to 0.
        d.map['0' + i % 10] = u8(i);
    }
    return d;
}

TEST_F(FontTest, TheMainBankGivesLongFontsLineHeight19)
{
    u32* bank = LoadTplRam(fntw_Bank({ Record("TEN", 10, 12), Record("ELEVEN", 11, 12), Record("ODD", 3, 7) }));
    ASSERT_NE(bank, nullptr);
    dlg_SetFontBank(bank);
    Font* ten = dlg_FindFont("TEN");
    Font* eleven = dlg_FindFont("ELEVEN");
    ASSERT_NE(ten, nullptr);
    ASSERT_NE(eleven, nullptr);
    EXPECT_EQ(ten->lineHeight, 12);
    // Eleven glyphs are enough to replace the record's height of 12 by 19, while ten glyphs keep
    // theirs.
    EXPECT_EQ(eleven->lineHeight, 19);
    EXPECT_EQ(eleven->clutRow, 5);
    // The arrays follow the map, one glyph count apart; the next record starts on 4 bytes.
    EXPECT_EQ(fnt_CharMap(eleven)['3'], 3);
    EXPECT_EQ(fnt_Array(eleven, 1)[4], 8);
    EXPECT_EQ(fnt_Array(eleven, 4)[10], 1);
    // The part up to the end of the map takes 304 bytes. Ten glyphs in five arrays take 50,
    // rounded up to 52.
    EXPECT_EQ(reinterpret_cast<u8*>(eleven) - reinterpret_cast<u8*>(ten), 304 + 52);
    EXPECT_NE(dlg_FindFont("ODD"), nullptr);
    // Names match by exact case and full length; neither another case nor a prefix finds a font.
    EXPECT_EQ(dlg_FindFont("ten"), nullptr);
    EXPECT_EQ(dlg_FindFont("TE"), nullptr);
    EXPECT_EQ(dlg_FindFont(nullptr), nullptr);
}

TEST_F(FontTest, ABankStopsAtItsBlockAndAtItsMaximumCount)
{
    Bytes past = fntw_Bank({ Record("ONE", 4, 10), Record("TWO", 4, 10) });
    past[0] = 3;                      // a third record the block does not hold
    // Four glyphs make a record of 304 + 4 x 5 = 324 bytes, so a cut of 100 falls inside TWO and
    // leaves ONE whole.
    past.resize(past.size() - 100);   // and the second one cut short
    ASSERT_NE(u32p_ = LoadTplRam(past), nullptr);
    dlg_SetFontBank(u32p_);
    EXPECT_NE(dlg_FindFont("ONE"), nullptr);
    EXPECT_EQ(dlg_FindFont("TWO"), nullptr);
    anm_CleanUp();

    std::vector<FontRecordDesc> five;
    for (const char* n : { "F1", "F2", "F3", "F4", "F5" }) five.push_back(Record(n, 2, 10));
    ASSERT_NE(u32p_ = LoadTplRam(fntw_Bank(five)), nullptr);
    dlg_SetFontBank(u32p_);
    EXPECT_NE(dlg_FindFont("F4"), nullptr);
    // A bank gives at most four fonts, even when its block holds the fifth one completely.
    EXPECT_EQ(dlg_FindFont("F5"), nullptr);
}

TEST_F(FontTest, MenuBanksTakeRowThreeAndHeight19AfterTheMainBank)
{
    Bytes rest(8, 0);
    bw_Append(rest, fntw_Bank({ Record("STARTMENU", 4, 10), Record("DIALOGFONT", 4, 10) }));
    Bytes tail = spw_MenuTail({ { "A", spw_Sprite(0, 0, 0, 8, 8) } }, { { "B", spw_Sprite(0, 8, 0, 8, 8) } }, rest);
    FILE* f = uit_TempFile(tail);
    ASSERT_NE(f, nullptr);
    anm_LoadLsmSprites(f, u32(tail.size()));   // closes the file
    Font* menu = dlg_FindFont("STARTMENU");
    ASSERT_NE(menu, nullptr);
    // The record itself says row 5 and height 10; loading it as a menu bank replaces both.
    EXPECT_EQ(menu->clutRow, 3);
    EXPECT_EQ(menu->lineHeight, 19);
    // The same name now exists in both banks. The menu copy would answer 19, so the height 11
    // identifies the main bank's record.
    ASSERT_NE(u32p_ = LoadTplRam(fntw_Bank({ Record("DIALOGFONT", 4, 11) })), nullptr);
    dlg_SetFontBank(u32p_);
    EXPECT_EQ(dlg_FindFont("DIALOGFONT")->lineHeight, 11);   // the main bank is searched first
}

}   // namespace
