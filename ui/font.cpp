// ui/font.cpp — the three font banks, the glyph cache of the glyph page and the string drawer.
#include "ui/font.h"

#include <cstring>

#include "render/anim.h"
#include "render/prim.h"
#include "render/texture.h"
#include "shell/app.h"
#include "shell/modes.h"

namespace {

// Indexes font records inside loaded blocks, finds fonts by name and draws 16-bit strings as
// sprites cut from a shared glyph page. A bank must be indexed before dlg_FindFont can find its
// fonts. For each visible character dlg_DrawText asks the glyph cache for a cell, which expands
// the glyph into the page when needed and flags changed pixels. Sprites are appended at
// gPrimWrite, so one line's glyphs lie next to each other and can be moved and shadowed
// afterwards.
struct FontBank {
    Font* fonts[FONT_BANK_MAIN];
    int count;
};

// These hold pointers into the loaded blocks, not copies, so a block must outlive the use of its
// bank.
FontBank sMainBank, sLsmBank, sQuestBank;

// Written on every hit or fill. When the cache is full, the slot with the lowest age is replaced.
constexpr u16 GLYPH_AGE = 2;

// A bank stops at its maximum count and at the end of the block that holds it.
void IndexBank(FontBank& bank, int max, u32* block, const u8* end, bool menu)
{
    // Cleared first, so a null or too short block leaves an empty bank instead of stale pointers.
    bank.count = 0;
    u8* p = reinterpret_cast<u8*>(block);
    if (!p || !end || end - p < 4) return;
    u32 n;
    std::memcpy(&n, p, 4);
    p += 4;
    for (u32 i = 0; i < n && bank.count < max; i++) {
        // The rounded step below can carry p past the end, so that is tested before the size left
        // is computed.
        if (p > end || end - p < FONT_HEADER) return;
        Font* f = reinterpret_cast<Font*>(p);
        u32 g = f->glyphCount;
        // The header and all five glyph arrays must fit, or indexing stops with the fonts found so
        // far.
        if (u64(FONT_HEADER) + 5 * u64(g) > u64(end - p)) return;
        // The offset of the map field within Font.
        f->charMap = 48;
        // The arrays follow the header back to back: with 10 glyphs they start at 304, 314, 324,
        // 334 and 344.
        for (int k = 0; k < 5; k++) f->arrays[k] = u32(FONT_HEADER) + u32(k) * g;
        if (menu) {
            f->clutRow = 3;
            f->lineHeight = 19;
        } else if (g > 10) {
            f->lineHeight = 19;
        }
        bank.fonts[bank.count++] = f;
        // Records are aligned to 4 bytes: 10 glyphs take 304 + 50 = 354, rounded up to 356.
        p += (FONT_HEADER + 5 * g + 3) & ~3u;
    }
}

Font* FindIn(const FontBank& bank, const char* name)
{
    size_t len = std::strlen(name);
    for (int i = 0; i < bank.count; i++) {
        Font* f = bank.fonts[i];
        // A 16-character name has no terminator, hence strnlen. Comparing lengths first keeps a
        // prefix from matching.
        if (strnlen(f->name, sizeof f->name) == len && std::memcmp(f->name, name, len) == 0) return f;
    }
    return nullptr;
}

}   // namespace

void dlg_SetFontBank(u32* block) { IndexBank(sMainBank, FONT_BANK_MAIN, block, anm_TplRamEnd((u8*)block), false); }
void dlg_SetQuestFontBank(u32* block)
{
    IndexBank(sQuestBank, FONT_BANK_MENU, block, anm_MenuTailEnd((u8*)block), true);
}
void dlg_SetLsmFontBank(u32* block) { IndexBank(sLsmBank, FONT_BANK_MENU, block, anm_MenuTailEnd((u8*)block), true); }

Font* dlg_FindFont(const char* name)
{
    if (!name) return nullptr;
    // The main bank wins when several banks hold the same name.
    if (Font* f = FindIn(sMainBank, name)) return f;
    if (Font* f = FindIn(sLsmBank, name)) return f;
    return FindIn(sQuestBank, name);
}

int app_CacheGlyph(u16 code)
{
    AsianFont& f = gAsianFont;
    int slot = -1;
    // Stops at the first empty or matching slot, so the search relies on used slots having no gaps
    // before them.
    for (int s = 0; s < GLYPH_CACHE_SLOTS; s++)
        if (f.cache[s][0] == 0 || f.cache[s][0] == code) {
            slot = s;
            break;
        }
    // Code 0 marks an empty slot, so it cannot count as a hit.
    if (slot >= 0 && code != 0 && f.cache[slot][0] == code) {
        f.cache[slot][1] = GLYPH_AGE;
        return slot;
    }
    if (slot < 0) {
        slot = 0;
        // On equal ages the earliest slot is taken.
        for (int s = 1; s < GLYPH_CACHE_SLOTS; s++)
            if (f.cache[s][1] < f.cache[slot][1]) slot = s;
    }
    f.cache[slot][0] = code;
    f.cache[slot][1] = GLYPH_AGE;
    for (int i = 0; i < f.count; i++) {
        if (f.codes[i] != code) continue;
        // Cells are handed out afresh every frame, so most expansions rewrite the same glyph in
        // the same cell: only a row that really changes makes the page go up again.
        u8* cell = gGlyphPagePixels + (slot / 16) * 16 * 256 + (slot % 16) * 16;
        for (int r = 0; r < 16; r++) {
            u8 row[16];
            // Each source byte expands to 8 pixels, so two bytes make a row and 32 a glyph.
            std::memcpy(row, f.bitExpand[f.glyphs[i][2 * r]], 8);
            std::memcpy(row + 8, f.bitExpand[f.glyphs[i][2 * r + 1]], 8);
            if (std::memcmp(cell + r * 256, row, 16) == 0) continue;
            std::memcpy(cell + r * 256, row, 16);
            f.pageChanged = 1;
        }
        break;
    }
    return slot;
}

int app_GetGlyphWidth(char ch)
{
    if (ch < 0) return 0;   // outside the width table
    return i8(gAsianFont.widths[u8(ch)]);
}

static PrimSprite* NewGlyph(int x, int y, int cell, int w, int r, int g, int b, u8 code, const Font* font, int bucket)
{
    Prim* p = ren_PrimAt(gPrimWrite, sizeof(PrimSprite));
    if (!p) return nullptr;
    auto* s = reinterpret_cast<PrimSprite*>(p);
    *s = PrimSprite{};
    s->p.r = u8(r);
    s->p.g = u8(g);
    s->p.b = u8(b);
    s->p.code = code;
    s->xy = { i16(x), i16(y) };
    // The page has 16 cells per row: cell 35 lies at u = 48, v = 32.
    s->uv = { u8(cell % 16 * 16), u8(cell / 16 * 16) };
    s->clut = u16(font->clutRow * 64);
    s->width = i16(w);
    s->height = 16;
    ren_PushPrim(p, bucket);
    // Advances only after success, so sprites stay contiguous and a failed one leaves no hole.
    gPrimWrite += sizeof(PrimSprite);
    return s;
}

static void NewDrawMode(int bucket, int blend)
{
    Prim* p = ren_PrimAt(gPrimWrite, sizeof(PrimDrawMode));
    if (!p) return;
    auto* m = reinterpret_cast<PrimDrawMode*>(p);
    *m = PrimDrawMode{};
    m->p.code = prm_DRAWMODE;
    m->page = ren_PageWord(int(gGlyphPage), blend);
    ren_PushPrim(p, bucket);
    gPrimWrite += sizeof(PrimDrawMode);
}

int dlg_DrawText(Font* font, const char16_t* text, int x, int y, int bucket, int r, int g, int b, int shadow, u32 flags)
{
    // Applied before condensed is worked out, so this mode gets an outline with normal spacing.
    if (gGameMode & mode_LOADSAVE) {
        flags |= txf_OUTLINE;
        shadow = 1;
    }
    if (gGameMode & mode_QUESTLOG) {
        r = 32;
        g = 16;
        b = 8;
    }
    if (!text || !font) return 0;
    const bool condensed = (flags & txf_OUTLINE) && !shadow;
    const u8 code = (flags & txf_SEMI) ? u8(prm_SPRITE | prm_SEMI) : prm_SPRITE;
    static const i8 kRing[8][2] = {
        { 0, -1 }, { 1, -1 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { -1, 1 }, { -1, 0 }, { -1, -1 }
    };
    int result = 0, first = 1;
    const char16_t* p = text;
    for (int lineY = y;; lineY += font->lineHeight) {
        int pen = 0, count = 0;
        // Remembers where the line's sprites begin. Nothing else may be appended before the line
        // is complete, or line[i] would hit other primitives.
        auto* line = reinterpret_cast<PrimSprite*>(gPrimWrite);
        for (; *p && *p != 10; p++) {
            u16 c = *p;
            if (c == ' ' || c == 0xDE) {
                pen += condensed ? 5 : 4;
                continue;
            }
            // A table width of 7 gives an advance of 8, and the pen moves 9, or 7 when condensed.
            int advance = c >= 128 ? 16 : app_GetGlyphWidth(char(c)) + 1;
            // The percent sign is drawn a full cell wide but still advances by its table width.
            int w = (c >= 128 || c == '%') ? 16 : advance;
            int cell = app_CacheGlyph(c);
            if (NewGlyph(x + pen, lineY + 1, cell, w, r, g, b, code, font, bucket)) count++;
            pen += advance + (condensed ? -1 : 1);
        }
        int shift = 0;
        if (count > 0) {
            // With both alignment flags set, centring decides the shift.
            int width = (flags & txf_CENTRE) ? pen / 2 : pen;
            if (flags & (txf_RIGHT | txf_CENTRE)) shift = width;
            // The width is known only after the whole line, so alignment moves the finished
            // sprites.
            for (int i = 0; i < count; i++) line[i].xy.x = i16(line[i].xy.x - shift);
            if (shadow) {
                int copies = (flags & txf_OUTLINE) ? 8 : 1;
                // Copies are taken from the aligned positions and go one bucket further back. An
                // outline makes eight per glyph, a plain shadow one.
                for (int i = 0; i < count; i++)
                    for (int k = 0; k < copies; k++) {
                        int dx = (flags & txf_OUTLINE) ? kRing[k][0] * shadow : shadow;
                        int dy = (flags & txf_OUTLINE) ? kRing[k][1] * shadow : shadow;
                        const PrimSprite& s = line[i];
                        PrimSprite* c = NewGlyph(s.xy.x + dx, s.xy.y + dy, 0, s.width, 0, 0, 0, code, font, bucket + 1);
                        // Replaces the cell 0 passed above with the glyph's own texels, without
                        // asking the cache again.
                        if (c) c->uv = s.uv;
                    }
            }
        }
        NewDrawMode(bucket, int(flags >> TXF_BLEND_SHIFT) & 3);
        if (shadow) NewDrawMode(bucket + 1, 0);
        // With x = 100 and a centred pen of 60 the end is 168, or 138 with txf_SHIFTED.
        int end = x + pen + 8 - ((flags & txf_SHIFTED) ? shift : 0);
        // The first line sets the result even if negative, and later ones only raise it.
        if (first || end > result) result = end;
        first = 0;
        if (*p != 10) break;
        p++;
    }
    return result;
}
