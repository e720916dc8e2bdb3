// render/vfx.cpp — one-off effects: the timed teleport, the teleporter field, beams and ribbons,
// blood drops that leave pools, pulsing glows, shaded and outlined screen boxes and the tutorial's
// flash rectangles.
#include "render/vfx.h"

#include <cstring>

#include "audio/music.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/transform.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "render/anim.h"
#include "render/decal.h"
#include "render/particle.h"
#include "render/prim.h"
#include "render/screenfx.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "shell/settings.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/objeffect.h"

namespace {

// Runs short-lived visual effects in two ways. Timed effects and flash frames live in fixed tables
// that fx_Update walks every frame, while the teleporter field, blood drops and pulse glows are
// game objects carrying their own behave and draw callbacks, with private state in the object's
// class area. Beams and boxes are drawn at once as packets pushed into depth buckets. fx_Init must
// run first, since it resets the tables and looks up the shared sprites. A teleport is two table
// entries sharing one progress value and one stage: the first grows a column round the hero, the
// second moves him and shrinks it.
void TeleportOut();
void TeleportIn();

}   // namespace

// Order matters: fx_StartTeleport addresses entries 0 and 1 by index, and fx_Update runs them in
// table order, so on the handover frame the outgoing handler runs for the last time before the
// incoming one moves the hero.
TimedEffect gTimedEffects[] = {
    { "TELEPORT_OUT", 0, 0, TeleportOut },
    { "TELEPORT_IN", 0, 0, TeleportIn },
    { nullptr, 0, 0, nullptr },
};
FlashRect gFlashRects[FLASH_RECTS];

namespace {

constexpr u16 PAGE_ADD = 0xA0;
// The cap on the progress. The glow in TeleportOut packs p / 6 and p / 3 into 16-bit halves, at
// most 2560 and 5120 here.
constexpr i32 TELEPORT_FULL = 15360;
constexpr i32 TELEPORT_WHITE = 11161;   // the fade to white starts here

Sprite* sGlowStar;
Sprite* sPool;
Sprite* sShockwave;
// -1 until fx_Init finds the set; every blood drop copies this index.
int sGoreSet = -1;
i32 sTeleportTarget[3];
i32 sTeleportProgress;
int sTeleportStage;   // 0 idle, 1 going out, 2 white screen reached
u32 sFlashPhase;

// What the field, the drops and the pulse glows keep in their object's class area.
struct FieldState {
    i32 spawnTimer;
    i32 strength;
};
struct DropState {
    i32 wobbleBase;
    i32 wobbleRate;
};
struct PulseState {
    u16 size;
    u16 total;
    u32 colour;
};
// DropState is two i32 like FieldState, so the first check covers it as well. Any state that grows
// must still fit, because StateOf only reinterprets the bytes.
static_assert(sizeof(FieldState) <= sizeof(ObjectClassArea) && sizeof(PulseState) <= sizeof(ObjectClassArea));

template <typename T>
T* StateOf(GameObject* o)
{
    return reinterpret_cast<T*>(o->area.raw);
}

// Scales a per-frame rate by gFrameStep, where 4096 leaves it unchanged: a rate of 204 at a step
// of 2048 gives 102. The product is 64-bit so that a large rate does not overflow before the
// shift.
i32 PerFrame(i32 rate) { return i32(i64(rate) * gFrameStep >> 12); }
int Sin(i32 a) { return ang_Sin(a); }
int Cos(i32 a) { return ang_Cos(a); }
PrimRGB Rgb(u32 c) { return { u8(c), u8(c >> 8), u8(c >> 16), 0 }; }

// Writes pos and prevPos together so that no movement remains between them, then snaps the camera,
// which has to follow the move.
void PlaceHero(const i32 pos[3])
{
    if (!gHeroObject || !pos) return;
    for (int k = 0; k < 3; k++) gHeroObject->pos[k] = gHeroObject->prevPos[k] = pos[k];
    hero_SnapCamera();
}

// Also called by TeleportIn to draw the shrinking column, so it adds its 204 in both directions.
void TeleportOut()
{
    sTeleportProgress += PerFrame(204);
    if (sTeleportProgress < 0) sTeleportProgress = 0;
    if (sTeleportProgress > TELEPORT_FULL) sTeleportProgress = TELEPORT_FULL;
    i32 p = sTeleportProgress, h = p < 6144 ? p : 6144;
    // Stage 1 lets the fade start once only. At 204 a frame the threshold is passed on the 55th
    // frame. This comes before the hero check, so the stage advances even without a hero object.
    if (sTeleportStage == 1 && p >= TELEPORT_WHITE) {
        sTeleportStage = 2;
        scrfx_Start(7);
    }
    if (!gHeroObject) return;
    i32 at[3] = { gHeroObject->pos[0], gHeroObject->pos[1] + h - 1024, gHeroObject->pos[2] };
    u16 angles[3] = { u16(p / 16), 0, 0 };
    const i32 radii[3] = { 1536, 1433, 1331 };
    const i32 heights[3] = { -h, -4 * h / 3, -8 * h / 3 };
    for (int ring = 0; ring < 3; ring++) {
        // The offset and the halving accumulate: the second ring sits h / 4 higher with half the
        // tilt, the third h / 2 higher with a quarter of it.
        if (ring) at[1] += h / 4, angles[0] = u16(angles[0] / 2);
        scrfx_DrawRing(at, angles, sShockwave, u32(-8 * p), radii[ring], radii[ring], heights[ring], 0, 0x804040, 8, 0);
    }
    scrfx_DrawGlowAt(gHeroObject->pos, u32(p / 6) | u32(p / 3) << 16, 64, 64, 128, 141, 5);
}

void TeleportIn()
{
    // The first call after the delay finds a stage other than 0, moves the hero and clears it.
    // Later calls only shrink the column, and with the stage at 0 TeleportOut cannot start the
    // white fade again.
    if (sTeleportStage != 0) {
        PlaceHero(sTeleportTarget);
        sTeleportStage = 0;
        scrfx_Start(6);
        return;
    }
    sTeleportProgress -= PerFrame(512);
    if (sTeleportProgress > 0) TeleportOut();   // the column shrinks by 308 a frame
}

void FieldBehave(GameObject* o)
{
    FieldState* f = StateOf<FieldState>(o);
    // Strength multiplies the orbit radius, 4096 being 1. It starts at 65536, so sparks begin 16
    // times too wide and settle after 120 full steps of 512, whether or not the field is on
    // screen.
    if (f->strength > 4096) f->strength = f->strength - PerFrame(512) < 4096 ? 4096 : f->strength - PerFrame(512);
    ScreenXY xy;
    i32 sz;
    // Leaving before the timer is touched means an off-screen field builds up no backlog of
    // sparks.
    if (!ren_ProjectPoint(o->pos, 0, &xy, &sz) || xy.sx < 0 || xy.sx >= gScreenWidth || xy.sy < 0 ||
        xy.sy >= gScreenHeight)
        return;
    // At a full step 16 comes off and each spark adds 32, so one appears every second frame. A
    // failed prt_Create still goes through the increment, which keeps the loop finite.
    for (f->spawnTimer -= PerFrame(16); f->spawnTimer <= 0; f->spawnTimer += 32) {
        Particle* p = prt_Create(3);
        if (!p) continue;
        for (int k = 0; k < 3; k++) p->pos[k] = p->centre[k] = o->pos[k];
        p->pos[1] += mth_Rand() * 3 / 16;
        p->centre[1] = p->pos[1];
        i32 size = mth_Rand() / 4 + 3072;
        p->size = i16(size * 2);
        p->life = 1000;
        p->fade = 0;
        p->fadeSpeed = 64;
        p->vx = i16((14000 - size) / 128);
        p->vy = i16(mth_Rand() / 512);
        // The spark lies at or above the field's origin, so the height difference is zero or
        // negative and higher sparks get a smaller radius. Scaling by strength can leave the i16
        // range, hence the clamp.
        i64 radius = ((i64(mth_Rand()) * (o->pos[1] - p->pos[1])) >> 16) + 512;
        radius = radius * f->strength / 4096;
        p->vz = i16(radius < -32768 ? -32768 : radius > 32767 ? 32767 : radius);
        p->angle = u16(mth_Rand());
        std::memset(p->colour, 128, 3);
        p->sprite = sGlowStar;
    }
}

// One cross-section of a beam: the horizontal pair and the vertical pair, with its brightness.
struct Section {
    i32 h[2][3];
    i32 v[2][3];
    int c;
};

void BeamBand(const i32 (*a)[3], const i32 (*b)[3], int ca, int cb, const Sprite* s)
{
    ScreenXY xy[4];
    i32 sz[4];
    const i32* pts[4] = { a[0], a[1], b[0], b[1] };
    // One corner that fails to project drops the whole band; this and the bucket test come before
    // a packet is taken.
    for (int k = 0; k < 4; k++)
        if (!ren_ProjectPoint(pts[k], 0, &xy[k], &sz[k])) return;
    // Half the mean depth, less 10 to pull the band forward: four corners at 4000 give 2000 - 10 =
    // 1990.
    i32 bucket = (sz[0] / 2 + sz[1] / 2 + sz[2] / 2 + sz[3] / 2) / 4 - 10;
    if (bucket < 51 || bucket > REN_FAR) return;
    auto* q = reinterpret_cast<PrimGouraudTexQuad*>(ren_TakePrim(sizeof(PrimGouraudTexQuad)));
    if (!q) return;
    u8 na = ren_Sat8(ca), nb = ren_Sat8(cb);
    int u0 = s->u, u1 = s->u + s->width, v0 = s->v, v1 = s->v + s->height;
    q->p.code = prm_GOURAUD_TEX_QUAD | prm_SEMI;
    q->p.flags = prf_FILTER | prf_OWNDEPTH;
    q->p.r = q->p.g = q->p.b = na;
    q->xy0 = { xy[0].sx, xy[0].sy }, q->uv0 = { u8(u0), u8(v0) };
    q->clut = u16(s->clutRow * 64);
    q->rgb1 = { na, na, na, 0 };
    q->xy1 = { xy[1].sx, xy[1].sy }, q->uv1 = { u8(u1), u8(v0) };
    q->page = u16(anm_SpriteTexture(s) << 9 | PAGE_ADD);
    q->rgb2 = { nb, nb, nb, 0 };
    q->xy2 = { xy[2].sx, xy[2].sy }, q->uv2 = { u8(u0), u8(v1) };
    q->rgb3 = { nb, nb, nb, 0 };
    q->xy3 = { xy[3].sx, xy[3].sy }, q->uv3 = { u8(u1), u8(v1) };
    for (int k = 0; k < 4; k++) q->depth[k] = u16(sz[k] > 65535 ? 65535 : sz[k]);
    ren_PushPrim(&q->p, bucket);
}

void BloodBehave(GameObject* o)
{
    DropState* d = StateOf<DropState>(o);
    i32 top = o->ground > o->water ? o->ground : o->water;
    // A drop counts as airborne while unblocked and either moving vertically or above the higher
    // of ground and water.
    if (!(o->flagsA & ofa_BLOCKED) && (o->fallSpeed != 0 || o->pos[1] > top)) {
        i32 base = d->wobbleBase;
        // The swing is divided by the base, so small drops wobble more: a base of 100 varies by
        // about 40. The two axes use different rates and so stretch out of step. The base is at
        // least 1 because fx_CreateBlood refuses speeds below 2.
        o->scale[0] = u16(base + Sin(i32(gWorldClock) * d->wobbleRate) / base);
        o->scale[1] = u16(base + Sin(i32(gWorldClock) * (d->wobbleRate + 2)) / base);
        return;
    }
    // The drop is removed even when no decal can be made for its pool.
    o->flagsA |= ofa_REMOVED;
    u16 half = u16(4 * o->scale[0]);
    if (Decal* pool = dcl_Create(o->pos, sPool, u16(mth_Rand()), half, half, dcf_TILTLIMIT)) {
        pool->life = 1536;
        std::memcpy(pool->colour, o->colour, 3);
        pool->blend = o->blend;
    }
}

void PulseBehave(GameObject* o) { o->flagsB |= ofb_VISIBLE; }

void PulseDraw(GameObject* o)
{
    const PulseState* p = StateOf<PulseState>(o);
    if (!p->total) return;   // no period to pulse over
    // As life falls from total to 0 the phase covers half a turn, 0 to 2048, so the glow swells
    // and fades once. With total 60 and life 30 the phase is 1024, the sine 4096, and size and
    // colour are at full value.
    i32 phase = (i32(p->total) - o->life) * 2048 / p->total;
    i32 k = Sin(phase);
    int r = int(p->colour & 255) * k / 4096, g = int(p->colour >> 8 & 255) * k / 4096,
        b = int(p->colour >> 16 & 255) * k / 4096;
    u32 size = u32(i64(p->size) * k / 4096 < 0 ? 0 : i64(p->size) * k / 4096);
    scrfx_DrawGlowAt(o->pos, size, r, g, b, 129, 0);
    scrfx_DrawGlowAt(o->pos, size * 4, r, g, b, 136, 5);
}

// One quarter of a shaded box: corner and two border points, the centre black.
void BoxQuarter(i32 x0, i32 y0, i32 x1, i32 y1, u32 c00, u32 c10, u32 c01, u32 c11, int bucket)
{
    auto* q = reinterpret_cast<PrimGouraudQuad*>(ren_TakePrim(sizeof(PrimGouraudQuad)));
    if (!q) return;
    PrimRGB a = Rgb(c00);
    q->p.code = prm_GOURAUD_QUAD | prm_SEMI;
    q->p.r = a.r, q->p.g = a.g, q->p.b = a.b;
    q->xy0 = { i16(x0), i16(y0) };
    q->rgb1 = Rgb(c10);
    q->xy1 = { i16(x1), i16(y0) };
    q->rgb2 = Rgb(c01);
    q->xy2 = { i16(x0), i16(y1) };
    q->rgb3 = Rgb(c11);
    q->xy3 = { i16(x1), i16(y1) };
    ren_PushPrim(&q->p, bucket);
}

void BoxLine(i32 x0, i32 y0, i32 x1, i32 y1, u32 ca, u32 cb, int bucket)
{
    auto* l = reinterpret_cast<PrimGouraudLine*>(ren_TakePrim(sizeof(PrimGouraudLine)));
    if (!l) return;
    PrimRGB a = Rgb(ca);
    l->p.code = prm_GOURAUD_LINE | prm_SEMI;
    l->p.r = a.r, l->p.g = a.g, l->p.b = a.b;
    l->xy0 = { i16(x0), i16(y0) };
    l->rgb1 = Rgb(cb);
    l->xy1 = { i16(x1), i16(y1) };
    ren_PushPrim(&l->p, bucket);
}

}   // namespace

// Clearing the rectangles also frees any handle given out earlier. The teleport progress is left
// alone, as fx_StartTeleport resets it.
void fx_Init()
{
    for (TimedEffect* t = gTimedEffects; t->name; t++) t->delay = t->time = 0;
    std::memset(gFlashRects, 0, sizeof gFlashRects);
    sGlowStar = anm_FindSprite("GLOWSTAR_GREEN");
    sGoreSet = anm_FindSet("GORE");
    sPool = anm_FindSprite("POOL_WATER");
    sShockwave = anm_FindSprite("FX_SHOCKWAVE_02");
    sTeleportStage = 0;
}

void fx_Update()
{
    u32 ticks = u32(PerFrame(16));
    for (TimedEffect* t = gTimedEffects; t->name; t++) {
        // Comparing before subtracting keeps the unsigned counters from wrapping. A delay that
        // reaches 0 lets the handler run in the same frame.
        if (t->delay) t->delay = t->delay > ticks ? t->delay - ticks : 0;
        if (t->delay || !t->time) continue;
        // Time is reduced before the call, so the frame that uses up the last ticks still runs the
        // handler.
        if (t->time != TIMED_ENDLESS) t->time = t->time > ticks ? t->time - ticks : 0;
        t->handler();
    }
    bool any = false;
    for (const FlashRect& r : gFlashRects) any = any || r.active;
    if (!any) return;
    sFlashPhase += u32(PerFrame(64));
    u32 colours[8];
    for (int k = 0; k < 8; k++) {
        // Eight points 512 apart make one full turn of 4096, so the colours flow round the frame
        // without a seam. Dividing by 17 caps a channel at 240 and the floor is 32: phase 0 gives
        // red 32, green 170, blue 240 at the first corner.
        i32 p = i32(sFlashPhase) + 512 * k;
        i32 r = Sin(p) / 17, g = Sin(p + 512) / 17, b = Sin(p + 1024) / 17;
        r = r < 32 ? 32 : r, g = g < 32 ? 32 : g, b = b < 32 ? 32 : b;
        colours[k] = u32(r) | u32(g) << 8 | u32(b) << 16;
    }
    for (const FlashRect& r : gFlashRects)
        if (r.active) fx_DrawBoxShaded(colours, r.x, r.y, r.width, r.height, 4);
}

void fx_StartTeleport(const i32 target[3])
{
    if (!target) return;
    for (int k = 0; k < 3; k++) sTeleportTarget[k] = target[k];
    // 2048 is the sum of the two phases set below, 1024 each.
    if (gHeroObject) gHeroObject->freezeTimer = 2048;
    gTimedEffects[0].delay = 0, gTimedEffects[0].time = 1024;
    gTimedEffects[1].delay = 1024, gTimedEffects[1].time = 1024;
    sTeleportProgress = 0;
    sTeleportStage = 1;
    mus_Play("JTELEPORT");
}

// Leaves the timed entries untouched, so a teleport already under way still moves the hero to its
// own target later.
void fx_TeleportNow(const i32 pos[3]) { PlaceHero(pos); }

GameObject* fx_CreateTeleportField(const i32 pos[3])
{
    if (!pos) return nullptr;
    GameObject* o = obj_Create(okd_EFFECT);
    if (!o) return nullptr;
    for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = pos[k];
    *StateOf<FieldState>(o) = { 0, 0x10000 };
    o->behave = FieldBehave;
    return o;
}

void fx_DrawBeam(const i32 from[3], const i32 to[3], Sprite* sprite, i32 width, u32 phase1, i32 amp1, i32 step1,
                 u32 phase2, i32 amp2, i32 step2, u32 flags, i32* endOut, u32 phase3, i32 amp3, i32 step3)
{
    if (!from || !to || !sprite) return;
    for (int k = 0; k < 3; k++) {
        i64 a = i64(from[k]) - gCameraFocus[k], b = i64(to[k]) - gCameraFocus[k];
        // Either end more than 28000 from the camera focus on any axis skips the whole beam.
        if (a < -28000 || a > 28000 || b < -28000 || b > 28000) return;
    }
    i32 L = obj_GetDistance(from, to);
    if (L <= 0) return;   // no length to walk
    i32 dx = to[0] - from[0], dz = to[2] - from[2];
    i32 side = mth_Atan2(dz, dx) - 2048;
    i32 sx = Sin(side), sz = -Cos(side);   // the heading's direction on x and z
    bool vertical = !(flags & bmf_FLAT);
    auto section = [&](const i32 centre[3], i32 lateral, int c) {
        Section s;
        for (int e = 0; e < 2; e++) {
            i64 off = e ? lateral - width : lateral + width;
            s.h[e][0] = centre[0] + i32(off * sx >> 12);
            s.h[e][1] = centre[1];
            s.h[e][2] = centre[2] + i32(off * sz >> 12);
            s.v[e][0] = centre[0] + i32(i64(lateral) * sx >> 12);
            s.v[e][1] = centre[1] + (e ? -width : width);
            s.v[e][2] = centre[2] + i32(i64(lateral) * sz >> 12);
        }
        s.c = c;
        return s;
    };
    // The first section has no wave offset, so the beam always leaves exactly from `from`.
    // Brightness swings by amp3 around 64.
    Section prev = section(from, 0, (Sin(i32(phase3)) * amp3 >> 12) + 64);
    i32 remaining = L, end[3] = { to[0], to[1], to[2] };
    while (remaining > 0) {
        i32 step = remaining < 1024 ? remaining : 1024;
        remaining -= step;
        i32 lateral, rise;
        if (step == 1024) {
            phase1 += u32(step1), phase2 += u32(step2), phase3 += u32(step3);
        } else {
            phase1 += u32(i64(step) * step1 / 1024);
            phase3 += u32(i64(step) * step3 / 1024);
        }
        lateral = i32(i64(Sin(i32(phase1))) * amp1 >> 12);
        rise = i32(i64(Sin(i32(phase2))) * amp2 >> 12);
        // A short last step drops the wave so that the beam lands on `to`, unless bmf_KEEPWAVE is
        // set.
        if (step < 1024 && !(flags & bmf_KEEPWAVE)) lateral = rise = 0;
        int c = (Sin(i32(phase3)) * amp3 >> 12) + 64;
        // t is the share of the beam still ahead, in 4096ths. A length of 2500 leaves 1476 after
        // one step, so t is 2418. Each centre is interpolated from the two ends, so rounding does
        // not add up, and at t = 0 it is exactly `to`.
        i64 t = i64(remaining) * 4096 / L;
        i32 centre[3];
        for (int k = 0; k < 3; k++) centre[k] = i32((i64(to[k]) * (4096 - t) + i64(from[k]) * t) / 4096);
        centre[1] += rise;
        Section s = section(centre, lateral, c);
        BeamBand(prev.h, s.h, prev.c, s.c, sprite);
        if (vertical) BeamBand(prev.v, s.v, prev.c, s.c, sprite);
        end[0] = centre[0] + i32(i64(lateral) * sx >> 12), end[1] = centre[1];
        end[2] = centre[2] + i32(i64(lateral) * sz >> 12);
        prev = s;
    }
    if (endOut)
        for (int k = 0; k < 3; k++) endOut[k] = end[k];
}

GameObject* fx_CreateBlood(const i32 pos[3], u16 heading, i32 riseSpeed, i32 speed, int count, u32 colour)
{
    static const u32 kGoreColours[3] = { 0, 0 | 128 << 8 | 0 << 16 | 5u << 24, 128 | 0 << 8 | 0 << 16 | 5u << 24 };
    // The top byte of a colour is the blend mode. A gGore of 0, or one outside the table, leaves
    // the colour 0 and no blood is made.
    if (!colour) colour = gGore >= 0 && gGore < 3 ? kGoreColours[gGore] : 0;
    if (!pos || !colour || count < 1) return nullptr;
    // The random parts divide by the speed / 2 and the rise / 20: too slow a drop is not made.
    if (speed < 2 || riseSpeed < 20) return nullptr;
    GameObject* last = nullptr;
    for (int i = 0; i < count; i++) {
        GameObject* o = obj_Create(okd_SPRITE | obj_SPARE);
        if (!o) continue;
        o->flagsA |= ofa_GRAVITY | 0x40 | ofa_SOFTLAND;
        o->colour[0] = u8(colour), o->colour[1] = u8(colour >> 8), o->colour[2] = u8(colour >> 16);
        o->blend = u8(colour >> 24);
        o->visual.sprite.anim.set = i8(sGoreSet);
        o->visual.sprite.anim.anim = 0;
        for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = pos[k] + (mth_Rand() & 511) - 256;
        o->range = 0;
        o->life = 1440;
        o->yaw = u16(heading + (mth_Rand() & 511) - 256);
        // With speed 100 a drop gets 100 to 199, and its base scale below 50 to 99. The rise
        // varies by under a twentieth and is negated, since a negative fallSpeed goes up.
        o->speed = i16(speed + mth_Rand() % speed);
        o->fallSpeed = i16(-(riseSpeed + mth_Rand() % (riseSpeed / 20)));
        o->gravity = i16(7 * speed + 256);
        i32 base = speed / 2 + mth_Rand() % (speed / 2);
        o->scale[0] = o->scale[1] = u16(base);
        *StateOf<DropState>(o) = { base, 2 + mth_Rand() / 4096 };
        o->behave = BloodBehave;
        last = o;
    }
    // The last drop made, or null when every obj_Create failed.
    return last;
}

// Colours run clockwise from the top left corner: even indices are corners, odd ones the middles
// of the sides.
void fx_DrawBoxShaded(const u32 colours[8], i16 x, i16 y, i32 w, i32 h, int bucket)
{
    if (!colours || bucket < 0 || bucket >= DEPTH_BUCKET_COUNT) return;
    i32 mx = x + w / 2, my = y + h / 2, x1 = x + w, y1 = y + h;
    const u32* c = colours;
    BoxQuarter(x, y, mx, my, c[0], c[1], c[7], 0, bucket);
    BoxQuarter(mx, y, x1, my, c[1], c[2], 0, c[3], bucket);
    BoxQuarter(x, my, mx, y1, c[7], 0, c[6], c[5], bucket);
    BoxQuarter(mx, my, x1, y1, 0, c[3], c[5], c[4], bucket);
    ren_PushDrawMode(bucket, PAGE_ADD);
}

void fx_DrawBoxLines(const u32 colours[8], i16 x, i16 y, i32 w, i32 h, int bucket)
{
    if (!colours || bucket < 0 || bucket >= DEPTH_BUCKET_COUNT) return;
    i32 x1 = x + w, y1 = y + h;
    const u32* c = colours;
    // From 640 pixels of width a second outline is drawn one pixel further out. Only the four
    // corner colours are used.
    int copies = gScreenWidth >= 640 ? 2 : 1;
    for (int out = 0; out < copies; out++) {
        BoxLine(x - out, y - out, x1 + out, y - out, c[0], c[2], bucket);
        BoxLine(x1 + out, y - out, x1 + out, y1 + out, c[2], c[4], bucket);
        BoxLine(x1 + out, y1 + out, x - out, y1 + out, c[4], c[6], bucket);
        BoxLine(x - out, y1 + out, x - out, y - out, c[6], c[0], bucket);
    }
    ren_PushDrawMode(bucket, PAGE_ADD);
}

// Takes the first free slot, null when all are in use. Heights and y also scale by the screen
// width, which keeps the shape: 500 becomes 320 at a width of 640.
FlashRect* fx_AddFlashRect(i32 x, i32 y, i32 w, i32 h)
{
    for (FlashRect& r : gFlashRects) {
        if (r.active) continue;
        auto px = [](i32 v) { return i16(i64(v) * gScreenWidth / 1000); };   // thousandths of the width
        r.active = 1;
        r.x = px(x), r.y = px(y), r.width = px(w), r.height = px(h);
        return &r;
    }
    return nullptr;
}

void fx_RemoveFlashRect(FlashRect* handle)
{
    // Null and pointers from outside the table are ignored. A removed slot can be handed out
    // again, so a handle must not be used after this.
    if (handle >= gFlashRects && handle < gFlashRects + FLASH_RECTS) handle->active = 0;
}

GameObject* fx_CreatePulseGlow(const i32 pos[3], u16 size, u32 colour, u16 duration)
{
    if (!pos) return nullptr;
    GameObject* o = obj_Create(okd_EFFECT);
    if (!o) return nullptr;
    for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = pos[k];
    *StateOf<PulseState>(o) = { size, duration, colour };
    // Life and total start equal, which puts the pulse at phase 0. A duration of 0 draws nothing.
    o->life = duration;
    o->behave = PulseBehave;
    o->draw = PulseDraw;
    if (gGameMode & (mode_SEQUENCE | mode_CONVERSATION)) o->flagsA |= ofa_CUTSCENE;
    return o;
}
