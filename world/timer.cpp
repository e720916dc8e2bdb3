// Delayed calls: sixteen slots counted down in ticks of 1/480 s while the game is not paused.
#include "world/timer.h"

#include <climits>

#include "shell/frame.h"
#include "shell/modes.h"

DelayedCall gDelayedCalls[TIMER_SLOTS];
int gDelayedCallsRunning;

void tim_Init()
{
    for (DelayedCall& c : gDelayedCalls) c = {};
}

int tim_Add(void (*routine)(int), int ms, int arg)
{
    if (!routine) return TIMER_SLOTS;
    for (int i = 0; i < TIMER_SLOTS; i++) {
        DelayedCall& c = gDelayedCalls[i];
        if (c.routine) continue;
        i64 ticks = i64(ms) * 480 / 1000;   // very long delays are held at the largest count
        c = { .routine = routine, .ticks = int(ticks > INT_MAX ? INT_MAX : ticks), .arg = arg, .started = 0 };
        return i;
    }
    return TIMER_SLOTS;
}

void tim_Update()
{
    if (gPauseWord) return;
    int step = int((i64(gFrameStep) * 16) >> 12);
    int running = 0;
    for (DelayedCall& c : gDelayedCalls) {
        if (!c.routine) continue;
        if (c.started) {
            running = 1;
            c.ticks = c.ticks < INT_MIN + step ? INT_MIN : c.ticks - step;
            if (c.ticks <= 0) {
                void (*routine)(int) = c.routine;
                routine(c.arg);
                c = {};   // freed only after the routine ran: a call it re-arms takes another slot
                continue;
            }
        }
        c.started = 1;
    }
    // Calls added by routines during the pass start counting in the next pass whichever slot they
    // took, so a step that re-arms itself keeps its period.
    for (DelayedCall& c : gDelayedCalls)
        if (c.routine) c.started = 1;
    gDelayedCallsRunning = running;
}
