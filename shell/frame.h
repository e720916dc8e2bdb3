// shell/frame.h — frame present, frame timing and screenshots.
#pragma once

#include "foundation/types.h"
#include "foundation/units.h"

constexpr int FRAME_HISTORY = 16;
constexpr i32 FRAME_STEP_MIN = 512;
constexpr i32 FRAME_STEP_MAX = 8192;

// The frame clock: the performance counter when there is one, else timeGetTime.
struct FrameTimer {
    int usePerfCounter;
    i64 frequency;                // counts per second of the performance counter
    i64 previous;                 // the last reading
    i32 raw;                      // the last raw step, before the clamp
    i32 history[FRAME_HISTORY];   // clamped raw steps
    int writeIndex;               // 0..15
    i32 lastSleep;                // ms slept by the last measurement
};

extern u32 gScreenshotNumber;
extern FrameTimer gFrameTimer;

void app_PresentFrame();
void app_MeasureFrame();
void app_InitFrameTimer();
void app_ResetFrameTimer();
int app_GetRefreshRate();
void app_WaitVerticalBlank(u32 flags);
void app_SaveRecordShot(const char* prefix);
// Steps 2 to 6 of the measurement for an elapsed time in whole milliseconds: the raw step, the
// sleep of a short frame, the history and gFrameStep. Returns the milliseconds slept.
int app_StepFrameTimer(i64 elapsedMs);
