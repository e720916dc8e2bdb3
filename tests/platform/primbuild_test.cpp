/*
 * Feeds hand-filled drawing packets to the primitive builders and compares the vertices they
 * append to the batch. SetUp fixes the global state the builders read, such as texture scale,
 * colour doubling, current depth and vertex alpha, so that each expected number can be worked out
 * by hand. A builder adds to the pending batch and V() points at its first vertex, so a test that
 * builds again flushes in between to find the new vertices at index 0. The vertices are read
 * before a flush, while the batch still counts them.
 */
#include "platform/primbuild.h"

#include <gtest/gtest.h>

#include "platform/device.h"
#include "platform/display.h"
#include "platform/drawlist.h"
#include "platform/renderstate.h"
#include "platform/texupload.h"
#include "render/prim.h"

namespace {

class PrimBuildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(dx_CreateVertexBuffer(64), 0);
        dx_SetDepthRange(1024);
        // Doubling stops at 255: 64 becomes 128, 127 becomes 254, and 128 and above become 255.
        for (int i = 0; i < 256; i++) gColourDouble[i] = u8(i * 2 < 255 ? i * 2 : 255);
        gDxTextures.uvScale = 256.0f;
        // A tenth of a texel, so texel 16 ends up at 16.1 / 256.
        gDxTextures.uvBias = 0.1f / 256.0f;
        gDxDraw.depth = 0.5f;
        // The top byte is the alpha given to every vertex. A word of 0 tells the builders to take
        // the alpha from the packet instead.
        gDxDraw.vertexAlpha = 0xFF000000;
        gDxDevice.edgeAntiAlias = 0;
    }
    void TearDown() override { dx_FreeVertexBuffer(); }
    static TlVertex* V() { return gDxBatch.buffer; }
};

TEST_F(PrimBuildTest, GouraudTexturedQuadIsTwoTrianglesWithVertexAlpha)
{
    PrimGouraudTexQuad q{};
    q.p.code = prm_GOURAUD_TEX_QUAD | prm_SEMI | prm_RAW;
    q.p.flags = prf_VERTEXALPHA | prf_OWNDEPTH;
    q.p.r = 64, q.p.g = 128, q.p.b = 200;
    q.rgb1 = { 10, 0, 0, 0 };
    q.xy0 = { 1, 2 };
    q.xy1 = { 3, 4 };
    q.xy2 = { 5, 6 };
    q.xy3 = { 7, 8 };
    q.uv3 = { 255, 16 };
    for (int k = 0; k < 4; k++) {
        // Alphas 10, 20, 30, 40 and depths 0, 100, 200, 300 differ by corner, so a swapped corner
        // shows.
        q.alpha[k] = u16(10 * (k + 1));
        q.depth[k] = u16(100 * k);
    }
    gDxDraw.vertexAlpha = 0;   // blend_ALPHA: the packet's own alphas
    dx_DrawPolyGT4(&q.p);
    EXPECT_EQ(gDxBatch.triangles, 2);
    EXPECT_EQ(gDxBatch.freeCount, 64 - DX_BATCH_RESERVE - 6);
    // The x values name the corners: the first triangle takes 0, 1, 2 and the second 3, 1, 2.
    // Vertex 3 of the batch is therefore also corner 3 of the packet.
    const float xs[6] = { 1, 3, 5, 7, 3, 5 };
    for (int k = 0; k < 6; k++) EXPECT_EQ(V()[k].x, xs[k]) << k;
    // Red 64 doubles to 0x80, green 128 and blue 200 stop at 0xFF, and alpha 10 is 0x0A.
    EXPECT_EQ(V()[0].colour, 0x0A80FFFFu);   // doubled, raw ignored, alpha word 10
    EXPECT_EQ(V()[1].colour, 0x14140000u);
    EXPECT_EQ(V()[3].colour >> 24, 40u);
    EXPECT_FLOAT_EQ(V()[3].u, 255.1f / 256.0f);
    EXPECT_FLOAT_EQ(V()[3].v, 16.1f / 256.0f);
    EXPECT_FLOAT_EQ(V()[2].z, 200.0f / 2088.96f + gDxDepthRange.ownBias);
}

TEST_F(PrimBuildTest, WireQuadOutlinesZeroOneThreeTwo)
{
    PrimFlatQuad q{};
    q.p.code = prm_FLAT_QUAD;
    q.xy0 = { 0, 0 };
    q.xy1 = { 1, 0 };
    q.xy2 = { 2, 0 };
    q.xy3 = { 3, 0 };
    dx_DrawPolyF4Wire(&q.p);
    EXPECT_EQ(gDxBatch.lines, 4);
    // Each x is the number of its corner, so the pairs read 0-1, 1-3, 3-2, 2-0. Corners 2 and 3
    // lie across from each other in packet order, and joining 1 to 2 would draw a diagonal.
    const float xs[8] = { 0, 1, 1, 3, 3, 2, 2, 0 };
    for (int k = 0; k < 8; k++) EXPECT_EQ(V()[k].x, xs[k]) << k;
}

// rhw is written once, when the buffer is made: no builder may overwrite it.
TEST_F(PrimBuildTest, RectangleSpriteAndWireBuildersLeaveRhwAtOne)
{
    const struct {
        const char* name;
        void (*build)(Prim*);
        // Two triangles make 6 vertices, four separate lines make 8.
        int vertices;
    } cases[] = {
        { "tile", dx_DrawTile, 6 },
        { "tile wire", dx_DrawTileWire, 8 },
        { "sprite", dx_DrawSprite, 6 },
        { "sprite wire", dx_DrawSpriteWire, 8 },
        { "sprite 8", dx_DrawSprite8, 6 },
        { "sprite 8 wire", dx_DrawSprite8Wire, 8 },
        { "flat quad wire", dx_DrawPolyF4Wire, 8 },
        { "flat textured quad wire", dx_DrawPolyFT4Wire, 8 },
        { "gouraud quad wire", dx_DrawPolyG4Wire, 8 },
        { "gouraud textured quad wire", dx_DrawPolyGT4Wire, 8 },
    };
    for (const auto& c : cases) {
        // A new buffer for each case, so that a vertex spoiled by one builder can't be blamed on
        // the next.
        dx_FreeVertexBuffer();
        ASSERT_EQ(dx_CreateVertexBuffer(64), 0);
        // Raw zeroed bytes stand in for any of the packet types; the alignment is there for the
        // cast.
        alignas(4) u8 packet[80] = {};
        packet[16] = 4, packet[20] = 8, packet[22] = 8, packet[24] = 8, packet[26] = 8;
        c.build(reinterpret_cast<Prim*>(packet));
        for (int k = 0; k < c.vertices; k++) EXPECT_EQ(V()[k].rhw, 1.0f) << c.name << " " << k;
    }
}

TEST_F(PrimBuildTest, SpritesCoverTheirTexelsWithTheHalfPixelShift)
{
    PrimSprite s{};
    s.p.code = prm_SPRITE | prm_RAW;
    s.p.r = 10;
    s.p.flags = prf_OWNDEPTH;   // has no own depths: the current depth stays
    s.xy = { 10, 20 };
    s.width = 16;
    s.height = 16;
    dx_DrawSprite(&s.p);
    // The left edge is 10 - 0.5 and the right edge 16 further on, at 25.5.
    EXPECT_EQ(V()[0].x, 9.5f);
    EXPECT_EQ(V()[3].x, 25.5f);
    EXPECT_EQ(V()[3].y, 35.5f);
    EXPECT_FLOAT_EQ(V()[0].u, 0.1f / 256.0f);
    // The far edge carries the bias twice, 16 + 0.2, where the near edge carries it once.
    EXPECT_FLOAT_EQ(V()[3].u, 16.2f / 256.0f);
    // The raw code makes the sprite white whatever its colour, unlike the quad above, where raw
    // had no effect.
    EXPECT_EQ(V()[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(V()[0].z, 0.5f);
    dx_FlushBatch();
    PrimSprite8 e{};
    e.p.code = prm_SPRITE8;
    e.p.r = 64;
    e.xy = { 10, 20 };
    dx_DrawSprite8(&e.p);
    // This sprite isn't shifted by half a pixel, and its size of 8 doesn't come from the packet.
    EXPECT_EQ(V()[0].x, 10.0f);
    EXPECT_EQ(V()[3].x, 18.0f);
    EXPECT_EQ(V()[0].colour, 0xFF800000u);
}

TEST_F(PrimBuildTest, SoftDotAddsThreeDimmerPointsWithoutEdgeAntiAlias)
{
    PrimDot d{};
    d.p.code = prm_DOT;
    d.p.flags = prf_SOFTDOT;
    d.p.r = 200, d.p.g = 100, d.p.b = 40;
    d.xy = { 5, 6 };
    dx_DrawDot(&d.p);
    ASSERT_EQ(gDxBatch.points, 4);
    // The first point has the full colour 200, 100, 40. The next one, a pixel right and down, has
    // half of it, and the last a quarter: 50, 25, 10.
    EXPECT_EQ(V()[0].colour, 0xFFC86428u);
    EXPECT_EQ(V()[1].x, 6.0f);
    EXPECT_EQ(V()[1].y, 7.0f);
    EXPECT_EQ(V()[1].colour, 0xFF643214u);
    EXPECT_EQ(V()[3].colour, 0xFF32190Au);
    dx_FlushBatch();
    gDxDevice.edgeAntiAlias = 1;
    dx_DrawDot(&d.p);
    EXPECT_EQ(gDxBatch.points, 1);
}

TEST_F(PrimBuildTest, ABuilderOfAnotherTypeDrawsThePendingBatchFirst)
{
    PrimLine l{};
    l.p.code = prm_LINE;
    dx_DrawLineF(&l.p);
    EXPECT_EQ(gDxBatch.lines, 1);
    PrimFlatTri t{};
    t.p.code = prm_FLAT_TRI;
    dx_DrawPolyF3(&t.p);
    // A batch holds one kind of primitive, so the line has been sent off and its vertices no
    // longer count against the free space.
    EXPECT_EQ(gDxBatch.lines, 0);
    EXPECT_EQ(gDxBatch.triangles, 1);
    EXPECT_EQ(gDxBatch.freeCount, 64 - DX_BATCH_RESERVE - 3);
}

// Every member of the family reads its fields where the packet layout puts them. Vertex k has
// position (10 + k, 20 + k), colour (30 + k, 40 + k, 50 + k), texel (60 + k, 70 + k), own depth
// 100 (k + 1) and own alpha 5 + k; the packet alpha is 99.
void Xy(PrimXY& p, int k) { p = { i16(10 + k), i16(20 + k) }; }
void Rgb(PrimRGB& c, int k) { c = { u8(30 + k), u8(40 + k), u8(50 + k), 0 }; }
void Uv(PrimUV& t, int k) { t = { u8(60 + k), u8(70 + k) }; }
// The packet types share no base, only the member name, so this is a template. Starting at 100
// keeps the first depth apart from an unset zero.
template <typename T>
void Depths(T& t, int n)
{
    for (int k = 0; k < n; k++) t.depth[k] = u16(100 * (k + 1));
}
template <typename T>
void Alphas(T& t, int n)
{
    for (int k = 0; k < n; k++) t.alpha[k] = u16(5 + k);
}

// This and the fillers below take raw bytes so that they all fit one function pointer in the
// table. They leave the common header to the test.
void FillF3(u8* b)
{
    auto& t = *reinterpret_cast<PrimFlatTri*>(b);
    Xy(t.xy0, 0), Xy(t.xy1, 1), Xy(t.xy2, 2), Depths(t, 3);
}
void FillFT3(u8* b)
{
    auto& t = *reinterpret_cast<PrimFlatTexTri*>(b);
    Xy(t.xy0, 0), Xy(t.xy1, 1), Xy(t.xy2, 2), Uv(t.uv0, 0), Uv(t.uv1, 1), Uv(t.uv2, 2), Depths(t, 3);
}
// There is no colour for vertex 0 here: the packet header holds it, and the test sets it to 30,
// 40, 50.
void FillG3(u8* b)
{
    auto& t = *reinterpret_cast<PrimGouraudTri*>(b);
    Xy(t.xy0, 0), Xy(t.xy1, 1), Xy(t.xy2, 2), Rgb(t.rgb1, 1), Rgb(t.rgb2, 2), Depths(t, 3);
}
// Only the gouraud textured packets carry an alpha for each vertex.
void FillGT3(u8* b)
{
    auto& t = *reinterpret_cast<PrimGouraudTexTri*>(b);
    Xy(t.xy0, 0), Xy(t.xy1, 1), Xy(t.xy2, 2), Rgb(t.rgb1, 1), Rgb(t.rgb2, 2);
    Uv(t.uv0, 0), Uv(t.uv1, 1), Uv(t.uv2, 2), Depths(t, 3), Alphas(t, 3);
}
void FillF4(u8* b)
{
    auto& t = *reinterpret_cast<PrimFlatQuad*>(b);
    Xy(t.xy0, 0), Xy(t.xy1, 1), Xy(t.xy2, 2), Xy(t.xy3, 3), Depths(t, 4);
}
void FillFT4(u8* b)
{
    auto& t = *reinterpret_cast<PrimFlatTexQuad*>(b);
    Xy(t.xy0, 0), Xy(t.xy1, 1), Xy(t.xy2, 2), Xy(t.xy3, 3);
    Uv(t.uv0, 0), Uv(t.uv1, 1), Uv(t.uv2, 2), Uv(t.uv3, 3), Depths(t, 4);
}
void FillG4(u8* b)
{
    auto& t = *reinterpret_cast<PrimGouraudQuad*>(b);
    Xy(t.xy0, 0), Xy(t.xy1, 1), Xy(t.xy2, 2), Xy(t.xy3, 3), Rgb(t.rgb1, 1), Rgb(t.rgb2, 2), Rgb(t.rgb3, 3);
    Depths(t, 4);
}
void FillGT4(u8* b)
{
    auto& t = *reinterpret_cast<PrimGouraudTexQuad*>(b);
    Xy(t.xy0, 0), Xy(t.xy1, 1), Xy(t.xy2, 2), Xy(t.xy3, 3), Rgb(t.rgb1, 1), Rgb(t.rgb2, 2), Rgb(t.rgb3, 3);
    Uv(t.uv0, 0), Uv(t.uv1, 1), Uv(t.uv2, 2), Uv(t.uv3, 3), Depths(t, 4), Alphas(t, 4);
}
void FillLineF(u8* b)
{
    auto& t = *reinterpret_cast<PrimLine*>(b);
    Xy(t.xy0, 0), Xy(t.xy1, 1), Depths(t, 2);
}
void FillLineG(u8* b)
{
    auto& t = *reinterpret_cast<PrimGouraudLine*>(b);
    Xy(t.xy0, 0), Xy(t.xy1, 1), Rgb(t.rgb1, 1), Depths(t, 2);
}

struct LayoutCase {
    const char* name;
    void (*build)(Prim*);
    void (*fill)(u8*);
    u8 code;
    int vertices;   // packet vertices
    // These choose the expected values: a colour for each vertex, texture coordinates with doubled
    // colour, and alphas of the packet's own.
    int gouraud, textured, ownAlpha;
};

const LayoutCase kLayouts[] = {
    { "flat triangle", dx_DrawPolyF3, FillF3, prm_FLAT_TRI, 3, 0, 0, 0 },
    { "flat textured triangle", dx_DrawPolyFT3, FillFT3, prm_FLAT_TEX_TRI, 3, 0, 1, 0 },
    { "gouraud triangle", dx_DrawPolyG3, FillG3, prm_GOURAUD_TRI, 3, 1, 0, 0 },
    { "gouraud textured triangle", dx_DrawPolyGT3, FillGT3, prm_GOURAUD_TEX_TRI, 3, 1, 1, 1 },
    { "flat quad", dx_DrawPolyF4, FillF4, prm_FLAT_QUAD, 4, 0, 0, 0 },
    { "flat textured quad", dx_DrawPolyFT4, FillFT4, prm_FLAT_TEX_QUAD, 4, 0, 1, 0 },
    { "gouraud quad", dx_DrawPolyG4, FillG4, prm_GOURAUD_QUAD, 4, 1, 0, 0 },
    { "gouraud textured quad", dx_DrawPolyGT4, FillGT4, prm_GOURAUD_TEX_QUAD, 4, 1, 1, 1 },
    { "line", dx_DrawLineF, FillLineF, prm_LINE, 2, 0, 0, 0 },
    { "gouraud line", dx_DrawLineG, FillLineG, prm_GOURAUD_LINE, 2, 1, 0, 0 },
};

TEST_F(PrimBuildTest, EveryBuilderReadsItsFieldsAtTheirOffsets)
{
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        // Word 0 selects the alphas in the packet; the other word must override them with 0x80 on
        // every vertex.
        for (u32 vertexAlpha : { 0u, 0x80000000u }) {
            SCOPED_TRACE(vertexAlpha);
            alignas(4) u8 buffer[80] = {};
            Prim* p = reinterpret_cast<Prim*>(buffer);
            p->code = c.code | prm_SEMI;
            p->flags = prf_OWNDEPTH | prf_VERTEXALPHA;
            p->alpha = 99;
            p->r = 30, p->g = 40, p->b = 50;
            c.fill(buffer);
            gDxDraw.vertexAlpha = vertexAlpha;
            c.build(p);
            // Quads write six vertices, but the first four are corners 0 to 3 in order, so
            // comparing by packet index works.
            for (int k = 0; k < c.vertices; k++) {
                SCOPED_TRACE(k);
                const TlVertex& v = V()[k];
                EXPECT_EQ(v.x, float(10 + k));
                EXPECT_EQ(v.y, float(20 + k));
                EXPECT_FLOAT_EQ(v.z, float(100 * (k + 1)) / 2088.96f + gDxDepthRange.ownBias);
                // Own alphas only for blend_ALPHA (vertex alpha word 0) on the gouraud textured codes.
                u32 alpha = vertexAlpha ? vertexAlpha >> 24 : c.ownAlpha ? u32(5 + k) : 99u;
                EXPECT_EQ(v.colour >> 24, alpha);
                // Flat packets repeat the header colour on every vertex.
                int j = c.gouraud ? k : 0;
                u32 rgb = u32(30 + j) << 16 | u32(40 + j) << 8 | u32(50 + j);
                // The largest component is 53, so doubling gives at most 106 and never reaches the
                // limit of 255.
                if (c.textured) rgb = u32(2 * (30 + j)) << 16 | u32(2 * (40 + j)) << 8 | u32(2 * (50 + j));
                EXPECT_EQ(v.colour & 0xFFFFFF, rgb);
                if (c.textured) {
                    EXPECT_FLOAT_EQ(v.u, (float(60 + k) + 0.1f) / 256.0f);
                    EXPECT_FLOAT_EQ(v.v, (float(70 + k) + 0.1f) / 256.0f);
                }
            }
            // Empties the batch so that the next build starts at V()[0] again.
            dx_FlushBatch();
        }
    }
}

}   // namespace
