// regions/volcano/wyrmattacks.cpp — the wyrm's five attacks, each a small stage machine stepped once a
// frame by the body's fight and ended by setting the attack back to 0: the bite that lunges once the
// neck's breathing has died down, the fireball that bounces off walls, the fire breath that sweeps a
// line before the hole, the two torpedoes from the eyes and the laser that strikes where the hero
// stood.
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/bow.h"
#include "hero/hero.h"
#include "regions/common/frame.h"
#include "regions/volcano/volcano.h"
#include "render/anim.h"
#include "render/particle.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/objeffect.h"
#include "world/object.h"

// Steps the wyrm's attacks and the missiles they launch. An attack keeps its stage, timers and aim
// in the shared fight record, returns while it waits, and puts its stage and the attack number
// back to 0 at the end. Stages often run on into the next within one call, so the order of the if
// blocks matters. Flames, fireballs and torpedoes become objects with update functions of their
// own and live on after the attack. The torpedoes and the laser share the eye stage, timer and
// glow, so one has to finish before the other starts.
constexpr i32 FLOOR = 10240;          // missiles sink to here
constexpr i32 TORPEDO_LOW = 12288;    // torpedoes sink faster above this
constexpr i32 MOUTH_AHEAD = 3686;
constexpr i32 REACH_REST = 204;
constexpr i16 BITE_TIME = 144, BITE_PULSE = 48;
constexpr i16 SPIT_TIME = 96;
constexpr int BOUNCES = 5;
constexpr i16 FLAME_GAP = 4, FLAME_HIT_GAP = 19;
constexpr i16 TORPEDO_CHARGE = 240, TORPEDO_GAP = 96, LASER_CHARGE = 96;
constexpr i16 GLOW_REST = 200;
constexpr i32 SWEEP_STEP = 96;   // a frame, whatever its length
constexpr u32 BURST_CLEAR_A = ofa_CONTACTS | ofa_TERRAIN | ofa_BLOCKED | ofa_TOUCHING;
constexpr u32 GREEN_SPARKS = 0x120C020;
constexpr u32 TRAIL_COLOUR = 0x100C000;
constexpr u32 TRAIL_CLEAR_A = 0x4400, TRAIL_SET_A = 0x124;
constexpr u32 FLAME_FLAGS_A = 0x5444;
constexpr u32 TORPEDO_FLAGS_A = 0x5400;
constexpr u32 GLOW_FLAGS = 9;
constexpr int GLOW_STYLE = 3;

static VolcanoWyrmFight& Fight() { return gVolcanoWyrmFight; }

static GameObject* Head() { return vlc_WyrmPart(WYRM_SEGMENTS + 1); }

// Without a head nothing plays and the handle keeps its value. Callers test that handle to avoid
// starting a sound twice.
static SoundChannel* AtHead(const char* sound, SoundChannel** handle)
{
    GameObject* head = Head();
    if (!head) return nullptr;
    SoundChannel* ch = snd_PlaySound(snd_FindSound(sound), 4096, -1, -1, sndf_3D, head->pos, handle);
    if (handle) *handle = ch;
    return ch;
}

// Clearing the handle matters as much as stopping the sound, since a new loop starts only when the
// handle is null.
static void StopLoop(SoundChannel** ch)
{
    if (*ch) snd_StopChannel(*ch);
    *ch = nullptr;
}

// The point k ahead of the head along its heading, lower by drop.
static void AheadOfHead(const GameObject* head, i32 k, i32 drop, i32 out[3])
{
    // A k of 4096 would be taken whole by the shift of 12. At yaw 1024, a quarter turn, the sine
    // of h is -4096, so k = 3686 moves the point 3686 along +x and leaves z alone.
    const int h = -int(head->yaw);
    out[0] = head->pos[0] - i32((i64(k) * ang_Sin(h)) >> 12);
    out[1] = head->pos[1] - drop;
    out[2] = head->pos[2] - i32((i64(k) * ang_Cos(h)) >> 12);
}

static void PlaceAt(GameObject* o, const i32 p[3])
{
    // Setting the previous position as well means the object starts without a movement from
    // wherever its record stood before.
    for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = p[k];
}

static void Glows(const i32 at[3], int count, u8 r, u8 g, u8 b)
{
    for (int i = 0; i < count; i++) {
        // Sizes fall in 32 to 95 and 32 to 63, lives in 1024 to 3071. A glow that cannot be made
        // is skipped and the rest still appear.
        Glow* w = glw_Create(at, u16(32 + (mth_Rand() & 63)), u16(32 + (mth_Rand() & 31)), 0);
        if (!w) continue;
        for (int k = 0; k < 3; k++) w->velocity[k] = i16(512 - mth_Rand() / 32);
        w->life = i16(1024 + (mth_Rand() & 2047));
        w->lifeRate = i16(32 + (mth_Rand() & 63));
        w->colour[0] = r, w->colour[1] = g, w->colour[2] = b;
    }
}

static void SinkTo(GameObject* o, i32 floor, i32 rate)
{
    // The floor is tested before the step, so the last step can end a little below it.
    if (o->pos[1] > floor) o->pos[1] -= frm_Scale(rate);
}

// The eyes' glow pulsing four times over a charge of `length` ticks.
static i16 Pulse(i16 timer, i32 length)
{
    // The mask cuts the charge into four parts and the factor 4 stretches each to a full turn.
    // With length 240, timer 195 gives 3328, then 256, then angle 1024: the sine is 4096 and the
    // glow 200 + 128 = 328. Its lowest value is 72.
    const i32 a = 4 * ((timer * 4096 / length) & 1023);
    return i16(GLOW_REST + (ang_Sin(a) >> 5));
}

// --- 1: the bite ----------------------------------------------------------------------------------

static void Bite()
{
    VolcanoWyrmFight& f = Fight();
    if (f.biteStage == 0) {
        // Stage 0 is repeated until the neck is still; the jaw is opened just below, so this test
        // lets the sound start only once.
        if (!f.voice && f.wyrmJawOpen == 0) AtHead("VBOSS_ATTACK", &f.voice);
        f.wyrmJawOpen = 1;
        f.actionTimer = BITE_TIME;
        f.neckTracking = 0;
        f.biteSensorOn = 1;
        f.pulseOn = 0;
        f.biteAngle = 0;
        // The pulse was switched off above, and the lunge waits here until its amplitude has run
        // down to 0. Until then the timer and angle are set anew on each call.
        if (f.pulseAmplitude != 0) return;
        f.biteStage = 1;
    }
    if (f.biteStage == 1) {
        f.actionTimer = i16(f.actionTimer - frm_Scale(16));
        if (f.biteAngle < 2048) f.biteAngle = i16(f.biteAngle + frm_Scale(32));
        // The angle starts at 0, so the reach grows smoothly from its rest value of 204.
        f.reach = ang_Sin(f.biteAngle) + REACH_REST;
        // At 16 ticks a step the timer goes 144, 128 and so on; the seventh step leaves 32, below
        // 48, and the breathing comes back before the bite is over. The tenth step leaves -16 and
        // ends the lunge.
        if (f.actionTimer < BITE_PULSE) f.pulseOn = 1;
        if (f.actionTimer >= 0) return;
        f.wyrmJawOpen = 0;
        f.biteStage = 3;
        f.neckTracking = 1;
        f.biteSensorOn = 0;
    }
    if (f.biteStage == 3) {
        // The neck is drawn back by 128 a step, and the attack ends on the first call that finds
        // the reach at rest or below.
        if (f.reach > REACH_REST) {
            f.reach -= frm_Scale(128);
            return;
        }
        f.biteStage = 0;
        f.attack = 0;
    }
}

// --- 2: the fireball ------------------------------------------------------------------------------

static void TrailHook(GameObject* emitter, i32*, int, int) { vlc_EmitWyrmFireballTrail(emitter); }

static void Spit()
{
    VolcanoWyrmFight& f = Fight();
    if (f.fireballStage == 0) {
        f.wyrmJawOpen = 1;
        // At 16 ticks a step this leaves 80. Six waiting calls bring it to -16, and the eighth
        // call of the attack fires.
        f.actionTimer = i16(SPIT_TIME - frm_Scale(16));
        f.fireballStage = 1;
        return;
    }
    if (f.fireballStage == 1) {
        if (f.actionTimer >= 0) {
            f.actionTimer = i16(f.actionTimer - frm_Scale(16));
            return;
        }
        f.fireballStage = 2;
    }
    GameObject* head = Head();
    const u16 angles[3] = { head ? head->yaw : u16(0), head ? head->pitch : u16(0), head ? head->roll : u16(0) };
    // With no head or no free object the shot is dropped, but the jaw still closes and the attack
    // still ends.
    if (GameObject* b = head ? wpn_ShootFireball(head->pos, angles, 400) : nullptr) {
        // The sound the fireball came with is stopped before its handle is used for the wyrm's
        // own.
        if (b->sound) snd_StopChannel(b->sound);
        b->sound = nullptr;
        AtHead("VBOSS_FIREBALL", &b->sound);
        i32 at[3];
        AheadOfHead(head, MOUTH_AHEAD, 409, at);
        PlaceAt(b, at);
        b->visual.emitter->spawn = TrailHook;
        b->behave = vlc_UpdateWyrmFireball;
        b->radius = b->height = 409;
        b->speed = 600;
        // The field serves as the bounce counter of vlc_UpdateWyrmFireball, so it has to start at
        // 0.
        rgn_Frame(b)->attackDone = 0;
        b->contactMask = 3;
        b->attack = rul_FindAttack("W_WYRM_FIRE");
        b->range = 0;
    }
    f.wyrmJawOpen = 0;
    f.attack = 0;
    f.fireballStage = 0;
}

void vlc_UpdateWyrmFireball(GameObject* b)
{
    SinkTo(b, FLOOR, 256);
    u8& bounces = rgn_Frame(b)->attackDone;
    // Tested before the bounce below, so the fifth bounce still turns the ball and the next call
    // bursts it.
    if ((b->flagsA & ofa_TOUCHING) || bounces >= BOUNCES) {
        // The contact bits go together with the removal, so the dying ball no longer counts as
        // touching or blocked.
        b->flagsA = (b->flagsA & ~BURST_CLEAR_A) | ofa_REMOVED;
        const SpriteEmitter* e = b->visual.emitter;
        vlc_WyrmSparks(b, e ? e->spriteSet : gExplosionSet, e ? e->anim : 0, GREEN_SPARKS, true, 8);
        vlc_WyrmBurstSound(b->pos);
        return;
    }
    if (!(b->flagsA & ofa_BLOCKED)) return;
    vlc_WyrmBurstSound(b->pos);
    bounces++;
    Glows(b->pos, 16, 32, 192, 32);
    // A bounce is a quarter turn, its direction chosen by the half of the circle the ball flies
    // in: yaw 3500 becomes 4524, wrapped to 428, and yaw 500 becomes 3572. With aimOutside set the
    // ball turns to the hero instead.
    if (Fight().aimOutside == 0)
        b->yaw = u16((b->yaw > 2048 ? b->yaw + 1024 : b->yaw - 1024) & 4095);
    else if (gHeroObject)
        b->yaw = u16(ai_GetTargetHeading(b->pos, gHeroObject->pos));
}

GameObject* vlc_EmitWyrmFireballTrail(GameObject* emitter)
{
    GameObject* s = obj_Create(okd_SPRITE);
    if (!s) return nullptr;
    // The clock's 128 steps of 32 units make one full turn. The shift by 11 below leaves a tiny
    // circle of 2 units around the ball.
    const int a = int(gWorldClock & 127) * 32;
    s->pos[0] = emitter->pos[0] + (ang_Sin(a) >> 11);
    s->pos[1] = emitter->pos[1] + (ang_Cos(a) >> 11);
    s->pos[2] = emitter->pos[2] - (ang_Cos(a) >> 11);
    for (int k = 0; k < 3; k++) s->prevPos[k] = s->pos[k];
    s->flagsA = (s->flagsA & ~TRAIL_CLEAR_A) | TRAIL_SET_A;
    s->scale[0] = s->scale[1] = u16(emitter->radius / 2);
    // The constant is split from its low byte upwards: red 0, green 192, blue 0, and 1 in the top
    // byte for the blend.
    s->colour[0] = u8(TRAIL_COLOUR), s->colour[1] = u8(TRAIL_COLOUR >> 8), s->colour[2] = u8(TRAIL_COLOUR >> 16);
    s->blend = u8(TRAIL_COLOUR >> 24);
    s->roll = u16(mth_Rand());
    s->range = 0;
    // The visual data is read as an emitter only when the object is of that kind.
    if (const SpriteEmitter* e = emitter->kind == okd_EMITTER ? emitter->visual.emitter : nullptr) {
        s->visual.sprite.anim.set = i8(e->spriteSet);
        s->visual.sprite.anim.anim = i8(e->anim);
    }
    s->visual.sprite.anim.speed = 80;
    return s;
}

// --- 3: the fire breath ---------------------------------------------------------------------------

static void Flame(const GameObject* head)
{
    VolcanoWyrmFight& f = Fight();
    // Runs down on each call, also when no flame is due. The two timers together decide which
    // flames can hurt.
    f.flameHitTimer = i16(f.flameHitTimer - frm_Scale(16));
    if (f.flameTimer >= 0) {
        f.flameTimer = i16(f.flameTimer - frm_Scale(16));
        return;
    }
    GameObject* o = obj_Create(okd_SPRITE);
    if (!o) return;   // the timer stays: the next frame tries again
    o->flagsA |= FLAME_FLAGS_A;
    i32 at[3];
    AheadOfHead(head, MOUTH_AHEAD, 819, at);
    PlaceAt(o, at);
    o->yaw = head->yaw, o->pitch = head->pitch, o->roll = head->roll;
    o->speed = 800;
    o->blend = 1;
    o->fallSpeed = -204;
    o->life = 1300;
    const int set = anm_FindSet("EXPLOSIONS");
    o->visual.sprite.anim.set = i8(set);
    o->visual.sprite.anim.anim = i8(anm_FindAnim(set, "EXPLO"));
    o->behave = vlc_UpdateWyrmFlame;
    o->colour[0] = 96, o->colour[1] = 192, o->colour[2] = 96;
    // With 16 ticks a call, a flame appears every second call and the hit timer has gone from 19
    // to -13 by then, so each one is harmful. With 8 ticks it stands at 3 for the next flame,
    // which stays mere decoration, and the one after hurts again.
    if (f.flameHitTimer < 0) {
        o->radius = o->height = 204;
        o->contactMask = 1;
        o->typeMask = otm_HARMFUL;
        o->attack = rul_FindAttack("W_WYRM_FIRE");
        o->range = 0;
        f.flameHitTimer = FLAME_HIT_GAP;
    }
    f.flameTimer = FLAME_GAP;
}

// The aim a step towards the target x and the sweep line's z; true when it stood still.
static bool Sweep(i32 targetX)
{
    i32* aim = Fight().aim;
    // The step is limited to 96 in each axis and not scaled by the frame. A distance of 200 takes
    // steps of 96, 96 and 8, and the fourth call reports that the aim stood still.
    const i32 dx = targetX - aim[0] < -SWEEP_STEP ? -SWEEP_STEP : targetX - aim[0] > SWEEP_STEP ? SWEEP_STEP : targetX - aim[0];
    const i32 dz = WYRM_SWEEP_Z - aim[2] < -SWEEP_STEP ? -SWEEP_STEP
                   : WYRM_SWEEP_Z - aim[2] > SWEEP_STEP ? SWEEP_STEP
                                                        : WYRM_SWEEP_Z - aim[2];
    aim[0] += dx;
    aim[2] += dz;
    return dx == 0 && dz == 0;
}

static void Breathe(GameObject* body)
{
    VolcanoWyrmFight& f = Fight();
    // Flames come from the first call on. Without a head there are none, yet the sweep goes on, so
    // the attack still ends.
    if (GameObject* head = Head()) Flame(head);
    if (f.breathStage == 0) {
        // Picks 1 or 2 at random: 1 goes west and then crosses to the east as stage 3, 2 goes east
        // and then crosses to the west as stage 4.
        f.breathStage = u8(1 + (mth_Rand() & 1));
        if (gHeroObject)
            for (int k = 0; k < 3; k++) f.aim[k] = gHeroObject->pos[k];
        f.aimLocked = 1;
        f.wyrmJawOpen = 1;
        if (!f.voice) AtHead("VBOSS_FIREON", &f.voice);
        // This is the one sound the attack stops at its end; the other two are left to run out.
        if (!f.loop) AtHead("VBOSS_FIRELOOP", &f.loop);
        if (!body->sound) AtHead("VBOSS_ATTACK", &body->sound);
    }
    // Each side first swings from the hero to its end of the line, then sweeps the whole line.
    if (f.breathStage == 1 && Sweep(WYRM_SWEEP_WEST)) f.breathStage = 3;
    if (f.breathStage == 2 && Sweep(WYRM_SWEEP_EAST)) f.breathStage = 4;
    const bool done = (f.breathStage == 3 && Sweep(WYRM_SWEEP_EAST)) || (f.breathStage == 4 && Sweep(WYRM_SWEEP_WEST));
    if (!done) return;
    f.attack = 0;
    f.aimLocked = 0;
    f.breathStage = 0;
    f.wyrmJawOpen = 0;
    StopLoop(&f.loop);
}

void vlc_UpdateWyrmFlame(GameObject* o)
{
    if (o->flagsA & (ofa_BLOCKED | ofa_TOUCHING)) {
        const int set = anm_FindSet("EXPLOSIONS");
        vlc_WyrmSparks(o, set, anm_FindAnim(set, "EXPLO"), GREEN_SPARKS, true, 1);
        o->flagsA |= ofa_REMOVED;
    }
    SinkTo(o, FLOOR, 256);
}

// --- 4: the torpedoes -----------------------------------------------------------------------------

static void Torpedo(const i32 eye[3])
{
    GameObject* t = obj_Create(okd_EFFECT);
    if (!t) return;
    t->typeMask = otm_HARMFUL;
    t->flagsA |= TORPEDO_FLAGS_A;
    PlaceAt(t, eye);
    // The heading is taken once at launch. The torpedo's update does not steer, so the hero can
    // step out of its line.
    if (gHeroObject) t->yaw = u16(ai_GetTargetHeading(eye, gHeroObject->pos));
    t->speed = 1200;
    t->behave = vlc_UpdateWyrmTorpedo;
    t->radius = t->height = 409;
    t->contactMask = 1;
    t->attack = rul_FindAttack("W_WYRM_GLOW");
    t->range = 0;
}

static void Torpedoes()
{
    VolcanoWyrmFight& f = Fight();
    if (f.eyeStage == 0) {
        f.eyeTimer = TORPEDO_CHARGE;
        f.eyeStage = 1;
    }
    if (f.eyeStage == 1) {
        // Taken before the timer is lowered, so at even steps the last value is the pulse for
        // timer 0, which is the resting 200.
        f.eyeGlow = Pulse(f.eyeTimer, TORPEDO_CHARGE);
        f.eyeTimer = i16(f.eyeTimer - frm_Scale(16));
        if (f.eyeTimer >= 0) return;
        f.eyeStage = 2;
    }
    if (f.eyeStage == 2) {
        // The charge runs straight into the first shot, and the same timer then measures the gap
        // before the second eye fires.
        f.eyeTimer = TORPEDO_GAP;
        if (!f.loop) AtHead("VBOSS_TORPEDO", &f.loop);
        Torpedo(vlc_WyrmEye(0));
        f.eyeStage = 3;
    }
    if (f.eyeStage == 3) {
        if (f.eyeTimer >= 0) {
            f.eyeTimer = i16(f.eyeTimer - frm_Scale(16));
            return;
        }
        Torpedo(vlc_WyrmEye(1));
        // Stage 4 has no block of its own. It keeps later calls from firing again while the glow
        // sinks back to rest.
        f.eyeStage = 4;
    }
    if (f.eyeGlow > GLOW_REST) {
        f.eyeGlow = i16(f.eyeGlow - frm_Scale(16));
        return;
    }
    f.eyeStage = 0;
    f.attack = 0;
}

void vlc_UpdateWyrmTorpedo(GameObject* t)
{
    SinkTo(t, FLOOR, 256);
    gVolcanoCalls.drawGlow(t->pos, 200, 255, 120, 0, GLOW_FLAGS, GLOW_STYLE);
    // Above 12288 both sinks apply, 256 + 128 = 384 a step before scaling; below that only the
    // first one does, down to 10240.
    SinkTo(t, TORPEDO_LOW, 128);
    if (!(t->flagsA & (ofa_BLOCKED | ofa_TOUCHING))) return;
    t->flagsA |= ofa_REMOVED;
    obj_SpawnExplosion(t->pos, 0, 0);
    vlc_WyrmBurstSound(t->pos);
}

// --- 5: the laser ---------------------------------------------------------------------------------

void vlc_RunWyrmLaser(GameObject* body)
{
    VolcanoWyrmFight& f = Fight();
    if (f.eyeStage == 0) {
        f.eyeTimer = LASER_CHARGE;
        if (gHeroObject)
            for (int k = 0; k < 3; k++) f.laserPoint[k] = gHeroObject->pos[k];
        f.eyeStage = 1;
    }
    if (f.eyeStage == 1) {
        f.eyeGlow = Pulse(f.eyeTimer, LASER_CHARGE);
        f.eyeTimer = i16(f.eyeTimer - frm_Scale(16));
        if (f.eyeTimer >= 0) return;
        f.eyeStage = 2;
        f.eyeTimer = LASER_CHARGE;
        // The hit box does the harm and the beam is only drawn. If no box can be made, the beam
        // still shows.
        if (GameObject* ray = crt_SpawnHitBox(body)) {
            PlaceAt(ray, f.laserPoint);
            ray->life = 120;
            ray->attack = rul_FindAttack("W_WYRM_RAY");
            ray->radius = 409;
            ray->range = 0;
        }
        if (!f.voice && f.wyrmJawOpen == 0) AtHead("VBOSS_LASER", &f.voice);
    }
    if (f.eyeStage == 2) {
        // An unknown name yields the CHECKBOARD sprite, if the global bank has one.
        Sprite* beam = anm_FindSprite("LIGHTNING_YELLOW");
        for (int i = 0; i < 2; i++)
            gVolcanoArcCalls.drawBeam(vlc_WyrmEye(i), f.laserPoint, beam, 409, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 0, 0);
        if (f.eyeTimer >= 0) {
            Glows(f.laserPoint, 4, 255, 120, 0);
            f.eyeTimer = i16(f.eyeTimer - frm_Scale(16));
            return;
        }
        f.eyeStage = 3;
    }
    if (f.eyeGlow > GLOW_REST) {
        f.eyeGlow = i16(f.eyeGlow - frm_Scale(16));
        return;
    }
    f.eyeStage = 0;
    f.attack = 0;
}

// Attack 5 does nothing here; the laser is stepped through vlc_RunWyrmLaser.
void vlc_RunWyrmAttack(GameObject* body)
{
    switch (Fight().attack) {
    case 1: Bite(); break;
    case 2: Spit(); break;
    case 3: Breathe(body); break;
    case 4: Torpedoes(); break;
    default: break;
    }
}
