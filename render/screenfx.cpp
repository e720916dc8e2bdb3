// render/screenfx.cpp — the full-screen effects (iris, fades, flashes and their cover), glow
// halos with rays, glare and lens flare, and textured rings in world space.
#include "render/screenfx.h"

#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/transform.h"
#include "foundation/units.h"
#include "platform/frame.h"
#include "render/anim.h"
#include "render/prim.h"
#include "shell/frame.h"
#include "shell/screen.h"
#include "world/camera.h"
#include "world/object.h"

// Screen effects, glows and rings that all end as packets in the depth buckets. scrfx_Start picks
// an effect by number and sets its starting values; scrfx_Update then advances it by gFrameStep,
// chaining 8 into 9 and 10 into 11, and lays the cover over the picture while gFadeLevel is not
// zero. Glows need scrfx_InitGlows first and draw their parts around one screen point, which
// scrfx_DrawGlowAt projects from the world. scrfx_DrawRing loads a matrix of its own and puts the
// old one back when done.
i32 gScreenEffect;
// Divides the rune's size, so a larger value draws a smaller rune with more black around it.
i32 gIrisDistance = 60000;
i32 gFadeLevel;
// Blend mode of the cover: 1 adds it and whitens the picture, 2 subtracts it and blackens the
// picture.
i32 gFadeBlend;
// An angle of 4096 per turn, so FLASH_TURNS is sixteen whole turns, where the sine is back at
// zero.
i32 gFlashPhase;
i32 gFlashSpeed;
i32 gFlashSoundPlayed;

namespace {

constexpr i32 IRIS_OPEN = 60000;
constexpr i32 IRIS_SHUT = 300;   // the least distance: the iris sizes divide by it
constexpr i32 FLASH_TURNS = 0x10000;
constexpr u16 PAGE_ADD = 0xA0;   // no texture, additive

// Angles are 4096 per turn: width 512 is a wedge of 45 degrees. The shift multiplies the rotation,
// so rows with different shifts turn at different rates.
struct RayRow {
    u16 shift;
    i16 offset, width, length;
    i32 scaled;   // length at the current screen width
};

RayRow sRays[5] = {
    { 3, 0, 512, 16, 16 },    { 2, 400, 140, 20, 20 }, { 1, 800, 256, 18, 18 },
    { 2, 1200, 200, 12, 12 }, { 1, 1600, 64, 9, 9 },
};

struct FlareRow {
    i16 quarter;    // 1 right column, 2 lower row of the glow square
    i16 position;   // 256 = twice the distance to the flare centre
    i16 size;
    u8 r, g, b;
};

const FlareRow kFlares[] = {
    { 0, 16, 80, 176, 128, 128 },   { 1, 24, 128, 176, 152, 128 },  { 3, 30, 80, 176, 176, 128 },
    { 1, 50, 280, 152, 176, 128 },  { 0, 70, 128, 128, 176, 128 },  { 3, 80, 96, 128, 176, 152 },
    { 1, 85, 128, 128, 176, 176 },  { 2, 110, 192, 128, 152, 176 }, { 0, 140, 280, 128, 128, 176 },
    { 3, 180, 256, 152, 128, 176 }, { 2, 220, 400, 176, 128, 176 }, { 3, 256, 500, 176, 128, 152 },
    { -1, 0, 0, 0, 0, 0 },
};

Sprite* sRune;
Sprite* sGlows;
Sprite* sBlackGlow;
i32 sGlowQuarter;
int sFlareCount;
i32 sCentreX, sCentreY;
i32 sFlareX, sFlareY;

int Sin(int a) { return ang_Sin(a); }
int Cos(int a) { return ang_Cos(a); }
i32 PerFrame(i32 rate) { return rate * gFrameStep >> 12; }

u16 SpritePage(const Sprite* s, int blend) { return ren_PageWord(anm_SpriteTexture(s), blend); }

void PushRect(int bucket, u8 code, i32 x, i32 y, i32 w, i32 h, int r, int g, int b)
{
    if (w <= 0 || h <= 0) return;
    auto* p = reinterpret_cast<PrimRect*>(ren_TakePrim(sizeof(PrimRect)));
    if (!p) return;
    p->p.code = code;
    p->p.r = ren_Sat8(r), p->p.g = ren_Sat8(g), p->p.b = ren_Sat8(b);
    p->xy = { i16(x), i16(y) };
    p->width = i16(w), p->height = i16(h);
    ren_PushPrim(&p->p, bucket);
}

void DrawIris()
{
    if (!sRune) return;
    i32 D = gIrisDistance < IRIS_SHUT ? IRIS_SHUT : gIrisDistance;
    // Both axes use 20000 / D pixels per texel: the sprite's full width spans one half of the
    // rune, its height the whole. Width 96 at D 60000 gives hw 32.
    i32 hw = sRune->width * 20000 / D, hh = sRune->height * 10000 / D;
    i32 cx = sCentreX, cy = sCentreY, W = gScreenWidth, H = gScreenHeight;
    if (cx - hw > 0) {
        i32 y0 = cy - hh > 0 ? cy - hh : 0;
        i32 h = 2 * hh < H - y0 ? 2 * hh : H - y0;
        PushRect(0, prm_RECT, 0, y0, cx - hw, h, 0, 0, 0);
        PushRect(0, prm_RECT, cx + hw, y0, W - (cx + hw), h, 0, 0, 0);
        if (cy - hh > 0) {
            PushRect(0, prm_RECT, 0, 0, W, cy - hh, 0, 0, 0);
            PushRect(0, prm_RECT, 0, cy + hh, W, H - (cy + hh), 0, 0, 0);
        }
    }
    TexQuad q{};
    q.clut = u16(sRune->clutRow * 64);
    q.page = u16(anm_SpriteTexture(sRune) << 9 | 0xC0);
    int u0 = sRune->u, v0 = sRune->v, u1 = u0 + sRune->width, v1 = v0 + sRune->height;
    ren_SetQuadRect(&q, cx - hw, cy - hh, cx, cy + hh, u0, v0, u1, v1);
    ren_PushTexQuad(q, prm_FLAT_TEX_QUAD | prm_RAW, prf_FILTER, 0);
    // The outer edge comes first again, so x runs backwards and the right half mirrors the left.
    ren_SetQuadRect(&q, cx + hw, cy - hh, cx, cy + hh, u0, v0, u1, v1);
    ren_PushTexQuad(q, prm_FLAT_TEX_QUAD | prm_RAW, prf_FILTER, 0);
}

// The shimmering wash of the flashes; the picture breathes with the phase.
void DrawWash()
{
    int p = gFlashPhase;
    int a = (Sin(p) + 4096) / 32, b = (Cos(p) + 4096) / 32;
    if (a > 255) a = 255;
    if (b > 255) b = 255;
    int c = ren_Sat8(a * b);
    auto* q = reinterpret_cast<PrimGouraudQuad*>(ren_TakePrim(sizeof(PrimGouraudQuad)));
    if (q) {
        q->p.code = prm_GOURAUD_QUAD | prm_SEMI;
        q->p.r = u8(b), q->p.g = u8(a), q->p.b = u8(c);
        q->xy0 = { 0, 0 };
        q->rgb1 = { u8(b), u8(b), u8(a), 0 };
        q->xy1 = { i16(gScreenWidth), 0 };
        q->rgb2 = { u8(c), u8(a), u8(b), 0 };
        q->xy2 = { 0, i16(gScreenHeight) };
        q->rgb3 = { u8(a), u8(b), u8(a), 0 };
        q->xy3 = { i16(gScreenWidth), i16(gScreenHeight) };
        ren_PushPrim(&q->p, 5);
        ren_PushDrawMode(5, PAGE_ADD);
    }
    // The projection distance swings by up to 64 either way and the depth offset is scaled by the
    // same ratio, so both are back at their normal values whenever the sine is zero.
    gTransformUnit.H = TU_PROJECTION - Sin(p) / 64;
    gDepthOffset = gTransformUnit.H * 3523 / TU_PROJECTION;
}

void PlayLightningOnce()
{
    // scrfx_Start clears the flag for effects 8 and 10, so the sound plays once per flash, not
    // once per frame.
    if (gFlashSoundPlayed) return;
    gFlashSoundPlayed = 1;
    snd_PlaySound(snd_FindSound("LIGHTNING"), 2048, -1, -1, sndf_3D, gCameraFocus, nullptr);
}

void DrawCover()
{
    PushRect(1, prm_RECT | prm_SEMI, 0, 0, gScreenWidth, gScreenHeight, gFadeLevel / 16, gFadeLevel / 16,
             gFadeLevel / 16);
    ren_PushDrawMode(1, u16(((gFadeBlend & 3) | 4) << 5));
}

// Advances the running effect; true when the fade cover is to be drawn although the level is 0.
void StepEffect()
{
    switch (gScreenEffect) {
    // The rune grows: at full steps 60000 falls by 3000 a time, nineteen frames are drawn, and the
    // twentieth passes IRIS_SHUT and ends the effect.
    case 1:
        gIrisDistance -= PerFrame(3000);
        if (gIrisDistance >= IRIS_SHUT) {
            DrawIris();
        } else {
            gIrisDistance = IRIS_SHUT;
            gScreenEffect = 0;
        }
        break;
    // The reverse: the rune shrinks and black closes in until the distance passes 60000, then a
    // cleared screen replaces the iris.
    case 2:
        if (gIrisDistance < IRIS_OPEN + 1) {
            gIrisDistance += PerFrame(3000);
            DrawIris();
        } else {
            gScreenEffect = 0;
            dx_ClearScreen();
        }
        break;
    // Like 2, but it holds the last iris until another effect is started.
    case 3:
        if (gIrisDistance < IRIS_OPEN) gIrisDistance += PerFrame(3000);
        DrawIris();
        break;
    // 4095 falls by 256 a full step and is cut to 0 on the sixteenth. The two effects differ just
    // in the blend set by scrfx_Start.
    case 4:
    case 6:
        gFadeLevel -= PerFrame(256);
        if (gFadeLevel < 1) gFadeLevel = 0, gScreenEffect = 0;
        break;
    // The effect ends but the level stays at 4095, so the cover remains until a later effect
    // lowers it.
    case 5:
    case 7:
        gFadeLevel += PerFrame(256);
        if (gFadeLevel >= 4096) gFadeLevel = 4095, gScreenEffect = 0;
        break;
    case 8:
        DrawWash();
        // Speed starts at 32 and gains 16 a full step, so the phase needs 90 such steps to reach
        // FLASH_TURNS. It is then pinned there, which leaves the projection undistorted while
        // effect 9 whitens the picture.
        gFlashPhase += gFlashSpeed * gFrameStep >> 12;
        gFlashSpeed += PerFrame(16);
        if (gFlashPhase >= FLASH_TURNS) gFadeLevel = 0, gFlashPhase = FLASH_TURNS, gFadeBlend = 1, gScreenEffect = 9;
        break;
    case 9:
        PlayLightningOnce();
        DrawWash();
        gFadeLevel += PerFrame(256);
        if (gFadeLevel >= 4096) gFadeLevel = 4095, gScreenEffect = 0;
        break;
    case 10:
        PlayLightningOnce();
        DrawWash();
        gFadeLevel -= PerFrame(256);
        if (gFadeLevel < 1) gFadeLevel = 0, gScreenEffect = 11;
        break;
    case 11:
        DrawWash();
        gFlashSpeed = gFlashSpeed - PerFrame(16) > 16 ? gFlashSpeed - PerFrame(16) : 16;
        if (gFlashPhase >= 1 && gFlashPhase <= FLASH_TURNS) {
            gFlashPhase -= gFlashSpeed * gFrameStep >> 12;
        } else {
            // The phase can overshoot zero, so the projection and depth offset are put back
            // exactly and not left to the sine.
            gFlashPhase = 0;
            gTransformUnit.H = TU_PROJECTION;
            gDepthOffset = 3523;
            gScreenEffect = 0;
        }
        break;
    default: break;
    }
}

// One pair of rays (the second mirrored through the centre) for each ray row up to the style.
void DrawRays(i32 x, i32 y, int bucket, u32 size, i32 sw, i32 sh, int r, int g, int b, u32 flags, int style)
{
    for (int i = 0; i < style; i++) {
        const RayRow& row = sRays[i];
        // Without gfl_TURNING the angle follows the screen position, so the rays rotate as the
        // light moves across the picture.
        i32 a = ((flags & gfl_TURNING) ? i32(gFrameClock >> 4) << row.shift : ((y >> 1) + x) << row.shift) + row.offset;
        if (flags & gfl_UPPER)
            a = (a & 2047) - 1024;
        else if (flags & gfl_LOWER)
            a = (a & 2047) + 1024;
        i64 Lw = i64(row.scaled) * sw >> 8, Lh = i64(row.scaled) * sh >> 8;
        i32 ex1 = i32(Cos(a) * Lw >> 12), ey1 = i32(Sin(a) * Lh >> 12);
        i32 ex2 = i32(Cos(a + row.width) * (Lw * 9 / 8) >> 12), ey2 = i32(Sin(a + row.width) * (Lh * 9 / 8) >> 12);
        for (int side = 1; side >= -1; side -= 2) {
            auto* t = reinterpret_cast<PrimGouraudTri*>(ren_TakePrim(sizeof(PrimGouraudTri)));
            if (!t) return;
            t->p.code = prm_GOURAUD_TRI | prm_SEMI;
            t->p.flags = size >= 128 ? prf_SOFTDOT : 0;
            t->p.r = ren_Sat8(r / 4), t->p.g = ren_Sat8(g / 4), t->p.b = ren_Sat8(b / 4);
            t->xy0 = { i16(x), i16(y) };
            // Near black tips make the ray fade outwards from a quarter of the glow's colour at
            // the centre.
            t->rgb1 = { 8, 8, 8, 0 };
            t->xy1 = { i16(x + side * ex1), i16(y + side * ey1) };
            t->rgb2 = { 8, 8, 8, 0 };
            t->xy2 = { i16(x + side * ex2), i16(y + side * ey2) };
            ren_PushPrim(&t->p, bucket);
        }
    }
    // Rays carry no page word, so when none of the other low four flags is set their blend mode is
    // queued here, after them.
    if ((flags & 15) == gfl_RAYS) ren_PushDrawMode(bucket, PAGE_ADD);
}

void DrawGlare(i32 x, i32 y, i32 sw, int r, int g, int b)
{
    i32 q4 = sGlowQuarter;
    // The glare uses the strip of the sprite below the two rows of quarter squares; without one
    // there is nothing to draw.
    i32 below = sGlows->height - 2 * q4;
    if (below <= 0) return;
    i32 hw = q4 * sw >> 7, hh = below * sw >> 9;
    TexQuad q{};
    q.clut = u16(sGlows->clutRow * 64);
    q.page = SpritePage(sGlows, 1);
    q.r = r / 3, q.g = g / 6, q.b = b / 3;
    int v0 = sGlows->v + 2 * q4;
    ren_SetQuadRect(&q, x - hw, y - hh, x + hw, y + hh, sGlows->u, v0, sGlows->u + sGlows->width,
                    sGlows->v + sGlows->height);
    ren_PushTexQuad(q, prm_FLAT_TEX_QUAD | prm_SEMI, prf_FILTER, 2);
}

void DrawFlare(i32 x, i32 y, i32 sw, int r, int g, int b)
{
    i32 dx = sFlareX - x, dy = sFlareY - y, q4 = sGlowQuarter;
    for (int i = 0; i < sFlareCount; i++) {
        const FlareRow& row = kFlares[i];
        i32 s = i32(i64(row.size) * q4 * sw >> 16);
        // Flares lie on the line from the glow through the flare centre: with x 100 and the centre
        // at 160, position 64 lands at 130, 128 on the centre and 256 at 220.
        i32 cx = x + (row.position * dx * 2 >> 8), cy = y + (row.position * dy * 2 >> 8);
        TexQuad q{};
        q.clut = u16(sGlows->clutRow * 64);
        q.page = SpritePage(sGlows, 1);
        q.r = row.r * r >> 8, q.g = row.g * g >> 8, q.b = row.b * b >> 8;
        int u0 = sGlows->u + (row.quarter & 1) * q4, v0 = sGlows->v + (row.quarter >> 1 & 1) * q4;
        ren_SetQuadRect(&q, cx - s / 2, cy - s / 2, cx - s / 2 + s, cy - s / 2 + s, u0, v0, u0 + q4, v0 + q4);
        ren_PushTexQuad(q, prm_FLAT_TEX_QUAD | prm_SEMI, prf_FILTER, 2);
    }
}

void DrawHalo(i32 x, i32 y, int bucket, i32 sw, i32 sh, int r, int g, int b, u32 flags)
{
    const Sprite* s = (flags & gfl_BLACK) ? sBlackGlow : sGlows;
    if (!s) return;
    int u0 = s->u, v0 = s->v;
    // The black glow uses its whole sprite, the ordinary one a quarter, yet both are drawn at a
    // size taken from sGlowQuarter.
    int tw = (flags & gfl_BLACK) ? s->width : sGlowQuarter, th = (flags & gfl_BLACK) ? s->height : sGlowQuarter;
    i32 w = sGlowQuarter * sw >> 8, h = sGlowQuarter * sh >> 8;
    i32 x0 = x - w / 2, y0 = y - h / 2, y1 = y0 + h;
    int v1 = v0 + th;
    if (flags & gfl_UPPER) {
        y1 = y, v1 = v0 + th / 2;
    } else if (flags & gfl_LOWER) {
        // v1 was computed from the old v0, so raising v0 here leaves the lower half of the
        // texture.
        y0 = y, v0 += th / 2;
    }
    TexQuad q{};
    q.clut = u16(s->clutRow * 64);
    q.page = SpritePage(s, 1);
    q.r = r, q.g = g, q.b = b;
    ren_SetQuadRect(&q, x0, y0, x0 + w, y1, u0, v0, u0 + tw, v1);
    ren_PushTexQuad(q, prm_FLAT_TEX_QUAD | prm_SEMI, prf_FILTER, bucket);
    // A second packet adds what exceeds 128: r 200 is drawn as 200 and then as 72.
    if (r > 128 || g > 128 || b > 128) {
        q.r = r - 128, q.g = g - 128, q.b = b - 128;   // written limited to 0..255
        ren_PushTexQuad(q, prm_FLAT_TEX_QUAD | prm_SEMI, prf_FILTER, bucket);
    }
}

}   // namespace

void scrfx_Init()
{
    gScreenEffect = 0;
    sRune = anm_FindSprite("RUNE");
    sCentreX = gScreenWidth / 2;
    sCentreY = gScreenHeight / 2;
}

// Other numbers, such as 0 to stop, change nothing but the effect itself; a fade level already set
// stays and keeps its cover.
void scrfx_Start(int n)
{
    gScreenEffect = n;
    switch (n) {
    case 1: gIrisDistance = IRIS_OPEN, gFadeLevel = 0; break;
    case 2: gIrisDistance = IRIS_SHUT, gFadeLevel = 0; break;
    case 3:
        if (gIrisDistance < IRIS_SHUT) gIrisDistance = IRIS_SHUT;
        break;
    case 4: gFadeLevel = 4095, gFadeBlend = 2; break;
    case 5: gFadeLevel = 0, gFadeBlend = 2; break;
    case 6: gFadeLevel = 4095, gFadeBlend = 1; break;
    case 7: gFadeLevel = 0, gFadeBlend = 1; break;
    case 8:
        gFlashPhase = 0, gFlashSpeed = 32, gFlashSoundPlayed = 0;
        mus_Play("JFLASH");
        break;
    case 10:
        gFadeLevel = 4095, gFadeBlend = 1, gFlashPhase = FLASH_TURNS, gFlashSpeed = 1536, gFlashSoundPlayed = 0;
        break;
    default: break;
    }
}

int scrfx_GetState() { return gScreenEffect; }

void scrfx_Update()
{
    StepEffect();
    if (gFadeLevel) DrawCover();
}

void scrfx_InitGlows()
{
    sGlows = anm_FindSprite("GLOWS");
    sBlackGlow = anm_FindSprite("BLACKGLOW");
    sGlowQuarter = sGlows ? sGlows->width / 2 : 0;
    sFlareCount = 0;
    while (kFlares[sFlareCount].quarter != -1) sFlareCount++;
    // Depends on the screen width, so this has to run again when that changes: length 16 at width
    // 640 becomes 32.
    for (RayRow& row : sRays) row.scaled = row.length * gScreenWidth / 320;
}

void scrfx_SetFlareCenter(i32 x, i32 y) { sFlareX = x, sFlareY = y; }

void scrfx_GetFlareCenter(i32* x, i32* y)
{
    if (x) *x = sFlareX;
    if (y) *y = sFlareY;
}

void scrfx_DrawGlowAt(const i32 pos[3], u32 size, int r, int g, int b, u32 flags, int style)
{
    i32 fade = ren_GetDistanceFade(pos);
    if (fade < 4096) r = r * fade >> 12, g = g * fade >> 12, b = b * fade >> 12;
    ScreenXY xy;
    i32 sz;
    if (!ren_ProjectPoint(pos, 0, &xy, &sz)) return;
    // Six buckets nearer than the point's own depth: sz 400 gives 194. Very near points come to 0
    // or less and are dropped.
    scrfx_DrawGlow(xy.sx, xy.sy, sz / 2 - 6, size, r, g, b, flags, style);
}

void scrfx_DrawGlow(i32 x, i32 y, int bucket, u32 size, int r, int g, int b, u32 flags, int style)
{
    if (bucket <= 0 || bucket >= DEPTH_BUCKET_COUNT) return;
    if (style < 0) style = 0;
    if (style > 5) style = 5;
    // Width sits in the low half and height in the high half: 0x00800100 is 256 by 128, and a zero
    // height means square.
    i32 sw = i32(size & 0xFFFF), sh = i32(size >> 16);
    if (!sh) sh = sw;
    if (flags & gfl_RAYS) DrawRays(x, y, bucket, size, sw, sh, r, g, b, flags, style);
    if (!sGlows) return;
    if (flags & gfl_GLARE) DrawGlare(x, y, sw, r, g, b);
    if (flags & gfl_FLARE) DrawFlare(x, y, sw, r, g, b);
    if (flags & gfl_GLOW) DrawHalo(x, y, bucket, sw, sh, r, g, b, flags);
}

namespace {

struct RingVertex {
    ScreenXY xy;
    i32 sz;
};

constexpr int RING_SEGMENTS_MAX = 64;

PrimRGB Rgb(u32 c) { return { u8(c), u8(c >> 8), u8(c >> 16), 0 }; }

// One band of the ring from radius ra at height za to rb at zb.
void DrawRingBand(const Sprite* s, int v0, int v1, i32 ra, i32 za, i32 rb, i32 zb, u32 inner, u32 outer, int segments)
{
    TransformUnit& tu = gTransformUnit;
    // One extra vertex closes the ring at angle 4096, the same place as 0.
    RingVertex in[RING_SEGMENTS_MAX + 1], out[RING_SEGMENTS_MAX + 1];
    // Limits to 16 bits, as a plain cast would wrap a large radius to the opposite side.
    auto local = [](i64 v) { return i16(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
    for (int k = 0; k <= segments; k++) {
        int a = 4096 * k / segments;
        tu.V0 = { local(i64(Sin(a)) * ra >> 12), local(i64(Cos(a)) * ra >> 12), local(za), 0 };
        mth_ProjectVertex();
        // Copied out now, because the next projection overwrites the same registers.
        in[k] = { tu.SXY0, tu.SZ1 };
        tu.V0 = { local(i64(Sin(a)) * rb >> 12), local(i64(Cos(a)) * rb >> 12), local(zb), 0 };
        mth_ProjectVertex();
        out[k] = { tu.SXY0, tu.SZ1 };
    }
    int u0 = s->u, u1 = s->u + s->width;
    for (int k = 0; k < segments; k++) {
        i32 bucket = ren_QuadBucket(in[k].sz, in[k + 1].sz, out[k].sz, out[k + 1].sz);
        // Just this segment is skipped, so a ring that reaches past the camera keeps its other
        // segments.
        if (bucket < 50 || bucket > REN_FAR) continue;
        auto* q = reinterpret_cast<PrimGouraudTexQuad*>(ren_TakePrim(sizeof(PrimGouraudTexQuad)));
        if (!q) return;
        int ua = (k & 1) ? u1 : u0, ub = (k & 1) ? u0 : u1;   // mirrored on every other step
        PrimRGB ci = Rgb(inner), co = Rgb(outer);
        q->p.code = prm_GOURAUD_TEX_QUAD | prm_SEMI;
        q->p.flags = prf_FILTER | prf_OWNDEPTH;
        q->p.r = ci.r, q->p.g = ci.g, q->p.b = ci.b;
        q->xy0 = { in[k].xy.sx, in[k].xy.sy };
        q->uv0 = { u8(ua), u8(v0) };
        q->clut = u16(s->clutRow * 64);
        q->rgb1 = ci;
        q->xy1 = { in[k + 1].xy.sx, in[k + 1].xy.sy };
        q->uv1 = { u8(ub), u8(v0) };
        q->page = SpritePage(s, 1);
        q->rgb2 = co;
        q->xy2 = { out[k].xy.sx, out[k].xy.sy };
        q->uv2 = { u8(ua), u8(v1) };
        q->rgb3 = co;
        q->xy3 = { out[k + 1].xy.sx, out[k + 1].xy.sy };
        q->uv3 = { u8(ub), u8(v1) };
        const i32 d[4] = { in[k].sz, in[k + 1].sz, out[k].sz, out[k + 1].sz };
        for (int c = 0; c < 4; c++) q->depth[c] = u16(d[c] > 65535 ? 65535 : d[c]);
        ren_PushPrim(&q->p, bucket);
    }
}

}   // namespace

void scrfx_DrawRing(const i32 pos[3], const u16 angles[3], Sprite* sprite, u32 scroll, i32 r1, i32 r2, i32 height,
                    u32 colourA, u32 colourB, int segments, u32 flags)
{
    // No steps, or a band of half a texel that the scroll would divide by: nothing to draw.
    if (!pos || !angles || !sprite || segments < 1 || sprite->height < 2) return;
    if (segments > RING_SEGMENTS_MAX) segments = RING_SEGMENTS_MAX;
    TransformUnit& tu = gTransformUnit;
    // Restored at the end so that a caller's matrix survives; the vertex and result registers do
    // not.
    Matrix saved = tu.R;
    Matrix M{};
    gm_MakeRotMatrixY(-int(angles[0]), &M);
    // The ring is built in the local x-y plane with height along z; the extra quarter turn brings
    // that axis to the vertical.
    gm_RotateMatrixX(-1024 - int(angles[1]), &M);
    gm_RotateMatrixZ(angles[2], &M);
    for (int k = 0; k < 3; k++) M.t[k] = i32(i64(pos[k]) - gCameraFocus[k]);
    Matrix view = gViewMatrix;
    view.t[0] = 0, view.t[1] = 0, view.t[2] = gDepthOffset;
    mth_ComposeMatrix(&view, &M, &tu.R);
    int v0 = sprite->v, v1 = sprite->v + sprite->height;
    if (!(flags & 2)) {
        int half = sprite->height / 2;
        // A window of half the sprite's height slides with the scroll: height 64 and scroll 10752
        // start it 42 % 32 = 10 texels down, or 21 at width 640.
        u32 shifted = gScreenWidth == 640 ? scroll >> 9 : scroll >> 8;
        v0 = sprite->v + int(shifted % u32(half));
        v1 = v0 + half;
    }
    if (flags & 1) {
        DrawRingBand(sprite, v0, v1, r1, 0, r2, height, colourA, colourB, segments);
    } else {
        // The split lies two thirds of the way out: radii 100 and 400 give 300. The colours are
        // swapped for the outer band, so colour B lies on the split and colour A on both rims.
        i32 rm = r1 + 2 * (r2 - r1) / 3;
        DrawRingBand(sprite, v0, v1, r1, 0, rm, 2 * height / 3, colourA, colourB, segments);
        DrawRingBand(sprite, v0, v1, rm, 2 * height / 3, r2, height, colourB, colourA, segments);
    }
    tu.R = saved;
}
