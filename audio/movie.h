// audio/movie.h — movie playback.
#pragma once

#include "foundation/types.h"

// Two layers: the mov_ calls know movies by name, while the bink_ calls play a path on a given
// surface, using pump and skip routines that stay set until replaced.
struct IDirectDrawSurface;
struct IDirectSound;

constexpr int MOVIE_NAMES = 15;
constexpr int MOVIE_CD_PATH_SIZE = 256;   // up to 255 characters
constexpr int MOVIE_REQUEST_SIZE = 40;    // up to 39 characters

extern const char* const gMovieNames[MOVIE_NAMES + 1];   // ended by a null

void mov_SetCdPath(const char* dir);
int mov_GetHighestSeen();
void mov_SetHighestSeen(int index);
// Returns only when the movie is over; frames before skipFromFrame cannot be skipped.
int mov_Play(const char* name, u32 skipFromFrame);
void mov_Request(const char* name, u32 skipFromFrame);
void mov_PlayRequested();
i16 mov_PollSkip();
void mov_Close();

void bink_SetPumpCallback(int (*routine)());
void bink_SetSkipCallback(i16 (*routine)());
void bink_SetVolume(int volume);
u32 bink_PlayFile(const char* path, u32 skipFromFrame, IDirectDrawSurface* surface, IDirectSound* directSound,
                  int windowed);
void bink_ClearScreen();
