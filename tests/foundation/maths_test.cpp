/*
 * Pins the exact integer results of fixed-point maths routines: trigonometry, roots, lengths,
 * normalizing, 3x3 matrices with a translation, and curve helpers. Where many inputs are covered,
 * a test walks a table of rows and compares each result for equality, with no tolerance. In
 * matrices and unit vectors 4096 stands for 1.0, and in the table-driven angles it stands for a
 * full turn; the radian tests use 4096 per radian instead. The wanted values record how each
 * routine rounds, so a moved shift or a switch from truncating to rounding fails even when it
 * changes a result by one. No test depends on another.
 */
#include "foundation/maths.h"

#include <gtest/gtest.h>

namespace {

// Takes the nine rotation entries row by row, then the translation. A call with nine values means
// a zero translation, so as a wanted matrix it also demands that the translation is cleared.
Matrix Rows(i16 a, i16 b, i16 c, i16 d, i16 e, i16 f, i16 g, i16 h, i16 i, i32 tx = 0, i32 ty = 0, i32 tz = 0)
{
    return Matrix{ { a, b, c, d, e, f, g, h, i }, { tx, ty, tz } };
}

// EXPECT rather than ASSERT lets one run report each wrong entry with its index instead of
// stopping at the first.
void ExpectMatrix(const Matrix& got, const Matrix& want)
{
    for (int i = 0; i < 9; i++) EXPECT_EQ(got.m[i], want.m[i]) << "m[" << i << "]";
    for (int i = 0; i < 3; i++) EXPECT_EQ(got.t[i], want.t[i]) << "t[" << i << "]";
}

// The table rounds to the nearest integer. At angle 3 the sine is about 18.85 and is stored as 19,
// while the cosine of about 4095.96 is stored as 4096. The four quadrant edges reach the full
// 4096.
TEST(MathsTest, SinCosTableRoundsAndHitsTheQuadrantEdges)
{
    struct Case {
        int angle;
        i16 sin, cos;
    };
    const Case cases[] = {
        { 0, 0, 4096 },      { 1024, 4096, 0 },   { 2048, 0, -4096 }, { 3072, -4096, 0 },
        { 512, 2896, 2896 }, { 341, 2046, 3548 }, { 3, 19, 4096 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gSinCosTable[c.angle].sin, c.sin) << c.angle;
        EXPECT_EQ(gSinCosTable[c.angle].cos, c.cos) << c.angle;
    }
}

// Unlike the table, these functions drop the fraction, so angle 3 gives 18 and the peak is 4095
// instead of 4096. Angles outside one turn wrap: -1024 gives the values of 3072, and 4608 those of
// 512.
TEST(MathsTest, FastSineTruncatesAndStopsAt4095)
{
    struct Case {
        int angle;
        i32 sin, cos;
    };
    const Case cases[] = {
        { 0, 0, 4095 },      { 1024, 4095, 0 },          { 2048, 0, -4095 }, { 3072, -4095, 0 },
        { -1024, -4095, 0 }, { 4096 + 512, 2896, 2896 }, { 3, 18, 4095 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gm_Sin(c.angle), c.sin) << c.angle;
        EXPECT_EQ(gm_Cos(c.angle), c.cos) << c.angle;
    }
}

// The result is a - b, moved by a full turn of 4096 only when its magnitude exceeds 2048. For 100
// and 4000 the difference -3900 becomes 196; for 2049 and 0 it becomes -2047. Exactly half a turn
// is left alone, so 2048 and -2048 both occur. The return value tells whether the stored
// difference is negative.
TEST(MathsTest, AngleDiffTakesTheShortWayAndKeepsTheSignAtHalfATurn)
{
    struct Case {
        i16 a, b, diff;
        bool negative;
    };
    const Case cases[] = {
        { 100, 4000, 196, false }, { 4000, 100, -196, true }, { 5, 5, 0, false },       { 2048, 0, 2048, false },
        { 0, 2048, -2048, true },  { 2049, 0, -2047, true },  { 0, 2049, 2047, false }, { 1000, 0, 1000, false },
    };
    for (const Case& c : cases) {
        // A value no row expects, so a call that fails to write its output cannot pass.
        i16 out = 12345;
        EXPECT_EQ(mth_GetAngleDiff(c.a, c.b, &out), c.negative) << c.a << " " << c.b;
        EXPECT_EQ(out, c.diff) << c.a << " " << c.b;
    }
}

// The argument order is y, then x. Results lie above -2048 and up to 2048 in these rows: the
// negative x axis gives +2048, and the undefined input (0, 0) gives 0.
TEST(MathsTest, Atan2OnTheAxesAndDiagonals)
{
    struct Case {
        i32 y, x, angle;
    };
    const Case cases[] = {
        { 0, 1, 0 },   { 1, 0, 1024 },  { 0, -1, 2048 },   { -1, 0, -1024 }, { 0, -100000, 2048 },
        { 1, 1, 512 }, { 1, -1, 1536 }, { -1, -1, -1536 }, { -1, 1, -512 },  { 0, 0, 0 },
    };
    for (const Case& c : cases) EXPECT_EQ(mth_Atan2(c.y, c.x), c.angle) << c.y << ", " << c.x;
}

// The heading is unsigned, so minus x is 3072 where mth_Atan2 would give -1024. Height plays no
// part: from (5, 9, 5) to (6, -9, 6) only the steps of 1 in x and z count, which gives 512.
TEST(MathsTest, HeadingIsZeroAlongPlusZAndGrowsTowardsPlusX)
{
    struct Case {
        Vector from, to;
        u16 heading;
    };
    const Case cases[] = {
        { { 0, 0, 0 }, { 0, 0, 1 }, 0 },     { { 0, 0, 0 }, { 1, 0, 0 }, 1024 },
        { { 0, 0, 0 }, { 0, 0, -1 }, 2048 }, { { 0, 0, 0 }, { -1, 0, 0 }, 3072 },
        { { 5, 9, 5 }, { 6, -9, 6 }, 512 },  { { 100, 0, 100 }, { 100, 0, 5000 }, 0 },
    };
    for (const Case& c : cases) EXPECT_EQ(mth_GetHeading(&c.from, &c.to), c.heading) << c.to.x << " " << c.to.z;
}

// The fixed forms keep fraction bits by scaling before the root: gm_SqrtFixed gives 64 times the
// root and gm_Sqrt30 32768 times. For 2 that is 90.5 and 46340.95, floored to 90 and 46340.
// 0xFFFE0001 is 65535 squared, the largest perfect square in 32 bits. For 0xFFFFFFFF the fixed
// result 4194303 exceeds 65535 x 64 = 4194240, which shows that the fraction is not lost first.
TEST(MathsTest, SquareRootsFloorAtZeroOneAndTheLargestInputs)
{
    struct Case {
        u32 x, sqrt, sqrtFixed, sqrt30;
    };
    const Case cases[] = {
        { 0, 0, 0, 0 },
        { 1, 1, 64, 32768 },
        { 2, 1, 90, 46340 },
        { 4, 2, 128, 65536 },
        { 4096, 64, 4096, 2097152 },
        { 0xFFFE0001u, 65535, 4194240, 2147450880 },
        { 0xFFFFFFFFu, 65535, 4194303, 2147483647 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gm_Sqrt(c.x), c.sqrt) << c.x;
        EXPECT_EQ(gm_SqrtFixed(c.x), c.sqrtFixed) << c.x;
        EXPECT_EQ(gm_Sqrt30(c.x), c.sqrt30) << c.x;
        EXPECT_EQ(gm_Sqrt64(c.x), c.sqrt) << c.x;
    }
    // The root is about 158113.88, from an input too large for 32 bits, and is floored as well.
    EXPECT_EQ(gm_Sqrt64(25000000000ull), 158113u);
    EXPECT_EQ(gm_Sqrt64(0xFFFFFFFFFFFFFFFFull), 0xFFFFFFFFu);
}

// The exact length must read the sum of squares as unsigned. In the last row the sum is
// 2863277138, which gm_LengthSquared3D returns as the negative -1431690158, while gm_Length3D
// still finds the root 53509. The fast form is an estimate that can fall on either side: 938 for
// 1000, but 394 for 374.
TEST(MathsTest, LengthsOfSmallAndLargestVectors)
{
    struct Case {
        i32 v[3];
        u32 length3, fast3;
        i32 squared;
    };
    const Case cases[] = {
        { { 0, 0, 0 }, 0, 0, 0 },
        { { 1, 0, 0 }, 1, 1, 1 },
        { { 3, 4, 0 }, 5, 4, 25 },   // the estimate is low for short vectors
        { { 1, 2, 2 }, 3, 2, 9 },
        { { 1000, 0, 0 }, 1000, 938, 1000000 },
        { { -100, 200, -300 }, 374, 394, 140000 },
        { { 37837, 0, 37837 }, 53509, 49661, -1431690158 },   // the sum of squares wraps past 2^31
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gm_Length3D(c.v), c.length3) << c.v[0];
        EXPECT_EQ(gm_FastLength3D(c.v), c.fast3) << c.v[0];
        EXPECT_EQ(gm_LengthSquared3D(c.v), c.squared) << c.v[0];
    }
    // 46340 is the largest value whose square fits in an i32. Twice that square is 4294791200,
    // still below 2^32; with 46341 in both components the sum would wrap.
    const i32 edge[2] = { 46340, 46340 };
    EXPECT_EQ(gm_Length2D(edge), 65534u);
    const i32 v34[2] = { 3, -4 };
    EXPECT_EQ(gm_Length2D(v34), 5u);
}

// The call overwrites its argument with the magnitudes, larger first, so callers lose the signs
// and the order. The length is an estimate: 1160 for (-1000, 500), where the true length is about
// 1118.
TEST(MathsTest, FastLength2DSortsItsArgument)
{
    struct Case {
        i32 in[2], length, max, min;
    };
    const Case cases[] = {
        { { 0, 0 }, 0, 0, 0 },
        { { 3, 4 }, 5, 4, 3 },
        { { -1000, 500 }, 1160, 1000, 500 },
        { { 0, -4096 }, 3936, 4096, 0 },
    };
    for (const Case& c : cases) {
        // The function writes to its argument, so each row is copied out of the const table.
        i32 v[2] = { c.in[0], c.in[1] };
        EXPECT_EQ(mth_FastLength2D(v), c.length) << c.in[0] << " " << c.in[1];
        EXPECT_EQ(v[0], c.max);
        EXPECT_EQ(v[1], c.min);
    }
}

// For (3, 4, 0) the length is 5, and 3 x 4096 / 5 = 2457.6 becomes 2457. The negative row gives
// -2457, where a flooring shift would give -2458. A zero vector yields zeros instead of a division
// by zero.
TEST(MathsTest, NormalizeTruncatesTowardsZero)
{
    struct Case {
        i32 in[3], unit[3], unit256[3];
    };
    const Case cases[] = {
        { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } },
        { { 3, 4, 0 }, { 2457, 3276, 0 }, { 153, 204, 0 } },
        { { -3, 0, -4 }, { -2457, 0, -3276 }, { -153, 0, -204 } },
        { { 0, 7, 0 }, { 0, 4096, 0 }, { 0, 256, 0 } },
    };
    for (const Case& c : cases) {
        i32 out[3], out256[3];
        gm_NormalizeVector(c.in, out);
        gm_Normalize256(c.in, out256);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(out[i], c.unit[i]) << c.in[0] << " " << i;
            EXPECT_EQ(out256[i], c.unit256[i]) << c.in[0] << " " << i;
        }
    }
    i32 v[2] = { 3, 4 };
    // Input and output are the same array, so both components must be computed from the old
    // values.
    gm_Normalize2D(v, v);
    EXPECT_EQ(v[0], 2457);
    EXPECT_EQ(v[1], 3276);
    const i32 zero[2] = { 0, 0 };
    // Starts at 9 so that the zeros below prove the function wrote them.
    i32 out[2] = { 9, 9 };
    gm_Normalize2D(zero, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
}

// These products are not shifted back to 4096 = 1.0. Two unit vectors therefore give a cross
// product of 4096 x 4096, and the caller has to scale it down.
TEST(MathsTest, ProductsWithoutShift)
{
    const i32 a[3] = { 1, 2, 3 }, b[3] = { 4, 5, 6 };
    i32 out[3];
    gm_MulComponents(a, b, out);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 10);
    EXPECT_EQ(out[2], 18);
    EXPECT_EQ(gm_Dot3(a, b), 32);
    gm_CrossProduct(a, b, out);
    EXPECT_EQ(out[0], -3);
    EXPECT_EQ(out[1], 6);
    EXPECT_EQ(out[2], -3);
    const i32 x[3] = { 4096, 0, 0 }, z[3] = { 0, 0, 4096 };
    gm_CrossProduct(z, x, out);   // z x x = y
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 4096 * 4096);
    EXPECT_EQ(out[2], 0);
}

// Results are in radians x 4096, so a quarter turn is 6433. Inputs beyond 4096 in either direction
// give the result of the nearest end. Each row keeps acos = 6433 - asin, for example 6433 - 2144 =
// 4289 at 2048.
TEST(MathsTest, ArcsineTableClampsItsIndex)
{
    struct Case {
        i32 x, asin, acos;
    };
    const Case cases[] = {
        { 0, 0, 6433 },          { 4096, 6433, 0 },       { 5000, 6433, 0 },
        { -4096, -6433, 12866 }, { -9999, -6433, 12866 }, { 2048, 2144, 4289 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gm_Asin(c.x), c.asin) << c.x;
        EXPECT_EQ(gm_Acos(c.x), c.acos) << c.x;
    }
}

// With x = 0 there is no ratio, and the sign of y decides: positive gives a quarter turn, zero or
// negative gives minus a quarter turn. A ratio of 8 already counts as a quarter turn. The second
// function uses 4096 per half turn; it gives exactly 2048 for x = 0, but 2047 when the result
// comes from a ratio.
TEST(MathsTest, ArctangentInRadians)
{
    struct Case {
        i32 y, x, radians, halfTurns;
    };
    const Case cases[] = {
        { 1, 0, 6433, 2048 },    { 0, 0, -6433, -2048 }, { -5, 0, -6433, -2048 }, { 1, 1, 3216, 1023 },
        { -1, 1, -3216, -1023 }, { 0, 7, 0, 0 },         { 8, 1, 6433, 2047 },    { -8, 1, -6433, -2047 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mth_AtanRadians(c.y, c.x), c.radians) << c.y << ", " << c.x;
        EXPECT_EQ(mth_AtanHalfTurns(c.y, c.x), c.halfTurns) << c.y << ", " << c.x;
    }
    // Takes the tangent itself, with 4096 as 1.0, so 4096 means an eighth of a turn.
    EXPECT_EQ(mth_AtanTangent(4096), 3216);
    EXPECT_EQ(mth_AtanTangent(0), 0);
}

// The angle is in radians x 4096, which makes a quarter turn 6434 and a full turn 25736, and the
// amplitude is 16383. Negative angles are accepted.
TEST(MathsTest, QuarterWaveSineByQuadrant)
{
    struct Case {
        i32 r, sin, cos;
    };
    const Case cases[] = {
        { 0, 0, 16383 },      { 3217, 11585, 11585 }, { 6434, 16383, 0 },   { 12868, 0, -16383 },
        { 19302, -16383, 0 }, { 25736, 0, 16383 },    { -6434, -16383, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gm_SinRad(c.r), c.sin) << c.r;
        EXPECT_EQ(gm_CosRad(c.r), c.cos) << c.r;
    }
}

// The result is a times b, with a's rotation applied to b's translation before a's own translation
// is added.
TEST(MathsTest, ComposeShiftsEachProductBeforeAdding)
{
    Matrix out;
    // Identity with a translation after a quarter turn about z.
    Matrix a = Rows(4096, 0, 0, 0, 4096, 0, 0, 0, 4096, 10, 20, 30);
    Matrix b = Rows(0, -4095, 0, 4095, 0, 0, 0, 0, 4096, 100, 0, 0);
    EXPECT_EQ(mth_ComposeMatrix(&a, &b, &out), &out);
    ExpectMatrix(out, Rows(0, -4095, 0, 4095, 0, 0, 0, 0, 4096, 110, 20, 30));
    // The rotation turns b's translation.
    Matrix c = Rows(4096, 0, 0, 0, 4096, 0, 0, 0, 4096, 4096, 0, 0);
    mth_ComposeMatrix(&b, &c, &out);
    ExpectMatrix(out, Rows(0, -4095, 0, 4095, 0, 0, 0, 0, 4096, 100, 4095, 0));
    // Two halves round down separately: 2048 x 1 >> 12 is 0, -2048 x 1 >> 12 is -1.
    Matrix d = Rows(2048, 2048, 0, -2048, -2048, 0, 0, 0, 0);
    // Adding first and shifting once would give 4096 >> 12 = 1 and -4096 >> 12 = -1 instead of the
    // 0 and -2 expected below.
    Matrix e = Rows(1, 0, 0, 1, 0, 0, 0, 0, 0);
    mth_ComposeMatrix(&d, &e, &out);
    EXPECT_EQ(out.m[0], 0);
    EXPECT_EQ(out.m[3], -2);
    // out may be one of the inputs.
    mth_ComposeMatrix(&a, &b, &a);
    ExpectMatrix(a, Rows(0, -4095, 0, 4095, 0, 0, 0, 0, 4096, 110, 20, 30));
}

// Entries are read by column: out.x uses m[0], m[3] and m[6]. In the first row y is (-4095 x 4096
// >> 12) + 2 = -4093. In the third, 2048 + 2048 is summed before the shift and gives 1, where
// mth_ComposeMatrix would give 0.
TEST(MathsTest, ApplyMatrixUsesTheTransposeAndOneShift)
{
    struct Case {
        Matrix m;
        Vector v, want;
    };
    const Case cases[] = {
        { Rows(0, -4095, 0, 4095, 0, 0, 0, 0, 4096, 1, 2, 3), { 4096, 0, 0 }, { 1, -4093, 3 } },
        { Rows(0, -4095, 0, 4095, 0, 0, 0, 0, 4096), { 0, 4096, 0 }, { 4095, 0, 0 } },
        { Rows(2048, 0, 0, 2048, 0, 0, 0, 0, 0), { 1, 1, 0 }, { 1, 0, 0 } },
        { Rows(-4096, 0, 0, 0, 0, 0, 0, 0, 0), { 1, 0, 0 }, { -1, 0, 0 } },
        // 3 x 32767 x 65536 wraps in 32 bits before the shift.
        { Rows(32767, 0, 0, 32767, 0, 0, 32767, 0, 0), { 65536, 65536, 65536 }, { 524240, 0, 0 } },
    };
    for (const Case& c : cases) {
        Vector out;
        mth_ApplyMatrix(&c.v, &c.m, &out);
        EXPECT_EQ(out.x, c.want.x);
        EXPECT_EQ(out.y, c.want.y);
        EXPECT_EQ(out.z, c.want.z);
    }
}

// The Make functions replace the rotation but leave the translation 7, 8, 9 alone; only the
// identity clears it. The turning axis keeps 4096 while the other entries peak at 4095, even at
// angle 0.
TEST(MathsTest, RotationBuildersUseTheFastSine)
{
    Matrix m = Rows(1, 2, 3, 4, 5, 6, 7, 8, 9, 7, 8, 9);
    gm_MakeRotMatrixY(1024, &m);
    ExpectMatrix(m, Rows(0, 0, 4095, 0, 4096, 0, -4095, 0, 0, 7, 8, 9));
    gm_MakeRotMatrixX(0, &m);
    ExpectMatrix(m, Rows(4096, 0, 0, 0, 4095, 0, 0, 0, 4095, 7, 8, 9));
    gm_MakeRotMatrixX(1024, &m);
    ExpectMatrix(m, Rows(4096, 0, 0, 0, 0, -4095, 0, 4095, 0, 7, 8, 9));
    gm_MakeRotMatrixZ(1024, &m);
    ExpectMatrix(m, Rows(0, -4095, 0, 4095, 0, 0, 0, 0, 4096, 7, 8, 9));
    gm_MakeIdentityMatrix(&m);
    ExpectMatrix(m, Rows(4096, 0, 0, 0, 4096, 0, 0, 0, 4096));

    m.t[0] = 5;
    // The Rotate functions multiply the new rotation onto the right of the matrix and keep its
    // translation.
    gm_RotateMatrixZ(1024, &m);
    ExpectMatrix(m, Rows(0, -4095, 0, 4095, 0, 0, 0, 0, 4096, 5, 0, 0));
    gm_RotateMatrixZ(1024, &m);   // (0, -4095) x RotZ: -4095 x 4095 >> 12 = -4095
    ExpectMatrix(m, Rows(-4095, 0, 0, 0, -4095, 0, 0, 0, 4096, 5, 0, 0));
    gm_MakeIdentityMatrix(&m);
    gm_RotateMatrixX(1024, &m);
    ExpectMatrix(m, Rows(4096, 0, 0, 0, 0, -4095, 0, 4095, 0));
    gm_MakeIdentityMatrix(&m);
    gm_RotateMatrixY(1024, &m);
    ExpectMatrix(m, Rows(0, 0, 4095, 0, 4096, 0, -4095, 0, 0));
}

// Column i is multiplied by scale[i] and shifted down by 12, so -4096 in the first column becomes
// -2048. The translation is not scaled.
TEST(MathsTest, ScaleMatrixScalesColumns)
{
    Matrix m = Rows(4096, 4096, 4096, 0, 4096, 0, -4096, 0, 4096, 1, 2, 3);
    const i32 scale[3] = { 2048, 4096, 8192 };
    mth_ScaleMatrix(scale, &m);
    ExpectMatrix(m, Rows(2048, 4096, 8192, 0, 4096, 0, -2048, 0, 8192, 1, 2, 3));
}

// All components shift by the same amount until each is below 32768 in magnitude. 65536 needs two
// steps, since one leaves 32768, and the same shift turns 100 into 25 and -3 into -1, rounding
// down.
TEST(MathsTest, ShiftDownKeepsTheDirection)
{
    struct Case {
        Vector in, want;
    };
    const Case cases[] = {
        { { 32767, -32767, 0 }, { 32767, -32767, 0 } },
        { { 65536, -3, 100 }, { 16384, -1, 25 } },
        { { -65535, 0, 0 }, { -16384, 0, 0 } },   // -32768 is not below 32768 in magnitude
        { { 0, 0, 1 << 30 }, { 0, 0, 16384 } },
    };
    for (const Case& c : cases) {
        Vector v = c.in;
        mth_ShiftDownVector(&v, &v);
        EXPECT_EQ(v.x, c.want.x);
        EXPECT_EQ(v.y, c.want.y);
        EXPECT_EQ(v.z, c.want.z);
    }
    i32 three[3] = { 65536, -3, 100 };
    mth_ShiftDownVector(three, three);
    EXPECT_EQ(three[0], 16384);
    EXPECT_EQ(three[1], -1);
    EXPECT_EQ(three[2], 25);
    // The two-component form has a tighter limit: 8192, which the three-component form would leave
    // alone, is shifted by two.
    i32 two[2] = { 8192, -1 };
    mth_ShiftDown2D(two, two);
    EXPECT_EQ(two[0], 2048);
    EXPECT_EQ(two[1], -1);
}

TEST(MathsTest, FurtherMembers)
{
    EXPECT_EQ(mth_BitMask(0), 1u);
    EXPECT_EQ(mth_BitMask(1), 3u);
    // The mask covers the highest set bit and one bit more: 5 fills up to 7, then widens to 15.
    EXPECT_EQ(mth_BitMask(5), 15u);
    EXPECT_EQ(mth_BitMask(0x80000000u), 0xFFFFFFFFu);
    EXPECT_EQ(mth_CurveHyper(0), 16769024);
    EXPECT_EQ(mth_CurveHyper(4096), -4096);
    EXPECT_EQ(mth_Bias(0, 1234), 1234);
    // Fits t / (1 + a(1 - t)) in units of 4096: 2048 / 1.5 = 1365. With a = -4096 and t = 0 that
    // divisor is zero, the case checked next.
    EXPECT_EQ(mth_Bias(4096, 2048), 1365);
    EXPECT_EQ(mth_Bias(-4096, 0), 0);   // divisor 0: t
    EXPECT_EQ(mth_Gain(0, 1000), 1000);
    EXPECT_EQ(mth_Gain(0, 3000), 3000);
    EXPECT_EQ(mth_Cos(0), 4096);
    EXPECT_EQ(mth_Cos(1024), 0);
    EXPECT_EQ(mth_Cos(2048), -4096);
    EXPECT_EQ(mth_Cos(512), 2896);
    EXPECT_EQ(mth_PeriodicRamp(1000, 0, 0, 0), 1000);
    // The position within the period is 1000, and the backward run gives 4095 - 1000 = 3095.
    EXPECT_EQ(mth_PeriodicRamp(4096 + 1000, 0, 0, 0), 3095);   // odd periods run backwards
    EXPECT_EQ(mth_PeriodicRamp(1000, 0, 2000, 0), 2000);
    EXPECT_EQ(mth_PeriodicSquare(1000, 0, 0, 0), 0);
    EXPECT_EQ(mth_PeriodicSquare(3000, 0, 0, 0), 4096);
    EXPECT_EQ(mth_PeriodicSmooth(2048, 0, 0, 0), 2048);
    EXPECT_EQ(mth_PeriodicSmooth(0, 0, 0, 0), 0);

    Matrix a = Rows(0, -4095, 0, 4095, 0, 0, 0, 0, 4096, 1, 2, 3);
    Matrix b = Rows(4096, 0, 0, 0, 4096, 0, 0, 0, 4096, 4096, 0, 0);
    // Filled with 9 to show which half each call writes: mth_MulRotation leaves the translation,
    // mth_TransformTranslation leaves the rotation.
    Matrix out = Rows(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    mth_MulRotation(&a, &b, &out);
    ExpectMatrix(out, Rows(0, -4095, 0, 4095, 0, 0, 0, 0, 4096, 9, 9, 9));
    mth_TransformTranslation(&a, &b, &out);
    ExpectMatrix(out, Rows(0, -4095, 0, 4095, 0, 0, 0, 0, 4096, 1, 4097, 3));
    mth_CopyMatrix(&a, &out);
    ExpectMatrix(out, a);
    Matrix outer = Rows(0, 0, 0, 0, 0, 0, 0, 0, 0, 4096, 2048, 0);
    const Vector v = { 1, 2, 3 };
    mth_AddOuterProduct(&v, &outer);
    // Row r, column c is t[r] x v[c] >> 12: the second row is 2048 x 1, 2 and 3 shifted, giving 0,
    // 1 and 1.
    ExpectMatrix(outer, Rows(1, 2, 3, 0, 1, 1, 0, 0, 0, 4096, 2048, 0));

    // A straight run of control points gives points on the line; the first entry is the offset.
    const Vector curve[8] = { { 100, 0, 0 },   { 0, 0, 0 },     { 4096, 0, 0 },  { 8192, 0, 0 },
                              { 12288, 0, 0 }, { 16384, 0, 0 }, { 20480, 0, 0 }, { 24576, 0, 0 } };
    Vector p;
    // Each 1024 of the parameter moves on by one control point: 0 lands on the 4096 point and 1024
    // on the 8192 point, each with the offset 100 added.
    mth_BSplinePoint(0, curve, &p);
    EXPECT_EQ(p.x, 100 + 4096);
    mth_BSplinePoint(1024, curve, &p);
    EXPECT_EQ(p.x, 100 + 8192);
}

}   // namespace
