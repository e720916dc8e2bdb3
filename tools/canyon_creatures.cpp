// tools/canyon_creatures.cpp — the canyon's creatures in the sample data: their rules and attacks,
// their figures and missiles drawn by code, their cries, and where they stand on the maps.
#include <cstring>

#include "tools/canyon_writer.h"
#include "tools/model_writer.h"
#include "tools/rules_writer.h"
#include "tools/tpl_writer.h"

namespace {

// How a creature looks: the shape drawn, its colours, the names of its move and attack animations
// (null: none), whether it has a hit pose, and the event frame it holds while a spell runs.
enum Shape { CRAWLER, WALKER, FLOATER, WORM };

struct Figure {
    const char* model;
    Shape shape;
    u8 body, mark;
    const char* move;
    const char* attack;
    bool hit;
    int holdFrame;   // -1 none
};

constexpr u8 kBlack = 0, kWhite = 1, kRed = 2, kDarkRed = 3, kBlue = 4, kDarkBlue = 5, kGreen = 6, kGold = 7,
             kOrange = 8, kBrown = 9, kSkin = 10, kGrey0 = 16, kStone0 = 64, kClear = 255;

// The models of the creature rows, with their classes' animations.
const Figure kFigures[] = {
    { "CANYONSCORPION", CRAWLER, kOrange, kBlack, "WALK", "ATTACK", true, -1 },
    { "SANDWORM", WORM, kGold, kBrown, "WALK", "ATTACK", false, -1 },
    { "LIMULUS", CRAWLER, kDarkBlue, kWhite, "WALK", nullptr, false, -1 },
    { "LIZARDMAGE", WALKER, kGreen, kBlue, "WALK", "ATTACK", true, 1 },
    { "LIZARDWARRRIOR", WALKER, kGreen, kDarkRed, "WALK", "ATTACK", true, -1 },
    { "LIZZARD_BOMBER", FLOATER, kGreen, kGold, "FLY", "ATTACK", true, -1 },
    { "LIZZARD_PILOT", WALKER, kGreen, kGold, "WALK", "ATTACK", true, -1 },
    { "STONEMONSTER", WALKER, u8(kStone0 + 6), u8(kStone0 + 14), "WALK", "ATTACK", true, -1 },
    { "MOLLUSK", CRAWLER, kSkin, kDarkRed, "WALK", "ATTACK", false, -1 },
    { "ANT", CRAWLER, kDarkRed, kBlack, "WALK", "ATTACK", false, -1 },
    { "BEHOLDER", FLOATER, kSkin, kRed, "WALK", "ATTACK", false, -1 },
    { "CANYON_SKELETON", WALKER, kWhite, u8(kGrey0 + 12), "WALK", "ATTACK", true, -1 },
    { "DYNAMITEKOBOLD", WALKER, kBrown, kRed, "WALK", "THROW", true, -1 },
    { "DRONE", FLOATER, u8(kGrey0 + 20), kOrange, "FLY", nullptr, false, -1 },
};

using Page = SpritePage;

void Disc(Page& p, int cx, int cy, int r, u8 c)
{
    for (int y = -r; y <= r; y++)
        for (int x = -r; x <= r; x++)
            if (x * x + y * y <= r * r) p.Put(cx + x, cy + y, c);
}

// One 32 x 32 picture: pose 0 and 1 step, pose 2 strikes.
void Draw(Page& p, int x0, int y0, const Figure& f, int pose)
{
    const int step = pose == 1 ? 2 : 0;
    const bool strike = pose == 2;
    switch (f.shape) {
    case CRAWLER:
        p.Fill(x0 + 6, y0 + 18, 20, 8, f.body);
        for (int leg = 0; leg < 3; leg++) {
            p.Fill(x0 + 7 + 7 * leg + step, y0 + 26, 2, 4, f.body);
            p.Fill(x0 + 7 + 7 * leg - step, y0 + 26, 2, 4, f.mark);
        }
        p.Fill(x0 + (strike ? 24 : 22), y0 + 14, 6, 6, f.body);   // the head, thrust out to bite
        p.Put(x0 + (strike ? 27 : 25), y0 + 16, f.mark);
        p.Fill(x0 + 2, y0 + (strike ? 8 : 12), 4, 8, f.mark);   // the tail or shell's tip
        break;
    case WALKER:
        p.Fill(x0 + 12, y0 + 2, 8, 7, f.body);
        p.Put(x0 + 14, y0 + 4, kBlack), p.Put(x0 + 17, y0 + 4, kBlack);
        p.Fill(x0 + 10, y0 + 9, 12, 12, f.mark);
        p.Fill(x0 + 11 + step, y0 + 21, 3, 11, f.body), p.Fill(x0 + 18 - step, y0 + 21, 3, 11, f.body);
        if (strike)
            p.Fill(x0 + 22, y0 + 6, 8, 3, f.body);   // the arm thrown forward
        else
            p.Fill(x0 + 7, y0 + 10, 3, 9, f.body), p.Fill(x0 + 22, y0 + 10, 3, 9, f.body);
        break;
    case FLOATER:
        Disc(p, x0 + 16, y0 + 14, 10, f.body);
        Disc(p, x0 + 16, y0 + 13, strike ? 6 : 4, f.mark);
        p.Put(x0 + 16, y0 + 13, kBlack);
        p.Fill(x0 + 2, y0 + 8 + step, 6, 3, f.mark), p.Fill(x0 + 24, y0 + 8 + step, 6, 3, f.mark);   // wings
        break;
    case WORM:
        for (int k = 0; k < 5; k++)
            Disc(p, x0 + 5 + 5 * k, y0 + (strike ? 26 - 4 * k : 26 - ((k + pose) & 1) * 2), 3, f.body);
        p.Put(x0 + 25, y0 + (strike ? 10 : 24), f.mark);
        break;
    }
}

AnimFrame Frame(int texture, int x, int y, int w, int h, u8 duration)
{
    return spw_Frame(texture, u8(x), u8(y), spw_InPage(x, w), u8(h), duration);
}

}   // namespace

void cnyw_AddCreatureFigures(TplDesc& d, std::vector<AnimSetDesc>& sets)
{
    const int texture = int(d.pages8.size());
    d.pages8.push_back(Bytes(TPLW_PAGE8, kClear));
    Page p{ &d.pages8.back() };
    int slot = 0;
    for (const Figure& f : kFigures) {
        int at[3][2];
        for (int pose = 0; pose < 3; pose++, slot++) {
            at[pose][0] = (slot % 8) * 32, at[pose][1] = (slot / 8) * 32;
            Draw(p, at[pose][0], at[pose][1], f, pose);
        }
        auto pic = [&](int pose, u8 duration) { return Frame(texture, at[pose][0], at[pose][1], 32, 32, duration); };
        // Frames 0-1 the stride; 2-6 the attack, whose frame numbers are the events the hooks wait
        // for (a long frame where the mage holds its spell); 7 the flinch.
        AnimSetDesc set{ f.model, {}, { pic(0, 4), pic(1, 4) } };
        for (int k = 0; k < 5; k++) set.frames.push_back(pic(k == 0 ? 0 : k == 4 ? 1 : 2, k == f.holdFrame ? 40 : 12));
        set.frames.push_back(pic(1, 6));
        set.anims.push_back({ f.move, 0, 2, 0 });
        if (f.attack) set.anims.push_back({ f.attack, 2, 5, 0 });
        if (f.hit) set.anims.push_back({ "HIT", 7, 1, 0 });
        sets.push_back(set);
    }
    // The missiles, 16 x 16 in two turns each: the dynamite stick, the warriors' spit, the stone
    // monster's crystal and the bomber's bomb.
    const struct {
        const char* name;
        u8 body, mark;
    } missiles[] = { { "DYNAMITEKOBOLD_MISSILE", kRed, kGold },
                     { "LIZZARDW_MISSILE", kGreen, kWhite },
                     { "CRYSTARON_MISSILE", kBlue, kWhite },
                     { "LIZZARD_MISSILE", kBlack, kOrange } };
    int u = 0;
    for (const auto& m : missiles) {
        AnimSetDesc set{ m.name, { { "MISSILE", 0, 2, 0 } }, {} };
        for (int f = 0; f < 2; f++, u += 16) {
            Disc(p, u + 8, 200, 5, m.body);
            p.Fill(u + 7 + 2 * f, 194, 2, 3, m.mark);
            set.frames.push_back(Frame(texture, u, 192, 16, 16, 3));
        }
        sets.push_back(set);
    }
}

void cnyw_AddCreatureSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    // Each model's steps, strike, pain and death cry: one pitch a model, the cries falling.
    int hz = 180;
    u32 seed = 600;
    for (const Figure& f : kFigures) {
        const std::string model = f.model;
        out.push_back(sndw_Sound((model + "_WALK").c_str(), sndw_Noise(r, 90, 4000, seed++), r));
        out.push_back(sndw_Sound((model + "_ATTACK").c_str(), sndw_Tone(r, hz * 2, 160, 7000), r));
        out.push_back(sndw_Sound((model + "_HIT").c_str(), sndw_Tone(r, hz * 3, 110, 7000), r));
        out.push_back(sndw_Sound((model + "_DEAD").c_str(), sndw_Melody(r, { hz * 2, hz, hz / 2 }, 150, 7000), r));
        hz += 40;
    }
    // The pilot's two cries as it runs, and the bomb's bounce on the ground.
    out.push_back(sndw_Sound("LIZZARD_PILOT_FLEE", sndw_Melody(r, { 900, 700 }, 120, 7000), r));
    out.push_back(sndw_Sound("LIZZARD_PILOT_FLEE1", sndw_Melody(r, { 700, 900, 700 }, 100, 7000), r));
    out.push_back(sndw_Sound("BALL", sndw_Tone(r, 120, 200, 9000), r));
}

void cnyw_AddCreatureRules(std::vector<CreatureRule>& creatures, std::vector<AttackRule>& attacks)
{
    // Dice words: count | sides << 8. Ranges in cells (the biters stop 3072 short of the hero, so
    // they strike from two, the bomber flies 8192 over him, the warriors shoot as they close in, for
    // near him they circle and face him no more); walk speeds in units a frame.
    const struct {
        const char* key;
        u8 level;
        u32 dice;
        u16 experience, walk;
        u8 attackRange, sightRange, fearBias;
    } rows[] = {
        { "C_SCORPION", 3, 0x0308, 40, 120, 2, 6, 0 },      { "C_SANDWORM", 3, 0x0406, 50, 100, 1, 6, 0 },
        { "C_LIMULUS", 2, 0x0306, 20, 80, 1, 6, 0 },        { "C_LIZARDMAGE", 4, 0x0406, 80, 100, 5, 9, 0 },
        { "C_LIZARDWARRIOR", 3, 0x0506, 60, 140, 6, 8, 0 }, { "C_LIZARDWAR2", 4, 0x0606, 90, 140, 6, 8, 0 },
        { "C_LIZARDW2", 4, 0x0606, 90, 140, 6, 8, 0 },   // the row's own key; the W2 reads the rule above
        { "C_LIZARDBOMBER", 4, 0x0406, 80, 120, 5, 9, 0 },  { "C_LIZARDPILOT", 1, 0x0206, 20, 120, 1, 6, 220 },
        { "C_STONEMONSTER", 5, 0x0808, 120, 60, 5, 8, 0 },  { "C_MOLLUSK", 2, 0x0306, 30, 60, 2, 6, 0 },
        { "C_ANT", 2, 0x0306, 30, 140, 2, 7, 0 },           { "C_BEHOLDER", 5, 0x0608, 120, 90, 4, 9, 0 },
        { "C_SKELETON", 3, 0x0406, 50, 100, 2, 7, 0 },      { "C_DKOBOLD", 3, 0x0406, 50, 110, 4, 8, 0 },
        { "C_DRONE", 2, 0x0306, 30, 120, 1, 8, 0 },         { "POPOP", 1, 0x0106, 0, 0, 1, 1, 0 },
        { "DREIBEIN", 1, 0x0106, 0, 0, 1, 1, 0 },           { "DREIBEIN2", 1, 0x0106, 0, 0, 1, 1, 0 },
    };
    for (const auto& row : rows) {
        CreatureRule c = rulw_Creature(row.key, row.level, row.dice, row.experience);
        c.walkSpeed = row.walk;
        c.attackRange = row.attackRange;
        c.sightRange = row.sightRange;
        c.fearBias = row.fearBias;
        c.groupCourage = 40;
        c.idleChance = 0;   // they keep at the hero once they have seen him
        for (u8& resist : c.resist) resist = 100;   // every kind of damage reaches them whole
        creatures.push_back(c);
    }
    // What each hook's blow, shot, drop or blast takes.
    const struct {
        const char* name;
        u32 small, large;
        i8 kind;
    } blows[] = { { "W_SCORPION", 0x0106, 0x0104, 4 },   { "W_CSKELETON", 0x0106, 0x0104, 0 },
                  { "W_ANT", 0x0104, 0x0104, 0 },        { "W_MOLLUSK", 0x0104, 0x0103, 4 },
                  { "W_DKOBOLD", 0x0208, 0x0206, 2 },    { "W_LIZARDWAR", 0x0106, 0x0106, 0 },
                  { "W_LIZARDWAR2", 0x0108, 0x0108, 0 }, { "W_STONEMONSTER", 0x0208, 0x0206, 0 },
                  { "W_BEHOLDER", 0x0206, 0x0206, 3 },   { "W_LIZARDBOMB", 0x0208, 0x0208, 2 },
                  { "W_LIZARDMAGE", 0x0206, 0x0206, 1 } };
    for (const auto& b : blows) attacks.push_back(rulw_Attack(b.name, b.small, b.large, b.kind));
}

// --- where they stand ------------------------------------------------------------------------

namespace {

struct Placement {
    int map;
    const char* key;
    const char* anim;
    i32 x, z;
};

// Each row once on a map of its own ground, clear of the named things' rows near the entry and
// of the exits along the far wall; the fighters the scripts count stand in their zones.
const Placement kPlacements[] = {
    { 1, "C_SANDWORM", "WALK", 20480, 40960 },      { 1, "C_LIZARDBOMBER", "FLY", 40960, 53248 },
    { 1, "C_DRONE", "FLY", 61440, 40960 },          { 2, "C_SCORPION", "WALK", 36864, 40960 },
    { 2, "C_SCORPION", "WALK", 45056, 40960 },      { 2, "C_SCORPION", "WALK", 40960, 49152 },
    { 3, "C_LIZARDWARRIOR", "WALK", 36864, 45056 }, { 3, "C_LIZARDW2", "WALK", 45056, 45056 },
    { 3, "POPOP", "STAND", 12288, 61440 },          { 3, "DREIBEIN", "STAND", 20480, 61440 },
    { 3, "DREIBEIN2", "STAND", 28672, 61440 },      { 4, "C_BEHOLDER", "WALK", 20480, 32768 },
    { 4, "C_LIZARDMAGE", "WALK", 53248, 32768 },    { 9, "C_DKOBOLD", "WALK", 24576, 40960 },
    { 9, "C_LIZARDPILOT", "WALK", 61440, 40960 },   { 16, "C_ANT", "WALK", 20480, 45056 },
    { 16, "C_MOLLUSK", "WALK", 57344, 45056 },      { 17, "C_LIMULUS", "WALK", 40960, 45056 },
    { 19, "C_SKELETON", "WALK", 20480, 61440 },
};

// The zones whose creatures the canyon's update counts.
const struct {
    int map;
    const char* name;
    i32 x, z, half;
} kCountZones[] = { { 2, "_ENEMYCNT", 40960, 45056, 8192 }, { 3, "_ENEMYCOUNT", 40960, 45056, 8192 } };

TriggerZone Box(const char* name, i32 x0, i32 z0, i32 x1, i32 z1, i32 y)
{
    const i32 lo[3] = { x0, y - 4096, z0 }, hi[3] = { x1, y + 8192, z1 };
    return levw_Zone(name, lo, hi);
}

ObjectPlacement* Find(LevelDesc& level, const char* name)
{
    for (ObjectPlacement& o : level.objects)
        if (!std::strncmp(reinterpret_cast<const char*>(o.priv), name, sizeof o.priv)) return &o;
    return nullptr;
}

constexpr i16 kShutDoor = 6144 / 64;   // a shut door's cells, in units of 64: no jump climbs them

// Map 10: the fighters wait in a pen behind doors "DOOR_A" and "DOOR_B", walled on three sides; the
// cells under each door stand raised while it is shut, and "_ENEMYCNT" covers the pen.
void AddPen(LevelDesc& level, const CanyonMapInfo& m)
{
    ObjectPlacement* doors[2] = { Find(level, "DOOR_A"), Find(level, "DOOR_B") };
    if (!doors[0] || !doors[1]) return;
    const int row = doors[0]->pos[2] / 2048;
    const int c0 = doors[0]->pos[0] / 2048 - 1, c1 = doors[1]->pos[0] / 2048;   // the doorways' cells
    const int back = row + 4;
    for (int z = row; z <= back; z++)
        for (int x = c0 - 1; x <= c1 + 1; x++) {
            const bool inside = x >= c0 && x <= c1 && z > row && z < back;
            if (inside || (z == row && x >= c0 && x <= c1)) continue;
            level.grid[size_t((z * m.columns + x) * 2 + 1)] |= 0xA;
        }
    for (int k = 0; k < 2; k++) {
        ObjectPlacement& d = *doors[k];
        const u16 entry = u16(level.objectCells.size());
        const int first = d.pos[0] / 2048 - 1;
        for (int x = first; x <= first + 1; x++) {
            const u32 cell = u32(row * m.columns + x);
            level.objectCells.push_back({ cell, 0, kShutDoor });
            level.grid[cell * 2 + 1] |= 0x4;
        }
        d.params[3] = u8(entry), d.params[4] = u8(entry >> 8);
        d.params[5] = 2, d.params[6] = 0;
    }
    const i32 y = m.base * 512;
    const i32 midZ = (row + 2) * 2048 + 1024;
    // Warriors of the first kind: the second walks without the terrain's walls and would pass them.
    level.creatures.push_back(levw_Creature("C_LIZARDWARRIOR", "WALK", c0 * 2048 + 2048, y, midZ, 0));
    level.creatures.push_back(levw_Creature("C_LIZARDWARRIOR", "WALK", c1 * 2048, y, midZ, 0));
    level.zones.push_back(Box("_ENEMYCNT", c0 * 2048, (row + 1) * 2048, (c1 + 1) * 2048, back * 2048, y));
}

}   // namespace

void cnyw_AddCreatures(LevelDesc& level, const CanyonMapInfo& m)
{
    const i32 y = m.base * 512;
    bool ambient = false;
    for (const Placement& p : kPlacements) {
        if (p.map != m.map) continue;
        level.creatures.push_back(levw_Creature(p.key, p.anim, p.x, y, p.z, 0));
        ambient = ambient || !std::strncmp(p.key, "POPOP", 5) || !std::strncmp(p.key, "DREIBEIN", 8);
    }
    for (const auto& z : kCountZones)
        if (z.map == m.map)
            level.zones.push_back(Box(z.name, z.x - z.half, z.z - z.half, z.x + z.half, z.z + z.half, y));
    if (m.map == 10) AddPen(level, m);
    if (!ambient) return;
    // The engine's ambient figures are animated models: boxes with their rows' poses.
    mdw_AddAnimatedBox(level, "POPOP", 512, 3072, { "POPOP_STAND", "POPOP_STOMP" });
    mdw_AddAnimatedBox(level, "DREIBEIN", 768, 5120,
                       { "DREIBEIN_STAND_A", "DREIBEIN_STAND_B", "DREIBEIN_STAND_C", "DREIBEIN_STAND_D",
                         "DREIBEIN_STAND_E", "DREIBEIN_STAND_F", "DREIBEIN_STAND_G" });
    mdw_AddAnimatedBox(level, "DREIBEIN2", 768, 5120, { "DREIBEIN_SLEEP" });
}
