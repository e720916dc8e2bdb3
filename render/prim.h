// render/prim.h — the primitive space and the render queue (the packets are in platform/packet.h).
#pragma once

#include "foundation/transform.h"
#include "foundation/types.h"
#include "platform/packet.h"

struct ScreenXY;

// Texture-page word: texture index x 512 + 0x80 + blend mode x 32.
constexpr u16 ren_PageWord(int texture, int blend) { return u16(texture << 9 | 0x80 | (blend & 3) << 5); }

// Bucket windows of the 3-D drawers (inclusive): nearer is too close to the eye.
constexpr i32 REN_TERRAIN_NEAR = 51;
constexpr i32 REN_MODEL_NEAR = 181;
constexpr i32 REN_FAR = DEPTH_BUCKET_COUNT - 1;
constexpr i32 REN_BUCKET_LIMIT = 4095;

extern u8* gPrimSpace;     // the "PRIMSPACE" block, inside the render arena
extern u8* gPrimWrite;     // next free byte of the primitive space
extern u32 gPrimDropped;   // packets refused this frame because the space was full

// The packet of `size` bytes at `write` when it still fits in the primitive space, else null (the
// packet is dropped and counted). Drawers keeping a local write pointer pass it.
Prim* ren_PrimAt(u8* write, int size);
// Links p in right behind the head of bucket 0..1023 (drawn before what was there).
void ren_PushPrim(Prim* p, int bucket);
// Depth bucket of projected depths: sum x ZSF3 (ZSF4 for quads) >> 12, at most 4095.
i32 ren_TriBucket(i32 sz0, i32 sz1, i32 sz2);
i32 ren_QuadBucket(i32 sz0, i32 sz1, i32 sz2, i32 sz3);
// Twice the signed screen area of a triangle (positive: clockwise on the screen). In 64 bits:
// screen coordinates near the eye plane reach the ends of their 16 bits.
i64 ren_ScreenArea(const ScreenXY& a, const ScreenXY& b, const ScreenXY& c);

void ren_Init();
void ren_StartFrame();
void ren_FadePrim(Prim* p, i32 factor);
void ren_FadeGouraudTri(Prim* p, i32 factor);
void ren_FadeGouraudQuad(Prim* p, i32 factor);
i32 ren_GetDistanceFade(const i32 pos[3]);

// The effect drawers' shared packet helpers.

// A cleared packet of `size` bytes at the write pointer, which moves past it; null when the
// primitive space is full.
Prim* ren_TakePrim(int size);
// A prm_DRAWMODE packet carrying `page` (texture page and blend mode) pushed on bucket 0..1023.
void ren_PushDrawMode(int bucket, u16 page);

// A flat textured quad; corners in packet order: top left, top right, bottom left, bottom right.
struct TexQuad {
    PrimXY xy[4];
    PrimUV uv[4];
    u16 clut, page;
    int r, g, b;   // limited to 0..255 when written
};
// The axis-aligned corners (x0, y0)..(x1, y1) over texels (u0, v0)..(u1, v1).
void ren_SetQuadRect(TexQuad* q, i32 x0, i32 y0, i32 x1, i32 y1, int u0, int v0, int u1, int v1);
// Writes and pushes the quad on bucket 0..1023 (nothing outside); the packet, or null.
PrimFlatTexQuad* ren_PushTexQuad(const TexQuad& q, u8 code, u8 flags, int bucket);

// Projects a world point raised by dy through the view matrix (camera-relative, the view's depth
// offset added); false when the point lies beyond the transform unit's 16-bit reach of the camera.
bool ren_ProjectPoint(const i32 pos[3], i32 dy, ScreenXY* xy, i32* sz);
// Limits a colour channel to 0..255.
constexpr u8 ren_Sat8(int v) { return u8(v < 0 ? 0 : v > 255 ? 255 : v); }

// Frees entry `at` of a pool's pointer stack whose first *count entries are in use: the last one in
// use moves into its place, both keep their poolIndex.
template <typename T>
void ren_FreeStackEntry(T** stack, int at, int* count, int* freeCount)
{
    T* rec = stack[at];
    int last = *count - 1;
    stack[at] = stack[last];
    stack[at]->poolIndex = decltype(rec->poolIndex)(at);
    stack[last] = rec;
    rec->poolIndex = decltype(rec->poolIndex)(last);
    (*count)--;
    (*freeCount)++;
}
