// Placeholders of the volcano module (not built yet): each does the least a caller needs.
#include "regions/volcano/volcano.h"

void vlc_RunWyrmBreakthrough(int) {}
void vlc_RunSaveHint(int) {}
GameObject* vlc_CreateWyrm2(int, const i32*, const char*, int, const char*) { return nullptr; }
