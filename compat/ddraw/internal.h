// compat/ddraw/internal.h — the objects behind the DirectDraw 7 and Direct3D 7 interfaces, shared by
// the files of compat/ddraw/ only.
#pragma once

#include "compat/d3d.h"
#include "compat/raster/raster.h"

struct DdrawObject;
struct DdrawPalette;
struct DdrawClipper;

// One surface in memory. The same object answers the seventh and the first surface interface and,
// on a primary, the gamma control.
struct DdrawSurface final : IDirectDrawSurface7, IDirectDrawSurface, IDirectDrawGammaControl {
    ComRefCount refs;
    DDSCAPS2 caps{};
    DDPIXELFORMAT format{};
    int width = 0, height = 0;
    int pitch = 0;          // bytes per row
    u8* pixels = nullptr;   // owned; swapped with the chain's at a flip
    int locked = 0;         // 1 while locked
    int unfilled = 0;       // 1: a texture made for loading, its pixels not yet zeroed or loaded
    int lockedReadOnly = 0;
    int hasKey = 0;
    DDCOLORKEY key{};
    DdrawPalette* palette = nullptr;   // one reference
    DdrawClipper* clipper = nullptr;   // one reference
    DdrawSurface* zbuffer = nullptr;   // attached Z-buffer, one reference
    // A flip chain: the primary owns its back buffers (they die with it); chain[0] is the primary.
    DdrawSurface* chainOwner = nullptr;   // set on an implicit back buffer
    DdrawSurface* chain[4] = {};
    int chainCount = 0;
    HWND window = nullptr;   // the access-level window of the DirectDraw object at creation
    u32 stamp = 1;           // changes with the pixels, key or palette (the rasterizer's cache)
    u32 paletteStamp = 0;    // the palette stamp seen when pal32 was built
    u32 pal32[256] = {};     // the palette as X8R8G8B8 for the rasterizer

    ~DdrawSurface() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT AddAttachedSurface(IDirectDrawSurface7* surface) override;
    HRESULT DeleteAttachedSurface(DWORD flags, IDirectDrawSurface7* surface) override;
    HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** out) override;
    HRESULT Blt(RECT* dest, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) override;
    HRESULT Flip(IDirectDrawSurface7* target, DWORD flags) override;
    HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) override;
    HRESULT Unlock(RECT* rect) override;
    HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override;
    HRESULT GetPixelFormat(DDPIXELFORMAT* format) override;
    HRESULT SetClipper(IDirectDrawClipper* clipper) override;
    HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override;
    HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) override;
    HRESULT SetPalette(IDirectDrawPalette* palette) override;
    HRESULT GetPalette(IDirectDrawPalette** palette) override;
    HRESULT IsLost() override;
    HRESULT Restore() override;

    HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) override;
    HRESULT Unlock(LPVOID bits) override;
    HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override;

    HRESULT GetGammaRamp(DWORD flags, DDGAMMARAMP* ramp) override;
    HRESULT SetGammaRamp(DWORD flags, DDGAMMARAMP* ramp) override;

    int BytesPerPixel() const { return int((format.dwRGBBitCount + 7) / 8); }
    bool IsPrimary() const { return (caps.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0; }
    void Touch();   // the pixels changed
    void Fill();    // zeroes the pixels of an unfilled surface before anything reads or writes them
};

struct DdrawPalette final : IDirectDrawPalette {
    ComRefCount refs;
    PALETTEENTRY entries[256] = {};
    u32 stamp = 1;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY* entries) override;
    HRESULT SetEntries(DWORD flags, DWORD base, DWORD count, const PALETTEENTRY* entries) override;
};

struct DdrawClipper final : IDirectDrawClipper {
    ComRefCount refs;
    HWND window = nullptr;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SetHWnd(DWORD flags, HWND window) override;
    HRESULT GetHWnd(HWND* window) override;
};

// ---- shared helpers ----
u32 ddraw_NextStamp();
// Pixel formats of our surfaces.
DDPIXELFORMAT ddraw_RgbFormat(int bits, u32 r, u32 g, u32 b, u32 a);
DDPIXELFORMAT ddraw_DisplayFormat(int bits);   // 8: palettised, 16: 5-6-5, 32: X8R8G8B8
int ddraw_SameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b);
// Makes a surface in memory (pixels zeroed; a texture created to be loaded gets zeros only when
// something else touches it first); null when the allocation fails.
DdrawSurface* ddraw_NewSurface(int width, int height, const DDPIXELFORMAT& format, const DDSCAPS2& caps);
DdrawSurface* ddraw_FromInterface(IDirectDrawSurface7* surface);
// A surface is being destroyed (a primary frees its DirectDraw object's primary slot).
void ddraw_SurfaceDying(DdrawSurface* surface);
// Shows a primary on the SDL window it belongs to (the clipper's, else the access-level window).
void ddraw_Present(DdrawSurface* primary);
// One row of `bits`-bit pixels (16: 5-6-5, 32: X8R8G8B8, 8: indices into `palette`) as opaque
// A8R8G8B8 output pixels with the output gamma applied: what the window shows.
void ddraw_PresentRow(int bits, const PALETTEENTRY* palette, const u8* src, u32* out, int w);
// The widest loops the rows are converted with: 0 plain, 1 SSE2, 2 AVX2, 3 AVX-512; a level the
// processor lacks (or -1) gives its widest. Returns the level in use.
int ddraw_SetPresentLevel(int level);
// Waits for the next tick of the virtual 60 Hz display clock.
void ddraw_WaitVblank();
// The Direct3D object of a DirectDraw object.
HRESULT ddraw_CreateDirect3D(void** out);
