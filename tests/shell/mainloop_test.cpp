// The main loop's frame: the mode word and its per-mode input settings, input suppressed for one
// frame on a mode change, the control locks, the screens opened and closed by keys, the pause
// list, the play time and the quick save.
#include "shell/mainloop.h"

#include <cstring>
#include <vector>

#include "foundation/memory.h"
#include "hero/hero.h"
#include "platform/input.h"
#include "render/screenfx.h"
#include "shell/app.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/gamestate.h"
#include "shell/levelblob.h"
#include "shell/mapchange.h"
#include "shell/recorder.h"
#include "tests/shell/shell_fixture.h"
#include "world/object.h"
#include "world/timer.h"

namespace {

// Runs whole frames of the loop against the game's global state. Reset puts that state into plain
// play, SetMode changes the mode without a transition, Feed supplies the input words and Frame
// runs one step. Because the state is global, Reset runs before and after each test.
class MainLoopTest : public ShellFolderTest {
protected:
    void SetUp() override
    {
        ShellFolderTest::SetUp();
        Reset();
    }
    void TearDown() override
    {
        // The replay is stopped and its length cleared first, so no leftover input reaches a later
        // test. The base fixture is taken down last, in the reverse order of SetUp.
        rec_Stop();
        gRecCount = 0;
        Reset();
        ShellFolderTest::TearDown();
    }
    static void Reset()
    {
        gAppActive = 1;
        SetMode(mode_PLAY);
        gPauseWord = 0;
        gPauseListOpen = 0;
        gSuppressInput = 0;
        gControlLockReasons = 0;
        gLockedInputBits = 0;
        gThumbnailCountdown = 0;
        // The hero pointer is cleared before the objects are reset, so it never refers to an
        // object that has gone.
        gHeroObject = nullptr;
        obj_ResetAll();   // no objects of an earlier test, whose models may be gone
        lev_FreeBlob();
        gMapScreen = nullptr;
        gSettingsWord = 0;
        gDelayedCallsRunning = 0;
        gSaveAllowed = 1;
        gSavePossible = 1;
        // no map change pending from an earlier test, nor its opening effect: the frames here keep their map
        gScreenEffect = 0;
        gForceMapReload = 0;
        // Asking for the current region and map replaces a change left pending with one that leads
        // nowhere. The forced flag is cleared after the call, so it ends up clear whatever the
        // request did.
        app_RequestMapChange(gRegionNumber, gMapNumber, 0, 0);
        gForcedMapChange = 0;
    }
    // Sets the mode together with the copy the loop compares it with, so the next frame sees no
    // change and does not suppress its input. Tests that want a transition write gGameMode alone
    // or make gModeSeen differ.
    static void SetMode(u32 mode)
    {
        gGameMode = mode;
        gModeSeen = mode;
    }
    // The frames' input comes from a replay of these words (then zeros), started in place so
    // that no restart of the map interferes.
    static void Feed(const std::vector<u32>& words)
    {
        rec_Stop();
        // The whole buffer is cleared before the words are copied in, so the frames after them
        // read zeros and not the input of an earlier test. The words must fit in the buffer.
        std::memset(gRecBuffer, 0, sizeof gRecBuffer);
        std::memcpy(gRecBuffer, words.data(), words.size() * sizeof(u32));
        // The 64 extra words keep the replay going after the given input ends. Feed({ 0 })
        // therefore covers 65 frames, enough for a test that feeds once and then loops over its
        // cases.
        gRecCount = (u32)words.size() + 64;
        gRecFlags = 0;
        gRecPosition = 0;
        gRecState = rst_REPLAYING;
    }
    static void Frame() { app_GameFrame(); }
};

TEST_F(MainLoopTest, ModeIndexIsTheLowestSetBit)
{
    // With several bits set the lowest one decides: 0xA00 has bits 9 and 11 and gives 9. Bit 16 is
    // expected to give 15, the highest index used here, whose key mask lets nothing through.
    const struct {
        u32 mode;
        int index;
        u16 mask;
    } cases[] = {
        { 0x40001, 0, 0xFFFF }, { 0x801, 0, 0xFFFF },  { 0x800, 11, 0x0FFC },  { 0xA00, 9, 0x0FFF },
        { 0x1040, 6, 0x0FFF },  { 0x2040, 6, 0x0FFF }, { 0x4000, 14, 0xFFFF }, { 0x810, 4, 0xFFFC },
        { 0x400, 10, 0xFFFC },  { 0x10000, 15, 0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app_ModeIndex(c.mode), c.index) << std::hex << c.mode;
        EXPECT_EQ(gModeKeyMask[app_ModeIndex(c.mode)], c.mask) << std::hex << c.mode;
    }
}

TEST_F(MainLoopTest, AModeChangeAppliesTheModesRepeatAndKeyMaps)
{
    const struct {
        u32 mode;
        bool repeat;
        bool fixedMaps;
    } cases[] = {
        { 0x40001, true, true },    // start menu
        { 0x0A00, true, true },     // load/save over play
        { 0x0004, true, true },     // key configuration
        { 0x0840, true, false },    // in-game menu
        { 0x0800, false, false },   // plain play
        { 0x0810, false, false },   // conversation
        { 0x4800, false, false },   // dying
    };
    Feed({ 0 });
    for (const auto& c : cases) {
        // No mode used here has all bits set, so this value makes the frame treat the mode as new
        // and apply its settings.
        gModeSeen = 0xFFFFFFFF;
        gGameMode = c.mode;
        // Both maps are cleared beforehand, so a menu map found after the frame was set by that
        // frame and is not left over from the previous case.
        dx_SetKeyMap(nullptr);
        app_SetMouseButtonMap(nullptr);
        Frame();
        EXPECT_EQ(gModeSeen, c.mode);
        EXPECT_EQ(gDxInput.repeatTable != nullptr, c.repeat) << std::hex << c.mode;
        if (c.repeat) {
            EXPECT_EQ(gDxInput.repeatTable, &gMenuKeyRepeat);
        }
        // Compared in both directions: modes without fixed maps must not end up with the menu
        // ones. The in-game menu repeats keys like the others but does not use the fixed maps.
        EXPECT_EQ(gDxInput.keyMap == gMenuKeyMap, c.fixedMaps) << std::hex << c.mode;
        EXPECT_EQ(gMouseButtonMap == gMenuMouseMap, c.fixedMaps) << std::hex << c.mode;
    }
}

TEST_F(MainLoopTest, InputIsSuppressedForOneFrameOnAModeChange)
{
    Feed({ in_ACTION, in_ACTION, in_ACTION });
    Frame();
    EXPECT_EQ(gInputWord, in_ACTION);
    // Only the mode itself is written, not the copy the loop compares it with, so the next frame
    // sees a change. That frame reads zero although the replay still holds the action key.
    gGameMode = mode_PLAY | mode_LIFT;
    Frame();
    EXPECT_EQ(gInputWord, 0u);
    Frame();
    EXPECT_EQ(gInputWord, in_ACTION);
}

TEST_F(MainLoopTest, APauseListClosedWithoutAPlayFrameLeavesNoMenuKeysInPlay)
{
    // Quit to the start menu: the list closed (pause bit 0 cleared) and no play frame followed.
    gPauseWord = 0;
    gPauseListOpen = 1;
    gModeSeen = 0xFFFFFFFF;   // the change into play
    dx_SetKeyMap(nullptr);
    Feed({ 0 });
    Frame();
    EXPECT_NE(gDxInput.keyMap, gMenuKeyMap);
    // The frame also has to clear the open flag, or the list would still count as open after play
    // has resumed.
    EXPECT_EQ(gPauseListOpen, 0u);
}

TEST_F(MainLoopTest, ControlLocksRebuildTheLockedBitsFromTheirReasons)
{
    // Several reasons can lock the same bits, so the result must come from the reasons that
    // remain. Reasons 0x2010 less 0x10 still give 0x0C because 0x2000 asks for it too, while 0x50
    // less 0x40 loses just 0x100. Simply clearing the bits of the removed reason would unlock too
    // much.
    const struct {
        u32 lock, unlock;
        u16 bits;
    } cases[] = {
        { 0x40, 0, 0x10C }, { 0x10, 0, 0x0C },    { 0x2000, 0, 0x0C },    { 0x1, 0, 0 },
        { 0x50, 0, 0x10C }, { 0x50, 0x40, 0x0C }, { 0x2010, 0x10, 0x0C }, { 0x2010, 0x2010, 0 },
    };
    for (const auto& c : cases) {
        // Drops the reasons of the previous case, which would otherwise add their bits to this
        // one.
        app_UnlockControls(0xFFFFFFFF);
        app_LockControls(c.lock);
        app_UnlockControls(c.unlock);
        EXPECT_EQ(gLockedInputBits, c.bits) << std::hex << c.lock << " less " << c.unlock;
    }
}

TEST_F(MainLoopTest, LockedBitsNeverReachTheFrame)
{
    app_LockControls(0x10);
    Feed({ in_QUESTLOG | in_MAP | in_ACTION });
    Frame();
    // The locked keys are taken out of the word and the others pass. The unchanged mode below
    // shows that no screen opened before the bits were removed.
    EXPECT_EQ(gInputWord, in_ACTION);
    EXPECT_EQ(gGameMode, mode_PLAY);
    app_UnlockControls(0x10);
}

TEST_F(MainLoopTest, QuestLogOpensInPlainPlayAndAnyKeyButADirectionClosesIt)
{
    // One word for each frame: the first opens the log, the second passes during the mode change,
    // the direction key leaves the log open and the action key closes it.
    Feed({ in_QUESTLOG, 0, in_UP, in_ACTION });
    Frame();
    EXPECT_EQ(gGameMode, mode_PLAY | mode_QUESTLOG);
    EXPECT_EQ(gPauseWord, 2u);
    Frame();   // the new mode's settings; the key is not seen again
    Frame();
    EXPECT_EQ(gGameMode, mode_PLAY | mode_QUESTLOG);
    Frame();
    EXPECT_EQ(gGameMode, mode_PLAY);
    EXPECT_EQ(gPauseWord, 0u);
    // The key that closed the log is used up, so the same press does not also act in play.
    EXPECT_EQ(gInputWord, 0u);
}

TEST_F(MainLoopTest, ScreenKeysDoNothingOutsidePlainPlayOrWithoutAMapScreen)
{
    const struct {
        u32 mode;
        u32 key;
    } cases[] = {
        { mode_PLAY, in_MAP },                // the map has no map screen
        { mode_CONVERSATION, in_QUESTLOG },   // conversations and sequences replace play
        { mode_SEQUENCE, in_MAP },
        { mode_PLAY | mode_STARTMENU, in_QUESTLOG },
    };
    for (const auto& c : cases) {
        // The mode is set without a transition. Otherwise the frame would suppress its input, and
        // the key would do nothing for the wrong reason.
        SetMode(c.mode);
        Feed({ c.key });
        Frame();
        // The conversation bit itself follows the open text boxes (none here).
        EXPECT_EQ(gGameMode, c.mode & ~mode_CONVERSATION) << std::hex << c.mode;
    }
}

TEST_F(MainLoopTest, PauseKeyTogglesThePauseListInPlainPlay)
{
    // The third word holds the action key as well, so the list must close on the pause bit even
    // when another key is down.
    Feed({ in_PAUSE, 0, in_PAUSE | in_ACTION });
    Frame();
    EXPECT_EQ(gPauseWord, 1u);
    EXPECT_EQ(gPauseListOpen, 1u);
    Frame();
    EXPECT_EQ(gDxInput.keyMap, gMenuKeyMap);   // the open list reads the fixed menu keys
    Frame();
    EXPECT_EQ(gPauseWord, 0u);
    EXPECT_EQ(gPauseListOpen, 0u);
}

TEST_F(MainLoopTest, PauseOutsidePlainPlayActsAsTheMenuKey)
{
    // The options screen is set up as if opened from play, with pause value 2. The pause key must
    // close it and clear that value, not open the pause list on top.
    SetMode(mode_OPTIONS);
    gPauseWord = 2;
    Feed({ in_PAUSE });
    Frame();
    EXPECT_EQ(gGameMode, mode_PLAY);
    EXPECT_EQ(gPauseWord, 0u);
}

TEST_F(MainLoopTest, PlayTimeGrowsOnlyInPlainPlayWithNothingHeld)
{
    const struct {
        u32 mode;
        u32 pause;
        u32 grows;
    } cases[] = {
        { mode_PLAY, 0, 128 },   { mode_PLAY, 2, 0 }, { mode_CONVERSATION, 0, 0 },
        { mode_SEQUENCE, 0, 0 }, { mode_MENU, 0, 0 },
    };
    Feed({ 0 });
    for (const auto& c : cases) {
        SetMode(c.mode);
        gPauseWord = c.pause;
        // Starts from a value other than zero in each case, so a frame that reset the time would
        // not pass for one that left it alone. Plain play without a pause goes from 1000 to 1128.
        gGameState->playTime = 1000;
        Frame();
        EXPECT_EQ(gGameState->playTime, 1000 + c.grows) << std::hex << c.mode;
    }
}

TEST_F(MainLoopTest, SavePossibleOnlyWhenAllowedAndNoDelayedCallRuns)
{
    const struct {
        int allowed;
        int running;
        u32 possible;
    } cases[] = {
        { 1, 0, 1 },
        { 1, 1, 0 },
        { 0, 0, 0 },
    };
    for (const auto& c : cases) {
        gDelayedCallsRunning = c.running;
        // The return value repeats the permission that was passed in, while gSavePossible also
        // takes running calls into account. In the second case the two differ: 1 is returned but
        // saving is not possible.
        EXPECT_EQ(app_SetSaveAllowed(c.allowed), c.allowed);
        EXPECT_EQ(gSavePossible, c.possible);
    }
}

TEST_F(MainLoopTest, QuickSaveIsWrittenThreeFramesAfterTheKey)
{
    Feed({ 0 });
    // Sets the countdown directly in place of the key press. Two frames pass without a file and
    // the third writes it.
    gThumbnailCountdown = THUMBNAIL_COUNTDOWN;
    Frame();
    Frame();
    bool exists = true;
    ReadGame("Saves\\QHN_10.QHS", &exists);
    EXPECT_FALSE(exists);
    Frame();
    Bytes save = ReadGame("Saves\\QHN_10.QHS", &exists);
    ASSERT_TRUE(exists);
    ASSERT_EQ(save.size(), (size_t)GAME_STATE_SIZE);
    // The save begins with a quarter of the screen's width and height, one byte each. A 640 by 480
    // screen would give 160 and 120, while a width of 1024 would give 256 and no longer fit in the
    // byte.
    EXPECT_EQ(save[0], gScreenWidth / 4);
    EXPECT_EQ(save[1], gScreenHeight / 4);
}

TEST_F(MainLoopTest, PauseListChoicesOpenTheirScreens)
{
    const struct {
        int item;
        u32 mode;
        u32 pause;
    } cases[] = {
        { 0, mode_PLAY, 0 },
        { 1, mode_OPTIONS, 2 },
        { 2, mode_KEYCONFIG, 2 },
    };
    for (const auto& c : cases) {
        SetMode(mode_PLAY);
        gPauseWord = 0;
        app_PauseListSelect(c.item);
        EXPECT_EQ(gGameMode, c.mode) << c.item;
        EXPECT_EQ(gPauseWord, c.pause) << c.item;
        // A choice also marks the mode as unseen, so the next frame applies the mode's settings
        // again. This matters for the first item, where the mode stays plain play and no change
        // would be noticed.
        EXPECT_EQ(gModeSeen, 0xFFFFFFFFu) << c.item;
    }
}

TEST_F(MainLoopTest, AfterDeathOpensTheLoadSaveMenuOverPlay)
{
    SetMode(mode_PLAY | mode_AFTERDEATH);
    Feed({ 0 });
    Frame();
    // The after-death bit has to go in the same frame that opens the menu. If it stayed, the menu
    // would be opened again on the following frames.
    EXPECT_EQ(gGameMode, mode_LOADSAVE | mode_PLAY);
}

TEST_F(MainLoopTest, AFrameThatChangesTheMapRunsNothingOfThePlayFrame)
{
    // The reload builds the map in the main pool, so the pool is set up here before the frame
    // runs.
    lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
    Feed({ 0, 0 });
    gGameState->playTime = 1000;
    gForceMapReload = 1;
    u32 frames = gFrameCounter;
    Frame();
    EXPECT_EQ(gForceMapReload, 0u);   // the map was rebuilt in this frame
    EXPECT_EQ(gGameState->playTime, 1000u);
    EXPECT_EQ(gFrameCounter, frames + 1);   // the end of the frame still ran
    Frame();
    // The next frame is an ordinary play frame again and adds its 128, so the reload held back the
    // clock for one frame only.
    EXPECT_EQ(gGameState->playTime, 1128u);
    // The reload filled the pool with a level and may have created objects, so both are dropped
    // before the next test.
    lev_FreeBlob();
    obj_ResetAll();
}

TEST_F(MainLoopTest, AnInactiveWindowRunsNothing)
{
    gAppActive = 0;
    u32 frames = gFrameCounter;
    gGameState->playTime = 5;
    Feed({ 0 });
    Frame();
    // The frame returns before its end as well as before play: unlike in the map change above,
    // even the frame counter stands still.
    EXPECT_EQ(gFrameCounter, frames);
    EXPECT_EQ(gGameState->playTime, 5u);
}

}   // namespace
