// Creature AI: headings, waypoint searches, terrain probes, fear, the leash against attack desire,
// cooldown and tokens, the guards, and a creature chasing a hero around a wall over the waypoint
// graph and going home again.
#include "world/ai.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/random.h"
#include "hero/hero.h"
#include "render/model.h"
#include "render/prim.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/rules.h"
#include "tests/support/packet_decoder.h"
#include "tools/level_writer.h"
#include "tools/rules_writer.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/creature.h"
#include "world/motion.h"
#include "world/object.h"

namespace {

// Drives the creature AI on a flat 64 by 64 grid which tests shape with walls, raised cells, ponds
// and waypoints. The fixture owns the grid, the node list, one creature rule and type, and points
// the game's globals at them, so the functions under test read their world through those globals.
// Short tests call one query or decision and compare the result. Longer ones repeat Frame, which
// thinks, steers, moves and collides a creature once per call. Terrain and nodes must be in place
// before the call that reads them, and TearDown drops the global pointers before the fixture's
// storage goes away.
constexpr int kCells = 64;
constexpr u32 kDice = 0x0108;   // 1d8: 8 hit points at most

// The centre of cell c in world units (cells start at c x 2048 + 1024).
constexpr i32 Mid(int c) { return c * 2048 + 2048; }
// Waypoints store coordinates in units of 64: Node(10) is 22528 / 64 = 352, and multiplying by 64
// gives the world position back. The last cell gives Node(63) = 2048, well inside a u16.
constexpr u16 Node(int c) { return u16(Mid(c) / 64); }

// 0xFFFF marks an empty slot. A link leads one way, so a path that can be walked back needs an
// index in both nodes.
Waypoint Way(int cx, int cz, u16 n0 = 0xFFFF, u16 n1 = 0xFFFF, u16 n2 = 0xFFFF, u16 n3 = 0xFFFF)
{
    return { .x = Node(cx), .y = 0, .z = Node(cz), .unused6 = 0, .next = { n0, n1, n2, n3 }, .unused16 = {} };
}

class AiTest : public ::testing::Test {
protected:
    // Two words per cell, row after row in z. gTerrainGrid points straight at this storage, so a
    // test may refill it but must not let it grow.
    std::vector<u32> grid;
    std::vector<Waypoint> nodes;
    CreatureRule rule = {};
    CreatureType type = {};
    CellMesh wet = {};
    GameObject* hero = nullptr;

    void SetUp() override
    {
        // Seeded first, so that a test draws the same random numbers whatever ran before it.
        mth_SeedRand();
        // At this step the attack cooldown and the token gap fall by 16 per update; the expected
        // numbers of those tests depend on it.
        gFrameStep = 4096;
        grid.assign(size_t(kCells) * kCells * 2, 0);
        gTerrainGrid = grid.data();
        gMapColumns = gMapRows = kCells;
        gLevelHeader = nullptr;
        wet.waterLevel = 8;   // 2048 above a floor at 0
        // Cells number their meshes from 1, so the mesh number 2 written by Pond is entry 1 of
        // this table.
        gCellMeshes[1] = &wet;
        SetNodes({});
        col_Init();
        // The reset has to come before the hero is made, or it would sweep him away with the
        // leftovers.
        obj_ResetAll();
        gAttackCooldown = 0;
        for (AttackToken& t : gAttackTokens) t = { 0, TOKEN_FREE };
        gAttackTokenGap = 0;
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        gHeroObject = hero;
        Place(hero, 30, 30);
        rule = rulw_Creature("GOBLIN", 1, kDice, 10);
        rule.courage = 255;
        rule.idleChance = 0;
        // The ranges count cells of 2048 units. Tests rely on these values: a hero 1 cell away is
        // within reach, one 4 cells away is only in sight, and a home 8 cells off on both axes is
        // too far.
        rule.attackRange = 1;
        rule.sightRange = 14;
        rule.homeRange = 6;
        rule.walkSpeed = 160;
        rule.thinkTime = 32;
        type.key = "GOBLIN";
        type.anims[1] = 2;   // the move animation
        type.rule = &rule;
    }
    void TearDown() override
    {
        obj_ResetAll();
        gHeroObject = nullptr;
        gTerrainGrid = nullptr;
        gMapColumns = gMapRows = 0;
        gCellMeshes[1] = nullptr;
        gWaypoints = nullptr;
        gWaypointCount = 0;
        gAttackCooldown = 0;
    }

    // Takes the list over before publishing its address, because gWaypoints points into nodes. A
    // later change of a node in place is seen at once, but adding nodes needs another call. An
    // empty list gives a null pointer and a count of 0.
    void SetNodes(std::vector<Waypoint> list)
    {
        nodes = std::move(list);
        gWaypoints = nodes.empty() ? nullptr : nodes.data();
        gWaypointCount = u32(nodes.size());
    }
    // The second of a cell's two words. Cell (11, 10) is at 2 x (10 x 64 + 11) + 1 = 1303.
    u32& Second(int cx, int cz) { return grid[2 * size_t(cz * kCells + cx) + 1]; }
    // Adds its flags to the word and keeps the floor height. Raise and Pond overwrite the word, so
    // a wall on the same cell has to be set after them.
    void Wall(int cx, int cz) { Second(cx, cz) |= CELL_BLOCKED | CELL_WALL; }
    // One step of base is 512 units: base 5 is 2560 high, base 10 is 5120. Both words of the cell
    // get the same height.
    void Raise(int cx, int cz, int base)
    {
        grid[2 * size_t(cz * kCells + cx)] = levw_CellWord(base, 0, 0, 0);
        Second(cx, cz) = levw_CellWord(base, 0, 0, 0);
    }
    // Writes base 0 along with the mesh, so on a raised floor the second word would no longer
    // match the first; the guard test writes its own word for that reason.
    void Pond(int cx, int cz) { Second(cx, cz) = levw_CellWord(0, 0, 2, 0); }
    static void Place(GameObject* o, int cx, int cz) { o->pos[0] = Mid(cx), o->pos[1] = 0, o->pos[2] = Mid(cz); }

    // Gives the creature full hit points from the rule's present dice, so hitDice has to be
    // changed before the call. The home cell is the position shifted by 11: Mid(10) = 22528 gives
    // 11, one more than the cell number the tests use.
    GameObject* MakeCreature(int cx, int cz, u16 id = 1)
    {
        GameObject* cr = obj_Create(okd_SPRITE);
        EXPECT_NE(cr, nullptr);
        cr->area.creature = CreatureArea{};
        cr->area.creature.creatureType = &type;
        cr->area.creature.courage = rule.courage;
        cr->creatureId = id;
        cr->typeMask = otm_CREATURE;
        cr->flagsA = ofa_GRAVITY | ofa_TERRAIN;
        cr->hitPoints = u16(ai_GetDiceMax(rule.hitDice));
        cr->radius = 1024;
        cr->water = NO_WATER;
        cr->visual.sprite.anim.speed = 16;
        Place(cr, cx, cz);
        cr->area.creature.homeCell[0] = u8(cr->pos[0] >> 11);
        cr->area.creature.homeCell[1] = u8(cr->pos[2] >> 11);
        return cr;
    }
    // One frame of a simple walking behaviour over the real motion and collision steps.
    static void Frame(GameObject* cr)
    {
        // This ticks the shared attack timers as well, so stepping two creatures through Frame
        // would run them at double speed. The tests here step one.
        ai_Update();
        u8 s = cr->area.creature.aiState;
        ai_Think(cr);
        s = cr->area.creature.aiState;
        bool walks = s == ais_CHASE || s == ais_GO_HOME || s == ais_ROAM || s == ais_FLEE;
        // Taken from the state after thinking, so a creature that has just begun a chase moves in
        // the same frame, and one in a state outside these four stands still.
        cr->speed = walks ? i16(cr->area.creature.creatureType->rule->walkSpeed) : 0;
        ai_SteerToTarget(cr);
        // Cleared before the move, so that a mark left by an earlier frame cannot pass for a
        // result of this one.
        cr->flagsA &= ~ofa_BLOCKED;
        obj_MotionStep(cr);
        col_PushObject(cr);
        // Pins the creature to the floor at 0, which leaves x and z as the only things that matter
        // in the walking tests.
        cr->pos[1] = 0;
    }
    static bool Near(const GameObject* a, const i32 p[3], i32 within) { return obj_FlatDistance(a->pos, p) < within; }
};

// Heading 0 points to -z and grows through +x at 1024, with 4096 to a full turn. The heights 7 and
// 900 differ on purpose, since y must play no part, and two equal points give 1024.
TEST_F(AiTest, HeadingsAndWrappedAngles)
{
    const struct {
        i32 dx, dz;
        int heading;
    } headings[] = {
        { 0, -500, 0 }, { 500, 0, 1024 }, { 0, 500, 2048 }, { -500, 0, 3072 }, { 500, -500, 512 }, { 0, 0, 1024 },
    };
    for (const auto& c : headings) {
        const i32 from[3] = { 100000, 7, -100000 };
        const i32 to[3] = { from[0] + c.dx, 900, from[2] + c.dz };
        EXPECT_EQ(ai_GetHeading(from, to), c.heading) << c.dx << "," << c.dz;
        EXPECT_EQ(ai_GetTargetHeading(from, to), c.heading) << c.dx << "," << c.dz;
    }
    // Both ends of the range are kept: 3000 becomes 3000 - 4096 = -1096, while 2048 and -2048 stay
    // as they are.
    const int wraps[][2] = { { 3000, -1096 }, { -3000, 1096 }, { 2048, 2048 }, { -2048, -2048 }, { 4095, -1 } };
    for (const auto& w : wraps) EXPECT_EQ(ai_WrapAngle(w[0]), w[1]) << w[0];

    GameObject* cr = MakeCreature(10, 10);
    Place(hero, 12, 10);   // due +x: heading 1024
    cr->yaw = 3000;
    // The error is the yaw less the heading, here 1976, so a positive value means the creature
    // faces past the target's heading.
    EXPECT_EQ(ai_GetHeadingError(cr, hero), 3000 - 1024);
    cr->yaw = 0;
    EXPECT_EQ(ai_GetHeadingError(cr, hero), -1024);   // not wrapped
}

TEST_F(AiTest, NeighboursSkipEmptyAndOutOfRangeSlots)
{
    // Node 0 links to 1 and 2, which have no links of their own. Node 3 names 7 and 4, both past
    // the last index 3; 4 checks the limit itself.
    SetNodes({ Way(2, 2, 0xFFFF, 1, 2, 0xFFFF), Way(4, 2), Way(6, 2), Way(8, 2, 7, 0xFFFF, 4, 0xFFFF) });
    i32 out[3] = { -1, -1, -1 };
    EXPECT_EQ(ai_GetFirstNeighbour(0, out), 2);   // slot 2 is asked before slot 1
    EXPECT_EQ(out[0], Node(6) * 64);
    EXPECT_EQ(ai_GetFirstNeighbour(3, out), -1) << "7 and 4 are no nodes";
    // -1 lies below the list, 4 equals its length and 1000 is far beyond. The searches must refuse
    // before they write, so keep still holds its 5.
    for (int node : { -1, 4, 1000 }) {
        i32 keep[3] = { 5, 6, 7 };
        EXPECT_EQ(ai_GetFirstNeighbour(node, keep), -1) << node;
        EXPECT_EQ(ai_GetRandomNeighbour(node, keep), -1) << node;
        EXPECT_EQ(ai_GetNeighbourAwayFromHero(node, keep), -1) << node;
        EXPECT_EQ(keep[0], 5) << node;
    }
    // Either link may come up, so the loop asks only that an empty slot is not returned.
    for (int i = 0; i < 16; i++) {
        int n = ai_GetRandomNeighbour(0, out);
        EXPECT_TRUE(n == 1 || n == 2) << n;
    }
    Place(hero, 7, 2);   // nearer node 2 than node 1
    // Seen from the hero's cell 7, node 1 is 3 cells away and node 2 just 1, so the farther node 1
    // is chosen.
    EXPECT_EQ(ai_GetNeighbourAwayFromHero(0, out), 1);
    EXPECT_EQ(ai_GetNeighbourAwayFromHero(1, out), -1) << "a dead end has no way out";
}

TEST_F(AiTest, NearestSearchesTieToTheLaterNode)
{
    Raise(20, 10, 10);   // ground 5120 under node 4
    // Nodes 0 and 2 share one place, so nothing but the tie rule separates them: a search that
    // kept the first of two equal distances would return 0.
    SetNodes({ Way(10, 10), Way(14, 10), Way(10, 10), Way(12, 12), Way(20, 10) });
    // The height is in units of 64 too: 2100 x 64 = 134400 against a limit of 2047 x 64 = 131008.
    // The plain search still finds this node, the 3D search passes it over.
    nodes[3].y = 2100;   // more than 2047 x 64 above a point on the floor
    const i32 at[3] = { Mid(10), 0, Mid(10) };
    i32 out[3];
    EXPECT_EQ(ai_FindNearestWaypoint(at, out), 2);
    EXPECT_EQ(ai_FindNearestWaypointXZ(at, out), 2);
    EXPECT_EQ(ai_FindNearestWaypoint3D(at, out), 2);
    EXPECT_EQ(ai_FindNearestGroundWaypoint(at, out), 2);
    const i32 under[3] = { Mid(12), 0, Mid(12) };
    EXPECT_EQ(ai_FindNearestWaypoint(under, out), 3);
    EXPECT_NE(ai_FindNearestWaypoint3D(under, out), 3) << "a node far overhead is skipped";
    const i32 byHill[3] = { Mid(19), 0, Mid(10) };
    EXPECT_EQ(ai_FindNearestWaypoint3D(byHill, out), 4);
    // Node 4 itself stores y 0, so the refusal comes from the terrain under it. Of the others node
    // 1 is nearest at 5 cells, with node 3 a little over 7 away.
    EXPECT_EQ(ai_FindNearestGroundWaypoint(byHill, out), 1) << "the hill's ground lies 5120 above";
    EXPECT_EQ(out[0], Node(14) * 64);
}

TEST_F(AiTest, LevelWithoutWaypoints)
{
    i32 out[3] = { 1, 2, 3 };
    const i32 at[3] = { Mid(5), 0, Mid(5) };
    for (auto search :
         { ai_FindNearestWaypoint, ai_FindNearestWaypointXZ, ai_FindNearestWaypoint3D, ai_FindNearestGroundWaypoint })
        EXPECT_EQ(search(at, out), -1);
    EXPECT_EQ(ai_GetRandomNeighbour(-1, out), -1);
    EXPECT_EQ(out[0], 1);

    // A creature that lost sight of the hero behind a wall holds its target and its home.
    for (int z = 0; z < kCells; z++) Wall(20, z);
    GameObject* cr = MakeCreature(15, 15);
    Place(hero, 17, 15);
    // The first thought happens with the hero 2 cells away in the open, so a chase is already
    // running when the wall comes between them.
    ai_Think(cr);
    ASSERT_EQ(cr->area.creature.aiState, ais_CHASE);
    Place(hero, 25, 15);
    const u8 home[2] = { cr->area.creature.homeCell[0], cr->area.creature.homeCell[1] };
    for (int f = 0; f < 200; f++) Frame(cr);
    // With an empty list there is no route to take up, so the creature has to stay on its own side
    // of the closed wall through all 200 frames.
    EXPECT_EQ(cr->area.creature.pathNode, -1);
    EXPECT_LT(cr->pos[0], Mid(20));
    EXPECT_EQ(cr->area.creature.homeCell[0], home[0]);
    EXPECT_EQ(cr->area.creature.homeCell[1], home[1]);
}

TEST_F(AiTest, PathClearLimitsAndObstacles)
{
    Wall(10, 20);
    Raise(10, 24, 5);   // 2560 high
    Pond(30, 20);
    // The named distances fit the x difference less a sixteenth of it, rounded down. 1092 - 68 =
    // 1024 is refused and 1093 - 68 = 1025 passes; 65534 - 4095 = 61439 passes and 65535 - 4095 =
    // 61440 is refused. In the last case both points are clamped to the same edge, which leaves a
    // distance of 0, below the lower limit.
    const struct {
        i32 from[3], to[3];
        u32 flags;
        int rise;
        int clear;
        const char* what;
    } cases[] = {
        { { 3072, 0, Mid(5) }, { 3072 + 1092, 0, Mid(5) }, 0, 2048, 0, "distance 1024" },
        { { 3072, 0, Mid(5) }, { 3072 + 1093, 0, Mid(5) }, 0, 2048, 1, "distance 1025" },
        { { 3072, 0, Mid(5) }, { 3072 + 65534, 0, Mid(5) }, 0, 2048, 1, "distance 61439" },
        { { 3072, 0, Mid(5) }, { 3072 + 65535, 0, Mid(5) }, 0, 2048, 0, "distance 61440" },
        { { Mid(8), 0, Mid(20) }, { Mid(12), 0, Mid(20) }, 0, 2048, 0, "a blocked cell" },
        { { Mid(8), 0, Mid(20) }, { Mid(12), 0, Mid(20) }, apc_IGNORE_BLOCKED, 2048, 1, "blocked ignored" },
        { { Mid(8), 0, Mid(24) }, { Mid(12), 0, Mid(24) }, 0, 2048, 0, "a rise of 2560" },
        { { Mid(8), 0, Mid(24) }, { Mid(12), 0, Mid(24) }, 0, 4096, 1, "a rise within reach" },
        { { Mid(27), 0, Mid(20) }, { Mid(30), 0, Mid(20) }, 0, 2048, 0, "deep water at the end" },
        { { Mid(27), 0, Mid(20) }, { Mid(30), 0, Mid(20) }, apc_IGNORE_WATER, 2048, 1, "water ignored" },
        { { -90000, 0, Mid(5) }, { Mid(4), 0, Mid(5) }, 0, 2048, 1, "off the grid, clamped" },
        { { Mid(4), 0, -90000 }, { Mid(4), 0, -80000 }, 0, 2048, 0, "both clamped to one point" },
    };
    for (const auto& c : cases) EXPECT_EQ(ai_IsPathClear(c.from, c.to, c.flags, c.rise), c.clear) << c.what;
}

TEST_F(AiTest, SightAndFreeDistanceOverTheTerrain)
{
    Raise(12, 10, 4);   // 2048 high
    const i32 from[3] = { Mid(10), 0, Mid(10) };
    const i32 close[3] = { Mid(10) + 1000, 0, Mid(10) };
    const i32 behind[3] = { Mid(14), 0, Mid(10) };
    const i32 beside[3] = { Mid(10), 0, Mid(14) };
    // Exactly where the raised cell begins: 12 x 2048 + 1024 = 25600. A ray from here is stopped
    // before it covers any distance.
    const i32 atWall[3] = { Mid(12) - 1024, 0, Mid(10) };
    EXPECT_EQ(ai_HasLineOfSight(from, close), 1);
    EXPECT_EQ(ai_HasLineOfSight(from, behind), 0);
    EXPECT_EQ(ai_HasLineOfSight(from, beside), 1);
    const i32 offGrid[3] = { -9000, 0, Mid(10) };
    EXPECT_EQ(ai_HasLineOfSight(from, offGrid), 0) << "off the grid is a wall";
    EXPECT_EQ(ai_GetFreeDistance(atWall, behind), 0);
    i32 d = ai_GetFreeDistance(from, behind);
    EXPECT_GT(d, 0);
    // The target is 4 cells or 8192 units away and the raised cell starts 3072 units along the
    // way, so the free distance must fall short of the full length.
    EXPECT_LT(d, 8192);
    EXPECT_EQ(ai_GetFreeDistance(from, beside), ai_GetFreeDistance(beside, from));
    // Outside the grid both flags are reported, so a creature cannot see or plan past the edge of
    // the map.
    EXPECT_EQ(ai_GetCellFlags(offGrid, CELL_BLOCKED | CELL_BOUNDARY), CELL_BLOCKED | CELL_BOUNDARY);

    i32 ground = -1;
    Pond(5, 5);
    const i32 inPond[3] = { Mid(5), 0, Mid(5) };
    // The pond's water level 8 stands at 8 x 256 = 2048. The surface is the water, while the
    // ground is the floor beneath it; on a dry cell the surface is the floor itself.
    EXPECT_EQ(ai_GetSurfaceHeight(inPond, &ground), 2048);
    EXPECT_EQ(ground, 0);
    EXPECT_EQ(ai_GetSurfaceHeight(from, &ground), 0);
}

TEST_F(AiTest, LargestDiceRolls)
{
    // The low two bytes hold the number of dice and their sides, bits 16 and 17 the kind, and the
    // bits from 18 up the bonus. Kind 1 divides by the bonus plus 1: 24 / 3 = 8, while 2 / 10 = 0
    // is lifted to 1.
    const struct {
        DiceWord dice;
        int most;
    } cases[] = {
        { 0x0206 | 3u << 18, 15 },    // 2d6 + 3
        { 0x10406 | 2u << 18, 8 },    // 4d6 / (2 + 1)
        { 0x10406, 24 },              // 4d6 / 1
        { 0x10102 | 9u << 18, 1 },    // a division roll is at least 1
        { 0x21234, 0x1234 },          // fixed value
        { 0x30306 | 7u << 18, 18 },   // plain sum, the bonus unused
        { 0, 0 },
    };
    for (const auto& c : cases) EXPECT_EQ(ai_GetDiceMax(c.dice), c.most) << std::hex << c.dice;
}

TEST_F(AiTest, FearAtFullAndLowHealth)
{
    Place(hero, 35, 35);   // far out of sight: a creature that is not afraid roams
    // The rows bracket the limit. At full health a bias of 129 gives 128 and the creature roams,
    // 130 gives 129 and it flees. Group courage counts against fear in the same way: 199 - 70 =
    // 129 flees, 199 - 71 = 128 roams.
    const struct {
        u8 courage, fearBias, groupCourage;
        u16 hitPoints;
        DiceWord dice;
        int decision;
    } cases[] = {
        { 100, 129, 0, 8, kDice, aid_ROAM },   // full health: -1 + 129
        { 100, 130, 0, 8, kDice, aid_FLEE },  { 100, 200, 70, 8, kDice, aid_FLEE },
        { 100, 200, 71, 8, kDice, aid_ROAM }, { 0, 0, 0, 0, kDice, aid_FLEE },   // no hit points, no courage
        { 255, 0, 0, 0, kDice, aid_ROAM },                                       // fearless
        { 0, 0, 0, 0, 0, aid_ROAM },   // nothing to lose counts as full health
    };
    for (const auto& c : cases) {
        rule.hitDice = c.dice;
        rule.fearBias = c.fearBias;
        GameObject* cr = MakeCreature(5, 5);
        cr->area.creature.courage = c.courage;
        cr->area.creature.groupCourage = c.groupCourage;
        cr->area.creature.chaseTimer = -1;
        cr->hitPoints = c.hitPoints;
        EXPECT_EQ(ai_Decide(cr), c.decision) << int(c.fearBias) << " " << int(c.groupCourage) << " " << c.hitPoints;
        // Marked as removed so that the next row decides with a creature of its own.
        cr->flagsA |= ofa_REMOVED;
    }
}

TEST_F(AiTest, LeashAgainstAttackDesire)
{
    // A home at cell 2 is 8 cells off on both axes, past the range of 6, and going home then wins
    // even over a hero within reach. At home a running cooldown only turns the attack into a
    // chase.
    const struct {
        int creature[2], home[2], hero[2];
        i32 cooldown;
        int decision;
        const char* what;
    } cases[] = {
        { { 10, 10 }, { 10, 10 }, { 10, 11 }, 0, aid_ATTACK, "hero within reach at home" },
        { { 10, 10 }, { 10, 10 }, { 10, 11 }, 10, aid_CHASE, "another creature just attacked" },
        { { 10, 10 }, { 10, 10 }, { 10, 14 }, 0, aid_CHASE, "hero in sight beyond reach" },
        { { 10, 10 }, { 2, 2 }, { 10, 11 }, 0, aid_GO_HOME, "beyond the home range" },
        { { 10, 10 }, { 2, 2 }, { 10, 14 }, 0, aid_GO_HOME, "beyond the home range, hero in sight" },
    };
    for (const auto& c : cases) {
        GameObject* cr = MakeCreature(c.creature[0], c.creature[1]);
        cr->area.creature.homeCell[0] = u8(Mid(c.home[0]) >> 11);
        cr->area.creature.homeCell[1] = u8(Mid(c.home[1]) >> 11);
        Place(hero, c.hero[0], c.hero[1]);
        gAttackCooldown = c.cooldown;
        EXPECT_EQ(ai_Decide(cr), c.decision) << c.what;
        if (c.decision == aid_ATTACK) {
            // 96 is what ai_SetAttackCooldown makes of 200. The creature's own timer may already
            // be one step of 16 below the rule's attack time.
            EXPECT_EQ(gAttackCooldown, 96);
            EXPECT_GE(cr->area.creature.attackTimer, rule.attackTime - 16);
        }
        cr->flagsA |= ofa_REMOVED;
    }
}

TEST_F(AiTest, InsideItsHomeRangeGoesHomeOnlyOnARandomZero)
{
    // The test depends on the order of draws inside ai_Decide: a further random number taken
    // before the leash check would shift the sequence and the planted states would no longer fit.
    rule.thinkTime = 8;   // no spread: the leash byte is the first number drawn
    Place(hero, 35, 35);
    RandState zero = {}, other = {};
    bool haveZero = false, haveOther = false;
    for (int i = 0; i < 100000 && !(haveZero && haveOther); i++) {
        // The state is kept from before the draw, so putting it back makes the next draw give the
        // same number. A byte of 0 comes about once in 256 draws, so 100000 tries are ample.
        RandState s = gRandState;
        if ((mth_Rand() & 255) == 0)
            zero = s, haveZero = true;
        else
            other = s, haveOther = true;
    }
    ASSERT_TRUE(haveZero && haveOther);
    // Made before a state is planted, so that nothing done here can use up the planted number.
    GameObject* cr = MakeCreature(5, 5);
    cr->area.creature.chaseTimer = -1;
    gRandState = zero;
    EXPECT_EQ(ai_Decide(cr), aid_GO_HOME);
    // Cleared so that the second decision starts from the same think timer as a new creature's.
    cr->area.creature.thinkTimer = 0;
    gRandState = other;
    EXPECT_EQ(ai_Decide(cr), aid_ROAM);
}

TEST_F(AiTest, CooldownTicksAndCounters)
{
    // 1000 gives 480 ticks and fractions are dropped: 200 becomes 96, and 1 becomes 0.48 and so 0.
    const int cases[][2] = { { 1000, 480 }, { 10000, 4800 }, { 200, 96 }, { 1, 0 } };
    for (const auto& c : cases) {
        ai_SetAttackCooldown(c[0]);
        EXPECT_EQ(gAttackCooldown, c[1]) << c[0];
    }
    ai_SetAttackCooldown(1000);
    gCreatureCounts[3] = 5;
    // An update moves the running counts to the last ones and starts again from 0, so the 5 is
    // visible for one update and the next one overwrites it with 0.
    ai_Update();
    EXPECT_EQ(gAttackCooldown, 480 - 16);
    EXPECT_EQ(gCreatureCountsLast[3], 5);
    EXPECT_EQ(gCreatureCounts[3], 0);
    // From 464, 29 steps of 16 reach 0; the remaining updates show that the cooldown does not go
    // below it.
    for (int f = 0; f < 40; f++) ai_Update();
    EXPECT_EQ(gAttackCooldown, 0);
    EXPECT_EQ(gCreatureCountsLast[3], 0);
}

TEST_F(AiTest, AttackTokenGoesToOneTouchingCreature)
{
    GameObject* a = MakeCreature(5, 5, 7);
    GameObject* untracked = MakeCreature(6, 5, TOKEN_FREE);
    // Both creatures get the move animation, the touching flag and a speed, so the id is what
    // separates them. An id equal to TOKEN_FREE could not be told from a token without a holder.
    for (GameObject* o : { a, untracked }) {
        o->visual.sprite.anim.anim = type.anims[1];
        o->flagsA |= ofa_TOUCHING;
        o->speed = 100;
    }
    gAttackTokens[0].timer = -1;
    ai_UpdateAttackToken(untracked, 0);   // renewed: free, and the gap starts
    EXPECT_EQ(gAttackTokens[0].holder, TOKEN_FREE);
    EXPECT_EQ(gAttackTokenGap, 480 - 16);
    // The gap of 464 is used up after 29 of these 40 calls, so from then on it is the missing id
    // that keeps the token free.
    for (int f = 0; f < 40; f++) ai_UpdateAttackToken(untracked, 0);
    EXPECT_LE(gAttackTokenGap, 0);
    EXPECT_EQ(gAttackTokens[0].holder, TOKEN_FREE) << "an untracked creature is no holder";
    EXPECT_EQ(untracked->speed, 100);
    // Taking the token stops the creature, and the token comes back in the first call after the
    // contact ends.
    ai_UpdateAttackToken(a, 0);
    EXPECT_EQ(gAttackTokens[0].holder, 7);
    EXPECT_EQ(a->speed, 0);
    a->flagsA &= ~ofa_TOUCHING;
    ai_UpdateAttackToken(a, 0);
    EXPECT_EQ(gAttackTokens[0].holder, TOKEN_FREE);
}

TEST_F(AiTest, GuardsStopAtWaterDropsAndBoundaries)
{
    const struct {
        int kind;   // 0 pond ahead, 1 drop ahead, 2 boundary ahead, 3 flat
        bool stops;
    } cases[] = { { 0, true }, { 1, true }, { 2, true }, { 3, false } };
    for (const auto& c : cases) {
        // Refilled at its present size, so the storage does not move and gTerrainGrid stays valid.
        grid.assign(grid.size(), 0);
        for (int x = 0; x < kCells; x++)
            for (int z = 0; z < kCells; z++) Raise(x, z, 8);   // the floor at 4096
        // Keeps the floor at base 8 under the water, so this row tests water and not a drop as
        // well.
        if (c.kind == 0) Second(11, 10) = levw_CellWord(8, 0, 2, 0);
        if (c.kind == 1) Raise(11, 10, 0);
        if (c.kind == 2) Second(11, 10) |= CELL_BOUNDARY;
        GameObject* cr = MakeCreature(10, 10);
        cr->pos[0] = Mid(10) + 200;
        cr->pos[1] = 4096;
        cr->yaw = 1024;   // facing +x
        cr->speed = 100;
        ai_AvoidWaterAndDrops(cr, 512);
        EXPECT_EQ(cr->speed == 0, c.stops) << c.kind;
        cr->flagsA |= ofa_REMOVED;
    }
    GameObject* swimmer = MakeCreature(10, 10);
    swimmer->water = 3000;
    ai_AvoidWater(swimmer, 1024);
    EXPECT_TRUE(swimmer->flagsA & ofa_DEAD) << "water over its head drowns it";
}

TEST_F(AiTest, JumpsASmallStepTowardsItsTarget)
{
    Raise(11, 10, 3);   // 1536 up
    GameObject* cr = MakeCreature(10, 10);
    cr->pos[0] = Mid(10) + 200;
    cr->yaw = 1024;
    const i32 target[3] = { Mid(14), 0, Mid(10) };
    for (int k = 0; k < 3; k++) cr->area.creature.target[k] = target[k];
    // The step is 1536 high: a limit of 1024 refuses it and 2048 allows it. The jump sets a
    // negative fall speed, which is upwards, and doubles the walking speed of 160 to 320.
    ai_TryJumpStep(cr, 3000, 1024, 512);
    EXPECT_EQ(cr->fallSpeed, 0) << "too high";
    ai_TryJumpStep(cr, 3000, 2048, 512);
    EXPECT_EQ(cr->fallSpeed, -3000);
    EXPECT_EQ(cr->speed, 2 * rule.walkSpeed);
}

TEST_F(AiTest, AWoundedCreatureFleesAlongTheGraphAwayFromTheHero)
{
    SetNodes({ Way(6, 20, 1), Way(12, 20, 0, 2), Way(18, 20, 1, 3), Way(24, 20, 2, 4), Way(30, 20, 3) });
    rule.courage = 0;
    GameObject* cr = MakeCreature(18, 20);
    cr->area.creature.courage = 0;
    cr->hitPoints = 1;
    // From node 2 at cell 18 the links lead to cells 12 and 24, which are about 4 and 8 cells from
    // the hero, so the way out is east.
    Place(hero, 16, 21);
    const i32 start = obj_GetDistance(cr->pos, hero->pos);
    bool fled = false;
    for (int f = 0; f < 300; f++) {
        Frame(cr);
        // Gathered over all frames, because the creature may have left the state again by the last
        // one.
        fled |= cr->area.creature.aiState == ais_FLEE;
    }
    EXPECT_TRUE(fled);
    EXPECT_GT(cr->pos[0], Mid(26)) << "it ran the far way";
    EXPECT_GT(obj_GetDistance(cr->pos, hero->pos), start + 4 * 2048);
}

TEST_F(AiTest, DebugMarkIsASmallRectangleWhereThePointShows)
{
    mth_InitTransformUnit();
    TransformUnit& tu = gTransformUnit;
    tu.OFX = 320, tu.OFY = 240, tu.H = 440, tu.ZSF3 = 682, tu.ZSF4 = 512;
    gScreenWidth = 640, gScreenHeight = 480;
    ren_Init();
    gCameraFocus[0] = gCameraFocus[1] = gCameraFocus[2] = 0;
    gDepthOffset = 3523;
    Matrix view = {};
    view.m[0] = view.m[4] = view.m[8] = 4096;
    gViewMatrix = view;
    const i32 seen[3] = { 0, 0, 0 }, aside[3] = { 30000, 0, 0 }, far[3] = { 0, 0, 40000 };
    ai_DrawDebugMark(aside, 0xFFFFFF);   // projects off the screen
    ai_DrawDebugMark(far, 0xFFFFFF);     // beyond the camera's reach
    // Checked before the visible mark is drawn, so that a packet from either hidden point cannot
    // be mistaken for it.
    EXPECT_TRUE(pkd_DecodeBuckets().empty());
    ai_DrawDebugMark(seen, 0xFF8040);
    std::vector<std::string> lines = pkd_DecodeBuckets();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("rgb=255,128,64"), std::string::npos) << lines[0];
    // The mark is 4 pixels wide and centred on the point, so its corner is at 320 - 2 and 240 - 2.
    EXPECT_NE(lines[0].find("xy=(318,238)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("wh=4x4"), std::string::npos) << lines[0];
}

TEST_F(AiTest, SampleTownNodesAreLinkedOverOpenGround)
{
    LevelDesc town = levw_SampleTown(16, 16);
    gTerrainGrid = town.grid.data();
    gMapColumns = gMapRows = 16;
    SetNodes(town.waypoints);
    ASSERT_GE(nodes.size(), 4u);
    int links = 0;
    for (int a = 0; a < int(nodes.size()); a++) {
        i32 from[3] = { nodes[a].x * 64, nodes[a].y * 64, nodes[a].z * 64 };
        for (u16 b : nodes[a].next) {
            if (b == 0xFFFF) continue;
            // Stops the test on a bad index before it is used to read nodes[b].
            ASSERT_LT(b, nodes.size());
            i32 to[3] = { nodes[b].x * 64, nodes[b].y * 64, nodes[b].z * 64 };
            EXPECT_EQ(ai_IsPathClear(from, to, 0, 2048), 1) << a << " to " << b;
            bool back = false;
            for (u16 c : nodes[b].next) back |= c == a;
            EXPECT_TRUE(back) << a << " to " << b << " has no way back";
            links++;
        }
    }
    // A link counts once in each direction, so 12 stands for 6 paths that can be walked both ways.
    EXPECT_GE(links, 12);
}

TEST_F(AiTest, ChasesAroundAWallOverTheGraphAndGoesHome)
{
    // A wall from the north edge with a gap in the south; the nodes lead through the gap.
    for (int z = 0; z <= 24; z++) Wall(16, z);
    // The hero's later place is 12 cells east and 16 north of the creature's home, 20 cells in a
    // straight line and so inside the home range of 22. With the smaller range of the fixture the
    // leash would end the chase early.
    SetNodes({ Way(10, 30, 1), Way(16, 30, 0, 2), Way(22, 30, 1, 3), Way(22, 14, 2) });
    rule.homeRange = 22;
    rule.sightRange = 16;
    auto run = [&](i32 out[3]) {
        // The run starts again from the same seed and an empty object table. The reset also ends
        // the old hero, so both pointers to him must be set anew.
        mth_SeedRand();
        obj_ResetAll();
        hero = obj_Create(okd_LOGIC);
        gHeroObject = hero;
        GameObject* cr = MakeCreature(10, 30);
        const u8 homeCell[2] = { cr->area.creature.homeCell[0], cr->area.creature.homeCell[1] };
        // Multiplying the home cell by 2048 gives the starting point exactly: cell 10 is stored as
        // 11, and 11 x 2048 = Mid(10).
        const i32 home[3] = { homeCell[0] * 2048, 0, homeCell[1] * 2048 };
        Place(hero, 10, 26);   // seen at first
        for (int f = 0; f < 10; f++) Frame(cr);
        EXPECT_EQ(cr->area.creature.aiState, ais_CHASE);
        Place(hero, 22, 14);   // then behind the wall
        bool throughGap = false, reached = false, overNodes = false;
        for (int f = 0; f < 900 && !reached; f++) {
            Frame(cr);
            overNodes |= cr->area.creature.pathState == aps_NODE && cr->area.creature.pathNode >= 0;
            // Crossing the wall's column counts only south of the middle of its last cell, 24.
            if (cr->pos[0] > Mid(15) && cr->pos[0] < Mid(17)) throughGap |= cr->pos[2] > Mid(24);
            reached = Near(cr, hero->pos, 3 * 2048);
        }
        EXPECT_TRUE(reached);
        EXPECT_TRUE(throughGap);
        EXPECT_TRUE(overNodes);
        // The hero runs off beyond the home range: the creature follows his trail, then turns home.
        Place(hero, 60, 60);
        // The hero now stands 50 and 30 cells from the creature's home, far outside its range.
        bool wentHome = false;
        i32 farthest = 0;
        for (int f = 0; f < 1500; f++) {
            Frame(cr);
            wentHome |= cr->area.creature.aiState == ais_GO_HOME;
            i32 d = obj_GetDistance(cr->pos, home);
            farthest = d > farthest ? d : farthest;
        }
        EXPECT_TRUE(wentHome);
        // Two cells of slack, as the creature can overstep the range before it turns.
        EXPECT_LT(farthest, (rule.homeRange + 2) * 2048) << "the leash holds";
        EXPECT_EQ(cr->area.creature.homeCell[0], homeCell[0]);
        EXPECT_EQ(cr->area.creature.homeCell[1], homeCell[1]);
        EXPECT_LT(obj_GetDistance(cr->pos, home), rule.homeRange * 2048);
        for (int k = 0; k < 3; k++) out[k] = cr->pos[k];
    };
    i32 first[3], second[3];
    run(first);
    run(second);
    // Equal seeds must give equal walks. The height is left out because Frame holds it at 0.
    EXPECT_EQ(first[0], second[0]);
    EXPECT_EQ(first[2], second[2]);
}

}   // namespace
