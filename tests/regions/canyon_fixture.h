// The canyon tests' small fixture map: each patch writes its own mark into its own cell, every
// zone covers one box, and the flat ground stands at 1024; helpers that read what a script did.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <span>

#include "foundation/memory.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "tests/regions/flat_world.h"
#include "tools/level_writer.h"
#include "ui/items.h"
#include "world/collision.h"
#include "world/object.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

constexpr int kCanyonFixtureCells = 8;
constexpr u32 kCanyonPatchMark = 0x50;

struct CanyonFixtureMap {
    Bytes blob;
    u32 grid[kCanyonFixtureCells * kCanyonFixtureCells * 2] = {};
};

// Builds and reads the map, then clears the objects, boxes, delayed calls and inventory.
inline void cnyt_LoadMap(CanyonFixtureMap& map, std::span<const char* const> patches,
                         std::span<const char* const> zones)
{
    lev_FreeBlob();
    lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
    LevelDesc level;
    level.rows = level.columns = kCanyonFixtureCells;
    level.grid.assign(kCanyonFixtureCells * kCanyonFixtureCells * 2, levw_CellWord(2, 0, 0, 0));
    for (int i = 0; const char* p : patches) {
        level.patches.push_back({ p, { u32(2 * i), kCanyonPatchMark } });
        i++;
    }
    const i32 lo[3] = { 0, 0, 0 }, hi[3] = { 2048, 2048, 2048 };
    for (const char* z : zones) level.zones.push_back(levw_Zone(z, lo, hi));
    rgnt_ReadLevel(map.blob, level);
    if (::testing::Test::HasFatalFailure()) return;
    rgnt_LayGround(map.grid, kCanyonFixtureCells, kCanyonFixtureCells, 2 << 4);
    obj_ResetAll();
    col_ClearBoxes();
    tim_Init();
    inv_Reset();
}

// Undoes the load: no terrain, objects, boxes, level, delayed calls or inventory left behind.
inline void cnyt_ClearMap()
{
    rgnt_ClearGround();
    obj_ResetAll();
    col_ClearBoxes();
    lev_FreeBlob();
    tim_Init();
    inv_Reset();
}

// A hidden object of that name, as the map's placements leave the ones the scripts show.
inline GameObject* cnyt_Named(const char* name, u8 kind = okd_LOGIC)
{
    GameObject* o = obj_Create(kind);
    o->name = name;
    o->flagsA |= ofa_HIDDEN;
    return o;
}

inline bool cnyt_Shown(const char* name)
{
    GameObject* o = obj_FindByName(name, 0);
    return o && !(o->flagsA & ofa_HIDDEN);
}

inline bool cnyt_Patched(std::span<const char* const> patches, const char* name)
{
    for (int i = 0; const char* p : patches) {
        if (std::strcmp(p, name) == 0) return (gLevelGrid[2 * i] & ~0xFu) == kCanyonPatchMark;
        i++;
    }
    return false;
}

inline bool cnyt_Done(const char* zone)
{
    TriggerZone* z = trg_FindZone(zone);
    return z && (u8(z->name[47]) & tzf_DONE);
}
