// shell/datafile.h — opening data files (local or CD), CMP level archives, the map tables and the
// per-map load of a map's files.
#pragma once

#include <cstdio>

#include "foundation/types.h"

constexpr int DAT_PATH_SIZE = 260;
constexpr int CMP_DIRECTORY_SIZE = 2048;
constexpr int CMP_ENTRY_COUNT = 64;
constexpr int CMP_NAME_SIZE = 24;
constexpr int DAT_COPY_BLOCK = 65536;
constexpr int REGION_COUNT = 8;
constexpr int LANGUAGE_COUNT = 10;
constexpr u8 MAP_NO_KEPT_STATE = 255;
constexpr i32 MAP_NO_FALL_DEATH = -666666;

// One 32-byte directory entry of a CMP archive; the offset counts from byte 2048 of the file.
struct CmpEntry {
    char name[CMP_NAME_SIZE];   // NUL-terminated; a first byte NUL ends the directory
    u32 size;
    u32 offset;
};
static_assert(sizeof(CmpEntry) == 32);

// One map of a region. Null second preset and map-screen key are filled in place at load.
struct MapEntry {
    const char* mapNumber;   // "1", "2", ...
    u8 group;                // placement group spawned with group 0
    u8 keptSlot;             // 0..21, MAP_NO_KEPT_STATE = none
    i8 reverb;
    i32 fallDeathHeight;
    const char* setName;        // LEV\<set>.CMP, GFX\<set>.TPL and the map-screen archive
    const char* soundBank;      // null = the set name
    const char* levelMember;    // <member>.LEV; null = the map has no level blob
    const char* mapScreenKey;   // null = the level member
    const char* music;          // null = filled from the music list
    const char* lightPreset1;
    const char* lightPreset2;   // null = the first
    const char* weather;        // "NOTHING" = none
    const char* sky;
};

constexpr int MAP_SCREEN_ROWS = 99;   // with the row that ends the table

struct MapScreenEntry {
    const char* key;             // map-screen key; null ends the table
    const char* textureMember;   // <member>.TPL of the map-screen archive
    u32 placement;               // read by the map screen
};

extern i32 gRegionNumber;                            // 1..8
extern i32 gMapNumber;                               // 1.. within the region
extern const char* gRegionNames[REGION_COUNT + 1];   // [0]: region whose texts and rules are loaded
extern MapEntry* gMapTables[REGION_COUNT + 1];       // by region number
extern const int gMapCounts[REGION_COUNT + 1];
extern MapEntry* gCurrentMapEntry;
extern MapScreenEntry gMapScreens[MAP_SCREEN_ROWS];   // the last row ends the table
extern MapScreenEntry* gMapScreen;                    // null: the map has no map screen
extern const char* const gTextFolders[LANGUAGE_COUNT];
extern const char* const gKeyTextureNames[LANGUAGE_COUNT];

// The name is relative to the installation folder; the CD path is put in front of it for the CD
// copy. With pathOut (DAT_PATH_SIZE bytes) only the path to use is given back and null returned.
FILE* dat_OpenFile(const char* name, char* pathOut);
// The archive's file positioned at the member's first byte, *sizeOut its size; null when the
// archive or member is missing or the archive is bad.
FILE* dat_OpenCmpMember(const char* archive, const char* member, u32* sizeOut);
void lev_LoadGlobals();
void lev_LoadMap();
// GFX\<set>.TPL (LO-RES) or GFX\HI\<set>.TPL: the pages, then the sprite chain of its tail up to the
// main font bank.
void lev_LoadTextureSet(const char* set);
