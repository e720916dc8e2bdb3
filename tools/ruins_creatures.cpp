// tools/ruins_creatures.cpp — the ruins' walking creatures, drone, parrot and fish in the sample data:
// their figures and sounds, their rules and attacks, and where they stand: the parrot by the way in
// and a drone over a strip of poison ground on map 9, a fish source in map 6's lake, and mule rats
// and apes in the hall of map 10; on map 11 the octopus's lake with its raised bank, the casters,
// the hulax and the archer round it, and the Old One's four waves.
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
    // The octopus, the casters, the hulax and the archer.
    { "KRAKE", u8(kBlue + 20), { { "WALK", 2 }, { "ATTACK", 4 }, { "HIT", 2 } } },
    { "GEVATTERTOD", kGrey, { { "WALK", 2 }, { "ATTACK", 6 }, { "HIT", 2 } } },
    { "GEVATTERTOD_MISSILE", u8(kGrey + 40), { { "MISSILE", 2 } } },
    { "FIREDEMON", kRed, { { "WALK", 2 }, { "ATTACK", 4 }, { "HIT", 2 } } },
    { "VOODOOWARRIOR", u8(kBrown + 20), { { "WALK", 2 }, { "ATTACK", 4 }, { "HIT", 2 } } },
    { "VOODOOSUMMONER", u8(kGreen + 20), { { "WALK", 2 }, { "ATTACK", 4 }, { "HIT", 2 } } },
    { "HULAX", u8(kGrey + 20), { { "WALK", 2 }, { "HIT", 2 } } },
    { "ARCHER", u8(kOrange + 20), { { "WALK", 2 }, { "ATTACK", 4 }, { "HIT", 2 }, { "FLY", 2 } } },
};

// Map 11's lake: a bed at 0 under water at 1024, ringed by a bank two cells wide at 1536, so that
// the octopus swimming on the bed can leap onto the bank.
// It lies west of the thunder machine, off the Old One's ways.
constexpr int LAKE_MAP = 11, LAKE_X0 = 40, LAKE_X1 = 52, LAKE_Z0 = 60, LAKE_Z1 = 72, BANK = 2;
constexpr int BANK_BASE = 3;     // in 512s
constexpr i8 LAKE_SURFACE = 4;   // in 256s
constexpr i32 LAKE_MID_X = (LAKE_X0 + LAKE_X1) * 1024, LAKE_MID_Z = (LAKE_Z0 + LAKE_Z1) * 1024;
constexpr i32 BANK_Y = BANK_BASE * 512;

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
    // Round the lake on map 11, each on the ground beyond its bank.
    { LAKE_MAP, "R_OCTOPUS", "WALK", LAKE_MID_X, LAKE_MID_Z },
    { LAKE_MAP, "V_DEATH", "WALK", LAKE_MID_X - 20480, LAKE_MID_Z - 8192 },
    { LAKE_MAP, "V_FIREDEMON", "WALK", LAKE_MID_X - 20480, LAKE_MID_Z + 8192 },
    { LAKE_MAP, "R_VOODOOWAR", "WALK", LAKE_MID_X + 20480, LAKE_MID_Z - 8192 },
    { LAKE_MAP, "R_VOODOOWAR2", "WALK", LAKE_MID_X + 20480, LAKE_MID_Z },
    { LAKE_MAP, "R_VOODOOSUM", "WALK", LAKE_MID_X + 20480, LAKE_MID_Z + 8192 },
    { LAKE_MAP, "R_HULAX", "WALK", LAKE_MID_X - 8192, LAKE_MID_Z + 20480 },
    { LAKE_MAP, "R_ARCHER", "WALK", LAKE_MID_X + 16384, LAKE_MID_Z - 20480 },
};

// Who comes with each of the Old One's waves, beside the warrior the map names first.
const struct {
    const char* wave;
    const char* key;
} kWaves[] = {
    { "VOODOO1", "R_VOODOOWAR" },  { "VOODOO2", "R_VOODOOWAR2" }, { "VOODOO2", "R_VOODOOSUM" },
    { "VOODOO3", "R_VOODOOWAR2" }, { "VOODOO3", "V_FIREDEMON" },  { "VOODOO4", "V_DEATH" },
    { "VOODOO4", "R_ARCHER" },     { "VOODOO4", "R_HULAX" },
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
    // The spent summoner's mana.
    out.push_back(sndw_Sound("MANA", sndw_Melody(r, { 700, 1000, 1300 }, 90, 5000), r));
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
        // The casters keep their distance and cast from afar; the archer shoots from further still.
        { "R_OCTOPUS", 110, 3, 240 },  { "V_DEATH", 90, 6, 240 },     { "V_FIREDEMON", 110, 3, 240 },
        { "R_VOODOOWAR", 100, 6, 240 }, { "R_VOODOOWAR2", 100, 6, 240 }, { "R_VOODOOSUM", 80, 7, 240 },
        { "R_HULAX", 120, 5, 240 },    { "R_ARCHER", 80, 9, 240 },
    };
    for (const auto& row : rows) {
        // A row the writer already has takes these values in its place.
        CreatureRule* kept = nullptr;
        for (CreatureRule& c : creatures)
            if (std::strncmp(c.name, row.key, sizeof c.name) == 0) kept = &c;
        CreatureRule c = kept ? *kept : rulw_Creature(row.key, 2, 0x0206, 15);
        c.walkSpeed = row.walk;
        c.attackRange = row.attackRange;
        c.thinkTime = row.thinkTime;
        c.courage = 220;
        c.groupCourage = 20;
        c.sightRange = 10;
        c.idleChance = 0;
        if (kept)
            *kept = c;
        else
            creatures.push_back(c);
    }
    // One or two hit points a blow, so the sample hero lasts.
    for (const char* a : { "W_MULERAT", "W_APE", "W_FIRESKULL", "W_DROHNE", "W_OCTOPUS", "W_DEATH", "W_FIREDEMON",
                           "W_VOODOOWAR", "W_VOODOOWAR2", "W_HULAX", "W_ARCHER" })
        attacks.push_back(rulw_Attack(a, 0x0102, 0x0102, 0));
}

static void AddLake(LevelDesc& level, const RuinsMapInfo& m)
{
    level.cellMeshes.push_back(levw_FlatCellMesh(LAKE_SURFACE));
    const int lake = int(level.cellMeshes.size());
    for (int z = LAKE_Z0 - BANK; z < LAKE_Z1 + BANK; z++)
        for (int x = LAKE_X0 - BANK; x < LAKE_X1 + BANK; x++) {
            const size_t at = size_t(z * m.columns + x) * 2;
            const bool water = x >= LAKE_X0 && x < LAKE_X1 && z >= LAKE_Z0 && z < LAKE_Z1;
            level.grid[at] = water ? levw_CellWord(0, 0, lake, 5) : levw_CellWord(BANK_BASE, 0, 1, 4);
            level.grid[at + 1] = water ? levw_CellWord(0, 0, lake, 0) : levw_CellWord(BANK_BASE, 0, 1, 0);
        }
    levw_WallRaisedCells(level);
}

// Each wave stands hidden in a row of its own north of where the Old One calls it, in sight of the
// hero there: the warrior the map names first, then the others a cell apart.
constexpr i32 WAVE_X = 124928, WAVE_Z = 96256;

static void AddWaves(LevelDesc& level)
{
    const size_t placed = level.creatures.size();
    for (size_t i = 0; i < placed; i++) {
        CreaturePlacement& first = level.creatures[i];
        const char* name = reinterpret_cast<const char*>(first.priv);
        if (std::strncmp(name, "VOODOO", 6) != 0 || name[6] < '1' || name[6] > '4' || name[7]) continue;
        first.pos[0] = WAVE_X;
        first.pos[2] = WAVE_Z - 2048 * (name[6] - '1');
        const CreaturePlacement at = first;   // the row grows below
        int n = 0;
        for (const auto& w : kWaves) {
            if (std::strncmp(reinterpret_cast<const char*>(at.priv), w.wave, sizeof at.priv) != 0) continue;
            CreaturePlacement c = levw_Creature(w.key, "WALK", at.pos[0] + 2048 * ++n, at.pos[1], at.pos[2], 0);
            std::snprintf(reinterpret_cast<char*>(c.priv), sizeof c.priv, "%s", w.wave);
            c.flags |= at.flags & plc_HIDDEN;
            level.creatures.push_back(c);
        }
    }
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
    if (m.map == LAKE_MAP) AddLake(level, m);
    for (const Placed& p : kPlaced) {
        if (p.map != m.map) continue;
        CreaturePlacement c = levw_Creature(p.key, p.anim, p.x, GROUND_Y, p.z, 0);
        std::snprintf(reinterpret_cast<char*>(c.priv), sizeof c.priv, "%s", p.key);
        level.creatures.push_back(c);
    }
    if (m.map == LAKE_MAP) AddWaves(level);
}
