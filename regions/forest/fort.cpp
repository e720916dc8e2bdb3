// regions/forest/fort.cpp — the kobold fort: what the chief's death does to its kobolds, its twister
// and Gwen's cage.
#include <cstring>

#include "foundation/random.h"
#include "foundation/units.h"
#include "regions/common/frame.h"
#include "regions/common/region.h"
#include "regions/forest/forest.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/objeffect.h"
#include "world/object.h"

u8 gTwisterActive;
u8 gTwisterDissolving;
u8 gKoboldChiefActive;

constexpr u32 ofb_CHIEF = 0x80000;
constexpr int MOVE = 1, ATTACK = 2;   // the row slots of the creature animations
constexpr int ATTACK_CYCLES = 3;

static void CountDown(i16& timer) { timer = mth_ClampS16(i32(timer) - frm_Ticks()); }

// The chief keeps its start height in the leap word, its first frame in the mode byte, its attack
// cycle in struck2 and the cycles done in struck. It stands at its start height whatever the ground.
void frs_UpdateKoboldChief(GameObject* cr)
{
    cr->flagsB |= ofb_CHIEF;
    gKoboldChiefActive = 1;
    ForestCreatureArea* a = frs_Creature(cr);
    CreatureArea& c = a->creature;
    if (!a->mode) {
        a->mode = 1;
        a->leapt = u32(cr->ground);
    }
    cr->pos[1] = i32(a->leapt);
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    if (c.thinkTimer > 0) {
        CountDown(c.thinkTimer);
    } else {
        ai_PlanWander(cr);
        c.thinkTimer = i16(row->rule->thinkTime + mth_RandBelow(32));
    }
    if (c.thinkTimer >= row->rule->thinkTime && !cr->sound && c.aiState == ais_CHASE && cr->speed != 0)
        rgn_Sound3D(row->walkSound, 4096, cr, &cr->sound);
    if (c.attackTimer >= 0) {
        a->prevState = c.aiState;
        rgn_SetAnim(cr, row, MOVE);
        cr->visual.sprite.anim.speed = 48;
        cr->speed = i16(row->rule->walkSpeed);
        ai_SteerToTarget(cr);
        i32 ahead[3], ground;
        rgn_Ahead(cr, 1024, ahead);
        obj_GetGroundAndWater(ahead, &ground);
        const bool drop = i64(ground) < i64(cr->pos[1]) - 2048;
        const bool edge = ai_GetCellFlags(ahead, CELL_BOUNDARY) && !ai_GetCellFlags(cr->pos, CELL_BOUNDARY);
        if (drop || edge) {
            c.aiState = ais_ROAM;
            cr->speed = 16;
            cr->visual.sprite.anim.speed = 16;
            if (c.thinkTimer < 0) cr->yaw = u16((cr->yaw + ((mth_Rand() & 1) ? 128 : -128)) & 4095);
        }
        CountDown(c.attackTimer);
        return;
    }
    // Three swings with no strike of their own, then the walk again.
    if (!a->struck2) {
        rgn_SetAnim(cr, row, ATTACK);
        cr->visual.sprite.anim.speed = 64;
        a->prevState = ais_ATTACK;
        cr->speed = 0;
        a->struck = 0;
        a->struck2 = 1;
        return;
    }
    if (rgn_InAnim(cr, row, ATTACK)) return;
    if (++a->struck >= ATTACK_CYCLES) {
        a->struck2 = 0;
        c.attackTimer = mth_ClampS16(row->rule->attackTime);
        return;
    }
    rgn_SetAnim(cr, row, ATTACK);
}

// The fort falls: Gwen's rescue (or the door again), the twister dissolves and, when the chief has
// run, every kobold of the fort explodes.
void frs_KoboldChiefDeath(GameObject*)
{
    frs_CheckKoboldDoor();
    gTwisterDissolving = 1;
    if (gKoboldChiefActive != 1) return;
    for (GameObject& o : gObjectPool) {
        if (!o.kind || (o.flagsA & (ofa_REMOVED | ofa_DEAD)) || !(o.typeMask & otm_CREATURE)) continue;
        if (!o.name || std::strncmp(o.name, "KOBOLD", 6) != 0) continue;
        o.flagsA = ofa_CUTSCENE | ofa_DEAD;
        GameObject* blast = obj_SpawnExplosion(o.pos, mth_RandBelow(3), mth_RandBelow(3));
        if (blast) blast->flagsA |= ofa_CUTSCENE;
    }
}
