// tests/setup/window_test.cpp — the skinned window: class, place, shape, bitmaps and texts.
#include "tests/setup/setup_fixture.h"

#include <SDL_shape.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>

// The pixel of a loaded skin bitmap (0x00RRGGBB).
static DWORD BitmapPixel(HBITMAP bitmap, int x, int y)
{
    // GetPixel reads only through a device context, so the bitmap is selected into a memory DC
    // first. The old object is put back before DeleteDC, because a bitmap still selected in a DC
    // cannot be deleted by the caller.
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bitmap);
    COLORREF c = GetPixel(mem, x, y);
    SelectObject(mem, old);
    DeleteDC(mem);
    // A COLORREF holds its bytes as 0x00BBGGRR, while window pixels are 0x00RRGGBB, so red and
    // blue change places: 0x00332211 becomes 0x00112233.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Writes the window as a binary PPM for looking at by eye. Without pixels, or when the path cannot
// be opened, it returns silently, so a dump that fails does not fail the test.
static void DumpPpm(HWND window, const char* path)
{
    int w = 0, h = 0;
    const DWORD* px = w32_GetWindowPixels(window, &w, &h);
    if (!px) return;
    FILE* f = std::fopen(path, "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (int i = 0; i < w * h; i++) {
        unsigned char rgb[3] = { u8(px[i] >> 16), u8(px[i] >> 8), u8(px[i]) };
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

TEST_F(SetupTest, WindowShowsEveryButtonAsItsBitmap)
{
    SetupRun run = Run({});
    ASSERT_NE(run.window, nullptr);
    if (const char* dump = std::getenv("QH_SETUP_DUMP")) DumpPpm(run.window, dump);
    int w = 0, h = 0;
    const DWORD* px = w32_GetWindowPixels(run.window, &w, &h);
    ASSERT_NE(px, nullptr);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    for (int row = 0; row < 14; row++) {
        const SkinButton& b = gSkinButtons[row];
        // The order of the tests matters: a button that is both selected and pressed or disabled
        // must show the pressedOrDisabled image, so that pair of flags is asked first.
        int image = (b.flags & (sbf_PRESSED | sbf_DISABLED)) ? b.pressedOrDisabled
                    : (b.flags & sbf_SELECTED)               ? b.selected
                                                             : b.normal;
        HBITMAP bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(gSkinBitmapIds[image]));
        BITMAP info{};
        ASSERT_TRUE(GetObjectA(bitmap, sizeof info, &info));
        // Only the area common to button and bitmap is compared, so the loop never asks for a
        // pixel beyond the bitmap's edge.
        int cw = std::min<int>(b.width, info.bmWidth), ch = std::min<int>(b.height, info.bmHeight);
        // Differing pixels are counted and checked once per row; an EXPECT per pixel could print
        // thousands of failures for one wrong button.
        int bad = 0;
        for (int y = 0; y < ch; y++)
            for (int x = 0; x < cw; x++) bad += px[(b.y + y) * w + b.x + x] != BitmapPixel(bitmap, x, y);
        EXPECT_EQ(bad, 0) << "row " << row;
        DeleteObject(bitmap);
    }
}

TEST_F(SetupTest, WindowIsThePopupCentredInTheWorkArea)
{
    SetupRun run = Run({});
    ASSERT_NE(run.window, nullptr);
    RECT area, r;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
    ASSERT_TRUE(GetWindowRect(run.window, &r));
    // For a work area of 1920 by 1080 starting at the origin this gives left (1920 - 640) / 2 =
    // 640 and top (1080 - 480) / 2 = 300.
    EXPECT_EQ(r.left, (area.right - 640) / 2);
    EXPECT_EQ(r.top, (area.bottom - 480) / 2);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);
    // The whole style word is compared, so an additional bit such as a caption or border fails as
    // well as a lost one.
    EXPECT_EQ(DWORD(GetWindowLongA(run.window, GWL_STYLE)), WS_POPUP | WS_SYSMENU | WS_VISIBLE);
    char title[64];
    GetWindowTextA(run.window, title, sizeof title);
    EXPECT_STREQ(title, "Quillhaven_HW_Setup_Start");
}

// A desktop that shapes windows, as SDL has it: a shaped window is made off the desktop and keeps
// its place when its shape is set. Off, the calls go on to SDL (which has no shapes headless).
static int sShapingDesktop;
static std::vector<SDL_Window*> sShapedWindows;

// The dynamic linker finds this definition ahead of the one in the shared SDL library. The
// pass-through needs RTLD_NEXT to reach the library's function; calling the name directly would
// come straight back here.
extern "C" SDL_Window* SDL_CreateShapedWindow(const char* title, unsigned x, unsigned y, unsigned w, unsigned h,
                                              Uint32 flags)
{
    if (!sShapingDesktop) {
        using Create = SDL_Window* (*)(const char*, unsigned, unsigned, unsigned, unsigned, Uint32);
        return reinterpret_cast<Create>(dlsym(RTLD_NEXT, "SDL_CreateShapedWindow"))(title, x, y, w, h, flags);
    }
    // The window starts at -1000, -1000, so it can be found centred later only if something moves
    // it after its creation.
    SDL_Window* window = SDL_CreateWindow(title, -1000, -1000, int(w), int(h), flags | SDL_WINDOW_BORDERLESS);
    if (window) sShapedWindows.push_back(window);
    return window;
}

extern "C" int SDL_SetWindowShape(SDL_Window* window, SDL_Surface* shape, SDL_WindowShapeMode* mode)
{
    if (!sShapingDesktop) {
        using Set = int (*)(SDL_Window*, SDL_Surface*, SDL_WindowShapeMode*);
        return reinterpret_cast<Set>(dlsym(RTLD_NEXT, "SDL_SetWindowShape"))(window, shape, mode);
    }
    // The conditional covers the whole && expression: the answer is 0, success, for a window from
    // the list with a shape given, and -1 otherwise. The shape itself is not applied to anything.
    return std::find(sShapedWindows.begin(), sShapedWindows.end(), window) != sShapedWindows.end() && shape ? 0 : -1;
}

TEST_F(SetupTest, TheShapedWindowStandsWhereTheProgramPutIt)
{
    sShapingDesktop = 1;
    sShapedWindows.clear();
    SetupRun run = Run({});
    sShapingDesktop = 0;
    ASSERT_NE(run.window, nullptr);
    SDL_Window* sdl = w32_GetSdlWindow(run.window);
    ASSERT_EQ(sShapedWindows.size(), 1u);
    ASSERT_EQ(sdl, sShapedWindows[0]);
    RECT area;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(x, (area.right - 640) / 2);
    EXPECT_EQ(y, (area.bottom - 480) / 2);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // Drawn through a texture framebuffer, X11 would make the window again off the desktop, unshaped.
    const char* acceleration = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    ASSERT_NE(acceleration, nullptr);
    EXPECT_STREQ(acceleration, "0");
}

TEST_F(SetupTest, TheShapeComesFromItsRegionDataOrElseFromTheShapeBitmap)
{
    // The outline is one column and one row larger than the 640 by 480 window. That is why the
    // points (640, 0) and (0, 480) can be tested below.
    std::vector<u8> outline(641 * 481);
    skw_SampleOutline(outline.data());
    Bytes block = skw_RegionData(641, 481, outline.data());
    // Each pass calls SetUp and TearDown itself, in addition to the calls gtest makes around the
    // body, so that the data file removed in the second pass is taken from a fresh set-up.
    for (int withData : { 1, 0 }) {
        SetUp();
        if (!withData) RemoveDataFile("RES/RCDATA/164.BIN");
        SetupRun run = Run({});
        ASSERT_NE(run.window, nullptr);
        HRGN shape = w32_GetWindowRegion(run.window);
        ASSERT_NE(shape, nullptr);
        // Both passes are held against the same region, built here from the sampled outline, so
        // the two sources of the shape must agree exactly and not just at the points tested below.
        HRGN expected = ExtCreateRegion(nullptr, DWORD(block.size()), reinterpret_cast<const RGNDATA*>(block.data()));
        ASSERT_NE(expected, nullptr);
        EXPECT_TRUE(EqualRgn(shape, expected)) << withData;
        EXPECT_FALSE(PtInRegion(shape, 2, 2));
        EXPECT_TRUE(PtInRegion(shape, 320, 240));
        EXPECT_TRUE(PtInRegion(shape, 640, 0));   // beyond the bitmap: inside
        EXPECT_TRUE(PtInRegion(shape, 0, 480));
        DeleteObject(expected);
        TearDown();
    }
}
