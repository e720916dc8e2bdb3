// The load/save menu: the operations the slots allow, the selection rules, the questions, the slot
// files it writes, reads and deletes, and the thumbnails it shows.
#include "ui/loadsave.h"

#include <filesystem>
#include <string>
#include <vector>

#include "hero/hero.h"
#include "platform/renderstate.h"
#include "render/texture.h"
#include "shell/frame.h"
#include "shell/gamestate.h"
#include "shell/mainloop.h"
#include "shell/settings.h"
#include "tests/support/packet_decoder.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_fixture.h"
#include "tools/screen_writer.h"
#include "tools/shell_writers.h"
#include "tools/text_writer.h"
#include "ui/listmenu.h"
#include "world/object.h"

namespace {

// A block that loads: region 1, map 5, the thumbnail 160 x 120 of a 640-wide screen.
GameState SlotState(int hitPoints, int width = 160, int height = 120)
{
    GameState s{};
    s.header.thumbWidth = u8(width);
    s.header.thumbHeight = u8(height);
    s.header.region = 1;
    s.header.map = 5;
    s.header.hitPoints = u16(hitPoints);
    s.header.maxHitPoints = 40;
    for (i16& c : s.collected) c = -1;
    s.region = 1;
    s.map = 5;
    s.entry = 0;
    return s;
}

std::string SlotFile(int slot)
{
    char name[32];
    sav_SlotFileName(slot, name, sizeof name);
    return name;
}

class LoadSaveTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        folder_ = tst_TempFolder("lsm");
        ASSERT_FALSE(folder_.empty());
        setenv("QUILLHAVEN_HOME", folder_.c_str(), 1);
        setenv("QUILLHAVEN_DATA", folder_.c_str(), 1);
        FILE* t = uit_TempFile(dlgw_Build({ { "LSM_SURE_SAVE", u"AA" },
                                            { "LSM_SURE_OVERWRITE", u"AAAAA" },
                                            { "LSM_SURE_DELETE", u"AAA" },
                                            { "LSM_YES", u"B" },
                                            { "LSM_NO", u"BB" },
                                            { "LSM_ERROR_LOAD", u"AAAAAAA" },
                                            { "LSM_ERROR_OK", u"B" } }));
        dlg_LoadRegionText(t);
        std::fclose(t);
        TplDesc set = scw_SampleLsmSet(true);
        anm_LoadLsmSprites(uit_TempFile(set.tail), u32(set.tail.size()));
        savedState_ = *gGameState;
        obj_ResetAll();
        hero_ = obj_Create(okd_SPRITE);
        ASSERT_NE(hero_, nullptr);
        hero_->hitPoints = 20;
        gHeroObject = hero_;
        gSavePossible = 1;
        gSettingsWord &= ~MOUSE_STEERING;
        gLsm = LsmState{};
        gGameMode = mode_LOADSAVE;
        gFrameStep = 4096;
    }
    void TearDown() override
    {
        menu_Open(nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
        gHeroObject = nullptr;
        obj_ResetAll();
        *gGameState = savedState_;
        anm_LoadLsmSprites(nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        UiTest::TearDown();
    }
    static void WriteSlot(int slot, const GameState& s)
    {
        ASSERT_EQ(shw_WriteGameFile(SlotFile(slot).c_str(), shw_SaveGame(s)), 1);
    }
    static bool SlotExists(int slot)
    {
        u8 thumb[THUMBNAIL_SIZE];
        return sav_ReadThumbnail(thumb, slot) == 1;
    }
    // One frame of the menu with this input; its packets.
    std::vector<std::string> Frame(u32 input = 0)
    {
        gInputWord = input;
        dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
        ren_StartFrame();
        lsm_Update();
        gPrevInputWord = input;
        return pkd_DecodeBuckets();
    }
    // Opened and scanned: the headers and every thumbnail read.
    void Open()
    {
        for (int i = 0; i < 40 && !(gLsm.opening == LSM_RUNNING && gLsm.scan >= SAVE_SLOTS); i++) Frame();
        ASSERT_EQ(gLsm.scan, SAVE_SLOTS);
        Frame();   // the items follow the last slot scanned
    }
    // The slot chosen, the question answered yes: the operation runs in the next frame.
    void AnswerYes()
    {
        Frame(in_ACTION);
        Frame(in_LEFT);
        Frame(in_ACTION);
        Frame();
    }
    static bool Enabled(int item) { return !(gLsmItems[item].flags & mif_DISABLED); }
    static int Glyphs(const std::vector<std::string>& lines, const std::string& prefix)
    {
        int n = 0;
        for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
        return n;
    }

    std::string folder_;
    GameState savedState_{};
    GameObject* hero_ = nullptr;
};

struct EnableCase {
    std::vector<int> used;
    int heroHitPoints;
    u32 savePossible;
    bool load, save, del;
};

TEST_F(LoadSaveTest, TheOperationsFollowTheUsedSlotsAndTheHero)
{
    const EnableCase cases[] = {
        { {}, 20, 1, false, true, false },
        { { QUICK_SAVE_SLOT }, 20, 1, true, true, false },   // the quick save alone cannot be deleted
        { { 0, QUICK_SAVE_SLOT }, 20, 1, true, true, true },
        { { 4 }, 0, 1, true, false, true },    // a dead hero cannot save
        { { 4 }, 20, 0, true, false, true },   // nor where the region forbids it
    };
    for (const EnableCase& c : cases) {
        for (int s = 0; s < SAVE_SLOTS; s++) sav_DeleteSlot(s);
        for (int s : c.used) WriteSlot(s, SlotState(10));
        hero_->hitPoints = i16(c.heroHitPoints);
        gSavePossible = c.savePossible;
        gLsm = LsmState{};
        Open();
        EXPECT_EQ(gLsm.usedCount, int(c.used.size()));
        EXPECT_EQ(Enabled(0), c.load) << c.used.size() << " used";
        EXPECT_EQ(Enabled(1), c.save) << c.heroHitPoints << " " << c.savePossible;
        EXPECT_EQ(Enabled(2), c.del) << c.used.size() << " used";
    }
}

struct MoveCase {
    int operation;
    std::vector<int> used;
    int slot;   // already moved by the caller
    int direction;
    int expected;
};

TEST_F(LoadSaveTest, TheSelectionSkipsWhatTheOperationCannotChoose)
{
    const MoveCase cases[] = {
        { lsm_SAVE, {}, 9, 1, 8 },   // the quick-save slot is never saved into from the menu
        { lsm_SAVE, {}, 3, 1, 3 },          { lsm_SAVE, {}, -1, -1, 0 },
        { lsm_SAVE, { 2 }, 5, -1, 5 },      { lsm_LOAD, { 2, 5 }, 3, 1, 5 },
        { lsm_LOAD, { 2, 5 }, 6, 1, 5 },   // nothing further down: the selection stays
        { lsm_LOAD, { 2, 5 }, 4, -1, 2 },   { lsm_LOAD, { 5 }, 4, -1, 5 },   // nothing further up: the selection stays
        { lsm_LOAD, { 9 }, 9, 1, 9 },                                        // the quick save can be loaded
        { lsm_DELETE, { 3, 9 }, 4, 1, 3 },  { lsm_DELETE, { 9 }, 4, 1, LSM_SLOT_NONE },
        { lsm_DELETE, { 1, 7 }, 0, -1, 1 }, { lsm_LOAD, { 1 }, LSM_SLOT_NONE, 1, LSM_SLOT_NONE },
    };
    for (const MoveCase& c : cases) {
        for (SaveSlotInfo& s : gLsmSlots) s.valid = SAVE_FREE;
        for (int s : c.used) gLsmSlots[s].valid = SAVE_USED;
        gLsm.operation = c.operation;
        gLsm.slot = c.slot;
        lsm_MoveSelection(c.direction);
        EXPECT_EQ(gLsm.slot, c.expected) << "operation " << c.operation << " from " << c.slot << " dir " << c.direction;
    }
}

TEST_F(LoadSaveTest, ChoosingAnOperationSelectsItsFirstSlot)
{
    WriteSlot(3, SlotState(10));
    WriteSlot(6, SlotState(10));
    Open();
    lsm_OnMenuChoice(0);
    EXPECT_EQ(gLsm.operation, lsm_LOAD);
    EXPECT_EQ(gLsm.slot, 3);
    Frame(in_DOWN);
    EXPECT_EQ(gLsm.slot, 6);
    Frame(in_DOWN);
    EXPECT_EQ(gLsm.slot, 6);
    Frame(in_SPELL);   // back to the list
    EXPECT_EQ(gLsm.operation, lsm_NONE);
}

TEST_F(LoadSaveTest, SavingOverAUsedSlotAsksWithNoPreselectedThenWritesOnYes)
{
    WriteSlot(0, SlotState(10));
    Open();
    for (int i = 0; i < THUMBNAIL_SIZE; i++) gGameState->thumbnail[i] = u8(i * 7);   // the grab of this save
    hero_->hitPoints = 17;
    lsm_OnMenuChoice(1);
    ASSERT_EQ(gLsm.slot, 0);
    Frame(in_ACTION);
    EXPECT_EQ(gLsm.question, lsm_NO);
    std::vector<std::string> box = Frame();
    EXPECT_EQ(Glyphs(box, "12 SPRITE"), 5 + 1 + 2);   // the overwrite question, "LSM_YES", "LSM_NO"
    size_t drawn = pkd_DecodeBuckets().size();
    EXPECT_EQ(lsm_MessageBox(200, 200, "LSM_SURE_SAVE", "LSM_YES", "LSM_NO"), -1);   // one box a frame
    EXPECT_EQ(pkd_DecodeBuckets().size(), drawn);
    Frame(in_ACTION);   // no
    EXPECT_EQ(gLsm.question, 0);
    EXPECT_EQ(gLsm.countdown, 0);

    Frame(in_ACTION);
    Frame(in_LEFT);
    EXPECT_EQ(gLsm.question, lsm_YES);
    Frame(in_ACTION);
    EXPECT_EQ(gLsm.countdown, -1);
    Frame();
    EXPECT_EQ(gGameMode & (mode_LOADSAVE | mode_PLAY), mode_PLAY);
    EXPECT_EQ(gLsm.opening, 0);

    std::vector<SaveSlotInfo> slots(SAVE_SLOTS);
    sav_ReadSlotHeaders(slots.data(), SAVE_SLOTS);
    EXPECT_EQ(slots[0].valid, SAVE_USED);
    EXPECT_EQ(slots[0].header.hitPoints, 17);
    u8 thumb[THUMBNAIL_SIZE];
    ASSERT_EQ(sav_ReadThumbnail(thumb, 0), 1);
    EXPECT_EQ(thumb[100], u8(700));
}

TEST_F(LoadSaveTest, TheScanKeepsTheGrabAndShowsOnlyThumbnailsOfThisWidth)
{
    WriteSlot(0, SlotState(10));
    WriteSlot(1, SlotState(10, 200, 150));   // 800 wide: more than the thumbnail holds
    for (int i = 0; i < THUMBNAIL_SIZE; i++) gGameState->thumbnail[i] = u8(i * 3);
    Open();
    EXPECT_EQ(gLsmSlots[0].header.thumbWidth, 160);
    EXPECT_EQ(gLsmSlots[1].header.thumbWidth, 0);
    for (int i = 0; i < THUMBNAIL_SIZE; i += 97) ASSERT_EQ(gGameState->thumbnail[i], u8(i * 3)) << i;

    gScreenWidth = 800;
    gScreenHeight = 600;
    gLsm = LsmState{};
    Open();
    EXPECT_EQ(gLsmSlots[0].header.thumbWidth, 0);   // saved at another width
    EXPECT_EQ(gLsmSlots[1].header.thumbWidth, 0);
    EXPECT_EQ(gLsm.usedCount, 2);   // the details still show
}

TEST_F(LoadSaveTest, DeletingTheLastDeletableSlotLeavesNoneSelected)
{
    WriteSlot(0, SlotState(10));
    WriteSlot(3, SlotState(10));
    WriteSlot(QUICK_SAVE_SLOT, SlotState(10));
    Open();
    lsm_OnMenuChoice(2);
    ASSERT_EQ(gLsm.slot, 0);
    for (int slot : { 0, 3 }) {
        Frame(in_ACTION);
        Frame(in_LEFT);
        Frame(in_ACTION);
        Frame();
        EXPECT_FALSE(SlotExists(slot)) << slot;
    }
    EXPECT_TRUE(SlotExists(QUICK_SAVE_SLOT));
    EXPECT_EQ(gLsm.slot, LSM_SLOT_NONE);
    EXPECT_EQ(gLsm.usedCount, 1);
    Frame(in_ACTION);   // confirming with no slot selected does nothing
    EXPECT_EQ(gLsm.question, 0);
    std::vector<std::string> lines = Frame();
    for (const std::string& l : lines) EXPECT_EQ(l.rfind("10 GLINE", 0), std::string::npos) << l;   // no highlight
    EXPECT_FALSE(Enabled(2));
}

TEST_F(LoadSaveTest, AFailedLoadShowsTheErrorAndKeepsTheGameAndHero)
{
    WriteSlot(2, SlotState(10));
    Open();
    // The slot goes bad after the scan.
    ASSERT_EQ(shw_WriteGameFile(SlotFile(2).c_str(), Bytes(100, 1)), 1);
    gGameState->heroPos[0] = 12345;
    lsm_OnMenuChoice(0);
    ASSERT_EQ(gLsm.slot, 2);
    AnswerYes();
    EXPECT_EQ(gLsm.error, lsm_LOAD);
    EXPECT_EQ(gHeroObject, hero_);
    EXPECT_EQ(gGameState->heroPos[0], 12345);
    std::vector<std::string> box = Frame();
    EXPECT_EQ(Glyphs(box, "12 SPRITE"), 7 + 1);
    Frame(in_ACTION);
    EXPECT_EQ(gLsm.error, 0);
    EXPECT_EQ(gLsm.operation, lsm_NONE);
    EXPECT_NE(gGameMode & mode_LOADSAVE, 0u);
}

// A file that cannot be loaded is still a used slot: it can be loaded (and fails with the message),
// deleted, and saving over it asks first.
TEST_F(LoadSaveTest, AnUnloadableFileIsListedUsedAndItsLoadFails)
{
    ASSERT_EQ(shw_WriteGameFile(SlotFile(0).c_str(), Bytes(100, 1)), 1);
    Open();
    EXPECT_EQ(gLsmSlots[0].valid, SAVE_USED);
    EXPECT_EQ(gLsm.usedCount, 1);
    EXPECT_TRUE(Enabled(0));
    EXPECT_TRUE(Enabled(2));

    lsm_OnMenuChoice(1);
    ASSERT_EQ(gLsm.slot, 0);
    Frame(in_ACTION);
    EXPECT_EQ(Glyphs(Frame(), "12 SPRITE"), 5 + 1 + 2);   // the overwrite question
    Frame(in_ACTION);                                     // no
    Frame(in_SPELL);
    ASSERT_EQ(gLsm.operation, lsm_NONE);

    lsm_OnMenuChoice(0);
    ASSERT_EQ(gLsm.slot, 0);
    AnswerYes();
    EXPECT_EQ(gLsm.error, lsm_LOAD);
    EXPECT_EQ(gHeroObject, hero_);
}

TEST_F(LoadSaveTest, ExitOverPlayReturnsToPlayAndAfterDeathToTheStartMenu)
{
    gGameMode = mode_LOADSAVE | mode_PLAY;
    Open();
    EXPECT_EQ(gGameMode, mode_LOADSAVE);   // the menu runs alone
    lsm_OnMenuChoice(3);
    EXPECT_EQ(gGameMode, mode_PLAY);
    EXPECT_EQ(gLsm.opening, 0);

    gGameMode = mode_LOADSAVE;
    Open();
    hero_->hitPoints = 0;
    lsm_OnMenuChoice(3);
    EXPECT_NE(gGameMode & mode_STARTMENU, 0u);
}

}   // namespace

namespace {

// In pointer mode the pointer chooses among the slots the operation allows; the right button
// held goes back to the list.
TEST_F(LoadSaveTest, ThePointerChoosesAllowedRowsAndTheRightButtonGoesBack)
{
    WriteSlot(2, SlotState(10));
    WriteSlot(5, SlotState(10));
    Open();
    lsm_OnMenuChoice(0);
    ASSERT_EQ(gLsm.slot, 2);
    gSettingsWord |= MOUSE_STEERING;
    const struct {
        int row, expected;
    } cases[] = { { 5, 5 }, { 3, 5 }, { 2, 2 }, { 9, 2 } };   // free rows are not chosen for loading
    for (const auto& c : cases) {
        gMousePos[0] = i16(200 * 640 / 1000);
        gMousePos[1] = i16((150 + 55 * c.row) * 640 / 1000);
        Frame();
        EXPECT_EQ(gLsm.slot, c.expected) << "row " << c.row;
    }
    gPrevInputWord = in_MOUSEWALK;
    gInputWord = 0;
    dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
    ren_StartFrame();
    lsm_Update();
    EXPECT_EQ(gLsm.operation, lsm_NONE);
    gSettingsWord &= ~MOUSE_STEERING;
}

// The grab for a save is taken only where it fits the thumbnail; elsewhere the save has none.
TEST_F(LoadSaveTest, TheGrabIsTakenOnlyWhereItFitsTheThumbnail)
{
    const struct {
        int width, height, thumbWidth;
    } cases[] = { { 640, 480, 160 }, { 320, 240, 80 }, { 800, 600, 0 }, { 1024, 768, 0 } };
    for (const auto& c : cases) {
        gScreenWidth = c.width;
        gScreenHeight = c.height;
        gGameState->itemCounts[0] = 77;
        gThumbnailCountdown = 1;
        app_StepQuickSave();
        EXPECT_EQ(gGameState->header.thumbWidth, c.thumbWidth) << c.width;
        EXPECT_EQ(gGameState->itemCounts[0], 77);
    }
}

}   // namespace
