// shell/landscape.h — landscape set-up of a map: terrain grid, lights, materials and lighting presets.
#pragma once

#include "foundation/types.h"

constexpr int CELL_LIGHT_TABLE_SIZE = 256;   // 16 x 16 entries
constexpr int CELL_TYPES = 16;
constexpr int LIGHTING_PRESETS = 40;

struct PresetLight {
    u8 r, g, b;
    u8 column, row;
    u8 size;   // 0 adds nothing
};

struct LightingPreset {
    const char* name;   // null ends the table (a working row)
    u32 flags;
    PresetLight lights[4];
};

// Run-time material record of one of the level's 16 material names.
struct CellType {
    u32 flags;
    u32 stepHeight;
    i16 sounds[3];   // -1 when absent
};

// A water row: the set name, then the parameters; params[k] is byte k + 4 of the row (byte 9
// the wave speed, byte 15 the colour-pulse speed, bytes 8 amplitude, 12..14 and 16..18 colours).
struct WaterPreset {
    const char* name;   // null ends the table (a working row)
    u8 params[16];
};

struct SkyPreset {
    const char* name;    // null ends the table (a black sky)
    u32 colours[4][3];   // {top, horizon, bottom}, red in the low byte
};

struct Material {
    const char* name;   // null ends the table (a working row)
    u32 stepHeight;
    const char* sounds[3];   // footstep, landing, leaving; null = none
    u32 flags;               // 1 dynamic lights, 2 dust, 4 object update
};

extern i32 gMapColumns;
extern i32 gMapRows;
extern u32* gTerrainGrid;   // two words per cell, index (z x columns + x) x 2
extern u16 gCellLightTables[2][CELL_LIGHT_TABLE_SIZE][4];
extern u32 gLightingFlags;   // 1 glows and fire particles, 2 light caches
extern u32 gCenterLight[4];
extern const LightingPreset gLightingPresets[LIGHTING_PRESETS + 1];
extern CellType gCellTypes[CELL_TYPES];
extern CellType gWaterCellType;
extern const WaterPreset* gWaterPreset;
extern const WaterPreset gWaterPresets[];
extern const SkyPreset gSkyPresets[];
extern const Material gMaterials[];
// (n - 3) x 2048 for a view of n cells: 32 bits, as the largest view (24 cells and more) reaches 43,008.
extern i32 gViewRange;

// The grid cell of a world coordinate: cell c reaches from c x 2048 + 1024 to the next one.
inline i32 lev_CellOf(i32 v) { return i32((i64(v) - 1024) >> 11); }
inline bool lev_InGrid(i64 cx, i64 cz) { return cx >= 0 && cz >= 0 && cx < gMapColumns && cz < gMapRows; }
// The cell's index in the grid (its words are at index x 2), or -1 off the grid or without one.
inline i64 lev_CellIndex(i64 cx, i64 cz) { return gTerrainGrid && lev_InGrid(cx, cz) ? cz * gMapColumns + cx : -1; }
inline i64 lev_CellIndexAt(i32 x, i32 z) { return lev_CellIndex(lev_CellOf(x), lev_CellOf(z)); }

void lev_SetupLandscape();
void lev_AddLightsToTable(u16* table, const u8* lights, int count, int weight);
void lev_SetLightingPresets(const char* preset1, const char* preset2);
void lev_BlendLightingPresets(const char* presetA, const char* presetB, int slot, int factor);
void lev_SetSkyPreset(const char* name);
void lev_SetViewRange(int n);
