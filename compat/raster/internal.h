// compat/raster/internal.h — the draw context, the set-up triangle and the row walkers' tables, shared
// by the files of compat/raster/ only.
//
// Triangles are walked as scanline spans between exact fixed-point edges (28.4 vertices, the top-left
// rule by ceilings); attributes are planes stepped per pixel in 16.16 fixed point. Each draw call picks
// a row walker specialised for its state, chosen at run time: AVX-512 loops (16 pixels at a time,
// avx512.cpp), AVX2 loops (8, avx2.cpp), SSE2 loops (4, sse.cpp), and scalar loops for everything else
// (scalar.cpp). All of them use the same integer arithmetic, so they give the same pixels. Each file of
// loops is compiled for its own instruction set; the helpers here are static so that no copy built for
// a wider set is shared with the others.
#pragma once

#include "compat/raster/raster.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define RASTER_SSE2 1
#endif
#if RASTER_SSE2 && defined(__x86_64__) && defined(__GNUC__)
#define RASTER_AVX2 1   // avx2.cpp and avx512.cpp are built; chosen at run time when the processor has them
#endif

// Attribute values in 16.16 fixed point: colours 0..255 with a half added (so >> 16 rounds),
// u and v in texels (wrapping in 32 bits; bilinear ones shifted back by half a texel), z in
// 0..65535 with a half added.
struct Attr {
    u32 r, g, b, a, u, v;
    i64 z;
};

struct Ctx;
struct TriWalk;
struct LineWalk;
typedef void (*SpanFn)(const Ctx& c, const Attr& d, int y, int x0, int x1, Attr a);
typedef void (*WalkFn)(const Ctx& c, TriWalk& t);
typedef void (*LineFn)(const Ctx& c, const LineWalk& l);

struct Ctx {
    u8* pixels;
    int pitch;
    int format;
    u8* depth;
    int depthPitch;
    int clipX0, clipY0, clipX1, clipY1;
    const u32* tex;   // the copy: texel pairs, texStride (texW + 1) of them per row, for bilinear
                      // sampling; plain texels, texStride (texW) per row, for point sampling
    int texW, texH, texStride, texWMask, texHMask, texWShift, texPow2;
    int useTex;       // 0 none, 1 point, 2 bilinear
    int pointPairs;   // 1: point sampling reads the first texel of the pairs (the general loops of
                      // AVX-512, which read a texture so before it had copies of single texels)
    int colorOp, alphaOp, alphaTest, keyTest, dither;
    u32 alphaRef;
    int blend;                // RasterBlend
    int zm, zTest, zWrite;    // depth mode (see SpanScalar) and its parts
    u32 selRb[3], selAg[3];   // lanes taking the modulated, texture and diffuse values
    int colorSel, alphaSel;   // the same as 0 modulated, 1 texture, 2 diffuse
    SpanFn scalar;            // handles every state, with clamping
    WalkFn walk;              // specialised rows, valid while a triangle's colours stay in range
    int width;                // of the target
    WalkFn flat;              // rows of one colour, for a triangle without colour steps along x; or null
    int band, bands;          // this thread draws the rows y with (y / BAND_ROWS) % bands == band
    LineFn line;              // the pixels of a line, several at a time; or null (the scalar walk)
};

// A line walked along its major axis from m0 to m1 by step (both ends drawn, both inside the viewport
// along that axis): pixel m's share t = (m - ma) / dm clamped to 0..1, its minor coordinate
// ceil(na + dn * t - 0.5), and its attributes at[i] + span[i] * t (red, green, blue, alpha, u, v, z),
// each then turned to 16.16 as a point's are (setup.cpp).
struct LineWalk {
    double ma, dm, na, dn;
    double at[7], span[7];
    int m0, m1, step, xMajor;
};

constexpr int BAND_ROWS = 16;

// Pixel columns at a scanline: ceil(x / 16) of the edge's exact crossing, stepped per row.
struct Edge {
    i64 q, r, qs, rs, den;
};

// A set-up triangle: vertices in 28.4 sorted by y, rows yTop..yBot-1 (clipped), planes at x = 0.
struct TriWalk {
    Attr rowBase, d, dy;
    i32 X[3], Y[3];
    int yTop, yMid, yBot, longLeft;
    int xLeft, xRight;   // no row reaches outside these columns (clipped)
};

// The ordered dither added to 8-bit channels before they lose their low bits in a 16-bit target.
static const u8 kBayer[4][4] = {
    { 0, 8, 2, 10 },
    { 12, 4, 14, 6 },
    { 3, 11, 1, 9 },
    { 15, 7, 13, 5 },
};

// 5- and 6-bit fields widened to 8 bits by repeating their top bits.
static inline u32 Expand5(u32 v) { return (v << 3) | (v >> 2); }
static inline u32 Expand6(u32 v) { return (v << 2) | (v >> 4); }

static inline u32 From565(u32 p)
{
    return 0xFF000000u | Expand5(p >> 11 & 31) << 16 | Expand6(p >> 5 & 63) << 8 | Expand5(p & 31);
}

static inline u32 Clamp8(u32 v)
{
    i32 s = (i32)v >> 16;
    return s < 0 ? 0u : s > 255 ? 255u : (u32)s;
}

static inline u32 Channel(u32 argb, int shift) { return (argb >> shift) & 255; }

static inline u32 To565(u32 argb, int x, int y, int dither)
{
    u32 r = Channel(argb, 16), g = Channel(argb, 8), b = Channel(argb, 0);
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

static inline void StepAttr(Attr& a, const Attr& d)
{
    a.r += d.r;
    a.g += d.g;
    a.b += d.b;
    a.a += d.a;
    a.u += d.u;
    a.v += d.v;
    a.z += d.z;
}

// A z plane's value (16.16) as a 16-bit depth.
static inline u32 ClampZ(i64 z)
{
    i64 s = z >> 16;
    return s < 0 ? 0u : s > 65535 ? 65535u : (u32)s;
}

static inline i64 FloorDiv(i64 n, i64 d, i64* rem)
{
    i64 q = n / d, r = n % d;
    if (r < 0) {
        q--;
        r += d;
    }
    *rem = r;
    return q;
}

static inline void EdgeInit(Edge* e, i32 xa, i32 ya, i32 xb, i32 yb, int y)
{
    i64 dy = (i64)yb - ya, dx = (i64)xb - xa;
    e->den = 16 * dy;
    i64 n = (i64)xa * dy + (16 * (i64)y - ya) * dx;
    e->q = FloorDiv(n + e->den - 1, e->den, &e->r);
    e->qs = FloorDiv(16 * dx, e->den, &e->rs);
}

// The carry as a mask, not a branch: whether a row's edge moves one column more follows the edge's
// slope, which the processor cannot guess.
static inline void EdgeStep(Edge* e)
{
    e->q += e->qs;
    e->r += e->rs;
    const i64 over = -(i64)(e->r >= e->den);
    e->q -= over;
    e->r -= over & e->den;
}

// A triangle's long edge and its current short edge, walked down its rows in order from yTop.
struct RowEdges {
    Edge longE, shortE;
    int lower;   // 1: the short edge is the lower one
};

static inline void RowEdgesInit(RowEdges* e, const TriWalk& t)
{
    EdgeInit(&e->longE, t.X[0], t.Y[0], t.X[2], t.Y[2], t.yTop);
    e->lower = t.yTop >= t.yMid;
    if (e->lower)
        EdgeInit(&e->shortE, t.X[1], t.Y[1], t.X[2], t.Y[2], t.yTop);
    else
        EdgeInit(&e->shortE, t.X[0], t.Y[0], t.X[1], t.Y[1], t.yTop);
}

// Row y's columns [*xl, *xr) inside the clip rectangle (none when *xl >= *xr); the edges then step
// to the next row.
[[gnu::always_inline]] static inline void RowEdgesNext(RowEdges* e, const Ctx& c, const TriWalk& t, int y, int* xl,
                                                       int* xr)
{
    if (!e->lower && y >= t.yMid) {
        e->lower = 1;
        EdgeInit(&e->shortE, t.X[1], t.Y[1], t.X[2], t.Y[2], y);
    }
    i64 l = t.longLeft ? e->longE.q : e->shortE.q, r = t.longLeft ? e->shortE.q : e->longE.q;
    *xl = (int)(l < c.clipX0 ? c.clipX0 : l);
    *xr = (int)(r > c.clipX1 ? c.clipX1 : r);
    EdgeStep(&e->longE);
    EdgeStep(&e->shortE);
}

// The rows of a triangle through K::Span, which draws one row from the attributes at its first
// column (K::USES_Z 0: z is not stepped).
template <class K>
[[gnu::always_inline]] static inline void WalkRows(const Ctx& c, TriWalk& t, const typename K::Consts& k)
{
    RowEdges e;
    RowEdgesInit(&e, t);
    Attr rb = t.rowBase, dy = t.dy;
    const Attr d = t.d;
    if (!K::USES_Z) dy.z = 0;
    for (int y = t.yTop; y < t.yBot; y++) {
        int xl, xr;
        RowEdgesNext(&e, c, t, y, &xl, &xr);
        if (xl < xr) {
            u32 xs = (u32)xl;
            Attr a;
            a.r = rb.r + xs * d.r;
            a.g = rb.g + xs * d.g;
            a.b = rb.b + xs * d.b;
            a.a = rb.a + xs * d.a;
            a.u = rb.u + xs * d.u;
            a.v = rb.v + xs * d.v;
            a.z = K::USES_Z ? rb.z + (i64)xl * d.z : 0;
            K::Span(c, k, y, xl, xr, a);
        }
        StepAttr(rb, dy);
    }
}

extern int gRasterSimdLevel;      // raster_SetSimdLevel; -1 until first set
extern int gRasterSpecialLoops;   // raster_SetSpecialLoops

// The A8R8G8B8 copy of a texture (texture.cpp). `paired`: in texel pairs, element (x, y) holding texel
// (x, y) and the texel below it (row y + 1, wrapping), with one extra column repeating column 0, so
// one 16-byte load at (x, y) gives the 2 x 2 texels of a bilinear sample; otherwise one texel an
// element, as point sampling reads them. `keyed`: key texels are transparent; `filled`: key texels
// take their neighbours' colour. Null when out of memory.
const u32* raster_FindCopy(const RasterTexture* t, int paired, int keyed, int filled);
// Counts the copies made, refilled or dropped: a pointer from raster_FindCopy holds while it stays.
extern u32 gRasterCopyGeneration;

// The scalar loops (scalar.cpp): spans for every [texture 0 none, 1 point, 2 bilinear][blend]
// [depth mode][target format], and the walk that draws any state through the context's span.
extern const SpanFn kScalarSpans[3][5][4][2];
void raster_WalkScalar(const Ctx& c, TriWalk& t);
// A run of depths z, z + dz, ... stored as the scalar span stores them (scalar.cpp).
void raster_FlatDepth(const Ctx& c, int y, int x0, int x1, i64 z, i64 dz);

#if RASTER_AVX2
// For rows of one colour (the AVX2 and AVX-512 flat loops): the 8 bytes of target pixels from x0 on
// (the pattern repeats every 8 bytes, the dither every 4 pixels) of an untextured pixel with
// attributes a, in memory order, or 0 when the alpha test drops it. Untextured, both stage operations
// take the diffuse, as the scalar loops' Shade does. Kept in a register: a pattern stored in pieces
// and read back whole waits on the stores.
static inline int FlatPattern(const Ctx& c, const Attr& a, int y, int x0, u64* pattern)
{
    const u32 al = Clamp8(a.a);
    if (c.alphaTest && al < c.alphaRef) return 0;
    const u32 s = al << 24 | Clamp8(a.r) << 16 | Clamp8(a.g) << 8 | Clamp8(a.b);
    if (c.format == rtg_XRGB8888) {
        *pattern = (u64)s << 32 | s;
        return 1;
    }
    // To565 of four pixels at once, in 16-bit lanes: the row's dither from column x0 on.
    u32 row;
    std::memcpy(&row, kBayer[y & 3], 4);
    row = c.dither ? std::rotr(row, 8 * (x0 & 3)) : 0;
    const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)row), _mm_setzero_si128());
    const __m128i half = _mm_srli_epi16(d, 1), c255 = _mm_set1_epi16(255);
    const __m128i r = _mm_min_epi16(_mm_add_epi16(_mm_set1_epi16((short)Channel(s, 16)), half), c255);
    const __m128i g = _mm_min_epi16(_mm_add_epi16(_mm_set1_epi16((short)Channel(s, 8)), _mm_srli_epi16(d, 2)), c255);
    const __m128i b = _mm_min_epi16(_mm_add_epi16(_mm_set1_epi16((short)Channel(s, 0)), half), c255);
    const __m128i p =
        _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(r, 3), 11), _mm_slli_epi16(_mm_srli_epi16(g, 2), 5)),
                     _mm_srli_epi16(b, 3));
    *pattern = (u64)_mm_cvtsi128_si64(p);
    return 1;
}

// Rows of one colour for WalkRows: the row's pattern and, under Z always, its depth, stored through
// FILL (`bytes` bytes of an 8-byte pattern, as wide as the instruction set allows).
template <void (*FILL)(u8* dst, u64 pattern, size_t bytes)>
struct FlatK {
    static constexpr int USES_Z = 1;
    struct Consts {
        i64 dz;
    };
    static void Span(const Ctx& c, const Consts& k, int y, int x0, int x1, const Attr& a)
    {
        u64 pattern;
        if (!FlatPattern(c, a, y, x0, &pattern)) return;
        const int bpp = c.format == rtg_XRGB8888 ? 4 : 2;
        FILL(c.pixels + (ptrdiff_t)y * c.pitch + (ptrdiff_t)x0 * bpp, pattern, (size_t)(x1 - x0) * bpp);
        if (c.zm != 3) return;
        if (k.dz != 0) {
            raster_FlatDepth(c, y, x0, x1, a.z, k.dz);
            return;
        }
        const u64 z = (u64)ClampZ(a.z);
        FILL(c.depth + (ptrdiff_t)y * c.depthPitch + (ptrdiff_t)x0 * 2, z * 0x0001000100010001ull,
             (size_t)(x1 - x0) * 2);
    }
};
#endif

// The 32-bit loops without depth or tests, modulating or untextured: [texture][blend, up to ONE_ONE].
// The general loops of every other state with a power-of-two texture: [texture][depth][format].
#if RASTER_SSE2
extern const WalkFn kSseWalks[3][3];
extern const WalkFn kSseGeneralWalks[3][2][2];
#endif
#if RASTER_AVX2
extern const WalkFn kAvxWalks[3][3];
extern const WalkFn kAvxGeneralWalks[3][2][2];
extern const WalkFn kAvx512Walks[3][3];
extern const WalkFn kAvx512GeneralWalks[3][2][2];
// The terrain's state: a 16-bit target, depth test and write, bilinear, modulated colour, the texture's
// alpha (for the alpha test, when on), opaque, no colour key; [dither][alpha test].
extern const WalkFn kAvxTerrainWalks[2][2];
extern const WalkFn kAvx512TerrainWalks[2][2];
// Untextured, opaque, no depth test, no colour change along x (the sky): rows of one colour filled
// 32 (AVX2) or 64 (AVX-512) bytes a store, the scalar loops' pixels.
void raster_WalkFlatAvx2(const Ctx& c, TriWalk& t);
void raster_WalkFlatAvx512(const Ctx& c, TriWalk& t);
// Untextured lines, eight pixels a group, the scalar walk's pixels.
void raster_LineAvx2(const Ctx& c, const LineWalk& l);
void raster_LineAvx512(const Ctx& c, const LineWalk& l);
#endif

#if defined(__AVX2__)
#include <immintrin.h>

// ---------------------------------------------------------------------------------------------
// Untextured lines eight pixels of the major axis a group (avx2.cpp, avx512.cpp): each pixel's share,
// minor coordinate and attributes worked out in double lanes by the scalar walk's operations in their
// order, so each value is the scalar walk's; the pixels then tested, shaded and blended together, each
// read and written on its own (a steep line's pixels lie on rows of their own).

// A group's pixels: columns, rows, the channels 0..255, the depth 0..65535, and the lanes to draw.
struct LineGroup {
    __m256i x, y, r, g, b, a, z;
    u32 live;
};

// The limit of a depth plane's value (Z_BASE_LIMIT in setup.cpp) before the 0.5 added to it.
constexpr double LINE_Z_LIMIT = 8796093022208.0 - 0.5;

// The major coordinates of pixels i .. i + 7.
static inline __m256i LineMajor(const LineWalk& l, int i)
{
    return _mm256_add_epi32(_mm256_set1_epi32(l.m0 + i * l.step),
                            _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(l.step)));
}

// The columns and rows of the group from its major and minor coordinates, and its lanes inside the
// line (up to `count`) and the viewport.
static inline void LineLanes(const Ctx& c, const LineWalk& l, int i, int count, __m256i m, __m256i n, LineGroup* p)
{
    p->x = l.xMajor ? m : n;
    p->y = l.xMajor ? n : m;
    const u32 first = count - i >= 8 ? 0xFFu : (1u << (count - i)) - 1;
    const __m256i inX = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(c.clipX0), p->x),
                                            _mm256_cmpgt_epi32(_mm256_set1_epi32(c.clipX1), p->x));
    const __m256i inY = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(c.clipY0), p->y),
                                            _mm256_cmpgt_epi32(_mm256_set1_epi32(c.clipY1), p->y));
    p->live = first & (u32)_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(inX, inY)));
}

static inline __m256i LineDiv255(__m256i x)
{
    x = _mm256_add_epi32(x, _mm256_set1_epi32(128));
    return _mm256_srli_epi32(_mm256_add_epi32(x, _mm256_srli_epi32(x, 8)), 8);
}

// One channel of the blend pair, as the scalar BlendPixel mixes it.
static inline __m256i LineMix(int blend, __m256i sc, __m256i dc, __m256i sa)
{
    const __m256i c255 = _mm256_set1_epi32(255);
    switch (blend) {
    case rbl_SRCALPHA_INVSRCALPHA:
        return LineDiv255(
            _mm256_add_epi32(_mm256_mullo_epi32(sc, sa), _mm256_mullo_epi32(dc, _mm256_sub_epi32(c255, sa))));
    case rbl_ONE_ONE: return _mm256_min_epi32(_mm256_add_epi32(sc, dc), c255);
    case rbl_ZERO_INVSRCCOLOR: return LineDiv255(_mm256_mullo_epi32(dc, _mm256_sub_epi32(c255, sc)));
    case rbl_ZERO_SRCCOLOR: return LineDiv255(_mm256_mullo_epi32(dc, sc));
    default: return sc;
    }
}

// A 5- or 6-bit field widened to 8 bits, as Expand5 and Expand6.
static inline __m256i LineWiden(__m256i v, int bits)
{
    return _mm256_or_si256(_mm256_slli_epi32(v, 8 - bits), _mm256_srli_epi32(v, 2 * bits - 8));
}

// The lanes of `m` whose unsigned a <= b.
static inline u32 LineLessEqual(u32 m, __m256i a, __m256i b)
{
    return m & (u32)_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_min_epu32(a, b), a)));
}

static inline void LineDraw(const Ctx& c, const LineGroup& p)
{
    alignas(32) i32 X[8], Y[8];
    alignas(32) u32 D[8] = {}, Z[8] = {};
    _mm256_store_si256((__m256i*)X, p.x);
    _mm256_store_si256((__m256i*)Y, p.y);
    const int wide = c.format == rtg_XRGB8888;
    const int blend = c.blend;
    for (u32 m = p.live; m; m &= m - 1) {
        const int i = __builtin_ctz(m);
        const u8* px = c.pixels + (ptrdiff_t)Y[i] * c.pitch;
        if (blend != rbl_ONE_ZERO) D[i] = wide ? ((const u32*)px)[X[i]] : ((const u16*)px)[X[i]];
        if (c.zTest) Z[i] = ((const u16*)(c.depth + (ptrdiff_t)Y[i] * c.depthPitch))[X[i]];
    }
    u32 live = p.live;
    if (c.zTest) live = LineLessEqual(live, p.z, _mm256_load_si256((const __m256i*)Z));
    if (c.alphaTest) live = LineLessEqual(live, _mm256_set1_epi32((int)c.alphaRef), p.a);
    if (!live) return;
    __m256i r = p.r, g = p.g, b = p.b, a = p.a;
    if (blend != rbl_ONE_ZERO) {
        const __m256i d = _mm256_load_si256((const __m256i*)D), m8 = _mm256_set1_epi32(255);
        __m256i dr, dg, db, da;
        if (wide) {
            dr = _mm256_and_si256(_mm256_srli_epi32(d, 16), m8);
            dg = _mm256_and_si256(_mm256_srli_epi32(d, 8), m8);
            db = _mm256_and_si256(d, m8);
            da = _mm256_srli_epi32(d, 24);
        } else {
            dr = LineWiden(_mm256_srli_epi32(d, 11), 5);
            dg = LineWiden(_mm256_and_si256(_mm256_srli_epi32(d, 5), _mm256_set1_epi32(63)), 6);
            db = LineWiden(_mm256_and_si256(d, _mm256_set1_epi32(31)), 5);
            da = m8;
        }
        r = LineMix(blend, p.r, dr, p.a);
        g = LineMix(blend, p.g, dg, p.a);
        b = LineMix(blend, p.b, db, p.a);
        a = LineMix(blend, p.a, da, p.a);
    }
    alignas(32) u32 O[8];
    if (wide) {
        const __m256i o = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(a, 24), _mm256_slli_epi32(r, 16)),
                                          _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
        _mm256_store_si256((__m256i*)O, o);
    } else {
        if (c.dither) {
            // kBayer by (y & 3) * 4 + (x & 3): its rows 0-1 or 2-3 by bit 3 of the index.
            const __m256i at = _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(p.y, _mm256_set1_epi32(3)), 2),
                                               _mm256_and_si256(p.x, _mm256_set1_epi32(3)));
            const __m256i lo = _mm256_permutevar8x32_epi32(_mm256_setr_epi32(0, 8, 2, 10, 12, 4, 14, 6), at);
            const __m256i hi = _mm256_permutevar8x32_epi32(_mm256_setr_epi32(3, 11, 1, 9, 15, 7, 13, 5), at);
            const __m256i d = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(lo), _mm256_castsi256_ps(hi),
                                                                   _mm256_castsi256_ps(_mm256_slli_epi32(at, 28))));
            const __m256i d5 = _mm256_srli_epi32(d, 1), c255 = _mm256_set1_epi32(255);
            r = _mm256_min_epi32(_mm256_add_epi32(r, d5), c255);
            g = _mm256_min_epi32(_mm256_add_epi32(g, _mm256_srli_epi32(d, 2)), c255);
            b = _mm256_min_epi32(_mm256_add_epi32(b, d5), c255);
        }
        const __m256i o = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(_mm256_srli_epi32(r, 3), 11),
                                                          _mm256_slli_epi32(_mm256_srli_epi32(g, 2), 5)),
                                          _mm256_srli_epi32(b, 3));
        _mm256_store_si256((__m256i*)O, o);
    }
    alignas(32) u32 W[8];
    _mm256_store_si256((__m256i*)W, p.z);
    for (u32 m = live; m; m &= m - 1) {
        const int i = __builtin_ctz(m);
        u8* px = c.pixels + (ptrdiff_t)Y[i] * c.pitch;
        if (wide)
            ((u32*)px)[X[i]] = O[i];
        else
            ((u16*)px)[X[i]] = (u16)O[i];
        if (c.zWrite) ((u16*)(c.depth + (ptrdiff_t)Y[i] * c.depthPitch))[X[i]] = (u16)W[i];
    }
}

// The line's groups through PIXELS (each instruction set's double lanes); the next group's pixels and
// depths are asked for while one is drawn.
template <LineGroup (*PIXELS)(const Ctx& c, const LineWalk& l, int i, int count)>
static inline void LineGroups(const Ctx& c, const LineWalk& l)
{
    const int count = (l.m1 - l.m0) * l.step + 1;
    const int bpp = c.format == rtg_XRGB8888 ? 4 : 2;
    LineGroup cur = PIXELS(c, l, 0, count);
    for (int i = 0; i < count; i += 8) {
        LineGroup next{};
        if (i + 8 < count) {
            next = PIXELS(c, l, i + 8, count);
            alignas(32) i32 X[8], Y[8];
            _mm256_store_si256((__m256i*)X, next.x);
            _mm256_store_si256((__m256i*)Y, next.y);
            for (u32 m = next.live; m; m &= m - 1) {
                const int k = __builtin_ctz(m);
                __builtin_prefetch(c.pixels + (ptrdiff_t)Y[k] * c.pitch + (ptrdiff_t)X[k] * bpp, 1);
                if (c.zm) __builtin_prefetch(c.depth + (ptrdiff_t)Y[k] * c.depthPitch + (ptrdiff_t)X[k] * 2, 1);
            }
        }
        if (cur.live) LineDraw(c, cur);
        cur = next;
    }
}
#endif
