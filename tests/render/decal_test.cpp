// tests/render/decal_test.cpp — ground decals: ageing, growth, the tilt to the slope, the lit and
// faded quad with its underlay, and the view test.
#include "render/decal.h"

#include <cstring>

#include "render/terrain.h"
#include "tests/render/effect_fixture.h"

namespace {

class DecalTest : public EffectTest {
protected:
    Sprite* spark = nullptr;
    u32 grid[16 * 16 * 2] = {};

    void SetUp() override
    {
        EffectTest::SetUp();
        LoadSprites();
        spark = anm_FindSprite("SPARK");
        gViewCells = 20;
        // Light 2048 on every channel at the middle entry: decals are drawn at half their colour.
        std::memset(gCellLightTables, 0, sizeof gCellLightTables);
        std::memset(gCellTypes, 0, sizeof gCellTypes);
        for (int k = 0; k < 3; k++) gCellLightTables[0][128][k] = 2048;
        dcl_Init();
    }
    Decal* Make(u32 flags = 0, i32 ahead = 2048, i32 side = 0)
    {
        i32 at[3];
        Ahead(at, ahead, -245, side);
        return dcl_Create(at, spark, 0, 256, 256, flags);
    }
    static void Frame()
    {
        NewFrame();
        dcl_Update();
    }
};

TEST_F(DecalTest, FadesOverSixtyFourFramesAndIsFreedAtTheSixtyFifth)
{
    Decal* d = Make();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pos[1], 0);   // raised by 245
    EXPECT_EQ(d->pitch, 63488);
    EXPECT_EQ(d->lifeRate, 16);
    EXPECT_EQ(d->blend, 1);
    d->blend = 2;   // unlit
    Frame();
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // Life 1008: 128 x 1008 / 1024 = 126. Lying flat 2048 ahead, seen edge on; the near corners first.
    EXPECT_EQ(lines[0].rfind("686 FLAT_TEX_QUAD code=0x2E flags=0x06 alpha=0 rgb=126,126,126", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("uv=(16,32) clut=64"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("page=9/2"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(" z=1328 z=1328 z=1456 z=1456"), std::string::npos) << lines[0];
    for (int frame = 2; frame <= 64; frame++) Frame();
    EXPECT_EQ(gDecalCount, 1);
    EXPECT_EQ(d->life, 0);
    EXPECT_EQ(d->age, 64);
    Frame();
    EXPECT_EQ(gDecalCount, 0);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(DecalTest, ColouredDecalGetsADarkUnderlayOneBucketBehind)
{
    Decal* d = Make();
    d->blend = 5;
    Frame();
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The underlay: 1008 / 8 on every channel, subtractive, drawn first.
    EXPECT_EQ(lines[0].rfind("687 FLAT_TEX_QUAD code=0x2E flags=0x06 alpha=0 rgb=126,126,126", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("page=9/2"), std::string::npos) << lines[0];
    // The decal lit by the ground's light 64: ((128 x 64) >> 7) x 1008 / 1024 = 63, additive.
    EXPECT_EQ(lines[1].rfind("686 FLAT_TEX_QUAD code=0x2E flags=0x06 alpha=0 rgb=63,63,63", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("page=9/1"), std::string::npos) << lines[1];
}

TEST_F(DecalTest, RippleGrowsWithItsLife)
{
    i32 at[3];
    Ahead(at, 2048);
    Decal* d = dcl_Create(at, spark, 0, 16, 16, dcf_GROWING);
    d->life = 1000;
    dcl_Update();
    EXPECT_EQ(d->life, 984);
    EXPECT_EQ(d->halfWidth, 16 + 15);
    EXPECT_EQ(d->halfLength, 16 + 15);
    for (int i = 0; i < 40; i++) dcl_Update();
    EXPECT_EQ(d->life, 984 - 40 * 16);
    EXPECT_LT(d->halfWidth - 31, 40 * 15);   // slower as the life falls
}

TEST_F(DecalTest, PermanentDecalCountsAsFullyGrown)
{
    Decal* d = Make(dcf_GROWING);
    d->life = DECAL_PERMANENT;
    d->blend = 2;
    for (int i = 0; i < 100; i++) dcl_Update();
    NewFrame();
    dcl_Update();
    EXPECT_EQ(gDecalCount, 1);
    EXPECT_EQ(d->halfWidth, 256);   // no growth, no shrinking
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("rgb=128,128,128"), std::string::npos) << lines[0];
}

TEST_F(DecalTest, TiltFollowsTheSlopeAndItsLimit)
{
    // Row 8 of cells one kilounit higher than row 7: h2 - h1 = 1024 over a half length of 1024.
    for (int x = 0; x < 16; x++) grid[(8 * 16 + x) * 2 + 1] = 2 << 4;
    gTerrainGrid = grid;
    i32 at[3] = { kFocus, 0, kFocus };
    Decal* free = dcl_Create(at, spark, 0, 256, 1024, 0);
    Decal* limited = dcl_Create(at, spark, 0, 256, 1024, dcf_TILTLIMIT);
    EXPECT_EQ(free->pitch, u16(-1536));
    EXPECT_EQ(limited->pitch, 2560);
    Decal* flat = dcl_Create(at, spark, 0, 256, 1024, dcf_GROWING);
    EXPECT_EQ(flat->pitch, 63488);
}

TEST_F(DecalTest, DecalsOutsideTheViewAreaAreKeptButNotDrawn)
{
    Make(0, 2048, 25000);   // beside the view area
    Make(0, -25000, 0);     // behind it
    Frame();
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(gDecalCount, 2);
}

TEST_F(DecalTest, PoolOfSixtyFour)
{
    for (int i = 0; i < DECAL_POOL_SIZE; i++) ASSERT_NE(Make(), nullptr);
    EXPECT_EQ(Make(), nullptr);
}

}   // namespace
