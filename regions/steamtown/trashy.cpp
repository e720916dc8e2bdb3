// regions/steamtown/trashy.cpp — the scrapyard's boss TRASHY, a walking junk machine: the steam town's
// boss table, its creation with hit sensors and throw points on its model, and its fight: it turns to
// the hero, throws scrap or slams the ground, flinches, taunts a hurt hero, whirls burning after a
// series of hits, and keeps the yard's eight vents steaming; its wreck stays and drops the valve part.
#include <cstdlib>
#include <cstring>

#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/damage.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/steamtown/steamtown.h"
#include "render/anim.h"
#include "render/model.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "ui/items.h"
#include "ui/quickslot.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/crystals.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/objtype.h"
#include "world/timer.h"
#include "world/verbs.h"

// The whole fight lives in this one global, shared by boss, sensors and callbacks, so there is
// room for a single TRASHY at a time. stm_CreateTrashy clears it before anything is stored in it.
TrashyFight gTrashyFight;

// The active vent is picked with a mask of TRASHY_VENTS - 1 and a random number of 0 to 7, so the
// row count must stay at eight. Headings count 4096 to the circle; 1024 is a quarter turn.
const TrashyVent stm_TrashyVents[TRASHY_VENTS] = {
    { 61736, 81530, 0 },    { 67815, 80230, 1024 }, { 75881, 84280, 1024 }, { 73336, 89680, 0 },
    { 75872, 94680, 1024 }, { 72186, 99730, 1024 }, { 67891, 94130, 1024 }, { 60936, 87830, 0 },
};

constexpr i32 STAND_HEIGHT = 819;
constexpr i32 ACTIVITY_RANGE = 81920;
constexpr u32 BOSS_FLAGS_B = 0x82000;
constexpr u32 BOSS_TYPES = otm_CREATURE | otm_KNOCKALL;
// A mask of two bits: either one alone makes a model point a hit point. A point that also carries
// POINT_THROW serves both purposes.
constexpr i16 POINT_HIT = 0x3;
constexpr i16 POINT_THROW = 0x4;
constexpr i32 BAR_DELAY = 1440;
constexpr int BAR_HIDE_MS = 2500;
constexpr u16 DEATH_EXPERIENCE_TICKS = 2400;
constexpr i32 SERIES_TICKS = 7200;
constexpr i32 HOLD_TICKS = 2400;
constexpr i32 ATTACK_PAUSE = 960;
constexpr i32 ATTACK_FACING = 200;
constexpr i32 ATTACK_REACH = 10240;
constexpr int THROW_KEY = 6;
constexpr i32 THROW_HEIGHT = 4096;
constexpr i32 SPIN_ROCK_HEIGHT = 7987;
constexpr i32 VENT_HEIGHT = 3072;
// TurnTowards divides the rate by 128, so this limit allows 64 heading units per step before frame
// scaling.
constexpr i32 TURN_LIMIT = 8192;

// The steam town's boss table: TRASHY with the end row's empty class, then the end row.
static CreatureType TrashyRow()
{
    // Starting from the end row gives every field not set below a defined value.
    CreatureType r = rgn_CreatureEndRow();
    r.key = "S_ASQTRASHY";
    r.model = "";
    r.walkSound = r.attackSound = r.hitSound = r.deadSound = -1;
    r.prepare = crt_PrepareNone;
    r.create = stm_CreateTrashy;
    r.behave = stm_UpdateTrashy;
    return r;
}

// The table is not const because stm_CreateTrashy writes the rule into row 0, which must therefore
// stay TRASHY's row. The end row closes the table.
static CreatureType sBosses[] = {
    TrashyRow(),
    rgn_CreatureEndRow(),
};

GameObject* stm_CreateBoss(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sBosses, key, pos, animName);
}

// --- small helpers ----------------------------------------------------------------------------

static TrashySensorArea* SensorOf(GameObject* s) { return reinterpret_cast<TrashySensorArea*>(s->area.raw); }
// SensorOf lays the sensor's data over the object's raw class area, so a larger struct would write
// past it.
static_assert(sizeof(TrashySensorArea) <= sizeof(ObjectClassArea::raw));

// An object's place can be taken by another one, so the pointer alone proves nothing; the serial
// stored at creation must still match. Takes index 0 or 1 and gives null for a slot that was not
// filled.
static GameObject* KeptSensor(int i)
{
    GameObject* s = gTrashyFight.sensors[i];
    return s && s->kind && s->serial == gTrashyFight.sensorSerials[i] ? s : nullptr;
}

static i32 Step() { return frm_Ticks(); }

// A model point turned about y by minus the boss's heading, added to the boss's place.
static void PointInWorld(const GameObject* boss, const ModelPoint* p, i32 out[3])
{
    // Sine and cosine are scaled to 4096, hence the shift by 12. With yaw 1024 the cosine is 0 and
    // the sine -4096, so a point at x 100, z 0 lands 100 further along z. Pitch and roll play no
    // part, and the height is added unturned.
    const i32 c = gm_Cos(-int(boss->yaw)), s = gm_Sin(-int(boss->yaw));
    out[0] = i32(boss->pos[0] + ((i64(c) * p->x + i64(s) * p->z) >> 12));
    out[1] = i32(boss->pos[1] + p->y);
    out[2] = i32(boss->pos[2] + ((-i64(s) * p->x + i64(c) * p->z) >> 12));
}

// Compares the requested animation, so it is true from the moment SetAnim runs, even before the
// model plays it. The test for a negative id keeps an animation that was not found from matching a
// request of -1.
static bool InAnim(const GameObject* boss, int which)
{
    const i8 id = gTrashyFight.anims[which];
    return id >= 0 && boss->visual.animated.requestedAnim == id;
}

static void SetAnim(GameObject* boss, int which) { boss->visual.animated.requestedAnim = gTrashyFight.anims[which]; }

// A sound at the boss into its own channel slot, only while the slot is empty.
static void SlotSound(GameObject* boss, const char* name, int pitch = 4096)
{
    if (!boss->sound) rgn_Sound3D(snd_FindSound(name), i16(pitch), boss, &boss->sound);
}

// A puff of dark smoke that drifts on its own, without a behaviour.
static GameObject* Puff(const i32 at[3], int scale, int heading, int speed)
{
    // Width and height are rolled separately, so puffs differ in shape: a scale of 150 gives 150
    // to 277 for each.
    const u16 sx = u16(scale + (mth_Rand() & 127)), sy = u16(scale + (mth_Rand() & 127));
    GameObject* puff = obj_CreateSmokePuff(at, sx, sy);
    if (!puff) return nullptr;
    puff->blend = 1;
    puff->yaw = u16(heading & 4095);
    puff->behave = nullptr;
    puff->colour[0] = 64, puff->colour[1] = 48, puff->colour[2] = 32;
    puff->speed = i16(speed + (mth_Rand() & 255));
    return puff;
}

static void HideBar(int) { inv_HideEnemyBar(); }

// --- creation ---------------------------------------------------------------------------------

GameObject* stm_CreateTrashy(int, const i32 pos[3], const char*, int, const char*)
{
    TrashyFight& f = gTrashyFight;
    if (!pos) return nullptr;
    // Without its rule the boss has no dice to roll its hit points from.
    CreatureRule* rule = rul_FindCreature("S_EB_TRASHY");
    if (!rule) return nullptr;
    // This must come before the animation ids, sensors and throw points are stored below. A call
    // that fails for want of a place or a rule returns earlier and leaves the old state untouched.
    std::memset(&f, 0, sizeof f);
    GameObject* boss = obj_Create(okd_ANIMATED);
    if (!boss) return nullptr;
    f.fightShown = 0;
    CreatureType* row = &sBosses[0];
    row->rule = rule;
    std::memset(boss->area.raw, 0, sizeof boss->area.raw);
    boss->area.creature.creatureType = row;
    boss->hitPoints = u16(obj_RollDice(rule->hitDice, 0));

    const i32 ground = obj_GetTerrainHeight(pos[0], pos[2], 1);
    boss->pos[0] = pos[0], boss->pos[1] = ground + STAND_HEIGHT, boss->pos[2] = pos[2];
    boss->ground = boss->water = ground;
    for (int k = 0; k < 3; k++) boss->prevPos[k] = boss->pos[k];
    // As u16 the pitch is 64512, which is 3072 within the circle of 4096.
    boss->yaw = 0, boss->pitch = u16(-1024), boss->roll = 0;

    boss->range = ACTIVITY_RANGE;
    boss->radius = 1638;
    boss->height = 9216;
    boss->contactMask = 1;
    // The boss's own body takes no contacts; the sensors set that flag for themselves and report
    // the touches on the hero.
    boss->flagsA &= ~(ofa_TERRAIN | ofa_CONTACTS);
    boss->flagsB |= BOSS_FLAGS_B;
    boss->typeMask |= BOSS_TYPES;
    boss->behave = stm_UpdateTrashy;
    boss->onDeath = stm_OnTrashyDeath;
    boss->onRemove = stm_OnTrashyRemoved;

    ModelAnimState& m = boss->visual.animated;
    m.onAnimEnd = stm_OnTrashyAnimEnd;
    const int set = ren_FindAnimSet("TRASHY");
    m.model = i8(set);
    m.requestedAnim = i8(ren_FindAnim(set, "TRASHY_STAND"));
    m.animSpeed = 4;
    boss->bloodColour = 6;
    // The order must match the TRASHY_ animation indices, since f.anims is filled by position and
    // read by those names.
    static const char* const kAnims[TRASHY_ANIMS] = { "TRASHY_STAND", "TRASHY_ATTACKA", "TRASHY_ATTACKB",
                                                      "TRASHY_HIT",   "TRASHY_DIE",     "TRASHY_GLORY" };
    for (int i = 0; i < TRASHY_ANIMS; i++) f.anims[i] = i8(ren_FindAnim(set, kAnims[i]));

    // Needs the model set above, because the hit and throw points are read from it.
    stm_CreateTrashySensors(boss);

    boss->hitPoints = u16(obj_RollDice(rule->hitDice, 0));
    f.maxHitPoints = i16(boss->hitPoints);
    // Taken from the final roll, so that NoticeHit does not see a difference in the first frame
    // and count it as a blow.
    f.lastBossHp = boss->hitPoints;
    f.lastHeroHp = gHeroObject ? gHeroObject->hitPoints : 0;
    f.introTimer = 0;

    boss->attack = rul_FindAttack("W_EB_MELEE");
    // Saving stays blocked through the fight and is allowed again in stm_OnTrashyRemoved.
    app_SetSaveAllowed(0);
    return boss;
}

void stm_CreateTrashySensors(GameObject* boss)
{
    TrashyFight& f = gTrashyFight;
    int count = 0, sensors = 0, throws = 0;
    const ModelPoint* points = ren_GetSetPoints(boss->visual.animated.model, &count);
    AttackRule* tool = rul_FindAttack("W_EB_TOOL");
    for (int i = 0; i < count; i++) {
        const ModelPoint* p = &points[i];
        if (p->flags & POINT_HIT) {
            // Past two, a further hit point takes the second sensor over.
            GameObject* s = sensors < 2 ? obj_Create(okd_SENSOR) : KeptSensor(1);
            // When no sensor could be created the slot stays null but is still counted, so a later
            // hit point does not fill it.
            if (s) {
                if (sensors < 2) {
                    f.sensors[sensors] = s;
                    f.sensorSerials[sensors] = s->serial;
                }
                for (int k = 0; k < 3; k++) s->pos[k] = s->prevPos[k] = boss->pos[k];
                s->radius = 1024;
                s->height = 1843;
                s->typeMask |= otm_HARMFUL;
                s->contactMask = otm_HERO;
                s->flagsA |= ofa_CONTACTS;
                s->life = LIFE_ENDLESS;
                s->behave = stm_UpdateTrashySensor;
                s->attack = tool;
                TrashySensorArea* a = SensorOf(s);
                a->sensorBoss = boss;
                a->bossSerial = boss->serial;
                // This points into the model set's own table, not to a copy, and is read every
                // frame while the sensor lives.
                a->sensorPoint = p;
                a->sensorArmed = 1;
            }
            if (sensors < 2) sensors++;
        }
        // The first two throw points in model order are kept: index 0 serves the throw, index 1
        // the slam. Further ones are ignored.
        if ((p->flags & POINT_THROW) && throws < 2) f.throwPoints[throws++] = p;
    }
}

void stm_UpdateTrashySensor(GameObject* sensor)
{
    TrashySensorArea* a = SensorOf(sensor);
    GameObject* boss = a->sensorBoss;
    // A sensor whose boss is gone has nothing to follow.
    if (!boss || !boss->kind || boss->serial != a->bossSerial || !a->sensorPoint) {
        sensor->flagsA |= ofa_REMOVED;
        return;
    }
    PointInWorld(boss, a->sensorPoint, sensor->pos);
    if (a->sensorArmed && (sensor->flagsA & ofa_TOUCHING)) hero_TakeHit(sensor);
    sensor->radius = 1024;
    sensor->height = 1843;
}

void stm_GetTrashyThrowPoint(const GameObject* boss, i32 out[3], int which)
{
    const ModelPoint* p = which >= 0 && which < 2 ? gTrashyFight.throwPoints[which] : nullptr;
    // A model without that point throws from the boss's own place.
    if (!p) {
        for (int k = 0; k < 3; k++) out[k] = boss->pos[k];
        return;
    }
    PointInWorld(boss, p, out);
}

// The flag stays set until the code that starts another animation clears it, so an end noticed
// late is not lost.
void stm_OnTrashyAnimEnd(GameObject*) { gTrashyFight.animEnded = 1; }

// --- death and the wreck ------------------------------------------------------------------------

void stm_OnTrashyDeath(GameObject* boss)
{
    TrashyFight& f = gTrashyFight;
    // fightShown is set once the enemy bar has been up. A boss that dies before that gets no death
    // animation or sound here, and stm_OnTrashyRemoved puts the wreck straight into its last pose.
    if (f.fightShown) {
        boss->visual.animated.animSpeed = 10;
        SetAnim(boss, TRASHY_DIE);
        rgn_Sound3D(snd_FindSound("TRASHY_DEAD"), 2500, boss, nullptr);
        inv_ShowEnemyBar(0, f.maxHitPoints);
    } else {
        boss->behave = nullptr;
    }
    mus_Stop();
    if (gHeroStats) gHeroStats->experienceTimer = u16(gHeroStats->experienceTimer + DEATH_EXPERIENCE_TICKS);
}

static void DropValvePart(const GameObject* boss)
{
    // The part must exist only once: it is not dropped when the valve is already fitted, when one
    // lies in the world, or when the hero carries one. The name given below is what the search in
    // the world finds.
    if ((gSteamTownState.story & stf_VALVE_FITTED) || obj_FindByName("PNEUL", 0) || inv_GetCount("Q_PNEUL") > 0)
        return;
    const int side = boss->yaw + 1024;
    // Two times the sine puts the part 8192 units to the boss's side. With yaw 0 the side angle is
    // 1024, so x falls by 8192 and z is unchanged. The height is fixed, and gravity brings the
    // part down.
    const i32 at[3] = { boss->pos[0] - 2 * ang_Sin(side), 6144, boss->pos[2] - 2 * ang_Cos(side) };
    GameObject* part = obj_Spawn("Q_PNEUL", at, nullptr);
    if (!part) return;
    obj_PlaySuccessSparkle(part, 96);
    part->flagsA |= ofa_GRAVITY;
    part->flagsB |= ofb_TWOSIDED;
    part->name = "PNEUL";
}

void stm_OnTrashyRemoved(GameObject* boss)
{
    TrashyFight& f = gTrashyFight;
    ModelAnimState& m = boss->visual.animated;
    boss->behave = nullptr;
    boss->flagsA &= ~(ofa_REMOVED | ofa_WALKING);   // the wreck stays
    if (f.fightShown) {
        m.keyframe = i8(m.keyframe - 1);
        m.phase = 0;
        tim_Add(HideBar, BAR_HIDE_MS, 0);
        mus_Play("JSUCCESS");
    } else {
        // Setting the playing animation as well as the requested one, and both keyframes to 7,
        // skips the fall and shows the wreck at once.
        m.requestedAnim = m.playingAnim = f.anims[TRASHY_DIE];
        m.keyframe = m.prevKeyframe = 7;
        m.phase = 0;
    }
    // The wreck keeps its kind and serial, so the sensors would take it for a living boss and go
    // on hurting the hero. They have to be removed here.
    for (int i = 0; i < 2; i++)
        if (GameObject* s = KeptSensor(i)) s->flagsA |= ofa_REMOVED;
    boss->typeMask = 0;
    DropValvePart(boss);
    gSteamTownState.trashyBeaten = 1;
    app_SetSaveAllowed(1);
}

// --- the fight --------------------------------------------------------------------------------

// Turns the boss towards a point with the smoothed turning rate.
static void TurnTowards(GameObject* boss, const i32 to[3])
{
    TrashyFight& f = gTrashyFight;
    // The error is added to the old rate and 245/256 of the sum is kept, so the turn builds up and
    // dies away softly. From rest an error of 100 gives 95, which moves nothing yet as 95 / 128 is
    // 0; the next step gives 186 and a turn of 1. A steady error of 100 levels off near 2200,
    // about 17 units a step.
    const int err = ai_WrapAngle(int(boss->yaw & 4095) - ai_GetHeading(boss->pos, to));
    i32 speed = i32((i64(f.turnSpeed) + err) * 245 >> 8);
    f.turnSpeed = speed < -TURN_LIMIT ? -TURN_LIMIT : speed > TURN_LIMIT ? TURN_LIMIT : speed;
    boss->yaw = u16((boss->yaw - frm_Scale(f.turnSpeed / 128)) & 4095);
}

// The place is handed back in at, so the caller can set a puff where the rock left.
static void ThrowFrom(GameObject* boss, int which, i32 at[3])
{
    stm_GetTrashyThrowPoint(boss, at, which);
    crt_ThrowRock(at, THROW_HEIGHT, boss->yaw, 255);
}

// The throw: a rock and a puff every frame on its key.
static void Throw(GameObject* boss)
{
    if (!InAnim(boss, TRASHY_ATTACKB) || boss->visual.animated.keyframe != THROW_KEY) return;
    i32 at[3];
    ThrowFrom(boss, 0, at);
    SlotSound(boss, "TRASHY_ATTACK1");
    Puff(at, 150, boss->yaw, 100);
}

// The slam: faster into the blow, and rocks and a shaking ground every frame of it.
static void Slam(GameObject* boss)
{
    if (!InAnim(boss, TRASHY_ATTACKA)) return;
    ModelAnimState& m = boss->visual.animated;
    // A speed set on one key lasts until another key changes it: 40 holds from key 2 through key
    // 4, 10 on key 5, and 20 on keys 6 and 7.
    if (m.keyframe == 2) m.animSpeed = 40;
    if (m.keyframe == THROW_KEY) {
        i32 at[3];
        ThrowFrom(boss, 1, at);
        cam_Shake(0, mth_Rand() & 30, 60);
        SlotSound(boss, "TRASHY_ATTACK2");
    }
    if (m.keyframe == 5) m.animSpeed = 10;
    if (m.keyframe == 6 || m.keyframe == 7) m.animSpeed = 20;
}

static void RunTimers()
{
    TrashyFight& f = gTrashyFight;
    // Counting stops once the value is below zero, so it rests there. Choose attacks below 1,
    // while NoticeHit lets the boss flinch only from 0 up.
    if (f.attackCooldown >= 0) f.attackCooldown -= Step();
    // A series that outlasts its time is over: its hits no longer count towards the burning.
    if (f.comboTimer > SERIES_TICKS - 1) f.comboHits = 0;
    // The timer runs only while a series has hits. Since an expired series was cleared just above,
    // its timer returns to 0 in the same frame.
    if (f.comboHits == 0)
        f.comboTimer = 0;
    else
        f.comboTimer += Step();
}

static void NoticeHit(GameObject* boss)
{
    TrashyFight& f = gTrashyFight;
    // Compares once a frame, so several blows within one frame count as a single hit.
    if (boss->hitPoints == f.lastBossHp) return;
    f.hitCount++;
    f.lastBossHp = boss->hitPoints;
    SlotSound(boss, "TRASHY_HIT");
    f.comboHits++;
    // Choose sets hitCount back to 0 at two, so it passes 3 only while Spin keeps Choose from
    // running. The attacks then wait 2400 ticks.
    if (f.hitCount > 3) f.attackCooldown = HOLD_TICKS;
    // A hit during the slam lights the boss, but Spin waits until the slam animation is over.
    if (InAnim(boss, TRASHY_ATTACKA)) f.burning = 1;
    // A flinch does not break off an attack or another flinch; the hit has been counted by then
    // all the same.
    const bool busy = InAnim(boss, TRASHY_ATTACKA) || InAnim(boss, TRASHY_ATTACKB) || InAnim(boss, TRASHY_HIT);
    if (!busy && f.attackCooldown >= 0 && f.animEnded) {
        f.animEnded = 0;
        boss->visual.animated.animSpeed = 15;
        SetAnim(boss, TRASHY_HIT);
    }
}

// The burning spin; true while it runs (the choice of an attack waits).
static bool Spin(GameObject* boss)
{
    TrashyFight& f = gTrashyFight;
    if (!f.burning || !(InAnim(boss, TRASHY_STAND) || InAnim(boss, TRASHY_HIT) || InAnim(boss, TRASHY_GLORY)))
        return false;
    SetAnim(boss, TRASHY_HIT);
    // The unmasked sum is kept to see the end of the circle: 4090 + 20 gives 4110, so the phase
    // becomes 14 and the spin ends below.
    const i32 s = f.spinPhase + frm_Scale(20);
    f.spinPhase = s & 4095;
    // The heading follows a sine, so the boss whirls one way in the first half and back in the
    // second. At phase 1024 the step is 4096 / 16 = 256 units before frame scaling, at 3072 it is
    // -256.
    const i32 dh = frm_Scale(ang_Sin(f.spinPhase) / 16);
    boss->yaw = u16((boss->yaw + dh) & 4095);
    bool due = f.rockTimer < 0;
    if (!due) {
        f.rockTimer -= Step();
        due = f.rockTimer < 0;
    }
    // A timer that runs out before phase 512 stays negative, so the first rock flies as soon as
    // the phase is past it. Later ones follow after more than 20 ticks.
    if (due && f.spinPhase > 512) {
        crt_ThrowRock(boss->pos, SPIN_ROCK_HEIGHT, boss->yaw, 255);
        f.rockTimer = 20;
    }
    // The turn is slow at the start, at the reversal and at the end. The sound belongs to these
    // stretches, once in each, and the fast stretches between them make the smoke and ready the
    // sound again.
    if (std::abs(dh) < 76) {
        if (!f.spinSoundDone && !boss->sound) {
            SlotSound(boss, "TRASHY_ATTACK3");
            f.spinSoundDone = 1;
        }
    } else {
        f.spinSoundDone = 0;
        const i32 at[3] = { boss->pos[0], boss->pos[1] + 1024, boss->pos[2] };
        Puff(at, 200, mth_Rand(), 200);
    }
    // A slam still pending is dropped with the burning. hitCount is kept, so two hits taken during
    // the spin set slamNext again in Choose.
    if (s >= 4096) f.spinSoundDone = f.burning = f.slamNext = 0;
    return true;
}

static void TurnGrunt(GameObject* boss)
{
    TrashyFight& f = gTrashyFight;
    if (f.turnSoundDone || std::abs(int(boss->yaw) - ai_GetHeading(boss->pos, f.aimPoint)) <= 100) return;
    if (!boss->sound) {
        // A pick of 0 gives the first sound, 1 the second, 2 both together and 3 silence. For
        // both, the second goes without a channel slot, because the first has just been given the
        // boss's own.
        const int pick = mth_Rand() & 3;
        if (pick == 0 || pick == 2) SlotSound(boss, "TRASHY_TURN1");
        if (pick == 1) SlotSound(boss, "TRASHY_TURN2");
        if (pick == 2) rgn_Sound3D(snd_FindSound("TRASHY_TURN2"), 4096, boss, nullptr);
    }
    // Set even when the slot was busy or the pick was silent, so a turn gets one chance at a
    // grunt. Choose clears it when the turning rate has dropped to between 0 and 511.
    f.turnSoundDone = 1;
}

// Two hits make the next attack a slam; standing it takes aim, turns, and attacks a hero in front.
static void Choose(GameObject* boss, i32 e, u32 d)
{
    TrashyFight& f = gTrashyFight;
    ModelAnimState& m = boss->visual.animated;
    if (f.hitCount > 1) f.slamNext = 1, f.hitCount = 0;
    if (f.animEnded || InAnim(boss, TRASHY_STAND)) {
        SetAnim(boss, TRASHY_STAND);
        m.animSpeed = 5;
    }
    // The aim follows the hero only while the boss stands. During an attack it stays where he last
    // was, so he can step out of the blow.
    if (InAnim(boss, TRASHY_STAND))
        for (int k = 0; k < 3; k++) f.aimPoint[k] = gHeroObject->pos[k];
    TurnGrunt(boss);
    TurnTowards(boss, f.aimPoint);
    if (f.turnSpeed >= 0 && f.turnSpeed <= 511) f.turnSoundDone = 0;
    const bool inA = InAnim(boss, TRASHY_ATTACKA), inB = InAnim(boss, TRASHY_ATTACKB);
    const bool facing = std::abs(e) < ATTACK_FACING && d < u32(ATTACK_REACH) && f.attackCooldown < 1;
    // An attack under way passes even when the hero has left its reach, so the pause below is
    // renewed in every frame of it and in effect counts from its end.
    if (!facing && !inA && !inB) return;
    if (!f.slamNext) {
        if (f.animEnded || inB) {
            m.animSpeed = 20;
            SetAnim(boss, TRASHY_ATTACKB);
            f.animEnded = 0;
        }
    } else {
        // The flag is used up when the slam starts. In the following frames the throw branch is
        // taken instead, but it does nothing, as animEnded is 0 and the throw is not playing, so
        // the slam runs on undisturbed.
        if (InAnim(boss, TRASHY_STAND)) f.slamNext = 0;
        if (f.animEnded || inA) {
            if (m.keyframe == 0) m.animSpeed = 10;
            SetAnim(boss, TRASHY_ATTACKA);
            f.animEnded = 0;
        }
    }
    f.attackCooldown = ATTACK_PAUSE;
}

// A puff of steam, or fire while the boss burns, from the active vent; now and then the vent
// moves on with its sound.
static void Vents()
{
    TrashyFight& f = gTrashyFight;
    const TrashyVent& v = stm_TrashyVents[f.ventIndex & (TRASHY_VENTS - 1)];
    const i32 at[3] = { v.x, VENT_HEIGHT, v.z };
    if (GameObject* puff = obj_CreateSmokePuff(at, 150, 150)) {
        puff->blend = 1;
        puff->yaw = u16((v.heading + (mth_Rand() & 255)) & 4095);
        puff->pitch = u16(3048 + (mth_Rand() & 255));
        puff->speed = i16(mth_Rand() & 63);
        puff->spin = i16(mth_Rand() & 255);
        if (f.burning) {
            const int set = anm_FindSet("EXPLOSIONS");
            puff->visual.sprite.anim.set = i8(set);
            puff->visual.sprite.anim.anim = i8(anm_FindAnim(set, "EXPLO"));
        }
    }
    if (f.ventTimer > 0) {
        f.ventTimer -= Step();
        return;
    }
    // The sound comes from the vent that has just finished. If its channel is still in use the new
    // sound is left out, but the vent moves on anyway.
    if (!f.ventChannel)
        snd_PlaySound(snd_FindSound(f.burning ? "TRASHY_FIRE" : "TRASHY_STEAM"), 4096, -1, -1, sndf_3D, at,
                      &f.ventChannel);
    // The same vent may be drawn again. While the boss burns the wait is at most 127 ticks instead
    // of 511, so the fire jumps about faster.
    f.ventIndex = mth_Rand() & 7;
    f.ventTimer = mth_Rand() & (f.burning ? 127 : 511);
}

void stm_UpdateTrashy(GameObject* boss)
{
    TrashyFight& f = gTrashyFight;
    if (!gHeroObject) return;
    if (!f.musicStarted) {
        mus_Play("FIGHT_II");
        f.musicStarted = 1;
    }
    // The bar appears after the timer has passed 1440 ticks and is then refreshed every frame with
    // the current hit points.
    if (f.introTimer <= BAR_DELAY)
        f.introTimer += Step();
    else {
        inv_ShowEnemyBar(boss->hitPoints, f.maxHitPoints);
        f.fightShown = 1;
    }
    i32 v[3];
    for (int k = 0; k < 3; k++) v[k] = i32(i64(gHeroObject->pos[k]) - boss->pos[k]);
    const u32 d = gm_FastLength3D(v);
    const i32 e = int(boss->yaw) - ai_GetHeading(boss->pos, gHeroObject->pos);   // not wrapped
    // The third hit of a series within 7200 ticks sets the boss burning, and both counters restart
    // so that the next burning needs a new series.
    if (f.comboHits > 2 && f.comboTimer < SERIES_TICKS) f.burning = 1, f.comboTimer = 0, f.comboHits = 0;

    const int heroHp = gHeroObject->hitPoints;
    const bool glory = InAnim(boss, TRASHY_GLORY);
    // Any change of the hero's hit points starts the taunt, but only from standing. One that falls
    // into an attack is not lost, because lastHeroHp keeps the old value until a taunt has ended.
    if ((heroHp != f.lastHeroHp && InAnim(boss, TRASHY_STAND)) || glory) {
        if (glory && f.animEnded) {
            SetAnim(boss, TRASHY_STAND);
            // Taken at the end of the taunt, so what the hero loses during it does not start
            // another.
            f.lastHeroHp = heroHp;
        } else {
            // Without this an end left over from the standing animation would finish the taunt in
            // the next frame.
            if (!glory) f.animEnded = 0;
            SetAnim(boss, TRASHY_GLORY);
            TurnTowards(boss, gHeroObject->pos);
        }
    } else {
        Throw(boss);
        Slam(boss);
        RunTimers();
        NoticeHit(boss);
        // NoticeHit must come first, so that a hit can change the state Spin and Choose read in
        // the same frame. Throw and Slam before it act on the animation requested earlier. None of
        // these runs during a taunt, so timers stand still and blows are noticed afterwards.
        if (!Spin(boss)) Choose(boss, e, d);
    }
    Vents();
}
