// hero/hero.cpp — the hero object: three sprite parts, the state table, protections, the
// per-map set-up and the follow camera's placement.
#include "hero/hero.h"

#include "audio/sound.h"
#include "hero/cape.h"
#include "hero/commands.h"
#include "hero/controller.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/model.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "shell/screen.h"
#include "ui/hud.h"
#include "world/camera.h"
#include "world/object.h"

// The hero is a chain of three sprite objects: the legs are the hero proper, the body hangs on the
// legs and the head on the body. hero_Create resolves the names in the state and protection tables
// for the current map, then builds the parts from the ids found. After that hero_SyncParts reads
// the legs' state byte, looks up its row and sets the animations of all parts, loading the state
// timer when the state has changed. The camera functions share gHeroControl's spring, which
// hero_SnapCamera places at the legs' position.
GameObject* gHeroObject;
HeroStats* gHeroStats = &gGameState->heroStats;
HeroGear gHeroGear;
HeroStats gDefaultHeroStats = {
    .experience = 0,
    .pendingExperience = 0,
    .bonusExperience = 0,
    .experienceTimer = 0,
    .hitPoints = 10,
    .maxHitPoints = 10,
    .poison = 0,
    .mana = 0,
    .maxMana = 10,
    .poisonTimer = 0,
    .poisonTint = 0,
    .healthRegenTimer = 0,
    .manaRegenTimer = 0,
    .level = 1,
    .strength = 0,
    .intelligence = 0,
    .constitution = 0,
    .mystic = 0,
    .reserved = {},
};
u32 gHeroItemEffect;
u32 gHeroShield;

i32 gHeroCameraHeading;
i32 gHeroCameraTurn;

GameObject* gHeroBody;
GameObject* gHeroHead;
// The row order is the numbering that hero_Protection returns, so rows cannot be moved without
// changing what a saved selection means.
ProtectionEntry gProtectionTable[PROTECTION_ITEMS] = {
    { "W_PROT_NONE", nullptr },    { "W_PROT_ANKH", nullptr },    { "W_PROT_RLIFE", nullptr },
    { "W_PROT_SORCERY", nullptr }, { "W_PROT_CMAIL", nullptr },   { "W_PROT_BSTONE", nullptr },
    { "W_PROT_MCAPE", nullptr },   { "W_PROT_AMU_EXP", nullptr }, { "W_PROT_GLOVDEX", nullptr },
};
const i8 gMysticThresholds[4] = { 7, 14, 21, 28 };
i16 gHeroAttachOffsets[2][2] = {};

constexpr u16 NA = HERO_NO_ANIM;
// The state byte indexes this table, so the rows must keep the order of the hst_ constants. A base
// names the state that follows: the jump attack in row 5 lasts 96 ticks and falls back to
// hst_JUMP. The flags 0x13 of the two charge rows combine accepting commands, steering and a held
// body animation.
HeroStateEntry gHeroStates[HERO_STATES] = {
    { 0x03, hst_STAND, HERO_NO_LIMIT, "STAND", "STAND", "WALK", NA, NA, NA },
    { 0x03, hst_WALK, HERO_NO_LIMIT, "WALK", "WALK", "WALK", NA, NA, NA },
    { 0, hst_STAND, 96, "ATTACK", "ATTACK", "ANGRY", NA, NA, NA },
    { 0, hst_STAND, 128, "MISSILE", "MISSILE", "ANGRY", NA, NA, NA },
    { 0, hst_STAND, 128, "MAGIC", "MAGIC", "ANGRY", NA, NA, NA },
    { 0x04, hst_JUMP, 96, "JUMP", "ATTACK", "ANGRY", NA, NA, NA },
    { 0x04, hst_FALL, 96, "FALL", "ATTACK", "ANGRY", NA, NA, NA },
    { 0x02, hst_FALL, HERO_NO_LIMIT, "JUMP", "JUMP", "WALK", NA, NA, NA },
    { 0x02, hst_FALL, HERO_NO_LIMIT, "FALL", "FALL", "WALK", NA, NA, NA },
    { 0, hst_PUSH, HERO_NO_LIMIT, "PUSH", "PUSH", "ANGRY", NA, NA, NA },
    { 0, hst_STAND, HERO_NO_LIMIT, "PULL", "PULL", "ANGRY", NA, NA, NA },
    { 0, hst_STAND, 192, "STAND", "THROW", "WALK", NA, NA, NA },
    { 0, hst_STAND, HERO_NO_LIMIT, "STAND", "THROW", "WALK", NA, NA, NA },
    { 0, hst_STAND, 128, "PAIN", "PAIN", "ANGRY", NA, NA, NA },
    { 0, hst_DIE, HERO_NO_LIMIT, "DIE", "DIE", "DIE", NA, NA, NA },
    { 0x13, hst_CHARGE, HERO_NO_LIMIT, "STAND", "ATTACK", "WALK", NA, NA, NA },
    { 0x13, hst_CHARGEWALK, HERO_NO_LIMIT, "WALK", "ATTACK", "WALK", NA, NA, NA },
    { 0, hst_STAND, 128, "ATTACK", "ATTACK", "ANGRY", NA, NA, NA },
};
// These ids follow the variant number 0..2, the order of kAttackAnimNames.
u16 gHeroAttackAnims[3] = { NA, NA, NA };
u32 gHeroInsectForm;
i16 gHeroPainSounds[2] = { -1, -1 };
Sprite* gHeroDustSprite;
Sprite* gHeroSparkleSprite;

static const char* const kAttackAnimNames[3] = { "ATTACK", "ATTACKE", "ATTACKC" };

constexpr u32 LEGS_FLAGS_A = ofa_GRAVITY | ofa_CONTACTS | ofa_SHADOW;
constexpr u32 HEAD_LIGHT_MODE = 0x40;
constexpr u32 LEGS_FLAGS_B = 0x84018;
constexpr u32 PART_CLEARED_A = ofa_GRAVITY | ofa_GROUND | ofa_CONTACTS | ofa_SHADOW | ofa_TERRAIN;
constexpr u32 PART_FLAGS_B = ofb_ATTACHED | ofb_STATIC;
constexpr u32 HERO_COLLISION_MASK = 0x2E006;
constexpr i32 SPRING_SHIFT = 8;   // the spring works in 1/256 units

// The negative result of a failed search becomes HERO_NO_ANIM, which the rest of the file tests
// for.
static u16 AnimId(int set, const char* name)
{
    int id = anm_FindAnim(set, name);
    return id < 0 ? HERO_NO_ANIM : (u16)id;
}

// A missing animation stays -1 in the sprite's state, which the sprite drawer reports.
static i8 AnimIndex(u16 id) { return id == HERO_NO_ANIM ? (i8)-1 : (i8)id; }

static void ResolveProtections()
{
    for (ProtectionEntry& row : gProtectionTable) {
        AttackRule* rule = rul_FindAttack(row.attackName);
        // The pointer leads into the rule itself, so it follows later changes to the rule's bytes
        // and is valid just as long as the rule stays in place.
        row.resistance = rule ? reinterpret_cast<const u8*>(rule) + 24 : nullptr;
    }
}

static void ResolveAnims(int legsSet, int bodySet, int headSet)
{
    for (HeroStateEntry& row : gHeroStates) {
        // In insect form the legs keep walking and the body keeps standing in all states; the head
        // still follows its row.
        row.legsId = AnimId(legsSet, gHeroInsectForm ? "WALK" : row.legsAnim);
        row.bodyId = AnimId(bodySet, gHeroInsectForm ? "STAND" : row.bodyAnim);
        row.headId = AnimId(headSet, row.headAnim);
    }
    for (int v = 0; v < 3; v++) gHeroAttackAnims[v] = AnimId(bodySet, kAttackAnimNames[v]);
}

static void SetAnim(GameObject* o, int set, u16 id)
{
    // Set and animation numbers are stored in signed bytes, so they must stay below 128 to remain
    // distinct from the -1 of a missing one.
    o->visual.sprite.anim.set = (i8)set;
    o->visual.sprite.anim.anim = AnimIndex(id);
}

static GameObject* CreateLegs(int set)
{
    GameObject* o = obj_Create(okd_SPRITE);
    if (!o) return nullptr;
    o->range = 0;
    o->yaw = 2048;
    o->state = hst_STAND;
    // The id comes from row 0, so ResolveAnims must have run for this map.
    SetAnim(o, set, gHeroStates[0].legsId);
    o->flagsA |= LEGS_FLAGS_A;
    o->flagsB |= LEGS_FLAGS_B;
    o->typeMask |= otm_HERO;
    o->gravity = 1024;
    // Cheat mode 2 takes the hero out of the terrain handling; other modes set the flag
    // explicitly.
    if (gCheatMode == 2)
        o->flagsA &= ~ofa_TERRAIN;
    else
        o->flagsA |= ofa_TERRAIN;
    o->behave = hero_Behave;
    o->contactMask = HERO_COLLISION_MASK;
    o->radius = 1024;
    o->height = 3072;
    // The live hit points sit in the object from here on, seeded from the value kept in the save
    // game.
    o->hitPoints = (u16)gHeroStats->hitPoints;
    return o;
}

static void CreateLight(GameObject* legs)
{
    gHeroControl.lightIntensity = 0;
    Light* light = lgt_Create(legs->pos, 0, 256, 6400, 0);
    // Without a light the flag ofa_LIGHT stays unset, and the hero is usable all the same.
    if (!light) return;
    lgt_SetFlicker(light, 256, -1024);
    lgt_SetColor(light, 255, 255, 208, 208, 255, 208);
    legs->light = light;
    legs->flagsA |= ofa_LIGHT;
}

static GameObject* CreatePart(GameObject* parent, int set, u16 id)
{
    GameObject* o = obj_Create(okd_SPRITE);
    if (!o) return nullptr;
    // Current and previous position start equal, so the part shows no movement before its first
    // update.
    for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = parent->pos[k];
    o->range = 0;
    SetAnim(o, set, id);
    // An attached part follows its parent, so it gives up its own gravity, ground, contact, shadow
    // and terrain handling.
    o->flagsA &= ~PART_CLEARED_A;
    o->flagsB |= PART_FLAGS_B;
    o->parent = parent;
    return o;
}

// Shared by hero_Create and hero_ResetActionState, so a new map and a reset action start from the
// same control values.
static void ResetControls()
{
    HeroControl& c = gHeroControl;
    c.attackHold = 1;
    gHeroAttackCharge = 0;
    c.holdCounter = 0;
    c.manaDrainTimer = 0;
    c.jumpBuffer = 0;
    c.attackRecharge = 0;
    c.riding = 0;
    c.spellCooldown = 0;
}

// Must run after the legs exist: hero_SnapCamera returns at once without them and would leave the
// follower unplaced.
static void SetUpSpring()
{
    CamFollower& f = gHeroControl.cameraSpring;
    f.divisor[0] = 5, f.divisor[1] = 10, f.divisor[2] = 5;
    f.accelDivisor[0] = f.accelDivisor[1] = f.accelDivisor[2] = 0;
    f.samplePeriod = 1;
    hero_SnapCamera();
}

void hero_Create()
{
    ResolveProtections();
    gHeroInsectForm = (gRegionNumber == 4 && gMapNumber == 10) ? 1 : 0;
    gHeroControl.lightIntensity = 0;

    int legsSet = anm_FindSet(gHeroInsectForm ? "ODRICKBUG" : "LEGS");
    int bodySet = anm_FindSet("BODY");
    int headSet = anm_FindSet("HEAD");
    ResolveAnims(legsSet, bodySet, headSet);

    // Cleared first, so a failed creation leaves null here and not the parts of an earlier map.
    gHeroBody = gHeroHead = nullptr;
    gHeroObject = CreateLegs(legsSet);
    // Without legs the cape, spring, controls and sounds keep their previous values.
    if (!gHeroObject) return;
    CreateLight(gHeroObject);
    gHeroBody = CreatePart(gHeroObject, bodySet, gHeroStates[0].bodyId);
    // The head needs the body as its parent, so without a body there is no head either.
    if (gHeroBody) gHeroHead = CreatePart(gHeroBody, headSet, gHeroStates[0].headId);
    if (gHeroHead) {
        gHeroHead->flagsA |= HEAD_LIGHT_MODE;
        gHeroHead->colour[0] = gHeroHead->colour[1] = gHeroHead->colour[2] = 128;
        gHeroHead->blend = 1;
    }

    gCapeModelSet = ren_FindAnimSet("ODRICKCAPE");
    gCapeAnim = ren_FindAnim(gCapeModelSet, "CAPE");
    gCapeSprite = anm_FindSprite("ODRICK_CAPE");
    gCapeLift = CAPE_LIFT_START;
    SetUpSpring();

    HeroControl& c = gHeroControl;
    // Cleared because the grabbed object belongs to the previous map.
    c.grabbed = nullptr;
    c.stepPending = 0;
    ResetControls();
    gHeroDustSprite = anm_FindSprite("PARTICLE_BLOB");
    gHeroSparkleSprite = anm_FindSprite("DUSTSTAR_YELLOW");
    gHeroPainSounds[0] = (i16)snd_FindSound("HIT");
    gHeroPainSounds[1] = (i16)snd_FindSound("HIT2");
}

void hero_ResetActionState()
{
    HeroControl& c = gHeroControl;
    // No state has this value, so the next hero_SyncParts sees a change and loads the timer even
    // when the state is the same as before.
    c.lastState = -1;
    c.stateTimer = 0;
    c.actionBuffer = 0;
    c.grabDirection = 0;
    ResetControls();
}

void hero_ResetCamera(int heading)
{
    gHeroCameraHeading = heading;
    gHeroCameraTurn = 0;
    gHeroControl.cameraDistance = gScreenWidth == 640 ? 416 : 256;
    // The insect form hides the HUD, locks a set of controls and forbids saving. The other branch
    // releases the controls but leaves the HUD and the saving permission to others.
    if (gHeroInsectForm) {
        gHudVisible = 0;
        app_LockControls(0x40);
        app_SetSaveAllowed(0);
    } else {
        app_UnlockControls(0xFFFFFFFF);
    }
    hero_SnapCamera();
    gMouseTurn = 0;
}

void hero_SnapCamera()
{
    HeroControl& c = gHeroControl;
    if (!gHeroObject) return;
    // A coordinate of 1000 becomes 256000. The product is 32 bits wide, so coordinates must stay
    // within about 8 million either way.
    for (int k = 0; k < 3; k++) c.springTarget[k] = gHeroObject->pos[k] * (1 << SPRING_SHIFT);
    cam_ResetFollower(&c.cameraSpring, c.springTarget, nullptr);
}

void hero_RecentreCamera() { hero_SnapCamera(); }

// --- keeping the parts in step --------------------------------------------------------------

static void SetWalking(GameObject* o, bool hold)
{
    if (!o) return;
    // Clearing the flag freezes the part's animation on its current frame.
    if (hold)
        o->flagsA &= ~ofa_WALKING;
    else
        o->flagsA |= ofa_WALKING;
}

static const HeroStateEntry& CurrentRow(const GameObject* hero)
{
    // A state written from outside the table is taken as standing.
    return gHeroStates[hero->state < HERO_STATES ? hero->state : hst_STAND];
}

// The caller must have checked that the body exists.
static void SyncBody(const HeroStateEntry& row, int state)
{
    SpriteAnimState& a = gHeroBody->visual.sprite.anim;
    u16 attack = gHeroAttackAnims[0];
    // The match is on the id and not on the state, so jump, fall and charge attacks take the
    // variant too. The first test keeps a missing ATTACK from matching other rows whose animation
    // is also missing.
    if (attack != HERO_NO_ANIM && row.bodyId == attack) {
        int variant = gHeroControl.attackVariant;
        // A variant outside 0..2 plays variant 0.
        a.anim = AnimIndex(gHeroAttackAnims[variant >= 0 && variant < 3 ? variant : 0]);
        a.speed = 32;
        return;
    }
    // A hero who is carried along while walking shows the standing pose; the legs get the same
    // exception in hero_SyncParts.
    u16 id = (gHeroControl.riding && state == hst_WALK) ? gHeroStates[hst_STAND].bodyId : row.bodyId;
    a.anim = AnimIndex(id);
    a.speed = state == hst_HOLD ? 90 : 16;
}

void hero_SyncParts()
{
    GameObject* hero = gHeroObject;
    if (!hero) return;
    const HeroStateEntry& row = CurrentRow(hero);
    int state = hero->state < HERO_STATES ? hero->state : hst_STAND;
    SetWalking(hero, row.flags & hsf_HOLDLEGS);
    SetWalking(gHeroBody, row.flags & hsf_HOLDBODY);
    SetWalking(gHeroHead, row.flags & hsf_HOLDHEAD);

    if (gHeroBody) SyncBody(row, state);
    u16 legs = (gHeroControl.riding && state == hst_WALK) ? gHeroStates[hst_STAND].legsId : row.legsId;
    hero->visual.sprite.anim.anim = AnimIndex(legs);
    if (gHeroHead) {
        gHeroHead->visual.sprite.anim.anim = AnimIndex(row.headId);
        i16 tint = gHeroStats->poisonTint;
        // The full tint of 4096 lowers red and blue from 128 to 96 and leaves green, which turns
        // the head greenish. A semi-transparent head keeps its colours.
        if (tint != 0 && !(gHeroHead->flagsA & ofa_SEMI)) {
            u8 c = (u8)(128 - tint / 128);
            gHeroHead->colour[0] = gHeroHead->colour[2] = c;
        }
    }
    // The timer is loaded on a change of state, so setting the same state again does not restart
    // its duration.
    if (hero->state != gHeroControl.lastState) {
        gHeroControl.lastState = hero->state;
        gHeroControl.stateTimer = (i32)row.duration;
    }
}
