// Placeholders of movie playback (not built yet).
#include "audio/movie.h"

// Remembers one index through a plain get and set pair, while the playback calls return at once
// with 0 or nothing.
static int sHighestSeen;

int mov_GetHighestSeen() { return sHighestSeen; }
// Overwrites without comparing: 3 stored after 5 reads back as 3.
void mov_SetHighestSeen(int index) { sHighestSeen = index; }

void mov_SetCdPath(const char*) {}
int mov_Play(const char*, u32) { return 0; }
void mov_Request(const char*, u32) {}
void mov_PlayRequested() {}
i16 mov_PollSkip() { return 0; }
void mov_Close() {}
void bink_SetPumpCallback(int (*)()) {}
void bink_SetSkipCallback(i16 (*)()) {}
void bink_SetVolume(int) {}
u32 bink_PlayFile(const char*, u32, IDirectDrawSurface*, IDirectSound*, int) { return 0; }
void bink_ClearScreen() {}
