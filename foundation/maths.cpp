// foundation/maths.cpp — the mth_ maths library and the tables both halves share.
#include "foundation/maths.h"

#include <cmath>
#include <numbers>


// Fixed-point maths on integers, where 4096 mostly stands for 1.0: square roots, vector lengths,
// 3x3 rotations with translations, angles, bias curves and spline points. The sine, arcsine and
// spline tables are filled once by mth_BuildTables, which a static object calls at start-up; the
// table readers give zeros or wrong values before that. Two angle units are in use: 4096 to a full
// turn for gm_Sin, gm_Cos and the rotation builders, and 4096 to a radian for gm_Asin, gm_SinRad
// and the arctangents built on gm_Asin. Most results are truncated or shifted, so the order of
// shifts and sums is part of the result.
SinCos gSinCosTable[4096];
i16 gm_AsinTable[GM_ASIN_ENTRIES];
i16 gm_SinTable[GM_SIN_ENTRIES];
i16 gm_QuarterSinTable[GM_QUARTER_ENTRIES];

namespace {

// 32-bit arithmetic as the original's: products and sums keep their low 32 bits.
i32 Lo32(i64 v) { return static_cast<i32>(static_cast<u32>(static_cast<u64>(v))); }

i32 MulLo(i32 a, i32 b) { return Lo32(static_cast<i64>(a) * b); }

i32 AddW(i32 a, i32 b) { return Lo32(static_cast<i64>(a) + b); }

i32 Shl(i32 v, int n) { return static_cast<i32>(static_cast<u32>(v) << n); }

// Signed division truncating towards zero; the one overflowing case wraps.
i32 DivW(i32 a, i32 b) { return Lo32(static_cast<i64>(a) / b); }

// Uniform cubic B-spline basis weights (4096 = 1.0) for 4096 steps through a segment.
i16 kBSplineWeights[4096][4];

// The double nearest 1 / (2 pi): atan2(0, -1) then gives exactly half a turn.
constexpr long double kTurnsPerRadian = 0.15915494309189535;

// Constant-initialised, so it is already false when the first static constructor runs; a static
// initialiser elsewhere may call mth_BuildTables early and the later call then does nothing.
bool gTablesBuilt = false;

struct TableBuilder {
    TableBuilder() { mth_BuildTables(); }
} gTableBuilder;

// The lowest i32 has no positive counterpart and comes back unchanged, so callers cast the result
// to u32, where it reads as 2^31.
i32 Mag(i32 v) { return v < 0 ? Lo32(-static_cast<i64>(v)) : v; }

// Converts radians to 4096 steps a turn, cutting towards zero, so small angles of either sign
// become 0.
i32 TruncTurns(long double radians) { return static_cast<i32>(radians * kTurnsPerRadian * 4096.0L); }

}   // namespace

void mth_BuildTables()
{
    if (gTablesBuilt) return;
    gTablesBuilt = true;
    const double pi = std::numbers::pi;
    for (int i = 0; i < 4096; i++) {
        double a = 2.0 * pi * i / 4096.0;
        gSinCosTable[i].sin = static_cast<i16>(std::lround(4096.0 * std::sin(a)));
        gSinCosTable[i].cos = static_cast<i16>(std::lround(4096.0 * std::cos(a)));
        // Unlike gSinCosTable, which rounds and reaches 4096, this table truncates and stops at
        // 4095: a quarter turn gives 4095, and gm_Cos(0) therefore does too.
        double s = std::trunc(4096.0 * std::sin(a));
        gm_SinTable[i] = static_cast<i16>(s > 4095.0 ? 4095.0 : s < -4095.0 ? -4095.0 : s);
    }
    // Entry i holds the arcsine of (i - 4096) / 4096 in 4096ths of a radian, so gm_Asin has to add
    // 4096 to its argument to find its entry.
    for (int i = 0; i < GM_ASIN_ENTRIES; i++)
        gm_AsinTable[i] = static_cast<i16>(std::trunc(4096.0 * std::asin((i - 4096) / 4096.0)));
    for (int i = 0; i < GM_QUARTER_ENTRIES; i++)
        gm_QuarterSinTable[i] = static_cast<i16>(std::trunc(16384.0 * std::sin(i / 4096.0)));
    for (int i = 0; i < 4096; i++) {
        double u = i / 4096.0, v = 1.0 - u;
        double w[4] = { v * v * v / 6.0, (3 * u * u * u - 6 * u * u + 4) / 6.0,
                        (-3 * u * u * u + 3 * u * u + 3 * u + 1) / 6.0, u * u * u / 6.0 };
        // Rounded, with the largest weight taking the remainder so that every row sums to 4096.
        int largest = 0, sum = 0;
        for (int k = 0; k < 4; k++) {
            kBSplineWeights[i][k] = static_cast<i16>(std::lround(4096.0 * w[k]));
            sum += kBSplineWeights[i][k];
            if (w[k] > w[largest]) largest = k;
        }
        // In row 0 the weights round to 683, 2731, 683 and 0, which sum to 4097, so the largest
        // becomes 2730. Without this a curve through equal control points would drift off them.
        kBSplineWeights[i][largest] = static_cast<i16>(kBSplineWeights[i][largest] + 4096 - sum);
    }
}

// The rotation is read by columns: x is multiplied by m[0], y by m[3] and z by m[6] for the first
// result. The sum is formed in 64 bits, cut to 32 and only then shifted, so out may be the same
// vector as v.
void mth_ApplyMatrix(const Vector* v, const Matrix* m, Vector* out)
{
    i64 x = v->x, y = v->y, z = v->z;
    const i16* r = m->m;
    i32 ox = AddW(Lo32(r[0] * x + r[3] * y + r[6] * z) >> 12, m->t[0]);
    i32 oy = AddW(Lo32(r[1] * x + r[4] * y + r[7] * z) >> 12, m->t[1]);
    i32 oz = AddW(Lo32(r[2] * x + r[5] * y + r[8] * z) >> 12, m->t[2]);
    *out = { ox, oy, oz };
}

// Forms a x b with rows of a against columns of b, and the translation a.t + a.R x b.t. Building
// in a local lets out be a or b.
Matrix* mth_ComposeMatrix(const Matrix* a, const Matrix* b, Matrix* out)
{
    Matrix result;
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            i32 sum = 0;
            // Each product is shifted down before it is added, which can give a slightly lower sum
            // than one shift at the end; RotateBy does the same.
            for (int k = 0; k < 3; k++) sum += (b->m[3 * k + c] * a->m[3 * r + k]) >> 12;
            result.m[3 * r + c] = static_cast<i16>(sum);
        }
        i32 t = a->t[r];
        for (int k = 0; k < 3; k++) t = AddW(t, MulLo(a->m[3 * r + k], b->t[k]) >> 12);
        result.t[r] = t;
    }
    *out = result;
    return out;
}

// Multiplies column c by scale[c], with 4096 leaving it as it is; the translation is not scaled.
void mth_ScaleMatrix(const i32 scale[3], Matrix* m)
{
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) m->m[3 * r + c] = static_cast<i16>(MulLo(m->m[3 * r + c], scale[c]) >> 12);
}

// Estimates the length without a root, as about 0.96 of the larger magnitude plus 0.4 of the
// smaller. It also overwrites v with the two magnitudes, larger first. For {3000, -4000} it leaves
// {4000, 3000} and returns 4000 + 1125 + 70 - 31 - 125 = 5039, where the true length is 5000.
i32 mth_FastLength2D(i32 v[2])
{
    i32 a = Mag(v[0]), b = Mag(v[1]);
    i32 max = a > b ? a : b;
    i32 min = a > b ? b : a;
    v[0] = max;
    v[1] = min;
    i32 half3 = AddW(min, min >> 1);
    return Lo32(static_cast<i64>(max) + (half3 >> 2) + (half3 >> 6) - (max >> 7) - (max >> 5));
}

void mth_ShiftDownVector(const Vector* in, Vector* out)
{
    Vector v = *in;
    // Halves all three together, which keeps the direction roughly, until each magnitude is below
    // 32768. The sum of three such squares fits in 32 unsigned bits, as gm_Length3D needs.
    while ((static_cast<u32>(Mag(v.x)) | static_cast<u32>(Mag(v.y)) | static_cast<u32>(Mag(v.z))) >= 32768) {
        v.x >>= 1;
        v.y >>= 1;
        v.z >>= 1;
    }
    *out = v;
}

void mth_ShiftDownVector(const i32 in[3], i32 out[3])
{
    Vector v = { in[0], in[1], in[2] };
    mth_ShiftDownVector(&v, &v);
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

u16 mth_GetHeading(const Vector* from, const Vector* to)
{
    i32 dz = Lo32(static_cast<i64>(to->z) - from->z);
    i32 dx = Lo32(static_cast<i64>(to->x) - from->x);
    i32 a = TruncTurns(std::atan2(static_cast<long double>(dz), static_cast<long double>(dx)));
    // Turns the angle measured from +x towards +z into a heading measured from +z towards +x. A
    // target straight along +x has a = 0 and so heading 1024; the mask brings negative values into
    // 0..4095.
    return static_cast<u16>((1024 - a) & 4095);
}

// Stores a - b wrapped into -2048..2048 and returns whether it is negative. For a = 100 and b =
// 4000 the difference -3900 becomes 196 and the result is false.
bool mth_GetAngleDiff(i16 a, i16 b, i16* out)
{
    int d = a - b;
    while (d > 2048) d -= 4096;
    while (d < -2048) d += 4096;
    *out = static_cast<i16>(d);
    return d < 0;
}

i32 mth_Atan2(i32 y, i32 x) { return TruncTurns(std::atan2(static_cast<long double>(y), static_cast<long double>(x))); }

// Finds the arctangent as the arcsine of t / sqrt(1 + t * t), with t = y / x. For y = x, t is
// 4096, s is 5792, the quotient is 2896 and the result 3216, about pi / 4. Only the ratio counts,
// so opposite directions give the same angle, unlike mth_Atan2.
i32 mth_AtanRadians(i32 y, i32 x)
{
    if (x == 0) return y > 0 ? 6433 : -6433;
    i32 t = DivW(Shl(y, 12), x);
    // Past this limit the angle is taken as a quarter turn, 6433; it also keeps t * t and t << 12
    // below within 32 bits.
    if (t >= 32768 || t <= -32768) return t > 0 ? 6433 : -6433;
    u32 s = gm_SqrtFixed(static_cast<u32>(((t * t) >> 12) + 4096));
    if (s == 0) return t;
    return gm_Asin((t << 12) / static_cast<i32>(s));
}

// Turns a bias setting x into the factor a that mth_Bias and mth_Gain take, 1 / x - 2 in 4096ths.
// 2048 gives 0, which leaves a curve straight, and 4096 gives -4096. Zero is replaced by 1 to
// avoid the division.
i32 mth_CurveHyper(i32 x)
{
    if (x == 0) x = 1;
    return (1 << 24) / x - 8192;
}

// Computes t / (a * (1 - t) + 1) in 4096ths. With a = 4096 and t = 2048, d is 6144 and the result
// 1365; with a = 0, t comes back unchanged.
i32 mth_Bias(i32 a, i32 t)
{
    i32 d = AddW(MulLo(Lo32(4096LL - t), a) >> 12, 4096);
    // A divisor of zero arises for a = -4096 at t = 0, for example, and the division would fail.
    if (d == 0) return t;
    return DivW(Shl(t, 12), d);
}

// Joins two half-size bias curves, the second turned about the middle. With a = 4096, t = 1024
// gives 682 and t = 3072 gives 4096 - 682 = 3414.
i32 mth_Gain(i32 a, i32 t)
{
    if (t < 2048) return mth_Bias(a, Lo32(2LL * t)) >> 1;
    return Lo32(4096LL - (mth_Bias(a, Lo32(8192LL - 2LL * t)) >> 1));
}

namespace {

// x shifted by half the phase, folded into 0..4095 (backwards in odd periods), bent by the bias
// when flag is set.
i32 PeriodicFold(i32 x, i32 bias, i32 phase, i32 flag)
{
    i32 p = AddW(x, phase >> 1);
    i32 f = p & 4095;
    // Bit 12 marks the odd periods, so the whole wave repeats every 8192: 5000 has the remainder
    // 904 and folds to 3191.
    if (p & 4096) f = 4095 - f;
    return flag ? mth_Bias(bias, f) : f;
}

}   // namespace

i32 mth_PeriodicSquare(i32 x, i32 bias, i32 phase, i32 flag)
{
    return PeriodicFold(x, bias, phase, flag) >= 2048 ? 4096 : 0;
}

i32 mth_PeriodicRamp(i32 x, i32 bias, i32 phase, i32 flag) { return PeriodicFold(x, bias, phase, flag); }

// Bends the folded value with 3f^2 - 2f^3, so the ramp flattens at both ends; 2048 gives 3 * 1024
// - 2 * 512 = 2048 again.
i32 mth_PeriodicSmooth(i32 x, i32 bias, i32 phase, i32 flag)
{
    i64 f = PeriodicFold(x, bias, phase, flag);
    i64 f2 = (f * f) >> 12;
    i64 f3 = (f2 * f) >> 12;
    return Lo32(3 * f2 - 2 * f3);
}

void mth_MulRotation(const Matrix* a, const Matrix* b, Matrix* out)
{
    Matrix result;
    mth_ComposeMatrix(a, b, &result);
    // Only the rotation is copied, so the translation already in out stays as it was.
    for (int i = 0; i < 9; i++) out->m[i] = result.m[i];
}

// Moves b's translation through a but keeps a's own rotation, so b's rotation has no effect on the
// result.
void mth_TransformTranslation(const Matrix* a, const Matrix* b, Matrix* out)
{
    Matrix result;
    mth_ComposeMatrix(a, b, &result);
    for (int i = 0; i < 9; i++) result.m[i] = a->m[i];
    *out = result;
}

void mth_CopyMatrix(const Matrix* src, Matrix* dst) { *dst = *src; }

void mth_ShiftDown2D(const i32 in[2], i32 out[2])
{
    i32 x = in[0], y = in[1];
    while ((static_cast<u32>(Mag(x)) | static_cast<u32>(Mag(y))) >= 4096) {
        x >>= 1;
        y >>= 1;
    }
    out[0] = x;
    out[1] = y;
}

// Adds the product of the matrix's own translation, as a column, and v, as a row, to the rotation
// part; the translation is only read.
void mth_AddOuterProduct(const Vector* v, Matrix* m)
{
    const i32 c3[3] = { v->x, v->y, v->z };
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) m->m[3 * r + c] = static_cast<i16>(m->m[3 * r + c] + (MulLo(m->t[r], c3[c]) >> 12));
}

// Each segment spans 1024 steps of t, and every fourth weight row is used. curve[0] is an origin
// added to the result, and the control points, relative to it, start at curve[1]. For t = 1536 the
// segment is 1, the row 2048 and the points curve[2] to curve[5], so the array must reach segment
// + 4.
void mth_BSplinePoint(i32 t, const Vector* curve, Vector* out)
{
    int segment = t >> 10;
    const i16* w = kBSplineWeights[Lo32(4LL * t) & 4095];
    const Vector* p = curve + 1 + segment;
    i64 x = 0, y = 0, z = 0;
    for (int k = 0; k < 4; k++) {
        x += static_cast<i64>(w[k]) * p[k].x;
        y += static_cast<i64>(w[k]) * p[k].y;
        z += static_cast<i64>(w[k]) * p[k].z;
    }
    *out = { AddW(Lo32(x) >> 12, curve->x), AddW(Lo32(y) >> 12, curve->y), AddW(Lo32(z) >> 12, curve->z) };
}

// The same arcsine method as mth_AtanRadians, for a ready-made tangent and without its limit:
// beyond a magnitude of 46340 the square wraps.
i32 mth_AtanTangent(i32 t)
{
    u32 s = gm_SqrtFixed(static_cast<u32>(AddW(MulLo(t, t) >> 12, 4096)));
    if (s == 0) return t;
    return gm_Asin(DivW(Shl(t, 12), static_cast<i32>(s)));
}

// Computed directly instead of from gm_SinTable, so angle 0 gives the full 4096 where gm_Cos gives
// 4095.
i32 mth_Cos(i32 angle)
{
    return static_cast<i32>(std::trunc(4096.0 * std::cos(2.0 * std::numbers::pi * angle / 4096.0)));
}

i32 mth_AtanHalfTurns(i32 y, i32 x)
{
    if (x == 0) return y > 0 ? 2048 : -2048;
    // Rescales from 4096 to a radian to 8192 to a full turn, which is why the upright case above
    // returns 2048 for a quarter.
    return mth_AtanRadians(y, x) * 8192 / GM_TWO_PI;
}

u32 mth_BitMask(u32 v)
{
    int bits = 0;
    while (bits < 32 && (v >> bits) != 0) bits++;
    // The mask is one bit wider than v: 5 needs three bits and gives 15, and 0 gives 1. The 64-bit
    // shift is needed because bits + 1 can reach 33.
    return static_cast<u32>((1ULL << (bits + 1)) - 1);
}

// The fast set.

namespace {

// floor(sqrt(x)) two bits a round, for x below 4^rounds.
u32 SqrtRounds(u64 x, int rounds)
{
    u64 rem = 0, root = 0;
    for (int i = rounds - 1; i >= 0; i--) {
        rem = (rem << 2) | ((x >> (2 * i)) & 3);
        root <<= 1;
        // The trial is 2 * root + 1 for the doubled root, the amount by which the square grows if
        // the next bit is set; the bit is kept only if the remainder covers it.
        u64 trial = (root << 1) | 1;
        if (rem >= trial) {
            rem -= trial;
            root |= 1;
        }
    }
    return static_cast<u32>(root);
}

u32 SquareLo(i32 v) { return static_cast<u32>(v) * static_cast<u32>(v); }

void ScaleByLength(const i32* in, i32* out, int count, u32 len, int shift)
{
    // A zero length gives a zero vector instead of a division by zero. Shifted by 12, components
    // outside -524288..524287 wrap. {3, 4} has length 5 and becomes {2457, 3276}.
    for (int i = 0; i < count; i++) out[i] = len == 0 ? 0 : Shl(in[i], shift) / static_cast<i32>(len);
}

// Since gm_Cos(0) is 4095, an angle of 0 gives a matrix slightly short of the identity, and
// repeated gm_RotateMatrixX calls shrink the matrix a little.
void RotationX(int angle, i16 r[9])
{
    i16 c = static_cast<i16>(gm_Cos(angle)), s = static_cast<i16>(gm_Sin(angle));
    const i16 rows[9] = { 4096, 0, 0, 0, c, static_cast<i16>(-s), 0, s, c };
    for (int i = 0; i < 9; i++) r[i] = rows[i];
}

void RotationY(int angle, i16 r[9])
{
    i16 c = static_cast<i16>(gm_Cos(angle)), s = static_cast<i16>(gm_Sin(angle));
    const i16 rows[9] = { c, 0, s, 0, 4096, 0, static_cast<i16>(-s), 0, c };
    for (int i = 0; i < 9; i++) r[i] = rows[i];
}

void RotationZ(int angle, i16 r[9])
{
    i16 c = static_cast<i16>(gm_Cos(angle)), s = static_cast<i16>(gm_Sin(angle));
    const i16 rows[9] = { c, static_cast<i16>(-s), 0, s, c, 0, 0, 0, 4096 };
    for (int i = 0; i < 9; i++) r[i] = rows[i];
}

// m.R = m.R x rot, each product shifted before the sum.
void RotateBy(const i16 rot[9], Matrix* m)
{
    i16 result[9];
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            i32 sum = 0;
            for (int k = 0; k < 3; k++) sum += (m->m[3 * r + k] * rot[3 * k + c]) >> 12;
            result[3 * r + c] = static_cast<i16>(sum);
        }
    // Written back only when all nine are done, because each sum reads a whole row of the old
    // rotation.
    for (int i = 0; i < 9; i++) m->m[i] = result[i];
}

int ClampIndex(i64 i, int last) { return i < 0 ? 0 : i > last ? last : static_cast<int>(i); }

i32 QuarterWave(i64 r)
{
    // The second remainder lifts negative angles into 0..GM_TWO_PI - 1. The branches then mirror
    // the angle into the one stored quarter and negate the second half; the results use 16384 for
    // 1.0.
    int m = static_cast<int>(((r % GM_TWO_PI) + GM_TWO_PI) % GM_TWO_PI);
    if (m < GM_HALF_PI) return gm_QuarterSinTable[m];
    if (m < 2 * GM_HALF_PI) return gm_QuarterSinTable[2 * GM_HALF_PI - m];
    if (m < 3 * GM_HALF_PI) return -gm_QuarterSinTable[m - 2 * GM_HALF_PI];
    return -gm_QuarterSinTable[GM_TWO_PI - m];
}

}   // namespace

u32 gm_Sqrt(u32 x) { return SqrtRounds(x, 16); }

// Shifting by 12 first keeps the 4096 scale through the root: 8192, which is 2.0, gives 5792,
// about 1.414. The shifted value has up to 44 bits, hence 22 rounds.
u32 gm_SqrtFixed(u32 x) { return SqrtRounds(static_cast<u64>(x) << 12, 22); }

u32 gm_Sqrt30(u32 x) { return SqrtRounds(static_cast<u64>(x) << 30, 31); }

u32 gm_Sqrt64(u64 x) { return SqrtRounds(x, 32); }

u32 gm_Length2D(const i32 v[2]) { return gm_Sqrt(SquareLo(v[0]) + SquareLo(v[1])); }

void gm_Normalize2D(const i32 in[2], i32 out[2]) { ScaleByLength(in, out, 2, gm_Length2D(in), 12); }

void gm_MulComponents(const i32 a[3], const i32 b[3], i32 out[3])
{
    for (int i = 0; i < 3; i++) out[i] = MulLo(a[i], b[i]);
}

// Products are not shifted down, so two vectors of length 4096 in the same direction give about 1
// << 24. The unsigned sum makes overflow wrap.
i32 gm_Dot3(const i32 a[3], const i32 b[3])
{
    return static_cast<i32>(static_cast<u32>(MulLo(a[0], b[0])) + static_cast<u32>(MulLo(a[1], b[1])) +
                            static_cast<u32>(MulLo(a[2], b[2])));
}

void gm_CrossProduct(const i32 a[3], const i32 b[3], i32 out[3])
{
    // All three are computed before out is written, so out may be a or b.
    i32 x = Lo32(static_cast<i64>(MulLo(a[1], b[2])) - MulLo(a[2], b[1]));
    i32 y = Lo32(static_cast<i64>(MulLo(a[2], b[0])) - MulLo(a[0], b[2]));
    i32 z = Lo32(static_cast<i64>(MulLo(a[0], b[1])) - MulLo(a[1], b[0]));
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

u32 gm_Length3D(const i32 v[3]) { return gm_Sqrt(SquareLo(v[0]) + SquareLo(v[1]) + SquareLo(v[2])); }

i32 gm_LengthSquared3D(const i32 v[3]) { return static_cast<i32>(SquareLo(v[0]) + SquareLo(v[1]) + SquareLo(v[2])); }

void gm_NormalizeVector(const i32 in[3], i32 out[3]) { ScaleByLength(in, out, 3, gm_Length3D(in), 12); }

void gm_Normalize256(const i32 in[3], i32 out[3]) { ScaleByLength(in, out, 3, gm_Length3D(in), 8); }

// Takes the largest magnitude less a sixteenth, plus three eighths of the sum of the other two.
// {3000, 4000, 0} gives 4000 - 250 + 750 + 375 = 4875 against a true 5000.
u32 gm_FastLength3D(const i32 v[3])
{
    u32 a = static_cast<u32>(Mag(v[0])), b = static_cast<u32>(Mag(v[1])), c = static_cast<u32>(Mag(v[2]));
    u32 m = a, s = b + c;
    if (b > m) {
        m = b;
        s = a + c;
    }
    if (c > m) {
        m = c;
        s = a + b;
    }
    return m - (m >> 4) + (s >> 2) + (s >> 3);
}

void gm_MakeIdentityMatrix(Matrix* m)
{
    *m = {};
    m->m[0] = m->m[4] = m->m[8] = 4096;
}

void gm_MakeRotMatrixX(int angle, Matrix* m) { RotationX(angle, m->m); }

void gm_MakeRotMatrixY(int angle, Matrix* m) { RotationY(angle, m->m); }

void gm_MakeRotMatrixZ(int angle, Matrix* m) { RotationZ(angle, m->m); }

void gm_RotateMatrixX(int angle, Matrix* m)
{
    i16 rot[9];
    RotationX(angle, rot);
    RotateBy(rot, m);
}

void gm_RotateMatrixY(int angle, Matrix* m)
{
    i16 rot[9];
    RotationY(angle, rot);
    RotateBy(rot, m);
}

void gm_RotateMatrixZ(int angle, Matrix* m)
{
    i16 rot[9];
    RotationZ(angle, rot);
    RotateBy(rot, m);
}

i32 gm_Asin(i32 x) { return gm_AsinTable[ClampIndex(static_cast<i64>(x) + 4096, GM_ASIN_ENTRIES - 1)]; }

// Uses acos(x) = asin(-x) + pi / 2: x = 4096 reads entry 0, which is -6433, and gives 0. Arguments
// out of range are clamped to the ends of the table.
i32 gm_Acos(i32 x) { return gm_AsinTable[ClampIndex(4096 - static_cast<i64>(x), GM_ASIN_ENTRIES - 1)] + 6433; }

i32 gm_Sin(int angle) { return gm_SinTable[angle & 4095]; }

i32 gm_Cos(int angle) { return gm_SinTable[((angle & 4095) + 1024) & 4095]; }

i32 gm_SinRad(i32 r) { return QuarterWave(r); }

// Widened before the quarter turn is added, so an angle near the top of the i32 range does not
// overflow.
i32 gm_CosRad(i32 r) { return QuarterWave(static_cast<i64>(r) + GM_HALF_PI); }
