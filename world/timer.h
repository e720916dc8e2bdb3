// world/timer.h — delayed calls: a routine runs once after a delay of game time.
#pragma once

#include "foundation/types.h"

constexpr int TIMER_SLOTS = 16;

struct DelayedCall {
    void (*routine)(int);   // null: slot free
    int ticks;              // 480 ticks are one second of game time
    int arg;
    int started;   // a call added in frame n counts from frame n + 1
};

extern DelayedCall gDelayedCalls[TIMER_SLOTS];
extern int gDelayedCallsRunning;   // 1 when a call counted in the last pass; quick saving waits for 0

void tim_Init();
// The slot taken, or TIMER_SLOTS when all are taken and the call is dropped.
int tim_Add(void (*routine)(int), int ms, int arg);
void tim_Update();
