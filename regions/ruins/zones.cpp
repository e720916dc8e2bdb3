// regions/ruins/zones.cpp — the ruins' walk-in, action and talk handlers: each picks its map's
// list and runs the first row whose name equals the zone's or the partner's name.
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

static const RuinsZoneRow* const kWalkInRows[RUINS_MAPS + 1] = {
    kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows,
};
static const RuinsZoneRow* const kActionRows[RUINS_MAPS + 1] = {
    kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows, kNoRows,
};
static const RuinsZoneRow* const kTalkRows[RUINS_MAPS + 1] = {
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

void rui_HandleWalkIn(const char* zoneName) { RunFirstRow(kWalkInRows, zoneName); }
void rui_HandleAction(const char* name) { RunFirstRow(kActionRows, name); }
void rui_HandleTalk(const char* name) { RunFirstRow(kTalkRows, name); }
