// compat/ddraw.h — DirectDraw 7 over surfaces in memory: one software display driver, display modes
// without a real mode switch, presentation to the SDL window, gamma as a table on our output.
#pragma once

#include "compat/com.h"
#include "foundation/types.h"

// ---- results (the real numbers: the error-text table is keyed by them) ----
constexpr HRESULT DD_OK = S_OK;
constexpr HRESULT DD_FALSE = S_FALSE;
constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_NOTINITIALIZED = CO_E_NOTINITIALIZED;
constexpr HRESULT DDERR_ALREADYINITIALIZED = HRESULT(0x88760005u);
constexpr HRESULT DDERR_CANNOTATTACHSURFACE = HRESULT(0x8876000Au);
constexpr HRESULT DDERR_CANNOTDETACHSURFACE = HRESULT(0x88760014u);
constexpr HRESULT DDERR_INVALIDCAPS = HRESULT(0x88760064u);
constexpr HRESULT DDERR_INVALIDMODE = HRESULT(0x88760078u);
constexpr HRESULT DDERR_INVALIDOBJECT = HRESULT(0x88760082u);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = HRESULT(0x88760091u);
constexpr HRESULT DDERR_INVALIDRECT = HRESULT(0x88760096u);
constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = HRESULT(0x887600D4u);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = HRESULT(0x887600E1u);
constexpr HRESULT DDERR_NOTFOUND = HRESULT(0x887600FFu);
constexpr HRESULT DDERR_SURFACEALREADYATTACHED = HRESULT(0x8876019Au);
constexpr HRESULT DDERR_SURFACEBUSY = HRESULT(0x887601AEu);
constexpr HRESULT DDERR_SURFACELOST = HRESULT(0x887601C2u);
constexpr HRESULT DDERR_SURFACENOTATTACHED = HRESULT(0x887601CCu);
constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = HRESULT(0x88760234u);
constexpr HRESULT DDERR_NOCLIPPERATTACHED = HRESULT(0x88760238u);
constexpr HRESULT DDERR_NOPALETTEATTACHED = HRESULT(0x8876023Cu);
constexpr HRESULT DDERR_NOTFLIPPABLE = HRESULT(0x88760246u);
constexpr HRESULT DDERR_NOTLOCKED = HRESULT(0x88760248u);
constexpr HRESULT DDERR_NOTPALETTIZED = HRESULT(0x8876024Du);

// ---- enumeration ----
constexpr HRESULT DDENUMRET_CANCEL = 0;
constexpr HRESULT DDENUMRET_OK = 1;
constexpr DWORD DDENUM_ATTACHEDSECONDARYDEVICES = 0x1;
constexpr DWORD DDENUM_DETACHEDSECONDARYDEVICES = 0x2;
constexpr DWORD DDENUM_NONDISPLAYDEVICES = 0x4;

// ---- access levels (the platform layer passes 0x1008 and 0x813 as numbers) ----
constexpr DWORD DDSCL_FULLSCREEN = 0x1;
constexpr DWORD DDSCL_ALLOWREBOOT = 0x2;
constexpr DWORD DDSCL_NOWINDOWCHANGES = 0x4;
constexpr DWORD DDSCL_NORMAL = 0x8;
constexpr DWORD DDSCL_EXCLUSIVE = 0x10;
constexpr DWORD DDSCL_FPUSETUP = 0x800;
constexpr DWORD DDSCL_FPUPRESERVE = 0x1000;

// ---- driver capabilities ----
constexpr DWORD DDCAPS_3D = 0x1;
constexpr DWORD DDCAPS_BLT = 0x40;
constexpr DWORD DDCAPS_BLTCOLORFILL = 0x4000000;
constexpr DWORD DDCAPS_COLORKEY = 0x400000;
constexpr DWORD DDCAPS2_PRIMARYGAMMA = 0x20000;
constexpr DWORD DDCAPS2_CANRENDERWINDOWED = 0x80000;

// ---- surface capabilities ----
constexpr DWORD DDSCAPS_BACKBUFFER = 0x4;
constexpr DWORD DDSCAPS_COMPLEX = 0x8;
constexpr DWORD DDSCAPS_FLIP = 0x10;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x20;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr DWORD DDSCAPS_PALETTE = 0x100;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr DWORD DDSCAPS_TEXTURE = 0x1000;
constexpr DWORD DDSCAPS_3DDEVICE = 0x2000;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr DWORD DDSCAPS_ZBUFFER = 0x20000;
constexpr DWORD DDSCAPS_MIPMAP = 0x400000;
constexpr DWORD DDSCAPS_ALLOCONLOAD = 0x4000000;
constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;
constexpr DWORD DDSCAPS2_HINTDYNAMIC = 0x4;
constexpr DWORD DDSCAPS2_HINTSTATIC = 0x8;
constexpr DWORD DDSCAPS2_TEXTUREMANAGE = 0x10;
constexpr DWORD DDSCAPS2_OPAQUE = 0x80;
constexpr DWORD DDSCAPS2_HINTANTIALIASING = 0x100;

// ---- surface description fields ----
constexpr DWORD DDSD_CAPS = 0x1;
constexpr DWORD DDSD_HEIGHT = 0x2;
constexpr DWORD DDSD_WIDTH = 0x4;
constexpr DWORD DDSD_PITCH = 0x8;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x20;
constexpr DWORD DDSD_LPSURFACE = 0x800;
constexpr DWORD DDSD_PIXELFORMAT = 0x1000;
constexpr DWORD DDSD_CKSRCBLT = 0x10000;
constexpr DWORD DDSD_MIPMAPCOUNT = 0x20000;
constexpr DWORD DDSD_REFRESHRATE = 0x40000;

// ---- pixel formats ----
constexpr DWORD DDPF_ALPHAPIXELS = 0x1;
constexpr DWORD DDPF_ALPHA = 0x2;
constexpr DWORD DDPF_FOURCC = 0x4;
constexpr DWORD DDPF_PALETTEINDEXED4 = 0x8;
constexpr DWORD DDPF_PALETTEINDEXEDTO8 = 0x10;
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x20;
constexpr DWORD DDPF_RGB = 0x40;
constexpr DWORD DDPF_YUV = 0x200;
constexpr DWORD DDPF_ZBUFFER = 0x400;
constexpr DWORD DDPF_PALETTEINDEXED1 = 0x800;
constexpr DWORD DDPF_PALETTEINDEXED2 = 0x1000;
constexpr DWORD DDPF_STENCILBUFFER = 0x4000;

// Bit-depth masks (render and Z-buffer depths of a device).
constexpr DWORD DDBD_8 = 0x800;
constexpr DWORD DDBD_16 = 0x400;
constexpr DWORD DDBD_24 = 0x200;
constexpr DWORD DDBD_32 = 0x100;

// ---- locks, blits, flips, waits, colour keys, palettes ----
constexpr DWORD DDLOCK_WAIT = 0x1;
constexpr DWORD DDLOCK_READONLY = 0x10;
constexpr DWORD DDLOCK_WRITEONLY = 0x20;
constexpr DWORD DDLOCK_NOSYSLOCK = 0x800;
constexpr DWORD DDBLT_COLORFILL = 0x400;
constexpr DWORD DDBLT_WAIT = 0x1000000;
constexpr DWORD DDFLIP_WAIT = 0x1;
constexpr DWORD DDWAITVB_BLOCKBEGIN = 0x1;
constexpr DWORD DDWAITVB_BLOCKEND = 0x4;
constexpr DWORD DDCKEY_SRCBLT = 0x8;
constexpr DWORD DDPCAPS_8BIT = 0x4;
constexpr DWORD DDPCAPS_ALLOW256 = 0x40;

// ---- records ----
struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;   // DDPF_
    DWORD dwFourCC;
    union {
        DWORD dwRGBBitCount;
        DWORD dwZBufferBitDepth;
        DWORD dwAlphaBitDepth;
    };
    union {
        DWORD dwRBitMask;
        DWORD dwStencilBitDepth;
    };
    union {
        DWORD dwGBitMask;
        DWORD dwZBitMask;
    };
    union {
        DWORD dwBBitMask;
        DWORD dwStencilBitMask;
    };
    DWORD dwRGBAlphaBitMask;
};
static_assert(sizeof(DDPIXELFORMAT) == 32);

struct DDSCAPS {
    DWORD dwCaps;
};
struct DDSCAPS2 {
    DWORD dwCaps, dwCaps2, dwCaps3, dwCaps4;
};

struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;   // inclusive range of raw pixel values
    DWORD dwColorSpaceHighValue;
};

struct DDSURFACEDESC2 {
    DWORD dwSize;
    DWORD dwFlags;   // DDSD_: which fields are valid
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;
    DWORD dwBackBufferCount;
    union {
        DWORD dwMipMapCount;
        DWORD dwRefreshRate;
    };
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    LPVOID lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS2 ddsCaps;
    DWORD dwTextureStage;
};

// The first-version description (the movie player locks the primary with it).
struct DDSURFACEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;
    DWORD dwBackBufferCount;
    union {
        DWORD dwMipMapCount;
        DWORD dwRefreshRate;
    };
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    LPVOID lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
};

struct DDCAPS {
    DWORD dwSize;
    DWORD dwCaps;    // DDCAPS_
    DWORD dwCaps2;   // DDCAPS2_
    DWORD dwCKeyCaps;
    DWORD dwPalCaps;
    DWORD dwVidMemTotal;
    DWORD dwVidMemFree;
    DDSCAPS2 ddsCaps;
};

constexpr int MAX_DDDEVICEID_STRING = 512;
struct DDDEVICEIDENTIFIER2 {
    char szDriver[MAX_DDDEVICEID_STRING];
    char szDescription[MAX_DDDEVICEID_STRING];
    LARGE_INTEGER liDriverVersion;   // product, version, sub-version, build: one word each, high first
    DWORD dwVendorId;
    DWORD dwDeviceId;
    DWORD dwSubSysId;
    DWORD dwRevision;
    GUID guidDeviceIdentifier;
    DWORD dwWHQLLevel;
};

struct DDBLTFX {
    DWORD dwSize;
    DWORD dwFillColor;   // raw pixel value for DDBLT_COLORFILL
};

struct DDGAMMARAMP {
    WORD red[256];
    WORD green[256];
    WORD blue[256];
};

struct PALETTEENTRY {
    BYTE peRed, peGreen, peBlue, peFlags;
};

// ---- interfaces ----
struct IDirectDrawSurface7;
struct IDirectDrawSurface;
struct IDirectDrawClipper;
struct IDirectDrawPalette;

using LPDDENUMMODESCALLBACK2 = HRESULT (*)(DDSURFACEDESC2* mode, LPVOID context);
using LPDDENUMCALLBACKEXA = DDENUMCALLBACKEXA;

struct IDirectDrawClipper : IUnknown {
    virtual HRESULT SetHWnd(DWORD flags, HWND window) = 0;
    virtual HRESULT GetHWnd(HWND* window) = 0;
};

struct IDirectDrawPalette : IUnknown {
    virtual HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY* entries) = 0;
    virtual HRESULT SetEntries(DWORD flags, DWORD base, DWORD count, const PALETTEENTRY* entries) = 0;
};

struct IDirectDrawGammaControl : IUnknown {
    virtual HRESULT GetGammaRamp(DWORD flags, DDGAMMARAMP* ramp) = 0;
    virtual HRESULT SetGammaRamp(DWORD flags, DDGAMMARAMP* ramp) = 0;
};

struct IDirectDrawSurface7 : IUnknown {
    virtual HRESULT AddAttachedSurface(IDirectDrawSurface7* surface) = 0;
    virtual HRESULT DeleteAttachedSurface(DWORD flags, IDirectDrawSurface7* surface) = 0;
    virtual HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** out) = 0;
    virtual HRESULT Blt(RECT* dest, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) = 0;
    virtual HRESULT Flip(IDirectDrawSurface7* target, DWORD flags) = 0;
    virtual HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) = 0;
    virtual HRESULT Unlock(RECT* rect) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
    virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
    virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
    virtual HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
    virtual HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
    virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
    virtual HRESULT GetPalette(IDirectDrawPalette** palette) = 0;
    virtual HRESULT IsLost() = 0;
    virtual HRESULT Restore() = 0;
};

// The first-version surface interface of the same surface.
struct IDirectDrawSurface : IUnknown {
    virtual HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) = 0;
    virtual HRESULT Unlock(LPVOID bits) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) = 0;
    virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
};

struct IDirectDraw7 : IUnknown {
    virtual HRESULT Initialize(GUID* driver) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT GetCaps(DDCAPS* driver, DDCAPS* emulation) = 0;
    virtual HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* out, DWORD flags) = 0;
    virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) = 0;
    virtual HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC2* filter, LPVOID context,
                                     LPDDENUMMODESCALLBACK2 callback) = 0;
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD refresh, DWORD flags) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, IUnknown* outer) = 0;
    virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** out, IUnknown* outer) = 0;
    virtual HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out, IUnknown* outer) = 0;
    virtual HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) = 0;
    virtual HRESULT RestoreAllSurfaces() = 0;
};

// The first-version DirectDraw interface (DirectDrawCreate): the version probe asks it for the
// later interfaces, sets the access level and makes a primary.
struct IDirectDraw : IUnknown {
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, IUnknown* outer) = 0;
};

// Interface ids (our own numbers).
inline constexpr IID IID_IDirectDraw = { 0x51A1D001, 0x5148, 0x0002, { 'Q', 'H', 'd', 'd', 'r', 'a', 'w', '1' } };
inline constexpr IID IID_IDirectDraw2 = { 0x51A1D002, 0x5148, 0x0002, { 'Q', 'H', 'd', 'd', 'r', 'a', 'w', '2' } };
inline constexpr IID IID_IDirectDraw7 = { 0x51A1D007, 0x5148, 0x0002, { 'Q', 'H', 'd', 'd', 'r', 'a', 'w', '7' } };
inline constexpr IID IID_IDirectDrawSurface = {
    0x51A1D101, 0x5148, 0x0002, { 'Q', 'H', 's', 'u', 'r', 'f', ' ', '1' }
};
inline constexpr IID IID_IDirectDrawSurface3 = {
    0x51A1D103, 0x5148, 0x0002, { 'Q', 'H', 's', 'u', 'r', 'f', ' ', '3' }
};
inline constexpr IID IID_IDirectDrawSurface4 = {
    0x51A1D104, 0x5148, 0x0002, { 'Q', 'H', 's', 'u', 'r', 'f', ' ', '4' }
};
inline constexpr IID IID_IDirectDrawSurface7 = {
    0x51A1D107, 0x5148, 0x0002, { 'Q', 'H', 's', 'u', 'r', 'f', ' ', '7' }
};
inline constexpr IID IID_IDirectDrawGammaControl = {
    0x51A1D201, 0x5148, 0x0002, { 'Q', 'H', 'g', 'a', 'm', 'm', 'a', ' ' }
};

// GDI's gamma ramps of the screen: in our stand-in they are the table on our output (any device
// context, also null, means the screen).
BOOL GetDeviceGammaRamp(HDC dc, LPVOID ramp);
BOOL SetDeviceGammaRamp(HDC dc, LPVOID ramp);

// ---- what tests can change (prefix ddraw_) ----
// The device the stand-in reports: ddp_ bits remove (or, for ddp_TEX8, add) capabilities.
constexpr u32 ddp_NOALPHATEST = 0x1;   // no alpha test (and no MODULATEALPHA)
constexpr u32 ddp_NOFILTER = 0x2;      // no bilinear filter
constexpr u32 ddp_NOSUBBLEND = 0x4;    // no ZERO / INVSRCCOLOR
constexpr u32 ddp_NOMULBLEND = 0x8;    // no ZERO / SRCCOLOR
constexpr u32 ddp_NOADDBLEND = 0x10;   // no ONE / ONE
constexpr u32 ddp_TEX8 = 0x20;         // also offer an 8-bit palettised texture format
constexpr u32 ddp_NOWINDOWED = 0x40;   // the driver cannot render into a window
constexpr u32 ddp_NOGAMMA = 0x80;      // no gamma ramp on the primary
constexpr u32 ddp_SOFTWARE = 0x100;    // the Direct3D device does not rasterise in hardware
constexpr u32 ddp_NO3D = 0x200;        // the DirectDraw driver has no 3-D hardware
constexpr u32 ddp_NOZBUFFER = 0x400;   // no Z-buffer format
constexpr u32 ddp_NO60HZ = 0x800;      // full-screen modes refuse a 60 Hz refresh request
constexpr u32 ddp_DX6 = 0x1000;        // an older runtime: surfaces answer up to IDirectDrawSurface4

struct DdrawProfile {
    u32 flags;                         // ddp_ bits
    int drivers;                       // DirectDraw drivers listed, all alike (the first is the primary display)
    int desktopBits;                   // depth of the desktop, the format of a windowed primary: 8, 16 or 32
    int desktopWidth, desktopHeight;   // size of a windowed primary made without a window
};

// The full device: 1 driver, 32-bit desktop of 1280 x 1024. Null restores it.
void ddraw_SetProfile(const DdrawProfile* profile);
const DdrawProfile* ddraw_GetProfile();
// Calls of IDirectDraw7::WaitForVerticalBlank so far (tests of the frame control count them).
int ddraw_GetVblankWaits();
// The gamma table our output applies now (red, green, blue; 65535 = full).
const DDGAMMARAMP* ddraw_GetOutputGamma();
// Number of times a primary was shown on the window (at Flip, Blt to it, Unlock of it).
int ddraw_GetPresentCount();
