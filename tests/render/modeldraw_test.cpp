// tests/render/modeldraw_test.cpp — rigid and animated models, their light, fade and shadows, the pointer.
#include "render/modeldraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/transform.h"
#include "hero/hero.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/model.h"
#include "render/prim.h"
#include "render/terrain.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "tests/support/packet_decoder.h"
#include "world/camera.h"
#include "world/object.h"

namespace {

// A rigid model in its loaded form with one triangle.
struct TestRigid {
    RigidModel header;
    MeshTri tri;
};

// An animated model with one triangle of three vertices, its set, one animation of two key frames.
struct TestAnimated {
    AnimModel header;
    AnimTri tri;
};

MeshVertex V(i16 x, i16 y, i16 z, u8 light, u8 extra = 0) { return MeshVertex{ x, y, z, light, extra }; }

class ModelDrawTest : public ::testing::Test {
protected:
    TestRigid rigid = {};
    GameObject object = {};

    void SetUp() override
    {
        mth_InitTransformUnit();
        TransformUnit& tu = gTransformUnit;
        tu.OFX = 320, tu.OFY = 240, tu.H = 440, tu.ZSF3 = 682, tu.ZSF4 = 512;
        gScreenWidth = 640, gScreenHeight = 480;
        ren_Init();
        std::memset(gAnimModels, 0, sizeof gAnimModels);
        std::memset(gCellLightTables, 0, sizeof gCellLightTables);
        std::memset(gCellTypes, 0, sizeof gCellTypes);
        lgt_Init();
        gLightingFlags = 0;
        gFrameStep = 4096;
        gViewRange = 18432;
        gCameraHeading = 0;
        gCameraFocus[0] = gCameraFocus[1] = gCameraFocus[2] = 0;
        gDepthOffset = 3523;
        SetView(4096, 0);
        rigid.header.triCount = 1;
        rigid.header.tris = offsetof(TestRigid, tri);
        rigid.header.quads = sizeof(TestRigid);
        gRigidModels[1] = &rigid.header;
        object.kind = okd_RIGID;
        object.visual.rigid.model = 1;
        object.scale[0] = object.scale[1] = object.scale[2] = 256;
        object.pitch = 3072;   // -1024 - 3072 turns the model by a whole turn: M is the identity
        gModelListCount = 0;
    }
    // Empty buckets for the next case; the model table is cleared with them, as at a map change.
    void NewFrame()
    {
        ren_Init();
        gRigidModels[1] = &rigid.header;
    }
    void TearDown() override
    {
        gLevelHeader = nullptr;
        gModelListCount = 0;
        ren_SetDrawHook(nullptr);
    }

    static void SetView(i16 scale, int rows)
    {
        Matrix m = {};
        if (rows == 0) {
            m.m[0] = m.m[4] = m.m[8] = scale;
        } else {   // view y from world z, depth from world y
            m.m[0] = scale, m.m[5] = scale, m.m[7] = scale;
        }
        m.t[2] = gDepthOffset;
        gViewMatrix = m;
    }
    void Draw(GameObject* o)
    {
        gModelList[0] = o;
        gModelListCount = 1;
        ren_DrawModels();
    }
};

TEST_F(ModelDrawTest, ObjectColourLightsEveryVertexAlike)
{
    rigid.tri.verts[0] = V(0, 0, 0, 9, prm_GOURAUD_TEX_TRI);
    rigid.tri.verts[1] = V(400, 0, 0, 10);
    rigid.tri.verts[2] = V(0, 400, 0, 11);
    rigid.tri.shades = 16 | 31 << 5 | 8 << 10;
    rigid.tri.page = ren_PageWord(2, 0);
    rigid.tri.clut = 128;
    rigid.tri.uv0[0] = 7;
    object.flagsA = ofa_LIGHTMODE;
    object.colour[0] = 255, object.colour[1] = 128, object.colour[2] = 0;
    Draw(&object);
    std::vector<std::string> lines = pkd_DecodeBuckets();
    ASSERT_EQ(lines.size(), 1u);
    // (4080, 2048, 0) x s >> 12: s 4096 -> 127,64,0; 7936 -> 7905 capped -> 127, 3968 -> 124; 2048 -> 63,32,0.
    EXPECT_EQ(lines[0],
              "439 GOURAUD_TEX_TRI code=0x34 flags=0x06 alpha=0 rgb=127,64,0 xy=(320,240) uv=(7,0) clut=128 "
              "rgb1=127,124,0 xy=(419,240) uv=(0,0) page=2/0 rgb2=63,32,0 xy=(320,339) uv=(0,0) z=880 z=880 z=880");
    EXPECT_EQ(gModelListCount, 0);
    EXPECT_EQ(gUniformLight[0], 4080);
}

TEST_F(ModelDrawTest, DistanceFadeTurnsIntoAlpha)
{
    // 2048 beyond the view range: half fade; an opaque face becomes alpha-blended with alpha 128.
    SetView(128, 0);
    rigid.tri.verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_TRI);
    rigid.tri.verts[1] = V(400, 0, 0, 0);
    rigid.tri.verts[2] = V(0, 400, 0, 0);
    rigid.tri.page = ren_PageWord(2, 0);
    object.flagsA = ofa_LIGHTMODE;
    object.pos[0] = 18432 + 2048;
    Draw(&object);
    std::vector<std::string> lines = pkd_DecodeBuckets();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("code=0x36 flags=0x06 alpha=128"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("page=2/3"), std::string::npos) << lines[0];
}

struct WindowCase {
    const char* name;
    i16 z[3];
    int drawn;
};

// Models need buckets 181..1023: depth 1448 gives SZ 362 and bucket 180, 1452 gives 363 and 181.
const WindowCase kWindows[] = {
    { "bucket 180 is too near", { 1448, 0, 0 }, 0 },
    { "bucket 181 is drawn", { 1452, 0, 0 }, 1 },
};

TEST_F(ModelDrawTest, BucketWindow)
{
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(c.name);
        NewFrame();
        gDepthOffset = c.z[0];
        SetView(4096, 0);
        rigid.tri.verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_TRI);
        rigid.tri.verts[1] = V(40, 0, 0, 0);
        rigid.tri.verts[2] = V(0, 40, 0, 0);
        Draw(&object);
        std::vector<std::string> lines = pkd_DecodeBuckets();
        ASSERT_EQ(int(lines.size()), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(lines[0].substr(0, 4), "181 ");
        }
    }
}

struct ShadowCase {
    const char* name;
    i32 depth;            // the view's depth offset; the shadow lies 409 further
    i32 height;           // above the ground
    const char* expect;   // the shadow line, or null
};

// The flattened face has every vertex at depth 409 + offset; bucket 3 x SZ x 682 >> 12, less 8. The
// model's rotation of a whole turn has 4095 on its diagonal (the fast sine table's limit): 40 -> 39.
// Half width halves both flat axes.
const ShadowCase kShadows[] = {
    { "bucket 188 biased to 180 is not drawn", 1099, 0, nullptr },
    { "bucket 189 biased to 181 is drawn", 1107, 0,
      "181 FLAT_TEX_TRI code=0x26 flags=0x04 alpha=0 rgb=0,0,0 xy=(320,240) uv=(0,0) clut=0 xy=(342,240) uv=(0,0) "
      "page=2/0 xy=(320,262) uv=(0,0) z=379 z=379 z=379" },
    { "16,384 above the ground: half width", 1107, 16384,
      "181 FLAT_TEX_TRI code=0x26 flags=0x04 alpha=0 rgb=0,0,0 xy=(320,240) uv=(0,0) clut=0 xy=(331,240) uv=(0,0) "
      "page=2/0 xy=(320,251) uv=(0,0) z=379 z=379 z=379" },
};

TEST_F(ModelDrawTest, ShadowBiasAndWidth)
{
    for (const ShadowCase& c : kShadows) {
        SCOPED_TRACE(c.name);
        NewFrame();
        gDepthOffset = c.depth;
        SetView(4096, 1);
        rigid.tri.verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_TRI);
        rigid.tri.verts[1] = V(40, 0, 0, 0);
        rigid.tri.verts[2] = V(0, 0, 40, 0);
        rigid.tri.page = ren_PageWord(2, 1);   // the shadow clears the blend mode to half
        object.flagsB = ofb_MODELSHADOW;
        object.pos[1] = c.height;
        object.ground = 0;
        object.water = NO_WATER;
        Draw(&object);
        std::vector<std::string> shadows;
        for (const std::string& l : pkd_DecodeBuckets())
            if (l.find("FLAT_TEX_TRI") != std::string::npos) shadows.push_back(l);
        if (!c.expect) {
            EXPECT_TRUE(shadows.empty());
        } else {
            ASSERT_EQ(shadows.size(), 1u);
            EXPECT_EQ(shadows[0], c.expect);
        }
    }
}

TEST_F(ModelDrawTest, ScaleOtherThanOneScalesItsColumn)
{
    rigid.tri.verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_TRI);
    rigid.tri.verts[1] = V(400, 0, 0, 0);
    rigid.tri.verts[2] = V(0, 400, 0, 0);
    object.scale[0] = 512;
    Draw(&object);
    std::vector<std::string> lines = pkd_DecodeBuckets();
    ASSERT_EQ(lines.size(), 1u);
    // x doubled: 880 x 800 / 3523 = 199; y unchanged.
    EXPECT_NE(lines[0].find("xy=(519,240)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("xy=(320,339)"), std::string::npos) << lines[0];
}

TEST_F(ModelDrawTest, BackFacesOnlyForTwoSidedModels)
{
    rigid.tri.verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_TRI);
    rigid.tri.verts[1] = V(0, 400, 0, 0);
    rigid.tri.verts[2] = V(400, 0, 0, 0);
    Draw(&object);
    EXPECT_TRUE(pkd_DecodeBuckets().empty());
    object.flagsB = ofb_TWOSIDED;
    Draw(&object);
    EXPECT_EQ(pkd_DecodeBuckets().size(), 1u);
}

TEST_F(ModelDrawTest, LightTableAndDynamicLightsAddToTheBase)
{
    // Light mode 0x20 on a lit material: base = colour x 16, plus the light's cache at the object.
    gCellTypes[0].flags = 1;
    gCellLightTables[0][3][1] = 1024;
    gLightingFlags = 2;
    gViewCells = 20;
    Light* l = lgt_Create(object.pos, 4096, 0, 2048, 0);
    lgt_SetColor(l, 0, 0, 64, 0, 0, 0);
    lgt_Update(-20480, -20480, nullptr);
    ASSERT_EQ(gActiveLightCount, 1);
    rigid.tri.verts[0] = V(0, 0, 0, 3, prm_GOURAUD_TEX_TRI);
    rigid.tri.verts[1] = V(400, 0, 0, 3);
    rigid.tri.verts[2] = V(0, 400, 0, 3);
    rigid.tri.shades = 16 | 16 << 5 | 16 << 10;
    object.flagsA = 0x20;
    object.colour[0] = 100;
    Draw(&object);
    std::vector<std::string> lines = pkd_DecodeBuckets();
    ASSERT_EQ(lines.size(), 1u);
    // red 1600 -> 50; green 1024 -> 32; blue 64 x 4096 >> 8 = 1024 -> 32.
    EXPECT_NE(lines[0].find("rgb=50,32,32"), std::string::npos) << lines[0];
    object.flagsB = ofb_NODYNLIGHT;
    NewFrame();
    Draw(&object);
    EXPECT_NE(pkd_DecodeBuckets()[0].find("rgb=50,32,0"), std::string::npos);
}

TEST_F(ModelDrawTest, TerrainLitModelsTakeLightsPerVertexAndNoBase)
{
    // The light sits on vertex 1; vertex 0 is 400 away (D 375, entry 1), vertex 2 (400, 400) away
    // (D 525, entry 2). The object's colour mode 0x20 adds nothing here.
    gCellLightTables[0][0][1] = 2048;
    gLightingFlags = 2;
    gViewCells = 20;
    const i32 at[3] = { 400, 0, 0 };
    Light* l = lgt_Create(at, 4096, 0, 2048, 0);
    lgt_SetColor(l, 255, 0, 0, 1, 0, 0);
    lgt_Update(-20480, -20480, nullptr);
    ASSERT_EQ(gActiveLightCount, 1);
    rigid.tri.verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_TRI);
    rigid.tri.verts[1] = V(400, 0, 0, 0);
    rigid.tri.verts[2] = V(0, 400, 0, 0);
    rigid.tri.shades = 16 | 16 << 5 | 16 << 10;
    object.flagsA = 0x20;
    object.flagsB = ofb_TERRAINLIT;
    object.colour[0] = 100;
    Draw(&object);
    std::vector<std::string> lines = pkd_DecodeBuckets();
    ASSERT_EQ(lines.size(), 1u);
    // Entries 3672, 4080 and 3266 of the red falloff; green 2048 from the table.
    EXPECT_NE(lines[0].find("rgb=114,64,0"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("rgb1=127,64,0"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("rgb2=102,64,0"), std::string::npos) << lines[0];
}

TEST_F(ModelDrawTest, EnvironmentMapTakesTexelsFromTheSpriteByLatitudeAndLongitude)
{
    // Sprite at (10, 20), 64 x 32, texture 8 + 3, clut row 2. Light byte 0x00: latitude 0, longitude 0
    // -> (u, v + h/2); 0x44: latitude and longitude a quarter turn -> (u + w/2, v + h); 0x08:
    // latitude half a turn -> (u + w, v + h/2).
    Sprite env = {};
    env.pageColumn = 3, env.pageRow8 = 8, env.clutRow = 2;
    env.u = 10, env.v = 20, env.width = 64, env.height = 32;
    rigid.tri.verts[0] = V(0, 0, 0, 0x00, prm_GOURAUD_TEX_TRI);
    rigid.tri.verts[1] = V(400, 0, 0, 0x44);
    rigid.tri.verts[2] = V(0, 400, 0, 0x08);
    rigid.tri.page = ren_PageWord(2, 0);
    object.flagsA = ofa_LIGHTMODE;
    object.flagsB = ofb_ENVMAP;
    object.blend = 1;
    object.visual.rigid.envMap = &env;
    Draw(&object);
    std::vector<std::string> lines = pkd_DecodeBuckets();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("uv=(10,36) clut=128"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("uv=(42,52) page=11/1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("uv=(74,36)"), std::string::npos) << lines[0];
}

TEST_F(ModelDrawTest, JitterWobblesTexelsBySineAndCosineOfTheVertex)
{
    // Phase 1024: vertices with x x y = 0 get sin 4096 >> 9 = 8 on u and cos 0 on v; (2, 400) has
    // (800 + 1024) & 4095 = 1824: sin 1380 >> 9 = 2, cos -3857 >> 9 = -8.
    rigid.tri.verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_TRI);
    rigid.tri.verts[1] = V(400, 0, 0, 0);
    rigid.tri.verts[2] = V(2, 400, 0, 0);
    rigid.tri.uv0[0] = 1, rigid.tri.uv0[1] = 2, rigid.tri.uv1[0] = 3, rigid.tri.uv1[1] = 4;
    rigid.tri.uv2[0] = 5, rigid.tri.uv2[1] = 6;
    object.flagsA = ofa_LIGHTMODE | ofa_JITTER;
    object.drawWidth = 1024;
    Draw(&object);
    std::vector<std::string> lines = pkd_DecodeBuckets();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("uv=(9,2)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("uv=(11,4)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("uv=(7,254)"), std::string::npos) << lines[0];
}

TEST_F(ModelDrawTest, MissingMousePointerModelDrawsNothing)
{
    // A level without "MOUSEPOINTER": the lookup gives id 0, here the id of another model.
    gModelNames[0] = "BARREL";
    gModelIds[0] = 1;
    gRigidModels[0] = &rigid.header;
    rigid.tri.verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_TRI);
    rigid.tri.verts[1] = V(400, 0, 0, 0);
    rigid.tri.verts[2] = V(0, 400, 0, 0);
    u16 id = ren_FindModel("MOUSEPOINTER");
    EXPECT_EQ(ren_DrawMousePointer(id, nullptr, 100, 100), 0);
    EXPECT_EQ(ren_DrawMousePointer(77, nullptr, 100, 100), 0);
    EXPECT_EQ(ren_DrawMousePointer(999, nullptr, 100, 100), 0);
    EXPECT_TRUE(pkd_DecodeBuckets().empty());
    gModelNames[0] = nullptr;
}

TEST_F(ModelDrawTest, MousePointerOutlinedOneBucketBehind)
{
    // The same triangle wound both ways: one of them faces the camera whichever way it turns.
    struct {
        RigidModel header;
        MeshTri tris[2];
    } pointer = {};
    pointer.header.triCount = 2;
    pointer.header.tris = offsetof(decltype(pointer), tris);
    pointer.header.quads = sizeof pointer;
    pointer.tris[0].verts[0] = V(0, 0, 0, 0, prm_GOURAUD_TEX_TRI);
    pointer.tris[0].verts[1] = V(400, 0, 0, 0);
    pointer.tris[0].verts[2] = V(0, 400, 0, 0);
    pointer.tris[1] = pointer.tris[0];
    std::swap(pointer.tris[1].verts[1], pointer.tris[1].verts[2]);
    pointer.tris[0].shades = pointer.tris[1].shades = 31 | 31 << 5 | 31 << 10;
    gRigidModels[2] = &pointer.header;
    gModelNames[0] = "MOUSEPOINTER";
    gModelIds[0] = 2;
    gGameMode = 0;
    ren_DrawMousePointer(ren_FindModel("MOUSEPOINTER"), nullptr, 320, 240);
    gModelNames[0] = nullptr;
    std::vector<std::string> lines = pkd_DecodeBuckets();
    int outline = 0, faces = 0, faceBucket = -1, outlineBucket = -1;
    for (const std::string& l : lines) {
        int bucket = std::stoi(l);
        if (l.find(" FLAT_TRI ") != std::string::npos) outline++, outlineBucket = bucket;
        if (l.find(" GOURAUD_TEX_TRI ") != std::string::npos) {
            faces++, faceBucket = bucket;
            // 31 x 256 = 7936, capped at 4095 -> 255, halved.
            EXPECT_NE(l.find("flags=0x02 alpha=0 rgb=127,127,127"), std::string::npos) << l;
        }
    }
    EXPECT_EQ(faces, 1);
    EXPECT_EQ(outline, 10);
    EXPECT_EQ(outlineBucket, faceBucket + 1);
    // Around the depth offset: bucket about 439 / 2 - 212, the turned face a little nearer or farther.
    EXPECT_GE(faceBucket, 0);
    EXPECT_LT(faceBucket, 20);
}

struct PointerHeadingCase {
    const char* name;
    bool hero;
    u32 mode;
    i32 x, y;
    i32 heading;
};

// Camera heading 100; the hero stands on the focus, projected at the screen centre (320, 240).
const PointerHeadingCase kPointerHeadings[] = {
    { "no hero: 2048 - (100 + 2560)", false, 0, 420, 240, -612 },
    { "plain play: 2048 - (100 - atan2(0, -100) - 1024)", true, mode_PLAY, 420, 240, 2048 - (100 - 2048 - 1024) },
    // Outside plain play the pointer moves to (428, 245): atan2(-5, -108) = -2017.
    { "other modes measure from the moved point", true, 0, 420, 240, 2048 - (100 + 2017 - 1024) },
};

TEST_F(ModelDrawTest, MousePointerHeading)
{
    struct {
        RigidModel header;
        MeshTri tri;
    } pointer = {};
    pointer.header.triCount = 1;
    pointer.header.tris = offsetof(decltype(pointer), tri);
    pointer.header.quads = sizeof pointer;
    gRigidModels[2] = &pointer.header;
    gModelNames[0] = "MOUSEPOINTER";
    gModelIds[0] = 2;
    GameObject hero = {};
    gCameraHeading = 100;
    gPauseWord = 0;
    for (const PointerHeadingCase& c : kPointerHeadings) {
        SCOPED_TRACE(c.name);
        gHeroObject = c.hero ? &hero : nullptr;
        gGameMode = c.mode;
        EXPECT_EQ(ren_DrawMousePointer(2, nullptr, c.x, c.y), c.heading);
    }
    gHeroObject = nullptr;
    gGameMode = 0;
    gModelNames[0] = nullptr;
}

// Animated models.
class AnimatedDrawTest : public ModelDrawTest {
protected:
    TestAnimated model = {};
    LevelHeader header = {};
    ModelAnimSet set = {};
    ModelAnim anim = {};
    ModelFrame frames[2] = {};
    i16 keyVertices[2][3][4] = {};
    u8 pool[8 * 4] = {};
    GameObject animated = {};

    void SetUp() override
    {
        ModelDrawTest::SetUp();
        model.header.triCount = 1;
        model.header.vertexCount = 3;
        model.header.tris = offsetof(TestAnimated, tri);
        model.header.quads = sizeof(TestAnimated);
        model.tri.verts[0] = 0, model.tri.verts[1] = 1, model.tri.verts[2] = 2;
        model.tri.code = prm_GOURAUD_TEX_TRI;
        gAnimModels[0] = &model.header;
        header.modelAnimSetCount = 1;
        header.modelAnimCount = 1;
        header.keyFrameCount = 2;
        header.keyFrameVertexCount = 6;
        header.animVertexPoolSize = 4;
        gLevelHeader = &header;
        set.animCount = 1;
        anim.frameCount = 2;
        frames[0].vertexOffset = 0;
        frames[1].vertexOffset = 3;
        gModelAnimSets = reinterpret_cast<u8*>(&set);
        gModelAnims = reinterpret_cast<u8*>(&anim);
        gModelFrames = reinterpret_cast<u8*>(frames);
        gFrameVertices = reinterpret_cast<u8*>(keyVertices);
        gAnimVertexPool = pool;
        // Key frame 0 (previous): a face 400 wide; key frame 1 (current): 801 wide.
        const i16 k0[3][3] = { { 0, 0, 0 }, { 400, 0, 0 }, { 0, 400, 0 } };
        const i16 k1[3][3] = { { -101, 0, 0 }, { 801, 0, 0 }, { 0, 400, 0 } };
        for (int v = 0; v < 3; v++)
            for (int k = 0; k < 3; k++) keyVertices[0][v][k] = k0[v][k], keyVertices[1][v][k] = k1[v][k];
        animated.kind = okd_ANIMATED;
        animated.scale[0] = animated.scale[1] = animated.scale[2] = 256;
        animated.pitch = 3072;
        animated.flagsA = ofa_LIGHTMODE;
        animated.colour[0] = animated.colour[1] = animated.colour[2] = 128;
        ModelAnimState& st = animated.visual.animated;
        st.model = 0;
        st.requestedAnim = 0;
        st.playingAnim = 0;
        st.keyframe = 1;
        st.prevKeyframe = 0;
        st.phase = 2048;
    }
    void TearDown() override
    {
        gModelAnimSets = gModelAnims = gModelFrames = gFrameVertices = gAnimVertexPool = nullptr;
        ModelDrawTest::TearDown();
    }
};

ShortVector sHooked[3];
GameObject* sHookedObject;
i32 sHookTranslation[3];

void RecordHook(GameObject* o, const ShortVector* v)
{
    sHookedObject = o;
    for (int k = 0; k < 3; k++) sHooked[k] = v[k], sHookTranslation[k] = gTransformUnit.R.t[k];
}

TEST_F(AnimatedDrawTest, HalfPhaseBlendsHalfwayRoundedDown)
{
    animated.flagsB = ofb_DRAWHOOK;
    animated.pos[0] = 5, animated.pos[1] = 6, animated.pos[2] = 7;
    ren_SetDrawHook(RecordHook);
    Draw(&animated);
    ASSERT_EQ(sHookedObject, &animated);
    EXPECT_EQ(sHooked[0].x, -51);
    EXPECT_EQ(sHooked[1].x, 600);
    EXPECT_EQ(sHooked[2].y, 400);
    EXPECT_EQ(sHookTranslation[0], 5);   // the hook sees world positions
    EXPECT_EQ(sHookTranslation[2], 7);
    std::vector<std::string> lines = pkd_DecodeBuckets();
    ASSERT_EQ(lines.size(), 1u);
    // Animated faces: filtered, without their own depths; 128 x 16 = 2048 -> 64.
    EXPECT_NE(lines[0].find("code=0x34 flags=0x02 alpha=0 rgb=64,64,64"), std::string::npos) << lines[0];
}

TEST_F(AnimatedDrawTest, AnimationOutOfRangeHoldsTheOnePlaying)
{
    animated.visual.animated.requestedAnim = 5;
    Draw(&animated);
    EXPECT_EQ(pkd_DecodeBuckets().size(), 1u);
    ren_Init();
    animated.visual.animated.playingAnim = 9;
    Draw(&animated);
    EXPECT_TRUE(pkd_DecodeBuckets().empty());
}

}   // namespace
