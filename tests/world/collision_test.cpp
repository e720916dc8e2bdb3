// Collision: the push-back table, sub-square pushes with walls, special heights and the near
// object, the hero's walk against walls and steps, creatures, the slope stop, and box colliders
// with their riders; on small levels and on the sample town.
#include "world/collision.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "foundation/memory.h"
#include "hero/hero.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "tools/level_writer.h"
#include "world/camera.h"
#include "world/motion.h"
#include "world/object.h"

namespace {

// Cells start half a cell in, so with 8 cells the grid covers x and z from 1024 up to, but not
// including, 17408.
constexpr int kCells = 8;
constexpr int kBase = 2;   // the floor at 1024
constexpr i32 kFloor = kBase * 512;

// Patterns of the test levels.
constexpr int kFlat = 0;    // one byte 0
// A pattern byte counts 128 units of height. The pattern number is an index into cellDetailTypes,
// so these constants must keep the order in which SetUp fills that list.
constexpr int kRaise = 1;   // 8 x 8 bytes of 8: +1024
constexpr int kRamp = 2;    // 8 x 8 bytes rising by one per column: 128 every 256 units
constexpr int kSpike = 3;   // 16 x 16 bytes, one of them 40 (+5120)

// Cell (cx, cz) starts at cx x 2048 + 1024.
i32 At(int cell, i32 offset = 1024) { return cell * 2048 + 1024 + offset; }

// The extra bits, such as CELL_WALL or CELL_SPECIAL, are added on top of the encoded height and
// pattern, so a wall can stand at plain floor height.
u32 Word(int base, int pattern = kFlat, u32 bits = 0) { return levw_CellWord(base, pattern, 0, 0) | bits; }

// These four stand in for the sound and effect callbacks in gMotionCalls, so updating objects here
// starts no sounds, dust or decals.
SoundChannel* NoSound(int, i16, int, int, u32, const i32*, SoundChannel**) { return nullptr; }
GameObject* NoDust(const i32*, int, int, int, int) { return nullptr; }
void NoHeroDust(int) {}
Decal* NoDecal(const i32*, Sprite*, u16, u16, u16, u32) { return nullptr; }

// Gives each test an empty object list, a fresh pool and an 8 x 8 level description of flat floor.
// A test edits the description, calls Load, and then places objects with Make.
class CollisionTest : public ::testing::Test {
protected:
    // Only a description: Load turns it into a blob, so changes made after Load have no effect
    // until the next Load.
    LevelDesc level;

    void SetUp() override
    {
        savedCalls_ = gMotionCalls;
        gMotionCalls = { NoSound, NoDust, NoHeroDust, NoDecal };
        gFrameStep = 4096;
        gPauseWord = 0;
        gGameMode = mode_PLAY;
        gHeroObject = nullptr;
        gNearObject = nullptr;
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        lev_FreeBlob();
        col_Init();
        obj_ResetAll();
        level.rows = level.columns = kCells;
        // Each cell has two words, at 2 * c and 2 * c + 1, which is why the grid holds twice the
        // number of cells.
        level.grid.assign(kCells * kCells * 2, 0);
        for (int c = 0; c < kCells * kCells; c++) level.grid[2 * c] = level.grid[2 * c + 1] = Word(kBase);
        // Each type gives the spacing of a pattern's bytes as a power of two: 11 is one byte for
        // the whole 2048 cell, 8 is a byte every 256 units (8 x 8), 7 one every 128 (16 x 16). The
        // bytes appended below must follow in this order and in exactly these sizes.
        level.cellDetailTypes = { 11, 8, 8, 7 };
        level.cellDetail.assign(1, 0);
        level.cellDetail.insert(level.cellDetail.end(), 64, 8);
        for (int v = 0; v < 8; v++)
            for (int u = 0; u < 8; u++) level.cellDetail.push_back(u8(u));
        Bytes spike(256, 0);
        // Row 8, column 8 at 128 units a byte: the spike covers only 1024 to 1151 from the cell's
        // start on both axes.
        spike[8 * 16 + 8] = 40;
        level.cellDetail.insert(level.cellDetail.end(), spike.begin(), spike.end());
    }
    // Objects go before the level, and the globals that describe the grid are cleared so the next
    // test cannot read a level that has been freed.
    void TearDown() override
    {
        obj_ResetAll();
        lev_FreeBlob();
        gTerrainGrid = nullptr;
        gMapColumns = gMapRows = 0;
        gHeroObject = nullptr;
        gNearObject = nullptr;
        gGameMode = mode_PLAY;
        gMotionCalls = savedCalls_;
    }

    // Changes only the second of the cell's two words; the first keeps the plain floor. There is
    // no range check, so cx and cz must lie within 0 to 7.
    void Set(int cx, int cz, u32 word) { level.grid[2 * (cz * kCells + cx) + 1] = word; }

    // Takes the same route as a real level: build the blob, read it through a FILE, then set up
    // the landscape. It returns void because the ASSERT macros need that.
    void Load(const LevelDesc& desc)
    {
        Bytes blob = levw_Build(desc);
        FILE* f = tmpfile();
        ASSERT_NE(f, nullptr);
        fwrite(blob.data(), 1, blob.size(), f);
        // The stream was just written, so it must be moved back to its start before the blob can
        // be read from it.
        rewind(f);
        ASSERT_EQ(lev_ReadBlob(f, u32(blob.size())), 1);
        lev_SetupLandscape();
        ASSERT_NE(gTerrainGrid, nullptr);
    }
    void Load() { Load(level); }

    // The object starts at rest, with prevPos equal to pos and its ground at its own height. Tests
    // that need a moving object shift prevPos back afterwards.
    static GameObject* Make(u32 typeMask, i32 x, i32 z, i32 y = kFloor)
    {
        GameObject* o = obj_Create(okd_LOGIC);
        EXPECT_NE(o, nullptr);
        o->typeMask = typeMask;
        o->flagsA = ofa_ACTIVE | ofa_TERRAIN;
        o->flagsB = ofb_ONMAP;
        o->pos[0] = o->prevPos[0] = x;
        o->pos[1] = o->prevPos[1] = y;
        o->pos[2] = o->prevPos[2] = z;
        o->ground = y;
        o->water = NO_WATER;
        return o;
    }

    // One frame of the hero: a step, the ground under him, then the terrain push.
    static void HeroStep(GameObject* o, i32 dx, i32 dz)
    {
        // The old position has to be kept before the step is added, since the difference between
        // the two is the motion the collision code sees.
        for (int k = 0; k < 3; k++) o->prevPos[k] = o->pos[k];
        o->pos[0] += dx, o->pos[2] += dz;
        o->ground = col_GetHeroGround(o);
        // This only ever lifts the hero. Over lower ground he keeps his height, as no gravity runs
        // here.
        if (o->pos[1] < o->ground) o->pos[1] = o->ground;
        col_MoveObject(o);
    }

    // Returns how many sub-squares of the cell block a mover at (x, z), where a sub-square blocks
    // when it rises more than limit above refY. The summed push itself is thrown away.
    static int Push(int cx, int cz, i32 x, i32 refY, i32 z, i32 limit)
    {
        i32 accum[2] = { 0, 0 };
        return col_PushFromCell(cx, cz, x, refY, z, limit, accum);
    }

private:
    MotionCalls savedCalls_;
};

// --- the push-back table and the sub-squares ------------------------------------------------

TEST_F(CollisionTest, PushBackTableFallsToZeroAtTheCornersAndMirrorsAcrossTheMover)
{
    struct Entry {
        int row, column;
        i16 x, z;
    };
    // For row 3, column 3 the offset is 256 on both axes, so d = 362 and s = 1331 - 362 = 969;
    // then 969 x 2896 / 256 gives 10961. The corner is 1024 away on both axes, d = 1448, which
    // leaves no push. Crossing the middle of the table flips the sign of that axis.
    const Entry entries[] = {
        { 3, 3, 10961, 10961 },   // d = 362, s = 969, unit 2896
        { 4, 4, -10961, -10961 }, { 3, 4, -10961, 10961 },
        { 4, 3, 10961, -10961 },  { 0, 0, 0, 0 },   // d = 1448 is beyond 1331
        { 7, 7, 0, 0 },           { 0, 7, 0, 0 },
    };
    for (const Entry& e : entries) {
        EXPECT_EQ(gPushBackTable[e.row][e.column][0], e.x) << e.row << "," << e.column;
        EXPECT_EQ(gPushBackTable[e.row][e.column][1], e.z) << e.row << "," << e.column;
    }
}

TEST_F(CollisionTest, ASubSquareExactlyAtTheStepLimitDoesNotBlockAndOneUnitHigherDoes)
{
    // The raised cell is 2048 high and the floor 1024, so the rise from kFloor is exactly 1024.
    Set(3, 3, Word(kBase, kRaise));   // every sub-square at 2048
    Load();
    const i32 x = At(3), z = At(3);
    EXPECT_EQ(Push(3, 3, x, kFloor, z, 1024), 0);
    EXPECT_EQ(Push(3, 3, x, kFloor, z, 1023), 36);   // the table positions 1..6 in both directions
    // The rise is measured from refY: a reference one unit higher makes it 1023 and passes, one
    // unit lower makes it 1025 and blocks.
    EXPECT_EQ(Push(3, 3, x, kFloor + 1, z, 1024), 0);
    EXPECT_EQ(Push(3, 3, x, kFloor - 1, z, 1024), 36);
}

TEST_F(CollisionTest, WallsBlockAtEveryHeightOutsideCutScenesAndCellsOffTheGridAlways)
{
    // The wall is no higher than the floor around it, so only its flag can make it block under a
    // positive limit.
    Set(3, 3, Word(kBase, kFlat, CELL_WALL));
    Load();
    struct Case {
        int cx;
        u32 mode;
        i32 limit;
        int blocking;
    };
    // During a sequence a wall counts by its height alone: its rise of 0 passes a limit of 1024
    // but exceeds -1. The columns -1 and kCells lie just outside the grid on either side and block
    // in both modes.
    const Case cases[] = {
        { 3, mode_PLAY, 1024, 36 },   { 3, mode_PLAY, 30000, 36 },     { 3, mode_SEQUENCE, 1024, 0 },
        { 3, mode_SEQUENCE, -1, 36 },   // its real height still counts
        { -1, mode_PLAY, 30000, 36 }, { -1, mode_SEQUENCE, 1024, 36 }, { kCells, mode_SEQUENCE, 1024, 36 },
    };
    for (const Case& c : cases) {
        gGameMode = c.mode;
        EXPECT_EQ(Push(c.cx, 3, At(c.cx), kFloor, At(3), c.limit), c.blocking) << c.cx << " " << c.mode;
        i32 accum[2] = { 0, 0 };
        // The coarse test must agree on whether the cell blocks, but it counts fewer, larger
        // pieces: 16 for a full cell instead of 36.
        EXPECT_EQ(col_PushFromCellCoarse(c.cx, 3, At(c.cx), kFloor, At(3), c.limit, accum), c.blocking ? 16 : 0);
    }
}

TEST_F(CollisionTest, SpecialHeightsComeFromTheListAndBlockLikeTerrain)
{
    Set(4, 3, Word(kBase, kFlat, CELL_SPECIAL));
    // Each entry starts with the cell's row-major index and ends with its height in steps of 64,
    // so 40 gives 2560 and -2 gives -128.
    level.objectCells = { { 3 * kCells + 4, 7, 40 }, { 5, 0, -2 } };
    Load();
    // The first argument is the fallback, returned unchanged when the cell is not in the list; 99
    // cannot be mistaken for a listed height.
    EXPECT_EQ(col_GetSpecialHeight(99, 2 * (3 * kCells + 4)), 2560);
    EXPECT_EQ(col_GetSpecialHeight(99, 2 * (3 * kCells + 4) + 1), 2560);   // either word of the cell
    EXPECT_EQ(col_GetSpecialHeight(99, 2 * 5), -128);
    EXPECT_EQ(col_GetSpecialHeight(99, 2 * 6), 99);
    EXPECT_EQ(Push(4, 3, At(4), kFloor, At(3), 1024), 36);   // 2560 stands 1536 above the floor
    EXPECT_EQ(Push(4, 3, At(4), kFloor, At(3), 1536), 0);
    EXPECT_EQ(Push(5, 3, At(5), kFloor, At(3), 0), 0);   // the list alone does not raise a cell
}

TEST_F(CollisionTest, TheHeroGroundIgnoresANarrowSpike)
{
    Set(3, 3, Word(kBase, kSpike));
    Load();
    // Adding 64 to 1024 puts the hero on the middle of the spike's single byte. A point sample
    // there gives the full 5120 rise, while the hero's ground must still be the floor.
    GameObject* hero = Make(otm_HERO, At(3, 1024 + 64), At(3, 1024 + 64));
    EXPECT_EQ(obj_GetTerrainHeight(hero->pos[0], hero->pos[2], 1), kFloor + 5120);
    EXPECT_EQ(col_GetHeroGround(hero), kFloor);
}

// --- the hero -------------------------------------------------------------------------------

TEST_F(CollisionTest, HeroWalkingIntoAWallCornerStopsOutsideBothWalls)
{
    // A wall column at cx 5 and a wall row at cz 2: the corner is at x 11264, z 7168.
    for (int c = 0; c < kCells; c++) Set(5, c, Word(kBase, kFlat, CELL_WALL)), Set(c, 2, Word(kBase, kFlat, CELL_WALL));
    Load();
    GameObject* hero = Make(otm_HERO, 8000, 11000);
    gHeroObject = hero;
    i32 lastX = 0, lastZ = 0;
    // The walls are reached after roughly 25 of the 80 steps. The rest keep pressing into the
    // corner, and between frames 69 and 79 the hero may drift by less than 200 although his steps
    // ask for 3000.
    for (int frame = 0; frame < 80; frame++) {
        HeroStep(hero, 150, -150);
        ASSERT_LT(hero->pos[0], At(5, 0) - 256) << frame;
        ASSERT_GT(hero->pos[2], At(2, 2048) + 256) << frame;
        if (frame == 69) lastX = hero->pos[0], lastZ = hero->pos[2];
    }
    EXPECT_GT(hero->pos[0], At(5, 0) - 1536);   // it got into the corner
    EXPECT_LT(hero->pos[2], At(2, 2048) + 1536);
    EXPECT_LT(std::abs(hero->pos[0] - lastX) + std::abs(hero->pos[2] - lastZ), 200);   // and stays there
    EXPECT_EQ(gNearObject, nullptr);
}

TEST_F(CollisionTest, HeroWalkingSlantwiseIntoAWallSlidesAlongIt)
{
    for (int c = 0; c < kCells; c++) Set(5, c, Word(kBase, kFlat, CELL_WALL));
    Load();
    // He starts 1448 from the wall and closes 80 a frame, so he meets it about halfway through.
    // The 8000 units walked along z still end inside the grid.
    GameObject* hero = Make(otm_HERO, At(4, 600), At(1));
    gHeroObject = hero;
    for (int frame = 0; frame < 40; frame++) {
        i32 z0 = hero->pos[2];
        HeroStep(hero, 80, 200);
        ASSERT_LT(hero->pos[0], At(5, 0) - 256) << frame;
        ASSERT_GT(hero->pos[2], z0 + 100) << frame;   // the wall takes only the part across it
    }
}

TEST_F(CollisionTest, HeroStepsUpOneLevelButNotAStepTooHigh)
{
    struct Case {
        int rise;   // base units of 512 above the floor
        bool climbs;
    };
    // A rise of 2 is 1024, exactly the step limit, and can be climbed; 3 is 1536 and cannot.
    for (const Case& c : { Case{ 2, true }, Case{ 3, false }, Case{ 8, false } }) {
        // The grid is rebuilt for each case, because the one before it left raised cells in the
        // description.
        level.grid.assign(kCells * kCells * 2, 0);
        for (int i = 0; i < kCells * kCells; i++) level.grid[2 * i] = level.grid[2 * i + 1] = Word(kBase);
        // The step is two cells deep, so a hero who climbs it and covers the full 6000 units ends
        // on top, at about x 12144, and does not walk off the far side.
        for (int z = 0; z < kCells; z++) Set(4, z, Word(kBase + c.rise)), Set(5, z, Word(kBase + c.rise));
        Load();
        GameObject* hero = Make(otm_HERO, At(2), At(3));
        gHeroObject = hero;
        for (int frame = 0; frame < 30; frame++) HeroStep(hero, 200, 0);
        if (c.climbs) {
            EXPECT_GT(hero->pos[0], At(4, 512)) << c.rise;
            EXPECT_EQ(hero->pos[1], kFloor + c.rise * 512) << c.rise;
        } else {
            EXPECT_LT(hero->pos[0], At(4, 0)) << c.rise;
            EXPECT_EQ(hero->pos[1], kFloor) << c.rise;
        }
        obj_ResetAll();
        lev_FreeBlob();
    }
}

TEST_F(CollisionTest, AStandingHeroIsPushedOffAWallNoFartherThanThePushOfThatFrame)
{
    for (int c = 0; c < kCells; c++) Set(5, c, Word(kBase, kFlat, CELL_WALL));
    Load();
    GameObject* hero = Make(otm_HERO, At(5, -300), At(3));
    gHeroObject = hero;
    // A step of zero: any movement comes from the push alone.
    HeroStep(hero, 0, 0);
    EXPECT_LT(hero->pos[0], At(5, -300));
    // The wall is straight and the hero stands at a cell's centre, so the pushes along z cancel
    // and only x changes.
    EXPECT_EQ(hero->pos[2], At(3));
    i32 x = hero->pos[0];
    for (int frame = 0; frame < 60; frame++) HeroStep(hero, 0, 0);
    EXPECT_LT(hero->pos[0], x);
    EXPECT_GE(hero->pos[0], At(5, -1536));   // pushes end where the sub-squares leave the table
}

TEST_F(CollisionTest, HeroAtTheMapEdgeIsPushedBackFromOutsideTheGrid)
{
    Load();
    // He starts 300 from the low x edge and 348 from the high z edge, then walks outward into that
    // corner of the map.
    GameObject* hero = Make(otm_HERO, At(0, 300), At(kCells - 1, 1700));
    gHeroObject = hero;
    for (int frame = 0; frame < 30; frame++) HeroStep(hero, -150, 150);
    EXPECT_GT(hero->pos[0], At(0, 0) + 256);
    EXPECT_LT(hero->pos[2], At(kCells, 0) - 256);
}

TEST_F(CollisionTest, AnNpcNearTheHeroBlocksHimAndTouchesHimWhenFacingHim)
{
    Load();
    GameObject* hero = Make(otm_HERO, At(2), At(3));
    GameObject* npc = Make(otm_TALKER, At(2) + 1500, At(3));
    gHeroObject = hero;
    // The shifted prevPos makes the NPC count as walking, and the unchanged x below shows that it
    // was left alone.
    npc->prevPos[0] -= 200;   // walking: an NPC's own motion is not pushed
    npc->yaw = 3072;          // facing -x, towards the hero
    i32 npcX = npc->pos[0];
    // The push only records the NPC as the near object. The hero meets it later, when his own
    // cells are tested against gNearObject.
    col_PushObject(npc);
    EXPECT_EQ(gNearObject, npc);
    EXPECT_TRUE(npc->flagsA & ofa_TOUCHING);
    EXPECT_EQ(npc->pos[0], npcX);
    // The floor is flat, so any blocking sub-square here comes from the NPC, which stands 900 from
    // the tested point.
    EXPECT_GT(Push(2, 3, hero->pos[0] + 600, kFloor, hero->pos[2], 1024), 0);
    // In a sequence the near object no longer blocks, although gNearObject is still set; hiding
    // the NPC has the same effect.
    gGameMode = mode_SEQUENCE;
    EXPECT_EQ(Push(2, 3, hero->pos[0] + 600, kFloor, hero->pos[2], 1024), 0);
    gGameMode = mode_PLAY;
    npc->flagsA |= ofa_HIDDEN;
    EXPECT_EQ(Push(2, 3, hero->pos[0] + 600, kFloor, hero->pos[2], 1024), 0);
    npc->flagsA &= ~ofa_HIDDEN;
    // The hero's move uses up the near object and clears it, so an NPC has to report itself again
    // before his next move.
    col_MoveObject(hero);
    EXPECT_EQ(gNearObject, nullptr);

    // The flag is still set from the first push and must be cleared by hand, or the check below
    // would see the old value.
    npc->flagsA &= ~ofa_TOUCHING;
    npc->yaw = 1024;   // facing away
    col_PushObject(npc);
    EXPECT_FALSE(npc->flagsA & ofa_TOUCHING);
    gNearObject = nullptr;
    npc->flagsA |= ofa_HIDDEN;
    col_PushObject(npc);
    EXPECT_EQ(gNearObject, nullptr);
}

// --- creatures and the slope stop -----------------------------------------------------------

TEST_F(CollisionTest, CreaturesArePushedOffWallsCoarselyAndHarderWhenKnockedBack)
{
    for (int c = 0; c < kCells; c++) Set(5, c, Word(kBase + 1, kFlat, CELL_WALL));
    Load();
    // Forward and backward speed must give the same outcome: blocked, moved away from the wall,
    // and the ground left at the floor instead of the wall cell's height, 512 above it.
    for (i16 speed : { (i16)200, (i16)-200 }) {
        GameObject* c = Make(otm_CREATURE, At(5, -400), At(3));
        c->prevPos[0] -= 200;
        c->speed = speed;
        col_PushObject(c);
        EXPECT_TRUE(c->flagsA & ofa_BLOCKED) << speed;
        EXPECT_LT(c->pos[0], At(5, -400)) << speed;
        EXPECT_EQ(c->ground, kFloor) << speed;
        c->flagsA &= ~ofa_BLOCKED;
        // Far from the wall and at rest, the creature must be neither flagged nor moved, which
        // shows that the flag above came from the wall.
        c->prevPos[0] = c->pos[0] = At(2);
        col_PushObject(c);
        EXPECT_FALSE(c->flagsA & ofa_BLOCKED) << speed;
        EXPECT_EQ(c->pos[0], At(2)) << speed;
    }
}

TEST_F(CollisionTest, SlopeStopHoldsObjectsBeforeSteepGroundAndWallsButNotOnGentleRamps)
{
    Set(4, 3, Word(kBase + 2));                 // a step of 1024
    Set(4, 5, Word(kBase, kRamp));              // 128 up every 256
    Set(4, 6, Word(kBase, kFlat, CELL_WALL));   // a wall at floor height
    Load();
    struct Case {
        int cz;
        i32 x, y;   // moving 100 along +x from x - 100
        u32 flagsB;
        bool blocked;
        i32 backBy;
    };
    const i32 edge = At(4, 0);
    // Each test point that finds an obstacle moves the object back 48, so with ofb_SLOPESTEPS two
    // hits give 96. In the third case the object is farther off and only one point reaches the
    // step. The last row is plain floor.
    const Case cases[] = {
        { 3, edge - 20, kFloor, 0, true, 48 },                // the first test point is on the step
        { 3, edge - 20, kFloor, ofb_SLOPESTEPS, true, 96 },   // and so is the second
        { 3, edge - 150, kFloor, ofb_SLOPESTEPS, true, 48 },
        { 5, edge + 1100, kFloor + 4 * 128, 0, false, 0 },   // up the ramp: 128 over the next 200
        { 6, edge - 20, kFloor, 0, true, 48 },
        { 2, edge - 20, kFloor, 0, false, 0 },
    };
    for (const Case& c : cases) {
        // The object starts 10 above its previous height, so the last check can tell a restored
        // height from a kept one: only a blocked object without ofb_SLOPESTEPS goes back to the
        // old y.
        GameObject* o = Make(0, c.x, At(c.cz), c.y + 10);
        o->radius = 300;
        o->flagsB |= c.flagsB;
        o->prevPos[0] -= 100;
        o->prevPos[1] = c.y;
        col_CheckSlope(o);
        EXPECT_EQ((o->flagsA & ofa_BLOCKED) != 0, c.blocked) << c.cz << " " << c.x << " " << c.flagsB;
        EXPECT_EQ(o->pos[0], c.x - c.backBy) << c.cz << " " << c.x << " " << c.flagsB;
        EXPECT_EQ(o->pos[1], c.blocked && !c.flagsB ? c.y : c.y + 10) << c.cz << " " << c.x << " " << c.flagsB;
    }
}

TEST_F(CollisionTest, SlopeStopIgnoresStandingObjectsAndHoldsThemAtTheMapEdge)
{
    Load();
    GameObject* o = Make(0, At(0, 100), At(3));
    o->radius = 300;
    // The radius of 300 reaches past the edge 100 away, yet without motion nothing is tested.
    col_CheckSlope(o);
    EXPECT_FALSE(o->flagsA & ofa_BLOCKED);
    o->prevPos[0] += 100;   // moving -x, towards the edge
    col_CheckSlope(o);
    EXPECT_TRUE(o->flagsA & ofa_BLOCKED);
    // The 48 is taken back against the direction of motion, so for a move along -x it is added.
    EXPECT_EQ(o->pos[0], At(0, 100) + 48);
}

// --- box colliders --------------------------------------------------------------------------

class BoxTest : public CollisionTest {
protected:
    // The base set-up has to come first, as it starts the pool, the collision state and the object
    // list that everything below relies on.
    void SetUp() override
    {
        CollisionTest::SetUp();
        Load();
        owner = Make(0, At(3), At(3));
        box = col_AddBox(owner, kMin, kMax);
        ASSERT_NE(box, nullptr);
    }
    // Tested and carried by the boxes.
    GameObject* Rider(i32 dx, i32 y, i32 dz)
    {
        // The offsets are relative to the owner, so a y of 1000 stands exactly on the box's top.
        GameObject* r = Make(otm_CREATURE, owner->pos[0] + dx, owner->pos[2] + dz, owner->pos[1] + y);
        // Without this flag the object would not be picked up by col_UpdateBoxes.
        r->flagsB |= ofb_BOXTEST;
        return r;
    }
    // Bounds are relative to the owner: 500 to each side, from its own height up to 1000 above it.
    static constexpr i32 kMin[3] = { -500, 0, -500 };
    static constexpr i32 kMax[3] = { 500, 1000, 500 };
    GameObject* owner;
    BoxCollider* box;
};

TEST_F(BoxTest, NewBoxesStartEnabledWithoutSoundAndRunOutAtFifty)
{
    EXPECT_EQ(box->owner, owner);
    EXPECT_EQ(box->radius, 0);
    EXPECT_EQ(box->disabled, 0);
    EXPECT_EQ(box->sound, -1);
    EXPECT_EQ(box->rider, nullptr);
    // Starts at 1 because the fixture's own box already fills the first slot.
    for (int i = 1; i < BOX_COLLIDERS; i++) ASSERT_NE(col_AddBox(owner, kMin, kMax), nullptr) << i;
    EXPECT_EQ(col_AddBox(owner, kMin, kMax), nullptr);
    col_ClearBoxes();
    EXPECT_EQ(gBoxColliders[0].owner, nullptr);
    EXPECT_EQ(col_AddBox(owner, kMin, kMax), &gBoxColliders[0]);
}

TEST_F(BoxTest, PointsOnTheTopAtTheSideOrAwayFromTheBox)
{
    struct Case {
        i32 dx, y, dz;
        bool holds;
        u8 side;
    };
    // A point counts as on the top from the top face to at least 500 above it, and as at the side
    // when well below it. The side zone reaches far under the box, to somewhere between 3070 and
    // 3080 below the owner.
    const Case cases[] = {
        { 0, 1000, 0, true, 0 },  { 490, 1500, -490, true, 0 }, { 0, 1600, 0, false, 0 },   { 0, 400, 0, true, 1 },
        { 0, -3070, 0, true, 1 }, { 0, -3080, 0, false, 0 },    { 510, 1000, 0, false, 0 }, { 0, 1000, -510, false, 0 },
    };
    for (const Case& c : cases) {
        // A hit writes the side into the box and the value stays there, so it is reset before each
        // case.
        box->side = 0;
        const i32 p[3] = { owner->pos[0] + c.dx, owner->pos[1] + c.y, owner->pos[2] + c.dz };
        BoxCollider* found = col_TestBoxes(p, nullptr);
        EXPECT_EQ(found, c.holds ? box : nullptr) << c.dx << " " << c.y << " " << c.dz;
        if (c.holds) {
            EXPECT_EQ(box->side, c.side) << c.dx << " " << c.y << " " << c.dz;
        }
    }
}

TEST_F(BoxTest, TestingAnObjectOnTheTopGivesItTheBoxTopAsGround)
{
    // Standing 100 above the top, the object is still held, and its ground becomes the top itself
    // and not its own height.
    GameObject* o = Make(otm_HERO, owner->pos[0], owner->pos[2], owner->pos[1] + 1100);
    EXPECT_EQ(col_TestBoxes(nullptr, o), box);
    EXPECT_EQ(o->ground, owner->pos[1] + 1000);
    o->ground = 0;
    o->pos[1] = owner->pos[1] + 300;   // at the side: the ground stays
    EXPECT_EQ(col_TestBoxes(nullptr, o), box);
    EXPECT_EQ(box->side, 1);
    EXPECT_EQ(o->ground, 0);
}

TEST_F(BoxTest, ACylinderHoldsPointsUpToItsRadius)
{
    box->radius = 500;
    for (i32 d : { 500, 501 }) {
        const i32 p[3] = { owner->pos[0] + d, owner->pos[1] + 1000, owner->pos[2] };
        EXPECT_EQ(col_TestBoxes(p, nullptr), d == 500 ? box : nullptr) << d;
    }
    // 300 and 400 make a distance of exactly 500, so this point lies on the rim, and the rim
    // belongs to the cylinder.
    const i32 slant[3] = { owner->pos[0] + 300, owner->pos[1] + 1000, owner->pos[2] + 400 };
    EXPECT_EQ(col_TestBoxes(slant, nullptr), box);
    // 400 below the top still counts as standing on it and sets the ground.
    GameObject* o = Make(otm_HERO, owner->pos[0], owner->pos[2], owner->pos[1] + 600);   // top - 400
    EXPECT_EQ(col_TestBoxes(nullptr, o), box);
    EXPECT_EQ(o->ground, owner->pos[1] + 1000);
}

TEST_F(BoxTest, HiddenOwnersDisabledBoxesAndFarPointsAreNotHeld)
{
    // The footprint is square, so this quarter-turned box covers the same point and would still
    // hold it if disabling reached only the owner's first box.
    BoxCollider* second = col_AddBox(owner, kMin, kMax);
    ASSERT_NE(second, nullptr);
    second->headingOffset = 1024;
    const i32 top[3] = { owner->pos[0], owner->pos[1] + 1000, owner->pos[2] };
    col_SetBoxDisabled(owner, 1);   // every box of the owner
    EXPECT_EQ(col_TestBoxes(top, nullptr), nullptr);
    col_SetBoxDisabled(owner, 0);
    EXPECT_EQ(col_TestBoxes(top, nullptr), box);
    owner->flagsA |= ofa_HIDDEN;
    EXPECT_EQ(col_TestBoxes(top, nullptr), nullptr);
    owner->flagsA &= ~ofa_HIDDEN;
    // Far differences are clamped to 30000 and land outside the box.
    const i32 far[3] = { owner->pos[0] + 70000, owner->pos[1] + 1000, owner->pos[2] };
    EXPECT_EQ(col_TestBoxes(far, nullptr), nullptr);
    col_RemoveBox(owner);
    EXPECT_EQ(box->owner, nullptr);
    EXPECT_EQ(second->owner, nullptr);
    EXPECT_EQ(col_TestBoxes(top, nullptr), nullptr);
}

TEST_F(BoxTest, ARiderRisesAndSlidesWithItsLiftAndStaysBehindOnceTheBoxIsRemoved)
{
    GameObject* rider = Rider(100, 1000, -50);
    // The first update only finds the rider and links it. The carrying below is measured from this
    // state, so the owner must not move before it.
    col_UpdateBoxes();
    ASSERT_EQ(box->rider, rider);
    EXPECT_TRUE(rider->flagsB & ofb_OWNGROUND);
    i32 start[3] = { rider->pos[0], rider->pos[1], rider->pos[2] };
    owner->pos[1] += 100;
    col_UpdateBoxes();
    EXPECT_EQ(rider->pos[1], start[1] + 100);
    EXPECT_EQ(rider->pos[0], start[0]);
    owner->pos[0] += 300, owner->pos[2] -= 200;
    col_UpdateBoxes();
    EXPECT_EQ(rider->pos[0], start[0] + 300);
    EXPECT_EQ(rider->pos[2], start[2] - 200);
    EXPECT_EQ(box->rider, rider);

    // Removing the box leaves the rider where the last update put it; later moves of the owner no
    // longer reach it.
    col_RemoveBox(owner);
    i32 left[3] = { rider->pos[0], rider->pos[1], rider->pos[2] };
    owner->pos[1] += 100;
    col_UpdateBoxes();
    for (int k = 0; k < 3; k++) EXPECT_EQ(rider->pos[k], left[k]) << k;
}

TEST_F(BoxTest, ARiderTurnsWithItsOwnerAndIsNeverLeftBelowTheTop)
{
    GameObject* rider = Rider(400, 1000, 0);
    col_UpdateBoxes();
    ASSERT_EQ(box->rider, rider);
    owner->yaw = 1024;   // a quarter turn: +x goes to +z
    col_UpdateBoxes();
    // The rider keeps its place relative to the owner, so the offset (400, 0) turns into (0, 400).
    // The tolerance of 3 allows for rounding in the rotation.
    EXPECT_NEAR(rider->pos[0] - owner->pos[0], 0, 3);
    EXPECT_NEAR(rider->pos[2] - owner->pos[2], 400, 3);
    EXPECT_GE(rider->pos[1], owner->pos[1] + 1000 - 3);
    rider->pos[1] = owner->pos[1] + 900;   // sank into the top
    col_UpdateBoxes();
    EXPECT_NEAR(rider->pos[1], owner->pos[1] + 1000, 3);
}

TEST_F(BoxTest, RidersThatAreGoneOrNeverCarriedAreDropped)
{
    struct Case {
        u32 addB;
        u32 addA;
        bool carried;
    };
    // A rider with ofb_NOCARRY stays linked to the box but is not moved, while one that is marked
    // removed loses the link as well.
    for (const Case& c : { Case{ 0, 0, true }, Case{ ofb_NOCARRY, 0, false }, Case{ 0, ofa_REMOVED, false } }) {
        col_ClearBoxes();
        box = col_AddBox(owner, kMin, kMax);
        GameObject* rider = Rider(0, 1000, 0);
        col_UpdateBoxes();
        ASSERT_EQ(box->rider, rider);
        rider->flagsB |= c.addB;
        rider->flagsA |= c.addA;
        i32 y = rider->pos[1];
        owner->pos[1] += 100;
        col_UpdateBoxes();
        EXPECT_EQ(rider->pos[1], c.carried ? y + 100 : y) << c.addA << " " << c.addB;
        EXPECT_EQ(box->rider, c.addA ? nullptr : rider) << c.addA << " " << c.addB;
        // Takes this rider out of play, so the next case's box cannot pick it up in place of the
        // new one.
        rider->flagsA |= ofa_REMOVED;
    }
}

TEST_F(BoxTest, ARiderThatSteppedOffIsNoLongerCarried)
{
    GameObject* rider = Rider(0, 1000, 0);
    col_UpdateBoxes();
    ASSERT_EQ(box->rider, rider);
    // This is 1500 beyond the box's face. The next update drops the link, and only after that does
    // the owner rise, so the rider's height must not change.
    rider->pos[0] += 2000;   // walked off; its own code keeps its ground flag for now
    col_UpdateBoxes();
    EXPECT_EQ(box->rider, nullptr);
    i32 y = rider->pos[1];
    owner->pos[1] += 100;
    col_UpdateBoxes();
    EXPECT_EQ(rider->pos[1], y);
}

TEST_F(BoxTest, ObjectsAtTheSideArePushedOutByTheNearestFace)
{
    struct Case {
        u16 radius;
        i32 dx, dz;
        i32 outX, outZ;
    };
    // At (400, 100) the max x face is 100 away and the others farther, so x becomes 500 and z
    // stays. A cylinder pushes straight out from its axis instead, so (300, 0) ends on the rim at
    // (500, 0).
    const Case cases[] = {
        { 0, 400, 100, 500, 100 },                                  // nearest face max x
        { 0, -200, -450, -200, -500 }, { 0, 450, 450, 500, 450 },   // a tie goes to the x faces
        { 500, 300, 0, 500, 0 },       { 500, 0, -200, 0, -500 },
    };
    for (const Case& c : cases) {
        col_ClearBoxes();
        box = col_AddBox(owner, kMin, kMax);
        box->radius = c.radius;
        // A height of 300 is 700 below the top, which makes this a side contact: the object is
        // linked but does not get ofb_OWNGROUND.
        GameObject* rider = Rider(c.dx, 300, c.dz);
        col_UpdateBoxes();
        ASSERT_EQ(box->rider, rider);
        EXPECT_EQ(box->side, 1);
        EXPECT_FALSE(rider->flagsB & ofb_OWNGROUND);
        // The first update establishes the contact, and the place is checked after the second.
        col_UpdateBoxes();
        EXPECT_NEAR(rider->pos[0] - owner->pos[0], c.outX, 2) << c.radius << " " << c.dx << " " << c.dz;
        EXPECT_NEAR(rider->pos[2] - owner->pos[2], c.outZ, 2) << c.radius << " " << c.dx << " " << c.dz;
        rider->flagsA |= ofa_REMOVED;
    }
}

TEST_F(BoxTest, AnOwnerNeverStandsOnItsOwnBox)
{
    // The owner's origin lies within its own box's side zone, so with this flag it would be held
    // if owners were not left out.
    owner->flagsB |= ofb_BOXTEST;
    owner->pos[1] += 0;
    col_UpdateBoxes();
    EXPECT_EQ(box->rider, nullptr);
}

TEST_F(BoxTest, PlacingOnABoxPutsTheObjectOnTheMiddleOfItsTop)
{
    // The z bounds are uneven on purpose: their middle is (-300 + 700) / 2 = 200, so the object
    // must land there and not over the owner's origin.
    const i32 min[3] = { -500, 0, -300 }, max[3] = { 500, 1000, 700 };
    BoxCollider* lift = col_AddBox(owner, min, max);
    GameObject* o = Make(otm_HERO, 0, 0, 0);
    // An arbitrary level that placing must replace with NO_WATER.
    o->water = 77;
    col_PlaceOnBox(lift, o);
    EXPECT_NEAR(o->pos[0], owner->pos[0], 2);
    EXPECT_NEAR(o->pos[1], owner->pos[1] + 1000, 2);
    EXPECT_NEAR(o->pos[2], owner->pos[2] + 200, 2);
    EXPECT_EQ(o->water, NO_WATER);
    lift->rider = o;
    o->pos[0] = 0;
    // With no object given, the box's current rider is placed instead.
    col_PlaceOnBox(lift, nullptr);
    EXPECT_NEAR(o->pos[0], owner->pos[0], 2);
    // Without a box the call has nothing to place on and must simply return.
    col_PlaceOnBox(nullptr, o);
    col_PlaceOnBox(box, nullptr);   // no rider: nothing
}

// --- the sample town ------------------------------------------------------------------------

TEST_F(CollisionTest, TheSampleTownsHillsCarryWalkersAndItsBorderWallHoldsThem)
{
    LevelDesc town = levw_SampleTown(16, 16);
    Load(town);
    gCameraFocus[0] = gCameraFocus[1] = gCameraFocus[2] = 0;
    struct Walker {
        u32 type;
        i32 z;
    };
    for (const Walker& w : { Walker{ otm_HERO, At(2) }, Walker{ otm_CREATURE, At(2) }, Walker{ otm_HERO, At(8) } }) {
        GameObject* o = Make(w.type, At(5), w.z);
        // This replaces the flags from Make, and ofb_ONMAP is dropped as well, so the updates
        // themselves have to find that the walker is on the map.
        o->flagsA = ofa_TERRAIN | ofa_GRAVITY | ofa_GROUND;
        o->flagsB = 0;
        o->gravity = 512;
        o->range = 0;
        o->yaw = 1024;   // east, up the hills towards the border
        o->speed = 200;
        if (w.type == otm_HERO) gHeroObject = o;
        // 200 frames at speed 200 ask for 40000 units, about twice the way to the border, so the
        // walker spends the later frames pressing against the wall.
        for (int frame = 0; frame < 200; frame++) {
            obj_UpdateAll();
            ASSERT_TRUE(o->flagsB & ofb_ONMAP) << w.type << " frame " << frame;
            ASSERT_GE(o->pos[1], o->ground - 1) << w.type << " frame " << frame;
        }
        EXPECT_GT(o->pos[0], At(12)) << w.type;            // it walked up the hill
        EXPECT_LT(o->pos[0], At(15, 0) - 256) << w.type;   // and stopped before the border
        EXPECT_EQ(o->pos[1], obj_GetTerrainHeight(o->pos[0], o->pos[2], 1)) << w.type;
        // Marked as removed and updated once more, so the next walker does not meet this one.
        // gHeroObject is cleared last, as the creature's run must have no hero.
        o->flagsA |= ofa_REMOVED;
        obj_UpdateAll();
        gHeroObject = nullptr;
    }
}

}   // namespace
