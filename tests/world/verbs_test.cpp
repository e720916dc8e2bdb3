// The object verbs: the name search with its shared cursor, activation by class, state and verb,
// requests, the by-name verbs and their failures, stars, markers and the special-height cell list.
#include "world/verbs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "foundation/memory.h"
#include "hero/hero.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "tools/level_writer.h"
#include "world/machines.h"
#include "world/object.h"
#include "world/objtype.h"

namespace {

// Objects, the hero pointer and the game mode are globals shared by all these tests, so the
// fixture empties them around each one. Tests build objects through Named and then set the class
// area by hand.
class VerbsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        obj_ResetAll();
        gHeroObject = nullptr;
    }
    void TearDown() override
    {
        // Several tests point this at a GameObject on their own stack, which is gone once the test
        // body returns, so the pointer must be cleared before anything else reads it.
        gHeroObject = nullptr;
        // SetUp leaves the mode alone, so a test that changes it relies on this line to keep later
        // tests unaffected.
        gGameMode = 0;
        obj_ResetAll();
    }
    // Creates each object with the same kind, okd_LOGIC, so what tells doors, switches and the
    // rest apart here is typeMask. The default of 0 gives an object of no class.
    static GameObject* Named(const char* name, u32 typeMask = 0)
    {
        GameObject* o = obj_Create(okd_LOGIC);
        o->name = name;
        o->typeMask = typeMask;
        return o;
    }
};

TEST_F(VerbsTest, NameSearchWalksTheLiveListWithOneCursor)
{
    GameObject* a1 = Named("CRATE");
    GameObject* b = Named("crate");   // names are compared whole and case-sensitively
    GameObject* gone = Named("CRATE");
    GameObject* a2 = Named("CRATE");
    // Removal is only a flag: the object stays in the list, and the search itself has to pass over
    // it.
    gone->flagsA |= ofa_REMOVED;
    // A second argument of 0 starts at the top of the list, and 1 continues behind the last hit.
    // The walk therefore gives a1, passes b and the removed object, gives a2, then ends with null.
    EXPECT_EQ(obj_FindByName("CRATE", 0), a1);
    EXPECT_EQ(obj_FindByName("CRATE", 1), a2);   // the removed one is skipped
    EXPECT_EQ(obj_FindByName("CRATE", 1), nullptr);
    EXPECT_EQ(obj_FindByName("crate", 1), nullptr);   // the cursor is shared: b lies behind it
    EXPECT_EQ(obj_FindByName("crate", 0), b);
    EXPECT_EQ(obj_FindByName("CRAT", 0), nullptr);
    // This hero was never created through obj_Create, so a null name can only reach it through
    // gHeroObject, not by a match in the list.
    GameObject hero = {};
    gHeroObject = &hero;
    EXPECT_EQ(obj_FindByName(nullptr, 0), &hero);
}

TEST_F(VerbsTest, AVerbInsideAWalkRestartsItFromTheTop)
{
    // The gate has to be created before the lamps. The verb's own search then stops ahead of both,
    // and continuing from there meets a1 a second time instead of moving on to a2.
    Named("GATE", otm_DOOR);
    GameObject* a1 = Named("LAMP");
    GameObject* a2 = Named("LAMP");
    EXPECT_EQ(obj_FindByName("LAMP", 0), a1);
    obj_OpenByName("GATE");
    EXPECT_EQ(obj_FindByName("LAMP", 1), a1);   // the verb left the cursor behind the gate
    EXPECT_EQ(obj_FindByName("LAMP", 1), a2);
}

constexpr int kDoor = 0, kSwitch = 1, kTorch = 2, kPlain = 3;
// States are unsigned bytes, so -1 can never equal one. A row with kAny as its second state
// accepts the first state alone.
constexpr int kAny = -1;

TEST_F(VerbsTest, ActivationByClassStateAndVerb)
{
    // In the door rows, 2 and 4 are the moving states started by open and close, and either can
    // turn into the other midway. States 5, 6 and 8 are the immediate forms, which may already
    // have settled to 3, 1 and 0 when the call returns. The result is not simply "state differs":
    // CLOSE_NOW on a door in state 1 returns 0 even if 6 was written.
    struct Case {
        int cls;
        u8 state, lock;
        u32 verb;
        int result;
        int state1, state2;   // the state set, and where a door's own update settles it at once
    } cases[] = {
        { kDoor, 0, 0, ovb_OPEN, 1, 2, kAny },
        { kDoor, 1, 0, ovb_OPEN, 1, 2, kAny },
        { kDoor, 4, 0, ovb_OPEN, 1, 2, kAny },
        { kDoor, 3, 0, ovb_OPEN, 0, 3, kAny },
        { kDoor, 3, 0, ovb_CLOSE, 1, 4, kAny },
        { kDoor, 2, 0, ovb_CLOSE, 1, 4, kAny },
        { kDoor, 1, 0, ovb_CLOSE, 0, 1, kAny },
        { kDoor, 1, 0, ovb_TOGGLE, 1, 2, kAny },
        { kDoor, 3, 0, ovb_TOGGLE, 1, 4, kAny },
        { kDoor, 0, 0, ovb_OPEN_NOW, 1, 5, 3 },
        { kDoor, 3, 0, ovb_OPEN_NOW, 0, 3, kAny },
        { kDoor, 3, 0, ovb_CLOSE_NOW, 1, 6, 1 },
        { kDoor, 0, 3, ovb_CLOSE_NOW, 0, 8, 0 },   // a closed locked door stays locked
        { kDoor, 1, 0, ovb_CLOSE_NOW, 0, 6, 1 },
        { kDoor, 3, 3, ovb_CLOSE_RESET, 1, 7, kAny },
        { kDoor, 1, 3, ovb_CLOSE_RESET, 0, 1, kAny },
        { kDoor, 2, 3, ovb_CLOSE_RESET_NOW, 1, 8, 0 },
        { kSwitch, 2, 0, ovb_OPEN, 1, 1, kAny },
        { kSwitch, 3, 0, ovb_OPEN, 1, 1, kAny },
        { kSwitch, 0, 0, ovb_OPEN, 0, 0, kAny },
        { kSwitch, 0, 0, ovb_CLOSE, 1, 3, kAny },
        { kSwitch, 1, 0, ovb_CLOSE, 1, 3, kAny },
        { kSwitch, 2, 0, ovb_CLOSE, 0, 2, kAny },
        { kSwitch, 2, 0, ovb_TOGGLE, 1, 1, kAny },
        { kSwitch, 0, 0, ovb_TOGGLE, 1, 3, kAny },
        { kSwitch, 3, 0, ovb_OPEN_NOW, 1, 4, kAny },
        { kSwitch, 1, 0, ovb_CLOSE_NOW, 1, 5, kAny },
        { kSwitch, 2, 0, ovb_CLOSE_RESET, 0, 2, kAny },
        { kTorch, 2, 0, ovb_OPEN, 0, 1, kAny },   // torches never report a change
        { kTorch, 0, 0, ovb_CLOSE, 0, 3, kAny },
        { kTorch, 0, 0, ovb_OPEN, 0, 0, kAny },
        { kTorch, 2, 0, ovb_TOGGLE, 0, 1, kAny },
        { kTorch, 2, 0, ovb_OPEN_NOW, 0, 2, kAny },
        { kPlain, 2, 0, ovb_OPEN, 0, 2, kAny },
    };
    // Indexed by the class constants above, so the order must match theirs. The zero mask for
    // kPlain belongs to no class, and a verb must leave such an object alone.
    const u32 masks[4] = { otm_DOOR, otm_SWITCH, otm_TORCH, 0 };
    // Counts table rows from 1 and is printed on failure, to show which case broke.
    int line = 0;
    for (const Case& c : cases) {
        line++;
        obj_ResetAll();
        GameObject* o = Named("THING", masks[c.cls]);
        int result;
        u8 state;
        switch (c.cls) {
        case kDoor:
            // The progress of 1234 is a marker value: a verb that starts a move has to set it back
            // to 0, and a leftover would show.
            o->area.door.state = c.state, o->area.door.lock = c.lock, o->area.door.progress = 1234;
            result = obj_Activate(o, c.verb);
            state = o->area.door.state;
            // Progress is checked only where the state changed and no second state is allowed. In
            // the other rows the door's own update may have run already, so its progress is not
            // pinned down.
            if (state != c.state && c.state2 == kAny) {
                EXPECT_EQ(o->area.door.progress, 0) << line;
            }
            break;
        // Switch states pair up: 0 and 1 count as on, 2 and 3 as off. Opening takes 2 or 3 to 1,
        // closing takes 0 or 1 to 3, and a change must also clear the timer, preset to 99.
        case kSwitch:
            o->area.sw.state = c.state, o->area.sw.timer = 99;
            result = obj_Activate(o, c.verb);
            state = o->area.sw.state;
            if (state != c.state) {
                EXPECT_EQ(o->area.sw.timer, 0) << line;
            }
            break;
        case kTorch:
            o->area.torch.state = c.state;
            result = obj_Activate(o, c.verb);
            state = o->area.torch.state;
            break;
        default:
            // An object without a class has no named state field, so a raw byte is watched
            // instead. It has to come back unchanged.
            o->area.raw[1] = c.state;
            result = obj_Activate(o, c.verb);
            state = o->area.raw[1];
            break;
        }
        EXPECT_EQ(result, c.result) << "case " << line;
        EXPECT_TRUE(state == c.state1 || state == c.state2) << "case " << line << ": state " << int(state);
    }
}

TEST_F(VerbsTest, MissingNamesReportNotFound)
{
    GameObject* gone = Named("DOOR", otm_DOOR);
    gone->flagsA |= ofa_REMOVED;   // marked for removal: invisible to every search
    // State 1 and 5 hit points are chosen to expose a wrong match: an open verb would move the
    // state to 2, and a hit point query would overwrite the 321 below.
    gone->area.door.state = 1;
    gone->hitPoints = 5;
    EXPECT_EQ(obj_OpenByName("DOOR"), ovb_NOT_FOUND);
    EXPECT_EQ(obj_CloseNowByName("NOBODY"), ovb_NOT_FOUND);
    EXPECT_EQ(obj_ToggleByName(nullptr), ovb_NOT_FOUND);   // no hero yet
    obj_OpenAllByName("DOOR");
    obj_RequestOpenByName("DOOR");
    EXPECT_EQ(gone->area.door.state, 1);
    EXPECT_EQ(gone->flagsB & ofb_OPENREQ, 0u);
    // A missing door reads as open while a missing switch or torch reads as off, so a caller
    // cannot tell absence from a real answer.
    EXPECT_EQ(obj_IsDoorOpenByName("DOOR"), 1);   // what no door answers
    EXPECT_EQ(obj_IsSwitchOnByName("DOOR"), 0);
    EXPECT_EQ(obj_IsTorchLitByName("DOOR"), 0);
    EXPECT_EQ(obj_GetLockKeyByName("DOOR"), nullptr);
    // The output is written only when an object is found, so callers must preset it.
    u16 hp = 321;
    obj_GetHitPointsByName("DOOR", &hp);
    EXPECT_EQ(hp, 321);
}

TEST_F(VerbsTest, QueriesAndSettersCheckTheClass)
{
    GameObject* door = Named("GATE", otm_DOOR);
    door->area.door.state = 3;
    door->area.door.lock = 4;
    EXPECT_EQ(obj_IsDoorOpenByName("GATE"), 1);
    EXPECT_STREQ(obj_GetLockKeyByName("GATE"), "KEY_STEEL");
    door->area.door.state = 1;
    door->area.door.lock = 6;
    EXPECT_EQ(obj_IsDoorOpenByName("GATE"), 0);
    EXPECT_EQ(obj_GetLockKeyByName("GATE"), nullptr);
    // The area holds different data for each class, so a setter that skipped its class check would
    // overwrite door fields. Comparing the whole area catches a stray write anywhere in it.
    u8 before[sizeof door->area.raw];
    std::memcpy(before, door->area.raw, sizeof before);
    obj_ResetSwitchesByName("GATE");
    obj_StartPlatformByName("GATE");
    obj_SetGeneratorByName("GATE", 1);
    obj_SetTeleporterByName("GATE", 2);
    obj_SetFillLevelByName("GATE", 100);
    EXPECT_EQ(std::memcmp(before, door->area.raw, sizeof before), 0);

    GameObject* sw1 = Named("LEVER", otm_SWITCH);
    GameObject* sw2 = Named("LEVER", otm_SWITCH);
    // The reset turns flags 0x81 into 0x41: bit 0x80 is cleared, 0x40 is set and the low bit is
    // kept. Both levers share a name, which shows that every match is reset and not just the
    // first.
    sw1->area.sw.switchFlags = 0x81, sw2->area.sw.state = 0, sw2->area.sw.timer = 7;
    obj_ResetSwitchesByName("LEVER");
    EXPECT_EQ(sw1->area.sw.state, 3);
    EXPECT_EQ(sw1->area.sw.switchFlags, 0x41);
    EXPECT_EQ(sw2->area.sw.state, 3);
    EXPECT_EQ(sw2->area.sw.timer, 0);
    EXPECT_EQ(obj_IsSwitchOnByName("LEVER"), 0);

    GameObject* field = Named("FIELD");
    // A teleporter is recognised by its behave function. Its type mask is still 0 here, so the
    // mask cannot be what lets the setter through.
    field->behave = obj_UpdateTeleporterField;
    field->area.teleporter.timer = 50;
    obj_SetTeleporterByName("FIELD", 1);
    EXPECT_EQ(field->area.teleporter.state, 1);
    EXPECT_EQ(field->area.teleporter.timer, 0);
    obj_SetHitPointsByName("FIELD", 77);
    u16 hp = 0;
    obj_GetHitPointsByName("FIELD", &hp);
    EXPECT_EQ(hp, 77);
    obj_SetTypeMaskByName("FIELD", otm_ITEM | otm_STAR);
    obj_ClearTypeMaskByName("FIELD", otm_STAR);
    EXPECT_EQ(field->typeMask, otm_ITEM);
}

TEST_F(VerbsTest, ANullNameActsOnTheHeroOnce)
{
    GameObject hero = {};
    hero.typeMask = otm_SWITCH;
    // Toggle is the verb that reveals a repeat, since opening twice would end in the same state as
    // opening once.
    hero.area.sw.state = 2;
    gHeroObject = &hero;
    obj_ToggleAllByName(nullptr);
    EXPECT_EQ(hero.area.sw.state, 1);   // once: twice would have turned it off again
    obj_SetHitPointsByName(nullptr, 42);
    EXPECT_EQ(hero.hitPoints, 42);
    // An object that is found but has the wrong class also gives ovb_NOT_FOUND, and its flags stay
    // untouched.
    EXPECT_EQ(obj_StartPlasmaByName(nullptr), ovb_NOT_FOUND);   // the hero is no plasma field
    EXPECT_EQ(hero.flagsA & ofa_LIGHTMODE, 0u);
}

TEST_F(VerbsTest, RequestsReachEveryObjectAndTheHandlers)
{
    GameObject* d1 = Named("DOOR", otm_DOOR);
    GameObject* d2 = Named("DOOR", otm_DOOR);
    d1->area.door.state = 1, d2->area.door.state = 3;
    // A request only sets flag bits, and a toggle request is both bits together. The door states
    // move later, when a handler is called.
    obj_RequestToggleByName("DOOR");
    EXPECT_EQ(d1->flagsB & (ofb_OPENREQ | ofb_CLOSEREQ), ofb_OPENREQ | ofb_CLOSEREQ);
    EXPECT_EQ(d2->flagsB & (ofb_OPENREQ | ofb_CLOSEREQ), ofb_OPENREQ | ofb_CLOSEREQ);
    // The close handler is stricter than ovb_CLOSE, which would turn a door in state 2 to 4. That
    // is why d1 goes from 1 to 2 and stays there.
    obj_RequestedToggle(d1);   // opens; the close handler only closes an open door
    obj_RequestedToggle(d2);   // an open door is not opened, and closes
    EXPECT_EQ(d1->area.door.state, 2);
    EXPECT_EQ(d2->area.door.state, 4);

    GameObject* trap = Named("TRAP", otm_TRAP);
    trap->area.trap.timer = 9;
    obj_RequestedOpen(trap);
    EXPECT_EQ(trap->area.trap.trapState, 1);
    EXPECT_EQ(trap->area.trap.timer, 0);
    trap->area.trap.trapState = 2, trap->area.trap.timer = 9;
    obj_RequestedClose(trap);
    EXPECT_EQ(trap->area.trap.trapState, 0);
    EXPECT_EQ(trap->area.trap.timer, 0);

    GameObject* bridge = Named("BRIDGE", otm_BRIDGE);
    bridge->area.bridge.isControl = 1;
    // The two directions enter the segment range from opposite ends: opening starts at segment 1,
    // closing at segment 5.
    bridge->area.bridge.firstSegment = 1, bridge->area.bridge.lastSegment = 5;
    obj_RequestedOpen(bridge);
    EXPECT_EQ(bridge->area.bridge.mode, 1);
    EXPECT_EQ(bridge->area.bridge.currentSegment, 1);
    EXPECT_EQ(bridge->area.bridge.stepFlag, 1);
    bridge->area.bridge.mode = 2;
    obj_RequestedClose(bridge);
    EXPECT_EQ(bridge->area.bridge.mode, 3);
    EXPECT_EQ(bridge->area.bridge.currentSegment, 5);

    GameObject* platform = Named("RAFT", otm_PLATFORM);
    // Starting adds 0x60 to the flags, 0x05 becoming 0x65. Stopping removes only 0x20, so 0x40 and
    // the low bits remain.
    platform->area.platform.runFlags = 0x05;
    obj_StartPlatformByName("RAFT");
    EXPECT_EQ(platform->area.platform.runFlags, 0x65);
    obj_StopPlatformByName("RAFT");
    EXPECT_EQ(platform->area.platform.runFlags, 0x45);
}

TEST_F(VerbsTest, StarsNearAPointHideForTenSeconds)
{
    // Seen from the point searched, the last star is 1000 off in x and still counts, while the
    // third is 3000 off in z and does not.
    struct Star {
        i32 x, y, z;
        bool hidden;
    } stars[] = {
        { 10000, 2048, 12000, true },    // 2000 ahead along heading 1024 (+x): at the point
        { 10000, 7000, 12000, false },   // too high above it
        { 10000, 2048, 15000, false },   // too far to the side
        { 11000, 2048, 12000, true },
    };
    GameObject* made[4];
    for (int i = 0; i < 4; i++) {
        made[i] = Named("STAR", otm_STAR);
        made[i]->pos[0] = stars[i].x, made[i]->pos[1] = stars[i].y, made[i]->pos[2] = stars[i].z;
        // The search goes through the active list, so the stars are entered there by hand. Their
        // order matters, because it makes made[3] the last match.
        gActiveObjects[gActiveCount++] = made[i];
    }
    const i32 pos[3] = { 8000, 0, 12000 };
    // While the game is being restored the search must neither return a star nor start a sleep
    // timer.
    gGameMode = mode_RESTORE;
    EXPECT_EQ(obj_FindStarNear(pos, 1024, 2000, 2048), nullptr);
    EXPECT_EQ(made[0]->sleepTimer, 0);
    gGameMode = 0;
    EXPECT_EQ(obj_FindStarNear(pos, 1024, 2000, 2048), made[3]);   // the last one in the list
    // Every match is put to sleep, although only one is returned. The timer of 4800 for ten
    // seconds means 480 ticks a second.
    for (int i = 0; i < 4; i++) EXPECT_EQ(made[i]->sleepTimer, stars[i].hidden ? 4800 : 0) << i;
}

TEST_F(VerbsTest, MarkersByNameAndTheNearestOne)
{
    static ObjectPlacement marks[2] = { levw_Object("MARK", pkd_MARKER, 4096, 100, 4096, 0),
                                        levw_Object("MARK", pkd_MARKER, 40960, 0, 40960, 0) };
    // The private bytes begin with the marker's own name, which takes precedence over its key.
    // "MARK" therefore no longer finds this first marker, only the second.
    std::snprintf(reinterpret_cast<char*>(marks[0].priv), sizeof marks[0].priv, "%s", "WELL");
    i32 out[3][3];
    // The fill pattern makes an untouched output recognisable as 0x55555555.
    std::memset(out, 0x55, sizeof out);
    const i32 far[3] = { 100000, 0, 100000 };
    EXPECT_EQ(obj_FindNearestMarker(far, out[0]), -1);   // no marker: out untouched
    EXPECT_EQ(out[0][0], 0x55555555);
    gMarkerPlacements[0] = &marks[0], gMarkerPlacements[1] = &marks[1];
    gMarkerPlacementCount = 2;
    // Each name ends in a zero byte, and the literal's own terminator adds the empty name that
    // closes the list. The output needs one row per name, and an unknown name yields zeros.
    obj_GetMarkerPositions(out, "MARK\0WELL\0NONE\0");
    EXPECT_EQ(out[0][0], 40960 + 1024);   // the second has no name of its own: its key
    EXPECT_EQ(out[1][1], 100);
    EXPECT_EQ(out[1][2], 4096 + 1024);
    EXPECT_EQ(out[2][0], 0);
    i32 at[3];
    const i32 near[3] = { 5120, 100, 6120 };
    // The marker stands at 5120 in x and z, so only z differs, by 1000. The fast length takes off
    // a sixteenth: 1000 - 62 = 938.
    EXPECT_EQ(obj_FindNearestMarker(near, at), 1000 - (1000 >> 4));   // the fast length
    EXPECT_EQ(at[0], 5120);
    // Here -1 comes with a filled output, unlike the call without any markers, so the return value
    // alone does not say whether the position was written.
    EXPECT_EQ(obj_FindNearestMarker(far, at), -1);   // none close enough: the first marker
    EXPECT_EQ(at[0], 5120);
    // The fixture does not reset the marker count, so it is cleared here, or later tests would
    // still see these two.
    gMarkerPlacementCount = 0;
    const i32 ref[3] = { 1, 2, 3 };
    obj_SetRefPoint(ref);
    EXPECT_EQ(gRefPoint[2], 3);
}

TEST_F(VerbsTest, CellListRaisesAndLowersOnlyListedCellsOnTheGrid)
{
    lev_FreeBlob();
    lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
    LevelDesc level = levw_SampleTown(4, 4);
    // The list names cells 5 and 6, which are columns 1 and 2 of row 1 on a grid four cells wide.
    level.objectCells = { { 5, 0, 0 }, { 6, 0, 0 } };
    Bytes bytes = levw_Build(level);
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    // A failed assert leaves the test at once, which is harmless to the grid globals because they
    // are swapped only afterwards. The later checks are all EXPECTs, so the restore below is
    // reached.
    ASSERT_EQ(lev_ReadBlob(f, u32(bytes.size())), 1);
    u32* savedGrid = gTerrainGrid;
    i32 savedColumns = gMapColumns, savedRows = gMapRows;
    gTerrainGrid = gLevelGrid, gMapColumns = 4, gMapRows = 4;
    // Each cell takes two words, with its flags in the second. Bit 0x4 is cleared everywhere
    // first, so any cell that has it later got it from the list.
    for (int c = 0; c < 16; c++) gTerrainGrid[c * 2 + 1] &= ~0x4u;
    obj_SetCellList(0, 5);   // entries 2.. do not exist
    for (int c = 0; c < 16; c++) EXPECT_EQ((gTerrainGrid[c * 2 + 1] & 0x4) != 0, c == 5 || c == 6) << c;
    // The arguments are positions in the list, not cell numbers: entry 1 is cell 6, and cell 5
    // must keep its bit.
    obj_ClearCellList(1, 1);
    EXPECT_EQ(gTerrainGrid[6 * 2 + 1] & 0x4, 0u);
    EXPECT_NE(gTerrainGrid[5 * 2 + 1] & 0x4, 0u);
    GameObject hero = {};
    gHeroObject = &hero;
    // Cells are 2048 units wide, so x = 3172 falls in column 1 and z = 3072 in row 1, giving 1 * 4
    // + 1 = 5. That is entry 0, so asking for entry 1 alone fails.
    hero.pos[0] = 1 * 2048 + 1024 + 100, hero.pos[2] = 1 * 2048 + 1024;   // cell (1, 1) = 5
    EXPECT_EQ(obj_IsHeroInCellList(0, 2), 1);
    EXPECT_EQ(obj_IsHeroInCellList(1, 1), 0);
    // A position off the map has to answer 0 and not be turned into some cell index.
    hero.pos[0] = -5000;
    EXPECT_EQ(obj_IsHeroInCellList(0, 2), 0);
    // The terrain pointer still refers to the level's own grid, so it is put back before the blob
    // is freed.
    gTerrainGrid = savedGrid, gMapColumns = savedColumns, gMapRows = savedRows;
    lev_FreeBlob();
}

}   // namespace
