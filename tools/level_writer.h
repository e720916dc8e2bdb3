// tools/level_writer.h — level blobs ("<member>.LEV") from a small description in code.
#pragma once

#include <string>
#include <vector>

#include "shell/levelblob.h"
#include "tools/archive_writer.h"
#include "world/ai.h"
#include "world/lifts.h"
#include "world/trigger.h"

struct LevelLightDesc {
    u32 type;
    i32 pos[3];
    u8 rgb[3];
    u16 outerRange, range;
    u32 intensity;
    u32 flickerSpeed = 0;
    i32 flickerDepth = 0;
    u8 glowRgb[3] = {};
    u16 glowSize = 0;
    u16 glowFlags = 0;   // 0x80 keeps the light off the terrain
};

struct CellPatchDesc {
    std::string name;
    std::vector<u32> cells;   // pairs: grid word index, value
};

struct ModelAnimDesc {
    std::string name;   // up to 17 characters
    u16 firstFrame;     // into keyFrames
    u8 frameCount;
    u16 next;   // within the set; 65535 = stop at the end
};

// A model point: model-space coordinates and flags (bit 0: a bite sensor sits there).
struct ModelPointDesc {
    i16 x, y, z;
    u16 flags;
};

struct ModelAnimSetDesc {
    std::string name;   // up to 15 characters; set i belongs to animated model i
    std::vector<ModelAnimDesc> anims;
    std::vector<ModelPointDesc> points = {};   // written in the optional last section
};

struct KeyFrameDesc {
    u32 vertexOffset;   // in vertices from the start of keyFrameVertices
    u16 duration;
    u16 event = 0;   // the animation event value while the frame shows
};

// An ambient sound of the level (a 56-byte record): the sound's name, where, its pause, pitch and
// volume (a negative base means the full volume).
struct SoundEmitterDesc {
    std::string sound;
    i32 pos[3];
    u16 delayBase = 0, delaySpread = 0;   // ms
    i16 pitchBase = 4096, pitchSpread = 0;
    i8 volumeBase = -1, volumeSpread = 0;
};

// An entry of the special-height list: a terrain cell, a value kept for its owner, and the height
// in units of 64 at which the cell stands while its special-height bit is set.
struct ObjectCellDesc {
    u32 cell;   // cz x columns + cx
    i16 value;
    i16 height;
};

struct LevelDesc {
    u16 rows = 0, columns = 0;
    std::vector<u32> grid;                 // rows x columns x 2 words
    std::vector<Bytes> cellMeshes;         // whole CellMesh blocks
    std::vector<Bytes> rigidModels;        // whole RigidModel blocks
    std::vector<std::string> modelNames;   // one per rigid model
    std::vector<std::string> textureNames;
    std::vector<LevelLightDesc> lights;
    std::vector<CreaturePlacement> creatures;
    std::vector<ObjectPlacement> objects;
    Bytes cellDetail;                   // the detail bytes (height patterns)
    std::vector<u32> cellDetailTypes;   // one entry per pattern: 7..11 = 16x16..1x1 bytes
    std::vector<Waypoint> waypoints;
    std::vector<ObjectCellDesc> objectCells;   // the special-height list
    std::vector<TriggerZone> zones;
    std::vector<LevelPath> platformPaths;
    std::vector<SoundEmitterDesc> emitters;
    std::vector<std::string> materials;   // up to 16
    std::vector<CellPatchDesc> patches;
    std::vector<Bytes> animModels;   // whole AnimModel blocks
    std::vector<ModelAnimSetDesc> animSets;
    std::vector<KeyFrameDesc> keyFrames;
    std::vector<i16> keyFrameVertices;   // x, y, z per vertex
    u16 animVertexPoolSize = 0;          // 0: the largest vertex count of animModels
};

// Where each section starts in the written blob (byte offsets), by section number 1..22, and
// the patch-cell count word.
struct LevelLayout {
    size_t section[23];
    size_t patchCellCountAt;
};

// A terrain cell word: base height in units of 512, height pattern, 1-based cell mesh, material.
u32 levw_CellWord(int base, int pattern, int mesh, int material);
// A cell mesh of one flat quad over the cell's square and one triangle, on texture 0.
Bytes levw_FlatCellMesh(i8 waterLevel);
// A cell of standing water: one quad at its surface, waterLevel units of 256 over the cell, on the
// level texture `texture`, lit by the water's pulsing colour and rippling.
Bytes levw_WaterCellMesh(i8 waterLevel, u16 texture);
// The index of a level texture by name, added at the end when the level lacks it.
u16 levw_TextureIndex(LevelDesc& level, const char* name);
// A copy of the cell mesh `top` with a stone wall (texture 1) hanging from each edge of its top
// whose neighbour stands lower: drops[side] units of 512 down, sides +x, -x, +z, -z.
Bytes levw_WalledCellMesh(const Bytes& top, const int drops[4]);
// Gives every cell that stands higher than a neighbour (by the first word's height) a walled copy
// of its mesh, in both words; cells alike share one.
void levw_WallRaisedCells(LevelDesc& level);
// A rigid model of one quad on texture 0, box +-half.
Bytes levw_BoxModel(i16 half);
CreaturePlacement levw_Creature(const char* key, const char* anim, i32 x, i32 y, i32 z, u8 group);
ObjectPlacement levw_Object(const char* key, int kind, i32 x, i32 y, i32 z, u8 group);
TriggerZone levw_Zone(const char* name, const i32 min[3], const i32 max[3]);
// A crate at (x, z), which the game rounds to the nearest cell corner; the cell below and left of
// that corner, where the crate stands, rises to the crate's top (1536) while it is there. `content`
// (or null) names what it holds.
ObjectPlacement levw_CellCrate(LevelDesc& level, const char* key, i32 x, i32 y, i32 z, const char* content);
Bytes levw_Build(const LevelDesc& level, LevelLayout* layout = nullptr);

// The flat-and-hilly map of the sample starting town.
LevelDesc levw_SampleTown(u16 rows, u16 columns);
// The small house interior beside the town (map 2 of region 1): no creatures, no patches, both
// entry points inside its 8 x 8 cells.
LevelDesc levw_SampleHouse();
