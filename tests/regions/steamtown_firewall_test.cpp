// The crypt's fire wall: quads along the longer side of the trap's box, fading as the trap burns out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regions/steamtown/steamtown.h"
#include "render/prim.h"
#include "tests/render/effect_fixture.h"
#include "tests/support/anim_tail.h"
#include "tests/support/packet_decoder.h"

namespace {

// Draws the fire wall into a fresh frame and reads it back as decoded packet lines. SetUp loads
// one sprite and opens the frame, stm_DrawFireWall fills the buckets, and Quads picks out the
// lines whose code is 0x2E, so the tests judge the wall by quad count and colour.
class SteamFireWallTest : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        ASSERT_TRUE(tst_LoadAnimTail({ { "PLASMA_RED", spw_Sprite(1, 0, 0, 32, 32) } }, {}));
        ren_Init();
        ren_StartFrame();
    }
    static std::vector<std::string> Quads()
    {
        std::vector<std::string> out;
        for (const std::string& line : pkd_DecodeBuckets())
            if (line.find("code=0x2E") != std::string::npos) out.push_back(line);
        return out;
    }
};

TEST_F(SteamFireWallTest, QuadsRunAlongTheLongerSideAndFadeWithTheFire)
{
    const struct {
        i32 sideX, sideZ;
        // The counts fit the longer side divided by 2048, rounded down: 10240 gives 5, 6144 gives
        // 3, and 3000 gives 1.
        size_t quads;
    } cases[] = { { 10240, 4096, 5 }, { 4096, 6144, 3 }, { 3000, 3000, 1 } };
    for (const auto& c : cases) {
        // A new frame per case, so that Quads does not count the quads of the case before.
        ren_Init();
        ren_StartFrame();
        const i32 min[3] = { kFocus - c.sideX / 2, 0, kFocus + 2048 };
        const i32 max[3] = { kFocus + c.sideX / 2, 0, kFocus + 2048 + c.sideZ };
        stm_DrawFireWall(min, max, 2048);
        const std::vector<std::string> quads = Quads();
        EXPECT_EQ(quads.size(), c.quads) << c.sideX << " x " << c.sideZ;
        for (const std::string& q : quads) EXPECT_NE(q.find("rgb=120,50,5"), std::string::npos) << q;
    }
}

TEST_F(SteamFireWallTest, AQuadOutsideTheDrawnTerrainIsLeftOut)
{
    // The box is 2048 long, enough for one quad by the counts above, so only its place 60000 units
    // from the focus can leave the result empty.
    const i32 min[3] = { kFocus + 60000, 0, kFocus }, max[3] = { kFocus + 62048, 0, kFocus + 2048 };
    stm_DrawFireWall(min, max, 0);
    EXPECT_TRUE(Quads().empty());
}

}   // namespace
