// tools/hive_writer.cpp — the hive's sample maps: flat cave floor of each map's size with its entry
// points; on the hollow (3) and the old hive (5) every fighter in rows before the entry, the bats
// and baby spiders beyond them, two spider emitters, glowworms, webs across the way, a tentacle,
// a vision field far off and a teleport key; and the story's maps: the arrival with Fredo (1), the
// father's room and the riddle doors (2), the bridges (4), the bomb walls (5), the teleporter rings
// (6), the crystal vision (7), the symbol doors (8), the info terminal (9) and the big spider's
// arena (10).
#include "tools/hive_writer.h"

#include <cstdio>
#include <cstring>

#include "audio/speech.h"
#include "foundation/units.h"
#include "render/model.h"
#include "shell/levelblob.h"
#include "tools/model_writer.h"
#include "tools/rules_writer.h"
#include "tools/tpl_writer.h"
#include "tools/wav_writer.h"

static const HiveMapInfo kMaps[] = {
    { 1, "HIVE_1", "THEHIVE", 48, 48 },      { 2, "HIVE_2", "THEHIVE", 104, 84 },
    { 3, "HIVE_3_A", "THEHIVE", 48, 48 },    { 4, "HIVE_3_B", "THEHIVE", 48, 48 },
    { 5, "HIVE_4_A", "THEHIVE2", 48, 48 },   { 6, "HIVE_4_B", "THEHIVE2", 48, 48 },
    { 7, "HIVE_5_A", "THEHIVE2", 48, 48 },   { 8, "HIVE_5_B", "THEHIVE2", 48, 48 },
    { 9, "HIVE_6_A", "THEHIVE2", 48, 48 },   { 10, "HIVE_6_B", "THEHIVE2", 72, 48 },
};

const HiveMapInfo* hivw_MapInfo(int map)
{
    for (const HiveMapInfo& m : kMaps)
        if (m.map == map) return &m;
    return nullptr;
}

constexpr int GROUND_BASE = 2;
constexpr i32 GROUND = GROUND_BASE * 512;
constexpr i32 FLOOR = GROUND + 128;   // the flat cells' height, where the hero and the crates stand
constexpr i32 DEPTH = 48 * 2048;

// Places count from the far wall, where the entries are: the hero looks from there into the map.
static i32 FromFar(i32 z) { return DEPTH - z; }

static CreaturePlacement Creature(const char* key, const char* anim, i32 x, i32 z)
{
    return levw_Creature(key, anim, x, GROUND, FromFar(z), 0);
}

static ObjectPlacement Object(const char* key, const char* name, i32 x, i32 z, u16 yaw = 0)
{
    ObjectPlacement p = rgnw_Object(key, 0, name, x, GROUND, FromFar(z));
    p.rot[1] = yaw;
    return p;
}

// The fighters stand in two rows ahead of the entry, the harmless ones farther; the emitters and
// glowworms to the east within the entry's active range, the webs across the way to the west, the
// field at the far end out of the hero's reach.
static void AddHive(LevelDesc& level, int map)
{
    const char* const fighters[] = { "V_ARCHER", "H_FLYBUG", "H_SPIDER2", "H_SPIDER",
                                     "H_SKULLGHOST", "H_CIRCLAR", "H_SKELETON" };
    int i = 0;
    for (const char* key : fighters) {
        level.creatures.push_back(Creature(key, "WALK", 8192 + 3072 * (i % 4), 24576 + 3072 * (i / 4)));
        i++;
    }
    // An archer that stands where it is placed and shoots from there.
    level.creatures.push_back(Creature("V_ARCHER", "DONTMOVE", 20480, 30720));
    for (int k = 0; k < 2; k++) {
        level.creatures.push_back(Creature("H_BAT", "FLY", 12288 + 6144 * k, 53248));
        level.creatures.push_back(Creature("H_BABYSPIDER", "WALK", 15360 + 6144 * k, 53248));
    }
    for (int k = 0; k < 2; k++) {
        CreaturePlacement e = Creature("H_EMITTER", nullptr, 20480 + 6144 * k, 16384);
        e.flags |= plc_MESH | plc_MESHCREATURE;
        level.creatures.push_back(e);
    }
    for (int k = 0; k < 4; k++) level.creatures.push_back(Creature("H_GLOWWORM", "WALK", 22528 + 2048 * k, 8192));
    const char* const webs[] = { "H_SPIDERWEB", "H_SPIDERWEB2", "H_SPIDERWEB3", "H_SPIDERWEBS" };
    for (int k = 0; k < 4; k++) {
        char name[16];
        std::snprintf(name, sizeof name, "WEB%d", k + 1);
        level.objects.push_back(Object(webs[k], name, 4096, 12288 + 8192 * k));
    }
    level.objects.push_back(Object("H_TRAP_TENTACLE", "TENTACLE", 24576, 12288));
    level.objects.push_back(Object("H_VISION_FX", "VISIONFIELD", 49152, 86016));
    level.objects.push_back(Object("TPORT_SYM", "TELEKEY", 4096, 49152));
    level.objects.push_back(Object("H_INFOTERM", "INFOTERM", 20480, 8192));
    level.objects.push_back(Object("H_LEVER", "LEVER", 28672, 6144));
    level.objects.push_back(Object(map == 3 ? "H_STALAGMIT2" : "H_STALAGMIT3", "STADOOR", 61440, 40960));
    level.objects.push_back(Object("H_DOOR", "PLASMADOOR", 61440, 49152));
}

// --- the story's maps ------------------------------------------------------------------------

// In rows from the entries into the map; the father's room of map 2 has places of its own.
static const RegionNamed kStory[] = {
    // Map 1: the arrival, and the Shach who asks a favour.
    { 1, CREATURE, "SHACH_FREDO", "H_SHACH" },
    // Map 2: the riddle doors by the entry.
    { 2, OBJECT, "SWITCHRIDDLE1", "H_SWITCH1" },
    { 2, DOOR, "DOORRIDDLE1", "H_STALAGMIT2" },
    { 2, OBJECT, "SWITCHRIDDLE2", "H_SWITCH2" },
    { 2, DOOR, "DOORRIDDLE2", "H_STALAGMIT2" },
    // Map 4: the bridge switches and the zone that raises the bridges behind the hero.
    { 4, OBJECT, "BSWITCH1", "H_SWITCH1" },
    { 4, OBJECT, "BSWITCH2", "H_SWITCH1" },
    { 4, OBJECT, "BSWITCH3", "H_SWITCH2" },
    { 4, OBJECT, "BSWITCH4", "H_SWITCH3" },
    { 4, OBJECT, "BSWITCH5", "H_SWITCH3" },
    { 4, BIG_ZONE, "W_RESPAWN1", nullptr },
    // Map 5: two walls a bomb blows away.
    { 5, ZONE, "BDX_BWALL1", nullptr },
    { 5, PATCH, "BWALL1", nullptr },
    { 5, ZONE, "BDX_BWALL2", nullptr },
    { 5, PATCH, "BWALL2", nullptr },
    // Map 6: the four rings, each with its socket, signs and key.
    { 6, OBJECT, "RING_A", "PLANT_RING" },
    { 6, ZONE, "E_RS_A", nullptr },
    { 6, HIDDEN, "RS_A", "PLANT_KEY_BLK" },
    { 6, OBJECT, "TELEKEYBLK", "TELEKEYBLK" },
    { 6, OBJECT, "RING_B", "PLANT_RING" },
    { 6, ZONE, "E_RS_B", nullptr },
    { 6, HIDDEN, "RS_B", "PLANT_KEY_RED" },
    { 6, OBJECT, "TELEKEYRED", "TELEKEYRED" },
    { 6, OBJECT, "RING_C", "PLANT_RING" },
    { 6, ZONE, "E_RS_C", nullptr },
    { 6, HIDDEN, "RS_C", "PLANT_KEY_BLU" },
    { 6, OBJECT, "TELEKEYBLU", "TELEKEYBLU" },
    { 6, OBJECT, "RING_D", "PLANT_RING" },
    { 6, ZONE, "E_RS_D", nullptr },
    { 6, HIDDEN, "RS_D", "PLANT_KEY_GRE" },
    { 6, OBJECT, "TELEKEYGRE", "TELEKEYGRE" },
    // Map 7: the switch that turns the crystal off, the field and the green crystal behind it.
    { 7, ZONE, "ED_CRYSTALOFF", nullptr },
    { 7, DOOR, "L_CRYSTALOFF", "H_DOOR" },
    { 7, OBJECT, "VISIONFX", "H_VISION_FX" },
    { 7, OBJECT, "CRYSTAL GREEN", "CRYSTAL_GREEN" },
    // Map 8: the counter's zones and the three doors the symbols open.
    { 8, ZONE, "W_STARTCOUNTER", nullptr },
    { 8, DOOR, "DOORNORTH", "H_STALAGMIT3" },
    { 8, DOOR, "DOOREAST", "H_STALAGMIT3" },
    { 8, DOOR, "DOORSOUTH", "H_STALAGMIT3" },
    { 8, ZONE, "W_STOPCOUNTER", nullptr },
    // Map 9: the terminal, the jump back to the entry and the zones that open two doors.
    { 9, OBJECT, "INFOTERM1", "H_INFOTERM" },
    { 9, ZONE, "E_INFOTERM", nullptr },
    { 9, ZONE, "EA_O_TUER4", nullptr },
    { 9, DOOR, "O_TUER4", "H_DOOR" },
    { 9, ZONE, "EA_O_TUER5", nullptr },
    { 9, DOOR, "O_TUER5", "H_DOOR" },
    { 9, ZONE, "WJI_2_180", nullptr },
};

// A bridge control and its two segments, numbered 2n - 1 and 2n, in a line along x.
static void AddBridge(LevelDesc& level, int n, i32 x, i32 z)
{
    char name[24];
    std::snprintf(name, sizeof name, "BRIDGE%d", n);
    ObjectPlacement c = rgnw_Object("H_BRIDGE_CTRL", pkd_BRIDGE, name, x, GROUND, z);
    c.params[6] = u8(2 * n - 1), c.params[7] = u8(2 * n);
    level.objects.push_back(c);
    for (int k = 0; k < 2; k++) {
        ObjectPlacement s = rgnw_Object("H_BRIDGE_SEG", pkd_BRIDGE, nullptr, x + 2048 * (k + 1), GROUND, z);
        s.params[4] = u8(2 * n - 1 + k);
        level.objects.push_back(s);
    }
}

static void AddBridges(LevelDesc& level, int count, i32 z)
{
    for (int n = 1; n <= count; n++) AddBridge(level, n, 8192 * n - 4096, z);
}

// Two teleporter fields a ring switches on, partners by their id.
static void AddRingFields(LevelDesc& level)
{
    const char rings[4] = { 'A', 'B', 'C', 'D' };
    for (int r = 0; r < 4; r++)
        for (int k = 0; k < 2; k++) {
            char name[32];
            std::snprintf(name, sizeof name, "TELEPORTER FIELD %c%d S%d", rings[r], k + 1, 10 + r);
            ObjectPlacement f =
                rgnw_Object("TPFIELD", pkd_TELEPORTER, name, 8192 + 16384 * k, GROUND, FromFar(32768 + 6144 * r));
            f.params[0] = u8(10 + r);
            level.objects.push_back(f);
        }
}

// The nine symbols in a square, each on a cell's middle with its crate two cells east on the floor
// (a crate stands on the middle of the cell it is placed at the corner of), ready to be pushed on.
static void AddSymbols(LevelDesc& level)
{
    for (int n = 1; n <= 9; n++) {
        const i32 x = 16384 + 1024 + 8192 * ((n - 1) % 3), z = FromFar(36864 + 8192 * ((n - 1) / 3)) + 1024;
        char name[24];
        std::snprintf(name, sizeof name, "SYMBOL_%d", n);
        level.zones.push_back(rgnw_Zone(name, x, GROUND, z, 1024));
        level.objects.push_back(levw_CellCrate(level, "CRATE_DRAG", x + 4096 - 1024, FLOOR, z - 1024, nullptr));
        level.objectCells.back().height = i16((FLOOR + 1536) / 64);
    }
}

// The father's room: he waits in it, the hero is noticed on the way in, his long talk starts
// further in, and the bomb wall lies at its west end.
static void AddFatherRoom(LevelDesc& level, u16 columns)
{
    CreaturePlacement father = levw_Creature("S_DADY", "STAND", 190464, GROUND, 165888, 0);
    std::snprintf(reinterpret_cast<char*>(father.priv), sizeof father.priv, "%s", "HIVE_FATHER");
    level.creatures.push_back(father);
    level.zones.push_back(rgnw_Zone("WD_NOTICEFATHER", 188416, GROUND, 145408, 2048));
    level.zones.push_back(rgnw_Zone("WD_STARTAUTOSEQ", 188416, GROUND, 157696, 1024));
    level.zones.push_back(rgnw_Zone("_HILIGHTBWALL", 180224, GROUND, 162816, 2048));
    level.zones.push_back(rgnw_Zone("BDX_BWALL_1", 180224, GROUND, 162816, 2048));
    for (const char* wall : { "BWALL_1", "BWALL_VATER" }) {
        const u32 cell = u32((162816 / 2048) * columns + 180224 / 2048);
        level.patches.push_back({ wall, { cell * 2, levw_CellWord(GROUND_BASE, 0, 1, 4) } });
    }
}

// A door the scripts show: its camera view (frames, heading in degrees) follows its name.
static void WithView(LevelDesc& level, const char* name, const char* view)
{
    for (ObjectPlacement& o : level.objects) {
        char* priv = reinterpret_cast<char*>(o.priv);
        if (std::strncmp(priv, name, sizeof o.priv)) continue;
        const size_t at = std::strlen(name) + 1;
        std::snprintf(priv + at, sizeof o.priv - at, "%s", view);
    }
}

static void AddStory(LevelDesc& level, const HiveMapInfo& m)
{
    if (m.map == 2) {
        // The riddle row beside the entries, which stand in the east by the father's room.
        const size_t first = level.objects.size();
        rgnw_PlaceNamed(level, kStory, m.map, m.columns, GROUND, 139264, 4096, GROUND_BASE + 2);
        for (size_t i = first; i < level.objects.size(); i++) level.objects[i].pos[0] += 172032;
        AddFatherRoom(level, m.columns);
        for (const char* door : { "DOORRIDDLE1", "DOORRIDDLE2" }) WithView(level, door, "40,180");
        return;
    }
    rgnw_PlaceNamed(level, kStory, m.map, m.columns, GROUND, FromFar(16384), -4096, GROUND_BASE + 2);
    if (m.map == 4) AddBridges(level, 7, FromFar(28672));
    if (m.map == 6) AddRingFields(level);
    if (m.map == 7) AddBridges(level, 2, FromFar(28672));
    if (m.map == 8) {
        for (const char* door : { "DOORNORTH", "DOOREAST", "DOORSOUTH" }) WithView(level, door, "50,180");
        // The east door stands open until the symbols' first watch.
        for (ObjectPlacement& o : level.objects)
            if (!std::strcmp(reinterpret_cast<const char*>(o.priv), "DOOREAST")) o.params[2] = 5;
        AddSymbols(level);
        AddBridges(level, 2, FromFar(69632));
        // A teleport key past the symbols, on the way to the spider's arena.
        level.objects.push_back(Object("TPORT_SYM", "TELEKEY", 40960, 61440));
    }
}

// --- the big spider's arena (map 10) ---------------------------------------------------------

// The arena's floor at height 0 fills the fight area; ledges at 4096 lie beyond it east and west,
// each reached by a ramp along z 49152. The hero comes in from the east ledge through "SPIDERDOOR";
// the way out climbs the west ramp past "EXIT_FAIRY".
constexpr int ARENA_X0 = 22, ARENA_X1 = 54, ARENA_Z0 = 10, ARENA_Z1 = 42;   // floor cells
constexpr int RAMP_Z0 = 23, RAMP_Z1 = 25;
constexpr int LEDGE_BASE = 8;   // 4096: the spider's high ground

static void SetCellBase(LevelDesc& level, u16 columns, int x, int z, int base)
{
    const size_t at = 2 * (size_t(z) * columns + size_t(x));
    level.grid[at] = levw_CellWord(base, 0, 1, 4);
    level.grid[at + 1] = levw_CellWord(base, 0, 1, 0) | (level.grid[at + 1] & 0xF);
}

static int ArenaBase(int x, int z)
{
    if (x >= ARENA_X0 && x <= ARENA_X1 && z >= ARENA_Z0 && z <= ARENA_Z1) return 0;
    if (z < RAMP_Z0 || z > RAMP_Z1) return LEDGE_BASE;
    if (x < ARENA_X0 && x >= ARENA_X0 - LEDGE_BASE) return ARENA_X0 - x;
    if (x > ARENA_X1 && x <= ARENA_X1 + LEDGE_BASE) return x - ARENA_X1;
    return LEDGE_BASE;
}

static i32 ArenaY(i32 x, i32 z) { return ArenaBase(x / 2048, z / 2048) * 512; }

static void AddSpiderArena(LevelDesc& level, const HiveMapInfo& m)
{
    for (int z = 0; z < m.rows; z++)
        for (int x = 0; x < m.columns; x++) SetCellBase(level, m.columns, x, z, ArenaBase(x, z));
    rgnw_AddEntries(level, 4, 129024, ArenaY(129024, 40960), 40960);
    // The dummy hangs over the spawn point until the prelude lets it drop.
    CreaturePlacement dummy = levw_Creature("BIGSPIDER", "STAND", 69632, 0, 55296, 0);
    std::snprintf(reinterpret_cast<char*>(dummy.priv), sizeof dummy.priv, "%s", "BIGSPIDER");
    level.creatures.push_back(dummy);
    const struct {
        const char* name;
        const char* key;
        i32 x;
    } doors[] = { { "SPIDERDOOR", "H_STALAGMIT4", 120832 }, { "EXIT_FAIRY", "H_STALAGMIT4", 40960 } };
    for (const auto& d : doors) {
        ObjectPlacement p = rgnw_Object(d.key, pkd_DOOR, d.name, d.x, ArenaY(d.x, 49152), 49152);
        p.params[1] = 0;   // opened by the scripts alone
        p.rot[1] = 1024;
        level.objects.push_back(p);
    }
    WithView(level, "SPIDERDOOR", "50,270");
    WithView(level, "EXIT_FAIRY", "50,90");
    level.zones.push_back(rgnw_Zone("WD_PRELUDE", 110592, 0, 49152, 2048));
    level.zones.push_back(rgnw_Zone("WD_EXITASQ", 34816, ArenaY(34816, 49152), 49152, 2048));
}

// The spider's model: a box body with eight animations, nine leg parts and a thread part on top,
// and its web thread "NETZ".
static void AddSpiderModels(LevelDesc& level)
{
    mdw_AddAnimatedBoxFrames(level, "BIGSPIDER", 1843, 4096,
                             { { "BIGSPIDER_STAND", 2, 512 },
                               { "BIGSPIDER_WALK", 4, 512 },
                               { "BIGSPIDER_ROTATE", 4, 512 },
                               { "BIGSPIDER_ATTACK", 4, 512 },
                               { "BIGSPIDER_DIE", 6, 512 },
                               { "BIGSPIDER_PUMP", 8, 512 },
                               { "BIGSPIDER_JUMP", 8, 512 },
                               { "BIGSPIDER_GLORY", 6, 512 } });
    ModelAnimSetDesc& set = level.animSets.back();
    for (ModelAnimDesc& a : set.anims)
        if (a.name == "BIGSPIDER_DIE") a.next = MODEL_ANIM_STOP;   // the death ends in the removal
    // The legs reach out past the body, the first straight ahead (local -z), so a bite reaches a hero
    // who stands at the body's edge.
    for (int leg = 0; leg < 9; leg++) {
        const i32 angle = 2048 + leg * 4096 / 9;
        set.points.push_back({ i16(ang_Sin(angle) * 4608 / 4096), 0, i16(ang_Cos(angle) * 4608 / 4096),
                               u16(leg % 2 ? 0x2 : 0x1) });
    }
    set.points.push_back({ 0, 4096, 0, 0x4 });
    level.rigidModels.push_back(levw_BoxModel(512));
    level.modelNames.push_back("NETZ");
}

// The story's way through the hive: the arrival (1), the father (2), the symbol doors (8) and the
// spider (10), each map's exit zone leading to the next one's first entry.
static void AddPathExit(LevelDesc& level, int map)
{
    const struct {
        int from, to;
        i32 x, z;
    } exits[] = { { 1, 2, 32768, FromFar(16384) }, { 2, 8, 204800, 135168 }, { 8, 10, 40960, FromFar(77824) } };
    for (const auto& e : exits) {
        if (e.from != map) continue;
        char name[24];
        std::snprintf(name, sizeof name, "WJ_3_%d_0_0", e.to);
        level.zones.push_back(rgnw_Zone(name, e.x, GROUND, e.z, 1024));
    }
}

LevelDesc hivw_Map(int map)
{
    const HiveMapInfo* m = hivw_MapInfo(map);
    if (!m) return {};
    LevelDesc level = rgnw_FlatMap(m->columns, m->rows, GROUND_BASE);
    if (map == 10) {
        AddSpiderArena(level, *m);
        return level;
    }
    AddPathExit(level, map);
    if (map == 2)
        rgnw_AddEntries(level, 4, 180224, GROUND, 135168);
    else
        rgnw_AddEntries(level, 4, 8192, GROUND, FromFar(10240));
    if (map == 3 || map == 5) AddHive(level, map);
    AddStory(level, *m);
    return level;
}

// The hive's models, drawn by code: boxes of their sizes; the emitter pumps over six key frames,
// the webs and the tentacle move, the stalagmite doors open and close.
static void AddModels(LevelDesc& level)
{
    const struct {
        const char* name;
        i16 half;
    } models[] = { { "OO_DOOR", 1536 },        { "HLEVER", 256 },           { "HINFOTERM", 768 },
                   { "HSTTRAP_1", 512 },       { "HSTTRAP_2", 512 },        { "HSTTRAP_3", 512 },
                   { "SPIDER2_MISSILE", 256 }, { "SPIDER2_MISSILE2", 512 }, { "EMITTER_DIE", 1024 },
                   { "HSWITCH_1", 256 },       { "HSWITCH_2", 256 },        { "HSWITCH_3", 256 },
                   { "HIVEBRIDGE", 512 },      { "OLDONESBRIDGE2", 1024 },  { "PLANT_RING", 1536 },
                   { "PLANT_KEY_BLK", 256 },   { "PLANT_KEY_RED", 256 },    { "PLANT_KEY_BLU", 256 },
                   { "PLANT_KEY_GRE", 256 } };
    // The plasma doors glow on their own texture; an open one blanks its colour and vanishes.
    const u16 plasma = u16(level.textureNames.size());
    level.textureNames.push_back("HIVE_PLASMA");
    for (const auto& md : models) {
        const bool door = !std::strcmp(md.name, "OO_DOOR");
        level.rigidModels.push_back(door ? mdw_GlowBox(md.half, 0, 2 * md.half, plasma) : levw_BoxModel(md.half));
        level.modelNames.push_back(md.name);
    }
    mdw_AddAnimatedBoxFrames(level, "EMITTER", 1024, 2048,
                             { { "EMITTERIDLE", 2, 256 }, { "EMITTERSTAND", 2, 256 }, { "EMITTERPUMP", 6, 128 } });
    for (const char* web : { "SPIDERWEB", "SPIDERWEB2", "SPIDERWEB3", "SPIDERWEBS" }) {
        char idle[32], slash[32];
        std::snprintf(idle, sizeof idle, "%s_IDLE", web);
        std::snprintf(slash, sizeof slash, "%s_SLASH", web);
        mdw_AddAnimatedBoxFrames(level, web, 2048, 4096, { { idle, 2, 256 }, { slash, 3, 128 } });
    }
    mdw_AddAnimatedBoxFrames(level, "TENTACLE", 512, 4096,
                             { { "TENTACLE_IDLE", 2, 256 }, { "TENTACLE_ATTACK", 4, 128 } });
    for (const char* door : { "STADOOR2", "STADOOR3", "STADOOR4" }) {
        char open[32], close[32];
        std::snprintf(open, sizeof open, "%sOPEN", door);
        std::snprintf(close, sizeof close, "%sCLOSE", door);
        mdw_AddAnimatedBoxFrames(level, door, 1536, 4096, { { open, 3, 256 }, { close, 3, 256 } });
    }
}

std::vector<RegionArchive> hivw_Archives()
{
    std::vector<RegionArchive> out;
    for (const char* set : { "THEHIVE", "THEHIVE2" }) rgnw_ArchiveOf(out, set);
    for (const HiveMapInfo& m : kMaps) {
        LevelDesc level = hivw_Map(m.map);
        AddModels(level);
        if (m.map == 10) AddSpiderModels(level);
        rgnw_ArchiveOf(out, m.set).levels.push_back({ m.member, std::move(level) });
    }
    return out;
}

// --- pictures, sounds, rules, texts ----------------------------------------------------------

void hivw_AddTextures(std::vector<SpriteDesc>& meshTextures, std::vector<AnimTexture>&)
{
    meshTextures.push_back({ "HIVE_PLASMA", spw_Sprite(1, 192, 176, 32, 16) });   // the green lightning's texels
}

void hivw_AddPictures(TplDesc& set, std::vector<AnimSetDesc>& sets)
{
    const size_t first = sets.size();
    // Strikes fall on frame 2 and a circlar steps over four frames; each strike goes back to the move.
    rgnw_AddFigures(set, sets,
                    {
                        { "BAT", 1, { { "FLY", 2 } } },
                        { "SPIDER", 3, { { "WALK", 2 }, { "ATTACK", 4 }, { "HIT", 2 } } },
                        { "SKULLGHOST", 11, { { "FLY", 2 }, { "ATTACK", 4 }, { "HIT", 2 } } },
                        { "CIRCLAR", 9, { { "WALK", 4 }, { "ROLL", 4 }, { "HIT", 4 } } },
                        { "SKELETON2", 10, { { "WALK", 2 }, { "ATTACK", 4 }, { "HIT", 2 }, { "DEFENSE", 4 } } },
                        { "BABYSPIDER", 3, { { "WALK", 2 } } },
                        { "GLOWWORM", 6, { { "WALK", 6 } } },
                        { "SPIDER2", 5, { { "WALK", 2 }, { "ATTACK", 4 }, { "HIT", 2 } } },
                        { "FLYBUG", 7, { { "WALK", 2 }, { "ATTACK", 4 }, { "HIT", 2 }, { "FLY", 2 } } },
                        { "ARCHER", 8, { { "WALK", 2 }, { "ATTACK", 4 }, { "HIT", 2 }, { "FLY", 2 } } },
                        { "TPORT_SYM",
                          4,
                          { { "TELEKEY", 1 },
                            { "TELEKEYBLK", 1 },
                            { "TELEKEYRED", 1 },
                            { "TELEKEYBLU", 1 },
                            { "TELEKEYGRE", 1 } } },
                    });
    for (size_t s = first; s < sets.size(); s++)
        for (AnimDesc& a : sets[s].anims)
            if (a.name == "ATTACK" || a.name == "ROLL" || a.name == "HIT") a.next = 0;
}

// The big spider's voice: a low walk, its bite, hurt and death cries, the taunt, the climb and the young.
static void AddSpiderSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    u32 seed = 901;
    out.push_back(sndw_Sound("BSPIDER_WALK", sndw_Tone(r, 70, 400, 4000), r));
    out.push_back(sndw_Sound("BSPIDER_ATTACK", sndw_Noise(r, 300, 9000, seed++), r));
    out.push_back(sndw_Sound("BSPIDER_HIT", sndw_Noise(r, 250, 7000, seed++), r));
    out.push_back(sndw_Sound("BSPIDER_DEAD", sndw_Tone(r, 90, 1200, 8000), r));
    out.push_back(sndw_Sound("BSPIDER_GLORY", sndw_Tone(r, 160, 900, 7000), r));
    out.push_back(sndw_Sound("BSPIDER_UP", sndw_Tone(r, 300, 500, 5000), r));
    out.push_back(sndw_Sound("BSPIDER_SPIDERS", sndw_Noise(r, 400, 5000, seed++), r));
}

void hivw_AddSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    u32 seed = 801;
    out.push_back(sndw_Sound("CIRCLAR_WALK", sndw_Tone(r, 220, 150, 3000), r));
    out.push_back(sndw_Sound("CIRCLAR_ATTACK", sndw_Noise(r, 500, 5000, seed++), r));
    out.push_back(sndw_Sound("CIRCLAR_ATTACK2", sndw_Noise(r, 400, 6000, seed++), r));
    out.push_back(sndw_Sound("BOXMOVE", sndw_Noise(r, 300, 4000, seed++), r));
    out.push_back(sndw_Sound("SPARK", sndw_Noise(r, 200, 9000, seed++), r));
    out.push_back(sndw_Sound("ELECTRIC", sndw_Noise(r, 600, 5000, seed++), r));
    out.push_back(sndw_Sound("PLASMA", sndw_Tone(r, 110, 700, 5000), r));
    out.push_back(sndw_Sound("HIVE_DOOR", sndw_Noise(r, 800, 5000, seed++), r));
    out.push_back(sndw_Sound("BSPIDER_JUMP", sndw_Noise(r, 500, 8000, seed++), r));
    AddSpiderSounds(out);
    int hz = 200;
    for (const char* f : { "SPIDER", "SKULLGHOST", "SKELETON2", "SPIDER2", "FLYBUG", "ARCHER", "BAT" }) {
        char name[32];
        std::snprintf(name, sizeof name, "%s_ATTACK", f);
        out.push_back(sndw_Sound(name, sndw_Noise(r, 200, 6000, u32(hz)), r));
        std::snprintf(name, sizeof name, "%s_WALK", f);
        out.push_back(sndw_Sound(name, sndw_Tone(r, hz, 150, 3000), r));
        hz += 40;
    }
}

// The big spider: a fixed 400 hit points, so both harder schedules come; its leg boxes' four attacks.
static void AddSpiderRules(std::vector<CreatureRule>& creatures, std::vector<AttackRule>& attacks)
{
    CreatureRule spider = rulw_Creature("H_EB_BIGSPIDER", 8, 2u << 16 | 400, 2000);
    spider.dropChance = 0;
    for (u8& share : spider.resist) share = 100;   // every kind of blow bites in full
    creatures.push_back(spider);
    for (const char* a : { "W_EB_MELEE", "W_EB_GLORY", "W_EB_ATTACK", "W_EB_WALK" })
        attacks.push_back(rulw_Attack(a, 0x0102, 0x0102, 0));   // a scratch or two: the hero can stand a fight
}

Bytes hivw_Rules()
{
    std::vector<CreatureRule> creatures;
    for (const char* key : { "H_BAT", "H_SPIDER", "H_SKULLGHOST", "H_CIRCLAR", "H_SKELETON", "H_EMITTER",
                             "H_BABYSPIDER", "H_GLOWWORM", "H_SPIDER2", "H_FLYBUG", "V_ARCHER" }) {
        CreatureRule r = rulw_Creature(key, 2, 0x0308, 20);   // 8 + 3 hit points
        r.walkSpeed = 120;
        r.courage = 220;   // they stand and fight
        r.groupCourage = 20;
        r.sightRange = 10;
        r.attackRange = 3;
        r.idleChance = 0;
        r.thinkTime = 480;   // the emitters pump once a second
        for (u8& share : r.resist) share = 100;   // a blow bites in full: without it none would hurt them
        creatures.push_back(r);
    }
    std::vector<AttackRule> attacks;
    for (const char* a : { "W_ARCHER", "W_FLYBUG", "W_SPIDER", "W_SKULLGHOST", "W_CIRCLAR", "W_SKELETON2",
                           "W_STALAGMIT", "W_TENTACLE", "W_LIGHTNING" })
        attacks.push_back(rulw_Attack(a, 0x0104, 0x0104, 0));
    AddSpiderRules(creatures, attacks);
    return rulw_Build(creatures, attacks);
}

DlgEntries hivw_Texts(const std::string& language)
{
    (void)language;
    return {
        { "HIVE_WELCOME", u"The hive." },
        { "ODRICK_FOUNDSTONE", u"A teleport stone. Odrick will want it." },
        { "!QH_STARTHIVE", u"The cork is gone... and the way back with it." },
        { "QUESTLOG_FATHER", u"Find father in the hive." },
        { "QUESTLOG_EXITHIVE", u"Find the way out of the hive." },
        { "ASQ1_HELLOSON", u"Odrick? Is that you, son?" },
        { "ASQ1_QHHELLO", u"Father!" },
        { "ASQ1_SOMEBODYTHERE", u"Is somebody there with you?" },
        { "ASQ1_QHYES", u"No, only me." },
        { "ASQ1_COMEOVER", u"Then come over here, quickly." },
        { "!ASQ2_FATHER1TALK", u"You found me. I knew you would." },
        { "ASQ2_ODRICK1TALK", u"What is this place?" },
        { "!ASQ2_FATHERINFOTALK1", u"An old hive, older than the town." },
        { "!ASQ2_ODRICKINFOTALK1", u"And the spiders?" },
        { "!ASQ2_FATHER2TALK", u"They keep the way out." },
        { "ASQ2_ODRICKINFOTALK2", u"Then we fight our way through." },
        { "!ASQ2_FATHERINFOTALK2", u"Not through them. Through the wall." },
        { "ASQ2_ODRICK2TALK", u"Which wall?" },
        { "ASQ2_FATHER3TALK", u"Watch." },
        { "ASQ2_ODRICK3TALK", u"I am watching." },
        { "!ASQ2_FATHER4TALK", u"Stand back now." },
        { "ASQ2_ODRICK4TALK", u"Back it is." },
        { "ASQ2_FATHER4ATALK", u"This wall. A bomb will open it." },
        { "ASQ2_ODRICKINFOTALK3", u"That was loud." },
        { "!ASQ2_FATHER5TALK", u"Go on ahead. I will follow." },
        { "ASQ2_ODRICK5TALK", u"Take care, father." },
        { "!ODRICK_POSTVISION", u"What did I just see?" },
        { "ODRICK_SPIDERDEAD", u"It is over. The way is open." },
        { "SAVE_HINT", u"Save before you go on?@SAVE_HINT_YES SAVE_HINT_NO" },
        { "SAVE_HINT_YES", u"Yes" },
        { "SAVE_HINT_NO", u"No" },
        { "TPLANT_UPANDRUNNING", u"The ring is already running." },
        { "TPLANT_NEEDKEY", u"A key stone belongs in here." },
        { "TEST", u"The terminal hums and shows old signs." },
        { "!FREDO_1TALK", u"A stranger! Help me out of here and I will not forget it." },
        { "FREDO_SHORTPASS", u"You again. Thank you, friend." },
        { "FREDO_QUESTDONE", u"Go well, friend." },
    };
}

Bytes hivw_SpeechPack()
{
    return sndw_BuildSpeechPack({ { "ODRICK_FOUNDSTONE", sndw_Voice({ 150, 130, 170 }) },
                                  { "ASQ1_HELLOSON", sndw_Voice({ 130, 150, 120 }) },
                                  { "SAVE_HINT", sndw_Voice({ 240, 220 }) } },
                                SPEECH_KEY_START);
}

std::string hivw_MusicList() { return "- the big spider's prelude in the hive -\r\njspider_prelude 101\r\n"; }

std::vector<DataFile> hivw_Tracks()
{
    const u32 r = 11025;
    Bytes data;
    for (i16 v : sndw_Melody(r, { 110, 117, 110, 104, 0, 98, 104, 110 }, 400, 7000)) bw_U16(data, u16(v));
    return { { "MUS/JSPIDER_PRELUDE.WAV", wavw_BuildPcm(1, r, 16, data) } };
}
