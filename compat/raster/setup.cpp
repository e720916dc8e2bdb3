// compat/raster/setup.cpp — the rasterizer's state, triangle set-up, lines and points, the worker
// threads and the draw entry points.
#include "compat/raster/internal.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

// -1 means not chosen yet; MakeCtx then picks the best level the processor has.
int gRasterSimdLevel = -1;
// Switches the flat, line and terrain loops. MakeCtx also looks at it when choosing the texture
// layout for point sampling at level 3.
int gRasterSpecialLoops = 1;

// A null texture samples as opaque white.
static u32 gWhite[8] = { 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                         0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu };


// ---------------------------------------------------------------------------------------------
// State.

void raster_DefaultState(RasterState* s, const RasterTarget* t)
{
    *s = RasterState{};
    s->zEnable = t && t->depth ? 1 : 0;
    s->zFunc = rzf_LESSEQUAL;
    s->zWrite = 1;
    s->alphaRef = 0;
    s->blend = rbl_ONE_ZERO;
    s->colorOp = rop_MODULATE;
    s->alphaOp = rop_TEXTURE;
    s->filter = rfl_POINT;
    s->fill = rfm_SOLID;
    s->clipX = 0;
    s->clipY = 0;
    // A null target gives an empty clip rectangle, for which MakeCtx refuses to draw.
    s->clipW = t ? t->width : 0;
    s->clipH = t ? t->height : 0;
}

int raster_SetSimdLevel(int level)
{
    // Levels are 0 scalar, 1 SSE2, 2 AVX2 and 3 AVX-512. Each needs support in the build, and the
    // last two are also asked of the processor at run time.
    int best = 0;
#if RASTER_SSE2
    best = 1;
#if RASTER_AVX2
    if (__builtin_cpu_supports("avx2")) best = 2;
    // All four AVX-512 parts must be present, or the level stays at 2.
    if (best == 2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq"))
        best = 3;
#endif
#endif
    // A request is lowered to what the machine can do: 3 on a processor with only AVX2 gives 2.
    // The level in force is returned.
    gRasterSimdLevel = level < 0 ? 0 : level > best ? best : level;
    return gRasterSimdLevel;
}

static int UsesTexture(int op) { return op == rop_MODULATE || op == rop_TEXTURE; }

// v & (v - 1) clears the lowest set bit, which leaves nothing only for a power of two: 64 & 63 =
// 0, but 48 & 47 = 32.
static int IsPow2(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Rounds up when v is not a power of two: 48 gives 6. The result is a true shift only when texPow2
// holds.
static int Log2i(int v)
{
    int s = 0;
    while ((1 << s) < v) s++;
    return s;
}

// 0 when nothing can be drawn.
static int MakeCtx(Ctx* c, const RasterTarget* t, const RasterState* s, const RasterTexture* tex)
{
    // The size limit is what the depth plane limits below are worked out for.
    if (!t || !s || !t->pixels || t->width <= 0 || t->height <= 0 || t->width > 65535 || t->height > 65535) return 0;
    // The format later indexes the loop tables, so no other value may get past here.
    if (t->format != rtg_RGB565 && t->format != rtg_XRGB8888) return 0;
    *c = Ctx{};
    if (gRasterSimdLevel < 0) raster_SetSimdLevel(3);
    c->pixels = (u8*)t->pixels;
    c->pitch = t->pitch;
    c->format = t->format;
    c->width = t->width;
    c->clipX0 = s->clipX > 0 ? s->clipX : 0;
    c->clipY0 = s->clipY > 0 ? s->clipY : 0;
    // The far edges are added in 64 bits because clipX + clipW could overflow an int. A clip of x
    // -10 and width 50 becomes columns 0..39; a negative width ends up empty and is refused below.
    i64 cx1 = (i64)s->clipX + s->clipW, cy1 = (i64)s->clipY + s->clipH;
    c->clipX1 = cx1 < t->width ? (int)cx1 : t->width;
    c->clipY1 = cy1 < t->height ? (int)cy1 : t->height;
    if (c->clipX0 >= c->clipX1 || c->clipY0 >= c->clipY1) return 0;

    // Every depth function except rzf_ALWAYS is drawn as less-equal. Always without write has no
    // effect on the picture, so it becomes mode 0 and depth is not touched.
    int zm = 0;
    if (s->zEnable && t->depth) {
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
    c->alphaRef = s->alphaRef > 255 ? 255 : s->alphaRef;
    c->dither = s->dither ? 1 : 0;
    // One operation reading the texture is enough to need sampling. useTex is then 0 for none, 1
    // for point and 2 for linear, which is also the first index of the loop tables.
    int texOn = UsesTexture(s->colorOp) || UsesTexture(s->alphaOp);
    c->useTex = texOn ? (s->filter == rfl_LINEAR ? 2 : 1) : 0;
    // The white texture stays in use when texels are wanted but the texture is null or empty.
    // Linear sampling reads entries 0..3 of it, which is why its stride is 2.
    c->tex = gWhite;
    c->texW = c->texH = 1;
    c->texStride = c->useTex == 2 ? 2 : 1;
    if (texOn && tex && tex->texels && tex->width > 0 && tex->height > 0) {
        int keyed = s->colorKey && tex->hasColorKey;
        // Under bilinear filtering a transparent key texel lends no colour of its own.
        int filled = c->useTex == 2 && tex->hasColorKey;
        c->pointPairs = c->useTex == 1 && !gRasterSpecialLoops && gRasterSimdLevel >= 3;
        const int paired = c->useTex == 2 || c->pointPairs;
        const u32* copy = raster_FindCopy(tex, paired, keyed, filled);
        // When no copy can be had the call draws nothing; it does not fall back to white.
        if (!copy) return 0;
        c->tex = copy;
        c->texW = tex->width;
        c->texH = tex->height;
        // Paired copies are one column wider than the texture, so that linear sampling can read
        // column x + 1 at the right edge.
        c->texStride = paired ? tex->width + 1 : tex->width;
        c->keyTest = keyed;
    }
    // Both sides must be powers of two, because one flag selects masking for both axes. The masks
    // below are meaningless without it.
    c->texPow2 = IsPow2(c->texW) && IsPow2(c->texH);
    c->texWMask = c->texW - 1;
    c->texHMask = c->texH - 1;
    c->texWShift = Log2i(c->texW);

    // An unknown blend mode becomes a plain overwrite, which also keeps the table indices in
    // range.
    int blend = s->blend >= rbl_ONE_ZERO && s->blend <= rbl_ZERO_SRCCOLOR ? s->blend : rbl_ONE_ZERO;
    c->blend = blend;
    // Set whatever walker is chosen below, because single pixels in Plot and wild triangles go
    // through it.
    c->scalar = kScalarSpans[c->useTex][blend][zm][c->format];
    c->walk = raster_WalkScalar;
#if RASTER_SSE2
    if (gRasterSimdLevel < 1) return 1;
    int modulateBoth = s->colorOp == rop_MODULATE && s->alphaOp == rop_MODULATE;
    // The narrowest and quickest loops: 32-bit target, no depth, no tests, and one of the first
    // three blends. The assignments that follow replace each other, so the widest allowed level
    // wins.
    if (c->format == rtg_XRGB8888 && zm == 0 && !c->alphaTest && !c->keyTest && blend <= rbl_ONE_ONE && c->texPow2 &&
        (c->useTex == 0 || modulateBoth)) {
        c->walk = kSseWalks[c->useTex][blend];
#if RASTER_AVX2
        if (gRasterSimdLevel >= 2) c->walk = kAvxWalks[c->useTex][blend];
        if (gRasterSimdLevel >= 3) c->walk = kAvx512Walks[c->useTex][blend];
#endif
    }
#if RASTER_AVX2
    // Whether the colour is really constant is known only per triangle, so this just makes the
    // flat loop available and DrawTriangle decides.
    if (gRasterSimdLevel >= 2 && gRasterSpecialLoops && c->useTex == 0 && blend == rbl_ONE_ZERO && (zm == 0 || zm == 3))
        c->flat = gRasterSimdLevel >= 3 ? raster_WalkFlatAvx512 : raster_WalkFlatAvx2;
    if (gRasterSimdLevel >= 2 && gRasterSpecialLoops && c->useTex == 0)
        c->line = gRasterSimdLevel >= 3 ? raster_LineAvx512 : raster_LineAvx2;
#endif
    // Reached only when no quick loop took the state. Textures whose sides are not powers of two
    // stay with the scalar walker.
    if (c->walk == raster_WalkScalar && c->texPow2) {
        // Exactly one of three sources (0 modulated, 1 texture, 2 diffuse) gets set bits, so a
        // loop can choose by masking instead of branching. Green sits in the low half of selAg and
        // alpha in the high half: modulated colour with texture alpha gives selAg = 0x0000FFFF,
        // 0xFFFF0000, 0.
        u32 rbMask[3] = { 0, 0, 0 }, gMask[3] = { 0, 0, 0 }, aMask[3] = { 0, 0, 0 };
        int ci = s->colorOp == rop_MODULATE ? 0 : s->colorOp == rop_TEXTURE ? 1 : 2;
        int ai = s->alphaOp == rop_MODULATE ? 0 : s->alphaOp == rop_TEXTURE ? 1 : 2;
        rbMask[ci] = 0xFFFFFFFFu;
        gMask[ci] = 0x0000FFFFu;
        aMask[ai] = 0xFFFF0000u;
        c->colorSel = ci;
        c->alphaSel = ai;
        for (int i = 0; i < 3; i++) {
            c->selRb[i] = rbMask[i];
            c->selAg[i] = gMask[i] | aMask[i];
        }
        // The table knows only whether depth is used at all; which of the three modes applies is
        // in zTest and zWrite.
        c->walk = kSseGeneralWalks[c->useTex][zm != 0][c->format];
#if RASTER_AVX2
        if (gRasterSimdLevel >= 2) c->walk = kAvxGeneralWalks[c->useTex][zm != 0][c->format];
        if (gRasterSimdLevel >= 3) c->walk = kAvx512GeneralWalks[c->useTex][zm != 0][c->format];
        // Without blending, a 565 target never stores alpha, so alphaOp matters only to the alpha
        // test. That is why any alphaOp is accepted when the test is off.
        if (gRasterSimdLevel >= 2 && gRasterSpecialLoops && c->format == rtg_RGB565 && zm == 2 && c->useTex == 2 &&
            s->colorOp == rop_MODULATE && (s->alphaOp == rop_TEXTURE || !c->alphaTest) && blend == rbl_ONE_ZERO &&
            !c->keyTest)
            c->walk = (gRasterSimdLevel >= 3 ? kAvx512TerrainWalks : kAvxTerrainWalks)[c->dither][c->alphaTest];
#endif
    }
#endif
    return 1;
}

// The contexts of the last few states drawn and what each was made from: the town's terrain cells, its
// glows and its models take turns, so one remembered context would be made again at nearly every call.
struct CtxMemo {
    // simd and special are kept because they decide the loops and the texture layout in ctx, yet
    // belong to neither the state nor the target.
    int valid, simd, special;
    u32 copies;   // gRasterCopyGeneration when made
    RasterTarget target;
    RasterState state;
    RasterTexture texture;
    // Tells a call without a texture from one with; when 0, the texture field may hold values of
    // an earlier use of the slot.
    int textured;
    Ctx ctx;
};
constexpr int CTX_MEMOS = 8;
static CtxMemo gMemos[CTX_MEMOS];
static int gMemoLast;   // the slot of the last call, tried first
static int gMemoNext;   // the slot the next new context takes

static int SameTarget(const RasterTarget& a, const RasterTarget& b)
{
    return a.pixels == b.pixels && a.pitch == b.pitch && a.width == b.width && a.height == b.height &&
           a.format == b.format && a.depth == b.depth && a.depthPitch == b.depthPitch;
}

// Compares addresses and not texels, so new contents at the same address are noticed here only if
// the stamp differs.
static int SameTexture(const RasterTexture& a, const RasterTexture& b)
{
    return a.texels == b.texels && a.pitch == b.pitch && a.width == b.width && a.height == b.height &&
           a.format == b.format && a.palette == b.palette && a.hasColorKey == b.hasColorKey &&
           a.colorKey == b.colorKey && a.stamp == b.stamp;
}

// Any state field that MakeCtx reads has to be compared here too, or a context made for another
// state would be reused.
static int SameState(const RasterState& a, const RasterState& b)
{
    return a.zEnable == b.zEnable && a.zFunc == b.zFunc && a.zWrite == b.zWrite && a.alphaTest == b.alphaTest &&
           a.alphaRef == b.alphaRef && a.colorKey == b.colorKey && a.blend == b.blend && a.colorOp == b.colorOp &&
           a.alphaOp == b.alphaOp && a.filter == b.filter && a.fill == b.fill && a.dither == b.dither &&
           a.clipX == b.clipX && a.clipY == b.clipY && a.clipW == b.clipW && a.clipH == b.clipH;
}

static int MemoFits(const CtxMemo& m, const RasterTarget& t, const RasterState& s, const RasterTexture* tex)
{
    // The valid flag comes first so an unused slot is never compared further. The generation must
    // match because ctx.tex points into a texture copy that raster_FindCopy handed out.
    return m.valid && m.textured == (tex != nullptr) && (!tex || SameTexture(m.texture, *tex)) &&
           SameState(m.state, s) && SameTarget(m.target, t) && m.simd == gRasterSimdLevel &&
           m.special == gRasterSpecialLoops && m.copies == gRasterCopyGeneration;
}

// MakeCtx, or a remembered context when nothing it was made from has changed.
static int FindCtx(Ctx* c, const RasterTarget* t, const RasterState* s, const RasterTexture* tex)
{
    if (t && s)
        for (int k = 0; k < CTX_MEMOS; k++) {
            // Starts at the slot used last and wraps round: from 6 the order is 6, 7, 0, 1 and so
            // on.
            const int i = (gMemoLast + k) % CTX_MEMOS;
            if (MemoFits(gMemos[i], *t, *s, tex)) {
                gMemoLast = i;
                *c = gMemos[i].ctx;
                return 1;
            }
        }
    // Failures are not remembered, so a state that cannot be drawn is examined again at each call.
    // This also turns away a null target or state, for which the search was skipped.
    if (!MakeCtx(c, t, s, tex)) return 0;
    // Slots are replaced in turn, however recently they were used. Everything is stored by value,
    // so the caller may change its own structs afterwards.
    CtxMemo& m = gMemos[gMemoNext];
    gMemoLast = gMemoNext;
    gMemoNext = (gMemoNext + 1) % CTX_MEMOS;
    m.valid = 1;
    m.simd = gRasterSimdLevel;
    m.special = gRasterSpecialLoops;
    // Read after MakeCtx, so it is the count as it stood once the copy had been found.
    m.copies = gRasterCopyGeneration;
    m.target = *t;
    m.state = *s;
    m.textured = tex != nullptr;
    if (tex) m.texture = *tex;
    m.ctx = *c;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Triangles.

static inline int Ceil16(i32 v) { return (int)((v + 15) >> 4); }

// Vertex coordinates beyond this many pixels are clamped (far outside any guard band).
constexpr float COORD_LIMIT = 1048576.0f;

// Nearest integer (ties to even); |v| < 2^62.
static inline i64 RoundToInt(double v)
{
#if RASTER_SSE2
    return _mm_cvtsd_si64(_mm_set_sd(v));
#else
    return std::llrint(v);
#endif
}

// Turns a coordinate into 1/16 pixel. NaN returns 0 and the whole triangle is dropped, while
// infinities are clamped. The limit gives at most 2^24, so differences stay within 2^25 and their
// products fit easily in 64 bits.
static int Snap(float f, i32* out)
{
    if (!(f == f)) return 0;
    if (f > COORD_LIMIT) f = COORD_LIMIT;
    if (f < -COORD_LIMIT) f = -COORD_LIMIT;
    *out = (i32)RoundToInt((double)f * 16.0);
    return 1;
}

static inline i64 ToFixed(double v)
{
    // Goes to 16.16 and clamps to what RoundToInt accepts. The negated comparison also catches
    // NaN, which becomes the lower limit.
    v = v * 65536.0;
    if (!(v > -4.0e18)) v = -4.0e18;
    if (v > 4.0e18) v = 4.0e18;
    return RoundToInt(v);
}

// Depth planes stay far inside 64 bits however wild a triangle is (targets are below 65536 pixels).
constexpr double Z_STEP_LIMIT = 268435456.0;       // z units (1/65535) per pixel
// In 16.16 the base is at most 2^59 and a step at most 2^44. Across 65535 columns and as many rows
// the steps add less than 2^61, so the total stays below 2^63.
constexpr double Z_BASE_LIMIT = 8796093022208.0;   // z units at the row's x = 0

static inline i64 ZFixed(double v, double limit)
{
    if (!(v > -limit)) v = -limit;
    if (v > limit) v = limit;
    return ToFixed(v);
}

static inline u32 StepFixed(double v, int* wild)
{
    double f = v * 65536.0;
    if (f > 2.0e9 || f < -2.0e9) {
        *wild = 1;
        f = f > 0 ? 2.0e9 : -2.0e9;
    }
    return (u32)(i32)RoundToInt(f);
}

// Colours are 0..255, u and v are in texels counted from a whole-repeat base, and z is in units of
// 1/65535.
struct VertexValues {
    double r, g, b, a, u, v, z;
};

static void GetVertexValues(const Ctx& c, const RasterVertex* p, double ub, double vb, VertexValues* out)
{
    out->a = (double)(p->diffuse >> 24);
    out->r = (double)(p->diffuse >> 16 & 255);
    out->g = (double)(p->diffuse >> 8 & 255);
    out->b = (double)(p->diffuse & 255);
    // NaN is replaced by 0 here, since a single one would spread through the whole plane.
    double u = p->u == p->u ? (double)p->u : 0.0, v = p->v == p->v ? (double)p->v : 0.0;
    double z = p->z == p->z ? (double)p->z : 0.0;
    // Taking off a whole number of repeats leaves the wrapped texel the same but keeps the number
    // small enough for 16.16. With u 1000.25, base 1000 and width 64 the result is 16 texels.
    out->u = (u - ub) * c.texW;
    out->v = (v - vb) * c.texH;
    if (out->u > 1.0e9 || out->u < -1.0e9) out->u = 0;
    if (out->v > 1.0e9 || out->v < -1.0e9) out->v = 0;
    if (z > 1.0e6) z = 1.0e6;
    if (z < -1.0e6) z = -1.0e6;
    out->z = z * 65535.0;
}

// Whether any of this thread's bands meets rows [y0, y1).
static inline int BandsMeet(const Ctx& c, int y0, int y1)
{
    if (c.bands <= 1) return 1;
    // Bands are dealt out in turn, so a thread's rows repeat every period. Supposing 16 rows and 4
    // bands, band 1 owns rows 16..31 and 80..95; for y0 = 40 its band at 16 has already ended, so
    // start moves to 80. y0 is never negative after clipping.
    const int period = BAND_ROWS * c.bands;
    int start = (y0 / period) * period + c.band * BAND_ROWS;
    if (start + BAND_ROWS <= y0) start += period;
    return start < y1;
}

// GCC's vectorised sort reads the vertices' rows, stored one by one, back as pairs: the loads wait for
// the stores to leave (about 5 % of a small triangle).
#if defined(__GNUC__) && !defined(__clang__)
#define RASTER_NO_SLP [[gnu::optimize("no-tree-slp-vectorize")]]
#else
#define RASTER_NO_SLP
#endif

// Snaps the corners to 1/16 pixel, sorts them by y, turns each attribute into a plane (a value at
// x = 0 of the first row plus steps in x and y), picks a walker and hands it the rows, either all
// at once or one band at a time. Both windings are drawn.
RASTER_NO_SLP static void DrawTriangle(const Ctx& c, const RasterVertex* p0, const RasterVertex* p1,
                                       const RasterVertex* p2)
{
    const RasterVertex* v[3] = { p0, p1, p2 };
    i32 X[3], Y[3];
    for (int k = 0; k < 3; k++)
        if (!Snap(v[k]->x, &X[k]) || !Snap(v[k]->y, &Y[k])) return;
    // Sort by y.
    auto swapv = [&](int i, int j) {
        // Position and vertex pointer must move together, as the attribute planes below pair v[i]
        // with X[i] and Y[i].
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
    if (Y[1] < Y[0]) swapv(0, 1);
    if (Y[2] < Y[1]) swapv(1, 2);
    if (Y[1] < Y[0]) swapv(0, 1);

    // Ceil16 gives the first whole row at or below an edge: 33/16 gives 3, 32/16 gives 2. Using it
    // for both ends makes the range half open, so triangles sharing an edge do not draw a row
    // twice.
    int yTop = Ceil16(Y[0]), yBot = Ceil16(Y[2]);
    if (yTop < c.clipY0) yTop = c.clipY0;
    if (yBot > c.clipY1) yBot = c.clipY1;
    // A triangle that misses this thread's bands leaves before the costly plane set-up.
    if (yTop >= yBot || !BandsMeet(c, yTop, yBot)) return;
    i32 minX = X[0] < X[1] ? (X[0] < X[2] ? X[0] : X[2]) : (X[1] < X[2] ? X[1] : X[2]);
    i32 maxX = X[0] > X[1] ? (X[0] > X[2] ? X[0] : X[2]) : (X[1] > X[2] ? X[1] : X[2]);
    if (Ceil16(maxX) <= c.clipX0 || Ceil16(minX) >= c.clipX1) return;

    i64 dx1 = (i64)X[1] - X[0], dy1 = (i64)Y[1] - Y[0], dx2 = (i64)X[2] - X[0], dy2 = (i64)Y[2] - Y[0];
    // Twice the area in 1/256 square pixels. Zero means the snapped corners lie on one line, and
    // dropping it here keeps the division below defined. The sign tells on which side the middle
    // corner lies.
    i64 area2 = dx1 * dy2 - dx2 * dy1;
    if (area2 == 0) return;

    // Attribute planes from the snapped positions.
    double ub = 0, vb = 0;
    if (c.useTex) {
        // The base comes from the top vertex and is taken off all three, so the differences
        // between them are untouched.
        ub = v[0]->u == v[0]->u ? std::floor((double)v[0]->u) : 0.0;
        vb = v[0]->v == v[0]->v ? std::floor((double)v[0]->v) : 0.0;
        if (ub > 1.0e9 || ub < -1.0e9) ub = 0;
        if (vb > 1.0e9 || vb < -1.0e9) vb = 0;
    }
    VertexValues a0, a1, a2;
    GetVertexValues(c, v[0], ub, vb, &a0);
    GetVertexValues(c, v[1], ub, vb, &a1);
    GetVertexValues(c, v[2], ub, vb, &a2);
    // The edges are in 1/16 pixel and area2 in 1/256, so a factor of 16 remains. With edges (160,
    // 0) and (0, 160), area2 is 25600 and k is 1/1600; a value rising by 100 along the first edge
    // gives 100 * 160 / 1600 = 10 per pixel.
    const double k = 16.0 / (double)area2;
    const double fdx1 = (double)dx1, fdy1 = (double)dy1, fdx2 = (double)dx2, fdy2 = (double)dy2;
    // yy is the distance from the top vertex down to the first drawn row, which is positive even
    // without clipping when the vertex lies between rows.
    const double x0 = X[0] / 16.0, yy = (double)yTop - Y[0] / 16.0;
    int wild = 0;
    Attr d{}, rowBase{}, dy{};
    // Texel centres lie at halves. Moving back by half a texel makes the fraction in SampleLinear
    // the distance from the first texel's centre.
    double uBias = c.useTex == 2 ? -0.5 : 0.0;
    // The base belongs to column 0, which may lie far outside the triangle. Its value is cut to 32
    // bits, and adding the steps modulo 2^32 brings it back into range inside the triangle.
    auto plane = [&](double va0, double va1, double va2, double bias, u32* dxOut, u32* dyOut, u32* base) {
        double e1 = va1 - va0, e2 = va2 - va0;
        double gx = (e1 * fdy2 - e2 * fdy1) * k;
        double gy = (e2 * fdx1 - e1 * fdx2) * k;
        *dxOut = StepFixed(gx, &wild);
        *dyOut = StepFixed(gy, &wild);
        *base = (u32)ToFixed(va0 + bias - x0 * gx + yy * gy);
    };
    // The bias of 0.5 makes the later cut to whole numbers round to nearest.
    plane(a0.r, a1.r, a2.r, 0.5, &d.r, &dy.r, &rowBase.r);
    plane(a0.g, a1.g, a2.g, 0.5, &d.g, &dy.g, &rowBase.g);
    plane(a0.b, a1.b, a2.b, 0.5, &d.b, &dy.b, &rowBase.b);
    plane(a0.a, a1.a, a2.a, 0.5, &d.a, &dy.a, &rowBase.a);
    if (c.useTex) {
        int wildColour = wild;
        plane(a0.u, a1.u, a2.u, uBias, &d.u, &dy.u, &rowBase.u);
        plane(a0.v, a1.v, a2.v, uBias, &d.v, &dy.v, &rowBase.v);
        wild = wildColour;   // texture coordinates wrap; only colours must stay in range
    }
    if (c.zm) {   // only the depth loops read z
        // z does not use the lambda above because its planes need 64 bits; wrapping at 32 would
        // give wrong depths.
        double e1 = a1.z - a0.z, e2 = a2.z - a0.z;
        double gx = (e1 * fdy2 - e2 * fdy1) * k;
        double gy = (e2 * fdx1 - e1 * fdx2) * k;
        d.z = ZFixed(gx, Z_STEP_LIMIT);
        dy.z = ZFixed(gy, Z_STEP_LIMIT);
        rowBase.z = ZFixed(a0.z + 0.5 - x0 * gx + yy * gy, Z_BASE_LIMIT);
    }
    // Colour steps of a few hundred per pixel come only from slivers; their rounding could leave
    // 0..255, so they take the clamping loop.
    auto big = [](u32 s) {
        // 1 << 24 is 256 per pixel in 16.16, the full range of a channel in one step.
        i32 v = (i32)s;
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
    // Unlike yTop and yBot this is not clipped, so it may lie outside the rows to be drawn.
    t.yMid = Ceil16(Y[1]);
    t.yBot = yBot;
    // With corners at (0, 0), (16, 16) and (0, 32) area2 is 512: the middle corner is on the
    // right, so the long edge from top to bottom is the left one.
    t.longLeft = area2 > 0;
    {
        int l = Ceil16(minX), r = Ceil16(maxX);
        t.xLeft = l > c.clipX0 ? l : c.clipX0;
        t.xRight = r < c.clipX1 ? r : c.clipX1;
    }
    // The SIMD depth loops hold z in 32-bit lanes, so they need it inside 0..1.
    if (c.zm && c.walk != raster_WalkScalar) {
        // Written as a negated range so that NaN counts as outside. One bad corner sends the whole
        // triangle to the scalar walker.
        for (int q = 0; q < 3; q++)
            if (!(v[q]->z >= 0.0f && v[q]->z <= 1.0f)) wild = 1;
    }
    WalkFn walk = wild ? raster_WalkScalar : c.walk;
#if RASTER_AVX2
    // The flat rows do the scalar loops' arithmetic, so they serve wild triangles too; rows under about
    // 128 pixels are drawn as fast by the general loops.
    if (c.flat && (d.r | d.g | d.b | d.a) == 0 && t.xRight - t.xLeft >= 128) walk = c.flat;
#endif
    if (c.bands <= 1) {
        walk(c, t);
        return;
    }
    // This thread's bands only; a band's first row starts from the triangle's planes stepped
    // exactly as the single-thread walk steps them, so the pixels do not depend on the bands.
    const int period = BAND_ROWS * c.bands;
    // This may be a band that lies wholly above yTop; the loop finds it empty and goes on to the
    // next period.
    int start = (t.yTop / period) * period + c.band * BAND_ROWS;
    for (int y0 = start; y0 < t.yBot; y0 += period) {
        int from = y0 > t.yTop ? y0 : t.yTop, to = y0 + BAND_ROWS < t.yBot ? y0 + BAND_ROWS : t.yBot;
        if (from >= to) continue;
        // Each band gets a fresh copy, so the steps below always count from the triangle's first
        // row. The corners and yMid stay as they are, and only the planes and row limits change.
        TriWalk b = t;
        u32 k = (u32)(from - t.yTop);
        // Unsigned multiplication wraps exactly as k separate additions would, so a band starts on
        // the same bits as an unbroken walk.
        b.rowBase.r += k * t.dy.r;
        b.rowBase.g += k * t.dy.g;
        b.rowBase.b += k * t.dy.b;
        b.rowBase.a += k * t.dy.a;
        b.rowBase.u += k * t.dy.u;
        b.rowBase.v += k * t.dy.v;
        b.rowBase.z += (i64)k * t.dy.z;
        b.yTop = from;
        b.yBot = to;
        walk(c, b);
    }
}

// ---------------------------------------------------------------------------------------------
// Lines and points: one pixel per step of the major axis, both ends included; a point covers the
// pixel whose centre lies in [x - 0.5, x + 0.5) x [y - 0.5, y + 0.5).

static Attr PointAttr(const VertexValues& p, double bias)
{
    Attr a;
    // The same half as in the triangle planes, so colours of lines and points round alike.
    a.r = (u32)ToFixed(p.r + 0.5);
    a.g = (u32)ToFixed(p.g + 0.5);
    a.b = (u32)ToFixed(p.b + 0.5);
    a.a = (u32)ToFixed(p.a + 0.5);
    a.u = (u32)ToFixed(p.u + bias);
    a.v = (u32)ToFixed(p.v + bias);
    a.z = ZFixed(p.z + 0.5, Z_BASE_LIMIT);
    return a;
}

// Draws a span one pixel wide with zero steps. The clip test has to be here because the scalar
// span writes wherever it is told.
static void Plot(const Ctx& c, int x, int y, const Attr& a)
{
    if (x < c.clipX0 || x >= c.clipX1 || y < c.clipY0 || y >= c.clipY1) return;
    Attr none{};
    c.scalar(c, none, y, x, x + 1, a);
}

static void DrawLine(const Ctx& c, const RasterVertex* pa, const RasterVertex* pb)
{
    float ax = pa->x, ay = pa->y, bx = pb->x, by = pb->y;
    if (!(ax == ax && ay == ay && bx == bx && by == by)) return;
    // A line with an end too far out is dropped and not clamped as triangles are, since moving one
    // end would change its slope.
    if (std::fabs(ax) > COORD_LIMIT || std::fabs(ay) > COORD_LIMIT || std::fabs(bx) > COORD_LIMIT ||
        std::fabs(by) > COORD_LIMIT)
        return;
    double ub = c.useTex && pa->u == pa->u ? std::floor((double)pa->u) : 0.0;
    double vb = c.useTex && pa->v == pa->v ? std::floor((double)pa->v) : 0.0;
    if (ub > 1.0e9 || ub < -1.0e9) ub = 0;
    if (vb > 1.0e9 || vb < -1.0e9) vb = 0;
    VertexValues va, vb2;
    GetVertexValues(c, pa, ub, vb, &va);
    GetVertexValues(c, pb, ub, vb, &vb2);
    double bias = c.useTex == 2 ? -0.5 : 0.0;
    double dx = (double)bx - ax, dy = (double)by - ay;
    // At exactly 45 degrees x is the major axis. Below, m names the major axis and n the minor
    // one, so one piece of code serves flat and steep lines.
    int xMajor = std::fabs(dx) >= std::fabs(dy);
    double ma = xMajor ? ax : ay, mb = xMajor ? bx : by, na = xMajor ? ay : ax;
    double dm = xMajor ? dx : dy, dn = xMajor ? dy : dx;
    // Nearest pixel with halves going down, which matches the half-open rule for points: 2.4 and
    // 2.5 give 2, 2.6 gives 3.
    int m0 = (int)std::ceil(ma - 0.5), m1 = (int)std::ceil(mb - 0.5);
    // The major distance is the larger one, so zero means both ends coincide. It is drawn as a
    // point, which also avoids dividing by zero.
    if (dm == 0) {
        Plot(c, (int)std::ceil((double)ax - 0.5), (int)std::ceil((double)ay - 0.5), PointAttr(va, bias));
        return;
    }
    // Both end pixels are drawn (D3DRENDERSTATE_LASTPIXEL keeps its default, on); only the part of
    // the major axis inside the viewport is walked.
    int step = dm > 0 ? 1 : -1;
    // hi is the last pixel inside the clip, since both ends of the walk are drawn.
    int lo = xMajor ? c.clipX0 : c.clipY0, hi = (xMajor ? c.clipX1 : c.clipY1) - 1;
    // Only the pixel range is cut. Position and colour are still measured from the unclipped end,
    // so clipping does not shift them.
    if (step > 0) {
        if (m0 < lo) m0 = lo;
        if (m1 > hi) m1 = hi;
        if (m0 > m1) return;
    } else {
        if (m0 > hi) m0 = hi;
        if (m1 < lo) m1 = lo;
        if (m0 < m1) return;
    }
    if (c.line) {
        LineWalk l;
        // The minor axis has not been clipped at this point, and the values are passed without
        // PointAttr's rounding or bias.
        l.ma = ma;
        l.dm = dm;
        l.na = na;
        l.dn = dn;
        // The order r, g, b, a, u, v, z is shared with the line loops. Those are chosen only for
        // untextured states, so u and v do not affect them.
        const double* from[7] = { &va.r, &va.g, &va.b, &va.a, &va.u, &va.v, &va.z };
        const double* to[7] = { &vb2.r, &vb2.g, &vb2.b, &vb2.a, &vb2.u, &vb2.v, &vb2.z };
        for (int i = 0; i < 7; i++) {
            l.at[i] = *from[i];
            l.span[i] = *to[i] - *from[i];
        }
        l.m0 = m0;
        l.m1 = m1;
        l.step = step;
        l.xMajor = xMajor;
        c.line(c, l);
        return;
    }
    // The pixels of a steep line each lie on a row of their own, rarely in the cache: their pixel and
    // depth are asked for eight steps ahead (the column by the slope is near enough for that).
    const double slope = dn / dm;
    const int bpp = c.format == rtg_XRGB8888 ? 4 : 2;
    auto ask = [&](int m) {
        // Steps past the end of the line ask for nothing, nor do pixels outside the clip.
        if (step > 0 ? m > m1 : m < m1) return;
        const int n = (int)(na + slope * (m - ma));
        const int x = xMajor ? m : n, y = xMajor ? n : m;
        if (x < c.clipX0 || x >= c.clipX1 || y < c.clipY0 || y >= c.clipY1) return;
        __builtin_prefetch(c.pixels + (ptrdiff_t)y * c.pitch + (ptrdiff_t)x * bpp, 1);
        if (c.zm) __builtin_prefetch(c.depth + (ptrdiff_t)y * c.depthPitch + (ptrdiff_t)x * 2, 1);
    };
    // Covers steps 1 to 7; the loop asks for step 8 onwards, so no pixel is asked for twice.
    for (int k = 1; k < 8; k++) ask(m0 + k * step);
    // The exit test comes after the pixel is drawn, so the last one is included in either
    // direction. It relies on the clipping above having left m1 at or ahead of m0.
    for (int m = m0;; m += step) {
        ask(m + 8 * step);
        double t = (m - ma) / dm;
        // The first pixel's centre can lie up to half a pixel before the end point. For ma = 2.4
        // and m = 2 on a rising line t would be negative and carry the colour past the vertex's
        // own.
        if (t < 0) t = 0;
        if (t > 1) t = 1;
        int n = (int)std::ceil(na + dn * t - 0.5);
        VertexValues p;
        p.r = va.r + (vb2.r - va.r) * t;
        p.g = va.g + (vb2.g - va.g) * t;
        p.b = va.b + (vb2.b - va.b) * t;
        p.a = va.a + (vb2.a - va.a) * t;
        p.u = va.u + (vb2.u - va.u) * t;
        p.v = va.v + (vb2.v - va.v) * t;
        p.z = va.z + (vb2.z - va.z) * t;
        Attr a = PointAttr(p, bias);
        if (xMajor)
            Plot(c, m, n, a);
        else
            Plot(c, n, m, a);
        if (m == m1) break;
    }
}

// Bad coordinates are handled as in DrawLine: NaN or a position beyond the limit draws nothing.
static void DrawPoint(const Ctx& c, const RasterVertex* p)
{
    if (!(p->x == p->x && p->y == p->y)) return;
    if (std::fabs(p->x) > COORD_LIMIT || std::fabs(p->y) > COORD_LIMIT) return;
    double ub = c.useTex && p->u == p->u ? std::floor((double)p->u) : 0.0;
    double vb = c.useTex && p->v == p->v ? std::floor((double)p->v) : 0.0;
    if (ub > 1.0e9 || ub < -1.0e9) ub = 0;
    if (vb > 1.0e9 || vb < -1.0e9) vb = 0;
    VertexValues va;
    GetVertexValues(c, p, ub, vb, &va);
    Attr a = PointAttr(va, c.useTex == 2 ? -0.5 : 0.0);
    Plot(c, (int)std::ceil((double)p->x - 0.5), (int)std::ceil((double)p->y - 0.5), a);
}

// ---------------------------------------------------------------------------------------------
// Worker threads: a draw call's triangles are drawn by every thread, each on its own bands of rows,
// and the call returns when all are done (so calls stay in order).

constexpr int MAX_THREADS = 32;

// Holds one call at a time, so draw calls must not overlap. The plain fields are written before
// generation goes up and read by workers after they see it change; pending tells the caller when
// the workers have finished.
struct Pool {
    std::mutex lock;
    std::condition_variable wake;
    std::atomic<u32> generation{ 0 };
    std::atomic<int> pending{ 0 };
    int started = 0;
    // The current call.
    const Ctx* ctx = nullptr;
    // Borrowed from the caller of the draw, and valid because DrawParallel waits before it
    // returns.
    const RasterVertex* v = nullptr;
    int count = 0, bands = 0;
};

// Never destroyed: the workers may still wait on it while the process exits.
static Pool& gPool = *new Pool;
static int gThreads;   // 0: automatic

// The context is taken by value because each thread writes its own band number into it. One or two
// vertices left over at the end are ignored.
static void DrawBand(Ctx c, int band, int bands, const RasterVertex* v, int count)
{
    c.band = band;
    c.bands = bands;
    for (int i = 0; i + 3 <= count; i += 3) DrawTriangle(c, &v[i], &v[i + 1], &v[i + 2]);
}

static void WorkerMain(int index)
{
    u32 seen = 0;
    for (;;) {
        // Calls come in bursts: spin a little before sleeping.
        u32 g = gPool.generation.load(std::memory_order_acquire);
        // Waking a sleeping thread costs more than a short wait, so the lock is touched only after
        // 20000 fruitless looks.
        for (int spin = 0; g == seen && spin < 20000; spin++) {
#if RASTER_SSE2
            _mm_pause();
#endif
            g = gPool.generation.load(std::memory_order_acquire);
        }
        if (g == seen) {
            std::unique_lock<std::mutex> hold(gPool.lock);
            // The condition is checked under the same lock that generation is raised under, so a
            // call cannot slip in between the check and the sleep.
            gPool.wake.wait(hold, [&] { return gPool.generation.load(std::memory_order_acquire) != seen; });
            g = gPool.generation.load(std::memory_order_acquire);
        }
        seen = g;
        // A call may use fewer bands than there are workers. Those left over draw nothing but
        // still count down below.
        if (index < gPool.bands) DrawBand(*gPool.ctx, index, gPool.bands, gPool.v, gPool.count);
        // The release half makes this worker's pixels visible to the caller once it reads the
        // lowered count.
        gPool.pending.fetch_sub(1, std::memory_order_acq_rel);
    }
}

static int Processors()
{
    // The library returns 0 when it cannot tell, which is taken as one processor.
    unsigned n = std::thread::hardware_concurrency();
    return n < 1 ? 1 : n > MAX_THREADS ? MAX_THREADS : (int)n;
}

int raster_SetSpecialLoops(int on)
{
    // Remembered contexts need no clearing, because MemoFits compares this setting.
    gRasterSpecialLoops = on ? 1 : 0;
    return gRasterSpecialLoops;
}

int raster_SetThreads(int n)
{
    // Zero or less goes back to the automatic choice, and 0 is returned for it.
    gThreads = n < 0 ? 0 : n > MAX_THREADS ? MAX_THREADS : n;
    return gThreads;
}

int raster_ThreadsFor(const RasterTarget* target)
{
    // A fixed count applies to every target, even a null one. Otherwise both sides must reach 1024
    // x 768 before more than one thread is used, so 2000 x 700 gets one.
    if (gThreads) return gThreads;
    if (!target || target->width < 1024 || target->height < 768) return 1;
    return Processors();
}

// The calling thread draws band 0 itself and workers take the rest. It must not return early,
// since the workers read the caller's context and vertices by pointer.
static void DrawParallel(const Ctx& c, int bands, const RasterVertex* v, int count)
{
    // Workers are started once and live as long as the process (they sleep when idle).
    while (gPool.started < bands - 1) {
        std::thread(WorkerMain, gPool.started + 1).detach();
        gPool.started++;
    }
    gPool.ctx = &c;
    gPool.v = v;
    gPool.count = count;
    gPool.bands = bands;
    // Counts all started workers, not just those with a band. Relaxed order is enough because
    // raising generation publishes it together with the fields above.
    gPool.pending.store(gPool.started, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> hold(gPool.lock);
        // Raised under the lock so that a worker about to sleep either sees the new value or is
        // already waiting for the notification.
        gPool.generation.fetch_add(1, std::memory_order_acq_rel);
    }
    gPool.wake.notify_all();
    DrawBand(c, 0, bands, v, count);
    while (gPool.pending.load(std::memory_order_acquire) > 0) {
#if RASTER_SSE2
        _mm_pause();
#endif
    }
}

// Asks for the memory rows of a small triangle (the next one drawn) while this one is drawn: small
// triangles land anywhere on the target, where the processor cannot guess the next rows.
static void PrefetchTriangle(const Ctx& c, const RasterVertex* v)
{
    // Takes the bounding box straight from the unsnapped corners; being a little off costs only a
    // wasted or missed hint, never a pixel.
    float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (int k = 1; k < 3; k++) {
        x0 = v[k].x < x0 ? v[k].x : x0;
        x1 = v[k].x > x1 ? v[k].x : x1;
        y0 = v[k].y < y0 ? v[k].y : y0;
        y1 = v[k].y > y1 ? v[k].y : y1;
    }
    if (!(x1 - x0 <= 32.0f && y1 - y0 <= 32.0f)) return;   // also NaN
    int l = (int)x0, r = (int)x1 + 1, top = (int)y0, bottom = (int)y1 + 1;
    if (l < c.clipX0) l = c.clipX0;
    // r is the last column and is included, while bottom is one past the last row.
    if (r > c.clipX1 - 1) r = c.clipX1 - 1;
    if (top < c.clipY0) top = c.clipY0;
    if (bottom > c.clipY1) bottom = c.clipY1;
    if (l > r) return;
    const int bpp = c.format == rtg_XRGB8888 ? 4 : 2;
    for (int y = top; y < bottom; y++) {
        const u8* row = c.pixels + (ptrdiff_t)y * c.pitch;
        // Only the two ends of the row are asked for, as a row of 32 pixels is at most about 128
        // bytes.
        __builtin_prefetch(row + l * bpp, 1);
        __builtin_prefetch(row + r * bpp, 1);
        if (c.zm) {
            const u8* zrow = c.depth + (ptrdiff_t)y * c.depthPitch;
            __builtin_prefetch(zrow + l * 2, 1);
            __builtin_prefetch(zrow + r * 2, 1);
        }
    }
}

void raster_DrawTriangles(const RasterTarget* target, const RasterState* state, const RasterTexture* texture,
                          const RasterVertex* v, int count)
{
    Ctx c;
    if (!v || count < 3 || !FindCtx(&c, target, state, texture)) return;
    // Wireframes stay on one thread: DrawLine takes no notice of bands, so every thread would draw
    // every line.
    int wire = state->fill == rfm_WIREFRAME;
    if (!wire) {
        int bands = raster_ThreadsFor(target);
        int rows = c.clipY1 - c.clipY0;
        // Each thread must have at least one full band. A clip lower than two bands is drawn here
        // without the workers.
        if (bands > rows / BAND_ROWS) bands = rows / BAND_ROWS;
        if (bands > 1) {
            DrawParallel(c, bands, v, count);
            return;
        }
    }
    for (int i = 0; i + 3 <= count; i += 3) {
        // Looks one triangle ahead, and only if that one is complete.
        if (i + 6 <= count) PrefetchTriangle(c, &v[i + 3]);
        if (wire) {
            // Lines include both ends, so two edges meet on a corner pixel and a blended wireframe
            // blends it twice.
            DrawLine(c, &v[i], &v[i + 1]);
            DrawLine(c, &v[i + 1], &v[i + 2]);
            DrawLine(c, &v[i + 2], &v[i]);
        } else {
            DrawTriangle(c, &v[i], &v[i + 1], &v[i + 2]);
        }
    }
}

void raster_DrawLines(const RasterTarget* target, const RasterState* state, const RasterTexture* texture,
                      const RasterVertex* v, int count)
{
    Ctx c;
    if (!v || count < 2 || !FindCtx(&c, target, state, texture)) return;
    // Vertices are taken in separate pairs, not as a strip; an odd one at the end is ignored.
    for (int i = 0; i + 2 <= count; i += 2) DrawLine(c, &v[i], &v[i + 1]);
}

void raster_DrawPoints(const RasterTarget* target, const RasterState* state, const RasterTexture* texture,
                       const RasterVertex* v, int count)
{
    Ctx c;
    if (!v || count < 1 || !FindCtx(&c, target, state, texture)) return;
    // Points are drawn in array order on the calling thread, so with blending or depth the later
    // ones come on top of the earlier.
    for (int i = 0; i < count; i++) DrawPoint(c, &v[i]);
}
