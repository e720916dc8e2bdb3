// The quest log: entries by key in the game state, the done flag, removal, the limit of 16 and the
// parchment with its texts.
#include "ui/questlog.h"

#include <string>
#include <vector>

#include "platform/drawlist.h"
#include "platform/renderstate.h"
#include "render/texture.h"
#include "shell/gamestate.h"
#include "tests/support/packet_decoder.h"
#include "tests/ui/ui_fixture.h"
#include "tools/screen_writer.h"
#include "tools/sprite_writer.h"
#include "tools/text_writer.h"

namespace {

// Entries live in the global gGameState, so the log is emptied before and after each test and none
// leaks into the next. Texts and quest sprites are loaded afresh each time, after the base fixture
// is up.
class QuestLogTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The lengths of these texts give the glyph counts the drawing tests expect: 2 for the
        // mill, 4 for the 15-letter key, 2 for the title and 3 for the empty log. Tests also add
        // keys without a text here, such as QUESTLOG_WELL, and these still become entries.
        FILE* t = uit_TempFile(dlgw_Build({ { "QUESTLOG_MILL", u"AA" },
                                            { "QUESTLOG_MARKET", u"AB" },
                                            { "QUESTLOG_ABCDEFGHIJKLMNO", u"AAAA" },
                                            { "QUEST_TITLE", u"BB" },
                                            { "QUEST_NO_JOB", u"BBB" } }));
        dlg_LoadRegionText(t);
        std::fclose(t);
        TplDesc set = scw_SampleQuestSet(true);
        anm_LoadQuestSprites(uit_TempFile(set.tail), u32(set.tail.size()));
        quest_Clear();
    }
    void TearDown() override
    {
        anm_LoadQuestSprites(nullptr, 0);
        quest_Clear();
        UiTest::TearDown();
    }
    static std::string Name(int i)
    {
        const QuestEntry& e = gGameState->quests[i];
        // A name filling all QUEST_NAME_SIZE bytes has no terminator, so the length is bounded;
        // reading it as a plain C string would run on into the flags.
        return std::string(e.name, strnlen(e.name, QUEST_NAME_SIZE));
    }
    static u32 Count() { return gGameState->questCount; }
};

TEST_F(QuestLogTest, AddingAKeyTwiceKeepsOneEntryAndItsDoneFlag)
{
    // Marking an unknown key done creates its entry with the flag already set; the plain add of
    // the same key two lines down must not clear it.
    quest_AddDone("QUESTLOG_MILL");
    quest_Add("QUESTLOG_MARKET");
    quest_Add("QUESTLOG_MILL");
    ASSERT_EQ(Count(), 2u);
    EXPECT_EQ(Name(0), "MILL");
    EXPECT_EQ(gGameState->quests[0].flags & 1, 1);
    EXPECT_EQ(Name(1), "MARKET");
    EXPECT_EQ(gGameState->quests[1].flags & 1, 0);
    quest_AddDone("QUESTLOG_MARKET");
    EXPECT_EQ(gGameState->quests[1].flags & 1, 1);
}

TEST_F(QuestLogTest, NamesAgreeingInFifteenCharactersAreOneEntryStoredWithoutTerminator)
{
    // After the prefix both keys have 16 characters and differ only in the last, which the cut to
    // 15 drops.
    quest_Add("QUESTLOG_ABCDEFGHIJKLMNOP");
    quest_Add("QUESTLOG_ABCDEFGHIJKLMNOQ");
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(std::string(gGameState->quests[0].name, QUEST_NAME_SIZE), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(gGameState->quests[0].flags, 0);   // the byte behind the name is the flags, not a zero
}

TEST_F(QuestLogTest, RemovalMovesLaterEntriesUpAndClearsTheFreedSlot)
{
    for (const char* key : { "QUESTLOG_MILL", "QUESTLOG_MARKET", "QUESTLOG_WELL" }) quest_Add(key);
    // Only the last entry is done, so its flag has to travel with the name from slot 2 to slot 1.
    quest_AddDone("QUESTLOG_WELL");
    quest_Remove("QUESTLOG_MILL");
    ASSERT_EQ(Count(), 2u);
    EXPECT_EQ(Name(0), "MARKET");
    EXPECT_EQ(Name(1), "WELL");
    EXPECT_EQ(gGameState->quests[1].flags & 1, 1);
    EXPECT_EQ(gGameState->quests[2].name[0], 0);
    quest_Remove("QUESTLOG_NOTHERE");
    EXPECT_EQ(Count(), 2u);
}

TEST_F(QuestLogTest, ASeventeenthEntryIsRefusedAndTheCountStays)
{
    // Names must be compared whole: if TASK1 matched TASK10 as a prefix, the log would never reach
    // 16 entries.
    for (int i = 0; i < QUEST_ENTRIES + 1; i++) quest_Add(("QUESTLOG_TASK" + std::to_string(i)).c_str());
    EXPECT_EQ(Count(), u32(QUEST_ENTRIES));
    EXPECT_EQ(Name(QUEST_ENTRIES - 1), "TASK15");
    quest_AddDone("QUESTLOG_TASK16");   // neither added nor marking another entry
    EXPECT_EQ(Count(), u32(QUEST_ENTRIES));
    for (int i = 0; i < QUEST_ENTRIES; i++) EXPECT_EQ(gGameState->quests[i].flags, 0) << i;
}

TEST_F(QuestLogTest, KeysShorterThanThePrefixAreIgnored)
{
    quest_Add("QUEST");
    quest_AddDone("");
    quest_Add(nullptr);
    EXPECT_EQ(Count(), 0u);
    quest_Add("QUESTLOG_MILL");
    // One character short of the prefix with its underscore, so it must not match the entry just
    // added.
    quest_Remove("QUESTLOG");
    EXPECT_EQ(Count(), 1u);
}

// The parchment: 15 rows of four pieces from y 0 down, the title, and per entry its icon and text.
TEST_F(QuestLogTest, TheLogDrawsTheParchmentTitleIconsAndTexts)
{
    gLevelPageCount = 2;
    gGameMode = mode_QUESTLOG;
    quest_Add("QUESTLOG_MILL");
    quest_AddDone("QUESTLOG_ABCDEFGHIJKLMNO");
    quest_Init();   // the texts are looked up again as after a map change, the 15 characters too

    dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
    ren_StartFrame();
    quest_Draw();
    std::vector<std::string> lines = pkd_DecodeBuckets();
    int parchment = 0, bottomRow = 0, icons = 0, glyphs35 = 0;
    for (const std::string& l : lines) {
        // rfind from position 0 is a starts-with test. In bucket 35 the code alone tells icons
        // (0x65) from glyphs (0x64).
        if (l.rfind("100 SPRITE code=0x65 flags=0x08", 0) == 0) {
            parchment++;
            if (l.find(",448)") != std::string::npos) bottomRow++;
        }
        if (l.rfind("35 SPRITE code=0x65", 0) == 0) icons++;
        if (l.rfind("35 SPRITE code=0x64", 0) == 0) glyphs35++;
        if (l.rfind("100 DRAWMODE", 0) == 0) {   // the quest pages: 8 behind the level's two
            EXPECT_TRUE(l.find("page=10/1") != std::string::npos || l.find("page=11/1") != std::string::npos) << l;
        }
    }
    EXPECT_EQ(parchment, 60);
    EXPECT_EQ(bottomRow, 4);   // rows of 32 texels: the fifteenth at y 448
    EXPECT_EQ(icons, 2);
    // The title (2 glyphs) and the two texts (2 and 4 glyphs) in the log's colour.
    EXPECT_EQ(glyphs35, 2 + 2 + 4);
    int done = 0, todo = 0;
    const int W = 640;
    for (const std::string& l : lines) {
        // Each term is cut to whole pixels on its own: 51 + 3 = 54, where 86 * 640 / 1000 would
        // give 55. The done icon below likewise lies at 83 - 2 = 81.
        if (l.find("xy=(51," + std::to_string(80 * W / 1000 + 6 * W / 1000) + ")") != std::string::npos) todo++;
        if (l.find("xy=(51," + std::to_string(130 * W / 1000 - 4 * W / 1000) + ")") != std::string::npos) done++;
    }
    EXPECT_EQ(todo, 1);
    EXPECT_EQ(done, 1);
    // The checks above are EXPECTs, which carry on after a failure, so this reset is still
    // reached.
    gLevelPageCount = 0;
}

TEST_F(QuestLogTest, AnEmptyLogSaysSo)
{
    gGameMode = mode_QUESTLOG;
    quest_Init();
    dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
    ren_StartFrame();
    quest_Draw();
    int glyphs = 0;
    for (const std::string& l : pkd_DecodeBuckets())
        if (l.rfind("35 SPRITE", 0) == 0) glyphs++;
    // The title's 2 glyphs and the 3 of QUEST_NO_JOB. The loop counts bucket 35 sprites of
    // whatever code, so a stray icon would fail this too.
    EXPECT_EQ(glyphs, 2 + 3);
}

}   // namespace
