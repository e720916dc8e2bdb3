// The dragon's heart glows in two glows where it projects: ahead of the camera it is drawn; behind the
// camera, or farther off than the 16-bit offset from the focus can hold, nothing is drawn.
#include <gtest/gtest.h>

#include "regions/tower/tower.h"
#include "tests/render/effect_fixture.h"
#include "world/object.h"

namespace {

// The effect fixture sets the view and the ground for itself; the region tests after this one
// run on the game's own, so they are put back.
class TowerHeartGlowTest : public EffectTest {
protected:
    void SetUp() override
    {
        saved_ = { gTransformUnit, gScreenWidth, gScreenHeight, gFrameStep, gDepthOffset,
                   gViewMatrix,    gViewRange,   gMapColumns,   gMapRows,   gTerrainGrid,
                   { gCameraFocus[0], gCameraFocus[1], gCameraFocus[2] } };
        EffectTest::SetUp();
    }
    void TearDown() override
    {
        EffectTest::TearDown();
        gTransformUnit = saved_.tu, gScreenWidth = saved_.width, gScreenHeight = saved_.height;
        gFrameStep = saved_.frameStep, gDepthOffset = saved_.depthOffset, gViewMatrix = saved_.view;
        gViewRange = saved_.viewRange, gMapColumns = saved_.columns, gMapRows = saved_.rows;
        gTerrainGrid = saved_.grid;
        for (int k = 0; k < 3; k++) gCameraFocus[k] = saved_.focus[k];
    }

private:
    struct {
        TransformUnit tu;
        decltype(gScreenWidth) width, height;
        decltype(gFrameStep) frameStep;
        decltype(gDepthOffset) depthOffset;
        Matrix view;
        decltype(gViewRange) viewRange;
        decltype(gMapColumns) columns, rows;
        decltype(gTerrainGrid) grid;
        i32 focus[3];
    } saved_{};
};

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
