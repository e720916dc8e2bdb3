// regions/ruins/flyers.cpp — the ruins' creatures that fly or swim: the drone that rests until the
// hero stands on poison ground and then rises and shoots green bolts, the parrot that keeps its home,
// flies to the berries or follows the hero, the fish source and the fish it lets out one at a time.
#include <cstddef>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/frame.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
#include "render/particle.h"
#include "render/terrain.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/objtype.h"

// rui_Flyer lays this struct over the object's raw area, so it must fit there.
static_assert(sizeof(RuinsFlyerArea) <= sizeof(ObjectClassArea::raw));
static_assert(sizeof(CreatureArea) == sizeof(RuinsFlyerArea::creature));
// The shared frame-creature helpers see the same bytes as a FrameCreatureArea. The fields used by
// both must therefore sit at equal offsets, and baseHeight must end before carried begins.
static_assert(offsetof(RuinsFlyerArea, animState) == offsetof(FrameCreatureArea, animState));
static_assert(offsetof(RuinsFlyerArea, attackDone) == offsetof(FrameCreatureArea, attackDone));
static_assert(offsetof(RuinsFlyerArea, timer) == offsetof(FrameCreatureArea, timer));
static_assert(offsetof(RuinsFlyerArea, baseHeight) + sizeof(u16) <= offsetof(FrameCreatureArea, carried));

constexpr int STAND = 0, MOVE = 1, ATTACK = 2;   // the row's animation slots
constexpr u8 POISON_GROUND = 1;
constexpr i32 DRONE_RISE = 8192;
constexpr i32 DRAWN_MARGIN = 6144;
constexpr i32 PARROT_HOVER = 6144;
constexpr i32 PARROT_KEEP_AWAY = 10240;
constexpr i32 FISH_SHY = 6144;
constexpr u32 MISSILE_FLAGS = 0x5400;

RuinsFlyerArea* rui_Flyer(GameObject* cr) { return reinterpret_cast<RuinsFlyerArea*>(&cr->area); }

// Reads through row->rule, so callers need a row whose rule has been found.
static i16 Walk(const CreatureType* row) { return (i16)row->rule->walkSpeed; }
// Clamping stops a timer that is left running from wrapping round to a positive value, which would
// break the tests for below zero.
static void CountDown(i16& t) { t = mth_ClampS16((i64)t - frm_Scale(16)); }
static void SetRate(GameObject* cr, i16 rate) { cr->visual.sprite.anim.speed = rate; }

static void NamedSound(GameObject* cr, const char* name, SoundChannel** bind)
{
    rgn_SoundAt(cr, snd_FindSound(name), bind);
}

// Inside the landscape drawn around the camera, widened by the margin on each side.
static bool InDrawnArea(const i32 pos[3], i32 margin)
{
    // The sum is made in 64 bits so that far positions can't overflow. With 10 view cells and a
    // margin of 6144, the limit is 16384 on each side of the focus.
    const i64 half = (i64)gViewCells * 1024 + margin;
    return mth_Abs64((i64)pos[0] - gCameraFocus[0]) < half && mth_Abs64((i64)pos[2] - gCameraFocus[2]) < half;
}

// --- the drone ---------------------------------------------------------------------------------

static void Spark(const i32 pos[3])
{
    Glow* g = glw_Create(pos, (u16)(32 + (mth_Rand() & 63)), (u16)(32 + (mth_Rand() & 31)), 0);
    if (!g) return;
    for (int k = 0; k < 3; k++) g->velocity[k] = (i16)(512 - mth_Rand() / 32);
    g->life = (i16)(1024 + (mth_Rand() & 2047));
    g->lifeRate = (i16)(32 + (mth_Rand() & 63));
    g->colour[0] = 120, g->colour[1] = 255, g->colour[2] = 0;
}

// Makes the bolt and aims it once, at the hero's position at this moment; rui_UpdateDroneShot
// doesn't steer it afterwards, so the hero can step aside. Returns null when no object can be had.
GameObject* rui_FireDroneShot(GameObject* drone)
{
    GameObject* s = obj_Create(okd_EFFECT);
    if (!s) return nullptr;
    // prevPos is set as well, so the new bolt starts without a false movement from an old
    // position.
    for (int k = 0; k < 3; k++) s->pos[k] = s->prevPos[k] = drone->pos[k];
    if (const GameObject* hero = gHeroObject) {
        s->yaw = (u16)(ai_GetHeading(s->pos, hero->pos) & 4095);
        i32 flat[2] = { hero->pos[0] - s->pos[0], hero->pos[2] - s->pos[2] };
        // The pitch comes from the height difference over the flat distance, turned by half a
        // circle; the mask brings negative results back into 0 to 4095.
        s->pitch = (u16)((mth_Atan2(hero->pos[1] - s->pos[1], mth_FastLength2D(flat)) - 2048) & 4095);
    } else {
        s->yaw = drone->yaw;
    }
    s->fallSpeed = -1433;
    s->speed = 1433;
    s->behave = rui_UpdateDroneShot;
    s->draw = rui_DrawDroneShot;
    s->life = 1440;
    s->range = 0;
    s->flagsA |= MISSILE_FLAGS;
    s->typeMask = otm_HARMFUL;
    s->radius = s->height = 1024;
    s->contactMask |= otm_HERO;
    s->attack = rul_FindAttack("W_DROHNE");
    NamedSound(drone, "RUINDROHNE_ATTACK", nullptr);
    return s;
}

void rui_DrawDroneShot(GameObject* s)
{
    // The beam's tail lies up to 1024 units behind the bolt along its yaw, shifted in height by
    // its pitch, so the streak follows the flight.
    const i32 from[3] = { s->pos[0] - (i32)(((i64)ang_Sin(s->yaw) * 1024) >> 12),
                          s->pos[1] + (i32)(((i64)ang_Sin(s->pitch) * 1024) >> 12),
                          s->pos[2] + (i32)(((i64)ang_Cos(s->yaw) * 1024) >> 12) };
    gRuinsCalls.drawBeam(from, s->pos, anm_FindSprite("LIGHTNING_GREEN"), 409, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 0, 0);
}

void rui_UpdateDroneShot(GameObject* s)
{
    s->flagsB |= ofb_VISIBLE;
    // The bolt lives until it is blocked, touches something or stands exactly at ground height. It
    // is then only flagged for removal, so its position is still valid for the sparks.
    if (!(s->flagsA & (ofa_BLOCKED | ofa_TOUCHING)) && s->pos[1] != s->ground) return;
    for (int i = 0; i < 8; i++) Spark(s->pos);
    s->flagsA |= ofa_REMOVED;
}

// st is a set of bits kept in attackDone: ACTIVE while the drone is up, PENDING once a shot has
// been fired, COOLING while the timer runs to the next one.
void rui_UpdateDrone(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    RuinsFlyerArea* a = rui_Flyer(cr);
    u8& st = a->attackDone;
    // High above the ground the drone stays active even if the hero leaves the poison. The plain
    // assignment also drops PENDING and COOLING, so up there the timer alone spaces the shots.
    if (mth_Abs64((i64)cr->pos[1] - cr->ground) > 2048) st = RDR_ACTIVE;
    const GameObject* hero = gHeroObject;
    if (hero && hero->material == POISON_GROUND && rgn_InAnim(cr, row, STAND) && hero->fallSpeed == 0) {
        st = RDR_ACTIVE;
        if (!cr->sound) NamedSound(cr, "RUINDROHNE_FLY", &cr->sound);
    }
    if (!(st & RDR_ACTIVE)) {
        rgn_SetAnim(cr, row, STAND);
        // Holding the timer at 0 while at rest means a woken drone must first count below zero, so
        // it fires on a later update than the one that wakes it.
        a->timer = 0;
    } else {
        rgn_SetAnim(cr, row, MOVE);
        // Rises until 8192 above the ground. The last step may pass that height a little, as it
        // isn't clamped. The body size stays zero from here until the reset below.
        if ((i64)cr->pos[1] < (i64)cr->ground + DRONE_RISE) {
            cr->pos[1] += frm_Scale(256);
            cr->radius = cr->height = 0;
        }
        if (a->timer < 0 && !(st & RDR_PENDING)) {
            rui_FireDroneShot(cr);
            st |= RDR_PENDING;
        }
        // Runs in the same update as the shot: the timer is refilled to 480 before the next update
        // can test it, which prevents a second bolt at once.
        if ((st & RDR_PENDING) && !(st & RDR_COOLING)) {
            a->timer = 480;
            st |= RDR_COOLING;
        }
        if ((st & RDR_COOLING) && a->timer < 0) st &= (u8) ~(RDR_PENDING | RDR_COOLING);
        CountDown(a->timer);
    }
    // Outside the drawn area the drone goes back to rest with its size restored, so it has to be
    // woken again by the hero.
    if (InDrawnArea(cr->pos, DRAWN_MARGIN)) return;
    st = 0;
    rgn_SetAnim(cr, row, STAND);
    cr->pos[1] = 2048;
    cr->speed = 0;
    cr->radius = cr->height = 1024;
}

// --- the parrot --------------------------------------------------------------------------------

static void Hover(GameObject* cr) { rgn_EaseHeight(cr, (i64)cr->ground + PARROT_HOVER, 96); }

// animState is set back to 0 so that the next bait starts with the approach and not with a step
// left over from an earlier one.
static void Fly(GameObject* cr, const CreatureType* row)
{
    rgn_SetAnim(cr, row, MOVE);
    rui_Flyer(cr)->animState = 0;
    SetRate(cr, 64);
    cr->speed = Walk(row);
    Hover(cr);
}

// Moves a value by at most the given amount and lands exactly on the goal: with a limit of 96,
// going from 0 to 500 gives 96, and from 0 to 40 gives 40.
static i32 Toward(i32 from, i32 to, i32 most)
{
    const i64 d = (i64)to - from;
    return (i32)(from + (d > most ? most : d < -most ? -most : d));
}

// Works in three steps held in animState: fly near, glide onto the bait, then eat. Steering runs
// in all three.
static void ToBait(GameObject* cr, const CreatureType* row)
{
    RuinsFlyerArea* a = rui_Flyer(cr);
    i32* target = cr->area.creature.target;
    const i32 d = obj_GetDistance(cr->pos, target);
    for (int k = 0; k < 3; k++) target[k] = gParrotBait[k];
    switch (a->animState) {
    case 0: {
        // The parrot slows as it comes near: full walk speed from 8192 outward, three quarters of
        // it at 6144, where the glide takes over.
        const i64 speed = (i64)Walk(row) * d / 8192;
        cr->speed = (i16)(speed < 0 ? 0 : speed > Walk(row) ? Walk(row) : speed);
        Hover(cr);
        if (d < 6144) a->animState = 1;
        SetRate(cr, 64);
        break;
    }
    case 1: {
        const i32 most = frm_Scale(96);
        for (int k = 0; k < 3; k++) cr->pos[k] = Toward(cr->pos[k], gParrotBait[k], most);
        if (cr->pos[1] < 3481) a->animState = 2;
        // The glide sets the position directly, so the speed must be zero or ordinary movement
        // would be added to it.
        cr->speed = 0;
        break;
    }
    default:
        SetRate(cr, 16);
        rgn_SetAnim(cr, row, ATTACK);
        // The puzzle clears its routine when it takes the bait away.
        if (gParrotBaitTaken) gParrotBaitTaken(nullptr);
        break;
    }
    ai_SteerToTarget(cr);
}

// A hero state of 0 lets the timer run down until the parrot is bored; any other state refills it
// to 480 and ends the boredom. While bored, a coin toss at each run-out of thinkTimer decides
// between circling at a distance and coming to the hero.
static void FollowHero(GameObject* cr, const CreatureType* row)
{
    RuinsFlyerArea* a = rui_Flyer(cr);
    CreatureArea& c = cr->area.creature;
    Fly(cr, row);
    const GameObject* hero = gHeroObject;
    if (!hero) return;
    for (int k = 0; k < 3; k++) c.target[k] = hero->pos[k];
    if (hero->state == 0) {
        CountDown(a->timer);
        if (a->timer < 0) a->bored = 1;
    } else {
        a->timer = 480;
        a->bored = 0;
    }
    if (!a->bored) {
        a->keepAway = 0;
    } else {
        CountDown(c.thinkTimer);
        if (c.thinkTimer < 0) {
            a->keepAway = (u8)(mth_Rand() & 1);
            c.thinkTimer = 960;
            NamedSound(cr, "PARROT", nullptr);
        }
    }
    if (a->keepAway)
        ai_SteerKeepDistance(cr, rgn_HeroDistance(cr), PARROT_KEEP_AWAY);
    else
        ai_SteerToTarget(cr);
}

void rui_UpdateParrot(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    cr->range = 102400;
    cr->flagsA &= ~ofa_TERRAIN;
    cr->radius = cr->height = 0;
    // The goals have a fixed priority: a set home beats the bait, and the bait beats the hero.
    // Only the bait's x is tested, so an x of 0 means that there is no bait.
    if (gParrotHomeSet) {
        for (int k = 0; k < 3; k++) cr->area.creature.target[k] = gParrotHome[k];
        ai_SteerKeepDistance(cr, rgn_HeroDistance(cr), PARROT_KEEP_AWAY);
        Fly(cr, row);
    } else if (gParrotBait[0] != 0) {
        ToBait(cr, row);
    } else {
        FollowHero(cr, row);
    }
}

// --- the fish source and its fish --------------------------------------------------------------

void rui_UpdateFishSource(GameObject* cr)
{
    CreatureArea& c = cr->area.creature;
    cr->radius = cr->height = 0;
    cr->flagsA = (cr->flagsA & ~(ofa_CONTACTS | ofa_GROUND)) | ofa_NODRAW;
    // Returning before the countdown means the wait starts only once no fish is left.
    if (gCreatureCountsLast[RUI_COUNT_FISH] > 0) return;
    CountDown(c.thinkTimer);
    if (c.thinkTimer >= 0) return;
    if (GameObject* fish = crt_CreateUntracked("R_ETFISH", cr->pos, "SWIM")) {
        fish->flagsA &= ~(ofa_TERRAIN | ofa_GRAVITY);
        fish->pos[1] = fish->prevPos[1] = fish->ground + 40;
        fish->contactMask = 0x1000;
        fish->flagsA |= ofa_CONTACTS | ofa_GROUND;
    }
    // The wait is refilled even when no fish could be made, so a failed attempt isn't repeated on
    // every update.
    c.thinkTimer = 960;
}

void rui_UpdateFish(GameObject* cr)
{
    // Counted before the early returns, so even a fish without a usable row keeps the source from
    // letting out another.
    gCreatureCounts[RUI_COUNT_FISH]++;
    RuinsFlyerArea* a = rui_Flyer(cr);
    CreatureArea& c = cr->area.creature;
    CreatureType* row = c.creatureType;
    if (!row) return;
    // A baseHeight of 0 marks the first update. The ground height is then kept for good, so the
    // fish swims level even where the bed changes.
    if (a->baseHeight == 0) {
        cr->flagsA &= ~ofa_SHADOW;
        a->baseHeight = (u16)cr->ground;
        row->rule = rul_FindCreature(row->key);
    }
    if (!row->rule) return;
    // The cast back to i16 restores negative heights: -100 is stored as 65436 and read as -100
    // again.
    cr->pos[1] = (i16)a->baseHeight + 409;
    if (c.thinkTimer < 1 && !cr->sound) rgn_SoundAt(cr, row->walkSound, &cr->sound);
    if (c.thinkTimer > 0) {
        CountDown(c.thinkTimer);
    } else {
        // The random 0 to 31 varies the time between decisions. Until the timer runs out, the fish
        // keeps the plan it has.
        c.thinkTimer = mth_ClampS16((i64)row->rule->thinkTime + (mth_Rand() & 31));
        a->attackDone = 0;
        if (rgn_HeroDistance(cr) >= FISH_SHY) {
            ai_PlanWander(cr);
            c.aiState = ais_ROAM;
        } else {
            ai_PlanFlee(cr);
            c.aiState = ais_FLEE;
        }
    }
    ai_SteerToTarget(cr);
    // A fish must not hunt the hero, so a chase state is turned into flight.
    if (c.aiState == ais_CHASE) c.aiState = ais_FLEE;
    SetRate(cr, 48);
    cr->speed = Walk(row);
    // A touched fish is flagged for removal and an R_FISH object takes its place, with the same
    // yaw and roll but pitched a quarter turn (1024 of 4096).
    if (!(cr->flagsA & ofa_TOUCHING)) return;
    cr->flagsA |= ofa_REMOVED;
    const u16 angles[3] = { (u16)(cr->pitch + 1024), cr->yaw, cr->roll };
    obj_Spawn("R_FISH", cr->pos, angles);
}
