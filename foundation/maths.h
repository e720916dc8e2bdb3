// foundation/maths.h — fixed-point maths (12 fraction bits, 4096 angle units per turn): the
// sine and cosine table, angles, vectors, matrices, lengths and square roots. The mth_ routines
// are the plain library; the gm_ routines are the fast set with tables of their own, whose
// products are the low 32 bits of i32 x i32 (components must stay below 46,341 in magnitude).
#pragma once

#include "foundation/types.h"

struct SinCos {
    i16 sin, cos;
};

// Entry i = (round(4096 sin(2 pi i / 4096)), round(4096 cos(2 pi i / 4096))); index angle & 4095.
extern SinCos gSinCosTable[4096];

constexpr int GM_ASIN_ENTRIES = 8193;      // entry i = trunc(4096 asin((i - 4096) / 4096))
constexpr int GM_SIN_ENTRIES = 4096;       // 4096 sin(2 pi i / 4096) truncated, limited to +-4095
constexpr int GM_QUARTER_ENTRIES = 6435;   // entry i = trunc(16384 sin(i / 4096))
constexpr int GM_HALF_PI = 6434;           // radians x 4096 at the quadrant boundaries
constexpr int GM_TWO_PI = 25736;

extern i16 gm_AsinTable[GM_ASIN_ENTRIES];
extern i16 gm_SinTable[GM_SIN_ENTRIES];
extern i16 gm_QuarterSinTable[GM_QUARTER_ENTRIES];

// The tables are built before main; a caller running earlier (another static initialiser)
// builds them first with this.
void mth_BuildTables();

// Vectors, lengths and angles.
void mth_ApplyMatrix(const Vector* v, const Matrix* m, Vector* out);   // transposed rotation
Matrix* mth_ComposeMatrix(const Matrix* a, const Matrix* b, Matrix* out);
void mth_ScaleMatrix(const i32 scale[3], Matrix* m);
i32 mth_FastLength2D(i32 v[2]);                             // v becomes (max, min) of the absolute values
void mth_ShiftDownVector(const Vector* in, Vector* out);    // in may be out
void mth_ShiftDownVector(const i32 in[3], i32 out[3]);      // the same on three i32
u16 mth_GetHeading(const Vector* from, const Vector* to);   // 0 along +z, 1024 along +x
bool mth_GetAngleDiff(i16 a, i16 b, i16* out);              // true when *out is negative
i32 mth_Atan2(i32 y, i32 x);                                // -2048..2048
i32 mth_AtanRadians(i32 y, i32 x);                          // radians x 4096

// Further members of the library.
i32 mth_CurveHyper(i32 x);
i32 mth_Bias(i32 a, i32 t);
i32 mth_Gain(i32 a, i32 t);
i32 mth_PeriodicSquare(i32 x, i32 bias, i32 phase, i32 flag);
i32 mth_PeriodicRamp(i32 x, i32 bias, i32 phase, i32 flag);
i32 mth_PeriodicSmooth(i32 x, i32 bias, i32 phase, i32 flag);
void mth_MulRotation(const Matrix* a, const Matrix* b, Matrix* out);
void mth_TransformTranslation(const Matrix* a, const Matrix* b, Matrix* out);
void mth_CopyMatrix(const Matrix* src, Matrix* dst);
void mth_ShiftDown2D(const i32 in[2], i32 out[2]);   // in may be out
void mth_AddOuterProduct(const Vector* v, Matrix* m);
void mth_BSplinePoint(i32 t, const Vector* curve, Vector* out);   // curve: offset, then points
i32 mth_AtanTangent(i32 t);
i32 mth_Cos(i32 angle);
i32 mth_AtanHalfTurns(i32 y, i32 x);   // 8192 units per turn
u32 mth_BitMask(u32 v);

// The fast set.
u32 gm_Sqrt(u32 x);        // floor(sqrt(x))
u32 gm_SqrtFixed(u32 x);   // floor(sqrt(x x 4096))
u32 gm_Sqrt30(u32 x);      // floor(sqrt(x x 2^30))
u32 gm_Sqrt64(u64 x);      // floor(sqrt(x)), for squared lengths past 32 bits
u32 gm_Length2D(const i32 v[2]);
void gm_Normalize2D(const i32 in[2], i32 out[2]);
void gm_MulComponents(const i32 a[3], const i32 b[3], i32 out[3]);
i32 gm_Dot3(const i32 a[3], const i32 b[3]);
void gm_CrossProduct(const i32 a[3], const i32 b[3], i32 out[3]);
u32 gm_Length3D(const i32 v[3]);
i32 gm_LengthSquared3D(const i32 v[3]);
void gm_NormalizeVector(const i32 in[3], i32 out[3]);   // length 4096
void gm_Normalize256(const i32 in[3], i32 out[3]);      // length 256
u32 gm_FastLength3D(const i32 v[3]);
void gm_MakeIdentityMatrix(Matrix* m);
void gm_MakeRotMatrixX(int angle, Matrix* m);   // rotation part only
void gm_MakeRotMatrixY(int angle, Matrix* m);
void gm_MakeRotMatrixZ(int angle, Matrix* m);
void gm_RotateMatrixX(int angle, Matrix* m);   // m.R = m.R x Rot(angle)
void gm_RotateMatrixY(int angle, Matrix* m);
void gm_RotateMatrixZ(int angle, Matrix* m);
i32 gm_Asin(i32 x);   // radians x 4096
i32 gm_Acos(i32 x);
i32 gm_Sin(int angle);
i32 gm_Cos(int angle);
i32 gm_SinRad(i32 r);   // r in radians x 4096; result on the quarter-wave table's scale
i32 gm_CosRad(i32 r);
