// render/decal.cpp — ground decals: sprites laid on the terrain and tilted to its slope, ageing,
// growing ripples, lit and faded quads with their own depths and a dark underlay.
#include "render/decal.h"

#include <cstring>

#include "foundation/maths.h"
#include "foundation/transform.h"
#include "render/anim.h"
#include "render/prim.h"
#include "render/terrain.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "world/camera.h"
#include "world/motion.h"

// Keeps a fixed pool of textured ground quads and ages and draws them on each update. dcl_Init
// must run first, since dcl_Create takes the next pointer from the stack; it also tilts the new
// decal, once, unless it is a growing one. dcl_Update then walks the active part of the stack,
// lowers life, and for a decal in view rebuilds outdated corners before drawing. Life drives both
// the brightness and the end of a decal.
Decal gDecals[DECAL_POOL_SIZE];
Decal* gDecalStack[DECAL_POOL_SIZE];
int gDecalCount;
int gDecalsFree;

const int gGroundQuadOrder[4] = { 0, 1, 3, 2 };

void dcl_SetGroundQuad(TexQuad* q, const ScreenXY xy[4], const Sprite* s, int blend)
{
    // Texels (u, v), (u + w, v), (u, v + h), (u + w, v + h) in packet order.
    for (int k = 0; k < 4; k++) q->xy[k] = { xy[gGroundQuadOrder[k]].sx, xy[gGroundQuadOrder[k]].sy };
    int u0 = s->u, v0 = s->v, u1 = s->u + s->width, v1 = s->v + s->height;
    q->uv[0] = { u8(u0), u8(v0) }, q->uv[1] = { u8(u1), u8(v0) }, q->uv[2] = { u8(u0), u8(v1) },
    q->uv[3] = { u8(u1), u8(v1) };
    q->clut = u16(s->clutRow * 64);
    q->page = ren_PageWord(anm_SpriteTexture(s), blend);
}

namespace {

void FreeDecal(int at) { ren_FreeStackEntry(gDecalStack, at, &gDecalCount, &gDecalsFree); }

// Takes only the slope from the terrain; pos[1] stays as dcl_Create set it. Equal heights leave
// pitch and roll at their flat values.
void Tilt(Decal& d)
{
    i32 x = d.pos[0], z = d.pos[2];
    i32 h1 = obj_GetTerrainHeight(x, z - d.halfLength, 1), h2 = obj_GetTerrainHeight(x, z + d.halfLength, 1);
    if (h1 != h2) {
        i32 pitch = -1024 - mth_Atan2(d.halfLength, h2 - h1);
        // Angles run 4096 to a turn. Flat is -2048, which the mask turns into 2048, so the limits
        // 1024 and 3072 lie a quarter turn to either side.
        if (d.flags & dcf_TILTLIMIT) {
            pitch &= 4095;
            if (pitch < 1024) pitch = 1024;
            if (pitch > 3072) pitch = 3072;
        }
        d.pitch = u16(pitch);
    }
    if (d.flags & dcf_SIDEWAYS) {
        i32 h3 = obj_GetTerrainHeight(x - d.halfWidth, z, 1), h4 = obj_GetTerrainHeight(x + d.halfWidth, z, 1);
        if (h3 != h4) d.roll = u16(mth_Atan2(d.halfWidth, h4 - h3) - 1024);
    }
}

// The corners depend on pos and the angles too, but dcl_Update calls this only when a half size
// differs from its cached copy. A later change of pos or yaw alone does not move the quad.
void BuildCorners(Decal& d)
{
    Matrix m{};
    gm_MakeRotMatrixY(d.yaw, &m);
    gm_RotateMatrixX(d.pitch, &m);
    gm_RotateMatrixZ(d.roll, &m);
    i32 hw = d.halfWidth, hl = d.halfLength;
    const i32 local[4][3] = { { hw, 0, hl }, { -hw, 0, hl }, { -hw, 0, -hl }, { hw, 0, -hl } };
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 3; r++) {
            i64 sum = 0;
            for (int k = 0; k < 3; k++) sum += i64(m.m[3 * r + k]) * local[c][k];
            d.corners[c][r] = d.pos[r] + i32(sum >> 12);
        }
}

bool InView(const Decal& d)
{
    // Lets DECAL_PERMANENT (0x8000) through and rejects the other negative lives: -1 reads as
    // 0xFFFF.
    if (u16(d.life) > 0x8000) return false;
    int n = gViewCells < 2 ? 2 : gViewCells > VIEW_CELLS_MAX ? VIEW_CELLS_MAX : gViewCells;
    i64 x0 = i64(gCameraFocus[0]) - n * 1024, z0 = i64(gCameraFocus[2]) - n * 1024;
    if (d.pos[0] < x0 || d.pos[0] >= x0 + n * 2048 || d.pos[2] < z0 || d.pos[2] >= z0 + n * 2048) return false;
    i64 dy = i64(d.pos[1]) - gCameraFocus[1];
    return dy > -32768 && dy < 32768;
}

void Draw(Decal& d)
{
    const Sprite* s = d.sprite;
    if (!s) return;
    ScreenXY xy[4];
    i32 sz[4];
    for (int c = 0; c < 4; c++)
        if (!ren_ProjectPoint(d.corners[c], 0, &xy[c], &sz[c])) return;
    // Half the mean depth, less 10: four depths of 400 give 800 / 4 - 10 = 190. Lower buckets are
    // drawn later, so the decal lands on top of what sits at its plain depth. The upper limit of
    // 1022 leaves bucket b + 1 for the underlay.
    i32 b = (sz[0] / 2 + sz[1] / 2 + sz[2] / 2 + sz[3] / 2) / 4 - 10;
    if (b < 51 || b > 1022) return;
    // A permanent decal counts as fully grown.
    i32 f = d.life == DECAL_PERMANENT || d.life >= 1024 ? 1024 : d.life;
    int rgb[3];
    // Blend 6 shares the page blend of 2, since 6 & 3 = 2, but goes through the lit branch.
    if (d.blend == 2) {
        for (int k = 0; k < 3; k++) rgb[k] = d.colour[k] * f / 1024;
    } else {
        u32 light = ren_GetLightAtPoint(d.pos);
        // 128 is neutral for both factors: colour 128 under light 64 gives 64, and f = 512 halves
        // that to 32.
        for (int k = 0; k < 3; k++) rgb[k] = ((d.colour[k] * int(light >> (8 * k) & 255)) >> 7) * f / 1024;
    }
    TexQuad q{};
    dcl_SetGroundQuad(&q, xy, s, d.blend & 3);
    q.r = rgb[0], q.g = rgb[1], q.b = rgb[2];
    i32 fade = ren_GetDistanceFade(d.pos);
    auto push = [&](int bucket) {
        PrimFlatTexQuad* p = ren_PushTexQuad(q, prm_FLAT_TEX_QUAD | prm_SEMI, prf_FILTER | prf_OWNDEPTH, bucket);
        if (!p) return;
        for (int k = 0; k < 4; k++)
            p->depth[k] = u16(sz[gGroundQuadOrder[k]] > 65535 ? 65535 : sz[gGroundQuadOrder[k]]);
        if (fade < 4096) ren_FadePrim(&p->p, fade);
    };
    push(b);
    if (d.blend > 3 && d.blend != 6) {
        q.r = q.g = q.b = f / 8;
        q.page = u16(anm_SpriteTexture(s) << 9 | 0xC0);   // subtractive: drawn just before the quad
        push(b + 1);
    }
}

}   // namespace

void dcl_Init()
{
    std::memset(gDecals, 0, sizeof gDecals);
    for (int i = 0; i < DECAL_POOL_SIZE; i++) gDecalStack[i] = &gDecals[i];
    gDecalCount = 0;
    gDecalsFree = DECAL_POOL_SIZE;
}

Decal* dcl_Create(const i32 pos[3], Sprite* sprite, u16 heading, u16 halfWidth, u16 halfLength, u32 flags)
{
    if (!pos || gDecalsFree <= 0 || gDecalCount >= DECAL_POOL_SIZE) return nullptr;
    Decal* d = gDecalStack[gDecalCount];
    d->poolIndex = u16(gDecalCount);
    gDecalCount++;
    gDecalsFree--;
    d->pos[0] = pos[0], d->pos[1] = pos[1] + 245, d->pos[2] = pos[2];
    d->pitch = 63488;   // lying flat
    d->yaw = u16(-heading);
    d->roll = 0;
    // With a frame step of 4096, 64 updates bring life from 1024 to 0 and the next one frees the
    // decal.
    d->lifeRate = 16;
    // Only the pointer is kept, so the sprite must stay loaded as long as the decal lives. Draw
    // skips a null one.
    d->sprite = sprite;
    d->life = 1024;
    d->age = 0;
    d->halfWidth = halfWidth, d->halfLength = halfLength;
    // Reads as 65535 when dcl_Update compares it, so the corners get built the first time the
    // decal is in view.
    d->cachedHalfWidth = d->cachedHalfLength = -1;
    d->flags = flags;
    std::memset(d->colour, 128, 3);
    d->blend = 1;
    if (!(flags & dcf_GROWING)) Tilt(*d);
    return d;
}

void dcl_Update()
{
    i32 dt = gFrameStep;
    for (int i = 0; i < gDecalCount;) {
        Decal& d = *gDecalStack[i];
        if (!gPauseListOpen) {
            if (d.life != DECAL_PERMANENT) {
                i32 life = d.life - i32(i64(d.lifeRate) * dt >> 12);
                if (life < 0) {
                    // The index stays where it is, because the slot may now hold another active
                    // decal.
                    FreeDecal(i);
                    continue;
                }
                d.life = i16(life);
            }
            if (d.age != 65535) d.age++;
            if ((d.flags & dcf_GROWING) && d.life != DECAL_PERMANENT) {
                // Growth slows as life runs out: at a step of 4096, life 1024 adds 16 and life 512
                // adds 8. The cap of 32767 below keeps the sizes within the i16 cached copies.
                i32 grow = dt * (d.life / 64) >> 12;
                i32 w = d.halfWidth + grow, l = d.halfLength + grow;
                d.halfWidth = u16(w < 0 ? 0 : w > 32767 ? 32767 : w);
                d.halfLength = u16(l < 0 ? 0 : l > 32767 ? 32767 : l);
            }
        }
        i++;
        if (!InView(d)) continue;
        if (d.halfWidth != u16(d.cachedHalfWidth) || d.halfLength != u16(d.cachedHalfLength)) {
            d.cachedHalfWidth = i16(d.halfWidth), d.cachedHalfLength = i16(d.halfLength);
            BuildCorners(d);
        }
        Draw(d);
    }
}
