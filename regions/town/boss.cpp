// regions/town/boss.cpp — the mother rat in the uncle's cellar: an animated model that turns
// towards the hero round its home heading, bites with sensors fixed to its marked model points,
// shows its energy bar once the fight has begun and, when it dies, leaves its body, plays the
// victory music and shows the compass.
#include <cstring>

#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/transform.h"
#include "foundation/units.h"
#include "hero/damage.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/town/town.h"
#include "render/model.h"
#include "shell/frame.h"
#include "shell/landscape.h"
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
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// The town's boss is built from a table row, driven by a per-frame update, and taken through death
// and removal by two callbacks. Creation rolls the hit points and hangs a separate sensor object
// on each marked model point; the sensors follow the boss and pass hits to the hero. The fight
// flag is 0 after creation and 1 from the first update on, and death and removal read it to choose
// whether bar and music are due. Removal keeps the body but clears its type mask, which is the
// sensors' signal to end.
u8 gTownBossFight;
// Ticks counted since gTownBossBar was set; the bar appears once the count has passed
// BAR_DELAY_TICKS.
i32 gTownBossBarDelay;
i16 gTownBossMaxHitPoints;

constexpr i32 BAR_DELAY_TICKS = 1440;   // 3 s after the fight began
constexpr i32 ATTACK_REACH = 6144;
// In ticks, of which 1440 make 3 seconds: 960 is a pause of 2 seconds, 120 a quarter of one.
constexpr i32 ATTACK_PAUSE_LONG = 960;
constexpr i32 ATTACK_PAUSE_SHORT = 120;
// Headings have 4096 units to the turn, so 400 is about 35 degrees.
constexpr int HOME_WINDOW = 400;
// Applied once per update without scaling by the frame step; 32 units are a little under 3
// degrees.
constexpr int TURN_STEP = 32;
constexpr i32 SMOKE_AHEAD = 2457;
constexpr int EVENT_SMOKE = 3;
constexpr int EVENT_BITE = 2;
// Timed events take milliseconds: 8640 ms at 480 ticks a second is 4147 ticks.
constexpr int MYSTIC_MUSIC_MS = 8640;   // 4147 ticks
constexpr int BAR_HIDE_MS = 2500;
constexpr u16 DEATH_EXPERIENCE_TICKS = 2400;
constexpr u32 BOSS_FLAGS_A = 0x25001;
constexpr u32 BOSS_FLAGS_B = 0x82010;
constexpr u32 BOSS_TYPE_MASK = otm_CREATURE | otm_KNOCKALL;
constexpr u32 SENSOR_TYPE_MASK = otm_HARMFUL | otm_KNOCKALL;
constexpr u32 CONTACT_HERO = otm_HERO;   // touches the hero only
constexpr i16 POINT_FLAG_BITE = 0x1;

// These index the anims array, so their order must match the names in kAnims in
// drm_CreateMotherRat.
enum { ANIM_STAND, ANIM_ATTACK, ANIM_HIT, ANIM_DEATH };

using BossArea = TownBossArea;
// The boss area begins with room for the creature block, so that area.creature and the boss's own
// fields can share the raw bytes without overlapping.
static_assert(sizeof(TownBossArea::creature) == sizeof(CreatureArea));

// A bite sensor: its boss, the boss record's serial and its point of the boss's model.
struct SensorArea {
    GameObject* boss;
    u32 bossSerial;
    const ModelPoint* point;
    u8 armed;
};
static_assert(sizeof(BossArea) <= sizeof(ObjectClassArea::raw) && sizeof(SensorArea) <= sizeof(ObjectClassArea::raw));

// Views an object's raw class bytes as T. The caller must pick the type that belongs to the
// object; the size asserts cover BossArea and SensorArea only.
template <typename T>
static T* Area(GameObject* o)
{
    return reinterpret_cast<T*>(o->area.raw);
}

static SoundChannel* sBiteSound;   // cleared by the sound pool when the bite ends

// The unused parameter gives it the shape tim_Add calls back.
static void HideBar(int) { inv_HideEnemyBar(); }

// The ground under a point, or nothing when the point lies off the level's grid.
static bool GroundAt(i32 x, i32 z, i32* y)
{
    // A grid cell is 2048 units wide, so x 4096 lies in column 2. On failure y is left untouched,
    // and the caller must have its own fallback.
    if (!gTerrainGrid || x < 0 || z < 0 || (x >> 11) >= gMapColumns || (z >> 11) >= gMapRows) return false;
    *y = obj_GetTerrainHeight(x, z, 1);
    return true;
}

// The town's boss table: the mother rat, then the end row; both rows have the end row's empty class.
static CreatureType MotherRatRow()
{
    // Starting from the end row fills the fields not named here; the key is what makes it a real
    // row, because BossRow stops at the first null key.
    CreatureType r = rgn_CreatureEndRow();
    r.key = "D_MOTHERRAT";
    r.model = "MOTHERRAT";
    // No sound for now; creation fills in the hit and dead sounds.
    r.walkSound = r.attackSound = r.hitSound = r.deadSound = -1;
    r.prepare = drm_PrepareMotherRat;
    r.create = drm_CreateMotherRat;
    r.behave = drm_MotherRatUpdate;
    return r;
}

// Not const: creation writes the rule and two sound numbers into the row.
static CreatureType sBosses[] = {
    MotherRatRow(),
    rgn_CreatureEndRow(),
};

GameObject* drm_CreateBoss(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sBosses, key, pos, animName);
}

static CreatureType* BossRow()
{
    for (CreatureType* r = sBosses; r->key; r++)
        if (std::strcmp(r->key, "D_MOTHERRAT") == 0) return r;
    return nullptr;
}

// Binds one sensor to one model point. If no object can be had, that point simply has no bite and
// the boss goes on without it.
static void MakeSensor(GameObject* boss, const ModelPoint* point, AttackRule* bite)
{
    GameObject* s = obj_Create(okd_SENSOR);
    if (!s) return;
    // Only a starting place; the sensor's first update moves it to its model point.
    for (int k = 0; k < 3; k++) s->pos[k] = s->prevPos[k] = boss->pos[k];
    s->contactMask = CONTACT_HERO;
    s->radius = 512;
    s->height = 2048;
    s->typeMask |= SENSOR_TYPE_MASK;
    s->flagsA |= ofa_CONTACTS;
    s->life = LIFE_ENDLESS;
    s->attack = bite;
    s->parent = boss;
    s->behave = drm_BiteSensorUpdate;
    SensorArea* a = Area<SensorArea>(s);
    a->boss = boss;
    // The pointer alone cannot show that the record now holds another object; the serial can.
    a->bossSerial = boss->serial;
    a->point = point;
    a->armed = 1;
}

// The row, position and rule are checked before an object is taken, so a refusal leaves no
// half-made boss behind.
GameObject* drm_CreateMotherRat(int, const i32 pos[3], const char*, int, const char*)
{
    CreatureType* row = BossRow();
    if (!row || !pos) return nullptr;
    // Without its rule the boss has no dice to roll its hit points from.
    CreatureRule* rule = rul_FindCreature("D_EB_RAT");
    if (!rule) return nullptr;
    GameObject* boss = obj_Create(okd_ANIMATED);
    if (!boss) return nullptr;
    row->rule = rule;
    gTownBossBarDelay = 0;
    gTownBossMaxHitPoints = 0;
    boss->parent = nullptr;
    // The area is wiped before the creature type and the boss fields go in; wiping later would
    // lose them.
    std::memset(boss->area.raw, 0, sizeof boss->area.raw);
    BossArea* a = Area<BossArea>(boss);
    boss->area.creature.creatureType = row;
    boss->hitPoints = u16(obj_RollDice(rule->hitDice, 0));
    // Kept apart because hitPoints falls during the fight while the bar still needs the full
    // value.
    gTownBossMaxHitPoints = i16(boss->hitPoints);
    boss->flagsA |= BOSS_FLAGS_A;
    boss->flagsB |= BOSS_FLAGS_B;
    boss->typeMask = BOSS_TYPE_MASK;

    boss->pos[0] = pos[0];
    boss->pos[2] = pos[2];
    i32 ground = pos[1];
    boss->pos[1] = GroundAt(pos[0], pos[2], &ground) ? ground : pos[1];   // off the grid it keeps its y
    for (int k = 0; k < 3; k++) boss->prevPos[k] = boss->pos[k];
    boss->ground = boss->pos[1];
    boss->speed = 0;
    boss->gravity = 5000;
    boss->blinkTimer = 1024;
    boss->contactMask = CONTACT_HERO;
    boss->radius = 1638;
    boss->height = 2048;
    boss->behave = drm_MotherRatUpdate;
    boss->onDeath = drm_MotherRatDeath;
    boss->onRemove = drm_MotherRatRemoved;

    ModelAnimState& m = boss->visual.animated;
    int set = ren_FindAnimSet("MOTHERRAT");
    m.model = i8(set);
    m.requestedAnim = i8(ren_FindAnim(set, "STAND"));
    m.animSpeed = 24;
    boss->attack = rul_FindAttack("W_MELEE_LARGE");
    row->hitSound = i8(snd_FindSound("MOTHERRAT_HIT"));
    row->deadSound = i8(snd_FindSound("MOTHERRAT_DEAD"));
    a->attackTimer = 0;
    // The heading at creation becomes the centre of the turning window; Turn moves yaw but not
    // home.
    a->home = u16(boss->yaw & 4095);
    static const char* const kAnims[4] = { "STAND", "ATTACK", "HIT", "DEATH" };
    for (int i = 0; i < 4; i++) a->anims[i] = i8(ren_FindAnim(set, kAnims[i]));

    // A bite sensor on every marked point; without the bite's rule nothing would bite.
    AttackRule* bite = rul_FindAttack("W_EB_BITE");
    int count = 0;
    // The count starts at 0, so a model without points runs no loop.
    const ModelPoint* points = ren_GetSetPoints(set, &count);
    for (int i = 0; bite && i < count; i++)
        if (points[i].flags & POINT_FLAG_BITE) MakeSensor(boss, &points[i], bite);
    // Back to 0 for a new boss; its first update raises it.
    gTownBossFight = 0;
    return boss;
}

// Nothing to do beforehand: model, animations and sounds are looked up in drm_CreateMotherRat.
void drm_PrepareMotherRat() {}

// Moves yaw towards the hero by at most TURN_STEP, within the window round home. The wrapped
// difference takes the short way: from 4090 to 10 the raw -4080 becomes 16, and the mask brings
// 4106 back to 10.
static void Turn(GameObject* boss, const BossArea* a)
{
    if (!gHeroObject) return;
    int want = crt_ClampHeading(ai_GetHeading(boss->pos, gHeroObject->pos), a->home, HOME_WINDOW);
    int diff = ai_WrapAngle(want - int(boss->yaw & 4095));
    if (diff > TURN_STEP) diff = TURN_STEP;
    if (diff < -TURN_STEP) diff = -TURN_STEP;
    boss->yaw = u16((boss->yaw + diff) & 4095);
}

static void Smoke(const GameObject* boss)
{
    // The sine and cosine are scaled by 4096. At yaw 0 the puff stands 2457 units from the boss
    // towards negative z.
    const SinCos& sc = ang_SinCos(-int(boss->yaw));
    const i32 at[3] = { boss->pos[0] - sc.sin * SMOKE_AHEAD / 4096, boss->pos[1],
                        boss->pos[2] - sc.cos * SMOKE_AHEAD / 4096 };
    u16 scale = u16(10 + (mth_Rand() & 127));
    GameObject* puff = obj_CreateSmokePuff(at, scale, scale);
    if (!puff) return;
    puff->fallSpeed = 0;
    puff->blend = 1;
    puff->yaw = u16(mth_Rand() & 2047);
    puff->speed = i16(mth_Rand() & 63);
}

void drm_MotherRatUpdate(GameObject* boss)
{
    BossArea* a = Area<BossArea>(boss);
    ModelAnimState& m = boss->visual.animated;
    // Set on every update, so a flag still at 0 at death or removal means the boss has not been
    // updated since creation.
    gTownBossFight = 1;
    m.animSpeed = 16;
    if (gTownBossBar) {
        if (gTownBossBarDelay <= BAR_DELAY_TICKS)
            gTownBossBarDelay += frm_Ticks();
        else
            inv_ShowEnemyBar(boss->hitPoints, gTownBossMaxHitPoints);
    }
    // The test for 0 or more keeps a missing animation, stored as a negative number, from counting
    // as an attack when the request is negative too.
    bool attacking = m.requestedAnim == a->anims[ANIM_ATTACK] && a->anims[ANIM_ATTACK] >= 0;
    if (attacking && m.event == EVENT_SMOKE) {
        // The smoke event in the attack animation is what starts the bar's delay.
        gTownBossBar = 1;
        Smoke(boss);
    }
    // The handle blocks a second sound while one plays, though the event may stand for several
    // updates.
    if (!sBiteSound && attacking && m.event == EVENT_BITE)
        sBiteSound = snd_PlaySound(snd_FindSound("MOTHERRAT_ATTACK"), 4096, -1, -1, sndf_3D, boss->pos, &sBiteSound);
    // Counting stops at the first value below 0, so the timer does not run on downwards while the
    // hero stays out of reach.
    if (a->attackTimer >= 0) a->attackTimer -= frm_Ticks();
    if (a->attackTimer < 0 && gHeroObject) {
        i32 d[3];
        for (int k = 0; k < 3; k++) d[k] = i32(i64(gHeroObject->pos[k]) - boss->pos[k]);
        if (gm_FastLength3D(d) < u32(ATTACK_REACH)) {
            m.requestedAnim = a->anims[ANIM_ATTACK];
            // A draw of 16000 gives the long pause, 15999 the short one. The pause counts from the
            // start of the attack, not its end.
            a->attackTimer = mth_Rand() >= 16000 ? ATTACK_PAUSE_LONG : ATTACK_PAUSE_SHORT;
            // Refreshed so that the boss already stops turning in the update that starts the
            // attack.
            attacking = a->anims[ANIM_ATTACK] >= 0;
        }
    }
    // During an attack the heading is held; Turn is reached only outside it.
    if (attacking) {
        m.animSpeed = 48;
        return;
    }
    m.animSpeed = 24;
    Turn(boss, a);
}

void drm_BiteSensorUpdate(GameObject* sensor)
{
    SensorArea* a = Area<SensorArea>(sensor);
    GameObject* boss = a->boss;
    // The cleared type mask matters because the dead body stays in its record with the same
    // serial, so the serial test alone would keep its sensors alive.
    if (!boss || boss->serial != a->bossSerial || boss->typeMask == 0 || !a->point) {
        sensor->flagsA |= ofa_REMOVED;
        return;
    }
    // The point turned with the boss in the transform unit, which then takes the view back.
    TransformUnit& tu = gTransformUnit;
    Matrix turn;
    gm_MakeIdentityMatrix(&turn);
    gm_MakeRotMatrixY(-int(boss->yaw), &turn);
    tu.R = turn;
    tu.V0 = { a->point->x, a->point->y, a->point->z, 0 };
    mth_ProjectVertex();
    // The results are read out before the unit is used again. They are offsets from the boss,
    // whose position is added below.
    const i32 turned[3] = { tu.MAC1, tu.MAC2, tu.MAC3 };
    tu.R = gViewMatrix;
    for (int k = 0; k < 3; k++) sensor->pos[k] = i32(i64(boss->pos[k]) + turned[k]);
    // The hit is passed on at every update in which the sensor touches; the hero's code gets the
    // sensor, which carries the bite's attack rule.
    if (a->armed && (sensor->flagsA & ofa_TOUCHING)) hero_TakeHit(sensor);
}

void drm_MotherRatDeath(GameObject* boss)
{
    ModelAnimState& m = boss->visual.animated;
    m.requestedAnim = i8(ren_FindAnim(m.model, "DEAD"));
    if (gTownBossFight == 1) {
        inv_ShowEnemyBar(0, gTownBossMaxHitPoints);
        tim_Add(HideBar, BAR_HIDE_MS, 0);
    }
    if (gHeroStats) gHeroStats->experienceTimer = u16(gHeroStats->experienceTimer + DEATH_EXPERIENCE_TICKS);
}

void drm_MotherRatRemoved(GameObject* boss)
{
    // Ends the bite sensors at their next update.
    boss->typeMask = 0;
    // Taking the removed flag back is what leaves the object in the level as a body.
    boss->flagsA &= ~(ofa_REMOVED | ofa_WALKING);   // the body stays
    ModelAnimState& m = boss->visual.animated;
    if (gTownBossFight == 1) {
        m.phase = 0;
        // Steps back one keyframe with the phase at 0, so that the pose comes from the end of the
        // animation.
        m.keyframe = i8(m.keyframe - 1);
        mus_Stop();
        // The handler is registered before its event is timed; the success music then plays until
        // the event changes the track.
        drm_AddEventHandler(TOWN_EVENT_MYSTIC_MUSIC, drm_PlayMysticMusic);
        drm_AddTimedEvent(TOWN_EVENT_MYSTIC_MUSIC, MYSTIC_MUSIC_MS, 0);
        mus_Play("JSUCCESS");
    } else {
        m.phase = 0;
        m.animSpeed = 0;
        // Without a behaviour the update can no longer raise the fight flag for this body.
        boss->behave = nullptr;
    }
    // With no mask and no size the body takes no further part in contacts.
    boss->contactMask = 0;
    boss->radius = 0;
    boss->height = 0;
    // A hero who already has the compass skips everything below, the door and the save permission
    // included.
    if (inv_GetCount("COMPASS") > 0) return;
    scr_ShowObjects("COMPASS");
    // The object is looked up only after it has been shown, and the sparkle is left out if it is
    // not found.
    if (GameObject* compass = obj_FindByName("COMPASS", 0)) obj_PlaySuccessSparkle(compass, 48);
    obj_OpenByName("TUTORDOOR3");
    trg_MarkZoneDone("E_TUTORDOOR3");
    app_SetSaveAllowed(1);
}

void drm_PlayMysticMusic(int) { mus_Play("DREAMER_MYSTIC"); }
