// compat/ddraw/surface.cpp — surfaces in memory: locks, blits, flips, attachments, colour keys,
// palettes and clippers.
#include <cstdlib>
#include <cstring>

#include "compat/ddraw/internal.h"

// One counter serves both surfaces and palettes. The first value handed out is 2, so 0 never
// equals a fresh stamp unless the counter wraps; SetPalette relies on that.
static u32 sStamp = 1;

u32 ddraw_NextStamp() { return ++sStamp; }

// A nonzero alpha mask is what sets DDPF_ALPHAPIXELS, so two formats that differ only in alpha
// also differ in dwFlags.
DDPIXELFORMAT ddraw_RgbFormat(int bits, u32 r, u32 g, u32 b, u32 a)
{
    DDPIXELFORMAT f{};
    f.dwSize = sizeof(DDPIXELFORMAT);
    f.dwFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
    f.dwRGBBitCount = DWORD(bits);
    f.dwRBitMask = r;
    f.dwGBitMask = g;
    f.dwBBitMask = b;
    f.dwRGBAlphaBitMask = a;
    return f;
}

// Any depth other than 16 or 32, including 24, comes back as 8-bit palettized. The 16-bit layout
// is 5-6-5: five bits of red, six of green, five of blue.
DDPIXELFORMAT ddraw_DisplayFormat(int bits)
{
    if (bits == 16) return ddraw_RgbFormat(16, 0xF800, 0x07E0, 0x001F, 0);
    if (bits == 32) return ddraw_RgbFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    DDPIXELFORMAT f{};
    f.dwSize = sizeof(DDPIXELFORMAT);
    f.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    f.dwRGBBitCount = 8;
    return f;
}

// Blt copies raw bytes without converting them, so depth, flags and every mask must agree before
// it may copy.
int ddraw_SameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b)
{
    return a.dwFlags == b.dwFlags && a.dwRGBBitCount == b.dwRGBBitCount && a.dwRBitMask == b.dwRBitMask &&
           a.dwGBitMask == b.dwGBitMask && a.dwBBitMask == b.dwBBitMask && a.dwRGBAlphaBitMask == b.dwRGBAlphaBitMask;
}

// Returns null for a size or depth out of range and when the pixels cannot be allocated. Depth
// rounds up to whole bytes: 15 bits gives (15 + 7) / 8 = 2.
DdrawSurface* ddraw_NewSurface(int width, int height, const DDPIXELFORMAT& format, const DDSCAPS2& caps)
{
    int bpp = int((format.dwRGBBitCount + 7) / 8);
    // The limits also keep the arithmetic below in range: 8192 pixels of 4 bytes make a pitch of
    // 32768 and at most 256 MiB in all.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || bpp <= 0 || bpp > 4) return nullptr;
    // Rows round up to a multiple of 8 bytes: 3 pixels of 2 bytes take 6, so the pitch is 8. Code
    // that walks rows must step by pitch, not by width times bytes per pixel.
    int pitch = (width * bpp + 7) & ~7;
    // The device's load overwrites a whole texture, so zeroing it first would be wasted (a map
    // change makes dozens).
    const int onLoad = (caps.dwCaps & DDSCAPS_ALLOCONLOAD) != 0;
    const size_t bytes = size_t(pitch) * size_t(height);
    u8* pixels = static_cast<u8*>(onLoad ? std::malloc(bytes) : std::calloc(bytes, 1));
    if (!pixels) return nullptr;
    DdrawSurface* s = new DdrawSurface;
    s->caps = caps;
    s->format = format;
    s->width = width;
    s->height = height;
    s->pitch = pitch;
    s->pixels = pixels;
    // Memory from malloc holds garbage, so the flag makes Fill zero it before the first lock or
    // blit sees it.
    s->unfilled = onLoad;
    s->stamp = ddraw_NextStamp();
    return s;
}

DdrawSurface* ddraw_FromInterface(IDirectDrawSurface7* surface) { return static_cast<DdrawSurface*>(surface); }

DdrawSurface::~DdrawSurface()
{
    if (IsPrimary()) ddraw_SurfaceDying(this);
    // This must run before the pixels are freed, because the allocator may give the same address
    // to another surface.
    if (caps.dwCaps & DDSCAPS_TEXTURE) raster_ForgetTexture(pixels);
    // Slot 0 is the front surface itself, so deletion starts at 1. Back buffers go whatever their
    // reference count says; a pointer to one must not be used after the primary is gone.
    for (int i = 1; i < chainCount; i++) {
        chain[i]->chainOwner = nullptr;
        delete chain[i];
    }
    if (zbuffer) zbuffer->Release();
    if (palette) palette->Release();
    if (clipper) clipper->Release();
    std::free(pixels);
}

void DdrawSurface::Touch() { stamp = ddraw_NextStamp(); }

// Does the zeroing that ddraw_NewSurface put off, at most once per surface. Lock and Blt call it
// before touching pixels, and Blt calls it for the source too. The stamp is left alone.
void DdrawSurface::Fill()
{
    if (!unfilled) return;
    std::memset(pixels, 0, size_t(pitch) * size_t(height));
    unfilled = 0;
}

// The caller owns one reference on success, and *out stays null on failure. Each interface is a
// separate base class, so the cast decides which part of the object the pointer leads to; storing
// a bare this would not do that.
HRESULT DdrawSurface::QueryInterface(REFIID iid, void** out)
{
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // With ddp_DX6 set, asking for version 7 fails although versions 3 and 4 are answered with
    // that very interface pointer.
    const bool dx7 = !(ddraw_GetProfile()->flags & ddp_DX6);
    if (iid == IID_IUnknown || (iid == IID_IDirectDrawSurface7 && dx7) || iid == IID_IDirectDrawSurface3 ||
        iid == IID_IDirectDrawSurface4) {
        *out = static_cast<IDirectDrawSurface7*>(this);
    } else if (iid == IID_IDirectDrawSurface) {
        *out = static_cast<IDirectDrawSurface*>(this);
    } else if (iid == IID_IDirectDrawGammaControl && IsPrimary()) {
        *out = static_cast<IDirectDrawGammaControl*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG DdrawSurface::AddRef() { return refs.Add(); }

ULONG DdrawSurface::Release()
{
    // The count is kept in a local because the object may be deleted before the return. A back
    // buffer at zero stays alive, and GetAttachedSurface can raise its count again.
    ULONG n = refs.Drop();
    // A back buffer of a flip chain lives as long as its primary.
    if (n == 0 && !chainOwner) delete this;
    return n;
}

// Accepts z-buffers only, one at a time and of exactly this size. The reference taken here is
// given back by DeleteAttachedSurface or the destructor.
HRESULT DdrawSurface::AddAttachedSurface(IDirectDrawSurface7* surface)
{
    if (!surface) return DDERR_INVALIDPARAMS;
    DdrawSurface* z = ddraw_FromInterface(surface);
    if (!(z->caps.dwCaps & DDSCAPS_ZBUFFER)) return DDERR_CANNOTATTACHSURFACE;
    if (zbuffer) return DDERR_SURFACEALREADYATTACHED;
    if (z->width != width || z->height != height) return DDERR_CANNOTATTACHSURFACE;
    z->AddRef();
    zbuffer = z;
    return DD_OK;
}

HRESULT DdrawSurface::DeleteAttachedSurface(DWORD, IDirectDrawSurface7* surface)
{
    // Null stays null through the cast and means whichever z-buffer is attached; any other surface
    // must be the attached one.
    DdrawSurface* z = ddraw_FromInterface(surface);
    if (!zbuffer || (z && z != zbuffer)) return DDERR_SURFACENOTATTACHED;
    zbuffer->Release();
    zbuffer = nullptr;
    return DD_OK;
}

// The z-buffer is looked at first and wins when several caps are asked for. The caller must
// release the surface it gets.
HRESULT DdrawSurface::GetAttachedSurface(DDSCAPS2* want, IDirectDrawSurface7** out)
{
    if (!want || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    DdrawSurface* found = nullptr;
    if (want->dwCaps & DDSCAPS_ZBUFFER) {
        found = zbuffer;
    } else if (want->dwCaps & (DDSCAPS_BACKBUFFER | DDSCAPS_FLIP)) {
        DdrawSurface* owner = chainOwner ? chainOwner : this;
        for (int i = 0; i < owner->chainCount; i++)
            if (owner->chain[i] == this && owner->chainCount > 1) {
                // The next in the chain; the last back buffer leads back to the primary.
                found = owner->chain[(i + 1) % owner->chainCount];
                break;
            }
        // In a chain of three, slots 0, 1 and 2 lead to 1, 2 and 0. Asking the last one for
        // DDSCAPS_BACKBUFFER therefore ends in DDERR_NOTFOUND when the primary lacks that bit,
        // which stops a caller's walk from going round for ever; DDSCAPS_FLIP alone returns the
        // primary.
        if (found && (want->dwCaps & DDSCAPS_BACKBUFFER) && !(found->caps.dwCaps & DDSCAPS_BACKBUFFER)) found = nullptr;
    }
    if (!found) return DDERR_NOTFOUND;
    found->AddRef();
    *out = found;
    return DD_OK;
}

// Clips a rectangle to 0..w x 0..h; 0 when nothing is left.
static int ClipRect(RECT* r, int w, int h)
{
    if (r->left < 0) r->left = 0;
    if (r->top < 0) r->top = 0;
    if (r->right > w) r->right = w;
    if (r->bottom > h) r->bottom = h;
    // Right and bottom are exclusive. A rectangle from 20 to 30 in a width of 10 ends as left 20,
    // right 10, so the result is 0 and the rectangle must not be used.
    return r->left < r->right && r->top < r->bottom;
}

// Writes the low bytes of v and drops the rest. The copies through memcpy avoid any demand on the
// alignment of p.
static void StorePixel(u8* p, int bpp, u32 v)
{
    switch (bpp) {
    case 1: *p = u8(v); break;
    case 2: {
        u16 x = u16(v);
        std::memcpy(p, &x, 2);
    } break;
    case 3:
        p[0] = u8(v);
        p[1] = u8(v >> 8);
        p[2] = u8(v >> 16);
        break;
    default: std::memcpy(p, &v, 4); break;
    }
}

// Either fills with a colour or copies from a surface of the same format, stretching when the
// sizes differ. Both surfaces must be unlocked.
HRESULT DdrawSurface::Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx)
{
    if (locked) return DDERR_SURFACEBUSY;
    RECT d = destRect ? *destRect : RECT{ 0, 0, width, height };
    if (d.left >= d.right || d.top >= d.bottom) return DDERR_INVALIDRECT;
    // Keeps the rectangle as asked for, since d is clipped later and the scaling must still be
    // measured from the original edges.
    RECT full = d;
    // Without a clipper the rectangle must lie inside the surface; with one it is clipped.
    if (!clipper && (d.left < 0 || d.top < 0 || d.right > width || d.bottom > height)) return DDERR_INVALIDRECT;
    int bpp = BytesPerPixel();
    // A blit may cover only part of the surface, and the rest would otherwise keep uninitialised
    // bytes.
    Fill();
    if (flags & DDBLT_COLORFILL) {
        if (!fx) return DDERR_INVALIDPARAMS;
        if (ClipRect(&d, width, height))
            for (int y = d.top; y < d.bottom; y++)
                for (int x = d.left; x < d.right; x++)
                    StorePixel(pixels + size_t(y) * pitch + size_t(x) * bpp, bpp, fx->dwFillColor);
    } else {
        if (!source) return DDERR_INVALIDPARAMS;
        DdrawSurface* src = ddraw_FromInterface(source);
        if (src->locked) return DDERR_SURFACEBUSY;
        if (!ddraw_SameFormat(src->format, format)) return DDERR_INVALIDPIXELFORMAT;
        src->Fill();
        RECT s = sourceRect ? *sourceRect : RECT{ 0, 0, src->width, src->height };
        if (s.left < 0 || s.top < 0 || s.right > src->width || s.bottom > src->height || s.left >= s.right ||
            s.top >= s.bottom)
            return DDERR_INVALIDRECT;
        // Neither divisor can be zero, because empty destination rectangles were turned away at
        // the top.
        int fw = full.right - full.left, fh = full.bottom - full.top;
        int sw = s.right - s.left, sh = s.bottom - s.top;
        if (ClipRect(&d, width, height)) {
            for (int y = d.top; y < d.bottom; y++) {
                // Picks the nearest source row at or above the exact position: 2 rows stretched to
                // 4 give 0, 0, 1, 1. The product is taken in 64 bits so that large rectangles do
                // not overflow.
                int sy = s.top + int(i64(y - full.top) * sh / fh);
                const u8* srow = src->pixels + size_t(sy) * src->pitch;
                u8* drow = pixels + size_t(y) * pitch;
                if (fw == sw) {
                    // Source and destination may be the same surface, so spans in a row can
                    // overlap and memcpy would not do. If clipping moved the left edge from -10 to
                    // 0, reading starts 10 pixels into the source.
                    std::memmove(drow + size_t(d.left) * bpp, srow + size_t(s.left + (d.left - full.left)) * bpp,
                                 size_t(d.right - d.left) * bpp);
                } else {
                    for (int x = d.left; x < d.right; x++) {
                        int sx = s.left + int(i64(x - full.left) * sw / fw);
                        std::memcpy(drow + size_t(x) * bpp, srow + size_t(sx) * bpp, size_t(bpp));
                    }
                }
            }
        }
    }
    // Reached even when clipping left nothing to draw, so the stamp still moves and a primary is
    // still presented.
    Touch();
    if (IsPrimary()) ddraw_Present(this);
    return DD_OK;
}

HRESULT DdrawSurface::Flip(IDirectDrawSurface7*, DWORD)
{
    if (!IsPrimary() || chainCount < 2) return DDERR_NOTFLIPPABLE;
    // A pointer handed out by Lock would belong to another surface after the rotation, so one
    // locked buffer stops the whole flip before anything moves.
    for (int i = 0; i < chainCount; i++)
        if (chain[i]->locked) return DDERR_SURFACEBUSY;
    // The front takes the first back buffer's pixels; the buffers rotate, the identities stay.
    u8* front = chain[0]->pixels;
    // With buffers A, B, C this leaves B, C, C; the saved front then goes last, giving B, C, A.
    for (int i = 0; i + 1 < chainCount; i++) chain[i]->pixels = chain[i + 1]->pixels;
    chain[chainCount - 1]->pixels = front;
    for (int i = 0; i < chainCount; i++) chain[i]->Touch();
    ddraw_Present(this);
    return DD_OK;
}

static void FillDesc(const DdrawSurface* s, DDSURFACEDESC2* desc)
{
    // The caller's dwSize has to survive the memset. lpSurface stays null here; only Lock fills it
    // in.
    DWORD size = desc->dwSize;
    std::memset(desc, 0, sizeof(*desc));
    desc->dwSize = size;
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = DWORD(s->width);
    desc->dwHeight = DWORD(s->height);
    desc->lPitch = s->pitch;
    desc->ddpfPixelFormat = s->format;
    desc->ddsCaps = s->caps;
    // The front buffer is not counted: a chain of 3 reports 2.
    desc->dwBackBufferCount = s->chainCount > 1 ? DWORD(s->chainCount - 1) : 0;
    if (s->hasKey) {
        desc->dwFlags |= DDSD_CKSRCBLT;
        desc->ddckCKSrcBlt = s->key;
    }
}

HRESULT DdrawSurface::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE)
{
    // The size check comes before FillDesc, which clears a whole DDSURFACEDESC2 and would overrun
    // a smaller structure.
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    // Only one lock at a time is allowed, even for rectangles that do not overlap.
    if (locked) return DDERR_SURFACEBUSY;
    RECT r = rect ? *rect : RECT{ 0, 0, width, height };
    if (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height || r.left >= r.right || r.top >= r.bottom)
        return DDERR_INVALIDRECT;
    Fill();
    FillDesc(this, desc);
    desc->dwFlags |= DDSD_LPSURFACE;
    // Points at the rectangle's corner while lPitch stays that of the whole surface. With pitch
    // 1280 and 2 bytes per pixel, left 4 and top 2 give 2 * 1280 + 4 * 2 = 2568.
    desc->lpSurface = pixels + size_t(r.top) * pitch + size_t(r.left) * BytesPerPixel();
    locked = 1;
    lockedReadOnly = (flags & DDLOCK_READONLY) != 0;
    return DD_OK;
}

HRESULT DdrawSurface::Unlock(RECT*)
{
    if (!locked) return DDERR_NOTLOCKED;
    locked = 0;
    // After a read-only lock the stamp stays and nothing is presented, so writes made under
    // DDLOCK_READONLY would go unnoticed.
    if (!lockedReadOnly) {
        Touch();
        // The movie player draws straight into the primary.
        if (IsPrimary()) ddraw_Present(this);
    }
    return DD_OK;
}

HRESULT DdrawSurface::GetSurfaceDesc(DDSURFACEDESC2* desc)
{
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    FillDesc(this, desc);
    return DD_OK;
}

// Copies the fields one by one because the two layouts differ. Only the first caps word fits in
// the old structure.
static void ToFirstVersion(const DDSURFACEDESC2& d2, DDSURFACEDESC* d)
{
    DWORD size = d->dwSize;
    std::memset(d, 0, sizeof(*d));
    d->dwSize = size;
    d->dwFlags = d2.dwFlags;
    d->dwHeight = d2.dwHeight;
    d->dwWidth = d2.dwWidth;
    d->lPitch = d2.lPitch;
    d->dwBackBufferCount = d2.dwBackBufferCount;
    d->lpSurface = d2.lpSurface;
    d->ddckCKSrcBlt = d2.ddckCKSrcBlt;
    d->ddpfPixelFormat = d2.ddpfPixelFormat;
    d->ddsCaps.dwCaps = d2.ddsCaps.dwCaps;
}

HRESULT DdrawSurface::Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event)
{
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    DDSURFACEDESC2 d2{};
    d2.dwSize = sizeof(d2);
    // The newer overload does the locking on a local descriptor, so the caller's structure is left
    // untouched on failure.
    HRESULT hr = Lock(rect, &d2, flags, event);
    if (hr == DD_OK) ToFirstVersion(d2, desc);
    return hr;
}

// The argument is ignored. The cast selects the RECT overload; a plain nullptr would fit both and
// not compile.
HRESULT DdrawSurface::Unlock(LPVOID) { return Unlock(static_cast<RECT*>(nullptr)); }

HRESULT DdrawSurface::GetSurfaceDesc(DDSURFACEDESC* desc)
{
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    DDSURFACEDESC2 d2{};
    d2.dwSize = sizeof(d2);
    FillDesc(this, &d2);
    ToFirstVersion(d2, desc);
    return DD_OK;
}

HRESULT DdrawSurface::GetPixelFormat(DDPIXELFORMAT* out)
{
    if (!out) return DDERR_INVALIDPARAMS;
    *out = format;
    return DD_OK;
}

HRESULT DdrawSurface::SetClipper(IDirectDrawClipper* c)
{
    DdrawClipper* old = clipper;
    clipper = static_cast<DdrawClipper*>(c);
    // The new reference is taken before the old one is dropped, so setting the same clipper again
    // cannot free it. Null detaches, after which Blt rejects rectangles that stick out.
    if (clipper) clipper->AddRef();
    if (old) old->Release();
    return DD_OK;
}

HRESULT DdrawSurface::SetColorKey(DWORD flags, DDCOLORKEY* k)
{
    if (!(flags & DDCKEY_SRCBLT)) return DDERR_UNSUPPORTED;
    // A null key switches keying off. The stamp moves although no pixel changed, so the key counts
    // as part of the contents.
    hasKey = k != nullptr;
    if (k) key = *k;
    Touch();
    return DD_OK;
}

HRESULT DdrawSurface::GetColorKey(DWORD flags, DDCOLORKEY* k)
{
    if (!k || !(flags & DDCKEY_SRCBLT)) return DDERR_INVALIDPARAMS;
    if (!hasKey) return HRESULT(0x88760190u);   // DDERR_COLORKEYNOTSET
    *k = key;
    return DD_OK;
}

HRESULT DdrawSurface::SetPalette(IDirectDrawPalette* p)
{
    if (p && !(format.dwFlags & DDPF_PALETTEINDEXED8)) return DDERR_NOTPALETTIZED;
    // Take the new reference first: setting the same palette again must not free it.
    DdrawPalette* old = palette;
    palette = static_cast<DdrawPalette*>(p);
    if (palette) palette->AddRef();
    if (old) old->Release();
    // Zero matches no stamp from ddraw_NextStamp short of a wrap, so the new palette cannot pass
    // for one already seen.
    paletteStamp = 0;
    Touch();
    return DD_OK;
}

HRESULT DdrawSurface::GetPalette(IDirectDrawPalette** out)
{
    if (!out) return DDERR_INVALIDPARAMS;
    *out = palette;
    if (!palette) return DDERR_NOPALETTEATTACHED;
    palette->AddRef();
    return DD_OK;
}

// Memory surfaces are never lost.
HRESULT DdrawSurface::IsLost() { return DD_OK; }
HRESULT DdrawSurface::Restore() { return DD_OK; }

// ---- palettes ----
HRESULT DdrawPalette::QueryInterface(REFIID iid, void** out)
{
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (iid != IID_IUnknown) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IUnknown*>(this);
    return S_OK;
}
ULONG DdrawPalette::AddRef() { return refs.Add(); }
ULONG DdrawPalette::Release()
{
    ULONG n = refs.Drop();
    if (n == 0) delete this;
    return n;
}
HRESULT DdrawPalette::GetEntries(DWORD, DWORD base, DWORD count, PALETTEENTRY* out)
{
    // Testing base first keeps 256 - base from wrapping. Base 250 with count 10 fails because only
    // 6 entries remain; base 256 with count 0 passes and copies nothing.
    if (!out || base > 256 || count > 256 - base) return DDERR_INVALIDPARAMS;
    std::memcpy(out, entries + base, count * sizeof(PALETTEENTRY));
    return DD_OK;
}
HRESULT DdrawPalette::SetEntries(DWORD, DWORD base, DWORD count, const PALETTEENTRY* in)
{
    if (!in || base > 256 || count > 256 - base) return DDERR_INVALIDPARAMS;
    std::memcpy(entries + base, in, count * sizeof(PALETTEENTRY));
    // Only the palette's own stamp moves; surfaces that use it keep theirs and must be compared
    // with the palette's separately.
    stamp = ddraw_NextStamp();
    return DD_OK;
}

// ---- clippers ----
HRESULT DdrawClipper::QueryInterface(REFIID iid, void** out)
{
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (iid != IID_IUnknown) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IUnknown*>(this);
    return S_OK;
}
ULONG DdrawClipper::AddRef() { return refs.Add(); }
ULONG DdrawClipper::Release()
{
    ULONG n = refs.Drop();
    if (n == 0) delete this;
    return n;
}
// The window is merely stored for GetHWnd. Blt asks only whether a clipper is present and clips to
// the surface's bounds.
HRESULT DdrawClipper::SetHWnd(DWORD, HWND w)
{
    window = w;
    return DD_OK;
}
HRESULT DdrawClipper::GetHWnd(HWND* out)
{
    if (!out) return DDERR_INVALIDPARAMS;
    *out = window;
    return DD_OK;
}
