/*
 * Drives the DirectDraw 7 and Direct3D 7 layer through its COM interfaces and judges it by result
 * codes, by pixels read back through Lock and by the layer's own counters. DdrawTest opens a new
 * IDirectDraw7 for each test; D3dTest builds a device over a small 16-bit target on top of it. A
 * cooperative level has to be set before a display mode, and an exclusive one before a flip chain.
 * The driver profile, the output gamma, the present level and the present and blank counts outlive
 * a single object, so tests put back what they set and compare counts with a value read
 * beforehand.
 */
#include "compat/d3d.h"
#include "compat/ddraw.h"
#include "compat/ddraw/internal.h"
#include "compat/win32.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The description is copied into a std::string, so an entry stays readable after the callback that
// delivered it has returned.
struct Listed {
    bool nullGuid;
    std::string description;
};

// The context is the caller's vector, since a plain function pointer can carry no state of its
// own. Returning TRUE asks for the next driver; FALSE would end the enumeration after the first.
BOOL Collect(GUID* guid, LPSTR description, LPSTR, LPVOID context, HMONITOR)
{
    static_cast<std::vector<Listed>*>(context)->push_back({ guid == nullptr, description });
    return TRUE;
}

class DdrawTest : public ::testing::Test {
protected:
    // The fixture owns this one reference and TearDown drops it. It stays null if SetUp stops
    // early.
    IDirectDraw7* dd = nullptr;

    void SetUp() override
    {
        // The profile is shared by the whole process, so one left behind by another test is
        // dropped before the object is created.
        ddraw_SetProfile(nullptr);
        void* out = nullptr;
        ASSERT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw7, nullptr), DD_OK);
        dd = static_cast<IDirectDraw7*>(out);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the pointer may still
        // be null here.
        if (dd) dd->Release();
        ddraw_SetProfile(nullptr);
    }

    // Returns a surface whose single reference belongs to the caller, or null with the test
    // already marked as failed. EXPECT is used because ASSERT returns without a value and does not
    // compile here. The call also sets the normal cooperative level, replacing an exclusive one.
    // Pass 16 or 32 for bits: anything but 16 gets the 8-8-8 masks.
    IDirectDrawSurface7* Make(int w, int h, int bits, DWORD caps)
    {
        EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
        DDSURFACEDESC2 sd{};
        sd.dwSize = sizeof(sd);
        sd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        sd.dwWidth = DWORD(w);
        sd.dwHeight = DWORD(h);
        sd.ddsCaps.dwCaps = caps;
        sd.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        sd.ddpfPixelFormat.dwFlags = DDPF_RGB;
        sd.ddpfPixelFormat.dwRGBBitCount = DWORD(bits);
        // The 16-bit layout is 5-6-5: red in the top five bits, green in the middle six, blue in
        // the low five. Pure red therefore reads back as 0xF800, which later tests rely on.
        if (bits == 16) {
            sd.ddpfPixelFormat.dwRBitMask = 0xF800;
            sd.ddpfPixelFormat.dwGBitMask = 0x07E0;
            sd.ddpfPixelFormat.dwBBitMask = 0x001F;
        } else {
            sd.ddpfPixelFormat.dwRBitMask = 0xFF0000;
            sd.ddpfPixelFormat.dwGBitMask = 0x00FF00;
            sd.ddpfPixelFormat.dwBBitMask = 0x0000FF;
        }
        IDirectDrawSurface7* s = nullptr;
        EXPECT_EQ(dd->CreateSurface(&sd, &s, nullptr), DD_OK);
        return s;
    }

    // A full-screen flip chain of one back buffer at 320 x 240 x 16.
    IDirectDrawSurface7* FlipChain()
    {
        // No window stands behind this handle; the exclusive level is merely given something other
        // than null. 0x813 is the sum of the four flags checked in DdrawResults.
        HWND fake = reinterpret_cast<HWND>(std::uintptr_t(0x1234));
        EXPECT_EQ(dd->SetCooperativeLevel(fake, 0x813), DD_OK);
        EXPECT_EQ(dd->SetDisplayMode(320, 240, 16, 60, 0), DD_OK);
        DDSURFACEDESC2 sd{};
        sd.dwSize = sizeof(sd);
        // Neither size nor pixel format is flagged: the primary takes both from the display mode
        // set just above, so SetDisplayMode has to come first.
        sd.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        sd.dwBackBufferCount = 1;
        sd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
        IDirectDrawSurface7* s = nullptr;
        EXPECT_EQ(dd->CreateSurface(&sd, &s, nullptr), DD_OK);
        return s;
    }
};

// Reads one 16-bit pixel. The lock is read-only so that looking at the primary does not count as a
// present. Rows are lPitch bytes apart, which may be more than twice the width. The caller keeps x
// and y inside the surface.
u16 Pixel16(IDirectDrawSurface7* s, int x, int y)
{
    DDSURFACEDESC2 sd{};
    sd.dwSize = sizeof(sd);
    EXPECT_EQ(s->Lock(nullptr, &sd, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    u16 v;
    std::memcpy(&v, static_cast<u8*>(sd.lpSurface) + y * sd.lPitch + 2 * x, 2);
    s->Unlock(nullptr);
    return v;
}

// Writes a single pixel, not an area. The lock is a writing one, so on the primary the Unlock
// presents, which UnlockOfThePrimaryPresents depends on. A failed ASSERT leaves only this helper;
// the calling test carries on.
void Fill16(IDirectDrawSurface7* s, int x, int y, u16 v)
{
    DDSURFACEDESC2 sd{};
    sd.dwSize = sizeof(sd);
    ASSERT_EQ(s->Lock(nullptr, &sd, DDLOCK_WAIT, nullptr), DD_OK);
    std::memcpy(static_cast<u8*>(sd.lpSurface) + y * sd.lPitch + 2 * x, &v, 2);
    s->Unlock(nullptr);
}

// HRESULT is signed and failures are negative, hence the casts to u32. The DirectDraw codes are
// 0x88760000 plus a decimal number: DDERR_INVALIDMODE is 120, which is 0x78. The last two lines
// give the sums that other tests pass as bare numbers: 0x1008 is the normal level, 0x813 the
// exclusive full-screen one.
TEST(DdrawResults, CarryTheRealNumbers)
{
    EXPECT_EQ(u32(DDERR_INVALIDMODE), 0x88760078u);
    EXPECT_EQ(u32(DDERR_INVALIDPIXELFORMAT), 0x88760091u);
    EXPECT_EQ(u32(DDERR_SURFACEBUSY), 0x887601AEu);
    EXPECT_EQ(u32(DDERR_NOTLOCKED), 0x88760248u);
    EXPECT_EQ(u32(DDERR_NOTFLIPPABLE), 0x88760246u);
    EXPECT_EQ(u32(DDERR_NOEXCLUSIVEMODE), 0x887600E1u);
    EXPECT_EQ(u32(D3DERR_SCENE_IN_SCENE), 0x887602F8u);
    EXPECT_EQ(u32(D3DERR_SCENE_NOT_IN_SCENE), 0x887602F9u);
    EXPECT_EQ(u32(D3DERR_INVALIDPRIMITIVETYPE), 0x887602E0u);
    EXPECT_EQ(u32(D3DERR_INVALIDVERTEXTYPE), 0x887602E1u);
    EXPECT_EQ(D3DRENDERSTATE_CULLMODE, 22u);
    EXPECT_EQ(D3DRENDERSTATE_SPECULARENABLE, 29u);
    EXPECT_EQ(D3DCULL_NONE, 1u);
    EXPECT_EQ(DDSCL_NORMAL | DDSCL_FPUPRESERVE, 0x1008u);
    EXPECT_EQ(DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_FPUSETUP, 0x813u);
}

// Flags 7 ask for attached, detached and non-display devices as well, so a list of one shows that
// the default profile has no others. A null GUID is how DirectDraw marks the primary display.
TEST(DdrawEnumerate, ListsThePrimaryDisplayWithANullGuidHeadless)
{
    ddraw_SetProfile(nullptr);
    std::vector<Listed> listed;
    ASSERT_EQ(DirectDrawEnumerateExA(Collect, &listed, 7), DD_OK);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed[0].nullGuid);
}

TEST(DdrawEnumerate, AddOnDriversNeedTheSecondaryFlags)
{
    // Starts from a copy of the current profile so that only the driver count differs. With three
    // drivers, flags 7 list all three, the primary first with its null GUID, while flags 0 list
    // the primary alone.
    DdrawProfile p = *ddraw_GetProfile();
    p.drivers = 3;
    ddraw_SetProfile(&p);
    std::vector<Listed> all, primaryOnly;
    DirectDrawEnumerateExA(Collect, &all, 7);
    DirectDrawEnumerateExA(Collect, &primaryOnly, 0);
    EXPECT_EQ(all.size(), 3u);
    EXPECT_FALSE(all[1].nullGuid);
    EXPECT_EQ(primaryOnly.size(), 1u);
    // A plain TEST has no TearDown to do this, and three drivers would upset the tests that expect
    // one.
    ddraw_SetProfile(nullptr);
}

TEST(DdrawCreate, RefusesAnUnknownDriverAndInterface)
{
    GUID bogus = { 1, 2, 3, { 4, 5, 6, 7, 8, 9, 10, 11 } };
    // Starts as a non-null value so that the check below proves the failing call itself cleared
    // it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(u32(DirectDrawCreateEx(&bogus, &out, IID_IDirectDraw7, nullptr)), 0x88760231u);
    EXPECT_EQ(out, nullptr);
    // The driver is valid this time, so it is the interface that is refused: DirectDrawCreateEx
    // hands out IDirectDraw7 only.
    EXPECT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirect3D7, nullptr), DDERR_INVALIDPARAMS);
}

// Creation through COM takes two steps: the object exists at once, but its methods answer
// DDERR_NOTINITIALIZED until Initialize has run, and that succeeds only once. The final Release
// returning 0 shows that the refused calls left no extra reference behind.
TEST(DdrawCreate, CoCreatedObjectNeedsInitialize)
{
    void* out = nullptr;
    ASSERT_EQ(com_CreateDirectDraw(IID_IDirectDraw7, &out), S_OK);
    IDirectDraw7* dd = static_cast<IDirectDraw7*>(out);
    EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DDERR_NOTINITIALIZED);
    EXPECT_EQ(dd->Initialize(nullptr), DD_OK);
    EXPECT_EQ(dd->Initialize(nullptr), DDERR_ALREADYINITIALIZED);
    EXPECT_EQ(dd->Release(), 0u);
}

TEST_F(DdrawTest, ListsSixteenAndThirtyTwoBitModes)
{
    struct Found {
        int w, h, bits;
    };
    std::vector<Found> modes;
    // A lambda without captures converts to the plain callback pointer the interface wants, so the
    // vector travels through the context argument. No flags and no filter description means the
    // whole list.
    dd->EnumDisplayModes(0, nullptr, &modes, [](DDSURFACEDESC2* m, LPVOID c) -> HRESULT {
        static_cast<std::vector<Found>*>(c)->push_back(
            { int(m->dwWidth), int(m->dwHeight), int(m->ddpfPixelFormat.dwRGBBitCount) });
        return DDENUMRET_OK;
    });
    auto has = [&](int w, int h, int b) {
        for (const Found& f : modes)
            if (f.w == w && f.h == h && f.bits == b) return true;
        return false;
    };
    EXPECT_TRUE(has(640, 480, 16));
    EXPECT_TRUE(has(640, 480, 32));
    EXPECT_TRUE(has(320, 240, 16));
    // The absence matters as much as the entries: SetDisplayMode accepts listed modes only, and
    // the next test expects 24 bits to be refused.
    EXPECT_FALSE(has(640, 480, 24));
}

// The first request names a good mode under the normal level, so only the level can be at fault.
// Under the exclusive level the size 700 x 500 and the depth 24 are then wrong one at a time. A
// refresh rate of 0 leaves the choice to the driver.
TEST_F(DdrawTest, SetDisplayModeNeedsExclusiveLevelAndAListedMode)
{
    HWND fake = reinterpret_cast<HWND>(std::uintptr_t(0x1234));
    ASSERT_EQ(dd->SetCooperativeLevel(fake, 0x1008), DD_OK);
    EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 60, 0), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(dd->SetCooperativeLevel(fake, 0x813), DD_OK);
    EXPECT_EQ(dd->SetDisplayMode(700, 500, 16, 0, 0), DDERR_INVALIDMODE);
    EXPECT_EQ(dd->SetDisplayMode(640, 480, 24, 0, 0), DDERR_INVALIDMODE);
    EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 60, 0), DD_OK);
    EXPECT_EQ(dd->RestoreDisplayMode(), DD_OK);
}

// Without a window manager SDL's full-screen request moves and sizes nothing: the window stands at
// its display's corner at the mode's size (on a screen it covers the display), and goes back to the
// program's place and size afterwards.
TEST_F(DdrawTest, FullScreenPutsTheWindowOverTheDisplay)
{
    // Window classes and windows belong to the process, so leftovers of other tests are cleared
    // before the class is registered.
    w32_ResetForTest();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Full Screen Test";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, "Full Screen Test", "test", 0x90C00000, 10, 20, 256, 64, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SDL_Window* sdl = w32_GetSdlWindow(window);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    SDL_Rect display;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    struct Place {
        int x, y, w, h;
    };
    // Asks SDL itself rather than the Win32 layer, so the test sees where the real window went and
    // not what the layer believes. It is called after each switch because both answers change.
    auto place = [&] {
        Place p{};
        SDL_GetWindowPosition(sdl, &p.x, &p.y);
        SDL_GetWindowSize(sdl, &p.w, &p.h);
        return p;
    };
    ASSERT_EQ(dd->SetCooperativeLevel(window, 0x813), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    Place full = place();
    // Compared with the display's own corner and not with 0, 0, since a display in a larger
    // desktop may start elsewhere.
    EXPECT_EQ(full.x, display.x);
    EXPECT_EQ(full.y, display.y);
    EXPECT_EQ(full.w, 640);
    EXPECT_EQ(full.h, 480);
    ASSERT_EQ(dd->RestoreDisplayMode(), DD_OK);
    Place back = place();
    EXPECT_EQ(back.x, 10);
    EXPECT_EQ(back.y, 20);
    EXPECT_EQ(back.w, 256);
    EXPECT_EQ(back.h, 64);
    w32_ResetForTest();
}

// The profile is set after the object was created and still governs its next SetDisplayMode. Only
// an explicit 60 is refused; 0 names no rate and the same mode goes through. TearDown drops the
// profile.
TEST_F(DdrawTest, ProfileCanRefuseSixtyHertz)
{
    DdrawProfile p = *ddraw_GetProfile();
    p.flags = ddp_NO60HZ;
    ddraw_SetProfile(&p);
    HWND fake = reinterpret_cast<HWND>(std::uintptr_t(0x1234));
    ASSERT_EQ(dd->SetCooperativeLevel(fake, 0x813), DD_OK);
    EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 60, 0), DDERR_INVALIDMODE);
    EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
}

TEST_F(DdrawTest, LockGivesPitchAndRefusesASecondLock)
{
    IDirectDrawSurface7* s = Make(10, 3, 16, DDSCAPS_OFFSCREENPLAIN);
    ASSERT_NE(s, nullptr);
    DDSURFACEDESC2 sd{};
    sd.dwSize = sizeof(sd);
    ASSERT_EQ(s->Lock(nullptr, &sd, DDLOCK_WAIT, nullptr), DD_OK);
    // Ten pixels of two bytes need 20 bytes; the surface may pad its rows beyond that, so only the
    // lower bound is fixed.
    EXPECT_GE(sd.lPitch, 20);
    EXPECT_EQ(sd.dwWidth, 10u);
    EXPECT_EQ(sd.ddpfPixelFormat.dwRGBBitCount, 16u);
    DDSURFACEDESC2 again{};
    again.dwSize = sizeof(again);
    EXPECT_EQ(s->Lock(nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
    // The right edge is exclusive, so 11 reaches one pixel past a width of 10. The surface is
    // unlocked by now; otherwise DDERR_SURFACEBUSY could hide the rectangle error.
    RECT outside = { 5, 0, 11, 1 };
    EXPECT_EQ(s->Lock(&outside, &sd, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);
    s->Release();
}

TEST_F(DdrawTest, BltCopiesAndStretchesIntoAClippedPrimary)
{
    IDirectDrawSurface7* back = Make(2, 2, 32, DDSCAPS_OFFSCREENPLAIN);
    DDSURFACEDESC2 sd{};
    sd.dwSize = sizeof(sd);
    ASSERT_EQ(back->Lock(nullptr, &sd, DDLOCK_WAIT, nullptr), DD_OK);
    u32* row0 = static_cast<u32*>(sd.lpSurface);
    // The second row is found through lPitch, not by adding the width, because rows may be padded.
    u32* row1 = reinterpret_cast<u32*>(static_cast<u8*>(sd.lpSurface) + sd.lPitch);
    row0[0] = 1;
    row0[1] = 2;
    row1[0] = 3;
    row1[1] = 4;
    back->Unlock(nullptr);

    DDSURFACEDESC2 pd{};
    pd.dwSize = sizeof(pd);
    pd.dwFlags = DDSD_CAPS;
    pd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface7* primary = nullptr;
    ASSERT_EQ(dd->CreateSurface(&pd, &primary, nullptr), DD_OK);
    IDirectDrawSurface7* second = nullptr;
    // One primary may exist at a time. The same request succeeds at the end of the test, once the
    // first has been released.
    EXPECT_EQ(dd->CreateSurface(&pd, &second, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);

    int presents = ddraw_GetPresentCount();
    RECT dest = { 10, 20, 14, 24 };
    ASSERT_EQ(primary->Blt(&dest, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(ddraw_GetPresentCount(), presents + 1);
    ASSERT_EQ(primary->Lock(nullptr, &sd, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    // Captures sd by reference and reads through its lpSurface, so it is valid only between the
    // Lock above and the Unlock below.
    auto at = [&](int x, int y) {
        return static_cast<u32*>(static_cast<void*>(static_cast<u8*>(sd.lpSurface) + y * sd.lPitch))[x];
    };
    // The 2 x 2 source fills a 4 x 4 rectangle, so each source pixel covers a 2 x 2 block. At (13,
    // 23) the offset is (3, 3), halved to source pixel (1, 1), which holds 4; (11, 21) still falls
    // in pixel (0, 0). Column 9 lies just outside the rectangle and keeps its zero.
    EXPECT_EQ(at(10, 20), 1u);
    EXPECT_EQ(at(11, 21), 1u);
    EXPECT_EQ(at(12, 20), 2u);
    EXPECT_EQ(at(13, 23), 4u);
    EXPECT_EQ(at(9, 20), 0u);
    primary->Unlock(nullptr);
    EXPECT_EQ(ddraw_GetPresentCount(), presents + 1);   // a read-only lock shows nothing new

    // Without a clipper a rectangle past the edge is refused.
    RECT past = { -1, 0, 1, 2 };
    EXPECT_EQ(primary->Blt(&past, back, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    back->Release();
    primary->Release();
    // The primary slot is free again.
    ASSERT_EQ(dd->CreateSurface(&pd, &second, nullptr), DD_OK);
    second->Release();
}

// After a flip the interface pointers keep their roles and only the pixels change places. The mark
// written to the back buffer is then read from the primary, the back buffer holds the primary's
// former zero, and asking for the back buffer again yields the same pointer. Only the head of the
// chain can be flipped.
TEST_F(DdrawTest, FlipKeepsThePrimaryAndSwapsThePixels)
{
    IDirectDrawSurface7* primary = FlipChain();
    ASSERT_NE(primary, nullptr);
    DDSCAPS2 want{};
    want.dwCaps = DDSCAPS_BACKBUFFER;
    IDirectDrawSurface7* back = nullptr;
    ASSERT_EQ(primary->GetAttachedSurface(&want, &back), DD_OK);
    Fill16(back, 5, 6, 0xF800);
    int presents = ddraw_GetPresentCount();
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(ddraw_GetPresentCount(), presents + 1);
    EXPECT_EQ(Pixel16(primary, 5, 6), 0xF800);
    EXPECT_EQ(Pixel16(back, 5, 6), 0);
    IDirectDrawSurface7* again = nullptr;
    ASSERT_EQ(primary->GetAttachedSurface(&want, &again), DD_OK);
    EXPECT_EQ(again, back);
    EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
    primary->Release();   // the chain's back buffer goes with it
}

// The same kind of request as FlipChain, made under the normal level. The refusal comes from
// CreateSurface itself, so there is nothing to release.
TEST_F(DdrawTest, FlipChainNeedsTheExclusiveLevel)
{
    ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC2 sd{};
    sd.dwSize = sizeof(sd);
    sd.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    sd.dwBackBufferCount = 1;
    sd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    IDirectDrawSurface7* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&sd, &s, nullptr), DDERR_NOEXCLUSIVEMODE);
}

TEST_F(DdrawTest, UnlockOfThePrimaryPresents)
{
    IDirectDrawSurface7* primary = FlipChain();
    int presents = ddraw_GetPresentCount();
    Fill16(primary, 0, 0, 0xFFFF);
    EXPECT_EQ(ddraw_GetPresentCount(), presents + 1);
    // The first-version interface reaches the same pixels.
    void* v1 = nullptr;
    // QueryInterface adds a reference, so s1 is released separately from primary. The first
    // version has its own, smaller description structure, hence a dwSize taken from d1, and its
    // Unlock takes the surface pointer where version 7 takes a rectangle.
    ASSERT_EQ(primary->QueryInterface(IID_IDirectDrawSurface, &v1), S_OK);
    IDirectDrawSurface* s1 = static_cast<IDirectDrawSurface*>(v1);
    DDSURFACEDESC d1{};
    d1.dwSize = sizeof(d1);
    ASSERT_EQ(s1->Lock(nullptr, &d1, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(*static_cast<u16*>(d1.lpSurface), 0xFFFF);
    EXPECT_EQ(d1.dwWidth, 320u);
    s1->Unlock(d1.lpSurface);
    s1->Release();
    primary->Release();
}

TEST_F(DdrawTest, ZBufferAttachesOnlyAtTheSameSize)
{
    IDirectDrawSurface7* target = Make(8, 8, 16, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
    // Height is fixed at 8, so the width alone decides whether the buffer matches the 8 x 8
    // target: 4 must be refused, 8 accepted.
    auto makeZ = [&](int w) {
        DDSURFACEDESC2 zd{};
        zd.dwSize = sizeof(zd);
        zd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        zd.dwWidth = DWORD(w);
        zd.dwHeight = 8;
        zd.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
        zd.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        zd.ddpfPixelFormat.dwFlags = DDPF_ZBUFFER;
        zd.ddpfPixelFormat.dwZBufferBitDepth = 16;
        zd.ddpfPixelFormat.dwZBitMask = 0xFFFF;
        IDirectDrawSurface7* z = nullptr;
        EXPECT_EQ(dd->CreateSurface(&zd, &z, nullptr), DD_OK);
        return z;
    };
    IDirectDrawSurface7* small = makeZ(4);
    IDirectDrawSurface7* z = makeZ(8);
    EXPECT_EQ(target->AddAttachedSurface(small), DDERR_CANNOTATTACHSURFACE);
    EXPECT_EQ(target->AddAttachedSurface(z), DD_OK);
    EXPECT_EQ(target->AddAttachedSurface(z), DDERR_SURFACEALREADYATTACHED);
    // Detaching does not end the test's own reference: z is used again on the next line and
    // released below.
    EXPECT_EQ(target->DeleteAttachedSurface(0, z), DD_OK);
    EXPECT_EQ(target->DeleteAttachedSurface(0, z), DDERR_SURFACENOTATTACHED);
    small->Release();
    z->Release();
    target->Release();
}

// Once the test has released its own reference, the surface holds the last one. A setter that
// dropped the old object before taking the new would bring the count from 1 to 0 and then store a
// freed pointer. Clipper and palette are each put through this.
TEST_F(DdrawTest, SettingTheSameClipperOrPaletteAgainKeepsIt)
{
    IDirectDrawSurface7* s = Make(4, 4, 16, DDSCAPS_OFFSCREENPLAIN);
    ASSERT_NE(s, nullptr);
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
    ASSERT_EQ(s->SetClipper(clipper), DD_OK);
    clipper->Release();                         // the surface holds the last reference
    EXPECT_EQ(s->SetClipper(clipper), DD_OK);   // must not free it on the way
    s->Release();

    DDSURFACEDESC2 sd{};
    sd.dwSize = sizeof(sd);
    sd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    sd.dwWidth = sd.dwHeight = 4;
    sd.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    sd.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    // The palette half needs a surface whose pixels are indices, so this one is an 8-bit texture.
    sd.ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    sd.ddpfPixelFormat.dwRGBBitCount = 8;
    IDirectDrawSurface7* t = nullptr;
    ASSERT_EQ(dd->CreateSurface(&sd, &t, nullptr), DD_OK);
    PALETTEENTRY colours[256] = {};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, colours, &palette, nullptr), DD_OK);
    ASSERT_EQ(t->SetPalette(palette), DD_OK);
    palette->Release();
    EXPECT_EQ(t->SetPalette(palette), DD_OK);
    IDirectDrawPalette* held = nullptr;
    ASSERT_EQ(t->GetPalette(&held), DD_OK);
    EXPECT_EQ(held, palette);
    // GetPalette hands out a reference of its own, separate from the one the surface keeps.
    held->Release();
    t->Release();
}

TEST_F(DdrawTest, GammaRampIsOurOutputTable)
{
    IDirectDrawSurface7* primary = FlipChain();
    void* g = nullptr;
    ASSERT_EQ(primary->QueryInterface(IID_IDirectDrawGammaControl, &g), S_OK);
    IDirectDrawGammaControl* gamma = static_cast<IDirectDrawGammaControl*>(g);
    DDGAMMARAMP saved;
    ASSERT_EQ(gamma->GetGammaRamp(0, &saved), DD_OK);
    DDGAMMARAMP dark = saved;
    // The steps of 100 stay within 16 bits (255 gives 25500) and differ clearly from an ordinary
    // ramp. Entry 200 becomes 20000, the value looked for in the layer's output table.
    for (int i = 0; i < 256; i++) dark.red[i] = dark.green[i] = dark.blue[i] = WORD(i * 100);
    ASSERT_EQ(gamma->SetGammaRamp(0, &dark), DD_OK);
    EXPECT_EQ(ddraw_GetOutputGamma()->green[200], 20000);
    // The output table outlives this surface, so the ramp read at the start is put back for later
    // tests.
    ASSERT_EQ(gamma->SetGammaRamp(0, &saved), DD_OK);
    gamma->Release();
    primary->Release();
}

TEST_F(DdrawTest, VerticalBlanksRunAtSixtyHertz)
{
    int before = ddraw_GetVblankWaits();
    LARGE_INTEGER freq, start, end;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < 4; i++) ASSERT_EQ(dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
    QueryPerformanceCounter(&end);
    double seconds = double(end.QuadPart - start.QuadPart) / double(freq.QuadPart);
    EXPECT_EQ(ddraw_GetVblankWaits(), before + 4);
    // The first wait may begin just before a blank and return almost at once, so four waits
    // guarantee only three full periods, 0.05 s. The upper bound is loose to allow for a busy
    // machine.
    EXPECT_GE(seconds, 3.0 / 60.0);
    EXPECT_LT(seconds, 1.0);
}

// ---- Direct3D ----
class D3dTest : public DdrawTest {
protected:
    IDirect3D7* d3d = nullptr;
    IDirectDrawSurface7* target = nullptr;
    IDirect3DDevice7* device = nullptr;

    // Each step needs the one before: the Direct3D interface is queried from the DirectDraw
    // object, and the device draws into a target that must carry DDSCAPS_3DDEVICE.
    void SetUp() override
    {
        DdrawTest::SetUp();
        void* out = nullptr;
        ASSERT_EQ(dd->QueryInterface(IID_IDirect3D7, &out), S_OK);
        d3d = static_cast<IDirect3D7*>(out);
        target = Make(8, 8, 16, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
        ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device), D3D_OK);
    }
    // Releases in the reverse order of creation, with the DirectDraw object last, in the base
    // class. Each pointer is tested because a failed SetUp can leave the later ones null.
    void TearDown() override
    {
        if (device) device->Release();
        if (target) target->Release();
        if (d3d) d3d->Release();
        DdrawTest::TearDown();
    }
};

TEST_F(D3dTest, OneHardwareDeviceWithTheReportedCapabilities)
{
    std::vector<D3DDEVICEDESC7> devices;
    d3d->EnumDevices(
        [](LPSTR, LPSTR, D3DDEVICEDESC7* d, LPVOID c) -> HRESULT {
            static_cast<std::vector<D3DDEVICEDESC7>*>(c)->push_back(*d);
            return D3DENUMRET_OK;
        },
        &devices);
    ASSERT_EQ(devices.size(), 1u);
    const D3DDEVICEDESC7& d = devices[0];
    EXPECT_TRUE(d.dwDevCaps & D3DDEVCAPS_HWRASTERIZATION);
    EXPECT_TRUE(d.dwDevCaps & D3DDEVCAPS_DRAWPRIMTLVERTEX);
    EXPECT_TRUE(d.dpcTriCaps.dwTextureFilterCaps & D3DPTFILTERCAPS_LINEAR);
    EXPECT_TRUE(d.dpcTriCaps.dwDestBlendCaps & D3DPBLENDCAPS_INVSRCCOLOR);
    EXPECT_TRUE(d.dpcTriCaps.dwAlphaCmpCaps & D3DPCMPCAPS_GREATER);
    EXPECT_FALSE(d.dpcTriCaps.dwTextureFilterCaps & D3DPTFILTERCAPS_MIPNEAREST);
    // The two depth fields are compared whole rather than by single bits: a 16-bit z-buffer and no
    // other, and 16 and 32-bit targets and no others.
    EXPECT_EQ(d.dwDeviceZBufferBitDepth, DDBD_16);
    EXPECT_EQ(d.dwDeviceRenderBitDepth, DDBD_16 | DDBD_32);
    EXPECT_TRUE(d.deviceGUID == IID_IDirect3DHALDevice);
}

// The order is part of the result, because a caller may settle for the first format that suits it.
// With ddp_TEX8 in the profile the 8-bit palette format goes in front of the other five, making
// six, and the device created earlier already follows the new profile.
TEST_F(D3dTest, TextureFormatsInOfferOrder)
{
    struct Seen {
        DWORD bits, alpha, flags;
    };
    auto collect = [](DDPIXELFORMAT* f, LPVOID c) -> HRESULT {
        static_cast<std::vector<Seen>*>(c)->push_back({ f->dwRGBBitCount, f->dwRGBAlphaBitMask, f->dwFlags });
        return D3DENUMRET_OK;
    };
    std::vector<Seen> full;
    device->EnumTextureFormats(collect, &full);
    ASSERT_EQ(full.size(), 5u);
    EXPECT_EQ(full[0].alpha, 0u);        // 5-6-5
    EXPECT_EQ(full[1].alpha, 0x8000u);   // 1-5-5-5
    EXPECT_EQ(full[2].alpha, 0xF000u);   // 4-4-4-4
    EXPECT_EQ(full[3].bits, 32u);
    DdrawProfile p = *ddraw_GetProfile();
    p.flags = ddp_TEX8;
    ddraw_SetProfile(&p);
    std::vector<Seen> pal;
    device->EnumTextureFormats(collect, &pal);
    ASSERT_EQ(pal.size(), 6u);
    EXPECT_TRUE(pal[0].flags & DDPF_PALETTEINDEXED8);
}

TEST_F(D3dTest, DrawingNeedsASceneAndOurVertexFormat)
{
    // Three vertices of seven 4-byte fields. Format 0x144 combines transformed position (0x004),
    // diffuse colour (0x040) and one texture coordinate pair (0x100); 0x142 asks for an
    // untransformed position instead and is refused.
    float v[7 * 3] = {};
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0x144, v, 3, 0), D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_SCENE_IN_SCENE);
    // The bad format and the bad primitive are tried inside the scene, since outside it the
    // missing scene is reported. Primitive 5 is the triangle strip, which this device does not
    // draw.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0x142, v, 3, 0), D3DERR_INVALIDVERTEXTYPE);
    EXPECT_EQ(device->DrawPrimitive(5, 0x144, v, 3, 0), D3DERR_INVALIDPRIMITIVETYPE);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
}

TEST_F(D3dTest, ClearFillsTheViewportInTheTargetFormat)
{
    // The fields are x, y, width and height, so the viewport covers pixels 2 to 5 both ways; the
    // checks take its two corners and the pixels just outside at 1 and 6. Clear with no rectangles
    // fills the viewport, and 0xFF0000 is stored as 0xF800 in the 5-6-5 target.
    D3DVIEWPORT7 vp = { 2, 2, 4, 4, 0.0f, 1.0f };
    ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Pixel16(target, 2, 2), 0xF800);
    EXPECT_EQ(Pixel16(target, 5, 5), 0xF800);
    EXPECT_EQ(Pixel16(target, 1, 2), 0);
    EXPECT_EQ(Pixel16(target, 6, 5), 0);
    // Starting at 4 with a size of 8, it would end at 12 on a target 8 wide.
    D3DVIEWPORT7 tooBig = { 4, 4, 8, 8, 0.0f, 1.0f };
    EXPECT_EQ(device->SetViewport(&tooBig), DDERR_INVALIDPARAMS);
}

TEST_F(D3dTest, StatesAreKeptAndCullingDefaultsToCounterClockwise)
{
    DWORD v = 0;
    ASSERT_EQ(device->GetRenderState(D3DRENDERSTATE_CULLMODE, &v), D3D_OK);
    EXPECT_EQ(v, D3DCULL_CCW);
    // A counter-clockwise triangle (on the screen, y down) is culled until culling is off.
    struct V {
        float x, y, z, rhw;
        u32 c;
        float u, t;
    };
    V tri[3] = { { 0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0 },
                 { 0, 8, 0.5f, 1, 0xFFFFFFFF, 0, 0 },
                 { 8, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0 } };
    // Takes the colour straight from the vertices, so white arrives as 0xFFFF without a texture
    // being bound. Pixel (1, 1) lies well inside the triangle.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0x144, tri, 3, 0), D3D_OK);
    EXPECT_EQ(Pixel16(target, 1, 1), 0);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0x144, tri, 3, 0), D3D_OK);
    EXPECT_EQ(Pixel16(target, 1, 1), 0xFFFF);
    device->EndScene();
    // Both indices are out of range: texture stages run from 0 to 7, and 300 is beyond the render
    // states kept.
    EXPECT_EQ(device->SetRenderState(300, 1), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, 1), DDERR_INVALIDPARAMS);
}

TEST_F(D3dTest, LoadCopiesATextureOfTheSameFormat)
{
    IDirectDrawSurface7* src = Make(4, 4, 16, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY);
    IDirectDrawSurface7* dst = Make(4, 4, 16, DDSCAPS_TEXTURE | DDSCAPS_ALLOCONLOAD);
    IDirectDrawSurface7* other = Make(4, 4, 32, DDSCAPS_TEXTURE);
    Fill16(src, 3, 3, 0x1234);
    EXPECT_EQ(device->Load(dst, nullptr, src, nullptr, 0), D3D_OK);
    EXPECT_EQ(Pixel16(dst, 3, 3), 0x1234);
    // Sizes agree, so the refusal is due to the format alone: Load copies 16-bit pixels and does
    // not convert them to 32-bit.
    EXPECT_EQ(device->Load(other, nullptr, src, nullptr, 0), DDERR_INVALIDPIXELFORMAT);
    EXPECT_EQ(device->SetTexture(0, dst), D3D_OK);
    // The target was created without DDSCAPS_TEXTURE, which is what makes a surface eligible here.
    EXPECT_EQ(device->SetTexture(0, target), DDERR_INVALIDPARAMS);
    // Unbinds dst first, so the device no longer holds it when the test releases it.
    device->SetTexture(0, nullptr);
    src->Release();
    dst->Release();
    other->Release();
}

// A texture made for loading holds zeros wherever no load wrote, whatever touches it first.
TEST_F(D3dTest, ATextureMadeForLoadingIsZeroWhereNothingWasLoaded)
{
    IDirectDrawSurface7* src = Make(4, 4, 16, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY);
    // Each pixel gets a value of its own, and none is zero: (0, 0) is 0x1111 and (3, 3) is 0x4447.
    // A zero in the destination thus means not loaded, and a wrong value tells which source pixel
    // it came from.
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) Fill16(src, x, y, u16(0x1111 * (x + 1) + y));
    // A pointX of -1 stands for no load at all, so reading is the first thing to touch that
    // texture. The others are a full load, a 2 x 2 piece placed at (1, 2), and a 3 x 2 piece cut
    // from the middle of the source and placed at the corner.
    struct Case {
        int pointX, pointY;
        RECT rect;   // of the source; right 0: none given
    } cases[] = { { -1, -1, {} }, { 0, 0, {} }, { 1, 2, { 0, 0, 2, 2 } }, { 0, 0, { 1, 1, 4, 3 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointX * 10 + c.pointY);
        // Made anew for each case, so pixels loaded by the case before cannot pass for this one's.
        IDirectDrawSurface7* dst = Make(4, 4, 16, DDSCAPS_TEXTURE | DDSCAPS_ALLOCONLOAD);
        RECT r = c.rect;
        POINT p = { c.pointX, c.pointY };
        if (c.pointX >= 0) {
            ASSERT_EQ(device->Load(dst, &p, src, r.right ? &r : nullptr, 0), D3D_OK);
        }
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++) {
                const int w = r.right ? int(r.right - r.left) : 4, h = r.right ? int(r.bottom - r.top) : 4;
                const bool loaded = c.pointX >= 0 && x >= p.x && x < p.x + w && y >= p.y && y < p.y + h;
                // Maps a destination pixel back to its source. In the last case (0, 0) comes from
                // source (1, 1), so 0x2223 is expected. Outside the loaded area the result is
                // meaningless and goes unused.
                const int sx = x - p.x + int(r.left), sy = y - p.y + int(r.top);
                EXPECT_EQ(Pixel16(dst, x, y), loaded ? 0x1111 * (sx + 1) + sy : 0) << x << "," << y;
            }
        dst->Release();
    }
    src->Release();
}

// What the window shows: every 5-6-5 value and a spread of 32-bit ones, widened by repeating the top
// bits and passed through the output gamma, with and without a ramp that changes something, by every
// level of loops the processor has.
TEST(PresentTest, RowsWidenThroughTheGammaRamp)
{
    DDGAMMARAMP saved;
    ASSERT_TRUE(GetDeviceGammaRamp(nullptr, &saved));
    DDGAMMARAMP dark;
    // Each channel gets a different curve so that swapped channels show up. Blue maps a value to
    // itself, since the high byte of i * 257 is i; green is its inverse, 255 - i; red is darkened,
    // 255 ending up as 99.
    for (int i = 0; i < 256; i++) {
        dark.red[i] = WORD(i * 100);
        dark.green[i] = WORD(65535 - i * 257);
        dark.blue[i] = WORD(i * 257);
    }
    // All 65536 values, plus three so that the row does not end on a step of the wide loops. The
    // 32-bit row's 1027 pixels serve the same end.
    std::vector<u16> row16(65536 + 3);
    for (size_t i = 0; i < row16.size(); i++) row16[i] = u16(i);
    std::vector<u32> row32(1027);
    // The product wraps to 32 bits. As the multiplier is odd, no two of these pixels are equal.
    for (size_t i = 0; i < row32.size(); i++) row32[i] = u32(i * 2654435761u);
    std::vector<u32> out(row16.size());
    // Every level of loops the processor has converts the same, row ends included.
    int best = ddraw_SetPresentLevel(-1);
    // Each level runs twice, first with the saved ramp and then with the dark one. A best level of
    // 2 gives six runs, and run 5 is level 2 with the dark ramp.
    for (int run = 0; run < 2 * (best + 1); run++) {
        int level = run / 2, ramp = run % 2;
        SCOPED_TRACE(run);
        ASSERT_EQ(ddraw_SetPresentLevel(level), level);
        const DDGAMMARAMP& g = ramp ? dark : saved;
        ASSERT_TRUE(SetDeviceGammaRamp(nullptr, const_cast<DDGAMMARAMP*>(&g)));
        // The expected window pixel: the high byte of each 16-bit ramp entry, with the top byte
        // set to 0xFF whatever the source held there.
        auto shown = [&](u32 r, u32 gr, u32 b) {
            return 0xFF000000u | u32(g.red[r] >> 8) << 16 | u32(g.green[gr] >> 8) << 8 | u32(g.blue[b] >> 8);
        };
        ddraw_PresentRow(16, nullptr, reinterpret_cast<const u8*>(row16.data()), out.data(), int(row16.size()));
        for (size_t i = 0; i < row16.size(); i++) {
            u32 p = row16[i], r = p >> 11, gr = p >> 5 & 63, b = p & 31;
            // Repeating the top bits stretches the range to a full 0 to 255: red 31 becomes 248 |
            // 7 = 255, and red 16 becomes 128 | 4 = 132. Green has six bits, so 32 becomes 128 | 2
            // = 130.
            ASSERT_EQ(out[i], shown(r << 3 | r >> 2, gr << 2 | gr >> 4, b << 3 | b >> 2)) << i;
        }
        // Short rows and rows that start off the wide loops' steps.
        for (int w = 1; w <= 70; w++) {
            // One element longer than the row and filled with a marker, so that a write past the
            // end can be seen.
            std::vector<u32> part(size_t(w) + 1, 0x12345678u);
            ddraw_PresentRow(16, nullptr, reinterpret_cast<const u8*>(row16.data() + 1000 + w), part.data(), w);
            // The whole row converted above serves as the reference, so these short rows have to
            // run before the 32-bit call overwrites out.
            for (int i = 0; i < w; i++) ASSERT_EQ(part[size_t(i)], out[size_t(1000 + w + i)]) << w << " " << i;
            ASSERT_EQ(part[size_t(w)], 0x12345678u) << w;   // nothing past the row's end
        }
        ddraw_PresentRow(32, nullptr, reinterpret_cast<const u8*>(row32.data()), out.data(), int(row32.size()));
        for (size_t i = 0; i < row32.size(); i++) {
            u32 p = row32[i];
            ASSERT_EQ(out[i], shown(p >> 16 & 255, p >> 8 & 255, p & 255)) << i;
        }
    }
    // Level and ramp belong to the process, so the best level and the saved ramp are put back for
    // whatever runs next.
    ddraw_SetPresentLevel(-1);
    ASSERT_TRUE(SetDeviceGammaRamp(nullptr, &saved));
}

}   // namespace
