// The cape's lift and swing, the cape mesh through the packet decoder, and footstep dust.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/transform.h"
#include "render/decal.h"
#include "render/prim.h"
#include "shell/levelblob.h"
#include "tests/hero/hero_fixture.h"
#include "tests/support/packet_decoder.h"

namespace {

// Checks how the cape rises and swings with the hero's motion, what triangles it draws, and where
// footsteps leave dust marks. The base fixture puts a created hero on the ground with a known lift
// and swing, and the other fixtures add to it. The mesh tests point the level's model tables at
// their own small arrays, draw once and read the result back as decoded packet text. The dust
// tests choose a water preset and ground materials, then count and inspect the decals. Each of
// these two fixtures undoes its global pointers in TearDown before the base one runs.
class CapeTest : public HeroTest {
protected:
    void SetUp() override
    {
        HeroTest::SetUp();
        hero_Create();
        gHero->pos[1] = gHero->ground = 0;
        gCapeLift = 700;
        gCapeSwing = 0;
    }
};

// --- lift and swing ---------------------------------------------------------------------------

struct LiftCase {
    const char* what;
    i16 speed, fallSpeed;
    // The lift before the first frame; expected is the lift after all the frames have run.
    i32 lift;
    int frames;
    i32 expected;
};
class CapeLift : public CapeTest, public testing::WithParamInterface<LiftCase> {};

TEST_P(CapeLift, FollowsRunningFallingAndStanding)
{
    const LiftCase& c = GetParam();
    gCapeLift = c.lift;
    for (int f = 0; f < c.frames; f++) {
        // Both speeds are written again before each call, so every frame sees the same motion
        // whatever the update does to them.
        gHero->speed = c.speed;
        gHero->fallSpeed = c.fallSpeed;
        hero_UpdateCape();
    }
    EXPECT_EQ(gCapeLift, c.expected) << c.what;
}
// Running adds 256 a frame, so 700 becomes 956, and 4095 is the ceiling. From 5000 it drops by 400
// to 4600, then 4200, and the next step is cut short at 4095. Standing takes off 256 from 4095 but
// 300 from 6000. The runs of 30 frames are long enough to reach a limit and then show that it
// holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, CapeLift,
    testing::Values(LiftCase{ "running lifts it", 256, 0, 700, 1, 956 },
                    LiftCase{ "and holds it at 4095", 256, 0, 700, 30, 4095 },
                    LiftCase{ "a high lift falls back to 4095 while running", 256, 0, 5000, 1, 4600 },
                    LiftCase{ "down to it", 256, 0, 5000, 5, 4095 },
                    LiftCase{ "a long fall lifts it to the top", 0, 3000, 700, 30, 8191 },
                    LiftCase{ "rising lowers it", 0, -3000, 1000, 1, 400 },
                    LiftCase{ "walking back lowers it", -100, 0, 1000, 1, 600 },
                    LiftCase{ "standing lowers it slowly", 0, 0, 4095, 1, 3839 },
                    LiftCase{ "faster when high", 0, 0, 6000, 1, 5700 }, LiftCase{ "down to 0", 0, 0, 4095, 30, 0 }));

TEST_F(CapeTest, SwingAdvancesWithTheLiftAndNothingMovesWhileFrozen)
{
    gCapeLift = 1600;
    gHero->speed = gHero->fallSpeed = 0;
    hero_UpdateCape();
    EXPECT_EQ(gCapeLift, 1344);
    // The swing uses the lift after this frame's change: 1344 / 16 + 64 is 148, whereas the old
    // lift of 1600 would give 164.
    EXPECT_EQ(gCapeSwing, 1344u / 16 + 64);
    gHero->freezeTimer = 10;
    hero_UpdateCape();
    EXPECT_EQ(gCapeLift, 1344);
    // Cleared so that the open pause list alone must hold the lift still.
    gHero->freezeTimer = 0;
    gPauseListOpen = 1;
    hero_UpdateCape();
    EXPECT_EQ(gCapeLift, 1344);
}

// --- the mesh ---------------------------------------------------------------------------------

// A cape of four vertices and two triangles wound opposite ways, two key frames.
class CapeMeshTest : public CapeTest {
protected:
    // The level globals point into these members, so they have to live as long as the fixture and
    // not just for the length of SetUp.
    LevelHeader header = {};
    ModelAnimSet set = {};
    ModelAnim anim = {};
    ModelFrame frames[2] = {};
    i16 vertices[2][4][4] = {};
    u8 pool[16 * 8] = {};
    // Model and triangles share one struct because the model finds its triangles by a byte offset
    // from its own start.
    struct {
        AnimModel model;
        AnimTri tris[2];
    } block = {};

    void SetUp() override
    {
        CapeTest::SetUp();
        // Runs before the projection values are written, so that it cannot overwrite them.
        mth_InitTransformUnit();
        TransformUnit& tu = gTransformUnit;
        // The two depth weights give nearly the same scale: 682 over three vertices comes to 2046
        // and 512 over four to 2048.
        tu.OFX = 320, tu.OFY = 240, tu.H = 440, tu.ZSF3 = 682, tu.ZSF4 = 512;
        ren_Init();
        ren_StartFrame();
        header.modelAnimSetCount = 1;
        header.modelAnimCount = 1;
        header.keyFrameCount = 2;
        header.animVertexPoolSize = 16;
        gLevelHeader = &header;
        std::strcpy(set.name, "ODRICKCAPE");
        set.animCount = 1;
        std::strcpy(anim.name, "CAPE");
        anim.frameCount = 2;
        // Offsets count vertices: the second key frame begins after the four of the first.
        frames[1].vertexOffset = 4;
        const i16 corners[4][2] = { { -256, 0 }, { 256, 0 }, { -256, -1536 }, { 256, -1536 } };
        // The frames differ only in depth, 0 against 100, so blending between them moves the cape
        // along z.
        for (int f = 0; f < 2; f++)
            for (int v = 0; v < 4; v++)
                vertices[f][v][0] = corners[v][0], vertices[f][v][1] = corners[v][1], vertices[f][v][2] = i16(f * 100);
        block.model.vertexCount = 4;
        block.model.triCount = 2;
        block.model.tris = offsetof(decltype(block), tris);
        // The triangles share the edge from 1 to 2 but run round in opposite directions, so one
        // always shows its back.
        const u16 order[2][3] = { { 0, 1, 2 }, { 1, 2, 3 } };
        for (int t = 0; t < 2; t++)
            for (int k = 0; k < 3; k++) block.tris[t].verts[k] = order[t][k];
        // The same known start in both triangles, so a shift of the texture can be read from
        // either packet.
        block.tris[0].uv0[0] = 10;
        block.tris[1].uv0[0] = 10;
        gModelAnimSets = reinterpret_cast<u8*>(&set);
        gModelAnims = reinterpret_cast<u8*>(&anim);
        gModelFrames = reinterpret_cast<u8*>(frames);
        gFrameVertices = reinterpret_cast<u8*>(vertices);
        gAnimVertexPool = pool;
        gAnimModels[0] = &block.model;
        gCapeModelSet = 0;
        gCapeAnim = 0;
        Matrix m = {};
        // 4096 stands for 1.0, so this is the identity and the view adds no turn.
        m.m[0] = m.m[4] = m.m[8] = 4096;
        gViewMatrix = m;
        gDepthOffset = 3000;
        gCameraHeading = 0;
        for (i32& c : gCameraFocus) c = 0;
        gHero->pos[0] = gHero->pos[1] = gHero->pos[2] = 0;
        gHeroBody->yaw = 0;
        gHeroHead->flagsB |= ofb_VISIBLE;
        // The head's depth bucket, which the expected buckets of the cape's packets are measured
        // from.
        gHeroHead->screen[2] = 500;
        // Red is in the lowest byte: 0x20, 0x40 and 0x80 decode as rgb 32, 64, 128.
        gCapeColour = 0x00804020;
        gHeroAttachOffsets[1][0] = 7;
        gHeroAttachOffsets[1][1] = -3;
    }
    // The pointers are dropped here because the arrays behind them go away with the fixture.
    void TearDown() override
    {
        gLevelHeader = nullptr;
        gModelAnimSets = gModelAnims = gModelFrames = gFrameVertices = gAnimVertexPool = nullptr;
        gAnimModels[0] = nullptr;
        gCapeAnim = -1;
        CapeTest::TearDown();
    }

    // Returns one text line for each textured gouraud triangle, in the decoder's order and
    // starting with the bucket number; other packets are left out.
    static std::vector<std::string> Packets()
    {
        std::vector<std::string> out;
        for (const std::string& l : pkd_DecodeBuckets())
            if (l.find("GOURAUD_TEX_TRI") != std::string::npos) out.push_back(l);
        return out;
    }
};

TEST_F(CapeMeshTest, BothFacesSortJustBehindTheHeadTheBackOneDarker)
{
    hero_DrawCape();
    std::vector<std::string> p = Packets();
    ASSERT_EQ(p.size(), 2u);
    // rfind with position 0 tests for a prefix. The head is in bucket 500, the front face one
    // behind it at 501 and the back face at 505.
    EXPECT_EQ(p[0].rfind("505 ", 0), 0u) << p[0];   // the back face, 4 buckets further
    // The back face has a quarter of the cape colour: 32, 64, 128 becomes 8, 16, 32.
    EXPECT_NE(p[0].find("rgb=8,16,32"), std::string::npos) << p[0];
    EXPECT_EQ(p[1].rfind("501 ", 0), 0u) << p[1];
    EXPECT_NE(p[1].find("rgb=32,64,128"), std::string::npos) << p[1];
    for (const std::string& l : p) EXPECT_NE(l.find("code=0x34"), std::string::npos) << l;
}

TEST_F(CapeMeshTest, SemiTransparentHeroAndMagicCape)
{
    gHero->flagsA |= ofa_SEMI;
    // The torch flag is set along with protection 6, so the cape must still be recognised with the
    // flag in the same value.
    gHeroGear.protection = HERO_TORCH_CARRIED | 6;
    gCapeSprite = anm_FindSprite("ODRICK_CAPE");   // 64 wide
    hero_DrawCape();
    std::vector<std::string> p = Packets();
    ASSERT_EQ(p.size(), 2u);
    for (const std::string& l : p) {
        EXPECT_NE(l.find("code=0x36"), std::string::npos) << l;
        // The magic cape uses the other half of the 64 wide sprite: the u of 10 moves by 32 to 42.
        // The code 0x36 is 0x34 with the semi-transparency bit added.
        EXPECT_NE(l.find("uv=(42,"), std::string::npos) << l;
    }
}

TEST_F(CapeMeshTest, TheHighestLiftBlendsTowardsTheLastKeyFrameOnly)
{
    gCapeLift = 8191;   // key frame 1, whose next would be past the end
    hero_DrawCape();
    EXPECT_EQ(Packets().size(), 2u);
}

// Each row breaks one condition for drawing. Bucket 500 with a visible head and no insect form is
// the setting that draws in the tests above.
struct NoCapeCase {
    const char* what;
    int headBucket;
    bool headDrawn, insect;
};
class NoCape : public CapeMeshTest, public testing::WithParamInterface<NoCapeCase> {};

TEST_P(NoCape, NothingIsDrawn)
{
    const NoCapeCase& c = GetParam();
    gHeroHead->screen[2] = i16(c.headBucket);
    if (!c.headDrawn) gHeroHead->flagsB &= ~ofb_VISIBLE;
    gHeroInsectForm = c.insect;
    hero_DrawCape();
    EXPECT_TRUE(Packets().empty()) << c.what;
}
INSTANTIATE_TEST_SUITE_P(Cases, NoCape,
                         testing::Values(NoCapeCase{ "too near", 179, true, false },
                                         NoCapeCase{ "too far", 1019, true, false },
                                         NoCapeCase{ "head not drawn", 500, false, false },
                                         NoCapeCase{ "insect", 500, true, true }));

TEST_F(CapeMeshTest, ASideOnSwingFliesTheCapeUp)
{
    gHero->state = hst_ATTACK;
    gHeroBody->yaw = 1792 + 1024;   // a side view
    hero_DrawCape();
    EXPECT_EQ(gCapeLift, 5120);
    // Put back to 700, because the draw itself raised the lift; otherwise the second view could
    // not show that it leaves the lift alone.
    gCapeLift = 700;
    gHeroBody->yaw = 1792;   // seen from behind
    hero_DrawCape();
    EXPECT_EQ(gCapeLift, 700);
}

// --- dust -----------------------------------------------------------------------------------

class DustTest : public CapeTest {
protected:
    // Sets up everything a mark needs: a preset that allows dust, a dusty material under the hero,
    // a known timer and a known first side.
    void SetUp() override
    {
        CapeTest::SetUp();
        dcl_Init();
        gWaterPreset = Preset("STEAM_AB");
        gCellTypes[2] = { 3, 102400, { -1, -1, -1 } };   // grass: dust
        gCellTypes[4] = { 1, 102400, { -1, -1, -1 } };   // stone
        // The material is an index into gCellTypes, so 2 picks grass and 4 would pick stone.
        gHero->material = 2;
        gHero->yaw = 0;
        gHero->pos[0] = gHero->pos[2] = 10000;
        gDustTimer = DUST_INTERVAL;
        gDustSide = 1024;
    }
    // The decals are cleared again so that no mark is left for the next test.
    void TearDown() override
    {
        gWaterPreset = nullptr;
        dcl_Init();
        CapeTest::TearDown();
    }
    // Walks the preset table up to the entry without a name and returns null when nothing matches.
    static const WaterPreset* Preset(const char* name)
    {
        for (const WaterPreset* p = gWaterPresets; p->name; p++)
            if (std::strcmp(p->name, name) == 0) return p;
        return nullptr;
    }
};

TEST_F(DustTest, WalkingLeavesMarksByTurnsLeftAndRight)
{
    std::vector<int> at;
    for (int f = 1; f <= 15; f++) {
        int before = gDecalCount;
        // At 16 a call the timer runs out on every fifth call, which gives the frames 5, 10 and
        // 15.
        hero_SpawnDust(16);
        if (gDecalCount > before) at.push_back(f);
    }
    EXPECT_EQ(at, (std::vector<int>{ 5, 10, 15 }));
    ASSERT_EQ(gDecalCount, 3);
    // heading 0 - 1024 puts the first 256 towards -x, the next towards +x
    EXPECT_EQ(gDecalStack[0]->pos[0], 10000 - 256);
    EXPECT_EQ(gDecalStack[1]->pos[0], 10000 + 256);
    EXPECT_EQ(gDecalStack[0]->pos[1], 245);
    EXPECT_EQ(gDecalStack[0]->life, 2048);
    EXPECT_EQ(gDecalStack[0]->halfWidth, 204);
    EXPECT_EQ(gDecalStack[0]->halfLength, 409);
    EXPECT_EQ(gDecalStack[0]->sprite, gHeroDustSprite);
}

TEST_F(DustTest, ALandingLeavesTwoMarksAtOnce)
{
    // An amount of 4096 uses up the whole interval, so each call leaves a mark at once, and the
    // side changes in between.
    hero_SpawnDust(4096);
    hero_SpawnDust(4096);
    ASSERT_EQ(gDecalCount, 2);
    EXPECT_NE(gDecalStack[0]->pos[0], gDecalStack[1]->pos[0]);
}

// Each row spoils one condition and keeps the others at values that leave dust.
struct NoDustCase {
    const char* what;
    const char* preset;
    u8 material;
    i32 height;
    int riding;
    u32 onBox;
};
class NoDust : public DustTest, public testing::WithParamInterface<NoDustCase> {};

TEST_P(NoDust, NoMark)
{
    const NoDustCase& c = GetParam();
    gWaterPreset = Preset(c.preset);
    gHero->material = c.material;
    gHero->pos[1] = c.height;
    gHeroControl.riding = c.riding;
    gHero->flagsB |= c.onBox;
    // Ten calls with an amount that otherwise leaves a mark each time, so the timer cannot be the
    // reason for an empty list.
    for (int f = 0; f < 10; f++) hero_SpawnDust(4096);
    EXPECT_EQ(gDecalCount, 0) << c.what;
}
INSTANTIATE_TEST_SUITE_P(Cases, NoDust,
                         testing::Values(NoDustCase{ "the town allows none", "DREAMER", 2, 0, 0, 0 },
                                         NoDustCase{ "stone", "STEAM_AB", 4, 0, 0, 0 },
                                         NoDustCase{ "in the air", "STEAM_AB", 2, 10, 0, 0 },
                                         NoDustCase{ "riding", "STEAM_AB", 2, 0, 1, 0 },
                                         NoDustCase{ "on a box", "STEAM_AB", 2, 0, 0, ofb_OWNGROUND }));

}   // namespace
