// tools/forest_writer.cpp — the fairy forest's sample maps: flat ground of each map's size with its
// entry points, the exits that join them and every zone, patch, person and object the story's
// entries and frames look for by name; the bridge map (6) with every fighter, the wildlife, a piranha pond over its
// waypoints, the biting plant ringed by leaves and the scenery objects; the meadow (4) with the
// guardian's face and arm, the second town house (8) with the bandit wheels, the fairy town (2)
// with the magic flower's wisps, the cable cars with their bells and the bees, the race (10), and
// the rafts on the lake (27) and the river (29) with the river's maze; and the map screens of the
// princess's hall (7) and the inn (8).
#include "tools/forest_writer.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "audio/speech.h"
#include "tools/model_writer.h"
#include "tools/rules_writer.h"
#include "tools/screen_writer.h"
#include "tools/tpl_writer.h"
#include "tools/wav_writer.h"

const char* const kForestSets[6] = { "FVILLAGE", "FTOWNS", "FFOREST", "FFCAMP", "FRACE", "DFOREST" };

static const ForestMapInfo kMaps[] = {
    { 1, "FAIRYVILLAGE", "FVILLAGE", 36, 30 },   // the trophy point lies at (64512, 58368)
    { 2, "FAIRYTOWN", "FTOWNS", 40, 98 },        // the beam show reaches z 199680
    { 3, "FAIRYENTRANCE", "FFOREST", 40, 40 },
    { 4, "FAIRYMEADOW", "FFOREST", 84, 43 },
    { 5, "FAIRYBARRACKS", "FFCAMP", 54, 56 },    // Gwen's cage at (96256, 109568)
    { 6, "FAIRYBRIDGE", "FFOREST", 66, 47 },
    { 7, "FTOWN_BUILD1", "FTOWNS", 53, 34 },     // the light show's orb at (95232, 54272)
    { 8, "FTOWN_BUILD2", "FTOWNS", 51, 68 },
    { 9, "BUILD_WINTER", "FTOWNS", 30, 30 },
    { 10, "FRACE", "FRACE", 48, 48 },
    { 11, "BUILD_SPRING", "FTOWNS", 30, 30 },
    { 21, "FVILLAGE_HAFNER", "FVILLAGE", 16, 20 },    // Lysinthia's room
    { 22, "FVILLAGE_MEISTER", "FVILLAGE", 16, 20 },   // Siniver's room
    { 24, "FAIRYSTONEHENGE", "FFOREST", 40, 40 },
    { 25, "FAIRYWINTER", "FFOREST", 40, 40 },
    { 26, "DFOREST1", "DFOREST", 40, 40 },
    { 27, "DFOREST2", "DFOREST", 40, 40 },
    { 28, "DFOREST3", "DFOREST", 91, 52 },       // the toad at (90112, 10240)
    { 29, "IFOREST", "DFOREST", 60, 66 },
};

// The entry points each map has: the travels of the scripts reach map 1 by entry 20, the hall (7)
// by 4, 7 and 8, the inn (8) by 0 to 9.
static int EntryCount(int map) { return map == 1 ? 21 : map == 7 ? 9 : map == 8 ? 10 : 5; }

// The walks between the maps: an exit zone on `from` to `entry` on `to`.
static const struct {
    int from, to, entry;
} kExits[] = {
    { 3, 4, 1 },  { 4, 3, 1 },  { 4, 6, 1 },  { 6, 4, 2 },   { 6, 5, 1 },   { 5, 6, 2 },   { 3, 2, 1 },
    { 2, 3, 2 },  { 2, 7, 4 },  { 7, 2, 3 },  { 2, 8, 0 },   { 8, 2, 4 },   { 8, 9, 1 },   { 9, 8, 9 },
    { 8, 11, 1 }, { 11, 8, 5 }, { 2, 1, 20 }, { 1, 2, 2 },   { 4, 24, 1 },  { 24, 4, 2 },  { 24, 25, 2 },
    { 25, 24, 2 }, { 6, 26, 1 }, { 26, 6, 3 }, { 26, 27, 1 }, { 27, 26, 2 }, { 28, 29, 1 }, { 29, 28, 1 },
    { 3, 10, 1 }, { 10, 3, 3 },
    { 1, 21, 1 }, { 21, 1, 3 }, { 1, 22, 1 }, { 22, 1, 4 },
};

// What the scripts look for by name, in rows of slots across the map behind the entries.
static const RegionNamed kNames[] = {
    { 1, CREATURE, "LISA", "F_FAIRY2" },
    { 3, PATCH, "BOMBGROUND3", nullptr },
    { 4, CREATURE, "TOLLEMCHEN", "F_TOLLEMCHEN" },
    { 4, ZONE, "W_GUARDIAN", nullptr },
    { 4, PATCH, "BOMBGROUND2", nullptr },
    { 5, CREATURE, "RAGA", "F_KOBOLDCHEF2" },
    { 5, DOOR, "KDOOR1", "FIO_DOOR" },
    { 5, DOOR, "KDOOR2", "FIO_DOOR" },
    { 5, ZONE, "BD_KOBOLDDOOR", nullptr },
    { 5, ZONE, "E_KOBOLDDOOR", nullptr },
    { 6, CREATURE, "JAKHUL", "F_BRIDGETROLL" },
    { 6, HIDDEN, "STRINGS", "FIO_HARPSTRINGS" },
    { 6, HIDDEN_CREATURE, "HARPFAIRY1", "F_FAIRY1" },
    { 6, HIDDEN_CREATURE, "HARPFAIRY2", "F_FAIRY4" },
    { 6, HIDDEN_CREATURE, "HARPFAIRY3", "F_FAIRY5" },
    { 6, ZONE, "E_MANTIS", nullptr },
    { 6, ZONE, "WD_TRAP", nullptr },
    { 6, PATCH, "BOMBGROUND1", nullptr },
    { 6, PATCH, "MANTISSILK", nullptr },
    { 7, CREATURE, "HELIANA", "F_PRINCESS" },
    { 7, CREATURE, "HORPACH", "F_ERZMAGUS" },
    { 7, HIDDEN_CREATURE, "MERIVEN2", "F_DRUIDESS" },
    { 7, HIDDEN_CREATURE, "IRWEN2", "F_AMME" },
    { 7, HIDDEN_CREATURE, "LEONA2", "F_ALCHEMISTIN" },
    { 7, HIDDEN_CREATURE, "AMBER2", "F_SCHNITZERIN" },
    { 8, CREATURE, "MERIVEN", "F_DRUIDESS" },
    { 8, CREATURE, "AMBER", "F_SCHNITZERIN" },
    { 11, CREATURE, "LEONA", "F_ALCHEMISTIN" },
    { 24, HIDDEN, "BASKET1", "FIO_BEEBASKET" },
    { 24, HIDDEN, "BASKET2", "FIO_BEEBASKET" },
    { 27, ZONE, "E_S1", nullptr },
    { 27, ZONE, "E_S2", nullptr },
    { 27, ZONE, "E_S3", nullptr },
    { 27, ZONE, "E_S4", nullptr },
    { 27, OBJECT, "S1", "DF_LEVER" },
    { 27, OBJECT, "S2", "DF_LEVER" },
    { 27, OBJECT, "S3", "DF_LEVER" },
    { 27, OBJECT, "S4", "DF_LEVER" },
    { 27, ZONE, "_TARGET", nullptr },
    { 27, PATCH, "TARGET", nullptr },
    { 29, ZONE, "WD_TRAP", nullptr },
    // The zones of every map and what their actions show.
    { 3, ZONE, "BDX_BOMBGROUND3", nullptr },
    { 3, HIDDEN, "HEART A", "Q_HEARTA" },
    { 4, ZONE, "BDX_BOMBGROUND2", nullptr },
    { 4, HIDDEN, "HEART B", "Q_HEARTB" },
    { 6, ZONE, "W_BRIDGETROLL", nullptr },
    { 6, ZONE, "BDX_BOMBGROUND1", nullptr },
    { 6, HIDDEN, "HEART C", "Q_HEARTC" },
    { 6, ZONE, "E_HARP", nullptr },
    { 5, ZONE, "WD_KOBOLDCHEF", nullptr },
    { 29, ZONE, "W_RAFT1", nullptr },
    { 29, ZONE, "W_RAFT2", nullptr },
    { 29, ZONE, "W_ENT", nullptr },
    { 29, OBJECT, "ENT", "F_GUARDFACE" },
    { 29, ZONE, "E_TOWN", nullptr },
    { 29, ZONE, "E_SUMMER", nullptr },
    { 29, ZONE, "E_ENT", nullptr },
    { 27, ZONE, "W_RESPAWNPOINT", nullptr },
    { 27, ZONE, "W_TRIGGERON", nullptr },
    { 24, ZONE, "E_VILLAGE", nullptr },
    { 24, ZONE, "E_BASKET1", nullptr },
    { 24, ZONE, "E_BASKET2", nullptr },
    { 24, ZONE, "E_BASKET3", nullptr },
    { 25, ZONE, "E_VILLAGE", nullptr },
    { 9, ZONE, "E_OUTSIDE", nullptr },
    { 11, ZONE, "E_OUTSIDE2", nullptr },
    { 1, ZONE, "E_OUTSIDE", nullptr },
    { 2, ZONE, "E_OUTSIDE", nullptr },
    { 2, ZONE, "E_NOBELL", nullptr },
    { 7, ZONE, "ET_BOOK_HORPACH02", nullptr },
    { 7, ZONE, "ET_BOOK_HORPACH03", nullptr },
    { 7, ZONE, "E_ZAUBERMASCHINE ", nullptr },
    { 7, ZONE, "EDS_Q_ZAHNRAD#C_LEER", nullptr },
    { 8, ZONE, "E_TROETE1", nullptr },
    { 8, ZONE, "E_TROETE2", nullptr },
    { 8, ZONE, "E_TROETE3", nullptr },
    // The speakers of the conversations, each on the map that names it.
    { 1, CREATURE, "MERINA", "F_DORFMEISTERIN" },
    { 1, CREATURE, "PRIONA", "F_FAIRY1" },
    { 1, CREATURE, "YENIE", "F_FAIRY4" },
    { 1, CREATURE, "SHAIDAR", "F_FAIRY5" },
    { 1, CREATURE, "ARUNA", "F_SCHNITZERIN" },
    { 1, CREATURE, "TASHA", "F_FAIRY3" },
    { 1, CREATURE, "GUARD1", "F_GUARD" },
    { 2, CREATURE, "APYDIA", "F_IMKERIN" },
    { 2, CREATURE, "FAIRY01", "F_FAIRY1" },
    { 2, CREATURE, "FAIRY02", "F_FAIRY2" },
    { 2, CREATURE, "FAIRY03", "F_FAIRY3" },
    { 2, CREATURE, "FAIRY04", "F_FAIRY4" },
    { 2, CREATURE, "FAIRY05", "F_FAIRY5" },
    { 2, CREATURE, "FAIRY06", "F_FAIRY1" },
    { 2, CREATURE, "FAIRY07", "F_FAIRY2" },
    { 2, CREATURE, "FAIRY08", "F_FAIRY3" },
    { 2, CREATURE, "FAIRY09", "F_FAIRY4" },
    { 2, CREATURE, "GUARD2", "F_GUARD" },
    { 3, CREATURE, "MYRKA", "F_ALCHEMISTIN" },
    { 4, CREATURE, "TELI", "F_FAIRY1" },
    { 4, CREATURE, "FENDIA", "F_FAIRY4" },
    { 4, CREATURE, "ELEBETH", "F_ALCHEMISTIN" },
    { 7, CREATURE, "CORVINE", "F_GUARD" },
    { 7, CREATURE, "LONICERA", "F_DORFMEISTERIN" },
    { 8, CREATURE, "FIONA", "F_FAIRY3" },
    { 8, CREATURE, "STATIST01", "F_FAIRY1" },
    { 8, CREATURE, "STATIST02", "F_FAIRY2" },
    { 9, CREATURE, "IRWEN", "F_AMME" },
    { 21, CREATURE, "FAIRY5", "F_FAIRY5" },
    { 22, CREATURE, "SINIVER", "F_DORFMEISTERIN" },
    { 24, CREATURE, "DUNA", "F_FAIRY2" },
    { 24, CREATURE, "CORINA", "F_IMKERIN" },
    { 29, CREATURE, "SARINA", "F_FAIRY1" },
};

const ForestMapInfo* frsw_MapInfo(int map)
{
    for (const ForestMapInfo& m : kMaps)
        if (m.map == map) return &m;
    return nullptr;
}

constexpr int GROUND_BASE = 2;   // 1024
constexpr i32 GROUND = GROUND_BASE * 512;
constexpr int DRY_MESH = 1, POND_MESH = 2;
// The piranha pond on map 6: cells of x and z in [POND_X0, POND_X1) x [POND_Z0, POND_Z1), its floor
// at 0 and its water at 768, below the shore.
constexpr int POND_X0 = 3, POND_X1 = 11, POND_Z0 = 4, POND_Z1 = 9;
constexpr i8 POND_WATER_LEVEL = 3;

static i32 CellMid(int c) { return c * 2048 + 2048; }

static ObjectPlacement Object(const char* key, const char* name, i32 x, i32 y, i32 z, u16 yaw = 0)
{
    ObjectPlacement p = rgnw_Object(key, 0, name, x, y, z);
    p.rot[1] = yaw;
    return p;
}

static CreaturePlacement Creature(const char* key, const char* anim, i32 x, i32 y, i32 z)
{
    CreaturePlacement c = levw_Creature(key, anim, x, y, z, 0);
    std::snprintf(reinterpret_cast<char*>(c.priv), sizeof c.priv, "%s", key);
    return c;
}

// The water of each map: the piranha pond on map 6, the lake of map 27 and the river of map 29.
static bool InPond(const ForestMapInfo& m, int x, int z)
{
    switch (m.map) {
    case 6: return x >= POND_X0 && x < POND_X1 && z >= POND_Z0 && z < POND_Z1;
    case 27: return x >= 4 && x < 36 && z >= 8 && z < 36;
    case 29: return x >= 4 && x < 56 && z >= 20 && z < 40;
    default: return false;
    }
}

// Flat grass with the wall ring round it, the light over its middle, and the pond on map 6.
static LevelDesc Ground(const ForestMapInfo& m)
{
    LevelDesc level = rgnw_FlatMap(m.columns, m.rows, GROUND_BASE);
    level.cellMeshes = { levw_FlatCellMesh(-128), levw_FlatCellMesh(POND_WATER_LEVEL) };
    level.textureNames = { "GRASS_A", "STONE_A" };
    for (int z = 0; z < m.rows; z++)
        for (int x = 0; x < m.columns; x++) {
            u32* cell = &level.grid[2 * (size_t(z) * m.columns + size_t(x))];
            cell[0] = (cell[0] & ~15u) | 2;   // grass underfoot
            if (!InPond(m, x, z)) continue;
            cell[0] = levw_CellWord(0, 0, POND_MESH, 5);
            cell[1] = levw_CellWord(0, 0, POND_MESH, 0);
        }
    levw_WallRaisedCells(level);
    return level;
}

// Four nodes round the pond's middle, each joined to the next two.
static void AddPondWaypoints(LevelDesc& level)
{
    const int cells[4][2] = { { 4, 5 }, { 9, 5 }, { 9, 7 }, { 4, 7 } };
    for (int i = 0; i < 4; i++) {
        Waypoint w = {};
        w.x = u16(CellMid(cells[i][0]) / 64), w.y = 0, w.z = u16(CellMid(cells[i][1]) / 64);
        for (u16& n : w.next) n = 0xFFFF;
        w.next[0] = u16((i + 1) % 4), w.next[1] = u16((i + 3) % 4);
        level.waypoints.push_back(w);
    }
}

// Map 6: the pond with two piranhas before the entry, the fighters in two rows east of the
// entry along the near wall, the wildlife far behind, the plant ringed by its leaves, and the scenery objects along the west side.
static void AddBridge(LevelDesc& level)
{
    const char* const fighters[] = { "F_KOBOLD", "F_GORGOR", "F_KOBOLD2", "F_SWAMPTHING",
                                     "F_MANTIS", "F_ASSEL",  "F_DARKLING" };
    int i = 0;
    for (const char* key : fighters) {
        level.creatures.push_back(Creature(key, "STAND", 20480 + 2048 * (i % 4), GROUND, 3072 + 2048 * (i / 4)));
        i++;
    }
    const char* const wildlife[] = { "F_BUNNY", "F_BUNNY", "F_BIRD2", "F_JELLYFISH", "F_JELLYFISH" };
    i = 0;
    for (const char* key : wildlife)
        level.creatures.push_back(Creature(key, "WALK", 12288 + 5120 * i++, GROUND, 49152));
    AddPondWaypoints(level);
    level.creatures.push_back(Creature("F_PIRANHIA", "SWIM", CellMid(5), 0, CellMid(6)));
    level.creatures.push_back(Creature("F_PIRANHIA", "SWIM", CellMid(8), 0, CellMid(6)));
    const i32 plant[2] = { 28672, 8192 };   // within the active range of the entry
    level.creatures.push_back(Creature("FIO_BPLANT", "STAND", plant[0], GROUND, plant[1]));
    const i32 ring[6][2] = { { 2048, 0 },  { 1024, 1774 },   { -1024, 1774 },
                             { -2048, 0 }, { -1024, -1774 }, { 1024, -1774 } };
    for (const auto& r : ring)
        level.creatures.push_back(Creature("FIO_BBLATT", "STAND", plant[0] + r[0], GROUND, plant[1] + r[1]));
    level.objects.push_back(Object("FC_GATEWING", "GATEWING_L", 6144, GROUND, 40960, 1024));
    level.objects.push_back(Object("FC_GATEWING", "GATEWING_R", 12288, GROUND, 40960, 3072));
    level.objects.push_back(Object("F_MAGICACRYSTAL", "MAGICCRYSTAL", 36864, GROUND + 1024, 32768));
    level.objects.push_back(Object("FEXTREMOTRAP", "LEAFTRAP", 40960, GROUND, 32768));
    level.objects.push_back(Object("DF_LEVER", "LEVER", 45056, GROUND, 32768));
    level.objects.push_back(Object("F_FOGPATCH", "FOG1", CellMid(4), 0, CellMid(4)));
    level.objects.push_back(Object("F_FOGPATCH_N", "FOG2", CellMid(9), 0, CellMid(8)));
    level.objects.push_back(Object("F_FOGPATCH2", "GREYFOG", 53248, GROUND, 32768));
}

static CreaturePlacement Npc(const char* key, const char* name, i32 x, i32 y, i32 z, u16 waypoint = 0xFFFF)
{
    CreaturePlacement c = levw_Creature(key, "STAND", x, y, z, 0);
    std::snprintf(reinterpret_cast<char*>(c.priv), sizeof c.priv, "%s", name);
    c.waypoint = waypoint;
    return c;
}

static void Marker(LevelDesc& level, const char* name, i32 x, i32 z)
{
    level.objects.push_back(levw_Object(name, pkd_MARKER, x, GROUND, z, 0));
}

static u16 AddWaypoint(LevelDesc& level, i32 x, i32 y, i32 z)
{
    Waypoint w = {};
    w.x = u16(x / 64), w.y = u16(y / 64), w.z = u16(z / 64);
    for (u16& n : w.next) n = 0xFFFF;
    level.waypoints.push_back(w);
    return u16(level.waypoints.size() - 1);
}

static void Join(LevelDesc& level, u16 a, u16 b)
{
    level.waypoints[a].next[0] = b;
    level.waypoints[b].next[0] = a;
}

// The race track: a ring of 48 checkpoints round the map's middle, checkpoint 0 nearest the entry
// and the next ones going east; their letters choose the racers' speeds (E the fastest).
constexpr int RACE_MARKERS = 48;
constexpr i32 RACE_CX = 49152, RACE_CZ = 53248, RACE_R = 40960;
static void RacePoint(int i, i32* x, i32* z)
{
    const double a = 2 * 3.14159265358979 * i / RACE_MARKERS;
    *x = RACE_CX + i32(RACE_R * std::sin(a));
    *z = RACE_CZ - i32(RACE_R * std::cos(a));
}

// Map 10: the track with a ramp and a plant beside it, the two bugs and the slug at the start,
// the ladybugs that show lap and place, and the race bunny.
static void AddRace(LevelDesc& level)
{
    for (int i = 0; i < RACE_MARKERS; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "RACE%03i%c", i, i == 0 ? 'E' : "ABCDE"[i % 5]);
        i32 x, z;
        RacePoint(i, &x, &z);
        Marker(level, name, x, z);
    }
    i32 x, z;
    RacePoint(12, &x, &z);
    level.zones.push_back(rgnw_Zone("RAMP", x, GROUND, z, 3072));
    RacePoint(30, &x, &z);
    level.zones.push_back(rgnw_Zone("PLANT", x, GROUND, z, 3072));
    RacePoint(0, &x, &z);
    level.creatures.push_back(Creature("F_BUGA", "WALK", x - 2048, GROUND, z - 1024));
    level.creatures.push_back(Creature("F_BUGB", "WALK", x - 2048, GROUND, z + 1024));
    level.creatures.push_back(Creature("F_SLUG", "WALK", x - 4096, GROUND, z));
    level.creatures.push_back(Npc("F_LADYBUG_R", "LADYBUG RED", x - 10240, GROUND, z + 4096));
    level.creatures.push_back(Npc("F_LADYBUG_G", "LADYBUG GREEN", x - 7168, GROUND, z + 4096));
    level.creatures.push_back(Npc("F_LADYBUG_Y", "LADYBUG YELLOW", x - 13312, GROUND, z + 4096));
    level.creatures.push_back(Npc("F_RACEBUNNY", "FAIRY RACEBUNNY", x - 6144, GROUND, z - 3072));
}

// Map 2: five cable cars, each on a pair of waypoints from z 16384 to z 65536 with a bell by its
// far end, and five bees flying loops of their own farther in.
static void AddCableCars(LevelDesc& level)
{
    for (int i = 0; i < 5; i++) {
        const i32 x = 24576 + 9216 * i;
        Join(level, AddWaypoint(level, x, GROUND, 16384), AddWaypoint(level, x, GROUND, 65536));
        char name[16];
        std::snprintf(name, sizeof name, "CABLE%d", i + 1);
        level.objects.push_back(Object("F_CABLERAILWAY", name, x, GROUND + 512, 16384 + 1024));
        std::snprintf(name, sizeof name, "BELLCABLE%d", i + 1);
        level.objects.push_back(Object("F_BELL", name, x + 3072, GROUND + 1024, 65536));
    }
    for (int i = 0; i < 5; i++) {
        const i32 x = 12288 + 12288 * i, z = 110592;
        const u16 a = AddWaypoint(level, x, GROUND + 2048, z), b = AddWaypoint(level, x + 4096, GROUND + 3072, z + 4096),
                  c = AddWaypoint(level, x, GROUND + 2048, z + 8192);
        level.waypoints[a].next[0] = b, level.waypoints[b].next[0] = c, level.waypoints[c].next[0] = a;
        char name[16];
        std::snprintf(name, sizeof name, "BEE%d", i + 1);
        level.creatures.push_back(Npc("F_BEE", name, x, GROUND + 2048, z, a));
    }
}

// Map 29: the raft "RAFT2" on the river between its markers, and a hidden "RAFT".
static void AddRiverRafts(LevelDesc& level)
{
    Marker(level, "RAFT1", CellMid(10), CellMid(30));
    Marker(level, "RAFT2", CellMid(48), CellMid(30));
    level.objects.push_back(Object("F_RAFT2", "RAFT2", CellMid(10), 0, CellMid(30)));
    ObjectPlacement hidden = Object("F_RAFT", "RAFT", CellMid(30), 0, CellMid(34));
    hidden.flags |= plc_HIDDEN;
    level.objects.push_back(hidden);
}

// Map 27: the raft "RAFT" on the lake and its 14 stops, a grid of three by four and two more.
static void AddLakeRaft(LevelDesc& level)
{
    level.objects.push_back(Object("FD_RAFT", "RAFT", CellMid(8), 0, CellMid(10)));
    for (int row = 0; row < 4; row++)
        for (int col = 0; col < 3; col++) {
            char name[8];
            std::snprintf(name, sizeof name, "W%d%d", col, row);
            Marker(level, name, CellMid(8 + 10 * col), CellMid(10 + 7 * row));
        }
    Marker(level, "WA", CellMid(33), CellMid(12));
    Marker(level, "WB", CellMid(33), CellMid(32));
}

// Map 4: the guardian's face and arm beside the entries, and Jeck's three hiding places.
static void AddMeadow(LevelDesc& level)
{
    level.objects.push_back(Object("F_GUARDFACE", "GUARDIAN", 12288, GROUND, 4096));
    level.objects.push_back(Object("F_GUARDIAN_LARM", "GUARDIANARM", 17408, GROUND, 4096));
    Marker(level, "JECK1", 40960, 20480);
    Marker(level, "JECK2", 90112, 40960);
    Marker(level, "JECK3", 139264, 61440);
}

// Map 29: two maze zones, each with a kobold in it, beyond the river.
static void AddMaze(LevelDesc& level)
{
    const i32 z = 114688;
    for (int i = 0; i < 2; i++) {
        const i32 x = 20480 + 61440 * i;
        level.zones.push_back(rgnw_Zone(i ? "_ENEMYCOUNT2" : "_ENEMYCOUNT", x, GROUND, z, 6144));
        level.creatures.push_back(Creature("F_KOBOLD", "STAND", x, GROUND, z));
    }
}

// The exits along the far wall.
static void AddExits(LevelDesc& level, const ForestMapInfo& m)
{
    int exits = 0;
    char name[32];
    for (const auto& x : kExits)
        if (x.from == m.map) {
            std::snprintf(name, sizeof name, "WJ_4_%d_%d_0", x.to, x.entry);
            level.zones.push_back(rgnw_Zone(name, 6144 + 6144 * exits++, GROUND, m.rows * 2048 - 6144, 1024));
        }
}

static void AddSceneStages(LevelDesc& level, int map);

// Map 28, the toad's lair: the save hint a few steps in, the arena zones round the two arenas' middles,
// the bee basket in its cell between them, and the toad's parts parked beside its home.
static void AddToadLair(LevelDesc& level)
{
    level.zones.push_back(rgnw_Zone("W_SAVEHINT", 10240, GROUND, 14336, 2048));
    level.zones.push_back(rgnw_Zone("W_QUACK1", 53248, GROUND, 47104, 12288));
    level.zones.push_back(rgnw_Zone("W_QUACK2", 51200, GROUND, 73728, 12288));
    level.objects.push_back(Object("F_BEEBASKET", "BEEBASKET", 27 * 2048 + 1024, GROUND + 4096, 29 * 2048 + 1024));
    const char* const parts[] = { "F_KROETEKNUBBEL", "F_KROETEZUNGE", "F_KROETEZUNGED", "F_SCHLEIM" };
    int i = 0;
    for (const char* key : parts) level.creatures.push_back(Creature(key, "STAND", 98304 + 4096 * i++, GROUND, 4096));
}

LevelDesc frsw_Map(int map)
{
    const ForestMapInfo* info = frsw_MapInfo(map);
    if (!info) return {};
    const ForestMapInfo& m = *info;
    LevelDesc level = Ground(m);
    // Entry points in a row along the near wall; what the hero is shown first on maps 2, 4 and 8
    // stands beside them, in the camera's view. On the race map they stand before the start line.
    if (m.map == 10)
        rgnw_AddEntries(level, EntryCount(m.map), RACE_CX - 14336, GROUND, 4096);
    else
        rgnw_AddEntries(level, EntryCount(m.map), 4096, GROUND, 6144);
    AddExits(level, m);
    rgnw_PlaceNamed(level, kNames, m.map, m.columns, GROUND, 24576, 4096, GROUND_BASE + 2);
    switch (m.map) {
    case 2:
        level.objects.push_back(Object("F_MAGICFLOWER", "MAGICFLOWER", 12288, GROUND, 6144));
        AddCableCars(level);
        break;
    case 4: AddMeadow(level); break;
    case 5: level.creatures.push_back(Npc("F_FAIRY3", "GWEN", 96256, GROUND, 109568)); break;
    case 6:
        AddBridge(level);
        // A mantis by the silk, far out of the entry's sight: its silk falls once nothing is left in its zone.
        level.creatures.push_back(Creature("F_MANTIS", "STAND", 86016, GROUND, 49152));
        level.zones.push_back(rgnw_Zone("W_MANTISCOUNT", 86016, GROUND, 49152, 6144));
        break;
    case 8:
        for (int i = 0; i < 3; i++) {
            char name[16];
            std::snprintf(name, sizeof name, "BANDIT%d", i + 1);
            level.objects.push_back(Object("F_BANDIT", name, 10240 + 2048 * i, GROUND + 1024, 4096));
        }
        break;
    case 10: AddRace(level); break;
    case 25: level.zones.push_back(rgnw_Zone("SNOW", 40960, GROUND, 40960, 24576)); break;
    case 28: AddToadLair(level); break;
    case 27: AddLakeRaft(level); break;
    case 29:
        AddRiverRafts(level);
        AddMaze(level);
        break;
    default: break;
    }
    AddSceneStages(level, m.map);
    return level;
}

// The forest's models, drawn by code: boxes of their sizes, the faces each a size of its own so
// that the expressions differ; the plant, its leaves and the guardian's arm move.
static void AddModels(LevelDesc& level)
{
    const struct {
        const char* name;
        i16 half;
    } models[] = {
        { "FGUARDFACE", 1536 },       { "FGUARDFACE_A", 1792 },  { "FGUARDFACE_O", 1664 }, { "FGUARDFACE_EVIL", 2048 },
        { "FGUARDFACE_BLINK", 1408 }, { "FCGATEWING", 1024 },    { "FBANDIT", 768 },       { "FMAGICACRYSTAL", 512 },
        { "FFOGPATCH", 1024 },        { "F_FOGPATCH", 1024 },    { "F_FOGPATCH_N", 1024 }, { "FEXTREMOTRAP", 1024 },
        { "DFLEVER", 256 },           { "GORGOR_MISSILE", 384 }, { "FIOCORN", 256 },        { "FCABLERAILWAY", 2048 },
        { "FBELL", 512 },             { "FRAFT", 2048 },         { "FDRAFT", 2048 },         { "FIODOOR", 1536 },
        { "FHARPSTRINGS", 1024 },     { "FIOBEEBASKET", 512 },   { "PLASMA_GREEN", 2560 },  { "PLASMA_YELLOW", 512 },
        { "BEEBASKET", 768 },         { "KROETEKNUBBEL", 768 },  { "BEES", 384 },
    };
    for (const auto& md : models) {
        level.rigidModels.push_back(levw_BoxModel(md.half));
        level.modelNames.push_back(md.name);
    }
    // Key frames of 256: about half a second each at rate 16, so a bite lasts some five seconds.
    mdw_AddAnimatedBoxFrames(level, "BPLANT", 1024, 2048, { { "BPLANT_ATTACK", 10, 256 } });
    mdw_AddAnimatedBoxFrames(level, "BBLATT", 512, 768, { { "BPLANTBLATT_MOVE", 4, 256 } });
    mdw_AddAnimatedBoxFrames(level, "GUARDIANL", 1024, 4096,
                             { { "GUARDIANL_HOLD", 2, 256 }, { "GUARDIANL_UP", 4, 256 } });
    // The toad: its leap leaves the ground on the third key frame of "KROETE_JUMP", its tongue
    // comes out past the third of "KROETE_ATTACKA"; the jellyfish sit on the four top corners.
    mdw_AddAnimatedBoxFrames(level, "KROETE", 3072, 4096,
                             { { "KROETE_STAND", 2, 64 }, { "KROETE_WALKA", 2, 64 }, { "KROETE_JUMP", 4, 64 },
                               { "KROETE_WINK", 2, 64 }, { "KROETE_QUACK", 2, 64 }, { "KROETE_ATTACKA", 4, 64 },
                               { "KROETE_DIE", 4, 128 } },
                             { 0, 0, 0, 0, 0x10, 0x10, 0x10, 0x10 });
    mdw_AddAnimatedBoxFrames(level, "ZUNGE", 256, 512, { { "ZUNGE_SLASH", 2, 64 } });
    mdw_AddAnimatedBoxFrames(level, "ZUNGE2", 512, 1024, { { "ZUNGE2_DIE", 8, 64 } });
    mdw_AddAnimatedBoxFrames(level, "SCHLEIM", 1024, 256, { { "SCHLEIM", 4, 64 } });
}

std::vector<RegionArchive> frsw_Archives()
{
    std::vector<RegionArchive> out;
    for (const char* set : kForestSets) out.push_back({ set, {} });
    for (const ForestMapInfo& m : kMaps)
        for (RegionArchive& a : out) {
            if (a.set != m.set) continue;
            LevelDesc level = frsw_Map(m.map);
            AddModels(level);
            a.levels.push_back({ m.member, std::move(level) });
        }
    return out;
}

// --- pictures, sounds, rules, texts ----------------------------------------------------------

// A creature's figure: its poses and how many frames each has; the attack returns to the move.
struct Figure {
    const char* set;
    u8 colour;
    std::vector<const char*> poses;   // the first is the move pose
};

void frsw_AddPictures(TplDesc& d, std::vector<AnimSetDesc>& sets)
{
    const int texture = int(d.pages8.size());
    d.pages8.push_back(Bytes(TPLW_PAGE8, 255));
    Bytes& page = d.pages8.back();
    auto fill = [&](int x0, int y0, int w, int h, u8 c) {
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++) page[size_t(y * 256 + x)] = c;
    };
    // Cells of 16 x 32 texels, filled in order.
    int cell = 0;
    auto frame = [&](u8 colour, int pose, int f, int frames) {
        const int u = 16 * (cell % 16), v = 32 * (cell / 16);
        cell++;
        fill(u + 3, v + 6, 10, 24, colour);
        fill(u + 4, v + 6 + 4 * (f % 4), 8, 3, 1);                    // a white band that moves each frame
        if (pose == 1) fill(u + (f & 1 ? 0 : 12), v + 10, 4, 8, 2);   // the attack: a red claw out
        if (pose == 2) fill(u + 3, v + 2, 10, 4, 11);                 // hit: a crimson cap
        (void)frames;
        return spw_Frame(texture, u8(u), u8(v), 16, 32, 3);
    };
    const Figure figures[] = {
        { "MANTIS", 6, { "WALK", "ATTACK", "HIT", "STAND" } },
        { "GORGOR", 9, { "WALK", "ATTACK", "HIT", "STAND" } },
        { "KOBOLD", 8, { "WALK", "ATTACK", "HIT", "STAND" } },
        { "KOBOLD2", 7, { "WALK", "ATTACK", "HIT", "STAND" } },
        { "KOBOLD_CHEF", 3, { "WALK", "ATTACK", "HIT", "STAND" } },
        { "SWAMPTHING", 5, { "WALK", "ATTACK", "HIT", "STAND" } },
        { "ASSEL", 3, { "WALK", "ATTACK", "HIT", "STAND" } },
        { "DARKLING", 0, { "FLY", "ATTACK", "HIT" } },
        { "PIRANHIA", 4, { "WALK", "JUMP", "HIT", "STAND", "SWIM" } },
        { "BUNNY", 10, { "WALK" } },
        { "BIRD2", 1, { "FLY" } },
        { "JELLYFISH", 4, { "WALK", "FLY" } },
    };
    for (const Figure& fig : figures) {
        AnimSetDesc set{ fig.set, {}, {} };
        for (size_t p = 0; p < fig.poses.size(); p++) {
            // Strikes fall on frames 1 and 2: the attack has four frames and goes back to the move.
            const int frames = p == 1 ? 4 : 2;
            set.anims.push_back({ fig.poses[p], u8(set.frames.size()), u8(frames), u8(p == 1 || p == 2 ? 0 : p) });
            for (int f = 0; f < frames; f++) set.frames.push_back(frame(fig.colour, int(p), f, frames));
        }
        sets.push_back(set);
    }
    // The corn's leaves and the plant's logs, the kobold's stone and the swamp thing's slime.
    const int base = 32 * ((cell + 15) / 16);
    fill(0, base, 8, 8, 6), fill(2, base + 2, 4, 4, 1);
    fill(8, base, 16, 6, 9), fill(10, base + 2, 12, 2, 8);
    fill(24, base, 8, 8, 9), fill(32, base, 8, 8, 5);
    // The leaves join the set "LEAF" that every region has (its logs "BUCHE"); a set list
    // without it gets one of its own.
    AnimSetDesc* leaf = nullptr;
    for (AnimSetDesc& have : sets)
        if (have.name == "LEAF") leaf = &have;
    if (!leaf) {
        sets.push_back({ "LEAF", { { "BUCHE", 0, 1, 0 } }, { spw_Frame(texture, 8, u8(base), 16, 6, 0) } });
        leaf = &sets.back();
    }
    const u8 anim = u8(leaf->anims.size());
    leaf->anims.push_back({ "LEAF", u8(leaf->frames.size()), 1, anim });
    leaf->frames.push_back(spw_Frame(texture, 0, u8(base), 8, 8, 0));
    sets.push_back({ "KOBOLD2_MISSILE", { { "STONE", 0, 1, 0 } }, { spw_Frame(texture, 24, u8(base), 8, 8, 0) } });
    sets.push_back({ "SWAMPTHING_MISSILE", { { "SLIME", 0, 1, 0 } }, { spw_Frame(texture, 32, u8(base), 8, 8, 0) } });
    // The racers, the ladybugs with their place and lap signs, the race bunny and the bee.
    std::vector<RegionFigure> racers = {
        { "BUGA", 2, { { "WALK", 2 } } },          { "BUGB", 3, { { "WALK", 2 } } },
        { "SLUG", 5, { { "WALK", 2 } } },          { "LADYBUGRED", 2, { { "FLY", 2 } } },
        { "LADYBUGGREEN", 7, { { "FLY", 2 } } },   { "LADYBUGYELLOW", 11, { { "FLY", 2 } } },
        { "FAIRY_RACEBUNNY", 10, { { "TALK", 2 }, { "STAND", 2 } } }, { "BEE", 11, { { "FLY", 2 } } },
        { "POS", 1, {} },                          { "LAP", 9, {} },
        { "QHEARTA", 2, { { "STAND", 1 } } },      { "QHEARTB", 2, { { "STAND", 1 } } },
        { "QHEARTC", 2, { { "STAND", 1 } } },
    };
    for (RegionFigure& sign : racers)
        if (sign.anims.empty()) {
            static const char* const kPos[6] = { "POSA", "POSB", "POSC", "POSD", "POSE", "POSF" };
            static const char* const kLap[6] = { "LAPA", "LAPB", "LAPC", "LAPD", "LAPE", "LAPF" };
            for (int i = 0; i < 6; i++) sign.anims.push_back({ std::string(sign.name) == "POS" ? kPos[i] : kLap[i], 1 });
        }
    rgnw_AddFigures(d, sets, racers);
    // On the race the hero runs in his insect form: the legs' poses under the form's own name.
    AnimSetDesc bug = spw_SampleHeroSets()[0];
    bug.name = "ODRICKBUG";
    sets.push_back(bug);
}

void frsw_AddSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    out.push_back(sndw_Sound("FIO_BPLANT_ATTACK", sndw_Noise(r, 250, 7000, 601), r));
    out.push_back(sndw_Sound("MAGIC", sndw_Tone(r, 1320, 1500, 6000), r));
    SoundDesc wheel = sndw_Sound("WHEEL", sndw_Noise(r, 400, 5000, 602), r);
    wheel.loop = 1;
    out.push_back(wheel);
    out.push_back(sndw_Sound("LEAVES1", sndw_Noise(r, 300, 4000, 603), r));
    out.push_back(sndw_Sound("SWITCH", sndw_Tone(r, 700, 120, 8000), r));
    // The NPCs' hums, the racers' engines, the cable car, the bell and the wood of the rafts.
    const struct {
        const char* name;
        int hz;
        bool loop;
    } hums[] = { { "FAIRIES", 1760, true }, { "BEETLE", 140, true },  { "BEE", 220, true },    { "DRIVE", 90, true },
                 { "CABLECAR", 70, true },  { "BELL", 990, false },   { "WOOD1", 160, false } };
    for (const auto& h : hums) {
        SoundDesc tone = sndw_Sound(h.name, sndw_Tone(r, h.hz, h.loop ? 500 : 400, 5000), r);
        tone.loop = h.loop ? 1 : 0;
        out.push_back(tone);
    }
    out.push_back(sndw_Sound("BRAKE", sndw_Noise(r, 300, 6000, 604), r));
    // The fairy lights, the beams, the harp's sparkle and the hero growing back.
    const struct {
        const char* name;
        int hz;
        bool loop;
    } lights[] = { { "BEAMLOOP", 440, true }, { "SPARKLE", 2640, true }, { "HARP", 660, true },
                   { "SHRINK", 330, true },   { "BEAM", 520, false },    { "ZAP", 1800, false } };
    for (const auto& l : lights) {
        SoundDesc tone = sndw_Sound(l.name, sndw_Tone(r, l.hz, l.loop ? 600 : 200, 6000), r);
        tone.loop = l.loop ? 1 : 0;
        out.push_back(tone);
    }
    out.push_back(sndw_Sound("BURST", sndw_Noise(r, 250, 7000, 605), r));
    SoundDesc tornado = sndw_Sound("TORNADO", sndw_Noise(r, 600, 6000, 606), r);   // the twister's whirl
    tornado.loop = 1;
    out.push_back(tornado);
    // The toad's jumps, wind, tongue, jellyfish, poison, croak, hits and bees; the big hit, the inn's
    // horn and the harp's fall.
    const struct {
        const char* name;
        int hz;
        bool loop;
    } toad[] = { { "POISENER_JUMP1", 110, false }, { "POISENER_JUMP", 90, false },  { "POISENER_AIR", 300, false },
                 { "POISENER_WIND", 0, true },     { "POISENER_TONGUE", 520, false }, { "POISENER_JELLY", 700, false },
                 { "POISENER_POISON", 240, false }, { "POISENER_CROAK", 130, false }, { "POISENER_HIT", 160, false },
                 { "POISENER_BEES", 0, true },     { "POISENER_DEAD", 70, false },  { "BIG", 0, false },
                 { "HORN", 440, false },           { "FALL", 0, false } };
    u32 seed = 607;
    for (const auto& t : toad) {
        SoundDesc sd = sndw_Sound(t.name, t.hz ? sndw_Tone(r, t.hz, 400, 6000) : sndw_Noise(r, 500, 6000, seed++), r);
        sd.loop = t.loop ? 1 : 0;
        out.push_back(sd);
    }
    // The fighters' steps and strikes, each a pitch of its own.
    const char* const fighters[] = { "MANTIS", "GORGOR", "KOBOLD", "KOBOLD2", "SWAMPTHING", "ASSEL", "DARKLING" };
    int hz = 180;
    for (const char* f : fighters) {
        char name[32];
        std::snprintf(name, sizeof name, "%s_ATTACK", f);
        out.push_back(sndw_Sound(name, sndw_Noise(r, 200, 6000, u32(hz)), r));
        std::snprintf(name, sizeof name, "%s_WALK", f);
        out.push_back(sndw_Sound(name, sndw_Tone(r, hz, 150, 3000), r));
        hz += 40;
    }
}

Bytes frsw_Rules()
{
    static const char* const kRows[] = { "F_MANTIS",     "F_GORGOR",     "F_BUNNY",   "F_BIRD2",     "F_KOBOLD",
                                         "F_PIRANHIA",   "F_DARKLING",   "F_ASSEL",   "F_JELLYFISH", "FIO_BPLANT",
                                         "FIO_BBLATT",   "F_BUGA",       "F_BUGB",    "F_SLUG",      "F_KOBOLD2",
                                         "F_KOBOLDCHEF", "F_SWAMPTHING", "F_TWISTER", "POPOP",       "DREIBEIN",
                                         "DREIBEIN2" };
    std::vector<CreatureRule> creatures;
    // The toad: sixty hit points, few enough for the bow; its parts are never worn down.
    creatures.push_back(rulw_Creature("F_EB_POISONER", 5, 2u << 16 | 60, 500));
    for (const char* part : { "F_EB_KNUBBEL", "F_EB_ZUNGE", "F_EB_SCHLEIM" })
        creatures.push_back(rulw_Creature(part, 5, 2u << 16 | 10000, 0));
    for (const char* key : kRows) {
        CreatureRule r = rulw_Creature(key, 2, 0x0308, 20);   // 8 + 3 hit points
        r.walkSpeed = 120;
        r.courage = 220;   // they stand and fight
        r.groupCourage = 20;
        r.sightRange = 10;
        r.attackRange = 2;   // they strike from where they stop before the hero
        r.idleChance = 0;    // the fighters never stop to idle while the hero is about
        if (key == std::string("F_BUNNY") || key == std::string("F_BIRD2")) r.idleChance = 64;
        creatures.push_back(r);
    }
    const char* const attacks[] = { "W_KOBOLD", "W_GORGOR",   "W_KOBOLD2",   "W_SWAMPTHING", "W_MANTIS",
                                    "W_ASSEL",  "W_DARKLING", "W_JELLYFISH", "W_PIRANHIA",   "W_FIOCORN",
                                    "W_TWISTER", "W_EQUAKE", "W_EB_MELEE", "W_EB_KNUBBEL", "W_EB_ZUNGE",
                                    "W_EB_SCHLEIM", "W_FTRAP", "W_FSPIKETRAP" };
    for (CreatureRule& r : creatures)
        for (u8& share : r.resist) share = 100;   // a blow bites in full: without it none would hurt them
    std::vector<AttackRule> out;
    for (const char* a : attacks) out.push_back(rulw_Attack(a, 0x0104, 0x0104, 0));
    return rulw_Build(creatures, out);
}

// The conversations: a question ends in '@' with the follow-up keys of its answers, a gift begins
// with the item markup that hands it over.
static const DlgEntries kTalkTexts = {
    // the village and its rooms
    { "!MERINA_1TALK", u"The well is dry. Bring me water, please." },
    { "!MERINA_THEREISWATER", u"Water at last! Go and tell Siniver." },
    { "MERINA_WHEREISWATER", u"Have you found water yet?" },
    { "MERINA_QUESTDONE", u"Thank you for the water." },
    { "LISA_1TALK", u"The ladybug race is on. Will you ride?@LISA_RIDE" },
    { "LISA_RIDE", u"Then off to the track!" },
    { "!LISA_BUGRACE", u"The ladybugs race when the mayor allows it." },
    { "LISA_NOT_YOU_AGAIN", u"Not you again, champion!" },
    { "!STATIST1_1TALK", u"Siniver wants to see you." },
    { "STATIST1_QUESTDONE", u"Gwen is free, thanks to you." },
    { "!STATIST2_1TALK", u"Lovely weather for fairies." },
    { "!STATIST3_1TALK", u"Mind the bridge troll." },
    { "STATIST5_1TALK", u"The harp has not played for years." },
    { "GUARD1_1TALK", u"Welcome to the village." },
    { "!ARUNA_1TALK", u"I could mend the harp with a tuning fork and a knife." },
    { "!ARUNA_NEEDALL", u"Bring me a tuning fork and a knife." },
    { "ARUNA_NEEDKNIFE", u"Now I only need a knife." },
    { "ARUNA_NEEDFORK", u"Now I only need a tuning fork." },
    { "!ARUNA_QHHASBOTH", u"Both tools! Take these strings to the harp." },
    { "ARUNA_GOTUNEHARP", u"Go and string the harp." },
    { "ARUNA_QUESTDONE", u"The harp sounds again." },
    { "LYSINTHIA_1TALK", u"Aruna is looking for her tools." },
    { "LYSINTHIA_QUESTDONE", u"Aruna has her tools back." },
    { "!SINIVER_1TALK", u"Merina needs water. Help her first." },
    { "SINIVER_HELPMERINA", u"Has Merina her water?" },
    { "SINIVER_ILIKERACES", u"Win the ladybug race and we will talk." },
    { "!SINIVER_GIVETICKET", u"$Q_TICKET 1 A willow twig! Take this ticket." },
    { "!SINIVER_FREEGWEN", u"The kobolds hold Gwen. Free her!" },
    { "SINIVER_QUESTDONE", u"Gwen is home. Thank you." },
    // the fairy town
    { "!APYDIA_1TALK", u"$Q_BEEGLASS 1 My five bees flew off. Catch them in this glass." },
    { "APYDIA_NOBEES", u"No bees yet?" },
    { "APYDIA_NOTALLBEES", u"I had exactly five bees." },
    { "APYDIA_ALLBEES", u"All five! Thank you." },
    { "APYDIA_QUESTDONE", u"My bees hum happily." },
    { "!FAIRY01_1TALK", u"The princess sleeps." },
    { "!FAIRY02_1TALK", u"Horpach is the greatest magician." },
    { "FAIRY03_1TALK", u"Have you seen the cable cars?" },
    { "FAIRY04_1TALK", u"Hello, stranger." },
    { "!FAIRY05_1TALK", u"The river is poisoned." },
    { "FAIRY06_1TALK", u"Lonicera sells fine goods." },
    { "FAIRY07_1TALK", u"Fiona always wins at the inn." },
    { "!FAIRY08_1TALK", u"The moon flower glows at night." },
    { "FAIRY09_1TALK", u"Tra la la." },
    { "GUARD2_1TALKF", u"Behave in the fairy town." },
    // the gold makers and the meadow
    { "!MYRKA_1TALK", u"Go to the meadow and find my sister." },
    { "MYRKA_GOTOMEADOW", u"The meadow is past the gate." },
    { "MYRKA_IMAKEGOLD", u"I make fairy gold from mantis silk and a bee sting." },
    { "MYRKA_UNEEDSILK", u"You still need the silk." },
    { "MYRKA_UNEEDSTING", u"You still need the sting." },
    { "!MYRKA_GIVEGOLD", u"$Q_FAIRYGOLD 1 Here is your fairy gold." },
    { "MYRKA_QUESTDONE", u"The gold did its work." },
    { "MYRKA_HEREISMOREGOLD", u"$Q_FAIRYGOLD 1 Lost it? Here is more gold." },
    { "!ELEBETH_1TALK", u"My sister sent you? Good." },
    { "ELEBETH_IMAKEGOLD", u"Bring me mantis silk and a bee sting." },
    { "ELEBETH_UNEEDSILK", u"The silk is missing." },
    { "ELEBETH_UNEEDSTING", u"The sting is missing." },
    { "ELEBETH_GIVEGOLD", u"$Q_FAIRYGOLD 1 Here is your fairy gold." },
    { "ELEBETH_QUESTDONE", u"Jeck is caught, I hear." },
    { "ELEBETH_HEREISMOREGOLD", u"$Q_FAIRYGOLD 1 Here is more gold." },
    { "!TELI_1TALK", u"Duna needs the three seals." },
    { "!TELI_NOSEAL", u"The seals are still missing." },
    { "TELI_QUESTDONE", u"The seals are back." },
    { "!FENDIA_1TALK", u"Find the seals for Duna." },
    { "FENDIA_NOSEAL", u"No seals yet." },
    { "FENDIA_QUESTDONE", u"Well done." },
    { "QH_GOLDENLIGHT", u"A golden light flickers in the grass." },
    { "JECK_1TALK", u"You caught me! Answer my riddle and I'll behave." },
    { "ODRICK_JECKTALK", u"Go on then." },
    { "JECK_RIDDLE1", u"What has roots nobody sees and is taller than trees?" },
    { "JECK_RIDDLE1A", u"Is it a tree?@JECK_RIDDLE1B JECK_RIDDLE1B" },
    { "JECK_RIDDLE1B", u"Is it a mountain?@JECK_RIDDLE1C JECK_RIDDLE1C" },
    { "JECK_RIDDLE1C", u"Is that your last word?@" },
    { "JECK_RIDDLE2", u"What can run but never walks?" },
    { "JECK_RIDDLE2A", u"Is it a fox?@JECK_RIDDLE2B JECK_RIDDLE2B" },
    { "JECK_RIDDLE2B", u"Is it a ladybug?@JECK_RIDDLE2C JECK_RIDDLE2C" },
    { "JECK_RIDDLE2C", u"Is it a river?@JECK_RIDDLE2D JECK_RIDDLE2D" },
    { "JECK_RIDDLE2D", u"Is that your last word?@" },
    { "JECK_RIDDLEAGAIN", u"Another riddle?@" },
    { "JECK_NORIDDLE", u"Coward!" },
    { "JECK_QUESTDONE", u"I'll be good, promise." },
    { "GWEN_THANKYOU", u"Thank you for freeing me!" },
    // the winter and spring houses, the maze
    { "!IRWEN_1TALK", u"Welcome to the winter house." },
    { "!IRWEN_RIVERPOISON", u"The river is poisoned. Bring me an empty bucket." },
    { "!IRWEN_ALLDONE", u"A bucket! Take my flower and this water." },
    { "!IRWEN_GIVESFLOWERBUCKET", u"Here, my winter flower and clean water." },
    { "IRWEN_NOBUCKET", u"Find an empty bucket." },
    { "IRWEN_QUESTDONE", u"Stay warm." },
    { "!LEONA_1TALK", u"My sister Sarina's maze is full of creatures." },
    { "LEONA_NOTDONE", u"The maze is still not clear." },
    { "!LEONA_GIVEFLOWER", u"$Q_FLOWER_SP 1 Take my spring flower." },
    { "LEONA_QUESTDONE", u"Thank you again." },
    { "!SARINA_1TALK", u"Creatures have taken my maze." },
    { "SARINA_MAZEOCCUPIED", u"There are still creatures in the maze." },
    { "SARINA_QUESTDONE", u"My maze is free." },
    // the princess's hall
    { "!HELIANA_1TALK", u"..." },
    { "MERIVEN_VESSEL", u"Meriven might know how to wake her." },
    { "HELIANA_QUESTDONE", u"I am awake, thanks to you." },
    { "!CORVINE_1TALK", u"The princess must not be woken lightly." },
    { "CORVINE_QUESTDONE", u"Long live the princess." },
    { "!HORPACH_1TALK", u"I need my wand back." },
    { "HORPACH_TAKEWAND", u"My wand!" },
    { "HORPACH_NEEDWAND", u"Where is my wand?" },
    { "HORPACH_WRONGFORMULA", u"That book holds the wrong formula." },
    { "ODRICK_WHEREISANTIDOTE", u"How do we cure the river?" },
    { "HORPACH_NEEDFLOWERS", u"Bring me the four seasons' flowers." },
    { "HORPACH_NOTALLFLOWERS", u"Not all four flowers yet." },
    { "!HORPACH_NEEDFORMULA", u"Now I need the formula." },
    { "HORPACH_GIMMEFORMULA", u"The formula, please." },
    { "!HORPACH_MAKEANTIDOTE", u"$Q_ANTIDOTE_B 1 Here is the antidote. Smile must bless it." },
    { "HORPACH_ANTIDOTEDONE", u"Take the antidote to Smile." },
    { "HORPACH_QUESTDONE", u"You beat me fairly." },
    { "ASLIGHTODR_LETSPLAY", u"A light duel, magician? Let's play." },
    { "ASLIGHTHORPACH_IAMGREAT", u"Watch the greatest magician!" },
    { "ASLIGHTODR_IMPRESSIVE", u"Impressive." },
    { "ASLIGHTODR_LAUGH", u"Is that all?" },
    { "ASLIGHTODR_IBEATYA", u"My turn." },
    { "ASLIGHTODR_OOPS", u"Oops." },
    { "ASLIGHTODR_WHATYASAYNOW", u"What do you say now?" },
    { "ASLIGHTHORPACH_TRYAGAIN", u"Try again some day." },
    { "!ASLIGHTHORPACH_ILOST", u"I lost..." },
    { "!ODRICK_POSTVISION", u"What a vision!" },
    { "LONICERA_1TALK", u"Welcome to my shop." },
    { "!LONICERA_TELLHONEY", u"Bring me honey and I'll give you a poppa." },
    { "!LONICERA_GIVEPOPPA", u"$Q_POPPA 1 Sweet honey! Here is your poppa." },
    { "!LONICERA_OFFERRAYGLASS", u"Beat Horpach and the ray glass is yours." },
    { "!LONICERA_GIVERAYGLASS", u"$Q_RAYGLASS_E 1 You beat him! Take the ray glass." },
    { "LONICERA_SHOPPING", u"Will you buy something?@" },
    { "LONICERA_SHOPYES", u"Have a look." },
    { "LONICERA_TRADE", u"Lonicera's shop" },
    { "MERIVEN_GOTTHEBEAM", u"You caught the moon beam!" },
    { "MERIVEN_QUESTDONE", u"The moon smiles on you." },
    { "MERIVEN_AREYOUDAU", u"Fill the glass at the moon flower." },
    { "MERIVEN_TELLYAHOW", u"Hold the glass in the moon flower's light." },
    { "MERIVEN_MOONBEAM", u"Only a moon beam wakes the princess." },
    { "AMBER2_1TALK", u"The princess still sleeps." },
    { "AMBER2_LTALK", u"The princess is awake!" },
    { "IRWEN2_1TALK", u"Poor princess." },
    { "IRWEN2_LTALK", u"What a day!" },
    { "LEONA2_1TALK", u"We wait for a miracle." },
    { "LEONA2_LTALK", u"A miracle!" },
    // the inn
    { "!AMBER_1TALK", u"I carve trumpets." },
    { "AMBER_PLAYSONG", u"Play my song on the trumpets." },
    { "AMBER_QUESTDONE", u"A fine melody." },
    { "!FIONA_1TALK", u"A bet at the wheels?@FIONA_BET" },
    { "FIONA_CHANGEDMIND", u"Changed your mind?@FIONA_BET" },
    { "FIONA_BET", u"Then watch me spin." },
    { "FIONA_NOTAGAIN", u"Not again, you lucky one." },
    { "FIONA_MYTURN", u"My turn." },
    { "FIONA_JACKPOT", u"Jackpot!" },
    { "FIONA_LOST", u"Bad luck for me." },
    { "ODRICK_LOST", u"Nothing." },
    { "FIONA_YOULOOSE", u"You lose!" },
    { "ODRICK_WIN", u"Three alike!" },
    { "FIONA_YOUWIN", u"You win!" },
    { "!MERIVEN_1TALK", u"I am Meriven the druid." },
    { "MERIVEN_GIVEFLOWER", u"$Q_FLOWER_SU 1 For the antidote: my summer flower." },
    { "STATIST02_1TALK", u"Nobody beats Fiona." },
    { "STATIST02_YOUGOTLUCK", u"You beat Fiona!" },
    { "STATIST02_QUESTDONE", u"The princess is awake!" },
    { "!STATIST01_1TALK", u"Horpach knows about the river." },
    { "STATIST01_MERIVENATINN", u"Meriven sits at the inn." },
    // the stone circle
    { "!DUNA_1TALK", u"Bring me the three seals and the herb." },
    { "DUNA_HELPSEAL", u"The seals, please." },
    { "DUNA_FIRSTSEAL", u"One seal. Two more." },
    { "DUNA_SECONDSEAL", u"Two seals. One more." },
    { "DUNA_HERBUTNOSEAL", u"The herb! Now the seals." },
    { "DUNA_ALLSEALSBUTNOHERB", u"All three seals! Now the herb." },
    { "!DUNA_GIVESHAKE", u"$Q_FLOWER_AU 1 $Q_SHRINKPOTION 1 The herb! A shrink potion for you, and my autumn flower." },
    { "DUNA_HELPHERB", u"Where is the herb?" },
    { "DUNA_QUESTDONE", u"The circle is whole." },
    { "!CORINA_1TALK", u"My bee baskets fell down." },
    { "CORINA_NOBASKET", u"Hang my two baskets." },
    { "CORINA_NOTALLBEEBASKETS", u"One basket still missing." },
    { "CORINA_STANDUP", u"Hang it on the stand." },
    { "CORINA_ALLBEEBASKETS", u"Both baskets hang!" },
    { "CORINA_QUESTDONE", u"My bees are home." },
    // the race
    { "RACE_WIN", u"You won the race!" },
    { "RACE_LOST", u"You lost. Race again?@" },
    // the quest log
    { "QUESTLOG_FINDBUCKETF", u"Bring Merina water." },
    { "QUESTLOG_SINIVER", u"See Siniver." },
    { "QUESTLOG_FINDTOOLS", u"Find a tuning fork and a knife for Aruna." },
    { "QUESTLOG_TUNEHARP", u"String the harp." },
    { "QUESTLOG_GOMEADOW", u"Go to the meadow." },
    { "QUESTLOG_REAGENTS", u"Bring mantis silk and a bee sting." },
    { "QUESTLOG_FINDSEALS", u"Find Duna's three seals." },
    { "QUESTLOG_FINDHERB", u"Find Duna's herb." },
    { "QUESTLOG_FINDBUCKET", u"Find an empty bucket." },
    { "QUESTLOG_HELPSARINA", u"Clear Sarina's maze." },
    { "QUESTLOG_WINRACE", u"Win the ladybug race." },
    { "QUESTLOG_FREEGWEN", u"Free Gwen." },
    { "QUESTLOG_GETBEES", u"Catch Apydia's five bees." },
    { "QUESTLOG_GETWAND", u"Find Horpach's wand." },
    { "QUESTLOG_ANTIDOTEITEMS", u"Bring Horpach the four flowers." },
    { "QUESTLOG_GETSMILE", u"Take the antidote to Smile." },
    { "QUESTLOG_TELLHONEY", u"Bring Lonicera honey." },
    { "QUESTLOG_BEATHORPACH", u"Beat Horpach in a light duel." },
    { "QUESTLOG_USEVESSEL", u"Fill the ray glass with moonlight." },
    { "QUESTLOG_FINDBASKET", u"Hang Corina's bee baskets." },
};

// --- the story scenes' stages: the fort, the flower, the princess's hall, the river, the end ------

// Map 5: the chief, the twister and the kobolds of the fort, the chief's walk-in and the door's B zone;
// map 2: the flower's zone; map 7: Heliana's; map 29: the antidote's place and its three fairies;
// map 28: the princess, her four fairies and the two shamans of the end.
static void AddSceneStages(LevelDesc& level, int map)
{
    switch (map) {
    case 5:
        level.creatures.push_back(Creature("F_KOBOLDCHEF", "STAND", 106496, GROUND, 100352));
        level.creatures.push_back(Creature("F_TWISTER", "STAND", 102400, GROUND, 92160));
        for (int i = 0; i < 3; i++) {
            char name[16];
            std::snprintf(name, sizeof name, "KOBOLD%d", i + 1);
            level.creatures.push_back(Npc("F_KOBOLD", name, 98304 + 4096 * i, GROUND, 96256));
        }
        level.zones.push_back(rgnw_Zone("WD_KOBOLDCHEF", 108544, GROUND, 86016, 4096));
        level.zones.push_back(rgnw_Zone("B_KOBOLDFORT", 109772, 2560, 74547, 1024));
        break;
    case 2: level.zones.push_back(rgnw_Zone("_FLOWER", 12288, GROUND, 6144, 4096)); break;
    case 7: level.zones.push_back(rgnw_Zone("_HELIANA", 37888, GROUND, 60416, 6144)); break;
    case 29: {
        level.zones.push_back(rgnw_Zone("_ANTIDOTE", 54272, GROUND, 121856, 4096));
        const char* const fairies[] = { "F_FAIRY1", "F_FAIRY4", "F_FAIRY5" };
        for (int i = 0; i < 3; i++) {
            char name[16];
            std::snprintf(name, sizeof name, "ASFAIRY%d", i + 1);
            CreaturePlacement c = Npc(fairies[i], name, 40960 + 2048 * i, GROUND, 126976);
            c.flags |= plc_HIDDEN;
            level.creatures.push_back(c);
        }
        break;
    }
    case 28: {
        level.creatures.push_back(Npc("F_PRINCESS", "FAIRY PRINCESS", 184320, GROUND, 53248));
        const char* const fairies[] = { "F_FAIRY1", "F_FAIRY2", "F_FAIRY3", "F_FAIRY4" };
        for (int i = 0; i < 4; i++) {
            char name[16];
            std::snprintf(name, sizeof name, "FAIRY %d", i + 1);
            level.creatures.push_back(Npc(fairies[i], name, 174080 + 6144 * (i / 2), GROUND, 61440 - 16384 * (i % 2)));
        }
        level.creatures.push_back(Npc("F_DRUIDESS", "FFOREST SHACH 1", 155648, GROUND, 40960));
        level.creatures.push_back(Npc("F_AMME", "FFOREST SHACH 2", 159744, GROUND, 40960));
        break;
    }
    default: break;
    }
}

// What the scenes say: the remarks of the item uses and every box the five scenes queue.
static const DlgEntries kSceneTexts = {
    { "BLUME_ODRICK_NOTHERE", u"The glass wants moonlight, by the moon flower." },
    { "BLUME_ODRICK_NOTPRINCESS", u"Only the princess needs this light." },
    { "CANNOT_USE_ANTIDOTE", u"Not here. The river must have it." },
    { "ASSMILE_QHHELPHELIANA", u"Can the light of Smile wake her?" },
    { "ASSMILE_MERIVEN", u"Hold the glass high." },
    { "ASSMILE_IRWEN", u"The light knows its way." },
    { "ASSMILE_QHBELIEVE", u"Then let it shine." },
    { "ASSMILE_AWAKE", u"Where... who woke me?" },
    { "ASSMILE_YOUHERO", u"You, stranger? Then you are our hero." },
    { "!ASSMILE_QHANTIDOTE", u"The river is poisoned. Can you make this antidote strong?" },
    { "ASSMILE_DOMAGIC", u"Hold it out to me." },
    { "!ASSMILE_FAREWELL", u"Pour it into the river. Take this mail for your way." },
    { "RAGA_ATTACK", u"Kobolds, at him!" },
    { "!ASRAGA_GWEN1", u"Free at last! Take the fork and the vortex, and thank you." },
    { "QH_KILLED_KROETE", u"The toad is no more." },
    { "FP_ENDSEQ_1", u"The forest breathes again." },
    { "FP_ENDSEQ_2", u"You have our thanks for ever." },
    { "QH_ENDSEQ_1", u"My road goes on." },
    { "S1_ENDSEQ_1", u"The stranger must go on to the canyon." },
    { "S2_ENDSEQ_1", u"I shall show him the path." },
    { "!S2_ENDSEQ_2", u"Follow me, it is not far." },
    { "QH_ENDSEQ_2", u"Lead the way." },
    { "FP_ENDSEQ_3", u"Farewell, and come back one day." },
    { "QH_ENDSEQ_3", u"I will." },
    { "QH_ENDSEQ_4", u"Let us go." },
    { "QUESTLOG_GETSMILE", u"Wake the princess with Smile's light." },
    { "QUESTLOG_KILLTOAD", u"Defeat the toad in the dark forest." },
    { "QUESTLOG_FREEGWEN", u"Free Gwen from the kobold fort." },
};

// The scenes' music: the moon, the fog and the three parts of the end.
static const char* const kSceneTracks[] = { "JFAIRY_MOON", "JFAIRY_FOG", "JFAIRY_END1", "JFAIRY_END2", "JFAIRY_END3" };

static std::string SceneMusicList()
{
    std::string out = "- the fairy forest's story -\r\n";
    for (int i = 0; const char* t : kSceneTracks) {
        std::string name = t;
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        out += name + " " + std::to_string(102 + i++) + "\r\n";
    }
    return out;
}

static void AddSceneTracks(std::vector<DataFile>& out)
{
    const u32 r = 11025;
    for (int i = 0; const char* t : kSceneTracks) {
        Bytes data;
        const int root = 440 + 55 * i++;
        for (i16 v : sndw_Melody(r, { root, root * 5 / 4, root * 3 / 2, root }, 300, 6000)) bw_U16(data, u16(v));
        out.push_back({ std::string("MUS/") + t + ".WAV", wavw_BuildPcm(1, r, 16, data) });
    }
}

// What the zones say.
static const DlgEntries kZoneTexts = {
    { "SAVE_HINT", u"Save before you go on?@SAVE_HINT_YES SAVE_HINT_NO" },
    { "SAVE_HINT_YES", u"Yes" },
    { "SAVE_HINT_NO", u"No" },
    { "GUARDIAN_QHHASPASS", u"You have a ticket. Pass." },
    { "!GUARDIAN_NOWAY", u"No ticket, no way!" },
    { "ASBRIDGE_JAKHUL1", u"Who shakes my bridge?" },
    { "HERE_IS_SILK", u"There is the mantis silk." },
    { "!ASGUARDIAN_MAKEBOW", u"Bring me a willow branch and I make you a bow." },
    { "ASODRICK_GIVESBRANCH", u"Here is the branch." },
    { "!ASGUARDIAN_GIVEBOW", u"Take this bow and these arrows." },
    { "ASGUARDIAN_MOREARROWS", u"Take some more arrows." },
    { "ASGUARDIAN_ENOUGHARROWS", u"You have arrows enough." },
    { "ODRICK_NEEDSSHRINKER", u"I am too big to go in." },
    { "ODRICK_BEEBASKET", u"A basket hangs here already." },
    { "ODRICK_NEEDBEEBASKET", u"A bee basket would hang well here." },
    { "ODRICK_ALLBEEBASKETS", u"Both baskets hang now." },
    { "ODRICK_MISSINGBEEBASKET", u"One basket is still missing." },
    { "ODRICK_INFOBEEBASKET", u"Two hooks for bee baskets." },
    { "ODRICK_GOTSILK", u"I have the mantis silk." },
    { "ODRICK_HARPDONE", u"The harp is strung." },
    { "QH_NEEDSSTRINGS", u"The harp needs strings." },
    { "ODRICK_OPENFORTDOOR", u"The fort's door is shut fast." },
    { "ODRICK_NOBELL", u"There is no bell here." },
    { "ODRICK_COGWHEELINSIDE", u"The cog wheel is inside now." },
    { "!ODRICK_STRANGEMACHINE", u"A strange machine." },
    { "QH_NOTYET", u"Not yet." },
    { "!ODRICK_COGWHEEL", u"A cog wheel is missing here." },
    { "!AMBER_WRONGSONG", u"That was not the song." },
    { "AMBER_YOUGENIUS", u"You played it! You are a genius." },
    { "ASODRICK_HARPFIXED", u"The harp has its strings again." },
    { "ASHARP_FAIRY1", u"We play!" },
    { "ASHARP_FAIRY2", u"Listen!" },
    { "ASHARP_FAIRY3", u"The harp sounds again." },
    { "BOOK_HORPACH02", u"A formula: the four flowers of the seasons, boiled in moonlight." },
    { "BOOK_HORPACH03", u"A formula: the four flowers, boiled at noon." },
};

// The lines of the trader's and the item screens for what the forest hands over or sells.
static void AddItemTexts(DlgEntries& out)
{
    const struct {
        const char* key;
        const char16_t* name;
    } items[] = {
        { "Q_WEED", u"A healing herb." },          { "Q_FLOWER_WI", u"The winter flower." },
        { "Q_FLOWER_SU", u"The summer flower." },  { "Q_FLOWER_AU", u"The autumn flower." },
        { "Q_FLOWER_SP", u"The spring flower." },  { "Q_HONEY", u"A pot of honey." },
        { "Q_WILLOW", u"A willow branch." },       { "Q_WAND", u"A magic wand." },
        { "Q_POPPA", u"A poppa." },                { "Q_BUCKET_E", u"An empty bucket." },
        { "Q_BUCKET_F", u"A bucket of water." },   { "Q_BEE", u"A bee in its glass." },
        { "Q_HEARTA", u"A heart seal." },          { "Q_HEARTB", u"A heart seal." },
        { "Q_HEARTC", u"A heart seal." },          { "Q_SHRINKPOTION", u"A shrinking potion." },
        { "Q_STRINGS", u"Harp strings." },         { "Q_KNIFE", u"A knife." },
        { "Q_MANTISSILK", u"Mantis silk." },       { "Q_BEESTING", u"A bee sting." },
        { "Q_FAIRYGOLD", u"Fairy gold." },         { "Q_BEEBASKET", u"A bee basket." },
        { "Q_TICKET", u"A ticket." },              { "Q_RAYGLASS_E", u"The ray glass, empty." },
        { "Q_RAYGLASS_F", u"The ray glass, full of moonlight." },
        { "Q_ANTIDOTE_B", u"The antidote." },      { "Q_ANTIDOTE_M", u"The strong antidote." },
        { "Q_TUNINGFORK", u"A tuning fork." },     { "Q_BEEGLASS", u"A glass for bees." },
        { "Q_ZAHNRAD", u"A cog wheel." },          { "WP_BOW_BROAD", u"A bow." },
        { "DEF_CHAINMAIL", u"A chain mail." },     { "SP_VORTEX", u"The vortex spell." },
        { "HEAL_POTION_B", u"A big healing potion." },   { "MANA_POTION_B", u"A big mana potion." },
        { "COMBI_POTION", u"A combined potion." },       { "COMBI_POTION_B", u"A big combined potion." },
        { "ANTIDOTE_POTION", u"An antidote." },          { "ANTIDOTE_FLOWER", u"An antidote flower." },
        { "POINTCUBE_MYS", u"A cube of mystic." },
    };
    for (const auto& it : items)
        for (const char* prefix : { "INVDESC_", "INVBUY_", "INVSELL_" }) out.push_back({ std::string(prefix) + it.key, it.name });
}

DlgEntries frsw_Texts(const std::string& language)
{
    (void)language;
    DlgEntries out = {
        { "FOREST_WELCOME", u"The fairy forest." },
        { "GUARDIAN_SPEAK", u"Who walks in my meadow?" },
        { "QH_STARTFOREST", u"So this is the fairy forest." },
        { "ODRICK_MAZECLEARED", u"The maze is clear." },
        { "!LISA_TAKE_TROPHY", u"Here is your trophy, champion!" },
    };
    out.insert(out.end(), kZoneTexts.begin(), kZoneTexts.end());
    out.insert(out.end(), kTalkTexts.begin(), kTalkTexts.end());
    out.insert(out.end(), kSceneTexts.begin(), kSceneTexts.end());
    AddItemTexts(out);
    return out;
}

// The light duel's music and the vision after it.
std::string frsw_MusicList()
{
    return "- the magician's light duel in the fairy forest -\r\njfairy_magus 101\r\n" + SceneMusicList();
}

std::vector<DataFile> frsw_Tracks()
{
    const u32 r = 11025;
    Bytes data;
    for (i16 v : sndw_Melody(r, { 523, 659, 784, 659, 880, 784 }, 300, 7000)) bw_U16(data, u16(v));
    std::vector<DataFile> out = { { "MUS/JFAIRY_MAGUS.WAV", wavw_BuildPcm(1, r, 16, data) } };
    AddSceneTracks(out);
    return out;
}

std::vector<MovieDesc> frsw_Movies()
{
    return { { .name = "VISION2", .width = 320, .height = 240, .frames = 15, .fps = 15, .sound = false,
               .colour = 0x302060 } };
}

Bytes frsw_SpeechPack()
{
    return sndw_BuildSpeechPack({ { "GUARDIAN_SPEAK", sndw_Voice({ 140, 120, 160 }) } }, SPEECH_KEY_START);
}

std::vector<DataFile> frsw_MapScreens()
{
    std::vector<DataFile> out;
    for (bool high : { false, true }) {
        std::vector<ArchiveMember> members;
        for (const char* key : { "FTOWN_BUILD1", "FTOWN_BUILD2" })
            members.push_back({ std::string(key) + ".TPL", tplw_Build(scw_SampleMapScreen(high, key)) });
        out.push_back({ high ? "LEV\\MAP_HI\\FTOWNS.CMP" : "LEV\\MAP\\FTOWNS.CMP", arcw_Build(members) });
    }
    return out;
}
