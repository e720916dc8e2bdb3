// ui/hud.h — the HUD: flasks, coins, compass, radar and the cut-scene bars.
#pragma once

#include "foundation/types.h"

struct Sprite;
struct Prim;

extern u32 gHudVisible;   // cleared by cam_BeginCutScene, set by cam_EndCutScene
extern u32 gCutSceneBars;

void hud_Init();
void hud_MeasureFlask(Sprite* flask, u16 profile[]);
Prim* hud_AddSprite(Sprite* s, i16 x, i16 y, int bucket);
void hud_Draw();
