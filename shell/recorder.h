// shell/recorder.h — the input recorder: every frame's input word, stored and fed back.
#pragma once

#include "foundation/types.h"

constexpr int REC_MAX_WORDS = 18000;   // 10 minutes at 30 frames per second
constexpr i32 REC_FRAME_STEP = 4096;   // one 30 Hz frame, fixed while recording or replaying

// gRecState
constexpr u32 rst_IDLE = 0;
constexpr u32 rst_RECORDING = 1;
constexpr u32 rst_REPLAYING = 2;

// gRecFlags: while replaying, one screenshot per frame and stop at the end instead of looping.
constexpr u32 rfl_SHOTS_AND_STOP = 1;

extern u32 gRecBuffer[REC_MAX_WORDS];
extern u32 gRecCount;      // valid words
extern u32 gRecPosition;   // next word to record or replay
extern u32 gRecState;
extern u32 gRecFlags;

void rec_Load();
void rec_Save();
int rec_Stop();
void rec_StartRecording();
void rec_StartReplay();
void rec_SetFlags(u32 flags);
u32 rec_Step(u32 input);
