// tools/town_writer.h — the starting town's sample maps (the square by day and by night, its
// houses, the mother's house and the uncle's cellar) and the pictures of its townsfolk, birds,
// butterflies and plants.
#pragma once

#include <string>
#include <vector>

#include "tools/level_writer.h"
#include "tools/region_common.h"
#include "tools/sprite_writer.h"

struct TplDesc;

// The square is large enough for every place the town's scripts name (up to x 174080, z 155648).
constexpr u16 TOWNW_ROWS = 78;
constexpr u16 TOWNW_COLUMNS = 86;

using TownLevel = RegionLevel;

// The square of maps 1 (group 1, by day) and 12 (group 2, by night).
LevelDesc townw_Square();
// The interior of a town map other than 1 and 12; map 2 is the sample house as it is.
LevelDesc townw_Room(int map);
// Map 11, the uncle's house and cellar (tools/town_cellar.cpp): the combat tutorial's room and
// the mother rat's hall.
LevelDesc townw_Cellar();
// Every level of the town's archive DREAMER.CMP.
std::vector<TownLevel> townw_Levels();
// A page of townsfolk, birds, butterflies and plants drawn by code, and their animation sets.
void townw_AddFigures(TplDesc& set, std::vector<AnimSetDesc>& sets);
