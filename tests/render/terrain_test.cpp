// tests/render/terrain_test.cpp — the terrain cells, their light and fades, the sky and the light at a point.
#include "render/terrain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/transform.h"
#include "platform/device.h"
#include "platform/drawlist.h"
#include "platform/renderstate.h"
#include "platform/texupload.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/model.h"
#include "render/prim.h"
#include "render/texture.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/mainloop.h"
#include "tests/support/packet_decoder.h"
#include "tests/support/render_device.h"
#include "world/camera.h"
#include "world/trigger.h"

namespace {

constexpr int kColumns = 24;
constexpr int kRows = 24;

// A cell mesh in its loaded form: header, triangles, quads.
struct TestMesh {
    CellMesh header;
    MeshTri tris[2];
    MeshQuad quads[1];
};

MeshVertex V(i16 x, i16 y, i16 z, u8 light, u8 extra = 0) { return MeshVertex{ x, y, z, light, extra }; }

class TerrainTest : public ::testing::Test {
protected:
    // What the present does between two frames: empty buckets and a rewound primitive space.
    static void NextFrame()
    {
        dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
        ren_StartFrame();
    }
    u32 grid[kColumns * kRows * 2] = {};
    TestMesh mesh = {};

    void SetUp() override
    {
        mth_InitTransformUnit();
        TransformUnit& tu = gTransformUnit;
        tu.OFX = 320, tu.OFY = 240, tu.H = 440, tu.ZSF3 = 682, tu.ZSF4 = 512;
        gScreenWidth = 640, gScreenHeight = 480;
        gViewport[0] = 0, gViewport[1] = 0, gViewport[2] = 640, gViewport[3] = 480;
        ren_Init();
        std::memset(gCellLightTables, 0, sizeof gCellLightTables);
        std::memset(gCellTypes, 0, sizeof gCellTypes);
        std::memset(gSkyColours, 0, sizeof gSkyColours);
        gDeviceCaps = 0;
        gFrameStep = 4096;
        gPauseListOpen = 0;
        gWaterPreset = nullptr;
        gTerrainVariant = 0;
        gLightingFlags = 0;
        lgt_Init();
        gMapColumns = kColumns, gMapRows = kRows;
        gTerrainGrid = grid;
        gViewCells = 20;
        gViewRange = (10 - 3) * 2048;
        gCameraHeading = 0;
        gDepthOffset = 3523;
        SetView(4096);
        for (i16& w : gEdgeWeights) w = 4096;
        mesh.header.tris = offsetof(TestMesh, tris);
        mesh.header.quads = offsetof(TestMesh, quads);
        gCellMeshes[0] = &mesh.header;
    }
    void TearDown() override { gTerrainGrid = nullptr; }

    // Every turned view the same uniform scale (4096 = 1.0): hand-checkable projections.
    static void SetView(i16 scale)
    {
        Matrix m = {};
        m.m[0] = m.m[4] = m.m[8] = scale;
        m.t[2] = gDepthOffset;
        for (Matrix& r : gViewRotMatrices) r = m;
        gViewMatrix = m;
    }
    void SetCell(int gx, int gz, u32 word) { grid[(gz * kColumns + gx) * 2] = word; }
    static u32 Cell(u32 mesh, int material, int height, int turn)
    {
        return mesh << 22 | u32(turn) << 10 | u32(height) << 4 | u32(material);
    }
    // The first drawn view column and row start at cell 0 when the focus is 20480 (n = 20).
    static void Focus(i32 x, i32 y, i32 z) { gCameraFocus[0] = x, gCameraFocus[1] = y, gCameraFocus[2] = z; }
    std::vector<std::string> TerrainLines()
    {
        std::vector<std::string> out;
        for (const std::string& l : pkd_DecodeBuckets())
            if (l.find("GOURAUD_QUAD") == std::string::npos) out.push_back(l);
        return out;
    }
};

TEST_F(TerrainTest, OneCellAtTheFocusCorner)
{
    // Cell (9, 9) has its origin at 20480, the focus: its vertex 0 projects to the screen centre.
    Focus(20480, 0, 20480);
    mesh.header.triCount = 1;
    MeshTri& t = mesh.tris[0];
    t.verts[0] = V(0, 0, 0, 5, prm_GOURAUD_TEX_TRI);
    t.verts[1] = V(400, 0, 0, 5);
    t.verts[2] = V(0, 400, 0, 6);
    t.uv0[0] = 1, t.uv0[1] = 2, t.uv1[0] = 3, t.uv1[1] = 4, t.uv2[0] = 5, t.uv2[1] = 6;
    t.clut = 64;
    t.page = ren_PageWord(3, 0);
    t.shades = 16 | 16 << 5 | 31 << 10;
    gCellLightTables[0][5][0] = 4096, gCellLightTables[0][5][1] = 2048, gCellLightTables[0][5][2] = 1024;
    gCellLightTables[0][6][0] = 1024, gCellLightTables[0][6][1] = 0, gCellLightTables[0][6][2] = 4096;
    SetCell(9, 9, Cell(1, 0, 0, 0));
    ren_DrawTerrain();
    // 880 x 400 / 3523 = 99; depth 3523 / 4 = 880 on each vertex; bucket 3 x 880 x 682 >> 12 = 439.
    // Vertex 2: 1024 x 7936 >> 12 = 1984 -> 62, 4096 x 7936 >> 12 capped at 4095 -> 127.
    std::vector<std::string> lines = TerrainLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "439 GOURAUD_TEX_TRI code=0x34 flags=0x06 alpha=0 rgb=127,64,32 xy=(320,240) uv=(1,2) clut=64 "
              "rgb1=127,64,32 xy=(419,240) uv=(3,4) page=3/0 rgb2=62,0,127 xy=(320,339) uv=(5,6) z=880 z=880 z=880");
    EXPECT_EQ(gPrimWrite, gPrimSpace + 60 + 2 * 52);   // the face and the sky
    EXPECT_EQ(gTransformUnit.R.t[2], gDepthOffset);
    EXPECT_EQ(gViewMatrix.t[1], 0);
}

TEST_F(TerrainTest, CellHeightAndQuarterTurn)
{
    // Height 2 x 512 lifts the cell 1024 below the focus; a turn of 1 (q = 3) turns light index 200
    // into 136 and leaves index 0 alone.
    Focus(20480, 2048, 20480);
    mesh.header.triCount = 1;
    MeshTri& t = mesh.tris[0];
    t.verts[0] = V(0, 0, 0, 200, prm_GOURAUD_TEX_TRI);
    t.verts[1] = V(400, 0, 0, 0);
    t.verts[2] = V(0, 400, 0, 200);
    t.shades = 16 | 16 << 5 | 16 << 10;
    gCellLightTables[0][136][0] = 2048;
    gCellLightTables[0][0][1] = 4096;
    gCellLightTables[0][200][2] = 4096;
    SetCell(9, 9, Cell(1, 0, 2, 1));
    ren_DrawTerrain();
    std::vector<std::string> lines = TerrainLines();
    ASSERT_EQ(lines.size(), 1u);
    // y -1024 in view: 880 x -1024 / 3523 = -255.
    EXPECT_NE(lines[0].find("rgb=64,0,0 xy=(320,-15)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("rgb1=0,127,0"), std::string::npos) << lines[0];
}

struct WindowCase {
    const char* name;
    i16 z[3];
    int drawn;
};

// Terrain faces need buckets 51..1023: SZ sums 306 (bucket 50) and 307 (51).
const WindowCase kWindows[] = {
    { "bucket 50 is too near", { 408, 408, 408 }, 0 },
    { "bucket 51 is drawn", { 408, 408, 412 }, 1 },
};

TEST_F(TerrainTest, BucketWindow)
{
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(c.name);
        NextFrame();
        gDepthOffset = 0;
        SetView(4096);
        Focus(20480, 0, 20480);
        mesh.header.triCount = 1;
        mesh.tris[0].verts[0] = V(0, 0, c.z[0], 0, prm_GOURAUD_TEX_TRI);
        mesh.tris[0].verts[1] = V(40, 0, c.z[1], 0);
        mesh.tris[0].verts[2] = V(0, 40, c.z[2], 0);
        SetCell(9, 9, Cell(1, 0, 0, 0));
        ren_DrawTerrain();
        std::vector<std::string> lines = TerrainLines();
        ASSERT_EQ(int(lines.size()), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(lines[0].substr(0, 3), "51 ");
        }
    }
}

TEST_F(TerrainTest, QuadDrawnWhenItsLastThreePointsFaceTheCamera)
{
    Focus(20480, 0, 20480);
    mesh.header.quadCount = 1;
    MeshQuad& q = mesh.quads[0];
    // First three points clockwise on the screen (area < 1), the last three anticlockwise.
    q.verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_QUAD);
    q.verts[1] = V(0, 400, 0, 0);
    q.verts[2] = V(400, 400, 0, 0);
    q.verts[3] = V(800, 0, 0, 0);
    SetCell(9, 9, Cell(1, 0, 0, 0));
    ren_DrawTerrain();
    std::vector<std::string> lines = TerrainLines();
    ASSERT_EQ(lines.size(), 1u);
    // Quads average four depths with ZSF4: 4 x 880 x 512 >> 12 = 440.
    EXPECT_EQ(lines[0].substr(0, 21), "440 GOURAUD_TEX_QUAD ");
}

TEST_F(TerrainTest, EmptyAndMissingMeshesDrawNothing)
{
    Focus(20480, 0, 20480);
    mesh.header.triCount = 1;
    mesh.tris[0].verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_TRI);
    mesh.tris[0].verts[1] = V(400, 0, 0, 0);
    mesh.tris[0].verts[2] = V(0, 400, 0, 0);
    SetCell(9, 9, Cell(0, 0, 0, 0));
    SetCell(10, 9, Cell(7, 0, 0, 0));   // no block 7
    ren_DrawTerrain();
    EXPECT_TRUE(TerrainLines().empty());
}

TEST_F(TerrainTest, CellsBeyondSixteenBitOffsetsOfALargeViewAreLeftOut)
{
    // A view of 48 cells reaches 49,152 from the focus; a cell 34,816 away does not fit a vertex.
    gViewCells = 48;
    gViewRange = 21 * 2048;
    Focus(0, 0, 12 * 2048);
    SetView(128);
    mesh.header.triCount = 1;
    mesh.tris[0].verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_TRI);
    mesh.tris[0].verts[1] = V(400, 0, 0, 0);
    mesh.tris[0].verts[2] = V(0, 400, 0, 0);
    SetCell(16, 11, Cell(1, 0, 0, 0));
    ren_DrawTerrain();
    EXPECT_TRUE(TerrainLines().empty());
    SetCell(6, 11, Cell(1, 0, 0, 0));   // 14,336 away
    NextFrame();
    ren_DrawTerrain();
    EXPECT_EQ(TerrainLines().size(), 1u);
}

TEST_F(TerrainTest, EdgeWeightsWithTheFocusOnACellCorner)
{
    Focus(20480, 0, 20480);
    ren_DrawTerrain();
    const int n = 20;
    EXPECT_EQ(gEdgeWeights[0], 4096);
    EXPECT_EQ(gEdgeWeights[5], 4096);
    EXPECT_EQ(gEdgeWeights[5 * n], 4096);
    EXPECT_EQ(gEdgeWeights[n - 1], 0);
    EXPECT_EQ(gEdgeWeights[(n - 1) * n + 3], 0);
    EXPECT_EQ(gEdgeWeights[n * n - 1], 0);
    EXPECT_EQ(gEdgeWeights[5 * n + 5], 4096);
    Focus(20480 + 512, 0, 20480);
    ren_DrawTerrain();
    EXPECT_EQ(gEdgeWeights[0], 3072);
    EXPECT_EQ(gEdgeWeights[n - 1], 1024);
    EXPECT_EQ(gEdgeWeights[(n - 1) * n], 0);
}

// A face in cell (0, 5), the first view column, which the focus 512 to the right of a corner fades to 3072.
TEST_F(TerrainTest, EdgeFadeWithoutVertexAlpha)
{
    Focus(20480 + 512, 0, 20480);
    SetView(128);
    mesh.header.triCount = 1;
    mesh.tris[0].verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_TRI);
    mesh.tris[0].verts[1] = V(400, 0, 0, 0);
    mesh.tris[0].verts[2] = V(0, 400, 0, 0);
    mesh.tris[0].page = ren_PageWord(1, 0);
    SetCell(0, 5, Cell(1, 0, 0, 0));
    ren_DrawTerrain();
    std::vector<std::string> lines = TerrainLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("code=0x36 flags=0x06 alpha=192"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("page=1/3"), std::string::npos) << lines[0];
}

TEST_F(TerrainTest, EdgeFadeWithVertexAlpha)
{
    // View of 24 cells, range 18,432; the cell's origin 20,480 along x from the focus.
    gDeviceCaps = dxc_ALPHAGOURAUD;
    gViewCells = 24;
    gViewRange = 18432;
    Focus(24576, 0, 24576);
    SetView(128);
    mesh.header.triCount = 1;
    mesh.tris[0].verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_TRI);
    mesh.tris[0].verts[1] = V(-2000, 0, 0, 0);
    mesh.tris[0].verts[2] = V(0, -400, 0, 0);
    mesh.tris[0].page = ren_PageWord(1, 0);
    SetCell(21, 11, Cell(1, 0, 0, 0));
    ren_DrawTerrain();
    std::vector<std::string> lines = TerrainLines();
    ASSERT_EQ(lines.size(), 1u);
    // e = 2048 -> 255 - 128 = 127; x 18,480 -> e = 48 -> 252.
    EXPECT_NE(lines[0].find("code=0x36 flags=0x16"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("page=1/3"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("va=127 va=252 va=127"), std::string::npos) << lines[0];
}

TEST_F(TerrainTest, SkySplitsAtTheHeadingsEighth)
{
    Focus(20480, 0, 20480);
    // Octants 7, 0 and 1 (A, B, C for heading 256): top reds 200, 100 and 0.
    gSkyColours[7][0] = 200, gSkyColours[0][0] = 100, gSkyColours[1][0] = 0;
    gSkyColours[0][1] = 0x00FF00;
    gSkyColours[0][2] = 0xFF0000;
    gCameraHeading = 256;
    ren_DrawTerrain();
    std::vector<std::string> lines = pkd_DecodeBuckets();
    ASSERT_EQ(lines.size(), 4u);
    // Pushed left upper, left lower, right upper, right lower; drawn in the reverse order.
    EXPECT_EQ(lines[3], "1023 GOURAUD_QUAD code=0x38 flags=0x08 alpha=0 rgb=150,0,0 xy=(0,0) rgb1=100,0,0 xy=(320,0) "
                        "rgb2=0,127,0 xy=(0,240) rgb3=0,255,0 xy=(320,240)");
    EXPECT_EQ(lines[2],
              "1023 GOURAUD_QUAD code=0x38 flags=0x08 alpha=0 rgb=0,127,0 xy=(0,240) rgb1=0,255,0 xy=(320,240) "
              "rgb2=0,0,127 xy=(0,480) rgb3=0,0,255 xy=(320,480)");
    EXPECT_EQ(lines[1], "1023 GOURAUD_QUAD code=0x38 flags=0x08 alpha=0 rgb=100,0,0 xy=(320,0) rgb1=50,0,0 xy=(640,0) "
                        "rgb2=0,255,0 xy=(320,240) rgb3=0,127,0 xy=(640,240)");
    EXPECT_EQ(lines[0],
              "1023 GOURAUD_QUAD code=0x38 flags=0x08 alpha=0 rgb=0,255,0 xy=(320,240) rgb1=0,127,0 xy=(640,240) "
              "rgb2=0,0,255 xy=(320,480) rgb3=0,0,127 xy=(640,480)");

    // A multiple of 512: one column from octant A (weight 4095) to octant B.
    NextFrame();
    gCameraHeading = 512;
    gSkyColours[7][0] = 255;
    ren_DrawTerrain();
    lines = pkd_DecodeBuckets();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("rgb=254,0,0 xy=(0,0) rgb1=100,0,0 xy=(640,0)"), std::string::npos) << lines[1];
}

TEST_F(TerrainTest, WaterFacesTakeThePulsingWaterColour)
{
    Focus(20480, 0, 20480);
    gWaterColours[0][0] = 4096, gWaterColours[0][1] = 0, gWaterColours[0][2] = 0;
    gWaterColours[1][0] = 0, gWaterColours[1][1] = 0, gWaterColours[1][2] = 4096;
    mesh.header.triCount = 1;
    mesh.tris[0].verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_TRI);
    mesh.tris[0].verts[1] = V(400, 0, 0, 0, mff_WATERLIT);
    mesh.tris[0].verts[2] = V(0, 400, 0, 0);
    mesh.tris[0].shades = 16 | 16 << 5 | 16 << 10;
    SetCell(9, 9, Cell(1, 0, 0, 0));
    gWaterPulse = 0;   // no preset: the pulse stays, sin 0 -> w = 2048
    ren_DrawTerrain();
    std::vector<std::string> lines = TerrainLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("rgb=64,0,64"), std::string::npos) << lines[0];
}

TEST_F(TerrainTest, AnimatedTexturesAddTheirOffsetWithACarryIntoV)
{
    AnimTexture anim[2] = {};
    anim[1].frameCount = 1;
    anim[1].frames[0] = 0x0110;   // the update makes it the current offset: u + 16, v + 1
    AnimTexture* saved = gAnimTextures;
    u32 savedCount = gAnimTextureCount;
    gAnimTextures = anim;
    gAnimTextureCount = 2;
    Focus(20480, 0, 20480);
    mesh.header.triCount = 1;
    mesh.tris[0].verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_TRI);
    mesh.tris[0].verts[1] = V(400, 0, 0, 0, mff_ANIMATED);
    mesh.tris[0].verts[2] = V(0, 400, 0, 0, 1);
    mesh.tris[0].uv0[0] = 0xF5, mesh.tris[0].uv0[1] = 2;
    SetCell(9, 9, Cell(1, 0, 0, 0));
    ren_DrawTerrain();
    gAnimTextures = saved;
    gAnimTextureCount = savedCount;
    std::vector<std::string> lines = TerrainLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("uv=(5,4)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("uv=(16,1)"), std::string::npos) << lines[0];
}

TEST_F(TerrainTest, DynamicLightsFallOnCellsOfLitMaterials)
{
    Focus(20480, 0, 20480);
    gLightingFlags = 2;
    gCellTypes[0].flags = 1;
    Light* l = lgt_Create(gCameraFocus, 4096, 0, 2048, 0);
    ASSERT_NE(l, nullptr);
    lgt_SetColor(l, 255, 0, 0, 1, 0, 0);
    mesh.header.triCount = 1;
    mesh.tris[0].verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_TRI);
    mesh.tris[0].verts[1] = V(400, 0, 0, 0);
    mesh.tris[0].verts[2] = V(0, 400, 0, 0);
    SetCell(9, 9, Cell(1, 0, 0, 0));
    ren_DrawTerrain();
    std::vector<std::string> lines = TerrainLines();
    ASSERT_EQ(lines.size(), 1u);
    // At the light, entry 0 = 255 x 4096 >> 8 = 4080 -> 127; 400 away (D3 375) entry 1 with f = 3686:
    // 3671 + 1 = 3672 -> 114.
    EXPECT_NE(lines[0].find("rgb=127,0,0"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("rgb1=114,0,0"), std::string::npos) << lines[0];
}

TEST_F(TerrainTest, EveryListedLightReachesACell)
{
    // Seventeen lights on the cell origin: sixteen black ones listed first, then a red one.
    Focus(20480, 0, 20480);
    gLightingFlags = 2;
    gCellTypes[0].flags = 1;
    for (int i = 0; i < 16; i++) lgt_SetColor(lgt_Create(gCameraFocus, 4096, 0, 2048, 0), 0, 0, 0, 0, 0, 0);
    lgt_SetColor(lgt_Create(gCameraFocus, 4096, 0, 2048, 0), 255, 0, 0, 1, 0, 0);
    mesh.header.triCount = 1;
    mesh.tris[0].verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_TRI);
    mesh.tris[0].verts[1] = V(400, 0, 0, 0);
    mesh.tris[0].verts[2] = V(0, 400, 0, 0);
    SetCell(9, 9, Cell(1, 0, 0, 0));
    ren_DrawTerrain();
    std::vector<std::string> lines = TerrainLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("rgb=127,0,0"), std::string::npos) << lines[0];
}

TEST_F(TerrainTest, LightsOfATurnedCellAreTurnedWithItsMesh)
{
    // Turn 1: the raw vertex (0, 0, -400) lies 400 along +x of the cell origin, where the light is.
    Focus(20480, 0, 20480);
    gLightingFlags = 2;
    gCellTypes[0].flags = 1;
    const i32 at[3] = { 20480 + 400, 0, 20480 };
    Light* l = lgt_Create(at, 4096, 0, 2048, 0);
    ASSERT_NE(l, nullptr);
    lgt_SetColor(l, 255, 0, 0, 1, 0, 0);
    mesh.header.triCount = 1;
    mesh.tris[0].verts[0] = V(0, 0, -400, 0, prm_GOURAUD_TEX_TRI);
    mesh.tris[0].verts[1] = V(400, 0, 0, 0);
    mesh.tris[0].verts[2] = V(0, 400, 0, 0);
    SetCell(9, 9, Cell(1, 0, 0, 1));
    ren_DrawTerrain();
    std::vector<std::string> lines = TerrainLines();
    ASSERT_EQ(lines.size(), 1u);
    // Vertex 0 at the light: entry 0 -> 127; the others 400 + 400 away (D3 525): entry 2, 3266 -> 102.
    EXPECT_NE(lines[0].find("rgb=127,0,0"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("rgb1=102,0,0"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("rgb2=102,0,0"), std::string::npos) << lines[0];
}

TEST_F(TerrainTest, RipplesAddTheWaveTableToEachTexel)
{
    // Focus cell 10, cell (9, 9) is column 9 and row 9 of the view; phase 640 gives P = 10.
    Focus(20480, 0, 20480);
    for (int k = 0; k < 64; k++) gWaveTable[k] = i8(k - 32);
    gWavePhase = 640;
    mesh.header.triCount = 1;
    MeshTri& t = mesh.tris[0];
    t.verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_TRI);
    t.verts[1] = V(400, 0, 0, 0, mff_RIPPLE);
    t.verts[2] = V(0, 400, 0, 0);
    t.uv0[0] = 1, t.uv0[1] = 2, t.uv1[0] = 3, t.uv1[1] = 4, t.uv2[0] = 5, t.uv2[1] = 6;
    SetCell(9, 9, Cell(1, 0, 0, 0));
    ren_DrawTerrain();
    gWavePhase = 0;
    std::vector<std::string> lines = TerrainLines();
    ASSERT_EQ(lines.size(), 1u);
    // u index (x + 2048 x 38) / 200 + 10: 399 & 63 = 15 (x 0), 401 & 63 = 17 (x 400); v index
    // 2048 x 19 / 200 + 10 = 204 & 63 = 12; each sum kept as a byte.
    EXPECT_NE(lines[0].find("uv=(240,238)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("uv=(244,240)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("uv=(244,242)"), std::string::npos) << lines[0];
}

TEST_F(TerrainTest, LightAtAPoint)
{
    // Table 1 (material 8) has 4096 in entry (8, 0); off-grid points take the nearest cell.
    for (int k = 0; k < 3; k++) gCellLightTables[1][128][k] = 4096;
    SetCell(0, 0, Cell(1, 8, 0, 0));
    const i32 on[3] = { 1024, 0, 1024 };
    EXPECT_EQ(ren_GetLightAtPoint(on), 0x7F7F7Fu);
    const i32 off[3] = { -50000, 0, -90000 };
    EXPECT_EQ(ren_GetLightAtPoint(off), 0x7F7F7Fu);
    EXPECT_EQ(gCellLookup[0], 0);
    EXPECT_EQ(gCellLookup[1], 0);
    const i32 beyond[3] = { 10000000, 0, 3 * 2048 + 1024 };
    EXPECT_EQ(ren_GetLightAtPoint(beyond), 0u);
    EXPECT_EQ(gCellLookup[0], kColumns - 1);
    EXPECT_EQ(gCellLookup[1], 3);
    EXPECT_EQ(gCellLookup[2], 2 * (3 * kColumns + kColumns - 1));
}

TEST_F(TerrainTest, LightAtAPointAddsTheActiveLights)
{
    gLightingFlags = 2;
    gCellTypes[0].flags = 1;
    for (int k = 0; k < 3; k++) gCellLightTables[0][128][k] = 1024;
    const i32 at[3] = { 4096, 0, 4096 };
    Focus(4096, 0, 4096);
    Light* l = lgt_Create(at, 2048, 0, 2048, 0);
    lgt_SetColor(l, 0, 255, 0, 0, 0, 0);
    lgt_Update(0, 0, nullptr);
    ASSERT_EQ(gActiveLightCount, 1);
    // 1024 >> 4 >> 1 = 32; green 1024 + 4080 x 2048 >> 12 = 3064 -> 191 >> 1 = 95.
    EXPECT_EQ(ren_GetLightAtPoint(at), 32u | 95u << 8 | 32u << 16);
}

// The first frame of a small landscape through the real executor and rasterizer on a 64 x 64
// device: sky gradient, flat and raised cells of a two-tone texture, the default camera's view.
struct ImageMesh {
    CellMesh header;
    MeshQuad quad;
};

u8 sImagePage[65536];
u32 sImagePalette[256];
TextureEntry sImageTable[2];

TEST_F(TerrainTest, FirstFrameImage)
{
    ASSERT_EQ(rdv_Start(RenderDeviceOptions{}), 1);
    for (int i = 0; i < 65536; i++) sImagePage[i] = ((i & 255) / 32 + i / 256 / 32) % 2 ? 1 : 2;
    sImagePalette[1] = 0x20A040;   // bytes R, G, B
    sImagePalette[2] = 0x40C060;
    sImageTable[0] = {};
    sImageTable[0].pixels8 = sImagePage;
    sImageTable[0].palette = sImagePalette;
    sImageTable[0].keyIndex = 256;
    sImageTable[0].colourKey = 0xFF00FF;
    dx_SetTextures(sImageTable, 256, 256, 16);
    dx_SetColorKey(1);
    ren_Init();
    rdv_Clear(0x000000);
    TransformUnit& tu = gTransformUnit;
    tu.OFX = 32, tu.OFY = 32, tu.H = 44;   // the game's 640-pixel view at a tenth of its size
    gScreenWidth = gScreenHeight = 64;
    gViewport[2] = gViewport[3] = 64;
    // The fixed camera's view: heading 0, height 4096, distance 256.
    Matrix view = { { 256, 0, 0, 0, -181, 181, 0, -181, -181 }, { 0, 0, 3523 } };
    for (Matrix& m : gViewRotMatrices) m = view;
    gViewMatrix = view;
    for (int k = 0; k < 8; k++)
        gSkyColours[k][0] = 0x603010, gSkyColours[k][1] = 0xC08040, gSkyColours[k][2] = 0x000000;
    for (int k = 0; k < 256; k++)
        gCellLightTables[0][k][0] = gCellLightTables[0][k][1] = gCellLightTables[0][k][2] = 4096;

    ImageMesh flat = {};
    flat.header.quadCount = 1;
    flat.header.quads = offsetof(ImageMesh, quad);
    MeshQuad& q = flat.quad;
    q.verts[0] = V(-1024, 0, -1024, 0, prm_GOURAUD_TEX_QUAD);
    q.verts[1] = V(1024, 0, -1024, 0);
    q.verts[2] = V(-1024, 0, 1024, 0);
    q.verts[3] = V(1024, 0, 1024, 0);
    q.uv0[0] = 0, q.uv0[1] = 0, q.uv1[0] = 255, q.uv1[1] = 0, q.uv2[0] = 0, q.uv2[1] = 255, q.uv3[0] = 255,
    q.uv3[1] = 255;
    q.page = ren_PageWord(0, 0);
    q.shades = 0x8888;
    gCellMeshes[0] = &flat.header;
    for (int z = 0; z < kRows; z++)
        for (int x = 0; x < kColumns; x++) SetCell(x, z, Cell(1, 0, x > 12 ? x - 12 : 0, 0));
    Focus(12 * 2048 + 1024, 0, 12 * 2048 + 1024);
    ren_DrawTerrain();
    dx_DrawList(&gDepthBuckets[DEPTH_BUCKET_COUNT - 1]);

    EXPECT_EQ(rdv_Pixel(32, 0), 0x103060u);   // the sky's top (red in the low byte of its colour)
    u32 hash = 2166136261u;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            u32 p = rdv_Pixel(x, y);
            for (int k = 0; k < 3; k++) hash = (hash ^ (p >> (8 * k) & 255)) * 16777619u;
        }
    EXPECT_EQ(hash, 420225568u);
    gCellMeshes[0] = &mesh.header;
    dx_FreeTextures(sImageTable);
    rdv_Stop();
}

}   // namespace
