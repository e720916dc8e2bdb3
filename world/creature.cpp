// world/creature.cpp — creatures: the class records, creation through the region, the generic
// sprite and model creatures, ids, hit boxes, missiles, rocks and the shared ambient creatures.
#include "world/creature.h"

#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/volcano/volcano.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/model.h"
#include "render/particle.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/rules.h"
#include "world/collision.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"

// Builds creatures and the things they attack with. crt_Create asks the current region's handlers,
// while the creators here look up a CreatureType row, make the object, and fill it from the row,
// its rule and its class record in this table. Animation indexes, sounds and the rule are written
// back into the row, so creatures of one row share them, while hit points, courage and home cell
// live in the object. Hit boxes, missiles and rocks are separate harmful objects with their own
// behave handlers. Creators return null on failure, so callers must test the result.
CreatureClass gCreatureClasses[CREATURE_CLASSES] = {
    { { nullptr, "WALK", "ATTACK", "HIT", nullptr, nullptr }, 0x0 },
    { { nullptr, "FLY", "ATTACK", "HIT", nullptr, nullptr }, 0x1 },
    { { nullptr, "WALK", "ROLL", "HIT", nullptr, nullptr }, 0x0 },
    { { nullptr, "WALK", nullptr, nullptr, nullptr, nullptr }, 0x2 },
    { { nullptr, "WALK", nullptr, "HIT", nullptr, nullptr }, 0x8 },
    { { nullptr, "FLY", nullptr, "HIT", nullptr, nullptr }, 0x1 },
    { { nullptr, "WALK", nullptr, "HIT", nullptr, nullptr }, 0x0 },
    { { nullptr, "WALK", nullptr, "WALK", nullptr, nullptr }, 0x30 },
    { { nullptr, "FLY", nullptr, nullptr, nullptr, nullptr }, 0x3 },
    { { nullptr, "WALK", "ATTACK", "HIT", "WAKEUP", "FALL" }, 0x0 },
    { { nullptr, "WALK", "ATTACK", "HIT", "DEFENSE", nullptr }, 0x0 },
    { { "STAND", "WALK", "ATTACK", "HIT", nullptr, nullptr }, 0x0 },
    { { "STAND", "WALK", "JUMP", "HIT", "SWIM", nullptr }, 0x0 },
    { { nullptr, "WALK", "ATTACK", "HIT", "FLY", nullptr }, 0x0 },
    { { nullptr, "WALK", "FLY", nullptr, nullptr, nullptr }, 0x0 },
    { { "STAND", "WALK", nullptr, nullptr, nullptr, nullptr }, 0x2 },
    { { nullptr, "WALK", "ATTACK", "HIT", nullptr, nullptr }, 0x10 },
    { { nullptr, "WALK", "ATTACK", "HIT", nullptr, nullptr }, 0x8 },
    { { nullptr, "WALK", nullptr, nullptr, nullptr, nullptr }, 0x182 },
    { { nullptr, "FLY", nullptr, nullptr, nullptr, nullptr }, 0x601 },
    { { nullptr, "WALK", "ATTACK", nullptr, nullptr, nullptr }, 0x8 },
    { { nullptr, "WALK", nullptr, nullptr, nullptr, nullptr }, 0x8 },
    { { nullptr, "FLY", "ATTACK", nullptr, nullptr, nullptr }, 0x1 },
    { { nullptr, "WALK", "ATTACK", "HIT", nullptr, nullptr }, 0x8 },
    { { nullptr, "WALK", "ATTACK", nullptr, nullptr, nullptr }, 0x0 },
    { { nullptr, "WALK", nullptr, nullptr, nullptr, nullptr }, 0x0 },
    { { nullptr, "FLY", nullptr, nullptr, nullptr, nullptr }, 0x1 },
    { { nullptr, "WALK", "THROW", "HIT", nullptr, nullptr }, 0x0 },
    { { nullptr, "WALK", "ATTACK", "HIT", "DEFENSE", nullptr }, 0x1000 },
    { { "STAND", "WALK", "ATTACK", "HIT", nullptr, nullptr }, 0x1000 },
    { { nullptr, "WALK", nullptr, nullptr, nullptr, nullptr }, 0x1C0 },
    { { nullptr, "WALK", "ATTACK", nullptr, nullptr, nullptr }, 0x1 },
    { { nullptr, "WALK", "ATTACK", "HIT", nullptr, nullptr }, 0x4 },
    { { nullptr, "SWIM", nullptr, "DEAD", nullptr, nullptr }, 0x2 },
    { { nullptr, "FLY", "EAT", nullptr, nullptr, nullptr }, 0x1 },
    { { "STAND", "FLY", "ACTIVE", nullptr, nullptr, nullptr }, 0x2021 },
    { { nullptr, "WALK", nullptr, nullptr, nullptr, nullptr }, 0x9 },
    { { nullptr, "WALK", nullptr, nullptr, nullptr, nullptr }, 0x100 },
    { { "EMITTERIDLE", "EMITTERSTAND", "EMITTERPUMP", nullptr, nullptr, "EMITTER" }, 0x40000000 },
    { { "MINE_EMITTER_1", "MINE_EMITTER_2", nullptr, nullptr, nullptr, "EMITTER" }, 0x80000800 },
    { { nullptr, "DROIDDOOR_OPEN", nullptr, nullptr, nullptr, "DROIDDOOR" }, 0x40000C00 },
};
// Counts for mesh creatures and for crt_CreateUntracked alike. The first kind takes the count as
// it is, the second its negative, so a count of 5 gives the 16-bit id 65531.
u16 gCreatureIdCounter;
u8 gPopopMode;
// Shared by the rocks: while it is set, a landing rock starts no further crash sound.
SoundChannel* gRockSound;
// Tried first by RowByModel, so it wins over an earlier table row with the same model.
CreatureType* gCreatureFactoryRow;

// Bits of a class record, combined freely: 0x601 is NOTERRAIN, ROLL and FLOATING. ApplyClassFlags
// acts on most of them; KEEPY, ARMOURSPARKS, NOID and the two model bits are read by the creators
// themselves.
constexpr u32 ccf_FLOATING = 0x1;
constexpr u32 ccf_AMBIENT = 0x2;
constexpr u32 ccf_GREENLIGHT = 0x4;
constexpr u32 ccf_NOSHADOW_SEMI = 0x8;
constexpr u32 ccf_NOSHADOW = 0x10;
constexpr u32 ccf_IMMOVABLE = 0x20;
constexpr u32 ccf_CREATURE = 0x40;
constexpr u32 ccf_BOX = 0x80;
constexpr u32 ccf_NOID = 0x100;
constexpr u32 ccf_ROLL = 0x200;
constexpr u32 ccf_NOTERRAIN = 0x400;
constexpr u32 ccf_KEEPY = 0x800;
constexpr u32 ccf_ARMOURSPARKS = 0x1000;
constexpr u32 ccf_AREAIMMUNE = 0x2000;
constexpr u32 ccf_ANIMATEDMODEL = 0x40000000;
constexpr u32 ccf_RIGIDMODEL = 0x80000000;

constexpr u32 FLOATING_FLAGC = 0x2000000;
constexpr u32 LIGHT_TIMES_COLOUR = 0x40;
constexpr u8 CREATURE_DONTMOVE = 0x1;
constexpr u16 NO_CREATURE_ID = 0xFFFF;

// --- creation through the region ------------------------------------------------------------

GameObject* crt_Create(const char* key, const i32 pos[3], const char* animName)
{
    RegionHandlers* region = rgn_GetHandlers();
    if (!region) return nullptr;
    // Either handler may be null. The boss handler gets its turn when the first yields nothing, so
    // a key known to both makes the ordinary creature.
    GameObject* obj = region->CreateCreature ? region->CreateCreature(key, pos, animName) : nullptr;
    if (!obj && region->CreateBoss) obj = region->CreateBoss(key, pos, animName);
    return obj;
}

GameObject* crt_CreateUntracked(const char* key, const i32 pos[3], const char* animName)
{
    GameObject* obj = crt_Create(key, pos, animName);
    if (obj) obj->creatureId = (u16)-gCreatureIdCounter++;
    return obj;
}

// Ids follow the order of creation, so a restart from 0 gives the same ids again just if the
// creatures are made in the same order.
void crt_ResetIds() { gCreatureIdCounter = 0; }

static CreatureType* CreatureTable()
{
    RegionHandlers* region = rgn_GetHandlers();
    return region && region->GetCreatureTable ? region->GetCreatureTable() : nullptr;
}

// A leading star in a row's model is not part of the name: "*X" is found by asking for "X". Null
// passes through.
static const char* Unstarred(const char* model) { return model && model[0] == '*' ? model + 1 : model; }

// Null equals nothing, not even another null, so a row without a name can't match a missing
// argument.
static bool SameName(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

static CreatureType* RowByModel(const char* model)
{
    CreatureType* row = gCreatureFactoryRow;
    if (row && SameName(Unstarred(row->model), model)) return row;
    CreatureType* table = CreatureTable();
    // The table ends at a row with neither key nor model; a row with a model alone is still
    // searched here, whereas RowByKey stops at the first row without a key.
    for (CreatureType* r = table; r && (r->key || r->model); r++)
        if (SameName(Unstarred(r->model), model)) return r;
    return nullptr;
}

static CreatureType* RowByKey(CreatureType* table, const char* key)
{
    for (CreatureType* r = table; r && r->key; r++)
        if (SameName(r->key, key)) return r;
    return nullptr;
}

// Builds each sound name from the model name and a suffix, so model "X" looks for "X_WALK". The
// results are kept as signed bytes in the row, which limits usable sound indexes to 127.
static void FindRowSounds(CreatureType* row, const char* model)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s_WALK", model);
    row->walkSound = (i8)snd_FindSound(name);
    std::snprintf(name, sizeof name, "%s_ATTACK", model);
    row->attackSound = (i8)snd_FindSound(name);
    std::snprintf(name, sizeof name, "%s_HIT", model);
    row->hitSound = (i8)snd_FindSound(name);
    std::snprintf(name, sizeof name, "%s_DEAD", model);
    row->deadSound = (i8)snd_FindSound(name);
}

static void StartCreature(GameObject* obj, CreatureType* row, const CreatureRule* rule, const i32 pos[3])
{
    obj->area.creature = CreatureArea{};
    obj->area.creature.creatureType = row;
    obj->area.creature.courage = rule->courage;
    obj->area.creature.rand = (u8)(mth_Rand() & 255);
    // A cell is 2048 units wide, so an x of 5000 lies in cell 2. The byte holds cells 0 to 255.
    obj->area.creature.homeCell[0] = (u8)(pos[0] >> 11);
    obj->area.creature.homeCell[1] = (u8)(pos[2] >> 11);
    // Rolled for each creature, so two of the same kind can differ in hit points.
    obj->hitPoints = (u16)obj_RollDice(rule->hitDice, 0);
    obj->attack = nullptr;
}

// The order of the tests counts: AMBIENT and CREATURE both assign the type mask, and the later
// CREATURE wins when a class has both. crt_CreateDefault calls this after setting the position and
// ground, because the FLOATING lift adds to a height that must already be there.
static void ApplyClassFlags(GameObject* obj, u32 flags)
{
    if (flags & ccf_NOSHADOW_SEMI)
        obj->flagsA = (obj->flagsA & ~(ofa_SHADOW | ofa_LIGHTMODE)) | ofa_SEMI | LIGHT_TIMES_COLOUR;
    if (flags & ccf_AMBIENT) {
        obj->typeMask = otm_AMBIENT;
        obj->flagsA &= ~ofa_CONTACTS;
        obj->contactMask = 0;
    }
    if (flags & ccf_ROLL) obj->flagsA |= ofa_ROLL;
    if (flags & ccf_FLOATING) {
        // Only the position rises; the ground value set by the caller stays at the terrain.
        obj->pos[1] += 2048;
        obj->flagsA &= ~ofa_GRAVITY;
        obj->contactMask = 0;
        obj->flagsC |= FLOATING_FLAGC;
    }
    if (flags & ccf_GREENLIGHT) {
        Light* light = lgt_Create(obj->pos, 4096, 2048, 4096, 0);
        // A light may not be available; the creature then simply goes without one, and without the
        // light flag.
        if (light) {
            // The random part adds 0 to 127 and so keeps creatures of one class from flickering in
            // step.
            lgt_SetFlicker(light, (u16)(64 + (mth_Rand() & 127)), 1024);
            lgt_SetColor(light, 80, 255, 80, 112, 160, 32);
            obj->light = light;
            obj->flagsA |= ofa_LIGHT;
        }
    }
    if (flags & ccf_NOTERRAIN) obj->flagsA &= ~ofa_TERRAIN;
    if (flags & ccf_NOSHADOW) obj->flagsA &= ~ofa_SHADOW;
    if (flags & ccf_IMMOVABLE) obj->flagsB |= ofb_IMMOVABLE;
    if (flags & ccf_BOX) {
        // Corners in the owner's frame: 2866 units square and 2457 high, standing on the owner's
        // own height.
        const i32 lo[3] = { -1433, 0, -1433 }, hi[3] = { 1433, 2457, 1433 };
        col_AddBox(obj, lo, hi);
    }
    if (flags & ccf_CREATURE) obj->typeMask = otm_CREATURE;
    // An assignment, not an OR: it replaces what flagsC held. The value contains FLOATING_FLAGC,
    // so a floating creature does not lose that bit.
    if (flags & ccf_AREAIMMUNE) obj->flagsC = 0xFE000000;
}

// Tries the wanted animation, then the listed names in order, and stops at the first hit. It
// returns -1 when the set has none of them.
static int FallbackAnim(int set, const char* animName)
{
    int anim = anm_FindAnim(set, animName);
    static const char* const kTries[] = { "WALK", "FLY", "STAND", "ATTACK", "HIT", "SWIM" };
    for (const char* name : kTries) {
        if (anim != -1) break;
        anim = anm_FindAnim(set, name);
    }
    return anim;
}

// Makes a sprite creature from the row of its model. Row, class, position and rule are checked
// before obj_Create, so a refusal leaves no half-made object behind. The id is not set here.
GameObject* crt_CreateDefault(int, const i32 pos[3], const char* animName, int animIndex, const char* model)
{
    CreatureType* row = RowByModel(model);
    if (!row || !row->cls || !pos) return nullptr;
    // A creature without its rule has no hit points or courage to start with: it is not made.
    CreatureRule* rule = rul_FindCreature(row->key);
    if (!rule) return nullptr;
    GameObject* obj = obj_Create(okd_SPRITE);
    if (!obj) return nullptr;
    row->rule = rule;
    u32 flags = row->cls->flags;
    StartCreature(obj, row, rule, pos);
    obj->flagsA |= ofa_GRAVITY | ofa_SOUND | ofa_CONTACTS | ofa_SHADOW | ofa_TERRAIN;
    obj->flagsB |= ofb_SLOPESTEPS | ofb_REFLECT;
    obj->typeMask = otm_CREATURE;
    obj->contactMask = otm_CREATURE;
    obj->sound = nullptr;
    obj->pos[0] = pos[0];
    obj->pos[2] = pos[2];
    obj->pos[1] = (flags & ccf_KEEPY) ? pos[1] : obj_GetTerrainHeight(pos[0], pos[2], 1);
    obj->ground = obj->pos[1];
    ApplyClassFlags(obj, flags);
    // Copied after the class flags so that a floating creature's lift does not count as movement
    // in its first frame.
    for (int k = 0; k < 3; k++) obj->prevPos[k] = obj->pos[k];
    obj->speed = 0;
    obj->gravity = 2048;
    obj->fade = 1024;
    obj->radius = 1024;
    obj->height = 819;

    int set = anm_FindSet(model);
    obj->visual.sprite.anim.set = (i8)set;
    // With a name, animIndex is ignored; without one it is used unchecked as an index into the
    // set.
    obj->visual.sprite.anim.anim = (i8)(animName ? FallbackAnim(set, animName) : animIndex);
    // The spark burst hangs on the draw hook, which leaves behave free for the row's own handler.
    if (flags & ccf_ARMOURSPARKS) obj->draw = crt_OnArmourHit;
    obj->behave = row->behave;
    obj->onDeath = row->onDeath;
    // A slot without a name keeps the index that the row already had, so code reading it must know
    // which slots its class fills.
    for (int i = 0; i < 6; i++)
        if (row->cls->anims[i]) row->anims[i] = (i8)anm_FindAnim(set, row->cls->anims[i]);
    obj->bloodColour = row->bloodColour;
    FindRowSounds(row, model);
    // "DONTMOVE" is an order passed in place of an animation name. If the set has no animation of
    // that name, FallbackAnim has already chosen one above.
    if (animName && std::strcmp(animName, "DONTMOVE") == 0) {
        obj->area.creature.creatureFlags |= CREATURE_DONTMOVE;
        obj->contactMask = 0;
    }
    return obj;
}

// Makes emitters, doors and the like from a 3D model. It looks its row up by key, not by model,
// and accepts just classes with one of the two model bits; RIGIDMODEL wins if both are set.
GameObject* crt_CreateMeshCreature(const char* key, const i32 pos[3])
{
    CreatureType* row = RowByKey(CreatureTable(), key);
    if (!row || !row->cls || !pos) return nullptr;
    u32 flags = row->cls->flags;
    if (!(flags & (ccf_RIGIDMODEL | ccf_ANIMATEDMODEL))) return nullptr;
    CreatureRule* rule = rul_FindCreature(row->key);
    if (!rule) return nullptr;
    bool rigid = (flags & ccf_RIGIDMODEL) != 0;
    GameObject* obj = obj_Create(rigid ? okd_RIGID : okd_ANIMATED);
    if (!obj) return nullptr;
    // Adding 256 first turns the window around heading 0 into one test: yaw 4000 gives 160 and
    // passes, yaw 300 gives 556 and does not.
    if (rigid && ((obj->yaw + 256) & 4095) < 512) obj->flagsB |= ofb_TERRAINLIT;
    row->rule = rule;
    StartCreature(obj, row, rule, pos);
    obj->flagsA |= ofa_GRAVITY | ofa_SOUND | ofa_GROUND | ofa_CONTACTS;
    obj->flagsB |= ofb_IMMOVABLE;
    obj->typeMask = otm_CREATURE;
    obj->contactMask = 0x1000;
    if (flags & ccf_NOTERRAIN) obj->flagsA &= ~ofa_TERRAIN;
    obj->pos[0] = pos[0];
    obj->pos[2] = pos[2];
    obj->pos[1] = (flags & ccf_KEEPY) ? pos[1] : obj_GetTerrainHeight(pos[0], pos[2], 0);
    for (int k = 0; k < 3; k++) obj->prevPos[k] = obj->pos[k];
    obj->fade = 1024;
    obj->ground = obj->pos[1];
    obj->speed = 0;
    obj->radius = 1024;
    obj->height = 819;
    // Passes the AMBIENT bit alone, so other class bits such as BOX or FLOATING have no effect on
    // a mesh creature.
    if (flags & ccf_AMBIENT) ApplyClassFlags(obj, ccf_AMBIENT);
    const char* const* names = row->cls->anims;
    // The name slots change meaning here: a rigid model takes its model name from slot 0, an
    // animated one its model from slot 5 and its animations from slots 0 to 3, starting with slot
    // 1.
    if (rigid) {
        obj->visual.rigid.model = names[0] ? (i16)ren_FindModel(names[0]) : 0;
    } else {
        int model = names[5] ? ren_FindAnimSet(names[5]) : -1;
        obj->visual.animated.model = (i8)model;
        obj->visual.animated.animSpeed = 4;
        for (int i = 0; i < 4; i++)
            if (names[i]) row->anims[i] = (i8)ren_FindAnim(model, names[i]);
        obj->visual.animated.requestedAnim = row->anims[1];
    }
    if (flags & ccf_NOID)
        obj->creatureId = NO_CREATURE_ID;
    else
        obj->creatureId = gCreatureIdCounter++;
    obj->behave = row->behave;
    obj->onDeath = row->onDeath;
    obj->onRemove = crt_KeepMeshOnRemove;
    // A radius of 0 in the rule means none given, and the 1024 set above stands.
    if (rule->radius) obj->radius = rule->radius;
    FindRowSounds(row, Unstarred(row->model) ? Unstarred(row->model) : "");
    return obj;
}

// A destroyed emitter or droid door stays in the world as a still, inert model.
void crt_KeepMeshOnRemove(GameObject* obj)
{
    if (!obj || (obj->kind != okd_ANIMATED && obj->kind != okd_RIGID)) return;
    // Taking the removal bit back keeps the object alive; with a type mask of 0 it no longer
    // counts as a creature.
    obj->flagsA &= ~(ofa_REMOVED | ofa_WALKING);
    obj->typeMask = 0;
    if (obj->kind != okd_ANIMATED) return;
    ModelAnimState& a = obj->visual.animated;
    // Steps back one keyframe and stops there; with phase and speed at 0 the pose holds.
    a.keyframe = (i8)(a.keyframe - 1);
    a.phase = 0;
    a.animSpeed = 0;
}

void crt_PrepareNone() {}
void crt_OnDeathNone(GameObject*) {}

// --- hit boxes and missiles -----------------------------------------------------------------

// What a box or missile of the attacker deals: its own attack, else its melee by size.
static AttackRule* AttackOf(const GameObject* attacker)
{
    if (attacker->attack) return attacker->attack;
    // Sorts the size into three classes by steps of 4194304: below that 0, below twice that 1, and
    // anything larger is cut to 2.
    u32 c = obj_GetSize(attacker) >> 22;
    return gMeleeAttacks[c > 2 ? 2 : c];
}

// Puts a short-lived, harmful sensor 1024 units in front of the attacker: at yaw 1024 the whole
// offset goes to x. Its parent is the attacker, and the attack is settled now, so a later change
// of the attacker's attack does not alter this blow.
GameObject* crt_SpawnHitBox(GameObject* attacker)
{
    if (!attacker) return nullptr;
    GameObject* box = obj_Create(okd_SENSOR);
    if (!box) return nullptr;
    box->typeMask |= otm_HARMFUL;
    box->radius = 1228;
    box->height = 1638;
    box->contactMask = 0;
    box->life = 48;
    const SinCos& sc = ang_SinCos(attacker->yaw);
    box->pos[0] = attacker->pos[0] + ((sc.sin * 1024) >> 12);
    box->pos[1] = attacker->pos[1];
    box->pos[2] = attacker->pos[2] - ((sc.cos * 1024) >> 12);
    for (int k = 0; k < 3; k++) box->prevPos[k] = box->pos[k];
    box->yaw = attacker->yaw;
    box->pitch = 0;
    box->roll = 0;
    box->behave = crt_UpdateHitBox;
    box->blinkTimer = attacker->blinkTimer;
    box->parent = attacker;
    box->attack = AttackOf(attacker);
    return box;
}

// Waits for a touch, reports it once and removes the box, so one box can't hit again. The box goes
// even when no takeHit handler is set.
void crt_UpdateHitBox(GameObject* obj)
{
    if (!(obj->flagsA & ofa_TOUCHING)) return;
    if (gEffectCalls.takeHit) gEffectCalls.takeHit(obj);
    obj->flagsA |= ofa_REMOVED;
}

// Fires from the attacker's heading and tilts the shot by the height difference to the hero, with
// camDist as the distance. Kind 1 makes a rigid model, other kinds a sprite; neither branch picks
// the model or sprite set.
GameObject* crt_FireMissileAtHero(GameObject* attacker, int kind, int height, int speed)
{
    if (!attacker) return nullptr;
    GameObject* m = obj_Create(kind == 1 ? okd_RIGID : okd_SPRITE);
    if (!m) return nullptr;
    m->typeMask |= otm_HARMFUL;
    for (int k = 0; k < 3; k++) m->pos[k] = attacker->pos[k];
    m->yaw = attacker->yaw;
    m->roll = 0;
    // Without a hero the attacker's own height stands in, so the aim needs no null object.
    i32 heroY = gHeroObject ? gHeroObject->pos[1] : attacker->pos[1];
    i32 a = mth_Atan2(attacker->camDist, (i32)((i64)heroY - attacker->pos[1] + height));
    m->pitch = (u16)-a;
    m->pos[1] += height;
    for (int k = 0; k < 3; k++) m->prevPos[k] = m->pos[k];
    m->life = 2400;
    m->flagsA |= ofa_BLINKEND;
    m->range = 0;
    m->behave = crt_UpdateMissile;
    m->radius = 1024;
    m->height = 1228;
    m->contactMask = 0;
    const SinCos& sc = ang_SinCos(-a);
    // Splits the speed between forward and vertical motion: for an angle of 1024 and speed 400,
    // forward gets 400 and vertical 0.
    m->speed = (i16)(-(sc.sin * speed) >> 12);
    m->fallSpeed = (i16)((sc.cos * speed) >> 12);
    m->gravity = 256;
    if (kind == 1) {
        m->roll = (u16)(m->roll + 2048);
        m->flagsB |= ofb_MODELSHADOW;
    } else {
        m->visual.sprite.anim.anim = 0;
        m->flagsA |= ofa_SHADOW;
    }
    m->attack = AttackOf(attacker);
    return m;
}

// A wall or a touch ends the flight; otherwise the life set at launch does.
void crt_UpdateMissile(GameObject* obj)
{
    if (obj->flagsA & (ofa_BLOCKED | ofa_TOUCHING)) obj->flagsA |= ofa_REMOVED;
}

// The word after the creature id counts the drop's delay down.
void crt_UpdateFallingMissile(GameObject* obj)
{
    int delay = (i16)obj->creatureTimer;
    // Once below zero the timer is left alone, so it can't wrap round to a positive delay and halt
    // the fall.
    if (delay >= 0) {
        delay -= frm_Ticks();
        obj->creatureTimer = (u16)(i16)(delay < -32768 ? -32768 : delay);
    }
    // Tested again after the countdown, so the fall starts in the frame the delay runs out: 5 less
    // 8 ticks is -3, and the speed grows at once.
    if (delay < 0) obj->fallSpeed = (i16)(obj->fallSpeed + frm_Ticks());
    if ((i64)obj->pos[1] - obj->ground < 256 || (obj->flagsA & (ofa_BLOCKED | ofa_TOUCHING)))
        obj->flagsA |= ofa_REMOVED;
}

// --- headings, rocks, particles and sparks --------------------------------------------------

static int TurnDistance(int a, int b)
{
    // The mask handles the wrap at 4096: from 100 to 4000 the difference is 196, not 3900.
    int d = (a - b) & 4095;
    return d > 2048 ? 4096 - d : d;
}

int crt_ClampHeading(int heading, int centre, int half)
{
    int lo = (centre - half) & 4095, hi = (centre + half) & 4095, a = heading & 4095;
    // A window across heading 0 has its low edge above its high one: centre 0 and half 512 give
    // 3584 and 512, and a heading is inside if it passes either edge.
    bool inside = lo < hi ? a >= lo && a <= hi : a >= lo || a <= hi;
    if (inside) return a;
    // The nearer edge the short way round the turn: 4000 lies closer to 100 than to 500.
    return TurnDistance(lo, a) < TurnDistance(hi, a) ? lo : hi;
}

// Gives a heading from centre - half up to, but not including, centre + half. With centre 0, half
// 512 and a draw of 1500, 476 - 512 = -36 wraps to 4060. The span test avoids a division by zero.
int crt_RandomHeadingInWindow(int centre, int half)
{
    int span = 2 * half;
    int r = mth_Rand();
    return ((span > 0 ? r % span : 0) - half + centre) & 4095;
}

GameObject* crt_ThrowRock(const i32 pos[3], int y, int headingBase, int headingMask)
{
    GameObject* rock = obj_Create(okd_SPRITE);
    if (!rock) return nullptr;
    rock->flagsA |= ofa_GRAVITY | ofa_ROLL | ofa_SHADOW;
    rock->typeMask = otm_HARMFUL;
    rock->behave = crt_UpdateRock;
    rock->range = 0;
    int set = anm_FindSet("ROCK");
    rock->visual.sprite.anim.set = (i8)set;
    rock->visual.sprite.anim.anim = (i8)anm_FindAnim(set, "ROCK");
    rock->speed = (i16)((mth_Rand() & 255) + 204);
    // The mask bounds the random spread, which runs one way from the base: a mask of 255 turns the
    // rock by 0 to 255.
    rock->yaw = (u16)((headingBase + (mth_Rand() & headingMask)) & 4095);
    rock->spin = (i16)(mth_Rand() & 511);
    // Ranges from 31 to 158. The smallest rock gets gravity 1048 and fall speed -4192, the largest
    // 794 and -3176.
    int s = (mth_Rand() & 127) + 31;
    rock->scale[0] = rock->scale[1] = (u16)s;
    // Small rocks fly higher and fall faster.
    rock->gravity = (i16)((555 - s) * 2);
    rock->fallSpeed = (i16)((555 - s) * -8);
    rock->pos[0] = pos[0], rock->pos[1] = y, rock->pos[2] = pos[2];
    for (int k = 0; k < 3; k++) rock->prevPos[k] = rock->pos[k];
    rock->life = (u16)((mth_Rand() & 255) + 768);
    rock->attack = rul_FindAttack("W_STANDARTROCK");
    rock->radius = 409;
    rock->height = 409;
    return rock;
}

// A rock passes through three stages: harmful in flight, harmless once close to the ground, and
// then rolling until its speed runs out.
void crt_UpdateRock(GameObject* rock)
{
    // The type mask doubles as the marker that this stage is done: clearing it ends the harm and
    // keeps the branch from running again.
    if ((i64)rock->pos[1] - rock->ground < 1024 && rock->typeMask != 0) {
        rock->typeMask = 0;
        if (!gRockSound && gEffectCalls.playSound)
            gRockSound =
                gEffectCalls.playSound(snd_FindSound("TRASHY_TRASH"), 4096, -1, -1, sndf_3D, rock->pos, &gRockSound);
    }
    if (rock->fallSpeed != 0) return;
    rock->speed = (i16)(rock->speed - (mth_Rand() & 31));
    if (rock->speed < 0) {
        rock->speed = 0;
        rock->flagsA &= ~(ofa_ROLL | ofa_SHADOW);
        rock->typeMask = 0;
        rock->contactMask = 0;
        // Dropping the handler leaves the stopped rock lying until its life ends; the hop and spin
        // lines below still run this one last time.
        rock->behave = nullptr;
    }
    rock->fallSpeed = -20;   // a small hop each frame while it rolls
    rock->spin = (i16)(rock->spin > 0 ? rock->spin - 10 : 0);
}

Particle* crt_EmitParticle(GameObject* obj, const char* spriteName)
{
    if (!obj) return nullptr;
    Particle* p = prt_Create(1);
    if (!p) return nullptr;
    for (int k = 0; k < 3; k++) p->pos[k] = obj->pos[k] + ((mth_Rand() >> 6) - 256);
    p->size = (i16)((mth_Rand() & 0x3FFF) + 4500);
    // Bigger particles last longer: a size of 10000 lives 200.
    p->life = (i16)(p->size / 50);
    p->vx = (i16)((mth_Rand() >> 7) - 128);
    p->vy = (i16)((mth_Rand() >> 7) - 128);
    p->vz = (i16)((mth_Rand() >> 7) - 128);
    // Brightness falls as the upward value grows: vy -128 gives 102 and vy 127 gives 54. Green
    // gets the full value, red and blue half.
    int c = (420 - p->vy) * 3 / 16;
    p->colour[0] = (u8)(c / 2), p->colour[1] = (u8)c, p->colour[2] = (u8)(c / 2);
    p->sprite = anm_FindSprite(spriteName);
    return p;
}

// Runs as a draw hook and does nothing until a blocked hit raises its flag. It clears the flag
// after the burst, so one blocked hit gives one shower of sparks and one clang.
void crt_OnArmourHit(GameObject* obj)
{
    if (!(obj->flagsA & ofa_BLOCKEDHIT)) return;
    const i32 at[3] = { obj->pos[0], obj->pos[1] + 1024, obj->pos[2] };
    for (int i = 0; i < 10; i++) {
        u16 size = (u16)(32 + (mth_Rand() & 63));
        u16 gravity = (u16)(32 + (mth_Rand() & 31));
        Glow* g = glw_Create(at, size, gravity, 0);
        // Running out of glows ends just the sparks; the flag is still cleared and the sound still
        // plays.
        if (!g) break;
        for (int k = 0; k < 3; k++) g->velocity[k] = (i16)(mth_Rand() & 255);
        g->life = (i16)((mth_Rand() & 0x7FF) + 1024);
        g->colour[0] = 255, g->colour[1] = 128, g->colour[2] = 0;
        g->blend = 1;
        g->lifeRate = (i16)((mth_Rand() & 63) + 24);
    }
    obj->flagsA &= ~ofa_BLOCKEDHIT;
    if (gEffectCalls.playSound)
        gEffectCalls.playSound(snd_FindSound("CLANG"), 4096, -1, -1, sndf_3D, obj->pos, nullptr);
}

// --- the shared ambient creatures -----------------------------------------------------------

void crt_SetPopopMode(u8 mode) { gPopopMode = mode; }

static bool OnVolcanoFirstMap() { return gRegionNumber == 7 && gMapNumber == 1; }

static bool IsNamed(const GameObject* obj, const char* name) { return obj->name && std::strcmp(obj->name, name) == 0; }

static int ModelAnim(const GameObject* obj, const char* format, const char* model)
{
    char name[64];
    std::snprintf(name, sizeof name, format, model);
    return ren_FindAnim(obj->visual.animated.model, name);
}

void crt_UpdatePopop(GameObject* obj)
{
    ModelAnimState& a = obj->visual.animated;
    if (OnVolcanoFirstMap()) {
        int stomp = ren_FindAnim(a.model, "POPOP_STOMP");
        // Comes before the mode tests, so the volcano code gets the keyframe of a stomp even in
        // the modes that return early.
        if (a.requestedAnim == stomp) vlc_HandleStomp((u8)a.keyframe);
        if (gPopopMode == 2) {
            // Resetting the phase on each call holds the animation at its present keyframe.
            a.phase = 0;
            return;
        }
        if (gPopopMode == 1) {
            a.requestedAnim = (i8)stomp;
            return;
        }
        if (gPopopMode == 3) a.animSpeed = 16;
    }
    obj->flagsA &= ~ofa_TERRAIN;
    obj->typeMask = otm_AMBIENT;
    // Drawn anew on each call, from 8 to 15, so the animals do not move in step. One named "SLEEP"
    // is then stopped.
    a.animSpeed = (i16)((mth_Rand() & 7) + 8);
    if (IsNamed(obj, "SLEEP")) a.animSpeed = 0;
}

void crt_UpdateDreibein(GameObject* obj)
{
    ModelAnimState& a = obj->visual.animated;
    CreatureArea& c = obj->area.creature;
    obj->typeMask = 0;
    obj->flagsA &= ~ofa_TERRAIN;
    if (IsNamed(obj, "SLEEP")) {
        a.animSpeed = 8;
        return;
    }
    c.thinkTimer = (i16)(c.thinkTimer - frm_Ticks());
    if (c.thinkTimer < 0) {
        // Between 1920 and 6014 ticks until the next change of phase.
        c.thinkTimer = (i16)((mth_Rand() % 4095) + 1920);
        c.standPhase ^= 1;
    }
    const CreatureType* row = c.creatureType;
    if (!row) return;
    if (c.standPhase == 0) {
        a.animSpeed = (i16)((mth_Rand() & 15) + 4);
        if (a.requestedAnim == row->extraAnim) a.requestedAnim = row->anims[5];
    } else {
        a.animSpeed = (i16)((mth_Rand() & 7) + 4);
        if (a.requestedAnim == row->walkSound) a.requestedAnim = row->anims[0];
    }
}

// Makes a scenery creature, using the model name as the row's key. It needs neither class nor
// rule, so no hit points or courage are set, and it leaves the choice of animation to the caller.
static GameObject* CreateAmbientModel(const i32 pos[3], const char* model)
{
    CreatureType* row = RowByKey(CreatureTable(), model);
    if (!row || !pos) return nullptr;
    GameObject* obj = obj_Create(okd_ANIMATED);
    if (!obj) return nullptr;
    obj->area.creature = CreatureArea{};
    obj->area.creature.creatureType = row;
    obj->flagsA &= ~ofa_GRAVITY;
    obj->flagsB |= ofb_IMMOVABLE | ofb_MODELSHADOW;
    obj->typeMask = otm_AMBIENT;
    obj->pos[0] = pos[0];
    obj->pos[2] = pos[2];
    obj->pos[1] = obj_GetTerrainHeight(pos[0], pos[2], 0);
    for (int k = 0; k < 3; k++) obj->prevPos[k] = obj->pos[k];
    // Gravity is off, so the terrain height read here is where it stays; ground and water both
    // start from it.
    obj->ground = obj->water = obj->pos[1];
    obj->range = 26624;
    obj->speed = 0;
    obj->gravity = 0;
    obj->fade = 1024;
    obj->radius = 1024;
    obj->height = 5120;
    obj->onDeath = nullptr;
    obj->onRemove = nullptr;
    obj->visual.animated.model = (i8)ren_FindAnimSet(model);
    obj->visual.animated.animSpeed = 16;
    return obj;
}

GameObject* crt_CreatePopop(int, const i32 pos[3], const char*, int, const char* model)
{
    GameObject* obj = CreateAmbientModel(pos, model);
    if (!obj) return nullptr;
    obj->visual.animated.requestedAnim = (i8)ModelAnim(obj, OnVolcanoFirstMap() ? "%s_STOMP" : "%s_STAND", model);
    return obj;
}

GameObject* crt_CreateDreibein(int, const i32 pos[3], const char*, int, const char* model)
{
    GameObject* obj = CreateAmbientModel(pos, model);
    if (!obj) return nullptr;
    obj->behave = crt_UpdateDreibein;
    CreatureType* row = obj->area.creature.creatureType;
    static const char* const kStands[7] = { "DREIBEIN_STAND_A", "DREIBEIN_STAND_B", "DREIBEIN_STAND_C",
                                            "DREIBEIN_STAND_D", "DREIBEIN_STAND_E", "DREIBEIN_STAND_F",
                                            "DREIBEIN_STAND_G" };
    int set = obj->visual.animated.model;
    // The row has six slots, so the seventh stand goes to extraAnim. The indexes land in the
    // shared row and are looked up again for each new creature.
    for (int i = 0; i < 6; i++) row->anims[i] = (i8)ren_FindAnim(set, kStands[i]);
    row->extraAnim = (i8)ren_FindAnim(set, kStands[6]);
    obj->visual.animated.requestedAnim = row->anims[0];
    return obj;
}

// Shares its handler with crt_CreateDreibein but fills slot 0 alone, with the sleep animation; the
// row's other slots keep what they held.
GameObject* crt_CreateDreibein2(int, const i32 pos[3], const char*, int, const char* model)
{
    GameObject* obj = CreateAmbientModel(pos, model);
    if (!obj) return nullptr;
    obj->behave = crt_UpdateDreibein;
    CreatureType* row = obj->area.creature.creatureType;
    row->anims[0] = (i8)ren_FindAnim(obj->visual.animated.model, "DREIBEIN_SLEEP");
    obj->visual.animated.requestedAnim = row->anims[0];
    return obj;
}
