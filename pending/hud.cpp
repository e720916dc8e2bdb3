// Placeholders of the hud module (not built yet): each does the least a caller needs.
#include "ui/hud.h"

u32 gHudVisible = 1;
u32 gCutSceneBars;

void hud_Init() {}
void hud_MeasureFlask(Sprite*, u16[]) {}
Prim* hud_AddSprite(Sprite*, i16, i16, int) { return nullptr; }
void hud_Draw() {}
