// regions/ruins/servants.cpp — two of the Old One's servants: the hulax, all but invisible, that
// charges at the hero behind a box that rides ahead of it, and the archer that stands, turns
// towards the hero and shoots blue bolts.
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/frame.h"
#include "regions/hive/hive.h"
#include "regions/ruins/ruins.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/object.h"

// Drives two creatures one step at a time and makes the bolt that one of them fires. Each update
// branches on aiState: a moving state steers the creature, ais_ATTACK hands over to Charge or
// Shoot. animState remembers which phase was last set up, so the preparation of an attack runs on
// its first step only, and the update's moving branch must reset it before the next attack is
// prepared.
constexpr int MOVE = 1, ATTACK = 2;   // the row's animation slots
constexpr u8 SEES_HULAX = 1;          // the protection item that shows a charging hulax

static i16 Walk(const CreatureType* row) { return (i16)row->rule->walkSpeed; }

static void Shade(GameObject* cr, u8 v) { cr->colour[0] = cr->colour[1] = cr->colour[2] = v; }

// The sum is made in i32 and clamped before it goes back into the byte, so 10 - 16 gives 0 and not
// 250.
static void ShadeBy(GameObject* cr, i32 d)
{
    for (u8& ch : cr->colour) {
        const i32 v = ch + d;
        ch = (u8)(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

// Fades out 16 a step; 1 once it is dark.
static bool FadeOut(GameObject* cr)
{
    if (cr->colour[0] > 16) {
        ShadeBy(cr, -frm_Scale(16));
        return false;
    }
    Shade(cr, 0);
    return true;
}

// --- the hulax ---------------------------------------------------------------------------------

static void Charge(GameObject* cr, const CreatureType* row)
{
    FrameCreatureArea* a = rgn_Frame(cr);
    cr->radius = 1024;
    if (gHeroObject) {
        // The heading error is cut to 128 either way before scaling, so an error of 300 turns the
        // hulax by frm_Scale(128) only; the mask keeps yaw within the 4096 units of a full turn.
        const int e = ai_WrapAngle(cr->yaw - ai_GetTargetHeading(cr->pos, gHeroObject->pos));
        cr->yaw = (u16)((cr->yaw - frm_Scale(e < -128 ? -128 : e > 128 ? 128 : e)) & 4095);
    }
    if (a->carried) {
        i32 at[3];
        rgn_Ahead(cr, 1024, at);
        for (int k = 0; k < 3; k++) a->carried->pos[k] = a->carried->prevPos[k] = at[k];
    }
    if (a->animState != ais_ATTACK) {
        cr->speed = (i16)(4 * Walk(row));
        // The timer falls by frm_Scale(16) a step, so 480 lasts 30 unscaled steps; then the hulax
        // fades to black before it gives up the charge.
        a->timer = 480;
        a->animState = ais_ATTACK;
        rgn_SoundAt(cr, row->walkSound, nullptr);
        if (GameObject* box = rgn_HitBox(cr, "W_HULAX")) {
            box->flagsA &= ~ofa_TERRAIN;
            box->pos[1] -= 2048;
            box->prevPos[1] = box->pos[1];
            box->yaw = cr->yaw;
            box->speed = cr->speed;
            // The box gets no time limit, so each way out of the charge has to drop it: the faded
            // end, the moving branch and death.
            box->life = LIFE_ENDLESS;
            rgn_CarryHitBox(cr, box);
        }
    } else if (a->timer >= 1) {
        a->timer = mth_ClampS16((i64)a->timer - frm_Scale(16));
        // Only a hero with the right protection sees it light up.
        if (hero_Protection() == SEES_HULAX) {
            if (cr->colour[0] < 240)
                ShadeBy(cr, frm_Scale(16));
            else
                Shade(cr, 255);
        }
    } else if (FadeOut(cr)) {
        a->creature.aiState = ais_CHASE;
        rgn_DropCarried(cr);
    }
    ai_AvoidWater(cr, 4096);
}

void rui_UpdateHulax(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    CreatureArea& c = a->creature;
    gCreatureCounts[RUI_COUNT_SERVANT]++;
    cr->flagsA &= ~ofa_TERRAIN;
    // A charging hulax does not think, so its state stays ais_ATTACK until Charge itself changes
    // it.
    if (c.aiState != ais_ATTACK) ai_Think(cr);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_DropCarried(cr);
        rgn_SetAnim(cr, row, MOVE);
        cr->speed = Walk(row);
        a->animState = ais_CHASE;
        FadeOut(cr);
        cr->radius = 0;
        if (!ai_GetCellFlags(cr->pos, 1))
            ai_SteerKeepDistance(cr, rgn_HeroDistance(cr), 8192);
        else
            ai_SteerToTarget(cr);
        ai_AvoidWater(cr, 4096);
    } else if (c.aiState == ais_ATTACK) {
        Charge(cr, row);
    }
    // Height is pinned to 0 on every step, whatever the steering did.
    cr->pos[1] = 0;
    cr->flagsA &= ~ofa_GRAVITY;
}

// A hulax killed in its charge leaves no invisible box behind to hurt the hero.
void rui_OnHulaxDeath(GameObject* cr) { rgn_DropCarried(cr); }

// --- the archer --------------------------------------------------------------------------------

GameObject* rui_ShootArcherBolt(GameObject* cr)
{
    GameObject* b = obj_Create(okd_EFFECT);
    if (!b) return nullptr;
    for (int k = 0; k < 3; k++) b->pos[k] = b->prevPos[k] = cr->pos[k];
    b->pos[1] = b->prevPos[1] = cr->pos[1] + 3072;
    b->yaw = cr->yaw;
    b->fallSpeed = 0;
    b->speed = 1433;
    b->behave = hiv_UpdateBlueBolt;
    b->draw = hiv_DrawBlueBolt;
    b->life = 1440;
    b->range = 0;
    b->flagsA = (b->flagsA & ~ofa_GRAVITY) | 0x5400;
    b->typeMask = otm_HARMFUL;
    b->attack = rul_FindAttack("W_ARCHER");
    b->radius = b->height = 1024;
    b->contactMask |= otm_HERO;
    return b;
}

static void Shoot(GameObject* cr, const CreatureType* row)
{
    FrameCreatureArea* a = rgn_Frame(cr);
    CreatureArea& c = a->creature;
    // A shot starts only from the chase and with the hero in front; otherwise the archer returns
    // to chasing, where the update turns it. Once begun, the shot runs on without this test.
    if (!(a->animState == ais_ATTACK || (a->animState == ais_CHASE && rui_FacesHero(cr, 1024)))) {
        c.aiState = ais_CHASE;
        return;
    }
    cr->visual.sprite.anim.speed = 32;
    if (a->animState != ais_ATTACK) {
        rgn_FaceTarget(cr);
        cr->speed = 0;
        a->animState = ais_ATTACK;
        rgn_SoundAt(cr, row->attackSound, nullptr);
        rgn_SetAnim(cr, row, ATTACK);
    }
    // Frame 2 can last several steps, so attackDone holds the archer to one bolt a shot. It is set
    // even when no object could be made, and that shot then stays empty.
    if (cr->visual.sprite.anim.frame == 2 && !a->attackDone) {
        rui_ShootArcherBolt(cr);
        a->attackDone = 1;
    }
    // The shot is over once the MOVE animation is back; clearing attackDone arms the next one.
    if (rgn_InAnim(cr, row, MOVE)) {
        c.aiState = ais_CHASE;
        cr->speed = Walk(row);
        a->attackDone = 0;
    }
}

void rui_UpdateArcher(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    CreatureArea& c = a->creature;
    gCreatureCounts[RUI_COUNT_ARCHER]++;
    gCreatureCounts[RUI_COUNT_SERVANT]++;
    // Thinking pauses while the ATTACK animation plays, so no new decision cuts the shot short.
    if (!rgn_InAnim(cr, row, ATTACK)) ai_Think(cr);
    if (cr->flagsA & ofa_TOUCHING) c.thinkTimer = -1;
    if (c.aiState == ais_CHASE && rgn_IdleSoundDue(cr)) rgn_SoundAt(cr, row->walkSound, &cr->sound);
    if (rgn_IsMovingState(c.aiState)) {
        cr->visual.sprite.anim.speed = 0;
        rgn_SetAnim(cr, row, MOVE);
        a->animState = c.aiState;
        if (gHeroObject)
            for (int k = 0; k < 3; k++) c.target[k] = gHeroObject->pos[k];
        obj_TurnTowards(cr, ai_GetTargetHeading(cr->pos, c.target), 64);
        ai_UpdateAttackToken(cr, 0);
        ai_AvoidWaterRepath(cr, 3686);
    } else if (c.aiState == ais_ATTACK) {
        Shoot(cr, row);
    }
}
