// tools/canyon_writer.cpp — the canyon's sample maps: flat ground of each map's size, the entry
// points and exits its travels use, and every zone, lever, door, crystal, lift, raft, drill and
// crate by the name the canyon's scripts look for.
#include "tools/canyon_writer.h"

#include <cstdio>
#include <cstring>

#include "audio/speech.h"
#include "tools/canyon_scenes.h"
#include "tools/model_writer.h"
#include "tools/rules_writer.h"
#include "tools/tpl_writer.h"

static const CanyonMapInfo kMaps[] = {
    { 1, "CANYON1", "CANYON", 40, 40, 0 },         { 2, "CANYON2", "CANYON", 40, 40, 0 },
    { 3, "CANYON3", "CANYON_2", 40, 40, 0 },       { 4, "CANYON4", "CANYON_2", 34, 26, 0 },
    { 6, "CM_SCHACHT1", "CANYON_M", 40, 40, 12 },  { 7, "CM_SCHACHT2", "CANYON_M", 51, 30, 0 },
    { 9, "CM_MINE1_A", "CANYON_M", 49, 46, 0 },    { 10, "CM_MINE1_B", "CANYON_M", 53, 103, 0 },
    { 16, "CANYON_CAVE1", "CANYON_2", 40, 40, 6 }, { 17, "CANYON_CAVE2", "CANYON_2", 40, 40, 6 },
    { 18, "CANYON_CAVE3", "CANYON_2", 50, 48, 6 }, { 19, "CANYON_CAVE4", "CANYON_2", 20, 73, 6 },
    { 20, "CANYON_CAVE5", "CANYON_2", 40, 40, 0 },
};

const CanyonMapInfo* cnyw_MapInfo(int map)
{
    for (const CanyonMapInfo& m : kMaps)
        if (m.map == map) return &m;
    return nullptr;
}

// Placed in a row of slots across the map, in this order.
static const RegionNamed kNames[] = {
    // Map 1: the crystal sockets and the doors that open elsewhere, the shop keepers.
    { 1, ZONE, "W_OPENDOOR", nullptr },
    { 1, ZONE, "W_OPENDOOR2", nullptr },
    { 1, ZONE, "E_ELSEWHERE1", nullptr },
    { 1, ZONE, "E_ELSEWHERE2", nullptr },
    { 1, ZONE, "E_RED1", nullptr },
    { 1, ZONE, "E_BLUE1", nullptr },
    { 1, ZONE, "E_GREEN1", nullptr },
    { 1, PATCH, "RED_1", nullptr },
    { 1, PATCH, "BLUE_1", nullptr },
    { 1, PATCH, "GREEN_1", nullptr },
    { 1, PATCH, "SHUTDOOR", nullptr },
    { 1, PATCH, "NOCOLOR_1", nullptr },
    { 1, PATCH, "NOCOLOR_2", nullptr },
    { 1, HIDDEN, "CRYSTAL_RED_1", "CNCRYSTAL2_RED" },
    { 1, HIDDEN, "CRYSTAL_BLUE_1", "CNCRYSTAL2_BLUE" },
    { 1, HIDDEN, "CRYSTAL_GREEN_1", "CNCRYSTAL2_GR" },
    { 1, OBJECT, "ROTER", "CNCRYSTAL_RED" },
    { 1, CREATURE, "SHACH1", "F_SHACH1" },
    { 1, CREATURE, "SHACH2", "F_SHACH2" },
    { 1, ZONE, "E_LEVER0", nullptr },
    { 1, OBJECT, "LEVER_0", "CN_LEVER" },
    { 1, PLATFORM, "RAFT1", "CN_RAFT" },
    // Map 2: Talis's visions and departure, the scorpions, the yellow and green sockets, the lever.
    { 2, ZONE, "WD_BABE1", nullptr },
    { 2, ZONE, "WD_BABE2", nullptr },
    { 2, ZONE, "W_BABEASQ", nullptr },
    { 2, ZONE, "W_SCORPIONSON", nullptr },
    { 2, ZONE, "W_DOOROPEN2", nullptr },
    { 2, ZONE, "E_YELLOW2", nullptr },
    { 2, ZONE, "E_AFTERBABE", nullptr },
    { 2, ZONE, "E_LEVER2", nullptr },
    { 2, PATCH, "YELLOW_2", nullptr },
    { 2, PATCH, "GREEN", nullptr },
    { 2, HIDDEN, "CRYSTAL_YELLOW_2", "CNCRYSTAL2_YEL" },
    { 2, HIDDEN, "CRYSTAL_GREEN", "CNCRYSTAL2_GR" },
    { 2, OBJECT, "CRYSTAL_BLUE_2", "CNCRYSTAL_BLUE" },
    { 2, HIDDEN, "LEVER_2", "CN_LEVER" },
    { 2, OBJECT, "Q_LEVER", "Q_LEVER" },
    { 2, PLATFORM, "PLATFORM1", "CM_PLATFORM" },
    { 2, CREATURE, "TALIS1", "TALIS" },
    { 2, HIDDEN_CREATURE, "SCORPION2", "C_SCORPION" },
    // On the next row, beyond the reach of the bomb that frees the blue crystal.
    { 2, OBJECT, "CRYSTAL_YELLOW_1", "CNCRYSTAL_YEL" },
    // Map 3: the Old One's favour and lens scenes, three sockets, the platform down to the caves.
    { 3, ZONE, "W_ASOLDONETWO", nullptr },
    { 3, ZONE, "W_ASOLDONETHREE", nullptr },
    { 3, ZONE, "E_YELLOW3", nullptr },
    { 3, ZONE, "E_BLUE4", nullptr },
    { 3, ZONE, "E_RED3", nullptr },
    { 3, PATCH, "YELLOW_3", nullptr },
    { 3, PATCH, "BLUE_4", nullptr },
    { 3, PATCH, "RED_3", nullptr },
    { 3, HIDDEN, "CRYSTAL_YELLOW_3", "CNCRYSTAL2_YEL" },
    { 3, HIDDEN, "CRYSTAL_BLUE_4", "CNCRYSTAL2_BLUE" },
    { 3, HIDDEN, "CRYSTAL_RED_3", "CNCRYSTAL2_RED" },
    { 3, OBJECT, "REDCRYSTAL6", "CNCRYSTAL_RED" },
    { 3, OBJECT, "GRUENER", "CNCRYSTAL_GREEN" },
    { 3, PLATFORM, "PLATFORM4", "CM_PLATFORM" },
    { 3, ZONE, "E_LEVER3", nullptr },
    { 3, OBJECT, "LEVER_3", "CN_LEVER" },
    { 3, PLATFORM, "PLATFORM3", "CM_PLATFORM" },
    // Map 4: the lenses in the beam, their keeper and the force field.
    { 4, ZONE, "E_LENSUSE", nullptr },
    { 4, ZONE, "E_LENSTEST", nullptr },
    { 4, ZONE, "E_LENSTALK", nullptr },
    { 4, HIDDEN, "LENSRED", "CN_LENS_R" },
    { 4, HIDDEN, "LENSGREEN", "CN_LENS_G" },
    { 4, HIDDEN, "LENSBLUE", "CN_LENS_B" },
    { 4, OBJECT, "LEVERLENS", "CN_LEVER" },
    { 4, OBJECT, "LIGHTRAY", "CN_LIGHTRAY" },
    { 4, OBJECT, "LENSKEEPER", "CN_KEEPERDRAGON" },
    { 4, OBJECT, "KRAFTFELD", "C_KRAFTFELD" },
    { 4, OBJECT, "Q_HORN", "Q_HORN" },
    // Map 6: the shaft's platforms, Talis's first scene, the lift lever and the two lifts.
    { 6, ZONE, "W_LIFT2", nullptr },
    { 6, ZONE, "E_LEVER_LIFT", nullptr },
    { 6, PLATFORM, "PLATFORM_A", "CM_PLATFORM" },
    { 6, PLATFORM, "PLATFORM_B", "CM_PLATFORM" },
    { 6, PLATFORM, "PLATFORM_C", "CM_PLATFORM" },
    { 6, PLATFORM, "PLATFORM_D", "CM_PLATFORM" },
    { 6, PLATFORM, "PLATFORM_E", "CM_PLATFORM" },
    { 6, PLATFORM, "PLATFORM_F", "CM_PLATFORM" },
    { 6, PLATFORM, "PLATFORM_G", "CM_PLATFORM" },
    { 6, HIDDEN, "LEVER_LIFT", "CM_LEVER" },
    { 6, OBJECT, "LIFT1", "CM_LIFTBIG" },
    { 6, OBJECT, "LIFT2", "CM_LIFTBIG2" },
    { 6, CREATURE, "TALIS", "TALIS" },
    { 6, OBJECT, "Q_LEVER", "Q_LEVER" },
    { 6, OBJECT, "CRYSTAL_BLUE", "CRYSTAL_BLUE" },   // on its holder: the engine gives it the star
    // Map 7: the lifts into the boss's hall and the save hint before it.
    { 7, ZONE, "W_SAVEHINT", nullptr },
    { 7, OBJECT, "LIFT1", "CM_LIFT" },
    { 7, OBJECT, "LIFT2", "CM_LIFT" },
    { 7, OBJECT, "LIFT3", "CM_LIFT" },
    // Map 9: the door to the crane hall, the door and mana-platform levers, the crane's levers.
    { 9, ZONE, "WD_DOOR_A", nullptr },
    { 9, ZONE, "E_DOOR_C1", nullptr },
    { 9, ZONE, "E_DOOR_C2", nullptr },
    { 9, ZONE, "E_MANA_PL", nullptr },
    { 9, ZONE, "E_MANA_PL2", nullptr },
    { 9, ZONE, "E_CLEVER1", nullptr },
    { 9, ZONE, "E_CLEVER2", nullptr },
    { 9, ZONE, "E_CLEVER3", nullptr },
    { 9, DOOR, "DOOR_A", "CM_DOOR" },
    { 9, DOOR, "DOOR_C", "CM_DOOR" },
    { 9, DOOR, "DOOR_D", "CM_DOOR" },
    { 9, DOOR, "DOOR_E", "CM_DOOR" },
    { 9, OBJECT, "LEVER_DOOR_C1", "CM_LEVER2" },
    { 9, OBJECT, "LEVER_DOOR_C2", "CM_LEVER2" },
    { 9, OBJECT, "LEVER_MANA_PL", "CM_LEVER2" },
    { 9, OBJECT, "LEVER_MANA_PL2", "CM_LEVER2" },
    { 9, OBJECT, "LEVER_CRANE1", "CM_LEVER2" },
    { 9, OBJECT, "LEVER_CRANE2", "CM_LEVER2" },
    { 9, OBJECT, "LEVER_CRANE3", "CM_LEVER2" },
    { 9, PLATFORM, "PLATFORM_A", "CM_PLATFORM" },
    { 9, PLATFORM, "PLATFORM_B", "CM_PLATFORM" },
    // Map 10: the creatures' doors, the plant key, the drill levers, the mana pumps and the lift.
    { 10, ZONE, "W_SPAWNCREATURES", nullptr },
    { 10, ZONE, "E_PLANT", nullptr },
    { 10, ZONE, "E_LEVER_D1A", nullptr },
    { 10, ZONE, "E_LEVER_D1B", nullptr },
    { 10, ZONE, "E_LEVER_D2A", nullptr },
    { 10, ZONE, "E_LEVER_D2B", nullptr },
    { 10, ZONE, "E_LEVER_DR", nullptr },
    { 10, ZONE, "E_MANAPUMP_A", nullptr },
    { 10, ZONE, "E_MANAPUMP_B", nullptr },
    { 10, ZONE, "E_MANAPUMP_C", nullptr },
    { 10, ZONE, "E_ELEVATOR", nullptr },
    { 10, PATCH, "BWALL", nullptr },
    { 10, DOOR, "DOOR_A", "CM_DOOR" },
    { 10, DOOR, "DOOR_B", "CM_DOOR" },
    { 10, DOOR, "DOOR_C", "CM_DOOR" },
    { 10, DOOR, "DOOR_D", "CM_DOOR" },
    { 10, DOOR, "DOOR_E", "CM_DOOR" },
    { 10, OBJECT, "LEVER_DRILL1_A", "CM_LEVER" },
    { 10, OBJECT, "LEVER_DRILL1_B", "CM_LEVER" },
    { 10, OBJECT, "LEVER_DRILL2_A", "CM_LEVER" },
    { 10, OBJECT, "LEVER_DRILL2_B", "CM_LEVER" },
    { 10, OBJECT, "LEVER_DRILL_RESET", "CM_LEVER" },
    { 10, OBJECT, "PLANTRING", "CM_MANAHAHN" },
    { 10, HIDDEN, "PLANTKEY", "CM_MANAHAHN" },
    { 10, OBJECT, "TELEPORTER FIELD A1 S10", "CM_LAMPE" },
    { 10, OBJECT, "TELEPORTER FIELD A2 S10", "CM_LAMPE" },
    { 10, OBJECT, "FAN", "CM_FAN" },
    { 10, OBJECT, "FENDER", "CM_FENDER" },
    { 10, PLATFORM, "PLATFORM_C", "CM_PLATFORM" },
    { 10, OBJECT, "TELEKEYBLK", "TELEKEYBLK" },
    // Map 16: Talis's garden and the platform up to map 3.
    { 16, ZONE, "W_ASBABECAVE", nullptr },
    { 16, PLATFORM, "PLATFORM4", "CM_PLATFORM" },
    { 16, CREATURE, "TALIS", "TALIS" },
    { 16, OBJECT, "GARDENDOOR", "CN_GARDENDOOR" },
    { 16, ZONE, "E_SWITCH1", nullptr },
    { 16, ZONE, "E_SWITCH2", nullptr },
    { 16, ZONE, "E_SWITCH3", nullptr },
    { 16, OBJECT, "LEVER_1", "CN_LEVER" },
    { 16, OBJECT, "LEVER_2", "CN_LEVER" },
    { 16, OBJECT, "LEVER_3", "CN_LEVER" },
    { 16, PLATFORM, "PLATFORM1", "CM_PLATFORM" },
    { 16, PLATFORM, "PLATFORM2", "CM_PLATFORM" },
    { 16, PLATFORM, "PLATFORM3", "CM_PLATFORM" },
    // Map 17: the raft puzzle, its switches and the warhammer it gives.
    { 17, ZONE, "E_SWITCH4", nullptr },
    { 17, ZONE, "E_SWITCH5", nullptr },
    { 17, ZONE, "E_SWITCH6", nullptr },
    { 17, ZONE, "E_SWITCH7", nullptr },
    { 17, ZONE, "E_SWITCH8", nullptr },
    { 17, OBJECT, "LEVER_4", "CN_LEVER" },
    { 17, OBJECT, "LEVER_5", "CN_LEVER" },
    { 17, OBJECT, "LEVER_6", "CN_LEVER" },
    { 17, OBJECT, "LEVER_7", "CN_LEVER" },
    { 17, OBJECT, "LEVER_8", "CN_LEVER" },
    { 17, PLATFORM, "RAFT_1", "CN_RAFT2" },
    { 17, PLATFORM, "RAFT_2", "CN_RAFT2" },
    { 17, PLATFORM, "RAFT_3", "CN_RAFT2" },
    { 17, PLATFORM, "RAFT_4", "CN_RAFT2" },
    { 17, HIDDEN, "WARHAMMER", "WP_WARHAMMER" },
    { 17, OBJECT, "GELBER", "CNCRYSTAL_YEL" },
    // Map 18: the platform lift, the statues and the spell book they give.
    { 18, OBJECT, "PLATFORMLIFT1", "CN_RAFT3" },
    { 18, HIDDEN, "SPELLBOOK", "SP_METEOR" },
    { 18, PATCH, "STATUE1", nullptr },
    { 18, PATCH, "STATUE2", nullptr },
    { 18, PATCH, "STATUE3", nullptr },
    { 18, PATCH, "STATUE4", nullptr },
    { 18, CREATURE, "STATUE1", "C_STONEMONSTER" },
    { 18, CREATURE, "STATUE2", "C_STONEMONSTER" },
    { 18, CREATURE, "STATUE3", "C_STONEMONSTER" },
    { 18, CREATURE, "STATUE4", "C_STONEMONSTER" },
    // Map 19: the first door and the rafts of its switches.
    { 19, ZONE, "W_DOOROPEN", nullptr },
    { 19, ZONE, "E_SWITCH12", nullptr },
    { 19, ZONE, "E_SWITCH13", nullptr },
    { 19, ZONE, "E_SWITCH14", nullptr },
    { 19, OBJECT, "LEVER12", "CN_LEVER" },
    { 19, OBJECT, "LEVER13", "CN_LEVER" },
    { 19, OBJECT, "LEVER14", "CN_LEVER" },
    { 19, PLATFORM, "RAFT1", "CN_RAFT" },
    { 19, PLATFORM, "RAFT2", "CN_RAFT" },
    { 19, PLATFORM, "RAFT3", "CN_RAFT" },
    { 19, ZONE, "E_SWITCH9", nullptr },
    { 19, ZONE, "E_SWITCH10", nullptr },
    { 19, ZONE, "E_SWITCH11", nullptr },
    { 19, OBJECT, "LEVER9", "CN_LEVER" },
    { 19, OBJECT, "LEVER10", "CN_LEVER" },
    { 19, OBJECT, "LEVER11", "CN_LEVER" },
    { 19, PLATFORM, "RAFT9", "CN_RAFT" },
    { 19, PLATFORM, "RAFT10", "CN_RAFT" },
    { 19, PLATFORM, "RAFT11", "CN_RAFT" },
    // Map 20: the dead end's rock fall and the Old One's rescue.
    { 20, ZONE, "W_DEADEND", nullptr },
    { 20, PATCH, "DOORCLOSE", nullptr },
    { 20, HIDDEN, "FELS", "CN_FELSBIG" },
    { 20, HIDDEN_CREATURE, "OLDONE", "C_OLDONE" },
};

// The travels between the maps: an exit zone on `from` to `entry` on `to`.
static const struct {
    int from, to, entry;
} kExits[] = {
    { 1, 2, 1 },   { 2, 1, 2 },   { 2, 3, 1 },   { 3, 2, 2 },   { 3, 4, 1 },   { 4, 3, 2 },
    { 1, 16, 0 },  { 16, 1, 3 },  { 16, 17, 1 }, { 17, 16, 2 }, { 17, 18, 1 }, { 18, 17, 2 },
    { 18, 19, 1 }, { 19, 18, 2 }, { 19, 20, 1 }, { 20, 19, 2 }, { 16, 3, 3 },  { 3, 16, 2 },
    { 6, 9, 1 },   { 9, 6, 2 },   { 9, 10, 1 },  { 10, 9, 2 },  { 6, 7, 0 },   { 7, 6, 4 },
};

static void Marker(LevelDesc& level, const char* name, i32 x, i32 y, i32 z)
{
    level.objects.push_back(rgnw_Object("MARKER", pkd_MARKER, name, x, y, z));
}

// The places the scripts fix: the crane's hall on map 9, the drills' stops on map 10, the storm's
// markers and the boss's arena on map 7.
static void AddFixed(LevelDesc& level, const CanyonMapInfo& m)
{
    const i32 y = m.base * 512;
    if (m.map == 9) {
        ObjectPlacement crane = rgnw_Object("CM_KRAN", 0, "CMINE KRAN", 98304, 4096, 92160);
        level.objects.push_back(crane);
        const struct {
            const char* name;
            int cell;
        } crates[] = { { "CRATE1", 2 }, { "CRATE2", 16 }, { "CRATE3", 18 } };
        for (const auto& c : crates)
            level.objects.push_back(
                rgnw_Object("CRATE_CRANE", 0, c.name, 92160 + 2048 * (c.cell % 4), y, 83968 + 2048 * (c.cell / 4)));
    }
    if (m.map == 10) {
        const i32 stops[6][2] = { { 20480, 40960 }, { 40960, 40960 }, { 40960, 81920 },
                                  { 20480, 81920 }, { 61440, 81920 }, { 61440, 122880 } };
        char name[16];
        for (int i = 0; i < 6; i++) {
            std::snprintf(name, sizeof name, "WP%d", i + 1);
            Marker(level, name, stops[i][0], y, stops[i][1]);
        }
        level.objects.push_back(rgnw_Object("CM_DRILL", 0, "DRILL_A", stops[0][0], y + 4096, stops[0][1]));
        level.objects.push_back(rgnw_Object("CM_DRILL", 0, "DRILL_B", stops[3][0], y + 4096, stops[3][1]));
        const i32 tubeMin[3] = { 8192, y - 4096, 206234 }, tubeMax[3] = { 12288, y + 8192, 209408 };
        level.zones.push_back(levw_Zone("EDO_TUBEDOOR", tubeMin, tubeMax));
    }
    if (m.map == 6) {
        // "LIFT2" over a shaft two cells square, its deck flush with the ground; at the bottom the
        // way to map 7, reached only riding down.
        const i32 at = 40960, deck = 2 * 1536 - 204, drop = 6144;
        const i32 lift[3] = { at, y - deck, at };
        for (ObjectPlacement& p : level.objects)
            if (!std::strcmp(reinterpret_cast<const char*>(p.priv), "LIFT2"))
                for (int k = 0; k < 3; k++) p.pos[k] = lift[k];
        for (int cz = at / 2048 - 1; cz <= at / 2048; cz++)
            for (int cx = at / 2048 - 1; cx <= at / 2048; cx++) {
                const size_t cell = size_t(cz * m.columns + cx) * 2;
                level.grid[cell] = levw_CellWord(m.base - drop / 512, 0, 1, 4);
                level.grid[cell + 1] = levw_CellWord(m.base - drop / 512, 0, 1, 0);
            }
        levw_WallRaisedCells(level);
        const i32 bottomMin[3] = { at - 1536, y - drop - 1024, at - 1536 };
        const i32 bottomMax[3] = { at + 1536, y - drop + 1024, at + 1536 };
        for (TriggerZone& z : level.zones)
            if (!std::strcmp(z.name, "WJ_5_7_0_0")) z = levw_Zone("WJ_5_7_0_0", bottomMin, bottomMax);
    }
    if (m.map == 7) {
        const struct {
            const char* prefix;
            int count;
        } storms[] = { { "WA", 7 }, { "WB", 11 }, { "WC", 4 }, { "WD", 4 }, { "WE", 6 } };
        int k = 0;
        char name[16];
        for (const auto& s : storms)
            for (int i = 1; i <= s.count; i++, k++) {
                std::snprintf(name, sizeof name, "%s%d", s.prefix, i);
                Marker(level, name, 61440 + 2048 * (k % 8), y + 6144, 8192 + 4096 * (k / 8));
            }
        cnyw_AddDeathBallHall(level);
    }
}

LevelDesc cnyw_Map(int map)
{
    const CanyonMapInfo* info = cnyw_MapInfo(map);
    if (!info) return {};
    const CanyonMapInfo& m = *info;
    LevelDesc level = rgnw_FlatMap(m.columns, m.rows, m.base);
    const i32 y = m.base * 512;
    // Entry points 0 to 4 in a row along the near wall, facing into the map.
    for (int i = 0; i < 5; i++) {
        ObjectPlacement e = levw_Object("ENTRY", pkd_ENTRY, 4096 + 3072 * i, y, 6144, 0);
        e.params[0] = u8(i);
        level.objects.push_back(e);
    }
    level.objects.push_back(levw_Object("RESPAWN", pkd_RESPAWN, 4096, y, 10240, 0));
    // The exits along the far wall.
    int exits = 0;
    char name[32];
    for (const auto& x : kExits)
        if (x.from == m.map) {
            std::snprintf(name, sizeof name, "WJ_5_%d_%d_0", x.to, x.entry);
            level.zones.push_back(rgnw_Zone(name, 6144 + 6144 * exits++, y, m.rows * 2048 - 6144, 1024));
        }
    // Everything named, in rows of slots between.
    rgnw_PlaceNamed(level, kNames, m.map, m.columns, y, 14336, 4096, m.base + 2);
    // The crystals a bomb frees face along x, so each flies onto open ground.
    for (ObjectPlacement& p : level.objects)
        for (const char* bombed : { "REDCRYSTAL6", "CRYSTAL_BLUE_2", "CRYSTAL_YELLOW_1" })
            if (!std::strcmp(reinterpret_cast<const char*>(p.priv), bombed)) p.rot[1] = 3072;
    AddFixed(level, m);
    cnyw_AddScenes(level, m.map);
    cnyw_AddCreatures(level, m);
    return level;
}

std::vector<RegionArchive> cnyw_Archives()
{
    std::vector<RegionArchive> out;
    for (const CanyonMapInfo& m : kMaps) {
        RegionArchive* a = &rgnw_ArchiveOf(out, m.set);
        LevelDesc level = cnyw_Map(m.map);
        // The canyon's machinery, drawn by code: a box of its size for every model its rows name.
        const struct {
            const char* name;
            i16 half;
        } models[] = {
            { "CM_DOOR", 1536 },      { "CNRAFT", 1536 },      { "CNLEVER", 256 },      { "CNLIGHTRAY", 256 },
            { "CNDCRYSTAL_R", 384 },  { "CNDCRYSTAL_G", 384 }, { "CNDCRYSTAL_B", 384 }, { "CNDCRYSTAL_Y", 384 },
            { "CMLIFT", 1024 },       { "CMLIFT_BIG", 1536 },  { "CMLOG", 512 },        { "CMDRILL", 1024 },
            { "CMVEHICLE", 2048 },    { "CMFENDER", 1024 },    { "CMFAN", 1024 },       { "CMLEVER", 256 },
            { "CMLEVER_WALL", 256 },  { "CMMANAHAHN", 512 },   { "CMSIGN", 384 },       { "CM_KRAN", 1024 },
            { "CM_LORE", 1024 },      { "CM_PLATFORM", 1536 }, { "CM_LAMPE", 256 },     { "CNBABECLOTH", 512 },
            { "CNFELSBIG", 2048 },    { "CNFELSMED", 1024 },   { "CNFELSSMALL", 512 },  { "CNBUSH", 512 },
            { "CNGARDENDOOR", 1024 }, { "CNLENS_R", 256 },     { "CNLENS_G", 256 },     { "CNLENS_B", 256 },
            { "CM_SURFBOARD", 768 },  { "KISTE_DRAG", 1024 },  { "CNBCRYSTAL_R", 256 }, { "CNBCRYSTAL_G", 256 },
            { "CNBCRYSTAL_B", 256 },  { "CNBCRYSTAL_Y", 256 }, { "KRAFTFELD", 2048 }
        };
        for (const auto& md : models) {
            level.rigidModels.push_back(levw_BoxModel(md.half));
            level.modelNames.push_back(md.name);
        }
        // The lens keeper and the force field move: animated boxes with their rows' animations.
        mdw_AddAnimatedBox(level, "LENSEKEEPER", 1024, 3072,
                           { "LKEEPER_SILENT", "LKEEPER_SPEAK", "LKEEPER_KRATZ", "LKEEPER_GIVE" });
        mdw_AddAnimatedBox(level, "KRAFTFELD", 2048, 4096, { "KRAFTFELD" });
        a->levels.push_back({ m.member, std::move(level) });
    }
    return out;
}

// --- pictures, sounds, rules, texts ----------------------------------------------------------

void cnyw_AddPictures(TplDesc& d, std::vector<AnimSetDesc>& sets)
{
    const int texture = int(d.pages8.size());
    d.pages8.push_back(Bytes(TPLW_PAGE8, 255));
    Bytes& page = d.pages8.back();
    auto fill = [&](int x0, int y0, int w, int h, u8 c) {
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++) page[size_t(y * 256 + x)] = c;
    };
    // The horn, the lever to set in, and the crystal holder's blinking star.
    fill(2, 6, 12, 5, 9), fill(12, 2, 3, 12, 9);
    fill(22, 2, 3, 12, 9), fill(18, 12, 12, 3, 0);
    fill(39, 32, 2, 16, 7), fill(32, 39, 16, 2, 7), fill(55, 36, 2, 8, 7), fill(52, 39, 8, 2, 7);
    sets.push_back({ "HORN", { { "HORN", 0, 1, 0 } }, { spw_Frame(texture, 0, 0, 16, 16, 0) } });
    sets.push_back({ "HEBEL", { { "HEBEL", 0, 1, 0 } }, { spw_Frame(texture, 16, 0, 16, 16, 0) } });
    sets.push_back({ "BLINKSTAR",
                     { { "STAR", 0, 2, 0 } },
                     { spw_Frame(texture, 32, 32, 16, 16, 4), spw_Frame(texture, 48, 32, 16, 16, 4) } });
    // Talis, the Old One and the shach's legs: one block figure each, every pose its own frame.
    const struct {
        const char* name;
        u8 colour;
        std::vector<const char*> anims;
    } figures[] = { { "TALIS", 5, { "STAND", "WALK" } },
                    { "TALIS_CM", 5, { "STAND", "WALK", "WINK" } },
                    { "OLDONE_CANYON", 3, { "WALK", "ATTACK" } },
                    { "L_SHACHD", 8, { "WALK", "STAND" } } };
    int u = 64;
    for (const auto& f : figures) {
        fill(u + 4, 64, 8, 32, f.colour);
        AnimSetDesc set{ f.name, {}, {} };
        for (const char* anim : f.anims) {
            set.anims.push_back({ anim, u8(set.frames.size()), 1, u8(set.anims.size()) });
            set.frames.push_back(spw_Frame(texture, u8(u), 64, 16, 32, 0));
        }
        sets.push_back(set);
        u += 16;
    }
    // The engine's black teleport key and war hammer, which the canyon's maps hold.
    rgnw_AddFigures(d, sets, { { "TPORT_SYM", 0, { { "TELEKEYBLK", 1 } } }, { "W_HAMMER", 9, { { "WHAMMER", 1 } } } });
    cnyw_AddCreatureFigures(d, sets);
}

void cnyw_AddTextures(std::vector<SpriteDesc>& meshTextures, std::vector<AnimTexture>& animTextures)
{
    for (const char* name : { "MANALEITUNG4_001", "MANALEITUNG8_001", "MANALEITUNG2_001" }) {
        AnimTexture t = {};
        t.period = 4;
        t.frameCount = 3;
        for (int f = 0; f < 3; f++) t.frames[f] = u16(f * 16);   // u steps along the stone
        meshTextures.push_back({ name, spw_Sprite(1, 67, 1, 32, 32, 0, i8(animTextures.size())) });
        animTextures.push_back(t);
    }
}

void cnyw_AddSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    // The winds that loop on every canyon and mine map.
    for (const char* name : { "CANYON_WIND", "MINE_WIND" }) {
        SoundDesc wind =
            sndw_Sound(name, sndw_Noise(r, 1500, name[0] == 'C' ? 2500 : 1800, name[0] == 'C' ? 501 : 502), r);
        wind.loop = 1;
        wind.priority = 2;
        out.push_back(wind);
    }
    // The machinery: levers, mine doors, the fan's rotor, metal knocks, the crane, the fender's rumble.
    out.push_back(sndw_Sound("SWITCH", sndw_Tone(r, 700, 120, 8000), r));
    out.push_back(sndw_Sound("DOOR", sndw_Noise(r, 600, 6000, 503), r));
    SoundDesc rotor = sndw_Sound("ROTOR", sndw_Tone(r, 90, 800, 7000), r);
    rotor.loop = 1;
    out.push_back(rotor);
    out.push_back(sndw_Sound("METAL1", sndw_Noise(r, 120, 9000, 504), r));
    SoundDesc crane = sndw_Sound("CRANE", sndw_Tone(r, 140, 1000, 6000), r);
    crane.loop = 1;
    out.push_back(crane);
    out.push_back(sndw_Sound("RUMBLE", sndw_Noise(r, 900, 8000, 505), r));
    // The lenses' and quest items' pickup, and the Old One's vanishing.
    out.push_back(sndw_Sound("POTION2", sndw_Tone(r, 1100, 200, 7000), r));
    out.push_back(sndw_Sound("SWOOSH", sndw_Noise(r, 300, 5000, 506), r));
    cnyw_AddDeathBallSounds(out);
    cnyw_AddCreatureSounds(out);
}

Bytes cnyw_Rules()
{
    std::vector<CreatureRule> creatures;
    // The fan's blades: a blow that hurts whoever stands under them as it falls.
    std::vector<AttackRule> attacks = { rulw_Attack("W_FAN", 0x0306, 0x0306, 0) };
    cnyw_AddCreatureRules(creatures, attacks);
    cnyw_AddDeathBallRules(creatures, attacks);
    return rulw_Build(creatures, attacks);
}

DlgEntries cnyw_Texts(const std::string& language)
{
    (void)language;
    DlgEntries texts = {
        { "QH_PFNOTWORK", u"The lift does not move." },
        // The two questions name no follow-up boxes: a follow-up would run the answer's routine again
        // as it closes (the shop opened twice, the machine made twice).
        { "SAVE_HINT", u"Save before you go on?@" },
        { "TORLORE_1TALK", u"Welcome to my stall, stranger." },
        { "TORLORE_SHOPPING", u"Will you buy something?@" },
        { "TORLORE_TRADE", u"Take your pick." },
        { "LONCORE_1TALK", u"The mine has been closed since the storm." },
        { "QH_NEEDCRYSTAL_RED", u"A red crystal would fit here." },
        { "QH_NEEDCRYSTAL_BLUE", u"A blue crystal would fit here." },
        { "QH_NEEDCRYSTAL_GREEN", u"A green crystal would fit here." },
        { "QH_NEEDCRYSTAL_YELLOW", u"A yellow crystal would fit here." },
        { "QH_DOOROPENELSE", u"This door opens from elsewhere." },
        { "QH_NEED_LEVER", u"A lever is missing here." },
        { "QH_NOLEVER", u"The lift has no lever." },
        { "QH_NOPOWER", u"There is no power." },
        { "QH_NOMANA", u"There is no mana in the pipes." },
        { "QH_USELIFT", u"Use the lift." },
        { "QH_PLANTNEEDKEY", u"The plant needs a key." },
        { "ODRICK_NOTALLLENSES", u"I have not got all the lenses yet." },
        { "LKEEPER_SPEAK", u"Bring me a horn and I shall help you." },
        { "!LKEEPER_1TALK", u"I keep the blue lens. Bring me a horn and it is yours." },
        { "!LKEEPER_QHHASHORN", u"A horn! Take the blue lens for it." },
        { "QUESTLOG_LENS", u"Bring the lens keeper a horn." },
        { "LKEEPER_STILLNEED", u"I still need the horn." },
        { "LKEEPER_GIVE", u"Here is the blue lens." },
        { "LKEEPER_QUESTEDONE", u"Go well." },
        { "TALIS_KILLALL", u"Kill the scorpions for me!" },
        { "SCORPION_TASK", u"The scorpions are dead." },
    };
    // Torlore's goods beyond the common ones: their lines in the trader's and the item screens.
    const struct {
        const char* key;
        const char16_t* name;
    } goods[] = { { "HEAL_POTION_B", u"A big healing potion." }, { "MANA_POTION_B", u"A big mana potion." },
                  { "COMBI_POTION", u"A combined potion." },     { "COMBI_POTION_B", u"A big combined potion." },
                  { "ANTIDOTE_POTION", u"An antidote." },        { "ANTIDOTE_FLOWER", u"An antidote flower." },
                  { "POINTCUBE_CON", u"A cube of constitution." } };
    for (const auto& g : goods)
        for (const char* prefix : { "INVDESC_", "INVBUY_", "INVSELL_" })
            texts.push_back({ std::string(prefix) + g.key, g.name });
    cnyw_AddDeathBallTexts(texts);
    cnyw_AddSceneTexts(texts);
    return texts;
}

Bytes cnyw_SpeechPack()
{
    return sndw_BuildSpeechPack({ { "TORLORE_1TALK", sndw_Voice({ 200, 180, 0, 220 }) },
                                  { "LONCORE_1TALK", sndw_Voice({ 160, 180, 150 }) },
                                  { "SAVE_HINT", sndw_Voice({ 240, 220 }) } },
                                SPEECH_KEY_START);
}
