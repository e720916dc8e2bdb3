// regions/common/region.h — the region interface: handlers, the region's story state block.
#pragma once

#include "foundation/types.h"
#include "shell/datafile.h"

// A region hands out one story-state block of at most this many bytes; a save keeps it.
constexpr int REGION_STATE_SIZE = 256;

// The region-state area of GameState: the first length bytes of the region's block, rest zero.
struct RegionState {
    u8 bytes[REGION_STATE_SIZE];
};

static_assert(sizeof(RegionState) == 256);

struct GameObject;
struct CreatureType;
struct ObjectType;
struct NpcType;

using RegionCreateHook = GameObject* (*)(const char* key, const i32 pos[3], const char* animName);

// The entry points through which the engine reaches a region; every slot may be empty
// and every caller tests it first.
struct RegionHandlers {
    void (*Update)();
    void (*GetStateBlock)(void** block, u32* length);
    void (*HandleWalkIn)(const char* zoneName);
    void (*HandleAction)(const char* name);
    void (*HandleTalk)(const char* name);
    void (*EnterMap)();
    void (*StoreMapState)();
    RegionCreateHook CreateBoss;
    RegionCreateHook CreateCreature;
    CreatureType* (*GetCreatureTable)();
    void (*ResetState)();
    ObjectType* (*GetObjectTable)();
    NpcType* (*GetNpcTable)();
};

// Eight records, gRegionHandlers[gRegionNumber - 1].
extern RegionHandlers gRegionHandlers[REGION_COUNT];

// The current region's record, null while gRegionNumber lies outside 1..8.
inline RegionHandlers* rgn_GetHandlers()
{
    if (gRegionNumber < 1 || gRegionNumber > REGION_COUNT) return nullptr;
    return &gRegionHandlers[gRegionNumber - 1];
}

// The common creature factory: the row of key in table (null key ends it), its prepare
// and create hooks, the class's animations and sounds, the creature id and behaviour.
GameObject* rgn_CreateFromTable(CreatureType* table, const char* key, const i32 pos[3], const char* animName);
// The row that ends a creature or boss table: a null key and the all-zero class.
CreatureType rgn_CreatureEndRow();
// A sprite creature's row: class row cls of the shared classes, no prepare step, sounds found at creation.
CreatureType rgn_CreatureRow(const char* key, const char* model, int cls, i8 blood,
                             GameObject* (*create)(int, const i32*, const char*, int, const char*),
                             void (*behave)(GameObject*), void (*onDeath)(GameObject*));
