// platform/renderstate.cpp — render states, the batch buffer and the depth buckets.
#include "platform/renderstate.h"

#include <bit>
#include <cstdlib>

#include "platform/display.h"

// Holds the arena, vertex batch and depth mapping shared by the draw list and the vertex builders.
// The batch must be created before vertices are built, and it keeps a reserve at its end. Bucket
// heads are chained by arena offsets, downwards by dx_ClearDepthBuckets and upwards by
// dx_LinkDepthBuckets, with link 0 ending both chains.
RenderArena gRenderArena;
DepthBucket (&gDepthBuckets)[DEPTH_BUCKET_TABLES * DEPTH_BUCKET_COUNT] = gRenderArena.buckets;
DxBatch gDxBatch;
DxDepthRange gDxDepthRange = { .count = 0, .far = 1.0f, .offset = 0.0f, .ownScale = 1.0f, .ownBias = 0.0f };

DxResult dx_SetRenderState(u32 state, u32 value)
{
    // Only meaningful after a mode set; before it there is no device to ask.
    if (!gDxDisplay.device) return dxe_NODDRAW;
    return gDxDisplay.device->SetRenderState(state, value);
}

void dx_FreeVertexBuffer()
{
    std::free(gDxBatch.buffer);
    gDxBatch = DxBatch{};
}

DxResult dx_CreateVertexBuffer(int count)
{
    if (gDxBatch.buffer) dx_FreeVertexBuffer();
    // The old buffer is already gone here, so a failure leaves no batch at all.
    if (count <= DX_BATCH_RESERVE) return dxe_NOMEMORY;
    TlVertex* buffer = static_cast<TlVertex*>(std::calloc(size_t(count), sizeof(TlVertex)));
    if (!buffer) return dxe_NOMEMORY;
    for (int i = 0; i < count; i++) buffer[i].rhw = 1.0f;
    gDxBatch.buffer = buffer;
    gDxBatch.capacity = count;
    gDxBatch.write = buffer;
    // A count of 1000 gives 993 free records.
    gDxBatch.freeCount = count - DX_BATCH_RESERVE;
    return 0;
}

void dx_SetDepthRange(int count)
{
    DxDepthRange& d = gDxDepthRange;
    d.ownScale = 2088.96f;
    d.ownBias = std::bit_cast<float>(0x3C20A097u);
    d.count = count;
    // 1024 buckets give 1044.48, slightly beyond the last bucket.
    d.far = float(count) * 102.0f * 0.01f;
    // In double from the float `far`, as the original's arithmetic did (1024 gives 0.0098039124).
    d.offset = float((1.0 - double(count) / double(d.far)) * 0.5);
}

void dx_ClearDepthBuckets(DepthBucket* table, int count)
{
    if (!table || count < 1) return;
    // Bucket 0 ends the chain; each later one links to the one before it.
    table[0] = DepthBucket{ .link = 0, .index = 0, .unused = {}, .code = 0 };
    for (int i = count - 1; i >= 1; i--)
        table[i] = DepthBucket{ .link = dx_ArenaLink(&table[i - 1]), .index = u16(i), .unused = {}, .code = 0 };
}

void dx_LinkDepthBuckets(DepthBucket* table, int count)
{
    if (!table || count < 1) return;
    for (int i = 0; i < count; i++)
        table[i] = DepthBucket{ .link = dx_ArenaLink(&table[i + 1]), .index = u16(i), .unused = {}, .code = 0 };
    // The loop linked the last head to the element after the table, so this must follow it.
    table[count - 1].link = 0;
}
