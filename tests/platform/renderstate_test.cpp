/*
 * Exercises the depth-bucket chains, arena links, depth range and vertex batch through their
 * globals, with no display device open. Push puts labelled dot packets behind a bucket head, and
 * Walk reads the resulting chain back as pairs a test can compare. These globals outlive each
 * test, so every chain test clears or links the buckets before it pushes or walks.
 */
#include "platform/renderstate.h"

#include "platform/display.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

namespace {

// The chain from a head, as (code, index) pairs: heads give their index, packets their first
// colour byte as a label.
std::vector<std::pair<int, int>> Walk(const DepthBucket* head)
{
    std::vector<std::pair<int, int>> out;
    const u8* e = reinterpret_cast<const u8*>(head);
    // A null pointer, which link 0 gives, ends the chain. The cap of 5000 ends the loop as well if
    // bad links form a ring, so a fault shows as a wrong size and not as a hang.
    while (e && out.size() < 5000) {
        u32 link;
        std::memcpy(&link, e, 4);
        u8 code = e[15];
        if (code == 0) {
            u16 index;
            std::memcpy(&index, e + 4, 2);
            out.push_back({ 0, index });
        } else {
            out.push_back({ code, e[12] });
        }
        e = dx_ArenaAt(link);
    }
    return out;
}

// A dot packet in the primitive space, labelled by its red byte, pushed on bucket i.
PrimDot* Push(int at, int bucket, u8 label)
{
    PrimDot* p = reinterpret_cast<PrimDot*>(gRenderArena.primSpace + at);
    *p = PrimDot{};
    p->p.code = prm_DOT;
    p->p.r = label;
    // The packet takes over the head's old link before the head is pointed at the packet. In the
    // other order the packet would link to itself.
    p->p.link = gDepthBuckets[bucket].link;
    gDepthBuckets[bucket].link = dx_ArenaLink(p);
    return p;
}

TEST(RenderStateTest, ClearingOneBucketWritesOnlyHeadZero)
{
    // Head 1 gets a marker that must survive, and head 0 a nonzero code that must be wiped.
    gDepthBuckets[1].index = 77;
    gDepthBuckets[0].code = 9;
    dx_ClearDepthBuckets(gDepthBuckets, 1);
    EXPECT_EQ(gDepthBuckets[0].link, 0u);
    EXPECT_EQ(gDepthBuckets[0].code, 0);
    EXPECT_EQ(gDepthBuckets[1].index, 77);
}

TEST(RenderStateTest, ClearedChainRunsFromTheFarthestHeadToTheNearest)
{
    dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
    auto chain = Walk(&gDepthBuckets[1023]);
    ASSERT_EQ(chain.size(), 1024u);
    for (int i = 0; i < 1024; i++) {
        EXPECT_EQ(chain[i].first, 0);
        EXPECT_EQ(chain[i].second, 1023 - i);
    }
}

TEST(RenderStateTest, LastPushedOnABucketComesFirst)
{
    dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
    Push(0, 4, 40);
    Push(20, 5, 51);
    Push(40, 5, 52);
    Push(60, 6, 60);
    auto chain = Walk(&gDepthBuckets[1023]);
    std::vector<int> packets;
    for (auto [code, label] : chain)
        if (code) packets.push_back(label);
    EXPECT_EQ(packets, (std::vector<int>{ 60, 52, 51, 40 }));
    // Heads keep their place: 52 follows head 5 directly.
    for (size_t i = 0; i + 1 < chain.size(); i++) {
        // Packets sit between their own head and the next lower one, so the chain reads head 5,
        // 52, 51, head 4.
        if (chain[i] == std::make_pair(0, 5)) {
            EXPECT_EQ(chain[i + 1].second, 52);
        }
    }
}

TEST(RenderStateTest, ForwardLinkingEndsAtTheLastHead)
{
    dx_LinkDepthBuckets(gDepthBuckets, 4);
    auto chain = Walk(&gDepthBuckets[0]);
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[3].second, 3);
    EXPECT_EQ(gDepthBuckets[3].link, 0u);
}

TEST(RenderStateTest, LinksAreOffsetsIntoOneArena)
{
    EXPECT_EQ(dx_ArenaLink(nullptr), 0u);
    EXPECT_EQ(dx_ArenaAt(0), nullptr);
    u8* last = gRenderArena.primSpace + PRIM_SPACE_SIZE - 1;
    EXPECT_EQ(dx_ArenaAt(dx_ArenaLink(last)), last);
    EXPECT_EQ(dx_ArenaAt(dx_ArenaLink(&gRenderArena.textureBuckets[5])),
              reinterpret_cast<u8*>(&gRenderArena.textureBuckets[5]));
    // Offset 0 stands for null, so no bucket may lie there, or a link to it would read as the end
    // of a chain.
    EXPECT_NE(dx_ArenaLink(&gDepthBuckets[0]), 0u);
    EXPECT_EQ(&gDepthBuckets[0], &gRenderArena.buckets[0]);
    EXPECT_EQ(sizeof(gDepthBuckets) / sizeof(DepthBucket), 2048u);
}

TEST(RenderStateTest, DepthRangeMapsBucketsIntoZeroToOne)
{
    dx_SetDepthRange(1024);
    // Far is the bucket count times 1.02: 1024 gives 1044.48 and 512 gives 522.24. The offset is
    // the same for both.
    EXPECT_EQ(gDxDepthRange.far, 1044.48f);
    EXPECT_FLOAT_EQ(gDxDepthRange.offset, 0.0098039124f);
    EXPECT_EQ(gDxDepthRange.ownScale, 2088.96f);
    EXPECT_EQ(std::bit_cast<u32>(gDxDepthRange.ownBias), 0x3C20A097u);
    float z0 = 0.0f / gDxDepthRange.far + gDxDepthRange.offset;
    float z1023 = 1023.0f / gDxDepthRange.far + gDxDepthRange.offset;
    EXPECT_NEAR(z0, 0.0098, 0.0001);
    EXPECT_NEAR(z1023, 0.9892, 0.0001);
    EXPECT_NEAR(1.0f - gDxDepthRange.offset, 0.9902, 0.0001);
    dx_SetDepthRange(512);
    EXPECT_FLOAT_EQ(gDxDepthRange.far, 522.24f);
    EXPECT_FLOAT_EQ(gDxDepthRange.offset, 0.0098039124f);
    dx_SetDepthRange(1024);
}

TEST(RenderStateTest, VertexBufferIsRemadeWithRhwOne)
{
    ASSERT_EQ(dx_CreateVertexBuffer(5000), 0);
    EXPECT_EQ(gDxBatch.freeCount, 5000 - DX_BATCH_RESERVE);
    // Called again without a free in between: the new size has to replace the old buffer and its
    // counters.
    ASSERT_EQ(dx_CreateVertexBuffer(100), 0);
    EXPECT_EQ(gDxBatch.capacity, 100);
    EXPECT_EQ(gDxBatch.freeCount, 100 - DX_BATCH_RESERVE);
    EXPECT_EQ(gDxBatch.write, gDxBatch.buffer);
    for (int i = 0; i < 100; i++) ASSERT_EQ(gDxBatch.buffer[i].rhw, 1.0f);
    dx_FreeVertexBuffer();
    EXPECT_EQ(gDxBatch.buffer, nullptr);
    EXPECT_EQ(dx_CreateVertexBuffer(0), dxe_NOMEMORY);
    EXPECT_EQ(gDxBatch.buffer, nullptr);
}

TEST(RenderStateTest, RenderStateNeedsTheDevice)
{
    // Only meaningful while no earlier test has left a device open.
    ASSERT_EQ(gDxDisplay.device, nullptr);
    EXPECT_EQ(dx_SetRenderState(22, 1), dxe_NODDRAW);
}

}   // namespace
