// render/modeldraw.cpp — the model renderer: rigid models in three lightings, flattened shadows,
// keyframe-blended animated models with glows and the draw hook, and the 3-D mouse pointer.
#include "render/modeldraw.h"

#include <cstring>
#include <utility>

#include "foundation/maths.h"
#include "foundation/transform.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/model.h"
#include "render/prim.h"
#include "render/screenfx.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "world/camera.h"
#include "world/object.h"

// Turns the frame's model list into draw packets. ren_DrawModels first has PrepareEntry store
// matrices and a fade for each list slot, then draws rigid models, rigid shadows and animated
// models from those per-slot arrays, and empties the list. A face passes through Project, which
// reads the matrix left in the transform unit, so that matrix must be set before a face is drawn.
// The packet is then built at gPrimWrite and pushed into a depth bucket. ren_DrawMousePointer
// works apart from the list and builds its own matrix, packets, outline and glow.
ModelDrawHook gModelDrawHook;
// Copy of the last uniform colour that ren_LightModel chose. The drawing below reads the entry's
// own uniform field instead, so a later entry cannot change an earlier one.
i16 gUniformLight[3];

namespace {

constexpr int GATHERED_LIGHTS_MAX = LIGHT_LIST_SIZE;

// How one model-list entry is lit: a light table (null: the entry's uniform colour) and a base.
struct EntryLight {
    // Null selects the uniform field, which ren_LightModel fills in that case only. TableColour
    // makes the choice for each vertex.
    const u16 (*table)[4];
    i16 uniform[3];
    // Added after the table colour has been multiplied by the face shade, so this light is not
    // darkened by the shade.
    i32 base[3];
};

// The slot arrays share the index of gModelList. The shadow and hook matrices are written only for
// entries whose flags ask for them, so a reader must test the same flag first.
Matrix sViewMatrices[MODEL_LIST_SIZE];
Matrix sShadowMatrices[MODEL_LIST_SIZE];
Matrix sHookMatrices[MODEL_LIST_SIZE];
// 4096 means no fade, and the packet builders then skip the fade call.
i16 sFades[MODEL_LIST_SIZE];
EntryLight sLights[MODEL_LIST_SIZE];
i32 sPointerClock;


// a x 15/16 + (b + c) x 3/8 for the sorted absolute differences a >= b >= c.
int ModelDistance(i64 dx, i64 dy, i64 dz)
{
    // Works in 64 bits so that differences of 32-bit world positions cannot overflow. Two swaps
    // are enough, because only the largest value must be known and the other two are merely
    // summed. For differences 300, -400 and 0 the result is 375 + 112 = 487, where the true length
    // is 500.
    i64 a = dx < 0 ? -dx : dx, b = dy < 0 ? -dy : dy, c = dz < 0 ? -dz : dz;
    if (a < b) std::swap(a, b);
    if (a < c) std::swap(a, c);
    i64 d = a * 15 / 16 + (b + c) * 3 / 8;
    return int(d > 0x7FFFFFFF ? 0x7FFFFFFF : d);
}

void AddLight(const Light* l, int d, i32 out[3])
{
    // The cache has one entry per 256 units of distance, and a distance past its end adds nothing.
    // An intensity of 4096 passes the entry through unchanged, and the mask limits the gain to
    // just under 2. The sum goes on top of what out already holds, so callers must initialise it.
    if (!l->cache || d < 0 || (d >> 8) >= LIGHT_CACHE_ENTRIES) return;
    for (int k = 0; k < 3; k++) out[k] += l->cache->entries[d >> 8][k] * (l->intensity & 0x1FFF) >> 12;
}

const u16 (*CellTable(const GameObject* o))[4] { return gCellLightTables[(o->material >> 3) & 1]; }

}   // namespace

// The light table and base light of an object.
static void ren_LightModel(GameObject* o, int entry)
{
    EntryLight& e = sLights[entry];
    // Cleared before the early returns, because the slot still holds the values of the previous
    // frame's entry.
    e.base[0] = e.base[1] = e.base[2] = 0;
    // Returns with a zero base, because RigidFace adds the active lights to a terrain-lit model
    // vertex by vertex. Adding them here too would count them twice.
    if (o->flagsB & ofb_TERRAINLIT) {
        e.table = CellTable(o);
        return;
    }
    // The whole bit mask must be set, not just one bit of it. Colours are brought to the 4096
    // scale, so 128 becomes 2048.
    if ((o->flagsA & ofa_LIGHTMODE) == ofa_LIGHTMODE) {
        for (int k = 0; k < 3; k++) e.uniform[k] = gUniformLight[k] = i16(o->colour[k] * 16);
        e.table = nullptr;
        return;
    }
    e.table = CellTable(o);
    // Without bit 0 in the cell type the object keeps its table light alone: neither its own
    // colour nor the active lights are added.
    if (!(gCellTypes[o->material & 15].flags & 1)) return;
    if (o->flagsA & 0x20)
        for (int k = 0; k < 3; k++) e.base[k] = o->colour[k] * 16;
    if (o->flagsB & ofb_NODYNLIGHT) return;
    for (int i = 0; i < gActiveLightCount; i++) {
        const Light* l = gActiveLights[i];
        // One distance, taken at the object's position, serves the whole model. This is cheaper
        // than the terrain pass and gives every vertex the same added light.
        int d = ModelDistance(i64(o->pos[0]) - l->pos[0], i64(o->pos[1]) - l->pos[1], i64(o->pos[2]) - l->pos[2]);
        if (d < l->outerRange + 1024) AddLight(l, d, e.base);
    }
}

// u/v of an environment-mapped vertex (high | v << 8 | u).
static u32 ren_GetEnvMapUV(u8 d, const Sprite* r, u32 high, int a)
{
    // The byte packs a direction: the low nibble is one angle and the high nibble the other, both
    // in steps of 256 out of 4096 per turn. Subtracting the camera heading and the object's angle
    // makes the reflection slide as either turns. With d, heading and a all 0, c is 4096, so u is
    // the sprite's left edge and v its middle row.
    int latitude = d & 15;
    int longitude = ((d & 0xF0) * 16 - gCameraHeading - a) & 4095;
    int c = ang_Cos(latitude * 256) * ang_Cos(longitude) / 4096;
    u8 u = u8(r->u + r->width * (4096 - c) / 8192);
    u8 v = u8(r->v + r->height * (ang_Sin(longitude) + 4096) / 8192);
    return high | u32(v) << 8 | u;
}

namespace {

// A face ready to draw: vertices, per-vertex colour sums, u/v, words and code.
struct FaceIn {
    int n;
    ShortVector v[4];
    // On the 4096 scale and not yet limited: sums of several lights may exceed it, and Channel
    // clamps them when the packet is written. The shadow path leaves this field unset.
    i32 colour[4][3];
    u8 uv[4][2];
    u16 clut, page;
    u8 code;
};

struct Projected {
    ScreenXY xy[4];
    i32 sz[4];
    i32 bucket;
    // Tells whether the face is turned to the viewer. The callers decide what to do with a back
    // face, since two-sided models still draw it.
    bool front;
};

// Projects with the matrix in the transform unit; the bucket from the first three vertices.
Projected Project(const ShortVector* v, int n)
{
    TransformUnit& tu = gTransformUnit;
    Projected p{};
    tu.V0 = v[0], tu.V1 = v[1], tu.V2 = v[2];
    mth_ProjectTriangle();
    // These results must be copied out before the fourth vertex is projected, because
    // mth_ProjectVertex reports through SXY0 and SZ1 as well.
    p.xy[0] = tu.SXY0, p.xy[1] = tu.SXY1, p.xy[2] = tu.SXY2;
    p.sz[0] = tu.SZ1, p.sz[1] = tu.SZ2, p.sz[2] = tu.SZ3;
    if (n == 4) {
        tu.V0 = v[3];
        mth_ProjectVertex();
        p.xy[3] = tu.SXY0;
        p.sz[3] = tu.SZ1;
    }
    i64 a = ren_ScreenArea(p.xy[0], p.xy[1], p.xy[2]);
    // The corners of a quad run in strip order, so its second triangle (1, 2, 3) winds the
    // opposite way and faces front when its area is negative. A bent quad counts as front if
    // either half does.
    p.front = n == 3 ? a > 0 : a > 0 || ren_ScreenArea(p.xy[1], p.xy[2], p.xy[3]) < 0;
    p.bucket = ren_TriBucket(p.sz[0], p.sz[1], p.sz[2]);
    return p;
}

bool InModelWindow(i32 b) { return b > REN_MODEL_NEAR - 1 && b < DEPTH_BUCKET_COUNT; }

// Clamps to 0..4095 and divides by 32, giving 0..127. A value of 2048 becomes 64, and anything
// above 4095 stays at 127 instead of wrapping round in the byte.
u8 Channel(i32 v) { return u8((v > 4095 ? 4095 : v < 0 ? 0 : v) >> 4 >> 1); }

// The corners shared by every textured packet of a face: screen points, texels, clut and own depths.
template <class Packet>
void PutTriCorners(Packet* t, const Projected& pr, const FaceIn& f, u16 page)
{
    // The page comes as a separate argument rather than from f, because the shadow packet uses
    // altered page bits.
    t->xy0 = { pr.xy[0].sx, pr.xy[0].sy };
    t->xy1 = { pr.xy[1].sx, pr.xy[1].sy };
    t->xy2 = { pr.xy[2].sx, pr.xy[2].sy };
    t->uv0 = { f.uv[0][0], f.uv[0][1] };
    t->uv1 = { f.uv[1][0], f.uv[1][1] };
    t->uv2 = { f.uv[2][0], f.uv[2][1] };
    t->clut = f.clut;
    t->page = page;
    for (int k = 0; k < 3; k++) t->depth[k] = u16(pr.sz[k]);
}

template <class Packet>
void PutQuadCorners(Packet* q, const Projected& pr, const FaceIn& f, u16 page)
{
    PutTriCorners(q, pr, f, page);
    q->xy3 = { pr.xy[3].sx, pr.xy[3].sy };
    q->uv3 = { f.uv[3][0], f.uv[3][1] };
    q->depth[3] = u16(pr.sz[3]);
}

// The gouraud textured packet of a face (common steps 1..5).
void DrawGouraud(const FaceIn& f, u8 flags, i16 fade, bool twoSided)
{
    // Every rejection comes before gPrimWrite moves, so a dropped face uses no packet space. A
    // null from ren_PrimAt also just drops the face.
    Projected pr = Project(f.v, f.n);
    if (!pr.front && !twoSided) return;
    if (!InModelWindow(pr.bucket)) return;
    int size = f.n == 3 ? int(sizeof(PrimGouraudTexTri)) : int(sizeof(PrimGouraudTexQuad));
    Prim* p = ren_PrimAt(gPrimWrite, size);
    if (!p) return;
    if (f.n == 3) {
        auto* t = reinterpret_cast<PrimGouraudTexTri*>(p);
        *t = PrimGouraudTexTri{};
        PutTriCorners(t, pr, f, f.page);
        t->p.r = Channel(f.colour[0][0]), t->p.g = Channel(f.colour[0][1]), t->p.b = Channel(f.colour[0][2]);
        t->rgb1 = { Channel(f.colour[1][0]), Channel(f.colour[1][1]), Channel(f.colour[1][2]), 0 };
        t->rgb2 = { Channel(f.colour[2][0]), Channel(f.colour[2][1]), Channel(f.colour[2][2]), 0 };
    } else {
        auto* q = reinterpret_cast<PrimGouraudTexQuad*>(p);
        *q = PrimGouraudTexQuad{};
        PutQuadCorners(q, pr, f, f.page);
        q->p.r = Channel(f.colour[0][0]), q->p.g = Channel(f.colour[0][1]), q->p.b = Channel(f.colour[0][2]);
        q->rgb1 = { Channel(f.colour[1][0]), Channel(f.colour[1][1]), Channel(f.colour[1][2]), 0 };
        q->rgb2 = { Channel(f.colour[2][0]), Channel(f.colour[2][1]), Channel(f.colour[2][2]), 0 };
        q->rgb3 = { Channel(f.colour[3][0]), Channel(f.colour[3][1]), Channel(f.colour[3][2]), 0 };
    }
    p->code = f.code;
    p->flags = flags;
    // The fade works on a finished packet, so the colours, code and flags are written first.
    if (fade != 4096) {
        if (f.n == 3)
            ren_FadeGouraudTri(p, fade);
        else
            ren_FadeGouraudQuad(p, fade);
    }
    // The packet is linked into its bucket before the write pointer moves past it. Without that
    // move the next face would overwrite this one.
    ren_PushPrim(p, pr.bucket);
    gPrimWrite += size;
}

// The black, half-blended shadow packet of a face, `bias` buckets nearer.
void DrawShadow(const FaceIn& f, int bias, i16 fade)
{
    Projected pr = Project(f.v, f.n);
    if (!pr.front) return;
    // The window test is applied to the biased bucket, so a shadow very close to the camera can be
    // dropped even though its unbiased bucket would pass.
    i32 b = pr.bucket - bias;
    if (!InModelWindow(b)) return;
    int size = f.n == 3 ? int(sizeof(PrimFlatTexTri)) : int(sizeof(PrimFlatTexQuad));
    Prim* p = ren_PrimAt(gPrimWrite, size);
    if (!p) return;
    // Clears the two blend-mode bits of the page word, which selects the half-and-half mode
    // whatever mode the face itself uses. The colour stays black because the packet is zeroed and
    // no colour is written.
    u16 page = u16(f.page & ~0x60);
    if (f.n == 3) {
        auto* t = reinterpret_cast<PrimFlatTexTri*>(p);
        *t = PrimFlatTexTri{};
        PutTriCorners(t, pr, f, page);
        p->code = prm_FLAT_TEX_TRI | prm_SEMI;
    } else {
        auto* q = reinterpret_cast<PrimFlatTexQuad*>(p);
        *q = PrimFlatTexQuad{};
        PutQuadCorners(q, pr, f, page);
        p->code = prm_FLAT_TEX_QUAD | prm_SEMI;
    }
    p->flags = prf_OWNDEPTH;
    if (fade != 4096) ren_FadePrim(p, fade);
    ren_PushPrim(p, b);
    gPrimWrite += size;
}

// Light colour of a light-table index for the entry.
void TableColour(const EntryLight& e, u8 index, i32 out[3])
{
    for (int k = 0; k < 3; k++) out[k] = e.table ? e.table[index][k] : e.uniform[k];
}

// The fields of a MeshTri or MeshQuad that a face of either size needs.
struct MeshFace {
    // Selects between the two layouts: the fourth u/v pointer is null for a triangle and must not
    // be read. The pointers refer to the loaded mesh, so this view is only valid while the mesh
    // stays in place.
    int n;
    const MeshVertex* verts;
    const u8* uv[4];
    u16 clut, page, shades;
};

MeshFace FaceOf(const MeshTri& t) { return { 3, t.verts, { t.uv0, t.uv1, t.uv2, nullptr }, t.clut, t.page, t.shades }; }
MeshFace FaceOf(const MeshQuad& q) { return { 4, q.verts, { q.uv0, q.uv1, q.uv2, q.uv3 }, q.clut, q.page, q.shades }; }

void FaceWords(const MeshFace& face, FaceIn& f)
{
    f.n = face.n;
    for (int k = 0; k < f.n; k++) {
        f.v[k] = { face.verts[k].x, face.verts[k].y, face.verts[k].z, 0 };
        f.uv[k][0] = face.uv[k][0];
        f.uv[k][1] = face.uv[k][1];
    }
    f.clut = face.clut;
    f.page = face.page;
    f.code = face.verts[0].extra;
}

// Unpacks the brightness of corner k: five bits per corner in a triangle, four in a quad. The
// factors bring both to one scale where 4096 is 1.0, so a triangle value of 16 and a quad value of
// 8 both leave the table colour unchanged.
int Shade(u16 shades, int n, int k) { return n == 3 ? (shades >> (5 * k) & 31) * 256 : (shades >> (4 * k) & 15) * 512; }

// Gathered lights of a terrain-lit model, offsets from the object position.
struct Gathered {
    // Chosen once per model in DrawRigid, so that RigidFace measures each vertex against the
    // nearby lights only. Lights beyond the array's capacity are left out.
    const Light* lights[GATHERED_LIGHTS_MAX];
    int count;
};

// PLAIN, ENVMAP and TERRAIN are alternatives for the visible model. SHADOW is a separate pass that
// uses the flattened matrix and needs no lighting.
enum class RigidPass { PLAIN, ENVMAP, TERRAIN, SHADOW };

void RigidFace(const MeshFace& face, GameObject* o, int entry, RigidPass pass, const Gathered& g)
{
    FaceIn f;
    FaceWords(face, f);
    const EntryLight& e = sLights[entry];
    bool twoSided = (o->flagsB & ofb_TWOSIDED) != 0;
    if (pass == RigidPass::SHADOW) {
        DrawShadow(f, 8, sFades[entry]);
        return;
    }
    for (int k = 0; k < f.n; k++) {
        i32 L[3];
        TableColour(e, face.verts[k].light, L);
        int s = Shade(face.shades, f.n, k);
        // For example a shade of 2048 with a table value of 3000 gives 1500, to which the base is
        // then added.
        for (int c = 0; c < 3; c++) f.colour[k][c] = (s * L[c] >> 12) + e.base[c];
        if (pass == RigidPass::TERRAIN)
            for (int i = 0; i < g.count; i++) {
                const Light* l = g.lights[i];
                int d = ModelDistance(i64(o->pos[0]) + face.verts[k].x - l->pos[0],
                                      i64(o->pos[1]) + face.verts[k].y - l->pos[1],
                                      i64(o->pos[2]) + face.verts[k].z - l->pos[2]);
                // AddLight would accept any distance the cache covers. This limit stops at 16384,
                // which is its first 64 entries.
                if (d < 16384) AddLight(l, d, f.colour[k]);
            }
    }
    if (pass == RigidPass::PLAIN && (o->flagsA & ofa_JITTER)) {
        for (int k = 0; k < f.n; k++) {
            // The phase comes from the vertex coordinates, so corners at the same point in
            // neighbouring faces get the same phase. Unsigned arithmetic lets the product wrap
            // harmlessly. The shift by 9 turns a sine of 4096 into a shift of at most 8 texels
            // either way.
            u32 a = (u32(u16(face.verts[k].x)) * u16(face.verts[k].y) + u32(i32(i16(o->drawWidth)))) & 4095;
            f.uv[k][0] = u8(f.uv[k][0] + (ang_Sin(a) >> 9));
            f.uv[k][1] = u8(f.uv[k][1] + (ang_Cos(a) >> 9));
        }
    }
    if (pass == RigidPass::ENVMAP) {
        const Sprite* r = o->visual.rigid.envMap;
        // Replaces the face's own texture with the environment sprite. The vertex light byte,
        // already used above as a table index, is read here as the packed direction for
        // ren_GetEnvMapUV.
        f.clut = u16(r->clutRow * 64);
        f.page = ren_PageWord((r->pageRow8 & 0x78) | r->pageColumn, o->blend & 3);
        for (int k = 0; k < f.n; k++) {
            u32 uv = ren_GetEnvMapUV(face.verts[k].light, r, 0, o->yaw);
            f.uv[k][0] = u8(uv);
            f.uv[k][1] = u8(uv >> 8);
        }
    }
    // Terrain-lit models are always culled by facing, even when the object is flagged two-sided.
    DrawGouraud(f, prf_FILTER | prf_OWNDEPTH, sFades[entry], twoSided && pass != RigidPass::TERRAIN);
}

void DrawRigid(GameObject* o, int entry, RigidPass pass)
{
    int id = o->visual.rigid.model;
    if (id < 0 || id >= MODEL_TABLE_SIZE || !gRigidModels[id]) return;
    const RigidModel* m = gRigidModels[id];
    Gathered g{};
    if (pass == RigidPass::TERRAIN)
        for (int i = 0; i < gActiveLightCount && g.count < GATHERED_LIGHTS_MAX; i++) {
            const Light* l = gActiveLights[i];
            int d = ModelDistance(i64(o->pos[0]) - l->pos[0], i64(o->pos[1]) - l->pos[1], i64(o->pos[2]) - l->pos[2]);
            // lightReach widens the test, because a light out of range of the object's position
            // may still reach the model's outer vertices.
            if (d < l->outerRange + m->lightReach) g.lights[g.count++] = l;
        }
    // Set once for the whole model, since Project takes its matrix from here for each face.
    gTransformUnit.R = pass == RigidPass::SHADOW ? sShadowMatrices[entry] : sViewMatrices[entry];
    const u8* base = reinterpret_cast<const u8*>(m);
    // The header holds byte offsets from its own start, so the lists are found by adding them to
    // the model's address.
    const auto* tris = reinterpret_cast<const MeshTri*>(base + m->tris);
    const auto* quads = reinterpret_cast<const MeshQuad*>(base + m->quads);
    for (int i = 0; i < m->triCount; i++) RigidFace(FaceOf(tris[i]), o, entry, pass, g);
    for (int i = 0; i < m->quadCount; i++) RigidFace(FaceOf(quads[i]), o, entry, pass, g);
}

// The requested animation, or the one playing when the request names none of the set.
const ModelAnim* AnimOf(const GameObject* o)
{
    const ModelAnimState& st = o->visual.animated;
    if (!gLevelHeader || !gModelAnimSets || !gModelAnims || !gModelFrames) return nullptr;
    if (st.model < 0 || u32(st.model) >= gLevelHeader->modelAnimSetCount) return nullptr;
    const ModelAnimSet* set = reinterpret_cast<const ModelAnimSet*>(gModelAnimSets) + st.model;
    int anim = st.requestedAnim;
    // Indices are relative to the set until firstAnim is added. With firstAnim 40, five
    // animations, request 7 and playing animation 2, the request is rejected and record 42 is
    // returned. If both are out of range the model is not drawn.
    if (anim < 0 || anim >= set->animCount) anim = st.playingAnim;
    if (anim < 0 || anim >= set->animCount) return nullptr;
    if (u32(set->firstAnim) + anim >= gLevelHeader->modelAnimCount) return nullptr;
    return reinterpret_cast<const ModelAnim*>(gModelAnims) + set->firstAnim + anim;
}

const u8* KeyframeVertices(const ModelAnim* a, int keyframe)
{
    if (!a->frameCount) return nullptr;
    // A keyframe outside the animation falls back to its first frame. gLevelHeader is used without
    // a test here, so AnimOf must have succeeded first.
    if (keyframe < 0 || keyframe >= a->frameCount) keyframe = 0;
    if (u32(a->firstFrame) + keyframe >= gLevelHeader->keyFrameCount) return nullptr;
    return ren_FrameVertices(reinterpret_cast<const ModelFrame*>(gModelFrames) + a->firstFrame + keyframe);
}

// Assembles the value from two bytes, low byte first, so the vertex data needs no alignment.
i16 VertexAt(const u8* p, int axis) { return i16(p[2 * axis] | p[2 * axis + 1] << 8); }

bool AnimFaceIn(const ShortVector* pool, int vertexCount, const EntryLight& e, const u16* verts, const u8* lights,
                int n, FaceIn& f)
{
    f.n = n;
    for (int k = 0; k < n; k++)
        if (verts[k] >= vertexCount) return false;
    for (int k = 0; k < n; k++) {
        f.v[k] = pool[verts[k]];
        i32 L[3];
        TableColour(e, lights[k], L);
        for (int c = 0; c < 3; c++) f.colour[k][c] = (4096 * L[c] >> 12) + e.base[c];
    }
    return true;
}

void DrawAnimated(GameObject* o, int entry)
{
    const ModelAnimState& st = o->visual.animated;
    if (st.model < 0 || st.model >= ANIM_MODEL_TABLE_SIZE || !gAnimModels[st.model] || !gAnimVertexPool) return;
    const AnimModel* m = gAnimModels[st.model];
    // The pool is shared by all animated models, so the count must fit before the blend writes to
    // it. Each object overwrites the last one's vertices, which is why an object is drawn
    // completely before the next begins.
    if (!gLevelHeader || m->vertexCount > gLevelHeader->animVertexPoolSize) return;
    const ModelAnim* a = AnimOf(o);
    if (!a) return;
    const u8* cur = KeyframeVertices(a, st.keyframe);
    const u8* prev = KeyframeVertices(a, st.prevKeyframe);
    if (!cur || !prev) return;
    ren_LightModel(o, entry);
    const EntryLight& e = sLights[entry];
    // The blend weight: 0 shows the previous keyframe and 4096 the current one. Going from 100 to
    // 200 with a weight of 1024 gives 125.
    int w = st.phase & 0x1FFF;
    auto* pool = reinterpret_cast<ShortVector*>(gAnimVertexPool);
    for (int v = 0; v < m->vertexCount; v++) {
        i16 out[3];
        for (int k = 0; k < 3; k++) {
            int p0 = VertexAt(prev + 8 * v, k), p1 = VertexAt(cur + 8 * v, k);
            out[k] = i16(p0 + ((p1 - p0) * w >> 12));
        }
        pool[v] = { out[0], out[1], out[2], 0 };
    }
    TransformUnit& tu = gTransformUnit;
    tu.R = sViewMatrices[entry];

    if (m->glowCount && o->fade) {
        // The brightness pulses once every 512 clock units. The sine term swings between 192 and
        // 256 before o->fade scales it, so a fade of 1024 peaks at 256 and is cut to 255.
        int g = ((ang_Sin((gWorldClock & 511) * 8) >> 7) + 224) * o->fade >> 10;
        if (g > 255) g = 255;
        if (g < 0) g = 0;
        for (int k = 0; k < m->glowCount && k < GLOW_SLOTS; k++) {
            if (!gGlowVertices[st.model][k]) continue;
            tu.V0 = *reinterpret_cast<const ShortVector*>(gGlowVertices[st.model][k]);
            mth_ProjectVertex();
            // Converts depth to a bucket. The glows sit six buckets nearer than their vertex, so a
            // vertex closer than that is skipped rather than given a negative bucket.
            int z = tu.MAC3 >> 3;
            if (z <= 0 || z >= 1024 || z - 6 < 0) continue;
            u32 size = u32(gGlowSizes[st.model][k]);
            scrfx_DrawGlow(tu.SXY0.sx, tu.SXY0.sy, z - 6, size, g, 0, 0, 9, 5);
            scrfx_DrawGlow(tu.SXY0.sx, tu.SXY0.sy, z - 6, size / 2, g, g, g, 9, 5);
        }
    }
    if (gModelDrawHook && (o->flagsB & ofb_DRAWHOOK)) {
        // The hook runs after the blend, so the pool holds this frame's vertices. It gets a matrix
        // with the object's world position and no camera part, and the view matrix must be put
        // back for the faces that follow.
        tu.R = sHookMatrices[entry];
        gModelDrawHook(o, pool);
        tu.R = sViewMatrices[entry];
    }

    const u8* base = reinterpret_cast<const u8*>(m);
    const auto* tris = reinterpret_cast<const AnimTri*>(base + m->tris);
    const auto* quads = reinterpret_cast<const AnimQuad*>(base + m->quads);
    bool twoSided = (o->flagsB & ofb_TWOSIDED) != 0;
    // The second pass projects the same blended vertices through the flattened matrix, so the
    // shadow follows the pose without a second blend.
    for (int pass = 0; pass < 2; pass++) {
        if (pass == 1) {
            if (!(o->flagsB & ofb_MODELSHADOW)) break;
            tu.R = sShadowMatrices[entry];
        }
        for (int i = 0; i < m->triCount; i++) {
            const AnimTri& t = tris[i];
            FaceIn f;
            if (!AnimFaceIn(pool, m->vertexCount, e, t.verts, t.lights, 3, f)) continue;
            const u8* uv[3] = { t.uv0, t.uv1, t.uv2 };
            for (int k = 0; k < 3; k++) f.uv[k][0] = uv[k][0], f.uv[k][1] = uv[k][1];
            f.clut = t.clut, f.page = t.page, f.code = t.code;
            if (pass == 0)
                DrawGouraud(f, prf_FILTER, sFades[entry], twoSided);
            else
                DrawShadow(f, 12, sFades[entry]);
        }
        for (int i = 0; i < m->quadCount; i++) {
            const AnimQuad& q = quads[i];
            FaceIn f;
            if (!AnimFaceIn(pool, m->vertexCount, e, q.verts, q.lights, 4, f)) continue;
            const u8* uv[4] = { q.uv0, q.uv1, q.uv2, q.uv3 };
            for (int k = 0; k < 4; k++) f.uv[k][0] = uv[k][0], f.uv[k][1] = uv[k][1];
            f.clut = q.clut, f.page = q.page, f.code = q.code;
            if (pass == 0)
                DrawGouraud(f, prf_FILTER, sFades[entry], twoSided);
            else
                DrawShadow(f, 12, sFades[entry]);
        }
    }
}

// The local rotation of an object, its columns scaled when the scales are not all 1.0.
void ObjectRotation(const GameObject* o, Matrix* m, bool hookOrder)
{
    *m = Matrix{};
    // Rotations do not commute, so the two branches give different matrices for the same angles.
    // The hook uses the second order.
    if (!hookOrder) {
        gm_MakeRotMatrixY(-int(o->yaw), m);
        gm_RotateMatrixX(-1024 - int(o->pitch), m);
        gm_RotateMatrixZ(o->roll, m);
    } else {
        gm_MakeRotMatrixZ(o->roll, m);
        gm_RotateMatrixX(-1024 - int(o->pitch), m);
        gm_RotateMatrixY(-int(o->yaw), m);
    }
    if ((o->scale[0] | o->scale[1] | o->scale[2]) != 256) {
        // Object scales use 256 for 1.0 and the matrix uses 4096, hence the factor of 16.
        const i32 s[3] = { o->scale[0] * 16, o->scale[1] * 16, o->scale[2] * 16 };
        mth_ScaleMatrix(s, m);
    }
}

void PrepareEntry(GameObject* o, int i)
{
    Matrix M;
    ObjectRotation(o, &M, false);
    // Subtracts in 64 bits and then narrows. Positions are taken relative to the camera focus, so
    // the view matrix only has to carry the depth offset.
    for (int k = 0; k < 3; k++) M.t[k] = i32(i64(o->pos[k]) - gCameraFocus[k]);
    sFades[i] = i16(ren_GetDistanceFade(o->pos));
    mth_ComposeMatrix(&gViewMatrix, &M, &sViewMatrices[i]);
    if (o->flagsB & ofb_MODELSHADOW) {
        Matrix S = M;
        // Zeroing the middle row removes height from the rotated model, pressing it onto a
        // horizontal plane.
        S.m[3] = S.m[4] = S.m[5] = 0;
        i32 g = o->ground;
        // The shadow falls on water only if the water covers the ground and the object is not
        // below its surface.
        if (o->water > o->ground && o->pos[1] >= o->water) g = o->water;
        // The shadow shrinks by 1/32 for each 1024 units of height. At a height of 8192 the factor
        // is 24/32, and from 32768 upwards it is 0 and the shadow collapses to a point.
        i32 s = 32 - i32((i64(o->pos[1]) - g) >> 10);
        if (s < 1) s = 0;
        for (int c = 0; c < 3; c++) {
            S.m[c] = i16(S.m[c] * s >> 5);
            S.m[6 + c] = i16(S.m[6 + c] * s >> 5);
        }
        // Places the plane 409 units above the surface rather than exactly on it.
        S.t[1] = i32(i64(g) - gCameraFocus[1] + 409);
        mth_ComposeMatrix(&gViewMatrix, &S, &sShadowMatrices[i]);
    }
    if (gModelDrawHook && (o->flagsB & ofb_DRAWHOOK)) {
        ObjectRotation(o, &sHookMatrices[i], true);
        for (int k = 0; k < 3; k++) sHookMatrices[i].t[k] = o->pos[k];
    }
}

}   // namespace

// Passing null turns the hook off, since each use tests the pointer first.
void ren_SetDrawHook(ModelDrawHook routine) { gModelDrawHook = routine; }

void ren_DrawModels()
{
    gViewMatrix.t[0] = 0, gViewMatrix.t[1] = 0, gViewMatrix.t[2] = gDepthOffset;
    int count = gModelListCount < 0 ? 0 : gModelListCount > MODEL_LIST_SIZE ? MODEL_LIST_SIZE : gModelListCount;
    // Every entry is prepared before anything is drawn, because the three loops below read the
    // stored matrices and fades.
    for (int i = 0; i < count; i++)
        if (gModelList[i]) PrepareEntry(gModelList[i], i);
    for (int i = 0; i < count; i++) {
        GameObject* o = gModelList[i];
        if (!o || o->kind != okd_RIGID) continue;
        bool env = (o->flagsB & ofb_ENVMAP) != 0, terrain = (o->flagsB & ofb_TERRAINLIT) != 0;
        // An entry flagged for both lightings is not drawn in this loop. The shadow loop tests
        // only the kind and the shadow flag.
        if (env && terrain) continue;
        if (env && !o->visual.rigid.envMap) continue;
        ren_LightModel(o, i);
        DrawRigid(o, i, env ? RigidPass::ENVMAP : terrain ? RigidPass::TERRAIN : RigidPass::PLAIN);
    }
    for (int i = 0; i < count; i++) {
        GameObject* o = gModelList[i];
        if (o && o->kind == okd_RIGID && (o->flagsB & ofb_MODELSHADOW)) DrawRigid(o, i, RigidPass::SHADOW);
    }
    for (int i = 0; i < count; i++) {
        GameObject* o = gModelList[i];
        if (o && o->kind == okd_ANIMATED && !(o->flagsB & ofb_ENVMAP)) DrawAnimated(o, i);
    }
    gTransformUnit.R = gViewMatrix;
    // Emptying the list means it must be filled again before the next call.
    gModelListCount = 0;
}

// The level names its pointer model: a level without one gets id 0 from the lookup, which is the
// id of another model, and draws no pointer.
static bool IsPointerModel(u16 id)
{
    // Both the id and the name must match. The comparison is limited to the name field's size,
    // because a full 16-character name has no terminator.
    for (int i = 0; i < MODEL_TABLE_SIZE && gModelNames[i]; i++)
        if (gModelIds[i] == id && std::strncmp(gModelNames[i], "MOUSEPOINTER", MODEL_NAME_SIZE) == 0) return true;
    return false;
}

i16 ren_DrawMousePointer(u16 modelId, Sprite*, i32 x, i32 y)
{
    if (modelId >= MODEL_TABLE_SIZE || !gRigidModels[modelId] || !IsPointerModel(modelId)) return 0;
    const RigidModel* m = gRigidModels[modelId];
    TransformUnit& tu = gTransformUnit;
    gViewMatrix.t[0] = 0, gViewMatrix.t[1] = 0, gViewMatrix.t[2] = gDepthOffset;
    // A frame step of 4096 advances the clock by 200, so one pulse of 4096 takes about 20 such
    // steps.
    sPointerClock += gFrameStep * 200 >> 12;

    // The hero's point on the screen.
    bool hero = false;
    i32 hx = 0, hy = 0;
    if (gHeroObject) {
        tu.R = gViewMatrix;
        i64 d[3];
        for (int k = 0; k < 3; k++) d[k] = i64(gHeroObject->pos[k]) - gCameraFocus[k];
        // The transform unit takes 16-bit coordinates. A hero farther away would wrap to a false
        // screen point, so he is treated as absent.
        if (d[0] >= -32768 && d[0] < 32768 && d[1] >= -32768 && d[1] < 32768 && d[2] >= -32768 && d[2] < 32768) {
            tu.V0 = { i16(d[0]), i16(d[1]), i16(d[2]), 0 };
            mth_ProjectVertex();
            hx = tu.SXY0.sx, hy = tu.SXY0.sy;
            hero = true;
        }
    }
    i32 h;
    if (gGameMode == mode_PLAY && gPauseWord == 0 && hero) {
        // In play the pointer turns towards the hero's screen point. Otherwise it takes a fixed
        // heading and a small offset. Including the camera heading cancels the view's own turn.
        h = gCameraHeading - mth_Atan2(hy - y, hx - x) - 1024;
    } else {
        h = gCameraHeading + 2560;
        x += 8;
        y += 5;
    }

    Matrix M{};
    gm_MakeRotMatrixY(h, &M);
    // Pulses between 1792 and 2304, about 0.44 to 0.56 of the model's size.
    i32 scale = (ang_Sin(sPointerClock) / 16 + 2048);
    const i32 s[3] = { scale, scale, scale };
    mth_ScaleMatrix(s, &M);
    mth_ComposeMatrix(&gViewMatrix, &M, &tu.R);
    // The model has no translation and is projected at the view's centre, then its packets are
    // moved in screen space. Its shape and size therefore do not change with the mouse position.
    int shiftX = x - gScreenWidth / 2, shiftY = y - gScreenHeight / 2;

    const u8* base = reinterpret_cast<const u8*>(m);
    const auto* tris = reinterpret_cast<const MeshTri*>(base + m->tris);
    // The farthest bucket used by the textured faces. It is final only after the first pass, which
    // is why the outline needs a second one.
    i32 B = -1;
    // The outline and the glow go two buckets behind the farthest face.
    constexpr i32 POINTER_FAR = DEPTH_BUCKET_COUNT - 3;
    for (int pass = 0; pass < 2; pass++) {
        for (int i = 0; i < m->triCount; i++) {
            const MeshTri& t = tris[i];
            ShortVector v[3];
            for (int k = 0; k < 3; k++) v[k] = { t.verts[k].x, t.verts[k].y, t.verts[k].z, 0 };
            Projected pr = Project(v, 3);
            if (!pr.front) continue;
            // Halves and shifts the depth so that the pointer lands in near buckets: 500 becomes
            // 38, and anything below 424 is rejected.
            i32 b = pr.bucket / 2 - 212;
            if (b < 0 || b > POINTER_FAR) continue;
            PrimXY xy[3];
            for (int k = 0; k < 3; k++) xy[k] = { i16(pr.xy[k].sx + shiftX), i16(pr.xy[k].sy + shiftY) };
            if (pass == 0) {
                Prim* p = ren_PrimAt(gPrimWrite, sizeof(PrimGouraudTexTri));
                if (!p) continue;
                auto* g = reinterpret_cast<PrimGouraudTexTri*>(p);
                *g = PrimGouraudTexTri{};
                u8 grey[3];
                for (int k = 0; k < 3; k++) {
                    // Uses the face shade alone, without any light table, so the pointer looks the
                    // same in dark and bright places. Values of 16 and above give the full grey of
                    // 127.
                    int c = (t.shades >> (5 * k) & 31) * 256;
                    grey[k] = u8((c > 4095 ? 4095 : c) >> 4 >> 1);
                }
                g->xy0 = xy[0], g->xy1 = xy[1], g->xy2 = xy[2];
                g->uv0 = { t.uv0[0], t.uv0[1] };
                g->uv1 = { t.uv1[0], t.uv1[1] };
                g->uv2 = { t.uv2[0], t.uv2[1] };
                g->clut = t.clut;
                g->page = t.page;
                g->p.r = g->p.g = g->p.b = grey[0];
                g->rgb1 = { grey[1], grey[1], grey[1], 0 };
                g->rgb2 = { grey[2], grey[2], grey[2], 0 };
                g->p.code = t.verts[0].extra;
                g->p.flags = prf_FILTER;
                ren_PushPrim(p, b);
                gPrimWrite += sizeof(PrimGouraudTexTri);
                if (b > B) B = b;
            } else {
                static const i8 kOffsets[10][2] = { { 0, 0 }, { -1, 0 }, { -1, -1 }, { 0, -1 }, { 1, -1 },
                                                    { 1, 0 }, { 1, 1 },  { 0, 1 },   { -1, 1 }, { -1, 0 } };
                // Black copies at the face's place and one pixel around it, one bucket behind the
                // textured faces, leave a thin dark rim. When packet space runs out the remaining
                // copies of this face are dropped.
                for (const auto& o : kOffsets) {
                    Prim* p = ren_PrimAt(gPrimWrite, sizeof(PrimFlatTri));
                    if (!p) break;
                    auto* f = reinterpret_cast<PrimFlatTri*>(p);
                    *f = PrimFlatTri{};
                    f->xy0 = { i16(xy[0].x + o[0]), i16(xy[0].y + o[1]) };
                    f->xy1 = { i16(xy[1].x + o[0]), i16(xy[1].y + o[1]) };
                    f->xy2 = { i16(xy[2].x + o[0]), i16(xy[2].y + o[1]) };
                    f->p.code = prm_FLAT_TRI;
                    ren_PushPrim(p, B + 1);
                    gPrimWrite += sizeof(PrimFlatTri);
                }
            }
        }
        // No face was accepted, so there is nothing to outline and no bucket for the glow.
        if (B < 0) break;
    }
    // The glow size runs from 160 to 224 on the same clock as the scale, so both pulse together.
    if (B >= 0) scrfx_DrawGlow(x, y, B + 2, u32(((ang_Sin(sPointerClock) + 4096) >> 7) + 160), 96, 96, 192, 1, 0);
    tu.R = gViewMatrix;
    // With a hero on screen the returned angle points at him even when the drawn pointer has the
    // fixed heading, and it uses x and y after their offset.
    i32 result = hero ? 2048 - (gCameraHeading - mth_Atan2(hy - y, hx - x) - 1024) : 2048 - h;
    return i16(result);
}
