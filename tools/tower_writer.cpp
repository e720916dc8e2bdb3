// tools/tower_writer.cpp — the tower's sample maps: flat floors of each map's size at the heights its
// scripts place things, the entry points, the foyer's teleport zones and fountains, the laboratory's
// lasers with their hurt zones, levers and the crate that blocks the fourth, the summit's floor; the
// four undead in the corridor (map 2), the battle's fighters in the laboratory (map 6) and the snow
// creatures on the ice (map 13), with their figures, sounds, rules and attacks; the objects of the
// tower's table with their models and pictures: the watching eyes and a cage in the library (map 4),
// the beam area of the ritual hall (map 5), a shield in the laboratory (map 6), the three bridge
// pieces on the mountain path (map 13) with Talis and the bully, and the library ghost; the summit
// (map 17) with the dragon's figure, its heart and stone, rules, attacks and cries.
#include "tools/tower_writer.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "audio/speech.h"
#include "regions/tower/tower.h"
#include "render/model.h"
#include "shell/levelblob.h"
#include "tools/model_writer.h"
#include "tools/rules_writer.h"
#include "tools/wav_writer.h"

static const TowerMapInfo kMaps[] = {
    { 1, "TOWER1", "TOWER_IN", 16, 16, 0 },      { 2, "TOWER2", "TOWER_IN", 30, 38, 0 },
    { 4, "TOWER4", "TOWER_IN", 91, 43, 28 },      { 5, "TOWER5", "TOWER_IN", 36, 75, 14 },
    { 6, "TOWER6", "TOWER_IN", 45, 49, 26 },     { 13, "UT_TEST", "TOWER_IN", 37, 53, 17 },
    { 17, "TOWER_BOSS", "TOWER_BS", 71, 71, 0 },
};

const TowerMapInfo* twrw_MapInfo(int map)
{
    for (const TowerMapInfo& m : kMaps)
        if (m.map == map) return &m;
    return nullptr;
}

// Placed in a row of slots across the map, in this order. A shared type stands in for the levers'
// and the foyer door's rows of the tower's object table, which come later.
static const RegionNamed kNames[] = {
    { 1, ZONE, "W_6_4_2_225", nullptr },
    { 1, ZONE, "W_6_5_1_225", nullptr },
    { 1, ZONE, "W_6_6_2_225", nullptr },
    { 1, OBJECT, "HEILBRUNNEN", "HEILBRUNNEN" },
    { 1, OBJECT, "MANABRUNNEN", "MANABRUNNEN" },
    { 1, OBJECT, "FOYERDOOR2", "BARREL" },
    { 2, ZONE, "WD_MENTORASQ1", nullptr },
    { 4, ZONE, "W_6_1_3_225", nullptr },
    { 4, ZONE, "WD_CLOSELIBDOOR", nullptr },
    { 5, ZONE, "W_6_1_5_170", nullptr },
    { 5, ZONE, "W_BEAMAREA1", nullptr },
    { 6, ZONE, "W_6_1_4_45", nullptr },
    { 6, ZONE, "E_LASER1", nullptr },
    { 6, ZONE, "E_LASER2", nullptr },
    { 6, ZONE, "E_LASER3", nullptr },
    { 6, OBJECT, "GENLEVER1", "IT_ALEVER" },
    { 6, OBJECT, "GENLEVER2", "IT_ALEVER" },
    { 6, OBJECT, "GENLEVER3", "IT_ALEVER" },
    { 17, ZONE, "W_SAVEHINT", nullptr },
    { 5, OBJECT, "BEAMAREA1", "IT_BEAMAREA" },   // in "W_BEAMAREA1", the slot before it
    { 5, CREATURE, "TOWER_LIBARIAN", "T_LIBARIAN" },
    { 6, OBJECT, "SHIELD", "IT_SHIELD" },
    // The zones and things the walk-in, action and talk scripts name.
    { 2, ZONE, "ED_BOOKDOOR", nullptr },
    { 2, DOOR, "BOOKDOOR1", "IT_BOOKDOOR" },
    { 2, OBJECT, "SCONFI", "IT_ALEVER" },
    { 2, DOOR, "CONFIDOOR5", "IT_FENCEDOOR" },
    { 4, ZONE, "ED_SECRETDOOR", nullptr },
    { 4, DOOR, "SECRETDOOR", "IT_FENCEDOOR" },
    { 4, ZONE, "EDO_DOORLIB2", nullptr },
    { 5, ZONE, "E_BEAMSWITCH1", nullptr },
    { 5, ZONE, "E_BEAMSWITCH2", nullptr },
    { 5, ZONE, "E_BEAMSWITCH3", nullptr },
    { 5, ZONE, "E_BEAMSWITCH4", nullptr },
    { 5, ZONE, "E_SPELLBOOK2", nullptr },
    { 5, OBJECT, "Q_SPELLBOOK", "Q_SPELLBOOK" },
    { 5, ZONE, "ED_SCRYPT1", nullptr },
    { 5, OBJECT, "Q_BLACKPEARL", "Q_BLACKPEARL" },
    { 5, OBJECT, "Q_TOLLKIRSCHE", "Q_TOLLKIRSCHE" },
    { 5, PATCH, "XDESK", nullptr },
    { 5, PATCH, "XBOOK", nullptr },
    { 6, ZONE, "E_CODELOCK", nullptr },
    { 6, ZONE, "ED_SLAB1", nullptr },
    { 6, OBJECT, "Q_URNE", "Q_URNE" },
    // The mentor's, the balcony's and the ritual's things.
    { 5, PATCH, "XDESK2", nullptr },
    // The torches and their doors, the column doors, the polder and the battle.
    { 2, OBJECT, "QT1", "H_MAGTORCH" },
    { 2, OBJECT, "QT2", "H_MAGTORCH" },
    { 2, OBJECT, "QT3", "H_MAGTORCH" },
    { 2, OBJECT, "QT4", "H_MAGTORCH" },
    { 2, OBJECT, "QT5", "H_MAGTORCH" },
    { 2, OBJECT, "QT6", "H_MAGTORCH" },
    { 2, OBJECT, "QT7", "H_MAGTORCH" },
    { 2, OBJECT, "QT8", "H_MAGTORCH" },
    { 2, DOOR, "CONFIDOOR8", "IT_FENCEDOOR" },
    { 4, OBJECT, "QTLIB1", "H_MAGTORCH" },
    { 4, OBJECT, "QTLIB2", "H_MAGTORCH" },
    { 4, OBJECT, "QTLIB3", "H_MAGTORCH" },
    { 4, OBJECT, "QTLIB4", "H_MAGTORCH" },
    { 4, DOOR, "DOORLIB2", "IT_FENCEDOOR" },
    { 4, DOOR, "DOORLIB3", "IT_FENCEDOOR" },
    { 4, DOOR, "DOORLIB4", "IT_FENCEDOOR" },
    { 4, DOOR, "DOORLIB5", "IT_FENCEDOOR" },
    { 4, DOOR, "DOORLIB6", "IT_FENCEDOOR" },
    { 4, DOOR, "DOORLIB9", "IT_FENCEDOOR" },
    { 4, ZONE, "WD_LIGHTSPELL", nullptr },
    { 5, ZONE, "E_COLUMINTRA01", nullptr },
    { 5, ZONE, "E_COLUMINTRA02", nullptr },
    { 5, ZONE, "E_COLUMINTRA03", nullptr },
    { 5, DOOR, "DOORINTRA02", "IT_FENCEDOOR" },
    { 5, DOOR, "DOORINTRA03", "IT_FENCEDOOR" },
    { 5, DOOR, "DOORINTRA04", "IT_FENCEDOOR" },
    { 5, OBJECT, "SWITCHINTRA01", "IT_ALEVER" },
    { 5, OBJECT, "SWITCHINTRA02", "IT_ALEVER" },
    { 5, OBJECT, "SWITCHINTRA03", "IT_ALEVER" },
    { 5, OBJECT, "TORCHINTRA01", "H_MAGTORCH" },
    { 5, OBJECT, "TORCHINTRA02", "H_MAGTORCH" },
    { 5, OBJECT, "TORCHINTRA03", "H_MAGTORCH" },
    { 5, OBJECT, "BEAMPOLDER", "POLDER" },
    { 5, ZONE, "W_BEAMAREA5", nullptr },
    { 6, ZONE, "W_BATTLEENTER", nullptr },
    { 6, HIDDEN, "BATTLEKEY1", "KEY_COPPER" },
    { 6, HIDDEN, "BATTLEKEY2", "KEY_SILVER" },
    // The ghost scenes' zones and the laboratory's door.
    { 6, ZONE, "WD_OGOD", nullptr },
    { 6, DOOR, "DOORLAB4", "IT_FENCEDOOR" },
    // The corridor's cosmetics switch and its zone, the book door's chain and the "SCONFI" switch's
    // zone; the library's secret switch.
    { 2, ZONE, "ED_COSAREA", nullptr },
    { 2, OBJECT, "_COSSW", "IT_ALEVER" },
    { 2, OBJECT, "IT ZUGKETTE", "IT_CHAINSWITCH" },
    { 2, ZONE, "SCONFI", nullptr },
    { 4, OBJECT, "SECRETSWITCH", "IT_ALEVER" },
};

// Zones placed by hand over what they are about: the ritual bowl with its fire and the desk of the
// book in the ritual hall, the laboratory's ash, and the mountain path's snow creatures round the bully.
static const struct {
    int map;
    const char* name;
    i32 x, z, half;
} kScriptZones[] = {
    { 5, "E_BOWL", 62464, 28364, 2048 },     { 5, "__RITUALUSE", 62464, 28364, 4096 },
    { 5, "_BOWL1", 62464, 28364, 512 },      { 5, "_BOWL2", 62464, 29900, 512 },
    { 5, "E_SPELLBOOK", 53248, 28364, 2048 }, { 5, "__BOOKUSE", 53248, 28364, 2048 },
    { 6, "W_ASH", 16384, 71680, 2048 },      { 6, "E_ASH", 16384, 71680, 2048 },
    // The mountain path: the bully's cry on the way up from the entries, his zone round him, the
    // bridge's zone before it, and the way on to the foyer beyond the bridge.
    { 13, "WD_BULLYCRY", 57344, 18432, 2048 },      { 13, "_ENEMYCOUNT1", 65536, 26624, 6144 },
    { 13, "WD_TALIS_FALLS", 57344, 98304, 2048 },   { 13, "WJ_6_1_0_0", 67584, 100352, 2048 },
    // The foyer's way on to the first corridor, across the hall from the entries.
    { 1, "WJ_6_2_0_0", 16384, 26624, 2048 },
    // The library: the balcony's zone west of it, the glasses ghost's door at the east end.
    { 4, "WD_MENTORBALKON", 65536, 61440, 2048 },   { 4, "E_DOORLIB1", 176128, 63488, 2048 },
    { 4, "ED_SLIB1", 172032, 71680, 1024 },
    // The ritual hall's way on to the laboratory, east of its entries.
    { 5, "WJ_6_6_0_0", 67584, 7168, 2048 },
};

// The battle's first wave stands round the laboratory's fighters; the second's boxes lie west of it.
static const struct {
    const char* name;
    i32 x, z, half;
} kBattleZones[] = { { "_BATTLE1", 57344, 65536, 6144 }, { "_BATTLE2A", 45056, 57344, 2048 },
                     { "_BATTLE2B", 45056, 65536, 2048 } };

// Placed by hand, in sight of the entry: the library's two eyes, one near the hero (it looks away at
// once) and one far off (it looks on), a cage and a library ghost whose faces show; the mountain path's
// bridge of three pieces 4096 over the path, with Talis and the bully beside it.
struct PlacedThing {
    int map;
    bool npc;
    const char* key;
    const char* name;
    i32 x, dy, z;
    bool hidden = false;   // until a scene shows it
};
static const PlacedThing kThings[] = {
    { 4, false, "IT_EYES", "EYES NEAR", 6144, 1024, 12288 },
    { 4, false, "IT_EYES", "EYES FAR", 16384, 1024, 3072 },
    { 4, true, "T_LIBARIAN", "LIBRARY GHOST", 12288, 0, 14336 },
    { 4, false, "IT_KAEFIG", "CAGE", 2048, 2048, 10240 },
    // The mountain path's bridge where Talis crosses it, west to east, and the bully before the
    // point his thanks walk the hero to, which faces him.
    { 13, false, "UT_BRIDGE1", "BRIDGE1", 41984, 4096, 102400 },
    { 13, false, "UT_BRIDGE2", "BRIDGE2", 46080, 4096, 102400 },
    { 13, false, "UT_BRIDGE3", "BRIDGE3", 50176, 4096, 102400 },
    { 13, true, "TALIS_TOWER", "TALIS", 34816, 0, 100352 },
    { 13, true, "T_BULLY", "BULLY", 65536, 0, 26624 },
    // The mentor at the corridor's far end, the door he opens beside his walk east; the Old One and
    // his double, whom the library's set-up places on the balcony; the ritual's two ghosts.
    { 2, true, "T_OLDONE", "TW_OLDONE", 33792, 0, 73728 },
    { 4, true, "T_OLDONE", "OLDONE", 76800, 0, 62464 },
    { 4, true, "T_ENEMY", "OLDONE_ENEMY", 91648, 0, 73216 },
    { 5, true, "T_GHOST", "TOWER GHOST", 58368, 0, 24576 },
    { 5, true, "T_OLDGHOST", "TOWER OLDGHOST", 66560, 0, 24576 },
    // The glasses ghost by his spot in the library, the old ghost of the laboratory.
    { 4, true, "T_LIBARIAN", "TOWER_LIBARIAN", 179200, 0, 72704, true },
    { 6, true, "T_OLDGHOST", "TOLDGHOST", 69632, 0, 55296 },
    // The librarian's glasses, lying on a table near his door; the library's pillar switch by the door.
    { 4, false, "Q_GLASSES", "Q_GLASSES", 163840, 0, 49152 },
    { 4, false, "IT_PILLARLEVER", "IT SAULEN SCHALTER", 172032, 0, 73728 },
};

// The library's balcony, where the Old One shows himself: a block of cells raised to its height.
constexpr int kBalcony[4] = { 36, 29, 45, 41 };   // first and last column, first and last row
constexpr int kBalconyBase = 42;                  // 21504, the Old One's height

// The ritual hall's five crates "IT_PULT": three in the upper box "_OBEN", which holds the row the
// ghost sorts them into at z 49152, and two in the lower box "_UNTEN"; the ghost's trigger before them.
static const i32 kCrateSpots[5][2] = { { 55296, 49152 }, { 59392, 49152 }, { 63488, 49152 }, { 55296, 43008 },
                                        { 59392, 43008 } };


static TriggerZone Box(const char* name, i32 x0, i32 y0, i32 z0, i32 x1, i32 y1, i32 z1)
{
    const i32 min[3] = { x0, y0, z0 }, max[3] = { x1, y1, z1 };
    return levw_Zone(name, min, max);
}

// A door that holds the way into an alcove behind it: its cell is blocked while it is closed, the
// alcove's three sides are raised walls, and the alcove holds the exit zone `exit`.
static void AddDoorway(LevelDesc& level, const char* door, const char* exit, i32 y)
{
    for (ObjectPlacement& p : level.objects) {
        if (std::strncmp(reinterpret_cast<const char*>(p.priv), door, sizeof p.priv)) continue;
        const int cx = (p.pos[0] + 1024) >> 11, cz = (p.pos[2] + 1024) >> 11, columns = level.columns;
        const u32 cell = u32(cz * columns + cx);
        p.params[3] = u8(level.objectCells.size()), p.params[4] = 0, p.params[5] = 1, p.params[6] = 0;
        level.objectCells.push_back({ cell, 0, i16((y + 1536) / 64) });
        level.grid[cell * 2 + 1] |= 0x4;
        const int base = y / 512;
        for (const auto& [dx, dz] : { std::pair{ -1, 1 }, { 1, 1 }, { -1, 2 }, { 0, 2 }, { 1, 2 } }) {
            const size_t at = size_t((cz + dz) * columns + cx + dx) * 2;
            level.grid[at] = levw_CellWord(base + 8, 0, 1, 4);
            level.grid[at + 1] = levw_CellWord(base + 8, 0, 1, 0) | 0xA;
        }
        const i32 x0 = cx * 2048, z0 = (cz + 1) * 2048;
        level.zones.push_back(Box(exit, x0 + 256, y - 1024, z0 + 256, x0 + 1792, y + 8192, z0 + 1792));
        return;
    }
}

// The zone of that name given its box, or added when the map has none of it yet.
static void PutZone(LevelDesc& level, const TriggerZone& zone)
{
    for (TriggerZone& old : level.zones)
        if (!std::strcmp(old.name, zone.name)) {
            old = zone;
            return;
        }
    level.zones.push_back(zone);
}

// The named placements moved to stand at x, z; false when the map has none of that name.
static bool MovePlaced(LevelDesc& level, const char* name, i32 x, i32 z)
{
    bool moved = false;
    for (ObjectPlacement& o : level.objects)
        if (!std::strncmp(reinterpret_cast<const char*>(o.priv), name, sizeof o.priv))
            o.pos[0] = x - 1024, o.pos[2] = z - 1024, moved = true;
    return moved;
}

// The ritual hall's beam maze, beyond the hall along z from where a closed area throws the hero back:
// each area a band across the hall, each switch past the area before it with its lever beside it, so
// that the switches open the areas in the order 1, 3, 4, 2 and the polder clears the fifth for a run
// to its end. Area 1 stands open from the first visit, dark until the first switch closes it.
static const struct {
    const char* name;
    i32 z;
} kBeamBands[] = { { "W_BEAMAREA1", 118784 }, { "W_BEAMAREA3", 126976 }, { "W_BEAMAREA4", 134400 },
                   { "W_BEAMAREA2", 141824 }, { "WD_BEAMPOLDER", 143360 }, { "W_BEAMAREA5", 148480 },
                   { "W_BEAMDONE", 150528 } };
static const struct {
    const char* zone;
    const char* lever;
    i32 z;
} kBeamSwitches[] = { { "E_BEAMSWITCH1", "BEAMSWITCH1", 123904 },
                      { "E_BEAMSWITCH3", "BEAMSWITCH3", 131328 },
                      { "E_BEAMSWITCH4", "BEAMSWITCH4", 138752 },
                      { "E_BEAMSWITCH2", "BEAMSWITCH2", 146432 } };
constexpr i32 kBeamX = 45568;   // the maze's middle, where the hero is thrown back to

static void AddBeamMaze(LevelDesc& level, i32 y)
{
    for (const auto& b : kBeamBands) {
        PutZone(level, Box(b.name, 2048, y - 1024, b.z - 512, 71680, y + 8192, b.z + 512));
        // A beam area's glow over each band of the areas.
        if (std::strncmp(b.name, "W_BEAMAREA", 10) != 0) continue;
        char name[] = "BEAMAREA1";
        name[8] = b.name[10];
        if (!MovePlaced(level, name, kBeamX, b.z))
            level.objects.push_back(rgnw_Object("IT_BEAMAREA", 0, name, kBeamX - 1024, y, b.z - 1024));
    }
    for (const auto& s : kBeamSwitches) {
        PutZone(level, Box(s.zone, kBeamX - 1024, y - 1024, s.z - 1024, kBeamX + 1024, y + 8192, s.z + 1024));
        level.objects.push_back(rgnw_Object("IT_ALEVER", 0, s.lever, kBeamX + 2048 - 1024, y, s.z - 1024));
    }
    // The polder stands beside the fifth area, in the view its zone and the second switch give.
    MovePlaced(level, "BEAMPOLDER", kBeamX + 4096, 148480);
}

// Where the mentor waits for the hero: the corridor's far end, before the mentor.
constexpr i32 kMentorZone[2] = { 33792, 69632 };

static void AddCrates(LevelDesc& level, i32 y)
{
    char name[] = "SCHIEBE_1";
    for (int i = 0; i < 5; i++) {
        name[8] = char('1' + i);
        ObjectPlacement c = levw_CellCrate(level, "IT_PULT", kCrateSpots[i][0] - 1024, y, kCrateSpots[i][1] - 1024, nullptr);
        level.objectCells.back().height = i16((y + 1536) / 64);
        std::snprintf(reinterpret_cast<char*>(c.priv), sizeof c.priv, "%s", name);
        level.objects.push_back(c);
    }
    level.zones.push_back(Box("_OBEN", 53248, y - 1024, 47104, 73728, y + 8192, 50176));
    level.zones.push_back(Box("_UNTEN", 53248, y - 1024, 40960, 61440, y + 8192, 45056));
    level.zones.push_back(Box("W_GHOSTTRIGGER", 61440, y - 1024, 59392, 65536, y + 8192, 63488));
}

// The laboratory: a hurt zone along each laser, laser 4's split where the crate cuts it short, and
// the crate two cells off the beam, to be pushed onto it (a placement stands 1024 further on).
static void AddLaboratory(LevelDesc& level, i32 y)
{
    const i32 lo = y - 1024, hi = y + 4096;
    const i32 lasers[3] = { 81920, 88064, 94208 };
    char name[16];
    for (int i = 0; i < 3; i++) {
        std::snprintf(name, sizeof name, "_LASER%d", i + 1);
        level.zones.push_back(Box(name, 65331, lo, lasers[i] - 512, 71680, hi, lasers[i] + 512));
    }
    level.zones.push_back(Box("_LASER4", 82944, lo, 87552, 87040, hi, 88576));
    level.zones.push_back(Box("_LASER5", 81305, lo, 87552, 82943, hi, 88576));
    // On the flat cells' top, 128 over the floor, where the hero stands and takes hold of it.
    const i32 top = y + 128;
    ObjectPlacement crate = levw_CellCrate(level, "CRATE2_DRAG", 83968 - 1024, top, 92160 - 1024, nullptr);
    level.objectCells.back().height = i16((top + 1536) / 64);
    std::snprintf(reinterpret_cast<char*>(crate.priv), sizeof crate.priv, "KISTE2 (DRAG)");
    level.objects.push_back(crate);
    // The levers west of the lasers' starts, each between two beams; the teleport to the summit in
    // the shield's middle, reached once the lasers no longer feed it.
    const i32 levers[3] = { 79872, 86016, 92160 };
    for (int i = 0; i < 3; i++) {
        std::snprintf(name, sizeof name, "E_LASER%d", i + 1);
        PutZone(level, Box(name, 61440, lo, levers[i] - 1024, 63488, hi, levers[i] + 1024));
        std::snprintf(name, sizeof name, "GENLEVER%d", i + 1);
        MovePlaced(level, name, 60416, levers[i]);
    }
    PutZone(level, Box("W_6_17_0_180", 74752, lo, 87040, 76800, hi, 89088));
    // The battle starts on a band before the fighters; its keys appear where they stand. The urn
    // lies west of the entries, the ash further on; the code lock stands where the old ghost shows
    // himself, and the door he opens on his way out.
    PutZone(level, Box("W_BATTLEENTER", 45056, lo, 71680, 69632, hi, 72704));
    MovePlaced(level, "BATTLEKEY1", 55296, 61440);
    MovePlaced(level, "BATTLEKEY2", 59392, 61440);
    MovePlaced(level, "Q_URNE", 28672, 71680);
    PutZone(level, Box("E_CODELOCK", 70656, lo, 49152, 72704, hi, 51200));
    MovePlaced(level, "DOORLAB4", 72704, 63488);
}

// Creatures before the entries, each in a slot of its own: x from the first entry, z ahead of it.
struct Placed {
    int map;
    const char* key;
    const char* anim;
    i32 x, z;
};

static const Placed kCreatures[] = {
    { 2, "T_LICHE", "WALK", 8192, 18432 },        { 2, "T_SKELETON", "WALK", 12288, 18432 },
    { 2, "T_CASANDRA", "WALK", 16384, 18432 },    { 2, "T_GARGOYLE", "FLY", 20480, 18432 },
    { 6, "T_SKELETON", "WALK", 53248, 65536 },    { 6, "T_SKELETON", "WALK", 57344, 65536 },
    { 6, "T_GARGOYLE", "FLY", 61440, 63488 },     { 13, "T_YEG", "WALK", 61440, 24576 },
    { 13, "T_SNOWMAN", "WALK", 69632, 24576 },    { 13, "T_SNOWKOBOLD", "WALK", 61440, 30720 },
    { 13, "T_SNOWKOBOLD", "WALK", 69632, 30720 },
};

static CreaturePlacement Creature(const char* key, const char* anim, i32 x, i32 y, i32 z)
{
    CreaturePlacement c = levw_Creature(key, anim, x, y, z, 0);
    std::snprintf(reinterpret_cast<char*>(c.priv), sizeof c.priv, "%s", key);
    return c;
}

// --- map 17: the summit, the dragon's arena --------------------------------------------------------

// The entries at the arena's near edge, the save hint a few steps ahead, the heart where the dragon
// comes (it rides on the dragon's chest from the first frame).
static const i32 kSummitEntry[3] = { 73728, 0, 61440 };
static const i32 kSummitHeart[3] = { 81920, 0, 83968 };
static const i32 kSummitIce[3] = { 79872, 0, 99328 };

static void AddSummit(LevelDesc& level, i32 y)
{
    for (TriggerZone& z : level.zones)
        if (!std::strcmp(z.name, "W_SAVEHINT")) {
            const i32 x = kSummitEntry[0] + 1024, zz = kSummitEntry[2] + 8192;
            z = Box("W_SAVEHINT", x - 2048, y - 1024, zz - 2048, x + 2048, y + 8192, zz + 2048);
        }
    level.creatures.push_back(Creature("T_DRAGONHEART", "STAND", kSummitHeart[0], y, kSummitHeart[2]));
    // Arkan frozen in his ice beyond the arena's far edge, where the hero comes to meet him.
    CreaturePlacement ice = levw_Creature("T_ARCAN_ICE", "STAND", kSummitIce[0], y, kSummitIce[2], 0);
    std::snprintf(reinterpret_cast<char*>(ice.priv), sizeof ice.priv, "TOWER ARCAN ICE");
    level.creatures.push_back(ice);
}

// The dragon's figure: a box whose top sinks a little in each key frame; the animations chained as
// the fight waits for them, its chest, a spare and its mouth marked on the top ring.
static void AddDragonModels(LevelDesc& level)
{
    const i16 half = 2560, height = 4096;
    mdw_AddAnimatedBoxFrames(level, "DRAGON", half, height,
                             { { "DRAGON_STAND", 2, 512 },    { "DRAGON_JUMPFLY", 2, 512 }, { "DRAGON_FLY", 6, 512 },
                               { "DRAGON_LANDINGA", 3, 512 }, { "DRAGON_LANDINGB", 2, 512 },
                               { "DRAGON_LANDINGC", 2, 512 }, { "DRAGON_WALK", 6, 1024 },
                               { "DRAGON_BREATH", 5, 512 },   { "DRAGON_GLORYA", 1, 512 },
                               { "DRAGON_GLORYB", 1, 512 },   { "DRAGON_GLORYC", 1, 512 },
                               { "DRAGON_PROTECT", 4, 512 },  { "DRAGON_BITE", 10, 1024 }, { "DRAGON_DIE", 4, 1024 } },
                             { 0, 0, 0, 0, 0x4, 0x4, 0x4, 0 });
    enum { STAND, JUMPFLY, FLY, LANDA, LANDB, LANDC, WALK, BREATH, GLORYA, GLORYB, GLORYC, PROTECT, BITE, DIE };
    const u16 next[] = { STAND, FLY,   FLY,   LANDB, LANDC, STAND,   WALK,
                         FLY,   STAND, STAND, STAND, STAND, STAND, MODEL_ANIM_STOP };
    ModelAnimSetDesc& set = level.animSets.back();
    for (size_t a = 0; a < set.anims.size(); a++) {
        set.anims[a].next = next[a];
        // Each animation starts from the full box.
        for (int f = 0; f < set.anims[a].frameCount; f++) {
            const u32 first = level.keyFrames[set.anims[a].firstFrame + f].vertexOffset;
            for (u32 v = 4; v < 8; v++) level.keyFrameVertices[3 * (first + v) + 1] = i16(height - 128 * f);
        }
    }
    // Arkan: frozen, in nine pieces of ice, and awake, his snow falling from his raised hand.
    level.rigidModels.push_back(levw_BoxModel(768));
    level.modelNames.push_back("ARCANICED");
    for (int n = 1; n <= ARKAN_ICE_PARTS; n++) {
        level.rigidModels.push_back(levw_BoxModel(256));
        level.modelNames.push_back("ARCANICED_PART" + std::to_string(n));
    }
    mdw_AddAnimatedBoxFrames(level, "TARCAN", 768, 5120, { { "TARCAN_WAKEUP", 4, 512 }, { "TARCAN_STAND", 2, 512 } },
                             { 0, 0, 0, 0, 0, 0, 0x4, 0 });
    level.animSets.back().anims[0].next = 1;
    level.rigidModels.push_back(levw_BoxModel(512));
    level.modelNames.push_back("HEART");
    level.rigidModels.push_back(levw_BoxModel(1024));
    level.modelNames.push_back("STONE01");
}

LevelDesc twrw_Map(int map)
{
    const TowerMapInfo* info = twrw_MapInfo(map);
    if (!info) return {};
    const TowerMapInfo& m = *info;
    LevelDesc level = rgnw_FlatMap(m.columns, m.rows, m.base);
    const i32 y = m.base * 512;
    // Entry points 0 to 5 in a row along the near wall, facing into the map; in the laboratory
    // before its lasers.
    if (m.map == 6)
        rgnw_AddEntries(level, 6, 57344, y, 75776);
    else if (m.map == 17)
        rgnw_AddEntries(level, 6, kSummitEntry[0], y, kSummitEntry[2]);
    else if (m.map == 13)
        rgnw_AddEntries(level, 6, 51200, y, 12288);   // below the bully, in sight of his foes
    else
        rgnw_AddEntries(level, 6, 4096, y, 6144);
    rgnw_PlaceNamed(level, kNames, m.map, m.columns, y, 14336, 4096, 0);
    if (m.map == 6) AddLaboratory(level, y);
    if (m.map == 17) AddSummit(level, y);
    if (m.map == 5) AddBeamMaze(level, y);
    for (const PlacedThing& t : kThings) {
        if (t.map != m.map) continue;
        if (t.npc) {
            CreaturePlacement c = levw_Creature(t.key, "STAND", t.x, y + t.dy, t.z, 0);
            std::snprintf(reinterpret_cast<char*>(c.priv), sizeof c.priv, "%s", t.name);
            if (t.hidden) c.flags |= plc_HIDDEN;
            level.creatures.push_back(c);
        } else {
            level.objects.push_back(rgnw_Object(t.key, 0, t.name, t.x, y + t.dy, t.z));
        }
    }
    for (const Placed& c : kCreatures)
        if (c.map == m.map) level.creatures.push_back(Creature(c.key, c.anim, c.x, y, c.z));
    if (m.map == 2) {
        for (TriggerZone& z : level.zones)
            if (!std::strcmp(z.name, "WD_MENTORASQ1"))
                z = Box(z.name, kMentorZone[0] - 2048, y - 1024, kMentorZone[1] - 2048, kMentorZone[0] + 2048, y + 8192,
                        kMentorZone[1] + 2048);
        // The door the mentor opens, a cell off his walk along z 59392.
        ObjectPlacement door = rgnw_Object("IT_FENCEDOOR", pkd_DOOR, "CONFIDOOR1", 50176, y, 61952);
        door.params[1] = 0;
        level.objects.push_back(door);
    }
    for (const auto& z : kScriptZones)
        if (z.map == m.map)
            level.zones.push_back(Box(z.name, z.x - z.half, y - 1024, z.z - z.half, z.x + z.half, y + 8192, z.z + z.half));
    if (m.map == 6)
        for (const auto& z : kBattleZones)
            level.zones.push_back(Box(z.name, z.x - z.half, y - 1024, z.z - z.half, z.x + z.half, y + 8192, z.z + z.half));
    if (m.map == 5) AddCrates(level, y);
    // The library: the balcony raised; the door the glasses ghost opens leads on to the ritual hall.
    if (m.map == 4) {
        for (int z = kBalcony[1]; z <= kBalcony[3]; z++)
            for (int x = kBalcony[0]; x <= kBalcony[2]; x++) {
                const size_t at = size_t(z * m.columns + x) * 2;
                level.grid[at] = levw_CellWord(kBalconyBase, 0, 1, 4);
                level.grid[at + 1] = levw_CellWord(kBalconyBase, 0, 1, 0) | 0xA;
            }
        ObjectPlacement door = rgnw_Object("IT_FENCEDOOR", pkd_DOOR, "DOORLIB1", 180224, y, 76800);
        door.params[1] = 0;
        level.objects.push_back(door);
        AddDoorway(level, "DOORLIB1", "WJ_6_5_0_0", y);
        levw_WallRaisedCells(level);
    }
    // The broken bridge: once Talis has fallen its span sinks into a chasm below the path's height
    // (the bridge scene's 8704).
    if (m.map == 13) {
        CellPatchDesc broken{ "BBRIDGE", {} };
        for (int z = 49; z <= 50; z++)
            for (int x = 20; x <= 23; x++) {
                broken.cells.push_back(u32(z * m.columns + x) * 2);
                broken.cells.push_back(levw_CellWord(0, 0, 1, 4));
            }
        level.patches.push_back(broken);
    }
    // The corridor's torch door leads on to the library.
    if (m.map == 2) {
        AddDoorway(level, "CONFIDOOR8", "WJ_6_4_0_0", y);
        levw_WallRaisedCells(level);
    }
    // The laboratory's ash lies in the middle of its zones.
    if (m.map == 6) level.objects.push_back(rgnw_Object("Q_ASH", 0, "TOWER ASH", 16384 - 1024, y, 71680 - 1024));
    return level;
}

std::vector<RegionArchive> twrw_Archives()
{
    std::vector<RegionArchive> out;
    for (const TowerMapInfo& m : kMaps) {
        RegionArchive* a = &rgnw_ArchiveOf(out, m.set);
        LevelDesc level = twrw_Map(m.map);
        // The laboratory's crate, a box of its size.
        level.rigidModels.push_back(levw_BoxModel(1024));
        level.modelNames.push_back("KISTE2_DRAG");
        twrw_AddObjectModels(level);
        if (m.map == 17) AddDragonModels(level);
        a->levels.push_back({ m.member, std::move(level) });
    }
    return out;
}

// The models of the object table's rigid rows and the double door's right wing, drawn by code: a
// flat box of each size, the doors and the bridge pieces wide, the eyes small.
static i16 ModelHalf(const char* model)
{
    static const struct {
        const char* prefix;
        i16 half;
    } kSizes[] = { { "UT_BRIDGE", 2048 }, { "OT_DOORWING", 1024 }, { "ITFENCE", 1024 },
                   { "OTFENCE", 1024 },   { "IT_BOOKDOOR", 1024 }, { "ITEYES", 384 } };
    for (const auto& k : kSizes)
        if (std::strncmp(model, k.prefix, std::strlen(k.prefix)) == 0) return k.half;
    return 512;
}

void twrw_AddObjectModels(LevelDesc& level)
{
    std::vector<std::string> names;
    for (const ObjectType* row = twr_GetObjectTable(); row->key; row++)
        if (row->kind == 1 && row->model) names.push_back(row->model);
    names.push_back("OT_DOORWING_R");
    for (const std::string& name : names) {
        level.rigidModels.push_back(levw_BoxModel(ModelHalf(name.c_str())));
        level.modelNames.push_back(name);
    }
}

// The creatures' figures: their move animation, an attack of four frames that strikes on the third
// and goes back to the move, and a hit that does too; and the kobold's snowball.
static const char* const kFigureSets[] = { "YEG",      "SNOWMAN",        "LICHE",     "CASTLE_SKELETON",
                                           "CASANDRA", "STONE_GARGOYLE", "SNOWKOBOLD" };

void twrw_AddPictures(TplDesc& set, std::vector<AnimSetDesc>& sets)
{
    const u8 colours[] = { 11, 1, 6, 9, 0, 3, 10 };
    std::vector<RegionFigure> figures;
    for (size_t i = 0; i < std::size(kFigureSets); i++) {
        const char* move = std::string(kFigureSets[i]) == "STONE_GARGOYLE" ? "FLY" : "WALK";
        figures.push_back({ kFigureSets[i], colours[i], { { move, 2 }, { "ATTACK", 4 }, { "HIT", 2 } } });
    }
    figures.push_back({ "SNOWKOBOLD_MISSILE", 1, { { "MISSILE", 1 } } });
    const size_t first = sets.size();
    // The people: Talis falling, the Old One, the three ghosts in grey and the bully.
    figures.push_back({ "TALIS_TOWER", 4, { { "STAND", 2 }, { "WALK", 2 }, { "FALLB", 2 } } });
    figures.push_back({ "OLDONE", 6, { { "WALK", 2 }, { "TALK", 2 }, { "ATTACK", 2 } } });
    figures.push_back({ "TOWER_LIBRARIAN", 8, { { "STAND", 2 }, { "CAST", 2 } } });
    figures.push_back({ "TOWER_GHOST", 8, { { "STAND", 2 } } });
    figures.push_back({ "TOWER_OLDGHOST", 8, { { "STAND", 2 } } });
    figures.push_back({ "BULLY", 5, { { "TALK", 2 }, { "WALK", 2 }, { "FIGHT", 2 }, { "SIT", 1 }, { "STAND", 1 } } });
    // The quest items, one still picture each.
    for (const ObjectType* row = twr_GetObjectTable(); row->key; row++)
        if (row->kind == 0 && row->model && std::strcmp(row->model, "BLINKSTAR") != 0)
            figures.push_back({ row->model, 2, { { row->animation, 1 } } });
    // The battle's two keys.
    figures.push_back({ "KEYS", 2, { { "COPPER", 1 }, { "SILVER", 1 } } });
    rgnw_AddFigures(set, sets, figures);
    for (size_t i = first; i < first + std::size(kFigureSets); i++)
        for (AnimDesc& a : sets[i].anims)
            if (a.name != "WALK" && a.name != "FLY") a.next = 0;
}

// The shield's plasma walls, on the blue lightning's texels.
void twrw_AddTextures(std::vector<SpriteDesc>& meshTextures, std::vector<AnimTexture>&)
{
    meshTextures.push_back({ "IT_PLASMA", spw_Sprite(1, 192, 160, 32, 16) });
}

void twrw_AddSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    // The mountain path's wind, the lasers' shock and the polder's bomb tick.
    SoundDesc wind = sndw_Sound("MOUNTAIN_WIND", sndw_Noise(r, 1500, 2200, 601), r);
    wind.loop = 1;
    wind.priority = 2;
    out.push_back(wind);
    out.push_back(sndw_Sound("ELECTRIC", sndw_Noise(r, 250, 9000, 602), r));
    out.push_back(sndw_Sound("BOMBTICK", sndw_Tone(r, 1800, 40, 9000), r));
    // The levers, and the shield's second hum beside the common "SHIELDLOOP".
    out.push_back(sndw_Sound("SWITCH", sndw_Tone(r, 700, 120, 8000), r));
    SoundDesc hum = sndw_Sound("TELEPORTER", sndw_Tone(r, 220, 600, 5000), r);
    hum.loop = 1;
    hum.minDistance = 8192;
    out.push_back(hum);
    // The teleports' and the beam areas' whoosh, and the quest chime of the items and the beam switch.
    out.push_back(sndw_Sound("TELEPORT", sndw_Tone(r, 1400, 400, 7000), r));
    out.push_back(sndw_Sound("QUEST", sndw_Tone(r, 990, 300, 7000), r));
    // The creatures' steps and strikes, each a pitch of its own; the liche has a second step.
    int hz = 140;
    char name[40];
    for (const char* f : kFigureSets) {
        std::snprintf(name, sizeof name, "%s_ATTACK", f);
        out.push_back(sndw_Sound(name, sndw_Noise(r, 200, 6000, u32(hz)), r));
        std::snprintf(name, sizeof name, "%s_WALK", f);
        out.push_back(sndw_Sound(name, sndw_Tone(r, hz, 150, 3000), r));
        hz += 40;
    }
    out.push_back(sndw_Sound("LICHE_WALK1", sndw_Tone(r, 260, 180, 3000), r));
    // The ritual bowl's glowing coal, looped while the ghosts talk.
    SoundDesc coal = sndw_Sound("COAL", sndw_Noise(r, 1200, 2800, 603), r);
    coal.loop = 1;
    coal.minDistance = 8192;
    out.push_back(coal);
    // The dragon: wing beats, heavy steps, its leap, cries, the breath and its icy hiss, the stone.
    out.push_back(sndw_Sound("UDRAGON_FLY", sndw_Noise(r, 300, 5000, 611), r));
    out.push_back(sndw_Sound("UDRAGON_WALK", sndw_Tone(r, 70, 250, 7000), r));
    out.push_back(sndw_Sound("UDRAGON_JUMP", sndw_Noise(r, 400, 6000, 612), r));
    out.push_back(sndw_Sound("UDRAGON_HIT", sndw_Tone(r, 330, 200, 8000), r));
    out.push_back(sndw_Sound("UDRAGON_DEAD", sndw_Tone(r, 110, 900, 9000), r));
    out.push_back(sndw_Sound("UDRAGON_BREATH", sndw_Noise(r, 700, 7000, 613), r));
    SoundDesc ice = sndw_Sound("UDRAGON_ICELOOP", sndw_Noise(r, 800, 4000, 614), r);
    ice.loop = 1;
    out.push_back(ice);
    out.push_back(sndw_Sound("UDRAGON_STONE", sndw_Noise(r, 500, 9000, 615), r));
    // Talis's bridge breaking and the library's door.
    out.push_back(sndw_Sound("SNOWMAN_DEAD", sndw_Noise(r, 500, 9000, 604), r));
    out.push_back(sndw_Sound("DOOR", sndw_Noise(r, 600, 6000, 605), r));
    // Arkan breaking out of the ice.
    out.push_back(sndw_Sound("ARKAN", sndw_Melody(r, { 440, 554, 659, 880 }, 200, 7000), r));
}

const char* const kTowerAttacks[7] = { "W_LICHE", "W_TSKELETON", "W_CASANDRA",  "W_GARGOYLE",
                                       "W_YEG",   "W_SNOWMAN",   "W_SNOWKOBOLD" };

// The seven fighters stand and fight; their blows take two hit points, so the sample hero lasts.
Bytes twrw_Rules()
{
    std::vector<CreatureRule> creatures;
    for (const char* key :
         { "T_YEG", "T_SNOWMAN", "T_LICHE", "T_SKELETON", "T_CASANDRA", "T_GARGOYLE", "T_SNOWKOBOLD" }) {
        CreatureRule r = rulw_Creature(key, 2, 0x0308, 20);
        r.walkSpeed = 120;
        r.courage = 220;
        r.groupCourage = 20;
        r.sightRange = 10;
        r.attackRange = 2;
        if (std::string(key) == "T_SNOWKOBOLD") r.attackRange = 4;   // it throws from where it keeps away
        r.idleChance = 0;
        for (u8& share : r.resist) share = 100;   // a blow bites in full: without it none would hurt them
        creatures.push_back(r);
    }
    std::vector<AttackRule> attacks;
    for (const char* a : kTowerAttacks) attacks.push_back(rulw_Attack(a, 0x0102, 0x0102, 0));
    // The corridor's and the library's magic torches: the fireball's fire lights them. The region's
    // own row comes before the common spell of the same name, which it stands for.
    AttackRule fireball = rulw_Attack("W_FIREBALL", 0x0802, 0x0802, 1);
    fireball.shares[0] = 0;
    fireball.shares[2] = 100;
    attacks.push_back(fireball);
    // The dragon: 1150 to 1250 hit points, its protect pose taking a tenth of every blow; the heart.
    const u32 dragonDice = 1149u << 18 | 101u << 8 | 1;
    CreatureRule dragon = rulw_Creature("T_EB_DRAGON", 12, dragonDice, 2000);
    for (u8& r : dragon.resist) r = 100;
    creatures.push_back(dragon);
    CreatureRule protect = dragon;
    std::snprintf(protect.name, sizeof protect.name, "T_EB_DRAGPROT");
    for (u8& r : protect.resist) r = 10;
    creatures.push_back(protect);
    creatures.push_back(rulw_Creature("T_EB_HEART", 1, 0x0101, 0));
    for (const char* a : { "W_EB_MELEE", "WS_EB_BITE", "W_EB_STONE" }) attacks.push_back(rulw_Attack(a, 0x0203, 0x0203, 0));
    for (const char* a : { "W_EB_HEART", "W_EB_ICEBR" }) attacks.push_back(rulw_Attack(a, 0x0102, 0x0102, 0));
    return rulw_Build(creatures, attacks);
}

DlgEntries twrw_Texts(const std::string& language)
{
    (void)language;
    return {
        // A question without follow-up boxes: the answer's routine makes the dragon, once.
        { "SAVE_HINT", u"Save before you go on?@" },
        { "QH_URNE", u"Ash. I need something to carry it in." },
        { "QH_URNU", u"The urn will hold the ash." },
        { "QH_URNF", u"The urn is full of ash now." },
        { "QH_GOTASH", u"The ash is in the bowl." },
        { "QH_GOTPEARL", u"The black pearl is in the bowl." },
        { "QH_GOTBELLADONNA", u"The belladonna is in the bowl." },
        { "QH_ALLBOWL", u"All three lie in the bowl. Now the book." },
        { "QH_EMPTYBOWL", u"The bowl wants more than this." },
        { "QH_CODELOCK", u"A lock with a code. Not yet." },
        { "!BOOK_SPELLBOOK2", u"The book belongs at the desk." },
        { "BOOK_SPELLBOOK", u"A spell book. Take it?" },
        { "RITUAL_NOTALLITEMS", u"Something is still missing from the bowl." },
        { "RITUAL_NEEDBOOK", u"The ritual needs its book." },
        { "TALIS_SAVEGOTHOS", u"We must save him, quick!" },
        { "BULLY_AWAY", u"They are still here! Help me!" },
        { "ASBULLY_CRY", u"Help! Somebody help!" },
        { "ASBULLY_GOAWAY", u"Go away, you beasts!" },
        { "ASBULLY_GOHELP", u"I had better help him." },
        { "ASBULLY_1TALK", u"You chased them off!" },
        { "ASBULLY_QH1TALK", u"What are you doing up here?" },
        { "ASBULLY_2TALK", u"I only wanted to see the tower." },
        { "ASBULLY_QH2TALK", u"Go home, it is not safe." },
        { "!ASBULLY_3TALK", u"I will. Thank you!" },
        { "ASBULLY_LTALK", u"Goodbye!" },
        { "QUESTLOG_HELPBULLY", u"Help the boy on the mountain path." },
        { "QUESTLOG_RESCUETALIS", u"Rescue Talis." },
        { "QUESTLOG_GOTOLABOR", u"Go to the laboratory." },
        { "QUESTLOG_FINDGLASSES", u"Find the librarian's glasses." },
        { "QUESTLOG_RITUAL", u"Perform the ritual in the hall." },
        // The mentor in the corridor and the Old One on the balcony.
        { "AS1_QH1", u"Someone is waiting down the corridor." },
        { "AS1_MENTOR1", u"There you are at last. Come, the tower has no time to lose." },
        { "AS1_MENTOR2", u"Stay close behind me. The doors here listen only to me." },
        { "AS1_QH3", u"He is gone ahead. I had better follow." },
        { "AS2_QH1", u"Up there, on the balcony!" },
        { "AS2_MENTOR1", u"You will not have this tower. Begone!" },
        { "AS2_QH2", u"The lightning took him. Now I am on my own." },
        // The ritual: the ghosts' story.
        { "AS_RITUAL_OG_1TALK", u"Who calls us from the ashes?" },
        { "AS_RITUAL_G_1TALK", u"A young one. He has the book." },
        { "AS_RITUAL_OG_ODRICK", u"Odrick. We know your name." },
        { "!AS_RITUAL_QH_1TALK", u"I need your help. The Old One is loose." },
        { "AS_RITUAL_G_NOHELP", u"The dead help no one." },
        { "AS_RITUAL_QH_PLEASE", u"Please. There is no one else." },
        { "!AS_RITUAL_QH_HELP", u"Tell me at least where to go." },
        { "AS_RITUAL_G_HESRIGHT", u"He is right. We owe him that." },
        { "AS_RITUAL_OG_OKAY", u"So be it." },
        { "AS_RITUAL_OG_BURNBOOK", u"Give the book to the fire." },
        { "!AS_RITUAL_G_STORY", u"Long ago we bound him here, and paid for it." },
        { "!AS_RITUAL_QH_USTAND", u"I understand." },
        { "!AS_RITUAL_OG_STORY2", u"Arkan was taken to the summit. Free him." },
        { "!AS_RITUAL_OG_USEE", u"Go through the laboratory. The way is open now." },
        { "AS_RITUAL_QH_OKAY", u"I will." },
        { "!AS_RITUAL_OG_GL", u"Good luck, Odrick." },
        { "QUESTLOG_RESCUEARCAN", u"Rescue Arkan on the summit." },
        // The crate ghost, Talis's fall, the old ghost, the light spell and the glasses ghost.
        { "ASSCHIEBEGHOST_1TALK", u"Who pushes my crates about? They belong up there, in their row." },
        { "ASSCHIEBEGHOST_IWILLSORTIT", u"Most of them are up already. I will sort the rest." },
        { "ASSCHIEBEGHOST_ALLOK", u"All in their places. Well done." },
        { "ASTALISFALLS_QH1", u"Talis! Wait for me." },
        { "ASTALISFALLS_TALIS1", u"Hurry, the bridge will not hold for long." },
        { "ASTALISFALLS_QH2", u"Come over, quickly!" },
        { "ASTALISFALLS_TALIS2", u"The ground is shaking!" },
        { "ASTALISFALLS_TALIS3", u"Aaah!" },
        { "ASTALISFALLS_QH3", u"Talis! No!" },
        { "ASTALISFALLS_QHLAST", u"She is gone. I have to go on alone." },
        { "!AS_LAB_OG1TALK", u"You did the ritual. The laboratory is yours to enter." },
        { "AS_LAB_QH1TALK", u"Thank you, old one." },
        { "!QH_FOUNDLIGHT", u"A spell of light! That will help in the dark." },
        { "ASGLAS_QH1TALK", u"It is dark in here. Better put out my light." },
        { "!ASGLAS_GHOST1TALK", u"Who comes to my library? I cannot see a thing without my glasses." },
        { "ASGLAS_QH2TALK", u"I will look for them." },
        { "ASGLAS_GHOST2TALK", u"Bring them to me and I will help you." },
        { "LIBGHOST_NOGLAS", u"Still no glasses?" },
        { "ASGLAS_QHHASGLAS", u"Here are your glasses." },
        { "ASGLAS_GHOSTQUESTDONE", u"At last I can see again!" },
        { "!AS_GLASS_CRYST", u"Look into the crystal and see what is to come." },
        { "!ODRICK_POSTVISION", u"The ruins... that is where he is taking her." },
        { "ASGLAS_GHOSTBYE", u"Farewell. The door is open." },
        // The summit: Arkan woken by the dragon's heart.
        { "AS_ARKAN_A1TALK", u"At last! The ice held me so long I forgot the sun." },
        { "!AS_ARKAN_A2TALK", u"The dragon's heart broke the spell. You slew the beast?" },
        { "!AS_ARKAN_T1TALK", u"It was not easy. Are you hurt?" },
        { "!AS_ARKAN_A3TALK", u"Only cold. But the Old One is not done: he went to the fire mountain." },
        { "!AS_ARKAN_T2TALK", u"Then that is where we go." },
        { "AS_ARKAN_ALTALK", u"Hold on to me. I will take us there." },
    };
}

Bytes twrw_SpeechPack()
{
    return sndw_BuildSpeechPack({ { "SAVE_HINT", sndw_Voice({ 240, 220 }) } }, SPEECH_KEY_START);
}

std::string twrw_MusicList()
{
    return "- the ritual in the tower's hall -\r\njtower 101\r\n- Talis lost on the mountain path -\r\njsad2 101\r\n"
           "- the undead dragon's heart rises -\r\njdragon 101\r\n";
}

std::vector<DataFile> twrw_Tracks()
{
    const u32 r = 11025;
    Bytes data;
    for (i16 v : sndw_Melody(r, { 110, 0, 131, 123, 0, 98, 110 }, 450, 7000)) bw_U16(data, u16(v));
    Bytes sad;
    for (i16 v : sndw_Melody(r, { 98, 92, 87, 0, 82, 73 }, 600, 6000)) bw_U16(sad, u16(v));
    Bytes dragon;
    for (i16 v : sndw_Melody(r, { 73, 0, 87, 82, 0, 110, 147 }, 350, 8000)) bw_U16(dragon, u16(v));
    return { { "MUS/JTOWER.WAV", wavw_BuildPcm(1, r, 16, data) },
             { "MUS/JSAD2.WAV", wavw_BuildPcm(1, r, 16, sad) },
             { "MUS/JDRAGON.WAV", wavw_BuildPcm(1, r, 16, dragon) } };
}

std::vector<MovieDesc> twrw_Movies()
{
    return { { .name = "VISION4", .width = 320, .height = 240, .frames = 15, .fps = 15, .sound = false, .colour = 0x182840 } };
}
