// Object drawing through the packet decoder: sprites (filtering, the end-of-animation flash, an
// attached head), shadows by height and the glow markers.
#include "world/objdraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/transform.h"
#include "platform/renderstate.h"
#include "render/anim.h"
#include "render/prim.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/mainloop.h"
#include "tests/support/packet_decoder.h"
#include "world/camera.h"
#include "world/object.h"

namespace {

// One set with two animations of one frame each: 0 loops, 1 plays once.
struct TestSet {
    AnimSet set;
    Anim anims[2];
    AnimFrame frames[1];
};

class ObjDrawTest : public ::testing::Test {
protected:
    TestSet block = {};
    AnimSetInfo info = { 16, 64, 255, 255, 255, 255 };
    Sprite shadow = {};

    void SetUp() override
    {
        std::strcpy(block.set.name, "TEST");
        block.set.animCount = 2;
        block.set.frameCount = 1;
        block.set.anims = offsetof(TestSet, anims);
        block.set.frames = offsetof(TestSet, frames);
        for (int i = 0; i < 2; i++) {
            block.anims[i].firstFrame = 0;
            block.anims[i].frameCount = 1;
            block.anims[i].next = i == 0 ? 0 : ANIM_HOLD;
            block.anims[i].viewDirs = 1;
        }
        AnimFrame& f = block.frames[0];
        f.clutRow = 2, f.duration = 2, f.pageColumn = 3, f.pageRow8 = 8;
        f.u = 10, f.v = 20, f.width = 32, f.height = 64, f.anchorX = 16, f.anchorY = 64;
        gAnimSets = &block.set;
        gAnimSetCount = 1;
        gAnimSetInfo = &info;
        shadow.pageColumn = 1, shadow.u = 0, shadow.v = 0, shadow.width = 32, shadow.height = 32;
        gShadowSprite = &shadow;

        mth_InitTransformUnit();
        TransformUnit& tu = gTransformUnit;
        tu.OFX = 320, tu.OFY = 240, tu.H = 440;
        gScreenWidth = 640, gScreenHeight = 480;
        cam_SetViewport(0, 0, 640, 480);
        gCameraState = CameraState{};
        for (i32& c : gCameraFocus) c = 0;
        cam_SetYaw(0);
        cam_SetDistance(256);
        cam_SetHeight(4096);
        gDepthOffset = 3523;
        cam_SetupView();
        gFrameStep = 4096;
        gPauseWord = 0;
        gPauseListOpen = 0;
        gViewRange = 20000;
        gTerrainGrid = nullptr;
        gMapColumns = gMapRows = 0;
        std::memset(gCellTypes, 0, sizeof gCellTypes);
        ren_Init();
        ren_StartFrame();
        obj_ResetAll();
        gShadowSprite = &shadow;   // the reset looks the shadow up in the (empty) bank
    }
    void TearDown() override
    {
        obj_ResetAll();
        gAnimSets = nullptr;
        gAnimSetCount = 0;
        gAnimSetInfo = nullptr;
        gShadowSprite = nullptr;
    }

    static void NextFrame()
    {
        dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
        ren_StartFrame();
    }

    // A sprite placed on the screen by hand: static, at (x, y) on bucket 500.
    static GameObject* MakeSprite(int anim, u16 scale, i16 x = 320, i16 y = 300)
    {
        GameObject* o = obj_Create(okd_SPRITE);
        EXPECT_NE(o, nullptr);
        o->visual.sprite.anim.set = 0;
        o->visual.sprite.anim.anim = (i8)anim;
        o->flagsB |= ofb_STATIC;
        o->flagsA |= ofa_LIGHTMODE;   // plain colour: 0x60
        o->colour[0] = o->colour[1] = o->colour[2] = 100;
        o->scale[0] = o->scale[1] = scale;
        o->screen[0] = x, o->screen[1] = y, o->screen[2] = 500;
        o->depthBias = 0;
        o->fade = 1024;
        return o;
    }

    static std::vector<std::string> Lines(const char* kind)
    {
        std::vector<std::string> out;
        for (const std::string& l : pkd_DecodeBuckets())
            if (l.find(kind) != std::string::npos) out.push_back(l);
        return out;
    }
};

// --- sprites --------------------------------------------------------------------------------

TEST_F(ObjDrawTest, NativeSizeIsDrawnWithoutFiltering)
{
    const struct {
        u16 scale;
        const char* flags;
    } cases[] = { { 256, "flags=0x00" }, { 512, "flags=0x02" } };
    for (const auto& c : cases) {
        NextFrame();
        GameObject* o = MakeSprite(0, c.scale);
        obj_DrawSprite(o);
        std::vector<std::string> lines = Lines("FLAT_TEX_QUAD");
        ASSERT_EQ(lines.size(), 1u) << c.scale;
        EXPECT_NE(lines[0].find(c.flags), std::string::npos) << lines[0];
        EXPECT_EQ(o->flagsB & ofb_VISIBLE, ofb_VISIBLE);
    }
    // At native size the frame's 32 x 64 texels cover 32 x 64 pixels, anchored at its foot centre.
    EXPECT_EQ(Lines("FLAT_TEX_QUAD").size(), 1u);
    NextFrame();
    obj_DrawSprite(MakeSprite(0, 256));
    EXPECT_EQ(Lines("FLAT_TEX_QUAD")[0],
              "500 FLAT_TEX_QUAD code=0x2C flags=0x00 alpha=0 rgb=100,100,100 xy=(304,236) uv=(10,20) clut=128 "
              "xy=(336,236) uv=(42,20) page=11/1 xy=(304,300) uv=(10,84) xy=(336,300) uv=(42,84)");
}

TEST_F(ObjDrawTest, AnEndedAnimationFlashesForSixteenFramesThenGoes)
{
    GameObject* o = MakeSprite(1, 256);
    obj_DrawSprite(o);   // the one frame shows
    EXPECT_EQ(Lines("FLAT_TEX_QUAD").size(), 1u);
    int flashing = 0;
    for (int frame = 0; frame < 20 && !(o->flagsA & ofa_REMOVED); frame++) {
        NextFrame();
        obj_DrawSprite(o);
        std::vector<std::string> lines = Lines("FLAT_TEX_QUAD");
        if (lines.empty()) break;
        ASSERT_EQ(lines.size(), 4u);
        // White and additive on its bucket, three orange copies one nearer.
        EXPECT_NE(lines[0].find("500 FLAT_TEX_QUAD code=0x2E"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("rgb=128,128,128"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("page=11/1"), std::string::npos) << lines[0];
        for (int i = 1; i < 4; i++) {
            EXPECT_NE(lines[i].find("499 FLAT_TEX_QUAD code=0x2E"), std::string::npos) << lines[i];
            EXPECT_NE(lines[i].find("rgb=128,80,32"), std::string::npos) << lines[i];
        }
        flashing++;
    }
    EXPECT_EQ(flashing, 15);   // the 16th frame of fading removes it undrawn
    EXPECT_NE(o->flagsA & ofa_REMOVED, 0u);
    // Kept on past its removal (as scenery is), it never fades back in.
    for (int frame = 0; frame < 600; frame++) {
        o->flagsA &= ~ofa_REMOVED;
        NextFrame();
        obj_DrawSprite(o);
        ASSERT_TRUE(Lines("FLAT_TEX_QUAD").empty()) << frame;
        ASSERT_LE(o->fade, 0) << frame;
    }
}

TEST_F(ObjDrawTest, AnObjectMarkedForRemovalStillShowsInThatFrame)
{
    GameObject* o = MakeSprite(0, 256);
    o->flagsA |= ofa_REMOVED;
    obj_DrawSprite(o);
    EXPECT_EQ(Lines("FLAT_TEX_QUAD").size(), 1u);
    EXPECT_NE(o->flagsB & ofb_VISIBLE, 0u);
}

TEST_F(ObjDrawTest, BucketsPastEitherEndAfterTheBiasAreDropped)
{
    const struct {
        i16 depth, bias;
        u8 hitFlash;
        const char* bucket;   // of the one packet drawn, or none
    } cases[] = {
        { 500, 523, 0, "1023 " },    { 500, 524, 0, nullptr },    { 103, -103, 0, "0 " },
        { 103, -104, 0, nullptr },   { 103, -103, 1, "0 " },   // the flash's orange copies would lie at -1
        { 1023, 32767, 0, nullptr }, { 103, -32768, 0, nullptr },
    };
    for (const auto& c : cases) {
        NextFrame();
        obj_ResetAll();
        gShadowSprite = &shadow;
        GameObject* o = MakeSprite(0, 256);
        o->screen[2] = c.depth, o->depthBias = c.bias, o->hitFlash = c.hitFlash;
        obj_DrawSprite(o);
        std::vector<std::string> lines = pkd_DecodeBuckets();
        if (!c.bucket) {
            EXPECT_TRUE(lines.empty()) << c.depth << " " << c.bias;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.depth << " " << c.bias;
        EXPECT_EQ(lines[0].rfind(c.bucket, 0), 0u) << lines[0];
    }
    // A shadow biased past the far end is not drawn either.
    NextFrame();
    GameObject* o = obj_Create(okd_SPRITE);
    o->flagsA |= ofa_SHADOW | ofa_GRAVITY;
    o->flagsB |= ofb_INVIEW;
    o->ground = 0, o->water = NO_WATER;
    o->depthBias = 32767;
    obj_DrawShadow(o);
    EXPECT_TRUE(pkd_DecodeBuckets().empty());
}

TEST_F(ObjDrawTest, ASlowFadeDimsTheColourInstead)
{
    GameObject* o = MakeSprite(1, 256);
    o->flagsB |= ofb_SLOWFADE;
    obj_DrawSprite(o);
    NextFrame();
    obj_DrawSprite(o);
    std::vector<std::string> lines = Lines("FLAT_TEX_QUAD");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("rgb=98,98,98"), std::string::npos) << lines[0];   // 100 x 1008 / 1024
    int frames = 1;
    while (!(o->flagsA & ofa_REMOVED) && frames < 100) obj_DrawSprite(o), frames++;
    EXPECT_EQ(frames, 64);
}

TEST_F(ObjDrawTest, AHeadIsNotDrawnWhenItsBodyIsOffScreen)
{
    for (i16 x : { 320, -500 }) {
        NextFrame();
        GameObject* body = MakeSprite(0, 256, x);
        GameObject* head = MakeSprite(0, 256);
        head->flagsB |= ofb_ATTACHED;
        head->parent = body;
        body->flagsB &= ~ofb_VISIBLE;
        obj_DrawSprite(body);
        obj_DrawSprite(head);
        EXPECT_EQ(Lines("FLAT_TEX_QUAD").size(), x > 0 ? 2u : 0u) << x;
        EXPECT_EQ((head->flagsB & ofb_VISIBLE) != 0, x > 0) << x;
    }
}

TEST_F(ObjDrawTest, OverbrightColoursAddASecondPicture)
{
    GameObject* o = MakeSprite(0, 256);
    o->colour[0] = 200;
    obj_DrawSprite(o);
    std::vector<std::string> lines = Lines("FLAT_TEX_QUAD");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("code=0x2C flags=0x00 alpha=0 rgb=72,0,0"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("code=0x2E flags=0x00 alpha=0 rgb=200,100,100"), std::string::npos) << lines[1];
}

TEST_F(ObjDrawTest, AProjectedSpriteStandsOnItsPoint)
{
    GameObject* o = MakeSprite(0, 256);
    o->flagsB = ofb_INVIEW;   // placed by the camera, not by hand
    obj_DrawSprite(o);
    EXPECT_EQ(o->screen[0], 320);   // the focus is the screen centre
    EXPECT_EQ(o->screen[1], 240);
    std::vector<std::string> lines = Lines("FLAT_TEX_QUAD");
    ASSERT_EQ(lines.size(), 1u);
    // The bucket of the point and of points 1024 and 512 above it (the picture's height over the
    // set's, in world units); the foot of the picture on the point.
    EXPECT_EQ(lines[0].substr(0, 4), "874 ");
    EXPECT_NE(lines[0].find("xy=(310,240) uv=(10,84) xy=(329,240)"), std::string::npos) << lines[0];
    EXPECT_EQ(o->drawWidth, 78);                                 // half the pixel scale k = 156 of this distance
    EXPECT_NE(lines[0].find("flags=0x02"), std::string::npos);   // 256 x 156 is not native size
}

TEST_F(ObjDrawTest, MirroringGroundGivesASoftGlint)
{
    gCellTypes[0].flags = 0x4;
    GameObject* o = MakeSprite(0, 256);
    o->flagsB = ofb_INVIEW | ofb_REFLECT;
    o->ground = 0, o->water = NO_WATER;
    obj_DrawSprite(o);
    std::vector<std::string> glint = Lines("GOURAUD_TEX_QUAD");
    ASSERT_EQ(glint.size(), 2u);
    // Standing on the ground: half the sprite's colour where the two bands meet (y 256, a quarter
    // of the set's height below the foot), black at their ends; the lower band is drawn first.
    EXPECT_NE(glint[0].find("code=0x3E"), std::string::npos) << glint[0];
    EXPECT_NE(glint[0].find("rgb=50,50,50 xy=(310,256)"), std::string::npos) << glint[0];
    EXPECT_NE(glint[0].find("rgb2=0,0,0 xy=(310,268)"), std::string::npos) << glint[0];
    EXPECT_NE(glint[1].find("rgb=0,0,0 xy=(310,244)"), std::string::npos) << glint[1];
    EXPECT_NE(glint[1].find("rgb2=50,50,50 xy=(310,256)"), std::string::npos) << glint[1];
    EXPECT_NE(glint[1].find("page=11/1"), std::string::npos) << glint[1];
    o->pos[1] = 600;   // 512 or more above the ground: no glint
    NextFrame();
    obj_DrawSprite(o);
    EXPECT_TRUE(Lines("GOURAUD_TEX_QUAD").empty());
}

// --- shadows --------------------------------------------------------------------------------

TEST_F(ObjDrawTest, ShadowsWeakenWithHeight)
{
    const struct {
        i32 height;
        const char* grey;   // (a + a / 2) x 2 with a = 32 - height / 1024
    } cases[] = { { 0, "rgb=96,96,96" }, { 20000, "rgb=38,38,38" }, { 32768, nullptr } };
    for (const auto& c : cases) {
        NextFrame();
        GameObject* o = obj_Create(okd_SPRITE);
        o->visual.sprite.anim.set = 0;
        o->flagsA |= ofa_SHADOW | ofa_GRAVITY;
        o->flagsB |= ofb_INVIEW;
        o->ground = 0, o->water = NO_WATER;
        o->pos[1] = c.height;
        obj_DrawShadow(o);
        std::vector<std::string> lines = Lines("FLAT_TEX_QUAD");
        if (!c.grey) {
            EXPECT_TRUE(lines.empty()) << c.height;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.height;
        EXPECT_NE(lines[0].find(c.grey), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("code=0x2E"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("page=1/2"), std::string::npos) << lines[0];   // subtractive
    }
}

// --- markers --------------------------------------------------------------------------------

TEST_F(ObjDrawTest, AFlatMarkerIsOneGroundQuad)
{
    GameObject* m = obj_Create(okd_MARKER);
    m->scale[0] = 2048, m->scale[1] = 0, m->scale[2] = 2048;
    gWorldClock = 0;
    obj_DrawMarker(m);
    std::vector<std::string> all = pkd_DecodeBuckets();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_NE(all[0].find("FLAT_TEX_QUAD code=0x2E"), std::string::npos) << all[0];
    EXPECT_NE(all[0].find("rgb=4,20,4"), std::string::npos) << all[0];   // (32, 160, 32) x 1024 / 4096 / 2
    EXPECT_NE(all[0].find("page=1/1"), std::string::npos) << all[0];
}

TEST_F(ObjDrawTest, ABoxMarkerGlowsAlongItsEdgesInTiles)
{
    GameObject* m = obj_Create(okd_MARKER);
    m->scale[0] = 2048, m->scale[1] = 1024, m->scale[2] = 2048;
    m->pos[0] = -1024, m->pos[2] = -1024;
    m->colour[0] = m->colour[1] = m->colour[2] = 255;
    gWorldClock = 0;
    obj_DrawMarker(m);
    std::vector<std::string> quads = Lines("GOURAUD_QUAD");
    std::vector<std::string> modes = Lines("DRAWMODE");
    EXPECT_EQ(modes.size(), quads.size());
    // Seen from above and in front: the top (4 x 4 tiles) and the near side (4 x 2); the far and
    // side faces stop at their first tile, which faces away.
    EXPECT_EQ(quads.size(), 16u + 8u);
    int lit = 0, dark = 0;
    for (const std::string& q : quads) {
        lit += q.find("rgb1=63,63,63") != std::string::npos;
        dark += q.find("rgb=0,0,0 ") != std::string::npos;
    }
    EXPECT_GT(lit, 0);
    EXPECT_GT(dark, 0);   // inner corners stay black: only the edges glow
}

// --- debugging ------------------------------------------------------------------------------

TEST_F(ObjDrawTest, TheViewConeIsThreeWhiteLinesOnTheNearestBucket)
{
    const i32 at[3] = { 0, 0, 0 };
    obj_DrawDebugWedge(at, 0, 256);
    std::vector<std::string> all = pkd_DecodeBuckets();
    ASSERT_EQ(all.size(), 3u);
    for (const std::string& l : all) {
        EXPECT_EQ(l.rfind("0 LINE", 0), 0u) << l;
        EXPECT_NE(l.find("rgb=255,255,255"), std::string::npos) << l;
    }
    // The cone's point is the focus at the screen centre; the two far corners lie either side of it.
    EXPECT_NE(Lines("xy=(320,240)").size(), 0u);
}

}   // namespace
