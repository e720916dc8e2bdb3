// platform/drawlist.h — the draw-list executor: walks the depth buckets and draws the packets.
#pragma once

#include "foundation/types.h"

struct DepthBucket;
struct Prim;
struct IDirectDrawSurface7;

// blend modes of a packet's page word (bits 5-6)
constexpr int blend_HALF = 0;
constexpr int blend_ADD = 1;
constexpr int blend_SUB = 2;
constexpr int blend_ALPHA = 3;

// kinds of PrimKindTable
constexpr u32 pkk_CURRENTPAGE = 0;   // textured by the page of the last draw-mode packet
constexpr u32 pkk_SKIP = 1;          // no state handling
constexpr u32 pkk_UNTEXTURED = 2;
constexpr u32 pkk_TEXTURED = 4;   // page word inside the packet
constexpr u32 pkk_DRAWMODE = 6;   // carries a page word, draws nothing

// state bits (a packet's drawState and the executor's current state)
constexpr u32 pst_TEXTURED = 0x01;
constexpr u32 pst_SEMI = 0x02;
constexpr u32 pst_FILTERED = 0x04;

constexpr int PRIM_SLOTS = 26;   // slot = (code - 0x20) >> 2

struct PrimKind {
    u32 pageHalfword;   // index of the texture-page word in halfwords from the packet start
    u32 kind;           // pkk_
};

using PrimBuilder = void (*)(Prim* packet);

extern const PrimKind PrimKindTable[PRIM_SLOTS];
extern const PrimBuilder PrimDrawTable[2][PRIM_SLOTS];   // [0] normal, [1] wireframe

// Values the executor keeps while it walks, read by the vertex builders.
struct DxDrawState {
    float depth;                  // current z, 0..1
    u32 vertexAlpha;              // alpha << 24; 0: the packet's own alpha byte
    int page;                     // current page, -1 none (carries over between calls)
    int blend;                    // current BlendMode
    u32 stateBits;                // pst_
    IDirectDrawSurface7* bound;   // last texture given to SetTexture
    int noDepthTest;              // last depth-test choice: 1 ZFUNC ALWAYS
    int semi;                     // last semi-transparency flag
    int colourKeySeen;            // colour-key switch at the previous call, -1 before the first
};
extern DxDrawState gDxDraw;

int dx_DrawList(DepthBucket* head);
void dx_FlushBatch();
// The device's texture stages were reset (a texture set was freed): nothing is bound.
void dx_ForgetDrawState();
