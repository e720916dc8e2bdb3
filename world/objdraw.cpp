// world/objdraw.cpp — the pictures of objects: animated sprites with their water line, glow and
// glint, the shadows of sprites and models, the glow markers and a debugging view cone.
#include "world/objdraw.h"

#include <cstdio>

#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/transform.h"
#include "foundation/units.h"
#include "hero/cape.h"
#include "hero/hero.h"
#include "render/anim.h"
#include "render/prim.h"
#include "render/terrain.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/objeffect.h"

// Turns world objects into screen packets sorted into depth buckets. Points are taken relative to
// the camera focus, projected, and turned into a pixel scale and a bucket; quads are then built
// and pushed. A sprite goes through animation, placing, shaping, water line and colouring in that
// order, each step filling part of one SpriteView. Parts attached to a parent reuse the frame,
// scale and flags its drawing left behind, so the parent has to be drawn first. Shadows likewise
// read the bucket stored in the object's screen[2].
constexpr u32 ALWAYS_MIRRORED = 0x1;   // flags B
constexpr u32 PARENT_VIEW_BITS = ofb_INVIEW | ofb_SLOWFADE | ofb_BLINKOFF | ofb_REFLECT;
constexpr u32 REFLECTING_CELL = 0x4;   // cell-type flag: the ground mirrors sprites
constexpr i32 SPRITE_NEAR = 103;
constexpr i32 NATIVE_LOW = 50000, NATIVE_HIGH = 80000;   // kx and ky near 65536: drawn unfiltered
constexpr u16 PAGE_ADD = 0x20;                           // blend 1 in a page word
constexpr u16 PAGE_SUBTRACT = 0x40;                      // blend 2

// --- projection -----------------------------------------------------------------------------

struct Projected {
    ScreenXY xy;
    i32 sz;
};

// A camera-relative point (16 bits a component) through the view matrix.
static Projected Project(i32 x, i32 y, i32 z)
{
    // The input is already relative to the camera focus, so the view matrix's own translation is
    // replaced by the depth offset alone. The components are cut to 16 bits: a point more than
    // 32767 units from the focus wraps round. The matrix is loaded anew on each call, so nothing
    // depends on what the transform unit held before.
    TransformUnit& tu = gTransformUnit;
    tu.R = gViewMatrix;
    tu.R.t[0] = 0, tu.R.t[1] = 0, tu.R.t[2] = gDepthOffset;
    tu.V0 = { (i16)x, (i16)y, (i16)z, 0 };
    mth_ProjectVertex();
    return { tu.SXY0, tu.SZ1 };
}

static i32 Bucket(i32 a, i32 b, i32 c) { return ren_TriBucket(a, b, c); }

// The point, and the two side points 2048 up and 4849 / 2048 to either side across the view: their
// distance on screen gives the pixel scale at the point.
struct Spread {
    Projected centre, left, right;
};

static Spread ProjectSpread(const i16 p[3])
{
    int c = gCameraHeading;
    // A sine of 4096 stands for 1, so 4096 * 4849 / 2048 puts the side point 9698 world units out,
    // the figure SPREAD_WORLD holds.
    const SinCos& a = ang_SinCos(c + 1024);
    const SinCos& b = ang_SinCos(c - 1024);
    Spread s;
    s.centre = Project(p[0], p[1], p[2]);
    s.left = Project(p[0] - a.sin * 4849 / 2048, p[1] + 2048, p[2] - a.cos * 4849 / 2048);
    s.right = Project(p[0] - b.sin * 4847 / 2048, p[1] + 2048, p[2] - b.cos * 4847 / 2048);
    return s;
}

// Pixels between the point and a side point: the scale of 9698 world units across the view there.
static i32 SideDistance(const Spread& s)
{
    // The length runs along the slanted line to the side point, so the 2048 rise counts in it as
    // well as the sideways part.
    const i32 d[2] = { s.right.xy.sx - s.centre.xy.sx, s.right.xy.sy - s.centre.xy.sy };
    return (i32)gm_Length2D(d);
}
constexpr i32 SPREAD_WORLD = 9698;

// Camera-relative position with the height shifted by dy; callers pass surface minus pos[1] to get
// the point on the ground or water straight below or above the object.
static void Relative(const i32 pos[3], i32 dy, i16 out[3])
{
    out[0] = (i16)(pos[0] - gCameraFocus[0]);
    out[1] = (i16)(pos[1] + dy - gCameraFocus[1]);
    out[2] = (i16)(pos[2] - gCameraFocus[2]);
}

// Far objects fade out; a near one keeps its packet as it is.
static void FadeWithDistance(Prim* p, const i32 pos[3])
{
    i32 fade = ren_GetDistanceFade(pos);
    if (fade < 4096) ren_FadePrim(p, fade);
}

// The texture number joins row bits 3 to 6 with a column from 0 to 7: a row value of 0x18 and
// column 2 give 0x1A.
static int SpriteTexture(const AnimFrame* f) { return (f->pageRow8 & 0x78) | (f->pageColumn & 7); }

// --- the sprite -----------------------------------------------------------------------------

// Takes place, angles, scale and screen position from the parent's frame; false when the parent
// was not drawn.
static bool FollowParent(GameObject* o)
{
    GameObject* parent = o->parent;
    if (!parent) return false;
    // Timers and view bits are copied before the parent's visibility is tested, so a part whose
    // parent is off screen still freezes and blinks with it.
    o->hitFlash = parent->hitFlash;
    o->blinkTimer = parent->blinkTimer;
    o->holdTimer = parent->holdTimer;
    o->freezeTimer = parent->freezeTimer;
    o->flagsB = (o->flagsB & ~PARENT_VIEW_BITS) | (parent->flagsB & PARENT_VIEW_BITS);
    // The attach points belong to the picture the parent showed last, so the parent's animation
    // must have run before its parts are placed. Only sprite parents have such a picture.
    const AnimFrame* frame = parent->kind == okd_SPRITE ? parent->visual.sprite.lastFrame : nullptr;
    if (!(parent->flagsB & ofb_VISIBLE) || !frame) return false;
    const AttachPoint& ap = frame->attach[o->area.creature.attachPoint % 3];
    // PlaceSprite keeps half the pixel scale in drawWidth; this undoes the halving. A parent scale
    // of 256 is stored as 128 and comes back as 257. The part holds the full value until
    // PlaceSprite reads it and halves it again, so parts of parts work the same way.
    i32 k = 2 * parent->drawWidth + 1;
    o->drawWidth = (u16)k;
    i32 sx = parent->scale[0] * k / 256, sy = parent->scale[1] * k / 256;
    for (int i = 0; i < 3; i++) o->pos[i] = parent->pos[i];
    o->pitch = parent->pitch, o->roll = parent->roll;
    i32 h = ap.horizontal * sx / 256, a = ap.angle;
    // The mirror flag is the one ShapeQuad set when it drew the parent. A mirrored parent carries
    // its parts on the other side, turned the other way.
    if (parent->flagsB & ofb_MIRRORED) h = -h, a = -a;
    o->yaw = (u16)(parent->yaw + a);
    i32 v = ap.vertical * sy / 256;
    o->screen[0] = (i16)(parent->screen[0] + h);
    o->screen[1] = (i16)(parent->screen[1] + v);
    o->screen[2] = (i16)(parent->screen[2] + ap.depth);
    o->depthBias = parent->depthBias;
    o->scale[0] = parent->scale[0], o->scale[1] = parent->scale[1];
    o->flagsB |= ofb_VISIBLE;
    // Entry 1 is the head's offset added to the body's in entry 0, so the body must be followed
    // before the head in a frame, or the sum uses an old body offset.
    if (o == gHeroBody) gHeroAttachOffsets[0][0] = (i16)h, gHeroAttachOffsets[0][1] = (i16)v;
    if (o == gHeroHead) {
        gHeroAttachOffsets[1][0] = (i16)(gHeroAttachOffsets[0][0] + h);
        gHeroAttachOffsets[1][1] = (i16)(gHeroAttachOffsets[0][1] + v);
    }
    return true;
}

// Advances the animation; returns 0 when a one-shot animation has ended, with the frame in *frame;
// *gone when it has faded out in this call.
static int Animate(GameObject* o, AnimFrame** frame, int* mirror, bool* gone)
{
    u32 flags = o->flagsA;
    // Walking is masked out only in the copy handed to the animation; the object's own flag stays,
    // so the walk resumes when the timers run out or the pause list closes.
    if (o->holdTimer || o->freezeTimer || gPauseListOpen || o->speed < 0) flags &= ~ofa_WALKING;
    SpriteAnimState* s = &o->visual.sprite.anim;
    if (s->anim == -1) std::fputs("ARGL\n", stdout);
    int running = anm_UpdateSpriteAnim(s, (i16)o->yaw, frame, mirror, flags);
    o->visual.sprite.lastFrame = *frame;
    // An ended one-shot starts dying here. With a frame step of 4096 the fade drops by 64 a frame,
    // so 1024 lasts 16 frames, or 64 frames with the slow fade's 16. While gPauseWord is set the
    // fade stands still.
    if (!running && !gPauseWord) {
        o->flagsA |= ofa_DEAD | ofa_SEMI;
        // Held at the bottom: a record kept past its removal never wraps round to full strength.
        i32 fade = o->fade - ((gFrameStep * ((o->flagsB & ofb_SLOWFADE) ? 16 : 64)) >> 12);
        o->fade = (i16)(fade < -32768 ? -32768 : fade);
        if (o->fade <= 0) o->flagsA |= ofa_REMOVED, *gone = true;
    }
    return running;
}

// Working values of one sprite for one frame. k is the pixel scale with 256 as one to one, and kx
// and ky are screen pixels per texel in 16.16 fixed point.
struct SpriteView {
    AnimFrame* frame;
    int running, mirror;
    i32 k, kx, ky;
    i32 bucket;
    TexQuad quad;
    i32 left, right;   // screen x of the quad's sides
    i32 rows, cut;     // the water line
};

// Only the four corners are tested, against a viewport starting at 0. The upper limits are
// exclusive: with a width of 320, x 319 counts as inside and 320 does not.
static bool OnViewport(const TexQuad& q)
{
    for (const PrimXY& c : q.xy)
        if (c.x >= 0 && c.x < gViewport[2] && c.y >= 0 && c.y < gViewport[3]) return true;
    return false;
}

// A sprite placed on the screen by its owner, not in the world: its screen fields are its place
// (the menu's pixel dust).
static bool ScreenSprite(const GameObject* o) { return (o->flagsB & (ofb_STATIC | ofb_ATTACHED)) == ofb_STATIC; }

// Screen position, pixel scale and bucket; false when the sprite is too near, too far or hidden.
static bool PlaceSprite(GameObject* o, SpriteView* v)
{
    bool still = (o->flagsB & ofb_STATIC) != 0;
    i32 y = o->pos[1];
    // The bob lifts the position by 768 to 1280 units just for the projection. The saved height
    // goes back before the return, so a new early return in between would make the object climb
    // every frame.
    if (o->flagsA & ofa_BOB) {
        if (!gPauseListOpen && !o->holdTimer && !o->freezeTimer)
            o->stepTimer = (i16)(o->stepTimer + ((gFrameStep * 64) >> 12));
        o->pos[1] += (ang_Sin(o->stepTimer) >> 4) + 1024;
    }
    i16 p[3];
    Relative(o->pos, 0, p);
    if (still) {
        // For an attached part drawWidth holds the full scale that FollowParent has just written,
        // not the usual half.
        v->k = (o->flagsB & ofb_ATTACHED) ? o->drawWidth : 256;
    } else {
        Spread s = ProjectSpread(p);
        o->screen[0] = s.centre.xy.sx, o->screen[1] = s.centre.xy.sy;
        // The distance between the side points is rounded to a multiple of 4, which steadies the
        // size, then brought to a 320-wide screen: 513 pixels at width 640 become 512, then 256. A
        // screen width of zero divides by 1 instead.
        v->k = ((((s.right.xy.sx - s.left.xy.sx) + 2) & ~3) * 320) / (gScreenWidth ? gScreenWidth : 1);
    }
    o->drawWidth = (u16)(v->k >> 1);
    v->kx = o->scale[0] * v->k;
    v->ky = o->scale[1] * v->k;
    if (still) {
        v->bucket = o->screen[2];
    } else {
        // The bucket comes from three depths up the standing picture: its foot, d above it and
        // halfway. d is the frame's height against the set's in 1024ths: 64 rows in a set of
        // height 128 with ky 65536 give 65536 / 128 = 512. The division is skipped when the set is
        // unknown or its scaled height rounds to 0.
        i64 d = ((i64)v->frame->height * v->ky) >> 6;
        const AnimSetInfo* info = gAnimSetInfo && (u32)o->visual.sprite.anim.set < gAnimSetCount
                                      ? &gAnimSetInfo[o->visual.sprite.anim.set]
                                      : nullptr;
        i64 per = info ? ((i64)info->height * v->ky) >> 16 : 0;
        if (per) d /= per;
        Projected a = Project(p[0], p[1], p[2]), b = Project(p[0], (i32)(p[1] + d), p[2]),
                  c = Project(p[0], (i32)(p[1] + d / 2), p[2]);
        v->bucket = Bucket(a.sz, b.sz, c.sz);
        o->screen[2] = (i16)v->bucket;
    }
    o->pos[1] = y;
    // A screen sprite of its own (the menu's) lies on the near buckets the world's sprites never use.
    i32 nearest = ScreenSprite(o) ? 0 : SPRITE_NEAR;
    return v->bucket >= nearest && v->bucket <= REN_FAR && !(o->flagsA & ofa_NODRAW);
}

static void ShapeQuad(GameObject* o, SpriteView* v)
{
    const AnimFrame* f = v->frame;
    // In the last half of a quick death the sprite narrows to nothing while it shoots up. At fade
    // 512 both factors are 1, so there is no jump; at 256 it is half as wide and (576 - 256) / 64
    // = 5 times as high.
    if ((o->flagsA & ofa_DEAD) && !(o->flagsB & ofb_SLOWFADE) && o->fade < 512) {
        v->kx = (i32)((i64)v->kx * o->fade >> 9);
        v->ky = (i32)(((i64)576 - o->fade) * v->ky >> 6);
    }
    // Large scales near the eye: the products are taken in 64 bits.
    i32 left = (i32)(-((i64)f->anchorX * v->kx) >> 16), top = (i32)(-((i64)f->anchorY * v->ky) >> 16);
    i32 w = (i32)(((i64)f->width * v->kx) >> 16), h = (i32)(((i64)f->height * v->ky) >> 16);
    // The flag reverses the mirroring the animation asked for: when both are set they cancel and
    // the picture is drawn plain.
    bool mirror = (v->mirror != 0) != ((o->flagsB & ALWAYS_MIRRORED) != 0);
    if (mirror)
        o->flagsB |= ofb_MIRRORED;
    else
        o->flagsB &= ~ofb_MIRRORED;
    i32 sx = o->screen[0], sy = o->screen[1];
    TexQuad& q = v->quad;
    q = TexQuad{};
    int u0 = f->u, u1 = f->u + f->width;
    // A mirrored sprite turns about its screen position and reads its texels from the right.
    i32 x0 = mirror ? sx - left - w : sx + left, x1 = x0 + w;
    ren_SetQuadRect(&q, x0, sy + top, x1, sy + top + h, mirror ? u1 : u0, f->v, mirror ? u0 : u1, f->v + f->height);
    if (o->flagsA & ofa_ROLL) {
        const SinCos& r = ang_SinCos(o->roll);
        for (PrimXY& c : q.xy) {
            i32 dx = c.x - sx, dy = c.y - sy;
            c.x = (i16)(sx + ((dx * r.cos - dy * r.sin) >> 12));
            c.y = (i16)(sy + ((dx * r.sin + dy * r.cos) >> 12));
        }
    }
    // These are the sides before any roll; DrawGlint uses them, and it is not called for rolling
    // sprites.
    v->left = x0, v->right = x1;
}

static bool Reflects(const GameObject* o)
{
    // The mask wraps the material into the cell-type table, which needs CELL_TYPES to be a power
    // of two.
    return (o->flagsB & ofb_REFLECT) && (gCellTypes[o->material & (CELL_TYPES - 1)].flags & REFLECTING_CELL);
}

// How many rows of the picture lie under the water or the mirroring ground; a rolling sprite is
// cut at the surface.
static void WaterLine(GameObject* o, SpriteView* v)
{
    v->rows = v->cut = 0;
    if (o->flagsB & ofb_STATIC) return;
    bool wet = o->ground < o->water;
    if (!wet && !Reflects(o)) return;
    i32 surface = wet ? o->water : o->ground;
    i16 p[3];
    Relative(o->pos, surface - o->pos[1], p);
    Projected s = Project(p[0], p[1], p[2]);
    // Screen y grows downwards, so rows is positive when the surface shows above the object's
    // position.
    v->rows = ((o->screen[1] - s.xy.sy) * o->drawWidth) / 256;
    const AnimFrame* f = v->frame;
    // The cut takes the rows below the anchor plus those under the surface: height 64, anchor 60
    // and 10 rows under give 14. Screen y and texture v lose the same number, so the remaining
    // picture is not squeezed.
    i32 cut = f->height - f->anchorY + v->rows;
    if ((o->flagsA & ofa_ROLL) && v->rows > 0 && v->rows < f->height && cut < f->height) {
        v->cut = cut;
        v->quad.xy[2].y = (i16)(v->quad.xy[2].y - cut);
        v->quad.xy[3].y = (i16)(v->quad.xy[3].y - cut);
        v->quad.uv[2].v = (u8)(v->quad.uv[2].v - cut);
        v->quad.uv[3].v = (u8)(v->quad.uv[3].v - cut);
        v->bucket = Bucket(s.sz, s.sz, s.sz) - 10;
        o->screen[2] = (i16)v->bucket;
    } else if (v->rows > 0 && v->rows < f->height) {
        // An upright sprite partly under the surface is not cut; with rows at 0, DrawGlint takes
        // its ground branch.
        v->rows = 0;
    }
}

// The mode picks the light alone, light plus the object's colour capped at 255, their product with
// 128 as neutral, or the colour alone. The product can pass 255 (255 * 255 >> 7 is 508), so users
// of the result must saturate it. Only a slow fade darkens: fade 512 halves each channel.
static void SpriteColour(const GameObject* o, int* rgb)
{
    u32 light = ren_GetLightAtPoint(o->pos);
    for (int k = 0; k < 3; k++) {
        int l = (int)((light >> (8 * k)) & 0xFF), c = o->colour[k];
        switch (o->flagsA & ofa_LIGHTMODE) {
        case 0x00: rgb[k] = l; break;
        case 0x20: rgb[k] = l + c > 255 ? 255 : l + c; break;
        case 0x40: rgb[k] = (l * c) >> 7; break;
        default: rgb[k] = c; break;
        }
        if ((o->flagsA & ofa_DEAD) && (o->flagsB & ofb_SLOWFADE)) rgb[k] = rgb[k] * o->fade / 1024;
    }
}

// Picks one of the quad's four sides at random and moves its two corners by half the frame's width
// towards the middle. For corners at 100 and 140 and a width of 40, both chosen corners land on
// 120. The middle is worked out before either corner moves.
static void Jitter(TexQuad* q, const AnimFrame* f)
{
    static const int kPairs[4][2] = { { 0, 1 }, { 2, 3 }, { 0, 2 }, { 1, 3 } };
    int pair = (mth_Rand() >> 9) & 3;
    i32 half = f->width / 2;
    i32 middle = (q->xy[0].x + q->xy[1].x) / 2;
    for (int c : kPairs[pair]) q->xy[c].x = (i16)(q->xy[c].x + (q->xy[c].x < middle ? half : -half));
}

static void DrawLit(GameObject* o, SpriteView* v, u8 code, u8 flags, int bucket)
{
    TexQuad q = v->quad;
    int rgb[3];
    SpriteColour(o, rgb);
    q.r = rgb[0], q.g = rgb[1], q.b = rgb[2];
    // The cape takes the light of the hero's body, packed with red in the low byte, before jitter
    // or distance fading.
    if (o == gHeroBody) gCapeColour = u32(ren_Sat8(rgb[0]) | ren_Sat8(rgb[1]) << 8 | ren_Sat8(rgb[2]) << 16);
    if (o->flagsA & ofa_JITTER) Jitter(&q, v->frame);
    PrimFlatTexQuad* p = ren_PushTexQuad(q, code, flags, bucket);
    if (!p) return;
    if (!ScreenSprite(o)) FadeWithDistance(&p->p, o->pos);
    // The test and the remainder read the packet after distance fading, so a bright sprite far
    // away may need no second pass. A channel at 200 leaves 72; one at 100 leaves 0.
    if (p->p.r <= 128 && p->p.g <= 128 && p->p.b <= 128) return;
    // Overbright: the picture goes on top of itself with what is left above 128.
    p->p.code |= prm_SEMI;
    TexQuad extra = q;
    extra.r = p->p.r > 128 ? p->p.r - 128 : 0;
    extra.g = p->p.g > 128 ? p->p.g - 128 : 0;
    extra.b = p->p.b > 128 ? p->p.b - 128 : 0;
    ren_PushTexQuad(extra, code, flags, bucket);
}

// Draws the picture additively, white once and then orange three times one bucket nearer. Light,
// object colour and distance fading play no part.
static void DrawFlash(const SpriteView* v, u8 flags, int bucket)
{
    TexQuad q = v->quad;
    q.page = (u16)((q.page & ~0x60) | PAGE_ADD);
    q.r = q.g = q.b = 128;
    ren_PushTexQuad(q, prm_FLAT_TEX_QUAD | prm_SEMI, flags, bucket);
    q.r = 128, q.g = 80, q.b = 32;
    for (int i = 0; i < 3; i++) ren_PushTexQuad(q, prm_FLAT_TEX_QUAD | prm_SEMI, flags, bucket - 1);
}

// A soft glint under a sprite on mirroring ground or water: two additive gouraud bands.
static void DrawGlint(const GameObject* o, const SpriteView* v, const int* rgb, int bucket)
{
    const AnimFrame* f = v->frame;
    const AnimSetInfo* info = gAnimSetInfo && (u32)o->visual.sprite.anim.set < gAnimSetCount
                                  ? &gAnimSetInfo[o->visual.sprite.anim.set]
                                  : nullptr;
    // Sizes follow the animation set's height, not the current frame's, so the glint does not
    // change size as frames change. With no set information both bands have no height.
    i32 H = info ? info->height >> 2 : 0, q = H >> 2;
    i32 top, f0;
    if (v->rows < 1) {
        top = o->screen[1] - 2 * v->rows + q;
        // Strength falls with height: standing on the ground gives 512, half the sprite's colour
        // after the shift by 10, and 512 units up gives 0, where nothing is drawn.
        f0 = o->ground - o->pos[1] + 512;
    } else {
        top = o->screen[1] + 2 * H - 2 * v->cut - q;
        f0 = o->water - o->pos[1] + 512;
    }
    if (f0 < 1) return;
    i32 bottom = top - q + H;
    u8 tv0 = (u8)(f->v + f->height / 2 - 1), tv1 = (u8)(f->v + f->height / 2);
    u16 page = (u16)(SpriteTexture(f) << 9 | 0x80 | 0x20);
    const i32 ys[2][2] = { { top, bottom }, { bottom, 2 * bottom - top } };
    for (int band = 0; band < 2; band++) {
        auto* p = reinterpret_cast<PrimGouraudTexQuad*>(ren_TakePrim(sizeof(PrimGouraudTexQuad)));
        if (!p) return;
        p->p.code = prm_GOURAUD_TEX_QUAD | prm_SEMI;
        u8 lit[3];
        for (int k = 0; k < 3; k++) lit[k] = ren_Sat8((rgb[k] * f0) >> 10);
        // The first band runs from black to lit and the second from lit to black. Black adds
        // nothing in an additive blend, so the outer edges melt away and the brightest line is
        // where the bands meet.
        const u8* upper = band == 0 ? nullptr : lit;
        const u8* lower = band == 0 ? lit : nullptr;
        p->p.r = upper ? upper[0] : 0, p->p.g = upper ? upper[1] : 0, p->p.b = upper ? upper[2] : 0;
        p->rgb1 = { (u8)(upper ? upper[0] : 0), (u8)(upper ? upper[1] : 0), (u8)(upper ? upper[2] : 0), 0 };
        p->rgb2 = { (u8)(lower ? lower[0] : 0), (u8)(lower ? lower[1] : 0), (u8)(lower ? lower[2] : 0), 0 };
        p->rgb3 = p->rgb2;
        p->xy0 = { (i16)v->left, (i16)ys[band][0] };
        p->xy1 = { (i16)v->right, (i16)ys[band][0] };
        p->xy2 = { (i16)v->left, (i16)ys[band][1] };
        p->xy3 = { (i16)v->right, (i16)ys[band][1] };
        p->uv0 = { f->u, tv0 };
        p->uv1 = { (u8)(f->u + f->width), tv0 };
        p->uv2 = { f->u, tv1 };
        p->uv3 = { (u8)(f->u + f->width), tv1 };
        p->clut = (u16)(f->clutRow * 64);
        p->page = page;
        i32 fade = ren_GetDistanceFade(o->pos);
        if (band == 1 && fade < 4096) ren_FadeGouraudQuad(&p->p, fade);
        // The depth bias may have moved the bucket out of range, so it is checked before the
        // packet is linked.
        if (bucket >= 0 && bucket < DEPTH_BUCKET_COUNT) ren_PushPrim(&p->p, bucket);
    }
}

// Following comes before animating because the animation reads the yaw and the timers copied from
// the parent. Animating comes before the visibility tests, so sprites out of view still advance,
// die and get removed.
void obj_DrawSprite(GameObject* obj)
{
    bool attached = (obj->flagsB & ofb_ATTACHED) != 0;
    bool followed = attached && FollowParent(obj);
    SpriteView v = {};
    // Marked for removal elsewhere, it still shows in this frame; faded out, it is gone now.
    bool gone = false;
    v.running = Animate(obj, &v.frame, &v.mirror, &gone);
    if (!v.frame || gone) return;
    if (!(obj->flagsB & (ofb_INVIEW | ofb_STATIC))) return;
    if (obj->blinkTimer && (obj->flagsB & ofb_BLINKOFF)) return;
    if (attached && !followed) return;
    if (!PlaceSprite(obj, &v)) return;
    ShapeQuad(obj, &v);
    if (!OnViewport(v.quad)) return;
    // Parts and their attach points rely on this flag: FollowParent refuses a parent without it.
    obj->flagsB |= ofb_VISIBLE;
    WaterLine(obj, &v);

    const AnimFrame* f = v.frame;
    v.quad.clut = (u16)(f->clutRow * 64);
    v.quad.page = ren_PageWord(SpriteTexture(f), obj->blend);
    bool native = v.kx >= NATIVE_LOW && v.kx <= NATIVE_HIGH && v.ky >= NATIVE_LOW && v.ky <= NATIVE_HIGH;
    u8 flags = native ? 0 : prf_FILTER;
    u8 code = (obj->flagsA & ofa_SEMI) ? (prm_FLAT_TEX_QUAD | prm_SEMI) : prm_FLAT_TEX_QUAD;
    int bucket = v.bucket + obj->depthBias;
    // A one-shot that has ended without a slow fade shows as a flash through its whole death,
    // together with the stretching in ShapeQuad.
    bool flash = obj->hitFlash != 0 || (!v.running && !(obj->flagsB & ofb_SLOWFADE));
    if (flash)
        DrawFlash(&v, flags, bucket);
    else
        DrawLit(obj, &v, code, flags, bucket);

    if (Reflects(obj) && !(obj->flagsA & ofa_ROLL)) {
        int rgb[3];
        SpriteColour(obj, rgb);
        DrawGlint(obj, &v, rgb, bucket);
    }
}

// The "SHADOW" picture lying flat: w pixels wide and half as high around a screen point.
static PrimFlatTexQuad* GroundQuad(ScreenXY at, i32 w, u16 blend, int r, int g, int b, int bucket)
{
    // The shadow picture is used unchecked here, so callers must first make sure it is loaded.
    const Sprite* sh = gShadowSprite;
    TexQuad q = {};
    ren_SetQuadRect(&q, at.sx - w / 2, at.sy - w / 4, at.sx + w / 2, at.sy + w / 4, sh->u, sh->v, sh->u + sh->width,
                    sh->v + sh->height);
    q.clut = (u16)(sh->clutRow * 64);
    q.page = (u16)(anm_SpriteTexture(sh) << 9 | 0x80 | blend);
    q.r = r, q.g = g, q.b = b;
    return ren_PushTexQuad(q, prm_FLAT_TEX_QUAD | prm_SEMI, 0, bucket);
}

// --- shadows --------------------------------------------------------------------------------

void obj_DrawShadow(GameObject* obj)
{
    if (!(obj->flagsA & ofa_SHADOW) || (obj->flagsA & ofa_NODRAW) || !(obj->flagsB & ofb_INVIEW)) return;
    if ((obj->flagsA & ofa_DEAD) && obj->fade <= 0) return;
    if (!gShadowSprite) return;
    // Only objects without gravity or ground handling have their heights looked up here; for the
    // others the stored ground and water are used.
    if (!(obj->flagsA & (ofa_GRAVITY | ofa_GROUND))) obj->water = obj_GetGroundAndWater(obj->pos, &obj->ground);
    // An object below the water surface casts on the ground instead. The surface is then held at
    // or below the object, so the height difference is never negative.
    bool onWater = obj->water > obj->ground && obj->pos[1] >= obj->water;
    i32 surface = onWater ? obj->water : obj->ground, bias = onWater ? 0 : 7;
    if (surface > obj->pos[1]) surface = obj->pos[1];
    // The shadow weakens by 1 for each 1024 units of height: 32 on the surface, 22 at 10240 units
    // up, and none from 32768.
    i32 a = 32 - (i32)(((i64)obj->pos[1] - surface) >> 10);
    if (a <= 0) return;
    i16 p[3];
    Relative(obj->pos, surface - obj->pos[1], p);
    Spread s = ProjectSpread(p);
    i32 bucket = Bucket(s.centre.sz, s.centre.sz, s.centre.sz) - 2;
    // Keeps the shadow at least one bucket behind the object's own, before the depth bias and the
    // extra 7 on ground are added.
    if (bucket < obj->screen[2] + 1) bucket = obj->screen[2] + 1;
    bucket += obj->depthBias + bias;
    if (bucket < REN_TERRAIN_NEAR || bucket > REN_FAR) return;
    i32 size = a;
    if (obj->flagsA & ofa_DEAD) {
        a = a * obj->fade / 1024;
        if (!(obj->flagsB & ofb_SLOWFADE)) size = a;   // the shadow shrinks as it fades
    }
    // A size of 256 at full strength 32 with a side distance of 256 gives 128 * 128 >> 7 = 128
    // pixels. The grey to subtract is about three times the strength, 96 at most.
    i32 w = ((i32)((obj_GetSize(obj) & 0xFFFF) * size) >> 6) * (SideDistance(s) / 2) >> 7;
    int grey = (a + a / 2) * 2;
    PrimFlatTexQuad* pkt = GroundQuad(s.centre.xy, w, PAGE_SUBTRACT, grey, grey, grey, bucket);
    if (pkt) FadeWithDistance(&pkt->p, obj->pos);
}

// --- markers --------------------------------------------------------------------------------

static u8 Corner(u32 colour, int k) { return (u8)(colour >> (8 * k)); }

// Draws one additive tile and returns twice the signed screen area of corners 0, 1 and 2, also
// when nothing is drawn, so the caller can tell which way the tile faces. Side faces show when the
// area is positive, top faces when it is negative.
int obj_DrawGlowQuad(const ShortVector corners[4], int top, u32 colour, u32 edges)
{
    Projected c[4];
    for (int i = 0; i < 4; i++) c[i] = Project(corners[i].x, corners[i].y, corners[i].z);
    i32 area =
        (c[1].xy.sx - c[0].xy.sx) * (c[2].xy.sy - c[0].xy.sy) - (c[2].xy.sx - c[0].xy.sx) * (c[1].xy.sy - c[0].xy.sy);
    i32 facing = top ? -area : area;
    i32 bucket = ren_QuadBucket(c[0].sz, c[1].sz, c[2].sz, c[3].sz);
    if (facing <= 0 || bucket < REN_TERRAIN_NEAR || bucket > REN_FAR) return area;
    auto* p = reinterpret_cast<PrimGouraudQuad*>(ren_TakePrim(sizeof(PrimGouraudQuad)));
    if (!p) return area;
    // Corners 0 1 / 2 3; edge bits 1 top, 2 bottom, 4 left, 8 right light the corners on them.
    static const u32 kCornerEdges[4] = { 1 | 4, 1 | 8, 2 | 4, 2 | 8 };
    PrimRGB rgb[4];
    for (int i = 0; i < 4; i++) {
        bool lit = (edges & kCornerEdges[i]) != 0;
        rgb[i] = { lit ? Corner(colour, 0) : (u8)0, lit ? Corner(colour, 1) : (u8)0, lit ? Corner(colour, 2) : (u8)0,
                   0 };
    }
    p->p.code = prm_GOURAUD_QUAD | prm_SEMI;
    p->p.r = rgb[0].r, p->p.g = rgb[0].g, p->p.b = rgb[0].b;
    p->xy0 = { c[0].xy.sx, c[0].xy.sy };
    p->rgb1 = rgb[1];
    p->xy1 = { c[1].xy.sx, c[1].xy.sy };
    p->rgb2 = rgb[2];
    p->xy2 = { c[2].xy.sx, c[2].xy.sy };
    p->rgb3 = rgb[3];
    p->xy3 = { c[3].xy.sx, c[3].xy.sy };
    ren_PushPrim(&p->p, bucket);
    // The untextured quad has no page word of its own, so a draw mode in the same bucket selects
    // the additive blend.
    ren_PushDrawMode(bucket, (u16)(0x80 | PAGE_ADD));
    return area;
}

// One face of the box: `cols` x `rows` tiles spanning from `origin` along `across` and `up`;
// only the face's outer edges glow. Stops once a tile is seen from behind.
static void GlowFace(const i32 origin[3], const i32 across[3], const i32 up[3], int cols, int rows, int top, u32 colour)
{
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            ShortVector q[4];
            // Corners 0 and 1 lie on the tile's upper edge, matching the edge bits. In a face 3
            // wide and 1 high the middle tile gets 1 | 2 = 3 and the left one 7. Multiplying
            // before dividing gives neighbouring tiles identical corners, so no gaps open.
            const int steps[4][2] = { { c, r + 1 }, { c + 1, r + 1 }, { c, r }, { c + 1, r } };
            for (int i = 0; i < 4; i++) {
                i32 v[3];
                for (int k = 0; k < 3; k++)
                    v[k] = origin[k] + across[k] * steps[i][0] / cols + up[k] * steps[i][1] / rows;
                q[i] = { (i16)v[0], (i16)v[1], (i16)v[2], 0 };
            }
            u32 edges = (r == rows - 1 ? 1u : 0u) | (r == 0 ? 2u : 0u) | (c == 0 ? 4u : 0u) | (c == cols - 1 ? 8u : 0u);
            int area = obj_DrawGlowQuad(q, top, colour, edges);
            if ((top ? -area : area) <= 0) return;
        }
    }
}

// Tiles are 512 units below a size of 4096 and 1024 from there on, rounded up: 1000 gives 2, 4095
// gives 8, 4096 gives 4. The result is at least 1, which GlowFace needs because it divides by it.
static int Tiles(i32 size)
{
    return size <= 0 ? 1 : (size + (size >= 4096 ? 1023 : 511)) / (size >= 4096 ? 1024 : 512);
}

// The pulse moves the colour between a quarter and three quarters of full and the pad between 512
// and 1024 units. A height scale of 0 selects a flat glow on the ground instead of the box.
void obj_DrawMarker(GameObject* obj)
{
    i32 s = ang_Sin(gWorldClock * 3);
    if (s < 0) s = -s;
    i32 c = (s >> 1) + 1024, pad = (s >> 3) + 512;
    u32 colour = 0;
    for (int k = 0; k < 3; k++) colour |= (u32)((obj->colour[k] * c) >> 12) << (8 * k);
    i16 p[3];
    Relative(obj->pos, 0, p);
    if (obj->scale[1] == 0) {
        if (!gShadowSprite) return;
        Spread sp = ProjectSpread(p);
        i32 bucket = Bucket(sp.centre.sz, sp.centre.sz, sp.centre.sz) + obj->depthBias - 2;
        if (bucket < REN_TERRAIN_NEAR || bucket > REN_FAR) return;
        // Converts world units to pixels: a scale of 4849 where the side distance is 200 gives 100
        // pixels.
        i32 w = (i32)((i64)SideDistance(sp) * obj->scale[0] / SPREAD_WORLD);
        GroundQuad(sp.centre.xy, w, PAGE_ADD, Corner(colour, 0) / 2, Corner(colour, 1) / 2, Corner(colour, 2) / 2,
                   bucket);
        return;
    }
    // A box from the position over its scale, grown by the pulsing pad on every side but the bottom.
    const i32 lo[3] = { p[0] - pad, p[1], p[2] - pad };
    const i32 size[3] = { obj->scale[0] + 2 * pad, obj->scale[1] + pad, obj->scale[2] + 2 * pad };
    // Tile counts come from the size without the pad, so they do not change as the marker pulses.
    const int nx = Tiles(obj->scale[0]), ny = Tiles(obj->scale[1]), nz = Tiles(obj->scale[2]);
    const i32 ax[3] = { size[0], 0, 0 }, az[3] = { 0, 0, size[2] }, upY[3] = { 0, size[1], 0 };
    // Opposite faces start at opposite corners and run in opposite directions, so each has its
    // outer side towards a viewer outside the box. The facing test then drops the far ones, and
    // the top needs its own sign.
    const i32 nax[3] = { -size[0], 0, 0 }, naz[3] = { 0, 0, -size[2] };
    const i32 front[3] = { lo[0], lo[1], lo[2] };
    const i32 back[3] = { lo[0] + size[0], lo[1], lo[2] + size[2] };
    const i32 leftFace[3] = { lo[0], lo[1], lo[2] + size[2] };
    const i32 rightFace[3] = { lo[0] + size[0], lo[1], lo[2] };
    const i32 topFace[3] = { lo[0], lo[1] + size[1], lo[2] };
    GlowFace(front, ax, upY, nx, ny, 0, colour);
    GlowFace(back, nax, upY, nx, ny, 0, colour);
    GlowFace(leftFace, naz, upY, nz, ny, 0, colour);
    GlowFace(rightFace, az, upY, nz, ny, 0, colour);
    GlowFace(topFace, ax, az, nx, nz, 1, colour);
}

// --- debugging ------------------------------------------------------------------------------

void obj_DrawDebugWedge(const i32 pos[3], int heading, int halfAngle)
{
    i16 p[3];
    Relative(pos, 0, p);
    Projected pts[3];
    pts[0] = Project(p[0], p[1], p[2]);
    for (int i = 0; i < 2; i++) {
        const SinCos& sc = ang_SinCos(heading + (i ? halfAngle : -halfAngle));
        // Both far corners lie 2048 units out at the height of pos, so the cone is drawn level.
        pts[1 + i] = Project(p[0] + (sc.sin * 2048 >> 12), p[1], p[2] - (sc.cos * 2048 >> 12));
    }
    const int ends[3][2] = { { 0, 1 }, { 1, 2 }, { 2, 0 } };
    for (const auto& e : ends) {
        auto* l = reinterpret_cast<PrimLine*>(ren_TakePrim(sizeof(PrimLine)));
        if (!l) return;
        l->p.code = prm_LINE;
        l->p.r = l->p.g = l->p.b = 255;
        l->xy0 = { pts[e[0]].xy.sx, pts[e[0]].xy.sy };
        l->xy1 = { pts[e[1]].xy.sx, pts[e[1]].xy.sy };
        // Bucket 0 is nearer than SPRITE_NEAR, where the world's sprites begin.
        ren_PushPrim(&l->p, 0);
    }
}
