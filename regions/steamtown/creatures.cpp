// regions/steamtown/creatures.cpp — the steam town's creatures: the animals of the square, the mine's
// miner, emitter, daudin and stone pile, the caves' crystaron, levran and shoteht, and the crypt's undead.
#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "hero/bow.h"
#include "regions/canyon/canyon.h"
#include "regions/common/frame.h"
#include "regions/common/region.h"
#include "regions/steamtown/steamtown.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/model.h"
#include "render/particle.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/objeffect.h"

// Moves, animates and arms the creatures of the region, one update per creature and frame. A
// creature's routine fetches its row, gives up without one, and then turns the state in aiState
// into heading, speed, animation and sound. Its private fields are a SteamCreatureArea laid over
// the object's own area, which must therefore be large enough. Where an attack lasts several
// frames, animState tells whether it has been set up, and the routine ends it by putting aiState
// back to ais_CHASE. Hit boxes, missiles and carried objects may fail to be created, and the
// routines go on without them.
static_assert(sizeof(SteamCreatureArea) <= sizeof(ObjectClassArea::raw));

// This is a view and not a copy: what is written through the pointer changes the object itself.
SteamCreatureArea* stm_Creature(GameObject* cr) { return reinterpret_cast<SteamCreatureArea*>(&cr->area); }

// The row slots of the creature animations.
constexpr int STAND = 0, MOVE = 1, ATTACK = 2, HIT = 3, EXTRA1 = 4, EXTRA2 = 5;
// The head counters of the shoteht's courage and the living daudins.
constexpr int SHOTEHT_GROUP = 0, DAUDIN_GROUP = 1;

static i16 Walk(const CreatureType* row) { return (i16)row->rule->walkSpeed; }
static void SetRate(GameObject* cr, i16 rate) { cr->visual.sprite.anim.speed = rate; }
static int FrameOf(GameObject* cr) { return cr->visual.sprite.anim.frame; }
// A timer may end below zero: 3 less 5 ticks leaves -2. The routines therefore test for "< 1" or
// "> 0" and not for 0 exactly. The clamp keeps a long countdown from wrapping round to a large
// positive value.
static void CountDown(i16& t) { t = mth_ClampS16(t - frm_Ticks()); }

// The row's walk sound at the creature, bound to its handle so that one plays at a time.
static void IdleSound(GameObject* cr, const CreatureType* row)
{
    if (!cr->sound) rgn_Sound3D(row->walkSound, 4096, cr, &cr->sound);
}

// With no handle bound, an attack sound neither waits for the creature's idle sound nor blocks the
// next one.
static void AttackSound(GameObject* cr, const CreatureType* row) { rgn_Sound3D(row->attackSound, 4096, cr, nullptr); }

static void NamedSound(GameObject* cr, const char* name, SoundChannel** bind)
{
    rgn_Sound3D(snd_FindSound(name), 4096, cr, bind);
}

static i32 HeroHeading(GameObject* cr)
{
    // Without a hero the creature's own heading is returned, so that "yaw minus heading" comes to
    // 0 and it has nothing to turn towards.
    return gHeroObject ? ai_GetTargetHeading(cr->pos, gHeroObject->pos) : cr->yaw;
}

// Turns the heading by the wrapped difference, at most `most` either way, per step.
static void TurnBy(GameObject* cr, int turn, int most)
{
    turn = ai_WrapAngle(turn);
    turn = turn < -most ? -most : turn > most ? most : turn;
    // The turn is subtracted, so callers pass their yaw minus the wanted heading. At yaw 1000 with
    // 700 wanted, the turn is 300; a limit of 64 cuts it to 64, and the yaw falls by that much,
    // scaled to the frame. The mask keeps it within the 4096 units of a full turn.
    cr->yaw = (u16)((cr->yaw - frm_Scale(turn)) & 4095);
}

static void PlaceAt(GameObject* obj, const i32 at[3])
{
    // The previous position is set as well, so that the jump does not pass for a movement from the
    // old place.
    for (int k = 0; k < 3; k++) obj->pos[k] = obj->prevPos[k] = at[k];
}

static GameObject* HitBox(GameObject* cr, const char* attack)
{
    // The box can be null when none could be made, so callers must test it before they place or
    // move it.
    GameObject* box = crt_SpawnHitBox(cr);
    if (box) box->attack = rul_FindAttack(attack);
    return box;
}

// The object it carries, while that record still holds it.
static GameObject* Carried(SteamCreatureArea* a)
{
    GameObject* o = a->carried;
    // A record can be given to another object after the first is gone, and then the pointer alone
    // would lead to a stranger. The serial, the kind and the removed flag must all still fit;
    // otherwise the pointer is cleared, and the caller sees null.
    if (o && (o->serial != a->carriedSerial || !o->kind || (o->flagsA & ofa_REMOVED))) o = a->carried = nullptr;
    return o;
}

// The serial is taken down together with the pointer, since Carried compares the two. Setting
// carried by hand would make the next look-up fail or accept the wrong object.
static void Carry(SteamCreatureArea* a, GameObject* o)
{
    a->carried = o;
    a->carriedSerial = o ? o->serial : 0;
}

static void DropCarried(SteamCreatureArea* a)
{
    // Going through Carried makes sure that the removed flag is not put on an object which has
    // since taken over the record.
    if (GameObject* o = Carried(a)) o->flagsA |= ofa_REMOVED;
    a->carried = nullptr;
}

static void ShadeBy(GameObject* cr, int d)
{
    // The sum is made in int and held to 0 to 255 before it goes back into a byte: 250 + 10 stays
    // at 255 instead of wrapping to 4, and 5 - 10 stops at 0.
    for (u8& c : cr->colour) c = (u8)(c + d < 0 ? 0 : c + d > 255 ? 255 : c + d);
}

static void Shade(GameObject* cr, u8 v) { cr->colour[0] = cr->colour[1] = cr->colour[2] = v; }

static void Die(GameObject* cr) { cr->flagsA |= ofa_DEAD; }

// Each puff gets two sizes of scale plus 0 to 255, so a scale of 50 gives 50 to 305. speedMask is
// a bit mask and should be one less than a power of two: 63 gives speeds of 0 to 63. A puff that
// cannot be made is skipped.
static void SmokePuffs(GameObject* at, int count, int scale, int speedMask)
{
    for (int i = 0; i < count; i++) {
        GameObject* p =
            obj_CreateSmokePuff(at->pos, (u16)(scale + (mth_Rand() & 255)), (u16)(scale + (mth_Rand() & 255)));
        if (!p) continue;
        p->blend = 1;
        p->yaw = (u16)(mth_Rand() & 4095);
        p->pitch = 0;
        p->speed = (i16)(mth_Rand() & speedMask);
    }
}

// --- animals ------------------------------------------------------------------------------------

void stm_UpdatePig(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    CreatureArea& c = cr->area.creature;
    rgn_SetAnim(cr, row, MOVE);
    SetRate(cr, 64);
    cr->speed = 0;
    cr->typeMask = otm_MUTE_NPC;
    if (c.thinkTimer > 0) {
        CountDown(c.thinkTimer);
        return;
    }
    // The wait is the rule's think time plus 0 to 1022. The roll for a grunt comes once per wait,
    // since the branch above returns while the timer runs.
    c.thinkTimer = mth_ClampS16(mth_Rand() % 1023 + (i64)row->rule->thinkTime);
    if (mth_Rand() < 10000 && !cr->sound) NamedSound(cr, mth_Rand() & 1 ? "PIG1" : "PIG2", &cr->sound);
}

void stm_UpdateChicken(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    SteamCreatureArea* a = stm_Creature(cr);
    CreatureArea& c = a->creature;
    cr->typeMask = otm_MUTE_NPC;
    // This must come before the timer is filled again just below, or the test for a spent timer
    // could hardly be met.
    if (c.thinkTimer < 1 && !cr->sound && mth_Rand() < 10000) IdleSound(cr, row);
    if (c.thinkTimer < 1)
        c.thinkTimer = mth_ClampS16((mth_Rand() & 255) + (i64)row->rule->thinkTime);
    else
        CountDown(c.thinkTimer);
    ai_PlanWander(cr);
    int turn = 0;
    // The hero coming near starts the flight, and now and then chance does so without him. The
    // flutter timer, filled anew meanwhile, lets the bird run on for a while once the cause is
    // gone.
    if (rgn_HeroDistance(cr) < 4096 || mth_Rand() < 150) {
        rgn_SetAnim(cr, row, MOVE);
        turn = cr->yaw - HeroHeading(cr) + 2048;   // away from the hero
        cr->speed = Walk(row);
        if (cr->fallSpeed == 0) cr->fallSpeed = -8192;   // a hop
        SetRate(cr, 32);
        a->flutter = 384;
        if (!cr->sound) NamedSound(cr, mth_Rand() & 1 ? "CHICKEN1" : "CHICKEN2", &cr->sound);
    } else if (cr->fallSpeed == 0) {
        // On the ground the flutter runs out first, with the speed dropping by the frame's ticks;
        // then the bird stops and stands.
        if (a->flutter < 1) {
            cr->speed = 0;
            rgn_SetAnim(cr, row, STAND);
        } else {
            CountDown(a->flutter);
            if (cr->speed > 0) cr->speed = (i16)(cr->speed - frm_Ticks());
        }
    }
    TurnBy(cr, turn, 64);
    // Against an obstacle it stops and turns a little each frame until the way is free, which
    // overrides the turn made just above.
    if (cr->flagsA & ofa_BLOCKED) {
        cr->speed = cr->fallSpeed = 0;
        cr->yaw = (u16)((cr->yaw + frm_Scale(64)) & 4095);
    }
}

// Scarabs walk, crows fly 2048 above the ground; both run from the hero.
void stm_UpdateScarab(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    SteamCreatureArea* a = stm_Creature(cr);
    CreatureArea& c = a->creature;
    if (c.thinkTimer < 1 && !cr->sound && mth_Rand() < 10000) IdleSound(cr, row);
    // A new plan is made when the timer is spent and not in every frame: flight with the hero
    // nearer than 6144, otherwise wandering. Between plans the creature just steers for the target
    // it has.
    if (c.thinkTimer < 1) {
        a->attackDone = 0;
        c.thinkTimer = mth_ClampS16((mth_Rand() & 31) + (i64)row->rule->thinkTime);
        if (rgn_HeroDistance(cr) < 6144)
            ai_PlanFlee(cr);
        else
            ai_PlanWander(cr);
    } else {
        CountDown(c.thinkTimer);
    }
    rgn_SetAnim(cr, row, MOVE);
    SetRate(cr, 64);
    if (!(cr->flagsA & ofa_GRAVITY)) {
        // The height error is cut to 128 either way, so it rises and sinks gradually. At 1000
        // above the ground it lacks 1048 and climbs by 128, scaled to the frame.
        i64 dy = (i64)cr->ground - cr->pos[1] + 2048;
        dy = dy < -128 ? -128 : dy > 128 ? 128 : dy;
        cr->pos[1] += frm_Scale((i32)dy);
    }
    ai_SteerToTarget(cr);
    cr->speed = Walk(row);
}

void stm_UpdateOilMonster(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    CreatureArea& c = cr->area.creature;
    rgn_SetAnim(cr, row, MOVE);
    SetRate(cr, 32);
    cr->speed = 0;
    // The monster stays where it is. The timer spaces out its sound, at the rule's think time plus
    // 0 to 1022.
    if (c.thinkTimer > 0) {
        CountDown(c.thinkTimer);
        return;
    }
    c.thinkTimer = mth_ClampS16(mth_Rand() % 1023 + (i64)row->rule->thinkTime);
    IdleSound(cr, row);
}

// --- the mine ----------------------------------------------------------------------------------

void stm_UpdateMineMan(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    SteamCreatureArea* a = stm_Creature(cr);
    CreatureArea& c = a->creature;
    // A dead miner's lamp goes out with him; a removed one's goes with its record.
    if (cr->flagsA & ofa_DEAD) {
        if (cr->light) lgt_Free(cr->light);
        cr->light = nullptr;
        return;
    }
    if (!(cr->flagsA & ofa_LIGHT)) {
        cr->light = lgt_Create(cr->pos, 4096, 2048, 4096, 0);
        if (cr->light) {
            lgt_SetFlicker(cr->light, (u16)(64 + (mth_Rand() & 127)), 1024);
            lgt_SetColor(cr->light, 255, 178, 20, 128, 95, 0);
        }
        // The flag is set even when no light could be made, so the lamp is tried for once and not
        // in every frame.
        cr->flagsA |= ofa_LIGHT;
    }
    // While the attack animation runs no new thought is allowed, which lets the blow finish before
    // the state can change.
    if (!rgn_InAnim(cr, row, ATTACK)) ai_Think(cr);
    if (c.thinkTimer >= row->rule->thinkTime && c.aiState == ais_CHASE && cr->speed != 0) IdleSound(cr, row);
    if (rgn_IsMovingState(c.aiState)) {
        a->animState = c.aiState;
        if (c.aiState == ais_FLEE) {
            SetRate(cr, 64);
            cr->speed = (i16)(2 * Walk(row));
        } else {
            SetRate(cr, 48);
            rgn_SetAnim(cr, row, MOVE);
            cr->speed = Walk(row);
            // Close to the hero he stops, and his animation with him. This must come after the
            // walking speed and rate are set, or those would start him again. The flight branch
            // has no such stop.
            if (rgn_HeroDistance(cr) < 4096) cr->speed = cr->visual.sprite.anim.speed = 0;
        }
        ai_SteerToTarget(cr);
        ai_UpdateAttackToken(cr, 0);
        ai_AvoidWaterAndDrops(cr, 3686);
    } else if (c.aiState == ais_ATTACK) {
        // The first frame of an attack turns him to the target, halts him and starts the
        // animation. animState records that, so later frames go on to the blow.
        if (a->animState != ais_ATTACK) {
            cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, c.target) & 4095);
            SetRate(cr, 64);
            cr->speed = 0;
            a->animState = ais_ATTACK;
            AttackSound(cr, row);
            rgn_SetAnim(cr, row, ATTACK);
            return;
        }
        // The animation can rest on frame 3 for several updates; attackDone lets the box out just
        // once. The flag is cleared when the attack animation is over.
        if (FrameOf(cr) == 3 && !a->attackDone) {
            if (GameObject* box = HitBox(cr, "W_MINEMAN")) {
                i32 at[3];
                rgn_Ahead(cr, 2457, at);
                PlaceAt(box, at);
            }
            a->attackDone = 1;
        }
        if (!rgn_InAnim(cr, row, ATTACK)) {
            c.aiState = ais_CHASE;
            cr->speed = Walk(row);
            a->attackDone = 0;
        }
    }
}

// A daudin out of the emitter, with its heading, wandering off with a flash.
static void ReleaseDaudin(GameObject* em, const CreatureType* row)
{
    GameObject* d = crt_CreateUntracked(row->model, em->pos, nullptr);
    if (!d) return;   // no room: the release counts all the same
    d->yaw = em->yaw;
    d->speed = Walk(row);
    d->hitFlash = 255;   // as long a flash as its byte holds
    d->area.creature.aiState = ais_ROAM;
    d->area.creature.thinkTimer = 960;
}

void stm_UpdateEmitter(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    SteamCreatureArea* a = stm_Creature(cr);
    CreatureArea& c = a->creature;
    cr->flagsB |= ofb_PUSHPOINT | ofb_IMMOVABLE;
    cr->flagsA = (cr->flagsA & ~ofa_TERRAIN) | ofa_CONTACTS | ofa_GROUND;
    // The emitter is pinned to its home cell in each frame, a cell being 2048 wide: cell 5 lies at
    // 10240. Moving it by its position alone has no lasting effect.
    cr->pos[0] = c.homeCell[0] * 2048;
    cr->pos[1] = 0;
    cr->pos[2] = c.homeCell[1] * 2048;
    cr->contactMask = 1;
    cr->radius = cr->height = 0;
    GameObject* sensor = Carried(a);
    if (!sensor) {
        // Without a sensor no stomp can count; it is tried again next frame.
        sensor = obj_Create(okd_SENSOR);
        if (sensor) {
            PlaceAt(sensor, cr->pos);
            sensor->typeMask = otm_AMBIENT;
            sensor->contactMask = 1;
            sensor->flagsA |= ofa_CONTACTS | ofa_GROUND;
            sensor->radius = 3072;
            sensor->height = 4505;
            Carry(a, sensor);
        }
    }
    // After a stomp the next 96 ticks do not count, so that one landing is not taken for several.
    // A stomp needs the hero in touch with the sensor and falling, which is a positive fallSpeed.
    if (a->timerB > 0) {
        a->timerB -= frm_Ticks();
    } else if (sensor && (sensor->flagsA & ofa_TOUCHING) && gHeroObject && gHeroObject->fallSpeed > 0) {
        c.thinkTimer = 0;
        a->timerB = 96;
        SmokePuffs(cr, 4, 50, 63);
        // The count is compared before it is raised, so the emitter breaks on the fourth stomp.
        // The earlier ones clear the think timer, which lets a daudin out at once if the limits
        // below allow it.
        if (a->stomps++ >= 3) {
            cr->flagsA |= ofa_REMOVED;
            stm_DestroyEmitter(cr);
        }
    }
    // Three limits hold: the timer, fewer than 3 living daudins and 7 releases in all. While the
    // living ones are too many the timer goes on sinking below zero, so a release follows as soon
    // as there is room.
    if (c.thinkTimer < 1 && gCreatureCountsLast[DAUDIN_GROUP] < 3 && a->released < 7) {
        ReleaseDaudin(cr, row);
        a->released++;
        c.thinkTimer = mth_ClampS16(row->rule->thinkTime);
    } else {
        CountDown(c.thinkTimer);
    }
    c.aiState = ais_IDLE;
}

void stm_DestroyEmitter(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    SteamCreatureArea* a = stm_Creature(cr);
    CreatureArea& c = a->creature;
    // The sensor is a separate object and would stay behind if it were not dropped here.
    DropCarried(a);
    // The animation fields belong to the sprite form of visual, so they are touched for that kind
    // alone.
    if (cr->kind == okd_SPRITE) {
        SetRate(cr, 16);
        rgn_SetAnim(cr, row, HIT);
    }
    const bool standing = c.aiState == ais_IDLE;
    if (standing) ReleaseDaudin(cr, row);
    // Called from the update, this also refills the timer that the stomp had cleared, so that the
    // release test further down does not add another daudin to the one just let out.
    c.thinkTimer = mth_ClampS16(row->rule->thinkTime);
    cr->onRemove = nullptr;   // gone altogether: the wreck takes its place
    cr->flagsA |= ofa_REMOVED;
    GameObject* wreck = obj_Create(okd_RIGID);
    if (wreck) {
        wreck->flagsB |= ofb_TERRAINLIT;
        const i32 at[3] = { cr->pos[0], 0, cr->pos[2] };
        PlaceAt(wreck, at);
        wreck->visual.rigid.model = (i16)ren_FindModel("MINE_EMITTER_2");
        wreck->behave = stm_UpdateEmitterWreck;
    }
    if (standing) SmokePuffs(cr, 8, 150, 255);
    // The sound is played at the wreck, since the emitter itself is already marked as removed.
    if (wreck) NamedSound(wreck, "EARTH", nullptr);
}

void stm_UpdateEmitterWreck(GameObject* obj) { obj->pos[1] = 0; }

void stm_UpdateDaudin(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    SteamCreatureArea* a = stm_Creature(cr);
    CreatureArea& c = a->creature;
    // The daudins add themselves up here during the frame. The emitter reads gCreatureCountsLast
    // instead, as this sum is incomplete until all of them have been updated.
    gCreatureCounts[DAUDIN_GROUP]++;
    if (c.aiState != ais_ATTACK) ai_Think(cr);
    if (c.thinkTimer >= row->rule->thinkTime) IdleSound(cr, row);
    cr->radius = 409;
    if (rgn_IsMovingState(c.aiState)) {
        SetRate(cr, 64);
        rgn_SetAnim(cr, row, MOVE);
        a->animState = ais_CHASE;
        cr->speed = Walk(row);
        ai_SteerToTarget(cr);
        ai_UpdateAttackToken(cr, 0);
        ai_AvoidWaterAndDrops(cr, 409);
        if (cr->fallSpeed > 10000) Die(cr);   // fell off an edge
    } else if (c.aiState == ais_ATTACK) {
        const int e = gHeroObject ? ai_GetHeadingError(cr, gHeroObject) : 0;
        if (a->animState == ais_CHASE && (e + 512 < 1024 && e + 512 > -1024)) {
            a->animState = ais_ATTACK;
            // The pause of 48 ticks is set before the fireball is asked for, so a failed shot
            // costs the daudin the same wait.
            a->timerB = 48;
            cr->speed = 0;
            const u16 angles[3] = { cr->yaw, cr->pitch, 0 };
            if (GameObject* f = wpn_ShootFireball(cr->pos, angles, 600)) {
                f->pos[1] = f->prevPos[1] = 204;
                f->radius = 102;
                f->height = 409;
                f->attack = rul_FindAttack("W_DAUDIN");
            }
        } else if (a->animState == ais_ATTACK) {
            a->timerB -= frm_Ticks();
            if (a->timerB < 0) c.aiState = ais_CHASE;
        } else {
            c.aiState = ais_CHASE;
        }
    }
}

void stm_UpdateStonePile(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    SteamCreatureArea* a = stm_Creature(cr);
    CreatureArea& c = a->creature;
    ai_Think(cr);
    // Any touch leaves the timer spent. It is set after ai_Think, so it takes effect in the next
    // frame's thinking.
    if (cr->flagsA & ofa_TOUCHING) c.thinkTimer = -1;
    if (rgn_IsMovingState(c.aiState)) {
        SetRate(cr, 32);
        rgn_SetAnim(cr, row, MOVE);
        a->animState = c.aiState;
        if (c.thinkTimer >= row->rule->thinkTime) IdleSound(cr, row);
        cr->speed = (i16)(c.aiState == ais_FLEE ? 2 * Walk(row) : Walk(row));
        ai_SteerToTarget(cr);
        a->stoneTimer = 0;
    }
    // Watched by the hero it creeps no further.
    const int e = gHeroObject ? ai_WrapAngle(ai_GetHeadingError(gHeroObject, cr)) : 2048;
    if ((e < 0 ? -e : e) < 1024 && c.aiState != ais_FLEE) {
        // The pile must be watched for more than 96 ticks before it freezes, and looking away sets
        // the count back to 0 at once. The count stops rising beyond the limit, so a long stare
        // cannot overflow it.
        if (a->timerB <= 96) a->timerB += frm_Ticks();
        if (a->timerB > 96) {
            if (cr->sound) snd_StopChannel(cr->sound);
            cr->sound = nullptr;
            rgn_SetAnim(cr, row, STAND);
            cr->speed = 0;
        }
    } else {
        a->timerB = 0;
    }
    // The armour follows the standing animation and not the state, so it comes and goes exactly
    // with the frozen pose.
    if (rgn_InAnim(cr, row, STAND))
        cr->flagsA |= ofa_ARMOUR;
    else
        cr->flagsA &= ~ofa_ARMOUR;
    if (c.aiState == ais_ROAM) cr->speed = 0;
    if (c.aiState != ais_ATTACK) return;
    if (a->animState != ais_ATTACK) {
        cr->speed = 0;
        rgn_SetAnim(cr, row, ATTACK);
        a->animState = ais_ATTACK;
        AttackSound(cr, row);
        return;
    }
    a->stoneTimer += frm_Ticks();
    // For as long as the attack lasts a rock is thrown each time more than 48 ticks have gathered.
    // The count starts afresh even when no rock could be made.
    if (a->stoneTimer > 48) {
        if (GameObject* s = crt_ThrowRock(cr->pos, cr->pos[1], mth_Rand() & 4095, 4095)) {
            s->fallSpeed = -6144;
            s->flagsA |= ofa_TERRAIN | ofa_GROUND;
            s->flagsB |= 0x8;
            s->typeMask |= otm_SPARE | otm_HARMFUL;
            s->behave = stm_UpdatePileRock;
            s->attack = rul_FindAttack("W_STONEPILE");
        }
        a->stoneTimer = 0;
    }
    // The attack counts as over once the moving animation is found running again.
    if (rgn_InAnim(cr, row, MOVE)) {
        c.aiState = ais_CHASE;
        cr->speed = Walk(row);
    }
}

void stm_OnStonePileDeath(GameObject*) {}

void stm_UpdatePileRock(GameObject* obj)
{
    // Within 20 of the ground the rock loses its type bits, and with them the harmful one that
    // stm_UpdateStonePile gave it.
    if ((i64)obj->pos[1] - obj->ground < 20) obj->typeMask = 0;
    if (obj->fallSpeed != 0) return;
    // This part is reached when the rock is not falling. It then loses 0 to 31 of its speed and
    // gets a slight hop of -20, so it comes to rest over a number of short bounces.
    obj->speed = (i16)(obj->speed - (mth_Rand() & 31));
    if (obj->speed < 0) {
        // It lies still for the rest of its life.
        obj->speed = 0;
        obj->typeMask = 0;
        obj->flagsA &= ~(ofa_SHADOW | ofa_ROLL);
        obj->contactMask = 0;
        obj->behave = nullptr;
    }
    obj->fallSpeed = -20;
    obj->spin = (i16)(obj->spin > 0 ? obj->spin - 10 : 0);
}

// --- the caves ---------------------------------------------------------------------------------

// While its attack pause runs, a fresh attack decision becomes a chase.
static void ThinkUnlessAttacking(GameObject* cr)
{
    CreatureArea& c = cr->area.creature;
    // In an attack, and in state 7, thinking is left out, so that the state stays until the
    // creature's own routine changes it.
    if (c.aiState == ais_ATTACK || c.aiState == 7) return;
    if (c.attackTimer > 0 && c.decision == aid_ATTACK) c.decision = aid_CHASE;
    ai_Think(cr);
}

void stm_UpdateCrystaron(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    SteamCreatureArea* a = stm_Creature(cr);
    CreatureArea& c = a->creature;
    ThinkUnlessAttacking(cr);
    if (rgn_IsMovingState(c.aiState)) {
        a->animState = ais_CHASE;
        rgn_SetAnim(cr, row, MOVE);
        if (!cr->sound && c.thinkTimer < 1) rgn_Sound3D(row->walkSound, 2048, cr, &cr->sound);
        // It tries to hold a distance of 6144 from the hero instead of closing in, since its
        // attack is a missile.
        ai_SteerKeepDistance(cr, rgn_HeroDistance(cr), 6144);
        SetRate(cr, 48);
        cr->speed = Walk(row);
        ai_AvoidWater(cr, 3686);
        ai_UpdateAttackToken(cr, 0);
        if (cr->fallSpeed > 10000) Die(cr);
    } else if (c.aiState == ais_ATTACK) {
        if (a->animState != ais_ATTACK) {
            cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, c.target) & 4095);
            cr->speed = 0;
            SetRate(cr, 64);
            a->animState = ais_ATTACK;
            rgn_SetAnim(cr, row, ATTACK);
            a->attackDone = 0;
            AttackSound(cr, row);
        }
        // The throw belongs to frame 4 of the animation. attackDone, cleared when the attack is
        // set up, keeps further updates on that frame from throwing again.
        if (FrameOf(cr) == 4 && !a->attackDone) {
            // Without a missile the throw is spent all the same.
            if (GameObject* m = crt_FireMissileAtHero(cr, 2, 0, 409)) {
                m->visual.sprite.anim.set = (i8)anm_FindSet("CRYSTARON_MISSILE");
                m->visual.sprite.anim.anim = 0;
                m->onRemove = cny_ThrowRockBurst;
                m->pos[1] += 2457;
                // The height was raised after the missile was made, so the previous position must
                // follow, or the lift would look like a movement.
                m->prevPos[1] = m->pos[1];
                m->fallSpeed = 0;
                m->radius = m->height = 2048;
                m->attack = rul_FindAttack("W_CRYSTARON");
            }
            a->attackDone = 1;
        }
        if (!rgn_InAnim(cr, row, ATTACK)) {
            c.aiState = ais_CHASE;
            cr->speed = Walk(row);
        }
    }
}

void stm_UpdateLevran(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    SteamCreatureArea* a = stm_Creature(cr);
    CreatureArea& c = a->creature;
    if (c.aiState != ais_ATTACK) ai_Think(cr);
    if (c.thinkTimer < 1) IdleSound(cr, row);
    if (rgn_IsMovingState(c.aiState)) {
        SetRate(cr, 256);
        rgn_SetAnim(cr, row, MOVE);
        a->animState = ais_CHASE;
        cr->speed = Walk(row);
        ai_SteerToTarget(cr);
    } else if (c.aiState == ais_ATTACK) {
        // A bite in passing: the box flies along with it.
        if (GameObject* box = HitBox(cr, "W_LEVRAN")) {
            box->pos[1] -= 2048;
            box->prevPos[1] = box->pos[1];
            box->yaw = cr->yaw;
            box->speed = cr->speed;
        }
        // The attack is over in the frame it began, so one decision to attack gives at most one
        // box and the flight is not interrupted.
        c.aiState = ais_CHASE;
    }
}

// The stream of sparks that runs from the hero towards the shoteht.
static void PullSparks(GameObject* cr, SteamCreatureArea* a, i32 d)
{
    const GameObject* hero = gHeroObject;
    // The number of sparks swells and shrinks with timerB: the sine, with 4096 for one, gives 1 at
    // its lowest, 3 at zero and 5 at its highest.
    const int n = ((ang_Sin(a->timerB & 4095) + 4096) >> 11) + 1;
    const int e = ai_GetHeadingError(cr, gHeroObject);
    const int dir = (e - cr->yaw) & 4095;
    for (int i = 0; i < n; i++) {
        Glow* g = glw_Create(hero->pos, (u16)(64 + (mth_Rand() & 63)), 1, 1);
        if (!g) return;
        g->pos[0] = hero->pos[0] + 256 - (mth_Rand() & 511);
        g->pos[1] = hero->pos[1] + 1024 + (mth_Rand() & 2047);
        g->pos[2] = hero->pos[2] + 256 - (mth_Rand() & 511);
        g->velocity[0] = (i16)((409 * ang_Sin(dir)) >> 12);
        g->velocity[1] = 0;
        g->velocity[2] = (i16)((409 * ang_Cos(dir)) >> 12);
        g->size = (u16)(32 + (mth_Rand() & 31));
        // The life grows with the distance, so sparks from a far hero last longer on their way.
        g->life = mth_ClampS16(d / 2 + 48);
        g->lifeRate = (i16)(256 + (mth_Rand() & 63));
        g->blend = 2;
        const u8 v = (u8)(mth_Rand() & 191);
        g->colour[0] = g->colour[1] = g->colour[2] = v;
    }
}

void stm_UpdateShoteht(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    SteamCreatureArea* a = stm_Creature(cr);
    CreatureArea& c = a->creature;
    GameObject* hero = gHeroObject;
    // In this creature attackDone is the switch of the pull: 1 while the way between it and the
    // hero was last found clear.
    if (a->attackDone == 1 && hero) {
        const i32 v[3] = { hero->pos[0] - cr->pos[0], 0, hero->pos[2] - cr->pos[2] };
        const i32 d = (i32)gm_FastLength3D(v);
        // The pull weakens with distance, from 64 at the creature to 0. At 4096 away 20 is lost
        // and 44 remains, so the hero is moved at 44/64 of full strength; from about 13108 on
        // nothing is left.
        const i64 lost = (i64)10 * d / 2048;
        const i32 s = 64 - (i32)(lost < 0 ? 0 : lost > 64 ? 64 : lost);
        const i32 h = ai_GetTargetHeading(hero->pos, cr->pos);
        hero->pos[0] += frm_Scale((((102 * ang_Sin(h)) >> 12) * s) >> 6);
        hero->pos[2] += frm_Scale((((-102 * ang_Cos(h)) >> 12) * s) >> 6);
        a->timerB += frm_Scale(256);
        // With a strength of 16 or more, sparks come in every frame; at 8 in about half of them,
        // and at 0 not at all.
        if ((mth_Rand() & 15) < s) PullSparks(cr, a, d);
    }
    // The clear way is tested just when the think timer stands at its full value, not in each
    // frame, and the answer holds until the next test.
    if (hero && c.thinkTimer >= row->rule->thinkTime)
        a->attackDone = (u8)(ai_IsPathClear(hero->pos, cr->pos, 0, 2048) ? 1 : 0);
    rgn_CountGroup(cr, SHOTEHT_GROUP);
    if (c.aiState != ais_ATTACK) ai_Think(cr);
    if (rgn_IsMovingState(c.aiState)) {
        Shade(cr, 255);
        cr->blend = 2;
        rgn_SetAnim(cr, row, MOVE);
        a->animState = ais_CHASE;
        cr->speed = Walk(row);
        ai_SteerToTarget(cr);
    } else if (c.aiState == ais_ATTACK) {
        // The box is put on the hero himself, so the blow does not depend on where the creature
        // is. Without a hero it stays where it was made.
        if (GameObject* box = HitBox(cr, "W_SHOTEHT"))
            if (hero) PlaceAt(box, hero->pos);
        c.aiState = ais_CHASE;
    }
}

// --- the crypt ---------------------------------------------------------------------------------

void stm_UpdateHulax(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    SteamCreatureArea* a = stm_Creature(cr);
    CreatureArea& c = a->creature;
    const int tick = frm_Ticks();
    if (c.aiState != ais_ATTACK) ai_Think(cr);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_SetAnim(cr, row, MOVE);
        cr->speed = Walk(row);
        a->animState = ais_CHASE;
        // Whatever ended the attack, the box must go as soon as the creature moves again, because
        // its life is endless and it would go on striking.
        DropCarried(a);
        if (cr->colour[0] < 17)
            Shade(cr, 0);
        else
            ShadeBy(cr, -tick);
        // While it roams it has no radius; the attack branch gives it 1024 again, so both branches
        // must set their own value.
        cr->radius = 0;
        if (!ai_GetCellFlags(cr->pos, 1))
            ai_SteerKeepDistance(cr, rgn_HeroDistance(cr), 8192);
        else
            ai_SteerToTarget(cr);
        ai_AvoidWater(cr, 4096);
        return;
    }
    if (c.aiState != ais_ATTACK) return;
    cr->radius = 1024;
    TurnBy(cr, cr->yaw - HeroHeading(cr), 128);
    // The box is carried along, 1024 ahead of the creature, in each frame of the attack. It is
    // fetched through Carried, as it may have been removed in the meantime.
    if (GameObject* box = Carried(a)) {
        i32 at[3];
        rgn_Ahead(cr, 1024, at);
        PlaceAt(box, at);
    }
    // The first frame sets up the rush: four times the walking speed, 480 ticks of time and the
    // box that goes with it.
    if (a->animState != ais_ATTACK) {
        cr->speed = (i16)(4 * Walk(row));
        a->timerB = 480;
        a->animState = ais_ATTACK;
        rgn_Sound3D(row->walkSound, 4096, cr, nullptr);
        if (GameObject* box = HitBox(cr, "W_HULAX")) {
            box->pos[1] -= 2048;
            box->prevPos[1] = box->pos[1];
            box->yaw = cr->yaw;
            box->speed = cr->speed;
            box->life = LIFE_ENDLESS;
            box->radius = 409;
            Carry(a, box);
        }
        // The random part is at most 2047 * 480 / 1000, which is 982, and it is added to what is
        // left of the pause. The sum is made in 64 bits and then clamped to the timer's range.
        c.attackTimer = mth_ClampS16(c.attackTimer + (i64)((mth_Rand() >> 5) & 2047) * 480 / 1000);
        ai_AvoidWater(cr, 4096);
        return;
    }
    if (a->timerB >= 1) {
        a->timerB -= tick;
        // Only a hero with the right protection sees it light up.
        if ((gHeroGear.protection & 0x7F) == 1) {
            if (cr->colour[0] < 240)
                ShadeBy(cr, tick);
            else
                Shade(cr, 255);
        }
    } else if (cr->colour[0] > 16) {
        ShadeBy(cr, -tick);
    } else {
        Shade(cr, 0);
        c.aiState = ais_CHASE;
        DropCarried(a);
    }
    ai_AvoidWater(cr, 4096);
}

// Death can come in the middle of a rush, when no later update would drop the endless box.
void stm_OnHulaxDeath(GameObject* cr) { DropCarried(stm_Creature(cr)); }

void stm_UpdateMummy(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    SteamCreatureArea* a = stm_Creature(cr);
    CreatureArea& c = a->creature;
    if (rgn_InAnim(cr, row, HIT)) SetRate(cr, 16);
    if (c.aiState != ais_ATTACK) ai_Think(cr);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_SetAnim(cr, row, MOVE);
        a->animState = ais_CHASE;
        ai_SteerToTarget(cr);
        // Within 1024 of the hero it stands still with its animation stopped, though it goes on
        // steering towards him.
        if (rgn_HeroDistance(cr) < 1024) {
            cr->speed = cr->visual.sprite.anim.speed = 0;
        } else {
            SetRate(cr, 16);
            cr->speed = Walk(row);
            IdleSound(cr, row);
        }
    } else if (c.aiState == ais_ATTACK) {
        if (a->animState != ais_ATTACK) {
            if (!cr->sound) rgn_Sound3D(row->attackSound, 4096, cr, &cr->sound);
            SetRate(cr, 32);
            rgn_SetAnim(cr, row, ATTACK);
            a->animState = ais_ATTACK;
            cr->speed = 0;
            a->attackDone = 0;
        }
        if (FrameOf(cr) == 2 && !a->attackDone) {
            // A fan of three, from its own heading: it does not turn to the hero first.
            for (int i = 0; i < 3; i++) {
                GameObject* m = crt_FireMissileAtHero(cr, 2, 1638, 409);
                if (!m) continue;
                m->visual.sprite.anim.set = (i8)anm_FindSet("MUMMY_MISSILE");
                m->visual.sprite.anim.anim = 0;
                m->attack = rul_FindAttack("W_MUMMY");
                m->fallSpeed = 0;
                m->yaw = (u16)((cr->yaw + 512 * i - 256) & 4095);
                // Set when a missile has been made, so if all three fail they are tried again for
                // as long as frame 2 lasts.
                a->attackDone = 1;
            }
        }
        if (!rgn_InAnim(cr, row, ATTACK)) {
            c.aiState = ais_CHASE;
            cr->speed = Walk(row);
            rgn_SetAnim(cr, row, MOVE);
        }
    }
}

static void ThrowBone(GameObject* cr, const CreatureType* row)
{
    // Without a bone the throw is spent all the same.
    GameObject* m = crt_FireMissileAtHero(cr, 2, 1638, 409);
    if (!m) return;
    m->visual.sprite.anim.set = (i8)anm_FindSet("SKELETON1_MISSILE");
    m->visual.sprite.anim.anim = 0;
    m->attack = rul_FindAttack("W_SKELETON");
    m->behave = crt_UpdateFallingMissile;
    m->creatureTimer = 240;   // the drop timer
    AttackSound(cr, row);
    m->fallSpeed = 0;
    m->pos[1] += 1024;
    // Both positions take the raised height, so that the bone starts there without a jump.
    m->prevPos[1] = m->pos[1];
    m->visual.sprite.anim.speed = 48;
    m->radius = 409;
    m->height = 2048;
}

void stm_UpdateSkeleton(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    SteamCreatureArea* a = stm_Creature(cr);
    CreatureArea& c = a->creature;
    ThinkUnlessAttacking(cr);
    // EXTRA1 is the heap of bones. It is read once, before the branches below change the
    // animation, and decides in each of them whether the skeleton must rise first.
    const bool lying = rgn_InAnim(cr, row, EXTRA1);
    if (c.aiState == ais_ROAM) {
        a->animState = ais_ROAM;
        if (rgn_InAnim(cr, row, MOVE)) {
            cr->speed = 0;
            rgn_SetAnim(cr, row, EXTRA2);   // it collapses, and the fall chains into the heap
            SetRate(cr, 32);
        } else if (lying) {
            // A rate of 0 holds the heap still until the skeleton has a reason to get up.
            SetRate(cr, 0);
        }
    } else if (c.aiState == ais_CHASE || c.aiState == ais_GO_HOME || c.aiState == ais_FLEE) {
        a->animState = c.aiState;
        // To rise, the heap's animation is set going again, and the skeleton merely turns towards
        // the hero. It does not walk until that animation has given way to another.
        if (lying) {
            SetRate(cr, 32);
            TurnBy(cr, cr->yaw - HeroHeading(cr), 64);
            if (!cr->sound) NamedSound(cr, "SKELETON1_WAKEUP", &cr->sound);
            return;
        }
        rgn_SetAnim(cr, row, MOVE);
        // The attack branch does not clear this flag, so it is the way back through the chase that
        // readies the next bone.
        a->attackDone = 0;
        if (c.aiState == ais_GO_HOME)
            ai_SteerToTarget(cr);
        else
            ai_SteerKeepDistance(cr, rgn_HeroDistance(cr), 8192);
        SetRate(cr, 16);
        cr->speed = Walk(row);
        if (mth_Rand() < 1000 && !cr->sound) {
            if (mth_Rand() <= 10000)
                NamedSound(cr, "SKELETON1_SEE", &cr->sound);
            else
                rgn_Sound3D(row->walkSound, 4096, cr, &cr->sound);
        }
    } else if (c.aiState == ais_ATTACK) {
        // A heap cannot throw. The state goes back to the chase, whose branch wakes the skeleton
        // first.
        if (lying) {
            c.aiState = ais_CHASE;
            return;
        }
        // The attack is set up in a frame of its own; the return leaves the frame test to the
        // updates that follow, when the new animation is under way.
        if (a->animState != ais_ATTACK) {
            cr->yaw = (u16)(HeroHeading(cr) & 4095);
            cr->speed = 0;
            SetRate(cr, 20);
            a->animState = ais_ATTACK;
            rgn_SetAnim(cr, row, ATTACK);
            return;
        }
        if (FrameOf(cr) == 2 && !a->attackDone) {
            ThrowBone(cr, row);
            a->attackDone = 1;
        }
        if (!rgn_InAnim(cr, row, ATTACK)) {
            c.aiState = ais_CHASE;
            cr->speed = Walk(row);
        }
    }
}
