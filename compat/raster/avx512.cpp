// compat/raster/avx512.cpp — the AVX2 loops' two families on AVX-512's full registers, sixteen pixels
// a group (built for AVX-512, run only when the processor has it). The lanes outside a row are masked
// off: masked moves never touch the pixels of masked lanes, so no group needs a copy.
#include "compat/raster/internal.h"

#if RASTER_AVX2
#if !defined(__AVX512F__) || !defined(__AVX512VL__) || !defined(__AVX512BW__) || !defined(__AVX512DQ__)
#error "avx512.cpp is built with -mavx512f -mavx512vl -mavx512bw -mavx512dq"
#endif
#include <immintrin.h>

// GCC 12's AVX-512 intrinsics start their results from a deliberately undefined register.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

// The constants of the bilinear, modulate and 5-6-5 steps.
struct ZmmConsts {
    __m512i lowMask, w256, c128, c257, green, madd, high;
};

static inline ZmmConsts ZmmPlainConsts()
{
    return ZmmConsts{ _mm512_set1_epi32(0x00FF00FF),
                      _mm512_set1_epi32(0x01000100),
                      _mm512_set1_epi16(128),
                      _mm512_set1_epi16(257),
                      _mm512_set1_epi32(0x07E0),
                      _mm512_set1_epi32(0x08000001),
                      _mm512_set1_epi32((int)0xFFFF0000u) };
}

// The same made opaque to the compiler: kept in memory under register pressure and loaded again, not
// made again by broadcasts that wait on the shuffle port.
static inline ZmmConsts ZmmOpaqueConsts()
{
    ZmmConsts k = ZmmPlainConsts();
    __asm__("" : "+v"(k.lowMask), "+v"(k.w256), "+v"(k.c128), "+v"(k.c257), "+v"(k.green), "+v"(k.madd), "+v"(k.high));
    return k;
}

static inline __m512i Div255x32(__m512i x, const ZmmConsts& kc)
{
    return _mm512_mulhi_epu16(_mm512_add_epi16(x, kc.c128), kc.c257);
}

static inline __m512i Div255x32(__m512i x) { return Div255x32(x, ZmmPlainConsts()); }

static inline __m512i Lerpx32(__m512i a, __m512i b, __m512i ia, __m512i fb)
{
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(a, ia), _mm512_mullo_epi16(b, fb)), 8);
}

// The texel quads (top-left, bottom-left, top-right, bottom-right) of pixels k, k + 4, k + 8 and k + 12
// as the four 128-bit lanes.
static inline __m512i LoadQuads4(const u8* tex, const u32* at)
{
    // Two halves joined, not one chain of three inserts: the group waits on these loads.
    __m256i lo = _mm256_castsi128_si256(_mm_loadu_si128((const __m128i*)(tex + at[0])));
    lo = _mm256_inserti128_si256(lo, _mm_loadu_si128((const __m128i*)(tex + at[4])), 1);
    __m256i hi = _mm256_castsi128_si256(_mm_loadu_si128((const __m128i*)(tex + at[8])));
    hi = _mm256_inserti128_si256(hi, _mm_loadu_si128((const __m128i*)(tex + at[12])), 1);
    return _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
}

// Sixteen texels at (U, V), as fetchAvx gives eight.
// `pairs`: point sampling from the texel pairs of the bilinear copy (Ctx::pointPairs).
template <int TEX>
[[gnu::always_inline]] static inline void FetchZmm(const u32* tex, __m512i U, __m512i V, __m512i wMask, __m512i hMask,
                                                   __m128i shift, __m512i& rbT, __m512i& agT, int pairs = 0,
                                                   const ZmmConsts& kc = ZmmPlainConsts())
{
    const __m512i lowMask = kc.lowMask;
    if (TEX == 1) {
        __m512i xi = _mm512_and_si512(_mm512_srai_epi32(U, 16), wMask);
        __m512i yi = _mm512_and_si512(_mm512_srai_epi32(V, 16), hMask);
        const __m512i at = _mm512_add_epi32(_mm512_sll_epi32(yi, shift), xi);
        __m512i t = pairs ? _mm512_i32gather_epi32(_mm512_add_epi32(at, yi), (const int*)tex, 8)
                          : _mm512_i32gather_epi32(at, (const int*)tex, 4);
        rbT = _mm512_and_si512(t, lowMask);
        agT = _mm512_srli_epi16(t, 8);
        return;
    }
    // Byte offsets of the texel pairs (8 bytes each), the columns and rows taken out already times 8;
    // a shift by lane, as a shift by one count also takes the shuffle port. 128-bit lane j of load k
    // holds pixel 4j + k.
    const __m512i x8 = _mm512_and_si512(_mm512_srli_epi32(U, 13), _mm512_slli_epi32(wMask, 3));
    const __m512i y8 = _mm512_and_si512(_mm512_srli_epi32(V, 13), _mm512_slli_epi32(hMask, 3));
    const __m512i at =
        _mm512_add_epi32(_mm512_add_epi32(_mm512_sllv_epi32(y8, _mm512_broadcastd_epi32(shift)), y8), x8);
    alignas(64) u32 idx[16];
    _mm512_store_si512((__m512i*)idx, at);
    const u8* base = (const u8*)tex;
    __m512i q0 = LoadQuads4(base, idx), q1 = LoadQuads4(base, idx + 1);
    __m512i q2 = LoadQuads4(base, idx + 2), q3 = LoadQuads4(base, idx + 3);
    __m512i lo01 = _mm512_unpacklo_epi32(q0, q1), hi01 = _mm512_unpackhi_epi32(q0, q1);
    __m512i lo23 = _mm512_unpacklo_epi32(q2, q3), hi23 = _mm512_unpackhi_epi32(q2, q3);
    __m512i t00 = _mm512_unpacklo_epi64(lo01, lo23), t10 = _mm512_unpackhi_epi64(lo01, lo23);
    __m512i t01 = _mm512_unpacklo_epi64(hi01, hi23), t11 = _mm512_unpackhi_epi64(hi01, hi23);
    const __m512i weight =
        _mm512_broadcast_i32x4(_mm_setr_epi8(1, -128, 1, -128, 5, -128, 5, -128, 9, -128, 9, -128, 13, -128, 13, -128));
    const __m512i w256 = kc.w256;
    __m512i fx = _mm512_shuffle_epi8(U, weight), fy = _mm512_shuffle_epi8(V, weight);
    __m512i ifx = _mm512_sub_epi16(w256, fx), ify = _mm512_sub_epi16(w256, fy);
    __m512i topRb = Lerpx32(_mm512_and_si512(t00, lowMask), _mm512_and_si512(t01, lowMask), ifx, fx);
    __m512i topAg = Lerpx32(_mm512_srli_epi16(t00, 8), _mm512_srli_epi16(t01, 8), ifx, fx);
    __m512i botRb = Lerpx32(_mm512_and_si512(t10, lowMask), _mm512_and_si512(t11, lowMask), ifx, fx);
    __m512i botAg = Lerpx32(_mm512_srli_epi16(t10, 8), _mm512_srli_epi16(t11, 8), ifx, fx);
    rbT = Lerpx32(topRb, botRb, ify, fy);
    agT = Lerpx32(topAg, botAg, ify, fy);
}

// A group's sixteen lanes of attributes.
struct ZmmLanes {
    __m512i r, g, b, a, u, v, z;
};

// A triangle's steps for the AVX-512 rows: across a lane, a pixel, 16 pixels, a row and two rows.
struct ZmmSteps {
    ZmmLanes ramp, d, d16, dy, dy2;
    __m512i wMask, hMask;
    __m128i shift;
    int pairs;   // Ctx::pointPairs
};

static inline ZmmLanes ZmmSplat(u32 r, u32 g, u32 b, u32 a, u32 u, u32 v, u32 z)
{
    return ZmmLanes{ _mm512_set1_epi32((int)r), _mm512_set1_epi32((int)g), _mm512_set1_epi32((int)b),
                     _mm512_set1_epi32((int)a), _mm512_set1_epi32((int)u), _mm512_set1_epi32((int)v),
                     _mm512_set1_epi32((int)z) };
}

static inline ZmmLanes ZmmAdd(const ZmmLanes& p, const ZmmLanes& q)
{
    return ZmmLanes{ _mm512_add_epi32(p.r, q.r), _mm512_add_epi32(p.g, q.g), _mm512_add_epi32(p.b, q.b),
                     _mm512_add_epi32(p.a, q.a), _mm512_add_epi32(p.u, q.u), _mm512_add_epi32(p.v, q.v),
                     _mm512_add_epi32(p.z, q.z) };
}

// p + q in the lanes of m.
static inline ZmmLanes ZmmMaskAdd(const ZmmLanes& p, __mmask16 m, const ZmmLanes& q)
{
    return ZmmLanes{ _mm512_mask_add_epi32(p.r, m, p.r, q.r), _mm512_mask_add_epi32(p.g, m, p.g, q.g),
                     _mm512_mask_add_epi32(p.b, m, p.b, q.b), _mm512_mask_add_epi32(p.a, m, p.a, q.a),
                     _mm512_mask_add_epi32(p.u, m, p.u, q.u), _mm512_mask_add_epi32(p.v, m, p.v, q.v),
                     _mm512_mask_add_epi32(p.z, m, p.z, q.z) };
}

// p + X * q, lane by lane.
static inline ZmmLanes ZmmMulAdd(const ZmmLanes& p, __m512i X, const ZmmLanes& q)
{
    return ZmmLanes{
        _mm512_add_epi32(p.r, _mm512_mullo_epi32(X, q.r)), _mm512_add_epi32(p.g, _mm512_mullo_epi32(X, q.g)),
        _mm512_add_epi32(p.b, _mm512_mullo_epi32(X, q.b)), _mm512_add_epi32(p.a, _mm512_mullo_epi32(X, q.a)),
        _mm512_add_epi32(p.u, _mm512_mullo_epi32(X, q.u)), _mm512_add_epi32(p.v, _mm512_mullo_epi32(X, q.v)),
        _mm512_add_epi32(p.z, _mm512_mullo_epi32(X, q.z))
    };
}

static inline void ZmmPrepare(const Ctx& c, const TriWalk& t, ZmmSteps* k)
{
    const Attr &d = t.d, &dy = t.dy;
    const u32 dz = (u32)d.z, dyz = (u32)dy.z;
    k->d = ZmmSplat(d.r, d.g, d.b, d.a, d.u, d.v, dz);
    k->d16 = ZmmSplat(16 * d.r, 16 * d.g, 16 * d.b, 16 * d.a, 16 * d.u, 16 * d.v, 16 * dz);
    k->dy = ZmmSplat(dy.r, dy.g, dy.b, dy.a, dy.u, dy.v, dyz);
    k->dy2 = ZmmSplat(2 * dy.r, 2 * dy.g, 2 * dy.b, 2 * dy.a, 2 * dy.u, 2 * dy.v, 2 * dyz);
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    k->ramp = ZmmMulAdd(ZmmSplat(0, 0, 0, 0, 0, 0, 0), lane, k->d);
    k->wMask = _mm512_set1_epi32(c.texWMask);
    k->hMask = _mm512_set1_epi32(c.texHMask);
    k->shift = _mm_cvtsi32_si128(c.texWShift);
    k->pairs = c.pointPairs;
}

// The rows of a triangle: a span starts from the row's attributes at x = 0 plus its first column times
// the steps; two rows of at most 8 pixels each share one group (lanes 0..7 the first row, 8..15 the
// second). K::group draws up to 16 pixels of a row, K::pair two such short rows.
template <class K>
static inline void ZmmRows(const Ctx& c, const ZmmSteps& k, const TriWalk& t)
{
    RowEdges e;
    RowEdgesInit(&e, t);
    const Attr& rb = t.rowBase;
    ZmmLanes base = ZmmAdd(ZmmSplat(rb.r, rb.g, rb.b, rb.a, rb.u, rb.v, (u32)rb.z), k.ramp);
    int y = t.yTop, xl = 0, xr = 0;
    if (y < t.yBot) RowEdgesNext(&e, c, t, y, &xl, &xr);
    while (y < t.yBot) {
        int nl = 0, nr = 0;
        const int more = y + 1 < t.yBot;
        if (more) RowEdgesNext(&e, c, t, y + 1, &nl, &nr);
        if (more && xr - xl <= 8 && nr - nl <= 8 && xl < xr && nl < nr) {
            const __m512i X = _mm512_mask_set1_epi32(_mm512_set1_epi32(xl), 0xFF00, nl - 8);
            K::Pair(c, k, y, xl, nl, ZmmMulAdd(ZmmMaskAdd(base, 0xFF00, k.dy), X, k.d),
                    (__mmask8)((1u << (xr - xl)) - 1), (__mmask8)((1u << (nr - nl)) - 1));
            y += 2;
            base = ZmmAdd(base, k.dy2);
            if (y < t.yBot) RowEdgesNext(&e, c, t, y, &xl, &xr);
            continue;
        }
        if (xl < xr) {
            ZmmLanes a = ZmmMulAdd(base, _mm512_set1_epi32(xl), k.d);
            int x = xl, n = xr - xl;
            for (; n > 16; n -= 16, x += 16) {
                K::Group(c, k, y, x, a, 0xFFFF, 1);
                a = ZmmAdd(a, k.d16);
            }
            K::Group(c, k, y, x, a, (__mmask16)((1u << n) - 1), n == 16);
        }
        y++;
        base = ZmmAdd(base, k.dy);
        xl = nl;
        xr = nr;
    }
}

// The blend pair on source and destination as blue/red and green/alpha lanes of 0..255.
[[gnu::always_inline]] static inline void ZmmMix(int blend, __m512i rbS, __m512i agS, __m512i rbD, __m512i agD,
                                                 __m512i& rb, __m512i& ag)
{
    const __m512i c255 = _mm512_set1_epi16(255);
    if (blend == rbl_ONE_ZERO) {
        rb = rbS;
        ag = agS;
    } else if (blend == rbl_SRCALPHA_INVSRCALPHA) {
        const __m512i alpha =
            _mm512_broadcast_i32x4(_mm_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15));
        __m512i sa = _mm512_shuffle_epi8(agS, alpha);
        __m512i isa = _mm512_sub_epi16(c255, sa);
        rb = Div255x32(_mm512_add_epi16(_mm512_mullo_epi16(rbS, sa), _mm512_mullo_epi16(rbD, isa)));
        ag = Div255x32(_mm512_add_epi16(_mm512_mullo_epi16(agS, sa), _mm512_mullo_epi16(agD, isa)));
    } else if (blend == rbl_ONE_ONE) {
        rb = _mm512_adds_epu8(rbS, rbD);   // channels in low bytes: the byte add clamps at 255
        ag = _mm512_adds_epu8(agS, agD);
    } else if (blend == rbl_ZERO_INVSRCCOLOR) {
        rb = Div255x32(_mm512_mullo_epi16(rbD, _mm512_sub_epi16(c255, rbS)));
        ag = Div255x32(_mm512_mullo_epi16(agD, _mm512_sub_epi16(c255, agS)));
    } else {
        rb = Div255x32(_mm512_mullo_epi16(rbD, rbS));
        ag = Div255x32(_mm512_mullo_epi16(agD, agS));
    }
}

// The plain 32-bit loops (see AvxK).
template <int TEX, int BLEND>
struct ZmmK {
    // The colours of sixteen pixels over their destination `dpx` (unused when opaque).
    static inline __m512i Colour(const ZmmSteps& k, const u32* tex, const ZmmLanes& p, __m512i dpx)
    {
        __m512i rbS = _mm512_mask_blend_epi16(0xAAAAAAAAu, _mm512_srli_epi32(p.b, 16), p.r);
        __m512i agS = _mm512_mask_blend_epi16(0xAAAAAAAAu, _mm512_srli_epi32(p.g, 16), p.a);
        if (TEX) {
            __m512i rbT, agT;
            FetchZmm<TEX>(tex, p.u, p.v, k.wMask, k.hMask, k.shift, rbT, agT, k.pairs);
            rbS = Div255x32(_mm512_mullo_epi16(rbT, rbS));
            agS = Div255x32(_mm512_mullo_epi16(agT, agS));
        }
        if (BLEND == rbl_ONE_ZERO) return _mm512_or_si512(rbS, _mm512_slli_epi16(agS, 8));
        if (BLEND == rbl_ONE_ONE) return _mm512_adds_epu8(_mm512_or_si512(rbS, _mm512_slli_epi16(agS, 8)), dpx);
        __m512i rb, ag;
        ZmmMix(BLEND, rbS, agS, _mm512_and_si512(dpx, _mm512_set1_epi32(0x00FF00FF)), _mm512_srli_epi16(dpx, 8), rb,
               ag);
        return _mm512_or_si512(rb, _mm512_slli_epi16(ag, 8));
    }
    // Up to sixteen pixels of row y from x, those of `keep` (all sixteen when `whole`).
    static inline void Group(const Ctx& c, const ZmmSteps& k, int y, int x, const ZmmLanes& p, __mmask16 keep,
                             int whole)
    {
        u32* dst = (u32*)(c.pixels + (ptrdiff_t)y * c.pitch) + x;
        __m512i dpx = _mm512_setzero_si512();
        if (BLEND != rbl_ONE_ZERO) dpx = whole ? _mm512_loadu_si512(dst) : _mm512_maskz_loadu_epi32(keep, dst);
        __m512i o = Colour(k, c.tex, p, dpx);
        if (whole)
            _mm512_storeu_si512(dst, o);
        else
            _mm512_mask_storeu_epi32(dst, keep, o);
    }
    // Two short rows: lanes 0..7 row y from x0 (those of keep0), lanes 8..15 row y + 1 from x1.
    static inline void Pair(const Ctx& c, const ZmmSteps& k, int y, int x0, int x1, const ZmmLanes& p, __mmask8 keep0,
                            __mmask8 keep1)
    {
        u32* dst0 = (u32*)(c.pixels + (ptrdiff_t)y * c.pitch) + x0;
        u32* dst1 = (u32*)(c.pixels + (ptrdiff_t)(y + 1) * c.pitch) + x1;
        __m512i dpx = _mm512_setzero_si512();
        if (BLEND != rbl_ONE_ZERO)
            dpx = _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_maskz_loadu_epi32(keep0, dst0)),
                                     _mm256_maskz_loadu_epi32(keep1, dst1), 1);
        __m512i o = Colour(k, c.tex, p, dpx);
        _mm256_mask_storeu_epi32(dst0, keep0, _mm512_castsi512_si256(o));
        _mm256_mask_storeu_epi32(dst1, keep1, _mm512_extracti64x4_epi64(o, 1));
    }
};

template <int TEX, int BLEND>
[[gnu::flatten]] static void WalkAvx512(const Ctx& c, TriWalk& t)
{
    ZmmSteps k;
    ZmmPrepare(c, t, &k);
    ZmmRows<ZmmK<TEX, BLEND>>(c, k, t);
}

// Stage 0's choice for a lane: the modulated colour, the texture or the diffuse (Ctx::colorSel).
static inline __m512i ZmmPick(int sel, __m512i mod, __m512i tex, __m512i diffuse)
{
    return sel == 0 ? mod : sel == 1 ? tex : diffuse;
}

// Sixteen 16-bit values of the lanes in m: eight at a0 and eight at a1, or sixteen from a0 (CONTIG).
template <int CONTIG>
static inline __m256i ZmmLoad16(const u16* a0, const u16* a1, __mmask16 m)
{
    if (CONTIG) return _mm256_maskz_loadu_epi16(m, a0);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_maskz_loadu_epi16((__mmask8)m, a0)),
                                   _mm_maskz_loadu_epi16((__mmask8)(m >> 8), a1), 1);
}

template <int CONTIG>
static inline void ZmmStore16(u16* a0, u16* a1, __mmask16 m, __m256i v)
{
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
    static inline void Halves(const Ctx& c, const ZmmSteps& k, int y0, int x0, int y1, int x1, const ZmmLanes& p,
                              __mmask8 keep0, __mmask8 keep1)
    {
        u8* row0 = c.pixels + (ptrdiff_t)y0 * c.pitch;
        u8* row1 = c.pixels + (ptrdiff_t)y1 * c.pitch;
        u16* z0 = HASZ ? (u16*)(c.depth + (ptrdiff_t)y0 * c.depthPitch) + x0 : nullptr;
        u16* z1 = HASZ ? (u16*)(c.depth + (ptrdiff_t)y1 * c.depthPitch) + x1 : nullptr;
        const __mmask16 keep = (__mmask16)(keep0 | (u32)keep1 << 8);
        __mmask16 pass = keep;
        __m512i zi = _mm512_setzero_si512();
        if (HASZ) {
            zi = _mm512_srli_epi32(p.z, 16);
            if (c.zTest) {
                pass = _mm512_mask_cmple_epi32_mask(pass, zi, _mm512_cvtepu16_epi32(ZmmLoad16<CONTIG>(z0, z1, keep)));
                if (!pass) return;
            }
        }
        const int blend = c.blend, colorSel = c.colorSel, alphaSel = c.alphaSel, dither = c.dither;
        __m512i rbS = _mm512_mask_blend_epi16(0xAAAAAAAAu, _mm512_srli_epi32(p.b, 16), p.r);
        __m512i agS = _mm512_mask_blend_epi16(0xAAAAAAAAu, _mm512_srli_epi32(p.g, 16), p.a);
        if (TEX) {
            __m512i rbT, agT;
            FetchZmm<TEX>(c.tex, p.u, p.v, k.wMask, k.hMask, k.shift, rbT, agT, k.pairs);
            if (c.keyTest)
                pass = _mm512_mask_cmpgt_epi32_mask(pass, _mm512_srli_epi32(agT, 16), _mm512_set1_epi32(127));
            __m512i modRb = Div255x32(_mm512_mullo_epi16(rbT, rbS));
            __m512i modAg = Div255x32(_mm512_mullo_epi16(agT, agS));
            rbS = ZmmPick(colorSel, modRb, rbT, rbS);
            agS = _mm512_mask_blend_epi16(0xAAAAAAAAu, ZmmPick(colorSel, modAg, agT, agS),
                                          ZmmPick(alphaSel, modAg, agT, agS));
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
                rbD = _mm512_and_si512(dpx, _mm512_set1_epi32(0x00FF00FF));
                agD = _mm512_srli_epi16(dpx, 8);
            } else {
                __m512i dpx = _mm512_cvtepu16_epi32(ZmmLoad16<CONTIG>((u16*)row0 + x0, (u16*)row1 + x1, keep));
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
        __m512i rb, ag;
        ZmmMix(blend, rbS, agS, rbD, agD, rb, ag);
        if (FMT == rtg_XRGB8888) {
            __m512i o = _mm512_or_si512(rb, _mm512_slli_epi16(ag, 8));
            if (CONTIG) {
                _mm512_mask_storeu_epi32((u32*)row0 + x0, pass, o);
            } else {
                _mm256_mask_storeu_epi32((u32*)row0 + x0, (__mmask8)pass, _mm512_castsi512_si256(o));
                _mm256_mask_storeu_epi32((u32*)row1 + x1, (__mmask8)(pass >> 8), _mm512_extracti64x4_epi64(o, 1));
            }
        } else {
            if (dither) {
                // The ordered dither of each lane's pixel: kBayer by row and column, four columns apart;
                // added to red and blue (half) and green (a quarter) in their 16-bit halves.
                const __m512i bayer = _mm512_setr_epi32(0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);
                const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
                __m512i col = _mm512_add_epi32(_mm512_mask_set1_epi32(_mm512_set1_epi32(x0), 0xFF00, x1), lane);
                __m512i at =
                    _mm512_or_si512(_mm512_and_si512(col, _mm512_set1_epi32(3)),
                                    _mm512_mask_set1_epi32(_mm512_set1_epi32((y0 & 3) * 4), 0xFF00, (y1 & 3) * 4));
                __m512i d = _mm512_permutexvar_epi32(at, bayer);
                __m512i d5 = _mm512_srli_epi32(d, 1);
                // Each channel the low byte of a 16-bit half: a byte add that stops at 255 clamps too.
                rb = _mm512_adds_epu8(rb, _mm512_or_si512(d5, _mm512_slli_epi32(d5, 16)));
                ag = _mm512_adds_epu8(ag, _mm512_srli_epi32(d, 2));
            }
            // Red from bits 19..23 of the red/blue lane, green from bits 2..7 of the green/alpha
            // lane, blue from bits 3..7 of the red/blue lane.
            __m512i red = _mm512_and_si512(_mm512_srli_epi32(rb, 8), _mm512_set1_epi32(0xF800));
            __m512i green = _mm512_and_si512(_mm512_slli_epi32(ag, 3), _mm512_set1_epi32(0x07E0));
            __m512i blue = _mm512_and_si512(_mm512_srli_epi32(rb, 3), _mm512_set1_epi32(0x001F));
            __m512i o = _mm512_or_si512(_mm512_or_si512(red, green), blue);
            ZmmStore16<CONTIG>((u16*)row0 + x0, (u16*)row1 + x1, pass, _mm512_cvtepi32_epi16(o));
        }
        if (HASZ && c.zWrite) ZmmStore16<CONTIG>(z0, z1, pass, _mm512_cvtepi32_epi16(zi));
    }
    static inline void Group(const Ctx& c, const ZmmSteps& k, int y, int x, const ZmmLanes& p, __mmask16 keep, int)
    {
        Halves<1>(c, k, y, x, y, x + 8, p, (__mmask8)keep, (__mmask8)(keep >> 8));
    }
    static inline void Pair(const Ctx& c, const ZmmSteps& k, int y, int x0, int x1, const ZmmLanes& p, __mmask8 keep0,
                            __mmask8 keep1)
    {
        Halves<0>(c, k, y, x0, y + 1, x1, p, keep0, keep1);
    }
};

template <class K>
[[gnu::flatten]] static void WalkAvx512G(const Ctx& c, TriWalk& t)
{
    ZmmSteps k;
    ZmmPrepare(c, t, &k);
    ZmmRows<K>(c, k, t);
}

// ---------------------------------------------------------------------------------------------
// The terrain's state (see kAvx512TerrainWalks) with its own row walk: each row's first attributes by
// scalar multiplies (WalkRows), its dither worked out once, no diffuse alpha (the texture's is the
// pixel's), and pixels and depths packed to 16 bits together.

struct TerrainLanes {
    __m512i r, g, b, u, v, z;
};

// The triangle's steps and the alpha test's reference less one (read from the context, it would be
// read and spread again at every group, as the group's stores might change it).
struct TerrainConsts {
    ZmmSteps s;
    __m512i alphaRef1;
    ZmmConsts kc;
};

// Up to sixteen pixels of a row from px0 (those of keep), their depths at pz0; or (CONTIG 0) two rows'
// ends of up to eight pixels, lanes 0..7 from px0 and pz0, lanes 8..15 from px1 and pz1.
template <int CONTIG, int DITHER, int ATEST>
[[gnu::always_inline]] static inline void TerrainGroup(const Ctx& c, const TerrainConsts& k, u16* px0, u16* px1,
                                                       u16* pz0, u16* pz1, __mmask16 keep, const TerrainLanes& p,
                                                       __m512i ditherRb, __m512i ditherG)
{
    const __m512i zi = _mm512_srli_epi32(p.z, 16);
    __mmask16 pass = _mm512_mask_cmple_epu32_mask(keep, zi, _mm512_cvtepu16_epi32(ZmmLoad16<CONTIG>(pz0, pz1, keep)));
    if (!pass) return;
    __m512i rbT, agT;
    FetchZmm<2>(c.tex, p.u, p.v, k.s.wMask, k.s.hMask, k.s.shift, rbT, agT, 0, k.kc);
    if (ATEST) pass = _mm512_mask_cmpgt_epi32_mask(pass, _mm512_srli_epi32(agT, 16), k.alphaRef1);
    const __m512i rbS = _mm512_ternarylogic_epi32(_mm512_srli_epi32(p.b, 16), p.r, k.kc.high, 0xD8);   // c ? b : a
    __m512i rb = Div255x32(_mm512_mullo_epi16(rbT, rbS), k.kc);
    __m512i g = Div255x32(_mm512_mullo_epi16(agT, _mm512_srli_epi32(p.g, 16)), k.kc);
    if (DITHER) {
        // Each channel is the low byte of its 16-bit half, the high byte zero: a byte add that stops
        // at 255 is the add and the clamp in one.
        rb = _mm512_adds_epu8(rb, ditherRb);
        g = _mm512_adds_epu8(g, ditherG);
    }
    // 5-6-5 by one multiply-add of the words (blue 5 bits | green 6 bits << 5, red 5 bits) by (1, 2048).
    const __m512i low =
        _mm512_ternarylogic_epi32(_mm512_srli_epi16(rb, 3), _mm512_slli_epi16(g, 3), k.kc.green, 0xF8);   // a | (b & c)
    const __m512i o = _mm512_madd_epi16(low, k.kc.madd);
    // Colours in the low half, depths in the high half, each in column order.
    const __m512i both =
        _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7), _mm512_packus_epi32(o, zi));
    ZmmStore16<CONTIG>(px0, px1, pass, _mm512_castsi512_si256(both));
    ZmmStore16<CONTIG>(pz0, pz1, pass, _mm512_extracti64x4_epi64(both, 1));
}

// The dither of sixteen pixels from a column x on row y, by (y & 3) * 4 + (x & 3): kBayer's value
// halved for red and blue (both 16-bit halves), quartered for green (the low half).
struct TerrainDither {
    alignas(64) u32 lanes[16][32];
};

static constexpr TerrainDither MakeTerrainDither()
{
    TerrainDither t{};
    for (int row = 0; row < 4; row++)
        for (int col = 0; col < 4; col++)
            for (int i = 0; i < 16; i++) {
                const u32 d = kBayer[row][(col + i) & 3];
                t.lanes[row * 4 + col][i] = (d >> 1) | (d >> 1) << 16;
                t.lanes[row * 4 + col][16 + i] = d >> 2;
            }
    return t;
}

static constexpr TerrainDither kTerrainDither = MakeTerrainDither();

// A row's last pixels, up to eight of them, kept until the next row's end can share their group: rows
// of the town's terrain are some 19 pixels, so most end in a nearly empty group.
struct TerrainEnd {
    TerrainLanes p;
    __m512i ditherRb, ditherG;
    u16 *px, *pz;
    __mmask16 keep;
};

// The low eight lanes of a, then those of b.
static inline __m512i JoinLow(__m512i a, __m512i b) { return _mm512_inserti64x4(a, _mm512_castsi512_si256(b), 1); }

// A row of the terrain's triangles from the attributes at its first column: groups of sixteen while
// more than eight pixels are left, the end drawn with the kept end of an earlier row (`end`, when
// `ending`) or kept.
template <int DITHER, int ATEST>
[[gnu::always_inline]] static inline void TerrainRow(const Ctx& c, const TerrainConsts& k, int y, int xl, int xr,
                                                     const Attr& a, TerrainEnd& end, int& ending)
{
    TerrainLanes p{ _mm512_add_epi32(_mm512_set1_epi32((int)a.r), k.s.ramp.r),
                    _mm512_add_epi32(_mm512_set1_epi32((int)a.g), k.s.ramp.g),
                    _mm512_add_epi32(_mm512_set1_epi32((int)a.b), k.s.ramp.b),
                    _mm512_add_epi32(_mm512_set1_epi32((int)a.u), k.s.ramp.u),
                    _mm512_add_epi32(_mm512_set1_epi32((int)a.v), k.s.ramp.v),
                    _mm512_add_epi32(_mm512_set1_epi32((int)(u32)a.z), k.s.ramp.z) };
    // A group starts a multiple of 16 columns on, so every group of the row has its dither.
    __m512i ditherRb = _mm512_setzero_si512(), ditherG = _mm512_setzero_si512();
    if (DITHER) {
        const u32* d = kTerrainDither.lanes[(y & 3) * 4 + (xl & 3)];
        ditherRb = _mm512_load_si512((const __m512i*)d);
        ditherG = _mm512_load_si512((const __m512i*)(d + 16));
    }
    u16* px = (u16*)(c.pixels + (ptrdiff_t)y * c.pitch) + xl;
    u16* pz = (u16*)(c.depth + (ptrdiff_t)y * c.depthPitch) + xl;
    int n = xr - xl;
    for (; n > 8; n -= 16, px += 16, pz += 16) {
        TerrainGroup<1, DITHER, ATEST>(c, k, px, nullptr, pz, nullptr,
                                       n >= 16 ? (__mmask16)0xFFFF : (__mmask16)((1u << n) - 1), p, ditherRb, ditherG);
        if (n <= 16) return;
        p.r = _mm512_add_epi32(p.r, k.s.d16.r);
        p.g = _mm512_add_epi32(p.g, k.s.d16.g);
        p.b = _mm512_add_epi32(p.b, k.s.d16.b);
        p.u = _mm512_add_epi32(p.u, k.s.d16.u);
        p.v = _mm512_add_epi32(p.v, k.s.d16.v);
        p.z = _mm512_add_epi32(p.z, k.s.d16.z);
    }
    // Only an end with pixels in front is kept (most ends behind the terrain drawn before are not).
    const __mmask16 keep =
        _mm512_mask_cmple_epu32_mask((__mmask16)((1u << n) - 1), _mm512_srli_epi32(p.z, 16),
                                     _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16((__mmask16)((1u << n) - 1), pz)));
    if (!keep) return;
    if (!ending) {
        end = TerrainEnd{ p, ditherRb, ditherG, px, pz, keep };
        ending = 1;
        return;
    }
    const TerrainLanes both{ JoinLow(end.p.r, p.r), JoinLow(end.p.g, p.g), JoinLow(end.p.b, p.b),
                             JoinLow(end.p.u, p.u), JoinLow(end.p.v, p.v), JoinLow(end.p.z, p.z) };
    TerrainGroup<0, DITHER, ATEST>(c, k, end.px, px, end.pz, pz, (__mmask16)(end.keep | keep << 8), both,
                                   JoinLow(end.ditherRb, ditherRb), JoinLow(end.ditherG, ditherG));
    ending = 0;
}

// A row of the terrain's triangles for WalkRows; a row's end kept in the constants meanwhile.
template <int DITHER, int ATEST>
struct TerrainZmm {
    static constexpr int USES_Z = 1;
    struct Consts : TerrainConsts {
        mutable TerrainEnd end;
        mutable int ending;
    };
    static inline void Span(const Ctx& c, const Consts& k, int y, int xl, int xr, const Attr& a)
    {
        TerrainRow<DITHER, ATEST>(c, k, y, xl, xr, a, k.end, k.ending);
    }
};

template <int DITHER, int ATEST>
[[gnu::flatten]] static void WalkTerrainAvx512(const Ctx& c, TriWalk& t)
{
    typename TerrainZmm<DITHER, ATEST>::Consts k;
    ZmmPrepare(c, t, &k.s);
    k.alphaRef1 = _mm512_set1_epi32((int)c.alphaRef - 1);
    k.kc = ZmmOpaqueConsts();
    k.ending = 0;
    WalkRows<TerrainZmm<DITHER, ATEST>>(c, t, k);
    if (k.ending) {
        TerrainGroup<1, DITHER, ATEST>(c, k, k.end.px, nullptr, k.end.pz, nullptr, k.end.keep, k.end.p, k.end.ditherRb,
                                       k.end.ditherG);
    }
}

const WalkFn kAvx512TerrainWalks[2][2] = { { WalkTerrainAvx512<0, 0>, WalkTerrainAvx512<0, 1> },
                                           { WalkTerrainAvx512<1, 0>, WalkTerrainAvx512<1, 1> } };

// ---------------------------------------------------------------------------------------------
// Untextured lines (LineGroups): a group's shares, minor coordinates and attributes in eight double
// lanes.

// a * b rounded on its own: a product the compiler may not fuse with the add after it, as the scalar
// walk (built without fused multiply-adds) rounds it.
static inline __m512d MulApart(__m512d a, __m512d b)
{
    return _mm512_mul_round_pd(a, b, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}

// A double lane's value + 0.5 as 16.16, as the scalar PointAttr turns it (rounded to nearest).
static inline __m512i LineFixed(__m512d v)
{
    return _mm512_cvtpd_epi64(_mm512_mul_pd(_mm512_add_pd(v, _mm512_set1_pd(0.5)), _mm512_set1_pd(65536.0)));
}

// A colour channel as the scalar Clamp8 reads it.
static inline __m256i LineChannel(const LineWalk& l, int i, __m512d t)
{
    const __m512d p = _mm512_add_pd(_mm512_set1_pd(l.at[i]), MulApart(_mm512_set1_pd(l.span[i]), t));
    const __m256i s = _mm256_srai_epi32(_mm512_cvtepi64_epi32(LineFixed(p)), 16);
    return _mm256_min_epi32(_mm256_max_epi32(s, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

static LineGroup LinePixelsZmm(const Ctx& c, const LineWalk& l, int i, int count)
{
    LineGroup p;
    const __m256i m = LineMajor(l, i);
    __m512d t = _mm512_div_pd(_mm512_sub_pd(_mm512_cvtepi32_pd(m), _mm512_set1_pd(l.ma)), _mm512_set1_pd(l.dm));
    t = _mm512_min_pd(_mm512_max_pd(t, _mm512_setzero_pd()), _mm512_set1_pd(1.0));
    const __m512d n =
        _mm512_sub_pd(_mm512_add_pd(_mm512_set1_pd(l.na), MulApart(_mm512_set1_pd(l.dn), t)), _mm512_set1_pd(0.5));
    const __m256i ni = _mm512_cvttpd_epi32(_mm512_roundscale_pd(n, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC));
    LineLanes(c, l, i, count, m, ni, &p);
    p.r = LineChannel(l, 0, t);
    p.g = LineChannel(l, 1, t);
    p.b = LineChannel(l, 2, t);
    p.a = LineChannel(l, 3, t);
    p.z = _mm256_setzero_si256();
    if (c.zm) {
        // As ZFixed and ClampZ: the plane's limit, 16.16, then 0..65535.
        __m512d z = _mm512_add_pd(_mm512_set1_pd(l.at[6]), MulApart(_mm512_set1_pd(l.span[6]), t));
        const __m512d limit = _mm512_set1_pd(LINE_Z_LIMIT);
        z = _mm512_min_pd(_mm512_max_pd(z, _mm512_sub_pd(_mm512_setzero_pd(), limit)), limit);
        __m512i zs = _mm512_srai_epi64(LineFixed(z), 16);
        zs = _mm512_min_epi64(_mm512_max_epi64(zs, _mm512_setzero_si512()), _mm512_set1_epi64(65535));
        p.z = _mm512_cvtepi64_epi32(zs);
    }
    return p;
}

void raster_LineAvx512(const Ctx& c, const LineWalk& l) { LineGroups<LinePixelsZmm>(c, l); }

// `bytes` bytes of an 8-byte pattern, 64 bytes a store.
static void FillAvx512(u8* dst, u64 pattern, size_t bytes)
{
    const __m512i v = _mm512_set1_epi64((long long)pattern);
    size_t i = 0;
    for (; i + 64 <= bytes; i += 64) _mm512_storeu_si512(dst + i, v);
    if (i < bytes) _mm512_mask_storeu_epi8(dst + i, ~0ull >> (64 - (bytes - i)), v);
}

void raster_WalkFlatAvx512(const Ctx& c, TriWalk& t)
{
    FlatK<FillAvx512>::Consts k{ t.d.z };
    WalkRows<FlatK<FillAvx512>>(c, t, k);
}

const WalkFn kAvx512Walks[3][3] = {
    { WalkAvx512<0, 0>, WalkAvx512<0, 1>, WalkAvx512<0, 2> },
    { WalkAvx512<1, 0>, WalkAvx512<1, 1>, WalkAvx512<1, 2> },
    { WalkAvx512<2, 0>, WalkAvx512<2, 1>, WalkAvx512<2, 2> },
};

const WalkFn kAvx512GeneralWalks[3][2][2] = {
    { { WalkAvx512G<ZmmG<0, 0, 0>>, WalkAvx512G<ZmmG<0, 0, 1>> },
      { WalkAvx512G<ZmmG<0, 1, 0>>, WalkAvx512G<ZmmG<0, 1, 1>> } },
    { { WalkAvx512G<ZmmG<1, 0, 0>>, WalkAvx512G<ZmmG<1, 0, 1>> },
      { WalkAvx512G<ZmmG<1, 1, 0>>, WalkAvx512G<ZmmG<1, 1, 1>> } },
    { { WalkAvx512G<ZmmG<2, 0, 0>>, WalkAvx512G<ZmmG<2, 0, 1>> },
      { WalkAvx512G<ZmmG<2, 1, 0>>, WalkAvx512G<ZmmG<2, 1, 1>> } },
};

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
