// platform/display.cpp — the display mode: mode check and set, the surfaces, the Z-buffer, the
// Direct3D device with its default states, the texture formats, gamma and the refresh rate.
#include "platform/display.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/version.h"

// Builds and tears down one DirectDraw display mode, either a window with an off-screen back
// buffer or an exclusive flipping chain, with a Direct3D device on top when there is one.
// dx_SetDisplayMode runs the static helpers in a fixed order, since later ones read what earlier
// ones left in gDxDisplay: surfaces, gamma, screen size, pixel format, depth buffer, device,
// texture formats. The first non-zero result ends the setup. dx_FreeDisplayMode takes it all down
// again and must run before another mode is set. The small setters store switches that the draw
// list reads.
DxDisplay gDxDisplay;
u8 gColourDouble[256];

constexpr DWORD kLevelFullScreen = 0x813;   // DDSCL_FULLSCREEN | ALLOWREBOOT | EXCLUSIVE | FPUSETUP
constexpr DWORD kWindowStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION;

void dx_SetDither(int on) { gDxDisplay.dither = on; }
void dx_SetTextureSwitching(int on) { gDxDisplay.textureSwitching = on; }
void dx_SetWireframe(int on) { gDxDisplay.wireframe = on; }
void dx_SetColorKey(int on) { gDxDisplay.colourKey = on; }

// Does nothing until a device exists. Sort-independent smoothing wins when the device offers both
// kinds. dx_DrawList reads the stored flags for each list, and the next dx_SetDisplayMode turns
// antiAlias into a surface hint.
void dx_SetAntiAlias(int on)
{
    DxDisplay& d = gDxDisplay;
    DeviceCaps caps = gDxStartup.device ? gDxStartup.device->caps : 0;
    if (!d.device) return;
    if (caps & dxc_AA_INDEP) {
        d.device->SetRenderState(D3DRENDERSTATE_ANTIALIAS, on ? D3DANTIALIAS_SORTINDEPENDENT : D3DANTIALIAS_NONE);
        d.antiAlias = on;
        d.antiAliasSortDependent = 0;
    } else if (caps & dxc_AA_DEP) {
        d.device->SetRenderState(D3DRENDERSTATE_ANTIALIAS, on ? D3DANTIALIAS_SORTDEPENDENT : D3DANTIALIAS_NONE);
        d.antiAlias = on;
        d.antiAliasSortDependent = on;
    } else {
        d.antiAlias = 0;
    }
}

// The lowest set bit of each mask is the shift, and the mask moved down to bit 0, plus one, is the
// number of levels; this needs contiguous masks. For 5-6-5, red 0xF800 gives shift 11 and 0x1F + 1
// = 32 levels. An empty mask leaves both at 0.
void dx_MakeChannelInfo(const DDPIXELFORMAT* f, ChannelInfo* out)
{
    const u32 masks[4] = { f->dwRBitMask, f->dwGBitMask, f->dwBBitMask,
                           (f->dwFlags & DDPF_ALPHAPIXELS) ? f->dwRGBAlphaBitMask : 0 };
    u32 levels[4] = {}, shifts[4] = {};
    for (int c = 0; c < 4; c++)
        for (u32 bit = 0; bit < 32; bit++)
            if (masks[c] & (1u << bit)) {
                shifts[c] = bit;
                levels[c] = (masks[c] >> bit) + 1;
                break;
            }
    *out = ChannelInfo{ levels[0], shifts[0], levels[1], shifts[1], levels[2], shifts[2], levels[3], shifts[3] };
}

// Red is the low byte, then green, then blue. Each is multiplied by its levels and divided by 256,
// so 255 with 32 levels gives 31 and cannot spill into the next channel. In 5-6-5, 0x0000FF
// becomes 31 << 11 = 0xF800. Alpha bits stay 0.
u32 dx_PackColor(u32 rgb, const ChannelInfo* info)
{
    u32 r = rgb & 255, g = (rgb >> 8) & 255, b = (rgb >> 16) & 255;
    return ((r * info->redLevels) >> 8) << info->redShift | ((g * info->greenLevels) >> 8) << info->greenShift |
           ((b * info->blueLevels) >> 8) << info->blueShift;
}

int dx_GetChannelInfo(ChannelInfo* out)
{
    *out = gDxDisplay.channels;
    return 0;
}

int dx_GetDisplayDepth() { return gDxDisplay.bits; }

void dx_SetWindowOffset(int x, int y)
{
    gDxDisplay.windowOffsetX = x;
    gDxDisplay.windowOffsetY = y;
}

IDirectDrawSurface* dx_GetPrimarySurface() { return gDxDisplay.primaryV1; }

// ---- mode check ----
struct ModeMatch {
    int width, height, bits;
    int matched;
};

// Cancelling only ends the enumeration early and is no error, so the answer travels back in
// matched, not in the return value.
HRESULT dx_MatchDisplayMode(DDSURFACEDESC2* mode, LPVOID context)
{
    ModeMatch* m = static_cast<ModeMatch*>(context);
    if (int(mode->ddpfPixelFormat.dwRGBBitCount) == m->bits && int(mode->dwWidth) == m->width &&
        int(mode->dwHeight) == m->height) {
        m->matched = 1;
        return DDENUMRET_CANCEL;
    }
    return DDENUMRET_OK;
}

// Looks for a listed mode of exactly this size and depth. When Direct3D is present but the device
// cannot render in a window, the shared windowed flag is cleared, which also steers the later mode
// set. A window uses the desktop's mode, so it passes without asking the driver.
DxResult dx_CheckDisplayMode(int width, int height, int bits)
{
    DxStartup& s = gDxStartup;
    DeviceCaps caps = s.device ? s.device->caps : 0;
    if (s.d3d && !(caps & dxc_WINDOWED))
        s.windowed = 0;
    else if (s.windowed)
        return 0;
    // Without a listed 3-D device there may be no DirectDraw object to ask.
    if (!s.ddraw) return dxe_NODDRAW;
    ModeMatch m = { width, height, bits, 0 };
    HRESULT hr = s.ddraw->EnumDisplayModes(0, nullptr, &m, dx_MatchDisplayMode);
    if (FAILED(hr)) {
        dx_RecordError(hr);
        dx_CleanUp();
        return hr;
    }
    return m.matched ? 0 : dxe_NOMODE;
}

// ---- mode set ----
HRESULT dx_TakeZBufferFormat(DDPIXELFORMAT* f, LPVOID context)
{
    DxZChoice* z = static_cast<DxZChoice*>(context);
    int depth = int(f->dwZBufferBitDepth);
    // The first format offered is taken whatever its depth, as a fallback, and each later one that
    // fits replaces it. The bit depth includes any stencil bits, so they are subtracted: 32 bits
    // with 8 of stencil count as 24, which fits a wanted 24 but not a wanted 16.
    int take = !z->have;
    if (f->dwFlags & DDPF_STENCILBUFFER)
        take |= depth - int(f->dwStencilBitDepth) <= z->wanted;
    else
        take |= depth == z->wanted;
    if (take) {
        z->format = *f;
        z->have = 1;
    }
    return D3DENUMRET_OK;
}

// Files each format into a slot by bit count and notes it in the device's caps. Opaque and alpha
// formats share a slot, so the device's alpha test decides which kind is preferred: alpha where
// the test exists, opaque otherwise. The other kind is taken only while the slot is empty, which a
// zero dwSize marks.
HRESULT dx_TakeTextureFormat(DDPIXELFORMAT* f, LPVOID)
{
    DxDisplay& d = gDxDisplay;
    DisplayDevice* dev = gDxStartup.device;
    if (!dev) return D3DENUMRET_OK;
    if (f->dwFlags & DDPF_PALETTEINDEXED8) {
        dev->caps |= dxc_TEX8;
        d.texFormats[TEXSLOT_PAL8] = *f;
        d.texFormatCount++;
        return D3DENUMRET_OK;
    }
    if (f->dwFlags & (DDPF_ALPHA | DDPF_FOURCC | DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 |
                      DDPF_PALETTEINDEXEDTO8 | DDPF_YUV | DDPF_ZBUFFER))
        return D3DENUMRET_OK;
    int alpha = (f->dwFlags & DDPF_ALPHAPIXELS) != 0;
    int alphaTest = (dev->caps & dxc_ALPHATEST) != 0;
    int bits = int(f->dwRGBBitCount);
    if (bits == 32 || bits == 24) {
        int slot = bits == 32 ? TEXSLOT_32 : TEXSLOT_24;
        if (bits == 32)
            dev->caps |= alpha ? dxc_TEX32A : dxc_TEX32;
        else
            dev->caps |= alpha ? dxc_TEX24A : dxc_TEX24;
        if (d.texFormats[slot].dwSize == 0 || (alpha && alphaTest) || (!alpha && !alphaTest)) {
            d.texFormats[slot] = *f;
            dx_MakeChannelInfo(f, &d.texChannels[slot]);
        }
        d.texFormatCount++;
    } else if (bits == 16) {
        // Counting mask bits ranks 16-bit formats by colour precision: 5-6-5 has 16, 1-5-5-5 has
        // 15, 4-4-4-4 has 12. With an alpha test, 4-4-4-4 followed by 1-5-5-5 leaves the latter in
        // the slot.
        u32 colourBits = u32(std::popcount(f->dwRBitMask | f->dwGBitMask | f->dwBBitMask));
        int empty = d.texFormats[TEXSLOT_16].dwSize == 0;
        if (alpha) {
            dev->caps |= dxc_TEX16A;
            if (colourBits > d.best16AlphaBits) {
                d.best16AlphaBits = colourBits;
                if (empty || alphaTest) {
                    d.texFormats[TEXSLOT_16] = *f;
                    dx_MakeChannelInfo(f, &d.texChannels[TEXSLOT_16]);
                }
            }
        } else {
            dev->caps |= dxc_TEX16;
            if (colourBits > d.best16Bits) {
                d.best16Bits = colourBits;
                if (empty || !alphaTest) {
                    d.texFormats[TEXSLOT_16] = *f;
                    dx_MakeChannelInfo(f, &d.texChannels[TEXSLOT_16]);
                }
            }
        }
        d.texFormatCount++;
    }
    return D3DENUMRET_OK;
}

// The alpha function set here is what gives the draw list's reference value its meaning: alpha at
// or above it passes. Depth writing starts off even with a Z-buffer; ApplyStateBits turns it on
// for opaque packets.
void dx_ApplyDefaultStates()
{
    IDirect3DDevice7* dev = gDxDisplay.device;
    if (!dev) return;
    if (gDxDisplay.zDepth) {
        dev->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
        dev->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
    } else {
        dev->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    }
    dev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    dev->SetRenderState(D3DRENDERSTATE_CLIPPING, 1);
    dev->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    dev->SetRenderState(D3DRENDERSTATE_EXTENTS, 0);
    dev->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    dev->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 0);
    dev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 0);
    dx_ResetTextureStages(dev);
}

void dx_ResetTextureStages(IDirect3DDevice7* dev)
{
    for (DWORD i = 0; i < 8; i++) {
        dev->SetTexture(i, nullptr);
        dev->SetTextureStageState(i, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        dev->SetTextureStageState(i, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        dev->SetTextureStageState(i, D3DTSS_COLOROP, D3DTOP_DISABLE);
        dev->SetTextureStageState(i, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        dev->SetTextureStageState(i, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        dev->SetTextureStageState(i, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        dev->SetTextureStageState(i, D3DTSS_MINFILTER, D3DTFN_POINT);
        dev->SetTextureStageState(i, D3DTSS_MAGFILTER, D3DTFG_POINT);
    }
}

// Callers must return at once with this result, since the clean-up may release the objects they
// were working on.
static DxResult Fail(HRESULT hr)
{
    dx_RecordError(hr);
    dx_CleanUp();
    return hr;
}

static DDSURFACEDESC2 SurfaceDesc(DWORD caps, DWORD caps2)
{
    DDSURFACEDESC2 sd{};
    sd.dwSize = sizeof(sd);
    sd.dwFlags = DDSD_CAPS;
    sd.ddsCaps.dwCaps = caps;
    sd.ddsCaps.dwCaps2 = caps2;
    return sd;
}

// The windowed primary with the system's clipper, and an off-screen back buffer when there is one.
static DxResult CreateWindowedSurfaces(int* width, int* height, int bufferCount, DWORD d3dCaps, DWORD aaCaps)
{
    DxStartup& s = gDxStartup;
    DxDisplay& d = gDxDisplay;
    d.windowOffsetX = d.windowOffsetY = 0;
    if (s.ownsWindow && s.window) {
        int cw = *width, ch = *height;
        // Only the window is doubled; the surfaces keep the game's size. 320 by 240 gets a 640 by
        // 480 client area, which on a 1024 by 768 screen starts at 192, 144. Both sides must be
        // under their limits.
        if (s.allowDouble && *width < 640 && *height < 400) {
            cw *= 2;
            ch *= 2;
            d.doubled = 1;
        }
        RECT r;
        r.left = (GetSystemMetrics(SM_CXSCREEN) - cw) / 2;
        r.top = (GetSystemMetrics(SM_CYSCREEN) - ch) / 2;
        r.right = r.left + cw;
        r.bottom = r.top + ch;
        AdjustWindowRect(&r, kWindowStyle, FALSE);
        SetWindowPos(s.window, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
    }
    DDSURFACEDESC2 sd = SurfaceDesc(DDSCAPS_PRIMARYSURFACE | (bufferCount == 1 ? d3dCaps : 0), aaCaps);
    HRESULT hr = s.ddraw->CreateSurface(&sd, &d.primary, nullptr);
    if (FAILED(hr)) return Fail(hr);
    hr = d.primary->SetClipper(s.clipper);
    if (FAILED(hr)) return Fail(hr);
    if (bufferCount > 1) {
        // A zero side means the primary's own size. It goes back through the pointers because the
        // Z-buffer, the screen areas and the viewport are sized from it later.
        if (*width == 0 || *height == 0) {
            DDSURFACEDESC2 pd{};
            pd.dwSize = sizeof(pd);
            hr = d.primary->GetSurfaceDesc(&pd);
            if (FAILED(hr)) return Fail(hr);
            if (*width == 0) *width = int(pd.dwWidth);
            if (*height == 0) *height = int(pd.dwHeight);
        }
        DDSURFACEDESC2 bd = SurfaceDesc(DDSCAPS_OFFSCREENPLAIN | d3dCaps, aaCaps);
        bd.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
        bd.dwWidth = DWORD(*width);
        bd.dwHeight = DWORD(*height);
        hr = s.ddraw->CreateSurface(&bd, &d.back[0], nullptr);
        if (FAILED(hr)) return Fail(hr);
    }
    d.backCount = bufferCount - 1;
    return 0;
}

// The exclusive mode (60 Hz, else the driver's rate) and its flipping chain of one or two back buffers.
static DxResult CreateFullScreenChain(int width, int height, int bits, int bufferCount, DWORD d3dCaps, DWORD aaCaps)
{
    DxStartup& s = gDxStartup;
    DxDisplay& d = gDxDisplay;
    s.ddraw->SetCooperativeLevel(s.window, kLevelFullScreen);
    HRESULT hr = s.ddraw->SetDisplayMode(DWORD(width), DWORD(height), DWORD(bits), 60, 0);
    if (FAILED(hr)) {
        s.ddraw->SetCooperativeLevel(s.window, kLevelFullScreen);
        hr = s.ddraw->SetDisplayMode(DWORD(width), DWORD(height), DWORD(bits), 0, 0);
        if (FAILED(hr)) return Fail(hr);
    }
    PostMessageA(HWND_BROADCAST, WM_DISPLAYCHANGE, WPARAM(bits), MAKELPARAM(width, height));
    DDSURFACEDESC2 sd;
    if (bufferCount <= 1) {
        sd = SurfaceDesc(DDSCAPS_PRIMARYSURFACE | d3dCaps, aaCaps);
    } else {
        // bufferCount includes the primary, so 3 asks for two back buffers. This one call makes
        // the whole chain, and the back buffers are then fetched, not created.
        sd = SurfaceDesc(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | d3dCaps, aaCaps);
        sd.dwFlags |= DDSD_BACKBUFFERCOUNT;
        sd.dwBackBufferCount = DWORD(bufferCount - 1);
    }
    hr = s.ddraw->CreateSurface(&sd, &d.primary, nullptr);
    if (FAILED(hr)) return Fail(hr);
    if (bufferCount > 1) {
        DDSCAPS2 want{};
        want.dwCaps = DDSCAPS_BACKBUFFER;
        hr = d.primary->GetAttachedSurface(&want, &d.back[0]);
        if (FAILED(hr)) return Fail(hr);
        if (bufferCount > 2) {
            // The second back buffer is attached to the first, not to the primary, so the search
            // moves one link along the chain.
            want.dwCaps = DDSCAPS_FLIP;
            hr = d.back[0]->GetAttachedSurface(&want, &d.back[1]);
            if (FAILED(hr)) return Fail(hr);
        }
        DDSURFACEDESC2 bd{};
        bd.dwSize = sizeof(bd);
        hr = d.back[0]->GetSurfaceDesc(&bd);
        if (FAILED(hr)) return Fail(hr);
    }
    d.backCount = bufferCount - 1;
    return 0;
}

// The ramp in effect before the game changes it, kept to be put back: the desktop's in a window, the
// primary's gamma control full screen.
static void SaveGamma(DeviceCaps caps)
{
    DxStartup& s = gDxStartup;
    DxDisplay& d = gDxDisplay;
    // Needs the primary to exist. The full-screen gamma control stays open after the read, because
    // dx_SetGamma and dx_FreeDisplayMode write through it. A failed read clears gammaSaved, so no
    // ramp is put back later.
    if (!(caps & dxc_GAMMA)) return;
    if (s.windowed) {
        d.gammaSaved = GetDeviceGammaRamp(nullptr, &d.savedRamp) ? 1 : 0;
    } else {
        void* g = nullptr;
        if (SUCCEEDED(d.primary->QueryInterface(IID_IDirectDrawGammaControl, &g))) {
            d.gammaControl = static_cast<IDirectDrawGammaControl*>(g);
            d.gammaSaved = SUCCEEDED(d.gammaControl->GetGammaRamp(0, &d.savedRamp)) ? 1 : 0;
        }
    }
}

// The screen's size (the primary's own with a single buffer) into the environment's areas and the
// window's logical size.
static DxResult SetScreenSize(ScreenEnv* env, int* width, int* height, int bufferCount)
{
    DxStartup& s = gDxStartup;
    DxDisplay& d = gDxDisplay;
    if (bufferCount == 1) {
        DDSURFACEDESC2 pd{};
        pd.dwSize = sizeof(pd);
        HRESULT hr = d.primary->GetSurfaceDesc(&pd);
        if (FAILED(hr)) return Fail(hr);
        *width = int(pd.dwWidth);
        *height = int(pd.dwHeight);
    }
    if (env) {
        const i32 area[6] = { 0, 0, *width, *height, *width, *height };
        std::memcpy(env->drawArea, area, sizeof area);
        std::memcpy(env->screenArea, area, sizeof area);
    }
    // Mouse messages count in the game's resolution, whatever the window's real size.
    if (s.window) w32_SetLogicalSize(s.window, *width, *height);
    return 0;
}

// The primary's depth and channels; 16 to 32 bits only.
static DxResult ReadPixelFormat()
{
    DxDisplay& d = gDxDisplay;
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof(pf);
    HRESULT hr = d.primary->GetPixelFormat(&pf);
    if (FAILED(hr)) return Fail(hr);
    d.bits = int(pf.dwRGBBitCount);
    if (d.bits < 16) return dxe_DEPTHLOW;
    if (d.bits > 32) return dxe_DEPTHHIGH;
    dx_MakeChannelInfo(&pf, &d.channels);
    d.channels.alphaLevels = d.channels.alphaShift = 0;
    return 0;
}

// A Z-buffer of the shallowest depth the device offers, attached to the render target; none is no error.
static void AttachDepthBuffer(DeviceCaps caps, int width, int height)
{
    DxStartup& s = gDxStartup;
    DxDisplay& d = gDxDisplay;
    d.zDepth = 0;
    if (!s.wantZBuffer || !(caps & (dxc_Z16 | dxc_Z24 | dxc_Z32))) return;
    DxZChoice z{};
    // Non-zero caps mean that s.device is set, which the enumeration below relies on. A device
    // with both 16 and 24 bits asks for 16.
    z.wanted = (caps & dxc_Z16) ? 16 : (caps & dxc_Z24) ? 24 : 32;
    HRESULT hr = s.d3d->EnumZBufferFormats(s.device->d3dDeviceGuid, dx_TakeZBufferFormat, &z);
    if (FAILED(hr) || !z.have) return;
    DDSURFACEDESC2 zd = SurfaceDesc(DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY, 0);
    zd.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    zd.dwWidth = DWORD(width);
    zd.dwHeight = DWORD(height);
    zd.ddpfPixelFormat = z.format;
    if (SUCCEEDED(s.ddraw->CreateSurface(&zd, &d.zbuffer, nullptr))) {
        // This must happen before CreateDevice, because a Direct3D 7 device takes up the depth
        // buffer its target has at creation. If it fails, zDepth stays 0 and the default states
        // switch the depth test off. A format of 24 depth and 8 stencil bits gives a zDepth of 32.
        if (SUCCEEDED(d.target->AddAttachedSurface(d.zbuffer))) {
            d.zDepth = int(z.format.dwZBufferBitDepth);
        } else {
            d.zbuffer->Release();
            d.zbuffer = nullptr;
        }
    } else {
        d.zbuffer = nullptr;
    }
}

// The Direct3D device on the render target, its viewport over the screen area and its default states.
static DxResult CreateDevice(ScreenEnv* env, int width, int height)
{
    DxStartup& s = gDxStartup;
    DxDisplay& d = gDxDisplay;
    HRESULT hr = s.d3d->CreateDevice(IID_IDirect3DHALDevice, d.target, &d.device);
    if (FAILED(hr)) return Fail(hr);
    D3DVIEWPORT7 vp = { 0,    0,   DWORD(env ? env->screenArea[2] : width), DWORD(env ? env->screenArea[3] : height),
                        0.0f, 1.0f };
    hr = d.device->SetViewport(&vp);
    if (FAILED(hr)) return Fail(hr);
    d.device->BeginScene();
    dx_ApplyDefaultStates();
    d.device->EndScene();
    return 0;
}

// The device's texture formats, chosen from afresh; a device without any cannot draw the game.
static DxResult ReadTextureFormats()
{
    DxStartup& s = gDxStartup;
    DxDisplay& d = gDxDisplay;
    // The slots must start at zero and the best counts at 0, or what an earlier mode left would
    // keep this device's formats out.
    std::memset(d.texFormats, 0, sizeof d.texFormats);
    std::memset(d.texChannels, 0, sizeof d.texChannels);
    d.best16AlphaBits = d.best16Bits = 0;
    d.texFormatCount = 0;
    HRESULT hr = d.device->EnumTextureFormats(dx_TakeTextureFormat, nullptr);
    if (FAILED(hr)) return Fail(hr);
    if (d.texFormatCount == 0) return dxe_NOTEXTURE;
    // Copied only after the enumeration, because dx_TakeTextureFormat adds the texture bits to the
    // startup device's caps.
    gDxDevice.caps = s.device ? s.device->caps : 0;
    return 0;
}

// Any earlier mode must be freed first: surface pointers are overwritten here without a release,
// and a leftover back buffer would be picked as the render target. width and height are local
// copies that the steps correct, so the Z-buffer gets the real size even when the caller passed 0.
// env may be null; otherwise it is kept and must stay valid until the mode is freed.
DxResult dx_SetDisplayMode(ScreenEnv* env, int width, int height, int bits, int bufferCount)
{
    DxStartup& s = gDxStartup;
    DxDisplay& d = gDxDisplay;
    if (!s.ddraw) return dxe_NODDRAW;
    d.env = env;
    d.doubled = 0;
    const DWORD d3dCaps = s.d3d ? DDSCAPS_3DDEVICE : 0;
    const DWORD aaCaps = d.antiAlias ? DDSCAPS2_HINTANTIALIASING : 0;
    DxResult r = s.windowed ? CreateWindowedSurfaces(&width, &height, bufferCount, d3dCaps, aaCaps)
                            : CreateFullScreenChain(width, height, bits, bufferCount, d3dCaps, aaCaps);
    if (r) return r;

    void* v1 = nullptr;
    HRESULT hr = d.primary->QueryInterface(IID_IDirectDrawSurface, &v1);
    if (FAILED(hr)) return Fail(hr);
    d.primaryV1 = static_cast<IDirectDrawSurface*>(v1);

    const DeviceCaps caps = s.device ? s.device->caps : 0;
    SaveGamma(caps);
    if ((r = SetScreenSize(env, &width, &height, bufferCount)) != 0) return r;
    if ((r = ReadPixelFormat()) != 0) return r;

    if (!s.d3d) return 0;
    // The deepest back buffer is the target, or the primary when there is none. dx_FreeDisplayMode
    // finds the Z-buffer's owner by the same order, so the two must change together.
    d.target = d.primary;
    if (d.back[0]) d.target = d.back[0];
    if (d.back[1]) d.target = d.back[1];
    AttachDepthBuffer(caps, width, height);
    if ((r = CreateDevice(env, width, height)) != 0) return r;
    return ReadTextureFormats();
}

// The pointer is cleared before the release, so the shared state does not hold an address whose
// object may be gone. Null is passed over, which lets a half-built mode be freed.
template <typename T>
static void ReleaseAndClear(T*& p)
{
    if (p) {
        T* q = p;
        p = nullptr;
        q->Release();
    }
}

// The device goes first because it holds a reference to its render target; the desktop mode comes
// back last. s.windowed must still be what it was at the mode set, as it decides how the ramp is
// restored and whether back[0] is released by itself.
DxResult dx_FreeDisplayMode()
{
    DxStartup& s = gDxStartup;
    DxDisplay& d = gDxDisplay;
    // No mode: the caller's screen descriptor is no longer ours to read.
    d.env = nullptr;
    if (!s.ddraw) return dxe_NODDRAW;
    ReleaseAndClear(d.device);
    if (d.zbuffer) {
        IDirectDrawSurface7* owner = d.back[1] ? d.back[1] : d.back[0] ? d.back[0] : d.primary;
        if (owner) owner->DeleteAttachedSurface(0, d.zbuffer);
        ReleaseAndClear(d.zbuffer);
    }
    DeviceCaps caps = s.device ? s.device->caps : 0;
    // Must come before the gamma control is released, since the full-screen ramp goes back through
    // it.
    if ((caps & dxc_GAMMA) && d.gammaSaved) {
        if (s.windowed)
            SetDeviceGammaRamp(nullptr, &d.savedRamp);
        else if (d.gammaControl)
            d.gammaControl->SetGammaRamp(0, &d.savedRamp);
    }
    d.gammaSaved = 0;
    ReleaseAndClear(d.gammaControl);
    ReleaseAndClear(d.primaryV1);
    // The back buffers of a flip chain go with the primary; a windowed one is released apart.
    if (s.windowed) ReleaseAndClear(d.back[0]);
    ReleaseAndClear(d.primary);
    d.back[0] = d.back[1] = nullptr;
    d.target = nullptr;
    d.backCount = 0;
    d.zDepth = 0;
    if (!s.windowed) {
        s.ddraw->RestoreDisplayMode();
        s.ddraw->SetCooperativeLevel(s.window, DDSCL_NORMAL);
    }
    return 0;
}

// Blocks for up to eleven frames. The first wait only lines the start up with a frame edge, and
// the ten after it are timed: at 60 Hz they take about 0.1667 s, and 10 / 0.1667 is 60. Fractions
// are cut, so 59.94 Hz reads as 59. 0 means no measurement.
int dx_GetRefreshRate()
{
    IDirectDraw7* dd = gDxStartup.ddraw;
    LARGE_INTEGER freq, start, end;
    if (!dd || !QueryPerformanceFrequency(&freq) || freq.QuadPart == 0) return 0;
    dd->WaitForVerticalBlank(DDWAITVB_BLOCKEND, nullptr);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < 10; i++) dd->WaitForVerticalBlank(DDWAITVB_BLOCKEND, nullptr);
    QueryPerformanceCounter(&end);
    double seconds = double(end.QuadPart - start.QuadPart) / double(freq.QuadPart);
    if (seconds <= 0.0) return 0;
    return int(10.0 / seconds);
}

// Both tables are rebuilt even if the device has no gamma support; only the final write depends on
// the caps. Each entry is i / 255 to the power 1 / gamma, scaled to 16 bits. With gamma 2, entry
// 64 is about 0.50098 * 65535, or 32831, against some 16448 with gamma 1.
void dx_SetGamma(float gamma)
{
    DxDisplay& d = gDxDisplay;
    if (!(gamma > 0.0f)) gamma = 1.0f;   // a zero, negative or NaN setting would give no ramp
    for (int i = 0; i < 256; i++) {
        gColourDouble[i] = u8(i * 2 < 255 ? i * 2 : 255);
        float x = float(i) * (1.0f / 255.0f);
        double v = std::pow(double(x), 1.0 / double(gamma)) * 65535.0;
        WORD w = WORD(v >= 65535.0 ? 65535 : v <= 0.0 ? 0 : int(v));
        d.ramp.red[i] = d.ramp.green[i] = d.ramp.blue[i] = w;
    }
    if (!(gDxDevice.caps & dxc_GAMMA)) return;
    if (gDxStartup.windowed)
        SetDeviceGammaRamp(nullptr, &d.ramp);
    else if (d.gammaControl)
        d.gammaControl->SetGammaRamp(0, &d.ramp);
}
