// tools/region_common.cpp — the models every region's levels carry.
#include "tools/region_common.h"

#include "tools/model_writer.h"

void rgnw_AddCommonModels(LevelDesc& level)
{
    mdw_AddSampleModels(level);   // the HUD models, the hero's cape, barrels, crates, chests, the rune
    mdw_AddWeaponModels(level);   // the melee weapons and the arrow
    mdw_AddSpellModels(level);    // the spells' missiles, cubes, splinters and shells
}

Bytes rgnw_LevelArchive(std::vector<RegionLevel> levels)
{
    std::vector<ArchiveMember> members;
    for (RegionLevel& r : levels) {
        rgnw_AddCommonModels(r.level);
        members.push_back({ r.member + ".LEV", levw_Build(r.level) });
    }
    return arcw_Build(members);
}
