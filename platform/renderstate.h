// platform/renderstate.h — single render states, the batch buffer of transformed vertices, the depth
// buckets and the depth mapping.
#pragma once

#include "foundation/types.h"
#include "platform/velum.h"
#include "platform/packet.h"

// One vertex of the batch: the flexible vertex format XYZRHW | DIFFUSE | TEX1.
struct TlVertex {
    float x, y;   // screen pixels
    float z;      // depth 0..1
    float rhw;    // always 1.0, written once when the buffer is made
    u32 colour;   // ARGB
    float u, v;
};
static_assert(sizeof(TlVertex) == 28);
constexpr u32 TLVERTEX_FVF = 0x144;

// The head of a depth bucket; its bytes have the layout of a packet header, so that heads and
// packets form one chain. `link` is an arena offset (see RenderArena); 0 ends the chain.
struct DepthBucket {
    u32 link;
    u16 index;
    u8 unused[9];   // a packet keeps its flags and the draw list's bytes here
    u8 code;        // 0: a bucket head
};
static_assert(sizeof(DepthBucket) == 16);
static_assert(sizeof(DepthBucket) == sizeof(Prim));

constexpr int DEPTH_BUCKET_TABLES = 2;   // room for two tables; the game uses the first
// The draw list's regrouping heads: up to 256 pages + 2 groups + one per depth bucket.
constexpr int TEXTURE_BUCKET_MAX = 256 + 2 + DEPTH_BUCKET_TABLES * DEPTH_BUCKET_COUNT;

// Everything a chain link can point at lives in one arena, so a link is a 32-bit offset from its
// start: the bucket heads, the draw list's regrouping heads and the primitive space.
struct RenderArena {
    u8 nullLink[16];   // offset 0 is never an element: it is the null link
    DepthBucket buckets[DEPTH_BUCKET_TABLES * DEPTH_BUCKET_COUNT];
    DepthBucket textureBuckets[TEXTURE_BUCKET_MAX];
    alignas(16) u8 primSpace[PRIM_SPACE_SIZE];
};

extern RenderArena gRenderArena;
extern DepthBucket (&gDepthBuckets)[DEPTH_BUCKET_TABLES * DEPTH_BUCKET_COUNT];

// Arena offset of an element (0 for null) and the element at an offset (null for 0).
inline u32 dx_ArenaLink(const void* element)
{
    return element ? u32(static_cast<const u8*>(element) - reinterpret_cast<const u8*>(&gRenderArena)) : 0;
}
inline u8* dx_ArenaAt(u32 link) { return link ? reinterpret_cast<u8*>(&gRenderArena) + link : nullptr; }

// The batch shared by the draw-list executor and the vertex builders.
constexpr int DX_BATCH_RESERVE = 7;   // one less than the most vertices one packet appends
struct DxBatch {
    TlVertex* buffer;   // count records, null when there is no buffer
    int capacity;
    TlVertex* write;                // next free record
    int freeCount;                  // capacity - reserve - records written
    int triangles, lines, points;   // pending primitives (at most one kind non-zero)
};
extern DxBatch gDxBatch;

// The depth mapping (set by dx_SetDepthRange).
struct DxDepthRange {
    int count;   // buckets
    float far;
    float offset;
    float ownScale;   // packets with their own vertex depths: z = d / ownScale + ownBias
    float ownBias;
};
extern DxDepthRange gDxDepthRange;

DxResult dx_SetRenderState(u32 state, u32 value);
DxResult dx_CreateVertexBuffer(int count);
void dx_FreeVertexBuffer();
void dx_SetDepthRange(int count);
void dx_ClearDepthBuckets(DepthBucket* table, int count);
void dx_LinkDepthBuckets(DepthBucket* table, int count);
