// tools/ruins_writer.cpp — the ruins' sample maps: ground of each map's size (a lake on map 6),
// the entry points and the exits that join the maps into one route, and every zone, marker, patch
// and named object or creature that the maps' entries look for.
#include "tools/ruins_writer.h"

#include <cstdio>
#include <cstring>
#include <tuple>

#include "audio/speech.h"
#include "regions/ruins/ruins.h"
#include "tools/model_writer.h"
#include "tools/rules_writer.h"
#include "tools/wav_writer.h"
#include "world/objtype.h"

static const RuinsMapInfo kMaps[] = {
    { 1, "ENDFIGHT", "ENDFIGHT", 12, 20 },           { 2, "RUINS_INNER_TEMPEL", "R_INNER", 24, 73 },
    { 3, "RUINS_INNER_MAGIC", "R_INNER", 74, 24 },   { 4, "RUINS_INNER_WEAPON", "R_INNER", 16, 17 },
    { 5, "RUINS_INNER_MYST", "R_INNER", 24, 24 },    { 6, "RUINS_OUTER_1", "RUINS_OU", 48, 48 },
    { 7, "RUINS_INNER_DEFENSE", "R_INNER", 32, 32 }, { 9, "RUINS_OUTER_2", "RUINS_OU", 86, 40 },
    { 10, "RUINS_INNER_2", "RUINS_IN", 32, 32 },     { 11, "RUINS_OUTER_3", "RUINS_OU", 70, 88 },
};

const RuinsMapInfo* ruiw_MapInfo(int map)
{
    for (const RuinsMapInfo& m : kMaps)
        if (m.map == map) return &m;
    return nullptr;
}

constexpr int GROUND_BASE = 2;   // the ground stands at 1024
constexpr i32 GROUND_Y = GROUND_BASE * 512;
constexpr i8 LAKE_WATER_LEVEL = 2 * GROUND_BASE;   // the lake's surface, in 256s over its bed at 0

// Placed in rows of slots across the map, in this order; a name whose type the region does not
// have yet is kept in the level and spawns once its row exists.
static const RegionNamed kNames[] = {
    // Map 1: Dagomar, the crystal room's host, who turns into the Old One.
    { 1, CREATURE, "DAGOMAR", "R_OLDONE_NPC" },
    // Map 2: the boulder run's floor, its stones and zone, the four seals.
    { 2, ZONE, "W_BOULDERDASH", nullptr },
    { 2, PATCH, "BCOVER", nullptr },
    { 2, PATCH, "BGROUND", nullptr },
    { 2, HIDDEN, "STONE1", "IR_STONE1" },
    { 2, HIDDEN, "STONE2", "IR_STONE2" },
    { 2, HIDDEN, "STONE3", "IR_STONE1" },
    { 2, HIDDEN, "STONE4", "IR_STONE2" },
    { 2, HIDDEN, "STONE5", "IR_STONE1" },
    { 2, HIDDEN, "STONE6", "IR_STONE2" },
    { 2, HIDDEN, "STONE7", "IR_STONE1" },
    { 2, HIDDEN, "STONE8", "IR_STONE2" },
    { 2, HIDDEN, "STONE9", "IR_STONE1" },
    { 2, HIDDEN, "STONE10", "IR_STONE2" },
    { 2, HIDDEN, "STONE11", "IR_STONE1" },
    { 2, HIDDEN, "STONE12", "IR_STONE2" },
    { 2, HIDDEN, "SEAL SCROLL", "R_SEAL_SCROLL" },
    { 2, HIDDEN, "SEAL GEAR", "R_SEAL_GEAR" },
    { 2, HIDDEN, "SEAL SHIELD", "R_SEAL_SHIELD" },
    { 2, HIDDEN, "SEAL SWORD", "R_SEAL_SWORD" },
    { 2, CREATURE, "BOULDER", "R_BOULDER" },
    // Map 3: the magic master's exit, the mana stones and the magic key.
    { 3, ZONE, "W_8_2_3_180", nullptr },
    { 3, OBJECT, "MSTONE1", "IR_STONE2" },
    { 3, OBJECT, "MSTONE2", "IR_STONE2" },
    { 3, OBJECT, "MSTONE3", "IR_STONE2" },
    { 3, OBJECT, "MSTONE4", "IR_STONE2" },
    { 3, OBJECT, "MSTONE5", "IR_STONE2" },
    { 3, OBJECT, "MSTONE6", "IR_STONE2" },
    { 3, OBJECT, "MAGICKEY", "KEY_GOLD" },
    { 3, OBJECT, "RUINS I MAGICBOX", "IR_MAGICBOX" },
    { 3, ZONE, "E_MANASTONE", nullptr },
    // Map 5: the tool master's plates: both patches; the zones lie on their own field.
    { 5, PATCH, "BDECKEL", nullptr },
    { 5, PATCH, "BGRUBE", nullptr },
    // Map 7: the platform of the defence trial and its lightning points.
    { 7, OBJECT, "PLATFORM1", "IR_PLATFORM1" },
    { 7, MARKER, "BLITZ1", nullptr },
    { 7, MARKER, "BLITZ2", nullptr },
    { 7, MARKER, "BLITZ3", nullptr },
    { 7, MARKER, "BLITZ4", nullptr },
    // Map 9: the symbols and their levers' zones, the generators' points, the life pool.
    { 9, OBJECT, "SYMBOL1A", "ORB_SYMBOL1A" },
    { 9, OBJECT, "SYMBOL1B", "ORB_SYMBOL1B" },
    { 9, OBJECT, "SYMBOL2A", "ORB_SYMBOL2A" },
    { 9, OBJECT, "SYMBOL2B", "ORB_SYMBOL2B" },
    { 9, OBJECT, "SYMBOL3A", "ORB_SYMBOL3B" },
    { 9, OBJECT, "SYMBOL3B", "ORB_SYMBOL3B" },
    { 9, ZONE, "E_LEVER1A", nullptr },
    { 9, ZONE, "E_LEVER1B", nullptr },
    { 9, ZONE, "E_LEVER2A", nullptr },
    { 9, ZONE, "E_LEVER2B", nullptr },
    { 9, ZONE, "E_LEVER3A", nullptr },
    { 9, ZONE, "E_LEVER3B", nullptr },
    { 9, OBJECT, "LEVER1A", "ORB_LEVER" },
    { 9, OBJECT, "LEVER1B", "ORB_LEVER" },
    { 9, OBJECT, "LEVER2A", "ORB_LEVER" },
    { 9, OBJECT, "LEVER2B", "ORB_LEVER" },
    { 9, OBJECT, "LEVER3A", "ORB_LEVER" },
    { 9, OBJECT, "LEVER3B", "ORB_LEVER" },
    { 9, ZONE, "_WALL", nullptr },
    { 9, OBJECT, "LIFEPOOL", "S_LIFEPOOL" },
    // Map 11: the stepping path, the barriers' points, the key locks, the Old One's waves, the fires.
    { 11, OBJECT, "MPL_1A", "ORB_PSYM1A" },
    { 11, OBJECT, "MPL_1B", "ORB_PSYM1B" },
    { 11, OBJECT, "MPL_1C", "ORB_PSYM1C" },
    { 11, OBJECT, "MPL_1D", "ORB_PSYM1D" },
    { 11, OBJECT, "MPL_1E", "ORB_PSYM1E" },
    { 11, OBJECT, "MPL_2", "ORB_PSYM2" },
    { 11, OBJECT, "MPL_3", "ORB_PSYM3" },
    { 11, MARKER, "WP_A1", nullptr },
    { 11, MARKER, "WP_A2", nullptr },
    { 11, MARKER, "WP_A3", nullptr },
    { 11, MARKER, "WP_A4", nullptr },
    { 11, MARKER, "WP_A5", nullptr },
    { 11, MARKER, "WP_A6", nullptr },
    { 11, MARKER, "WP_B1", nullptr },
    { 11, MARKER, "WP_B2", nullptr },
    { 11, MARKER, "WP_B3", nullptr },
    { 11, MARKER, "WP_B4", nullptr },
    { 11, MARKER, "WP_C1", nullptr },
    { 11, MARKER, "WP_C2", nullptr },
    { 11, OBJECT, "KEYLOCK_A1", "ORB_MONOLITH_C" },
    { 11, OBJECT, "KEYLOCK_A2", "ORB_MONOLITH_B" },
    { 11, OBJECT, "KEYLOCK_A3", "ORB_MONOLITH_D" },
    { 11, OBJECT, "KEYLOCK_A4", "ORB_MONOLITH_E" },
    { 11, OBJECT, "KEYLOCK_A5", "ORB_MONOLITH_F" },
    { 11, OBJECT, "KEYLOCK_A6", "ORB_MONOLITH_G" },
    { 11, OBJECT, "KEYLOCK_B1", "ORB_MONOLITH_B" },
    { 11, OBJECT, "KEYLOCK_B2", "ORB_MONOLITH_D" },
    { 11, OBJECT, "KEYLOCK_B3", "ORB_MONOLITH_C" },
    { 11, OBJECT, "KEYLOCK_B4", "ORB_MONOLITH_E" },
    { 11, OBJECT, "KEYLOCK_C1", "ORB_MONOLITH_G" },
    { 11, OBJECT, "KEYLOCK_C2", "ORB_MONOLITH_B" },
    { 11, HIDDEN_CREATURE, "VOODOO1", "R_VOODOOWAR" },
    { 11, HIDDEN_CREATURE, "VOODOO2", "R_VOODOOWAR" },
    { 11, HIDDEN_CREATURE, "VOODOO3", "R_VOODOOWAR" },
    { 11, HIDDEN_CREATURE, "VOODOO4", "R_VOODOOWAR" },
    { 11, CREATURE, "OLDONE", "R_OLDONE" },
    { 11, CREATURE, "TALIS", "TALIS_F" },
    { 11, OBJECT, "TRAPDOOR1", "ORB_TRAPDOOR1B" },
    { 11, OBJECT, "TRAPDOOR2", "ORB_TRAPDOOR1B" },
    { 11, OBJECT, "FIRE1", "R_MAGTORCH" },
    { 11, OBJECT, "FIRE2", "R_MAGTORCH" },
};

// The doors, levers and platforms of the orb temple (map 9) and the ice ruins (map 10), in a row of
// slots of their own further in.
static const RegionNamed kMachines[] = {
    { 9, DOOR, "DOOR1", "ORB_BAMBUSDOOR" },  { 9, DOOR, "DOOR2", "ORB_BAMBUSDOOR" },
    { 9, DOOR, "DOOR3", "ORB_BAMBUSDOOR" },  { 9, OBJECT, "RUINS RESETSWITCH", "ORB_RESETSWITCH" },
    { 10, DOOR, "IRDOOR3", "IR_DOORWING" },  { 10, OBJECT, "SWITCH01", "IR_LEVER" },
    { 10, OBJECT, "SWITCH02", "IR_LEVER" },  { 10, PLATFORM, "DP1", "IR_PLATFORM1" },
    { 10, PLATFORM, "DP2", "IR_PLATFORM2" },
};
constexpr i32 MACHINES_Z = 24576;

// The route's travels: an exit zone on `from` to `entry` on `to` (6, 2, the four trials, 9, 11, 10, 1).
// Map 3's way back is its named "W_8_2_3_180", shut until the magic master has spoken.
static const struct {
    int from, to, entry;
} kExits[] = {
    { 6, 2, 1 },  { 2, 6, 1 },  { 2, 3, 1 },   { 2, 4, 1 },   { 4, 2, 2 },
    { 2, 5, 1 },  { 5, 2, 2 },  { 2, 7, 1 },   { 7, 2, 2 },   { 2, 9, 1 },  { 9, 2, 2 },
    { 9, 11, 1 }, { 11, 9, 2 }, { 11, 10, 1 }, { 10, 11, 2 }, { 10, 1, 1 }, { 1, 10, 2 },
};

// The temple's maps travel by their own zones "W_8_<map>_<entry>_<heading>", which give back a
// trial's gear.
static bool TrialTravel(int map) { return map == 2 || map == 3 || map == 4 || map == 5 || map == 7; }

static void Marker(LevelDesc& level, const char* name, i32 x, i32 y, i32 z)
{
    level.objects.push_back(rgnw_Object("MARKER", pkd_MARKER, name, x, y, z));
}

// Map 6's lake: a sunken bed of water in the middle third, with stone walls at its shores.
static bool InLake(const RuinsMapInfo& m, int x, int z)
{
    return m.map == 6 && x >= m.columns / 3 && x < 2 * m.columns / 3 && z >= m.rows / 3 && z < 2 * m.rows / 3;
}

// Stone ground of the map's size; on map 6 the lake's bed lies under water, walled at its shores.
static LevelDesc Ground(const RuinsMapInfo& m)
{
    LevelDesc level = rgnw_FlatMap(m.columns, m.rows, GROUND_BASE);
    if (m.map != 6) return level;
    // The water stands level with the shores, deep enough for the turtles to swim under the hero;
    // its surface is what shows.
    level.cellMeshes.push_back(levw_WaterCellMesh(LAKE_WATER_LEVEL, levw_TextureIndex(level, "WATER_A")));
    const int lake = int(level.cellMeshes.size());
    for (int z = 0; z < m.rows; z++)
        for (int x = 0; x < m.columns; x++) {
            if (!InLake(m, x, z)) continue;
            const size_t at = size_t(z * m.columns + x) * 2;
            level.grid[at] = levw_CellWord(0, 0, lake, 5);
            level.grid[at + 1] = levw_CellWord(0, 0, lake, 0);
        }
    levw_WallRaisedCells(level);
    return level;
}

// The tool master's 4 x 4 plates "B_1A".."B_4D", one cell apart from (x0, z0); "BGRUBE" holds the
// pit of every plate's four cells, "BDECKEL" closes them all.
static void AddPlates(LevelDesc& level, const RuinsMapInfo& m)
{
    const int x0 = 8, z0 = 8;
    CellPatchDesc pit{ "BGRUBE", {} }, cover{ "BDECKEL", {} };
    char name[8];
    for (int row = 0; row < 4; row++)
        for (int column = 0; column < 4; column++) {
            const int cx = x0 + 2 * column, cz = z0 + 2 * row;
            std::snprintf(name, sizeof name, "B_%d%c", row + 1, 'A' + column);
            const i32 min[3] = { cx * 2048 + 1024, GROUND_Y - 4096, cz * 2048 + 1024 };
            const i32 max[3] = { min[0] + 2047, GROUND_Y + 4096, min[2] + 2047 };
            level.zones.push_back(levw_Zone(name, min, max));
            for (int dz = 0; dz < 2; dz++)
                for (int dx = 0; dx < 2; dx++) {
                    const u32 cell = u32((cz + dz) * m.columns + cx + dx);
                    pit.cells.insert(pit.cells.end(), { cell * 2, levw_CellWord(0, 0, 1, 4) });
                    cover.cells.insert(cover.cells.end(), { cell * 2, levw_CellWord(GROUND_BASE, 0, 1, 4) });
                }
        }
    level.patches.push_back(pit);
    level.patches.push_back(cover);
}

// Map 2: the floor that breaks behind the boulder run, 18 by 5 cells from (10240, 133120): "BCOVER"
// lays it whole, "BGROUND" opens each cell into a pit.
static void AddBreakingFloor(LevelDesc& level, const RuinsMapInfo& m)
{
    CellPatchDesc cover{ "BCOVER", {} }, ground{ "BGROUND", {} };
    for (int row = 0; row < 5; row++)
        for (int column = 0; column < 18; column++) {
            const u32 cell = u32((64 + row) * m.columns + 4 + column);
            cover.cells.insert(cover.cells.end(), { cell * 2, levw_CellWord(GROUND_BASE, 0, 1, 4) });
            ground.cells.insert(ground.cells.end(), { cell * 2, levw_CellWord(0, 0, 1, 4) });
        }
    level.patches.push_back(cover);
    level.patches.push_back(ground);
}

// Map 7: the defence trial's floor: a strip that poisons (material 1) and one of lava (material 2).
static void AddTrialFloor(LevelDesc& level, const RuinsMapInfo& m)
{
    for (int z = 20; z < 23; z++)
        for (int x = 4; x < 18; x++) {
            const size_t at = size_t(z * m.columns + x) * 2;
            const int material = x < 11 ? 1 : 2;
            level.grid[at] = levw_CellWord(GROUND_BASE, 0, 1, material);
            level.grid[at + 1] = levw_CellWord(GROUND_BASE, 0, 1, 0);
        }
}

// Map 6: at four bays the throwing points "WP_nA" on the water by the near shore and "WP_nE" by the
// far one, each in the lake's cell next to its shore, with the action zones round them that reach
// onto the shore; between them in the middle of the lake the turtle "TURTLEn", its oval along the
// crossing.
static i32 BayX(const RuinsMapInfo& m, int n) { return (m.columns / 3 + 2 + 3 * n) * 2048; }
static i32 NearZ(const RuinsMapInfo& m) { return (m.rows / 3) * 2048; }
static i32 FarZ(const RuinsMapInfo& m) { return (2 * m.rows / 3 - 1) * 2048; }
constexpr i32 PLACED = 1024;   // placements stand at the middle of the cell whose corner they give

static void AddFishPoints(LevelDesc& level, const RuinsMapInfo& m)
{
    char name[16];
    for (int n = 1; n <= 4; n++) {
        const i32 x = BayX(m, n);
        std::snprintf(name, sizeof name, "WP_%dA", n);
        Marker(level, name, x, 0, NearZ(m));
        std::snprintf(name, sizeof name, "WP_%dE", n);
        Marker(level, name, x, 0, FarZ(m));
    }
}

// The way to the isle: the far shore, where the turtles land the hero, the whole lake's breadth.
static void AddWayToTheIsle(LevelDesc& level, const RuinsMapInfo& m)
{
    const i32 min[3] = { (m.columns / 3) * 2048, GROUND_Y - 4096, (2 * m.rows / 3 + 1) * 2048 };
    const i32 max[3] = { (2 * m.columns / 3) * 2048 - 1, GROUND_Y + 4096, min[2] + 4095 };
    level.zones.push_back(levw_Zone("WD_ISLE", min, max));
}

static void AddTurtles(LevelDesc& level, const RuinsMapInfo& m)
{
    char name[16];
    for (int n = 1; n <= 4; n++) {
        const i32 x = BayX(m, n);
        std::snprintf(name, sizeof name, "TURTLE%d", n);
        ObjectPlacement t = rgnw_Object("R_TURTLE", 0, name, x, GROUND_Y, (NearZ(m) + FarZ(m)) / 2);
        t.rot[1] = 1024;   // the oval's long axis a quarter turn on: along z
        level.objects.push_back(t);
        std::snprintf(name, sizeof name, "E_FISCH%dA", n);
        level.zones.push_back(rgnw_Zone(name, x + PLACED, GROUND_Y, NearZ(m) + PLACED, 3072));
        std::snprintf(name, sizeof name, "E_FISCH%dE", n);
        level.zones.push_back(rgnw_Zone(name, x + PLACED, GROUND_Y, FarZ(m) + PLACED, 3072));
    }
}

// Map 6: the fish's ways, a grid of nodes over the lake joined to their neighbours, so that it
// swims and flees in the water and nowhere else.
static void AddLakeWays(LevelDesc& level, const RuinsMapInfo& m)
{
    constexpr int SIDE = 4;
    const u16 first = u16(level.waypoints.size());
    const int x0 = m.columns / 3 + 1, z0 = m.rows / 3 + 1, step = (m.columns / 3 - 2) / (SIDE - 1);
    for (int j = 0; j < SIDE; j++)
        for (int i = 0; i < SIDE; i++) {
            Waypoint w = {};
            w.x = u16(((x0 + step * i) * 2048 + 1024) / 64), w.y = 0, w.z = u16(((z0 + step * j) * 2048 + 1024) / 64);
            for (u16& n : w.next) n = 0xFFFF;
            const int at = j * SIDE + i;
            int k = 0;
            if (i > 0) w.next[k++] = u16(first + at - 1);
            if (i < SIDE - 1) w.next[k++] = u16(first + at + 1);
            if (j > 0) w.next[k++] = u16(first + at - SIDE);
            if (j < SIDE - 1) w.next[k++] = u16(first + at + SIDE);
            level.waypoints.push_back(w);
        }
}

// The masters and what their trials need, in rows of slots after the map's other names: the
// keeper on map 2, the twelve torches on map 3, the four waves on map 4, the levers and path
// platforms on map 5, the defence course's end on map 7, and the Old One's zone on map 11.
static const RegionNamed kMasterNames[] = {
    { 2, CREATURE, "ANONYMOUS", "R_ANONYMOUS" },
    { 3, CREATURE, "CHEFMAGIC1", "R_CHEFMAGIC" },
    { 3, OBJECT, "TORCH11", "H_MAGTORCH" },
    { 3, OBJECT, "TORCH12", "H_MAGTORCH" },
    { 3, OBJECT, "TORCH13", "H_MAGTORCH" },
    { 3, OBJECT, "TORCH14", "H_MAGTORCH" },
    { 3, OBJECT, "TORCH21", "H_MAGTORCH" },
    { 3, OBJECT, "TORCH22", "H_MAGTORCH" },
    { 3, OBJECT, "TORCH23", "H_MAGTORCH" },
    { 3, OBJECT, "TORCH24", "H_MAGTORCH" },
    { 3, OBJECT, "TORCH31", "H_MAGTORCH" },
    { 3, OBJECT, "TORCH32", "H_MAGTORCH" },
    { 3, OBJECT, "TORCH33", "H_MAGTORCH" },
    { 3, OBJECT, "TORCH34", "H_MAGTORCH" },
    { 4, CREATURE, "CHEFWEAPON", "R_CHEFWEAPON" },
    { 4, HIDDEN_CREATURE, "FD1", "R_VOODOOWAR" },
    { 4, HIDDEN_CREATURE, "FD1B", "R_VOODOOWAR" },
    { 4, HIDDEN_CREATURE, "FD2B", "R_VOODOOWAR" },
    { 4, HIDDEN_CREATURE, "FD1C", "R_VOODOOWAR" },
    { 4, HIDDEN_CREATURE, "FD2C", "R_VOODOOWAR" },
    { 4, HIDDEN_CREATURE, "FD3C", "R_VOODOOWAR" },
    { 4, HIDDEN_CREATURE, "FD1D", "R_VOODOOWAR" },
    { 4, HIDDEN_CREATURE, "FD2D", "R_VOODOOWAR" },
    { 4, HIDDEN_CREATURE, "FD3D", "R_VOODOOWAR" },
    { 4, HIDDEN_CREATURE, "FD4D", "R_VOODOOWAR" },
    { 5, CREATURE, "CHEFTOOLS1", "R_CHEFTOOLS" },
    { 5, ZONE, "E_MYSW1", nullptr },
    { 5, ZONE, "E_MYSW2", nullptr },
    { 5, ZONE, "E_MYSW3", nullptr },
    { 5, OBJECT, "LEVER1", "ORB_LEVER" },
    { 5, OBJECT, "LEVER2", "ORB_LEVER" },
    { 5, OBJECT, "LEVER3", "ORB_LEVER" },
    { 5, PLATFORM, "MYSTP1", "IR_PLATFORM2" },
    { 5, PLATFORM, "MYSTP2", "IR_PLATFORM2" },
    { 5, PLATFORM, "MYSTP4", "IR_PLATFORM2" },
    { 7, CREATURE, "CHEFMECHANIC1", "R_CHEFMECHANIC" },
    { 11, ZONE, "WD_OLDONE", nullptr },
    { 11, ZONE, "W_GOHELL", nullptr },
};

// The Old One's path on map 11: four nodes from where he stands along x, each one's backward
// neighbour the next, so that he takes the first step of the way.
static void AddOldOnePath(LevelDesc& level)
{
    for (CreaturePlacement& c : level.creatures) {
        if (std::strncmp(reinterpret_cast<const char*>(c.priv), "OLDONE", sizeof c.priv) != 0) continue;
        const u16 first = u16(level.waypoints.size());
        for (int i = 0; i < 4; i++) {
            Waypoint w = {};
            w.x = u16((c.pos[0] + 1024 + 4096 * i) / 64), w.y = u16(c.pos[1] / 64), w.z = u16((c.pos[2] + 1024) / 64);
            for (u16& n : w.next) n = 0xFFFF;
            if (i > 0) w.next[0] = u16(first + i - 1);
            if (i < 3) w.next[1] = u16(first + i + 1);
            level.waypoints.push_back(w);
        }
        c.waypoint = first;
        return;
    }
}

// --- the island's locks and machine, the orb temple's laser and traps ---------------------------

// Map 11: a stone of each colour, the pearl and the thunder machine; map 9: the laser with its
// flash object, the two blades and the lightning post, in a row of their own.
static const RegionNamed kIslandNames[] = {
    { 11, OBJECT, "BLUESTONE", "Q_BLUESTONE" },   { 11, OBJECT, "REDSTONE", "Q_REDSTONE" },
    { 11, OBJECT, "GREENSTONE", "Q_GREENSTONE" }, { 11, OBJECT, "YELLOWSTONE", "Q_YELLOWSTONE" },
    { 11, OBJECT, "WHITESTONE", "Q_WHITESTONE" }, { 11, OBJECT, "BLACKSTONE", "Q_BLACKSTONE" },
    { 11, OBJECT, "POWPEARL", "Q_POWPEARL" },     { 9, OBJECT, "LASER1", "ORB_LASER" },
    { 9, OBJECT, "LASER1_FLASH", "ORB_WING" },    { 9, OBJECT, "BLADE1", "ORB_TRAPBLADE" },
    { 9, OBJECT, "BLADE2", "ORB_TRAPBLADE2" },    { 9, OBJECT, "POLDER1", "ORB_POLDER" },
};
constexpr i32 ISLAND_ROW_Z = 32768;
// The machine stands by the hero's place of its scene, its zone in front of it.
constexpr i32 THUNDER_X = 101376, THUNDER_Z = 156672;

static void AddIsland(LevelDesc& level, const RuinsMapInfo& m)
{
    rgnw_PlaceNamed(level, kIslandNames, m.map, m.columns, GROUND_Y, ISLAND_ROW_Z, 4096, GROUND_BASE + 1);
    if (m.map != 11) return;
    // Each key lock's zone round its stone.
    const size_t placed = level.objects.size();
    for (size_t i = 0; i < placed; i++) {
        const ObjectPlacement& o = level.objects[i];
        const char* name = reinterpret_cast<const char*>(o.priv);
        if (std::strncmp(name, "KEYLOCK_", 8) != 0) continue;
        char zone[16];
        std::snprintf(zone, sizeof zone, "E_KEYLOCK%.3s", name + 8);
        level.zones.push_back(rgnw_Zone(zone, o.pos[0], GROUND_Y, o.pos[2], 1536));
    }
    level.objects.push_back(rgnw_Object("ORB_THUNDER", 0, "RUINS THUNDER", THUNDER_X, GROUND_Y, THUNDER_Z));
    level.zones.push_back(rgnw_Zone("E_THUNDER", THUNDER_X + 4096, GROUND_Y, THUNDER_Z + 2048, 2048));
}

// The machine's charged look and the laser's beam, drawn as boxes as the rows' own models are.
static void AddIslandModels(LevelDesc& level)
{
    for (const char* model : { "ORB_LASER1C", "ORB_THUNDER2B" }) {
        level.rigidModels.push_back(levw_BoxModel(512));
        level.modelNames.push_back(model);
    }
}

static void AddMasters(LevelDesc& level, const RuinsMapInfo& m)
{
    // The row after the map's other names, and on map 7 beyond the lava, where the course ends.
    static const struct {
        int map;
        i32 z0;
    } kFirstRow[] = { { 2, 24576 }, { 3, 20480 }, { 4, 20480 }, { 5, 12288 }, { 7, 16384 }, { 11, 24576 } };
    for (const auto& r : kFirstRow)
        if (r.map == m.map)
            rgnw_PlaceNamed(level, kMasterNames, m.map, m.columns, GROUND_Y, r.z0, 4096, GROUND_BASE + 1);
    if (m.map == 7) level.zones.push_back(rgnw_Zone("WD_ASDEF", 20480, GROUND_Y, 49152, 2048));
    if (m.map == 11) AddOldOnePath(level);
}

// --- the action zones' places ----------------------------------------------------------------

// A zone and what stands in it, in rows of slots of their own: the crystal room's holders, doors,
// rings, barriers and the crystals to place; the ice ruins' timed switches; the orb temple's
// feeding places with their berries, the code stones, the berry bush and the thief ape's den.
struct ActionPlace {
    int map;
    const char* zone;    // null: the object alone
    RegionThing thing;   // OBJECT, HIDDEN or HIDDEN_CREATURE; ZONE: the zone alone
    const char* name;
    const char* key;
};

static const ActionPlace kActionPlaces[] = {
    { 1, "E_GC", OBJECT, "GCRYSTAL", "RM_CRYSTAL1G" },    { 1, "E_RC", OBJECT, "RCRYSTAL", "RM_CRYSTAL4R" },
    { 1, "E_BC", OBJECT, "BCRYSTAL", "RM_CRYSTAL3B" },    { 1, "E_YC", OBJECT, "YCRYSTAL", "RM_CRYSTAL2Y" },
    { 1, "E_WC", OBJECT, "WCRYSTAL", "RM_CRYSTAL5W" },    { 1, nullptr, OBJECT, "GDOOR", "RM_DOORGREEN" },
    { 1, nullptr, OBJECT, "RDOOR", "RM_DOORRED" },        { 1, nullptr, OBJECT, "BDOOR", "RM_DOORBLUE" },
    { 1, nullptr, OBJECT, "YDOOR", "RM_DOORYELLOW" },     { 1, nullptr, OBJECT, "BALL", "RM_BALL" },
    { 1, nullptr, OBJECT, "RING1", "RM_RING1" },          { 1, nullptr, OBJECT, "RING2", "RM_RING2" },
    { 1, nullptr, OBJECT, "RING3", "RM_RING3" },          { 1, nullptr, OBJECT, "BARRIERE1", "RM_BARRIERE" },
    { 1, nullptr, OBJECT, "BARRIERE2", "RM_BARRIERE" },   { 1, nullptr, OBJECT, "BARRIERE3", "RM_BARRIERE" },
    { 1, nullptr, OBJECT, nullptr, "CRYSTAL_GREEN" },     { 1, nullptr, OBJECT, nullptr, "CRYSTAL_RED" },
    { 1, nullptr, OBJECT, nullptr, "CRYSTAL_BLUE" },      { 1, nullptr, OBJECT, nullptr, "CRYSTAL_YELLOW" },
    { 1, nullptr, OBJECT, nullptr, "CRYSTAL_WHITE" },     { 6, "E_ARKANTALK", ZONE, nullptr, nullptr },
    // Each code stone beside a feeding place: a code is taught while the parrot eats there.
    { 9, "E_FEED1", HIDDEN, "BERRY_FEED1", "R_BERRIES" }, { 9, "E_TRAIN_CODE1", ZONE, nullptr, nullptr },
    { 9, "E_FEED2", HIDDEN, "BERRY_FEED2", "R_BERRIES" }, { 9, "E_TRAIN_CODE2", ZONE, nullptr, nullptr },
    { 9, "E_FEED3", HIDDEN, "BERRY_FEED3", "R_BERRIES" }, { 9, "E_TRAIN_CODE3", ZONE, nullptr, nullptr },
    { 9, "E_FEED4", HIDDEN, "BERRY_FEED4", "R_BERRIES" }, { 9, "E_TRAIN_CODE4", ZONE, nullptr, nullptr },
    { 9, "E_FEED5", HIDDEN, "BERRY_FEED5", "R_BERRIES" }, { 9, "E_TRAIN_CODE5", ZONE, nullptr, nullptr },
    { 9, "E_USE1", HIDDEN, "BERRY_USE1", "R_BERRIES" },   { 9, "E_USE3", HIDDEN, "BERRY_USE3", "R_BERRIES" },
    { 9, "E_BERRIES", OBJECT, "BERRYBUSH", "R_BERRIES" }, { 10, "E_AREAD01", OBJECT, "SWITCHD01", "IR_LEVER" },
    { 10, "E_AREAD02", OBJECT, "SWITCHD02", "IR_LEVER" }, { 10, "E_AREAD03", OBJECT, "SWITCHD03", "IR_LEVER" },
    { 10, "E_AREAD04", OBJECT, "SWITCHD04", "IR_LEVER" }, { 10, "E_AREAD05", OBJECT, "SWITCHD05", "IR_LEVER" },
    { 10, "E_AREAD06", OBJECT, "SWITCHD06", "IR_LEVER" },
};

// The zones at objects placed before: the seals, the pool, the reset switch, the platforms' levers.
static const struct {
    int map;
    const char* zone;
    const char* object;
} kZonesAtObjects[] = {
    { 2, "E_SEALMAGIC", "SEAL SCROLL" },  { 2, "E_SEALDEF", "SEAL SHIELD" },
    { 2, "E_SEALMYST", "SEAL GEAR" },     { 2, "E_SEALWEAPON", "SEAL SWORD" },
    { 9, "ED_LIFEPOOL", "LIFEPOOL" },     { 9, "E_RESETSWITCH", "RUINS RESETSWITCH" },
    { 10, "E_SWITCHMOVE01", "SWITCH01" }, { 10, "E_SWITCHMOVE02", "SWITCH02" },
};

constexpr i32 ACTION_HALF = 1536;   // each zone reaches round its slot's object
// The crystal room's rows lie closer: its holders' zones keep clear of the next row's, so that the
// hero standing before one holder is in no other's zone.
constexpr i32 CRYSTAL_ROOM_HALF = 1024;

static void PlaceAction(LevelDesc& level, const ActionPlace& p, i32 x, i32 z)
{
    const i32 half = p.map == 1 ? CRYSTAL_ROOM_HALF : ACTION_HALF;
    if (p.zone) level.zones.push_back(rgnw_Zone(p.zone, x + PLACED, GROUND_Y, z + PLACED, half));
    if (p.thing == HIDDEN_CREATURE) {
        CreaturePlacement c = levw_Creature(p.key, "STAND", x, GROUND_Y, z, 0);
        std::snprintf(reinterpret_cast<char*>(c.priv), sizeof c.priv, "%s", p.name);
        c.flags |= plc_HIDDEN;
        level.creatures.push_back(c);
    } else if (p.thing != ZONE) {
        ObjectPlacement o = rgnw_Object(p.key, 0, p.name, x, GROUND_Y, z);
        if (p.thing == HIDDEN) o.flags |= plc_HIDDEN;
        level.objects.push_back(o);
    }
}

static void AddActionPlaces(LevelDesc& level, const RuinsMapInfo& m)
{
    // Map 1 is short: its rows lie closer, between Dagomar and the exits.
    const i32 z0 = m.map == 1 ? 16384 : m.map == 6 ? 12288 : 36864, dz = m.map == 1 ? 3072 : 4096;
    const int perRow = (m.columns * 2048 - 8192) / 4096;
    int slot = 0;
    for (const ActionPlace& p : kActionPlaces) {
        if (p.map != m.map) continue;
        PlaceAction(level, p, 4096 + 4096 * (slot % perRow), z0 + dz * (slot / perRow));
        slot++;
    }
    for (const auto& a : kZonesAtObjects) {
        if (a.map != m.map) continue;
        for (const ObjectPlacement& o : level.objects)
            if (std::strncmp(reinterpret_cast<const char*>(o.priv), a.object, sizeof o.priv) == 0)
                level.zones.push_back(rgnw_Zone(a.zone, o.pos[0] + PLACED, GROUND_Y, o.pos[2] + PLACED, ACTION_HALF));
    }
    if (m.map != 9) return;
    // The thief ape's den and the second place's berries, where his scene looks.
    static const ActionPlace kUse2 = { 9, "E_USE2", HIDDEN, "BERRY_USE2", "R_BERRIES" };
    static const ActionPlace kApe = { 9, nullptr, HIDDEN_CREATURE, "THIEFAPE", "RN_APE" };
    PlaceAction(level, kUse2, 165888 - PLACED, 76800 - PLACED);
    PlaceAction(level, kApe, 145408 - PLACED, 75776 - PLACED);
}

// --- the crystal room's fans and plasma, the ice room, the snow boulder, the magic torch -------

static const RegionNamed kFans[] = {
    { 1, OBJECT, "WEDEL0", "E_WEDEL" }, { 1, OBJECT, "WEDEL1", "E_WEDEL" }, { 1, OBJECT, "WEDEL2", "E_WEDEL" },
    { 1, OBJECT, "WEDEL3", "E_WEDEL" }, { 1, OBJECT, "WEDEL4", "E_WEDEL" },
};
static const RegionNamed kIceRoom[] = {
    { 10, OBJECT, "PENDEL1", "IR_PENDEL" },     { 10, OBJECT, "PUPPET1", "IR_PUPPET" },
    { 10, OBJECT, "ICICLE1", "IR_ICEICLE" },    { 10, OBJECT, "ICICLE2", "IR_ICEICLE" },
    { 10, OBJECT, "INFOTERM1", "IR_INFOTERM" },
};
constexpr i32 ICE_ROOM_Z = 40960;
constexpr i32 BOULDER_HOME_X = 61440;   // the track runs 57344 towards -x, to x 4096
constexpr i32 BOULDER_Z = 51200;

static void AddRuinsMachines(LevelDesc& level, const RuinsMapInfo& m)
{
    if (m.map == 1) {
        rgnw_PlaceNamed(level, kFans, m.map, m.columns, GROUND_Y, 10240, 4096, GROUND_BASE + 1);
        level.objects.push_back(rgnw_Object("RM_PLASMA", 0, "RM PLASMA", 20480, GROUND_Y, 36864));
    }
    if (m.map == 10) {
        rgnw_PlaceNamed(level, kIceRoom, m.map, m.columns, GROUND_Y, ICE_ROOM_Z, 4096, GROUND_BASE + 1);
        // The beam area sparkles over its '_' zone, beside the machines.
        level.zones.push_back(rgnw_Zone("W_ICEBEAM", 28672 + PLACED, GROUND_Y, ICE_ROOM_Z + PLACED, 3072));
        level.objects.push_back(rgnw_Object("IT_BEAMAREA2", 0, "BEAMAREA1", 28672, GROUND_Y, ICE_ROOM_Z));
        level.objects.push_back(rgnw_Object("IR_BOULDER", 0, "SNOWBOULDER", BOULDER_HOME_X, GROUND_Y, BOULDER_Z));
    }
    if (m.map == 3) level.objects.push_back(rgnw_Object("R_MAGTORCH", 0, "RTORCH1", 143360, GROUND_Y, 32768));
}

// The Old One's markers in the crystal room: his four groups of four across the hall's middle, the
// servants' five groups in the far corner beside the machine, clear of the talk's camera.
static void AddOldOneMarkers(LevelDesc& level)
{
    char name[16];
    for (int g = 0; g < 4; g++)
        for (int i = 0; i < 4; i++) {
            std::snprintf(name, sizeof name, "OO%c%02i", 'A' + g, i);
            Marker(level, name, 6144 + 4096 * i, GROUND_Y, 20480 + 2048 * g);
        }
    for (int g = 0; g < 5; g++)
        for (int i = 0; i < 4; i++) {
            std::snprintf(name, sizeof name, "OE%c%02i", 'A' + g, i);
            Marker(level, name, 3072 + 3072 * i, GROUND_Y, 33792 + 1024 * g);
        }
}

// The holders' "H" models, without their crystal: lower boxes than the holders with one.
static void AddHolderModels(LevelDesc& level)
{
    for (const ObjectType* row = rui_GetObjectTable(); row->key; row++) {
        if (row->init != rui_InitCrystal || !row->model) continue;
        const std::string name = std::string(row->model) + "H";
        bool known = false;
        for (const std::string& n : level.modelNames) known |= n == name;
        if (known) continue;
        level.rigidModels.push_back(levw_BoxModel(384));
        level.modelNames.push_back(name);
    }
}

static void AddMachineSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    out.push_back(sndw_Sound("RING", sndw_Tone(r, 880, 700, 6000), r));
    // Rubble that ends: the snow boulder starts it again while it rolls, the thrown rocks as they hop.
    out.push_back(sndw_Sound("BOULDER_STONES", sndw_Noise(r, 1000, 5000, 83), r));
}

static std::vector<AttackRule> MachineAttacks()
{
    return { rulw_Attack("W_PENDEL", 0x0206, 0x0206, 0), rulw_Attack("W_PUPPET", 0x0206, 0x0206, 0),
             rulw_Attack("W_STALAGMIT", 0x0104, 0x0104, 0) };
}

LevelDesc ruiw_Map(int map)
{
    const RuinsMapInfo* info = ruiw_MapInfo(map);
    if (!info) return {};
    const RuinsMapInfo& m = *info;
    LevelDesc level = Ground(m);
    // Entry points 0 to 4 in a row along the near wall, facing into the map.
    rgnw_AddEntries(level, 5, 4096, GROUND_Y, 6144);
    // The exits along the far wall.
    int exits = 0;
    char name[32];
    for (const auto& x : kExits)
        if (x.from == m.map) {
            std::snprintf(name, sizeof name, TrialTravel(m.map) ? "W_8_%d_%d_0" : "WJ_8_%d_%d_0", x.to, x.entry);
            level.zones.push_back(rgnw_Zone(name, 6144 + 4096 * exits++, GROUND_Y, m.rows * 2048 - 6144, 1024));
        }
    // Everything named, in rows of slots between; the lake's points lie round the water instead,
    // and the plates' and the breaking floor's patches cover their fields.
    rgnw_PlaceNamed(level, kNames, m.map, m.columns, GROUND_Y, 12288, 4096, GROUND_BASE + 1);
    rgnw_PlaceNamed(level, kMachines, m.map, m.columns, GROUND_Y, MACHINES_Z, 4096, GROUND_BASE + 1);
    if (m.map == 5 || m.map == 2) level.patches.clear();
    if (m.map == 5) AddPlates(level, m);
    if (m.map == 6) AddFishPoints(level, m), AddTurtles(level, m), AddLakeWays(level, m), AddWayToTheIsle(level, m);
    if (m.map == 2) AddBreakingFloor(level, m);
    // Map 9: the three generators stand across the way ahead of the entry, where their rings show.
    if (m.map == 9)
        for (int n = 0; n < 3; n++) {
            std::snprintf(name, sizeof name, "WP_E%d", n + 1);
            Marker(level, name, 8192 + 6144 * n, GROUND_Y, 12288);
        }
    if (m.map == 7) AddTrialFloor(level, m);
    AddMasters(level, m);
    AddIsland(level, m);
    AddActionPlaces(level, m);
    AddRuinsMachines(level, m);
    if (m.map == 1) AddOldOneMarkers(level);
    ruiw_AddCreatures(level, m);
    return level;
}

// The models of the object table's rows, drawn by code: a box for each rigid one (doors and
// platforms wide, the turtle's shell low enough to step on from the shore), an opening animation for
// each animated one, and the turtle's swimming body, flat under the shell, whose stroke runs over eight
// key frames.
static i16 ModelHalf(const char* model)
{
    static const struct {
        const char* name;
        i16 half;
    } kSizes[] = { { "ORB_BAMBUSDOOR", 1024 }, { "IR_DOORWING", 1024 },  { "ORB_TURTLE1", 192 },
                   { "IR_PLATFORM1", 1024 },   { "IR_PLATFORM2", 1024 }, { "RM_BARRIERE", 1536 } };
    for (const auto& k : kSizes)
        if (std::strcmp(k.name, model) == 0) return k.half;
    return std::strncmp(model, "ORB_PSYM", 8) == 0 ? 1024 : 512;
}

void ruiw_AddObjectModels(LevelDesc& level)
{
    for (const ObjectType* row = rui_GetObjectTable(); row->key; row++) {
        if (!row->model || row->kind == 0) continue;
        bool known = false;
        for (const std::string& name : level.modelNames) known |= name == row->model;
        if (known) continue;
        if (row->kind == 1) {
            level.rigidModels.push_back(levw_BoxModel(ModelHalf(row->model)));
            level.modelNames.push_back(row->model);
        } else {
            mdw_AddAnimatedBoxFrames(level, row->model, 1024, 4096, { { row->animation, 3, 256 } });
        }
    }
    mdw_AddAnimatedBoxFrames(level, "TURTLE", 384, 256, { { "TURTLESWIM", 8, 512 } });
    ruiw_AddBossModels(level);
    AddIslandModels(level);
    AddHolderModels(level);
}

std::vector<RegionArchive> ruiw_Archives()
{
    std::vector<RegionArchive> out;
    for (const RuinsMapInfo& m : kMaps) {
        RegionArchive* a = &rgnw_ArchiveOf(out, m.set);
        LevelDesc level = ruiw_Map(m.map);
        ruiw_AddObjectModels(level);
        a->levels.push_back({ m.member, std::move(level) });
    }
    return out;
}

// --- pictures, textures, sounds, rules, texts ---------------------------------------------------

static void AddPeopleFigures(TplDesc& set, std::vector<AnimSetDesc>& sets);

// The object rows' sprites as block figures, a set for each set the rows name with every animation
// they name in it: the quest stones, the pearl, the seals, the fish and the berries.
void ruiw_AddPictures(TplDesc& set, std::vector<AnimSetDesc>& sets)
{
    static const struct {
        const char* set;
        u8 colour;
    } kColours[] = { { "STONEDISC", 7 }, { "POWPEARL", 10 }, { "RUINSFISH", 4 }, { "R_BERRIES", 2 } };
    std::vector<RegionFigure> figures;
    for (const ObjectType* row = rui_GetObjectTable(); row->key; row++) {
        if (row->kind != 0 || !row->model || std::strcmp(row->model, "BLINKSTAR") == 0) continue;
        RegionFigure* figure = nullptr;
        for (RegionFigure& f : figures)
            if (std::strcmp(f.name, row->model) == 0) figure = &f;
        if (!figure) {
            u8 colour = 9;   // the seals' stone
            for (const auto& c : kColours)
                if (std::strcmp(c.set, row->model) == 0) colour = c.colour;
            figure = &figures.emplace_back(RegionFigure{ row->model, colour, {} });
        }
        figure->anims.push_back({ row->animation, 1 });
    }
    // The magic master's key is the engine's gold key.
    figures.push_back({ "KEYS", 7, { { "GOLD", 1 } } });
    ruiw_AddCreatureFigures(figures);
    rgnw_AddFigures(set, sets, figures);
    AddPeopleFigures(set, sets);
}

// --- textures, sounds, rules, texts ----------------------------------------------------------

void ruiw_AddTextures(std::vector<SpriteDesc>& meshTextures, std::vector<AnimTexture>& animTextures)
{
    AnimTexture mana = {};
    mana.period = 4;
    mana.frameCount = 3;
    for (int f = 0; f < 3; f++) mana.frames[f] = u16(f * 16);   // u steps along the stone
    meshTextures.push_back({ "RMMANAANIM1A_001", spw_Sprite(1, 67, 1, 32, 32, 0, i8(animTextures.size())) });
    animTextures.push_back(mana);
    // The rings a turtle's strokes leave on the lake, on the little ripple's texels.
    meshTextures.push_back({ "FX_WATER_RIPPLE", spw_Sprite(0, 160, 192, 32, 32) });
}

// The travels' teleport, the boulder's catch and the coals of Talis's fire.
static void AddMasterSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    out.push_back(sndw_Sound("TELEPORT", sndw_Tone(r, 1400, 400, 7000), r));
    out.push_back(sndw_Sound("BOULDER_CATCH", sndw_Noise(r, 900, 11000, 81), r));
    SoundDesc coal = sndw_Sound("COAL", sndw_Noise(r, 1200, 3000, 82), r);
    coal.loop = 1;
    out.push_back(coal);
}

static void AddPeopleFigures(TplDesc& set, std::vector<AnimSetDesc>& sets)
{
    // The masters, the keeper, Talis and the Old One: one block figure each, every pose its own frame.
    rgnw_AddFigures(set, sets,
                    {
                        { "WEAPONCHEF", 9, { { "STAND", 1 } } },
                        { "MAGICCHEF", 4, { { "STAND", 1 } } },
                        { "MECHANICCHEF", 7, { { "STAND", 1 } } },
                        { "TOOLCHEF", 11, { { "STAND", 1 } } },
                        { "ANONYMOUS", 3, { { "STAND", 1 } } },
                        { "TALIS_RUINS", 5, { { "STAND", 1 }, { "BOUND", 2 } } },
                        { "OLDONE", 10, { { "WALK", 2 }, { "TALK", 1 }, { "ATTACK", 2 } } },
                    });
    // Dagomar and the Old One of the crystal room: his casts reach their event frames 1 and 2.
    rgnw_AddFigures(set, sets,
                    { { "OLDONE_ENDFIGHT",
                        12,
                        { { "TALK", 1 }, { "STAND", 1 }, { "WALK", 2 }, { "CAST", 3 }, { "CASTB", 3 }, { "BEAM", 2 } } } });
}

// The Old One's teleport and casts.
static void AddOldOneSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    out.push_back(sndw_Sound("FLASH", sndw_Tone(r, 1800, 250, 7000), r));
    out.push_back(sndw_Sound("BEHOLDER_ATTACK", sndw_Tone(r, 330, 400, 6000), r));
    out.push_back(sndw_Sound("LIZARDMAGE_ATTACK", sndw_Noise(r, 600, 9000, 84), r));
    out.push_back(sndw_Sound("LICHE_ATTACK", sndw_Tone(r, 180, 600, 6000), r));
    out.push_back(sndw_Sound("OLDONE_CAST", sndw_Tone(r, 240, 700, 6000), r));
    out.push_back(sndw_Sound("OLDONE_HIT", sndw_Noise(r, 300, 7000, 85), r));
}

void ruiw_AddSounds(std::vector<SoundDesc>& out)
{
    AddMasterSounds(out);
    AddOldOneSounds(out);
    AddMachineSounds(out);
    ruiw_AddCreatureSounds(out);
    const u16 r = 22050;
    SoundDesc hum = sndw_Sound("GENERATOR", sndw_Tone(r, 110, 1200, 7000), r);
    hum.loop = 1;
    hum.priority = 2;
    out.push_back(hum);
    out.push_back(sndw_Sound("BEAM", sndw_Tone(r, 520, 300, 6000), r));   // the laser's hum
}

Bytes ruiw_Rules()
{
    // The defence trial's floor: lava burns, the lightning strikes.
    std::vector<AttackRule> attacks = { rulw_Attack("W_LAVA", 0x0206, 0x0206, 1),
                                        rulw_Attack("W_ELECTRIC", 0x0308, 0x0308, 2),
                                        rulw_Attack("W_LTRAP", 0x0206, 0x0206, 2) };
    for (const AttackRule& a : MachineAttacks()) attacks.push_back(a);
    // The magic trial's torches: the fireball's fire lights them, the ice claw's cold puts them out.
    // The region's own rows come before the common spells of the same names, which they stand for.
    for (const auto& [spell, dice, type] :
         { std::tuple{ "W_FIREBALL", 0x0802u, 2 }, std::tuple{ "W_ICECLAW", 0x0402u, 3 } }) {
        AttackRule a = rulw_Attack(spell, dice, dice, 1);
        a.shares[0] = 0;
        a.shares[type] = 100;
        attacks.push_back(a);
    }
    std::vector<CreatureRule> creatures = { rulw_Creature("R_VOODOOWAR", 8, 0x0308, 300) };
    ruiw_AddCreatureRules(creatures, attacks);
    // The Old One of the crystal room: 200 points a stage over his floor of 600.
    creatures.push_back(rulw_Creature("R_OLDONE", 20, 2u << 16 | 1400, 0));
    for (const char* a : { "W_EB_OLDONE", "W_OO_BEHOLDER", "W_OO_LIZARDMAGE", "W_LICHE" })
        attacks.push_back(rulw_Attack(a, 0x0306, 0x0306, 2));
    // Every kind of blow reaches the ruins' creatures whole: without it none would hurt them.
    for (CreatureRule& c : creatures)
        for (u8& resist : c.resist) resist = 100;
    return rulw_Build(creatures, attacks);
}

// What the masters and the keeper say, and the quests they open; each master's closing speech
// hands over the item of his seal.
static void AddMasterTexts(DlgEntries& out)
{
    const DlgEntries texts = {
        { "!ASWEAPON1_MASTER1TALK", u"Show me your blade. Four waves will come; stand against them all." },
        { "ASWEAPON2_MASTER1TALK", u"$Q_SWORD 1 You fought well. The sword of the weapons' seal is yours to carry." },
        { "ASWEAPON2_SHORT2TALK", u"Go on, warrior." },
        { "!ASMAGIC1_MASTER1TALK", u"Six torches burn in the right pattern, six stay dark. Find it." },
        { "ASMAGIC1_SHORT1TALK", u"Look at the torches again." },
        { "ASMAGIC2_MASTER1TALK", u"$Q_SCROLL 1 The fire obeyed you. Take the scroll for the seal of magic." },
        { "ASMAGIC2_SHORT2TALK", u"The flames remember you." },
        { "!ASMYST1_MASTER1TALK", u"Every plate has its partner. Open them two by two." },
        { "ASMYST1_SHORT1TALK", u"Two by two, no other way." },
        { "ASMYST2_MASTER1TALK", u"$Q_GEAR 1 The floor is open. You think like a maker of tools: the gear is yours." },
        { "ASMYST2_SHORT2TALK", u"Your tools serve you well." },
        { "!ASDEF1_MASTER1TALK", u"Cross the fire and the lightning with nothing but your armour." },
        { "ASDEF1_SHORT1TALK", u"The course waits for you." },
        { "ASDEF2_MASTER1TALK", u"$Q_SHIELD 1 You came through unharmed. Carry this shield to its seal." },
        { "ASDEF2_SHORT2TALK", u"Stay on your guard." },
        { "!ASTEMPLE_CHEF1TALK", u"The clock of the temple is broken. Bring back its four seals." },
        { "!ASTEMPLE_CHEFLASTTALK", u"The seals are in place. Go now, the way is open." },
        { "ASTEMPLE_SHORT1TALK", u"The four seals, hero. The masters hold them." },
        { "QUESTLOG_REPAIRCLOCK", u"Repair the temple's clock." },
        { "QUESTLOG_HELPTALIS", u"Free Talis from the Old One." },
    };
    out.insert(out.end(), texts.begin(), texts.end());
}

// The island's hints, the thunder machine's scene and the Old One's waves.
static void AddIslandTexts(DlgEntries& out)
{
    const DlgEntries texts = {
        { "QH_NEEDBLUESTONE", u"A blue stone would fit in here." },
        { "QH_NEEDREDSTONE", u"A red stone would fit in here." },
        { "QH_NEEDGREENSTONE", u"A green stone would fit in here." },
        { "QH_NEEDYELLOWSTONE", u"A yellow stone would fit in here." },
        { "QH_NEEDWHITESTONE", u"A white stone would fit in here." },
        { "QH_NEEDBLACKSTONE", u"A black stone would fit in here." },
        { "QH_NEEDPOWPEARL", u"The machine is dead. Something must give it power." },
        { "ASMACHINE_QHITWORKS", u"It works! The storm answers the machine." },
        { "ASMACHINE_QHRESCUE", u"Talis, you are free!" },
        { "ASMACHINE_TALISIAMFREE", u"I am free. The Old One's spell is broken." },
        { "!ASMACHINE_QHMYJOURNEYENDS", u"Then my journey ends here with you." },
        { "ASMACHINE_TALISNO", u"No. Your way goes on; the masters wait for you." },
        { "!ASMACHINE_QHYES", u"Yes. I will go." },
        { "!ASMACHINE_TALISBYE", u"Farewell, hero." },
        { "ASFIRE_QHSETFREE", u"Set her free, Old One!" },
        { "!ASFIRE_OLDONEDEAD", u"You came to die here. My warriors will see to it." },
        { "!ASOLDONE_WAVE2", u"More of them! Rise, warriors!" },
        { "ASOLDONE_WAVE3", u"You are stronger than I thought. Again!" },
        { "ASOLDONE_WAVE4", u"The last of my warriors. Take him!" },
        { "ASLAST_STRONGHOLD", u"This is not the end. We meet again in my stronghold." },
        { "ASLAST_QHGOODBY", u"Go then, Old One." },
        { "QUESTLOG_MASTERDEFENCE", u"Learn the defence from its master." },
    };
    out.insert(out.end(), texts.begin(), texts.end());
}

// What the action zones say: the hero without a fish, Arcan, the seals' hints, the codes the hero
// teaches and the parrot repeats, the berries and the defence master's quests.
static void AddActionTexts(DlgEntries& out)
{
    const DlgEntries texts = {
        { "ODRICK_FISHBONE", u"I have no fish to throw." },
        { "!ARKAN_1TALK", u"The turtles come for fish. Throw one where you want to cross." },
        { "QH_SEALSCROLL1", u"A scroll belongs in this seal." },
        { "QH_SEALSCROLL2", u"The scroll lies in its seal." },
        { "QH_SEALSHIELD1", u"A shield belongs in this seal." },
        { "QH_SEALSHIELD2", u"The shield lies in its seal." },
        { "QH_SEALGEAR1", u"A gear belongs in this seal." },
        { "QH_SEALGEAR2", u"The gear lies in its seal." },
        { "QH_SEALSWORD1", u"A sword belongs in this seal." },
        { "QH_SEALSWORD2", u"The sword lies in its seal." },
        { "QH_SAYCODEA", u"Ka-lu!" },
        { "QH_SAYCODEB", u"Mo-ri!" },
        { "QH_SAYCODEC", u"Te-sa!" },
        { "QH_SAYCODED", u"Vu-na!" },
        { "QH_SAYCODEE", u"Ro-ki!" },
        { "PARROT_CODEA", u"Kaaa-lu! Kaaa-lu!" },
        { "PARROT_CODEB", u"Mooo-ri! Mooo-ri!" },
        { "PARROT_CODEC", u"Teee-sa! Teee-sa!" },
        { "PARROT_CODED", u"Vuuu-na! Vuuu-na!" },
        { "PARROT_CODEE", u"Rooo-ki! Rooo-ki!" },
        { "PARROT_TRASHTALK", u"Squawk! Berries! Squawk!" },
        { "QH_NEEDBERRIES", u"I need berries to lure the parrot." },
        { "QUESTLOG_TODEFENCE", u"Lure the parrot to the doors of the defence master." },
    };
    out.insert(out.end(), texts.begin(), texts.end());
}

// Dagomar's last words in the crystal room.
static void AddFinalTexts(DlgEntries& out)
{
    const DlgEntries texts = {
        { "!ASFINAL_DAGOMAR1", u"So you found the crystal room at last, hero." },
        { "ASFINAL_QH1", u"Dagomar? What are you doing here?" },
        { "!ASFINAL_DAGOMAR2", u"Dagomar was only a mask. I have waited for you here." },
        { "!ASFINAL_QH2", u"The Old One! All this time it was you." },
        { "ASFINAL_DAGOMAR3", u"The crystals will never light the machine. Not while I stand." },
        { "ASFINAL_QH3", u"Then I will bring them down on you." },
    };
    out.insert(out.end(), texts.begin(), texts.end());
}

DlgEntries ruiw_Texts(const std::string& language)
{
    (void)language;
    DlgEntries out = {
        { "QUESTLOG_FINDTALIS", u"Find Talis in the ruins." },
        { "QUESTLOG_FINDCLOCK", u"Find the keeper of the clock." },
        { "QUESTLOG_WAYTOISLE", u"Find a way to the island." },
        // No answer box after it: its closing would run the answer again (a second save menu).
        { "SAVE_HINT", u"Save before you go on?@" },
    };
    AddMasterTexts(out);
    AddIslandTexts(out);
    AddActionTexts(out);
    AddFinalTexts(out);
    return out;
}

// The masters' and the keeper's first words, each in a voice of its own, by their conversation keys.
static void AddMasterVoices(std::vector<SpeechClipDesc>& out)
{
    out.push_back({ "!ASWEAPON1_MASTER1TALK", sndw_Voice({ 140, 160, 0, 150 }) });
    out.push_back({ "!ASMAGIC1_MASTER1TALK", sndw_Voice({ 260, 240, 0, 280 }) });
    out.push_back({ "!ASMYST1_MASTER1TALK", sndw_Voice({ 200, 0, 210, 190 }) });
    out.push_back({ "!ASDEF1_MASTER1TALK", sndw_Voice({ 120, 130, 0, 110 }) });
    out.push_back({ "!ASTEMPLE_CHEF1TALK", sndw_Voice({ 180, 0, 170, 0, 160 }) });
}

Bytes ruiw_SpeechPack()
{
    std::vector<SpeechClipDesc> voices = { { "SAVE_HINT", sndw_Voice({ 240, 220 }) } };
    AddMasterVoices(voices);
    return sndw_BuildSpeechPack(voices, SPEECH_KEY_START);
}

std::string ruiw_MusicList()
{
    return "- the thunder machine's storm on the island -\r\njweather 101\r\n"
           "- the Old One's fight in the crystal room -\r\nold_ones_fight_ii 100\r\n"
           "- the boulder's fight in the temple -\r\nold_ones_fight_i 100\r\n";
}

std::vector<DataFile> ruiw_Tracks()
{
    const u32 r = 11025;
    Bytes data;
    for (i16 v : sndw_Melody(r, { 98, 0, 110, 92, 0, 82 }, 500, 7000)) bw_U16(data, u16(v));
    Bytes fight;
    for (i16 v : sndw_Melody(r, { 73, 82, 73, 65, 0, 73 }, 400, 7000)) bw_U16(fight, u16(v));
    Bytes boulder;
    for (i16 v : sndw_Melody(r, { 55, 0, 55, 62, 0, 49 }, 350, 7000)) bw_U16(boulder, u16(v));
    return { { "MUS/JWEATHER.WAV", wavw_BuildPcm(1, r, 16, data) },
             { "MUS/OLD_ONES_FIGHT_II.WAV", wavw_BuildPcm(1, r, 16, fight) },
             { "MUS/OLD_ONES_FIGHT_I.WAV", wavw_BuildPcm(1, r, 16, boulder) } };
}
