// The canyon's object table and its machinery: the rows in order, the drills and their saved
// record, the fan, the crane, the rafts and the levers.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/units.h"
#include "regions/canyon/canyon.h"
#include "regions/common/region.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "tests/regions/flat_world.h"
#include "world/collision.h"
#include "hero/controller.h"
#include "hero/hero.h"
#include "render/particle.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/pickups.h"
#include "world/verbs.h"

namespace {

// Checks the canyon's row table and the moving objects it sets up, on flat ground at height 1024.
// Made builds an object and runs its init routine, and Run then calls the object's own behave
// routine frame by frame, so nothing else in the world acts on it. Scripted orders go in by object
// name, through calls such as cny_DriveDrill or cny_LowerCrane, and the tests watch the state or
// phase that results. Drill, fan and crane step through numbered states, and the drill ignores an
// order given in the wrong one, so the order of calls within a test matters.
constexpr int kCells = 8;

class CanyonMachineryTest : public ::testing::Test {
protected:
    u32 grid[kCells * kCells * 2] = {};

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gRegionNumber = 5;
        gMapNumber = 10;
        rgnt_LayGround(grid, kCells, kCells, 2 << 4);   // ground at 1024
        obj_ResetAll();
        col_ClearBoxes();
        // The fan measures its distance to this reference point, so it is put far away, at 1 << 28
        // in x and z, until a test brings it near.
        const i32 far[3] = { 1 << 28, 0, 1 << 28 };
        obj_SetRefPoint(far);
    }
    void TearDown() override
    {
        rgnt_ClearGround();
        obj_ResetAll();
        col_ClearBoxes();
    }
    static GameObject* Made(const char* name, void (*init)(GameObject*), i32 x = 0, i32 y = 0, i32 z = 0)
    {
        GameObject* o = obj_Create(okd_RIGID);
        o->name = name;
        // The position has to be set before init, which may derive other places from it: a lift
        // made at 2048 gets its far end relative to that height.
        o->pos[0] = x, o->pos[1] = y, o->pos[2] = z;
        init(o);
        return o;
    }
    static void Run(GameObject* o, int frames)
    {
        // Only the object's own routine runs. Gravity and other engine steps don't, so a test that
        // needs them has to stand in for them.
        for (int f = 0; f < frames; f++) o->behave(o);
    }
};

TEST_F(CanyonMachineryTest, TheObjectTableHoldsItsFiftyRowsInOrder)
{
    struct Row {
        u8 kind;
        const char* key;
        const char* model;
        u32 flags, mask;
        i32 count;
        void (*init)(GameObject*);
    };
    static const Row kRows[] = {
        { 1, "CM_DOOR", "CM_DOOR", 0, 0x4000, 1, cny_InitMineDoor },
        { 1, "CN_RAFT4", "CNRAFT", 0, 0, 1, cny_InitRaft4 },
        { 1, "CN_RAFT3", "CNRAFT", 0, 0, 1, cny_InitRaft3 },
        { 1, "CN_RAFT2", "CNRAFT", 0, 0, 1, cny_InitRaft2 },
        { 1, "CN_RAFT", "CNRAFT", 0, 0, 1, cny_InitRaft },
        { 1, "CN_LEVER", "CNLEVER", 0, 0x80000, 1, cny_InitCanyonLever },
        { 1, "CN_LIGHTRAY", "CNLIGHTRAY", 0, 0, 1, nullptr },
        { 1, "CNCRYSTAL_RED", "CNDCRYSTAL_R", 0x60, 0, 1, cny_InitCrystalRed },
        { 1, "CNCRYSTAL_GREEN", "CNDCRYSTAL_G", 0x60, 0, 1, cny_InitCrystalGreen },
        { 1, "CNCRYSTAL_BLUE", "CNDCRYSTAL_B", 0x60, 0, 1, cny_InitCrystalBlue },
        { 1, "CNCRYSTAL_YEL", "CNDCRYSTAL_Y", 0x60, 0, 1, cny_InitCrystalYellow },
        { 1, "CNCRYSTAL2_RED", "CNDCRYSTAL_R", 0x60, 0, 1, cny_InitCrystal2Red },
        { 1, "CNCRYSTAL2_GR", "CNDCRYSTAL_G", 0x60, 0, 1, cny_InitCrystal2Green },
        { 1, "CNCRYSTAL2_BLUE", "CNDCRYSTAL_B", 0x60, 0, 1, cny_InitCrystal2Blue },
        { 1, "CNCRYSTAL2_YEL", "CNDCRYSTAL_Y", 0x60, 0, 1, cny_InitCrystal2Yellow },
        { 1, "CM_LIFT", "CMLIFT", 0, 0, 1, cny_InitHighMineLift },
        { 1, "CM_LIFTBIG2", "CMLIFT_BIG", 0, 0, 1, cny_InitMineLift },
        { 1, "CM_LIFTBIG", "CMLIFT_BIG", 0, 0, 1, cny_InitHighMineLift },
        { 1, "CM_LOG", "CMLOG", 0, 0, 1, nullptr },
        { 1, "CM_DRILL", "CMDRILL", 0, 0, 1, cny_InitDrill },
        { 1, "CM_FENDER", "CMFENDER", 0, 0x40000, 1, cny_InitFender },
        { 1, "CM_FAN", "CMFAN", 0, 0x2000, 1, cny_InitFan },
        { 1, "CM_LEVER", "CMLEVER", 0, 0x80000, 1, cny_InitMineLever },
        { 1, "CM_LEVER2", "CMLEVER_WALL", 0, 0x80000, 1, obj_InitSwitch },
        { 1, "CM_STALAGMIT1", "CMS_STALAGMIT1", 0, 0, 1, nullptr },
        { 1, "CM_STALAGMIT2", "CMS_STALAGMIT2", 0, 0, 1, nullptr },
        { 1, "CM_STALAGTIT1", "CMS_STALAGTIT1", 0, 0, 1, nullptr },
        { 1, "CM_STALAGTIT2", "CMS_STALAGTIT2", 0, 0, 1, nullptr },
        { 1, "CM_MANAHAHN", "CMMANAHAHN", 0, 0, 1, nullptr },
        { 1, "CM_SIGN", "CMSIGN", 0, 0, 1, nullptr },
        { 1, "CM_KRAN", "CM_KRAN", 0, 0, 1, cny_InitCrane },
        { 1, "CM_LORE", "CM_LORE", 0, 0, 1, nullptr },
        { 1, "CM_PLATFORM", "CM_PLATFORM", 0, 0, 1, cny_InitRaft },
        { 1, "CM_LAMPE", "CM_LAMPE", 0, 0, 1, nullptr },
        { 1, "CN_BABECLOTH", "CNBABECLOTH", 0, 0, 1, nullptr },
        { 1, "CN_FELSBIG", "CNFELSBIG", 0, 0, 1, cny_InitRock },
        { 1, "CN_FELSMED", "CNFELSMED", 0, 0, 1, cny_InitRock },
        { 1, "CN_FELSSMALL", "CNFELSSMALL", 0, 0, 1, cny_InitRock },
        { 2, "CN_KEEPERDRAGON", "LENSEKEEPER", 0, 0, 1, cny_InitLensKeeper },
        { 1, "CN_BUSH", "CNBUSH", 0, 0, 1, cny_InitBush },
        { 1, "CN_GARDENDOOR", "CNGARDENDOOR", 0, 0x4000, 1, obj_InitSwingDoor },
        { 1, "CN_LENS_R", "CNLENS_R", 0, 0, 1, nullptr },
        { 1, "CN_LENS_G", "CNLENS_G", 0, 0, 1, nullptr },
        { 1, "CN_LENS_B", "CNLENS_B", 0, 0, 1, nullptr },
        { 2, "C_KRAFTFELD", "KRAFTFELD", 0x60, 0x1, 0, cny_InitForceField },
        { 1, "CM_SURFBOARD", "CM_SURFBOARD", 0, 0, 1, cny_InitSurfboard },
        { 0, "Q_HORN", "HORN", 0x2002, 0x4, 1, obj_InitPickupItem },
        { 0, "Q_LEVER", "HEBEL", 0x2002, 0x4, 1, obj_InitPickupItem },
        { 1, "CRATE_CRANE", "KISTE_DRAG", 0, 0, 1, nullptr },
        { 0, "C_CRSTHOLD", "BLINKSTAR", 0x64, 0x800000, 1, cny_InitCrystalHolder },
    };
    const ObjectType* table = cny_GetObjectTable();
    // Region numbers start at 1 and the handler array at 0, so region 5 is entry 4.
    ASSERT_EQ(table, gRegionHandlers[4].GetObjectTable());
    for (int i = 0; i < 50; i++) {
        const ObjectType& t = table[i];
        // A table that ends early stops the test here, before the loop reads past its closing null
        // key.
        ASSERT_NE(t.key, nullptr) << i;
        EXPECT_STREQ(t.key, kRows[i].key) << i;
        EXPECT_STREQ(t.model, kRows[i].model) << i;
        EXPECT_EQ(t.kind, kRows[i].kind) << i;
        EXPECT_EQ(t.flagsA, kRows[i].flags) << i;
        EXPECT_EQ(t.typeMask, kRows[i].mask) << i;
        EXPECT_EQ(t.amount, kRows[i].count) << i;
        EXPECT_EQ(t.init, kRows[i].init) << i;
        EXPECT_EQ(t.hitPointChange, 0) << i;
        EXPECT_EQ(t.manaChange, 0) << i;
        EXPECT_EQ(t.event, nullptr) << i;
    }
    EXPECT_EQ(table[50].key, nullptr);
    // These checks pick rows by number, so they rest on the order confirmed above: 38 is
    // CN_KEEPERDRAGON, 44 is C_KRAFTFELD and 49 is C_CRSTHOLD.
    for (int i : { 41, 42, 43, 46, 47 }) EXPECT_STREQ(table[i].pickupSound, "POTION2") << i;
    EXPECT_STREQ(table[38].animation, "LKEEPER_SILENT");
    EXPECT_STREQ(table[44].animation, "KRAFTFELD");
    EXPECT_STREQ(table[49].animation, "STAR");
}

TEST_F(CanyonMachineryTest, LeversTurnTheirOwnWayAndTheMineDoorSinks)
{
    EXPECT_EQ(Made("L", cny_InitCanyonLever)->area.sw.rotation[2], -700);
    GameObject* mine = Made("M", cny_InitTurnLever);
    EXPECT_EQ(mine->area.sw.rotation[2], 700);
    EXPECT_EQ(mine->area.sw.motion, smo_ROTATE);
    GameObject* door = Made("D", cny_InitMineDoor);
    EXPECT_EQ(door->area.door.vector[0], 0);
    EXPECT_EQ(door->area.door.vector[1], -6144);
    EXPECT_EQ(door->area.door.vector[2], 0);
}

TEST_F(CanyonMachineryTest, LiftsAndRaftsReachTheirOtherEnds)
{
    struct {
        void (*init)(GameObject*);
        i32 otherEnd;
    } const kCases[] = {
        { cny_InitHighMineLift, 6144 }, { cny_InitMineLift, -6144 }, { cny_InitRaft3, 9216 }, { cny_InitRaft4, 5120 }
    };
    for (const auto& c : kCases) {
        GameObject* o = Made("LIFT", c.init, 0, 2048, 0);
        // The far end is an offset from the starting height: -6144 from 2048 gives -4096, below
        // ground level.
        EXPECT_EQ(o->area.lift.endB[1], 2048 + c.otherEnd) << c.otherEnd;
    }
    GameObject* raft = Made("R", cny_InitRaft);
    EXPECT_EQ(raft->area.platform.fromPoint, 0);
    EXPECT_EQ(raft->area.platform.toPoint, 1);
    EXPECT_EQ(raft->area.platform.runFlags, 0x4);
}

TEST_F(CanyonMachineryTest, ARaftSetMovingRunsToItsStopAndHalts)
{
    GameObject* raft = Made("RAFT_1", cny_InitRaft2);
    static LevelPath path = {};
    path.x[0] = 0, path.x[1] = 8192, path.z[1] = 4096;
    raft->area.platform.paths[0] = &path;
    cny_SetRaftStop("RAFT_1", 1);
    // Bit 0x40 is set while the raft is under way and cleared when it reaches its stop.
    EXPECT_TRUE(raft->area.platform.runFlags & 0x40);
    Run(raft, 400);
    EXPECT_EQ(raft->pos[0], 8192);
    EXPECT_EQ(raft->pos[2], 4096);
    EXPECT_EQ(raft->area.platform.fromPoint, 1);
    EXPECT_FALSE(raft->area.platform.runFlags & 0x40);
    cny_SetRaftStop("RAFT_1", -1);   // at once on point 0
    EXPECT_EQ(raft->pos[0], 0);
}

TEST_F(CanyonMachineryTest, ADrillRecordPacksEachCoordinateIn512Steps)
{
    GameObject* head = Made("DRILL_A", cny_InitDrill);
    DrillArea* d = cny_Drill(head);
    // 92672 is exactly 181 steps of 512, while 5000 and 100300 are not multiples: they pack as 9
    // and 195, and the 195 comes back as 99840.
    d->body->pos[0] = 92672, d->body->pos[1] = 5000, d->body->pos[2] = 100000 + 300;
    d->target[0] = 1024, d->target[1] = 512, d->target[2] = 2048;
    d->targetHeading = 3000, d->wobble = 777, d->speed = 90, d->remaining = 4321, d->state = 3;
    u8 record[20] = {};
    cny_PackDrill(head, record);
    u32 body;
    std::memcpy(&body, record, 4);
    // Ten bits for each coordinate, x lowest, so the largest that fits is 1023 steps, or 523776.
    EXPECT_EQ(body & 1023, 181u);
    EXPECT_EQ((body >> 10) & 1023, 5000u / 512);
    EXPECT_EQ((body >> 20) & 1023, 100300u / 512);
    // wobble is written twice, at bytes 10 and 16. Changing just the second before unpacking shows
    // which copy wins.
    EXPECT_EQ(record[10] | record[11] << 8, 777);
    EXPECT_EQ(record[16] | record[17] << 8, 777);
    EXPECT_EQ(record[18], 3);

    GameObject* other = Made("DRILL_B", cny_InitDrill);
    record[16] = 9, record[17] = 0;   // the second wobble is the one read last
    cny_UnpackDrill(other, record);
    DrillArea* e = cny_Drill(other);
    EXPECT_EQ(e->body->pos[0], 92672);
    EXPECT_EQ(e->body->pos[2], 100300 / 512 * 512) << "rounded down to a multiple of 512";
    EXPECT_EQ(e->target[1], 512);
    EXPECT_EQ(e->targetHeading, 3000);
    EXPECT_EQ(e->wobble, 9);
    EXPECT_EQ(e->speed, 90);
    EXPECT_EQ(e->remaining, 4321);
    EXPECT_EQ(e->state, 3);
}

TEST_F(CanyonMachineryTest, PackAndUnpackWithoutAHeadDoNothing)
{
    u8 record[20];
    std::memset(record, 0x5A, sizeof record);
    cny_PackDrill(nullptr, record);
    for (u8 b : record) EXPECT_EQ(b, 0x5A);
    cny_UnpackDrill(nullptr, record);
    GameObject* plain = obj_Create(okd_RIGID);   // a head that never got its body
    plain->name = "DRILL_A";
    cny_PackDrill(plain, record);
    for (u8 b : record) EXPECT_EQ(b, 0x5A);
}

TEST_F(CanyonMachineryTest, ADrillTurnsThenDrivesToItsPointAndStops)
{
    GameObject* head = Made("DRILL_A", cny_InitDrill, 4096, 0, 4096);
    DrillArea* d = cny_Drill(head);
    const i32 point[3] = { 4096 + 8192, 1024, 4096 };
    cny_DriveDrill("DRILL_A", point);
    // The drill's states run from idle 0 through turning 1, turned 2 and driving 3 back to 0. A
    // drive order counts only in state 2, after a turn, so the first two are ignored.
    EXPECT_EQ(d->state, 0) << "an idle drill does not drive";
    cny_TurnDrill("DRILL_A", point);
    EXPECT_EQ(d->state, 1);
    // The point lies straight along x, a heading of 1024; the body's yaw is kept a further 1024
    // on, which gives the 2048 it ends at.
    EXPECT_EQ(d->targetHeading, 1024 + 1024);
    cny_DriveDrill("DRILL_A", point);
    EXPECT_EQ(d->state, 1) << "a turning drill does not drive";
    Run(head, 200);
    EXPECT_EQ(d->state, 2);
    EXPECT_EQ(d->body->yaw, 2048);
    cny_DriveDrill("DRILL_A", point);
    EXPECT_EQ(d->state, 3);
    cny_TurnDrill("DRILL_A", point);
    EXPECT_EQ(d->state, 3) << "a driving drill does not turn";
    int top = 0;
    for (int f = 0; f < 400 && d->state == 3; f++) {
        Run(head, 1);
        if (d->speed > top) top = d->speed;
    }
    EXPECT_EQ(top, 102);
    EXPECT_EQ(d->state, 0);
    EXPECT_EQ(d->speed, 0);
    // The drill halts within one full step of the point, not exactly on it, so the tolerance is
    // the top speed.
    EXPECT_NEAR(d->body->pos[0], point[0], 102);
    EXPECT_EQ(head->pos[1], d->body->pos[1] + 4096);
    EXPECT_EQ(cny_GetDrillState("DRILL_A"), 0);
    EXPECT_EQ(cny_GetDrillState("NONE"), 0);
}

TEST_F(CanyonMachineryTest, AFanFallsOnlyForABombWithinReach)
{
    // Offsets along x that the engine's fast length measures as 3101 and 3000.
    struct {
        i32 offset, measured;
        // Both pairs fit a length of x less x / 16: 3307 - 206 is 3101 and 3200 - 200 is 3000. The
        // reach ends between the two, so only the second bomb brings the fan down.
        u8 state;
    } const kCases[] = { { 3307, 3101, 0 }, { 3200, 3000, 2 } };
    for (const auto& c : kCases) {
        GameObject* fan = Made("FAN", cny_InitFan, 8192, 4096, 8192);
        const i32 bomb[3] = { 8192 + c.offset, 4096, 8192 };
        obj_SetRefPoint(bomb);
        ASSERT_EQ(obj_GetRefPointDistance(fan->pos), c.measured);
        for (int f = 0; f < 200; f++) {
            fan->behave(fan);
            // Run by hand, the fan gets no gravity. From 4096 it needs 31 steps of 100 to reach
            // the ground at 1024.
            if (fan->state == 1) fan->pos[1] -= 100;   // the engine's gravity, in short
        }
        EXPECT_EQ(fan->state, c.state) << c.measured;
        if (c.state == 2) {
            const u16 pitch = fan->pitch;
            obj_SetRefPoint(bomb);
            Run(fan, 10);
            EXPECT_EQ(fan->pitch, pitch) << "a fallen fan never spins again";
            EXPECT_EQ(fan->radius, 0);
        }
    }
}

TEST_F(CanyonMachineryTest, TheHeroRidesTheSurfboardUntilHeStops)
{
    prt_Init();
    glw_Init();
    GameObject* board = Made("SURFBOARD", cny_InitSurfboard, 8192, 1024, 8192);
    GameObject* hero = obj_Create(okd_LOGIC);
    hero->flagsA |= ofa_GRAVITY;
    hero->pos[0] = 8192, hero->pos[1] = 1500, hero->pos[2] = 8192;
    hero->speed = 300;
    gHeroObject = hero;
    // The init routine gave the board a box collider; its rider field is how the board learns who
    // stands on it.
    BoxCollider* box = nullptr;
    for (BoxCollider& b : gBoxColliders)
        if (b.owner == board) box = &b;
    ASSERT_NE(box, nullptr);
    Run(board, 1);
    EXPECT_EQ(board->state, 0) << "nobody on it";
    box->rider = hero;
    Run(board, 1);
    EXPECT_EQ(board->state, 1);
    EXPECT_EQ(gHeroControl.riding, 1);
    EXPECT_FALSE(hero->flagsA & ofa_GRAVITY);
    EXPECT_EQ(hero->speed, 0);
    hero->pos[0] += 4096;
    Run(board, 1);
    EXPECT_EQ(board->pos[1], hero->pos[1]);
    // Height follows at once, but sideways the board may lag by as much as the hero's whole jump
    // of 4096.
    EXPECT_NEAR(board->pos[0], hero->pos[0], 4096) << "the board follows under the hero";
    // Read as signed, so that a stored 65436 counts as -100.
    const i16 roll = i16(board->roll);
    EXPECT_LE(roll, 0);
    EXPECT_GE(roll, -100);
    cny_StopSurfing("SURFBOARD");
    EXPECT_EQ(board->state, 2);
    EXPECT_EQ(gHeroControl.riding, 0);
    EXPECT_EQ(box->rider, nullptr);
    // This fixture's TearDown doesn't clear the hero pointer, so the test does it before the
    // object records are reset.
    gHeroObject = nullptr;
    prt_Init();
    glw_Init();
}

// Adds a crane raised to 4096, the top of its travel box, which spans 2048 to 8192 in x and 2048
// to 10240 in z. The base SetUp runs first because it resets the object list.
class CraneTest : public CanyonMachineryTest {
protected:
    GameObject* crane = nullptr;
    void SetUp() override
    {
        CanyonMachineryTest::SetUp();
        crane = Made("CMINE KRAN", cny_InitCrane);
        const i32 min[3] = { 2048, 409, 2048 }, max[3] = { 8192, 4096, 10240 };
        cny_SetCraneBox("CMINE KRAN", min, max);
        crane->pos[0] = 4096, crane->pos[1] = 4096, crane->pos[2] = 4096;
    }
    void Cycle()
    {
        // The f == 0 term forces one frame even if the crane already reads as idle; after that the
        // loop ends as soon as the phase is back at 0.
        for (int f = 0; f < 1000 && (cny_GetCranePhase("CMINE KRAN") != 0 || f == 0); f++) Run(crane, 1);
    }
};

TEST_F(CraneTest, TheHookSnapsToTheNearestCellCornerAsItSinks)
{
    // Corners lie 2048 apart. From 5120 the remainder of 1024 takes the hook up to 6144, from 5096
    // the remainder of 1000 takes it back to 4096, and a rest of up to 50 above the corner is
    // accepted.
    struct {
        i32 x;
        i32 restLo, restHi;
    } const kCases[] = {
        { 4096 + 1024, 6144, 6144 + 50 },      // remainder 1024: up to the next corner
        { 4096 + 50, 4096 + 50, 4096 + 50 },   // below one step: stays
        { 4096 + 1000, 4096, 4096 + 50 },
    };
    for (const auto& c : kCases) {
        crane->pos[0] = c.x, crane->pos[1] = 4096;
        cny_LowerCrane("CMINE KRAN", nullptr);
        for (int f = 0; f < 200 && cny_GetCranePhase("CMINE KRAN") == 1; f++) Run(crane, 1);
        EXPECT_EQ(cny_GetCranePhase("CMINE KRAN"), 2) << c.x;
        EXPECT_EQ(crane->pos[1], 1024) << "set onto the ground";
        EXPECT_GE(crane->pos[0], c.restLo) << c.x;
        EXPECT_LE(crane->pos[0], c.restHi) << c.x;
        Cycle();
    }
}

TEST_F(CraneTest, LoweredWithoutALoadItGrabsNothing)
{
    cny_LowerCrane("CMINE KRAN", nullptr);
    Cycle();
    EXPECT_EQ(cny_GetCranePhase("CMINE KRAN"), 0);
    EXPECT_EQ(cny_IsCraneHolding("CMINE KRAN"), 0);
    EXPECT_EQ(cny_Crane(crane)->load, nullptr);
    EXPECT_EQ(crane->pos[1], 4096);
}

TEST_F(CraneTest, TheCraneCarriesACrateAndSetsItDown)
{
    GameObject* crate = obj_Create(okd_RIGID);
    crate->name = "CRATE1";
    crate->pos[0] = 4096, crate->pos[1] = 1024, crate->pos[2] = 4096;
    cny_LowerCrane("CMINE KRAN", "CRATE1");
    Cycle();
    EXPECT_EQ(cny_IsCraneHolding("CMINE KRAN"), 1);
    // A held crate keeps 1024 above the crane's own position, at the top and at the bottom alike.
    EXPECT_EQ(crate->pos[1], 4096 + 1024) << "held under the raised hook";
    cny_MoveCrane("CMINE KRAN", 1, 0);
    for (int f = 0; f < 200; f++) Run(crane, 1);
    EXPECT_EQ(crane->pos[0], 8192) << "held at the travel box";
    // Reaching the edge also cancels the order, so the crane doesn't go on pushing against it.
    EXPECT_EQ(cny_Crane(crane)->moveX, 0);
    EXPECT_EQ(crate->pos[0], 8192);
    // While a crate is held, a lowering with no name sets it down; without a load the same call
    // grabs nothing.
    cny_LowerCrane("CMINE KRAN", nullptr);
    Cycle();
    EXPECT_EQ(cny_IsCraneHolding("CMINE KRAN"), 0);
    EXPECT_EQ(crate->pos[0], 8192);
    EXPECT_EQ(crate->pos[1], 1024 + 1024) << "let go at the bottom";
}

TEST_F(CraneTest, TheCraneCellStaysOnTheCrateGrid)
{
    // Cells are 2048 wide, rounded to the nearest corner from 2048: an offset of 1023 is still
    // column 0, 1024 is column 1. With four columns to a row, column 3 of row 4 is 3 + 4 * 4 = 19,
    // and positions outside are held to the nearest edge cell.
    struct {
        i32 x, z;
        int cell;
    } const kCases[] = {
        { 2048, 2048, 0 },          { 2048 + 1023, 2048, 0 }, { 2048 + 1024, 2048, 1 },
        { 8192, 10240, 3 + 4 * 4 }, { 40000, 90000, 19 },     { -5000, -5000, 0 },
    };
    for (const auto& c : kCases) {
        crane->pos[0] = c.x, crane->pos[2] = c.z;
        EXPECT_EQ(cny_GetCraneCell("CMINE KRAN"), c.cell) << c.x << "," << c.z;
    }
    const i32 min[3] = { 0, 0, 0 }, max[3] = { 100000, 4096, 100000 };   // a box wider than the grid
    cny_SetCraneBox("CMINE KRAN", min, max);
    // At 99000 the rounding alone would give column 48, so the result has to be limited by the
    // crate grid and not just by the box.
    crane->pos[0] = crane->pos[2] = 99000;
    EXPECT_LT(cny_GetCraneCell("CMINE KRAN"), CANYON_CRATE_CELLS);
}

}   // namespace
