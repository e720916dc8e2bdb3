// regions/hive/spider.cpp — the hive's boss, the big spider of map 10: its boss table, the dummy
// the level places for the prelude, the fighting body with its leg hit boxes and web thread, its
// death, removal and corpse; and its fight: schedules of lettered actions that grow harder as it
// loses hit points, the corner zones that change its tactics, a walker and a turn-and-bite.
#include <cstring>

#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/damage.h"
#include "hero/hero.h"
#include "regions/common/frame.h"
#include "regions/common/region.h"
#include "regions/hive/hive.h"
#include "render/model.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "ui/quickslot.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/timer.h"

// Drives the battle as a per-frame chain: hiv_UpdateBigSpider calls hiv_RunSpiderSchedule, which
// picks one lettered action, and the actions steer the body through the walker and the
// turn-and-bite. Movement code asks for animations; hiv_OnSpiderAnimEnd raises animEnded in
// gHiveFight, and the step waiting for it lowers it again. An action that returns 1 lets the
// schedule advance or grow harder. Body, leg boxes and web are held as kept handles in
// gHiveSpider. Creation must load the attack rules, fight state and model before it makes the
// boxes; death takes the boxes and the web away.
HiveFight gHiveFight;
HiveSchedule gHiveSchedule;

// An entry is an action letter and the least time it runs. The blank entry closes the table:
// hiv_RunSpiderSchedule meets it, sets the index to -1 and steps on to 0, so the table loops.
// Without it the index would run past the end of the array.
static const HiveScheduleEntry kSchedule0[] = { { 'E', 1440 }, { ' ', 0 } };
static const HiveScheduleEntry kSchedule1[] = { { 'C', 480 }, { 'E', 3840 }, { ' ', 0 } };
static const HiveScheduleEntry kSchedule2[] = { { 'D', 480 }, { 'E', 4800 }, { 'C', 480 }, { ' ', 0 } };
// The index is the stage of the fight: creation starts on table 0, and Switch moves to 1 below 300
// hit points and to 2 below 200.
const HiveScheduleEntry* const kHiveSchedules[3] = { kSchedule0, kSchedule1, kSchedule2 };

static const char* const kAnimNames[HIVE_SPIDER_ANIMS] = {
    "BIGSPIDER_STAND", "BIGSPIDER_WALK", "BIGSPIDER_ROTATE", "BIGSPIDER_ATTACK",
    "BIGSPIDER_DIE",   "BIGSPIDER_PUMP", "BIGSPIDER_JUMP",   "BIGSPIDER_GLORY",
};

constexpr i32 BODY_SIZE = 3686;
constexpr i16 SPIDER_GRAVITY = 1024;
constexpr u32 SPIDER_FLAGS_B = ofb_MODELSHADOW | ofb_IMMOVABLE;
constexpr u32 SPIDER_FLAGS_C = 0x1E000000;   // immune to these area-damage classes
constexpr u32 SPIDER_TYPE_MASK = otm_CREATURE | otm_KNOCKALL;
constexpr i32 BAR_DELAY_TICKS = 1440;
constexpr int BAR_HIDE_MS = 2500;
constexpr int DEATH_SCENE_MS = 500;
constexpr u16 DEATH_EXPERIENCE_TICKS = 2400;
constexpr i32 PRELUDE_HANG = 14336;
constexpr u16 PART_BOX = 0x1 | 0x2;
constexpr u16 PART_THREAD = 0x4;
constexpr i8 CORPSE_FRAME = 5;
constexpr i16 AFTER_BITE_PHASE = 4000;   // the walk after a bite starts on its next key frame

// The arena.
constexpr i32 FIGHT_X0 = 43008, FIGHT_X1 = 114688, FIGHT_Z0 = 20480, FIGHT_Z1 = 88064;
// x and z are multiples of 2048 (38 and 26 times), which AtHome relies on when it masks off the
// low bits of the spider's position.
constexpr i32 HOME[3] = { 77824, 0, 53248 };
constexpr i32 WALK_X0 = 53249, WALK_X1 = 104447, WALK_Z0 = 28673, WALK_Z1 = 79871;
constexpr i32 HIGH_GROUND = 4000;
constexpr i32 CLIMB_HEIGHT = 20000;
constexpr i32 WEB_TOP_SCALE = 800;

// A corner zone, with both ends of each range included, and the point the spider turns to while it
// guards that corner. The lair points lie outside their zones, so facing one means facing into the
// corner.
struct Corner {
    i32 x0, x1, z0, z1;
    i32 lair[3];
};
static const Corner kCorners[4] = {
    { 94208, 110592, 68608, 88064, { 114688, 0, 90112 } },
    { 94208, 110592, 20480, 39936, { 114688, 0, 16384 } },
    { 45056, 63488, 20480, 39936, { 38912, 0, 16384 } },
    { 45056, 63488, 68608, 88064, { 38912, 0, 90112 } },
};

// Doubles as the "walk sound is playing" test: hiv_SpiderWalkTo starts a new one only while this
// is null.
static SoundChannel* sWalkSound;   // cleared by the sound pool when the walk ends
// Filled in hiv_CreateBigSpider before the boxes are made, since MakeBox already hands out entry
// 0. hiv_UpdateSpiderHitBox then swaps the entry to suit the animation.
static AttackRule* sAttacks[4];   // "W_EB_MELEE", "W_EB_GLORY", "W_EB_ATTACK", "W_EB_WALK"

// --- small helpers -------------------------------------------------------------------------

static ModelAnimState& Anim(GameObject* o) { return o->visual.animated; }
// Tests the requested animation, not the one on screen, so it is true right after SetAnim, before
// the model has caught up. A negative index means no such animation, and the test is then false.
static bool InAnim(GameObject* o, int which)
{
    const i8 id = gHiveFight.anims[which];
    return id >= 0 && Anim(o).requestedAnim == id;
}
static void SetAnim(GameObject* o, int which)
{
    if (gHiveFight.anims[which] >= 0) Anim(o).requestedAnim = gHiveFight.anims[which];
}
static int Frame(GameObject* o) { return Anim(o).keyframe; }
static void Sound(GameObject* o, const char* name, SoundChannel** bind = nullptr)
{
    rgn_SoundAt(o, snd_FindSound(name), bind);
}
static int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
static i32 Abs(i32 v) { return v < 0 ? -v : v; }
// The mask keeps the yaw in 0 to 4095, one full turn, for negative steps too: yaw 10 turned by -20
// gives 4086.
static u16 Turned(u16 yaw, int by) { return u16((int(yaw) + by) & 4095); }
// The spider's yaw less the heading to the point, the short way round.
static int HeadingError(const GameObject* o, const i32 to[3])
{
    // Positive means the yaw is ahead of the heading, so callers turn by the negated error. With
    // yaw 4000 and heading 50 the raw difference of 3950 wraps to -146, and the spider turns up
    // through zero instead of nearly all the way round.
    return ai_WrapAngle(int(o->yaw & 4095) - ai_GetHeading(o->pos, to));
}
static bool OnGround(const GameObject* o) { return o->pos[1] <= o->ground; }
static void HideBar(int) { inv_HideEnemyBar(); }

// The part's local offset turned about y by the yaw, added to the position.
static void PartPoint(const GameObject* o, const ModelPoint* part, i32 out[3])
{
    for (int k = 0; k < 3; k++) out[k] = o->pos[k];
    // Without a part the answer is the object's own position, which covers a model with no points,
    // where threadPart is null.
    if (!part) return;
    const i32 s = ang_Sin(o->yaw), c = ang_Cos(o->yaw);
    // Sine and cosine are fixed point with 4096 as one, hence the shift by 12. The products are
    // taken in 64 bits so that large offsets can't overflow before the shift.
    out[0] += i32((i64(part->x) * c - i64(part->z) * s) >> 12);
    out[1] += part->y;
    out[2] += i32((i64(part->x) * s + i64(part->z) * c) >> 12);
}

// Shared by the dummy and the fighting body, so neither inherits flags or timers from an earlier
// fight. The zero in savedAnimSpeed matters: it means that no speed is waiting to be restored.
static void ClearFight()
{
    HiveFight& f = gHiveFight;
    f.goingToLair = f.guarding = f.rushing = 0;
    f.animEnded = 0;
    f.rushTime = 0;
    f.savedAnimSpeed = 0;
    f.barDelay = 0;
    f.taunt = f.attackSound = f.airborne = 0;
    f.attackCooldown = f.chargeTimer = f.hitWindow = 0;
    f.hitCounter = 0;
    f.babies = 0;
    f.interval = 5760;
}

// The names are looked up in the object's current model, so the model must be set first. The
// indices are shared through gHiveFight, not stored per object.
static void FillAnims(GameObject* o)
{
    for (int i = 0; i < HIVE_SPIDER_ANIMS; i++) gHiveFight.anims[i] = i8(ren_FindAnim(Anim(o).model, kAnimNames[i]));
}

// The order counts: model, then the index table, then the first request, which reads that table.
// The end callback is set here too; without it animEnded would never rise and the actions would
// wait forever.
static void SetModel(GameObject* o)
{
    ModelAnimState& m = Anim(o);
    m.model = i8(ren_FindAnimSet("BIGSPIDER"));
    FillAnims(o);
    SetAnim(o, HSA_STAND);
    m.animSpeed = 16;
    m.onAnimEnd = hiv_OnSpiderAnimEnd;
}

// Takes only x and z from the caller; the height comes from the terrain. The previous position is
// set to the same point, so the object does not seem to have moved on its first frame.
static void PlaceOnGround(GameObject* o, const i32 pos[3])
{
    o->pos[0] = pos[0];
    o->pos[2] = pos[2];
    o->pos[1] = obj_GetTerrainHeight(pos[0], pos[2], 0);
    for (int k = 0; k < 3; k++) o->prevPos[k] = o->pos[k];
    o->ground = o->pos[1];
    o->yaw = 0;
    o->pitch = u16(-1024);
    o->roll = 0;
}

// --- the boss table ------------------------------------------------------------------------

static char sNoModel[16];   // the boss row's model: an empty name

// Starts from the end row, so fields not set here stay zero. The rule is one of them:
// hiv_CreateBigSpider fills it in when the fight starts.
static CreatureType SpiderRow()
{
    CreatureType r = rgn_CreatureEndRow();   // the all-zero class
    r.key = "BIGSPIDER";
    r.model = sNoModel;
    r.walkSound = r.attackSound = r.hitSound = r.deadSound = -1;
    r.prepare = crt_PrepareNone;
    r.create = hiv_CreateSpiderDummy;
    r.behave = hiv_UpdateSpiderDummy;
    return r;
}

static CreatureType sBosses[] = { SpiderRow(), rgn_CreatureEndRow() };

CreatureType* hiv_GetBossTable() { return sBosses; }

GameObject* hiv_CreateBoss(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sBosses, key, pos, animName);
}

// --- the dummy -----------------------------------------------------------------------------

GameObject* hiv_CreateSpiderDummy(int, const i32 pos[3], const char*, int, const char*)
{
    // Runs before the position is checked, so even a failed call resets the fight and puts the
    // dummy's protection back on.
    ClearFight();
    gHiveDummyRequest = 0;
    if (!pos) return nullptr;
    GameObject* d = obj_Create(okd_ANIMATED);
    if (!d) return nullptr;
    d->creatureId = 0xFFFF;
    PlaceOnGround(d, pos);
    d->speed = 0;
    d->radius = d->height = BODY_SIZE;
    d->hitPoints = 10;
    d->gravity = SPIDER_GRAVITY;
    d->flagsA = (d->flagsA & ~(ofa_CONTACTS | ofa_TERRAIN)) | ofa_GRAVITY;
    d->flagsB |= SPIDER_FLAGS_B;
    d->typeMask = otm_HARMFUL;
    d->name = "NPCSPIDER";
    d->behave = hiv_UpdateSpiderDummy;
    d->onDeath = d->onRemove = hiv_KeepSpiderDummy;
    SetModel(d);
    // Kept in the same slot the fighting body will use, which is how hiv_CreateBigSpider finds the
    // dummy and hiv_MakeSpiderCorpse finds a body to lay out.
    hiv_Keep(gHiveSpider.body, d);
    return d;
}

void hiv_UpdateSpiderDummy(GameObject* d)
{
    d->yaw = 1024;
    d->typeMask = otm_AMBIENT;
    switch (gHiveDummyAnim) {
    case 0:
        // Set again on each frame because the dummy has gravity. Once another animation is asked
        // for, the height is no longer held and the dummy is left to fall.
        d->pos[1] = PRELUDE_HANG;
        SetAnim(d, HSA_WALK);
        break;
    case 1: SetAnim(d, HSA_STAND); break;
    case 2: SetAnim(d, HSA_ATTACK); break;
    case 3: SetAnim(d, HSA_GLORY); break;
    // An index above 3 leaves the last animation in place.
    default: break;
    }
}

// Until the prelude asks for its first animation the dummy can be neither killed nor removed.
void hiv_KeepSpiderDummy(GameObject* d)
{
    if (!gHiveDummyRequest) d->flagsA &= ~(ofa_REMOVED | ofa_DEAD);
}

void hiv_RequestDummyAnim(int index)
{
    // Also lifts the protection in hiv_KeepSpiderDummy: from here on a dead or removed flag on the
    // dummy is left standing.
    gHiveDummyRequest = 1;
    gHiveDummyAnim = u8(index);
}

// --- the fighting body ---------------------------------------------------------------------

static void MakeBox(GameObject* spider, const ModelPoint* part, int slot)
{
    GameObject* b = obj_Create(okd_SENSOR);
    if (!b) return;
    b->radius = 512;
    b->height = 3072;
    b->flagsA |= ofa_CONTACTS;
    b->typeMask |= otm_HARMFUL;
    b->contactMask = otm_HERO;
    b->life = LIFE_ENDLESS;
    for (int k = 0; k < 3; k++) b->pos[k] = b->prevPos[k] = spider->pos[k];
    b->behave = hiv_UpdateSpiderHitBox;
    b->attack = sAttacks[0];
    b->parent = spider;
    // The box's own area holds its link to the spider. The serial is stored beside the pointer so
    // that a reused object is not taken for the same spider.
    auto* a = reinterpret_cast<HiveSpiderBoxArea*>(b->area.raw);
    *a = { spider, spider->serial, part, 1 };
    hiv_Keep(gHiveSpider.boxes[slot], b);
}

GameObject* hiv_CreateBigSpider(int, const i32 pos[3])
{
    // The dummy stays until a fighting spider exists to take its place.
    CreatureType* row = sBosses;
    CreatureRule* rule = rul_FindCreature("H_EB_BIGSPIDER");
    // Checked, like the object below, before anything changes: on failure the dummy, the fight
    // state and the schedule are as they were.
    if (!rule || !pos) return nullptr;
    GameObject* s = obj_Create(okd_ANIMATED);
    if (!s) return nullptr;
    if (GameObject* dummy = hiv_Kept(gHiveSpider.body)) dummy->flagsA |= ofa_REMOVED;
    ClearFight();
    gHiveSchedule = { 2400, 0, kHiveSchedules[0], 0, 1, s };
    static const char* const kAttackNames[4] = { "W_EB_MELEE", "W_EB_GLORY", "W_EB_ATTACK", "W_EB_WALK" };
    for (int i = 0; i < 4; i++) sAttacks[i] = rul_FindAttack(kAttackNames[i]);

    row->rule = rule;
    s->creatureId = 0xFFFF;
    s->area.creature.creatureType = row;
    s->hitPoints = u16(obj_RollDice(rule->hitDice, 0));
    // The roll is kept as the full length of the enemy bar, since the hit points themselves fall
    // during the fight.
    gHiveFight.maxHitPoints = i16(s->hitPoints);
    PlaceOnGround(s, pos);
    s->radius = s->height = BODY_SIZE;
    s->flagsB |= SPIDER_FLAGS_B;
    s->flagsC |= SPIDER_FLAGS_C;
    Anim(s).phase = 0;
    s->contactMask = otm_HERO;
    s->bloodColour = 1;
    s->speed = 0;
    s->gravity = SPIDER_GRAVITY;
    s->flagsA = (s->flagsA & ~(ofa_CONTACTS | ofa_TERRAIN)) | ofa_GRAVITY;
    s->typeMask = SPIDER_TYPE_MASK;
    s->behave = hiv_UpdateBigSpider;
    s->onDeath = hiv_OnSpiderDeath;
    s->onRemove = hiv_OnSpiderRemoved;
    SetModel(s);

    // Up to eight leg boxes on the flagged parts; the thread hangs from the first part marked for it.
    int count = 0, boxes = 0;
    const ModelPoint* parts = ren_GetSetPoints(Anim(s).model, &count);
    // The first part stands in until one flagged for the thread turns up, so any model with points
    // has a thread point.
    gHiveFight.threadPart = count > 0 ? &parts[0] : nullptr;
    bool threadFound = false;
    for (int i = 0; i < count; i++) {
        if (!threadFound && (parts[i].flags & PART_THREAD)) {
            gHiveFight.threadPart = &parts[i];
            threadFound = true;
        }
        // Either of the two box bits is enough, and a part may carry the thread bit as well.
        // Flagged parts beyond the last slot get no box.
        if ((parts[i].flags & PART_BOX) && boxes < HIVE_SPIDER_BOXES) MakeBox(s, &parts[i], boxes++);
    }
    // Empties the slots this model did not fill, so hiv_OnSpiderDeath can't reach a box from an
    // earlier spider through them.
    for (int i = boxes; i < HIVE_SPIDER_BOXES; i++) gHiveSpider.boxes[i] = {};

    gHiveSpider.web = {};
    if (GameObject* w = obj_Create(okd_RIGID)) {
        w->visual.rigid.model = i16(ren_FindModel("NETZ"));
        // Hidden from the start; ClimbAndDrop shows the thread and stretches it when the spider
        // jumps.
        w->flagsA = (w->flagsA & ~(ofa_TERRAIN | ofa_GROUND)) | ofa_LIGHTMODE | ofa_NODRAW;
        w->colour[0] = w->colour[1] = w->colour[2] = 128;
        for (int k = 0; k < 3; k++) w->pos[k] = w->prevPos[k] = s->pos[k];
        w->scale[0] = w->scale[2] = 64;
        w->name = "NETZ";
        hiv_Keep(gHiveSpider.web, w);
    }

    // Equal to the current hit points, so the first pass of the schedule does not read a hit.
    gHiveFight.rememberedHitPoints = i16(s->hitPoints);
    // The hero's hit points as they stand: the first frame reads no hurt that never happened.
    gHiveFight.rememberedHeroHitPoints = gHeroObject ? gHeroObject->hitPoints : 0;
    gHiveFight.barDelay = 0;
    s->attack = sAttacks[0];
    // Saving stays locked for the whole fight; hiv_OnSpiderRemoved unlocks it.
    app_SetSaveAllowed(0);
    hiv_Keep(gHiveSpider.body, s);
    return s;
}

// Raised for every animation that ends, whichever it is, so a reader checks InAnim as well. It
// stays up until some step clears it.
void hiv_OnSpiderAnimEnd(GameObject*) { gHiveFight.animEnded = 1; }

void hiv_UpdateSpiderHitBox(GameObject* box)
{
    auto* a = reinterpret_cast<HiveSpiderBoxArea*>(box->area.raw);
    GameObject* p = a->parent;
    // The boxes are separate objects and may outlive the spider; a box whose parent is gone or
    // replaced removes itself.
    if (!p || !p->kind || p->serial != a->parentSerial) {
        box->flagsA |= ofa_REMOVED;
        return;
    }
    PartPoint(p, a->part, box->pos);
    // Size and attack follow the spider's animation. Turning, jumping and pumping match none of
    // these cases, so the box keeps the values it had before.
    if (InAnim(p, HSA_GLORY)) {
        box->radius = 20, box->height = 409, box->attack = sAttacks[1];
    } else if (InAnim(p, HSA_ATTACK)) {
        box->radius = 204, box->height = 2048, box->attack = sAttacks[2];
    } else if (InAnim(p, HSA_STAND) || InAnim(p, HSA_WALK)) {
        box->radius = 20, box->height = 3072, box->attack = sAttacks[3];
    }
    if (a->hurt && (box->flagsA & ofa_TOUCHING) && box->attack) hero_TakeHit(box);
}

void hiv_GetSpiderHeadPoint(GameObject* spider, i32 out[3]) { PartPoint(spider, gHiveFight.threadPart, out); }

void hiv_OnSpiderDeath(GameObject* s)
{
    // The boxes go first, so the legs can't hurt the hero while the body falls.
    for (HiveKept& k : gHiveSpider.boxes)
        if (GameObject* b = hiv_Kept(k)) b->flagsA |= ofa_REMOVED;
    SetAnim(s, HSA_DIE);
    // The spider may die on its thread, where ClimbAndDrop has switched gravity off; without this
    // the body would stay in the air.
    s->flagsA |= ofa_GRAVITY;
    if (GameObject* w = hiv_Kept(gHiveSpider.web)) w->flagsA |= ofa_REMOVED;
    Sound(s, "BSPIDER_DEAD");
    Sound(s, "BSPIDER_JUMP");
    s->typeMask = 0;
    inv_ShowEnemyBar(0, gHiveFight.maxHitPoints);
    mus_Stop();
    mus_Play("JSUCCESS");
    if (gHeroStats) gHeroStats->experienceTimer = u16(gHeroStats->experienceTimer + DEATH_EXPERIENCE_TICKS);
}

void hiv_OnSpiderRemoved(GameObject* s)
{
    s->flagsA &= ~(ofa_WALKING | ofa_REMOVED);   // the body stays
    ModelAnimState& m = Anim(s);
    if (m.keyframe > 0) m.keyframe = i8(m.keyframe - 1);
    m.phase = 0;
    cam_BeginCutScene();
    tim_Add(hiv_SpiderDeathScene, DEATH_SCENE_MS, 1);
    // The bar, already at zero, stays up well past the start of the death scene: 2500 against 500.
    tim_Add(HideBar, BAR_HIDE_MS, 0);
    app_SetSaveAllowed(1);
}

void hiv_MakeSpiderCorpse()
{
    GameObject* s = hiv_Kept(gHiveSpider.body);
    if (!s || s->kind != okd_ANIMATED) return;
    ModelAnimState& m = Anim(s);
    FillAnims(s);
    SetAnim(s, HSA_DIE);
    // Set directly along with the key frames, so the body lies in its last pose at once instead of
    // playing the death again.
    m.playingAnim = m.requestedAnim;
    m.keyframe = m.prevKeyframe = CORPSE_FRAME;
    s->typeMask = 0;
    s->flagsA = (s->flagsA & ~ofa_WALKING) | ofa_DEAD;
    m.phase = 0;
    // Without this the dummy's update would run on and set its yaw, type and animation again each
    // frame.
    s->behave = nullptr;
}

// --- the arena -----------------------------------------------------------------------------

int hiv_SpiderCorner(const i32 at[3])
{
    // The zones do not overlap, so at most one matches; -1 means the hero is in none. Height is
    // ignored.
    int found = -1;
    for (int i = 0; i < 4; i++) {
        const Corner& c = kCorners[i];
        if (at[0] >= c.x0 && at[0] <= c.x1 && at[2] >= c.z0 && at[2] <= c.z1) found = i;
    }
    return found;
}

static bool InFightArea(const i32 at[3])
{
    return at[0] > FIGHT_X0 && at[0] < FIGHT_X1 && at[2] > FIGHT_Z0 && at[2] < FIGHT_Z1;
}

// Masking rounds down to a 2048 cell, so home is a whole cell and not a point: x from 77824 to
// 79871 and z from 53248 to 55295 count.
static bool AtHome(const GameObject* s) { return (s->pos[0] & ~2047) == HOME[0] && (s->pos[2] & ~2047) == HOME[2]; }

static bool InWalkBox(i32 x, i32 z) { return x >= WALK_X0 && x <= WALK_X1 && z >= WALK_Z0 && z <= WALK_Z1; }

static void Cut(i32 t[3], i32 cornerX, i32 cornerZ, i32 newX, i32 newZ)
{
    // The axis on which the target lies less deep in the corner is pulled back, the smaller
    // change. For (90000, 70000) against 86016 and 61440 the depths are 3984 and 8560, so x
    // becomes 84992 and z stays.
    if (Abs(cornerX - t[0]) <= Abs(cornerZ - t[2]))
        t[0] = newX;
    else
        t[2] = newZ;
}

// Changes the caller's array, so a caller that needs its target intact passes a copy. Home lies
// between the limits on both axes and is never moved, which keeps IsHome valid after a cut.
void hiv_CutSpiderTarget(i32 t[3])
{
    if (t[0] > 86016 && t[2] > 61440)
        Cut(t, 86016, 61440, 84992, 60416);
    else if (t[0] > 86016 && t[2] < 47104)
        Cut(t, 86016, 47104, 84992, 48128);
    else if (t[0] < 71680 && t[2] < 47104)
        Cut(t, 71680, 47104, 72704, 48128);
    else if (t[0] < 71680 && t[2] > 61440)
        Cut(t, 71680, 61440, 72704, 60416);
}

// A sample off the level's grid counts as low ground: nothing is read outside it.
int hiv_IsNearHighGround(int x, int z)
{
    // Takes 8 samples on each axis, from -8192 to +6144 in steps of 2048; the bound of 8190 leaves
    // out +8192. That is up to 64 heights a call, and the walker calls it up to twice a frame.
    for (i32 gx = x - 8192; gx <= x + 8190; gx += 2048)
        for (i32 gz = z - 8192; gz <= z + 8190; gz += 2048) {
            if (!gTerrainGrid || lev_CellIndexAt(gx, gz) < 0) continue;
            if (obj_GetTerrainHeight(gx, gz, 0) > HIGH_GROUND) return 1;
        }
    return 0;
}

// The first frame on the ground after a fall shakes the camera and raises a ring of dust.
static void Landing(GameObject* s)
{
    HiveFight& f = gHiveFight;
    // A fall speed other than zero means in the air. The flag remembers it, so the shake and the
    // dust come once per landing and not on every frame spent on the ground.
    if (s->fallSpeed != 0) {
        f.airborne = 1;
        return;
    }
    if (!f.airborne) return;
    f.airborne = 0;
    cam_Shake(0, mth_Rand() & 30, 60);
    Sound(s, "BSPIDER_JUMP");
    const i32 at[3] = { s->pos[0], 0, s->pos[2] };
    for (int i = 0; i < 24; i++) {
        GameObject* puff = obj_CreateSmokePuff(at, 200, 200);
        if (!puff) break;
        puff->yaw = u16(mth_Rand() & 4095);
        puff->speed = i16(200 + (mth_Rand() & 255));
    }
}

// --- the walker and the biter --------------------------------------------------------------

// The step speed off the ground in air mode 1 (hanging on the thread, or standing on something):
// the ground speed, so the home walk and the stalk still make their way.
constexpr i32 WALK_SPEED = 96, DROP_SPEED = 288, HANG_SPEED = WALK_SPEED;

// Never overshoots: from 100 towards 300 by 96 gives 196, and from 250 it gives exactly 300. The
// walker's test for arrival needs that exact match.
static i32 Towards(i32 from, i32 to, i32 most)
{
    const i64 d = i64(to) - from;
    return i32(from + (d > most ? most : d < -most ? -most : d));
}

// Returns 1 only when a walk cycle or a bite has just ended, so the schedule changes action
// between strides. Air mode sets the speed off the ground: 0 stands still, 1 keeps the ground
// speed, 2 uses the faster drop speed.
int hiv_SpiderWalkTo(i32 target[3], GameObject* s, int biteAllowed, int airMode)
{
    HiveFight& f = gHiveFight;
    Landing(s);
    if ((!InAnim(s, HSA_WALK) || f.animEnded) && !sWalkSound) Sound(s, "BSPIDER_WALK", &sWalkSound);
    // Measured before the target is cut, so the spider faces the point it was given even while it
    // walks to a nearer one.
    const int d = HeadingError(s, target);
    hiv_CutSpiderTarget(target);
    if (biteAllowed && Abs(d) < 100 && gHeroObject && obj_GetDistance(s->pos, gHeroObject->pos) < 9216 &&
        f.attackCooldown < 1) {
        SetAnim(s, HSA_ATTACK);
        f.attackCooldown = 960;
    }
    if (!InAnim(s, HSA_ATTACK)) {
        SetAnim(s, HSA_WALK);
        f.attackSound = 0;
        const int turn = Clamp(d, -20, 20);
        s->yaw = Turned(s->yaw, -frm_Scale(turn));
        i32 speed = WALK_SPEED;
        if (!OnGround(s)) {
            speed = airMode == 0 ? 0 : airMode == 2 ? DROP_SPEED : HANG_SPEED;
            // A second turn, not scaled by the frame, so the spider comes about faster in the air.
            s->yaw = Turned(s->yaw, -turn);
        }
        const i32 step = i32(i64(speed) * gFrameStep / 4096);
        const i32 nx = Towards(s->pos[0], target[0], step), nz = Towards(s->pos[2], target[2], step);
        // Both axes must stay within the walk box, or the spider could leave it along one of them.
        if (InWalkBox(nx, nz)) {
            // The axes are tested one after the other, so a spider blocked on one still slides
            // along the other. The second test uses the x just reached.
            if (!hiv_IsNearHighGround(nx, s->pos[2])) s->pos[0] = nx;
            if (!hiv_IsNearHighGround(s->pos[0], nz)) s->pos[2] = nz;
        }
        if (nx == target[0] && nz == target[2]) SetAnim(s, HSA_STAND);
    } else {
        // Key frame 1 can last several frames; the flag keeps the sound to one per bite, and
        // walking clears it.
        if (Frame(s) == 1 && !f.attackSound) {
            Sound(s, "BSPIDER_ATTACK");
            f.attackSound = 1;
        }
        // A bite that has begun always plays out: no turning and no steps until its animation
        // ends.
        if (!f.animEnded) return 0;
        Anim(s).phase = AFTER_BITE_PHASE;
        SetAnim(s, HSA_WALK);
    }
    if (f.animEnded && InAnim(s, HSA_WALK)) {
        f.animEnded = 0;
        return 1;
    }
    return 0;
}

int hiv_SpiderTurnAndBite(const i32 target[3], GameObject* s, int biteAllowed, int range)
{
    HiveFight& f = gHiveFight;
    Landing(s);
    const int e = HeadingError(s, target);
    // Turning stops below 100 but starts above 200; the gap keeps the spider from flickering
    // between the two when it is nearly in line.
    if (!InAnim(s, HSA_ATTACK) && Abs(e) < 100 && (!InAnim(s, HSA_ROTATE) || f.animEnded)) {
        SetAnim(s, HSA_STAND);
        f.animEnded = 0;
    }
    if (biteAllowed && f.attackCooldown < 1 && Abs(e) < 200 &&
        (obj_GetDistance(s->pos, target) < 10240 || range < 10240)) {
        if (!InAnim(s, HSA_ATTACK)) Sound(s, "BSPIDER_ATTACK");
        SetAnim(s, HSA_ATTACK);
    }
    if (InAnim(s, HSA_ATTACK) && f.animEnded) {
        SetAnim(s, HSA_STAND);
        f.animEnded = 0;
    }
    if (Abs(e) > 200 && !InAnim(s, HSA_ROTATE) && OnGround(s)) {
        SetAnim(s, HSA_ROTATE);
        f.animEnded = 0;
    } else if (InAnim(s, HSA_ROTATE) && f.animEnded) {
        SetAnim(s, HSA_STAND);
        f.animEnded = 0;
    }
    // The spider turns by hopping. Key frame 2 of the turn throws it up, and the next line changes
    // the yaw only while the fall speed is not zero.
    if (InAnim(s, HSA_ROTATE) && Frame(s) == 2 && s->fallSpeed == 0) s->fallSpeed = -10000;
    if (s->fallSpeed != 0) s->yaw = Turned(s->yaw, -frm_Scale(Clamp(e, -64, 64)));
    return InAnim(s, HSA_STAND) ? 1 : 0;
}

// --- the schedule --------------------------------------------------------------------------

static bool IsHome(const i32 p[3]) { return p[0] == HOME[0] && p[1] == HOME[1] && p[2] == HOME[2]; }
static void SetPoint(i32 to[3], const i32 from[3])
{
    for (int k = 0; k < 3; k++) to[k] = from[k];
}

// 'C': the spider climbs its thread out of reach, then drops on the hero.
static int ClimbAndDrop(GameObject* s, const i32 target[3])
{
    Landing(s);
    // On the thread with gravity off the fall speed is zero too, so "standing" also holds during
    // the climb; the height tells the two apart.
    const bool standing = s->fallSpeed == 0, low = s->pos[1] < CLIMB_HEIGHT;
    if (standing && low && !InAnim(s, HSA_JUMP)) Sound(s, "BSPIDER_UP");
    i32 to[3];
    SetPoint(to, target);
    GameObject* web = hiv_Kept(gHiveSpider.web);
    const bool gravity = (s->flagsA & ofa_GRAVITY) != 0;
    if (gravity && s->pos[1] > CLIMB_HEIGHT) {
        hiv_SpiderWalkTo(to, s, 0, 2);
        return 0;
    }
    // The walk animation marks the way down, since the drop runs through the walker. A spider
    // still walking when the action starts comes here as well: it stops for a frame, and the climb
    // starts on the next one if time is left.
    if (gravity && standing && InAnim(s, HSA_WALK)) {
        SetAnim(s, HSA_STAND);
        if (web) {
            web->flagsA |= ofa_NODRAW;
            web->scale[1] = 64;
        }
        return 1;
    }
    if (standing && low) {
        if (!InAnim(s, HSA_JUMP)) {
            SetAnim(s, HSA_JUMP);
        } else if (!gravity && Frame(s) < 5) {
            Anim(s).keyframe = 6;
        }
        const int frame = Frame(s);
        i32 head[3];
        hiv_GetSpiderHeadPoint(s, head);
        // Frames 2 to 4 show the thread and lengthen it by 32 a frame, up to 800. From frame 5
        // gravity goes off and the body rises until it reaches CLIMB_HEIGHT.
        if (frame >= 2 && frame <= 4 && web) {
            web->flagsA &= ~ofa_NODRAW;
            web->scale[1] = u16(web->scale[1] + 32 > WEB_TOP_SCALE ? WEB_TOP_SCALE : web->scale[1] + 32);
            SetPoint(web->pos, head);
        } else if (frame >= 5) {
            if (web) SetPoint(web->pos, head);
            s->flagsA &= ~ofa_GRAVITY;
            s->pos[1] += frm_Scale(256);
        }
        return 0;
    }
    // Reached at the top of the thread, and on the way down below CLIMB_HEIGHT. Gravity comes back
    // on and the drop follows the hero at drop speed.
    s->flagsA |= ofa_GRAVITY;
    hiv_SpiderWalkTo(to, s, 0, 2);
    return 0;
}

// 'D': the spider pumps out two young from its thread point.
static int PumpYoung(GameObject* s)
{
    HiveFight& f = gHiveFight;
    if (!InAnim(s, HSA_PUMP)) {
        SetAnim(s, HSA_PUMP);
        f.babies = 0;
        f.lastPumpFrame = 0;
        return 0;
    }
    const i8 frame = i8(Frame(s));
    // A key frame lower than the last one means the animation has started over, say from 7 to 0;
    // that ends the action.
    const bool wrapped = frame < f.lastPumpFrame;
    f.lastPumpFrame = frame;
    if (wrapped) {
        SetAnim(s, HSA_STAND);
        return 1;
    }
    if (frame >= 5 && f.babies < 2) {
        i32 head[3];
        hiv_GetSpiderHeadPoint(s, head);
        if (GameObject* young = crt_CreateUntracked("H_SPIDER", head, "WALK")) {
            young->yaw = 0, young->pitch = u16(-1024), young->roll = 0;
        }
        Sound(s, "BSPIDER_SPIDERS");
        // Counted even if no young could be made, so there are two tries per pump and no more.
        f.babies++;
    }
    return 0;
}

// 'E': stalks the hero, rushes him after three quick hits, and guards its lair while he hides in a corner.
static int Stalk(HiveSchedule* st, GameObject* s, bool corner, int e, i32 dT)
{
    HiveFight& f = gHiveFight;
    // Compared at the end with the position after the walk, to tell whether the spider has come to
    // a stop.
    const i32 was[2] = { s->pos[0], s->pos[2] };
    if (f.rememberedHitPoints == 0) f.rememberedHitPoints = i16(s->hitPoints);
    // A rush already under way goes on until its time runs out, but stops counting as soon as the
    // hero enters a corner.
    if (((f.hitCounter >= 3 && f.hitWindow > 0) || f.rushing) && !corner) {
        if (!f.rushing) {
            f.rushing = 1;
            f.hitCounter = 0;
            f.rushTime = 1920;
        }
        i32 to[3];
        SetPoint(to, gHeroObject->pos);
        hiv_SpiderWalkTo(to, s, 1, 2);
        f.rushTime -= frm_Ticks();
        if (f.rushTime < 0) f.rushing = 0;
        f.goingToLair = f.guarding = 0;
        return st->done;
    }
    // In a corner the chase point is no longer updated, so it still holds where the hero was last
    // seen outside. The spider heads there, unless it has already given up and gone home.
    if (corner && !IsHome(f.chase)) f.goingToLair = 1;
    if (f.guarding && f.chargeTimer >= 0) f.chargeTimer -= frm_Ticks();
    bool homeRule = true;
    if ((f.chargeTimer > 0 || !f.guarding) && (!InAnim(s, HSA_WALK) || corner)) {
        if (Abs(e) < 300 && !corner)
            f.goingToLair = f.guarding = 0;
        else if (f.goingToLair || f.guarding)
            homeRule = false;
    } else {
        f.goingToLair = f.guarding = 0;
    }
    // Reached when the guard has timed out with the hero still in the corner. With home as the
    // chase point the line above does not send the spider back, so it waits until the hero comes
    // out.
    if (homeRule && corner) {
        SetPoint(f.chase, HOME);
        f.chargeTimer = 0;
    }
    if (f.hitWindow < 0)
        f.hitWindow = 4800;
    else
        f.hitWindow -= frm_Ticks();
    int bite = dT < 10240;
    int done;
    if (!f.guarding) {
        // While it falls the spider gets air mode 0 and does not drift; otherwise mode 1.
        done = hiv_SpiderWalkTo(f.chase, s, bite, f.airborne ? 0 : 1);
    } else {
        int range = 10240;
        if (Abs(e) <= 300) {
            if (mth_Rand() < 500) range = 2048, bite = 1;
            // Refilled on each frame the hero is within 300 of straight ahead, so the guard timer
            // runs out only while he is off to the side. The interval shrinks as the spider
            // weakens.
            f.chargeTimer = f.interval;
        } else {
            bite = 0;
        }
        done = hiv_SpiderTurnAndBite(f.lair, s, bite, range);
    }
    // Guarding starts once the spider has stopped within 7168 of the chase point. That point then
    // becomes its own position.
    if (f.goingToLair && !f.guarding && s->pos[0] == was[0] && s->pos[2] == was[1] &&
        obj_GetDistance(s->pos, f.chase) < 7168) {
        SetPoint(f.chase, s->pos);
        f.chargeTimer = f.interval;
        f.guarding = 1;
    }
    return done;
}

// Returns 1 when an action has finished or the table has moved on, which is when
// hiv_UpdateBigSpider may change tables. It returns 0 without a spider, a hero or a table.
int hiv_RunSpiderSchedule(HiveSchedule* st, const i32 target[3])
{
    HiveFight& f = gHiveFight;
    GameObject* s = st->spider;
    if (!s || !gHeroObject || !st->table) return 0;
    const int c = hiv_SpiderCorner(gHeroObject->pos);
    const bool corner = c >= 0;
    if (corner)
        SetPoint(f.lair, kCorners[c].lair);
    else
        SetPoint(f.chase, target);
    const bool hit = i16(s->hitPoints) != f.rememberedHitPoints;
    if (hit) {
        // Left stale while guarding, so that the hop further down still sees the hit; that step
        // then updates it.
        if (!f.guarding) f.rememberedHitPoints = i16(s->hitPoints);
        Sound(s, "BSPIDER_HIT");
        f.hitCounter++;
        if (f.goingToLair && f.guarding && corner) {
            f.goingToLair = f.guarding = 0;
            SetPoint(f.chase, HOME);
        }
    }
    // The lair follows the hero's corner, so this drops the guard when he has moved to one far
    // away.
    if (corner && f.guarding && obj_GetDistance(s->pos, f.lair) > 40960) f.goingToLair = f.guarding = 0;
    const int e = HeadingError(s, gHeroObject->pos);
    const i32 dT = obj_GetDistance(s->pos, target);

    // The taunt: the hero was hurt while the spider walked or stood.
    const bool heroHurt = gHeroObject->hitPoints != f.rememberedHeroHitPoints;
    if ((heroHurt && (InAnim(s, HSA_STAND) || InAnim(s, HSA_WALK))) || f.taunt) {
        f.hitCounter = 0;
        // No taunt starts if the hero is 500 or more off to the side, at 12288 or beyond, or in
        // the last phase. The hurt is still remembered, or it would be tried again on the next
        // frame.
        if ((Abs(e) >= 500 || dT >= 12288 || st->phase == 2) && !f.taunt) {
            f.rememberedHeroHitPoints = gHeroObject->hitPoints;
            return st->done;
        }
        if (Frame(s) >= 5 && f.taunt < 3) f.taunt++;
        if (f.animEnded && InAnim(s, HSA_GLORY)) {
            s->radius = s->height = BODY_SIZE;
            SetAnim(s, HSA_STAND);
            f.animEnded = 0;
            st->done = 1;
            f.taunt = 0;
        } else {
            if (!InAnim(s, HSA_GLORY)) {
                SetAnim(s, HSA_GLORY);
                // The body shrinks for the taunt and gets its full size back when the animation
                // ends. The return below comes before the timer is reduced, so a taunt takes no
                // time from the action.
                s->radius = s->height = 1024;
                Sound(s, "BSPIDER_GLORY");
            }
            if (f.taunt < 1) f.taunt = 1;
        }
        f.rememberedHeroHitPoints = gHeroObject->hitPoints;
        return st->done;
    }
    f.rememberedHeroHitPoints = gHeroObject->hitPoints;

    st->timer -= frm_Ticks();
    u32 action = st->index >= 0 ? st->table[st->index].action : ' ';
    // No climb begins while the spider is bound for a corner. The gravity test spares one already
    // on the thread, which must finish its drop.
    if (action == 'C' && (s->flagsA & ofa_GRAVITY) && f.goingToLair && (corner || f.guarding)) action = 'E';
    if (i16(s->hitPoints) != f.rememberedHitPoints && f.guarding) {
        if (Abs(e) > 200) s->fallSpeed = -20000;
        f.rememberedHitPoints = i16(s->hitPoints);
    }
    if (f.guarding && s->pos[1] > 4096) f.goingToLair = f.guarding = 0;
    i32 to[3];
    SetPoint(to, target);
    switch (action) {
    case ' ':
        // The step at the end raises the index from -1 to 0 in the same call, so the blank costs
        // one frame.
        st->index = -1;
        st->timer = -1;
        st->done = 1;
        break;
    case 'A': st->done = hiv_SpiderTurnAndBite(to, s, 0, 10240); break;
    case 'B': st->done = hiv_SpiderWalkTo(to, s, 1, 1); break;
    case 'C': st->done = ClimbAndDrop(s, to); break;
    case 'D': st->done = PumpYoung(s); break;
    case 'E': st->done = Stalk(st, s, corner, e, dT); break;
    default: break;
    }
    // Both must hold: the time is a minimum, and an action past it runs on until it reports done.
    // In table 1 the climb has 480, yet the stalk starts only after the landing.
    if (st->done && st->timer < 0) {
        st->index++;
        st->timer = st->table[st->index].duration;
        st->done = 0;
        return 1;
    }
    return st->done;
}

static void Switch(HiveSchedule* st, int table, i32 interval, u32 phase)
{
    gHiveFight.interval = interval;
    st->table = kHiveSchedules[table];
    st->timer = st->table[0].duration;
    st->index = 0;
    // Makes the first entry of the new table start as if the one before it had ended.
    st->done = 1;
    st->phase = phase;
}

void hiv_UpdateBigSpider(GameObject* s)
{
    HiveFight& f = gHiveFight;
    if (f.attackCooldown > 0) f.attackCooldown -= frm_Ticks();
    if (f.barDelay < BAR_DELAY_TICKS) {
        f.barDelay += frm_Ticks();
        if (f.barDelay > BAR_DELAY_TICKS) f.barDelay = BAR_DELAY_TICKS;
    } else {
        inv_ShowEnemyBar(s->hitPoints, f.maxHitPoints);
    }
    ModelAnimState& m = Anim(s);
    if (InAnim(s, HSA_ATTACK) && Frame(s) > 2) {
        if (!f.savedAnimSpeed) f.savedAnimSpeed = m.animSpeed;
        m.animSpeed = 25;
    }
    // Must come before the schedule runs, because the actions clear animEnded. The check on
    // savedAnimSpeed above keeps the quick speed of 25 from being saved as the normal one.
    if (f.animEnded && f.savedAnimSpeed) {
        m.animSpeed = f.savedAnimSpeed;
        f.savedAnimSpeed = 0;
    }
    if (!gHeroObject) return;
    if (!InFightArea(gHeroObject->pos)) {
        // Brings a spider down from its thread if the hero leaves in the middle of a climb; the
        // schedule does not run out here.
        s->flagsA |= ofa_GRAVITY;
        if (AtHome(s)) {
            SetAnim(s, HSA_STAND);
        } else {
            i32 home[3];
            SetPoint(home, HOME);
            hiv_SpiderWalkTo(home, s, 0, 1);
        }
        return;
    }
    HiveSchedule* st = &gHiveSchedule;
    st->spider = s;
    const int r = hiv_RunSpiderSchedule(st, gHeroObject->pos);
    if (s->hitPoints >= 300) f.interval = 5760;
    if (s->hitPoints < 300 && r == 1 && st->phase == 0) Switch(st, 1, 3840, 1);
    // The line above may have just set phase 1, so a spider brought from over 300 to 150 at once
    // goes through both changes in one frame and ends in phase 2.
    if (s->hitPoints < 200 && r == 1 && st->phase < 2) Switch(st, 2, 2880, st->phase + 1);
}
