/*
 * Tests the packet layer that the drawers share: packets are written into one linear space, linked
 * into numbered depth buckets, and read back as text. A writer fills a packet at gPrimWrite,
 * pushes it to a bucket and moves gPrimWrite on itself; pkd_DecodeBuckets then returns the packets
 * as lines in draw order, which the order and layout tests compare. The remaining tests call the
 * depth, area and fade arithmetic directly with values at its limits. The write pointer, drop
 * counter, scale factors and camera focus are globals, so the fixture sets up the packet state
 * again before a test runs.
 */
#include "render/prim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/transform.h"
#include "platform/renderstate.h"
#include "shell/landscape.h"
#include "tests/support/packet_decoder.h"
#include "world/camera.h"

namespace {

class PrimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two factors bring triangles and quads to the same scale, half the average depth:
        // three depths times 682 >> 12 is about their sum / 6, four depths times 512 >> 12 is
        // their sum / 8. The expected buckets below hold only for these values.
        gTransformUnit.ZSF3 = 682;
        gTransformUnit.ZSF4 = 512;
        ren_Init();
    }
    // A flat triangle with its first x as a tag, written and pushed as a drawer does.
    void PushTri(int bucket, i16 tag)
    {
        // ren_PrimAt only checks that the packet fits and returns its address. The pointer moves
        // at the end of this helper, so leaving that step out would make the next packet overwrite
        // this one while it is still linked in a bucket.
        Prim* p = ren_PrimAt(gPrimWrite, sizeof(PrimFlatTri));
        // A fatal assertion leaves only this helper, not the test that called it; the test goes on
        // and fails later on its line count.
        ASSERT_NE(p, nullptr);
        auto* t = reinterpret_cast<PrimFlatTri*>(p);
        *t = PrimFlatTri{};
        t->p.code = prm_FLAT_TRI;
        t->xy0 = { tag, 0 };
        ren_PushPrim(p, bucket);
        gPrimWrite += sizeof(PrimFlatTri);
    }
};

TEST_F(PrimTest, BucketsAreDrawnFarFirstAndLastPushedFirst)
{
    // The tags 1 and 3 share bucket 500, with another bucket's packet pushed between them. The
    // expected draw order is tag 4, 3, 1, 2: buckets from high to low, and within bucket 500 the
    // later push first. A drawer that needs one packet to act before another in the same bucket
    // must therefore push it second.
    PushTri(500, 1);
    PushTri(0, 2);
    PushTri(500, 3);
    PushTri(1023, 4);
    std::vector<std::string> lines = pkd_DecodeBuckets();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 14), "1023 FLAT_TRI ");
    EXPECT_NE(lines[0].find("xy=(4,0)"), std::string::npos);
    EXPECT_NE(lines[1].find("500 FLAT_TRI"), std::string::npos);
    EXPECT_NE(lines[1].find("xy=(3,0)"), std::string::npos);
    EXPECT_NE(lines[2].find("xy=(1,0)"), std::string::npos);
    // Compared from the start of the line, because a plain search for "0 FLAT_TRI" would also
    // match the end of "500 FLAT_TRI".
    EXPECT_EQ(lines[3].substr(0, 11), "0 FLAT_TRI ");
}

TEST_F(PrimTest, StartFrameWritesTheNextPacketAtTheStartOfTheSpace)
{
    PushTri(10, 1);
    PushTri(10, 2);
    EXPECT_EQ(gPrimWrite, gPrimSpace + 2 * sizeof(PrimFlatTri));
    ren_StartFrame();
    EXPECT_EQ(gPrimWrite, gPrimSpace);
    EXPECT_EQ(ren_PrimAt(gPrimWrite, 36), reinterpret_cast<Prim*>(gPrimSpace));
}

TEST_F(PrimTest, PacketsPastTheEndOfTheSpaceAreDroppedAndCounted)
{
    u8* end = gPrimSpace + PRIM_SPACE_SIZE;
    // A packet may end exactly at the end of the space: 76 bytes starting 76 before it still fit.
    // Starting 60 before it, the same packet would run 16 bytes over, so the call returns null and
    // counts a drop, as does one that starts at the end itself.
    EXPECT_NE(ren_PrimAt(end - 76, 76), nullptr);
    EXPECT_EQ(gPrimDropped, 0u);
    EXPECT_EQ(ren_PrimAt(end - 60, 76), nullptr);
    EXPECT_EQ(ren_PrimAt(end, 20), nullptr);
    EXPECT_EQ(gPrimDropped, 2u);
    ren_StartFrame();
    EXPECT_EQ(gPrimDropped, 0u);
}

// One row of depths and the bucket they must give. The fourth depth is used only when quad is set.
// Rows come in pairs around a limit: 306 x 682 >> 12 = 50 but 307 x 682 >> 12 = 51, and 6150 x 682
// >> 12 = 1023 but 6151 gives 1024. Numbers past 1023 are returned as they are, up to a cap of
// 4095, so the caller has to test the range before it pushes.
struct BucketCase {
    const char* name;
    i32 sz[4];
    int quad;
    i32 bucket;
};

// Terrain draws 51..1023, models 181..1023.
const BucketCase kBuckets[] = {
    { "terrain too near", { 100, 100, 106, 0 }, 0, 50 },
    { "terrain nearest", { 100, 100, 107, 0 }, 0, 51 },
    { "model too near", { 362, 362, 363, 0 }, 0, 180 },
    { "model nearest", { 362, 362, 364, 0 }, 0, 181 },
    { "farthest bucket", { 2050, 2050, 2050, 0 }, 0, 1023 },
    { "beyond the buckets", { 2050, 2050, 2051, 0 }, 0, 1024 },
    { "clamped", { 60000, 60000, 60000, 0 }, 0, 4095 },
    { "quad averages four", { 2000, 2000, 2000, 2000 }, 1, 1000 },
};

// Near the eye plane the projection leaves screen coordinates at the ends of their 16 bits.
TEST_F(PrimTest, ScreenAreaHoldsExtremeCoordinates)
{
    // The area is the cross product of b - a and c - a, twice the triangle's area, and its sign
    // tells the winding: (10,0) x (0,10) = 100, and swapping b and c gives -100. With corners at
    // the 16-bit ends the sides are 65535 long and the product, 4,294,836,225, is too large for a
    // signed 32-bit integer.
    struct Case {
        ScreenXY a, b, c;
        i64 area;
    } cases[] = {
        { { 0, 0 }, { 10, 0 }, { 0, 10 }, 100 },
        { { 0, 0 }, { 0, 10 }, { 10, 0 }, -100 },
        { { -32768, -32768 }, { 32767, -32768 }, { -32768, 32767 }, i64(65535) * 65535 },
        { { -32768, -32768 }, { -32768, 32767 }, { 32767, -32768 }, -i64(65535) * 65535 },
        { { 32767, 32767 }, { -32768, 32767 }, { 32767, -32768 }, i64(65535) * 65535 },
        { { 5, 5 }, { 5, 5 }, { 5, 5 }, 0 },
    };
    for (const Case& c : cases) EXPECT_EQ(ren_ScreenArea(c.a, c.b, c.c), c.area) << c.a.sx << "," << c.b.sx;
}

TEST_F(PrimTest, DepthsGiveTheBucketNumber)
{
    for (const BucketCase& c : kBuckets) {
        SCOPED_TRACE(c.name);
        i32 b = c.quad ? ren_QuadBucket(c.sz[0], c.sz[1], c.sz[2], c.sz[3]) : ren_TriBucket(c.sz[0], c.sz[1], c.sz[2]);
        EXPECT_EQ(b, c.bucket);
    }
    // Ties the table to the named limits that callers compare with: the row just outside a limit
    // must fail the comparison and the row just inside must pass.
    EXPECT_LT(ren_TriBucket(100, 100, 106), REN_TERRAIN_NEAR);
    EXPECT_GE(ren_TriBucket(362, 362, 364), REN_MODEL_NEAR);
    EXPECT_GT(ren_TriBucket(2050, 2050, 2051), REN_FAR);
}

// The packet's code and blend mode before the fade, the factor (4096 = unfaded), then the code,
// blend mode, alpha and colour expected after it. The colour starts at 200 in the test.
struct FadeCase {
    const char* name;
    u8 code;
    int blend;
    i32 factor;
    u8 code2;
    int blend2;
    u8 alpha;
    u8 colour;
};

// Two ways to fade: blend 1 scales the colours and keeps its mode, 200 x 2048 >> 12 = 100; the
// others switch to blend 3 and leave the colours alone. There an opaque packet gets alpha 2048 /
// 16 = 128, a packet that was already at half weight gets 64, and 4096 / 16 = 256 is held at 255
// to fit the byte. A factor of 5000 must not brighten 200.
const FadeCase kFades[] = {
    { "opaque becomes alpha", prm_FLAT_TEX_QUAD, 0, 2048, prm_FLAT_TEX_QUAD | prm_SEMI, 3, 128, 200 },
    { "additive darkens", prm_FLAT_TEX_QUAD | prm_SEMI, 1, 2048, prm_FLAT_TEX_QUAD | prm_SEMI, 1, 0, 100 },
    { "half becomes alpha at half weight", prm_FLAT_TEX_QUAD | prm_SEMI, 0, 2048, prm_FLAT_TEX_QUAD | prm_SEMI, 3, 64,
      200 },
    { "unfaded stays at full weight", prm_FLAT_TEX_QUAD, 0, 4096, prm_FLAT_TEX_QUAD | prm_SEMI, 3, 255, 200 },
    { "beyond unfaded leaves the colours", prm_FLAT_TEX_QUAD | prm_SEMI, 1, 5000, prm_FLAT_TEX_QUAD | prm_SEMI, 1, 0,
      200 },
};

TEST_F(PrimTest, FadeFollowsTheBlendMode)
{
    for (const FadeCase& c : kFades) {
        SCOPED_TRACE(c.name);
        PrimFlatTexQuad q{};
        q.p.code = c.code;
        q.p.r = q.p.g = q.p.b = 200;
        q.page = ren_PageWord(5, c.blend);
        ren_FadePrim(&q.p, c.factor);
        EXPECT_EQ(q.p.code, c.code2);
        EXPECT_EQ(q.page, ren_PageWord(5, c.blend2));
        EXPECT_EQ(q.p.alpha, c.alpha);
        EXPECT_EQ(q.p.r, c.colour);
        EXPECT_EQ(q.p.b, c.colour);
    }
}

TEST_F(PrimTest, GouraudFadesScaleEveryVertexColour)
{
    PrimGouraudTexQuad q{};
    q.p.code = prm_GOURAUD_TEX_QUAD | prm_SEMI;
    q.page = ren_PageWord(2, 1);
    q.p.r = 255;
    q.rgb1 = { 100, 0, 0, 0 };
    q.rgb2 = { 0, 40, 0, 0 };
    q.rgb3 = { 0, 0, 8, 0 };
    // A quarter of each colour, rounded down: 255 x 1024 >> 12 = 63, and 100, 40 and 8 become 25,
    // 10 and 2. A different channel is set in each vertex, so a vertex left out of the scaling
    // shows up.
    ren_FadeGouraudQuad(&q.p, 1024);
    EXPECT_EQ(q.p.r, 63);
    EXPECT_EQ(q.rgb1.r, 25);
    EXPECT_EQ(q.rgb2.g, 10);
    EXPECT_EQ(q.rgb3.b, 2);

    PrimGouraudTexTri t{};
    t.p.code = prm_GOURAUD_TEX_TRI;
    t.page = ren_PageWord(2, 0);
    ren_FadeGouraudTri(&t.p, 4000);
    EXPECT_EQ(t.p.code, prm_GOURAUD_TEX_TRI | prm_SEMI);
    EXPECT_EQ(t.page, ren_PageWord(2, 3));
    EXPECT_EQ(t.p.alpha, 250);
}

struct DistanceCase {
    i32 dx, dy, dz;
    i32 fade;
};

TEST_F(PrimTest, DistanceFadeFallsOverTwoCellsBeyondTheViewRange)
{
    gViewRange = 5 * 2048;
    gCameraFocus[0] = 1000;
    gCameraFocus[1] = 0;
    gCameraFocus[2] = -3000;
    // Built after gViewRange is set, since the rows read it. Up to the range the fade is 4096,
    // then it drops by one per unit: 2048 past it leaves 2048, 4096 past it leaves 0, and farther
    // points stay at 0 instead of going negative. The row with a height of 1 << 28 shows that only
    // x and z count.
    const DistanceCase cases[] = {
        { 0, 0, 0, 4096 },
        { gViewRange, 0, 0, 4096 },
        { 0, 0, -(gViewRange + 2048), 2048 },
        { gViewRange + 4096, 0, 100, 0 },
        { -(gViewRange + 90000), 0, 0, 0 },
        { 100, 1 << 28, 100, 4096 },
    };
    for (const DistanceCase& c : cases) {
        i32 pos[3] = { gCameraFocus[0] + c.dx, c.dy, gCameraFocus[2] + c.dz };
        EXPECT_EQ(ren_GetDistanceFade(pos), c.fade) << c.dx << "," << c.dz;
    }
}

TEST_F(PrimTest, PacketFieldsLieAtTheirOffsets)
{
    // Every field gets its own value, so two fields that overlap or swap places change the decoded
    // line. The packet is written straight at gPrimWrite, which SetUp has just reset.
    auto* q = reinterpret_cast<PrimGouraudTexQuad*>(gPrimWrite);
    *q = PrimGouraudTexQuad{};
    q->p.code = prm_GOURAUD_TEX_QUAD | prm_SEMI;
    q->p.flags = prf_OWNDEPTH | prf_VERTEXALPHA;
    q->p.alpha = 7;
    q->p.r = 1, q->p.g = 2, q->p.b = 3;
    q->xy0 = { 10, 11 };
    q->uv0 = { 12, 13 };
    q->clut = 64;
    q->rgb1 = { 4, 5, 6, 0 };
    q->xy1 = { 20, 21 };
    q->uv1 = { 22, 23 };
    q->page = ren_PageWord(9, 2);
    q->rgb2 = { 7, 8, 9, 0 };
    q->xy2 = { 30, 31 };
    q->uv2 = { 32, 33 };
    q->rgb3 = { 10, 11, 12, 0 };
    q->xy3 = { -40, 41 };
    q->uv3 = { 42, 43 };
    for (int k = 0; k < 4; k++) {
        q->depth[k] = u16(100 + k);
        q->alpha[k] = u16(200 + k);
    }
    ren_PushPrim(&q->p, 700);
    gPrimWrite += sizeof *q;

    auto* s = reinterpret_cast<PrimSprite*>(gPrimWrite);
    *s = PrimSprite{};
    s->p.code = prm_SPRITE | prm_RAW;
    s->xy = { 5, 6 };
    s->uv = { 7, 8 };
    s->clut = 128;
    s->width = 16;
    s->height = 24;
    ren_PushPrim(&s->p, 20);
    gPrimWrite += sizeof *s;

    auto* a = reinterpret_cast<PrimDrawArea*>(gPrimWrite);
    *a = PrimDrawArea{};
    a->p.code = prm_DRAWAREA;
    const u32 area[6] = { 1, 2, 300, 200, 300, 200 };
    std::memcpy(a->area, area, sizeof area);
    // Pushed after the sprite into the same bucket, so it comes out before it: a state packet goes
    // in last to act on what was pushed earlier.
    ren_PushPrim(&a->p, 20);

    std::vector<std::string> lines = pkd_DecodeBuckets();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "700 GOURAUD_TEX_QUAD code=0x3E flags=0x14 alpha=7 rgb=1,2,3 xy=(10,11) uv=(12,13) clut=64 rgb1=4,5,6 "
              "xy=(20,21) uv=(22,23) page=9/2 rgb2=7,8,9 xy=(30,31) uv=(32,33) rgb3=10,11,12 xy=(-40,41) uv=(42,43) "
              "z=100 z=101 z=102 z=103 va=200 va=201 va=202 va=203");
    EXPECT_EQ(lines[1], "20 DRAWAREA code=0x84 flags=0x00 alpha=0 rgb=0,0,0 area=1,2,300,200,300,200");
    EXPECT_EQ(lines[2], "20 SPRITE code=0x65 flags=0x00 alpha=0 rgb=0,0,0 xy=(5,6) uv=(7,8) clut=128 wh=16x24");
}

}   // namespace
