// The ruins' objects: the table's rows and what spawning makes of them, the turtles' states, body,
// bubbles, ripples and kept records, the doors, levers and platforms, and the fish.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "foundation/bytes.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/hive/hive.h"
#include "regions/ruins/ruins.h"
#include "render/decal.h"
#include "render/model.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "tests/regions/flat_world.h"
#include "tests/regions/region_rows.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/crates.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/machines.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/objtype.h"
#include "world/pickups.h"
#include "world/traps.h"
#include "world/verbs.h"

namespace {

// Cells along one side of the square ground. The grid below holds two words per cell, so 32 gives
// 2048 words, and rgnt_LayGround must be told the same size as the array.
constexpr int kCells = 32;
// Keep this a multiple of 256: SetUp stores the level as kWater / 256, here 20, and a remainder
// would put the lake's surface below the height the tests compare against.
constexpr i32 kWater = 5120;   // over a bed at 0
// Spawn point shared by the tests. Its height of 2048 lies between the bed at 0 and the surface at
// 5120, so a turtle starts out in the water.
const i32 kAt[3] = { 32768, 2048, 32768 };

class RuinsObjectsTest : public ::testing::Test {
protected:
    u32 grid[kCells * kCells * 2] = {};
    // gCellMeshes[0] points at this member from SetUp until TearDown, which is why TearDown has to
    // clear that entry before the fixture goes away.
    CellMesh lake = {};
    GameObject* hero = nullptr;

    void SetUp() override
    {
        // A fixed step makes the frame counts and limits in the tests below mean the same on each
        // run.
        gFrameStep = 4096;
        gGameMode = mode_PLAY;
        lake.waterLevel = kWater / 256;
        gCellMeshes[0] = &lake;
        rgnt_LayGround(grid, kCells, kCells, 1u << 22);
        obj_ResetAll();
        obj_ResetWorldObjects();   // door numbers count from 0, as on a fresh map
        col_ClearBoxes();
        dcl_Init();
        mth_SeedRand();
        // Rows of the ruins table are only found while this is 8. One test changes it to 3 and
        // leaves it so; setting it here puts it right for the next test.
        gRegionNumber = 8;
        gMapNumber = 6;
        rui_ResetState();
        // A bare logic object is enough of a hero here: the turtle tests only need a pointer to
        // put into a collider's rider field. It is made after the resets above, which would
        // otherwise discard it.
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        gHeroObject = hero;
    }
    void TearDown() override
    {
        rgnt_ClearGround();
        gCellMeshes[0] = nullptr;
        gHeroObject = nullptr;
        gMapNumber = 1;
        obj_ResetAll();
        col_ClearBoxes();
    }
    // The check is an EXPECT because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns one. A failed spawn therefore comes back as null, and the
    // caller has to test for it before using the object.
    static GameObject* Spawn(const char* key, u16 heading = 0)
    {
        const u16 rot[3] = { 0, heading, 0 };
        GameObject* o = obj_Spawn(key, kAt, rot);
        EXPECT_NE(o, nullptr) << key;
        return o;
    }
    static GameObject* Turtle(const char* name, u16 heading = 0)
    {
        GameObject* t = Spawn("R_TURTLE", heading);
        // Spawning has already run the row's init and named the object after its key, so
        // rui_InitTurtle does not see this name; it only matters to what runs later.
        if (t) t->name = name;
        return t;
    }
    // The turtle's frame as the engine runs it: its behaviour, then its move along its heading.
    static void Swim(GameObject* shell, int frames = 1)
    {
        for (int f = 0; f < frames; f++) {
            rui_UpdateTurtle(shell);
            obj_MotionStep(shell);
        }
    }
    // Starts a ferry trip by hand. State 1 swims to the target and 2 waits there for a rider;
    // mounting copies secondTarget into target and gives 3, the crossing; 4 waits at the far end
    // until the shell is empty, and then 0 is wandering again.
    static void Fetch(GameObject* shell, const i32 to[3], const i32 then[3])
    {
        TurtleArea* t = rui_Turtle(shell);
        for (int k = 0; k < 3; k++) t->target[k] = to[k], t->secondTarget[k] = then[k];
        t->state = 1;
    }
    // Swims until the state changes or the frames run out; the frames it took.
    static int SwimWhile(GameObject* shell, int state, int limit)
    {
        // A result equal to the limit means the state did not change in time, so callers ask for
        // less than the limit. A turtle that is not in the given state to begin with gives 0 and
        // does not swim at all.
        int f = 0;
        while (rui_Turtle(shell)->state == state && f < limit) Swim(shell), f++;
        return f;
    }
};

// --- the table ---------------------------------------------------------------------------------

TEST_F(RuinsObjectsTest, TheTableHoldsItsRowsThenTheEndRow)
{
    const ObjectType* table = rui_GetObjectTable();
    EXPECT_EQ(rui_GetObjectTable(), table) << "always the same table";
    int rows = 0;
    while (table[rows].key) rows++;
    // The loop stops at the null key that closes the table, so the rows are 0 to 85 and the end
    // row is 86. Code that walks the table relies on that null.
    EXPECT_EQ(rows, 86);
    for (int i = 0; i < rows; i++) {
        const ObjectType& r = table[i];
        EXPECT_EQ(r.spare, 0) << r.key;
        EXPECT_EQ(r.hitPointChange, 0) << r.key;
        EXPECT_EQ(r.manaChange, 0) << r.key;
        // The conditional binds last, so rows 7 to 10, R_SEAL_SCROLL to R_SEAL_SHIELD, are
        // expected to hold 0 and the others 1.
        EXPECT_EQ(r.amount, i >= 7 && i <= 10 ? 0 : 1) << r.key << ": only the seals give nothing";
        // strcmp gives 0 only on a match, so the crate breaker is expected for IR_MAGICBOX, row
        // 64, and a null event for the rest.
        EXPECT_EQ(r.event, std::strcmp(r.key, "IR_MAGICBOX") ? nullptr : obj_BreakCrate) << r.key;
    }
    // The first number is the row's index in the table, so these cases pin the order as well as
    // the contents: a row added or dropped shifts those after it and fails here.
    static const ObjectRowCase kRows[] = {
        { 0, 0, "Q_BLACKSTONE", "STONEDISC", "BLACK", "QUEST", 0x2002, 0x4, obj_InitPickupItem },
        { 6, 0, "Q_POWPEARL", "POWPEARL", "POWPEARL", "QUEST", 0x2002, 0x4, obj_InitPickupItem },
        { 7, 0, "R_SEAL_SCROLL", "RUINS_SCROLL", "SCROLL", nullptr, 0x2002, 0x1, nullptr },
        { 10, 0, "R_SEAL_SHIELD", "RUINS_SHIELD", "SHIELD", nullptr, 0x2002, 0x1, nullptr },
        { 11, 1, "R_LIGHTRAY", "RLIGHTRAY", nullptr, nullptr, 0x60, 0, obj_InitLightRay },
        { 16, 1, "ORB_THUNDER", "ORB_THUNDER2A", nullptr, nullptr, 0, 0, nullptr },
        { 17, 1, "ORB_BAMBUSDOOR", "ORB_BAMBUSDOOR", nullptr, nullptr, 0x60, 0x4000, rui_InitBambooDoor },
        { 22, 1, "ORB_SYMBOL3B", "ORB_SYMBOL3B", nullptr, nullptr, 0, 0, rui_InitSymbol },
        { 23, 1, "ORB_LEVER", "ORB_LEVER", nullptr, nullptr, 0, 0x80000, rui_InitOrbLever },
        { 24, 1, "R_TURTLE", "ORB_TURTLE1", nullptr, nullptr, 0, 0x800000, rui_InitTurtle },
        { 25, 0, "R_FISH", "RUINSFISH", "DEAD", "POTION2", 0, 0x4, rui_InitFish },
        { 32, 1, "ORB_PSYM3", "ORB_PSYM3", nullptr, nullptr, 0, 0, rui_InitSymbolPlatform },
        { 37, 1, "ORB_TRAPBLADE2", "ORB_TRAPBLADE", nullptr, nullptr, 0, 0x40000, rui_InitSwingBlade },
        { 44, 0, "R_TRAPFIRE", nullptr, nullptr, nullptr, 0, 0x40000, obj_InitFireTrap },
        { 45, 0, "R_BERRIES", "R_BERRIES", "BERRIE", "POTION2", 0, 0, nullptr },
        { 46, 0, "S_LIFEPOOL", "BLINKSTAR", "STAR", nullptr, 0x64, 0x800000, rui_InitLifePool },
        { 47, 1, "ORB_RESETSWITCH", "ORB_RESETSWITCH", nullptr, nullptr, 0, 0x80000, rui_InitResetSwitch },
        { 48, 1, "IR_DOORWING", "IR_DOORWING", nullptr, nullptr, 0x60, 0x4000, rui_InitDoorWing },
        { 50, 1, "IR_PLATFORM2", "IR_PLATFORM2", nullptr, nullptr, 0, 0, rui_InitIcePlatform },
        { 59, 1, "IR_LEVER", "IR_LEVER", nullptr, nullptr, 0, 0x80000, rui_InitResetSwitch },
        { 64, 1, "IR_MAGICBOX", "IR_MAGICBOX", nullptr, nullptr, 0, 0x20004, obj_InitCrate },
        { 65, 1, "IR_ICEICLE", "IR_ICEICLE", nullptr, nullptr, 0, 0x8040000, hiv_InitStalagmite },
        { 67, 1, "IR_BOULDER", "IR_BOULDER", nullptr, nullptr, 0x60, 0x800000, rui_InitBoulder },
        { 68, 0, "R_MAGTORCH", nullptr, nullptr, nullptr, 0, 0x200000, rui_InitMagicTorch },
        { 79, 2, "RM_DOORGREEN", "DOORGREEN", "DOORGREEN_OPEN", nullptr, 0, 0, rui_InitColourDoor },
        { 82, 2, "RM_DOORBLUE", "DOORBLUE", "DOORBLUE_OPEN", nullptr, 0, 0, rui_InitColourDoor },
        { 83, 0, "IT_BEAMAREA2", "BLINKSTAR", "STAR", nullptr, 0, 0, rui_InitBeamArea },
        { 85, 1, "RM_PLASMA", "RM_PLASMA", nullptr, nullptr, 0x64, 0, rui_InitPlasma },
    };
    for (const auto& c : kRows) {
        const ObjectType& r = table[c.row];
        rgnt_ExpectObjectRow(r, c);
    }
    // The eight ice symbols differ only in their bit.
    for (int n = 0; n < 8; n++) {
        const ObjectType& r = table[51 + n];
        // The bit moves up one place per row: row 51 has 0x8, row 52 has 0x10 and row 58 has
        // 0x400.
        EXPECT_EQ(r.typeMask, 0x8u << n) << r.key;
        EXPECT_EQ(r.init, nullptr) << r.key;
        EXPECT_STREQ(r.key, r.model);
    }
}

TEST_F(RuinsObjectsTest, EachKindOfRowSpawnsItsKindOfObject)
{
    // One case for each of the four kinds. R_TRAPFIRE, whose three name columns are null in the
    // table, is expected to become a logic object with nothing to draw.
    const struct {
        const char* key;
        u8 kind;
    } kCases[] = { { "Q_REDSTONE", okd_SPRITE },
                   { "R_TRAPFIRE", okd_LOGIC },
                   { "ORB_WING", okd_RIGID },
                   { "RM_DOORRED", okd_ANIMATED } };
    for (const auto& c : kCases) {
        GameObject* o = Spawn(c.key);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->kind, c.kind) << c.key;
        EXPECT_STREQ(o->name, c.key);
        EXPECT_EQ(o->objectType, obj_FindType(c.key));
    }
}

TEST_F(RuinsObjectsTest, AKeyIsLookedUpInTheGlobalTableFirst)
{
    // The lookups are compared by address, which tells the two rows apart even while both carry
    // the key R_FISH.
    const ObjectType* ruinsFish = &rui_GetObjectTable()[25];
    EXPECT_EQ(obj_FindType("R_FISH"), ruinsFish);
    // The global table outlives this test, so the borrowed key must go back. The check in between
    // is an EXPECT, which lets the test run on to the restoring line even when it fails.
    const char* kept = gObjectTypes[0].key;
    gObjectTypes[0].key = "R_FISH";
    EXPECT_EQ(obj_FindType("R_FISH"), &gObjectTypes[0]) << "a global row of the key wins";
    gObjectTypes[0].key = kept;
    EXPECT_EQ(obj_Spawn("R_NOSUCHTHING", kAt, nullptr), nullptr);
    gRegionNumber = 3;
    EXPECT_EQ(obj_Spawn("R_FISH", kAt, nullptr), nullptr) << "outside the ruins";
}

// --- the turtles --------------------------------------------------------------------------------

TEST_F(RuinsObjectsTest, ATurtleStartsOnItsOvalWithItsBodyAndShell)
{
    GameObject* shell = Turtle("TURTLE1", 1024);
    ASSERT_NE(shell, nullptr);
    TurtleArea* t = rui_Turtle(shell);
    EXPECT_EQ(shell->behave, rui_UpdateTurtle);
    EXPECT_EQ(shell->flagsA & (ofa_CUTSCENE | ofa_TERRAIN | ofa_CONTACTS), 0u);
    EXPECT_EQ(shell->flagsA & ofa_LIGHTMODE, ofa_LIGHTMODE);
    EXPECT_EQ(shell->colour[0], 160);
    EXPECT_EQ(shell->colour[2], 200);
    // The axis lies a quarter turn, 1024, past the heading the turtle was spawned with: 1024 gives
    // 2048 here, and a heading of 0 gives 1024 in the test of the state block.
    EXPECT_EQ(t->axis, 2048);
    EXPECT_EQ(t->state, 0);
    EXPECT_EQ(t->timer, 0);
    EXPECT_EQ(t->home[0], kAt[0]);
    EXPECT_EQ(t->home[2], kAt[2]);
    ASSERT_NE(t->collider, nullptr);
    // The box is relative to the shell's position and y points up, so it reaches 2048 down and
    // only 204 above. Its rider field is how the turtle knows that someone stands on it.
    EXPECT_EQ(t->collider->min[1], -2048);
    EXPECT_EQ(t->collider->max[1], 204);
    EXPECT_EQ(t->collider->max[0], 409);
    ASSERT_NE(t->body, nullptr);
    EXPECT_EQ(t->body->kind, okd_ANIMATED);
    EXPECT_EQ(t->body->typeMask, 0x800000u);
    EXPECT_EQ(t->body->flagsA & ofa_WALKING, ofa_WALKING);
    EXPECT_EQ(t->body->visual.animated.animSpeed, 9);
    // Axis 2048 runs along z: the oval reaches 8192 along it and 2048 across.
    for (int i = 0; i < 50; i++) {
        // The pick is random, hence fifty tries. The limits are those of the rectangle round the
        // oval, so a target in its corners would also pass.
        rui_PickTurtleTarget(shell);
        EXPECT_LE(std::abs(t->target[0] - kAt[0]), 2048);
        EXPECT_LE(std::abs(t->target[2] - kAt[2]), 8192);
        EXPECT_GE(t->target[1], 614) << "above the bed";
        EXPECT_LT(t->target[1], kWater) << "under the water";
        // Picking also sets the length of the swim, the straight distance to the new target, which
        // is then used up as the turtle moves.
        EXPECT_EQ(t->distance, obj_GetDistance(shell->pos, t->target));
    }
}

TEST_F(RuinsObjectsTest, TheBodyAlwaysFacesTheOtherWay)
{
    GameObject* shell = Turtle("TURTLE1", 300);
    ASSERT_NE(shell, nullptr);
    GameObject* body = rui_Turtle(shell)->body;
    ASSERT_NE(body, nullptr);
    for (int f = 0; f < 40; f++) {
        // Swim is not used because the check belongs between its two halves: the update lays the
        // body on the shell, and the motion step then moves the shell on.
        rui_UpdateTurtle(shell);
        // The cast keeps the difference right when the body's yaw has wrapped past 16 bits: a
        // shell at 64000 has its body at 512, and 512 - 64000 comes out as 2048, half a turn.
        EXPECT_EQ(u16(body->yaw - shell->yaw), 2048);
        EXPECT_EQ(body->pitch, shell->pitch);
        for (int k = 0; k < 3; k++) EXPECT_EQ(body->pos[k], shell->pos[k]);
        obj_MotionStep(shell);
    }
}

TEST_F(RuinsObjectsTest, AWanderingTurtlePicksAnewOnceItHasSwumItsDistance)
{
    GameObject* shell = Turtle("TURTLE1");
    ASSERT_NE(shell, nullptr);
    TurtleArea* t = rui_Turtle(shell);
    // A pick sets the distance to match the target, so both would run out together. Cutting it to
    // 100 while the target stays 30000 away shows which of the two ends the swim.
    t->distance = 100;
    t->timer = 0;
    const i32 far[3] = { kAt[0] + 30000, kWater - 1000, kAt[2] };   // never reached in 100
    for (int k = 0; k < 3; k++) t->target[k] = far[k];
    // Comparing x alone is enough to see a new pick: one lies at most 8192 from home, so its x is
    // at most 40960, while the far target has 62768.
    int frames = 0;
    while (t->target[0] == far[0] && frames < 20) Swim(shell), frames++;
    EXPECT_LT(frames, 20) << "a new target after 100 of swimming, not on arrival";
    EXPECT_EQ(t->timer, 0);
    EXPECT_EQ(t->state, 0);
    EXPECT_GT(shell->speed, 0);
    EXPECT_LE(shell->speed, 80);
}

TEST_F(RuinsObjectsTest, AFetchedTurtleWaitsForItsRiderFerriesHimAndSwimsOff)
{
    GameObject* shell = Turtle("TURTLE1");
    ASSERT_NE(shell, nullptr);
    TurtleArea* t = rui_Turtle(shell);
    const i32 fish[3] = { shell->pos[0] + 3000, kWater - 400, shell->pos[2] };
    const i32 shore[3] = { shell->pos[0] + 3000, kWater - 400, shell->pos[2] + 6000 };
    Fetch(shell, fish, shore);
    EXPECT_LT(SwimWhile(shell, 1, 4000), 4000);
    EXPECT_EQ(t->state, 2);
    // 614 is how near the turtle must come to count as arrived; it need not hit the target
    // exactly.
    EXPECT_LT(obj_GetDistance(shell->pos, fish), 614);
    EXPECT_EQ(shell->speed, 0);
    // Nobody on the shell: it waits, however long.
    const i32 waited[3] = { shell->pos[0], shell->pos[1], shell->pos[2] };
    Swim(shell, 2000);
    EXPECT_EQ(t->state, 2);
    EXPECT_EQ(shell->pos[0], waited[0]);
    EXPECT_EQ(shell->pos[2], waited[2]);
    // The hero climbs on, then jumps off half-way: the turtle still reaches the shore.
    t->collider->rider = hero;
    // One frame with a rider is enough to leave the wait and take over the second target.
    Swim(shell);
    EXPECT_EQ(t->state, 3);
    for (int k = 0; k < 3; k++) EXPECT_EQ(t->target[k], shore[k]);
    Swim(shell, 40);
    // The rider goes while the turtle is still under way. State 3 has to run on to the shore
    // regardless, and only state 4 looks for an empty shell.
    t->collider->rider = nullptr;
    EXPECT_LT(SwimWhile(shell, 3, 4000), 4000);
    EXPECT_EQ(t->state, 4);
    Swim(shell);
    EXPECT_EQ(t->state, 0) << "at the shore with nobody on it, it wanders off at once";
    EXPECT_EQ(t->timer, 0);
    EXPECT_LT(obj_GetDistance(shell->pos, shore), 1024);
}

TEST_F(RuinsObjectsTest, ACarryingTurtleWaitsUntilItsRiderHasLeft)
{
    GameObject* shell = Turtle("TURTLE1");
    ASSERT_NE(shell, nullptr);
    TurtleArea* t = rui_Turtle(shell);
    const i32 here[3] = { shell->pos[0], shell->pos[1], shell->pos[2] };
    // Both targets are the turtle's own position and the rider is already on, so each state ends
    // after a single frame: 1 to 2, 2 to 3, 3 to 4. That is the three frames swum below.
    Fetch(shell, here, here);
    t->collider->rider = hero;
    Swim(shell, 3);
    EXPECT_EQ(t->state, 4);
    Swim(shell, 500);
    EXPECT_EQ(t->state, 4) << "still carrying";
    t->collider->rider = nullptr;
    Swim(shell);
    EXPECT_EQ(t->state, 0);
}

// A full pool leaves the turtle without its body: it swims at the steady stroke and moves nothing.
TEST_F(RuinsObjectsTest, ATurtleWithoutItsBodySwimsSteadily)
{
    // Made by hand instead of through Spawn, because the pool has to be filled after the shell
    // exists and before rui_InitTurtle asks for a body.
    GameObject* shell = obj_Create(okd_RIGID);
    ASSERT_NE(shell, nullptr);
    for (int k = 0; k < 3; k++) shell->pos[k] = shell->prevPos[k] = kAt[k];
    // obj_Create returns null once the pool is full, which ends the loop. TearDown's obj_ResetAll
    // frees the slots for the next test.
    while (obj_Create(okd_LOGIC)) {}
    rui_InitTurtle(shell);
    TurtleArea* t = rui_Turtle(shell);
    EXPECT_EQ(t->body, nullptr);
    for (int f = 0; f < 10; f++) {
        rui_UpdateTurtle(shell);
        EXPECT_EQ(shell->speed, TURTLE_STEADY_STROKE);
    }
}

TEST_F(RuinsObjectsTest, ATurtleKeepsClearOfTheBedAndSendsUpBubblesThatBurst)
{
    GameObject* shell = Turtle("TURTLE1");
    ASSERT_NE(shell, nullptr);
    shell->pos[1] = 100;
    rui_Turtle(shell)->target[1] = 0;
    Swim(shell);
    // The turtle is lifted to 819 above the bed within one frame, although its target at height 0
    // pulls it down.
    EXPECT_EQ(shell->pos[1], 819);
    int bubbles = 0;
    for (int f = 0; f < 400; f++) {
        Swim(shell);
        for (int i = 0; i < gLiveCount; i++) {
            GameObject* b = gCurrentLive[i];
            if (b->behave != rui_UpdateSplash || (b->flagsA & ofa_REMOVED)) continue;
            // A new bubble carries LIFE_ENDLESS, and overwriting that with 0 marks it as seen. The
            // test has to drive the bubbles itself because Swim only runs the turtle.
            if (b->life == LIFE_ENDLESS) b->life = 0, bubbles++;   // counted once
            rui_UpdateSplash(b);
            EXPECT_LT(b->pos[1], kWater);
        }
    }
    // In whole numbers the bounds are 6 / 2 = 3 and 18 * 2 = 36, so 4 to 35 bubbles pass: half the
    // low rate and double the high one, to leave room for chance.
    EXPECT_GT(bubbles, 400 * 64 / 4096 / 2);
    EXPECT_LT(bubbles, 400 * 192 / 4096 * 2);
}

TEST_F(RuinsObjectsTest, ABubbleRisesAndBurstsUnderTheSurface)
{
    GameObject* b = obj_Create(okd_SPRITE);
    ASSERT_NE(b, nullptr);
    // From 1000 it has 3864 to rise to the bursting height of 4864. At 48 a frame that takes 81
    // frames and at 175 it takes 23, well inside the limit of 200.
    b->pos[0] = kAt[0], b->pos[1] = 1000, b->pos[2] = kAt[2];
    int frames = 0;
    while (!(b->flagsA & ofa_REMOVED) && frames < 200) {
        const i32 y = b->pos[1];
        rui_UpdateSplash(b);
        EXPECT_GE(b->pos[1] - y, 48);
        EXPECT_LT(b->pos[1] - y, 176);
        frames++;
    }
    // A bubble goes once it is within 256 of the surface. The last step starts below 4864 and adds
    // at most 175, so it ends at 5038 or lower, still under 5120.
    EXPECT_GE(b->pos[1], kWater - 256);
    EXPECT_LT(frames, 200);
}

TEST_F(RuinsObjectsTest, AStrokeNearTheSurfaceLeavesTwoRipplesBehind)
{
    GameObject* shell = Turtle("TURTLE1");
    ASSERT_NE(shell, nullptr);
    TurtleArea* t = rui_Turtle(shell);
    // State 2 without a rider keeps the turtle in place, so depth and stroke are the only things
    // the test varies.
    t->state = 2;   // still
    shell->pos[1] = kWater - 400;
    for (int k = 0; k < 3; k++) t->target[k] = shell->pos[k];
    ModelAnimState& a = t->body->visual.animated;
    // The ripples hang on the body's animation: within keyframe 2, phase 3000 is too early and
    // 3300 is late enough.
    a.keyframe = 2, a.phase = 3000;
    int before = gDecalCount;
    rui_UpdateTurtle(shell);
    EXPECT_EQ(gDecalCount, before) << "not yet at the end of the stroke";
    a.phase = 3300;
    rui_UpdateTurtle(shell);
    // This must be an ASSERT, since the loop below reads the new entries from the stack, which
    // start at the old count.
    ASSERT_EQ(gDecalCount, before + 2);
    for (int i = before; i < gDecalCount; i++) {
        const Decal* d = gDecalStack[i];
        EXPECT_LT(std::abs(d->pos[1] - kWater), 512) << "on the surface";
        // Heading 0 swims towards smaller z, so behind the turtle means a larger z.
        EXPECT_GT(d->pos[2], shell->pos[2] + 1024) << "behind a turtle heading north";
        EXPECT_EQ(d->flags, 0x20u);
        EXPECT_EQ(d->colour[2], 0xC0);
        EXPECT_GE(d->life, 800);
    }
    // The stroke is left where it made ripples at a depth of 400, so the missing ripples at 900
    // come down to depth alone.
    shell->pos[1] = kWater - 900;
    before = gDecalCount;
    rui_UpdateTurtle(shell);
    EXPECT_EQ(gDecalCount, before) << "too deep";
}

TEST_F(RuinsObjectsTest, TheTurtlesGoIntoTheStateBlockAndComeBack)
{
    GameObject* shells[4] = { Turtle("TURTLE1"), Turtle("TURTLE2"), Turtle("TURTLE3"), Turtle("TURTLE4") };
    for (GameObject* s : shells) ASSERT_NE(s, nullptr);
    const i32 fish[3] = { 30720, 4096, 28672 }, shore[3] = { 30720, 4608, 40960 };
    Fetch(shells[2], fish, shore);
    shells[2]->pos[0] = 31744, shells[2]->pos[1] = 2048, shells[2]->pos[2] = 33280;
    rui_Turtle(shells[2])->timer = 777;
    // A negative distance checks that the record keeps the sign.
    rui_Turtle(shells[2])->distance = -5;
    rui_StoreMapState();
    EXPECT_NE(byt_Get32(gRuinsState.turtles[0]), 0u);
    // Position and state are spoilt after storing, so the values found below can only have come
    // out of the state block.
    shells[2]->pos[0] = shells[2]->pos[2] = 0;
    rui_Turtle(shells[2])->state = 0;
    rui_RestoreTurtles();
    const TurtleArea* t = rui_Turtle(shells[2]);
    EXPECT_EQ(shells[2]->pos[0], 31744);
    EXPECT_EQ(shells[2]->pos[2], 33280);
    EXPECT_EQ(t->state, 1);
    EXPECT_EQ(t->timer, 777);
    EXPECT_EQ(t->distance, -5);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(t->target[k], fish[k]);
        EXPECT_EQ(t->secondTarget[k], shore[k]);
    }
    EXPECT_EQ(t->axis, 1024);
}

// --- doors, levers, platforms, the fish -----------------------------------------------------------

TEST_F(RuinsObjectsTest, TheBambooDoorBlanksOutSilentlyAndTheDoorWingSwingsSilently)
{
    GameObject* bamboo = Spawn("ORB_BAMBUSDOOR");
    GameObject* wing = Spawn("IR_DOORWING");
    ASSERT_TRUE(bamboo && wing);
    const DoorArea& d = bamboo->area.door;
    EXPECT_EQ(d.motion, dmo_FADE);
    EXPECT_EQ(d.speed, 250);
    // Numbers are given in order of spawning, so the bamboo door, made first, has 0 and the wing
    // 1. Swapping the two spawns would swap them.
    EXPECT_EQ(d.doorIndex, 0);
    EXPECT_EQ(wing->area.door.doorIndex, 1);
    EXPECT_LT(d.sound, 0);
    EXPECT_LT(wing->area.door.sound, 0);
    EXPECT_EQ(wing->area.door.motion, dmo_SWING);
    for (GameObject* o : { bamboo, wing }) {
        EXPECT_EQ(o->flagsA & ofa_CONTACTS, 0u);
        EXPECT_EQ(o->flagsB & ofb_TWOSIDED, ofb_TWOSIDED);
        EXPECT_EQ(o->colour[1], 200);
    }
    // Colliders are found through their owner, as the door's area is not asked for its box. The
    // pointer is kept to look at the same box again once the door is open.
    const BoxCollider* box = nullptr;
    for (const BoxCollider& b : gBoxColliders)
        if (b.owner == bamboo) box = &b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->min[0], -1638);
    EXPECT_EQ(box->max[2], 409);
    EXPECT_EQ(box->min[1], -2048);
    EXPECT_EQ(box->max[1], 0);
    // The door is put into the closed state by hand so that opening it starts from a known point,
    // whatever state it was spawned in.
    bamboo->area.door.state = dst_CLOSED;
    obj_Activate(bamboo, ovb_OPEN);
    for (int f = 0; f < 40; f++) bamboo->behave(bamboo);
    EXPECT_EQ(bamboo->area.door.state, dst_OPEN);
    EXPECT_EQ(bamboo->colour[0], 0);
    // A door that fades stays where it is, so its box has to be switched off or it would go on
    // blocking the way unseen.
    EXPECT_EQ(box->disabled, 1);
}

TEST_F(RuinsObjectsTest, TheIceLeverAndTheResetSwitchTiltAlike)
{
    GameObject* ice = Spawn("IR_LEVER", 500);
    GameObject* reset = Spawn("ORB_RESETSWITCH", 500);
    ASSERT_TRUE(ice && reset);
    for (GameObject* o : { ice, reset }) {
        // Both rows use rui_InitResetSwitch, so a change made there for one lever reaches the
        // other.
        EXPECT_EQ(o->area.sw.motion, smo_ROTATE);
        EXPECT_EQ(o->area.sw.rotation[2], 300);
        EXPECT_EQ(o->area.sw.rotation[0], 0);
        obj_Activate(o, ovb_TOGGLE);
    }
    for (int f = 0; f < 60; f++) {
        // The two run in step and are compared each frame, so the whole movement has to agree and
        // not just its end.
        ice->behave(ice), reset->behave(reset);
        EXPECT_EQ(ice->roll, reset->roll) << f;
        EXPECT_EQ(ice->area.sw.state, reset->area.sw.state) << f;
    }
    EXPECT_EQ(ice->roll, 300);
    EXPECT_EQ(ice->yaw, 500);
}

TEST_F(RuinsObjectsTest, TheOrbLeverRisesWhenThrown)
{
    GameObject* lever = Spawn("ORB_LEVER");
    ASSERT_NE(lever, nullptr);
    EXPECT_EQ(lever->area.sw.slide[1], 1024);
    obj_Activate(lever, ovb_TOGGLE);
    for (int f = 0; f < 60; f++) lever->behave(lever);
    // This lever slides instead of turning: it goes from 2048 to 3072, straight up, with x
    // unchanged.
    EXPECT_EQ(lever->pos[1], kAt[1] + 1024);
    EXPECT_EQ(lever->pos[0], kAt[0]);
}

TEST_F(RuinsObjectsTest, SymbolsAndPlatformsTakeTheirSettings)
{
    GameObject* symbol = Spawn("ORB_SYMBOL2A");
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->flagsA & ofa_CONTACTS, 0u);
    const struct {
        const char* key;
        i16 speed;
        u8 runFlags;
    } kCases[] = { { "ORB_PSYM1A", 80, 0xC4 }, { "ORB_PSYM3", 80, 0xC4 }, { "IR_PLATFORM1", 120, 0x84 } };
    for (const auto& c : kCases) {
        GameObject* p = Spawn(c.key);
        ASSERT_NE(p, nullptr);
        const PlatformArea& a = p->area.platform;
        EXPECT_EQ(p->behave, obj_UpdatePlatform) << c.key;
        // The route starts out from point 0 towards point 1, before anything has set the platform
        // going.
        EXPECT_EQ(a.fromPoint, 0) << c.key;
        EXPECT_EQ(a.toPoint, 1) << c.key;
        EXPECT_EQ(a.topSpeed, c.speed) << c.key;
        EXPECT_EQ(a.runFlags, c.runFlags) << c.key;
        ASSERT_NE(a.box, nullptr);
    }
}

TEST_F(RuinsObjectsTest, ATableFishLiesTenSecondsAndIsNoKeptItem)
{
    const u16 items = gItemCounter;
    GameObject* fish = Spawn("R_FISH");
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->radius, 819);
    EXPECT_EQ(fish->height, 1638);
    EXPECT_EQ(fish->flagsA & ofa_GROUND, 0u);
    EXPECT_EQ(fish->area.item.itemIndex, ITEM_UNTRACKED);
    // The counter is compared with its value before the spawn, because an untracked fish must not
    // use up an item number.
    EXPECT_EQ(gItemCounter, items);
    EXPECT_EQ(fish->blend, 1);
    EXPECT_EQ(fish->life, 4800);
    // 16 ticks a frame from the frame after it is made: 300 frames use up its 4800 ticks, and the
    // next one removes it.
    for (int k = 0; k < 3; k++) gCameraFocus[k] = kAt[k];
    // These are static because a lambda that captures nothing can still reach them, and only such
    // a lambda converts to a plain function pointer.
    static int sGoneAt;
    static int sFrame;
    sGoneAt = 0;
    fish->onRemove = [](GameObject*) { sGoneAt = sFrame; };
    for (sFrame = 1; sFrame <= 400 && !sGoneAt; sFrame++) obj_UpdateAll();
    // Frame 1 takes no ticks, frames 2 to 301 use up 300 * 16 = 4800, and frame 302 finds none
    // left and removes the fish.
    EXPECT_EQ(sGoneAt, 302);
}

}   // namespace
