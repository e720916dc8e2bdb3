// Headings between points in the objects' convention: 0 faces -z, 1024 faces +x.
#include "world/ai.h"

#include <gtest/gtest.h>

namespace {

TEST(AiTest, HeadingFromOnePointToAnother)
{
    const struct {
        i32 dx, dz;
        int heading;
    } cases[] = {
        { 0, -500, 0 }, { 500, 0, 1024 }, { 0, 500, 2048 }, { -500, 0, 3072 }, { 500, -500, 512 }, { 0, 0, 1024 },
    };
    for (const auto& c : cases) {
        const i32 from[3] = { 100000, 7, -100000 };
        const i32 to[3] = { from[0] + c.dx, 900, from[2] + c.dz };
        EXPECT_EQ(ai_GetHeading(from, to), c.heading) << c.dx << "," << c.dz;
    }
}

}   // namespace
