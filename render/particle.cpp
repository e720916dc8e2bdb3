// render/particle.cpp — the two pools of camera-facing additive sprites: particles with their four
// motions, and falling glows that bounce, land and leave a trail or a streak.
#include "render/particle.h"

#include <cstring>

#include "foundation/maths.h"
#include "foundation/transform.h"
#include "foundation/units.h"
#include "render/anim.h"
#include "render/prim.h"
#include "render/terrain.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "world/motion.h"

// Two fixed pools of effect sprites, moved, drawn and recycled once per update. In each pool's
// pointer stack the entries below the count are active: a create takes the entry at the count, and
// a free swaps the last active entry into the hole, which is why the update loops keep their index
// after a free. The init functions must run first, because they point the stacks at the records.
// The updates step by gFrameStep, project through ren_ProjectPoint, queue packets and free what
// has expired.
Particle gParticles[PARTICLE_POOL_SIZE];
Particle* gParticleStack[PARTICLE_POOL_SIZE];
int gParticleCount;
int gParticlesFree;
Glow gGlows[GLOW_POOL_SIZE];
Glow* gGlowStack[GLOW_POOL_SIZE];
int gGlowCount;
int gGlowsFree;

namespace {

Sprite* sGlowSprite;

// Scales a rate given per 4096 of frame step: rate 100 at dt 2048 gives 50. The product is taken
// in 64 bits so it cannot overflow, and a negative result rounds down.
i32 Step(i32 rate, i32 dt) { return i32(i64(rate) * dt >> 12); }

void FreeParticle(int at)
{
    // The kind is cleared before the swap, since afterwards stack[at] may be a different particle.
    gParticleStack[at]->kind = 0;
    ren_FreeStackEntry(gParticleStack, at, &gParticleCount, &gParticlesFree);
}

void FreeGlow(int at) { ren_FreeStackEntry(gGlowStack, at, &gGlowCount, &gGlowsFree); }

bool OffMap(const i32 pos[3])
{
    return pos[0] < 0 || pos[0] >= gMapColumns * 2048 || pos[2] < 0 || pos[2] >= gMapRows * 2048;
}

// Moves one particle; false when it is to be freed.
bool MoveParticle(Particle& p, i32 dt)
{
    switch (p.kind) {
    case 2:
        // Here vx is a heading and vz serves as both turn rate and speed: vz 64 over a full step
        // of 4096 turns the heading by 64 and moves the particle up to 64 units.
        p.vx = i16(p.vx + Step(p.vz, dt));
        p.pos[0] += Step(ang_Sin(u16(p.vx)) * p.vz >> 12, dt);
        p.pos[2] += Step(ang_Cos(u16(p.vx)) * p.vz >> 12, dt);
        p.pos[1] += Step(p.vy, dt);
        break;
    case 3:
        p.angle = u16(p.angle + Step(p.vx, dt));
        // The spiral is placed from its centre on every step, not accumulated; vz is the radius
        // and vx the turn rate.
        p.pos[0] = p.centre[0] + (ang_Sin(p.angle) * p.vz >> 12);
        p.pos[2] = p.centre[2] + (ang_Cos(p.angle) * p.vz >> 12);
        p.pos[1] += Step(p.vy, dt);
        p.vz = i16(p.vz + Step(p.vy / 2, dt));   // the spiral widens as it rises
        break;
    // Size doubles as the downward pull, applied before the shared straight motion uses the speed.
    case 4: p.vy = i16(p.vy - Step(p.size, dt)); [[fallthrough]];
    default:
        p.pos[0] += Step(p.vx, dt);
        p.pos[1] += Step(p.vy, dt);
        p.pos[2] += Step(p.vz, dt);
        break;
    }
    if (OffMap(p.pos)) return false;
    if (p.life != PARTICLE_ENDLESS) {
        p.life = i16(p.life - Step(16, dt));
        // At full steps life 100 loses 16 a time, reaches 4 after six steps and is freed on the
        // seventh.
        if (p.life < 0) return false;
    }
    return true;
}

// Draws one particle; false when it cannot be seen and is to be freed.
bool DrawParticle(Particle& p, i32 dt)
{
    const Sprite* s = p.sprite;
    if (!s) return false;
    ScreenXY c, up, down;
    i32 zc, zu, zd;
    // The two offset points measure the sprite's screen size and also enter its depth. A false
    // return frees the particle for good, not just for this frame.
    if (!ren_ProjectPoint(p.pos, p.size, &up, &zu) || !ren_ProjectPoint(p.pos, -p.size, &down, &zd) ||
        !ren_ProjectPoint(p.pos, 0, &c, &zc))
        return false;
    i32 bucket = ren_TriBucket(zc, zu, zd);
    if (bucket < 50 || bucket > REN_FAR) return false;
    // A factor of 256 draws one pixel per texel: at width 640, 128 lines between centre and top
    // give 64, so a 64-texel sprite is 16 pixels wide.
    i32 k = gScreenWidth > 0 ? (c.sy - up.sy) * 320 / gScreenWidth : 0;
    i32 w = s->width * k >> 8, h = s->height * k >> 8;
    i32 x0 = c.sx - w / 2, y0 = c.sy - h / 2;
    if (w < 0 || h < 0 || x0 >= gScreenWidth || y0 >= gScreenHeight) return false;
    int scale = 256;
    // The last 256 ticks of life dim the sprite and take precedence over the fade-in; an endless
    // life is negative and goes on to the fade test.
    if (p.life >= 0 && p.life < 256) {
        scale = p.life;
    } else if (p.fade < 256) {
        i32 f = p.fade + Step(p.fadeSpeed, dt);
        p.fade = i16(f > 256 ? 256 : f);
        scale = p.fade;
    }
    TexQuad q{};
    q.clut = u16(s->clutRow * 64);
    q.page = u16(anm_SpriteTexture(s) << 9 | 0xA0);
    q.r = p.colour[0] * scale >> 8, q.g = p.colour[1] * scale >> 8, q.b = p.colour[2] * scale >> 8;
    ren_SetQuadRect(&q, x0, y0, x0 + w, y0 + h, s->u, s->v, s->u + s->width, s->v + s->height);
    PrimFlatTexQuad* packet = ren_PushTexQuad(q, prm_FLAT_TEX_QUAD | prm_SEMI, prf_FILTER, bucket);
    i32 fade = ren_GetDistanceFade(p.pos);
    if (packet && fade < 4096) ren_FadePrim(&packet->p, fade);
    return true;
}

u32 Pack(const u8 c[3]) { return u32(c[0]) | u32(c[1]) << 8 | u32(c[2]) << 16; }

// The glow sprite square at a point, of a side from its projected size; minBucket 50 or 51.
void GlowSquare(const Glow& g, const i32 pos[3], u32 colour, i32 minBucket)
{
    const Sprite* s = sGlowSprite;
    ScreenXY c, up, down;
    i32 zc, zu, zd;
    i32 half = i32(g.size) * 128;
    if (!ren_ProjectPoint(pos, half, &up, &zu) || !ren_ProjectPoint(pos, -half, &down, &zd) ||
        !ren_ProjectPoint(pos, 0, &c, &zc))
        return;
    // A missing screen width gives -1, which the test below rejects. At width 320, 160 projected
    // lines give a side of 20.
    i32 side = gScreenWidth > 0 ? ((c.sy - up.sy) * 320 / gScreenWidth) >> 3 : -1;
    i32 x0 = c.sx - side / 2, y0 = c.sy - side / 2;
    i32 bucket = ren_TriBucket(zc, zu, zd);
    if (side < 0 || x0 >= gScreenWidth || y0 >= gScreenHeight || bucket < minBucket || bucket > REN_FAR) return;
    TexQuad q{};
    q.clut = u16(s->clutRow * 64);
    q.page = ren_PageWord(anm_SpriteTexture(s), g.blend);
    q.r = int(colour & 255), q.g = int(colour >> 8 & 255), q.b = int(colour >> 16 & 255);
    ren_SetQuadRect(&q, x0, y0, x0 + side, y0 + side, s->u, s->v, s->u + s->width / 2, s->v + s->height / 2);
    ren_PushTexQuad(q, prm_FLAT_TEX_QUAD | prm_SEMI, prf_FILTER, bucket);
}

void MoveGlow(Glow& g, i32 dt)
{
    i32 dy = Step(g.velocity[1], dt);
    g.pos[0] += Step(g.velocity[0], dt);
    g.pos[1] += dy;
    g.pos[2] += Step(g.velocity[2], dt);
    if (g.pos[0] < 1024 || g.pos[0] > gMapColumns * 2048 || g.pos[2] < 1024 || g.pos[2] > gMapRows * 2048) {
        // A negative life makes glw_Update free the glow in the same pass, provided lifeRate is
        // not negative.
        g.life = -1;
        return;
    }
    i32 depth = obj_GetTerrainHeight(g.pos[0], g.pos[2], 1) - g.pos[1];
    if (depth >= 0) {
        // A shallow hit at speed bounces: the step down is undone and a fall of -200 becomes a
        // rise of 100, before gravity is applied below. Slower or deeper hits land.
        if (depth < 204 && g.velocity[1] < -63) {
            g.pos[1] -= dy;
            g.velocity[0] = i16(g.velocity[0] / 2);
            g.velocity[2] = i16(g.velocity[2] / 2);
            g.velocity[1] = i16(-g.velocity[1] / 2);
        } else {
            // Without gravity glw_Update stops moving the glow, and life 1024 is the top of the
            // colour fade, so it dims from full brightness where it lies.
            g.gravity = 0;
            g.life = 1024;
        }
    }
    g.velocity[1] = i16(g.velocity[1] - Step(g.gravity, dt));
}

void DrawStreak(const Glow& g, u32 c)
{
    // glw_Update has just written the current position at trailIndex, so the next slot holds the
    // oldest one.
    const i32* tail = g.trail[(g.trailIndex + 1) & 3];
    ScreenXY a, b;
    i32 za, zb;
    if (!ren_ProjectPoint(g.pos, 0, &a, &za) || !ren_ProjectPoint(tail, 0, &b, &zb)) return;
    i32 da = za / 2, db = zb / 2;   // projected depth / 8
    if (da < 50 || da > REN_FAR || db < 51 || db > REN_FAR) return;
    auto* l = reinterpret_cast<PrimGouraudLine*>(ren_TakePrim(sizeof(PrimGouraudLine)));
    if (!l) return;
    // The tail gets a quarter of the head's colour, 0x80 becoming 0x20; the mask drops bits
    // shifted in from the neighbouring channel.
    u32 t = (c >> 2) & 0x3F3F3F;
    l->p.code = prm_GOURAUD_LINE | prm_SEMI;
    l->p.r = u8(c), l->p.g = u8(c >> 8), l->p.b = u8(c >> 16);
    l->xy0 = { a.sx, a.sy };
    l->rgb1 = { u8(t), u8(t >> 8), u8(t >> 16), 0 };
    l->xy1 = { b.sx, b.sy };
    ren_PushPrim(&l->p, db);
    // A bucket draws its latest push first, so the blend mode is pushed after the line it must
    // precede.
    ren_PushDrawMode(db, u16(0x80 | (g.blend & 3) << 5));
}

}   // namespace

void prt_Init()
{
    std::memset(gParticles, 0, sizeof gParticles);
    for (int i = 0; i < PARTICLE_POOL_SIZE; i++) gParticleStack[i] = &gParticles[i];
    gParticleCount = 0;
    gParticlesFree = PARTICLE_POOL_SIZE;
}

Particle* prt_Create(u8 kind)
{
    if (gParticlesFree <= 0 || gParticleCount >= PARTICLE_POOL_SIZE) return nullptr;
    // Position, sprite, colour, speeds and size still hold the previous occupant's values until
    // the caller sets them.
    Particle* p = gParticleStack[gParticleCount];
    p->poolIndex = u16(gParticleCount);
    gParticleCount++;
    gParticlesFree--;
    p->kind = kind;
    p->fadeSpeed = 256;
    p->fade = 256;
    p->life = 0;   // not the last occupant's: a creator that sets none sees it go at once
    return p;
}

void prt_Update()
{
    i32 dt = gFrameStep;
    if (!gPauseListOpen)
        for (int i = 0; i < gParticleCount;) {
            if (MoveParticle(*gParticleStack[i], dt))
                i++;
            else
                FreeParticle(i);
        }
    for (int i = 0; i < gParticleCount;) {
        if (DrawParticle(*gParticleStack[i], dt))
            i++;
        else
            FreeParticle(i);
    }
}

void glw_Init()
{
    std::memset(gGlows, 0, sizeof gGlows);
    for (int i = 0; i < GLOW_POOL_SIZE; i++) gGlowStack[i] = &gGlows[i];
    gGlowCount = 0;
    gGlowsFree = GLOW_POOL_SIZE;
    sGlowSprite = anm_FindSprite("GLOWS");
}

Glow* glw_Create(const i32 pos[3], u16 size, u16 gravity, u8 trailMode)
{
    if (!pos || gGlowsFree <= 0 || gGlowCount >= GLOW_POOL_SIZE) return nullptr;
    Glow* g = gGlowStack[gGlowCount];
    g->poolIndex = u16(gGlowCount);
    gGlowCount++;
    gGlowsFree--;
    for (int k = 0; k < 3; k++) {
        g->pos[k] = pos[k];
        // Filling the whole trail keeps the first streaks from stretching back to the previous
        // occupant's path. Velocity, life and lifeRate are left for the caller.
        for (auto& t : g->trail) t[k] = pos[k];
    }
    g->trailIndex = 0;
    std::memset(g->colour, 128, 3);
    g->blend = 1;
    g->size = size;
    g->gravity = i16(gravity);
    g->trailMode = trailMode;
    return g;
}

void glw_Update()
{
    i32 dt = gFrameStep;
    for (int i = 0; i < gGlowCount;) {
        Glow& g = *gGlowStack[i];
        if (!gPauseWord) {
            if (g.gravity) MoveGlow(g, dt);
            g.life = i16(g.life - Step(g.lifeRate, dt));
            if (g.life < 0) {
                FreeGlow(i);
                continue;
            }
        }
        i++;
        for (int k = 0; k < 3; k++) g.trail[g.trailIndex][k] = g.pos[k];
        u32 c = Pack(g.colour);
        if (g.life < 1024) {
            u32 f = u32(g.life);
            c = (c & 255) * f / 1024 | ((c >> 8 & 255) * f / 1024) << 8 | ((c >> 16 & 255) * f / 1024) << 16;
        }
        if (sGlowSprite && g.trailMode) {
            for (int k = 0; k < 4; k++) {
                GlowSquare(g, g.trail[(g.trailIndex - k) & 3], c, 50);
                c = (c >> 1) & 0x7F7F7F;   // each older point half as bright
            }
        } else if (!g.trailMode) {
            DrawStreak(g, c);
            if (sGlowSprite && g.size) GlowSquare(g, g.pos, (c >> 1) & 0x7F7F7F, 51);
        }
        // While paused the slot is kept, so rewriting the same position leaves the older trail
        // points intact.
        if (!gPauseWord) g.trailIndex = u16((g.trailIndex + 1) & 3);
    }
}
