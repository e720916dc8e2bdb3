// Placeholders of the volcano module (not built yet): each does the least a caller needs.
#include "regions/volcano/volcano.h"

void vlc_RunWyrmBreakthrough(int) {}
void vlc_RunSaveHint(int) {}
