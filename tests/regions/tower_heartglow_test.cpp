// The dragon's heart glows in two glows where it projects: ahead of the camera it is drawn; behind the
// camera, or farther off than the 16-bit offset from the focus can hold, nothing is drawn.
#include <gtest/gtest.h>

#include "regions/tower/tower.h"
#include "tests/render/effect_fixture.h"
#include "world/object.h"

namespace {

class TowerHeartGlowTest : public EffectTest {};

TEST_F(TowerHeartGlowTest, TheHeartGlowsOnlyWhereItProjectsInRange)
{
    LoadSprites();
    const struct {
        i32 ahead;
        bool drawn;
    } cases[] = { { 4096, true }, { -4096, false }, { 70000, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ahead);
        NewFrame();
        GameObject heart{};
        Ahead(heart.pos, c.ahead, 1024);
        *reinterpret_cast<HeartFlightArea*>(heart.area.raw) = { 0, 1, 8192 };
        twr_DrawHeartGlow(&heart);
        EXPECT_EQ(!Lines().empty(), c.drawn);
    }
}

}   // namespace
