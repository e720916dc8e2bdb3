// regions/ruins/oldone_casts.cpp — what the Old One casts: the orb that arcs to a marker and turns
// into a servant there, the bolt that flies straight ahead, the lightning that strikes where the hero
// stood and bursts into a ring of fire, and the slow liche ball with its light.
#include <cstring>

#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "render/terrain.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/objeffect.h"

// Each spell is an object whose own area holds its state, with an update callback that advances it
// and a draw callback that shows it; apart from the creating calls nothing here depends on the Old
// One. The creators zero the area, which puts the object in phase 0, and then fill in what the
// callbacks will read. Bolt and ball share one update and differ in speed, light and drawing. The
// strike and the orb run through numbered phases, and the strike also owns a second object, its
// ring, which it moves and removes itself.
constexpr u32 MISSILE_FLAGS = ofa_CONTACTS | ofa_GROUND | ofa_TERRAIN;
constexpr i32 CAST_HEIGHT = 3072;
constexpr i32 FADE_LIFE = 360;
constexpr i32 ARRIVAL_REACH = 1024;
constexpr u32 FIRE_FLAGS = 0x124;

// The accessors below lay these structs over the raw bytes of the object's area; a struct that
// outgrew it would overwrite the fields behind.
static_assert(sizeof(OldOneMissileArea) <= sizeof(ObjectClassArea::raw));
static_assert(sizeof(LightningStrikeArea) <= sizeof(ObjectClassArea::raw));
static_assert(sizeof(SummonOrbArea) <= sizeof(ObjectClassArea::raw));

// None of the three accessors checks what the object is, so they may be used only on objects made
// by the matching creator.
OldOneMissileArea* rui_OldOneMissile(GameObject* m) { return reinterpret_cast<OldOneMissileArea*>(m->area.raw); }
LightningStrikeArea* rui_LightningStrike(GameObject* s) { return reinterpret_cast<LightningStrikeArea*>(s->area.raw); }
SummonOrbArea* rui_SummonOrb(GameObject* o) { return reinterpret_cast<SummonOrbArea*>(o->area.raw); }

// As with the timers of the fight, the result is clamped to 16 bits; step counts below again take
// frm_Scale as returning its argument unchanged.
static i16 Down(i32 v, i32 perStep) { return mth_ClampS16(i64(v) - frm_Scale(perStep)); }
static i16 Up(i32 v, i32 perStep) { return mth_ClampS16(i64(v) + frm_Scale(perStep)); }
static void Sound(GameObject* at, const char* name) { rgn_Sound3D(snd_FindSound(name), 4096, at, nullptr); }
// Red goes in the lowest byte: 86, 53, 13 becomes 0x0D3556. Each part is cut to 8 bits, so a value
// above 255 would wrap.
static u32 Rgb(i32 r, i32 g, i32 b) { return u32(r & 255) | u32(g & 255) << 8 | u32(b & 255) << 16; }
// UpdateMissile lets brightness climb past 4095, so drawing has to go through this limit; without
// it the colour sums divided by 4096 would pass their full values.
static i32 Bright(const OldOneMissileArea& m) { return m.brightness < 0 ? 0 : m.brightness > 4095 ? 4095 : m.brightness; }
static void DrawGlow(const i32 at[3], u32 size, i32 r, i32 g, i32 b, u32 flags, int style)
{
    gRuinsCalls.drawGlow(at, size, r, g, b, flags, style);
}
// The flat distance, both heights taken as 0.
static i32 FlatDistance(const i32 a[3], const i32 b[3])
{
    const i32 p[3] = { a[0], 0, a[2] }, q[3] = { b[0], 0, b[2] };
    return obj_GetDistance(p, q);
}

// --- the bolt and the liche ball ---------------------------------------------------------------

static GameObject* Missile(GameObject* oldOne, const char* attack, i16 speed, u16 life, ObjectCallback behave,
                           ObjectCallback draw)
{
    GameObject* m = crt_SpawnHitBox(oldOne);
    if (!m) return nullptr;
    // The accessors read these bytes as brightness and pulse phase, so both must start at 0.
    std::memset(m->area.raw, 0, sizeof m->area.raw);
    m->flagsA |= MISSILE_FLAGS;
    m->contactMask = otm_HERO;
    m->pos[1] = oldOne->pos[1] + CAST_HEIGHT;
    // Raised together with pos, so that the lift to casting height does not count as movement.
    m->prevPos[1] = m->pos[1];
    m->yaw = oldOne->yaw;
    m->speed = speed;
    m->attack = rul_FindAttack(attack);
    m->behave = behave;
    m->draw = draw;
    m->life = life;
    return m;
}

GameObject* rui_ShootOldOneBolt(GameObject* oldOne)
{
    if (!oldOne) return nullptr;
    GameObject* b = Missile(oldOne, "W_OO_BEHOLDER", 409, 2400, rui_UpdateOldOneBolt, rui_DrawOldOneBolt);
    // The sound plays even when no missile could be made; the same holds for the liche ball.
    Sound(oldOne, "BEHOLDER_ATTACK");
    return b;
}

GameObject* rui_ThrowLicheBall(GameObject* oldOne)
{
    if (!oldOne) return nullptr;
    GameObject* b = Missile(oldOne, "W_LICHE", 204, 1440, rui_UpdateLicheBall, rui_DrawLicheBall);
    if (b) {
        // Behind the hit-box's own place ahead of him: the ball starts from him.
        b->pos[0] = b->prevPos[0] = oldOne->pos[0];
        b->pos[2] = b->prevPos[2] = oldOne->pos[2];
        b->flagsA &= ~ofa_GRAVITY;
        // The object keeps the light: it follows the ball and goes with it.
        b->light = lgt_Create(b->pos, 4096, 2048, 8192, 0);
        if (b->light) {
            lgt_SetFlicker(b->light, u16(64 + (mth_Rand() & 127)), 1024);
            lgt_SetColor(b->light, 255, 255, 255, 86, 53, 13);
            b->flagsA |= ofa_LIGHT;
            // The light starts dark; rui_DrawLicheBall raises it together with the ball's
            // brightness.
            lgt_SetIntensity(b->light, 0);
        }
    }
    Sound(oldOne, "LICHE_ATTACK");
    return b;
}

static void Burst(const i32 at[3])
{
    for (int i = 0; i < 20; i++) {
        Glow* g = glw_Create(at, u16(64 + (mth_Rand() & 127)), u16(32 + (mth_Rand() & 31)), 0);
        // If no glow can be had the rest are given up; the burst is only for show.
        if (!g) return;
        // Taking mth_Rand as 0 to 32767, each part of the velocity lies between -255 and 256, so
        // the sparks fly to all sides.
        for (int k = 0; k < 3; k++) g->velocity[k] = i16(256 - mth_Rand() / 64);
        g->life = i16(1024 + (mth_Rand() & 2047));
        g->lifeRate = i16(32 + (mth_Rand() & 63));
        g->colour[0] = 86, g->colour[1] = 53, g->colour[2] = 13;
    }
}

// Both missiles brighten, dim before their end, and burst on whatever they meet.
static void UpdateMissile(GameObject* m)
{
    OldOneMissileArea& a = *rui_OldOneMissile(m);
    m->flagsB |= ofb_VISIBLE;
    if (m->life > FADE_LIFE) a.brightness = Up(a.brightness, 256);
    else if (m->life < FADE_LIFE) a.brightness = Down(a.brightness, 256);
    // Only a contact gives a burst; a missile that meets nothing never gets past this line.
    if (!(m->flagsA & (ofa_BLOCKED | ofa_TOUCHING))) return;
    Burst(m->pos);
    m->flagsA |= ofa_REMOVED;
}

void rui_UpdateOldOneBolt(GameObject* bolt) { UpdateMissile(bolt); }
void rui_UpdateLicheBall(GameObject* ball) { UpdateMissile(ball); }

void rui_DrawOldOneBolt(GameObject* bolt)
{
    OldOneMissileArea& a = *rui_OldOneMissile(bolt);
    // A full circle is 4096, so at 512 a step the pulse repeats every 8 steps.
    a.pulsePhase = i16(a.pulsePhase + frm_Scale(512));
    const i32 b = Bright(a);
    const u32 outer = Rgb(86 * b / 4096, 53 * b / 4096, 13 * b / 4096);
    Sprite* wave = anm_FindSprite("FX_SHOCKWAVE_02");
    const i32 s = ang_Sin(bolt->yaw), c = ang_Cos(bolt->yaw);
    // Ten pieces trail behind the bolt, 256 apart, the last 2304 back. Each is 300 further on in
    // the pulse, so the swelling runs along the tail; glow sizes go from 256 to 768.
    for (int i = 0; i < 10; i++) {
        const i32 at[3] = { bolt->pos[0] - s * 256 * i / 4096, bolt->pos[1], bolt->pos[2] + c * 256 * i / 4096 };
        const i32 pulse = ang_Cos(a.pulsePhase + 300 * i);
        DrawGlow(at, u32((pulse / 8 + 1024) / 2), 86, 53, 13, 1, 3);
        bolt->pitch = 1024;
        for (u16& k : bolt->scale) k = u16(pulse);
        const u16 angles[3] = { bolt->yaw, bolt->pitch, bolt->roll };
        scrfx_DrawWorldQuad(at, angles, wave, int(u32(bolt->speed) | 0x80000000u), 0, pulse / 8 + 1024, 100, 0, outer,
                            8, 0);
    }
}

static bool NearCamera(const i32 pos[3])
{
    // Worked out in 64 bits so that coordinates far apart cannot overflow the subtraction.
    const i64 half = i64(gViewCells) * 1024;
    return mth_Abs64(i64(pos[0]) - gCameraFocus[0]) < half && mth_Abs64(i64(pos[2]) - gCameraFocus[2]) < half;
}

void rui_DrawLicheBall(GameObject* ball)
{
    OldOneMissileArea& a = *rui_OldOneMissile(ball);
    a.pulsePhase = i16(a.pulsePhase + frm_Scale(512));
    const i32 b = Bright(a);
    // Done before the visibility test, so the light keeps step with the ball even while the ball
    // itself is not drawn. The intensity goes up to 2047.
    if (ball->light) lgt_SetIntensity(ball->light, b / 2);
    if (!obj_InTerrainWindow(ball->pos) || !NearCamera(ball->pos)) return;
    DrawGlow(ball->pos, 600, 86 * b / 4096, 53 * b / 4096, 13 * b / 4096, 9, 3);
    DrawGlow(ball->pos, 300, 86 * b / 4096, 54 * b / 4096, 13 * b / 4096, 9, 2);
    DrawGlow(ball->pos, 100, 255 * b / 4096, 255 * b / 4096, 255 * b / 4096, 9, 1);
    if (Glow* g = glw_Create(ball->pos, u16(32 + (mth_Rand() & 63)), u16(32 + (mth_Rand() & 31)), 0)) {
        g->life = 1200;
        g->lifeRate = 50;
        g->gravity = 0;
        g->colour[0] = g->colour[1] = g->colour[2] = u8(86 * b / 4096);
        g->blend = 1;
    }
    if (Glow* g = glw_Create(ball->pos, u16(32 + (mth_Rand() & 63)), u16(32 + (mth_Rand() & 31)), 0)) {
        // Sparks take the ball's own velocity plus a scatter of -511 to 512 on each axis, so on
        // average they drift along with it.
        const i32 v[3] = { ball->speed * ang_Sin(ball->yaw) / 4096, 0, -ball->speed * ang_Cos(ball->yaw) / 4096 };
        for (int k = 0; k < 3; k++) g->velocity[k] = i16(v[k] + 512 - mth_Rand() / 32);
        g->life = i16(1024 + (mth_Rand() & 2047));
        g->lifeRate = i16(32 + (mth_Rand() & 63));
        g->colour[0] = u8(86 * b / 4096), g->colour[1] = u8(53 * b / 4096), g->colour[2] = u8(13 * b / 4096);
    }
}

// --- the lightning strike ----------------------------------------------------------------------

// The ring while it lives; a record taken again is someone else's.
static GameObject* Ring(LightningStrikeArea& a)
{
    GameObject* r = a.ring;
    // The record may have been freed, reused with a new serial or marked for removal; in each case
    // the pointer is cleared. Other code should reach the ring through this function and not
    // through a.ring.
    if (r && (!r->kind || r->serial != a.ringSerial || (r->flagsA & ofa_REMOVED))) r = a.ring = nullptr;
    return r;
}

// Called in phase 2 and again as onRemove, so the ring goes even if the strike is removed early. A
// second call finds no ring and does nothing.
static void DropRing(GameObject* strike)
{
    LightningStrikeArea& a = *rui_LightningStrike(strike);
    if (GameObject* r = Ring(a)) r->flagsA |= ofa_REMOVED;
    a.ring = nullptr;
}

GameObject* rui_CastLightningStrike(GameObject* oldOne)
{
    if (!oldOne) return nullptr;
    GameObject* s = obj_Create(okd_EFFECT);
    if (s) {
        for (int k = 0; k < 3; k++) s->pos[k] = s->prevPos[k] = oldOne->pos[k];
        s->behave = rui_UpdateLightningStrike;
        s->draw = rui_DrawLightningStrike;
        s->onRemove = DropRing;
        std::memset(s->area.raw, 0, sizeof s->area.raw);
        // The target is fixed at the moment of casting, so a hero who walks on is not followed. It
        // must be written after the area is zeroed; without a hero it stays at 0, 0, 0.
        if (gHeroObject)
            for (int k = 0; k < 3; k++) rui_LightningStrike(s)->targetPoint[k] = gHeroObject->pos[k];
        s->life = 624;
    }
    // Applies to the Old One himself, and also when no strike could be made.
    oldOne->visual.sprite.anim.speed = 16;
    Sound(oldOne, "LIZARDMAGE_ATTACK");
    return s;
}

// Turns the radius into the model's scale: 512 gives 96 and 2048 gives 384.
static u16 RingScale(const LightningStrikeArea& a) { return u16(a.ringRadius * 384 / 2048); }

static void PlaceRing(GameObject* s, LightningStrikeArea& a)
{
    if (!a.ringMade) {
        // Set before the attempt, so a ring that cannot be made is not tried again; the strike
        // then goes on without it.
        a.ringMade = 1;
        GameObject* r = obj_CreateShockWave(s->pos);
        if (!r) return;
        r->life = 480;
        for (u16& k : r->scale) k = RingScale(a);
        r->visual.rigid.envMap = anm_FindSprite("PLASMA_YELLOW");
        // The strike places, turns and scales the ring itself, so the ring gets no behaviour of
        // its own.
        r->behave = nullptr;
        a.ring = r;
        a.ringSerial = r->serial;
        return;
    }
    GameObject* r = Ring(a);
    if (!r) return;
    for (int k = 0; k < 3; k++) r->pos[k] = s->pos[k];
    // The ring turns against the quad of rui_DrawLightningStrike, which uses spin directly.
    r->yaw = u16(4096 - a.spin);
    for (u16& k : r->scale) k = RingScale(a);
    r->colour[0] = r->colour[1] = r->colour[2] = a.alpha;
}

static void Fire(GameObject* s, const LightningStrikeArea& a)
{
    GameObject* f = obj_Create(okd_SPRITE);
    if (!f) return;
    f->colour[0] = f->colour[1] = f->colour[2] = 255;
    f->flagsA = (f->flagsA & ~(ofa_TERRAIN | ofa_GROUND)) | FIRE_FLAGS;
    const i32 angle = mth_Rand() & 4095;
    // A random point on the circle of the current radius, so the flames move outwards with the
    // ring.
    f->pos[0] = s->pos[0] - ang_Sin(angle) * a.ringRadius / 4096;
    f->pos[1] = s->ground;
    f->pos[2] = s->pos[2] - ang_Cos(angle) * a.ringRadius / 4096;
    for (int k = 0; k < 3; k++) f->prevPos[k] = f->pos[k];
    const int set = anm_FindSet("EXPLOSIONS");
    f->visual.sprite.anim.set = i8(set);
    f->visual.sprite.anim.anim = i8(anm_FindAnim(set, "EXPLO"));
    f->range = 0;
    f->pitch = u16(mth_Rand() & 2047);
    f->roll = u16(mth_Rand());
    f->speed = 64;
    f->fallSpeed = 128;
    f->scale[0] = f->scale[1] = 64;
    f->behave = nullptr;
}

// Runs once per update in phase 1. The radius grows 0, 512, 1024, 1536, 2048 in four steps; after
// that the ring creeps outwards by 32 a step while alpha falls by 16. From 255 alpha reaches 15
// after 15 steps, which is below 17 and ends the phase with the radius at 2528.
static void Burst(GameObject* s, LightningStrikeArea& a)
{
    // The strike becomes harmful only here, and its reach follows the ring at twice the ring's
    // radius.
    s->typeMask |= otm_HARMFUL;
    s->radius = u16(2 * a.ringRadius);
    s->height = 4096;
    PlaceRing(s, a);
    if (a.ringRadius < 2048) {
        a.ringRadius = Up(a.ringRadius, 512);
    } else {
        a.holdTimer = Down(a.holdTimer, 16);
        // Phase 0 leaves holdTimer at 0, so the first countdown already takes it below 0 and the
        // fading starts without a pause.
        if (a.holdTimer < 0) {
            a.ringRadius = Up(a.ringRadius, 32);
            const i32 alpha = a.alpha - frm_Scale(16);
            a.alpha = u8(alpha < 0 ? 0 : alpha);
            if (alpha < 17) {
                a.alpha = 0;
                a.phase = 2;
            }
        }
    }
    a.timer = Down(a.timer, 16);
    // The timer enters the phase at 0, so the first flame comes at once; from 24 it then takes two
    // steps, 8 and -8, to the next.
    if (a.timer < 0) {
        Fire(s, a);
        a.timer = 24;
    }
}

void rui_UpdateLightningStrike(GameObject* s)
{
    LightningStrikeArea& a = *rui_LightningStrike(s);
    s->flagsB |= ofb_VISIBLE;
    switch (a.phase) {
    case 0:
        a.holdTimer = 0;
        a.timer = Up(a.timer, 16);
        a.alpha = 255;
        // At 16 a step this is passed on the 16th step, at 256. Until then the strike stays where
        // it was cast and has no attack; it moves to the target only now.
        if (a.timer > 240) {
            a.phase = 1;
            a.timer = 0;
            for (int k = 0; k < 3; k++) s->pos[k] = s->prevPos[k] = a.targetPoint[k];
            s->attack = rul_FindAttack("W_OO_LIZARDMAGE");
        }
        break;
    case 1: Burst(s, a); break;
    case 2:
        // The ring is dropped once, and phase 3 then does nothing more until the object itself is
        // gone.
        DropRing(s);
        a.phase = 3;
        break;
    default: break;
    }
}

void rui_DrawLightningStrike(GameObject* s)
{
    LightningStrikeArea& a = *rui_LightningStrike(s);
    Sprite* sprite = anm_FindSprite("LIGHTNING_YELLOW");
    if (a.phase == 0) {
        // The steps left of the charge. The beam starts above the target and its far end lies one
        // n-th of the way to the strike's start: at timer 128 n is 7, a seventh of the way, and at
        // 224 n is 1 and the beam spans it all. The lower limit of 1 prevents a division by 0.
        int n = (240 - a.timer) >> 4;
        if (n <= 0) n = 1;
        const i32* t = a.targetPoint;
        const i32 from[3] = { t[0], t[1] + 2048, t[2] };
        const i32 to[3] = { t[0] + (s->pos[0] - t[0]) / n, t[1] + (s->pos[1] - t[1]) / n + 2048,
                            t[2] + (s->pos[2] - t[2]) / n };
        // New numbers at every draw make the beam flicker.
        const u32 p1 = u32(mth_Rand() & 4095), s1 = u32(mth_Rand() & 4095);
        const u32 p2 = u32(mth_Rand() & 4095), s2 = u32(mth_Rand() & 4095);
        gRuinsCalls.drawBeam(from, to, sprite, 409, p1, 300, i32(s1), p2, 300, i32(s2), 0, nullptr, 0, 0, 0);
    } else if (a.phase == 1) {
        a.spin = u16(a.spin + frm_Scale(16));
        const u16 angles[3] = { a.spin, 0, 0 };
        scrfx_DrawWorldQuad(s->pos, angles, sprite, 0, 2 * a.ringRadius, 4 * a.ringRadius, a.ringRadius,
                            Rgb(a.alpha, a.alpha, a.alpha), 0, 8, 3);
    }
}

// --- the summoning orb -------------------------------------------------------------------------

GameObject* rui_CreateSummonOrb(GameObject* oldOne, const i32 target[3], int kind)
{
    if (!oldOne || !target) return nullptr;
    GameObject* o = obj_Create(okd_EFFECT);
    if (!o) return nullptr;
    o->pos[0] = oldOne->pos[0], o->pos[1] = oldOne->pos[1] + CAST_HEIGHT, o->pos[2] = oldOne->pos[2];
    for (int k = 0; k < 3; k++) o->prevPos[k] = o->pos[k];
    o->behave = rui_UpdateSummonOrb;
    o->draw = rui_DrawSummonOrb;
    std::memset(o->area.raw, 0, sizeof o->area.raw);
    SummonOrbArea& a = *rui_SummonOrb(o);
    for (int k = 0; k < 3; k++) a.targetPoint[k] = target[k];
    a.startDistance = FlatDistance(o->pos, a.targetPoint);
    // The speed depends on the distance, so near and far orbs need about the same time: 6400 gives
    // 100. Below 64 it is 0, but such an orb is already within ARRIVAL_REACH.
    o->speed = i16(a.startDistance / 64);
    a.kind = u16(kind);
    return o;
}

static void Smoke(GameObject* o)
{
    for (int i = 0; i < 2; i++) {
        GameObject* p = obj_CreateSmokePuff(o->pos, 400, 400);
        if (!p) return;
        p->pos[0] = o->pos[0] + 512 - (mth_Rand() & 2047);
        p->pos[2] = o->pos[2] + 512 - (mth_Rand() & 2047);
        p->colour[0] = 86, p->colour[1] = 53, p->colour[2] = 13;
        p->blend = 1;
    }
}

static void Arrive(GameObject* o, const SummonOrbArea& a)
{
    static const char* const kServants[3] = { "R_HULAX", "V_DEATH", "R_ARCHER" };
    // Keeps the index inside the table of names; kind is unsigned, so a negative number passed in
    // ends up here too.
    if (a.kind > 2) return;
    GameObject* s = crt_Create(kServants[a.kind], o->pos, "WALK");
    if (!s) return;
    // The servant looks at the hero from the start.
    if (gHeroObject) s->yaw = u16(ai_GetTargetHeading(s->pos, gHeroObject->pos) & 4095);
    switch (a.kind) {
    case 0: s->colour[0] = s->colour[1] = s->colour[2] = 64; break;
    case 1:
        s->flagsA &= ~(ofa_TERRAIN | ofa_GRAVITY);
        s->flagsB |= ofb_IMMOVABLE;
        break;
    default:
        s->flagsB |= ofb_IMMOVABLE;
        s->flagsA &= ~ofa_TERRAIN;
        break;
    }
}

void rui_UpdateSummonOrb(GameObject* o)
{
    SummonOrbArea& a = *rui_SummonOrb(o);
    o->flagsB |= ofb_VISIBLE;
    switch (a.phase) {
    case 0: {
        o->yaw = u16(ai_GetTargetHeading(o->pos, a.targetPoint) & 4095);
        a.smokeTimer = 144;
        // A marker right under him gives no arc to fly: the orb smokes where it is.
        if (a.startDistance <= 0) {
            a.phase = 1;
            break;
        }
        const i32 d = FlatDistance(o->pos, a.targetPoint);
        // The height follows half a sine wave over the flat distance: 0 at the start, 8192 halfway
        // where the angle is 1024, and down again towards the marker. It is set outright, so the
        // casting height given at creation lasts only until the first update.
        o->pos[1] = 2 * ang_Sin(i32(i64(d) * 2048 / a.startDistance) & 4095);
        if (d < ARRIVAL_REACH) a.phase = 1;
        break;
    }
    case 1:
        if (!a.castSound) {
            Sound(o, "OLDONE_CAST");
            a.castSound = 1;
        }
        // Tested before the countdown: 144 needs ten steps to fall below 0, so the eleventh update
        // moves on to phase 2.
        if (a.smokeTimer < 0) a.phase = 2;
        a.smokeTimer = Down(a.smokeTimer, 16);
        Smoke(o);
        break;
    case 2:
        Arrive(o, a);
        // Leaving phase 2 at once means one orb makes at most one servant, even if it is updated
        // again before it is removed.
        a.phase = 3;
        o->flagsA |= ofa_REMOVED;
        break;
    default: break;
    }
}

void rui_DrawSummonOrb(GameObject* o)
{
    DrawGlow(o->pos, 500, 86, 53, 13, 9, 3);
    DrawGlow(o->pos, 300, 172, 106, 26, 9, 3);
    DrawGlow(o->pos, 100, 255, 255, 255, 9, 3);
    // Each draw adds one face, picked at random, within about 1024 of the orb on each axis.
    Particle* p = crt_EmitParticle(o, (mth_Rand() & 1) == 0 ? "FX_FACE_FEM" : "FX_FACE_DEMON");
    if (!p) return;
    p->pos[0] = o->pos[0] + 1024 - (mth_Rand() & 2047);
    p->pos[1] = o->pos[1] + 1024 - (mth_Rand() & 2047);
    p->pos[2] = o->pos[2] + 1024 - (mth_Rand() & 2047);
    p->life = 480;
    p->colour[0] = 86, p->colour[1] = 53, p->colour[2] = 13;
}
