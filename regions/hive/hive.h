// regions/hive/hive.h — region 3, the hive: the entry points of its RegionHandlers record, its
// creatures, glowworms and spider emitters, and its objects.
#pragma once

#include <cstddef>

#include "foundation/types.h"
#include "world/object.h"

struct GameObject;
struct CreatureType;
struct ObjectType;
struct NpcType;
struct Light;
struct BoxCollider;
struct SoundChannel;
struct ShortVector;
struct ModelPoint;

void hiv_Update();
void hiv_GetStateBlock(void** block, u32* length);
void hiv_HandleWalkIn(const char* zoneName);
void hiv_HandleAction(const char* name);
void hiv_HandleTalk(const char* name);
void hiv_EnterMap();
void hiv_StoreMapState();
GameObject* hiv_CreateBoss(const char* key, const i32 pos[3], const char* animName);
GameObject* hiv_CreateCreature(const char* key, const i32 pos[3], const char* animName);
CreatureType* hiv_GetCreatureTable();
void hiv_ResetState();
ObjectType* hiv_GetObjectTable();
NpcType* hiv_GetNpcTable();

void hiv_DrawBlueBolt(GameObject* bolt);
void hiv_UpdateBlueBolt(GameObject* bolt);
void hiv_UpdateSpinner(GameObject* obj);
void hiv_InitStalagmite(GameObject* trap);

// Creatures
constexpr u8 HIVE_DONTMOVE = 0x1;   // creature flag: an archer that stands where it was placed
constexpr u8 HIVE_STUNNED = 7;      // circlar state after its roll
constexpr u8 HIVE_DEFENCE = 7;      // skeleton state while it guards

// The hive creatures' own bytes behind the creature block.
struct HiveCreatureArea {
    CreatureArea creature;
    u8 prevState;    // the behaviour state of the last frame
    u8 struck;       // the strike of this attack is made; emitter: it has run
    u8 bounces;      // circlar: walls met in this roll
    u8 turnedBack;   // circlar: the yaw before the drop is remembered
    u16 turnBackYaw;
    i16 rollTimer;      // circlar: ticks of wind-up left
    i16 dashTimer;      // skull ghost
    i16 defenceTimer;   // skeleton
    i16 touchTimer;     // emitter: ticks before a touch makes it pump again
    i16 emitThink;      // emitter: ticks before the next pump
    i16 released;       // emitter: spiders released in its life
    GameObject* carried;   // spider: the hit box it carries in its leap
    u32 carriedSerial;
};
struct GlowwormArea {
    Light* light;
    i32 home[3];
    u16 homeRadius;
    i16 turnTimer;
    u8 newTurn;
    u16 wantedHeading;
};
HiveCreatureArea* hiv_Creature(GameObject* cr);
GlowwormArea* hiv_Glowworm(GameObject* gw);
extern int gGlowwormSet;   // the "GLOWWORM" sprite set, found by the prepare hook

void hiv_UpdateArcher(GameObject* cr);
GameObject* hiv_ShootArcherBolt(GameObject* cr);
void hiv_UpdateFlybug(GameObject* cr);
void hiv_UpdateWebSpitter(GameObject* cr);
GameObject* hiv_SpitWebBall(GameObject* cr);
void hiv_UpdateWebBall(GameObject* ball);
void hiv_FollowHeroHeight(GameObject* web);
void hiv_UpdateSpider(GameObject* cr);
void hiv_UpdateSkullGhost(GameObject* cr);
void hiv_UpdateCirclar(GameObject* cr);
void hiv_UpdateSkeleton(GameObject* cr);
void hiv_UpdateCritter(GameObject* cr);
void hiv_PrepareGlowworm();
GameObject* hiv_CreateGlowworm(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
void hiv_UpdateGlowworm(GameObject* gw);
void hiv_DrawGlowworm(GameObject* gw);
void hiv_UpdateEmitter(GameObject* em);
void hiv_EmitterDeath(GameObject* em);

// Objects
// Spin states of the info terminal, kept in its request word.
constexpr u8 HIVE_SPIN_STILL = 0, HIVE_SPIN_UP = 1, HIVE_SPINNING = 2, HIVE_SPIN_DOWN = 3;
constexpr u16 HIVE_FIELD_ENERGY = 0x7FF;   // the vision field's hit-point word: its energy
constexpr u16 HIVE_FIELD_OFF = 0x1000;     // and the bit that switches it off

// The web's line across its passage, its ends sorted by x and by z.
struct HiveWebArea {
    WebArea web;
    i32 lineA[2];   // x, z
    i32 lineB[2];
};
struct SpinnerArea {
    u8 requestWord;
    i32 speed;
};
struct VisionFieldArea {
    i32 waves[4];
    SoundChannel* sounds[2];
};
HiveWebArea* hiv_Web(GameObject* web);
SpinnerArea* hiv_Spinner(GameObject* obj);
VisionFieldArea* hiv_VisionField(GameObject* field);
extern u32 gHiveStoneMessage;   // the remark on the first teleport key is made

void hiv_InitPlasmaDoor(GameObject* obj);
void hiv_InitStalagmiteDoor(GameObject* obj);
void hiv_InitLever(GameObject* obj);
void hiv_InitTentacle(GameObject* obj);
void hiv_PlaceTentacleHitBoxes(GameObject* obj, const ShortVector* vertices);
void hiv_InitWeb(GameObject* obj);
void hiv_UpdateWeb(GameObject* obj);
void hiv_InitInfoTerminal(GameObject* obj);
void hiv_SetTerminalSpin(const char* name, int on);
void hiv_InitVisionField(GameObject* obj);
void hiv_VisionFieldIdle(GameObject* obj);
void hiv_DrawVisionField(GameObject* obj);
void hiv_PickUpTeleportKey(GameObject* obj);

// Story
// The hive's story block, as a save keeps it.
struct HiveState {
    u8 symbolWatch;   // map 8: the crates on the symbols open the doors
    u8 doorNorth;     // "DOORNORTH" of map 8 open
    u8 doorEast;      // 1 from the start: the watch's first frame may close it
    u8 doorSouth;
    u8 riddle1Uses;   // "SWITCHRIDDLE1" of map 2: 0, 1, then stays 2
    u8 riddle2Uses;
    u8 fredo;           // "SHACH_FREDO": 0 not met, 1 talked without the first answer, 2 done
    u8 spiderDead;      // the exit to the fairy forest is open (map 10)
    u8 fatherDone;      // the father's sequence is over (map 2)
    u8 rings[4];        // teleporter rings A to D of map 6 running
    u8 bridges[3];      // maps 4, 7, 8: bit n - 1 bridge n lowered, 0x80 stored
    u8 crystalVision;   // map 7: 0 none, 1 crystal off, 2 green crystal taken and vision seen
    u8 spiderDoorSeen;
    u8 fightStarted;
    u8 spiderDeathDone;
    u8 map1Entered;
    u8 stoneMessage;   // the remark on the first teleport key is made
    u8 bombWalls;      // 0x1 "BWALL1", 0x2 "BWALL2" (map 5), 0x4 "BWALL_1" (map 2)
};
static_assert(sizeof(HiveState) == 23);
static_assert(offsetof(HiveState, rings) == 9 && offsetof(HiveState, bridges) == 13);
static_assert(offsetof(HiveState, crystalVision) == 16 && offsetof(HiveState, bombWalls) == 22);

constexpr u8 HIVE_BRIDGES_STORED = 0x80;
constexpr u8 HIVE_BWALL1 = 0x1, HIVE_BWALL2 = 0x2, HIVE_BWALL_FATHER = 0x4;
constexpr i32 HIVE_FLASH_OFF = 4096;
constexpr int HIVE_WEB_POINTS = 8;
constexpr int HIVE_SPIDER_BOXES = 8;

// An object a script keeps across frames; its serial tells whether the record still holds it.
struct HiveKept {
    GameObject* obj;
    u32 serial;
};
// The big spider's bodies and parts that outlive a frame.
struct HiveSpider {
    HiveKept body;   // the placed dummy first, then the fighting spider
    HiveKept boxes[HIVE_SPIDER_BOXES];
    HiveKept web;
};

extern HiveState gHiveState;
extern u8 gHiveSaveLockPending;   // the spider's save question opened the save menu
extern u8 gHivePreludeRunning;
extern i32 gHiveFlashLevel;   // HIVE_FLASH_OFF: no flash
extern i32 gHiveFlashSpeed;
extern u8 gHiveDummyRequest;   // the placed spider acts out gHiveDummyAnim: 0 walk, 1 stand, 2 attack, 3 glory
extern u8 gHiveDummyAnim;
extern i32 gHiveWebPoints[HIVE_WEB_POINTS][3];   // spread once a run into a ring round the arena
extern HiveSpider gHiveSpider;
extern const i32 kHiveSpiderSpawn[3];

// The kept object while its record still holds it: a map left behind takes its objects with it,
// and a kept object of an earlier map is forgotten (null) before it can act on a new occupant.
GameObject* hiv_Kept(HiveKept& kept);
void hiv_Keep(HiveKept& kept, GameObject* obj);

void hiv_ApplyBridges();
// Ring 0..3 of map 6 runs: its generator, both teleporter fields and its signs.
void hiv_StartRing(int ring);
int hiv_IsBridgeLowered(const char* name);
void hiv_LowerBridge(const char* name);
void hiv_RaiseBridge(const char* name);
void hiv_ResetBridgesZone();
void hiv_FredoEnd(int step);
void hiv_SpreadWebPoints();

// The hive's scripted sequences.
void hiv_StartHiveTalk(int step);
void hiv_FatherGreetingScene(int step);
void hiv_FatherAutoScene(int step);
void hiv_ExitScene(int step);
void hiv_CrystalVisionScene(int step);
void hiv_VisionMovieScene(int step);
void hiv_RiddleDoorToggle(int door);
void hiv_InfoTermEnd(int step);
void hiv_SpiderPreludeScene(int step);
void hiv_SaveHintAnswer(int answer);
void hiv_SpiderDeathScene(int step);

// The big spider: the placed dummy that acts out the prelude, the fighting body with its leg hit
// boxes and web thread, its death and corpse, and its fight by schedules of lettered actions.
constexpr int HIVE_SPIDER_ANIMS = 8;
enum HiveSpiderAnim { HSA_STAND, HSA_WALK, HSA_ROTATE, HSA_ATTACK, HSA_DIE, HSA_PUMP, HSA_JUMP, HSA_GLORY };

// One schedule entry: an action letter and its duration in ticks; the letter ' ' ends a table.
struct HiveScheduleEntry {
    u32 action;
    i32 duration;
};
struct HiveSchedule {
    i32 timer;
    i32 index;
    const HiveScheduleEntry* table;
    u32 phase;   // 0, then 1 below 300 hit points, 2 below 200
    i32 done;
    GameObject* spider;
};
extern const HiveScheduleEntry* const kHiveSchedules[3];

// The fight's transient state, cleared whenever a body is made.
struct HiveFight {
    i8 anims[HIVE_SPIDER_ANIMS];
    const ModelPoint* threadPart;   // null: the model has no parts
    i16 maxHitPoints;
    i16 rememberedHitPoints;
    u16 rememberedHeroHitPoints;
    u8 animEnded;
    u8 goingToLair;   // G
    u8 guarding;      // K
    u8 rushing;       // R
    i32 rushTime;
    i16 savedAnimSpeed;   // 0: none saved
    i32 barDelay;
    i32 attackCooldown;
    i32 chargeTimer;
    u16 hitCounter;
    i32 hitWindow;
    u8 taunt;
    u8 attackSound;
    u8 airborne;
    i32 babies;
    i8 lastPumpFrame;
    i32 lair[3];
    i32 chase[3];
    i32 interval;
};
extern HiveFight gHiveFight;
extern HiveSchedule gHiveSchedule;

// The spider's hit box: its parent's part and whether it hurts.
struct HiveSpiderBoxArea {
    GameObject* parent;
    u32 parentSerial;
    const ModelPoint* part;
    u8 hurt;
};

GameObject* hiv_CreateSpiderDummy(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
void hiv_UpdateSpiderDummy(GameObject* dummy);
void hiv_KeepSpiderDummy(GameObject* dummy);
void hiv_RequestDummyAnim(int index);
GameObject* hiv_CreateBigSpider(int ignored, const i32 pos[3]);
void hiv_OnSpiderAnimEnd(GameObject* spider);
void hiv_OnSpiderDeath(GameObject* spider);
void hiv_OnSpiderRemoved(GameObject* spider);
void hiv_UpdateSpiderHitBox(GameObject* box);
void hiv_GetSpiderHeadPoint(GameObject* spider, i32 out[3]);
void hiv_MakeSpiderCorpse();
CreatureType* hiv_GetBossTable();

void hiv_UpdateBigSpider(GameObject* spider);
int hiv_RunSpiderSchedule(HiveSchedule* state, const i32 target[3]);
int hiv_SpiderWalkTo(i32 target[3], GameObject* spider, int biteAllowed, int airMode);
int hiv_SpiderTurnAndBite(const i32 target[3], GameObject* spider, int biteAllowed, int range);
int hiv_IsNearHighGround(int x, int z);
// The corner zone (0..3) that holds the point, the later winning; -1 in none.
int hiv_SpiderCorner(const i32 at[3]);
// The arena's four corners cut off a walk target.
void hiv_CutSpiderTarget(i32 target[3]);
