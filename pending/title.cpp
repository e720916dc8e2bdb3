// Placeholders of the title module (not built yet): each does the least a caller needs.
#include "shell/title.h"

void title_LoadLevel() {}
const char16_t* title_MenuText(int, int) { return nullptr; }
void title_MenuSelect(int) {}
void title_Update() {}
Prim* title_DrawSprite(Sprite*, int, int, int) { return nullptr; }
void title_DrawText(SpriteFont*, const char*, int, int, int, int, int, int, int, int, int) {}
