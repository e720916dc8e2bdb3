/*
 * Starts and stops the platform library with dx_Init and dx_CleanUp and checks the window, cursor,
 * DirectDraw objects, messages and error codes each leaves behind. RecordingHook notes every
 * message that gets past the library's window procedure in gHooked, and Hooked searches that list,
 * so a test clears it just before the step it watches. The fixture gives each test new folders and
 * a reset window system, which keeps the tests independent of their order.
 */
#include "platform/velum.h"

#include "compat/com.h"
#include "compat/d3d.h"
#include "compat/ddraw.h"
#include "platform/device.h"
#include "platform/version.h"
#include "tests/support/temp_folder.h"
#include "tools/tga_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<UINT> gHooked;

// The 0 returned here is also the result that kFilterCases lists for messages that reach the hook.
LRESULT RecordingHook(HWND, UINT msg, WPARAM, LPARAM)
{
    gHooked.push_back(msg);
    return 0;
}

bool Hooked(UINT msg)
{
    for (UINT m : gHooked)
        if (m == msg) return true;
    return false;
}

class VelumTest : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override
    {
        dir = tst_TempFolder("velum");
        ASSERT_FALSE(dir.empty());
        std::filesystem::create_directories(dir / "home");
        std::filesystem::create_directories(dir / "data");
        // Set before any dx_Init, since start-up looks for MATRIX.TGA in the data folder.
        setenv("QUILLHAVEN_HOME", (dir / "home").c_str(), 1);
        setenv("QUILLHAVEN_DATA", (dir / "data").c_str(), 1);
        // A CD path from the surrounding environment must not leak into the tests.
        unsetenv("QUILLHAVEN_CD");
        while (com_InitCount() > 0) CoUninitialize();
        // COM has been wound down to a count of zero by now, which the test for a failing
        // DirectDraw start relies on.
        w32_ResetForTest();
        gHooked.clear();
        // Installed before dx_Init because WM_CREATE is sent while the window is still being
        // created.
        dx_SetMessageHook(RecordingHook);
    }

    void TearDown() override
    {
        // Runs even after a test has cleaned up for itself, so dx_CleanUp has to accept a second
        // call.
        dx_CleanUp();
        dx_SetMessageHook(nullptr);
        w32_ResetForTest();
        std::filesystem::remove_all(dir);
    }
};

TEST_F(VelumTest, NoFlagsCreateNothingAndSucceed)
{
    EXPECT_EQ(dx_Init(0, "Quillhaven (Release)", nullptr, nullptr), 0);
    EXPECT_EQ(dx_GetWindow(), nullptr);
    EXPECT_EQ(w32_GetMainWindow(), nullptr);
    EXPECT_EQ(gDxStartup.ddraw, nullptr);
    EXPECT_EQ(gDxStartup.device, &gDisplayDevices[0]);
}

TEST_F(VelumTest, OwnWindowSeesCreationMessagesThroughTheHook)
{
    ASSERT_EQ(dx_Init(dxf_WINDOWED | dxf_NODOUBLE, "Quillhaven (Release)", nullptr, nullptr), 0);
    HWND w = dx_GetWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Hooked(WM_CREATE));
    EXPECT_TRUE(Hooked(WM_ACTIVATEAPP));
    EXPECT_EQ(w32_HasFocus(w), 1);
    char title[300];
    // The length returned leaves out the terminating zero.
    EXPECT_EQ(GetWindowTextA(w, title, sizeof title), 20);
    EXPECT_STREQ(title, "Quillhaven (Release)");
}

TEST_F(VelumTest, TitleIsCutTo255Characters)
{
    std::string longTitle(300, 'q');
    ASSERT_EQ(dx_Init(dxf_WINDOWED, longTitle.c_str(), nullptr, nullptr), 0);
    // Larger than the title, so the cut at 255 comes from the library and not from this buffer.
    char title[400];
    EXPECT_EQ(GetWindowTextA(dx_GetWindow(), title, sizeof title), 255);
    EXPECT_EQ(std::strlen(gDxStartup.title), 255u);
}

TEST_F(VelumTest, CleanUpDestroysItsOwnWindowAndIsHarmlessTwice)
{
    ASSERT_EQ(dx_Init(dxf_WINDOWED, "t", nullptr, nullptr), 0);
    HWND w = dx_GetWindow();
    // Drops the creation messages, so that what follows belongs to the clean-up alone.
    gHooked.clear();
    EXPECT_EQ(dx_CleanUp(), 0);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_TRUE(Hooked(WM_DESTROY));
    EXPECT_EQ(dx_GetWindow(), nullptr);
    gHooked.clear();
    EXPECT_EQ(dx_CleanUp(), 0);
    EXPECT_TRUE(gHooked.empty());
    // The class is gone too: a new start registers it again.
    EXPECT_EQ(dx_Init(dxf_WINDOWED, "t", nullptr, nullptr), 0);
}

TEST_F(VelumTest, GivenWindowIsAdoptedAndNeverDestroyed)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = dx_WindowProc;
    wc.lpszClassName = "Caller's Window";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND mine = CreateWindowExA(0, "Caller's Window", "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mine, nullptr);
    ASSERT_EQ(dx_Init(dxf_WINDOWED, "ignored", nullptr, mine), 0);
    EXPECT_EQ(dx_GetWindow(), mine);
    EXPECT_EQ(dx_CleanUp(), 0);
    EXPECT_TRUE(IsWindow(mine));
    EXPECT_TRUE(UnregisterClassA("Caller's Window", nullptr) == FALSE);   // still has its window
}

TEST_F(VelumTest, FullScreenStartHidesTheCursorAndWindowedKeepsIt)
{
    ASSERT_EQ(dx_Init(dxf_WINDOWED, "t", nullptr, nullptr), 0);
    // ShowCursor returns the counter after changing it. A result of 1 means it stood at 0, and the
    // 0 in the full-screen half means it stood at -1.
    EXPECT_EQ(ShowCursor(TRUE), 1);   // it was shown (0)
    // Takes back the increment made by the probe, so the full-screen start begins from 0 again.
    ShowCursor(FALSE);
    dx_CleanUp();
    ASSERT_EQ(dx_Init(dxf_NODOUBLE, "t", nullptr, nullptr), 0);
    EXPECT_EQ(ShowCursor(TRUE), 0);   // it was hidden (-1)
}

TEST_F(VelumTest, WindowedDirectDrawStartBindsAClipperAndStaysBelowOthers)
{
    // dx_Init creates DirectDraw through COM, so COM has to be up first. It is shut down only
    // after dx_CleanUp has released the objects.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(dx_Init(dxf_DDRAW | dxf_D3D | dxf_WINDOWED, "t", nullptr, nullptr), 0) << gDxLastErrorText;
    HWND w = dx_GetWindow();
    EXPECT_EQ(GetWindowLongA(w, GWL_EXSTYLE) & LONG(WS_EX_TOPMOST), 0);
    // WS_POPUP 0x80000000, WS_VISIBLE 0x10000000 and WS_CAPTION 0x00C00000 together.
    EXPECT_EQ(DWORD(GetWindowLongA(w, GWL_STYLE)), 0x90C00000u);
    ASSERT_NE(gDxStartup.ddraw, nullptr);
    ASSERT_NE(gDxStartup.clipper, nullptr);
    HWND bound = nullptr;
    EXPECT_EQ(gDxStartup.clipper->GetHWnd(&bound), S_OK);
    EXPECT_EQ(bound, w);
    EXPECT_NE(gDxStartup.d3d, nullptr);
    dx_CleanUp();
    EXPECT_EQ(gDxStartup.ddraw, nullptr);
    EXPECT_EQ(gDxStartup.clipper, nullptr);
    EXPECT_EQ(gDxStartup.d3d, nullptr);
    CoUninitialize();
}

TEST_F(VelumTest, FullScreenDirectDrawStartIsTopmostWithoutClipper)
{
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(dx_Init(dxf_DDRAW, "t", nullptr, nullptr), 0) << gDxLastErrorText;
    EXPECT_NE(GetWindowLongA(dx_GetWindow(), GWL_EXSTYLE) & LONG(WS_EX_TOPMOST), 0);
    EXPECT_NE(gDxStartup.ddraw, nullptr);
    EXPECT_EQ(gDxStartup.clipper, nullptr);
    EXPECT_EQ(gDxStartup.d3d, nullptr);
    dx_CleanUp();
    CoUninitialize();
}

// One message given straight to dx_WindowProc, with the result it must return and whether the hook
// may see it.
struct FilterCase {
    const char* name;
    UINT msg;
    WPARAM wParam;
    LRESULT result;
    bool reachesHook;
};

// Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so they must be masked off
// before comparing: 0xF107 & 0xFFF0 is 0xF100, the key menu. The result for the power event is the
// value Windows defines as BROADCAST_QUERY_DENY.
const FilterCase kFilterCases[] = {
    { "system menu by mouse", WM_SYSCOMMAND, 0xF090, 1, false },
    { "system menu by key, low bits set", WM_SYSCOMMAND, 0xF100 | 0x7, 1, false },
    { "screen saver", WM_SYSCOMMAND, 0xF140, 1, false },
    { "monitor power", WM_SYSCOMMAND, 0xF170, 1, false },
    { "power event", WM_POWERBROADCAST, 0, 0x424D5144, false },
    { "minimise goes on", WM_SYSCOMMAND, 0xF020, 0, true },
    { "user message goes on", WM_USER, 0, 0, true },
    { "key goes on", WM_KEYDOWN, VK_F1, 0, true },
};

TEST_F(VelumTest, WindowProcFiltersSystemMessagesBeforeTheHook)
{
    ASSERT_EQ(dx_Init(dxf_WINDOWED, "t", nullptr, nullptr), 0);
    HWND w = dx_GetWindow();
    for (const FilterCase& c : kFilterCases) {
        gHooked.clear();
        EXPECT_EQ(dx_WindowProc(w, c.msg, c.wParam, 0), c.result) << c.name;
        EXPECT_EQ(Hooked(c.msg), c.reachesHook) << c.name;
    }
    // The number of a registered message is assigned at run time, so this case cannot be a row of
    // the constant table. Registering the same name gives the same number the library got.
    UINT autoPlay = RegisterWindowMessageA("QueryCancelAutoPlay");
    ASSERT_NE(autoPlay, 0u);
    gHooked.clear();
    EXPECT_EQ(dx_WindowProc(w, autoPlay, 0, 0), 1);
    EXPECT_TRUE(gHooked.empty());
}

TEST_F(VelumTest, AltAndF10NeverOpenASystemMenu)
{
    ASSERT_EQ(dx_Init(dxf_WINDOWED, "t", nullptr, nullptr), 0);
    HWND w = dx_GetWindow();
    const WPARAM keys[] = { VK_MENU, VK_F10 };
    for (WPARAM key : keys) {
        gHooked.clear();
        // Default handling of this key release sends WM_SYSCOMMAND with SC_KEYMENU. The lParam has
        // bits 30 and 31 set, as for a released key, and a repeat count of 1.
        SendMessageA(w, WM_SYSKEYUP, key, LPARAM(0xC0000001u));
        EXPECT_TRUE(Hooked(WM_SYSKEYUP));
        EXPECT_FALSE(Hooked(WM_SYSCOMMAND));   // the SC_KEYMENU that follows is held back
    }
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(VelumTest, WindowProcWithoutHookStillClosesTheWindow)
{
    ASSERT_EQ(dx_Init(dxf_WINDOWED, "t", nullptr, nullptr), 0);
    dx_SetMessageHook(nullptr);
    HWND w = dx_GetWindow();
    // With no hook the message falls to default handling, which destroys the window on WM_CLOSE.
    SendMessageA(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
}

struct PumpCase {
    const char* name;
    // A quit code of 0 is a real case, so "no quit" needs a negative value.
    int exitCode;   // -1: no quit posted
    int expected;
};

const PumpCase kPumpCases[] = {
    { "empty queue", -1, 1 },
    { "quit with code 1 looks like an empty queue", 1, 1 },
    { "the game's own quit", 0, 0 },
};

TEST_F(VelumTest, ProcessMessagesDispatchesUntilEmptyOrQuit)
{
    ASSERT_EQ(dx_Init(dxf_WINDOWED, "t", nullptr, nullptr), 0);
    for (const PumpCase& c : kPumpCases) {
        gHooked.clear();
        // Posted ahead of the quit: it must be dispatched in all three cases, also when the loop
        // ends on WM_QUIT.
        PostMessageA(dx_GetWindow(), WM_USER + 7, 0, 0);
        if (c.exitCode >= 0) PostQuitMessage(c.exitCode);
        EXPECT_EQ(dx_ProcessMessages(), c.expected) << c.name;
        EXPECT_TRUE(Hooked(WM_USER + 7)) << c.name;
    }
}

TEST_F(VelumTest, FailingStepRecordsItsErrorAndCleansUp)
{
    // CoInitialize was not called: CoCreateInstance of DirectDraw fails with its COM result.
    DxResult r = dx_Init(dxf_DDRAW | dxf_WINDOWED, "t", nullptr, nullptr);
    EXPECT_EQ(r, CO_E_NOTINITIALIZED);
    EXPECT_EQ(gDxLastError, r);
    EXPECT_STREQ(gDxLastErrorText, dx_GetResultText(r));
    EXPECT_EQ(dx_GetWindow(), nullptr);
    EXPECT_EQ(w32_GetMainWindow(), nullptr);
    EXPECT_EQ(gDxStartup.ownsWindow, 0);
}

// Default handling only, for windows and classes the library does not own. Nothing it receives is
// recorded in gHooked.
LRESULT QuietProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProcA(w, msg, wParam, lParam); }

TEST_F(VelumTest, ClassAndWindowFailuresGiveTheirOwnCodes)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = QuietProc;
    wc.lpszClassName = "VELUM 2.0 Window";   // taken already: registering it again fails
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_EQ(dx_Init(dxf_WINDOWED, "t", nullptr, nullptr), dxe_NOCLASS);
    EXPECT_EQ(gDxLastError, dxe_NOCLASS);
    EXPECT_STREQ(gDxLastErrorText, "DX: Unrecognized error value.");
    EXPECT_EQ(dx_GetWindow(), nullptr);
    EXPECT_EQ(gDxStartup.ownsWindow, 0);
    // Removes the class registered above, so the name is free again and dx_Init can get as far as
    // creating the window.
    w32_ResetForTest();

    wc.lpszClassName = "Filler";   // every window slot taken: creating the window fails
    ASSERT_NE(RegisterClassA(&wc), 0);
    // Ends when the window system has no slot left and returns null.
    while (CreateWindowExA(0, "Filler", "", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr)) {}
    EXPECT_EQ(dx_Init(dxf_WINDOWED, "t", nullptr, nullptr), dxe_NOWINDOW);
    EXPECT_EQ(gDxLastError, dxe_NOWINDOW);
    EXPECT_EQ(dx_GetWindow(), nullptr);
    EXPECT_EQ(gDxStartup.ownsWindow, 0);
    wc.lpszClassName = "VELUM 2.0 Window";   // the clean-up unregistered the library's class
    // Registering succeeds only if the failed dx_Init took its own class away again.
    EXPECT_NE(RegisterClassA(&wc), 0);
}

TEST_F(VelumTest, FallbackTextureIsReadAndForgottenAtCleanUp)
{
    // The file map has 256 entries of three bytes in the order blue, green, red. The loaded
    // palette has four bytes per entry in the order red, green, blue, 255, so entry 7 moves from
    // offset 21 to offset 28.
    u8 map[768] = {};
    map[3 * 7 + 0] = 30;   // entry 7: blue 30, green 20, red 10
    map[3 * 7 + 1] = 20;
    map[3 * 7 + 2] = 10;
    static u8 pixels[65536];
    // Marking the first and last pixel shows that the picture is neither flipped nor cut short.
    pixels[0] = 7;
    pixels[65535] = 9;
    Bytes file = tgaw_BuildMatrix(map, pixels);
    FILE* f = std::fopen((dir / "data" / "MATRIX.TGA").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    ASSERT_EQ(dx_Init(0, "t", nullptr, nullptr), 0);
    const TextureEntry& e = gDxStartup.fallback;
    ASSERT_EQ(gDxStartup.fallbackLoaded, 1);
    ASSERT_NE(e.pixels8, nullptr);
    EXPECT_EQ(e.pixels8[0], 7);
    EXPECT_EQ(e.pixels8[65535], 9);
    const u8* palette = reinterpret_cast<const u8*>(e.palette);
    // The palette begins right behind the 65536 pixels, so the two lie in one run of memory.
    EXPECT_EQ(palette, e.pixels8 + 65536);
    EXPECT_EQ(palette[28], 10);
    EXPECT_EQ(palette[29], 20);
    EXPECT_EQ(palette[30], 30);
    EXPECT_EQ(palette[31], 255);
    EXPECT_EQ(e.keyIndex, 256u);
    EXPECT_EQ(e.colourKey, 0xFF00FFu);
    EXPECT_EQ(e.pixels16, nullptr);

    dx_CleanUp();
    EXPECT_EQ(gDxStartup.fallbackLoaded, 0);
    EXPECT_EQ(gDxStartup.fallback.pixels8, nullptr);
}

TEST_F(VelumTest, MissingFallbackTextureIsNoError)
{
    EXPECT_EQ(dx_Init(0, "t", nullptr, nullptr), 0);
    EXPECT_EQ(gDxStartup.fallbackLoaded, 0);
    EXPECT_EQ(gDxStartup.fallback.pixels8, nullptr);
}

}   // namespace
