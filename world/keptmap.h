// world/keptmap.h — kept map states: what the player changed on a map, packed into GameState.
#pragma once

#include "foundation/types.h"

constexpr int KEPT_MAP_SLOTS = 22;
constexpr int KEPT_WOUNDED_RECORDS = 16;
constexpr int KEPT_NPC_STATES = 40;
constexpr int KEPT_NPC_STATE_SIZE = 10;

// One map's kept state (396 bytes, part of the save file).
struct KeptMapState {
    u8 lifts[16][8];   // packed lift and platform records by object index
    u32 mapMarks[3];   // the map screen's three mark words
    u8 zoneCount;      // zone bits at the start of the bit set
    u8 counts[8];      // doors, creatures, pickups (two bits each), switches, torches, stars, traps, webs
    u8 bits[32];       // 256 bits: zones first, then one block per category
    u8 cells[64][2];   // crates: cell x, cell z; containers: first byte 1 = still there
    u8 unused[3];
    u32 respawn;    // packed position, 0xFFFFFFFF = none
    u8 chalk[80];   // 20 packed chalk marks
};

// A creature that was hurt on the map being stored.
struct KeptWound {
    u32 pos;         // packed position
    u16 hitPoints;   // 0 = free record
    u16 id;          // creature id, 0xFFFE = none
};

static_assert(sizeof(KeptMapState) == 396);
static_assert(offsetof(KeptMapState, mapMarks) == 128);
static_assert(offsetof(KeptMapState, zoneCount) == 140);
static_assert(offsetof(KeptMapState, counts) == 141);
static_assert(offsetof(KeptMapState, bits) == 149);
static_assert(offsetof(KeptMapState, cells) == 181);
static_assert(offsetof(KeptMapState, respawn) == 312);
static_assert(offsetof(KeptMapState, chalk) == 316);
static_assert(sizeof(KeptWound) == 8);

// The map screen's three mark words of the current map.
extern u32 gMapMarks[3];

struct GameObject;

// The neighbours' calls whose effect tests need to see; each is the owning module's routine.
struct KeptMapCalls {
    int (*activate)(GameObject* obj, u32 verb);   // doors and switches, one object each
    void (*clearCells)(u32 first, int count);     // special-height cell list
    void (*setCells)(u32 first, int count);
};
extern KeptMapCalls gKeptMapCalls;

void trg_ClearKeptMaps();
void trg_StoreKeptMap();
void trg_RestoreKeptMap();
