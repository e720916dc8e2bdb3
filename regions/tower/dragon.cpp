// regions/tower/dragon.cpp — the undead ice dragon on the summit: it walks and bites on the ground,
// takes to the air to breathe ice and drop stones, lands again for its last hit points, and leaves
// its corpse and its glowing heart behind.
#include <cstring>

#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/tower/tower.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/modeldraw.h"
#include "shell/rules.h"
#include "ui/quickslot.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/machines.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/timer.h"

// Runs one boss fight out of the single record gDragonFight, which twr_CreateDragon wipes and
// refills before it hangs the update, death and removal callbacks on the new object. On an update
// Choose picks an action while f.busy is 0; the routine for that action then sets busy and keeps
// the dragon until a timer or an animation ends, when it clears both again. Animations double as
// state: the routines request one with Show and test it and its keyframe with Is and FrameOf to
// know when to move, sound or finish. Heart, stone and bite sensor are separate objects that the
// update carries along.
DragonFight gDragonFight;

static const char* const kDragonAnims[DRAGON_ANIMS] = { "DRAGON_STAND",    "DRAGON_JUMPFLY",  "DRAGON_FLY",
                                                        "DRAGON_LANDINGA", "DRAGON_LANDINGB", "DRAGON_LANDINGC",
                                                        "DRAGON_WALK",     "DRAGON_BREATH",   "DRAGON_GLORYA",
                                                        "DRAGON_GLORYB",   "DRAGON_GLORYC",   "DRAGON_PROTECT",
                                                        "DRAGON_BITE",     "DRAGON_DIE" };

constexpr u16 MARKED_VERTEX = 0x4;
// Height gained over baseHeight in a full climb. When frm_Scale(256) yields 256, TakeOff needs 24
// updates to get there.
constexpr i32 FLIGHT_TOP = 6144;
constexpr i32 BAR_DELAY_TICKS = 1440;
constexpr int BAR_HIDE_MS = 2500;
constexpr int DEATH_SCENE_MS = 2500;
constexpr u16 DEATH_EXPERIENCE_TICKS = 2400;
constexpr u16 HERO_FREEZE_TICKS = 1248;
// These split the fight by hit points: 1100 and more on the ground, 400 to 1099 in the air, 399
// and less on the ground again.
constexpr i16 FULL_GROUND_HP = 1100, LAST_GROUND_HP = 400;
constexpr u32 DRAGON_FLAGS_B = 0x482000;
constexpr u32 HELD_FLAGS_C = 0x1E000000;
constexpr u32 STONE_FLAGS_A = 0x6401;

// --- held objects: a pointer that a later occupant of the record does not answer to -------------

static GameObject* Held(GameObject* o, u32 serial) { return o && o->kind != 0 && o->serial == serial ? o : nullptr; }

// Look the object up afresh at each use and test for null; the pointer in gDragonFight alone does
// not tell whether the record still holds the same object.
GameObject* twr_DragonHeart() { return Held(gDragonFight.heart, gDragonFight.heartSerial); }
GameObject* twr_DragonStone() { return Held(gDragonFight.stone, gDragonFight.stoneSerial); }
static GameObject* BiteSensor() { return Held(gDragonFight.biteSensor, gDragonFight.biteSerial); }

// --- small pieces -----------------------------------------------------------------------------------

static bool Is(const GameObject* d, int anim)
{
    // A negative id never matches, so an animation slot holding -1 cannot be taken for the current
    // one when requestedAnim is -1 as well.
    const i8 id = gDragonFight.anims[anim];
    return id >= 0 && d->visual.animated.requestedAnim == id;
}
static int FrameOf(const GameObject* d) { return d->visual.animated.keyframe; }
// Only the request changes; keyframe keeps its old value here, so a FrameOf test straight
// afterwards can still see a frame of the previous animation.
static void Show(GameObject* d, int anim) { d->visual.animated.requestedAnim = gDragonFight.anims[anim]; }

// "X on A": only when the handle is free; the sound system frees it when the sound ends.
static void On(const char* sound, GameObject* at, SoundChannel** handle)
{
    if (!*handle) rgn_Sound3D(snd_FindSound(sound), 4096, at, handle);
}
// On A, or on B when A is busy.
static void OnEither(const char* sound, GameObject* at)
{
    // With both handles taken, On finds B busy too and the sound is dropped.
    DragonFight& f = gDragonFight;
    On(sound, at, f.soundA ? &f.soundB : &f.soundA);
}
static void Once(const char* sound, GameObject* at) { rgn_Sound3D(snd_FindSound(sound), 4096, at, nullptr); }

// A marked vertex's world point; a model with fewer marks gives the dragon's own position.
static const i32* Point(const GameObject* d, int i)
{
    // The result points into live state, either the capture or d->pos, so read it within the same
    // update and do not store it.
    const DragonFight& f = gDragonFight;
    return i < f.capture.count ? f.capture.points[i] : d->pos;
}

static void TurnToHero(GameObject* d, int rate)
{
    obj_TurnTowards(d, ai_GetTargetHeading(d->pos, gHeroObject->pos), rate);
}

static void OnFloor(GameObject* o, const i32 pos[3])
{
    // The height comes from the terrain and pos[1] is ignored. Writing prevPos as well leaves no
    // movement between the old and the new place.
    const i32 y = obj_GetTerrainHeight(pos[0], pos[2], 0);
    o->pos[0] = o->prevPos[0] = pos[0];
    o->pos[1] = o->prevPos[1] = y;
    o->pos[2] = o->prevPos[2] = pos[2];
    o->ground = o->water = y;
}

static i32 Clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// Swaps the rule on the creature type row the dragon points to, not on the dragon itself, so
// whatever else uses that row gets the new rule too. Does nothing once the dragon's record has
// passed to another object.
static void SetRule(const char* rule)
{
    GameObject* d = Held(gDragonFight.dragon, gDragonFight.dragonSerial);
    CreatureType* row = d ? d->area.creature.creatureType : nullptr;
    if (row) row->rule = rul_FindCreature(rule);
}

// --- creation -----------------------------------------------------------------------------------

GameObject* twr_CreateDragon(int, const i32 pos[3], const char*, int, const char*)
{
    CreatureType* row = twr_FindBossRow("T_ASQDRAGON");
    CreatureRule* rule = rul_FindCreature("T_EB_DRAGON");
    // Without its rule there are no dice for its hit points: no dragon.
    if (!row || !pos || !rule) return nullptr;
    DragonFight& f = gDragonFight;
    // The heart the map's placements made just before stays with the new fight.
    GameObject* heart = twr_DragonHeart();
    // Resets timers, handles, stone and sensor of an earlier fight in one go, which is why the
    // heart had to be read first.
    f = DragonFight{};
    f.heart = heart;
    f.heartSerial = heart ? heart->serial : 0;
    f.cycleTimer = 1440;
    f.walkTimer = 2400;
    // Slots from 0 up count as a running loop, so "none" has to be -1 and not the zero of a
    // cleared record.
    f.iceLoopSlot = -1;
    GameObject* d = obj_Create(okd_ANIMATED);
    if (!d) return nullptr;
    std::memset(&d->area.creature, 0, sizeof d->area.creature);
    d->area.creature.creatureType = row;
    row->rule = rule;
    // All three start equal on purpose: Choose allows no protecting until hit points differ from
    // hpAtLastProtect, and the first update plays no hit sound because lastHp already matches.
    f.maxHp = f.hpAtLastProtect = f.lastHp = i16(obj_RollDice(rule->hitDice, 0));
    d->hitPoints = u16(f.maxHp);
    // Gravity and terrain are off because TakeOff, Land and Breathe write the height themselves.
    // Bite switches gravity on for its leap, and death switches it on for good.
    d->flagsA = (d->flagsA & ~(ofa_GRAVITY | ofa_TERRAIN)) | ofa_CONTACTS | ofa_GROUND;
    d->flagsB |= DRAGON_FLAGS_B;
    d->typeMask = otm_KNOCKALL | otm_CREATURE;
    d->flagsC |= HELD_FLAGS_C;
    OnFloor(d, pos);
    d->gravity = 1024;
    d->fade = 1024;
    d->range = 0;
    d->speed = 0;
    d->radius = 2048;
    d->height = 2048;
    d->scale[0] = d->scale[1] = d->scale[2] = 200;
    d->bloodColour = -1;
    d->behave = twr_UpdateDragon;
    d->onDeath = twr_OnDragonDeath;
    d->onRemove = twr_OnDragonRemoved;
    const int set = ren_FindAnimSet("DRAGON");
    d->visual.animated.model = i8(set);
    for (int i = 0; i < DRAGON_ANIMS; i++) f.anims[i] = i8(ren_FindAnim(set, kDragonAnims[i]));
    Show(d, dga_STAND);
    d->visual.animated.animSpeed = 16;
    // Until the model is first drawn its marks stand where the dragon does.
    rgn_FindMarkedVertices(&f.capture, set, MARKED_VERTEX, 3, 0);
    for (int i = 0; i < f.capture.count; i++)
        for (int k = 0; k < 3; k++) f.capture.points[i][k] = d->pos[k];
    // The capture registered here lives in gDragonFight and stays registered, with the draw hook,
    // until twr_OnDragonRemoved clears both.
    rgn_SetVertexCapture(&f.capture);
    ren_SetDrawHook(frs_CaptureVertexPoints);
    d->attack = rul_FindAttack("W_EB_MELEE");
    f.dragon = d;
    f.dragonSerial = d->serial;
    // The bite: a permanent sensor at the mouth that hurts the hero on contact.
    if (GameObject* s = obj_Create(okd_SENSOR)) {
        // If no sensor can be created the fight goes on without one, as users of BiteSensor test
        // for null.
        s->radius = s->height = 409;
        s->range = 0;
        s->flagsA |= ofa_CONTACTS;
        s->typeMask |= otm_HARMFUL;
        s->life = LIFE_ENDLESS;
        for (int k = 0; k < 3; k++) s->pos[k] = s->prevPos[k] = d->pos[k];
        s->attack = rul_FindAttack("WS_EB_BITE");
        f.biteSensor = s;
        f.biteSerial = s->serial;
    }
    return d;
}

GameObject* twr_CreateDragonHeart(int, const i32 pos[3], const char*, int, const char*)
{
    CreatureType* row = twr_FindBossRow("T_DRAGONHEART");
    if (!row || !pos) return nullptr;
    // The heart gets no behave routine here: during the fight twr_UpdateDragon places it, and
    // after the fight twr_OnDragonRemoved gives it its own. Its rule is not checked for null,
    // since no dice are rolled from it.
    GameObject* h = obj_Create(okd_RIGID);
    if (!h) return nullptr;
    std::memset(&h->area.creature, 0, sizeof h->area.creature);
    h->area.creature.creatureType = row;
    row->rule = rul_FindCreature("T_EB_HEART");
    h->flagsA = (h->flagsA & ~(ofa_GRAVITY | ofa_TERRAIN)) | ofa_GROUND;
    h->flagsB |= DRAGON_FLAGS_B;
    h->typeMask = 0;
    h->flagsC |= HELD_FLAGS_C;
    OnFloor(h, pos);
    h->gravity = 1024;
    h->range = 0;
    h->speed = 0;
    h->radius = 1024;
    h->height = 1024;
    h->visual.rigid.model = i16(ren_FindModel("HEART"));
    h->bloodColour = -1;
    h->attack = rul_FindAttack("W_EB_HEART");
    gDragonFight.heart = h;
    gDragonFight.heartSerial = h->serial;
    return h;
}

// --- the fight, step by step ----------------------------------------------------------------------

static void LiftCamera()
{
    DragonFight& f = gDragonFight;
    // The lift climbs to 1024, a quarter turn, so the sine eases the camera in. At 512 the sine is
    // about 2896, giving a height of 4436 and a zoom of 3367; at 1024 it is 4096, giving 6275 and
    // 3064.
    f.cameraLift = f.cameraLift + frm_Scale(16) > 1024 ? 1024 : f.cameraLift + frm_Scale(16);
    gTowerFx.cameraLift = f.cameraLift;   // the summit's update sinks it back after the fight
    const i32 sin = ang_Sin(f.cameraLift);
    cam_BeginFreeCutScene(i32((i64(sin) * 6275) >> 12));
    cam_ZoomTo(4095 - i32((i64(sin) * 1031) >> 12), -1, 1);
}

// The flying rectangle is wider than the ground one: x 150000 becomes 143360 in flight but 108544
// on foot. The choice hangs on f.flying, which is set at the top of the climb, so a dragon still
// rising is held to the ground limits.
static void ClampToArena(GameObject* d)
{
    const bool air = gDragonFight.flying;
    d->pos[0] = Clamp(d->pos[0], air ? 20480 : 55296, air ? 143360 : 108544);
    d->pos[2] = Clamp(d->pos[2], air ? 20480 : 47104, air ? 143360 : 98304);
    if (d->pos[1] < 0) d->pos[1] = 0;
}

static void Walk(GameObject* d)
{
    DragonFight& f = gDragonFight;
    // The walk alternates between heading for the hero, 2400 ticks, and a mirrored heading, 480
    // ticks. At 16 a step that is about 150 updates against 30.
    if (f.walkTimer < 0) {
        f.walkMirrored ^= 1;
        f.walkTimer = f.walkMirrored ? 480 : 2400;
    }
    int target = ai_GetTargetHeading(d->pos, gHeroObject->pos);
    // Taking the heading from half a turn keeps its sine and flips its cosine, so the dragon veers
    // off along z: 300 becomes 1748.
    if (f.walkMirrored) target = 2048 - target;
    // Time is spent only when obj_TurnTowards returns true. Otherwise the direct walk starts its
    // 2400 again, while the mirrored walk keeps what is left.
    if (obj_TurnTowards(d, target, 32))
        f.walkTimer = i16(f.walkTimer - frm_Scale(16));
    else if (!f.walkMirrored)
        f.walkTimer = 2400;
}

// Called only while nothing is under way, so it may overwrite f.action freely. It sets intentions,
// action and wantFly; the other routines bring the dragon into the right animation before acting
// on them.
static void Choose(GameObject* d, i32 distance)
{
    DragonFight& f = gDragonFight;
    const int hp = d->hitPoints;
    const int error = ai_GetHeadingError(d, gHeroObject);
    const bool facing = error > -768 && error < 256;   // unwrapped: 4090 against 10 is not facing
    if (hp >= FULL_GROUND_HP) {
        f.action = distance < 20480 && facing ? dgc_BITE : dgc_WALK;
    } else if (hp >= LAST_GROUND_HP) {
        if (f.cycleTimer <= 0) {
            // The cycle runs 0, 1, 2, 0. Cycle 1 is for breath, the other two for stones. Since
            // cycleTimer also runs down on the ground, it may be spent already when the air phase
            // begins, and the cycle then advances at once.
            f.attackCycle = f.attackCycle >= 2 ? 0 : f.attackCycle + 1;
            f.cycleTimer = 3840;
        }
        f.wantFly = 1;
        // When neither test passes, f.action keeps its earlier value. In cycle 1 a hero within
        // 10240 but outside the facing range therefore triggers nothing new.
        if (f.attackCycle != 1 && distance < 10240) f.action = dgc_STONE;
        if (f.attackCycle == 1 && distance < 10240 && facing) f.action = dgc_BREATH;
    } else {
        f.wantFly = 0;
        f.action = distance < 10240 ? dgc_BITE : dgc_WALK;
    }
    // Protecting replaces the bite or walk just chosen, by chance and only in the two ground
    // phases. It also needs hit points to have changed since the last time, so an unhurt dragon
    // does not repeat it.
    if (mth_Rand() < 100 && (hp < LAST_GROUND_HP || hp >= FULL_GROUND_HP) && hp != f.hpAtLastProtect) {
        if (!f.flying && !f.wantFly) f.action = dgc_PROTECT;
        if (f.flying) f.wantFly = 0;
    }
}

// Starts from the standing animation alone, so a walking dragon must first be brought to a stand
// by WalkOrStand. The climb waits for the second frame of the jump, and flying is set only when
// the full height and the fly animation coincide.
static void TakeOff(GameObject* d)
{
    DragonFight& f = gDragonFight;
    if (!f.flying && f.wantFly && Is(d, dga_STAND)) {
        Show(d, dga_JUMPFLY);
        f.flightHeight = 0;
    }
    if ((Is(d, dga_JUMPFLY) && FrameOf(d) > 0) || Is(d, dga_FLY)) {
        if (f.flightHeight < FLIGHT_TOP) f.flightHeight += frm_Scale(256);
        if (f.flightHeight >= FLIGHT_TOP && Is(d, dga_FLY)) f.flying = 1;
        d->pos[1] = f.baseHeight + f.flightHeight;
        // Sends the wing beat back to its start so the fly animation keeps looping until something
        // else is requested.
        if (Is(d, dga_FLY) && FrameOf(d) == 5) d->visual.animated.keyframe = 0;
    }
}

static void Land(GameObject* d)
{
    DragonFight& f = gDragonFight;
    // Landing begins at one fixed frame of the wing beat, so it may wait some updates.
    if (Is(d, dga_FLY) && FrameOf(d) == 1) Show(d, dga_LANDINGA);
    if (Is(d, dga_LANDINGC) && f.flightHeight > FLIGHT_TOP) Show(d, dga_LANDINGB);
    if (Is(d, dga_LANDINGA) && FrameOf(d) == 2) On("UDRAGON_FLY", d, &f.soundA);
    if (Is(d, dga_LANDINGB) && FrameOf(d) == 1) On("UDRAGON_FLY", d, &f.soundB);
    if (Is(d, dga_LANDINGB) || Is(d, dga_LANDINGC)) {
        // Sinks by the same step the climb uses and stops at 0, so the dragon cannot end below
        // baseHeight.
        f.flightHeight -= frm_Scale(256);
        if (f.flightHeight < 0) f.flightHeight = 0;
    }
    if (Is(d, dga_LANDINGA) || Is(d, dga_LANDINGB) || Is(d, dga_LANDINGC)) d->pos[1] = f.baseHeight + f.flightHeight;
    // Flying ends only when the dragon stands, which keeps the ground actions from starting
    // halfway down.
    if (Is(d, dga_STAND)) f.flying = 0;
}

static void Breathe(GameObject* d)
{
    DragonFight& f = gDragonFight;
    if (Is(d, dga_FLY) && FrameOf(d) == 1 && !f.busy) {
        Show(d, dga_BREATH);
        f.busy = 1;
        f.step = 0;
        f.actionTimer = 360;
        // The path is worked out from this fixed origin on every update rather than added up, so
        // uneven frame times cause no drift.
        for (int k = 0; k < 3; k++) f.breathOrigin[k] = d->pos[k];
        d->fallSpeed = 0;
        d->flagsA &= ~ofa_GRAVITY;
        On("UDRAGON_FLY", d, &f.soundA);
        f.breathSoundStarted = 0;
    }
    if (Is(d, dga_BREATH)) {
        // The breath's frames are held until the breath is spent.
        if (FrameOf(d) == 3 && f.step != 2) {
            d->visual.animated.keyframe = 2;
            f.step = 1;
        }
        if (f.actionTimer > 0) {
            // It rises up to 4096 and glides back up to 8192 over the breath.
            const i32 t = f.actionTimer * 256 / 360;
            // t falls from 256 to 0. At timer 180 it is 128: the sine of 1024 lifts the dragon by
            // 4096 while it is about 5792 back. As the timer nears 0 it is at its starting height
            // again, 8192 back.
            const i32 back = 2 * ang_Cos(4 * t);
            const i32 h = d->yaw;
            d->pos[1] = f.breathOrigin[1] + ang_Sin(8 * t);
            d->pos[0] = f.breathOrigin[0] - i32(i64(ang_Sin(h)) * back / 4096);
            d->pos[2] = f.breathOrigin[2] + i32(i64(ang_Cos(h)) * back / 4096);
            // The flag is needed because the handle is freed when the sound ends; without it a
            // long breath would start the sound and a second ice loop.
            if (!f.soundB && !f.breathSoundStarted) {
                On("UDRAGON_BREATH", d, &f.soundB);
                f.breathSoundStarted = 1;
                f.iceLoopSlot = obj_StartLoopSound("UDRAGON_ICELOOP", d->pos, 100);
            }
            // The last 48 ticks emit nothing and let the loop fade. Setting the slot to -1 makes
            // the fade a single request.
            if (f.actionTimer > 48) {
                const i32* mouth = Point(d, DRAGON_MOUTH);
                twr_EmitDragonBreath(mouth, d->yaw, mouth[1] - 1024);
            } else if (f.iceLoopSlot >= 0) {
                obj_FadeOutLoopSound(f.iceLoopSlot);
                f.iceLoopSlot = -1;
            }
            f.actionTimer -= frm_Scale(16);
        }
        if (f.actionTimer <= 0) f.step = 2;
    }
    // The start of the breath already moved the request off dga_FLY, so this matches only once the
    // animation has returned to flying. Clearing busy lets Choose run again.
    if (Is(d, dga_FLY) && f.busy) f.action = f.busy = f.step = 0;
}

static GameObject* MakeStone()
{
    GameObject* s = obj_Create(okd_RIGID);
    if (!s) return nullptr;
    s->visual.rigid.model = i16(ren_FindModel("STONE01"));
    s->flagsA |= STONE_FLAGS_A;
    s->typeMask |= otm_HARMFUL;
    s->range = 0;
    s->scale[0] = s->scale[1] = s->scale[2] = 144;
    s->gravity = 2048;
    s->attack = rul_FindAttack("W_EB_STONE");
    s->radius = 2048;
    s->height = 2048;
    return s;
}

// Works through steps 0 wait, 1 carry, 2 release, 3 done. Busy is set from the first call, so the
// update stops turning the dragon to the hero and it flies straight on, gaining distance, until
// 1920 ticks pass or it is more than 30720 away.
static void DropStone(GameObject* d, i32 distance)
{
    DragonFight& f = gDragonFight;
    const i32 flat = obj_FlatDistance(gHeroObject->pos, d->pos);
    if (!f.busy || f.step == 0) {
        f.stoneHoldTimer = 1920;
        if (!f.busy) {
            f.stoneWaitTimer = 1920;
            f.step = 0;
        }
        f.stoneWaitTimer = i16(f.stoneWaitTimer - frm_Scale(16));
        f.busy = 1;
        if (f.stoneWaitTimer < 0 || (distance > 30720 && f.step == 0)) {
            f.step = 1;
            f.stoneCarried = 1;
            GameObject* s = MakeStone();
            // Without a stone the steps still run through, as twr_DragonStone then gives null and
            // the release does nothing.
            f.stone = s;
            f.stoneSerial = s ? s->serial : 0;
        }
    } else if (f.step == 1) {
        // Turns quickly while far off and gently on the final approach, then releases within 2048
        // measured flat, or when the hold time is spent.
        TurnToHero(d, flat < 14336 ? 8 : 32);
        f.stoneHoldTimer = i16(f.stoneHoldTimer - frm_Scale(16));
        if (flat < 2048 || f.stoneHoldTimer < 0) f.step = 2;
    } else if (f.step == 2) {
        if (GameObject* s = twr_DragonStone()) {
            s->flagsA |= ofa_GRAVITY;
            s->behave = twr_UpdateDragonStone;
        }
        f.step = 3;
        // From now on the update no longer pins the stone under the dragon, so gravity can take
        // it.
        f.stoneCarried = 0;
    }
    if (Is(d, dga_FLY) && f.busy && f.step == 3) f.action = f.busy = f.step = 0;
}

static void Protect(GameObject* d)
{
    DragonFight& f = gDragonFight;
    // Entered once per protection; the rule set here lasts until the timer runs out below, about
    // 90 updates at 16 a step.
    if (!Is(d, dga_PROTECT) && !f.busy) {
        SetRule("T_EB_DRAGPROT");
        Show(d, dga_PROTECT);
        f.busy = 1;
        d->speed = 0;
        f.actionTimer = 1440;
        OnEither("UDRAGON_FLY", d);
    }
    f.actionTimer -= frm_Scale(16);
    if (Is(d, dga_PROTECT) && FrameOf(d) > 2) d->visual.animated.keyframe = 2;
    if (f.actionTimer < 0) {
        f.action = f.busy = 0;
        // Damage taken while protecting is counted in, so a new hit is needed before Choose can
        // pick this again.
        f.hpAtLastProtect = i16(d->hitPoints);
        SetRule("T_EB_DRAGON");
    }
}

static void Bite(GameObject* d)
{
    DragonFight& f = gDragonFight;
    TurnToHero(d, 4);
    // Begins only on frame 0 of the current animation, so a walk cycle is not cut in the middle.
    if (FrameOf(d) == 0 && !f.busy) {
        f.busy = 1;
        Show(d, dga_BITE);
        f.actionTimer = 0;
        f.step = 0;
        d->speed = 0;
    }
    // It leaps at the hero under gravity.
    if (Is(d, dga_BITE) && FrameOf(d) == 3) {
        d->speed = 614;
        d->fallSpeed = -8192;
        d->flagsA |= ofa_GRAVITY;
    }
    if (Is(d, dga_BITE) && FrameOf(d) == 8) On("UDRAGON_JUMP", d, &f.soundA);
    // The bite ends when the animation is back at standing. Gravity must go off here, or it would
    // act on the following walk.
    if (f.busy && Is(d, dga_STAND)) {
        f.busy = 0;
        d->speed = 0;
        d->flagsA &= ~ofa_GRAVITY;
        f.action = 0;
    }
}

static void WalkOrStand(GameObject* d)
{
    DragonFight& f = gDragonFight;
    if (f.action == dgc_WALK && !f.busy) {
        if (Is(d, dga_STAND)) {
            Show(d, dga_WALK);
            f.walking = 1;
        }
        // Loops frames 1 to 5 while walking is wanted. Once it is not, the animation runs on to
        // frame 0, where the branch below can switch to standing.
        if (Is(d, dga_WALK) && FrameOf(d) == 5 && f.walking) d->visual.animated.keyframe = 1;
    } else if (Is(d, dga_WALK) && FrameOf(d) == 0 && f.walking) {
        Show(d, dga_STAND);
        f.walking = 0;
    }
}

static void SpeedByAnim(GameObject* d, i32 distance)
{
    DragonFight& f = gDragonFight;
    if (Is(d, dga_WALK)) {
        d->speed = 102;
        // Both the sound and the higher speed belong to the if, joined by the comma: the dragon
        // surges forward on its two footfall frames.
        if (FrameOf(d) == 2) On("UDRAGON_WALK", d, &f.soundA), d->speed = 307;
        if (FrameOf(d) == 4) On("UDRAGON_WALK", d, &f.soundB), d->speed = 307;
    } else if (Is(d, dga_FLY)) {
        if (f.action == dgc_STONE) {
            if (d->speed < 512) d->speed = i16(d->speed + frm_Scale(64));
        } else {
            // Slows down near the hero: full 512 from 16384 outwards, 384 at 14336, and never
            // under 205, reached at about 11472.
            d->speed = i16(Clamp(512 - Clamp((16384 - distance) >> 4, 0, 307), 0, 512));
        }
        if (FrameOf(d) == 2) {
            On("UDRAGON_FLY", d, &f.soundA);
            On("UDRAGON_FLY", d, &f.soundB);
        }
    } else if (!Is(d, dga_BITE)) {
        d->speed = 0;
    }
}

void twr_UpdateDragon(GameObject* d)
{
    DragonFight& f = gDragonFight;
    // A dead dragon fights no more; its heart falls free.
    if (!d || !gHeroObject || (d->flagsA & ofa_DEAD)) return;
    GameObject* heart = twr_DragonHeart();
    LiftCamera();
    ClampToArena(d);
    // Steering, choosing, taking off and landing are all skipped while busy, so an action under
    // way is not disturbed. TakeOff comes after Choose because it reads the wantFly just decided.
    if (Is(d, dga_FLY) && !f.busy) TurnToHero(d, 32);
    if (Is(d, dga_WALK)) Walk(d);
    if (f.cycleTimer > 0) f.cycleTimer -= frm_Scale(16);
    const i32 distance = obj_GetDistance(gHeroObject->pos, d->pos);
    if (!f.busy) Choose(d, distance);
    if (!f.busy) TakeOff(d);
    if (!f.busy && f.flying && !f.wantFly) Land(d);
    const bool airAction = f.busy && (f.action == dgc_BREATH || f.action == dgc_STONE);
    if (f.flying || airAction) {
        if (f.action == dgc_BREATH) Breathe(d);
        if (f.action == dgc_STONE) DropStone(d, distance);
    }
    if (!f.flying) {
        if (f.action == dgc_PROTECT) Protect(d);
        if (f.action == dgc_BITE) Bite(d);
        WalkOrStand(d);
    }
    SpeedByAnim(d, distance);
    // The count stops just past the limit; from then on the bar is refreshed with the current hit
    // points on each update.
    if (f.barDelay <= BAR_DELAY_TICKS) f.barDelay += frm_Scale(16);
    if (f.barDelay > BAR_DELAY_TICKS) inv_ShowEnemyBar(d->hitPoints, f.maxHp);
    const i32* chest = Point(d, DRAGON_CHEST);
    if (f.stoneCarried) {
        if (heart)
            for (int k = 0; k < 3; k++) heart->pos[k] = chest[k];
        if (GameObject* s = twr_DragonStone()) {
            s->pos[0] = d->pos[0];
            // The stone hangs 3072 below the chest but takes x and z from the dragon itself, so it
            // does not swing with the animation.
            s->pos[1] = chest[1] - 3072;
            s->pos[2] = d->pos[2];
        }
    }
    d->ground = d->water = 0;
    // Compared as u16 because hitPoints is unsigned while lastHp is stored as i16.
    if (d->hitPoints != u16(f.lastHp)) {
        OnEither("UDRAGON_HIT", d);
        f.lastHp = i16(d->hitPoints);
    }
    const bool slow = Is(d, dga_WALK) || Is(d, dga_GLORYA) || Is(d, dga_GLORYB) || Is(d, dga_GLORYC);
    d->visual.animated.animSpeed = slow ? 8 : 16;
    if (heart) {
        for (int k = 0; k < 3; k++) heart->pos[k] = chest[k];
        heart->yaw = d->yaw;
        heart->pitch = d->pitch;
        heart->roll = d->roll;
        heart->spareAngle = d->spareAngle;
        // The heart is hidden whenever the dragon is outside the terrain window or away from the
        // focus, so it does not show on its own.
        if (obj_InTerrainWindow(d->pos) && twr_NearFocus(d->pos))
            heart->flagsA &= ~ofa_NODRAW;
        else
            heart->flagsA |= ofa_NODRAW;
    }
    if (GameObject* s = BiteSensor()) {
        // Done at the end, after the action routines have run, so the sensor follows the mouth in
        // the air and on the ground alike.
        const i32* mouth = Point(d, DRAGON_MOUTH);
        for (int k = 0; k < 3; k++) s->pos[k] = mouth[k];
    }
}

// --- the end --------------------------------------------------------------------------------------

void twr_OnDragonDeath(GameObject* d)
{
    DragonFight& f = gDragonFight;
    Show(d, dga_DIE);
    inv_ShowEnemyBar(0, f.maxHp);
    if (GameObject* s = BiteSensor()) s->flagsA |= ofa_REMOVED;
    f.biteSensor = nullptr;
    Once("UDRAGON_JUMP", d);
    Once("UDRAGON_DEAD", d);
    // A breath cut short by the death leaves no ice loop behind.
    if (f.iceLoopSlot >= 0) obj_FadeOutLoopSound(f.iceLoopSlot);
    f.iceLoopSlot = -1;
    // Nothing holds the height any more, since the update returns early for a dead dragon, so
    // gravity brings down a dragon killed in flight.
    d->flagsA |= ofa_GRAVITY;
    if (GameObject* heart = twr_DragonHeart()) heart->flagsA |= ofa_GRAVITY;
    mus_Stop();
    if (gHeroStats) gHeroStats->experienceTimer = u16(gHeroStats->experienceTimer + DEATH_EXPERIENCE_TICKS);
}

static void HideBar(int) { inv_HideEnemyBar(); }

void twr_OnDragonRemoved(GameObject* d)
{
    // The corpse stays in its last pose.
    d->flagsA &= ~(ofa_REMOVED | ofa_WALKING);
    ModelAnimState& m = d->visual.animated;
    // Steps back one frame, but not below 0, and clears the phase so the pose starts on a whole
    // frame.
    if (m.keyframe > 0) m.keyframe = i8(m.keyframe - 1);
    m.phase = 0;
    // Hook and capture served only the living dragon's chest and mouth points and are released
    // together.
    ren_SetDrawHook(nullptr);
    rgn_SetVertexCapture(nullptr);
    tim_Add(HideBar, BAR_HIDE_MS, 0);
    if (GameObject* heart = twr_DragonHeart()) {
        heart->flagsA = (heart->flagsA & ~ofa_GRAVITY) | ofa_CUTSCENE;
        // The flight data is laid over the heart's own area, so its creature fields must not be
        // read after this.
        HeartFlightArea& a = *reinterpret_cast<HeartFlightArea*>(heart->area.raw);
        a = { 0, -1, 0 };
        heart->draw = twr_DrawHeartGlow;
        heart->behave = twr_UpdateHeartFlight;
        heart->range = 0;
    }
    gTowerState.storyFlags |= twf_DRAGONSLAIN;
    if (gHeroObject) gHeroObject->freezeTimer = HERO_FREEZE_TICKS;
    // The death scene starts from a timer, 2500 ms after this call, the same delay the bar gets.
    tim_Add(twr_RunDragonDeath, DEATH_SCENE_MS, 0);
}
