// compat/raster/sse.cpp — the SSE2 loops, four pixels at a time.
#include "compat/raster/internal.h"

#include <cstring>

#if RASTER_SSE2

// Fills the runs of pixels of a triangle four at a time with SSE2 integer arithmetic. WalkSse
// turns the triangle's per-pixel deltas into one SseSteps, then hands it to WalkRows together with
// a kernel type whose Span draws one run. SseK draws to 32-bit pixels with the blend fixed at
// compile time; SseG adds depth, alpha and key tests, dithering and a 16-bit target. Both keep
// colour as blue/red and green/alpha pairs in 16-bit lanes from the texel fetch through the blend,
// and both write pixels past the run's end back unchanged.
static inline __m128i Ramp4(u32 d) { return _mm_setr_epi32(0, (int)d, (int)(2 * d), (int)(3 * d)); }

// Rounded division by 255 without a divide, for products of two 0..255 values. The sum x + 128
// must fit 16 unsigned bits, and the largest product, 65025, gives 65153. For example 127 gives
// 255 * 257 >> 16 = 0, while 128 gives 256 * 257 >> 16 = 1.
static inline __m128i Div255x8(__m128i x)
{
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// The weights ia and fb must add up to 256: then the sum is at most 255 * 256 = 65280 and can't
// overflow the unsigned 16-bit lane. The result is truncated, not rounded.
static inline __m128i Lerpx8(__m128i a, __m128i b, __m128i ia, __m128i fb)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, ia), _mm_mullo_epi16(b, fb)), 8);
}

// Four texels at (U, V) in 16.16: fetched (TEX 1) or bilinearly filtered (TEX 2), as the red-blue and
// alpha-green halves of 16-bit lanes.
template <int TEX>
[[gnu::always_inline]] static inline void FetchSse(const u32* tex, __m128i U, __m128i V, __m128i wMask, __m128i hMask,
                                                   __m128i shift, __m128i& rbT, __m128i& agT)
{
    const __m128i lowMask = _mm_set1_epi32(0x00FF00FF);
    const __m128i byteMask = _mm_set1_epi32(255), w256 = _mm_set1_epi32(0x01000100);
    alignas(16) i32 idx[4];
    // The arithmetic shift keeps the sign and the mask then wraps the coordinate, so with a mask
    // of 7 texel -1 becomes 7. Lanes past the end of a span are fetched too, and this wrap applies
    // to their indices as well.
    __m128i xi = _mm_and_si128(_mm_srai_epi32(U, 16), wMask);
    __m128i yi = _mm_and_si128(_mm_srai_epi32(V, 16), hMask);
    if (TEX == 1) {
        _mm_store_si128((__m128i*)idx, _mm_add_epi32(_mm_sll_epi32(yi, shift), xi));
        __m128i t = _mm_setr_epi32((int)tex[idx[0]], (int)tex[idx[1]], (int)tex[idx[2]], (int)tex[idx[3]]);
        rbT = _mm_and_si128(t, lowMask);
        // Shifting each 16-bit lane by 8 leaves green in the low lane and alpha in the high one,
        // with no mask needed.
        agT = _mm_srli_epi16(t, 8);
    } else {
        // The bilinear copy stores pairs of a texel and the one below it, with w + 1 pairs to a
        // row, hence y * w + y + x, doubled on the next line to count texels. The extra pair
        // repeats column 0, so the load at the last column finds its wrapped right-hand neighbour
        // without a second index.
        __m128i at = _mm_add_epi32(_mm_add_epi32(_mm_sll_epi32(yi, shift), yi), xi);
        _mm_store_si128((__m128i*)idx, _mm_add_epi32(at, at));
        // Each load: top-left, bottom-left, top-right, bottom-right.
        __m128i q0 = _mm_loadu_si128((const __m128i*)(tex + idx[0]));
        __m128i q1 = _mm_loadu_si128((const __m128i*)(tex + idx[1]));
        __m128i q2 = _mm_loadu_si128((const __m128i*)(tex + idx[2]));
        __m128i q3 = _mm_loadu_si128((const __m128i*)(tex + idx[3]));
        // A 4x4 transpose: from one 2x2 block per pixel to one corner per register, t00 top-left,
        // t10 bottom-left, t01 top-right and t11 bottom-right, each holding four pixels.
        __m128i lo01 = _mm_unpacklo_epi32(q0, q1), hi01 = _mm_unpackhi_epi32(q0, q1);
        __m128i lo23 = _mm_unpacklo_epi32(q2, q3), hi23 = _mm_unpackhi_epi32(q2, q3);
        __m128i t00 = _mm_unpacklo_epi64(lo01, lo23), t10 = _mm_unpackhi_epi64(lo01, lo23);
        __m128i t01 = _mm_unpacklo_epi64(hi01, hi23), t11 = _mm_unpackhi_epi64(hi01, hi23);
        // The weight is the top 8 bits of the 16-bit fraction, copied below into both halves of
        // the lane so that it scales both channels. U = 0x00018000 is texel 1 with fx = 128 and
        // ifx = 128, an even mix; fx = 0 gives ifx = 256 and returns the left texel exactly.
        __m128i fx = _mm_and_si128(_mm_srli_epi32(U, 8), byteMask);
        __m128i fy = _mm_and_si128(_mm_srli_epi32(V, 8), byteMask);
        fx = _mm_or_si128(fx, _mm_slli_epi32(fx, 16));
        fy = _mm_or_si128(fy, _mm_slli_epi32(fy, 16));
        __m128i ifx = _mm_sub_epi16(w256, fx), ify = _mm_sub_epi16(w256, fy);
        __m128i topRb = Lerpx8(_mm_and_si128(t00, lowMask), _mm_and_si128(t01, lowMask), ifx, fx);
        __m128i topAg = Lerpx8(_mm_srli_epi16(t00, 8), _mm_srli_epi16(t01, 8), ifx, fx);
        __m128i botRb = Lerpx8(_mm_and_si128(t10, lowMask), _mm_and_si128(t11, lowMask), ifx, fx);
        __m128i botAg = Lerpx8(_mm_srli_epi16(t10, 8), _mm_srli_epi16(t11, 8), ifx, fx);
        rbT = Lerpx8(topRb, botRb, ify, fy);
        agT = Lerpx8(topAg, botAg, ify, fy);
    }
}

// A triangle's steps for the SSE2 rows: across the four lanes, and four pixels on.
struct SseSteps {
    __m128i rampR, rampG, rampB, rampA, rampU, rampV, rampZ;
    __m128i R4, G4, B4, A4, U4, V4, Z4;
};

// The multiples are meant to wrap modulo 2^32, so a falling slope works as the addition of its
// two's complement. z is cast to u32 first because overflow in a signed product would be
// undefined.
static void SsePrepare(const Attr& d, SseSteps* k)
{
    k->rampR = Ramp4(d.r);
    k->rampG = Ramp4(d.g);
    k->rampB = Ramp4(d.b);
    k->rampA = Ramp4(d.a);
    k->rampU = Ramp4(d.u);
    k->rampV = Ramp4(d.v);
    k->rampZ = Ramp4((u32)d.z);
    k->R4 = _mm_set1_epi32((int)(4 * d.r));
    k->G4 = _mm_set1_epi32((int)(4 * d.g));
    k->B4 = _mm_set1_epi32((int)(4 * d.b));
    k->A4 = _mm_set1_epi32((int)(4 * d.a));
    k->U4 = _mm_set1_epi32((int)(4 * d.u));
    k->V4 = _mm_set1_epi32((int)(4 * d.v));
    k->Z4 = _mm_set1_epi32((int)(4 * (u32)d.z));
}

// The blend pair on source and destination as blue/red and green/alpha lanes of 0..255.
[[gnu::always_inline]] static inline void SseMix(int blend, __m128i rbS, __m128i agS, __m128i rbD, __m128i agD,
                                                 __m128i& rb, __m128i& ag)
{
    const __m128i c255 = _mm_set1_epi16(255);
    if (blend == rbl_ONE_ZERO) {
        rb = rbS;
        ag = agS;
    } else if (blend == rbl_SRCALPHA_INVSRCALPHA) {
        // Copies alpha, the upper 16-bit lane of each pixel, over green as well, so that one
        // multiply weights both channels of a pair.
        __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(agS, _MM_SHUFFLE(3, 3, 1, 1)), _MM_SHUFFLE(3, 3, 1, 1));
        __m128i isa = _mm_sub_epi16(c255, sa);
        // Both products are summed before the one division, so rounding happens once. The weights
        // add up to 255, which keeps the sum within 65025. Source 200 over destination 100 at
        // alpha 128 gives 25600 + 12700 = 38300, and so 150.
        rb = Div255x8(_mm_add_epi16(_mm_mullo_epi16(rbS, sa), _mm_mullo_epi16(rbD, isa)));
        ag = Div255x8(_mm_add_epi16(_mm_mullo_epi16(agS, sa), _mm_mullo_epi16(agD, isa)));
    } else if (blend == rbl_ONE_ONE) {
        rb = _mm_min_epi16(_mm_add_epi16(rbS, rbD), c255);
        ag = _mm_min_epi16(_mm_add_epi16(agS, agD), c255);
    } else if (blend == rbl_ZERO_INVSRCCOLOR) {
        rb = Div255x8(_mm_mullo_epi16(rbD, _mm_sub_epi16(c255, rbS)));
        ag = Div255x8(_mm_mullo_epi16(agD, _mm_sub_epi16(c255, agS)));
    } else {
        // Any blend value not matched above ends here, as destination times source colour.
        rb = Div255x8(_mm_mullo_epi16(rbD, rbS));
        ag = Div255x8(_mm_mullo_epi16(agD, agS));
    }
}

// k lives on this stack frame and serves all rows of the one call. The flatten attribute asks for
// the row walker and the kernel's Span to be inlined here, giving each table entry its own
// specialised loop.
template <class K>
[[gnu::flatten]] static void WalkSse(const Ctx& c, TriWalk& t)
{
    SseSteps k;
    SsePrepare(t.d, &k);
    WalkRows<K>(c, t, k);
}

// TEX is 0 for no texture, 1 for plain texels and 2 for bilinear pairs. No test can reject a pixel
// here, so the only mask needed is the one for the last, partial group.
template <int TEX, int BLEND>
struct SseK {
    static constexpr int USES_Z = 0;
    typedef SseSteps Consts;
    static inline void Span(const Ctx& c, const Consts& k, int y, int x0, int x1, const Attr& a)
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
            // Colours are 16.16, so blue's integer part is shifted down while red's already sits
            // in the upper half and needs only the mask. Lanes past the span's end may leave
            // 0..255, but their results are discarded by the keep mask.
            __m128i rbS = _mm_or_si128(_mm_srli_epi32(B, 16), _mm_and_si128(R, highMask));
            __m128i agS = _mm_or_si128(_mm_srli_epi32(G, 16), _mm_and_si128(A, highMask));
            if (TEX) {
                __m128i rbT, agT;
                FetchSse<TEX>(tex, U, V, wMask, hMask, shift, rbT, agT);
                rbS = Div255x8(_mm_mullo_epi16(rbT, rbS));
                agS = Div255x8(_mm_mullo_epi16(agT, agS));
            }
            // Only the last group can have fewer than four pixels, so tmp is used at most once per
            // span. With x0 = 10 and n = 6 the groups reach x = 18: a width of 18 writes in place,
            // a width of 17 goes through tmp.
            u32* out = (n >= 4 || roomy) ? dst : tmp;
            if (out == tmp) std::memcpy(tmp, dst, (size_t)n * 4);
            __m128i dpx = _mm_loadu_si128((const __m128i*)out);
            __m128i o;
            if (BLEND == rbl_ONE_ZERO) {
                o = _mm_or_si128(rbS, _mm_slli_epi16(agS, 8));
            } else if (BLEND == rbl_ONE_ONE) {
                // Saturating byte addition gives the same result as the ONE_ONE case of SseMix,
                // without splitting the destination into lanes.
                o = _mm_adds_epu8(_mm_or_si128(rbS, _mm_slli_epi16(agS, 8)), dpx);
            } else {
                __m128i rb, ag;
                SseMix(BLEND, rbS, agS, _mm_and_si128(dpx, lowMask), _mm_srli_epi16(dpx, 8), rb, ag);
                o = _mm_or_si128(rb, _mm_slli_epi16(ag, 8));
            }
            if (n < 4) {
                // Lane i is kept when n > i, so n = 3 takes three new pixels and puts the old
                // fourth one back.
                __m128i keep = _mm_cmpgt_epi32(_mm_set1_epi32(n), _mm_setr_epi32(0, 1, 2, 3));
                o = _mm_or_si128(_mm_and_si128(keep, o), _mm_andnot_si128(keep, dpx));
            }
            _mm_storeu_si128((__m128i*)out, o);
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

// Indexed by TEX, then BLEND, in the order of the template arguments.
const WalkFn kSseWalks[3][3] = {
    { WalkSse<SseK<0, 0>>, WalkSse<SseK<0, 1>>, WalkSse<SseK<0, 2>> },
    { WalkSse<SseK<1, 0>>, WalkSse<SseK<1, 1>>, WalkSse<SseK<1, 2>> },
    { WalkSse<SseK<2, 0>>, WalkSse<SseK<2, 1>>, WalkSse<SseK<2, 2>> },
};

// Every other state without AVX2: the general loop four pixels at a time.
static inline __m128i Blendv128(__m128i a, __m128i b, __m128i m)
{
    // Takes b where m is set and a elsewhere. The masks come from compares, so a lane is all ones
    // or all zeros.
    return _mm_or_si128(_mm_and_si128(m, b), _mm_andnot_si128(m, a));
}

// Four 32-bit lanes holding 0..65535 as four 16-bit values in the low half.
static inline __m128i Pack16(__m128i v)
{
    // SSE2 packs 32-bit lanes only with signed saturation, which would clamp values above 32767.
    // Moving the range down by 0x8000 and back avoids that: 65535 becomes 32767, packs unchanged
    // and returns to 0xFFFF. The upper half of the result is not zero, so callers store the low 64
    // bits only.
    const __m128i bias = _mm_set1_epi32(0x8000);
    __m128i p = _mm_packs_epi32(_mm_sub_epi32(v, bias), _mm_setzero_si128());
    return _mm_add_epi16(p, _mm_set1_epi16((short)0x8000));
}

// TEX is as in SseK, HASZ adds a 16-bit depth buffer, and FMT picks the pixel layout. These are
// fixed at compile time, while the blend, the tests and dithering are read from c. The mask pass
// carries the outcome of every test to the final writes.
template <int TEX, int HASZ, int FMT>
struct SseG {
    static constexpr int USES_Z = HASZ;
    typedef SseSteps Consts;
    static inline void Span(const Ctx& c, const Consts& k, int y, int x0, int x1, const Attr& a)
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
        // Masks that choose between texture times diffuse, texture alone and diffuse alone. The
        // candidates are ORed together, so for each channel just one mask should be set. selAg
        // covers green and alpha in one word, which lets the two halves choose differently.
        const __m128i cMod = _mm_set1_epi32((int)c.selRb[0]), cTex = _mm_set1_epi32((int)c.selRb[1]);
        const __m128i cDif = _mm_set1_epi32((int)c.selRb[2]);
        const __m128i aMod = _mm_set1_epi32((int)c.selAg[0]), aTex = _mm_set1_epi32((int)c.selAg[1]);
        const __m128i aDif = _mm_set1_epi32((int)c.selAg[2]);
        // SSE2 has a signed greater-than but no greater-or-equal, so the reference is lowered by
        // one: alphaRef = 128 compares alpha > 127, and alphaRef = 0 compares with -1 and passes
        // everything.
        const __m128i ref = _mm_set1_epi32((int)c.alphaRef - 1), half = _mm_set1_epi32(127);
        const int zTest = c.zTest, zWrite = c.zWrite, alphaTest = c.alphaTest, keyTest = c.keyTest;
        const int blend = c.blend;
        __m128i dither5 = _mm_setzero_si128(), dither6 = _mm_setzero_si128();
        if (FMT == rtg_RGB565 && c.dither) {
            // The pattern repeats every four pixels and each group advances by four, so one
            // vector, rotated by the start column, serves the whole span. Green gets half the
            // offset of red and blue because it loses two bits in 5-6-5, not three.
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
            // A group that would cross the row's end works on zeroed copies of its colour and
            // depth, with the pointers redirected to them. The copies go back after the tests,
            // limited to the n pixels of the span.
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
            // Lanes past the span's end start out as failed, so the masked stores below put their
            // old colour and depth back.
            __m128i pass = n >= 4 ? _mm_set1_epi32(-1) : _mm_cmpgt_epi32(_mm_set1_epi32(n), lane);
            __m128i zi = _mm_setzero_si128(), zb = _mm_setzero_si128();
            if (HASZ) {
                zi = _mm_srli_epi32(Z, 16);
                zb = _mm_unpacklo_epi16(_mm_loadl_epi64((const __m128i*)pz), _mm_setzero_si128());
                // Fails where the new depth is greater than the stored one, so equal depth passes.
                // Both sides are zero-extended 16-bit values, which makes the signed compare
                // correct.
                if (zTest) pass = _mm_andnot_si128(_mm_cmpgt_epi32(zi, zb), pass);
            }
            // When depth rejects all four pixels, the texture fetch, the blend and the stores are
            // skipped. The pointers and interpolants still advance below.
            if (!HASZ || _mm_movemask_epi8(pass)) {
                __m128i rbS = _mm_or_si128(_mm_srli_epi32(B, 16), _mm_and_si128(R, highMask));
                __m128i agS = _mm_or_si128(_mm_srli_epi32(G, 16), _mm_and_si128(A, highMask));
                if (TEX) {
                    __m128i rbT, agT;
                    FetchSse<TEX>(tex, U, V, wMask, hMask, shift, rbT, agT);
                    // The key test reads the texture's own alpha, before it is combined with the
                    // diffuse colour, and keeps 128 and up. The alpha test further down sees the
                    // combined alpha instead.
                    if (keyTest) pass = _mm_and_si128(pass, _mm_cmpgt_epi32(_mm_srli_epi32(agT, 16), half));
                    __m128i modRb = Div255x8(_mm_mullo_epi16(rbT, rbS));
                    __m128i modAg = Div255x8(_mm_mullo_epi16(agT, agS));
                    rbS = _mm_or_si128(_mm_or_si128(_mm_and_si128(modRb, cMod), _mm_and_si128(rbT, cTex)),
                                       _mm_and_si128(rbS, cDif));
                    agS = _mm_or_si128(_mm_or_si128(_mm_and_si128(modAg, aMod), _mm_and_si128(agT, aTex)),
                                       _mm_and_si128(agS, aDif));
                }
                if (alphaTest) pass = _mm_and_si128(pass, _mm_cmpgt_epi32(_mm_srli_epi32(agS, 16), ref));
                __m128i dpx, rbD, agD;
                if (FMT == rtg_XRGB8888) {
                    dpx = _mm_loadu_si128((const __m128i*)px32);
                    rbD = _mm_and_si128(dpx, lowMask);
                    agD = _mm_srli_epi16(dpx, 8);
                } else {
                    dpx = _mm_unpacklo_epi16(_mm_loadl_epi64((const __m128i*)px16), _mm_setzero_si128());
                    // Only a placeholder: the ONE_ZERO blend ignores the destination, and the
                    // other blends replace it in the next block.
                    rbD = agD = dpx;
                }
                if (FMT == rtg_RGB565 && blend != rbl_ONE_ZERO) {
                    __m128i b5 = _mm_and_si128(dpx, _mm_set1_epi32(31));
                    __m128i g6 = _mm_and_si128(_mm_srli_epi32(dpx, 5), _mm_set1_epi32(63));
                    __m128i r5 = _mm_srli_epi32(dpx, 11);
                    // Repeating the top bits in the low ones maps the full range onto 0..255: 31
                    // becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132. The format stores no
                    // alpha, so agD gets 255 for it.
                    __m128i b8 = _mm_or_si128(_mm_slli_epi32(b5, 3), _mm_srli_epi32(b5, 2));
                    __m128i g8 = _mm_or_si128(_mm_slli_epi32(g6, 2), _mm_srli_epi32(g6, 4));
                    __m128i r8 = _mm_or_si128(_mm_slli_epi32(r5, 3), _mm_srli_epi32(r5, 2));
                    rbD = _mm_or_si128(b8, _mm_slli_epi32(r8, 16));
                    agD = _mm_or_si128(g8, _mm_set1_epi32(0x00FF0000));
                }
                __m128i rb, ag;
                SseMix(blend, rbS, agS, rbD, agD, rb, ag);
                if (FMT == rtg_XRGB8888) {
                    __m128i o = _mm_or_si128(rb, _mm_slli_epi16(ag, 8));
                    _mm_storeu_si128((__m128i*)px32, Blendv128(dpx, o, pass));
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
                    // Drops the low 3, 2 and 3 bits and joins the fields: r = 255, g = 128, b = 0
                    // gives 0xF800 | 0x0400 = 0xFC00. Dithering has to come before this step to
                    // affect which level is kept.
                    __m128i o = _mm_or_si128(
                        _mm_or_si128(_mm_slli_epi32(_mm_srli_epi32(r, 3), 11), _mm_slli_epi32(_mm_srli_epi32(g, 2), 5)),
                        _mm_srli_epi32(b, 3));
                    o = Blendv128(dpx, o, pass);
                    _mm_storel_epi64((__m128i*)px16, Pack16(o));
                }
                // Depth is written last, under the final mask, so a pixel dropped by the key or
                // alpha test leaves the stored depth as it was.
                if (HASZ && zWrite) _mm_storel_epi64((__m128i*)pz, Pack16(Blendv128(zb, zi, pass)));
            }
            if (!whole) {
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

// Indexed by TEX, then HASZ, then FMT, in the order of the template arguments.
const WalkFn kSseGeneralWalks[3][2][2] = {
    { { WalkSse<SseG<0, 0, 0>>, WalkSse<SseG<0, 0, 1>> }, { WalkSse<SseG<0, 1, 0>>, WalkSse<SseG<0, 1, 1>> } },
    { { WalkSse<SseG<1, 0, 0>>, WalkSse<SseG<1, 0, 1>> }, { WalkSse<SseG<1, 1, 0>>, WalkSse<SseG<1, 1, 1>> } },
    { { WalkSse<SseG<2, 0, 0>>, WalkSse<SseG<2, 0, 1>> }, { WalkSse<SseG<2, 1, 0>>, WalkSse<SseG<2, 1, 1>> } },
};

#endif
