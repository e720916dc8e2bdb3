// Placeholders of the hud module (not built yet): each does the least a caller needs.
#include "ui/hud.h"

#include "shell/app.h"
#include "world/camera.h"

u32 gHudVisible = 1;
u32 gCutSceneBars;

void hud_Init() { cam_SetViewport(0, 0, gScreenWidth, gScreenHeight); }
void hud_MeasureFlask(Sprite*, u16[]) {}
Prim* hud_AddSprite(Sprite*, i16, i16, int) { return nullptr; }
void hud_Draw() {}
