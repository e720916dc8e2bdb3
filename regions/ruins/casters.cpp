// regions/ruins/casters.cpp — the ruins' casting creatures on the walking frame: the death and its
// fading soul missile, the fire demon with its light, its arrival fire and its ring of fire, the two
// voodoo warriors and their low-flying missiles, and the summoner that calls up earth things.
#include <algorithm>
#include <cstring>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/frame.h"
#include "regions/common/region.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/particle.h"
#include "shell/landscape.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/objeffect.h"

// What the summoner keeps behind the standard frame's words: the point it calls up at.
struct RuinsCasterArea {
    // Must stay first: rgn_Frame and Caster look at the same bytes, and the shared frame code
    // expects its words at the start.
    FrameCreatureArea frame;
    // Chosen in phase 1 of Summon and kept over many updates, so that smoke and creature appear at
    // the same place.
    i32 point[3];
};
// Both structs are laid over an object's raw area, so growing past it would overwrite the fields
// that follow.
static_assert(sizeof(RuinsCasterArea) <= sizeof(ObjectClassArea::raw));
static_assert(sizeof(RuinsEffectArea) <= sizeof(ObjectClassArea::raw));

constexpr int MOVE = 1, ATTACK = 2;   // the row's animation slots
constexpr u32 MISSILE_FLAGS = 0x5400;
constexpr u32 DARK_SEE_THROUGH = 0x64;
constexpr u8 STANDS_STILL = 0x1;

static RuinsCasterArea* Caster(GameObject* cr) { return reinterpret_cast<RuinsCasterArea*>(&cr->area); }
// Reads the area as effect words, which makes sense only after the maker has cleared it; the
// makers here assign an empty ObjectClassArea first.
RuinsEffectArea* rui_Effect(GameObject* o) { return reinterpret_cast<RuinsEffectArea*>(&o->area); }

static i16 Walk(const CreatureType* row) { return (i16)row->rule->walkSpeed; }
// The clamp keeps a long countdown from wrapping back to positive, as callers wait for a value
// below zero.
static void CountDown(i16& t, i32 rate = 16) { t = mth_ClampS16((i64)t - frm_Scale(rate)); }
static void SetColour(GameObject* o, u8 r, u8 g, u8 b) { o->colour[0] = r, o->colour[1] = g, o->colour[2] = b; }
// An animation frame can last several updates. The event holds until the caller sets attackDone,
// so it fires once per attack.
static bool AtEvent(GameObject* cr, int frame) { return cr->visual.sprite.anim.frame == frame && !rgn_Frame(cr)->attackDone; }

static void PlaceAt(GameObject* o, const i32 at[3])
{
    for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = at[k];
}

// The point r along heading a from p, at p's height.
static void Along(const i32 p[3], u16 a, i32 r, i32 out[3])
{
    // A circle has 4096 units and sine and cosine are scaled by 4096, hence the shift by 12.
    // Heading 0 leads towards lower z: r 2048 gives z - 2048 with x unchanged. The 64-bit product
    // cannot overflow.
    out[0] = p[0] + (i32)(((i64)ang_Sin(a) * r) >> 12);
    out[1] = p[1];
    out[2] = p[2] - (i32)(((i64)ang_Cos(a) * r) >> 12);
}

// A creature that stands where it was placed still turns and attacks, but never moves or collides.
static void StandStill(GameObject* cr)
{
    if (!(cr->area.creature.creatureFlags & STANDS_STILL)) return;
    cr->speed = cr->visual.sprite.anim.speed = 0;
    cr->contactMask = 0;
}

// The first frame of an attack when its condition holds; else the chase. 1 while it attacks.
static bool StartOrChase(GameObject* cr, const CreatureType* row, bool condition, const i32 towards[3], i16 rate,
                         bool sound)
{
    FrameCreatureArea* a = rgn_Frame(cr);
    // Once begun, an attack is not tested again, so it plays on even if the hero steps out of the
    // condition.
    if (a->animState == ais_ATTACK) return true;
    if (!condition) {
        a->creature.aiState = ais_CHASE;
        return false;
    }
    rgn_SetAnim(cr, row, ATTACK);
    cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, towards) & 4095);
    cr->speed = 0;
    a->animState = ais_ATTACK;
    // Arms the event for the new attack; the summoner also relies on it to begin again at phase 0.
    a->attackDone = 0;
    cr->visual.sprite.anim.speed = rate;
    if (sound) rgn_SoundAt(cr, row->attackSound, nullptr);
    return true;
}

// The attack is over when the sprite has left the ATTACK slot. This sets the chase state itself,
// so callers only add what their creature needs.
static bool AttackPlayed(GameObject* cr, const CreatureType* row)
{
    if (rgn_InAnim(cr, row, ATTACK)) return false;
    cr->area.creature.aiState = ais_CHASE;
    return true;
}

// --- the death ---------------------------------------------------------------------------------

static void DeathMoving(GameObject* cr, const CreatureType*)
{
    ai_AvoidWaterAndDrops(cr, 3072);
    // Comes last, so that it has the final word on speed after the steering.
    StandStill(cr);
}

static void DeathStrike(GameObject* cr, const CreatureType* row)
{
    if (!StartOrChase(cr, row, rui_FacesHero(cr, 1024), cr->area.creature.target, 32, false)) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    if (AtEvent(cr, 4)) {
        if (GameObject* m = crt_FireMissileAtHero(cr, 2, 1638, 409)) {
            i32 at[3];
            rgn_Ahead(cr, 2048, at);
            at[1] = cr->pos[1] + 2662;
            PlaceAt(m, at);
            // The area must be empty before the effect words are written, or old creature data
            // would be read as timers.
            m->area = ObjectClassArea{};
            m->visual.sprite.anim.set = (i8)anm_FindSet("GEVATTERTOD_MISSILE");
            m->visual.sprite.anim.anim = 0;
            m->attack = rul_FindAttack("W_DEATH");
            m->behave = rui_UpdateDeathMissile;
            m->flagsA |= 0x144;
            m->blend = 1;
            SetColour(m, 200, 200, 200);
            rui_Effect(m)->fadeTimer = 240;
            rgn_SoundAt(cr, row->attackSound, nullptr);
            m->fallSpeed = 0;
            // On top of the 2662 set above, the missile starts 3686 over the death's own height.
            // The previous height follows, so the lift does not count as movement.
            m->pos[1] += 1024;
            m->prevPos[1] = m->pos[1];
            m->visual.sprite.anim.speed = 48;
            m->radius = 409;
            m->height = 2048;
        }
        // Set even when no missile could be made, so that shot is lost for this attack; the voodoo
        // warriors' Cast tries again instead.
        a->attackDone = 1;
    }
    if (AttackPlayed(cr, row)) rgn_SetAnim(cr, row, MOVE);
}

void rui_UpdateDeathMissile(GameObject* m)
{
    m->flagsB |= ofb_VISIBLE;
    RuinsEffectArea* e = rui_Effect(m);
    if (m->roll < 2048) m->roll = (u16)(m->roll + frm_Scale(32));
    CountDown(e->fadeTimer);
    if (e->fadeTimer < 0)
        for (u8& ch : m->colour) ch = (u8)std::max<i32>(16, ch - frm_Scale(8));
    if (m->colour[0] <= 16 || (m->flagsA & (ofa_BLOCKED | ofa_TOUCHING))) {
        m->flagsA |= ofa_REMOVED;
        return;
    }
    const i32 grow = frm_Scale(16);
    m->scale[0] = m->scale[1] = m->scale[2] = (u16)std::min<i32>(0xFFFF, m->scale[0] + grow);
    // Reach grows along with size, so the missile is easier to run into the longer it flies. The
    // limit keeps the 16-bit fields from wrapping.
    m->radius = (u16)std::min<i32>(0xFFFF, m->radius + grow);
}

// The shared walker frame calls the two functions named here for the moving and the striking part;
// the death keeps no loop of its own.
static const RuinsWalker kDeath = { RUI_COUNT_DEATH, rwc_ARCHERS, 0, rws_NONE, 32, 1, 0, 3072, 0, 1, 1, -1,
                                    DeathMoving, DeathStrike, 1, 0 };

void rui_UpdateDeath(GameObject* cr)
{
    if (!rgn_FrameRow(cr)) return;
    // Counted here on each update, apart from the death's own count named in kDeath.
    gCreatureCounts[RUI_COUNT_SERVANT]++;
    SetColour(cr, 255, 255, 255);
    rui_WalkerFrame(cr, kDeath);
}

// --- the fire demon ----------------------------------------------------------------------------

static GameObject* FireBox(GameObject* cr, ObjectCallback behave)
{
    GameObject* box = crt_SpawnHitBox(cr);
    if (!box) return nullptr;
    // Fires needs started, burst, offset and ringRadius to begin at zero.
    box->area = ObjectClassArea{};
    box->behave = behave;
    box->flagsA |= MISSILE_FLAGS;
    i32 at[3] = { cr->pos[0], cr->pos[1] + 1024, cr->pos[2] };
    PlaceAt(box, at);
    box->radius = 3072;
    box->life = 240;
    return box;
}

// Four fires every three frames: on the widening ring, hurting the hero, or, for the arrival, rising
// harmlessly round the demon.
static void Fires(GameObject* box, bool ring)
{
    RuinsEffectArea* e = rui_Effect(box);
    if (!e->started) {
        e->started = 1;
        if (ring) rgn_Sound3D(snd_FindSound("FIRECAST"), 3072, box, nullptr);
    }
    e->ringRadius += frm_Scale(256);
    // One burst is made, then the flag blocks the next until the timer has passed 48. In steps of
    // 16 the timer reads 16, 32, 48 and 64, so the fifth update makes new fires.
    if (!e->burst) {
        const int set = anm_FindSet("EXPLOSIONS");
        const int anim = set >= 0 ? anm_FindAnim(set, "EXPLO") : -1;
        AttackRule* burn = ring ? rul_FindAttack("W_FIREDEMON") : nullptr;
        for (int q = 0; q < 4; q++) {
            GameObject* f = obj_Create(okd_SPRITE);
            // With the object pool full the rest of this burst is left out; the flag and timer
            // below still move on.
            if (!f) break;
            // The four fires stand a quarter circle apart. The offset grows by 96 with each burst,
            // so the next four do not follow the same lines.
            const u16 a = (u16)((e->offset + 1024 * q) & 4095);
            f->flagsA = (f->flagsA & ~0x4001u) | 0x1464;
            i32 at[3];
            if (ring) {
                Along(box->pos, a, e->ringRadius, at);
                // The box floats 1024 above the demon, so the fires start 205 above the demon's
                // height.
                at[1] = box->pos[1] - 819;
            } else {
                at[0] = box->pos[0] + (mth_Rand() - 16384) / 16;
                at[1] = mth_Rand() & 2047;
                at[2] = box->pos[2] + (mth_Rand() - 16384) / 16;
            }
            PlaceAt(f, at);
            f->yaw = a;
            f->fallSpeed = ring ? -20 : -300;
            f->speed = ring ? 100 : 0;
            f->blend = 1;
            f->life = 1300;
            f->visual.sprite.anim.set = (i8)set;
            f->visual.sprite.anim.anim = (i8)anim;
            f->radius = f->height = 204;
            // Only the ring's fires get the harmful type and an attack rule; those of the arrival
            // are for show.
            if (ring) f->typeMask = otm_HARMFUL, f->attack = burn;
            f->scale[0] = f->scale[1] = f->scale[2] = 300;
            SetColour(f, 255, 60, 20);
            f->range = 0;
        }
        e->offset = (u16)(e->offset + 96);
        e->burst = 1;
        e->burstTimer = 0;
    }
    e->burstTimer = mth_ClampS16((i64)e->burstTimer + frm_Scale(16));
    if (e->burstTimer > 48) e->burst = 0;
}

void rui_UpdateFireRing(GameObject* box)
{
    box->flagsB |= ofb_VISIBLE;
    Fires(box, true);
}

void rui_UpdateFireDemonArrival(GameObject* box)
{
    box->flagsB |= ofb_VISIBLE;
    Fires(box, false);
}

static void DemonStrike(GameObject* cr, const CreatureType* row)
{
    // The condition is constant, so the demon attacks without having to face the hero: its ring
    // spreads to all sides.
    if (!StartOrChase(cr, row, true, cr->area.creature.target, 32, false)) return;
    if (AtEvent(cr, 2)) {
        rgn_Frame(cr)->attackDone = 1;
        if (GameObject* ring = FireBox(cr, rui_UpdateFireRing)) ring->attack = rul_FindAttack("W_FIREDEMON");
        rgn_SoundAt(cr, row->attackSound, nullptr);
    }
    if (AttackPlayed(cr, row)) {
        rgn_SetAnim(cr, row, MOVE);
        // StartOrChase set the speed to zero, so the walk has to be given back here.
        cr->speed = Walk(row);
    }
}

static const RuinsWalker kFireDemon = { RUI_COUNT_SMALL, rwc_ARCHERS, 0, rws_SOMETIMES, 32, 1, 0, 3072, 0, 1, 1, -1,
                                        nullptr, DemonStrike, 1, 0 };

void rui_UpdateFireDemon(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    // Serves as a once-only mark for the arrival fire and sound.
    if (!a->kept) {
        a->kept = 1;
        FireBox(cr, rui_UpdateFireDemonArrival);
        rgn_SoundAt(cr, row->attackSound, nullptr);
    }
    // Tested on each update, so a light that could not be created is asked for again next time.
    if (!cr->light) {
        cr->light = lgt_Create(cr->pos, 4096, 2048, 4096, 0);
        if (cr->light) {
            lgt_SetFlicker(cr->light, (u16)(64 + (mth_Rand() & 127)), 1024);
            lgt_SetColor(cr->light, 255, 180, 0, 255, 20, 0);
        }
        cr->flagsA |= ofa_LIGHT;
    }
    SetColour(cr, 255, 255, 255);
    rui_WalkerFrame(cr, kFireDemon);
}

// A dead demon no longer burns: its light would otherwise shine on over the body as it fades.
void rui_OnFireDemonDeath(GameObject* cr)
{
    if (cr->light) lgt_Free(cr->light);
    // Cleared so that the freed light is not used or freed a second time.
    cr->light = nullptr;
    cr->flagsA &= ~ofa_LIGHT;
}

// --- the voodoo warriors -----------------------------------------------------------------------

// Inside the landscape's grid: its ground can be read there.
static bool OnLandscape(const i32 p[3])
{
    // A cell is 2048 units wide: with 10 columns x may run from 0 to 20479. The 64-bit product
    // keeps a large map from overflowing.
    return p[0] >= 0 && p[2] >= 0 && (i64)p[0] < (i64)gMapColumns * 2048 && (i64)p[2] < (i64)gMapRows * 2048;
}

void rui_UpdateVoodooMissile(GameObject* m)
{
    m->flagsB |= ofb_VISIBLE;
    // The second warrior's missile has no end of life; off the landscape it would fly on for ever.
    if (!OnLandscape(m->pos) || (m->flagsA & (ofa_BLOCKED | ofa_TOUCHING))) {
        m->flagsA |= ofa_REMOVED;
        return;
    }
    m->speed = 800;
    // Height is set anew from the ground at each update, so the missile follows hills and hollows
    // at 1024 above them, whatever its pitch.
    m->pos[1] = m->ground + 1024;
    crt_EmitParticle(m, "BLACKGLOW");
}

static void WarriorMoving(GameObject* cr, const CreatureType*)
{
    ai_AvoidWater(cr, 0);
    StandStill(cr);
}

// Leaves out StandStill, so the stand-still flag does not hold the second warrior in place through
// this hook.
static void SecondMoving(GameObject* cr, const CreatureType*) { ai_AvoidWater(cr, 0); }

static void Cast(GameObject* cr, const CreatureType* row, bool second)
{
    if (!StartOrChase(cr, row, rui_FacesHero(cr, 512), cr->area.creature.target, 48, true)) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    if (AtEvent(cr, 2)) {
        // No free object: the next frame of the event tries again.
        if (GameObject* m = obj_Create(okd_EFFECT)) {
            m->typeMask = otm_HARMFUL;
            m->flagsA |= MISSILE_FLAGS;
            m->attack = rul_FindAttack(second ? "W_VOODOOWAR2" : "W_VOODOOWAR");
            m->radius = m->height = 1024;
            PlaceAt(m, cr->pos);
            m->yaw = cr->yaw, m->pitch = cr->pitch, m->roll = cr->roll;
            m->behave = rui_UpdateVoodooMissile;
            // Clearing must come before the target is written, or the hero's position would be
            // wiped again.
            m->area = ObjectClassArea{};
            if (gHeroObject)
                for (int k = 0; k < 3; k++) m->area.creature.target[k] = gHeroObject->pos[k];
            // The first warrior's missile gets a life of 480; the second's ends by touching
            // something or leaving the landscape.
            if (!second) m->life = 480;
            // The attack starts at animation speed 48 and drops to 16 once the missile is away, so
            // the rest plays more slowly.
            cr->visual.sprite.anim.speed = 16;
            a->attackDone = 1;
            a->carried = m;
        }
    }
    // AttackPlayed has to stand first: it returns both warriors to the chase. With the operands
    // swapped, the first warrior would never get that change here.
    if (AttackPlayed(cr, row) && second) cr->speed = Walk(row);
}

static void WarriorCast(GameObject* cr, const CreatureType* row) { Cast(cr, row, false); }
static void SecondCast(GameObject* cr, const CreatureType* row) { Cast(cr, row, true); }

static const RuinsWalker kWarrior = { RUI_COUNT_SMALL, rwc_ARCHERS, 0, rws_NONE, 32, 1, 0, 4096, 1, 1, 1, -1,
                                      WarriorMoving, WarriorCast, 1, 0 };
// The same numbers as kWarrior; only the two hooks differ.
static const RuinsWalker kSecondWarrior = { RUI_COUNT_SMALL, rwc_ARCHERS, 0, rws_NONE, 32, 1, 0, 4096, 1, 1, 1, -1,
                                            SecondMoving, SecondCast, 1, 0 };

void rui_UpdateVoodooWarrior(GameObject* cr)
{
    if (!rgn_FrameRow(cr)) return;
    SetColour(cr, 255, 255, 255);
    rui_WalkerFrame(cr, kWarrior);
}

static void DarkAndSeeThrough(GameObject* cr) { cr->flagsA = (cr->flagsA & ~ofa_SHADOW) | DARK_SEE_THROUGH; }

void rui_UpdateVoodooWarrior2(GameObject* cr)
{
    if (!rgn_FrameRow(cr)) return;
    cr->blend = 1;
    // Replaces the darker 64 given at creation as soon as the first update runs.
    SetColour(cr, 128, 128, 128);
    DarkAndSeeThrough(cr);
    rui_WalkerFrame(cr, kSecondWarrior);
}

// The missile flies on without its warrior.
void rui_OnVoodooDeath(GameObject* cr) { rgn_Frame(cr)->carried = nullptr; }

GameObject* rui_CreateVoodooWarrior2(int, const i32 pos[3], const char* animName, int animIndex, const char*)
{
    CreatureType* row = nullptr;
    for (CreatureType* r = rui_GetCreatureTable(); r->key; r++)
        if (std::strcmp(r->key, "R_VOODOOWAR2") == 0) row = r;
    if (!row) return nullptr;
    // The default maker takes the row it is given rather than the first of the shared model.
    CreatureType* was = gCreatureFactoryRow;
    gCreatureFactoryRow = row;
    GameObject* cr = crt_CreateDefault(0, pos, animName, animIndex, "VOODOOWARRIOR");
    // Put back before the null test, so the shared factory row is restored when creation fails as
    // well.
    gCreatureFactoryRow = was;
    if (!cr) return nullptr;
    cr->hitPoints = 100;
    DarkAndSeeThrough(cr);
    SetColour(cr, 64, 64, 64);
    cr->radius = cr->height = 819;
    return cr;
}

// --- the voodoo summoner -----------------------------------------------------------------------

static void Spark(GameObject* cr)
{
    // Makes one spark 1024 ahead and 2048 above the caster.
    const u16 h = cr->yaw;
    i32 at[3];
    Along(cr->pos, h, 1024, at);
    at[1] = cr->pos[1] + 2048;
    Glow* g = glw_Create(at, (u16)(64 + (mth_Rand() & 63)), (u16)(16 + (mth_Rand() & 31)), 0);
    if (!g) return;
    // For a roll of 0 to 32767 the direction lies between 512 units to one side of the yaw and 511
    // to the other, about an eighth of a circle each way.
    const u16 a = (u16)((h + mth_Rand() / 32 - 512) & 4095);
    const i32 s = mth_Rand() / 64;
    g->velocity[0] = (i16)((ang_Sin(a) * s) >> 12);
    g->velocity[1] = (i16)(mth_Rand() & 255);
    g->velocity[2] = (i16)(-((ang_Cos(a) * s) >> 12));
    g->life = (i16)(1024 + (mth_Rand() & 2047));
    g->lifeRate = (i16)(32 + (mth_Rand() & 63));
    for (u8& ch : g->colour) ch = (u8)(mth_Rand() & 255);
}

static void Smoke(const i32 point[3])
{
    GameObject* s = obj_CreateSmokePuff(point, 400, 400);
    if (!s) return;
    // Shifts the puff by -1535 to 512 on x and z, so that repeated puffs make a cloud and not a
    // column.
    const i32 at[3] = { point[0] + 512 - (mth_Rand() & 2047), point[1], point[2] + 512 - (mth_Rand() & 2047) };
    PlaceAt(s, at);
    s->blend = 1;
    SetColour(s, 19, 18, 12);
}

static void Summon(GameObject* cr, const CreatureType* row)
{
    RuinsCasterArea* s = Caster(cr);
    FrameCreatureArea* a = &s->frame;
    // The summoner uses attackDone as a phase: 0 waits, 1 looks for a place, 2 smokes, 3 calls up
    // the creature. A new attack sets it back to 0.
    u8& phase = a->attackDone;
    switch (phase) {
    case 0:
        CountDown(a->timer);
        if (a->timer < 0) phase = 1;
        break;
    case 1: {
        if (!gHeroObject) break;
        for (int k = 0; k < 3; k++) s->point[k] = gHeroObject->pos[k];
        // Moves the point by -4094 to 4096 from the hero on each axis.
        s->point[0] += 2 * (2048 - (mth_Rand() & 4095));
        s->point[2] += 2 * (2048 - (mth_Rand() & 4095));
        // If the way to the point is blocked, the phase stays at 1 and the next update tries
        // another random point near the hero.
        if (ai_IsPathClear(cr->pos, s->point, 0, 2048)) {
            phase = 2;
            a->timer = 240;
        }
        break;
    }
    case 2:
        Smoke(s->point);
        CountDown(a->timer);
        if (a->timer < 0) phase = 3;
        break;
    default:
        // The creature begins at scale 32. If none can be made, the call still counts as spent
        // below.
        if (GameObject* thing = crt_CreateUntracked("T_EARTHTHING", s->point, "WALK"))
            thing->scale[0] = thing->scale[1] = thing->scale[2] = 32;
        a->creature.aiState = ais_CHASE;
        cr->speed = Walk(row);
        // Counts the calls; at SUMMONER_CALLS, SummonerCast turns to the harmless casting.
        a->kept++;
        break;
    }
}

static void SummonerCast(GameObject* cr, const CreatureType* row)
{
    FrameCreatureArea* a = rgn_Frame(cr);
    const bool few = gCreatureCountsLast[RUI_COUNT_EARTHTHING] < 3;
    // Tested before the attack state, so a third earth thing breaks off even a summoning already
    // under way.
    if (!few) {
        a->creature.aiState = ais_CHASE;
        return;
    }
    // Turns towards the hero's present position and falls back on the stored target when there is
    // no hero.
    if (!StartOrChase(cr, row, true, gHeroObject ? gHeroObject->pos : cr->area.creature.target, 32, true)) return;
    if (a->kept < SUMMONER_CALLS) {
        Summon(cr, row);
        return;
    }
    // Its calls spent, it only casts: sparks and the sound of mana.
    cr->visual.sprite.anim.speed = 20;
    // Here attackDone is a plain once-only mark for the sound, while the sparks come with each
    // update.
    if (a->attackDone == 0) {
        rgn_Sound3D(snd_FindSound("MANA"), (i16)(3584 + (mth_Rand() & 1023)), cr, nullptr);
        a->attackDone = 1;
    }
    Spark(cr);
    if (AttackPlayed(cr, row)) cr->speed = Walk(row);
}

static const RuinsWalker kSummoner = { RUI_COUNT_SMALL, rwc_ARCHERS, 0, rws_NONE, 32, 1, 0, 4096, 0, 1, 1, -1,
                                       nullptr, SummonerCast, 1, 4096 };

void rui_UpdateVoodooSummoner(GameObject* cr)
{
    if (!rgn_FrameRow(cr)) return;
    SetColour(cr, 255, 255, 255);
    rui_WalkerFrame(cr, kSummoner);
}
