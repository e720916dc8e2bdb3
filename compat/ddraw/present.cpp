// compat/ddraw/present.cpp — showing the primary on the SDL window, the gamma table of our output and
// the virtual 60 Hz display clock.
#include <SDL.h>

#include <cstring>

#include "compat/ddraw/internal.h"

static DDGAMMARAMP sGamma;
static int sGammaSet;     // 0: identity not built yet
static u8 sLut[3][256];   // 8-bit channel -> 8-bit output
static int sPresents;
static int sVblankWaits;

static void BuildIdentity()
{
    if (sGammaSet) return;
    for (int i = 0; i < 256; i++) sGamma.red[i] = sGamma.green[i] = sGamma.blue[i] = WORD(i * 257);
    for (int c = 0; c < 3; c++)
        for (int i = 0; i < 256; i++) sLut[c][i] = u8(i);
    sGammaSet = 1;
}

static void SetGamma(const DDGAMMARAMP* ramp)
{
    sGamma = *ramp;
    sGammaSet = 1;
    for (int i = 0; i < 256; i++) {
        sLut[0][i] = u8(sGamma.red[i] >> 8);
        sLut[1][i] = u8(sGamma.green[i] >> 8);
        sLut[2][i] = u8(sGamma.blue[i] >> 8);
    }
}

const DDGAMMARAMP* ddraw_GetOutputGamma()
{
    BuildIdentity();
    return &sGamma;
}

BOOL GetDeviceGammaRamp(HDC, LPVOID ramp)
{
    if (!ramp) return FALSE;
    BuildIdentity();
    std::memcpy(ramp, &sGamma, sizeof(sGamma));
    return TRUE;
}

BOOL SetDeviceGammaRamp(HDC, LPVOID ramp)
{
    if (!ramp) return FALSE;
    DDGAMMARAMP r;
    std::memcpy(&r, ramp, sizeof(r));
    SetGamma(&r);
    return TRUE;
}

HRESULT DdrawSurface::GetGammaRamp(DWORD, DDGAMMARAMP* ramp)
{
    if (!ramp) return DDERR_INVALIDPARAMS;
    BuildIdentity();
    *ramp = sGamma;
    return DD_OK;
}

HRESULT DdrawSurface::SetGammaRamp(DWORD, DDGAMMARAMP* ramp)
{
    if (!ramp) return DDERR_INVALIDPARAMS;
    if (ddraw_GetProfile()->flags & ddp_NOGAMMA) return DDERR_UNSUPPORTED;
    SetGamma(ramp);
    return DD_OK;
}

int ddraw_GetPresentCount() { return sPresents; }
int ddraw_GetVblankWaits() { return sVblankWaits; }

// One streaming texture on the renderer of the window last presented to. SDL destroys a window's
// renderer (and its textures) with the window, so both are looked up again by window id.
static u32 sWindowId;
static SDL_Renderer* sRenderer;
static SDL_Texture* sTexture;
static int sTexW, sTexH;
static u32* sRow;
static int sRowCap;

static int UseWindow(SDL_Window* window)
{
    u32 id = SDL_GetWindowID(window);
    SDL_Renderer* current = SDL_GetRenderer(window);
    if (id == sWindowId && current && current == sRenderer) return 1;
    SDL_Window* old = sWindowId ? SDL_GetWindowFromID(sWindowId) : nullptr;
    if (old && sTexture && SDL_GetRenderer(old) == sRenderer) SDL_DestroyTexture(sTexture);
    sTexture = nullptr;
    sTexW = sTexH = 0;
    sWindowId = 0;
    sRenderer = current;
    // Headless there is nothing to accelerate (and a GL stack would only be loaded for nothing).
    if (!sRenderer && !w32_IsHeadless()) sRenderer = SDL_CreateRenderer(window, -1, 0);
    // The software renderer draws into the window's own framebuffer, not a GL texture behind it.
    if (!sRenderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!sRenderer) sRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sRenderer) return 0;
    sWindowId = id;
    return 1;
}

static void ConvertRow(const DdrawSurface* s, const u8* src, u32* out, int w)
{
    int bits = int(s->format.dwRGBBitCount);
    if (bits == 16) {
        for (int x = 0; x < w; x++) {
            u16 p;
            std::memcpy(&p, src + 2 * x, 2);
            u32 r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
            r = (r << 3) | (r >> 2);
            g = (g << 2) | (g >> 4);
            b = (b << 3) | (b >> 2);
            out[x] = 0xFF000000u | u32(sLut[0][r]) << 16 | u32(sLut[1][g]) << 8 | sLut[2][b];
        }
    } else if (bits == 32) {
        for (int x = 0; x < w; x++) {
            u32 p;
            std::memcpy(&p, src + 4 * x, 4);
            out[x] = 0xFF000000u | u32(sLut[0][(p >> 16) & 255]) << 16 | u32(sLut[1][(p >> 8) & 255]) << 8 |
                     sLut[2][p & 255];
        }
    } else {
        // An 8-bit desktop is shown through the primary's palette, when it has one.
        for (int x = 0; x < w; x++) {
            u32 c = 0;
            if (s->palette) {
                const PALETTEENTRY& e = s->palette->entries[src[x]];
                c = u32(sLut[0][e.peRed]) << 16 | u32(sLut[1][e.peGreen]) << 8 | sLut[2][e.peBlue];
            }
            out[x] = 0xFF000000u | c;
        }
    }
}

void ddraw_Present(DdrawSurface* primary)
{
    sPresents++;
    BuildIdentity();
    HWND hwnd = primary->clipper && primary->clipper->window ? primary->clipper->window : primary->window;
    SDL_Window* window = hwnd ? w32_GetSdlWindow(hwnd) : nullptr;
    if (!window) return;
    if (!UseWindow(window)) return;
    int w = primary->width, h = primary->height;
    if (!sTexture || sTexW != w || sTexH != h) {
        if (sTexture) SDL_DestroyTexture(sTexture);
        sTexture = SDL_CreateTexture(sRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!sTexture) return;
        sTexW = w;
        sTexH = h;
    }
    void* texels;
    int texPitch;
    if (SDL_LockTexture(sTexture, nullptr, &texels, &texPitch) != 0) return;
    if (sRowCap < w) {
        delete[] sRow;
        sRow = new u32[size_t(w)];
        sRowCap = w;
    }
    for (int y = 0; y < h; y++) {
        ConvertRow(primary, primary->pixels + size_t(y) * primary->pitch, sRow, w);
        std::memcpy(static_cast<u8*>(texels) + size_t(y) * texPitch, sRow, size_t(w) * 4);
    }
    SDL_UnlockTexture(sTexture);
    // Full screen is the desktop scaled; keep the picture's proportions.
    SDL_RenderSetLogicalSize(sRenderer, w, h);
    SDL_SetRenderDrawColor(sRenderer, 0, 0, 0, 255);
    SDL_RenderClear(sRenderer);
    SDL_RenderCopy(sRenderer, sTexture, nullptr, nullptr);
    SDL_RenderPresent(sRenderer);
}

void ddraw_WaitVblank()
{
    sVblankWaits++;
    u64 freq = SDL_GetPerformanceFrequency();
    u64 period = freq / 60;
    u64 now = SDL_GetPerformanceCounter();
    u64 next = (now / period + 1) * period;
    for (;;) {
        now = SDL_GetPerformanceCounter();
        if (now >= next) break;
        u64 ms = (next - now) * 1000 / freq;
        SDL_Delay(ms > 1 ? u32(ms - 1) : 0);
    }
}
