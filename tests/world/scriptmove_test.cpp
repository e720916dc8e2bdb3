// Scripted object moves and speaker marks: walks and their durations, turns, jumps, stops, the
// slot table, the marks, and the moves stepped by the cut-scene camera.
#include "world/scriptmove.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/maths.h"
#include "tests/world/cutscene_fixture.h"
#include "world/ai.h"

namespace {

// Fixture for moves and marks. cam_StepMoves sets speed, yaw and state while a test places objects
// by hand, or calls Walk to play the motion in between. Tracked and Marks read the global tables
// directly, so a test sees when an entry is taken or given back.
class ScriptMoveTest : public CutSceneTest {
protected:
    // What the object manager's motion does to a walker in one frame: along (sin yaw, -cos yaw).
    static void Walk(GameObject* o)
    {
        // Yaw has 4096 units to the turn, and the mask keeps any value inside the table. Sines are
        // scaled by 4096, hence the shift: yaw 1024 at speed 180 adds 180 to x and leaves z alone.
        o->pos[0] += (gSinCosTable[o->yaw & 4095].sin * o->speed) >> 12;
        o->pos[2] -= (gSinCosTable[o->yaw & 4095].cos * o->speed) >> 12;
    }

    // Counts slots, not objects: one object may hold several, such as a walk and a turn. Free
    // slots hold null, so asking with a null object would count those.
    static int Tracked(const GameObject* o)
    {
        int n = 0;
        for (const ScriptedMove& m : gScriptedMoves) n += m.object == o;
        return n;
    }

    static int Marks()
    {
        int n = 0;
        for (GameObject* k : gSpeakerMarks) n += k != nullptr;
        return n;
    }
};

// --- walks ----------------------------------------------------------------------------------

struct WalkCase {
    const char* name;
    u32 typeMask;
    i32 dx;      // distance along x to the point
    int speed;   // asked for
    // Length times 33 ms a frame over the speed, cut to a whole number: 3300 * 33 / 288 answers
    // 378.
    int ms;      // answered
    // Where this speed is looked up depends on typeMask: gHeroScriptSpeed for the hero, walkSpeed
    // for a talker, the object's own speed otherwise.
    int speedSet;
};

TEST_F(ScriptMoveTest, WalkTimeIsTheWayOverTheSpeed)
{
    // The way is the fast length: 3520 along one axis measures 3520 - 220 = 3300.
    const WalkCase cases[] = {
        { "a speed below 1 counts as 1", 0, 3520, 0, 3300 * 33, 1 },
        { "ordinary speed", 0, 3520, 100, 3300 * 33 / 100, 100 },
        { "the hero at speed 1 walks at 288", otm_HERO, 3520, 1, 3300 * 33 / 288, 288 },
        { "the hero at its own speed", otm_HERO, 3520, 150, 3300 * 33 / 150, 150 },
        { "a talkable character through its walker", otm_TALKER, 3520, 120, 3300 * 33 / 120, 120 },
    };
    for (const WalkCase& c : cases) {
        // Each case needs an empty world, or the name would find the earlier GUARD. The framework
        // also calls SetUp before the body and TearDown after it, so both must bear running twice
        // in a row.
        SetUp();
        GameObject* o = Make("GUARD", 1000, 0, c.typeMask);
        const i32 p[3] = { 1000 + c.dx, 0, 0 };
        EXPECT_EQ(cam_WalkObject("GUARD", p, c.speed), c.ms) << c.name;
        EXPECT_EQ(Tracked(o), 1) << c.name;
        if (c.typeMask & otm_HERO) {
            EXPECT_EQ(gHeroScriptSpeed, c.speedSet) << c.name;
            EXPECT_EQ(o->state, hst_WALK) << c.name;
        } else if (c.typeMask & otm_TALKER) {
            EXPECT_EQ(o->area.npc.walkSpeed, c.speedSet) << c.name;
        } else {
            EXPECT_EQ(o->speed, c.speedSet) << c.name;
        }
        if (!(c.typeMask & otm_TALKER)) {
            EXPECT_EQ(o->yaw, 1024) << c.name;   // facing +x at once
        }
        TearDown();
    }
    const i32 p[3] = { 0, 0, 0 };
    // An unknown name answers 0 ms, so a script waiting for the returned time goes straight on.
    EXPECT_EQ(cam_WalkObject("NOBODY", p, 100), 0);
}

TEST_F(ScriptMoveTest, ArrivalWithin640StopsUnlessTheWalkKeepsGoing)
{
    GameObject* a = Make("A", 0, 0);
    GameObject* b = Make("B", 0, 0);
    const i32 p[3] = { 5000, 0, 0 };
    cam_WalkObject("A", p, 200);
    cam_WalkObjectNoStop("B", p, 200);
    a->pos[0] = b->pos[0] = 5000 - 700;
    cam_StepMoves();
    EXPECT_EQ(a->speed, 200);   // 700 is 43 sixteenths: not there yet
    // The distance is compared in whole sixteenths: 600 gives 37, under the 40 that 640 makes,
    // while 700 gives 43.
    a->pos[0] = b->pos[0] = 5000 - 600;
    cam_StepMoves();
    EXPECT_EQ(a->speed, 0);
    EXPECT_EQ(Tracked(a), 0);
    EXPECT_EQ(b->speed, 200);
    EXPECT_EQ(Tracked(b), 1);
    b->pos[0] = 9000;   // past the point it walks on
    cam_StepMoves();
    EXPECT_EQ(b->speed, 200);
    // A no-stop walk gives up neither speed nor slot at its point, so it has to be ended
    // explicitly.
    cam_StopObject("B");
    EXPECT_EQ(b->speed, 0);
    EXPECT_EQ(Tracked(b), 0);
}

TEST_F(ScriptMoveTest, HeroArrivalFreesItsWalkAndItsTurn)
{
    GameObject* h = Make("HERO", 0, 0, otm_HERO);
    const i32 p[3] = { 0, 0, -3000 };
    // A null name means the hero, and the asked speed of 1 becomes 288.
    cam_WalkObject(nullptr, p, 1);
    cam_TurnObject(nullptr, 90);
    EXPECT_EQ(Tracked(h), 2);
    // Zeroed by hand to show that the step writes the walk speed back, not just the call that
    // began the walk.
    h->speed = 0;
    cam_StepMoves();
    EXPECT_EQ(h->speed, 288);   // the hero's walk speed every frame
    EXPECT_EQ(h->yaw, 128);     // aimed at -z (0), then turned by 128 towards 90 degrees
    EXPECT_EQ(h->state, hst_WALK);
    // 500 short of the point, so the walk arrives. The turn has had at most two steps of 128 out
    // of 1024 by now, so its slot is freed by the arrival and not by reaching its heading.
    h->pos[2] = -2500;
    cam_StepMoves();
    EXPECT_EQ(h->state, hst_STAND);
    EXPECT_EQ(Tracked(h), 0);
}

TEST_F(ScriptMoveTest, HeroWalkingOffALedgeFalls)
{
    GameObject* h = Make("HERO", 0, 0, otm_HERO);
    // Far enough away that arrival cannot end the walk during the three steps.
    const i32 p[3] = { 0, 0, -30000 };
    cam_WalkObject(nullptr, p, 200);
    // 1000 above the ground with a positive fallSpeed, which counts downwards.
    h->pos[1] = 2000, h->ground = 1000, h->fallSpeed = 300;
    cam_StepMoves();
    EXPECT_EQ(h->state, hst_FALL);
    cam_StepMoves();
    EXPECT_EQ(h->state, hst_FALL);   // it stays falling while it falls
    // On the ground with no fall speed left, the hero takes up the same walk again without a new
    // call.
    h->pos[1] = 1000, h->fallSpeed = 0;
    cam_StepMoves();
    EXPECT_EQ(h->state, hst_WALK);
}

TEST_F(ScriptMoveTest, WalkToTheHeroStopsShortOfIt)
{
    Make("HERO", 10000, 10000, otm_HERO);
    GameObject* o = Make("DOG", 10000 + 5000, 10000);
    int ms = cam_WalkObjectToHero("DOG", 100);
    ASSERT_EQ(Tracked(o), 1);
    // The walk ends 1433 from the hero on the object's side, leaving 5000 - 1433 = 3567 to go.
    EXPECT_EQ(gScriptedMoves[0].target[0], 10000 + 1433);
    EXPECT_EQ(gScriptedMoves[0].target[2], 10000);
    EXPECT_EQ(ms, (3567 - (3567 >> 4)) * 33 / 100);       // the duration from the fast length of the 3567 left
    o->pos[0] = 10000 - 3000, o->pos[2] = 10000 + 4000;   // 5000 away on a slant
    // Empties the table so that the next walk takes slot 0, which the checks below read.
    cam_ClearMoves();
    cam_WalkObjectToHero("DOG", 100);
    // The offset (-3000, 4000) is a 3-4-5 triangle of length 5000, so the 1433 splits into 859
    // along x and 1146 along z, both cut to whole numbers.
    EXPECT_EQ(gScriptedMoves[0].target[0], 10000 - 1433 * 3 / 5);
    EXPECT_EQ(gScriptedMoves[0].target[2], 10000 + 1433 * 4 / 5);
    // From the hero's own place, or as the hero, there is no line to walk along.
    o->pos[0] = o->pos[2] = 10000;
    cam_ClearMoves();
    EXPECT_EQ(cam_WalkObjectToHero("DOG", 100), 0);
    EXPECT_EQ(cam_WalkObjectToHero(nullptr, 100), 0);
    EXPECT_EQ(Tracked(o) + Tracked(gHeroObject), 0);
}

// --- a cut-scene ----------------------------------------------------------------------------

TEST_F(ScriptMoveTest, TwoWalksAndATurnInsideACutSceneEndOnTime)
{
    GameObject* o = Make("TALIS", 0, 0);
    const i32 p1[3] = { 6000, 0, 0 }, p2[3] = { 6000, 0, 8000 };
    // The script's steps, each after the time the previous one returned (as delayed calls do).
    int due = 0, step = 0, ms = 0;
    cam_BeginCutScene();
    // ms is the clock, 33 a frame. The limit of 400 frames ends the loop if a step never comes
    // due, and the check on step then fails.
    for (int frame = 0; frame < 400 && step < 4; frame++, ms += 33) {
        if (ms >= due) {
            switch (step) {
            // 6000 measures 5625, so the answer is 5625 * 33 / 180 = 1031 ms and the next step
            // runs at frame 32. After 30 frames of 180 the object is 600 from the point and stops,
            // so it is done in time.
            case 0: due = ms + cam_WalkObject("TALIS", p1, 180); break;
            case 1:
                EXPECT_EQ(Tracked(o), 0) << "the first walk is over when the second starts";
                EXPECT_EQ(o->speed, 0);
                due = ms + cam_WalkObject("TALIS", p2, 240);
                break;
            case 2:
                EXPECT_EQ(Tracked(o), 0) << "the second walk is over when the turn starts";
                cam_TurnObject("TALIS", 180);
                // The second walk already faces nearly +z, so little of the turn is left. At 12
                // units a frame, 1000 ms covers about 360.
                due = ms + 1000;
                break;
            case 3:
                EXPECT_EQ(Tracked(o), 0) << "the turn is over when the cut-scene ends";
                cam_EndCutScene();
                break;
            }
            step++;
        }
        // Moves are stepped before the motion, so a walk that arrives has its speed cleared and
        // Walk adds nothing more in that frame.
        cam_Update();
        Walk(o);
    }
    EXPECT_EQ(step, 4);
    EXPECT_EQ(gCutSceneKind, cam_CUT_NONE);
    EXPECT_EQ(gGameMode, mode_PLAY);
    // A walk stops where it is once within 640 and is not put on the point, hence the tolerance.
    EXPECT_NEAR(o->pos[0], 6000, 640);
    EXPECT_NEAR(o->pos[2], 8000, 640);
    EXPECT_EQ(o->yaw, 2048);
}

TEST_F(ScriptMoveTest, EveryCutSceneStartClearsTheMoves)
{
    GameObject* o = Make("A", 0, 0);
    const i32 p[3] = { 5000, 0, 0 };
    cam_WalkObject("A", p, 100);
    cam_BeginCutScene();
    EXPECT_EQ(Tracked(o), 0);
    cam_EndCutScene();
    // The first start dropped the earlier walk, so a new one is needed to test the other kind of
    // start.
    cam_WalkObject("A", p, 100);
    cam_BeginFreeCutScene(-1);
    EXPECT_EQ(Tracked(o), 0);
    cam_EndCutScene();
}

// --- turns, headings, jumps -----------------------------------------------------------------

TEST_F(ScriptMoveTest, TurnsEndWhenTheHeadingIsReached)
{
    GameObject* o = Make("A", 0, 0);
    GameObject* h = Make("HERO", 0, 0, otm_HERO);
    cam_TurnObject("A", 9);   // 102 of a turn at 12 a frame
    cam_TurnObject(nullptr, -90);
    // -90 degrees is -1024, which wraps to 3072.
    EXPECT_EQ(gScriptedMoves[1].heading, 3072);   // 12-bit
    int frames = 0;
    while (Tracked(o) && frames < 20) cam_StepMoves(), frames++;
    // Eight steps of 12 reach 96 and the ninth covers only the 6 left, so the heading is met
    // exactly rather than passed at 108.
    EXPECT_EQ(o->yaw, 102);
    EXPECT_EQ(frames, 10);   // 9 frames of turning, then one that finds it done
    // Going down from 0 takes 8 frames at the hero's 128. The long way round would take 24 and
    // would not be done within these 10.
    EXPECT_EQ(h->yaw, 3072);
    EXPECT_EQ(Tracked(h), 0);
}

TEST_F(ScriptMoveTest, HeadingsSetAtOnce)
{
    GameObject* a = Make("A", 0, 0);
    GameObject* b = Make("B", 0, 3000);
    cam_SetObjectYaw("A", 180);
    EXPECT_EQ(a->yaw, 2048);
    cam_FaceObject("A", "B");
    EXPECT_EQ(a->yaw, 2048);   // +z
    cam_FaceObject("B", "A");
    EXPECT_EQ(b->yaw, 0);
    // A target that cannot be found leaves the yaw as it was.
    cam_FaceObject("B", "NOBODY");
    EXPECT_EQ(b->yaw, 0);
    cam_LaunchObject("B", 5000, 300);
    // The launch speed is given upwards but fallSpeed counts downwards, so it is stored negated.
    EXPECT_EQ(b->fallSpeed, -5000);
    EXPECT_EQ(b->speed, 300);
}

TEST_F(ScriptMoveTest, JumpSlowsNearThePointAndACharacterLandsOnTheGround)
{
    GameObject* o = Make("NPC", 0, 0, otm_TALKER);
    const i32 far[3] = { 4000, 0, 0 }, near[3] = { 100, 0, 0 };
    cam_JumpObjectTo("NPC", 9000, 400, near);
    EXPECT_EQ(o->speed, 0);   // already within one step of the point
    cam_ClearMoves();
    cam_JumpObjectTo("NPC", 9000, 400, far);
    EXPECT_EQ(o->yaw, 1024);
    EXPECT_EQ(o->fallSpeed, -9000);
    EXPECT_EQ(o->speed, 400);
    // Still in the air and 300 from the point, less than one frame at 400. The speed is cut, but
    // the slot stays until the landing.
    o->pos[1] = 3000;
    o->pos[0] = 3700;
    cam_StepMoves();
    EXPECT_EQ(o->speed, 100);
    EXPECT_EQ(Tracked(o), 1);
    o->pos[1] = 0;   // back on the ground (height 0 off the grid)
    cam_StepMoves();
    EXPECT_EQ(o->speed, 0);
    EXPECT_EQ(Tracked(o), 0);
}

// --- the slot table -------------------------------------------------------------------------

TEST_F(ScriptMoveTest, WithEverySlotTakenWalksRunUntrackedAndTurnsAreLeftOut)
{
    GameObject* o = Make("A", 0, 0);
    GameObject* spare = Make("B", 0, 0);
    const i32 p[3] = { 0, 0, -5000 };
    // Walks for the same object do not replace each other, so one object can fill the whole table.
    for (int i = 0; i < SCRIPTED_MOVES; i++) cam_WalkObjectNoStop("A", p, 100);
    EXPECT_EQ(Tracked(o), SCRIPTED_MOVES);
    // The speed is set and the time answered even without a slot, but no step will stop this walk
    // at its point.
    EXPECT_EQ(cam_WalkObject("B", p, 50), 4688 * 33 / 50);   // the fast length of 5000 is 4688
    EXPECT_EQ(spare->speed, 50);
    // A turn is carried out wholly by the steps, so without a slot nothing happens.
    cam_TurnObject("B", 90);
    EXPECT_EQ(Tracked(spare), 0);
    cam_StepMoves();
    EXPECT_EQ(spare->yaw, 0);   // no turn happened
}

TEST_F(ScriptMoveTest, ARemovedObjectLeavesItsSlots)
{
    GameObject* o = Make("A", 0, 0);
    const i32 p[3] = { 5000, 0, 0 };
    cam_WalkObject("A", p, 100);
    obj_UpdateAll();   // past its first frame
    o->flagsA |= ofa_REMOVED;
    obj_UpdateAll();
    EXPECT_EQ(Tracked(o), 0);
    GameObject* next = obj_Create(okd_SPRITE);   // the record's next occupant
    // The rest means something only if the pool hands out the same record: a slot still pointing
    // at it would then steer the newcomer.
    ASSERT_EQ(next, o);
    next->speed = 7;
    cam_StepMoves();
    EXPECT_EQ(next->speed, 7);
}

// --- placing --------------------------------------------------------------------------------

TEST_F(ScriptMoveTest, PlacingOnTheGround)
{
    // A 4 x 4 grid; cell (1, 1) at base 3 with a 1 x 1 pattern of -2, cell (2, 1) with a 16 x 16
    // pattern whose byte at sub-square (3, 5) is 7.
    u32 grid[4 * 4 * 2] = {};
    // Two words a cell, row by row. The first holds the base height from bit 4, in units of 512,
    // and the pattern number from bit 12.
    grid[(1 * 4 + 1) * 2] = 3u << 4 | 0u << 12;
    grid[(1 * 4 + 2) * 2] = 1u << 4 | 1u << 12;
    u8 detail[1 + 256] = {};
    detail[0] = (u8)-2;
    // Pattern 1 starts after the single byte of pattern 0, and its bytes run along x first, 16 to
    // a row.
    detail[1 + 3 + 5 * 16] = 7;
    u32 entries[4] = { 11, 0, 7, 1 };
    LevelHeader header = {};
    header.cellDetailCount = 2;
    // These globals borrow arrays on this test's stack, so they are good only until the body
    // returns.
    gTerrainGrid = grid;
    gMapColumns = gMapRows = 4;
    gLevelHeader = &header;
    gCellDetailEntries = entries;
    gCellDetailData = detail;
    gCellDetailSize = sizeof detail;

    const struct {
        // A y of -1 asks for the ground, and other heights are kept, as 777 is. Cells are 2048
        // wide starting at 1024, and pattern bytes are signed steps of 128: the first case gives
        // 1536 - 256 = 1280, the second 512 + 896 = 1408.
        i32 x, y, z, placedY;
    } cases[] = {
        { 1024 + 2048 + 100, -1, 1024 + 2048 + 100, 3 * 512 - 2 * 128 },
        { 1024 + 4096 + 3 * 128 + 5, -1, 1024 + 2048 + 5 * 128 + 9, 512 + 7 * 128 },
        { 1024 + 4096 + 2 * 128, -1, 1024 + 2048, 512 },
        { -50000, -1, 0, 0 },   // off the grid
        { 3200, 777, 3200, 777 },
    };
    GameObject* o = Make("A", 0, 0);
    for (const auto& c : cases) {
        const i32 p[3] = { c.x, c.y, c.z };
        cam_PlaceObject("A", p);
        EXPECT_EQ(o->pos[0], c.x);
        EXPECT_EQ(o->pos[1], c.placedY) << c.x << "," << c.z;
        // The previous height is set as well, so placing leaves no difference between the two.
        EXPECT_EQ(o->prevPos[1], c.placedY);
        EXPECT_EQ(o->pos[2], c.z);
    }
    GameObject* npc = Make("NPC", 0, 0, otm_TALKER);
    const i32 home[3] = { 3200, 100, 3300 };
    cam_PlaceObject("NPC", home);
    // A talker's home moves with it.
    EXPECT_EQ(npc->area.npc.home[2], 3300);
    EXPECT_EQ(npc->pos[2], 3300);
}

// --- marks ----------------------------------------------------------------------------------

TEST_F(ScriptMoveTest, MarksOnObjectsAndZones)
{
    TriggerZone zones[2] = {};
    std::strcpy(zones[0].name, "W_GATE");
    std::strcpy(zones[1].name, "E_WELL");
    zones[1].min[0] = 100, zones[1].min[1] = 200, zones[1].min[2] = 300;
    zones[1].max[0] = 1100, zones[1].max[1] = 2200, zones[1].max[2] = 3300;
    gTriggerZones = zones;
    gTriggerZoneCount = 2;
    EXPECT_EQ(cam_FindZone("E_WELL"), &zones[1]);
    // Names must match in full; a leading part is not enough.
    EXPECT_EQ(cam_FindZone("E_WEL"), nullptr);

    GameObject* o = Make("SPEAKER", 4000, 5000);
    cam_MarkObject("SPEAKER");
    cam_MarkZone("E_WELL");
    ASSERT_EQ(Marks(), 2);
    GameObject* m = gSpeakerMarks[0];
    EXPECT_EQ(m->kind, okd_MARKER);
    EXPECT_EQ(m->pos[0], o->pos[0]);
    EXPECT_EQ(m->pos[2], o->pos[2]);
    EXPECT_EQ(m->scale[0], 2048);   // a sprite without a set has no radius
    EXPECT_EQ(m->scale[1], 0);
    EXPECT_EQ(m->scale[2], 2048);
    EXPECT_EQ(m->colour[2], 255);
    GameObject* z = gSpeakerMarks[1];
    // A zone's mark sits at the zone's lowest y, and its scale is max minus min on each axis.
    EXPECT_EQ(z->pos[1], 200);
    EXPECT_EQ(z->scale[0], 1000);
    EXPECT_EQ(z->scale[1], 2000);
    EXPECT_EQ(z->scale[2], 3000);
    EXPECT_EQ(z->colour[1], 160);   // as created

    cam_MarkObject(nullptr);   // no hero: nothing
    cam_MarkZone("NOWHERE");
    EXPECT_EQ(Marks(), 2);
    // The same object may be marked again, each time taking another entry until the table is full.
    cam_MarkObject("SPEAKER");
    cam_MarkObject("SPEAKER");
    cam_MarkObject("SPEAKER");   // a fifth is left out
    EXPECT_EQ(Marks(), SPEAKER_MARKS);
}

TEST_F(ScriptMoveTest, ClearedMarksAreReclaimed)
{
    Make("SPEAKER", 0, 0);
    cam_MarkObject("SPEAKER");
    GameObject* m = gSpeakerMarks[0];
    ASSERT_NE(m, nullptr);
    cam_ClearMarks();
    EXPECT_EQ(Marks(), 0);
    // Clearing empties the table at once but only flags the object; the record is freed by the
    // next obj_UpdateAll.
    EXPECT_NE(m->flagsA & ofa_REMOVED, 0u);
    obj_UpdateAll();
    EXPECT_EQ(m->kind, 0);   // the record went back to the pool
}

TEST_F(ScriptMoveTest, AMarkRemovedWithItsObjectIsForgotten)
{
    Make("SPEAKER", 0, 0);
    cam_MarkObject("SPEAKER");
    GameObject* m = gSpeakerMarks[0];
    ASSERT_NE(m, nullptr);
    m->flagsA |= ofa_REMOVED;   // removed by someone else
    obj_UpdateAll();
    EXPECT_EQ(Marks(), 0);
    GameObject* next = obj_Create(okd_LOGIC);
    ASSERT_EQ(next, m);
    // If the table still held the old pointer, this would flag the record's new owner for removal.
    cam_ClearMarks();
    EXPECT_EQ(next->flagsA & ofa_REMOVED, 0u);   // the next occupant is left alone
}

TEST_F(ScriptMoveTest, PoolResetEmptiesMovesAndMarks)
{
    Make("A", 0, 0);
    const i32 p[3] = { 5000, 0, 0 };
    cam_WalkObject("A", p, 100);
    cam_MarkObject("A");
    obj_ResetAll();
    EXPECT_EQ(Marks(), 0);
    for (const ScriptedMove& m : gScriptedMoves) EXPECT_EQ(m.object, nullptr);
}

TEST_F(ScriptMoveTest, ABombIsThrownOnlyWhenTheToolMakesOne)
{
    GameObject* o = Make("FATHER", 0, 0);
    o->flagsB |= 0x2000000;   // on a box the tool makes none
    int before = gLiveCount;
    cam_ThrowBomb("FATHER", 15);
    cam_ThrowBomb("NOBODY", 15);
    EXPECT_EQ(gLiveCount, before);
    o->flagsB &= ~0x2000000u;
    cam_ThrowBomb("FATHER", 15);
    ASSERT_EQ(gLiveCount, before + 1);
    // A new object goes to the end of the live list, so the last entry is the bomb.
    GameObject* bomb = gCurrentLive[gLiveCount - 1];
    EXPECT_TRUE(bomb->flagsA & ofa_CUTSCENE);
    // The fuse is kept in 256ths with a half added: 15 becomes 3968, which is 15.5.
    EXPECT_EQ(bomb->area.bomb.fuse, 15 * 256 + 128);
    EXPECT_EQ(o->flagsA & ofa_CUTSCENE, 0u);
}

}   // namespace
