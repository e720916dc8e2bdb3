// The map screen: exploring from the hero's or a fixed position, the area and mark bits, places
// found on an explored rectangle's edge, and the screen's frame, picture parts and places.
#include "ui/mapscreen.h"

#include <string>
#include <vector>

#include "hero/hero.h"
#include "platform/renderstate.h"
#include "render/anim.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "tests/support/packet_decoder.h"
#include "tests/ui/ui_fixture.h"
#include "tools/screen_writer.h"
#include "tools/sprite_writer.h"
#include "world/keptmap.h"
#include "world/object.h"

namespace {

class MapScreenTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        obj_ResetAll();
        hero_ = obj_Create(okd_SPRITE);
        ASSERT_NE(hero_, nullptr);
        gHeroObject = hero_;
        gMapColumns = gMapRows = 16;
        Place(16 * 1024, 16 * 1024);   // the level's middle: the picture's middle
        row_ = { .key = "DREAMER", .textureMember = "DREAMER", .placement = 0x6464 };
        gMapScreen = &row_;
        gMapMarks[0] = gMapMarks[1] = gMapMarks[2] = 0;
        gFrameStep = 4096;
        gGameMode = mode_MAPSCREEN;
        Load(scw_SampleTownMap(true).tail);
    }
    void TearDown() override
    {
        gMapScreen = nullptr;
        anm_ForgetMapSprites();
        gHeroObject = nullptr;
        obj_ResetAll();
        gMapMarks[0] = gMapMarks[1] = gMapMarks[2] = 0;
        UiTest::TearDown();
    }
    void Load(const Bytes& tail)
    {
        anm_LoadMapSprites(uit_TempFile(tail), u32(tail.size()));
        map_Init();
    }
    void Place(i32 x, i32 z)
    {
        hero_->pos[0] = x;
        hero_->pos[2] = z;
    }
    // Quarters of 64 x 60 and the given areas, rectangles and places.
    static Bytes Tail(const std::vector<std::string>& areas, const std::vector<MapRect>& rects,
                      const std::vector<SpriteDesc>& places)
    {
        std::vector<SpriteDesc> quarters;
        for (int q = 0; q < 4; q++)
            quarters.push_back(
                { "DREAMER_" + std::to_string(q + 1), spw_Sprite(0, u8(64 * (q % 2)), u8(60 * (q / 2)), 64, 60) });
        return spw_MenuTail(quarters, places, spw_MapAreas(areas, rects));
    }
    std::vector<std::string> Frame()
    {
        dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
        ren_StartFrame();
        map_Update();
        return pkd_DecodeBuckets();
    }

    GameObject* hero_ = nullptr;
    MapScreenEntry row_{};
};

TEST_F(MapScreenTest, AFixedPositionExploresOnlyAroundItWhereverTheHeroWalks)
{
    row_.placement = 5 << 8 | 10;   // cell x 10, cell z 5: picture point (148, 129) of the town
    map_UpdateExplored();
    EXPECT_EQ(gMapMarks[0], 1u);   // the market
    for (i32 x : { 0, 8000, 32000 }) {
        Place(x, 30000);
        map_UpdateExplored();
    }
    EXPECT_EQ(gMapMarks[0], 1u);
}

TEST_F(MapScreenTest, StandingStillExploresNothingNewAndANewCellRetestsAll)
{
    map_UpdateExplored();
    ASSERT_EQ(gMapMarks[0], 1u);
    gMapMarks[0] = 0;
    Place(16 * 1024 + 1000, 16 * 1024);   // the same 2048-unit cell
    map_UpdateExplored();
    EXPECT_EQ(gMapMarks[0], 0u);
    Place(16 * 1024 + 2048, 16 * 1024);
    map_UpdateExplored();
    EXPECT_EQ(gMapMarks[0], 1u);
}

TEST_F(MapScreenTest, AreaIndicesAreCheckedAgainstTheAreaCountAndOnlySixtyFourHaveBits)
{
    std::vector<std::string> areas;
    for (int i = 0; i < 70; i++) areas.push_back(std::string("A").append(std::to_string(i)));
    // Both rectangles hold the picture's middle: one names an area past the count, one area 66.
    Load(Tail(std::vector<std::string>(areas.begin(), areas.begin() + 41), { { 45, 0, 0, 0, 0, 128, 120 } }, {}));
    map_UpdateExplored();
    EXPECT_EQ(gMapMarks[0] | gMapMarks[1], 0u);
    map_RevealArea("A40");
    EXPECT_EQ(gMapMarks[0], 0u);
    EXPECT_EQ(gMapMarks[1], 1u << 8);
    map_RevealArea("NOWHERE");
    EXPECT_EQ(gMapMarks[1], 1u << 8);

    gMapMarks[1] = 0;
    Load(Tail(areas, { { 66, 0, 0, 0, 0, 128, 120 } }, {}));
    map_UpdateExplored();
    map_RevealArea("A66");
    EXPECT_EQ(gMapMarks[0] | gMapMarks[1] | gMapMarks[2], 0u);
    map_RevealArea(nullptr);
    EXPECT_EQ(gMapMarks[0] & gMapMarks[1], 0xFFFFFFFFu);
}

TEST_F(MapScreenTest, APlaceTouchingAnExploredRectanglesEdgeIsFoundWhenTheScreenOpens)
{
    Sprite edge = spw_Sprite(0, 0, 0, 8, 8), away = spw_Sprite(0, 0, 0, 8, 8);
    edge.x = 40, edge.y = 20;   // its left corners on the rectangle's right edge
    away.x = 41, away.y = 20;
    Load(Tail({ "TOWN" }, { { 0, 0, 0, 30, 10, 10, 20 } }, { { "EDGE", edge }, { "AWAY", away } }));
    map_RevealArea("TOWN");
    gMapScreenState = 0;
    Frame();
    EXPECT_EQ(gMapMarks[2], 1u);
    map_ShowMark("AWAY");
    EXPECT_EQ(gMapMarks[2], 3u);
    map_ShowMark(nullptr);
    EXPECT_EQ(gMapMarks[2], 65535u);
}

TEST_F(MapScreenTest, TheScreenDrawsItsFrameTheExploredPartsAndTheFoundPlaces)
{
    map_UpdateExplored();   // the market, in the middle of the picture across all four quarters
    gMapScreenState = 0;
    std::vector<std::string> lines = Frame();
    int frame = 0, parts = 0, places = 0;
    for (const std::string& l : lines) {
        frame += l.rfind("20 SPRITE code=0x65 flags=0x08", 0) == 0;
        parts += l.rfind("19 SPRITE", 0) == 0;
        places += l.rfind("17 SPRITE", 0) == 0;
    }
    EXPECT_EQ(frame, 28 + 24 + 20 + 96);   // top, sides, bottom and corners, interior
    EXPECT_EQ(parts, 4);
    // The market and the fountain lie in the market: a legend icon and a picture icon each.
    EXPECT_EQ(places, 2 * 2);
    EXPECT_EQ(gMapMarks[2], 3u);
    EXPECT_EQ(gMapScreenState, 17u);   // brightness 1, then 16 a frame
}

TEST_F(MapScreenTest, WithoutAMapScreenRecordNothingIsExploredOrDrawn)
{
    gMapScreen = nullptr;
    map_UpdateExplored();
    EXPECT_EQ(gMapMarks[0], 0u);
    gMapScreenState = 0;
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(gMapScreenState, 0u);
}

}   // namespace
