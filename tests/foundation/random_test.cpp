/*
 * Pins the additive generator to known values. Each step adds the two words of gRandState with
 * end-around carry, stores the sum in a and the old a in b, and returns bits 6 to 20 of the sum.
 * Every test seeds first, since they all share gRandState.
 */
#include "foundation/random.h"

#include <gtest/gtest.h>

namespace {

TEST(RandomTest, FirstValuesAfterSeeding)
{
    mth_SeedRand();
    // 0x5324879F + 0xB78D0945 = 0x10AB190E4 carries: s = 0x0AB190E4 + 1.
    EXPECT_EQ(mth_Rand(), 17987);
    EXPECT_EQ(gRandState.a, 0x0AB190E5u);
    EXPECT_EQ(gRandState.b, 0x5324879Fu);
    // 0x0AB190E5 + 0x5324879F = 0x5DD61884 does not carry, so no 1 is added; shifted right by 6
    // and masked to 15 bits it gives 0x5862 = 22626.
    EXPECT_EQ(mth_Rand(), 22626);
    EXPECT_EQ(mth_Rand(), 7845);
}

TEST(RandomTest, ReseedingRestartsTheSequence)
{
    mth_SeedRand();
    i32 first[16];
    for (i32& v : first) v = mth_Rand();
    mth_SeedRand();
    for (i32 v : first) EXPECT_EQ(mth_Rand(), v);
}

TEST(RandomTest, ValuesStayIn15Bits)
{
    mth_SeedRand();
    for (int i = 0; i < 10000; i++) {
        i32 v = mth_Rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

TEST(RandomTest, FromValueLeavesTheStateAlone)
{
    struct Case {
        u32 v;
        i32 result;
    };
    const Case cases[] = {
        { 0, 13349 },
        { 0x48730000u, 37 },      // the true sum 0x100000945 carries: s = 0x946
        { 0x48720000u, 31781 },   // 0xFFFF0945: no carry
    };
    mth_SeedRand();
    mth_Rand();
    const RandState before = gRandState;
    for (const Case& c : cases) EXPECT_EQ(mth_RandFromValue(c.v), c.result) << c.v;
    EXPECT_EQ(gRandState.a, before.a);
    EXPECT_EQ(gRandState.b, before.b);
}

}   // namespace
