// ui/font.h — fonts, the glyph cache and text drawing.
#pragma once

#include "foundation/types.h"

constexpr int GLYPH_CACHE_SLOTS = 256;
constexpr int FONT_BANK_MAIN = 4;
constexpr int FONT_BANK_MENU = 2;   // the load/save-menu and the quest banks
constexpr int FONT_HEADER = 304;    // the fixed part of a record, up to the glyph arrays

// A named text style inside a font bank (texture-set or sprite-bank tail). The five address
// slots hold, once the bank is indexed, offsets from the record's start: the character map and
// the per-glyph arrays u, v, width, height and a fifth one.
struct [[gnu::packed]] Font {
    char name[16];
    u8 pageColumn;
    u8 pageRow8;
    u8 clutRow;
    u8 lineHeight;
    u16 glyphCount;
    u16 unused;
    u32 charMap;
    u32 arrays[5];
    u8 map[256];
};
static_assert(sizeof(Font) == FONT_HEADER);

inline const u8* fnt_CharMap(const Font* f) { return reinterpret_cast<const u8*>(f) + f->charMap; }
inline const u8* fnt_Array(const Font* f, int k) { return reinterpret_cast<const u8*>(f) + f->arrays[k]; }

// dlg_DrawText flags.
constexpr u32 txf_RIGHT = 0x1;
constexpr u32 txf_CENTRE = 0x2;
constexpr u32 txf_SEMI = 0x4;
constexpr u32 txf_OUTLINE = 0x8;    // without a shadow: condensed spacing
constexpr u32 txf_SHIFTED = 0x10;   // the result loses each line's alignment shift
constexpr int TXF_BLEND_SHIFT = 16;

void dlg_SetFontBank(u32* block);
void dlg_SetQuestFontBank(u32* block);
void dlg_SetLsmFontBank(u32* block);
Font* dlg_FindFont(const char* name);
int app_CacheGlyph(u16 code);
int app_GetGlyphWidth(char ch);
int dlg_DrawText(Font* font, const char16_t* text, int x, int y, int bucket, int r, int g, int b, int shadow,
                 u32 flags);
