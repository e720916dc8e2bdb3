// tests/render/screenfx_test.cpp — the iris, fades and flashes with their cover, glow halos and rings.
#include "render/screenfx.h"

#include "tests/render/effect_fixture.h"

namespace {

// Runs the screen effects one frame at a time on top of the shared effect fixture. State 0 means
// that no effect is running; a test starts one by number, then alternates NewFrame and
// scrfx_Update, so that the decoded lines belong to a single frame.
class ScreenFxTest : public EffectTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the sprites and effect state loaded after it build on
        // what it prepares.
        EffectTest::SetUp();
        LoadSprites();
        scrfx_Init();
        scrfx_InitGlows();
        scrfx_SetFlareCenter(320, 240);
        // The level outlives the effect that set it, and a level above zero keeps a cover on the
        // screen. One left by an earlier test would add lines to the output compared here.
        gFadeLevel = 0;
    }
    // Runs frames until the effect ends; the number of frames, or -1 after `limit`.
    static int FramesUntilDone(int limit)
    {
        // The count includes the frame in which the state falls to 0, so an effect that ends in
        // its first update returns 1. Frames a test has already run by hand are not counted.
        for (int frame = 1; frame <= limit; frame++) {
            NewFrame();
            scrfx_Update();
            if (scrfx_GetState() == 0) return frame;
        }
        return -1;
    }
};

TEST_F(ScreenFxTest, FadeOutEndsAfterSixteenFramesAndTheCoverStays)
{
    scrfx_Start(5);
    EXPECT_EQ(FramesUntilDone(100), 16);
    EXPECT_EQ(gFadeLevel, 4095);
    // The effect is over, yet an update must still draw the cover, or the picture would flash back
    // between a fade out and whatever follows. The draw mode shares bucket 1 with the rectangle
    // and is drawn first, which means it was pushed second; it carries the blend mode because a
    // RECT has no page word.
    NewFrame();
    scrfx_Update();
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "1 DRAWMODE code=0x80 flags=0x00 alpha=0 rgb=0,0,0 page=0/2",
                           "1 RECT code=0x62 flags=0x00 alpha=0 rgb=255,255,255 xy=(0,0) wh=640x480",
                       }));
    scrfx_Start(6);   // fade in from white: the cover turns additive and falls away
    EXPECT_EQ(FramesUntilDone(100), 16);
    EXPECT_EQ(gFadeLevel, 0);
    // Once the level is back at 0, an update adds no cover, not even an invisible one.
    NewFrame();
    scrfx_Update();
    EXPECT_TRUE(Lines().empty());
}

TEST_F(ScreenFxTest, IrisOpensInTwentyFramesAndClosesFromThere)
{
    // The iris distance runs from 60000 down by 3000 a frame, so the first update draws at 57000.
    // Two mirrored quads make the opening, 11 to each side of x = 320 and 5 above and below y =
    // 240, and four black rectangles fill the rest of the screen without gaps: 331 + 309 = 640
    // across and 245 + 235 = 480 down.
    scrfx_Start(1);
    NewFrame();
    scrfx_Update();
    // Distance 57000: half sizes 32 x 20000 / 57000 = 11 and 32 x 10000 / 57000 = 5.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "0 FLAT_TEX_QUAD code=0x2D flags=0x02 alpha=0 rgb=0,0,0 xy=(331,235) uv=(0,0) clut=0 "
                           "xy=(320,235) uv=(32,0) page=1/2 xy=(331,245) uv=(0,32) xy=(320,245) uv=(32,32)",
                           "0 FLAT_TEX_QUAD code=0x2D flags=0x02 alpha=0 rgb=0,0,0 xy=(309,235) uv=(0,0) clut=0 "
                           "xy=(320,235) uv=(32,0) page=1/2 xy=(309,245) uv=(0,32) xy=(320,245) uv=(32,32)",
                           "0 RECT code=0x60 flags=0x00 alpha=0 rgb=0,0,0 xy=(0,245) wh=640x235",
                           "0 RECT code=0x60 flags=0x00 alpha=0 rgb=0,0,0 xy=(0,0) wh=640x235",
                           "0 RECT code=0x60 flags=0x00 alpha=0 rgb=0,0,0 xy=(331,235) wh=309x10",
                           "0 RECT code=0x60 flags=0x00 alpha=0 rgb=0,0,0 xy=(0,235) wh=309x10",
                       }));
    EXPECT_EQ(FramesUntilDone(100), 19);   // 20 frames in all
    EXPECT_GE(gIrisDistance, 300);         // kept where the sizes stay defined
    // Effect 3 closes from the distance it finds, here 300 + 3000 = 3300, whereas effect 2 sets
    // the distance to 300 when it starts.
    scrfx_Start(3);
    NewFrame();
    scrfx_Update();
    EXPECT_EQ(gIrisDistance, 3300);
    EXPECT_EQ(scrfx_GetState(), 3);
}

TEST_F(ScreenFxTest, IrisCloseClearsTheScreenWhenItIsShut)
{
    scrfx_Start(2);
    EXPECT_EQ(gIrisDistance, 300);
    // 300 + 20 x 3000 = 60300 is the first distance past 60000, so the growth takes 20 frames and
    // the clear one more.
    EXPECT_EQ(FramesUntilDone(100), 21);   // 20 growing frames past 60000, then the clear
}

TEST_F(ScreenFxTest, FlashWashesBreathesAndTurnsWhite)
{
    scrfx_Start(8);
    NewFrame();
    scrfx_Update();
    // Phase 0: a = 128, b = 255 (limited), c = a x b limited to 255.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "5 DRAWMODE code=0x80 flags=0x00 alpha=0 rgb=0,0,0 page=0/1",
                           "5 GOURAUD_QUAD code=0x3A flags=0x00 alpha=0 rgb=255,128,255 xy=(0,0) rgb1=255,255,128 "
                           "xy=(640,0) rgb2=255,128,255 xy=(0,480) rgb3=128,255,128 xy=(640,480)",
                       }));
    EXPECT_EQ(gTransformUnit.H, 440);
    // The phase moves on after the frame is drawn: the first frame used phase 0, where the sine
    // leaves H at 440, and the second uses 32, which is the table entry in the H check below.
    EXPECT_EQ(gFlashPhase, 32);
    NewFrame();
    scrfx_Update();
    EXPECT_EQ(gFlashSpeed, 64);
    EXPECT_EQ(gTransformUnit.H, 440 - gSinCosTable[32].sin / 64);
    // FramesUntilDone would run on through the next state as well, so this loop stops as soon as
    // state 8 is left. The limit of 1000 turns an effect that never ends into a failure instead of
    // a hang.
    int frames = 0;
    while (scrfx_GetState() == 8 && frames < 1000) NewFrame(), scrfx_Update(), frames++;
    // State 8 hands over to state 9 by itself, with the phase held at 0x10000. State 9 then needs
    // 16 more frames to reach the full level, and its cover stays with blend 1, unlike the blend 2
    // of the plain fade out.
    EXPECT_EQ(scrfx_GetState(), 9);
    EXPECT_EQ(gFlashPhase, 0x10000);
    EXPECT_EQ(FramesUntilDone(100), 16);
    EXPECT_EQ(gFadeLevel, 4095);
    EXPECT_EQ(gFadeBlend, 1);
}

TEST_F(ScreenFxTest, FlashFromWhiteEndsWithTheViewRestored)
{
    scrfx_Start(10);
    // Here -1 is the expected result: the call serves to run 16 frames, after which the effect
    // must have passed from state 10 to 11 without ending.
    EXPECT_EQ(FramesUntilDone(16), -1);
    EXPECT_EQ(scrfx_GetState(), 11);
    EXPECT_GT(FramesUntilDone(1000), 0);
    // The flash changes H while it runs, so it has to put the view values back when it ends;
    // otherwise the scene would go on being projected with the last pulse.
    EXPECT_EQ(gTransformUnit.H, 440);
    EXPECT_EQ(gDepthOffset, 3523);
    EXPECT_EQ(gFlashPhase, 0);
}

TEST_F(ScreenFxTest, GlowBrighterThanTexelColourTakesASecondQuad)
{
    // Texel colours are doubled at most, with 128 as full strength, so the part above 128 needs a
    // second additive quad: 200 - 128 = 72 in red, and nothing for 100 and 50. It is pushed after
    // the main quad and so drawn before it. Size 256 is 1.0, giving the 16-texel sprite a half
    // size of 8.
    scrfx_DrawGlow(100, 100, 10, 256, 200, 100, 50, gfl_GLOW, 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "10 FLAT_TEX_QUAD code=0x2E flags=0x02 alpha=0 rgb=72,0,0 xy=(92,92) uv=(0,0) clut=192 "
                           "xy=(108,92) uv=(16,0) page=2/1 xy=(92,108) uv=(0,16) xy=(108,108) uv=(16,16)",
                           "10 FLAT_TEX_QUAD code=0x2E flags=0x02 alpha=0 rgb=200,100,50 xy=(92,92) uv=(0,0) clut=192 "
                           "xy=(108,92) uv=(16,0) page=2/1 xy=(92,108) uv=(0,16) xy=(108,108) uv=(16,16)",
                       }));
    NewFrame();
    // Buckets 0 and 1024 lie just outside the range a glow may use; the call returns without
    // drawing instead of moving the glow to the nearest bucket.
    scrfx_DrawGlow(100, 100, 0, 256, 200, 100, 50, gfl_GLOW, 0);
    scrfx_DrawGlow(100, 100, 1024, 256, 200, 100, 50, gfl_GLOW, 0);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(ScreenFxTest, GlowHalvesAndTheDarkGlow)
{
    // The size word holds the width in its low half and the height in its high half: 512 and 256
    // give half sizes 16 and 8, so the upper half covers y 92 to 100. A high half of zero, as in
    // the next call, uses the width for both.
    scrfx_DrawGlow(100, 100, 10, 512 | 256u << 16, 64, 64, 64, gfl_GLOW | gfl_UPPER, 0);
    scrfx_DrawGlow(100, 100, 11, 256, 64, 64, 64, gfl_GLOW | gfl_LOWER | gfl_BLACK, 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "11 FLAT_TEX_QUAD code=0x2E flags=0x02 alpha=0 rgb=64,64,64 xy=(92,100) uv=(64,16) clut=0 "
                           "xy=(108,100) uv=(96,16) page=2/1 xy=(92,108) uv=(64,32) xy=(108,108) uv=(96,32)",
                           "10 FLAT_TEX_QUAD code=0x2E flags=0x02 alpha=0 rgb=64,64,64 xy=(84,92) uv=(0,0) clut=192 "
                           "xy=(116,92) uv=(16,0) page=2/1 xy=(84,100) uv=(0,8) xy=(116,100) uv=(16,8)",
                       }));
}

TEST_F(ScreenFxTest, RaysComeInMirroredPairsWithTheirDrawMode)
{
    // The second triangle is the first turned half round the centre: (109,70) lies at +9,-30 and
    // (91,130) at -9,+30. Gouraud triangles without texture carry no page word, so the draw mode
    // in the same bucket sets their blending and must be pushed after them.
    scrfx_DrawGlow(100, 100, 10, 256, 64, 64, 64, gfl_RAYS, 1);
    // Row 0: angle (50 + 100) << 3 = 1200, length 16 x 640 / 320 = 32, the far corner at 1712 with 36.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "10 DRAWMODE code=0x80 flags=0x00 alpha=0 rgb=0,0,0 page=0/1",
                           "10 GOURAUD_TRI code=0x32 flags=0x01 alpha=0 rgb=16,16,16 xy=(100,100) rgb1=8,8,8 "
                           "xy=(109,70) rgb2=8,8,8 xy=(132,83)",
                           "10 GOURAUD_TRI code=0x32 flags=0x01 alpha=0 rgb=16,16,16 xy=(100,100) rgb1=8,8,8 "
                           "xy=(91,130) rgb2=8,8,8 xy=(68,117)",
                       }));
}

TEST_F(ScreenFxTest, GlareAndFlareGoOnBucketTwo)
{
    // Bucket 10 is passed, but these two parts go to bucket 2, in front of nearly the whole scene.
    // The glare is pushed first and therefore decoded last, which is why it is checked at the back
    // of the list and the last flare square at the front.
    scrfx_DrawGlow(100, 100, 10, 256, 255, 255, 255, gfl_GLARE | gfl_FLARE, 0);
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 13u);   // twelve flare squares, then the glare
    for (const std::string& l : lines) EXPECT_EQ(l.rfind("2 FLAT_TEX_QUAD code=0x2E", 0), 0u) << l;
    // The glare over the part below the glow square, half sizes 16 x 256 >> 7 and 16 x 256 >> 9.
    EXPECT_EQ(lines.back(), "2 FLAT_TEX_QUAD code=0x2E flags=0x02 alpha=0 rgb=85,42,85 xy=(68,92) uv=(0,32) clut=192 "
                            "xy=(132,92) uv=(32,32) page=2/1 xy=(68,108) uv=(0,48) xy=(132,108) uv=(32,48)");
    // The last flare row (quarter 3, at twice the distance to the centre, size 500).
    EXPECT_EQ(lines.front(),
              "2 FLAT_TEX_QUAD code=0x2E flags=0x02 alpha=0 rgb=175,127,151 xy=(525,365) uv=(16,16) "
              "clut=192 xy=(556,365) uv=(32,16) page=2/1 xy=(525,396) uv=(16,32) xy=(556,396) uv=(32,32)");
}

TEST_F(ScreenFxTest, GlowAtAPointUsesItsProjectedDepth)
{
    i32 at[3];
    Ahead(at, 0);
    scrfx_DrawGlowAt(at, 256, 64, 64, 64, gfl_GLOW, 0);
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The depth alone would give bucket 440; taking off 6 brings the glow in front of things drawn
    // at the same point.
    EXPECT_EQ(lines[0].rfind("434 FLAT_TEX_QUAD", 0), 0u) << lines[0];   // 3523 / 4 / 2 - 6
}

TEST_F(ScreenFxTest, RingStepsAreTexturedQuadsWithTheirOwnDepths)
{
    i32 at[3];
    Ahead(at, 0);
    const u16 angles[3] = { 0, 0, 0 };
    Sprite* spark = anm_FindSprite("SPARK");
    // Colours are packed with red in the low byte: 0x102030 becomes 48,32,16 on one edge and
    // 0x405060 becomes 96,80,64 on the other. Four steps in one band make four quads.
    scrfx_DrawRing(at, angles, spark, 0, 512, 1024, 0, 0x102030, 0x405060, 4, 1);
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    for (const std::string& l : lines) {
        EXPECT_NE(l.find("GOURAUD_TEX_QUAD code=0x3E flags=0x06 alpha=0 rgb=48,32,16"), std::string::npos) << l;
        EXPECT_NE(l.find("rgb2=96,80,64"), std::string::npos) << l;
        EXPECT_NE(l.find("page=9/1"), std::string::npos) << l;
    }
    // Every other step mirrors the texture; the band is half the sprite high, scrolled by 0.
    int plain = 0, mirrored = 0;
    for (const std::string& l : lines) {
        // Both corners are compared, since the direction of u between them is what tells a plain
        // step (16 to 32) from a mirrored one (32 to 16). Each comparison adds 0 or 1.
        plain += l.find("uv=(16,32) clut=64") != std::string::npos && l.find("uv=(32,40)") != std::string::npos;
        mirrored += l.find("uv=(32,32) clut=64") != std::string::npos && l.find("uv=(16,40)") != std::string::npos;
    }
    EXPECT_EQ(plain, 2);
    EXPECT_EQ(mirrored, 2);

    NewFrame();
    scrfx_DrawRing(at, angles, spark, 0, 512, 1024, 300, 0x102030, 0x405060, 4, 0);
    EXPECT_EQ(Lines().size(), 8u);   // two bands
}

TEST_F(ScreenFxTest, RingWithoutStepsOrTexelsDrawsNothing)
{
    i32 at[3];
    Ahead(at, 0);
    const u16 angles[3] = { 0, 0, 0 };
    // Three separate reasons to draw nothing, a step count of 0, the THIN sprite and no sprite at
    // all, checked together because a quad from any of them would leave a line.
    scrfx_DrawRing(at, angles, anm_FindSprite("SPARK"), 0, 512, 1024, 0, 0, 0, 0, 1);
    scrfx_DrawRing(at, angles, anm_FindSprite("THIN"), 0, 512, 1024, 0, 0, 0, 4, 0);
    scrfx_DrawRing(at, angles, nullptr, 0, 512, 1024, 0, 0, 0, 4, 0);
    EXPECT_TRUE(Lines().empty());
}

}   // namespace
