// Placeholders of the fonts (not built yet).
#include "ui/font.h"

void dlg_SetFontBank(u32*) {}

void dlg_SetQuestFontBank(u32*) {}
void dlg_SetLsmFontBank(u32*) {}
Font* dlg_FindFont(const char*) { return nullptr; }
int app_CacheGlyph(u16) { return 0; }
int app_GetGlyphWidth(char) { return 0; }
int dlg_DrawText(Font*, const char16_t*, int, int, int, int, int, int, int, u32) { return 0; }
