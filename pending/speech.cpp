// Placeholders of the speech module (not built yet): each does the least a caller needs.
#include "audio/speech.h"

void spc_Play(const char*) {}
void spc_Stop() {}
