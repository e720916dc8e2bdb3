// regions/canyon/creatures.cpp — the canyon's ground fighters: scorpions, sand worms, lizard warriors,
// the dynamite kobold, skeletons, ants, mollusks and the stone monster, with their sticks, missiles,
// spit rings and crystals.
#include <cstring>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/canyon/canyon.h"
#include "regions/common/frame.h"
#include "regions/common/region.h"
#include "render/anim.h"
#include "render/screenfx.h"
#include "render/vfx.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"

// Runs the canyon's creatures frame by frame, along with the shots and spells they launch. A
// creature's update fetches its type row, gives up without one, lets the AI choose aiState, and
// then walks or attacks by that state. prevState tells the first attack frame from later ones, and
// attackPhase, reset at that frame, keeps most strikes to one per swing, timed by the animation
// frame. Shots, hit boxes and spells are objects of their own, steered by behave and onRemove
// hooks. The bomber and the mage hold theirs as companion plus serial, because an object can
// vanish between frames.
static_assert(sizeof(CanyonCreatureArea) <= sizeof(ObjectClassArea::raw));

// Views the object's class area as the canyon's larger record. The code reaches the same creature
// fields both through this record and through cr->area.creature, so the creature part has to stay
// at the very start of CanyonCreatureArea.
CanyonCreatureArea* cny_Creature(GameObject* cr) { return reinterpret_cast<CanyonCreatureArea*>(&cr->area); }



// Speeds up towards a limit, never beyond it.
static i16 Accelerate(i16 speed, i32 step, i32 limit)
{
    // The limit acts as a cap at once, not as a goal to slow down to: a speed already above it is
    // cut to it in the same frame.
    i32 s = speed + frm_Scale(step);
    return (i16)(s > limit ? limit : s);
}

// Group courage: the clamp form counts every companion of the last frame but the creature itself.
void cny_CountGroup(GameObject* cr, int group, bool byteForm)
{
    // Counts the creature into this frame's tally but reads last frame's, since this frame's total
    // is not complete until every member has been updated. The -1 takes the creature itself out.
    CreatureArea& c = cr->area.creature;
    const CreatureRule* rule = c.creatureType ? c.creatureType->rule : nullptr;
    if (group < 0 || group >= CREATURE_COUNTERS || !rule) return;
    gCreatureCounts[group]++;
    i32 v = (i32)rule->groupCourage * (gCreatureCountsLast[group] - 1);
    if (byteForm) {
        // The byte form wraps instead of clamping, and turns 0 into 1. With groupCourage 100 and
        // four counted last frame, the product 300 becomes 44 here but 255 in the clamp form; a
        // lone creature gets 1 here and 0 there.
        u8 b = (u8)((gCreatureCountsLast[group] - 1) * rule->groupCourage);
        c.groupCourage = b ? b : 1;
    } else {
        c.groupCourage = (u8)(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

// The row's WALK sound on a think frame while chasing, bound so that one plays at a time.
static void WalkSound(GameObject* cr, const CreatureType* row, bool chanceTest, bool anyState)
{
    const CreatureArea& c = cr->area.creature;
    // The handle in cr->sound is filled by the rgn_Sound3D call below, so a sound still bound
    // there blocks the next one.
    if (c.thinkTimer < row->rule->thinkTime || cr->sound) return;
    if (!anyState && c.aiState != ais_CHASE) return;
    // The random number is drawn after the cheaper tests, and just for callers that ask for the
    // chance test.
    if (chanceTest && mth_Rand() >= 10000) return;
    rgn_Sound3D(row->walkSound, 4096, cr, &cr->sound);
}

// The low walk noise of the heavy creatures, whenever the think timer has run out.
static void LowWalkSound(GameObject* cr, const CreatureType* row)
{
    // Uses the other end of the timer from WalkSound: below 1, not at or above thinkTime. It also
    // has no state test of its own, so its callers place it where the creature moves.
    if (cr->area.creature.thinkTimer < 1 && !cr->sound) rgn_Sound3D(row->walkSound, 2048, cr, &cr->sound);
}

// The walk animation, and the state it was set in, so a later frame sees what changed.
static void WalkPose(GameObject* cr, const CreatureType* row)
{
    // Animation slot 1 is the walk and slot 2 the attack. Recording the state here is what lets
    // the attack branch see prevState differ from ais_ATTACK and start a new swing; without it a
    // second attack would skip StartAttack.
    rgn_SetAnim(cr, row, 1);
    cny_Creature(cr)->prevState = cny_Creature(cr)->creature.aiState;
}

// The current animation frame, which the attacks use as their clock for striking or firing.
static u8 EventOf(GameObject* cr) { return (u8)cr->visual.sprite.anim.frame; }

// The first attack frame: face the target, stop, swing, sound.
static void StartAttack(GameObject* cr, const CreatureType* row, bool face, bool sound)
{
    // Setting prevState makes this run once per attack, and clearing attackPhase arms the one
    // strike or shot. Callers that want another phase or animation speed must set it after this
    // call.
    CanyonCreatureArea* a = cny_Creature(cr);
    // Headings count 4096 to a full turn, hence the mask. The creature faces its stored target
    // point, which need not be where the hero stands now.
    if (face) cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, a->creature.target) & 4095);
    cr->speed = 0;
    rgn_SetAnim(cr, row, 2);
    a->prevState = ais_ATTACK;
    a->attackPhase = 0;
    // Played without a handle, so the attack sound does not occupy cr->sound and hold back the
    // walk sound.
    if (sound) rgn_Sound3D(row->attackSound, 4096, cr, nullptr);
}

// After the swing: back to the chase at the walk speed.
static bool EndAttack(GameObject* cr, const CreatureType* row)
{
    // The swing counts as over once the attack animation is no longer the current one. Returns
    // true in the frame that hands the creature back to the chase; prevState stays ais_ATTACK
    // until the next WalkPose.
    if (rgn_InAnim(cr, row, 2)) return false;
    cr->area.creature.aiState = ais_CHASE;
    cr->speed = (i16)row->rule->walkSpeed;
    return true;
}

static GameObject* HitBox(GameObject* cr, const char* attack)
{
    // Returns null when no box could be made, in which case the swing simply does no harm.
    GameObject* box = crt_SpawnHitBox(cr);
    if (box) box->attack = rul_FindAttack(attack);
    return box;
}

// Ant, mollusk, stone monster and drone: a finished node wait sends the planner back to the first node.
void cny_RenewPath(GameObject* cr)
{
    // Has to run before the thinking of the same frame, so that the planner already sees
    // aps_FIRST.
    CreatureArea& c = cr->area.creature;
    if (c.chaseTimer > 0 && c.pathState == aps_NODE) c.pathState = aps_FIRST;
}

static bool ThinksUnlessAttacking(GameObject* cr, bool alsoSeven)
{
    // Skipping ai_Think during an attack keeps the AI from changing the state in mid-swing; the
    // attack code itself leads back to ais_CHASE. With alsoSeven, state 7 is left alone in the
    // same way.
    u8 s = cr->area.creature.aiState;
    if (s == ais_ATTACK || (alsoSeven && s == 7)) return false;
    ai_Think(cr);
    return true;
}

// Unlike most of the ground fighters here, the scorpion also thinks while attacking. It strikes on
// the first attack frame instead of waiting for a later animation frame.
void cny_UpdateScorpion(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    CanyonCreatureArea* a = cny_Creature(cr);
    CreatureArea& c = a->creature;
    cny_CountGroup(cr, 0, false);
    ai_Think(cr);
    WalkSound(cr, row, false, false);
    if (rgn_IsMovingState(c.aiState)) {
        WalkPose(cr, row);
        ai_SteerToTarget(cr);
        cr->visual.sprite.anim.speed = 64;
        i32 walk = row->rule->walkSpeed;
        // Fleeing builds up to twice the walk speed, while the other moving states take the walk
        // speed at once. With a walk speed of 100, flight climbs in steps to 200.
        cr->speed = c.aiState == ais_FLEE ? Accelerate(cr->speed, 32, 2 * walk) : (i16)walk;
        // Comes after the speed has been chosen, so that nearness to the hero wins in any moving
        // state, flight included. The zero animation speed freezes the walk pose.
        if (rgn_HeroDistance(cr) < 3072) cr->speed = cr->visual.sprite.anim.speed = 0;
        ai_AvoidWaterAndDrops(cr, 409);
        ai_UpdateAttackToken(cr, 0);
    } else if (c.aiState == ais_ATTACK) {
        if (a->prevState != ais_ATTACK) {
            StartAttack(cr, row, true, true);
            // Must follow StartAttack, which resets the phase to 0.
            a->attackPhase = 1;
            HitBox(cr, "W_SCORPION");
        }
        cr->visual.sprite.anim.speed = 64;
        EndAttack(cr, row);
    }
}

// Skeleton and kobold: stop near the hero, else a pace that varies with the creature's own byte.
static void StrideOrStop(GameObject* cr, const CreatureType* row, bool stop)
{
    if (stop) {
        cr->speed = cr->visual.sprite.anim.speed = 0;
        return;
    }
    cr->visual.sprite.anim.speed = 32;
    // The creature's random byte gives an offset from +32 down to -31, so a group does not march
    // in step: at walk speed 200, byte 0 gives 232 and byte 255 gives 169.
    cr->speed = (i16)(row->rule->walkSpeed - cr->area.creature.rand / 4 + 32);
}

// Walks until it is near the hero, then stands and keeps turning. The blow falls once the swing
// reaches frame 2, not at its start.
void cny_UpdateSkeleton(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    CanyonCreatureArea* a = cny_Creature(cr);
    CreatureArea& c = a->creature;
    cny_CountGroup(cr, 1, true);
    ThinksUnlessAttacking(cr, false);
    WalkSound(cr, row, false, false);
    if (c.aiState == ais_CHASE || c.aiState == ais_ROAM || c.aiState == ais_FLEE) {
        WalkPose(cr, row);
        ai_SteerToTarget(cr);
        StrideOrStop(cr, row, rgn_HeroDistance(cr) < 3072);
        ai_AvoidWater(cr, 3686);
    } else if (c.aiState == ais_ATTACK) {
        if (a->prevState != ais_ATTACK) {
            StartAttack(cr, row, true, true);
            // The first attack frame runs the animation at 128 and leaves before the strike test;
            // later frames continue at 64.
            cr->visual.sprite.anim.speed = 128;
            return;
        }
        cr->visual.sprite.anim.speed = 64;
        // Tests for frame 2 or later, so a slow game frame that jumps past frame 2 still strikes.
        // The phase keeps it to one hit box.
        if (EventOf(cr) >= 2 && a->attackPhase == 0) {
            a->attackPhase = 1;
            HitBox(cr, "W_CSKELETON");
        }
        EndAttack(cr, row);
    }
}

// Keeps steering while it stands near the hero, so it goes on turning towards its target. Its
// attack is started by hand, without facing the target and without an attack sound.
void cny_UpdateAnt(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    CanyonCreatureArea* a = cny_Creature(cr);
    CreatureArea& c = a->creature;
    cny_RenewPath(cr);
    ThinksUnlessAttacking(cr, true);
    if (rgn_IsMovingState(c.aiState)) {
        LowWalkSound(cr, row);
        WalkPose(cr, row);
        if (rgn_HeroDistance(cr) < 3072) {
            cr->speed = cr->visual.sprite.anim.speed = 0;
        } else {
            cr->visual.sprite.anim.speed = 64;
            cr->speed = (i16)row->rule->walkSpeed;
        }
        ai_SteerToTarget(cr);
        ai_AvoidWater(cr, 3686);
    } else if (c.aiState == ais_ATTACK) {
        if (a->prevState != ais_ATTACK) {
            cr->visual.sprite.anim.speed = 32;
            cr->speed = 0;
            rgn_SetAnim(cr, row, 2);
            a->prevState = ais_ATTACK;
            a->attackPhase = 0;
            return;
        }
        // Here the end of the attack is recognised by the walk animation being current again, not
        // by the attack animation having been left.
        if (rgn_InAnim(cr, row, 1)) {
            c.aiState = ais_CHASE;
            return;
        }
        // The bite is played a second time.
        if (EventOf(cr) == 3 && a->attackPhase == 0) {
            // The first time frame 3 is reached the animation is set back to frame 1, so frames 1,
            // 2, 3 run twice. attackPhase then stands at 1 and lets the second pass run out.
            cr->visual.sprite.anim.frame = 1;
            a->attackPhase++;
        }
        // Not tied to attackPhase, since the hit belongs to both passes: an update that finds
        // frame 2 makes a hit box.
        if (EventOf(cr) == 2) HitBox(cr, "W_ANT");
    }
}

constexpr u32 MOLLUSK_DROP_COLOUR = 0x05764974;

// Throws drops in 16 directions, 256 heading units apart, and returns how many were made. A drop
// that cannot be created leaves a gap and the ring goes on.
int cny_SpitRing(GameObject* cr)
{
    AttackRule* attack = rul_FindAttack("W_MOLLUSK");
    int made = 0;
    for (int h = 0; h < 4096; h += 256) {
        // The third argument varies at random from 5000 to 13191, so the drops do not fly as an
        // even circle.
        GameObject* drop = fx_CreateBlood(cr->pos, (u16)h, 5000 + (mth_Rand() & 8191), 160, 1, MOLLUSK_DROP_COLOUR);
        if (!drop) continue;
        made++;
        // Bit 0x100 is set for headings 256, 768, 1280 and so on, so every second drop carries the
        // attack; the other eight are just for show.
        if (!(h & 0x100)) continue;
        drop->attack = attack;
        drop->flagsA |= 0x1400;
        drop->typeMask = otm_HARMFUL;
        drop->radius = drop->height = 409;
    }
    return made;
}

// Stops near the hero while its animation runs on. Its walk sound depends on chance but not on the
// state, so it can also be heard during an attack.
void cny_UpdateMollusk(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    CanyonCreatureArea* a = cny_Creature(cr);
    CreatureArea& c = a->creature;
    cny_RenewPath(cr);
    ThinksUnlessAttacking(cr, true);
    WalkSound(cr, row, true, true);
    if (rgn_IsMovingState(c.aiState)) {
        WalkPose(cr, row);
        cr->speed = rgn_HeroDistance(cr) < 3072 ? 0 : (i16)row->rule->walkSpeed;
        cr->visual.sprite.anim.speed = 32;
        ai_SteerToTarget(cr);
        ai_AvoidWater(cr, 3686);
    } else if (c.aiState == ais_ATTACK) {
        if (a->prevState != ais_ATTACK) StartAttack(cr, row, true, true);
        // Turns to the hero on each attack update, which replaces the heading towards the stored
        // target that StartAttack gave.
        if (gHeroObject) cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, gHeroObject->pos) & 4095);
        cr->visual.sprite.anim.speed = 48;
        // The phase is needed because frame 1 can last for several game frames, each of which
        // would otherwise spit a new ring.
        if (EventOf(cr) == 1 && a->attackPhase == 0) {
            a->attackPhase = 1;
            cny_SpitRing(cr);
        }
        EndAttack(cr, row);
    }
}

// Flies on while the stick is neither blocked nor touching anything and is at least 256 above the
// ground; otherwise it explodes in this frame.
void cny_UpdateDynamite(GameObject* stick)
{
    if (!(stick->flagsA & (ofa_BLOCKED | ofa_TOUCHING)) && stick->pos[1] - stick->ground >= 256) return;
    // Removal is just marked here, so the stick's position can still be used for the effects and
    // the hit box below.
    stick->flagsA |= ofa_REMOVED;
    obj_SpawnExplosion(stick->pos, 2 + (mth_Rand() & 3), 2 + (mth_Rand() & 3));
    obj_CreateShockWave(stick->pos);
    rgn_Sound3D(snd_FindSound("EXPLO01"), 4096, stick, nullptr);
    // The harm is done by this separate box, as the stick itself carries no type bits. If the box
    // cannot be made, the explosion is seen and heard but hurts nobody.
    GameObject* box = crt_SpawnHitBox(stick);
    if (!box) return;
    // Centres the box on the stick and sets the previous position too, so that it starts without
    // any movement of its own.
    for (int k = 0; k < 3; k++) box->pos[k] = box->prevPos[k] = stick->pos[k];
    box->radius = box->height = 4096;
    box->attack = rul_FindAttack("W_DKOBOLD");
}

// Takes the general missile and reshapes it into a lobbed stick with gravity. Returns null if no
// missile could be fired.
GameObject* cny_ThrowDynamite(GameObject* cr, const CreatureType* row)
{
    GameObject* m = crt_FireMissileAtHero(cr, 2, 1638, 409);
    if (!m) return nullptr;
    const i32* target = cr->area.creature.target;
    m->visual.sprite.anim.set = (i8)anm_FindSet("DYNAMITEKOBOLD_MISSILE");
    m->visual.sprite.anim.anim = 0;
    m->flagsA |= ofa_GRAVITY;
    m->behave = cny_UpdateDynamite;
    m->gravity = 2048;
    // Without type bits the stick does no harm in flight; cny_UpdateDynamite deals the damage when
    // it goes off.
    m->typeMask = 0;
    m->pos[1] += 1024;
    // The previous position is raised along with the current one, so the lift of 1024 does not
    // count as movement.
    m->prevPos[1] = m->pos[1];
    m->visual.sprite.anim.speed = 48;
    i32 d = 0;
    if (gHeroObject) {
        const i32 v[3] = { gHeroObject->pos[0] - cr->pos[0], gHeroObject->pos[1] - cr->pos[1],
                           gHeroObject->pos[2] - cr->pos[2] };
        d = (i32)gm_Length3D(v);
    }
    // Forward speed grows with the distance to the hero, at 3/64 of it, while the upward throw
    // stays the same, so near and far throws land after a similar time. A distance of 6400 gives
    // 100 + 200 = 300.
    m->speed = (i16)(d / 64 + d / 32);
    // Negative fall speed means upwards.
    m->fallSpeed = -20480;
    // Aims at the point cny_UpdateDynamiteKobold stored when the swing began. The AI does not run
    // during the attack, so the point stays put and a hero who moves on can escape the throw,
    // though the distance above is measured to where he is now.
    m->yaw = (u16)(ai_GetTargetHeading(m->pos, target) & 4095);
    rgn_Sound3D(row->attackSound, 4096, cr, nullptr);
    return m;
}

void cny_UpdateDynamiteKobold(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    CanyonCreatureArea* a = cny_Creature(cr);
    CreatureArea& c = a->creature;
    cny_CountGroup(cr, 1, true);
    ThinksUnlessAttacking(cr, false);
    WalkSound(cr, row, true, false);
    if (rgn_IsMovingState(c.aiState)) {
        WalkPose(cr, row);
        ai_SteerToTarget(cr);
        // Only a chasing kobold stops near the hero; a roaming or fleeing one keeps walking.
        StrideOrStop(cr, row, c.aiState == ais_CHASE && rgn_HeroDistance(cr) < 3072);
        ai_AvoidWater(cr, 3686);
    } else if (c.aiState == ais_ATTACK) {
        if (a->prevState != ais_ATTACK) {
            // Without a hero the error is set to 4096, which fails the window below. That refusal
            // is what allows the hero to be read without a test further down.
            int e = gHeroObject ? ai_GetHeadingError(cr, gHeroObject) : 4096;
            // The window is shifted by 512, so errors from -1535 to 511 pass: -512 gives 0, while
            // 600 gives 1112 and is refused. The swing must also come straight from the chase, not
            // from roaming or fleeing.
            int off = e + 512 < 0 ? -(e + 512) : e + 512;
            if (off >= 1024 || a->prevState != ais_CHASE) {
                c.aiState = ais_CHASE;
                return;
            }
            StartAttack(cr, row, false, false);
            cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, gHeroObject->pos) & 4095);
            cr->visual.sprite.anim.speed = 20;
            // Freezes the hero's position as the aim for cny_ThrowDynamite, which is called some
            // frames later.
            for (int k = 0; k < 3; k++) c.target[k] = gHeroObject->pos[k];
            return;
        }
        if (EventOf(cr) == 1 && a->attackPhase == 0) {
            a->attackPhase = 1;
            cny_ThrowDynamite(cr, row);
        }
        EndAttack(cr, row);
    }
}

// Shared by both warriors, with the attack rule chosen by name. The creature's row is needed for
// the sound alone, so the missile flies without one.
GameObject* cny_FireLizardMissile(GameObject* cr, const char* attack)
{
    GameObject* m = crt_FireMissileAtHero(cr, 2, 0, 409);
    if (!m) return nullptr;
    m->attack = rul_FindAttack(attack);
    m->visual.sprite.anim.set = (i8)anm_FindSet("LIZZARDW_MISSILE");
    m->visual.sprite.anim.anim = 0;
    m->pos[1] += 2048;
    m->prevPos[1] = m->pos[1];
    m->visual.sprite.anim.speed = 64;
    // Takes the heading from the hero to the creature and adds half a turn, which points from the
    // creature to the hero. A heading of 3000 becomes 5048 and is masked to 952.
    if (gHeroObject) m->yaw = (u16)((ai_GetTargetHeading(gHeroObject->pos, cr->pos) + 2048) & 4095);
    m->height = 4096;
    // Reverses the vertical speed that the missile was launched with.
    m->fallSpeed = (i16)-m->fallSpeed;
    const CreatureType* row = cr->area.creature.creatureType;
    if (row) rgn_Sound3D(row->attackSound, 4096, cr, nullptr);
    return m;
}

// Both warriors: the shot at the first attack frame, given up when the hero stands too far aside.
static void WarriorAttack(GameObject* cr, const CreatureType* row, const char* attack)
{
    CanyonCreatureArea* a = cny_Creature(cr);
    CreatureArea& c = a->creature;
    // Wrapped to a signed angle, so the limit of 511 is just under 45 degrees to either side. It
    // is tested on every attack update, so a hero who steps aside also ends an attack whose shot
    // has already gone.
    int e = gHeroObject ? ai_WrapAngle(ai_GetHeadingError(cr, gHeroObject)) : 0;
    if (e > 511 || e < -511) {
        c.aiState = ais_CHASE;
        return;
    }
    if (a->prevState != ais_ATTACK) {
        StartAttack(cr, row, true, true);
        a->attackPhase = 1;
        cny_FireLizardMissile(cr, attack);
    }
    cr->visual.sprite.anim.speed = 48;
    // The speed stays at the 0 set by StartAttack; WarriorPace then builds it up again from a
    // standstill.
    if (rgn_InAnim(cr, row, 1)) c.aiState = ais_CHASE;
}

// Speeds to and from the target point: off between the two rings, on outside them.
static void WarriorPace(GameObject* cr, const CreatureType* row, bool slowDown)
{
    CreatureArea& c = cr->area.creature;
    i32 walk = row->rule->walkSpeed;
    if (!slowDown) {
        cr->speed = c.aiState == ais_FLEE ? Accelerate(cr->speed, 32, 2 * walk) : Accelerate(cr->speed, 16, walk);
        if (c.aiState != ais_FLEE && cr->speed > walk) cr->speed = (i16)walk;
        return;
    }
    // Brakes by steps and stops at zero, so the warrior never runs backwards.
    i32 s = cr->speed - frm_Scale(32);
    cr->speed = (i16)(s < 0 ? 0 : s);
    // Once it stands still, the think timer is marked as run out, so it does not sit through the
    // rest of its wait.
    if (cr->speed == 0) c.thinkTimer = -1;
}

// Keeps its distance and shoots instead of closing in. The speed is set several times in a row
// below and the later rules win, so their order matters.
void cny_UpdateLizardWarrior(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    CanyonCreatureArea* a = cny_Creature(cr);
    CreatureArea& c = a->creature;
    cr->state |= 0x0E;
    cny_CountGroup(cr, 0, false);
    ai_Think(cr);
    WalkSound(cr, row, false, false);
    if (rgn_IsMovingState(c.aiState)) {
        WalkPose(cr, row);
        cr->visual.sprite.anim.speed = 48;
        i32 d = obj_GetDistance(cr->pos, c.target);
        ai_SteerKeepDistance(cr, d, 4096);
        // Brakes between 6144 and 10240 from its target and speeds up outside that band: at 8000
        // it slows down, at 5000 or 12000 it moves off again.
        WarriorPace(cr, row, d > 6144 && d < 10240);
        if (c.aiState == ais_ROAM) cr->speed = (i16)(row->rule->walkSpeed / 2);
        // The legs follow the real speed, so 200 plays the walk at 50. This replaces the 48 set
        // above.
        cr->visual.sprite.anim.speed = (i16)(cr->speed / 4);
        // A strongly negative fall speed means it is rising in a jump; twice the walk speed then
        // carries it forward over the step.
        if (cr->fallSpeed < -2048) cr->speed = (i16)(2 * row->rule->walkSpeed);
        // Comes after all the paces above, so that this state bit stops the creature whatever they
        // chose.
        if (cr->state & 0x1) cr->speed = cr->visual.sprite.anim.speed = 0;
        ai_TryJumpStep(cr, 18432, 4096, 819);
        ai_UpdateAttackToken(cr, 0);
    } else if (c.aiState == ais_ATTACK) {
        WarriorAttack(cr, row, "W_LIZARDWAR");
    }
}

// The second warrior stops at drops, water and creature boundaries it sees 1024 ahead.
static void LookAhead(GameObject* cr)
{
    CreatureArea& c = cr->area.creature;
    const SinCos& sc = ang_SinCos(cr->yaw);
    // Sine and cosine are scaled so that 4096 is one, hence the shift by 12. Yaw 0 looks towards
    // negative z, which is why the cosine is subtracted.
    i32 at[3] = { cr->pos[0] + ((sc.sin * 1024) >> 12), cr->pos[1], cr->pos[2] - ((sc.cos * 1024) >> 12) };
    i32 ground = 0;
    i32 water = obj_GetGroundAndWater(at, &ground);
    // Ground ahead that rises by more than 409 sends the warrior roaming and halts its animation,
    // but its speed is left as it is.
    if (ground - cr->pos[1] > 409) {
        c.aiState = ais_ROAM;
        cr->visual.sprite.anim.speed = 0;
        return;
    }
    bool drop = cr->pos[1] - ground >= 410;
    bool wet = water != NO_WATER && water > ground;
    // A boundary counts just when stepping into it from outside, so a warrior already standing in
    // such a cell can still walk out.
    bool boundary = ai_GetCellFlags(at, CELL_BOUNDARY) && !ai_GetCellFlags(cr->pos, CELL_BOUNDARY);
    if (!drop && !wet && !boundary) return;
    c.aiState = ais_ROAM;
    cr->speed = cr->visual.sprite.anim.speed = 0;
    // Turns by 64 to a random side, but only with the think timer run out. WarriorPace puts it
    // there when the warrior has braked to a halt.
    if (c.thinkTimer < 0) cr->yaw = (u16)((cr->yaw + ((mth_Rand() & 1) ? 64 : -64)) & 4095);
}

// Moves like the first warrior but heads straight for its target, braking within 3072 of it.
// LookAhead comes after the pace and the jump, so that its stop has the last word over the speed.
void cny_UpdateLizardW2(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    CanyonCreatureArea* a = cny_Creature(cr);
    CreatureArea& c = a->creature;
    cr->height = 15360;
    cr->flagsA &= ~ofa_TERRAIN;
    cny_CountGroup(cr, 0, false);
    ai_Think(cr);
    WalkSound(cr, row, false, false);
    if (rgn_IsMovingState(c.aiState)) {
        WalkPose(cr, row);
        ai_SteerToTarget(cr);
        WarriorPace(cr, row, obj_GetDistance(cr->pos, c.target) <= 3072);
        if (c.aiState == ais_ROAM) cr->speed = (i16)(row->rule->walkSpeed / 2);
        cr->visual.sprite.anim.speed = (i16)(cr->speed / 4);
        ai_TryJumpLedge(cr, 16384, 3072);
        LookAhead(cr);
        ai_UpdateAttackToken(cr, 0);
    } else if (c.aiState == ais_ATTACK) {
        WarriorAttack(cr, row, "W_LIZARDWAR2");
    }
}

// Throws up to four rocks from the crystal's place in random directions. cny_FireCrystal hooks it
// to the missile's removal, so the crystal shatters whatever ended its flight.
void cny_BurstCrystal(GameObject* crystal)
{
    for (int i = 0; i < 4; i++) {
        GameObject* rock = crt_ThrowRock(crystal->pos, crystal->pos[1], mth_Rand() & 4095, mth_Rand() & 4095);
        if (!rock) continue;
        rock->flagsA |= ofa_TERRAIN;
        rock->flagsB |= 0x8;
        rock->typeMask |= otm_SPARE;
    }
}

void cny_ThrowRockBurst(GameObject* missile) { cny_BurstCrystal(missile); }

GameObject* cny_FireCrystal(GameObject* cr, const CreatureType* row)
{
    GameObject* m = crt_FireMissileAtHero(cr, 2, 0, 409);
    if (!m) return nullptr;
    m->visual.sprite.anim.set = (i8)anm_FindSet("CRYSTARON_MISSILE");
    m->visual.sprite.anim.anim = 0;
    m->onRemove = cny_BurstCrystal;
    rgn_Sound3D(row->attackSound, 6000, cr, nullptr);
    m->pos[1] += 2457;
    m->prevPos[1] = m->pos[1];
    // Drops the vertical part of the launch, so the crystal starts out level from its raised
    // position.
    m->fallSpeed = 0;
    m->radius = m->height = 1024;
    m->attack = rul_FindAttack("W_STONEMONSTER");
    return m;
}

// A heavy walker that shoots from afar and backs off from a hero who comes close.
void cny_UpdateStoneMonster(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    CanyonCreatureArea* a = cny_Creature(cr);
    CreatureArea& c = a->creature;
    cny_RenewPath(cr);
    ThinksUnlessAttacking(cr, true);
    if (rgn_IsMovingState(c.aiState)) {
        LowWalkSound(cr, row);
        WalkPose(cr, row);
        // Within 8192 of the hero the flight plan replaces whatever the AI chose, and it has to
        // come before the steering that follows it.
        if (rgn_HeroDistance(cr) < 8192) ai_PlanFlee(cr);
        ai_SteerToTarget(cr);
        // Animation speed for each of the four walk frames, which gives an uneven, lumbering step.
        // The test on ev keeps the lookup inside the table.
        static const i16 kPace[4] = { 24, 36, 24, 16 };
        u8 ev = EventOf(cr);
        if (ev < 4) cr->visual.sprite.anim.speed = kPace[ev];
        cr->speed = (i16)row->rule->walkSpeed;
        if (cr->state & 0x1) cr->visual.sprite.anim.speed = 0;
        ai_AvoidWaterAndDrops(cr, 3686);
        // Tried when the ground beneath it lies below the water surface, so the monster gets a
        // chance to leap out.
        if (cr->water != NO_WATER && cr->ground < cr->water) ai_TryJumpLedge(cr, 20480, 7168);
    } else if (c.aiState == ais_ATTACK) {
        if (a->prevState != ais_ATTACK) StartAttack(cr, row, true, true);
        cr->visual.sprite.anim.speed = 16;
        if (EventOf(cr) == 4 && a->attackPhase == 0) {
            a->attackPhase = 1;
            cny_FireCrystal(cr, row);
        }
        if (!rgn_InAnim(cr, row, 2)) {
            c.aiState = ais_CHASE;
            // Like EndAttack, except that the walk speed comes back only while state bit 0x1 is
            // clear.
            if (!(cr->state & 0x1)) cr->speed = (i16)row->rule->walkSpeed;
        }
    }
}

// Travels under the sand and rises to attack. Its radius and height switch with the state, which
// decides when it can be touched at all.
void cny_UpdateSandworm(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    CanyonCreatureArea* a = cny_Creature(cr);
    CreatureArea& c = a->creature;
    cr->flagsA &= ~ofa_SHADOW;
    cr->flagsB |= ofb_IMMOVABLE;
    ThinksUnlessAttacking(cr, false);
    WalkSound(cr, row, false, false);
    if (rgn_IsMovingState(c.aiState)) {
        WalkPose(cr, row);
        cr->speed = (i16)row->rule->walkSpeed;
        cr->visual.sprite.anim.speed = 32;
        ai_SteerToTarget(cr);
        // With no size it cannot be hit or touched while it moves; this also undoes the 1024 left
        // over from the last attack.
        cr->radius = cr->height = 0;
        ai_AvoidWaterAndDrops(cr, 204);
    } else if (c.aiState == ais_ATTACK) {
        if (a->prevState != ais_ATTACK) StartAttack(cr, row, false, true);
        cr->visual.sprite.anim.speed = 32;
        // Out of the sand it can be hit and hurts by contact.
        if (EventOf(cr) == 2) cr->radius = cr->height = 1024;
        if (EndAttack(cr, row)) a->attackPhase = 0;
    }
}

// Builds the second warrior by hand: finds its type row, sets up the object, then resolves
// animations and sounds by name. Returns null if the row, its class, the position, the rule or the
// object is missing.
GameObject* cny_CreateLizardW2(int, const i32 pos[3], const char* animName, int animIndex, const char* model)
{
    CreatureType* row = cny_GetCreatureTable();
    while (row->key && std::strcmp(row->key, "C_LIZARDW2") != 0) row++;
    // Without its rule the W2 has no size to read: it is not made.
    CreatureRule* rule = rul_FindCreature("C_LIZARDWAR2");
    // All of this is checked before obj_Create, so a refusal leaves no half-made object behind.
    if (!row->key || !row->cls || !pos || !rule) return nullptr;
    GameObject* obj = obj_Create(okd_SPRITE);
    if (!obj) return nullptr;
    // The row belongs to the shared creature table, so this rule, and the animation and sound
    // numbers filled in below, apply to all creatures of the row.
    row->rule = rule;
    obj->area.creature = CreatureArea{};
    CreatureArea& c = obj->area.creature;
    c.creatureType = row;
    c.courage = rule->courage;
    c.rand = (u8)(mth_Rand() & 255);
    // A cell is 2048 units wide, so position 5000 lies in cell 2.
    c.homeCell[0] = (u8)(pos[0] >> 11);
    c.homeCell[1] = (u8)(pos[2] >> 11);
    obj->hitPoints = 100;
    obj->attack = nullptr;
    obj->radius = obj->height = 819;
    // Widens just the radius; the height stays at 819.
    if (rule->byte23) obj->radius = 3072;
    obj->colour[0] = obj->colour[1] = obj->colour[2] = 64;
    obj->flagsA |= 0x7009;
    obj->flagsA = (obj->flagsA & ~ofa_SHADOW) | 0x64;
    obj->flagsB |= 0x18;
    obj->typeMask = otm_CREATURE;
    obj->contactMask = otm_CREATURE;
    obj->sound = nullptr;
    obj->pos[0] = pos[0];
    obj->pos[2] = pos[2];
    // The caller's height is ignored and the warrior is placed on the terrain. Ground and previous
    // position are taken from the result, so it starts neither falling nor moving.
    obj->pos[1] = obj_GetTerrainHeight(pos[0], pos[2], 0);
    obj->ground = obj->pos[1];
    for (int k = 0; k < 3; k++) obj->prevPos[k] = obj->pos[k];
    obj->speed = 0;
    obj->gravity = 2048;
    obj->fade = 1024;
    int set = anm_FindSet(model);
    obj->visual.sprite.anim.set = (i8)set;
    obj->visual.sprite.anim.anim = (i8)(animName ? anm_FindAnim(set, animName) : animIndex);
    obj->behave = row->behave;
    obj->onDeath = row->onDeath;
    // Slots for which the class names no animation keep the number they already have.
    for (int i = 0; i < 6; i++)
        if (row->cls->anims[i]) row->anims[i] = (i8)anm_FindAnim(set, row->cls->anims[i]);
    obj->bloodColour = row->bloodColour;
    char name[64];
    const char* kinds[4] = { "WALK", "ATTACK", "HIT", "DEAD" };
    i8* slots[4] = { &row->walkSound, &row->attackSound, &row->hitSound, &row->deadSound };
    for (int i = 0; i < 4; i++) {
        // Sound names are the model name plus a suffix, so a model FOO looks for FOO_WALK,
        // FOO_ATTACK, FOO_HIT and FOO_DEAD.
        std::snprintf(name, sizeof name, "%s_%s", model, kinds[i]);
        *slots[i] = (i8)snd_FindSound(name);
    }
    return obj;
}

// --- fliers and the limulus ---------------------------------------------------------------------

static void GlideTo(GameObject* cr, i32 target)
{
    // The step is the remaining height, limited to 128 either way before scaling: 1000 away moves
    // at the full 128, 50 away at 50, so the flier settles gently.
    i32 d = target - cr->pos[1];
    d = d < -128 ? -128 : d > 128 ? 128 : d;
    cr->pos[1] += frm_Scale(d);
}

// Runs about and flees on foot. A touch cuts its think timer short, and its cries come on think
// frames, by chance, in one of two versions.
void cny_UpdateLizardPilot(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    CanyonCreatureArea* a = cny_Creature(cr);
    CreatureArea& c = a->creature;
    cny_CountGroup(cr, 0, false);
    ai_Think(cr);
    if (cr->flagsA & ofa_TOUCHING) c.thinkTimer = -1;
    if (c.thinkTimer >= row->rule->thinkTime && !cr->sound) {
        i32 r = mth_Rand();
        if (r < 10000)
            rgn_Sound3D(snd_FindSound((r & 1) ? "LIZZARD_PILOT_FLEE" : "LIZZARD_PILOT_FLEE1"), 4096, cr, &cr->sound);
    }
    // Done before the moving test, so an attack state chosen this frame turns into ordinary
    // chasing without a lost frame.
    if (c.aiState == ais_ATTACK) c.aiState = ais_CHASE;   // it never fights
    if (!rgn_IsMovingState(c.aiState)) return;
    WalkPose(cr, row);
    cr->visual.sprite.anim.speed = 64;
    i32 walk = row->rule->walkSpeed;
    cr->speed = c.aiState == ais_FLEE ? Accelerate(cr->speed, 32, 2 * walk) : (i16)walk;
    ai_SteerToTarget(cr);
    ai_AvoidWater(cr, 409);
    ai_TryJumpLedge(cr, 20480, 3072);
    // Falling from the bomber, it picks its nearest node again once it lands.
    if (cr->fallSpeed > 0) c.pathState = aps_NEAREST;
}

void cny_UpdateDrone(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    CanyonCreatureArea* a = cny_Creature(cr);
    CreatureArea& c = a->creature;
    // Adds to the count directly, without cny_CountGroup, so no group courage is worked out for
    // the drone.
    gCreatureCounts[2]++;
    cny_RenewPath(cr);
    ThinksUnlessAttacking(cr, true);
    if (c.aiState == ais_ATTACK) c.aiState = ais_CHASE;   // it never fights
    if (!rgn_IsMovingState(c.aiState)) return;
    rgn_SetAnim(cr, row, 1);
    LowWalkSound(cr, row);
    a->attackPhase = 0;
    ai_SteerToTarget(cr);
    // A new drone first climbs, then levels with the hero. At unscaled steps of 16 the counter
    // passes 480 after 31 steps, a climb of 31 * 128 = 3968. The counter is not reset here, so the
    // climb happens once.
    if (a->counter < 481) {
        a->counter = (i16)(a->counter + frm_Scale(16));
        cr->pos[1] += frm_Scale(128);
    } else if (gHeroObject) {
        i32 d = gHeroObject->pos[1] - cr->pos[1];
        cr->pos[1] += frm_Scale(d > 128 ? 128 : d < -128 ? -128 : d);
    }
    cr->speed = (i16)row->rule->walkSpeed;
    cr->visual.sprite.anim.speed = 128;
}

// The limulus wanders by itself and turns away from a near hero; a block picks a turning side it keeps.
void cny_UpdateLimulus(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    CanyonCreatureArea* a = cny_Creature(cr);
    CreatureArea& c = a->creature;
    // The limulus does not call ai_Think, so it counts its think timer down itself.
    c.thinkTimer = (i16)(c.thinkTimer - frm_Scale(16));
    if (c.thinkTimer <= 0) {
        if (!cr->sound) rgn_Sound3D(row->walkSound, 4096, cr, &cr->sound);
        // Frees the turning side chosen after a block; until the timer runs out again that side is
        // kept.
        a->phase2 = 0;
        c.thinkTimer = (i16)(row->rule->thinkTime + (mth_Rand() & 31));
    }
    ai_PlanWander(cr);
    rgn_SetAnim(cr, row, 1);
    cr->visual.sprite.anim.speed = 64;
    // Hovers 2048 above the ground, unless gravity has hold of it.
    if (!(cr->flagsA & ofa_GRAVITY)) GlideTo(cr, cr->ground + 2048);
    cr->speed = (i16)row->rule->walkSpeed;
    if (rgn_HeroDistance(cr) > 6143) {
        ai_SteerToTarget(cr);
        return;
    }
    // Zero when it faces directly away from the hero. With yaw 3000 and the hero at heading 1000
    // this gives 4048, which wraps to -48; subtracting it leads to 3048, half a turn from the
    // hero.
    int turn = (int)cr->yaw - ai_GetTargetHeading(cr->pos, gHeroObject->pos) + 2048;
    // When blocked, it commits to the side it was already turning to. Without that it could swing
    // to and fro against the obstacle. The 256 set below outweighs the angle and is cut to 64 like
    // any other turn.
    if (a->phase2 == 0 && (cr->flagsA & ofa_BLOCKED)) a->phase2 = turn < 1 ? 2 : 1;
    if (a->phase2 == 1) turn = 256;
    if (a->phase2 == 2) turn = -256;
    turn = ai_WrapAngle(turn);
    turn = turn < -64 ? -64 : turn > 64 ? 64 : turn;
    cr->yaw = (u16)((cr->yaw - frm_Scale(turn)) & 4095);
}

// The bomber's bomb, while it is still the live object it made.
static GameObject* Bomb(CanyonCreatureArea* a)
{
    // A stored pointer may refer to a slot since emptied or given to another object; kind and
    // serial reveal that. A bomb marked for removal is also let go, so that the caller makes a new
    // one.
    GameObject* b = a->companion;
    if (b && (!b->kind || b->serial != a->companionSerial || (b->flagsA & ofa_REMOVED))) b = a->companion = nullptr;
    return b;
}

constexpr u8 BOMB_LANDED = 1;   // the bomb's mark: "BALL" played for this drop

// Carries a bomb below itself, drops it near the hero and fetches it back. attackPhase holds the
// cycle: 0 carrying, 1 bomb falling, 2 flying to it, 3 slowing down and sinking to pick it up.
void cny_UpdateLizardBomber(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    CanyonCreatureArea* a = cny_Creature(cr);
    CreatureArea& c = a->creature;
    ThinksUnlessAttacking(cr, false);
    if (cr->speed) WalkSound(cr, row, false, false);
    GameObject* bomb = Bomb(a);
    // A lost bomb is replaced and the cycle starts again at 0. If none can be made, the next
    // update tries again.
    if (!bomb) {
        bomb = obj_Create(okd_SPRITE);
        if (bomb) {
            int set = anm_FindSet("LIZZARD_MISSILE");
            bomb->visual.sprite.anim.set = (i8)set;
            bomb->visual.sprite.anim.anim = (i8)anm_FindAnim(set, "MISSILE");
            bomb->gravity = 1024;
            for (int k = 0; k < 3; k++) bomb->pos[k] = bomb->prevPos[k] = cr->pos[k];
            bomb->typeMask = otm_HARMFUL;
            bomb->attack = rul_FindAttack("W_LIZARDBOMB");
            a->companion = bomb;
            a->companionSerial = bomb->serial;
        }
        a->attackPhase = 0;
    } else {
        // The bomb has a hitting radius just while it has vertical speed, so it does no harm when
        // carried or lying still.
        bomb->radius = bomb->fallSpeed ? 1024 : 0;
        if (a->attackPhase == 0) {
            for (int k = 0; k < 3; k++) bomb->pos[k] = cr->pos[k];
            bomb->pos[1] = cr->pos[1] - 1024;
        }
    }
    if (rgn_IsMovingState(c.aiState)) {
        rgn_SetAnim(cr, row, 1);
        cr->visual.sprite.anim.speed = 64;
        a->prevState = c.aiState;
        const SinCos& sc = ang_SinCos(cr->yaw);
        const i32 ahead[3] = { cr->pos[0] + ((sc.sin * 2048) >> 12), cr->pos[1], cr->pos[2] - ((sc.cos * 2048) >> 12) };
        // Averages the ground below with that 2048 ahead, so the bomber starts to climb before it
        // reaches a slope: 1000 here and 3000 ahead give 2000, and it glides towards 10192.
        i32 avg = (cr->ground + obj_GetTerrainHeight(ahead[0], ahead[2], 1)) / 2;
        i32 y = cr->pos[1];
        bool heroHigher = gHeroObject && gHeroObject->pos[1] > y;
        if (avg - y <= 8192 && y - avg <= 8192 && !heroHigher) {
            GlideTo(cr, avg + 8192);
            if (cr->pos[1] != y) cr->visual.sprite.anim.speed = 128;
        } else if (gHeroObject && gHeroObject->fallSpeed == 0) {
            GlideTo(cr, gHeroObject->pos[1] + 8192);
        }
        i16 bob = a->counter;
        a->counter = (i16)(a->counter + frm_Scale(64));
        // Adds the difference between two sine values, not the sine itself, so the sway stays
        // within about 32 units and does not pile up over time.
        cr->pos[1] += ang_Sin((u16)a->counter) / 128 - ang_Sin((u16)bob) / 128;
        cr->speed = (i16)row->rule->walkSpeed;
        ai_SteerToTarget(cr);
        return;
    }
    if (c.aiState != ais_ATTACK) return;
    rgn_SetAnim(cr, row, 1);
    switch (a->attackPhase) {
    case 0: {
        if (!gHeroObject) return;
        for (int k = 0; k < 3; k++) c.target[k] = gHeroObject->pos[k];
        // Out of range or without a bomb there is nothing to drop, and it goes back to chasing.
        if (obj_FlatDistance(cr->pos, gHeroObject->pos) >= 4096 || !bomb) {
            c.aiState = ais_CHASE;
            return;
        }
        const SinCos& sc = ang_SinCos(cr->yaw);
        const i32 from[3] = { cr->pos[0] + ((sc.sin * 8192) >> 12), cr->ground, cr->pos[2] - ((sc.cos * 8192) >> 12) };
        const i32 to[3] = { cr->pos[0], cr->ground, cr->pos[2] };
        // Drops only when the strip of ground from 8192 ahead back to the spot below is clear.
        // Otherwise the phase stays 0 and the test is repeated on the next update.
        if (ai_IsPathClear(from, to, 0, 1024)) {
            a->timer = 480;
            a->attackPhase = 1;
            // Gravity releases the bomb, and phase 1 stops the update from pulling it back under
            // the bomber.
            bomb->flagsA |= ofa_GRAVITY;
            bomb->mark = 0;
            cr->speed = (i16)row->rule->walkSpeed;
        }
        break;
    }
    case 1:
        a->timer = (i16)(a->timer - frm_Scale(16));
        // Marked as landed only once the sound has actually started, so a busy sound handle just
        // delays it.
        if (bomb && bomb->pos[1] == bomb->ground && bomb->mark != BOMB_LANDED && !cr->sound) {
            rgn_Sound3D(snd_FindSound("BALL"), 4096, cr, &cr->sound);
            bomb->mark = BOMB_LANDED;
        }
        if (a->timer < 0) a->attackPhase = 2;
        break;
    case 2:
        if (!bomb) break;
        for (int k = 0; k < 3; k++) c.target[k] = bomb->pos[k];
        ai_SteerToTarget(cr);
        cr->speed = (i16)row->rule->walkSpeed;
        if (obj_FlatDistance(cr->pos, bomb->pos) <= 1024) a->attackPhase = 3;
        break;
    default: {
        i32 s = cr->speed - frm_Scale(16);
        cr->speed = (i16)(s < 0 ? 0 : s);
        if (cr->speed == 0) cr->visual.sprite.anim.speed = 128;
        // Sinks until it is no more than 1024 above the bomb. Then gravity is switched off and
        // phase 0 lets the next update hang the bomb below it again.
        if (bomb && cr->pos[1] - bomb->pos[1] > 1024) {
            cr->pos[1] -= frm_Scale(128);
            break;
        }
        c.aiState = ais_CHASE;
        c.thinkTimer = -1;
        a->attackPhase = 0;
        if (bomb) bomb->flagsA &= ~ofa_GRAVITY;
        break;
    }
    }
}

// With a bomb in hand the bomber is not removed here; the bomb is let fall with a limited life and
// the pilot bails out. Without one the bomber is removed at once.
void cny_OnBomberDeath(GameObject* cr)
{
    CanyonCreatureArea* a = cny_Creature(cr);
    GameObject* bomb = Bomb(a);
    if (!bomb) {
        cr->flagsA |= ofa_REMOVED;
        return;
    }
    bomb->life = 1920;
    bomb->flagsA |= ofa_GRAVITY | ofa_BLINKEND;
    // Remembers that the pilot has left, so a repeated call does not create a second one.
    if (a->phase2) return;
    a->phase2 = 1;
    GameObject* pilot = crt_CreateUntracked("C_LIZARDPILOT", cr->pos, "WALK");
    if (!pilot) return;
    // Throws the pilot upwards first; when he then falls, cny_UpdateLizardPilot makes him look for
    // his nearest node.
    pilot->fallSpeed = -8192;
    pilot->blinkTimer = 240;
    pilot->pos[1] = pilot->prevPos[1] = cr->pos[1];
    pilot->yaw = cr->yaw;
    pilot->area.creature.thinkTimer = -1;
}

// --- the beholder -------------------------------------------------------------------------------

// Fliers start an attack only facing the hero within the window, or when already attacking.
static bool MayStartAttack(GameObject* cr)
{
    // An attack under way passes without a test, so a hero moving aside does not break it off. A
    // new one must come from the chase, with a heading error from -1535 to 511.
    if (cny_Creature(cr)->prevState == ais_ATTACK) return true;
    if (!gHeroObject || cny_Creature(cr)->prevState != ais_CHASE) return false;
    int e = ai_GetHeadingError(cr, gHeroObject) + 512;
    return e > -1024 && e < 1024;
}

// Laid over the ray's class area, which cny_FireIceBeam clears first, so both values start at 0.
struct IceBeamArea {
    i32 size;   // 0..4095
    u32 wave;
};

void cny_UpdateIceBeam(GameObject* ray)
{
    IceBeamArea& b = *reinterpret_cast<IceBeamArea*>(&ray->area);
    // Grows while more than 360 of its life remains and shrinks after that. At unscaled steps of
    // 256 it takes 16 steps to reach full size.
    b.size += frm_Scale(ray->life > 360 ? 256 : -256);
    b.size = b.size < 0 ? 0 : b.size > 4095 ? 4095 : b.size;
    b.wave += (u32)frm_Scale(512);
    Sprite* cube = anm_FindSprite("ICECUBE");
    const SinCos& sc = ang_SinCos(ray->yaw);
    const i32 s = b.size;
    // The colour is tied to the size, so the beam fades in and out with it: the full 4095 gives
    // the three bytes 63, 127 and 79.
    const u32 colour = u32(s / 64) | u32(s / 32) << 8 | u32(5 * s / 256) << 16;
    for (int i = 0; i < 10; i++) {
        const i32 back = 512 * i;
        const i32 at[3] = { ray->pos[0] - ((sc.sin * back) >> 12), ray->pos[1], ray->pos[2] + ((sc.cos * back) >> 12) };
        // Each cube is 300 further along the wave than the one before. A cosine of 4096 gives 1536
        // by 1536, 0 gives a flat 1024, and -4096 gives 512 turned over, so the trail seems to
        // ripple and tumble.
        const i32 scale = ang_SinCos((int)((b.wave + 300 * i) & 4095)).cos;
        const u16 angles[3] = { ray->yaw, 1024, 0 };
        const i32 width = 1024 + scale / 8;
        if (cube)
            scrfx_DrawWorldQuad(at, angles, cube, 0, 0, (int)((i64)width * scale >> 12), width, colour, colour, 4, 0);
    }
    if (ray->flagsA & (ofa_BLOCKED | ofa_TOUCHING)) ray->flagsA |= ofa_REMOVED;
}

GameObject* cny_FireIceBeam(GameObject* cr)
{
    GameObject* ray = crt_SpawnHitBox(cr);
    if (!ray) return nullptr;
    ray->area.creature = CreatureArea{};
    ray->flagsA |= 0x5400;
    const SinCos& sc = ang_SinCos(cr->yaw);
    ray->pos[0] = cr->pos[0] + ((sc.sin * 4096) >> 12);
    ray->pos[1] = cr->pos[1];
    ray->pos[2] = cr->pos[2] - ((sc.cos * 4096) >> 12);
    for (int k = 0; k < 3; k++) ray->prevPos[k] = ray->pos[k];
    ray->yaw = cr->yaw;
    ray->contactMask = otm_HERO;   // it ends on the hero it touches
    // Takes twice the shooter's speed, so the shooter must be moving: cny_UpdateBeholder restores
    // the walk speed after StartAttack has set it to 0.
    ray->speed = (i16)(2 * cr->speed);
    ray->attack = rul_FindAttack("W_BEHOLDER");
    ray->behave = cny_UpdateIceBeam;
    ray->life = 2400;
    return ray;
}

void cny_UpdateBeholder(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    CanyonCreatureArea* a = cny_Creature(cr);
    CreatureArea& c = a->creature;
    ai_Think(cr);
    WalkSound(cr, row, false, false);
    if (rgn_IsMovingState(c.aiState)) {
        WalkPose(cr, row);
        const i32 g = cr->ground, y = cr->pos[1];
        bool heroHigher = gHeroObject && gHeroObject->pos[1] > y;
        // Hovers 2048 above the ground while it is near it and the hero is not higher; otherwise
        // it climbs or sinks to 2048 above the hero, waiting while he jumps or falls.
        if (g - y <= 2048 && y - g <= 2048 && !heroHigher)
            GlideTo(cr, g + 2048);
        else if (gHeroObject && gHeroObject->fallSpeed == 0)
            GlideTo(cr, gHeroObject->pos[1] + 2048);
        cr->speed = (i16)row->rule->walkSpeed;
        cr->visual.sprite.anim.speed = 32;
        ai_SteerToTarget(cr);
        return;
    }
    if (c.aiState != ais_ATTACK) return;
    if (!MayStartAttack(cr)) {
        c.aiState = ais_CHASE;
        return;
    }
    if (a->prevState != ais_ATTACK) {
        StartAttack(cr, row, true, true);
        cr->speed = (i16)row->rule->walkSpeed;
    }
    if (EventOf(cr) == 2 && a->attackPhase == 0) {
        a->attackPhase = 1;
        cny_FireIceBeam(cr);
    }
    EndAttack(cr, row);
}

// --- the lizard mage ----------------------------------------------------------------------------

struct MageSpellArea {
    u8 phase;   // 0 beam, 1 ring, 2 ending, 3 done
    u8 brightness;
    u16 timer;
    u16 ring;
    u16 spin;
    i32 target[3];
    GameObject* wave;
    u32 sparkClock;
};
// cny_CastSpell clears 48 bytes, so a larger record would start with leftover values in its last
// fields.
static_assert(sizeof(MageSpellArea) <= 48);

static MageSpellArea& Spell(GameObject* o) { return *reinterpret_cast<MageSpellArea*>(&o->area); }

void cny_OnMageWaveRemoved(GameObject* wave)
{
    GameObject* owner = wave->parent;
    // The parent may have gone or its slot may hold something else by now, so the owner is checked
    // to be a mage spell that still points at this very wave.
    if (owner && owner->kind && owner->behave == cny_UpdateMageSpell && Spell(owner).wave == wave)
        Spell(owner).wave = nullptr;
}

constexpr u32 SPARK_OWN_COLOUR = 0x20;   // the light mode that shows the sprite in its own colour

// A green spark rising from a random point of the ring, on the ground under the spell.
static void RingSpark(GameObject* spell, i32 ring)
{
    // If no object is free the spark is skipped, as it is for show only.
    GameObject* o = obj_Create(okd_SPRITE);
    if (!o) return;
    const SinCos& sc = ang_SinCos(mth_Rand() & 4095);
    o->pos[0] = o->prevPos[0] = spell->pos[0] + ((sc.sin * ring) >> 12);
    o->pos[1] = o->prevPos[1] = spell->ground;
    o->pos[2] = o->prevPos[2] = spell->pos[2] - ((sc.cos * ring) >> 12);
    o->flagsA = (o->flagsA & ~ofa_LIGHTMODE) | SPARK_OWN_COLOUR;
    o->colour[0] = 0, o->colour[1] = 255, o->colour[2] = 0;
    int set = anm_FindSet("EXPLOSIONS");
    o->visual.sprite.anim.set = (i8)set;
    o->visual.sprite.anim.anim = (i8)anm_FindAnim(set, "EXPLO");
    o->pitch = (u16)(mth_Rand() & 2047);
    o->roll = (u16)(mth_Rand() & 4095);
    o->speed = 64;
    o->fallSpeed = 128;
    o->scale[0] = o->scale[1] = o->scale[2] = 64;
}

// Draws a beam that grows from the target towards the casting place, then moves the spell to the
// target, where a harmful ring spreads and fades. The spell does not remove itself: it waits in
// phase 3 until the mage drops it.
void cny_UpdateMageSpell(GameObject* spell)
{
    MageSpellArea& s = Spell(spell);
    if (s.phase == 0) {
        // Divides the way from the target to the spell's place: timer 0 gives 15, so the beam
        // covers a fifteenth of it, and from 209 on it covers all of it. The lower limit of 1
        // prevents a division by zero.
        int k = (240 - (int)s.timer) / 16;
        if (k < 1) k = 1;
        const i32 from[3] = { s.target[0], s.target[1] + 2048, s.target[2] };
        const i32 to[3] = { s.target[0] + (spell->pos[0] - s.target[0]) / k,
                            s.target[1] + (spell->pos[1] - s.target[1]) / k + 2048,
                            s.target[2] + (spell->pos[2] - s.target[2]) / k };
        if (Sprite* sprite = anm_FindSprite("LIGHTNING_GREEN"))
            fx_DrawBeam(from, to, sprite, 409, (u32)mth_Rand(), 256, 512, (u32)mth_Rand(), 128, 256, 0, nullptr,
                        (u32)mth_Rand(), 64, 128);
        s.brightness = 255;
        s.timer = (u16)(s.timer + frm_Scale(10));
        if (s.timer > 240) {
            // The target is the hero's position when the spell was cast and is not updated, so he
            // has the time of the beam to leave the spot. The attack rule is set only now, so the
            // beam itself does no harm.
            for (int k2 = 0; k2 < 3; k2++) spell->pos[k2] = spell->prevPos[k2] = s.target[k2];
            spell->attack = rul_FindAttack("W_LIZARDMAGE");
            s.phase = 1;
            s.timer = 0;
        }
        return;
    }
    if (s.phase == 1) {
        spell->typeMask |= otm_HARMFUL;
        spell->radius = (u16)(2 * s.ring);
        spell->height = 4096;
        s.spin = (u16)(s.spin + frm_Scale(16));
        if (Sprite* sprite = anm_FindSprite("LIGHTNING_GREEN")) {
            const u16 angles[3] = { s.spin, 0, 0 };
            const u32 grey = s.brightness * 0x010101u;
            scrfx_DrawWorldQuad(spell->pos, angles, sprite, 0, 0, s.ring, 0, grey, grey, 4, 0);
        }
        // Made on the first ring frame, and tried again if it is missing. Its own behave is taken
        // away because the spell sets its place, size and brightness from here on.
        if (!s.wave) {
            if (GameObject* w = obj_CreateShockWave(spell->pos)) {
                w->life = 480;
                w->scale[0] = w->scale[1] = w->scale[2] = (u16)(s.ring * 384 / 2048);
                w->behave = nullptr;
                w->visual.rigid.envMap = anm_FindSprite("PLASMA_GREEN");
                w->onRemove = cny_OnMageWaveRemoved;
                w->parent = spell;
                s.wave = w;
            }
        } else {
            for (int k = 0; k < 3; k++) s.wave->pos[k] = spell->pos[k];
            s.wave->yaw = (u16)(-s.spin & 4095);
            s.wave->scale[0] = s.wave->scale[1] = s.wave->scale[2] = (u16)(s.ring * 384 / 2048);
            s.wave->colour[0] = s.wave->colour[1] = s.wave->colour[2] = s.brightness;
        }
        // Makes one spark per 24 ticks and keeps the rest, so the rate does not depend on the
        // frame rate: 50 ticks give two sparks and carry 2 over.
        for (s.sparkClock += (u32)frm_Ticks(); s.sparkClock >= 24; s.sparkClock -= 24) RingSpark(spell, s.ring);
        // The ring shoots out to 2048, in four unscaled steps of 512, then creeps outwards while
        // it fades.
        if (s.ring < 2048) {
            s.ring = (u16)(s.ring + frm_Scale(512));
            if (s.ring > 2048) s.ring = 2048;
        } else {
            s.ring = (u16)(s.ring + frm_Scale(32));
            // The test keeps the byte from wrapping below zero. At unscaled steps of 16, 255 falls
            // to 31 in 14 steps and to 0 in the next, which ends the phase.
            s.brightness = (u8)(s.brightness > 16 + frm_Scale(16) ? s.brightness - frm_Scale(16) : 0);
            if (s.brightness <= 16) {
                s.brightness = 0;
                s.phase = 2;
            }
        }
        return;
    }
    if (s.phase == 2) {
        // The wave's removal hook clears s.wave later, so the pointer is not touched here.
        if (s.wave) s.wave->flagsA |= ofa_REMOVED;
        s.phase = 3;
    }
}

static void DropSpell(CanyonCreatureArea* a)
{
    GameObject* spell = a->companion;
    // The serial shows whether the slot still holds this mage's own spell; a stranger there is
    // left alone. The wave is a separate object and has to be removed as well. The pointer is
    // cleared in any case, so a second call does nothing.
    if (spell && spell->kind && spell->serial == a->companionSerial) {
        if (Spell(spell).wave) Spell(spell).wave->flagsA |= ofa_REMOVED;
        spell->flagsA |= ofa_REMOVED;
    }
    a->companion = nullptr;
}

// Without this the spell and its wave would stay behind, since the mage is the one who removes
// them.
void cny_OnMageDeath(GameObject* cr) { DropSpell(cny_Creature(cr)); }

GameObject* cny_CastSpell(GameObject* cr)
{
    GameObject* spell = obj_Create(okd_EFFECT);
    if (!spell) return nullptr;
    for (int k = 0; k < 3; k++) spell->pos[k] = spell->prevPos[k] = cr->pos[k];
    spell->behave = cny_UpdateMageSpell;
    // Zero is also the starting state: phase 0 with the timer at 0.
    std::memset(&spell->area, 0, 48);
    spell->bloodColour = -1;
    if (gHeroObject)
        for (int k = 0; k < 3; k++) Spell(spell).target[k] = gHeroObject->pos[k];
    return spell;
}

// Keeps about 8192 from the hero and casts one spell per swing, holding its pose until the spell
// has ended.
void cny_UpdateLizardMage(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    CanyonCreatureArea* a = cny_Creature(cr);
    CreatureArea& c = a->creature;
    cny_CountGroup(cr, 0, false);
    ThinksUnlessAttacking(cr, false);
    if (cr->flagsA & ofa_TOUCHING) c.thinkTimer = -1;
    WalkSound(cr, row, false, false);
    if (rgn_IsMovingState(c.aiState)) {
        WalkPose(cr, row);
        cr->visual.sprite.anim.speed = 48;
        ai_SteerKeepDistance(cr, rgn_HeroDistance(cr), 8192);
        i32 walk = row->rule->walkSpeed;
        cr->speed = c.aiState == ais_FLEE ? Accelerate(cr->speed, 32, 2 * walk) : (i16)walk;
        // Once close to its target point it stops and marks the think timer as run out, so that it
        // does not wait there for the rest of its time.
        if (obj_GetDistance(cr->pos, c.target) <= 2048) {
            cr->speed = cr->visual.sprite.anim.speed = 0;
            c.thinkTimer = -1;
        }
        if (c.aiState == ais_ROAM) cr->speed = (i16)(walk / 2);
        ai_TryJumpLedge(cr, 16384, 6144);
        ai_AvoidWaterAndDrops(cr, 3072);
        return;
    }
    if (c.aiState != ais_ATTACK) return;
    if (!MayStartAttack(cr)) {
        c.aiState = ais_CHASE;
        return;
    }
    if (a->prevState != ais_ATTACK) {
        StartAttack(cr, row, true, false);
        cr->visual.sprite.anim.speed = 48;
    }
    if (EventOf(cr) == 1 && a->attackPhase == 0) {
        if (GameObject* spell = cny_CastSpell(cr)) {
            a->companion = spell;
            a->companionSerial = spell->serial;
        }
        // Slows the animation right down so that it lingers on frame 1 while the spell plays out.
        // The phase is advanced even if no spell could be made, so the cast is not repeated.
        cr->visual.sprite.anim.speed = 10;
        a->attackPhase = 1;
        rgn_Sound3D(row->attackSound, 4096, cr, nullptr);
    } else if (EventOf(cr) == 1 && a->attackPhase == 1 && a->companion && Spell(a->companion).phase == 3) {
        DropSpell(a);
        cr->visual.sprite.anim.speed = 16;
        a->attackPhase = 2;
    }
    // If the swing ends before the spell does, the spell is cut off here, so none is left over for
    // the next attack.
    if (EndAttack(cr, row)) DropSpell(a);
}
