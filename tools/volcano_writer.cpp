// tools/volcano_writer.cpp — the volcano's sample maps: flat ground of each map's size, four entry
// points, and on the village the boiler, the broken pipe, the jail, the magnet and the buckets by the
// names and at the places the volcano's scripts look for.
#include "tools/volcano_writer.h"

#include <cstdio>

#include "audio/speech.h"
#include "shell/levelblob.h"
#include "tools/model_writer.h"
#include "tools/rules_writer.h"

static const VolcanoMapInfo kMaps[] = {
    { 1, "SHACH_VILLAGE_A", "VS_VILL", 88, 91, 0 }, { 2, "SHACH_DUNGEON1", "VS_DNGN", 76, 78, 0 },
    { 3, "SHACH_DUNGEON2", "VS_DNGN", 94, 113, 0 }, { 4, "SHACH_DUNGEON3", "VS_DNGN", 74, 91, 0 },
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

// The village: its people by the jail, the square and the gambler's game, and its own objects.
static void AddVillage(LevelDesc& level)
{
    // The jail's guard, and the three barter traders who stand in his place once it is open.
    Person(level, "V_SHACHGUARD", "GUARDJAIL", 133120, 0, 92160);
    Person(level, "V_SHACHTRADE2", "TRADER2", 131072, 0, 90112, true);
    Person(level, "V_SHACHMAN2", "TRADER3", 133120, 0, 90112, true);
    Person(level, "V_SHACHMAN3", "TRADER4", 135168, 0, 90112, true);
    // The trade master at his first and his second place.
    Person(level, "V_SHACHTRADE", "HANDELSMEISTER", 45056, 0, 126976);
    Person(level, "V_SHACHTRADE", "HANDELSMEISTERAS", 61440, 0, 126976, true);
    Person(level, "V_SHACHWORKER", "WORKER", 40960, 0, 176128);
    Person(level, "V_SHACHWOMAN1", "ZOCKERWOMAN", 92160, 0, 172032);
    Person(level, "V_SHACHZOCKER", "ZOCKER", 94208, 0, 174080);
    // The rest of the village once each, around the square.
    const char* const others[][2] = { { "V_SHACHGRANDPA", "GRANDPA1" }, { "V_SHACHGRANDPA2", "GRANDPA2" },
                                      { "V_SHACHPRAYER", "PRAYER" },    { "V_SHACHBROTHER", "BROTHER" },
                                      { "V_SHACHFREDO", "FREDO" },      { "V_SHACHMAN1", "SHACHMAN1" },
                                      { "V_SHACHWOMAN2", "SHACHWOMAN2" }, { "V_SHACHWOMAN3", "SHACHWOMAN3" } };
    int i = 0;
    for (const auto& o : others) {
        Person(level, o[0], o[1], 28672 + 4096 * (i % 4), 0, 131072 + 4096 * (i / 4));
        i++;
    }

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
    { 4, PATCH, "WURM_1", nullptr },
    { 4, PATCH, "WURM_2", nullptr },
    { 5, OBJECT, "REFLECT_A", "V_FLIPPER3" },
    { 5, OBJECT, "REFLECT_B", "V_FLIPPER3" },
    { 5, OBJECT, "REFLECT_C", "V_FLIPPER3" },
    { 5, OBJECT, "REFLECT_D", "V_FLIPPER3" },
    { 5, PLATFORM, "PLATFORM4", "V_PLATFORM" },
    { 5, OBJECT, "SPELL OSHIELD", "SP_OSHIELD" },
    { 6, PLATFORM, "PLATFORM1", "V_PLATFORM" },
    { 6, PLATFORM, "PLATFORM2", "V_PLATFORM22" },
    { 6, PLATFORM, "PLATFORM3", "V_PLATFORM42" },
    { 6, OBJECT, "VUL SCHALTER1", "V_LEVER3" },
    { 6, ZONE, "BDX_BWALL", nullptr },
    { 6, PATCH, "BWALL", nullptr },
    { 8, PATCH, "KARTE_1", nullptr },
    { 8, PATCH, "KARTE_2", nullptr },
    { 8, PATCH, "BEHAELTER", nullptr },
};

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
    if (m.map == 5) {
        Person(level, "V_SHACHGUARD", "SHACH GUARD", 8192, y, ahead);
        Person(level, "V_SHACHGUARD", "SHACH GUARD2", 12288, y, ahead);
    }
    if (m.map == 6) {
        Person(level, "TALIS_VU", "TALIS", 8192, y, ahead);
        Person(level, "OLDONE_VU", "OLDONE", 12288, y, ahead, true);
    }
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
    mdw_AddAnimatedBox(level, "FLIPPER", 1024, 1024, { "FLIPPER_PLAY" });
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
}

std::vector<RegionArchive> vlcw_Archives()
{
    std::vector<RegionArchive> out;
    for (const VolcanoMapInfo& m : kMaps) {
        RegionArchive* a = &rgnw_ArchiveOf(out, m.set);
        LevelDesc level = vlcw_Map(m.map);
        AddModels(level);
        a->levels.push_back({ m.member, std::move(level) });
    }
    return out;
}

void vlcw_AddSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    // The village's steam: a hiss that loops while its emitter is in range.
    SoundDesc steam = sndw_Sound("STEAM2", sndw_Noise(r, 1200, 5000, 701), r);
    steam.loop = 1;
    steam.priority = 2;
    out.push_back(steam);
}

Bytes vlcw_Rules() { return rulw_Build({}, {}); }

DlgEntries vlcw_Texts(const std::string& language)
{
    (void)language;
    return { { "QH_WONTGOTHERE", u"I will not go there again." } };
}

Bytes vlcw_SpeechPack() { return sndw_BuildSpeechPack({}, SPEECH_KEY_START); }
