// The HUD read back from the frame's packets: flasks, bubbles, the health-loss flash, the coin
// counter, the pause text and the slide.
#include "ui/hud.h"

#include "tests/ui/hud_fixture.h"

namespace {

// 640 x 480: the frame at (24, 360), 128 x 48; health flask at (35, 369), mana flask at (108, 369);
// every flask sprite 24 x 40 on page 0 (HP_EMPTY u 128, MANA_EMPTY 152, HP_FULL 176, MANA_FULL 200).

TEST_F(HudTest, FlaskProfileIsTheInnerBottomEdgePerColumn)
{
    const HudFlask& hp = gHud.flasks[0];
    EXPECT_EQ(hp.profile[12], 37 * 4096 / 40);   // the body's lowest row in the middle
    EXPECT_EQ(hp.profile[0], 28 * 4096 / 40);    // at the side the round body ends higher
    u16 untouched[4] = { 7, 7, 7, 7 };
    hud_MeasureFlask(nullptr, untouched);   // no sprite: nothing measured, nothing divided
    EXPECT_EQ(untouched[0], 7);
}

struct FlaskCase {
    const char* what;
    int hitPoints, maxHitPoints;
    const char* empty;   // the HP_EMPTY packet in bucket 13, "" when none
    const char* full;    // the HP_FULL packet in bucket 15, "" when none
};

TEST_F(HudTest, HealthFlaskFollowsTheHitPoints)
{
    const FlaskCase cases[] = {
        { "full", 10, 10, "", "xy=(35,369) uv=(176,32) clut=0 wh=24x40" },
        { "empty", 0, 10, "xy=(35,369) uv=(128,32) clut=0 wh=24x40", "" },
        { "half", 5, 10, "xy=(35,369) uv=(128,32) clut=0 wh=24x20", "xy=(35,389) uv=(176,52) clut=0 wh=24x20" },
        { "above the maximum", 30, 10, "", "xy=(35,369) uv=(176,32) clut=0 wh=24x40" },
        { "no maximum", 5, 0, "xy=(35,369) uv=(128,32) clut=0 wh=24x40", "" },
    };
    for (const FlaskCase& c : cases) {
        SCOPED_TRACE(c.what);
        hero_->hitPoints = u16(c.hitPoints);
        stats_.maxHitPoints = i16(c.maxHitPoints);
        gHud.lastHitPoints = c.hitPoints;   // no flash
        std::vector<std::string> f = Frame();
        std::vector<std::string> empty, full;
        for (const std::string& l : Lines(f, "13 SPRITE"))
            if (Field(l, "xy").rfind("(35,", 0) == 0) empty.push_back(l.substr(l.find("xy=")));
        for (const std::string& l : Lines(f, "15 SPRITE"))
            if (Field(l, "xy").rfind("(35,", 0) == 0) full.push_back(l.substr(l.find("xy=")));
        EXPECT_EQ(empty, *c.empty ? std::vector<std::string>{ c.empty } : std::vector<std::string>{});
        EXPECT_EQ(full, *c.full ? std::vector<std::string>{ c.full } : std::vector<std::string>{});
        if (*c.empty) {
            EXPECT_EQ(Lines(f, "13 SPRITE code=0x67").size(), 1u);   // the empty part is see-through
        }
    }
    EXPECT_EQ(Lines(Frame(), "12 SPRITE")[0].substr(Lines(Frame(), "12 SPRITE")[0].find("xy=")),
              "xy=(24,360) uv=(0,32) clut=0 wh=96x48");
}

TEST_F(HudTest, BubblesShowOnlyBelowTheLiquidSurface)
{
    hero_->hitPoints = 5;   // the top 20 rows are empty
    gHud.lastHitPoints = 5;
    stats_.mana = 0;     // the mana flask is empty: none of its bubbles shows
    stats_.poison = 3;   // poisoned: green bubbles
    for (int i = 0; i < HUD_BUBBLES; i++) {
        // Even bubbles near the bottom (row 39), odd ones near the top (row 9).
        gHud.flasks[0].bubbles[i] = { u8(i), 0, i16(i % 2 ? 1000 : 4095) };
        gHud.flasks[1].bubbles[i] = { u8(i), 0, 4095 };
    }
    gObjectsFrozen = 1;   // the phases stand still
    std::vector<std::string> dots = Lines(Frame(), "14 DOT");
    ASSERT_EQ(dots.size(), 8u);
    EXPECT_EQ(dots.back(), "14 DOT code=0x6A flags=0x00 alpha=0 rgb=64,128,64 xy=(36,408)");
}

TEST_F(HudTest, LosingAFifthOfTheHitPointsFlashesFullyAndFadesIn16Frames)
{
    gHud.lastHitPoints = 10;
    hero_->hitPoints = 8;
    std::vector<int> flashes;
    for (int frame = 0; frame < 17; frame++) {
        std::vector<std::string> rects = Lines(Frame(), "13 RECT");
        flashes.push_back(rects.empty() ? 0 : std::stoi(Field(rects[0], "rgb")));
        if (frame == 0) {
            ASSERT_FALSE(rects.empty());
            EXPECT_EQ(rects[0], "13 RECT code=0x62 flags=0x00 alpha=0 rgb=255,255,255 xy=(35,369) wh=24x24");
        }
    }
    EXPECT_EQ(flashes.front(), 255);
    EXPECT_EQ(flashes[15], 15);
    EXPECT_EQ(flashes[16], 0);

    // A maximum below five still divides by at least one.
    stats_.maxHitPoints = 4;
    hero_->hitPoints = 3;
    gHud.lastHitPoints = 4;
    EXPECT_EQ(Field(Lines(Frame(), "13 RECT")[0], "rgb"), "255,255,255");
}

TEST_F(HudTest, CoinsCountATenthOfTheRestEachFrameAndSlideOutAfter128Frames)
{
    for (int frame = 0; frame < 20; frame++) Frame();   // the counter settles on the start money
    ASSERT_EQ(gHud.shownCoins, 0);
    ASSERT_EQ(gHud.coinSlide, 512);
    inv_AddItem("GOLDCOIN", 1000);   // a pickup
    std::vector<int> shown;
    int frames = 0;
    while (gHud.shownCoins != 1000 && frames++ < 200) {
        Frame();
        shown.push_back(gHud.shownCoins);
    }
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 5), (std::vector<int>{ 100, 190, 271, 343, 408 }));
    EXPECT_EQ(shown[shown.size() - 2], 997);   // the last steps are 3
    std::vector<std::string> coin = Lines(Frame(), "14 SPRITE");
    ASSERT_FALSE(coin.empty());
    EXPECT_EQ(coin.back().substr(coin.back().find("xy=")), "xy=(32,32) uv=(160,0) clut=0 wh=16x16");
    for (int frame = 1; frame < 127; frame++) Frame();   // 128 frames with the change's own
    EXPECT_EQ(gHud.coinSlide, 512);
    Frame();
    EXPECT_EQ(gHud.coinSlide, 432);
    for (int frame = 0; frame < 6; frame++) Frame();
    EXPECT_EQ(gHud.coinSlide, 0);
}

TEST_F(HudTest, PauseTextFlashesWithAPeriodOf32Frames)
{
    gHud.shownCoins = 0, gHud.coinHold = 0, gHud.coinSlide = 0;   // no coin counter in bucket 14
    gPauseWord = 1;
    std::vector<int> changes;
    bool shown = false;
    for (int frame = 1; frame <= 64; frame++) {
        bool now = !Lines(Frame(), "14 SPRITE").empty();
        if (now != shown) changes.push_back(frame);
        shown = now;
    }
    EXPECT_EQ(changes, (std::vector<int>{ 16, 32, 48, 64 }));
}

TEST_F(HudTest, PauseTextGoesWithThePause)
{
    gHud.shownCoins = 0, gHud.coinHold = 0, gHud.coinSlide = 0;
    gPauseWord = 1;
    for (int frame = 1; frame <= 20; frame++) Frame();
    ASSERT_FALSE(Lines(Frame(), "14 SPRITE").empty());   // left while the text is on
    for (int pause : { 0, 2 }) {   // resumed; the key configuration's own bit
        gPauseWord = pause;
        for (int frame = 1; frame <= 40; frame++) EXPECT_TRUE(Lines(Frame(), "14 SPRITE").empty()) << pause;
    }
}

TEST_F(HudTest, HudSlidesOutOverEightFramesAndBack)
{
    auto framePlace = [&] { return Field(Lines(Frame(), "12 SPRITE")[0], "xy"); };
    gHudVisible = 0;
    std::vector<std::string> places;
    for (int frame = 0; frame < 8; frame++) places.push_back(framePlace());
    EXPECT_EQ(places[3], "(-24,420)");   // half way
    EXPECT_EQ(places[7], "(-72,480)");   // out
    gHudVisible = 1;
    gGameMode = mode_PLAY | mode_CONVERSATION;   // a conversation keeps it out
    EXPECT_EQ(framePlace(), "(-72,480)");
    gGameMode = mode_PLAY;
    for (int frame = 0; frame < 7; frame++) framePlace();
    EXPECT_EQ(framePlace(), "(24,360)");
}

TEST_F(HudTest, MissingSpritesDrawNothingAndDivideByNothing)
{
    anm_CleanUp();   // a map whose set lacks every HUD sprite and font
    dlg_SetFontBank(nullptr);
    gLevelPages8[0] = nullptr;
    hud_Init();
    hero_->hitPoints = 3;
    gHud.lastHitPoints = 10;
    std::vector<std::string> lines;
    for (int frame = 0; frame < 3; frame++) lines = Frame();
    EXPECT_TRUE(Lines(lines, "12 ").empty());
    EXPECT_TRUE(Lines(lines, "15 ").empty());
    EXPECT_TRUE(Lines(lines, "14 DOT").empty());
    EXPECT_TRUE(Lines(lines, "13 ").empty());
}

}   // namespace
