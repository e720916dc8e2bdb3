// Chalk marks: the ring of 20, the height test against the hero, the grid's edges, packing for the
// kept map state and the drawn quad.
#include "world/chalk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/transform.h"
#include "platform/renderstate.h"
#include "render/anim.h"
#include "render/prim.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "tests/support/packet_decoder.h"
#include "world/camera.h"

namespace {

constexpr i32 kGround = 5 * 512;   // base height 5 on every cell

class ChalkTest : public ::testing::Test {
protected:
    std::vector<u32> grid;

    // A flat grid of columns x rows cells; cell (1, 1) stands 8 x 512 higher.
    void MakeGrid(int columns, int rows)
    {
        grid.assign(size_t(columns) * rows * 2, 5u << 4);
        grid[(1 * size_t(columns) + 1) * 2 + 1] = 13u << 4;
        gTerrainGrid = grid.data();
        gMapColumns = columns, gMapRows = rows;
    }
    void SetUp() override
    {
        gLevelHeader = nullptr;
        MakeGrid(8, 8);
        obj_ResetChalkMarks();
    }
    void TearDown() override
    {
        gTerrainGrid = nullptr;
        gMapColumns = gMapRows = 0;
        obj_ResetChalkMarks();
    }
};

TEST_F(ChalkTest, TheTwentyFirstMarkReplacesTheFirst)
{
    for (int i = 0; i < 21; i++) {
        const i32 pos[3] = { 8192 + 64 * i, kGround, 8192 };
        ASSERT_EQ(obj_PlaceChalkMark(pos, 1024), 1) << i;
    }
    EXPECT_EQ(gChalkIndex, 1);
    EXPECT_EQ(gChalkMarks[0].pos[0], 8192 + 64 * 20);
    EXPECT_EQ(gChalkMarks[1].pos[0], 8192 + 64);
    // Facing +x the quad lies 1024 ahead, 675 from the centre to each corner, 102 under the flat
    // ground along the normal its corner order gives.
    const ChalkMark& m = gChalkMarks[1];
    EXPECT_EQ(m.pos[1], kGround);
    for (const i32* c : m.corners) {
        EXPECT_EQ(c[1], kGround - 102);
        EXPECT_LE(std::abs(c[0] - (m.pos[0] + 1024)), 478);
        EXPECT_LE(std::abs(c[2] - m.pos[2]), 478);
    }
}

TEST_F(ChalkTest, AMarkTooFarBelowOrAboveTheHeroIsRefused)
{
    const struct {
        i32 heroY;
        int made;
    } cases[] = {
        { kGround + 2048, 1 },
        { kGround - 2048, 1 },
        { kGround + 2049, 0 },
        { kGround - 2049, 0 },
    };
    for (const auto& c : cases) {
        obj_ResetChalkMarks();
        const i32 pos[3] = { 8192, c.heroY, 8192 };
        EXPECT_EQ(obj_PlaceChalkMark(pos, 0), c.made) << c.heroY;
        EXPECT_EQ(gChalkIndex, c.made);
        EXPECT_EQ(gChalkMarks[0].pos[0] >= 0, c.made == 1);
    }
    // The raised cell (1, 1) is a ledge of 4096 over the hero.
    const i32 ledge[3] = { 3072 + 100, kGround, 3072 + 100 };
    EXPECT_EQ(obj_PlaceChalkMark(ledge, 0), 0);
}

TEST_F(ChalkTest, EverySamplePointMustLieOnTheGrid)
{
    const struct {
        i32 x, z;
        int heading;
        int made;
    } cases[] = {
        { 8192, 8192, 0, 1 },     { -1, 8192, 0, 0 },   // off the grid
        { 16384, 8192, 0, 0 },                          // one past the last column
        { 500, 8192, 1024, 0 },                         // on the grid's first half cell, which no terrain cell holds
        { 2000, 8192, 3072, 0 },                        // facing -x the centre 1024 ahead falls off the grid
        { 8192, 2000, 0, 0 },                           // facing -z likewise
        { 16000, 8192, 1024, 0 },                       // a corner does
        { 15000, 8192, 1024, 1 },
    };
    for (const auto& c : cases) {
        obj_ResetChalkMarks();
        const i32 pos[3] = { c.x, kGround, c.z };
        EXPECT_EQ(obj_PlaceChalkMark(pos, c.heading), c.made) << c.x << "," << c.z;
    }
    gTerrainGrid = nullptr;
    const i32 pos[3] = { 8192, kGround, 8192 };
    EXPECT_EQ(obj_PlaceChalkMark(pos, 0), 0);
}

TEST_F(ChalkTest, PackingKeepsTwelveBitsOfPlaceAndEightOfHeading)
{
    u32 packed[CHALK_MARKS];
    obj_PackChalkMarks(packed);
    for (u32 w : packed) EXPECT_EQ(w, CHALK_PACKED_EMPTY);

    MakeGrid(140, 8);   // reaches x = 286720, past the packed fields' 262144
    const struct {
        i32 x, z;
        int heading;
        i32 backX, backZ;
        int backHeading;
    } cases[] = {
        { 8255, 8200, 1030, 8192, 8192, 1032 },
        { 262143 - 3000, 9000, 4095, 259136, 8960, 4088 },
        { 262144 + 3000, 9000, 100, -1, 0, 0 },   // beyond the fields: not kept
    };
    for (const auto& c : cases) {
        const i32 pos[3] = { c.x, kGround, c.z };
        ASSERT_EQ(obj_PlaceChalkMark(pos, c.heading), 1) << c.x;
    }
    obj_PackChalkMarks(packed);
    EXPECT_EQ(packed[2], CHALK_PACKED_EMPTY);
    EXPECT_EQ(packed[1], 0xFF000000u | (8960u >> 6) << 12 | (259136u >> 6));

    // Unpacking places the marks again from the ring index, wherever the hero stands.
    obj_ResetChalkMarks();
    gChalkIndex = 5;
    obj_UnpackChalkMarks(packed);
    EXPECT_EQ(gChalkIndex, 7);
    for (int i = 0; i < 2; i++) {
        const ChalkMark& m = gChalkMarks[5 + i];
        EXPECT_EQ(m.pos[0], cases[i].backX);
        EXPECT_EQ(m.pos[1], kGround);
        EXPECT_EQ(m.pos[2], cases[i].backZ);
        EXPECT_EQ(m.heading, cases[i].backHeading);
    }
    EXPECT_LT(gChalkMarks[7].pos[0], 0);
}

TEST_F(ChalkTest, AMarkInViewIsOneAdditiveQuadWithItsOwnDepths)
{
    Sprite chalk = {};
    chalk.pageColumn = 2, chalk.pageRow8 = 8, chalk.clutRow = 3, chalk.u = 4, chalk.v = 6, chalk.width = 16,
    chalk.height = 8;
    mth_InitTransformUnit();
    TransformUnit& tu = gTransformUnit;
    tu.OFX = 320, tu.OFY = 240, tu.H = 440;
    gScreenWidth = 640, gScreenHeight = 480;
    cam_SetViewport(0, 0, 640, 480);
    gCameraState = CameraState{};
    gCameraFocus[0] = 8192, gCameraFocus[1] = kGround + 4096, gCameraFocus[2] = 8192 + 6000;
    cam_SetYaw(0);
    cam_SetDistance(256);
    cam_SetHeight(4096);
    gDepthOffset = 3523;
    cam_SetupView();
    gViewRange = 20000;
    ren_Init();
    ren_StartFrame();

    const i32 pos[3] = { 8192, kGround, 8192 };
    ASSERT_EQ(obj_PlaceChalkMark(pos, 0), 1);
    obj_DrawChalkMarks();   // no sprite yet: nothing
    EXPECT_TRUE(pkd_DecodeBuckets().empty());
    gChalkSprite = &chalk;
    obj_DrawChalkMarks();
    std::vector<std::string> lines = pkd_DecodeBuckets();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("FLAT_TEX_QUAD code=0x2E flags=0x04"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("page=10/1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("clut=192"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("uv=(4,6)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("uv=(20,14)"), std::string::npos) << lines[0];

    // Far outside the drawn square it is skipped.
    dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
    ren_StartFrame();
    gCameraFocus[0] += 60 * 2048;
    obj_DrawChalkMarks();
    EXPECT_TRUE(pkd_DecodeBuckets().empty());
    gChalkSprite = nullptr;
}

}   // namespace
