// ui/hud.cpp — the HUD over the play screen: the flasks with their bubbles, the health-loss flash,
// the level-up gains, the coin counter and the pause text.
#include "ui/hud.h"

#include <cstring>

#include "foundation/memory.h"
#include "foundation/random.h"
#include "hero/hero.h"
#include "render/anim.h"
#include "render/prim.h"
#include "render/texture.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "ui/compass.h"
#include "ui/font.h"
#include "ui/items.h"
#include "ui/menu.h"
#include "ui/quickslot.h"
#include "ui/text.h"
#include "world/camera.h"
#include "world/object.h"

// Draws the health and mana flasks, the coin counter, the level-up numbers and the pause text from
// one shared state, gHud. hud_Init looks up the sprites, fonts and texts by name and measures the
// flasks, so it has to run before hud_Draw. Each frame hud_Draw first slides the HUD in or out,
// then works out a Flasks value with the offsets and liquid levels and hands it to the flask
// helpers; coins and pause text take only the frame step. Rates are written for a frame step of
// 4096 and scale with it. A group's draw mode is pushed into the bucket after the group itself.
u32 gHudVisible = 1;
u32 gCutSceneBars;
HudState gHud;

namespace {

constexpr int HEALTH = 0, MANA = 1;

// A missing sprite measures 0, so the size checks further down also skip sprites that were not
// found.
int Width(const Sprite* s) { return s ? s->width : 0; }
int Height(const Sprite* s) { return s ? s->height : 0; }

// The sprite must not be null here; both callers test it before they push the page.
void PushPage(const Sprite* s, int bucket, int blend)
{
    ren_PushDrawMode(bucket, ren_PageWord(anm_SpriteTexture(s), blend));
}

// A sprite cut to rows [top, top + rows) drawn at (x, y), followed by its page.
Prim* DrawRows(Sprite* s, int x, int y, int top, int rows, int bucket, bool semi, int blend)
{
    // An empty flask has no liquid rows and a full one no empty rows: such a cut pushes neither a
    // sprite nor a page.
    if (!s || rows <= 0) return nullptr;
    Prim* p = hud_AddSprite(s, i16(x), i16(y), bucket);
    if (p) {
        auto* sp = reinterpret_cast<PrimSprite*>(p);
        // Only the texture row moves down by top; the caller has to move y itself. With 16 of 64
        // rows empty, DrawFull passes y + 16, top 16 and 48 rows.
        sp->uv.v = u8(sp->uv.v + top);
        sp->height = i16(rows);
        if (semi) p->code |= prm_SEMI;
    }
    PushPage(s, bucket, blend);
    return p;
}

// Values of one frame, filled in by hud_Draw; dx and dy are the slide offsets added to each flask
// position.
struct Flasks {
    i32 dx, dy;
    i32 empty[HUD_FLASKS];   // rows of the flask above the liquid
    bool poisoned;
};

// Moves gHud.hidden by 512 for a step of 4096, so a full slide takes eight such frames. A
// conversation hides the HUD even while gHudVisible is set, and frozen objects hold it where it
// is.
void Slide(const i32 s)
{
    i32 step = s * 512 / 4096;
    if (gObjectsFrozen) return;
    bool out = !gHudVisible || (gGameMode & mode_CONVERSATION);
    gHud.hidden += out ? step : -step;
    if (gHud.hidden < 0) gHud.hidden = 0;
    if (gHud.hidden > HUD_HIDDEN) gHud.hidden = HUD_HIDDEN;
}

i32 HitPoints() { return gHeroObject ? gHeroObject->hitPoints : gHeroStats ? gHeroStats->hitPoints : 0; }

// Rows above the liquid: the whole flask when the maximum is below 1.
i32 EmptyRows(i32 value, i32 max, const Sprite* full)
{
    // The value is clamped to 0..max first, so the result stays within 0..h. With 60 rows and 20
    // of 50 points, 30 * 60 / 50 gives 36 empty rows; the 64-bit product keeps large values from
    // overflowing.
    i32 h = Height(full);
    if (max < 1) return h;
    value = value < 0 ? 0 : value > max ? max : value;
    return i32(i64(max - value) * h / max);
}

// Each bubble starts at the inner bottom edge of its column, rises as its phase falls, and gets a
// new column, start and shade once the phase drops below 1.
void DrawBubbles(HudFlask& f, int which, const Flasks& fl, i32 s)
{
    int w = Width(f.full), h = Height(f.full);
    if (w <= 0 || h <= 0) return;   // no flask to bubble in
    for (int i = 0; i < HUD_BUBBLES; i++) {
        HudBubble& b = f.bubbles[i];
        // Higher bubbles in the array rise faster: at a step of 4096 bubble 0 loses 8 and bubble
        // 15 loses 128. Frozen objects stop the motion, but the dots are still drawn.
        if (!gObjectsFrozen) b.phase = i16(b.phase - (i + 1) * s * 8 / 4096);
        if (b.phase < 1) {
            b.column = u8(mth_Rand() % w);
            b.phase = i16(f.profile[b.column]);
            b.kind = u8(mth_Rand() % 3);
        }
        i32 y = h * b.phase / 4096;
        // Above the liquid the bubble is hidden, not restarted; it goes on rising unseen until its
        // phase runs out.
        if (y < fl.empty[which]) continue;
        Prim* p = ren_TakePrim(sizeof(PrimDot));
        if (!p) continue;
        auto* d = reinterpret_cast<PrimDot*>(p);
        d->xy = { i16(f.x + fl.dx + b.column + 1), i16(f.y + fl.dy + y) };
        int k = b.kind;
        // Each kind halves the brightness: 128 and 64 for kind 0, 64 and 32 for kind 1, 32 and 16
        // for kind 2. The brighter value goes to blue for mana, green for poisoned health and red
        // otherwise.
        int hi = 128 >> k, lo = 64 >> k;
        if (which == MANA)
            p->r = u8(lo), p->g = u8(lo), p->b = u8(hi);
        else if (fl.poisoned)
            p->r = u8(lo), p->g = u8(hi), p->b = u8(lo);
        else
            p->r = u8(hi), p->g = u8(lo), p->b = u8(lo);
        p->code = prm_DOT | prm_SEMI;
        ren_PushPrim(p, HUD_BUCKET_BUBBLES);
    }
}

void DrawFull(Sprite* full, const HudFlask& f, i32 empty, const Flasks& fl)
{
    // The same number of rows is skipped in the texture and on the screen, so the liquid picture
    // stays in place while its surface sinks.
    if (Height(full) > empty)
        DrawRows(full, f.x + fl.dx, f.y + fl.dy + empty, empty, Height(full) - empty, HUD_BUCKET_FULL, false, 0);
}

void DrawFlasks(Flasks& fl, i32 s)
{
    HudFlask& hp = gHud.flasks[HEALTH];
    HudFlask& mp = gHud.flasks[MANA];
    DrawRows(gHud.frame, gHud.x0 + fl.dx, gHud.y0 + fl.dy, 0, Height(gHud.frame), HUD_BUCKET_FRAME, false, 0);
    DrawRows(hp.empty, hp.x + fl.dx, hp.y + fl.dy, 0, fl.empty[HEALTH], HUD_BUCKET_EMPTY, true, 0);
    DrawRows(mp.empty, mp.x + fl.dx, mp.y + fl.dy, 0, fl.empty[MANA], HUD_BUCKET_EMPTY, false, 0);
    DrawBubbles(hp, HEALTH, fl, s);
    DrawBubbles(mp, MANA, fl, s);
    // One draw mode serves the dots of both flasks, so it follows both DrawBubbles calls.
    ren_PushDrawMode(HUD_BUCKET_BUBBLES, ren_PageWord(0, 1));
    DrawFull(fl.poisoned ? gHud.poison : hp.full, hp, fl.empty[HEALTH], fl);
}

// Works only while the mode is exactly mode_PLAY. lastHitPoints is not updated in other modes, so
// a loss that happened there flashes on the return to play.
void DrawFlash(const Flasks& fl, i32 s)
{
    if (gGameMode != mode_PLAY) return;
    i32 now = HitPoints();
    if (now != gHud.lastHitPoints) {
        if (now < gHud.lastHitPoints) {
            i32 fifth = gHeroStats ? gHeroStats->maxHitPoints / 5 : 0;
            // A loss of a fifth of the maximum or more gives the full 255. With a maximum of 50,
            // losing 3 points gives 3 * 200 / 10 + 55 = 115. The divisor is at least 1, which
            // covers missing stats and maxima below 5.
            i32 f = (gHud.lastHitPoints - now) * 200 / (fifth < 1 ? 1 : fifth) + 55;
            gHud.flash = f > 255 ? 255 : f;
        }
        gHud.lastHitPoints = now;
    }
    if (!gHud.flash) return;
    const HudFlask& hp = gHud.flasks[HEALTH];
    // The plain rectangle covers the flask down to where the mask sprite begins, and the mask
    // covers the rest. Without a mask its height counts as 0 and the rectangle covers the whole
    // flask.
    i32 rectHeight = Height(hp.full) - Height(gHud.mask);
    Prim* p = Width(hp.full) > 0 && rectHeight > 0 ? ren_TakePrim(sizeof(PrimRect)) : nullptr;
    if (p) {
        auto* r = reinterpret_cast<PrimRect*>(p);
        r->xy = { i16(hp.x + fl.dx), i16(hp.y + fl.dy) };
        r->width = i16(Width(hp.full));
        r->height = i16(rectHeight);
        p->r = p->g = p->b = u8(gHud.flash);
        p->code = prm_RECT | prm_SEMI;
        ren_PushPrim(p, HUD_BUCKET_EMPTY);
    }
    if (gHud.mask) {
        Prim* m = hud_AddSprite(gHud.mask, i16(hp.x + fl.dx), i16(hp.y + fl.dy + rectHeight), HUD_BUCKET_EMPTY);
        if (m) {
            m->r = m->g = m->b = u8(gHud.flash / 2);
            // The code is written anew without prm_RAW, which hud_AddSprite had set, so that the
            // fading colour takes effect on the mask.
            m->code = prm_SPRITE | prm_SEMI;
        }
        PushPage(gHud.mask, HUD_BUCKET_EMPTY, 1);
    }
    // Fades by 16 at a step of 4096: a full flash lasts 16 such frames.
    gHud.flash -= s * 16 / 4096;
    if (gHud.flash < 0) gHud.flash = 0;
}

void DrawGains(const Flasks& fl)
{
    if (!(gGameMode & mode_LEVELUP) || (!gLevelUpGains[0] && !gLevelUpGains[1])) return;
    // The offsets are parts per thousand of the screen width, the vertical one too. On a 640 pixel
    // screen the first number stands 19 pixels right of the frame's corner and 12 above it, the
    // second 38 further right.
    i32 x = gHud.x0 + fl.dx + gScreenWidth * 30 / 1000, y = gHud.y0 + fl.dy - gScreenWidth * 20 / 1000;
    for (int i = 0; i < 2; i++, x += gScreenWidth * 60 / 1000) {
        char16_t digits[8];
        inv_FormatNumber(gLevelUpGains[i], digits);
        dlg_DrawText(gHud.statusFont, digits, x, y, HUD_BUCKET_GAINS, 128, 128, 128, 0, 0xE);
        dlg_DrawText(gHud.statusFont, digits, x, y, HUD_BUCKET_GAINS, 64, 64, 64, 0, 0x1000E);
    }
}

// While the shown number differs from the real one the counter is held on screen and counts
// towards it; after that the hold runs down and the counter slides out again.
void DrawCoins(i32 s)
{
    i32 money = gHud.gold ? gHud.gold->count : 0;
    if (gHud.shownCoins != money) {
        // Counting waits until the panel is mostly in. At 80 per full step the slide passes 400 in
        // the sixth frame.
        if (gHud.coinSlide > 400) {
            gHud.countTimer -= s * 16 / 4096;
            if (gHud.countTimer < 1) {
                gHud.countTimer += 16;
                i64 diff = i64(money) - gHud.shownCoins;
                // Each count covers a tenth of what is left but at least 3, and stops exactly at
                // the target. From 0 to 100 it shows 10, then 19, and closes the last stretch in
                // steps of 3.
                i64 step = (diff < 0 ? -diff : diff) / 10;
                if (step < 3) step = 3;
                i64 shown = diff > 0 ? gHud.shownCoins + step : gHud.shownCoins - step;
                if ((diff > 0 && shown > money) || (diff < 0 && shown < money)) shown = money;
                gHud.shownCoins = i32(shown);
                inv_FormatNumber(gHud.shownCoins, gHud.coinText);
            }
        }
        gHud.coinHold = 2048;
    }
    if (!gHudVisible || gHud.coinHold == 0) {
        gHud.coinSlide -= s * 80 / 4096;
    } else {
        gHud.coinHold -= s * 16 / 4096;
        if (gHud.coinHold < 0) gHud.coinHold = 0;
        gHud.coinSlide += s * 80 / 4096;
    }
    gHud.coinSlide = gHud.coinSlide < 0 ? 0 : gHud.coinSlide > 512 ? 512 : gHud.coinSlide;
    if (!gHud.coinSlide) return;
    int cw = Width(gHud.coin), ch = Height(gHud.coin);
    // At slide 0 the coin lies just outside the top left corner; at 512 its centre is at 6.4 % of
    // the width and 8.4 % of the height. For a 32 pixel coin on a 640 pixel screen, x runs from
    // -32 to 24.
    i32 x = (gScreenWidth * 64 / 1000 + cw / 2) * gHud.coinSlide / 512 - cw;
    i32 y = (gScreenHeight * 84 / 1000 + ch / 2) * gHud.coinSlide / 512 - ch;
    DrawRows(gHud.coin, x, y, 0, ch, HUD_BUCKET_BUBBLES, false, 0);
    if (gHud.coinText[0])
        dlg_DrawText(gHud.dialogFont, gHud.coinText, x + gScreenWidth * 50 / 1000, y + gScreenHeight * 5 / 1000,
                     HUD_BUCKET_BUBBLES, 128, 128, 128, 1, 0);
}

void DrawPause(i32 s)
{
    if (!(gPauseWord & 1)) return;   // the timer stands still then, perhaps in its shown half
    // Bit 0x100 changes every 256 units, so at a step of 4096 the text is shown for 16 frames and
    // hidden for 16.
    gHud.pauseTimer += s * 16 / 4096;
    if ((gHud.pauseTimer & 0x100) && gHud.pauseText)
        dlg_DrawText(gHud.dialogFont, gHud.pauseText, gScreenWidth * 500 / 1000, gScreenHeight * 270 / 1000,
                     HUD_BUCKET_BUBBLES, 128, 64, 64, 1, txf_CENTRE);
}

}   // namespace

// For each column, searches upwards from the bottom for the first texel that differs from the key
// colour. On an empty sprite or a failed allocation the profile is left as the caller set it.
void hud_MeasureFlask(Sprite* flask, u16 profile[])
{
    int w = Width(flask), h = Height(flask);
    if (w <= 0 || h <= 0) return;
    // Halfword page coordinates; an odd u starts one texel into the first halfword.
    int odd = flask->u & 1;
    // A halfword holds two texels. With u = 5 and w = 10 the row needs (10 + 1 + 1) / 2 = 6
    // halfwords, and texel 0 is the second byte.
    int halfwords = (w + odd + 1) / 2;
    u8* texels = static_cast<u8*>(lmem_Alloc(&gMainPool, u32(halfwords * 2 * h), "FLASK"));
    if (!texels) return;
    int t = anm_SpriteTexture(flask);
    // Texture pages lie eight to a row, each 128 halfwords wide and 256 rows high: page 10 starts
    // at (256, 256).
    const i32 rect[4] = { (t & 7) * 128 + flask->u / 2, (t >> 3) * 256 + flask->v, halfwords, h };
    hwr_ReadTextureRect(rect, texels);
    auto at = [&](int x, int y) { return texels[y * halfwords * 2 + x + odd]; };
    // The bottom left texel is taken as the key colour, so the flask picture must not reach into
    // that corner.
    u8 key = at(0, h - 1);
    for (int x = 0; x < w; x++) {
        int y = h - 1;
        while (y >= 0 && at(x, y) == key) y--;
        profile[x] = u16(y * 4096 / h);   // a column all of the key colour gives -4096 / h
    }
    lmem_Free(texels, "FLASK");
}

// Pushes no draw mode; the caller has to push one after it. The primitive may still be changed
// after the push: DrawRows cuts it and DrawFlash recolours it through the returned pointer.
Prim* hud_AddSprite(Sprite* s, i16 x, i16 y, int bucket)
{
    if (!s) return nullptr;
    Prim* p = ren_TakePrim(sizeof(PrimSprite));
    if (!p) return nullptr;
    auto* sp = reinterpret_cast<PrimSprite*>(p);
    sp->xy = { x, y };
    sp->uv = { s->u, s->v };
    sp->clut = u16(s->clutRow * 64);
    sp->width = s->width;
    sp->height = s->height;
    p->r = p->g = p->b = 128;
    p->code = prm_SPRITE | prm_RAW;
    ren_PushPrim(p, bucket);
    return p;
}

static void InitFlask(HudFlask& f, const char* empty, const char* full, int x, int y)
{
    f.empty = anm_FindSprite(empty);
    f.full = anm_FindSprite(full);
    f.x = i16(x), f.y = i16(y);
    // Cleared first because hud_MeasureFlask may return without writing anything.
    std::memset(f.profile, 0, sizeof f.profile);
    hud_MeasureFlask(f.empty, f.profile);
    int w = Width(f.empty);
    for (HudBubble& b : f.bubbles) {
        b.column = u8(w > 0 ? mth_Rand() % w : 0);
        // Random phases spread the bubbles over the flask from the first frame instead of starting
        // them together at the bottom.
        b.phase = i16(mth_Rand() & 4095);
        b.kind = u8(mth_Rand() % 3);
    }
}

void hud_Init()
{
    gHud.frame = anm_FindSprite("HP_MANA_FRAME");
    gHud.poison = anm_FindSprite("HP_POISON");
    gHud.mask = anm_FindSprite("FLASK_MASK");
    gHud.coin = anm_FindSprite("COIN");
    gHud.dialogFont = dlg_FindFont("DIALOGFONT");
    gHud.statusFont = dlg_FindFont("STATUS");
    gHud.pauseText = dlg_FindText("OPT_PAUSE");
    gHud.gold = inv_FindItem("GOLDCOIN");
    hud_InitCompass();

    int w = Width(gHud.frame), h = Height(gHud.frame);
    gHud.x0 = i16(gScreenWidth * 38 / 1000);
    gHud.y0 = i16(gScreenHeight * 750 / 1000);
    // Flask places are parts per thousand of the frame's size, added to the frame's corner: a
    // frame 200 wide puts the health flask 24 pixels in.
    InitFlask(gHud.flasks[HEALTH], "HP_EMPTY", "HP_FULL", gHud.x0 + w * 120 / 1000, gHud.y0 + h * 190 / 1000);
    InitFlask(gHud.flasks[MANA], "MANA_EMPTY", "MANA_FULL", gHud.x0 + w * 660 / 1000, gHud.y0 + h * 200 / 1000);
    cam_SetViewport(0, 0, gScreenWidth, gScreenHeight);
    gHudVisible = 1;
    gCutSceneBars = 0;
    // One more than the real count makes the first DrawCoins see a difference, which slides the
    // counter in and formats coinText; until then the text is empty and not drawn.
    gHud.shownCoins = (gHud.gold ? gHud.gold->count : 0) + 1;
    gHud.coinText[0] = 0;
}

void hud_Draw()
{
    const i32 s = gFrameStep;
    Slide(s);
    Flasks fl{};
    int w = Width(gHud.frame);
    // The HUD leaves to the lower left, by the frame's width and by the distance from the frame to
    // the screen's bottom. Half hidden, with a 200 pixel frame at y 360 of 480, that is -100 and
    // 60.
    fl.dx = -(w * gHud.hidden / 4096);
    fl.dy = (gScreenHeight - gHud.y0) * gHud.hidden / 4096;
    fl.poisoned = gHeroStats && gHeroStats->poison != 0;
    fl.empty[HEALTH] = EmptyRows(HitPoints(), gHeroStats ? gHeroStats->maxHitPoints : 0, gHud.flasks[HEALTH].full);
    fl.empty[MANA] =
        EmptyRows(gHeroStats ? gHeroStats->mana : 0, gHeroStats ? gHeroStats->maxMana : 0, gHud.flasks[MANA].full);
    DrawFlasks(fl, s);
    DrawFlash(fl, s);
    // DrawFlasks draws only the health liquid, so the mana liquid follows here.
    DrawFull(gHud.flasks[MANA].full, gHud.flasks[MANA], fl.empty[MANA], fl);
    DrawGains(fl);
    DrawCoins(s);
    DrawPause(s);
    hud_DrawCompassRadarBars();
}
