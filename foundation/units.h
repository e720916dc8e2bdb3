// foundation/units.h — the game's units: 4096-step angles, 12-bit fixed point, the frame step
// (4096 = one frame at 30 Hz, 480 ticks a second), dice and clamps. Every module calls these by
// name; the frame step is written by the shell's frame timer and read here.
#pragma once

#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/types.h"

// The step of this frame in 1/122,880 s: 4096 = one frame at 30 Hz; always 512..8192.
extern i32 gFrameStep;

// Sine and cosine from the table (rounded; mth_Cos is the truncated computed one).
inline i32 ang_Sin(i32 angle) { return gSinCosTable[angle & 4095].sin; }
inline i32 ang_Cos(i32 angle) { return gSinCosTable[angle & 4095].cos; }
inline const SinCos& ang_SinCos(i32 angle) { return gSinCosTable[angle & 4095]; }

// An amount per 30 Hz frame at this frame's step.
inline i32 frm_Scale(i32 perFrame) { return (i32)(((i64)perFrame * gFrameStep) >> 12); }
// The same rounded toward zero, where a small negative rate must come to nothing.
inline i32 frm_ScaleToZero(i32 perFrame) { return (i32)((i64)perFrame * gFrameStep / 4096); }
// The ticks (480 a second) this frame lasts: 16 at 30 Hz.
inline i32 frm_Ticks() { return gFrameStep / 256; }

// A random number scaled onto range, floored: 0..range-1 for a positive range, range..0 for a negative.
inline i32 mth_RandScale(i32 range) { return (mth_Rand() * range) >> 15; }
// A random number 0..range-1; 0 when range is not positive.
inline i32 mth_RandBelow(i32 range) { return range > 0 ? (mth_Rand() * range) >> 15 : 0; }

inline i16 mth_ClampS16(i64 v) { return i16(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }
// Symmetric: -32767..32767, so the result can be negated.
inline i16 mth_ClampS16Sym(i64 v) { return i16(v < -32767 ? -32767 : v > 32767 ? 32767 : v); }
inline u16 mth_ClampU16(i64 v) { return u16(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }

inline i64 mth_Abs64(i64 v) { return v < 0 ? -v : v; }
