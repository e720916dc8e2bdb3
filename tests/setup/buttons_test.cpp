// tests/setup/buttons_test.cpp — the state rules and the mouse: hover, press, release, drag.
#include "tests/setup/setup_fixture.h"

#include <cstring>

#include "foundation/bytes.h"

// Runs the set-up window over scripted mouse input and checks the outcome in two places: the
// program's globals (button flags, settings record, chosen provider) and the window's pixels, held
// against the skin bitmaps. A script is a list of steps, and Run hands one step to the message
// loop per idle moment, then returns the window if it is still open. A test that needs a second
// run calls TearDown and SetUp in between, so the run starts with new folders and default fakes.
// The depth test opens no window: it puts a device list of its own into the globals and calls the
// rule functions directly.
constexpr int SAVE_X = 325, SAVE_Y = 427, CANCEL_X = 489, CANCEL_Y = 427;
constexpr int PROVIDER_NEXT_X = 518, PROVIDER_NEXT_Y = 282, EAX_X = 165, EAX_Y = 335;
constexpr int DEFAULTS_X = 325, DEFAULTS_Y = 407;

// The window's pixels of a rectangle equal those of a skin bitmap (of its own size at most).
static int SameAsBitmap(HWND window, const SkinButton& b, WORD id)
{
    int w = 0, h = 0;
    const DWORD* px = w32_GetWindowPixels(window, &w, &h);
    HBITMAP bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(id));
    BITMAP info{};
    // With no pixels or no bitmap size there is nothing to compare; the answer has to be
    // "different", since loops over a zero size would end with same still 1.
    if (!px || !GetObjectA(bitmap, sizeof info, &info)) return 0;
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bitmap);
    int same = 1;
    for (int y = 0; y < std::min<int>(b.height, info.bmHeight); y++)
        for (int x = 0; x < std::min<int>(b.width, info.bmWidth); x++) {
            COLORREF c = GetPixel(mem, x, y);
            // GetPixel returns red in the lowest byte, the window keeps it in bits 16 to 23, so
            // red and blue change places: 0x336699 from the bitmap becomes 0x996633. The top byte
            // of want is 0 and must be 0 in the window too.
            DWORD want = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
            // The row step is the window's width, not the button's, because px covers the whole
            // window.
            if (px[(b.y + y) * w + b.x + x] != want) same = 0;
        }
    // A bitmap cannot be deleted while it is selected into a device context, so the old object
    // goes back before the two deletions.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bitmap);
    return same;
}

// Window pixels of a rectangle that differ from the background bitmap.
static int InkIn(HWND window, RECT r)
{
    int w = 0, h = 0;
    const DWORD* px = w32_GetWindowPixels(window, &w, &h);
    HBITMAP bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(142));
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bitmap);
    int ink = 0;
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++) {
            // Background and window share their origin, so the same x and y serve both. The
            // rectangle must lie inside both, as nothing here clips it.
            COLORREF c = GetPixel(mem, x, y);
            // The comparison counts as 0 or 1, so ink ends as the number of changed pixels.
            ink += px[y * w + x] != (((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
        }
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bitmap);
    return ink;
}

TEST_F(SetupTest, NextProviderShowsItsNameAndReplacesTheClassText)
{
    UseFakeSound({ "Creative Labs EAX 2 (TM)", "DirectSound3D 7+ Software - Pan and Volume" });
    // An empty script quits at the first idle moment, which leaves the window as it looks on
    // opening.
    SetupRun first = Run({});
    ASSERT_NE(first.window, nullptr);
    const RECT classText = { 123, 350, 523, 398 };
    int before = InkIn(first.window, classText);
    // Shows that the rectangle holds a text at the start, so there is something for the next
    // provider's text to replace.
    EXPECT_GT(before, 0);
    TearDown();
    SetUp();
    // Has to follow SetUp, which installs a list of its own and would overwrite this one.
    UseFakeSound({ "Creative Labs EAX 2 (TM)", "DirectSound3D 7+ Software - Pan and Volume" });
    std::vector<std::vector<SDL_Event>> script;
    Click(script, PROVIDER_NEXT_X, PROVIDER_NEXT_Y);
    SetupRun run = Run(script);
    ASSERT_NE(run.window, nullptr);
    // The EAX provider ranks first and is the starting choice at index 0; one step forward reaches
    // index 1.
    EXPECT_EQ(gCurrentProvider, 1);
    ASSERT_NE(gChosenProvider, nullptr);
    EXPECT_STREQ(gChosenProvider->name, "DirectSound3D 7+ Software - Pan and Volume");
    // The EAX box is disabled for a provider without EAX: its disabled image, the label's too.
    EXPECT_TRUE(gSkinButtons[btn_EAX].flags & sbf_DISABLED);
    EXPECT_TRUE(SameAsBitmap(run.window, gSkinButtons[btn_EAX], 157));
    EXPECT_TRUE(SameAsBitmap(run.window, gSkinButtons[btn_EAX_LABEL], 158));
    // The new class text is drawn alone: what the same text draws on a clean background.
    int w = 0, h = 0;
    const DWORD* px = w32_GetWindowPixels(run.window, &w, &h);
    // A copy is needed because the lines below draw into the same window, and px would no longer
    // show what the program drew.
    std::vector<DWORD> after(px, px + w * h);
    HDC dc = GetDC(run.window);
    HBITMAP bg = LoadBitmapA(nullptr, MAKEINTRESOURCEA(142));
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bg);
    // Wipes exactly the classText rectangle: 523 - 123 = 400 wide, 398 - 350 = 48 high.
    BitBlt(dc, 123, 350, 400, 48, mem, 123, 350, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bg);
    // Without this, DrawText would fill the boxes behind the letters and cover the background just
    // restored.
    SetBkMode(dc, TRANSPARENT);
    LOGFONTA lf{};
    // Height, weight, colour, text and alignment flags must agree with the program's own drawing;
    // a change to one of them there makes the pixel count below non-zero.
    lf.lfHeight = 17;
    lf.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectA(&lf);
    SelectObject(dc, font);
    SetTextColor(dc, SETUP_TEXT_COLOUR);
    RECT r = classText;
    DrawTextA(dc, "Software 2D sound.\nFor slow and fast computers alike.", -1, &r,
              DT_CENTER | DT_NOCLIP | DT_NOPREFIX);
    ReleaseDC(run.window, dc);
    DeleteObject(font);
    px = w32_GetWindowPixels(run.window, &w, &h);
    int differ = 0;
    for (int y = classText.top; y < classText.bottom; y++)
        for (int x = classText.left; x < classText.right; x++) differ += after[size_t(y * w + x)] != px[y * w + x];
    // A pixel left over from the first provider's text would differ here, so zero also proves that
    // the old text was erased.
    EXPECT_EQ(differ, 0);
}

TEST_F(SetupTest, EaxBoxTogglesAndKeepsItsLabel)
{
    std::vector<std::vector<SDL_Event>> script;
    Click(script, EAX_X, EAX_Y);
    SetupRun run = Run(script);
    ASSERT_NE(run.window, nullptr);
    EXPECT_EQ(gSettingsRecord.soundFlags & sfl_EAX_ON, 0u);   // the best (EAX) provider started it on
    // The switch in the record and the look of the box are separate state; one click has to change
    // both.
    EXPECT_FALSE(gSkinButtons[btn_EAX].flags & sbf_SELECTED);
    EXPECT_TRUE(SameAsBitmap(run.window, gSkinButtons[btn_EAX], 144));
    EXPECT_TRUE(SameAsBitmap(run.window, gSkinButtons[btn_EAX_LABEL], 159));
}

TEST_F(SetupTest, PressOnSaveMovedAwayAndReleasedSavesNothing)
{
    std::vector<std::vector<SDL_Event>> script = {
        { Move(SAVE_X, SAVE_Y) },
        { Press(SAVE_X, SAVE_Y) },
        { Move(SAVE_X - 100, SAVE_Y - 60, 1) },
        { Release(SAVE_X - 100, SAVE_Y - 60) },
    };
    SetupRun run = Run(script);
    ASSERT_NE(run.window, nullptr);
    // SetUp made a new, empty user folder, so an empty result means that nothing was written.
    EXPECT_TRUE(SettingsFile().empty());
    EXPECT_EQ(gPressedButton, nullptr);
    // A release gives the permission to press back even when it happens away from the button that
    // was pressed.
    EXPECT_EQ(gPressAllowed, 1);
    // The button must return to its plain image, not keep the pressed one (154) that the next test
    // expects.
    EXPECT_TRUE(SameAsBitmap(run.window, gSkinButtons[btn_SAVE], 155));
}

TEST_F(SetupTest, PressOnSaveShowsItsSelectedImage)
{
    // The script stops without a release, so the button is still held down when the pixels are
    // read.
    std::vector<std::vector<SDL_Event>> script = { { Move(SAVE_X, SAVE_Y) }, { Press(SAVE_X, SAVE_Y) } };
    SetupRun run = Run(script);
    ASSERT_NE(run.window, nullptr);
    EXPECT_TRUE(SameAsBitmap(run.window, gSkinButtons[btn_SAVE], 154));
}

TEST_F(SetupTest, PressOutsideTheInnerAreaDragsTheWindow)
{
    RECT before{}, after{};
    std::vector<std::vector<SDL_Event>> script = {
        { Move(50, 50) },    { Press(50, 50) },  { Move(80, 70, 1) },   // the window follows: +30, +20
        { Move(60, 55, 1) },   // the same pointer, 10 and 5 further, over the moved window
        { Release(60, 55) }, { Move(120, 120) },
    };
    SetupRun run = Run(script);
    ASSERT_NE(run.window, nullptr);
    RECT area;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    // The window opens centred in the work area: with right 1920 and bottom 1080 its corner is at
    // (640, 300).
    before = RECT{ (area.right - 640) / 2, (area.bottom - 480) / 2, 0, 0 };
    GetWindowRect(run.window, &after);
    // Mouse positions are relative to the window, which has already moved by the second step. The
    // first move adds 80 - 50 = 30 and 70 - 50 = 20, the second 60 - 50 = 10 and 55 - 50 = 5,
    // together 40 and 25. The move after the release must add nothing.
    EXPECT_EQ(after.left, before.left + 40);
    EXPECT_EQ(after.top, before.top + 25);
    // The window was moved, not resized.
    EXPECT_EQ(after.right - after.left, 640);
    EXPECT_EQ(gPressAllowed, 1);   // a drag is no press
}

TEST_F(SetupTest, PressOnNoButtonNeedsAReleaseBeforeTheNextPress)
{
    std::vector<std::vector<SDL_Event>> script = {
        { Move(300, 300) },
        { Press(300, 300) },
        { Move(CANCEL_X, CANCEL_Y, 1) },
        { Press(CANCEL_X, CANCEL_Y) },   // refused: no release since the last press
        { Release(CANCEL_X, CANCEL_Y) },
    };
    SetupRun run = Run(script);
    EXPECT_NE(run.window, nullptr);   // cancel was never pressed
    EXPECT_EQ(gPressAllowed, 1);
    TearDown();
    SetUp();
    // The pointer already rests on Cancel from the earlier steps, so the second press needs no
    // move before it. The refused press is played again first, which shows that its release is
    // what makes the next one count.
    script.push_back({ Press(CANCEL_X, CANCEL_Y) });
    script.push_back({ Release(CANCEL_X, CANCEL_Y) });
    run = Run(script);
    EXPECT_EQ(run.window, nullptr);   // after the release the next press counts
}

TEST_F(SetupTest, PressOnTheSelectedRadioButtonDoesNothing)
{
    // The point lies on the 32-bit button, which is already selected because the depth starts at
    // 32.
    std::vector<std::vector<SDL_Event>> script = { { Move(335, 190) }, { Press(335, 190) } };
    SetupRun run = Run(script);
    ASSERT_NE(run.window, nullptr);
    EXPECT_EQ(gPressedButton, nullptr);
    EXPECT_FALSE(gSkinButtons[btn_DEPTH32].flags & sbf_PRESSED);
}

TEST_F(SetupTest, SixteenBitRadioThenDefaults)
{
    std::vector<std::vector<SDL_Event>> script;
    Click(script, 160, 190);
    Click(script, EAX_X, EAX_Y);
    SetupRun run = Run(script);
    ASSERT_NE(run.window, nullptr);
    EXPECT_EQ(gSettingsRecord.colourDepth, 16u);
    EXPECT_TRUE(gSkinButtons[btn_DEPTH16].flags & sbf_SELECTED);
    EXPECT_FALSE(gSkinButtons[btn_DEPTH32].flags & sbf_SELECTED);
    EXPECT_TRUE(SameAsBitmap(run.window, gSkinButtons[btn_DEPTH16], 156));
    // The two radio buttons exclude each other, so choosing 16 must also redraw the 32-bit one as
    // unselected.
    EXPECT_TRUE(SameAsBitmap(run.window, gSkinButtons[btn_DEPTH32], 153));
    TearDown();
    SetUp();
    // Added to the same script, so the second run first repeats both clicks and Defaults has a
    // changed depth and a cleared EAX switch to undo.
    Click(script, DEFAULTS_X, DEFAULTS_Y);
    run = Run(script);
    ASSERT_NE(run.window, nullptr);
    EXPECT_EQ(gSettingsRecord.colourDepth, 32u);
    EXPECT_EQ(gSettingsRecord.soundFlags, 0x3u);   // the best provider's flags: EAX checked again
    EXPECT_TRUE(gSkinButtons[btn_EAX].flags & sbf_SELECTED);
    EXPECT_FALSE(gSkinButtons[btn_EAX].flags & sbf_DISABLED);
}

TEST_F(SetupTest, EmptyListsStepNothingAndDefaultsChooseNoProvider)
{
    UseFakeSound({});
    // Must come after UseFakeSound, which replaces the whole fake and would clear it.
    gFakeSound.noOutput = 1;
    ddraw_SetProfile(nullptr);
    // Starts from the default profile, so that the missing 3-D support is the only difference.
    DdrawProfile p = *ddraw_GetProfile();
    p.flags |= ddp_NO3D;
    ddraw_SetProfile(&p);
    std::vector<std::vector<SDL_Event>> script;
    Click(script, 140, 144);   // device back
    Click(script, 518, 144);   // device forward
    Click(script, 140, 282);   // provider back
    Click(script, PROVIDER_NEXT_X, PROVIDER_NEXT_Y);
    Click(script, DEFAULTS_X, DEFAULTS_Y);
    SetupRun run = Run(script);
    ASSERT_NE(run.window, nullptr);
    EXPECT_EQ(gDeviceCount, 0);
    // Stepping back or forward through an empty list must leave the index at 0, neither below it
    // nor past the end.
    EXPECT_EQ(gCurrentDevice, 0);
    EXPECT_EQ(gProviderCount, 0);
    EXPECT_EQ(gChosenProvider, nullptr);
    EXPECT_EQ(gSettingsRecord.soundFlags, 0u);
    EXPECT_EQ(InkIn(run.window, RECT{ 165, 272, 492, 293 }), 0);   // no provider name
}

// One row of the depth table: the device's capabilities and the wanted depth go in, the corrected
// depth and button states come out. There is no selected32, as the test expects it to be the
// opposite of selected16.
struct RuleCase {
    DeviceCaps caps;
    u32 depth;
    u32 becomes;
    int enabled16, enabled32, selected16;
};

TEST_F(SetupTest, DepthFallsBackToWhatTheDeviceRenders)
{
    const DeviceCaps R16 = dxc_RENDER16, R24 = dxc_RENDER24, R32 = dxc_RENDER32;
    // A depth the device renders is kept. Otherwise 16 turns to 24 before 32, 32 to 24 before 16,
    // and 24 to 16 even where 32 is possible. The 32-bit button stands for 24 as well: a device
    // with R24 alone has it enabled and selected. A depth of 8 is left alone when all three are
    // rendered, and also selects that button.
    const RuleCase cases[] = {
        { R16 | R24 | R32, 16, 16, 1, 1, 1 },
        { R16 | R24 | R32, 24, 24, 1, 1, 0 },
        { R16 | R24 | R32, 32, 32, 1, 1, 0 },
        { R24 | R32, 16, 24, 0, 1, 0 },
        { R32, 16, 32, 0, 1, 0 },
        { R16, 32, 16, 1, 0, 1 },
        { R16 | R24, 32, 24, 1, 1, 0 },
        { R16 | R32, 24, 16, 1, 1, 1 },
        { R24, 16, 24, 0, 1, 0 },
        { R16 | R24 | R32, 8, 8, 1, 1, 0 },
    };
    DisplayDevice devices[2] = {};
    devices[0].valid = 1;
    for (const RuleCase& c : cases) {
        devices[0].caps = c.caps;
        gDeviceList = devices;
        gDeviceCount = 1;
        gCurrentDevice = 0;
        // With no provider chosen, the EAX box must come out disabled in every row.
        gChosenProvider = nullptr;
        gSettingsRecord.colourDepth = c.depth;
        // The buttons are reset before the rules run, so that flags from the row before do not
        // decide this one.
        hws_ResetSkinButtons();
        hws_ApplyStateRules();
        EXPECT_EQ(gSettingsRecord.colourDepth, c.becomes) << c.caps << " " << c.depth;
        EXPECT_EQ(!(gSkinButtons[btn_DEPTH16].flags & sbf_DISABLED), c.enabled16) << c.caps;
        EXPECT_EQ(!(gSkinButtons[btn_DEPTH16_LABEL].flags & sbf_DISABLED), c.enabled16) << c.caps;
        EXPECT_EQ(!(gSkinButtons[btn_DEPTH32].flags & sbf_DISABLED), c.enabled32) << c.caps;
        EXPECT_EQ(!(gSkinButtons[btn_DEPTH32_LABEL].flags & sbf_DISABLED), c.enabled32) << c.caps;
        // The double negation turns a flag bit into 0 or 1, which can be compared with the table's
        // value.
        EXPECT_EQ(!!(gSkinButtons[btn_DEPTH16].flags & sbf_SELECTED), c.selected16) << c.caps;
        EXPECT_EQ(!!(gSkinButtons[btn_DEPTH32].flags & sbf_SELECTED), !c.selected16) << c.caps;
        EXPECT_TRUE(gSkinButtons[btn_EAX].flags & sbf_DISABLED);   // no provider chosen
    }
    // The list is a local array, so the global must not keep pointing at it after the test
    // returns.
    gDeviceList = nullptr;
    gDeviceCount = 0;
}
