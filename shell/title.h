// shell/title.h — the title screen, the start menu and the credits.
#pragma once

#include "foundation/types.h"

struct Sprite;
struct Prim;
struct SpriteFont;

void title_LoadLevel();
const char16_t* title_MenuText(int kind, int index);
void title_MenuSelect(int item);
void title_Update();
Prim* title_DrawSprite(Sprite* sprite, int x, int y, int depth);
void title_DrawText(SpriteFont* font, const char* text, int x, int y, int depth, int r, int g, int b, int widthScale,
                    int heightScale, int spacingScale);
