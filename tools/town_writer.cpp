// tools/town_writer.cpp — the starting town's sample maps and the pictures of its people and animals.
#include "tools/town_writer.h"

#include <cstdio>

#include "tools/tpl_writer.h"

constexpr i32 CELL = 2048;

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

// Where the houses' doors stand along the square's streets, each leading into its map; the
// entry each house's exit brings the hero back to.
static const struct {
    int map, exitEntry;
    i32 x, z;
} kHouses[] = {
    { 3, 3, 40960, 20480 }, { 4, 5, 51200, 20480 },  { 5, 1, 61440, 20480 },
    { 6, 2, 40960, 61440 }, { 7, 3, 51200, 61440 },  { 8, 6, 61440, 61440 },
    { 9, 5, 75776, 61440 }, { 11, 4, 90112, 40960 }, { 13, 0, 104448, 40960 },
};

LevelDesc townw_Square()
{
    LevelDesc level = levw_SampleTown(TOWNW_ROWS, TOWNW_COLUMNS);
    AddTownModels(level);
    // The entry points the houses' exits and the scripts' travels use; 0 and 1 are the sample's.
    const struct {
        int index;
        i32 x, z;
        int heading;
    } entries[] = { { 2, 40960, 57344, 1024 }, { 3, 45056, 24576, 2048 }, { 4, 90112, 45056, 1024 },
                    { 5, 55296, 24576, 2048 }, { 6, 61440, 57344, 2048 }, { 7, 28672, 20480, 3072 } };
    for (const auto& e : entries) level.objects.push_back(Entry(e.index, e.x, e.z, e.heading));
    for (const auto& h : kHouses) {
        char zone[32];
        std::snprintf(zone, sizeof zone, "WJ_1_%d_0_90", h.map);
        if (h.map == 5) std::snprintf(zone, sizeof zone, "WJ_1_5_1_270");
        level.zones.push_back(Box(zone, h.x, h.z, 2048, 2048));
    }
    // The townsfolk by day, named as the town's conversations name them; at night the guards and
    // the rat woman; the messenger and the sleeping guard wait hidden for their scenes.
    const CreaturePlacement folk[] = {
        Person("D_BOY", "DREAMER_BELLBOY", 51200, 14336, 1),
        Person("D_OLDMAN", "DREAMER_SENGARN", 55296, 12288, 1),
        Person("D_WOMEN", "DREAMER_SABRINA", 59392, 16384, 1),
        Person("D_NORMAL", "DREAMER_DRUNKEN", 63488, 10240, 1),
        Person("D_DREAMER2", "DREAMER_GLACNORE", 69632, 14336, 1),
        Person("D_HPRIEST", "DREAMER_SYRANDORON", 36864, 30720, 1),
        Person("D_GIRL", "DREAMER_LARISA", 49152, 20480, 1),
        Person("D_WOMEN4", "DREAMER_ENCENDE", 45056, 30720, 1),
        Person("D_DREAMER3", "DREAMER_VESNEGGS", 53248, 34816, 0),
        Person("D_GUARD", "DREAMER_GUARD1", 75776, 114688, 1),
        Person("D_CLOWN", "DREAMER_CLOWN", 57344, 45056, 1),
        Person("D_PRIEST", "DREAMER_PRIEST", 30720, 45056, 1),
        Person("D_SHACH", "DREAMER_SHACH", 65536, 30720, 1),
        Person("D_DREAMER", "DREAMER_MAN1", 57344, 30720, 1),
        Person("D_DREAMER4", "DREAMER_MAN2", 69632, 49152, 1),
        Person("D_GIRL2", "DREAMER_GIRL", 53248, 24576, 1),
        Person("D_MESSENGER", "DREAMER_MESSENGER", 81920, 73728, 1, plc_HIDDEN),
        Person("D_GUARD", "DREAMER_GUARD3", 8192, 12288, 2),
        Person("D_SLEEPGUARD", "DREAMER_GUARDSLEEP", 8192, 12288, 2, plc_HIDDEN),
    };
    for (const CreaturePlacement& p : folk) level.creatures.push_back(p);
    // Rats in the lanes day and night; birds and butterflies over the square by day.
    const i32 rats[][2] = { { 45056, 45056 }, { 47104, 40960 }, { 71680, 26624 } };
    for (const auto& r : rats) level.creatures.push_back(levw_Creature("D_RAT", "WALK", r[0], 0, r[1], 0));
    const i32 birds[][2] = { { 45056, 12288 }, { 53248, 24576 }, { 61440, 36864 } };
    for (const auto& b : birds) level.creatures.push_back(levw_Creature("D_BIRD", "FLY", b[0], 4096, b[1], 1));
    const i32 flies[][2] = { { 43008, 14336 }, { 47104, 8192 }, { 55296, 12288 } };
    for (const auto& f : flies) level.creatures.push_back(levw_Creature("D_BUTTERFLY", "FLY", f[0], 2048, f[1], 1));
    // The table's objects: flowers and a vase along the first street, a torch and the notes, the
    // vine-grower's door, the quest items the errands send the hero for.
    const char* plants[] = { "D_PLANT1", "D_PLANT2", "D_PLANT3", "D_PLANT4", "D_PLANT5", "D_VASE" };
    for (int i = 0; i < 6; i++) level.objects.push_back(levw_Object(plants[i], 0, 38912 + 2048 * i, 0, 8192, 0));
    level.objects.push_back(levw_Object("D_TORCH", 0, 40960, 0, 28672, 0));
    level.objects.push_back(Named("D_NOTE", 0, "UNCLENOTE", 90112, 0, 43008, 1));
    level.objects.push_back(Named("D_NOTE", 0, "MOTHERNOTE", 61440, 0, 22528, 2, plc_HIDDEN));
    ObjectPlacement door = Named("D_DOOR", pkd_DOOR, "VINEGROWERDOOR1", 51200, 0, 63488, 0);
    door.params[1] = 255;   // no lock: it opens as the hero comes near
    level.objects.push_back(door);
    level.objects.push_back(Named("KEY_SILVER", 0, "KEY_SILVER", 63488, 0, 12288, 1));
    level.objects.push_back(levw_Object("Q_ROSE", 0, 69632, 0, 40960, 1));
    level.objects.push_back(levw_Object("Q_FARN", 0, 100352, 0, 71680, 1));
    // The zones the map entries mark: the sleeping guard to examine, the messenger's way.
    level.zones.push_back(Box("ET_GUARD3SLEEP", 7168, 11264, 4096, 4096));
    const char* messengers[] = { "W_MESSENGER1", "W_MESSENGER2", "W_MESSENGER3" };
    for (int i = 0; i < 3; i++) level.zones.push_back(Box(messengers[i], 71680 + 4096 * i, 69632, 2048, 4096));
    return level;
}

LevelDesc townw_Room(int map)
{
    LevelDesc room = levw_SampleHouse();
    if (map == 2) return room;
    AddTownModels(room);
    int exitEntry = 0;
    for (const auto& h : kHouses)
        if (h.map == map) exitEntry = h.exitEntry;
    char exit[32];
    std::snprintf(exit, sizeof exit, "WJ_1_1_%d_270", exitEntry);
    room.zones = { Box(exit, 12288, 1024, 2048, 3072) };
    // The one who lives there.
    const struct {
        int map;
        const char *key, *name;
    } hosts[] = { { 3, "D_WOMEN2", "DREAMER_SALIK" },       { 4, "D_WOMEN3", "DREAMER_SARIS" },
                  { 5, "D_MOTHER", "DREAMER_FIRNA" },       { 6, "D_COUNCIL", "DREAMER_COUNCIL" },
                  { 7, "D_VINE", "DREAMER_HERNT" },         { 8, "D_INNKEEPER", "DREAMER_BACHUS" },
                  { 9, "D_LIBRARIAN", "DREAMER_LIBARIUS" }, { 11, "D_UNCLE", "DREAMER_RISSEN" },
                  { 13, "D_GIRL2", "DREAMER_DANNY" } };
    for (const auto& h : hosts)
        if (h.map == map) room.creatures.push_back(Person(h.key, h.name, 8192, 10240, 0));
    if (map == 11) {
        // The combat tutorial's rats in their zone, and the zone where the fight music starts.
        for (int i = 0; i < 3; i++)
            room.creatures.push_back(levw_Creature("D_QRAT", "WALK", 4096 + 2048 * i, 0, 12288, 0));
        room.zones.push_back(Box("_TUTOR_COMBAT", 2048, 10240, 8192, 4096));
        room.zones.push_back(Box("W_RAT", 2048, 8192, 10240, 6144));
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
                  { 8, "DREAMER_GASTHAUS" }, { 9, "DREAMER_BIBLIOTHEK" }, { 11, "DREAMER_TUTORIAL" },
                  { 13, "DREAMER_DOEDEL" } };
    for (const auto& r : rooms) out.push_back({ r.member, townw_Room(r.map) });
    return out;
}

// --- pictures -------------------------------------------------------------------------------

constexpr u8 kInk = 0, kSkin = 10, kClear = 255;
constexpr u8 kFolk0 = 96;   // the townsfolk's own colours

struct Page {
    Bytes* bytes;
    void Put(int x, int y, u8 c)
    {
        if (x >= 0 && x < 256 && y >= 0 && y < 256) (*bytes)[size_t(y * 256 + x)] = c;
    }
    void Fill(int x0, int y0, int w, int h, u8 c)
    {
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++) Put(x, y, c);
    }
};

// Five frames of a set: stand, two steps, the special pose, stand again; every animation name the
// town's rows use points into them.
static AnimSetDesc FigureSet(const char* name, int texture, int u, int v, int w, int h)
{
    AnimSetDesc set{ name, {}, {} };
    for (int f = 0; f < 4; f++) set.frames.push_back(spw_Frame(texture, u8(u + f * w), u8(v), u8(w), u8(h), 4));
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
}
