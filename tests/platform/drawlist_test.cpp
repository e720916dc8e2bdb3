/*
 * Builds small frames of drawing packets, has them drawn on a test render device, and checks
 * either pixels read back or the log of device calls. The helpers write packets at gPrimWrite and
 * push them into depth buckets; Draw then hands the last bucket to dx_DrawList. Buckets, device
 * and gPrimWrite are global, so a test calls Start before it makes packets. Tests that read the
 * log switch recording on after Start, which keeps the set-up calls out of it.
 */
#include "platform/drawlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compat/ddraw.h"
#include "platform/display.h"
#include "platform/renderstate.h"
#include "platform/texupload.h"
#include "render/prim.h"
#include "render/texture.h"
#include "tests/support/render_device.h"

namespace {

// Page 0: red texels in even columns, green in odd ones. Page 1: blue.
u8 sPages[2][65536];
u32 sPalette[256];
TextureEntry sTable[3];

void MakeTable()
{
    std::memset(sPalette, 0, sizeof sPalette);
    // Red is the low byte here, while EXPECT_PIXEL and Rect take 0xRRGGBB, so this entry reads
    // back as 0xFF0000.
    sPalette[1] = 0x0000FF;   // bytes R, G, B, grey
    sPalette[2] = 0x00FF00;
    sPalette[3] = 0xFF0000;
    sPalette[4] = 0xFF00FF;   // magenta: the colour key
    // A page is 256 x 256, and 256 is even, so the parity of i is also the parity of the column.
    for (int i = 0; i < 65536; i++) {
        sPages[0][i] = (i & 1) ? 2 : 1;
        sPages[1][i] = 3;
    }
    std::memset(sTable, 0, sizeof sTable);
    for (int k = 0; k < 2; k++) {
        sTable[k].pixels8 = sPages[k];
        sTable[k].palette = sPalette;
        sTable[k].keyIndex = 256;
        sTable[k].colourKey = 0xFF00FF;
    }
}

// Compares the three low bytes one by one and ignores the top one. The slack absorbs rounding: 255
// * 64 / 128 is 127.5, so a halved red may come back as 0x7F or 0x80, and both match 0x800000.
int Near(u32 a, u32 b)
{
    const int tolerance = 2;
    for (int s = 0; s < 24; s += 8) {
        int d = int((a >> s) & 255) - int((b >> s) & 255);
        if (d > tolerance || d < -tolerance) return 0;
    }
    return 1;
}

#define EXPECT_PIXEL(x, y, rgb) EXPECT_PRED2(Near, rdv_Pixel(x, y), u32(rgb)) << "pixel " << (x) << "," << (y)

// Takes sizeof(T) bytes at gPrimWrite, clears them and pushes the packet. The caller fills in the
// rest through the returned pointer, which is in time because the list is not walked before Draw.
// Clearing comes before the push so that it cannot wipe anything the push stores.
template <typename T>
T* NewPacket(u8 code, int bucket)
{
    Prim* p = ren_PrimAt(gPrimWrite, sizeof(T));
    EXPECT_NE(p, nullptr);
    T* t = reinterpret_cast<T*>(p);
    *t = T{};
    t->p.code = code;
    ren_PushPrim(p, bucket);
    gPrimWrite += sizeof(T);
    return t;
}

// Corners run top left, top right, bottom left, bottom right. The uv range 0 to 16 over 16 pixels
// gives one texel per pixel, so the page's column pattern shows directly. Colour 128 leaves a
// texel unchanged.
void TexQuad(u8 code, int bucket, i16 x, i16 y, u8 colour, int page, int blend = 0)
{
    auto* q = NewPacket<PrimFlatTexQuad>(code, bucket);
    q->p.r = q->p.g = q->p.b = colour;
    q->xy0 = { x, y };
    q->xy1 = { i16(x + 16), y };
    q->xy2 = { x, i16(y + 16) };
    q->xy3 = { i16(x + 16), i16(y + 16) };
    q->uv0 = { 0, 0 };
    q->uv1 = { 16, 0 };
    q->uv2 = { 0, 16 };
    q->uv3 = { 16, 16 };
    q->page = ren_PageWord(page, blend);
}

void Rect(u8 code, int bucket, i16 x, i16 y, i16 w, i16 h, u32 rgb, u8 alpha = 0)
{
    auto* r = NewPacket<PrimRect>(code, bucket);
    r->p.r = u8(rgb >> 16), r->p.g = u8(rgb >> 8), r->p.b = u8(rgb);
    r->p.alpha = alpha;
    r->xy = { x, y };
    r->width = w;
    r->height = h;
}

// Within a bucket the packet pushed last is met first, so a draw mode has to be pushed after the
// packet it should govern.
void DrawMode(int bucket, int page, int blend)
{
    auto* m = NewPacket<PrimDrawMode>(prm_DRAWMODE, bucket);
    m->page = ren_PageWord(page, blend);
}

// The walk starts at the highest bucket; without regrouping, larger bucket numbers are therefore
// drawn first and end up behind.
void Draw() { dx_DrawList(&gDepthBuckets[DEPTH_BUCKET_COUNT - 1]); }

class DrawListTest : public ::testing::Test {
protected:
    // Not a SetUp override, because tests choose device options and some restart the device in a
    // loop. MakeTable has to come before dx_SetTextures, which is handed the table.
    void Start(RenderDeviceOptions o = {})
    {
        ASSERT_EQ(rdv_Start(o), 1);
        MakeTable();
        dx_SetTextures(sTable, 256, 256, 16);
        dx_SetColorKey(1);
        ren_Init();
        rdv_Clear(0x000000);
    }
    // Some tests also call this at the end of a loop pass. GoogleTest then calls it again after
    // the body, so its steps have to bear running twice in a row.
    void TearDown() override
    {
        dx_FreeTextures(sTable);
        dx_SetWireframe(0);
        rdv_Stop();
    }
    // The x of the first vertex of every DrawPrimitive call.
    static std::vector<int> DrawnX()
    {
        std::vector<int> xs;
        for (const std::string& c : rdv_Calls()) {
            unsigned type, n;
            float x, y;
            // A result of 4 means that all the fields were read, which skips other calls. The x is
            // cut to an int.
            if (sscanf(c.c_str(), "DrawPrimitive %u %u %g,%g", &type, &n, &x, &y) == 4) xs.push_back(int(x));
        }
        return xs;
    }
};

TEST_F(DrawListTest, TexelCentresColourDoublingAndRaw)
{
    Start();
    TexQuad(prm_FLAT_TEX_QUAD, 100, 0, 0, 128, 0);
    TexQuad(prm_FLAT_TEX_QUAD, 101, 0, 20, 64, 0);
    TexQuad(prm_FLAT_TEX_QUAD | prm_RAW, 102, 20, 0, 10, 0);
    // Written out here because TexQuad makes flat quads. Subtracting 40 from x starts u at 0, and
    // the colour 64 shows whether raw is honoured.
    auto* g = NewPacket<PrimGouraudTexQuad>(prm_GOURAUD_TEX_QUAD | prm_RAW, 103);
    const i16 gx[4] = { 40, 56, 40, 56 }, gy[4] = { 0, 0, 16, 16 };
    PrimXY* xy[4] = { &g->xy0, &g->xy1, &g->xy2, &g->xy3 };
    PrimUV* uv[4] = { &g->uv0, &g->uv1, &g->uv2, &g->uv3 };
    for (int k = 0; k < 4; k++) {
        *xy[k] = { gx[k], gy[k] };
        *uv[k] = { u8(gx[k] - 40), u8(gy[k]) };
    }
    g->p.r = g->p.g = g->p.b = 64;
    g->rgb1 = g->rgb2 = g->rgb3 = { 64, 64, 64, 0 };
    g->page = ren_PageWord(0, 0);
    Draw();
    EXPECT_PIXEL(0, 0, 0xFF0000);
    EXPECT_PIXEL(1, 0, 0x00FF00);
    EXPECT_PIXEL(14, 15, 0xFF0000);
    EXPECT_PIXEL(15, 15, 0x00FF00);
    EXPECT_PIXEL(16, 0, 0x000000);   // the right edge is not filled
    EXPECT_PIXEL(0, 20, 0x800000);   // colour 64 halves the texel
    EXPECT_PIXEL(21, 3, 0x00FF00);   // raw: the colour is ignored
    EXPECT_PIXEL(40, 5, 0x800000);   // gouraud textured: raw has no effect
}

// One blend over grey 100, worked out per channel. For half, (200 + 100) / 2 = 150 = 0x96.
// Subtractive scales the background: 100 * (1 - 50 / 255) is about 80 = 0x50. Alpha 64 moves 100
// towards 255 by 64 / 255, to 139 = 0x8B.
struct BlendCase {
    const char* name;
    u32 profile;
    int blend;
    u32 colour;
    u8 alpha;
    u32 expect;
};

// Over a background of 100, 100, 100.
const BlendCase kBlends[] = {
    { "half", 0, blend_HALF, 0xC80000, 0, 0x963232 },
    { "additive", 0, blend_ADD, 0x32463C, 0, 0x96AAA0 },
    { "subtractive", 0, blend_SUB, 0x323C46, 0, 0x504D48 },
    { "alpha takes the packet alpha", 0, blend_ALPHA, 0xFFFFFF, 64, 0x8B8B8B },
    { "subtract without subtract or multiply is opaque", ddp_NOSUBBLEND | ddp_NOMULBLEND, blend_SUB, 0x323C46, 0,
      0x323C46 },
    { "multiplicative stands in for subtract", ddp_NOSUBBLEND, blend_SUB, 0x808080, 0, 0x323232 },
    { "no additive blending draws opaque", ddp_NOADDBLEND, blend_ADD, 0x32463C, 0, 0x32463C },
};

TEST_F(DrawListTest, SemiTransparentRectanglesMixByTheirBlendMode)
{
    for (const BlendCase& c : kBlends) {
        SCOPED_TRACE(c.name);
        RenderDeviceOptions o;
        o.profileFlags = c.profile;
        Start(o);
        Rect(prm_RECT, 1000, 0, 0, 64, 64, 0x646464);
        // The rectangle takes its blend mode from the draw-mode packet met before it.
        Rect(prm_RECT | prm_SEMI, 10, 8, 8, 8, 8, c.colour, c.alpha);
        DrawMode(10, 0, c.blend);
        Draw();
        EXPECT_PIXEL(0, 0, 0x646464);
        EXPECT_PIXEL(10, 10, c.expect);
        TearDown();
    }
}

// The first sprite needs page 1 and the second page 0, so blue in one and red and green in the
// other prove that each draw mode reached its own sprite.
TEST_F(DrawListTest, DrawModePushedAfterASpriteSelectsItsPage)
{
    Start();
    auto* s = NewPacket<PrimSprite>(prm_SPRITE, 50);
    s->p.r = s->p.g = s->p.b = 128;
    s->xy = { 10, 10 };
    s->uv = { 0, 0 };
    s->width = 8;
    s->height = 8;
    DrawMode(50, 1, 0);
    auto* e = NewPacket<PrimSprite8>(prm_SPRITE8, 40);
    e->p.r = e->p.g = e->p.b = 128;
    e->xy = { 30, 10 };
    DrawMode(40, 0, 0);
    Draw();
    EXPECT_PIXEL(9, 12, 0x000000);   // the sprite spans x 9.5 .. 17.5
    EXPECT_PIXEL(10, 12, 0x0000FF);
    EXPECT_PIXEL(17, 17, 0x0000FF);
    EXPECT_PIXEL(18, 12, 0x000000);
    EXPECT_PIXEL(30, 10, 0xFF0000);   // the 8 x 8 sprite spans x 30 .. 38 on page 0
    EXPECT_PIXEL(31, 10, 0x00FF00);
    EXPECT_PIXEL(37, 17, 0x00FF00);
    EXPECT_PIXEL(38, 12, 0x000000);
}

// The area packet in bucket 100 is met before the rectangle in bucket 50. Pixel 31,40 is level
// with the area but left of it, so it tests the x limit by itself.
TEST_F(DrawListTest, DrawAreaClipsWhatIsDrawnAfterIt)
{
    Start();
    auto* a = NewPacket<PrimDrawArea>(prm_DRAWAREA, 100);
    const u32 area[6] = { 32, 32, 32, 32, 32, 32 };
    std::memcpy(a->area, area, sizeof area);
    Rect(prm_RECT, 50, 0, 0, 64, 64, 0xFFFFFF);
    Draw();
    EXPECT_PIXEL(10, 10, 0x000000);
    EXPECT_PIXEL(31, 40, 0x000000);
    EXPECT_PIXEL(32, 32, 0xFFFFFF);
    EXPECT_PIXEL(63, 63, 0xFFFFFF);
    EXPECT_EQ(gRdvScreen.drawArea[0], 32);
    EXPECT_EQ(gRdvScreen.drawArea[5], 32);
}

TEST_F(DrawListTest, WhileRegroupingTheDrawAreaChangesNothing)
{
    RenderDeviceOptions o;
    o.zbuffer = 1;
    Start(o);
    // gTextureBuckets exists when packets are regrouped; without it the test would exercise the
    // other path.
    ASSERT_NE(gTextureBuckets, nullptr);
    auto* a = NewPacket<PrimDrawArea>(prm_DRAWAREA, 100);
    const u32 area[6] = { 32, 32, 32, 32, 32, 32 };
    std::memcpy(a->area, area, sizeof area);
    Rect(prm_RECT, 50, 0, 0, 64, 64, 0xFFFFFF);
    Draw();
    EXPECT_PIXEL(10, 10, 0xFFFFFF);
    EXPECT_PIXEL(63, 63, 0xFFFFFF);
    EXPECT_EQ(gRdvScreen.drawArea[0], 0);
}

TEST_F(DrawListTest, WhileRegroupingARectangleWithOwnDepthTakesTheDepthBeforeIt)
{
    RenderDeviceOptions o;
    o.zbuffer = 1;
    Start(o);
    ASSERT_NE(gTextureBuckets, nullptr);
    // Both land in the untextured group, nearest bucket first: the quad at bucket 100, then the
    // rectangle, which has no depths of its own and so is drawn at the quad's depth, not at 900.
    Rect(prm_RECT, 900, 0, 0, 32, 32, 0x00FF00);
    // Rect returns nothing, so step back over the packet just written to set its flag, then
    // forward again before the next one is made.
    gPrimWrite -= sizeof(PrimRect);
    reinterpret_cast<Prim*>(gPrimWrite)->flags = prf_OWNDEPTH;
    gPrimWrite += sizeof(PrimRect);
    auto* q = NewPacket<PrimFlatQuad>(prm_FLAT_QUAD, 100);
    q->p.r = 255;
    q->xy0 = { 0, 0 };
    q->xy1 = { 32, 0 };
    q->xy2 = { 0, 32 };
    q->xy3 = { 32, 32 };
    Draw();
    // Green wins because an equal depth passes; at the depth of bucket 900 the rectangle would lie
    // behind the red quad.
    EXPECT_PIXEL(10, 10, 0x00FF00);
}

TEST_F(DrawListTest, EmptyFrameSetsTheFrameStatesOnly)
{
    Start();
    // -1 equals neither switch value, 0 or 1, so the next draw sees a change and applies the
    // defaults.
    gDxDraw.colourKeySeen = -1;   // as after start-up
    rdv_Record(1);
    Draw();
    std::vector<std::string> first = rdv_Calls();
    EXPECT_NE(std::find(first.begin(), first.end(), "SetRenderState 7 0"), first.end());   // defaults applied
    rdv_Calls().clear();
    Draw();
    const std::vector<std::string> expect = { "BeginScene", "SetRenderState 2 0", "SetRenderState 8 3",
                                              "SetRenderState 26 1", "EndScene" };
    EXPECT_EQ(rdv_Calls(), expect);
    rdv_Calls().clear();
    // Changing the switch brings the defaults back, hence more calls than in the bare frame.
    dx_SetColorKey(0);
    Draw();
    EXPECT_GT(rdv_Calls().size(), expect.size());
    dx_SetColorKey(1);
}

// Five packets told apart by their x. In both drawing orders neighbours differ in texture, page or
// flags, so that each gets a DrawPrimitive of its own and DrawnX yields five values.
void OrderFrame()
{
    auto quad = [](u8 code, int bucket, i16 x, u8 flags, int page) {
        auto* q = NewPacket<PrimFlatTexQuad>(code, bucket);
        q->p.flags = flags;
        q->p.r = q->p.g = q->p.b = 128;
        q->xy0 = { x, 0 };
        q->xy1 = { i16(x + 4), 0 };
        q->xy2 = { x, 4 };
        q->xy3 = { i16(x + 4), 4 };
        q->page = ren_PageWord(page, 0);
    };
    auto flat = [](int bucket, i16 x, u8 flags) {
        auto* q = NewPacket<PrimFlatQuad>(prm_FLAT_QUAD, bucket);
        q->p.flags = flags;
        q->xy0 = { x, 0 };
        q->xy1 = { i16(x + 4), 0 };
        q->xy2 = { x, 4 };
        q->xy3 = { i16(x + 4), 4 };
    };
    flat(1023, 10, prf_NODEPTHTEST);
    quad(prm_FLAT_TEX_QUAD, 600, 20, 0, 1);
    quad(prm_FLAT_TEX_QUAD, 500, 30, 0, 0);
    flat(400, 40, 0);
    quad(prm_FLAT_TEX_QUAD | prm_SEMI, 700, 50, 0, 0);
}

// The expected order is no depth test, untextured, page 0, page 1, then semi-transparent. Their
// buckets are 1023, 400, 500, 600 and 700, so the group decides and not the depth.
TEST_F(DrawListTest, ZBufferRegroupsByStateAndPage)
{
    RenderDeviceOptions o;
    o.zbuffer = 1;
    Start(o);
    ASSERT_NE(gTextureBuckets, nullptr);
    OrderFrame();
    rdv_Record(1);
    Draw();
    EXPECT_EQ(DrawnX(), (std::vector<int>{ 10, 40, 30, 20, 50 }));
}

TEST_F(DrawListTest, WithoutZBufferPacketsAreDrawnInBucketOrder)
{
    Start();
    ASSERT_EQ(gTextureBuckets, nullptr);
    Draw();   // takes up a pending change of the colour-key switch
    OrderFrame();
    rdv_Record(1);
    Draw();
    EXPECT_EQ(DrawnX(), (std::vector<int>{ 10, 50, 20, 30, 40 }));
    for (const std::string& c : rdv_Calls()) EXPECT_EQ(c.rfind("SetRenderState 14 ", 0), std::string::npos) << c;
}

// 2000 quads of two triangles make 2000 * 6 = 12000 vertices; at no more than 5000 a call, that
// takes at least three calls.
TEST_F(DrawListTest, LargeFrameIsDrawnInSeveralBatches)
{
    Start();
    for (int i = 0; i < 2000; i++) {
        auto* q = NewPacket<PrimFlatQuad>(prm_FLAT_QUAD, 100);
        q->xy0 = { 0, 0 };
        q->xy1 = { 1, 0 };
        q->xy2 = { 0, 1 };
        q->xy3 = { 1, 1 };
    }
    rdv_Record(1);
    Draw();
    int calls = 0, vertices = 0;
    for (const std::string& c : rdv_Calls()) {
        unsigned type, n;
        float x, y;
        if (sscanf(c.c_str(), "DrawPrimitive %u %u %g,%g", &type, &n, &x, &y) == 4) {
            calls++;
            vertices += int(n);
            EXPECT_LE(n, 5000u);
        }
    }
    EXPECT_GT(calls, 1);
    EXPECT_EQ(vertices, 12000);
}

TEST_F(DrawListTest, WireframeOutlinesQuadsWithoutTextures)
{
    Start();
    dx_SetWireframe(1);
    TexQuad(prm_FLAT_TEX_QUAD, 100, 0, 0, 128, 0);
    Rect(prm_RECT, 90, 20, 20, 8, 8, 0xFFFFFF);
    rdv_Record(1);
    Draw();
    int lines = 0;
    for (const std::string& c : rdv_Calls()) {
        EXPECT_NE(c, "SetTexture 0 texture");
        // The 8 vertices are the ends of four separate lines; a filled quad would have 6, for two
        // triangles.
        if (c.rfind("DrawPrimitive 2 8 ", 0) == 0) lines++;
    }
    EXPECT_EQ(lines, 2);   // four lines each
    EXPECT_NE(std::find(rdv_Calls().begin(), rdv_Calls().end(), "SetRenderState 8 2"), rdv_Calls().end());
}


// The listed calls must turn up in the log; their order and further calls are not checked.
struct KeyCase {
    const char* name;
    u32 profile;
    u8 code;
    std::vector<std::string> calls;   // state changes the packet must bring
};

const KeyCase kKeys[] = {
    { "alpha textures, opaque", 0, prm_FLAT_TEX_QUAD, { "SetRenderState 15 1", "SetRenderState 24 64" } },
    { "alpha textures, semi-transparent",
      0,
      prm_FLAT_TEX_QUAD | prm_SEMI,
      { "SetRenderState 15 1", "SetRenderState 24 1" } },
    { "no alpha test: colour key", ddp_NOALPHATEST, prm_FLAT_TEX_QUAD, { "SetRenderState 41 1" } },
};

TEST_F(DrawListTest, TransparencyUsesTheAlphaTestOrTheColourKey)
{
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.name);
        RenderDeviceOptions o;
        o.profileFlags = c.profile;
        Start(o);
        TexQuad(c.code, 100, 0, 0, 128, 0);
        rdv_Record(1);
        Draw();
        for (const std::string& want : c.calls)
            EXPECT_NE(std::find(rdv_Calls().begin(), rdv_Calls().end(), want), rdv_Calls().end()) << want;
        TearDown();
    }
}

}   // namespace
