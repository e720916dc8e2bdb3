// regions/ruins/zones.cpp — the ruins' action handler: it picks its map's list and runs the first
// row whose name equals the zone's name (the walk-in zones and talks have their own files).
#include <cstring>

#include "regions/ruins/ruins.h"
#include "shell/datafile.h"

// One row of a map's list; a null name ends it.
struct RuinsZoneRow {
    const char* name;
    void (*run)(const char* name);
};

constexpr int RUINS_MAPS = 11;
static const RuinsZoneRow kNoRows[] = { {} };

static const RuinsZoneRow* const kActionRows[RUINS_MAPS + 1] = {
    kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows,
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
