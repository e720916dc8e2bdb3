// shell/gamestate.h — the one block that a save game keeps, byte for byte the save file.
#pragma once

#include <cstddef>

#include "foundation/types.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/keptmap.h"

constexpr int GAME_STATE_SIZE = 30232;
constexpr int SAVE_HEADER_SIZE = 20;
constexpr int THUMBNAIL_SIZE = 19200;    // 160 x 120 bytes, red 3, green 3, blue 2 bits
constexpr int SAVE_BLOCKED_REGION = 9;   // a header with this region cannot be loaded

// The first 20 bytes of every save: all the load/save menu reads of a slot.
struct SaveHeader {
    u8 thumbWidth;    // screen width / 4
    u8 thumbHeight;   // screen height / 4
    u8 region;
    u8 map;
    u16 hitPoints;
    u16 maxHitPoints;
    u16 mana;
    u16 maxMana;
    u8 crystals;   // bit i: the i-th crystal from "CRYSTAL_GREEN" is held
    u8 unused[3];
    u32 playTime;   // copy of GameState.playTime
};

struct GameState {
    SaveHeader header;
    u8 thumbnail[THUMBNAIL_SIZE];
    i32 itemCounts[ITEM_SAVE_ROWS];       // in the row order of gItemCounts
    i16 collected[INVENTORY_GRID_SIZE];   // rows of gItemCounts, -1 = empty place
    u16 heroHeading;                      // 4096 per turn
    u16 cameraHeading;
    u16 unused1;
    i32 heroPos[3];
    i32 respawnPos[3];   // all -1: no active respawn point
    u32 itemEffect;      // gHeroItemEffect
    u32 shield;          // gHeroShield; non-zero casts it again after a load
    u32 keptMask;        // bit s: kept slot s is filled
    KeptMapState kept[KEPT_MAP_SLOTS];
    KeptWound wounded[KEPT_WOUNDED_RECORDS];
    u8 npcStates[KEPT_NPC_STATES][KEPT_NPC_STATE_SIZE];
    HeroStats heroStats;
    HeroGear heroGear;
    u8 menuCursor[2];   // the in-game menu's two cursor bytes
    i8 region;
    i8 map;
    i8 entry;   // entry-point index
    i8 terrainVariant;
    u8 latestMovie;   // index of the latest movie seen
    u8 unused2;
    u32 playTime;   // 128 per frame of plain play at 30 Hz
    RegionState regionState;
    QuestEntry quests[QUEST_ENTRIES];
    u32 questCount;
    u32 markers[4];   // set by the pause-mode codes
};

static_assert(sizeof(SaveHeader) == SAVE_HEADER_SIZE);
static_assert(offsetof(SaveHeader, hitPoints) == 4);
static_assert(offsetof(SaveHeader, crystals) == 12);
static_assert(offsetof(SaveHeader, playTime) == 16);

static_assert(sizeof(GameState) == GAME_STATE_SIZE);
static_assert(offsetof(GameState, thumbnail) == 20);
static_assert(offsetof(GameState, itemCounts) == 19220);
static_assert(offsetof(GameState, collected) == 20244);
static_assert(offsetof(GameState, heroHeading) == 20298);
static_assert(offsetof(GameState, cameraHeading) == 20300);
static_assert(offsetof(GameState, heroPos) == 20304);
static_assert(offsetof(GameState, respawnPos) == 20316);
static_assert(offsetof(GameState, itemEffect) == 20328);
static_assert(offsetof(GameState, shield) == 20332);
static_assert(offsetof(GameState, keptMask) == 20336);
static_assert(offsetof(GameState, kept) == 20340);
static_assert(offsetof(GameState, wounded) == 29052);
static_assert(offsetof(GameState, npcStates) == 29180);
static_assert(offsetof(GameState, heroStats) == 29580);
static_assert(offsetof(GameState, heroStats) + offsetof(HeroStats, hitPoints) == 29594);
static_assert(offsetof(GameState, heroGear) == 29620);
static_assert(offsetof(GameState, menuCursor) == 29624);
static_assert(offsetof(GameState, region) == 29626);
static_assert(offsetof(GameState, map) == 29627);
static_assert(offsetof(GameState, entry) == 29628);
static_assert(offsetof(GameState, terrainVariant) == 29629);
static_assert(offsetof(GameState, latestMovie) == 29630);
static_assert(offsetof(GameState, playTime) == 29632);
static_assert(offsetof(GameState, regionState) == 29636);
static_assert(offsetof(GameState, quests) == 29892);
static_assert(offsetof(GameState, questCount) == 30212);
static_assert(offsetof(GameState, markers) == 30216);

extern GameState* const gGameState;

int app_FillGameState();
int app_ApplyGameState();

// The block as the save file holds it, little-endian field by field (no struct dump).
void gst_Encode(const GameState* state, u8 out[GAME_STATE_SIZE]);
void gst_Decode(const u8 in[GAME_STATE_SIZE], GameState* state);
