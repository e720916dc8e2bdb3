// ui/textlayout.cpp — one character of a box's text: pen, word wrap, pages, markup and key icons.
#include "ui/textlayout.h"

#include "render/anim.h"
#include "render/prim.h"
#include "render/texture.h"
#include "shell/screen.h"
#include "ui/font.h"
#include "ui/textbox.h"

namespace {

const char16_t kKeyIconChars[] = u"}%&=*<>_|~";

int KeyIcon(u16 c)
{
    for (int k = 0; k < INLINE_KEY_ICONS; k++)
        if (kKeyIconChars[k] == c) return k;
    return -1;
}

int Width(u16 c) { return c < 128 ? app_GetGlyphWidth(char(c)) + 1 : 16; }

int Indent(const TextBox* box)
{
    if (!(box->flags & tbf_PORTRAIT) || !gDlg.portrait) return 0;
    return box->penY < 4 * box->font->lineHeight ? 6 + gDlg.portrait->width : 0;
}

int Room(const TextBox* box) { return box->innerWidth - box->penX - Indent(box); }

u16 CharAt(const TextBox* box, int index) { return index >= BOX_TEXT_MAX ? 0 : box->text[index]; }

// A new line; true when it filled the page (the next page begins with the character at index,
// or at the colour mark in front of a coloured word).
bool NewLine(TextBox* box, int index, bool insideWord)
{
    const int lh = box->font->lineHeight;
    box->prevChar = 0;
    box->penX = 0;
    box->penY = i16(box->penY + lh);
    if (box->penY / lh != box->visibleLines) return false;
    box->flags |= tbf_PAGESTOP | tbf_PAGEWAIT;
    if (insideWord && box->colour != 0) index--;
    box->typedEnd = i16(16 * index);
    return true;
}

// The two follow-up keys behind the '@' (never shown).
void ReadFollowUps(const TextBox* box, int index)
{
    for (auto& key : gDlg.followUp) key[0] = 0;
    int i = index + 1;
    for (int k = 0; k < 2; k++) {
        int n = 0;
        for (u16 c; (c = CharAt(box, i)) != 0 && c != ' '; i++)
            if (n < FOLLOW_UP_KEY) gDlg.followUp[k][n++] = char(c < 256 ? c : '?');
        gDlg.followUp[k][n] = 0;
        if (n == 0 || CharAt(box, i) == 0) break;
        i++;
    }
}

void OpenChoice(TextBox* box, int index)
{
    TextBox* choice = dlg_OpenBox("CHOICE", "JANEIN", nullptr);
    if (!choice) {
        // Without its answers the box ends as one without a question, and the '@' is not met again.
        box->flags |= tbf_ENDED;
        box->typedEnd = i16(16 * index);
        return;
    }
    box->flags |= tbf_HASCHOICE | tbf_ENDED;
    box->choiceBox = choice;
    choice->parent = box;
    choice->x = i16(box->x - 150 * gScreenWidth / 1000 + box->innerWidth);
    choice->y = i16(box->y - 48 * gScreenWidth / 1000);
    ReadFollowUps(box, index);
}

int DrawKeyIcon(TextBox* box, int k, int index)
{
    box->flags &= ~tbf_WORDSTART;
    Sprite* icon = gDlg.keyIcons[k];
    if (!icon) return 0;
    if (icon->width > Room(box) && NewLine(box, index, false)) return 0;
    const int lh = box->font->lineHeight;
    int x = box->leftMargin + box->x + box->penX + Indent(box) + (box->penX != 0 ? 16 : 0);
    int y = box->drawY + box->topMargin + box->penY + (lh - icon->height) / 2;
    dlg_PushSprite(icon, x, y, icon->height, prm_SPRITE, 24);
    box->penX = i16(box->penX == 0 ? 2 * icon->width - 20 : box->penX + icon->width + 9);
    // The icons lie on the key-configuration page.
    int page = icon->pageColumn + icon->pageRow8 + int(gLevelPageCount) + 12;
    dlg_PushDrawMode(u16(page * 512 + 0x80), 24);
    return -1;
}

int WordWidth(const TextBox* box, int index)
{
    int width = 0;
    for (u16 c; (c = CharAt(box, index)) != 0 && c != '@' && c != ' ' && c != 10; index++) {
        int k = KeyIcon(c);
        width += k >= 0 ? (gDlg.keyIcons[k] ? gDlg.keyIcons[k]->width : 0) + 4 : Width(c);
    }
    return width;
}

// Whether the edge rule (fewer than 16 pixels left, not for a '.') breaks the word that starts at
// index inside it when its first glyph starts at `start`.
bool EdgeCuts(const TextBox* box, int index, int start)
{
    for (u16 prev = CharAt(box, index), c; (c = CharAt(box, index + 1)) != 0 && c != '@' && c != ' ' && c != 10;
         index++, prev = c) {
        if (KeyIcon(c) >= 0 || KeyIcon(prev) >= 0) return false;
        if (c != '.' && box->innerWidth - start - Indent(box) < 16) return true;
        start += Width(prev);
    }
    return false;
}

// A word that the edge rule would cut here, but not at the start of a line, goes to the next line
// whole.
bool EdgeSplits(const TextBox* box, int index)
{
    const int start = box->penX + (box->prevChar ? Width(box->prevChar) : 0);
    return start > 0 && EdgeCuts(box, index, start) && !EdgeCuts(box, index, 0);
}

}   // namespace

int dlg_LayoutChar(Prim* packet, TextBox* box, int index)
{
    if (!box || !box->text || !box->font || box->font->lineHeight == 0) return 0;
    const u16 c = CharAt(box, index);
    if (c == 0) {
        box->typedEnd = i16(16 * index);
        box->flags |= tbf_ENDED;
        if (box->flags & tbf_CHOICEBOX) box->flags |= tbf_ASKING;
        return 0;
    }
    const bool space = c == ' ' || c == 0xDE;
    // A page or line that begins at a space begins at the word after it.
    if (c == ' ' && box->penX == 0 && box->prevChar == 0) {
        box->flags |= tbf_WORDSTART;
        return 0;
    }
    bool broke = false;
    if (Room(box) < 16 && c != '.' && box->lines) {   // a label box never wraps
        if (NewLine(box, index, c > 32 && !space)) return 0;
        broke = true;
    }
    if (c == 10 || c == 13) {
        box->colour = 0;
        NewLine(box, index, false);
        return 0;
    }
    if (c == 9) {
        box->penX = i16(box->penX + 64);
        return 0;
    }
    if (c == '@') {
        if (!(box->flags & tbf_HASCHOICE)) OpenChoice(box, index);
        return 0;
    }
    if (c == '#') {
        if (box->parent) {
            int w = gDlg.arrowPointer ? gDlg.arrowPointer->width : 0;
            if (box->choiceMarkerCount < 2) box->choiceMarkerX[box->choiceMarkerCount++] = i16(box->penX - w / 2);
            box->penX = i16(box->penX + w / 2 + w);
        } else {
            box->colour = 0;
        }
        return 0;
    }
    if (c == '[' || c == ']') {
        box->colour = c == '[' ? 1 : 2;
        return 0;
    }
    if (c <= 32 && (broke || Room(box) < 16)) return 0;
    if (int k = KeyIcon(c); k >= 0) return DrawKeyIcon(box, k, index);
    if ((box->flags & tbf_WORDSTART) && !space) {
        box->flags &= ~tbf_WORDSTART;
        if ((WordWidth(box, index) > Room(box) || EdgeSplits(box, index)) && box->lines && NewLine(box, index, true))
            return 0;
    }
    if (space) {
        if (c == ' ') box->flags |= tbf_WORDSTART;
        box->penX = i16(box->penX + 16);
        box->prevChar = ' ';
        box->colour = 0;
        return 0;
    }
    if (c < 32) return 0;
    if (box->prevChar != 0) box->penX = i16(box->penX + Width(box->prevChar));
    int x = box->leftMargin + box->x + box->penX + Indent(box);
    int y = box->drawY + box->topMargin + box->penY + 1;
    if (!box->lines && gScreenWidth == 320) y -= 2;
    int cell = app_CacheGlyph(c);
    auto* s = reinterpret_cast<PrimSprite*>(packet);
    if (!s) return 0;
    s->xy = { i16(x), i16(y) };
    s->uv = { u8(cell % 16 * 16), u8(cell / 16 * 16) };
    s->width = i16(Width(c));
    s->height = 16;
    box->prevChar = c;
    return 1;
}
