// foundation/transform.h — the software transform unit: one global block of registers that
// drawers load with a matrix and vertices, then project without passing arguments.
#pragma once

#include "foundation/types.h"

struct ScreenXY {
    i16 sx, sy;
};

struct TransformUnit {
    ShortVector V0, V1, V2, V3;   // inputs; V3 for quads projected one triangle at a time
    ScreenXY SXY0, SXY1, SXY2;    // projected V0..V2
    i32 SZ0, SZ1, SZ2, SZ3;       // SZ1..SZ3 = depth / 4 of V0..V2; SZ0 = SZ1 after a triangle
    Matrix R;                     // rotation, applied row by row, and translation
    i32 MAC1, MAC2, MAC3;         // transformed x, y, z of the last vertex
    Vector OUT;                   // the same, as a vector
    i32 OFX, OFY;                 // screen offset: half the screen size in pixels
    i32 H;                        // projection distance
    i32 ZSF3, ZSF4;               // factors for averaging three or four SZ values
    i32 RGB0, RGB1, RGB2;         // colour and IR registers: cleared, not used by the operations
    i32 IR0, IR1, IR2, IR3;

    // Pointer registers, each aimed at its register by mth_InitTransformUnit.
    ShortVector* pV0;
    ShortVector* pV1;
    ShortVector* pV2;
    ShortVector* pV3;
    ScreenXY* pSXY0;
    ScreenXY* pSXY1;
    ScreenXY* pSXY2;
    i32* pSZ0;
    i32* pSZ1;
    i32* pSZ2;
    i32* pSZ3;
    Matrix* pR;
    i32* pMAC1;
    i32* pMAC2;
    i32* pMAC3;
    Vector* pOUT;
};

constexpr i32 TU_PROJECTION = 440;   // H

extern TransformUnit gTransformUnit;

void mth_InitTransformUnit();
void mth_ProjectVertex();     // V0 -> SXY0, SZ1
void mth_ProjectTriangle();   // V0, V1, V2 -> SXY0..2, SZ1..3; SZ0 = SZ1
