// compat/bink.h — our stand-in for the movie library's Bink calls, over FFmpeg: a movie is a plain
// Matroska or Bink file (found by its content, whatever its name; anything else is refused with a
// line on standard error), frames numbered from 1,
// paced by the sound clock of compat/openal.h, copied into 16- or 32-bit surfaces, its sound played
// through OpenAL.
#pragma once

#include <cstdint>

#include "compat/win32.h"

struct BinkPlayer;   // the decoder behind a movie

struct BINK {
    std::uint32_t Width;
    std::uint32_t Height;
    std::uint32_t Frames;     // counted where the file does not say
    std::uint32_t FrameNum;   // the current frame, 1-based
    BinkPlayer* player;
};
using HBINK = BINK*;

// Surface types (BinkDDSurfaceType, BinkCopyToBuffer); -1 for a surface it cannot write.
constexpr std::int32_t BINKSURFACE32 = 3;    // X8R8G8B8
constexpr std::int32_t BINKSURFACE555 = 9;   // X1R5G5B5
constexpr std::int32_t BINKSURFACE565 = 10;

struct BinkSoundSystem;
using BINKSNDSYSOPEN = BinkSoundSystem* (*)(void* param);

std::int32_t BinkDDSurfaceType(void* surface);   // an IDirectDrawSurface
// Movies opened from now on play their sound through the system open() gives for param.
std::int32_t BinkSetSoundSystem(BINKSNDSYSOPEN open, void* param);
BinkSoundSystem* BinkOpenDirectSound(void* directSound);
HBINK BinkOpen(const char* name, std::uint32_t flags);   // null: missing, refused, unreadable or undecodable
void BinkClose(HBINK movie);
void BinkSetVolume(HBINK movie, std::int32_t volume);   // 32768 = as recorded
// Non-zero while it is not yet time for the current frame.
std::int32_t BinkWait(HBINK movie);
std::int32_t BinkDoFrame(HBINK movie);   // decodes the current frame
void BinkNextFrame(HBINK movie);
// Copies the decoded frame to (x, y) of a buffer of destHeight rows of pitch bytes, converted to the
// surface type, cut to the buffer (x and y are taken as signed: a movie larger than its area starts
// to the left of or above the buffer).
std::int32_t BinkCopyToBuffer(HBINK movie, void* dest, std::int32_t pitch, std::uint32_t destHeight, std::uint32_t x,
                              std::uint32_t y, std::uint32_t flags);

// Tests: what the movie's sound source was given (gain; 0 without sound or device).
float bk_SoundGainForTest(HBINK movie);
