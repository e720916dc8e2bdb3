// tools/ruins_creatures.cpp — the ruins' walking creatures, drone, parrot and fish in the sample data:
// their figures and sounds, their rules and attacks, and where they stand: the parrot by the way in
// and a drone over a strip of poison ground on map 9, a fish source in map 6's lake, and mule rats
// and apes in the hall of map 10; on map 11 the octopus's lake with its raised bank, the casters,
// the hulax and the archer round it, and the Old One's four waves.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "regions/ruins/ruins.h"
#include "tools/level_writer.h"
#include "tools/model_writer.h"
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
    // The boulder's blows, roar, hurt and fall; the big ape's.
    u32 seed = 90;
    for (const char* n : { "BOULDER_BEAT", "BOULDER_BEAT2", "BOULDER_HIT", "BOULDER_DEAD", "BIGAPE_BEAT", "BIGAPE_HIT" })
        out.push_back(sndw_Sound(n, sndw_Noise(r, 260, 9000, seed++), r));
    out.push_back(sndw_Sound("BOULDER_ATTACK", sndw_Melody(r, { 90, 70, 60 }, 200, 9000), r));
    out.push_back(sndw_Sound("BIGAPE_ATTACK", sndw_Melody(r, { 300, 220 }, 120, 7000), r));
    out.push_back(sndw_Sound("BIGAPE_DEAD", sndw_Melody(r, { 240, 180, 120 }, 220, 7000), r));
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
    // The boulder and the big ape, for a hero of level ten or so; the big ape calls an ape every ten
    // seconds.
    creatures.push_back(rulw_Creature("R_BOULDER", 12, 2u << 16 | 240, 6000));
    CreatureRule big = rulw_Creature("R_BIGAPE", 10, 2u << 16 | 120, 3000);
    big.thinkTime = 4800;
    creatures.push_back(big);
    for (const char* a : { "W_EB_BOULDER", "W_BLD_PUNCH", "W_BLD_WAVE", "W_BIGAPE" })
        attacks.push_back(rulw_Attack(a, 0x0204, 0x0204, 0));
    attacks.push_back(rulw_Attack("W_BLD_ROCK", 0x0103, 0x0103, 0));
    // One or two hit points a blow, so the sample hero lasts.
    for (const char* a : { "W_MULERAT", "W_APE", "W_FIRESKULL", "W_DROHNE", "W_OCTOPUS", "W_DEATH", "W_FIREDEMON",
                           "W_VOODOOWAR", "W_VOODOOWAR2", "W_HULAX", "W_ARCHER" })
        attacks.push_back(rulw_Attack(a, 0x0102, 0x0102, 0));
}

static void AddLake(LevelDesc& level, const RuinsMapInfo& m)
{
    level.cellMeshes.push_back(levw_WaterCellMesh(LAKE_SURFACE, levw_TextureIndex(level, "WATER_A")));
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

// The boulder's hall at the near side of the breaking floor, with the fire pit at its west end: the
// boulder stands back from the floor, the boulder run's zone lies between them off the way across.
constexpr i32 BOULDER_X = 24576, BOULDER_Z = 114688;
constexpr i32 DASH_X = 40960, DASH_Z = 126976;
// The big ape of map 9 beyond the berries' places, its punching zone round it, its throwing zone
// wider; the apes it calls come to its south-east.
constexpr i32 BIGAPE_X = 155648, BIGAPE_Z = 61440;
constexpr i32 PUNCH_HALF = 6144, THROW_HALF = 20480;

static void AddBosses(LevelDesc& level, const RuinsMapInfo& m)
{
    if (m.map == 2) {
        for (CreaturePlacement& c : level.creatures)
            if (std::strncmp(reinterpret_cast<const char*>(c.priv), "BOULDER", sizeof c.priv) == 0)
                c.pos[0] = BOULDER_X, c.pos[2] = BOULDER_Z;
        for (TriggerZone& z : level.zones)
            if (std::strcmp(z.name, "W_BOULDERDASH") == 0) z = rgnw_Zone("W_BOULDERDASH", DASH_X, GROUND_Y, DASH_Z, 2048);
    }
    if (m.map == 9) {
        CreaturePlacement c = levw_Creature("R_BIGAPE", "STAND", BIGAPE_X, GROUND_Y, BIGAPE_Z, 0);
        std::snprintf(reinterpret_cast<char*>(c.priv), sizeof c.priv, "%s", "BIGAPE");
        level.creatures.push_back(c);
        level.zones.push_back(rgnw_Zone("_BIGAPEATTACKA", BIGAPE_X, GROUND_Y, BIGAPE_Z, PUNCH_HALF));
        level.zones.push_back(rgnw_Zone("_BIGAPEATTACKB", BIGAPE_X, GROUND_Y, BIGAPE_Z, THROW_HALF));
    }
    if (m.map == 6) {
        // Arcan sits beside his talk's zone.
        CreaturePlacement c = levw_Creature("ARCAN", "STAND", 8192, GROUND_Y, 12288, 0);
        std::snprintf(reinterpret_cast<char*>(c.priv), sizeof c.priv, "%s", "ARCAN");
        level.creatures.push_back(c);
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
    AddBosses(level, m);
}

// --- the boulder, the big ape, Arcan and the coconut -------------------------------------------

namespace {

// A giant: a box for the body (vertices 0-3 its foot, 4-7 its top, front at -z), then its marked
// points, each limb of them joined to the box's side by two faces.
struct GiantLimb {
    u16 point, a, b, c;   // faces (point, a, b) and (point, b, c)
};
struct GiantPose {
    i16 top;                // the body's height over its foot
    i16 points[5][3];       // the marked points
};
struct GiantAnim {
    const char* name;
    u16 duration;
    u16 next;   // MODEL_ANIM_STOP: it ends there
    std::vector<GiantPose> poses;
};

void AddGiant(LevelDesc& level, const char* setName, i16 half, i16 foot, int pointCount,
              const std::vector<GiantLimb>& limbs, const std::vector<GiantAnim>& anims)
{
    const u16 stone = levw_TextureIndex(level, "STONE_A");
    auto face = [&](int n, std::initializer_list<u16> v) {
        AnimFaceDesc f;
        f.n = n;
        f.code = n == 4 ? 0x3C : 0x34;
        int k = 0;
        for (u16 i : v) {
            f.v[k] = i;
            f.light[k] = 150;
            f.uv[k][0] = u8(k & 1 ? 255 : 0), f.uv[k][1] = u8(k & 2 ? 255 : 0);
            k++;
        }
        f.texture = stone;
        return f;
    };
    // The four sides and the top, each wound both ways so that it shows from either side.
    std::vector<AnimFaceDesc> faces;
    for (const auto& q : { std::array<u16, 4>{ 0, 1, 4, 5 }, std::array<u16, 4>{ 1, 2, 5, 6 },
                           std::array<u16, 4>{ 2, 3, 6, 7 }, std::array<u16, 4>{ 3, 0, 7, 4 },
                           std::array<u16, 4>{ 4, 5, 7, 6 } }) {
        faces.push_back(face(4, { q[0], q[1], q[2], q[3] }));
        faces.push_back(face(4, { q[1], q[0], q[3], q[2] }));
    }
    // A limb shows from both sides.
    for (const GiantLimb& l : limbs)
        for (const auto& t : { std::array<u16, 3>{ l.point, l.a, l.b }, std::array<u16, 3>{ l.point, l.b, l.c } }) {
            faces.push_back(face(3, { t[0], t[1], t[2] }));
            faces.push_back(face(3, { t[0], t[2], t[1] }));
        }
    const u16 vertices = u16(8 + pointCount);
    std::vector<u16> flags(vertices, 0);
    for (int i = 0; i < pointCount; i++) flags[size_t(8 + i)] = RUINS_MARKED_VERTEX;
    // The poses give (x, height, z as the world's with the front at -z); a model keeps its height in
    // its third coordinate and its front along its second.
    auto put = [&](i16 x, i16 height, i16 z) {
        level.keyFrameVertices.insert(level.keyFrameVertices.end(), { x, i16(-z), i16(foot + height) });
    };
    const i16 reach = i16(half * 3);
    const i16 c1[3] = { i16(-reach), i16(-reach), foot }, c2[3] = { reach, reach, i16(foot + 4 * half) };
    level.animModels.push_back(mdw_AnimModel(vertices, c1, c2, faces, flags));
    ModelAnimSetDesc set{ setName, {} };
    for (const GiantAnim& a : anims) {
        set.anims.push_back({ a.name, u16(level.keyFrames.size()), u8(a.poses.size()), a.next });
        for (const GiantPose& p : a.poses) {
            level.keyFrames.push_back({ u32(level.keyFrameVertices.size() / 3), a.duration });
            const i16 ring[4][2] = { { i16(-half), i16(-half) }, { half, i16(-half) }, { half, half }, { i16(-half), half } };
            for (int y = 0; y < 2; y++)
                for (const auto& r : ring) put(r[0], y ? p.top : 0, r[1]);
            for (int i = 0; i < pointCount; i++) put(p.points[i][0], p.points[i][1], p.points[i][2]);
        }
    }
    level.animSets.push_back(set);
}

constexpr u16 STOP = 65535;

// The boulder: its rock on top, its eyes in front, its fists at its sides. It stands at height 0
// while the hall's floor lies at 1024, so its figure stands on a foot 1024 up. Pounding repeats key
// frames 9 and 10 (the first fist up, then down), the double punch brings both fists forward to
// hit the ground at 11, the roar throws its rocks at 2.
void AddBoulder(LevelDesc& level)
{
    constexpr i16 H = 2560, TOP = 5120;
    auto pose = [](i16 top, i16 lx, i16 ly, i16 lz, i16 rx, i16 ry, i16 rz) {
        return GiantPose{ top,
                          { { 0, i16(top + 600), i16(-H / 2) },
                            { -800, i16(top - 1000), i16(-H - 20) },
                            { 800, i16(top - 1000), i16(-H - 20) },
                            { lx, ly, lz },
                            { rx, ry, rz } } };
    };
    auto rest = [&](i16 top) { return pose(top, -H - 900, 1800, -H + 400, H + 900, 1800, -H + 400); };
    std::vector<GiantPose> pound, punch, roar, wake, die;
    for (int f = 0; f < 12; f++) {
        const i16 up = i16(f < 9 ? 1800 + 400 * f : f == 9 ? 5600 : f == 10 ? 200 : 1800);
        pound.push_back(pose(TOP, -H - 900, up, i16(-H - 600), H + 900, 1800, -H + 400));
    }
    for (int f = 0; f < 13; f++) {
        const i16 z = i16(f < 4 ? -H + 400 + 500 * f : f < 11 ? -H - 400 * (f - 3) : f == 11 ? -H - 3000 : -H);
        const i16 y = i16(f == 11 ? 100 : f < 4 ? 2400 : 3200);
        punch.push_back(pose(TOP, -H - 700, y, z, H + 700, y, z));
    }
    for (int f = 0; f < 4; f++) roar.push_back(pose(i16(TOP + 300 * f), -H - 1200, i16(3000 + 600 * f), -H, H + 1200, i16(3000 + 600 * f), -H));
    for (int f = 0; f < 4; f++) wake.push_back(rest(i16(TOP - 2400 + 800 * f)));
    for (int f = 0; f < 4; f++) die.push_back(rest(i16(TOP - 1200 * (f + 1))));
    AddGiant(level, "BOULDER", H, 1024, BOULDER_POINTS, { { 11, 0, 4, 7 }, { 12, 5, 1, 6 } },
             { { "BOULDER_STAND", 128, 0, { rest(TOP), rest(TOP - 120) } },
               { "BOULDER_ATTACK", 512, 0, pound },
               { "BOULDER_ATTACKB", 512, 0, punch },
               { "BOULDER_LOUGH", 256, 0, { rest(TOP), rest(TOP + 200) } },
               { "BOULDER_ROAR", 256, 0, roar },
               { "BOULDER_WAKEUP", 128, 0, wake },
               { "BOULDER_DIE", 256, STOP, die } });
}

// The big ape: its two hands. The throw's hand goes up and lets the coconut go at key frame 5, the
// punch brings both hands down in front at 6; the fall ends lying at 7.
void AddBigApe(LevelDesc& level)
{
    constexpr i16 H = 1400, TOP = 4600;
    auto pose = [](i16 top, i16 ly, i16 lz, i16 ry, i16 rz) {
        return GiantPose{ top, { { -H - 600, ly, lz }, { H + 600, ry, rz } } };
    };
    const GiantPose rest = pose(TOP, 2000, -H, 2000, -H);
    std::vector<GiantPose> thrown, punch, die;
    for (int f = 0; f < 8; f++) thrown.push_back(pose(TOP, i16(f < 5 ? 2000 + 800 * f : 3000), i16(f < 5 ? 0 : -H - 1500), 2000, -H));
    for (int f = 0; f < 8; f++) {
        const i16 y = i16(f < 5 ? 2000 + 700 * f : f == 6 ? 600 : 2000), z = i16(f == 6 ? -H - 1800 : -H);
        punch.push_back(pose(TOP, y, z, y, z));
    }
    for (int f = 0; f < 8; f++) die.push_back(pose(i16(TOP - 500 * f), i16(2000 - 220 * f), -H, i16(2000 - 220 * f), -H));
    AddGiant(level, "BIGAPE", H, 0, BIGAPE_HANDS, { { 8, 0, 4, 7 }, { 9, 5, 1, 6 } },
             { { "BIGAPE_STAND", 128, 0, { rest, pose(TOP - 100, 1900, -H, 1900, -H) } },
               { "BIGAPE_ATTACK", 512, 0, thrown },
               { "BIGAPE_BATTACK", 512, 0, punch },
               { "BIGAPE_CRY", 256, 0, { rest, pose(TOP + 200, 4000, -H, 4000, -H) } },
               { "BIGAPE_HIT", 256, 0, { pose(TOP - 300, 1800, -H, 1800, -H), rest } },
               { "BIGAPE_DIE", 256, STOP, die } });
}

}   // namespace

void ruiw_AddBossModels(LevelDesc& level)
{
    AddBoulder(level);
    AddBigApe(level);
    // Arcan sits, or stands frozen in the second pose's loop.
    mdw_AddAnimatedBoxFrames(level, "ARCAN", 512, 3072, { { "ARCAN_SIT", 2, 128 }, { "ARCAN_FREEZED", 8, 128 } });
    level.rigidModels.push_back(levw_BoxModel(256));
    level.modelNames.push_back("COCONUT");
}
