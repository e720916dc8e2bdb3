// regions/forest/toad.cpp — the toad in its lair: it leaps between two arenas, turns to the hero and
// blows wind and leaves, lashes its tongue, spits and drops jellyfish and spits poison slime. Its
// tongue is its weak spot while the bees of the basket swarm; its corpse stays for the end.
#include <cstring>
#include <initializer_list>

#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/forest/forest.h"
#include "render/anim.h"
#include "render/digits.h"
#include "render/model.h"
#include "render/modeldraw.h"
#include "render/vfx.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "ui/questlog.h"
#include "ui/quickslot.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/motion.h"
#include "world/timer.h"
#include "world/verbs.h"

// Runs a boss fight as a state machine stepped once per call of frs_UpdateToad, with gToadFight as
// the state its functions share. Map parts and the toad are built through sBosses in either order
// and kept as serial-checked handles. Phase 0 takes the toad off the ground and waits; phase 1
// brings it down, turns it to a target and sets an attack code, which Attack passes to one handler
// until that handler clears it. Small callbacks for the basket, slime and tongue boxes report back
// through the same state, and death hands over to the corpse.
ToadFight gToadFight;

// Serves two purposes: the offset on each axis from an arena's centre where a leap in starts, and
// the farthest flat distance at which the wind pushes the hero.
constexpr i32 ARENA_REACH = 30720;
constexpr i32 IDLE_TICKS = 1440;
constexpr i32 BAR_DELAY_TICKS = 1440;
constexpr i32 LEAP_HEIGHT = 20480;
constexpr i32 MOUTH_AHEAD = 2662, MOUTH_UP = 3276;
constexpr i32 TONGUE_UP = 6758;
// Tongue lengths are y scales where 256 stands for 3563 world units, so the maximum of 1536
// reaches 6 * 3563 = 21378 units and the minimum of 128 reaches 1781.
constexpr i32 TONGUE_MAX = 1536, TONGUE_MIN = 128;
constexpr u32 HELD_FLAGS_C = 0x1e000000;
constexpr u32 LEAPING_FLAGS_A = ofa_GROUND | ofa_GRAVITY;   // 0x401
constexpr u16 MARKED_VERTEX = 0x10;
constexpr int BAR_HIDE_MS = 2500;
constexpr u32 PROJECTILE_CONTACT = 0x1000;   // what the hero shoots or swings
constexpr u32 ofb_THROWN = 0x8;              // a thrown leaf
constexpr u32 DROP_FLAGS_A = ofa_SEMI | 0x40;
constexpr u16 DEATH_EXPERIENCE_TICKS = 2400;
// Centres as x, z, indexed by f.arena. The code here sets that to 1 or 2, so row 0 is just a
// filler that keeps the index direct.
static constexpr i32 kArenas[3][2] = { { 0, 0 }, { 53248, 47104 }, { 51200, 73728 } };

enum { A_STAND, A_WALK, A_JUMP, A_WINK, A_QUACK, A_ATTACK, A_DIE, TOAD_ANIMS };
static const char* const kToadAnims[TOAD_ANIMS] = { "KROETE_STAND", "KROETE_WALKA",   "KROETE_JUMP", "KROETE_WINK",
                                                    "KROETE_QUACK", "KROETE_ATTACKA", "KROETE_DIE" };
// Indices into the toad's animation set, in the order of the enum, looked up when the toad is
// created. SetAnim and Playing depend on that having happened.
static i8 sAnims[TOAD_ANIMS];

// --- the boss table --------------------------------------------------------------------------

static CreatureType Part(const char* key, CreatureCreateHook create, void (*behave)(GameObject*))
{
    CreatureType r = rgn_CreatureRow(key, nullptr, 0, 1, create, behave, nullptr);
    r.prepare = nullptr;
    return r;
}

// clang-format off
static CreatureType sBosses[] = {
    Part("F_ASQKROETE", frs_CreateToad, frs_UpdateToad),
    Part("F_KROETEKNUBBEL", frs_CreateToadKnob, nullptr),
    Part("F_KROETEZUNGE", frs_CreateTongue, nullptr),
    Part("F_KROETEZUNGED", frs_CreateDeadTongue, nullptr),
    Part("F_SCHLEIM", frs_CreateSlime, nullptr),
    rgn_CreatureEndRow(),
};
// clang-format on

CreatureType* frs_GetBossTable() { return sBosses; }

GameObject* frs_CreateBoss(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sBosses, key, pos, animName);
}

// Returns a writable row, since the create functions store the creature rule in it. The search
// ends at the row with a null key and gives null for an unknown name.
static CreatureType* BossRow(const char* key)
{
    for (CreatureType* r = sBosses; r->key; r++)
        if (std::strcmp(r->key, key) == 0) return r;
    return nullptr;
}

// --- held objects: a pointer that a later occupant of the record does not answer to ---------------

static void Hold(ToadHeld& h, GameObject* o)
{
    h.obj = o;
    // The serial is what tells this object from a later one in the same record: a handle taken at
    // serial 7 no longer matches once the record carries serial 8.
    h.serial = o ? o->serial : 0;
}

// Each use of a held object goes through here, and the result may be null on any frame, so callers
// test it and don't keep the pointer from one frame to the next.
GameObject* frs_ToadHeld(const ToadHeld& h)
{
    GameObject* o = h.obj;
    return o && o->kind != 0 && o->serial == h.serial ? o : nullptr;
}

// Marks the object for removal instead of freeing it, and empties the handle at once so that no
// later step of the same frame finds the object again. An empty or stale handle is harmless.
static void Drop(ToadHeld& h)
{
    if (GameObject* o = frs_ToadHeld(h)) o->flagsA |= ofa_REMOVED;
    h = {};
}

// A fight whose toad is gone (another map load took its record) is forgotten, but for the parts this
// load has placed so far.
static void KeepLiveParts()
{
    ToadFight& f = gToadFight;
    // The copy must come before the reset, which wipes all the handles; those of parts still alive
    // are then put back from it.
    ToadFight keep = f;
    f = ToadFight{};
    for (ToadHeld* h : { &keep.knob, &keep.tongue, &keep.deadTongue, &keep.slime })
        if (!frs_ToadHeld(*h)) *h = {};
    f.knob = keep.knob, f.tongue = keep.tongue, f.deadTongue = keep.deadTongue, f.slime = keep.slime;
}

static void Play(const char* sound, const GameObject* at, SoundChannel** slot, int pitch = 4096)
{
    // A null slot starts the sound and forgets it. With a slot, callers can test it before
    // starting another sound, or stop the loop through it later.
    frs_PlayAt(sound, pitch, at->pos, slot);
}

static void SetAnim(GameObject* o, int anim, int speed)
{
    // Sets only the request. playingAnim is left alone, which is why LeapAway and frs_ToadWink
    // look at that field as well before they trust the keyframe.
    o->visual.animated.requestedAnim = sAnims[anim];
    o->visual.animated.animSpeed = i16(speed);
}

static bool Playing(const GameObject* o, int anim)
{
    // Compares the request, not what is on screen. The test for a negative index keeps an
    // animation that wasn't found from matching another one that wasn't found.
    return sAnims[anim] >= 0 && o->visual.animated.requestedAnim == sAnims[anim];
}

static void OnTerrain(GameObject* o, i32 x, i32 z, i32 lift)
{
    // prevPos is set along with pos so that the jump leaves no difference between the two that
    // could pass for movement. The ground height includes the lift, so a lifted object counts as
    // standing where it was put.
    const i32 y = obj_GetTerrainHeight(x, z, 0) + lift;
    o->pos[0] = o->prevPos[0] = x;
    o->pos[1] = o->prevPos[1] = y;
    o->pos[2] = o->prevPos[2] = z;
    o->ground = y;
}

static void AtHome(GameObject* o, i32 lift = 0)
{
    // Goes to the middle of the home cell, not to the exact spot of creation: cell 26 gives 26 *
    // 2048 + 1024 = 54272.
    const u8* home = o->area.creature.homeCell;
    OnTerrain(o, home[0] * 2048 + 1024, home[1] * 2048 + 1024, lift);
}

// Angles run 4096 to the turn and sines are scaled by 4096. Heading 0 leads towards negative z and
// 1024 towards positive x; the height is copied from the object unchanged.
static void Ahead(const GameObject* o, int heading, i32 d, i32 out[3])
{
    out[0] = o->pos[0] + d * ang_Sin(heading) / 4096;
    out[1] = o->pos[1];
    out[2] = o->pos[2] - d * ang_Cos(heading) / 4096;
}

// --- the parts ----------------------------------------------------------------------------------

struct PartLook {
    u8 kind;
    const char* look;   // set (kind 6) or rigid model (kind 4)
    const char* anim;
    i16 speed;
    const char* attack;   // null: none
    const char* rule;
    u16 radius, height;
};

// Shared builder of the four map parts. It returns null when the row, the position or a free
// object is lacking, and fills the slot only once the part is complete. Callers then adjust the
// flags that differ for their part.
static GameObject* CreatePart(const char* rowKey, const i32 pos[3], const PartLook& look, ToadHeld& slot)
{
    CreatureType* row = BossRow(rowKey);
    if (!row || !pos) return nullptr;
    // With no live toad, what is left in the fight state is stale and gets cleared, but for parts
    // already placed. With a live toad the reset must not run, or a part created late would wipe
    // the fight in progress.
    if (!frs_ToadHeld(gToadFight.toad)) KeepLiveParts();
    GameObject* o = obj_Create(look.kind);
    if (!o) return nullptr;
    // Fields of the creature area that aren't set below start at zero.
    std::memset(&o->area.creature, 0, sizeof o->area.creature);
    o->area.creature.creatureType = row;
    row->rule = rul_FindCreature(look.rule);
    o->flagsB |= ofb_IMMOVABLE | ofb_MODELSHADOW;
    // Parts don't fall by themselves: the toad's code places them. The slime turns gravity back on
    // after this.
    o->flagsA &= ~ofa_GRAVITY;
    o->gravity = 1024;
    o->bloodColour = 1;
    o->radius = look.radius;
    o->height = look.height;
    o->attack = look.attack ? rul_FindAttack(look.attack) : nullptr;
    OnTerrain(o, pos[0], pos[2], 0);
    // Cells are 2048 units wide, so x = 54272 is stored as 26. AtHome uses this to park the part
    // between attacks.
    o->area.creature.homeCell[0] = u8(pos[0] / 2048);
    o->area.creature.homeCell[1] = u8(pos[2] / 2048);
    o->flagsC |= HELD_FLAGS_C;
    o->range = 0;   // the fight's objects act wherever the hero stands in the lair
    if (look.kind == okd_ANIMATED) {
        const int set = ren_FindAnimSet(look.look);
        o->visual.animated.model = i8(set);
        o->visual.animated.requestedAnim = i8(ren_FindAnim(set, look.anim));
        o->visual.animated.animSpeed = look.speed;
    } else {
        o->visual.rigid.model = i16(ren_FindModel(look.look));
    }
    Hold(slot, o);
    return o;
}

// The knob is the end of the tongue. Tongue sets it at the tip during a lash and ParkParts sends
// it home otherwise, so it needs no behaviour or gravity of its own.
GameObject* frs_CreateToadKnob(int, const i32 pos[3], const char*, int, const char*)
{
    static const PartLook k = { okd_RIGID, "KROETEKNUBBEL", nullptr, 0, "W_EB_KNUBBEL", "F_EB_KNUBBEL", 1024, 5120 };
    GameObject* o = CreatePart("F_KROETEKNUBBEL", pos, k, gToadFight.knob);
    if (!o) return nullptr;
    o->typeMask |= otm_HARMFUL;
    o->gravity = 0;
    return o;
}

// The tongue is one model stretched along y: Tongue writes the current length into scale[1] and
// sets the root at the toad's mouth height.
GameObject* frs_CreateTongue(int, const i32 pos[3], const char*, int, const char*)
{
    static const PartLook k = { okd_ANIMATED, "ZUNGE", "ZUNGE_SLASH", 32, "W_EB_ZUNGE", "F_EB_ZUNGE", 1024, 1024 };
    GameObject* o = CreatePart("F_KROETEZUNGE", pos, k, gToadFight.tongue);
    if (o) o->typeMask |= otm_CREATURE;
    return o;
}

// Has no attack and takes no part in the fight. It waits at home until frs_ToadDeath lays it at
// the corpse and gives it its hook.
GameObject* frs_CreateDeadTongue(int, const i32 pos[3], const char*, int, const char*)
{
    static const PartLook k = { okd_ANIMATED, "ZUNGE2", "ZUNGE2_DIE", 16, nullptr, "F_EB_ZUNGE", 1638, 2048 };
    return CreatePart("F_KROETEZUNGE", pos, k, gToadFight.deadTongue);
}

GameObject* frs_CreateSlime(int, const i32 pos[3], const char*, int, const char*)
{
    static const PartLook k = { okd_ANIMATED, "SCHLEIM", "SCHLEIM", 8, "W_EB_SCHLEIM", "F_EB_SCHLEIM", 1024, 1024 };
    GameObject* o = CreatePart("F_SCHLEIM", pos, k, gToadFight.slime);
    if (!o) return nullptr;
    // Takes back the model shadow that CreatePart gave it.
    o->flagsB = (o->flagsB & ~ofb_MODELSHADOW) | ofb_IMMOVABLE;
    o->flagsA |= ofa_CUTSCENE | ofa_SOFTLAND | ofa_GRAVITY;   // it falls
    o->typeMask |= otm_HARMFUL;
    // Raised after OnTerrain, so ground keeps the terrain height and the slime has 2048 units to
    // fall.
    o->pos[1] = o->prevPos[1] = o->pos[1] + 2048;
    o->behave = frs_UpdateSlime;
    return o;
}

// --- the toad -------------------------------------------------------------------------------------

// A held jellyfish: no behaviour of its own, untouchable, carried on its vertex.
static GameObject* HeldJelly(const GameObject* toad)
{
    GameObject* j = crt_CreateUntracked("F_JELLYFISH", toad->pos, "WALK");
    if (!j) return nullptr;
    j->flagsC |= HELD_FLAGS_C;
    j->range = 0;
    // Without a behaviour its position comes from CarryJellies, which puts it back on its vertex
    // as the toad is updated.
    j->behave = nullptr;
    j->typeMask = 0;
    j->flagsA &= ~ofa_SHADOW;
    return j;
}

// Builds the toad and starts a fresh fight. The checks that can fail on missing data come before
// any shared state is touched. After that the order matters: the reset precedes the new settings,
// and the animation indices are looked up before the first SetAnim.
GameObject* frs_CreateToad(int, const i32 pos[3], const char*, int, const char*)
{
    CreatureType* row = BossRow("F_ASQKROETE");
    if (!row || !pos) return nullptr;
    // Without its rule there are no dice for its hit points: no toad.
    CreatureRule* rule = rul_FindCreature("F_EB_POISONER");
    if (!rule) return nullptr;
    ToadFight& f = gToadFight;
    KeepLiveParts();   // the parts of the map stay; everything else of the fight starts afresh
    f.idle = IDLE_TICKS;
    // Wanted arena and current arena start out equal, so PhaseClock doesn't send the toad off as
    // soon as it first lands.
    gForestToadArena = 1;
    f.arena = 1;
    // Starts as if an animation had just ended, so that the first wind or poison attack needn't
    // wait for one.
    f.animEnded = 1;
    GameObject* t = obj_Create(okd_ANIMATED);
    if (!t) return nullptr;
    std::memset(&t->area.creature, 0, sizeof t->area.creature);
    t->area.creature.creatureType = row;
    row->rule = rule;
    t->typeMask = otm_KNOCKALL | otm_CREATURE;
    t->flagsA |= ofa_GRAVITY;
    t->flagsB |= ofb_DRAWHOOK | ofb_IMMOVABLE | ofb_MODELSHADOW;
    OnTerrain(t, pos[0], pos[2], 0);
    t->area.creature.homeCell[0] = u8(pos[0] / 2048);
    t->area.creature.homeCell[1] = u8(pos[2] / 2048);
    t->radius = 4096;
    t->height = 2048;
    t->range = 0;
    t->gravity = 1024;
    t->bloodColour = 1;
    t->behave = frs_UpdateToad;
    t->onDeath = frs_ToadDeath;
    t->onRemove = frs_ToadRemoved;
    t->visual.animated.onAnimEnd = frs_ToadAnimEnd;
    t->hitPoints = u16(obj_RollDice(rule->hitDice, 0));
    // Three copies with separate uses: maxHp scales the enemy bar, lastHp triggers the hit sound,
    // and snapshot is what SeeHits compares to notice a hit.
    f.maxHp = f.lastHp = f.snapshot = t->hitPoints;
    const int set = ren_FindAnimSet("KROETE");
    t->visual.animated.model = i8(set);
    for (int i = 0; i < TOAD_ANIMS; i++) sAnims[i] = i8(ren_FindAnim(set, kToadAnims[i]));
    SetAnim(t, A_STAND, 12);
    Hold(f.toad, t);
    rgn_FindMarkedVertices(&f.capture, set, MARKED_VERTEX, TOAD_JELLIES, 2048);
    for (ToadHeld& j : f.jellies) Hold(j, HeldJelly(t));
    // The capture lives in the global fight state, so the registered pointer outlasts this call.
    // frs_ToadDeath unregisters it together with the draw hook.
    rgn_SetVertexCapture(&f.capture);
    ren_SetDrawHook(frs_CaptureVertexPoints);
    t->attack = rul_FindAttack("W_EB_MELEE");
    // Saving stays off for the length of the fight; frs_ToadRemoved turns it on again.
    app_SetSaveAllowed(0);
    return t;
}

// Only records the wanted arena. PhaseClock notices the difference while the toad is on the ground
// and no bees swarm, and LeapAway then takes 2 as the second arena and anything else as the first.
void frs_SetQuackZone(u8 value) { gForestToadArena = value; }

// A latch: it stays set until an attack consumes it. The wind and the poison count these ends in
// f.sub to time their warning animations.
void frs_ToadAnimEnd(GameObject*) { gToadFight.animEnded = 1; }

// A point of the capture for jellyfish i: its vertex when the model marks one, else the toad's middle.
static const i32* JellyPoint(const GameObject* toad, int i)
{
    const ToadFight& f = gToadFight;
    return i < f.capture.count ? f.capture.points[i] : toad->pos;
}

// A live jellyfish leaps from vertex i; the held one there shrinks to nothing and regrows.
static GameObject* LeapJelly(GameObject* toad, int i, i16 rise, i16 speed, int heading)
{
    GameObject* j = crt_CreateUntracked("F_JELLYFISH", JellyPoint(toad, i), "WALK");
    if (!j) return nullptr;
    j->flagsA = (j->flagsA & ~ofa_TERRAIN) | LEAPING_FLAGS_A;
    // A negative fall speed moves upwards, so callers pass values such as -4096 for a leap.
    j->fallSpeed = rise;
    j->gravity = 1024;
    j->speed = speed;
    j->yaw = u16(heading & 4095);
    j->area.creature.thinkTimer = 240;
    // CarryJellies lets the held one grow back from 0, which hides that the jellyfish that leapt
    // is a separate object.
    if (GameObject* held = frs_ToadHeld(gToadFight.jellies[i])) held->scale[0] = held->scale[1] = held->scale[2] = 0;
    return j;
}

// The mask gives an even choice only while TOAD_JELLIES is a power of two.
static int RandomJelly() { return mth_Rand() & (TOAD_JELLIES - 1); }

// The basket found and made ready: its behaviour, its size and its two bee swarms, hidden.
static bool SetUpBasket()
{
    // Called each frame, and cheap once the basket has its behaviour. False means a bee couldn't
    // be created and makes frs_UpdateToad skip the rest of that frame; a missing basket is no
    // failure, so the fight goes on without it.
    ToadFight& f = gToadFight;
    GameObject* b = frs_ToadHeld(f.basket);
    if (!b) {
        b = obj_FindByName("BEEBASKET", 0);
        if (!b) return true;
        Hold(f.basket, b);
    }
    // The count of releases matters once the basket has fallen and lost its behaviour: without it
    // the next frame would set the basket up again.
    if (b->behave == frs_UpdateBeeBasket || f.releases >= 3) return true;
    b->behave = frs_UpdateBeeBasket;
    b->range = 0;
    b->flagsA |= ofa_CONTACTS | ofa_GROUND;
    b->typeMask |= otm_AMBIENT;
    b->contactMask = PROJECTILE_CONTACT;
    b->radius = 1024;
    b->height = 3072;
    b->scale[0] = b->scale[1] = b->scale[2] = 296;
    // Remembers the resting place, as the basket is shaken around this point while the bees swarm.
    // Shaking from its current position would let it wander.
    for (int k = 0; k < 3; k++) f.swarm[k] = b->pos[k];
    const u16 model = ren_FindModel("BEES");
    for (ToadHeld& h : f.bees) {
        GameObject* bee = obj_Create(okd_RIGID);
        if (!bee) return false;
        bee->visual.rigid.model = i16(model);
        for (int k = 0; k < 3; k++) bee->pos[k] = bee->prevPos[k] = b->pos[k];
        bee->scale[0] = bee->scale[1] = bee->scale[2] = 296;
        bee->yaw = u16(mth_Rand() & 4095);
        bee->pitch = u16(mth_Rand() & 4095);
        bee->flagsB |= ofb_TWOSIDED;
        bee->flagsA |= ofa_NODRAW;
        Hold(h, bee);
    }
    return true;
}

static void Die(GameObject* t)
{
    // Both the type mask and flagsB are replaced outright, which also ends the toad's draw hook
    // flag. onDeath comes last because it sets flags and an animation of its own on top of these.
    t->typeMask = 0;
    t->flagsB = ofb_IMMOVABLE;
    t->flagsA = (t->flagsA & ~(ofa_CONTACTS | ofa_TERRAIN)) | ofa_WALKING | ofa_DEAD;
    if (t->onDeath) t->onDeath(t);
}

// The leap-away rule: a hit seen on the ground while no bees swarm. False when the toad is dead.
static bool SeeHits(GameObject* t)
{
    ToadFight& f = gToadFight;
    // The snapshot is left alone while the toad is in the air or the bees swarm, so damage taken
    // then isn't lost but noticed on the first frame that allows it. A toad brought to 0 by the
    // tongue boxes therefore dies after the bees are gone.
    if (t->hitPoints != f.snapshot && f.onGround && !f.beesActive) {
        if (t->hitPoints == 0) Die(t);
        f.snapshot = t->hitPoints;
        // A hit sends the toad off only if it has finished turning and picked an attack since the
        // last time; one that lands while it is still turning just updates the snapshot. Setting
        // phase 0 doesn't cut an attack short, since LeapAway waits for f.code to be 0.
        if (f.attacking) {
            f.attacking = 0;
            f.phase = 0;
        }
    }
    return f.snapshot != 0;
}

static void PhaseClock()
{
    // Phase 0 means leave, or stay away; phase 1 means come down and fight. The wait counts only
    // while the toad is off the ground, and the clock is refilled for the next absence as it runs
    // out.
    ToadFight& f = gToadFight;
    if (gForestToadArena != f.arena && !f.beesActive && f.onGround) {
        f.phase = 0;
    } else if (!f.onGround && f.phase == 0) {
        f.idle -= frm_Ticks();
        if (f.idle < 1) f.idle = IDLE_TICKS, f.phase = 1;
    }
}

static void CarryJellies(const GameObject* t)
{
    ToadFight& f = gToadFight;
    for (int i = 0; i < TOAD_JELLIES; i++) {
        GameObject* j = frs_ToadHeld(f.jellies[i]);
        if (!j) continue;
        const i32* p = JellyPoint(t, i);
        for (int k = 0; k < 3; k++) j->pos[k] = j->prevPos[k] = p[k];
        // A full-grown jellyfish needs no more than its position. Those still growing also take
        // over the toad's heading.
        if (j->scale[0] >= 256) continue;
        // Growth follows the frame step: a step of 4096 adds 8, so going from 0 to 256 takes 32
        // such frames. The division drops the rest, and a step below 512 adds nothing.
        const i32 s = j->scale[0] + gFrameStep / 512;
        j->scale[0] = j->scale[1] = j->scale[2] = u16(s > 256 ? 256 : s);
        j->yaw = t->yaw;
    }
}

static void LeapIn(GameObject* t)
{
    ToadFight& f = gToadFight;
    // The set-up runs once per leap; later frames only watch for the fall and the landing.
    if (!f.jumpStarted) {
        f.jumpStarted = 1;
        const i32* c = kArenas[f.arena];
        // Picks one of four corners around the arena. For arena 1 at 53248, 47104 one of them is
        // 83968, 16384.
        const i32 x = c[0] + (mth_Rand() & 1 ? ARENA_REACH : -ARENA_REACH);
        const i32 z = c[1] + (mth_Rand() & 1 ? ARENA_REACH : -ARENA_REACH);
        OnTerrain(t, x, z, 0);
        // Borrows the toad's own height, so the heading is taken between two points on one level.
        const i32 centre[3] = { c[0], t->pos[1], c[1] };
        t->yaw = u16(ai_GetHeading(t->pos, centre) & 4095);
        t->fallSpeed = -30720;
        t->speed = 716;
        t->flagsB |= ofb_MODELSHADOW;
        t->visual.animated.animSpeed = 8;
        Play("POISENER_JUMP1", t, nullptr, 3072);
    }
    if (t->fallSpeed > 0) SetAnim(t, A_JUMP, 16);
    // Both tests are needed: fall speed also passes through 0 at the top of the leap, where the
    // toad is well above the ground.
    if (t->fallSpeed == 0 && t->pos[1] <= t->ground) {
        t->speed = 0;
        f.onGround = 1;
        f.jumpStarted = 0;
        cam_Shake(0, mth_Rand() & 78, 60);
        Play("POISENER_JUMP", t, nullptr, 3072);
    }
}

static void LeapAway(GameObject* t)
{
    ToadFight& f = gToadFight;
    // Runs on each frame of phase 0, so a change of the wanted arena during the wait still decides
    // where the toad comes down.
    f.arena = gForestToadArena == 2 ? 2 : 1;
    ModelAnimState& m = t->visual.animated;
    if (f.onGround) {
        // Asks for a slow crouch at first and speeds up once the jump animation is really the one
        // playing.
        SetAnim(t, A_JUMP, m.playingAnim == sAnims[A_JUMP] ? 32 : 8);
        // Take-off waits for a fixed point of the crouch. The test for zero fall speed keeps the
        // push from being given again on the way up.
        if (m.playingAnim == sAnims[A_JUMP] && m.keyframe == 2 && m.phase > 1500 && t->fallSpeed == 0) {
            t->fallSpeed = -26624;
            t->speed = 1024;
            t->flagsB |= ofb_MODELSHADOW;
        }
        // From here the toad counts as gone. The held jellyfish are set to full size, so it
        // returns with a complete set.
        if (t->pos[1] > t->ground + LEAP_HEIGHT) {
            f.onGround = 0;
            for (ToadHeld& h : f.jellies)
                if (GameObject* j = frs_ToadHeld(h)) j->scale[0] = j->scale[1] = j->scale[2] = 256;
        }
        return;
    }
    // Repeated on each frame of the wait, which pins the toad to its home cell with no speed until
    // phase 1 calls LeapIn.
    AtHome(t);
    t->fallSpeed = 0;
    t->speed = 0;
    if (m.keyframe > 3) m.keyframe = 3;
}

// The attack from the hit points and the jellyfish alive last frame; 0 chooses again later.
int frs_ChooseToadAttack(int hitPoints, int jellies, int slimeOut)
{
    if (hitPoints > 1000) {
        if (jellies == 0) return 5;
        if (mth_Rand() & 1) return 2;
        return slimeOut ? -1 : 6;
    }
    int code;
    if (hitPoints > 400) {
        code = mth_Rand() & 3;
        if (code == 3 && jellies > 2) code = slimeOut ? 1 : 6;
        return code;
    }
    code = mth_Rand() % 7;
    if ((code == 3 && jellies > 2) || code == 6) code = slimeOut ? 1 : 6;
    return code;
}

static void Face(GameObject* t)
{
    ToadFight& f = gToadFight;
    const GameObject* basket = frs_ToadHeld(f.basket);
    // While the bees swarm the toad goes for the basket instead of the hero.
    const GameObject* target = f.beesActive && basket ? basket : gHeroObject;
    SetAnim(t, A_WALK, 16);
    t->flagsB &= ~ofb_MODELSHADOW;
    // Still turning, so no attack is chosen yet; the test is true until the toad faces its target.
    if (target && obj_TurnTowards(t, ai_GetHeading(t->pos, target->pos), 32)) return;
    f.attacking = 1;
    // This flag overrides the code chosen below: Attack runs the tongue whatever the code is, and
    // Tongue clears both at its end.
    if (f.beesActive) f.tongueAtBasket = 1;
    const int code = frs_ChooseToadAttack(t->hitPoints, gCreatureCountsLast[0], f.slimeActive);
    if (code > 0) f.code = u8(code);
}

static void ParkParts()
{
    ToadFight& f = gToadFight;
    if (GameObject* o = frs_ToadHeld(f.tongue)) AtHome(o);
    if (GameObject* o = frs_ToadHeld(f.knob)) AtHome(o);
}

static void PushHero(const GameObject* t)
{
    GameObject* h = gHeroObject;
    if (!h || h->blinkTimer) return;   // not while he reels from a hit
    if (obj_FlatDistance(h->pos, t->pos) > ARENA_REACH) return;
    // The wrapped difference lies on either side of zero, so the limit of 400 spans about 35
    // degrees to the left and to the right of the toad's heading.
    const int err = ai_WrapAngle(ai_GetHeading(t->pos, h->pos) - int(t->yaw));
    if (err > 400 || err < -400) return;
    // Scaled by frame time, so the push over a second doesn't depend on the frame rate. It goes
    // along the toad's heading, which also carries its random jitter.
    const i32 push = frm_Scale(150);
    h->pos[0] += push * ang_Sin(t->yaw) / 4096;
    h->pos[2] -= push * ang_Cos(t->yaw) / 4096;
}

static void Wind(GameObject* t)
{
    ToadFight& f = gToadFight;
    ModelAnimState& m = t->visual.animated;
    // Each animation end advances the attack by a step: the first asks for the quack as a warning,
    // the second for the attack pose and its 960 ticks.
    if (f.animEnded) {
        f.animEnded = 0;
        f.sub++;
        SetAnim(t, A_QUACK, 8);
        Play("POISENER_AIR", t, &f.general);
        if (f.sub >= 2) {
            SetAnim(t, A_ATTACK, 8);
            f.savedHeading = t->yaw;
            f.snapshot = t->hitPoints;
            f.attackTimer = 960;
        }
    }
    if (!Playing(t, A_ATTACK) || m.keyframe <= 1) return;
    f.attackTimer -= frm_Ticks();
    if (f.attackTimer < 0) {
        if (f.wind) {
            frs_StopLoop(&f.wind);
            frs_StopLoop(&f.general);
        }
        f.code = f.sub = 0;
        return;
    }
    // The volume rises over the first 240 ticks and falls over the last 240, held between 0 and
    // 4096.
    if (f.attackTimer > 720) f.windVolume += frm_Scale(64);
    if (f.attackTimer < 240) f.windVolume -= frm_Scale(64);
    f.windVolume = f.windVolume < 0 ? 0 : f.windVolume > 4096 ? 4096 : f.windVolume;
    if (f.tongueSlot) snd_ModifyChannel(f.tongueSlot, 4096, f.windVolume * 127 / 4096, -1);
    // Holds the animation at this keyframe for as long as the wind blows; the timer, not the
    // animation, ends the attack.
    m.phase = 0;
    // The jitter of 0 to 63 is added to the saved heading, not to the last yaw, so it can't add up
    // to a turn.
    t->yaw = u16((f.savedHeading + (mth_Rand() & 63)) & 4095);
    i32 mouth[3];
    Ahead(t, t->yaw, MOUTH_AHEAD, mouth);
    mouth[1] += MOUTH_UP;
    if (GameObject* drop = fx_CreateBlood(mouth, t->yaw, 2000, 1000, 1, 17829904)) {
        drop->behave = nullptr;
        drop->life = u16(mth_Rand() & 63);
        drop->flagsA |= DROP_FLAGS_A;
    }
    if (!f.wind) Play("POISENER_WIND", t, &f.wind);
    f.leafTimer -= frm_Ticks();
    if (f.leafTimer < 0) {
        // Adding instead of assigning keeps the overshoot, so leaves come every 48 ticks on
        // average even when frames don't divide evenly into that.
        f.leafTimer += 48;
        // Each leaf is a thrown rock made over: new type, sprite, size and life, and a start some
        // cells in front of the toad.
        if (GameObject* leaf = crt_ThrowRock(t->pos, t->pos[1], f.savedHeading, mth_Rand() & 255)) {
            leaf->typeMask = otm_SPARE;
            leaf->flagsB |= ofb_THROWN;
            i32 at[3];
            Ahead(leaf, leaf->yaw, (2 + mth_RandBelow(4)) * 2048, at);
            leaf->pos[0] = leaf->prevPos[0] = at[0];
            leaf->pos[2] = leaf->prevPos[2] = at[2];
            const int set = anm_FindSet("LEAF");
            leaf->visual.sprite.anim.set = i8(set);
            leaf->visual.sprite.anim.anim = i8(anm_FindAnim(set, "BUCHE"));
            leaf->fallSpeed = -8192;
            leaf->scale[0] = leaf->scale[1] = leaf->scale[2] = 256;
            leaf->life = u16(256 + (mth_Rand() & 255));
        }
    }
    PushHero(t);
}

static void RemoveBoxes()
{
    for (ToadHeld& b : gToadFight.boxes) Drop(b);
}

static void StickAtBasket(const GameObject* tongue)
{
    ToadFight& f = gToadFight;
    // Phase 3 is the tongue held at the basket. The first call sets it, starts 960 ticks and lays
    // a row of sensors along the tongue; later calls count down and then let it withdraw.
    if (f.tonguePhase == 0) {
        f.attackTimer = 960;
        f.tonguePhase = 3;
        f.struckBasket = 1;
        const i32 length = f.tongueLength * 3563 / 256;
        for (int i = 0; i < TONGUE_BOXES; i++) {
            GameObject* b = obj_Create(okd_SENSOR);
            if (!b) break;
            i32 at[3];
            // Spaces the boxes evenly: box 0 sits at the root and the last one at the tip, which
            // needs at least two boxes.
            Ahead(tongue, tongue->yaw, length * i / (TONGUE_BOXES - 1), at);
            b->pos[0] = b->prevPos[0] = at[0];
            b->pos[1] = b->prevPos[1] = tongue->pos[1] - 1024;
            b->pos[2] = b->prevPos[2] = at[2];
            b->behave = frs_UpdateTongueHitBox;
            b->radius = b->height = 1024;
            b->flagsA |= ofa_CONTACTS;
            b->typeMask |= otm_HARMFUL;
            b->contactMask = PROJECTILE_CONTACT;
            // The boxes don't expire by themselves; RemoveBoxes takes them away when the hold ends
            // or the toad dies.
            b->life = LIFE_ENDLESS;
            Hold(f.boxes[i], b);
        }
        return;
    }
    f.attackTimer -= frm_Ticks();
    if (f.attackTimer < 0) {
        // Phase 1 also keeps the tongue from sticking again while its tip is still inside the
        // basket's cell.
        f.tonguePhase = 1;
        RemoveBoxes();
    }
}

static void Tongue(GameObject* t)
{
    ToadFight& f = gToadFight;
    GameObject* tongue = frs_ToadHeld(f.tongue);
    GameObject* knob = frs_ToadHeld(f.knob);
    // Tongue phases: 0 reaches out, 1 draws back, 3 holds at the basket, 2 is fully in. Phase 2
    // clears the attack's state and, if the basket was struck, ends the swarm, after which SeeHits
    // takes notice of damage again.
    if (f.tonguePhase == 2) {
        ParkParts();
        // Retracted, the tongue's length (its y scale) is 1; the next lash grows from there.
        f.tongueLength = 1;
        if (tongue) tongue->scale[1] = 1;
        f.tonguePhase = f.code = f.sub = 0;
        f.tongueAtBasket = 0;
        if (f.struckBasket) {
            f.struckBasket = 0;
            f.beesActive = 0;
            frs_StopLoop(&f.bee);
        }
        return;
    }
    if (!Playing(t, A_ATTACK)) {
        SetAnim(t, A_ATTACK, 16);
        f.animEnded = 0;
        return;
    }
    if (t->visual.animated.keyframe <= 2) return;
    // Freezes the toad in its open-mouthed keyframe while the length below does the moving.
    t->visual.animated.phase = 0;
    if (!f.tongueSlot && f.tongueLength < 512) Play("POISENER_TONGUE", t, &f.tongueSlot);
    i32 tip[3];
    Ahead(t, t->yaw, f.tongueLength * 3563 / 256, tip);
    if (tongue) {
        for (int k = 0; k < 3; k++) tongue->pos[k] = tongue->prevPos[k] = t->pos[k];
        tongue->pos[1] = tongue->prevPos[1] = t->pos[1] + TONGUE_UP;
        tongue->yaw = t->yaw;
        tongue->scale[1] = u16(f.tongueLength);
    }
    if (knob) {
        knob->pos[0] = knob->prevPos[0] = tip[0];
        knob->pos[1] = knob->prevPos[1] = t->pos[1] + TONGUE_UP;
        knob->pos[2] = knob->prevPos[2] = tip[2];
    }
    // The basket is found by a fixed cell, not by its object: x in column 27 (55296 / 2048) and z
    // in row 29. The tip's height plays no part.
    const bool atBasket = tip[0] >= 55296 && tip[0] < 57344 && tip[2] >= 59392 && tip[2] < 61440;
    if (atBasket && f.beesActive && f.tonguePhase != 1) {
        StickAtBasket(tongue ? tongue : t);
    } else if (f.tonguePhase == 0) {
        f.tongueLength += frm_Scale(96);
        if (f.tongueLength >= TONGUE_MAX) f.tongueLength = TONGUE_MAX, f.tonguePhase = 1;
    } else if (f.tonguePhase == 1) {
        f.tongueLength -= frm_Scale(128);
        if (f.tongueLength <= TONGUE_MIN) f.tonguePhase = 2;
    }
    // Frame-scaled steps can overshoot, and the length is written out as an unsigned scale, so it
    // is held between 1 and the maximum.
    f.tongueLength = f.tongueLength < 1 ? 1 : f.tongueLength > TONGUE_MAX ? TONGUE_MAX : f.tongueLength;
}

// Works in three steps kept in f.sub: fix a heading away from the hero, turn to it, then shiver
// for 24 ticks. The jellyfish leap at yaw + 2048, from the toad's back towards where the hero
// stood.
void frs_ToadJellyVolley(GameObject* t)
{
    ToadFight& f = gToadFight;
    SetAnim(t, A_WALK, 16);
    if (f.sub == 0) {   // away from the hero: half a turn from where it faced him
        f.savedHeading = u16((t->yaw + 2048) & 4095);
        f.sub = 1;
    }
    if (f.sub == 1) {
        if (obj_TurnTowards(t, f.savedHeading, 32)) return;
        f.sub = 2;
        f.attackTimer = 24;
    }
    f.attackTimer -= frm_Ticks();
    if (f.attackTimer > 0) {
        t->yaw = u16((f.savedHeading + (mth_Rand() & 31) - 16) & 4095);
        return;
    }
    t->yaw = f.savedHeading;
    // The two picks are independent and may fall on the same vertex.
    for (int n = 0; n < 2; n++)
        if (LeapJelly(t, RandomJelly(), -4096, 409, t->yaw + 2048)) Play("POISENER_JELLY", t, nullptr);
    f.code = f.sub = 0;
}

// The attack code stays at 4 until playingAnim has caught up with the request. Until then each
// frame rolls again, and a low roll drops the wink.
void frs_ToadWink(GameObject* t)
{
    ToadFight& f = gToadFight;
    if (Playing(t, A_WINK) && t->visual.animated.playingAnim == sAnims[A_WINK]) {
        f.code = 0;
        return;
    }
    if (mth_Rand() <= 20000) {
        f.code = 0;
        return;
    }
    SetAnim(t, A_WINK, 8);
}

void frs_ToadJellyDrop(GameObject* t)
{
    ToadFight& f = gToadFight;
    // The code is kept while waiting, so the toad does nothing else until more than 960 ticks have
    // passed since the last drop. frs_UpdateToad runs this timer and caps it at 1440.
    if (f.jellyDropTimer <= 960) return;
    LeapJelly(t, RandomJelly(), -8192, 819, t->yaw);
    f.code = 0;
    f.jellyDropTimer = 0;
}

void frs_ToadPoison(GameObject* t)
{
    ToadFight& f = gToadFight;
    // Counts three animation ends, winking meanwhile, before the spit pose starts with its 96
    // ticks.
    if (f.animEnded) {
        f.animEnded = 0;
        f.sub++;
        SetAnim(t, A_WINK, 8);
        if (f.sub >= 3) {
            f.savedHeading = t->yaw;
            SetAnim(t, A_ATTACK, 16);
            f.attackTimer = 96;
        }
    }
    if (!Playing(t, A_ATTACK) || t->visual.animated.keyframe <= 1) return;
    if (!f.tongueSlot) Play("POISENER_POISON", t, &f.tongueSlot);
    f.attackTimer -= frm_Ticks();
    if (f.attackTimer < 0) {
        f.code = f.sub = 0;
        return;
    }
    t->visual.animated.phase = 0;
    GameObject* slime = frs_ToadHeld(f.slime);
    // There is one slime object, used over and over. While it is still out, the pose simply runs
    // its time without a new spit.
    if (f.slimeActive || !slime) return;
    i32 mouth[3];
    Ahead(t, t->yaw, MOUTH_AHEAD, mouth);
    for (int k = 0; k < 3; k++) slime->pos[k] = slime->prevPos[k] = mouth[k];
    slime->pos[1] = slime->prevPos[1] = t->pos[1] + MOUTH_UP;
    slime->yaw = t->yaw;
    slime->fallSpeed = -4096;
    // Speed grows with the distance so that the same upward push carries farther: a hero 16384
    // units away gives 1024.
    slime->speed = i16(gHeroObject ? obj_FlatDistance(t->pos, gHeroObject->pos) / 16 : 0);
    slime->flagsA |= ofa_WALKING;
    // From here frs_UpdateSlime owns the slime, until it has shrunk and clears this flag.
    f.slimeActive = 1;
    slime->visual.animated.keyframe = 0;
    slime->visual.animated.playingAnim = -1;
    slime->visual.animated.animSpeed = 8;
}

static void Attack(GameObject* t)
{
    ToadFight& f = gToadFight;
    if (f.code == 1 || f.tongueAtBasket) {
        Tongue(t);
        return;
    }
    switch (f.code) {
    case 2: Wind(t); break;
    case 3: frs_ToadJellyVolley(t); break;
    case 4: frs_ToadWink(t); break;
    case 5: frs_ToadJellyDrop(t); break;
    case 6: frs_ToadPoison(t); break;
    default: break;
    }
}

static void Sounds(GameObject* t)
{
    ToadFight& f = gToadFight;
    if (f.boxCooldown > 0) f.boxCooldown = f.boxCooldown > frm_Ticks() ? f.boxCooldown - frm_Ticks() : 0;
    // Refilled on each frame so that hits on the tongue or knob never wear them down; real damage
    // goes to the toad's own points.
    if (GameObject* o = frs_ToadHeld(f.tongue)) o->hitPoints = 10000;
    if (GameObject* o = frs_ToadHeld(f.knob)) o->hitPoints = 10000;
    if (Playing(t, A_STAND) && !f.general && mth_Rand() < 300) Play("POISENER_CROAK", t, &f.general);
    if (t->hitPoints != f.lastHp && !f.tongueSlot) {
        Play("POISENER_HIT", t, &f.tongueSlot);
        Play("BIG", t, nullptr);
    }
    // Updated even when no sound was played, so a hit during a tongue sound passes unheard instead
    // of being announced late.
    f.lastHp = t->hitPoints;
}

void frs_UpdateToad(GameObject* t)
{
    ToadFight& f = gToadFight;
    // Stands ahead of the early returns, so the slime is refilled even on frames where the toad
    // does nothing more.
    if (GameObject* s = frs_ToadHeld(f.slime)) s->hitPoints = 10000;
    if (!SetUpBasket()) return;
    f.jellyDropTimer = f.jellyDropTimer + frm_Ticks() > 1440 ? 1440 : f.jellyDropTimer + frm_Ticks();
    if (f.barDelay <= BAR_DELAY_TICKS)
        f.barDelay += frm_Ticks();
    else
        inv_ShowEnemyBar(t->hitPoints, f.maxHp);
    // Once the toad is dead nothing below may run: leaps or attacks would overwrite the death
    // animation.
    if (!SeeHits(t)) return;
    PhaseClock();
    CarryJellies(t);
    if (f.code == 0 && !f.tongueAtBasket) {
        if (f.phase == 1 && !f.onGround)
            LeapIn(t);
        else if (f.phase == 0)
            LeapAway(t);
    }
    // Comes after the leap, so the toad can start turning on the frame it lands, and before
    // Attack, so a chosen attack starts on the same frame.
    if (f.phase == 1 && f.onGround && f.code == 0 && !f.tongueAtBasket) Face(t);
    // On the ground an attack runs to its end in either phase: a change of arena under it comes after.
    if (!f.onGround)
        ParkParts();
    else
        Attack(t);
    Sounds(t);
}

// --- the other objects of the fight -------------------------------------------------------------------

void frs_UpdateTongueHitBox(GameObject* box)
{
    ToadFight& f = gToadFight;
    // The cooldown is shared by all the boxes, so one shot that touches several of them counts
    // once, and the next hit waits 480 ticks.
    if (!(box->flagsA & ofa_TOUCHING) || f.boxCooldown > 0) return;
    f.boxCooldown = 480;
    // Gives 5 to 19 points.
    const int damage = 5 + mth_Rand() % 15;
    dig_AddNumber(box, damage, 0);
    if (GameObject* tongue = frs_ToadHeld(f.tongue)) tongue->blinkTimer = 480;
    GameObject* t = frs_ToadHeld(f.toad);
    if (!t) return;
    // The points are unsigned, so the damage is cut off at 0 instead of wrapping to a huge value.
    t->hitPoints = u16(t->hitPoints > damage ? t->hitPoints - damage : 0);
    LeapJelly(t, RandomJelly(), -8192, 819, t->yaw);
}

void frs_UpdateBeeBasket(GameObject* b)
{
    ToadFight& f = gToadFight;
    b->yaw = 2048;
    // Touches count only between swarms. The first three each release the bees; the fourth gives
    // the basket gravity and takes its behaviour away, so it drops for good.
    if ((b->flagsA & ofa_TOUCHING) && !f.beesActive) {
        f.releases++;
        if (f.releases <= 3) {
            f.beesActive = 1;
            Play("POISENER_BEES", b, &f.bee);
        } else {
            b->gravity = 1024;
            b->behave = nullptr;
            b->flagsA |= ofa_GRAVITY;
        }
    }
    for (int i = 0; i < 2; i++) {
        GameObject* bee = frs_ToadHeld(f.bees[i]);
        if (!bee) continue;
        if (!f.beesActive) {
            bee->flagsA |= ofa_NODRAW;
            continue;
        }
        bee->flagsA &= ~ofa_NODRAW;
        // The two swarms turn at different rates on both axes, which keeps them from moving as
        // one.
        bee->yaw = u16((bee->yaw + frm_Scale(i ? 256 : 300)) & 4095);
        bee->pitch = u16((bee->pitch + frm_Scale(i ? 196 : 256)) & 4095);
    }
    if (!f.beesActive) return;
    b->pos[0] = f.swarm[0] + (mth_Rand() & 255);
    b->pos[2] = f.swarm[2] + (mth_Rand() & 255);
}

void frs_UpdateSlime(GameObject* s)
{
    ToadFight& f = gToadFight;
    ModelAnimState& m = s->visual.animated;
    const bool grounded = s->fallSpeed == 0 && s->pos[1] <= s->ground;
    // In the air, or parked, the slime loops its first two keyframes; the later ones are kept for
    // the splash.
    if (!(grounded && f.slimeActive)) {
        if (m.keyframe > 1) m.keyframe = 0;
        return;
    }
    s->speed = 0;
    if (m.keyframe < 2) m.keyframe = 2;
    if (m.keyframe >= 3) s->flagsA &= ~ofa_WALKING;
    // Waits for the splash to reach keyframe 3, where the flag is cleared; the shrinking starts
    // after that.
    if (s->flagsA & ofa_WALKING) return;
    f.slimeTimer -= frm_Ticks();
    if (f.slimeTimer >= 0) return;
    f.slimeTimer = 32;
    // Each step takes off the ticks of the current frame: at 8 ticks a frame, 256 reaches 16 in 30
    // steps.
    const i32 scale = s->scale[0] - frm_Ticks();
    s->scale[0] = s->scale[1] = s->scale[2] = u16(scale < 16 ? 16 : scale);
    if (scale > 16) return;
    // Spent: full size again and parked above its home cell, ready for frs_ToadPoison to spit it
    // anew.
    f.slimeActive = 0;
    s->scale[0] = s->scale[1] = s->scale[2] = 256;
    s->flagsA |= ofa_WALKING;
    AtHome(s, 2048);
}

// Lets the dead tongue play up to keyframe 7 and holds it there, so it stays beside the corpse.
void frs_DeadTongueHook(GameObject* o)
{
    if (o->visual.animated.keyframe >= 7) {
        o->visual.animated.keyframe = 7;
        o->flagsA &= ~ofa_WALKING;
    }
}

static void HideBar(int) { inv_HideEnemyBar(); }

// Reached through Die. It starts the death animation, lays out the dead tongue, frees the
// jellyfish and removes the parts that belong to the living toad. The rest of the ending waits for
// frs_ToadRemoved.
void frs_ToadDeath(GameObject* t)
{
    ToadFight& f = gToadFight;
    SetAnim(t, A_DIE, 12);
    t->visual.animated.keyframe = 0;
    t->flagsB |= ofb_MODELSHADOW;
    if (GameObject* d = frs_ToadHeld(f.deadTongue)) {
        for (int k = 0; k < 3; k++) d->pos[k] = d->prevPos[k] = t->pos[k];
        d->yaw = t->yaw;
        d->pitch = t->pitch;
        d->behave = frs_DeadTongueHook;
        d->visual.animated.animSpeed = 12;
        d->flagsA |= ofa_WALKING;
    }
    bool sounded = false;
    for (int i = 0; i < TOAD_JELLIES; i++) {
        if (!frs_ToadHeld(f.jellies[i])) continue;
        // The live jellyfish must leap before the held one is dropped, as it starts from that
        // one's vertex. One sound covers them all.
        if (LeapJelly(t, i, -6144, 409, t->yaw + 2048) && !sounded) {
            Play("POISENER_JELLY", t, nullptr);
            sounded = true;
        }
        Drop(f.jellies[i]);
    }
    // Shows the bar empty; the timer set in frs_ToadRemoved hides it later.
    inv_ShowEnemyBar(0, f.maxHp);
    Drop(f.slime);
    Drop(f.tongue);
    Drop(f.knob);
    RemoveBoxes();
    ren_SetDrawHook(nullptr);
    rgn_SetVertexCapture(nullptr);
    Play("POISENER_DEAD", t, nullptr);
    Play("POISENER_JUMP", t, nullptr);
    mus_Stop();
    if (gHeroStats) gHeroStats->experienceTimer = u16(gHeroStats->experienceTimer + DEATH_EXPERIENCE_TICKS);
}

void frs_ToadRemoved(GameObject* t)
{
    tim_Add(HideBar, BAR_HIDE_MS, 0);
    frs_OnToadKilled();
    app_SetSaveAllowed(1);
    // Clearing the removal flag inside the removal hook is what keeps the object in the world.
    t->flagsA &= ~(ofa_REMOVED | ofa_WALKING);   // the corpse stays, on its last frame
    ModelAnimState& m = t->visual.animated;
    m.phase = 0;
    // Steps back one keyframe with the phase at 0, so the corpse rests in a pose short of the
    // animation's end.
    if (m.keyframe > 0) m.keyframe = i8(m.keyframe - 1);
    t->behave = nullptr;
    frs_StopLoop(&gToadFight.general);
    mus_Play("JSUCCESS");
}
