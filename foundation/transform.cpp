// foundation/transform.cpp — the software transform unit's two operations.
#include "foundation/transform.h"

// Turns loaded vertices into screen positions by rotation, translation and a divide by depth, with
// every input and result held in one global block. mth_InitTransformUnit must run first: it clears
// the block, so R, H, OFX and OFY have to be loaded after it. MAC1..3 and OUT keep only the last
// vertex projected.
TransformUnit gTransformUnit;

namespace {

// Keeps the low 32 bits, so a sum or product that is too large wraps instead of overflowing a
// signed type.
i32 Lo32(i64 v) { return static_cast<i32>(static_cast<u32>(static_cast<u64>(v))); }

// One row of R applied to v: one shift of the 32-bit sum.
i32 RowDot(const i16* row, const ShortVector& v)
{
    return Lo32(static_cast<i64>(row[0]) * v.x + static_cast<i64>(row[1]) * v.y + static_cast<i64>(row[2]) * v.z) >> 12;
}

void Project(const ShortVector& v, ScreenXY* sxy, i32* sz)
{
    TransformUnit& tu = gTransformUnit;
    i32 x = Lo32(static_cast<i64>(RowDot(&tu.R.m[0], v)) + tu.R.t[0]);
    i32 y = Lo32(static_cast<i64>(RowDot(&tu.R.m[3], v)) + tu.R.t[1]);
    i32 z = Lo32(static_cast<i64>(RowDot(&tu.R.m[6], v)) + tu.R.t[2]);
    tu.MAC1 = x;
    tu.MAC2 = y;
    tu.MAC3 = z;
    tu.OUT = { x, y, z };
    // Depth is held to 1..65536, so the divide never meets zero and a point behind the viewer is
    // treated as depth 1.
    i32 d = z > 65536 ? 65536 : z < 1 ? 1 : z;
    // With H = 440, x = 1024 and d = 2048 the offset is 880 * 1024 / 2048 = 440 pixels from OFX.
    i32 h2 = Lo32(2LL * tu.H);
    sxy->sx = static_cast<i16>(Lo32(static_cast<i64>(Lo32(static_cast<i64>(h2) * x) / d) + tu.OFX));
    sxy->sy = static_cast<i16>(Lo32(static_cast<i64>(Lo32(static_cast<i64>(h2) * y) / d) + tu.OFY));
    *sz = d >> 2;
}

}   // namespace

void mth_InitTransformUnit()
{
    TransformUnit& tu = gTransformUnit;
    tu = {};
    tu.pV0 = &tu.V0;
    tu.pV1 = &tu.V1;
    tu.pV2 = &tu.V2;
    tu.pV3 = &tu.V3;
    tu.pSXY0 = &tu.SXY0;
    tu.pSXY1 = &tu.SXY1;
    tu.pSXY2 = &tu.SXY2;
    tu.pSZ0 = &tu.SZ0;
    tu.pSZ1 = &tu.SZ1;
    tu.pSZ2 = &tu.SZ2;
    tu.pSZ3 = &tu.SZ3;
    tu.pR = &tu.R;
    tu.pMAC1 = &tu.MAC1;
    tu.pMAC2 = &tu.MAC2;
    tu.pMAC3 = &tu.MAC3;
    tu.pOUT = &tu.OUT;
    tu.ZSF3 = 1365;
    tu.ZSF4 = 1024;
}

void mth_ProjectVertex() { Project(gTransformUnit.V0, &gTransformUnit.SXY0, &gTransformUnit.SZ1); }

void mth_ProjectTriangle()
{
    TransformUnit& tu = gTransformUnit;
    Project(tu.V0, &tu.SXY0, &tu.SZ1);
    Project(tu.V1, &tu.SXY1, &tu.SZ2);
    Project(tu.V2, &tu.SXY2, &tu.SZ3);
    tu.SZ0 = tu.SZ1;
}
