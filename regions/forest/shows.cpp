// regions/forest/shows.cpp — the fairy lights of the princess's hall: the orb and its long and short
// shows, Smile's beam; and the moon flower's beam show in the fairy town.
#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/forest/forest.h"
#include "render/anim.h"
#include "render/decal.h"
#include "render/model.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "render/vfx.h"
#include "shell/datafile.h"
#include "world/objeffect.h"
#include "world/object.h"

// Runs timed effects frame by frame, with their progress held in the globals below.
// frs_UpdateLightShow draws the orb from gForestLightClock, rolls for each event whose window is
// open, and only then adds the frame's ticks. frs_UpdateBeamShow picks a beam by map, and there
// the ticks go into gForestBeamClock before the drawing. The long and short shows share one clock
// and one orb, and the two beams share one clock, flag and first loop handle, so neither pair can
// overlap. A finishing show zeroes its clock and clears its flag in gForestState, ready for the
// next start.
i32 gForestLightClock;
SoundChannel* gForestOrbLoop;
i32 gForestBeamClock;
SoundChannel* gForestBeamLoops[2];
i32 gForestBeamHeroY;

static constexpr i32 kOrb[3] = { 95232, 5120, 54272 };
constexpr i32 LONG_SHOW_END = 12288, SHORT_SHOW_END = 2048;
constexpr i32 ORB_GROWN = 512, ORB_SHRINKS = 11776;
constexpr i32 BEAM_WIDEST = 2068;

// The window is in gForestLightClock ticks with both ends included. Kinds 0 and 1 use param to
// choose a place on the circle; kinds 2 and 3 ignore it.
struct LightEvent {
    i32 start, end, kind, param;
};
// Rows 0..19 make the long show, row 20 the short one.
static const LightEvent kLightEvents[21] = {
    { 512, 2560, 0, 0 },    { 2312, 5312, 0, 1 },   { 2412, 5412, 0, 2 },   { 2512, 5512, 0, 3 },
    { 2612, 5612, 0, 4 },   { 5412, 6412, 2, 0 },   { 5612, 10112, 1, 0 },  { 6112, 10612, 1, 1 },
    { 6612, 11112, 1, 2 },  { 7112, 11612, 1, 3 },  { 6112, 6612, 2, 0 },   { 8112, 8612, 2, 0 },
    { 10512, 11012, 0, 1 }, { 10512, 11012, 0, 2 }, { 10512, 11012, 0, 3 }, { 10512, 11012, 0, 4 },
    { 11512, 12012, 0, 1 }, { 11512, 12012, 0, 2 }, { 11512, 12012, 0, 3 }, { 11512, 12012, 0, 4 },
    { 512, 1536, 3, 0 },
};

// The mask gives 0 to 4095, so 400 succeeds about once in ten calls and 4096 would always succeed.
static bool Chance(int in4096) { return (mth_Rand() & 4095) < in4096; }

static void Beam(const i32 from[3], const i32 to[3], const char* sprite, i32 width)
{
    fx_DrawBeam(from, to, anm_FindSprite(sprite), width, 10, 10, 10, 10, 10, 10, 0, nullptr, 1024, 1024, 1024);
}

// A random direction of length 4096 whose height lies in [yLo, yHi].
static void UpwardDirection(i32 yLo, i32 yHi, i32 out[3])
{
    // The height range bounds y before normalising, not after. Callers pass a yLo of at least 1,
    // which keeps the vector from being zero and points it upward.
    const i32 v[3] = { mth_RandBelow(8192) - 4095, yLo + mth_RandBelow(yHi - yLo + 1), mth_RandBelow(8192) - 4095 };
    gm_NormalizeVector(v, out);
}

static void Along(const i32 from[3], const i32 dir[3], i32 distance, i32 out[3])
{
    // Directions count 4096 as one, hence the division. The product is widened to 64 bits first so
    // a long distance can't overflow.
    for (int k = 0; k < 3; k++) out[k] = from[k] + i32(i64(dir[k]) * distance / 4096);
}

static void RandomColour(u8 out[3])
{
    // Red and blue share one roll and trade off, while green is independent. With r = 1024 red is
    // 50 and blue 150; no channel passes 200.
    const i32 r = mth_RandBelow(4096), s = mth_RandBelow(4096);
    out[0] = u8(r * 25 / 512), out[1] = u8(s * 25 / 512), out[2] = u8((4096 - r) * 25 / 512);
}

// --- the orb ----------------------------------------------------------------------------------

static i32 OrbScale()
{
    // The pieces meet without a jump: 512 / 4 + 50 is 178, and at 11776 the remaining 512 ticks
    // give 178 again before falling to 50. The short show ends at 2048, so its orb vanishes at
    // full size.
    const i32 t = gForestLightClock;
    if (t < ORB_GROWN) return t / 4 + 50;
    if (t <= ORB_SHRINKS) return 178;
    return (LONG_SHOW_END - t) / 4 + 50;
}

// An orb the pool refuses is tried again next frame.
void frs_DrawLightOrb()
{
    if (!gForestOrb) {
        GameObject* orb = obj_Create(okd_RIGID);
        // gForestOrb stays null here, which is what causes the retry; the caller's clock and
        // events carry on without an orb.
        if (!orb) return;
        orb->visual.rigid.model = i16(ren_FindModel("PLASMA_YELLOW"));
        orb->flagsA = (orb->flagsA & ~(ofa_TERRAIN | ofa_GROUND)) | ofa_LIGHTMODE;
        for (int k = 0; k < 3; k++) orb->pos[k] = orb->prevPos[k] = kOrb[k];
        orb->life = LIFE_ENDLESS;
    orb->range = 0;   // always active, however far the hero
        orb->colour[0] = orb->colour[1] = orb->colour[2] = 224;
        gForestOrb = orb;
        frs_PlayAt("SHIELDLOOP", 4096, kOrb, &gForestOrbLoop);
    }
    GameObject* orb = gForestOrb;
    const i32 scale = OrbScale();
    if (gForestLightClock > ORB_SHRINKS) frs_StopLoop(&gForestOrbLoop);
    for (u16& s : orb->scale) s = u16(scale);
    orb->yaw = u16(mth_Rand() & 4095);
    // Two short rays in fresh directions each frame make the orb flicker. Their length follows its
    // size: 400 at scale 50, 1424 at 178.
    for (int i = 0; i < 2; i++) {
        i32 dir[3], end[3];
        UpwardDirection(1, 4096, dir);
        Along(kOrb, dir, 8 * scale, end);
        Beam(kOrb, end, "FX_CLAWSTRING", 614);
        scrfx_DrawGlowAt(end, 80, 80, 80, 220, 9, 3);
    }
    scrfx_DrawGlowAt(kOrb, u32(scale + 40), 120, 120, 100, 9, 3);
}

static void RemoveOrb()
{
    // The object is only marked for removal. The pointer must be dropped as well, or the next show
    // would go on using the old orb instead of creating one.
    if (gForestOrb) gForestOrb->flagsA |= ofa_REMOVED;
    gForestOrb = nullptr;
    frs_StopLoop(&gForestOrbLoop);
}

// --- the show's events ------------------------------------------------------------------------

static void OnCircle(i32 angle, i32 radius, i32 out[3])
{
    // A full turn is 4096, and the circle lies level, 6144 above the orb.
    out[0] = kOrb[0] + ang_Sin(angle) * radius / 4096;
    out[1] = kOrb[1] + 6144;
    out[2] = kOrb[2] + ang_Cos(angle) * radius / 4096;
}

static void MakeDecal(const i32 at[3], const char* sprite, i16 life, u16 rate, const u8 colour[3])
{
    Decal* d = dcl_Create(at, anm_FindSprite(sprite), u16(mth_Rand() & 4095), 1024, 1024, 0);
    if (!d) return;
    d->life = life;
    d->lifeRate = rate;
    for (int k = 0; k < 3; k++) d->colour[k] = colour[k];
}

void frs_ShowRipple(int p)
{
    i32 at[3];
    if (p == 0) {
        i32 dir[3];
        UpwardDirection(1023, 3070, dir);
        Along(kOrb, dir, 6144 + mth_RandBelow(1024), at);
    } else {
        // Params 1 to 4 sit a quarter turn apart, and four angle units per tick carry them round
        // once in 1024 ticks.
        OnCircle(gForestLightClock * 4 + (p - 1) * 1024, 4096, at);
    }
    u8 colour[3];
    RandomColour(colour);
    MakeDecal(at, "FX_WATER_RIPPLE", 6000, 400, colour);
    MakeDecal(at, "PARTICLE_BLOB", 4000, 100, colour);
    Beam(kOrb, at, "FX_CLAWSTRING", 204);
    if (Chance(1024)) frs_PlayAt("ZAP", 4096, kOrb, nullptr);
}

void frs_ShowSpark(int p)
{
    const i32 t = gForestLightClock, angle = t * 4 + p * 1024;
    i32 at[3];
    OnCircle(angle, 6144, at);
    Glow* g = glw_Create(at, 120, 16, 0);
    if (g) {
        // The masks let the colours wrap as the clock runs. At 5612 the result is 106, 175, 119;
        // green climbs to 255 and restarts from 0 at 8192.
        g->colour[0] = u8((200 - t / 16) & 255);
        g->colour[1] = u8((t / 32) & 255);
        g->colour[2] = u8((t / 32 - 56) & 255);
        g->life = 4000;
        g->lifeRate = 100;
        g->velocity[0] = i16(-ang_Sin(angle) / 128);
        g->velocity[1] = 300;
        g->velocity[2] = i16(ang_Cos(angle) / 128);
    }
    if (Chance(800)) frs_PlayAt("BURST", 2048, at, nullptr);
}

// A point above the orb at a random direction and distance on x and z.
static void BurstPoint(i32 out[3])
{
    // The distance is rolled evenly along the radius, so points gather near the orb's axis rather
    // than filling the disc evenly.
    const i32 d = mth_Rand() & 4095, r = mth_RandBelow(4096);
    out[0] = kOrb[0] + ang_Sin(d) * r / 4096;
    out[1] = kOrb[1] + 7782 + mth_RandBelow(1024);
    out[2] = kOrb[2] + ang_Cos(d) * r / 4096;
}

static void Burst(const i32 at[3], i32 sizeLo, i16 life, i16 rate, i32 spread)
{
    u8 colour[3];
    RandomColour(colour);
    for (int i = 0; i < 8; i++) {
        Glow* g = glw_Create(at, u16(sizeLo + mth_RandBelow(32)), 16, 0);
        // One refusal ends the burst, leaving however many glows were already made.
        if (!g) return;
        const i32 d = mth_Rand() & 4095;
        g->life = life;
        g->lifeRate = rate;
        for (int k = 0; k < 3; k++) g->colour[k] = colour[k];
        // A larger spread means slower sideways motion: 128 gives at most 32, 64 gives at most 64.
        g->velocity[0] = i16(ang_Sin(d) / spread);
        g->velocity[1] = i16(127 + mth_RandBelow(64));
        g->velocity[2] = i16(ang_Cos(d) / spread);
    }
}

void frs_ShowGlowBurst()
{
    i32 at[3];
    BurstPoint(at);
    if (Chance(2048)) frs_PlayAt("BURST", 4096, at, nullptr);
    Burst(at, 80, 3000, 80, 128);
}

void frs_ShowDustBurst()
{
    i32 at[3];
    BurstPoint(at);
    Burst(at, 30, 2600, 120, 64);
    obj_SpawnDustPuffs(at, 4, 400, 14, 60);
    Beam(kOrb, at, "FX_CLAWSTRING", 204);
}

void frs_UpdateLightShow(int show)
{
    frs_DrawLightOrb();
    // Show 0 is the long one; any other value plays row 20 alone.
    const int first = show == 0 ? 0 : 20, last = show == 0 ? 19 : 20;
    for (int i = first; i <= last; i++) {
        const LightEvent& e = kLightEvents[i];
        if (gForestLightClock < e.start || gForestLightClock > e.end) continue;
        // The roll is made per open row per frame, so overlapping windows can fire together and
        // the number of effects depends on the frame rate.
        if (!Chance(e.kind < 2 ? 400 : 200)) continue;
        switch (e.kind) {
        case 0: frs_ShowRipple(e.param); break;
        case 1: frs_ShowSpark(e.param); break;
        case 2: frs_ShowGlowBurst(); break;
        default: frs_ShowDustBurst(); break;
        }
    }
    gForestLightClock += frm_Ticks();
    // The end is tested after the ticks are added, so OrbScale never sees a clock beyond
    // LONG_SHOW_END.
    if (gForestLightClock <= (show == 0 ? LONG_SHOW_END : SHORT_SHOW_END)) return;
    gForestLightClock = 0;
    gForestState.flags &= ~(show == 0 ? frf_LONG_SHOW : frf_SHORT_SHOW);
    RemoveOrb();
}

// --- the beams -------------------------------------------------------------------------------

static i32 BeamWidth()
{
    // The beam opens from a thin line and reaches its full 2068 at clock 2048.
    const i32 w = gForestBeamClock + 20;
    return w > BEAM_WIDEST ? BEAM_WIDEST : w;
}

// Map 7: Smile's beam down onto the hall's floor.
static void SmileBeam()
{
    static constexpr i32 kLoop[3] = { 46080, 2048, 60825 };
    static constexpr i32 kTop[3] = { 37888, 13312, 60825 }, kFoot[3] = { 37888, 2662, 64921 };
    // The clock test starts the loop once per show; the handle test prevents a second loop if the
    // clock is still 0 on the next call.
    if (gForestBeamClock == 0 && !gForestBeamLoops[0]) frs_PlayAt("BEAMLOOP", 4096, kLoop, &gForestBeamLoops[0]);
    gForestBeamClock += frm_Ticks();
    Beam(kTop, kFoot, "LIGHTNING_BLUE", BeamWidth());
    if (gForestBeamClock <= 4095) return;
    gForestBeamClock = 0;
    gForestState.flags &= ~frf_BEAM_SHOW;
    frs_StopLoop(&gForestBeamLoops[0]);
}

// Map 2: the moon flower's beam, the wisps' three beams, and the hero lifted on them.
static void MoonFlowerBeam()
{
    static constexpr i32 P[3] = { 64512, 9216, 189440 };
    static const char* const kColours[3] = { "LIGHTNING_BLUE", "LIGHTNING_RED", "LIGHTNING_GREEN" };
    GameObject* hero = gHeroObject;
    const i32 before = gForestBeamClock;
    if (before == 0 && !gForestBeamLoops[0]) {
        frs_PlayAt("BEAM", 3072, P, nullptr);
        frs_PlayAt("BEAMLOOP", 3072, P, &gForestBeamLoops[0]);
    }
    gForestBeamClock += frm_Ticks();
    const i32 t = gForestBeamClock;
    const i32 top[3] = { P[0], P[1] + 14336, P[2] + 10240 }, foot[3] = { P[0], P[1] + 2048, P[2] };
    Beam(top, foot, "LIGHTNING_BLUE", BeamWidth());
    if (t >= 3072) {
        // Comparing the clock before and after the ticks catches the single frame that crosses
        // 3072, however many ticks it adds. gForestLightWisps must hold the three positions by
        // then.
        if (before < 3072) {
            frs_PlayAt("BEAM", 4096, gForestLightWisps[0], nullptr);
            frs_PlayAt("BEAMLOOP", 4096, gForestLightWisps[0], &gForestBeamLoops[1]);
        }
        for (int i = 0; i < 3; i++) Beam(foot, gForestLightWisps[i], kColours[i], 409);
    }
    if (hero && t < 4096) {
        // Refreshed every frame until 4096, so the lift starts from the hero's last height plus
        // 204.
        gForestBeamHeroY = hero->pos[1] + 204;
    } else if (hero) {
        // Half a sine wave: the lift peaks at 4096 when t is 6144 and is back to roughly 600 when
        // the show ends at 7996, just short of the half turn.
        const i32 lift = ang_Sin(((t - 4096) / 2) & 4095);
        hero->pos[1] = gForestBeamHeroY + lift;
        const i32 above[3] = { hero->pos[0], hero->pos[1] + 1024, hero->pos[2] };
        for (int i = 0; i < 3; i++) Beam(gForestLightWisps[i], above, kColours[i], 409);
        scrfx_DrawGlowAt(hero->pos, u32(lift / 4 + 160), 100, 100, 100, 13, 3);
        hero->state = hst_FALL;
    }
    if (t < 7996) return;
    // Undoes the hst_FALL that each lifted frame sets; without it the hero would leave the show
    // still in that state.
    if (hero) hero->state = hst_STAND;
    gForestBeamClock = 0;
    gForestState.flags &= ~frf_BEAM_SHOW;
    frs_StopLoop(&gForestBeamLoops[0]);
    frs_StopLoop(&gForestBeamLoops[1]);
}

void frs_UpdateBeamShow()
{
    // Every map other than 2 gets Smile's beam.
    if (gMapNumber == 2)
        MoonFlowerBeam();
    else
        SmileBeam();
}
