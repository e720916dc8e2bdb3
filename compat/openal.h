// compat/openal.h — what the sound stand-ins (DirectSound, the sound library, the movie library)
// share: one OpenAL Soft device and context, and the sound clock that moves their play cursors
// (the wall clock, or a clock that tests step).
#pragma once

#include <cstdint>

// Opens the shared device on first use (reference counted); 1 while a context is current.
int oal_Acquire();
void oal_Release();
int oal_HasContext();
// 1 when the open device (or, with none open, the library) offers EFX.
int oal_HasEfx();
// Turns the device's HRTF mixing on or off (a no-op without the extension).
void oal_SetHrtf(int on);

// Tests: the next device opened is OpenAL Soft's loopback device (44,100 Hz, 16-bit stereo),
// rendered only by oal_RenderLoopback; 0 returns to the default device.
void oal_UseLoopback(int on);
// Renders frames of interleaved stereo into out; 0 without a loopback device.
int oal_RenderLoopback(std::int16_t* out, int frames);

// Microseconds of the sound clock.
std::uint64_t oal_Now();
// With the stepped clock, time moves only by oal_StepClock.
void oal_UseSteppedClock(int stepped);
void oal_StepClock(std::uint64_t microseconds);
int oal_SteppedClock();
