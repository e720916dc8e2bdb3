// Pixel tests of the software rasterizer against hand-computed values.
#include "compat/raster/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Owns the pixels and depths that its target points to. The target keeps raw pointers into the
// vectors, so they must not be resized, and a copied Surface would still draw into the first one.
// Either px32 or px16 is filled, as the format asks.
struct Surface {
    int width, height, format;
    std::vector<u32> px32;
    std::vector<u16> px16;
    std::vector<u16> depth;
    RasterTarget target;

    // The fill is stored raw, without conversion: on a 16-bit surface 0x123456 becomes 0x3456.
    // Callers who want a real colour there pass it through as565.
    Surface(int w, int h, int fmt, int withDepth, u32 fill = 0) : width(w), height(h), format(fmt)
    {
        target = RasterTarget{};
        if (fmt == rtg_XRGB8888) {
            px32.assign((size_t)w * h, fill);
            target.pixels = px32.data();
            target.pitch = w * 4;
        } else {
            px16.assign((size_t)w * h, (u16)fill);
            target.pixels = px16.data();
            target.pitch = w * 2;
        }
        target.width = w;
        target.height = h;
        target.format = fmt;
        if (withDepth) {
            // 0xFFFF is the farthest depth, so a first draw passes a less-or-equal test at any z.
            depth.assign((size_t)w * h, 0xFFFF);
            target.depth = depth.data();
            target.depthPitch = w * 2;
        }
    }
    // The pixel as 0xRRGGBB (a 16-bit pixel is returned raw).
    u32 at(int x, int y) const
    {
        // The top byte of a 32-bit pixel is masked off because the rasterizer may leave the alpha
        // there; a test that wants to see it reads px32 itself.
        if (format == rtg_XRGB8888) return px32[(size_t)y * width + x] & 0xFFFFFF;
        return px16[(size_t)y * width + x];
    }
    // Valid just for a surface made with depth, since the vector is empty otherwise.
    u16 z(int x, int y) const { return depth[(size_t)y * width + x]; }
};

RasterVertex vtx(float x, float y, u32 colour, float u = 0, float v = 0, float z = 0)
{
    return RasterVertex{ x, y, z, 1.0f, colour, u, v };
}

// Two triangles covering [x0, x1) x [y0, y1) with u/v from (u0, v0) to (u1, v1).
std::vector<RasterVertex> quad(float x0, float y0, float x1, float y1, u32 colour, float u0 = 0, float v0 = 0,
                               float u1 = 1, float v1 = 1, float z = 0)
{
    // The corners run clockwise on the screen, and both triangles share the diagonal from a to c.
    RasterVertex a = vtx(x0, y0, colour, u0, v0, z), b = vtx(x1, y0, colour, u1, v0, z);
    RasterVertex c = vtx(x1, y1, colour, u1, v1, z), d = vtx(x0, y1, colour, u0, v1, z);
    return { a, b, c, a, c, d };
}

// Starts from the default state, which multiplies texture and diffuse, and takes colour and alpha
// from the vertices instead, so that a draw needs no texture.
RasterState untextured(const Surface& s)
{
    RasterState st;
    raster_DefaultState(&st, &s.target);
    st.colorOp = rop_DIFFUSE;
    st.alphaOp = rop_DIFFUSE;
    return st;
}

// The last argument counts vertices, not triangles, and the same holds for lines and points.
void draw(const Surface& s, const RasterState& st, const RasterTexture* tex, const std::vector<RasterVertex>& v)
{
    raster_DrawTriangles(&s.target, &st, tex, v.data(), (int)v.size());
}

// The rasterizer keeps converted copies of textures and refills one when its stamp has changed.
// Taking each stamp from this counter makes sure that a new or altered texture is not mistaken for
// an earlier one.
u32 gStamp = 1;

// Texels live in the vector that suits the format and start at zero. A test that assigns a new
// list to a vector sets tex.texels again, since the assignment may move the storage.
struct Texture {
    std::vector<u32> texels32;
    std::vector<u16> texels16;
    RasterTexture tex;
    Texture(int w, int h, int fmt)
    {
        tex = RasterTexture{};
        tex.width = w;
        tex.height = h;
        tex.format = fmt;
        if (fmt == rtx_ARGB8888 || fmt == rtx_XRGB8888) {
            texels32.assign((size_t)w * h, 0);
            tex.texels = texels32.data();
            tex.pitch = w * 4;
        } else {
            texels16.assign((size_t)w * h, 0);
            tex.texels = texels16.data();
            tex.pitch = w * 2;
        }
        tex.stamp = gStamp++;
    }
    // The kept copy is found by the address of the texels, and a later texture may get the same
    // memory, so the copy has to go before the vector is freed.
    ~Texture() { raster_ForgetTexture(tex.texels); }
};

// Divides by 255 and rounds to nearest without floating point. For 0x80 * 0x80 = 16384 the exact
// quotient is 64.25, and 33023 / 510 gives 64.
u32 div255(u32 x) { return (x * 2 + 255) / 510; }

// --------------------------------------------------------------------------------------------

struct TargetCase {
    const char* name;
    int format;
    int depth;   // with a Z-buffer and a passing test: the loops that test depth
};

// The cases with Z start from the farthest depth, so the test passes and the picture must be the
// same as without it.
const TargetCase kTargets[] = {
    { "32-bit", rtg_XRGB8888, 0 },
    { "32-bit with Z", rtg_XRGB8888, 1 },
    { "16-bit", rtg_RGB565, 0 },
    { "16-bit with Z", rtg_RGB565, 1 },
};

// Keeps the top 5, 6 and 5 bits and drops the rest without rounding: 0xFF8040 gives 31, 32 and 8,
// which is 0xFC08.
u32 as565(u32 rgb) { return (rgb >> 19 & 31) << 11 | (rgb >> 10 & 63) << 5 | (rgb >> 3 & 31); }

// Turns a wanted 0xRRGGBB colour into what Surface::at returns for this surface, where 16-bit
// pixels come back raw.
u32 expect(const Surface& s, u32 rgb) { return s.format == rtg_XRGB8888 ? rgb : as565(rgb); }

TEST(RasterTest, SpriteQuadMapsTexelsExactly)
{
    for (const TargetCase& tc : kTargets) {
        for (int filter : { rfl_POINT, rfl_LINEAR }) {
            SCOPED_TRACE(tc.name);
            SCOPED_TRACE(filter == rfl_POINT ? "point" : "bilinear");
            Surface s(40, 40, tc.format, tc.depth, 0x123456);
            Texture t(8, 8, rtx_ARGB8888);
            // All 64 texels differ, so a shift by a single texel in either direction shows.
            for (int i = 0; i < 64; i++)
                t.texels32[i] = 0xFF000000u | (u32)(i * 4) << 16 | (u32)(255 - i) << 8 | (u32)(i * 3);
            RasterState st;
            raster_DefaultState(&st, &s.target);
            st.colorOp = rop_TEXTURE;
            st.filter = filter;
            // Point sampling maps a quad on pixel centres; texel centres need the usual half-pixel shift.
            float o = filter == rfl_POINT ? 0.0f : -0.5f;
            // Eight pixels for eight texels. With the half-pixel shift, pixel 10 lies 0.5 from the
            // left edge at 9.5 and samples at texel position 0.5, the centre of texel 0, so
            // filtering has nothing to mix.
            draw(s, st, &t.tex, quad(10 + o, 20 + o, 18 + o, 28 + o, 0xFFFFFFFF));
            // The checked area reaches two pixels beyond the quad on each side, so a row or column
            // too many is found as well.
            for (int y = 18; y < 30; y++) {
                for (int x = 8; x < 20; x++) {
                    int inside = x >= 10 && x < 18 && y >= 20 && y < 28;
                    u32 want = inside ? t.texels32[(y - 20) * 8 + (x - 10)] & 0xFFFFFF : 0x123456;
                    // Outside the quad the surface still holds its raw fill, cut to 16 bits.
                    if (tc.format == rtg_RGB565) want = inside ? as565(want) : 0x3456;
                    ASSERT_EQ(s.at(x, y), want) << x << "," << y;
                }
            }
        }
    }
}

// Point sampling and bilinear filtering read copies of their own layout; drawing one texture both
// ways, in turn, keeps each exact.
TEST(RasterTest, PointAndBilinearDrawsOfOneTextureKeepTheirCopiesApart)
{
    Texture t(8, 8, rtx_ARGB8888);
    for (int i = 0; i < 64; i++) t.texels32[i] = 0xFF000000u | (u32)(i * 4) << 16 | (u32)(255 - i) << 8 | (u32)(i * 3);
    // raster_SetSimdLevel returns the level really in force, so the loop runs through those the
    // processor has and ends at the first one it cannot set.
    for (int level = 0; raster_SetSimdLevel(level) == level; level++) {
        // Each filter comes twice under one stamp, so the second time round the copies made
        // earlier are used again.
        for (int filter : { rfl_POINT, rfl_LINEAR, rfl_POINT, rfl_LINEAR }) {
            SCOPED_TRACE(filter == rfl_POINT ? "point" : "bilinear");
            Surface s(40, 40, rtg_XRGB8888, 0, 0x123456);
            RasterState st;
            raster_DefaultState(&st, &s.target);
            st.colorOp = rop_TEXTURE;
            st.filter = filter;
            float o = filter == rfl_POINT ? 0.0f : -0.5f;
            // The u coordinate runs to 2 over 16 pixels, so the texture repeats once and each copy
            // is also read across its edge.
            draw(s, st, &t.tex, quad(10 + o, 20 + o, 26 + o, 28 + o, 0xFFFFFFFF, 0, 0, 2, 1));
            for (int y = 20; y < 28; y++)
                for (int x = 10; x < 26; x++)
                    ASSERT_EQ(s.at(x, y), t.texels32[(y - 20) * 8 + (x - 10) % 8] & 0xFFFFFF)
                        << "level " << level << " at " << x << "," << y;
        }
    }
    // Asking for level 3 gives back the widest level the processor has, so that later tests do not
    // run at the one the loop ended on.
    raster_SetSimdLevel(3);
}

TEST(RasterTest, TextureCoordinatesWrap)
{
    Surface s(16, 4, rtg_XRGB8888, 0);
    Texture t(4, 1, rtx_XRGB8888);
    for (int i = 0; i < 4; i++) t.texels32[i] = (u32)(i + 1) * 0x10;
    RasterState st;
    raster_DefaultState(&st, &s.target);
    st.colorOp = rop_TEXTURE;
    // From -1 to 3 the quad spans four repeats of the four texels, one texel a pixel. Pixel 0
    // samples texel -4, which wraps to 0, so the negative side is covered too.
    draw(s, st, &t.tex, quad(0, 0, 16, 4, 0xFFFFFFFF, -1.0f, 0, 3.0f, 1));
    for (int x = 0; x < 16; x++) EXPECT_EQ(s.at(x, 1), (u32)(x % 4 + 1) * 0x10) << x;
}

TEST(RasterTest, BilinearHalfwayBetweenTexels)
{
    Surface s(2, 1, rtg_XRGB8888, 0);
    Texture t(2, 1, rtx_ARGB8888);
    t.texels32 = { 0xFF000000, 0xFFFF0000 };
    // Assigning the list may have moved the vector's storage, so the pointer is taken again.
    t.tex.texels = t.texels32.data();
    RasterState st;
    raster_DefaultState(&st, &s.target);
    st.colorOp = rop_TEXTURE;
    st.filter = rfl_LINEAR;
    draw(s, st, &t.tex, quad(0, 0, 2, 1, 0xFFFFFFFF));
    // Pixel 1 samples u * 2 = 1, half-way between the texel centres 0.5 and 1.5.
    EXPECT_EQ(s.at(1, 0), 0x7F0000u);
}

// The wanted colours follow from the two factors, channel by channel. For the alpha blend green is
// (64*128 + 64*127) / 255 = 64 and blue (32*128 + 128*127) / 255 = 79.8, rounded to 80; for
// ONE/ONE red is 255 + 32 and stays at 255.
struct BlendCase {
    const char* name;
    int blend;
    u32 want;
};

// Source 0x80FF4020 (alpha 128) over destination 0x204080.
const BlendCase kBlends[] = {
    { "ONE/ZERO", rbl_ONE_ZERO, 0xFF4020 },
    { "SRCALPHA/INVSRCALPHA", rbl_SRCALPHA_INVSRCALPHA, 0x904050 },   // (255*128+32*127)/255 = 143.9
    { "ONE/ONE", rbl_ONE_ONE, 0xFF80A0 },
    { "ZERO/INVSRCCOLOR", rbl_ZERO_INVSRCCOLOR, 0x003070 },   // 64*191/255 = 47.9, 128*223/255
    { "ZERO/SRCCOLOR", rbl_ZERO_SRCCOLOR, 0x201010 },         // 64*64/255 = 16.06
};

TEST(RasterTest, EachBlendPairMixesAsItsFormula)
{
    for (const BlendCase& bc : kBlends) {
        for (int depth : { 0, 1 }) {
            for (int textured : { 0, 1 }) {
                SCOPED_TRACE(bc.name);
                SCOPED_TRACE(depth ? "with Z" : "no Z");
                SCOPED_TRACE(textured ? "textured" : "diffuse");
                Surface s(12, 6, rtg_XRGB8888, depth, 0x204080);
                RasterState st = untextured(s);
                st.blend = bc.blend;
                Texture t(1, 1, rtx_ARGB8888);
                // Multiplying by opaque white leaves the diffuse colour as it is, so the textured
                // loops must reach the same results as the untextured ones.
                t.texels32[0] = 0xFFFFFFFF;
                if (textured) {
                    st.colorOp = rop_MODULATE;
                    st.alphaOp = rop_MODULATE;
                    st.filter = rfl_LINEAR;
                }
                draw(s, st, textured ? &t.tex : nullptr, quad(1, 1, 11, 5, 0x80FF4020));
                for (int x = 1; x < 11; x++) ASSERT_EQ(s.at(x, 2), bc.want) << x;
                // The columns beside the quad must keep the destination, as vector loops that work
                // on several pixels at once have to leave out those beyond the span.
                EXPECT_EQ(s.at(0, 2), 0x204080u);
                EXPECT_EQ(s.at(11, 2), 0x204080u);
            }
        }
    }
}

TEST(RasterTest, BlendOnSixteenBitTarget)
{
    // In 5-6-5 the destination is 4, 16 and 16. Repeating the top bits below gives 4*8 + 1 = 0x21,
    // 16*4 + 1 = 0x41 and 16*8 + 4 = 0x84, and the blend works on these widened values.
    Surface s(4, 4, rtg_RGB565, 0, as565(0x204080));
    RasterState st = untextured(s);
    st.blend = rbl_ONE_ONE;
    draw(s, st, nullptr, quad(0, 0, 4, 4, 0xFF102030));
    // 0x204080 read back as 0x214184 (bits replicated), plus 0x102030.
    EXPECT_EQ(s.at(1, 1), as565(0x3161B4));
}

TEST(RasterTest, ModulateMultipliesTextureByDiffuse)
{
    for (const TargetCase& tc : kTargets) {
        SCOPED_TRACE(tc.name);
        Surface s(8, 8, tc.format, tc.depth);
        Texture t(2, 2, rtx_ARGB8888);
        for (u32& p : t.texels32) p = 0xFF80FF40;
        // No operation is set here: the default state is the one under test.
        RasterState st;
        raster_DefaultState(&st, &s.target);
        draw(s, st, &t.tex, quad(0, 0, 8, 8, 0xFF8040FF));
        // All three channels come to 0x40: red from 64.25 and the other two exactly, since 0xFF
        // times a value divided by 255 is the value.
        u32 want = div255(0x80 * 0x80) << 16 | div255(0xFF * 0x40) << 8 | div255(0x40 * 0xFF);
        EXPECT_EQ(s.at(3, 3), expect(s, want));
    }
}

TEST(RasterTest, GouraudInterpolatesAcrossTheSpan)
{
    for (const TargetCase& tc : kTargets) {
        SCOPED_TRACE(tc.name);
        Surface s(256, 2, tc.format, tc.depth);
        RasterState st = untextured(s);
        // Red rises from 0 to 255 over 255 pixels, so pixel x must hold exactly x. The quad ends
        // at 255, which leaves the last column undrawn, and the checks stop at 254.
        std::vector<RasterVertex> v = {
            vtx(0, 0, 0xFF000000), vtx(255, 0, 0xFFFF0000), vtx(255, 2, 0xFFFF0000),
            vtx(0, 0, 0xFF000000), vtx(255, 2, 0xFFFF0000), vtx(0, 2, 0xFF000000),
        };
        draw(s, st, nullptr, v);
        for (int x : { 0, 1, 100, 200, 254 }) EXPECT_EQ(s.at(x, 1), expect(s, (u32)x << 16)) << x;
    }
}

struct AlphaRefCase {
    u32 alpha;
    int drawn;
};

// The values just below, at and just above the reference of 64, and the two ends of the range.
const AlphaRefCase kAlphaRefs[] = { { 63, 0 }, { 64, 1 }, { 65, 1 }, { 0, 0 }, { 255, 1 } };

TEST(RasterTest, AlphaTestKeepsAlphaAtOrAboveTheReference)
{
    for (const AlphaRefCase& ac : kAlphaRefs) {
        for (int textured : { 0, 1 }) {
            SCOPED_TRACE(ac.alpha);
            Surface s(4, 4, rtg_XRGB8888, 0);
            RasterState st = untextured(s);
            st.alphaTest = 1;
            st.alphaRef = 64;
            Texture t(1, 1, rtx_ARGB8888);
            // In the textured runs the tested alpha sits in the texel and the vertex alpha is
            // 0xFF; in the others the vertex carries it. Taking alpha from the wrong one would
            // draw the cases that must vanish. The colour comes from the vertices in both.
            t.texels32[0] = ac.alpha << 24 | 0xFFFFFF;
            if (textured) st.alphaOp = rop_TEXTURE;
            draw(s, st, &t.tex, quad(0, 0, 4, 4, (textured ? 0xFF000000u : ac.alpha << 24) | 0x00FF00));
            EXPECT_EQ(s.at(1, 1), ac.drawn ? 0x00FF00u : 0u);
        }
    }
}

TEST(RasterTest, AlphaTestAgainstReferenceOne)
{
    Surface s(4, 4, rtg_XRGB8888, 0);
    RasterState st = untextured(s);
    st.alphaTest = 1;
    st.alphaRef = 1;
    // The left half has alpha 0 and must vanish, the right half alpha 1 and must stay: at this
    // reference the test tells zero from everything else.
    draw(s, st, nullptr, quad(0, 0, 2, 4, 0x000000FF));
    draw(s, st, nullptr, quad(2, 0, 4, 4, 0x010000FF));
    EXPECT_EQ(s.at(0, 1), 0u);
    EXPECT_EQ(s.at(3, 1), 0xFFu);
}

TEST(RasterTest, ColourKeyDropsKeyedTexels)
{
    for (int keyOn : { 0, 1 }) {
        for (int filter : { rfl_POINT, rfl_LINEAR }) {
            for (const TargetCase& tc : kTargets) {
                SCOPED_TRACE(tc.name);
                // The background is blue in the target's own format, because the fill is stored
                // raw.
                Surface s(8, 2, tc.format, tc.depth, tc.format == rtg_RGB565 ? as565(0x0000FF) : 0x0000FF);
                Texture t(2, 1, rtx_RGB565);
                // Texel 0 is the key, magenta in 5-6-5, and texel 1 is green.
                t.texels16 = { 0xF81F, 0x07E0 };
                t.tex.texels = t.texels16.data();
                t.tex.hasColorKey = 1;
                t.tex.colorKey = 0xF81F;
                RasterState st;
                raster_DefaultState(&st, &s.target);
                st.colorOp = rop_TEXTURE;
                st.colorKey = keyOn;
                st.filter = filter;
                float o = filter == rfl_POINT ? 0.0f : -0.5f;
                // One pixel per texel, at the texel centres.
                draw(s, st, &t.tex, quad(o, 0, 2 + o, 2, 0xFFFFFFFF));
                EXPECT_EQ(s.at(0, 0), expect(s, keyOn ? 0x0000FFu : 0xFF00FFu));
                EXPECT_EQ(s.at(1, 0), expect(s, 0x00FF00u));
                if (tc.depth) {
                    // The vertices have z 0, so a drawn pixel stores 0, while a dropped one keeps
                    // the starting value.
                    EXPECT_EQ(s.z(0, 0), keyOn ? 0xFFFF : 0);   // dropped pixels keep their z
                }
            }
        }
    }
}

// Under bilinear filtering a key texel lends neither the key's colour nor black to its neighbours:
// with the colour key on, and for an alpha texture whose key texels are transparent (the alpha test
// then does the keying).
struct KeyBleedCase {
    const char* name;
    // Green and key are written in the texture's own format. In 1-5-5-5 the top bit is the alpha,
    // so 0x83E0 is opaque green and 0x7C1F transparent magenta.
    int format;
    u16 green, key;
    int colorKey, alphaOp, alphaTest;
};

const KeyBleedCase kKeyBleed[] = {
    { "colour key, 5-6-5", rtx_RGB565, 0x07E0, 0xF81F, 1, rop_TEXTURE, 0 },
    { "alpha texture under the alpha test, 1-5-5-5", rtx_ARGB1555, 0x83E0, 0x7C1F, 0, rop_TEXTURE, 1 },
};

TEST(RasterTest, BilinearNeverShowsTheKeyColour)
{
    for (const KeyBleedCase& kc : kKeyBleed) {
        SCOPED_TRACE(kc.name);
        for (int level = 0; raster_SetSimdLevel(level) == level; level++) {
            SCOPED_TRACE(level);
            // Texels green, green, key, key: each pixel below samples between two of them.
            for (float o : { -0.25f, 0.0f, 0.25f }) {
                // The blue background and the green texels are the two colours allowed in the
                // result; a mixture of them, a darker green or any red would mean the key had
                // leaked in.
                Surface s(4, 1, rtg_XRGB8888, 0, 0x000000FF);
                Texture t(4, 1, kc.format);
                t.texels16 = { kc.green, kc.green, kc.key, kc.key };
                t.tex.texels = t.texels16.data();
                // Both cases declare the key on the texture, but just the first draws with keying
                // switched on. The second relies on the alpha test.
                t.tex.hasColorKey = 1;
                t.tex.colorKey = kc.key;
                RasterState st;
                raster_DefaultState(&st, &s.target);
                st.colorOp = rop_MODULATE;
                st.alphaOp = kc.alphaOp;
                st.colorKey = kc.colorKey;
                st.alphaTest = kc.alphaTest;
                st.alphaRef = 64;
                st.filter = rfl_LINEAR;
                // At o = -0.25 pixel 0 samples texel position 0.25, which takes three quarters
                // from texel 0 and one quarter from the wrapped texel 3, a key. At o = 0.25 pixel
                // 2 samples 1.75, three quarters of green texel 1 and one quarter of key texel 2.
                draw(s, st, &t.tex, quad(o, 0, 4 + o, 1, 0xFFFFFFFF));
                for (int x = 0; x < 4; x++) {
                    u32 px = s.at(x, 0);
                    EXPECT_TRUE(px == 0x0000FF || px == 0x00FF00) << "pixel " << x << " " << std::hex << px;
                }
                // The pixel whose sample is three quarters green is drawn.
                if (o != 0.0f) {
                    EXPECT_EQ(s.at(o < 0 ? 0 : 2, 0), 0x00FF00u);
                }
            }
        }
        // The widest level is set again for the tests that follow.
        raster_SetSimdLevel(3);
    }
}

TEST(RasterTest, PalettisedTexture)
{
    Surface s(4, 1, rtg_XRGB8888, 0);
    std::vector<u8> idx = { 2, 0, 1, 2 };
    // Entries are 0xRRGGBB; the first three are set and the rest are zero.
    u32 pal[256] = { 0x112233, 0x445566, 0x778899 };
    RasterTexture t{};
    t.texels = idx.data();
    // One byte a texel, so the pitch equals the width.
    t.pitch = 4;
    t.width = 4;
    t.height = 1;
    t.format = rtx_PAL8;
    t.palette = pal;
    t.stamp = gStamp++;
    RasterState st;
    raster_DefaultState(&st, &s.target);
    st.colorOp = rop_TEXTURE;
    draw(s, st, &t, quad(0, 0, 4, 1, 0xFFFFFFFF));
    EXPECT_EQ(s.at(0, 0), 0x778899u);
    EXPECT_EQ(s.at(1, 0), 0x112233u);
    EXPECT_EQ(s.at(2, 0), 0x445566u);
    // This texture is built without the Texture helper, whose destructor would have dropped the
    // copy, so it has to be done by hand before the vector goes away.
    raster_ForgetTexture(idx.data());
}

TEST(RasterTest, TextureFormatsExpandToEightBits)
{
    struct FormatCase {
        int format;
        u16 texel;
        u32 argb;
    };
    // Short channels are widened by repeating their top bits, so full stays 0xFF. In 0x0410 green
    // is 32, giving 32*4 + 2 = 0x82, and blue is 16, giving 16*8 + 4 = 0x84; the digits of 0x8F31
    // are simply doubled. The single alpha bit becomes 0 or 0xFF.
    const FormatCase cases[] = {
        { rtx_RGB565, 0xF800, 0xFFFF0000 },   { rtx_RGB565, 0x0410, 0xFF008284 },
        { rtx_ARGB1555, 0x7C00, 0x00FF0000 }, { rtx_ARGB1555, 0x801F, 0xFF0000FF },
        { rtx_ARGB4444, 0x8F31, 0x88FF3311 },
    };
    for (const FormatCase& fc : cases) {
        SCOPED_TRACE(fc.texel);
        Surface s(2, 2, rtg_XRGB8888, 0);
        Texture t(1, 1, fc.format);
        t.texels16[0] = fc.texel;
        RasterState st;
        raster_DefaultState(&st, &s.target);
        st.colorOp = rop_TEXTURE;
        st.alphaOp = rop_TEXTURE;
        draw(s, st, &t.tex, quad(0, 0, 2, 2, 0xFFFFFFFF));
        // Read past at(), which masks off the top byte, because the alpha is part of what is
        // checked.
        EXPECT_EQ(s.px32[0], fc.argb);
    }
}

// Texture copies are converted eight texels at a time where the processor allows: every 16-bit value
// of every 16-bit format must come out as the scalar conversion gives it.
TEST(RasterTest, EverySixteenBitTexelConvertsAlikeAtEachSimdLevel)
{
    for (int format : { rtx_RGB565, rtx_ARGB1555, rtx_ARGB4444 }) {
        SCOPED_TRACE(format);
        // 256 x 256 texels are one for each 16-bit value, and value i lies in row i / 256, column
        // i % 256.
        Texture t(256, 256, format);
        for (int i = 0; i < 65536; i++) t.texels16[(size_t)i] = (u16)i;
        std::vector<u32> first;
        for (int level = 0; raster_SetSimdLevel(level) == level; level++) {
            Surface s(256, 256, rtg_XRGB8888, 0);
            RasterState st;
            raster_DefaultState(&st, &s.target);
            st.colorOp = rop_TEXTURE;
            st.alphaOp = rop_TEXTURE;
            t.tex.stamp = gStamp++;   // a fresh copy at each level
            // Shifted by half a pixel, each pixel samples the centre of its own texel, so the
            // surface becomes a table of converted colours indexed by the 16-bit value.
            draw(s, st, &t.tex, quad(-0.5f, -0.5f, 255.5f, 255.5f, 0xFFFFFFFF));
            if (level == 0)
                first = s.px32;
            else
                EXPECT_TRUE(s.px32 == first) << "level " << level;
        }
        raster_SetSimdLevel(3);
        ASSERT_EQ(first.size(), 65536u);
        // One value worked by hand, because agreement among the levels would not show an error
        // they share. 0xF800 is full red in 5-6-5; in 1-5-5-5 it is opaque with red 30, or 30*8 +
        // 7 = 0xF7; in 4-4-4-4 it has alpha 15 and red 8, or 0x88.
        EXPECT_EQ(first[0xF800], format == rtx_RGB565     ? 0xFFFF0000u
                                 : format == rtx_ARGB1555 ? 0xFFF70000u
                                                          : 0xFF880000u);
    }
}

// A texture whose texels change, in place or over more of the same memory, is drawn from its new
// texels: its copy is refilled, never drawn stale nor overrun.
TEST(RasterTest, ChangedTextureIsDrawnFromItsNewTexels)
{
    // Room for the largest step. The first two steps use 16 texels of it and the third all 64,
    // from the same address, so a copy sized for the first step would be too small for the last.
    std::vector<u32> texels(8 * 8);
    RasterTexture tex{};
    tex.texels = texels.data();
    tex.format = rtx_XRGB8888;
    const struct {
        int size;
        u32 colour;
    } steps[] = { { 4, 0x112233 }, { 4, 0x445566 }, { 8, 0x778899 } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.colour);
        std::fill(texels.begin(), texels.end(), step.colour);
        tex.width = tex.height = step.size;
        tex.pitch = step.size * 4;
        // The new stamp is what announces the change; address, format and, in the second step,
        // size are as before.
        tex.stamp = gStamp++;
        Surface s(8, 8, rtg_XRGB8888, 0);
        RasterState st;
        raster_DefaultState(&st, &s.target);
        st.colorOp = rop_TEXTURE;
        draw(s, st, &tex, quad(0, 0, 8, 8, 0xFFFFFFFF));
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) ASSERT_EQ(s.at(x, y), step.colour) << x << "," << y;
    }
    raster_ForgetTexture(texels.data());
}

// Calls taking turns in three states each draw in their own state, also once their contexts are
// remembered; a texture changed meanwhile is drawn from its new texels.
TEST(RasterTest, CallsTakingTurnsInSeveralStatesDrawEachInItsOwn)
{
    Texture a(4, 4, rtx_XRGB8888), b(4, 4, rtx_XRGB8888);
    std::fill(b.texels32.begin(), b.texels32.end(), 0x445566u);
    Surface s(8, 8, rtg_XRGB8888, 0);
    for (int round = 0; round < 3; round++) {
        // Texture a changes its colour and its stamp in the third round, after two rounds in which
        // its state could be remembered.
        const u32 colourA = round < 2 ? 0x112233u : 0x778899u;
        std::fill(a.texels32.begin(), a.texels32.end(), colourA);
        if (round == 2) a.tex.stamp = gStamp++;
        for (int turn = 0; turn < 3; turn++) {
            SCOPED_TRACE(round * 3 + turn);
            // Cleared each turn, as the picture of an earlier turn could otherwise pass for this
            // one.
            std::fill(s.px32.begin(), s.px32.end(), 0u);
            RasterState st;
            raster_DefaultState(&st, &s.target);
            st.colorOp = turn == 1 ? rop_DIFFUSE : rop_TEXTURE;
            st.filter = turn == 2 ? rfl_LINEAR : rfl_POINT;
            // The green vertex colour shows in turn 1 alone; the other two states take their
            // colour from the texture, so a mixed-up state is seen at once.
            draw(s, st, turn == 0 ? &a.tex : turn == 2 ? &b.tex : nullptr, quad(0, 0, 8, 8, 0xFF00AA00));
            const u32 want = turn == 0 ? colourA : turn == 1 ? 0x00AA00u : 0x445566u;
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 8; x++) ASSERT_EQ(s.at(x, y), want) << x << "," << y;
        }
    }
}

// Calls in one state reuse their context; dropping the texture's copy between two such calls makes the
// second draw from a new copy, not from the freed one.
TEST(RasterTest, ACallAfterItsTextureIsForgottenDrawsFromANewCopy)
{
    Texture t(4, 4, rtx_XRGB8888);
    std::fill(t.texels32.begin(), t.texels32.end(), 0x336699u);
    Surface s(8, 8, rtg_XRGB8888, 0);
    RasterState st;
    raster_DefaultState(&st, &s.target);
    st.colorOp = rop_TEXTURE;
    const std::vector<RasterVertex> v = quad(0, 0, 8, 8, 0xFFFFFFFF);
    for (int pass = 0; pass < 2; pass++) {
        SCOPED_TRACE(pass);
        std::fill(s.px32.begin(), s.px32.end(), 0u);
        draw(s, st, &t.tex, v);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) ASSERT_EQ(s.at(x, y), 0x336699u) << x << "," << y;
        // The stamp stays the same, so the missing copy is the one sign that the remembered
        // context cannot be used again.
        raster_ForgetTexture(t.tex.texels);
    }
}

TEST(RasterTest, ZAlwaysStillWritesDepth)
{
    Surface s(8, 8, rtg_XRGB8888, 1);
    // Depth 0 is the nearest value, so a less-or-equal test would reject the quad at 0.5 and just
    // the always function lets it through.
    std::fill(s.depth.begin(), s.depth.end(), 0);
    RasterState st = untextured(s);
    st.zFunc = rzf_ALWAYS;
    draw(s, st, nullptr, quad(0, 0, 8, 8, 0xFF00FF00, 0, 0, 1, 1, 0.5f));
    EXPECT_EQ(s.at(4, 4), 0x00FF00u);
    EXPECT_EQ(s.z(4, 4), 32768);   // 0.5 * 65535 rounded
}

// A quad at height z meets a buffer filled with stored. The drawn field says whether its colour
// appears, and after is the depth left behind. The conversion is z * 65535 rounded to nearest, so
// 0.25 gives 16383.75 and is stored as 16384.
struct DepthCase {
    const char* name;
    float z;
    u16 stored;
    int zFunc, zWrite;
    int drawn;
    u16 after;
};

const DepthCase kDepths[] = {
    { "nearer passes", 0.25f, 30000, rzf_LESSEQUAL, 1, 1, 16384 },
    { "equal passes", 30000.0f / 65535.0f, 30000, rzf_LESSEQUAL, 1, 1, 30000 },
    { "farther fails", 0.5f, 30000, rzf_LESSEQUAL, 1, 0, 30000 },
    { "no write keeps depth", 0.25f, 30000, rzf_LESSEQUAL, 0, 1, 30000 },
    { "above one clamps to far", 1.5f, 65535, rzf_LESSEQUAL, 1, 1, 65535 },
    { "below zero clamps to near", -0.5f, 0, rzf_LESSEQUAL, 1, 1, 0 },
    { "always over nearer", 0.75f, 100, rzf_ALWAYS, 1, 1, 49151 },   // 49151.25
};

TEST(RasterTest, DepthTestAndWrite)
{
    for (const DepthCase& dc : kDepths) {
        for (int fmt : { rtg_XRGB8888, rtg_RGB565 }) {
            SCOPED_TRACE(dc.name);
            Surface s(4, 4, fmt, 1);
            std::fill(s.depth.begin(), s.depth.end(), dc.stored);
            // The default state already has the depth test on for a target with a Z-buffer, so
            // just the function and the write flag are set.
            RasterState st = untextured(s);
            st.zFunc = dc.zFunc;
            st.zWrite = dc.zWrite;
            draw(s, st, nullptr, quad(0, 0, 4, 4, 0xFFFFFFFF, 0, 0, 1, 1, dc.z));
            EXPECT_EQ(s.at(2, 2), dc.drawn ? expect(s, 0xFFFFFF) : 0u);
            EXPECT_EQ(s.z(2, 2), dc.after);
        }
    }
}

TEST(RasterTest, DepthClampedPerPixel)
{
    // z runs from -1 at x = 0 to 2 at x = 30: clamped to 0 left of x = 10 and to 65535 right of x = 20.
    Surface s(30, 1, rtg_XRGB8888, 1);
    // Along the row z is x / 10 - 1, so pixel 15 has 0.5 and stores 32768. If the vertices were
    // clamped instead of the pixels, z would run from 0 to 1 and pixel 5 would hold about 10923
    // rather than 0.
    RasterState st = untextured(s);
    st.zFunc = rzf_ALWAYS;
    std::vector<RasterVertex> v = {
        vtx(0, 0, 0xFFFFFFFF, 0, 0, -1), vtx(30, 0, 0xFFFFFFFF, 0, 0, 2), vtx(30, 1, 0xFFFFFFFF, 0, 0, 2),
        vtx(0, 0, 0xFFFFFFFF, 0, 0, -1), vtx(30, 1, 0xFFFFFFFF, 0, 0, 2), vtx(0, 1, 0xFFFFFFFF, 0, 0, -1),
    };
    draw(s, st, nullptr, v);
    EXPECT_EQ(s.z(5, 0), 0);
    EXPECT_EQ(s.z(15, 0), 32768);
    EXPECT_EQ(s.z(25, 0), 65535);
}

// Every pixel of a mesh drawn additively with 1 must hold exactly 1: no gap, no double hit.
TEST(RasterTest, SharedEdgesAreFilledOnce)
{
    const int n = 6;
    const float x0 = 10.3f, y0 = 7.6f, step = 9.37f;
    RasterVertex grid[n + 1][n + 1];
    for (int j = 0; j <= n; j++) {
        for (int i = 0; i <= n; i++) {
            // Inner points are moved by up to 1.22 pixels across and 1.29 down, which makes the
            // shared edges run at many angles. Points on the border move just along it, so the
            // outline stays an exact rectangle that the check below can compute.
            float jx = (i > 0 && i < n) ? ((i * 7 + j * 3) % 5 - 2) * 0.61f : 0.0f;
            float jy = (j > 0 && j < n) ? ((i * 5 + j * 11) % 7 - 3) * 0.43f : 0.0f;
            grid[j][i] = vtx(x0 + i * step + jx, y0 + j * step + jy, 0xFF010101);
        }
    }
    std::vector<RasterVertex> v;
    for (int j = 0; j < n; j++) {
        for (int i = 0; i < n; i++) {
            const RasterVertex &a = grid[j][i], &b = grid[j][i + 1], &c = grid[j + 1][i + 1], &d = grid[j + 1][i];
            // Neighbouring cells are split along opposite diagonals, so that corners where many
            // triangles meet occur as well.
            if ((i + j) & 1)
                v.insert(v.end(), { a, b, c, a, c, d });
            else
                v.insert(v.end(), { b, c, d, b, d, a });
        }
    }
    for (const TargetCase& tc : kTargets) {
        SCOPED_TRACE(tc.name);
        // Adding 1 to a channel is less than one step of a 5-6-5 pixel and would be lost, so the
        // count works on 32-bit targets alone.
        if (tc.format != rtg_XRGB8888) continue;
        Surface s(80, 80, tc.format, tc.depth);
        RasterState st = untextured(s);
        st.blend = rbl_ONE_ONE;
        // Without depth writes the buffer stays at its farthest value, so the depth test cannot
        // hide a pixel that is hit twice.
        st.zWrite = 0;
        draw(s, st, nullptr, v);
        const float x1 = x0 + n * step, y1 = y0 + n * step;
        for (int y = 0; y < 80; y++) {
            for (int x = 0; x < 80; x++) {
                // Pixel centres lie on whole coordinates: the mesh runs from 10.3 to 66.52 across,
                // so columns 11 to 66 belong to it.
                int inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                ASSERT_EQ(s.at(x, y), inside ? 0x010101u : 0u) << x << "," << y;
            }
        }
    }
}

TEST(RasterTest, EdgesThroughPixelCentresFollowTheTopLeftRule)
{
    // A square on pixel centres split along its diagonal, both windings.
    Surface s(8, 8, rtg_XRGB8888, 0);
    RasterState st = untextured(s);
    st.blend = rbl_ONE_ONE;
    // The first triangle runs clockwise and the second the other way round. The left and top edges
    // at 1 own their pixels and those at 5 do not, so the square covers 1 to 4, and each pixel on
    // the diagonal belongs to one triangle.
    std::vector<RasterVertex> v = {
        vtx(1, 1, 0xFF010101), vtx(5, 1, 0xFF010101), vtx(5, 5, 0xFF010101),
        vtx(1, 1, 0xFF010101), vtx(1, 5, 0xFF010101), vtx(5, 5, 0xFF010101),
    };
    draw(s, st, nullptr, v);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            ASSERT_EQ(s.at(x, y), (x >= 1 && x < 5 && y >= 1 && y < 5) ? 0x010101u : 0u) << x << "," << y;
}

TEST(RasterTest, ViewportClipsTriangles)
{
    for (const TargetCase& tc : kTargets) {
        SCOPED_TRACE(tc.name);
        Surface s(32, 32, tc.format, tc.depth);
        RasterState st = untextured(s);
        st.clipX = 5;
        st.clipY = 6;
        st.clipW = 10;
        st.clipH = 8;
        // The triangle contains the whole surface, so what is visible is shaped by the viewport
        // alone: columns 5 to 14 and rows 6 to 13.
        std::vector<RasterVertex> v = { vtx(-100, -100, 0xFFFFFFFF), vtx(300, -50, 0xFFFFFFFF),
                                        vtx(-20, 400, 0xFFFFFFFF) };
        draw(s, st, nullptr, v);
        for (int y = 0; y < 32; y++) {
            for (int x = 0; x < 32; x++) {
                int inside = x >= 5 && x < 15 && y >= 6 && y < 14;
                ASSERT_EQ(s.at(x, y), inside ? expect(s, 0xFFFFFF) : 0u) << x << "," << y;
            }
        }
    }
}

// The pixels are those expected to light up, both ends included. For the shallow line y is x / 2,
// so x = 1 gives 0.5 and goes to row 0, and x = 3 gives 1.5 and goes to row 1.
struct LineCase {
    const char* name;
    float ax, ay, bx, by;
    int clipped;   // viewport x 1..9
    std::vector<std::pair<int, int>> pixels;
};

const LineCase kLines[] = {
    { "horizontal includes both ends", 2, 5, 6, 5, 0, { { 2, 5 }, { 3, 5 }, { 4, 5 }, { 5, 5 }, { 6, 5 } } },
    { "leftwards", 6, 5, 3, 5, 0, { { 6, 5 }, { 5, 5 }, { 4, 5 }, { 3, 5 } } },
    { "vertical", 3, 1, 3, 4, 0, { { 3, 1 }, { 3, 2 }, { 3, 3 }, { 3, 4 } } },
    { "diagonal", 0, 0, 3, 3, 0, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } } },
    { "shallow rounds halves up the screen", 0, 0, 4, 2, 0, { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 }, { 4, 2 } } },
    { "zero length is one pixel", 7, 7, 7, 7, 0, { { 7, 7 } } },
    { "far outside the viewport",
      -100000,
      3,
      100000,
      3,
      1,
      { { 1, 3 }, { 2, 3 }, { 3, 3 }, { 4, 3 }, { 5, 3 }, { 6, 3 }, { 7, 3 }, { 8, 3 }, { 9, 3 } } },
    { "clipped by the viewport",
      -5,
      9,
      30,
      9,
      1,
      { { 1, 9 }, { 2, 9 }, { 3, 9 }, { 4, 9 }, { 5, 9 }, { 6, 9 }, { 7, 9 }, { 8, 9 }, { 9, 9 } } },
};

TEST(RasterTest, LinesDrawOnePixelPerMajorStep)
{
    for (const LineCase& lc : kLines) {
        SCOPED_TRACE(lc.name);
        Surface s(12, 12, rtg_XRGB8888, 0);
        RasterState st = untextured(s);
        if (lc.clipped) {
            st.clipX = 1;
            st.clipW = 9;
        }
        std::vector<RasterVertex> v = { vtx(lc.ax, lc.ay, 0xFFFFFFFF), vtx(lc.bx, lc.by, 0xFFFFFFFF) };
        raster_DrawLines(&s.target, &st, nullptr, v.data(), 2);
        // The whole wanted picture is built and compared, so an extra pixel fails as surely as a
        // missing one.
        std::vector<u32> want((size_t)12 * 12, 0);
        for (auto [x, y] : lc.pixels) want[(size_t)y * 12 + x] = 0xFFFFFF;
        for (int y = 0; y < 12; y++)
            for (int x = 0; x < 12; x++) ASSERT_EQ(s.at(x, y), want[(size_t)y * 12 + x]) << x << "," << y;
    }
}

TEST(RasterTest, PointsCoverThePixelUnderThem)
{
    Surface s(8, 8, rtg_XRGB8888, 1);
    RasterState st = untextured(s);
    // Each point goes to the nearest pixel, with a half rounded down: 5.5 gives column 5, and
    // (6.6, 6.4) gives (7, 6). The third point lies left of the surface.
    std::vector<RasterVertex> v = {
        vtx(3, 4, 0xFFFF0000, 0, 0, 0.5f),
        vtx(5.5f, 1.49f, 0xFF00FF00),
        vtx(-1, 2, 0xFF0000FF),
        vtx(6.6f, 6.4f, 0xFF0000FF),
    };
    raster_DrawPoints(&s.target, &st, nullptr, v.data(), (int)v.size());
    EXPECT_EQ(s.at(3, 4), 0xFF0000u);
    EXPECT_EQ(s.z(3, 4), 32768);
    EXPECT_EQ(s.at(5, 1), 0x00FF00u);
    EXPECT_EQ(s.at(7, 6), 0x0000FFu);
    // Three lit pixels for four points: the one outside must not turn up elsewhere, for example at
    // the end of the row above.
    int lit = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) lit += s.at(x, y) != 0;
    EXPECT_EQ(lit, 3);
}

TEST(RasterTest, WireframeOutlinesTriangles)
{
    Surface s(12, 12, rtg_XRGB8888, 0);
    RasterState st = untextured(s);
    st.fill = rfm_WIREFRAME;
    // The long edge runs from (9, 1) to (1, 9), where x + y is 10. That puts (5, 5) on it and (3,
    // 3) in the interior.
    draw(s, st, nullptr, { vtx(1, 1, 0xFFFFFFFF), vtx(9, 1, 0xFFFFFFFF), vtx(1, 9, 0xFFFFFFFF) });
    EXPECT_EQ(s.at(1, 1), 0xFFFFFFu);
    EXPECT_EQ(s.at(5, 1), 0xFFFFFFu);
    EXPECT_EQ(s.at(1, 5), 0xFFFFFFu);
    EXPECT_EQ(s.at(5, 5), 0xFFFFFFu);   // on the diagonal
    EXPECT_EQ(s.at(3, 3), 0u);          // inside stays empty
}

TEST(RasterTest, DitherSpreadsLowBitsOverSixteenBitPixels)
{
    for (int dither : { 0, 1 }) {
        Surface s(4, 4, rtg_RGB565, 0);
        RasterState st = untextured(s);
        st.dither = dither;
        // One step of 5-bit red is 8, so red 4 is half a step: plain truncation gives 0
        // everywhere, and the dither pattern lifts half of the 16 pixels to 0x0800, which is red
        // 1.
        draw(s, st, nullptr, quad(0, 0, 4, 4, 0xFF040000));   // red 4: below one 5-bit step
        int raised = 0;
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++) raised += s.at(x, y) == 0x0800;
        EXPECT_EQ(raised, dither ? 8 : 0);
    }
}

TEST(RasterTest, DegenerateAndHugeTrianglesAreSafe)
{
    Surface s(16, 16, rtg_XRGB8888, 1);
    RasterState st = untextured(s);
    // Each group of three is a triangle. After the point and the line come coordinates of 1e30 and
    // then a NaN, which break a plain conversion to integers or an area used as a divisor.
    std::vector<RasterVertex> v = {
        vtx(1, 1, 0xFFFFFFFF),
        vtx(1, 1, 0xFFFFFFFF),
        vtx(1, 1, 0xFFFFFFFF),   // a point
        vtx(0, 0, 0xFFFFFFFF),
        vtx(8, 8, 0xFFFFFFFF),
        vtx(16, 16, 0xFFFFFFFF),   // a line
        vtx(1e30f, 0, 0xFF000000),
        vtx(0, -1e30f, 0xFFFFFFFF),
        vtx(0, 5, 0xFF00FF00, 0, 0, 1e30f),
        vtx(0.0f / 0.0f, 0, 0),
        vtx(4, 4, 0),
        vtx(8, 0, 0),
        vtx(3, 3, 0xFF000000),
        vtx(3.01f, 3, 0xFFFFFFFF),
        vtx(3, 13, 0xFF000000),   // a sliver
    };
    draw(s, st, nullptr, v);
    // Pixels are not compared: the test is passed when the draw returns.
    SUCCEED();
}

}   // namespace

// The SIMD loops and the worker threads must give exactly the scalar loops' pixels.
struct AgreeCase {
    const char* name;
    int colorOp, alphaOp, filter, blend;
    // The last seven numbers of a row are in this order, with the depth function meaningful just
    // where zEnable is 1.
    int format, zEnable, zFunc, zWrite, alphaTest, colorKey, dither;
};

// Together the rows combine each of the five blends with 32-bit or 16-bit targets, both filters
// and the depth, alpha, key and dither switches, since each combination may take a different path
// through the loops.
const AgreeCase kAgree[] = {
    { "bilinear modulate, alpha blend", rop_MODULATE, rop_MODULATE, rfl_LINEAR, rbl_SRCALPHA_INVSRCALPHA, rtg_XRGB8888,
      0, 0, 0, 0, 0, 0 },
    { "bilinear modulate, opaque", rop_MODULATE, rop_MODULATE, rfl_LINEAR, rbl_ONE_ZERO, rtg_XRGB8888, 0, 0, 0, 0, 0,
      0 },
    { "point modulate, additive", rop_MODULATE, rop_MODULATE, rfl_POINT, rbl_ONE_ONE, rtg_XRGB8888, 0, 0, 0, 0, 0, 0 },
    { "point modulate, alpha blend", rop_MODULATE, rop_MODULATE, rfl_POINT, rbl_SRCALPHA_INVSRCALPHA, rtg_XRGB8888, 0,
      0, 0, 0, 0, 0 },
    { "gouraud, alpha blend", rop_DIFFUSE, rop_DIFFUSE, rfl_POINT, rbl_SRCALPHA_INVSRCALPHA, rtg_XRGB8888, 0, 0, 0, 0,
      0, 0 },
    { "gouraud, opaque", rop_DIFFUSE, rop_DISABLE, rfl_POINT, rbl_ONE_ZERO, rtg_XRGB8888, 0, 0, 0, 0, 0, 0 },
    { "opaque alpha texture with Z", rop_MODULATE, rop_TEXTURE, rfl_LINEAR, rbl_ONE_ZERO, rtg_XRGB8888, 1,
      rzf_LESSEQUAL, 1, 1, 0, 0 },
    { "opaque keyed texture with Z, 16-bit", rop_MODULATE, rop_DISABLE, rfl_POINT, rbl_ONE_ZERO, rtg_RGB565, 1,
      rzf_LESSEQUAL, 1, 0, 1, 0 },
    { "keyed bilinear, dithered 16-bit", rop_MODULATE, rop_DIFFUSE, rfl_LINEAR, rbl_ONE_ZERO, rtg_RGB565, 1,
      rzf_LESSEQUAL, 1, 0, 1, 1 },
    { "semi alpha texture, Z without write", rop_MODULATE, rop_MODULATE, rfl_LINEAR, rbl_SRCALPHA_INVSRCALPHA,
      rtg_XRGB8888, 1, rzf_LESSEQUAL, 0, 1, 0, 0 },
    { "semi additive, 16-bit with Z", rop_MODULATE, rop_DIFFUSE, rfl_POINT, rbl_ONE_ONE, rtg_RGB565, 1, rzf_LESSEQUAL,
      0, 0, 0, 1 },
    { "subtractive", rop_MODULATE, rop_MODULATE, rfl_LINEAR, rbl_ZERO_INVSRCCOLOR, rtg_XRGB8888, 1, rzf_LESSEQUAL, 0, 0,
      0, 0 },
    { "multiplicative, 16-bit", rop_TEXTURE, rop_TEXTURE, rfl_POINT, rbl_ZERO_SRCCOLOR, rtg_RGB565, 0, 0, 0, 0, 0, 0 },
    { "untextured with Z always", rop_DIFFUSE, rop_DISABLE, rfl_POINT, rbl_ONE_ZERO, rtg_XRGB8888, 1, rzf_ALWAYS, 1, 0,
      0, 0 },
    { "untextured semi, 16-bit with Z", rop_DIFFUSE, rop_DIFFUSE, rfl_POINT, rbl_SRCALPHA_INVSRCALPHA, rtg_RGB565, 1,
      rzf_LESSEQUAL, 0, 0, 0, 1 },
};

// The case's state on surface s, alpha reference 100, the viewport inset on three sides.
RasterState agreeState(const Surface& s, const AgreeCase& ac)
{
    RasterState st;
    raster_DefaultState(&st, &s.target);
    st.colorOp = ac.colorOp;
    st.alphaOp = ac.alphaOp;
    st.filter = ac.filter;
    st.blend = ac.blend;
    st.zEnable = ac.zEnable;
    st.zFunc = ac.zFunc;
    st.zWrite = ac.zWrite;
    st.alphaTest = ac.alphaTest;
    st.alphaRef = 100;
    st.colorKey = ac.colorKey;
    st.dither = ac.dither;
    // On the 100 x 90 surface columns 3 to 99 and rows 1 to 86 remain. The odd start and the cut
    // at the bottom make spans begin and end away from the edges of the surface.
    st.clipX = 3;
    st.clipW = s.width - 3;   // to the right edge
    st.clipY = 1;
    st.clipH = s.height - 4;   // three rows short of the bottom
    return st;
}

TEST(RasterTest, SimdLoopsMatchScalarLoops)
{
    Texture t(32, 16, rtx_ARGB8888);
    // The multiplication scatters the bits, so neighbouring texels differ in all channels and in
    // alpha.
    for (int i = 0; i < 32 * 16; i++) t.texels32[(size_t)i] = (u32)(i * 2654435761u);
    t.tex.hasColorKey = 1;
    t.tex.colorKey = t.texels32[37];
    // Every third texel becomes the key, so keyed and drawn pixels are mixed within the groups the
    // vector loops handle at once.
    for (int i = 0; i < 32 * 16; i += 3) t.texels32[(size_t)i] = t.tex.colorKey;
    std::vector<RasterVertex> v;
    u32 seed = 12345;
    // A fixed seed and plain 32-bit arithmetic, so each run draws the same triangles and a failure
    // can be repeated. The result lies between 0 and 65535.
    auto rnd = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    for (int i = 0; i < 300; i++) {
        float cx = (float)(rnd() % 120) - 10, cy = (float)(rnd() % 90) - 10, r = (float)(rnd() % 40) + 0.3f;
        for (int k = 0; k < 3; k++) {
            // The corners lie a third of a turn apart, 2.0944 radians, on a circle around (cx,
            // cy), and each triangle is turned a little further than the one before. Centres up to
            // 10 pixels outside the surface make some of them clipped.
            float a = i * 0.37f + k * 2.0944f;
            float z = (float)(rnd() % 1100) / 1000.0f - 0.05f;   // a few outside 0..1
            v.push_back(vtx(cx + r * std::cos(a), cy + r * std::sin(a), (u32)rnd() << 16 | rnd(),
                            (float)(rnd() % 300) / 100.0f - 1.0f, (float)(rnd() % 300) / 100.0f - 1.0f, z));
        }
    }
    // Every SIMD level with one thread, and the widest level with 2 and 5 bands of rows.
    struct Run {
        int level, threads;
    };
    // Level 0 with one thread has to come first, as it fills the reference images that the other
    // runs are compared with.
    const Run runs[] = { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 3, 2 }, { 3, 5 } };
    for (const AgreeCase& ac : kAgree) {
        SCOPED_TRACE(ac.name);
        std::vector<u32> image0;
        std::vector<u16> image16, depth0;
        for (const Run& run : runs) {
            // The widest level the processor has stands in for one it lacks.
            raster_SetSimdLevel(run.level);
            raster_SetThreads(run.threads);
            Surface s(100, 90, ac.format, 1, 0x10203040);
            // The multiplied index gives a scattered depth pattern, so that within one span some
            // pixels pass the test and others fail.
            for (size_t i = 0; i < s.depth.size(); i++) s.depth[i] = (u16)(i * 977);
            draw(s, agreeState(s, ac), &t.tex, v);
            if (run.level == 0) {
                image0 = s.px32;
                image16 = s.px16;
                depth0 = s.depth;
                continue;
            }
            EXPECT_TRUE(s.px32 == image0) << "level " << run.level << ", threads " << run.threads;
            EXPECT_TRUE(s.px16 == image16) << "level " << run.level << ", threads " << run.threads;
            EXPECT_TRUE(s.depth == depth0) << "level " << run.level << ", threads " << run.threads;
        }
        // Level 3 and the automatic thread count 0 are set again for the next case and the tests
        // that follow.
        raster_SetSimdLevel(3);
        raster_SetThreads(0);
    }
}

TEST(RasterTest, WorkerThreadsOnlyFromTenTwentyFourBySevenSixtyEight)
{
    raster_SetThreads(0);
    // The second surface is one row short of the limit.
    Surface small(640, 480, rtg_XRGB8888, 0), wide(1024, 767, rtg_XRGB8888, 0);
    EXPECT_EQ(raster_ThreadsFor(&small.target), 1);
    EXPECT_EQ(raster_ThreadsFor(&wide.target), 1);
    Surface large(1024, 768, rtg_XRGB8888, 0);
    // No exact number can be asked for here, since a machine with one processor may well stay at
    // one thread.
    EXPECT_GE(raster_ThreadsFor(&large.target), 1);
    EXPECT_EQ(raster_SetThreads(3), 3);
    // A count set by hand holds for small targets too; the size limit belongs to the automatic
    // choice.
    EXPECT_EQ(raster_ThreadsFor(&small.target), 3);
    raster_SetThreads(0);
}

// At each SIMD level the fixed-state loops and the general ones (raster_SetSpecialLoops 1 and 0) give
// the same pixels and depths on a w x h target of the case's format, drawn by paint(target, state).
template <class Paint>
void expectSpecialAsGeneral(int w, int h, const AgreeCase& ac, Paint paint)
{
    // Starts at 1, since the scalar level 0 is already the reference in SimdLoopsMatchScalarLoops.
    for (int level = 1; raster_SetSimdLevel(level) == level; level++) {
        std::vector<u32> px32[2];
        std::vector<u16> px16[2], depth[2];
        for (int special = 0; special < 2; special++) {
            raster_SetSpecialLoops(special);
            // Both runs begin with a new surface of the same colour and the same scattered depths,
            // so any difference afterwards comes from the loops.
            Surface s(w, h, ac.format, 1, 0x10203040);
            for (size_t i = 0; i < s.depth.size(); i++) s.depth[i] = (u16)(i * 977);
            paint(s, agreeState(s, ac));
            px32[special] = s.px32;
            px16[special] = s.px16;
            depth[special] = s.depth;
        }
        EXPECT_TRUE(px32[0] == px32[1]) << "level " << level;
        EXPECT_TRUE(px16[0] == px16[1]) << "level " << level;
        EXPECT_TRUE(depth[0] == depth[1]) << "level " << level;
    }
    raster_SetSimdLevel(3);
    // The specialised loops are switched on again, as the other tests draw with them.
    raster_SetSpecialLoops(1);
}

// The loops specialised for one state give the general loops' pixels on random triangles of it.
struct SpecialCase {
    int flatRows;   // 1: the colours do not change along x (each triangle has a level edge of one colour)
    AgreeCase state;
};

const SpecialCase kSpecial[] = {
    { 1,
      { "flat, 16-bit dithered, Z always", rop_DIFFUSE, rop_DISABLE, rfl_POINT, rbl_ONE_ZERO, rtg_RGB565, 1, rzf_ALWAYS,
        1, 0, 0, 1 } },
    { 1,
      { "flat, 16-bit without Z", rop_DIFFUSE, rop_DIFFUSE, rfl_POINT, rbl_ONE_ZERO, rtg_RGB565, 0, 0, 0, 0, 0, 0 } },
    { 1,
      { "flat, 32-bit, alpha test", rop_DIFFUSE, rop_DIFFUSE, rfl_POINT, rbl_ONE_ZERO, rtg_XRGB8888, 0, 0, 0, 1, 0,
        0 } },
    { 1,
      { "flat, 32-bit, Z always", rop_DIFFUSE, rop_DIFFUSE, rfl_POINT, rbl_ONE_ZERO, rtg_XRGB8888, 1, rzf_ALWAYS, 1, 0,
        0, 0 } },
    { 0,
      { "terrain, dithered", rop_MODULATE, rop_DISABLE, rfl_LINEAR, rbl_ONE_ZERO, rtg_RGB565, 1, rzf_LESSEQUAL, 1, 0, 0,
        1 } },
    { 0,
      { "terrain, alpha test", rop_MODULATE, rop_TEXTURE, rfl_LINEAR, rbl_ONE_ZERO, rtg_RGB565, 1, rzf_LESSEQUAL, 1, 1,
        0, 1 } },
    { 0,
      { "terrain", rop_MODULATE, rop_MODULATE, rfl_LINEAR, rbl_ONE_ZERO, rtg_RGB565, 1, rzf_LESSEQUAL, 1, 0, 0, 0 } },
    { 0,
      { "terrain, alpha test without dither", rop_MODULATE, rop_TEXTURE, rfl_LINEAR, rbl_ONE_ZERO, rtg_RGB565, 1,
        rzf_LESSEQUAL, 1, 1, 0, 0 } },
    // Point sampling of one texel against the texel pairs the general loops read.
    { 0,
      { "point, alpha test, dithered 16-bit with Z", rop_MODULATE, rop_TEXTURE, rfl_POINT, rbl_ONE_ZERO, rtg_RGB565, 1,
        rzf_LESSEQUAL, 1, 1, 0, 1 } },
    { 0,
      { "point, colour key, alpha blend, Z without write", rop_MODULATE, rop_MODULATE, rfl_POINT,
        rbl_SRCALPHA_INVSRCALPHA, rtg_RGB565, 1, rzf_LESSEQUAL, 0, 0, 1, 0 } },
    { 0,
      { "point, additive, 32-bit", rop_MODULATE, rop_MODULATE, rfl_POINT, rbl_ONE_ONE, rtg_XRGB8888, 0, 0, 0, 0, 0,
        0 } },
};

TEST(RasterTest, SpecialisedLoopsMatchTheGeneralLoops)
{
    Texture t(64, 32, rtx_ARGB8888);
    for (int i = 0; i < 64 * 32; i++) t.texels32[(size_t)i] = (u32)(i * 2654435761u);
    t.tex.hasColorKey = 1;
    // The key is the value of one texel, then spread over every seventh, so keyed texels fall at
    // changing places in a row.
    t.tex.colorKey = t.texels32[5];
    for (int i = 0; i < 64 * 32; i += 7) t.texels32[(size_t)i] = t.tex.colorKey;
    u32 seed = 777;
    auto rnd = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    for (const SpecialCase& sc : kSpecial) {
        SCOPED_TRACE(sc.state.name);
        std::vector<RasterVertex> v;
        for (int i = 0; i < 400; i++) {
            // Triangles start up to 120 pixels left of the surface and may reach past its right
            // side, so long spans and clipped ones both occur on 260 columns.
            float x0 = (float)(rnd() % 340) - 120, y0 = (float)(rnd() % 110) - 10;
            // The height runs from -30 to 29, so the third corner may lie above or below the level
            // edge.
            float w = (float)(rnd() % 300) + 0.4f, h = (float)(rnd() % 60) - 30.0f;
            u32 top = (u32)rnd() << 16 | rnd(), apex = (u32)rnd() << 16 | rnd();
            auto z = [&]() { return (float)(rnd() % 1100) / 1000.0f - 0.05f; };   // a few outside 0..1
            auto uv = [&]() { return (float)(rnd() % 300) / 100.0f - 1.0f; };
            float ax = x0 + (float)(rnd() % 300) - 10;
            // Two corners at the same y with one colour leave no change of colour along x, which
            // is what the flat loops require. They share z as well, so the depth is constant along
            // a row too.
            u32 c1 = sc.flatRows ? top : (u32)rnd() << 16 | rnd();
            float za = z();
            v.push_back(vtx(x0, y0, top, uv(), uv(), za));
            v.push_back(vtx(x0 + w, y0, c1, uv(), uv(), sc.flatRows ? za : z()));
            v.push_back(vtx(ax, y0 + h, apex, uv(), uv(), z()));
        }
        // A state that takes its colour from the vertices is drawn without a texture.
        expectSpecialAsGeneral(260, 100, sc.state, [&](const Surface& s, const RasterState& st) {
            draw(s, st, sc.state.colorOp == rop_DIFFUSE ? nullptr : &t.tex, v);
        });
    }
}

// Lines through the vector loops give the scalar walk's pixels and depths on random lines of each
// state: steep and shallow, clipped by the viewport and the target, z partly outside 0..1.
const AgreeCase kLineStates[] = {
    { "the rain: additive, Z test without write, dithered 16-bit", rop_DIFFUSE, rop_DIFFUSE, rfl_POINT, rbl_ONE_ONE,
      rtg_RGB565, 1, rzf_LESSEQUAL, 0, 0, 0, 1 },
    { "alpha blend, Z always, 32-bit", rop_DIFFUSE, rop_DIFFUSE, rfl_POINT, rbl_SRCALPHA_INVSRCALPHA, rtg_XRGB8888, 1,
      rzf_ALWAYS, 1, 0, 0, 0 },
    { "opaque, Z test and write, alpha test, 16-bit", rop_DIFFUSE, rop_DIFFUSE, rfl_POINT, rbl_ONE_ZERO, rtg_RGB565, 1,
      rzf_LESSEQUAL, 1, 1, 0, 0 },
    { "subtractive, no Z, 32-bit", rop_DIFFUSE, rop_DISABLE, rfl_POINT, rbl_ZERO_INVSRCCOLOR, rtg_XRGB8888, 0, 0, 0, 0,
      0, 0 },
    { "multiplicative, dithered 16-bit", rop_DISABLE, rop_DIFFUSE, rfl_POINT, rbl_ZERO_SRCCOLOR, rtg_RGB565, 1,
      rzf_LESSEQUAL, 1, 0, 0, 1 },
};

TEST(RasterTest, VectorLinesMatchTheScalarWalk)
{
    u32 seed = 4242;
    auto rnd = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    std::vector<RasterVertex> v;
    // The starts reach 20 pixels beyond the 100 x 90 surface and the angles go all the way round,
    // so lines of both main directions, drawn either way, are cut at each side. Lengths go from 0
    // to 89.9.
    for (int i = 0; i < 600; i++) {
        const float x = (float)(rnd() % 1400) / 10.0f - 20, y = (float)(rnd() % 1200) / 10.0f - 15;
        const float len = (float)(rnd() % 900) / 10.0f, a = (float)(rnd() % 628) / 100.0f;
        auto z = [&]() { return (float)(rnd() % 1100) / 1000.0f - 0.05f; };
        v.push_back(vtx(x, y, (u32)rnd() << 16 | rnd(), 0, 0, z()));
        v.push_back(vtx(x + len * std::cos(a), y + len * std::sin(a), (u32)rnd() << 16 | rnd(), 0, 0, z()));
    }
    for (const AgreeCase& lc : kLineStates) {
        SCOPED_TRACE(lc.name);
        expectSpecialAsGeneral(100, 90, lc, [&](const Surface& s, const RasterState& st) {
            // Four vertices make two lines, and the 1200 in the list divide evenly, so no call
            // reads past the end.
            for (size_t i = 0; i < v.size(); i += 4)   // two lines a call, as the rain is drawn
                raster_DrawLines(&s.target, &st, nullptr, &v[i], 4);
        });
    }
}
