// tools/region_common.h — what every region's sample level archive holds besides its own maps.
#pragma once

#include <string>
#include <vector>

#include "tools/level_writer.h"

struct RegionLevel {
    std::string member;   // the level archive's member name, without ".LEV"
    LevelDesc level;
};

// The models the game looks up on every map (the HUD's, the hero's cape, the global object
// types', the melee weapons and the arrow, the spells'), added to a level.
void rgnw_AddCommonModels(LevelDesc& level);
// A region's level archive: each level with the common models, as "<member>.LEV".
Bytes rgnw_LevelArchive(std::vector<RegionLevel> levels);
