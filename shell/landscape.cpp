// shell/landscape.cpp — the landscape set-up of a loaded map: grid, lights, emitters, materials,
// water, lighting presets, sky and view range.
#include "shell/landscape.h"

#include <cstring>

#include "audio/ambient.h"
#include "audio/sound.h"
#include "foundation/bytes.h"
#include "foundation/maths.h"
#include "foundation/units.h"
#include "render/light.h"
#include "render/terrain.h"
#include "shell/app.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "shell/mapchange.h"

// Turns the sections of a loaded level blob into the state that the game runs on, and sets
// lighting, sky and view range on request. lev_SetupLandscape needs the blob pointers that
// lev_ReadBlob leaves behind, so it runs after a successful read; it takes over the grid, then
// builds lights, emitters, material records, detail offsets and water tables. The lighting calls
// work apart from the blob: they paint named presets into two 16 x 16 light tables and then
// refresh the centre light. Name lookups walk a table to its null-named last row and use that row
// as the default.
i32 gMapColumns;
i32 gMapRows;
// Points into the level blob and owns nothing. Null means no terrain, and lev_CellIndex then
// answers -1 for each cell.
u32* gTerrainGrid;
// Indexed by slot, then row x 16 + column, then colour. Red, green and blue stay within 0..4096;
// the painting code never writes the fourth value, so it keeps the 0 of the last clearing.
u16 gCellLightTables[2][CELL_LIGHT_TABLE_SIZE][4];
u32 gLightingFlags;
// Copies of one entry from each light table, two words per slot. They go stale if a table is
// painted without UpdateCenterLight.
u32 gCenterLight[4];
CellType gCellTypes[CELL_TYPES];
CellType gWaterCellType;
const WaterPreset* gWaterPreset;
i32 gViewRange;

// Each light is red, green, blue, column, row, size, and an empty {} has size 0 and adds nothing.
// A new preset goes before the null row, where lookups stop, and needs LIGHTING_PRESETS raised
// with it, because the array has exactly one row more than that.
const LightingPreset gLightingPresets[LIGHTING_PRESETS + 1] = {
    { "DREAMERNIGHT",
      7,
      { { 13, 11, 37, 5, 2, 11 }, { 16, 13, 2, 2, 11, 9 }, { 7, 8, 13, 0, 0, 2 }, { 12, 8, 31, 0, 8, 2 } } },
    { "SUNNY", 0, { { 25, 25, 25, 10, 8, 24 }, { 16, 19, 10, 2, 9, 19 }, {}, {} } },
    { "MOONSHADE", 7, { { 5, 5, 9, 0, 0, 26 }, { 13, 13, 3, 3, 5, 8 }, {}, {} } },
    { "DARKHIVE", 7, { { 6, 17, 7, 4, 11, 11 }, { 16, 12, 16, 5, 2, 8 }, { 5, 4, 3, 0, 0, 32 }, {} } },
    { "OLDHIVE",
      7,
      { { 54, 46, 38, 10, 11, 8 }, { 30, 34, 44, 7, 3, 9 }, { 26, 26, 26, 15, 14, 8 }, { 26, 28, 28, 0, 8, 2 } } },
    { "FVILL_IN",
      7,
      { { 21, 57, 46, 6, 8, 7 }, { 46, 33, 31, 6, 0, 13 }, { 19, 19, 19, 0, 0, 4 }, { 36, 34, 25, 0, 8, 2 } } },
    { "FTOWN_IN",
      7,
      { { 23, 19, 35, 4, 9, 11 }, { 64, 41, 5, 4, 4, 10 }, { 26, 19, 9, 0, 8, 2 }, { 8, 7, 13, 0, 0, 2 } } },
    { "FVILL_OUT",
      0,
      { { 35, 86, 73, 4, 12, 14 }, { 25, 17, 14, 6, 2, 12 }, { 35, 35, 29, 0, 8, 2 }, { 40, 48, 64, 0, 0, 2 } } },
    { "FTOWN_OUT",
      7,
      { { 32, 21, 13, 4, 2, 9 }, { 12, 8, 23, 6, 11, 11 }, { 20, 18, 16, 0, 8, 2 }, { 14, 16, 32, 0, 0, 4 } } },
    { "ST_MINE",
      7,
      { { 29, 16, 0, 9, 10, 14 }, { 13, 19, 29, 8, 2, 5 }, { 29, 18, 12, 0, 3, 11 }, { 19, 13, 16, 0, 8, 2 } } },
    { "ST_CRYPT",
      7,
      { { 1, 33, 29, 8, 6, 8 }, { 30, 24, 6, 8, 13, 13 }, { 12, 11, 12, 0, 0, 7 }, { 24, 17, 17, 0, 8, 2 } } },
    { "DEADMOON",
      7,
      { { 25, 11, 5, 5, 15, 11 }, { 18, 19, 43, 7, 5, 13 }, { 17, 15, 16, 0, 8, 14 }, { 26, 18, 20, 15, 15, 3 } } },
    { "DUSKRED", 7, { { 11, 7, 13, 0, 0, 26 }, { 13, 13, 3, 3, 5, 8 }, {}, {} } },
    { "DUSKRED2", 7, { { 34, 12, 2, 0, 4, 16 }, { 35, 4, 74, 11, 11, 16 }, {}, {} } },
    { "DAWNBLUE",
      7,
      { { 14, 9, 22, 7, 8, 8 }, { 56, 39, 27, 7, 1, 14 }, { 12, 16, 31, 0, 0, 15 }, { 20, 20, 30, 0, 8, 2 } } },
    { "WOODLIGHT", 1, { { 10, 2, 194, 4, 7, 14 }, { 35, 26, 22, 5, 3, 10 }, { 14, 15, 14, 0, 7, 24 }, {} } },
    { "FOREST_HIGH_NOON", 0, { { 10, 2, 194, 4, 7, 14 }, { 35, 26, 22, 5, 3, 14 }, { 14, 15, 14, 0, 7, 21 }, {} } },
    { "CANYONCAVE",
      7,
      { { 17, 24, 49, 8, 10, 10 }, { 13, 14, 14, 8, 3, 10 }, { 19, 20, 22, 1, 8, 17 }, { 10, 11, 10, 0, 0, 2 } } },
    { "CANYONCAVEBABE", 7, { { 0, 13, 17, 6, 12, 8 }, { 13, 11, 9, 6, 5, 10 }, { 29, 24, 12, 0, 9, 14 }, {} } },
    { "CN_HIGH_NOON",
      0,
      { { 46, 49, 42, 2, 3, 14 }, { 49, 48, 36, 3, 8, 14 }, { 18, 10, 10, 11, 15, 14 }, { 10, 13, 24, 9, 9, 9 } } },
    { "CN_MINE_DUNGEON",
      7,
      { { 41, 23, 1, 6, 5, 9 }, { 4, 12, 26, 7, 12, 14 }, { 18, 13, 12, 3, 14, 19 }, { 15, 17, 15, 0, 4, 11 } } },
    { "TW_INNER",
      7,
      { { 11, 8, 10, 9, 6, 22 }, { 15, 13, 19, 7, 7, 17 }, { 13, 9, 9, 0, 1, 8 }, { 17, 17, 17, 0, 8, 2 } } },
    { "TW_INNER_RITUAL",
      7,
      { { 11, 0, 6, 9, 6, 22 }, { 13, 14, 12, 14, 15, 5 }, { 13, 17, 1, 11, 10, 7 }, { 8, 4, 0, 0, 8, 3 } } },
    { "TW_INNER_SECRET", 7, { { 1, 1, 4, 7, 13, 14 }, { 3, 2, 0, 9, 8, 32 }, {}, {} } },
    { "TW_DUNGEON",
      7,
      { { 0, 10, 8, 14, 3, 15 }, { 12, 12, 9, 5, 14, 22 }, { 0, 5, 10, 8, 12, 11 }, { 12, 12, 0, 0, 11, 11 } } },
    { "VC_OUTER",
      1,
      { { 56, 22, 8, 12, 9, 17 }, { 104, 3, 0, 7, 3, 13 }, { 27, 27, 27, 0, 8, 18 }, { 22, 20, 19, 3, 15, 9 } } },
    { "VC_VILLAGE",
      1,
      { { 25, 25, 25, 14, 0, 10 }, { 38, 31, 32, 4, 4, 11 }, { 31, 29, 26, 4, 12, 11 }, { 21, 18, 18, 0, 9, 6 } } },
    { "VC_SHOOTER",
      1,
      { { 151, 25, 5, 7, 3, 10 }, { 49, 23, 54, 3, 12, 8 }, { 54, 34, 11, 15, 0, 3 }, { 60, 60, 60, 0, 8, 2 } } },
    { "DREAMER_IN_DAY", 7, { { 66, 58, 67, 10, 7, 14 }, { 30, 26, 25, 0, 10, 20 }, {}, {} } },
    { "DREAMER_IN_NIGHT", 7, { { 10, 3, 18, 10, 7, 6 }, { 17, 14, 18, 0, 10, 20 }, {}, {} } },
    { "DREAMER_CELLAR",
      7,
      { { 39, 29, 5, 8, 2, 9 }, { 25, 32, 24, 6, 11, 8 }, { 31, 26, 14, 0, 8, 2 }, { 18, 18, 18, 0, 0, 8 } } },
    { "INNER_ST_DAY", 3, { { 25, 20, 0, 6, 6, 13 }, { 16, 15, 14, 6, 0, 14 }, { 48, 19, 37, 0, 7, 17 }, {} } },
    { "OUTER_ST_NIGHT",
      7,
      { { 9, 16, 38, 10, 14, 17 }, { 62, 14, 5, 5, 7, 11 }, { 20, 7, 24, 12, 1, 15 }, { 79, 19, 13, 14, 10, 8 } } },
    { "OUTER_ST_DAY", 1, { { 50, 16, 16, 13, 13, 18 }, { 24, 38, 44, 4, 5, 16 }, { 0, 18, 1, 3, 2, 15 }, {} } },
    { "OR_DAY", 0, { { 64, 50, 31, 1, 8, 18 }, { 99, 115, 84, 13, 11, 14 }, {}, {} } },
    { "IR_DAY",
      7,
      { { 0, 52, 39, 6, 12, 5 }, { 20, 16, 9, 6, 2, 13 }, { 4, 4, 5, 15, 2, 32 }, { 19, 16, 16, 0, 8, 2 } } },
    { "OR_NIGHT", 7, { { 5, 5, 10, 0, 14, 17 }, { 13, 12, 3, 14, 7, 14 }, { 0, 19, 30, 7, 1, 9 }, {} } },
    { "VC_DUNGEON",
      7,
      { { 8, 12, 7, 6, 9, 11 }, { 16, 15, 1, 11, 6, 8 }, { 18, 18, 18, 5, 0, 16 }, { 24, 24, 24, 0, 8, 3 } } },
    { "RUINS_INNER",
      7,
      { { 1, 14, 11, 6, 11, 10 }, { 14, 10, 8, 8, 1, 17 }, { 4, 4, 3, 0, 0, 2 }, { 12, 11, 10, 0, 8, 2 } } },
    { "ENDFIGHT",
      7,
      { { 13, 14, 23, 5, 2, 20 }, { 9, 8, 28, 1, 10, 15 }, { 0, 0, 14, 14, 1, 15 }, { 12, 8, 31, 0, 8, 2 } } },
    // A name not in the table gets this row: full light everywhere.
    { nullptr, 0, { { 75, 75, 75, 0, 0, 64 }, {}, {}, {} } },
};
// Names are compared whole, so SAND_DRY and SAND_DRY_HEAD_40 do not get in each other's way and
// the order is free, except that the null row must stay last. Sounds are names here and become
// bank indices in FillCellType.
const Material gMaterials[] = {
    { "VOID", 102400, { nullptr, nullptr, nullptr }, 0 },
    { "DIRT", 102400, { "DIRT1", "DIRT1", nullptr }, 3 },
    { "GRASS", 102400, { "GRASS1", "GRASS1", nullptr }, 3 },
    { "WOOD", 102400, { "WOOD1", "WOOD1", nullptr }, 1 },
    { "METAL", 102400, { "METAL1", "METAL1", nullptr }, 1 },
    { "SAND_DRY", 102400, { "SAND_DRY1", "SAND_DRY1", nullptr }, 3 },
    { "SAND_WET", 102400, { "SAND_WET1", "SAND_WET1", nullptr }, 3 },
    { "CARPET", 102400, { "CARPET1", "CARPET1", nullptr }, 1 },
    { "STONE", 102400, { "STONE1", "STONE1", nullptr }, 1 },
    { "BASALT", 102400, { "STONE1", "STONE1", nullptr }, 3 },
    { "MARBLE", 102400, { "MARBLE1", "MARBLE1", nullptr }, 5 },
    { "WATER", 102400, { "WATER1", "WATER_HIT", "WATER_OUT" }, 1 },
    { "SNOW", 102400, { "SNOW1", "SNOW1", nullptr }, 3 },
    { "GOLD", 102400, { "GOLD1", "GOLD1", nullptr }, 1 },
    { "SLIME", 102400, { "SLIME1", "SLIME1", nullptr }, 3 },
    { "ICE", 102400, { "ICE1", "ICE1", nullptr }, 5 },
    { "SAND_DRY_HEAD_40", 819, { "SAND_DRY1", "SAND_DRY1", nullptr }, 3 },
    { "SAND_DRY_HEAD_80", 1638, { "SAND_DRY1", "SAND_DRY1", nullptr }, 3 },
    { "SAND_DRY_HEAD_120", 2457, { "SAND_DRY1", "SAND_DRY1", nullptr }, 3 },
    { "STONE_HEAD_40", 819, { "STONE1", "STONE1", nullptr }, 1 },
    { "STONE_HEAD_80", 1638, { "STONE1", "STONE1", nullptr }, 1 },
    { "STONE_HEAD_120", 2457, { "STONE1", "STONE1", nullptr }, 1 },
    { "WOOD_HEAD_40", 819, { "WOOD1", "WOOD1", nullptr }, 1 },
    { "WOOD_HEAD_80", 1638, { "WOOD1", "WOOD1", nullptr }, 1 },
    { "WOOD_HEAD_120", 2457, { "WOOD1", "WOOD1", nullptr }, 1 },
    { "MARBLE_HEAD_40", 819, { "MARBLE1", "MARBLE1", nullptr }, 5 },
    { "MARBLE_HEAD_80", 1638, { "MARBLE1", "MARBLE1", nullptr }, 5 },
    { "MARBLE_HEAD_120", 2457, { "MARBLE1", "MARBLE1", nullptr }, 5 },
    { "GRASS_HEAD_40", 819, { "GRASS1", "GRASS1", nullptr }, 1 },
    { "GRASS_HEAD_80", 1638, { "GRASS1", "GRASS1", nullptr }, 1 },
    { "GRASS_HEAD_120", 2457, { "GRASS1", "GRASS1", nullptr }, 1 },
    // A material name not in the table gets this row.
    { nullptr, 102400, { nullptr, nullptr, nullptr }, 1 },
};

// The name is compared with the set name of the current map. BuildWater uses params[4] for the
// wave table and params[8..10] and params[12..14] for the two colours.
const WaterPreset gWaterPresets[] = {
    { "VULCANO", { 0x60, 0x40, 0x20, 0x01, 0x23, 0x20, 0x03, 0x00, 0x80, 0x80, 0x80, 0xa0, 0x60, 0x60, 0x60, 0x00 } },
    { "DREAMER", { 0x60, 0x60, 0x60, 0x01, 0x23, 0x20, 0x03, 0x00, 0x80, 0x80, 0x80, 0xa0, 0x60, 0x60, 0x60, 0x00 } },
    { "STEAM_AB", { 0x60, 0x60, 0x60, 0x01, 0x23, 0x40, 0x03, 0x00, 0x80, 0x80, 0x80, 0x30, 0x30, 0x30, 0x30, 0x01 } },
    { "STEAM_CD", { 0x60, 0x60, 0x60, 0x01, 0x23, 0x40, 0x03, 0x00, 0x80, 0x80, 0x80, 0x30, 0x30, 0x30, 0x30, 0x01 } },
    { "THEHIVE", { 0x60, 0x60, 0x60, 0x01, 0x23, 0x40, 0x03, 0x00, 0x80, 0x80, 0x80, 0x30, 0x30, 0x30, 0x30, 0x01 } },
    { "THEHIVE2", { 0x60, 0x60, 0x60, 0x01, 0x23, 0x40, 0x03, 0x00, 0x80, 0x80, 0x80, 0x30, 0x30, 0x30, 0x30, 0x01 } },
    { "RUINS_OU", { 0x60, 0x60, 0x60, 0x01, 0x23, 0x40, 0x03, 0x00, 0xff, 0xff, 0xff, 0x00, 0xff, 0xff, 0xff, 0x00 } },
    { "TOWER_BS", { 0x60, 0x60, 0x60, 0x01, 0x23, 0x40, 0x03, 0x00, 0xff, 0xff, 0xff, 0x00, 0xff, 0xff, 0xff, 0x01 } },
    { "VS_VILL", { 0x40, 0x40, 0x80, 0x01, 0x37, 0x40, 0x03, 0x00, 0xff, 0xff, 0xff, 0x00, 0xff, 0xff, 0xff, 0x01 } },
    // Every other set.
    { nullptr, { 0x40, 0x40, 0x80, 0x01, 0x37, 0x40, 0x03, 0x00, 0xff, 0xff, 0xff, 0x00, 0xff, 0xff, 0xff, 0x00 } },
};

// Four {top, horizon, bottom} triples per sky, 0xBBGGRR.
#define SKY_SAME(top, horizon, bottom)                                                                                 \
    {                                                                                                                  \
        { top, horizon, bottom }, { top, horizon, bottom }, { top, horizon, bottom }, { top, horizon, bottom }         \
    }
// Red sits in the low byte: the first BLUE_SKY horizon, 0xF0C080, is red 0x80, green 0xC0, blue
// 0xF0. Each triple fills two neighbouring rows of gSkyColours.
const SkyPreset gSkyPresets[] = {
    { "WHITE", SKY_SAME(0xFFFFFF, 0xFFFFFF, 0xFFFFFF) },
    { "GREY", SKY_SAME(0x707070, 0x909090, 0x606060) },
    { "GREEN", SKY_SAME(0x204020, 0x407040, 0x203020) },
    { "FOREST_FOG", SKY_SAME(0x808878, 0xA0A898, 0x707868) },
    { "FOREST_GREEN", SKY_SAME(0x305030, 0x508050, 0x284028) },
    { "FOREST_EVENING",
      { { 0x402030, 0x4070C0, 0x302020 },
        { 0x402838, 0x4878C8, 0x302020 },
        { 0x503040, 0x5080D0, 0x302828 },
        { 0x402838, 0x4878C8, 0x302020 } } },
    { "BLUE_SKY",
      { { 0xC06020, 0xF0C080, 0xA08060 },
        { 0xC86828, 0xF0C888, 0xA08060 },
        { 0xD07030, 0xF8D090, 0xA88868 },
        { 0xC86828, 0xF0C888, 0xA08060 } } },
    { "LAVA_FOG", SKY_SAME(0x101850, 0x2040A0, 0x101030) },
    { "RUINS_CYAN", SKY_SAME(0x606020, 0xA0A040, 0x404010) },
    { "VC_BACK", SKY_SAME(0x181830, 0x303060, 0x101018) },
    { "CANYON_BACK", SKY_SAME(0x4070A0, 0x80B0E0, 0x406080) },
    { nullptr, SKY_SAME(0, 0, 0) },
};
#undef SKY_SAME

// Never returns null: an unknown or null name runs on to the closing row, which callers can paint
// like any other.
static const LightingPreset* FindPreset(const char* name)
{
    const LightingPreset* row = gLightingPresets;
    for (; row->name; row++)
        if (name && strcmp(row->name, name) == 0) break;
    return row;
}

// The row of a 16-character material name (not always terminated in the blob).
static const Material* FindMaterial(const char* name, size_t size)
{
    // The length test comes first, so that a row name as long as the field matches without reading
    // the byte behind it. "SAND_DRY_HEAD_40" fills all 16 bytes and has no terminator; a shorter
    // name must be followed by a zero.
    const Material* row = gMaterials;
    for (; row->name; row++)
        if (strlen(row->name) <= size && strncmp(row->name, name, size) == 0 &&
            (strlen(row->name) == size || name[strlen(row->name)] == 0))
            break;
    return row;
}

// Looks the sound names up once per map, so that later users need no string compare. The sound
// bank has to be in place by then, as the indices refer to it.
static void FillCellType(CellType* t, const Material* row)
{
    t->flags = row->flags;
    t->stepHeight = row->stepHeight;
    for (int k = 0; k < 3; k++) t->sounds[k] = i16(row->sounds[k] ? snd_FindSound(row->sounds[k]) : -1);
}

// Rebuilds the level's lights from the 48-byte records of the blob, reading field by field at
// fixed offsets.
static void CreateLevelLights()
{
    lgt_Init();
    for (u32 i = 0; i < gLevelHeader->lightCount; i++) {
        const u8* r = gLevelLights + 48 * i;
        i32 pos[3] = { i32(byt_Get32(r + 12)), i32(byt_Get32(r + 16)), i32(byt_Get32(r + 20)) };
        // The arguments do not follow the record order: position from bytes 12..23, then the word
        // at 40, the halfwords at 38 and 36, and the low byte of the first word.
        Light* light = lgt_Create(pos, int(byt_Get32(r + 40)), byt_Get16(r + 38), byt_Get16(r + 36), u8(byt_Get32(r)));
        // A record that gets no light is passed over, and the ones after it are still tried.
        if (!light) continue;
        lgt_SetColor(light, r[24], r[25], r[26], r[28], r[29], r[30]);
        i32 depth = i32(byt_Get32(r + 8));
        lgt_SetFlicker(light, u16(byt_Get32(r + 4)), i16(depth));
        // A flicker depth of 4096 makes the light start with no intensity at all.
        if (depth == 4096) light->intensity = 0;
        // One halfword of the record serves two fields: lgf_NOTERRAIN moves to the light's own
        // flags, where it is added to those already set, and the other bits stay as glow flags.
        u16 glowFlags = byt_Get16(r + 46);
        light->flags = u16(light->flags | (glowFlags & lgf_NOTERRAIN));
        light->glowFlags = u16(glowFlags & ~lgf_NOTERRAIN);
        light->glowSize = byt_Get16(r + 44);
        memcpy(light->glowColour, r + 32, 3);
    }
}

// The hearing distance of a bank entry (the u32 at byte 48 of its 56-byte record).
static i32 SoundReach(int index)
{
    // An unknown sound (-1) or a missing bank gives 0, so its emitter ends up with range 0.
    if (index < 0 || index >= gSoundCount || !gSoundTable) return 0;
    return i32(byt_Get32(reinterpret_cast<const u8*>(gSoundTable) + 56 * index + 48));
}

// Replaces all emitters with those of the blob's 56-byte records. The old ones go first, or the
// previous map's sounds would play on.
static void CreateEmitters()
{
    snd_RemoveAllEmitters();
    for (u32 i = 0; i < gLevelHeader->soundEmitterCount; i++) {
        const u8* r = gSoundEmitterRecords + 56 * i;
        SoundEmitter* e = snd_AddEmitter();
        // Unlike the lights, the first refusal ends the loop, and the remaining records get no
        // emitter.
        if (!e) break;
        char name[33];
        memcpy(name, r, 32);
        // The copy carries its own terminator, so the lookup stops even if a name uses all 32
        // bytes.
        name[32] = 0;
        for (int k = 0; k < 3; k++) e->position[k] = i32(byt_Get32(r + 32 + 4 * k));
        int sound = snd_FindSound(name);
        e->sound = i16(sound);
        e->delayBase = byt_Get16(r + 44);
        e->delaySpread = byt_Get16(r + 46);
        e->pitchBase = i16(byt_Get16(r + 48));
        e->pitchSpread = i16(byt_Get16(r + 50));
        // Any negative volume becomes exactly -1: the byte 0xF0, -16 as a signed value, is stored
        // as -1.
        e->volumeBase = i8(r[52]) < 0 ? i8(-1) : i8(r[52]);
        e->volumeSpread = i8(r[53]);
        // Half the sound's hearing distance, for example 4096 for a bank value of 8192.
        e->range = SoundReach(sound) / 2;
    }
}

// Picks the water row by the set name of the current map and derives the wave table and both
// colours from it. Without a map entry the closing row is used.
static void BuildWater()
{
    const WaterPreset* row = gWaterPresets;
    const char* set = gCurrentMapEntry ? gCurrentMapEntry->setName : nullptr;
    for (; row->name; row++)
        if (set && strcmp(row->name, set) == 0) break;
    gWaterPreset = row;
    // Read as a signed byte: 0x23 is 35 and 0x37 is 55.
    i32 amplitude = i8(row->params[4]);
    for (int i = 0; i < 64; i++) {
        // Steps of 64 spread one full turn of 4096 over the 64 entries. The height grows with the
        // screen width: if the sine peaks at 4096, amplitude 35 peaks at 3 for 640 pixels and at 7
        // for 1280. The table keeps the width it was built with until the next map set-up.
        i64 w = i64(ang_Sin(i * 64)) * amplitude * gScreenWidth;
        gWaveTable[i] = i8(w / 640 / 40960);
    }
    for (int k = 0; k < 3; k++) {
        // Scales a colour byte so that 0x80 becomes 4096; the largest, 0xff, gives 8160 and still
        // fits an i16.
        gWaterColours[0][k] = i16(row->params[8 + k] * 32);
        gWaterColours[1][k] = i16(row->params[12 + k] * 32);
    }
}

// Call it once per map change, after lev_ReadBlob and with gCurrentMapEntry already naming the new
// map, since BuildWater reads it.
void lev_SetupLandscape()
{
    // Rows and columns are tested as well as the pointer, because an empty grid section still has
    // a non-null address.
    if (!gLevelBlob || !gLevelHeader || !gLevelGrid || !gLevelMapRows || !gLevelMapColumns) {
        // A map without a level blob has no terrain and no level lights; what the previous map set
        // up pointed into its freed blob.
        gMapColumns = gMapRows = 0;
        gTerrainGrid = nullptr;
        lgt_Init();
        return;
    }
    gMapColumns = gLevelMapColumns;
    gMapRows = gLevelMapRows;
    // Shared with the blob, not copied: cells changed by lev_ApplyPatchCell show through this
    // pointer at once.
    gTerrainGrid = gLevelGrid;
    CreateLevelLights();
    CreateEmitters();
    for (int i = 0; i < CELL_TYPES; i++) FillCellType(&gCellTypes[i], FindMaterial(gMaterialNames + 16 * i, 16));
    // Water has a record of its own, so it does not depend on the level listing WATER among its
    // material names.
    FillCellType(&gWaterCellType, FindMaterial("WATER", 5));
    // Detail entries: the detail word becomes the offset of the entry's bytes in the detail data.
    static const u32 kDetailBytes[] = { 256, 64, 16, 4, 1 };
    // Offsets are a running sum over the entry types: types 7, 8 and 11 in a row get 0, 256 and
    // 320, and the next entry gets 321. Other types take no bytes. The sum uses the types alone,
    // so running it again gives the same offsets.
    u32 at = 0;
    for (u32 i = 0; i < gLevelHeader->cellDetailCount; i++) {
        u32 type = gCellDetailEntries[2 * i];
        gCellDetailEntries[2 * i + 1] = at;
        if (type >= 7 && type <= 11) at += kDetailBytes[type - 7];
    }
    BuildWater();
}

// Adds each light as an n x n bump, highest in the middle, on top of what the table holds; callers
// clear the table first. Lights are six bytes each, and a weight of 4096 is full strength.
void lev_AddLightsToTable(u16* table, const u8* lights, int count, int weight)
{
    if (!table || !lights || count < 1) return;
    for (int l = 0; l < count; l++) {
        const u8* light = lights + 6 * l;
        int n = light[5];
        if (n <= 0) continue;
        for (int j = 0; j < n; j++) {
            // Half a turn over n steps: the sine rises from 0 and falls back towards 0, so the
            // first row and column of the bump add nothing.
            i64 a = ang_Sin(j * 2048 / n);
            for (int k = 0; k < n; k++) {
                i64 b = ang_Sin(k * 2048 / n);
                // With a sine peak of 4096 and full weight, w peaks at 65536, and the shift by 9
                // below makes that 128 per colour unit. A colour of 32 therefore reaches the limit
                // of 4096 by itself.
                i64 w = (((a * b) >> 8) * weight) >> 12;
                // Centres the bump and wraps it round the table edges: row 1 with size 8 starts at
                // -3, which becomes 13. A size above 16 overlaps itself; the default row's 64 hits
                // each entry 16 times.
                int row = (light[4] + j - n / 2) & 15, column = (light[3] + k - n / 2) & 15;
                u16* entry = table + 4 * (row * 16 + column);
                for (int c = 0; c < 3; c++) {
                    i64 v = entry[c] + ((light[c] * w) >> 9);
                    // Clamped after each addition, so that overlapping lights saturate and cannot
                    // wrap the u16.
                    entry[c] = u16(v > 4096 ? 4096 : v < 0 ? 0 : v);
                }
            }
        }
    }
}

// Copies the entry at row 8, column 0 of both tables, four halfwords each. It has to follow every
// repaint.
static void UpdateCenterLight()
{
    memcpy(&gCenterLight[0], gCellLightTables[0][8 * 16], 8);
    memcpy(&gCenterLight[2], gCellLightTables[1][8 * 16], 8);
}

// Hands the four lights over as plain bytes, which relies on PresetLight being six u8 fields
// without padding. It does not clear the slot, so two calls can be summed into a blend.
static void Paint(int slot, const LightingPreset* p, int weight)
{
    lev_AddLightsToTable(&gCellLightTables[slot][0][0], &p->lights[0].r, 4, weight);
}

// Repaints both slots at a strength set by gMapDarkness; a null second name puts the first preset
// into both.
void lev_SetLightingPresets(const char* preset1, const char* preset2)
{
    i32 darkness = gMapDarkness < 0 ? 0 : gMapDarkness > 10 ? 10 : gMapDarkness;
    // Darkness 0 gives 4096, 3 gives 2868, and 10 gives 0, which leaves both tables black.
    int weight = 4096 - darkness * 4096 / 10;
    const LightingPreset* a = FindPreset(preset1);
    const LightingPreset* b = FindPreset(preset2 ? preset2 : preset1);
    memset(gCellLightTables, 0, sizeof gCellLightTables);
    Paint(0, a, weight);
    Paint(1, b, weight);
    // A flag counts as soon as either preset has it.
    gLightingFlags = a->flags | b->flags;
    UpdateCenterLight();
}

// Repaints one slot as a mix and leaves the other slot as it is. Factor 0 is all presetA, 4096 all
// presetB; 1024 paints them with weights 3072 and 1024. The flags are replaced for both slots.
void lev_BlendLightingPresets(const char* presetA, const char* presetB, int slot, int factor)
{
    if (slot < 0 || slot > 1) return;
    factor = factor < 0 ? 0 : factor > 4096 ? 4096 : factor;
    const LightingPreset* a = FindPreset(presetA);
    const LightingPreset* b = FindPreset(presetB);
    memset(gCellLightTables[slot], 0, sizeof gCellLightTables[slot]);
    Paint(slot, a, 4096 - factor);
    Paint(slot, b, factor);
    gLightingFlags = a->flags | b->flags;
    UpdateCenterLight();
}

// An unknown or null name gives the black closing row.
void lev_SetSkyPreset(const char* name)
{
    const SkyPreset* row = gSkyPresets;
    for (; row->name; row++)
        if (name && strcmp(row->name, name) == 0) break;
    // Eight rows from four triples: rows 0 and 1 take the first, rows 6 and 7 the last.
    for (int i = 0; i < 8; i++) memcpy(gSkyColours[i], row->colours[i / 2], sizeof gSkyColours[i]);
}

// Sets view distance and cell count from one number and puts the edge weights back to 4096.
void lev_SetViewRange(int n)
{
    for (i16& w : gEdgeWeights) w = 4096;
    n = n < -1000 ? -1000 : n > 1000 ? 1000 : n;
    gViewRange = (n - 3) * 2048;
    // Limited apart from the range: n = 12 gives 24 cells and a range of 18,432, while n = 30
    // stops at 48 cells but still has a range of 55,296.
    gViewCells = 2 * n < 20 ? 20 : 2 * n > 48 ? 48 : 2 * n;
}
