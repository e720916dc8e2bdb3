// regions/common/events.cpp — the timed events a region keeps in its story block, with the handlers
// its map registers: the same queue for every region that has one.
#include "foundation/units.h"
#include "regions/common/region.h"

// Keeps delayed events in a fixed array, with a separate count of the taken slots that must follow
// each change to a slot. Booking fills a free slot, running counts the ticks down and calls the
// handler listed for the id, and recounting or dropping puts a loaded or saved block in order. The
// id alone tells whether a slot is free, so RGN_EVENT_FREE cannot serve as an event id.
static void FreeSlot(TimedEvent& e)
{
    e.id = RGN_EVENT_FREE, e.ticks = i32(RGN_EVENT_FREE), e.arg = i32(RGN_EVENT_FREE);
}

static bool IsFree(const TimedEvent& e) { return e.id == RGN_EVENT_FREE; }

static void LowerCount(u8* count)
{
    // Below 0 the u8 would wrap to 255, and rgn_BookEvent would then refuse every booking.
    if (*count) (*count)--;
}

void rgn_FreeEvents(TimedEvent* slots, u8* count)
{
    for (int i = 0; i < RGN_EVENT_SLOTS; i++) FreeSlot(slots[i]);
    *count = 0;
}

void rgn_RecountEvents(TimedEvent* slots, u8* count)
{
    int n = 0;
    for (int i = 0; i < RGN_EVENT_SLOTS; i++) {
        if (IsFree(slots[i]))
            FreeSlot(slots[i]);
        else
            n++;
    }
    *count = u8(n);
}

void rgn_DropMapEvents(TimedEvent* slots, u8* count)
{
    for (int i = 0; i < RGN_EVENT_SLOTS; i++) {
        TimedEvent& e = slots[i];
        // Id 0 and ids from 256 up stay booked.
        if (IsFree(e) || e.id < 1 || e.id > 255) continue;
        FreeSlot(e);
        LowerCount(count);
    }
}

void rgn_BookEvent(TimedEvent* slots, u8* count, u32 id, i32 ticks, i32 arg)
{
    if (*count >= RGN_EVENT_SLOTS) return;
    for (int i = 0; i < RGN_EVENT_SLOTS; i++) {
        if (!IsFree(slots[i])) continue;
        slots[i] = { id, ticks, arg };
        (*count)++;
        return;
    }
}

void rgn_AddEventHandler(RegionEventHandler* handlers, int* count, u32 id, void (*routine)(int))
{
    if (*count >= RGN_EVENT_HANDLERS) return;
    handlers[(*count)++] = { id, routine };
}

static void (*FindRoutine(const RegionEventHandler* handlers, int n, u32 id))(int)
{
    // If an id is listed twice, the handler added first wins.
    for (int i = 0; i < n; i++)
        if (handlers[i].id == id) return handlers[i].routine;
    return nullptr;
}

void rgn_RunEvents(TimedEvent* slots, u8* count, const RegionEventHandler* handlers, int handlerCount)
{
    // An event booked by a routine into a later slot is still visited in this pass and loses this
    // frame's ticks; one in an earlier slot waits for the next call.
    for (int i = 0; i < RGN_EVENT_SLOTS; i++) {
        TimedEvent& e = slots[i];
        if (IsFree(e)) continue;
        void (*routine)(int) = FindRoutine(handlers, handlerCount, e.id);
        if (!routine) {
            FreeSlot(e);
            LowerCount(count);
            continue;
        }
        // At 8 ticks a frame, an event booked with 20 runs on the third pass: 12, 4, -4.
        e.ticks -= frm_Ticks();
        if (e.ticks > 0) continue;
        // Copied out because FreeSlot overwrites it.
        const i32 arg = e.arg;
        // Freed first, so a routine that books again finds this slot too.
        FreeSlot(e);
        LowerCount(count);
        routine(arg);
    }
}
