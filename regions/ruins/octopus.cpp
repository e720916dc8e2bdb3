// regions/ruins/octopus.cpp — the octopus: in water it swims under the surface, decides by itself
// when it sees the hero, leaps at the shore and squirts a fan of ink; on land it walks on the
// common frame and attacks by jumping and squirting.
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/frame.h"
#include "regions/ruins/ruins.h"
#include "render/vfx.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/objeffect.h"

// Runs the octopus by where it is: with ground at or above the surface it goes to the common
// walker, otherwise it is handled here. In water Decide picks a state when the think timer has run
// out, Swim moves it and may start a leap ashore, and SquirtInWater plays the attack. The
// creature's aiState says what it should do and animState what has begun, so that each attack
// shoots its ink once.
constexpr int MOVE = 1, ATTACK = 2;   // the row's animation slots
constexpr u32 OUT_OF_WATER = ofa_SHADOW | ofa_TERRAIN;
constexpr i32 SWIM_DEPTH = 1024;
constexpr u32 INK_COLOUR = 0x057f1010;

static i16 Walk(const CreatureType* row) { return (i16)row->rule->walkSpeed; }

// Full 256 within the range, then falling to 0 over a margin that widens as courage drops. Range 8
// and courage 128 give a margin of 3 * 2048 + 1 = 6145: at 16384 the chance is 256, at 19456 it is
// 129, from 22529 on it is 0. The added 1 keeps the divisor from being zero at courage 255.
int rui_OctopusChance(i32 distance, int range, int courage)
{
    const i64 margin = (i64)((255 - courage) * range / 256) * 2048 + 1;
    const i64 p = 256 - ((i64)distance - (i64)range * 2048) * 256 / margin;
    return (int)(p < 0 ? 0 : p > 256 ? 256 : p);
}

// The ground must rise by more than 1024 but less than 6144: from height 0 that is 1025 to 6143.
bool rui_OctopusLeapsTo(i32 height, i32 groundAhead)
{
    return (i64)height < (i64)groundAhead - 1024 && (i64)groundAhead - height < 6144;
}

void rui_ShootInk(GameObject* cr)
{
    AttackRule* ink = rul_FindAttack("W_OCTOPUS");
    for (int i = 0; i < 10; i++) {
        GameObject* b = fx_CreateBlood(cr->pos, cr->yaw, 12000, 160, 1, INK_COLOUR);
        // A drop that cannot be made is skipped, which thins the fan without ending it.
        if (!b) continue;
        b->speed = 500;
        // Spreads the drops from -127 to 128 about the heading; the mask wraps the sum into one
        // turn.
        b->yaw = (u16)((cr->yaw + (mth_Rand() & 255) - 127) & 4095);
        b->attack = ink;
        b->typeMask = otm_HARMFUL;
        b->flagsA |= ofa_CONTACTS | ofa_GROUND;
        b->radius = b->height = 409;
    }
}

static bool SeesHero(GameObject* cr)
{
    return gHeroObject && ai_IsPathClear(gHeroObject->pos, cr->pos, 1, 2048);
}

static void Decide(GameObject* cr, const CreatureType* row)
{
    FrameCreatureArea* a = rgn_Frame(cr);
    CreatureArea& c = a->creature;
    // Between decisions both timers run down, except during an attack, which thus cannot be cut
    // short by a new decision.
    if (c.thinkTimer >= 0) {
        if (c.aiState != ais_ATTACK) {
            c.thinkTimer = mth_ClampS16((i64)c.thinkTimer - frm_Scale(16));
            a->timer = mth_ClampS16((i64)a->timer - frm_Scale(16));
        }
        return;
    }
    c.thinkTimer = mth_ClampS16((i64)row->rule->thinkTime + (mth_Rand() & 255));
    if (!SeesHero(cr)) {
        c.aiState = ais_ROAM;
        return;
    }
    c.aiState = ais_CHASE;
    const int p = rui_OctopusChance(rgn_HeroDistance(cr), row->rule->attackRange, c.courage);
    // The draw is 0 to 255, so 256 always passes and even a chance of 0 passes one time in 256.
    // The attack timer must have run out as well.
    if ((mth_Rand() & 255) <= p && a->timer < 1) {
        c.aiState = ais_ATTACK;
        a->timer = mth_ClampS16((i64)row->rule->attackTime + (mth_Rand() & 255));
        ai_SetAttackCooldown(200);
    }
}

static bool FacesTarget(GameObject* cr, int window)
{
    const int e = ai_GetTargetHeading(cr->pos, cr->area.creature.target) - cr->yaw;
    // Shifting by the window makes one comparison do across the wrap. With 512, an error of -100
    // gives 412, below 1024, and passes; 600 gives 1112 and fails.
    return ((e + window) & 4095) < 2 * window;
}

static void Swim(GameObject* cr, const CreatureType* row)
{
    FrameCreatureArea* a = rgn_Frame(cr);
    CreatureArea& c = a->creature;
    cr->visual.sprite.anim.speed = 48;
    rgn_SetAnim(cr, row, MOVE);
    // Also wipes out the mark of a finished attack, so that the next one shoots again.
    a->animState = c.aiState;
    cr->speed = Walk(row);
    if (c.aiState == ais_CHASE && gHeroObject) {
        for (int k = 0; k < 3; k++) c.target[k] = gHeroObject->pos[k];
        obj_TurnTowards(cr, ai_GetTargetHeading(cr->pos, c.target), 64);
        if (cr->flagsA & ofa_BLOCKED) {
            c.pathState = 0;
            c.aiState = SeesHero(cr) ? ais_CHASE : ais_ROAM;
            i32 step[3], ground;
            rgn_Ahead(cr, frm_Scale(cr->speed), step);
            const i32 surface = ai_GetSurfaceHeight(step, &ground);
            // Comes last and overrides the choice above: where the surface one step ahead differs
            // by more than 204, the chase is given up.
            if (mth_Abs64((i64)surface - cr->pos[1]) > 204 && cr->fallSpeed == 0) c.aiState = ais_FLEE;
        }
    } else if (c.aiState != ais_CHASE) {
        ai_PlanWanderAcrossWater(cr);
    }
    // The shore: a leap up onto ground that rises ahead, within reach.
    i32 ahead[3], ground = cr->ground;
    rgn_Ahead(cr, 2457, ahead);
    obj_GetGroundAndWater(ahead, &ground);
    if (FacesTarget(cr, 512) && cr->pos[1] < (i64)ground - 1024 && cr->fallSpeed == 0 &&
        rui_OctopusLeapsTo(cr->pos[1], ground)) {
        cr->visual.sprite.anim.speed = 0;
        // Negative fall speed is upwards. The tests for zero above keep a leap from being started
        // again in the air.
        cr->fallSpeed = -16384;
    }
    // Triple speed during the fast part of the rise carries it over the shore's edge.
    if (cr->fallSpeed < -2048) cr->speed = (i16)(3 * Walk(row));
}

static void SquirtInWater(GameObject* cr, const CreatureType* row)
{
    FrameCreatureArea* a = rgn_Frame(cr);
    if (a->animState != ais_ATTACK) {
        rgn_SetAnim(cr, row, ATTACK);
        rgn_FaceTarget(cr);
        a->animState = ais_ATTACK;
        rgn_SoundAt(cr, row->attackSound, nullptr);
        rui_ShootInk(cr);
        return;
    }
    // Back to the chase when the animation is over, which also lets the think timer run again.
    if (!rgn_InAnim(cr, row, ATTACK)) a->creature.aiState = ais_CHASE;
}

// On land: a jump from the ground with a fan of ink, and the chase again on landing.
static void JumpAndSquirt(GameObject* cr, const CreatureType* row)
{
    FrameCreatureArea* a = rgn_Frame(cr);
    rgn_SetAnim(cr, row, ATTACK);
    cr->speed = (i16)(3 * Walk(row));
    if (a->animState != ais_ATTACK) {
        // Already in the air when the attack was chosen: the jump waits for the landing.
        if (cr->fallSpeed != 0) return;
        rgn_FaceTarget(cr);
        cr->fallSpeed = -8192;
        cr->speed = Walk(row);
        a->animState = ais_ATTACK;
        rgn_SoundAt(cr, row->attackSound, nullptr);
        rui_ShootInk(cr);
        return;
    }
    if (cr->fallSpeed != 0) return;
    a->creature.aiState = ais_CHASE;
    cr->attack = nullptr;
}

static const RuinsWalker kOnLand = { RUI_COUNT_SMALL, rwc_OWN, 1, rws_SOMETIMES, 48, 1, 0, 0, 0, 0, 0, -1,
                                     nullptr, JumpAndSquirt, 0, 0 };

void rui_UpdateOctopus(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    i32 ground = cr->ground;
    const i32 surface = ai_GetSurfaceHeight(cr->pos, &ground);
    // Ground level with the surface counts as land.
    if (ground >= surface) {
        cr->flagsA |= OUT_OF_WATER;
        rui_WalkerFrame(cr, kOnLand);
        return;
    }
    rgn_CountCourage8(cr, RUI_COUNT_SMALL);
    cr->flagsA &= ~OUT_OF_WATER;
    // Its water height is the object pass's; before the first pass it is the surface found here.
    const i32 water = cr->water == NO_WATER ? surface : cr->water;
    // Held under the surface unless it is leaping in water no deeper than 1024; there the height
    // is left to the leap.
    if (cr->fallSpeed == 0 || mth_Abs64((i64)cr->ground - water) > 1024) cr->pos[1] = water - SWIM_DEPTH;
    // Decides before moving, so that a new state takes effect in the same frame.
    Decide(cr, row);
    const u8 s = cr->area.creature.aiState;
    if (rgn_IsMovingState(s)) Swim(cr, row);
    if (cr->area.creature.aiState == ais_ATTACK) SquirtInWater(cr, row);
}
