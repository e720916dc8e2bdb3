/*
 * Checks the fixed-point vertex projection, which works entirely through the global
 * gTransformUnit. A test prepares the registers, writes its input to V0, V1 and V2, calls a
 * projection and reads the results back from the same unit: MAC and OUT hold the transformed
 * vertex, SXY the screen point and SZ the scaled depth. Nothing is passed or returned, so the
 * set-up has to come before each run.
 */
#include "foundation/transform.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// The unit after start-up with a 640 x 480 screen.
void SetUp640x480(const Matrix& r)
{
    // Has to come first: it zeroes H, OFX and OFY and resets both ZSF factors, so values written
    // before it would be lost.
    mth_InitTransformUnit();
    gTransformUnit.OFX = 320;
    gTransformUnit.OFY = 240;
    gTransformUnit.H = 440;
    gTransformUnit.ZSF3 = 682;
    gTransformUnit.ZSF4 = 512;
    gTransformUnit.R = r;
}

// 4096 stands for 1.0, because the products are shifted right by 12.
const Matrix kIdentity = { { 4096, 0, 0, 0, 4096, 0, 0, 0, 4096 }, { 0, 0, 0 } };

TEST(TransformTest, InitClearsTheRegistersAndAimsThePointers)
{
    // Filled with junk so that a zero below proves the init wrote it.
    std::memset(&gTransformUnit, 0x5A, sizeof gTransformUnit);
    mth_InitTransformUnit();
    TransformUnit& tu = gTransformUnit;
    EXPECT_EQ(tu.ZSF3, 1365);
    EXPECT_EQ(tu.ZSF4, 1024);
    EXPECT_EQ(tu.H, 0);
    EXPECT_EQ(tu.OFX, 0);
    EXPECT_EQ(tu.SZ1, 0);
    EXPECT_EQ(tu.R.t[2], 0);
    EXPECT_EQ(tu.IR3, 0);
    EXPECT_EQ(tu.V0.x, 0);
    EXPECT_EQ(tu.pV0, &tu.V0);
    EXPECT_EQ(tu.pV2, &tu.V2);
    EXPECT_EQ(tu.pV3, &tu.V3);
    EXPECT_EQ(tu.pSXY1, &tu.SXY1);
    EXPECT_EQ(tu.pSZ0, &tu.SZ0);
    EXPECT_EQ(tu.pSZ3, &tu.SZ3);
    EXPECT_EQ(tu.pR, &tu.R);
    EXPECT_EQ(tu.pMAC3, &tu.MAC3);
    EXPECT_EQ(tu.pOUT, &tu.OUT);
}

TEST(TransformTest, ProjectsPointsAtKnownDepths)
{
    struct Case {
        ShortVector v;
        i32 tz;
        i16 sx, sy;
        i32 sz;
        i32 macZ;
    };
    // The offset from the screen centre is x * 880 / depth, with the depth held to 1..65536, and
    // SZ1 is a quarter of that depth: 100 * 880 / 1760 = 50 gives sx 370. At 100000 the divisor is
    // 65536, so 1000 moves the point by 13. MAC3 and OUT.z keep the depth unclamped.
    const Case cases[] = {
        { { 100, 50, 880, 0 }, 0, 420, 290, 220, 880 },
        { { -100, -50, 880, 0 }, 0, 220, 190, 220, 880 },
        { { 100, 50, 1760, 0 }, 0, 370, 265, 440, 1760 },
        { { 0, 0, -5, 0 }, 0, 320, 240, 0, -5 },   // behind the camera: depth 1
        { { 10, 0, 0, 0 }, 0, 9120, 240, 0, 0 },   // z = 0: depth 1, far off screen
        { { 0, 0, 0, 0 }, 100000, 320, 240, 16384, 100000 },
        { { 1000, -1000, 0, 0 }, 100000, 333, 227, 16384, 100000 },   // divisions truncate towards zero
        { { 0, 0, 0, 0 }, 65537, 320, 240, 16384, 65537 },
        { { 0, 0, 3, 0 }, 0, 320, 240, 0, 3 },
    };
    for (const Case& c : cases) {
        Matrix r = kIdentity;
        r.t[2] = c.tz;
        SetUp640x480(r);
        gTransformUnit.V0 = c.v;
        mth_ProjectVertex();
        EXPECT_EQ(gTransformUnit.SXY0.sx, c.sx) << c.v.x << " " << c.v.z;
        EXPECT_EQ(gTransformUnit.SXY0.sy, c.sy) << c.v.x << " " << c.v.z;
        EXPECT_EQ(gTransformUnit.SZ1, c.sz) << c.v.z;
        EXPECT_EQ(gTransformUnit.MAC3, c.macZ);
        EXPECT_EQ(gTransformUnit.OUT.z, c.macZ);
    }
}

TEST(TransformTest, AppliesTheMatrixRowByRowWithTranslation)
{
    // A quarter turn about z; the unit uses the rows, mth_ApplyMatrix the columns.
    Matrix r = { { 0, -4095, 0, 4095, 0, 0, 0, 0, 4096 }, { 10, 20, 30 } };
    SetUp640x480(r);
    gTransformUnit.V0 = { 4096, 0, 850, 0 };
    mth_ProjectVertex();
    EXPECT_EQ(gTransformUnit.MAC1, 10);
    // The second row gives 4095 * 4096 >> 12 = 4095; the second column would give -4095.
    EXPECT_EQ(gTransformUnit.MAC2, 4095 + 20);
    EXPECT_EQ(gTransformUnit.MAC3, 880);
    EXPECT_EQ(gTransformUnit.OUT.x, 10);
    EXPECT_EQ(gTransformUnit.OUT.y, 4115);
    EXPECT_EQ(gTransformUnit.SXY0.sx, 330);
    EXPECT_EQ(gTransformUnit.SXY0.sy, 4355);
    EXPECT_EQ(gTransformUnit.SZ1, 220);
}

TEST(TransformTest, ProjectsATriangleIntoThreeSlots)
{
    SetUp640x480(kIdentity);
    gTransformUnit.V0 = { 100, 50, 880, 0 };
    gTransformUnit.V1 = { 0, 0, 440, 0 };
    gTransformUnit.V2 = { -100, 0, 1760, 0 };
    mth_ProjectTriangle();
    TransformUnit& tu = gTransformUnit;
    EXPECT_EQ(tu.SXY0.sx, 420);
    EXPECT_EQ(tu.SXY0.sy, 290);
    EXPECT_EQ(tu.SXY1.sx, 320);
    EXPECT_EQ(tu.SXY1.sy, 240);
    EXPECT_EQ(tu.SXY2.sx, 270);
    EXPECT_EQ(tu.SXY2.sy, 240);
    EXPECT_EQ(tu.SZ1, 220);
    EXPECT_EQ(tu.SZ2, 110);
    EXPECT_EQ(tu.SZ3, 440);
    // SZ0 repeats the first vertex's depth, while the MAC registers are left with the last vertex.
    EXPECT_EQ(tu.SZ0, 220);
    EXPECT_EQ(tu.MAC1, -100);
    EXPECT_EQ(tu.MAC3, 1760);
    // 770 * 682 >> 12 = 128, about half the mean depth.
    EXPECT_EQ((tu.SZ1 + tu.SZ2 + tu.SZ3) * tu.ZSF3 >> 12, 128);
}

}   // namespace
