// ui/font.h — fonts, the Asian glyph cache and text drawing.
#pragma once

#include "foundation/types.h"

struct Font;

constexpr int GLYPH_CACHE_SLOTS = 256;

void dlg_SetFontBank(u32* block);
void dlg_SetQuestFontBank(u32* block);
void dlg_SetLsmFontBank(u32* block);
Font* dlg_FindFont(const char* name);
int app_CacheGlyph(u16 code);
int app_GetGlyphWidth(char ch);
int dlg_DrawText(Font* font, const char16_t* text, int x, int y, int bucket, int r, int g, int b, int shadow,
                 u32 flags);
