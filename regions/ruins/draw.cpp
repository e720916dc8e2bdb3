// regions/ruins/draw.cpp — what the ruins draw themselves each frame: the spinning rings of the
// running generators, the wavy ribbons of the thunder machine, the quads of a placed seal's light
// cone and the blue dust at the machine. The quads go straight into the primitive space.
#include "foundation/transform.h"
#include "foundation/units.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
#include "render/particle.h"
#include "render/prim.h"
#include "render/screenfx.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/object.h"

// One phase for each generator, with different starting values so that the three rings don't turn
// in step.
i32 gRuinsGeneratorPhase[3] = { 1111, 3333, 5555 };
// Shared brightness of the machine: rui_DrawMachineBeam moves it and rui_EmitMachineDust reads it,
// so ribbon and dust fade together.
i32 gRuinsBeamLevel;
u8 gRuinsBeamFading;

constexpr u8 QUAD_CODE = prm_FLAT_TEX_QUAD | prm_SEMI;   // additive
constexpr i32 BEAM_FULL = 16384;

// The quad's screen corners, or false when one lies behind the eye or out of the transform's reach.
static bool ProjectQuad(const i32 corners[4][3], ScreenXY xy[4], i32* lastDepth)
{
    // Each corner overwrites lastDepth, so after success it holds the depth of the fourth.
    for (int i = 0; i < 4; i++) {
        if (!ren_ProjectPoint(corners[i], 0, &xy[i], lastDepth)) return false;
        if (gTransformUnit.OUT.z < 1) return false;
    }
    return true;
}

// One additive quad over the sprite's rectangle in the bucket of its last corner; false when the
// primitive space is full, so the drawer stops.
static bool PushQuad(const ScreenXY xy[4], i32 lastDepth, const Sprite* sprite, int r, int g, int b)
{
    // Without a sprite there is nothing to draw, but the result is true because false would tell
    // the drawer that the space is full.
    if (!sprite) return true;
    TexQuad q = {};
    for (int i = 0; i < 4; i++) q.xy[i] = { xy[i].sx, xy[i].sy };
    const u8 u = sprite->u, v = sprite->v, u1 = u8(u + sprite->width), v1 = u8(v + sprite->height);
    // The corners run in rows: two along the sprite's upper edge, then two along the lower.
    // Callers must pass their points in that order, not around the outline.
    q.uv[0] = { u, v }, q.uv[1] = { u1, v }, q.uv[2] = { u, v1 }, q.uv[3] = { u1, v1 };
    q.page = ren_PageWord((sprite->pageRow8 & 248) | sprite->pageColumn, 1);
    q.clut = u16(sprite->clutRow * 64);
    q.r = r, q.g = g, q.b = b;
    // A depth of 800 goes into bucket 100; the clamp keeps very near or far quads inside the
    // table.
    i32 bucket = lastDepth / 8;
    bucket = bucket < 0 ? 0 : bucket > DEPTH_BUCKET_COUNT - 1 ? DEPTH_BUCKET_COUNT - 1 : bucket;
    return ren_PushTexQuad(q, QUAD_CODE, 0, bucket) != nullptr;
}

// A quad that can't be projected is skipped with true, so the rest of the shape is still drawn.
// Only a full primitive space gives false.
static bool DrawQuad(const i32 corners[4][3], const Sprite* sprite, int r, int g, int b)
{
    ScreenXY xy[4];
    i32 last = 0;
    if (!ProjectQuad(corners, xy, &last)) return true;
    return PushQuad(xy, last, sprite, r, g, b);
}

// The drawers call this after their last projection, which is why their loops leave with break and
// not return: the camera's rotation has to be back in the transform unit for whatever is drawn
// next.
static void RestoreCameraMatrix() { gTransformUnit.R = gViewMatrix; }

// A quad from two points, each with its twin 18 pixels further down the screen.
static bool DrawHangingQuad(const i32 a[3], const i32 b[3], const Sprite* sprite)
{
    ScreenXY xy[4];
    i32 depth = 0;
    if (!ren_ProjectPoint(a, 0, &xy[0], &depth) || gTransformUnit.OUT.z < 1) return true;
    if (!ren_ProjectPoint(b, 0, &xy[2], &depth) || gTransformUnit.OUT.z < 1) return true;
    // The offset is in screen pixels, so the strip keeps the same height at any distance.
    xy[1] = { xy[0].sx, i16(xy[0].sy + 18) };
    xy[3] = { xy[2].sx, i16(xy[2].sy + 18) };
    return PushQuad(xy, depth, sprite, 140, 140, 140);
}

void rui_DrawGeneratorRing(int n)
{
    if (n < 0 || n > 2) return;
    const i32* g = gRuinsGeneratorPoints[n];
    if (!obj_InTerrainWindow(g)) return;
    const Sprite* sprite = anm_FindSprite("DUSTSTAR_RED");
    for (int k = 0; k < 10; k++) {
        // The phase advances inside the loop, ten times for each drawing, so the ring turns ten of
        // these steps a frame.
        gRuinsGeneratorPhase[n] += frm_ScaleToZero(222);
        const i32 a = 111 * k + gRuinsGeneratorPhase[n], b = a >> 2;
        const i32 w = ang_Sin(a) >> 2, h = ang_Cos(a) >> 1;
        auto point = [&](i32 d, i32 zSign, i32 out[3]) {
            // The mask keeps the table index in 0 to 1023 and also wraps negative sums: with b at
            // 0, -474 becomes 550.
            const i32 q = gSinCosTable[(b + d) & 1023].sin;
            out[0] = g[0] + i32(i64(q) * w / 4096);
            out[1] = g[1] + i32(i64(q) * h / 4096);
            out[2] = g[2] + zSign * (q - 4096);
        };
        i32 pa[3], pb[3], pc[3], pd[3];
        // The second strip starts half a table (512) after the first and has its z mirrored. Both
        // span the same 474 entries, since 512 - 474 is 38.
        point(0, 1, pa), point(-474, 1, pb), point(512, -1, pc), point(38, -1, pd);
        if (!DrawHangingQuad(pa, pb, sprite) || !DrawHangingQuad(pc, pd, sprite)) break;
    }
    RestoreCameraMatrix();
    gRuinsCalls.drawGlow(g, u32(600 + mth_Rand() % 256), 100 + mth_Rand() % 96, 20 + mth_Rand() % 64, 20, 9, 3);
}

// Both edge points of the ribbon at its centre, across the heading.
static void Edges(const i32 c[3], i32 heading, i32 w, i32 left[3], i32 right[3])
{
    // The offset (-cos, sin) stands at a right angle to the heading (sin, cos) by which the ribbon
    // advances, so w is half the ribbon's width.
    const i32 dx = i32(-i64(ang_Cos(heading)) * w / 4096), dz = i32(i64(ang_Sin(heading)) * w / 4096);
    left[0] = c[0] + dx, left[1] = c[1], left[2] = c[2] + dz;
    right[0] = c[0] - dx, right[1] = c[1], right[2] = c[2] - dz;
}

// Scales a colour by the level. At half level, 8192, a full 140 becomes 140 * 2048 / 4096 = 70;
// from 16384 upward it stays at 140.
static int Faded(int full, i32 level) { return level >= BEAM_FULL ? full : i32(i64(full) * (level / 4) / 4096); }

void rui_DrawMachineBeam(const i32 start[3], int heading, Sprite* sprite, int phase)
{
    const i32 step = frm_ScaleToZero(30);
    // Each call moves the level, so the speed of the fade depends on one call a frame. Rising has
    // no cap here because Faded limits the colour, while the growing level goes on driving the
    // wobble below.
    if (!gRuinsBeamFading) gRuinsBeamLevel += step;
    else gRuinsBeamLevel = gRuinsBeamLevel - step < 0 ? 0 : gRuinsBeamLevel - step;
    const i32 level = gRuinsBeamLevel;
    const int r = Faded(40, level), g = Faded(140, level), b = Faded(240, level);
    i32 centre[3] = { start[0], start[1], start[2] };
    i32 w = 409, h = heading, wobble = 0;
    i32 left[3], right[3];
    Edges(centre, h, w, left, right);
    for (int s = 0; s < 15; s++) {
        h += npc_GetWobble(wobble + level + phase, 2000, 4000) / 32 - 70;
        wobble += 1228;
        centre[0] += ang_Sin(h) / 8, centre[1] += 307, centre[2] += ang_Cos(h) / 8;
        // Each of the 15 segments adds 47 to 62, so the ribbon widens from 409 to somewhere
        // between 1114 and 1339.
        w += 47 + mth_Rand() % 16;
        i32 nl[3], nr[3];
        Edges(centre, h, w, nl, nr);
        const i32 corners[4][3] = { { left[0], left[1], left[2] },
                                    { right[0], right[1], right[2] },
                                    { nl[0], nl[1], nl[2] },
                                    { nr[0], nr[1], nr[2] } };
        if (!DrawQuad(corners, sprite, r, g, b)) break;
        // The new edge becomes the next segment's start, which leaves no gap between the quads.
        for (int k = 0; k < 3; k++) left[k] = nl[k], right[k] = nr[k];
    }
    RestoreCameraMatrix();
}

// Draws one wedge of the cone, 414 of the 4096 units of a turn; a whole cone takes several calls
// with different angles. A fade of 0 gives the full colour and 4096 gives black, which adds
// nothing to the picture: a red of 200 at fade 1024 becomes 150.
void rui_DrawSealBeam(const i32 centre[3], int inner, int outer, int lowY, int highY, int angle, int fade, int r,
                      int g, int b)
{
    if (!obj_InTerrainWindow(centre)) return;
    const i32 a1 = angle & 4095, a2 = (angle + 414) & 4095;
    auto at = [&](i32 t, i32 radius, i32 y, i32 out[3]) {
        out[0] = centre[0] + i32(i64(ang_Sin(t)) * radius / 4096);
        out[1] = centre[1] + y;
        out[2] = centre[2] + i32(i64(ang_Cos(t)) * radius / 4096);
    };
    i32 corners[4][3];
    at(a1, inner, lowY, corners[0]), at(a1, outer, highY, corners[1]);
    at(a2, inner, lowY, corners[2]), at(a2, outer, highY, corners[3]);
    const i32 keep = 4096 - fade;
    DrawQuad(corners, gRuinsDustStarYellow, r * keep / 4096, g * keep / 4096, b * keep / 4096);
    RestoreCameraMatrix();
}

// One random point on the circle serves all four particles of a call; they differ only in size and
// vertical speed.
void rui_EmitMachineDust(const i32 pos[3], int height, int radius)
{
    const i32 t = mth_Rand() & 4095;
    const i32 off[3] = { i32(i64(ang_Sin(t)) * radius / 4096), (mth_Rand() % 4096) * height / 4096 + 10240,
                         i32(i64(ang_Cos(t)) * radius / 4096) };
    const i32 level = gRuinsBeamLevel;
    const u8 rgb[3] = { u8(Faded(130, level)), u8(Faded(180, level)), u8(Faded(240, level)) };
    Sprite* sprite = anm_FindSprite("DUSTSTAR_BLUE");
    for (int i = 0; i < 4; i++) {
        Particle* p = prt_Create(1);
        if (!p) continue;
        for (int k = 0; k < 3; k++) p->pos[k] = pos[k] + off[k], p->colour[k] = rgb[k];
        p->life = 250;
        p->size = i16(7000 + mth_Rand() % 4096);
        // The sideways speed is the offset negated and divided by 32, so the dust drifts in
        // towards the axis: an offset of 3200 gives -100.
        p->vx = i16(-off[0] / 32), p->vy = i16(-80 - mth_Rand() % 64), p->vz = i16(-off[2] / 32);
        p->sprite = sprite;
    }
}
