// render/model.h — model data of the level blob and the model runtime.
#pragma once

#include "foundation/types.h"

#include "render/anim.h"

struct GameObject;

// Eight-byte model point of the level: three model-space coordinates and a flag word
// (bit 0: a creature carries a bite sensor there).
struct ModelPoint {
    i16 x, y, z;
    i16 flags;
};
static_assert(sizeof(ModelPoint) == 8);

constexpr int MODEL_NAME_SIZE = 16;
constexpr int MODEL_TABLE_SIZE = 128;

// The level's rigid-model names (16 characters each, inside the blob) and their ids, filled by
// the level reader; a null name ends the list.
extern const char* gModelNames[MODEL_TABLE_SIZE + 1];
extern u16 gModelIds[MODEL_TABLE_SIZE];

// A model-animation set of the level blob (20 bytes).
struct ModelAnimSet {
    char name[16];
    u16 firstAnim;   // index into the ModelAnim records
    u16 animCount;
};
static_assert(sizeof(ModelAnimSet) == 20);

// A vertex of a cell-mesh or rigid-model face: coordinates, light-table index, one extra byte.
struct MeshVertex {
    i16 x, y, z;
    u8 light;
    u8 extra;
};

// Face flag bits (extra byte of vertex 1).
constexpr u8 mff_BLEND = 0x03;
constexpr u8 mff_ANIMATED = 0x04;
constexpr u8 mff_RIPPLE = 0x08;
constexpr u8 mff_WATERLIT = 0x10;

// A textured triangle (36 bytes): extra bytes are code (vertex 0), faceFlags (1), animTexture (2).
struct MeshTri {
    MeshVertex verts[3];
    u8 uv0[2];
    u16 clut;
    u8 uv1[2];
    u16 page;   // on disk the texture index; after loading the texture-page word
    u8 uv2[2];
    u16 shades;
};
static_assert(sizeof(MeshTri) == 36);

struct MeshQuad {
    MeshVertex verts[4];
    u8 uv0[2];
    u16 clut;
    u8 uv1[2];
    u16 page;
    u8 uv2[2];
    u16 unused42;
    u8 uv3[2];
    u16 shades;
};
static_assert(sizeof(MeshQuad) == 48);

// The address fields of the block headers hold, after loading, the byte offset of the list from
// the start of its block.
struct CellMesh {
    u8 triCount;
    u8 quadCount;
    i8 waterLevel;   // units of 256 above the cell; -128 = no water
    u8 unused;
    u32 tris;
    u32 quads;
};
static_assert(sizeof(CellMesh) == 12);

struct RigidModel {
    i16 triCount;
    i16 quadCount;
    u32 tris;
    u32 quads;
    i16 corner1[3];
    i16 radius;
    i16 corner2[3];
    i16 radius2;
    i16 objectRadius;
    i16 lightReach;
};
static_assert(sizeof(RigidModel) == 32);

struct AnimModel {
    u16 triCount;
    u16 quadCount;
    u16 vertexCount;
    u16 glowCount;
    u32 tris;
    u32 quads;
    u32 vertexFlags;
    i16 corner1[3];
    i16 radius;
    i16 corner2[3];
    i16 radius2;
    u8 unused36[4];
};
static_assert(sizeof(AnimModel) == 40);

struct AnimTri {
    u16 verts[3];
    u16 unused6;
    u8 lights[3];
    u8 code;
    u8 uv0[2];
    u16 clut;
    u8 uv1[2];
    u16 page;
    u8 uv2[2];
    u8 blend;
    u8 unused23;
};
static_assert(sizeof(AnimTri) == 24);

struct AnimQuad {
    u16 verts[4];
    u8 lights[4];
    u8 uv0[2];
    u16 clut;
    u8 uv1[2];
    u16 page;
    u8 uv2[2];
    u8 blend;
    u8 code;
    u8 uv3[2];
    u16 unused26;
};
static_assert(sizeof(AnimQuad) == 28);

struct ModelAnim {
    char name[18];
    u16 firstFrame;   // index into the ModelFrame table
    u8 frameCount;
    u8 unused21;
    u16 next;   // within the set; MODEL_ANIM_STOP = stop at the end
};
static_assert(sizeof(ModelAnim) == 24);
constexpr u16 MODEL_ANIM_STOP = 65535;

// vertexOffset stays an offset in vertices from gFrameVertices (ren_FrameVertices gives the address).
struct ModelFrame {
    u32 vertexOffset;
    u16 duration;
    u16 event;   // the animation event value while this frame shows (0 = none)
};
static_assert(sizeof(ModelFrame) == 8);

constexpr int CELL_MESH_TABLE_SIZE = 2048;
constexpr int ANIM_MODEL_TABLE_SIZE = 64;
constexpr int GLOW_SLOTS = 4;
constexpr int MODEL_LIST_SIZE = 64;

extern SpriteGroup gMeshTextures;
extern Sprite** gLevelTextureSprites;   // side table: the Sprite of each level texture
extern u32 gLevelTextureCount;
extern CellMesh* gCellMeshes[CELL_MESH_TABLE_SIZE];
extern RigidModel* gRigidModels[MODEL_TABLE_SIZE];
extern AnimModel* gAnimModels[ANIM_MODEL_TABLE_SIZE];
extern u8* gGlowVertices[ANIM_MODEL_TABLE_SIZE][GLOW_SLOTS];
extern i32 gGlowSizes[ANIM_MODEL_TABLE_SIZE][GLOW_SLOTS];
extern GameObject* gModelList[MODEL_LIST_SIZE];
extern int gModelListCount;

extern ModelPoint* gModelPoints;
extern int gModelPointCount;

// The points that an animation set names: its first point and count in the level's point list.
struct ModelSetPoints {
    u16 firstPoint;
    u16 pointCount;
};
extern ModelSetPoints* gModelSetPoints;   // one per animation set, or null when the level has none

u32* ren_SetTextureRects(u32* block);
Sprite* ren_FindTextureRect(const char* name);
void ren_LoadMeshes(u8* blocks, int cellMeshCount, int rigidModelCount);
void ren_LoadAnimModels(u8* blocks, int count);
u16 ren_FindModel(const char* name);
int ren_FindAnimSet(const char* name);
int ren_FindAnim(int set, const char* name);
void ren_UpdateModel(GameObject* object);
// The model points of an animation set and their number; null (count 0) when the set names none or
// names points beyond the level's list.
const ModelPoint* ren_GetSetPoints(int set, int* count);

// The key-frame vertices of a frame (8 bytes each), or null when the level has none.
u8* ren_FrameVertices(const ModelFrame* frame);
// Grows an opaque cell-mesh face by about 2 % about its centre (n = 3 or 4 vertices).
void ren_WidenFace(MeshVertex* verts, int n);
