// regions/forest/creatures.cpp — the fairy forest's fighters (kobolds, the gorgor, the swamp thing,
// the mantis, woodlice and darklings), its wildlife (bunnies, birds, jellyfish) and its piranhas.
#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/frame.h"
#include "regions/common/region.h"
#include "regions/forest/forest.h"
#include "render/anim.h"
#include "render/model.h"
#include "shell/levelblob.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/objeffect.h"

// Runs the forest creatures, one update function per kind and frame. The fighters let ai_Think
// choose a state and act on it: moving states set animation, speed and steering, while an attack
// has a first frame, a strike and a way back to another state. prevState tells the first attack
// frame from the later ones, and struck, where used, limits the strike to one; both are kept in
// the object's class area. Bunnies and birds plan without ai_Think, and the piranha changes
// behaviour by its mode in and out of the water.
static_assert(sizeof(ForestCreatureArea) <= sizeof(ObjectClassArea::raw));

// The functions below mix a->creature with cr->area.creature, so the CreatureArea has to stay at
// the start of ForestCreatureArea.
ForestCreatureArea* frs_Creature(GameObject* cr) { return reinterpret_cast<ForestCreatureArea*>(&cr->area); }

// The row slots of the creature animations.
constexpr int MOVE = 1, ATTACK = 2, HIT = 3, EXTRA1 = 4;

static int FrameOf(GameObject* cr) { return cr->visual.sprite.anim.frame; }
static void SetRate(GameObject* cr, i16 rate) { cr->visual.sprite.anim.speed = rate; }
static i16 Walk(const CreatureType* row) { return (i16)row->rule->walkSpeed; }

static i16 Accelerate(i16 speed, i32 step, i32 limit)
{
    // Summed in 32 bits and then capped, so the limit is never passed: 190 with a scaled step of
    // 32 and a limit of 200 gives 200.
    i32 s = speed + frm_Scale(step);
    return (i16)(s > limit ? limit : s);
}

// The row's walk sound once the think timer has run its interval, while chasing and silent.
static void WalkSound(GameObject* cr, const CreatureType* row, bool extra)
{
    const CreatureArea& c = cr->area.creature;
    // cr->sound is also the handle the new sound is bound to, so a sound still playing holds back
    // the next. The caller's own condition comes in as extra.
    if (c.thinkTimer < row->rule->thinkTime || cr->sound || c.aiState != ais_CHASE || !extra) return;
    rgn_Sound3D(row->walkSound, 4096, cr, &cr->sound);
}

static void TouchWakes(GameObject* cr)
{
    // A timer below zero asks for a new decision. Called before ai_Think it can count in the same
    // frame; PiranhaOnLand calls it afterwards, so there it waits for the next one.
    if (cr->flagsA & ofa_TOUCHING) cr->area.creature.thinkTimer = -1;
}

// The first attack frame of the common shape: face the target, stop, sound, swing.
static void StartAttack(GameObject* cr, const CreatureType* row)
{
    // Leaves the animation rate to the caller, which sets its own before or after this call.
    ForestCreatureArea* a = frs_Creature(cr);
    rgn_FaceTarget(cr);
    cr->speed = 0;
    rgn_Sound3D(row->attackSound, 4096, cr, nullptr);
    rgn_SetAnim(cr, row, ATTACK);
    a->struck = 0;
    // From here on prevState equals the state, so the caller's first-frame branch is not entered
    // again during this attack.
    a->prevState = ais_ATTACK;
}

// Once the move animation shows again: the chase at the walk speed.
static bool EndAttack(GameObject* cr, const CreatureType* row)
{
    // Only the move animation ends the attack; a hit animation does not, unlike in rgn_EndAttack.
    if (!rgn_InAnim(cr, row, MOVE)) return false;
    cr->area.creature.aiState = ais_CHASE;
    cr->speed = Walk(row);
    frs_Creature(cr)->struck = 0;
    return true;
}

static GameObject* HitBoxAhead(GameObject* cr, const char* attack, i32 ahead)
{
    GameObject* box = crt_SpawnHitBox(cr);
    if (!box) return nullptr;
    // With 0 the box stays where crt_SpawnHitBox put it.
    if (ahead) {
        rgn_Ahead(cr, ahead, box->pos);
        // The previous position moves along, so the shift ahead does not look like a movement of
        // the box.
        for (int k = 0; k < 3; k++) box->prevPos[k] = box->pos[k];
    }
    box->attack = rul_FindAttack(attack);
    return box;
}

// Group courage: the companions of the last frame times the rule's factor, 1..255.
void frs_CountGroup(GameObject* cr, int group)
{
    CreatureArea& c = cr->area.creature;
    const CreatureRule* rule = c.creatureType ? c.creatureType->rule : nullptr;
    if (group < 0 || group >= CREATURE_COUNTERS || !rule) return;
    gCreatureCounts[group]++;
    // A lone creature has a last count of 1, so the product is 0 and is raised to 1, where
    // rgn_CountGroup would store 0.
    i64 v = (i64)(gCreatureCountsLast[group] - 1) * rule->groupCourage;
    c.groupCourage = (u8)(v < 1 ? 1 : v > 255 ? 255 : v);
}

// Looks 2457 ahead for ground and water and stops the creature before water deeper than depth. It
// overrides speed and rate, so call it after both have been set for the frame.
void frs_AvoidDeepWater(GameObject* cr, int depth)
{
    CreatureArea& c = cr->area.creature;
    i32 p[3], ground;
    rgn_Ahead(cr, 2457, p);
    const i32 water = obj_GetGroundAndWater(p, &ground);
    // Ground ahead that lies more than 2048 above its feet is too high a step: it gives up its
    // present state and roams.
    if ((i64)cr->pos[1] < (i64)ground - 2048) c.aiState = ais_ROAM;
    // Only a change of water level is examined, so a creature wading in water of one level is not
    // held up by it.
    if (water != cr->water) {
        const bool boundary = ai_GetCellFlags(p, CELL_BOUNDARY) && !ai_GetCellFlags(cr->pos, CELL_BOUNDARY);
        // Example with depth 3686: over ground at 1000 it stops before a water level above 4686.
        // Entering a boundary cell from outside stops it as well, while one already inside may go
        // on.
        if ((i64)water > (i64)ground + depth || boundary) {
            cr->speed = 0;
            SetRate(cr, 0);
            // It turns by 64 to a random side, and only while its timer has run out, so it may
            // take several frames to find a free direction.
            if (c.thinkTimer < 0) cr->yaw = (u16)((cr->yaw + ((mth_Rand() & 1) ? 64 : -64)) & 4095);
        }
    }
    // Here its own position counts, not the point ahead: water more than depth above its feet
    // kills it.
    if ((i64)cr->water > (i64)cr->pos[1] + depth) {
        cr->speed = 0;
        SetRate(cr, 0);
        cr->flagsA |= ofa_DEAD;
    }
}

// --- fighters ------------------------------------------------------------------------------------

void frs_UpdateKobold(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    ForestCreatureArea* a = frs_Creature(cr);
    CreatureArea& c = a->creature;
    // No new decision during the swing, or the state could change before the hit is made.
    if (!rgn_InAnim(cr, row, ATTACK)) ai_Think(cr);
    WalkSound(cr, row, cr->speed != 0);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_SetAnim(cr, row, MOVE);
        a->prevState = c.aiState;
        if (c.aiState == ais_FLEE) {
            SetRate(cr, 64);
            cr->speed = (i16)(2 * Walk(row));
        } else if (rgn_HeroDistance(cr) < 4096) {
            SetRate(cr, 0);
            cr->speed = 0;
        } else {
            SetRate(cr, 48);
            cr->speed = Walk(row);
        }
        ai_SteerToTarget(cr);
        ai_UpdateAttackToken(cr, 0);
        // Must follow the speed and rate set above, which it may put back to 0.
        frs_AvoidDeepWater(cr, 3686);
        ai_TryJumpLedge(cr, 20480, 6144);
    } else if (c.aiState == ais_ATTACK) {
        if (a->prevState != ais_ATTACK) {
            StartAttack(cr, row);
            // StartAttack sets no rate, and the move branch may have left it at 0, which would
            // freeze the swing before its hit frame.
            SetRate(cr, 64);
            return;
        }
        // Frame 1 can show for several updates; struck lets only the first of them make a box.
        if (FrameOf(cr) == 1 && !a->struck) {
            a->struck = 1;
            HitBoxAhead(cr, "W_KOBOLD", 2457);
        }
        EndAttack(cr, row);
    }
}

void frs_UpdateGorgor(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    ForestCreatureArea* a = frs_Creature(cr);
    CreatureArea& c = a->creature;
    TouchWakes(cr);
    if (!rgn_InAnim(cr, row, ATTACK)) {
        ai_Think(cr);
        // The size is written again in each frame outside the attack animation, so a different
        // size does not last beyond the attack.
        cr->radius = 2048;
        cr->height = 4096;
    }
    WalkSound(cr, row, true);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_SetAnim(cr, row, MOVE);
        a->prevState = c.aiState;
        SetRate(cr, 32);
        if (c.aiState == ais_FLEE) {
            cr->speed = (i16)(2 * Walk(row));
        } else if (rgn_HeroDistance(cr) >= 4096) {
            cr->speed = Walk(row);
        } else {
            cr->speed = 0;
            SetRate(cr, 0);
        }
        ai_SteerToTarget(cr);
        ai_UpdateAttackToken(cr, 0);
        ai_AvoidWater(cr, 3686);
        ai_TryJumpLedge(cr, 20480, 6144);
    } else if (c.aiState == ais_ATTACK) {
        // Set ahead of the first-frame test, because StartAttack leaves the rate alone and the
        // move branch may have stopped it.
        SetRate(cr, 32);
        if (a->prevState != ais_ATTACK) {
            StartAttack(cr, row);
            return;
        }
        if (FrameOf(cr) == 1 && !a->struck) {
            // Set before the missile is made: if none is available, this attack goes without a
            // shot and is not tried again.
            a->struck = 1;
            GameObject* m = crt_FireMissileAtHero(cr, 1, 5939, 614);
            if (m) {
                m->visual.rigid.model = (i16)ren_FindModel("GORGOR_MISSILE");
                m->scale[0] = m->scale[1] = m->scale[2] = 196;
                m->attack = rul_FindAttack("W_GORGOR");
            }
        }
        EndAttack(cr, row);
    }
}

// Leaves a fleeing kobold in place of a gorgor whose hit points are used up. struck2 marks that
// this has been done, so repeated calls make no second one.
void frs_GorgorDeath(GameObject* cr)
{
    ForestCreatureArea* a = frs_Creature(cr);
    if (a->struck2 || cr->hitPoints >= 1) return;
    // Set before the creation, so a failed one is not repeated either.
    a->struck2 = 1;
    GameObject* k = crt_CreateUntracked("F_KOBOLD", cr->pos, "WALK");
    if (!k) return;
    k->blinkTimer = 240;
    // Negative fall speed is upwards: the kobold starts with a hop.
    k->fallSpeed = -8192;
    // Only x and z come from the gorgor; the height is a fixed one, and the previous height is set
    // with it so that no jump lies between the two.
    k->pos[1] = k->prevPos[1] = 5734;
    k->yaw = cr->yaw;
    // 1920 ticks are 4 seconds at 480 a second.
    k->area.creature.thinkTimer = 1920;
    k->area.creature.aiState = ais_FLEE;
    const CreatureType* row = k->area.creature.creatureType;
    if (row) k->visual.sprite.anim.set = (i8)anm_FindSet(row->model);
    k->visual.sprite.anim.anim = 0;
}

void frs_UpdateKobold2(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    ForestCreatureArea* a = frs_Creature(cr);
    CreatureArea& c = a->creature;
    TouchWakes(cr);
    if (!rgn_InAnim(cr, row, ATTACK)) ai_Think(cr);
    WalkSound(cr, row, cr->speed != 0);
    if (rgn_IsMovingState(c.aiState)) {
        a->prevState = c.aiState;
        // Its retreat is slow, at half the walk speed, and keeps whatever animation is showing.
        if (c.aiState == ais_FLEE) {
            SetRate(cr, 16);
            cr->speed = (i16)(Walk(row) / 2);
        } else {
            rgn_SetAnim(cr, row, MOVE);
            if (rgn_HeroDistance(cr) < 2458) {
                cr->speed = 0;
                SetRate(cr, 0);
                c.thinkTimer = 0;
            } else {
                SetRate(cr, 28);
                cr->speed = Walk(row);
            }
        }
        ai_SteerToTarget(cr);
        // It looks before it steps: a boundary or a drop turns it back.
        i32 p[3], ground;
        rgn_Ahead(cr, 409, p);
        obj_GetGroundAndWater(p, &ground);
        const bool boundary = ai_GetCellFlags(p, CELL_BOUNDARY) && !ai_GetCellFlags(cr->pos, CELL_BOUNDARY);
        if (boundary || (i64)ground < (i64)cr->pos[1] - 2048) {
            // It stands for the rest of this frame; the flee branch above moves it off in the next
            // one, unless ai_Think decides otherwise.
            c.aiState = ais_FLEE;
            cr->speed = 0;
            SetRate(cr, 0);
        }
        // Fall speed counts positive downwards, so besides deep water a fast fall kills it.
        if ((i64)cr->water > (i64)cr->pos[1] + 3686 || cr->fallSpeed >= 20481) {
            cr->speed = 0;
            cr->flagsA |= ofa_DEAD;
        }
    } else if (c.aiState == ais_ATTACK) {
        SetRate(cr, 48);
        // It follows the hero with its heading during the whole attack, where StartAttack alone
        // would turn it only once.
        if (gHeroObject) cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, gHeroObject->pos) & 4095);
        if (a->prevState != ais_ATTACK) {
            StartAttack(cr, row);
            return;
        }
        if (FrameOf(cr) == 1 && !a->struck) {
            a->struck = 1;
            GameObject* m = crt_FireMissileAtHero(cr, 2, 0, 409);
            if (m) {
                m->visual.sprite.anim.set = (i8)anm_FindSet("KOBOLD2_MISSILE");
                m->visual.sprite.anim.anim = 0;
                // The throw starts above the point where the missile was created; prevPos follows
                // so that the lift is not taken for movement.
                m->pos[1] += 2457;
                m->prevPos[1] = m->pos[1];
                m->flagsA |= ofa_ROLL;
                // Reverses the vertical speed and makes it half as large again: 200 becomes -300.
                // The sum is 64-bit and clamped, since 30000 would give -45000, which an i16
                // cannot hold.
                m->fallSpeed = mth_ClampS16(-((i64)m->fallSpeed + m->fallSpeed / 2));
                m->radius = m->height = 1024;
                m->spin = (i16)(mth_Rand() & 255);
                m->attack = rul_FindAttack("W_KOBOLD2");
                // The attack sound a second time, now at the throw and at a higher pitch than in
                // StartAttack.
                rgn_Sound3D(row->attackSound, 6000, cr, nullptr);
            }
        }
        EndAttack(cr, row);
    }
}

void frs_UpdateSwampThing(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    ForestCreatureArea* a = frs_Creature(cr);
    CreatureArea& c = a->creature;
    // Thinking stops for the whole attack state, not just its animation, so the attack branch
    // itself has to leave that state.
    if (c.aiState != ais_ATTACK) ai_Think(cr);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_SetAnim(cr, row, MOVE);
        // Any value but ais_ATTACK would do: it only has to make the next attack begin with its
        // first frame.
        a->prevState = ais_CHASE;
        ai_SteerToTarget(cr);
        ai_AvoidWater(cr, 2048);
        if (rgn_HeroDistance(cr) >= 1024) {
            SetRate(cr, 32);
            cr->speed = Walk(row);
            if (!cr->sound) rgn_Sound3D(row->walkSound, 4096, cr, &cr->sound);
        } else {
            cr->speed = 0;
            SetRate(cr, 0);
        }
    } else if (c.aiState == ais_ATTACK) {
        if (a->prevState != ais_ATTACK) {
            rgn_SetAnim(cr, row, ATTACK);
            SetRate(cr, 32);
            cr->speed = 0;
            a->struck = 0;
            a->prevState = ais_ATTACK;
            return;
        }
        if (FrameOf(cr) == 2 && !a->struck) {
            GameObject* m = crt_FireMissileAtHero(cr, 2, 1638, 409);
            if (m) {
                m->visual.sprite.anim.set = (i8)anm_FindSet("SWAMPTHING_MISSILE");
                m->visual.sprite.anim.anim = 0;
                m->attack = rul_FindAttack("W_SWAMPTHING");
                // The aim is replaced: the missile flies level along the creature's own heading.
                m->yaw = cr->yaw;
                m->fallSpeed = 0;
            }
            // Leaving the attack state is what keeps it to one missile, as struck stays 0 here.
            // Idle has no branch of its own, so the creature stands until ai_Think picks another
            // state.
            c.aiState = ais_IDLE;
            rgn_Sound3D(row->attackSound, 4096, cr, nullptr);
            return;
        }
        // Reached when another animation replaces the attack before frame 2: the shot is dropped
        // and the chase goes on.
        if (!rgn_InAnim(cr, row, ATTACK)) c.aiState = ais_CHASE;
    }
}

// Turns at most 64 per frame towards a heading, and a further 384 per frame while blocked.
static void TurnOrSlide(GameObject* cr, int heading)
{
    obj_TurnTowards(cr, heading, 64);
    // The extra turn goes one way only, so a creature pressed against a wall swings round along
    // it.
    if (cr->flagsA & ofa_BLOCKED) cr->yaw = (u16)((cr->yaw + frm_Scale(384)) & 4095);
}

void frs_UpdateMantis(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    ForestCreatureArea* a = frs_Creature(cr);
    CreatureArea& c = a->creature;
    // Renewed for as long as the hit animation shows, so the flight's 240 ticks, half a second,
    // count from its end.
    if (rgn_InAnim(cr, row, HIT)) {
        c.thinkTimer = 240;
        c.aiState = ais_FLEE;
        ai_PlanFlee(cr);
    }
    TouchWakes(cr);
    if (!rgn_InAnim(cr, row, ATTACK)) ai_Think(cr);
    if (c.aiState == ais_CHASE && !cr->sound) rgn_Sound3D(row->walkSound, 4096, cr, &cr->sound);
    const i32 d = rgn_HeroDistance(cr);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_SetAnim(cr, row, MOVE);
        a->prevState = c.aiState;
        SetRate(cr, 32);
        cr->speed = (i16)(c.aiState == ais_FLEE ? 2 * Walk(row) : Walk(row));
        // Steers by the distance to the hero as well as by the target, unlike the plain steering
        // of the other fighters.
        ai_SteerKeepDistance(cr, d, 8192);
        ai_UpdateAttackToken(cr, 0);
        ai_AvoidWater(cr, 2867);
        ai_TryJumpLedge(cr, 20480, 6144);
        if (c.aiState == ais_ROAM) cr->speed = (i16)(cr->speed / 2);
    } else if (c.aiState == ais_ATTACK) {
        if (a->prevState != ais_ATTACK) {
            // Two marks for two steps: struck says the swing has begun, struck2 that it has made
            // its hit. The attack animation waits until the mantis is near enough.
            a->struck = a->struck2 = 0;
            SetRate(cr, 64);
            cr->speed = (i16)(2 * Walk(row));   // it charges
            a->prevState = ais_ATTACK;
            return;
        }
        if (d < 3072 && !a->struck) {
            rgn_SetAnim(cr, row, ATTACK);
            // The move animation may have stood at any frame; from 0 the swing runs its full
            // course up to the hit at frame 2.
            cr->visual.sprite.anim.frame = 0;
            SetRate(cr, 64);
            cr->speed = 0;
            a->struck = 1;
        }
        if (rgn_InAnim(cr, row, ATTACK) && FrameOf(cr) == 2 && !a->struck2) {
            a->struck2 = 1;
            rgn_Sound3D(row->attackSound, 4096, cr, nullptr);
            HitBoxAhead(cr, "W_MANTIS", 2457);
        }
        if (!gHeroObject) return;
        const int toHero = ai_GetTargetHeading(cr->pos, gHeroObject->pos);
        // Before the swing it turns to the hero. Once the move animation is back it runs from him
        // at double speed, and roams when 8192 away.
        if (!a->struck) {
            TurnOrSlide(cr, toHero);
        } else if (rgn_InAnim(cr, row, MOVE)) {
            if (d < 8192) {
                // 2048 is half of the 4096 units of a full turn: a heading of 1000 to the hero
                // becomes 3048, straight away from him.
                TurnOrSlide(cr, toHero + 2048);
                cr->speed = (i16)(2 * Walk(row));
            } else {
                c.aiState = ais_ROAM;
                cr->speed = Walk(row);
            }
        }
    }
}

void frs_UpdateWoodlouse(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    ForestCreatureArea* a = frs_Creature(cr);
    CreatureArea& c = a->creature;
    frs_CountGroup(cr, 1);
    if (c.aiState != ais_ATTACK) ai_Think(cr);
    // The chance is drawn anew each frame, so several woodlice do not all sound at the same
    // moment.
    WalkSound(cr, row, mth_Rand() < 10000);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_SetAnim(cr, row, MOVE);
        a->prevState = c.aiState;
        SetRate(cr, 32);
        ai_SteerToTarget(cr);
        // In flight the speed builds on that of the last frame, up to twice the walk speed.
        cr->speed = c.aiState == ais_FLEE ? Accelerate(cr->speed, 32, 2 * Walk(row)) : Walk(row);
        ai_UpdateAttackToken(cr, 0);
        ai_AvoidWater(cr, 1024);
        if (rgn_HeroDistance(cr) < 3072) {
            cr->speed = 0;
            SetRate(cr, 0);
        }
        // Halved last, so a stop ordered above remains a stop.
        if (c.aiState == ais_ROAM) cr->speed = (i16)(cr->speed / 2);
    } else if (c.aiState == ais_ATTACK) {
        if (a->prevState != ais_ATTACK) {
            cr->speed = 0;
            rgn_SetAnim(cr, row, ATTACK);
            SetRate(cr, 32);
            a->struck = 0;
            a->prevState = ais_ATTACK;
            return;
        }
        if (FrameOf(cr) == 1 && !a->struck) {
            a->struck = 1;
            HitBoxAhead(cr, "W_ASSEL", 0);
        }
        // Any other animation ends the attack, a hit animation included; the speed stays 0 until
        // the move branch sets it again.
        if (!rgn_InAnim(cr, row, ATTACK)) c.aiState = ais_CHASE;
    }
}

void frs_UpdateDarkling(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    ForestCreatureArea* a = frs_Creature(cr);
    CreatureArea& c = a->creature;
    // It goes on thinking during its attack too, so the state can change in mid-swoop.
    ai_Think(cr);
    WalkSound(cr, row, cr->speed != 0);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_SetAnim(cr, row, MOVE);
        a->prevState = c.aiState;
        SetRate(cr, 128);
        const bool heroAbove = gHeroObject && gHeroObject->pos[1] > cr->pos[1];
        // Near the ground and with no hero above, it hovers 2048 over the ground. Otherwise it
        // makes for 2048 over the hero, but only while his fall speed is 0, so that his jumps do
        // not pull it up and down.
        if (mth_Abs64((i64)cr->ground - cr->pos[1]) <= 2048 && !heroAbove)
            rgn_EaseHeight(cr, (i64)cr->ground + 2048, 256);
        else if (gHeroObject && gHeroObject->fallSpeed == 0)
            rgn_EaseHeight(cr, (i64)gHeroObject->pos[1] + 2048, 256);
        cr->speed = Walk(row);
        ai_SteerToTarget(cr);
    } else if (c.aiState == ais_ATTACK) {
        if (a->prevState != ais_ATTACK) {
            a->prevState = ais_ATTACK;
            rgn_FaceTarget(cr);
            // The swoop keeps this heading and double speed until the attack ends, as later attack
            // frames do not steer.
            cr->speed = (i16)(2 * Walk(row));
            rgn_SetAnim(cr, row, ATTACK);
            GameObject* box = crt_SpawnHitBox(cr);
            if (box) {
                // The box is placed 409 ahead of the body and 2048 below it, about the height over
                // the hero at which the darkling flies.
                box->pos[0] += (i32)(((i64)ang_Sin(cr->yaw) * 409) >> 12);
                box->pos[2] -= (i32)(((i64)ang_Cos(cr->yaw) * 409) >> 12);
                box->pos[1] -= 2048;
                for (int k = 0; k < 3; k++) box->prevPos[k] = box->pos[k];
                box->yaw = cr->yaw;
                box->speed = cr->speed;   // it flies along
                box->attack = rul_FindAttack("W_DARKLING");
                box->life = 384;
                box->radius = box->height = 409;
            }
            rgn_Sound3D(row->attackSound, 4096, cr, nullptr);
            return;
        }
        // Changing the animation makes the next test true, so running into something ends the
        // attack in the same frame.
        if (cr->flagsA & ofa_BLOCKED) rgn_SetAnim(cr, row, MOVE);
        if (!rgn_InAnim(cr, row, ATTACK)) {
            c.aiState = ais_CHASE;
            cr->speed = Walk(row);
        }
    }
}

// --- wildlife --------------------------------------------------------------------------------

static void CountDown(i16& timer) { timer = mth_ClampS16((i32)timer - frm_Ticks()); }

// Decides for itself when its timer runs out: flee from a hero nearer than 6144, else wander, and
// at times rest. Between decisions it only steers and adjusts its speed.
void frs_UpdateBunny(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    ForestCreatureArea* a = frs_Creature(cr);
    CreatureArea& c = a->creature;
    const CreatureRule* rule = row->rule;
    if (c.thinkTimer > 0) CountDown(c.thinkTimer);
    if (c.thinkTimer <= 0) {
        c.thinkTimer = mth_ClampS16(rule->thinkTime + (mth_Rand() & 31));
        a->struck = 0;
        // Stands for "on the move" here: the code below tells only idle from the rest.
        c.aiState = ais_CHASE;
        if (rgn_HeroDistance(cr) < 6144)
            ai_PlanFlee(cr);
        else
            ai_PlanWander(cr);
        if (a->idleTimer < 0) {
            // The chance is in 256ths: an idleChance of 64 rests about one time in four. A hero
            // within sightRange cells of 2048 rules the rest out.
            if (rule->idleChance > mth_RandBelow(256) && rgn_HeroDistance(cr) > rule->sightRange * 2048) {
                c.aiState = ais_IDLE;
                const i32 ms = rule->idleTime * 10 + (mth_Rand() & 1023);
                // From milliseconds to ticks: an idleTime of 200 gives 2000 ms, and with 500 drawn
                // on top 2500 ms, or 1200 ticks.
                c.thinkTimer = mth_ClampS16(ms * 480 / 1000);
            }
            a->idleTimer = (i16)rule->idleTime;
        }
    }
    CountDown(a->idleTimer);
    if (c.aiState == ais_IDLE) {
        // It runs out gently and must not drop below 0, which would move it backwards.
        const i32 s = cr->speed - frm_Scale(8);
        cr->speed = (i16)(s < 0 ? 0 : s);
    } else {
        if (c.thinkTimer < 1 && !cr->sound) rgn_Sound3D(row->walkSound, 4096, cr, &cr->sound);
        rgn_SetAnim(cr, row, MOVE);
        // Without gravity nothing else here sets the height, so it is eased to 2048 over the
        // ground.
        if (!(cr->flagsA & ofa_GRAVITY)) rgn_EaseHeight(cr, (i64)cr->ground + 2048, 128);
        if (cr->speed < Walk(row)) cr->speed = (i16)(cr->speed + frm_Scale(8));
    }
    ai_SteerToTarget(cr);
    ai_CheckDeathZone(cr);
    // The legs follow the speed: 128 gives a rate of 32, and at rest the animation stops.
    SetRate(cr, (i16)(cr->speed / 4));
    ai_AvoidWaterAndDrops(cr, 409);
}

void frs_UpdateBird(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    ForestCreatureArea* a = frs_Creature(cr);
    CreatureArea& c = a->creature;
    // Has to come before the timer is refilled below, or a run-out timer would no longer be seen.
    if (c.thinkTimer < 1 && !cr->sound) rgn_Sound3D(row->walkSound, 4096, cr, &cr->sound);
    if (c.thinkTimer < 1) {
        c.thinkTimer = mth_ClampS16(row->rule->thinkTime + (mth_Rand() & 31));
        // Lets go of the circling direction that a wall gave it.
        a->mode = 0;
    } else {
        CountDown(c.thinkTimer);
    }
    ai_PlanWander(cr);
    rgn_SetAnim(cr, row, MOVE);
    SetRate(cr, 32);
    if (!(cr->flagsA & ofa_GRAVITY)) rgn_EaseHeight(cr, (i64)cr->ground + 2048, 128);
    if (gHeroObject && rgn_HeroDistance(cr) < 6144) {
        // It turns away from the hero; a wall sends it circling one way until it thinks again.
        int turn = (int)cr->yaw - ai_GetTargetHeading(cr->pos, gHeroObject->pos) + 2048;
        // The side is chosen once, by the turn due at that moment, and then kept; choosing anew
        // each frame could send it back and forth at the wall.
        if (a->mode == 0 && (cr->flagsA & ofa_BLOCKED)) a->mode = ai_WrapAngle(turn) > 0 ? 1 : 2;
        // 256 lies beyond the clamp below, so it circles at the full 64.
        if (a->mode == 1) turn = 256;
        if (a->mode == 2) turn = -256;
        turn = ai_WrapAngle(turn);
        turn = turn < -64 ? -64 : turn > 64 ? 64 : turn;
        // Example: with yaw 1100 and the hero at heading 3000, turn is 148, clamped to 64. The yaw
        // then falls towards 952, the heading opposite to 3000.
        cr->yaw = (u16)((cr->yaw - frm_Scale(turn)) & 4095);
    } else {
        ai_SteerToTarget(cr);
    }
    cr->speed = Walk(row);
    ai_AvoidWater(cr, 2867);
}

void frs_UpdateJellyfish(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    ForestCreatureArea* a = frs_Creature(cr);
    CreatureArea& c = a->creature;
    frs_CountGroup(cr, 0);
    if (c.homeCell[0] == 0) c.homeCell[0] = 4;
    ai_Think(cr);
    WalkSound(cr, row, mth_Rand() < 10000);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_SetAnim(cr, row, MOVE);
        SetRate(cr, 64);
        a->prevState = c.aiState;
        ai_SteerToTarget(cr);
        cr->speed = c.aiState == ais_FLEE ? Accelerate(cr->speed, 32, 2 * Walk(row)) : Walk(row);
        if (c.aiState == ais_ROAM) cr->speed = (i16)(cr->speed / 2);
    } else if (c.aiState == ais_ATTACK) {
        rgn_SetAnim(cr, row, ATTACK);
        if (a->prevState != ais_ATTACK) {
            // An attack decided in the air waits: prevState stays unchanged until the fall speed
            // is 0, and only then does the jump begin.
            if (cr->fallSpeed == 0) {
                rgn_FaceTarget(cr);
                cr->fallSpeed = -8192;   // it jumps at the hero with its body
                cr->speed = Walk(row);
                a->prevState = ais_ATTACK;
                rgn_Sound3D(row->attackSound, 4096, cr, nullptr);
                // No hit-box is made: the attack hangs on the creature itself during the jump and
                // is taken off when it lands.
                cr->attack = rul_FindAttack("W_JELLYFISH");
            }
        } else if (cr->fallSpeed == 0) {
            c.aiState = ais_CHASE;
            cr->attack = nullptr;
        } else {
            cr->speed = (i16)(3 * Walk(row));
        }
    }
    ai_AvoidWater(cr, 0);
}

// --- piranhas ------------------------------------------------------------------------------------

constexpr u8 PIRANHA_SWIMMING = 0, PIRANHA_HUNTING = 1, PIRANHA_ASHORE = 2;

// Returns the index of the nearest waypoint that lies under water, or -1; out is written only when
// one is found. Without a waypoint table the loop does not run.
int frs_FindNearestWaterWaypoint(const i32 pos[3], i32 out[3])
{
    int best = -1;
    u32 bestDist = 0xFFFFFFFF;
    for (u32 i = 0; gWaypoints && i < gWaypointCount; i++) {
        const Waypoint& w = gWaypoints[i];
        // Waypoints are stored in steps of 64 world units: position 6400 compares with 100, and
        // the way back multiplies by 64.
        const i64 dx = (pos[0] >> 6) - (i64)w.x, dy = (pos[1] >> 6) - (i64)w.y, dz = (pos[2] >> 6) - (i64)w.z;
        const u32 d = (u32)(dx * dx + dy * dy + dz * dz);
        // Equal distances pass, so of two the later one wins.
        if (d > bestDist) continue;
        const i32 p[3] = { w.x * 64, w.y * 64, w.z * 64 };
        i32 ground;
        // Tested before best is touched, so a dry waypoint never displaces a wet one that is
        // farther away.
        if (obj_GetGroundAndWater(p, &ground) <= ground) continue;
        best = (int)i;
        bestDist = d;
    }
    if (best >= 0 && out) {
        const Waypoint& w = gWaypoints[best];
        out[0] = w.x * 64, out[1] = w.y * 64, out[2] = w.z * 64;
    }
    return best;
}

// Moves the swim path on by one step per call: first the nearest waypoint under water, then random
// neighbours. The target is kept until the piranha is close to it or the way is blocked.
void frs_PlanSwim(GameObject* cr)
{
    CreatureArea& c = cr->area.creature;
    const CreatureRule* rule = c.creatureType ? c.creatureType->rule : nullptr;
    if (c.pathState == aps_NEAREST || c.pathState == aps_STRAIGHT) {
        c.pathNode = (i16)frs_FindNearestWaterWaypoint(cr->pos, c.target);
        c.pathState = aps_FIRST;
    } else if (c.pathState == aps_NEXT) {
        // Without a node under water there is no neighbour: the piranha stays where it is.
        const int next = ai_GetRandomNeighbour(c.pathNode, c.target);
        if (next >= 0) c.pathNode = (i16)next;
        // The middle of the home cell: cell 3 gives 3 x 2048 + 1024 = 7168. The height is taken
        // from the target, so only the level distance counts.
        const i32 home[3] = { c.homeCell[0] * 2048 + 1024, c.target[1], c.homeCell[1] * 2048 + 1024 };
        const i32 range = rule ? rule->homeRange * 2048 : 0;
        // A node outside the home range is not swum to: with aps_NEXT the next call draws a
        // neighbour of that node.
        c.pathState = obj_GetDistance(c.target, home) > range ? aps_NEXT : aps_NODE;
    }
    // Heights are set to 0, so a piranha far above or below its node still counts as having
    // reached it.
    const i32 from[3] = { cr->pos[0], 0, cr->pos[2] }, to[3] = { c.target[0], 0, c.target[2] };
    if (!ai_IsPathClear(from, to, apc_IGNORE_WATER, 1024) || obj_GetDistance(from, to) < 2048) c.pathState = aps_NEXT;
}

// Back on land after a leap: it fights as a walker until water covers its feet again.
static void PiranhaOnLand(GameObject* cr, const CreatureType* row)
{
    ForestCreatureArea* a = frs_Creature(cr);
    CreatureArea& c = a->creature;
    // Takes effect in the next frame; the rest of this one still runs as on land.
    if (cr->water > cr->pos[1]) {
        a->mode = PIRANHA_SWIMMING;
        a->huntTimer = 0;
    }
    ai_Think(cr);
    TouchWakes(cr);
    WalkSound(cr, row, true);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_SetAnim(cr, row, MOVE);
        SetRate(cr, 64);
        a->prevState = c.aiState;
        cr->speed = (i16)(c.aiState == ais_FLEE ? 2 * Walk(row) : Walk(row));
        obj_TurnTowards(cr, ai_GetTargetHeading(cr->pos, c.target), 64);
        if (c.aiState == ais_ROAM) cr->speed = (i16)(cr->speed / 2);
    } else if (c.aiState == ais_ATTACK) {
        rgn_SetAnim(cr, row, ATTACK);
        if (a->prevState != ais_ATTACK) {
            rgn_FaceTarget(cr);
            // Upward speed takes it off the ground, and frs_UpdatePiranha does not call this
            // function again until it has landed.
            cr->fallSpeed = -8192;
            cr->speed = (i16)(3 * Walk(row));
            a->prevState = ais_ATTACK;
            rgn_Sound3D(row->attackSound, 4096, cr, nullptr);
            cr->attack = rul_FindAttack("W_PIRANHIA");
        } else {
            // So this runs on landing: the leap is over and the body no longer carries the attack.
            c.aiState = ais_CHASE;
            cr->speed = Walk(row);
            cr->attack = nullptr;
        }
    }
}

void frs_UpdatePiranha(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    ForestCreatureArea* a = frs_Creature(cr);
    CreatureArea& c = a->creature;
    i32 ground;
    const i32 water = obj_GetGroundAndWater(cr->pos, &ground);
    // Compares levels at this spot only, so it is also true while the piranha is in the air over
    // water.
    const bool inWater = water >= ground;
    if (a->mode == PIRANHA_SWIMMING && inWater) {
        // After a leap the path from before is dropped and planned afresh.
        if (a->leapt == 1) c.pathState = 0, a->leapt = 0;
        frs_PlanSwim(cr);
        rgn_SetAnim(cr, row, EXTRA1);
        SetRate(cr, 64);
        a->prevState = c.aiState;
        cr->speed = Walk(row);
        obj_TurnTowards(cr, ai_GetTargetHeading(cr->pos, c.target), 64);
        if (gHeroObject && ai_IsPathClear(cr->pos, gHeroObject->pos, apc_IGNORE_WATER, 5120)) {
            // Counts only while the way to the hero stays clear: 960 ticks, 2 seconds, without a
            // break start the hunt, and one blocked frame returns it to 0.
            a->huntTimer = mth_ClampS16((i32)a->huntTimer + frm_Ticks());
            if (a->huntTimer >= 960) {
                a->mode = PIRANHA_HUNTING;
                // Copied once: the hunt heads for where the hero stood at this moment and does not
                // follow him, since frs_PlanSwim is not called while hunting.
                for (int k = 0; k < 3; k++) c.target[k] = gHeroObject->pos[k];
            }
        } else {
            a->huntTimer = 0;
            a->mode = PIRANHA_SWIMMING;
        }
    } else if (a->mode == PIRANHA_HUNTING && inWater) {
        i32 p[3], groundAhead;
        rgn_Ahead(cr, 4096, p);
        const i32 waterAhead = obj_GetGroundAndWater(p, &groundAhead);
        // No water above the ground 4096 ahead means the shore is near, which is the moment to
        // leap.
        if (waterAhead <= groundAhead) {
            // A shore without any water ahead: the leap starts from its own water.
            const i32 from = waterAhead == NO_WATER ? water : waterAhead;
            // It starts just above the surface, with upward speed and with gravity switched on to
            // bring it down again.
            cr->pos[1] = from + 204;
            cr->speed = 500;
            cr->fallSpeed = -20480;
            cr->flagsA |= ofa_GRAVITY;
            a->mode = PIRANHA_ASHORE;
            a->huntTimer = 0;
            a->leapt = 1;
        }
        obj_TurnTowards(cr, ai_GetTargetHeading(cr->pos, c.target), 64);
    } else if (a->mode == PIRANHA_ASHORE) {
        // While the fall speed is not 0 neither case applies, and the leap runs on undisturbed. At
        // rest on the ground it acts as a walker; at rest off the ground, over water, it swims
        // again.
        if (cr->fallSpeed == 0 && cr->pos[1] == cr->ground)
            PiranhaOnLand(cr, row);
        else if (cr->fallSpeed == 0 && inWater)
            a->mode = PIRANHA_SWIMMING;
    }
}
