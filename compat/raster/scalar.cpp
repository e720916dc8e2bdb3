// compat/raster/scalar.cpp — the scalar loops: one pixel at a time, every state, colours clamped.
// They define the pixels; every SIMD loop gives exactly these.
#include "compat/raster/internal.h"

// x / 255 rounded to nearest, exact for 0..65025.
static inline u32 Div255(u32 x)
{
    // Adding x >> 8 makes up for dividing by 256 instead of 255. For 51000 (200 * 255): 51128 +
    // 199 = 51327, and 51327 >> 8 = 200.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Repeats the texture in both directions. The mask works only for powers of two: -1 & 7 = 7.
// Otherwise C's remainder keeps the sign of i, so -1 % 6 = -1 and has to be moved up to 5.
static inline int WrapIndex(int i, int size, int mask, int pow2)
{
    if (pow2) return i & mask;
    int m = i % size;
    return m < 0 ? m + size : m;
}

static inline u32 SamplePoint(const Ctx& c, u32 u, u32 v)
{
    // Coordinates are 16.16 kept in unsigned words so that stepping may wrap. The cast to signed
    // makes the shift round down, so -0.25 falls in texel -1, not 0.
    int x = WrapIndex((i32)u >> 16, c.texW, c.texWMask, c.texPow2);
    int y = WrapIndex((i32)v >> 16, c.texH, c.texHMask, c.texPow2);
    // With pointPairs the copy holds two texels per position, so the index doubles and the first
    // of the pair is read.
    return c.tex[(y * c.texStride + x) << c.pointPairs];
}

// Per 8-bit channel: (a * (256 - f) + b * f) >> 8, two channels per multiply.
static inline u32 Lerp2(u32 a, u32 b, u32 f)
{
    // f is 0..255, so the weights add up to 256 and a channel reaches at most 255 * 256 = 65280.
    // That fits its 16-bit lane and never carries into the neighbour.
    u32 g = 256 - f;
    u32 rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    u32 ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
    return rb | ag;
}

static inline u32 SampleLinear(const Ctx& c, u32 u, u32 v)
{
    int x = WrapIndex((i32)u >> 16, c.texW, c.texWMask, c.texPow2);
    int y = WrapIndex((i32)v >> 16, c.texH, c.texHMask, c.texPow2);
    u32 fx = (u >> 8) & 255, fy = (v >> 8) & 255;
    // Each position holds a texel and the one that is blended with it vertically; p[2] and p[3]
    // are the next column's pair. The stride has room for one extra column, so the last column
    // needs no wrap here.
    const u32* p = c.tex + (y * c.texStride + x) * 2;
    u32 top = Lerp2(p[0], p[2], fx);
    u32 bottom = Lerp2(p[1], p[3], fx);
    return Lerp2(top, bottom, fy);
}

// The colour a pixel would get before blending, or 0 in *keep when a test drops it.
template <int TEX>
static inline u32 Shade(const Ctx& c, const Attr& a, int* keep)
{
    u32 dr = Clamp8(a.r), dg = Clamp8(a.g), db = Clamp8(a.b), da = Clamp8(a.a);
    // Without a texture t stays opaque white, so modulating by it returns the diffuse value
    // unchanged.
    u32 t = 0xFFFFFFFFu;
    if (TEX == 1) t = SamplePoint(c, a.u, a.v);
    if (TEX == 2) t = SampleLinear(c, a.u, a.v);
    // Under linear filtering the alpha is already a mix of four texels, so the key cuts where that
    // mix falls below half.
    if (TEX && c.keyTest && (t >> 24) < 128) {
        *keep = 0;
        return 0;
    }
    u32 r, g, b, al;
    switch (c.colorOp) {
    case rop_MODULATE:
        r = Div255(Channel(t, 16) * dr);
        g = Div255(Channel(t, 8) * dg);
        b = Div255(Channel(t, 0) * db);
        break;
    case rop_TEXTURE:
        r = Channel(t, 16);
        g = Channel(t, 8);
        b = Channel(t, 0);
        break;
    default:
        r = dr;
        g = dg;
        b = db;
        break;
    }
    switch (c.alphaOp) {
    case rop_MODULATE: al = Div255((t >> 24) * da); break;
    case rop_TEXTURE: al = t >> 24; break;
    default: al = da; break;
    }
    // The test sees alpha after alphaOp and keeps equal values; a reference of 0 drops nothing.
    if (c.alphaTest && al < c.alphaRef) {
        *keep = 0;
        return 0;
    }
    *keep = 1;
    return al << 24 | r << 16 | g << 8 | b;
}

// The four channels of src over dst; alpha is treated as a fourth channel.
template <int BLEND>
static inline u32 BlendPixel(u32 s, u32 d)
{
    if (BLEND == rbl_ONE_ZERO) return s;
    u32 out = 0;
    u32 sa = s >> 24;
    for (int sh = 0; sh < 32; sh += 8) {
        u32 sc = (s >> sh) & 255, dc = (d >> sh) & 255, o;
        // The two weights add up to 255, so the sum stays within 65025, the range Div255 is exact
        // for. With sc 200, dc 100 and sa 128 it is 38300, which gives 150.
        if (BLEND == rbl_SRCALPHA_INVSRCALPHA)
            o = Div255(sc * sa + dc * (255 - sa));
        else if (BLEND == rbl_ONE_ONE)
            o = sc + dc > 255 ? 255 : sc + dc;
        else if (BLEND == rbl_ZERO_INVSRCCOLOR)
            o = Div255(dc * (255 - sc));
        else
            o = Div255(dc * sc);
        out |= o << sh;
    }
    return out;
}

// Depth modes: 0 none, 1 less-equal without write, 2 less-equal with write, 3 always with write.
template <int TEX, int BLEND, int ZM, int FMT>
static void SpanScalar(const Ctx& c, const Attr& d, int y, int x0, int x1, Attr a)
{
    // The product is taken in pointer width, so large targets do not overflow an int.
    u8* row = c.pixels + (ptrdiff_t)y * c.pitch;
    u16* zrow = ZM ? (u16*)(c.depth + (ptrdiff_t)y * c.depthPitch) : nullptr;
    for (int x = x0; x < x1; x++, StepAttr(a, d)) {
        u32 z = 0;
        if (ZM) {
            z = ClampZ(a.z);
            // Equal depth passes. A hidden pixel skips the shading, but the loop header still
            // steps the attributes.
            if ((ZM == 1 || ZM == 2) && z > zrow[x]) continue;
        }
        int keep;
        u32 s = Shade<TEX>(c, a, &keep);
        if (!keep) continue;
        if (FMT == rtg_XRGB8888) {
            u32* p = (u32*)row + x;
            *p = BlendPixel<BLEND>(s, *p);
        } else {
            u16* p = (u16*)row + x;
            // Blending is done on the target colour widened to 8 bits a channel, and dithering
            // comes last because it depends on the final colour and the pixel's position.
            u32 o = BLEND == rbl_ONE_ZERO ? s : BlendPixel<BLEND>(s, From565(*p));
            *p = (u16)To565(o, x, y, c.dither);
        }
        // Depth is stored only here, after the key and alpha tests, so a dropped pixel leaves the
        // old depth in place.
        if (ZM >= 2) zrow[x] = (u16)z;
    }
}

#define RASTER_FMT(T, B, Z)                                                                                            \
    {                                                                                                                  \
        SpanScalar<T, B, Z, 0>, SpanScalar<T, B, Z, 1>                                                                 \
    }
#define RASTER_Z(T, B)                                                                                                 \
    {                                                                                                                  \
        RASTER_FMT(T, B, 0), RASTER_FMT(T, B, 1), RASTER_FMT(T, B, 2), RASTER_FMT(T, B, 3)                             \
    }
#define RASTER_BLEND(T)                                                                                                \
    {                                                                                                                  \
        RASTER_Z(T, 0), RASTER_Z(T, 1), RASTER_Z(T, 2), RASTER_Z(T, 3), RASTER_Z(T, 4)                                 \
    }

// Indexed by useTex, blend, zm and format, in the order of SpanScalar's template arguments.
// MakeCtx uses the enum values directly as indices, so changing their numbers means reordering the
// macros.
const SpanFn kScalarSpans[3][5][4][2] = { RASTER_BLEND(0), RASTER_BLEND(1), RASTER_BLEND(2) };

#undef RASTER_BLEND
#undef RASTER_Z
#undef RASTER_FMT


// Every state, through the scalar span of the context.
struct ScalarK {
    static constexpr int USES_Z = 1;
    struct Consts {
        Attr d;
    };
    // The state is chosen by the function pointer, not by the type, so one walker serves all 120
    // loops at the cost of an indirect call per span.
    static inline void Span(const Ctx& c, const Consts& k, int y, int x0, int x1, const Attr& a)
    {
        c.scalar(c, k.d, y, x0, x1, a);
    }
};

void raster_WalkScalar(const Ctx& c, TriWalk& t)
{
    ScalarK::Consts k{ t.d };
    WalkRows<ScalarK>(c, t, k);
}

// ---------------------------------------------------------------------------------------------
// SIMD loops: 32-bit target, no depth, modulate colour and alpha (or untextured), no tests.

void raster_FlatDepth(const Ctx& c, int y, int x0, int x1, i64 z, i64 dz)
{
    // Writes without comparing, so it suits depth mode 3 only. z is stepped in 64 bits and clamped
    // at each pixel.
    u16* zrow = (u16*)(c.depth + (ptrdiff_t)y * c.depthPitch);
    for (int x = x0; x < x1; x++, z += dz) zrow[x] = (u16)ClampZ(z);
}
