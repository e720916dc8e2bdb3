// tools/hive_writer.cpp — the hive's sample maps: flat cave floor of each map's size with its entry
// points; on the hollow (3) and the old hive (5) every fighter in rows before the entry, the bats
// and baby spiders beyond them, two spider emitters, glowworms, webs across the way, a tentacle,
// a vision field far off and a teleport key.
#include "tools/hive_writer.h"

#include <cstdio>

#include "audio/speech.h"
#include "shell/levelblob.h"
#include "tools/model_writer.h"
#include "tools/rules_writer.h"
#include "tools/tpl_writer.h"

static const HiveMapInfo kMaps[] = {
    { 3, "HIVE_3_A", "THEHIVE", 48, 48 },
    { 5, "HIVE_4_A", "THEHIVE2", 48, 48 },
};

const HiveMapInfo* hivw_MapInfo(int map)
{
    for (const HiveMapInfo& m : kMaps)
        if (m.map == map) return &m;
    return nullptr;
}

constexpr int GROUND_BASE = 2;
constexpr i32 GROUND = GROUND_BASE * 512;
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

LevelDesc hivw_Map(int map)
{
    const HiveMapInfo* m = hivw_MapInfo(map);
    if (!m) return {};
    LevelDesc level = rgnw_FlatMap(m->columns, m->rows, GROUND_BASE);
    rgnw_AddEntries(level, 4, 8192, GROUND, FromFar(10240));
    AddHive(level, map);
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
                   { "HSWITCH_1", 256 },       { "HSWITCH_2", 256 },        { "HSWITCH_3", 256 } };
    for (const auto& md : models) {
        level.rigidModels.push_back(levw_BoxModel(md.half));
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
        rgnw_ArchiveOf(out, m.set).levels.push_back({ m.member, std::move(level) });
    }
    return out;
}

// --- pictures, sounds, rules, texts ----------------------------------------------------------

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
                        { "TPORT_SYM", 4, { { "TELEKEY", 1 } } },
                    });
    for (size_t s = first; s < sets.size(); s++)
        for (AnimDesc& a : sets[s].anims)
            if (a.name == "ATTACK" || a.name == "ROLL" || a.name == "HIT") a.next = 0;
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
        creatures.push_back(r);
    }
    std::vector<AttackRule> attacks;
    for (const char* a : { "W_ARCHER", "W_FLYBUG", "W_SPIDER", "W_SKULLGHOST", "W_CIRCLAR", "W_SKELETON2",
                           "W_STALAGMIT", "W_TENTACLE", "W_LIGHTNING" })
        attacks.push_back(rulw_Attack(a, 0x0104, 0x0104, 0));
    return rulw_Build(creatures, attacks);
}

DlgEntries hivw_Texts(const std::string& language)
{
    (void)language;
    return { { "HIVE_WELCOME", u"The hive." }, { "ODRICK_FOUNDSTONE", u"A teleport stone. Odrick will want it." } };
}

Bytes hivw_SpeechPack()
{
    return sndw_BuildSpeechPack({ { "ODRICK_FOUNDSTONE", sndw_Voice({ 150, 130, 170 }) } }, SPEECH_KEY_START);
}
