// Text boxes: placement, markup, the character layout and the per-frame update, on the sample
// town's texture tail (frame pieces, arrows, the portrait and the main font bank).
#include "ui/textbox.h"

#include <string>
#include <vector>

#include "render/anim.h"
#include "render/model.h"
#include "shell/frame.h"
#include "tests/support/packet_decoder.h"
#include "tests/ui/ui_fixture.h"
#include "tools/sprite_writer.h"
#include "tools/text_writer.h"
#include "tools/tpl_writer.h"
#include "ui/hud.h"
#include "ui/textlayout.h"
#include "ui/textupdate.h"

namespace {

// Words of four 'A's: nine to a line of a conversation box, four lines to a page.
std::u16string Words(int n, const std::u16string& word = u"AAAA")
{
    std::u16string s;
    for (int i = 0; i < n; i++) s += (i ? u" " : u"") + word;
    return s;
}

class TextBoxTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(uit_LoadTail(spw_SampleLevelSet(true).tail));
        FILE* t = uit_TempFile(dlgw_Build({
            { "JANEIN", u"#Yes #No" },
            { "NAME_MAYOR", u"Mayor Hobb" },
            { "PAGE", Words(36) },
            { "PAGE_AND_MORE", Words(38) },
            { "SPEAKER", u"%MAYOR#NAME_MAYOR Hello there" },
            { "PORTRAIT_ONLY", u"%MAYOR Hello" },
            { "NO_PICTURE", u"%NOBODY Hi" },
            { "GIFTS", u"$GOLDCOIN 50 $HEAL_POTION -1 The rest" },
            { "ONLY_MARKS", u"$GOLDCOIN 5 " },
            { "ASK", u"Shall we?@KEY_YES KEY_NO" },
            { "EDGE_DOT", std::u16string(45, u'A') + u"i. A" },
            { "EDGE_COMMA", u"AAAA " + std::u16string(39, u'A') + u"iiii, A" },
            { "LONG_LABEL", std::u16string(20, u'A') },
            { "COLOURED", Words(36) + u" [AAAA]" },
            { "FEED", Words(36) + u"\nAAAA" },
            { "INDENTED", u"%MAYOR#NAME_MAYOR " + Words(30) },
            { "TALK", u"Hello." },
            { "GOLD_WORD", u"AA [AA] AA" },
            { "TWO_WORDS", Words(2) },
        }));
        dlg_LoadRegionText(t);
        std::fclose(t);
        dlg_Init();
        gFrameStep = 4096;
        gCutSceneBars = 0;
        gPauseWord = 0;
        gInputWord = 0;
        gControlLockReasons = 0;
    }
    void TearDown() override
    {
        dlg_Init();
        anm_CleanUp();
        gFrameStep = 4096;
        gInputWord = 0;
        gControlLockReasons = 0;
        UiTest::TearDown();
    }

    struct Glyph {
        int index, x, y;
    };
    // Lays the box out as the update does, up to its text end; the glyph packets it filled.
    static std::vector<Glyph> LayOut(TextBox* box)
    {
        std::vector<Glyph> out;
        box->penX = box->penY = 0;
        box->prevChar = 0;
        box->colour = 0;
        box->typedEnd = i16(box->textEnd);
        for (int at = box->pageStart; at < box->typedEnd; at += 16) {
            PrimSprite s{};
            if (dlg_LayoutChar(&s.p, box, at / 16) == 1) out.push_back({ at / 16, s.xy.x, s.xy.y });
        }
        return out;
    }
    static void Frames(int n, u32 input = 0)
    {
        for (int i = 0; i < n; i++) {
            ren_Init();
            gInputWord = input;
            dlg_Update();
        }
        gInputWord = 0;
    }
    u8 result_ = 0;
};

TEST_F(TextBoxTest, BoxesArePlacedByStyleScreenAndCutSceneBars)
{
    const struct {
        const char* style;
        const char* key;
        int width, height, bars;
        int x, y, columns, lines;
    } cases[] = {
        { "CONVERSATION", "TALK", 640, 480, 0, 28, 360, 17, 2 },
        { "CONVERSATION", "!TALL", 640, 480, 0, 112, 79, 12, 10 },
        { "CONVERSATION", "TALK", 640, 480, 1, 28, 322, 17, 2 },
        { "OPTIONS_BGND", "TALK", 640, 480, 1, 60, 38, 15, 7 },
        { "CONVERSATION", "TALK", 320, 240, 0, 14, 180, 17, 2 },
        { "TRADER_NAME", "!TALL", 320, 240, 1, 51, 145, 6, 0 },   // no second row: the first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style + std::string(" ") + c.key);
        dlg_Init();
        gScreenWidth = c.width;
        gScreenHeight = c.height;
        gCutSceneBars = u32(c.bars);
        TextBox* b = dlg_OpenBox(c.style, c.key, &result_);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->x, c.x);
        EXPECT_EQ(b->y, c.y);
        EXPECT_EQ(b->columns, c.columns);
        EXPECT_EQ(b->lines, c.lines);
        EXPECT_EQ(result_, TEXT_BOX_OPEN);
    }
    gScreenWidth = 640;
    gScreenHeight = 480;
    dlg_Init();
    TextBox* b = dlg_OpenBox("CONVERSATION", "TALK", nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->height, 92);   // two side rows of 30 and the corner of 32
    EXPECT_EQ(b->visibleLines, 4);
    EXPECT_EQ(b->innerWidth, 17 * 30);
    EXPECT_EQ(b->leftMargin, 32);   // 80 % of the corner's 40
    EXPECT_EQ(b->topMargin, 19);    // (32 - 4 x 19 + 92 + 1) x 40 / 100
    EXPECT_EQ(b->flags, tbf_INUSE | tbf_WORDSTART | tbf_BLOCKING);
    EXPECT_EQ(gDlg.blockingCount, 1);
}

TEST_F(TextBoxTest, SlotsRunOutAndUnknownStylesOpenNothing)
{
    EXPECT_EQ(dlg_OpenBox("NO_SUCH_STYLE", "TALK", &result_), nullptr);
    EXPECT_EQ(result_, 0);
    for (int i = 0; i < TEXT_BOX_SLOTS; i++) ASSERT_NE(dlg_OpenBox("INVENTORY_HELP", "TALK", nullptr), nullptr);
    EXPECT_EQ(dlg_OpenBox("CONVERSATION", "TALK", &result_), nullptr);
    EXPECT_EQ(result_, 0);
    EXPECT_EQ(gDlg.openCount, 4);
    EXPECT_EQ(gDlg.freeCount, 0);
    // Without the frame pieces nothing can be measured.
    dlg_Init();
    gDlg.frames[0].pieces[5] = nullptr;
    EXPECT_EQ(dlg_OpenBox("CONVERSATION", "TALK", nullptr), nullptr);
    dlg_Init();
    gDlg.choice = 1;
    ASSERT_NE(dlg_OpenBox("CHOICE", "JANEIN", nullptr), nullptr);
    EXPECT_EQ(gDlg.choice, 0);
}

TEST_F(TextBoxTest, LeadingMarkupGivesSpeakerPortraitNameAndGifts)
{
    const struct {
        const char* style;
        const char* key;
        std::u16string text;
        const char* portrait;   // null: none
        const char16_t* name;   // the name box's text, null: none
    } cases[] = {
        { "CONVERSATION", "SPEAKER", u"Hello there", "MAYOR", u"Mayor Hobb" },
        { "CONVERSATION", "PORTRAIT_ONLY", u"Hello", "MAYOR", u"UNKNOWN" },
        { "CONVERSATION", "NO_PICTURE", u"Hi", "CHECKBOARD", u"UNKNOWN" },
        { "CONVERSATION", "GIFTS", u"The rest", nullptr, nullptr },
        { "CONVERSATION", "MISSING_KEY", u"MISSING_KEY", nullptr, nullptr },
        { "NAME", "MISSING_KEY", u"UNKNOWN", nullptr, nullptr },
        { "CONVERSATION", "ASK", u"Shall we?@KEY_YES KEY_NO", nullptr, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        dlg_Init();
        TextBox* b = dlg_OpenBox(c.style, c.key, &result_);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b->text, nullptr);
        EXPECT_EQ(std::u16string(b->text), c.text);
        EXPECT_EQ((b->flags & tbf_PORTRAIT) != 0, c.portrait != nullptr);
        EXPECT_EQ(gDlg.portrait, c.portrait ? ren_FindTextureRect(c.portrait) : nullptr);
        if (c.name) {
            ASSERT_NE(b->nameBox, nullptr);
            EXPECT_EQ(std::u16string(b->nameBox->text), c.name);
            EXPECT_EQ(b->nameBox->parent, b);
            EXPECT_EQ(b->nameBox->x, b->x);
            EXPECT_EQ(gDlg.speakerBox, b);
            EXPECT_EQ(gDlg.openCount, 2);
        } else {
            EXPECT_EQ(b->nameBox, nullptr);
        }
    }
    dlg_Init();
    TextBox* b = dlg_OpenBox("CONVERSATION", "SPEAKER", nullptr);
    // "Mayor Hobb": 10 characters of 9 pixels, less a side, in 30-pixel pieces.
    EXPECT_EQ(b->nameBox->columns, (90 - 16 + 30 - 1) / 30);
    EXPECT_EQ(b->nameBox->typedEnd, 160);
    EXPECT_EQ(b->textEnd, 16 * 12);
    TextBox* ask = dlg_OpenBox("CONVERSATION", "ASK", nullptr);
    EXPECT_EQ(ask->textEnd, 16 * 10);   // stops before the '@'
    TextBox* marks = dlg_OpenBox("CONVERSATION", "ONLY_MARKS", nullptr);
    EXPECT_EQ(marks->text, nullptr);
    dlg_SetBoxText(marks, nullptr);
    EXPECT_EQ(marks->text, nullptr);
    dlg_SetBoxText(nullptr, "TALK");
}

TEST_F(TextBoxTest, LayoutFillsAPageAndStopsWhereTheNextOneBegins)
{
    TextBox* b = dlg_OpenBox("CONVERSATION", "PAGE", nullptr);
    std::vector<Glyph> g = LayOut(b);
    ASSERT_EQ(g.size(), 144u);
    // Nine words a line: 54 pixels from word to word, from the box's left margin.
    EXPECT_EQ(g[0].x, 60);
    EXPECT_EQ(g[0].y, 20);
    EXPECT_EQ(g[4].x, 60 + 54);
    EXPECT_EQ(g[32].x, 60 + 432);
    EXPECT_EQ(g[36].x, 60);
    EXPECT_EQ(g[36].y, 39);
    EXPECT_EQ(b->flags & (tbf_ENDED | tbf_PAGEWAIT), tbf_ENDED);   // an exact page ends the text

    TextBox* more = dlg_OpenBox("CONVERSATION", "PAGE_AND_MORE", nullptr);
    g = LayOut(more);
    EXPECT_EQ(g.size(), 144u);
    EXPECT_EQ(more->flags & (tbf_ENDED | tbf_PAGESTOP | tbf_PAGEWAIT), tbf_PAGESTOP | tbf_PAGEWAIT);
    EXPECT_EQ(more->typedEnd, 16 * 180);   // the next page starts with the 37th word

    TextBox* coloured = dlg_OpenBox("CONVERSATION", "COLOURED", nullptr);
    LayOut(coloured);
    EXPECT_EQ(coloured->typedEnd, 16 * 180);   // at the colour mark, not at its first letter (181)
}

TEST_F(TextBoxTest, LayoutEdgesDotsLabelsMarkersAndTheIndent)
{
    std::vector<Glyph> dot = LayOut(dlg_OpenBox("CONVERSATION", "EDGE_DOT", nullptr));
    ASSERT_EQ(dot.size(), 48u);
    EXPECT_EQ(dot[46].y, 20);   // the '.' stays on its line with 15 pixels left
    EXPECT_EQ(dot[46].x, 60 + 499);
    EXPECT_EQ(dot[47].y, 39);
    EXPECT_EQ(dot[47].x, 60);   // the space at the break is dropped
    // A ',' would be pushed to the next line there: the whole word goes, never cut in two.
    std::vector<Glyph> comma = LayOut(dlg_OpenBox("CONVERSATION", "EDGE_COMMA", nullptr));
    ASSERT_EQ(comma.size(), 49u);
    EXPECT_EQ(comma[4].y, 39);
    EXPECT_EQ(comma[4].x, 60);
    EXPECT_EQ(comma[47].y, 39);
    // A page that begins at a space (the one the last page stopped at) begins at the word after it.
    TextBox* next = dlg_OpenBox("CONVERSATION", "TWO_WORDS", nullptr);
    next->pageStart = 16 * 4;
    std::vector<Glyph> page = LayOut(next);
    ASSERT_EQ(page.size(), 4u);
    EXPECT_EQ(page[0].x, 60);

    dlg_Init();
    TextBox* label = dlg_OpenBox("NAME", "LONG_LABEL", nullptr);
    std::vector<Glyph> line = LayOut(label);
    ASSERT_EQ(line.size(), 20u);
    EXPECT_EQ(line[19].y, line[0].y);
    EXPECT_EQ(line[19].x, line[0].x + 19 * 11);

    dlg_Init();
    TextBox* ask = dlg_OpenBox("CONVERSATION", "ASK", nullptr);
    LayOut(ask);
    ASSERT_NE(ask->choiceBox, nullptr);
    EXPECT_EQ(ask->flags & (tbf_HASCHOICE | tbf_ENDED), tbf_HASCHOICE | tbf_ENDED);
    EXPECT_STREQ(gDlg.followUp[0], "KEY_YES");
    EXPECT_STREQ(gDlg.followUp[1], "KEY_NO");
    TextBox* choice = ask->choiceBox;
    EXPECT_EQ(choice->parent, ask);
    EXPECT_EQ(choice->x, 28 - 96 + 510);
    LayOut(choice);
    EXPECT_EQ(choice->choiceMarkerCount, 2);
    EXPECT_EQ(choice->choiceMarkerX[0], -8);
    EXPECT_EQ(choice->choiceMarkerX[1], 34);
    EXPECT_NE(choice->flags & tbf_ASKING, 0);
    LayOut(ask);   // a second pass opens no second choice box
    EXPECT_EQ(gDlg.openCount, 2);

    dlg_Init();
    TextBox* tall = dlg_OpenBox("CONVERSATION", "!INDENTED", nullptr);
    ASSERT_NE(tall, nullptr);
    dlg_SetBoxText(tall, "INDENTED");
    std::vector<Glyph> g = LayOut(tall);
    ASSERT_GE(g.size(), 104u);
    EXPECT_EQ(g[0].x, 112 + 32 + 54);   // five words to an indented line of 306 pixels
    EXPECT_EQ(g[20].x, 112 + 32 + 54);
    EXPECT_EQ(g[60].y, g[0].y + 3 * 19);
    EXPECT_EQ(g[80].x, 112 + 32);   // the fifth line starts at the margin and holds six
    EXPECT_EQ(g[80].y, g[0].y + 4 * 19);
    EXPECT_EQ(g[103].y, g[80].y);
}

TEST_F(TextBoxTest, TheUpdateDrawsTheTypedGlyphsInTheirColoursOnBucket25)
{
    dlg_OpenBox("CONVERSATION", "GOLD_WORD", &result_);
    Frames(20);   // slid in and typed out; the glow has reached full brightness
    std::vector<std::string> lines = pkd_DecodeBuckets();
    std::vector<std::string> glyphs;
    int modes = 0;
    for (const std::string& l : lines) {
        if (l.rfind("25 SPRITE code=0x64", 0) == 0) glyphs.push_back(l);
        modes += l.rfind("25 DRAWMODE", 0) == 0;
    }
    ASSERT_EQ(glyphs.size(), 6u);
    EXPECT_GE(modes, 1);
    // Pushed in order, so read back last first: "AA" at 60, 71; "[AA]" in gold 16 + 5 pixels after
    // the last glyph's start (the marks take no room); the space after it resets the colour.
    const char* want[6] = {
        "rgb=128,128,128 xy=(60,380) uv=(0,0) clut=0 wh=11x16",  "rgb=128,128,128 xy=(71,380) uv=(0,0) clut=0 wh=11x16",
        "rgb=128,104,48 xy=(92,380) uv=(0,0) clut=0 wh=11x16",   "rgb=128,104,48 xy=(103,380) uv=(0,0) clut=0 wh=11x16",
        "rgb=128,128,128 xy=(124,380) uv=(0,0) clut=0 wh=11x16", "rgb=128,128,128 xy=(135,380) uv=(0,0) clut=0 wh=11x16"
    };
    for (int i = 0; i < 6; i++)
        EXPECT_NE(glyphs[size_t(5 - i)].find(want[i]), std::string::npos) << glyphs[size_t(5 - i)];
}

TEST_F(TextBoxTest, AQuestionWhoseChoiceBoxCannotOpenEndsWithoutOne)
{
    TextBox* ask = dlg_OpenBox("CONVERSATION", "ASK", &result_);
    for (int i = 0; i < 3; i++) dlg_OpenBox("INVENTORY_HELP", "TALK", nullptr);
    Frames(12);
    EXPECT_EQ(ask->choiceBox, nullptr);
    EXPECT_EQ(ask->flags & (tbf_ENDED | tbf_HASCHOICE), tbf_ENDED);
    Frames(1, in_ACTION);
    Frames(5);
    EXPECT_EQ(result_, 0);
    EXPECT_EQ(ask->flags & tbf_INUSE, 0);
}

TEST_F(TextBoxTest, UpdateSlidesTypesAndPages)
{
    TextBox* b = dlg_OpenBox("CONVERSATION", "FEED", &result_);
    Frames(3);
    EXPECT_GT(b->drawY, 360);
    EXPECT_EQ(b->typedEnd, 48);
    Frames(1);
    EXPECT_EQ(b->slide, 1024);
    EXPECT_EQ(b->drawY, 360);
    EXPECT_NE(gGameMode & mode_CONVERSATION, 0u);
    EXPECT_NE(gControlLockReasons & 0x10, 0u);
    // The action key held types four times as fast; its release returns to the normal speed.
    Frames(2, in_ACTION);
    EXPECT_EQ(b->typedEnd, 64 + 2 * 64);
    Frames(1, in_ACTION << 16);
    EXPECT_EQ(b->typedEnd, 192 + 16);
    EXPECT_EQ(b->flags & tbf_FAST, 0);
    Frames(170);
    EXPECT_EQ(b->flags & (tbf_PAGESTOP | tbf_PAGEWAIT), tbf_PAGESTOP | tbf_PAGEWAIT);
    EXPECT_EQ(b->typedEnd, 16 * 179);   // stopped at the line feed
    Frames(1, in_ACTION);
    Frames(1, in_ACTION << 16);
    EXPECT_EQ(b->pageStart, 16 * 180);   // the next page skips the line feed
    EXPECT_EQ(b->flags & tbf_PAGEWAIT, 0);
    Frames(10);
    EXPECT_NE(b->flags & tbf_ENDED, 0);
    EXPECT_EQ(result_, TEXT_BOX_OPEN);
    Frames(1, in_ACTION);
    EXPECT_NE(b->flags & tbf_CLOSING, 0);
    Frames(3);
    EXPECT_EQ(result_, TEXT_BOX_OPEN);   // still sliding out
    Frames(1);
    EXPECT_EQ(result_, 0);
    EXPECT_EQ(gDlg.openCount, 0);
    Frames(1);
    EXPECT_EQ(gGameMode & mode_CONVERSATION, 0u);
    EXPECT_EQ(gControlLockReasons & 0x10, 0u);
}

TEST_F(TextBoxTest, AnswersReachTheResultByteAndLeadToTheFollowUp)
{
    for (u32 answer : { in_LEFT, in_RIGHT }) {
        SCOPED_TRACE(answer);
        dlg_Init();
        result_ = 0;
        TextBox* b = dlg_OpenBox("CONVERSATION", "ASK", &result_);
        Frames(14);
        ASSERT_NE(b->choiceBox, nullptr);
        EXPECT_NE(b->choiceBox->flags & tbf_ASKING, 0);
        EXPECT_EQ(gDlg.choice, 0);
        Frames(1, answer);
        EXPECT_EQ(b->flags & tbf_CLOSING, 0);
        Frames(1, in_ACTION);
        EXPECT_NE(b->flags & tbf_CLOSING, 0);
        Frames(4);
        EXPECT_EQ(result_, answer == in_RIGHT ? 1 : 0);
        EXPECT_EQ(gDlg.openCount, 0);
        char key[FOLLOW_UP_KEY + 1];
        TextBox* next = dlg_StartFollowUp(&result_, key);
        EXPECT_STREQ(key, answer == in_RIGHT ? "KEY_NO" : "KEY_YES");
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(result_, TEXT_BOX_OPEN);
        EXPECT_EQ(dlg_StartFollowUp(&result_, key), nullptr);   // the keys are used up
        EXPECT_STREQ(key, "");
    }
}

TEST_F(TextBoxTest, OwnerClosingNoSlideAndTheLoadSaveFreeze)
{
    TextBox* help = dlg_OpenBox("TUTORIAL_HELP", "TALK", &result_);
    EXPECT_EQ(help->drawY, 0);
    Frames(1);
    EXPECT_EQ(help->drawY, help->y);   // no slide
    Frames(10);
    Frames(1, in_ACTION);
    EXPECT_EQ(result_, 0);
    EXPECT_NE(help->flags & tbf_INUSE, 0);
    EXPECT_EQ(help->flags & tbf_CLOSING, 0);
    dlg_CloseBox(help);
    Frames(1);
    EXPECT_EQ(help->flags & tbf_INUSE, 0);   // freed at once

    TextBox* b = dlg_OpenBox("CONVERSATION", "PAGE", &result_);
    Frames(2);
    gGameMode |= mode_LOADSAVE;
    ren_Init();
    dlg_Update();
    EXPECT_EQ(b->typedEnd, 32);
    EXPECT_TRUE(pkd_DecodeBuckets().empty());
    gGameMode &= ~mode_LOADSAVE;
    gPauseWord = 1;   // the pause list stops the typing
    Frames(2);
    EXPECT_EQ(b->typedEnd, 32);
}

TEST_F(TextBoxTest, FramesDrawTheEdgeCycleAndTheBackground)
{
    ren_Init();
    // Corners 40 x 32, top and bottom pieces 30 x 16, sides 16 x 30.
    u32 r = dlg_DrawFrame(nullptr, 100, 50, 4, 2, 26);
    EXPECT_EQ(r & 0xFFFF, 50u + 32 + 2 * 30);
    EXPECT_EQ(r >> 16, 100u + 40 + 4 * 30);
    std::vector<std::string> lines = pkd_DecodeBuckets();
    int sprites = 0;
    for (const std::string& l : lines) sprites += l.find("26 SPRITE code=0x65") == 0;
    EXPECT_EQ(sprites, 2 + 4 + 2 * 2 + 2 + 4);
    ASSERT_FALSE(lines.empty());
    // The background ends on the border lines, which run through the middle of the edge pieces:
    // 100 + 8 .. 300 - 8 across, 50 + 8 .. 174 - 8 down.
    EXPECT_NE(lines[1].find("27 RECT code=0x62"), std::string::npos);
    EXPECT_NE(lines[1].find("xy=(108,58) wh=" + std::to_string(4 * 30 - 8 + 40 + 32) + "x" +
                            std::to_string(32 + 2 * 30 + 16)),
              std::string::npos);
    // The bottom row goes on with the cycle: four top pieces 1 2 3 1, then bottom 9 10 8 9
    // (pieces DIALOG10, 11, 09, 10 at u 120, 150, 90, 120), 16 above the bottom corners' foot.
    auto at = [&](int x, int y) {
        for (const std::string& l : lines)
            if (l.find("xy=(" + std::to_string(x) + "," + std::to_string(y) + ")") != std::string::npos) return l;
        return std::string();
    };
    EXPECT_NE(at(140, 158).find("uv=(120,128)"), std::string::npos);
    EXPECT_NE(at(170, 158).find("uv=(150,128)"), std::string::npos);
    EXPECT_NE(at(200, 158).find("uv=(90,128)"), std::string::npos);
    EXPECT_NE(at(230, 158).find("uv=(120,128)"), std::string::npos);
    // A label box: its two side pieces cut to half and three quarters.
    ren_Init();
    r = dlg_DrawFrame(nullptr, 100, 50, 3, 0, 26);
    EXPECT_EQ(r & 0xFFFF, 50u + 32 + 8);
    lines = pkd_DecodeBuckets();
    EXPECT_NE(at(100, 82).find("wh=16x15"), std::string::npos);
    EXPECT_NE(at(100 + 90 + 80 - 16, 82).find("wh=16x23"), std::string::npos);
}

TEST_F(TextBoxTest, QuickMessagesStackFadeAndGiveWay)
{
    const char16_t* texts[5] = { u"one", u"two", u"three", u"four", u"five" };
    for (const char16_t* t : texts) dlg_ShowQuickMessage(t, nullptr);
    EXPECT_EQ(gDlg.messageCount, 4);
    EXPECT_EQ(gDlg.messageRead, 1);   // the fifth took the oldest one's place
    EXPECT_EQ(std::u16string(gDlg.messages[gDlg.messageRead].text), u"two");
    EXPECT_EQ(std::u16string(gDlg.messages[0].text), u"five");
    Frames(1);
    EXPECT_EQ(gDlg.messages[1].time, 1024 - 16);
    Frames(64);
    EXPECT_EQ(gDlg.messageCount, 0);
    // Refused while a box is open, except in the load/save menu.
    dlg_OpenBox("CONVERSATION", "TALK", nullptr);
    dlg_ShowQuickMessage(u"dropped", nullptr);
    EXPECT_EQ(gDlg.messageCount, 0);
    gGameMode |= mode_LOADSAVE;
    dlg_ShowQuickMessage(u"kept", nullptr);
    EXPECT_EQ(gDlg.messageCount, 1);
    EXPECT_EQ(gDlg.messageRead, 0);
}

TEST_F(TextBoxTest, QuickMessagesAreDrawnOneLineApartOverTheirBackground)
{
    dlg_ShowQuickMessage(u"A", nullptr);
    dlg_ShowQuickMessage(u"A", nullptr);
    Frames(1);
    std::vector<std::string> lines = pkd_DecodeBuckets();
    int texts = 0, back = 0;
    for (const std::string& l : lines) {
        texts += l.find("2 SPRITE code=0x66") == 0;
        back += l.find("3 RECT code=0x62") == 0 || l.find("3 GOURAUD_QUAD code=0x3A") == 0;
    }
    EXPECT_EQ(texts, 2);   // fading in: semi-transparent
    EXPECT_EQ(back, 2);
    bool first = false, second = false;
    for (const std::string& l : lines) {
        first |= l.find("xy=(147,361)") != std::string::npos;
        second |= l.find("xy=(147,380)") != std::string::npos;
    }
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

}   // namespace
