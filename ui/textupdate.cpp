// ui/textupdate.cpp — the per-frame work of the text boxes (slide, typing, pages, answers, drawing)
// and the quick messages.
#include "ui/textupdate.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/maths.h"
#include "foundation/units.h"
#include "render/anim.h"
#include "render/prim.h"
#include "render/screenfx.h"
#include "render/texture.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "shell/settings.h"
#include "ui/font.h"
#include "ui/textbox.h"
#include "ui/textlayout.h"

namespace {

// Runs the open text boxes and the quick messages once per frame from dlg_Update. Each used slot
// goes through UpdateBox, which slides the box, draws its frame, lays the text out again from the
// start of the page and reads the keys last, so a key press shows its effect in the next frame.
// Layout sets the end, page and question flags that the arrow, the pointer and the input then act
// on, so this order matters. Quick messages live in a small ring in gDlg, filled by
// dlg_ShowQuickMessage.
constexpr u32 LOCK_CONVERSATION = 0x10;

bool Paused() { return (gPauseWord & 1) != 0; }
int Sin(i32 a) { return ang_Sin(a); }

// A box's slide ran out: the slot, its name and choice boxes are freed and the owner learns the end.
void Release(TextBox* box)
{
    // Freeing clears the flags, so they are copied first. The result becomes 0 for a blocking box
    // read to its end and the answer's number after a question; a box closed earlier leaves the
    // byte unchanged.
    const u16 flags = box->flags;
    TextBox* choice = box->choiceBox;
    dlg_FreeSlot(box);
    if (box->result) {
        if ((flags & tbf_BLOCKING) && (flags & tbf_ENDED) && !(flags & (tbf_HASCHOICE | tbf_CHOICEBOX)))
            *box->result = 0;
        else if (choice && (choice->flags & tbf_ASKING))
            *box->result = u8(gDlg.choice);
    }
    // The choice box must be freed after its asking flag was read above. The pointers are then
    // cleared, because other boxes may take these slots.
    dlg_FreeSlot(box->nameBox);
    dlg_FreeSlot(choice);
    box->nameBox = box->choiceBox = nullptr;
}

// An icon with its black half-transparent copy a quarter of its size behind it.
void DrawIcon(const Sprite* icon, int x, int y)
{
    if (!icon) return;
    u16 page = ren_PageWord(dlg_SpritePage(icon), 0);
    dlg_PushSprite(icon, x, y, icon->height, prm_SPRITE | prm_RAW, 25);
    dlg_PushDrawMode(page, 25);
    // The higher bucket lies behind the icon. The colour is changed after the push, which works
    // because the packet is still in place.
    if (Prim* p =
            dlg_PushSprite(icon, x + icon->width / 4, y + icon->height / 4, icon->height, prm_SPRITE | prm_SEMI, 26))
        p->r = p->g = p->b = 0;
    dlg_PushDrawMode(page, 26);
}

void DrawGlyph(TextBox* box, int brightness, int bucket)
{
    // dlg_LayoutChar has already written position, texture place and size into this packet, so the
    // remaining fields are set one by one; clearing the whole packet would lose them. The caller
    // must have checked the space with GlyphSpace.
    auto* s = reinterpret_cast<PrimSprite*>(gPrimWrite);
    const u8* rgb = gTextColours[box->colour < 3 ? box->colour : 0];
    s->p.link = 0;
    s->p.depth = 0;
    s->p.alpha = 0;
    s->p.flags = 0;
    s->p.drawPage = s->p.drawBlend = s->p.drawState = s->p.unused = 0;
    // Brightness 128 leaves the colour unchanged; 64 turns 128, 104, 48 into 64, 52, 24.
    s->p.r = u8(rgb[0] * brightness / 128);
    s->p.g = u8(rgb[1] * brightness / 128);
    s->p.b = u8(rgb[2] * brightness / 128);
    s->p.code = prm_SPRITE;
    s->clut = u16(box->font->clutRow * 64);
    ren_PushPrim(&s->p, bucket);
    gPrimWrite += sizeof(PrimSprite);
}

// The free place for a glyph packet, or null when the space is full.
Prim* GlyphSpace() { return ren_PrimAt(gPrimWrite, sizeof(PrimSprite)); }

void LayOut(TextBox* box)
{
    box->penX = box->penY = 0;
    box->prevChar = 0;
    box->colour = 0;
    if (box->typedEnd > i16(box->textEnd)) box->typedEnd = i16(box->textEnd);
    // One-line boxes show all their text at once and ignore the typing position. The end flag is
    // cleared so the loop runs again each frame, and the marker count so that each '#' stores its
    // position anew.
    if (box->flags & tbf_ONELINE) {
        box->flags &= ~tbf_ENDED;
        box->choiceMarkerCount = 0;
        for (int i = 0; i <= BOX_TEXT_MAX && !(box->flags & (tbf_ENDED | tbf_HASCHOICE)); i++) {
            Prim* p = GlyphSpace();
            if (dlg_LayoutChar(p, box, i) == 1 && p) DrawGlyph(box, 128, 25);
        }
    } else {
        // The typing position is read again on each pass, because a full page moves it back to the
        // current character and so ends the loop.
        for (int at = box->pageStart; at < box->typedEnd; at += 16) {
            Prim* p = GlyphSpace();
            if (dlg_LayoutChar(p, box, at / 16) != 1 || !p) continue;
            // The newest characters are the darkest. With the typing position at 100 and no glow,
            // the character at 96 gets 4 and the one at 80 gets 20; full brightness comes 128
            // sixteenths, or eight characters, back.
            DrawGlyph(box, std::min(box->glow + box->typedEnd - at, 128), 25);
        }
    }
    dlg_PushDrawMode(ren_PageWord(int(gGlyphPage), 1), 25);
}

void ChoicePointer(TextBox* box, int frameY)
{
    const int w = gScreenWidth;
    if (gSettingsWord & MOUSE_STEERING) {
        int mx = gMousePos[0], my = gMousePos[1];
        // The mouse picks an answer by the half it is over: with 100 pixels across, offset 30
        // gives 0 and 60 gives 1. The limit of 1 covers the right border, where the division gives
        // 2.
        int across = box->innerWidth + 50 * w / 1000;
        if (mx >= box->x && mx <= box->x + across && my >= box->drawY &&
            my <= box->drawY + box->height + 25 * w / 1000) {
            int half = across / 2;
            gDlg.choice = half > 0 ? std::min(1, (mx - box->x) / half) : 0;
        } else {
            // This works because the pointer is handled before Input reads the same word.
            gInputWord &= ~in_ACTION;   // a click elsewhere answers nothing
        }
    }
    const Sprite* icon = gDlg.arrowPointer;
    if (!icon) return;
    // The marker positions come from this frame's layout. The absolute value makes the pointer
    // swing to one side only.
    int x = box->choiceMarkerX[gDlg.choice] - icon->width / 2 + box->leftMargin + box->x + (gDlg.choice ? 16 : 0) +
            std::abs(int(i64(Sin(gDlg.arrowPhase)) * gScreenHeight / 1048576));
    DrawIcon(icon, x, frameY - icon->height / 2);
}

void Arrow(TextBox* box)
{
    const Sprite* icon = (box->flags & tbf_ENDED) ? gDlg.arrowEnd : gDlg.arrowContinue;
    if (!icon) return;
    // The arrow bobs downwards from its place, by up to 1/128 of the screen height: 3 pixels at
    // 480.
    int bob = std::abs(int(i64(Sin(gDlg.arrowPhase)) * gScreenHeight / 524288));
    DrawIcon(icon, box->x + box->innerWidth + 2 * icon->width, box->drawY + box->height - icon->height + bob);
}

void Portrait()
{
    // The caller has checked that both the speaker box and the portrait are set.
    const TextBox* s = gDlg.speakerBox;
    const Sprite* p = gDlg.portrait;
    int x = s->x + s->leftMargin - p->width / 10, y = s->drawY + s->topMargin + p->height / 13;
    dlg_PushSprite(p, x, y, p->height, prm_SPRITE | prm_RAW, 25);
    dlg_PushDrawMode(ren_PageWord(dlg_SpritePage(p), 1), 25);
}

void Input(TextBox* box)
{
    const u32 pressed = gInputWord & 0xFFFF;
    // At a frame step of 4096 and a speed of 16 this is 16, one character per frame, or four while
    // fast.
    const int step = box->typingSpeed * gFrameStep / 4096 * ((box->flags & tbf_FAST) ? 4 : 1);
    u16& f = box->flags;
    if (f & (tbf_ENDED | tbf_HASCHOICE)) {
        if ((f & tbf_BLOCKING) && (f & tbf_ENDED) && !(f & tbf_HASCHOICE) && (pressed & in_ACTION)) {
            // With this flag the key only reports 0 to the owner; the box stays open until the
            // owner closes it.
            if (f & tbf_OWNERCLOSES) {
                if (box->result) *box->result = 0;
            } else {
                f |= tbf_CLOSING;
            }
        }
        if ((f & tbf_ASKING) && !(f & tbf_CLOSING)) {
            if (pressed & in_LEFT) {
                gDlg.choice = 0;
                gDlg.arrowPhase = 0;
            } else if (pressed & in_RIGHT) {
                gDlg.choice = 1;
                gDlg.arrowPhase = 0;
            }
            // Closes the conversation box, not the choice box: releasing the parent stores the
            // answer and frees this slot with it.
            if ((pressed & in_ACTION) && box->parent) dlg_CloseBox(box->parent);
        }
    } else if (!(f & tbf_PAGESTOP)) {
        if (!Paused()) box->typedEnd = i16(std::min(box->typedEnd + step, 32767));
    } else if (box->pageRequests > 0) {
        box->pageRequests--;
        f &= ~(tbf_PAGESTOP | tbf_PAGEWAIT);
        // Layout left the typing position at the first character of the next page. Line breaks
        // there are skipped, so that the page does not start with an empty line.
        int at = box->typedEnd;
        while (at / 16 < BOX_TEXT_MAX && (box->text[at / 16] == 10 || box->text[at / 16] == 13)) at += 16;
        box->pageStart = i16(at);
        box->typedEnd = i16(std::min(at + step, 32767));
    } else if ((f & tbf_PAGEWAIT) && (pressed & in_ACTION)) {
        // The wait flag goes at once, so one stop takes one request; the page turns in the next
        // frame.
        f &= ~tbf_PAGEWAIT;
        box->pageRequests++;
    }
}

void UpdateBox(TextBox* box)
{
    const int w = gScreenWidth, h = gScreenHeight;
    // At a frame step of 4096 this is 256, so a box slides in over four frames.
    const int slideStep = gFrameStep / 16;
    if (!(box->flags & tbf_CLOSING)) {
        box->slide = i16(std::min(1024, box->slide + slideStep));
    } else {
        box->slide = i16(box->slide - slideStep);
        // A box that does not slide is freed on its first update after closing. The slot is free
        // from here on, so nothing more may be drawn for it.
        if (box->slide <= 0 || (box->flags & tbf_NOSLIDE)) {
            Release(box);
            return;
        }
    }
    if (box->parent) {
        // Name and choice boxes ride along with their owner. If their slot comes before the
        // owner's, they use its position from the previous frame.
        box->drawY = i16(box->parent->drawY - 48 * w / 1000);
    } else if (box->flags & tbf_NOSLIDE) {
        box->drawY = box->y;
    } else {
        // Blends from 1100 per mille of the height, below the screen, to the resting place. With a
        // height of 240, a resting y of 180 and s at 2048, the box stands at 132 + 90 = 222.
        i64 s = Sin(box->slide);
        box->drawY = i16(i64(1100 * h / 1000) * (4096 - s) / 4096 + i64(box->y) * s / 4096);
    }
    const int frameY =
        i16(dlg_DrawFrame(&gDlg.frames[box->frameSet & 1], box->x, box->drawY, box->columns, box->lines, 26) & 0xFFFF);
    // A box without text shows only its frame and reads no keys, so a key press cannot close it.
    if (!box->text) return;

    LayOut(box);
    // Copied after layout, which may just have set these flags.
    const u16 f = box->flags;
    if (!(f & tbf_ASKING) && (f & tbf_BLOCKING) && !(f & tbf_HASCHOICE) && (f & (tbf_ENDED | tbf_PAGEWAIT))) Arrow(box);
    if (f & tbf_ASKING) ChoicePointer(box, frameY);
    if (gDlg.speakerBox == box && gDlg.portrait) Portrait();

    if (f & tbf_BLOCKING) {
        // Typing stays fast from the press of the action key until its release.
        if (f & tbf_FAST) {
            if (((gInputWord >> 16) | gReleasedBits) & in_ACTION) box->flags &= ~tbf_FAST;   // released
        } else if (gInputWord & in_ACTION) {
            box->flags |= tbf_FAST;
        }
    }
    // Once typing rests, the last characters brighten to full; at a frame step of 4096 and a speed
    // of 16 that takes eight frames.
    if (box->flags & (tbf_ENDED | tbf_PAGEWAIT | tbf_ASKING))
        box->glow = i16(std::min(128, box->glow + box->typingSpeed * gFrameStep / 4096));
    else
        box->glow = 0;
    Input(box);
}

void QuickMessages()
{
    const int w = gScreenWidth, h = gScreenHeight;
    const int x0 = 200 * w / 1000, y0 = 750 * h / 1000;
    const int lh = gDlg.defaultFont ? gDlg.defaultFont->lineHeight : 0;
    int brightest = -1, lowest = QUICK_MESSAGES, highest = -1;
    // Taken once, because expiring messages lower the shared count inside the loop.
    const int count = gDlg.messageCount;
    for (int k = 0, i = gDlg.messageRead; k < count; k++, i = (i + 1) % QUICK_MESSAGES) {
        QuickMessage& m = gDlg.messages[i];
        m.time = i16(m.time - gFrameStep / 256);
        // Messages all start at 1024 and lose the same amount, so the oldest runs out first and
        // dropping it from the front is right.
        if (m.time < 0) {
            m.time = 0;
            gDlg.messageCount--;
            gDlg.messageRead = (gDlg.messageRead + 1) % QUICK_MESSAGES;
            continue;
        }
        // Brightness rises over the first 64 units, holds at 128 and falls over the last 256: time
        // 992 gives 64, 600 gives 128 and 100 gives 50.
        int a = m.time >= 961 ? (1024 - m.time) * 2 : std::min(m.time / 2, 128);
        if (m.icon) {
            u8 code = a == 128 ? prm_SPRITE : u8(prm_SPRITE | prm_SEMI);
            if (Prim* p = dlg_PushSprite(m.icon, x0 - m.icon->width / 2, y0 + lh * i - m.icon->height / 4,
                                         m.icon->height, code, 2))
                p->r = p->g = p->b = u8(a);
            dlg_PushDrawMode(ren_PageWord(dlg_SpritePage(m.icon), 1), 2);
        }
        // The row follows the ring slot, not the age, so a message stays in place when an older
        // one goes.
        dlg_DrawText(gDlg.defaultFont, m.text, x0 + 30 * w / 1000, y0 + lh * i, 2, a, a, a, 0, a == 128 ? 0 : 0x10004);
        brightest = std::max(brightest, a);
        lowest = std::min(lowest, i);
        highest = std::max(highest, i);
    }
    if (highest < 0) return;
    const int top = y0 + lh * lowest - 25 * h / 1000;
    // The backing spans the lowest to the highest slot in use; with only slots 3 and 0 in use it
    // covers all four rows.
    const int height = 40 * h / 1000 + (highest - lowest + 1) * lh;
    const int left = x0 - 25 * w / 1000, width = 400 * w / 1000;
    if (Prim* p = ren_PrimAt(gPrimWrite, sizeof(PrimRect))) {
        auto* r = reinterpret_cast<PrimRect*>(p);
        *r = PrimRect{};
        r->p.r = r->p.g = r->p.b = u8(brightest);
        r->p.code = prm_RECT | prm_SEMI;
        r->xy = { i16(left), i16(top) };
        r->width = i16(width);
        r->height = i16(height);
        ren_PushPrim(p, 3);
        gPrimWrite += sizeof(PrimRect);
    }
    if (Prim* p = ren_PrimAt(gPrimWrite, sizeof(PrimGouraudQuad))) {
        auto* q = reinterpret_cast<PrimGouraudQuad*>(p);
        *q = PrimGouraudQuad{};
        const u8 g = u8(brightest);
        // Continues the backing to the right, where its colour falls to zero over 200 per mille of
        // the width.
        const int right = left + width, fadeEnd = right + 200 * w / 1000;
        q->p.r = q->p.g = q->p.b = g;
        q->p.code = prm_GOURAUD_QUAD | prm_SEMI;
        q->xy0 = { i16(right), i16(top) };
        q->rgb1 = { 0, 0, 0, 0 };
        q->xy1 = { i16(fadeEnd), i16(top) };
        q->rgb2 = { g, g, g, 0 };
        q->xy2 = { i16(right), i16(top + height) };
        q->rgb3 = { 0, 0, 0, 0 };
        q->xy3 = { i16(fadeEnd), i16(top + height) };
        ren_PushPrim(p, 3);
        gPrimWrite += sizeof(PrimGouraudQuad);
    }
    dlg_PushDrawMode(0xC0, 3);
}

}   // namespace

void dlg_Update()
{
    if (gGameMode & mode_LOADSAVE) return;
    // Mode and lock follow the count as it stands before the boxes are updated, so a box released
    // below ends the conversation mode in the next frame. While trading, the lock is left alone.
    if (gDlg.blockingCount != 0) {
        gGameMode |= mode_CONVERSATION;
        app_LockControls(LOCK_CONVERSATION);
    } else {
        gGameMode &= ~mode_CONVERSATION;
        if (!(gGameMode & mode_TRADER)) app_UnlockControls(LOCK_CONVERSATION);
    }
    if (gDlg.openCount > 0)
        for (TextBox& box : gDlg.boxes)
            if (box.flags & tbf_INUSE) UpdateBox(&box);
    if (!Paused()) gDlg.arrowPhase += gFrameStep * 200 / 4096;
    if (gDlg.messageCount) QuickMessages();
}

void dlg_ShowQuickMessage(const char16_t* text, Sprite* icon)
{
    // Outside the load/save mode a message is dropped, not delayed, while a box is open or a
    // screen effect runs.
    if (!(gGameMode & mode_LOADSAVE) && (gDlg.openCount > 0 || scrfx_GetState() != 0)) return;
    // An empty ring starts again at slot 0, which is the top row.
    if (gDlg.messageCount == 0) gDlg.messageRead = gDlg.messageWrite = 0;
    QuickMessage& m = gDlg.messages[gDlg.messageWrite];
    // Only the pointer is kept, so the text must stay in memory until the message has run out.
    m.text = text;
    m.icon = icon;
    m.time = 1024;
    gDlg.messageWrite = (gDlg.messageWrite + 1) % QUICK_MESSAGES;
    if (gDlg.messageCount < QUICK_MESSAGES)
        gDlg.messageCount++;
    else
        gDlg.messageRead = (gDlg.messageRead + 1) % QUICK_MESSAGES;   // the oldest gives way
}
