// The HUD's compass spring and fades, the radar's models and symbols, and the cut-scene bars.
#include "ui/compass.h"

#include "tests/ui/hud_fixture.h"
#include "tools/level_writer.h"
#include "tools/model_writer.h"

namespace {

class CompassTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        // The sample HUD models as the level loader leaves them: face lists behind the header.
        LevelDesc level;
        mdw_AddSampleModels(level);
        for (size_t i = 0; i < level.rigidModels.size() && i < 3; i++) {
            models_[i] = level.rigidModels[i];
            auto* m = reinterpret_cast<RigidModel*>(models_[i].data());
            m->tris = sizeof(RigidModel);
            m->quads = u32(sizeof(RigidModel) + sizeof(MeshTri) * u32(m->triCount));
            gRigidModels[i] = m;
            names_[i] = level.modelNames[i];
            gModelNames[i] = names_[i].c_str();
            gModelIds[i] = u16(i);
        }
        gModelNames[3] = nullptr;
        gViewMatrix = Matrix{ { 4096, 0, 0, 0, 4096, 0, 0, 0, 4096 }, { 0, 0, 0 } };
        mth_InitTransformUnit();
        TransformUnit& tu = gTransformUnit;
        tu.OFX = 320, tu.OFY = 240, tu.H = 440, tu.ZSF3 = 682, tu.ZSF4 = 512;
        hud_Init();
        gActiveCount = 0;
    }
    void TearDown() override
    {
        for (int i = 0; i < 3; i++) gRigidModels[i] = nullptr, gModelNames[i] = nullptr;
        gRadarTimer = 0;
        gRadarState = 0;
        gCompass.fade = gCompass.radarFade = HUD_FADE_GONE;
        gCompass.barLevel = 0;
        HudTest::TearDown();
    }
    std::vector<std::string> Draw()
    {
        dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
        ren_StartFrame();
        hud_DrawCompassRadarBars();
        return pkd_DecodeBuckets();
    }
    // A creature whose camera distance the object manager measured.
    GameObject* Creature(i32 distance, i32 x, i32 z)
    {
        GameObject* o = obj_Create(okd_SPRITE);
        o->typeMask = 0x2;
        o->range = 1;
        o->camDist = distance;
        o->pos[0] = x, o->pos[2] = z;
        gActiveObjects[gActiveCount++] = o;
        return o;
    }
    static size_t Count(const std::vector<std::string>& lines, const std::string& name)
    {
        size_t n = 0;
        for (const std::string& l : lines) n += l.find(" " + name + " ") != std::string::npos;
        return n;
    }

    Bytes models_[3];
    std::string names_[3];
};

TEST_F(CompassTest, CompassSwingsTowardsTheCameraAndSettles)
{
    inv_AddItem("COMPASS", 1);   // the boss's reward, granted here through the inventory
    gCompass.heading = 100, gCompass.speed = 0;
    std::vector<int> headings;
    for (int frame = 0; frame < 60; frame++) {
        Draw();
        headings.push_back(gCompass.heading);
    }
    EXPECT_EQ(std::vector<int>(headings.begin(), headings.begin() + 3), (std::vector<int>{ 91, 77, 58 }));
    EXPECT_EQ(headings.back(), 0);
    EXPECT_EQ(gCompass.speed, 0);
    // It snaps once slow and near: speed below 80, heading less than 16 off.
    gCompass.heading = 15, gCompass.speed = 79;
    Draw();
    EXPECT_EQ(gCompass.heading, 0);
    EXPECT_EQ(gCompass.speed, 0);
}

TEST_F(CompassTest, CompassFadesInOverEightFramesAndShowsOnlyFrontFaces)
{
    EXPECT_EQ(Count(Draw(), "GOURAUD_TEX_TRI"), 0u);   // not owned: no compass
    inv_AddItem("COMPASS", 1);
    std::vector<int> fades;
    std::vector<std::string> lines;
    for (int frame = 0; frame < 8; frame++) {
        lines = Draw();
        fades.push_back(gCompass.fade);
    }
    EXPECT_EQ(fades, (std::vector<int>{ 112, 96, 80, 64, 48, 32, 16, 0 }));
    // Four arms, each written with both windings: the four facing the eye are drawn.
    size_t tris = 0;
    for (const std::string& l : lines) {
        if (l.find(" GOURAUD_TEX_TRI ") == std::string::npos) continue;
        tris++;
        EXPECT_NE(l.find("rgb=128,128,128"), std::string::npos) << l;
        EXPECT_GE(std::stoi(l), 0);
        EXPECT_LE(std::stoi(l), 1023);
    }
    EXPECT_EQ(tris, 4u);
    gGameMode = mode_MENU;   // the menu fades it out again
    Draw();
    EXPECT_EQ(gCompass.fade, 16);
    // The transform unit is left with the camera's matrix.
    EXPECT_EQ(gTransformUnit.R.m[0], gViewMatrix.m[0]);
    EXPECT_EQ(gTransformUnit.R.t[2], gViewMatrix.t[2]);
}

TEST_F(CompassTest, RadarShowsNearObjectsSteadyFarOnesDimAndNoneBeyondItsRange)
{
    hero_->pos[0] = hero_->pos[2] = 0;
    Creature(26623, 0, 8192);    // at the edge: dim and trembling
    Creature(18432, 8192, 0);    // near: steady, full colour
    Creature(26624, -8192, 0);   // beyond the range
    gRadarTimer = 14400, gRadarState = -1;
    mth_SeedRand();
    std::vector<std::string> lines;
    for (int frame = 0; frame < 8; frame++) lines = Draw();
    ASSERT_EQ(gCompass.radarFade, 0);
    std::vector<std::string> symbols;
    for (const std::string& l : lines)
        if (l.find(" SPRITE code=0x66 ") != std::string::npos) symbols.push_back(l);
    ASSERT_EQ(symbols.size(), 2u);
    // Newest first: the near creature, then the one at the edge.
    EXPECT_EQ(Field(symbols[0], "rgb"), "128,0,0");
    EXPECT_EQ(Field(symbols[0], "wh"), "15x15");
    int dim = std::stoi(Field(symbols[1], "rgb"));
    EXPECT_LT(dim, 16);
    EXPECT_EQ(Count(lines, "GOURAUD_TEX_QUAD"), 5u);   // ring of four bars and the wave
    // The near symbol stands still from frame to frame; the dim one trembles.
    std::string steady = Field(symbols[0], "xy");
    for (int frame = 0; frame < 4; frame++) {
        std::vector<std::string> again = Draw();
        for (const std::string& l : again) {
            if (l.find(" SPRITE code=0x66 ") != std::string::npos && Field(l, "rgb") == "128,0,0") {
                EXPECT_EQ(Field(l, "xy"), steady);
            }
        }
    }
}

TEST_F(CompassTest, RadarFadesInOverEightFramesAndOutWhenItsTimeRunsOut)
{
    gRadarTimer = 14400, gRadarState = -1;
    std::vector<int> fades;
    for (int frame = 0; frame < 8; frame++) {
        Draw();
        fades.push_back(gCompass.radarFade);
    }
    EXPECT_EQ(fades, (std::vector<int>{ 112, 96, 80, 64, 48, 32, 16, 0 }));
    int frames = 8;
    while (gRadarTimer > 0 && frames < 2000) Draw(), frames++;
    EXPECT_EQ(frames, 900);   // 14400 ticks at 16 a frame
    for (int frame = 0; frame < 7; frame++) Draw();
    EXPECT_EQ(gCompass.radarFade, 128);
    EXPECT_EQ(Count(Draw(), "GOURAUD_TEX_QUAD"), 0u);
    gRadarTimer = 14400, gRadarState = -1;
    gHudVisible = 0;   // a cut-scene keeps it hidden
    Draw();
    EXPECT_EQ(gCompass.radarFade, 128);
}

TEST_F(CompassTest, CutSceneBarsReachFullStrengthAfter16Frames)
{
    gCutSceneBars = 1;
    std::vector<std::string> lines;
    for (int frame = 0; frame < 15; frame++) lines = Draw();
    EXPECT_EQ(Field(Lines(lines, "9 RECT")[0], "rgb"), "240,240,240");
    lines = Draw();
    std::vector<std::string> bars = Lines(lines, "9 RECT");
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0], "9 RECT code=0x62 flags=0x00 alpha=0 rgb=255,255,255 xy=(0,432) wh=640x48");
    EXPECT_EQ(bars[1], "9 RECT code=0x62 flags=0x00 alpha=0 rgb=255,255,255 xy=(0,0) wh=640x48");
    EXPECT_EQ(Lines(lines, "9 GOURAUD_QUAD code=0x3A").size(), 2u);
    EXPECT_EQ(Field(Lines(lines, "9 DRAWMODE")[0], "page"), "0/2");   // subtractive
    gCutSceneBars = 0;
    for (int frame = 0; frame < 16; frame++) Draw();
    EXPECT_TRUE(Lines(Draw(), "9 ").empty());
}

}   // namespace
