// compat/raster/raster.cpp — triangle, line and point lists into 16- and 32-bit targets.
//
// Triangles are walked as scanline spans between exact fixed-point edges (28.4 vertices, the
// top-left rule by ceilings); attributes are planes stepped per pixel in 16.16 fixed point. Each
// draw call picks a row walker specialised for its state, chosen at run time: AVX-512 loops (16 pixels
// at a time), AVX2 loops (8), SSE2 loops (4), and scalar loops for everything else. All of them use
// the same integer arithmetic, so they give the same pixels.
#include "compat/raster/raster.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#define RASTER_SSE2 1
#endif
#if RASTER_SSE2 && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define RASTER_AVX2 1   // chosen at run time when the processor has it
#endif

// ---------------------------------------------------------------------------------------------
// Texture copies: every texture is sampled from an A8R8G8B8 copy laid out in row pairs: element
// (x, y) holds texel (x, y) and the texel below it (row y + 1, wrapping), with one extra column
// repeating column 0, so one 16-byte load at (x, y) gives the 2 x 2 texels of a bilinear sample.

struct TexCopy {
    // The caller's texel address is used as an identity to compare, not as owned memory. Texels
    // are read through it only while a copy is being filled, so the caller must change the stamp
    // or call raster_ForgetTexture when the memory gets other contents.
    const void* texels;
    // Compared for equality with the texture's stamp. A different value marks the copy as stale,
    // and findCopy refills it in place.
    u32 stamp;
    int format, width, height, pitch;
    // Only the pointer is compared, so a change to the entries behind the same pointer goes
    // unnoticed unless the stamp changes with it.
    const u32* palette;
    int keyed;    // keyed texels became transparent
    int filled;   // transparent key texels took their neighbours' colour (bilinear copies)
    u32 key;
    // Owned by the slot and released with free. Null marks an empty slot, and a filled one holds
    // (width + 1) * height pairs of 32-bit texels.
    u32* data;
    // The value of gCopyClock at the last hit or fill. The slot with the smallest value is evicted
    // when no slot is empty.
    u32 used;
};

// Starts at -1, meaning no level is chosen yet; makeCtx then requests level 3, which
// raster_SetSimdLevel cuts to what the processor has. 0 is scalar, 1 SSE2, 2 AVX2 and 3 AVX-512.
// The level also decides how convertRow16 runs.
static int gSimdLevel = -1;   // raster_SetSimdLevel

constexpr int COPY_SLOTS = 256;   // a texture set holds up to 128 pages, keyed and plain
static TexCopy gCopies[COPY_SLOTS];
static u32 gCopyClock;
// The slot of the last hit or fill, where findCopy starts its search. Successive draws with the
// same texture are then found at the first probe.
static int gLastCopy;

// Repeats the top bits in the low ones so that the ends of the range map exactly: 0 gives 0, 31
// gives 248 | 7 = 255, and 16 gives 128 | 4 = 132. A plain shift would leave white at 248.
static u32 expand5(u32 v) { return (v << 3) | (v >> 2); }
// The same for six bits: 63 gives 252 | 3 = 255, and 32 gives 128 | 2 = 130.
static u32 expand6(u32 v) { return (v << 2) | (v >> 4); }

// memcpy is used because a row may start at an odd address, where a direct 16-bit read would be
// undefined.
static inline u32 read16(const u8* row, int x)
{
    u16 raw;
    std::memcpy(&raw, row + 2 * x, 2);
    return raw;
}

// Returns the texel in the texture's own format, unconverted, because the colour key is compared
// in that form. For palettised textures this is the index, and for XRGB8888 the unused top byte
// takes part in the comparison too.
static u32 readRaw(const RasterTexture* t, int x, int y)
{
    const u8* row = (const u8*)t->texels + (ptrdiff_t)y * t->pitch;
    switch (t->format) {
    case rtx_RGB565:
    case rtx_ARGB1555:
    case rtx_ARGB4444: return read16(row, x);
    case rtx_ARGB8888:
    case rtx_XRGB8888: {
        u32 v;
        std::memcpy(&v, row + x * 4, 4);
        return v;
    }
    default: return row[x];
    }
}

// Widens the three fields and sets alpha to 255, since the format stores none. For example 0xF800
// becomes 0xFFFF0000.
static inline u32 from565(u32 p)
{
    return 0xFF000000u | expand5(p >> 11 & 31) << 16 | expand6(p >> 5 & 63) << 8 | expand5(p & 31);
}

// The alpha bit is subtracted from zero, giving all ones or all zeros, and the shift keeps eight
// of those bits. So 0x8000 becomes 0xFF000000 and 0x7FFF becomes 0x00FFFFFF.
static inline u32 argbFrom1555(u32 raw)
{
    return (0u - (raw >> 15 & 1)) << 24 | expand5(raw >> 10 & 31) << 16 | expand5(raw >> 5 & 31) << 8 |
           expand5(raw & 31);
}

// Multiplying a 4-bit value by 17 repeats it in both halves of the byte: 15 gives 255 and 8 gives
// 136 (0x88).
static inline u32 argbFrom4444(u32 raw)
{
    return (raw >> 12 & 15) * 17u << 24 | (raw >> 8 & 15) * 17u << 16 | (raw >> 4 & 15) * 17u << 8 | (raw & 15) * 17u;
}

// Any format not named here is taken as 8-bit palettised. Palette entries have their alpha forced
// to 255, and a null palette gives opaque black.
static u32 rawToArgb(int format, u32 raw, const u32* palette)
{
    switch (format) {
    case rtx_RGB565: return from565(raw);
    case rtx_ARGB1555: return argbFrom1555(raw);
    case rtx_ARGB4444: return argbFrom4444(raw);
    case rtx_ARGB8888: return raw;
    case rtx_XRGB8888: return raw | 0xFF000000u;
    default: return 0xFF000000u | (palette ? palette[raw & 255] : 0u);
    }
}

// A transparent key texel takes the mean colour of its neighbours that are not key texels, so that a
// bilinear sample next to it shows the neighbours' colour, never the key's (nor black).
static void fillKeyTexels(u32* plane, const u8* isKey, int w, int h)
{
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            u32& t = plane[(ptrdiff_t)y * w + x];
            // Only key texels whose alpha is already 0 are recoloured. In a keyed copy that is
            // each key texel, since fillCopy cleared them; in a copy that is filled but not keyed,
            // an opaque key texel keeps its own colour.
            if (!isKey[(ptrdiff_t)y * w + x] || (t >> 24) != 0) continue;
            u32 r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; dy++) {
                // Neighbours wrap around the edges, as sampling does. Adding h first keeps the
                // operand of % from going negative when y is 0 and dy is -1.
                int ny = (y + dy + h) % h;
                for (int dx = -1; dx <= 1; dx++) {
                    int nx = (x + dx + w) % w;
                    // Key texels are skipped as sources. They are also the only ones this loop
                    // changes, so updating the plane in place cannot feed an already averaged
                    // colour into a later average.
                    if (isKey[(ptrdiff_t)ny * w + nx]) continue;
                    u32 c = plane[(ptrdiff_t)ny * w + nx];
                    r += c >> 16 & 255;
                    g += c >> 8 & 255;
                    b += c & 255;
                    n++;
                }
            }
            // Adding n / 2 rounds each mean to nearest: a red sum of 500 over 3 neighbours gives
            // 501 / 3 = 167. Alpha stays 0, so the texel is still transparent. With no usable
            // neighbour it becomes transparent black.
            t = n ? ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | (b + n / 2) / n : 0u;
        }
    }
}

#if RASTER_SSE2
// Eight 5-, 6- or 4-bit fields widened to 8 bits as the scalar expand5, expand6 and * 17 do.
static inline __m128i widen5(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 3), _mm_srli_epi16(v, 2)); }
// The input must be an isolated 6-bit field in each 16-bit lane, as convertRow16 prepares it;
// stray higher bits would end up in the result.
static inline __m128i widen6(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 2), _mm_srli_epi16(v, 4)); }
// For a 4-bit value, v << 4 | v equals v * 17, so this agrees with argbFrom4444.
static inline __m128i widen4(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 4), v); }
#endif

// A row of 16-bit texels as A8R8G8B8, eight at a time where SSE2 is there.
static void convertRow16(int format, const u8* row, u32* out, int w)
{
    // The column counter is shared by both loops. The vector loop stops when fewer than eight
    // texels are left, and the scalar loop below finishes them or does the whole row.
    int x = 0;
#if RASTER_SSE2
    const int simdEnd = gSimdLevel >= 1 ? w : 0;   // level 0: the scalar loop alone
    const __m128i m4 = _mm_set1_epi16(15), m5 = _mm_set1_epi16(31), m6 = _mm_set1_epi16(63);
    for (; x + 8 <= simdEnd; x += 8) {
        __m128i v = _mm_loadu_si128((const __m128i*)(row + 2 * x));
        __m128i b, g, r, a;
        if (format == rtx_RGB565) {
            b = widen5(_mm_and_si128(v, m5));
            g = widen6(_mm_and_si128(_mm_srli_epi16(v, 5), m6));
            r = widen5(_mm_srli_epi16(v, 11));
            a = _mm_set1_epi16(255);
        } else if (format == rtx_ARGB1555) {
            b = widen5(_mm_and_si128(v, m5));
            g = widen5(_mm_and_si128(_mm_srli_epi16(v, 5), m5));
            r = widen5(_mm_and_si128(_mm_srli_epi16(v, 10), m5));
            // The arithmetic shift spreads bit 15 over the whole lane, and the logical shift then
            // leaves 0x00FF or 0. That is the 0 or 255 alpha argbFrom1555 gives.
            a = _mm_srli_epi16(_mm_srai_epi16(v, 15), 8);
        } else {
            b = widen4(_mm_and_si128(v, m4));
            g = widen4(_mm_and_si128(_mm_srli_epi16(v, 4), m4));
            r = widen4(_mm_and_si128(_mm_srli_epi16(v, 8), m4));
            a = widen4(_mm_srli_epi16(v, 12));
        }
        // Each 16-bit lane now holds blue with green above it, or red with alpha above it.
        // Interleaving the two gives the bytes B, G, R, A in memory, which read back as
        // 0xAARRGGBB.
        __m128i bg = _mm_or_si128(b, _mm_slli_epi16(g, 8)), ra = _mm_or_si128(r, _mm_slli_epi16(a, 8));
        _mm_storeu_si128((__m128i*)(out + x), _mm_unpacklo_epi16(bg, ra));
        _mm_storeu_si128((__m128i*)(out + x + 4), _mm_unpackhi_epi16(bg, ra));
    }
#endif
    // The null palette is never looked at, because fillCopy calls this function only for the three
    // 16-bit formats.
    for (; x < w; x++) out[x] = rawToArgb(format, read16(row, x), nullptr);
}

// Works in two passes: the source is converted and keyed into a plain w x h plane, then each row
// is interleaved with the one below it into c->data. The caller must already have set c->data,
// c->keyed and c->filled. Returns 0 when scratch memory cannot be had, and the caller must then
// drop the slot.
static int fillCopy(TexCopy* c, const RasterTexture* t)
{
    int w = t->width, h = t->height, stride = w + 1;
    // The converted plane lives in scratch memory kept from copy to copy.
    static u32* sPlane;
    // The scratch plane is static, grows to the largest texture seen and is never shrunk. As all
    // calls share it, two copies must not be filled at the same time; makeCtx runs this on the
    // calling thread before any worker gets the draw.
    static size_t sPlaneSize;
    const size_t texels = (size_t)w * (size_t)h;
    if (sPlaneSize < texels) {
        // The old contents are not needed, so free and malloc avoid the copying realloc might do.
        // The size is reset before the allocation, so that after a failure the null pointer goes
        // with size 0 and the next call tries again.
        std::free(sPlane);
        sPlaneSize = 0;
        sPlane = (u32*)std::malloc(texels * 4);
        if (!sPlane) return 0;
        sPlaneSize = texels;
    }
    u32* plane = sPlane;
    // The key map is needed only when key texels take their neighbours' colour. A keyed
    // point-sampled copy just clears them as it goes.
    u8* isKey = c->filled ? (u8*)std::malloc(texels) : nullptr;
    if (c->filled && !isKey) return 0;
    for (int y = 0; y < h; y++) {
        const u8* row = (const u8*)t->texels + (ptrdiff_t)y * t->pitch;
        u32* out = plane + (ptrdiff_t)y * w;
        // One loop per format: a map change makes dozens of these copies.
        switch (t->format) {
        case rtx_RGB565:
        case rtx_ARGB1555:
        case rtx_ARGB4444: convertRow16(t->format, row, out, w); break;
        case rtx_ARGB8888: std::memcpy(out, row, (size_t)w * 4); break;
        case rtx_XRGB8888:
            for (int x = 0; x < w; x++) {
                u32 raw;
                std::memcpy(&raw, row + 4 * x, 4);
                out[x] = raw | 0xFF000000u;
            }
            break;
        default:
            for (int x = 0; x < w; x++) out[x] = rawToArgb(t->format, row[x], t->palette);
            break;
        }
        // Rows are scanned for the key only when the result matters. makeCtx asks for a filled
        // copy only if the texture has a colour key, so whenever isKey exists each of its entries
        // gets written here, although malloc left them unset.
        if (!t->hasColorKey || !(c->keyed || isKey)) continue;
        for (int x = 0; x < w; x++) {
            // The test reads the source row again instead of the converted colour, since
            // conversion loses the form the key is given in, such as a palette index.
            int key = readRaw(t, x, y) == t->colorKey;
            if (isKey) isKey[(ptrdiff_t)y * w + x] = (u8)key;
            // Zero means alpha 0, which the key test in shade and in the vector loops drops. In a
            // copy that is not keyed the texel keeps its converted colour and is drawn.
            if (key && c->keyed) out[x] = 0;
        }
    }
    // This has to wait until the whole plane is converted and marked, because a texel in the first
    // row takes neighbours from the last row.
    if (isKey) fillKeyTexels(plane, isKey, w, h);
    for (int y = 0; y < h; y++) {
        const u32* top = plane + (ptrdiff_t)y * w;
        // The last row is paired with row 0, so a bilinear sample at the bottom edge blends into
        // the top, as for a repeating texture.
        const u32* below = plane + (ptrdiff_t)((y + 1) % h) * w;
        // A row takes 2 * (w + 1) words: one pair per column plus the repeated one.
        u32* out = c->data + (ptrdiff_t)y * stride * 2;
        int x = 0;
#if RASTER_SSE2
        // Interleaves four texels of the row with the four below them. gSimdLevel is not
        // consulted, as this only moves words and gives the same result as the loop that follows.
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
        // The repeated column lets a 16-byte load at the last column find its right-hand
        // neighbours. With w = 4 a row has 10 words, and the load at x = 3 covers words 6 to 9,
        // which are column 3 and then column 0 again.
        out[2 * w] = top[0];
        out[2 * w + 1] = below[0];
    }
    std::free(isKey);
    return 1;
}

// Finds the copy that matches the texture in every respect, or makes one. A stale copy of the same
// address, size and keying is refilled; otherwise an empty slot or the least recently used one is
// taken. Null means memory ran out, and makeCtx then draws nothing. The pointer is good until a
// later call reuses or frees the slot.
static const TexCopy* findCopy(const RasterTexture* t, int keyed, int filled)
{
    // A copy that ignores the key records 0, so changing the key of a texture drawn without keying
    // does not force a refill.
    u32 key = keyed || filled ? t->colorKey : 0;
    ++gCopyClock;
    // A texture changed since its copy was made refills that copy's memory (no fresh pages to fault in).
    int victim = -1;
    // The search begins at the last slot used and wraps around the table.
    for (int k = 0; k < COPY_SLOTS; k++) {
        int i = (gLastCopy + k) % COPY_SLOTS;
        TexCopy* c = &gCopies[i];
        // These fields decide whether a slot belongs to this texture at all. Width and height must
        // be among them, since a slot that passes may have its memory reused as it is, and that
        // memory was sized for them. The keyed and filled variants of one texture live in separate
        // slots.
        if (!c->data || c->texels != t->texels || c->width != t->width || c->height != t->height || c->keyed != keyed ||
            c->filled != filled)
            continue;
        if (c->stamp == t->stamp && c->format == t->format && c->pitch == t->pitch && c->palette == t->palette &&
            c->key == key) {
            c->used = gCopyClock;
            gLastCopy = i;
            return c;
        }
        // The first stale slot is remembered, but the search goes on, because a later slot may
        // still match exactly.
        if (victim < 0) victim = i;
    }
    u32* data = nullptr;
    if (victim >= 0) {
        // The size matches, so the allocation is kept and only its contents are replaced.
        data = gCopies[victim].data;
    } else {
        victim = 0;
        for (int i = 0; i < COPY_SLOTS; i++) {
            if (!gCopies[i].data) {
                victim = i;
                break;
            }
            // With no empty slot, the one with the oldest use is given up. The loop breaks at the
            // first empty slot, so eviction happens only when the table is full.
            if (gCopies[i].used < gCopies[victim].used) victim = i;
        }
        std::free(gCopies[victim].data);
        // Eight bytes per pair and one extra pair per row: a 256 x 256 texture takes 257 * 256 * 8
        // = 526336 bytes.
        data = (u32*)std::malloc((size_t)(t->width + 1) * (size_t)t->height * 8);
    }
    TexCopy* c = &gCopies[victim];
    *c = TexCopy{};
    // The slot was cleared just before, so if the allocation failed it is left as an ordinary
    // empty slot.
    c->data = data;
    if (!c->data) return nullptr;
    c->texels = t->texels;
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
    // A copy that could not be filled must not stay in the table, or a later lookup would match it
    // and sample unset memory.
    if (!fillCopy(c, t)) {
        std::free(c->data);
        *c = TexCopy{};
        return nullptr;
    }
    gLastCopy = victim;
    return c;
}

// Drops every variant made from this address, whatever its size or keying. Call it when the texel
// memory is released: a new texture at the same address with an equal stamp and layout would
// otherwise be drawn from the old copy.
void raster_ForgetTexture(const void* texels)
{
    for (TexCopy& c : gCopies) {
        if (c.data && c.texels == texels) {
            std::free(c.data);
            c = TexCopy{};
        }
    }
}

// A null texture samples as opaque white.
static u32 gWhite[8] = { 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                         0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu };

// ---------------------------------------------------------------------------------------------
// Draw context and attributes.

// Attribute values in 16.16 fixed point: colours 0..255 with a half added (so >> 16 rounds),
// u and v in texels (wrapping in 32 bits; bilinear ones shifted back by half a texel), z in
// 0..65535 with a half added.
struct Attr {
    // Unsigned, so sums and products wrap modulo 2^32 instead of overflowing. A negative step is
    // stored in two's complement, and adding it repeatedly still gives the right value.
    u32 r, g, b, a, u, v;
    // Needs 64 bits: 65535 in 16.16 already exceeds a signed 32-bit value, and the plane is
    // evaluated at column 0, which can lie far outside the triangle.
    i64 z;
};

struct Ctx;
struct TriWalk;
// Draws the pixels x0 to x1 - 1 of row y. The attributes are those of pixel x0, and d is added per
// pixel.
typedef void (*SpanFn)(const Ctx& c, const Attr& d, int y, int x0, int x1, Attr a);
// Draws the rows yTop to yBot - 1 of a set-up triangle, clipping each to the context's columns.
typedef void (*WalkFn)(const Ctx& c, TriWalk& t);

// Everything a draw call needs, worked out once by makeCtx and only read while drawing. Each
// worker gets its own copy, which differs in band and bands alone.
struct Ctx {
    u8* pixels;
    int pitch;
    int format;
    u8* depth;
    int depthPitch;
    // Clip rectangle, already cut to the target; X1 and Y1 are the first column and row outside
    // it. The pixel writers rely on this and check no bounds themselves.
    int clipX0, clipY0, clipX1, clipY1;
    const u32* tex;   // the copy's texel pairs, texW + 1 of them per row
    int texW, texH, texStride, texWMask, texHMask, texWShift, texPow2;
    int useTex;   // 0 none, 1 point, 2 bilinear
    int colorOp, alphaOp, alphaTest, keyTest, dither;
    u32 alphaRef;
    int blend;                // RasterBlend
    int zm, zTest, zWrite;    // depth mode (see spanScalar) and its parts
    u32 selRb[3], selAg[3];   // lanes taking the modulated, texture and diffuse values
    int colorSel, alphaSel;   // the same as 0 modulated, 1 texture, 2 diffuse
    SpanFn scalar;            // handles every state, with clamping
    WalkFn walk;              // specialised rows, valid while a triangle's colours stay in range
    int width;                // of the target
    int band, bands;          // this thread draws the rows y with (y / BAND_ROWS) % bands == band
};

// Shared by bandsMeet, drawTriangle and raster_DrawTriangles. They must agree on it, or rows would
// be drawn twice or left out.
constexpr int BAND_ROWS = 16;

// Advances a pixel. The 32-bit members wrap, which suits u and v because the texture repeats; z
// keeps its full 64 bits.
static inline void stepAttr(Attr& a, const Attr& d)
{
    a.r += d.r;
    a.g += d.g;
    a.b += d.b;
    a.a += d.a;
    a.u += d.u;
    a.v += d.v;
    a.z += d.z;
}

// Reads the value as signed, so a colour a little below zero becomes 0 instead of a huge number.
// 0x00FF8000 (255.5) gives 255, and 0xFFFF0000 (-1) gives 0.
static inline u32 clamp8(u32 v)
{
    i32 s = (i32)v >> 16;
    return s < 0 ? 0u : s > 255 ? 255u : (u32)s;
}

// The same idea for depth in 0..65535, on a 64-bit value that may lie far outside the range.
static inline u32 clampZ(i64 z)
{
    i64 s = z >> 16;
    return s < 0 ? 0u : s > 65535 ? 65535u : (u32)s;
}

// x / 255 rounded to nearest, exact for 0..65025.
static inline u32 div255(u32 x)
{
    // Avoids a division. For 255 * 255 = 65025 the sum is 65153, adding 65153 >> 8 = 254 gives
    // 65407, and the final shift gives 255. For 255 * 128 = 32640 it gives 128.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Repeats the texture for any index, negative ones included. With size 8 the mask turns -1 into 7;
// with size 6 the remainder is -1 and adding the size gives 5.
static inline int wrapIndex(int i, int size, int mask, int pow2)
{
    if (pow2) return i & mask;
    int m = i % size;
    return m < 0 ? m + size : m;
}

// The shift of the signed value rounds down, so -0.25 falls in texel -1 and wraps to the last one.
// The index is doubled because each element is a pair whose first word is the texel itself.
static inline u32 samplePoint(const Ctx& c, u32 u, u32 v)
{
    int x = wrapIndex((i32)u >> 16, c.texW, c.texWMask, c.texPow2);
    int y = wrapIndex((i32)v >> 16, c.texH, c.texHMask, c.texPow2);
    return c.tex[(y * c.texStride + x) * 2];
}

// Per 8-bit channel: (a * (256 - f) + b * f) >> 8, two channels per multiply.
static inline u32 lerp2(u32 a, u32 b, u32 f)
{
    // The weights add up to 256, so a channel's weighted sum is at most 255 * 256 = 0xFF00 and
    // stays inside its 16-bit half. The second pair is shifted down first and its result left in
    // the high bytes, which is why only the mask, and no shift, removes its fraction.
    u32 g = 256 - f;
    u32 rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    u32 ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
    return rb | ag;
}

static inline u32 sampleLinear(const Ctx& c, u32 u, u32 v)
{
    int x = wrapIndex((i32)u >> 16, c.texW, c.texWMask, c.texPow2);
    int y = wrapIndex((i32)v >> 16, c.texH, c.texHMask, c.texPow2);
    // The weights are the top eight bits of the fraction. For u = 2.25 texels, fx is 64, so the
    // right texel counts 64/256. The half-texel shift is already in u and v.
    u32 fx = (u >> 8) & 255, fy = (v >> 8) & 255;
    const u32* p = c.tex + (y * c.texStride + x) * 2;
    // The pair layout puts the top-left texel in p[0], bottom-left in p[1], top-right in p[2] and
    // bottom-right in p[3]. Each lerp truncates, so the vector loops must also go across first and
    // then down to give equal pixels.
    u32 top = lerp2(p[0], p[2], fx);
    u32 bottom = lerp2(p[1], p[3], fx);
    return lerp2(top, bottom, fy);
}

static inline u32 channel(u32 argb, int shift) { return (argb >> shift) & 255; }

// The colour a pixel would get before blending, or 0 in *keep when a test drops it.
template <int TEX>
static inline u32 shade(const Ctx& c, const Attr& a, int* keep)
{
    // The clamps are what set the scalar loop apart from the vector ones: triangles whose colours
    // may leave 0..255 are sent here by drawTriangle.
    u32 dr = clamp8(a.r), dg = clamp8(a.g), db = clamp8(a.b), da = clamp8(a.a);
    u32 t = 0xFFFFFFFFu;
    if (TEX == 1) t = samplePoint(c, a.u, a.v);
    if (TEX == 2) t = sampleLinear(c, a.u, a.v);
    // A keyed copy holds alpha 0 for key texels, so after filtering a sample is dropped when its
    // alpha is below half. The test uses the texture's alpha, before the alpha stage replaces or
    // scales it.
    if (TEX && c.keyTest && (t >> 24) < 128) {
        *keep = 0;
        return 0;
    }
    u32 r, g, b, al;
    switch (c.colorOp) {
    case rop_MODULATE:
        r = div255(channel(t, 16) * dr);
        g = div255(channel(t, 8) * dg);
        b = div255(channel(t, 0) * db);
        break;
    case rop_TEXTURE:
        r = channel(t, 16);
        g = channel(t, 8);
        b = channel(t, 0);
        break;
    default:
        r = dr;
        g = dg;
        b = db;
        break;
    }
    // Alpha has its own operation, independent of the colour's. With TEX 0, neither operation asks
    // for the texture, so both take the diffuse values.
    switch (c.alphaOp) {
    case rop_MODULATE: al = div255((t >> 24) * da); break;
    case rop_TEXTURE: al = t >> 24; break;
    default: al = da; break;
    }
    // A pixel passes when its alpha is at least the reference, so a reference of 0 lets each pixel
    // through. It is tested after the alpha stage and before blending.
    if (c.alphaTest && al < c.alphaRef) {
        *keep = 0;
        return 0;
    }
    *keep = 1;
    return al << 24 | r << 16 | g << 8 | b;
}

// The four channels of src over dst; alpha is treated as a fourth channel.
template <int BLEND>
static inline u32 blendPixel(u32 s, u32 d)
{
    // Opaque pixels return at once, unchanged in their alpha byte too.
    if (BLEND == rbl_ONE_ZERO) return s;
    u32 out = 0;
    u32 sa = s >> 24;
    // Runs through the channels from blue to alpha with one formula, so the destination's alpha
    // byte is blended like a colour. The vector loops do the same.
    for (int sh = 0; sh < 32; sh += 8) {
        u32 sc = (s >> sh) & 255, dc = (d >> sh) & 255, o;
        if (BLEND == rbl_SRCALPHA_INVSRCALPHA)
            o = div255(sc * sa + dc * (255 - sa));
        else if (BLEND == rbl_ONE_ONE)
            o = sc + dc > 255 ? 255 : sc + dc;
        else if (BLEND == rbl_ZERO_INVSRCCOLOR)
            o = div255(dc * (255 - sc));
        else
            o = div255(dc * sc);
        out |= o << sh;
    }
    return out;
}

static const u8 kBayer[4][4] = {
    { 0, 8, 2, 10 },
    { 12, 4, 14, 6 },
    { 3, 11, 1, 9 },
    { 15, 7, 13, 5 },
};

static inline u32 to565(u32 argb, int x, int y, int dither)
{
    u32 r = channel(argb, 16), g = channel(argb, 8), b = channel(argb, 0);
    // The offset stays below one output step: at most 15 >> 1 = 7 against a step of 8 for red and
    // blue, and 15 >> 2 = 3 against 4 for green. So red 100 becomes 12 or 13 depending on the
    // pixel's position. The limit at 255 keeps a bright channel from spilling into its neighbour's
    // bits.
    if (dither) {
        u32 d = kBayer[y & 3][x & 3];
        r += d >> 1;
        g += d >> 2;
        b += d >> 1;
        if (r > 255) r = 255;
        if (g > 255) g = 255;
        if (b > 255) b = 255;
    }
    return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
}

// Depth modes: 0 none, 1 less-equal without write, 2 less-equal with write, 3 always with write.
template <int TEX, int BLEND, int ZM, int FMT>
static void spanScalar(const Ctx& c, const Attr& d, int y, int x0, int x1, Attr a)
{
    // Handles one pixel at a time in the order depth test, shading with the key and alpha tests,
    // blending, depth write. The rejecting branches use continue, which still runs stepAttr in the
    // loop header, so skipped pixels advance the attributes too.
    u8* row = c.pixels + (ptrdiff_t)y * c.pitch;
    u16* zrow = ZM ? (u16*)(c.depth + (ptrdiff_t)y * c.depthPitch) : nullptr;
    for (int x = x0; x < x1; x++, stepAttr(a, d)) {
        u32 z = 0;
        if (ZM) {
            z = clampZ(a.z);
            // Equal depth passes. Mode 3 writes without comparing.
            if ((ZM == 1 || ZM == 2) && z > zrow[x]) continue;
        }
        int keep;
        u32 s = shade<TEX>(c, a, &keep);
        if (!keep) continue;
        if (FMT == rtg_XRGB8888) {
            u32* p = (u32*)row + x;
            *p = blendPixel<BLEND>(s, *p);
        } else {
            u16* p = (u16*)row + x;
            // Opaque drawing does not read the target. Blending first widens the stored pixel to
            // eight bits, and its alpha counts as 255.
            u32 o = BLEND == rbl_ONE_ZERO ? s : blendPixel<BLEND>(s, from565(*p));
            *p = (u16)to565(o, x, y, c.dither);
        }
        // Reached only by pixels that passed each test, so a texel dropped by the key leaves the
        // depth buffer as it was.
        if (ZM >= 2) zrow[x] = (u16)z;
    }
}

// These macros spell out one instance of spanScalar for each combination of template arguments.
// The nesting has to follow the index order of kScalarSpans.
#define RASTER_FMT(T, B, Z)                                                                                            \
    {                                                                                                                  \
        spanScalar<T, B, Z, 0>, spanScalar<T, B, Z, 1>                                                                 \
    }
#define RASTER_Z(T, B)                                                                                                 \
    {                                                                                                                  \
        RASTER_FMT(T, B, 0), RASTER_FMT(T, B, 1), RASTER_FMT(T, B, 2), RASTER_FMT(T, B, 3)                             \
    }
#define RASTER_BLEND(T)                                                                                                \
    {                                                                                                                  \
        RASTER_Z(T, 0), RASTER_Z(T, 1), RASTER_Z(T, 2), RASTER_Z(T, 3), RASTER_Z(T, 4)                                 \
    }

// Indexed by [useTex][blend][zm][format]. The enum values of blend mode and target format are used
// directly as indices, so renumbering them would pick the wrong loop.
static const SpanFn kScalarSpans[3][5][4][2] = { RASTER_BLEND(0), RASTER_BLEND(1), RASTER_BLEND(2) };

#undef RASTER_BLEND
#undef RASTER_Z
#undef RASTER_FMT

// ---------------------------------------------------------------------------------------------
// Walking a triangle's rows.

static inline i64 floorDiv(i64 n, i64 d, i64* rem)
{
    // C++ division rounds towards zero, so a negative remainder is moved into 0..d-1 and the
    // quotient lowered by one: -5 over 16 gives -1 with remainder 11. d must be positive.
    i64 q = n / d, r = n % d;
    if (r < 0) {
        q--;
        r += d;
    }
    *rem = r;
    return q;
}

// Pixel columns at a scanline: ceil(x / 16) of the edge's exact crossing, stepped per row.
struct Edge {
    // q is the current column and r the remainder that goes with it, kept in 0..den-1. qs and rs
    // are the whole and fractional step per row, also over den.
    i64 q, r, qs, rs, den;
};

// The crossing at row y is n / den pixels, and adding den - 1 before the floor makes it a ceiling.
// From (0, 0) to (2, 4) pixels at y = 1: den is 1024 and n is 512, so q = 1 and r = 511. The edge
// must go strictly downwards; the walkers ensure it by starting an edge only on a row its vertices
// enclose.
static void edgeInit(Edge* e, i32 xa, i32 ya, i32 xb, i32 yb, int y)
{
    i64 dy = (i64)yb - ya, dx = (i64)xb - xa;
    e->den = 16 * dy;
    i64 n = (i64)xa * dy + (16 * (i64)y - ya) * dx;
    e->q = floorDiv(n + e->den - 1, e->den, &e->r);
    e->qs = floorDiv(16 * dx, e->den, &e->rs);
}

// Adds the step and carries at most once, since both remainders are below den. The arithmetic is
// exact, so after any number of rows q equals what edgeInit would give there. In the example above
// the next rows give 1 and then 2, for crossings at 1.0 and 1.5.
static inline void edgeStep(Edge* e)
{
    e->q += e->qs;
    e->r += e->rs;
    if (e->r >= e->den) {
        e->q++;
        e->r -= e->den;
    }
}

// A set-up triangle: vertices in 28.4 sorted by y, rows yTop..yBot-1 (clipped), planes at x = 0.
struct TriWalk {
    // rowBase holds the attributes at column 0 of row yTop, even when that column is outside the
    // triangle. d is the change per column and dy per row.
    Attr rowBase, d, dy;
    // Sorted so that Y[0] <= Y[1] <= Y[2]. The edge from vertex 0 to 2 spans all rows; the other
    // side is the edge 0 to 1 and then 1 to 2.
    i32 X[3], Y[3];
    // yMid is the first row of the lower part and is not clipped, so it can lie above yTop or
    // below yBot. longLeft tells that the edge from vertex 0 to 2 bounds the left side.
    int yTop, yMid, yBot, longLeft;
    int xLeft, xRight;   // no row reaches outside these columns (clipped)
};

template <class K>
static inline void walkRows(const Ctx& c, TriWalk& t, const typename K::Consts& k)
{
    // One edge follows the long side for the whole walk, while the short side changes edges at
    // yMid. K supplies the per-triangle constants and the span loop; this function only finds the
    // columns and the starting attributes.
    Edge longE, shortE;
    edgeInit(&longE, t.X[0], t.Y[0], t.X[2], t.Y[2], t.yTop);
    // True when the upper part is empty or clipped away. The edge 0 to 1 must not be set up then,
    // since it may be horizontal and would give a zero denominator.
    int lower = t.yTop >= t.yMid;
    if (lower)
        edgeInit(&shortE, t.X[1], t.Y[1], t.X[2], t.Y[2], t.yTop);
    else
        edgeInit(&shortE, t.X[0], t.Y[0], t.X[1], t.Y[1], t.yTop);
    Attr rb = t.rowBase;
    const Attr d = t.d, dy = t.dy;
    for (int y = t.yTop; y < t.yBot; y++) {
        // The lower short edge starts from its exact crossing at this row, not from where the
        // upper edge ended.
        if (!lower && y >= t.yMid) {
            lower = 1;
            edgeInit(&shortE, t.X[1], t.Y[1], t.X[2], t.Y[2], y);
        }
        // The span runs from xl up to but not including xr. Two triangles that share an edge
        // compute the same column for it, so a pixel there belongs to exactly one of them.
        i64 xl = t.longLeft ? longE.q : shortE.q, xr = t.longLeft ? shortE.q : longE.q;
        if (xl < c.clipX0) xl = c.clipX0;
        if (xr > c.clipX1) xr = c.clipX1;
        if (xl < xr) {
            // Clipping has made xl non-negative. The products wrap modulo 2^32 and equal xs single
            // additions of the step, so the start column does not change the values the pixels
            // get.
            u32 xs = (u32)xl;
            Attr a;
            a.r = rb.r + xs * d.r;
            a.g = rb.g + xs * d.g;
            a.b = rb.b + xs * d.b;
            a.a = rb.a + xs * d.a;
            a.u = rb.u + xs * d.u;
            a.v = rb.v + xs * d.v;
            a.z = K::USES_Z ? rb.z + (i64)xl * d.z : 0;
            K::span(c, k, y, (int)xl, (int)xr, a);
        }
        // Edges and row attributes advance on empty and clipped rows too, otherwise the rows below
        // would be displaced.
        edgeStep(&longE);
        edgeStep(&shortE);
        rb.r += dy.r;
        rb.g += dy.g;
        rb.b += dy.b;
        rb.a += dy.a;
        rb.u += dy.u;
        rb.v += dy.v;
        if (K::USES_Z) rb.z += dy.z;
    }
}

// Every state, through the scalar span of the context.
struct ScalarK {
    // Depth is carried even when the state has none; in that case the planes of z are zero and the
    // span does not read it.
    static constexpr int USES_Z = 1;
    struct Consts {
        Attr d;
    };
    static inline void span(const Ctx& c, const Consts& k, int y, int x0, int x1, const Attr& a)
    {
        c.scalar(c, k.d, y, x0, x1, a);
    }
};

// Serves the states no vector loop covers and the triangles drawTriangle calls wild. Its address
// also serves as a marker: makeCtx and drawTriangle compare c.walk with it to see whether a vector
// walker was chosen.
static void walkScalar(const Ctx& c, TriWalk& t)
{
    ScalarK::Consts k{ t.d };
    walkRows<ScalarK>(c, t, k);
}

// ---------------------------------------------------------------------------------------------
// SIMD loops: 32-bit target, no depth, modulate colour and alpha (or untextured), no tests.
// Pixels are held as two registers of 16-bit lanes, blue/red and green/alpha, with the scalar
// loops' arithmetic. The last pixels of a span are written under a mask.

#if RASTER_SSE2

static inline __m128i ramp4(u32 d) { return _mm_setr_epi32(0, (int)d, (int)(2 * d), (int)(3 * d)); }

static inline __m128i div255x8(__m128i x)
{
    // The high half of (x + 128) * 257 is the same as adding x + 128 to its own high byte and
    // shifting by 8, as the scalar div255 does. For 65025 it is 65153 * 257 >> 16 = 255. x must
    // not exceed 65025, or the addition could leave 16 bits.
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// ia and fb add up to 256 in each lane, so the sum is at most 255 * 256 = 65280 and fits an
// unsigned 16-bit lane.
static inline __m128i lerpx8(__m128i a, __m128i b, __m128i ia, __m128i fb)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, ia), _mm_mullo_epi16(b, fb)), 8);
}

// Four texels at (U, V) in 16.16: fetched (TEX 1) or bilinearly filtered (TEX 2), as the red-blue and
// alpha-green halves of 16-bit lanes.
template <int TEX>
[[gnu::always_inline]] static inline void fetchSse(const u32* tex, __m128i U, __m128i V, __m128i wMask, __m128i hMask,
                                                   __m128i shift, __m128i& rbT, __m128i& agT)
{
    const __m128i lowMask = _mm_set1_epi32(0x00FF00FF);
    const __m128i byteMask = _mm_set1_epi32(255), w256 = _mm_set1_epi32(0x01000100);
    alignas(16) i32 idx[4];
    // The arithmetic shift keeps the sign, and the mask then wraps negative columns as well.
    // Masking works only for power-of-two sizes, which is why makeCtx keeps other textures on the
    // scalar loop.
    __m128i xi = _mm_and_si128(_mm_srai_epi32(U, 16), wMask);
    __m128i yi = _mm_and_si128(_mm_srai_epi32(V, 16), hMask);
    // A row has one more element than the texture's width, so the index is (y << shift) + y + x,
    // that is y * (width + 1) + x without a multiplication.
    __m128i at = _mm_add_epi32(_mm_add_epi32(_mm_sll_epi32(yi, shift), yi), xi);
    // Doubled because an element is two 32-bit words.
    _mm_store_si128((__m128i*)idx, _mm_add_epi32(at, at));
    if (TEX == 1) {
        __m128i t = _mm_setr_epi32((int)tex[idx[0]], (int)tex[idx[1]], (int)tex[idx[2]], (int)tex[idx[3]]);
        rbT = _mm_and_si128(t, lowMask);
        agT = _mm_srli_epi16(t, 8);
    } else {
        // Each load: top-left, bottom-left, top-right, bottom-right.
        __m128i q0 = _mm_loadu_si128((const __m128i*)(tex + idx[0]));
        __m128i q1 = _mm_loadu_si128((const __m128i*)(tex + idx[1]));
        __m128i q2 = _mm_loadu_si128((const __m128i*)(tex + idx[2]));
        __m128i q3 = _mm_loadu_si128((const __m128i*)(tex + idx[3]));
        // Transposes the four loads so that each register holds one corner for all four pixels. In
        // t00 to t11 the first digit is the row and the second the column, so t10 is the texel
        // below.
        __m128i lo01 = _mm_unpacklo_epi32(q0, q1), hi01 = _mm_unpackhi_epi32(q0, q1);
        __m128i lo23 = _mm_unpacklo_epi32(q2, q3), hi23 = _mm_unpackhi_epi32(q2, q3);
        __m128i t00 = _mm_unpacklo_epi64(lo01, lo23), t10 = _mm_unpackhi_epi64(lo01, lo23);
        __m128i t01 = _mm_unpacklo_epi64(hi01, hi23), t11 = _mm_unpackhi_epi64(hi01, hi23);
        __m128i fx = _mm_and_si128(_mm_srli_epi32(U, 8), byteMask);
        __m128i fy = _mm_and_si128(_mm_srli_epi32(V, 8), byteMask);
        // The weight is copied into both 16-bit halves of the lane, so one multiplication serves
        // the two channels held there.
        fx = _mm_or_si128(fx, _mm_slli_epi32(fx, 16));
        fy = _mm_or_si128(fy, _mm_slli_epi32(fy, 16));
        __m128i ifx = _mm_sub_epi16(w256, fx), ify = _mm_sub_epi16(w256, fy);
        __m128i topRb = lerpx8(_mm_and_si128(t00, lowMask), _mm_and_si128(t01, lowMask), ifx, fx);
        __m128i topAg = lerpx8(_mm_srli_epi16(t00, 8), _mm_srli_epi16(t01, 8), ifx, fx);
        __m128i botRb = lerpx8(_mm_and_si128(t10, lowMask), _mm_and_si128(t11, lowMask), ifx, fx);
        __m128i botAg = lerpx8(_mm_srli_epi16(t10, 8), _mm_srli_epi16(t11, 8), ifx, fx);
        rbT = lerpx8(topRb, botRb, ify, fy);
        agT = lerpx8(topAg, botAg, ify, fy);
    }
}

template <int TEX, int BLEND>
struct SseK {
    static constexpr int USES_Z = 0;
    struct Consts {
        // The ramps hold 0, 1, 2 and 3 times the step, turning the first pixel's value into those
        // of a group. The second set moves a whole group four pixels on.
        __m128i rampR, rampG, rampB, rampA, rampU, rampV;
        __m128i R4, G4, B4, A4, U4, V4;
    };
    // Done once per triangle, so a span only has to add its starting values. Multiples of the
    // steps wrap modulo 2^32, like repeated addition.
    static void prepare(const Attr& d, Consts* k)
    {
        k->rampR = ramp4(d.r);
        k->rampG = ramp4(d.g);
        k->rampB = ramp4(d.b);
        k->rampA = ramp4(d.a);
        k->rampU = ramp4(d.u);
        k->rampV = ramp4(d.v);
        k->R4 = _mm_set1_epi32((int)(4 * d.r));
        k->G4 = _mm_set1_epi32((int)(4 * d.g));
        k->B4 = _mm_set1_epi32((int)(4 * d.b));
        k->A4 = _mm_set1_epi32((int)(4 * d.a));
        k->U4 = _mm_set1_epi32((int)(4 * d.u));
        k->V4 = _mm_set1_epi32((int)(4 * d.v));
    }
    static inline void span(const Ctx& c, const Consts& k, int y, int x0, int x1, const Attr& a)
    {
        u32* dst = (u32*)(c.pixels + (ptrdiff_t)y * c.pitch) + x0;
        int n = x1 - x0;
        const __m128i lowMask = _mm_set1_epi32(0x00FF00FF);
        const __m128i highMask = _mm_set1_epi32((int)0xFFFF0000u);
        __m128i R = _mm_add_epi32(_mm_set1_epi32((int)a.r), k.rampR);
        __m128i G = _mm_add_epi32(_mm_set1_epi32((int)a.g), k.rampG);
        __m128i B = _mm_add_epi32(_mm_set1_epi32((int)a.b), k.rampB);
        __m128i A = _mm_add_epi32(_mm_set1_epi32((int)a.a), k.rampA);
        __m128i U = _mm_add_epi32(_mm_set1_epi32((int)a.u), k.rampU);
        __m128i V = _mm_add_epi32(_mm_set1_epi32((int)a.v), k.rampV);
        const __m128i wMask = _mm_set1_epi32(c.texWMask), hMask = _mm_set1_epi32(c.texHMask);
        const __m128i shift = _mm_cvtsi32_si128(c.texWShift);
        const u32* tex = c.tex;
        // Past the span's end a partial group may touch pixels of the same row (written back
        // unchanged); at the row's end it goes through a copy instead.
        const int roomy = x0 + ((n + 3) & ~3) <= c.width;
        alignas(16) u32 tmp[4];
        while (n > 0) {
            // Puts the integer part of blue in the low half of each lane and that of red in the
            // high half, ready for 16-bit arithmetic. Nothing is clamped here: the walker is used
            // only when drawTriangle found the colours staying in range.
            __m128i rbS = _mm_or_si128(_mm_srli_epi32(B, 16), _mm_and_si128(R, highMask));
            __m128i agS = _mm_or_si128(_mm_srli_epi32(G, 16), _mm_and_si128(A, highMask));
            if (TEX) {
                __m128i rbT, agT;
                fetchSse<TEX>(tex, U, V, wMask, hMask, shift, rbT, agT);
                rbS = div255x8(_mm_mullo_epi16(rbT, rbS));
                agS = div255x8(_mm_mullo_epi16(agT, agS));
            }
            // A short last group works directly on the row if four pixels fit there, and otherwise
            // on tmp, of which only the first n are copied in and back. Pixels past the span are
            // stored again with the value just read; they lie on the same row, so no other band's
            // thread is writing them.
            u32* out = (n >= 4 || roomy) ? dst : tmp;
            if (out == tmp) std::memcpy(tmp, dst, (size_t)n * 4);
            __m128i dpx = _mm_loadu_si128((const __m128i*)out);
            __m128i o;
            if (BLEND == rbl_ONE_ZERO) {
                o = _mm_or_si128(rbS, _mm_slli_epi16(agS, 8));
            } else if (BLEND == rbl_ONE_ONE) {
                // The saturating byte addition does the scalar loop's limit of 255 for all
                // channels at once.
                o = _mm_adds_epu8(_mm_or_si128(rbS, _mm_slli_epi16(agS, 8)), dpx);
            } else {
                __m128i sa =
                    _mm_shufflehi_epi16(_mm_shufflelo_epi16(agS, _MM_SHUFFLE(3, 3, 1, 1)), _MM_SHUFFLE(3, 3, 1, 1));
                // sa holds the source alpha twice per lane, copied from the high half of agS, so
                // the colour and alpha words use the same weights. sc * sa + dc * (255 - sa) is at
                // most 65025, within what div255x8 accepts.
                __m128i isa = _mm_sub_epi16(_mm_set1_epi16(255), sa);
                __m128i rbD = _mm_and_si128(dpx, lowMask), agD = _mm_srli_epi16(dpx, 8);
                __m128i rb = div255x8(_mm_add_epi16(_mm_mullo_epi16(rbS, sa), _mm_mullo_epi16(rbD, isa)));
                __m128i ag = div255x8(_mm_add_epi16(_mm_mullo_epi16(agS, sa), _mm_mullo_epi16(agD, isa)));
                o = _mm_or_si128(rb, _mm_slli_epi16(ag, 8));
            }
            if (n < 4) {
                // The first n lanes are selected: with n = 3 the mask is set in lanes 0, 1 and 2,
                // and lane 3 gets the destination pixel back.
                __m128i keep = _mm_cmpgt_epi32(_mm_set1_epi32(n), _mm_setr_epi32(0, 1, 2, 3));
                o = _mm_or_si128(_mm_and_si128(keep, o), _mm_andnot_si128(keep, dpx));
            }
            _mm_storeu_si128((__m128i*)out, o);
            // Leaves before stepping, because the group just stored was the last one.
            if (n <= 4) {
                if (out == tmp) std::memcpy(dst, tmp, (size_t)n * 4);
                break;
            }
            dst += 4;
            n -= 4;
            R = _mm_add_epi32(R, k.R4);
            G = _mm_add_epi32(G, k.G4);
            B = _mm_add_epi32(B, k.B4);
            A = _mm_add_epi32(A, k.A4);
            U = _mm_add_epi32(U, k.U4);
            V = _mm_add_epi32(V, k.V4);
        }
    }
};

// The flatten attribute inlines the row walk, the span and the fetch into one function per
// combination, so TEX and BLEND are settled at compile time inside the pixel loop.
template <int TEX, int BLEND>
[[gnu::flatten]] static void walkSse(const Ctx& c, TriWalk& t)
{
    typename SseK<TEX, BLEND>::Consts k;
    SseK<TEX, BLEND>::prepare(t.d, &k);
    walkRows<SseK<TEX, BLEND>>(c, t, k);
}

// Indexed by [useTex][blend]. Only the first three blend modes have plain loops; makeCtx checks
// that before it looks here.
static const WalkFn kSseWalks[3][3] = {
    { walkSse<0, 0>, walkSse<0, 1>, walkSse<0, 2> },
    { walkSse<1, 0>, walkSse<1, 1>, walkSse<1, 2> },
    { walkSse<2, 0>, walkSse<2, 1>, walkSse<2, 2> },
};

// Every other state without AVX2: the general loop four pixels at a time.
static inline __m128i blendv128(__m128i a, __m128i b, __m128i m)
{
    // Selects b where the mask is set and a elsewhere. It works bit by bit, so a lane of the mask
    // has to be all ones or all zeros.
    return _mm_or_si128(_mm_and_si128(m, b), _mm_andnot_si128(m, a));
}

// Four 32-bit lanes holding 0..65535 as four 16-bit values in the low half.
static inline __m128i pack16(__m128i v)
{
    // SSE2 can pack 32-bit lanes to 16 bits only with signed saturation, which would cut values
    // above 32767. Shifting the range down by 32768 first and back afterwards avoids that: 65535
    // goes through as 32767 and returns as 0xFFFF.
    const __m128i bias = _mm_set1_epi32(0x8000);
    __m128i p = _mm_packs_epi32(_mm_sub_epi32(v, bias), _mm_setzero_si128());
    return _mm_add_epi16(p, _mm_set1_epi16((short)0x8000));
}

// The general loop for four pixels. Texture mode, presence of depth and target format are template
// arguments, while the blend mode, the tests and the stage operations are read from the context.
// Each test clears lanes of `pass`, and both colour and depth are stored through that mask.
template <int TEX, int HASZ, int FMT>
struct SseG {
    static constexpr int USES_Z = HASZ;
    struct Consts {
        __m128i rampR, rampG, rampB, rampA, rampU, rampV, rampZ;
        __m128i R4, G4, B4, A4, U4, V4, Z4;
    };
    static void prepare(const Attr& d, Consts* k)
    {
        k->rampR = ramp4(d.r);
        k->rampG = ramp4(d.g);
        k->rampB = ramp4(d.b);
        k->rampA = ramp4(d.a);
        k->rampU = ramp4(d.u);
        k->rampV = ramp4(d.v);
        // Depth is cut to 32 bits here. That is enough because drawTriangle lets only triangles
        // with z in 0..1 through, whose largest value, 65535.5 in 16.16, still fits an unsigned
        // lane.
        k->rampZ = ramp4((u32)d.z);
        k->R4 = _mm_set1_epi32((int)(4 * d.r));
        k->G4 = _mm_set1_epi32((int)(4 * d.g));
        k->B4 = _mm_set1_epi32((int)(4 * d.b));
        k->A4 = _mm_set1_epi32((int)(4 * d.a));
        k->U4 = _mm_set1_epi32((int)(4 * d.u));
        k->V4 = _mm_set1_epi32((int)(4 * d.v));
        k->Z4 = _mm_set1_epi32((int)(4 * (u32)d.z));
    }
    static inline void span(const Ctx& c, const Consts& k, int y, int x0, int x1, const Attr& a)
    {
        u8* row = c.pixels + (ptrdiff_t)y * c.pitch;
        u16* zrow = HASZ ? (u16*)(c.depth + (ptrdiff_t)y * c.depthPitch) : nullptr;
        int n = x1 - x0;
        const __m128i lowMask = _mm_set1_epi32(0x00FF00FF);
        const __m128i highMask = _mm_set1_epi32((int)0xFFFF0000u);
        const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
        __m128i R = _mm_add_epi32(_mm_set1_epi32((int)a.r), k.rampR);
        __m128i G = _mm_add_epi32(_mm_set1_epi32((int)a.g), k.rampG);
        __m128i B = _mm_add_epi32(_mm_set1_epi32((int)a.b), k.rampB);
        __m128i A = _mm_add_epi32(_mm_set1_epi32((int)a.a), k.rampA);
        __m128i U = _mm_add_epi32(_mm_set1_epi32((int)a.u), k.rampU);
        __m128i V = _mm_add_epi32(_mm_set1_epi32((int)a.v), k.rampV);
        __m128i Z = _mm_add_epi32(_mm_set1_epi32((int)(u32)a.z), k.rampZ);
        const __m128i wMask = _mm_set1_epi32(c.texWMask), hMask = _mm_set1_epi32(c.texHMask);
        const __m128i byteMask = _mm_set1_epi32(255);
        const __m128i shift = _mm_cvtsi32_si128(c.texWShift);
        const __m128i cMod = _mm_set1_epi32((int)c.selRb[0]), cTex = _mm_set1_epi32((int)c.selRb[1]);
        const __m128i cDif = _mm_set1_epi32((int)c.selRb[2]);
        const __m128i aMod = _mm_set1_epi32((int)c.selAg[0]), aTex = _mm_set1_epi32((int)c.selAg[1]);
        const __m128i aDif = _mm_set1_epi32((int)c.selAg[2]);
        // The compare is strictly greater, so one is subtracted to get "at least". A reference of
        // 0 becomes -1, which each alpha exceeds, and 127 makes the key test pass from 128
        // upwards.
        const __m128i ref = _mm_set1_epi32((int)c.alphaRef - 1), half = _mm_set1_epi32(127);
        const __m128i c255 = _mm_set1_epi16(255);
        const int zTest = c.zTest, zWrite = c.zWrite, alphaTest = c.alphaTest, keyTest = c.keyTest;
        const int blend = c.blend;
        __m128i dither5 = _mm_setzero_si128(), dither6 = _mm_setzero_si128();
        // The four offsets are rotated to begin at the span's first column. Groups advance by
        // four, the width of the pattern, so the same vector fits the whole row.
        if (FMT == rtg_RGB565 && c.dither) {
            const u8* b = kBayer[y & 3];
            int s = x0 & 3;
            __m128i d = _mm_setr_epi32(b[s], b[(s + 1) & 3], b[(s + 2) & 3], b[(s + 3) & 3]);
            dither5 = _mm_srli_epi32(d, 1);
            dither6 = _mm_srli_epi32(d, 2);
        }
        const u32* tex = c.tex;
        alignas(16) u32 tmpPx[4];
        alignas(16) u16 tmpZ[8];
        int x = x0;
        while (n > 0) {
            // False only for a short last group with fewer than four pixels left to the end of the
            // row. Loading four there would read past it, so colours and depths go through the
            // temporaries.
            const int whole = n >= 4 || x + 4 <= c.width;
            u32* px32 = (u32*)row + x;
            u16* px16 = (u16*)row + x;
            u16* pz = HASZ ? zrow + x : nullptr;
            if (!whole) {
                std::memset(tmpPx, 0, sizeof tmpPx);
                std::memset(tmpZ, 0, sizeof tmpZ);
                if (FMT == rtg_XRGB8888) {
                    std::memcpy(tmpPx, px32, (size_t)n * 4);
                    px32 = tmpPx;
                } else {
                    std::memcpy(tmpPx, px16, (size_t)n * 2);
                    px16 = (u16*)tmpPx;
                }
                if (HASZ) {
                    std::memcpy(tmpZ, pz, (size_t)n * 2);
                    pz = tmpZ;
                }
            }
            __m128i pass = n >= 4 ? _mm_set1_epi32(-1) : _mm_cmpgt_epi32(_mm_set1_epi32(n), lane);
            __m128i zi = _mm_setzero_si128(), zb = _mm_setzero_si128();
            if (HASZ) {
                zi = _mm_srli_epi32(Z, 16);
                zb = _mm_unpacklo_epi16(_mm_loadl_epi64((const __m128i*)pz), _mm_setzero_si128());
                // Keeps the lanes whose depth is not greater than the stored one, so equal depth
                // passes. Both sides are at most 65535, which makes the signed compare correct.
                if (zTest) pass = _mm_andnot_si128(_mm_cmpgt_epi32(zi, zb), pass);
            }
            // A group hidden completely skips texturing and blending. Without depth the check is
            // left out, as at least one lane belongs to the span.
            if (!HASZ || _mm_movemask_epi8(pass)) {
                __m128i rbS = _mm_or_si128(_mm_srli_epi32(B, 16), _mm_and_si128(R, highMask));
                __m128i agS = _mm_or_si128(_mm_srli_epi32(G, 16), _mm_and_si128(A, highMask));
                if (TEX) {
                    __m128i rbT, agT;
                    fetchSse<TEX>(tex, U, V, wMask, hMask, shift, rbT, agT);
                    if (keyTest) pass = _mm_and_si128(pass, _mm_cmpgt_epi32(_mm_srli_epi32(agT, 16), half));
                    __m128i modRb = div255x8(_mm_mullo_epi16(rbT, rbS));
                    __m128i modAg = div255x8(_mm_mullo_epi16(agT, agS));
                    // For each channel exactly one of the three masks is all ones, so the OR picks
                    // the modulated, texture or diffuse value without a branch. The masks for
                    // green and alpha differ within a lane, which lets colour and alpha use
                    // different operations.
                    rbS = _mm_or_si128(_mm_or_si128(_mm_and_si128(modRb, cMod), _mm_and_si128(rbT, cTex)),
                                       _mm_and_si128(rbS, cDif));
                    agS = _mm_or_si128(_mm_or_si128(_mm_and_si128(modAg, aMod), _mm_and_si128(agT, aTex)),
                                       _mm_and_si128(agS, aDif));
                }
                // Tests the alpha that comes out of the stage, as shade does, not the texture's
                // own.
                if (alphaTest) pass = _mm_and_si128(pass, _mm_cmpgt_epi32(_mm_srli_epi32(agS, 16), ref));
                __m128i dpx, rbD, agD;
                if (FMT == rtg_XRGB8888) {
                    dpx = _mm_loadu_si128((const __m128i*)px32);
                    rbD = _mm_and_si128(dpx, lowMask);
                    agD = _mm_srli_epi16(dpx, 8);
                } else {
                    dpx = _mm_unpacklo_epi16(_mm_loadl_epi64((const __m128i*)px16), _mm_setzero_si128());
                    rbD = agD = dpx;
                }
                // Widens the stored 5-6-5 pixels by repeating their top bits, the vector form of
                // from565, alpha 255 included.
                if (FMT == rtg_RGB565 && blend != rbl_ONE_ZERO) {
                    __m128i b5 = _mm_and_si128(dpx, _mm_set1_epi32(31));
                    __m128i g6 = _mm_and_si128(_mm_srli_epi32(dpx, 5), _mm_set1_epi32(63));
                    __m128i r5 = _mm_srli_epi32(dpx, 11);
                    __m128i b8 = _mm_or_si128(_mm_slli_epi32(b5, 3), _mm_srli_epi32(b5, 2));
                    __m128i g8 = _mm_or_si128(_mm_slli_epi32(g6, 2), _mm_srli_epi32(g6, 4));
                    __m128i r8 = _mm_or_si128(_mm_slli_epi32(r5, 3), _mm_srli_epi32(r5, 2));
                    rbD = _mm_or_si128(b8, _mm_slli_epi32(r8, 16));
                    agD = _mm_or_si128(g8, _mm_set1_epi32(0x00FF0000));
                }
                __m128i rb, ag;
                if (blend == rbl_ONE_ZERO) {
                    rb = rbS;
                    ag = agS;
                } else if (blend == rbl_SRCALPHA_INVSRCALPHA) {
                    __m128i sa =
                        _mm_shufflehi_epi16(_mm_shufflelo_epi16(agS, _MM_SHUFFLE(3, 3, 1, 1)), _MM_SHUFFLE(3, 3, 1, 1));
                    __m128i isa = _mm_sub_epi16(c255, sa);
                    rb = div255x8(_mm_add_epi16(_mm_mullo_epi16(rbS, sa), _mm_mullo_epi16(rbD, isa)));
                    ag = div255x8(_mm_add_epi16(_mm_mullo_epi16(agS, sa), _mm_mullo_epi16(agD, isa)));
                } else if (blend == rbl_ONE_ONE) {
                    // The sums are at most 510, so the signed 16-bit minimum gives the right
                    // limit.
                    rb = _mm_min_epi16(_mm_add_epi16(rbS, rbD), c255);
                    ag = _mm_min_epi16(_mm_add_epi16(agS, agD), c255);
                } else if (blend == rbl_ZERO_INVSRCCOLOR) {
                    rb = div255x8(_mm_mullo_epi16(rbD, _mm_sub_epi16(c255, rbS)));
                    ag = div255x8(_mm_mullo_epi16(agD, _mm_sub_epi16(c255, agS)));
                } else {
                    rb = div255x8(_mm_mullo_epi16(rbD, rbS));
                    ag = div255x8(_mm_mullo_epi16(agD, agS));
                }
                if (FMT == rtg_XRGB8888) {
                    __m128i o = _mm_or_si128(rb, _mm_slli_epi16(ag, 8));
                    // Lanes that failed a test get their old pixel back.
                    _mm_storeu_si128((__m128i*)px32, blendv128(dpx, o, pass));
                } else {
                    __m128i r = _mm_srli_epi32(rb, 16);
                    __m128i g = _mm_and_si128(ag, _mm_set1_epi32(0xFFFF));
                    __m128i b = _mm_and_si128(rb, _mm_set1_epi32(0xFFFF));
                    if (c.dither) {
                        // Values stay below 2^15, so the 16-bit minimum serves the 32-bit lanes.
                        r = _mm_min_epi16(_mm_add_epi32(r, dither5), byteMask);
                        g = _mm_min_epi16(_mm_add_epi32(g, dither6), byteMask);
                        b = _mm_min_epi16(_mm_add_epi32(b, dither5), byteMask);
                    }
                    __m128i o = _mm_or_si128(
                        _mm_or_si128(_mm_slli_epi32(_mm_srli_epi32(r, 3), 11), _mm_slli_epi32(_mm_srli_epi32(g, 2), 5)),
                        _mm_srli_epi32(b, 3));
                    // The selection is made while pixels are still in 32-bit lanes, because `pass`
                    // has that width; only then are they packed to 16 bits.
                    o = blendv128(dpx, o, pass);
                    _mm_storel_epi64((__m128i*)px16, pack16(o));
                }
                // Depth goes through the same mask as colour, after the key and alpha tests have
                // narrowed it.
                if (HASZ && zWrite) _mm_storel_epi64((__m128i*)pz, pack16(blendv128(zb, zi, pass)));
            }
            if (!whole) {
                // Only the n pixels of the span are copied back, so the bytes after the row's end
                // stay untouched.
                if (FMT == rtg_XRGB8888)
                    std::memcpy((u32*)row + x, tmpPx, (size_t)n * 4);
                else
                    std::memcpy((u16*)row + x, tmpPx, (size_t)n * 2);
                if (HASZ) std::memcpy(zrow + x, tmpZ, (size_t)n * 2);
            }
            if (n <= 4) break;
            x += 4;
            n -= 4;
            R = _mm_add_epi32(R, k.R4);
            G = _mm_add_epi32(G, k.G4);
            B = _mm_add_epi32(B, k.B4);
            A = _mm_add_epi32(A, k.A4);
            U = _mm_add_epi32(U, k.U4);
            V = _mm_add_epi32(V, k.V4);
            if (HASZ) Z = _mm_add_epi32(Z, k.Z4);
        }
    }
};

template <int TEX, int HASZ, int FMT>
[[gnu::flatten]] static void walkSseG(const Ctx& c, TriWalk& t)
{
    typename SseG<TEX, HASZ, FMT>::Consts k;
    SseG<TEX, HASZ, FMT>::prepare(t.d, &k);
    walkRows<SseG<TEX, HASZ, FMT>>(c, t, k);
}

// Indexed by [useTex][depth in use][format], the last with the value of the target format itself.
static const WalkFn kSseGeneralWalks[3][2][2] = {
    { { walkSseG<0, 0, 0>, walkSseG<0, 0, 1> }, { walkSseG<0, 1, 0>, walkSseG<0, 1, 1> } },
    { { walkSseG<1, 0, 0>, walkSseG<1, 0, 1> }, { walkSseG<1, 1, 0>, walkSseG<1, 1, 1> } },
    { { walkSseG<2, 0, 0>, walkSseG<2, 0, 1> }, { walkSseG<2, 1, 0>, walkSseG<2, 1, 1> } },
};

#endif

#if RASTER_AVX2

// Turns AVX2 on for single functions, so the rest of the code still runs on processors without it.
// Such functions may be entered only through the walkers, which makeCtx picks after
// raster_SetSimdLevel has found the feature.
#define RASTER_AVX [[gnu::target("avx2")]] static inline

RASTER_AVX __m256i ramp8(u32 d)
{
    return _mm256_mullo_epi32(_mm256_set1_epi32((int)d), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

RASTER_AVX __m256i div255x16(__m256i x)
{
    // The same identity as div255x8, for sixteen lanes.
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

RASTER_AVX __m256i lerpx16(__m256i a, __m256i b, __m256i ia, __m256i fb)
{
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, ia), _mm256_mullo_epi16(b, fb)), 8);
}

// Each lane's alpha (its high 16-bit half) in both halves.
RASTER_AVX __m256i alphaWords()
{
    // Within each 128-bit half the shuffle copies bytes 2 and 3 of each pixel over bytes 0 and 1,
    // so the alpha word fills both halves of the lane.
    return _mm256_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15, 2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10,
                            11, 14, 15, 14, 15);
}

// The unpack instructions work inside 128-bit halves. Loading pixel i low and pixel i + 4 high
// makes the transposed result come out in pixel order without a further permutation.
RASTER_AVX __m256i loadQuads(const u32* a, const u32* b)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128((const __m128i*)a)),
                                   _mm_loadu_si128((const __m128i*)b), 1);
}

// Eight texels at (U, V) in 16.16: fetched (TEX 1) or bilinearly filtered (TEX 2), as the red-blue and
// alpha-green halves of 16-bit lanes.
template <int TEX>
RASTER_AVX void fetchAvx(const u32* tex, __m256i U, __m256i V, __m256i wMask, __m256i hMask, __m128i shift,
                         __m256i& rbT, __m256i& agT)
{
    const __m256i lowMask = _mm256_set1_epi32(0x00FF00FF);
    const __m256i w256 = _mm256_set1_epi32(0x01000100);
    alignas(32) u32 idx[8];
    __m256i xi = _mm256_and_si256(_mm256_srai_epi32(U, 16), wMask);
    __m256i yi = _mm256_and_si256(_mm256_srai_epi32(V, 16), hMask);
    __m256i at = _mm256_add_epi32(_mm256_add_epi32(_mm256_sll_epi32(yi, shift), yi), xi);
    if (TEX == 1) {
        // The scale of 8 steps over whole pairs, so the element index needs no doubling.
        __m256i t = _mm256_i32gather_epi32((const int*)tex, at, 8);
        rbT = _mm256_and_si256(t, lowMask);
        agT = _mm256_srli_epi16(t, 8);
    } else {
        // Byte offsets (a copy is far below 4 GiB): each load is one address.
        _mm256_store_si256((__m256i*)idx, _mm256_slli_epi32(at, 3));
        // Each 16-byte load: top-left, bottom-left, top-right, bottom-right; lane 0 holds pixels
        // 0..3, lane 1 pixels 4..7.
        auto at2 = [&](int i) { return (const u32*)((const u8*)tex + idx[i]); };
        __m256i q0 = loadQuads(at2(0), at2(4)), q1 = loadQuads(at2(1), at2(5));
        __m256i q2 = loadQuads(at2(2), at2(6)), q3 = loadQuads(at2(3), at2(7));
        __m256i lo01 = _mm256_unpacklo_epi32(q0, q1), hi01 = _mm256_unpackhi_epi32(q0, q1);
        __m256i lo23 = _mm256_unpacklo_epi32(q2, q3), hi23 = _mm256_unpackhi_epi32(q2, q3);
        __m256i t00 = _mm256_unpacklo_epi64(lo01, lo23), t10 = _mm256_unpackhi_epi64(lo01, lo23);
        __m256i t01 = _mm256_unpacklo_epi64(hi01, hi23), t11 = _mm256_unpackhi_epi64(hi01, hi23);
        // The weights (bits 8..15 of u and v) in both 16-bit halves of each lane.
        const __m256i weight =
            _mm256_setr_epi8(1, -128, 1, -128, 5, -128, 5, -128, 9, -128, 9, -128, 13, -128, 13, -128, 1, -128, 1, -128,
                             5, -128, 5, -128, 9, -128, 9, -128, 13, -128, 13, -128);
        // The shuffle takes byte 1 of each coordinate, its fraction's top eight bits, and puts it
        // in both 16-bit halves; an index of -128 writes a zero byte.
        __m256i fx = _mm256_shuffle_epi8(U, weight), fy = _mm256_shuffle_epi8(V, weight);
        __m256i ifx = _mm256_sub_epi16(w256, fx), ify = _mm256_sub_epi16(w256, fy);
        __m256i topRb = lerpx16(_mm256_and_si256(t00, lowMask), _mm256_and_si256(t01, lowMask), ifx, fx);
        __m256i topAg = lerpx16(_mm256_srli_epi16(t00, 8), _mm256_srli_epi16(t01, 8), ifx, fx);
        __m256i botRb = lerpx16(_mm256_and_si256(t10, lowMask), _mm256_and_si256(t11, lowMask), ifx, fx);
        __m256i botAg = lerpx16(_mm256_srli_epi16(t10, 8), _mm256_srli_epi16(t11, 8), ifx, fx);
        rbT = lerpx16(topRb, botRb, ify, fy);
        agT = lerpx16(topAg, botAg, ify, fy);
    }
}

// The rows of a triangle for the AVX2 loops: the attributes at x = 0 stay in vectors stepped a row at a
// time, and a span starts from them plus its first column times the steps.
template <class K>
RASTER_AVX void vectorRows(const Ctx& c, const typename K::Consts& k, const TriWalk& t)
{
    // Finds the columns as walkRows does, with the same edges and clipping, but keeps the row
    // attributes in vectors with the lane offsets already added. That saves loading them into
    // vectors again for each row.
    Edge longE, shortE;
    edgeInit(&longE, t.X[0], t.Y[0], t.X[2], t.Y[2], t.yTop);
    int lower = t.yTop >= t.yMid;
    if (lower)
        edgeInit(&shortE, t.X[1], t.Y[1], t.X[2], t.Y[2], t.yTop);
    else
        edgeInit(&shortE, t.X[0], t.Y[0], t.X[1], t.Y[1], t.yTop);
    const Attr &rb = t.rowBase, &d = t.d;
    __m256i R = _mm256_add_epi32(_mm256_set1_epi32((int)rb.r), k.rampR);
    __m256i G = _mm256_add_epi32(_mm256_set1_epi32((int)rb.g), k.rampG);
    __m256i B = _mm256_add_epi32(_mm256_set1_epi32((int)rb.b), k.rampB);
    __m256i A = _mm256_add_epi32(_mm256_set1_epi32((int)rb.a), k.rampA);
    __m256i U = _mm256_add_epi32(_mm256_set1_epi32((int)rb.u), k.rampU);
    __m256i V = _mm256_add_epi32(_mm256_set1_epi32((int)rb.v), k.rampV);
    __m256i Z = _mm256_add_epi32(_mm256_set1_epi32((int)(u32)rb.z), k.rampZ);
    const __m256i dR = _mm256_set1_epi32((int)d.r), dG = _mm256_set1_epi32((int)d.g);
    const __m256i dB = _mm256_set1_epi32((int)d.b), dA = _mm256_set1_epi32((int)d.a);
    const __m256i dU = _mm256_set1_epi32((int)d.u), dV = _mm256_set1_epi32((int)d.v);
    const __m256i dZ = _mm256_set1_epi32((int)(u32)d.z);
    for (int y = t.yTop; y < t.yBot; y++) {
        if (!lower && y >= t.yMid) {
            lower = 1;
            edgeInit(&shortE, t.X[1], t.Y[1], t.X[2], t.Y[2], y);
        }
        i64 xl = t.longLeft ? longE.q : shortE.q, xr = t.longLeft ? shortE.q : longE.q;
        if (xl < c.clipX0) xl = c.clipX0;
        if (xr > c.clipX1) xr = c.clipX1;
        if (xl < xr) {
            // Multiplying the steps by the first column keeps the low 32 bits, the same result as
            // the scalar product in walkRows. K::spanAt gets the values of its first eight pixels.
            const __m256i X = _mm256_set1_epi32((int)xl);
            K::spanAt(c, k, y, (int)xl, (int)xr, _mm256_add_epi32(R, _mm256_mullo_epi32(X, dR)),
                      _mm256_add_epi32(G, _mm256_mullo_epi32(X, dG)), _mm256_add_epi32(B, _mm256_mullo_epi32(X, dB)),
                      _mm256_add_epi32(A, _mm256_mullo_epi32(X, dA)), _mm256_add_epi32(U, _mm256_mullo_epi32(X, dU)),
                      _mm256_add_epi32(V, _mm256_mullo_epi32(X, dV)),
                      K::USES_Z ? _mm256_add_epi32(Z, _mm256_mullo_epi32(X, dZ)) : Z);
        }
        // Both edges and the vectors move on whether or not the row had pixels.
        edgeStep(&longE);
        edgeStep(&shortE);
        R = _mm256_add_epi32(R, k.dyR);
        G = _mm256_add_epi32(G, k.dyG);
        B = _mm256_add_epi32(B, k.dyB);
        A = _mm256_add_epi32(A, k.dyA);
        U = _mm256_add_epi32(U, k.dyU);
        V = _mm256_add_epi32(V, k.dyV);
        if (K::USES_Z) Z = _mm256_add_epi32(Z, k.dyZ);
    }
}

template <int TEX, int BLEND>
struct AvxK {
    static constexpr int USES_Z = 0;
    struct Consts {
        __m256i rampR, rampG, rampB, rampA, rampU, rampV;
        __m256i R8, G8, B8, A8, U8, V8;
        __m256i dyR, dyG, dyB, dyA, dyU, dyV;
        __m256i rampZ, dyZ;   // unused: no depth
        __m256i wMask, hMask;
        __m128i shift;
    };
    // Also sets up the row steps and the texture masks, since the vectors are stepped from row to
    // row and not reloaded. The depth members are zeroed because vectorRows reads them for each K.
    RASTER_AVX void prepare(const Ctx& c, const TriWalk& t, Consts* k)
    {
        const Attr &d = t.d, &dy = t.dy;
        k->rampR = ramp8(d.r);
        k->rampG = ramp8(d.g);
        k->rampB = ramp8(d.b);
        k->rampA = ramp8(d.a);
        k->rampU = ramp8(d.u);
        k->rampV = ramp8(d.v);
        k->R8 = _mm256_set1_epi32((int)(8 * d.r));
        k->G8 = _mm256_set1_epi32((int)(8 * d.g));
        k->B8 = _mm256_set1_epi32((int)(8 * d.b));
        k->A8 = _mm256_set1_epi32((int)(8 * d.a));
        k->U8 = _mm256_set1_epi32((int)(8 * d.u));
        k->V8 = _mm256_set1_epi32((int)(8 * d.v));
        k->dyR = _mm256_set1_epi32((int)dy.r);
        k->dyG = _mm256_set1_epi32((int)dy.g);
        k->dyB = _mm256_set1_epi32((int)dy.b);
        k->dyA = _mm256_set1_epi32((int)dy.a);
        k->dyU = _mm256_set1_epi32((int)dy.u);
        k->dyV = _mm256_set1_epi32((int)dy.v);
        k->rampZ = k->dyZ = _mm256_setzero_si256();
        k->wMask = _mm256_set1_epi32(c.texWMask);
        k->hMask = _mm256_set1_epi32(c.texHMask);
        k->shift = _mm_cvtsi32_si128(c.texWShift);
    }
    // Eight pixels at dst. Mode 0: all eight drawn; 1: the lanes in `keep`, all eight inside the
    // row (the others are written back unchanged); 2: the lanes in `keep` at the row's end.
    RASTER_AVX void group(const Consts& k, const u32* tex, u32* dst, __m256i R, __m256i G, __m256i B, __m256i A,
                          __m256i U, __m256i V, __m256i keep, int mode)
    {
        // Takes the odd 16-bit words from R and the even ones from the shifted blue, giving blue
        // and red integer parts in one register without a separate mask.
        __m256i rbS = _mm256_blend_epi16(_mm256_srli_epi32(B, 16), R, 0xAA);
        __m256i agS = _mm256_blend_epi16(_mm256_srli_epi32(G, 16), A, 0xAA);
        if (TEX) {
            __m256i rbT, agT;
            fetchAvx<TEX>(tex, U, V, k.wMask, k.hMask, k.shift, rbT, agT);
            rbS = div255x16(_mm256_mullo_epi16(rbT, rbS));
            agS = div255x16(_mm256_mullo_epi16(agT, agS));
        }
        __m256i dpx =
            mode == 2 ? _mm256_maskload_epi32((const int*)dst, keep) : _mm256_loadu_si256((const __m256i*)dst);
        __m256i o;
        if (BLEND == rbl_ONE_ZERO) {
            o = _mm256_or_si256(rbS, _mm256_slli_epi16(agS, 8));
        } else if (BLEND == rbl_ONE_ONE) {
            o = _mm256_adds_epu8(_mm256_or_si256(rbS, _mm256_slli_epi16(agS, 8)), dpx);
        } else {
            const __m256i lowMask = _mm256_set1_epi32(0x00FF00FF);
            __m256i sa = _mm256_shuffle_epi8(agS, alphaWords());
            __m256i isa = _mm256_sub_epi16(_mm256_set1_epi16(255), sa);
            __m256i rbD = _mm256_and_si256(dpx, lowMask), agD = _mm256_srli_epi16(dpx, 8);
            __m256i rb = div255x16(_mm256_add_epi16(_mm256_mullo_epi16(rbS, sa), _mm256_mullo_epi16(rbD, isa)));
            __m256i ag = div255x16(_mm256_add_epi16(_mm256_mullo_epi16(agS, sa), _mm256_mullo_epi16(agD, isa)));
            o = _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8));
        }
        // Mode 0 can store blindly. Mode 1 stores eight pixels, with the unselected ones as they
        // were read, which needs room on the row. Mode 2 touches the selected lanes only, so it
        // may run at the very end of a row.
        if (mode == 0)
            _mm256_storeu_si256((__m256i*)dst, o);
        else if (mode == 1)
            _mm256_storeu_si256((__m256i*)dst, _mm256_blendv_epi8(dpx, o, keep));
        else
            _mm256_maskstore_epi32((int*)dst, keep, o);
    }
    // The span from x0 with the attribute vectors of its first group.
    RASTER_AVX void spanAt(const Ctx& c, const Consts& k, int y, int x0, int x1, __m256i R, __m256i G, __m256i B,
                           __m256i A, __m256i U, __m256i V, __m256i)
    {
        u32* dst = (u32*)(c.pixels + (ptrdiff_t)y * c.pitch) + x0;
        int n = x1 - x0;
        const u32* tex = c.tex;
        // The loop leaves between one and eight pixels, so the code below always has a last group
        // to draw.
        for (; n > 8; n -= 8, dst += 8) {
            // In mode 0 the mask is not looked at; R merely fills the parameter.
            group(k, tex, dst, R, G, B, A, U, V, R, 0);
            R = _mm256_add_epi32(R, k.R8);
            G = _mm256_add_epi32(G, k.G8);
            B = _mm256_add_epi32(B, k.B8);
            A = _mm256_add_epi32(A, k.A8);
            U = _mm256_add_epi32(U, k.U8);
            V = _mm256_add_epi32(V, k.V8);
        }
        // A partial group reads and writes back the row's next pixels unchanged; only at the
        // row's end does it need the (slower) masked moves.
        if (n == 8) {
            group(k, tex, dst, R, G, B, A, U, V, R, 0);
        } else {
            __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
            // x1 - n is the first column of this last group. If eight pixels from there still fit
            // the target's width the faster blend is used, otherwise the masked moves.
            group(k, tex, dst, R, G, B, A, U, V, keep, x1 - n + 8 <= c.width ? 1 : 2);
        }
    }
    // A triangle at most 16 columns wide: every row is drawn through one window of two groups fixed
    // at its left edge, whose attributes step down by one row at a time.
    RASTER_AVX void small(const Ctx& c, const Consts& k, const TriWalk& t)
    {
        // Avoids a fresh multiplication for most rows: the group position stays fixed and only the
        // masks follow the edges.
        Edge longE, shortE;
        edgeInit(&longE, t.X[0], t.Y[0], t.X[2], t.Y[2], t.yTop);
        int lower = t.yTop >= t.yMid;
        if (lower)
            edgeInit(&shortE, t.X[1], t.Y[1], t.X[2], t.Y[2], t.yTop);
        else
            edgeInit(&shortE, t.X[0], t.Y[0], t.X[1], t.Y[1], t.yTop);
        // Near the right border the window is moved left so that its 16 pixels stay on the row.
        // With a width of 640 and xLeft 630, bx becomes 624 and the window still covers each
        // column up to 639. The caller has checked that the target is at least 16 wide, so bx is
        // not negative.
        int bx = t.xLeft;
        if (bx > c.width - 16) bx = c.width - 16;
        const u32 xs = (u32)bx;
        const Attr &rb = t.rowBase, &d = t.d;
        __m256i R = _mm256_add_epi32(_mm256_set1_epi32((int)(rb.r + xs * d.r)), k.rampR);
        __m256i G = _mm256_add_epi32(_mm256_set1_epi32((int)(rb.g + xs * d.g)), k.rampG);
        __m256i B = _mm256_add_epi32(_mm256_set1_epi32((int)(rb.b + xs * d.b)), k.rampB);
        __m256i A = _mm256_add_epi32(_mm256_set1_epi32((int)(rb.a + xs * d.a)), k.rampA);
        __m256i U = _mm256_add_epi32(_mm256_set1_epi32((int)(rb.u + xs * d.u)), k.rampU);
        __m256i V = _mm256_add_epi32(_mm256_set1_epi32((int)(rb.v + xs * d.v)), k.rampV);
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i lane8 = _mm256_setr_epi32(8, 9, 10, 11, 12, 13, 14, 15);
        const __m256i dR = _mm256_set1_epi32((int)d.r), dG = _mm256_set1_epi32((int)d.g);
        const __m256i dB = _mm256_set1_epi32((int)d.b), dA = _mm256_set1_epi32((int)d.a);
        const __m256i dU = _mm256_set1_epi32((int)d.u), dV = _mm256_set1_epi32((int)d.v);
        const u32* tex = c.tex;
        u8* row = c.pixels + (ptrdiff_t)t.yTop * c.pitch;
        for (int y = t.yTop; y < t.yBot; y++, row += c.pitch) {
            if (!lower && y >= t.yMid) {
                lower = 1;
                edgeInit(&shortE, t.X[1], t.Y[1], t.X[2], t.Y[2], y);
            }
            i64 xl = t.longLeft ? longE.q : shortE.q, xr = t.longLeft ? shortE.q : longE.q;
            if (xl < c.clipX0) xl = c.clipX0;
            if (xr > c.clipX1) xr = c.clipX1;
            if (xl < xr) {
                u32* dst = (u32*)row + bx;
                // The row's span relative to the window, both between 0 and 16 for a non-empty
                // row.
                const int lo = (int)xl - bx, hi = (int)xr - bx;
                // True for a span of at most eight pixels that crosses the window's middle and has
                // room for a full group at its own start. lo = 5 and hi = 11 then needs one group
                // instead of two.
                if (lo < 8 && hi > 8 && hi - lo <= 8 && xl + 8 <= c.width) {
                    // A short row across the window's middle: one group from its first column.
                    const __m256i X = _mm256_set1_epi32(lo);
                    __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(hi - lo), lane);
                    group(
                        k, tex, dst + lo, _mm256_add_epi32(R, _mm256_mullo_epi32(X, dR)),
                        _mm256_add_epi32(G, _mm256_mullo_epi32(X, dG)), _mm256_add_epi32(B, _mm256_mullo_epi32(X, dB)),
                        _mm256_add_epi32(A, _mm256_mullo_epi32(X, dA)), _mm256_add_epi32(U, _mm256_mullo_epi32(X, dU)),
                        _mm256_add_epi32(V, _mm256_mullo_epi32(X, dV)), keep, 1);
                } else {
                    // Lanes from lo to hi - 1 are selected. One is taken from lo because only a
                    // strict compare is available.
                    const __m256i from = _mm256_set1_epi32(lo - 1), to = _mm256_set1_epi32(hi);
                    if (lo < 8) {
                        __m256i keep = _mm256_and_si256(_mm256_cmpgt_epi32(lane, from), _mm256_cmpgt_epi32(to, lane));
                        group(k, tex, dst, R, G, B, A, U, V, keep, 1);
                    }
                    // The right half reuses the same two limits with lane numbers 8 to 15, and its
                    // attributes are one group step further. A span that starts in the right half
                    // skips the first group altogether.
                    if (hi > 8) {
                        __m256i keep = _mm256_and_si256(_mm256_cmpgt_epi32(lane8, from), _mm256_cmpgt_epi32(to, lane8));
                        group(k, tex, dst + 8, _mm256_add_epi32(R, k.R8), _mm256_add_epi32(G, k.G8),
                              _mm256_add_epi32(B, k.B8), _mm256_add_epi32(A, k.A8), _mm256_add_epi32(U, k.U8),
                              _mm256_add_epi32(V, k.V8), keep, 1);
                    }
                }
            }
            edgeStep(&longE);
            edgeStep(&shortE);
            // The window does not move sideways, so adding the row step is all that is needed.
            R = _mm256_add_epi32(R, k.dyR);
            G = _mm256_add_epi32(G, k.dyG);
            B = _mm256_add_epi32(B, k.dyB);
            A = _mm256_add_epi32(A, k.dyA);
            U = _mm256_add_epi32(U, k.dyU);
            V = _mm256_add_epi32(V, k.dyV);
        }
    }
};

// Narrow triangles take the fixed-window path, which needs a target at least 16 pixels wide; the
// rest go row by row. Both give the same pixels, as each computes an attribute as base plus column
// and row steps modulo 2^32.
template <int TEX, int BLEND>
[[gnu::target("avx2"), gnu::flatten]] static void walkAvx(const Ctx& c, TriWalk& t)
{
    typename AvxK<TEX, BLEND>::Consts k;
    AvxK<TEX, BLEND>::prepare(c, t, &k);
    if (t.xRight - t.xLeft <= 16 && c.width >= 16)
        AvxK<TEX, BLEND>::small(c, k, t);
    else
        vectorRows<AvxK<TEX, BLEND>>(c, k, t);
}

static const WalkFn kAvxWalks[3][3] = {
    { walkAvx<0, 0>, walkAvx<0, 1>, walkAvx<0, 2> },
    { walkAvx<1, 0>, walkAvx<1, 1>, walkAvx<1, 2> },
    { walkAvx<2, 0>, walkAvx<2, 1>, walkAvx<2, 2> },
};

// Every other state on the 32- and 16-bit targets, with or without depth: the stage operations,
// alpha test and colour key become lane masks; depth needs the triangle's z inside 0..1 (so that
// 32-bit lanes hold it without clamping).
template <int TEX, int HASZ, int FMT>
struct AvxG {
    // With HASZ 0 the row walker leaves Z as it is and the span neither reads nor writes depth.
    static constexpr int USES_Z = HASZ;
    struct Consts {
        __m256i rampR, rampG, rampB, rampA, rampU, rampV, rampZ;
        __m256i R8, G8, B8, A8, U8, V8, Z8;
        __m256i dyR, dyG, dyB, dyA, dyU, dyV, dyZ;
    };
    // Depth steps are cut to 32 bits like the other attributes; the check of z in drawTriangle
    // makes that enough.
    RASTER_AVX void prepare(const Attr& d, const Attr& dy, Consts* k)
    {
        k->dyR = _mm256_set1_epi32((int)dy.r);
        k->dyG = _mm256_set1_epi32((int)dy.g);
        k->dyB = _mm256_set1_epi32((int)dy.b);
        k->dyA = _mm256_set1_epi32((int)dy.a);
        k->dyU = _mm256_set1_epi32((int)dy.u);
        k->dyV = _mm256_set1_epi32((int)dy.v);
        k->dyZ = _mm256_set1_epi32((int)(u32)dy.z);
        k->rampR = ramp8(d.r);
        k->rampG = ramp8(d.g);
        k->rampB = ramp8(d.b);
        k->rampA = ramp8(d.a);
        k->rampU = ramp8(d.u);
        k->rampV = ramp8(d.v);
        k->rampZ = ramp8((u32)d.z);
        k->R8 = _mm256_set1_epi32((int)(8 * d.r));
        k->G8 = _mm256_set1_epi32((int)(8 * d.g));
        k->B8 = _mm256_set1_epi32((int)(8 * d.b));
        k->A8 = _mm256_set1_epi32((int)(8 * d.a));
        k->U8 = _mm256_set1_epi32((int)(8 * d.u));
        k->V8 = _mm256_set1_epi32((int)(8 * d.v));
        k->Z8 = _mm256_set1_epi32((int)(8 * (u32)d.z));
    }
    // The eight-pixel counterpart of SseG::span, with the same order of tests and the same use of
    // `pass`. A change to one has to be made in the other and in ZmmG, or pixels would depend on
    // the processor.
    RASTER_AVX void spanAt(const Ctx& c, const Consts& k, int y, int x0, int x1, __m256i R, __m256i G, __m256i B,
                           __m256i A, __m256i U, __m256i V, __m256i Z)
    {
        u8* row = c.pixels + (ptrdiff_t)y * c.pitch;
        u16* zrow = HASZ ? (u16*)(c.depth + (ptrdiff_t)y * c.depthPitch) : nullptr;
        int n = x1 - x0;
        const __m256i lowMask = _mm256_set1_epi32(0x00FF00FF);
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i wMask = _mm256_set1_epi32(c.texWMask), hMask = _mm256_set1_epi32(c.texHMask);
        const __m256i byteMask = _mm256_set1_epi32(255);
        const __m128i shift = _mm_cvtsi32_si128(c.texWShift);
        const __m256i cMod = _mm256_set1_epi32((int)c.selRb[0]), cTex = _mm256_set1_epi32((int)c.selRb[1]);
        const __m256i cDif = _mm256_set1_epi32((int)c.selRb[2]);
        const __m256i aMod = _mm256_set1_epi32((int)c.selAg[0]), aTex = _mm256_set1_epi32((int)c.selAg[1]);
        const __m256i aDif = _mm256_set1_epi32((int)c.selAg[2]);
        const __m256i ref = _mm256_set1_epi32((int)c.alphaRef - 1), half = _mm256_set1_epi32(127);
        const __m256i c255 = _mm256_set1_epi16(255);
        const int zTest = c.zTest, zWrite = c.zWrite, alphaTest = c.alphaTest, keyTest = c.keyTest;
        const int blend = c.blend;
        __m256i dither5 = _mm256_setzero_si256(), dither6 = _mm256_setzero_si256();
        if (FMT == rtg_RGB565 && c.dither) {
            const u8* b = kBayer[y & 3];
            // The four-column pattern is written twice, and since a group is eight columns wide it
            // holds for the whole span.
            int s = x0 & 3;
            __m256i d = _mm256_setr_epi32(b[s], b[(s + 1) & 3], b[(s + 2) & 3], b[(s + 3) & 3], b[s], b[(s + 1) & 3],
                                          b[(s + 2) & 3], b[(s + 3) & 3]);
            dither5 = _mm256_srli_epi32(d, 1);
            dither6 = _mm256_srli_epi32(d, 2);
        }
        const u32* tex = c.tex;
        alignas(32) u32 tmpPx[8];
        alignas(32) u16 tmpZ[8];
        int x = x0;
        while (n > 0) {
            // A partial group works on copies unless the row has room for eight pixels.
            const int whole = n >= 8 || x + 8 <= c.width;
            u32* px32 = (u32*)row + x;
            u16* px16 = (u16*)row + x;
            u16* pz = HASZ ? zrow + x : nullptr;
            if (!whole) {
                std::memset(tmpPx, 0, sizeof tmpPx);
                std::memset(tmpZ, 0, sizeof tmpZ);
                if (FMT == rtg_XRGB8888) {
                    std::memcpy(tmpPx, px32, (size_t)n * 4);
                    px32 = tmpPx;
                } else {
                    std::memcpy(tmpPx, px16, (size_t)n * 2);
                    px16 = (u16*)tmpPx;
                }
                if (HASZ) {
                    std::memcpy(tmpZ, pz, (size_t)n * 2);
                    pz = tmpZ;
                }
            }
            __m256i pass = n >= 8 ? _mm256_set1_epi32(-1) : _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane);
            __m256i zi = _mm256_setzero_si256(), zb = _mm256_setzero_si256();
            if (HASZ) {
                zi = _mm256_srli_epi32(Z, 16);
                // Reads eight 16-bit depths and widens them. When the row has no room for eight,
                // pz points to tmpZ by now.
                zb = _mm256_cvtepu16_epi32(_mm_loadu_si128((const __m128i*)pz));
                if (zTest) pass = _mm256_andnot_si256(_mm256_cmpgt_epi32(zi, zb), pass);
            }
            // Skips shading when no lane is left after the depth test.
            if (!HASZ || !_mm256_testz_si256(pass, pass)) {
                __m256i rbS = _mm256_blend_epi16(_mm256_srli_epi32(B, 16), R, 0xAA);
                __m256i agS = _mm256_blend_epi16(_mm256_srli_epi32(G, 16), A, 0xAA);
                if (TEX) {
                    __m256i rbT, agT;
                    fetchAvx<TEX>(tex, U, V, wMask, hMask, shift, rbT, agT);
                    // agT has alpha in the high half of each lane, so the shift isolates it for a
                    // 32-bit compare.
                    if (keyTest) pass = _mm256_and_si256(pass, _mm256_cmpgt_epi32(_mm256_srli_epi32(agT, 16), half));
                    __m256i modRb = div255x16(_mm256_mullo_epi16(rbT, rbS));
                    __m256i modAg = div255x16(_mm256_mullo_epi16(agT, agS));
                    rbS = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(modRb, cMod), _mm256_and_si256(rbT, cTex)),
                                          _mm256_and_si256(rbS, cDif));
                    agS = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(modAg, aMod), _mm256_and_si256(agT, aTex)),
                                          _mm256_and_si256(agS, aDif));
                }
                if (alphaTest) pass = _mm256_and_si256(pass, _mm256_cmpgt_epi32(_mm256_srli_epi32(agS, 16), ref));
                // The destination as blue/red and green/alpha lanes.
                __m256i dpx, rbD, agD;
                if (FMT == rtg_XRGB8888) {
                    dpx = _mm256_loadu_si256((const __m256i*)px32);
                    rbD = _mm256_and_si256(dpx, lowMask);
                    agD = _mm256_srli_epi16(dpx, 8);
                } else {
                    dpx = _mm256_cvtepu16_epi32(_mm_loadu_si128((const __m128i*)px16));
                    rbD = agD = dpx;
                }
                // Opaque pixels do not read the 16-bit destination's colours.
                if (FMT == rtg_RGB565 && blend != rbl_ONE_ZERO) {
                    __m256i b5 = _mm256_and_si256(dpx, _mm256_set1_epi32(31));
                    __m256i g6 = _mm256_and_si256(_mm256_srli_epi32(dpx, 5), _mm256_set1_epi32(63));
                    __m256i r5 = _mm256_srli_epi32(dpx, 11);
                    __m256i b8 = _mm256_or_si256(_mm256_slli_epi32(b5, 3), _mm256_srli_epi32(b5, 2));
                    __m256i g8 = _mm256_or_si256(_mm256_slli_epi32(g6, 2), _mm256_srli_epi32(g6, 4));
                    __m256i r8 = _mm256_or_si256(_mm256_slli_epi32(r5, 3), _mm256_srli_epi32(r5, 2));
                    rbD = _mm256_or_si256(b8, _mm256_slli_epi32(r8, 16));
                    // The 16-bit target stores no alpha; 255 is put in its place, as from565 does.
                    agD = _mm256_or_si256(g8, _mm256_set1_epi32(0x00FF0000));
                }
                // The blend pair is a run-time choice here: one branch per group of 8 pixels.
                __m256i rb, ag;
                if (blend == rbl_ONE_ZERO) {
                    rb = rbS;
                    ag = agS;
                } else if (blend == rbl_SRCALPHA_INVSRCALPHA) {
                    __m256i sa = _mm256_shuffle_epi8(agS, alphaWords());
                    __m256i isa = _mm256_sub_epi16(c255, sa);
                    rb = div255x16(_mm256_add_epi16(_mm256_mullo_epi16(rbS, sa), _mm256_mullo_epi16(rbD, isa)));
                    ag = div255x16(_mm256_add_epi16(_mm256_mullo_epi16(agS, sa), _mm256_mullo_epi16(agD, isa)));
                } else if (blend == rbl_ONE_ONE) {
                    rb = _mm256_min_epu16(_mm256_add_epi16(rbS, rbD), c255);
                    ag = _mm256_min_epu16(_mm256_add_epi16(agS, agD), c255);
                } else if (blend == rbl_ZERO_INVSRCCOLOR) {
                    rb = div255x16(_mm256_mullo_epi16(rbD, _mm256_sub_epi16(c255, rbS)));
                    ag = div255x16(_mm256_mullo_epi16(agD, _mm256_sub_epi16(c255, agS)));
                } else {
                    rb = div255x16(_mm256_mullo_epi16(rbD, rbS));
                    ag = div255x16(_mm256_mullo_epi16(agD, agS));
                }
                if (FMT == rtg_XRGB8888) {
                    // The channel pairs are put back together: green and alpha move up one byte
                    // and fill the gaps between blue and red.
                    __m256i o = _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8));
                    _mm256_storeu_si256((__m256i*)px32, _mm256_blendv_epi8(dpx, o, pass));
                } else {
                    __m256i r = _mm256_srli_epi32(rb, 16);
                    __m256i g = _mm256_and_si256(ag, _mm256_set1_epi32(0xFFFF));
                    __m256i b = _mm256_and_si256(rb, _mm256_set1_epi32(0xFFFF));
                    if (c.dither) {
                        r = _mm256_min_epi32(_mm256_add_epi32(r, dither5), byteMask);
                        g = _mm256_min_epi32(_mm256_add_epi32(g, dither6), byteMask);
                        b = _mm256_min_epi32(_mm256_add_epi32(b, dither5), byteMask);
                    }
                    __m256i o = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(_mm256_srli_epi32(r, 3), 11),
                                                                _mm256_slli_epi32(_mm256_srli_epi32(g, 2), 5)),
                                                _mm256_srli_epi32(b, 3));
                    o = _mm256_blendv_epi8(dpx, o, pass);
                    // The pack works inside each 128-bit half, leaving the quarters in the order A
                    // A B B. The permutation brings A and B together in the low half, so all eight
                    // pixels can be stored in order.
                    __m256i p16 = _mm256_permute4x64_epi64(_mm256_packus_epi32(o, o), _MM_SHUFFLE(3, 1, 2, 0));
                    _mm_storeu_si128((__m128i*)px16, _mm256_castsi256_si128(p16));
                }
                if (HASZ && zWrite) {
                    // Lanes that failed keep the depth read earlier, so writing all eight back
                    // leaves them unchanged.
                    __m256i nz = _mm256_blendv_epi8(zb, zi, pass);
                    __m256i p16 = _mm256_permute4x64_epi64(_mm256_packus_epi32(nz, nz), _MM_SHUFFLE(3, 1, 2, 0));
                    _mm_storeu_si128((__m128i*)pz, _mm256_castsi256_si128(p16));
                }
            }
            if (!whole) {
                if (FMT == rtg_XRGB8888)
                    std::memcpy((u32*)row + x, tmpPx, (size_t)n * 4);
                else
                    std::memcpy((u16*)row + x, tmpPx, (size_t)n * 2);
                if (HASZ) std::memcpy(zrow + x, tmpZ, (size_t)n * 2);
            }
            // The last group ends the loop before the attributes are stepped.
            if (n <= 8) break;
            x += 8;
            n -= 8;
            R = _mm256_add_epi32(R, k.R8);
            G = _mm256_add_epi32(G, k.G8);
            B = _mm256_add_epi32(B, k.B8);
            A = _mm256_add_epi32(A, k.A8);
            U = _mm256_add_epi32(U, k.U8);
            V = _mm256_add_epi32(V, k.V8);
            if (HASZ) Z = _mm256_add_epi32(Z, k.Z8);
        }
    }
};

template <int TEX, int HASZ, int FMT>
[[gnu::target("avx2"), gnu::flatten]] static void walkAvxG(const Ctx& c, TriWalk& t)
{
    typename AvxG<TEX, HASZ, FMT>::Consts k;
    AvxG<TEX, HASZ, FMT>::prepare(t.d, t.dy, &k);
    vectorRows<AvxG<TEX, HASZ, FMT>>(c, k, t);
}

static const WalkFn kAvxGeneralWalks[3][2][2] = {
    { { walkAvxG<0, 0, 0>, walkAvxG<0, 0, 1> }, { walkAvxG<0, 1, 0>, walkAvxG<0, 1, 1> } },
    { { walkAvxG<1, 0, 0>, walkAvxG<1, 0, 1> }, { walkAvxG<1, 1, 0>, walkAvxG<1, 1, 1> } },
    { { walkAvxG<2, 0, 0>, walkAvxG<2, 0, 1> }, { walkAvxG<2, 1, 0>, walkAvxG<2, 1, 1> } },
};

// GCC 12's AVX-512 intrinsics start their results from a deliberately undefined register.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Both loop families on AVX-512's full registers: sixteen pixels a group, the lanes outside a row
// masked off (masked moves never touch the pixels of masked lanes, so no group needs a copy).
#define RASTER_AVX512 "avx2,avx512f,avx512vl,avx512bw,avx512dq"
// The target list has to cover the features the walkers use, and raster_SetSimdLevel tests for
// each of them before it allows level 3.
#define RASTER_ZMM    [[gnu::target(RASTER_AVX512)]] static inline

RASTER_ZMM __m512i div255x32(__m512i x)
{
    return _mm512_mulhi_epu16(_mm512_add_epi16(x, _mm512_set1_epi16(128)), _mm512_set1_epi16(257));
}

RASTER_ZMM __m512i lerpx32(__m512i a, __m512i b, __m512i ia, __m512i fb)
{
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(a, ia), _mm512_mullo_epi16(b, fb)), 8);
}

// The texel quads (top-left, bottom-left, top-right, bottom-right) of pixels k, k + 4, k + 8 and k + 12
// as the four 128-bit lanes.
RASTER_ZMM __m512i loadQuads4(const u8* tex, const u32* at)
{
    // The caller passes idx + k, so entries 0, 4, 8 and 12 from there are the pixels wanted. The
    // entries are byte offsets, hence the byte pointer.
    __m512i q = _mm512_castsi128_si512(_mm_loadu_si128((const __m128i*)(tex + at[0])));
    q = _mm512_inserti32x4(q, _mm_loadu_si128((const __m128i*)(tex + at[4])), 1);
    q = _mm512_inserti32x4(q, _mm_loadu_si128((const __m128i*)(tex + at[8])), 2);
    return _mm512_inserti32x4(q, _mm_loadu_si128((const __m128i*)(tex + at[12])), 3);
}

// Sixteen texels at (U, V), as fetchAvx gives eight.
template <int TEX>
RASTER_ZMM void fetchZmm(const u32* tex, __m512i U, __m512i V, __m512i wMask, __m512i hMask, __m128i shift,
                         __m512i& rbT, __m512i& agT)
{
    const __m512i lowMask = _mm512_set1_epi32(0x00FF00FF);
    __m512i xi = _mm512_and_si512(_mm512_srai_epi32(U, 16), wMask);
    __m512i yi = _mm512_and_si512(_mm512_srai_epi32(V, 16), hMask);
    // The same row length of width + 1 as in the other fetches, so it also relies on power-of-two
    // sizes.
    __m512i at = _mm512_add_epi32(_mm512_add_epi32(_mm512_sll_epi32(yi, shift), yi), xi);
    if (TEX == 1) {
        // One gather fetches the first word of each pair, the texel itself. The argument order
        // differs from the AVX2 gather: the index comes first.
        __m512i t = _mm512_i32gather_epi32(at, (const int*)tex, 8);
        rbT = _mm512_and_si512(t, lowMask);
        agT = _mm512_srli_epi16(t, 8);
        return;
    }
    // Byte offsets; 128-bit lane j of load k holds pixel 4j + k.
    alignas(64) u32 idx[16];
    _mm512_store_si512((__m512i*)idx, _mm512_slli_epi32(at, 3));
    const u8* base = (const u8*)tex;
    __m512i q0 = loadQuads4(base, idx), q1 = loadQuads4(base, idx + 1);
    __m512i q2 = loadQuads4(base, idx + 2), q3 = loadQuads4(base, idx + 3);
    // Four transpositions at once, one in each 128-bit lane. As lane j holds pixels 4j to 4j + 3,
    // the results are already in order.
    __m512i lo01 = _mm512_unpacklo_epi32(q0, q1), hi01 = _mm512_unpackhi_epi32(q0, q1);
    __m512i lo23 = _mm512_unpacklo_epi32(q2, q3), hi23 = _mm512_unpackhi_epi32(q2, q3);
    __m512i t00 = _mm512_unpacklo_epi64(lo01, lo23), t10 = _mm512_unpackhi_epi64(lo01, lo23);
    __m512i t01 = _mm512_unpacklo_epi64(hi01, hi23), t11 = _mm512_unpackhi_epi64(hi01, hi23);
    const __m512i weight =
        _mm512_broadcast_i32x4(_mm_setr_epi8(1, -128, 1, -128, 5, -128, 5, -128, 9, -128, 9, -128, 13, -128, 13, -128));
    const __m512i w256 = _mm512_set1_epi32(0x01000100);
    __m512i fx = _mm512_shuffle_epi8(U, weight), fy = _mm512_shuffle_epi8(V, weight);
    __m512i ifx = _mm512_sub_epi16(w256, fx), ify = _mm512_sub_epi16(w256, fy);
    __m512i topRb = lerpx32(_mm512_and_si512(t00, lowMask), _mm512_and_si512(t01, lowMask), ifx, fx);
    __m512i topAg = lerpx32(_mm512_srli_epi16(t00, 8), _mm512_srli_epi16(t01, 8), ifx, fx);
    __m512i botRb = lerpx32(_mm512_and_si512(t10, lowMask), _mm512_and_si512(t11, lowMask), ifx, fx);
    __m512i botAg = lerpx32(_mm512_srli_epi16(t10, 8), _mm512_srli_epi16(t11, 8), ifx, fx);
    rbT = lerpx32(topRb, botRb, ify, fy);
    agT = lerpx32(topAg, botAg, ify, fy);
}

// A group's sixteen lanes of attributes.
struct ZmmLanes {
    // Depth is held in 32 bits, as in the other vector loops, and is carried along even when the
    // state does not use it.
    __m512i r, g, b, a, u, v, z;
};

// A triangle's steps for the AVX-512 rows: across a lane, a pixel, 16 pixels, a row and two rows.
struct ZmmSteps {
    // ramp is the step times the lane number, 0 to 15. d and d16 move along a row, dy and dy2 down
    // by one row or by the two that a pair takes.
    ZmmLanes ramp, d, d16, dy, dy2;
    __m512i wMask, hMask;
    __m128i shift;
};

RASTER_ZMM ZmmLanes zmmSplat(u32 r, u32 g, u32 b, u32 a, u32 u, u32 v, u32 z)
{
    return ZmmLanes{ _mm512_set1_epi32((int)r), _mm512_set1_epi32((int)g), _mm512_set1_epi32((int)b),
                     _mm512_set1_epi32((int)a), _mm512_set1_epi32((int)u), _mm512_set1_epi32((int)v),
                     _mm512_set1_epi32((int)z) };
}

RASTER_ZMM ZmmLanes zmmAdd(const ZmmLanes& p, const ZmmLanes& q)
{
    return ZmmLanes{ _mm512_add_epi32(p.r, q.r), _mm512_add_epi32(p.g, q.g), _mm512_add_epi32(p.b, q.b),
                     _mm512_add_epi32(p.a, q.a), _mm512_add_epi32(p.u, q.u), _mm512_add_epi32(p.v, q.v),
                     _mm512_add_epi32(p.z, q.z) };
}

// p + q in the lanes of m.
RASTER_ZMM ZmmLanes zmmMaskAdd(const ZmmLanes& p, __mmask16 m, const ZmmLanes& q)
{
    // Lanes outside m keep the value of p. zmmRows uses this to put lanes 8 to 15 one row further
    // down.
    return ZmmLanes{ _mm512_mask_add_epi32(p.r, m, p.r, q.r), _mm512_mask_add_epi32(p.g, m, p.g, q.g),
                     _mm512_mask_add_epi32(p.b, m, p.b, q.b), _mm512_mask_add_epi32(p.a, m, p.a, q.a),
                     _mm512_mask_add_epi32(p.u, m, p.u, q.u), _mm512_mask_add_epi32(p.v, m, p.v, q.v),
                     _mm512_mask_add_epi32(p.z, m, p.z, q.z) };
}

// p + X * q, lane by lane.
RASTER_ZMM ZmmLanes zmmMulAdd(const ZmmLanes& p, __m512i X, const ZmmLanes& q)
{
    return ZmmLanes{
        _mm512_add_epi32(p.r, _mm512_mullo_epi32(X, q.r)), _mm512_add_epi32(p.g, _mm512_mullo_epi32(X, q.g)),
        _mm512_add_epi32(p.b, _mm512_mullo_epi32(X, q.b)), _mm512_add_epi32(p.a, _mm512_mullo_epi32(X, q.a)),
        _mm512_add_epi32(p.u, _mm512_mullo_epi32(X, q.u)), _mm512_add_epi32(p.v, _mm512_mullo_epi32(X, q.v)),
        _mm512_add_epi32(p.z, _mm512_mullo_epi32(X, q.z))
    };
}

RASTER_ZMM void zmmPrepare(const Ctx& c, const TriWalk& t, ZmmSteps* k)
{
    const Attr &d = t.d, &dy = t.dy;
    const u32 dz = (u32)d.z, dyz = (u32)dy.z;
    k->d = zmmSplat(d.r, d.g, d.b, d.a, d.u, d.v, dz);
    k->d16 = zmmSplat(16 * d.r, 16 * d.g, 16 * d.b, 16 * d.a, 16 * d.u, 16 * d.v, 16 * dz);
    k->dy = zmmSplat(dy.r, dy.g, dy.b, dy.a, dy.u, dy.v, dyz);
    k->dy2 = zmmSplat(2 * dy.r, 2 * dy.g, 2 * dy.b, 2 * dy.a, 2 * dy.u, 2 * dy.v, 2 * dyz);
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // Built from zero plus lane number times step, so lane 5 holds five times the step.
    k->ramp = zmmMulAdd(zmmSplat(0, 0, 0, 0, 0, 0, 0), lane, k->d);
    k->wMask = _mm512_set1_epi32(c.texWMask);
    k->hMask = _mm512_set1_epi32(c.texHMask);
    k->shift = _mm_cvtsi32_si128(c.texWShift);
}

// The rows of a triangle: a span starts from the row's attributes at x = 0 plus its first column times
// the steps; two rows of at most 8 pixels each share one group (lanes 0..7 the first row, 8..15 the
// second). K::group draws up to 16 pixels of a row, K::pair two such short rows.
template <class K>
RASTER_ZMM void zmmRows(const Ctx& c, const ZmmSteps& k, const TriWalk& t)
{
    // Short rows are joined in twos, so small triangles fill more of each group. To decide that,
    // the span of the next row is worked out one row ahead.
    Edge longE, shortE;
    edgeInit(&longE, t.X[0], t.Y[0], t.X[2], t.Y[2], t.yTop);
    int lower = t.yTop >= t.yMid;
    if (lower)
        edgeInit(&shortE, t.X[1], t.Y[1], t.X[2], t.Y[2], t.yTop);
    else
        edgeInit(&shortE, t.X[0], t.Y[0], t.X[1], t.Y[1], t.yTop);
    const Attr& rb = t.rowBase;
    ZmmLanes base = zmmAdd(zmmSplat(rb.r, rb.g, rb.b, rb.a, rb.u, rb.v, (u32)rb.z), k.ramp);
    // The span of row y, the edges then stepped to the next row.
    auto span = [&](int y, int* xl, int* xr) [[gnu::always_inline]] {
        // Each call steps the edges, so the rows must be asked for once each and in increasing
        // order. The switch to the lower short edge happens here too.
        if (!lower && y >= t.yMid) {
            lower = 1;
            edgeInit(&shortE, t.X[1], t.Y[1], t.X[2], t.Y[2], y);
        }
        i64 l = t.longLeft ? longE.q : shortE.q, r = t.longLeft ? shortE.q : longE.q;
        *xl = (int)(l < c.clipX0 ? c.clipX0 : l);
        *xr = (int)(r > c.clipX1 ? c.clipX1 : r);
        edgeStep(&longE);
        edgeStep(&shortE);
    };
    int y = t.yTop, xl = 0, xr = 0;
    if (y < t.yBot) span(y, &xl, &xr);
    while (y < t.yBot) {
        int nl = 0, nr = 0;
        const int more = y + 1 < t.yBot;
        // Looks ahead only while the next row belongs to the triangle; otherwise nl and nr stay 0
        // and no pair can form.
        if (more) span(y + 1, &nl, &nr);
        if (more && xr - xl <= 8 && nr - nl <= 8 && xl < xr && nl < nr) {
            // Lanes 8 to 15 already carry 8 to 15 column steps from the ramp. Using nl - 8 makes
            // them cover the columns nl to nl + 7.
            const __m512i X = _mm512_mask_set1_epi32(_mm512_set1_epi32(xl), 0xFF00, nl - 8);
            K::pair(c, k, y, xl, nl, zmmMulAdd(zmmMaskAdd(base, 0xFF00, k.dy), X, k.d),
                    (__mmask8)((1u << (xr - xl)) - 1), (__mmask8)((1u << (nr - nl)) - 1));
            // Both rows are done, the looked-ahead one included, so the span of the new row has to
            // be fetched here.
            y += 2;
            base = zmmAdd(base, k.dy2);
            if (y < t.yBot) span(y, &xl, &xr);
            continue;
        }
        if (xl < xr) {
            ZmmLanes a = zmmMulAdd(base, _mm512_set1_epi32(xl), k.d);
            int x = xl, n = xr - xl;
            // Full groups are drawn while more than 16 pixels are left, so the final call gets 1
            // to 16 of them. For n = 16 the mask is (1 << 16) - 1 = 0xFFFF.
            for (; n > 16; n -= 16, x += 16) {
                K::group(c, k, y, x, a, 0xFFFF, 1);
                a = zmmAdd(a, k.d16);
            }
            K::group(c, k, y, x, a, (__mmask16)((1u << n) - 1), n == 16);
        }
        y++;
        base = zmmAdd(base, k.dy);
        // The span found by looking ahead becomes the current one. It must not be computed again,
        // as the edges have already moved past it.
        xl = nl;
        xr = nr;
    }
}

// The plain 32-bit loops (see AvxK).
template <int TEX, int BLEND>
struct ZmmK {
    // The colours of sixteen pixels over their destination `dpx` (unused when opaque).
    RASTER_ZMM __m512i colour(const ZmmSteps& k, const u32* tex, const ZmmLanes& p, __m512i dpx)
    {
        // The mask has every odd bit set, choosing the high word of each lane from red and the low
        // word from blue; the line for green and alpha does the same.
        __m512i rbS = _mm512_mask_blend_epi16(0xAAAAAAAAu, _mm512_srli_epi32(p.b, 16), p.r);
        __m512i agS = _mm512_mask_blend_epi16(0xAAAAAAAAu, _mm512_srli_epi32(p.g, 16), p.a);
        if (TEX) {
            __m512i rbT, agT;
            fetchZmm<TEX>(tex, p.u, p.v, k.wMask, k.hMask, k.shift, rbT, agT);
            rbS = div255x32(_mm512_mullo_epi16(rbT, rbS));
            agS = div255x32(_mm512_mullo_epi16(agT, agS));
        }
        // The opaque case ends here without using dpx, which is why the callers may pass zeros for
        // it.
        if (BLEND == rbl_ONE_ZERO) return _mm512_or_si512(rbS, _mm512_slli_epi16(agS, 8));
        if (BLEND == rbl_ONE_ONE) return _mm512_adds_epu8(_mm512_or_si512(rbS, _mm512_slli_epi16(agS, 8)), dpx);
        const __m512i lowMask = _mm512_set1_epi32(0x00FF00FF);
        const __m512i alpha =
            _mm512_broadcast_i32x4(_mm_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15));
        __m512i sa = _mm512_shuffle_epi8(agS, alpha);
        __m512i isa = _mm512_sub_epi16(_mm512_set1_epi16(255), sa);
        __m512i rbD = _mm512_and_si512(dpx, lowMask), agD = _mm512_srli_epi16(dpx, 8);
        __m512i rb = div255x32(_mm512_add_epi16(_mm512_mullo_epi16(rbS, sa), _mm512_mullo_epi16(rbD, isa)));
        __m512i ag = div255x32(_mm512_add_epi16(_mm512_mullo_epi16(agS, sa), _mm512_mullo_epi16(agD, isa)));
        return _mm512_or_si512(rb, _mm512_slli_epi16(ag, 8));
    }
    // Up to sixteen pixels of row y from x, those of `keep` (all sixteen when `whole`).
    RASTER_ZMM void group(const Ctx& c, const ZmmSteps& k, int y, int x, const ZmmLanes& p, __mmask16 keep, int whole)
    {
        u32* dst = (u32*)(c.pixels + (ptrdiff_t)y * c.pitch) + x;
        __m512i dpx = _mm512_setzero_si512();
        // The masked load reads no memory for lanes outside `keep` and gives them zero, so a group
        // may reach past the end of the row.
        if (BLEND != rbl_ONE_ZERO) dpx = whole ? _mm512_loadu_si512(dst) : _mm512_maskz_loadu_epi32(keep, dst);
        __m512i o = colour(k, c.tex, p, dpx);
        if (whole)
            _mm512_storeu_si512(dst, o);
        else
            _mm512_mask_storeu_epi32(dst, keep, o);
    }
    // Two short rows: lanes 0..7 row y from x0 (those of keep0), lanes 8..15 row y + 1 from x1.
    RASTER_ZMM void pair(const Ctx& c, const ZmmSteps& k, int y, int x0, int x1, const ZmmLanes& p, __mmask8 keep0,
                         __mmask8 keep1)
    {
        // The two rows are separate memory with their own first columns; they are joined in one
        // register only for the colour arithmetic.
        u32* dst0 = (u32*)(c.pixels + (ptrdiff_t)y * c.pitch) + x0;
        u32* dst1 = (u32*)(c.pixels + (ptrdiff_t)(y + 1) * c.pitch) + x1;
        __m512i dpx = _mm512_setzero_si512();
        if (BLEND != rbl_ONE_ZERO)
            dpx = _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_maskz_loadu_epi32(keep0, dst0)),
                                     _mm256_maskz_loadu_epi32(keep1, dst1), 1);
        __m512i o = colour(k, c.tex, p, dpx);
        // The low half goes to row y and the high half to row y + 1, each under its own mask.
        _mm256_mask_storeu_epi32(dst0, keep0, _mm512_castsi512_si256(o));
        _mm256_mask_storeu_epi32(dst1, keep1, _mm512_extracti64x4_epi64(o, 1));
    }
};

// Here all triangle sizes use the same walker, since pairing short rows does the job of the fixed
// window in AvxK.
template <int TEX, int BLEND>
[[gnu::target(RASTER_AVX512), gnu::flatten]] static void walkAvx512(const Ctx& c, TriWalk& t)
{
    ZmmSteps k;
    zmmPrepare(c, t, &k);
    zmmRows<ZmmK<TEX, BLEND>>(c, k, t);
}

// Stage 0's choice for a lane: the modulated colour, the texture or the diffuse (Ctx::colorSel).
RASTER_ZMM __m512i zmmPick(int sel, __m512i mod, __m512i tex, __m512i diffuse)
{
    return sel == 0 ? mod : sel == 1 ? tex : diffuse;
}

// Sixteen 16-bit values of the lanes in m: eight at a0 and eight at a1, or sixteen from a0 (CONTIG).
template <int CONTIG>
RASTER_ZMM __m256i zmmLoad16(const u16* a0, const u16* a1, __mmask16 m)
{
    // One load when the sixteen pixels are adjacent, otherwise two of eight with the mask split
    // between them. Lanes not selected read as zero and touch no memory.
    if (CONTIG) return _mm256_maskz_loadu_epi16(m, a0);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_maskz_loadu_epi16((__mmask8)m, a0)),
                                   _mm_maskz_loadu_epi16((__mmask8)(m >> 8), a1), 1);
}

template <int CONTIG>
RASTER_ZMM void zmmStore16(u16* a0, u16* a1, __mmask16 m, __m256i v)
{
    // The counterpart of zmmLoad16. Only selected pixels are written, so nothing has to be read
    // first to preserve the others.
    if (CONTIG) {
        _mm256_mask_storeu_epi16(a0, m, v);
        return;
    }
    _mm_mask_storeu_epi16(a0, (__mmask8)m, _mm256_castsi256_si128(v));
    _mm_mask_storeu_epi16(a1, (__mmask8)(m >> 8), _mm256_extracti128_si256(v, 1));
}

// The general loops (see AvxG): every group is two halves of eight lanes, each with its own row and
// column; a group of sixteen on one row (CONTIG) moves its pixels and depths in one piece.
template <int TEX, int HASZ, int FMT>
struct ZmmG {
    // Lanes 0..7 at row y0, column x0 (those of keep0); lanes 8..15 at row y1, column x1.
    template <int CONTIG>
    RASTER_ZMM void halves(const Ctx& c, const ZmmSteps& k, int y0, int x0, int y1, int x1, const ZmmLanes& p,
                           __mmask8 keep0, __mmask8 keep1)
    {
        u8* row0 = c.pixels + (ptrdiff_t)y0 * c.pitch;
        u8* row1 = c.pixels + (ptrdiff_t)y1 * c.pitch;
        u16* z0 = HASZ ? (u16*)(c.depth + (ptrdiff_t)y0 * c.depthPitch) + x0 : nullptr;
        u16* z1 = HASZ ? (u16*)(c.depth + (ptrdiff_t)y1 * c.depthPitch) + x1 : nullptr;
        // keep0 becomes the low eight bits and keep1 the high eight, matching the lanes.
        const __mmask16 keep = (__mmask16)(keep0 | (u32)keep1 << 8);
        __mmask16 pass = keep;
        __m512i zi = _mm512_setzero_si512();
        if (HASZ) {
            zi = _mm512_srli_epi32(p.z, 16);
            if (c.zTest) {
                // Compares only the lanes still selected and keeps those whose depth is less than
                // or equal to the stored one.
                pass = _mm512_mask_cmple_epi32_mask(pass, zi, _mm512_cvtepu16_epi32(zmmLoad16<CONTIG>(z0, z1, keep)));
                // No lane is left, so nothing has to be shaded or written.
                if (!pass) return;
            }
        }
        const int blend = c.blend;
        __m512i rbS = _mm512_mask_blend_epi16(0xAAAAAAAAu, _mm512_srli_epi32(p.b, 16), p.r);
        __m512i agS = _mm512_mask_blend_epi16(0xAAAAAAAAu, _mm512_srli_epi32(p.g, 16), p.a);
        if (TEX) {
            __m512i rbT, agT;
            fetchZmm<TEX>(c.tex, p.u, p.v, k.wMask, k.hMask, k.shift, rbT, agT);
            if (c.keyTest)
                pass = _mm512_mask_cmpgt_epi32_mask(pass, _mm512_srli_epi32(agT, 16), _mm512_set1_epi32(127));
            __m512i modRb = div255x32(_mm512_mullo_epi16(rbT, rbS));
            __m512i modAg = div255x32(_mm512_mullo_epi16(agT, agS));
            rbS = zmmPick(c.colorSel, modRb, rbT, rbS);
            // Green follows the colour operation and alpha its own, so the two words of a lane are
            // picked separately and merged: the low word from the first choice and the high word
            // from the second. This does the work of Ctx::selAg.
            agS = _mm512_mask_blend_epi16(0xAAAAAAAAu, zmmPick(c.colorSel, modAg, agT, agS),
                                          zmmPick(c.alphaSel, modAg, agT, agS));
        }
        if (c.alphaTest)
            pass =
                _mm512_mask_cmpgt_epi32_mask(pass, _mm512_srli_epi32(agS, 16), _mm512_set1_epi32((int)c.alphaRef - 1));
        // The destination as blue/red and green/alpha lanes; opaque pixels do not read it.
        __m512i rbD = _mm512_setzero_si512(), agD = _mm512_setzero_si512();
        if (blend != rbl_ONE_ZERO) {
            if (FMT == rtg_XRGB8888) {
                __m512i dpx =
                    CONTIG
                        ? _mm512_maskz_loadu_epi32(keep, (u32*)row0 + x0)
                        : _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_maskz_loadu_epi32(keep0, (u32*)row0 + x0)),
                                             _mm256_maskz_loadu_epi32(keep1, (u32*)row1 + x1), 1);
                // Splits the pixels into the same two layouts as the source, so that one formula
                // per blend mode serves both.
                rbD = _mm512_and_si512(dpx, _mm512_set1_epi32(0x00FF00FF));
                agD = _mm512_srli_epi16(dpx, 8);
            } else {
                __m512i dpx = _mm512_cvtepu16_epi32(zmmLoad16<CONTIG>((u16*)row0 + x0, (u16*)row1 + x1, keep));
                __m512i b5 = _mm512_and_si512(dpx, _mm512_set1_epi32(31));
                __m512i g6 = _mm512_and_si512(_mm512_srli_epi32(dpx, 5), _mm512_set1_epi32(63));
                __m512i r5 = _mm512_srli_epi32(dpx, 11);
                __m512i b8 = _mm512_or_si512(_mm512_slli_epi32(b5, 3), _mm512_srli_epi32(b5, 2));
                __m512i g8 = _mm512_or_si512(_mm512_slli_epi32(g6, 2), _mm512_srli_epi32(g6, 4));
                __m512i r8 = _mm512_or_si512(_mm512_slli_epi32(r5, 3), _mm512_srli_epi32(r5, 2));
                rbD = _mm512_or_si512(b8, _mm512_slli_epi32(r8, 16));
                agD = _mm512_or_si512(g8, _mm512_set1_epi32(0x00FF0000));
            }
        }
        const __m512i c255 = _mm512_set1_epi16(255);
        __m512i rb, ag;
        if (blend == rbl_ONE_ZERO) {
            rb = rbS;
            ag = agS;
        } else if (blend == rbl_SRCALPHA_INVSRCALPHA) {
            const __m512i alpha =
                _mm512_broadcast_i32x4(_mm_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15));
            __m512i sa = _mm512_shuffle_epi8(agS, alpha);
            __m512i isa = _mm512_sub_epi16(c255, sa);
            rb = div255x32(_mm512_add_epi16(_mm512_mullo_epi16(rbS, sa), _mm512_mullo_epi16(rbD, isa)));
            ag = div255x32(_mm512_add_epi16(_mm512_mullo_epi16(agS, sa), _mm512_mullo_epi16(agD, isa)));
        } else if (blend == rbl_ONE_ONE) {
            // Sums reach at most 510, so they fit the lane before the limit is applied.
            rb = _mm512_min_epu16(_mm512_add_epi16(rbS, rbD), c255);
            ag = _mm512_min_epu16(_mm512_add_epi16(agS, agD), c255);
        } else if (blend == rbl_ZERO_INVSRCCOLOR) {
            rb = div255x32(_mm512_mullo_epi16(rbD, _mm512_sub_epi16(c255, rbS)));
            ag = div255x32(_mm512_mullo_epi16(agD, _mm512_sub_epi16(c255, agS)));
        } else {
            rb = div255x32(_mm512_mullo_epi16(rbD, rbS));
            ag = div255x32(_mm512_mullo_epi16(agD, agS));
        }
        if (FMT == rtg_XRGB8888) {
            __m512i o = _mm512_or_si512(rb, _mm512_slli_epi16(ag, 8));
            // The masked stores write just the lanes in `pass`, so the old pixels are not needed
            // for the failed ones and the opaque mode never loads the target.
            if (CONTIG) {
                _mm512_mask_storeu_epi32((u32*)row0 + x0, pass, o);
            } else {
                _mm256_mask_storeu_epi32((u32*)row0 + x0, (__mmask8)pass, _mm512_castsi512_si256(o));
                _mm256_mask_storeu_epi32((u32*)row1 + x1, (__mmask8)(pass >> 8), _mm512_extracti64x4_epi64(o, 1));
            }
        } else {
            __m512i o;
            if (c.dither) {
                __m512i r = _mm512_srli_epi32(rb, 16);
                __m512i g = _mm512_and_si512(ag, _mm512_set1_epi32(0xFFFF));
                __m512i b = _mm512_and_si512(rb, _mm512_set1_epi32(0xFFFF));
                // The ordered dither of each lane's pixel: kBayer by row and column, four columns apart.
                const __m512i bayer = _mm512_setr_epi32(0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);
                // Counts from 0 again in the upper half because that half has its own first
                // column, x1.
                const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
                __m512i col = _mm512_add_epi32(_mm512_mask_set1_epi32(_mm512_set1_epi32(x0), 0xFF00, x1), lane);
                // The table position is (row & 3) * 4 + (column & 3). A pixel at row 5, column 6
                // takes entry 1 * 4 + 2 = 6, the same value as kBayer[1][2].
                __m512i at =
                    _mm512_or_si512(_mm512_and_si512(col, _mm512_set1_epi32(3)),
                                    _mm512_mask_set1_epi32(_mm512_set1_epi32((y0 & 3) * 4), 0xFF00, (y1 & 3) * 4));
                // Looks up the sixteen offsets at once. `bayer` repeats kBayer row by row, so the
                // two tables must stay equal for the same dither on all processors.
                __m512i d = _mm512_permutexvar_epi32(at, bayer);
                const __m512i byteMask = _mm512_set1_epi32(255);
                r = _mm512_min_epi32(_mm512_add_epi32(r, _mm512_srli_epi32(d, 1)), byteMask);
                g = _mm512_min_epi32(_mm512_add_epi32(g, _mm512_srli_epi32(d, 2)), byteMask);
                b = _mm512_min_epi32(_mm512_add_epi32(b, _mm512_srli_epi32(d, 1)), byteMask);
                o = _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi32(_mm512_srli_epi32(r, 3), 11),
                                                    _mm512_slli_epi32(_mm512_srli_epi32(g, 2), 5)),
                                    _mm512_srli_epi32(b, 3));
            } else {
                // Red from bits 19..23 of the red/blue lane, green from bits 2..7 of the green/alpha
                // lane, blue from bits 3..7 of the red/blue lane.
                __m512i red = _mm512_and_si512(_mm512_srli_epi32(rb, 8), _mm512_set1_epi32(0xF800));
                // Moves green's top six bits straight to their place, with no need to separate the
                // channels first; for green 255, 255 << 3 masked with 0x07E0 gives 0x07E0.
                __m512i green = _mm512_and_si512(_mm512_slli_epi32(ag, 3), _mm512_set1_epi32(0x07E0));
                __m512i blue = _mm512_and_si512(_mm512_srli_epi32(rb, 3), _mm512_set1_epi32(0x001F));
                o = _mm512_or_si512(_mm512_or_si512(red, green), blue);
            }
            zmmStore16<CONTIG>((u16*)row0 + x0, (u16*)row1 + x1, pass, _mm512_cvtepi32_epi16(o));
        }
        // By now `pass` includes the key and alpha tests, so dropped pixels leave their depth
        // alone.
        if (HASZ && c.zWrite) zmmStore16<CONTIG>(z0, z1, pass, _mm512_cvtepi32_epi16(zi));
    }
    RASTER_ZMM void group(const Ctx& c, const ZmmSteps& k, int y, int x, const ZmmLanes& p, __mmask16 keep, int)
    {
        // The second half is the same row eight columns on. In this form its address is not used
        // for moving pixels, but x + 8 still feeds the dither columns.
        halves<1>(c, k, y, x, y, x + 8, p, (__mmask8)keep, (__mmask8)(keep >> 8));
    }
    RASTER_ZMM void pair(const Ctx& c, const ZmmSteps& k, int y, int x0, int x1, const ZmmLanes& p, __mmask8 keep0,
                         __mmask8 keep1)
    {
        // Here the halves are independent, so the loads and stores are split in two.
        halves<0>(c, k, y, x0, y + 1, x1, p, keep0, keep1);
    }
};

template <int TEX, int HASZ, int FMT>
[[gnu::target(RASTER_AVX512), gnu::flatten]] static void walkAvx512G(const Ctx& c, TriWalk& t)
{
    ZmmSteps k;
    zmmPrepare(c, t, &k);
    zmmRows<ZmmG<TEX, HASZ, FMT>>(c, k, t);
}

#pragma GCC diagnostic pop

static const WalkFn kAvx512Walks[3][3] = {
    { walkAvx512<0, 0>, walkAvx512<0, 1>, walkAvx512<0, 2> },
    { walkAvx512<1, 0>, walkAvx512<1, 1>, walkAvx512<1, 2> },
    { walkAvx512<2, 0>, walkAvx512<2, 1>, walkAvx512<2, 2> },
};

// Indexed like kSseGeneralWalks and kAvxGeneralWalks, so makeCtx can use the same three subscripts
// for each level.
static const WalkFn kAvx512GeneralWalks[3][2][2] = {
    { { walkAvx512G<0, 0, 0>, walkAvx512G<0, 0, 1> }, { walkAvx512G<0, 1, 0>, walkAvx512G<0, 1, 1> } },
    { { walkAvx512G<1, 0, 0>, walkAvx512G<1, 0, 1> }, { walkAvx512G<1, 1, 0>, walkAvx512G<1, 1, 1> } },
    { { walkAvx512G<2, 0, 0>, walkAvx512G<2, 0, 1> }, { walkAvx512G<2, 1, 0>, walkAvx512G<2, 1, 1> } },
};

#endif

// ---------------------------------------------------------------------------------------------
// State.

void raster_DefaultState(RasterState* s, const RasterTarget* t)
{
    *s = RasterState{};
    // Depth testing starts on only if the target has a depth buffer. t may be null, which gives
    // depth off and an empty clip rectangle, with which makeCtx draws nothing.
    s->zEnable = t && t->depth ? 1 : 0;
    s->zFunc = rzf_LESSEQUAL;
    s->zWrite = 1;
    s->alphaRef = 0;
    s->blend = rbl_ONE_ZERO;
    s->colorOp = rop_MODULATE;
    // By default colour is texture times diffuse while alpha is the texture's alone, so the
    // diffuse alpha has no effect until this is changed.
    s->alphaOp = rop_TEXTURE;
    s->filter = rfl_POINT;
    s->fill = rfm_SOLID;
    s->clipX = 0;
    s->clipY = 0;
    s->clipW = t ? t->width : 0;
    s->clipH = t ? t->height : 0;
}

// Sets the level for the draws that follow and returns the one in force, which is the request
// limited to 0 and the best the processor has. A build without the vector code has level 0 only.
int raster_SetSimdLevel(int level)
{
    int best = 0;
#if RASTER_SSE2
    best = 1;
#if RASTER_AVX2
    if (__builtin_cpu_supports("avx2")) best = 2;
    // All four extensions are required, as the AVX-512 walkers are compiled for the whole set.
    if (best == 2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq"))
        best = 3;
#endif
#endif
    gSimdLevel = level < 0 ? 0 : level > best ? best : level;
    return gSimdLevel;
}

static int usesTexture(int op) { return op == rop_MODULATE || op == rop_TEXTURE; }

static int isPow2(int v) { return v > 0 && (v & (v - 1)) == 0; }

// For a power of two this is the exact exponent, with 1 giving 0. Other sizes are rounded up, but
// then the value is not used, because the vector loops run only when both sizes are powers of two.
static int log2i(int v)
{
    int s = 0;
    while ((1 << s) < v) s++;
    return s;
}

// 0 when nothing can be drawn.
static int makeCtx(Ctx* c, const RasterTarget* t, const RasterState* s, const RasterTexture* tex)
{
    // Rejects missing or oversized targets. The limit of 65535 pixels is what the bounds on the
    // depth planes are based on.
    if (!t || !s || !t->pixels || t->width <= 0 || t->height <= 0 || t->width > 65535 || t->height > 65535) return 0;
    // The format also indexes the tables of loops, so an unknown value must not get any further.
    if (t->format != rtg_RGB565 && t->format != rtg_XRGB8888) return 0;
    *c = Ctx{};
    // The first draw picks the level, unless raster_SetSimdLevel was called before. It must happen
    // ahead of findCopy, which converts texels according to it.
    if (gSimdLevel < 0) raster_SetSimdLevel(3);
    c->pixels = (u8*)t->pixels;
    c->pitch = t->pitch;
    c->format = t->format;
    c->width = t->width;
    c->clipX0 = s->clipX > 0 ? s->clipX : 0;
    c->clipY0 = s->clipY > 0 ? s->clipY : 0;
    // The right and bottom ends are computed in 64 bits from the original corner, before it is cut
    // to 0. A rectangle at -10 with width 30 thus covers the columns 0 to 19, and large values
    // cannot overflow.
    i64 cx1 = (i64)s->clipX + s->clipW, cy1 = (i64)s->clipY + s->clipH;
    c->clipX1 = cx1 < t->width ? (int)cx1 : t->width;
    c->clipY1 = cy1 < t->height ? (int)cy1 : t->height;
    if (c->clipX0 >= c->clipX1 || c->clipY0 >= c->clipY1) return 0;

    int zm = 0;
    if (s->zEnable && t->depth) {
        // Always passing without writing has no effect, so it is treated as no depth at all and
        // can use the faster loops. Any function other than ALWAYS is handled as less-equal.
        if (s->zFunc == rzf_ALWAYS)
            zm = s->zWrite ? 3 : 0;
        else
            zm = s->zWrite ? 2 : 1;
    }
    c->zm = zm;
    c->zTest = zm == 1 || zm == 2;
    c->zWrite = zm >= 2;
    c->depth = (u8*)t->depth;
    c->depthPitch = t->depthPitch;

    c->colorOp = s->colorOp;
    c->alphaOp = s->alphaOp;
    c->alphaTest = s->alphaTest ? 1 : 0;
    // Alpha is at most 255, so a larger reference is cut to 255 and still lets fully opaque pixels
    // through.
    c->alphaRef = s->alphaRef > 255 ? 255 : s->alphaRef;
    c->dither = s->dither ? 1 : 0;
    // A texture is used only if one of the two operations reads it. Otherwise no copy is made and
    // u and v are not set up.
    int texOn = usesTexture(s->colorOp) || usesTexture(s->alphaOp);
    c->useTex = texOn ? (s->filter == rfl_LINEAR ? 2 : 1) : 0;
    // Defaults to a 1 x 1 white texture. Its sample always starts at element 0, and gWhite is long
    // enough for a 16-byte load there. It stays in place when texturing is on but the texture is
    // missing or empty.
    c->tex = gWhite;
    c->texW = c->texH = 1;
    c->texStride = 2;
    if (texOn && tex && tex->texels && tex->width > 0 && tex->height > 0) {
        // Keying needs both the state and the texture to ask for it, and it selects a different
        // copy, in which key texels are transparent.
        int keyed = s->colorKey && tex->hasColorKey;
        // Under bilinear filtering a transparent key texel lends no colour of its own.
        int filled = c->useTex == 2 && tex->hasColorKey;
        const TexCopy* copy = findCopy(tex, keyed, filled);
        // Without memory for the copy the whole draw call is skipped.
        if (!copy) return 0;
        c->tex = copy->data;
        c->texW = tex->width;
        c->texH = tex->height;
        c->texStride = tex->width + 1;
        // Set only together with a real copy, so the white texture is never key-tested.
        c->keyTest = keyed;
    }
    c->texPow2 = isPow2(c->texW) && isPow2(c->texH);
    c->texWMask = c->texW - 1;
    c->texHMask = c->texH - 1;
    c->texWShift = log2i(c->texW);

    // An unknown blend mode falls back to opaque, which also keeps the table subscripts in range.
    int blend = s->blend >= rbl_ONE_ZERO && s->blend <= rbl_ZERO_SRCCOLOR ? s->blend : rbl_ONE_ZERO;
    c->blend = blend;
    // The scalar span is chosen in any case: wild triangles, lines and points use it even when a
    // vector walker exists.
    c->scalar = kScalarSpans[c->useTex][blend][zm][c->format];
    c->walk = walkScalar;
#if RASTER_SSE2
    if (gSimdLevel < 1) return 1;
    int modulateBoth = s->colorOp == rop_MODULATE && s->alphaOp == rop_MODULATE;
    // The plain loops have no depth, no tests and, when textured, modulate both colour and alpha.
    // They also need the 32-bit target, a power-of-two texture and one of the first three blend
    // modes. Everything here must hold, since those loops check nothing themselves.
    if (c->format == rtg_XRGB8888 && zm == 0 && !c->alphaTest && !c->keyTest && blend <= rbl_ONE_ONE && c->texPow2 &&
        (c->useTex == 0 || modulateBoth)) {
        c->walk = kSseWalks[c->useTex][blend];
#if RASTER_AVX2
        if (gSimdLevel >= 2) c->walk = kAvxWalks[c->useTex][blend];
        if (gSimdLevel >= 3) c->walk = kAvx512Walks[c->useTex][blend];
#endif
    }
    // Other states get the general loops, provided both texture sizes are powers of two. A texture
    // of, say, 100 x 64 stays on walkScalar.
    if (c->walk == walkScalar && c->texPow2) {
        u32 rbMask[3] = { 0, 0, 0 }, gMask[3] = { 0, 0, 0 }, aMask[3] = { 0, 0, 0 };
        int ci = s->colorOp == rop_MODULATE ? 0 : s->colorOp == rop_TEXTURE ? 1 : 2;
        int ai = s->alphaOp == rop_MODULATE ? 0 : s->alphaOp == rop_TEXTURE ? 1 : 2;
        rbMask[ci] = 0xFFFFFFFFu;
        // Green sits in the low half of its lane and alpha in the high half, so each gets half a
        // mask. With colour modulated and alpha from the texture, selAg is 0x0000FFFF, 0xFFFF0000
        // and 0, while selRb is all ones and then two zeros.
        gMask[ci] = 0x0000FFFFu;
        aMask[ai] = 0xFFFF0000u;
        c->colorSel = ci;
        c->alphaSel = ai;
        for (int i = 0; i < 3; i++) {
            c->selRb[i] = rbMask[i];
            c->selAg[i] = gMask[i] | aMask[i];
        }
        // The SSE2 choice is set first and replaced below when the level allows more.
        c->walk = kSseGeneralWalks[c->useTex][zm != 0][c->format];
#if RASTER_AVX2
        if (gSimdLevel >= 2) c->walk = kAvxGeneralWalks[c->useTex][zm != 0][c->format];
        if (gSimdLevel >= 3) c->walk = kAvx512GeneralWalks[c->useTex][zm != 0][c->format];
#endif
    }
#endif
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Triangles.

static inline int ceil16(i32 v) { return (int)((v + 15) >> 4); }

// Vertex coordinates beyond this many pixels are clamped (far outside any guard band).
constexpr float COORD_LIMIT = 1048576.0f;

// Nearest integer (ties to even); |v| < 2^62.
static inline i64 roundToInt(double v)
{
#if RASTER_SSE2
    // Rounds by the processor's current rounding mode, which is to nearest with ties to even
    // unless someone changes it.
    return _mm_cvtsd_si64(_mm_set_sd(v));
#else
    return std::llrint(v);
#endif
}

// Converts a coordinate to 28.4 and returns 0 for NaN, which makes drawTriangle skip the triangle.
// 10.3 becomes 165, that is 10.3125. The clamp bounds the result by 2^24, so it fits 32 bits and
// leaves room for exact 64-bit products.
static int snap(float f, i32* out)
{
    // Only NaN differs from itself. Infinities go on and are clamped.
    if (!(f == f)) return 0;
    if (f > COORD_LIMIT) f = COORD_LIMIT;
    if (f < -COORD_LIMIT) f = -COORD_LIMIT;
    *out = (i32)roundToInt((double)f * 16.0);
    return 1;
}

static inline i64 toFixed(double v)
{
    v = v * 65536.0;
    // Written as a negated compare so that NaN ends up at the limit as well. Both limits lie below
    // 2^62, the range roundToInt accepts.
    if (!(v > -4.0e18)) v = -4.0e18;
    if (v > 4.0e18) v = 4.0e18;
    return roundToInt(v);
}

// Depth planes stay far inside 64 bits however wild a triangle is (targets are below 65536 pixels).
constexpr double Z_STEP_LIMIT = 268435456.0;       // z units (1/65535) per pixel
// This is 2^43, or 2^59 in 16.16. The step limit is 2^28, or 2^44, and over fewer than 2^16
// columns and rows it adds less than 2^60 in each direction. The total stays well below 2^63.
constexpr double Z_BASE_LIMIT = 8796093022208.0;   // z units at the row's x = 0

// Clamps before scaling, so the limit is in z units. As in toFixed, NaN goes to the lower limit.
static inline i64 zFixed(double v, double limit)
{
    if (!(v > -limit)) v = -limit;
    if (v > limit) v = limit;
    return toFixed(v);
}

// Converts a gradient to a 16.16 step. One too large for 32 bits is limited to 2.0e9, about 30500
// units per pixel, and *wild is set; the flag is never cleared here, so one call after another can
// collect it.
static inline u32 stepFixed(double v, int* wild)
{
    double f = v * 65536.0;
    if (f > 2.0e9 || f < -2.0e9) {
        *wild = 1;
        f = f > 0 ? 2.0e9 : -2.0e9;
    }
    return (u32)(i32)roundToInt(f);
}

// Colours in 0..255, u and v in texels relative to a common whole number of repeats, and z scaled
// so that 1.0 is 65535.
struct VertexValues {
    double r, g, b, a, u, v, z;
};

static void vertexValues(const Ctx& c, const RasterVertex* p, double ub, double vb, VertexValues* out)
{
    out->a = (double)(p->diffuse >> 24);
    out->r = (double)(p->diffuse >> 16 & 255);
    out->g = (double)(p->diffuse >> 8 & 255);
    out->b = (double)(p->diffuse & 255);
    // NaN coordinates count as 0, so a bad u, v or z does not spoil the planes.
    double u = p->u == p->u ? (double)p->u : 0.0, v = p->v == p->v ? (double)p->v : 0.0;
    double z = p->z == p->z ? (double)p->z : 0.0;
    // Removing the same whole number of repeats from all vertices does not change a repeating
    // texture but keeps the numbers small. u = 100.25 with base 100 and width 64 becomes 16
    // texels.
    out->u = (u - ub) * c.texW;
    out->v = (v - vb) * c.texH;
    if (out->u > 1.0e9 || out->u < -1.0e9) out->u = 0;
    if (out->v > 1.0e9 || out->v < -1.0e9) out->v = 0;
    // Depth far outside 0..1 is limited here; together with the plane limits this keeps the
    // fixed-point values bounded.
    if (z > 1.0e6) z = 1.0e6;
    if (z < -1.0e6) z = -1.0e6;
    out->z = z * 65535.0;
}

// Whether any of this thread's bands meets rows [y0, y1).
static inline int bandsMeet(const Ctx& c, int y0, int y1)
{
    // Lets a thread skip a triangle early, before its planes are computed.
    if (c.bands <= 1) return 1;
    const int period = BAND_ROWS * c.bands;
    // The first row of this thread's band in the period that contains y0. With 4 bands, band 1 and
    // rows 40 to 69, the period is 64 and start is 16; that band ends at 32, so the next one at 80
    // is taken, and it begins after the triangle ends.
    int start = (y0 / period) * period + c.band * BAND_ROWS;
    if (start + BAND_ROWS <= y0) start += period;
    return start < y1;
}

// Snaps and sorts the vertices, rejects what cannot show, turns the attributes into planes and
// hands the rows to a walker. With several threads each one runs this for each triangle and draws
// only its own bands, so the set-up must depend on nothing but the vertices and the context.
static void drawTriangle(const Ctx& c, const RasterVertex* p0, const RasterVertex* p1, const RasterVertex* p2)
{
    const RasterVertex* v[3] = { p0, p1, p2 };
    i32 X[3], Y[3];
    for (int k = 0; k < 3; k++)
        if (!snap(v[k]->x, &X[k]) || !snap(v[k]->y, &Y[k])) return;
    // Sort by y.
    auto swapv = [&](int i, int j) {
        i32 t = X[i];
        X[i] = X[j];
        X[j] = t;
        t = Y[i];
        Y[i] = Y[j];
        Y[j] = t;
        const RasterVertex* p = v[i];
        v[i] = v[j];
        v[j] = p;
    };
    // Three compare-and-swap steps sort three vertices. The vertex pointers move along with the
    // positions, so the attributes stay matched.
    if (Y[1] < Y[0]) swapv(0, 1);
    if (Y[2] < Y[1]) swapv(1, 2);
    if (Y[1] < Y[0]) swapv(0, 1);

    // A row is drawn if its centre lies at or below the top vertex and strictly above the bottom
    // one. Triangles that meet at a horizontal edge therefore do not both draw that row.
    int yTop = ceil16(Y[0]), yBot = ceil16(Y[2]);
    if (yTop < c.clipY0) yTop = c.clipY0;
    if (yBot > c.clipY1) yBot = c.clipY1;
    if (yTop >= yBot || !bandsMeet(c, yTop, yBot)) return;
    i32 minX = X[0] < X[1] ? (X[0] < X[2] ? X[0] : X[2]) : (X[1] < X[2] ? X[1] : X[2]);
    i32 maxX = X[0] > X[1] ? (X[0] > X[2] ? X[0] : X[2]) : (X[1] > X[2] ? X[1] : X[2]);
    // Rejects triangles wholly to the left or right of the clip rectangle before the costlier
    // set-up.
    if (ceil16(maxX) <= c.clipX0 || ceil16(minX) >= c.clipX1) return;

    i64 dx1 = (i64)X[1] - X[0], dy1 = (i64)Y[1] - Y[0], dx2 = (i64)X[2] - X[0], dy2 = (i64)Y[2] - Y[0];
    // Twice the signed area in units of 1/256 pixel. Differences are at most 2^25, so the products
    // fit easily. Its sign tells on which side vertex 1 lies; either winding is drawn.
    i64 area2 = dx1 * dy2 - dx2 * dy1;
    // A flat triangle covers no pixels, and the gradients below divide by the area.
    if (area2 == 0) return;

    // Attribute planes from the snapped positions.
    double ub = 0, vb = 0;
    if (c.useTex) {
        // The whole repeats of the first sorted vertex are taken as the base for all three, so
        // that their differences are kept.
        ub = v[0]->u == v[0]->u ? std::floor((double)v[0]->u) : 0.0;
        vb = v[0]->v == v[0]->v ? std::floor((double)v[0]->v) : 0.0;
        if (ub > 1.0e9 || ub < -1.0e9) ub = 0;
        if (vb > 1.0e9 || vb < -1.0e9) vb = 0;
    }
    VertexValues a0, a1, a2;
    vertexValues(c, v[0], ub, vb, &a0);
    vertexValues(c, v[1], ub, vb, &a1);
    vertexValues(c, v[2], ub, vb, &a2);
    // Positions are in sixteenths, so a product of a value and a length over the area has to be
    // multiplied by 16 to give a change per pixel.
    const double k = 16.0 / (double)area2;
    const double fdx1 = (double)dx1, fdy1 = (double)dy1, fdx2 = (double)dx2, fdy2 = (double)dy2;
    // The distance from vertex 0 to the first drawn row. The base value is computed for that row
    // and column 0, so clipping at the top costs no stepping.
    const double x0 = X[0] / 16.0, yy = (double)yTop - Y[0] / 16.0;
    int wild = 0;
    Attr d{}, rowBase{}, dy{};
    // Bilinear samples are taken between texel centres, so u and v move back by half a texel. At u
    // = 2.5 the weight is 0 and texel 2 shows alone.
    double uBias = c.useTex == 2 ? -0.5 : 0.0;
    auto plane = [&](double va0, double va1, double va2, double bias, u32* dxOut, u32* dyOut, u32* base) {
        // Solves the plane through three vertices: gx and gy are the changes per column and row.
        // The steps are rounded, and all pixels are then derived from the rounded integers, so
        // every loop gets the same values.
        double e1 = va1 - va0, e2 = va2 - va0;
        double gx = (e1 * fdy2 - e2 * fdy1) * k;
        double gy = (e2 * fdx1 - e1 * fdx2) * k;
        *dxOut = stepFixed(gx, &wild);
        *dyOut = stepFixed(gy, &wild);
        *base = (u32)toFixed(va0 + bias - x0 * gx + yy * gy);
    };
    // The half added to colours makes the later >> 16 round to nearest.
    plane(a0.r, a1.r, a2.r, 0.5, &d.r, &dy.r, &rowBase.r);
    plane(a0.g, a1.g, a2.g, 0.5, &d.g, &dy.g, &rowBase.g);
    plane(a0.b, a1.b, a2.b, 0.5, &d.b, &dy.b, &rowBase.b);
    plane(a0.a, a1.a, a2.a, 0.5, &d.a, &dy.a, &rowBase.a);
    if (c.useTex) {
        // Steep texture coordinates alone must not force the slow loop, so the flag is put back to
        // what the colours gave.
        int wildColour = wild;
        plane(a0.u, a1.u, a2.u, uBias, &d.u, &dy.u, &rowBase.u);
        plane(a0.v, a1.v, a2.v, uBias, &d.v, &dy.v, &rowBase.v);
        wild = wildColour;   // texture coordinates wrap; only colours must stay in range
    }
    if (c.zm) {   // only the depth loops read z
        // Depth repeats the calculation of `plane`, because it needs 64-bit results and its own
        // limits.
        double e1 = a1.z - a0.z, e2 = a2.z - a0.z;
        double gx = (e1 * fdy2 - e2 * fdy1) * k;
        double gy = (e2 * fdx1 - e1 * fdx2) * k;
        d.z = zFixed(gx, Z_STEP_LIMIT);
        dy.z = zFixed(gy, Z_STEP_LIMIT);
        rowBase.z = zFixed(a0.z + 0.5 - x0 * gx + yy * gy, Z_BASE_LIMIT);
    }
    // Colour steps of a few hundred per pixel come only from slivers; their rounding could leave
    // 0..255, so they take the clamping loop.
    auto big = [](u32 s) {
        i32 v = (i32)s;
        // 1 << 24 is 256 colour units per pixel or row in 16.16.
        return v > (1 << 24) || v < -(1 << 24);
    };
    if (big(d.r) || big(d.g) || big(d.b) || big(d.a) || big(dy.r) || big(dy.g) || big(dy.b) || big(dy.a)) wild = 1;
    TriWalk t;
    t.rowBase = rowBase;
    t.d = d;
    t.dy = dy;
    for (int q = 0; q < 3; q++) {
        t.X[q] = X[q];
        t.Y[q] = Y[q];
    }
    t.yTop = yTop;
    // The first row at or below the middle vertex, where the short side changes edges. It is left
    // unclipped, as the walkers compare it with their own first row.
    t.yMid = ceil16(Y[1]);
    t.yBot = yBot;
    // A positive area means vertex 1 lies to the right of the edge from vertex 0 to 2, which makes
    // that long edge the left side.
    t.longLeft = area2 > 0;
    {
        // Bounds over all rows, cut to the clip rectangle. walkAvx uses them to recognise narrow
        // triangles.
        int l = ceil16(minX), r = ceil16(maxX);
        t.xLeft = l > c.clipX0 ? l : c.clipX0;
        t.xRight = r < c.clipX1 ? r : c.clipX1;
    }
    // The SIMD depth loops hold z in 32-bit lanes, so they need it inside 0..1.
    if (c.zm && c.walk != walkScalar) {
        // The compare is written so that NaN also counts as outside. Such a triangle is drawn by
        // the scalar loop, which carries 64-bit depth and clamps it.
        for (int q = 0; q < 3; q++)
            if (!(v[q]->z >= 0.0f && v[q]->z <= 1.0f)) wild = 1;
    }
    WalkFn walk = wild ? walkScalar : c.walk;
    if (c.bands <= 1) {
        walk(c, t);
        return;
    }
    // This thread's bands only; a band's first row starts from the triangle's planes stepped
    // exactly as the single-thread walk steps them, so the pixels do not depend on the bands.
    const int period = BAND_ROWS * c.bands;
    int start = (t.yTop / period) * period + c.band * BAND_ROWS;
    for (int y0 = start; y0 < t.yBot; y0 += period) {
        int from = y0 > t.yTop ? y0 : t.yTop, to = y0 + BAND_ROWS < t.yBot ? y0 + BAND_ROWS : t.yBot;
        // The first band in the period may end before the triangle begins; it is skipped and the
        // next one tried.
        if (from >= to) continue;
        TriWalk b = t;
        // Multiplying by the number of skipped rows gives the same low 32 bits as adding the row
        // step that many times. The edges need no such treatment, as edgeInit finds them exactly
        // for any starting row.
        u32 k = (u32)(from - t.yTop);
        b.rowBase.r += k * t.dy.r;
        b.rowBase.g += k * t.dy.g;
        b.rowBase.b += k * t.dy.b;
        b.rowBase.a += k * t.dy.a;
        b.rowBase.u += k * t.dy.u;
        b.rowBase.v += k * t.dy.v;
        b.rowBase.z += (i64)k * t.dy.z;
        // Only the row range changes. X, Y and yMid stay those of the whole triangle, so each band
        // follows the same edges.
        b.yTop = from;
        b.yBot = to;
        walk(c, b);
    }
}


// ---------------------------------------------------------------------------------------------
// Lines and points: one pixel per step of the major axis, both ends included; a point covers the
// pixel whose centre lies in [x - 0.5, x + 0.5) x [y - 0.5, y + 0.5).

static Attr pointAttr(const VertexValues& p, double bias)
{
    // Attributes of a single pixel, with the same rounding half and texel bias as a triangle's
    // planes. Out-of-range values are no problem, because the scalar span clamps.
    Attr a;
    a.r = (u32)toFixed(p.r + 0.5);
    a.g = (u32)toFixed(p.g + 0.5);
    a.b = (u32)toFixed(p.b + 0.5);
    a.a = (u32)toFixed(p.a + 0.5);
    a.u = (u32)toFixed(p.u + bias);
    a.v = (u32)toFixed(p.v + bias);
    a.z = zFixed(p.z + 0.5, Z_BASE_LIMIT);
    return a;
}

// Draws one pixel through the scalar span, so lines and points get the same tests, blending and
// dither as triangles. The clip test is made here because the span does none, and the steps are
// zero as there is no second pixel.
static void plot(const Ctx& c, int x, int y, const Attr& a)
{
    if (x < c.clipX0 || x >= c.clipX1 || y < c.clipY0 || y >= c.clipY1) return;
    Attr none{};
    c.scalar(c, none, y, x, x + 1, a);
}

static void drawLine(const Ctx& c, const RasterVertex* pa, const RasterVertex* pb)
{
    float ax = pa->x, ay = pa->y, bx = pb->x, by = pb->y;
    if (!(ax == ax && ay == ay && bx == bx && by == by)) return;
    // Unlike triangle vertices, line ends beyond the limit are not clamped, since that would
    // change the slope; the line is dropped.
    if (std::fabs(ax) > COORD_LIMIT || std::fabs(ay) > COORD_LIMIT || std::fabs(bx) > COORD_LIMIT ||
        std::fabs(by) > COORD_LIMIT)
        return;
    double ub = c.useTex && pa->u == pa->u ? std::floor((double)pa->u) : 0.0;
    double vb = c.useTex && pa->v == pa->v ? std::floor((double)pa->v) : 0.0;
    if (ub > 1.0e9 || ub < -1.0e9) ub = 0;
    if (vb > 1.0e9 || vb < -1.0e9) vb = 0;
    VertexValues va, vb2;
    vertexValues(c, pa, ub, vb, &va);
    vertexValues(c, pb, ub, vb, &vb2);
    double bias = c.useTex == 2 ? -0.5 : 0.0;
    double dx = (double)bx - ax, dy = (double)by - ay;
    // The axis with the larger extent is walked, so neighbouring pixels leave no gap. At exactly
    // 45 degrees x is taken.
    int xMajor = std::fabs(dx) >= std::fabs(dy);
    double ma = xMajor ? ax : ay, mb = xMajor ? bx : by, na = xMajor ? ay : ax;
    double dm = xMajor ? dx : dy, dn = xMajor ? dy : dx;
    // Finds the pixel whose centre range holds the end point: 3.5 gives 3, while 3.6 gives 4.
    int m0 = (int)std::ceil(ma - 0.5), m1 = (int)std::ceil(mb - 0.5);
    // The major extent is the larger of the two, so zero here means both ends coincide. One pixel
    // is drawn and the division by dm below is avoided.
    if (dm == 0) {
        plot(c, (int)std::ceil((double)ax - 0.5), (int)std::ceil((double)ay - 0.5), pointAttr(va, bias));
        return;
    }
    // Both end pixels are drawn (D3DRENDERSTATE_LASTPIXEL keeps its default, on); only the part of
    // the major axis inside the viewport is walked.
    int step = dm > 0 ? 1 : -1;
    // hi is the last column or row inside the clip rectangle, as the walk includes both of its
    // ends.
    int lo = xMajor ? c.clipX0 : c.clipY0, hi = (xMajor ? c.clipX1 : c.clipY1) - 1;
    if (step > 0) {
        if (m0 < lo) m0 = lo;
        if (m1 > hi) m1 = hi;
        // The line lies wholly outside along the major axis. Without this return the loop would
        // start beyond m1 and never meet its end condition.
        if (m0 > m1) return;
    } else {
        if (m0 > hi) m0 = hi;
        if (m1 < lo) m1 = lo;
        if (m0 < m1) return;
    }
    for (int m = m0;; m += step) {
        // The position along the line is computed afresh for each pixel, so starting at the clip
        // edge does not change the rest. It is limited to 0..1 because the first and last pixel
        // centres may lie slightly beyond the end points.
        double t = (m - ma) / dm;
        if (t < 0) t = 0;
        if (t > 1) t = 1;
        // The minor axis is not clipped in advance; plot drops the pixels outside.
        int n = (int)std::ceil(na + dn * t - 0.5);
        VertexValues p;
        p.r = va.r + (vb2.r - va.r) * t;
        p.g = va.g + (vb2.g - va.g) * t;
        p.b = va.b + (vb2.b - va.b) * t;
        p.a = va.a + (vb2.a - va.a) * t;
        p.u = va.u + (vb2.u - va.u) * t;
        p.v = va.v + (vb2.v - va.v) * t;
        p.z = va.z + (vb2.z - va.z) * t;
        Attr a = pointAttr(p, bias);
        if (xMajor)
            plot(c, m, n, a);
        else
            plot(c, n, m, a);
        // Tested after drawing, so the last pixel is included and the loop works in both
        // directions.
        if (m == m1) break;
    }
}

// Takes the same position rule and attribute set-up as the end points of a line. Points with NaN
// or very large coordinates are ignored.
static void drawPoint(const Ctx& c, const RasterVertex* p)
{
    if (!(p->x == p->x && p->y == p->y)) return;
    if (std::fabs(p->x) > COORD_LIMIT || std::fabs(p->y) > COORD_LIMIT) return;
    double ub = c.useTex && p->u == p->u ? std::floor((double)p->u) : 0.0;
    double vb = c.useTex && p->v == p->v ? std::floor((double)p->v) : 0.0;
    if (ub > 1.0e9 || ub < -1.0e9) ub = 0;
    if (vb > 1.0e9 || vb < -1.0e9) vb = 0;
    VertexValues va;
    vertexValues(c, p, ub, vb, &va);
    Attr a = pointAttr(va, c.useTex == 2 ? -0.5 : 0.0);
    plot(c, (int)std::ceil((double)p->x - 0.5), (int)std::ceil((double)p->y - 0.5), a);
}

// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// Worker threads: a draw call's triangles are drawn by every thread, each on its own bands of rows,
// and the call returns when all are done (so calls stay in order).

constexpr int MAX_THREADS = 32;

struct Pool {
    // Guards the change of generation against workers going to sleep; the fields of the current
    // call are published through the atomics.
    std::mutex lock;
    std::condition_variable wake;
    // Raised once per parallel call. A worker compares it with the last value it handled to see
    // that there is new work.
    std::atomic<u32> generation{ 0 };
    // Workers that have not yet reported for the current call. The caller may return only once it
    // is 0.
    std::atomic<int> pending{ 0 };
    int started = 0;
    // The current call.
    const Ctx* ctx = nullptr;
    const RasterVertex* v = nullptr;
    // bands is the number of threads taking part, the caller included; it can be smaller than the
    // number of workers running.
    int count = 0, bands = 0;
};

// Never destroyed: the workers may still wait on it while the process exits.
static Pool& gPool = *new Pool;
// Set by raster_SetThreads. Any other value is used as it is, whatever the target's size.
static int gThreads;   // 0: automatic

// The context is taken by value, so each thread sets its own band without disturbing the others. A
// vertex count that is not a multiple of three leaves its last one or two vertices unused.
static void drawBand(Ctx c, int band, int bands, const RasterVertex* v, int count)
{
    c.band = band;
    c.bands = bands;
    for (int i = 0; i + 3 <= count; i += 3) drawTriangle(c, &v[i], &v[i + 1], &v[i + 2]);
}

static void workerMain(int index)
{
    u32 seen = 0;
    for (;;) {
        // Calls come in bursts: spin a little before sleeping.
        u32 g = gPool.generation.load(std::memory_order_acquire);
        // A draw that comes shortly after the previous one is picked up without the cost of
        // sleeping and waking. The pause instruction eases the load of the spinning.
        for (int spin = 0; g == seen && spin < 20000; spin++) {
#if RASTER_SSE2
            _mm_pause();
#endif
            g = gPool.generation.load(std::memory_order_acquire);
        }
        if (g == seen) {
            std::unique_lock<std::mutex> hold(gPool.lock);
            // The predicate is checked under the lock, which covers both a wake-up without cause
            // and a change made just before the wait.
            gPool.wake.wait(hold, [&] { return gPool.generation.load(std::memory_order_acquire) != seen; });
            g = gPool.generation.load(std::memory_order_acquire);
        }
        seen = g;
        // A worker beyond the bands of this call draws nothing, but must still count itself off
        // below, because the caller waits for all started workers.
        if (index < gPool.bands) drawBand(*gPool.ctx, index, gPool.bands, gPool.v, gPool.count);
        // The last thing done for a call: after it the caller may return, and the context and
        // vertices may be gone. The release ordering makes the pixels written here visible to the
        // caller.
        gPool.pending.fetch_sub(1, std::memory_order_acq_rel);
    }
}

static int processors()
{
    // The library may return 0 when it cannot tell the number, so at least one is assumed.
    unsigned n = std::thread::hardware_concurrency();
    return n < 1 ? 1 : n > MAX_THREADS ? MAX_THREADS : (int)n;
}

// Zero or less returns to the automatic choice, and the rest is limited to MAX_THREADS. Returns
// the value stored, so 0 stands for automatic.
int raster_SetThreads(int n)
{
    gThreads = n < 0 ? 0 : n > MAX_THREADS ? MAX_THREADS : n;
    return gThreads;
}

// An explicit setting wins. Otherwise targets below 1024 x 768, or a null one, are drawn by a
// single thread. raster_DrawTriangles may lower the number further.
int raster_ThreadsFor(const RasterTarget* target)
{
    if (gThreads) return gThreads;
    if (!target || target->width < 1024 || target->height < 768) return 1;
    return processors();
}

static void drawParallel(const Ctx& c, int bands, const RasterVertex* v, int count)
{
    // Workers are started once and live as long as the process (they sleep when idle).
    while (gPool.started < bands - 1) {
        // Workers count from 1, since band 0 belongs to the calling thread.
        std::thread(workerMain, gPool.started + 1).detach();
        gPool.started++;
    }
    // These are plain fields, written before the generation is raised; the release there and the
    // acquire in the worker make them visible. They must stay unchanged until pending reaches 0,
    // so only one call can be in progress.
    gPool.ctx = &c;
    gPool.v = v;
    gPool.count = count;
    gPool.bands = bands;
    // Counts all started workers, not only those with a band, matching the countdown in
    // workerMain.
    gPool.pending.store(gPool.started, std::memory_order_relaxed);
    {
        // Raising the generation under the lock closes the gap between a worker's last check and
        // its sleep; without it the notification could come too early and be lost.
        std::lock_guard<std::mutex> hold(gPool.lock);
        gPool.generation.fetch_add(1, std::memory_order_acq_rel);
    }
    gPool.wake.notify_all();
    // The caller draws a share itself instead of only waiting.
    drawBand(c, 0, bands, v, count);
    // Waits by spinning, as the bands are interleaved and tend to finish close together. c and v
    // belong to the caller, so returning earlier would leave workers with dangling pointers.
    while (gPool.pending.load(std::memory_order_acquire) > 0) {
#if RASTER_SSE2
        _mm_pause();
#endif
    }
}

// Asks for the memory rows of a small triangle (the next one drawn) while this one is drawn: small
// triangles land anywhere on the target, where the processor cannot guess the next rows.
static void prefetchTriangle(const Ctx& c, const RasterVertex* v)
{
    float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (int k = 1; k < 3; k++) {
        x0 = v[k].x < x0 ? v[k].x : x0;
        x1 = v[k].x > x1 ? v[k].x : x1;
        y0 = v[k].y < y0 ? v[k].y : y0;
        y1 = v[k].y > y1 ? v[k].y : y1;
    }
    // Larger triangles are left to the processor's own prefetching.
    if (!(x1 - x0 <= 32.0f && y1 - y0 <= 32.0f)) return;   // also NaN
    int l = (int)x0, r = (int)x1 + 1, top = (int)y0, bottom = (int)y1 + 1;
    if (l < c.clipX0) l = c.clipX0;
    // r is the last column itself, not one past it, because its address is prefetched below.
    if (r > c.clipX1 - 1) r = c.clipX1 - 1;
    if (top < c.clipY0) top = c.clipY0;
    if (bottom > c.clipY1) bottom = c.clipY1;
    if (l > r) return;
    const int bpp = c.format == rtg_XRGB8888 ? 4 : 2;
    for (int y = top; y < bottom; y++) {
        const u8* row = c.pixels + (ptrdiff_t)y * c.pitch;
        // The second argument announces a write. The left and right ends of the bounding box are
        // requested on each row, for colour and, when in use, for depth. These are hints only and
        // do not change what is drawn.
        __builtin_prefetch(row + l * bpp, 1);
        __builtin_prefetch(row + r * bpp, 1);
        if (c.zm) {
            const u8* zrow = c.depth + (ptrdiff_t)y * c.depthPitch;
            __builtin_prefetch(zrow + l * 2, 1);
            __builtin_prefetch(zrow + r * 2, 1);
        }
    }
}

// Takes separate triangles, three vertices each. The state is worked out once for the call, and
// then the list is drawn by several threads or in a simple loop. Triangles are drawn in list order
// within each row either way, so blending gives the same result.
void raster_DrawTriangles(const RasterTarget* target, const RasterState* state, const RasterTexture* texture,
                          const RasterVertex* v, int count)
{
    Ctx c;
    if (!v || count < 3 || !makeCtx(&c, target, state, texture)) return;
    int wire = state->fill == rfm_WIREFRAME;
    if (!wire) {
        int bands = raster_ThreadsFor(target);
        int rows = c.clipY1 - c.clipY0;
        // Each thread should have at least one full band of 16 rows: a clip height of 480 allows
        // up to 30 threads, and one below 32 rows is drawn by the caller alone.
        if (bands > rows / BAND_ROWS) bands = rows / BAND_ROWS;
        if (bands > 1) {
            drawParallel(c, bands, v, count);
            return;
        }
    }
    for (int i = 0; i + 3 <= count; i += 3) {
        // The triangle after this one is requested now, provided the list holds it completely.
        if (i + 6 <= count) prefetchTriangle(c, &v[i + 3]);
        if (wire) {
            // Wireframe draws the three sides as lines, with the same state and texture, always on
            // the calling thread.
            drawLine(c, &v[i], &v[i + 1]);
            drawLine(c, &v[i + 1], &v[i + 2]);
            drawLine(c, &v[i + 2], &v[i]);
        } else {
            drawTriangle(c, &v[i], &v[i + 1], &v[i + 2]);
        }
    }
}

// Each pair of vertices is a separate line, and a leftover single vertex is ignored. The lines go
// through the scalar span on the calling thread.
void raster_DrawLines(const RasterTarget* target, const RasterState* state, const RasterTexture* texture,
                      const RasterVertex* v, int count)
{
    Ctx c;
    if (!v || count < 2 || !makeCtx(&c, target, state, texture)) return;
    for (int i = 0; i + 2 <= count; i += 2) drawLine(c, &v[i], &v[i + 1]);
}

// One pixel per vertex, drawn in list order on the calling thread.
void raster_DrawPoints(const RasterTarget* target, const RasterState* state, const RasterTexture* texture,
                       const RasterVertex* v, int count)
{
    Ctx c;
    if (!v || count < 1 || !makeCtx(&c, target, state, texture)) return;
    for (int i = 0; i < count; i++) drawPoint(c, &v[i]);
}
