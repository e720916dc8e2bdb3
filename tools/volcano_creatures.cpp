// tools/volcano_creatures.cpp — the volcano's creatures in the sample data: their figures and sounds,
// the droid door's and Arkan's models, their rules and attacks, and where they stand: a hall of the
// fourth dungeon with two fire faces, a droid door, an ABT and rapids, and Arkan seated on map 6.
#include <cstdio>
#include <string>

#include "tools/level_writer.h"
#include "tools/model_writer.h"
#include "tools/rules_writer.h"
#include "tools/volcano_writer.h"

namespace {

constexpr u8 kDarkRed = 3, kBlue = 4, kGreen = 6, kOrange = 8, kBrown = 9, kGrey = 16;

// The figures' models; the drone's attack holds its last frame, so that its timer shows it is over.
const struct {
    const char* model;
    u8 colour;
    bool attack;
} kFigures[] = {
    { "FIREFACE", kOrange, false }, { "OLDDROHNE", u8(kGrey + 20), true }, { "ABT", kDarkRed, true },
    { "HAUNTEDKNIGHT", kBlue, true }, { "RAPID", kGreen, true },
};

// The fourth dungeon's creature hall, before the entries and clear of the named things' row.
struct Placed {
    const char* key;
    const char* anim;
    i32 x, z;
    bool mesh;
};
const Placed kHall[] = {
    { "V_FIREFACE", "WALK", 20480, 151552, false }, { "V_FIREFACE2", "WALK", 28672, 151552, false },
    { "V_DROIDEMIT", "WALK", 40960, 143360, true }, { "V_ABT", "WALK", 53248, 139264, false },
    { "F_RAPID", "WALK", 24576, 139264, false },    { "F_RAPID", "WALK", 32768, 139264, false },
};
constexpr int kHallMap = 8;

CreaturePlacement Creature(const char* key, const char* anim, i32 x, i32 y, i32 z)
{
    CreaturePlacement c = levw_Creature(key, anim, x, y, z, 0);
    std::snprintf(reinterpret_cast<char*>(c.priv), sizeof c.priv, "%s", key);
    return c;
}

}   // namespace

void vlcw_AddCreatureFigures(TplDesc& set, std::vector<AnimSetDesc>& sets)
{
    std::vector<RegionFigure> figures;
    for (const auto& f : kFigures) {
        RegionFigure fig{ f.model, f.colour, { { "WALK", 2 } } };
        if (f.attack) fig.anims.push_back({ "ATTACK", 4 }), fig.anims.push_back({ "HIT", 2 });
        figures.push_back(fig);
    }
    // The door seen as a sprite: its opening over four frames, and shut.
    figures.push_back({ "DROIDEMIT", kBrown, { { "DROIDDOOR_OPEN", 4 }, { "DROIDDOOR", 1 } } });
    const size_t first = sets.size();
    rgnw_AddFigures(set, sets, figures);
    // The attacks and hits go back to the stride, but the drone's attack holds.
    for (size_t i = first; i < sets.size(); i++)
        for (AnimDesc& a : sets[i].anims) {
            if (a.name != "ATTACK" && a.name != "HIT") continue;
            a.next = sets[i].name == "OLDDROHNE" && a.name == "ATTACK" ? 255 : 0;
        }
}

void vlcw_AddCreatureModels(LevelDesc& level)
{
    // The droid door in the hall's wall, and Arkan with a seated pose and an eight-frame frozen one.
    mdw_AddAnimatedBoxFrames(level, "DROIDDOOR", 1536, 4096, { { "DROIDDOOR_OPEN", 4 } });
    mdw_AddAnimatedBoxFrames(level, "ARCAN", 768, 5120, { { "ARCAN_SIT", 2, 32 }, { "ARCAN_FREEZED", 8 } });
}

void vlcw_AddCreatureSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    int hz = 170;
    char name[40];
    for (const auto& f : kFigures) {
        std::snprintf(name, sizeof name, "%s_WALK", f.model);
        out.push_back(sndw_Sound(name, sndw_Tone(r, hz, 140, 3000), r));
        std::snprintf(name, sizeof name, "%s_ATTACK", f.model);
        out.push_back(sndw_Sound(name, sndw_Noise(r, 180, 6000, u32(hz)), r));
        hz += 45;
    }
    // The ABT's glow spray.
    out.push_back(sndw_Sound("MANA", sndw_Melody(r, { 600, 900, 1200 }, 90, 5000), r));
}

void vlcw_AddCreatureRules(std::vector<CreatureRule>& creatures, std::vector<AttackRule>& attacks)
{
    // Ranges in cells: the faces charge from three, the rapid leaps from three, the ABT conjures from
    // six as it keeps its distance; the door's attack pause is its wait between two drones.
    const struct {
        const char* key;
        u16 walk;
        u8 attackRange;
        u16 attackTime;
    } rows[] = {
        { "V_FIREFACE", 110, 3, 480 }, { "V_FIREFACE2", 110, 3, 480 }, { "S_OLDDROHNE", 100, 2, 480 },
        { "V_DROIDEMIT", 0, 1, 2400 }, { "V_ABT", 90, 6, 960 },        { "V_HAUNTEDKNIGHT", 100, 2, 480 },
        { "F_RAPID", 140, 3, 480 },
    };
    for (const auto& row : rows) {
        CreatureRule c = rulw_Creature(row.key, 2, 0x0308, 20);
        c.walkSpeed = row.walk;
        c.attackRange = row.attackRange;
        c.attackTime = row.attackTime;
        c.courage = 220;
        c.groupCourage = 20;
        c.sightRange = 10;
        c.idleChance = 0;
        for (u8& share : c.resist) share = 100;   // a blow bites in full: without it none would hurt them
        creatures.push_back(c);
    }
    // Their blows take one or two hit points, so the sample hero lasts.
    for (const char* a : { "W_FIREFACE", "W_OLDDROHNE", "W_HAUNTEDKNIGHT", "W_RAPID" })
        attacks.push_back(rulw_Attack(a, 0x0102, 0x0102, 0));
}

void vlcw_AddCreatures(LevelDesc& level, const VolcanoMapInfo& m)
{
    const i32 y = m.base * 512;
    if (m.map == kHallMap)
        for (const Placed& p : kHall) {
            CreaturePlacement c = Creature(p.key, p.anim, p.x, y, p.z);
            if (p.mesh) c.flags |= plc_MESH | plc_MESHCREATURE;
            level.creatures.push_back(c);
        }
    // Arkan sits beside Talis, where the Old One's scene looks for him.
    if (m.map == 6) level.creatures.push_back(Creature("ARCAN", "STAND", 16384, y, m.rows * 2048 - 20480));
}
