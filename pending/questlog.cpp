// Placeholders of the questlog module (not built yet): each does the least a caller needs.
#include "ui/questlog.h"

void quest_Init() {}
void quest_Clear() {}
void quest_Add(const char*) {}
void quest_AddDone(const char*) {}
void quest_Remove(const char*) {}
void quest_Draw() {}
Prim* quest_AddSprite(Sprite*, int, int, int, int) { return nullptr; }
