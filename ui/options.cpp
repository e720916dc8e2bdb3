// ui/options.cpp — the options panel: four sliders sliding in over a text box, steered by keys or
// the mouse; every change goes straight to the sound layer, the settings and the display.
#include "ui/options.h"

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/units.h"
#include "platform/display.h"
#include "platform/packet.h"
#include "render/anim.h"
#include "render/prim.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "shell/settings.h"
#include "ui/font.h"
#include "ui/hud.h"
#include "ui/menu.h"
#include "ui/quickslot.h"
#include "ui/text.h"
#include "ui/textbox.h"

// Keeps four sliders that slide in over a text box and turns their values into sound volumes and
// display gamma. opt_Init loads the row values from gSettings and must run before the first
// opt_Update. Each opt_Update moves the slide, draws the rows through opt_DrawRow, then reads the
// keys. Mouse input is handled inside the drawing, because a click is judged against the arrow
// just placed. A changed value reaches the settings on the next draw of its row, when opt_DrawRow
// finds that it differs from lastValue.
#define SLIDER(k, py, a)                                                                                               \
    {                                                                                                                  \
        .key = (k), .x = 585, .y = (py), .labelX = -60, .delay = 0, .kind = 1, .flags = orf_ENABLED, .value = 8,       \
        .max = 10, .apply = (a), .label = nullptr, .valueText = {}, .lastValue = -1                                    \
    }

// The order is fixed: opt_Init and opt_ApplyVolumes address rows 0, 1 and 2 as effects, music and
// speech, and opt_Init addresses row 3 as gamma. The last row's null key ends the loops that walk
// the table. The starting values here are replaced by opt_Init.
OptRow gOptRows[OPT_ROWS + 1] = {
    SLIDER("OPT_SFXVOL", 235, opt_ApplyVolumes),
    SLIDER("OPT_MUSVOL", 305, opt_ApplyVolumes),
    SLIDER("OPT_SPCVOL", 375, opt_ApplyVolumes),
    { .key = "OPT_GAMMA",
      .x = 585,
      .y = 500,
      .labelX = -60,
      .delay = 0,
      .kind = 1,
      .flags = orf_ENABLED,
      .value = 5,
      .max = 20,
      .apply = opt_ApplyGamma,
      .label = nullptr,
      .valueText = {},
      .lastValue = -1 },
    { .key = nullptr,
      .x = 0,
      .y = 0,
      .labelX = 0,
      .delay = 0,
      .kind = 0,
      .flags = 0,
      .value = 0,
      .max = 0,
      .apply = nullptr,
      .label = nullptr,
      .valueText = {},
      .lastValue = 0 },
};

#undef SLIDER

OptPanel gOptPanel;

namespace {

constexpr int BUCKET_TEXT = 18;
// A lower bucket lies in front, so the arrow covers the slider pieces in bucket 18 and the
// highlight in bucket 25 stays behind the text.
constexpr int BUCKET_ARROW = 17;
constexpr int BUCKET_HIGHLIGHT = 25;
constexpr u16 PAGE_ADD = 0xA0;   // no texture, additive

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

bool Enabled(const OptRow* r) { return r && (r->flags & orf_ENABLED); }

// Turns a volume of 0..127 back into a slider value. The added 25 makes up for what value * 127 /
// 10 rounds away: value 1 is stored as 12, and (60 + 25) * 2 / 127 gives 1 again, where a plain 12
// * 10 / 127 would give 0.
int VolumeValue(u32 volume) { return Clamp(int((volume * 5 + 25) * 2 / 127), 0, 10); }

int Width(const Sprite* s) { return s ? s->width : 0; }
int Height(const Sprite* s) { return s ? s->height : 0; }

// Where a slide of t puts a row: -500 before it starts, `rest` once past a quarter turn.
i32 SlideOffset(i32 t, i32 rest, i32 span)
{
    // At t = 1024 the sine is 4096 and the result is span - 500, so span must be rest + 500 or the
    // row jumps when it comes to rest. The callers pass 500 with 1000, 175 with 675, and r.x with
    // r.x + 500.
    if (t < 0) return -500;
    if (t > 1024) return rest;
    return ang_Sin(t) * span / 4096 - 500;
}

// The room one slider unit takes: three middle pieces less the arrow's own width.
int UnitWidth(const OptRow& r)
{
    const OptPanel& p = gOptPanel;
    int wM = Width(p.sliderMiddle), wA = Width(p.arrow);
    // With a middle piece of 64 and an arrow of 32 the way is 192 + 4 - 32 = 164 pixels, so a
    // slider of 10 steps has 16 pixels a unit and one of 20 has 8. DrawSlider uses the same way
    // for the arrow; change both together.
    return r.max > 0 ? (3 * wM + wA / 8 - wA) / r.max : 0;
}

void DrawPiece(Sprite* s, int x, int y, int bucket, bool enabled, int c)
{
    // c only matters for a disabled piece; an enabled one gets the raw bit and keeps the colour
    // inv_DrawSprite gave it.
    Prim* p = inv_DrawSprite(s, x, y, bucket, 0);
    if (!p) return;
    if (enabled) {
        p->code |= prm_RAW;
    } else {
        p->code &= u8(~prm_RAW);
        p->r = p->g = p->b = u8(c);
    }
}

void DrawHighlight(int y)
{
    const int W = gScreenWidth;
    Prim* p = ren_PrimAt(gPrimWrite, sizeof(PrimRect));
    if (!p) return;
    auto* r = reinterpret_cast<PrimRect*>(p);
    *r = PrimRect{};
    r->p.code = prm_RECT | prm_SEMI;
    r->p.r = r->p.g = r->p.b = 64;
    r->xy = { i16(W * SlideOffset(gOptPanel.slide, 175, 675) / 1000), i16(y) };
    r->width = i16(680 * W / 1000);
    r->height = i16(45 * W / 1000);
    ren_PushPrim(p, BUCKET_HIGHLIGHT);
    // Claims the space just filled. Without it the next primitive placed at gPrimWrite would
    // overwrite this one.
    gPrimWrite += sizeof(PrimRect);
    ren_PushDrawMode(BUCKET_HIGHLIGHT, PAGE_ADD);
}

// Clicks beside the arrow step the value, a click on it starts a drag; a drag follows the mouse.
void HandleMouse(OptRow& r, int ax)
{
    OptPanel& p = gOptPanel;
    // The release is tested before the drag branch, so a drag ends without one more change of the
    // value.
    if (gReleasedBits & in_ACTION) p.dragged = nullptr;
    if (p.dragged == &r) {
        int unit = UnitWidth(r);
        if (unit < 1) return;   // a slider too short for its range cannot be dragged
        // Counted from the start of the drag, not from the last frame, so no remainders get lost.
        // With 16 pixels a unit and a start value of 5, a mouse 40 pixels to the right gives 5 + 2
        // = 7.
        r.value = i16(Clamp(p.dragValue + (gMousePos[0] - p.dragMouseX) / unit, 0, r.max));
        return;
    }
    if (p.current != &r || !(gInputWord & in_ACTION)) return;
    int aw = Width(p.arrow), q = aw / 4, mx = gMousePos[0];
    // Clicks step the value only beyond a quarter of the arrow's width from its edges; within that
    // margin nothing changes, though the click is still used up.
    if (mx < ax - q) {
        if (r.value > 0) r.value--;
    } else if (mx > ax + q + aw) {
        if (r.value < r.max) r.value++;
    } else if (mx >= ax && mx <= ax + aw) {
        p.dragged = &r;
        p.dragMouseX = mx;
        p.dragValue = r.value;
    }
    // Uses up the input, so neither the rows drawn later nor HandleKeys act on the same click.
    gInputWord = 0;
}

void DrawSlider(OptRow& r, int X, int Y, int c)
{
    OptPanel& p = gOptPanel;
    const int W = gScreenWidth;
    bool enabled = Enabled(&r);
    // Refreshes the texts and marks the value as seen. opt_DrawRow must compare against lastValue
    // before this, or the change would never be applied. valueText holds three digits and the
    // terminator, so max must stay below 1000.
    if (r.value != r.lastValue) {
        r.lastValue = r.value;
        r.label = dlg_FindText(r.key);
        inv_FormatNumber(r.value, r.valueText);
    }
    dlg_DrawText(p.font, r.label, X + W * r.labelX / 1000, Y, BUCKET_TEXT, c, c, c, 2, txf_RIGHT);
    dlg_DrawText(p.font, r.valueText, X, Y, BUCKET_TEXT, c, c, c, 2, txf_RIGHT);

    int wL = Width(p.sliderLeft), hL = Height(p.sliderLeft), wM = Width(p.sliderMiddle), hM = Height(p.sliderMiddle);
    int wA = Width(p.arrow), hA = Height(p.arrow);
    int x = X + wL / 3, y = Y + hL / 3;
    DrawPiece(p.sliderLeft, x, y, BUCKET_TEXT, enabled, c);
    x += wL;
    for (int k = 0; k < 3; k++, x += wM) DrawPiece(p.sliderMiddle, x, y + hM / 2, BUCKET_TEXT, enabled, c);
    DrawPiece(p.sliderRight, x, y, BUCKET_TEXT, enabled, c);
    // Value 0 puts the arrow at the left end of the middle pieces; at max it reaches an eighth of
    // its width past their right end. Multiplying before dividing keeps the full range exact, and
    // the test for max avoids a division by zero.
    int ax = X + wL / 3 + wL + (r.max > 0 ? r.value * (3 * wM + wA / 8 - wA) / r.max : 0);
    DrawPiece(p.arrow, ax, y - hA / 10, BUCKET_ARROW, enabled, c);

    if (gSettingsWord & MOUSE_STEERING) HandleMouse(r, ax);
}

// Direction keys move between the enabled rows and step the current row's value.
void HandleKeys()
{
    OptPanel& p = gOptPanel;
    // Keys take over from a running drag. With no current row the first press only selects the top
    // row and is used up, so it does not also move or step.
    if (gInputWord & in_DIRECTIONS) {
        p.dragged = nullptr;
        if (!p.current) {
            p.current = &gOptRows[0];
            gInputWord &= ~in_DIRECTIONS;
        } else if (!Enabled(p.current)) {
            gSettingsWord |= MOUSE_STEERING;
            return;
        }
    }
    if (!p.current) return;
    int at = int(p.current - gOptRows);
    if (gInputWord & in_UP) {
        // With no enabled row above, the selection goes to row 0; the search downwards instead
        // leaves it where it was.
        int to = 0;
        for (int j = at - 1; j >= 0; j--)
            if (Enabled(&gOptRows[j])) {
                to = j;
                break;
            }
        p.current = &gOptRows[to];
    } else if (gInputWord & in_DOWN) {
        for (int j = at + 1; gOptRows[j].key; j++)
            if (Enabled(&gOptRows[j])) {
                p.current = &gOptRows[j];
                break;
            }
    }
    // Taken after the move, so a left or right in the same frame steps the newly selected row.
    OptRow& r = *p.current;
    if (!Enabled(&r)) return;
    if ((gInputWord & in_LEFT) && r.value > 0)
        r.value--;
    else if ((gInputWord & in_RIGHT) && r.value < r.max)
        r.value++;
}

}   // namespace

void opt_Init()
{
    OptPanel& p = gOptPanel;
    p.sliderLeft = anm_FindSprite("OPTIONSLIDER_LINKS");
    p.sliderMiddle = anm_FindSprite("OPTIONSLIDER_MITTE");
    p.sliderRight = anm_FindSprite("OPTIONSLIDER_RECHTS");
    p.arrow = anm_FindSprite("OPTIONSLIDER_ARROW");
    // The -1 makes the first draw build the texts without calling apply, so opening the panel does
    // not write the settings back.
    for (OptRow* r = gOptRows; r->key; r++) {
        r->label = dlg_FindText(r->key);
        r->lastValue = -1;
    }
    gOptRows[0].value = i16(VolumeValue(gSettings.effectsVolume));
    gOptRows[1].value = i16(VolumeValue(gSettings.musicVolume));
    gOptRows[2].value = i16(VolumeValue(gSettings.speechVolume));
    // A gamma outside 0.5..2.5 (a hand-edited file) shows at the slider's end.
    gOptRows[3].value = i16(Clamp(int((gSettings.gamma - 0.5f) * 10), 0, gOptRows[3].max));
    p.current = &gOptRows[0];
    p.font = dlg_FindFont("DIALOGFONT");
    p.title = dlg_FindText("OPT_OPTIONS");
}

void opt_Update()
{
    OptPanel& p = gOptPanel;
    const i32 target = (gGameMode & mode_OPTIONS) ? OPT_SLIDE_OPEN : 0;
    // A frame step of 4096 moves the slide by 160, so the way to 1536 takes ten calls.
    const i32 step = gFrameStep * 160 / 4096;
    if (p.slide < target) {
        // Runs on leaving the closed state: the box opens once, the HUD goes away and a drag left
        // from last time is dropped. The matching close below waits until the slide is back at 0,
        // so the box stays up while the rows leave.
        if (p.slide == 0) {
            if (!p.box) p.box = dlg_OpenBox("OPTIONS_BGND", nullptr, nullptr);
            gHudVisible = 0;
            p.dragged = nullptr;
        }
        p.slide = p.slide + step < target ? p.slide + step : target;
    } else if (p.slide > target) {
        p.slide = p.slide - step > target ? p.slide - step : target;
        if (p.slide == target) {
            if (p.box) dlg_CloseBox(p.box);
            p.box = nullptr;
            gHudVisible = 1;
        }
    }
    if (p.slide == 0) return;

    const int W = gScreenWidth;
    i32 offset = SlideOffset(p.slide, 500, 1000);
    dlg_DrawText(p.font, p.title, W * offset / 1000, W * 100 / 1000, BUCKET_TEXT, 128, 128, 128, 2, txf_CENTRE);

    // With the mouse steering, the row under it is found anew on every draw. During a drag no row
    // is picked, and HandleMouse follows the drag without needing a current row.
    if (gSettingsWord & MOUSE_STEERING) p.current = nullptr;
    for (int i = 0; gOptRows[i].key; i++) opt_DrawRow(i);
    // Keys count only while the panel rests fully open. They are read after the drawing, so their
    // change shows on the next call.
    if (p.slide == target) HandleKeys();
}

void opt_DrawRow(int row)
{
    if (row < 0 || row >= OPT_ROWS) return;
    OptPanel& p = gOptPanel;
    OptRow& r = gOptRows[row];
    const int W = gScreenWidth, H = gScreenHeight;
    i32 xpm = SlideOffset(p.slide + r.delay, r.x, r.x + 500);
    int X = W * xpm / 1000 - Width(p.sliderLeft), Y = H * r.y / 1000;
    int c = Enabled(&r) ? 128 : 32;

    if ((gSettingsWord & MOUSE_STEERING) && !p.dragged) {
        // The sensitive area is 340 per mille of the width to both sides of X and 45 per mille of
        // the width high, although Y itself is scaled by the screen height.
        int mx = gMousePos[0], my = gMousePos[1], reach = 340 * W / 1000;
        if (mx >= X - reach && mx <= X + reach && my >= Y && my <= Y + 45 * W / 1000) {
            p.current = &r;
            if (!Enabled(&r)) gInputWord &= ~(in_ACTION | in_JUMP);
        }
    }
    // Must come before DrawSlider, which sets lastValue to value. A negative lastValue means the
    // row has not been drawn since opt_Init, so there is no change to pass on.
    if (r.lastValue >= 0 && r.lastValue != r.value && r.apply) r.apply(r.value);
    if (r.kind == 1) DrawSlider(r, X, Y, c);
    if (p.current == &r && Enabled(&r) && !(gSettingsWord & MOUSE_STEERING))
        DrawHighlight(Y - Height(p.sliderLeft) / 6);
}

// Sets all three volumes from their rows whichever slider moved, so the argument is ignored. A
// value of 8 becomes 101. A stored 100 also shows as 8, and turns into 101 once one of the three
// sliders changes.
void opt_ApplyVolumes(int)
{
    gSettings.effectsVolume = u32(gOptRows[0].value * 127 / 10);
    gSettings.musicVolume = u32(gOptRows[1].value * 127 / 10);
    gSettings.speechVolume = u32(gOptRows[2].value * 127 / 10);
    snd_SetVolumes(int(gSettings.effectsVolume), int(gSettings.musicVolume), int(gSettings.speechVolume));
}

void opt_ApplyGamma(int value)
{
    // The range 0..20 maps to 0.5..2.5 in steps of 0.1; value 5 is a gamma of 1.0.
    gSettings.gamma = float(value * 0.1 + 0.5);
    dx_SetGamma(gSettings.gamma);
}
