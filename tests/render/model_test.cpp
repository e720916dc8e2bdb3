// tests/render/model_test.cpp — preparing meshes and models, model lookups, key frames, model list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/memory.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/prim.h"
#include "shell/frame.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "tools/level_writer.h"
#include "tools/model_writer.h"
#include "tools/region_common.h"
#include "tools/sprite_writer.h"
#include "tools/town_writer.h"
#include "world/object.h"

namespace {

// Builds small levels in memory with the writer tools, loads them and checks the tables that the
// loaders leave in globals. The base fixture first loads sprite and texture tables, since faces
// name their textures by index into the level's name list and those names are looked up while a
// level is read. Most tests then pass a whole level through the blob reader, while the
// damaged-data tests point the globals at hand-made blocks and call the loaders directly.
// Animation tests add one object and step it update by update. As the loaded tables are global,
// each test ends by freeing the level and the animation data.
FILE* TempFile(const Bytes& bytes)
{
    FILE* f = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    return f;
}

// The first three corners form a right triangle and the fourth completes the square, so one table
// serves both face sizes. The uvs are fractions of the texture's rectangle from 0 to 255: corner 1
// at 255, 255 lands on the far corner, which for TEX_A is 100 + 64 = 164 and 10 + 128 = 138.
MeshFaceDesc Face(int n, u16 texture, u8 code = 0x34, u8 blend = 0)
{
    MeshFaceDesc f;
    f.n = n;
    f.texture = texture;
    f.code = code;
    f.faceFlags = blend;
    const i16 corners[4][3] = { { 0, 0, 0 }, { 100, 0, 0 }, { 0, 0, 100 }, { 100, 0, 100 } };
    const u8 uvs[4][2] = { { 0, 0 }, { 255, 255 }, { 0, 255 }, { 255, 0 } };
    memcpy(f.v, corners, sizeof f.v);
    memcpy(f.uv, uvs, sizeof f.uv);
    return f;
}

// The default indices 0, 1, 2 need a model of at least three vertices. Corner 1 gets u 255, so its
// loaded u shows how the right edge of the rectangle is handled.
AnimFaceDesc AnimFace(u16 texture, u16 a = 0, u16 b = 1, u16 c = 2)
{
    AnimFaceDesc f;
    f.v[0] = a, f.v[1] = b, f.v[2] = c;
    f.texture = texture;
    f.uv[0][0] = 0, f.uv[1][0] = 255;
    return f;
}

// The radius expected from these two corners is 7, the largest absolute x or z (5, 7, 3, 6). The y
// of 10 does not count, nor does the diagonal.
const i16 kCorner1[3] = { -5, 0, -7 };
const i16 kCorner2[3] = { 3, 10, 6 };

class ModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        lev_FreeBlob();
        anm_CleanUp();
        // Reset here because a test that sets it would otherwise hold the animations of the next
        // one.
        gPauseWord = 0;
        gFrameStep = 4096;
        // Mesh textures: TEX_A on texture 9 at u 100 (64 wide), TEX_B at u 200 (100 wide), an animated one.
        std::vector<SpriteDesc> mesh = { { "TEX_A", spw_Sprite(9, 100, 10, 64, 128, 2) },
                                         { "TEX_B", spw_Sprite(0, 200, 0, 100, 16) },
                                         { "TEX_ANIM", spw_Sprite(0, 0, 0, 32, 32, 0, 0) } };
        AnimTexture t = {};
        t.frameCount = 1;
        Bytes tail = spw_LevelTail({ { "CHECKBOARD", spw_Sprite(0, 0, 0, 16, 16) } }, mesh, { t }, {}, {});
        FILE* f = TempFile(tail);
        // The tables lie one behind another, and each loader returns where the next one begins.
        // The calls therefore have to run in the order in which the tail was written: sprites,
        // mesh textures, animated textures, animations.
        u8* p = anm_LoadTplRam(f);
        fclose(f);
        p = reinterpret_cast<u8*>(ren_SetTextureRects(reinterpret_cast<u32*>(anm_SetSprites(p))));
        anm_LoadAnims(anm_SetAnimTextures(p));
    }
    void TearDown() override
    {
        lev_FreeBlob();
        anm_CleanUp();
    }

    // A face's texture number is an index into this list. UNKNOWN has no entry among the fixture's
    // mesh textures, so index 3 tests the fallback.
    static LevelDesc Level()
    {
        LevelDesc level;
        level.textureNames = { "TEX_A", "TEX_B", "TEX_ANIM", "UNKNOWN" };
        return level;
    }

    // Captures what the reader prints so that it appears only when the read fails. The ASSERT
    // leaves this helper alone, not the calling test, which goes on after a failure.
    static void Read(const LevelDesc& level)
    {
        Bytes blob = levw_Build(level);
        testing::internal::CaptureStdout();
        int ok = lev_ReadBlob(TempFile(blob), u32(blob.size()));
        std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(ok, 1) << out;
    }

    static MeshQuad* CellQuads(int i)
    {
        // The mesh stores the position of its quads as a byte offset from its own start, so the
        // offset is added to a byte pointer before the cast.
        return reinterpret_cast<MeshQuad*>(reinterpret_cast<u8*>(gCellMeshes[i]) + gCellMeshes[i]->quads);
    }
    static MeshTri* CellTris(int i)
    {
        return reinterpret_cast<MeshTri*>(reinterpret_cast<u8*>(gCellMeshes[i]) + gCellMeshes[i]->tris);
    }
};

TEST_F(ModelTest, FacesGetPageCoordinatesPageAndClut)
{
    LevelDesc level = Level();
    // Cell mesh 0 carries a blended TEX_A quad, mesh 1 a TEX_B quad that overruns 255, and mesh 2
    // an animated triangle followed by one with the unknown name.
    level.cellMeshes = { mdw_CellMesh(-128, { Face(4, 0, 0x34, 1) }), mdw_CellMesh(-128, { Face(4, 1) }),
                         mdw_CellMesh(-128, { Face(3, 2), Face(3, 3) }) };
    level.rigidModels = { mdw_RigidModel(kCorner1, kCorner2, 0, 0, { Face(3, 1) }) };
    level.modelNames = { "BOX" };
    level.animModels = { mdw_AnimModel(3, kCorner1, kCorner2, { AnimFace(1) }, {}) };
    level.animSets = { { "SET", {} } };
    Read(level);

    MeshQuad* q = CellQuads(0);
    EXPECT_EQ(q->uv0[0], 100);
    EXPECT_EQ(q->uv0[1], 10);
    EXPECT_EQ(q->uv1[0], 164);
    EXPECT_EQ(q->uv1[1], 138);
    // Texture 9 gives 9 * 512 = 4608, and with 128 and 32 the word is 4768.
    EXPECT_EQ(q->page, ((8 | 1) * 512) | 0x80 | 32);
    EXPECT_EQ(q->clut, 2 * 64);
    EXPECT_EQ(CellQuads(1)->uv1[0], 255);   // 200 + 100 clamps for cell meshes
    MeshTri* animated = CellTris(2);
    EXPECT_EQ(animated[0].verts[1].extra & mff_ANIMATED, mff_ANIMATED);
    EXPECT_EQ(animated[0].verts[2].extra, 0);
    EXPECT_EQ(animated[1].verts[1].extra & mff_ANIMATED, 0);   // an unknown name: CHECKBOARD, not animated
    MeshTri* rigid = reinterpret_cast<MeshTri*>(reinterpret_cast<u8*>(gRigidModels[0]) + gRigidModels[0]->tris);
    // Rigid models clamp 200 + 100 to 255 just as cell meshes do.
    EXPECT_EQ(rigid->uv1[0], 255);
    EXPECT_EQ(gRigidModels[0]->radius, 7);
    EXPECT_EQ(gRigidModels[0]->radius2, 7);
    ASSERT_NE(gAnimModels[0], nullptr);
    AnimTri* t = reinterpret_cast<AnimTri*>(reinterpret_cast<u8*>(gAnimModels[0]) + gAnimModels[0]->tris);
    // 300 - 256 = 44, so here the coordinate wraps instead of stopping at 255.
    EXPECT_EQ(t->uv1[0], u8(300));   // animated models keep the low byte
    EXPECT_EQ(t->clut, 0);
    EXPECT_EQ(gAnimModels[0]->radius, 7);
    // The names stay in place; the side table holds the rectangles.
    EXPECT_EQ(memcmp(gLevelTextures + 1, "TEX_A", 6), 0);
    ASSERT_EQ(gLevelTextureCount, 4u);
    EXPECT_EQ(gLevelTextureSprites[3], anm_FindSprite("CHECKBOARD"));
}

TEST_F(ModelTest, OpaqueCellFacesWidenAboutTheirCentre)
{
    MeshVertex v[3] = { { 0, 0, 0, 0, 0 }, { 100, 0, 0, 0, 0 }, { 0, 0, 100, 0, 0 } };
    // The centre is 25 on x and 50 on z, which matches taking midpoints corner by corner: ((0 +
    // 100) / 2 + 0) / 2 = 25, not the average 33. Each distance from it grows by 2088 / 2048,
    // about a fiftieth, so corner 1 moves to 25 + 76 = 101.
    ren_WidenFace(v, 3);
    EXPECT_EQ(v[1].x, 101);
    EXPECT_EQ(v[1].z, 0);
    EXPECT_EQ(v[0].x, 0);     // 25 + (-25 x 2088 / 2048) = 25 - 25
    EXPECT_EQ(v[2].z, 100);   // 50 + 50 x 2088 / 2048, the product divided toward zero
    EXPECT_EQ(v[2].x, 0);

    LevelDesc level = Level();
    // Code 0x36 differs from 0x34 only in the bit that marks the face semi-transparent, so the two
    // triangles isolate that condition.
    level.cellMeshes = { mdw_CellMesh(-128, { Face(3, 0), Face(3, 0, 0x36) }) };
    level.rigidModels = { mdw_RigidModel(kCorner1, kCorner2, 0, 0, { Face(3, 0) }) };
    level.modelNames = { "BOX" };
    Read(level);
    EXPECT_EQ(CellTris(0)[0].verts[1].x, 101);
    EXPECT_EQ(CellTris(0)[1].verts[1].x, 100);   // semi-transparent: unchanged
    MeshTri* rigid = reinterpret_cast<MeshTri*>(reinterpret_cast<u8*>(gRigidModels[0]) + gRigidModels[0]->tris);
    // Widening is for cell meshes; the same opaque triangle in a rigid model keeps its corners.
    EXPECT_EQ(rigid->verts[1].x, 100);
}

TEST_F(ModelTest, TableBehindTheLastCellMeshPointsAtIt)
{
    LevelDesc level = Level();
    level.cellMeshes = { mdw_CellMesh(-128, { Face(3, 0) }), mdw_CellMesh(-128, { Face(3, 0) }),
                         mdw_CellMesh(2, { Face(4, 0) }) };
    Read(level);
    EXPECT_EQ(gCellMeshes[2]->waterLevel, 2);
    // The triangle offset is 12 even though this mesh holds only a quad.
    EXPECT_EQ(gCellMeshes[2]->tris, 12u);
    // Unused entries repeat the last mesh up to the end of the table, so an index past the loaded
    // meshes still reaches a real one.
    EXPECT_EQ(gCellMeshes[3], gCellMeshes[2]);
    EXPECT_EQ(gCellMeshes[CELL_MESH_TABLE_SIZE - 1], gCellMeshes[2]);
    EXPECT_NE(gCellMeshes[1], gCellMeshes[2]);
}

TEST_F(ModelTest, FindModelMatchesSixteenCharacters)
{
    LevelDesc level = Level();
    level.rigidModels = { mdw_RigidModel(kCorner1, kCorner2, 0, 0, {}), mdw_RigidModel(kCorner1, kCorner2, 0, 0, {}) };
    // The second name is exactly sixteen characters long. A longer search name with the same first
    // sixteen therefore matches it.
    level.modelNames = { "WINDROSE", "RADAR_RING_OUTER" };
    Read(level);
    EXPECT_EQ(ren_FindModel("RADAR_RING_OUTER"), 1);
    EXPECT_EQ(ren_FindModel("RADAR_RING_OUTER_LONGER"), 1);
    EXPECT_EQ(ren_FindModel("WINDROSE"), 0);
    // A missing name also yields 0, the same answer as for the first model, so a caller cannot
    // tell the two apart.
    EXPECT_EQ(ren_FindModel("NOPE"), 0);
}

class KeyFrameTest : public ModelTest {
protected:
    // The base set-up has to come first, because reading the level looks up the textures that it
    // loads.
    void SetUp() override
    {
        ModelTest::SetUp();
        LevelDesc level = Level();
        level.animModels = { mdw_AnimModel(3, kCorner1, kCorner2, { AnimFace(0) }, { 0, 0x200, 0 }) };
        // Each entry gives the first key frame, the number of key frames and the animation to
        // follow. CAPE follows itself and so loops, DROP has 65535 and stops, and ONCE has a
        // single key frame and hands over to CAPE.
        level.animSets = { { "ODRICKCAPE", { { "CAPE", 0, 4, 0 }, { "DROP", 0, 4, 65535 }, { "ONCE", 0, 1, 0 } } } };
        for (int i = 0; i < 4; i++)
            level.keyFrames.push_back({ u32(3 * i), 4096 });   // one key frame per update at speed 16
        // Four key frames of three vertices with three coordinates each; key frame i starts at
        // vertex 3 * i.
        level.keyFrameVertices.assign(4 * 3 * 3, 0);
        Read(level);
        memset(&object_, 0, sizeof object_);
        object_.kind = okd_ANIMATED;
        object_.flagsA = ofa_WALKING;
        ModelAnimState& st = object_.visual.animated;
        st.model = 0;
        st.requestedAnim = 0;
        // No animation is playing yet, so the first update starts the requested one.
        st.playingAnim = -1;
        st.animSpeed = 16;
    }
    GameObject object_;
};

TEST_F(KeyFrameTest, LookupsFindSetsAndAnimations)
{
    EXPECT_EQ(ren_FindAnimSet("ODRICKCAPE"), 0);
    EXPECT_EQ(ren_FindAnimSet("NONE"), 0);
    EXPECT_EQ(ren_FindAnim(0, "DROP"), 1);
    // Animation names must match in full, and a miss gives -1, unlike the set lookup, which gives
    // 0.
    EXPECT_EQ(ren_FindAnim(0, "DRO"), -1);
    EXPECT_EQ(ren_FindAnim(3, "CAPE"), -1);
    EXPECT_EQ(gAnimModels[0]->glowCount, 1);
    // Only the middle value of 0, 0x200, 0 is non-zero, so vertex 1 is the one glow. It lies 8
    // bytes into the pool, one vertex along, and 0x200 (512) becomes size 128.
    EXPECT_EQ(gGlowVertices[0][0], gAnimVertexPool + 8);
    EXPECT_EQ(gGlowSizes[0][0], 128);
    const ModelFrame* frames = reinterpret_cast<const ModelFrame*>(gModelFrames);
    // Key frame 2 starts at vertex 6, and each stored vertex takes 8 bytes.
    EXPECT_EQ(ren_FrameVertices(&frames[2]), gFrameVertices + 8 * 6);
}

TEST_F(KeyFrameTest, LoopingAnimationBlendsFromItsLastKeyFrameBackToTheFirst)
{
    // Pairs of the key frame blended from and the one blended to. The fourth pair, 3 to 0, closes
    // the loop without a jump, and the fifth equals the first.
    const int expected[][2] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 }, { 0, 1 }, { 1, 2 } };
    for (const auto& e : expected) {
        ren_UpdateModel(&object_);
        EXPECT_EQ(object_.visual.animated.prevKeyframe, e[0]);
        EXPECT_EQ(object_.visual.animated.keyframe, e[1]);
    }
    EXPECT_EQ(object_.flagsA & ofa_REMOVED, 0u);
    object_.visual.animated.requestedAnim = -1;   // a missing animation holds the current one
    ren_UpdateModel(&object_);
    EXPECT_EQ(object_.visual.animated.playingAnim, 0);
    // The seventh update moves on from 1, 2 to 2, 3: the running animation keeps advancing
    // although the request is -1.
    EXPECT_EQ(object_.visual.animated.keyframe, 3);
}

TEST_F(KeyFrameTest, StoppingAnimationRemovesTheObjectAtItsEnd)
{
    object_.visual.animated.requestedAnim = 1;
    // DROP has four key frames, so three updates pass before the one that reaches the end and sets
    // both flags.
    for (int i = 0; i < 3; i++) {
        ren_UpdateModel(&object_);
        EXPECT_EQ(object_.flagsA & (ofa_DEAD | ofa_REMOVED), 0u);
    }
    ren_UpdateModel(&object_);
    EXPECT_EQ(object_.flagsA & (ofa_DEAD | ofa_REMOVED), ofa_DEAD | ofa_REMOVED);
}

TEST_F(KeyFrameTest, HeldAnimationsAndFading)
{
    object_.flagsA |= ofa_DEAD;
    object_.fade = 1024;
    // The pause word stops the fade as well as the animation.
    gPauseWord = 1;
    ren_UpdateModel(&object_);
    EXPECT_EQ(object_.fade, 1024);
    EXPECT_EQ(object_.visual.animated.playingAnim, -1);   // held
    gPauseWord = 0;
    // A freeze timer holds the animation only: the dead object still loses 16 of its fade in this
    // update.
    object_.freezeTimer = 5;
    ren_UpdateModel(&object_);
    EXPECT_EQ(object_.fade, 1024 - 16);
    EXPECT_EQ(object_.visual.animated.playingAnim, -1);
    object_.freezeTimer = 0;
    // A negative speed also keeps the requested animation from starting.
    object_.speed = -1;
    ren_UpdateModel(&object_);
    EXPECT_EQ(object_.visual.animated.playingAnim, -1);
}

TEST_F(KeyFrameTest, CallbackChoosesTheNextAnimation)
{
    object_.visual.animated.requestedAnim = 2;   // ONCE: one key frame, next = CAPE
    // Static so that the lambda can count without capturing anything, and set to 0 here because a
    // static keeps its value if the test is repeated in one run.
    static int calls;
    calls = 0;
    object_.visual.animated.onAnimEnd = [](GameObject*) { calls++; };
    ren_UpdateModel(&object_);   // starts and reaches its end at once
    EXPECT_EQ(calls, 1);
    // The callback only counts; the request becomes 0 through ONCE's own next field. CAPE itself
    // starts on the following update.
    EXPECT_EQ(object_.visual.animated.requestedAnim, 0);
    ren_UpdateModel(&object_);
    EXPECT_EQ(object_.visual.animated.playingAnim, 0);
}

TEST_F(ModelTest, SampleTownCarriesTheHudModelsAndTheCape)
{
    LevelDesc town = levw_SampleTown(8, 8);
    mdw_AddSampleModels(town);
    Read(town);
    // Comparing with 0 is meaningful only because these models are not in slot 0, which is also
    // the answer for a missing name.
    EXPECT_NE(ren_FindModel("WINDROSE"), 0);
    EXPECT_NE(ren_FindModel("RADAR_RING"), 0);
    EXPECT_NE(ren_FindModel("RADAR_WAVE"), 0);
    int cape = ren_FindAnimSet("ODRICKCAPE");
    EXPECT_EQ(ren_FindAnim(cape, "CAPE"), 0);
    // The index of the animation set also selects the animated model.
    ASSERT_NE(gAnimModels[cape], nullptr);
    EXPECT_EQ(gAnimModels[cape]->vertexCount, 6);
    for (int i = 0; i < 4; i++) ASSERT_NE(gRigidModels[i], nullptr) << i;
    // The wind rose is triangles only (the compass draws no quads).
    const RigidModel* rose = gRigidModels[ren_FindModel("WINDROSE")];
    const MeshTri* t = reinterpret_cast<const MeshTri*>(reinterpret_cast<const u8*>(rose) + rose->tris);
    ASSERT_GT(rose->triCount, 0);
    EXPECT_EQ(rose->quadCount, 0);
    // The mask drops the two lowest bits, so 0x34 to 0x37 all pass as triangle codes.
    for (int k = 0; k < rose->triCount; k++) EXPECT_EQ(t[k].verts[0].extra & 0xFC, 0x34) << k;
    // Every quad is drawn as a quad: its code is 0x3C plus flag bits, never a triangle's.
    for (int i = 0; i < 4; i++) {
        const RigidModel* m = gRigidModels[i];
        if (m == rose) continue;
        const MeshQuad* q = reinterpret_cast<const MeshQuad*>(reinterpret_cast<const u8*>(m) + m->quads);
        ASSERT_GT(m->quadCount, 0);
        for (int k = 0; k < m->quadCount; k++) EXPECT_EQ(q[k].verts[0].extra & 0xFC, 0x3C) << i << " " << k;
    }
    // The cape is triangles only (its drawer draws no quads).
    const AnimModel* capeModel = gAnimModels[cape];
    const AnimTri* ct = reinterpret_cast<const AnimTri*>(reinterpret_cast<const u8*>(capeModel) + capeModel->tris);
    ASSERT_GT(capeModel->triCount, 0);
    EXPECT_EQ(capeModel->quadCount, 0);
    for (int k = 0; k < capeModel->triCount; k++) EXPECT_EQ(ct[k].code & 0xFC, 0x34) << k;
}

TEST_F(ModelTest, MapChangeForgetsTheAnimatedModels)
{
    LevelDesc town = levw_SampleTown(8, 8);
    mdw_AddSampleModels(town);
    Read(town);
    // Proves the table was filled, so that the null checks after the change mean something.
    ASSERT_NE(gAnimModels[ren_FindAnimSet("ODRICKCAPE")], nullptr);
    lev_FreeBlob();
    // Comes after the old level is freed and before the bare one is read. The bare level has no
    // models of its own to overwrite entries left from the town.
    ren_Init();       // as the map change does
    LevelDesc bare;   // no texture names, no models: nothing is prepared
    bare.rows = bare.columns = 2;
    Read(bare);
    for (const AnimModel* m : gAnimModels) EXPECT_EQ(m, nullptr);
    for (const auto& slots : gGlowVertices)
        for (const u8* g : slots) EXPECT_EQ(g, nullptr);
    for (const RigidModel* m : gRigidModels) EXPECT_EQ(m, nullptr);
    EXPECT_EQ(gModelListCount, 0);
}

TEST_F(ModelTest, ModelListTakesSixtyFourVisibleObjects)
{
    // Two more than the list holds: object 0 is not drawn and takes no slot, objects 1 to 64 fill
    // the list, and object 65 finds it full and does not get the visible flag.
    static GameObject objects[66];
    memset(objects, 0, sizeof objects);
    ren_LoadMeshes(gMeshBlocks, 0, 0);   // no level: only empties the list
    for (GameObject& o : objects) {
        o.kind = okd_RIGID;
        o.flagsB = ofb_INVIEW;
    }
    objects[0].flagsA = ofa_NODRAW;
    for (GameObject& o : objects) ren_UpdateModel(&o);
    EXPECT_EQ(gModelListCount, MODEL_LIST_SIZE);
    EXPECT_EQ(objects[0].flagsB & ofb_VISIBLE, 0u);
    EXPECT_EQ(objects[64].flagsB & ofb_VISIBLE, ofb_VISIBLE);
    EXPECT_EQ(objects[65].flagsB & ofb_VISIBLE, 0u);
    EXPECT_EQ(gModelList[63], &objects[64]);
}

// Level data that the blob reader would refuse, handed to the loaders directly.
struct ManualLevel {
    LevelHeader header = {};
    std::vector<u32> mesh, anim, sets, anims, frames;   // u32 storage keeps blocks 4-byte aligned
    Bytes names;
    // 64 words are 256 bytes, room for 32 vertices of 8 bytes, twice the 16 that the header
    // announces.
    std::vector<u32> pool = std::vector<u32>(64);

    // Rounds up to whole words and leaves the spare bytes zero: 5 bytes become 2 words.
    static std::vector<u32> Words(const Bytes& b)
    {
        std::vector<u32> w((b.size() + 3) / 4);
        memcpy(w.data(), b.data(), b.size());
        return w;
    }
    // Points the level globals into this object's own vectors. Call it after they are filled,
    // since a later resize could move the storage, and keep the object alive while loaders or
    // updates use the globals.
    void Install()
    {
        bw_U8(names, 7), names.insert(names.end(), { 'T', 'E', 'X', '_', 'A', 0 });
        while (names.size() % 4) names.push_back(0);
        header.textureNameCount = 1;
        header.textureNameSectionSize = u32(names.size());
        header.animVertexPoolSize = 16;
        gLevelHeader = &header;
        gLevelTextures = names.data();
        gMeshBlocks = reinterpret_cast<u8*>(mesh.data());
        // Counts whole words, so it can exceed the byte length of the data; a test that needs the
        // exact length sets it again afterwards.
        gMeshSectionSize = u32(4 * mesh.size());
        gAnimModelBlocks = reinterpret_cast<u8*>(anim.data());
        gAnimModelSectionSize = u32(4 * anim.size());
        gModelAnimSets = reinterpret_cast<u8*>(sets.data());
        gModelAnims = reinterpret_cast<u8*>(anims.data());
        gModelFrames = reinterpret_cast<u8*>(frames.data());
        gAnimVertexPool = reinterpret_cast<u8*>(pool.data());
    }
    ~ManualLevel()
    {
        // Cleared before the level is freed, because this storage belongs to a vector and must not
        // be handed back to the memory pool.
        gAnimVertexPool = nullptr;   // not a pool block
        lev_FreeBlob();
    }
};

TEST_F(ModelTest, DamagedMeshesAreSkippedWithOneLine)
{
    struct Case {
        const char* what;
        std::vector<Bytes> cells;
        std::vector<Bytes> rigid;
        int cutBytes;
        const char* line;
        // Despite their names, these give the index of the entry that must stay null; -1 means
        // there is nothing to check in that table.
        int firstCellLoaded, firstRigidLoaded;
    } cases[] = {
        { "face texture outside the list",
          { mdw_CellMesh(0, { Face(3, 1) }), mdw_CellMesh(0, { Face(3, 0) }) },
          {},
          0,
          "cell mesh 0 names an unknown texture",
          0,
          -1 },
        { "cell mesh cut short", { mdw_CellMesh(0, { Face(4, 0) }) }, {}, 8, "cell mesh 0 runs past", 0, -1 },
        { "rigid texture outside the list",
          {},
          { mdw_RigidModel(kCorner1, kCorner2, 0, 0, { Face(4, 7) }) },
          0,
          "rigid model 0 names an unknown texture",
          -1,
          0 },
        { "rigid model cut short",
          {},
          { mdw_RigidModel(kCorner1, kCorner2, 0, 0, { Face(4, 0) }) },
          4,
          "rigid model 0 runs past",
          -1,
          0 },
    };
    for (const Case& c : cases) {
        ManualLevel level;
        Bytes mesh;
        for (const Bytes& b : c.cells) bw_Append(mesh, b);
        for (const Bytes& b : c.rigid) bw_Append(mesh, b);
        // Cutting the tail makes the last mesh claim more bytes than the section has.
        mesh.resize(mesh.size() - c.cutBytes);
        level.mesh = ManualLevel::Words(mesh);
        level.Install();
        gMeshSectionSize = u32(mesh.size());
        testing::internal::CaptureStdout();
        ren_LoadMeshes(gMeshBlocks, int(c.cells.size()), int(c.rigid.size()));
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.line), std::string::npos) << c.what << ": " << out;
        // Exactly one newline means one message per damaged mesh, with no follow-up errors.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.what;
        if (c.firstCellLoaded >= 0) {
            EXPECT_EQ(gCellMeshes[c.firstCellLoaded], nullptr) << c.what;
        }
        if (c.firstRigidLoaded >= 0) {
            EXPECT_EQ(gRigidModels[c.firstRigidLoaded], nullptr) << c.what;
        }
    }
    ManualLevel level;
    level.mesh = ManualLevel::Words(mdw_CellMesh(0, { Face(3, 0) }));
    level.Install();
    testing::internal::CaptureStdout();
    // Two bytes into the section is still inside the buffer but not where a block can start, so
    // this tests the check of the start address.
    ren_LoadMeshes(gMeshBlocks + 2, 1, 0);   // not a block start of the section
    EXPECT_NE(testing::internal::GetCapturedStdout().find("outside"), std::string::npos);
    EXPECT_EQ(gCellMeshes[0], nullptr);
}

TEST_F(ModelTest, DamagedAnimatedModelsAreSkippedWithOneLine)
{
    struct Case {
        const char* what;
        AnimFaceDesc face;
        u16 vertexCount;
        u32 frameOffset;
        u8 frameCount;
        u16 keyFrameVertices;
        // Each row breaks one limit and keeps the others valid. Index 3 is past vertices 0 to 2,
        // offset 6 plus 3 vertices needs 9 of 8, and 17 vertices exceed the pool of 16. That last
        // row has 40 key-frame vertices so that the key-frame check does not report first.
        const char* line;
    } cases[] = {
        { "vertex index past the vertices", AnimFace(0, 0, 1, 3), 3, 0, 1, 8, "vertex that is not there" },
        { "unknown texture", AnimFace(2), 3, 0, 1, 8, "unknown texture" },
        { "key frame past the vertices", AnimFace(0), 3, 6, 1, 8, "key-frame vertices" },
        { "animation past the key frames", AnimFace(0), 3, 0, 2, 8, "key-frame table" },
        { "animation without key frames", AnimFace(0), 3, 0, 0, 8, "without key frames" },
        { "more vertices than the pool", AnimFace(0), 17, 0, 1, 40, "animated-vertex pool" },
    };
    for (const Case& c : cases) {
        ManualLevel level;
        level.anim = ManualLevel::Words(mdw_AnimModel(c.vertexCount, kCorner1, kCorner2, { c.face }, {}));
        Bytes sets, anims, frames;
        // One set owning one animation, which starts at key frame 0 and takes its frame count from
        // the case; the single key frame takes its vertex offset from the case too.
        bw_Name(sets, "SET", 16), bw_U16(sets, 0), bw_U16(sets, 1);
        bw_Name(anims, "A", 18), bw_U16(anims, 0), bw_U8(anims, c.frameCount), bw_U8(anims, 0), bw_U16(anims, 0);
        bw_U32(frames, c.frameOffset), bw_U16(frames, 1), bw_U16(frames, 0);
        level.sets = ManualLevel::Words(sets);
        level.anims = ManualLevel::Words(anims);
        level.frames = ManualLevel::Words(frames);
        level.header.modelAnimSetCount = 1;
        level.header.modelAnimCount = 1;
        level.header.keyFrameCount = 1;
        level.header.keyFrameVertexCount = c.keyFrameVertices;
        level.Install();
        testing::internal::CaptureStdout();
        ren_LoadAnimModels(gAnimModelBlocks, 1);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.line), std::string::npos) << c.what << ": " << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.what;
        EXPECT_EQ(gAnimModels[0], nullptr) << c.what;
        GameObject o;
        memset(&o, 0, sizeof o);
        o.kind = okd_ANIMATED;
        o.flagsA = ofa_WALKING;
        // The cleared object requests animation 0, so if the model were accepted, the update would
        // replace this -1.
        o.visual.animated.playingAnim = -1;
        ren_UpdateModel(&o);   // a skipped model is never animated
        EXPECT_EQ(o.visual.animated.playingAnim, -1) << c.what;
    }
}

// Every face of the sample's rigid models is lit: a shade of 0 on a vertex draws it black wherever no
// light of the map reaches it, and light index 0 reads the light table's corner, not the map's centre light.
TEST_F(ModelTest, SampleRigidModelsCarryFullShadesAndTheMapsCentreLight)
{
    for (TownLevel& t : townw_Levels()) {
        rgnw_AddCommonModels(t.level);
        Read(t.level);
        // Bounded by the names as well, because the failure text looks the name up by model
        // number.
        for (u32 m = 0; m < gLevelHeader->rigidModelCount && m < t.level.modelNames.size(); m++) {
            const RigidModel* r = gRigidModels[m];
            if (!r) continue;
            const u8* base = reinterpret_cast<const u8*>(r);
            const MeshTri* tris = reinterpret_cast<const MeshTri*>(base + r->tris);
            const MeshQuad* quads = reinterpret_cast<const MeshQuad*>(base + r->quads);
            const std::string where = t.member + " " + t.level.modelNames[m];
            for (int i = 0; i < r->triCount; i++)
                for (int k = 0; k < 3; k++) {
                    // A triangle packs its three shades five bits apiece, so corner 2 sits in bits
                    // 10 to 14. The quads below use four bits for each of four corners, with
                    // corner 3 in bits 12 to 15.
                    EXPECT_NE((tris[i].shades >> (5 * k)) & 31, 0) << where << " tri " << i;
                    EXPECT_NE(tris[i].verts[k].light, 0) << where << " tri " << i;
                }
            for (int i = 0; i < r->quadCount; i++)
                for (int k = 0; k < 4; k++) {
                    EXPECT_NE((quads[i].shades >> (4 * k)) & 15, 0) << where << " quad " << i;
                    EXPECT_NE(quads[i].verts[k].light, 0) << where << " quad " << i;
                }
        }
        // The next town is read into the same globals, so this one is released first.
        lev_FreeBlob();
    }
}

// A town cell's top covers its own square, and where the cell stands higher than its neighbour
// its mesh hangs a wall in the second texture from the shared edge of its top down to the
// neighbour's top, facing out as the top faces up, so the empty space beneath never shows.
TEST_F(ModelTest, TheTownsRaisedCellsHangTexturedWallsDownToTheirNeighbours)
{
    LevelDesc town = townw_Square();
    // Index 0 is the picture of the tops and index 1 that of the walls, which the checks on u and
    // page below depend on.
    town.textureNames = { "TEX_A", "TEX_B" };   // the fixture's pictures stand in for grass and stone
    Read(town);
    const int columns = gLevelMapColumns, rows = gLevelMapRows;
    // A cell takes two words in the grid. Its height is bits 4 to 9 of the first, from 0 to 63.
    auto height = [&](int x, int z) { return int(gLevelGrid[(z * columns + x) * 2] >> 4 & 63); };
    int walls = 0;
    for (int z = 0; z < rows; z++)
        for (int x = 0; x < columns; x++) {
            const u32 word = gLevelGrid[(z * columns + x) * 2];
            // The top ten bits hold the mesh number plus one, so 0 means no mesh and would give
            // index -1 in the lines below.
            ASSERT_NE(word >> 22, 0u);
            const CellMesh* m = gCellMeshes[(word >> 22) - 1];
            const MeshQuad* q = CellQuads(int(word >> 22) - 1);
            // The top's extent on x and z.
            int lo[2] = { 32767, 32767 }, hi[2] = { -32768, -32768 };
            for (const MeshVertex& v : q[0].verts) {
                lo[0] = std::min<int>(lo[0], v.x), hi[0] = std::max<int>(hi[0], v.x);
                lo[1] = std::min<int>(lo[1], v.z), hi[1] = std::max<int>(hi[1], v.z);
            }
            // The top covers the cell's own square round the mesh origin, where its height holds.
            for (int a = 0; a < 2; a++) {
                // Widening moves an edge at 1024 out by 1024 * 40 / 2048 = 20, well within the 48
                // allowed.
                EXPECT_NEAR(lo[a], -1024, 48) << x << "," << z;
                EXPECT_NEAR(hi[a], 1024, 48) << x << "," << z;
            }
            const int nx[4] = { x + 1, x - 1, x, x }, nz[4] = { z, z, z + 1, z - 1 };
            for (int s = 0; s < 4; s++) {
                // A cell on the map's border has no neighbour on that side, so no wall is asked
                // for there.
                if (nx[s] < 0 || nz[s] < 0 || nx[s] >= columns || nz[s] >= rows) continue;
                // One height step is 512 units. Only the higher cell of a pair owes the wall, so
                // equal and lower cells are passed over.
                const int drop = (height(x, z) - height(nx[s], nz[s])) * 512;
                if (drop <= 0) continue;
                // Faces are widened about their centre on load, by a fiftieth of their size.
                auto near = [drop](int a, int b) { return std::abs(a - b) <= 48 + drop / 32; };
                // Sides 0 to 3 are +x, -x, +z and -z: the first two are measured on x, and the
                // even ones use the upper edge.
                const int axis = s < 2 ? 0 : 1, edge = s % 2 == 0 ? hi[axis] : lo[axis];
                const int out[3] = { s == 0 ? 1 : s == 1 ? -1 : 0, 0, s == 2 ? 1 : s == 3 ? -1 : 0 };
                bool found = false;
                // Starts at 1 because quad 0 is the top itself.
                for (int i = 1; i < m->quadCount && !found; i++) {
                    const MeshVertex* v = q[i].verts;
                    bool onEdge = true;
                    int top = -32768, bottom = 32767;
                    for (int k = 0; k < 4; k++) {
                        onEdge &= near(axis == 0 ? v[k].x : v[k].z, edge);
                        top = std::max<int>(top, v[k].y), bottom = std::min<int>(bottom, v[k].y);
                    }
                    // The mesh's y is measured from its own top, so a wall runs from 0 down to
                    // minus the drop.
                    if (!onEdge || !near(top, 0) || !near(bottom, -drop)) continue;
                    found = true;
                    // (v1 - v0) x (v2 - v0) points against the side it is seen from, as the top's points down.
                    const int a[3] = { v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z };
                    const int b[3] = { v[2].x - v[0].x, v[2].y - v[0].y, v[2].z - v[0].z };
                    // Multiplied as long long, since two differences of 16-bit coordinates can
                    // have a product beyond the range of int.
                    const long long n[3] = { 1LL * a[1] * b[2] - 1LL * a[2] * b[1],
                                             1LL * a[2] * b[0] - 1LL * a[0] * b[2],
                                             1LL * a[0] * b[1] - 1LL * a[1] * b[0] };
                    // The same product for a top with edges (100, 0, 0) and (0, 0, 100) is (0,
                    // -10000, 0), pointing down although the face is seen from above. A wall seen
                    // from outside must likewise give a negative dot product with the outward
                    // direction.
                    EXPECT_LT(n[0] * out[0] + n[2] * out[2], 0) << x << "," << z << " side " << s;
                    // TEX_B starts at u 200 while TEX_A ends at 164, so this tells the two
                    // pictures apart.
                    EXPECT_GE(q[i].uv0[0], 200) << x << "," << z << " side " << s;   // TEX_B's rectangle
                    EXPECT_NE(q[i].page, q[0].page) << x << "," << z << " side " << s;
                    EXPECT_NE(q[i].shades, 0) << x << "," << z << " side " << s;
                }
                EXPECT_TRUE(found) << "cell " << x << "," << z << " side " << s << " drop " << drop;
                walls++;
            }
        }
    // Guards against a flat map, on which the loops would pass without checking a single wall.
    EXPECT_GT(walls, 100);   // the hills east of the square
}

}   // namespace
