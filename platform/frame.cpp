// platform/frame.cpp — presenting frames, clearing, vertical blanks and reading the screen back.
#include "platform/frame.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "compat/file.h"
#include "foundation/bytes.h"

// Presents the back buffer and clears it, locks a surface for direct drawing, and reads pixels
// back from the primary surface. The functions share gDxDisplay and gDxStartup. dx_FlipScreen and
// dx_ClearScreen go through Present, while dx_PresentRect does its own blit. The screenshot calls
// shift their rectangle by ScreenOrigin and pass it to dx_WriteTga; dx_GrabScreen samples the same
// surface in its own loop. A lock from dx_LockBackBuffer lasts until dx_UnlockBackBuffer, whereas
// the other locks end inside the function that took them. Without an env the screen size reads as
// 0.
static int ScreenWidth() { return gDxDisplay.env ? gDxDisplay.env->screenArea[2] : 0; }
static int ScreenHeight() { return gDxDisplay.env ? gDxDisplay.env->screenArea[3] : 0; }

// Flip in full screen, blit into the window otherwise; results are ignored.
static void Present()
{
    DxDisplay& d = gDxDisplay;
    if (!d.primary) return;
    if (gDxStartup.windowed) {
        if (!d.back[0]) return;
        // The offset is in client coordinates, but the primary spans the desktop, so it must pass
        // through ClientToScreen before it can place the blit.
        POINT p = { d.windowOffsetX, d.windowOffsetY };
        ClientToScreen(gDxStartup.window, &p);
        // The null source rectangle takes the whole back buffer, so a doubled destination makes
        // the blit stretch it: a 320 by 240 area covers 640 by 240 * 2 = 480 pixels.
        int scale = d.doubled ? 2 : 1;
        RECT dest = { p.x, p.y, p.x + ScreenWidth() * scale, p.y + ScreenHeight() * scale };
        d.primary->Blt(&dest, d.back[0], nullptr, DDBLT_WAIT, nullptr);
    } else if (d.back[0]) {
        d.primary->Flip(nullptr, DDFLIP_WAIT);
    }
}

void dx_FlipScreen()
{
    DxDisplay& d = gDxDisplay;
    Sleep(0);
    Present();
    if (!d.back[0] || !d.env) return;
    // With a device, clearing is optional and set by env. The depth flag also needs a depth
    // buffer, because Clear fails when asked for one that is not attached.
    if (d.device) {
        DWORD flags = 0;
        if (d.env->clearAfterPresent) flags |= D3DCLEAR_TARGET;
        if (d.env->clearZAfterPresent && d.zDepth) flags |= D3DCLEAR_ZBUFFER;
        if (flags) d.device->Clear(0, nullptr, flags, 0, 1.0f, 0);
        return;
    }
    // Without a device the buffer is filled through a lock, whatever the two clear flags say,
    // using fillByte for each byte of a pixel.
    DDSURFACEDESC2 sd{};
    sd.dwSize = sizeof(sd);
    if (FAILED(d.back[0]->Lock(nullptr, &sd, DDLOCK_WAIT | DDLOCK_WRITEONLY | DDLOCK_NOSYSLOCK, nullptr))) return;
    // Never past the surface, whatever the screen area says.
    int rows = std::min(ScreenHeight(), int(sd.dwHeight));
    // Bits are rounded up to whole bytes, so 15 and 16 bits both give 2, and a row of 640 pixels
    // is 1280 bytes.
    int row = std::min(ScreenWidth(), int(sd.dwWidth)) * ((d.bits + 7) / 8);
    u8* bits = static_cast<u8*>(sd.lpSurface);
    if (row > 0 && rows > 0) {
        // One memset will do when rows lie back to back. With a wider pitch the rows are filled
        // one by one, which leaves the bytes between them untouched.
        if (row == sd.lPitch)
            std::memset(bits, d.env->fillByte, size_t(row) * size_t(rows));
        else
            for (int y = 0; y < rows; y++) std::memset(bits + size_t(y) * sd.lPitch, d.env->fillByte, size_t(row));
    }
    d.back[0]->Unlock(nullptr);
}

// Turns n into a number of waits: 0 gives one wait, 1 gives none, 2 gives two, and a negative n
// gives none. Each wait blocks until the next blank begins.
void dx_WaitVerticalBlank(int n)
{
    IDirectDraw7* dd = gDxStartup.ddraw;
    if (!dd) return;
    int waits = n == 0 ? 1 : n == 1 ? 0 : n;
    for (int i = 0; i < waits; i++) dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
}

// Clears three times with two presents in between. In full screen each flip brings another surface
// to the back, so leftovers do not reappear on later flips in a chain of up to three surfaces.
void dx_ClearScreen()
{
    DxDisplay& d = gDxDisplay;
    if (!d.device) return;
    DWORD flags = D3DCLEAR_TARGET | (d.zDepth ? D3DCLEAR_ZBUFFER : 0);
    d.device->Clear(0, nullptr, flags, 0, 1.0f, 0);
    Present();
    d.device->Clear(0, nullptr, flags, 0, 1.0f, 0);
    Present();
    d.device->Clear(0, nullptr, flags, 0, 1.0f, 0);
}

// Uses rect twice: as the source area in the back buffer and as the place in the window's client
// area, so nothing is scaled. Unlike dx_FlipScreen, it clears the depth buffer whenever there is
// one, without asking clearZAfterPresent.
void dx_PresentRect(RECT* rect, HWND window)
{
    DxDisplay& d = gDxDisplay;
    if (!d.back[0] || !d.primary || !rect) return;
    // The window stays set in the clipper after this call, so later clipped blits follow it too.
    if (gDxStartup.clipper) gDxStartup.clipper->SetHWnd(0, window);
    POINT p = { rect->left, rect->top };
    ClientToScreen(window, &p);
    RECT dest = { p.x, p.y, p.x + (rect->right - rect->left), p.y + (rect->bottom - rect->top) };
    d.primary->Blt(&dest, d.back[0], rect, DDBLT_WAIT, nullptr);
    if (d.device && d.env) {
        DWORD flags = 0;
        if (d.env->clearAfterPresent) flags |= D3DCLEAR_TARGET;
        if (d.zDepth) flags |= D3DCLEAR_ZBUFFER;
        if (flags) d.device->Clear(0, nullptr, flags, 0, 1.0f, 0);
    }
}

// Locks the current target, which need not be back[0]. The fields are reset first, so a null
// lockedBits afterwards tells the caller that there is no target or that the lock failed. Rows
// must be stepped by lockedPitch, which can exceed the width in bytes.
void dx_LockBackBuffer(ScreenEnv* env)
{
    DxDisplay& d = gDxDisplay;
    if (!env) return;
    env->lockedBits = nullptr;
    env->lockedPitch = 0;
    if (!d.target) return;
    DDSURFACEDESC2 sd{};
    sd.dwSize = sizeof(sd);
    if (FAILED(d.target->Lock(nullptr, &sd, DDLOCK_WAIT | DDLOCK_NOSYSLOCK, nullptr))) return;
    env->lockedBits = static_cast<u8*>(sd.lpSurface);
    env->lockedPitch = sd.lPitch;
}

// Pointers taken from lockedBits must not be used after this, although env still holds the old
// value.
void dx_UnlockBackBuffer()
{
    if (gDxDisplay.target) gDxDisplay.target->Unlock(nullptr);
}

// The screen's origin inside the primary: 0, 0 in full screen, the client origin in a window.
static POINT ScreenOrigin()
{
    POINT p = { 0, 0 };
    if (gDxStartup.windowed && gDxStartup.window) ClientToScreen(gDxStartup.window, &p);
    return p;
}

static u32 ReadPixel(const u8* p, int bits)
{
    if (bits == 16) {
        // Copying through memcpy avoids any demand on the alignment of p.
        u16 v;
        std::memcpy(&v, p, 2);
        return v;
    }
    if (bits == 24) return u32(p[0]) << 16 | u32(p[1]) << 8 | p[2];
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

// A channel field scaled to 0..top.
static u32 Scale(u32 pixel, u32 levels, u32 shift, u32 top)
{
    // The mask works because levels is a power of two. A channel with 32 levels and field value 16
    // scales to 16 * 255 / 31 = 131, and 31 gives the full 255. Fewer than two levels would divide
    // by zero or carry no information.
    if (levels < 2) return 0;
    return ((pixel >> shift) & (levels - 1)) * top / (levels - 1);
}

// Coordinates are those of the primary surface, so callers add the window origin first. From the
// lock onwards, every way out has to unlock the primary.
DxResult dx_WriteTga(const char* fileName, int x, int y, int width, int height)
{
    DxDisplay& d = gDxDisplay;
    // Nothing to read is a failure, not an empty success.
    if (!d.primary) return dxe_NODDRAW;
    DDSURFACEDESC2 sd{};
    sd.dwSize = sizeof(sd);
    HRESULT hr = d.primary->Lock(nullptr, &sd, DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
    if (FAILED(hr)) return hr;
    if (width == 0) width = ScreenWidth() - x;
    if (height == 0) height = ScreenHeight() - y;
    // The rectangle is clipped to the surface.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The sums are made in 64 bits so that a large width cannot overflow. With x = -10 and width =
    // 100 the columns run from 0 to 90, and the image becomes 90 wide.
    int x1 = int(std::min<i64>(i64(x) + width, sd.dwWidth)), y1 = int(std::min<i64>(i64(y) + height, sd.dwHeight));
    if (x1 <= x0 || y1 <= y0) {
        d.primary->Unlock(nullptr);
        return DDERR_INVALIDRECT;
    }
    width = x1 - x0;
    height = y1 - y0;
    size_t size = size_t(width) * size_t(height) * 3;
    u8* pixels = static_cast<u8*>(std::malloc(size));
    if (!pixels) {
        d.primary->Unlock(nullptr);
        return dxe_NOMEMORY;
    }
    int bytes = (d.bits + 7) / 8;
    const ChannelInfo& c = d.channels;
    u8* out = pixels;
    for (int row = y0; row < y1; row++) {
        // The row start comes from the pitch, since surface rows may be padded; the output rows
        // are packed tightly.
        const u8* src = static_cast<const u8*>(sd.lpSurface) + size_t(row) * sd.lPitch + size_t(x0) * bytes;
        for (int col = 0; col < width; col++, src += bytes) {
            u32 p = ReadPixel(src, d.bits);
            *out++ = u8(Scale(p, c.blueLevels, c.blueShift, 255));
            *out++ = u8(Scale(p, c.greenLevels, c.greenShift, 255));
            *out++ = u8(Scale(p, c.redLevels, c.redShift, 255));
        }
    }
    DxResult result = 0;
    FILE* f = fopen(fileName, "wb");
    if (!f) {
        result = dxe_NOFILE;
    } else {
        u8 header[TGA_HEADER_SIZE] = {};
        header[2] = 2;   // uncompressed true colour
        // The header carries the clipped size, which has to match the number of pixels written
        // below.
        byt_Put16(header + 12, u32(width));
        byt_Put16(header + 14, u32(height));
        header[16] = 24;
        header[17] = 0x20;   // origin at the top left
        static const u8 kFooter[TGA_FOOTER_SIZE] = { 0,   0,   0,   0,   0,   0,   0,   0,   'T', 'R', 'U', 'E', 'V',
                                                     'I', 'S', 'I', 'O', 'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0 };
        std::fwrite(header, 1, sizeof header, f);
        std::fwrite(pixels, 1, size, f);
        std::fwrite(kFooter, 1, sizeof kFooter, f);
        fclose(f);
    }
    std::free(pixels);
    d.primary->Unlock(nullptr);
    return result;
}

DxResult dx_SaveScreenshot(const char* fileName)
{
    POINT o = ScreenOrigin();
    return dx_WriteTga(fileName, o.x, o.y, ScreenWidth(), ScreenHeight());
}

DxResult dx_SaveScreenRect(const char* fileName, int x, int y, int width, int height)
{
    POINT o = ScreenOrigin();
    return dx_WriteTga(fileName, o.x + x, o.y + y, width, height);
}

// Writes one byte per sample, row by row, and the buffer must hold them all. A 640 by 480 screen
// with steps of 8 needs 80 * 60 = 4800 bytes; a step that does not divide evenly adds one more
// sample.
DxResult dx_GrabScreen(u8* buffer, int stepX, int stepY)
{
    DxDisplay& d = gDxDisplay;
    if (!buffer || stepX <= 0 || stepY <= 0) return DDERR_INVALIDPARAMS;
    POINT o = ScreenOrigin();
    if (!d.primary) return dxe_NODDRAW;
    DDSURFACEDESC2 sd{};
    sd.dwSize = sizeof(sd);
    HRESULT hr = d.primary->Lock(nullptr, &sd, DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
    if (FAILED(hr)) return hr;
    int bytes = (d.bits + 7) / 8;
    const ChannelInfo& c = d.channels;
    for (int r = 0; r < ScreenHeight(); r += stepY)
        for (int col = 0; col < ScreenWidth(); col += stepX) {
            int px = o.x + col, py = o.y + r;
            // Samples outside the surface read as black, so the buffer keeps its layout.
            u8 v = 0;
            if (px >= 0 && py >= 0 && px < int(sd.dwWidth) && py < int(sd.dwHeight)) {
                u32 p = ReadPixel(static_cast<const u8*>(sd.lpSurface) + size_t(py) * sd.lPitch + size_t(px) * bytes,
                                  d.bits);
                // Packs three bits of red, three of green and two of blue: white gives 224 + 28 +
                // 3 = 255, pure red 224.
                v = u8(Scale(p, c.redLevels, c.redShift, 7) << 5 | Scale(p, c.greenLevels, c.greenShift, 7) << 2 |
                       Scale(p, c.blueLevels, c.blueShift, 3));
            }
            *buffer++ = v;
        }
    d.primary->Unlock(nullptr);
    return 0;
}

// Restoring gives lost surfaces their memory back but not their contents, so the caller has to
// draw or load them again.
DxResult dx_RestoreSurfaces()
{
    if (!gDxStartup.ddraw) return dxe_NODDRAW;
    return gDxStartup.ddraw->RestoreAllSurfaces();
}

const char* dx_GetErrorText() { return gDxLastErrorText; }
