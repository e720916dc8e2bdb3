/*
 * Drives the screen-level calls against real DirectDraw surfaces and checks the pixels, files and
 * counters they leave behind. A test usually calls Mode, which opens the device and sets a display
 * mode, then plants pixels with Put in the surfaces held by gDxDisplay, runs one call and reads
 * the result back with Get or File. The tests that skip Mode at the start check what the calls do
 * before there is any display. The shared state is gDxDisplay and the fixture's env, whose fields
 * also steer the flip.
 */
#include "platform/frame.h"

#include "compat/com.h"
#include "compat/ddraw.h"
#include "platform/device.h"
#include "platform/display.h"
#include "platform/version.h"

#include "tests/support/platform_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr DxInitFlags kGameFlags = dxf_DDRAW | dxf_D3D;

class FrameTest : public PlatformFixture {
protected:
    // The asserts in here end only this helper, so a test goes on running after a mode that failed
    // to start.
    void Mode(DxInitFlags flags, int w, int h, int bits)
    {
        dx_SelectDevice(nullptr);
        ASSERT_EQ(dx_Init(flags, "Quillhaven (Release)", nullptr, nullptr), 0);
        ASSERT_EQ(dx_SetDisplayMode(&env, w, h, bits, 2), 0);
    }
    // A file that can't be opened gives an empty vector, so callers compare the size before they
    // index into it.
    std::vector<u8> File(const char* name)
    {
        std::ifstream f(dir / name, std::ios::binary);
        return std::vector<u8>(std::istreambuf_iterator<char>(f), {});
    }
};

// Copies the low bytes of v as they lie in memory, two for a 16-bit surface, with no colour
// conversion. Rows are stepped by lPitch because a row may be longer than its visible pixels.
void Put(IDirectDrawSurface7* s, int x, int y, u32 v)
{
    DDSURFACEDESC2 sd{};
    sd.dwSize = sizeof(sd);
    ASSERT_EQ(s->Lock(nullptr, &sd, DDLOCK_WAIT, nullptr), DD_OK);
    u8* p = static_cast<u8*>(sd.lpSurface) + y * sd.lPitch + x * int(sd.ddpfPixelFormat.dwRGBBitCount / 8);
    std::memcpy(p, &v, sd.ddpfPixelFormat.dwRGBBitCount / 8);
    s->Unlock(nullptr);
}

u32 Get(IDirectDrawSurface7* s, int x, int y)
{
    DDSURFACEDESC2 sd{};
    sd.dwSize = sizeof(sd);
    EXPECT_EQ(s->Lock(nullptr, &sd, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    // Starts at zero because a 16-bit surface fills only the low two bytes.
    u32 v = 0;
    u8* p = static_cast<u8*>(sd.lpSurface) + y * sd.lPitch + x * int(sd.ddpfPixelFormat.dwRGBBitCount / 8);
    std::memcpy(&v, p, sd.ddpfPixelFormat.dwRGBBitCount / 8);
    s->Unlock(nullptr);
    return v;
}

const u8 kFooter[26] = { 0,   0,   0,   0,   0,   0,   0,   0,   'T', 'R', 'U', 'E', 'V',
                         'I', 'S', 'I', 'O', 'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0 };

TEST_F(FrameTest, ScreenshotIsA24BitTgaWithTheFooter)
{
    Mode(kGameFlags, 320, 240, 16);
    Put(gDxDisplay.primary, 0, 0, 0xFFFF);
    Put(gDxDisplay.primary, 1, 0, 0xF800);
    ASSERT_EQ(dx_SaveScreenRect("SHOT.TGA", 0, 0, 2, 1), 0);
    // An 18-byte header for an uncompressed picture of 2 by 1 at 24 bits, with 0x20 for rows
    // running from the top. The pixels follow in blue, green, red order, so 0xF800 becomes 0, 0,
    // 255.
    std::vector<u8> expect = { 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0x20, 255, 255, 255, 0, 0, 255 };
    expect.insert(expect.end(), kFooter, kFooter + 26);
    EXPECT_EQ(File("SHOT.TGA"), expect);
}

TEST_F(FrameTest, WholeScreenshotHasTheScreenSize)
{
    Mode(kGameFlags, 320, 240, 32);
    ASSERT_EQ(dx_SaveScreenshot("FULL.TGA"), 0);
    EXPECT_EQ(File("FULL.TGA").size(), size_t(18 + 320 * 240 * 3 + 26));
}

TEST_F(FrameTest, WidthZeroRunsToTheRightEdge)
{
    Mode(kGameFlags, 320, 240, 16);
    ASSERT_EQ(dx_SaveScreenRect("EDGE.TGA", 300, 0, 0, 2), 0);
    std::vector<u8> f = File("EDGE.TGA");
    ASSERT_GE(f.size(), 18u);
    // The header stores sizes low byte first; from x 300 to the edge at 320 leaves 20 columns.
    EXPECT_EQ(f[12] | f[13] << 8, 20);
    EXPECT_EQ(f[14] | f[15] << 8, 2);
}

TEST_F(FrameTest, ReadsAreClippedToTheSurface)
{
    Mode(kGameFlags, 320, 240, 16);
    ASSERT_EQ(dx_SaveScreenRect("CLIP.TGA", 300, 230, 100, 100), 0);
    std::vector<u8> f = File("CLIP.TGA");
    // The 100 by 100 request keeps 320 - 300 = 20 columns and 240 - 230 = 10 rows, so the file has
    // 18 + 600 + 26 = 644 bytes.
    ASSERT_EQ(f.size(), size_t(18 + 20 * 10 * 3 + 26));
    EXPECT_EQ(f[12], 20);
    EXPECT_EQ(f[14], 10);
    EXPECT_EQ(dx_SaveScreenRect("NONE.TGA", 400, 0, 10, 10), DDERR_INVALIDRECT);
    EXPECT_FALSE(std::filesystem::exists(dir / "NONE.TGA"));
}

TEST_F(FrameTest, ReadWithoutAPrimaryFails)
{
    EXPECT_EQ(dx_SaveScreenshot("NOPE.TGA"), dxe_NODDRAW);
    EXPECT_FALSE(std::filesystem::exists(dir / "NOPE.TGA"));
    u8 buffer[16];
    EXPECT_EQ(dx_GrabScreen(buffer, 4, 4), dxe_NODDRAW);
}

TEST_F(FrameTest, ThumbnailSamplesAreThreeThreeTwo)
{
    Mode(kGameFlags, 320, 240, 16);
    Put(gDxDisplay.primary, 0, 0, 0xFFFF);
    Put(gDxDisplay.primary, 4, 0, 0xF800);
    Put(gDxDisplay.primary, 0, 4, 0x001F);
    Put(gDxDisplay.primary, 1, 0, 0x07E0);   // between samples: never read
    // One byte for every fourth pixel both ways: 320 / 4 = 80 by 240 / 4 = 60. The 0x11 fill makes
    // a byte that was never written show up, down to the last one.
    std::vector<u8> buffer(80 * 60, 0x11);
    ASSERT_EQ(dx_GrabScreen(buffer.data(), 4, 4), 0);
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(buffer[1], 0xE0);
    // Index 80 starts the second row, so it samples source pixel (0, 4); full blue fills the two
    // low bits.
    EXPECT_EQ(buffer[80], 0x03);
    EXPECT_EQ(buffer[2], 0x00);
    EXPECT_EQ(buffer[80 * 60 - 1], 0x00);
}

TEST_F(FrameTest, VerticalBlankWaitsCount)
{
    Mode(kGameFlags, 320, 240, 16);
    struct Case {
        int n, waits;
    };
    // The count isn't simply n: 0 still waits once, 1 doesn't wait at all, and 3 waits three
    // times.
    for (Case c : { Case{ 0, 1 }, Case{ 1, 0 }, Case{ 3, 3 } }) {
        int before = ddraw_GetVblankWaits();
        dx_WaitVerticalBlank(c.n);
        EXPECT_EQ(ddraw_GetVblankWaits() - before, c.waits) << c.n;
    }
}

TEST_F(FrameTest, ClearScreenWithoutDeviceDoesNothing)
{
    int before = ddraw_GetPresentCount();
    dx_ClearScreen();
    EXPECT_EQ(ddraw_GetPresentCount(), before);
}

TEST_F(FrameTest, ClearScreenBlanksBothBuffers)
{
    Mode(kGameFlags, 320, 240, 16);
    Put(gDxDisplay.primary, 3, 3, 0xFFFF);
    Put(gDxDisplay.back[0], 5, 5, 0xFFFF);
    int before = ddraw_GetPresentCount();
    dx_ClearScreen();
    EXPECT_EQ(ddraw_GetPresentCount() - before, 2);
    EXPECT_EQ(Get(gDxDisplay.primary, 3, 3), 0u);
    EXPECT_EQ(Get(gDxDisplay.back[0], 5, 5), 0u);
}

TEST_F(FrameTest, FullScreenFlipShowsTheBackBufferAndClearsTheNext)
{
    Mode(kGameFlags, 320, 240, 16);
    // The flip exchanges the contents while the surface pointers stay. The back buffer therefore
    // receives the old front picture with 0x4321 in it, and this setting has it wiped.
    env.clearAfterPresent = 1;
    Put(gDxDisplay.back[0], 7, 8, 0x1234);
    Put(gDxDisplay.primary, 9, 9, 0x4321);
    IDirectDrawSurface7* primary = gDxDisplay.primary;
    dx_FlipScreen();
    EXPECT_EQ(gDxDisplay.primary, primary);
    EXPECT_EQ(Get(gDxDisplay.primary, 7, 8), 0x1234u);
    EXPECT_EQ(Get(gDxDisplay.back[0], 9, 9), 0u);
}

TEST_F(FrameTest, WindowedPresentIsDoubledForASmallWindow)
{
    Mode(kGameFlags | dxf_WINDOWED, 320, 200, 16);
    ASSERT_EQ(gDxDisplay.doubled, 1);
    // In a window the surfaces keep 24 bits of colour although 16 were asked for, so the value is
    // a full RGB one. Doubled, pixel (1, 1) covers 2 to 3 in both directions.
    Put(gDxDisplay.back[0], 1, 1, 0xFFFFFF);
    dx_FlipScreen();
    EXPECT_EQ(Get(gDxDisplay.primary, 2, 2), 0xFFFFFFu);
    EXPECT_EQ(Get(gDxDisplay.primary, 3, 3), 0xFFFFFFu);
    EXPECT_EQ(Get(gDxDisplay.primary, 4, 4), 0u);
    EXPECT_EQ(Get(gDxDisplay.primary, 1, 1), 0u);
}

TEST_F(FrameTest, WindowedPresentAt640IsNotDoubled)
{
    Mode(kGameFlags | dxf_WINDOWED, 640, 480, 16);
    Put(gDxDisplay.back[0], 1, 1, 0xFFFFFF);
    dx_FlipScreen();
    EXPECT_EQ(Get(gDxDisplay.primary, 1, 1), 0xFFFFFFu);
    EXPECT_EQ(Get(gDxDisplay.primary, 2, 2), 0u);
}

// What the window itself shows after the flip, read back from its renderer.
TEST_F(FrameTest, TheWindowShowsTheFlippedPixels)
{
    Mode(kGameFlags | dxf_WINDOWED, 640, 480, 16);
    Put(gDxDisplay.back[0], 1, 1, 0x123456);
    Put(gDxDisplay.back[0], 2, 1, 0xFEDCBA);
    dx_FlipScreen();
    SDL_Renderer* renderer = SDL_GetRenderer(w32_GetSdlWindow(dx_GetWindow()));
    ASSERT_NE(renderer, nullptr);
    u32 shown[3] = {};
    SDL_Rect rect = { 0, 1, 3, 1 };
    // Reads three pixels of row 1; the last argument is the row length in bytes. The alpha byte
    // comes back as 0xFF.
    ASSERT_EQ(SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_ARGB8888, shown, sizeof shown), 0);
    EXPECT_EQ(shown[0], 0xFF000000u);
    EXPECT_EQ(shown[1], 0xFF123456u);
    EXPECT_EQ(shown[2], 0xFFFEDCBAu);
}

TEST_F(FrameTest, WithoutDeviceTheBackBufferIsFilled)
{
    // With no 3D device the flip fills by byte, so a 16-bit pixel reads 0x5A5A. Two opposite
    // corners are checked.
    env.fillByte = 0x5A;
    Mode(dxf_DDRAW, 320, 240, 16);
    ASSERT_EQ(gDxDisplay.device, nullptr);
    dx_FlipScreen();
    EXPECT_EQ(Get(gDxDisplay.back[0], 0, 0), 0x5A5Au);
    EXPECT_EQ(Get(gDxDisplay.back[0], 319, 239), 0x5A5Au);
}

TEST_F(FrameTest, LockBackBufferHandsOutItsPixels)
{
    Mode(kGameFlags, 320, 240, 16);
    dx_LockBackBuffer(&env);
    ASSERT_NE(env.lockedBits, nullptr);
    // A row needs at least 320 pixels of 2 bytes.
    EXPECT_GE(env.lockedPitch, 640);
    env.lockedBits[0] = 0x34;
    env.lockedBits[1] = 0x12;
    // Has to come before Get, which takes a lock of its own.
    dx_UnlockBackBuffer();
    EXPECT_EQ(Get(gDxDisplay.target, 0, 0), 0x1234u);
}

TEST_F(FrameTest, RestoreAndErrorText)
{
    EXPECT_EQ(dx_RestoreSurfaces(), dxe_NODDRAW);
    Mode(kGameFlags, 320, 240, 16);
    EXPECT_EQ(dx_RestoreSurfaces(), 0);
    // The current mode is released first, so the refusal of 700 by 500 is the last result when the
    // error text is compared.
    dx_FreeDisplayMode();
    EXPECT_EQ(dx_SetDisplayMode(&env, 700, 500, 16, 2), DDERR_INVALIDMODE);
    EXPECT_STREQ(dx_GetErrorText(), dx_GetResultText(DDERR_INVALIDMODE));
}

}   // namespace
