// regions/ruins/state.cpp — the ruins' story block, its start values, its five-slot timed-event
// queue with the handlers each map registers, the save hints' answer and the map state it keeps
// itself (the turtles of the lake, the island's fires).
#include <cstring>

#include "foundation/bytes.h"
#include "foundation/units.h"
#include "regions/common/region.h"
#include "regions/ruins/ruins.h"
#include "shell/modes.h"
#include "world/object.h"
#include "world/verbs.h"

// Owns the ruins' story block and runs the region's step. The block is handed out whole by address
// and length, so whatever must last is kept in it, booked events and packed turtle records
// included. Handlers are function pointers and stay outside it; each map registers them again on
// arrival. rui_Update watches the save menu, runs the map rules and then ticks the events, so an
// event booked by the rules already loses that step's ticks.
RuinsState gRuinsState;
RuinsEventHandler gRuinsEventHandlers[RUINS_EVENT_HANDLERS];
int gRuinsEventHandlerCount;
// Set when a save hint opens the menu; WatchTheSaveMenu clears it after forbidding saves again.
u8 gRuinsSavePending;

// The position in this list is the argument that rui_CloseLever takes.
const char* const kRuinsLevers[6] = { "LEVER1A", "LEVER1B", "LEVER2A", "LEVER2B", "LEVER3A", "LEVER3B" };

// Quarter turns, in the order of the symbol names that EnterGeneratorValley uses.
static const u8 kStartSymbols[6] = { 2, 1, 1, 0, 2, 2 };
constexpr i32 LIFE_POOL_FULL = 614400;   // 150 hit points

void rui_GetStateBlock(void** block, u32* length)
{
    *block = &gRuinsState;
    *length = sizeof gRuinsState;
}

void rui_ResetState()
{
    RuinsState& s = gRuinsState;
    std::memset(&s, 0, sizeof s);
    s.lifePool.level = s.lifePool.capacity = LIFE_POOL_FULL;
    s.lifePool.ready = 1;
    std::memcpy(s.symbols, kStartSymbols, sizeof s.symbols);
    s.platePathRun = 255;
    // Both fires burn at the start, one bit each.
    s.fires = 3;
    std::memset(gRuinsEventHandlers, 0, sizeof gRuinsEventHandlers);
    gRuinsEventHandlerCount = 0;
}

// --- the timed-event queue -------------------------------------------------------------------

static void LowerCount()
{
    // Without the test a count of 0 would wrap to 255, and no event could be booked any more.
    if (gRuinsState.eventCount) gRuinsState.eventCount--;
}

void rui_AddTimedEventTicks(u32 eventId, i32 ticks, u32 argument)
{
    RuinsState& s = gRuinsState;
    // An event that finds the queue full is dropped without a word to the caller.
    if (s.eventCount >= RUINS_EVENT_SLOTS) return;
    for (RuinsTimedEvent& e : s.events) {
        // An id of 0 marks a free slot, so event numbers have to start at 1.
        if (e.eventId) continue;
        e = { eventId, ticks, argument };
        s.eventCount++;
        return;
    }
}

void rui_AddTimedEvent(u32 eventId, int ms, u32 argument)
{
    // There are 480 ticks to a second, so 500 ms become 240. The product is made in 64 bits
    // because it would overflow an i32 beyond about 4.4 million ms.
    rui_AddTimedEventTicks(eventId, i32(i64(ms) * 480 / 1000), argument);
}

void rui_AddEventHandler(u32 eventId, void (*routine)(int))
{
    if (gRuinsEventHandlerCount >= RUINS_EVENT_HANDLERS) return;
    gRuinsEventHandlers[gRuinsEventHandlerCount++] = { eventId, routine };
}

static void (*FindEventRoutine(u32 eventId))(int)
{
    // If a number is registered twice, the first routine wins.
    for (int i = 0; i < gRuinsEventHandlerCount; i++)
        if (gRuinsEventHandlers[i].eventId == eventId) return gRuinsEventHandlers[i].routine;
    return nullptr;
}

static void TickEvents()
{
    for (RuinsTimedEvent& e : gRuinsState.events) {
        if (!e.eventId) continue;
        void (*routine)(int) = FindEventRoutine(e.eventId);
        if (!routine) {
            e = {};
            LowerCount();
            continue;
        }
        e.ticksLeft -= frm_Ticks();
        if (e.ticksLeft > 0) continue;
        const u32 argument = e.argument;
        // The slot is freed before the routine runs, so a routine can book itself again even when
        // the queue was full. If the new event lands in a later slot, this same pass already ticks
        // it.
        e = {};
        LowerCount();
        routine(int(argument));
    }
}

// A loaded block: the count is what the slots hold, so a damaged count can neither wrap nor
// book past them.
void rui_RecountEvents()
{
    int n = 0;
    for (const RuinsTimedEvent& e : gRuinsState.events) n += e.eventId != 0;
    gRuinsState.eventCount = u8(n);
}

void rui_CloseLever(int lever)
{
    // The argument may come out of a saved event, so it is checked before it is used as an index.
    if (lever >= 0 && lever < 6) obj_CloseAllByName(kRuinsLevers[lever]);
}

// --- save hints --------------------------------------------------------------------------------

static void OpenSaveMenu()
{
    gThumbnailCountdown = THUMBNAIL_COUNTDOWN;
    gGameMode = mode_LOADSAVE | mode_PLAY;
    gRuinsSavePending = 1;
}

void rui_AnswerSaveHint(int answer)
{
    // 5 and 1 open the save menu with saving allowed, -5 and -1 forbid it; 1 and -1 also ask the
    // boulder to wake. Other answers change nothing.
    switch (answer) {
    case 5:
        OpenSaveMenu();
        app_SetSaveAllowed(1);
        break;
    case 1:
        OpenSaveMenu();
        gBoulderWakeRequest = 1;
        app_SetSaveAllowed(0);
        app_SetSaveAllowed(1);
        break;
    case -5: app_SetSaveAllowed(0); break;
    case -1:
        app_SetSaveAllowed(0);
        gBoulderWakeRequest = 1;
        break;
    default: break;
    }
}

// Once the menu a save hint opened has closed, the crystal room and the boulder's hall forbid
// saving again for the fight.
static void WatchTheSaveMenu()
{
    if (!gRuinsSavePending || (gGameMode & mode_LOADSAVE)) return;
    if (gMapNumber != 1 && gMapNumber != 2) return;
    app_SetSaveAllowed(0);
    gRuinsSavePending = 0;
}

void rui_Update()
{
    WatchTheSaveMenu();
    rui_RunMapRules();
    TickEvents();
}

// --- the map state kept here -------------------------------------------------------------------

TurtleArea* rui_Turtle(GameObject* shell)
{
    static_assert(sizeof(TurtleArea) <= sizeof shell->area.raw);
    return shell ? reinterpret_cast<TurtleArea*>(shell->area.raw) : nullptr;
}

// 10 bits a coordinate in units of 512, each rounded down.
static u32 PackPoint(const i32 p[3])
{
    u32 word = 0;
    // x takes bits 0 to 9, y 10 to 19 and z 20 to 29. An x of 5000 is stored as 9 and comes back
    // as 4608.
    for (int k = 0; k < 3; k++) word |= (u32(p[k] >> 9) & 1023) << (10 * k);
    return word;
}

// x and z unsigned, y signed.
static void UnpackPoint(u32 word, i32 p[3])
{
    for (int k = 0; k < 3; k++) p[k] = i32((word >> (10 * k)) & 1023) * 512;
    // A y of -600 is stored as 1022 and unpacks to 523264; the top bit is set, so 524288 comes off
    // and -1024 remains. A negative x or z would come back as a large positive value.
    if (p[1] & 0x40000) p[1] -= 0x80000;
}

void rui_SaveTurtle(const char* name, u8 record[TURTLE_RECORD_SIZE])
{
    GameObject* shell = obj_FindByName(name, 0);
    if (!shell) return;
    const TurtleArea* t = rui_Turtle(shell);
    byt_Put32(record + 0, PackPoint(shell->pos));
    byt_Put32(record + 4, PackPoint(t->target));
    byt_Put32(record + 8, PackPoint(t->secondTarget));
    // axis has the low half and state the high one. On reading, state regains its sign but axis
    // does not, so axis must lie within 0 to 65535.
    byt_Put32(record + 12, u32(u16(t->axis)) | u32(u16(t->state)) << 16);
    byt_Put32(record + 16, u32(t->timer));
    byt_Put32(record + 20, u32(i32(t->distance)));
}

void rui_RestoreTurtle(const char* name, const u8 record[TURTLE_RECORD_SIZE])
{
    GameObject* shell = obj_FindByName(name, 0);
    if (!shell) return;
    TurtleArea* t = rui_Turtle(shell);
    UnpackPoint(byt_Get32(record + 0), shell->pos);
    UnpackPoint(byt_Get32(record + 4), t->target);
    UnpackPoint(byt_Get32(record + 8), t->secondTarget);
    const u32 word3 = byt_Get32(record + 12);
    t->axis = i32(word3 & 0xFFFF);
    t->state = i16(word3 >> 16);
    t->timer = i32(byt_Get32(record + 16));
    t->distance = i16(byt_Get32(record + 20));
}

static const char* const kTurtles[RUINS_TURTLES] = { "TURTLE1", "TURTLE2", "TURTLE3", "TURTLE4" };

void rui_StoreMapState()
{
    RuinsState& s = gRuinsState;
    if (gMapNumber == 6) {
        for (int i = 0; i < RUINS_TURTLES; i++) rui_SaveTurtle(kTurtles[i], s.turtles[i]);
    } else if (gMapNumber == 11) {
        // The objects are asked directly, so this has to run while the island is still loaded.
        s.fires = u8(2 * (obj_IsTorchLitByName("FIRE2") ? 1 : 0) + (obj_IsTorchLitByName("FIRE1") ? 1 : 0));
    }
}

void rui_RestoreTurtles()
{
    // A first word of 0 means that no turtles have been stored since the reset, and they stay
    // where the map put them.
    if (byt_Get32(gRuinsState.turtles[0]) == 0) return;
    for (int i = 0; i < RUINS_TURTLES; i++) rui_RestoreTurtle(kTurtles[i], gRuinsState.turtles[i]);
}
