// regions/volcano/arcs.cpp — the electric arcs that crackle between two wobbling ends, and the glowing
// coal that the spell objects of the dungeons wear.
#include <initializer_list>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/volcano/volcano.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "render/vfx.h"
#include "world/objeffect.h"
#include "world/object.h"

// Draws lightning between two jittering ends with a light at each, and dresses objects as glowing
// coals with quads, glows and shed particles. A setup call has to come first, as it fills the
// object's own area with the sprites and counters that the later calls read. The arc is advanced
// by vlc_UpdateElectricArc, the coal by its draw routine, which setup hangs on the object. Beams
// and glows are drawn through replaceable call tables.
VolcanoArcCalls gVolcanoArcCalls = { fx_DrawBeam };

// The arc is lit for the first half of its cycle. Steps are random, below 16 and about 7.5 on
// average, so a cycle takes some 40 unscaled steps and its length varies.
constexpr i32 ARC_LIT = 150;
constexpr i32 ARC_CYCLE = 300;
constexpr i32 COAL_RAISE = 1638;
constexpr i32 COAL_NEAR = 6144;
constexpr i32 COAL_CLOSE = 3072;
constexpr i32 COAL_GLOW_HEIGHT = 1433;
constexpr i32 COAL_SHOCK_DROP = 204;
constexpr u32 COAL_QUAD_COLOUR = 0x3030FF;

static i32 R(i32 n) { return mth_RandBelow(n); }

// Clears the object's area before filling it. A light that could not be made stays null in its
// slot, and LightAt skips it later.
void vlc_SetupElectricArc(GameObject* arc, int spread, int wobbleY, int wobbleZ, int length, int range)
{
    if (!arc) return;
    arc->name = "CRACKFLASH";
    VolcanoArc* a = vlc_Area<VolcanoArc>(arc);
    *a = {};
    a->spread = spread, a->wobbleY = wobbleY, a->wobbleZ = wobbleZ, a->length = length;
    for (Light*& l : a->lights) {
        l = lgt_Create(arc->pos, 4096, u16(range), 2 * range, 0);
        if (!l) continue;
        lgt_SetColor(l, 175, 175, 255, 47, 47, 255);
        lgt_SetFlicker(l, 512, 1024);
    }
    a->lightning = anm_FindSprite("LIGHTNING_BLUE");
}

// An end of the arc moved by a fresh random spread and the wobble of the phase's sine.
static void Wobble(const VolcanoArc& a, i32 s, i32 end[3])
{
    // The sine is itself used as an angle, with 4096 steps to the circle. At s = 0 the height gets
    // just the random spread, since the cosine of 1024 is zero, while the z below gets the whole
    // wobbleZ added, since 2048 is half a turn. The mask brings negative angles back into range.
    end[1] += R(a.spread) - ang_Cos((s + 1024) & 4095) * a.wobbleY / 4096;
    end[2] += R(a.spread) - ang_Cos((s - 2048) & 4095) * a.wobbleZ / 4096;
}

static void LightAt(Light* l, const i32 at[3], bool lit)
{
    if (!l) return;
    if (lit) {
        l->flags &= ~lgf_IGNORED;
        lgt_SetPosition(l, at);
    } else {
        l->flags |= lgf_IGNORED;
    }
}

void vlc_UpdateElectricArc(GameObject* arc)
{
    VolcanoArc& a = *vlc_Area<VolcanoArc>(arc);
    const i32 s = ang_Sin(a.phase);
    i32 endA[3] = { arc->pos[0], arc->pos[1], arc->pos[2] };
    // The second end lies a.length behind the first, against the heading: at yaw 0 that is
    // straight down the x axis.
    i32 endB[3] = { arc->pos[0] - ang_Cos(arc->yaw) * a.length / 4096, arc->pos[1],
                    arc->pos[2] - ang_Sin(arc->yaw) * a.length / 4096 };
    Wobble(a, s, endA);
    Wobble(a, s, endB);
    const bool lit = a.crackle < ARC_LIT;
    LightAt(a.lights[0], endA, lit);
    LightAt(a.lights[1], endB, lit);
    if (lit && a.lightning) {
        // The wave values drawn in order, which a call's arguments do not keep.
        const i32 phase1 = R(500), step1 = R(500), phase2 = R(500), step2 = R(900);
        gVolcanoArcCalls.drawBeam(endA, endB, a.lightning, 512, u32(phase1), 300, step1, u32(phase2), 300, step2, 0,
                                  nullptr, 0, 16, 100);
    }
    a.phase += frm_Scale(10 + mth_Rand() * 5 / 16384);
    a.crackle += frm_Scale(R(16));
    // The new cycle starts lit, so the sound at both ends falls together with the arc's return.
    if (a.crackle >= ARC_CYCLE) {
        a.crackle = 0;
        const int crackle = snd_FindSound("ELECTRIC");
        if (crackle >= 0)
            for (const i32* end : { endA, endB }) snd_PlaySound(crackle, 4096, -1, -1, sndf_3D, end, nullptr);
    }
}

// Call this once for each object, as the height is raised relative to where it already is.
void vlc_SetupGlowingCoal(GameObject* coal)
{
    if (!coal) return;
    coal->pos[1] += COAL_RAISE;
    coal->pitch = 90;
    coal->spin = 32;
    coal->draw = vlc_DrawGlowingCoal;
    rgn_Sound3D(snd_FindSound("COAL"), 4096, coal, &coal->sound);
    coal->flagsA = (coal->flagsA & ~ofa_SHADOW) | ofa_LIGHT;
    if (Light* l = lgt_Create(coal->pos, 2048, 2048, 4096, 0)) {
        lgt_SetColor(l, 175, 64, 64, 255, 48, 48);
        lgt_SetFlicker(l, 128, 1024);
        coal->light = l;
    }
    VolcanoCoal* c = vlc_Area<VolcanoCoal>(coal);
    c->phase = 0;
    c->plasma = anm_FindSprite("PLASMA_RED");
    c->dust = anm_FindSprite("DUSTSTAR_RED");
    c->twister = anm_FindSprite("FX_TWISTER");
    c->shockwave = anm_FindSprite("FX_SHOCKWAVE_02");
}

static void ShedParticle(const GameObject* coal, const VolcanoCoal& c)
{
    Particle* p = prt_Create(2);
    if (!p) return;
    const i32 r = R(1024);
    // x and z each draw their own angle, so the particles scatter over a square around the coal
    // and not along a ring.
    p->pos[0] = coal->pos[0] + ang_Sin(mth_Rand()) * r / 4096;
    p->pos[1] = coal->pos[1] + COAL_SHOCK_DROP;
    p->pos[2] = coal->pos[2] - ang_Cos(mth_Rand()) * r / 4096;
    p->vx = p->vz = 0;
    if (mth_Rand() & 1) {
        p->vy = i16(R(300));
        p->sprite = c.dust;
    } else {
        p->vy = i16(R(100));
        p->sprite = c.plasma;
    }
    p->colour[0] = 255, p->colour[1] = 32, p->colour[2] = 80;
    p->size = 16;
    p->angle = 0;
    p->life = 480;
}

void vlc_DrawGlowingCoal(GameObject* coal)
{
    VolcanoCoal& c = *vlc_Area<VolcanoCoal>(coal);
    // Doubling makes the quads go round once in 2048 units of phase, while the last glow takes
    // 4096. At phase 512 the angle is 1024, so the twister's two wave values are 614 and 2457.
    const i32 a = 2 * (c.phase & 2047);
    int n = 1;
    if (const GameObject* hero = gHeroObject) {
        const int d = obj_GetDistance(hero->pos, coal->pos);
        // Particles shed on each draw: 20 closer than 3072, 2 closer than 6144, otherwise 1, as
        // also without a hero.
        n = d < COAL_CLOSE ? 20 : d < COAL_NEAR ? 2 : 1;
    }
    const u16 angles[3] = { coal->yaw, coal->pitch, coal->roll };
    if (c.twister)
        scrfx_DrawWorldQuad(coal->pos, angles, c.twister, 0, ang_Cos(a) / 10 + 614, ang_Sin(a) / 10 + 2048, 409, 255,
                            COAL_QUAD_COLOUR, 8, 0);
    const i32 low[3] = { coal->pos[0], coal->pos[1] - COAL_SHOCK_DROP, coal->pos[2] };
    const u16 turned[3] = { coal->yaw, u16(-coal->pitch), coal->roll };
    if (c.shockwave)
        scrfx_DrawWorldQuad(low, turned, c.shockwave, 0, ang_Sin(a) / 10 + 614, ang_Cos(a) / 10 + 2048, 0, 255,
                            COAL_QUAD_COLOUR, 8, 0);
    const i32 glow[3] = { coal->pos[0], coal->pos[1] + COAL_GLOW_HEIGHT, coal->pos[2] };
    gVolcanoCalls.drawGlow(glow, 500, 80, 112, 255, 1, 0);
    gVolcanoCalls.drawGlow(glow, 50, 191, 175, 175, 2, 0);
    // This glow pulses by about 102 around 400, so the value stays positive for the cast.
    gVolcanoCalls.drawGlow(glow, u32(400 + ang_Sin(c.phase) / 40), 175, 32, 255, 25, 4);
    for (int k = n; k >= 1; k--) ShedParticle(coal, c);
    c.phase += frm_Scale(64);
}
