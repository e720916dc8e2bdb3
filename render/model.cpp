// render/model.cpp — preparing the level's meshes and models, model lookups, key-frame animation
// and the model list.
#include "render/model.h"

#include <cstdio>
#include <cstring>

#include "render/prim.h"
#include "shell/frame.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "world/object.h"

// Turns the level's mesh and model data into drawable form in place, then animates objects and
// queues them for drawing. The load functions check each block against its section, replace
// texture indices with page words and sprite coordinates, and store pointers to the blocks in
// tables, so the level data must outlive those tables. Conversion overwrites the indices it reads,
// so a block can be converted only once. ren_SetTextureRects has to run before loading, because
// texture names are looked up in its group first. After that ren_UpdateModel steps an object's key
// frames and adds it to gModelList if it is in view.
const char* gModelNames[MODEL_TABLE_SIZE + 1];
u16 gModelIds[MODEL_TABLE_SIZE];
ModelPoint* gModelPoints;
int gModelPointCount;
ModelSetPoints* gModelSetPoints;

SpriteGroup gMeshTextures;
Sprite** gLevelTextureSprites;
u32 gLevelTextureCount;
CellMesh* gCellMeshes[CELL_MESH_TABLE_SIZE];
RigidModel* gRigidModels[MODEL_TABLE_SIZE];
AnimModel* gAnimModels[ANIM_MODEL_TABLE_SIZE];
u8* gGlowVertices[ANIM_MODEL_TABLE_SIZE][GLOW_SLOTS];
i32 gGlowSizes[ANIM_MODEL_TABLE_SIZE][GLOW_SLOTS];
GameObject* gModelList[MODEL_LIST_SIZE];
int gModelListCount;

// One Sprite per entry of the level's texture list (the list can name up to 65,535 textures).
static Sprite* sTextureSprites[65536];
// Stands in for a texture that resolves to nothing at all (no bank loaded).
static Sprite sBlankSprite = { 0, 0, 0, 0, 0, 0, 0, 0, 0, -1 };

// Returns where the data after the texture group starts. If the group cannot be read, it returns
// the known end of the block, or the block itself when no end is known, so the caller can tell
// that nothing was consumed.
u32* ren_SetTextureRects(u32* block)
{
    u8* p = reinterpret_cast<u8*>(block);
    const u8* end = anm_TplRamEnd(p);
    u8* next = anm_ReadGroup(&gMeshTextures, p, end);
    if (!next) {
        if (end) {
            printf("ren_SetTextureRects: mesh textures run past their block\n");
            return reinterpret_cast<u32*>(const_cast<u8*>(end));
        }
        return block;
    }
    return reinterpret_cast<u32*>(next);
}

// The level's own mesh textures win over a sprite of the same name elsewhere.
Sprite* ren_FindTextureRect(const char* name)
{
    if (Sprite* s = anm_FindInGroup(&gMeshTextures, name)) return s;
    return anm_FindSprite(name);
}

// The level's texture names, resolved into the side table (the names stay as they are).
static void ResolveTextures()
{
    gLevelTextureSprites = sTextureSprites;
    gLevelTextureCount = 0;
    if (!gLevelHeader || !gLevelTextures) return;
    u32 size = gLevelHeader->textureNameSectionSize, at = 0;
    for (u32 i = 0; i < gLevelHeader->textureNameCount; i++) {
        if (at >= size) break;
        // Each record is a length byte, the name and a zero, with the length counting all three
        // parts: a two-letter name has length 4. Read as signed, a length byte above 127 turns
        // negative and ends the list.
        i32 length = i8(gLevelTextures[at]);
        if (length < 2 || at + u32(length) > size || gLevelTextures[at + length - 1] != 0) break;
        Sprite* r = ren_FindTextureRect(reinterpret_cast<const char*>(gLevelTextures + at + 1));
        // Storing the blank sprite keeps the table free of nulls for every index below
        // gLevelTextureCount, so the face converters need no test.
        sTextureSprites[i] = r ? r : &sBlankSprite;
        gLevelTextureCount = i + 1;
        at += u32(length);
    }
}

// Maps 0..255 across the sprite's width: 128 on a sprite at 64 that is 32 wide gives 80. At the
// right edge of a page, 224 + 32 makes 256; clamp holds that at 255, while without it the cast
// wraps to 0.
static u8 MapU(u8 u, const Sprite* r, int clamp)
{
    u32 v = r->u + u32(u) * r->width / 255;
    return u8(clamp && v > 255 ? 255 : v);
}

static u8 MapV(u8 v, const Sprite* r, int clamp)
{
    u32 w = r->v + u32(v) * r->height / 255;
    return u8(clamp && w > 255 ? 255 : w);
}

static void MapUv(u8* uv, const Sprite* r, int clamp)
{
    uv[0] = MapU(uv[0], r, clamp);
    uv[1] = MapV(uv[1], r, clamp);
}

// Packs the page column into bits 9 to 11, the row into bits 12 to 15 and the blend mode into bits
// 5 and 6, with bit 7 set. Row value 8, column 3 and blend 1 give 0x16A0.
static u16 PageWord(const Sprite* r, u32 blend)
{
    return u16((((r->pageRow8 & 0x78) | (r->pageColumn & 7)) * 512) | 0x80 | ((blend & 3) * 32));
}

// Pushes each vertex about 2% away from the centre, so faces that share an edge overlap slightly.
// A vertex 1024 from the centre moves to 1044; offsets of 51 or less stay put because the division
// truncates. Needs at least one vertex.
void ren_WidenFace(MeshVertex* verts, int n)
{
    i32 c[3] = { verts[0].x, verts[0].y, verts[0].z };
    // Halving at each step is not a true mean, as later vertices weigh more: x values 0, 100, 100
    // give 75.
    for (int k = 1; k < n; k++) {
        c[0] = (c[0] + verts[k].x) / 2;
        c[1] = (c[1] + verts[k].y) / 2;
        c[2] = (c[2] + verts[k].z) / 2;
    }
    for (int k = 0; k < n; k++) {
        verts[k].x = i16(c[0] + (verts[k].x - c[0]) * 2088 / 2048);
        verts[k].y = i16(c[1] + (verts[k].y - c[1]) * 2088 / 2048);
        verts[k].z = i16(c[2] + (verts[k].z - c[2]) * 2088 / 2048);
    }
}

// A cell-mesh or rigid-model face: texture, page, clut and u/v (widened when asked).
template <typename Face>
static void ConvertFace(Face* f, int uvCount, u8* const* uvs, int widen)
{
    // page still holds a texture index here and is overwritten below, so the sprite has to be
    // fetched first.
    const Sprite* r = sTextureSprites[f->page];
    u8& faceFlags = f->verts[1].extra;
    if (r->animTexture >= 0 && u32(r->animTexture) < gAnimTextureCount) {
        // The spare byte of vertex 1 holds the blend mode and this flag together; PageWord keeps
        // only the two lowest bits. Vertex 2's spare byte carries the animated texture's index.
        faceFlags |= mff_ANIMATED;
        f->verts[2].extra = u8(r->animTexture);
    }
    f->page = PageWord(r, faceFlags);
    f->clut = u16(r->clutRow * 64);
    for (int k = 0; k < uvCount; k++) MapUv(uvs[k], r, 1);
    // prm_SEMI faces keep their size, since see-through faces that overlap would blend twice along
    // the seam.
    if (widen && !(f->verts[0].extra & prm_SEMI)) ren_WidenFace(f->verts, uvCount);
}

// Runs before any face is converted, so a mesh is either converted completely or left untouched,
// and ConvertFace can index the sprite table without a check.
static int TexturesKnown(const MeshTri* tris, int triCount, const MeshQuad* quads, int quadCount)
{
    for (int i = 0; i < triCount; i++)
        if (tris[i].page >= gLevelTextureCount) return 0;
    for (int i = 0; i < quadCount; i++)
        if (quads[i].page >= gLevelTextureCount) return 0;
    return 1;
}

static void ConvertMeshFaces(MeshTri* tris, int triCount, MeshQuad* quads, int quadCount, int widen)
{
    for (int i = 0; i < triCount; i++) {
        u8* uvs[3] = { tris[i].uv0, tris[i].uv1, tris[i].uv2 };
        ConvertFace(&tris[i], 3, uvs, widen);
    }
    for (int i = 0; i < quadCount; i++) {
        u8* uvs[4] = { quads[i].uv0, quads[i].uv1, quads[i].uv2, quads[i].uv3 };
        ConvertFace(&quads[i], 4, uvs, widen);
    }
}

// Takes the largest absolute corner coordinate, not the diagonal: x from -300 to 200 and z from
// -450 to 100 give 450. The cap matters for -32768, whose absolute value does not fit an i16.
static i16 HorizontalRadius(i32 a, i32 b, i32 c, i32 d)
{
    const i32 values[4] = { a, b, c, d };
    i32 m = 0;
    for (i32 v : values)
        if ((v < 0 ? -v : v) > m) m = v < 0 ? -v : v;
    return i16(m > 32767 ? 32767 : m);
}

// The blocks must lie in the given section of the blob, 4-byte aligned.
static const u8* SectionEnd(const u8* blocks, const u8* section, u32 size)
{
    // A start exactly at the section's end is accepted; the loaders then stop at the first header
    // that does not fit.
    if (!blocks || !section || blocks < section || blocks > section + size || (reinterpret_cast<uintptr_t>(blocks) & 3))
        return nullptr;
    return section + size;
}

// Walks cell meshes and then rigid models, stored back to back, each as a header followed by
// triangles and quads. A block's size comes from its own face counts, so once one does not fit,
// the start of the next is unknown and loading stops.
void ren_LoadMeshes(u8* blocks, int cellMeshCount, int rigidModelCount)
{
    // Cleared before the first possible return, so a failed load leaves empty tables rather than
    // pointers into earlier level data.
    gModelListCount = 0;
    for (CellMesh*& m : gCellMeshes) m = nullptr;
    for (RigidModel*& m : gRigidModels) m = nullptr;
    const u8* end = SectionEnd(blocks, gMeshBlocks, gMeshSectionSize);
    if (!end) {
        printf("ren_LoadMeshes: mesh blocks outside the level's mesh section\n");
        return;
    }
    ResolveTextures();
    if (cellMeshCount > CELL_MESH_TABLE_SIZE) cellMeshCount = CELL_MESH_TABLE_SIZE;
    if (cellMeshCount < 0) cellMeshCount = 0;
    if (rigidModelCount > MODEL_TABLE_SIZE) rigidModelCount = MODEL_TABLE_SIZE;
    u8* at = blocks;
    int cells = 0, intact = 1;
    CellMesh* last = nullptr;
    for (; cells < cellMeshCount && intact; cells++) {
        // The header has to fit before its face counts can be read.
        if (end - at < i64(sizeof(CellMesh))) {
            intact = 0;
            break;
        }
        CellMesh* m = reinterpret_cast<CellMesh*>(at);
        u64 size = sizeof(CellMesh) + sizeof(MeshTri) * u64(m->triCount) + sizeof(MeshQuad) * u64(m->quadCount);
        if (size > u64(end - at)) {
            intact = 0;
            break;
        }
        MeshTri* tris = reinterpret_cast<MeshTri*>(at + sizeof(CellMesh));
        MeshQuad* quads = reinterpret_cast<MeshQuad*>(tris + m->triCount);
        // Moves on before the texture check, so a skipped mesh does not shift the ones after it.
        at += size;
        last = nullptr;
        if (!TexturesKnown(tris, m->triCount, quads, m->quadCount)) {
            printf("ren_LoadMeshes: cell mesh %d names an unknown texture, skipped\n", cells);
            continue;
        }
        last = m;
        // tris and quads are byte offsets from the start of the mesh, not pointers.
        m->tris = sizeof(CellMesh);
        m->quads = u32(sizeof(CellMesh) + sizeof(MeshTri) * m->triCount);
        ConvertMeshFaces(tris, m->triCount, quads, m->quadCount, 1);
        gCellMeshes[cells] = m;
    }
    if (!intact) printf("ren_LoadMeshes: cell mesh %d runs past the mesh section; the rest are skipped\n", cells);
    // Unused table entries repeat the final mesh: with three good meshes, entries from 3 up point
    // to mesh 2. They are null if that last mesh was skipped or the data broke off.
    for (int i = cells; i < CELL_MESH_TABLE_SIZE; i++) gCellMeshes[i] = intact ? last : nullptr;
    for (int i = 0; i < rigidModelCount && intact; i++) {
        if (end - at < i64(sizeof(RigidModel))) {
            intact = 0;
            break;
        }
        RigidModel* m = reinterpret_cast<RigidModel*>(at);
        // These counts are signed, and a negative one would become a huge size once widened to 64
        // bits.
        if (m->triCount < 0 || m->quadCount < 0) {
            printf("ren_LoadMeshes: rigid model %d has a negative face count; the rest are skipped\n", i);
            return;
        }
        u64 size = sizeof(RigidModel) + sizeof(MeshTri) * u64(m->triCount) + sizeof(MeshQuad) * u64(m->quadCount);
        if (size > u64(end - at)) {
            printf("ren_LoadMeshes: rigid model %d runs past the mesh section; the rest are skipped\n", i);
            return;
        }
        MeshTri* tris = reinterpret_cast<MeshTri*>(at + sizeof(RigidModel));
        MeshQuad* quads = reinterpret_cast<MeshQuad*>(tris + m->triCount);
        at += size;
        if (!TexturesKnown(tris, m->triCount, quads, m->quadCount)) {
            printf("ren_LoadMeshes: rigid model %d names an unknown texture, skipped\n", i);
            continue;
        }
        m->radius = m->radius2 = HorizontalRadius(m->corner1[0], m->corner2[0], m->corner2[2], m->corner1[2]);
        m->tris = sizeof(RigidModel);
        m->quads = u32(sizeof(RigidModel) + sizeof(MeshTri) * u32(m->triCount));
        // Rigid models are not widened, unlike cell meshes.
        ConvertMeshFaces(tris, m->triCount, quads, m->quadCount, 0);
        gRigidModels[i] = m;
    }
}

// An animated model's faces name existing vertices and textures, its vertices fit the shared
// pool and its animation set's key frames lie inside the key-frame tables.
static const char* CheckAnimModel(const AnimModel* m, const AnimTri* tris, const AnimQuad* quads, int index)
{
    // Page values are still texture indices at this point, so the check has to come before the
    // loader converts the faces.
    for (int i = 0; i < m->triCount; i++) {
        const AnimTri& t = tris[i];
        if (t.verts[0] >= m->vertexCount || t.verts[1] >= m->vertexCount || t.verts[2] >= m->vertexCount)
            return "a triangle names a vertex that is not there";
        if (t.page >= gLevelTextureCount) return "a triangle names an unknown texture";
    }
    for (int i = 0; i < m->quadCount; i++) {
        const AnimQuad& q = quads[i];
        for (u16 v : q.verts)
            if (v >= m->vertexCount) return "a quad names a vertex that is not there";
        if (q.page >= gLevelTextureCount) return "a quad names an unknown texture";
    }
    if (!gLevelHeader || m->vertexCount > gLevelHeader->animVertexPoolSize || (m->vertexCount && !gAnimVertexPool))
        return "more vertices than the animated-vertex pool holds";
    // A model and its animation set share one index. A model beyond the last set is accepted and
    // simply has nothing to play.
    if (u32(index) < gLevelHeader->modelAnimSetCount && gModelAnimSets) {
        const ModelAnimSet* set = reinterpret_cast<const ModelAnimSet*>(gModelAnimSets) + index;
        if (u32(set->firstAnim) + set->animCount > gLevelHeader->modelAnimCount)
            return "its animation set lies outside the animation table";
        const ModelAnim* anims = reinterpret_cast<const ModelAnim*>(gModelAnims) + set->firstAnim;
        const ModelFrame* frames = reinterpret_cast<const ModelFrame*>(gModelFrames);
        for (int a = 0; a < set->animCount; a++) {
            if (anims[a].frameCount == 0)   // playing it would read a key frame it does not have
                return "an animation without key frames";
            if (u32(anims[a].firstFrame) + anims[a].frameCount > gLevelHeader->keyFrameCount)
                return "an animation lies outside the key-frame table";
            // Every key frame stores a full pose, so vertexCount vertices must be available from
            // its offset on. The sum is widened so that a large offset cannot wrap past the test.
            for (int f = 0; f < anims[a].frameCount; f++)
                if (u64(frames[anims[a].firstFrame + f].vertexOffset) + m->vertexCount >
                    gLevelHeader->keyFrameVertexCount)
                    return "a key frame lies outside the key-frame vertices";
        }
    }
    return nullptr;
}

// Each block is a header, triangles, quads and one 16-bit flag word per vertex. A block that does
// not fit ends the loading, while one that fails CheckAnimModel only leaves its slot null.
void ren_LoadAnimModels(u8* blocks, int count)
{
    for (AnimModel*& m : gAnimModels) m = nullptr;
    memset(gGlowVertices, 0, sizeof gGlowVertices);
    memset(gGlowSizes, 0, sizeof gGlowSizes);
    const u8* end = SectionEnd(blocks, gAnimModelBlocks, gAnimModelSectionSize);
    if (!end) {
        printf("ren_LoadAnimModels: model blocks outside the level's animated-model section\n");
        return;
    }
    ResolveTextures();   // the names are never overwritten, so resolving again is harmless
    if (count > ANIM_MODEL_TABLE_SIZE) count = ANIM_MODEL_TABLE_SIZE;
    u8* at = blocks;
    for (int i = 0; i < count; i++) {
        if (end - at < i64(sizeof(AnimModel))) {
            printf("ren_LoadAnimModels: model %d runs past its section; the rest are skipped\n", i);
            return;
        }
        AnimModel* m = reinterpret_cast<AnimModel*>(at);
        // The flag words are padded to an even number, so they fill a multiple of 4 bytes: five
        // vertices take up 12 bytes.
        u32 evenVerts = (u32(m->vertexCount) + 1) & ~1u;
        u64 size = sizeof(AnimModel) + sizeof(AnimTri) * u64(m->triCount) + sizeof(AnimQuad) * u64(m->quadCount) +
                   2 * u64(evenVerts);
        if (size > u64(end - at)) {
            printf("ren_LoadAnimModels: model %d runs past its section; the rest are skipped\n", i);
            return;
        }
        AnimTri* tris = reinterpret_cast<AnimTri*>(at + sizeof(AnimModel));
        AnimQuad* quads = reinterpret_cast<AnimQuad*>(at + sizeof(AnimModel) + sizeof(AnimTri) * m->triCount);
        u16* vertexFlags = reinterpret_cast<u16*>(reinterpret_cast<u8*>(quads) + sizeof(AnimQuad) * m->quadCount);
        at += size;
        if (const char* fault = CheckAnimModel(m, tris, quads, i)) {
            printf("ren_LoadAnimModels: model %d skipped (%s)\n", i, fault);
            continue;
        }
        m->radius = m->radius2 = HorizontalRadius(m->corner1[0], m->corner2[0], m->corner2[2], m->corner1[2]);
        m->tris = sizeof(AnimModel);
        m->quads = u32(sizeof(AnimModel) + sizeof(AnimTri) * m->triCount);
        m->vertexFlags = u32(m->quads + sizeof(AnimQuad) * m->quadCount);
        for (int k = 0; k < m->triCount; k++) {
            AnimTri& t = tris[k];
            const Sprite* r = sTextureSprites[t.page];
            // The sprite was fetched from page one line earlier; after this assignment the texture
            // index is gone.
            t.page = PageWord(r, t.blend);
            t.clut = 0;
            MapUv(t.uv0, r, 0), MapUv(t.uv1, r, 0), MapUv(t.uv2, r, 0);
        }
        for (int k = 0; k < m->quadCount; k++) {
            AnimQuad& q = quads[k];
            const Sprite* r = sTextureSprites[q.page];
            q.page = PageWord(r, q.blend);
            q.clut = 0;
            MapUv(q.uv0, r, 0), MapUv(q.uv1, r, 0), MapUv(q.uv2, r, 0), MapUv(q.uv3, r, 0);
        }
        // Glow vertices: the first four take the model's slots, further ones get none.
        int glows = 0;
        for (int k = 0; k < m->vertexCount; k++) {
            // Bits 8 to 10 give the glow size in steps of 64, so 3 means 192; zero means the
            // vertex does not glow.
            u32 size8 = (vertexFlags[k] >> 8) & 7;
            if (!size8 || glows >= GLOW_SLOTS) continue;
            // The address lies in the shared vertex pool, at 8 bytes per vertex, not in the
            // model's own block.
            gGlowVertices[i][glows] = gAnimVertexPool + 8 * k;
            gGlowSizes[i][glows] = i32(64 * size8);
            glows++;
        }
        m->glowCount = u16(glows);
        gAnimModels[i] = m;
    }
}

// vertexOffset counts vertices of 8 bytes each; it is widened before the multiplication so that
// the byte offset cannot overflow.
u8* ren_FrameVertices(const ModelFrame* frame)
{
    if (!frame || !gFrameVertices) return nullptr;
    return gFrameVertices + 8 * u64(frame->vertexOffset);
}

u16 ren_FindModel(const char* name)
{
    if (!name) return 0;
    int i = 0;
    for (; i < MODEL_TABLE_SIZE && gModelNames[i]; i++)
        if (strncmp(gModelNames[i], name, MODEL_NAME_SIZE) == 0) return gModelIds[i];
    // An unknown name gets the id stored beside the null that ends the name list, or 0 if the
    // table is full. Callers cannot tell this from a real match.
    return i < MODEL_TABLE_SIZE ? gModelIds[i] : 0;
}

// Reports no sets when the header or table is absent, which lets AnimSetAt do with a single range
// test.
static u32 AnimSetCount() { return gLevelHeader && gModelAnimSets ? gLevelHeader->modelAnimSetCount : 0; }

static const ModelAnimSet* AnimSetAt(int set)
{
    if (set < 0 || u32(set) >= AnimSetCount()) return nullptr;
    return reinterpret_cast<const ModelAnimSet*>(gModelAnimSets) + set;
}

// Returns 0 for an unknown name, which is also the index of the first set, whereas ren_FindAnim
// returns -1. The strlen test refuses long names that would match only because the comparison
// stops at the field's size.
int ren_FindAnimSet(const char* name)
{
    for (u32 i = 0; name && i < AnimSetCount(); i++)
        if (strncmp(AnimSetAt(int(i))->name, name, sizeof(ModelAnimSet::name)) == 0 && strlen(name) < 16) return int(i);
    return 0;
}

int ren_FindAnim(int set, const char* name)
{
    const ModelAnimSet* s = AnimSetAt(set);
    if (!s || !name || !gModelAnims) return -1;
    const ModelAnim* anims = reinterpret_cast<const ModelAnim*>(gModelAnims) + s->firstAnim;
    for (int a = 0; a < s->animCount; a++)
        if (strncmp(anims[a].name, name, sizeof(ModelAnim::name)) == 0 && strlen(name) < 18) return a;
    return -1;
}

// The animation of a model's set, or null when the model, set or index is not there.
static const ModelAnim* AnimOf(int model, int anim)
{
    // gAnimModels is tested because a model skipped at load has not had its key frames checked.
    if (model < 0 || model >= ANIM_MODEL_TABLE_SIZE || !gAnimModels[model]) return nullptr;
    const ModelAnimSet* s = AnimSetAt(model);
    if (!s || anim < 0 || anim >= s->animCount) return nullptr;
    return reinterpret_cast<const ModelAnim*>(gModelAnims) + s->firstAnim + anim;
}

// Does no range check: keyframe must be below the animation's frameCount.
static const ModelFrame& FrameAt(const ModelAnim* a, int keyframe)
{
    return reinterpret_cast<const ModelFrame*>(gModelFrames)[a->firstFrame + keyframe];
}

// The value works as a rate, not a time: multiplied by animSpeed and shifted by 4, it becomes the
// phase added per full step. A value of 16 at speed 256 adds 256, so the key frame lasts 16 steps.
// An index out of range uses key frame 0, which exists in every animation that passed the load
// check.
static i32 Duration(const ModelAnim* a, int keyframe)
{
    if (keyframe < 0 || keyframe >= a->frameCount) keyframe = 0;
    return FrameAt(a, keyframe).duration;
}

// Moves phase from 0 to 4096 between prevKeyframe and keyframe and goes on to the next pair when
// it is full. At the end of an animation it loops, follows the data's next animation, takes what
// the callback asked for, or stops the object.
static void AdvanceKeyframes(GameObject* o)
{
    ModelAnimState& st = o->visual.animated;
    u32 flags = o->flagsA;
    // Only the local copy loses the flag, so the animation resumes by itself once the timers, the
    // pause or the negative speed end.
    if (o->freezeTimer || o->holdTimer || gPauseWord || o->speed < 0) flags &= ~ofa_WALKING;
    // Dead objects lose 16 of fade per full step, even while their animation is held.
    if (!gPauseWord && (o->flagsA & ofa_DEAD) && o->fade) {
        i32 fade = o->fade - i32((i64(gFrameStep) * 16) >> 12);
        o->fade = i16(fade < 0 ? 0 : fade);
    }
    if (!(flags & ofa_WALKING)) return;
    // A missing animation (-1 or unknown) holds the one being played.
    if (!AnimOf(st.model, st.requestedAnim)) st.requestedAnim = st.playingAnim;
    const ModelAnim* a = AnimOf(st.model, st.requestedAnim);
    if (!a) return;
    i32 phase = st.phase, step = st.phaseStep;
    int current = st.keyframe, previous = st.prevKeyframe;
    if (st.requestedAnim != st.playingAnim) {
        st.playingAnim = st.requestedAnim;
        // A full phase makes the loop below run at once, so a new animation with several key
        // frames starts between key frames 0 and 1.
        phase = 4096;
        current = 0;
        previous = 1;
        step = (Duration(a, 0) * st.animSpeed) >> 4;
    } else
        phase += i32((i64(step) * gFrameStep) >> 12);
    a = AnimOf(st.model, st.playingAnim);
    // A long step can cross several key frames: phase 3900 plus 5000 passes two of them and leaves
    // 708.
    while (phase >= 4096) {
        previous = current < 0 ? 0 : current;
        phase -= 4096;
        current++;
        if (current < a->frameCount) {
            step = (Duration(a, current) * st.animSpeed) >> 4;
            continue;
        }
        // On stopping, current stays one past the last key frame, which makes the event below 0.
        if (a->next == MODEL_ANIM_STOP || (o->flagsA & ofa_DEAD)) {
            o->flagsA |= ofa_DEAD | ofa_REMOVED;
            break;
        }
        // When the same animation repeats, previous is still the last key frame, so the motion
        // runs from the last pose into the first.
        current = 0;
        i8 requested = st.requestedAnim;
        // o and st are used after the call, so the callback must leave the object alive. It may
        // set requestedAnim, but phase and key-frame values it writes to st are overwritten below.
        if (st.onAnimEnd) st.onAnimEnd(o);
        int changed = st.requestedAnim != requested;
        if (!changed && a->next != u16(u8(st.requestedAnim))) {
            st.requestedAnim = i8(a->next);
            changed = 1;
        }
        if (!AnimOf(st.model, st.requestedAnim))   // the callback or the data named nothing
            st.requestedAnim = st.playingAnim;
        if (changed) {
            // playingAnim still names the old animation; the next advancing call sees the
            // difference and starts the new one from its beginning.
            phase = 0;
            previous = 0;
            current = 1;
        }
        step = (Duration(AnimOf(st.model, st.requestedAnim), 0) * st.animSpeed) >> 4;
    }
    st.phase = i16(phase);
    st.phaseStep = i16(step);
    st.keyframe = i8(current);
    st.prevKeyframe = i8(previous);
    // The event is set on each advancing call, so it repeats for as long as its key frame is
    // current.
    st.event = current >= 0 && current < a->frameCount ? u8(FrameAt(a, current).event) : 0;
}

// Uses the set index for the points table too. On failure it returns null with a count of 0, so
// looping over count is valid either way.
const ModelPoint* ren_GetSetPoints(int set, int* count)
{
    *count = 0;
    if (!AnimSetAt(set) || !gModelSetPoints || !gModelPoints) return nullptr;
    const ModelSetPoints& p = gModelSetPoints[set];
    if (!p.pointCount || u32(p.firstPoint) + p.pointCount > u32(gModelPointCount)) return nullptr;
    *count = p.pointCount;
    return gModelPoints + p.firstPoint;
}

// Animation advances for objects out of view as well. When the list is full, the object is left
// out and does not get ofb_VISIBLE here.
void ren_UpdateModel(GameObject* object)
{
    if (!object) return;
    if (object->kind == okd_ANIMATED) AdvanceKeyframes(object);
    if ((object->kind == okd_RIGID || object->kind == okd_ANIMATED) && (object->flagsB & ofb_INVIEW) &&
        !(object->flagsA & ofa_NODRAW) && gModelListCount < MODEL_LIST_SIZE) {
        gModelList[gModelListCount++] = object;
        object->flagsB |= ofb_VISIBLE;
    }
}
