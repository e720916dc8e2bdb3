// regions/town/rat.cpp — the town rat's behaviour: the common creature brain, a squeak now and
// then, a bite by hit box.
#include "audio/sound.h"
#include "foundation/random.h"
#include "regions/town/town.h"
#include "shell/frame.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/object.h"

// The behaviour's own bytes behind the creature block.
constexpr size_t PREVIOUS_STATE = sizeof(CreatureArea);
constexpr size_t ATTACK_PHASE = sizeof(CreatureArea) + 1;

static bool Walks(u8 state)
{
    return state == ais_CHASE || state == ais_ROAM || state == ais_GO_HOME || state == ais_FLEE;
}

// The row's WALK sound now and then on a think frame, bound to the creature so that one plays at a time.
static void WalkNoise(GameObject* cr, const CreatureType* row)
{
    const CreatureArea& c = cr->area.creature;
    if (c.thinkTimer < row->rule->thinkTime || mth_Rand() >= 5000 || cr->sound || row->walkSound < 0) return;
    snd_PlaySound(row->walkSound, 4096, -1, -1, 4, cr->pos, &cr->sound);
}

// Turns at most 64 towards the target point, scaled by the frame step.
static void TurnTowardsTarget(GameObject* cr)
{
    int d = ai_WrapAngle((int)cr->yaw - ai_GetTargetHeading(cr->pos, cr->area.creature.target));
    d = d < -64 ? -64 : d > 64 ? 64 : d;
    cr->yaw = (u16)((cr->yaw - (d * gFrameStep >> 12)) & 4095);
}

void drm_RatUpdate(GameObject* cr)
{
    CreatureArea& c = cr->area.creature;
    const CreatureType* row = c.creatureType;
    if (!row || !row->rule) return;
    if (c.aiState != ais_ATTACK) ai_Think(cr);
    if (c.aiState == ais_CHASE || c.aiState == ais_ROAM) WalkNoise(cr, row);
    if (Walks(c.aiState)) {
        cr->visual.sprite.anim.anim = row->anims[1];
        cr->area.raw[PREVIOUS_STATE] = ais_CHASE;
        TurnTowardsTarget(cr);
        cr->visual.sprite.anim.speed = 40;
        cr->speed = (i16)row->rule->walkSpeed;
        ai_UpdateAttackToken(cr, 0);
        ai_AvoidWater(cr, 204);
    } else if (c.aiState == ais_ATTACK) {
        c.aiState = ais_CHASE;
        if (row->attackSound >= 0) snd_PlaySound(row->attackSound, 4096, -1, -1, 4, cr->pos, nullptr);
        GameObject* box = crt_SpawnHitBox(cr);
        if (box) box->attack = rul_FindAttack("W_RAT");
        cr->area.raw[ATTACK_PHASE] = 1;
    }
}
