// compat/d3d.h — Direct3D 7 with one hardware-style device whose rasterizer is our software one.
#pragma once

#include "compat/ddraw.h"

using D3DVALUE = float;
using D3DCOLOR = DWORD;

// ---- results (the real numbers) ----
constexpr HRESULT D3D_OK = S_OK;
// The cast from an unsigned literal keeps the bit pattern. With a signed 32-bit HRESULT the set
// top bit makes the value negative, which is what FAILED tests for.
constexpr HRESULT D3DERR_INVALID_DEVICE = HRESULT(0x887602C1u);
constexpr HRESULT D3DERR_SCENE_IN_SCENE = HRESULT(0x887602F8u);
constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = HRESULT(0x887602F9u);
constexpr HRESULT D3DERR_INVALIDPRIMITIVETYPE = HRESULT(0x887602E0u);
constexpr HRESULT D3DERR_INVALIDVERTEXTYPE = HRESULT(0x887602E1u);
// Callback answers, not results: CANCEL is 0, the same number as S_OK, and OK is 1, so SUCCEEDED
// is true for both. Compare with these constants to tell stop from continue.
constexpr HRESULT D3DENUMRET_CANCEL = 0;
constexpr HRESULT D3DENUMRET_OK = 1;

// ---- device capabilities ----
constexpr DWORD D3DDEVCAPS_DRAWPRIMTLVERTEX = 0x400;
constexpr DWORD D3DDEVCAPS_CANRENDERAFTERFLIP = 0x800;
constexpr DWORD D3DDEVCAPS_HWRASTERIZATION = 0x80000;

constexpr DWORD D3DPRASTERCAPS_DITHER = 0x1;
constexpr DWORD D3DPRASTERCAPS_ZTEST = 0x10;
constexpr DWORD D3DPRASTERCAPS_FOGVERTEX = 0x80;
constexpr DWORD D3DPRASTERCAPS_ANTIALIASSORTDEPENDENT = 0x400;
constexpr DWORD D3DPRASTERCAPS_ANTIALIASSORTINDEPENDENT = 0x800;
constexpr DWORD D3DPRASTERCAPS_ANTIALIASEDGES = 0x1000;

// Each bit is 1 shifted left by the matching D3DCMP_ value less one: LESSEQUAL is 4, so its bit is
// 1 << 3 = 0x8, and ALWAYS is 8, giving 0x80.
constexpr DWORD D3DPCMPCAPS_LESSEQUAL = 0x8;
constexpr DWORD D3DPCMPCAPS_GREATER = 0x10;
constexpr DWORD D3DPCMPCAPS_GREATEREQUAL = 0x40;
constexpr DWORD D3DPCMPCAPS_ALWAYS = 0x80;

// These follow the D3DBLEND_ values in the same way: SRCALPHA is 5, so its bit is 1 << 4 = 0x10.
// Source and destination factors are reported in separate D3DPRIMCAPS fields, so a blend pair
// needs a test in each.
constexpr DWORD D3DPBLENDCAPS_ZERO = 0x1;
constexpr DWORD D3DPBLENDCAPS_ONE = 0x2;
constexpr DWORD D3DPBLENDCAPS_SRCCOLOR = 0x4;
constexpr DWORD D3DPBLENDCAPS_INVSRCCOLOR = 0x8;
constexpr DWORD D3DPBLENDCAPS_SRCALPHA = 0x10;
constexpr DWORD D3DPBLENDCAPS_INVSRCALPHA = 0x20;

constexpr DWORD D3DPSHADECAPS_COLORGOURAUDRGB = 0x8;
constexpr DWORD D3DPSHADECAPS_ALPHAGOURAUDBLEND = 0x4000;

constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x4;
constexpr DWORD D3DPTEXTURECAPS_TRANSPARENCY = 0x8;

constexpr DWORD D3DPTFILTERCAPS_NEAREST = 0x1;
constexpr DWORD D3DPTFILTERCAPS_LINEAR = 0x2;
constexpr DWORD D3DPTFILTERCAPS_MIPNEAREST = 0x4;
constexpr DWORD D3DPTFILTERCAPS_MIPLINEAR = 0x8;
constexpr DWORD D3DPTFILTERCAPS_LINEARMIPNEAREST = 0x10;
constexpr DWORD D3DPTFILTERCAPS_LINEARMIPLINEAR = 0x20;

constexpr DWORD D3DPTBLENDCAPS_MODULATE = 0x2;
constexpr DWORD D3DPTBLENDCAPS_MODULATEALPHA = 0x8;

// ---- render states (the game passes 22 and 29 as raw numbers) ----
using D3DRENDERSTATETYPE = DWORD;
constexpr DWORD D3DRENDERSTATE_ANTIALIAS = 2;
constexpr DWORD D3DRENDERSTATE_ZENABLE = 7;
constexpr DWORD D3DRENDERSTATE_FILLMODE = 8;
constexpr DWORD D3DRENDERSTATE_ZWRITEENABLE = 14;
constexpr DWORD D3DRENDERSTATE_ALPHATESTENABLE = 15;
constexpr DWORD D3DRENDERSTATE_SRCBLEND = 19;
constexpr DWORD D3DRENDERSTATE_DESTBLEND = 20;
constexpr DWORD D3DRENDERSTATE_CULLMODE = 22;
constexpr DWORD D3DRENDERSTATE_ZFUNC = 23;
constexpr DWORD D3DRENDERSTATE_ALPHAREF = 24;
constexpr DWORD D3DRENDERSTATE_ALPHAFUNC = 25;
constexpr DWORD D3DRENDERSTATE_DITHERENABLE = 26;
constexpr DWORD D3DRENDERSTATE_ALPHABLENDENABLE = 27;
constexpr DWORD D3DRENDERSTATE_SPECULARENABLE = 29;
constexpr DWORD D3DRENDERSTATE_COLORKEYENABLE = 41;
constexpr DWORD D3DRENDERSTATE_CLIPPING = 136;
constexpr DWORD D3DRENDERSTATE_LIGHTING = 137;
constexpr DWORD D3DRENDERSTATE_EXTENTS = 138;
// An array of this size has valid indexes 0 to 255, so a state number must be checked before it is
// used as an index.
constexpr DWORD D3DRENDERSTATE_COUNT = 256;   // our table size: states below this are kept

constexpr DWORD D3DANTIALIAS_NONE = 0;
constexpr DWORD D3DANTIALIAS_SORTDEPENDENT = 1;
constexpr DWORD D3DANTIALIAS_SORTINDEPENDENT = 2;
// Fill, cull, comparison and blend values start at 1, so a zero-filled state table holds none of
// them and needs explicit defaults.
constexpr DWORD D3DFILL_POINT = 1;
constexpr DWORD D3DFILL_WIREFRAME = 2;
constexpr DWORD D3DFILL_SOLID = 3;
constexpr DWORD D3DCULL_NONE = 1;
constexpr DWORD D3DCULL_CW = 2;
constexpr DWORD D3DCULL_CCW = 3;

// The depth test compares the new pixel's depth with the stored one; the alpha test compares the
// pixel's alpha with D3DRENDERSTATE_ALPHAREF. The pixel is kept when the comparison holds.
constexpr DWORD D3DCMP_NEVER = 1;
constexpr DWORD D3DCMP_LESS = 2;
constexpr DWORD D3DCMP_EQUAL = 3;
constexpr DWORD D3DCMP_LESSEQUAL = 4;
constexpr DWORD D3DCMP_GREATER = 5;
constexpr DWORD D3DCMP_NOTEQUAL = 6;
constexpr DWORD D3DCMP_GREATEREQUAL = 7;
constexpr DWORD D3DCMP_ALWAYS = 8;

constexpr DWORD D3DBLEND_ZERO = 1;
constexpr DWORD D3DBLEND_ONE = 2;
constexpr DWORD D3DBLEND_SRCCOLOR = 3;
constexpr DWORD D3DBLEND_INVSRCCOLOR = 4;
constexpr DWORD D3DBLEND_SRCALPHA = 5;
constexpr DWORD D3DBLEND_INVSRCALPHA = 6;

// ---- texture stages ----
using D3DTEXTURESTAGESTATETYPE = DWORD;
constexpr DWORD D3DTSS_COLOROP = 1;
constexpr DWORD D3DTSS_COLORARG1 = 2;
constexpr DWORD D3DTSS_COLORARG2 = 3;
constexpr DWORD D3DTSS_ALPHAOP = 4;
constexpr DWORD D3DTSS_ALPHAARG1 = 5;
constexpr DWORD D3DTSS_ALPHAARG2 = 6;
constexpr DWORD D3DTSS_MAGFILTER = 16;
constexpr DWORD D3DTSS_MINFILTER = 17;
constexpr DWORD D3DTSS_COUNT = 32;   // our table size per stage
constexpr DWORD D3DTEXTURESTAGES = 8;

// As a colour operation, DISABLE ends the chain at that stage, so later stages have no effect.
constexpr DWORD D3DTOP_DISABLE = 1;
constexpr DWORD D3DTOP_SELECTARG1 = 2;
constexpr DWORD D3DTOP_SELECTARG2 = 3;
constexpr DWORD D3DTOP_MODULATE = 4;
constexpr DWORD D3DTA_DIFFUSE = 0;
// The result of the previous stage; in stage 0 there is none and it means the diffuse colour.
constexpr DWORD D3DTA_CURRENT = 1;
constexpr DWORD D3DTA_TEXTURE = 2;
constexpr DWORD D3DTFG_POINT = 1;
constexpr DWORD D3DTFG_LINEAR = 2;
constexpr DWORD D3DTFN_POINT = 1;
constexpr DWORD D3DTFN_LINEAR = 2;

// ---- drawing ----
using D3DPRIMITIVETYPE = DWORD;
constexpr DWORD D3DPT_POINTLIST = 1;
constexpr DWORD D3DPT_LINELIST = 2;
constexpr DWORD D3DPT_TRIANGLELIST = 4;
// Position already in screen coordinates plus 1/w, so no transform is applied. With DIFFUSE and
// TEX1 the format is 0x144 and a vertex takes 28 bytes: four floats, one DWORD colour, two texture
// floats.
constexpr DWORD D3DFVF_XYZRHW = 0x4;
constexpr DWORD D3DFVF_DIFFUSE = 0x40;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;

struct D3DPRIMCAPS {
    DWORD dwSize;
    DWORD dwMiscCaps;
    DWORD dwRasterCaps;
    DWORD dwZCmpCaps;
    DWORD dwSrcBlendCaps;
    DWORD dwDestBlendCaps;
    DWORD dwAlphaCmpCaps;
    DWORD dwShadeCaps;
    DWORD dwTextureCaps;
    DWORD dwTextureFilterCaps;
    DWORD dwTextureBlendCaps;
    DWORD dwTextureAddressCaps;
};

struct D3DDEVICEDESC7 {
    DWORD dwDevCaps;
    D3DPRIMCAPS dpcLineCaps;
    D3DPRIMCAPS dpcTriCaps;
    // A mask, not a number of bits: 16 and 32 bit together are 0x400 | 0x100 = 0x500. Deeper
    // formats have smaller values, so test bits instead of comparing sizes.
    DWORD dwDeviceRenderBitDepth;    // DDBD_
    DWORD dwDeviceZBufferBitDepth;   // DDBD_
    DWORD dwMinTextureWidth, dwMinTextureHeight;
    DWORD dwMaxTextureWidth, dwMaxTextureHeight;
    GUID deviceGUID;
    WORD wMaxTextureBlendStages;
    WORD wMaxSimultaneousTextures;
};

struct D3DVIEWPORT7 {
    DWORD dwX, dwY, dwWidth, dwHeight;
    D3DVALUE dvMinZ, dvMaxZ;
};

struct D3DRECT {
    LONG x1, y1, x2, y2;
};

using LPD3DENUMDEVICESCALLBACK7 = HRESULT (*)(LPSTR description, LPSTR name, D3DDEVICEDESC7* desc, LPVOID context);
using LPD3DENUMPIXELFORMATSCALLBACK = HRESULT (*)(DDPIXELFORMAT* format, LPVOID context);

// The method order and the virtual destructor inherited from IUnknown belong to this header, so
// callers and implementations must both be built against it; the layout is not that of the
// system's COM interface.
struct IDirect3DDevice7 : IUnknown {
    virtual HRESULT SetViewport(D3DVIEWPORT7* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT7* viewport) = 0;
    // Scenes do not nest: each BeginScene is paired with an EndScene, and the two SCENE error
    // codes exist for a call out of turn.
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // In Direct3D, a count of 0 with null rects clears the whole viewport; colour and z matter
    // only when their D3DCLEAR_ flag is set.
    virtual HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR colour, D3DVALUE z, DWORD stencil) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) = 0;
    // By COM convention the returned surface carries a reference that the caller must release.
    virtual HRESULT GetTexture(DWORD stage, IDirectDrawSurface7** texture) = 0;
    virtual HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) = 0;
    virtual HRESULT Load(IDirectDrawSurface7* dest, POINT* destPoint, IDirectDrawSurface7* source, RECT* sourceRect,
                         DWORD flags) = 0;
    // In Direct3D 7 the count is of vertices, not primitives: two triangles in a list take 6.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, LPVOID vertices, DWORD count,
                                  DWORD flags) = 0;
};

// Setup runs through this interface: the deviceGUID reported by EnumDevices is what selects the
// device in EnumZBufferFormats and CreateDevice.
struct IDirect3D7 : IUnknown {
    virtual HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, LPVOID context) = 0;
    virtual HRESULT EnumZBufferFormats(REFCLSID device, LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) = 0;
    virtual HRESULT CreateDevice(REFCLSID device, IDirectDrawSurface7* target, IDirect3DDevice7** out) = 0;
    virtual HRESULT EvictManagedTextures() = 0;
};

// Interface ids and the device id (our own numbers). The HAL device id is the GUID of our one
// device, so the settings file stores it.
inline constexpr IID IID_IDirect3D7 = { 0x51A1D307, 0x5148, 0x0003, { 'Q', 'H', 'd', '3', 'd', ' ', ' ', '7' } };
inline constexpr IID IID_IDirect3DDevice7 = { 0x51A1D317, 0x5148, 0x0003, { 'Q', 'H', 'd', 'e', 'v', ' ', ' ', '7' } };
// Despite its IID_ prefix this is passed as a class id; both are aliases of GUID. Changing any
// field would stop an id already stored in settings from matching.
inline constexpr CLSID IID_IDirect3DHALDevice = {
    0x51A1D3A1, 0x5148, 0x0003, { 'Q', 'H', 'h', 'a', 'l', 'd', 'e', 'v' }
};
