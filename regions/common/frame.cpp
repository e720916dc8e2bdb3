// regions/common/frame.cpp — the standard creature frame's steps and the carried hit-box.
#include "regions/common/frame.h"

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"

// Supplies the steps from which a creature's behaviour function builds its frame: courage, sounds,
// pose and speed, attack and flying height. An attack goes through rgn_StartAttack, then
// rgn_StrikeAtFrame for its single hit, then rgn_EndAttack, which returns to the chase. What must
// last between frames lies in the object's class area, over which both structs are laid, so they
// have to fit its raw bytes.
static_assert(sizeof(FrameCreatureArea) <= sizeof(ObjectClassArea::raw));
static_assert(sizeof(CarriedHitBoxArea) <= sizeof(ObjectClassArea::raw));

constexpr int MOVE = 1, ATTACK = 2;   // the row's animation slots

// The CreatureArea must stay the first member: a->creature and cr->area.creature are used as the
// same memory.
FrameCreatureArea* rgn_Frame(GameObject* cr) { return reinterpret_cast<FrameCreatureArea*>(&cr->area); }

const CreatureType* rgn_FrameRow(GameObject* cr)
{
    const CreatureType* row = cr->area.creature.creatureType;
    return row && row->rule ? row : nullptr;
}

bool rgn_IsMovingState(u8 s) { return s == ais_CHASE || s == ais_ROAM || s == ais_GO_HOME || s == ais_FLEE; }

i32 rgn_HeroDistance(const GameObject* cr)
{
    // Without a hero the largest i32 makes a "nearer than" test fail.
    return gHeroObject ? obj_GetDistance(cr->pos, gHeroObject->pos) : 0x7FFFFFFF;
}

void rgn_SoundAt(GameObject* cr, int sound, SoundChannel** bind)
{
    if (sound >= 0) snd_PlaySound(sound, 4096, -1, -1, sndf_3D, cr->pos, bind);
}

void rgn_CountCourage(GameObject* cr, int counter, int from)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row || counter < 0 || counter >= CREATURE_COUNTERS || from < 0 || from >= CREATURE_COUNTERS) return;
    gCreatureCounts[counter]++;
    const i64 v = (i64)row->rule->groupCourage * (gCreatureCountsLast[from] - 1);
    cr->area.creature.groupCourage = (u8)(v < 0 ? 0 : v > 255 ? 255 : v);
}

void rgn_CountCourage8(GameObject* cr, int counter)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row || counter < 0 || counter >= CREATURE_COUNTERS) return;
    gCreatureCounts[counter]++;
    // With a factor of 20 and a last count of 14, 13 x 20 = 260 wraps to 4; a product of 256 wraps
    // to 0 and is stored as 1.
    const u8 courage = (u8)((gCreatureCountsLast[counter] - 1) * row->rule->groupCourage);
    cr->area.creature.groupCourage = courage ? courage : 1;
}

bool rgn_IdleSoundDue(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    return row && cr->area.creature.thinkTimer >= row->rule->thinkTime && !cr->sound;
}

void rgn_MovePose(GameObject* cr, i16 rate)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    cr->visual.sprite.anim.speed = rate;
    if (row->anims[MOVE] >= 0) cr->visual.sprite.anim.anim = row->anims[MOVE];
    a->animState = a->creature.aiState;
    const i32 walk = row->rule->walkSpeed;
    if (a->creature.aiState == ais_FLEE) {
        // The limit is tested before the step, so the speed can pass it once: with a walk speed of
        // 100 and a scaled step of 32, 190 becomes 222 and stays there.
        if (cr->speed < 2 * walk) cr->speed = (i16)(cr->speed + frm_Scale(32));
    } else {
        cr->speed = (i16)walk;
    }
}

int rgn_StopWithin(GameObject* cr, i32 distance, bool rethink)
{
    if (rgn_HeroDistance(cr) >= distance) return 0;
    cr->speed = cr->visual.sprite.anim.speed = 0;
    if (rethink) cr->area.creature.thinkTimer = -1;
    return 1;
}

void rgn_StartAttack(GameObject* cr, const i32 towards[3])
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    if (row->anims[ATTACK] >= 0) cr->visual.sprite.anim.anim = row->anims[ATTACK];
    if (towards) cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, towards) & 4095);
    cr->speed = 0;
    cr->visual.sprite.anim.speed = 32;
    a->animState = ais_ATTACK;
    // Without this reset rgn_StrikeAtFrame would refuse the hit of the next attack.
    a->attackDone = 0;
    rgn_SoundAt(cr, row->attackSound, nullptr);
}

GameObject* rgn_HitBox(GameObject* cr, const char* attack)
{
    GameObject* box = crt_SpawnHitBox(cr);
    if (box && attack) box->attack = rul_FindAttack(attack);
    return box;
}

GameObject* rgn_StrikeAtFrame(GameObject* cr, int frame, const char* attack)
{
    FrameCreatureArea* a = rgn_Frame(cr);
    // A sprite frame can last several updates, so attackDone keeps the hit single. It is set
    // before the box is spawned: a failed spawn costs the attack its hit.
    if (cr->visual.sprite.anim.frame != frame || a->attackDone) return nullptr;
    a->attackDone = 1;
    return rgn_HitBox(cr, attack);
}

int rgn_EndAttack(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    // Any animation other than the attack's counts as the end, so this must not run before
    // rgn_StartAttack has set it.
    if (!row || cr->visual.sprite.anim.anim == row->anims[ATTACK]) return 0;
    cr->area.creature.aiState = ais_CHASE;
    cr->speed = (i16)row->rule->walkSpeed;
    return 1;
}

void rgn_Ahead(const GameObject* o, i32 distance, i32 out[3])
{
    // Sine and cosine carry 12 fraction bits and heading 0 looks along -z: at yaw 0 a distance of
    // 2048 lowers z by 2048.
    out[0] = o->pos[0] + (i32)(((i64)ang_Sin(o->yaw) * distance) >> 12);
    out[1] = o->pos[1];
    out[2] = o->pos[2] - (i32)(((i64)ang_Cos(o->yaw) * distance) >> 12);
}

void rgn_SetAnim(GameObject* cr, const CreatureType* row, int slot)
{
    if (row->anims[slot] >= 0) cr->visual.sprite.anim.anim = row->anims[slot];
}

bool rgn_InAnim(const GameObject* cr, const CreatureType* row, int slot)
{
    return cr->visual.sprite.anim.anim == row->anims[slot];
}

void rgn_FaceTarget(GameObject* cr) { cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, cr->area.creature.target) & 4095); }

void rgn_EaseHeight(GameObject* cr, i64 goal, i32 most)
{
    const i64 step = frm_Scale(most);
    i64 d = goal - cr->pos[1];
    // The difference is clamped to the scaled step, so the last step lands exactly on the goal:
    // with a step of 100 and 60 to go, it moves 60.
    d = d > step ? step : d < -step ? -step : d;
    cr->pos[1] = (i32)(cr->pos[1] + d);
}

void rgn_GlideTo(GameObject* cr, i64 goal)
{
    const i64 d = goal - cr->pos[1];
    // Here the scaling comes after the clamp, so a small remaining difference is scaled too.
    cr->pos[1] += frm_Scale((i32)(d < -128 ? -128 : d > 128 ? 128 : d));
}

void rgn_Hover(GameObject* cr)
{
    const i64 dy = (i64)cr->ground - cr->pos[1];
    const bool heroAbove = gHeroObject && gHeroObject->pos[1] > cr->pos[1];
    // When neither case applies, as with a hero above who is jumping or falling, the height stays
    // as it is.
    if (mth_Abs64(dy) <= 2048 && !heroAbove)
        rgn_GlideTo(cr, (i64)cr->ground + 2048);
    else if (gHeroObject && gHeroObject->fallSpeed == 0)
        rgn_GlideTo(cr, (i64)gHeroObject->pos[1] + 2048);
}

void rgn_CarryHitBox(GameObject* cr, GameObject* box)
{
    FrameCreatureArea* a = rgn_Frame(cr);
    // A box carried before is only forgotten here, not removed; its hook then finds another box in
    // the slot and leaves it alone.
    a->carried = box;
    if (!box) return;
    CarriedHitBoxArea& h = *reinterpret_cast<CarriedHitBoxArea*>(&box->area);
    h.slot = &a->carried;
    h.ownerBehave = cr->behave;
    box->parent = cr;
    box->onRemove = rgn_ReleaseCarriedHitBox;
}

void rgn_DropCarried(GameObject* cr)
{
    FrameCreatureArea* a = rgn_Frame(cr);
    if (a->carried) a->carried->flagsA |= ofa_REMOVED;
    // Cleared at once, so the creature does not hold the box until its removal hook runs.
    a->carried = nullptr;
}

void rgn_ReleaseCarriedHitBox(GameObject* box)
{
    const CarriedHitBoxArea& h = *reinterpret_cast<const CarriedHitBoxArea*>(&box->area);
    GameObject* owner = box->parent;
    // The slot is read only after the behaviour matches, because under another behaviour the
    // owner's area may hold something else there.
    if (owner && h.slot && h.ownerBehave && owner->behave == h.ownerBehave && *h.slot == box) *h.slot = nullptr;
}
