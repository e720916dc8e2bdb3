// regions/forest/plant.cpp — the biting plant: it turns to the hero and spits seed corns that burst
// into leaves; the waving leaves round it freeze with it and calm down when it is gone.
#include <cstring>

#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/forest/forest.h"
#include "render/anim.h"
#include "render/model.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/objtype.h"

// Runs a plant that turns towards the hero, bites in a timed cycle and fires a corn on one
// keyframe of the bite. The corn bursts into leaf pieces on contact. The waving leaves are
// separate objects that look for a nearby plant themselves and copy its freeze timer. When the
// plant goes, the leaves are found by a search and set idle, at once if it was killed and after a
// delay otherwise. Plant and leaf both start from the same rooted creature and from rows of the
// shared creature table.
u8 gBitingPlantAwake;

constexpr u32 LEAF_MASK = otm_AMBIENT;   // the leaves round a plant
// Used both ways: for leaves looking for their plant and for the plant's end reaching its leaves.
constexpr i32 LEAF_REACH = 5120;
constexpr int LEAF_SEARCH = 15;
constexpr int CORN_LEAVES = 20;
// The widest heading window of a target search: all round but one step.
constexpr int ALL_ROUND = 2048, ALL_ROUND_HALF = 2047;
constexpr int PLANT_LOGS = 10;
constexpr int ATTACK_ANIM = 2;   // the row slot that keeps the plant's bite

// The row of that key in the forest's table, else its first row.
static CreatureType* PlantRow(const char* key)
{
    CreatureType* table = frs_GetCreatureTable();
    // A null key ends the table. Falling back to the first row means callers get a row even for an
    // unknown key.
    for (CreatureType* r = table; r->key; r++)
        if (std::strcmp(r->key, key) == 0) return r;
    return table;
}

// A rooted model creature: the common part of the plant and the leaf.
static GameObject* Rooted(CreatureType* row, const i32 pos[3], i32 y)
{
    GameObject* obj = obj_Create(okd_ANIMATED);
    if (!obj) return nullptr;
    obj->area.creature = CreatureArea{};
    obj->area.creature.creatureType = row;
    obj->flagsB |= ofb_IMMOVABLE;
    obj->pos[0] = pos[0], obj->pos[1] = y, obj->pos[2] = pos[2];
    for (int k = 0; k < 3; k++) obj->prevPos[k] = obj->pos[k];
    obj->ground = obj->water = y;
    obj->range = 26624;
    obj->speed = 0;
    obj->fade = 1024;
    return obj;
}

static void PlayModelAnim(GameObject* obj, const char* set, const char* anim, i16 rate)
{
    const int s = ren_FindAnimSet(set);
    obj->visual.animated.model = (i8)s;
    obj->visual.animated.requestedAnim = (i8)ren_FindAnim(s, anim);
    obj->visual.animated.animSpeed = rate;
}

// The rule is checked before the object is made, so a failure leaves nothing behind. Rule,
// animation and sounds are written into the table row itself and so are shared by all plants using
// it.
GameObject* frs_CreateBitingPlant(int, const i32 pos[3], const char*, int, const char*)
{
    CreatureType* row = PlantRow("FIO_BPLANT");
    // Without its rule a plant has no hit-point dice: it is not made.
    CreatureRule* rule = rul_FindCreature("FIO_BPLANT");
    if (!pos || !rule) return nullptr;
    GameObject* obj = Rooted(row, pos, obj_GetTerrainHeight(pos[0], pos[2], 0));
    if (!obj) return nullptr;
    row->rule = rule;
    // Only an update sets this to 1, so a plant removed before its first update throws no logs.
    gBitingPlantAwake = 0;
    obj->hitPoints = (u16)obj_RollDice(rule->hitDice, 0);
    obj->flagsA &= ~(ofa_ARMOUR | ofa_BLOCKEDHIT | ofa_GRAVITY);
    obj->typeMask = otm_CREATURE;
    obj->radius = 1228;
    obj->height = 2048;
    obj->behave = frs_UpdateBitingPlant;
    obj->onDeath = frs_BitingPlantDeath;
    obj->onRemove = frs_RemoveBitingPlant;
    // The rate is 12 or 20 at random.
    PlayModelAnim(obj, "BPLANT", "BPLANT_ATTACK", (i16)(20 - ((mth_Rand() & 1) ? 8 : 0)));
    row->anims[ATTACK_ANIM] = obj->visual.animated.requestedAnim;
    row->walkSound = row->attackSound = row->hitSound = row->deadSound = -1;
    return obj;
}

// Turns the generic missile into a corn that reacts to contact with the hero only; gives null when
// no missile could be made.
static GameObject* FireCorn(GameObject* plant)
{
    GameObject* corn = crt_FireMissileAtHero(plant, 1, 2662, 0);
    if (!corn) return nullptr;
    corn->yaw = (u16)((corn->yaw + 2048) & 4095);
    corn->flagsA |= ofa_GROUND | ofa_CONTACTS;
    corn->flagsB |= ofb_MODELSHADOW;
    corn->spin = 128;
    corn->visual.rigid.model = (i16)ren_FindModel("FIOCORN");
    corn->speed = 409;
    corn->height = 3072;
    corn->radius = 1024;
    corn->contactMask = otm_HERO;
    corn->behave = frs_UpdatePlantCorn;
    corn->attack = rul_FindAttack("W_FIOCORN");
    return corn;
}

// Turning and biting run side by side. The bite waits while attackTimer is 0 or more, then plays:
// keyframe 6 fires and keyframe 9 sets the timer again from the rule.
void frs_UpdateBitingPlant(GameObject* plant)
{
    CreatureArea& c = plant->area.creature;
    const CreatureType* row = c.creatureType;
    gBitingPlantAwake = 1;
    if (gHeroObject) {
        // Its mouth faces backwards in its model.
        const int toHero = ai_GetTargetHeading(plant->pos, gHeroObject->pos);
        const int fromHero = (toHero + 2048) & 4095;
        // Courage serves as a "now turning" flag. It is set once the plant is more than 512 off
        // and cleared when the turn is complete, so small moves of the hero do not make it twitch.
        // With the hero at heading 3000 the goal is 952: a yaw of 1500 is 548 off and starts a
        // turn, 1400 does not.
        if (ai_WrapAngle((int)plant->yaw - fromHero) > 512 || ai_WrapAngle((int)plant->yaw - fromHero) < -512)
            c.courage = 1;
        if (c.courage && !obj_TurnTowards(plant, fromHero, 64)) c.courage = 0;
    }
    ModelAnimState& m = plant->visual.animated;
    if (c.attackTimer >= 0) {
        // Holds the animation at its beginning during the wait.
        if (m.keyframe == 1) m.keyframe = 0;
        frs_Creature(plant)->struck = 0;
        c.attackTimer = mth_ClampS16((i32)c.attackTimer - frm_Ticks());
    }
    if (c.attackTimer >= 0) return;
    if (row) m.requestedAnim = row->anims[ATTACK_ANIM];
    m.animSpeed = 16;
    // Keyframe 6 can last several updates, so struck limits each bite to one corn. It is cleared
    // only in the next wait.
    if (m.keyframe == 6 && !frs_Creature(plant)->struck) {
        FireCorn(plant);
        frs_Creature(plant)->struck = 1;
        snd_PlaySound(snd_FindSound("FIO_BPLANT_ATTACK"), 4096, -1, -1, sndf_3D, plant->pos, nullptr);
    }
    if (m.keyframe == 9 && row && row->rule) c.attackTimer = mth_ClampS16(row->rule->attackTime);
}

// A burst piece: a thrown rock re-skinned as a leaf or a log; null when the pool is full.
static GameObject* Piece(const i32 at[3], const char* anim, u32 flags, i16 fall)
{
    GameObject* p = crt_ThrowRock(at, 0, mth_Rand() & 4095, mth_Rand() & 255);
    if (!p) return nullptr;
    const int set = anm_FindSet("LEAF");
    p->visual.sprite.anim.set = (i8)set;
    p->visual.sprite.anim.anim = (i8)anm_FindAnim(set, anim);
    p->flagsA = (p->flagsA | flags) & ~ofa_WALKING;
    p->typeMask = otm_SPARE;
    const u16 s = (u16)(128 + (mth_Rand() & 255));
    p->scale[0] = p->scale[1] = p->scale[2] = s;
    p->spin = (i16)(256 + (mth_Rand() & 31));
    p->fallSpeed = fall;
    p->speed = (i16)(mth_Rand() & 255);
    p->life = (u16)(1024 + (mth_Rand() & 255));
    return p;
}

// Flies on until it is blocked or touches something, then is removed and replaced by up to 20
// leaves.
void frs_UpdatePlantCorn(GameObject* corn)
{
    if (!(corn->flagsA & (ofa_BLOCKED | ofa_TOUCHING))) return;
    corn->flagsA |= ofa_REMOVED;
    for (int i = 0; i < CORN_LEAVES; i++) {
        GameObject* leaf =
            Piece(corn->pos, "LEAF", ofa_GRAVITY | ofa_GROUND | ofa_CONTACTS, (i16)(-2048 + (mth_Rand() & 31)));
        // Puts the leaf at the corn's height whatever start the throw chose; previous height too,
        // so it shows no jump.
        if (leaf) leaf->pos[1] = leaf->prevPos[1] = corn->pos[1];
    }
}

void frs_BitingPlantDeath(GameObject* plant)
{
    plant->flagsA |= ofa_REMOVED;
    // A potion is left only by a plant with no hit points, not by one that ends some other way.
    if (plant->hitPoints != 0) return;
    const u16 rot[3] = { 0, 0, 0 };
    GameObject* potion = obj_Spawn("COMBI_POTION_S", plant->pos, rot);
    if (!potion) return;
    potion->fallSpeed = 0;
    potion->flagsA |= ofa_BLINKEND | ofa_GRAVITY;
    potion->range = 0;
    potion->life = 9600;
}

// Other ambient objects can be within reach too. Zero radius and height, as set in
// frs_CreatePlantLeaf, pick out the leaves, so giving leaves a size would stop them from being
// calmed.
void frs_CalmPlantLeaves(const i32 pos[3])
{
    const int n = obj_FindTargets(LEAF_SEARCH, pos, ALL_ROUND, ALL_ROUND_HALF, LEAF_MASK);
    for (int i = 0; i < n; i++) {
        GameObject* o = gTargetList[i].object;
        if (gTargetList[i].distance <= LEAF_REACH && o->radius == 0 && o->height == 0)
            o->area.creature.aiState = ais_IDLE;
    }
}

// Throws the logs if a plant has been updated, then settles the leaves: at once when the hit
// points are 0, otherwise through a timer object left at the plant's place, since the plant itself
// is going.
void frs_RemoveBitingPlant(GameObject* plant)
{
    if (gBitingPlantAwake == 1)
        for (int i = 0; i < PLANT_LOGS; i++) {
            GameObject* log = Piece(plant->pos, "BUCHE", ofa_GRAVITY | ofa_GROUND | ofa_CONTACTS | ofa_SHADOW,
                                    (i16) - (1 + mth_RandBelow(8192)));
            if (log) log->pos[1] = log->prevPos[1] = obj_GetTerrainHeight(log->pos[0], log->pos[2], 0);
        }
    plant->flagsA |= ofa_REMOVED;
    if (plant->hitPoints == 0) {
        frs_CalmPlantLeaves(plant->pos);
        return;
    }
    GameObject* timer = obj_Create(okd_EFFECT);
    if (!timer) return;
    for (int k = 0; k < 3; k++) timer->pos[k] = timer->prevPos[k] = plant->pos[k];
    timer->behave = frs_UpdatePlantCalm;
    const i32 ticks = 480;
    // The count lives in the raw bytes of the effect's area; copying it avoids treating them as an
    // i32 in place. frs_UpdatePlantCalm must read it the same way.
    std::memcpy(timer->area.raw, &ticks, sizeof ticks);
}

void frs_UpdatePlantCalm(GameObject* timer)
{
    i32 ticks;
    std::memcpy(&ticks, timer->area.raw, sizeof ticks);
    ticks -= frm_Ticks();
    std::memcpy(timer->area.raw, &ticks, sizeof ticks);
    // Zero still waits; the leaves are calmed on the first value below it, and the timer then
    // removes itself.
    if (ticks >= 0) return;
    frs_CalmPlantLeaves(timer->pos);
    timer->flagsA |= ofa_REMOVED;
}

GameObject* frs_CreatePlantLeaf(int, const i32 pos[3], const char*, int, const char*)
{
    if (!pos) return nullptr;
    GameObject* leaf = Rooted(PlantRow("FIO_BBLATT"), pos, pos[1]);
    if (!leaf) return nullptr;
    leaf->flagsA &= ~(ofa_TERRAIN | ofa_GRAVITY);
    leaf->typeMask |= LEAF_MASK;
    // This zero size is also the mark by which frs_CalmPlantLeaves knows a leaf.
    leaf->radius = leaf->height = 0;
    leaf->behave = frs_UpdatePlantLeaf;
    leaf->onDeath = nullptr;
    leaf->onRemove = nullptr;
    PlayModelAnim(leaf, "BBLATT", "BPLANTBLATT_MOVE", (i16)(24 - (mth_Rand() & 15)));
    return leaf;
}

// The leaf's plant while that record still holds the same live plant.
static GameObject* LeafPlant(ForestCreatureArea* a)
{
    GameObject* p = a->plant;
    if (p &&
        (!p->kind || p->serial != a->plantSerial || (p->flagsA & ofa_REMOVED) || p->behave != frs_UpdateBitingPlant))
        p = a->plant = nullptr;
    return p;
}

void frs_UpdatePlantLeaf(GameObject* leaf)
{
    ForestCreatureArea* a = frs_Creature(leaf);
    // Calming only sets the state; the waving stops here, on the leaf's own next update.
    if (a->creature.aiState == ais_IDLE) leaf->visual.animated.animSpeed = 0;
    if (GameObject* plant = LeafPlant(a)) {
        leaf->freezeTimer = plant->freezeTimer;   // the leaves freeze with their plant
        return;
    }
    // Reached only without a plant, so the search is not repeated while the link holds. If several
    // plants are in reach, the last in the list wins, and its freeze timer is copied from the next
    // update on.
    const int n = obj_FindTargets(LEAF_SEARCH, leaf->pos, ALL_ROUND, ALL_ROUND_HALF, otm_CREATURE);
    for (int i = 0; i < n; i++) {
        GameObject* o = gTargetList[i].object;
        if (gTargetList[i].distance <= LEAF_REACH && o->behave == frs_UpdateBitingPlant) {
            a->plant = o;
            a->plantSerial = o->serial;
        }
    }
}
