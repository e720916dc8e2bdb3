// regions/hive/creatures.cpp — the hive's fighters (archers and their bolts, flybugs, web spitters
// and their balls, spiders, skull ghosts, circlars, skeletons), its harmless bats and baby
// spiders, its glowworms and its spider emitters.
#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/forest/forest.h"
#include "regions/common/frame.h"
#include "regions/common/region.h"
#include "regions/hive/hive.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/model.h"
#include "render/particle.h"
#include "render/vfx.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/objeffect.h"

// Drives the hive's creatures, one update routine per kind, called on the object once a frame. A
// fighter's update fetches its row, lets the shared AI choose a state, then either moves or
// carries out an attack. The hive's own fields overlay the object's class area; prevState tells a
// fresh attack from one under way, and struck limits an effect to once per attack. Shots and hit
// boxes are separate objects carrying their own attack. Spiders report themselves to a group count
// that the emitters read before releasing more.
static_assert(sizeof(HiveCreatureArea) <= sizeof(ObjectClassArea::raw));
static_assert(sizeof(GlowwormArea) <= sizeof(ObjectClassArea::raw));

// A view onto the object's own storage, not a copy. Some helpers write through area.creature while
// the updates read through this view, so both must name the same bytes.
HiveCreatureArea* hiv_Creature(GameObject* cr) { return reinterpret_cast<HiveCreatureArea*>(&cr->area); }
GlowwormArea* hiv_Glowworm(GameObject* gw) { return reinterpret_cast<GlowwormArea*>(&gw->area); }

// Stays -1 until hiv_PrepareGlowworm has looked the set up, so that has to run before glowworms
// are created.
int gGlowwormSet = -1;

// The row slots of the creature animations.
constexpr int STAND = 0, MOVE = 1, ATTACK = 2, HIT = 3, EXTRA1 = 4;

// With a bind pointer the caller can later see that the sound is running or stop it; null plays it
// without keeping the channel.
static void NamedSound3D(const char* name, i16 pitch, GameObject* at, SoundChannel** bind)
{
    rgn_Sound3D(snd_FindSound(name), pitch, at, bind);
}

static int FrameOf(GameObject* cr) { return cr->visual.sprite.anim.frame; }
static void SetRate(GameObject* cr, i16 rate) { cr->visual.sprite.anim.speed = rate; }
static i16 Walk(const CreatureType* row) { return (i16)row->rule->walkSpeed; }
// Both ends are included: RandIn(32, 95) adds a number from 0 to 63 to 32.
static i32 RandIn(i32 lo, i32 hi) { return lo + mth_RandBelow(hi - lo + 1); }
// May go below zero, and callers rely on that: some wait for a value under 1, others for a
// negative one. The clamp keeps the difference within 16 bits.
static i16 CountDown(i16 t) { return mth_ClampS16((i32)t - frm_Ticks()); }

// Another object can still be made: the fighters that shoot give up with the pool full.
static bool ObjectFree() { return gLiveCount < OBJECT_POOL_SIZE; }

// The hero lies within a quarter turn of the creature's facing.
static bool HeroInFront(GameObject* cr)
{
    // A full turn is 4096. Adding 1024 moves the accepted errors, -1024 to 1023, onto 0 to 2047,
    // so one comparison covers both sides: an error of 1000 gives 2024 and passes, 1024 gives 2048
    // and fails.
    return gHeroObject && ((ai_GetHeadingError(cr, gHeroObject) + 1024) & 4095) < 2048;
}

// The row's walk sound once the think timer has run its interval, while chasing and silent.
static void WalkSound(GameObject* cr, const CreatureType* row)
{
    const CreatureArea& c = cr->area.creature;
    if (c.thinkTimer < row->rule->thinkTime || cr->sound || c.aiState != ais_CHASE) return;
    rgn_Sound3D(row->walkSound, 4096, cr, &cr->sound);
}

static void TouchWakes(GameObject* cr)
{
    if (cr->flagsA & ofa_TOUCHING) cr->area.creature.thinkTimer = -1;
}

// Setting prevState makes the next update treat the attack as under way, and clearing struck arms
// its single strike. The creature stands still from here until ToChase gives it its speed back.
static void StartAttack(GameObject* cr, const CreatureType* row)
{
    HiveCreatureArea* a = hiv_Creature(cr);
    rgn_FaceTarget(cr);
    cr->speed = 0;
    rgn_Sound3D(row->attackSound, 4096, cr, nullptr);
    rgn_SetAnim(cr, row, ATTACK);
    a->struck = 0;
    a->prevState = ais_ATTACK;
}

// Leaves prevState alone; the moving branch of a later update rewrites it.
static void ToChase(GameObject* cr, const CreatureType* row)
{
    cr->area.creature.aiState = ais_CHASE;
    cr->speed = Walk(row);
    hiv_Creature(cr)->struck = 0;
}

// A hit box moved 2048 lower, going with the creature at its yaw and speed.
static GameObject* LowHitBox(GameObject* cr, const char* attack)
{
    GameObject* box = crt_SpawnHitBox(cr);
    if (!box) return nullptr;
    box->pos[1] -= 2048;
    // Both positions are lowered together, so the shift does not count as movement of the box.
    box->prevPos[1] = box->pos[1];
    box->yaw = cr->yaw;
    box->speed = cr->speed;
    box->attack = rul_FindAttack(attack);
    return box;
}

// Near its ground and the hero not above: 2048 over the ground; else, while the hero stands,
// 2048 over the hero.
static void HeightControl(GameObject* cr)
{
    if (!gHeroObject) return;
    // The 64-bit difference cannot overflow, whatever the two heights are.
    const bool nearGround = mth_Abs64((i64)cr->ground - cr->pos[1]) <= 2048;
    if (nearGround && gHeroObject->pos[1] <= cr->pos[1])
        rgn_EaseHeight(cr, (i64)cr->ground + 2048, 128);
    else if (gHeroObject->fallSpeed == 0)
        rgn_EaseHeight(cr, (i64)gHeroObject->pos[1] + 2048, 128);
}

// Used where a bolt ends. Each glow gets its own size, velocity and life, and the loop stops at
// the first one that cannot be made.
static void Burst(const i32 pos[3], int count)
{
    for (int i = 0; i < count; i++) {
        Glow* g = glw_Create(pos, u16(RandIn(32, 95)), u16(RandIn(32, 63)), 0);
        if (!g) return;
        for (int k = 0; k < 3; k++) g->velocity[k] = i16(RandIn(-511, 512));
        g->life = i16(RandIn(1024, 3071));
        g->lifeRate = i16(RandIn(32, 95));
        g->colour[0] = 10, g->colour[1] = 50, g->colour[2] = 180;
    }
}

// --- archers and their bolts ------------------------------------------------------------------

void hiv_UpdateArcher(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    HiveCreatureArea* a = hiv_Creature(cr);
    CreatureArea& c = a->creature;
    // Thinking pauses while the attack animation plays, so the AI cannot change the state in the
    // middle of a shot.
    if (!rgn_InAnim(cr, row, ATTACK)) ai_Think(cr);
    TouchWakes(cr);
    WalkSound(cr, row);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_SetAnim(cr, row, MOVE);
        SetRate(cr, 32);
        a->prevState = c.aiState;
        cr->speed = (i16)(c.aiState == ais_FLEE ? 2 * Walk(row) : Walk(row));
        if (!(c.creatureFlags & HIVE_DONTMOVE))
            ai_SteerKeepDistance(cr, rgn_HeroDistance(cr), 6144);
        else
            ai_SteerToTarget(cr);
        ai_UpdateAttackToken(cr, 0);
        ai_AvoidWaterRepath(cr, 3072);
        // An archer that must stay put still goes through the steering above, so it can turn. Its
        // speed is cleared afterwards because the branch has already set a walking speed.
        if (c.creatureFlags & HIVE_DONTMOVE) {
            cr->speed = 0;
            SetRate(cr, 0);
            cr->contactMask = 0;
        }
    } else if (c.aiState == ais_ATTACK) {
        // The bolt needs an object of its own, so with the pool full the attack is dropped before
        // it starts or continues.
        if (!ObjectFree()) {
            ToChase(cr, row);
            return;
        }
        const bool attacking = a->prevState == ais_ATTACK;
        if (!attacking && (!HeroInFront(cr) || a->prevState != ais_CHASE)) {
            ToChase(cr, row);
            return;
        }
        SetRate(cr, 32);
        if (!attacking) {
            StartAttack(cr, row);
            return;
        }
        // A frame can last several updates; struck lets just one bolt out during it.
        if (FrameOf(cr) == 2 && !a->struck) {
            a->struck = 1;
            hiv_ShootArcherBolt(cr);
        }
        if (rgn_InAnim(cr, row, MOVE)) ToChase(cr, row);
    }
}

GameObject* hiv_ShootArcherBolt(GameObject* cr)
{
    GameObject* b = obj_Create(okd_EFFECT);
    if (!b) return nullptr;
    for (int k = 0; k < 3; k++) b->pos[k] = cr->pos[k];
    b->pos[1] += 3072;
    for (int k = 0; k < 3; k++) b->prevPos[k] = b->pos[k];
    // Aimed once, at launch: the update never steers the bolt, so the hero can step out of its
    // path. Without a hero it takes the archer's own yaw.
    b->yaw = gHeroObject ? (u16)(ai_GetHeading(cr->pos, gHeroObject->pos) & 4095) : cr->yaw;
    b->flagsA = (b->flagsA & ~ofa_GRAVITY) | 0x5400;
    // No gravity and no fall speed: the bolt flies level, 3072 above the archer's position, until
    // it hits something or its life runs out.
    b->fallSpeed = 0;
    b->speed = 1433;
    b->behave = hiv_UpdateBlueBolt;
    b->draw = hiv_DrawBlueBolt;
    b->life = 1440;
    b->typeMask = otm_HARMFUL;
    b->attack = rul_FindAttack("W_ARCHER");
    b->radius = b->height = 1024;
    b->contactMask = otm_HERO;
    return b;
}

// Draws the bolt as a beam 1024 long, laid along its yaw and ending at its position. Sine and
// cosine are scaled to 4096, which the shift by 12 divides out again.
void hiv_DrawBlueBolt(GameObject* bolt)
{
    const i32 from[3] = { bolt->pos[0] - (i32)(((i64)ang_Sin(bolt->yaw) * 1024) >> 12), bolt->pos[1],
                          bolt->pos[2] + (i32)(((i64)ang_Cos(bolt->yaw) * 1024) >> 12) };
    fx_DrawBeam(from, bolt->pos, anm_FindSprite("LIGHTNING_BLUE"), 409, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 0, 0);
}

void hiv_UpdateBlueBolt(GameObject* bolt)
{
    bolt->flagsB |= ofb_VISIBLE;
    // The bolt goes on until it is blocked, touches the hero or lies exactly at ground height;
    // then it bursts and is removed.
    if (!(bolt->flagsA & (ofa_BLOCKED | ofa_TOUCHING)) && bolt->pos[1] != bolt->ground) return;
    Burst(bolt->pos, 8);
    bolt->flagsA |= ofa_REMOVED;
}

// --- flybugs, skull ghosts ---------------------------------------------------------------------

void hiv_UpdateFlybug(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    HiveCreatureArea* a = hiv_Creature(cr);
    CreatureArea& c = a->creature;
    frs_CountGroup(cr, 2);
    if (c.aiState != ais_ATTACK) ai_Think(cr);
    if (rgn_IsMovingState(c.aiState)) {
        a->prevState = c.aiState;
        if (c.aiState == ais_FLEE) {
            rgn_SetAnim(cr, row, MOVE);
            // Gravity brings the fleeing bug down; the other branch clears it and the fall speed
            // again, so that HeightControl alone decides the height.
            cr->flagsA |= ofa_GRAVITY;
        } else {
            HeightControl(cr);
            rgn_SetAnim(cr, row, EXTRA1);
            cr->fallSpeed = 0;
            cr->flagsA &= ~ofa_GRAVITY;
        }
        cr->speed = Walk(row);
        ai_SteerToTarget(cr);
        // Water matters only to a bug on foot, which the MOVE animation shows; in flight it plays
        // EXTRA1.
        if (rgn_InAnim(cr, row, MOVE)) ai_AvoidWater(cr, 409);
    } else if (c.aiState == ais_ATTACK) {
        SetRate(cr, 64);
        LowHitBox(cr, "W_FLYBUG");
        c.aiState = ais_CHASE;
    }
}

// Attacks by dashing: it turns to the hero once, then flies straight at four times its walking
// speed, with no thinking or steering until the timer runs out.
void hiv_UpdateSkullGhost(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    HiveCreatureArea* a = hiv_Creature(cr);
    CreatureArea& c = a->creature;
    if (c.aiState != ais_ATTACK) ai_Think(cr);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_SetAnim(cr, row, MOVE);
        a->prevState = c.aiState;
        HeightControl(cr);
        cr->speed = Walk(row);
        ai_SteerToTarget(cr);
    } else if (c.aiState == ais_ATTACK) {
        if (a->prevState != ais_ATTACK) {
            a->prevState = ais_ATTACK;
            rgn_FaceTarget(cr);
            // Facing and speed must be set before the hit box is made, because LowHitBox copies
            // both and the box has to keep up with the dash.
            cr->speed = (i16)(4 * Walk(row));
            rgn_SetAnim(cr, row, ATTACK);
            LowHitBox(cr, "W_SKULLGHOST");
            rgn_Sound3D(row->attackSound, 4096, cr, nullptr);
            a->dashTimer = 240;
            return;
        }
        a->dashTimer = CountDown(a->dashTimer);
        // The dash ends below zero, not at it. At 16 ticks a frame, 240 reaches 0 after fifteen
        // updates and the sixteenth ends the dash.
        if (a->dashTimer < 0) ToChase(cr, row);
    }
}

// --- web spitters and their balls --------------------------------------------------------------

void hiv_UpdateWebSpitter(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    HiveCreatureArea* a = hiv_Creature(cr);
    CreatureArea& c = a->creature;
    ai_Think(cr);
    TouchWakes(cr);
    WalkSound(cr, row);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_SetAnim(cr, row, MOVE);
        SetRate(cr, 64);
        a->prevState = c.aiState;
        cr->speed = Walk(row);
        ai_SteerToTarget(cr);
        ai_UpdateAttackToken(cr, 0);
        ai_AvoidWater(cr, 409);
        if (c.aiState == ais_ROAM) cr->speed = (i16)(cr->speed / 2);
        return;
    }
    if (c.aiState != ais_ATTACK) return;
    const bool attacking = a->prevState == ais_ATTACK;
    if (!attacking && !(ObjectFree() && HeroInFront(cr))) {
        ToChase(cr, row);
        return;
    }
    if (attacking && rgn_InAnim(cr, row, MOVE)) {
        ToChase(cr, row);
        // ToChase does not change prevState, so it is set here; an attack that follows at once
        // then counts as a new one and passes the start checks again.
        a->prevState = ais_CHASE;
        hiv_SpitWebBall(cr);
        return;
    }
    // The lines from here on run in each update of the attack; struck keeps the sound to the
    // first.
    if (!a->struck) rgn_Sound3D(row->attackSound, 4096, cr, nullptr);
    a->struck = 1;
    a->prevState = ais_ATTACK;
    rgn_SetAnim(cr, row, ATTACK);
    SetRate(cr, 16);
    cr->speed = 0;
}

GameObject* hiv_SpitWebBall(GameObject* cr)
{
    // The common missile gives the start, and the fields that make it a web ball are replaced
    // below. Age 0 and pitch 1024 agree with what hiv_UpdateWebBall computes from the age.
    GameObject* m = crt_FireMissileAtHero(cr, 1, 2048, 2048);
    if (!m) return nullptr;
    m->behave = hiv_UpdateWebBall;
    m->contactMask = otm_HERO;
    m->typeMask = otm_AMBIENT;
    m->flagsB = (m->flagsB & ~ofb_MODELSHADOW) | ofb_TWOSIDED;
    m->radius = m->height = 2048;
    m->yaw = cr->yaw;
    m->pitch = 1024;
    m->fallSpeed = 0;
    m->stepTimer = 0;
    m->flagsA |= ofa_CONTACTS;
    m->visual.rigid.model = (i16)ren_FindModel("SPIDER2_MISSILE");
    return m;
}

// Only the height follows. The horizontal place stays where the hero was caught, and both
// positions are set so that the web shows no movement of its own.
void hiv_FollowHeroHeight(GameObject* web)
{
    if (gHeroObject) web->pos[1] = web->prevPos[1] = gHeroObject->pos[1];
}

// The ball's age is kept in its step timer.
void hiv_UpdateWebBall(GameObject* ball)
{
    const i32 age = ball->stepTimer + frm_Scale(32);
    ball->stepTimer = mth_ClampS16(age);
    // Size follows half a sine wave: it grows to 512 at age 1024 and is back to 0 at 2048, where
    // the ball's time is up.
    const u16 s = (u16)(ang_Sin(age) / 8);
    ball->scale[0] = ball->scale[1] = ball->scale[2] = s;
    ball->pitch = (u16)(age / 2 + 1024);
    // The ball slows as it ages, from about 312 at the start to 56 at age 2048.
    ball->speed = (i16)((2500 - age) / 8);
    // Past age 2048 the sine is negative and turns into a huge unsigned scale: -16 / 8 becomes
    // 65534. Such a value hides the ball for its last update instead of drawing it enormous.
    if (s < 30001)
        ball->flagsA &= ~ofa_NODRAW;
    else
        ball->flagsA |= ofa_NODRAW;
    if (age > 2048 || (ball->flagsA & ofa_BLOCKED)) ball->flagsA |= ofa_REMOVED;
    if (!(ball->flagsA & ofa_TOUCHING) || !gHeroObject) return;
    if (GameObject* web = obj_Create(okd_RIGID)) {
        for (int k = 0; k < 3; k++) web->pos[k] = web->prevPos[k] = gHeroObject->pos[k];
        web->visual.rigid.model = (i16)ren_FindModel("SPIDER2_MISSILE2");
        web->scale[0] = web->scale[1] = web->scale[2] = 196;
        // As long as the hero's freeze below, so web and freeze end together. The freeze does not
        // depend on the web: it is set even when no object was free for it.
        web->life = 480;
        web->behave = hiv_FollowHeroHeight;
    }
    gHeroObject->freezeTimer = 480;
    ball->flagsA |= ofa_REMOVED;
}

// --- spiders -------------------------------------------------------------------------------

// The carried box while it is the same live record: its life of 144 ticks ends it.
static GameObject* CarriedBox(HiveCreatureArea* a)
{
    GameObject* b = a->carried;
    // The pointer alone proves nothing once the box has ended, as its slot may hold something else
    // by now. Kind, serial and removal flag are all checked, and a stale pointer is cleared.
    if (b && (!b->kind || b->serial != a->carriedSerial || (b->flagsA & ofa_REMOVED))) b = a->carried = nullptr;
    return b;
}

// Attacks by leaping with a small hit box carried in front. It chases out of idleness once the
// hero is within 10240, and stops with a frozen animation when closer than 3072.
void hiv_UpdateSpider(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    HiveCreatureArea* a = hiv_Creature(cr);
    CreatureArea& c = a->creature;
    frs_CountGroup(cr, 0);
    ai_Think(cr);
    cr->radius = 409;
    if (c.thinkTimer >= row->rule->thinkTime && !cr->sound && c.aiState == ais_CHASE && mth_Rand() < 10000)
        rgn_Sound3D(row->walkSound, 4096, cr, &cr->sound);
    const i32 dist = rgn_HeroDistance(cr);
    if (c.aiState == ais_IDLE && dist < 10240) c.aiState = ais_CHASE;
    if (rgn_IsMovingState(c.aiState)) {
        rgn_SetAnim(cr, row, MOVE);
        SetRate(cr, 64);
        a->prevState = c.aiState;
        ai_SteerToTarget(cr);
        if (c.aiState == ais_FLEE) {
            // A fleeing spider speeds up gradually, by 32 scaled to the frame, and is held at
            // twice its walking speed.
            const i32 s = cr->speed + frm_Scale(32);
            cr->speed = (i16)(s > 2 * Walk(row) ? 2 * Walk(row) : s);
        } else if (dist < 3072) {
            cr->speed = 0;
            SetRate(cr, 0);
        } else {
            cr->speed = Walk(row);
        }
        ai_AvoidWater(cr, 409);
        // Comes after the distance rule on purpose: a roaming spider near the hero has just been
        // stopped, and this sets it going again at half speed.
        if (c.aiState == ais_ROAM) {
            SetRate(cr, 64);
            cr->speed = (i16)(Walk(row) / 2);
        }
    } else if (c.aiState == ais_ATTACK) {
        rgn_SetAnim(cr, row, ATTACK);
        if (GameObject* box = CarriedBox(a)) {
            // The box does not move by itself, so each attack update puts it 1024 ahead of the
            // spider.
            rgn_Ahead(cr, 1024, box->pos);
            for (int k = 0; k < 3; k++) box->prevPos[k] = box->pos[k];
        }
        if (a->prevState != ais_ATTACK) {
            // A spider already in the air waits; the leap starts only with no fall speed.
            if (cr->fallSpeed != 0) return;
            a->prevState = ais_ATTACK;
            SetRate(cr, 64);
            rgn_FaceTarget(cr);
            cr->fallSpeed = -10240;
            cr->speed = 600;
            rgn_Sound3D(row->attackSound, 4096, cr, nullptr);
            if (GameObject* box = crt_SpawnHitBox(cr)) {
                box->radius = 204;
                box->attack = rul_FindAttack("W_SPIDER");
                box->life = 144;
                a->carried = box;
                // The serial is kept beside the pointer so that CarriedBox can tell this box from
                // a later object in the same slot.
                a->carriedSerial = box->serial;
            }
            return;
        }
        // A fall speed of 0 after the leap is read as the landing: the box goes, even if its 144
        // ticks are not over, and the chase resumes.
        if (cr->fallSpeed == 0) {
            if (GameObject* box = CarriedBox(a)) box->flagsA |= ofa_REMOVED;
            a->carried = nullptr;
            ToChase(cr, row);
        }
    }
}

// --- circlars ------------------------------------------------------------------------------

void hiv_UpdateCirclar(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    HiveCreatureArea* a = hiv_Creature(cr);
    CreatureArea& c = a->creature;
    if (c.aiState != ais_ATTACK && c.aiState != HIVE_STUNNED) ai_Think(cr);
    cr->flagsA |= ofa_GROUND | ofa_CONTACTS;
    if ((cr->flagsA & (ofa_BLOCKED | ofa_TOUCHING)) && rgn_InAnim(cr, row, ATTACK)) {
        a->rollTimer = CountDown(a->rollTimer);
        SetRate(cr, (i16)(cr->visual.sprite.anim.speed + 1 > 100 ? 100 : cr->visual.sprite.anim.speed + 1));
        if (GameObject* puff = obj_CreateSmokePuff(cr->pos, 400, 400)) puff->mark = 1;
        const bool hero = gHeroObject && (cr->flagsA & ofa_TOUCHING) && !(cr->flagsA & ofa_BLOCKED);
        // The count is compared before it is raised, so four bounces pass and the fifth stuns.
        // Touching the hero without being blocked stuns at once.
        if (a->bounces++ > 3 || hero) {
            rgn_SetAnim(cr, row, HIT);
            c.aiState = HIVE_STUNNED;
            cr->speed = 0;
            a->bounces = 0;
        }
        // Each bounce turns it by 896 of 4096, a little under 79 degrees, and not by a true
        // reflection.
        cr->yaw = (u16)((cr->yaw + 896) & 4095);
        if (cr->sound) snd_StopChannel(cr->sound);
        NamedSound3D("CIRCLAR_ATTACK2", 4096, cr, &cr->sound);
    }
    if (c.aiState == HIVE_STUNNED) {
        // Stunned until the HIT animation has given way to MOVE. The attack is cleared here, so it
        // walks off harmless.
        if (rgn_InAnim(cr, row, MOVE)) {
            c.aiState = ais_CHASE;
            c.thinkTimer = -1;
            cr->attack = nullptr;
        }
        return;
    }
    if (rgn_IsMovingState(c.aiState)) {
        SetRate(cr, 16);
        rgn_SetAnim(cr, row, MOVE);
        a->prevState = ais_CHASE;
        cr->attack = nullptr;
        cr->contactMask = 0;
        // The gait follows the animation frames: it turns while standing on frame 3, pushes
        // forward on frame 1 and creeps on the others.
        switch (FrameOf(cr)) {
        case 3:
            ai_SteerToTarget(cr);
            cr->speed = 0;
            break;
        case 1:
            cr->speed = 60;
            if (!cr->sound) NamedSound3D("CIRCLAR_WALK", 4096, cr, &cr->sound);
            break;
        default: cr->speed = 20; break;
        }
        ai_AvoidWater(cr, 409);
        return;
    }
    if (rgn_InAnim(cr, row, ATTACK) && (i64)cr->ground > (i64)cr->pos[1] + 2048) {
        // The yaw is remembered at the first turn only, so repeated updates keep pointing the same
        // way: 300 gives 2348 each time instead of flipping back to 300.
        if (!a->turnedBack) a->turnBackYaw = cr->yaw, a->turnedBack = 1;
        cr->yaw = (u16)((a->turnBackYaw + 2048) & 4095);
        cr->speed = 160;
        c.aiState = ais_CHASE;
        return;
    }
    a->turnedBack = 0;
    if (c.aiState != ais_ATTACK) return;
    // The heading error wraps: near the seam a circlar facing the hero reads a small error.
    const int e = gHeroObject ? ai_WrapAngle(ai_GetHeadingError(cr, gHeroObject)) + 512 : 4096;
    // With the 512 added above, this accepts wrapped heading errors from -1535 to 511. Without a
    // hero e is 4096 and fails.
    const bool facing = e >= -1023 && e <= 1023;
    if (!(facing && a->prevState == ais_CHASE) && a->prevState != ais_ATTACK) {
        ToChase(cr, row);
        return;
    }
    rgn_SetAnim(cr, row, ATTACK);
    if (!cr->attack) cr->attack = rul_FindAttack("W_CIRCLAR");
    if (a->prevState != ais_ATTACK) {
        // The wind-up time. Until it has run out, the circlar turns towards the hero at speed 0
        // while its animation rate climbs by one an update, up to 100.
        a->rollTimer = 480;
        rgn_FaceTarget(cr);
        cr->speed = 0;
        a->prevState = ais_ATTACK;
        cr->contactMask = 0x1001;
        return;
    }
    if (a->rollTimer > 0) {
        a->rollTimer = CountDown(a->rollTimer);
        SetRate(cr, (i16)(cr->visual.sprite.anim.speed + 1 > 100 ? 100 : cr->visual.sprite.anim.speed + 1));
        if (GameObject* puff = obj_CreateSmokePuff(cr->pos, 100, 100)) {
            puff->fallSpeed = 0;
            puff->mark = 1;
            puff->yaw = (u16)((cr->yaw + 2048 + mth_RandBelow(256)) & 4095);
            puff->speed = (i16)mth_RandBelow(256);
        }
        if (gHeroObject) obj_TurnTowards(cr, ai_GetHeading(cr->pos, gHeroObject->pos), 16);
        if (!cr->sound) {
            NamedSound3D("CIRCLAR_ATTACK", 1536, cr, &cr->sound);
            NamedSound3D("BOXMOVE", 2048, cr, nullptr);
        }
        if (cr->flagsA & ofa_TOUCHING) a->prevState = ais_CHASE;
        return;
    }
    // The speed is still 0 in the first update after the wind-up, which marks the moment of launch
    // for the sound. From then on it no longer steers towards the hero.
    if (!cr->sound && cr->speed == 0) NamedSound3D("CIRCLAR_ATTACK2", 4096, cr, &cr->sound);
    cr->speed = (i16)(9 * Walk(row));
}

// --- skeletons -----------------------------------------------------------------------------

void hiv_UpdateSkeleton(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    HiveCreatureArea* a = hiv_Creature(cr);
    CreatureArea& c = a->creature;
    frs_CountGroup(cr, 1);
    if (c.thinkTimer < 1 && !cr->sound) rgn_Sound3D(row->walkSound, 4096, cr, &cr->sound);
    if (c.aiState != ais_ATTACK && c.aiState != HIVE_DEFENCE) ai_Think(cr);
    // Holds the skeleton in defence for as long as it blinks; the state can end only when both the
    // blinking and the timer are over.
    if (cr->blinkTimer != 0) c.aiState = HIVE_DEFENCE;
    if (c.aiState == HIVE_DEFENCE) {
        a->defenceTimer = CountDown(a->defenceTimer);
        if (!rgn_InAnim(cr, row, EXTRA1)) {
            rgn_SetAnim(cr, row, EXTRA1);
            a->prevState = ais_ATTACK;
            SetRate(cr, 0);
            a->defenceTimer = (i16)RandIn(384, 1407);
        } else if (a->defenceTimer < 0 && cr->blinkTimer == 0) {
            ToChase(cr, row);
        }
    }
    // Armour follows the animation and not the state. In the update that ends the defence the
    // guard is still showing, so the armour lasts until the next one.
    if (rgn_InAnim(cr, row, EXTRA1))
        cr->flagsA |= ofa_ARMOUR;
    else
        cr->flagsA &= ~ofa_ARMOUR;
    if (rgn_IsMovingState(c.aiState)) {
        rgn_SetAnim(cr, row, MOVE);
        a->prevState = ais_CHASE;
        ai_SteerToTarget(cr);
        if (rgn_HeroDistance(cr) >= 3072) {
            SetRate(cr, 32);
            // Each skeleton's own random number slows it by a different amount, which keeps a
            // group from moving in step.
            cr->speed = (i16)(Walk(row) - c.rand / 4 + 32);
        } else {
            cr->speed = 0;
            SetRate(cr, 0);
            // Within 3072 it starts the attack itself, without waiting for ai_Think to choose it.
            c.aiState = ais_ATTACK;
            c.thinkTimer = (i16)row->rule->thinkTime;
        }
        ai_UpdateAttackToken(cr, 0);
        ai_AvoidWaterRepath(cr, 3686);
    } else if (c.aiState == ais_ATTACK) {
        SetRate(cr, 64);
        if (a->prevState != ais_ATTACK) {
            StartAttack(cr, row);
            // The first attack update runs at 128; the following ones fall back to the 64 set
            // above.
            SetRate(cr, 128);
            return;
        }
        if (FrameOf(cr) == 2 && !a->struck) {
            a->struck = 1;
            if (GameObject* box = crt_SpawnHitBox(cr)) box->attack = rul_FindAttack("W_SKELETON2");
        }
        if (rgn_InAnim(cr, row, MOVE)) ToChase(cr, row);
    }
}

// --- bats and baby spiders -------------------------------------------------------------------

void hiv_UpdateCritter(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    HiveCreatureArea* a = hiv_Creature(cr);
    CreatureArea& c = a->creature;
    if (c.thinkTimer < 1 && !cr->sound) rgn_Sound3D(row->walkSound, 4096, cr, &cr->sound);
    if (c.thinkTimer > 0) {
        c.thinkTimer = CountDown(c.thinkTimer);
    } else {
        // The random part spreads the replanning of several critters over different frames.
        c.thinkTimer = (i16)(row->rule->thinkTime + mth_RandBelow(32));
        a->struck = 0;
        if (rgn_HeroDistance(cr) >= 6144) {
            c.aiState = ais_ROAM;
            ai_PlanWander(cr);
        } else {
            c.aiState = ais_FLEE;
            ai_PlanFlee(cr);
        }
        ai_AvoidWater(cr, 409);
    }
    rgn_SetAnim(cr, row, MOVE);
    // The target is taken at the critter's own height, so only the horizontal distance decides
    // whether it has arrived.
    const i32 flat[3] = { c.target[0], cr->pos[1], c.target[2] };
    if (obj_GetDistance(cr->pos, flat) < 6144) c.pathState = aps_NEXT;
    if (!(cr->flagsA & ofa_GRAVITY)) rgn_EaseHeight(cr, (i64)cr->ground + 2048, 128);
    const int toTarget = ai_GetTargetHeading(cr->pos, c.target);
    obj_TurnTowards(cr, toTarget, 128);
    if (cr->flagsA & ofa_BLOCKED) {
        if (c.pathState != aps_NEXT) {
            c.pathState = aps_NEAREST;
            if (gHeroObject && !ai_IsPathClear(gHeroObject->pos, cr->pos, c.creatureFlags & 0x4, 2048)) {
                c.pathNode = (i16)((cr->flagsA & ofa_GRAVITY) ? ai_FindNearestGroundWaypoint(cr->pos, c.target)
                                                              : ai_FindNearestWaypoint3D(cr->pos, c.target));
                c.pathState = aps_NODE;
                c.aiState = ais_ROAM;
            } else {
                c.aiState = ais_CHASE;
            }
        }
        i32 p[3], ground;
        rgn_Ahead(cr, cr->speed, p);
        ai_GetSurfaceHeight(p, &ground);
        // When blocked on foot and not falling, a step of 205 or more in the ground ahead, up or
        // down, makes it flee.
        if (cr->fallSpeed == 0 && (cr->flagsA & ofa_GRAVITY) && mth_Abs64((i64)ground - cr->pos[1]) >= 205)
            c.aiState = ais_FLEE;
    }
    // Also catches the chase set a few lines above for a blocked critter, so the state left behind
    // is a flight.
    if (c.aiState == ais_CHASE || c.aiState == ais_ATTACK) c.aiState = ais_FLEE;
    const int err = ai_WrapAngle((int)(cr->yaw & 4095) - toTarget);
    // Full speed needs a heading within 512, an eighth of a turn, of the target; otherwise half
    // speed gives it time to turn. It gains speed by 8 and loses it by 32, so it brakes faster
    // than it starts.
    const i32 wanted = err >= -512 && err <= 512 ? Walk(row) : Walk(row) / 2;
    if (cr->speed < wanted)
        cr->speed = mth_ClampS16(cr->speed + frm_Scale(8));
    else
        cr->speed = mth_ClampS16(cr->speed - frm_Scale(32));
    if (cr->speed < 0) cr->speed = 0;
    // The animation keeps pace with the movement: speed 80 gives a rate of 26, and standing still
    // leaves 16.
    SetRate(cr, (i16)(cr->speed / 8 + 16));
}

// --- glowworms -----------------------------------------------------------------------------

void hiv_PrepareGlowworm() { gGlowwormSet = anm_FindSet("GLOWWORM"); }

GameObject* hiv_CreateGlowworm(int, const i32 pos[3], const char*, int, const char*)
{
    GameObject* gw = obj_Create(okd_SPRITE);
    if (!gw) return nullptr;
    for (int k = 0; k < 3; k++) gw->pos[k] = gw->prevPos[k] = pos[k];
    gw->typeMask = otm_AMBIENT;
    gw->flagsA |= ofa_GRAVITY | ofa_CONTACTS | ofa_SHADOW;
    gw->flagsB |= ofb_REFLECT | 0x8;
    gw->contactMask = 0x1001;
    gw->radius = gw->height = 614;
    gw->yaw = (u16)(mth_Rand() & 4095);
    gw->fade = 1024;
    gw->visual.sprite.anim.set = (i8)gGlowwormSet;
    // Without a set there is nothing to search for the animation, so 0 is used.
    gw->visual.sprite.anim.anim = gGlowwormSet >= 0 ? (i8)anm_FindAnim(gGlowwormSet, "WALK") : 0;
    gw->behave = hiv_UpdateGlowworm;
    gw->draw = hiv_DrawGlowworm;
    GlowwormArea* g = hiv_Glowworm(gw);
    // Without a free light it still crawls, dark.
    g->light = lgt_Create(gw->pos, 4096, 2048, 4096, 0);
    if (g->light) {
        lgt_SetFlicker(g->light, (u16)(64 + mth_RandBelow(128)), 1024);
        lgt_SetColor(g->light, 80, 255, 80, 112, 160, 32);
        // The same light is kept twice: in the glowworm's own area for moving and dimming it, and
        // on the object together with its light flag.
        gw->light = g->light;
        gw->flagsA |= ofa_LIGHT;
    }
    for (int k = 0; k < 3; k++) g->home[k] = pos[k];
    g->homeRadius = 4096;
    g->turnTimer = 0;
    g->newTurn = 0;
    g->wantedHeading = gw->yaw;
    return gw;
}

// Crawls in bursts tied to its animation, still below frame 4 and moving from there on, and stays
// loosely around its home. A touch kills it.
void hiv_UpdateGlowworm(GameObject* gw)
{
    GlowwormArea* g = hiv_Glowworm(gw);
    if (gw->flagsA & ofa_TOUCHING) {
        gw->flagsA = (gw->flagsA & ~ofa_CONTACTS) | ofa_DEAD;
        // With no behaviour left this routine is not run again for it; the fading light is then
        // handled by hiv_DrawGlowworm.
        gw->behave = nullptr;
        gw->life = LIFE_ENDLESS;
        gw->speed = 0;
        gw->stepTimer = 0;
        return;
    }
    if (gw->visual.sprite.anim.frame < 4) {
        gw->speed = 0;
        // Each rest allows one new heading, which the next crawl uses up when its turn timer runs
        // out.
        g->newTurn = 1;
    } else {
        gw->speed = 32;
        g->turnTimer = CountDown(g->turnTimer);
        if (g->turnTimer < 1) {
            g->turnTimer = (i16)RandIn(32, 543);
            const i32 home[3] = { g->home[0], gw->pos[1], g->home[2] };
            // Distance from home as a share of the home radius, 4096 being the edge and the cap.
            // The divisor falls back to 1 so that a zero radius cannot divide by zero.
            i64 f = (i64)obj_GetDistance(gw->pos, home) * 4096 / (g->homeRadius ? g->homeRadius : 1);
            if (f > 4096) f = 4096;
            if (g->newTurn) {
                g->newTurn = 0;
                // The further out, the likelier it heads home: about one chance in eight at half
                // the radius, one in four at the edge or beyond. Otherwise the heading drifts by
                // at most 256.
                if (mth_RandBelow(16384) <= f)
                    g->wantedHeading = (u16)ai_GetHeading(gw->pos, home);
                else
                    g->wantedHeading = (u16)((g->wantedHeading + RandIn(-256, 255)) & 4095);
            }
        }
    }
    obj_TurnTowards(gw, g->wantedHeading, 16);
    if (g->light) lgt_SetPosition(g->light, gw->pos);
}

void hiv_DrawGlowworm(GameObject* gw)
{
    GlowwormArea* g = hiv_Glowworm(gw);
    // A fade of 1024 is the full light of 4096.
    if ((gw->flagsA & ofa_DEAD) && g->light) lgt_SetIntensity(g->light, gw->fade * 4);
}

// --- spider emitters -----------------------------------------------------------------------

// A spider from the emitter, facing as it faces; none when the pool refuses it.
static void ReleaseSpider(GameObject* em, const CreatureType* row)
{
    // The emitter's row names in its model field the creature to create.
    GameObject* s = crt_CreateUntracked(row->model, em->pos, nullptr);
    if (!s) return;
    s->yaw = em->yaw;
    // The walking speed comes from the new spider's own row and not from the emitter's, and is
    // skipped when that row or its rule is absent.
    const CreatureType* srow = s->area.creature.creatureType;
    if (srow && srow->rule) s->speed = (i16)srow->rule->walkSpeed;
    s->blinkTimer = 480;
    s->area.creature.aiState = ais_ROAM;
    // The long think time keeps the newcomer roaming for a while before the AI reconsiders.
    s->area.creature.thinkTimer = 960;
}

// Releases a spider when its wait is over, fewer than four were counted in group 0 and it has let
// out fewer than seven. The release is tied to keyframe 4 of the attack animation, which is
// requested first and may take several updates to get there.
void hiv_UpdateEmitter(GameObject* em)
{
    const CreatureType* row = rgn_FrameRow(em);
    if (!row) return;
    HiveCreatureArea* a = hiv_Creature(em);
    ModelAnimState& an = em->visual.animated;
    if (a->touchTimer > 0) {
        a->touchTimer = CountDown(a->touchTimer);
    } else if (em->flagsA & ofa_TOUCHING) {
        // A touch ends the wait at once; the touch timer then keeps further contact from doing so
        // again for 2400 ticks.
        a->emitThink = 0;
        a->touchTimer = 2400;
    }
    if (a->emitThink < 1 && gCreatureCountsLast[0] < 4 && a->released < 7) {
        an.requestedAnim = row->anims[ATTACK];
        an.animSpeed = 32;
        if (an.playingAnim == row->anims[ATTACK] && an.keyframe == 4) {
            ReleaseSpider(em, row);
            // Restarting the wait also closes the condition above, so one pass over keyframe 4
            // lets out one spider.
            a->emitThink = (i16)row->rule->thinkTime;
            a->released++;
        }
    } else {
        a->emitThink = CountDown(a->emitThink);
        if (an.playingAnim == row->anims[STAND]) {
            an.requestedAnim = row->anims[MOVE];
            an.animSpeed = 4;
        }
    }
    // Marks an emitter that has been updated at least once; hiv_EmitterDeath releases its last
    // spider and the blood only then.
    a->struck = 1;
}

// Replaces the emitter by its remains: perhaps one last spider, two baby spiders that live for
// different times, and a dead model at the same place and yaw.
void hiv_EmitterDeath(GameObject* em)
{
    const CreatureType* row = rgn_FrameRow(em);
    if (!row) return;
    HiveCreatureArea* a = hiv_Creature(em);
    em->visual.animated.requestedAnim = row->anims[HIT];
    em->visual.animated.animSpeed = 16;
    if (a->struck) ReleaseSpider(em, row);
    a->emitThink = (i16)row->rule->thinkTime;
    const u16 lives[2] = { 3840, 4320 };
    for (int i = 0; i < 2; i++) {
        GameObject* b = crt_CreateUntracked("H_BABYSPIDER", em->pos, nullptr);
        if (!b) continue;
        if (i == 0)
            b->speed = 0;
        else
            b->area.creature.thinkTimer = 960;
        b->life = lives[i];
        b->flagsA |= ofa_BLINKEND;
    }
    em->flagsA |= ofa_REMOVED;
    // The removal hook is cleared, so flagging the emitter here cannot trigger it afterwards.
    em->onRemove = nullptr;
    GameObject* m = obj_Create(okd_RIGID);
    if (!m) return;
    for (int k = 0; k < 3; k++) m->pos[k] = m->prevPos[k] = em->pos[k];
    m->yaw = em->yaw;
    m->visual.rigid.model = (i16)ren_FindModel("EMITTER_DIE");
    if (!a->struck) return;
    // Eight sprays, 512 apart, go round the full circle of 4096.
    for (int h = 0; h < 4096; h += 512) fx_CreateBlood(m->pos, (u16)h, 5000 + mth_RandBelow(8192), 160, 8, 0);
}
