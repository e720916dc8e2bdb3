// The small world the region tests build for themselves: a level they describe, built and read; the
// flat ground they stand their objects on, a small grid with every cell word the same, laid as the
// map's terrain and taken up again; and the fresh world, plain hero and counts of the creature tests
// that walk on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <span>

#include "foundation/bytes.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "render/model.h"
#include "shell/datafile.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/rules.h"
#include "tools/level_writer.h"
#include "world/ai.h"
#include "world/collision.h"
#include "world/creature.h"
#include "world/object.h"

// The level built into the blob, which must outlive the map, and read as the map loader reads it.
inline void rgnt_ReadLevel(Bytes& blob, const LevelDesc& level)
{
    blob = levw_Build(level);
    FILE* f = fmemopen(blob.data(), blob.size(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(lev_ReadBlob(f, u32(blob.size())), 1);
}

// Every word of the grid that one, the grid the map's terrain of columns by rows cells.
inline void rgnt_LayGround(std::span<u32> grid, int columns, int rows, u32 cell)
{
    for (u32& w : grid) w = cell;
    gTerrainGrid = grid.data();
    gMapColumns = columns, gMapRows = rows;
}

inline void rgnt_ClearGround()
{
    gTerrainGrid = nullptr;
    gMapColumns = gMapRows = 0;
}

// Cell mesh 1 without water.
inline void rgnt_LayDryMesh(CellMesh& dry)
{
    dry.waterLevel = -128;
    gCellMeshes[0] = &dry;
}

// No waypoints, objects or boxes, the random numbers and creature ids from their start, in that
// region with no attack held back and no creature counted.
inline void rgnt_FreshCreatureWorld(int region)
{
    gWaypoints = nullptr;
    gWaypointCount = 0;
    obj_ResetAll();
    col_ClearBoxes();
    mth_SeedRand();
    crt_ResetIds();
    gRegionNumber = region;
    gAttackCooldown = 0;
    for (int g = 0; g < CREATURE_COUNTERS; g++) gCreatureCounts[g] = gCreatureCountsLast[g] = 0;
}

// The hero a plain object of his size, the one the creatures see.
inline GameObject* rgnt_CreatureHero()
{
    GameObject* hero = obj_Create(okd_LOGIC);
    hero->typeMask = otm_HERO;
    hero->radius = 512;
    hero->height = 1638;
    gHeroObject = hero;
    return hero;
}

// No rules, ground, dry mesh, waypoints, hero or objects left behind.
inline void rgnt_ClearCreatureWorld()
{
    gCreatureRuleCount = gAttackRuleCount = 0;
    rgnt_ClearGround();
    gCellMeshes[0] = nullptr;
    gWaypoints = nullptr;
    gWaypointCount = 0;
    gHeroObject = nullptr;
    obj_ResetAll();
}

namespace creature_world {

// The live objects behaving so.
inline int CountBehaviour(void (*behave)(GameObject*))
{
    int n = 0;
    for (const GameObject& o : gObjectPool)
        if (o.kind && !(o.flagsA & ofa_REMOVED) && o.behave == behave) n++;
    return n;
}

// The live objects carrying that attack.
inline int CountAttack(const char* name)
{
    AttackRule* a = rul_FindAttack(name);
    int n = 0;
    for (const GameObject& o : gObjectPool)
        if (o.kind && !(o.flagsA & ofa_REMOVED) && a && o.attack == a) n++;
    return n;
}

}   // namespace creature_world
