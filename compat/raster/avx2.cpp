// compat/raster/avx2.cpp — the AVX2 loops, eight pixels at a time (built for AVX2, run only when the
// processor has it).
#include "compat/raster/internal.h"

#include <cstring>

#if RASTER_AVX2
#if !defined(__AVX2__)
#error "avx2.cpp is built with -mavx2"
#endif
#include <immintrin.h>

// The offsets of eight neighbouring pixels: 0 to 7 times the step. The step is unsigned but wraps
// like a signed one, so 0xFFFF0000 (-1.0 in 16.16) gives -2.0 in lane 2.
static inline __m256i Ramp8(u32 d)
{
    return _mm256_mullo_epi32(_mm256_set1_epi32((int)d), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Divides 16-bit lanes by 255, rounded to nearest, for products up to 255 * 255. Adding 128 to
// 65025 gives 65153, which still fits 16 unsigned bits; times 257 and shifted down by 16 it gives
// 255. The high multiply has to be the unsigned one, as such sums pass 32767.
static inline __m256i Div255x16(__m256i x)
{
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// ia and fb have to add up to 256. The sum is then at most 255 * 256 = 65280 and fits an unsigned
// 16-bit lane, so the low halves of the products are enough. With a = 100, b = 200 and fb = 64 it
// is (19200 + 12800) >> 8 = 125.
static inline __m256i Lerpx16(__m256i a, __m256i b, __m256i ia, __m256i fb)
{
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, ia), _mm256_mullo_epi16(b, fb)), 8);
}

// Each lane's alpha (its high 16-bit half) in both halves.
static inline __m256i AlphaWords()
{
    // The byte shuffle works within each 128-bit half, so the same sixteen indices stand here
    // twice.
    return _mm256_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15, 2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10,
                            11, 14, 15, 14, 15);
}

static inline __m256i LoadQuads(const u32* a, const u32* b)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128((const __m128i*)a)),
                                   _mm_loadu_si128((const __m128i*)b), 1);
}

// Eight texels at (U, V) in 16.16: fetched (TEX 1) or bilinearly filtered (TEX 2), as the red-blue and
// alpha-green halves of 16-bit lanes.
template <int TEX>
static inline void FetchAvx(const u32* tex, __m256i U, __m256i V, __m256i wMask, __m256i hMask, __m128i shift,
                            __m256i& rbT, __m256i& agT)
{
    const __m256i lowMask = _mm256_set1_epi32(0x00FF00FF);
    const __m256i w256 = _mm256_set1_epi32(0x01000100);
    alignas(32) u32 idx[8];
    // The whole texel number is masked, which makes the texture repeat and keeps the index inside
    // it. With a mask of 63, a coordinate of -1.0 becomes column 63.
    __m256i xi = _mm256_and_si256(_mm256_srai_epi32(U, 16), wMask);
    __m256i yi = _mm256_and_si256(_mm256_srai_epi32(V, 16), hMask);
    if (TEX == 1) {
        // Here the index counts plain texels, one row being 1 << shift of them: with a shift of 6,
        // row 2 and column 5 give 133. The gather scales it by 4 to bytes.
        __m256i t = _mm256_i32gather_epi32((const int*)tex, _mm256_add_epi32(_mm256_sll_epi32(yi, shift), xi), 4);
        rbT = _mm256_and_si256(t, lowMask);
        agT = _mm256_srli_epi16(t, 8);
    } else {
        // The bilinear path reads another layout: 8 bytes per position, a texel and the one below
        // it, and one extra position per row. With a shift of 6 a row has 65 positions, so row 2
        // and column 5 give 135, or byte 1080. The extra position lets the last column load its
        // right-hand neighbours without a wrap. The caller's tex has to match TEX.
        __m256i at = _mm256_add_epi32(_mm256_add_epi32(_mm256_sll_epi32(yi, shift), yi), xi);
        // Byte offsets (a copy is far below 4 GiB): each load is one address.
        _mm256_store_si256((__m256i*)idx, _mm256_slli_epi32(at, 3));
        // Each 16-byte load: top-left, bottom-left, top-right, bottom-right; lane 0 holds pixels
        // 0..3, lane 1 pixels 4..7.
        auto at2 = [&](int i) { return (const u32*)((const u8*)tex + idx[i]); };
        __m256i q0 = LoadQuads(at2(0), at2(4)), q1 = LoadQuads(at2(1), at2(5));
        __m256i q2 = LoadQuads(at2(2), at2(6)), q3 = LoadQuads(at2(3), at2(7));
        // Transposes the eight loads so that each corner has its own vector in pixel order. The
        // first digit of t00 to t11 is the row and the second the column, so t10 is the
        // bottom-left texel.
        __m256i lo01 = _mm256_unpacklo_epi32(q0, q1), hi01 = _mm256_unpackhi_epi32(q0, q1);
        __m256i lo23 = _mm256_unpacklo_epi32(q2, q3), hi23 = _mm256_unpackhi_epi32(q2, q3);
        __m256i t00 = _mm256_unpacklo_epi64(lo01, lo23), t10 = _mm256_unpackhi_epi64(lo01, lo23);
        __m256i t01 = _mm256_unpacklo_epi64(hi01, hi23), t11 = _mm256_unpackhi_epi64(hi01, hi23);
        // The weights (bits 8..15 of u and v) in both 16-bit halves of each lane.
        const __m256i weight =
            _mm256_setr_epi8(1, -128, 1, -128, 5, -128, 5, -128, 9, -128, 9, -128, 13, -128, 13, -128, 1, -128, 1, -128,
                             5, -128, 5, -128, 9, -128, 9, -128, 13, -128, 13, -128);
        __m256i fx = _mm256_shuffle_epi8(U, weight), fy = _mm256_shuffle_epi8(V, weight);
        // A fraction of 0 gives the left or upper texel the full weight of 256, so a coordinate
        // exactly on a texel returns it unchanged. Red-blue and alpha-green go through the same
        // steps, first across and then down.
        __m256i ifx = _mm256_sub_epi16(w256, fx), ify = _mm256_sub_epi16(w256, fy);
        __m256i topRb = Lerpx16(_mm256_and_si256(t00, lowMask), _mm256_and_si256(t01, lowMask), ifx, fx);
        __m256i topAg = Lerpx16(_mm256_srli_epi16(t00, 8), _mm256_srli_epi16(t01, 8), ifx, fx);
        __m256i botRb = Lerpx16(_mm256_and_si256(t10, lowMask), _mm256_and_si256(t11, lowMask), ifx, fx);
        __m256i botAg = Lerpx16(_mm256_srli_epi16(t10, 8), _mm256_srli_epi16(t11, 8), ifx, fx);
        rbT = Lerpx16(topRb, botRb, ify, fy);
        agT = Lerpx16(topAg, botAg, ify, fy);
    }
}

// A triangle's steps for the AVX2 rows: across the eight lanes, eight pixels on and a row down.
struct AvxSteps {
    // The ramps are added once, when a row's or triangle's first vectors are made. After that,
    // adding the 8 or dy vectors moves all eight lanes by the same amount and keeps their spacing.
    __m256i rampR, rampG, rampB, rampA, rampU, rampV, rampZ;
    __m256i R8, G8, B8, A8, U8, V8, Z8;
    __m256i dyR, dyG, dyB, dyA, dyU, dyV, dyZ;
    __m256i wMask, hMask;
    __m128i shift;
};

// Runs once per triangle, before any row, and the kernels only read the result. All products are
// taken modulo 2^32, like the lane additions that use them.
static inline void AvxPrepare(const Ctx& c, const TriWalk& t, AvxSteps* k)
{
    const Attr &d = t.d, &dy = t.dy;
    k->rampR = Ramp8(d.r);
    k->rampG = Ramp8(d.g);
    k->rampB = Ramp8(d.b);
    k->rampA = Ramp8(d.a);
    k->rampU = Ramp8(d.u);
    k->rampV = Ramp8(d.v);
    // The cast to 32 unsigned bits comes before the multiply, so depth wraps exactly as the other
    // attributes do.
    k->rampZ = Ramp8((u32)d.z);
    k->R8 = _mm256_set1_epi32((int)(8 * d.r));
    k->G8 = _mm256_set1_epi32((int)(8 * d.g));
    k->B8 = _mm256_set1_epi32((int)(8 * d.b));
    k->A8 = _mm256_set1_epi32((int)(8 * d.a));
    k->U8 = _mm256_set1_epi32((int)(8 * d.u));
    k->V8 = _mm256_set1_epi32((int)(8 * d.v));
    k->Z8 = _mm256_set1_epi32((int)(8 * (u32)d.z));
    k->dyR = _mm256_set1_epi32((int)dy.r);
    k->dyG = _mm256_set1_epi32((int)dy.g);
    k->dyB = _mm256_set1_epi32((int)dy.b);
    k->dyA = _mm256_set1_epi32((int)dy.a);
    k->dyU = _mm256_set1_epi32((int)dy.u);
    k->dyV = _mm256_set1_epi32((int)dy.v);
    k->dyZ = _mm256_set1_epi32((int)(u32)dy.z);
    k->wMask = _mm256_set1_epi32(c.texWMask);
    k->hMask = _mm256_set1_epi32(c.texHMask);
    k->shift = _mm_cvtsi32_si128(c.texWShift);
}

// The blend pair on source and destination as blue/red and green/alpha lanes of 0..255.
[[gnu::always_inline]] static inline void AvxMix(int blend, __m256i rbS, __m256i agS, __m256i rbD, __m256i agD,
                                                 __m256i& rb, __m256i& ag)
{
    const __m256i c255 = _mm256_set1_epi16(255);
    if (blend == rbl_ONE_ZERO) {
        rb = rbS;
        ag = agS;
    } else if (blend == rbl_SRCALPHA_INVSRCALPHA) {
        // Both weights come from the source alpha and add up to 255, so the sum stays within
        // Div255x16's range. Source 200 over destination 100 at alpha 128 is (25600 + 12700) /
        // 255, rounded to 150. Alpha itself is mixed by the same rule.
        __m256i sa = _mm256_shuffle_epi8(agS, AlphaWords());
        __m256i isa = _mm256_sub_epi16(c255, sa);
        rb = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(rbS, sa), _mm256_mullo_epi16(rbD, isa)));
        ag = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(agS, sa), _mm256_mullo_epi16(agD, isa)));
    } else if (blend == rbl_ONE_ONE) {
        rb = _mm256_adds_epu8(rbS, rbD);   // channels in low bytes: the byte add clamps at 255
        ag = _mm256_adds_epu8(agS, agD);
    } else if (blend == rbl_ZERO_INVSRCCOLOR) {
        // The destination is dimmed by the inverse of the source channel: source 55 over
        // destination 100 gives 100 * 200 / 255, rounded to 78.
        rb = Div255x16(_mm256_mullo_epi16(rbD, _mm256_sub_epi16(c255, rbS)));
        ag = Div255x16(_mm256_mullo_epi16(agD, _mm256_sub_epi16(c255, agS)));
    } else {
        // Any blend value not named above ends here and multiplies the destination by the source.
        rb = Div255x16(_mm256_mullo_epi16(rbD, rbS));
        ag = Div255x16(_mm256_mullo_epi16(agD, agS));
    }
}

// The rows of a triangle for the AVX2 loops: the attributes at x = 0 stay in vectors stepped a row at a
// time, and a span starts from them plus its first column times the steps.
template <class K>
static inline void VectorRows(const Ctx& c, const AvxSteps& k, const TriWalk& t)
{
    RowEdges e;
    RowEdgesInit(&e, t);
    const Attr &rb = t.rowBase, &d = t.d;
    // These hold the attributes of columns 0 to 7, even where the triangle starts far to the
    // right. Values there may lie outside a channel's range or wrap; adding xl times the step,
    // modulo 2^32, brings them back to the right ones at the span.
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
        int xl, xr;
        RowEdgesNext(&e, c, t, y, &xl, &xr);
        if (xl < xr) {
            // The span's start is reached by one multiply from column 0, not by adding up steps:
            // with xl = 10 and a step of 0.5, 5.0 is added. No error builds up along the row.
            const __m256i X = _mm256_set1_epi32(xl);
            K::SpanAt(c, k, y, xl, xr, _mm256_add_epi32(R, _mm256_mullo_epi32(X, dR)),
                      _mm256_add_epi32(G, _mm256_mullo_epi32(X, dG)), _mm256_add_epi32(B, _mm256_mullo_epi32(X, dB)),
                      _mm256_add_epi32(A, _mm256_mullo_epi32(X, dA)), _mm256_add_epi32(U, _mm256_mullo_epi32(X, dU)),
                      _mm256_add_epi32(V, _mm256_mullo_epi32(X, dV)),
                      K::USES_Z ? _mm256_add_epi32(Z, _mm256_mullo_epi32(X, dZ)) : Z);
        }
        // The row step is taken for empty rows too, since the vectors have to match y when the
        // next filled row comes.
        R = _mm256_add_epi32(R, k.dyR);
        G = _mm256_add_epi32(G, k.dyG);
        B = _mm256_add_epi32(B, k.dyB);
        A = _mm256_add_epi32(A, k.dyA);
        U = _mm256_add_epi32(U, k.dyU);
        V = _mm256_add_epi32(V, k.dyV);
        if (K::USES_Z) Z = _mm256_add_epi32(Z, k.dyZ);
    }
}

// The kernel for 32-bit targets without depth, alpha test or colour key; it looks at none of those
// fields of Ctx. Texture mode and blend are template arguments, so the choices in Group cost
// nothing at run time.
template <int TEX, int BLEND>
struct AvxK {
    static constexpr int USES_Z = 0;
    // Eight pixels at dst. Mode 0: all eight drawn; 1: the lanes in `keep`, all eight inside the
    // row (the others are written back unchanged); 2: the lanes in `keep` at the row's end.
    static inline void Group(const AvxSteps& k, const u32* tex, u32* dst, __m256i R, __m256i G, __m256i B, __m256i A,
                             __m256i U, __m256i V, __m256i keep, int mode)
    {
        // The shift leaves blue's whole part in the low half of each lane, and the blend takes
        // red's whole part from its high half. Red 200.5 and blue 100.0 become 0x00C80064. This
        // holds as long as the channels are within 0 to 255.
        __m256i rbS = _mm256_blend_epi16(_mm256_srli_epi32(B, 16), R, 0xAA);
        __m256i agS = _mm256_blend_epi16(_mm256_srli_epi32(G, 16), A, 0xAA);
        if (TEX) {
            __m256i rbT, agT;
            FetchAvx<TEX>(tex, U, V, k.wMask, k.hMask, k.shift, rbT, agT);
            rbS = Div255x16(_mm256_mullo_epi16(rbT, rbS));
            agS = Div255x16(_mm256_mullo_epi16(agT, agS));
        }
        // Past the row's end the memory may not belong to the surface, so mode 2 loads and stores
        // only the kept lanes. The plain load of the other modes touches all eight pixels.
        __m256i dpx =
            mode == 2 ? _mm256_maskload_epi32((const int*)dst, keep) : _mm256_loadu_si256((const __m256i*)dst);
        __m256i o;
        if (BLEND == rbl_ONE_ZERO) {
            // Green and alpha move up one byte into the gaps between blue and red, which makes a
            // pixel with alpha on top, then red, green and blue.
            o = _mm256_or_si256(rbS, _mm256_slli_epi16(agS, 8));
        } else if (BLEND == rbl_ONE_ONE) {
            o = _mm256_adds_epu8(_mm256_or_si256(rbS, _mm256_slli_epi16(agS, 8)), dpx);
        } else {
            __m256i rb, ag;
            AvxMix(BLEND, rbS, agS, _mm256_and_si256(dpx, _mm256_set1_epi32(0x00FF00FF)), _mm256_srli_epi16(dpx, 8), rb,
                   ag);
            o = _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8));
        }
        if (mode == 0)
            _mm256_storeu_si256((__m256i*)dst, o);
        else if (mode == 1)
            _mm256_storeu_si256((__m256i*)dst, _mm256_blendv_epi8(dpx, o, keep));
        else
            _mm256_maskstore_epi32((int*)dst, keep, o);
    }
    // The span from x0 with the attribute vectors of its first group.
    static inline void SpanAt(const Ctx& c, const AvxSteps& k, int y, int x0, int x1, __m256i R, __m256i G, __m256i B,
                              __m256i A, __m256i U, __m256i V, __m256i)
    {
        // pitch counts bytes, so the row is found on the byte pointer before the cast to pixels.
        // The product is taken in ptrdiff_t, not in int.
        u32* dst = (u32*)(c.pixels + (ptrdiff_t)y * c.pitch) + x0;
        int n = x1 - x0;
        const u32* tex = c.tex;
        // The loop stops with 1 to 8 pixels left, not 0, so the last group needs no step after it.
        // A span of 16 takes one pass here and then the full group below; a span of 20 takes two
        // passes and leaves 4.
        for (; n > 8; n -= 8, dst += 8) {
            Group(k, tex, dst, R, G, B, A, U, V, R, 0);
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
            // Mode 0 ignores the mask, so R is passed only to fill the argument.
            Group(k, tex, dst, R, G, B, A, U, V, R, 0);
        } else {
            __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
            // x1 - n is the last group's first column. In a surface 640 wide, 3 pixels ending at
            // 600 start at 597 and have room for eight; 3 pixels ending at 638 start at 635 and
            // would reach 643, so they take the masked moves.
            Group(k, tex, dst, R, G, B, A, U, V, keep, x1 - n + 8 <= c.width ? 1 : 2);
        }
    }
    // A triangle at most 16 columns wide: every row is drawn through one window of two groups fixed
    // at its left edge, whose attributes step down by one row at a time.
    static inline void Small(const Ctx& c, const AvxSteps& k, const TriWalk& t)
    {
        RowEdges e;
        RowEdgesInit(&e, t);
        int bx = t.xLeft;
        // Near the right edge the window slides left so that its 16 columns stay on the surface:
        // at a width of 640, a left edge of 630 becomes 624. WalkAvx has checked that the width is
        // at least 16, so the limit is not negative.
        if (bx > c.width - 16) bx = c.width - 16;
        const u32 xs = (u32)bx;
        const Attr &rb = t.rowBase, &d = t.d;
        // The attributes are moved to the window's first column once per triangle. A row then
        // needs only the dy additions below and, except in the short-row case, no multiply.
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
            int xl, xr;
            RowEdgesNext(&e, c, t, y, &xl, &xr);
            if (xl < xr) {
                u32* dst = (u32*)row + bx;
                const int lo = xl - bx, hi = xr - bx;
                // Columns 5 to 10 of the window would touch both groups although they are only six
                // wide, so one group starting at column 5 draws them. The last condition is there
                // because mode 1 reads and writes eight whole pixels.
                if (lo < 8 && hi > 8 && hi - lo <= 8 && xl + 8 <= c.width) {
                    // A short row across the window's middle: one group from its first column.
                    const __m256i X = _mm256_set1_epi32(lo);
                    __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(hi - lo), lane);
                    Group(
                        k, tex, dst + lo, _mm256_add_epi32(R, _mm256_mullo_epi32(X, dR)),
                        _mm256_add_epi32(G, _mm256_mullo_epi32(X, dG)), _mm256_add_epi32(B, _mm256_mullo_epi32(X, dB)),
                        _mm256_add_epi32(A, _mm256_mullo_epi32(X, dA)), _mm256_add_epi32(U, _mm256_mullo_epi32(X, dU)),
                        _mm256_add_epi32(V, _mm256_mullo_epi32(X, dV)), keep, 1);
                } else {
                    // There is only a greater-than compare, so the lower bound is lo - 1. For lo =
                    // 3 and hi = 12 the first group keeps lanes 3 to 7 and the second keeps
                    // columns 8 to 11.
                    const __m256i from = _mm256_set1_epi32(lo - 1), to = _mm256_set1_epi32(hi);
                    if (lo < 8) {
                        __m256i keep = _mm256_and_si256(_mm256_cmpgt_epi32(lane, from), _mm256_cmpgt_epi32(to, lane));
                        Group(k, tex, dst, R, G, B, A, U, V, keep, 1);
                    }
                    // The second group is eight columns on, so its attributes are the first
                    // group's plus the 8 steps. Both conditions can hold in one row.
                    if (hi > 8) {
                        __m256i keep = _mm256_and_si256(_mm256_cmpgt_epi32(lane8, from), _mm256_cmpgt_epi32(to, lane8));
                        Group(k, tex, dst + 8, _mm256_add_epi32(R, k.R8), _mm256_add_epi32(G, k.G8),
                              _mm256_add_epi32(B, k.B8), _mm256_add_epi32(A, k.A8), _mm256_add_epi32(U, k.U8),
                              _mm256_add_epi32(V, k.V8), keep, 1);
                    }
                }
            }
            // Stepped for empty rows as well, so that the vectors stay in step with y and the row
            // pointer.
            R = _mm256_add_epi32(R, k.dyR);
            G = _mm256_add_epi32(G, k.dyG);
            B = _mm256_add_epi32(B, k.dyB);
            A = _mm256_add_epi32(A, k.dyA);
            U = _mm256_add_epi32(U, k.dyU);
            V = _mm256_add_epi32(V, k.dyV);
        }
    }
};

// Small needs both conditions: the triangle has to fit its two groups, and the surface has to be
// wide enough for the window. Everything else goes by rows through VectorRows.
template <int TEX, int BLEND>
[[gnu::flatten]] static void WalkAvx(const Ctx& c, TriWalk& t)
{
    AvxSteps k;
    AvxPrepare(c, t, &k);
    if (t.xRight - t.xLeft <= 16 && c.width >= 16)
        AvxK<TEX, BLEND>::Small(c, k, t);
    else
        VectorRows<AvxK<TEX, BLEND>>(c, k, t);
}

// Indexed by texture mode (0 none, 1 fetched, 2 filtered) and then by blend value. Only blend
// values 0 to 2 have an entry; the general walks further down read the blend at run time instead.
const WalkFn kAvxWalks[3][3] = {
    { WalkAvx<0, 0>, WalkAvx<0, 1>, WalkAvx<0, 2> },
    { WalkAvx<1, 0>, WalkAvx<1, 1>, WalkAvx<1, 2> },
    { WalkAvx<2, 0>, WalkAvx<2, 1>, WalkAvx<2, 2> },
};

// `bytes` bytes of an 8-byte pattern, 32 bytes a store.
static void FillAvx2(u8* dst, u64 pattern, size_t bytes)
{
    const __m256i v = _mm256_set1_epi64x((long long)pattern);
    size_t i = 0;
    // Both steps are multiples of the pattern's 8 bytes, so the pattern never shifts. For 45 bytes
    // there is one 32-byte store, one 8-byte copy and then the pattern's first 5 bytes.
    for (; i + 32 <= bytes; i += 32) _mm256_storeu_si256((__m256i*)(dst + i), v);
    // What is left starts at the pattern's start.
    for (; i + 8 <= bytes; i += 8) std::memcpy(dst + i, &pattern, 8);
    std::memcpy(dst + i, &pattern, bytes - i);
}

void raster_WalkFlatAvx2(const Ctx& c, TriWalk& t)
{
    // The rows come from the shared WalkRows, with this file's fill plugged in. The depth step is
    // the only constant the kernel is given.
    FlatK<FillAvx2>::Consts k{ t.d.z };
    WalkRows<FlatK<FillAvx2>>(c, t, k);
}

// Every other state on the 32- and 16-bit targets, with or without depth: the stage operations,
// alpha test and colour key become lane masks; depth needs the triangle's z inside 0..1 (so that
// 32-bit lanes hold it without clamping).
template <int TEX, int HASZ, int FMT>
struct AvxG {
    static constexpr int USES_Z = HASZ;
    static inline void SpanAt(const Ctx& c, const AvxSteps& k, int y, int x0, int x1, __m256i R, __m256i G, __m256i B,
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
        // The stage result is chosen by masks: entry 0 keeps texel times diffuse, entry 1 the
        // texel, entry 2 the diffuse colour. The three are ORed together, so it is a plain choice
        // when one mask is set for a channel and the other two are clear.
        const __m256i cMod = _mm256_set1_epi32((int)c.selRb[0]), cTex = _mm256_set1_epi32((int)c.selRb[1]);
        const __m256i cDif = _mm256_set1_epi32((int)c.selRb[2]);
        const __m256i aMod = _mm256_set1_epi32((int)c.selAg[0]), aTex = _mm256_set1_epi32((int)c.selAg[1]);
        const __m256i aDif = _mm256_set1_epi32((int)c.selAg[2]);
        // Reference minus one turns the greater-than compare into "at least": with a reference of
        // 128, alpha 127 fails and 128 passes. A reference of 0 becomes -1 and lets every alpha
        // through. In the same way half makes the colour key pass texel alphas from 128 up.
        const __m256i ref = _mm256_set1_epi32((int)c.alphaRef - 1), half = _mm256_set1_epi32(127);
        const int zTest = c.zTest, zWrite = c.zWrite, alphaTest = c.alphaTest, keyTest = c.keyTest;
        const int blend = c.blend;
        __m256i dither5 = _mm256_setzero_si256(), dither6 = _mm256_setzero_si256();
        if (FMT == rtg_RGB565 && c.dither) {
            // The table repeats every 4 columns and the groups advance by 8, so one vector serves
            // the whole span. A span starting at column 6 begins with entry 2. Five-bit channels
            // get half the table value and green a quarter, as they drop 3 and 2 bits: an entry of
            // 13 adds 6 and 3.
            const u8* b = kBayer[y & 3];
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
                // Clears the lanes beyond n, so the full-width loads below read defined values
                // there. Those lanes are masked out and are not copied back.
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
            // Starts as the columns inside the span; the tests below can only clear lanes. A lane
            // is all ones or all zeros, which the byte-wise blends at the end depend on.
            __m256i pass = n >= 8 ? _mm256_set1_epi32(-1) : _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane);
            __m256i zi = _mm256_setzero_si256(), zb = _mm256_setzero_si256();
            if (HASZ) {
                zi = _mm256_srli_epi32(Z, 16);
                zb = _mm256_cvtepu16_epi32(_mm_loadu_si128((const __m128i*)pz));
                // A pixel passes when its depth is less than or equal to the stored one, so
                // drawing the same depth again succeeds. Both sides were widened to 32 bits, so
                // the signed compare is right up to 65535.
                if (zTest) pass = _mm256_andnot_si256(_mm256_cmpgt_epi32(zi, zb), pass);
            }
            // Skips fetching and blending when depth hides the whole group. Without depth the mask
            // still has a lane set at this point, so the test is left out.
            if (!HASZ || !_mm256_testz_si256(pass, pass)) {
                __m256i rbS = _mm256_blend_epi16(_mm256_srli_epi32(B, 16), R, 0xAA);
                __m256i agS = _mm256_blend_epi16(_mm256_srli_epi32(G, 16), A, 0xAA);
                if (TEX) {
                    __m256i rbT, agT;
                    FetchAvx<TEX>(tex, U, V, wMask, hMask, shift, rbT, agT);
                    // The key looks at the texel's own alpha, so it has to come before the stage
                    // masks replace agS.
                    if (keyTest) pass = _mm256_and_si256(pass, _mm256_cmpgt_epi32(_mm256_srli_epi32(agT, 16), half));
                    __m256i modRb = Div255x16(_mm256_mullo_epi16(rbT, rbS));
                    __m256i modAg = Div255x16(_mm256_mullo_epi16(agT, agS));
                    rbS = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(modRb, cMod), _mm256_and_si256(rbT, cTex)),
                                          _mm256_and_si256(rbS, cDif));
                    agS = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(modAg, aMod), _mm256_and_si256(agT, aTex)),
                                          _mm256_and_si256(agS, aDif));
                }
                // Tests the alpha left by the stage masks, which may be the product, the texel's
                // or the diffuse one.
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
                    // Widens 5 and 6 bits to 8 by repeating the top bits below, so that full stays
                    // full: 31 becomes 248 + 7 = 255, and 16 becomes 128 + 4 = 132. For green, 32
                    // becomes 128 + 2 = 130.
                    __m256i b5 = _mm256_and_si256(dpx, _mm256_set1_epi32(31));
                    __m256i g6 = _mm256_and_si256(_mm256_srli_epi32(dpx, 5), _mm256_set1_epi32(63));
                    __m256i r5 = _mm256_srli_epi32(dpx, 11);
                    __m256i b8 = _mm256_or_si256(_mm256_slli_epi32(b5, 3), _mm256_srli_epi32(b5, 2));
                    __m256i g8 = _mm256_or_si256(_mm256_slli_epi32(g6, 2), _mm256_srli_epi32(g6, 4));
                    __m256i r8 = _mm256_or_si256(_mm256_slli_epi32(r5, 3), _mm256_srli_epi32(r5, 2));
                    rbD = _mm256_or_si256(b8, _mm256_slli_epi32(r8, 16));
                    // The 16-bit format stores no alpha, so the destination's counts as 255.
                    agD = _mm256_or_si256(g8, _mm256_set1_epi32(0x00FF0000));
                }
                // The blend pair is a run-time choice here: one branch per group of 8 pixels.
                __m256i rb, ag;
                AvxMix(blend, rbS, agS, rbD, agD, rb, ag);
                if (FMT == rtg_XRGB8888) {
                    __m256i o = _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8));
                    // The store covers all eight pixels; those that failed a test get back the
                    // value just read.
                    _mm256_storeu_si256((__m256i*)px32, _mm256_blendv_epi8(dpx, o, pass));
                } else {
                    __m256i r = _mm256_srli_epi32(rb, 16);
                    __m256i g = _mm256_and_si256(ag, _mm256_set1_epi32(0xFFFF));
                    __m256i b = _mm256_and_si256(rb, _mm256_set1_epi32(0xFFFF));
                    if (c.dither) {
                        // Without the clamp a sum over 255 would spill into the next colour field.
                        // Green 254 plus 3 is 257, and 257 >> 2 is 64, which shifted up by 5 would
                        // set red's lowest bit.
                        r = _mm256_min_epi32(_mm256_add_epi32(r, dither5), byteMask);
                        g = _mm256_min_epi32(_mm256_add_epi32(g, dither6), byteMask);
                        b = _mm256_min_epi32(_mm256_add_epi32(b, dither5), byteMask);
                    }
                    __m256i o = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(_mm256_srli_epi32(r, 3), 11),
                                                                _mm256_slli_epi32(_mm256_srli_epi32(g, 2), 5)),
                                                _mm256_srli_epi32(b, 3));
                    o = _mm256_blendv_epi8(dpx, o, pass);
                    // The pack works within each 128-bit half, so pixels 0 to 3 and 4 to 7 end up
                    // in different halves. The permute brings the two quarters together in the low
                    // 128 bits, in column order.
                    __m256i p16 = _mm256_permute4x64_epi64(_mm256_packus_epi32(o, o), _MM_SHUFFLE(3, 1, 2, 0));
                    _mm_storeu_si128((__m128i*)px16, _mm256_castsi256_si128(p16));
                }
                if (HASZ && zWrite) {
                    // Uses the final mask, so a pixel dropped by the colour key or the alpha test
                    // leaves its depth untouched as well.
                    __m256i nz = _mm256_blendv_epi8(zb, zi, pass);
                    __m256i p16 = _mm256_permute4x64_epi64(_mm256_packus_epi32(nz, nz), _MM_SHUFFLE(3, 1, 2, 0));
                    _mm_storeu_si128((__m128i*)pz, _mm256_castsi256_si128(p16));
                }
            }
            if (!whole) {
                // Only the n pixels of the span go back to the row. When the group was skipped,
                // they are the values copied out before.
                if (FMT == rtg_XRGB8888)
                    std::memcpy((u32*)row + x, tmpPx, (size_t)n * 4);
                else
                    std::memcpy((u16*)row + x, tmpPx, (size_t)n * 2);
                if (HASZ) std::memcpy(zrow + x, tmpZ, (size_t)n * 2);
            }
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
[[gnu::flatten]] static void WalkAvxG(const Ctx& c, TriWalk& t)
{
    AvxSteps k;
    AvxPrepare(c, t, &k);
    VectorRows<AvxG<TEX, HASZ, FMT>>(c, k, t);
}

// The terrain's state (see kAvxTerrainWalks) with its own row walk, as on AVX-512: each row's first
// attributes by scalar multiplies, its dither worked out once, no diffuse alpha.
template <int DITHER, int ATEST>
[[gnu::always_inline]] static inline void TerrainGroupAvx(const Ctx& c, const AvxSteps& k, u16* px, u16* pz,
                                                          __m256i keep, __m256i R, __m256i G, __m256i B, __m256i U,
                                                          __m256i V, __m256i Z, __m256i ditherRb, __m256i ditherG)
{
    // Depth is always tested and written here and the texture always filtered, so the fields that
    // switch these elsewhere are not looked at.
    const __m256i zi = _mm256_srli_epi32(Z, 16);
    const __m256i zb = _mm256_cvtepu16_epi32(_mm_loadu_si128((const __m128i*)pz));
    __m256i pass = _mm256_andnot_si256(_mm256_cmpgt_epi32(zi, zb), keep);
    // A fully hidden group returns before the costly filtering and leaves both rows as they were.
    if (_mm256_testz_si256(pass, pass)) return;
    __m256i rbT, agT;
    FetchAvx<2>(c.tex, U, V, k.wMask, k.hMask, k.shift, rbT, agT);
    // There is no diffuse alpha, so the texel's own is tested. It has to happen here, because the
    // multiply for g below clears the alpha half.
    if (ATEST)
        pass = _mm256_and_si256(pass,
                                _mm256_cmpgt_epi32(_mm256_srli_epi32(agT, 16), _mm256_set1_epi32((int)c.alphaRef - 1)));
    __m256i rb = Div255x16(_mm256_mullo_epi16(rbT, _mm256_blend_epi16(_mm256_srli_epi32(B, 16), R, 0xAA)));
    __m256i g = Div255x16(_mm256_mullo_epi16(agT, _mm256_srli_epi32(G, 16)));
    if (DITHER) {
        // Each channel the low byte of a 16-bit half: a byte add that stops at 255 clamps too.
        rb = _mm256_adds_epu8(rb, ditherRb);
        g = _mm256_adds_epu8(g, ditherG);
    }
    // The masks cut the low bits, so no separate shift down is needed. Red 200 gives 0xC800, green
    // 100 gives 800 (25 << 5) and blue 50 gives 6. Red bits that the shift for blue drags down are
    // removed by its mask.
    const __m256i red = _mm256_and_si256(_mm256_srli_epi32(rb, 8), _mm256_set1_epi32(0xF800));
    const __m256i green = _mm256_and_si256(_mm256_slli_epi32(g, 3), _mm256_set1_epi32(0x07E0));
    const __m256i blue = _mm256_and_si256(_mm256_srli_epi32(rb, 3), _mm256_set1_epi32(0x001F));
    const __m256i o = _mm256_or_si256(_mm256_or_si256(red, green), blue);
    const __m256i dpx = _mm256_cvtepu16_epi32(_mm_loadu_si128((const __m128i*)px));
    // Colours in the low half, depths in the high half, each in column order.
    const __m256i both = _mm256_permute4x64_epi64(
        _mm256_packus_epi32(_mm256_blendv_epi8(dpx, o, pass), _mm256_blendv_epi8(zb, zi, pass)),
        _MM_SHUFFLE(3, 1, 2, 0));
    // Both stores write eight entries, with unchanged values in the failed lanes. px and pz
    // therefore need room for eight, which is why Span goes through copies at the row's end.
    _mm_storeu_si128((__m128i*)px, _mm256_castsi256_si128(both));
    _mm_storeu_si128((__m128i*)pz, _mm256_extracti128_si256(both, 1));
}

// A row of the terrain's triangles for WalkRows, from the attributes at its first column.
template <int DITHER, int ATEST>
struct TerrainAvx {
    static constexpr int USES_Z = 1;
    typedef AvxSteps Consts;
    static inline void Span(const Ctx& c, const AvxSteps& k, int y, int xl, int xr, const Attr& a)
    {
        // The attributes arrive already worked out for column xl, so only the ramp is added. In
        // VectorRows the vectors belong to column 0 instead.
        __m256i R = _mm256_add_epi32(_mm256_set1_epi32((int)a.r), k.rampR);
        __m256i G = _mm256_add_epi32(_mm256_set1_epi32((int)a.g), k.rampG);
        __m256i B = _mm256_add_epi32(_mm256_set1_epi32((int)a.b), k.rampB);
        __m256i U = _mm256_add_epi32(_mm256_set1_epi32((int)a.u), k.rampU);
        __m256i V = _mm256_add_epi32(_mm256_set1_epi32((int)a.v), k.rampV);
        __m256i Z = _mm256_add_epi32(_mm256_set1_epi32((int)(u32)a.z), k.rampZ);
        // A group starts a multiple of 8 columns on, so every group of the row has its dither.
        __m256i ditherRb = _mm256_setzero_si256(), ditherG = _mm256_setzero_si256();
        if (DITHER) {
            const u8* b = kBayer[y & 3];
            const int s = xl & 3;
            const __m256i dv = _mm256_setr_epi32(b[s], b[(s + 1) & 3], b[(s + 2) & 3], b[(s + 3) & 3], b[s],
                                                 b[(s + 1) & 3], b[(s + 2) & 3], b[(s + 3) & 3]);
            const __m256i d5 = _mm256_srli_epi32(dv, 1);
            // Blue and red lie in the two halves of a lane and get the same offset. Green is alone
            // in its vector, so its offset goes in the low half only.
            ditherRb = _mm256_or_si256(d5, _mm256_slli_epi32(d5, 16));
            ditherG = _mm256_srli_epi32(dv, 2);
        }
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        alignas(16) u16 tmpPx[8], tmpZ[8];
        u16* px = (u16*)(c.pixels + (ptrdiff_t)y * c.pitch) + xl;
        u16* pz = (u16*)(c.depth + (ptrdiff_t)y * c.depthPitch) + xl;
        // The loop has no condition of its own and draws before it checks, so the span has to hold
        // at least one column. It ends below once the group just drawn held the last 1 to 8
        // pixels.
        for (int x = xl, n = xr - xl;; n -= 8, x += 8, px += 8, pz += 8) {
            const __m256i keep = n >= 8 ? _mm256_set1_epi32(-1) : _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane);
            if (n >= 8 || x + 8 <= c.width) {
                // A partial group inside the row reads and writes back the next pixels unchanged.
                TerrainGroupAvx<DITHER, ATEST>(c, k, px, pz, keep, R, G, B, U, V, Z, ditherRb, ditherG);
            } else {
                // Only n entries are copied in and out. The lanes behind them are off in keep, so
                // whatever they hold does not reach the surface.
                std::memcpy(tmpPx, px, (size_t)n * 2);
                std::memcpy(tmpZ, pz, (size_t)n * 2);
                TerrainGroupAvx<DITHER, ATEST>(c, k, tmpPx, tmpZ, keep, R, G, B, U, V, Z, ditherRb, ditherG);
                std::memcpy(px, tmpPx, (size_t)n * 2);
                std::memcpy(pz, tmpZ, (size_t)n * 2);
            }
            if (n <= 8) break;
            R = _mm256_add_epi32(R, k.R8);
            G = _mm256_add_epi32(G, k.G8);
            B = _mm256_add_epi32(B, k.B8);
            U = _mm256_add_epi32(U, k.U8);
            V = _mm256_add_epi32(V, k.V8);
            Z = _mm256_add_epi32(Z, k.Z8);
        }
    }
};

// Goes through WalkRows, which hands Span scalar attributes for a row, and not through VectorRows
// as the other textured walks do.
template <int DITHER, int ATEST>
[[gnu::flatten]] static void WalkTerrainAvx(const Ctx& c, TriWalk& t)
{
    AvxSteps k;
    AvxPrepare(c, t, &k);
    WalkRows<TerrainAvx<DITHER, ATEST>>(c, t, k);
}

// Indexed by dither and then by alpha test, each 0 or 1.
const WalkFn kAvxTerrainWalks[2][2] = { { WalkTerrainAvx<0, 0>, WalkTerrainAvx<0, 1> },
                                        { WalkTerrainAvx<1, 0>, WalkTerrainAvx<1, 1> } };

// Indexed by texture mode, then depth off or on, then the target's format value.
const WalkFn kAvxGeneralWalks[3][2][2] = {
    { { WalkAvxG<0, 0, 0>, WalkAvxG<0, 0, 1> }, { WalkAvxG<0, 1, 0>, WalkAvxG<0, 1, 1> } },
    { { WalkAvxG<1, 0, 0>, WalkAvxG<1, 0, 1> }, { WalkAvxG<1, 1, 0>, WalkAvxG<1, 1, 1> } },
    { { WalkAvxG<2, 0, 0>, WalkAvxG<2, 0, 1> }, { WalkAvxG<2, 1, 0>, WalkAvxG<2, 1, 1> } },
};

// ---------------------------------------------------------------------------------------------
// Untextured lines (LineGroups): a group's shares, minor coordinates and attributes in two halves of
// four double lanes. AVX2 has no 64-bit conversions, so the 16.16 values stay in doubles: rounded to
// nearest as the scalar walk's conversion rounds, and their whole part taken by a floor of the exact
// quotient by 65536.

// A value + 0.5 in 16.16, as the scalar PointAttr turns it, and its whole part.
static inline __m256d LineWhole(__m256d v)
{
    // Rounding to 16.16 before the floor matters just under a whole number. For 10.499999 the sum
    // is 10.999999, which rounds up to 11.0 in 16.16 and gives 11, where a direct floor would give
    // 10. Dividing by a power of two is exact, so the second step adds no error.
    const __m256d f = _mm256_round_pd(_mm256_mul_pd(_mm256_add_pd(v, _mm256_set1_pd(0.5)), _mm256_set1_pd(65536.0)),
                                      _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    return _mm256_floor_pd(_mm256_mul_pd(f, _mm256_set1_pd(1.0 / 65536.0)));
}

// Lanes of both halves clamped to lo..hi and joined as eight 32-bit lanes.
static inline __m256i LineJoin(__m256d a, __m256d b, double lo, double hi)
{
    const __m256d l = _mm256_set1_pd(lo), h = _mm256_set1_pd(hi);
    // The clamp has to come before the conversion, which returns the lowest integer for any value
    // out of range. A value that is not a number becomes lo, because max then returns its second
    // operand.
    a = _mm256_min_pd(_mm256_max_pd(a, l), h);
    b = _mm256_min_pd(_mm256_max_pd(b, l), h);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm256_cvttpd_epi32(a)), _mm256_cvttpd_epi32(b), 1);
}

// The attribute at[k] + span[k] * t of both halves; the product is rounded on its own (no -mfma here).
static inline __m256i LineChannel(const LineWalk& l, int k, __m256d t0, __m256d t1, double lo, double hi)
{
    // k picks the attribute in both arrays: 0 to 3 are red, green, blue and alpha, and 6 is depth.
    const __m256d at = _mm256_set1_pd(l.at[k]), span = _mm256_set1_pd(l.span[k]);
    __m256d p0 = _mm256_add_pd(at, _mm256_mul_pd(span, t0)), p1 = _mm256_add_pd(at, _mm256_mul_pd(span, t1));
    if (k == 6) {   // as ZFixed: the plane's limit first
        const __m256d limit = _mm256_set1_pd(LINE_Z_LIMIT), low = _mm256_set1_pd(-LINE_Z_LIMIT);
        p0 = _mm256_min_pd(_mm256_max_pd(p0, low), limit);
        p1 = _mm256_min_pd(_mm256_max_pd(p1, low), limit);
    }
    // The clamp to lo..hi acts on the whole part, after the rounding, so a colour that rounds just
    // past 255 ends at 255.
    return LineJoin(LineWhole(p0), LineWhole(p1), lo, hi);
}

static LineGroup LinePixelsYmm(const Ctx& c, const LineWalk& l, int i, int count)
{
    LineGroup p;
    const __m256i m = LineMajor(l, i);
    const __m256d ma = _mm256_set1_pd(l.ma), dm = _mm256_set1_pd(l.dm), zero = _mm256_setzero_pd(),
                  one = _mm256_set1_pd(1.0);
    // t is the pixel's place along the line's major axis, 0 at ma and 1 at ma + dm. The eight
    // columns are split into two halves, as only four doubles fit a vector.
    __m256d t0 = _mm256_div_pd(_mm256_sub_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(m)), ma), dm);
    __m256d t1 = _mm256_div_pd(_mm256_sub_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(m, 1)), ma), dm);
    // The first and last pixels can lie slightly outside the line's ends. Holding t within 0 to 1
    // keeps their attributes and minor coordinate at the end's values instead of running past
    // them.
    t0 = _mm256_min_pd(_mm256_max_pd(t0, zero), one);
    t1 = _mm256_min_pd(_mm256_max_pd(t1, zero), one);
    const __m256d na = _mm256_set1_pd(l.na), dn = _mm256_set1_pd(l.dn), half = _mm256_set1_pd(0.5);
    // Rounds to the nearest row or column with halves going down: 7.5 gives 7 and 7.6 gives 8.
    const __m256d n0 = _mm256_ceil_pd(_mm256_sub_pd(_mm256_add_pd(na, _mm256_mul_pd(dn, t0)), half));
    const __m256d n1 = _mm256_ceil_pd(_mm256_sub_pd(_mm256_add_pd(na, _mm256_mul_pd(dn, t1)), half));
    // The bounds are those of a 32-bit integer, so this clamp only guards the conversion and does
    // not clip the line to the surface.
    LineLanes(c, l, i, count, m, LineJoin(n0, n1, -2147483648.0, 2147483647.0), &p);
    p.r = LineChannel(l, 0, t0, t1, 0, 255);
    p.g = LineChannel(l, 1, t0, t1, 0, 255);
    p.b = LineChannel(l, 2, t0, t1, 0, 255);
    p.a = LineChannel(l, 3, t0, t1, 0, 255);
    // Depth is computed only when c.zm is set; otherwise the lanes are 0.
    p.z = c.zm ? LineChannel(l, 6, t0, t1, 0, 65535) : _mm256_setzero_si256();
    return p;
}

// The group function is a template argument, so LineGroups can have it inlined into its loop
// rather than call it through a pointer.
void raster_LineAvx2(const Ctx& c, const LineWalk& l) { LineGroups<LinePixelsYmm>(c, l); }

#endif
