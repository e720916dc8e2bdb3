// render/digits.cpp — floating damage numbers that pop, bounce, hold and spread over their object,
// and the plasma balls that hover over a parent object.
#include "render/digits.h"

#include <cstring>

#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/transform.h"
#include "render/model.h"
#include "render/prim.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "ui/font.h"
#include "world/object.h"

// Shows hit values as short-lived numbers above objects, and creates plasma objects that follow a
// parent. dig_AddNumber gives an object one number or refreshes the one it has, and Layout works
// out the glyph positions once per value. dig_Update then ages each number, moves it along with
// its object and draws it. The number and its object point at each other, and FreeDigit undoes
// both links. Plasma is separate: fx_InitPlasma must look up the models before fx_CreatePlasma
// uses them.
SmartDigit gDigits[DIGIT_POOL_SIZE];
SmartDigit* gDigitStack[DIGIT_POOL_SIZE];
int gDigitCount;
int gDigitsFree;
Font* gDigitFont;

namespace {

// Life falls by 32 per frame step of 4096, so a number lasts 48 such steps: 4 to pop out, then a
// hold until life is below 512, then the spread.
constexpr i16 DIGIT_LIFE = 1520;
constexpr i16 DIGIT_MERGE_LIFE = 1280;   // a number younger than this adds a new hit

const u32 kDigitColours[3] = { 128 | 16 << 8 | 16 << 16, 16 | 16 << 8 | 128 << 16, 128 | 128 << 8 | 128 << 16 };

u16 sPlasmaModels[4];

// An object may still point at a number that has ended, so the pointer is accepted only if its
// stack slot points back at it. The slot may since serve another object, which is why
// dig_AddNumber also compares the owner.
bool IsActive(const SmartDigit* d)
{
    return d >= gDigits && d < gDigits + DIGIT_POOL_SIZE && d->poolIndex >= 0 && d->poolIndex < gDigitCount &&
           gDigitStack[d->poolIndex] == d;
}

void FreeDigit(int at)
{
    SmartDigit* d = gDigitStack[at];
    if (d->object && d->object->digits == d) d->object->digits = nullptr;
    d->object = nullptr;
    ren_FreeStackEntry(gDigitStack, at, &gDigitCount, &gDigitsFree);
}

// Needs a value from 0 to DIGIT_VALUE_MAX, as dig_AddNumber ensures. Digits come out highest
// first: 407 has three, taken as 407 / 100 % 10 = 4, then 0, then 7.
void Layout(SmartDigit& d)
{
    i32 v = d.value;
    d.digitCount = v >= 10000 ? 5 : v >= 1000 ? 4 : v >= 100 ? 3 : v >= 10 ? 2 : 1;
    static const i32 kPowers[5] = { 1, 10, 100, 1000, 10000 };
    int widths[5] = {};
    d.width = 0;
    for (int i = 0; i < d.digitCount; i++) {
        int digit = v / kPowers[d.digitCount - 1 - i] % 10;
        u8 glyph = gDigitFont ? fnt_CharMap(gDigitFont)['0' + digit] : 0;
        bool known = gDigitFont && glyph < gDigitFont->glyphCount;
        widths[i] = known ? fnt_Array(gDigitFont, 2)[glyph] : 0;
        d.glyphs[i] = glyph;
        d.yOffsets[i] = known ? i8(fnt_Array(gDigitFont, 4)[glyph]) : 0;
        d.halfWidths[i] = u8(widths[i] / 2);
        d.width = i16(d.width + widths[i]);
    }
    // Offsets are glyph centres measured from the middle of the number: three glyphs 8 wide start
    // at x = -12 and get -8, 0 and 8.
    i32 x = -d.width / 2;
    for (int i = 0; i < d.digitCount; i++) {
        d.offsets[i] = i8(x + widths[i] / 2);
        x += widths[i];
    }
}

void Draw(const SmartDigit& d)
{
    const Font* font = gDigitFont;
    if (!font) return;
    ScreenXY at;
    i32 sz;
    if (!ren_ProjectPoint(d.pos, 0, &at, &sz)) return;
    i32 sx = at.sx, sy = at.sy;
    i32 life = d.life, s = 128, scale = 512;
    bool semi = false;
    // While popping out, s runs from 0 to 128 and scales the offsets, so the digits start stacked
    // in the middle and slide apart. During the hold s stays 128 and the quads are opaque.
    if (life >= 1392) {
        s = DIGIT_LIFE - life, semi = true;
    } else if (life < 512) {
        s = life / 4, scale = life, semi = true;
    }
    // Two bounces, the second weaker, because the mask repeats the half wave while the divisor
    // grows. On a screen 640 wide, rise 1024 lifts by 320 / 9 = 35 pixels and rise 3072 by 320 /
    // 25 = 12.
    if (d.rise < 4096) sy -= (gSinCosTable[d.rise & 2047].sin * (gScreenWidth / 2) >> 12) / ((d.rise >> 7) + 1);
    const u8* us = fnt_Array(font, 0);
    const u8* vs = fnt_Array(font, 1);
    const u8* ws = fnt_Array(font, 2);
    const u8* hs = fnt_Array(font, 3);
    i32 L = font->lineHeight;
    TexQuad q{};
    q.clut = u16(font->clutRow * 64);
    q.page = u16(((font->pageRow8 & 0x78) | (font->pageColumn & 7)) << 9 | 0xA0);
    q.r = int(d.colour & 255) * scale / 512;
    q.g = int(d.colour >> 8 & 255) * scale / 512;
    q.b = int(d.colour >> 16 & 255) * scale / 512;
    for (int i = 0; i < d.digitCount; i++) {
        u8 g = d.glyphs[i];
        if (g >= font->glyphCount) continue;
        i32 w = ws[g], h = hs[g], yo = d.yOffsets[i];
        i32 left, right, top, bottom;
        if (life >= 512) {
            left = sx + (d.offsets[i] * s >> 7) - d.halfWidths[i];
            right = left + w;
            top = sy + L + yo;
            bottom = top + h;
        } else {
            // At s = 128 these formulas give the hold layout, so the spread starts without a jump.
            // At s = 64 the centres lie 5 times as far out, and each glyph is 9 times as wide and
            // half as high.
            i32 cx = sx + d.offsets[i] * (144 - s) / 16, hw = w * (136 - s) / 16;
            left = cx - hw, right = cx + hw;
            top = sy + L + L * (128 - s) / 256 + yo;
            bottom = top + h * s / 128;
        }
        ren_SetQuadRect(&q, left, top, right, bottom, us[g], vs[g], us[g] + w, vs[g] + h);
        if (semi)
            ren_PushTexQuad(q, prm_FLAT_TEX_QUAD | prm_SEMI, prf_FILTER, 3);
        else
            ren_PushTexQuad(q, prm_FLAT_TEX_QUAD, 0, 3);
    }
}

void PlasmaBehave(GameObject* o)
{
    // Full brightness until life drops below 128, then a fade: life 50 gives 100. Life itself is
    // not lowered here.
    u8 c = u8(2 * o->life > 255 ? 255 : 2 * o->life);
    o->colour[0] = o->colour[1] = o->colour[2] = c;
    o->yaw = u16(o->yaw + ((mth_Rand() >> 6) * gFrameStep >> 12));
    o->pitch = u16(o->pitch + ((mth_Rand() >> 6) * gFrameStep >> 12));
    if (GameObject* parent = o->parent) {
        o->pos[0] = parent->pos[0], o->pos[1] = parent->pos[1] + 2048, o->pos[2] = parent->pos[2];
    }
}

}   // namespace

void dig_Init()
{
    gDigitFont = dlg_FindFont("SMARTDIGITS");
    std::memset(gDigits, 0, sizeof gDigits);
    for (int i = 0; i < DIGIT_POOL_SIZE; i++) gDigitStack[i] = &gDigits[i];
    gDigitCount = 0;
    gDigitsFree = DIGIT_POOL_SIZE;
}

void dig_AddNumber(GameObject* obj, i32 value, int colourIndex)
{
    if (!obj) return;
    // Five digit places: what does not fit is shown as the largest number they hold.
    if (value < 0) value = 0;
    if (value > DIGIT_VALUE_MAX) value = DIGIT_VALUE_MAX;
    SmartDigit* d = obj->digits;
    if (d && IsActive(d) && d->object == obj) {
        // Only a recent hit is added to: after 8 steps of 4096 life is 1264, and the new value
        // replaces the old one. Either way the life restarts and the number pops again.
        if (d->life >= DIGIT_MERGE_LIFE)
            value = i32(i64(value) + d->value > DIGIT_VALUE_MAX ? DIGIT_VALUE_MAX : value + d->value);
    } else {
        // With the pool full a new number is dropped, while an object that already has one can
        // still refresh it.
        if (gDigitsFree <= 0 || gDigitCount >= DIGIT_POOL_SIZE) return;
        d = gDigitStack[gDigitCount];
        d->poolIndex = i16(gDigitCount);
        gDigitCount++;
        gDigitsFree--;
    }
    d->value = value;
    d->object = obj;
    for (int k = 0; k < 3; k++) d->pos[k] = obj->pos[k];
    d->life = DIGIT_LIFE;
    d->rise = 0;
    d->colour = kDigitColours[colourIndex >= 0 && colourIndex < 3 ? colourIndex : 2];
    Layout(*d);
    obj->digits = d;
}

void dig_Update()
{
    i32 dt = gFrameStep;
    for (int i = 0; i < gDigitCount;) {
        SmartDigit& d = *gDigitStack[i];
        if (!gPauseListOpen) {
            d.life = i16(d.life - (32 * dt >> 12));
            d.rise = i16(d.rise + (5 * dt >> 6));
        }
        // Checked even while the pause list is open, so Draw gets only positive lives.
        if (d.life <= 0) {
            FreeDigit(i);
            continue;
        }
        i++;
        // Without an object the number stays at its last position until its life runs out.
        if (d.object)
            for (int k = 0; k < 3; k++) d.pos[k] = d.object->pos[k];
        Draw(d);
    }
}

void fx_InitPlasma()
{
    // The order defines the colour argument of fx_CreatePlasma, which keeps only its low two bits:
    // 4 gives red again.
    static const char* const kNames[4] = { "PLASMA_RED", "PLASMA_GREEN", "PLASMA_BLUE", "PLASMA_YELLOW" };
    for (int i = 0; i < 4; i++) sPlasmaModels[i] = ren_FindModel(kNames[i]);
}

GameObject* fx_CreatePlasma(GameObject* parent, int colour, u16 life)
{
    if (!parent) return nullptr;
    GameObject* o = obj_Create(okd_RIGID);
    if (!o) return nullptr;
    o->visual.rigid.model = i16(sPlasmaModels[colour & 3]);
    o->colour[0] = o->colour[1] = o->colour[2] = 128;
    // Setting prevPos as well means the new object starts without any apparent movement.
    // PlasmaBehave later lifts it 2048 above the parent.
    for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = parent->pos[k];
    o->range = 0;
    o->life = life;
    o->parent = parent;
    o->flagsA = ((o->flagsA & ~ofa_LIGHTMODE) | 0x60 | ofa_CUTSCENE) & ~(ofa_GROUND | ofa_TERRAIN);
    o->behave = PlasmaBehave;
    return o;
}
