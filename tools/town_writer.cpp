// tools/town_writer.cpp — the starting town's sample maps and the pictures of its people and animals.
#include "tools/town_writer.h"

#include <cstdio>

#include "tools/tpl_writer.h"

static CreaturePlacement Person(const char* key, const char* name, i32 x, i32 z, u8 group, u32 flags = 0)
{
    CreaturePlacement p = levw_Creature(key, "STAND", x, 0, z, group);
    std::snprintf(reinterpret_cast<char*>(p.priv), sizeof p.priv, "%s", name);
    p.flags = flags;
    return p;
}

static ObjectPlacement Named(const char* key, int kind, const char* name, i32 x, i32 y, i32 z, u8 group, u32 flags = 0)
{
    ObjectPlacement p = levw_Object(key, kind, x, y, z, group);
    std::snprintf(reinterpret_cast<char*>(p.priv), sizeof p.priv, "%s", name);
    p.flags |= flags;
    return p;
}

static ObjectPlacement Entry(int index, i32 x, i32 z, int heading)
{
    ObjectPlacement e = levw_Object("ENTRY", pkd_ENTRY, x, 0, z, 0);
    e.params[0] = u8(index);
    if (heading >= 0) e.params[1] = 1, e.params[2] = u8(heading & 255), e.params[3] = u8(heading >> 8);
    return e;
}

static TriggerZone Box(const char* name, i32 x, i32 z, i32 w, i32 d)
{
    const i32 min[3] = { x, -4096, z }, max[3] = { x + w, 8192, z + d };
    return levw_Zone(name, min, max);
}

// A zone of the given size round a point.
static TriggerZone Around(const char* name, i32 x, i32 z, i32 half)
{
    return Box(name, x - half, z - half, 2 * half, 2 * half);
}

// The models of the town's object rows, boxes of their size.
static void AddTownModels(LevelDesc& level)
{
    const struct {
        const char* name;
        i16 half;
    } models[] = { { "D_DOOR", 1024 }, { "DTORCH", 256 }, { "DELEVATOR", 1024 }, { "D_NOTE", 256 } };
    for (const auto& m : models) {
        level.rigidModels.push_back(levw_BoxModel(m.half));
        level.modelNames.push_back(m.name);
    }
}

// The square's houses: where each door stands and the zone that opens it, and the entry each
// house's exit brings the hero back to (facing away from the door). The north row's doors face
// south (+z), the south row's north; the uncle's door faces west.
static const struct {
    int map;
    const char* zone;
    i32 x, z;
    int exitEntry;
    i32 exitX, exitZ;
    int exitYaw;   // degrees, as the exit zone's travel takes them
} kHouses[] = {
    { 3, "E_HAUS2ENTER", 40960, 30720, 3, 40960, 34816, 180 },
    { 5, "E_MOTHERENTER", 51200, 30720, 8, 51200, 34816, 180 },
    { 4, "E_HAUS3ENTER", 61440, 30720, 5, 61440, 34816, 180 },
    { 13, "E_DANNYENTER", 71680, 30720, 9, 71680, 34816, 180 },
    { 8, "EJ_1_8_0_270", 81920, 30720, 6, 81920, 34816, 180 },
    { 9, "E_LIBRARYENTER", 40960, 55296, 10, 40960, 51200, 0 },
    { 6, "E_SCHOOLENTER", 51200, 55296, 2, 47104, 51200, 90 },
    { 7, "E_VINEGROWERENTER", 61440, 55296, 11, 61440, 51200, 0 },
    { 11, "E_UNCLEENTER", 92160, 40960, 4, 88064, 40960, 90 },
};

// Degrees as travel turns them into a heading.
static int Heading(int yawDeg) { return (-yawDeg * 4096 / 360) & 4095; }

// Townsfolk by day (group 1), at night (group 2) or both (0), named as the town's conversations
// name them.
static void AddFolk(LevelDesc& level)
{
    const CreaturePlacement folk[] = {
        // The street between the two rows of houses.
        Person("D_BOY", "DREAMER_BELLBOY", 45056, 43008, 1),
        Person("D_OLDMAN", "DREAMER_SENGARN", 55296, 45056, 1),
        Person("D_WOMEN", "DREAMER_SABRINA", 65536, 43008, 1),
        Person("D_NORMAL", "DREAMER_DRUNKEN", 75776, 45056, 1),
        Person("D_DREAMER2", "DREAMER_GLACNORE", 36864, 45056, 1),
        Person("D_HPRIEST", "DREAMER_SYRANDORON", 86016, 49152, 1),
        Person("D_GIRL", "DREAMER_LARISA", 36864, 53248, 1),
        Person("D_WOMEN4", "DREAMER_ENCENDE", 67584, 49152, 1),
        Person("D_DREAMER3", "DREAMER_VESNEGGS", 100352, 53248, 0),
        Person("D_CLOWN", "DREAMER_TALISSA", 57344, 49152, 1),
        Person("D_PRIEST", "DREAMER_MONK1", 45056, 69632, 1),
        Person("D_PRIEST", "DREAMER_MONK2", 49152, 71680, 1),
        Person("D_SHACH", "DREAMER_LISTACH", 65536, 69632, 1),
        Person("D_DREAMER", "DREAMER_SANDEM", 57344, 77824, 1),
        Person("D_DREAMER4", "DREAMER_ANSGAR", 69632, 79872, 1),
        Person("D_GIRL2", "DREAMER_KLARISA", 53248, 81920, 1),
        Person("D_OLDMAN", "DREAMER_OLDMAN", 77824, 81920, 1),
        Person("D_DREAMER", "DREAMER_LINTON", 86016, 77824, 1),
        Person("D_GUARD", "DREAMER_GUARD1", 75776, 114688, 1),
        Person("D_GUARD", "DREAMER_GUARD2", 110592, 61440, 1),
        // By night a guard by the first entry point, the pair on the square's south side, the mother
        // kept by the fountain and the guard at the east gate, who falls asleep in the rescue.
        Person("D_GUARD", "DREAMER_GUARD1", 8192, 12288, 2),
        Person("D_WOMEN3", "DREAMER_SARIS_NIGHT", 139264, 149504, 2),
        Person("D_DREAMER4", "DREAMER_AMOUR_NIGHT", 145408, 149504, 2),
        Person("D_MOTHER", "DREAMER_FIRNA_NIGHT", 151552, 126976, 2),
        Person("D_GUARD", "DREAMER_GUARD3", 170496, 45056, 2),
        Person("D_SLEEPGUARD", "DREAMER_GUARDSLEEP", 170496, 45056, 2, plc_HIDDEN),
        Person("D_MOTHER", "AS_FIRNA", 165888, 53248, 2, plc_HIDDEN),
        // The council's people wait hidden by day until the messenger comes.
        Person("D_MESSENGER", "DREAMER_MESSENGER", 36864, 102400, 1, plc_HIDDEN),
        Person("D_DREAMER", "ASMAN1", 43008, 98304, 1, plc_HIDDEN),
        Person("D_WOMEN", "ASWOMAN1", 81920, 92160, 1, plc_HIDDEN),
        Person("D_WOMEN4", "ASWOMAN2", 40960, 108544, 1, plc_HIDDEN),
        Person("D_GIRL", "ASCHILD1", 79872, 110592, 1, plc_HIDDEN),
        Person("D_COUNCIL", "ASCOUNCILLOR", 83968, 98304, 1, plc_HIDDEN),
    };
    for (const CreaturePlacement& p : folk) level.creatures.push_back(p);
}

LevelDesc townw_Square()
{
    LevelDesc level = levw_SampleTown(TOWNW_ROWS, TOWNW_COLUMNS);
    levw_WallRaisedCells(level);
    AddTownModels(level);
    // The entry points the houses' exits and the scripts' travels use; 0 and 1 are the sample's,
    // 7 is where the small house's exit lands.
    level.objects.push_back(Entry(7, 33792, 16384, Heading(270)));
    for (const auto& h : kHouses) {
        level.objects.push_back(Entry(h.exitEntry, h.exitX, h.exitZ, Heading(h.exitYaw)));
        level.zones.push_back(Around(h.zone, h.x, h.z, 3072));
    }
    AddFolk(level);
    // Rats in the lanes day and night, two of them where the rat woman's errand counts them at
    // night; birds and butterflies over the square by day.
    const i32 rats[][2] = { { 45056, 45056 }, { 47104, 40960 }, { 71680, 26624 } };
    for (const auto& r : rats) level.creatures.push_back(levw_Creature("D_RAT", "WALK", r[0], 0, r[1], 0));
    level.zones.push_back(Box("_RATS", 40960, 38912, 10240, 8192));
    const i32 birds[][2] = { { 45056, 12288 }, { 53248, 24576 }, { 61440, 36864 } };
    for (const auto& b : birds) level.creatures.push_back(levw_Creature("D_BIRD", "FLY", b[0], 4096, b[1], 1));
    const i32 flies[][2] = { { 43008, 14336 }, { 47104, 8192 }, { 55296, 12288 } };
    for (const auto& f : flies) level.creatures.push_back(levw_Creature("D_BUTTERFLY", "FLY", f[0], 2048, f[1], 1));
    // The table's objects: flowers and a vase along the houses, a torch and the notes, the
    // vine-grower's door, the quest items the errands send the hero for.
    const char* plants[] = { "D_PLANT1", "D_PLANT2", "D_PLANT3", "D_PLANT4", "D_PLANT5", "D_VASE" };
    for (int i = 0; i < 6; i++) level.objects.push_back(levw_Object(plants[i], 0, 43008 + 4096 * i, 0, 26624, 0));
    level.objects.push_back(levw_Object("D_TORCH", 0, 36864, 0, 28672, 0));
    level.objects.push_back(Named("D_NOTE", 0, "UNCLENOTE", 93184, 0, 38912, 1));
    level.objects.push_back(Named("D_NOTE", 0, "MOTHERNOTE", 53248, 0, 31744, 2, plc_HIDDEN));
    ObjectPlacement door = Named("D_DOOR", pkd_DOOR, "VINEGROWERDOOR1", 61440, 0, 57344, 0);
    door.params[1] = 255;   // no lock: it opens as the hero comes near
    level.objects.push_back(door);
    level.objects.push_back(Named("KEY_SILVER", 0, "KEY_SILVER", 98304, 0, 63488, 1));
    level.objects.push_back(levw_Object("Q_ROSE", 0, 112640, 0, 73728, 1));
    // The shadow fern grows east of the uncle's house; examining it picks a fern.
    level.objects.push_back(levw_Object("D_PLANT3", 0, 106496, 0, 34816, 0));
    level.zones.push_back(Around("E_SHADOWFERN", 106496, 34816, 3072));
    // The clock on the west end of the street, the back door to the steam town at the east end.
    level.zones.push_back(Box("E_CLOCK", 30720, 32768, 8192, 4096));
    level.zones.push_back(Around("E_BACKDOOR", 159744, 81920, 3072));
    // The story shortcuts, in a row east of the fern.
    const char* cheats[] = { "E_CHEAT1", "E_CHEAT2", "E_CHEAT3", "E_CHEAT4" };
    for (int i = 0; i < 4; i++) level.zones.push_back(Around(cheats[i], 118784 + 8192 * i, 34816, 3072));
    // The first walks' help texts: out of the mother's house onto the street, where the door
    // spot also shows her door.
    level.zones.push_back(Box("W_TUTORIAL", 47104, 32768, 8192, 4096));
    level.zones.push_back(Box("WD_TDOOR", 47104, 32768, 8192, 4096));
    level.zones.push_back(Around("_HILIGHTDOOR", 51200, 30720, 1024));
    // The clock's cabinet and face, the crates to strike and to drag, the lift.
    level.zones.push_back(Box("WD_TCLOCK", 32768, 38912, 4096, 6144));
    level.zones.push_back(Around("_HILIGHTCABINET", 24576, 24576, 1024));
    level.zones.push_back(Around("_HILIGHTCLOCK", 24576, 34816, 1024));
    level.objects.push_back(levw_CellCrate(level, "CRATE", 131072, 128, 65536, nullptr));
    level.objects.push_back(levw_CellCrate(level, "CRATE_DRAG", 131072, 128, 73728, nullptr));
    level.zones.push_back(Box("WD_THIT", 118784, 61440, 4096, 8192));
    level.zones.push_back(Box("WD_TDRAG", 118784, 71680, 4096, 6144));
    level.zones.push_back(Around("_HILIGHTHIT", 131072, 65536, 1024));
    level.zones.push_back(Around("_HILIGHTDRAG", 131072, 73728, 1024));
    level.zones.push_back(Box("WD_TLIFT", 55296, 24576, 4096, 4096));
    level.zones.push_back(Around("_HILIGHTLIFT", 57344, 24576, 1024));
    // The messengers' ways onto the fountain's square from the east, and the sleeping guard to
    // examine at the east gate.
    level.zones.push_back(Box("W_MESSENGER1", 77824, 100352, 4096, 4096));
    level.zones.push_back(Box("W_MESSENGER2", 77824, 90112, 4096, 4096));
    level.zones.push_back(Box("W_MESSENGER3", 77824, 108544, 4096, 4096));
    level.zones.push_back(Box("ET_GUARD3SLEEP", 166912, 41984, 6144, 6144));
    return level;
}

// A room of its own size: flat floor, the wall ring round it.
static void Floor(LevelDesc& room, u16 rows, u16 columns)
{
    room.rows = rows, room.columns = columns;
    room.grid.clear();
    for (int z = 0; z < rows; z++)
        for (int x = 0; x < columns; x++) {
            const bool wall = x == 0 || z == 0 || x == columns - 1 || z == rows - 1;
            room.grid.push_back(levw_CellWord(0, 0, 1, 2));
            room.grid.push_back(levw_CellWord(0, 0, 1, 0) | (wall ? 0xA : 0));
        }
    // Only the entry points and the respawn rune stay of the sample house's things.
    room.objectCells.clear();
    room.platformPaths.clear();
    std::erase_if(room.objects, [](const ObjectPlacement& p) {
        const u32 kind = p.flags & plc_KIND;
        return kind != pkd_ENTRY && kind != pkd_RESPAWN;
    });
    std::erase_if(room.lights, [](const LevelLightDesc& l) { return l.type != 0; });
}

// The mother's house, where a new game begins: the first monologue round the entry, the talk
// spot on the way to the mother, the door out onto the street.
static void MotherHouse(LevelDesc& room)
{
    Floor(room, 20, 28);
    std::erase_if(room.objects, [](const ObjectPlacement& p) { return (p.flags & plc_KIND) == pkd_ENTRY; });
    room.objects.push_back(Entry(0, 8192, 8192, 2048));
    room.objects.push_back(Entry(1, 47104, 34816, Heading(270)));
    room.zones = { Around("WD_DAU", 8192, 8192, 4096), Box("WD_TTALK", 32768, 18432, 8192, 8192),
                   Box("WJ_1_1_8_180", 49152, 36864, 4096, 2048) };
    room.creatures.push_back(Person("D_MOTHER", "DREAMER_FIRNA", 45056, 26624, 0));
}

LevelDesc townw_Room(int map)
{
    LevelDesc room = levw_SampleHouse();
    if (map == 2) {
        room.zones.push_back(Box("E_HAUS1EXIT", 2048, 12288, 4096, 2048));
        return room;
    }
    AddTownModels(room);
    if (map == 5) {
        MotherHouse(room);
        return room;
    }
    Floor(room, 8, 8);
    // The exit travels back to the house's entry on the square; the council's and the inn's is an
    // examine zone of the script's.
    int exitEntry = 0, exitYaw = 180;
    for (const auto& h : kHouses)
        if (h.map == map) exitEntry = h.exitEntry, exitYaw = h.exitYaw;
    char exit[32];
    std::snprintf(exit, sizeof exit, "WJ_1_1_%d_%d", exitEntry, exitYaw);
    room.zones = { Box(map == 6 ? "E_COUNCILEXIT" : map == 8 ? "E_INNEXIT" : exit, 12288, 1024, 2048, 3072) };
    // The one who lives there.
    const struct {
        int map;
        const char *key, *name;
    } hosts[] = { { 3, "D_WOMEN2", "DREAMER_SALIK" },        { 4, "D_WOMEN3", "DREAMER_SARIS" },
                  { 6, "D_COUNCIL", "DREAMER_LODGEMASTER" }, { 7, "D_VINE", "DREAMER_HERNT" },
                  { 8, "D_INNKEEPER", "DREAMER_BACHUS" },    { 9, "D_LIBRARIAN", "DREAMER_LIBARIUS" },
                  { 13, "D_GIRL2", "DREAMER_DANNY" } };
    for (const auto& h : hosts)
        if (h.map == map) room.creatures.push_back(Person(h.key, h.name, 8192, 10240, 0));
    if (map == 8) room.creatures.push_back(Person("D_WOMEN3", "DREAMER_AMOUR", 4096, 12288, 0));   // hidden at night
    if (map == 9) {
        // The reading room's door, opened once the lost book is back, and the two books to read.
        ObjectPlacement door = Named("D_DOOR", pkd_DOOR, "LIBRARYDOOR1", 3072, 0, 12288, 0);
        room.objects.push_back(door);
        room.zones.push_back(Box("E_LIBRARYDOOR1", 2048, 8192, 3072, 3072));
        room.zones.push_back(Box("E_BOOK_LAW", 10240, 2048, 2048, 2048));
        room.zones.push_back(Box("E_BOOK_RACES", 12288, 6144, 2048, 3072));
    }
    return room;
}

std::vector<TownLevel> townw_Levels()
{
    std::vector<TownLevel> out = { { "DREAMER", townw_Square() } };
    const struct {
        int map;
        const char* member;
    } rooms[] = { { 2, "DREAMER_HAUS1" },    { 3, "DREAMER_HAUS2" },      { 4, "DREAMER_HAUS3" },
                  { 5, "DREAMER_MUTTER" },   { 6, "DREAMER_SCHULE" },     { 7, "DREAMER_WEIN" },
                  { 8, "DREAMER_GASTHAUS" }, { 9, "DREAMER_BIBLIOTHEK" }, { 13, "DREAMER_DOEDEL" } };
    for (const auto& r : rooms) out.push_back({ r.member, townw_Room(r.map) });
    out.push_back({ "DREAMER_TUTORIAL", townw_Cellar() });
    return out;
}

// --- pictures -------------------------------------------------------------------------------

constexpr u8 kInk = 0, kSkin = 10, kClear = 255;
constexpr u8 kFolk0 = 96;   // the townsfolk's own colours

using Page = SpritePage;

// Five frames of a set: stand, two steps, the special pose, stand again; every animation name the
// town's rows use points into them.
static AnimSetDesc FigureSet(const char* name, int texture, int u, int v, int w, int h)
{
    AnimSetDesc set{ name, {}, {} };
    for (int f = 0; f < 4; f++)
        set.frames.push_back(spw_Frame(texture, u8(u + f * w), u8(v), spw_InPage(u + f * w, w), u8(h), 4));
    set.frames.push_back(spw_Frame(texture, u8(u), u8(v), u8(w), u8(h), 6));
    const struct {
        const char* name;
        u8 first, count;
    } anims[] = { { "STAND", 0, 1 }, { "WALK", 1, 2 }, { "RUN", 1, 2 },  { "TALK", 3, 2 }, { "STOP", 0, 1 },
                  { "SLEEP", 3, 1 }, { "JUMP", 3, 2 }, { "PLAY", 3, 2 }, { "READ", 3, 1 }, { "FLY", 1, 2 } };
    for (const auto& a : anims) set.anims.push_back({ a.name, a.first, a.count, u8(set.anims.size()) });
    return set;
}

// A whole figure in 16 x 32: head, hair, coat, legs; the poses step or raise the arms.
static void DrawFigure(Page& p, int x0, int y0, int pose, u8 hair, u8 coat, u8 legs)
{
    p.Fill(x0, y0, 16, 32, kClear);
    p.Fill(x0 + 5, y0 + 2, 6, 7, kSkin);
    p.Fill(x0 + 5, y0 + 1, 6, 2, hair);
    p.Put(x0 + 6, y0 + 5, kInk), p.Put(x0 + 9, y0 + 5, kInk);
    p.Fill(x0 + 4, y0 + 9, 8, 12, coat);
    int stride = pose == 1 ? 1 : pose == 2 ? -1 : 0;
    p.Fill(x0 + 5 + stride, y0 + 21, 2, 11, legs);
    p.Fill(x0 + 9 - stride, y0 + 21, 2, 11, legs);
    if (pose == 3)
        p.Fill(x0 + 2, y0 + 4, 2, 7, coat), p.Fill(x0 + 12, y0 + 4, 2, 7, coat);
    else
        p.Fill(x0 + 3, y0 + 10, 1, 8, coat), p.Fill(x0 + 12, y0 + 10, 1, 8, coat);
}

// Parts of a composite in 16 x 16: legs, a body, a head.
static void DrawPart(Page& p, int x0, int y0, int part, int pose, u8 colour)
{
    p.Fill(x0, y0, 16, 16, kClear);
    int stride = pose == 1 ? 1 : pose == 2 ? -1 : 0;
    switch (part) {
    case 0:
        p.Fill(x0 + 4, y0 + 2, 8, 3, colour);
        p.Fill(x0 + 5 + stride, y0 + 5, 2, 11, colour), p.Fill(x0 + 9 - stride, y0 + 5, 2, 11, colour);
        break;
    case 1:
        p.Fill(x0 + 4, y0 + 4, 8, 12, colour);
        p.Fill(x0 + (pose == 3 ? 2 : 3), y0 + (pose == 3 ? 1 : 5), 1, 8, colour);
        p.Fill(x0 + (pose == 3 ? 13 : 12), y0 + (pose == 3 ? 1 : 5), 1, 8, colour);
        break;
    default:
        p.Fill(x0 + 5, y0 + 8, 6, 7, kSkin);
        p.Fill(x0 + 5, y0 + 7 - (pose & 1), 6, 2, colour);
        p.Put(x0 + 6, y0 + 11, kInk), p.Put(x0 + 9, y0 + 11, kInk);
        break;
    }
}

void townw_AddFigures(TplDesc& d, std::vector<AnimSetDesc>& sets)
{
    const int texture = int(d.pages8.size());
    d.pages8.push_back(Bytes(TPLW_PAGE8, kClear));
    Page p{ &d.pages8.back() };
    const u8 colours[][3] = { { 60, 40, 20 },   { 200, 60, 50 },   { 60, 90, 200 },  { 90, 160, 70 },
                              { 120, 70, 150 }, { 230, 200, 90 },  { 40, 40, 60 },   { 200, 200, 210 },
                              { 150, 90, 50 },  { 230, 120, 160 }, { 70, 140, 150 }, { 110, 110, 40 } };
    for (int i = 0; i < 12; i++)
        for (int c = 0; c < 3; c++) d.palette[3 * (kFolk0 + i) + c] = colours[i][c];
    auto c = [](int i) { return u8(kFolk0 + i); };
    // Whole figures, four sets to a row of 32 texels.
    const struct {
        const char* name;
        int hair, coat, legs;
    } whole[] = { { "DREAMER_GUARD", 6, 2, 6 },      { "DREAMER_GIRL_RED", 5, 1, 7 }, { "DREAMER_GIRL_BLUE", 0, 2, 7 },
                  { "DREAMER_BOY", 0, 3, 8 },        { "DREAMER_PRIEST", 7, 7, 6 },   { "DREAMER_OLDMAN", 7, 8, 0 },
                  { "DREAMER_HIGHPRIEST", 7, 5, 5 }, { "DREAMER_UNCLE", 0, 11, 0 },   { "DREAMER_MOTHER", 8, 9, 4 },
                  { "DREAMER_CLOWN", 1, 9, 3 },      { "DREAMER", 0, 10, 6 },         { "DREAMER_COUNCILLOR", 7, 4, 6 },
                  { "DREAMER_VINEGROWER", 0, 3, 8 }, { "SHACH_DREAMER", 6, 11, 8 },   { "ST_MESSENGER", 5, 1, 6 } };
    for (int i = 0; i < 15; i++) {
        int u = (i % 4) * 64, v = (i / 4) * 32;
        for (int pose = 0; pose < 4; pose++)
            DrawFigure(p, u + pose * 16, v, pose, c(whole[i].hair), c(whole[i].coat), c(whole[i].legs));
        sets.push_back(FigureSet(whole[i].name, texture, u, v, 16, 32));
    }
    // Composite parts: legs carry the body 12 texels up, the body the head and the held item.
    const struct {
        const char* name;
        int part, colour;
    } parts[] = { { "L_DREAMERWOMANA", 0, 4 },   { "L_DREAMERWOMANB", 0, 1 }, { "L_DREAMERA", 0, 6 },
                  { "L_DREAMERB", 0, 8 },        { "B_DREAMERWOMANA", 1, 9 }, { "B_DREAMERWOMANB", 1, 3 },
                  { "B_DREAMERA", 1, 10 },       { "B_DREAMERB", 1, 11 },     { "DREAMER_INN_KEEPER", 1, 7 },
                  { "DREAMER_LIBRARIAN", 1, 4 }, { "H_DREAMERWOMANA", 2, 5 }, { "H_DREAMERWOMANB", 2, 8 },
                  { "H_DREAMERA", 2, 0 },        { "H_DREAMERB", 2, 6 } };
    for (int i = 0; i < 14; i++) {
        int u = (i % 4) * 64, v = 128 + (i / 4) * 16;
        for (int pose = 0; pose < 4; pose++) DrawPart(p, u + pose * 16, v, parts[i].part, pose, c(parts[i].colour));
        AnimSetDesc set = FigureSet(parts[i].name, texture, u, v, 16, 16);
        for (AnimFrame& f : set.frames) {
            if (parts[i].part == 0) f.attach[0].vertical = -12;
            if (parts[i].part == 1) f.attach[0].vertical = -12, f.attach[1].vertical = -4, f.attach[1].horizontal = 6;
        }
        sets.push_back(set);
    }
    // The basket a woman carries, birds with beating wings, butterflies, the flowers and the vase.
    p.Fill(0, 192, 8, 6, c(8)), p.Fill(1, 190, 6, 1, c(8));
    sets.push_back({ "BASKET", { { "STAND", 0, 1, 0 } }, { spw_Frame(texture, 0, 190, 8, 8, 0) } });
    AnimSetDesc bird{ "BIRD", { { "FLY", 0, 2, 0 } }, {} };
    for (int f = 0; f < 2; f++) {
        int x0 = 16 + 16 * f;
        p.Fill(x0 + 5, 196, 6, 3, c(0));
        p.Fill(x0 + 1, f ? 193 : 197, 4, 2, c(0)), p.Fill(x0 + 11, f ? 193 : 197, 4, 2, c(0));
        bird.frames.push_back(spw_Frame(texture, u8(x0), 192, 16, 8, 3));
    }
    sets.push_back(bird);
    AnimSetDesc butterfly{ "BUTTERFLY", { { "FLY", 0, 2, 0 } }, {} };
    for (int f = 0; f < 2; f++) {
        int x0 = 48 + 8 * f;
        p.Fill(x0 + 3, 193, 2, 6, c(0));
        p.Fill(x0 + (f ? 1 : 0), 193, f ? 2 : 3, 3, c(5)), p.Fill(x0 + 5, 193, f ? 2 : 3, 3, c(5));
        butterfly.frames.push_back(spw_Frame(texture, u8(x0), 192, 8, 8, 2));
    }
    sets.push_back(butterfly);
    AnimSetDesc plants{ "PLANTS", {}, {} };
    const char* names[] = { "PLANTA", "PLANTB", "PLANTC", "PLANTD", "PLANTE", "PLANTF" };
    const int blooms[] = { 1, 5, 9, 2, 4, 8 };
    for (int i = 0; i < 6; i++) {
        int x0 = 64 + 16 * i;
        if (i < 5) {
            p.Fill(x0 + 7, 208, 2, 16, c(3));
            p.Fill(x0 + 4, 204, 8, 5, c(blooms[i]));
        } else {
            p.Fill(x0 + 4, 210, 8, 14, c(8)), p.Fill(x0 + 3, 208, 10, 2, c(8));
        }
        plants.anims.push_back({ names[i], u8(i), 1, u8(i) });
        plants.frames.push_back(spw_Frame(texture, u8(x0), 200, 16, 24, 0));
    }
    sets.push_back(plants);
    // The silver key lying on the square: a ring, a shaft and two teeth.
    p.Fill(0, 228, 6, 6, c(7)), p.Fill(2, 230, 2, 2, kClear);
    p.Fill(6, 230, 9, 2, c(7)), p.Fill(11, 232, 2, 3, c(7)), p.Fill(14, 232, 1, 3, c(7));
    sets.push_back({ "KEYS", { { "SILVER", 0, 1, 0 } }, { spw_Frame(texture, 0, 226, 16, 10, 0) } });
}
