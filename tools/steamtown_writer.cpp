// tools/steamtown_writer.cpp — the steam town's sample maps: flat ground of each map's size, entry
// points, the travels between the maps of each part of the region, and the zones, objects and
// patches that the town's update and map set-up look for, by name.
#include "tools/steamtown_writer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "audio/speech.h"
#include "regions/steamtown/steamtown.h"
#include "tools/model_writer.h"
#include "tools/rules_writer.h"
#include "tools/wav_writer.h"
#include "world/object.h"
#include "world/objtype.h"

static const SteamMapInfo kMaps[] = {
    { 1, "CRYPT_A", "CRYPT", 84, 64 },
    { 2, "CRYPT_B", "CRYPT", 40, 40 },
    { 3, "CRYPT_C", "CRYPT", 40, 80 },
    { 4, "STEAMER_MINE_1_A", "ST_MINE", 40, 40 },
    { 5, "STEAMER_MINE_1_B", "ST_MINE", 56, 48 },   // wide enough for its two bomb walls
    { 6, "STEAMER_MINE_1_C", "ST_MINE", 40, 40 },
    { 7, "STEAMER_MINE_1_D", "ST_MINE", 48, 64 },   // the railway
    { 8, "STEAMER_A", "STEAM_AB", 96, 96 },
    { 9, "STEAMER_B", "STEAM_AB", 40, 40 },
    { 10, "STEAMER_C", "STEAM_CD", 76, 88 },
    { 11, "STEAMER_D", "STEAM_CD", 48, 52 },
    { 12, "STEAMER_A", "STEAM_AB", 96, 96 },
    { 13, "STEAMER_B", "STEAM_AB", 40, 40 },
    { 14, "STEAMER_C", "STEAM_CD", 76, 88 },
    { 15, "STEAMER_D", "STEAM_CD", 48, 52 },
    { 16, "STEAMER_HAUS1", "STEAM_AB", 20, 20 },
    { 17, "STEAMER_HAUS2", "STEAM_AB", 24, 24 },
    { 18, "STEAMER_HAUS3", "STEAM_AB", 20, 20 },
    { 19, "STEAMER_VATER", "STEAM_AB", 20, 20 },
    { 20, "STEAMER_SCHMIED", "STEAM_AB", 20, 20 },
    { 21, "STEAMER_GASTHAUS", "STEAM_AB", 40, 28 },
    { 22, "STEAMER_MIENER", "STEAM_AB", 20, 20 },
    { 23, "STEAMER_HAUS4", "STEAM_AB", 20, 20 },
};

static void AddTrashySounds(std::vector<SoundDesc>& out);

const SteamMapInfo* stmw_MapInfo(int map)
{
    for (const SteamMapInfo& m : kMaps)
        if (m.map == map) return &m;
    return nullptr;
}

// Placed in rows of slots across the map, in this order.
static const RegionNamed kNames[] = {
    // Map 1: rooms H and I, the fire trap, plasma B and the door from A to B.
    { 1, OBJECT, "DOORHTOC", "S_DOOR" },   // in the first view from the way in
    { 1, ZONE, "EO_DOORHTOC", nullptr },
    { 1, ZONE, "EO_PLASMAH", nullptr },
    { 1, ZONE, "EO_PLASMAI", nullptr },
    { 1, ZONE, "EO_PLASMAB", nullptr },
    { 1, ZONE, "EDO_DOORATOB", nullptr },
    { 1, OBJECT, "DOORATOB", "S_DOOR" },
    { 1, OBJECT, "PLASMAH", "SC_PLASMA" },
    { 1, OBJECT, "PLASMAB", "SC_PLASMA" },
    // Map 2: room F, plasma fields E1..E4 and their switches.
    { 2, OBJECT, "DOORETOF", "S_DOOR" },
    { 2, ZONE, "EO_DOORETOF", nullptr },
    { 2, ZONE, "EO_DOORFTOG", nullptr },
    { 2, ZONE, "EO_PLASMAE1", nullptr },
    { 2, ZONE, "EO_PLASMAE2", nullptr },
    { 2, ZONE, "EO_PLASMAE3", nullptr },
    { 2, ZONE, "EO_PLASMAE4", nullptr },
    { 2, OBJECT, "DOORFTOG", "S_DOOR" },
    { 2, OBJECT, "PLASMAE1", "SC_PLASMA" },
    { 2, OBJECT, "PLASMAE2", "SC_PLASMA" },
    { 2, OBJECT, "PLASMAE3", "SC_PLASMA" },
    { 2, OBJECT, "PLASMAE4", "SC_PLASMA" },
    { 2, OBJECT, "SWITCHE1", "S_SWITCH1" },
    { 2, OBJECT, "SWITCHE2", "S_SWITCH1" },
    { 2, OBJECT, "SWITCHE3", "S_SWITCH1" },
    // Maps 4..7: the lifts, the lift door, the bomb walls.
    { 4, OBJECT, "LIFT1", "SM_LIFT" },
    { 4, OBJECT, "LIFT2", "SM_LIFT" },
    { 4, OBJECT, "LIFTDOOR", "SM_DOOR" },
    { 4, ZONE, "E_LIFTDOOR", nullptr },
    { 5, OBJECT, "LIFT0", "SM_LIFT" },
    { 5, OBJECT, "LIFT1", "SM_LIFT" },
    { 6, OBJECT, "LIFT0", "SM_LIFT" },
    { 6, OBJECT, "LIFT1", "SM_LIFT" },
    { 6, OBJECT, "LIFT2", "SM_LIFT" },
    { 7, OBJECT, "LIFT0", "SM_LIFT" },
    { 7, OBJECT, "LIFT1", "SM_LIFT" },
    { 7, OBJECT, "LIFT2", "SM_LIFT" },
    // The town by day and night: the engine yard's gauges and valve, the scrapyard's save hint and
    // fence.
    { 10, ZONE, "E_MAINWHEEL", nullptr },
    { 10, OBJECT, "STEAMER_INDICATOR1", "S_TANK" },
    { 10, OBJECT, "STEAMER_INDICATOR2", "S_TANK" },
    { 10, OBJECT, "STEAMER_INDICATOR3", "S_TANK" },
    { 10, HIDDEN, "STEAMERTOWN PNEUL", "Q_PNEUL2" },
    { 11, ZONE, "W_SAVEHINT", nullptr },
    { 11, PATCH, "YARDFENCE", nullptr },
    // The houses: the cork searches, the switch house's oil can, the cat.
    { 16, ZONE, "EDS_Q_KORK#!TEXT_CORK1#C_LEER", nullptr },
    { 17, ZONE, "EDS_Q_KORK#!TEXT_CORK1#C_LEER", nullptr },
    { 17, OBJECT, "OILCAN", "Q_OILCAN" },
    { 18, ZONE, "EDS_Q_KORK#!TEXT_CORK1#C_LEER", nullptr },
    { 21, ZONE, "EDS_Q_KORK#!TEXT_CORK1#C_LEER", nullptr },
    // The walk-in zones that travel, fight or close a door (the guards' and the scenes' lie where
    // their scripts look).
    { 1, ZONE, "W_CRYPTTOB", nullptr },
    { 3, ZONE, "W_JUMPNTOB", nullptr },
    { 4, ZONE, "W_MINETOA", nullptr },
    { 5, ZONE, "W_MINETOA", nullptr },
    { 8, ZONE, "W_ATOC", nullptr },
    { 8, ZONE, "W_ATOMINE", nullptr },
    { 8, ZONE, "W_ATOB", nullptr },
    { 10, ZONE, "W_CTOA", nullptr },   // "W_CTOD" lies behind the scrapyard fence
};

// The travels within each part of the region: an exit zone on `from` to `entry` on `to`.
static const struct {
    int from, to, entry;
} kExits[] = {
    { 1, 2, 1 }, { 2, 1, 2 }, { 2, 3, 1 }, { 3, 2, 2 }, { 4, 5, 1 },  { 5, 4, 2 },  { 5, 6, 1 },   { 6, 5, 2 },
    { 6, 7, 1 }, { 7, 6, 2 }, { 8, 9, 1 }, { 9, 8, 2 }, { 8, 10, 1 }, { 10, 8, 3 }, { 10, 11, 1 }, { 11, 10, 2 },
    // The square's doors into the smith's house and the inn, which have no door zone of their own.
    { 8, 20, 0 }, { 8, 21, 0 },
};

// A zone over the box (x0, z0)..(x1, z1), from 4096 below the ground to 8192 above it.
static TriggerZone Box(const char* name, i32 x0, i32 z0, i32 x1, i32 z1)
{
    const i32 min[3] = { x0, -4096, z0 }, max[3] = { x1, 8192, z1 };
    return levw_Zone(name, min, max);
}

// An NPC of that table row under the name the scripts know it by; the placement's corner lies 1024
// before the spawned figure's place on x and z.
static CreaturePlacement Npc(const char* key, const char* anim, const char* name, i32 x, i32 z)
{
    CreaturePlacement c = levw_Creature(key, anim, x - 1024, 0, z - 1024, 0);
    std::snprintf(reinterpret_cast<char*>(c.priv), sizeof c.priv, "%s", name);
    return c;
}

// The scrapyard behind its fence in the engine yard's far corner: a row of raised cells along the
// fence point's row and a side wall shut in the way to the scrapyard; the patch brings the three
// cells round the fence point down to the floor.
static void AddYardFence(LevelDesc& level)
{
    const u32 columns = level.columns, rows = level.rows;
    constexpr u32 row = 167936 / 2048, gate = 81920 / 2048, side = 44;
    auto raise = [&](u32 x, u32 z) {
        for (u32 w = 0; w < 2; w++) {
            u32& word = level.grid[(z * columns + x) * 2 + w];
            word = (word & ~0x3F0u) | 8u << 4;
        }
    };
    for (u32 x = 1; x <= side; x++) raise(x, row);
    for (u32 z = row + 1; z < rows - 1; z++) raise(side, z);
    CellPatchDesc open = { "YARDFENCE", {} };
    for (u32 x = gate - 1; x <= gate + 1; x++) {
        open.cells.push_back((row * columns + x) * 2);
        open.cells.push_back(levw_CellWord(0, 0, 1, 4));
    }
    level.patches.push_back(open);
    level.zones.push_back(rgnw_Zone("W_CTOD", 81920, 0, 176128, 1024));
}

// The hopping game on the engine yard: six fields on the girl's landing points, the jump over them,
// the ground beside them, the girl on her place, her friend by the scrapyard fence.
static void AddHoppingGame(LevelDesc& level)
{
    static const i32 kFields[6][2] = { { 92160, 154624 }, { 89497, 154624 }, { 86630, 154624 },
                                       { 86630, 157696 }, { 86630, 151552 }, { 83968, 154624 } };
    char name[16];
    // A field is stepped on from the ground: a hero in the air passes over it as over the ground
    // between the fields.
    for (int i = 0; i < 6; i++) {
        std::snprintf(name, sizeof name, "W_FIELD%d", i + 1);
        const i32 min[3] = { kFields[i][0] - 1024, -4096, kFields[i][1] - 1024 };
        const i32 max[3] = { kFields[i][0] + 1024, 255, kFields[i][1] + 1024 };
        level.zones.push_back(levw_Zone(name, min, max));
    }
    // Only a hero in the air passes through the jump zone.
    const i32 jumpMin[3] = { 82432, 256, 149504 }, jumpMax[3] = { 93696, 8192, 159744 };
    level.zones.push_back(levw_Zone("W_JUMP", jumpMin, jumpMax));
    level.zones.push_back(Box("W_ERROR", 82432, 159744, 93696, 161792));
    level.zones.push_back(Box("W_ERROR", 80384, 149504, 82432, 159744));
    level.creatures.push_back(Npc("S_GIRL", "TALK", "STEAMER_GIRL1", 83968, 147456));
    level.creatures.push_back(Npc("S_BOYC", "STAND", "STEAMER_BOY1", 79872, 163840));
    AddYardFence(level);
}

// The switch house: the switchman at home at one end of his path, which ends at the light switch
// just past the node he turns back at; the switch's action zone and the zone where he sleeps. His
// home lies within his reach of the switch, so that the light the hero turns on there wakes him.
static void AddSwitchHouse(LevelDesc& level)
{
    static const i32 kNodes[4][2] = { { 20480, 22528 }, { 28672, 22528 }, { 38912, 22528 }, { 38912, 28672 } };
    for (int i = 0; i < 4; i++) {
        Waypoint w = {};
        w.x = u16(kNodes[i][0] / 64), w.z = u16(kNodes[i][1] / 64);
        for (u16& n : w.next) n = 0xFFFF;
        // Forward along the second link, back along the first.
        if (i < 3) w.next[1] = u16(i + 1);
        if (i > 0) w.next[0] = u16(i - 1);
        level.waypoints.push_back(w);
    }
    CreaturePlacement man = Npc("S_SWITCHMAN", "STAND", "ST_SWITCHMAN", kNodes[0][0], kNodes[0][1]);
    man.waypoint = 0;
    man.heading = 2048;
    level.creatures.push_back(man);
    level.objects.push_back(rgnw_Object("ST_SWITCH", 0, "ST SWITCH", 40960, 0, 28672));
    level.zones.push_back(rgnw_Zone("E_SWITCHHAUS2", 40960, 0, 28672, 1024));
    level.zones.push_back(rgnw_Zone("W_GOTCHAHOUSE2", 20480, 0, 10240, 2048));
}

// An NPC that the scenes show.
static CreaturePlacement HiddenNpc(const char* key, const char* name, i32 x, i32 z)
{
    CreaturePlacement c = Npc(key, "STAND", name, x, z);
    c.flags |= plc_HIDDEN;
    return c;
}

// The story scenes' players and zones: on the square the two workers east of the inn road, where
// the zone in their way starts their talk, and the smith, the woman and the councillor of the
// explosion, hidden until it shows them, with Mostik; on the graveyard the granny ghost (black, so
// unseen until she fades in) by the crypt's entrance; in the crypt's first hall the ghost before the
// hero's way in; in the mine the injured miner, the hint's zone on the way to him and the two
// finding zones on either side of him.
static void AddScenes(LevelDesc& level, const SteamMapInfo& m)
{
    const int day = m.map >= 12 && m.map <= 15 ? m.map - 4 : m.map;   // the night shares the day's level
    if (day == 8) {
        level.creatures.push_back(Npc("S_MAN3", "STAND", "STEAMER_WORKER1", 172032, 86016));
        level.creatures.push_back(Npc("S_MAN4", "STAND", "STEAMER_WORKER2", 174080, 88064));
        level.zones.push_back(rgnw_Zone("WD_MINERTALKING", 161792, 0, 88064, 2048));
        level.creatures.push_back(HiddenNpc("S_SMITH", "ASSMITH1", 90112, 141312));
        level.creatures.push_back(HiddenNpc("S_WOMAN", "ASWOMAN1", 86016, 143360));
        level.creatures.push_back(HiddenNpc("S_COUNCILLOR", "ASCOUNCILLOR1", 94208, 141312));
        level.creatures.push_back(Npc("S_MAN6", "STAND", "STEAMER_MOSTIK", 98304, 137216));
        level.zones.push_back(rgnw_Zone("WD_EXPLOSION", 79872, 0, 147456, 2048));
    }
    if (day == 9) {
        level.creatures.push_back(Npc("S_GRANNY", "WALK", "STEAMER_GHOST", 43008, 61440));
        level.zones.push_back(rgnw_Zone("W_SPOOKY", 57344, 0, 61440, 2048));
        // The crypt's entrance just past the place where she opens it, the way down behind it; the
        // way back to the square behind the entry points, off the way in.
        level.objects.push_back(rgnw_Object("S_CRYPTENTRANCE", 0, "CRYPT ENTRANCE DOOR", 40960, 0, 61440));
        level.zones.push_back(rgnw_Zone("W_BTOCRYPT", 36864, 0, 61440, 1024));
        level.zones.push_back(rgnw_Zone("W_BTOA", 8192, 0, 2048, 1024));
    }
    if (day == 1) {
        level.creatures.push_back(Npc("S_GRANNY", "WALK", "STEAMER_GHOST", 87040, 20480));
        level.zones.push_back(rgnw_Zone("W_SPOOKY2", 87040, 0, 35840, 2048));
    }
    if (day == 5) {
        level.creatures.push_back(Npc("S_INJURED", "STAND", "STEAMER_INJURED", 55808, 69120));
        level.zones.push_back(rgnw_Zone("W_ALDER", 40960, 0, 30720, 2048));
        level.zones.push_back(rgnw_Zone("W_ALDER_B", 45056, 0, 59392, 2048));
        level.zones.push_back(rgnw_Zone("W_ALDER_C", 65536, 0, 59392, 2048));
    }
}

// The townsfolk where the talks find them: on the square, the engine yard and the scrapyard, in
// the houses and the inn; the guards beside the zones where they stop the hero, each zone between
// the hero's way and the point he is sent back to.
static const struct {
    int map;   // the day's map (the night shares its level)
    const char* key;
    const char* name;
    i32 x, z;
    bool hidden;
} kTalkers[] = {
    { 8, "S_SOLDIER", "STEAMER_SOLDIER1", 20480, 110592, false },
    { 8, "S_SOLDIER", "STEAMER_SOLDIER2", 26624, 110592, false },
    { 8, "S_MAN5", "STEAMER_MERCHANT", 32768, 110592, false },
    { 8, "S_WOMAN", "STEAMER_JOLA", 38912, 110592, false },
    { 8, "S_WOMAN2", "STEAMER_NANDA", 45056, 110592, false },
    { 8, "S_WOMAN3", "STEAMER_SONTA", 51200, 110592, false },
    { 8, "S_MAN2", "STATISTM1", 57344, 110592, false },
    { 8, "S_MAN3", "STATISTM2", 63488, 110592, false },
    { 8, "S_MAN4", "STATISTM3", 69632, 110592, false },
    { 8, "S_MAN6", "STATISTM4", 75776, 110592, false },
    { 8, "S_WOMAN4", "STATISTW1", 81920, 110592, false },
    { 8, "S_WOMAN", "STATISTW2", 88064, 110592, false },
    { 8, "S_WOMAN2", "STATISTW3", 94208, 110592, false },
    { 8, "S_OLDMAN", "RULOF", 100352, 110592, false },
    { 8, "S_WOMAN4", "STEAMER_GRIMHILDE", 106496, 110592, false },
    { 8, "S_PRIEST", "STEAMER_PRIEST", 112640, 110592, false },
    { 8, "S_MAN", "STEAMER_KITTYMAN", 118784, 110592, false },
    { 8, "S_BOY", "STEAMER_BOY2", 124928, 110592, false },
    { 8, "S_SOLDIER", "STEAMER_SOLDIER4", 131072, 110592, false },
    { 8, "S_MAN", "STEAMER_BARAS", 152576, 83968, false },
    { 8, "S_SOLDIER", "STEAMER_SOLDIER3", 107520, 180224, false },
    { 10, "S_SOLDIER", "PITGUARD", 128000, 143360, false },
    { 10, "S_INGENIEUR", "ST_ENGINEER", 40960, 110592, false },
    { 10, "S_WOMAN3", "STATISTW4", 49152, 110592, false },
    { 11, "S_SOLDIER", "JUNKGUARD", 53248, 59392, false },
    { 16, "S_MAN2", "STEAMER_RAAKE", 20480, 28672, false },
    { 18, "S_WOMAN", "STEAMER_NURSE1", 12288, 28672, false },
    { 18, "S_WOMAN2", "STEAMER_NURSE2", 20480, 28672, false },
    { 18, "S_MAN3", "STEAMER_VICTIM", 28672, 28672, false },
    { 18, "S_MAN", "STEAMER_BARAS2", 28672, 20480, true },
    { 20, "S_SMITH", "STEAMER_SMITH", 20480, 28672, false },
    { 21, "S_COOK", "STEAMER_TUMPO", 66560, 48128, false },
    { 21, "S_WOMAN3", "STEAMER_INNGUEST1", 20480, 40960, false },
    { 21, "S_MAN4", "STEAMER_INNGUEST2", 28672, 40960, false },
    { 21, "S_MAN4", "STEAMER_WORKER2", 36864, 40960, true },
};

static void AddTalkers(LevelDesc& level, int day)
{
    for (const auto& t : kTalkers)
        if (t.map == day) {
            CreaturePlacement c = Npc(t.key, t.key[2] == 'I' ? "WORK" : "STAND", t.name, t.x, t.z);
            if (t.hidden) c.flags |= plc_HIDDEN;
            level.creatures.push_back(c);
        }
    if (day == 8) level.zones.push_back(rgnw_Zone("W_TRESPASSER", 103424, 0, 182272, 2048));
    if (day == 10) level.zones.push_back(rgnw_Zone("W_PITGUARD", 123904, 0, 143360, 2048));
    if (day == 11) level.zones.push_back(rgnw_Zone("W_DTOC", 49152, 0, 57344, 2048));
    // The crypt's door to hall B closes behind the hero as he walks on towards it.
    if (day == 1) level.zones.push_back(rgnw_Zone("WD_LOCKMASTERDOOR", 89088, 0, 63488, 2048));
}

// The places the scripts fix: the crate places and fire trap of room I, the gold key, the
// arrival's path on the square, the cook's pot, the hopping game and the switch house.
static void AddFixed(LevelDesc& level, const SteamMapInfo& m)
{
    if (m.map == 10 || m.map == 14) AddHoppingGame(level);
    if (m.map == 17) AddSwitchHouse(level);
    AddScenes(level, m);
    AddTalkers(level, m.map >= 12 && m.map <= 15 ? m.map - 4 : m.map);
    if (m.map == 1) {
        // Room I round the plasma field's view point, its four places and a crate west of each, two
        // pushes off in the west column and one in the east, so that the two cells behind every crate,
        // where the hero walks up to take hold, stay clear of the other crates wherever they stand.
        // A crate stands, and a push leaves it, on a multiple of 2048, the middle of a cell (its
        // placement is the cell's corner); one across a cell's edge could not be taken hold of.
        const i32 places[4][2] = { { 155648, 112640 }, { 163840, 112640 }, { 155648, 120832 }, { 163840, 120832 } };
        const i32 pushes[4] = { 2, 1, 2, 1 };
        char name[16];
        for (int i = 0; i < 4; i++) {
            std::snprintf(name, sizeof name, "_ROOMIPOS%d", i + 1);
            level.zones.push_back(rgnw_Zone(name, places[i][0], 0, places[i][1], 1024));
            level.objects.push_back(levw_CellCrate(level, "CRATE_DRAG", places[i][0] - 2048 * pushes[i] - 1024, 128,
                                                   places[i][1] - 1024, nullptr));
        }
        level.objects.push_back(rgnw_Object("SC_PLASMA", 0, "PLASMAI", 159744, 0, 126976));
        // The room's floor, where the hero counts as inside, and the way out west of it.
        level.zones.push_back(Box("W_ROOMISTART", 143360, 104448, 169984, 129024));
        level.zones.push_back(rgnw_Zone("W_ROOMISTOP", 139264, 0, 116736, 1024));
        // The fire trap: two boxes of the corridor, one longer along x, one along z.
        level.zones.push_back(Box("W_DEATHTRAP", 20480, 40960, 30720, 45056));
        level.zones.push_back(Box("W_DEATHTRAP", 36864, 36864, 40960, 49152));
    }
    if (m.map == 3) {
        ObjectPlacement key = rgnw_Object("KEY_GOLD", 0, "KEY GOLD", 51200, 0, 157696);
        key.flags |= plc_HIDDEN;
        level.objects.push_back(key);
    }
    if (m.map == 8) {
        // Barrels along the road the hero walks in on, so the arrival has something to pass.
        for (int i = 0; i < 4; i++) {
            level.objects.push_back(rgnw_Object("BARREL", 0, nullptr, 84992, 0, 32768 + 8192 * i));
            level.objects.push_back(rgnw_Object("BARREL", 0, nullptr, 93184, 0, 36864 + 8192 * i));
        }
    }
}

// --- the action zones and the engine ------------------------------------------------------------

// The crypt's switches, doors, plasma fields and fountains; the town's doors and the engine yard's
// oil can, wheels, pump and the pit's folk; the houses' exits and what the hero uses inside.
static const RegionNamed kActionNames[] = {
    { 1, OBJECT, "SWITCHC1", "S_SWITCH1" },
    { 1, OBJECT, "SWITCHC2", "S_SWITCH1" },
    { 1, OBJECT, "SWITCHD1", "S_SWITCH1" },
    { 1, OBJECT, "DOORCTOD", "S_DOOR" },
    { 1, ZONE, "EO_DOORCTOD", nullptr },
    { 1, OBJECT, "PLASMAD", "SC_PLASMA" },
    { 1, ZONE, "EO_PLASMAD", nullptr },
    { 2, OBJECT, "SWITCHK1", "S_SWITCH1" },
    { 2, OBJECT, "PLASMAK", "SC_PLASMA" },
    { 2, ZONE, "EO_PLASMAK", nullptr },
    { 3, ZONE, "EA_SWITCHL1", nullptr },
    { 3, ZONE, "EA_SWITCHL2", nullptr },
    { 3, ZONE, "EA_SWITCHL3", nullptr },
    { 3, OBJECT, "DOORL1TOM", "S_DOOR" },
    { 3, OBJECT, "DOORL2TOM", "S_DOOR" },
    { 3, OBJECT, "DOORL3TOM", "S_DOOR" },
    { 3, ZONE, "EO_DOORL1TOM", nullptr },
    { 3, ZONE, "EO_DOORL2TOM", nullptr },
    { 3, ZONE, "EO_DOORL3TOM", nullptr },
    { 8, ZONE, "E_HAUS1", nullptr },
    { 8, ZONE, "E_HAUS2", nullptr },
    { 8, ZONE, "E_HAUS3", nullptr },
    { 8, ZONE, "E_HAUS4", nullptr },
    { 8, ZONE, "E_FATHERSDOOR", nullptr },
    { 8, ZONE, "E_MINERDOOR", nullptr },
    { 10, ZONE, "E_OILCAN", nullptr },
    { 10, OBJECT, "STEAMER_WHEEL1", "S_TANKWHEEL" },
    { 10, OBJECT, "STEAMER_WHEEL2", "S_TANKWHEEL" },
    { 10, OBJECT, "STEAMER_WHEEL3", "S_TANKWHEEL" },
    { 16, ZONE, "E_EXITHAUS1", nullptr },
    { 17, ZONE, "E_EXITHAUS2", nullptr },
    { 18, ZONE, "E_EXITHAUS3", nullptr },
    { 19, ZONE, "E_DIARY", nullptr },
    { 19, ZONE, "E_EXITVATER", nullptr },
    { 20, ZONE, "E_EXITSMITH", nullptr },
    { 21, ZONE, "E_TUMPOOVEN", nullptr },
    { 21, ZONE, "E_EXITGUEST", nullptr },
    { 22, ZONE, "E_EXITMIENER", nullptr },
    { 22, ZONE, "E_SWORD", nullptr },
    { 23, ZONE, "E_EXITHAUS4", nullptr },
};

// The leaks' cork zones and patches where the leaks hiss (1..4 on the square, 5 and 6 on the engine
// yard), the tanks' wheel zones where the hero stands, the pit's folk whom the farewell shows.
static void AddEngine(LevelDesc& level, const SteamMapInfo& m, int day)
{
    static const i32 kLeaks[6][2] = { { 122880, 119808 }, { 140288, 65536 },  { 48128, 92160 },
                                      { 58368, 124928 },  { 141312, 105472 }, { 148480, 73728 } };
    static const i32 kTanks[3][2] = { { 73728, 86016 }, { 55296, 86016 }, { 65536, 98304 } };
    rgnw_PlaceNamed(level, kActionNames, day, m.columns, 0, 30720, 4096, 2);
    char name[16];
    const int first = day == 8 ? 0 : day == 10 ? 4 : -1, last = day == 8 ? 3 : 5;
    for (int i = first; first >= 0 && i <= last; i++) {
        std::snprintf(name, sizeof name, "E_CORK%d", i + 1);
        level.zones.push_back(rgnw_Zone(name, kLeaks[i][0], 0, kLeaks[i][1], 2048));
        std::snprintf(name, sizeof name, "CORK%d", i + 1);
        const u32 cell = u32((kLeaks[i][1] / 2048) * m.columns + kLeaks[i][0] / 2048);
        level.patches.push_back({ name, { cell * 2, levw_CellWord(2, 0, 1, 4) } });
    }
    if (day != 10) return;
    for (int t = 0; t < 3; t++) {
        std::snprintf(name, sizeof name, "E_TANK%d", t + 1);
        level.zones.push_back(rgnw_Zone(name, kTanks[t][0], 0, kTanks[t][1], 1024));
    }
    level.creatures.push_back(HiddenNpc("S_COUNCILLOR", "PIT_COUNCILLOR", 107520, 123904));
    level.creatures.push_back(HiddenNpc("S_SMITH", "PIT_SMITH", 96256, 156672));
    level.creatures.push_back(HiddenNpc("S_MAN", "PIT_CROWD1", 125542, 135782));
    level.creatures.push_back(HiddenNpc("S_WOMAN", "PIT_CROWD2", 119808, 158720));
    level.creatures.push_back(HiddenNpc("S_MAN2", "PIT_CROWD3", 120832, 147456));
}

// The engine's and the action zones' lines; the beans go into the pot with the oven's text.
static DlgEntries ActionTexts()
{
    return {
        { "QH_CORKUSED", u"That leak is corked already." },
        { "QH_EXAMINECORK", u"Steam hisses out here. A cork would stop it." },
        { "QH_CORKPUTIN", u"The cork fits. One leak less." },
        { "QH_EXAMINESOIL", u"The engine is dry. It wants oil." },
        { "QH_FIXEDOIL", u"The engine is oiled." },
        { "QH_EXAMINESWHEEL", u"The main wheel has no valve." },
        { "QH_FIXEDWHEEL", u"The valve is fitted, but the engine is not ready yet." },
        { "QUESTLOG_TANKS", u"Share the steam out: two units in each tank." },
        { "ENGINEER_QUESTDONE", u"The pump runs! The fountain will play again." },
        { "ASPIT_QH1", u"That should do it." },
        { "ASPIT_COUNCILLOR1", u"You have done the town a great service. Come, the pit is open to you." },
        { "ASPIT_SMITH1", u"So you are off. Good luck down there." },
        { "ASPIT_QH2", u"Thank you, all of you." },
        { "ASPIT_COUNCILLOR1B", u"The lift waits. Farewell." },
        { "!ASPIT_COUNCILLOR2", u"Farewell, and may the steam carry you!" },
        { "QUESTLOG_PIT", u"Go down through the pit." },
        { "RAAKE_CLOSED", u"Raake's door is shut for the night." },
        { "UHGOSHITSCLOSED", u"Locked. Everybody sleeps." },
        { "FATHERSDOOR_CLOSED", u"My father's door is locked. I need the key." },
        { "QH_DIARY", u"My father's diary: he went down through the pit." },
        { "QH_HASBEANS", u"$Q_LEBERTRAN -1 In go the beans. That will give the stew some body." },
        { "QH_HASNOBEANS", u"The stew needs something more." },
        { "QH_BEANSALREADYUSED", u"The beans are in already." },
        { "!TUTOR_WEAPONUP", u"A long sword! Choose it in the weapon menu." },
        { "QH_FOUNDANKH", u"An ankh! It will guard me against harm." },
        // The mine railway and its walls.
        { "QH_FIXEDCROWBAR", u"The crowbar fits the cage's catch." },
        { "QH_NOCROWBAR", u"The cage's catch is stuck. A crowbar would move it." },
        { "QH_CRASHWALL", u"A wall across the rails. Something heavy could break it." },
        { "QH_LIFTDOOR", u"The lift door is shut fast from the other side." },
        { "QH_EXAMINEBOMBWALL", u"This wall is cracked. Dynamite would open it." },
        { "QH_WALLEXPLODED", u"The wall is gone. The way is open." },
        { "QH_LOREEXPLODED", u"The lorry broke right through the wall!" },
        { "QUESTLOG_BOMBWALL", u"Find dynamite to blow up the cracked wall in the mine." },
        { "CHEAT1", u"All the town's quest items." },
        { "CHEAT2", u"The crypt counts as cleared." },
        { "CHEAT3", u"An antidote flower and potion." },
        { "CHEAT4", u"On to the hive." },
    };
}

// --- creatures ------------------------------------------------------------------------------

static CreaturePlacement Creature(const char* key, i32 x, i32 z, const char* anim = "WALK")
{
    CreaturePlacement c = levw_Creature(key, anim, x, 0, z, 0);
    std::snprintf(reinterpret_cast<char*>(c.priv), sizeof c.priv, "%s", key);
    return c;
}

// The crypt's fighting rooms H, F and M, away from the entry points (room M before the gold key):
// the enemy zone a square of 16384 round the room's middle, its undead at its back, and the zone
// that starts the fight just inside its front, where the hero comes in; the hall's healing fountain
// with its life pool beside the front of rooms H and F.
static const struct {
    int map;
    const char *enemies, *start, *fountain, *pool;
    i32 x, z;
} kCryptRooms[] = {
    { 1, "_ENEMIESH", "W_ROOMHSTART", "ED_HEALBRUNNEN_1", "LIFEPOOL1", 40960, 90112 },
    { 2, "_ENEMIESF", "W_ROOMFSTART", "ED_HEALBRUNNEN_2", "LIFEPOOL2", 40960, 49152 },
    { 3, "_ENEMIESM", nullptr, nullptr, nullptr, 51200, 145408 },
};

static void AddCryptRoom(LevelDesc& level, int map, const char* const undead[3])
{
    for (const auto& r : kCryptRooms) {
        if (r.map != map) continue;
        level.zones.push_back(rgnw_Zone(r.enemies, r.x, 0, r.z, 8192));
        if (r.start) level.zones.push_back(rgnw_Zone(r.start, r.x, 0, r.z - 6144, 1024));
        if (r.fountain) {
            level.zones.push_back(rgnw_Zone(r.fountain, r.x + 16384, 0, r.z - 12288, 1024));
            level.objects.push_back(rgnw_Object("S_LIFEPOOL", 0, r.pool, r.x + 16384, 0, r.z - 12288));
        }
        for (int i = 0; i < 3; i++)
            level.creatures.push_back(Creature(undead[i], r.x + 4096 * (i - 1), r.z + 5120, i ? "WALK" : "FALL"));
    }
}

// The animals on the square, west of the road the hero comes in by; in the mine a miner, a stone
// pile and an emitter on each map past the lifts, the cave creatures behind them on maps 6 and 7;
// the undead in crypt rooms H, F and M, inside each room's enemy zone.
static void AddCreatures(LevelDesc& level, const SteamMapInfo& m)
{
    if (m.map == 8) {
        const char* const animals[] = { "S_PIG",  "S_PIG",  "S_CHICKEN",   "S_CHICKEN",   "S_CHICKEN",
                                        "S_CROW", "S_CROW", "S_SCARABEUS", "S_OILMONSTER" };
        int i = 0;
        for (const char* key : animals) {
            level.creatures.push_back(Creature(key, 69632 + 3072 * (i % 5), 36864 + 4096 * (i / 5)));
            i++;
        }
    }
    if (m.map >= 4 && m.map <= 7) {
        level.creatures.push_back(Creature("S_MINEMAN", 8192, 18432));
        level.creatures.push_back(Creature("S_STONEPILE", 16384, 20480, "STAND"));
        CreaturePlacement emitter = Creature("S_EMITTER1", 24576, 18432);
        emitter.flags |= plc_MESH | plc_MESHCREATURE;
        level.creatures.push_back(emitter);
        if (m.map >= 6) {
            level.creatures.push_back(Creature("S_CRYSTARON", 8192, 26624));
            level.creatures.push_back(Creature("S_LEVRAN", 16384, 28672));
            level.creatures.push_back(Creature("S_SHOTEHT", 24576, 26624));
        }
    }
    const char* const undead[][3] = { { "S_SKELETON", "S_SKELETON", "S_MUMMY" },
                                      { "S_HULAX", "S_SKELETON", "S_MUMMY" },
                                      { "S_MUMMY", "S_HULAX", "S_SKELETON" } };
    if (m.map >= 1 && m.map <= 3) AddCryptRoom(level, m.map, undead[m.map - 1]);
}

// --- the object table's objects -----------------------------------------------------------------

// The quest items where the story wants them (the dynamite before the bomb walls, a stick for each, the ore deep in the
// mine, the ankh in the crypt's last hall, the lost cat in the last house); the sign hanging over the
// road the hero walks in by on the square and the fountain beside it; the pump on the engine yard; the
// training hall in the miner's house, its two switches and gate, which the opening dummy throws open,
// and the sword that goes once taken. The things to be seen stand in the first view from entry 0.
static void AddObjects(LevelDesc& level, int day)
{
    const struct {
        int map;
        const char *key, *name;
        i32 x, y, z;
    } kPlaced[] = {
        { 3, "DEF_AMULET_ANKH", "ANKH", 8192, 0, 12288 },
        { 4, "Q_TNT", "TNT", 8192, 0, 12288 },
        { 5, "Q_TNT", "TNT", 24576, 0, 12288 },   // one for each of the map's two bomb walls
        { 6, "Q_ERZ", "ERZ", 8192, 0, 12288 },
        { 8, "S_SIGN", "SIGN", 88064, 7168, 50176 },
        { 8, "STFOUNTAIN", "FOUNTAIN", 96256, 0, 52224 },
        { 10, "S_PUMP", "STEAMERTOWN PUMP", 8192, -3276, 10240 },   // sunk: its dust rises from the ground
        { 23, "Q_KATZE", "LOSTCAT", 8192, 0, 12288 },
        { 22, "S_TRAINING3", "ST TRAINING OEFFNER", 8192, 4096, 12288 },
        { 22, "S_TRAINING3", "ST TRAINING", 16384, 4096, 12288 },
        { 22, "ST_SWITCH", "ST SWITCH", 4096, 0, 20480 },
        { 22, "ST_SWITCH", "ST SWITCH", 24576, 0, 20480 },
        { 22, "S_GITTER", "ST GITTER", 14336, 0, 24576 },
        { 22, "S_TRAINING5", "TRAINING SWORD", 24576, 0, 12288 },
    };
    for (const auto& p : kPlaced)
        if (p.map == day) level.objects.push_back(rgnw_Object(p.key, 0, p.name, p.x, p.y, p.z));
    // The cat at home once Raake has her back.
    if (day == 16) level.creatures.push_back(HiddenNpc("S_CAT", "KATJESCAT", 12288, 12288));
}

// The rigid rows' models as stone boxes, half wide from y0 up to y1: the slab, fields and gate tall,
// the sign and the dummy's bag hanging below their hooks (the bag 2304 long), the lift a flat platform.
struct SteamBox {
    const char* name;
    i16 half, y0, y1;
};
static const SteamBox kBoxes[] = {
    { "S_CRYPTDOOR", 1536, 0, 4096 },  { "CRYPT_PLASMA", 1536, 0, 4096 },   { "S_GITTER", 1536, 0, 3072 },
    { "S_SIGN", 768, -1536, 0 },       { "S_TRAINING3", 512, -2304, 0 },    { "S_TRAINING5", 256, 0, 1536 },
    { "STFOUNTAIN", 1024, 0, 1536 },   { "STTANKWHEEL", 384, 0, 1536 },     { "CRYPT_LEUCHTER", 768, 0, 1536 },
    { "CRYPT_TORCH", 192, 0, 2048 },   { "CRYPT_LIGHTRAYA", 512, 0, 4096 }, { "CRYPT_LIGHTRAYB", 512, 0, 4096 },
    { "MINE_LORE_1A", 1024, 0, 1536 }, { "MINE_LORE_1B", 1024, 0, 768 },
};

static void AddBox(LevelDesc& level, const std::string& name, const Bytes& model)
{
    for (const std::string& n : level.modelNames)
        if (n == name) return;
    level.rigidModels.push_back(model);
    level.modelNames.push_back(name);
}

static void AddBox(LevelDesc& level, const std::string& name)
{
    SteamBox box = { nullptr, 384, 0, 768 };
    for (const SteamBox& b : kBoxes)
        if (name == b.name) box = b;
    if (name == "CRYPT_PLASMA") {
        // The crypt's plasma fields glow on their own texture; an open one blanks its colour and vanishes.
        const u16 plasma = u16(level.textureNames.size());
        level.textureNames.push_back("CRYPT_PLASMA");
        AddBox(level, name, mdw_GlowBox(box.half, box.y0, box.y1, plasma));
        return;
    }
    AddBox(level, name, name == "SMLIFT" ? levw_BoxModel(1024) : mdw_UprightBox(box.half, box.y0, box.y1, 0));
}

// Every rigid row's model as a box, the switches' on and off meshes beside their own and the lorry's
// wreck; the animated rows' sets with the animations their hooks look for, three key frames each.
static void AddObjectModels(LevelDesc& level)
{
    for (const ObjectType* row = stm_GetObjectTable(); row->key; row++) {
        if (!row->model || row->kind == 0) continue;
        const std::string model = row->model;
        if (row->kind == 1) {
            AddBox(level, model);
            if (row->typeMask & otm_SWITCH)
                for (const char* state : { "ON", "OFF" }) AddBox(level, model + state);
            continue;
        }
        bool known = false;
        for (const ModelAnimSetDesc& set : level.animSets) known |= set.name == model;
        if (known) continue;
        // A door shut at rest shows the animation after its closing one.
        const std::string open = model + "OPEN", close = model + "CLOSE", shut = model + "SHUT";
        if (row->init == stm_InitCryptDoor)
            mdw_AddAnimatedBoxFrames(level, row->model, 1536, 4096,
                                     { { open.c_str(), 3, 256 }, { close.c_str(), 3, 256 }, { shut.c_str(), 1, 256 } });
        else   // the pump stands sunk 3276 into the yard
            mdw_AddAnimatedBoxFrames(level, row->model, 1024, row->init == stm_InitPump ? 8192 : 4096,
                                     { { row->animation, 3, 256 } });
    }
    AddBox(level, "MINE_LORE_1B");
}

// --- the mine's walls and railway ----------------------------------------------------------------

// A wall of five raised cells across the way at (x, z), which its patch brings down to the floor; the
// zone that blows or examines it stands before it.
static void AddWall(LevelDesc& level, u16 columns, const char* patch, const char* zone, i32 x, i32 z)
{
    const u32 row = u32(z / 2048), mid = u32(x / 2048);
    CellPatchDesc down = { patch, {} };
    for (u32 cx = mid - 2; cx <= mid + 2; cx++) {
        const u32 cell = row * columns + cx;
        for (u32 w = 0; w < 2; w++) level.grid[cell * 2 + w] = (level.grid[cell * 2 + w] & ~0x3F0u) | 8u << 4;
        down.cells.push_back(cell * 2);
        down.cells.push_back(levw_CellWord(0, 0, 1, 4));
    }
    level.patches.push_back(down);
    if (zone) level.zones.push_back(rgnw_Zone(zone, x, 0, z - 3072, 1024));
}

// Map 5's two bomb walls at the points their blasts go off.
static void AddMineWalls(LevelDesc& level, u16 columns)
{
    AddWall(level, columns, "BWALL", "E_BWALL", 103424, 72704);
    AddWall(level, columns, "BWALL3", "E_BWALL3", 90112, 87040);
}

// Map 7's railway: the rail nodes' markers (directions 0 and 1 run along x, 0 towards -x, and 2 and 3
// along z, 2 towards +z), the lorry at the first dead end, the junctions with their levers, the cages
// riding over the stations with their markers, the crowbars (shown once fitted) and the stations'
// floor switches, the crash wall between "CWALL" and "END7" and the bomb wall "BWALL2".
static const struct RailPoint {
    const char* name;
    i32 x, y, z;
} kRailMarkers[] = {
    { "END1", 28672, 0, 20480 },      { "END2", 4096, 0, 20480 },      { "END3", 40960, 0, 61440 },
    { "END4", 61440, 0, 81920 },      { "END5", 4096, 0, 81920 },      { "END6", 16384, 0, 102400 },
    { "END7", 40960, 0, 114688 },     { "JUNC1", 16384, 0, 20480 },    { "JUNC2", 16384, 0, 81920 },
    { "JUNC3", 40960, 0, 81920 },     { "STATION1", 16384, 0, 40960 }, { "STATION2", 16384, 0, 61440 },
    { "CWALL", 40960, 0, 96256 },     { "WALL", 40960, 4096, 100352 }, { "CAGE1A", 8192, 6144, 40960 },
    { "CAGE1B", 24576, 6144, 40960 }, { "CAGE2A", 8192, 6144, 61440 }, { "CAGE2B", 24576, 6144, 61440 },
};

static void AddRailway(LevelDesc& level, u16 columns)
{
    for (const RailPoint& m : kRailMarkers)
        level.objects.push_back(rgnw_Object("MARKER", pkd_MARKER, m.name, m.x, m.y, m.z));
    const RailPoint kObjects[] = {
        { "MINE LORE", 28672, 0, 20480 }, { "JUNCT1", 16384, 0, 20480 },   { "JUNCT2", 16384, 0, 81920 },
        { "JUNCT3", 40960, 0, 81920 },    { "LEVER1", 20480, 0, 16384 },   { "LEVER2", 20480, 0, 77824 },
        { "LEVER3", 45056, 0, 77824 },    { "CAGE1A", 8192, 0, 40960 },    { "CAGE1B", 8192, 0, 40960 },
        { "CAGE1C", 8192, 0, 40960 },     { "CAGE2A", 24576, 0, 61440 },   { "CAGE2B", 24576, 0, 61440 },
        { "CAGE2C", 24576, 0, 61440 },    { "LSWITCH1", 10240, 0, 36864 }, { "LSWITCH2", 10240, 0, 57344 },
    };
    for (const RailPoint& o : kObjects) {
        const char* key = o.name[0] == 'M'   ? "S_LORE"
                          : o.name[0] == 'J' ? "S_JUNCTION"
                          : o.name[0] == 'C' ? "S_CAGE"
                          : o.name[1] == 'E' ? "S_MLEVER"
                                             : "SM_SWITCH";
        level.objects.push_back(rgnw_Object(key, 0, o.name, o.x, o.y, o.z));
    }
    for (int i = 0; i < 2; i++) {
        const char* name = i ? "CROWBAR2" : "CROWBAR1";
        const i32 z = i ? 57344 : 36864;
        ObjectPlacement bar = rgnw_Object("SM_CROWBAR", 0, name, 22528, 1024, z);
        bar.flags |= plc_HIDDEN;
        level.objects.push_back(bar);
        level.zones.push_back(rgnw_Zone(i ? "E_CROWBAR2" : "E_CROWBAR1", 22528, 0, z, 1024));
    }
    level.zones.push_back(rgnw_Zone("E_CRASHWALL", 40960, 0, 92160, 1024));
    AddWall(level, columns, "BWALL4", nullptr, 40960, 100352);
    AddWall(level, columns, "BWALL2", "E_BWALL2", 57344, 118374);
}

// --- the crypt's halls ---------------------------------------------------------------------------

// Raises the cells c0..c1 x r0..r1 into the crypt's stone: 4096 high, and walls that hold the hero.
static void CryptWall(LevelDesc& level, int c0, int r0, int c1, int r1)
{
    for (int r = r0; r <= r1; r++)
        for (int c = c0; c <= c1; c++) {
            const size_t at = size_t(r * level.columns + c) * 2;
            level.grid[at] = levw_CellWord(8, 0, 1, 4);
            level.grid[at + 1] = levw_CellWord(8, 0, 1, 0) | 0xA;
        }
}

static ObjectPlacement* CryptPlaced(LevelDesc& level, const char* name)
{
    for (ObjectPlacement& o : level.objects)
        if (!std::strncmp(reinterpret_cast<const char*>(o.priv), name, sizeof o.priv)) return &o;
    return nullptr;
}

// The named thing moved to stand at (x, z): an object's placement corner lies 1024 before it, a
// zone keeps its size round it.
static void CryptMove(LevelDesc& level, const char* name, i32 x, i32 z)
{
    if (ObjectPlacement* p = CryptPlaced(level, name)) p->pos[0] = x - 1024, p->pos[2] = z - 1024;
    for (TriggerZone& t : level.zones)
        if (!std::strcmp(t.name, name)) {
            const i32 hx = (t.max[0] - t.min[0]) / 2, hz = (t.max[2] - t.min[2]) / 2;
            t.min[0] = x - hx, t.max[0] = x + hx, t.min[2] = z - hz, t.max[2] = z + hz;
        }
}

// The named door or field in the doorway of the cells c0..c1 x r0..r1, floor that it blocks while
// shut (the cells on the special-height list, 4096 high); open or shut at the start.
static void CryptDoorway(LevelDesc& level, const char* name, int c0, int r0, int c1, int r1, bool open)
{
    ObjectPlacement* p = CryptPlaced(level, name);
    if (!p) return;
    const u32 first = u32(level.objectCells.size()), count = u32((c1 - c0 + 1) * (r1 - r0 + 1));
    for (int r = r0; r <= r1; r++)
        for (int c = c0; c <= c1; c++) {
            const u32 cell = u32(r * level.columns + c);
            level.objectCells.push_back({ cell, 0, 4096 / 64 });
            level.grid[cell * 2] = levw_CellWord(0, 0, 1, 4);
            level.grid[cell * 2 + 1] = levw_CellWord(0, 0, 1, 0) | (open ? 0 : 0x4);
        }
    p->flags = (p->flags & ~plc_KIND) | pkd_DOOR;
    p->params[1] = 0;            // no lock, no opening as the hero comes near
    p->params[2] = open ? 3 : 1;   // open or closed
    p->params[3] = u8(first), p->params[4] = u8(first >> 8), p->params[5] = u8(count), p->params[6] = u8(count >> 8);
    p->pos[0] = (c0 + c1 + 1) * 1024 - 1024, p->pos[2] = (r0 + r1 + 1) * 1024 - 1024;
}

// The three halls walled into rooms along the way through them (cells of 2048). Hall 1: room H
// behind its field, room C behind H's door with the two switches of the door to room D, and in
// D's corner behind field D the way on to hall 2. Hall 2: room E, room F behind its doors, and
// along the north side room G, four chambers in a row between the timed fields, each with the
// switch of the field or fields ahead (beside the way, so that walking along it presses none), the
// last with the way on to hall 3 and the switch of field K, which opens the short way back to room
// E along the west wall. Hall 3: the three lever doors one behind the other in the passage
// through the stone to room M, the levers before it. Each "EO_" zone lies past its door, where the
// hero comes once through it.
static const struct {
    int map, c0, r0, c1, r1;
} kCryptWalls[] = {
    { 1, 14, 38, 14, 62 }, { 1, 26, 38, 26, 62 }, { 1, 15, 38, 25, 38 }, { 1, 1, 50, 25, 50 },
    { 1, 1, 58, 7, 58 },   { 1, 8, 58, 8, 62 },   { 2, 3, 14, 38, 14 },  { 2, 1, 32, 38, 32 },  { 2, 3, 15, 3, 31 },
    { 2, 31, 33, 31, 38 }, { 2, 24, 33, 24, 38 }, { 2, 17, 33, 17, 38 }, { 2, 10, 33, 10, 38 },
    { 3, 1, 26, 20, 32 },  { 3, 23, 26, 38, 32 },
};
static const struct {
    int map;
    const char* name;
    int c0, r0, c1, r1;
    bool open;
} kCryptDoorways[] = {
    { 1, "PLASMAH", 19, 38, 20, 38, true },    { 1, "DOORHTOC", 19, 50, 20, 50, false },
    { 1, "DOORCTOD", 14, 56, 14, 57, false },  { 1, "PLASMAD", 3, 58, 4, 58, false },
    { 2, "DOORETOF", 19, 14, 20, 14, true },   { 2, "DOORFTOG", 35, 32, 36, 32, false },
    { 2, "PLASMAE1", 31, 35, 31, 36, false },  { 2, "PLASMAE2", 24, 35, 24, 36, false },
    { 2, "PLASMAE3", 17, 35, 17, 36, false },  { 2, "PLASMAE4", 10, 35, 10, 36, false },
    { 2, "PLASMAK", 1, 32, 2, 32, false },
    { 3, "DOORL1TOM", 21, 27, 22, 27, false }, { 3, "DOORL2TOM", 21, 29, 22, 29, false },
    { 3, "DOORL3TOM", 21, 31, 22, 31, false },
};
static const struct {
    int map;
    const char* name;
    i32 x, z;
} kCryptPlaces[] = {
    { 1, "SWITCHC1", 34816, 120832 },    { 1, "SWITCHC2", 47104, 110592 },     { 1, "SWITCHD1", 18432, 110592 },
    { 1, "EO_PLASMAH", 34816, 75776 },   { 1, "EO_DOORHTOC", 45056, 106496 },  { 1, "EO_DOORCTOD", 24576, 120832 },
    { 1, "EO_PLASMAD", 12288, 124928 },  { 2, "SWITCHE2", 67584, 70656 },      { 2, "SWITCHE1", 55296, 70656 },
    { 2, "SWITCHE3", 26624, 70656 },     { 2, "EO_PLASMAE1", 59392, 77824 },   { 2, "EO_PLASMAE2", 45056, 77824 },
    { 2, "EO_PLASMAE3", 30720, 77824 },  { 2, "EO_PLASMAE4", 16384, 77824 },   { 2, "EO_DOORETOF", 40960, 24576 },
    { 2, "EO_DOORFTOG", 69632, 77824 },  { 2, "WJ_2_1_2_0", 75776, 6144 },     { 2, "SWITCHK1", 12288, 69632 },
    { 2, "EO_PLASMAK", 4096, 77824 },     { 3, "EA_SWITCHL1", 36864, 47104 },
    { 3, "EA_SWITCHL2", 45056, 47104 },  { 3, "EA_SWITCHL3", 53248, 47104 },   { 3, "EO_DOORL1TOM", 36864, 70656 },
    { 3, "EO_DOORL2TOM", 45056, 70656 }, { 3, "EO_DOORL3TOM", 53248, 70656 },  { 3, "W_JUMPNTOB", 20480, 153600 },
    { 3, "WJ_2_2_2_0", 75776, 6144 },
};

static void AddCryptHalls(LevelDesc& level, int map)
{
    for (const auto& w : kCryptWalls)
        if (w.map == map) CryptWall(level, w.c0, w.r0, w.c1, w.r1);
    for (const auto& d : kCryptDoorways)
        if (d.map == map) CryptDoorway(level, d.name, d.c0, d.r0, d.c1, d.r1, d.open);
    for (const auto& p : kCryptPlaces)
        if (p.map == map) CryptMove(level, p.name, p.x, p.z);
    levw_WallRaisedCells(level);
}

LevelDesc stmw_Map(int map)
{
    const SteamMapInfo* info = stmw_MapInfo(map);
    if (!info) return {};
    const SteamMapInfo& m = *info;
    LevelDesc level = rgnw_FlatMap(m.columns, m.rows, 0);
    // Entry points 0 to 4 in a row along the near wall, facing into the map; the town's maps have
    // up to 13, where the walk-in zones lead.
    rgnw_AddEntries(level, map >= 8 && map <= 15 ? 14 : 5, 4096, 0, 6144);
    // The exits along the far wall, by day (the night maps share the day's levels).
    int exits = 0;
    char name[32];
    const int day = map >= 12 && map <= 15 ? map - 4 : map;
    for (const auto& x : kExits)
        if (x.from == day) {
            std::snprintf(name, sizeof name, "WJ_2_%d_%d_0", x.to, x.entry);
            const i32 at = 6144 + 6144 * exits++;
            level.zones.push_back(rgnw_Zone(name, at, 0, m.rows * 2048 - 6144, 1024));
        }
    rgnw_PlaceNamed(level, kNames, day, m.columns, 0, 14336, 4096, 2);
    AddFixed(level, m);
    AddEngine(level, m, day);
    AddCreatures(level, m);
    AddObjects(level, day);
    if (day == 5) AddMineWalls(level, m.columns);
    if (day == 7) AddRailway(level, m.columns);
    if (day == 11) stmw_AddTrashy(level);
    if (day >= 1 && day <= 3) AddCryptHalls(level, day);
    return level;
}

// --- the scrapyard's boss --------------------------------------------------------------------

// The junk machine TRASHY: a box 3276 wide and 8192 tall, its animations with the keys the fight
// watches (the slam's 2, 5, 6 and 7, the throw's 6, the death's 7); at the rates of the fight a key
// lasts a few frames. Its arms carry the hit sensors (points flagged 1 and 2), its shoulders throw
// (flagged 4).
void stmw_AddTrashy(LevelDesc& level)
{
    constexpr u16 KEY = 820;   // a key in four frames at rate 20
    mdw_AddAnimatedBoxFrames(level, "TRASHY", 1638, 8192,
                             { { "TRASHY_STAND", 2, KEY },
                               { "TRASHY_ATTACKA", 8, KEY },
                               { "TRASHY_ATTACKB", 8, KEY },
                               { "TRASHY_HIT", 3, KEY },
                               { "TRASHY_DIE", 8, KEY },
                               { "TRASHY_GLORY", 3, KEY } });
    level.animSets.back().points = {
        { -1200, 0, -2000, 1 }, { 1200, 0, -2000, 2 }, { -800, 6000, -1200, 4 }, { 800, 6000, -1200, 4 }, { 0, 4000, 0, 0 }
    };
}

// The boss's rule and attacks: hit points a hero of the middle levels wears down, blows he survives.
void stmw_AddTrashyRules(std::vector<CreatureRule>& creatures, std::vector<AttackRule>& attacks)
{
    CreatureRule boss = rulw_Creature("S_EB_TRASHY", 9, 2u << 16 | 120, 600);
    boss.dropChance = 0;
    for (u8& resist : boss.resist) resist = 100;   // every kind of blow bites
    creatures.push_back(boss);
    attacks.push_back(rulw_Attack("W_EB_MELEE", 0x0304, 0x0304, 0));
    attacks.push_back(rulw_Attack("W_EB_TOOL", 0x0403, 0x0403, 0));
    attacks.push_back(rulw_Attack("W_STANDARTROCK", 0x0302, 0x0302, 0));
}

// Its blows, grunts and death, the scrap landing, and the vents' bursts of steam and fire (each burst
// ends, so the next vent's can start).
static void AddTrashySounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    const struct {
        const char* name;
        int hz, ms;
    } tones[] = { { "TRASHY_TURN1", 110, 300 }, { "TRASHY_TURN2", 130, 250 }, { "TRASHY_DEAD", 70, 1500 } };
    for (const auto& t : tones) out.push_back(sndw_Sound(t.name, sndw_Tone(r, t.hz, t.ms, 6000), r));
    u32 seed = 620;
    for (const char* name : { "TRASHY_ATTACK1", "TRASHY_ATTACK2", "TRASHY_ATTACK3", "TRASHY_HIT", "TRASHY_TRASH" })
        out.push_back(sndw_Sound(name, sndw_Noise(r, 400, 6000, seed++), r));
    for (const char* name : { "TRASHY_STEAM", "TRASHY_FIRE" }) {
        SoundDesc burst = sndw_Sound(name, sndw_Noise(r, 1000, 4000, seed++), r);
        burst.minDistance = 12288;
        out.push_back(burst);
    }
}

std::string stmw_MusicList() { return "- the scrapyard's fight -\r\nfight_ii 101\r\n"; }

std::vector<DataFile> stmw_Tracks()
{
    const u32 r = 11025;
    Bytes data;
    for (i16 v : sndw_Melody(r, { 165, 175, 165, 156, 165, 196, 185, 175 }, 250, 7000)) bw_U16(data, u16(v));
    return { { "MUS/FIGHT_II.WAV", wavw_BuildPcm(1, r, 16, data) } };
}

std::vector<RegionArchive> stmw_Archives()
{
    std::vector<RegionArchive> out;
    for (const SteamMapInfo& m : kMaps) {
        if (m.map >= 12 && m.map <= 15) continue;   // the night shares the day's level
        RegionArchive* a = &rgnw_ArchiveOf(out, m.set);
        LevelDesc level = stmw_Map(m.map);
        // The emitter standing and its wreck.
        for (const char* model : { "MINE_EMITTER_1", "MINE_EMITTER_2" }) AddBox(level, model, levw_BoxModel(1024));
        AddObjectModels(level);
        a->levels.push_back({ m.member, std::move(level) });
    }
    return out;
}

// The creatures' figures: their sets, colours and animations with their frames; the attack and hit
// go back to the walk (the strikes fall on frames 2 to 4), the fall chains into the heap of bones,
// and getting up into the walk.
static const RegionFigure kFigures[] = {
    { "SKELETON1", 15, { { "WALK", 2 }, { "ATTACK", 6 }, { "HIT", 2 }, { "WAKEUP", 4 }, { "FALL", 3 } } },
    { "SCARABEUS", 3, { { "WALK", 2 } } },
    { "MUMMY", 9, { { "WALK", 2 }, { "ATTACK", 6 }, { "HIT", 2 } } },
    { "HULAX", 8, { { "WALK", 2 }, { "HIT", 2 } } },
    { "SHOTEHT", 5, { { "WALK", 2 }, { "ATTACK", 6 }, { "HIT", 2 } } },
    { "LEVRAN", 6, { { "FLY", 2 }, { "HIT", 2 } } },
    { "DAUDIN", 2, { { "WALK", 2 }, { "HIT", 2 } } },
    { "CRYSTARON", 4, { { "WALK", 2 }, { "ATTACK", 6 }, { "HIT", 2 } } },
    { "OILMONSTER", 0, { { "WALK", 2 } } },
    { "MINEMAN", 10, { { "WALK", 2 }, { "ATTACK", 6 }, { "HIT", 2 } } },
    { "STONEPILE", 7, { { "STAND", 1 }, { "WALK", 2 }, { "ATTACK", 6 }, { "HIT", 2 } } },
    { "PIG", 11, { { "WALK", 2 } } },
    { "CHICKEN", 1, { { "STAND", 1 }, { "WALK", 2 } } },
    { "CROW", 0, { { "FLY", 2 } } },
    { "CRYSTARON_MISSILE", 4, { { "CRYSTAL", 1 } } },
    { "MUMMY_MISSILE", 9, { { "BANDAGE", 1 } } },
    { "SKELETON1_MISSILE", 15, { { "BONE", 1 } } },
};

static void AddCreatureFigures(TplDesc& d, std::vector<AnimSetDesc>& sets)
{
    const size_t first = sets.size();
    rgnw_AddFigures(d, sets, std::vector<RegionFigure>(std::begin(kFigures), std::end(kFigures)));
    for (size_t i = first; i < sets.size(); i++) {
        std::vector<AnimDesc>& anims = sets[i].anims;
        auto index = [&](const char* name) {
            for (size_t a = 0; a < anims.size(); a++)
                if (anims[a].name == name) return int(a);
            return -1;
        };
        // Four ticks a frame: at the behaviours' rates 16 to 64 every event frame is shown.
        for (AnimFrame& f : sets[i].frames) f.duration = 4;
        const int walk = index("WALK");
        for (AnimDesc& a : anims) {
            if ((a.name == "ATTACK" || a.name == "HIT" || a.name == "WAKEUP") && walk >= 0) a.next = u8(walk);
            if (a.name == "FALL" && index("WAKEUP") >= 0) a.next = u8(index("WAKEUP"));
        }
    }
}

void stmw_AddTextures(std::vector<SpriteDesc>& meshTextures, std::vector<AnimTexture>&)
{
    meshTextures.push_back({ "CRYPT_PLASMA", spw_Sprite(1, 192, 160, 32, 16) });   // the blue lightning's texels
}

void stmw_AddPictures(TplDesc& set, std::vector<AnimSetDesc>& sets)
{
    // The townsfolk's legs, bodies, heads and tools; the parts all walk.
    std::vector<RegionFigure> figures;
    static const char* const kParts[] = { "L_STEAMERA",      "L_STEAMERB",      "B_STEAMERA",      "B_STEAMERB",
                                          "H_STEAMERA",      "H_STEAMERB",      "H_STEAMERC",      "H_STEAMERD",
                                          "L_STEAMERWOMANA", "L_STEAMERWOMANB", "B_STEAMERWOMANA", "B_STEAMERWOMANB",
                                          "H_STEAMERWOMANA", "H_STEAMERWOMANB", "H_STEAMERWOMANC" };
    for (const char* part : kParts)
        figures.push_back({ part, u8(part[0] == 'H' ? 7 : 9), { { "STAND", 1 }, { "WALK", 2 } } });
    for (const char* tool : { "HAMMER", "SCREWDRIVER", "SPANNER", "PADDLE", "PIMPLE", "BUCKET" })
        figures.push_back({ tool, 10, { { "WALK", 2 } } });
    const std::vector<RegionFigure> whole = {
        { "STEAMER_OLDMAN", 8, { { "STAND", 1 } } },
        { "STEAMER_SOLDIER", 11, { { "STAND", 1 }, { "WALK", 2 }, { "STOP", 1 } } },
        { "STEAMER_COUNCILLORC", 5, { { "STAND", 1 }, { "WALK", 2 }, { "TALK", 2 } } },
        { "STEAMER_COUNCILLOR", 5, { { "STAND", 1 }, { "WALK", 2 }, { "TALK", 2 } } },
        { "STEAMER_GIRLC", 4, { { "TALK", 2 }, { "WALK", 2 }, { "JUMP", 2 } } },
        { "STEAMER_GIRL", 4, { { "TALK", 2 }, { "WALK", 2 }, { "JUMP", 2 } } },
        { "STEAMER_BOYC", 3, { { "STAND", 1 }, { "WALK", 2 }, { "TALK", 2 }, { "PUSH", 2 } } },
        { "STEAMER_BOY", 3, { { "STAND", 1 }, { "TALK", 2 } } },
        { "STEAMER_SMITH", 2, { { "STAND", 1 }, { "WALK", 2 }, { "WORK", 2 } } },
        { "STEAMER_COOK", 1, { { "STAND", 1 }, { "WALK", 2 } } },
        { "STEAMER_PRIEST", 6, { { "STAND", 1 } } },
        { "STEAMER_INJURED", 2, { { "STAND", 1 }, { "WALK", 2 }, { "WAVE", 2 } } },
        { "STEAMER_INGENIEUR", 6, { { "WORK", 2 }, { "WALK", 2 }, { "TALK", 2 }, { "HAPPY", 2 } } },
        { "STEAMER_GHOST", 12, { { "WALK", 2 } } },
        { "KATJES", 8, { { "WALK", 2 } } },
        { "ROCK", 9, { { "ROCK", 1 } } },
        { "PNEUL", 10, { { "PNEUL", 1 } } },
        { "KEYS", 7, { { "GOLD", 1 } } },   // the crypt's gold key, the engine's own row
    };
    figures.insert(figures.end(), whole.begin(), whole.end());
    // The object rows' sprites that no figure above has: the ore, the dynamite, the cork, the oil
    // can, the ankh and the pot, one frame each.
    for (const ObjectType* row = stm_GetObjectTable(); row->key; row++) {
        if (row->kind != 0 || !row->model || std::strcmp(row->model, "BLINKSTAR") == 0) continue;
        bool known = false;
        for (const RegionFigure& f : figures) known |= std::strcmp(f.name, row->model) == 0;
        if (!known) figures.push_back({ row->model, 10, { { row->animation, 1 } } });
    }
    rgnw_AddFigures(set, sets, figures);
    AddCreatureFigures(set, sets);
}

void stmw_AddSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    // Each creature's walk, attack, hit and death, a pitch of its own.
    int hz = 160;
    for (const RegionFigure& f : kFigures) {
        if (std::strstr(f.name, "_MISSILE")) continue;
        char name[40];
        u32 seed = u32(hz);
        for (const char* what : { "WALK", "ATTACK", "HIT", "DEAD" }) {
            std::snprintf(name, sizeof name, "%s_%s", f.name, what);
            out.push_back(
                sndw_Sound(name, what[0] == 'W' ? sndw_Tone(r, hz, 180, 3000) : sndw_Noise(r, 200, 6000, seed++), r));
        }
        hz += 30;
    }
    const struct {
        const char* name;
        int hz, ms;
    } named[] = { { "PIG1", 180, 300 },
                  { "PIG2", 150, 350 },
                  { "CHICKEN1", 1200, 150 },
                  { "CHICKEN2", 1400, 120 },
                  { "SKELETON1_WAKEUP", 300, 400 },
                  { "SKELETON1_SEE", 500, 250 },
                  { "EARTH", 90, 600 } };
    for (const auto& n : named) out.push_back(sndw_Sound(n.name, sndw_Tone(r, n.hz, n.ms, 5000), r));
    // The leaks' hiss and the cook's pots loop where their emitters stand.
    const struct {
        const char* name;
        int ms, volume;
        u32 seed;
    } loops[] = { { "STEAM", 1200, 3000, 601 }, { "COOK", 900, 2000, 602 } };
    for (const auto& l : loops) {
        SoundDesc s = sndw_Sound(l.name, sndw_Noise(r, l.ms, l.volume, l.seed), r);
        s.loop = 1;
        s.minDistance = 12288;
        out.push_back(s);
    }
    // The granny's moan over the graveyard, the gold key's chime.
    SoundDesc moan = sndw_Sound("GRANNY", sndw_Tone(r, 220, 2500, 5000), r);
    moan.loop = 1;
    out.push_back(moan);
    out.push_back(sndw_Sound("KEY", sndw_Tone(r, 1760, 250, 7000), r));
    // The granny showing herself and the crypt's entrance grinding open.
    out.push_back(sndw_Sound("GRANNY_APPEAR", sndw_Tone(r, 660, 900, 5000), r));
    out.push_back(sndw_Sound("CRYPTA", sndw_Noise(r, 2000, 5000, 604), r));
    // The scrapyard fence breaking.
    out.push_back(sndw_Sound("JUNKYARD", sndw_Noise(r, 700, 6000, 603), r));
    // The cook's pot bubbling as he stirs.
    out.push_back(sndw_Sound("POT", sndw_Noise(r, 500, 4000, 605), r));
    // The object table's: the crypt's doors grinding, the plasma fields' hum, the tank wheels and the
    // levers, the tanks filling, the sign's squeak and crash, the cat's miaow and the pump's stroke.
    const struct {
        const char* name;
        int hz, ms;
    } objects[] = { { "PLASMA", 110, 700 }, { "SWITCH", 700, 120 }, { "SQUEAK", 1800, 400 }, { "CAT", 900, 350 } };
    for (const auto& o : objects) out.push_back(sndw_Sound(o.name, sndw_Tone(r, o.hz, o.ms, 6000), r));
    u32 seed = 606;
    for (const char* name : { "CRYPTA_DOOR", "WHEEL", "FILL", "SIGN", "PUMP" })
        out.push_back(sndw_Sound(name, sndw_Noise(r, 600, 6000, seed++), r));
    AddTrashySounds(out);
    // The mine railway: the lorry's rolling loop and its metal floor, the junctions' turn, the lorries
    // at the stations, the blasts of the walls.
    const u16 low = 11025;   // the bank is near its size: these are short and at half the rate
    SoundDesc wagon = sndw_Sound("WAGON", sndw_Noise(low, 400, 4000, 640), low);
    wagon.loop = 1;
    wagon.minDistance = 12288;
    out.push_back(wagon);
    out.push_back(sndw_Sound("METAL1", sndw_Noise(low, 80, 9000, 641), low));
    out.push_back(sndw_Sound("JUNKTION", sndw_Tone(low, 140, 300, 6000), low));
    out.push_back(sndw_Sound("LORRY", sndw_Noise(low, 250, 3000, 642), low));
    out.push_back(sndw_Sound("EXPLO02", sndw_Noise(low, 300, 11000, 643), low));
}

Bytes stmw_Rules()
{
    std::vector<CreatureRule> creatures;
    static const char* const kKeys[] = { "S_SKELETON", "S_SCARABEUS", "S_MUMMY",    "S_HULAX",     "S_SHOTEHT",
                                         "S_LEVRAN",   "S_DAUDIN",    "S_EMITTER1", "S_CRYSTARON", "S_OILMONSTER",
                                         "S_MINEMAN",  "S_STONEPILE", "S_PIG",      "S_CHICKEN",   "S_CROW" };
    for (const char* key : kKeys) {
        CreatureRule r = rulw_Creature(key, 2, 0x0308, 20);   // 8 + 3 hit points
        r.walkSpeed = 120;
        r.courage = 200;
        r.groupCourage = 20;
        r.sightRange = 10;
        r.attackRange = 3;
        r.idleChance = 0;
        for (u8& share : r.resist) share = 100;   // a blow bites in full: without it none would hurt them
        if (std::strcmp(key, "S_EMITTER1") == 0) r.thinkTime = 2400;   // five seconds between daudins
        creatures.push_back(r);
    }
    std::vector<AttackRule> attacks;
    for (const char* a : { "W_SKELETON", "W_MUMMY", "W_HULAX", "W_SHOTEHT", "W_LEVRAN", "W_DAUDIN", "W_MINEMAN",
                           "W_CRYSTARON", "W_STONEPILE" })
        attacks.push_back(rulw_Attack(a, 0x0104, 0x0104, 0));
    // The fire trap of the crypt burns whoever stands in it.
    attacks.push_back(rulw_Attack("W_FIREWALLTRAP", 0x0306, 0x0306, 1));
    stmw_AddTrashyRules(creatures, attacks);
    return rulw_Build(creatures, attacks);
}

DlgEntries stmw_Texts(const std::string& language)
{
    (void)language;
    DlgEntries e = {
        { "QH_STARTST", u"So this is the steam town. I should find my father's house." },
        { "QUESTLOG_FINDHOUSE", u"Find your father's house in the steam town." },
        { "TEXT_CORK1", u"There is a cork in here." },
        { "SAVE_HINT", u"Save before you go on?@SAVE_HINT_YES SAVE_HINT_NO" },
        { "SAVE_HINT_YES", u"Yes" },
        { "SAVE_HINT_NO", u"No" },
        // The hopping game: each answer of the girl's questions has its follow-up, which her end
        // routine counts on.
        { "KID1_1TALK", u"Hello! My friend and I play on the stones here." },
        { "QUESTLOG_SCRAPYARD", u"Win the girl's hopping game on the engine yard." },
        { "KID1_LIKETOPLAY", u"Will you play the hopping game with me?@KID1_YES KID1_NO" },
        { "KID1_RETRY", u"Will you try again?@KID1_YES KID1_NO" },
        { "KID1_FAULT", u"Wrong! Start that run again?@KID1_YES KID1_NO" },
        { "KID1_YES", u"Watch me, then jump the same stones." },
        { "KID1_NO", u"Another time, then." },
        { "KID1_PLAYSTART", u"Now you. Jump from stone to stone!" },
        { "KID1_TRYNEXT", u"Good! Now a longer one." },
        { "KID1_TRYLAST", u"Very good! Now the longest." },
        { "KID1_QHWINGAME", u"You won! My friend will show you something." },
        { "KID1_QUESTDONE", u"You jump like a frog." },
        { "KID2_1TALK", u"She never loses." },
        { "KID2_HALFAGAME", u"Keep trying, you nearly had it." },
        { "KID2_SHOWYARD", u"Come, I know a way into the scrapyard." },
        { "KID2_QUESTDONE", u"Mind the junk in there." },
        { "QH_THEYARD", u"So that is the scrapyard." },
        // The switch house.
        { "ASFULO_SLEEPING", u"The switchman is asleep. Better not wake him." },
        { "ASFULO_NOTICEDQH", u"Hey! Who is there?" },
        { "ASFULO_KICKSQH1", u"Out of my switch house!" },
        { "ASFULO_KICKSQH2", u"And leave my oil can here! Out!" },
        // The workers on the square and the trapped miner.
        { "QUESTLOG_FREEMINER", u"Free the miner trapped in the mine." },
        { "STEAMER_WORKER1_AS1", u"Still no word of him from the mine?" },
        { "STEAMER_WORKER2_AS1", u"None. The shaft came down behind the bomb walls." },
        { "STEAMER_WORKER1_AS2", u"Someone has to go down and look for him." },
        { "STEAMER_WORKER2_AS2", u"Not me. I need a drink at the inn first." },
        // The explosion at the power plant.
        { "ASSMITH1_TALK1", u"You there! You are new in town, aren't you?" },
        { "ODRICK_TALK1", u"I am looking for my father." },
        { "ASSMITH1_TALK2", u"Then the councillor is the one to ask." },
        { "ASCOUNCILLOR1_1TALK", u"Your father? He worked at the power plant." },
        { "ASCOUNCILLOR1_2TALK", u"Since he left, the plant has been..." },
        { "ASWOMAN1_1TALK", u"The plant! It blew up again!" },
        { "ASCOUNCILLOR1_3TALK", u"Run! The rocks are falling! Everyone off the square!" },
        // The granny ghost on the graveyard.
        { "ASCEMETERY_QH1", u"Who is there? Show yourself!" },
        { "ASCEMETERY_GRANNY1", u"Do not be afraid, child." },
        { "ASCEMETERY_QH2", u"Grandmother? But you..." },
        { "ASCEMETERY_GRANNY2", u"Yes. I have waited here a long time for you." },
        { "ASCEMETERY_QH3", u"What happened to my father?" },
        { "!ASCEMETERY_GRANNY3", u"The answer lies below, in the crypt of our family." },
        { "ASCEMETERY_QH4", u"How do I get in?" },
        { "ASCEMETERY_GRANNY4", u"I will open it for you. Watch." },
        { "!SPELL_FIREBALL", u"You have learned the fireball spell." },
        { "ASCEMETERY_GRANNY5", u"The dead below do not rest. Burn them." },
        { "QUESTLOG_CRYPT", u"Clear the family crypt under the graveyard." },
        { "QUESTLOG_GRANNY", u"Find out who haunts the graveyard at night." },
        // The granny ghost in the crypt.
        { "ASCRYPTA_GRANNY1", u"You have cleared the crypt. Now I can rest." },
        { "ASCRYPTA_QH1", u"Will I see you again?" },
        { "ASCRYPTA_GRANNY2", u"Find your father. Farewell, child." },
        // The injured miner.
        { "AS_MINESTEAMER1", u"Help! Is anyone there? Help!" },
        { "AS_MINEQH1", u"Someone is calling from deeper in the mine." },
        { "AS_MINEQH2", u"Hold on! I am coming!" },
        { "AS_MINESTEAMER2", u"Hurry, please! My leg is stuck!" },
        { "AS_MINESTEAMER3", u"At last! I thought nobody would come." },
        { "AS_MINEQH3", u"Can you walk?" },
        { "AS_MINESTEAMER4", u"Give me a moment. Then talk to me and we go." },
        { "AS2_MINESTEAMER1", u"I am ready. Let us get out of here." },
        { "AS2_MINEQH1", u"Stay behind me." },
        { "AS2_MINESTEAMER2", u"I know the way from here. Thank you!" },
    };
    // The walk-in zones' own lines: the guards, the crypt's door.
    const DlgEntries walkIns = {
        { "ASGUARD_STOP", u"Halt! Nobody goes past the power plant. Back you go." },
        { "PITGUARD_1TALK", u"The pit is closed. Turn round, stranger." },
        { "JUNKGUARD_KILLTRASHY", u"The junk monster walks the yard. Beat it first, then you may pass." },
        { "ODRICK_CRYPTDOORCLOSED", u"The door fell shut behind me. No way back now." },
    };
    // The townsfolk's words; a key with a '!' opens in the second box style.
    const DlgEntries talks = {
        { "QUESTLOG_BARAS", u"Baras hangs about the square. Perhaps a meal would loosen his tongue." },
        { "!BARAS_1TALK", u"What do you want? I am hungry, leave me be." },
        { "BARAS_QHHASSTEW", u"A stew for me? Later, later." },
        { "BARAS_QHHASTHUNDERSTEW", u"$Q_SUPPE_VERSEUCHT -1 A stew! Give it here... mmm." },
        { "BARAS_FEELSBAD1", u"Oh. My stomach." },
        { "BARAS_FEELSBAD2", u"Something was in that stew!" },
        { "BARAS_FEELSBAD3", u"I need the nurse! Out of my way!" },
        { "BARAS2_INJURED", u"Ooh... never again a stew from Tumpo." },
        { "!SMITH_1TALK", u"A stranger at my forge. Your father's house is up the lane." },
        { "SMITH_QHHASOREBUTNODOOR", u"Ore, good. But first go and look at your father's door." },
        { "!SMITH_QHGETORE", u"A key for that door? Bring me ore from the mine and I will forge one." },
        { "SMITH_QHHASORE", u"$Q_ERZ -1 That is ore! I start at once. Come back tomorrow." },
        { "SMITH_QHHASNOORE", u"No ore, no key." },
        { "SMITH_WAITFORKEY", u"The key is not ready yet. Come back in the morning." },
        { "SMITH_KEYREADY", u"$KEY_COPPER 1 Here is your key, as promised." },
        { "SMITH_DAY2TALK", u"Does the key fit?" },
        { "SMITH_GOTOPOWERPLANT", u"The power plant! Go and see what blew up there." },
        { "QUESTLOG_GETORE", u"Bring the smith ore from the mine." },
        { "QUESTLOG_GETKEY", u"Fetch the key from the smith in the morning." },
        { "TUMPO_1TALK", u"Hungry? Shall I cook you a stew?@TUMPO_YES TUMPO_NO" },
        { "TUMPO_YES", u"Then watch a master at work." },
        { "TUMPO_NO", u"Your loss, friend." },
        { "TUMPO_COOKS", u"A pinch of this, a handful of that..." },
        { "TUMPO_BADSTEW", u"Hm. That does not smell right." },
        { "TUMPO_WHOCARES", u"Well, who cares. Stew is stew." },
        { "TUMPO_COOKSREADY", u"There. The best stew in town." },
        { "TUMPO_BEANSINSTEW", u"$Q_SUPPE_VERSEUCHT 1 Your stew. The beans gave it a bite." },
        { "TUMPO_BEANSNOTINSTEW", u"$Q_SUPPE_OK 1 Your stew. Enjoy it." },
        { "TUMPO_QHSTILLHASSTEW", u"Eat the stew you have first." },
        { "TUMPO_NOMORESELLING", u"After what happened to Baras? No more stew from me." },
        { "!RAAKE_1TALK", u"My cat has run off. Have you seen her?" },
        { "RAAKE_QHHASKITTY", u"$Q_KATZE -1 My cat! Thank you, thank you!" },
        { "RAAKE_NOKITTY", u"Still no sign of my cat?" },
        { "RAAKE_QUESTDONE", u"She has not left my side since." },
        { "QUESTLOG_FINDCAT", u"Find Raake's cat." },
        { "MERCHANT_SHOPPING", u"Potions, chalk, torches. Will you buy?@MERCHANT_YES MERCHANT_NO" },
        { "MERCHANT_YES", u"Take a look." },
        { "MERCHANT_NO", u"Another time, then." },
        { "MERCHANT_TRADE", u"The merchant's goods" },
        { "JOLA_2TALK", u"Good day again." },
        { "!JOLA_1TALK", u"Welcome to the steam town, stranger." },
        { "!MOSTIK_1TALK", u"The graveyard lies past the square. Nobody goes there at night." },
        { "MOSTIK_2TALK", u"Stay off the graveyard at night." },
        { "!NANDA_1TALK", u"My husband is trapped in the mine!" },
        { "NANDA_2TALK", u"Please, find him." },
        { "NANDA_QUESTDONE", u"Thank you for going down for him." },
        { "!SONTA_1TALK", u"The pipes leak steam everywhere. Cork them, would you?" },
        { "SONTA_2TALK", u"There are still leaks hissing." },
        { "!SONTA_QUESTDONE", u"Not a hiss left. Well done." },
        { "QUESTLOG_CORK", u"Cork the six steam leaks." },
        { "!NURSE1_1TALK", u"This is the sick house. Mind your step." },
        { "NURSE1_2TALK", u"Anybody hurt?" },
        { "NURSE1_BARASINJURED", u"Baras ate something bad. He will live." },
        { "NURSE2_1TALK", u"We are busy since the explosions." },
        { "NURSE2_2TALK", u"Still busy." },
        { "!VICTIM_1TALK", u"The plant blew up right beside me." },
        { "VICTIM_2TALK", u"My ears still ring." },
        { "!GUARD1_1TALKS", u"The inn is down the road, if you want a bed." },
        { "GUARD1_2TALK", u"All quiet." },
        { "GUARD1_NIGHTTALKS", u"Go to bed, stranger." },
        { "!GUARD2_1TALKS", u"Keep out of trouble." },
        { "GUARD2_2TALKS", u"Move along." },
        { "GUARD2_NIGHTTALKS", u"The night is no time for walks." },
        { "STEAMER_GRIMHILDE", u"Have you come for the steam baths?" },
        { "STEAMER_GRIMHILDE2TALK", u"The baths are cold since the plant broke." },
        { "GUARD3_FREETALK", u"After the explosion, go where you like." },
        { "STEAMER_SOLDIER_1TALK", u"On duty. No talking." },
        { "WORKER1_1TALK", u"Someone has to free the miner." },
        { "WORKER1_QUESTDONE", u"You brought him out! Well done." },
        { "!WORKER2_1TALK", u"I need a drink." },
        { "WORKER2_QUESTDONE", u"To the miner's rescuer!" },
        { "PRIEST_1TALK", u"Peace be with you." },
        { "!INNGUESTMAN_1TALK", u"Tumpo cooks the best stew in town." },
        { "INNGUESTMAN_2TALK", u"Try the stew." },
        { "INNGUESTWOMAN_1TALK", u"Ask Tumpo for a stew." },
        { "INNGUESTWOMAN_2TALK", u"That stew smells good." },
        { "STATISTM1_1TALK", u"Steam, steam, all day long." },
        { "STATISTM1_2TALK", u"Hot today." },
        { "!RULOF_1TALK", u"In my day the plant ran like a clock." },
        { "RULOF_2TALK", u"Like a clock, I tell you." },
        { "!STATISTM2_1TALK", u"The lorries run down to the mine." },
        { "STATISTM2_2TALK", u"Mind the lorries." },
        { "!STATISTM3_1TALK", u"The switchman sleeps more than he works." },
        { "STATISTM3_2TALK", u"Asleep again, I bet." },
        { "STATISTM4_1TALK", u"The children hop on the stones by the scrapyard." },
        { "STATISTM4_2TALK", u"Watch the girl; she never misses a stone." },
        { "STATISTM4_NIGHTTALK", u"Too dark for stones now." },
        { "!STATISTW1_1TALK", u"A miner is trapped below. Poor Nanda." },
        { "STATISTW1_2TALK", u"Any news from the mine?" },
        { "STATISTW1_QUESTDONE", u"He is safe, thanks to you." },
        { "!STATISTW2_1TALK", u"The inn has rooms, if you need one." },
        { "STATISTW2_2TALK", u"Sleep well." },
        { "!STATISTW3_1TALK", u"The engineer needs help at the engine yard." },
        { "STATISTW3_2TALK", u"Did you see the engineer?" },
        { "!STATISTW4_1TALK", u"The valve part lies in the scrapyard, they say." },
        { "STATISTW4_2TALK", u"The engineer still waits for his valve." },
        { "STATISTW4_QUESTDONE", u"The valve is fitted. Good." },
        { "!BOY2_1TALK", u"The switchman has an oil can. He never lends it." },
        { "BOY2_QUESTDONE", u"You saw him asleep? Ha!" },
        { "KITTYMAN_1TALK", u"Raake's cat? It ran towards the houses." },
        { "KITTYMAN_QUESTDONE", u"The cat is home. Good." },
        { "!ENGINEER_1TALK", u"The fountain needs steam. Will you help me?" },
        { "!ENGINEER_QHGETJOB", u"Cork the leaks, fit the valve, oil the engine and open the main wheel." },
        { "ENGINEER_QHJOBLEAKS", u"First the leaks: cork them all." },
        { "ENGINEER_QHJOBVALVE", u"Now the valve part from the scrapyard." },
        { "ENGINEER_QHJOBOIL", u"The engine needs oil." },
        { "ENGINEER_USEMAINWHEEL", u"Open the main wheel." },
        { "ENGINEER_QHDONEFOUNTAIN", u"Steam again! Now fill the tanks for the fountain." },
        { "ENGINEER_NOTALLTANKS", u"Not all tanks are full yet." },
        { "QUESTLOG_ENGINEER", u"Help the engineer get steam to the fountain." },
        { "!JUNKGUARD_KILLITRIGHT", u"Kill that junk monster, and do it properly." },
        { "JUNKGUARD_QUESTDONE", u"The yard is safe again. Thank you." },
    };
    // The merchant's goods in the trader's help lines.
    const struct {
        const char* key;
        const char16_t* name;
    } goods[] = { { "COMBI_POTION", u"A combined potion." },
                  { "ANTIDOTE_POTION", u"An antidote." },
                  { "HEAL_POTION_B", u"A big healing potion." },
                  { "MANA_POTION_B", u"A big mana potion." },
                  { "COMBI_POTION_B", u"A big combined potion." },
                  { "ANTIDOTE_FLOWER", u"An antidote flower." },
                  { "Q_KORK", u"A cork." },
                  { "POINTCUBE_STR", u"A cube of strength." } };
    DlgEntries out = std::move(e);
    out.insert(out.end(), walkIns.begin(), walkIns.end());
    out.insert(out.end(), talks.begin(), talks.end());
    const DlgEntries actions = ActionTexts();
    out.insert(out.end(), actions.begin(), actions.end());
    for (const auto& g : goods)
        for (const char* prefix : { "INVDESC_", "INVBUY_", "INVSELL_" })
            out.push_back({ std::string(prefix) + g.key, g.name });
    return out;
}

Bytes stmw_SpeechPack()
{
    return sndw_BuildSpeechPack({ { "QH_STARTST", sndw_Voice({ 220, 200, 0, 240, 180 }) } }, SPEECH_KEY_START);
}
