// regions/town/behaviours.cpp — the town's creature and child behaviours: rats that squeak and
// bite, the tutorial's quest rats, birds and butterflies that keep their height band and shy
// from the hero, children who idle between two poses.
#include <cstring>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/town/town.h"
#include "render/anim.h"
#include "shell/frame.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/objeffect.h"

// The behaviours' own bytes behind the creature block.
constexpr size_t PREVIOUS_STATE = sizeof(CreatureArea);
constexpr size_t ATTACK_PHASE = sizeof(CreatureArea) + 1;
constexpr size_t FLUTTER_PHASE = sizeof(CreatureArea) + 4;
// A child's idle timer behind the NPC block.
constexpr size_t IDLE_TIMER = sizeof(NpcArea);
static_assert(FLUTTER_PHASE + 4 <= sizeof(ObjectClassArea::raw) && IDLE_TIMER + 2 <= sizeof(ObjectClassArea::raw));

constexpr int SHY_DISTANCE = 6144;
constexpr i16 QUEST_RAT_HEIGHT = 204;

static bool Walks(u8 state)
{
    return state == ais_CHASE || state == ais_ROAM || state == ais_GO_HOME || state == ais_FLEE;
}

// The row's WALK sound now and then on a think frame, bound to the creature so that one plays at a time.
static void WalkNoise(GameObject* cr, const CreatureType* row)
{
    const CreatureArea& c = cr->area.creature;
    if (c.thinkTimer < row->rule->thinkTime || mth_Rand() >= 5000 || cr->sound || row->walkSound < 0) return;
    snd_PlaySound(row->walkSound, 4096, -1, -1, sndf_3D, cr->pos, &cr->sound);
}

// Turns at most 64 towards a point, scaled by the frame step.
static void TurnTowardsPoint(GameObject* cr, const i32 point[3])
{
    int d = ai_WrapAngle((int)cr->yaw - ai_GetTargetHeading(cr->pos, point));
    d = d < -64 ? -64 : d > 64 ? 64 : d;
    cr->yaw = (u16)((cr->yaw - (d * gFrameStep >> 12)) & 4095);
}

// Glides towards a height at most 128 per nominal frame.
static void ChaseHeight(GameObject* cr, i32 target)
{
    i32 d = target - cr->pos[1];
    d = d < -128 ? -128 : d > 128 ? 128 : d;
    cr->pos[1] += d * gFrameStep >> 12;
}

// The bite: a hit box only when the rules hold the rat's attack.
static GameObject* Bite(GameObject* cr, const CreatureType* row)
{
    if (row->attackSound >= 0) snd_PlaySound(row->attackSound, 4096, -1, -1, sndf_3D, cr->pos, nullptr);
    cr->area.raw[ATTACK_PHASE] = 1;
    AttackRule* attack = rul_FindAttack("W_RAT");
    if (!attack) return nullptr;
    GameObject* box = crt_SpawnHitBox(cr);
    if (box) box->attack = attack;
    return box;
}

// The common steps of a walking rat: its move animation, towards a point, at its walking pace.
static void Walk(GameObject* cr, const CreatureType* row, const i32 towards[3])
{
    if (row->anims[1] >= 0) cr->visual.sprite.anim.anim = row->anims[1];
    cr->area.raw[PREVIOUS_STATE] = ais_CHASE;
    TurnTowardsPoint(cr, towards);
    cr->visual.sprite.anim.speed = 40;
    cr->speed = (i16)row->rule->walkSpeed;
    ai_UpdateAttackToken(cr, 0);
}

void drm_RatUpdate(GameObject* cr)
{
    CreatureArea& c = cr->area.creature;
    const CreatureType* row = c.creatureType;
    if (!row || !row->rule) return;
    if (c.aiState != ais_ATTACK) ai_Think(cr);
    if (c.aiState == ais_CHASE || c.aiState == ais_ROAM) WalkNoise(cr, row);
    if (Walks(c.aiState)) {
        Walk(cr, row, c.target);
        ai_AvoidWater(cr, 204);
    } else if (c.aiState == ais_ATTACK) {
        c.aiState = ais_CHASE;
        Bite(cr, row);
    }
}

// Outside the combat tutorial a quest rat only wanders; once the tutorial's zone marks it, it
// fights the hero.
void drm_QuestRatUpdate(GameObject* cr)
{
    CreatureArea& c = cr->area.creature;
    CreatureType* row = c.creatureType;
    if (!row || !row->rule) return;
    cr->height = QUEST_RAT_HEIGHT;
    if (!cr->mark) {
        if (c.thinkTimer < 0) {
            c.thinkTimer = (i16)row->rule->thinkTime;
            ai_PlanWander(cr);
        }
        WalkNoise(cr, row);
        c.thinkTimer = (i16)(c.thinkTimer - frm_Ticks());
        obj_TurnTowards(cr, ai_GetTargetHeading(cr->pos, c.target), 64);
        cr->speed = (i16)row->rule->walkSpeed;
        cr->visual.sprite.anim.speed = 40;
        int set = anm_FindSet(row->model);
        int walk = anm_FindAnim(set, "WALK");
        if (set >= 0 && walk >= 0) {
            cr->visual.sprite.anim.set = (i8)set;
            cr->visual.sprite.anim.anim = (i8)walk;
            row->anims[1] = (i8)walk;
        }
        return;
    }
    if (c.aiState == ais_CHASE) WalkNoise(cr, row);
    if (c.aiState != ais_ATTACK) ai_Think(cr);
    if (Walks(c.aiState)) {
        if (gHeroObject) Walk(cr, row, gHeroObject->pos);
    } else if (c.aiState == ais_ATTACK) {
        if (GameObject* box = Bite(cr, row)) box->height = QUEST_RAT_HEIGHT;
        c.aiState = ais_CHASE;
    }
}

// A flier's call now and then: the timer runs down to the next call.
static void CallNowAndThen(GameObject* cr, const CreatureType* row)
{
    CreatureArea& c = cr->area.creature;
    if (c.thinkTimer < 1) {
        if (!cr->sound && row->walkSound >= 0)
            snd_PlaySound(row->walkSound, 4096, -1, -1, sndf_3D, cr->pos, &cr->sound);
        c.thinkTimer = (i16)(row->rule->thinkTime + (mth_Rand() & 31));
        cr->area.raw[ATTACK_PHASE] = 0;
    } else {
        c.thinkTimer = (i16)(c.thinkTimer - frm_Ticks());
    }
}

static bool HeroIsNear(GameObject* cr)
{
    return gHeroObject && obj_GetDistance(cr->pos, gHeroObject->pos) < SHY_DISTANCE;
}

void drm_BirdUpdate(GameObject* cr)
{
    const CreatureType* row = cr->area.creature.creatureType;
    if (!row || !row->rule) return;
    CallNowAndThen(cr, row);
    cr->visual.sprite.anim.speed = 32;
    if (row->anims[1] >= 0) cr->visual.sprite.anim.anim = row->anims[1];
    if (!(cr->flagsA & ofa_GRAVITY)) ChaseHeight(cr, cr->ground + 4096);
    if (HeroIsNear(cr))
        ai_PlanFlee(cr);
    else
        ai_PlanWander(cr);
    ai_SteerToTarget(cr);
    cr->speed = (i16)row->rule->walkSpeed;
}

void drm_ButterflyUpdate(GameObject* cr)
{
    const CreatureType* row = cr->area.creature.creatureType;
    if (!row || !row->rule) return;
    CallNowAndThen(cr, row);
    ai_PlanWander(cr);
    if (row->anims[1] >= 0) cr->visual.sprite.anim.anim = row->anims[1];
    cr->visual.sprite.anim.speed = 64;
    u32 phase;
    std::memcpy(&phase, &cr->area.raw[FLUTTER_PHASE], 4);
    phase += u32(i64(mth_Rand() & 511) * gFrameStep >> 12);
    std::memcpy(&cr->area.raw[FLUTTER_PHASE], &phase, 4);
    // 2048 to 2559 above the ground, rising and falling with the sine.
    const u32 wave = (u32(u16(ang_Sin(phase))) >> 1) & 511;
    if (!(cr->flagsA & ofa_GRAVITY)) ChaseHeight(cr, cr->ground + 2048 + i32(wave));
    if (HeroIsNear(cr)) ai_PlanFlee(cr);
    ai_SteerToTarget(cr);
    cr->speed = (i16)row->rule->walkSpeed;
}

constexpr u8 POSE_SPECIAL = 100;

void drm_ChildIdle(GameObject* npc)
{
    NpcArea& n = npc->area.npc;
    i16 timer;
    std::memcpy(&timer, &npc->area.raw[IDLE_TIMER], 2);
    timer = (i16)(timer - frm_Ticks());
    std::memcpy(&npc->area.raw[IDLE_TIMER], &timer, 2);
    if (n.talkState == 1) return;
    if (timer > 0) {
        npc_UpdateAnim(npc);
        return;
    }
    if ((mth_Rand() & 4095) > 2000) {
        n.mode = POSE_SPECIAL;
        timer = (i16)(1023 + (mth_Rand() & 511));
    } else {
        n.mode = 0;
        timer = (i16)(255 + (mth_Rand() & 255));
    }
    std::memcpy(&npc->area.raw[IDLE_TIMER], &timer, 2);
    npc_UpdateAnim(npc);
}
