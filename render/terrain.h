// render/terrain.h — terrain draw and the light at a point.
#pragma once

#include "foundation/types.h"

void ren_DrawTerrain();
// r | g << 8 | b << 16 on the packet scale (each channel 0..127).
u32 ren_GetLightAtPoint(const i32 pos[3]);

constexpr int VIEW_CELLS_MAX = 48;

extern i32 gViewCells;                                      // 20..48, even
extern i16 gEdgeWeights[VIEW_CELLS_MAX * VIEW_CELLS_MAX];   // row-major, 4096 = full
extern i8 gWaveTable[64];
extern i16 gWaterColours[2][3];
extern u32 gSkyColours[8][3];   // {top, horizon, bottom}, red in the low byte
extern i16 gWaterColour[3];     // this frame's pulsing water colour
extern i32 gWaterPulse;
extern i32 gWavePhase;
// The cell x, cell z and twice the cell index of the last ren_GetLightAtPoint.
extern i32 gCellLookup[3];

struct Prim;
// Face routines of the terrain: p the packet, face the MeshTri or MeshQuad, arg the shades word
// (colour routines) or the column and row of the cell, column | row << 16 (ripple routines).
using TerrainFaceHook = void (*)(Prim* p, const void* face, u32 arg);
// ren_SetWaterQuadColours, ren_SetWaterTriColours, ren_RippleQuad, ren_RippleTri.
extern const TerrainFaceHook gTerrainFaceHooks[4];
