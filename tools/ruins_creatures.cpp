// tools/ruins_creatures.cpp — the ruins' walking creatures, drone, parrot and fish in the sample data:
// their figures and sounds, their rules and attacks, and where they stand: the parrot by the way in
// and a drone over a strip of poison ground on map 9, a fish source in map 6's lake, and mule rats
// and apes in the hall of map 10.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/level_writer.h"
#include "world/trigger.h"
#include "tools/rules_writer.h"
#include "tools/ruins_writer.h"

namespace {

constexpr u8 kBrown = 9, kGreen = 6, kOrange = 8, kGrey = 16, kRed = 3, kBlue = 4;
constexpr i32 GROUND_Y = 1024;

// Each set with its class's animations (a stride of two frames, an attack of four).
const RegionFigure kFigures[] = {
    { "MULERAT", kBrown, { { "WALK", 2 }, { "ATTACK", 4 }, { "HIT", 2 } } },
    { "APE", kBrown, { { "WALK", 2 }, { "ATTACK", 4 }, { "HIT", 2 } } },
    { "EARTHTHING", kGreen, { { "WALK", 2 }, { "HIT", 2 } } },
    { "FIRESKULL", kOrange, { { "FLY", 2 }, { "ATTACK", 4 }, { "HIT", 2 } } },
    { "RUINDROHNE", u8(kGrey + 20), { { "STAND", 1 }, { "FLY", 2 }, { "ACTIVE", 2 } } },
    { "RUINS_PAPAGEI", kRed, { { "FLY", 2 }, { "EAT", 2 } } },
    { "RUINSFISH", kBlue, { { "SWIM", 2 }, { "DEAD", 1 } } },
};

// The poison strip of map 9, in cells, a few steps ahead of entry point 1.
constexpr int POISON_X0 = 2, POISON_X1 = 6, POISON_Z0 = 4, POISON_Z1 = 6;

struct Placed {
    int map;
    const char* key;
    const char* anim;
    i32 x, z;
};
const Placed kPlaced[] = {
    { 9, "R_PAPAGEI", "FLY", 14336, 8192 },
    { 9, "R_DROHNE", "STAND", (POISON_X0 + POISON_X1) * 1024, (POISON_Z0 + POISON_Z1) * 1024 },
    { 6, "R_TFISH", "SWIM", 40960, 40960 },
    { 10, "V_MULERAT", "WALK", 16384, 18432 },
    { 10, "V_MULERAT", "WALK", 22528, 18432 },
    { 10, "R_APE", "WALK", 28672, 20480 },
    { 10, "R_APE", "WALK", 34816, 20480 },
};

}   // namespace

void ruiw_AddCreatureFigures(std::vector<RegionFigure>& figures)
{
    for (const RegionFigure& f : kFigures) {
        RegionFigure* same = nullptr;
        for (RegionFigure& g : figures)
            if (std::strcmp(g.name, f.name) == 0) same = &g;
        if (!same) {
            figures.push_back(f);
            continue;
        }
        for (const auto& anim : f.anims) {
            bool known = false;
            for (const auto& a : same->anims) known |= std::strcmp(a.first, anim.first) == 0;
            if (!known) same->anims.push_back(anim);
        }
    }
}

void ruiw_AddCreatureSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    int hz = 150;
    char name[48];
    for (const RegionFigure& f : kFigures) {
        static const char* const kKinds[] = { "WALK", "ATTACK", "HIT", "DEAD" };
        for (int k = 0; k < 4; k++) {
            std::snprintf(name, sizeof name, "%s_%s", f.name, kKinds[k]);
            if (k == 0)
                out.push_back(sndw_Sound(name, sndw_Tone(r, u16(hz), 140, 3000), r));
            else
                out.push_back(sndw_Sound(name, sndw_Noise(r, u16(120 + 60 * k), 6000, u32(hz + k)), r));
        }
        hz += 40;
    }
    SoundDesc fly = sndw_Sound("RUINDROHNE_FLY", sndw_Tone(r, 240, 900, 4000), r);
    fly.loop = 1;
    out.push_back(fly);
    out.push_back(sndw_Sound("PARROT", sndw_Melody(r, { 1800, 2400, 1600 }, 70, 6000), r));
}

void ruiw_AddCreatureRules(std::vector<CreatureRule>& creatures, std::vector<AttackRule>& attacks)
{
    // Ranges in cells; the fish decide often and swim slowly, the parrot flies at the hero's pace.
    const struct {
        const char* key;
        u16 walk;
        u8 attackRange;
        u16 thinkTime;
    } rows[] = {
        { "V_MULERAT", 120, 2, 240 }, { "R_APE", 130, 2, 240 },    { "T_EARTHTHING", 60, 1, 240 },
        { "T_FIRESKULL", 100, 5, 240 }, { "R_DROHNE", 0, 1, 240 }, { "R_PAPAGEI", 200, 1, 240 },
        { "R_TFISH", 60, 1, 480 },     { "R_ETFISH", 60, 1, 480 },
    };
    for (const auto& row : rows) {
        CreatureRule c = rulw_Creature(row.key, 2, 0x0206, 15);
        c.walkSpeed = row.walk;
        c.attackRange = row.attackRange;
        c.thinkTime = row.thinkTime;
        c.courage = 220;
        c.groupCourage = 20;
        c.sightRange = 10;
        c.idleChance = 0;
        creatures.push_back(c);
    }
    // One or two hit points a blow, so the sample hero lasts.
    for (const char* a : { "W_MULERAT", "W_APE", "W_FIRESKULL", "W_DROHNE" })
        attacks.push_back(rulw_Attack(a, 0x0102, 0x0102, 0));
}

void ruiw_AddCreatures(LevelDesc& level, const RuinsMapInfo& m)
{
    if (m.map == 9)
        for (int z = POISON_Z0; z < POISON_Z1; z++)
            for (int x = POISON_X0; x < POISON_X1; x++) {
                const size_t at = size_t(z * m.columns + x) * 2;
                level.grid[at] = levw_CellWord(2, 0, 1, 1);
            }
    // The feeding places' zones start just under the floor, so that the berries' point lies low
    // enough for the parrot, coming down to it from its flight, to reach and eat there.
    if (m.map == 9)
        for (TriggerZone& z : level.zones)
            if (std::strncmp(z.name, "E_FEED", 6) == 0 || std::strncmp(z.name, "E_USE", 5) == 0)
                z.min[1] = GROUND_Y - 1024;
    for (const Placed& p : kPlaced) {
        if (p.map != m.map) continue;
        CreaturePlacement c = levw_Creature(p.key, p.anim, p.x, GROUND_Y, p.z, 0);
        std::snprintf(reinterpret_cast<char*>(c.priv), sizeof c.priv, "%s", p.key);
        level.creatures.push_back(c);
    }
}
