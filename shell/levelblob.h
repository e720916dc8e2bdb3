// shell/levelblob.h — the level blob of a map: header, sections, placements, entry points, cell patches.
#pragma once

#include <cstdio>

#include "foundation/types.h"

struct Waypoint;

constexpr int LEV_HEADER_SIZE = 72;
constexpr int LEV_ENTRY_POINTS = 24;
constexpr u32 LEV_NO_HEADING = 32768;
constexpr int LEV_CREATURE_PLACEMENT_SIZE = 76;
constexpr int LEV_OBJECT_PLACEMENT_SIZE = 96;
constexpr int LEV_CELL_PATCH_SIZE = 40;
constexpr int LEV_MATERIAL_NAMES = 16;
constexpr int LEV_MAX_RIGID_MODELS = 128;
constexpr int LEV_MAX_CELL_MESHES = 2048;
constexpr int LEV_MAX_ANIM_MODELS = 64;
constexpr int LEV_MAX_MARKERS = 64;

// The 72 bytes at the start of the blob.
struct LevelHeader {
    u8 unused0[16];
    u32 rigidModelCount;
    u16 meshBlockCount;   // cell meshes plus rigid models
    u16 unused22;
    u16 lightCount;
    u16 creatureCount;   // creature and NPC placements
    u16 objectCount;     // object placements
    u16 modelAnimCount;
    u16 keyFrameCount;
    u16 platformPathCount;
    u16 animVertexPoolSize;   // entries of 8 bytes
    u16 cellDetailCount;
    u16 textureNameCount;
    u16 waypointCount;
    u16 unused44;
    u16 animModelCount;
    u16 keyFrameVertexCount;
    u16 modelAnimSetCount;
    u16 soundEmitterCount;
    u16 objectCellCount;
    u16 triggerZoneCount;
    u16 cellPatchCount;
    u32 meshSectionSize;
    u32 animModelSectionSize;
    u32 textureNameSectionSize;
};

struct CreaturePlacement {
    char key[16];    // creature or NPC type key
    u8 priv[20];     // the created object's role area
    char anim[13];   // start animation name
    u8 group;        // 0 = every group
    u8 unused50[2];
    i32 pos[3];
    u32 flags;   // plc_ bits
    u16 pitch;   // stored + 1024
    u16 heading;
    u16 roll;
    u16 waypoint;   // 0xFFFF = none
};

struct ObjectPlacement {
    char key[16];    // object type key
    u8 priv[32];     // the object's role area (bytes 16..47)
    u8 params[24];   // bytes 48..71, by kind
    i32 pos[3];
    u32 flags;   // bits 0..3 kind, plc_ bits
    u16 rot[3];
    u8 unused94;
    u8 group;
};

// Placement flag bits.
constexpr u32 plc_MESH = 0x100;   // creature: with plc_MESHCREATURE made by crt_CreateMeshCreature
constexpr u32 plc_MESHCREATURE = 0x200;
constexpr u32 plc_HIDDEN = 0x800;
constexpr u32 plc_BYKEY = 0x10;          // object: always spawned by its type key
constexpr u32 plc_FIXEDHEIGHT = 0x400;   // bridge segment with fixed height
constexpr u32 plc_KIND = 0xF;

// Object placement kinds.
constexpr int pkd_CRATE = 1;
constexpr int pkd_DOOR = 2;
constexpr int pkd_ENTRY = 3;
constexpr int pkd_BRIDGE = 4;
constexpr int pkd_SMOKE = 5;
constexpr int pkd_TRAP = 6;
constexpr int pkd_SWITCH = 7;
constexpr int pkd_KEYLOCK = 8;   // bytes 48.. the name of the lock's target
constexpr int pkd_TELEPORTER = 9;
constexpr int pkd_PLATFORM = 10;
constexpr int pkd_MARKER = 11;
constexpr int pkd_RESPAWN = 12;

struct CellPatch {
    char name[32];
    u32 count;   // patch cells
    u32 start;   // first patch cell, in 4-byte units within the patch-cell area
};

struct EntryPoint {
    i32 x, y, z;
    u32 heading;   // LEV_NO_HEADING = none
};

static_assert(sizeof(LevelHeader) == LEV_HEADER_SIZE);
static_assert(offsetof(LevelHeader, rigidModelCount) == 16 && offsetof(LevelHeader, lightCount) == 24);
static_assert(offsetof(LevelHeader, animModelCount) == 46 && offsetof(LevelHeader, cellPatchCount) == 58);
static_assert(offsetof(LevelHeader, meshSectionSize) == 60 && offsetof(LevelHeader, textureNameSectionSize) == 68);
static_assert(sizeof(CreaturePlacement) == LEV_CREATURE_PLACEMENT_SIZE);
static_assert(offsetof(CreaturePlacement, anim) == 36 && offsetof(CreaturePlacement, group) == 49);
static_assert(offsetof(CreaturePlacement, pos) == 52 && offsetof(CreaturePlacement, flags) == 64);
static_assert(offsetof(CreaturePlacement, pitch) == 68 && offsetof(CreaturePlacement, waypoint) == 74);
static_assert(sizeof(ObjectPlacement) == LEV_OBJECT_PLACEMENT_SIZE);
static_assert(offsetof(ObjectPlacement, params) == 48 && offsetof(ObjectPlacement, pos) == 72);
static_assert(offsetof(ObjectPlacement, flags) == 84 && offsetof(ObjectPlacement, rot) == 88);
static_assert(offsetof(ObjectPlacement, group) == 95);
static_assert(sizeof(CellPatch) == LEV_CELL_PATCH_SIZE);

// The blob and its sections; valid until lev_FreeBlob (gTriggerZones and gTriggerZoneCount of
// world/trigger.h are set here too). Every section starts 4-byte aligned inside
// the block; addresses that the file format keeps in 32-bit fields stay offsets or indices.
extern u8* gLevelBlob;   // null: the map has no blob
extern LevelHeader* gLevelHeader;
extern u16 gLevelMapRows;
extern u16 gLevelMapColumns;
extern u8* gMeshBlocks;   // mesh section: cell meshes, then rigid models
extern u32 gMeshSectionSize;
extern u8* gAnimModelBlocks;
extern u32 gAnimModelSectionSize;
extern u8* gFrameVertices;        // 8 bytes per key-frame vertex
extern char* gModelNameSection;   // 16 characters per rigid model
extern u32* gLevelGrid;           // two words per cell, index (z * columns + x) * 2
extern u8* gLevelLights;          // 48 bytes each
extern CreaturePlacement* gCreaturePlacements;
extern ObjectPlacement* gObjectPlacements;
extern u8* gModelAnimSets;   // 20 bytes each
extern u8* gModelAnims;      // 24 bytes each
extern u8* gModelFrames;     // 8 bytes each
extern u8* gCellDetailData;
extern u32 gCellDetailSize;
extern u32* gCellDetailEntries;   // {u32 type, u32 detail: its offset in gCellDetailData once set up}
extern u8* gLevelTextures;        // texture-name section
extern Waypoint* gWaypoints;
extern u32 gWaypointCount;
extern u8* gSoundEmitterRecords;   // 56 bytes each
extern u32* gObjectCellEntries;    // two words each
extern char* gMaterialNames;       // 16 names of 16 characters
extern u8* gPlatformPaths;         // 128 bytes each
extern CellPatch* gCellPatches;
extern u32 gCellPatchCellCount;
extern u32* gCellPatchCells;   // {u32 grid word index, u32 value}
extern u8* gAnimVertexPool;    // pool block "AVTXPOOL", 8 bytes per entry

extern EntryPoint gEntryPoints[LEV_ENTRY_POINTS];
extern const ObjectPlacement* gMarkerPlacements[LEV_MAX_MARKERS];   // kind-11 placements
extern int gMarkerPlacementCount;

// Reads the member whole, closes the file, sets the sections. 1 read, 0 no blob (a bad blob gives a
// one-line message on standard output and leaves no blob).
int lev_ReadBlob(FILE* file, u32 size);
void lev_FreeBlob();
void lev_SpawnCreatures(u8 group);
void lev_SpawnObjects(u8 group);
void lev_ApplyCellPatch(const char* name);
// One entry of a patch ({grid word index, value}, the index inside the grid): both words of the
// cell keep their low 4 bits and take the rest from the value.
void lev_ApplyPatchCell(const u32 cell[2]);
// The placement's instance name (its name area, bytes 16..47), or null when the area holds no
// terminated, non-empty name.
const char* lev_GetInstanceName(const ObjectPlacement* p);
