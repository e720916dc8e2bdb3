// world/object.h — the object manager: the pool of game objects, their records and passes.
#pragma once

#include "foundation/types.h"

struct AttackRule;
struct SoundChannel;
struct SmartDigit;
struct Light;
struct Sprite;
struct AnimFrame;
struct SpriteEmitter;
struct CreatureType;
struct ObjectType;
struct Waypoint;
struct BoxCollider;
struct LevelPath;
struct GameObject;

using ObjectCallback = void (*)(GameObject*);

constexpr int OBJECT_POOL_SIZE = 384;
constexpr int SPRITE_EMITTERS = 32;
constexpr int CONTACT_TABLE_SIZE = 64;
constexpr int TARGET_LIST_SIZE = 16;
constexpr u16 LIFE_ENDLESS = 32768;
constexpr i32 NO_WATER = -666666;

// Kinds.
constexpr u8 okd_SPRITE = 1;
constexpr u8 okd_EMITTER = 2;
constexpr u8 okd_PLAIN = 3;
constexpr u8 okd_RIGID = 4;
constexpr u8 okd_SENSOR = 5;
constexpr u8 okd_ANIMATED = 6;
constexpr u8 okd_LOGIC = 7;
constexpr u8 okd_MARKER = 8;
constexpr u8 okd_EFFECT = 9;
constexpr int obj_SPARE = 0x80;   // request bit of obj_Create: keep the reserve

// flagsA.
constexpr u32 ofa_GRAVITY = 0x1;
constexpr u32 ofa_BOB = 0x2;
constexpr u32 ofa_SEMI = 0x4;
constexpr u32 ofa_SOUND = 0x8;
constexpr u32 ofa_LIGHT = 0x10;
constexpr u32 ofa_LIGHTMODE = 0x60;
constexpr u32 ofa_DEAD = 0x80;
constexpr u32 ofa_ROLL = 0x100;
constexpr u32 ofa_ACTIVE = 0x200;
constexpr u32 ofa_GROUND = 0x400;
constexpr u32 ofa_NODRAW = 0x800;
constexpr u32 ofa_CONTACTS = 0x1000;
constexpr u32 ofa_SHADOW = 0x2000;
constexpr u32 ofa_TERRAIN = 0x4000;
constexpr u32 ofa_BLOCKED = 0x8000;
constexpr u32 ofa_TOUCHING = 0x10000;
constexpr u32 ofa_WALKING = 0x20000;
constexpr u32 ofa_REMOVED = 0x40000;
constexpr u32 ofa_HIDDEN = 0x80000;
constexpr u32 ofa_SOFTLAND = 0x100000;
constexpr u32 ofa_BLINKEND = 0x200000;
constexpr u32 ofa_ARMOUR = 0x400000;
constexpr u32 ofa_BLOCKEDHIT = 0x800000;
constexpr u32 ofa_NEW = 0x1000000;
constexpr u32 ofa_JITTER = 0x2000000;
constexpr u32 ofa_CUTSCENE = 0x4000000;

// flagsB.
constexpr u32 ofb_NOBEHAVE = 0x4;
constexpr u32 ofb_REFLECT = 0x10;
constexpr u32 ofb_MIRRORED = 0x20;
constexpr u32 ofb_BLINKOFF = 0x40;
constexpr u32 ofb_SLOWFADE = 0x80;
constexpr u32 ofb_ENVMAP = 0x100;
constexpr u32 ofb_ONMAP = 0x200;
constexpr u32 ofb_INVIEW = 0x400;
constexpr u32 ofb_VISIBLE = 0x800;
constexpr u32 ofb_STATIC = 0x1000;
constexpr u32 ofb_MODELSHADOW = 0x2000;
constexpr u32 ofb_ATTACHED = 0x8000;
constexpr u32 ofb_TERRAINLIT = 0x10000;
constexpr u32 ofb_PUSHPOINT = 0x40000;
constexpr u32 ofb_IMMOVABLE = 0x80000;
constexpr u32 ofb_TWOSIDED = 0x100000;
constexpr u32 ofb_NODYNLIGHT = 0x200000;
constexpr u32 ofb_DRAWHOOK = 0x400000;
constexpr u32 ofb_OWNGROUND = 0x2000000;
constexpr u32 ofb_TOGGLEREQ = 0x4000000;
constexpr u32 ofb_PUSHED = 0x10000000;   // a push or pull of the hero moves the object
constexpr u32 ofb_CLOSEREQ = 0x40000000;
constexpr u32 ofb_OPENREQ = 0x80000000;

// typeMask.
constexpr u32 otm_HERO = 0x1;
constexpr u32 otm_CREATURE = 0x2;
constexpr u32 otm_ITEM = 0x4;
constexpr u32 otm_KNOCKALL = 0x800;
constexpr u32 otm_HARMFUL = 0x2000;
constexpr u32 otm_DOOR = 0x4000;
constexpr u32 otm_BRIDGE = 0x8000;
constexpr u32 otm_TALKER = 0x10000;
constexpr u32 otm_DRAGGABLE = 0x20000;
constexpr u32 otm_TRAP = 0x40000;
constexpr u32 otm_SWITCH = 0x80000;
constexpr u32 otm_OWN_BEHAVIOUR = 0x100000;
constexpr u32 otm_TORCH = 0x200000;
constexpr u32 otm_PLATFORM = 0x400000;
constexpr u32 otm_AMBIENT = 0x800000;
constexpr u32 otm_MUTE_NPC = 0x1000000;
constexpr u32 otm_STAR = 0x4000000;
constexpr u32 otm_ONCE = 0x8000000;
constexpr u32 otm_WEB = 0x10000000;
constexpr u32 otm_SPARE = 0x40000000;
constexpr u32 otm_NOCONTACT = 0x80000000;

// Kind 1: the sprite's animation state, then the frame last drawn.
struct SpriteAnimState {
    i16 timer;   // ticks left in the current frame
    i16 speed;   // ticks per 4096 of frame step; 16 after creation
    i8 set;
    i8 anim;        // requested animation
    i8 shownAnim;   // animation last started
    i8 frame;
};
static_assert(sizeof(SpriteAnimState) == 8);

// Kind 6: the animated-model state.
struct ModelAnimState {
    ObjectCallback onAnimEnd;
    i16 phase;
    i16 animSpeed;
    i16 phaseStep;
    i8 model;
    i8 requestedAnim;
    i8 playingAnim;
    i8 keyframe;
    i8 prevKeyframe;
    u8 event;   // the event value of the key frame being shown
};

union ObjectVisual {
    struct {
        SpriteAnimState anim;
        AnimFrame* lastFrame;
    } sprite;                 // kind 1
    SpriteEmitter* emitter;   // kind 2
    struct {
        i16 model;
        Sprite* envMap;
    } rigid;                   // kind 4
    ModelAnimState animated;   // kind 6
};

// Class areas: the bytes behind the parent word, used by creatures, non-player
// characters or one world-object class each.
struct CreatureArea {
    union {
        i32 target[3];     // point the creature steers to
        u32 attachPoint;   // attached sprite: index 0..2 in the parent's frame
    };
    CreatureType* creatureType;
    i16 pathNode;
    i16 pathNodeAvg;
    i16 stuckTimer;
    i16 chaseTimer, thinkTimer, attackTimer;
    u8 lastSeenCell[2];
    u8 homeCell[2];
    u8 pathState;
    u8 courage;
    u8 groupCourage;
    u8 standPhase;
    u8 decision;
    u8 aiState;
    u8 rand;
    u8 creatureFlags;   // 0x1 DONTMOVE, 0x2 and 0x4 sight options
};

struct NpcArea {
    Waypoint* pathNode;
    i32 walkTarget[3];
    i32 home[3];
    u16 pathIndex;   // 0xFFFF = none
    i16 walkSpeed;
    u32 pathDirection;
    u8 savedAnim;
    u8 talkState;   // 0 free, 1 talking, 2 just created, 255 special animation
    u8 fadeStep;
    u16 savedHeading;
    u16 fadeLevel;
    const char* const* animNames;
    GameObject* body;
    GameObject* head;
    GameObject* item;
    GameObject* extra;
    u16 serial;
    u8 composite;
    u8 mode;           // 0 path, 100 hold the special animation
    u8 animIndex[9];   // 255 = none
};

struct DoorArea {
    u8 motion;   // 0 slide, 1 animated, 2 fade, 3 swing
    u8 lock;
    u8 state;
    u8 autoRange;
    u8 speed;
    u8 doorIndex;
    i16 progress;   // 0..4096
    i32 vector[3];
    i32 home[3];
    u16 cellStart, cellCount;
    u8 openAnim, closeAnim;
    u8 spare;
    u8 keepCellsClear;
    i32 sound;
    GameObject* wing;
};

struct SwitchArea {
    u8 switchIndex;
    u8 state;   // 0 on, 1 turning on, 2 off, 3 turning off, 4/5 at once
    u8 range;
    u8 switchFlags;
    u16 onMesh, offMesh;
    u8 placementByte;
    u8 motion;   // 0 slide, 1 mesh swap, 3 rotate
    i16 timer;
    i32 slide[3];
    i32 home[3];
    i16 rotation[3];
    u16 homeAngles[3];
    i32 sound;
};

struct KeyLockArea {
    const char* targetName;
    i32 home[3];
    i32 homeAngles[3];
    i32 hopTimer;
};

struct CrateArea {
    u16 cellStart, cellCount;
    const char* contentKey;
    GameObject* lid;
    i32 pushVector[3];
    i32 pushOrigin[3];
    i16 pushSpeed;
    i16 pushProgress;
    i8 crateIndex;
    u8 spare;
    u8 moved;
    u8 opened;
};

struct LidArea {
    i32 progress;
};

struct LiftArea {
    i32 endA[3];
    i32 endB[3];
    BoxCollider* box;
    i32 progress;
    i16 boardingTime;
    i16 speed;
    u8 state;   // 0 waiting, 1 moving with the hero, 2 parked, 3 moving alone
    u8 restState;
    u8 ridden;
    u8 direction;
};

struct PlatformArea {
    u8 platformIndex;
    u8 currentPath;
    i8 fromPoint;
    i8 toPoint;
    LevelPath* paths[4];
    BoxCollider* box;
    i32 timer;
    i16 speed;
    i16 topSpeed;
    i16 acceleration;
    i16 waitTime;
    u8 queuedPath;   // 7 = none
    u8 pointCommand;
    u8 runFlags;
};

struct BridgeControlArea {
    i8 segment;
    u8 currentSegment;
    u8 firstSegment;
    u8 lastSegment;
    u8 mode;   // 0 retracted, 1 extending, 2 extended, 3 retracting
    u8 stepFlag;
    u8 inAnim, outAnim;
    u8 isControl;
};

struct BridgeSegmentArea {
    u16 cellStart, cellCount;
    i8 segment;
    u8 reference;
    u8 isControl;
};

struct TrapArea {
    BoxCollider* box;
    u8 trapKind;
    u8 trapState;
    u8 range;
    u8 step;
    i32 home[3];
    i32 bladeHome[3];
    i16 displacement[3];
    i16 timer;
    i16 speed;
    i16 sound;
    i16 pitch;
    u8 idleAnim, attackAnim;
    u8 placement[3];
    u8 trapIndex;
    u8 partIndex[4];
    GameObject* partBox[4];
};

struct SoundEmitter;

struct TeleporterArea {
    u32 fieldId;
    u8 state;   // 0 on, 1 switch on, 2 off, 3 switch off
    u8 heroInside;
    i16 timer;
    GameObject* effect;
    SoundEmitter* hum;   // the field's one ambient emitter while it is on
};

// The teleport symbol and machine: their pulse phase.
struct SymbolArea {
    u32 phase;
};

// Items lying in the world (crystals share the first field).
struct ItemArea {
    u16 itemIndex;   // 0xFFFF = untracked
};

struct GeneratorArea {
    i32 lift;
    i32 run;
    i32 restHeight;
};

struct TankArea {
    u16 fillLevel;
    u16 fillSpeed;
    SoundChannel* fillSound;
};

struct TorchArea {
    u8 torchIndex;
    u8 state;   // 0 lit, 1 lighting, 2 unlit, 3 going out
    u8 element;
    Light* light;
};

struct StarArea {
    u32 pulsePhase;
    u8 starIndex;
};

struct CrystalArea {
    u16 itemIndex;
    u8 tint[3];
    u8 colourIndex;
    i32 home[3];
    GameObject* holderStar;
};

struct FountainArea {
    u32 maxCharge;
    u8 type;   // 0 heal, 1 mana
    u8 sparkleToggle;
};

// A thrown bomb (the bomb tool): ticks left before it goes off.
struct BombArea {
    i32 fuse;
};

// Webs of the hive: their per-map index and the torn look their init looked up.
struct WebArea {
    BoxCollider* box;
    u8 webIndex;
    i8 slashAnim;
};

struct SpawnPointArea {
    i16 glowLevel;
    u16 spawnAccumulator;
    u8 active;
};

static_assert(sizeof(CreatureArea) == 48);
static_assert(sizeof(NpcArea) == 104);
static_assert(sizeof(DoorArea) == 56);
static_assert(sizeof(SwitchArea) == 52);
static_assert(sizeof(KeyLockArea) == 40);
static_assert(sizeof(CrateArea) == 56);
static_assert(sizeof(LidArea) == 4);
static_assert(sizeof(LiftArea) == 48);
static_assert(sizeof(PlatformArea) == 64);
static_assert(sizeof(BridgeControlArea) == 9);
static_assert(sizeof(BridgeSegmentArea) == 8);
static_assert(sizeof(TrapArea) == 96);
static_assert(sizeof(TeleporterArea) == 24);
static_assert(sizeof(SymbolArea) == 4);
static_assert(sizeof(ItemArea) == 2);
static_assert(sizeof(GeneratorArea) == 12);
static_assert(sizeof(TankArea) == 16);
static_assert(sizeof(TorchArea) == 16);
static_assert(sizeof(StarArea) == 8);
static_assert(sizeof(CrystalArea) == 32);
static_assert(sizeof(FountainArea) == 8);
static_assert(sizeof(SpawnPointArea) == 6);
static_assert(sizeof(WebArea) == 16);
static_assert(sizeof(BombArea) == 4);

union ObjectClassArea {
    CreatureArea creature;
    NpcArea npc;
    DoorArea door;
    SwitchArea sw;
    KeyLockArea keyLock;
    CrateArea crate;
    LidArea lid;
    LiftArea lift;
    PlatformArea platform;
    BridgeControlArea bridge;
    BridgeSegmentArea segment;
    TrapArea trap;
    TeleporterArea teleporter;
    SymbolArea symbol;
    ItemArea item;
    GeneratorArea generator;
    TankArea tank;
    TorchArea torch;
    StarArea star;
    CrystalArea crystal;
    FountainArea fountain;
    SpawnPointArea spawn;
    WebArea web;
    BombArea bomb;
    u8 raw[112];   // behaviours of the regions keep their values here
};
static_assert(sizeof(ObjectClassArea) == 112);

// Every thing in the world. In memory only: the record holds pointers and is never
// written to a file.
struct GameObject {
    ObjectVisual visual;
    u32 contactMask;
    u16 radius;
    u16 height;
    u16 bodyOffset;
    u16 firstContact;
    u16 contactCount;
    i32 pos[3];
    i32 prevPos[3];
    i16 screen[3];
    u16 yaw;
    u16 pitch;
    u16 roll;
    u16 spareAngle;
    AttackRule* attack;
    SoundChannel* sound;
    SmartDigit* digits;
    Light* light;
    ObjectCallback behave;
    ObjectCallback draw;
    ObjectCallback onDeath;
    ObjectCallback onRemove;
    const char* name;
    union {
        GameObject* parent;   // attached objects
        struct {
            u16 creatureId;   // 0xFFFF none, negative untracked
            u16 creatureTimer;
        };
        const ObjectType* objectType;   // world objects: their type row
    };
    ObjectClassArea area;
    u8 colour[3];
    u8 blend;
    i32 ground;
    i32 water;   // NO_WATER when none
    i32 rippleTimer;
    i32 camDist;
    i32 range;   // 0 = always active
    u32 flagsA;
    u32 flagsB;
    u32 typeMask;
    u32 flagsC;
    u16 scale[3];   // 256 = 1.0
    u16 life;       // LIFE_ENDLESS = endless
    u16 holdTimer;
    u16 freezeTimer;
    u16 sleepTimer;
    i16 speed;
    i16 fallSpeed;   // positive falls
    i16 spin;
    i16 blinkTimer;
    u16 drawWidth;
    i16 depthBias;
    i16 stepTimer;
    i16 gravity;
    i16 fade;
    u16 hitPoints;
    u8 kind;
    u8 hitFlash;   // ticks; also holds off the blink of an invulnerable object
    u8 state;
    u8 mark;
    u8 material;
    i8 bloodColour;
    u32 serial;   // a new number each time the record is taken: a kept pointer checks it
};

// The parameter record of a kind-2 object; random values are base + (mth_Rand() x range) >> 15.
struct SpriteEmitter {
    void (*spawn)(GameObject* emitter, i32* pos, int zero, int arg);   // instead of a sprite
    u32 childFlagsA;                                                   // ofa_SOUND and ofa_LIGHT are removed
    u32 childFlagsB;
    u32 childType;
    u16 slot;   // index in the emitter stack
    u16 perBurst;
    u16 framesLeft;   // updates in view left; LIFE_ENDLESS = endless
    u16 interval;     // ticks between bursts
    i16 countdown;
    u16 childLife;
    u16 headingBase;
    i16 headingRange;
    i8 speedBase, speedRange;
    u16 pitchBase;
    i16 pitchRange;
    u16 fallBase;
    i16 fallRange;
    u16 scaleBase;
    i16 scaleRange;
    u16 rollBase;
    i16 rollRange;
    i8 animSpeedBase, animSpeedRange;
    u8 spriteSet, anim;
};

struct ContactEntry {
    GameObject* other;
    i32 distance;
};

struct TargetEntry {
    GameObject* object;
    i32 distance;
    u16 heading;
    i16 pitch;
};

struct ObjectList {
    GameObject* objects[OBJECT_POOL_SIZE];
    int count;
};

extern GameObject gObjectPool[OBJECT_POOL_SIZE];
extern GameObject* gLiveObjects[2][OBJECT_POOL_SIZE];
extern GameObject** gCurrentLive;
extern int gLiveCount;
extern GameObject* gActiveObjects[OBJECT_POOL_SIZE];
extern int gActiveCount;
extern ContactEntry gContactTable[CONTACT_TABLE_SIZE];
extern TargetEntry gTargetList[TARGET_LIST_SIZE];
extern u32 gWorldClock;   // += frameStep x 35 >> 12, not while paused
extern u32 gFrameClock;   // the same increment, always
extern u32 gObjectsFrozen;

// Looked up by obj_ResetAll for the map: shadows and markers, explosion smoke, the attacks of
// creatures without their own, landing dust and water ripples.
extern Sprite* gShadowSprite;
extern int gExplosionSet;              // -1 when the set is missing
extern AttackRule* gMeleeAttacks[3];   // "W_MELEE_SMALL", "W_MELEE_MEDIUM", "W_MELEE_LARGE"
extern Sprite* gDustStarSprite;
extern Sprite* gRippleSprite;

void obj_ResetAll();
GameObject* obj_Create(int request);
void obj_UpdateAll();
// The point lies in the terrain area drawn around the camera (x and z, half-open).
bool obj_InTerrainWindow(const i32 pos[3]);
void obj_AddFreezeTime(u16 amount, u32 mask);
int obj_FindTargets(int count, const i32 pos[3], int heading, int halfAngle, u32 mask);
int obj_GetContacts(int count, GameObject* obj);
int obj_TurnTowards(GameObject* obj, int heading, int rate);
u32 obj_GetSize(const GameObject* obj);
void obj_Free(GameObject* obj);
i16 obj_GetHeadingToHero(GameObject* obj);
// About 123/128 of the larger plus 51/128 of the smaller of |dx| and |dz|; shifts only.
i32 obj_FlatDistance(const i32 a[3], const i32 b[3]);
