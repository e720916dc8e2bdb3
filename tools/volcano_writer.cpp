// tools/volcano_writer.cpp — the volcano's sample maps: flat ground of each map's size, four entry
// points, and on the village the boiler, the broken pipe, the jail, the magnet and the buckets by the
// names and at the places the volcano's scripts look for.
#include "tools/volcano_writer.h"

#include "audio/speech.h"
#include "shell/levelblob.h"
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

// The village's own objects; shared types stand in for the volcano's rows, which come later.
static void AddVillage(LevelDesc& level)
{
    // The scale under the stomping creature, and the two buckets the set-up hides on it.
    level.objects.push_back(rgnw_Object("BARREL", 0, "EIMERKORBATT", 157224, 0, 164433));
    level.objects.push_back(rgnw_Object("BARREL", 0, "VS EIMER -PLATT-", 157224, 0, 165457));
    // The magnet by the gambler's game, and the crate that holds it fast until it is gone.
    level.objects.push_back(rgnw_Object("BARREL", 0, "SHACH MAGNET", 87982, 0, 176148));
    level.objects.push_back(rgnw_Object("CRATE", 0, "PALAVERKISTE", 90030, 0, 176148));
    level.zones.push_back(rgnw_Zone("E_MAGNETFELD", 87982, 0, 174100, 2048));
    // The jail's doorway and the shovel beside the bomb wall.
    level.zones.push_back(rgnw_Zone("W_JAILDOOR", 136192, 0, 97280, 2048));
    level.objects.push_back(rgnw_Object("BARREL", 0, "VS SCHAUFEL", 38912, 0, 181248));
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
        rgnw_AddEntries(level, 4, 4096, y, 6144);
    }
    if (m.map == 2) level.objects.push_back(rgnw_Object("MANABRUNNEN", 0, "MANABRUNNEN_1", 20480, y, 20480));
    return level;
}

std::vector<RegionArchive> vlcw_Archives()
{
    std::vector<RegionArchive> out;
    for (const VolcanoMapInfo& m : kMaps) {
        RegionArchive* a = nullptr;
        for (RegionArchive& have : out)
            if (have.set == m.set) a = &have;
        if (!a) a = &out.emplace_back(RegionArchive{ m.set, {} });
        a->levels.push_back({ m.member, vlcw_Map(m.map) });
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
