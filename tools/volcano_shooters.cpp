// tools/volcano_shooters.cpp — the volcano's animals and the shooter map's flyers in the sample data:
// their figures, the flyers' missile, the animals' walk sounds, the rows' rules, a lizard, parrots
// and butterflies on their paths in the village and on map 5, and the six flyers along map 7.
#include <cstdio>

#include "tools/level_writer.h"
#include "tools/rules_writer.h"
#include "tools/volcano_writer.h"

namespace {

constexpr u8 kGreen = 6, kRed = 2, kYellow = 7, kBlue = 4, kGrey = 16, kOrange = 8;

const struct {
    const char* model;
    u8 colour;
    const char* anim;
} kAnimals[] = { { "SHACH_LIZZARD", kGreen, "WALK" }, { "PAPAGEI", kRed, "FLY" }, { "BUTTERFLY(SHACH)", kYellow, "FLY" } };

// The rows' pace, hit dice and courage (V_SHOOTER5's courage is its side: 0 veers to 3072).
const struct {
    const char* key;
    u16 walk;
    u32 hitDice;
    u8 courage;
} kRows[] = {
    { "V_SHOOTER1", 200, 0x0102, 128 }, { "V_SHOOTER2", 160, 0x0102, 128 },     { "V_SHOOTER3", 180, 0x0102, 128 },
    { "V_SHOOTER4", 220, 0x0102, 128 }, { "V_SHOOTER5", 240, 0x0101, 0 },       { "V_SHOOTER6", 150, 0x0103, 128 },
    { "V_PAPAGEI", 90, 0x0101, 40 },    { "V_BUTTERFLY", 50, 0x0101, 40 },      { "V_SHACHLIZZARD", 80, 0x0101, 40 },
};

// A ring of four waypoints round the point, `half` from it, each joined to its two neighbours.
void Ring(LevelDesc& level, i32 x, i32 z, i32 half)
{
    const u16 first = u16(level.waypoints.size());
    const i32 at[4][2] = { { x - half, z - half }, { x + half, z - half }, { x + half, z + half }, { x - half, z + half } };
    for (int i = 0; i < 4; i++) {
        Waypoint w = {};
        w.x = u16(at[i][0] / 64), w.z = u16(at[i][1] / 64);
        for (u16& n : w.next) n = 0xFFFF;
        w.next[0] = u16(first + (i + 1) % 4), w.next[1] = u16(first + (i + 3) % 4);
        level.waypoints.push_back(w);
    }
}

CreaturePlacement Creature(const char* key, const char* anim, i32 x, i32 y, i32 z)
{
    CreaturePlacement c = levw_Creature(key, anim, x, y, z, 0);
    std::snprintf(reinterpret_cast<char*>(c.priv), sizeof c.priv, "%s", key);
    return c;
}

// A lizard, two parrots and two butterflies about a garden with its path ring.
void AddAnimalGarden(LevelDesc& level, i32 x, i32 y, i32 z)
{
    Ring(level, x, z, 6144);
    level.creatures.push_back(Creature("V_SHACHLIZZARD", "WALK", x, y, z));
    level.creatures.push_back(Creature("V_PAPAGEI", "FLY", x - 4096, y, z));
    level.creatures.push_back(Creature("V_PAPAGEI", "FLY", x + 4096, y, z + 2048));
    level.creatures.push_back(Creature("V_BUTTERFLY", "FLY", x, y, z - 4096));
    level.creatures.push_back(Creature("V_BUTTERFLY", "FLY", x + 2048, y, z + 4096));
}

// The village's animals, east of its square and clear of its people and zones.
void AddVillageAnimals(LevelDesc& level) { AddAnimalGarden(level, 100352, 0, 141312); }

}   // namespace

void vlcw_AddShooterFigures(TplDesc& set, std::vector<AnimSetDesc>& sets)
{
    const struct {
        const char* name;
        u8 colour;
    } flyers[] = { { "SHOOTERENEMY_A", kGrey }, { "SHOOTERENEMY_B", kBlue },  { "SHOOTERENEMY_C", kOrange },
                   { "SHOOTERENEMY_D", kRed },  { "SHOOTERENEMY_E", kGreen }, { "SHOOTERENEMY_F", kYellow } };
    std::vector<RegionFigure> figures;
    for (const auto& f : flyers) figures.push_back({ f.name, f.colour, { { "FLY", 2 } } });
    // V_SHOOTER2's missile.
    figures.push_back({ "SHOOTERANGRIFF", kOrange, { { "ANGRIFF", 2 } } });
    for (const auto& a : kAnimals) figures.push_back({ a.model, a.colour, { { a.anim, 2 } } });
    rgnw_AddFigures(set, sets, figures);
}

void vlcw_AddShooterSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    char name[40];
    int hz = 900;
    for (const auto& a : kAnimals) {
        std::snprintf(name, sizeof name, "%s_WALK", a.model);
        out.push_back(sndw_Sound(name, sndw_Tone(r, hz, 90, 2500), r));
        hz += 400;
    }
}

void vlcw_AddShooterRules(std::vector<CreatureRule>& creatures, std::vector<AttackRule>&)
{
    for (const auto& row : kRows) {
        CreatureRule c = rulw_Creature(row.key, 1, row.hitDice, 10);
        c.walkSpeed = row.walk;
        c.courage = row.courage;
        c.thinkTime = 240;
        c.homeRange = 8;
        c.idleChance = 0;
        creatures.push_back(c);
    }
}

void vlcw_AddShooters(LevelDesc& level, const VolcanoMapInfo& m)
{
    const i32 y = m.base * 512;
    if (m.map == 1) AddVillageAnimals(level);
    if (m.map == 5) AddAnimalGarden(level, 75776, y, 22528);
    if (m.map != 7) return;
    // The six kinds one after another down the strip ahead of the entries, each coming back along
    // heading 2048 towards the hero.
    char key[16];
    for (int i = 0; i < 6; i++) {
        std::snprintf(key, sizeof key, "V_SHOOTER%d", i + 1);
        level.creatures.push_back(Creature(key, "FLY", m.columns * 1024, y, m.rows * 2048 - 30720 - 12288 * i));
    }
}
