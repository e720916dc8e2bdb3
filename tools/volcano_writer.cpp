// tools/volcano_writer.cpp — the volcano's sample maps: flat ground of each map's size, four entry
// points, and on the village the boiler, the broken pipe, the jail, the magnet and the buckets by the
// names and at the places the volcano's scripts look for.
#include "tools/volcano_writer.h"

#include <cstdio>
#include <cstring>

#include "audio/speech.h"
#include "regions/volcano/volcano.h"
#include "shell/levelblob.h"
#include "tools/model_writer.h"
#include "tools/rules_writer.h"

// The village reaches three cells past its broken pipe, so the pipe stands clear of the wall round it.
static const VolcanoMapInfo kMaps[] = {
    { 1, "SHACH_VILLAGE_A", "VS_VILL", 88, 94, 0 }, { 2, "SHACH_DUNGEON1", "VS_DNGN", 76, 78, 0 },
    { 3, "SHACH_DUNGEON2", "VS_DNGN", 94, 113, 0 }, { 4, "SHACH_DUNGEON3", "VS_DNGN", 74, 91, 20 },
    { 5, "VULCANO1", "VULCANO", 87, 41, 0 },        { 6, "VULCANO2", "VULCANO", 62, 91, 0 },
    { 7, "SHOOTER", "VSHOOTER", 16, 64, 0 },        { 8, "SHACH_DUNGEON4", "VSD_END", 122, 102, 31 },
};

const VolcanoMapInfo* vlcw_MapInfo(int map)
{
    for (const VolcanoMapInfo& m : kMaps)
        if (m.map == map) return &m;
    return nullptr;
}

// A person of the volcano's NPC rows, named as the scripts look for it.
static void Person(LevelDesc& level, const char* key, const char* name, i32 x, i32 y, i32 z, bool hidden = false)
{
    CreaturePlacement c = levw_Creature(key, "STAND", x, y, z, 0);
    std::snprintf(reinterpret_cast<char*>(c.priv), sizeof c.priv, "%s", name);
    if (hidden) c.flags |= plc_HIDDEN;
    level.creatures.push_back(c);
}

// A zone of half size 1024 on the village's ground.
static void Zone(LevelDesc& level, const char* name, i32 x, i32 z) { level.zones.push_back(rgnw_Zone(name, x, 0, z, 1024)); }

// The village's walk-in and action zones, each by what it concerns, clear of the points its scenes
// walk the hero back to.
static void AddVillageZones(LevelDesc& level)
{
    Zone(level, "WD_QH_STARTSHACH", 37888, 119808);   // on entry point 0
    Zone(level, "W_HANDELSM", 45056, 124928);
    Zone(level, "W_HANDELCHANGE", 53248, 126976);
    Zone(level, "W_DONTLEAVE", 140288, 163840);
    Zone(level, "W_SHOVEL", 38912, 179200);
    Zone(level, "W_GETOUT", 36864, 47104);
    Zone(level, "W_STOMPON", 153600, 164864);
    Zone(level, "W_STOMPOFF", 149504, 164864);
    Zone(level, "W_ZOCKERWOMAN", 92160, 169984);
    Zone(level, "E_PINBOARD", 53248, 118784);
    Zone(level, "E_TREASURE", 61440, 110592);
    char rule[16];
    for (int r = 1; r <= 8; r++) {
        std::snprintf(rule, sizeof rule, "E_REGEL%d", r);
        Zone(level, rule, 118784 + 2048 * (r - 1), 102400);
    }
    Zone(level, "E_BROKENPIPE", 35840, 185344);
    Zone(level, "E_STAMPFEN", 157224, 160768);
    Zone(level, "E_BOMBWALL", 32768, 182272);
    Zone(level, "E_ELEVATOR", 61440, 102400);
    // The errands' things to pick up: a bucket, a flat bucket, the evidence and Fredo's crystal. The
    // evidence lies in the village's far west, off every way its errands walk, so that the brother
    // has asked for it before it is found.
    level.objects.push_back(rgnw_Object("Q_EIMER", 0, "VS EIMER", 65536, 0, 114688));
    level.objects.push_back(rgnw_Object("Q_EIMERP", 0, "VS EIMERP", 69632, 0, 114688));
    level.objects.push_back(rgnw_Object("Q_DOKU", 0, "DOKUMENTE", 12288, 0, 100352));
    level.objects.push_back(rgnw_Object("Q_CRYST_BLUE", 0, "VS CRYSTAL", 77824, 0, 114688));
}

// Moves the village's person of that name.
static void MovePerson(LevelDesc& level, const char* name, i32 x, i32 z)
{
    for (CreaturePlacement& c : level.creatures)
        if (!std::strncmp(reinterpret_cast<const char*>(c.priv), name, sizeof c.priv)) c.pos[0] = x, c.pos[2] = z;
}

void vlcw_Person(LevelDesc& level, const char* key, const char* name, i32 x, i32 y, i32 z, bool hidden)
{
    Person(level, key, name, x, y, z, hidden);
}
void vlcw_MovePerson(LevelDesc& level, const char* name, i32 x, i32 z) { MovePerson(level, name, x, z); }

// The village's scenes: the first trader and the guards who arrest the hero, the jail with its rules
// and the prayer behind the barrier, the grandpa who comes to the blown wall, and the POPOP that
// stomps on the scale, its stomp's foot down on its frame 4 and then standing.
static void AddVillageScenes(LevelDesc& level)
{
    MovePerson(level, "TRADER1", 100352, 90112);
    Person(level, "V_SHACHGUARD", "GUARD_ASGOJAIL", 89088, 0, 103424, true);
    Person(level, "V_SHACHGUARD", "GUARD2_ASGOJAIL", 97280, 0, 105472, true);
    Person(level, "V_SHACHGRANDPA", "GRANDPA_AS", 52162, 0, 174284, true);
    // Inside the jail, north of its doorway: the prayer and the eight rules along the back wall.
    MovePerson(level, "SHACH PRAYER", 139264, 92160);
    std::erase_if(level.zones, [](const TriggerZone& z) { return !std::strncmp(z.name, "E_REGEL", 7); });
    char rule[16];
    for (int r = 1; r <= 8; r++) {
        std::snprintf(rule, sizeof rule, "E_REGEL%d", r);
        Zone(level, rule, 129024 + 2048 * r, 86016);
    }
    CreaturePlacement popop = levw_Creature("POPOP", "STAND", 157020, 0, 166461, 0);
    std::snprintf(reinterpret_cast<char*>(popop.priv), sizeof popop.priv, "POPOP");
    level.creatures.push_back(popop);
    // A stomp takes a few seconds at the creature's pace.
    mdw_AddAnimatedBoxFrames(level, "POPOP", 768, 4096, { { "POPOP_STOMP", 5, 256 }, { "POPOP_STAND", 1, 256 } });
    level.animSets.back().anims[0].next = 1;
}

// The village: its people by the jail, the square and the gambler's game, and its own objects.
static void AddVillage(LevelDesc& level)
{
    // The jail's guard, and the three barter traders who come out once it is open: along the street
    // before it, far enough apart that the hero talks to the one he faces.
    Person(level, "V_SHACHGUARD", "GUARDJAIL", 133120, 0, 92160);
    Person(level, "V_SHACHTRADE2", "TRADER2", 122880, 0, 108544, true);
    Person(level, "V_SHACHMAN2", "TRADER3", 129024, 0, 108544, true);
    Person(level, "V_SHACHMAN3", "TRADER4", 135168, 0, 108544, true);
    // The trade master at his first and his second place.
    Person(level, "V_SHACHTRADE", "HANDELSMEISTER", 45056, 0, 126976);
    Person(level, "V_SHACHTRADE", "HANDELSMEISTERAS", 61440, 0, 126976, true);
    Person(level, "V_SHACHWORKER", "WORKER", 40960, 0, 176128);
    Person(level, "V_SHACHWOMAN1", "ZOCKERWOMAN", 92160, 0, 172032);
    Person(level, "V_SHACHZOCKER", "ZOCKER", 94208, 0, 174080);
    // The rest of the village once each, around the square, by the names they answer to.
    const char* const others[][2] = { { "V_SHACHGRANDPA", "GRANDPA" },   { "V_SHACHGRANDPA2", "LEGLESSGRANDPA" },
                                      { "V_SHACHPRAYER", "SHACH PRAYER" }, { "V_SHACHBROTHER", "BRUDER" },
                                      { "V_SHACHFREDO", "SHACH FREDO" },  { "V_SHACHMAN1", "STALLKNECHT" },
                                      { "V_SHACHWOMAN2", "WOMAN2" },      { "V_SHACHWOMAN3", "WOMAN3" },
                                      { "V_SHACHWOMAN1", "WOMAN1" },      { "V_SHACHTRADE2", "SHACH_TRADERX" },
                                      { "V_SHACHMAN1", "TRADER1" },       { "V_SHACHGUARD", "GUARDDUMMY" } };
    int i = 0;
    for (const auto& o : others) {
        Person(level, o[0], o[1], 28672 + 4096 * (i % 4), 0, 131072 + 4096 * (i / 4));
        i++;
    }
    // The guard at the village's way out, and the candidate by the north gate.
    Person(level, "V_SHACHGUARD", "GUARD1", 142336, 0, 159744);
    Person(level, "V_SHACHTRADE", "HANDELSMEISTER2", 36864, 0, 45056);
    AddVillageZones(level);

    // The scale under the stomping creature, and the two buckets the set-up hides on it.
    level.objects.push_back(rgnw_Object("BARREL", 0, "EIMERKORBATT", 157224, 0, 164433));
    level.objects.push_back(rgnw_Object("BARREL", 0, "VS EIMER -PLATT-", 157224, 0, 165457));
    // The magnet by the gambler's game, and the crate that holds it fast until it is gone.
    level.objects.push_back(rgnw_Object("VS_MAGNET", 0, "SHACH MAGNET", 87982, 0, 176148));
    level.objects.push_back(rgnw_Object("CRATE", 0, "PALAVERKISTE", 90030, 0, 176148));
    level.zones.push_back(rgnw_Zone("E_MAGNETFELD", 87982, 0, 174100, 2048));
    // The jail's doorway and the shovel beside the bomb wall.
    level.zones.push_back(rgnw_Zone("W_JAILDOOR", 136192, 0, 97280, 2048));
    level.objects.push_back(rgnw_Object("Q_SHOVEL", 0, "VS SCHAUFEL", 38912, 0, 181248));
    // The bomb wall and the pipe behind it: each patch raises its own cell.
    const struct {
        const char* name;
        i32 x, z;
    } patches[] = { { "TNTWALL", 34816, 182272 }, { "ROHR", 35840, 184320 }, { "ROHR2", 36864, 184320 } };
    const u16 columns = 88;
    for (const auto& p : patches) {
        const u32 cell = u32((p.z / 2048) * columns + p.x / 2048);
        level.patches.push_back({ p.name, { cell * 2, levw_CellWord(2, 0, 1, 4) } });
    }
    AddVillageScenes(level);
    vlcw_AddVillageTrade(level);
}

// The names the set-ups of maps 2 to 6 and 8 look for, placed in rows of slots before the entries.
static const RegionNamed kNames[] = {
    { 2, OBJECT, "DOOR1", "VSD_DOOR" },
    { 2, OBJECT, "DOOR2", "VSD_DOOR" },
    { 2, OBJECT, "DOOR3", "VSD_DOOR" },
    { 2, OBJECT, "DOOR4", "VSD_DOOR" },
    { 2, OBJECT, "DOOR7", "VSD_DOOR" },
    { 2, OBJECT, "SHACH D GEAR", "VSD_GEAR" },
    { 2, OBJECT, "SWITCH1", "VSD_SWITCH" },
    { 2, OBJECT, "SWITCH2", "VSD_SWITCH" },
    { 2, OBJECT, "SWITCH3", "VSD_SWITCH" },
    { 2, OBJECT, "SWITCH4", "VSD_SWITCH" },
    { 2, OBJECT, "SWITCH5", "VSD_SWITCH" },
    { 2, OBJECT, "SWITCH6", "VSD_SWITCH" },
    { 2, OBJECT, "SHACH D CRYSTAL", "VSD_CRYSTAL" },
    { 2, OBJECT, "TORCH1", "S_MAGTORCH" },
    { 2, OBJECT, "TORCH2", "S_MAGTORCH" },
    { 2, OBJECT, "TORCH3", "S_MAGTORCH" },
    { 2, OBJECT, "TORCH4", "S_MAGTORCH" },
    { 2, OBJECT, "SHACH LIFT", "VS_LIFT" },
    { 2, PATCH, "SCHALTER_1", nullptr },
    { 2, ZONE, "WD_TORZU", nullptr },
    { 2, ZONE, "WD_TORCHOFF", nullptr },
    { 2, ZONE, "E_SCHALTER1", nullptr },
    { 2, ZONE, "E_WALLFACE", nullptr },
    { 2, ZONE, "E_LIGHTRIDDLE", nullptr },
    { 2, PATCH, "RIDDLELIGHT", nullptr },
    { 3, OBJECT, "RAD1", "VSD_GEAR2" },
    { 3, OBJECT, "RAD2", "VSD_GEAR2" },
    { 3, OBJECT, "RAD3", "VSD_GEAR2" },
    { 3, OBJECT, "RAD4", "VSD_GEAR2" },
    { 3, OBJECT, "RAD5", "VSD_GEAR2" },
    { 3, OBJECT, "SHACHGEAR_1", "VSD_GEAR" },
    { 3, OBJECT, "SHACHGEAR_2", "VSD_GEAR" },
    { 3, OBJECT, "SHACHGEAR_3", "VSD_GEAR" },
    { 3, OBJECT, "SWITCH1", "VSD_SAILOR1" },
    { 3, OBJECT, "SWITCH2", "VSD_SAILOR2" },
    { 3, OBJECT, "SWITCH3", "VSD_SAILOR3" },
    { 3, ZONE, "W_RIDDLESTART", nullptr },
    { 3, ZONE, "W_RIDDLESTOP", nullptr },
    { 3, ZONE, "ED_SCHALTER1", nullptr },
    { 3, ZONE, "E_WALLFACE2", nullptr },
    { 3, ZONE, "E_INFO1", nullptr },
    { 3, ZONE, "E_INFO2", nullptr },
    { 3, ZONE, "E_INFO3", nullptr },
    { 3, ZONE, "E_INFO4", nullptr },
    { 3, ZONE, "E_INFO5", nullptr },
    { 3, ZONE, "E_INFO6", nullptr },
    { 3, ZONE, "E_SCHALTER3", nullptr },
    { 3, ZONE, "E_SCHALTER4", nullptr },
    { 3, ZONE, "E_SCHALTER5", nullptr },
    { 3, PATCH, "CHAINL2", nullptr },
    { 3, PATCH, "CHAINL3", nullptr },
    { 3, PATCH, "CHAINL4", nullptr },
    { 3, PATCH, "CHAINL5", nullptr },
    { 3, PATCH, "CHAINK3", nullptr },
    { 3, PATCH, "CHAINK4", nullptr },
    { 3, PATCH, "CHAINK5", nullptr },
    { 4, HIDDEN_PLATFORM, "PLATFORMDRAGON", "V_PLATFORM" },
    { 4, OBJECT, "SPELL EARTHQUAKE", "SP_EARTHQUAKE" },
    { 4, ZONE, "WD_WYRMTOT", nullptr },
    { 4, ZONE, "WD_HINTSAVE", nullptr },
    { 4, ZONE, "WD_SHOW", nullptr },
    { 4, ZONE, "W_MUSICON", nullptr },
    { 4, ZONE, "W_MUSICOFF", nullptr },
    { 4, ZONE, "W_RESETMOON", nullptr },
    { 4, ZONE, "W_MOON1", nullptr },
    { 4, ZONE, "W_MOON2", nullptr },
    { 4, ZONE, "W_MOON3", nullptr },
    { 4, ZONE, "W_MOON4", nullptr },
    { 4, ZONE, "E_INFO", nullptr },
    { 4, ZONE, "E_UPSWURM", nullptr },
    { 4, ZONE, "E_UPSWURM1", nullptr },
    { 4, ZONE, "E_UPSWURM2", nullptr },
    { 4, ZONE, "E_UPSWURM3", nullptr },
    { 4, PATCH, "WURM_1", nullptr },
    { 4, PATCH, "WURM_2", nullptr },
    { 5, OBJECT, "REFLECT_A", "V_FLIPPER3" },
    { 5, OBJECT, "REFLECT_B", "V_FLIPPER3" },
    { 5, OBJECT, "REFLECT_C", "V_FLIPPER3" },
    { 5, OBJECT, "REFLECT_D", "V_FLIPPER3" },
    { 5, PLATFORM, "PLATFORM4", "V_PLATFORM" },
    { 5, OBJECT, "SPELL OSHIELD", "SP_OSHIELD" },
    { 5, ZONE, "E_REFLECT_A", nullptr },
    { 5, ZONE, "E_REFLECT_B", nullptr },
    { 5, ZONE, "E_REFLECT_C", nullptr },
    { 5, ZONE, "E_REFLECT_D", nullptr },
    { 5, ZONE, "E_START", nullptr },
    { 6, PLATFORM, "PLATFORM1", "V_PLATFORM" },
    { 6, PLATFORM, "PLATFORM2", "V_PLATFORM22" },
    { 6, PLATFORM, "PLATFORM3", "V_PLATFORM42" },
    { 6, OBJECT, "VUL SCHALTER1", "V_LEVER3" },
    { 6, ZONE, "BDX_BWALL", nullptr },
    { 6, PATCH, "BWALL", nullptr },
    { 6, ZONE, "WD_ARCAN", nullptr },
    { 6, ZONE, "E_ARCANTALK", nullptr },
    { 6, ZONE, "E_SWITCH1", nullptr },
    { 6, ZONE, "E_SWITCH2", nullptr },
    // What the switches start: switch 1's ride on platform 4, switch 2's lever and platform 5.
    { 6, PLATFORM, "PLATFORM4", "V_PLATFORM" },
    { 6, PLATFORM, "PLATFORM5", "V_PLATFORM" },
    { 6, OBJECT, "VUL SCHALTER2", "V_LEVER3" },
    { 8, PATCH, "KARTE_1", nullptr },
    { 8, PATCH, "KARTE_2", nullptr },
    { 8, PATCH, "BEHAELTER", nullptr },
    { 8, ZONE, "W_MONOLITH_STARTFACE", nullptr },
    { 8, ZONE, "WD_D1", nullptr },
    { 8, ZONE, "WD_D2", nullptr },
    { 8, ZONE, "WD_D3", nullptr },
    { 8, ZONE, "W_ENDSEQ", nullptr },
    { 8, ZONE, "E_RESET", nullptr },
    { 8, ZONE, "ED_CRYSTALGET", nullptr },
    { 8, ZONE, "E_STARTER", nullptr },
};

// The dungeons' mechanisms: the lever and the doors it and the riddles open, the riddle room's nine
// spots with their crates, its platform and crystal, in a row of their own behind the set-ups' names.
static const RegionNamed kMechanismNames[] = {
    { 2, OBJECT, "LEVER1", "VSD_LEVER" },
    { 2, OBJECT, "DOOR5", "VSD_DOOR" },
    { 2, OBJECT, "DOOR6", "VSD_DOOR" },
    { 3, OBJECT, "DOOR2", "VSD_DOOR" },
    { 3, OBJECT, "DOOR3", "VSD_DOOR" },
    { 3, PLATFORM, "MOVINGPLATFORM1", "VSD_PLATFORM" },
    { 3, OBJECT, "CRYSTAL_WHITE", "CRYSTAL_WHITE" },
    { 4, OBJECT, "DOOR1", "VSD_DOOR" },
    { 4, OBJECT, "DOOR2", "VSD_DOOR" },
    { 8, OBJECT, "DOOR3", "VSD_DOOR" },
    { 8, OBJECT, "DOOR4", "VSD_DOOR" },
};
constexpr int ROOM_SPOTS = 9;
constexpr i32 LIFT_HEIGHT = 14336;

// Where the mechanisms' parts stand: by the invisible helpers that watch them (the switch logic of
// maps 2 and 3, the two torch checkers of map 2) and the points their scenes look at.
static const struct {
    int map;
    const char* name;
    i32 x, z;
} kMechanismPlaces[] = {
    { 2, "SWITCH1", 93184, 147456 },  { 2, "SWITCH2", 97280, 147456 },  { 2, "SWITCH3", 101376, 147456 },
    { 2, "SWITCH4", 105472, 147456 }, { 2, "SWITCH5", 109568, 147456 }, { 2, "SWITCH6", 113664, 147456 },
    { 2, "DOOR6", 101376, 153600 },   { 2, "DOOR7", 105472, 153600 },   { 2, "DOOR1", 101376, 51200 },
    { 2, "DOOR2", 105472, 51200 },    { 2, "SHACH D GEAR", 149504, 41984 }, { 2, "LEVER1", 141312, 41984 },
    { 2, "TORCH2", 99328, 83968 },    { 2, "TORCH3", 107520, 83968 },   { 2, "DOOR4", 103424, 88064 },
    { 2, "TORCH1", 81920, 89088 },    { 2, "TORCH4", 90112, 89088 },    { 2, "DOOR3", 86016, 93184 },
    { 2, "SHACH LIFT", 16384, 139264 },   // in sight of the hero's arrival
    { 3, "SWITCH1", 38912, 73728 },   { 3, "SWITCH2", 43008, 73728 },   { 3, "SWITCH3", 47104, 73728 },
    { 3, "DOOR2", 79872, 104448 },    { 3, "DOOR3", 83968, 104448 },
};

// Zones that belong beside what they work: the lever's by the lever, the guardian's before his
// face, the reset by its glowing point.
static const struct {
    int map;
    const char* name;
    i32 x, z;
} kZonePlaces[] = {
    { 2, "E_SCHALTER1", 139264, 43008 },
    { 8, "W_MONOLITH_STARTFACE", 241664, 109516 },
    { 8, "E_RESET", 243752, 116756 },
};

static void AddMechanisms(LevelDesc& level, const VolcanoMapInfo& m, i32 y)
{
    for (const auto& place : kZonePlaces)
        for (TriggerZone& zone : level.zones)
            if (place.map == m.map && !std::strcmp(zone.name, place.name)) zone = rgnw_Zone(place.name, place.x, y, place.z, 1024);
    const i32 z = m.rows * 2048 - 30720 - 3 * 4096;
    rgnw_PlaceNamed(level, kMechanismNames, m.map, m.columns, y, z, -4096, m.base + 2);
    for (const auto& place : kMechanismPlaces) {
        if (place.map != m.map) continue;
        for (ObjectPlacement& o : level.objects)
            if (!std::strncmp(reinterpret_cast<const char*>(o.priv), place.name, sizeof o.priv))
                o.pos[0] = place.x, o.pos[2] = place.z;
    }
    // The lift waits high above the first dungeon.
    if (m.map == 2)
        for (ObjectPlacement& o : level.objects)
            if (!std::strncmp(reinterpret_cast<const char*>(o.priv), "SHACH LIFT", sizeof o.priv)) o.pos[1] = y + LIFT_HEIGHT;
    if (m.map != 3) return;
    // Eight crates on their spots; the ninth waits one push short of its own. They stand on the
    // floor, where the hero's hands find them.
    const i32 floor = y + 128;
    char name[16];
    for (int n = 1; n <= ROOM_SPOTS; n++) {
        // A crate stands in the middle of the cell whose corner it is placed on.
        const i32 x = 4096 + 4096 * n, spot = z - 2 * 4096;
        std::snprintf(name, sizeof name, "_ROOM1POS%d", n);
        level.zones.push_back(rgnw_Zone(name, x + 1024, y, spot + 1024, 1024));
        level.objects.push_back(rgnw_Object("V_STONE", 0, nullptr, x, floor, n == ROOM_SPOTS ? spot - 2048 : spot));
    }
}

// The monolith hall: the guardian's face between his eyes, the four crystals by the hall's crystal
// lights and the stardust the solution shows. The monoliths' zones stand at their points.
static void AddMonolithHall(LevelDesc& level, i32 y)
{
    level.objects.push_back(rgnw_Object("VSD_WALLFACE", 0, "GUARDIAN", 245698, y, 109516));
    const i32 crystals[4][2] = { { 210124, 122880 }, { 232755, 124211 }, { 232755, 94842 }, { 210124, 96256 } };
    for (const auto& c : crystals) level.objects.push_back(rgnw_Object("VSD_CRYSTAL2", 0, nullptr, c[0], y, c[1]));
    ObjectPlacement dust = rgnw_Object("Q_STARDUST", 0, "VS STARDUST", 225177, y, 118865);
    dust.flags |= plc_HIDDEN;
    level.objects.push_back(dust);
}

// The first dungeon's face in the wall beside its zone; the second's vision lightning above its
// crystal.
static void AddDungeonSights(LevelDesc& level, const VolcanoMapInfo& m)
{
    if (m.map == 2)
        for (const TriggerZone& z : level.zones)
            if (!std::strcmp(z.name, "E_WALLFACE"))
                level.objects.push_back(rgnw_Object("VSD_WALLFACE", 0, "WALLFACE", z.min[0] - 2048, z.min[1], z.min[2]));
    if (m.map == 3) {
        i32 at[3] = {};
        for (const ObjectPlacement& o : level.objects)
            if (!std::strncmp(reinterpret_cast<const char*>(o.priv), "CRYSTAL_WHITE", sizeof o.priv))
                at[0] = o.pos[0], at[1] = o.pos[1], at[2] = o.pos[2];
        level.objects.push_back(rgnw_Object("V_VISION_FX", 0, "VISION", at[0], at[1] + 2048, at[2]));
    }
}

// The walks between the maps where no scene travels: an exit zone on `from` at x, z to `entry` of
// `to`. The arrival map's way down to the village lies across it from the scenes, the first
// dungeon's way on beyond doors 6 and 7, the third's beyond the wyrm, the outer volcano's past the
// guards, and the shooter's beside them; each way back lies by the map's entries.
static const struct {
    int from, to, entry;
    i32 x, z;
} kExits[] = {
    { 6, 1, 0, 118784, 94208 },
    { 2, 3, 1, 120832, 155648 }, { 3, 2, 2, 16384, 225280 }, { 4, 5, 1, 100352, 180224 },
    { 5, 4, 2, 8192, 79872 },    { 5, 8, 1, 173056, 59392 }, { 5, 7, 0, 165888, 75776 },
    { 7, 5, 3, 16384, 126976 },  { 8, 5, 3, 20480, 202752 },
};

static void AddExits(LevelDesc& level, const VolcanoMapInfo& m)
{
    char name[32];
    for (const auto& x : kExits)
        if (x.from == m.map) {
            std::snprintf(name, sizeof name, "WJ_7_%d_%d_0", x.to, x.entry);
            level.zones.push_back(rgnw_Zone(name, x.x, m.base * 512, x.z, 1024));
        }
}

LevelDesc vlcw_Map(int map)
{
    const VolcanoMapInfo* info = vlcw_MapInfo(map);
    if (!info) return {};
    const VolcanoMapInfo& m = *info;
    LevelDesc level = rgnw_FlatMap(m.columns, m.rows, m.base);
    const i32 y = m.base * 512;
    if (m.map == 1) {
        // Into the village beyond its boiler, which the hero faces.
        rgnw_AddEntries(level, 4, 36864, y, 118784);
        AddVillage(level);
    } else {
        // Along the far wall, facing into the map.
        rgnw_AddEntries(level, 4, 4096, y, m.rows * 2048 - 10240);
    }
    const i32 ahead = m.rows * 2048 - 20480;   // in sight of the entries
    if (m.map == 2) level.objects.push_back(rgnw_Object("MANABRUNNEN", 0, "MANABRUNNEN_1", 8192, y, ahead));
    rgnw_PlaceNamed(level, kNames, m.map, m.columns, y, m.rows * 2048 - 30720, -4096, m.base + 2);
    AddMechanisms(level, m, y);
    if (m.map == 5) {
        // The Shach guard before the way into the village, whose zone turns the hero back east.
        Person(level, "V_SHACHGUARD", "SHACH GUARD", 173056, y, 51200);
        level.zones.push_back(rgnw_Zone("W_HANDELSMEISTERA", 173056, y, 47104, 1024));
        // The second guard beside him, who walks off south once both have spoken.
        Person(level, "V_SHACHGUARD", "SHACH GUARD2", 176128, y, 51200);
        // His seven gifts along the way, short of the ball table.
        for (int g = 0; g < 7; g++) level.objects.push_back(rgnw_Object("Q_GAEN", 0, "GAEN", 4096 + 4096 * g, y, ahead - 8192));
        vlcw_AddBallTable(level);
    }
    if (m.map == 8) {
        char name[16];
        for (int n = 0; n < VOLCANO_MONOLITHS; n++) {
            std::snprintf(name, sizeof name, "E_MONOLITH%d", n + 1);
            const i32* p = kVolcanoMonoliths[n];
            level.zones.push_back(rgnw_Zone(name, p[0], p[1], p[2], 1024));
        }
        AddMonolithHall(level, y);
    }
    AddDungeonSights(level, m);
    if (m.map == 6) {
        Person(level, "TALIS_VU", "TALIS", 8192, y, ahead);
        Person(level, "OLDONE_VU", "OLDONE", 12288, y, ahead, true);
    }
    vlcw_AddCreatures(level, m);
    vlcw_AddShooters(level, m);
    vlcw_AddFinaleScenes(level, m);
    vlcw_AddWyrm(level, m);
    AddExits(level, m);
    return level;
}

// The volcano's models, drawn by code: a box of its size for every model its object rows name,
// with the on and off meshes of the floor switches.
static void AddModels(LevelDesc& level)
{
    const struct {
        const char* name;
        i16 half;
    } models[] = { { "VSMAGNET", 768 },    { "VSLIFT", 1536 },     { "VSD_DOOR", 1536 },    { "VSD_GEAR", 1024 },
                   { "VSD_GEAR2", 1024 },  { "VS_LEVERB", 256 },   { "VSD_PLATFORM", 1536 }, { "VSD_LEVER", 256 },
                   { "VSD_CRYSTAL", 384 }, { "VSD_CRYSTAL2", 384 }, { "VFRAGILE", 1024 },    { "VRAMME_A", 1024 },
                   { "VSTONE", 1024 },     { "VFLIPPER3", 512 },   { "VFLIPPER4", 512 },    { "VPLATFORM", 1536 },
                   { "VKUGEL", 512 },      { "VPLATFORM22", 2048 }, { "VPLATFORM42", 2048 }, { "VLEVER3", 256 },
                   { "VPRISM2", 1024 },    { "VPRISM3", 1024 },    { "VSCHLEUSE1", 1536 },  { "VSCHLEUSE3", 1536 },
                   { "VSCHLEUSE4", 1536 }, { "VRAMME", 1024 } };
    for (const auto& md : models) {
        level.rigidModels.push_back(levw_BoxModel(md.half));
        level.modelNames.push_back(md.name);
    }
    char name[32];
    for (const char* sw : { "VSD_SWITCH", "VSD_SAILOR1", "VSD_SAILOR2", "VSD_SAILOR3", "VSD_SAILOR4" })
        for (const char* suffix : { "", "ON", "OFF" }) {
            std::snprintf(name, sizeof name, "%s%s", sw, suffix);
            level.rigidModels.push_back(levw_BoxModel(512));
            level.modelNames.push_back(name);
        }
    mdw_AddAnimatedBox(level, "WALLFACE", 1536, 3072, { "WALLFACE_OUT" });
    // The flipper's pose is the blend of the play animation's first two key frames.
    mdw_AddAnimatedBoxFrames(level, "FLIPPER", 1024, 1024, { { "FLIPPER_PLAY", 2 } });
}

void vlcw_AddPictures(TplDesc& set, std::vector<AnimSetDesc>& sets)
{
    std::vector<RegionFigure> figures = {
        { "TALIS_VULCANO", 5, { { "STAND", 1 }, { "WALK", 2 }, { "BOUND", 1 }, { "RUN", 2 } } },
        { "OLDONE_VULCANO", 3, { { "TALK", 2 }, { "CAST", 4 }, { "CASTB", 3 } } },
        { "SHACH_GRANDPA1", 9, { { "STAND", 1 }, { "WALK", 2 } } },
        { "SHACH_GRANDPA2", 9, { { "STAND", 1 }, { "WALK", 2 } } },
        { "SHACH_HANDELSMEISTER", 7, { { "STAND", 1 }, { "WALK", 2 } } },
        { "SHACH_PRAYER", 10, { { "PRAY", 2 }, { "TALK", 2 } } },
        { "L_VSHACHA", 8, { { "STAND", 1 }, { "WALK", 2 } } },
        { "L_VSHACHB", 8, { { "STAND", 1 }, { "WALK", 2 }, { "PLAY", 2 } } },
        { "L_VSHACHC", 11, { { "STAND", 1 }, { "WALK", 2 } } },
        { "L_VSHACHW", 10, { { "STAND", 1 }, { "WALK", 2 } } },
        { "BLINKSTAR", 7, { { "STAR", 2 } } },
    };
    // The object rows' sprites: the balls, buckets, shovel, paper, crystal, sack, gifts, scale and gold.
    const struct {
        const char* set;
        const char* anim;
        u8 colour;
    } items[] = { { "VS_BALLBLUE", "BALLBLUE", 4 },   { "VS_BALLRED", "BALLRED", 2 },  { "VS_EIMER", "EIMER", 9 },
                  { "VS_EIMERPLATT", "EIMERPLATT", 9 }, { "VS_SCHAUFEL", "SCHAUFEL", 9 }, { "DOKUMENTE", "DOKU", 1 },
                  { "VS_CRYSTBLUE", "CRYSTFREDO", 4 }, { "STARDUST", "SACK", 10 },     { "GAEN", "GAEN", 7 },
                  { "VS_WAAGE", "WAAGE", 9 },          { "VS_GOLD_A", "GOLDHAUFA", 7 }, { "VS_GOLD_B", "GOLDHAUFB", 7 },
                  { "VS_GOLD_C", "GOLDHAUFC", 7 },     { "VS_GOLD_D", "GOLDHAUFD", 7 } };
    for (const auto& it : items) figures.push_back({ it.set, it.colour, { { it.anim, 1 } } });
    rgnw_AddFigures(set, sets, figures);
    vlcw_AddCreatureFigures(set, sets);
    vlcw_AddShooterFigures(set, sets);
}

std::vector<RegionArchive> vlcw_Archives()
{
    std::vector<RegionArchive> out;
    for (const VolcanoMapInfo& m : kMaps) {
        RegionArchive* a = &rgnw_ArchiveOf(out, m.set);
        LevelDesc level = vlcw_Map(m.map);
        AddModels(level);
        vlcw_AddCreatureModels(level);
        vlcw_AddFinaleModels(level);
        vlcw_AddWyrmModels(level);
        a->levels.push_back({ m.member, std::move(level) });
    }
    return out;
}

// The dungeons' machinery: the lift's hum and its jolt, the gears' click, the arcs' crackle and the
// coal's glow.
static void AddMechanismSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    SoundDesc hum = sndw_Sound("ELEVATOR", sndw_Tone(r, 90, 1500, 6000), r);
    hum.loop = 1;
    out.push_back(hum);
    out.push_back(sndw_Sound("CHEST", sndw_Noise(r, 300, 9000, 711), r));
    out.push_back(sndw_Sound("SWITCH", sndw_Tone(r, 700, 120, 8000), r));
    out.push_back(sndw_Sound("ELECTRIC", sndw_Noise(r, 600, 5000, 712), r));
    SoundDesc coal = sndw_Sound("COAL", sndw_Noise(r, 1200, 2500, 713), r);
    coal.loop = 1;
    out.push_back(coal);
}

// The POPOP's foot on the scale: a thud, and the bucket crushed.
static void AddVillageSceneSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    out.push_back(sndw_Sound("STEP", sndw_Noise(r, 250, 9000, 721), r));
    out.push_back(sndw_Sound("CRASH", sndw_Noise(r, 500, 12000, 722), r));
}

// The monolith hall's hums, the beam show's loop, the guardian's power-up and the crystals' strike.
static void AddGuardianSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    for (const auto& [name, pitch] : { std::pair{ "CRYSTAL", 880 }, std::pair{ "BEAMLOOP", 220 } }) {
        SoundDesc hum = sndw_Sound(name, sndw_Tone(r, pitch, 1500, 6000), r);
        hum.loop = 1;
        out.push_back(hum);
    }
    out.push_back(sndw_Sound("POWER UP", sndw_Tone(r, 330, 1500, 9000), r));
    out.push_back(sndw_Sound("CLANG", sndw_Tone(r, 1500, 120, 9000), r));
}

void vlcw_AddSounds(std::vector<SoundDesc>& out)
{
    vlcw_AddFinaleSounds(out);
    AddMechanismSounds(out);
    AddGuardianSounds(out);
    const u16 r = 22050;
    // The village's steam: a hiss that loops while its emitter is in range.
    SoundDesc steam = sndw_Sound("STEAM2", sndw_Noise(r, 1200, 5000, 701), r);
    steam.loop = 1;
    steam.priority = 2;
    out.push_back(steam);
    AddVillageSceneSounds(out);
    vlcw_AddCreatureSounds(out);
    vlcw_AddShooterSounds(out);
    vlcw_AddBallTableSounds(out);
    vlcw_AddVillageTradeSounds(out);
    vlcw_AddWyrmSounds(out);
}

Bytes vlcw_Rules()
{
    std::vector<CreatureRule> creatures;
    std::vector<AttackRule> attacks;
    vlcw_AddCreatureRules(creatures, attacks);
    creatures.push_back(rulw_Creature("POPOP", 1, 0x0106, 0));   // the village's stomper
    vlcw_AddShooterRules(creatures, attacks);
    vlcw_AddWyrmRules(creatures, attacks);
    return rulw_Build(creatures, attacks);
}

// The dungeons' mechanisms' lines.
static void AddMechanismTexts(DlgEntries& texts)
{
    texts.push_back({ "!QH_UFF", u"Phew. That lift will not carry anybody again." });
    texts.push_back({ "QH_FOUNDIT", u"That was it! The doors are open." });
}

// The village's scenes' lines: the arrest, the release, the blast, the repair and the bucket.
static void AddVillageSceneTexts(DlgEntries& texts)
{
    const DlgEntries lines = {
        { "ASTRADE1_TRADER1TALK", u"You again! Guards! This stranger asks too many questions." },
        { "ASTRADE1_QH1TALK", u"I only asked about the trade." },
        { "ASTRADE1_GUARD1TALK", u"What is the matter, trader?" },
        { "ASTRADE1_TRADER2TALK", u"He does not know our rules. Lock him up until he does." },
        { "ASTRADE1_QH2TALK", u"Your rules? Nobody told me any." },
        { "ASTRADE1_QH3TALK", u"You cannot be serious." },
        { "ASTRADE1_GUARD2TALK", u"Come along. The jail has the rules on its wall." },
        { "ASTRADE1_GUARD3TALK", u"Read the rules. The prayer will tell you the rest." },
        { "ASJAIL_GUARD1TALK", u"You know the rules now. You are free to go." },
        { "ASWORKER_GRANDPA1TALK", u"The steam! What have you done to the boiler?" },
        { "ASWORKER_WORKER2TALK", u"The wall is gone. But the pipe burst with it." },
        { "!ASWORKER_WORKER3TALK", u"The pipe needs something flat to close it." },
        { "ASWORKER_QH1TALK", u"I will find something for the pipe." },
        { "ASWORKER_GRANDPA2TALK", u"My house is cold. The whole village is cold!" },
        { "ASWORKER_WORKER4TALK", u"It will be mended, grandpa." },
        { "ASWORKER_GRANDPA3TALK", u"It had better be." },
        { "ASWORKER_QH2TALK", u"I will see to it." },
        { "ASWORKER_GRANDPA4TALK", u"Hurry then." },
        { "ASWORKER_WORKER5TALK", u"Take my shovel, you will need it." },
        { "ASPIPE_WORKER1TALK", u"The pipe holds! The boiler steams again." },
        { "ASPIPE_GRANDPA1TALK", u"Warm again! Here, take this for your trouble." },
        { "ASPOPHOP_QH1TALK", u"The next stomp will flatten that bucket." },
    };
    texts.insert(texts.end(), lines.begin(), lines.end());
}

// The guardian's riddle: his small talk, the eleven questions (yes first), his verdicts.
static void AddGuardianTexts(DlgEntries& texts)
{
    const DlgEntries lines = {
        { "GUARDIAN_SMALLTALKA", u"Who comes to the hall of the twelve stones?" },
        { "GUARDIAN_SMALLTALKB", u"Answer my six questions and I show you the way." },
        // His questions show no answer of their own after the choice: a box that followed would
        // hand the choice to his riddle a second time.
        { "GUARDIAN_WANATRYITAGAIN", u"Will you try again?@" },
        { "GUARDIAN_ALLCORRECT", u"All six are right. Watch the stones." },
        { "GUARDIAN_WRONG", u"That was not right. Come back when you know more." },
        { "GUARDIAN_NOWSOLVEIT", u"Touch the stones in the order the light showed you." },
        { "GUARDIAN_YOUSOLVEDIT", u"You have solved it." },
        { "GUARDIAN_GOTOTHERUINS", u"Go to the ruins now." },
        { "QH_THEWRONGONE", u"Ouch! That was the wrong one." },
    };
    texts.insert(texts.end(), lines.begin(), lines.end());
    static const char16_t* const kQuestions[GUARDIAN_QUESTIONS] = {
        u"Is water heavier than stone?",        u"Are there twelve stones in this hall?",
        u"Does steam warm the village?",        u"Can a lift fly?",
        u"Is the night brighter than the day?", u"Does light show the way?",
        u"Does the moon wax before it wanes?",  u"Is the stone older than the fire?",
        u"Can a crystal burn?",                 u"Does the volcano sleep for ever?",
        u"Do the Shach trade with strangers?" };
    char key[16];
    for (int q = 0; q < GUARDIAN_QUESTIONS; q++) {
        std::snprintf(key, sizeof key, "GUARDIAN_%d", q);
        texts.push_back({ key, std::u16string(kQuestions[q]) + u"@" });
    }
}

DlgEntries vlcw_Texts(const std::string& language)
{
    (void)language;
    DlgEntries texts = {
        // The walk-in zones' lines.
        { "!QH_STARTSHACH", u"So this is the Shach village. I should find their trade master." },
        { "ASWELCOME_MASTER1TALK", u"A stranger! Come and see me, I am the trade master here." },
        { "ASNOWAY_GUARD1TALK", u"Nobody leaves the village. Go back." },
        { "ASJAIL_GUARD2TALK", u"Stay away from the jail!" },
        { "ASSHOVEL_WORKER1", u"Hands off my shovel, that is work gear." },
        { "ASLEAVE_CANDIDATE1TALK", u"Not this way. The gate is closed." },
        { "ASGETOUT_WOMAN41TALK", u"Get out of my house!" },
        { "SHACHGUARD_NOBODYENTERS", u"Nobody enters the village without a gift." },
        // The action zones' lines.
        { "QH_PINBOARD1", u"A notice: the trade master seeks a worker." },
        { "QH_PINBOARD2", u"A notice: the boiler must not be touched." },
        { "QH_PINBOARD3", u"A notice: a reward for the lost coins." },
        { "QH_PINBOARD4", u"A notice: no strangers after dark." },
        { "QH_NEEDSHOVEL", u"Something is buried here. I need a shovel." },
        { "QH_PLANT", u"Just a plant." },
        { "QH_FOUNDCOIN", u"A coin! This is what the prayer spoke of." },
        { "QH_RULE1", u"Rule one: obey the trade master." },
        { "QH_RULE2", u"Rule two: no stealing." },
        { "QH_RULE3", u"Rule three: no fighting in the village." },
        { "QH_RULE4", u"Rule four: strangers must trade first." },
        { "QH_RULE5", u"Rule five: the boiler is sacred." },
        { "QH_RULE6", u"Rule six: nobody leaves before the festival." },
        { "QH_RULE7", u"Rule seven: pay your debts." },
        { "QH_RULE8", u"Rule eight: the guards are always right." },
        { "QH_IKNOW", u"I have read that already." },
        { "QH_BROKENPIPE", u"The pipe is broken. Something flat could close it." },
        { "QH_FIXEDPIPE", u"The pipe holds now." },
        { "QH_MAGNET", u"The magnet turns." },
        { "QH_WONTGOTHERE", u"I will not go there again." },
        { "QH_DANGEROUS", u"That stamping is dangerous." },
        { "QH_BOMBWALL", u"A thin wall. A bomb would break it." },
        { "QH_WHEELFOR", u"A wheel for the lift." },
        { "QH_RIDDLECOMPLETED", u"The riddle is solved already." },
        { "KHAN_ISTAY", u"I stay here." },
        { "!KHAN_IMSORRY", u"I am sorry for what happened." },
        { "QH_ALREADYRUNNING", u"It is running already." },
        { "WALLFACE_1TALK", u"Who wakes the stone?" },
        { "WALLFACE2_1TALK", u"Again a stranger at my wall." },
        { "QH_CODESHOWN", u"The code shows in the light." },
        { "QH_CODEHIDDEN", u"Something is written here, but it is too dark." },
        { "INFO1", u"The first plate: the gears turn the chains." },
        { "INFO2", u"The second plate: the left chain lifts the way." },
        { "INFO3", u"The third plate: the middle gear is coupled." },
        { "INFO4", u"The fourth plate: the right chain holds the block." },
        { "INFO5", u"The fifth plate: the wheels turn without end." },
        { "INFO6", u"The sixth plate: wait until all stands still." },
        { "QH_MOONRIDDLEDOC", u"Walk the moons as they wax and wane." },
        { "QH_DRAGONBARRIER", u"Something huge blocks the way." },
        { "QH_MAPQUESTDONE", u"The symbols are quiet now." },
        { "QH_WRONGSYMBOLS", u"The symbols are in the wrong order." },
        { "QH_STRANGESYMBOLS", u"Strange symbols." },
        { "QH_LOOKSDIFFERENT", u"It looks different from the others." },
        { "QH_CRYSTAL_PICKUP", u"A crystal key." },
        { "QH_MOUNTINGPLATE", u"A mounting plate. Something fits on it." },
        // The villagers' answers.
        { "SHACHGUARD_DONE", u"Seven gifts. You may pass." },
        { "!SHACHGUARD_1ST", u"Bring me seven gifts and I let you in." },
        { "SHACHGUARD_2ND", u"Seven gifts, not fewer." },
        { "SHACHGUARD2_1ST", u"Talk to the other guard." },
        { "TALIS_WHATSUP", u"What is it?" },
        { "SHACH_TRADERX_1TALK", u"Wares from the whole volcano! Will you have a look?@" },
        { "!MASTER_1TALK", u"You found me. Bring me three coins and I will help you." },
        { "MASTER_NEED3", u"Three coins, stranger." },
        { "MASTER_NEED2", u"Two more coins." },
        { "MASTER_NEED1", u"One more coin." },
        { "MASTER_QUESTDONE", u"All three coins. You have earned my help." },
        { "!WORKER_NEEDBOMB", u"I need a bomb for that wall." },
        { "WORKER_REPAIRIT", u"The pipe broke in the blast. Repair it." },
        { "WORKER_QUESTDONE", u"Good work." },
        { "GUARD_NOBODYLEAVE", u"Nobody leaves." },
        { "FORKBOY_1TALK", u"I muck out the stable." },
        { "FORKBOY_2TALK", u"Still mucking out." },
        { "TRADER1_1TALK", u"I have nothing to sell." },
        { "CANDIDATE_NOTYET", u"Not yet." },
        { "WOMAN1_1TALK", u"Good day." },
        { "WOMAN2_1TALK", u"The steam makes my washing wet." },
        { "WOMAN3_1TALK", u"Have you seen my husband?" },
        { "GUARD2_1TALK", u"The jail is shut." },
        { "SHACHGUARD2_IN", u"Welcome inside." },
        { "BROTHER_MOREEVIDENCE", u"I need evidence." },
        { "!BROTHER_1TALK", u"My brother sits in jail for nothing." },
        { "!BROTHER_NEEDEVIDENCE", u"Find evidence that he is innocent." },
        { "BROTHER_QUESTDONE", u"Thank you again." },
        { "!BROTHER_HEREISCOIN", u"The papers! Take this coin." },
        { "!PAPER_EVIDENCE", u"A paper: the stolen goods were sold by the trader himself." },
        { "QH_NOWAY", u"No way! So the brother's brother sits in jail for nothing." },
        { "GRANDPA1_1TALK", u"The wall blocks the steam." },
        { "GRANDPA1_GOODJOB", u"Good job with the wall." },
        { "GRANDPA1_REPAIRIT", u"Now the steam is gone. Repair the pipe!" },
        { "GRANDPA1_QUESTDONE", u"All is well." },
        { "GRANDPA2_1TALK", u"I cannot walk to the wall." },
        { "GRANDPA2_2TALK", u"The pipe hisses." },
        { "GRANDPA2_3TALK", u"Warm again." },
        { "!FREDO_1TALK", u"Without an axe I cannot help you." },
        { "FREDO_TALKING", u"Later, I am busy." },
        { "!FREDO_IHELPYOU", u"Bring me a blue crystal and I help you." },
        { "FREDO_IDOTRADE", u"The crystal! A trade then." },
        { "FREDO_NOTYET", u"Not yet." },
        { "!PRAYER_1TALK", u"A coin lies buried under the plant by the square." },
        { "PRAYER_QUESTDONE", u"Go in peace." },
        { "GAMBLER_QUESTDONE", u"You beat me fair." },
        { "ASGAMBLER_LETSPLAY", u"A ball! Let us play." },
        { "GAMBLER_1TALK", u"Bring me a ball and we play for a coin." },
        // The quest log.
        { "QUESTLOG_FINDTALIS", u"Find Talis." },
        { "QUESTLOG_RUINSLOC", u"Find the way to the ruins." },
        { "QUESTLOG_GOTOHMEISTER", u"Go to the trade master." },
        { "QUESTLOG_GET3COINS", u"Bring the trade master three coins." },
        { "QUESTLOG_FIND7GAENS", u"Find seven gifts for the Shach guard." },
        { "QUESTLOG_PRAYERCOIN", u"Dig up the prayer's coin." },
        { "QUESTLOG_FIXPIPE", u"Repair the broken pipe." },
        { "QUESTLOG_BRINGEVIDENCE", u"Bring the brother evidence." },
        { "QUESTLOG_BRINGCRYSTAL", u"Bring Fredo a blue crystal." },
        { "QUESTLOG_NEEDQUATTERBALL", u"Find a ball for the gambler." },
    };
    vlcw_AddFinaleTexts(texts);
    AddMechanismTexts(texts);
    AddGuardianTexts(texts);
    vlcw_AddBallTableTexts(texts);
    AddVillageSceneTexts(texts);
    vlcw_AddVillageTradeTexts(texts);
    vlcw_AddWyrmTexts(texts);
    return texts;
}

Bytes vlcw_SpeechPack() { return sndw_BuildSpeechPack({}, SPEECH_KEY_START); }
