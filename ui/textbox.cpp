// ui/textbox.cpp — text-box styles and slots, opening a box, its leading markup, follow-ups and
// the frame drawing.
#include "ui/textbox.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "render/anim.h"
#include "render/model.h"
#include "render/prim.h"
#include "render/texture.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "ui/font.h"
#include "ui/hud.h"
#include "ui/items.h"
#include "ui/keyconfig.h"
#include "ui/text.h"

// Opens text boxes in the four slots of gDlg and draws their frames. dlg_Init must run first,
// because box sizes are computed from the frame sprites it finds. dlg_OpenBox picks a style row,
// claims a slot, turns the style into pixels and hands the key to dlg_SetBoxText, which finds the
// text and consumes its leading markup. That markup can open a name box through dlg_OpenBox again,
// so a slot must be claimed before its text is set. The drawing functions append packets at
// gPrimWrite and skip a packet when the space is full.
const TextBoxStyle gTextBoxStyles[] = {
    { "CONVERSATION", 45, 750, 17, 2, 0, "DIALOGFONT", 0x1000 },
    { "CONVERSATION", 175, 165, 12, 10, 0, "DIALOGFONT", 0x1000 },
    { "NAME", 45, 685, 6, 0, 0, "DIALOGFONT", 0x2 },
    { "CHOICE", 745, 685, 3, 0, 0, "DIALOGFONT", 0x102 },
    { "INVENTORY_HELP", 160, 750, 15, 2, 0, "DIALOGFONT", 0x4000 },
    { "TUTORIAL_HELP", 160, 750, 15, 2, 0, "DIALOGFONT", 0xD000 },
    { "OPTIONS_BGND", 95, 80, 15, 7, 0, "DIALOGFONT", 0x4000 },
    { "TRADER_NAME", 160, 685, 6, 0, 1, "DIALOGFONT", 0x2 },
    { "TRADER_BGND", 160, 245, 4, 6, 1, "DIALOGFONT", 0 },
    { nullptr, 0, 0, 0, 0, 0, nullptr, 0 },
};

DlgState gDlg;

const u8 gTextColours[3][3] = { { 128, 128, 128 }, { 128, 104, 48 }, { 80, 128, 80 } };

namespace {

Sprite* Piece(int k) { return gDlg.frames[0].pieces[k]; }

// Measures come from set 0: without its pieces or a font with a line height a box cannot be laid out.
bool HasMeasures(const Font* font)
{
    // The line height is a divisor in dlg_OpenBox and the width of piece 1 is one in NameColumns,
    // so neither may be zero.
    if (!font || font->lineHeight == 0) return false;
    for (int k : { 0, 1, 5 })
        if (!Piece(k) || Piece(k)->width == 0) return false;
    return true;
}

const TextBoxStyle* FindStyle(const char* name, const char* key)
{
    if (!name) return nullptr;
    // The row with the null name ends the table and also keeps s[1] readable for the last real
    // row. "CONVERSATION" with a key such as "!A" gives the 12-column row; "NAME" with the same
    // key keeps its own row, because another name follows it.
    for (const TextBoxStyle* s = gTextBoxStyles; s->name; s++) {
        if (std::strcmp(s->name, name) != 0) continue;
        // A key beginning with '!' takes the style's second row, where it has one.
        if (key && key[0] == '!' && s[1].name && std::strcmp(s[1].name, name) == 0) return s + 1;
        return s;
    }
    return nullptr;
}

// Reads up to `max` characters of the text into an 8-bit key, ending at the first of `stops`
// (or the end); returns the position of the terminator.
const char16_t* ReadWord(const char16_t* p, char* out, int max, const char16_t* stops)
{
    // `out` needs max + 1 bytes. Characters beyond `max` are consumed but dropped, and those from
    // 256 up become '?'. The result points at the stop character or the final zero, so callers
    // test it before stepping over it.
    int n = 0;
    for (; *p; p++) {
        bool stop = false;
        for (const char16_t* s = stops; *s; s++) stop |= *p == *s;
        if (stop) break;
        if (n < max) out[n++] = char(*p < 256 ? *p : '?');
    }
    out[n] = 0;
    return p;
}

int NameColumns(const TextBox* name)
{
    // Estimates 9 pixels for an ASCII character and 16 for others, then rounds up to whole
    // columns. Ten letters with a piece 5 of 16 pixels and a piece 1 of 32 give (90 - 16 + 31) /
    // 32 = 3 columns.
    int width = 0;
    for (const char16_t* p = name->text; p && *p; p++) width += *p < 128 ? 9 : 16;
    int w1 = Piece(1)->width;
    return (width - Piece(5)->width + w1 - 1) / w1;
}

void SpeakerMarkup(TextBox* box, const char16_t*& p)
{
    // The markup is "%PORTRAIT#NAME " or "%WORD ". Without '#' the one word is both the portrait's
    // name and the key of the speaker's name; an empty word leaves the box without the portrait
    // flag. `p` ends behind the closing space, at the text to show.
    char word[BOX_KEY + 1], name[BOX_KEY + 1];
    p = ReadWord(p + 1, word, BOX_KEY, u" #");
    char16_t end = *p;
    if (*p) p++;
    gDlg.speakerBox = box;
    if (word[0]) {
        box->flags |= tbf_PORTRAIT;
        gDlg.portrait = ren_FindTextureRect(word);
        if (!gDlg.portrait) gDlg.portrait = anm_FindSprite("CHECKBOARD");
    }
    std::memcpy(name, word, sizeof word);
    if (end == '#') {
        p = ReadWord(p, name, BOX_KEY, u" ");
        if (*p) p++;
    }
    // This takes a second slot. When none is left the conversation goes on without a name, its
    // markup already consumed.
    TextBox* nameBox = dlg_OpenBox((gGameMode & mode_TRADER) ? "TRADER_NAME" : "NAME", name, nullptr);
    box->nameBox = nameBox;
    if (!nameBox) return;
    nameBox->parent = box;
    nameBox->x = box->x;
    nameBox->columns = i8(NameColumns(nameBox));
    int chars = 0;
    for (const char16_t* q = nameBox->text; q && *q && chars < BOX_TEXT_MAX; q++) chars++;
    // Puts the typing position behind the last character: five characters give 80.
    nameBox->typedEnd = i16(16 * chars);
}

void ItemMarkup(const char16_t*& p)
{
    // Each "$KEY 3 " adds three items and each "$KEY -3 " removes three, until the text no longer
    // starts with '$'. This happens when the text is set, not when it is shown, so setting the
    // same text again changes the inventory again.
    while (*p == '$') {
        char key[BOX_KEY + 1], digits[9];
        p = ReadWord(p + 1, key, BOX_KEY, u" ");
        if (*p) p++;
        bool remove = *p == '-';
        if (remove) p++;
        int n = 0, count = 0;
        // Digits after the eighth are skipped, which keeps the number at 99999999 or less and
        // inside an int.
        for (; *p >= '0' && *p <= '9'; p++)
            if (count < 8) digits[count++] = char(*p);
        digits[count] = 0;
        while (*p && *p != ' ') p++;   // up to the space behind the number
        if (*p) p++;
        for (int i = 0; i < count; i++) n = n * 10 + (digits[i] - '0');
        if (remove)
            inv_RemoveItem(key, n);
        else
            inv_AddItem(key, n);
    }
}

}   // namespace

void dlg_FreeSlot(TextBox* b)
{
    // Null and slots already free are ignored, so Release can pass name and choice boxes unchecked
    // and no slot is counted twice. Only flags and slide are reset; Release still reads the result
    // pointer afterwards.
    if (!b || !(b->flags & tbf_INUSE)) return;
    if (b->flags & tbf_BLOCKING) gDlg.blockingCount--;
    b->flags = 0;
    b->slide = 0;
    gDlg.openCount--;
    gDlg.freeCount++;
    if (gDlg.speakerBox == b) {
        gDlg.speakerBox = nullptr;
        gDlg.portrait = nullptr;
    }
}

Prim* dlg_PushSprite(const Sprite* s, int x, int y, int height, u8 code, int bucket)
{
    // Returns null when the packet space is full. Otherwise the caller may still change the colour
    // of the returned packet, as the icon shadow does.
    Prim* p = ren_PrimAt(gPrimWrite, sizeof(PrimSprite));
    if (!p) return nullptr;
    auto* q = reinterpret_cast<PrimSprite*>(p);
    *q = PrimSprite{};
    q->p.r = q->p.g = q->p.b = 128;
    q->p.code = code;
    q->xy = { i16(x), i16(y) };
    q->uv = { s->u, s->v };
    q->clut = u16(s->clutRow * 64);
    q->width = s->width;
    q->height = i16(height);
    ren_PushPrim(p, bucket);
    gPrimWrite += sizeof(PrimSprite);
    return p;
}

void dlg_PushDrawMode(u16 page, int bucket)
{
    // Callers push this after the sprites it belongs to and into the same bucket; keep that order.
    Prim* p = ren_PrimAt(gPrimWrite, sizeof(PrimDrawMode));
    if (!p) return;
    auto* m = reinterpret_cast<PrimDrawMode*>(p);
    *m = PrimDrawMode{};
    m->p.code = prm_DRAWMODE;
    m->page = page;
    ren_PushPrim(p, bucket);
    gPrimWrite += sizeof(PrimDrawMode);
}

int dlg_SpritePage(const Sprite* s)
{
    int page = s->pageColumn + s->pageRow8;
    if (gGameMode & mode_LOADSAVE) page += int(gLevelPageCount) + 4;   // the load/save-menu pages
    return page;
}

namespace {

// A frame piece, cut to `height` texel rows.
void DrawPiece(const Sprite* s, int x, int y, int height, int bucket)
{
    dlg_PushSprite(s, x, y, height, prm_SPRITE | prm_RAW, bucket);
    dlg_PushDrawMode(ren_PageWord(dlg_SpritePage(s), 0), bucket);
}

}   // namespace

void dlg_Init()
{
    char name[16];
    for (int k = 0; k < FRAME_PIECES; k++) {
        // Pieces are numbered from 01 in the sprite names, so index 0 is "DIALOG01" and index 11
        // is "DIALOG12".
        std::snprintf(name, sizeof name, "DIALOG%02d", k + 1);
        gDlg.frames[0].pieces[k] = anm_FindSprite(name);
        std::snprintf(name, sizeof name, "T_DIALOG%02d", k + 1);
        gDlg.frames[1].pieces[k] = anm_FindSprite(name);
    }
    kfg_BuildKeyIcons(gDlg.keyIcons);
    gDlg.arrowContinue = anm_FindSprite("ARROWICON_CONTINUE");
    gDlg.arrowEnd = anm_FindSprite("ARROWICON_END");
    gDlg.arrowPointer = anm_FindSprite("ARROWICON_INVENTORY");
    // Slots are wiped without dlg_FreeSlot, so the counters below are set by hand. Open boxes are
    // dropped and their result bytes stay as they were.
    for (int i = 0; i < TEXT_BOX_SLOTS; i++) {
        gDlg.boxes[i] = TextBox{};
        gDlg.boxes[i].slot = u8(i);
    }
    gDlg.openCount = 0;
    gDlg.freeCount = TEXT_BOX_SLOTS;
    gDlg.blockingCount = 0;
    gDlg.choice = 0;
    gDlg.speakerBox = nullptr;
    gDlg.portrait = nullptr;
    std::memset(gDlg.followUp, 0, sizeof gDlg.followUp);
    std::memset(gDlg.messages, 0, sizeof gDlg.messages);
    gDlg.messageRead = gDlg.messageWrite = gDlg.messageCount = 0;
    gDlg.defaultFont = dlg_FindFont("DIALOGFONT");
}

TextBox* dlg_OpenBox(const char* style, const char* textKey, u8* result)
{
    // Every failure returns null before a slot or the result byte is touched, so a caller sees
    // TEXT_BOX_OPEN only for a box that did open.
    if (gDlg.freeCount <= 0) return nullptr;
    const TextBoxStyle* s = FindStyle(style, textKey);
    if (!s) return nullptr;
    Font* font = dlg_FindFont(s->font);
    if (!HasMeasures(font)) return nullptr;
    TextBox* box = nullptr;
    for (TextBox& b : gDlg.boxes)
        if (!(b.flags & tbf_INUSE)) {
            box = &b;
            break;
        }
    if (!box) return nullptr;
    u8 slot = box->slot;
    *box = TextBox{};
    box->slot = slot;
    box->result = result;
    if (result) *result = TEXT_BOX_OPEN;
    box->font = font;
    // The in-use flag must be set before dlg_SetBoxText, or a name box opened by the markup would
    // take this same slot.
    box->flags = u16(s->flags | tbf_INUSE | tbf_WORDSTART);
    box->typingSpeed = 16;
    box->columns = s->columns;
    box->lines = s->lines;
    box->frameSet = s->frameSet;

    const int w = gScreenWidth, h = gScreenHeight;
    // On a screen 320 pixels wide an x of 45 becomes 14400 / 1000 = 14.
    box->x = i16(s->x * w / 1000);
    box->y = i16(s->y * h / 1000);
    // While the cut-scene bars show, boxes in the lower half move up by 80 per mille: 19 pixels at
    // a height of 240.
    if (gCutSceneBars && s->y > 500) box->y = i16(box->y - 80 * h / 1000);

    const int lh = font->lineHeight;
    const int h0 = Piece(0)->height, h5 = Piece(5)->height;
    // With two lines, pieces 0 and 5 both 24 high and a line height of 16, the box is 72 high,
    // shows 4 text lines and gets a top margin of 33 * 40 / 100 = 13.
    box->height = i16(s->lines * h5 + h0);
    box->visibleLines = i8(box->height / lh);
    // Text room counts each column as wide as piece 1, while the frame draws pieces 1 to 3 in
    // turn; the two agree when those are equally wide.
    box->innerWidth = i16(Piece(1)->width * s->columns);
    box->leftMargin = i16(Piece(0)->width * 80 / 100);
    if (s->lines)
        box->topMargin = u8((h0 - lh * box->visibleLines + box->height + 1) * 40 / 100);
    else
        box->topMargin = u8((h5 - lh + h0) * 30 / 100);

    gDlg.openCount++;
    gDlg.freeCount--;
    if (box->flags & tbf_BLOCKING) gDlg.blockingCount++;
    if (box->flags & tbf_CHOICEBOX) gDlg.choice = 0;
    dlg_SetBoxText(box, textKey);
    return box;
}

void dlg_SetBoxText(TextBox* box, const char* textKey)
{
    if (!box) return;
    box->colour = 0;
    // The box keeps a pointer into the loaded text, not a copy, so that text must stay loaded
    // while the box shows it.
    const char16_t* text = dlg_FindText(textKey);
    if (!text && textKey) {
        // A missing key is copied into the box, so the caller's string need not outlive the call.
        // Label boxes show a fixed word instead.
        if (box->lines) {
            int n = 0;
            for (; textKey[n] && n < FOLLOW_UP_KEY; n++) box->keyText[n] = char16_t(u8(textKey[n]));
            box->keyText[n] = 0;
            text = box->keyText;
        } else {
            text = u"UNKNOWN";
        }
    }
    box->flags = u16((box->flags & ~(tbf_ENDED | tbf_PAGESTOP | tbf_FAST | tbf_PORTRAIT)) | tbf_WORDSTART);
    box->penX = box->penY = 0;
    box->prevChar = 0;
    box->pageStart = box->typedEnd = 0;
    box->glow = 0;
    box->pageRequests = 0;
    box->text = nullptr;
    box->textEnd = 16;
    if (!textKey) return;

    const char16_t* p = text;
    if (*p == '%') SpeakerMarkup(box, p);
    ItemMarkup(p);
    int chars = 0;
    while (p[chars] && p[chars] != '@' && chars < BOX_TEXT_MAX) chars++;
    // One place more than the characters, so that layout also reaches the closing zero or '@',
    // which ends the text or opens the choice. Five characters give 96.
    box->textEnd = u16(16 * (chars + 1));
    box->text = *p ? p : nullptr;
}

void dlg_CloseBox(TextBox* box)
{
    // Only marks the box; UpdateBox slides it out and frees the slot later.
    if (box) box->flags |= tbf_CLOSING;
}

TextBox* dlg_StartFollowUp(u8* result, char* keyOut)
{
    if (keyOut) keyOut[0] = 0;
    // The answer picks the key: choice 0 the first, 1 the second. `keyOut` needs room for
    // FOLLOW_UP_KEY + 1 characters and is filled even if the box then fails to open.
    const char* key = gDlg.followUp[gDlg.choice ? 1 : 0];
    if (!key[0]) return nullptr;
    char copy[FOLLOW_UP_KEY + 1];
    std::memcpy(copy, key, sizeof copy);
    if (keyOut) std::memcpy(keyOut, copy, std::strlen(copy) + 1);
    TextBox* box = dlg_OpenBox("CONVERSATION", copy, result);
    // Both keys are cleared, whether or not the box opened, so a follow-up starts at most once.
    std::memset(gDlg.followUp, 0, sizeof gDlg.followUp);
    return box;
}

u32 dlg_DrawFrame(FrameSet* frames, int x, int y, int columns, int lines, int bucket)
{
    FrameSet* set = frames ? frames : &gDlg.frames[0];
    // All twelve pieces are needed; with one missing nothing is drawn and the result is 0.
    for (Sprite* s : set->pieces)
        if (!s) return 0;
    Sprite* const* pc = set->pieces;
    auto w = [&](int k) { return int(pc[k]->width); };
    auto h = [&](int k) { return int(pc[k]->height); };

    int cx = x;
    DrawPiece(pc[0], cx, y, h(0), bucket);
    cx += w(0);
    for (int i = 0; i < columns; i++) {
        Sprite* s = pc[1 + i % 3];
        DrawPiece(s, cx, y, s->height, bucket);
        cx += s->width;
    }
    DrawPiece(pc[4], cx, y, h(4), bucket);
    int rightX = cx, lowY;
    // The right edge ends where a right corner as wide as piece 0 would end.
    const int edgeX = x + w(1) * columns + 2 * w(0) - w(6);
    if (lines) {
        int rowY = y + h(4);
        for (int l = 0; l < lines; l++) {
            DrawPiece(pc[5], x, rowY, h(5), bucket);
            DrawPiece(pc[6], edgeX, rowY, h(6), bucket);
            rowY += h(6);
        }
        DrawPiece(pc[7], x, rowY, h(7), bucket);
        int bx = x + w(7);
        // With 17 columns the top row stops at piece 2, so this row starts with piece 10.
        for (int i = 0; i < columns; i++) {
            Sprite* s = pc[8 + (columns + i) % 3];   // the cycle goes on where the top row left off
            // Lines the bottom pieces up with the lower edge of corner 7, measured by piece 8 for
            // all three.
            DrawPiece(s, bx, rowY + h(7) - h(8), s->height, bucket);
            bx += s->width;
        }
        DrawPiece(pc[11], bx, rowY, h(11), bucket);
        rightX = bx;
        lowY = rowY;
    } else {
        // A label has no full rows, only shortened sides. At 16 texel rows the left piece keeps 8
        // and the right 12; on a box at the speaker's x it is 12 and 8.
        int cut5 = h(5) / 2, cut6 = h(6) / 4;
        if (gDlg.speakerBox && gDlg.speakerBox->x == x) {
            cut5 = h(5) / 4;
            cut6 = h(6) / 2;
        }
        DrawPiece(pc[5], x, y + h(4), h(5) - cut5, bucket);
        DrawPiece(pc[6], edgeX, y + h(4), h(6) - cut6, bucket);
        rightX = edgeX;
        lowY = y + h(4) + h(1) / 2;
    }

    // The half-transparent backing goes one bucket further back than the frame. Its colour stays
    // at the zero set by the clearing.
    if (Prim* p = ren_PrimAt(gPrimWrite, sizeof(PrimRect))) {
        auto* r = reinterpret_cast<PrimRect*>(p);
        *r = PrimRect{};
        r->p.code = prm_RECT | prm_SEMI;
        r->xy = { i16(x + w(5) / 2), i16(y + h(1) / 2) };
        r->width = i16(w(1) * columns - w(5) / 2 + w(0) + 2 * w(5));
        r->height = i16(h(0) + h(5) * lines + (lines ? h(1) : 2 * h(1)));
        ren_PushPrim(p, bucket + 1);
        gPrimWrite += sizeof(PrimRect);
    }
    dlg_PushDrawMode(0x80, bucket + 1);
    // The x of the right side is in the upper half and the lower y in the other: 300 and 200 give
    // 0x012C00C8.
    return u32(u16(rightX)) << 16 | u16(lowY);
}

Prim* dlg_DrawSprite(Sprite* sprite, int x, int y, int bucket)
{
    if (!sprite) return nullptr;
    Prim* p = dlg_PushSprite(sprite, x, y, sprite->height, prm_SPRITE | prm_RAW, bucket);
    dlg_PushDrawMode(ren_PageWord(dlg_SpritePage(sprite), 0), bucket);
    return p;
}
