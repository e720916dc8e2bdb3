// tools/canyon_scenes.cpp — what the canyon's update, walk-in zones, talks and story scenes need on
// the sample maps: their zones and people moved to where the scenes play, the counting zones, the
// Old One's conjured enemies at the dead end, and the scenes' texts, music and movie.
#include "tools/canyon_scenes.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "regions/canyon/canyon.h"
#include "tools/archive_writer.h"
#include "tools/wav_writer.h"
#include "world/lifts.h"

static bool Named(const u8* priv, size_t size, const char* name)
{
    return std::strncmp(reinterpret_cast<const char*>(priv), name, size) == 0;
}

static void SetName(u8* priv, size_t size, const char* name)
{
    std::snprintf(reinterpret_cast<char*>(priv), size, "%s", name);
}

// A walk-in zone of 2048 square around a point, from below the ground to above the hero.
static TriggerZone ZoneAt(const char* name, const i32 at[3], i32 half)
{
    const i32 min[3] = { at[0] - half, at[1] - 4096, at[2] - half }, max[3] = { at[0] + half, at[1] + 8192, at[2] + half };
    return levw_Zone(name, min, max);
}

static void MoveZone(LevelDesc& level, const char* name, const i32 at[3])
{
    for (TriggerZone& z : level.zones)
        if (!std::strcmp(z.name, name)) z = ZoneAt(name, at, 1024);
}

// Moves every placement of that name, object or creature, to the point.
static void Move(LevelDesc& level, const char* name, const i32 at[3])
{
    for (ObjectPlacement& o : level.objects)
        if (Named(o.priv, sizeof o.priv, name))
            for (int k = 0; k < 3; k++) o.pos[k] = at[k];
    for (CreaturePlacement& c : level.creatures)
        if (Named(c.priv, sizeof c.priv, name))
            for (int k = 0; k < 3; k++) c.pos[k] = at[k];
}

static void AddCreature(LevelDesc& level, const char* key, const char* name, const i32 at[3], bool hidden)
{
    CreaturePlacement c = levw_Creature(key, "STAND", at[0], at[1], at[2], 0);
    SetName(c.priv, sizeof c.priv, name);
    if (hidden) c.flags |= plc_HIDDEN;
    level.creatures.push_back(c);
}

// A counting zone over the whole map: the enemies anywhere on it.
static void CountingZone(LevelDesc& level, const char* name)
{
    const i32 min[3] = { 0, -65536, 0 }, max[3] = { level.columns * 2048, 65536, level.rows * 2048 };
    level.zones.push_back(levw_Zone(name, min, max));
}

// The statue zones: a box round each stone statue of map 18.
static void StatueZones(LevelDesc& level)
{
    for (int n = 1; n <= 4; n++) {
        char statue[16], zone[24];
        std::snprintf(statue, sizeof statue, "STATUE%d", n);
        std::snprintf(zone, sizeof zone, "_STEINSTATUE%d", n);
        for (const CreaturePlacement& c : level.creatures)
            if (Named(c.priv, sizeof c.priv, statue)) level.zones.push_back(ZoneAt(zone, c.pos, 2048));
    }
}

// The rafts of map 17 end the solved puzzle at a third stop, 4096 past their second.
static void RaftThirdStops(LevelDesc& level)
{
    for (const char* name : { "RAFT_1", "RAFT_2", "RAFT_3", "RAFT_4" })
        for (const ObjectPlacement& o : level.objects) {
            if (!Named(o.priv, sizeof o.priv, name) || o.params[4] >= level.platformPaths.size()) continue;
            LevelPath& path = level.platformPaths[o.params[4]];
            path.x[2] = path.x[1] + 4096, path.y[2] = path.y[1], path.z[2] = path.z[1];
            path.command[2] = pcm_STOP;
        }
}

void cnyw_AddScenes(LevelDesc& level, int map)
{
    switch (map) {
    case 2:
        CountingZone(level, "_ENEMYCNT");
        MoveZone(level, "W_BABEASQ", kLeaveStage.zone);
        Move(level, "TALIS1", kLeaveStage.talisStart);
        MoveZone(level, "WD_BABE1", kLeaveStage.visionZones[0]);
        MoveZone(level, "WD_BABE2", kLeaveStage.visionZones[1]);
        AddCreature(level, "TALIS", "HTALIS1", kLeaveStage.visions[0], true);
        AddCreature(level, "TALIS", "HTALIS2", kLeaveStage.visions[1], true);
        break;
    case 3:
        CountingZone(level, "_ENEMYCOUNT");
        MoveZone(level, "W_ASOLDONETWO", kFavourStage.zone);
        MoveZone(level, "W_ASOLDONETHREE", kLensStage.zone);
        AddCreature(level, "C_OLDONE", "ASOLDONETWO", kFavourStage.oldOneStart, true);
        AddCreature(level, "C_OLDONE", "ASOLDONETHREE", kLensStage.oldOneStart, true);
        break;
    case 4: {
        // The field stands where the beam meets it, the lenses where it passes them, and the lens
        // lever near enough the field that the field goes on cycling while the hero pulls it.
        const i32 field[3] = { kLensHallField[0], 0, kLensHallField[2] };
        Move(level, "KRAFTFELD", field);
        const char* const lenses[3] = { "LENSRED", "LENSGREEN", "LENSBLUE" };
        for (int i = 0; i < 3; i++) {
            const i32 at[3] = { kLensHallLenses[i][0], 0, kLensHallLenses[i][2] };
            Move(level, lenses[i], at);
        }
        static const i32 kTest[3] = { 61440, 0, 30720 }, kLever[3] = { 63488, 0, 30720 }, kUse[3] = { 61440, 0, 36864 };
        MoveZone(level, "E_LENSTEST", kTest);
        Move(level, "LEVERLENS", kLever);
        MoveZone(level, "E_LENSUSE", kUse);
        break;
    }
    case 6: Move(level, "TALIS", kMineStage.talisStart); break;
    case 9: {
        // The crane's three levers stand by its hall, near enough that it moves while they are used.
        const char* const zones[3] = { "E_CLEVER1", "E_CLEVER2", "E_CLEVER3" };
        const char* const levers[3] = { "LEVER_CRANE1", "LEVER_CRANE2", "LEVER_CRANE3" };
        for (int i = 0; i < 3; i++) {
            const i32 zone[3] = { 80896 + 4096 * i, 0, 79872 }, lever[3] = { zone[0] + 1536, 0, zone[2] };
            MoveZone(level, zones[i], zone);
            Move(level, levers[i], lever);
        }
        break;
    }
    case 10: CountingZone(level, "_ENEMYCNT"); break;
    case 16:
        MoveZone(level, "W_ASBABECAVE", kGardenStage.zone);
        Move(level, "TALIS", kGardenStage.talisStart);
        break;
    case 17:
        Move(level, "WARHAMMER", kHammerPedestal);
        RaftThirdStops(level);
        break;
    case 18: {
        StatueZones(level);
        // The lift and the book stand under the star rings, in the hall's far corner.
        static const i32 kLift[3] = { 98304, 3072, 94208 }, kBook[3] = { 96256, 3072, 92160 };
        Move(level, "PLATFORMLIFT1", kLift);
        Move(level, "SPELLBOOK", kBook);
        break;
    }
    case 20: {
        MoveZone(level, "W_DEADEND", kDeadEnd.zone);
        Move(level, "FELS", kDeadEnd.rock);
        Move(level, "OLDONE", kRescue.spot);
        // The stone monsters that bring the hero low at the dead end, for the Old One to conjure away.
        static const i32 kEnemies[4][3] = {
            { 49152, 0, 57344 }, { 53248, 0, 61440 }, { 45056, 0, 61440 }, { 49152, 0, 65536 }
        };
        for (const auto& at : kEnemies) {
            CreaturePlacement c = levw_Creature("C_STONEMONSTER", "STAND", at[0], at[1], at[2], 0);
            level.creatures.push_back(c);
        }
        break;
    }
    default: break;
    }
}

void cnyw_AddSceneTexts(DlgEntries& e)
{
    const DlgEntries texts = {
        // The talks of map 1 and the garden.
        { "!TORLORE_1TALK", u"Welcome to my stall, stranger. The mine folk buy here too." },
        { "!TALIS_WHATAMAN", u"You killed them all! What a man." },
        { "!ODRICK_WHATAWOMAN", u"And what a woman to ask it." },
        { "!TALIS_WHATAMAN2", u"$Q_LENS_GREEN 1 Go down to the mine. My father waits there. Take my green lens." },
        { "!TALIS_GOON", u"Go on, the mine is waiting." },
        { "QUESTLOG_MINE", u"Find Talis's father in the mine." },
        { "QUESTLOG_HAMMER", u"Find the warhammer the Old One spoke of." },
        { "QUESTLOG_MONSTERS", u"Break the four stone statues with the warhammer." },
        { "QH_SCORPIONSDEAD", u"The scorpions are dead." },
        // What the hero says as he takes up the warhammer and the storm's spell book.
        { "!QH_FOUNDHAMMER", u"The warhammer! It is heavy enough for stone." },
        { "!QH_FOUNDSTORM", u"A spell book: a storm of fire from the sky." },
        // Talis in the mine, in her garden, leaving, and her vision.
        { "AS1CMINE_QH1TALK", u"Someone is coming." },
        { "!AS1CMINE_TALIS1TALK", u"You came after me! The shaft is dangerous." },
        { "!AS1CMINE_QH2", u"I go where I must." },
        { "!AS1CMINE_TALIS2", u"Then I shall wait for you further down." },
        { "AS1CMINE_QHLASTTALK", u"She knows her way here." },
        { "ASGARDEN_TALISHELLO", u"Oh, a visitor in my garden!" },
        { "!ASGARDEN_TALIS2TALK", u"Scorpions nest in the canyon. Kill them and I will help you." },
        { "!TALIS_VISION1", u"Find me... below the canyon..." },
        { "!ODRICK_POSTVISION", u"What was that? A vision of the crystal?" },
        // The Old One's favour, his lens and his rescue.
        { "!OLDONE_WAIT", u"Wait, young one." },
        { "!OLDONE_DOMEFAVOR", u"Will you do an old man a favour?" },
        { "QH_IDOFAVOR", u"I will." },
        { "!OLDONE_HEREIS", u"Take this crystal, and find the warhammer." },
        { "!OLDONE_WELLDONE", u"Well done, the statues are broken." },
        { "OLDONE_TAKELENS", u"Take the red lens." },
        { "!ODRICK_ACCEPT", u"Thank you." },
        { "!OLDONE_1TALK", u"Enough!" },
        { "!OLDONE_2TALK", u"Come here, young one." },
        { "!ODRICK_HEY_DUDE", u"You came just in time." },
        { "!OLDONE_TAKETHAT", u"Take the claw, and a potion for your wounds." },
        { "!ODRICK_THANKS", u"Thanks!" },
    };
    e.insert(e.end(), texts.begin(), texts.end());
}

std::string cnyw_SceneMusicList() { return "- the lens jingle of the canyon -\r\njlens 111\r\n"; }

std::vector<DataFile> cnyw_SceneTracks()
{
    const u32 r = 11025;
    Bytes data;
    for (i16 v : sndw_Melody(r, { 659, 784, 988, 1319 }, 200, 7000)) bw_U16(data, u16(v));
    return { { "MUS/JLENS.WAV", wavw_BuildPcm(1, r, 16, data) } };
}

std::vector<MovieDesc> cnyw_SceneMovies()
{
    return { { .name = "VISION3", .width = 320, .height = 240, .frames = 15, .fps = 15, .sound = false,
               .colour = 0x083030 } };
}
