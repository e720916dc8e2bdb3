// compat/win32/gdi.cpp — device contexts, bitmaps, BitBlt, text through SDL_ttf, regions and the
// window shape, for the set-up program's skinned window.
#include "compat/wingdi.h"

#include "compat/file.h"
#include "compat/win32/internal.h"

#include "foundation/bytes.h"
#include "foundation/types.h"

#include <SDL.h>
#include <SDL_shape.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>

// Draws GDI-style into plain 32-bit pixel arrays and copies the result to SDL windows. Apart from
// the stock bitmap, its objects live in fixed static pools: Take claims a slot and Member checks a
// handle before it is used. A drawing call turns its context into pixels through CanvasOf, either
// a window's surface or the selected bitmap, and releasing a window's context shows what was
// drawn. Regions are byte masks that are combined point by point and then handed to a window,
// which owns them from then on. Bitmaps, icons and raw data are read from files under RES.
constexpr int MAX_BITMAPS = 64;
constexpr int MAX_FONTS = 8;
constexpr int MAX_REGIONS = 64;
constexpr int MAX_DCS = 16;
constexpr int MAX_SURFACES = 16;
constexpr int MAX_ICONS = 4;
// At this limit a decoded picture takes 4096 x 4096 x 4 = 67,108,864 bytes.
constexpr int MAX_BMP_SIDE = 4096;

// The pixels are held as 32 bits whatever the file had; bits remembers the file's depth for
// GetObjectA to report.
struct HBITMAP__ {
    int used;
    int width, height, bits;
    u32* pixels;   // 0x00RRGGBB, rows top-down
};

struct HFONT__ {
    int used;
    LOGFONTA desc;
    TTF_Font* font;   // null when no font file could be opened: text draws nothing
};

// Mask bytes must be 0 or 1, because they are combined bit by bit and added into count. Code that
// changes the mask must keep count in step, since RegionKind and EqualRgn trust it.
struct HRGN__ {
    int used;
    RECT box;     // the mask covers exactly this rectangle
    u8* mask;     // 1 inside; null for an empty box
    long count;   // points inside
};

// A window's drawing surface, made on its first use.
struct WindowSurface {
    // Null marks a free slot: this pool has no used field and so does not go through Take.
    HWND window;
    int width, height;
    u32* pixels;
    // Owned by the surface once SetWindowRgn has stored it, and freed together with the surface.
    HRGN region;
    int drawn;   // something was drawn since it was last shown
};

struct HDC__ {
    int used;
    HWND window;   // a window's context, else a memory context
    HBITMAP bitmap;
    HFONT font;
    COLORREF textColour, backColour;
    int backMode;
};

struct HICON__ {
    int used;
    HBITMAP bitmap;
};

static HBITMAP__ sBitmaps[MAX_BITMAPS];
static HFONT__ sFonts[MAX_FONTS];
static HRGN__ sRegions[MAX_REGIONS];
static HDC__ sDcs[MAX_DCS];
static WindowSurface sSurfaces[MAX_SURFACES];
static HICON__ sIcons[MAX_ICONS];
// Its pixel pointer stays null, so CanvasOf fails for a memory context until a real bitmap is
// selected. SelectObject returns it as the previous object, and callers can select it again to
// release their own bitmap for deletion.
static HBITMAP__ sStockBitmap;   // what a new memory context holds: 1 x 1, no pixels drawn
static int sTtfState;            // 0 not tried, 1 running, -1 failed

// Hands out the first free slot, cleared, or null when the pool is full. Clearing frees nothing,
// so whoever gives a slot back must free what it points to before resetting used.
template <typename T, int N>
static T* Take(T (&pool)[N])
{
    for (T& item : pool)
        if (!item.used) {
            item = T{};
            item.used = 1;
            return &item;
        }
    return nullptr;
}

// Compares addresses without reading through p, so null or a pointer from elsewhere simply gives
// null. This is what lets one HGDIOBJ be tried against several pools in turn.
template <typename T, int N>
static T* Member(T (&pool)[N], const void* p)
{
    for (T& item : pool)
        if (&item == p && item.used) return &item;
    return nullptr;
}

// COLORREF keeps red in the low byte, pixels keep it in the third: 0x112233 becomes 0x332211.
// ToColour does the same swap back.
static u32 ToPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
static COLORREF ToColour(u32 p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }

// ---- window surfaces ----

static WindowSurface* SurfaceOf(HWND window, int make)
{
    if (!IsWindow(window)) return nullptr;
    for (WindowSurface& s : sSurfaces)
        if (s.window == window) return &s;
    // Callers that just want to look pass make = 0, so asking about a window does not create a
    // surface for it.
    if (!make) return nullptr;
    RECT r;
    GetClientRect(window, &r);
    // The surface keeps the client size of this moment until it is forgotten. Each side is at
    // least 1, so a window with an empty client area still gets pixels.
    int width = r.right > 0 ? int(r.right) : 1, height = r.bottom > 0 ? int(r.bottom) : 1;
    for (WindowSurface& s : sSurfaces)
        if (!s.window) {
            u32* pixels = static_cast<u32*>(std::calloc(size_t(width) * size_t(height), 4));
            if (!pixels) return nullptr;
            s = WindowSurface{ window, width, height, pixels, nullptr, 0 };
            return &s;
        }
    return nullptr;
}

// The caller must have checked the handle, as it is read here without a test. Clearing the slot
// makes it free for Take.
static void FreeRegion(HRGN r)
{
    std::free(r->mask);
    *r = HRGN__{};
}

// Does not ask IsWindow, so it also works for a window that is already gone.
void w32_ForgetWindowSurface(HWND window)
{
    for (WindowSurface& s : sSurfaces)
        if (s.window == window) {
            std::free(s.pixels);
            if (s.region) FreeRegion(s.region);
            s = WindowSurface{};
        }
    // Contexts still open on the window are dropped too, so a later ReleaseDC with one of them
    // finds no live slot and returns 0.
    for (HDC__& dc : sDcs)
        if (dc.used && dc.window == window) dc = HDC__{};
}

// Shows the surface on the window's SDL window (nothing without one, nothing headless). Only what
// GDI drew is shown, so windows that present through DirectDraw keep their own pictures.
static void Present(WindowSurface* s)
{
    if (!s->drawn) return;
    // The flag falls even if nothing can be shown below, so the same drawing is not tried again on
    // the next release.
    s->drawn = 0;
    if (w32_IsHeadless()) return;
    SDL_Window* sdl = w32_GetSdlWindow(s->window);
    if (!sdl) return;
    SDL_Surface* target = SDL_GetWindowSurface(sdl);
    if (!target) return;
    // The SDL surface wraps our pixels without copying them; freeing it afterwards leaves the
    // array alone.
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(s->pixels, s->width, s->height, 32, s->width * 4, SDL_PIXELFORMAT_RGB888);
    if (source) {
        SDL_BlitSurface(source, nullptr, target, nullptr);
        SDL_FreeSurface(source);
        SDL_UpdateWindowSurface(sdl);
    }
}

// Returns the live pixels, not a copy; they are freed when the window's surface is forgotten. Null
// until something has made a surface for the window.
const DWORD* w32_GetWindowPixels(HWND window, int* width, int* height)
{
    WindowSurface* s = SurfaceOf(window, 0);
    if (!s) return nullptr;
    if (width) *width = s->width;
    if (height) *height = s->height;
    return s->pixels;
}

// The window still owns the region returned here, so the caller must not free it.
HRGN w32_GetWindowRegion(HWND window)
{
    WindowSurface* s = SurfaceOf(window, 0);
    return s ? s->region : nullptr;
}

// ---- device contexts ----

static HDC NewDc(HWND window)
{
    HDC dc = Take(sDcs);
    if (!dc) return nullptr;
    dc->window = window;
    // A window's context has no bitmap, since CanvasOf takes the window's surface instead.
    dc->bitmap = window ? nullptr : &sStockBitmap;
    dc->textColour = 0;
    // Opaque white behind black text, which are GDI's own defaults for a new context.
    dc->backColour = 0xFFFFFF;
    dc->backMode = OPAQUE;
    return dc;
}

HDC GetDC(HWND window)
{
    // The surface is made before the context, so a window that cannot have one gets no context
    // either.
    if (!SurfaceOf(window, 1)) return nullptr;
    return NewDc(window);
}

// The window argument is ignored because the context knows its own window. This is the point where
// drawing reaches the screen. Memory contexts are refused with 0; they end through DeleteDC.
int ReleaseDC(HWND, HDC dc)
{
    HDC d = Member(sDcs, dc);
    if (!d || !d->window) return 0;
    if (WindowSurface* s = SurfaceOf(d->window, 0)) Present(s);
    *d = HDC__{};
    return 1;
}

HDC w32_BeginWindowPaint(HWND window) { return GetDC(window); }
void w32_EndWindowPaint(HDC dc)
{
    HDC d = Member(sDcs, dc);
    if (d) ReleaseDC(d->window, d);
}

HDC CreateCompatibleDC(HDC) { return NewDc(nullptr); }

BOOL DeleteDC(HDC dc)
{
    HDC d = Member(sDcs, dc);
    // A window's context must go through ReleaseDC, which also shows the drawing. The selected
    // bitmap is not freed here, but it no longer counts as selected and can then be deleted.
    if (!d || d->window) return FALSE;
    *d = HDC__{};
    return TRUE;
}

// The pixels a context draws into.
struct Canvas {
    u32* pixels;
    int width, height;
    int* drawn;   // the window surface's flag, or null
};

// Fills out with the pixels behind a context and returns 1, or returns 0 for a dead context, a
// window without a surface, or a memory context that still holds the stock bitmap.
static int CanvasOf(HDC dc, Canvas* out)
{
    HDC d = Member(sDcs, dc);
    if (!d) return 0;
    if (d->window) {
        WindowSurface* s = SurfaceOf(d->window, 1);
        if (!s) return 0;
        *out = Canvas{ s->pixels, s->width, s->height, &s->drawn };
        return 1;
    }
    if (!d->bitmap || !d->bitmap->pixels) return 0;
    *out = Canvas{ d->bitmap->pixels, d->bitmap->width, d->bitmap->height, nullptr };
    return 1;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    HDC d = Member(sDcs, dc);
    if (!d) return nullptr;
    if (HBITMAP b = Member(sBitmaps, object)) {
        if (d->window) return nullptr;   // a window's context has its own surface
        HBITMAP previous = d->bitmap;
        d->bitmap = b;
        return previous;
    }
    // The stock bitmap is not in the pool, so Member cannot find it and it needs its own branch.
    if (object == &sStockBitmap && !d->window) {
        HBITMAP previous = d->bitmap;
        d->bitmap = &sStockBitmap;
        return previous;
    }
    if (HFONT f = Member(sFonts, object)) {
        HFONT previous = d->font;
        d->font = f;
        return previous;
    }
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (HBITMAP b = Member(sBitmaps, object)) {
        // Freeing the pixels now would leave the context drawing into released memory. The caller
        // must first select another bitmap or delete the context.
        for (HDC__& dc : sDcs)
            if (dc.used && dc.bitmap == b) return FALSE;   // still selected
        std::free(b->pixels);
        *b = HBITMAP__{};
        return TRUE;
    }
    if (HFONT f = Member(sFonts, object)) {
        // Unlike bitmaps, a font in use is taken out of its contexts; they then draw no text until
        // another font is selected.
        for (HDC__& dc : sDcs)
            if (dc.used && dc.font == f) dc.font = nullptr;
        if (f->font) TTF_CloseFont(f->font);
        *f = HFONT__{};
        return TRUE;
    }
    if (HRGN r = Member(sRegions, object)) {
        // The window's surface frees this region itself, so deleting it here would free the mask
        // twice.
        for (WindowSurface& s : sSurfaces)
            if (s.region == r) return FALSE;   // owned by its window
        FreeRegion(r);
        return TRUE;
    }
    return FALSE;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    Canvas c;
    // Coordinates are checked against the canvas before indexing; outside it the answer is
    // CLR_INVALID, as for a context without pixels.
    if (!CanvasOf(dc, &c) || x < 0 || y < 0 || x >= c.width || y >= c.height) return CLR_INVALID;
    return ToColour(c.pixels[size_t(y) * size_t(c.width) + size_t(x)]);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    Canvas d, s;
    // Plain copying is the one raster operation supported; both contexts must have pixels.
    if (rop != SRCCOPY || !CanvasOf(dest, &d) || !CanvasOf(source, &s)) return FALSE;
    // Clip to the source, then to the destination, moving both corners together.
    if (sourceX < 0) {
        // With sourceX = -3 and width 10, x moves 3 to the right, the width becomes 7 and sourceX
        // becomes 0, so each remaining pixel still lands where it would have.
        x -= sourceX;
        width += sourceX;
        sourceX = 0;
    }
    if (sourceY < 0) {
        y -= sourceY;
        height += sourceY;
        sourceY = 0;
    }
    if (x < 0) {
        // The same from the other side: x = -5 skips the first 5 source columns and takes 5 off
        // the width.
        sourceX -= x;
        width += x;
        x = 0;
    }
    if (y < 0) {
        sourceY -= y;
        height += y;
        y = 0;
    }
    if (width > s.width - sourceX) width = s.width - sourceX;
    if (height > s.height - sourceY) height = s.height - sourceY;
    if (width > d.width - x) width = d.width - x;
    if (height > d.height - y) height = d.height - y;
    if (d.drawn && width > 0 && height > 0) *d.drawn = 1;
    for (int row = 0; row < height; row++)
        std::memmove(d.pixels + size_t(y + row) * size_t(d.width) + size_t(x),
                     s.pixels + size_t(sourceY + row) * size_t(s.width) + size_t(sourceX), size_t(width) * 4);
    return TRUE;
}

// ---- bitmaps from BMP files ----

static HBITMAP NewBitmap(int width, int height, int bits)
{
    // Allocated before the slot is claimed, so a failed allocation uses up no slot, and a full
    // pool has just the pixels to give back.
    u32* pixels = static_cast<u32*>(std::calloc(size_t(width) * size_t(height), 4));
    if (!pixels) return nullptr;
    HBITMAP b = Take(sBitmaps);
    if (!b) {
        std::free(pixels);
        return nullptr;
    }
    b->width = width;
    b->height = height;
    b->bits = bits;
    b->pixels = pixels;
    return b;
}

// An uncompressed BMP (1, 4, 8, 24 or 32 bits; bottom-up or top-down); null when malformed.
static HBITMAP DecodeBmp(const u8* data, size_t size)
{
    // 54 bytes are the 14-byte file header and the smallest accepted info header of 40. Every
    // fixed field read below lies inside them, and size - 14 in the next test cannot wrap.
    if (size < 54 || data[0] != 'B' || data[1] != 'M') return nullptr;
    u32 offset = byt_Get32(data + 10), headerSize = byt_Get32(data + 14);
    if (headerSize < 40 || headerSize > size - 14) return nullptr;
    i32 width = i32(byt_Get32(data + 18)), rawHeight = i32(byt_Get32(data + 22));
    u32 bits = byt_Get16(data + 28), compression = byt_Get32(data + 30), colours = byt_Get32(data + 46);
    // A negative height in a BMP means the rows are stored from the top down.
    int topDown = rawHeight < 0;
    // Widened to 64 bits before negating, because the smallest 32-bit value has no positive
    // counterpart in 32 bits.
    i64 height = topDown ? -i64(rawHeight) : i64(rawHeight);
    if (width <= 0 || height <= 0 || width > MAX_BMP_SIDE || height > MAX_BMP_SIDE) return nullptr;
    if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) return nullptr;
    // Entries the file does not supply stay 0, so an index beyond its palette gives black.
    u32 palette[256] = {};
    if (bits <= 8) {
        u32 most = 1u << bits;
        // A colour count of 0 means the full palette, 16 entries at 4 bits. Larger counts are cut
        // to that too, which keeps the loop inside the 256 entries.
        if (colours == 0 || colours > most) colours = most;
        size_t at = 14 + size_t(headerSize);
        if (at + size_t(colours) * 4 > size) return nullptr;
        for (u32 i = 0; i < colours; i++) {
            const u8* q = data + at + i * 4;
            // The file stores blue, green, red and a spare byte; this turns them into 0x00RRGGBB.
            palette[i] = u32(q[2]) << 16 | u32(q[1]) << 8 | q[0];
        }
    }
    // BMP rows are padded to 4 bytes. Five pixels at 24 bits are 120 bits: (120 + 31) / 32 * 4 =
    // 16 bytes, one of them padding.
    size_t stride = (size_t(width) * bits + 31) / 32 * 4;
    // The offset is tested first because size - offset is unsigned and would wrap to a huge number
    // if the offset were larger.
    if (offset > size || stride * size_t(height) > size - offset) return nullptr;
    HBITMAP b = NewBitmap(width, int(height), int(bits));
    if (!b) return nullptr;
    for (int row = 0; row < height; row++) {
        // For a bottom-up file the output's row 0 comes from the last stored row, height - 1.
        const u8* src = data + offset + stride * size_t(topDown ? row : height - 1 - row);
        u32* out = b->pixels + size_t(row) * size_t(width);
        for (int col = 0; col < width; col++) {
            switch (bits) {
            // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted down by 7 - 2
            // = 5.
            case 1: out[col] = palette[(src[col >> 3] >> (7 - (col & 7))) & 1]; break;
            // Two pixels share a byte, with the even column in the high half.
            case 4: out[col] = palette[(src[col >> 1] >> ((col & 1) ? 0 : 4)) & 15]; break;
            case 8: out[col] = palette[src[col]]; break;
            case 24: out[col] = u32(src[col * 3 + 2]) << 16 | u32(src[col * 3 + 1]) << 8 | src[col * 3]; break;
            // The fourth byte is dropped to keep the 0x00RRGGBB form.
            default: out[col] = byt_Get32(src + col * 4) & 0xFFFFFF; break;
            }
        }
    }
    return b;
}

// MAKEINTRESOURCEA passes a 16-bit id in place of a pointer, so a value with nothing above its low
// 16 bits is an id. Null also passes as id 0, which is why callers test for null first.
static int IsIntResource(LPCSTR name) { return (std::uintptr_t(name) >> 16) == 0; }

// The file of a resource: "RES\<kind>\<id>.<ext>" (a named resource: "RES\<kind>\<name>.<ext>").
static u8* ReadResourceFile(const char* kind, LPCSTR name, const char* ext, size_t* size)
{
    // The buffer returned comes from malloc and belongs to the caller. Null covers a missing,
    // empty, oversized or half-read file alike, with size set to 0 once the file had been opened.
    if (!name) return nullptr;
    char path[300];
    if (IsIntResource(name))
        std::snprintf(path, sizeof path, "RES\\%s\\%u.%s", kind, unsigned(std::uintptr_t(name)), ext);
    else
        std::snprintf(path, sizeof path, "RES\\%s\\%s.%s", kind, name, ext);
    FILE* f = cf_fopen(path, "rb");
    if (!f) return nullptr;
    u8* data = nullptr;
    // Stays -1 if the seek fails, which the length test below then rejects.
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    // Files of 64 MiB (67,108,864 bytes) or more are refused before any memory is asked for.
    if (length > 0 && length < (64L << 20) && std::fseek(f, 0, SEEK_SET) == 0) {
        data = static_cast<u8*>(std::malloc(size_t(length)));
        if (data && std::fread(data, 1, size_t(length), f) != size_t(length)) {
            std::free(data);
            data = nullptr;
        }
    }
    cf_fclose(f);
    *size = data ? size_t(length) : 0;
    return data;
}

HBITMAP LoadBitmapA(HINSTANCE, LPCSTR name)
{
    size_t size = 0;
    u8* data = ReadResourceFile("BITMAP", name, "BMP", &size);
    if (!data) return nullptr;
    HBITMAP b = DecodeBmp(data, size);
    // The bitmap has its own pixels by now, so the file's bytes can go whether decoding worked or
    // not.
    std::free(data);
    return b;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID out)
{
    HBITMAP b = Member(sBitmaps, object);
    // Answers for bitmaps only; fonts and other objects give 0, as does a buffer too small for a
    // BITMAP.
    if (!b || !out || size < int(sizeof(BITMAP))) return 0;
    BITMAP info{};
    info.bmWidth = b->width;
    info.bmHeight = b->height;
    // Describes a row at the file's depth, rounded up to 2 bytes, not the 32-bit row held here.
    // Ten pixels at 1 bit give (10 + 15) / 16 * 2 = 2 bytes.
    info.bmWidthBytes = (b->width * b->bits + 15) / 16 * 2;
    info.bmPlanes = 1;
    info.bmBitsPixel = WORD(b->bits);
    std::memcpy(out, &info, sizeof info);
    return int(sizeof info);
}

// ---- icons ----

HICON w32_LoadIconResource(LPCSTR name)
{
    size_t size = 0;
    u8* data = ReadResourceFile("ICON", name, "BMP", &size);
    if (!data) return nullptr;
    HBITMAP b = DecodeBmp(data, size);
    std::free(data);
    if (!b) return nullptr;
    HICON icon = Take(sIcons);
    if (!icon) {
        // The bitmap has not been selected anywhere, so DeleteObject frees it at once and a full
        // icon pool leaks nothing.
        DeleteObject(b);
        return nullptr;
    }
    icon->bitmap = b;
    return icon;
}

void w32_ApplyIcon(SDL_Window* sdl, HICON icon)
{
    HICON i = Member(sIcons, icon);
    if (!sdl || !i) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(i->bitmap->pixels, i->bitmap->width, i->bitmap->height, 32,
                                                        i->bitmap->width * 4, SDL_PIXELFORMAT_RGB888);
    if (!s) return;
    SDL_SetWindowIcon(sdl, s);
    // SDL_SetWindowIcon keeps its own copy, so the wrapper can go at once; the icon's pixels stay
    // with its bitmap.
    SDL_FreeSurface(s);
}

// ---- text ----

static const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/liberation/LiberationSans-%s.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-%s.ttf",
    "/usr/share/fonts/liberation-sans/LiberationSans-%s.ttf",
    "/usr/share/fonts/liberation/LiberationSans-%s.ttf",
};

// The paths are tried in order and the first that opens wins; each name has a place for the Bold
// or Regular face.
static TTF_Font* OpenFace(int bold, int size)
{
    for (const char* pattern : kFontFiles) {
        char path[200];
        std::snprintf(path, sizeof path, pattern, bold ? "Bold" : "Regular");
        if (TTF_Font* f = TTF_OpenFont(path, size)) return f;
    }
    return nullptr;
}

HFONT CreateFontIndirectA(const LOGFONTA* desc)
{
    if (!desc) return nullptr;
    // SDL_ttf is started with the first font and a failure is remembered, so it is not tried again
    // for each later one.
    if (sTtfState == 0) sTtfState = TTF_Init() == 0 ? 1 : -1;
    HFONT f = Take(sFonts);
    if (!f) return nullptr;
    f->desc = *desc;
    // The caller still gets a valid handle that can be selected and deleted; text drawn with it
    // has no pixels and width 0.
    if (sTtfState != 1) return f;
    // There are two faces to choose from, so weights from 600 up use the bold one and the rest the
    // regular one.
    int bold = desc->lfWeight >= 600;
    LONG h = desc->lfHeight;
    if (h < 0) {
        f->font = OpenFace(bold, int(-h));   // the character height is the point size at 72 dpi
    } else {
        // A cell height: the largest size whose cell fits.
        int want = h > 0 ? int(h) : 16;
        // Counts down from the wanted height. For 20 it opens size 20, then 19 and so on, closing
        // each font whose cell is taller than 20. Size 2 is taken even when too tall, so the
        // search ends with a font. A height of 1 does not enter the loop and leaves the font null.
        for (int size = want; size > 1 && !f->font; size--) {
            TTF_Font* font = OpenFace(bold, size);
            // If one size cannot be opened from any path, smaller ones are not tried.
            if (!font) break;
            if (TTF_FontHeight(font) <= want || size == 2)
                f->font = font;
            else
                TTF_CloseFont(font);
        }
    }
    if (f->font && desc->lfItalic) TTF_SetFontStyle(f->font, TTF_STYLE_ITALIC);
    return f;
}

int SetBkMode(HDC dc, int mode)
{
    HDC d = Member(sDcs, dc);
    if (!d) return 0;
    int previous = d->backMode;
    d->backMode = mode;
    return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    HDC d = Member(sDcs, dc);
    if (!d) return CLR_INVALID;
    COLORREF previous = d->textColour;
    d->textColour = colour;
    return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    HDC d = Member(sDcs, dc);
    if (!d) return CLR_INVALID;
    COLORREF previous = d->backColour;
    d->backColour = colour;
    return previous;
}

// Latin-1 (the program's code page) as UTF-8 for SDL_ttf.
static void ToUtf8(const char* text, int length, char* out, int outSize)
{
    int n = 0;
    // Keeps room for a two-byte character and the final zero. With DrawLine's 1024-byte buffer,
    // plain ASCII is cut after 1021 characters.
    for (int i = 0; i < length && n + 3 < outSize; i++) {
        u8 c = u8(text[i]);
        if (c < 0x80) {
            out[n++] = char(c);
        } else {
            // Latin-1 values equal their Unicode code points, so two bytes suffice: 0xE9 becomes
            // 0xC3 0xA9.
            out[n++] = char(0xC0 | (c >> 6));
            out[n++] = char(0x80 | (c & 0x3F));
        }
    }
    out[n] = 0;
}

// Draws one line with its cell's top-left at (x, y), inside clip; returns its width.
static int DrawLine(HDC d, const Canvas& c, int x, int y, const char* text, int length, const RECT& clip, int measure)
{
    if (!d->font || !d->font->font || length <= 0) return 0;
    char utf8[1024];
    ToUtf8(text, length, utf8, sizeof utf8);
    int w = 0, h = 0;
    TTF_SizeUTF8(d->font->font, utf8, &w, &h);
    // DrawTextA asks for the width this way before it centres a line; nothing is drawn and the
    // canvas is not marked.
    if (measure) return w;
    // Only the alpha of the rendered glyphs is used. The text colour is mixed in by hand below, so
    // the colour given to SDL_ttf does not matter.
    SDL_Color white{ 255, 255, 255, 255 };
    SDL_Surface* s = TTF_RenderUTF8_Blended(d->font->font, utf8, white);
    if (!s) return w;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return w;
    if (c.drawn) *c.drawn = 1;
    u32 colour = ToPixel(d->textColour), back = ToPixel(d->backColour);
    int cr = int(colour >> 16) & 0xFF, cg = int(colour >> 8) & 0xFF, cb = int(colour) & 0xFF;
    for (int row = 0; row < argb->h; row++) {
        int py = y + row;
        // Rows must lie inside both the clip rectangle and the canvas; the second test is what
        // protects the pixel array when clipping is off.
        if (py < clip.top || py >= clip.bottom || py < 0 || py >= c.height) continue;
        const u32* src = reinterpret_cast<const u32*>(static_cast<const u8*>(argb->pixels) + row * argb->pitch);
        for (int col = 0; col < argb->w; col++) {
            int px = x + col;
            if (px < clip.left || px >= clip.right || px < 0 || px >= c.width) continue;
            u32& dst = c.pixels[size_t(py) * size_t(c.width) + size_t(px)];
            // Done before the alpha test, so the whole cell gets the background colour and not
            // just the pixels under the glyphs.
            if (d->backMode == OPAQUE) dst = back;
            int a = int(src[col] >> 24);
            if (a == 0) continue;
            int dr = int(dst >> 16) & 0xFF, dg = int(dst >> 8) & 0xFF, db = int(dst) & 0xFF;
            // Mixes by alpha, with 127 added to round to the nearest value. Black text over 255 at
            // alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127.
            dr = (cr * a + dr * (255 - a) + 127) / 255;
            dg = (cg * a + dg * (255 - a) + 127) / 255;
            db = (cb * a + db * (255 - a) + 127) / 255;
            dst = u32(dr) << 16 | u32(dg) << 8 | u32(db);
        }
    }
    SDL_FreeSurface(argb);
    return w;
}

// Far beyond any canvas, so that DrawLine's own canvas bounds are the ones that count.
static const RECT kNoClip = { -0x40000000, -0x40000000, 0x40000000, 0x40000000 };

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length)
{
    HDC d = Member(sDcs, dc);
    Canvas c;
    // A negative length is refused here, whereas DrawTextA takes it to mean zero-terminated text.
    if (!d || !text || length < 0 || !CanvasOf(dc, &c)) return FALSE;
    DrawLine(d, c, x, y, text, length, kNoClip, 0);
    return TRUE;
}

int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format)
{
    HDC d = Member(sDcs, dc);
    Canvas c;
    if (!d || !text || !rect || !CanvasOf(dc, &c)) return 0;
    if (length < 0) length = int(std::strlen(text));
    // Without an open font the lines have no height, so the function returns 0.
    int lineHeight = d->font && d->font->font ? TTF_FontLineSkip(d->font->font) : 0;
    RECT clip = (format & DT_NOCLIP) ? kNoClip : *rect;
    int y = rect->top, start = 0;
    // The test allows start == length, so text ending in a newline counts one more empty line:
    // "A\n" returns two line heights.
    while (start <= length) {
        int end = start;
        while (end < length && text[end] != '\n') end++;
        // A carriage return at the end of a line is left out, so CR LF text does not draw it as a
        // character.
        int lineEnd = end > start && text[end - 1] == '\r' ? end - 1 : end;
        int x = rect->left;
        if (format & DT_CENTER) {
            int w = DrawLine(d, c, 0, 0, text + start, lineEnd - start, clip, 1);
            x = rect->left + (rect->right - rect->left - w) / 2;
        }
        DrawLine(d, c, x, y, text + start, lineEnd - start, clip, 0);
        y += lineHeight;
        if (end >= length) break;
        start = end + 1;
    }
    return y - rect->top;
}

// ---- regions ----

static HRGN NewRegion(RECT box)
{
    HRGN r = Take(sRegions);
    if (!r) return nullptr;
    // An empty region is a valid handle with a null mask and count 0. A null return, by contrast,
    // means the pool or the memory ran out.
    if (box.right <= box.left || box.bottom <= box.top) {
        r->box = RECT{ 0, 0, 0, 0 };
        return r;
    }
    r->box = box;
    r->mask = static_cast<u8*>(std::calloc(size_t(box.right - box.left) * size_t(box.bottom - box.top), 1));
    if (!r->mask) {
        *r = HRGN__{};
        return nullptr;
    }
    return r;
}

static int Inside(const HRGN__* r, LONG x, LONG y)
{
    // Points beyond the box count as outside, so regions with different boxes can be compared or
    // combined point by point.
    if (!r->mask || x < r->box.left || y < r->box.top || x >= r->box.right || y >= r->box.bottom) return 0;
    return r->mask[size_t(y - r->box.top) * size_t(r->box.right - r->box.left) + size_t(x - r->box.left)];
}

// Needs a region with a mask; both callers test for it. The rectangle may reach beyond the box and
// is cut to it first.
static void Fill(HRGN r, const RECT& rect)
{
    LONG left = rect.left > r->box.left ? rect.left : r->box.left;
    LONG right = rect.right < r->box.right ? rect.right : r->box.right;
    LONG top = rect.top > r->box.top ? rect.top : r->box.top;
    LONG bottom = rect.bottom < r->box.bottom ? rect.bottom : r->box.bottom;
    if (left >= right) return;
    LONG width = r->box.right - r->box.left;
    for (LONG y = top; y < bottom; y++) {
        u8* m = r->mask + size_t(y - r->box.top) * size_t(width) + size_t(left - r->box.left);
        // Counts the points not yet set before setting them, so overlapping rectangles are not
        // counted twice: a span of 10 with 4 already set adds 6.
        r->count += long(std::count(m, m + (right - left), u8(0)));
        std::memset(m, 1, size_t(right - left));
    }
}

// Sizes beyond this are refused (a region's mask has one byte a point).
static int SaneBox(LONG left, LONG top, LONG right, LONG bottom)
{
    return left >= -16384 && top >= -16384 && right <= 16384 && bottom <= 16384;
}

// A region counts from its window's top-left corner, and no window here is larger than this: what
// lies outside can never be shown, so it is not kept.
constexpr LONG REGION_REACH = 4096;

// A rectangle wholly outside collapses to an empty one: left -10 and right -2 both become 0. It
// also limits a mask to 4096 x 4096 = 16,777,216 bytes.
static RECT WithinReach(RECT r)
{
    r.left = std::clamp<LONG>(r.left, 0, REGION_REACH);
    r.top = std::clamp<LONG>(r.top, 0, REGION_REACH);
    r.right = std::clamp<LONG>(r.right, 0, REGION_REACH);
    r.bottom = std::clamp<LONG>(r.bottom, 0, REGION_REACH);
    return r;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    // Corners may come in either order; they are sorted before the size check.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (!SaneBox(left, top, right, bottom)) return nullptr;
    RECT box = WithinReach(RECT{ left, top, right, bottom });
    HRGN r = NewRegion(box);
    if (r && r->mask) Fill(r, box);
    return r;
}

HRGN ExtCreateRegion(const XFORM*, DWORD size, const RGNDATA* data)
{
    if (!data || size < sizeof(RGNDATAHEADER)) return nullptr;
    const RGNDATAHEADER& h = data->rdh;
    if (h.dwSize != sizeof(RGNDATAHEADER) || h.iType != RDH_RECTANGLES) return nullptr;
    // Dividing the space left, instead of multiplying the count, keeps a huge nCount from
    // overflowing into a small number that would pass.
    if (h.nCount > (size - sizeof(RGNDATAHEADER)) / sizeof(RECT)) return nullptr;
    const u8* rects = reinterpret_cast<const u8*>(data) + sizeof(RGNDATAHEADER);
    RECT box{ 0, 0, 0, 0 };
    // The first pass finds the box around the rectangles so that the mask can be allocated once;
    // the second fills it. Empty rectangles are skipped, but one beyond the SaneBox limits refuses
    // the whole region.
    for (DWORD i = 0; i < h.nCount; i++) {
        RECT r;
        // Copied out because the caller's buffer need not be aligned for a RECT.
        std::memcpy(&r, rects + i * sizeof(RECT), sizeof r);
        if (r.right <= r.left || r.bottom <= r.top) continue;
        if (!SaneBox(r.left, r.top, r.right, r.bottom)) return nullptr;
        r = WithinReach(r);
        if (r.right <= r.left || r.bottom <= r.top) continue;
        // The box is still empty, so this is the first rectangle kept. Merging it with the initial
        // zeros would stretch the box to the corner at 0, 0.
        if (box.right <= box.left) {
            box = r;
            continue;
        }
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    HRGN region = NewRegion(box);
    if (!region || !region->mask) return region;
    for (DWORD i = 0; i < h.nCount; i++) {
        RECT r;
        std::memcpy(&r, rects + i * sizeof(RECT), sizeof r);
        // The uncut rectangle will do here, since Fill cuts it to the box, which already lies
        // within reach.
        if (r.right > r.left && r.bottom > r.top) Fill(region, r);
    }
    return region;
}

static int RegionKind(const HRGN__* r)
{
    if (r->count == 0) return NULLREGION;
    long area = long(r->box.right - r->box.left) * long(r->box.bottom - r->box.top);
    // A region is simple when every point of its box is set: a 10 x 10 box with 100 points is
    // simple, with 99 it is complex.
    return r->count == area ? SIMPLEREGION : COMPLEXREGION;
}

// Works on single points that are 0 or 1; RGN_COPY takes the default branch and ignores b.
static int Combine(int mode, int a, int b)
{
    switch (mode) {
    case RGN_AND: return a & b;
    case RGN_OR: return a | b;
    case RGN_XOR: return a ^ b;
    case RGN_DIFF: return a & !b;
    default: return a;
    }
}

// dest must be a live region already, and its old contents are replaced. It may also be one of the
// sources, because the general path builds the result in a separate region before touching dest.
int CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode)
{
    HRGN d = Member(sRegions, dest), a = Member(sRegions, source1), b = Member(sRegions, source2);
    // The second source may be missing for RGN_COPY alone, which does not read it.
    if (!d || !a || (mode != RGN_COPY && !b) || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    // Toggling a piece that lies inside the region: in place (the shape is cut this way point by point).
    if (mode == RGN_XOR && d == a && a->mask &&
        (!b->mask || (b->box.left >= a->box.left && b->box.top >= a->box.top && b->box.right <= a->box.right &&
                      b->box.bottom <= a->box.bottom))) {
        // The box cannot grow here, so just the points of the smaller piece are visited and no new
        // mask is needed.
        LONG width = a->box.right - a->box.left, bw = b->box.right - b->box.left;
        for (LONG y = b->box.top; b->mask && y < b->box.bottom; y++)
            for (LONG x = b->box.left; x < b->box.right; x++) {
                if (!b->mask[size_t(y - b->box.top) * size_t(bw) + size_t(x - b->box.left)]) continue;
                u8& m = a->mask[size_t(y - a->box.top) * size_t(width) + size_t(x - a->box.left)];
                // Must come before the toggle, as it reads the old value: a set point is about to
                // go, a clear one to be added.
                a->count += m ? -1 : 1;
                m ^= 1;
            }
        return RegionKind(a);
    }
    // RGN_COPY and RGN_DIFF cannot reach beyond the first source, so its box will do. RGN_AND
    // needs the overlap and the other modes the box around both. Boxes that do not meet give an
    // inverted overlap, which NewRegion turns into an empty region.
    RECT box = a->box;
    if (mode != RGN_COPY && mode != RGN_DIFF && b->mask) {
        if (!a->mask)
            box = b->box;
        else if (mode == RGN_AND)
            box = RECT{ std::max(a->box.left, b->box.left), std::max(a->box.top, b->box.top),
                        std::min(a->box.right, b->box.right), std::min(a->box.bottom, b->box.bottom) };
        else
            box = RECT{ std::min(a->box.left, b->box.left), std::min(a->box.top, b->box.top),
                        std::max(a->box.right, b->box.right), std::max(a->box.bottom, b->box.bottom) };
    }
    HRGN r = NewRegion(box);
    // The result needs a free slot for a moment, so a full pool fails here with dest unchanged.
    if (!r) return ERROR;
    for (LONG y = r->box.top; r->mask && y < r->box.bottom; y++)
        for (LONG x = r->box.left; x < r->box.right; x++) {
            int in = Combine(mode, Inside(a, x, y), b ? Inside(b, x, y) : 0);
            r->mask[size_t(y - r->box.top) * size_t(r->box.right - r->box.left) + size_t(x - r->box.left)] = u8(in);
            r->count += in;
        }
    // The new mask moves over to dest. The temporary slot is then cleared without freeing, because
    // the mask now belongs to dest.
    std::free(d->mask);
    d->box = r->box;
    d->mask = r->mask;
    d->count = r->count;
    *r = HRGN__{};
    return RegionKind(d);
}

BOOL EqualRgn(HRGN first, HRGN second)
{
    HRGN a = Member(sRegions, first), b = Member(sRegions, second);
    if (!a || !b) return FALSE;
    // With equal counts, scanning the first box is enough: if all its points agree, the second
    // region has none left to lie elsewhere.
    if (a->count != b->count) return FALSE;
    for (LONG y = a->box.top; a->mask && y < a->box.bottom; y++)
        for (LONG x = a->box.left; x < a->box.right; x++)
            if (Inside(a, x, y) != Inside(b, x, y)) return FALSE;
    return TRUE;
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    HRGN r = Member(sRegions, region);
    return r && Inside(r, x, y) ? TRUE : FALSE;
}

// Where the desktop can shape windows, the window becomes a shaped SDL window with this outline.
static void ShapeSdlWindow(HWND window, WindowSurface* s, HRGN region)
{
    SDL_Window* old = w32_GetSdlWindow(window);
    if (!old) return;
    SDL_Surface* shape = SDL_CreateRGBSurfaceWithFormat(0, s->width, s->height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shape) return;
    for (int y = 0; y < s->height; y++) {
        u32* row = reinterpret_cast<u32*>(static_cast<u8*>(shape->pixels) + y * shape->pitch);
        for (int x = 0; x < s->width; x++) row[x] = Inside(region, x, y) ? 0xFFFFFFFFu : 0;
    }
    RECT r;
    GetWindowRect(window, &r);
    char title[256];
    GetWindowTextA(window, title, sizeof title);
    // Read from the window's style before the exchange, so that a hidden window stays hidden
    // afterwards.
    int visible = (GetWindowLongA(window, GWL_STYLE) & LONG(WS_VISIBLE)) != 0;
    SDL_Window* shaped = SDL_CreateShapedWindow(title, unsigned(r.left), unsigned(r.top), unsigned(s->width),
                                                unsigned(s->height), SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (shaped) {
        SDL_WindowShapeMode mode{};
        mode.mode = ShapeModeBinarizeAlpha;
        // The shape's alpha is either 255 or 0, so a cutoff of 128 separates inside from outside.
        mode.parameters.binarizationCutoff = 128;
        if (SDL_SetWindowShape(shaped, shape, &mode) == 0) {
            // SDL parks a shaped window off the desktop until it has its shape, and brings it back
            // only where neither coordinate is 0.
            SDL_SetWindowPosition(shaped, r.left, r.top);
            w32_ReplaceSdlWindow(window, shaped);
            if (visible) SDL_ShowWindow(shaped);
        } else {
            // The old SDL window has not been touched yet, so a desktop that refuses the shape
            // leaves the window as it was.
            SDL_DestroyWindow(shaped);
        }
    }
    SDL_FreeSurface(shape);
}

int SetWindowRgn(HWND window, HRGN region, BOOL redraw)
{
    WindowSurface* s = SurfaceOf(window, 1);
    HRGN r = Member(sRegions, region);
    // A null region is allowed and clears the stored one; a handle that is not a live region fails
    // without changing anything.
    if (!s || (region && !r)) return 0;
    // The previous region belonged to the window and is freed here. Setting the same handle again
    // must not free it, since it is stored again next.
    if (s->region && s->region != r) FreeRegion(s->region);
    s->region = r;
    if (r) ShapeSdlWindow(window, s, r);
    if (redraw) InvalidateRect(window, nullptr, TRUE);
    return 1;
}

// ---- desktop, folder, resources ----

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID out, UINT)
{
    if (action != SPI_GETWORKAREA || !out) return FALSE;
    // This size is reported when no video driver runs or SDL cannot tell the usable area.
    RECT area{ 0, 0, 1024, 768 };
    SDL_Rect usable;
    // SDL gives a corner and a size, RECT wants edges: y = 30 with height 1050 becomes top 30 and
    // bottom 1080.
    if (w32_InitVideo() && SDL_GetDisplayUsableBounds(0, &usable) == 0)
        area = RECT{ usable.x, usable.y, usable.x + usable.w, usable.y + usable.h };
    std::memcpy(out, &area, sizeof area);
    return TRUE;
}

BOOL SetCurrentDirectoryA(LPCSTR path)
{
    if (!path || !*path) return FALSE;
    return chdir(path) == 0 ? TRUE : FALSE;
}

// A resource stays in memory after it is first found, so finding the same id again returns the
// same slot without reading the file.
struct LoadedResource {
    int used;
    char kind[16];
    std::uintptr_t id;
    u8* data;
    size_t size;
};
static LoadedResource sResources[8];

// All the loading happens here; LoadResource and LockResource merely check the handle and pass it
// on. Just numeric ids of type RT_RCDATA are served, and null is also the answer when all 8 slots
// are taken.
HRSRC FindResourceA(HMODULE, LPCSTR name, LPCSTR type)
{
    if (!name || !IsIntResource(name) || type != RT_RCDATA) return nullptr;
    for (LoadedResource& r : sResources)
        if (r.used && r.id == std::uintptr_t(name)) return reinterpret_cast<HRSRC>(&r);
    size_t size = 0;
    u8* data = ReadResourceFile("RCDATA", name, "BIN", &size);
    if (!data) return nullptr;
    LoadedResource* r = Take(sResources);
    if (!r) {
        std::free(data);
        return nullptr;
    }
    std::snprintf(r->kind, sizeof r->kind, "RCDATA");
    r->id = std::uintptr_t(name);
    r->data = data;
    r->size = size;
    return reinterpret_cast<HRSRC>(r);
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    LoadedResource* r = Member(sResources, resource);
    return r ? static_cast<HGLOBAL>(r) : nullptr;
}

LPVOID LockResource(HGLOBAL data)
{
    LoadedResource* r = Member(sResources, data);
    // The bytes belong to the slot, so the caller must not free them; they last until the test
    // reset.
    return r ? r->data : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    LoadedResource* r = Member(sResources, resource);
    return r ? DWORD(r->size) : 0;
}

// The table is borrowed, not copied, so it must outlive its use by LoadStringA.
static const W32StringResource* sStrings;
static int sStringCount;

void w32_SetStringResources(const W32StringResource* table, int count)
{
    sStrings = table;
    sStringCount = table ? count : 0;
}

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    // Set first, so an unknown id leaves an empty string in the buffer as well as returning 0.
    buffer[0] = 0;
    for (int i = 0; i < sStringCount; i++)
        if (sStrings[i].id == id && sStrings[i].text) {
            // Text that does not fit is cut, and the length returned is that of the copy: "Hello"
            // into 4 bytes gives "Hel" and 3.
            std::snprintf(buffer, size_t(size), "%s", sStrings[i].text);
            return int(std::strlen(buffer));
        }
    return 0;
}

// Drops the window surfaces with their regions and contexts, and the loaded resources. Bitmaps,
// fonts, icons and memory contexts are left as they are.
void w32_ResetGdiForTest()
{
    for (WindowSurface& s : sSurfaces)
        if (s.window) w32_ForgetWindowSurface(s.window);
    for (LoadedResource& r : sResources) {
        std::free(r.data);
        r = LoadedResource{};
    }
}
