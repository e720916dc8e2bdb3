// tests/render/weather_test.cpp — the presets, rain and its landing, snow in an area, lightning in the
// ruins' cycle, the screen tint and the shake.
#include "render/weather.h"

#include <cstdlib>

#include "foundation/random.h"
#include "render/decal.h"
#include "render/model.h"
#include "tests/render/effect_fixture.h"
#include "world/object.h"

namespace {

class WeatherTest : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        LoadSprites();
        obj_ResetAll();
        mth_SeedRand();
        gWeather.flash = gWeather.redFlash = 0;
        wth_ShakeScreen(0, 0);
    }
    void TearDown() override
    {
        wth_Start("NOTHING");
        obj_ResetAll();
        EffectTest::TearDown();
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; i++) NewFrame(), wth_Update();
    }
};

TEST_F(WeatherTest, PresetNamesGiveTheirFlags)
{
    const struct {
        const char* name;
        u32 flags;
    } cases[] = { { "RAIN", 0x1 },        { "SNOW", 0x2 },   { "RAINSTORM", 0xD },
                  { "FLAMELIGHT", 0x10 }, { "RUINS", 0x49 }, { "CRYPTA_WIND", 0x80 },
                  { "NOTHING", 0 },       { "rain", 0 },     { nullptr, 0 } };
    for (const auto& c : cases) {
        wth_Start(c.name);
        EXPECT_EQ(gWeather.flags, c.flags) << (c.name ? c.name : "null");
    }
}

TEST_F(WeatherTest, FullRainStartsFourDropsAFrameUpToTheCap)
{
    // High above the ground of a large map: no drop lands or leaves the map for a while.
    gMapColumns = gMapRows = 64;
    gCameraFocus[0] = gCameraFocus[2] = 65536;
    gCameraFocus[1] = 100000;
    wth_Start("RAIN");
    EXPECT_EQ(gWeather.rainLevel, 4096);
    Frames(1);
    EXPECT_EQ(gWeather.dropCount, 4);
    const WeatherDrop* d = gWeather.stack[0];
    EXPECT_EQ(d->y, 100000 + 16384);
    EXPECT_LE(d->vy, -560);
    EXPECT_EQ(d->vx, d->vy / 4);
    Frames(70);
    EXPECT_EQ(gWeather.dropCount, WEATHER_DROPS);
    EXPECT_EQ(gWeather.dropsFree, 0);
}

TEST_F(WeatherTest, DropsOnTheGroundSplashAndFallingOnesStreak)
{
    gCameraFocus[1] = 0;
    wth_Start("RAIN");
    Frames(1);
    std::vector<std::string> lines = Lines();
    // Drops high above the camera in front of and behind it: the ones seen are soft additive lines.
    for (const std::string& l : lines)
        EXPECT_TRUE(l.find("GOURAUD_LINE code=0x52 flags=0x01") != std::string::npos ||
                    l.find("DRAWMODE code=0x80 flags=0x00 alpha=0 rgb=0,0,0 page=0/1") != std::string::npos)
            << l;
    int live = gLiveCount;
    for (int i = 0; i < gWeather.dropCount; i++) gWeather.stack[i]->y = -10;   // on the (flat) ground
    int landed = gWeather.dropCount;
    Frames(1);
    EXPECT_EQ(gWeather.dropCount, 4);   // the landed ones are gone, four new ones fell in
    EXPECT_EQ(gLiveCount, live + landed);
}

TEST_F(WeatherTest, RainBehindAHoldingScreenLandsWithoutLeavingSplashes)
{
    // A menu holds the game: the rain goes on falling and landing, but a splash made now would never
    // fade (a finished sprite fades only in play), so none is made and the object pool keeps its room.
    gCameraFocus[1] = 0;
    wth_Start("RAIN");
    gPauseWord = 2;
    int live = gLiveCount;
    Frames(600);
    EXPECT_EQ(gLiveCount, live);
    EXPECT_GT(gWeather.dropCount, 0);   // still raining
    gPauseWord = 0;
    for (int i = 0; i < gWeather.dropCount; i++) gWeather.stack[i]->y = -10;   // on the (flat) ground
    Frames(1);
    EXPECT_GT(gLiveCount, live);   // in play the splashes come back
}

TEST_F(WeatherTest, DropIntoWaterLeavesARippleAndNoSplash)
{
    // Every cell holds a pond 1024 above its floor.
    static u32 pond[16 * 16 * 2];
    CellMesh mesh = {};
    mesh.waterLevel = 4;
    for (int c = 0; c < 16 * 16; c++) pond[2 * c + 1] = 1u << 22;
    gTerrainGrid = pond;
    CellMesh* saved = gCellMeshes[0];
    gCellMeshes[0] = &mesh;
    dcl_Init();
    wth_Start("RAIN");
    gWeather.rainLevel = 0;   // no new drops
    Frames(1);
    WeatherDrop* d = gWeather.stack[gWeather.dropCount++];
    gWeather.dropsFree--;
    d->x = kFocus, d->y = 500, d->z = kFocus + 2048, d->vx = d->vy = d->vz = 0;
    int live = gLiveCount;
    gCellMeshes[0] = &mesh;   // the frame's reset cleared the mesh table
    wth_Update();
    EXPECT_EQ(gWeather.dropCount, 0);
    EXPECT_EQ(gLiveCount, live);
    ASSERT_EQ(gDecalCount, 1);
    EXPECT_EQ(gDecalStack[0]->pos[1], 1024 + 245);
    EXPECT_EQ(gDecalStack[0]->life, 768);
    EXPECT_EQ(gDecalStack[0]->flags, u32(dcf_GROWING));
    gCellMeshes[0] = saved;
}

TEST_F(WeatherTest, ShakeDecaysToNinetyPercentEachFrame)
{
    wth_ShakeScreen(100, 100);
    const int amounts[] = { 90, 81, 72, 64 };
    int widest = 0;
    for (int a : amounts) {
        Frames(1);
        EXPECT_EQ(gWeather.shakeX, a);
        EXPECT_EQ(gWeather.shakeY, a);
        int off = std::abs(gTransformUnit.OFX - 320);
        widest = off > widest ? off : widest;
        EXPECT_LE(off, 122);
    }
    EXPECT_GT(widest, 0);
    gPauseListOpen = 1;   // paused: the shake holds
    Frames(1);
    EXPECT_EQ(gWeather.shakeX, 64);
}

TEST_F(WeatherTest, RedFlashTintsTheScreenAndFades)
{
    wth_Start("NOTHING");
    gWeather.redFlash = 4096;
    Frames(1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "30 DRAWMODE code=0x80 flags=0x00 alpha=0 rgb=0,0,0 page=0/1",
                           "30 RECT code=0x62 flags=0x00 alpha=0 rgb=60,0,30 xy=(0,0) wh=640x480",
                       }));
    Frames(20);
    EXPECT_EQ(gWeather.redFlash, 0);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(WeatherTest, RuinsCycleKeepsTheRainBetweenItsBoundsAndThundersOnlyAboveHalf)
{
    wth_Start("RUINS");
    EXPECT_EQ(gWeather.flags, wtf_RAIN | wtf_LIGHTNING | wtf_SKYCYCLE);
    EXPECT_EQ(gWeather.skyPhase, 2048);
    EXPECT_EQ(gWeather.lightningTimer, 1024);
    bool sawLow = false, sawHigh = false;
    for (int frame = 0; frame < 2000; frame++) {
        i32 timer = gWeather.lightningTimer;
        bool high = gWeather.rainLevel > 2048;
        Frames(1);
        ASSERT_GE(gWeather.rainLevel, 1024);
        ASSERT_LE(gWeather.rainLevel, 3072);
        if (!high) {
            EXPECT_EQ(gWeather.lightningTimer, timer) << frame;
        }
        sawLow = sawLow || !high;
        sawHigh = sawHigh || high;
    }
    EXPECT_TRUE(sawLow);
    EXPECT_TRUE(sawHigh);
}

TEST_F(WeatherTest, SnowAreaKeepsNewFlakesInsideAndARangeOfZeroMakesNone)
{
    wth_Start("SNOW");
    wth_SetArea(4096, 8192, 2048, 1024);
    Frames(3);
    ASSERT_EQ(gWeather.dropCount, 6);   // two a frame
    for (int i = 0; i < gWeather.dropCount; i++) {
        const WeatherDrop* d = gWeather.stack[i];
        EXPECT_GE(d->x, 4096);
        EXPECT_LT(d->x, 4096 + 2048 + 200);   // with the drift of its frames
        EXPECT_GE(d->z, 8192);
        EXPECT_LT(d->z, 8192 + 1024 + 200);
    }
    wth_Start("SNOW");
    wth_SetArea(4096, 8192, 2048, 0);
    Frames(3);
    EXPECT_EQ(gWeather.dropCount, 0);
}

TEST_F(WeatherTest, StormBringsLeaves)
{
    int live = gLiveCount;
    wth_Start("RAINSTORM");
    EXPECT_EQ(gLiveCount, live + 16);
}

}   // namespace
