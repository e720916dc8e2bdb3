// What the region sample tests read from a written level: its entry points, zones, patches and
// named placements.
#pragma once

#include <cstring>

#include "tools/level_writer.h"

// The entry point of that index, or null.
inline const ObjectPlacement* smpl_Entry(const LevelDesc& level, int index)
{
    for (const ObjectPlacement& o : level.objects)
        if ((o.flags & plc_KIND) == pkd_ENTRY && o.params[0] == index) return &o;
    return nullptr;
}

inline bool smpl_HasZone(const LevelDesc& level, const char* name)
{
    for (const TriggerZone& z : level.zones)
        if (!std::strcmp(z.name, name)) return true;
    return false;
}

inline bool smpl_HasPatch(const LevelDesc& level, const char* name)
{
    for (const CellPatchDesc& p : level.patches)
        if (p.name == name) return true;
    return false;
}

// 1 shown, 2 hidden, 0 not on the map: a creature or object placed under that name.
inline int smpl_Placed(const LevelDesc& level, const char* name)
{
    for (const CreaturePlacement& c : level.creatures)
        if (!std::strncmp(reinterpret_cast<const char*>(c.priv), name, sizeof c.priv))
            return c.flags & plc_HIDDEN ? 2 : 1;
    for (const ObjectPlacement& o : level.objects)
        if (!std::strncmp(reinterpret_cast<const char*>(o.priv), name, sizeof o.priv))
            return o.flags & plc_HIDDEN ? 2 : 1;
    return 0;
}
