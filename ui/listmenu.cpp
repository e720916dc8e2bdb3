// ui/listmenu.cpp — the one generic list menu: items over a darkened box, keys or mouse.
#include "ui/listmenu.h"

#include <algorithm>
#include <cstdlib>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/units.h"
#include "render/anim.h"
#include "render/prim.h"
#include "render/vfx.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "shell/settings.h"
#include "ui/font.h"
#include "ui/quickslot.h"
#include "ui/text.h"

namespace {

constexpr u32 mop_HORIZONTAL = 0x1;
// Only KeyInput tests this bit, so the back key does nothing while the mouse steers.
constexpr u32 mop_BACKCLOSES = 0x2;
constexpr u32 GREY = 128 | 128 << 8 | 128 << 16;
constexpr int LINE_UNITS = 256;
constexpr u32 in_BACK = 0x10;

// The caller's own array: values are changed in place, so it must stay alive until another
// menu_Open replaces it.
MenuItem* sItems;
int sCount;     // items taken, at most MENU_MAX_ITEMS
int sCurrent;   // -1: the menu is closed
Font* sFont;
int sBox[4];
int sFirstX, sFirstY;
u32 sOptions;
int sStep;
const char16_t* sTexts[MENU_MAX_ITEMS];
const char16_t* sValues[MENU_MAX_ITEMS];
const char16_t* sOnText;
const char16_t* sOffText;
// 0 stops input and turns the highlight grey, but the items are still drawn.
int sInput = 1;
i32 sPulse, sBoxTimer;
u32 sBoxColours[8];
MenuTextCallback sTextCallback;
MenuActionCallback sActionCallback;
int sSpritesLoaded;
Sprite* sLightning;
Sprite* sBlob;

bool Disabled(int i) { return (sItems[i].flags & mif_DISABLED) != 0; }

void ItemPos(int i, int* x, int* y)
{
    *x = sFirstX;
    *y = sFirstY;
    if (sOptions & mop_HORIZONTAL)
        *x += i * sStep;
    else
        *y += i * (sFont ? sFont->lineHeight : 0);
}

// The mouse box of item i: left, top, width, height.
void MouseBox(int i, int box[4])
{
    // Every size is per mille of the screen width, heights too. At width 640 a horizontal item's
    // box starts 44 left of and 23 above its position and measures 89 by 47.
    int x, y, w = gScreenWidth;
    ItemPos(i, &x, &y);
    if (sOptions & mop_HORIZONTAL) {
        box[0] = x - 70 * w / 1000;
        box[1] = y - 37 * w / 1000;
        box[2] = 140 * w / 1000;
        box[3] = 74 * w / 1000;
    } else {
        box[0] = x - 200 * w / 1000;
        box[1] = y;
        box[2] = 400 * w / 1000;
        box[3] = 37 * w / 1000;
    }
}

void RenewValue(int i)
{
    if (!sItems || i >= sCount) return;   // the action closed the menu (or opened another)
    const MenuItem& it = sItems[i];
    bool empty = !it.key || !it.key[0];
    sValues[i] = (sTextCallback && !empty) ? sTextCallback(i, it.value) : nullptr;
}

// Clearing the input word keeps the closing press from being acted on again by whatever reads the
// word next. The items and their count stay set.
void Close()
{
    sCurrent = -1;
    gPauseWord &= ~1u;
    gInputWord = 0;
}

void Flip(MenuItem& it) { it.value = it.value == it.min ? it.max : it.min; }

// A chosen action item or kind 0: runs the callback; closing when asked to.
void RunAction(int i, bool close)
{
    // Closing comes before the callback, so a callback that opens another menu does not have its
    // new selection wiped.
    if (close)
        Close();
    else
        gInputWord = 0;
    if (sActionCallback) sActionCallback(i);
}

u32 SwapDirections(u32 in)
{
    // Clears the top four bits of both 16-bit halves; the loop then fills each half from the same
    // half of the input. Right becomes down and so moves to the next item, while up and down
    // become the value keys.
    u32 out = in & ~0xF000F000u;
    for (int half = 0; half < 32; half += 16) {
        u32 h = in >> half;
        if (h & in_LEFT) out |= in_UP << half;
        if (h & in_RIGHT) out |= in_DOWN << half;
        if (h & in_UP) out |= in_LEFT << half;
        if (h & in_DOWN) out |= in_RIGHT << half;
    }
    return out;
}

// Hovering alone moves the selection. A click runs an action item or flips a kind 1 item; other
// kinds keep their value.
void MouseInput(u32 in)
{
    int hit = -1;
    for (int i = 0; i < sCount; i++) {
        if (Disabled(i)) continue;
        int box[4];
        MouseBox(i, box);
        int mx = gMousePos[0], my = gMousePos[1];
        // The right and bottom edges lie outside the box. The loop runs on after a hit, so the
        // last of several overlapping items wins.
        if (mx >= box[0] && mx < box[0] + box[2] && my >= box[1] && my < box[1] + box[3]) hit = i;
    }
    if (hit < 0) return;
    sCurrent = hit;
    if (!(in & in_ACTION)) return;
    MenuItem& it = sItems[hit];
    if ((it.flags & mif_ACTION) || it.kind == 0)
        RunAction(hit, true);
    else if (it.kind == 1)
        Flip(it);
    // The callback may have replaced the item array, so the value is fetched again by index and
    // not through the reference.
    RenewValue(hit);
}

// Returns false when the back key closed the menu.
bool KeyInput(u32 in)
{
    if ((sOptions & mop_BACKCLOSES) && (in & in_BACK)) {
        Close();
        return false;
    }
    if (sOptions & mop_HORIZONTAL) in = SwapDirections(in);
    // The search skips disabled items and stops at the ends of the list; with no enabled item that
    // way the selection stays.
    if (in & in_DOWN) {
        for (int j = sCurrent + 1; j < sCount; j++)
            if (!Disabled(j)) {
                sCurrent = j;
                break;
            }
    } else if (in & in_UP) {
        for (int j = sCurrent - 1; j >= 0; j--)
            if (!Disabled(j)) {
                sCurrent = j;
                break;
            }
    }
    // Read after the move, so an action or value key in the same frame applies to the newly
    // selected item.
    int i = sCurrent;
    MenuItem& it = sItems[i];
    bool wrap = (it.flags & mif_WRAP) != 0;
    if (in & (in_ACTION | in_JUMP)) {
        if ((it.flags & mif_ACTION) || it.kind == 0) {
            RunAction(i, (it.flags & mif_CLOSES) != 0);
        } else if (it.kind == 1) {
            Flip(it);
        }
    } else if (in & in_LEFT) {
        // With limits 0 and 3, left at 0 gives 3 when wrapping and stays at 0 otherwise.
        if (wrap)
            it.value = it.value - 1 < it.min ? it.max : i16(it.value - 1);
        else if (it.value > it.min)
            it.value--;
    } else if (in & in_RIGHT) {
        if (wrap)
            it.value = it.value + 1 > it.max ? it.min : i16(it.value + 1);
        else if (it.value < it.max)
            it.value++;
    } else {
        return true;
    }
    RenewValue(i);
    return true;
}

// A sine of 4096 gives 255 and one of -4096 gives -1, raised to 32. The lower limit matters
// because the results are packed as bytes, and a negative one would spill over the other channels.
int Fade(i32 a) { return std::max(32, ang_Sin(a) / 32 + 127); }

void DrawHighlight(int i)
{
    if (sInput) {
        sBoxTimer += gFrameStep * 64 / 4096;
        for (int k = 0; k < 8; k++) {
            // Colours and channels are both 512 apart, so each colour's green equals the next
            // one's red and the pattern travels along the outline.
            i32 t = sBoxTimer + 512 * k;
            sBoxColours[k] = u32(Fade(t)) | u32(Fade(t + 512)) << 8 | u32(Fade(t + 1024)) << 16;
        }
    } else {
        for (u32& c : sBoxColours) c = GREY;
    }
    int box[4];
    MouseBox(i, box);
    fx_DrawBoxLines(sBoxColours, i16(box[0]), i16(box[1]), 140 * gScreenWidth / 1000, box[3], 8);
}

void DrawBackground()
{
    // The write position advances only when a primitive was obtained, so either of the two can be
    // skipped without harming the other.
    if (Prim* p = ren_PrimAt(gPrimWrite, sizeof(PrimRect))) {
        auto* r = reinterpret_cast<PrimRect*>(p);
        *r = PrimRect{};
        r->p.code = prm_RECT | prm_SEMI;
        r->xy = { i16(sBox[0]), i16(sBox[1]) };
        r->width = i16(sBox[2]);
        r->height = i16(sBox[3]);
        ren_PushPrim(p, 20);
        gPrimWrite += sizeof(PrimRect);
    }
    if (Prim* p = ren_PrimAt(gPrimWrite, sizeof(PrimDrawMode))) {
        auto* m = reinterpret_cast<PrimDrawMode*>(p);
        *m = PrimDrawMode{};
        m->p.code = prm_DRAWMODE;
        m->page = 0x80;
        ren_PushPrim(p, 20);
        gPrimWrite += sizeof(PrimDrawMode);
    }
}

int Append(char16_t* line, int n, const char16_t* s)
{
    // Stops one unit early to leave room for the terminator. Null text adds nothing, and the
    // returned length lets calls be chained.
    for (; s && *s && n < LINE_UNITS - 1; s++) line[n++] = *s;
    line[n] = 0;
    return n;
}

}   // namespace

// Set these before menu_Open, which already asks the text callback for the first value texts.
// Opening with null items drops both.
void menu_SetCallbacks(MenuTextCallback text, MenuActionCallback action)
{
    sTextCallback = text;
    sActionCallback = action;
}

void menu_Open(MenuItem* items, const char* font, int x, int y, int width, int height, int textX, int textY,
               u32 options, int step)
{
    if (!items) {
        sItems = nullptr;
        sCount = 0;
        sCurrent = -1;
        sTextCallback = nullptr;
        sActionCallback = nullptr;
        return;
    }
    for (u32& c : sBoxColours) c = GREY;
    sInput = 1;
    sFont = dlg_FindFont(font);
    sBox[0] = x;
    sBox[1] = y;
    sBox[2] = width;
    sBox[3] = height;
    // The text origin is per mille of the box: width 400 with textX 500 starts 200 to the right of
    // x.
    sFirstX = x + width * textX / 1000;
    sFirstY = y + height * textY / 1000;
    sOptions = options;
    sStep = step;
    sItems = items;
    sCount = 0;
    // The per-item text tables hold 16 items: a longer list is cut there.
    while (sCount < MENU_MAX_ITEMS && items[sCount].key) sCount++;
    // The count must be final here, because RenewValue ignores indexes at or beyond it. An item
    // with an empty key keeps its place in the list but has no text.
    for (int i = 0; i < sCount; i++) {
        bool empty = !items[i].key[0];
        sTexts[i] = empty ? nullptr : dlg_FindText(items[i].key);
        RenewValue(i);
    }
    sOffText = dlg_FindText("OPT_OFF");
    sOnText = dlg_FindText("OPT_ON");
    sCurrent = sCount > 0 ? 0 : -1;
}

void menu_Select(int index)
{
    // A disabled item is accepted here; the next menu_Update moves the selection off it.
    if (sCurrent < 0 || index < 0 || index >= sCount) return;
    sCurrent = index;
}

void menu_SetVisible(int on) { sInput = on ? 1 : 0; }

void menu_Update()
{
    if (sCurrent < 0 || !sItems) return;
    // Compared at the end to play the sound for any change of selection, including the -1 left by
    // closing.
    const int start = sCurrent;

    // Looks towards the first item, then towards the last. If all are disabled the selection stays
    // where it is.
    if (Disabled(sCurrent)) {
        int j = sCurrent;
        while (j > 0 && Disabled(j)) j--;
        if (Disabled(j)) {
            j = sCurrent;
            while (j < sCount - 1 && Disabled(j)) j++;
        }
        if (!Disabled(j)) sCurrent = j;
    }

    bool open = true;
    if (sInput) {
        u32 in = gInputWord;
        // An action or jump press that did not come from the mouse switches mouse steering off, so
        // KeyInput handles that same press.
        if ((gSettingsWord & MOUSE_STEERING) && (in & (in_ACTION | in_JUMP)) &&
            !(gMouseInputWord & (in_ACTION | in_JUMP)))
            gSettingsWord &= ~MOUSE_STEERING;
        if (gSettingsWord & MOUSE_STEERING)
            MouseInput(in);
        else
            open = KeyInput(in);
    }

    // KeyInput returns true even when an action closed the menu, hence the second test.
    if (open && sCurrent >= 0) {
        for (int i = 0; i < sCount; i++) {
            int x, y;
            ItemPos(i, &x, &y);
            if (i == sCurrent) {
                // The selected item pulses: a sine of 0 gives the colour 0, 64, 128 and one of
                // 4096 gives 32, 128, 128.
                int s = std::abs(int(ang_Sin(sPulse)));
                menu_DrawItem(i, x, y, s / 128, s / 64 + 64, 128);
                if (sItems[i].flags & mif_HIGHLIGHT) DrawHighlight(i);
            } else if (Disabled(i)) {
                menu_DrawItem(i, x, y, 64, 64, 64);
            } else {
                menu_DrawItem(i, x, y, 128, 128, 128);
            }
        }
        DrawBackground();
    }
    if (open) sPulse += gFrameStep * 64 / 4096;

    if (sCurrent != start) snd_PlaySound(snd_FindSound("MENU_SELECT"), 4096, -1, -1, sndf_2D, nullptr, nullptr);
}

void menu_DrawItem(int index, int x, int y, int r, int g, int b)
{
    if (index < 0 || index >= sCount || !sTexts[index] || (r == 0 && g == 0 && b == 0)) return;
    const MenuItem& it = sItems[index];
    char16_t line[LINE_UNITS];
    int n = Append(line, 0, sTexts[index]);
    // Text from the callback takes precedence over the on/off word of kind 1 and the number of
    // kind 2.
    if (sValues[index]) {
        n = Append(line, n, u" ");
        Append(line, n, sValues[index]);
    } else if (it.kind == 1) {
        n = Append(line, n, u" ");
        Append(line, n, it.value == it.min ? sOffText : sOnText);
    } else if (it.kind == 2) {
        char16_t digits[16];
        n = Append(line, n, u" ");
        inv_FormatNumber(it.value, digits);
        Append(line, n, digits);
    }
    int shadow = (it.flags & mif_OUTLINE) ? 0 : 1;
    // Only flag bits 0, 1 and 3 are passed on to the text drawing.
    dlg_DrawText(sFont, line, x, y, 8, r, g, b, shadow, it.flags & 0x000B);
}

void menu_LoadSprites()
{
    // The lookups run once; later calls return at once, whatever was found.
    if (sSpritesLoaded) return;
    sSpritesLoaded = 1;
    sLightning = anm_FindSprite("LIGHTNING_BLUE");
    sBlob = anm_FindSprite("PARTICLE_BLOB");
}
