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
    void SetUp() override {
        ASSERT_EQ(dx_CreateVertexBuffer(64), 0);
        dx_SetDepthRange(1024);
        for (int i = 0; i < 256; i++) gColourDouble[i] = u8(i * 2 < 255 ? i * 2 : 255);
        gDxTextures.uvScale = 256.0f;
        gDxTextures.uvBias = 0.1f / 256.0f;
        gDxDraw.depth = 0.5f;
        gDxDraw.vertexAlpha = 0xFF000000;
        gDxDevice.edgeAntiAlias = 0;
    }
    void TearDown() override { dx_FreeVertexBuffer(); }
    static TlVertex* V() { return gDxBatch.buffer; }
};

TEST_F(PrimBuildTest, GouraudTexturedQuadIsTwoTrianglesWithVertexAlpha) {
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
        q.alpha[k] = u16(10 * (k + 1));
        q.depth[k] = u16(100 * k);
    }
    gDxDraw.vertexAlpha = 0;        // blend_ALPHA: the packet's own alphas
    dx_DrawPolyGT4(&q.p);
    EXPECT_EQ(gDxBatch.triangles, 2);
    EXPECT_EQ(gDxBatch.freeCount, 64 - DX_BATCH_RESERVE - 6);
    const float xs[6] = { 1, 3, 5, 7, 3, 5 };
    for (int k = 0; k < 6; k++) EXPECT_EQ(V()[k].x, xs[k]) << k;
    EXPECT_EQ(V()[0].colour, 0x0A80FFFFu);      // doubled, raw ignored, alpha word 10
    EXPECT_EQ(V()[1].colour, 0x14140000u);
    EXPECT_EQ(V()[3].colour >> 24, 40u);
    EXPECT_FLOAT_EQ(V()[3].u, 255.1f / 256.0f);
    EXPECT_FLOAT_EQ(V()[3].v, 16.1f / 256.0f);
    EXPECT_FLOAT_EQ(V()[2].z, 200.0f / 2088.96f + gDxDepthRange.ownBias);
}

TEST_F(PrimBuildTest, WireQuadOutlinesZeroOneThreeTwo) {
    PrimFlatQuad q{};
    q.p.code = prm_FLAT_QUAD;
    q.xy0 = { 0, 0 };
    q.xy1 = { 1, 0 };
    q.xy2 = { 2, 0 };
    q.xy3 = { 3, 0 };
    dx_DrawPolyF4Wire(&q.p);
    EXPECT_EQ(gDxBatch.lines, 4);
    const float xs[8] = { 0, 1, 1, 3, 3, 2, 2, 0 };
    for (int k = 0; k < 8; k++) EXPECT_EQ(V()[k].x, xs[k]) << k;
}

TEST_F(PrimBuildTest, SpritesCoverTheirTexelsWithTheHalfPixelShift) {
    PrimSprite s{};
    s.p.code = prm_SPRITE | prm_RAW;
    s.p.r = 10;
    s.p.flags = prf_OWNDEPTH;       // has no own depths: the current depth stays
    s.xy = { 10, 20 };
    s.width = 16;
    s.height = 16;
    dx_DrawSprite(&s.p);
    EXPECT_EQ(V()[0].x, 9.5f);
    EXPECT_EQ(V()[3].x, 25.5f);
    EXPECT_EQ(V()[3].y, 35.5f);
    EXPECT_FLOAT_EQ(V()[0].u, 0.1f / 256.0f);
    EXPECT_FLOAT_EQ(V()[3].u, 16.2f / 256.0f);
    EXPECT_EQ(V()[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(V()[0].z, 0.5f);
    dx_FlushBatch();
    PrimSprite8 e{};
    e.p.code = prm_SPRITE8;
    e.p.r = 64;
    e.xy = { 10, 20 };
    dx_DrawSprite8(&e.p);
    EXPECT_EQ(V()[0].x, 10.0f);
    EXPECT_EQ(V()[3].x, 18.0f);
    EXPECT_EQ(V()[0].colour, 0xFF800000u);
}

TEST_F(PrimBuildTest, SoftDotAddsThreeDimmerPointsWithoutEdgeAntiAlias) {
    PrimDot d{};
    d.p.code = prm_DOT;
    d.p.flags = prf_SOFTDOT;
    d.p.r = 200, d.p.g = 100, d.p.b = 40;
    d.xy = { 5, 6 };
    dx_DrawDot(&d.p);
    ASSERT_EQ(gDxBatch.points, 4);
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

TEST_F(PrimBuildTest, ABuilderOfAnotherTypeDrawsThePendingBatchFirst) {
    PrimLine l{};
    l.p.code = prm_LINE;
    dx_DrawLineF(&l.p);
    EXPECT_EQ(gDxBatch.lines, 1);
    PrimFlatTri t{};
    t.p.code = prm_FLAT_TRI;
    dx_DrawPolyF3(&t.p);
    EXPECT_EQ(gDxBatch.lines, 0);
    EXPECT_EQ(gDxBatch.triangles, 1);
    EXPECT_EQ(gDxBatch.freeCount, 64 - DX_BATCH_RESERVE - 3);
}

}  // namespace
