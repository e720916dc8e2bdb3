// Doors, switches and key locks: the door motions and states, waiting for the hero to leave the
// door's cells, automatic doors, levers, pressure plates and the lock that drops off its door.
#include "world/doors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hero/hero.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "world/collision.h"
#include "world/crates.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/trigger.h"

namespace {

// Steps doors, switches and key locks by calling their update functions directly, one call per
// frame, on a small square map of this many cells a side. The fixture points the terrain and level
// globals at its own arrays, and TearDown takes those pointers away again. A test usually writes a
// state into the object, runs updates, then reads back state, position and blocked cells. Locks
// follow a door found by name, so their tests change the door first and update the lock after it.
constexpr int kCells = 16;

class DoorsTest : public ::testing::Test {
protected:
    // The hero is a plain member outside the object pool, so obj_ResetAll does not touch it and
    // the tests move it by writing its position.
    GameObject hero = {};
    std::vector<u32> grid;
    // Three entries of two words; the first word is a cell index, here 4 * 16 + 4 = 68, then 69
    // and 70. Doors refer to them through cellStart and cellCount.
    u32 cellEntries[3 * 2] = {};
    LevelHeader header = {};

    void SetUp() override
    {
        obj_ResetAll();
        // Indices are handed out from these counters, so they must restart at 0 for the tests that
        // check them.
        gDoorCounter = gSwitchCounter = gCrateCounter = 0;
        gFrameStep = 4096;
        grid.assign(kCells * kCells * 2, 0);
        gTerrainGrid = grid.data();
        gMapColumns = gMapRows = kCells;
        // Special-height entries 0..2: cells (4, 4), (5, 4), (6, 4).
        for (int i = 0; i < 3; i++) cellEntries[2 * i] = u32(4 * kCells + 4 + i);
        header.objectCellCount = 3;
        gLevelHeader = &header;
        gObjectCellEntries = cellEntries;
        gLevelMapColumns = gLevelMapRows = kCells;
        // Far from the door at 10240 and beyond the last cell centre, 15 * 2048 + 2048 = 32768, so
        // the hero holds up no door until a test moves him.
        HeroAt(40000, 0, 40000);
        gHeroObject = &hero;
    }
    void TearDown() override
    {
        obj_ResetAll();
        gHeroObject = nullptr;
        gTerrainGrid = nullptr;
        gMapColumns = gMapRows = 0;
        gLevelHeader = nullptr;
        gObjectCellEntries = nullptr;
        gLevelMapColumns = gLevelMapRows = 0;
    }

    void HeroAt(i32 x, i32 y, i32 z) { hero.pos[0] = x, hero.pos[1] = y, hero.pos[2] = z; }
    // The centre of terrain cell (cx, cz).
    void HeroInCell(int cx, int cz) { HeroAt(cx * 2048 + 2048, 0, cz * 2048 + 2048); }
    // Each cell has two words in the grid and the special bit is in the second. Cell (5, 4) reads
    // word (4 * 16 + 5) * 2 + 1 = 139.
    bool CellBlocked(int cx, int cz) const { return (grid[(size_t(cz) * kCells + cx) * 2 + 1] & CELL_SPECIAL) != 0; }

    // Also builds switches, plates and key locks, which therefore start with the door type bit.
    // Position and yaw are set before init because init derives the motion from the heading. The
    // spot is the centre of cell (4, 4): 4 * 2048 + 2048 = 10240.
    static GameObject* MakeDoor(void (*init)(GameObject*), u8 kind = okd_RIGID, u16 yaw = 0)
    {
        GameObject* d = obj_Create(kind);
        EXPECT_NE(d, nullptr);
        d->typeMask = otm_DOOR;
        d->pos[0] = 10240, d->pos[1] = 512, d->pos[2] = 10240;
        d->yaw = yaw;
        init(d);
        return d;
    }
    // Frames until the door leaves its moving state, at most 100.
    static int Run(GameObject* d)
    {
        // The loop compares against the state at the start, so the count includes the frame that
        // changes it. A door at rest would use up all 100 frames.
        u8 from = d->area.door.state;
        int frames = 0;
        while (d->area.door.state == from && frames < 100) obj_UpdateDoor(d), frames++;
        return frames;
    }
};

TEST_F(DoorsTest, InitHooksTakeTheNextDoorAndSwitchIndices)
{
    GameObject* a = MakeDoor(obj_InitSlidingDoor);
    GameObject* b = MakeDoor(obj_InitSwingDoor);
    GameObject* s = MakeDoor(obj_InitSwitch);
    EXPECT_EQ(a->area.door.doorIndex, 0);
    EXPECT_EQ(b->area.door.doorIndex, 1);
    EXPECT_EQ(s->area.sw.switchIndex, 0);
    EXPECT_EQ(gDoorCounter, 2);
    EXPECT_EQ(a->radius, 0);
    EXPECT_EQ(a->flagsA & (ofa_CONTACTS | ofa_TERRAIN), 0u);
    EXPECT_EQ(s->area.sw.state, sst_OFF);
}

// Progress runs from 0 to 4096 at 250 a frame, so a move takes 17 frames: 16 * 250 = 4000 is still
// short. The closing half makes one update by hand to look at the cells, which leaves 16 for Run.
TEST_F(DoorsTest, ASlidingDoorOpensAlongItsHeadingAndBlocksItsCellsOnlyWhileClosed)
{
    GameObject* d = MakeDoor(obj_InitSlidingDoor, okd_RIGID, 1024);   // facing +x
    d->area.door.cellStart = 0, d->area.door.cellCount = 3;
    EXPECT_EQ(d->area.door.vector[0], 3680);
    EXPECT_EQ(d->area.door.vector[2], 0);
    d->area.door.state = dst_OPENING;
    EXPECT_EQ(Run(d), 17);   // 250 a frame
    EXPECT_EQ(d->area.door.state, dst_OPEN);
    EXPECT_EQ(d->pos[0], 10240 + 3680);
    d->area.door.state = dst_CLOSING, d->area.door.progress = 0;
    obj_UpdateDoor(d);
    // The cells are blocked from the first closing frame, long before the door is back in place.
    for (int i = 0; i < 3; i++) EXPECT_TRUE(CellBlocked(4 + i, 4)) << i;
    EXPECT_EQ(Run(d), 16);
    EXPECT_EQ(d->area.door.state, dst_CLOSED);
    EXPECT_EQ(d->pos[0], 10240);
    // The immediate state skips the motion: a single update puts the door at its open place and
    // clears its cells.
    d->area.door.state = dst_OPEN_NOW;
    obj_UpdateDoor(d);
    EXPECT_EQ(d->area.door.state, dst_OPEN);
    EXPECT_EQ(d->pos[0], 10240 + 3680);
    EXPECT_FALSE(CellBlocked(4, 4));
}

TEST_F(DoorsTest, AClosingDoorWaitsWhileTheHeroStandsInItsCells)
{
    GameObject* d = MakeDoor(obj_InitSlidingDoor);
    d->area.door.cellStart = 0, d->area.door.cellCount = 3;
    d->area.door.state = dst_OPEN_NOW;
    obj_UpdateDoor(d);
    d->area.door.state = dst_CLOSING, d->area.door.progress = 0;
    // The middle one of the door's three cells. While the hero is there, updates must neither
    // advance the progress nor block a cell.
    HeroInCell(5, 4);
    for (int i = 0; i < 5; i++) obj_UpdateDoor(d);
    EXPECT_EQ(d->area.door.state, dst_CLOSING);
    EXPECT_EQ(d->area.door.progress, 0);
    EXPECT_FALSE(CellBlocked(5, 4));
    HeroInCell(8, 8);
    obj_UpdateDoor(d);
    EXPECT_EQ(d->area.door.progress, 250);
    EXPECT_TRUE(CellBlocked(5, 4));

    // Closing at once while he stands there keeps it open and its cells clear.
    d->area.door.state = dst_OPEN_NOW;
    obj_UpdateDoor(d);
    d->area.door.state = dst_CLOSE_NOW;
    // The last of the three cells, so the check has to cover the whole range and not just the
    // first entry.
    HeroInCell(6, 4);
    obj_UpdateDoor(d);
    EXPECT_EQ(d->area.door.state, dst_CLOSE_NOW);
    EXPECT_NE(d->pos[2], 10240);
    HeroInCell(8, 8);
    obj_UpdateDoor(d);
    EXPECT_EQ(d->area.door.state, dst_CLOSED);
    EXPECT_EQ(d->pos[2], 10240);
}

// The state that starts the move decides how it ends: the plain closings end closed, the relocking
// ones locked. All rows use the same lock value, so that value cannot be what makes the
// difference.
TEST_F(DoorsTest, ClosingEndsUnlockedAndClosingBackEndsLocked)
{
    const struct {
        u8 state;
        u8 end;
    } cases[] = {
        { dst_CLOSING, dst_CLOSED },
        { dst_RELOCKING, dst_LOCKED },
        { dst_CLOSE_NOW, dst_CLOSED },
        { dst_RELOCK_NOW, dst_LOCKED },
    };
    for (const auto& c : cases) {
        GameObject* d = MakeDoor(obj_InitSlidingDoor);
        d->area.door.lock = 2;
        d->area.door.state = dst_OPEN_NOW;
        obj_UpdateDoor(d);
        // Progress is put back to 0 because it counts each move from its own start; the immediate
        // states still have to leave it at 4096.
        d->area.door.state = c.state, d->area.door.progress = 0;
        Run(d);
        EXPECT_EQ(d->area.door.state, c.end) << int(c.state);
        EXPECT_EQ(d->area.door.progress, 4096);
    }
}

// With a range set, the door opens and closes by itself. At 13055 units the fast length is 12239,
// still in reach; at 13056 it is 12240, which is not.
TEST_F(DoorsTest, AnAutomaticDoorFollowsTheHerosDistance)
{
    GameObject* d = MakeDoor(obj_InitSlidingDoor);
    d->area.door.autoRange = DOOR_AUTO_RANGE;
    // The fast length reads 15/16 of a distance along an axis: it opens up to 13055 units away.
    const struct {
        i32 dx;
        u8 state;
    } cases[] = {
        { 20000, dst_LOCKED },
        { 8192, dst_OPENING },
        { 13055, dst_OPENING },
        { 13056, dst_LOCKED },
    };
    for (const auto& c : cases) {
        // An earlier row may have opened the door, so each row starts again from locked.
        d->area.door.state = dst_LOCKED;
        HeroAt(10240 + c.dx, 512, 10240);
        obj_UpdateDoor(d);
        EXPECT_EQ(d->area.door.state == dst_OPENING, c.state == dst_OPENING) << c.dx;
    }
    d->area.door.state = dst_OPEN;
    HeroAt(10240, 512, 10240 + 30000);
    obj_UpdateDoor(d);
    EXPECT_EQ(d->area.door.state, dst_CLOSING);
}

TEST_F(DoorsTest, SwingDoorsTurnTheirWingAndFadeDoorsTheirColour)
{
    GameObject* d = MakeDoor(obj_InitSwingDoor, okd_RIGID, 100);
    GameObject* wing = MakeDoor(obj_InitSwingDoor, okd_RIGID, 2148);
    // The wing starts half a turn from the door, 2148 against 100, and turns the other way, so
    // both meet at 1124: 100 + 1024 and 2148 - 1024.
    wing->area.door.vector[0] = -1024;
    d->area.door.wing = wing;
    d->area.door.state = dst_OPENING;
    // Only the first door is updated; the wing has to turn through the link alone.
    Run(d);
    EXPECT_EQ(d->yaw, 1124);
    EXPECT_EQ(wing->yaw, 1124);
    d->area.door.state = dst_CLOSE_NOW;
    obj_UpdateDoor(d);
    EXPECT_EQ(d->yaw, 100);
    EXPECT_EQ(wing->yaw, 2148);

    GameObject* f = MakeDoor(obj_InitSlidingDoor);
    f->area.door.motion = dmo_FADE;
    f->area.door.state = dst_OPENING;
    obj_UpdateDoor(f);
    // After one frame 3846 of 4096 is left: 3846 * 200 / 4096 = 187, rounded down. The colour
    // falls from 200 to 0 as the door opens.
    EXPECT_EQ(f->colour[0], (4096 - 250) * 200 / 4096);
    Run(f);
    EXPECT_EQ(f->colour[0], 0);
    EXPECT_EQ(f->pos[0], 10240);   // the colour, not the place, shows it open
}

TEST_F(DoorsTest, AnOpenPlacementStartsOpenWithItsCellsClear)
{
    GameObject* d = MakeDoor(obj_InitSlidingDoor);
    d->area.door.cellStart = 0, d->area.door.cellCount = 1;
    // Blocked by hand, so that the check below shows the setup clearing the cell.
    grid[(4 * kCells + 4) * 2 + 1] |= CELL_SPECIAL;
    // At setup an opening state means the door was placed open: it goes straight to open, with no
    // frames of motion.
    d->area.door.state = dst_OPENING;
    obj_SetupDoor(d);
    EXPECT_EQ(d->area.door.state, dst_OPEN);
    EXPECT_EQ(d->pos[2], 10240 - 3680);   // facing -z
    EXPECT_FALSE(CellBlocked(4, 4));
}

// --- switches -------------------------------------------------------------------------------

TEST_F(DoorsTest, LeversMoveBetweenTheirPoses)
{
    GameObject* s = MakeDoor(obj_InitSwitch);
    SwitchArea& sw = s->area.sw;
    sw.motion = smo_ROTATE;
    // Entry 1 of the rotation and of the home angles belongs to the pitch.
    sw.rotation[1] = 512;
    sw.state = sst_ON_NOW;
    obj_UpdateLever(s);
    EXPECT_EQ(sw.state, sst_ON);
    // Angles are 16 bits wide, so the expected sum is cut to u16 to wrap the same way.
    EXPECT_EQ(s->pitch, u16(sw.homeAngles[1] + 512));
    // A close request turns it off over 13 frames of 320.
    s->flagsB |= ofb_CLOSEREQ;
    int frames = 0;
    while (sw.state != sst_OFF && frames < 100) obj_UpdateLever(s), frames++;
    // 12 * 320 = 3840 falls short of 4096, so a thirteenth frame is needed. The request flag must
    // be gone afterwards.
    EXPECT_EQ(frames, 13);
    EXPECT_EQ(s->pitch, sw.homeAngles[1]);
    EXPECT_EQ(s->flagsB & ofb_CLOSEREQ, 0u);
}

class PlateTest : public DoorsTest {
protected:
    GameObject* plate = nullptr;
    // The meshes go in before obj_SetupSwitch, which shows the one that fits the state; 7 and 9
    // only have to differ.
    void SetUp() override
    {
        DoorsTest::SetUp();
        plate = MakeDoor(obj_InitPressurePlate);
        plate->area.sw.onMesh = 7, plate->area.sw.offMesh = 9;
        obj_SetupSwitch(plate);
    }
    // Moves the hero onto the plate or 5000 units away from it, then runs one frame.
    void Step(bool pressed)
    {
        if (pressed)
            HeroAt(plate->pos[0] + 500, plate->pos[1] + 100, plate->pos[2]);
        else
            HeroAt(plate->pos[0] + 5000, plate->pos[1], plate->pos[2]);
        obj_UpdatePlate(plate);
    }
};

// 0x81 reaches as far as 1 because the top bit is masked off, while 0x80 leaves a reach of 0 and
// cannot be pressed from 500 away. Height counts for the hero too: a difference of -408 still
// presses, 409 does not.
TEST_F(PlateTest, ThePressReachIsTheLowSevenBitsOfTheRange)
{
    EXPECT_EQ(plate->visual.rigid.model, 9);   // off
    const struct {
        u8 range;
        i32 dx, dy;
        bool pressed;
    } cases[] = {
        { 1, 500, 0, true },    { 1, 1100, 0, false },   { 1, 500, 409, false }, { 1, 500, -408, true },
        { 0x81, 500, 0, true }, { 0x80, 500, 0, false }, { 3, 3000, 0, true },
    };
    for (const auto& c : cases) {
        plate->area.sw.state = sst_OFF;
        plate->area.sw.range = c.range;
        HeroAt(plate->pos[0] + c.dx, plate->pos[1] + c.dy, plate->pos[2]);
        obj_UpdatePlate(plate);
        EXPECT_EQ(plate->area.sw.state == sst_TURNING_ON, c.pressed) << int(c.range) << " " << c.dx << " " << c.dy;
    }
    // With the top bit a crate presses it too, at any height.
    plate->area.sw.state = sst_OFF;
    plate->area.sw.range = 0x81;
    // Takes the hero out of reach, so only the crate can press the plate.
    HeroAt(0, 0, 0);
    GameObject* crate = obj_Create(okd_RIGID);
    crate->typeMask = otm_DRAGGABLE;
    crate->pos[0] = plate->pos[0] + 700, crate->pos[1] = 5000, crate->pos[2] = plate->pos[2];
    obj_UpdatePlate(plate);
    EXPECT_EQ(plate->area.sw.state, sst_TURNING_ON);
}

// A press starts the change and swaps the mesh at once, but the state settles only when the hero
// steps off. Standing still therefore toggles once, not once a frame.
TEST_F(PlateTest, APlateTogglesOnEachPressAndAMomentaryOneTurnsOffWhenLeft)
{
    Step(true);
    EXPECT_EQ(plate->area.sw.state, sst_TURNING_ON);
    EXPECT_EQ(plate->visual.rigid.model, 7);
    Step(true);   // still pressed: it waits
    EXPECT_EQ(plate->area.sw.state, sst_TURNING_ON);
    Step(false);
    EXPECT_EQ(plate->area.sw.state, sst_ON);
    Step(true);
    EXPECT_EQ(plate->area.sw.state, sst_TURNING_OFF);
    Step(false);
    EXPECT_EQ(plate->area.sw.state, sst_OFF);

    // The plate is off at this point. A momentary one goes back to off on release, where a plain
    // one would settle on.
    plate->area.sw.switchFlags = swf_MOMENTARY;
    Step(true);
    Step(false);
    EXPECT_EQ(plate->area.sw.state, sst_OFF);
    EXPECT_EQ(plate->visual.rigid.model, 9);
}

TEST_F(PlateTest, AOneShotPlateIsSpentAfterItsFirstChange)
{
    plate->area.sw.switchFlags = swf_ONE_SHOT;
    GameObject* star = obj_Create(okd_SPRITE);
    star->typeMask = otm_STAR;
    for (int k = 0; k < 3; k++) star->pos[k] = plate->pos[k];
    // The star is entered in the active list by hand, because these tests run only the plate's own
    // update.
    gActiveObjects[0] = star;
    gActiveCount = 1;
    Step(true);
    Step(false);
    EXPECT_EQ(plate->area.sw.state, sst_ON);
    EXPECT_NE(plate->area.sw.switchFlags & swf_SPENT, 0);
    EXPECT_NE(star->flagsA & ofa_REMOVED, 0u);
    // A spent plate ignores the press, so it stays on instead of toggling off.
    Step(true);
    Step(false);
    EXPECT_EQ(plate->area.sw.state, sst_ON);
    // The list entry points into the object pool, which TearDown resets, so the list is emptied
    // first.
    gActiveCount = 0;
}

// --- key locks ------------------------------------------------------------------------------

TEST_F(DoorsTest, AKeyLockSitsOnItsLockedDoorAndDropsAwayWhenItOpens)
{
    GameObject* door = MakeDoor(obj_InitSlidingDoor);
    door->name = "D_GATE";
    GameObject* lock = MakeDoor(obj_InitKeyLock);
    // Takes off the door bit that MakeDoor sets, so the lock itself does not pass for a door.
    lock->typeMask = 0;
    EXPECT_NE(lock->flagsA & ofa_NODRAW, 0u);
    obj_UpdateKeyLock(lock);   // no name yet: no door
    EXPECT_NE(lock->flagsA & ofa_NODRAW, 0u);
    lock->area.keyLock.targetName = "D_GATE";
    obj_UpdateKeyLock(lock);
    EXPECT_EQ(lock->flagsA & (ofa_NODRAW | ofa_GRAVITY), 0u);

    door->area.door.state = dst_OPENING;
    // Puts the ground at the lock's own height, so its drop starts from a known level.
    lock->ground = lock->pos[1];
    int frames = 0;
    while (!(lock->flagsA & ofa_NODRAW) && frames < 100) obj_UpdateKeyLock(lock), frames++;
    EXPECT_EQ(frames, 45);   // hop timer 1, 17, ..., 705
    EXPECT_EQ(lock->gravity, 900);

    // Closed back to locked, it is at home again.
    door->area.door.state = dst_LOCKED;
    // Moved away by hand so that the return to 512, the height set by MakeDoor, can only come from
    // the update.
    lock->pos[1] = -5000;
    obj_UpdateKeyLock(lock);
    EXPECT_EQ(lock->pos[1], 512);
    EXPECT_EQ(lock->flagsA & ofa_NODRAW, 0u);

    // A name that is no door's hides it.
    door->typeMask = 0;
    // The name still matches; without the door type bit the object no longer counts as the lock's
    // door.
    obj_UpdateKeyLock(lock);
    EXPECT_NE(lock->flagsA & ofa_NODRAW, 0u);
}

}   // namespace

namespace {

int gKeys;
// Knows a single key name and reports 0 for others, so the door opens only if lock value 2 asks
// for KEY_SILVER.
int FakeCount(const char* key) { return std::strcmp(key, "KEY_SILVER") == 0 ? gKeys : 0; }
// Takes n keys off the count and returns what is left, standing in for the real inventory call.
int FakeRemove(const char* key, int n)
{
    if (std::strcmp(key, "KEY_SILVER") == 0) gKeys -= n;
    return gKeys;
}

TEST_F(DoorsTest, TheOpenCommandTakesTheKeyOfALockedDoorAndItsLockDropsAway)
{
    // The call table is global, so a copy is kept and put back at the end for the tests that
    // follow.
    const TriggerCalls saved = gTriggerCalls;
    gTriggerCalls.itemCount = FakeCount;
    gTriggerCalls.removeItem = FakeRemove;
    GameObject* door = MakeDoor(obj_InitSlidingDoor);
    door->name = "D_GATE";
    door->area.door.lock = 2;
    GameObject* lock = MakeDoor(obj_InitKeyLock);
    lock->typeMask = 0;
    lock->area.keyLock.targetName = "D_GATE";
    lock->ground = lock->pos[1];
    // Without a key the door must stay locked, so that pass comes first. With one key it opens and
    // uses the key up, which is why both passes end with 0 keys.
    for (int keys : { 0, 1 }) {
        gKeys = keys;
        // The O_ prefix is the open command and the rest, D_GATE, is the door's name.
        trg_RunCommand("O_D_GATE", nullptr);
        // Runs after the command because the lock takes its cue from the door's state; one update
        // is enough to start the fall.
        obj_UpdateKeyLock(lock);
        EXPECT_EQ(door->area.door.state, keys ? dst_OPENING : dst_LOCKED) << keys;
        EXPECT_EQ(gKeys, 0) << keys;
        EXPECT_EQ((lock->flagsA & ofa_GRAVITY) != 0, keys == 1) << keys;
    }
    gTriggerCalls = saved;
}

}   // namespace
