// Object motion: knock-back, walking, falling and landing, footsteps, ripples, splashes and the
// heights of ground and water under an object.
#include "world/motion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/decal.h"
#include "render/model.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "tests/support/map_reset.h"
#include "world/object.h"

namespace {

struct Call {
    std::string what;
    int a, b;   // sound: index and pitch; dust: count and size; hero dust: rate; decal: flags
};
std::vector<Call> gCalls;

SoundChannel* FakeSound(int index, i16 pitch, int volume, int, u32 flags, const i32*, SoundChannel**)
{
    gCalls.push_back({ "sound v" + std::to_string(volume) + " f" + std::to_string(flags), index, pitch });
    return nullptr;
}
GameObject* FakeDust(const i32*, int count, int size, int, int)
{
    gCalls.push_back({ "dust", count, size });
    return nullptr;
}
void FakeHeroDust(int rate) { gCalls.push_back({ "hero dust", rate, 0 }); }
i32 gDecalAt[3];
Decal gDecal;
Decal* FakeDecal(const i32 pos[3], Sprite*, u16, u16 halfWidth, u16, u32 flags)
{
    for (int k = 0; k < 3; k++) gDecalAt[k] = pos[k];
    gCalls.push_back({ "decal", (int)flags, halfWidth });
    gDecal = Decal{};
    return &gDecal;
}

constexpr int kCells = 8;
constexpr i32 kBase = 2;   // 1024 units

class MotionTest : public ::testing::Test {
protected:
    u32 grid[kCells * kCells * 2] = {};
    CellMesh dry = {}, wet = {};
    u8 detail[64] = {};
    u32 entries[2] = { 8, 0 };   // one 8 x 8 height tile
    LevelHeader header = {};

    // The game's own calls, taken before any test swapped them.
    static const MotionCalls& RealCalls()
    {
        static const MotionCalls real = gMotionCalls;
        return real;
    }

    void SetUp() override
    {
        RealCalls();
        gMotionCalls = { FakeSound, FakeDust, FakeHeroDust, FakeDecal };
        gCalls.clear();
        gFrameStep = 4096;
        gPauseWord = 0;
        gGameMode = mode_PLAY;
        dry.waterLevel = -128;
        wet.waterLevel = 2;   // (2 + 2 x 2) x 256 = 1536
        gCellMeshes[0] = &dry;
        gCellMeshes[1] = &wet;
        for (int c = 0; c < kCells * kCells; c++) grid[2 * c] = grid[2 * c + 1] = 1u << 22 | kBase << 4;
        header.cellDetailCount = 1;
        gLevelHeader = &header;
        gCellDetailEntries = entries;
        gCellDetailData = detail;
        gCellDetailSize = sizeof detail;
        gTerrainGrid = grid;
        gMapColumns = gMapRows = kCells;
        for (CellType& t : gCellTypes) t.sounds[0] = 11, t.sounds[1] = 12, t.sounds[2] = -1;
        gWaterCellType.sounds[0] = 21, gWaterCellType.sounds[1] = 22, gWaterCellType.sounds[2] = 23;
        gWaterPreset = nullptr;
        obj_ResetAll();
    }
    void TearDown() override
    {
        gMotionCalls = RealCalls();
        obj_ResetAll();
        tst_ForgetMap();
        gCellMeshes[0] = gCellMeshes[1] = nullptr;
        gWaterPreset = nullptr;
    }

    // Cell (cx, cz) in world units: its corner is at cx x 2048 + 1024.
    static i32 At(int cell, i32 offset = 1024) { return cell * 2048 + 1024 + offset; }
    void Wet(int cx, int cz) { grid[2 * (cz * kCells + cx) + 1] = 2u << 22 | kBase << 4; }
    void Base(int cx, int cz, u32 base) { grid[2 * (cz * kCells + cx) + 1] = 1u << 22 | base << 4; }

    static GameObject* Make(u32 typeMask, u32 flagsA = ofa_GRAVITY)
    {
        GameObject* o = obj_Create(okd_LOGIC);
        EXPECT_NE(o, nullptr);
        o->typeMask = typeMask;
        o->flagsA = flagsA;
        o->flagsB = ofb_ONMAP;
        o->pos[0] = At(3), o->pos[1] = kBase * 512, o->pos[2] = At(3);
        o->ground = kBase * 512;
        o->water = NO_WATER;
        o->camDist = 5000;
        return o;
    }

    static void Frame(GameObject* o)
    {
        obj_MotionStep(o);
        obj_GroundStep(o);
    }

    static int Count(const char* what)
    {
        int n = 0;
        for (const Call& c : gCalls) n += c.what.rfind(what, 0) == 0;
        return n;
    }
};

// --- motion ---------------------------------------------------------------------------------

TEST_F(MotionTest, KnockBackWearsOffInTenFramesUnlessTheObjectHasNoType)
{
    for (u32 type : { otm_CREATURE, 0u }) {
        GameObject* o = Make(type, 0);
        o->speed = -2048;
        i32 z0 = o->pos[2];
        obj_MotionStep(o);
        EXPECT_EQ(o->pos[2], z0 + 2048) << type;   // heading 0 faces -z: pushed back along +z
        for (int i = 1; i < 11; i++) obj_MotionStep(o);
        EXPECT_EQ(o->speed, type ? 0 : -2048) << type;   // -2048 + 10 x 204 = -8, then 0
    }
}

TEST_F(MotionTest, WalkingSpinAndFreeFallStopWhileHeld)
{
    GameObject* o = Make(otm_CREATURE, 0);
    o->yaw = 1024, o->speed = 300, o->spin = 100, o->fallSpeed = 64;   // default pitch -1024: down
    i32 x0 = o->pos[0], y0 = o->pos[1];
    obj_MotionStep(o);
    EXPECT_EQ(o->pos[0], x0 + 300);
    EXPECT_EQ(o->roll, 100);
    EXPECT_EQ(o->pos[1], y0 - 64);
    EXPECT_EQ(o->prevPos[0], x0);
    o->holdTimer = 5;
    obj_MotionStep(o);
    EXPECT_EQ(o->pos[0], x0 + 300);
    EXPECT_EQ(o->roll, 100);
}

// --- falling and landing --------------------------------------------------------------------

TEST_F(MotionTest, RestingObjectsStayAndOneUnitAboveStartsToFall)
{
    GameObject* o = Make(otm_CREATURE);
    o->gravity = 2048;
    Frame(o);
    EXPECT_EQ(o->fallSpeed, 0);
    EXPECT_EQ(o->pos[1], kBase * 512);
    o->pos[1] += 1;
    obj_GroundStep(o);
    EXPECT_EQ(o->pos[1], kBase * 512);   // 128 down: landed
    EXPECT_EQ(o->fallSpeed, 0);
}

struct DropCase {
    i32 height;
    u32 type;
    int dust, sounds, heroDust;
    i16 gravity = 2048;
};

TEST_F(MotionTest, OnlyHardLandingsRaiseDust)
{
    // Gravity 2048: after n frames the fall speed is 2048 n and the drop 64 n (n + 1).
    const DropCase cases[] = {
        { 500, otm_CREATURE, 0, 0, 0 },   // lands after 3 frames at 6144
        { 800, otm_CREATURE, 1, 0, 0 },   // 4 frames, 8192: dust, but creatures make no sound
        { 10000, otm_TALKER, 1, 1, 0 },   // 12 frames, 24576
        { 10000, otm_HERO, 1, 1, 2 },     // and twice the hero's own dust
        { 10000, otm_ITEM, 1, 0, 0 },         { 425, otm_CREATURE, 1, 0, 0, 6800 },   // one frame down at exactly 6800
        { 424, otm_CREATURE, 0, 0, 0, 6799 },
    };
    for (const DropCase& c : cases) {
        gCalls.clear();
        GameObject* o = Make(c.type);
        o->gravity = c.gravity;
        o->pos[1] += c.height;
        for (int i = 0; i < 20; i++) obj_GroundStep(o);
        EXPECT_EQ(o->pos[1], kBase * 512) << c.height;
        EXPECT_EQ(Count("dust"), c.dust) << c.height << " type " << c.type;
        EXPECT_EQ(Count("sound"), c.sounds) << c.height << " type " << c.type;
        EXPECT_EQ(Count("hero dust"), c.heroDust) << c.height << " type " << c.type;
        if (c.sounds) {
            EXPECT_EQ(gCalls.back().a, 12);   // the material's landing sound
        }
    }
}

TEST_F(MotionTest, SoftLandingsAndLandingsInWaterAreQuiet)
{
    GameObject* soft = Make(otm_TALKER, ofa_GRAVITY | ofa_SOFTLAND);
    soft->gravity = 2048;
    soft->pos[1] += 10000;
    for (int i = 0; i < 20; i++) obj_GroundStep(soft);
    Wet(3, 3);
    GameObject* wet = Make(otm_TALKER);
    wet->gravity = 2048;
    wet->pos[1] += 10000;
    for (int i = 0; i < 20; i++) obj_GroundStep(wet);
    EXPECT_EQ(Count("dust"), 0);
    EXPECT_EQ(soft->fallSpeed, 0);
    EXPECT_EQ(wet->water, 1536);
}

TEST_F(MotionTest, FallSpeedIsClampedHoweverLongTheFall)
{
    GameObject* o = Make(otm_CREATURE);
    o->gravity = 30000;
    o->pos[1] = 2000000000;
    for (int i = 0; i < 5; i++) obj_GroundStep(o);
    EXPECT_EQ(o->fallSpeed, 32767);
    o->gravity = -30000;
    o->fallSpeed = -32000;
    o->pos[1] = 2000000000;
    obj_GroundStep(o);
    EXPECT_EQ(o->fallSpeed, -32767);
}

// --- footsteps ------------------------------------------------------------------------------

TEST_F(MotionTest, FootstepsEverySixFramesAndFiveInWater)
{
    const struct {
        bool water;
        std::vector<int> frames;
        int sound;
    } cases[] = { { false, { 0, 6, 12, 18 }, 11 }, { true, { 0, 5 }, 21 } };
    // Each walker takes its first step on a timer that runs out exactly.
    for (const auto& c : cases) {
        SetUp();
        if (c.water) Wet(3, 3);
        GameObject* o = Make(otm_TALKER);
        o->gravity = 1024, o->speed = 512, o->stepTimer = 256;
        std::vector<int> steps;
        for (int f = 0; f < 20 && steps.size() < c.frames.size(); f++) {
            size_t before = gCalls.size();
            obj_GroundStep(o);   // in place: the walker treads on the spot
            if (gCalls.size() > before) steps.push_back(f);
        }
        EXPECT_EQ(steps, c.frames) << (c.water ? "in water" : "dry");
        EXPECT_EQ(gCalls.back().a, c.sound);
        EXPECT_GE(gCalls.back().b, 3584);
        EXPECT_EQ(gCalls.back().what, "sound v-1 f4");
        TearDown();
    }
}

TEST_F(MotionTest, WalkingDownAStepStaysOnTheGround)
{
    GameObject* o = Make(otm_TALKER);
    o->gravity = 1024, o->speed = 512;
    o->pos[1] += 500;   // a step of 500 below the walker
    obj_GroundStep(o);
    EXPECT_EQ(Count("sound"), 1);   // it keeps stepping
    Base(3, 3, kBase + 2);          // the ground rises 1024 under it
    obj_GroundStep(o);
    EXPECT_EQ(o->pos[1], (kBase + 2) * 512);
}

// --- water ----------------------------------------------------------------------------------

TEST_F(MotionTest, RipplesWhileMovingInRippleWater)
{
    static const WaterPreset kRipples = { "POND", { 10, 20, 30, 1, 0, 0, 0x2 } };
    gWaterPreset = &kRipples;
    Wet(3, 3);
    for (u32 type : { otm_HERO, otm_CREATURE }) {
        gCalls.clear();
        GameObject* o = Make(type);
        o->gravity = 100, o->speed = -10;
        obj_GroundStep(o);
        ASSERT_EQ(Count("decal"), 1);
        EXPECT_EQ(gCalls.back().a, 32);
        EXPECT_GE(gCalls.back().b, 307);
        EXPECT_EQ(gDecalAt[1], 1536);
        EXPECT_EQ(gDecal.life, 1024);
        EXPECT_EQ(gDecal.colour[0], 10);
        EXPECT_EQ(gDecal.colour[2], 30);
        EXPECT_EQ(gDecal.blend, 1);
        EXPECT_EQ(o->rippleTimer, (type == otm_HERO ? 40 : 80) - 16);
        obj_GroundStep(o);
        EXPECT_EQ(Count("decal"), 1);   // the timer runs first
    }
}

TEST_F(MotionTest, CrossingTheSurfaceSplashes)
{
    Wet(3, 3);   // water at 1536 over ground 1024
    const struct {
        i16 gravity;
        int sounds;
    } cases[] = { { 100, 0 }, { 1000, 1 } };
    for (const auto& c : cases) {
        gCalls.clear();
        GameObject* o = Make(otm_ITEM, ofa_GROUND);   // carried: no gravity of its own
        o->gravity = c.gravity;
        o->prevPos[1] = 2000, o->pos[1] = 1200;
        obj_GroundStep(o);
        EXPECT_EQ(Count("dust"), 1) << c.gravity;
        ASSERT_EQ(Count("sound"), c.sounds) << c.gravity;
        if (c.sounds) {
            EXPECT_EQ(gCalls[0].a, 22);   // going in
            EXPECT_EQ(gCalls[0].what, "sound v124 f4");
        }
    }
    GameObject* o = Make(otm_ITEM, ofa_GROUND);
    o->gravity = 1000;
    o->prevPos[1] = 1200, o->pos[1] = 1536;   // coming out at the surface
    gCalls.clear();
    obj_GroundStep(o);
    EXPECT_EQ(gCalls[0].a, 23);
}

TEST_F(MotionTest, WaterHeightsOfCells)
{
    EXPECT_EQ(obj_GetWaterHeight(At(3), At(3)), NO_WATER);   // water level -128
    Wet(3, 3);
    EXPECT_EQ(obj_GetWaterHeight(At(3), At(3)), (2 + kBase * 2) * 256);
    grid[2 * (3 * kCells + 3) + 1] = kBase << 4;   // no cell mesh
    EXPECT_EQ(obj_GetWaterHeight(At(3), At(3)), NO_WATER);
}

TEST_F(MotionTest, OffTheGridHeightsAreWallsWithoutWater)
{
    const i32 edge = At(kCells, 0), last = At(kCells - 1);
    const struct {
        i32 x, z;
    } outside[] = { { At(-1), At(3) }, { At(3), At(-1) },        { edge, At(3) },          { At(3), edge },
                    { 1023, At(3) },   { INT32_MIN, INT32_MIN }, { INT32_MAX, INT32_MAX }, { INT32_MIN, INT32_MAX } };
    for (int c = 0; c < kCells * kCells; c++) Wet(c % kCells, c / kCells);
    for (const auto& p : outside) {
        const i32 pos[3] = { p.x, 0, p.z };
        EXPECT_EQ(obj_GetTerrainHeight(p.x, p.z, 0), TERRAIN_WALL_HEIGHT) << p.x << " " << p.z;
        EXPECT_EQ(obj_GetTerrainHeight(p.x, p.z, 1), TERRAIN_WALL_HEIGHT) << p.x << " " << p.z;
        EXPECT_EQ(obj_GetGroundHeight(pos), TERRAIN_WALL_HEIGHT) << p.x << " " << p.z;
        EXPECT_EQ(obj_GetWaterHeight(p.x, p.z), NO_WATER) << p.x << " " << p.z;
    }
    // The grid's first and last corners still read as terrain.
    EXPECT_EQ(obj_GetTerrainHeight(1024, 1024, 1), kBase * 512);
    EXPECT_EQ(obj_GetTerrainHeight(last, last, 1), kBase * 512);
    EXPECT_EQ(obj_GetWaterHeight(last, last), 1536);
}

TEST_F(MotionTest, HeightTilesOutsideTheirDataReadAsTheBaseHeight)
{
    header.cellDetailCount = 2;
    u32 twoTiles[4] = { 8, 0, 8, sizeof detail - 4 };   // the second runs past the end of the data
    gCellDetailEntries = twoTiles;
    std::memset(detail, 3, sizeof detail);
    const struct {
        u32 tile;
        i32 x, z;
        i32 height;
    } cases[] = {
        { 0, At(3, 0), At(3, 0), kBase * 512 + 3 * 128 },
        { 1, At(3, 0), At(3, 0), kBase * 512 + 3 * 128 },
        { 1, At(3, 2047), At(3, 2047), kBase * 512 },   // its last byte would lie past the data
        { 2, At(3), At(3), kBase * 512 },               // no such tile
        { 1023, At(3), At(3), kBase * 512 },
    };
    for (const auto& c : cases) {
        grid[2 * (3 * kCells + 3) + 1] = 1u << 22 | kBase << 4 | c.tile << 12;
        EXPECT_EQ(obj_GetTerrainHeight(c.x, c.z, 1), c.height) << c.tile;
    }
    twoTiles[0] = 3;   // a shift whose tile would be too big for a cell
    grid[2 * (3 * kCells + 3) + 1] = 1u << 22 | kBase << 4;
    EXPECT_EQ(obj_GetTerrainHeight(At(3), At(3), 1), kBase * 512);
}

TEST_F(MotionTest, OffTheMapAnObjectKeepsItsLastHeights)
{
    GameObject* o = Make(otm_CREATURE);
    o->ground = 777, o->water = 888;
    o->flagsB = 0;   // the manager found it outside the grid
    o->pos[1] = 777;
    obj_GroundStep(o);
    EXPECT_EQ(o->ground, 777);
    EXPECT_EQ(o->water, 888);
}

TEST_F(MotionTest, CellsWithSpecialHeightsTakeTheirListHeight)
{
    // Cell (3, 3) stands at 40 x 64 while the list holds it; cell (4, 3) has the bit but no entry.
    u32 entries[2] = { 3 * kCells + 3, 40u << 16 };
    header.objectCellCount = 1;
    gObjectCellEntries = entries;
    grid[2 * (3 * kCells + 3) + 1] |= 0x4;
    grid[2 * (3 * kCells + 4) + 1] |= 0x4;
    for (u32 type : { otm_CREATURE, otm_HERO }) {
        GameObject* o = Make(type);
        o->gravity = 1024;
        obj_GroundStep(o);
        EXPECT_EQ(o->ground, 2560) << type;
        EXPECT_EQ(o->pos[1], 2560) << type;   // stepped up onto it
        o->pos[0] = At(4), o->pos[1] = 5000;
        obj_GroundStep(o);
        EXPECT_EQ(o->ground, 5000) << type;   // no entry: the point's own height, so it rests there
        EXPECT_EQ(o->pos[1], 5000) << type;
        o->flagsA |= ofa_REMOVED;
    }
    const i32 on[3] = { At(3), 0, At(3) }, off[3] = { At(4), 777, At(4) };
    EXPECT_EQ(obj_GetGroundHeight(on), 2560);
    EXPECT_EQ(obj_GetGroundHeight(off), kBase * 512);   // no special bit there
    header.objectCellCount = 0;
    gObjectCellEntries = nullptr;
}

TEST_F(MotionTest, TheHeroStandsOnTheMeanWithoutTheExtremes)
{
    // Tile 0 holds one spike of 40 x 128 in the 256-unit square under the hero's centre.
    grid[2 * (3 * kCells + 3) + 1] = 1u << 22 | kBase << 4 | 0u << 12;
    detail[4 + 4 * 8] = 40;
    GameObject* hero = Make(otm_HERO);
    hero->pos[0] = At(3, 1024 + 128), hero->pos[2] = At(3, 1024 + 128);
    hero->pos[1] = kBase * 512;
    obj_GroundStep(hero);
    // The spike sets the running maximum and is left out: the others give the flat ground.
    EXPECT_EQ(hero->ground, kBase * 512);
    GameObject* other = Make(otm_CREATURE);
    other->pos[0] = hero->pos[0], other->pos[2] = hero->pos[2];
    obj_GroundStep(other);
    EXPECT_EQ(other->ground, kBase * 512 + 40 * 128);
}

}   // namespace
