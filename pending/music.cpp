// Placeholders of the music module (not built yet): each does the least a caller needs.
#include "audio/music.h"

void mus_Play(const char*) {}
void mus_Stop() {}
