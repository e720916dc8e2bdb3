// regions/volcano/animals.cpp — the volcano's harmless animals: the lizard that now and then stands
// still, the parrot and the bobbing butterfly. None of them thinks or attacks: each picks a wander
// path, or a flight path when the hero is near, and follows it until its next choice.
#include "foundation/random.h"
#include "foundation/units.h"
#include "regions/common/frame.h"
#include "regions/volcano/volcano.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/object.h"

#include <cstddef>

static_assert(sizeof(VolcanoFlyerArea) <= sizeof(ObjectClassArea));
static_assert(offsetof(VolcanoFlyerArea, attackDone) == offsetof(FrameCreatureArea, attackDone));
static_assert(offsetof(VolcanoFlyerArea, phase) == offsetof(FrameCreatureArea, timer));

constexpr int MOVE = 1;   // the row's animation slot
constexpr i32 LIZARD_FLIGHT = 6144, BIRD_FLIGHT = 2048;
constexpr i16 LIZARD_PAUSE = 960;
constexpr int LIZARD_STANDS = 10000;   // in 32768

static VolcanoFlyerArea* Flyer(GameObject* cr) { return vlc_Area<VolcanoFlyerArea>(cr); }

// Every frame: the path choice when the think timer has run out (flight within `flight` of the hero,
// else a wander), with the walk sound; the move animation.
static void Choose(GameObject* cr, const CreatureType* row, i32 flight)
{
    VolcanoFlyerArea* a = Flyer(cr);
    CreatureArea& c = a->creature;
    cr->flagsA &= ~ofa_TERRAIN;
    if (c.thinkTimer < 1 && !cr->sound) rgn_SoundAt(cr, row->walkSound, &cr->sound);
    if (c.thinkTimer < 1) {
        a->attackDone = 0;
        c.thinkTimer = (i16)((mth_Rand() & 31) + row->rule->thinkTime);
        if (rgn_HeroDistance(cr) < flight)
            ai_PlanFlee(cr);
        else
            ai_PlanWander(cr);
    } else {
        c.thinkTimer = (i16)(c.thinkTimer - frm_Scale(16));
    }
    rgn_SetAnim(cr, row, MOVE);
}

// Without gravity a flyer is drawn towards 2048 over the ground as well.
static void LowPull(GameObject* cr)
{
    if (!(cr->flagsA & ofa_GRAVITY)) rgn_GlideTo(cr, (i64)cr->ground + 2048);
}

void vlc_UpdateShachLizard(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    Choose(cr, row, LIZARD_FLIGHT);
    LowPull(cr);
    ai_SteerToTarget(cr);
    // Every 960 ticks it stands, or walks on at a quarter of its pace.
    i16& pause = Flyer(cr)->timer;
    if (pause < 0) {
        if (mth_Rand() < LIZARD_STANDS) {
            cr->speed = 0;
            cr->visual.sprite.anim.speed = 0;
        } else {
            cr->visual.sprite.anim.speed = 32;
            cr->speed = (i16)(row->rule->walkSpeed / 4);
        }
        pause = LIZARD_PAUSE;
    }
    pause = (i16)(pause - frm_Scale(16));
}

// The bird's flight: up towards 4096 over the ground, then the low pull, steering at its pace.
static void Fly(GameObject* cr, const CreatureType* row, bool bob)
{
    rgn_GlideTo(cr, (i64)cr->ground + 4096);
    if (bob) cr->pos[1] += frm_Scale((ang_Sin(Flyer(cr)->phase) * 102) >> 11);
    LowPull(cr);
    cr->visual.sprite.anim.speed = 64;
    ai_SteerToTarget(cr);
    cr->speed = (i16)row->rule->walkSpeed;
}

void vlc_UpdateParrot(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    Choose(cr, row, BIRD_FLIGHT);
    Fly(cr, row, false);
}

void vlc_UpdateButterfly(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    Choose(cr, row, BIRD_FLIGHT);
    i16& bob = Flyer(cr)->phase;
    bob = (i16)(bob + frm_Scale(1024));
    Fly(cr, row, true);
}
