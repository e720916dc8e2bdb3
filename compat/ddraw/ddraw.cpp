// compat/ddraw/ddraw.cpp — the DirectDraw object: drivers and their enumeration, access levels,
// display modes (SDL's desktop full screen, never a real mode switch), surface creation.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "compat/ddraw/internal.h"

// Answers DirectDraw calls from a settable profile that says how many drivers there are, what they
// lack and how large and deep the desktop is. The creation functions make a DdrawObject and enter
// it in sObjects; DirectDrawCreate and DirectDrawCreateEx also initialise it, and until then its
// calls for levels, modes and surfaces fail. A program next sets the access level, then a mode if
// it wants full screen, then creates surfaces, whose size and format follow from those choices.
// When a surface dies, ddraw_SurfaceDying searches sObjects so that its object can have a new
// primary.
static const DdrawProfile kFullProfile = {
    .flags = 0,
    .drivers = 1,
    .desktopBits = 32,
    .desktopWidth = 1280,
    .desktopHeight = 1024,
};
// The profile in force. ddraw_GetProfile hands out its address, so a pointer taken earlier shows
// the values of a later ddraw_SetProfile.
static DdrawProfile sProfile = kFullProfile;

// Takes a copy, or goes back to the full profile on null, then repairs values the rest could not
// use. Width and height are replaced together if either is unusable, and a depth other than 8 or
// 16 becomes 32, so 24 is read as 32.
void ddraw_SetProfile(const DdrawProfile* profile)
{
    sProfile = profile ? *profile : kFullProfile;
    if (sProfile.drivers < 0) sProfile.drivers = 0;
    if (sProfile.desktopWidth <= 0 || sProfile.desktopHeight <= 0) {
        sProfile.desktopWidth = kFullProfile.desktopWidth;
        sProfile.desktopHeight = kFullProfile.desktopHeight;
    }
    if (sProfile.desktopBits != 8 && sProfile.desktopBits != 16) sProfile.desktopBits = 32;
}

const DdrawProfile* ddraw_GetProfile() { return &sProfile; }

constexpr HRESULT DDERR_INVALIDDIRECTDRAWGUID = HRESULT(0x88760231u);
// 16 << 20 is 16777216 bytes. It is reported as both total and free memory and does not shrink as
// surfaces are created.
constexpr DWORD kVideoMemory = 16u << 20;

// Driver i > 0 has a GUID of its own; driver 0 is the primary display (null GUID).
static GUID DriverGuid(int i)
{
    // The index is added to the first field, so driver 2 gets 0x51A1DD02 and no two drivers share
    // a GUID.
    return GUID{ 0x51A1DD00u + DWORD(i), 0x5148, 0x0004, { 'Q', 'H', 'd', 'r', 'i', 'v', 'e', 'r' } };
}

// Gives the driver's index, or -1 for an unknown GUID. With a profile of no drivers even the null
// GUID fails, and so does creating an object.
static int DriverOf(const GUID* guid)
{
    if (!guid || *guid == GUID_NULL) return sProfile.drivers > 0 ? 0 : -1;
    for (int i = 1; i < sProfile.drivers; i++)
        if (*guid == DriverGuid(i)) return i;
    return -1;
}

struct DisplayMode {
    int width, height;
};
static const DisplayMode kModes[] = {
    { 320, 240 }, { 640, 480 }, { 800, 600 }, { 1024, 768 }, { 1280, 960 }, { 1280, 1024 }, { 1600, 1200 },
};
// The depths a mode can have. An 8-bit desktop is possible in the profile, but 8 bits cannot be
// set as a mode.
static const int kModeBits[] = { 16, 32 };

// One object behind two interfaces, with a single reference count for both. The two bases lie at
// different addresses, so a pointer must be cast to the right one before it is handed out as
// void*.
struct DdrawObject final : IDirectDraw7, IDirectDraw {
    ComRefCount refs;
    int driver = -1;   // -1 until initialised
    HWND window = nullptr;
    // 0 means that no level has been set yet, and CreateSurface refuses to work until one is.
    DWORD level = 0;                                   // DDSCL_ bits
    int modeWidth = 0, modeHeight = 0, modeBits = 0;   // 0: the desktop
    // Set once SetDisplayMode has moved the window, so that LeaveFullscreen leaves alone a window
    // that was never changed.
    int fullscreenShown = 0;
    DdrawSurface* primary = nullptr;   // not a reference: the primary tells us when it dies

    ~DdrawObject() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return refs.Add(); }
    ULONG Release() override
    {
        // The count is kept in a local because refs is gone after the delete.
        ULONG n = refs.Drop();
        if (n == 0) delete this;
        return n;
    }
    HRESULT Initialize(GUID* guid) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT GetCaps(DDCAPS* driver, DDCAPS* emulation) override;
    HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* out, DWORD flags) override;
    HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) override;
    HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC2* filter, LPVOID context,
                             LPDDENUMMODESCALLBACK2 callback) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD refresh, DWORD flags) override;
    HRESULT RestoreDisplayMode() override;
    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, IUnknown* outer) override;
    HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** out, IUnknown* outer) override;
    HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out, IUnknown* outer) override;
    HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) override;
    HRESULT RestoreAllSurfaces() override;
    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, IUnknown* outer) override;

    void LeaveFullscreen();
};

// Every live DirectDraw object, so that a primary's death frees its object's primary slot.
static DdrawObject* sObjects[64];

// Takes the first free slot and returns 0 when the table is full. The loop variable is a
// reference, so the assignment writes into the table itself.
static int AddObject(DdrawObject* o)
{
    for (DdrawObject*& p : sObjects)
        if (!p) {
            p = o;
            return 1;
        }
    return 0;
}

// Puts the window back and then clears the table slot, as ddraw_SurfaceDying would otherwise
// follow a pointer to a deleted object. An object that never got a slot is simply not found.
DdrawObject::~DdrawObject()
{
    LeaveFullscreen();
    for (DdrawObject*& p : sObjects)
        if (p == this) p = nullptr;
}

// Compares addresses only and does not look into the surface, which may be partly torn down. A
// surface that is nobody's primary matches nothing.
void ddraw_SurfaceDying(DdrawSurface* s)
{
    for (DdrawObject* o : sObjects)
        if (o && o->primary == s) o->primary = nullptr;
}

HRESULT DdrawObject::QueryInterface(REFIID iid, void** out)
{
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // IUnknown gets the same pointer as IDirectDraw7 every time, since COM programs compare
    // IUnknown pointers to tell whether two interfaces belong to one object.
    if (iid == IID_IUnknown || iid == IID_IDirectDraw7 || iid == IID_IDirectDraw2) {
        *out = static_cast<IDirectDraw7*>(this);
        AddRef();
        return S_OK;
    }
    if (iid == IID_IDirectDraw) {
        *out = static_cast<IDirectDraw*>(this);
        AddRef();
        return S_OK;
    }
    // Direct3D is a separate object with its own count. It takes no reference on this one, so
    // AddRef is not called here.
    if (iid == IID_IDirect3D7) {
        if (driver < 0) return DDERR_NOTINITIALIZED;
        return ddraw_CreateDirect3D(out);
    }
    return E_NOINTERFACE;
}

// Works once per object. An unknown GUID leaves driver at -1, so the call can be repeated with
// another.
HRESULT DdrawObject::Initialize(GUID* guid)
{
    if (driver >= 0) return DDERR_ALREADYINITIALIZED;
    int d = DriverOf(guid);
    if (d < 0) return DDERR_INVALIDDIRECTDRAWGUID;
    driver = d;
    return DD_OK;
}

HRESULT DdrawObject::SetCooperativeLevel(HWND w, DWORD flags)
{
    if (driver < 0) return DDERR_NOTINITIALIZED;
    bool exclusive = (flags & (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) != 0;
    // The two bits are valid only as a pair: DDSCL_FULLSCREEN without DDSCL_EXCLUSIVE, or the
    // reverse, is refused.
    if (exclusive && (flags & (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) != (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN))
        return DDERR_INVALIDPARAMS;
    if (exclusive && !w) return DDERR_INVALIDPARAMS;
    if (!exclusive && !(flags & DDSCL_NORMAL)) return DDERR_INVALIDPARAMS;
    // This has to come before window is replaced, because LeaveFullscreen restores the window
    // stored in the object, which may not be the one passed in.
    if (!exclusive) LeaveFullscreen();
    window = w;
    level = flags;
    return DD_OK;
}

// Either structure may be null, but not both. They get the same values, except that emulation is
// reported without 3D.
HRESULT DdrawObject::GetCaps(DDCAPS* caps, DDCAPS* emulation)
{
    if (driver < 0) return DDERR_NOTINITIALIZED;
    if (!caps && !emulation) return DDERR_INVALIDPARAMS;
    DDCAPS c{};
    c.dwSize = sizeof(DDCAPS);
    c.dwCaps = DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_COLORKEY;
    if (!(sProfile.flags & ddp_NO3D)) c.dwCaps |= DDCAPS_3D;
    if (!(sProfile.flags & ddp_NOWINDOWED)) c.dwCaps2 |= DDCAPS2_CANRENDERWINDOWED;
    if (!(sProfile.flags & ddp_NOGAMMA)) c.dwCaps2 |= DDCAPS2_PRIMARYGAMMA;
    c.dwVidMemTotal = kVideoMemory;
    c.dwVidMemFree = kVideoMemory;
    if (caps) {
        // The caller must have set dwSize: the whole structure is written, so a different size is
        // refused before the copy.
        if (caps->dwSize != sizeof(DDCAPS)) return DDERR_INVALIDPARAMS;
        *caps = c;
    }
    if (emulation) {
        if (emulation->dwSize != sizeof(DDCAPS)) return DDERR_INVALIDPARAMS;
        *emulation = c;
        emulation->dwCaps &= ~DDCAPS_3D;
    }
    return DD_OK;
}

HRESULT DdrawObject::GetDeviceIdentifier(DDDEVICEIDENTIFIER2* out, DWORD)
{
    if (driver < 0) return DDERR_NOTINITIALIZED;
    if (!out) return DDERR_INVALIDPARAMS;
    std::memset(out, 0, sizeof(*out));
    std::snprintf(out->szDriver, sizeof(out->szDriver), "quillhaven-soft%d.drv", driver);
    // The text counts from one, so driver 1 is called display 2, as in DirectDrawEnumerateExA.
    if (driver == 0)
        std::snprintf(out->szDescription, sizeof(out->szDescription), "Quillhaven software display");
    else
        std::snprintf(out->szDescription, sizeof(out->szDescription), "Quillhaven software display %d", driver + 1);
    // Version 7.0.1.0
    out->liDriverVersion.u.HighPart = LONG((7u << 16) | 0u);
    // The version is four 16-bit numbers: HighPart carries 7 and 0, LowPart carries 1 and 0.
    out->liDriverVersion.u.LowPart = (1u << 16) | 0u;
    out->dwVendorId = 0x5148;
    out->dwDeviceId = DWORD(driver);
    out->guidDeviceIdentifier = DriverGuid(driver);
    return DD_OK;
}

// The caps must be given but are not read, since the same amounts hold for every kind of surface.
// Either result may be left out.
HRESULT DdrawObject::GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free)
{
    if (driver < 0) return DDERR_NOTINITIALIZED;
    if (!caps) return DDERR_INVALIDPARAMS;
    if (total) *total = kVideoMemory;
    if (free) *free = kVideoMemory;
    return DD_OK;
}

static void ModeDesc(int w, int h, int bits, DDSURFACEDESC2* d)
{
    std::memset(d, 0, sizeof(*d));
    d->dwSize = sizeof(*d);
    d->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
    d->dwWidth = DWORD(w);
    d->dwHeight = DWORD(h);
    // Bytes per row without padding: 640 pixels at 16 bits give 640 * 16 / 8 = 1280.
    d->lPitch = w * bits / 8;
    d->dwRefreshRate = 60;
    d->ddpfPixelFormat = ddraw_DisplayFormat(bits);
}

// Lists the 16-bit modes first and then the 32-bit ones, 14 in all without a filter. A callback
// that cancels ends the list, and the call still succeeds.
HRESULT DdrawObject::EnumDisplayModes(DWORD, DDSURFACEDESC2* filter, LPVOID context, LPDDENUMMODESCALLBACK2 callback)
{
    if (driver < 0) return DDERR_NOTINITIALIZED;
    if (!callback) return DDERR_INVALIDPARAMS;
    for (int bits : kModeBits)
        for (const DisplayMode& m : kModes) {
            // A filter field counts only if its flag is set, so a filter with DDSD_WIDTH alone
            // passes every height and depth of that width.
            if (filter) {
                if ((filter->dwFlags & DDSD_WIDTH) && filter->dwWidth != DWORD(m.width)) continue;
                if ((filter->dwFlags & DDSD_HEIGHT) && filter->dwHeight != DWORD(m.height)) continue;
                if ((filter->dwFlags & DDSD_PIXELFORMAT) && filter->ddpfPixelFormat.dwRGBBitCount != DWORD(bits))
                    continue;
            }
            // Made afresh for each mode, so changes a callback makes to it do not reach the next
            // one.
            DDSURFACEDESC2 d;
            ModeDesc(m.width, m.height, bits, &d);
            if (callback(&d, context) == DDENUMRET_CANCEL) return DD_OK;
        }
    return DD_OK;
}

// Records the mode, which CreateSurface uses for the primary's size and depth, and then fits the
// window to it. If the window cannot be found or placed, the mode still counts as set.
HRESULT DdrawObject::SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD refresh, DWORD)
{
    if (driver < 0) return DDERR_NOTINITIALIZED;
    if ((level & (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) != (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN))
        return DDERR_NOEXCLUSIVEMODE;
    bool listed = false;
    for (int b : kModeBits)
        for (const DisplayMode& m : kModes)
            if (DWORD(b) == bits && DWORD(m.width) == width && DWORD(m.height) == height) listed = true;
    if (!listed) return DDERR_INVALIDMODE;
    // A refresh of 0 leaves the rate open and is accepted. Otherwise 60 is the one rate known, and
    // the profile can take that away too.
    if (refresh != 0 && (refresh != 60 || (sProfile.flags & ddp_NO60HZ))) return DDERR_INVALIDMODE;
    modeWidth = int(width);
    modeHeight = int(height);
    modeBits = int(bits);
    // Full screen is SDL's desktop full screen, the picture scaled to it. Without a window manager that
    // request leaves the window as it was made, so the window first covers its display itself.
    // Headless there is nothing to switch, nor to scale: the window takes the mode's size.
    SDL_Window* w = window ? w32_GetSdlWindow(window) : nullptr;
    SDL_Rect display;
    // SDL gives a negative index when it cannot tell the display; the first display is used then.
    if (w && SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &display) == 0) {
        int headless = w32_IsHeadless();
        SDL_SetWindowPosition(w, display.x, display.y);
        SDL_SetWindowSize(w, headless ? modeWidth : display.w, headless ? modeHeight : display.h);
        if (!headless) SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
        fullscreenShown = 1;
    }
    return DD_OK;
}

// The window goes back to the place and size the program gave it.
void DdrawObject::LeaveFullscreen()
{
    // A second call does nothing, so the destructor, a change of level and RestoreDisplayMode can
    // each call this without knowing whether another did.
    if (!fullscreenShown) return;
    fullscreenShown = 0;
    SDL_Window* w = window ? w32_GetSdlWindow(window) : nullptr;
    RECT r;
    if (!w || !GetWindowRect(window, &r)) return;
    // Full screen ends first, so that the size and position that follow are set on an ordinary
    // window.
    SDL_SetWindowFullscreen(w, 0);
    SDL_SetWindowSize(w, r.right - r.left, r.bottom - r.top);
    SDL_SetWindowPosition(w, r.left, r.top);
}

HRESULT DdrawObject::RestoreDisplayMode()
{
    if (driver < 0) return DDERR_NOTINITIALIZED;
    // Zeros mean the desktop again: the next display format comes from the profile's depth.
    // Surfaces already created keep their size and format.
    modeWidth = modeHeight = modeBits = 0;
    LeaveFullscreen();
    return DD_OK;
}

// Checks the depth but not the colour masks. A surface with unusual masks can thus be created,
// though RasterTextureFormatOf may later find no way to draw from it.
static bool SupportedTextureFormat(const DDPIXELFORMAT& f)
{
    if (f.dwFlags & DDPF_PALETTEINDEXED8) return f.dwRGBBitCount == 8;
    if (!(f.dwFlags & DDPF_RGB)) return false;
    return f.dwRGBBitCount == 16 || f.dwRGBBitCount == 32;
}

// Settles size and format first, then makes the surface, and for a primary also its chain of back
// buffers. A primary takes its size from the mode or window, and the caller may not give one;
// other surfaces must name both sides. The checks on the request come before ddraw_NewSurface, so
// refusing it leaves nothing to undo.
HRESULT DdrawObject::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, IUnknown* outer)
{
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (driver < 0) return DDERR_NOTINITIALIZED;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2) || !(desc->dwFlags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
    if (!level) return DDERR_NOCOOPERATIVELEVELSET;
    DDSCAPS2 caps = desc->ddsCaps;
    DWORD c = caps.dwCaps;
    bool exclusive = (level & DDSCL_EXCLUSIVE) != 0;
    int w = 0, h = 0;
    DDPIXELFORMAT format{};
    int displayBits = modeBits ? modeBits : sProfile.desktopBits;

    if (c & DDSCAPS_PRIMARYSURFACE) {
        // One primary per object. The slot becomes free when ddraw_SurfaceDying reports the old
        // one gone.
        if (primary) return DDERR_PRIMARYSURFACEALREADYEXISTS;
        if (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT)) return DDERR_INVALIDPARAMS;
        if ((c & DDSCAPS_FLIP) && !exclusive) return DDERR_NOEXCLUSIVEMODE;
        // A flipping primary must also be marked complex and ask for one to three back buffers.
        if ((c & DDSCAPS_FLIP) && (!(c & DDSCAPS_COMPLEX) || !(desc->dwFlags & DDSD_BACKBUFFERCOUNT) ||
                                   desc->dwBackBufferCount < 1 || desc->dwBackBufferCount > 3))
            return DDERR_INVALIDCAPS;
        format = ddraw_DisplayFormat(displayBits);
        // A mode can still be stored after the program has gone back to a normal level, so the
        // mode's size is used only while access is exclusive.
        if (modeBits && exclusive) {
            w = modeWidth;
            h = modeHeight;
        } else {
            // In a window the primary is the window's own frame.
            RECT r{};
            // A client rectangle starts at 0,0, so right and bottom are its width and height.
            // Without a window, or with one that has no area, the desktop size is used.
            if (window && GetClientRect(window, &r) && r.right > 0 && r.bottom > 0) {
                w = r.right;
                h = r.bottom;
            } else {
                w = sProfile.desktopWidth;
                h = sProfile.desktopHeight;
            }
        }
    } else {
        if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
        w = int(desc->dwWidth);
        h = int(desc->dwHeight);
        if (c & DDSCAPS_ZBUFFER) {
            const DDPIXELFORMAT& z = desc->ddpfPixelFormat;
            // Depth is 16 bits only, because the Direct3D side reads and clears the z-buffer as
            // 16-bit values.
            if (!(desc->dwFlags & DDSD_PIXELFORMAT) || !(z.dwFlags & DDPF_ZBUFFER) || z.dwZBufferBitDepth != 16 ||
                (sProfile.flags & ddp_NOZBUFFER))
                return DDERR_INVALIDPIXELFORMAT;
            format = z;
            // Set here because the caller's dwSize is not checked.
            format.dwSize = sizeof(DDPIXELFORMAT);
        } else if (desc->dwFlags & DDSD_PIXELFORMAT) {
            format = desc->ddpfPixelFormat;
            format.dwSize = sizeof(DDPIXELFORMAT);
            if (!SupportedTextureFormat(format)) return DDERR_INVALIDPIXELFORMAT;
        } else {
            format = ddraw_DisplayFormat(displayBits);
        }
    }
    DdrawSurface* s = ddraw_NewSurface(w, h, format, caps);
    // Null has two causes, told apart by the size: a side of 0 or of 9000 is the caller's error,
    // while an acceptable size means that memory ran out. A width too large for an int turns
    // negative and falls under the first.
    if (!s) return (w <= 0 || h <= 0 || w > 8192 || h > 8192) ? DDERR_INVALIDPARAMS : DDERR_OUTOFMEMORY;
    s->window = window;
    if (desc->dwFlags & DDSD_CKSRCBLT) {
        s->hasKey = 1;
        s->key = desc->ddckCKSrcBlt;
    }
    if (c & DDSCAPS_PRIMARYSURFACE) {
        // The comparison gives 0 or 1, so the product adds DDSCAPS_FRONTBUFFER just for a flipping
        // primary.
        s->caps.dwCaps |= DDSCAPS_FRONTBUFFER * ((c & DDSCAPS_FLIP) != 0) | DDSCAPS_VIDEOMEMORY;
        // A primary is the first link of its own chain even without back buffers, so chainCount is
        // at least 1. Three back buffers bring it to 4.
        s->chain[0] = s;
        s->chainCount = 1;
        if (c & DDSCAPS_FLIP) {
            for (DWORD i = 0; i < desc->dwBackBufferCount; i++) {
                DDSCAPS2 bc = caps;
                // Back buffers inherit the caller's caps without the primary and front marks. Only
                // the first is marked DDSCAPS_BACKBUFFER.
                bc.dwCaps = (c & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_VIDEOMEMORY |
                            (i == 0 ? DDSCAPS_BACKBUFFER : 0);
                DdrawSurface* b = ddraw_NewSurface(w, h, format, bc);
                if (!b) {
                    delete s;
                    return DDERR_OUTOFMEMORY;
                }
                b->window = window;
                b->chainOwner = s;
                b->refs.count = 0;   // its references come from GetAttachedSurface
                s->chain[s->chainCount++] = b;
            }
        }
        // Stored only when the whole chain exists, so a failure above does not take up the primary
        // slot.
        primary = s;
    }
    *out = s;
    return DD_OK;
}

// Copies the older description into the newer one and goes through the other CreateSurface, so
// both share one set of rules. The surface has both interfaces, and the reference made there
// passes to the caller.
HRESULT DdrawObject::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, IUnknown* outer)
{
    if (!out || !desc || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    DDSURFACEDESC2 d2{};
    d2.dwSize = sizeof(d2);
    d2.dwFlags = desc->dwFlags;
    d2.dwWidth = desc->dwWidth;
    d2.dwHeight = desc->dwHeight;
    d2.dwBackBufferCount = desc->dwBackBufferCount;
    d2.ddpfPixelFormat = desc->ddpfPixelFormat;
    d2.ddsCaps.dwCaps = desc->ddsCaps.dwCaps;
    IDirectDrawSurface7* s7 = nullptr;
    HRESULT hr = CreateSurface(&d2, &s7, outer);
    if (hr != DD_OK) return hr;
    *out = static_cast<IDirectDrawSurface*>(ddraw_FromInterface(s7));
    return DD_OK;
}

// The clipper keeps no link to this object.
HRESULT DdrawObject::CreateClipper(DWORD, IDirectDrawClipper** out, IUnknown* outer)
{
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (driver < 0) return DDERR_NOTINITIALIZED;
    if (outer) return CLASS_E_NOAGGREGATION;
    *out = new DdrawClipper;
    return DD_OK;
}

HRESULT DdrawObject::CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out, IUnknown* outer)
{
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (driver < 0) return DDERR_NOTINITIALIZED;
    if (outer) return CLASS_E_NOAGGREGATION;
    // Palettes are 8-bit only, and the starting entries are required.
    if (!(flags & DDPCAPS_8BIT) || !entries) return DDERR_INVALIDPARAMS;
    DdrawPalette* p = new DdrawPalette;
    // Copies the full table, so the caller's array must be as long as entries, however few colours
    // it uses.
    std::memcpy(p->entries, entries, sizeof(p->entries));
    // A new stamp makes MakeTexture expand these colours the first time a texture uses the
    // palette.
    p->stamp = ddraw_NextStamp();
    *out = p;
    return DD_OK;
}

HRESULT DdrawObject::WaitForVerticalBlank(DWORD flags, HANDLE)
{
    if (driver < 0) return DDERR_NOTINITIALIZED;
    // The start and the end of the blank are treated alike: both wait in ddraw_WaitVblank. A
    // request with neither flag, such as one for an event alone, is refused.
    if (!(flags & (DDWAITVB_BLOCKBEGIN | DDWAITVB_BLOCKEND))) return DDERR_INVALIDPARAMS;
    ddraw_WaitVblank();
    return DD_OK;
}

// Succeeds without touching a surface, once the object is initialised.
HRESULT DdrawObject::RestoreAllSurfaces()
{
    if (driver < 0) return DDERR_NOTINITIALIZED;
    return DD_OK;
}

// ---- creation and enumeration ----
static DdrawObject* Register(DdrawObject* o)
{
    // Takes over the object: afterwards it is either in the table or deleted, so a caller that
    // gets null has nothing to free.
    if (AddObject(o)) return o;
    delete o;
    return nullptr;
}

// Registers first and initialises second. If the GUID is unknown, deleting the object also takes
// it out of the table, and out is left unset.
static HRESULT NewObject(GUID* guid, DdrawObject** out)
{
    DdrawObject* o = Register(new DdrawObject);
    if (!o) return DDERR_OUTOFMEMORY;
    HRESULT hr = o->Initialize(guid);
    if (hr != DD_OK) {
        delete o;
        return hr;
    }
    *out = o;
    return DD_OK;
}

HRESULT com_CreateDirectDraw(REFIID iid, void** out)
{
    *out = nullptr;
    // Checked before the object is made, so an unsupported interface costs no table slot.
    if (iid != IID_IDirectDraw7 && iid != IID_IDirectDraw && iid != IID_IUnknown) return E_NOINTERFACE;
    // CoCreateInstance gives an object that still needs Initialize.
    DdrawObject* o = Register(new DdrawObject);
    if (!o) return E_OUTOFMEMORY;
    if (iid == IID_IDirectDraw)
        *out = static_cast<IDirectDraw*>(o);
    else
        *out = static_cast<IDirectDraw7*>(o);
    return S_OK;
}

HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** out, IUnknown* outer)
{
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    DdrawObject* o;
    HRESULT hr = NewObject(driver, &o);
    if (hr != DD_OK) return hr;
    *out = static_cast<IDirectDraw*>(o);
    return DD_OK;
}

// Unlike DirectDrawCreate, this gives the IDirectDraw7 side of the object and refuses every other
// interface.
HRESULT DirectDrawCreateEx(GUID* driver, LPVOID* out, REFIID iid, IUnknown* outer)
{
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (iid != IID_IDirectDraw7) return DDERR_INVALIDPARAMS;
    DdrawObject* o;
    HRESULT hr = NewObject(driver, &o);
    if (hr != DD_OK) return hr;
    *out = static_cast<IDirectDraw7*>(o);
    return DD_OK;
}

// Describes the drivers without creating an object. The index i is the one DriverOf finds again
// when the GUID is passed to a creation function.
HRESULT DirectDrawEnumerateExA(DDENUMCALLBACKEXA callback, LPVOID context, DWORD flags)
{
    if (!callback) return DDERR_INVALIDPARAMS;
    for (int i = 0; i < sProfile.drivers; i++) {
        // Drivers after the first are add-on devices: listed only when the caller asks for them.
        if (i > 0 &&
            !(flags & (DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_DETACHEDSECONDARYDEVICES | DDENUM_NONDISPLAYDEVICES)))
            break;
        // The texts and the GUID last only for one callback; a program that wants to keep them
        // must copy them.
        char description[64], name[32];
        GUID guid = DriverGuid(i);
        if (i == 0) {
            std::snprintf(description, sizeof(description), "Primary Display Driver");
            std::snprintf(name, sizeof(name), "display");
        } else {
            std::snprintf(description, sizeof(description), "Quillhaven software display %d", i + 1);
            std::snprintf(name, sizeof(name), "qhsoft%d", i + 1);
        }
        // The primary is passed as a null GUID, which DriverOf maps back to driver 0. A callback
        // that returns 0 ends the list, and the call still succeeds.
        if (!callback(i == 0 ? nullptr : &guid, description, name, context, nullptr)) break;
    }
    return DD_OK;
}
