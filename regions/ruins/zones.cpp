// regions/ruins/zones.cpp — the ruins' action handler: it picks its map's list and runs the first
// row whose name equals the zone's name (the walk-in zones and talks have their own files).
#include <cstring>

#include "regions/ruins/ruins.h"
#include "shell/datafile.h"

constexpr int RUINS_MAPS = 11;
static const RuinsZoneRow kNoRows[] = { {} };

// Maps 4, 7 and 8 have no action zones; map 11's come with its island.
static const RuinsZoneRow* const kActionRows[RUINS_MAPS + 1] = {
    kNoRows, kRuinsCrystalActions, kRuinsSealActions,     kRuinsManaActions,
    kNoRows, kRuinsMystActions,    kRuinsLakeActions,     kNoRows,
    kNoRows, kRuinsOrbActions,     kRuinsBombHallActions, kNoRows,
};

static void RunFirstRow(const RuinsZoneRow* const lists[RUINS_MAPS + 1], const char* name)
{
    if (!name || gMapNumber < 1 || gMapNumber > RUINS_MAPS) return;
    for (const RuinsZoneRow* row = lists[gMapNumber]; row->name; row++)
        if (std::strcmp(row->name, name) == 0) {
            row->run(name);
            return;
        }
}

void rui_HandleAction(const char* name)
{
    if (rui_HandleIslandAction(name)) return;
    RunFirstRow(kActionRows, name);
}
