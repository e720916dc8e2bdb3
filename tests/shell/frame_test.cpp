// Frame timing: the step from measured milliseconds, the sleeps of short frames, the game speed,
// the clamp of long frames, the fixed step of replays, and the screenshot numbering.
#include "shell/frame.h"

#include <cstring>
#include <filesystem>

#include "hero/hero.h"
#include "render/texture.h"
#include "shell/app.h"
#include "shell/mainloop.h"
#include "shell/recorder.h"
#include "shell/settings.h"
#include "ui/font.h"
#include "tests/shell/shell_fixture.h"
#include "world/object.h"

namespace {

// Most tests here feed chosen frame times straight into app_StepFrameTimer, so their results do
// not depend on the clock. Timer, speed, step and recorder are globals, so each test starts from
// an empty history, speed 1 and a stopped recorder.
class FrameTimingTest : public ShellFolderTest {
protected:
    void SetUp() override
    {
        ShellFolderTest::SetUp();
        gFrameTimer = FrameTimer{};
        gGameSpeed = 1.0f;
        gFrameStep = 4096;
        rec_Stop();
    }
    void TearDown() override
    {
        gGameSpeed = 1.0f;
        // The replay test leaves four recorded frames in gRecCount; they are dropped here so that
        // no later test finds them.
        rec_Stop();
        gRecCount = 0;
        ShellFolderTest::TearDown();
    }
    static void Frames(int count, i64 ms)
    {
        for (int i = 0; i < count; i++) app_StepFrameTimer(ms);
    }
};

struct StepCase {
    i64 ms;
    float speed;
    i32 step;
};

TEST_F(FrameTimingTest, SixteenEqualFramesGiveTheirStepScaledAndClamped)
{
    const StepCase cases[] = {
        { 33, 1.0f, 4055 }, { 34, 1.0f, 4178 },  { 34, 2.0f, 8192 },   // 8356 clamped
        { 34, 0.1f, 512 },                                             // 417 clamped
        { 50, 1.0f, 6144 }, { 100, 1.0f, 8192 },                       // each raw step clamped before the average
        { 0, 1.0f, 512 },
    };
    for (const StepCase& c : cases) {
        gFrameTimer = FrameTimer{};
        gGameSpeed = c.speed;
        // The fresh history holds zeros, so it must be filled completely before the average equals
        // the step of a single frame. With 34 ms it then holds 4178 sixteen times, and only the
        // speed factor and the final limits of 512 and 8192 can change the result.
        Frames(FRAME_HISTORY, c.ms);
        EXPECT_EQ(gFrameStep, c.step) << c.ms << " ms at speed " << c.speed;
    }
}

// The expected sleeps match 1024 / raw rounded down, with 0 for a raw step of 0: 1024 / 122 gives
// 8, 1024 / 368 gives 2, and from 1106 on the quotient is 0. The rows share one timer, so the
// sleep must depend on the frame just given and not on the history.
TEST_F(FrameTimingTest, OnlyFramesFasterThan120HzSleep)
{
    const struct {
        i64 ms;
        i32 raw;
        int sleep;
    } cases[] = {
        { 0, 0, 0 },   { 1, 122, 8 }, { 2, 245, 4 },  { 3, 368, 2 },   { 4, 491, 2 },
        { 5, 614, 1 }, { 8, 983, 1 }, { 9, 1106, 0 }, { 10, 1228, 0 }, { 33, 4055, 0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app_StepFrameTimer(c.ms), c.sleep) << c.ms << " ms";
        EXPECT_EQ(gFrameTimer.raw, c.raw) << c.ms << " ms";
    }
}

// The raw step keeps the full 245784, but the history takes it as 8192, so the average only rises
// to (60825 + 8192) / 16 = 4313. The stall stays in the ring for fifteen more frames, and the
// sixteenth overwrites it.
TEST_F(FrameTimingTest, ATwoSecondStallCountsAsOneClampedFrame)
{
    Frames(FRAME_HISTORY, 33);
    ASSERT_EQ(gFrameStep, 4055);
    app_StepFrameTimer(2000);
    EXPECT_EQ(gFrameTimer.raw, 245784);
    EXPECT_EQ(gFrameStep, (15 * 4055 + 8192) / 16);
    Frames(FRAME_HISTORY - 1, 33);
    EXPECT_EQ(gFrameStep, (15 * 4055 + 8192) / 16);   // still in the history
    Frames(1, 33);
    EXPECT_EQ(gFrameStep, 4055);
}

// With the previous reading at 0 the measured gap is long, so a step of exactly 4096 shows that
// the measurement was overruled. The last part repeats the long gap with the recorder stopped, to
// show that the step follows the clock again.
TEST_F(FrameTimingTest, ReplayAndRecordingFixTheStep)
{
    app_InitFrameTimer();
    gRecCount = 4;
    rec_StartReplay();
    ASSERT_EQ(gRecState, rst_REPLAYING);
    gFrameTimer.previous = 0;   // a reading long ago
    app_MeasureFrame();
    EXPECT_EQ(gFrameStep, 4096);
    rec_Stop();
    rec_StartRecording();
    app_MeasureFrame();
    EXPECT_EQ(gFrameStep, 4096);
    rec_Stop();
    gFrameTimer.previous = 0;
    app_MeasureFrame();
    EXPECT_NE(gFrameStep, 4096);
}

// Sixteen frames of 100 ms fill the history with 8192. After the reset all entries must be equal
// and below that, so nothing of the slow frames is left to pull on the average.
TEST_F(FrameTimingTest, ResetFillsTheHistoryWithTheCurrentStep)
{
    Frames(FRAME_HISTORY, 100);
    app_InitFrameTimer();
    app_ResetFrameTimer();
    EXPECT_EQ(gFrameTimer.writeIndex, 0);
    for (i32 h : gFrameTimer.history) EXPECT_EQ(h, gFrameTimer.history[0]);
    EXPECT_LT(gFrameTimer.history[0], 8192);
}

// Only the shared counter is checked: each call moves it on by one, from 7 to 9.
TEST_F(FrameTimingTest, RecordShotsAreNumberedInTurn)
{
    gScreenshotNumber = 7;
    app_SaveRecordShot("C:\\QH_RECORD\\QH");
    app_SaveRecordShot("C:\\QH_RECORD\\QH");
    EXPECT_EQ(gScreenshotNumber, 9u);
}

// Runs whole frames through app_PresentFrame with simulated mouse buttons. The frame compares the
// buttons with those of the frame before, so that memory has to be emptied between tests.
class FramePresentTest : public FrameTimingTest {
protected:
    void SetUp() override
    {
        FrameTimingTest::SetUp();
        savedWord_ = gSettingsWord;
        gSettingsWord = MOUSE_ON | MOUSE_WHEEL;
        gAppActive = 1;
        gQuitRequested = 0;
        gGameMode = mode_MENU;
        gMouseButtons = 0;
        gHeroObject = nullptr;
        Present();   // forget the buttons of earlier tests,
        Present();   // and their release
    }
    void TearDown() override
    {
        gSettingsWord = savedWord_;
        gMouseButtons = 0;
        // A test may have pointed this at a hero on its own stack, which is gone by now, so it
        // must be cleared before the Present below.
        gHeroObject = nullptr;
        gGameMode = mode_PLAY;
        Present();
        FrameTimingTest::TearDown();
    }
    // Runs one frame with the given buttons down and returns its input word: presses in the low 16
    // bits, releases in the high 16. Successive calls are successive frames, so the result also
    // depends on the call before.
    static u32 Present(u16 held = 0)
    {
        gMouseButtons = held;
        app_PresentFrame();
        return gMouseInputWord;
    }
    u32 savedWord_ = 0;
};

TEST_F(FramePresentTest, MouseWordHoldsPressesAndReleasesOfTheFrame)
{
    EXPECT_EQ(Present(in_ACTION), in_ACTION);
    EXPECT_EQ(Present(in_ACTION), 0u);
    EXPECT_EQ(Present(0), in_ACTION << 16);
    EXPECT_EQ(Present(in_UP), in_UP);
    EXPECT_EQ(Present(in_UP), 0u);   // outside plain play a held walk button is one press
    gGameMode = mode_PLAY;
    // in_UP is still down from the frame before, yet it is reported again, while in_ACTION shows
    // up only because it is newly pressed.
    EXPECT_EQ(Present(in_UP | in_ACTION), in_UP | in_ACTION);
    EXPECT_EQ(Present(in_UP | in_ACTION), in_UP);   // in plain play walking counts as held
}

// The walk button is dropped while the pointer is near the hero, but the action button still gets
// through. The radius depends on the frame before: 35 pixels off counts as near after a near frame
// and as away after a far one, which keeps the state from flickering at the border.
TEST_F(FramePresentTest, ClickingOnTheHeroDoesNotWalk)
{
    GameObject hero{};
    hero.screen[0] = 320;
    hero.screen[1] = 240;
    gHeroObject = &hero;
    gGameMode = mode_PLAY;
    gMousePos[0] = 340;   // 20 pixels off: inside the radius of 24
    gMousePos[1] = 250;
    EXPECT_EQ(Present(in_MOUSEWALK | in_ACTION), in_ACTION);
    gMousePos[0] = 355;   // 35 off: inside the widened radius of 40 once near
    EXPECT_EQ(Present(in_MOUSEWALK | in_ACTION), 0u);
    gMousePos[0] = 400;
    // The shift binds tighter than the bitwise or, so this is walking held plus the release of
    // in_ACTION.
    EXPECT_EQ(Present(in_MOUSEWALK), in_MOUSEWALK | in_ACTION << 16);
    gMousePos[0] = 355;   // back to 24 after leaving
    EXPECT_EQ(Present(in_MOUSEWALK), in_MOUSEWALK);
}

// The frame frees the glyph cells; text drawn again expands into the same cells, unchanged.
TEST_F(FramePresentTest, TheSameTextDrawnAgainUploadsNoPage)
{
    AsianFont& f = gAsianFont;
    // Fills the table that turns a glyph byte into eight pixels, lowest bit first: 0x81 becomes 1
    // 0 0 0 0 0 0 1 and 0x18 becomes 0 0 0 1 1 0 0 0.
    for (int b = 0; b < 256; b++)
        for (int k = 0; k < 8; k++) f.bitExpand[b][k] = u8((b >> k) & 1);
    f.count = 2;
    f.codes[0] = 'A';
    f.codes[1] = 'B';
    for (int i = 0; i < 32; i++) {
        f.glyphs[0][i] = 0x81;
        f.glyphs[1][i] = 0x18;
    }
    std::memset(f.cache, 0, sizeof f.cache);
    std::memset(gGlyphPagePixels, 0, sizeof gGlyphPagePixels);
    EXPECT_EQ(app_CacheGlyph('A'), 0);
    EXPECT_EQ(app_CacheGlyph('B'), 1);
    EXPECT_EQ(f.pageChanged, 1);
    Present();
    EXPECT_EQ(f.pageChanged, 0);
    EXPECT_EQ(app_CacheGlyph('A'), 0);   // the next frame: the same cells, the same pixels
    EXPECT_EQ(app_CacheGlyph('B'), 1);
    EXPECT_EQ(f.pageChanged, 0);
    Present();
    EXPECT_EQ(app_CacheGlyph('B'), 0);   // the other order: both cells change
    EXPECT_EQ(f.pageChanged, 1);
    // Cell 0 now holds 'B', whose first byte 0x18 sets pixel 3 and clears pixel 0; with 'A' it was
    // the other way round.
    EXPECT_EQ(gGlyphPagePixels[3], 1);
    EXPECT_EQ(gGlyphPagePixels[0], 0);
    Present();
    // The font is global, so the two made-up glyphs and their cached cells are taken out again.
    f.count = 0;
    std::memset(f.cache, 0, sizeof f.cache);
}

// The button held during the inactive frame must not be remembered as already down, or the next
// active frame would report no press.
TEST_F(FramePresentTest, AnInactiveWindowOnlyMeasures)
{
    gAppActive = 0;
    EXPECT_EQ(Present(in_ACTION), 0u);
    gAppActive = 1;
    EXPECT_EQ(Present(in_ACTION), in_ACTION);
}

}   // namespace
