// The flat ground the region tests stand their objects on: a small grid with every cell word the
// same, laid as the map's terrain and taken up again; and the fresh world and plain hero of the
// creature tests that walk on it.
#pragma once

#include <span>

#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "render/model.h"
#include "shell/datafile.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "world/ai.h"
#include "world/collision.h"
#include "world/creature.h"
#include "world/object.h"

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
