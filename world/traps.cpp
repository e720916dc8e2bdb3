// world/traps.cpp — traps and hazards: the per-kind trap update, debris, fire and dart traps, part
// hit boxes, the trap sounds with their delayed slots, and lava eruptions.
#include "world/traps.h"

#include <cstring>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/bow.h"
#include "hero/damage.h"
#include "hero/hero.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/particle.h"
#include "shell/frame.h"
#include "shell/rules.h"
#include "world/collision.h"
#include "world/lifts.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/objtype.h"
#include "world/timer.h"

// Drives the world's hazards as small state machines kept in each object's trap area. An init hook
// fills that area and saves the home position. The per-frame update then polls an idle trap for
// its trigger and, in the same frame, hands it to the routine for its kind, which moves the object
// relative to home and returns it to idle or removes it. Sounds, hits and shots leave through one
// table of function pointers. Lava works by chained spawning: a lasting emitter throws bursts,
// which are emitters themselves, leave trails and explode on landing. The per-map reset has to run
// first, because debris and bursts use the lookups it makes.
TrapCalls gTrapCalls = { snd_PlaySound, hero_TakeHit, wpn_ShootFireball, wpn_ShootDart };
PendingTrapSound gPendingTrapSounds[TRAP_SOUND_SLOTS];
int gRockSet = -1;
AttackRule* gLavaAttack;
u8 gNextTrapIndex;

// Serves both as the length of a falling trap's shake and as the sideways offset subtracted while
// it shakes.
constexpr i16 SHAKE_TICKS = 300;
constexpr i32 BREAK_HEIGHT = 256;
// Added to the home height through a sine, so the negative sign means downwards; ROSE_SINK is
// positive because its code subtracts it.
constexpr i16 STEP_DROP = -3072;
constexpr i32 ROSE_SINK = 5120;
constexpr u32 LIGHT_FLAT = 0x20;    // the lighting mode of debris, trails and smoke
constexpr u8 PART_BOX_FLAG = 0x2;   // vertex flag word: a part that carries a hit box

struct TrapSoundRow {
    const char* key;
    int delay;   // ms
    const char* sound;
};

// Rows are matched by object type key and a key may repeat: each matching row gives one sound, so
// a tentacle plays one at once and two more after 576 and 1152 ms. The null key ends the scan and
// must stay last.
static const TrapSoundRow kTrapSounds[] = {
    { "H_TRAP_TENTACLE", 0, "HTENTTRAP_ATTACK1" },
    { "H_TRAP_TENTACLE", 576, "HTENTTRAP_ATTACK2" },
    { "H_TRAP_TENTACLE", 1152, "HTENTTRAP_HIDE" },
    { "H_TRAP1", 0, "HSTTRAP_RUMBLE" },
    { "H_TRAP2", 0, "HSTTRAP_RUMBLE" },
    { "H_TRAP3", 0, "HSTTRAP_RUMBLE" },
    { nullptr, 0, nullptr },
};

// The second argument is a width added to the base, not an upper limit: RandomIn(-256, 512)
// spreads around zero.
static i32 RandomIn(int base, int range) { return base + mth_RandScale(range); }

// Timers are 16-bit, so a sum is capped before the cast: 32760 + 20 gives 32767, where a plain
// cast would give -32756 and restart every "timer greater than" test.
static i16 ClampTimer(i32 t) { return (i16)(t > 32767 ? 32767 : t); }

static void Play(const char* name, i16 pitch, const i32 pos[3])
{
    gTrapCalls.playSound(snd_FindSound(name), pitch, -1, -1, sndf_3D, pos, nullptr);
}

static i16 TrapPitch() { return (i16)RandomIn(3584, 1024); }

void obj_ResetTraps()
{
    // A slot is free when its position is null, so zero fill frees them all. It also drops
    // pointers into trap objects of the previous map.
    std::memset(gPendingTrapSounds, 0, sizeof gPendingTrapSounds);
    gRockSet = anm_FindSet("ROCK");
    gLavaAttack = rul_FindAttack("W_LAVA");
    gNextTrapIndex = 0;
}

// --- init hooks -------------------------------------------------------------------------------

static void ClearTrap(GameObject* obj, u8 kind, u8 range, u8 step)
{
    TrapArea& t = obj->area.trap;
    t.trapKind = kind;
    t.trapState = tst_IDLE;
    t.range = range;
    t.step = step;
    t.timer = 0;
    t.speed = 0;
    // Home is a copy of the position at this moment, so an init hook must finish placing the
    // object before it calls ClearTrap.
    for (int k = 0; k < 3; k++) t.home[k] = obj->pos[k];
}

void obj_InitMeleeTrap(GameObject* obj)
{
    // Snapped to the terrain before ClearTrap, so that the saved home height is the terrain
    // height.
    obj->pos[1] = obj_GetTerrainHeight(obj->pos[0], obj->pos[2], 1);
    obj->gravity = 2048;
    obj->radius = obj->height = 1024;
    // Contacts start switched off; CheckTrigger turns them on when the hero comes near, so an
    // untriggered rock reports no touch.
    obj->flagsA = (obj->flagsA & ~(ofa_CONTACTS | ofa_TERRAIN)) | ofa_SHADOW;
    obj->contactMask = otm_HERO;
    obj->attack = rul_FindAttack("W_MELEE_MEDIUM");
    // Range 8 is multiplied by 1024 in CheckTrigger, giving a trigger distance of 8192 units.
    ClearTrap(obj, tkd_FALLING, 8, 28);
}

void obj_InitStepTrap(GameObject* obj)
{
    TrapArea& t = obj->area.trap;
    obj->flagsA &= ~(ofa_GROUND | ofa_CONTACTS | ofa_TERRAIN);
    obj->radius = 0;
    obj->gravity = 2048;
    ClearTrap(obj, tkd_STEP, 1, 4);
    t.placement[TRAP_ARMED] = 1;
    t.displacement[1] = STEP_DROP;
    // -1 means silent: the update plays a sound only if something has put a sound index here after
    // the init.
    t.sound = -1;
    t.pitch = 4096;
    i32 c1[3], c2[3];
    obj_GetModelCorners(obj, c1, c2);
    // The box is wider than the model by 409 on each side, but its top lies 819 below the upper
    // corner and its bottom 2048 below the lower one. CheckTrigger relies on this box to report a
    // rider.
    const i32 min[3] = { c1[0] - 409, c1[1] - 2048, c1[2] - 409 };
    const i32 max[3] = { c2[0] + 409, c2[1] - 819, c2[2] + 409 };
    t.box = col_AddBox(obj, min, max);
}

void obj_InitWaterRose(GameObject* obj)
{
    // Borrows the step trap's flags, box and armed byte, then changes the kind. The kind must be
    // set afterwards, since the step init writes its own.
    obj_InitStepTrap(obj);
    TrapArea& t = obj->area.trap;
    t.trapKind = tkd_ROSE;
    // For a rose the speed field is no speed but a random yaw offset within a full turn of 4096,
    // so that neighbouring roses do not face alike. This is why CheckTrigger zeroes the speed of
    // step traps only.
    t.speed = (i16)(mth_Rand() & 4095);
    t.sound = -1;
    t.pitch = 4096;
}

void obj_InitFireTrap(GameObject* obj)
{
    TrapArea& t = obj->area.trap;
    obj->radius = 0;
    // Installs its own behaviour, because obj_UpdateTrap has no case for shooters.
    obj->behave = obj_UpdateFireTrap;
    obj->flagsA &= ~(ofa_CUTSCENE | ofa_CONTACTS | ofa_TERRAIN);
    obj->attack = rul_FindAttack("W_FIRETRAP");
    ClearTrap(obj, tkd_SHOOTER, 8, 28);
    t.placement[TRAP_SHOT_KIND] = 0;
    // Must follow ClearTrap, which zeroes the speed. It is the pace of the reload timer in
    // obj_UpdateFireTrap; at 0 the trap would fire once and then wait for ever.
    t.speed = 16;
}

// --- the trap update --------------------------------------------------------------------------

static GameObject* Rider(const TrapArea& t) { return t.box ? t.box->rider : nullptr; }

// Measures on the ground plane alone, through indices 0 and 2; a hero far above or below still
// counts as near.
static bool HeroWithin(const GameObject* obj, i32 reach)
{
    const GameObject* hero = gHeroObject;
    if (!hero) return false;
    i32 v[2];
    for (int i = 0; i < 2; i++) {
        // The difference is taken in 64 bits and limited to 2^30 either way, so the narrowing cast
        // cannot turn a huge distance into a small one.
        i64 d = (i64)hero->pos[2 * i] - obj->pos[2 * i];
        v[i] = (i32)(d > (1 << 30) ? (1 << 30) : d < -(1 << 30) ? -(1 << 30) : d);
    }
    return mth_FastLength2D(v) < reach;
}

static void CheckTrigger(GameObject* obj, TrapArea& t)
{
    if (t.trapKind == tkd_STEP || t.trapKind == tkd_ROSE) {
        // Step traps and roses react to weight on their box, not to distance, and only while
        // armed.
        if (!Rider(t) || !t.placement[TRAP_ARMED]) return;
        t.trapState = tst_TRIGGERED;
        t.timer = 0;
        if (t.trapKind == tkd_STEP) t.speed = 0;
        return;
    }
    // An idle blade is put back at its home height each frame; the other two axes are left alone
    // until it swings.
    if (t.trapKind == tkd_BLADE) obj->pos[1] = t.bladeHome[1];
    // Range 0 switches the distance trigger off.
    if (!t.range || !HeroWithin(obj, t.range * 1024)) return;
    t.trapState = tst_TRIGGERED;
    t.timer = 0;
    // Contacts are switched on again at each trigger, which undoes the blade's switching them off
    // after a hit.
    obj->flagsA |= ofa_CONTACTS;
    obj_PlayTrapSounds(obj);
}

static void SpawnDebris(const GameObject* obj)
{
    for (int i = 0; i < 3; i++) {
        GameObject* d = obj_Create(okd_SPRITE);
        // If no object can be made, that chip is skipped and the others are still tried.
        if (!d) continue;
        for (int k = 0; k < 3; k++) d->pos[k] = d->prevPos[k] = obj->pos[k];
        d->visual.sprite.anim.set = (i8)gRockSet;
        d->visual.sprite.anim.anim = 0;
        d->colour[0] = d->colour[1] = d->colour[2] = 32;
        d->blend = 1;
        d->flagsA = (d->flagsA & ~(ofa_TERRAIN | ofa_LIGHTMODE)) | ofa_GRAVITY | LIGHT_FLAT | ofa_ROLL | ofa_SHADOW |
                    ofa_BLINKEND;
        d->range = 0;
        i32 s = RandomIn(80, 80);
        d->scale[0] = d->scale[1] = (u16)s;
        d->spin = (i16)RandomIn(-512, 1024);
        d->life = (u16)RandomIn(1024, 1024);
        d->yaw = (u16)RandomIn(0, 4096);
        d->speed = (i16)RandomIn(0, 256);
        // Launch speed and gravity both grow with the size s, so large and small chips follow a
        // similar rhythm. For s = 100 the start lies between -3000 and about -6000, against a
        // gravity of 600.
        d->fallSpeed = (i16)(-30 * s - mth_Rand() * s * 30 / 32768);
        d->gravity = (i16)(6 * s);
        d->behave = obj_UpdateDebris;
    }
}

static void Break(GameObject* obj)
{
    obj->flagsA |= ofa_REMOVED;
    Play("HSTTRAP_HIT", 4096, obj->pos);
    SpawnDebris(obj);
}

static void UpdateFalling(GameObject* obj, TrapArea& t)
{
    if (t.trapState != tst_TRIGGERED) return;
    // Its contacts report the hero alone.
    if (obj->flagsA & ofa_TOUCHING) {
        obj->flagsA |= ofa_REMOVED;
        gTrapCalls.takeHit(obj);
        Break(obj);
        return;
    }
    // The timer matters only until the fall starts; it stops there so it never wraps round.
    t.timer = (i16)(t.timer + frm_Ticks() > SHAKE_TICKS ? SHAKE_TICKS : t.timer + frm_Ticks());
    if (t.timer < SHAKE_TICKS) {
        // The random span grows with the timer: at 150 the offset runs from -300 to about 0, and
        // close to 300 from -300 to almost +300. Home is the base each time, so the shaking does
        // not drift.
        obj->pos[0] = t.home[0] - SHAKE_TICKS + mth_Rand() * t.timer / 16384;
        obj->pos[2] = t.home[2] - SHAKE_TICKS + mth_Rand() * t.timer / 16384;
        return;
    }
    obj->flagsA |= ofa_GRAVITY;
    // Breaks within 256 units of the terrain rather than at exact contact, since a fast fall can
    // skip any single height. The subtraction is done in 64 bits to avoid overflow.
    if ((i64)obj->pos[1] - obj_GetTerrainHeight(obj->pos[0], obj->pos[2], 1) <= BREAK_HEIGHT) Break(obj);
}

static void UpdateStep(GameObject* obj, TrapArea& t)
{
    if (t.trapState == tst_TRIGGERED) {
        // Timer 0 marks the first frame after the trigger, so the creak is started there and not
        // on each frame of the tremble.
        if (t.timer == 0 && t.sound != -1) gTrapCalls.playSound(t.sound, t.pitch, -1, -1, sndf_3D, obj->pos, nullptr);
        t.timer = ClampTimer(t.timer + frm_Ticks());
        // The floor trembles for up to 500 ticks while somebody stands on it. Stepping off early
        // does not save it: the other branch starts the collapse at once.
        if (t.timer <= 500 && Rider(t)) {
            // The mask keeps the tremble between 0 and 255 units below home, however large the
            // random product is.
            obj->pos[1] = t.home[1] - ((mth_Rand() * t.timer / 16) & 255);
        } else {
            t.timer = 0;
            t.speed = 0;
            t.trapState = tst_RUNNING;
        }
    } else if (t.trapState == tst_RUNNING) {
        t.timer = ClampTimer(t.timer + frm_ScaleToZero(t.speed));
        // The collapse accelerates: speed rises by step each frame up to 128, so with step 4 it
        // takes 32 frames to reach full pace.
        t.speed = (i16)(t.speed + t.step > 128 ? 128 : t.speed + t.step);
        // The box goes soon after the drop begins, so the rider is no longer carried and falls
        // through.
        if (t.timer >= 100) col_SetBoxDisabled(obj, 1);
        // A quarter sine: timer 512 gives about 2172 units down, and 1024 would give the full
        // 3072. From there until 2000 the floor stays at its last height.
        if (t.timer < 1024) obj->pos[1] = t.home[1] + ang_Sin(t.timer) * t.displacement[1] / 4096;
        if (t.timer > 2000) {
            // The floor comes back up, whole, and never gives way again.
            col_SetBoxDisabled(obj, 0);
            obj->pos[1] = t.home[1];
            // Clearing the armed byte is what makes the trap one-shot, as CheckTrigger refuses it
            // from now on.
            t.placement[TRAP_ARMED] = 0;
            t.timer = 0;
            t.speed = 0;
            t.trapState = tst_IDLE;
        }
    }
}

static void UpdateRose(GameObject* obj, TrapArea& t)
{
    // Keeping 16 bits causes no jump when the clock wraps, because 65536 is a whole number of
    // 4096-unit turns.
    i32 clock = (i32)(gWorldClock & 0xFFFF);
    // The sway is small: yaw moves 64 units either way about the rose's own offset, roll 32, and
    // pitch 32 about a quarter turn back. The casts to u16 let negative angles wrap.
    obj->yaw = (u16)((ang_Sin(clock) >> 6) + t.speed);
    obj->roll = (u16)(ang_Cos(2 * clock) >> 7);
    obj->pitch = (u16)((ang_Sin(clock + 1111) >> 7) - 1024);
    if (t.trapState == tst_TRIGGERED) {
        if (t.timer == 0 && t.sound != -1) gTrapCalls.playSound(t.sound, t.pitch, -1, -1, sndf_3D, obj->pos, nullptr);
        t.timer = ClampTimer(t.timer + frm_Ticks());
        // Trembles while ridden for up to 1000 ticks, then sinks; it also sinks as soon as the
        // rider leaves.
        if (t.timer <= 1000 && Rider(t)) {
            obj->pos[1] = t.home[1] - ((mth_Rand() * t.timer / 32) & 127);
        } else {
            t.timer = 0;
            t.trapState = tst_RUNNING;
        }
    } else if (t.trapState == tst_RUNNING) {
        t.timer = ClampTimer(t.timer + frm_ScaleToZero(32));
        if (t.timer < 1024) {
            // Sinks over timer 0 to 1023. From 1024 to 2047 no branch applies, so it stays down.
            obj->pos[1] = t.home[1] - ang_Sin(t.timer) * ROSE_SINK / 4096;
        } else if (t.timer >= 2048 && t.timer < 3072) {
            // Shifting the angle by 1024 runs the sine from its peak back to zero, so the same
            // formula now lifts the rose: at timer 2048 it is 5120 below home, near 3072 it is
            // almost home.
            obj->pos[1] = t.home[1] - ang_Sin(t.timer - 1024) * ROSE_SINK / 4096;
        } else if (t.timer >= 3072) {
            // Unlike the fragile floor, a rose ends armed and can be triggered again.
            t.placement[TRAP_ARMED] = 1;
            t.timer = 0;
            t.trapState = tst_IDLE;
        }
    }
}

static void UpdateTentacle(GameObject* obj, TrapArea& t)
{
    if (t.trapState == tst_TRIGGERED) {
        // The animation is requested once, on the trigger frame; an object of another kind still
        // gets the dust and the timing.
        if (obj->kind == okd_ANIMATED) obj->visual.animated.requestedAnim = (i8)t.attackAnim;
        obj_SpawnDustPuffs(obj->pos, 6, 130, 38, 12);
        t.trapState = tst_RUNNING;
    } else if (t.trapState == tst_RUNNING) {
        t.timer = ClampTimer(t.timer + frm_Ticks());
        // After 1400 ticks it turns idle, and strikes again at the next update if the hero is
        // still in range. CheckTrigger resets the timer.
        if (t.timer > 1400) t.trapState = tst_IDLE;
    }
}

static void UpdateBlade(GameObject* obj, TrapArea& t)
{
    // This state lasts one frame; the swing starts at the next update.
    if (t.trapState == tst_TRIGGERED) {
        t.trapState = tst_RUNNING;
        return;
    }
    if (t.trapState != tst_RUNNING) return;
    if (t.timer == 0) {
        const i32 at[3] = { obj->pos[0], obj->pos[1] + 5120, obj->pos[2] };
        Play("SWORD", 2048, at);
    }
    t.timer = ClampTimer(t.timer + frm_ScaleToZero(t.speed));
    // The movement is over at 2048; the time from there to 8000 is a pause at home before the
    // blade can trigger again.
    if (t.timer > 8000) {
        t.timer = 0;
        t.trapState = tst_IDLE;
        return;
    }
    // Half a sine gives the path out and back: 0 at timer 0, full displacement at 1024, home at
    // 2048. Capping the angle there holds the blade still during the pause.
    i32 s = ang_Sin(t.timer < 2048 ? t.timer : 2048);
    for (int k = 0; k < 3; k++) obj->pos[k] = t.bladeHome[k] + t.displacement[k] * s / 4096;
    // It hurts only in the middle of the swing, beyond roughly 70 percent of its reach.
    if (t.timer > 500 && t.timer < 1500 && (obj->flagsA & ofa_TOUCHING)) {
        gTrapCalls.takeHit(obj);
        obj->flagsA &= ~ofa_CONTACTS;   // one hit per swing
    }
}

void obj_UpdateTrap(GameObject* obj)
{
    TrapArea& t = obj->area.trap;
    // Done before the dispatch, so a trap triggered now already runs its triggered branch in this
    // call.
    if (t.trapState == tst_IDLE) CheckTrigger(obj, t);
    switch (t.trapKind) {
    case tkd_FALLING: UpdateFalling(obj, t); break;
    case tkd_STEP: UpdateStep(obj, t); break;
    case tkd_ROSE: UpdateRose(obj, t); break;
    case tkd_TENTACLE: UpdateTentacle(obj, t); break;
    case tkd_BLADE: UpdateBlade(obj, t); break;
    default: break;
    }
}

void obj_UpdateDebris(GameObject* obj)
{
    // Waits for the height to equal the ground exactly, so it depends on the motion code setting
    // the chip precisely onto it.
    if (obj->pos[1] != obj->ground) return;
    obj->flagsA &= ~ofa_SHADOW;
    obj->spin = 0;
    // Friction on the ground: the chip slides on until the subtraction would go below zero, and is
    // then frozen with no behaviour left.
    i32 speed = obj->speed - frm_ScaleToZero(32);
    if (speed >= 0) {
        obj->speed = (i16)speed;
        return;
    }
    obj->speed = 0;
    obj->flagsA &= ~(ofa_GRAVITY | ofa_GROUND | ofa_TERRAIN);
    obj->behave = nullptr;
}

// --- fire and dart traps ----------------------------------------------------------------------

void obj_UpdateFireTrap(GameObject* obj)
{
    TrapArea& t = obj->area.trap;
    if (obj->flagsB & ofb_OPENREQ) {
        obj->flagsB &= ~ofb_OPENREQ;
        t.trapState = tst_TRIGGERED;
    }
    // Handled second, so when both requests arrive in one frame the close wins.
    if (obj->flagsB & ofb_CLOSEREQ) {
        obj->flagsB &= ~ofb_CLOSEREQ;
        t.trapState = tst_IDLE;
    }
    if (t.trapState == tst_TRIGGERED) {
        u8& shots = t.placement[TRAP_SHOTS];
        // With no shots left the trap keeps cycling without firing, so refilling this byte makes
        // it shoot again.
        if (shots) {
            const u16 angles[3] = { obj->yaw, obj->pitch, obj->roll };
            if (t.placement[TRAP_SHOT_KIND] == 0) gTrapCalls.shootFireball(obj->pos, angles, 512);
            if (t.placement[TRAP_SHOT_KIND] == 1) gTrapCalls.shootDart(obj->pos, angles, 512);
            // Counts of 250 and above are endless because they are never lowered.
            if (shots < TRAP_ENDLESS_SHOTS) shots--;
        }
        t.timer = 0;
        t.trapState = tst_RUNNING;
    } else if (t.trapState == tst_RUNNING) {
        t.timer = ClampTimer(t.timer + frm_ScaleToZero(t.speed));
        // At speed 16 the wait needs more than 120 unscaled steps. The shot itself comes at the
        // following update.
        if (t.timer > 1920) t.trapState = tst_TRIGGERED;
    }
}

// --- part hit boxes ---------------------------------------------------------------------------

void obj_CreatePartHitBoxes(GameObject* obj, AttackRule* attack)
{
    TrapArea& t = obj->area.trap;
    // Cleared before any early return, so unused entries are null whichever way the function ends.
    for (int i = 0; i < PART_HIT_BOXES; i++) t.partIndex[i] = 0, t.partBox[i] = nullptr;
    if (obj->kind != okd_ANIMATED) return;
    int m = obj->visual.animated.model;
    if (m < 0 || m >= ANIM_MODEL_TABLE_SIZE || !gAnimModels[m]) return;
    const AnimModel* model = gAnimModels[m];
    // vertexFlags is a byte offset from the start of the model, not a pointer.
    const u8* flags = reinterpret_cast<const u8*>(model) + model->vertexFlags;
    int n = 0;
    // A part index is kept in one byte: parts beyond 255 cannot carry a box.
    for (int k = 0; k < model->vertexCount && k < 256 && n < PART_HIT_BOXES; k++) {
        // Puts the 16-bit word together low byte first, two bytes for each vertex: bytes 02 00
        // give 2, which has the hit box bit.
        u16 word = (u16)(flags[2 * k] | flags[2 * k + 1] << 8);
        if (!(word & PART_BOX_FLAG)) continue;
        GameObject* box = obj_Create(okd_SENSOR);
        // Boxes made so far stay recorded and working; only the remaining parts go without.
        if (!box) return;
        box->contactMask = otm_HERO;
        box->flagsA |= ofa_CONTACTS;
        box->radius = 614;
        box->height = 512;
        box->typeMask |= otm_HARMFUL;
        for (int a = 0; a < 3; a++) box->pos[a] = box->prevPos[a] = obj->pos[a];
        box->behave = obj_UpdatePartHitBox;
        box->attack = attack;
        box->area.raw[0] = 1;
        // Records which part the box belongs to; here the box merely starts at the trap's own
        // position.
        t.partIndex[n] = (u8)k;
        t.partBox[n] = box;
        n++;
    }
}

void obj_UpdatePartHitBox(GameObject* box)
{
    // Reports a hit at each update while armed and touched. Nothing here limits repeats, so
    // disarming is up to whoever owns the box.
    if (box->area.raw[0] && (box->flagsA & ofa_TOUCHING)) gTrapCalls.takeHit(box);
}

// --- trap sounds ------------------------------------------------------------------------------

void obj_PlayTrapSounds(GameObject* trap)
{
    const char* key = trap->objectType ? trap->objectType->key : nullptr;
    if (!key) return;
    for (const TrapSoundRow* row = kTrapSounds; row->key; row++) {
        // Carries on after a match as well, because several rows can share a key.
        if (std::strcmp(row->key, key) != 0) continue;
        if (row->delay == 0) {
            Play(row->sound, TrapPitch(), trap->pos);
            continue;
        }
        int slot = 0;
        while (slot < TRAP_SOUND_SLOTS && gPendingTrapSounds[slot].position) slot++;
        if (slot == TRAP_SOUND_SLOTS) continue;   // all taken: this one is dropped
        // The slot holds a pointer to the trap's position, not a copy, so the trap's storage must
        // stay in place until the sound has played or the slot is cleared.
        gPendingTrapSounds[slot] = { trap->pos, row->sound };
        // A call the delayed-call queue could not take would keep its slot for ever.
        if (tim_Add(obj_PlayPendingTrapSound, row->delay, slot) >= TIMER_SLOTS) gPendingTrapSounds[slot] = {};
    }
}

void obj_PlayPendingTrapSound(int slot)
{
    // A delayed call can arrive after obj_ResetTraps has emptied its slot; the null position makes
    // it do nothing.
    if (slot < 0 || slot >= TRAP_SOUND_SLOTS || !gPendingTrapSounds[slot].position) return;
    // Copied out and freed before playing, so the slot can be taken again at once.
    PendingTrapSound s = gPendingTrapSounds[slot];
    gPendingTrapSounds[slot] = {};
    Play(s.sound, TrapPitch(), s.position);
}

// --- lava -------------------------------------------------------------------------------------

void obj_InitLavaEruption(GameObject* obj)
{
    // The placed object is only a marker and goes even if the emitter cannot be made.
    obj->flagsA |= ofa_REMOVED;
    GameObject* e = obj_Create(okd_EMITTER);
    if (!e) return;
    e->flagsA |= ofa_SOUND;
    e->typeMask = otm_AMBIENT;
    e->radius = e->height = 1024;
    e->contactMask = 0;
    for (int k = 0; k < 3; k++) e->pos[k] = e->prevPos[k] = obj->pos[k];
    // 204 is also the height below which obj_UpdateLavaBurst explodes a burst, so change the two
    // together.
    e->pos[1] = e->prevPos[1] = obj->pos[1] + 204;
    e->speed = e->fallSpeed = 0;
    SpriteEmitter* r = e->visual.emitter;
    r->spriteSet = (u8)gExplosionSet;
    r->anim = (u8)anm_FindAnim(gExplosionSet, "EXPLO");
    r->framesLeft = LIFE_ENDLESS;
    r->interval = 1500;
    r->spawn = obj_SpawnLavaBurst;
}

// Trails and smoke: unlit by the ground, rolled, half lit, see-through.
static void TrailFlags(GameObject* s)
{
    s->flagsA = (s->flagsA & ~(ofa_GROUND | ofa_TERRAIN | ofa_LIGHTMODE)) | ofa_ROLL | LIGHT_FLAT | ofa_SEMI;
}

void obj_SpawnLavaBurst(GameObject* emitter, i32* pos, int, int)
{
    SpriteEmitter* eruption = emitter->visual.emitter;
    // The burst is an emitter too, which is how it leaves a trail behind it while it flies.
    GameObject* b = obj_Create(okd_EMITTER);
    if (b) {
        b->range = 0;
        b->attack = gLavaAttack;
        b->flagsA |= ofa_GRAVITY | ofa_SOUND | ofa_GROUND | ofa_CONTACTS | ofa_TERRAIN;
        b->radius = b->height = 1638;
        b->typeMask |= otm_HARMFUL;
        b->flagsB |= ofb_BLINKOFF;
        b->contactMask = otm_HERO;
        for (int k = 0; k < 3; k++) b->pos[k] = b->prevPos[k] = pos[k];
        b->yaw = (u16)RandomIn(0, 4096);
        b->speed = (i16)RandomIn(48, 256);
        // Starts between -5000 and about -7048, with a positive gravity of 150 working against it.
        b->fallSpeed = (i16)(-5000 - RandomIn(0, 2048));
        b->gravity = 150;
        b->behave = obj_UpdateLavaBurst;
        b->sound = gTrapCalls.playSound(snd_FindSound("FIRECAST"), (i16)RandomIn(2048, 1024), -1, -1, sndf_3D, b->pos,
                                        &b->sound);
        SpriteEmitter* r = b->visual.emitter;
        // Takes the eruption's sprites, or looks them up itself when the emitter has no data.
        r->spriteSet = eruption ? eruption->spriteSet : (u8)gExplosionSet;
        r->anim = eruption ? eruption->anim : (u8)anm_FindAnim(gExplosionSet, "EXPLO");
        r->framesLeft = LIFE_ENDLESS;
        r->interval = 10;
        r->spawn = obj_SpawnLavaTrail;
    }
    // Picks a new random wait from 2500 to about 6596 after each burst, replacing the first 1500.
    // This also happens when no burst could be made, so the eruption tries again later.
    if (eruption) eruption->interval = (u16)(eruption->countdown = (i16)RandomIn(2500, 4096));
}

void obj_SpawnLavaTrail(GameObject* emitter, i32* pos, int, int)
{
    GameObject* s = obj_Create(okd_SPRITE);
    if (!s) return;
    for (int k = 0; k < 3; k++) s->pos[k] = s->prevPos[k] = pos[k];
    TrailFlags(s);
    s->scale[0] = (u16)RandomIn(80, 64);
    s->scale[1] = (u16)RandomIn(80, 64);
    s->colour[0] = 32, s->colour[1] = 16, s->colour[2] = 16;
    s->blend = 1;
    s->roll = (u16)RandomIn(0, 4096);
    s->range = 0;
    const SpriteEmitter* r = emitter->visual.emitter;
    // Copies the burst's sprite set and animation, so the trail matches what is flying.
    s->visual.sprite.anim.set = (i8)(r ? r->spriteSet : gExplosionSet);
    s->visual.sprite.anim.anim = (i8)(r ? r->anim : 0);
    s->visual.sprite.anim.speed = 100;
}

static void Explode(const GameObject* burst)
{
    const SpriteEmitter* r = burst->visual.emitter;
    for (int i = 0; i < 3; i++) {
        GameObject* s = obj_Create(okd_SPRITE);
        if (!s) continue;
        for (int k = 0; k < 3; k++) s->pos[k] = s->prevPos[k] = burst->pos[k];
        s->colour[0] = s->colour[1] = s->colour[2] = 32;
        s->blend = 1;
        s->flagsB |= ofb_BLINKOFF;   // releases no smoke of its own
        TrailFlags(s);
        s->visual.sprite.anim.set = (i8)(r ? r->spriteSet : gExplosionSet);
        s->visual.sprite.anim.anim = (i8)(r ? r->anim : 0);
        s->scale[0] = s->scale[1] = 300;
        s->visual.sprite.anim.speed = (i16)RandomIn(16, 8);
        s->roll = (u16)RandomIn(0, 4096);
        // Smoke leaves on the far side of the burst's heading: for yaw 0 it lies between 1024 and
        // 3071, a half turn centred on straight back.
        s->yaw = (u16)(burst->yaw + 1024 + mth_Rand() / 16);
        s->pitch = (u16)(burst->pitch + 1024 + mth_Rand() / 16);
        s->speed = (i16)RandomIn(32, 96);
        s->fallSpeed = (i16)RandomIn(32, 96);
    }
    for (int i = 0; i < 10; i++) {
        Glow* g = glw_Create(burst->pos, (u16)RandomIn(32, 64), (u16)RandomIn(32, 32), 0);
        if (!g) continue;
        // Sparks spread evenly sideways, but the vertical part starts at zero and never points
        // down.
        g->velocity[0] = (i16)RandomIn(-256, 512);
        g->velocity[1] = (i16)RandomIn(0, 512);
        g->velocity[2] = (i16)RandomIn(-256, 512);
        g->life = (i16)RandomIn(1024, 2048);
        g->lifeRate = (i16)RandomIn(24, 64);
        g->colour[0] = 143, g->colour[1] = 16, g->colour[2] = 0;
        g->blend = 1;
    }
    gTrapCalls.playSound(snd_FindSound("EXPLO01"), TrapPitch(), 110, -1, sndf_3D, burst->pos, nullptr);
}

void obj_UpdateLavaBurst(GameObject* burst)
{
    // Flies on while it is neither blocked nor touching and is at least 204 above the ground;
    // failing any one of these sets it off. The 64-bit subtraction avoids overflow.
    if (!(burst->flagsA & (ofa_BLOCKED | ofa_TOUCHING)) && (i64)burst->pos[1] - burst->ground >= 204) return;
    burst->flagsA |= ofa_REMOVED;
    Explode(burst);
}
