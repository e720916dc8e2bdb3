// regions/ruins/walkers.cpp — the frame the ruins' walking creatures share (count, courage, thought,
// walk sound, the moving states with their stop and guards, the attack), and the four plain kinds on
// it: the mule rat's bite, the ape's leap, the earth thing that grows in and never strikes, and the
// fire skull that flies at a height and spits a fireball.
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/bow.h"
#include "hero/hero.h"
#include "regions/common/frame.h"
#include "regions/ruins/ruins.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/object.h"

constexpr int MOVE = 1, ATTACK = 2;   // the row's animation slots
constexpr u32 FALLING_FAST = ofa_TERRAIN;

static i16 Walk(const CreatureType* row) { return (i16)row->rule->walkSpeed; }

static void PlaceAt(GameObject* o, const i32 at[3])
{
    for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = at[k];
}

bool rui_FacesHero(GameObject* cr, int window)
{
    return gHeroObject && ((ai_GetHeadingError(cr, gHeroObject) + window) & 4095) < 2 * window;
}


static void Stop(GameObject* cr, const RuinsWalker& w)
{
    if (w.stopWithin && (!w.stopFacing || rui_FacesHero(cr, 1024))) rgn_StopWithin(cr, w.stopWithin, w.stopRethink);
}

static void Moving(GameObject* cr, const CreatureType* row, const RuinsWalker& w)
{
    CreatureArea& c = cr->area.creature;
    rgn_MovePose(cr, w.walkRate);
    if (!w.fleeRamp) cr->speed = Walk(row);
    if (w.stopFirst) Stop(cr, w);
    if (w.keepAway)
        ai_SteerKeepDistance(cr, rgn_HeroDistance(cr), w.keepAway);
    else
        ai_SteerToTarget(cr);
    if (!w.stopFirst) Stop(cr, w);
    if (w.attackToken) ai_UpdateAttackToken(cr, 0);
    if (w.waterDepth >= 0) ai_AvoidWater(cr, w.waterDepth);
    if (w.halfWander && c.aiState == ais_ROAM) cr->speed = (i16)(Walk(row) / 2);
}

void rui_WalkerFrame(GameObject* cr, const RuinsWalker& w)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    CreatureArea& c = cr->area.creature;
    switch (w.courage) {
    case rwc_OWN: rgn_CountCourage8(cr, w.counter); break;
    case rwc_ARCHERS: rgn_CountCourage(cr, w.counter, RUI_COUNT_ARCHER); break;
    default:
        if (w.counter < CREATURE_COUNTERS) gCreatureCounts[w.counter]++;
        break;
    }
    if (w.thinkWhileAttacking || c.aiState != ais_ATTACK) ai_Think(cr);
    if (w.walkSound != rws_NONE && c.aiState == ais_CHASE && rgn_IdleSoundDue(cr) &&
        (w.walkSound == rws_ALWAYS || mth_Rand() < 10000))
        rgn_SoundAt(cr, row->walkSound, &cr->sound);
    if (rgn_IsMovingState(c.aiState)) {
        Moving(cr, row, w);
        if (w.moving) w.moving(cr, row);
    }
    if (c.aiState != ais_ATTACK) return;
    if (w.attack)
        w.attack(cr, row);
    else
        c.aiState = ais_CHASE;
}

// --- the mule rat ------------------------------------------------------------------------------

static void Bite(GameObject* cr, const CreatureType* row)
{
    FrameCreatureArea* a = rgn_Frame(cr);
    if (a->animState != ais_ATTACK) {
        rgn_StartAttack(cr, a->creature.target);
        rgn_HitBox(cr, "W_MULERAT");
        return;
    }
    if (rgn_InAnim(cr, row, ATTACK)) return;
    a->attackDone = 0;
    a->creature.aiState = ais_CHASE;
}

static const RuinsWalker kMuleRat = { RUI_COUNT_SMALL, rwc_OWN, 1, rws_ALWAYS, 48, 1, 1, 3072, 0, 1, 1, 0,
                                      nullptr, Bite, 0, 0 };

void rui_UpdateMuleRat(GameObject* cr) { rui_WalkerFrame(cr, kMuleRat); }

// --- the ape -----------------------------------------------------------------------------------

// The leap goes up from the ground and ends on it; its box rides 1024 ahead until then. The box is
// the creature's carried one, so a box that expires in the air is forgotten with it.
static void Leap(GameObject* cr, const CreatureType* row)
{
    FrameCreatureArea* a = rgn_Frame(cr);
    rgn_SetAnim(cr, row, ATTACK);
    if (a->carried) {
        i32 at[3];
        rgn_Ahead(cr, 1024, at);
        PlaceAt(a->carried, at);
    }
    if (a->animState != ais_ATTACK) {
        if (cr->fallSpeed != 0) return;
        cr->visual.sprite.anim.speed = 64;
        rgn_FaceTarget(cr);
        cr->fallSpeed = -10240;
        cr->speed = (i16)(3 * Walk(row));
        a->animState = ais_ATTACK;
        rgn_SoundAt(cr, row->attackSound, nullptr);
        GameObject* box = rgn_HitBox(cr, "W_APE");
        if (box) box->life = 144;
        rgn_CarryHitBox(cr, box);
        return;
    }
    if (cr->fallSpeed != 0) return;
    rgn_DropCarried(cr);
    a->creature.aiState = ais_CHASE;
    cr->speed = Walk(row);
}

static const RuinsWalker kApe = { RUI_COUNT_APE, rwc_OWN, 1, rws_SOMETIMES, 64, 1, 1, 3072, 1, 0, 1, 409,
                                  nullptr, Leap, 0, 0 };

void rui_UpdateApe(GameObject* cr)
{
    rui_WalkerFrame(cr, kApe);
    if (!(cr->flagsA & FALLING_FAST) && cr->fallSpeed > 8192) cr->flagsA |= FALLING_FAST;
}

// --- the earth thing ---------------------------------------------------------------------------

static const RuinsWalker kEarthThing = { RUI_COUNT_EARTHTHING, rwc_NONE, 0, rws_NONE, 32, 0, 0, 0, 0, 0, 1, -1,
                                         nullptr, nullptr, 0, 0 };

void rui_UpdateEarthThing(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    // The voodoo summoner makes it small; it grows to full size.
    if (cr->scale[0] < 256) {
        const i32 x = cr->scale[0] + frm_Scale(16);
        cr->scale[0] = cr->scale[1] = cr->scale[2] = (u16)(x > 256 ? 256 : x);
    }
    rui_WalkerFrame(cr, kEarthThing);
    cr->visual.sprite.anim.speed = 32;
    cr->speed = Walk(row);
}

// --- the fire skull ----------------------------------------------------------------------------

// Near its ground and not below the hero, or far from him: 3072 over the ground 2048 ahead; else
// 3072 over the hero while he stands.
static void SkullHeight(GameObject* cr, const CreatureType*)
{
    if (!gHeroObject) return;
    const GameObject* hero = gHeroObject;
    const i32 level[3] = { cr->pos[0], hero->pos[1], cr->pos[2] };
    const bool nearGround = mth_Abs64((i64)cr->pos[1] - cr->ground) <= 2048 && cr->pos[1] >= hero->pos[1];
    i64 goal;
    if (nearGround || obj_GetDistance(hero->pos, level) >= 10240) {
        i32 ahead[3];
        rgn_Ahead(cr, 2048, ahead);
        i32 ground = cr->ground;
        obj_GetGroundAndWater(ahead, &ground);
        goal = (i64)ground + 3072;
    } else {
        if (hero->fallSpeed != 0) return;
        goal = (i64)hero->pos[1] + 3072;
    }
    rgn_EaseHeight(cr, goal, 256);
}

static void SpitFire(GameObject* cr, const CreatureType* row)
{
    FrameCreatureArea* a = rgn_Frame(cr);
    CreatureArea& c = a->creature;
    const bool started = a->animState == ais_ATTACK;
    if (!started && !(a->animState == ais_CHASE && rui_FacesHero(cr, 512))) {
        c.aiState = ais_CHASE;
        return;
    }
    if (!started) {
        rgn_StartAttack(cr, gHeroObject->pos);
        cr->speed = (i16)(2 * Walk(row));
    }
    if (cr->visual.sprite.anim.frame == 2 && !a->attackDone) {
        a->attackDone = 1;
        i32 at[3];
        rgn_Ahead(cr, 3072, at);
        at[1] += 819;
        const u16 angles[3] = { cr->yaw, cr->pitch, cr->roll };
        if (GameObject* fb = wpn_ShootFireball(at, angles, 400)) fb->attack = rul_FindAttack("W_FIRESKULL");
    }
    if (!rgn_InAnim(cr, row, ATTACK)) {
        c.aiState = ais_CHASE;
        cr->speed = Walk(row);
    }
}

static const RuinsWalker kFireSkull = { RUI_COUNT_FIRESKULL, rwc_NONE, 0, rws_ALWAYS, 64, 0, 0, 0, 0, 0, 1, -1,
                                        SkullHeight, SpitFire, 0, 0 };

void rui_UpdateFireSkull(GameObject* cr) { rui_WalkerFrame(cr, kFireSkull); }
