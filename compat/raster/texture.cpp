// compat/raster/texture.cpp — the rasterizer's A8R8G8B8 copies of textures, made once per texture
// content and kept while the texture is drawn.
#include "compat/raster/internal.h"

#include <cstdlib>
#include <cstring>

struct TexCopy {
    const void* texels;
    int paired;   // texel pairs for bilinear sampling, else plain texels
    u32 stamp;
    int format, width, height, pitch;
    const u32* palette;
    int keyed;    // keyed texels became transparent
    int filled;   // transparent key texels took their neighbours' colour (bilinear copies)
    u32 key;
    u32* data;
    u32 used;
};

constexpr int COPY_SLOTS = 256;   // a texture set holds up to 128 pages, keyed and plain
static TexCopy gCopies[COPY_SLOTS];
static u32 gCopyClock;
static int gLastCopy;
u32 gRasterCopyGeneration;

static inline u32 Read16(const u8* row, int x)
{
    u16 raw;
    std::memcpy(&raw, row + 2 * x, 2);
    return raw;
}

static u32 ReadRaw(const RasterTexture* t, int x, int y)
{
    const u8* row = (const u8*)t->texels + (ptrdiff_t)y * t->pitch;
    switch (t->format) {
    case rtx_RGB565:
    case rtx_ARGB1555:
    case rtx_ARGB4444: return Read16(row, x);
    case rtx_ARGB8888:
    case rtx_XRGB8888: {
        u32 v;
        std::memcpy(&v, row + x * 4, 4);
        return v;
    }
    default: return row[x];
    }
}

static inline u32 ArgbFrom1555(u32 raw)
{
    return (0u - (raw >> 15 & 1)) << 24 | Expand5(raw >> 10 & 31) << 16 | Expand5(raw >> 5 & 31) << 8 |
           Expand5(raw & 31);
}

static inline u32 ArgbFrom4444(u32 raw)
{
    return (raw >> 12 & 15) * 17u << 24 | (raw >> 8 & 15) * 17u << 16 | (raw >> 4 & 15) * 17u << 8 | (raw & 15) * 17u;
}

static u32 RawToArgb(int format, u32 raw, const u32* palette)
{
    switch (format) {
    case rtx_RGB565: return From565(raw);
    case rtx_ARGB1555: return ArgbFrom1555(raw);
    case rtx_ARGB4444: return ArgbFrom4444(raw);
    case rtx_ARGB8888: return raw;
    case rtx_XRGB8888: return raw | 0xFF000000u;
    default: return 0xFF000000u | (palette ? palette[raw & 255] : 0u);
    }
}

// A transparent key texel takes the mean colour of its neighbours that are not key texels, so that a
// bilinear sample next to it shows the neighbours' colour, never the key's (nor black).
static void FillKeyTexels(u32* plane, const u8* isKey, int w, int h)
{
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            u32& t = plane[(ptrdiff_t)y * w + x];
            if (!isKey[(ptrdiff_t)y * w + x] || (t >> 24) != 0) continue;
            u32 r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; dy++) {
                int ny = (y + dy + h) % h;
                for (int dx = -1; dx <= 1; dx++) {
                    int nx = (x + dx + w) % w;
                    if (isKey[(ptrdiff_t)ny * w + nx]) continue;
                    u32 c = plane[(ptrdiff_t)ny * w + nx];
                    r += c >> 16 & 255;
                    g += c >> 8 & 255;
                    b += c & 255;
                    n++;
                }
            }
            t = n ? ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | (b + n / 2) / n : 0u;
        }
    }
}

#if RASTER_SSE2
// Eight 5-, 6- or 4-bit fields widened to 8 bits as the scalar expand5, expand6 and * 17 do.
static inline __m128i Widen5(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 3), _mm_srli_epi16(v, 2)); }
static inline __m128i Widen6(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 2), _mm_srli_epi16(v, 4)); }
static inline __m128i Widen4(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 4), v); }
#endif

// A row of 16-bit texels as A8R8G8B8, eight at a time where SSE2 is there.
static void ConvertRow16(int format, const u8* row, u32* out, int w)
{
    int x = 0;
#if RASTER_SSE2
    const int simdEnd = gRasterSimdLevel >= 1 ? w : 0;   // level 0: the scalar loop alone
    const __m128i m4 = _mm_set1_epi16(15), m5 = _mm_set1_epi16(31), m6 = _mm_set1_epi16(63);
    for (; x + 8 <= simdEnd; x += 8) {
        __m128i v = _mm_loadu_si128((const __m128i*)(row + 2 * x));
        __m128i b, g, r, a;
        if (format == rtx_RGB565) {
            b = Widen5(_mm_and_si128(v, m5));
            g = Widen6(_mm_and_si128(_mm_srli_epi16(v, 5), m6));
            r = Widen5(_mm_srli_epi16(v, 11));
            a = _mm_set1_epi16(255);
        } else if (format == rtx_ARGB1555) {
            b = Widen5(_mm_and_si128(v, m5));
            g = Widen5(_mm_and_si128(_mm_srli_epi16(v, 5), m5));
            r = Widen5(_mm_and_si128(_mm_srli_epi16(v, 10), m5));
            a = _mm_srli_epi16(_mm_srai_epi16(v, 15), 8);
        } else {
            b = Widen4(_mm_and_si128(v, m4));
            g = Widen4(_mm_and_si128(_mm_srli_epi16(v, 4), m4));
            r = Widen4(_mm_and_si128(_mm_srli_epi16(v, 8), m4));
            a = Widen4(_mm_srli_epi16(v, 12));
        }
        __m128i bg = _mm_or_si128(b, _mm_slli_epi16(g, 8)), ra = _mm_or_si128(r, _mm_slli_epi16(a, 8));
        _mm_storeu_si128((__m128i*)(out + x), _mm_unpacklo_epi16(bg, ra));
        _mm_storeu_si128((__m128i*)(out + x + 4), _mm_unpackhi_epi16(bg, ra));
    }
#endif
    for (; x < w; x++) out[x] = RawToArgb(format, Read16(row, x), nullptr);
}

static int FillCopy(TexCopy* c, const RasterTexture* t)
{
    int w = t->width, h = t->height, stride = w + 1;
    // The converted plane lives in scratch memory kept from copy to copy, or is the copy itself.
    static u32* sPlane;
    static size_t sPlaneSize;
    const size_t texels = (size_t)w * (size_t)h;
    if (c->paired && sPlaneSize < texels) {
        std::free(sPlane);
        sPlaneSize = 0;
        sPlane = (u32*)std::malloc(texels * 4);
        if (!sPlane) return 0;
        sPlaneSize = texels;
    }
    u32* plane = c->paired ? sPlane : c->data;
    u8* isKey = c->filled ? (u8*)std::malloc(texels) : nullptr;
    if (c->filled && !isKey) return 0;
    for (int y = 0; y < h; y++) {
        const u8* row = (const u8*)t->texels + (ptrdiff_t)y * t->pitch;
        u32* out = plane + (ptrdiff_t)y * w;
        // One loop per format: a map change makes dozens of these copies.
        switch (t->format) {
        case rtx_RGB565:
        case rtx_ARGB1555:
        case rtx_ARGB4444: ConvertRow16(t->format, row, out, w); break;
        case rtx_ARGB8888: std::memcpy(out, row, (size_t)w * 4); break;
        case rtx_XRGB8888:
            for (int x = 0; x < w; x++) {
                u32 raw;
                std::memcpy(&raw, row + 4 * x, 4);
                out[x] = raw | 0xFF000000u;
            }
            break;
        default:
            for (int x = 0; x < w; x++) out[x] = RawToArgb(t->format, row[x], t->palette);
            break;
        }
        if (!t->hasColorKey || !(c->keyed || isKey)) continue;
        for (int x = 0; x < w; x++) {
            int key = ReadRaw(t, x, y) == t->colorKey;
            if (isKey) isKey[(ptrdiff_t)y * w + x] = (u8)key;
            if (key && c->keyed) out[x] = 0;
        }
    }
    if (isKey) FillKeyTexels(plane, isKey, w, h);
    std::free(isKey);
    if (!c->paired) return 1;
    for (int y = 0; y < h; y++) {
        const u32* top = plane + (ptrdiff_t)y * w;
        const u32* below = plane + (ptrdiff_t)((y + 1) % h) * w;
        u32* out = c->data + (ptrdiff_t)y * stride * 2;
        int x = 0;
#if RASTER_SSE2
        for (; x + 4 <= w; x += 4) {
            __m128i a = _mm_loadu_si128((const __m128i*)(top + x)), b = _mm_loadu_si128((const __m128i*)(below + x));
            _mm_storeu_si128((__m128i*)(out + 2 * x), _mm_unpacklo_epi32(a, b));
            _mm_storeu_si128((__m128i*)(out + 2 * x + 4), _mm_unpackhi_epi32(a, b));
        }
#endif
        for (; x < w; x++) {
            out[2 * x] = top[x];
            out[2 * x + 1] = below[x];
        }
        out[2 * w] = top[0];
        out[2 * w + 1] = below[0];
    }
    return 1;
}

// The slot where each texture's copy was last found, by a hash of its texels pointer and kind: most
// calls find it there, without the scan of every slot.
constexpr int COPY_HINTS = 1024;
static u16 gCopyHints[COPY_HINTS];   // slot + 1; 0 none

static int HintOf(const void* texels, int kind)
{
    uintptr_t p = (uintptr_t)texels;
    return (int)((p >> 4 ^ p >> 14 ^ (uintptr_t)kind * 0x155) & (COPY_HINTS - 1));
}

// The copy in c is of texture t as it is now.
static int IsCopyOf(const TexCopy* c, const RasterTexture* t, int paired, int keyed, int filled, u32 key)
{
    return c->data && c->texels == t->texels && c->width == t->width && c->height == t->height && c->paired == paired &&
           c->keyed == keyed && c->filled == filled && c->stamp == t->stamp && c->format == t->format &&
           c->pitch == t->pitch && c->palette == t->palette && c->key == key;
}

const u32* raster_FindCopy(const RasterTexture* t, int paired, int keyed, int filled)
{
    u32 key = keyed || filled ? t->colorKey : 0;
    ++gCopyClock;
    const int hint = HintOf(t->texels, paired * 4 + keyed * 2 + filled);
    if (gCopyHints[hint]) {
        const int i = gCopyHints[hint] - 1;
        TexCopy* c = &gCopies[i];
        if (IsCopyOf(c, t, paired, keyed, filled, key)) {
            c->used = gCopyClock;
            gLastCopy = i;
            return c->data;
        }
    }
    // A texture changed since its copy was made refills that copy's memory (no fresh pages to fault in).
    int victim = -1;
    for (int k = 0; k < COPY_SLOTS; k++) {
        int i = (gLastCopy + k) % COPY_SLOTS;
        TexCopy* c = &gCopies[i];
        if (!c->data || c->texels != t->texels || c->width != t->width || c->height != t->height ||
            c->paired != paired || c->keyed != keyed || c->filled != filled)
            continue;
        if (c->stamp == t->stamp && c->format == t->format && c->pitch == t->pitch && c->palette == t->palette &&
            c->key == key) {
            c->used = gCopyClock;
            gLastCopy = i;
            gCopyHints[hint] = (u16)(i + 1);
            return c->data;
        }
        if (victim < 0) victim = i;
    }
    u32* data = nullptr;
    if (victim >= 0) {
        data = gCopies[victim].data;
    } else {
        victim = 0;
        for (int i = 0; i < COPY_SLOTS; i++) {
            if (!gCopies[i].data) {
                victim = i;
                break;
            }
            if (gCopies[i].used < gCopies[victim].used) victim = i;
        }
        std::free(gCopies[victim].data);
        data = (u32*)std::malloc(paired ? (size_t)(t->width + 1) * (size_t)t->height * 8
                                        : (size_t)t->width * (size_t)t->height * 4);
    }
    TexCopy* c = &gCopies[victim];
    *c = TexCopy{};
    c->data = data;
    gRasterCopyGeneration++;
    if (!c->data) return nullptr;
    c->texels = t->texels;
    c->paired = paired;
    c->stamp = t->stamp;
    c->format = t->format;
    c->width = t->width;
    c->height = t->height;
    c->pitch = t->pitch;
    c->palette = t->palette;
    c->keyed = keyed;
    c->filled = filled;
    c->key = key;
    c->used = gCopyClock;
    if (!FillCopy(c, t)) {
        std::free(c->data);
        *c = TexCopy{};
        return nullptr;
    }
    gLastCopy = victim;
    gCopyHints[hint] = (u16)(victim + 1);
    return c->data;
}

void raster_ForgetTexture(const void* texels)
{
    gRasterCopyGeneration++;
    for (TexCopy& c : gCopies) {
        if (c.data && c.texels == texels) {
            std::free(c.data);
            c = TexCopy{};
        }
    }
}
