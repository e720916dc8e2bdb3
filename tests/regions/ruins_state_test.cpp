// The ruins' story block: its start values, a save and load of its bytes, the five-slot event
// queue, the save hints' answers and the turtles' kept records.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/units.h"
#include "regions/common/region.h"
#include "regions/ruins/ruins.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/modes.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"

namespace {

std::vector<int> gCalls;
void Record(int arg) { gCalls.push_back(arg); }
// Books event 7 from inside a handler, counting the argument down: a call with 2 leads to calls
// with 1 and 0, and 0 ends the chain.
void RecordAndBookAgain(int arg)
{
    gCalls.push_back(arg);
    if (arg > 0) rui_AddTimedEventTicks(7, 0, u32(arg - 1));
}

class RuinsStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gRegionNumber = 8;
        // The entry of map 8 registers no handlers, so the queue tests see only those they add
        // themselves.
        gMapNumber = 8;
        obj_ResetAll();
        tim_Init();
        app_SetSaveAllowed(1);
        gBoulderWakeRequest = 0;
        gRuinsSavePending = 0;
        gCalls.clear();
        rui_ResetState();
        rui_EnterMap();
    }
    void TearDown() override
    {
        gGameMode = mode_PLAY;
        gMapNumber = 1;
        obj_ResetAll();
        tim_Init();
    }
    static u8* Raw() { return reinterpret_cast<u8*>(&gRuinsState); }
    // The RESTORE bit is set only for the length of the entry. It is what separates a loaded game,
    // which keeps its queue, from a plain entry, which empties it.
    static void Enter(int map, bool restoring = false)
    {
        gMapNumber = map;
        if (restoring) gGameMode |= mode_RESTORE;
        rui_EnterMap();
        gGameMode &= ~mode_RESTORE;
    }
    // Reset values, then the saved bytes over the block, then the entry, as a loaded game does.
    static void Load(const u8 saved[248], int map)
    {
        // The handler count lies outside the 248 bytes, so the copy below cannot clear it; the
        // reset does.
        rui_ResetState();
        std::memcpy(Raw(), saved, 248);
        Enter(map, true);
    }
    // Gives the first slot with this id, or null. Do not ask for id 0, which marks a free slot.
    static const RuinsTimedEvent* Slot(u32 id)
    {
        for (const RuinsTimedEvent& e : gRuinsState.events)
            if (e.eventId == id) return &e;
        return nullptr;
    }
};

TEST_F(RuinsStateTest, ResetGivesTheStartValues)
{
    // Filling the block with 0xAB first means that a byte the reset forgets shows up, even where
    // the expected value is 0.
    std::memset(Raw(), 0xAB, 248);
    gRuinsEventHandlerCount = 7;
    rui_ResetState();
    u8 expect[248] = {};
    byt_Put32(expect + 80, 614400);
    byt_Put32(expect + 84, 614400);
    expect[93] = 1;
    const u8 symbols[6] = { 2, 1, 1, 0, 2, 2 };
    // The six symbol bytes follow directly on the event count at byte 216.
    std::memcpy(expect + 217, symbols, 6);
    expect[224] = 255;
    expect[242] = 3;
    for (int i = 0; i < 248; i++) EXPECT_EQ(Raw()[i], expect[i]) << i;
    EXPECT_EQ(gRuinsEventHandlerCount, 0);
    void* block = nullptr;
    u32 length = 0;
    rui_GetStateBlock(&block, &length);
    EXPECT_EQ(block, &gRuinsState);
    EXPECT_EQ(length, 248u);
}

TEST_F(RuinsStateTest, ASaveKeepsTheBlockAtItsPlaceAndALoadGivesItBack)
{
    // 7 is odd, so i * 7 + 1 gives 248 different byte values, and a block saved at a shifted place
    // cannot match.
    for (int i = 0; i < 248; i++) Raw()[i] = u8(i * 7 + 1);
    // The pattern would leave 233 in this byte. A load counts the occupied slots anew, so any
    // number but 5 would come back changed and fail the last comparison.
    gRuinsState.eventCount = 5;   // what the five occupied slots hold
    u8 saved[248];
    std::memcpy(saved, Raw(), 248);
    ASSERT_EQ(app_FillGameState(), 1);
    static u8 file[GAME_STATE_SIZE];
    gst_Encode(gGameState, file);
    for (int i = 0; i < 248; i++) ASSERT_EQ(file[29636 + i], saved[i]) << i;
    for (int i = 29636 + 248; i < 29636 + 256; i++) EXPECT_EQ(file[i], 0) << i;

    // The live block is wiped so that the values compared at the end can only come from the saved
    // state.
    std::memset(Raw(), 0, 248);
    void* block = nullptr;
    u32 length = 0;
    scr_GetRegionState(&block, &length);
    ASSERT_EQ(block, &gRuinsState);
    u8 fromFile[248];
    std::memcpy(fromFile, gGameState->regionState.bytes, length);
    Load(fromFile, 8);
    for (int i = 0; i < 248; i++) EXPECT_EQ(Raw()[i], saved[i]) << i;
}

// The queue: what is booked, the handlers of the map, the frames run, the calls seen and the
// slots left.
struct QueueCase {
    const char* what;
    std::vector<RuinsTimedEvent> booked;
    std::vector<u32> handled;   // ids with the recording routine
    int frames;
    std::vector<int> calls;
    int left;
};

TEST_F(RuinsStateTest, TheQueueRunsItsSlotsInOrder)
{
    // One frame at this step runs 16 ticks. An event of 16 is therefore due after one frame, while
    // one of 33 still has 1 tick left after two. An event without a handler goes at the first
    // update, however many ticks remain.
    const QueueCase kCases[] = {
        { "full: the sixth is lost",
          { { 7, 1000, 1 }, { 7, 1000, 2 }, { 7, 1000, 3 }, { 7, 1000, 4 }, { 7, 1000, 5 }, { 7, 0, 6 } },
          { 7 },
          1,
          {},
          5 },
        { "same id twice: both run", { { 7, 0, 11 }, { 7, 16, 22 } }, { 7 }, 1, { 11, 22 }, 0 },
        { "0 ticks fires at the next tick", { { 7, 0, 3 } }, { 7 }, 1, { 3 }, 0 },
        { "due only when its ticks run out", { { 7, 33, 3 } }, { 7 }, 2, {}, 1 },
        { "no handler: cleared unseen", { { 9, 1000, 1 } }, { 7 }, 1, {}, 0 },
    };
    for (const QueueCase& c : kCases) {
        // Each case needs an empty queue and handler list, or slots left by the full queue would
        // count in the next one.
        SetUp();
        for (u32 id : c.handled) rui_AddEventHandler(id, Record);
        for (const RuinsTimedEvent& e : c.booked) rui_AddTimedEventTicks(e.eventId, e.ticksLeft, e.argument);
        EXPECT_TRUE(gCalls.empty()) << c.what << ": nothing runs in the frame that books";
        for (int f = 0; f < c.frames; f++) rui_Update();
        EXPECT_EQ(gCalls, c.calls) << c.what;
        EXPECT_EQ(gRuinsState.eventCount, c.left) << c.what;
        // Counted from the slots themselves, so that eventCount and the queue's real contents are
        // both held to the expected number.
        int occupied = 0;
        for (const RuinsTimedEvent& e : gRuinsState.events) occupied += e.eventId != 0;
        EXPECT_EQ(occupied, c.left) << c.what;
    }
}

TEST_F(RuinsStateTest, MillisecondsBecomeTicksAndARoutineMayBookAgain)
{
    rui_AddTimedEvent(7, 1000, 2);
    ASSERT_NE(Slot(7), nullptr);
    EXPECT_EQ(Slot(7)->ticksLeft, 480);
    rui_AddEventHandler(7, RecordAndBookAgain);
    // 480 ticks at 16 a frame run out in the 30th frame. The event booked by that call has 0 ticks
    // but waits for the next update, so the arguments 2, 1, 0 take three frames.
    for (int f = 0; f < 30; f++) rui_Update();
    EXPECT_EQ(gCalls, std::vector<int>{ 2 });
    rui_Update();
    rui_Update();
    EXPECT_EQ(gCalls, (std::vector<int>{ 2, 1, 0 })) << "each booked anew into the slot just freed";
    EXPECT_EQ(gRuinsState.eventCount, 0);
}

TEST_F(RuinsStateTest, TheHandlerListHoldsThirtyTwoAndTheFirstMatchCounts)
{
    // Ids 100 to 131 fill the list and 132 to 139 are dropped, so the event 139 below is cleared
    // without a call.
    for (int i = 0; i < 40; i++) rui_AddEventHandler(u32(100 + i), Record);
    EXPECT_EQ(gRuinsEventHandlerCount, 32);
    rui_AddEventHandler(100, RecordAndBookAgain);
    rui_AddTimedEventTicks(100, 0, 4);
    rui_AddTimedEventTicks(139, 0, 5);   // its handler was past the 32
    rui_Update();
    EXPECT_EQ(gCalls, std::vector<int>{ 4 });
    EXPECT_EQ(gRuinsState.eventCount, 0);
}

TEST_F(RuinsStateTest, AnEventOfMapTenIsDroppedOnMapOne)
{
    Enter(10);
    // 5000 ms are 2400 ticks, far more than the single update below uses up. The slot is emptied
    // because map 1 has no handler for id 4, not because its time has come.
    rui_AddTimedEvent(4, 5000, 3500);
    ASSERT_EQ(gRuinsState.eventCount, 1);
    u8 saved[248];
    std::memcpy(saved, Raw(), 248);
    Load(saved, 1);   // a block that still holds the countdown, entered on map 1
    ASSERT_NE(Slot(4), nullptr);
    rui_Update();
    EXPECT_EQ(Slot(4), nullptr);
    EXPECT_EQ(gRuinsState.eventCount, 0);
}

TEST_F(RuinsStateTest, ARestoreKeepsTheBombCountdownAndAnEntryEmptiesTheQueue)
{
    Enter(5);
    const RuinsTimedEvent* strip = Slot(2);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->ticksLeft, 240);
    EXPECT_EQ(strip->argument, 2u);
    // 500 ms are 240 ticks, and five frames take 80 of them, which leaves 160. The strip event
    // that the entry booked starts at 240 too and runs down alongside.
    rui_AddTimedEvent(4, 500, 3500);
    for (int f = 0; f < 5; f++) rui_Update();
    ASSERT_NE(Slot(4), nullptr);
    EXPECT_EQ(Slot(4)->ticksLeft, 160);
    u8 saved[248];
    std::memcpy(saved, Raw(), 248);

    Load(saved, 5);
    ASSERT_NE(Slot(4), nullptr);
    EXPECT_EQ(Slot(4)->ticksLeft, 160);
    EXPECT_EQ(Slot(4)->argument, 3500u);
    EXPECT_EQ(Slot(2)->ticksLeft, 240 - 80) << "the trial's strip is not booked again";
    EXPECT_EQ(gRuinsState.eventCount, 2);

    Enter(5);
    EXPECT_EQ(Slot(4), nullptr) << "a plain entry begins the trial anew";
    EXPECT_EQ(Slot(2)->ticksLeft, 240);
    EXPECT_EQ(gRuinsState.eventCount, 1);
}

TEST_F(RuinsStateTest, ALoadedCountIsTakenFromTheSlotsAndNeverWraps)
{
    rui_AddTimedEventTicks(7, 100, 0);
    rui_AddTimedEventTicks(7, 100, 0);
    u8 saved[248];
    std::memcpy(saved, Raw(), 248);
    // Byte 216 is eventCount. Neither 0 nor 200 may survive the load: a count too low would
    // misjudge the free slots, one too high would block bookings.
    saved[216] = 0;   // a count the slots do not hold
    Load(saved, 8);
    EXPECT_EQ(gRuinsState.eventCount, 2);
    saved[216] = 200;
    Load(saved, 8);
    EXPECT_EQ(gRuinsState.eventCount, 2);
    rui_AddTimedEventTicks(7, 100, 0);
    EXPECT_EQ(gRuinsState.eventCount, 3) << "room for three more";
    rui_AddTimedEventTicks(9, 100, 0);   // no handler on this map: cleared at the next tick
    // Map 8 has no handler for id 7 either, so all four slots are cleared in one update. Each
    // could lower the count, and one step below 0 would make the byte 255.
    gRuinsState.eventCount = 0;          // damaged while the map runs: a cleared slot must not wrap it
    rui_Update();
    EXPECT_EQ(gRuinsState.eventCount, 0);
}

TEST_F(RuinsStateTest, MapNineClosesTheLeverItsEventNames)
{
    Enter(9);
    GameObject* levers[2];
    // The levers are made after the entry, so the event has to find its lever when it runs.
    // Numbers count from 0 through the A and B pairs: 2 is LEVER2A and 3 is LEVER2B.
    for (int i = 0; i < 2; i++) {
        levers[i] = obj_Create(okd_LOGIC);
        levers[i]->name = i ? "LEVER2B" : "LEVER2A";
        levers[i]->typeMask |= otm_SWITCH;
        levers[i]->area.sw.state = 0;   // on
    }
    rui_AddTimedEventTicks(2, 0, 3);
    rui_AddTimedEventTicks(2, 0, 0x7FFFFFFF);   // no lever of that number: nothing
    rui_Update();
    EXPECT_EQ(gRuinsState.eventCount, 0);
    EXPECT_EQ(levers[1]->area.sw.state, 3) << "lever 3 is \"LEVER2B\": it turns off";
    EXPECT_EQ(levers[0]->area.sw.state, 0);
}

struct AnswerCase {
    int answer;
    u32 savedBefore;
    u32 mode;
    u32 countdown;
    u8 pending;
    u32 savedAfter;
    u8 wake;
};

TEST_F(RuinsStateTest, TheSaveHintsAnswers)
{
    // A positive 5 or 1 opens the save menu and allows saving; a negative one forbids saving and
    // leaves the mode alone. A magnitude of 1 also wakes the boulder, after either answer. 2
    // changes nothing.
    const AnswerCase kCases[] = {
        { 5, 0, mode_LOADSAVE | mode_PLAY, 3, 1, 1, 0 },
        { 1, 0, mode_LOADSAVE | mode_PLAY, 3, 1, 1, 1 },
        { -5, 1, mode_PLAY, 0, 0, 0, 0 },
        { -1, 1, mode_PLAY, 0, 0, 0, 1 },
        { 2, 1, mode_PLAY, 0, 0, 1, 0 },
    };
    for (const AnswerCase& c : kCases) {
        SetUp();
        gThumbnailCountdown = 0;
        // Must come after SetUp, which allows saving in every case.
        app_SetSaveAllowed(int(c.savedBefore));
        rui_AnswerSaveHint(c.answer);
        EXPECT_EQ(gGameMode, c.mode) << c.answer;
        EXPECT_EQ(gThumbnailCountdown, c.countdown) << c.answer;
        EXPECT_EQ(gRuinsSavePending, c.pending) << c.answer;
        EXPECT_EQ(gSaveAllowed, c.savedAfter) << c.answer;
        EXPECT_EQ(gBoulderWakeRequest, c.wake) << c.answer;
    }
    // Neither SetUp nor TearDown resets this countdown, so it is cleared here for the tests that
    // follow.
    gThumbnailCountdown = 0;
}

TEST_F(RuinsStateTest, AfterTheSaveMenuTheFightMapsForbidSavingAgain)
{
    for (int map : { 1, 2, 6 }) {
        SetUp();
        Enter(map);
        rui_AnswerSaveHint(5);
        rui_Update();
        EXPECT_EQ(gSaveAllowed, 1u) << map << ": the menu is still open";
        // Dropping the LOADSAVE bit stands for closing the menu. The next update then forbids
        // saving on maps 1 and 2 and clears the pending mark; map 6 leaves both as they are.
        gGameMode = mode_PLAY;
        rui_Update();
        EXPECT_EQ(gSaveAllowed, map == 6 ? 1u : 0u) << map;
        EXPECT_EQ(gRuinsSavePending, map == 6 ? 1 : 0) << map;
    }
    gThumbnailCountdown = 0;
}

GameObject* Turtle(const char* name, i32 x, i32 y, i32 z)
{
    GameObject* t = obj_Create(okd_RIGID);
    t->name = name;
    t->pos[0] = x, t->pos[1] = y, t->pos[2] = z;
    return t;
}

TEST_F(RuinsStateTest, ATurtleRecordKeepsItsFieldsInUnitsOf512)
{
    // Positions are rounded down to whole units: 1000 / 512 gives 1, -3000 / 512 gives -6, stored
    // in ten bits as 1018, and 70000 / 512 gives 136. They come back as 512, -3072 and 69632.
    GameObject* t = Turtle("TURTLE1", 1000, -3000, 70000);
    TurtleArea* a = rui_Turtle(t);
    a->target[0] = 4096, a->target[1] = 2048, a->target[2] = 8192;
    // These are the ends of the ten-bit fields. x comes back unsigned, up to 1023 * 512 = 523776,
    // while y comes back signed, down to -512 * 512 = -262144.
    a->secondTarget[0] = 523776, a->secondTarget[1] = -262144, a->secondTarget[2] = 0;
    a->axis = 3072, a->state = 3, a->timer = 70000, a->distance = -5;
    u8 record[24] = {};
    rui_SaveTurtle("TURTLE1", record);
    EXPECT_EQ(byt_Get32(record + 0), 1u | 1018u << 10 | 136u << 20);
    EXPECT_EQ(byt_Get32(record + 4), 8u | 4u << 10 | 16u << 20);
    EXPECT_EQ(byt_Get32(record + 8), 1023u | 512u << 10);
    EXPECT_EQ(byt_Get32(record + 12), 3072u | 3u << 16);
    EXPECT_EQ(byt_Get32(record + 16), 70000u);
    EXPECT_EQ(byt_Get32(record + 20), 0xFFFFFFFBu);

    std::memset(t->pos, 0, sizeof t->pos);
    *a = {};
    rui_RestoreTurtle("TURTLE1", record);
    EXPECT_EQ(t->pos[0], 512);
    EXPECT_EQ(t->pos[1], -3072);
    EXPECT_EQ(t->pos[2], 69632);
    EXPECT_EQ(a->target[1], 2048);
    EXPECT_EQ(a->secondTarget[0], 523776);
    EXPECT_EQ(a->secondTarget[1], -262144);
    EXPECT_EQ(a->axis, 3072);
    EXPECT_EQ(a->state, 3);
    EXPECT_EQ(a->timer, 70000);
    EXPECT_EQ(a->distance, -5);
}

TEST_F(RuinsStateTest, TheLakeKeepsItsTurtlesAndAMissingOneLeavesItsRecord)
{
    Enter(6);
    GameObject* turtles[3] = { Turtle("TURTLE1", 2048, 512, 4096), Turtle("TURTLE2", 8192, 0, 4096),
                               Turtle("TURTLE4", 16384, 1024, 4096) };
    // Record 2 belongs to TURTLE3, which is not on the map. The fill shows whether storing touches
    // it.
    std::memset(gRuinsState.turtles[2], 0x5A, 24);
    rui_StoreMapState();
    for (int i = 0; i < 24; i++) EXPECT_EQ(gRuinsState.turtles[2][i], 0x5A) << i;
    EXPECT_EQ(byt_Get32(gRuinsState.turtles[3]), 32u | 2u << 10 | 8u << 20);

    for (GameObject* t : turtles) t->pos[0] = t->pos[1] = t->pos[2] = 0;
    // No record belongs to this name, so it must keep its place. An x of 1 would come back as 0
    // from a record.
    GameObject* stray = Turtle("TURTLE9", 1, 2, 3);
    Enter(6);
    EXPECT_EQ(turtles[0]->pos[0], 2048);
    EXPECT_EQ(turtles[1]->pos[0], 8192);
    EXPECT_EQ(turtles[2]->pos[1], 1024);
    EXPECT_EQ(stray->pos[0], 1);

    // A record of zeros counts as not kept; restoring it would move the turtle to the origin. 777
    // is no multiple of 512, so a trip through a record would show as well.
    std::memset(gRuinsState.turtles, 0, sizeof gRuinsState.turtles);
    turtles[0]->pos[0] = 777;
    Enter(6);
    EXPECT_EQ(turtles[0]->pos[0], 777) << "turtles never kept stay where they were placed";
}

TEST_F(RuinsStateTest, TheLakeForgetsAThrownFishWhenItsEventRuns)
{
    Enter(6);
    gRuinsState.fishPos[0] = 40960, gRuinsState.fishPos[1] = 1024, gRuinsState.fishPos[2] = 51200;
    // 1440 ticks at 16 a frame last 90 frames: after 89 there are 16 left, and the next update
    // runs the event.
    rui_AddTimedEventTicks(1, 1440, 0);
    for (int f = 0; f < 89; f++) rui_Update();
    EXPECT_EQ(gRuinsState.fishPos[0], 40960);
    rui_Update();
    for (i32 c : gRuinsState.fishPos) EXPECT_EQ(c, 0);
}

TEST_F(RuinsStateTest, TheIslandKeepsWhichFiresBurn)
{
    Enter(11);
    GameObject* fire2 = obj_Create(okd_LOGIC);
    fire2->name = "FIRE2";
    fire2->typeMask |= otm_TORCH;
    // State 0 is a burning fire. FIRE2 takes bit 1, so the stored value is 2, and bit 0 stays
    // clear without a FIRE1.
    fire2->area.torch.state = 0;
    rui_StoreMapState();
    EXPECT_EQ(gRuinsState.fires, 2);
    gMapNumber = 3;
    // FIRE2 still burns, so a store that ignored the map number would write 2 over this 3.
    gRuinsState.fires = 3;
    rui_StoreMapState();
    EXPECT_EQ(gRuinsState.fires, 3) << "other maps keep nothing";
}

}   // namespace
