// Placeholders of the timer module (not built yet): each does the least a caller needs.
#include "world/timer.h"

DelayedCall gDelayedCalls[TIMER_SLOTS] = {};
int gDelayedCallsRunning;

void tim_Init() {}
void tim_Add(void (*)(int), int, int) {}
void tim_Update() {}
