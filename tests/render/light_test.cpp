// tests/render/light_test.cpp — the light pool, shared falloff caches, flicker, fade-out and the lists.
#include "render/light.h"

#include <gtest/gtest.h>

#include "foundation/random.h"
#include "render/terrain.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/mainloop.h"
#include "world/camera.h"

namespace {

// Exercises the light pool through its public calls and the globals it fills. Each test starts
// from an emptied pool, creates lights, and where derived state matters runs one or more updates,
// because caches, flicker, fading and the lists are worked out there and not at creation. The
// update writes terrain records into the fixture's own array, so a test can read them back
// directly. Pool, caches and lists are global state, which is why the set-up resets them and pins
// the frame step, view size and camera before each test.
class LightTest : public ::testing::Test {
protected:
    TerrainLight terrain[LIGHT_LIST_SIZE] = {};
    const i32 at[3] = { 4096, 0, 4096 };

    void SetUp() override
    {
        lgt_Init();
        // Must be non-zero for these tests: with 0 an update neither lists a light nor gives it a
        // cache.
        gLightingFlags = 2;
        // At this step a fading light loses exactly its fadeRate in each update, which the frame
        // counts below rely on.
        gFrameStep = 4096;
        gPauseListOpen = 0;
        gViewCells = 20;
        gCameraFocus[0] = 4096, gCameraFocus[1] = 0, gCameraFocus[2] = 4096;
    }
    void Update() { lgt_Update(0, 0, reinterpret_cast<u8*>(terrain)); }
};

TEST_F(LightTest, CreateSetsItsDefaultsAndCapsTheOuterRange)
{
    Light* l = lgt_Create(at, 5000, 1000, 20000, 3);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->intensity, 4096);
    EXPECT_EQ(l->baseIntensity, 4096);
    // The 20000 asked for is cut to 10240, five cells of 2048.
    EXPECT_EQ(l->outerRange, 10240);
    EXPECT_EQ(l->range, 1000);
    EXPECT_EQ(l->flickerDepth, 1024);
    EXPECT_EQ(l->fadeRate, 192);
    EXPECT_EQ(l->colour[1], 255);
    EXPECT_EQ(l->pos[2], 4096);
    // A null position is accepted and -3 is raised to 0; the light still takes a slot, so the
    // count becomes 2.
    EXPECT_EQ(lgt_Create(nullptr, -3, 0, 0, 0)->intensity, 0);
    EXPECT_EQ(gLightCount, 2);
}

TEST_F(LightTest, PoolOfSixtyFour)
{
    for (int i = 0; i < LIGHT_POOL_SIZE; i++) ASSERT_NE(lgt_Create(at, 4096, 0, 2048, 0), nullptr);
    EXPECT_EQ(lgt_Create(at, 4096, 0, 2048, 0), nullptr);
    Light* first = gLightStack[0];
    Light* last = gLightStack[LIGHT_POOL_SIZE - 1];
    lgt_Free(first);
    // Freeing moves the last active light into the hole, so the stack stays dense and the moved
    // light's poolIndex must follow.
    EXPECT_EQ(gLightStack[0], last);
    EXPECT_EQ(last->poolIndex, 0);
    EXPECT_EQ(gLightsFree, 1);
    lgt_Free(first);   // not active any more: nothing changes
    EXPECT_EQ(gLightsFree, 1);
    lgt_Free(nullptr);
    EXPECT_NE(lgt_Create(at, 4096, 0, 2048, 0), nullptr);
}

TEST_F(LightTest, EqualLightsShareOneCacheUntilTheColourChanges)
{
    Light* a = lgt_Create(at, 4096, 0, 2048, 0);
    Light* b = lgt_Create(at, 4096, 0, 2048, 0);
    Update();
    ASSERT_NE(a->cache, nullptr);
    EXPECT_EQ(a->cache, b->cache);
    EXPECT_EQ(a->cache->refCount, 2u);
    LightCache* shared = a->cache;
    lgt_SetColor(b, 255, 0, 0, 0, 0, 0);
    // A colour change drops the shared cache at once; the next update finds or builds one that
    // matches.
    EXPECT_EQ(b->cache, nullptr);
    EXPECT_EQ(shared->refCount, 1u);
    EXPECT_EQ(b->edgeColour[0], 255);
    Update();
    ASSERT_NE(b->cache, nullptr);
    EXPECT_NE(b->cache, shared);
    EXPECT_EQ(b->cache->entries[0][1], 0);
    lgt_Free(a);
    EXPECT_EQ(shared->refCount, 0u);
    lgt_SetColor(a, 1, 2, 3, 0, 0, 0);   // freed: ignored, no second release
    EXPECT_EQ(shared->refCount, 0u);
}

TEST_F(LightTest, CacheFalloffFromCentreToEdgeToBlack)
{
    // Inner radius 0 and outer 1 cell: i1 = 64 / 6 = 10, i2 = 64 / 5 = 12.
    Light* l = lgt_Create(at, 4096, 0, 2048, 0);
    lgt_SetColor(l, 255, 0, 0, 0, 128, 0);
    Update();
    ASSERT_NE(l->cache, nullptr);
    const u16(*e)[3] = l->cache->entries;
    // Full red at the centre is 255 * 4096 >> 8 = 4080; the edge's green 128 gives 2048 at entry
    // 10, half of that at 11 and black from 12.
    EXPECT_EQ(e[0][0], 4080);
    EXPECT_EQ(e[0][1], 0);
    EXPECT_EQ(e[10][0], 0);
    EXPECT_EQ(e[10][1], 2048);
    EXPECT_EQ(e[11][1], 1024);
    EXPECT_EQ(e[12][1], 0);
    EXPECT_EQ(e[13][1], 0);
}

TEST_F(LightTest, FadingLightIsFreedAfterTwentyTwoFrames)
{
    Light* l = lgt_Create(at, 4096, 0, 2048, 0);
    l->flags |= lgf_FADING;
    for (int frame = 1; frame <= 21; frame++) {
        Update();
        ASSERT_EQ(gLightCount, 1) << frame;
    }
    // 4096 - 4032 leaves 64, less than one more step of 192, so the next update frees the light.
    EXPECT_EQ(l->intensity, 4096 - 21 * 192);
    Update();
    EXPECT_EQ(gLightCount, 0);
    // A freed record is parked far off the map, and later setters through a stale pointer leave it
    // untouched.
    EXPECT_EQ(l->pos[0], -102400);
    // The owner's pointer reaches a record that is no longer active.
    lgt_SetIntensity(l, 4096);
    lgt_SetPosition(l, at);
    EXPECT_EQ(l->intensity, 4096 - 21 * 192);
    EXPECT_EQ(l->pos[0], -102400);
}

TEST_F(LightTest, TheLightMovedIntoAFreedSlotIsHandledTheSameFrame)
{
    Light* fading = lgt_Create(at, 100, 0, 2048, 0);
    fading->flags |= lgf_FADING;
    Light* steady = lgt_Create(at, 4096, 0, 2048, 0);
    // 100 is below one fade step, so slot 0 is freed and refilled with the steady light during the
    // walk; unless that slot is visited again, the steady light is missing from both lists.
    Update();
    EXPECT_EQ(gLightCount, 1);
    EXPECT_EQ(gLightStack[0], steady);
    ASSERT_EQ(gActiveLightCount, 1);
    EXPECT_EQ(gActiveLights[0], steady);
    EXPECT_EQ(gTerrainLightCount, 1);
}

TEST_F(LightTest, SeventeenthColourSharesCacheZeroUnchanged)
{
    Light* lights[LIGHT_CACHE_COUNT + 1];
    for (int i = 0; i <= LIGHT_CACHE_COUNT; i++) {
        lights[i] = lgt_Create(at, 4096, 0, 2048, 0);
        // A different red for each light keeps any two from sharing by equality, so the last one
        // finds no unused cache.
        lgt_SetColor(lights[i], u8(10 + i), 0, 0, 0, 0, 0);
    }
    Update();
    for (int i = 0; i < LIGHT_CACHE_COUNT; i++) EXPECT_EQ(lights[i]->cache, &gLightCaches[i]);
    EXPECT_EQ(lights[LIGHT_CACHE_COUNT]->cache, &gLightCaches[0]);
    EXPECT_EQ(gLightCaches[0].refCount, 2u);
    EXPECT_EQ(gLightCaches[0].entries[0][0], 10 * 4096 >> 8);   // still the first light's colour
}

TEST_F(LightTest, BlinkingTogglesBetweenItsIntensityAndDark)
{
    mth_SeedRand();
    Light* l = lgt_Create(at, 3000, 0, 2048, 0);
    // With a depth of 4096 the light switches fully on and off instead of pulsing.
    lgt_SetFlicker(l, 100, 4096);
    l->flickerPhase = 0;
    // The -1 keeps the first frame from counting as a change.
    int lastOn = -1, changes = 0;
    for (int frame = 0; frame < 200; frame++) {
        Update();
        ASSERT_TRUE(l->intensity == 0 || l->intensity == 3000) << l->intensity;
        int on = l->intensity != 0;
        if (lastOn >= 0 && on != lastOn) changes++;
        lastOn = on;
    }
    EXPECT_GT(changes, 2);
}

TEST_F(LightTest, SinePulseStaysWithinItsDepth)
{
    Light* l = lgt_Create(at, 2048, 0, 2048, 0);
    lgt_SetFlicker(l, 256, 2048);
    int low = 4096, high = 0;
    for (int frame = 0; frame < 64; frame++) {
        Update();
        low = l->intensity < low ? l->intensity : low;
        high = l->intensity > high ? l->intensity : high;
    }
    // The swing is half the depth to either side: 2048 / 2 = 1024, so 1024 to 3072. The two
    // tighter checks prove that the pulse really nears both ends.
    EXPECT_GE(low, 2048 - 1024);
    EXPECT_LE(high, 2048 + 1024);
    EXPECT_LT(low, 1200);
    EXPECT_GT(high, 2900);
}

TEST_F(LightTest, ZeroRadiusLightsAreNeitherCachedNorListed)
{
    Light* dark = lgt_Create(at, 4096, 0, 0, 0);
    lgt_SetFlicker(dark, 100, 4096);
    dark->flickerPhase = 0;
    Light* lit = lgt_Create(at, 4096, 0, 2048, 0);
    // The flag keeps the light out of the terrain list only; it stays in the active list.
    lit->flags |= lgf_NOTERRAIN;
    Update();
    EXPECT_EQ(dark->cache, nullptr);
    EXPECT_EQ(dark->intensity, 0);   // it still blinks
    ASSERT_EQ(gActiveLightCount, 1);
    EXPECT_EQ(gActiveLights[0], lit);
    EXPECT_EQ(gTerrainLightCount, 0);
}

TEST_F(LightTest, TerrainRecordsAndCulling)
{
    Light* in = lgt_Create(at, 3000, 0, 2048, 0);
    // One unit beyond 40960 (20 cells of 2048) plus the light's own range, so it is culled; the
    // next light, exactly on that limit, is kept and becomes record 1.
    const i32 far[3] = { 40960 + 2049, 0, 4096 };
    lgt_Create(far, 4096, 0, 2048, 0);
    const i32 edge[3] = { 40960 + 2048, 500, 4096 };
    lgt_Create(edge, 4096, 0, 2048, 0);
    Update();
    ASSERT_EQ(gTerrainLightCount, 2);
    EXPECT_EQ(terrain[0].x, 4096);
    EXPECT_EQ(terrain[0].intensity, 3000);
    EXPECT_EQ(terrain[0].outerRange, 2048);
    EXPECT_EQ(terrain[0].cache, in->cache);
    EXPECT_EQ(terrain[1].y, 500);
    EXPECT_EQ(gTerrainLights, terrain);
}

TEST_F(LightTest, NothingIsListedWithoutLightingFlags)
{
    lgt_Create(at, 4096, 0, 2048, 0);
    gLightingFlags = 0;
    Update();
    EXPECT_EQ(gActiveLightCount, 0);
    EXPECT_EQ(gLightStack[0]->cache, nullptr);
}

TEST_F(LightTest, RangesThatWouldDivideByZeroAreRefused)
{
    Light* l = lgt_Create(at, 4096, 1000, 4000, 1);
    lgt_SetRange(l, 2048, 6000);
    EXPECT_EQ(l->range, 2048);
    EXPECT_EQ(l->outerRange, 6000 - 2048);   // type 1 gives the ring's width
    // An inner radius of 12288, six cells, is refused and the old ranges stay. Creation does
    // accept it, but the update then leaves that light without a cache.
    lgt_SetRange(l, 12288, 12288 + 2048);
    EXPECT_EQ(l->range, 2048);
    Light* wide = lgt_Create(at, 4096, 12288, 2048, 0);
    Update();
    EXPECT_EQ(wide->cache, nullptr);
}

}   // namespace
