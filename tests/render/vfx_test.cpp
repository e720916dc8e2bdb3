// tests/render/vfx_test.cpp — timed effects and the teleport, flash rectangles, screen boxes, beams,
// blood and pulse glows.
#include "render/vfx.h"

#include "hero/hero.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "shell/settings.h"
#include "tests/render/effect_fixture.h"
#include "world/object.h"

namespace {

// Sets up the effect, screen and object state on top of EffectTest and puts a hero in front of the
// camera. gHeroObject points into the fixture itself, so it is cleared before the fixture goes
// away.
class VfxTest : public EffectTest {
protected:
    GameObject hero = {};
    // Red is the low byte, so these show up as rgb=16,0,0 to rgb=128,0,0. Eight different values
    // tell which colour landed on which corner.
    const u32 colours[8] = { 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80 };

    void SetUp() override
    {
        // The base fixture comes first here and last in TearDown, so this class's own state is
        // built and taken down while the base is in place.
        EffectTest::SetUp();
        LoadSprites();
        obj_ResetAll();
        fx_Init();
        scrfx_Init();
        scrfx_InitGlows();
        Ahead(hero.pos, 2048);
        gHeroObject = &hero;
    }
    void TearDown() override
    {
        gHeroObject = nullptr;
        obj_ResetAll();
        EffectTest::TearDown();
    }
};

TEST_F(VfxTest, FlashRectanglesInThousandthsOfTheWidthAndAFifthRefused)
{
    // Both axes scale by the width of 640: 100 * 640 / 1000 = 64 for x and y alike, and the height
    // of 50 becomes 32.
    FlashRect* r = fx_AddFlashRect(100, 100, 200, 50);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->x, 64);
    EXPECT_EQ(r->y, 64);
    EXPECT_EQ(r->width, 128);
    EXPECT_EQ(r->height, 32);
    // Together with r these fill the four slots, so the next request gets null.
    for (int i = 0; i < 3; i++) EXPECT_NE(fx_AddFlashRect(0, 0, 10, 10), nullptr);
    EXPECT_EQ(fx_AddFlashRect(0, 0, 10, 10), nullptr);
    fx_RemoveFlashRect(r);
    fx_RemoveFlashRect(nullptr);
    // The freed slot is the only one open, so the same pointer comes back. Removing null in
    // between has to leave the slots alone.
    EXPECT_EQ(fx_AddFlashRect(0, 0, 10, 10), r);
    NewFrame();
    fx_Update();
    // Each box gives one draw mode and four quads.
    EXPECT_EQ(Lines().size(), 4u * 5);   // four shaded boxes on bucket 4
    fx_Init();
    NewFrame();
    fx_Update();
    EXPECT_TRUE(Lines().empty());
}

TEST_F(VfxTest, ShadedBoxIsFourQuartersAroundABlackCentre)
{
    // The colours run clockwise from the top left corner, with corners and side middles in turn:
    // 16 at (10,20), 32 at (60,20), 48 at (110,20) and so on to 128 at (10,45). The black centre
    // is (10 + 100 / 2, 20 + 50 / 2) = (60,45).
    fx_DrawBoxShaded(colours, 10, 20, 100, 50, 7);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "7 DRAWMODE code=0x80 flags=0x00 alpha=0 rgb=0,0,0 page=0/1",
                           "7 GOURAUD_QUAD code=0x3A flags=0x00 alpha=0 rgb=0,0,0 xy=(60,45) rgb1=64,0,0 xy=(110,45) "
                           "rgb2=96,0,0 xy=(60,70) rgb3=80,0,0 xy=(110,70)",
                           "7 GOURAUD_QUAD code=0x3A flags=0x00 alpha=0 rgb=128,0,0 xy=(10,45) rgb1=0,0,0 xy=(60,45) "
                           "rgb2=112,0,0 xy=(10,70) rgb3=96,0,0 xy=(60,70)",
                           "7 GOURAUD_QUAD code=0x3A flags=0x00 alpha=0 rgb=32,0,0 xy=(60,20) rgb1=48,0,0 xy=(110,20) "
                           "rgb2=0,0,0 xy=(60,45) rgb3=64,0,0 xy=(110,45)",
                           "7 GOURAUD_QUAD code=0x3A flags=0x00 alpha=0 rgb=16,0,0 xy=(10,20) rgb1=32,0,0 xy=(60,20) "
                           "rgb2=128,0,0 xy=(10,45) rgb3=0,0,0 xy=(60,45)",
                       }));
}

TEST_F(VfxTest, OutlineDoublesItsLinesOnWideScreens)
{
    fx_DrawBoxLines(colours, 10, 20, 100, 50, 7);
    std::vector<std::string> lines = Lines();
    // One draw mode, four lines on the box and four more one pixel outside it.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines.back(),
              "7 GOURAUD_LINE code=0x52 flags=0x00 alpha=0 rgb=16,0,0 xy=(10,20) rgb1=48,0,0 xy=(110,20)");
    // The outer left side: x is 10 - 1, and y runs from 70 + 1 up to 20 - 1. It joins the bottom
    // left and top left corner colours, passing over the one for the side's middle.
    EXPECT_EQ(lines[1], "7 GOURAUD_LINE code=0x52 flags=0x00 alpha=0 rgb=112,0,0 xy=(9,71) rgb1=16,0,0 xy=(9,19)");
    NewFrame();
    gScreenWidth = 320;
    fx_DrawBoxLines(colours, 10, 20, 100, 50, 7);
    EXPECT_EQ(Lines().size(), 5u);
}

TEST_F(VfxTest, EndlessTimedEffectRunsEveryFrame)
{
    // A frame is 16 ticks here, so a delay of 32 lasts two updates.
    gTimedEffects[0].delay = 32;
    gTimedEffects[0].time = TIMED_ENDLESS;
    fx_Update();
    fx_Update();   // the delay runs out in the second frame, which runs the handler
    // 200 frames are 3200 ticks; an endless time must not count down over them.
    for (int frame = 0; frame < 200; frame++) fx_Update();
    EXPECT_EQ(gTimedEffects[0].time, TIMED_ENDLESS);
    EXPECT_EQ(gTimedEffects[0].delay, 0u);
    EXPECT_EQ(gTimedEffects[1].time, 0u);
}

TEST_F(VfxTest, TeleportFadesToWhiteMovesTheHeroAndFadesBack)
{
    const i32 target[3] = { 20000, 300, 9000 };
    fx_StartTeleport(target);
    // The freeze lasts 2048 ticks, twice the time to the move, so the hero is still held when he
    // arrives.
    EXPECT_EQ(hero.freezeTimer, 2048);
    int frame = 0;
    // NewFrame drops the previous frame's output, so the lines read below belong to the last frame
    // alone. The limit of 100 ends the loop if state 7 is not reached.
    for (; frame < 100 && scrfx_GetState() != 7; frame++) NewFrame(), fx_Update();
    EXPECT_EQ(frame, 55);   // 11161 / 204, rounded up
    std::vector<std::string> lines = Lines();
    EXPECT_FALSE(lines.empty());   // the rings and the glow
    // Update 63 ends at 63 * 16 = 1008 ticks, just short of the move.
    for (; frame < 63; frame++) fx_Update();
    EXPECT_NE(hero.pos[0], 20000);
    fx_Update();   // 1024 ticks after the start: the hero is moved and the white fades
    EXPECT_EQ(hero.pos[0], 20000);
    EXPECT_EQ(hero.pos[2], 9000);
    EXPECT_EQ(scrfx_GetState(), 6);
}

TEST_F(VfxTest, BeamWithoutLengthOrFarFromTheCameraDrawsNothing)
{
    Sprite* spark = anm_FindSprite("SPARK");
    i32 a[3], b[3], end[3] = { 1, 2, 3 };
    Ahead(a, 2048), Ahead(b, 2048);
    // Both ends are the same point here, so the beam has no direction to follow.
    fx_DrawBeam(a, b, spark, 64, 0, 100, 300, 0, 100, 300, 0, end, 0, 32, 100);
    Ahead(b, 40000);
    fx_DrawBeam(a, b, spark, 64, 0, 100, 300, 0, 100, 300, 0, end, 0, 32, 100);
    EXPECT_TRUE(Lines().empty());
    // The end point is an output, and its old value shows that neither call wrote to it.
    EXPECT_EQ(end[0], 1);
}

TEST_F(VfxTest, BloodTakesTheGoreColourAndTooSlowADropIsNotMade)
{
    const i32 at[3] = { 16384, 1000, 16384 };
    // With gore off the call makes nothing, even with arguments that are otherwise good.
    gGore = 0;
    EXPECT_EQ(fx_CreateBlood(at, 0, 400, 64, 3, 0), nullptr);
    gGore = 2;
    int live = gLiveCount;
    GameObject* drop = fx_CreateBlood(at, 1024, 400, 64, 3, 0);
    ASSERT_NE(drop, nullptr);
    // One call makes all three drops, though it returns a single pointer.
    EXPECT_EQ(gLiveCount, live + 3);
    // A colour argument of 0 leaves the choice to the gore setting, which gives half red here.
    EXPECT_EQ(drop->colour[0], 128);
    EXPECT_EQ(drop->colour[1], 0);
    EXPECT_EQ(drop->blend, 5);
    EXPECT_EQ(drop->life, 1440);
    EXPECT_EQ(drop->gravity, 7 * 64 + 256);
    // Up is negative. The requested rise and speed are lower limits for a drop, so these two
    // checks are bounds and not exact values.
    EXPECT_LE(drop->fallSpeed, -400);
    EXPECT_GE(drop->speed, 64);
    EXPECT_NE(drop->flagsA & ofa_SOFTLAND, 0u);
    // Whole-number division gives 1 / 2 = 0, and 10 / 20 = 0 in the next call; either one makes
    // the call return null.
    EXPECT_EQ(fx_CreateBlood(at, 0, 400, 1, 3, 0), nullptr);    // speed / 2 would be 0
    EXPECT_EQ(fx_CreateBlood(at, 0, 10, 64, 3, 0), nullptr);    // rise / 20 would be 0
    EXPECT_EQ(fx_CreateBlood(at, 0, 400, 64, 0, 0), nullptr);   // no drops
    EXPECT_NE(fx_CreateBlood(at, 0, 400, 64, 1, 0x00FF00), nullptr);
    // The gore setting is global, so it goes back to off for the tests that follow.
    gGore = 0;
}

TEST_F(VfxTest, PulseGlowSwellsOverItsLifeAndAPeriodOfZeroDrawsNothing)
{
    i32 at[3];
    Ahead(at, 2048);
    GameObject* pulse = fx_CreatePulseGlow(at, 256, 0x4080C0, 100);
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(pulse->kind, okd_EFFECT);
    EXPECT_EQ(pulse->life, 100);
    // The behaviour step sets the visible flag; drawing is then called by hand, so the life can be
    // set to an exact point of the pulse.
    pulse->behave(pulse);
    EXPECT_NE(pulse->flagsB & ofb_VISIBLE, 0u);
    pulse->life = 50;   // half way: sin 1024, the full size and colour
    pulse->draw(pulse);
    std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    bool glow = false;
    // Red is the low byte, so 0x4080C0 reads as 192,128,64. One line with the full colour is
    // enough, as others may carry draw modes or darker edges.
    for (const std::string& l : lines) glow = glow || l.find("rgb=192,128,64") != std::string::npos;
    EXPECT_TRUE(glow) << lines[0];
    NewFrame();
    // The life is measured against the period, and a period of 0 gives no phase to draw, so the
    // result is an empty frame.
    GameObject* flat = fx_CreatePulseGlow(at, 256, 0x4080C0, 0);
    ASSERT_NE(flat, nullptr);
    flat->draw(flat);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(VfxTest, TeleportFieldSendsUpMotes)
{
    i32 at[3];
    Ahead(at, 4096);
    GameObject* field = fx_CreateTeleportField(at);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->kind, okd_EFFECT);
    // Emptied after the field is made, so the single particle counted below comes from this one
    // behave call.
    prt_Init();
    field->behave(field);
    EXPECT_EQ(gParticleCount, 1);
    EXPECT_EQ(gParticleStack[0]->kind, 3);
    EXPECT_EQ(gParticleStack[0]->life, 1000);
    EXPECT_EQ(gParticleStack[0]->fadeSpeed, 64);
}

}   // namespace
