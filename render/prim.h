// render/prim.h — the primitive space and the render queue (the packets are in platform/packet.h).
#pragma once

#include "foundation/types.h"
#include "platform/packet.h"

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

void ren_Init();
void ren_StartFrame();
void ren_FadePrim(Prim* p, i32 factor);
void ren_FadeGouraudTri(Prim* p, i32 factor);
void ren_FadeGouraudQuad(Prim* p, i32 factor);
i32 ren_GetDistanceFade(const i32 pos[3]);
