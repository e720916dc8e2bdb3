/*
 * Checks display modes from the mode check to the freeing of the surfaces, on the simulated
 * DirectDraw. Start sets a driver profile, selects a device and calls dx_Init; dx_SetDisplayMode
 * then builds the surfaces, the Z buffer and the 3-D device in gDxDisplay, and fills env with the
 * screen's areas. Other tests hand pixel formats straight to the callbacks that choose among them.
 * Results are read mostly from the globals gDxStartup, gDxDisplay and gDxDevice, which
 * dx_FreeDisplayMode and dx_CleanUp take down again.
 */
#include "platform/display.h"

#include "compat/com.h"
#include "compat/ddraw.h"
#include "platform/device.h"
#include "platform/velum.h"

#include "tests/support/platform_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

namespace {

constexpr DxInitFlags kGameFlags = dxf_DDRAW | dxf_D3D;

class DisplayTest : public PlatformFixture {
protected:
    // The order matters: the selection reads the profile, and dx_Init works with the selected
    // device. A failed ASSERT in here ends only this helper, so the test itself goes on.
    void Start(DxInitFlags flags, u32 profileFlags = 0, int desktopBits = 32)
    {
        DdrawProfile p = *ddraw_GetProfile();
        p.flags = profileFlags;
        p.desktopBits = desktopBits;
        ddraw_SetProfile(&p);
        dx_SelectDevice(nullptr);
        ASSERT_EQ(dx_Init(flags, "Quillhaven (Release)", nullptr, nullptr), 0);
    }
};

// width and height are the size the game asks for, clientW and clientH the inside of the window
// that results.
struct WindowCase {
    const char* name;
    DxInitFlags extra;
    int width, height;
    int clientW, clientH;
    int doubled;
};

// Both sides count for doubling: 320 x 200 becomes 640 x 400, but 320 x 400 is already 400 high
// and stays as it is.
const WindowCase kWindows[] = {
    { "small is doubled", 0, 320, 200, 640, 400, 1 },
    { "640 x 480 is not doubled", 0, 640, 480, 640, 480, 0 },
    { "no doubling asked", dxf_NODOUBLE, 320, 200, 320, 200, 0 },
    { "only below 640 x 400", 0, 320, 400, 320, 400, 0 },
};

TEST_F(DisplayTest, WindowedModeSizesAndCentresTheWindow)
{
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(c.name);
        Start(kGameFlags | dxf_WINDOWED | c.extra);
        ASSERT_EQ(dx_SetDisplayMode(&env, c.width, c.height, 16, 2), 0);
        RECT client{};
        GetClientRect(dx_GetWindow(), &client);
        EXPECT_EQ(client.right, c.clientW);
        EXPECT_EQ(client.bottom, c.clientH);
        RECT window{};
        GetWindowRect(dx_GetWindow(), &window);
        // The client area is centred first and the frame added around it afterwards. The other way
        // round the caption would push the picture off centre.
        RECT expect = { (GetSystemMetrics(SM_CXSCREEN) - c.clientW) / 2,
                        (GetSystemMetrics(SM_CYSCREEN) - c.clientH) / 2, 0, 0 };
        expect.right = expect.left + c.clientW;
        expect.bottom = expect.top + c.clientH;
        AdjustWindowRect(&expect, WS_POPUP | WS_VISIBLE | WS_CAPTION, FALSE);
        EXPECT_EQ(window.left, expect.left);
        EXPECT_EQ(window.top, expect.top);
        EXPECT_EQ(gDxDisplay.doubled, c.doubled);
        // The game goes on seeing its own size even when the window is doubled.
        EXPECT_EQ(env.screenArea[2], c.width);
        EXPECT_EQ(env.screenArea[3], c.height);
        EXPECT_EQ(env.drawArea[4], c.width);
        // The back buffer has the game's size; the primary is the window's frame.
        DDSURFACEDESC2 sd{};
        // DirectDraw refuses a description whose dwSize is not filled in.
        sd.dwSize = sizeof(sd);
        gDxDisplay.back[0]->GetSurfaceDesc(&sd);
        EXPECT_EQ(int(sd.dwWidth), c.width);
        gDxDisplay.primary->GetSurfaceDesc(&sd);
        EXPECT_EQ(int(sd.dwWidth), c.clientW);
        EXPECT_EQ(gDxDisplay.target, gDxDisplay.back[0]);
        EXPECT_EQ(dx_FreeDisplayMode(), 0);
        // The next round calls dx_Init again, so the library is shut down completely and not just
        // the mode.
        dx_CleanUp();
    }
}

TEST_F(DisplayTest, FullScreenMakesAFlipChainZBufferAndDevice)
{
    Start(kGameFlags);
    ASSERT_EQ(dx_CheckDisplayMode(640, 480, 16), 0);
    ASSERT_EQ(dx_SetDisplayMode(&env, 640, 480, 16, 2), 0);
    EXPECT_EQ(dx_GetDisplayDepth(), 16);
    EXPECT_EQ(gDxDisplay.backCount, 1);
    ASSERT_NE(gDxDisplay.back[0], nullptr);
    EXPECT_EQ(gDxDisplay.zDepth, 16);
    ASSERT_NE(gDxDisplay.device, nullptr);
    ASSERT_NE(dx_GetPrimarySurface(), nullptr);
    // The 16-bit screen is 5-6-5: 32 levels of red from bit 11, 64 of green from bit 5 and 32 of
    // blue at the bottom.
    ChannelInfo ci;
    EXPECT_EQ(dx_GetChannelInfo(&ci), 0);
    EXPECT_EQ(ci.redLevels, 32u);
    EXPECT_EQ(ci.redShift, 11u);
    EXPECT_EQ(ci.greenLevels, 64u);
    EXPECT_EQ(ci.greenShift, 5u);
    EXPECT_EQ(ci.blueLevels, 32u);
    EXPECT_EQ(ci.alphaLevels, 0u);
    EXPECT_EQ(dx_PackColor(0xFFFFFF, &ci), 0xFFFFu);
    // Red is the low byte of the colour passed in. 255 becomes 31, and 31 << 11 is 0xF800.
    EXPECT_EQ(dx_PackColor(0x0000FF, &ci), 0xF800u);
    // The texture-format bits reach the selected record and the library's copy.
    EXPECT_NE(dx_GetDeviceCaps() & dxc_TEX16A, 0u);
    EXPECT_NE(gDxDevice.caps & dxc_TEX32, 0u);
    EXPECT_EQ(dx_GetTextureMemory(), 16 << 20);
    EXPECT_EQ(dx_FreeDisplayMode(), 0);
    EXPECT_EQ(dx_GetPrimarySurface(), nullptr);
}

TEST_F(DisplayTest, DefaultStatesAreApplied)
{
    Start(kGameFlags);
    ASSERT_EQ(dx_SetDisplayMode(&env, 320, 240, 16, 2), 0);
    IDirect3DDevice7* d = gDxDisplay.device;
    DWORD v;
    d->GetRenderState(D3DRENDERSTATE_ZENABLE, &v);
    EXPECT_EQ(v, 1u);
    d->GetRenderState(D3DRENDERSTATE_ZFUNC, &v);
    EXPECT_EQ(v, D3DCMP_LESSEQUAL);
    // Depth is tested from the start but not written, so drawing that should leave depth behind
    // has to turn writing on.
    d->GetRenderState(D3DRENDERSTATE_ZWRITEENABLE, &v);
    EXPECT_EQ(v, 0u);
    d->GetRenderState(D3DRENDERSTATE_LIGHTING, &v);
    EXPECT_EQ(v, 0u);
    d->GetRenderState(D3DRENDERSTATE_ALPHAFUNC, &v);
    EXPECT_EQ(v, D3DCMP_GREATEREQUAL);
    // Stage 0 is included: after a mode set texturing is off until the drawing code enables a
    // stage.
    for (DWORD s = 0; s < 8; s++) {
        d->GetTextureStageState(s, D3DTSS_COLOROP, &v);
        EXPECT_EQ(v, D3DTOP_DISABLE);
        d->GetTextureStageState(s, D3DTSS_ALPHAARG2, &v);
        EXPECT_EQ(v, D3DTA_DIFFUSE);
        d->GetTextureStageState(s, D3DTSS_MAGFILTER, &v);
        EXPECT_EQ(v, D3DTFG_POINT);
    }
}

TEST_F(DisplayTest, NoZBufferWishMeansNoZBuffer)
{
    Start(kGameFlags | dxf_NOZBUFFER);
    ASSERT_EQ(dx_SetDisplayMode(&env, 320, 240, 16, 2), 0);
    EXPECT_EQ(gDxDisplay.zDepth, 0);
    // Starts at 1, so the check also fails if the call leaves v untouched.
    DWORD v = 1;
    gDxDisplay.device->GetRenderState(D3DRENDERSTATE_ZENABLE, &v);
    EXPECT_EQ(v, 0u);
}

// An alpha mask of 0 means that the slot must hold an opaque format.
struct SlotCase {
    const char* name;
    u32 profile;
    DWORD alpha16, alpha32;   // alpha masks of the 16- and 32-bit slots
};

const SlotCase kSlots[] = {
    { "alpha test prefers alpha formats", 0, 0x8000, 0xFF000000 },
    { "without alpha test the opaque ones", ddp_NOALPHATEST, 0, 0 },
};

TEST_F(DisplayTest, TextureSlotsFollowTheAlphaTest)
{
    for (const SlotCase& c : kSlots) {
        SCOPED_TRACE(c.name);
        Start(kGameFlags, c.profile);
        ASSERT_EQ(dx_SetDisplayMode(&env, 320, 240, 16, 2), 0);
        EXPECT_EQ(gDxDisplay.texFormats[TEXSLOT_16].dwRGBAlphaBitMask, c.alpha16);
        EXPECT_EQ(gDxDisplay.texFormats[TEXSLOT_16].dwRGBBitCount, 16u);
        EXPECT_EQ(gDxDisplay.texFormats[TEXSLOT_32].dwRGBAlphaBitMask, c.alpha32);
        // A dwSize of 0 marks an empty slot; this driver offers no palettised format.
        EXPECT_EQ(gDxDisplay.texFormats[TEXSLOT_PAL8].dwSize, 0u);
        // Counts the formats offered, including those that lost their slot to a better one.
        EXPECT_EQ(gDxDisplay.texFormatCount, 5);
        dx_CleanUp();
    }
}

TEST_F(DisplayTest, SixteenBitSlotTakesTheMostColourBitsOfThePreferredKind)
{
    struct Offer {
        DWORD r, g, b, a;
    };
    // In order these have 15, 16, 15 and 12 colour bits, the last two with alpha. With the alpha
    // test 15 beats 12, though the 12 comes later; without it the opaque 16 wins.
    const Offer offers[] = { { 0x7C00, 0x03E0, 0x001F, 0 },
                             { 0xF800, 0x07E0, 0x001F, 0 },
                             { 0x7C00, 0x03E0, 0x001F, 0x8000 },
                             { 0x0F00, 0x00F0, 0x000F, 0xF000 } };
    struct Want {
        DeviceCaps caps;
        DWORD red, alpha;
    };
    const Want wants[] = { { dxc_ALPHATEST, 0x7C00, 0x8000 }, { 0, 0xF800, 0 } };
    // The callback writes its findings to gDxStartup.device. That points to a local record during
    // the loop, so the real one is kept and put back.
    DisplayDevice* held = gDxStartup.device;
    for (const Want& w : wants) {
        SCOPED_TRACE(w.caps);
        DisplayDevice device{};
        device.caps = w.caps;
        gDxStartup.device = &device;
        std::memset(gDxDisplay.texFormats, 0, sizeof gDxDisplay.texFormats);
        // The best counts last from one call to the next, as a format is taken only by comparison
        // with them. Left over from the first case they would spoil the second.
        gDxDisplay.best16AlphaBits = gDxDisplay.best16Bits = 0;
        gDxDisplay.texFormatCount = 0;
        for (const Offer& o : offers) {
            DDPIXELFORMAT f{};
            f.dwSize = sizeof f;
            f.dwFlags = DDPF_RGB | (o.a ? DDPF_ALPHAPIXELS : 0);
            f.dwRGBBitCount = 16;
            f.dwRBitMask = o.r, f.dwGBitMask = o.g, f.dwBBitMask = o.b, f.dwRGBAlphaBitMask = o.a;
            dx_TakeTextureFormat(&f, nullptr);
        }
        EXPECT_EQ(gDxDisplay.texFormats[TEXSLOT_16].dwRBitMask, w.red);
        EXPECT_EQ(gDxDisplay.texFormats[TEXSLOT_16].dwRGBAlphaBitMask, w.alpha);
        EXPECT_EQ(gDxDisplay.texFormatCount, 4);
        // Both bits are set in both cases: they tell what the driver offers, not which format was
        // taken.
        EXPECT_EQ(device.caps & (dxc_TEX16 | dxc_TEX16A), dxc_TEX16 | dxc_TEX16A);
    }
    // The loop holds only EXPECTs, which do not return early, so this line is always reached.
    gDxStartup.device = held;
}

TEST_F(DisplayTest, PalettisedFormatFillsSlotZero)
{
    Start(kGameFlags, ddp_TEX8);
    ASSERT_EQ(dx_SetDisplayMode(&env, 320, 240, 16, 2), 0);
    EXPECT_NE(gDxDisplay.texFormats[TEXSLOT_PAL8].dwFlags & DDPF_PALETTEINDEXED8, 0u);
    EXPECT_NE(dx_GetDeviceCaps() & dxc_TEX8, 0u);
}

TEST_F(DisplayTest, ZFormatChoiceKeepsTheWantedDepth)
{
    auto offer = [](int wanted, std::initializer_list<std::pair<int, int>> formats) {
        DxZChoice probe{};
        // One probe goes through all the formats of a list, as in a real enumeration. It starts at
        // zero, with nothing taken yet.
        probe.wanted = wanted;
        for (auto [depth, stencil] : formats) {
            DDPIXELFORMAT f{};
            f.dwSize = sizeof(f);
            f.dwFlags = DDPF_ZBUFFER | (stencil ? DDPF_STENCILBUFFER : 0);
            f.dwZBufferBitDepth = DWORD(depth);
            f.dwStencilBitDepth = DWORD(stencil);
            dx_TakeZBufferFormat(&f, &probe);
        }
        return std::pair<int, int>(int(probe.format.dwZBufferBitDepth), int(probe.format.dwStencilBitDepth));
    };
    EXPECT_EQ(offer(16, { { 16, 0 }, { 32, 0 }, { 32, 8 } }), std::make_pair(16, 0));
    // The 16-bit format comes first but gives way to the wanted depth, and of the two 32-bit
    // formats the one with a stencil is kept.
    EXPECT_EQ(offer(32, { { 16, 0 }, { 32, 0 }, { 32, 8 } }), std::make_pair(32, 8));
}

TEST_F(DisplayTest, MissingFullScreenModeIsNoMode)
{
    Start(kGameFlags);
    // The first size is not offered at any depth asked for here; the second is a usual size, but
    // at 24 bits.
    EXPECT_EQ(dx_CheckDisplayMode(700, 500, 16), dxe_NOMODE);
    EXPECT_EQ(dx_CheckDisplayMode(640, 480, 24), dxe_NOMODE);
    EXPECT_EQ(dx_CheckDisplayMode(320, 240, 32), 0);
}

TEST_F(DisplayTest, WindowedCheckAcceptsAnything)
{
    Start(kGameFlags | dxf_WINDOWED);
    // A window does not change the screen mode, so the same odd size that fails in full screen
    // passes.
    EXPECT_EQ(dx_CheckDisplayMode(700, 500, 16), 0);
    EXPECT_EQ(gDxStartup.windowed, 1);
}

TEST_F(DisplayTest, DeviceThatCannotRenderWindowedSwitchesToFullScreen)
{
    Start(kGameFlags | dxf_WINDOWED, ddp_NOWINDOWED);
    // The wish for a window has been dropped, so the size is held against the list of full-screen
    // modes and fails.
    EXPECT_EQ(dx_CheckDisplayMode(700, 500, 16), dxe_NOMODE);
    EXPECT_EQ(gDxStartup.windowed, 0);
}

TEST_F(DisplayTest, WithoutDirectDrawTheModeCallsSayNoDirectDraw)
{
    // Started without dxf_DDRAW, so there is no DirectDraw object behind the calls.
    Start(dxf_KEYBOARD);
    EXPECT_EQ(dx_SetDisplayMode(&env, 640, 480, 16, 2), dxe_NODDRAW);
    // A full-screen check without a listed 3-D device used to reach a missing DirectDraw object.
    EXPECT_EQ(dx_CheckDisplayMode(640, 480, 16), dxe_NODDRAW);
    EXPECT_EQ(dx_FreeDisplayMode(), dxe_NODDRAW);
    // This one answers 0 and not an error code, so a caller must take 0 as an unknown rate.
    EXPECT_EQ(dx_GetRefreshRate(), 0);
}

TEST_F(DisplayTest, DesktopBelowSixteenBitsIsDepthLow)
{
    Start(kGameFlags | dxf_WINDOWED, 0, 8);
    EXPECT_EQ(dx_SetDisplayMode(&env, 640, 480, 16, 2), dxe_DEPTHLOW);
    // The surfaces made so far stay until the caller frees them.
    EXPECT_NE(gDxDisplay.primary, nullptr);
    EXPECT_EQ(dx_FreeDisplayMode(), 0);
    EXPECT_EQ(gDxDisplay.primary, nullptr);
}

TEST_F(DisplayTest, SixtyHertzRefusedFallsBackToTheDefaultRate)
{
    Start(kGameFlags, ddp_NO60HZ);
    // The refused rate must not show: the mode is set all the same and the call reports success.
    EXPECT_EQ(dx_SetDisplayMode(&env, 640, 480, 32, 2), 0);
    EXPECT_EQ(dx_GetDisplayDepth(), 32);
}

TEST_F(DisplayTest, FailedModeSetRecordsTheErrorAndCleansUp)
{
    Start(kGameFlags);
    // The result is DirectDraw's own code and not one of the dxe_ values. Unlike the low desktop
    // depth, this failure frees everything by itself, the DirectDraw object included.
    EXPECT_EQ(dx_SetDisplayMode(&env, 700, 500, 16, 2), DDERR_INVALIDMODE);
    EXPECT_EQ(gDxLastError, DDERR_INVALIDMODE);
    EXPECT_EQ(gDxStartup.ddraw, nullptr);
    EXPECT_EQ(gDxDisplay.primary, nullptr);
}

TEST_F(DisplayTest, GammaRampFollowsTheSetting)
{
    Start(kGameFlags | dxf_WINDOWED);
    // Read before the mode is set, since this is the ramp that has to come back at the end.
    WORD before = ddraw_GetOutputGamma()->green[128];
    ASSERT_EQ(dx_SetDisplayMode(&env, 640, 480, 32, 2), 0);
    dx_SetGamma(1.0f);
    EXPECT_EQ(gDxDisplay.ramp.red[0], 0);
    EXPECT_EQ(gDxDisplay.ramp.red[255], 65535);
    WORD mid = gDxDisplay.ramp.green[128];
    EXPECT_EQ(ddraw_GetOutputGamma()->green[128], mid);
    dx_SetGamma(2.0f);
    // A higher setting lifts the middle of the ramp and a lower one sinks it. The output must
    // follow each call at once.
    EXPECT_GT(gDxDisplay.ramp.green[128], mid);
    EXPECT_EQ(ddraw_GetOutputGamma()->green[128], gDxDisplay.ramp.green[128]);
    dx_SetGamma(0.5f);
    EXPECT_LT(gDxDisplay.ramp.green[128], mid);
    EXPECT_EQ(gColourDouble[100], 200);
    // Doubling stops at the top: 200 would give 400 and is held at 255.
    EXPECT_EQ(gColourDouble[200], 255);
    // Freeing the mode puts the ramp found at the mode set back.
    dx_FreeDisplayMode();
    EXPECT_EQ(ddraw_GetOutputGamma()->green[128], before);
}

TEST_F(DisplayTest, RefreshRateIsMeasuredOnTheVirtualClock)
{
    Start(kGameFlags);
    // A busy machine can stall the measurement either way (a late start reads high, a late wake-up
    // low): one of a few measurements must land near 60.
    int hz = 0;
    for (int i = 0; i < 8; i++) {
        // Stops at the first good reading. If none of the eight is good, the last one is what the
        // checks below report.
        hz = dx_GetRefreshRate();
        if (hz >= 50 && hz <= 61) break;
    }
    EXPECT_GE(hz, 50);
    EXPECT_LE(hz, 61);
}

TEST_F(DisplayTest, SwitchesAreKept)
{
    Start(kGameFlags);
    ASSERT_EQ(dx_SetDisplayMode(&env, 320, 240, 16, 2), 0);
    dx_SetWireframe(1);
    dx_SetColorKey(1);
    dx_SetDither(0);
    EXPECT_EQ(gDxDisplay.wireframe, 1);
    EXPECT_EQ(gDxDisplay.colourKey, 1);
    EXPECT_EQ(gDxDisplay.dither, 0);
    // Our device has no anti-aliasing: the switch stays off.
    dx_SetAntiAlias(1);
    EXPECT_EQ(gDxDisplay.antiAlias, 0);
    // The switches are kept in the global gDxDisplay, so each is set to the opposite value again
    // before the test ends.
    dx_SetWireframe(0);
    dx_SetColorKey(0);
    dx_SetDither(1);
}

}   // namespace
