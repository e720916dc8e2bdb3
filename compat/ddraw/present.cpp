// compat/ddraw/present.cpp — showing the primary on the SDL window, the gamma table of our output and
// the virtual 60 Hz display clock.
#include <SDL.h>

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "compat/ddraw/internal.h"

static DDGAMMARAMP sGamma;
static int sGammaSet;     // 0: identity not built yet
static u8 sLut[3][256];   // 8-bit channel -> 8-bit output
static int sIdentity;     // 1: the table changes nothing
static u32* s565;         // 5-6-5 pixel -> output pixel, built at the first present after a change
static int s565Valid;
static int sPresents;
static int sVblankWaits;

static void BuildIdentity()
{
    if (sGammaSet) return;
    for (int i = 0; i < 256; i++) sGamma.red[i] = sGamma.green[i] = sGamma.blue[i] = WORD(i * 257);
    for (int c = 0; c < 3; c++)
        for (int i = 0; i < 256; i++) sLut[c][i] = u8(i);
    sIdentity = 1;
    s565Valid = 0;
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
    sIdentity = 1;
    for (int c = 0; c < 3; c++)
        for (int i = 0; i < 256; i++)
            if (sLut[c][i] != i) sIdentity = 0;
    s565Valid = 0;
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
static u32 sTexFormat;

// The streaming texture's format: the window's own X8R8G8B8 when the renderer takes it, so that
// showing the texture is a plain copy (our alpha byte of 255 is padding there), else A8R8G8B8.
static u32 TextureFormat(SDL_Window* window)
{
    if (SDL_GetWindowPixelFormat(window) != SDL_PIXELFORMAT_RGB888) return SDL_PIXELFORMAT_ARGB8888;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(sRenderer, &info) != 0) return SDL_PIXELFORMAT_ARGB8888;
    for (u32 i = 0; i < info.num_texture_formats; i++)
        if (info.texture_formats[i] == SDL_PIXELFORMAT_RGB888) return SDL_PIXELFORMAT_RGB888;
    return SDL_PIXELFORMAT_ARGB8888;
}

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
    if (!sRenderer) sRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sRenderer) return 0;
    sWindowId = id;
    return 1;
}

static u32 Expand565(u32 p)
{
    u32 r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    r = (r << 3) | (r >> 2);
    g = (g << 2) | (g >> 4);
    b = (b << 3) | (b >> 2);
    return 0xFF000000u | u32(sLut[0][r]) << 16 | u32(sLut[1][g]) << 8 | sLut[2][b];
}

#if defined(__x86_64__) && defined(__GNUC__)
// Sixteen pixels at a time where the processor has AVX2.
[[gnu::target("avx2")]] static int Widen565Avx2(const u8* src, u32* out, int w)
{
    const __m256i m5 = _mm256_set1_epi16(31), m6 = _mm256_set1_epi16(63), alpha = _mm256_set1_epi16(short(0xFF00));
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * x));
        __m256i r = _mm256_srli_epi16(p, 11);
        __m256i g = _mm256_and_si256(_mm256_srli_epi16(p, 5), m6);
        __m256i b = _mm256_and_si256(p, m5);
        r = _mm256_or_si256(_mm256_slli_epi16(r, 3), _mm256_srli_epi16(r, 2));
        g = _mm256_or_si256(_mm256_slli_epi16(g, 2), _mm256_srli_epi16(g, 4));
        b = _mm256_or_si256(_mm256_slli_epi16(b, 3), _mm256_srli_epi16(b, 2));
        __m256i gb = _mm256_or_si256(_mm256_slli_epi16(g, 8), b), ar = _mm256_or_si256(alpha, r);
        // Within each 128-bit lane: pixels 0..3 low, 4..7 high; put them back in order.
        __m256i lo = _mm256_unpacklo_epi16(gb, ar), hi = _mm256_unpackhi_epi16(gb, ar);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 8), _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    return x;
}

// Thirty-two pixels at a time on AVX-512, the row's end through masks: the whole row in one loop.
[[gnu::target("avx512f,avx512bw")]] static int Widen565Avx512(const u8* src, u32* out, int w)
{
    const __m512i m5 = _mm512_set1_epi16(31), m6 = _mm512_set1_epi16(63), alpha = _mm512_set1_epi16(short(0xFF00));
    // Each 128-bit lane of the unpacks holds four pixels; these put the 64-bit pairs back in order.
    const __m512i first = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
    const __m512i second = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
    for (int x = 0; x < w; x += 32) {
        int n = w - x < 32 ? w - x : 32;
        __mmask32 in = n == 32 ? ~__mmask32(0) : (__mmask32(1) << n) - 1;
        __m512i p = _mm512_maskz_loadu_epi16(in, src + 2 * x);
        __m512i r = _mm512_srli_epi16(p, 11);
        __m512i g = _mm512_and_si512(_mm512_srli_epi16(p, 5), m6);
        __m512i b = _mm512_and_si512(p, m5);
        r = _mm512_or_si512(_mm512_slli_epi16(r, 3), _mm512_srli_epi16(r, 2));
        g = _mm512_or_si512(_mm512_slli_epi16(g, 2), _mm512_srli_epi16(g, 4));
        b = _mm512_or_si512(_mm512_slli_epi16(b, 3), _mm512_srli_epi16(b, 2));
        __m512i gb = _mm512_or_si512(_mm512_slli_epi16(g, 8), b), ar = _mm512_or_si512(alpha, r);
        __m512i lo = _mm512_unpacklo_epi16(gb, ar), hi = _mm512_unpackhi_epi16(gb, ar);
        __mmask16 low = __mmask16(in), high = __mmask16(in >> 16);
        _mm512_mask_storeu_epi32(out + x, low, _mm512_permutex2var_epi64(lo, first, hi));
        _mm512_mask_storeu_epi32(out + x + 16, high, _mm512_permutex2var_epi64(lo, second, hi));
    }
    return w;
}

static int BestPresentLevel()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) return 3;
    if (__builtin_cpu_supports("avx2")) return 2;
    return 1;
}
#elif defined(__SSE2__)
static int BestPresentLevel() { return 1; }
#else
static int BestPresentLevel() { return 0; }
#endif

static int sPresentLevel = -1;   // -1: the widest the processor has, found at the first row

int ddraw_SetPresentLevel(int level)
{
    int best = BestPresentLevel();
    sPresentLevel = level < 0 || level > best ? best : level;
    return sPresentLevel;
}

// A 16-bit row without gamma: the bits widen as the rasterizer widens them (top bits repeated).
static void Widen565(const u8* src, u32* out, int w)
{
    if (sPresentLevel < 0) ddraw_SetPresentLevel(-1);
    int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (sPresentLevel >= 3)
        x = Widen565Avx512(src, out, w);
    else if (sPresentLevel == 2)
        x = Widen565Avx2(src, out, w);
#endif
#if defined(__SSE2__)
    const __m128i m5 = _mm_set1_epi16(31), m6 = _mm_set1_epi16(63), alpha = _mm_set1_epi16(short(0xFF00));
    for (; sPresentLevel >= 1 && x + 8 <= w; x += 8) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * x));
        __m128i r = _mm_srli_epi16(p, 11);
        __m128i g = _mm_and_si128(_mm_srli_epi16(p, 5), m6);
        __m128i b = _mm_and_si128(p, m5);
        r = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
        g = _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4));
        b = _mm_or_si128(_mm_slli_epi16(b, 3), _mm_srli_epi16(b, 2));
        __m128i gb = _mm_or_si128(_mm_slli_epi16(g, 8), b), ar = _mm_or_si128(alpha, r);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi16(gb, ar));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm_unpackhi_epi16(gb, ar));
    }
#endif
    for (; x < w; x++) {
        u16 p;
        std::memcpy(&p, src + 2 * x, 2);
        out[x] = Expand565(p);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx512f")]] static int Opaque8888Avx512(const u8* src, u32* out, int w)
{
    const __m512i alpha = _mm512_set1_epi32(int(0xFF000000u));
    for (int x = 0; x < w; x += 16) {
        __mmask16 in = w - x >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (w - x)) - 1);
        __m512i p = _mm512_maskz_loadu_epi32(in, src + 4 * x);
        _mm512_mask_storeu_epi32(out + x, in, _mm512_or_si512(p, alpha));
    }
    return w;
}
#endif

static void Opaque8888(const u8* src, u32* out, int w)
{
    if (sPresentLevel < 0) ddraw_SetPresentLevel(-1);
    int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (sPresentLevel >= 3) x = Opaque8888Avx512(src, out, w);
#endif
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    for (; sPresentLevel >= 1 && x + 4 <= w; x += 4) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(p, alpha));
    }
#endif
    for (; x < w; x++) {
        u32 p;
        std::memcpy(&p, src + 4 * x, 4);
        out[x] = p | 0xFF000000u;
    }
}

void ddraw_PresentRow(int bits, const PALETTEENTRY* palette, const u8* src, u32* out, int w)
{
    BuildIdentity();
    if (bits == 16) {
        if (sIdentity) {
            Widen565(src, out, w);
            return;
        }
        if (!s565Valid) {
            if (!s565) s565 = new u32[65536];
            for (u32 p = 0; p < 65536; p++) s565[p] = Expand565(p);
            s565Valid = 1;
        }
        for (int x = 0; x < w; x++) {
            u16 p;
            std::memcpy(&p, src + 2 * x, 2);
            out[x] = s565[p];
        }
    } else if (bits == 32) {
        if (sIdentity) {
            Opaque8888(src, out, w);
            return;
        }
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
            if (palette) {
                const PALETTEENTRY& e = palette[src[x]];
                c = u32(sLut[0][e.peRed]) << 16 | u32(sLut[1][e.peGreen]) << 8 | sLut[2][e.peBlue];
            }
            out[x] = 0xFF000000u | c;
        }
    }
}

static void ConvertRows(const DdrawSurface* primary, u8* out, int pitch)
{
    const int bits = int(primary->format.dwRGBBitCount);
    const PALETTEENTRY* palette = primary->palette ? primary->palette->entries : nullptr;
    for (int y = 0; y < primary->height; y++)
        ddraw_PresentRow(bits, palette, primary->pixels + size_t(y) * primary->pitch,
                         reinterpret_cast<u32*>(out + size_t(y) * pitch), primary->width);
}

// On the software renderer the window's own surface is what it shows: when that surface has the
// primary's size, the rows are converted straight into it and no texture is copied. 0 otherwise.
static int PresentIntoWindowSurface(SDL_Window* window, const DdrawSurface* primary)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(sRenderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return 0;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->w != primary->width || surface->h != primary->height) return 0;
    u32 format = surface->format->format;
    if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) return 0;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return 0;
    ConvertRows(primary, static_cast<u8*>(surface->pixels), surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_RenderPresent(sRenderer);
    return 1;
}

void ddraw_Present(DdrawSurface* primary)
{
    sPresents++;
    BuildIdentity();
    HWND hwnd = primary->clipper && primary->clipper->window ? primary->clipper->window : primary->window;
    SDL_Window* window = hwnd ? w32_GetSdlWindow(hwnd) : nullptr;
    if (!window) return;
    if (!UseWindow(window)) return;
    if (PresentIntoWindowSurface(window, primary)) return;
    int w = primary->width, h = primary->height;
    u32 format = TextureFormat(window);
    if (!sTexture || sTexW != w || sTexH != h || sTexFormat != format) {
        if (sTexture) SDL_DestroyTexture(sTexture);
        sTexture = SDL_CreateTexture(sRenderer, format, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!sTexture) return;
        sTexW = w;
        sTexH = h;
        sTexFormat = format;
    }
    void* texels;
    int texPitch;
    if (SDL_LockTexture(sTexture, nullptr, &texels, &texPitch) != 0) return;
    // Straight into the texture: the rows are converted where SDL will read them.
    ConvertRows(primary, static_cast<u8*>(texels), texPitch);
    SDL_UnlockTexture(sTexture);
    // Full screen is the desktop scaled; keep the picture's proportions. Bars need clearing only
    // when the picture does not fill the output.
    SDL_RenderSetLogicalSize(sRenderer, w, h);
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(sRenderer, &ow, &oh) != 0 || ow != w || oh != h) {
        SDL_SetRenderDrawColor(sRenderer, 0, 0, 0, 255);
        SDL_RenderClear(sRenderer);
    }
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
