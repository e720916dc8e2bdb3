// regions/ruins/ruins.h — region 8, the ruins: the entry points of its RegionHandlers record, its
// story block with its timed-event queue, what each map's entry looks up for the other scripts,
// and the routines its scripts share.
#pragma once

#include <cstddef>

#include "foundation/types.h"
#include "regions/common/region.h"

struct GameObject;
struct CreatureType;
struct ObjectType;
struct NpcType;
struct AttackRule;
struct BoxCollider;
struct Sprite;
struct SoundChannel;

constexpr int RUINS_EVENT_SLOTS = 5;
constexpr int RUINS_EVENT_HANDLERS = 32;
constexpr int RUINS_TURTLES = 4;
constexpr int TURTLE_RECORD_SIZE = 24;   // six little-endian words
constexpr int RUINS_GEAR_SIZE = 20;      // the hero's four selections and four category words

// Story bits.
constexpr u32 rsb_GENERATOR1 = 0x1;
constexpr u32 rsb_GENERATOR2 = 0x2;
constexpr u32 rsb_GENERATOR3 = 0x4;
constexpr u32 rsb_GENERATORS = 0x7;
constexpr u32 rsb_BARRIER_A = 0x8;
constexpr u32 rsb_BARRIER_B = 0x10;
constexpr u32 rsb_BARRIER_C = 0x20;
constexpr u32 rsb_CODE_A = 0x40;   // the code line the parrot was taught last: A..E, one at a time
constexpr u32 rsb_CODE_B = 0x80;
constexpr u32 rsb_CODE_C = 0x100;
constexpr u32 rsb_CODE_D = 0x200;
constexpr u32 rsb_CODE_E = 0x400;
constexpr u32 rsb_BIG_APE = 0x1000;
constexpr u32 rsb_KEY_TOUCHED = 0x2000;
constexpr u32 rsb_KEY_RISEN = 0x4000;
constexpr u32 rsb_TORCHES_SOLVED = 0x8000;
constexpr u32 rsb_MANA_USED = 0x10000;
constexpr u32 rsb_WEAPON_TRIAL = 0x20000;
constexpr u32 rsb_DEFENCE_TRIAL = 0x40000;
constexpr u32 rsb_TOOL_TRIAL = 0x80000;
constexpr u32 rsb_MAGIC_TRIAL = 0x100000;
constexpr u32 rsb_SEAL_SCROLL = 0x200000;
constexpr u32 rsb_SEAL_SHIELD = 0x400000;
constexpr u32 rsb_SEAL_GEAR = 0x800000;
constexpr u32 rsb_SEAL_SWORD = 0x1000000;
constexpr u32 rsb_LAKE_VISITED = 0x2000000;
constexpr u32 rsb_DEFENCE_QUEST = 0x4000000;
constexpr u32 rsb_CLOCK_QUEST = 0x8000000;
constexpr u32 rsb_WALL_UP = 0x10000000;
constexpr u32 rsb_WALL_RAISED = 0x20000000;
constexpr u32 rsb_WALL_LOWERED = 0x40000000;
constexpr u32 rsb_BOULDER_BEATEN = 0x80000000;

// A delayed ruins event; ticks of 1/480 s. A free slot has the id 0.
struct RuinsTimedEvent {
    u32 eventId;
    i32 ticksLeft;
    u32 argument;
};

// The life pool of map 9; 4096 is one hit point.
struct RuinsLifePool {
    i32 level;
    i32 capacity;
    i32 draining;   // still to be drawn off
    u8 refilling;
    u8 ready;
    u8 reserved[2];
};

// The ruins' story block, as a save keeps it.
struct RuinsState {
    RuinsTimedEvent events[RUINS_EVENT_SLOTS];
    u8 savedGear[RUINS_GEAR_SIZE];   // the hero's gear while a master's trial runs
    RuinsLifePool lifePool;
    u8 turtles[RUINS_TURTLES][TURTLE_RECORD_SIZE];   // first word 0: never kept
    i32 fishPos[3];                                  // all zero: no fish lies thrown
    u32 story;
    u32 trialWaves;   // weapon trial: fighters present and beaten
    u32 plates;       // tool trial: bit (column + 4 x row) for each open plate
    u8 eventCount;
    u8 symbols[6];   // rotations 0..2 of "SYMBOL1A" .. "SYMBOL3B"
    u8 platePathStep;
    u8 platePathRun;   // 255: none stepped in order
    u8 keyLocksA;      // bits 0..5
    u8 keyLocksB;      // bits 0..3
    u8 keyLocksC;      // bits 0..1
    u8 parrotCode;     // 0..3
    u8 oldOneWave;     // 0, 10, .. 50
    u8 crystals;       // 1 green, 2 yellow, 4 blue, 8 red, 16 white; 255 once the machine fired
    u8 reserved231;
    u16 areaSwitches;
    u16 torches;   // twelve bits
    u8 weaponMasterTalk;
    u8 magicMasterTalk;
    u8 toolMasterTalk;
    u8 defenceMasterTalk;
    u8 boulderRunDone;
    u8 clockTalk;
    u8 fires;   // 1 "FIRE1" lit, 2 "FIRE2" lit
    u8 finalTalkDone;
    u8 pearlRemarkDone;
    u8 reserved245[3];
};

static_assert(sizeof(RuinsTimedEvent) == 12 && sizeof(RuinsLifePool) == 16);
static_assert(sizeof(RuinsState) == 248);
static_assert(offsetof(RuinsState, savedGear) == 60 && offsetof(RuinsState, lifePool) == 80);
static_assert(offsetof(RuinsState, turtles) == 96 && offsetof(RuinsState, fishPos) == 192);
static_assert(offsetof(RuinsState, story) == 204 && offsetof(RuinsState, eventCount) == 216);
static_assert(offsetof(RuinsState, platePathStep) == 223 && offsetof(RuinsState, crystals) == 230);
static_assert(offsetof(RuinsState, areaSwitches) == 232 && offsetof(RuinsState, weaponMasterTalk) == 236);
static_assert(offsetof(RuinsState, reserved245) == 245);

struct RuinsEventHandler {
    u32 eventId;
    void (*routine)(int);
};

extern RuinsState gRuinsState;
// Built anew by every map entry: an event number means something else on each map.
extern RuinsEventHandler gRuinsEventHandlers[RUINS_EVENT_HANDLERS];
extern int gRuinsEventHandlerCount;
extern u8 gRuinsSavePending;   // a save hint opened the load/save menu

// The six levers of map 9 by the index their event carries.
extern const char* const kRuinsLevers[6];

// What the map entries look up for the other scripts; valid until the next map change.
constexpr int RUINS_STONES = 12;
constexpr int RUINS_COLLAPSE_GROUPS = 29;
constexpr int RUINS_PATH_PLATFORMS = 7;
constexpr int RUINS_BARRIER_POINTS = 12;   // "WP_A1".."WP_A6", "WP_B1".."WP_B4", "WP_C1", "WP_C2"
extern i32 gRuinsKeyRise;                  // the magic key's rise factor, map 3
extern GameObject* gRuinsStones[RUINS_STONES];
extern i32 gRuinsCollapseClock;
extern u8 gRuinsCollapseGroups[RUINS_COLLAPSE_GROUPS];
extern i32 gRuinsSealPos[4][3];   // "SEAL SCROLL", "SEAL GEAR", "SEAL SHIELD", "SEAL SWORD"
extern Sprite* gRuinsDustStarYellow;
extern i32 gRuinsFishPoints[8][3];   // "WP_1A", "WP_1E", .. "WP_4E", each on the water
extern AttackRule* gRuinsLavaAttack;
extern AttackRule* gRuinsElectricAttack;
extern i32 gRuinsBlitzPoints[4][3];
extern i32 gRuinsGeneratorPoints[3][3];
extern GameObject* gRuinsGenerators[3];   // null: stopped
extern GameObject* gRuinsWall;
extern GameObject* gRuinsPathPlatforms[RUINS_PATH_PLATFORMS];
extern i32 gRuinsBarrierPoints[RUINS_BARRIER_POINTS][3];
extern GameObject* gRuinsBarriers[6];
extern GameObject* gRuinsFireBox;

struct AnimTexture;
extern AnimTexture* gRuinsManaTexture;   // "RMMANAANIM1A_001" of map 1
extern i32 gRuinsLavaTimer;              // map 7, ticks of 1/960 s
extern i32 gRuinsShockTimer;
// The thunder machine of map 11: the ribbons' level, their fading, and the light blend under way.
extern i32 gRuinsBeamLevel;
extern u8 gRuinsBeamFading;
extern i32 gRuinsLightBlend;
extern i32 gRuinsGeneratorPhase[3];   // kept for the whole run

// The neighbours' calls whose effect the tests watch; each is the owning module's routine.
struct RuinsCalls {
    void (*drawGlow)(const i32 pos[3], u32 size, int r, int g, int b, u32 flags, int style);
    void (*drawBeam)(const i32 from[3], const i32 to[3], Sprite* sprite, i32 width, u32 phase1, i32 amp1, i32 step1,
                     u32 phase2, i32 amp2, i32 step2, u32 flags, i32* endOut, u32 phase3, i32 amp3, i32 step3);
    int (*damageArea)(const i32 centre[3], int radius, AttackRule* attack, u32 mask, int scale, u32 flags);
};
extern RuinsCalls gRuinsCalls;

// The boulder of map 2, one at a time.
extern GameObject* gBoulder;
extern GameObject* gBoulderFists[2];
extern GameObject* gBoulderEyes;
extern i8 gBoulderAnims[7];
extern u8 gBoulderFighting;
extern u8 gBoulderWakeRequest;

// The boulder's animations in gBoulderAnims, and the fire pit of its hall.
enum : u8 { bda_STAND, bda_ATTACK, bda_ATTACKB, bda_LOUGH, bda_ROAR, bda_WAKEUP, bda_DIE, BOULDER_ANIMS };
extern const i32 kBoulderPit[3];
constexpr int BOULDER_POINTS = 5;   // rock origin, left eye, right eye, first fist, second fist
constexpr u16 RUINS_MARKED_VERTEX = 0x10;   // the vertex flag of the points a fight follows
constexpr u16 FIST_HP = 10000;

// The boulder's fight, one at a time; its create hook starts it afresh but for the fire pit.
struct BoulderFight {
    i16 lastHp;
    i16 maxHp;
    i16 barDelay;
    i32 decisionTimer;
    u8 action;   // 0 turning, 1 pounding, 2 double punch, 3 rock throw
    u8 poundStarted;
    u8 poundWobble;
    u8 poundCount;   // 0..8
    i16 poundHeading;
    u8 punchPhase;   // 0, 1 started, 2 the quake done
    u8 throwPhase;   // 0, 1 started, 2 thrown
    i16 rocksThrown;
    u8 dead;
    u8 restoredDead;   // it died while a saved game was being restored
    i32 eyeBrightness;
    u8 pitState;   // 0 resting, 1 arming, 2 armed
    i16 pitTimer;
    SoundChannel* catchSound;   // shared by the catch and the rocks' stones
    Sprite* fireSprite;
    Sprite* waveSprite;
    VertexCapture capture;   // its marked vertices, and their points when it is drawn
    u32 boulderSerial;       // the boulder the delayed crumble is for
    u32 fistSerials[2];      // a fist's record taken again is another object
};
extern BoulderFight gBoulderFight;
// The wave of the shock and the rocks keep their values in their creature fields.
struct BoulderWaveArea {
    i32 origin[3];
    i32 turn;
    i32 ringRadius;
    i32 alpha;   // 0..255
    i32 hold;    // ticks at full strength
    i32 spin;
    u8 fading;
};
struct BoulderRockArea {
    i32 lastHeight;
};
BoulderWaveArea* rui_BoulderWave(GameObject* wave);
BoulderRockArea* rui_BoulderRock(GameObject* rock);
// The rule's experience for the kill at the hero's level: a third less per level above it, a third
// more per level below, never below 0.
int rui_BoulderExperience(int experience, int heroLevel, int ruleLevel);
// The attack the boulder chooses: the throw beyond 16384, else 1 + (rand x 3 >> 15).
int rui_ChooseBoulderAction(i32 distance, int rand);
void rui_OnBoulderBossDeath(GameObject* boulder);
void rui_OnBoulderBossRemoved(GameObject* boulder);
void rui_KeepBoulderFist(GameObject* fist);
void rui_CaptureBoulderPoints(GameObject* boulder, const ShortVector* vertices);
void rui_DrawBoulderEyes(GameObject* eyes);
void rui_UpdateBoulderEyes(GameObject* eyes);
void rui_DrawBoulderWave(GameObject* wave);
void rui_UpdateBoulderWave(GameObject* wave);
void rui_UpdateBoulderRock(GameObject* rock);
// Delayed calls: the crumble for the boulder of that pool index, while it is still that boulder;
// the sound stop for a channel id (rui_BoulderSoundId), while the channel still plays that sound.
void rui_PlayBoulderCrumble(int objectIndex);
void rui_StopBoulderSound(int channelId);
int rui_BoulderSoundId(const SoundChannel* channel);

// The big ape of map 9, one at a time.
enum : u8 { bga_STAND, bga_ATTACK, bga_BATTACK, bga_CRY, bga_HIT, bga_DIE, BIGAPE_ANIMS };
constexpr int BIGAPE_HANDS = 2;
struct BigApeState {
    i8 anims[BIGAPE_ANIMS];
    i16 lastHp;
    i32 attackTimer;   // ticks to the next look at the zones
    u8 attack;         // 0 none, 1 coconut throw, 2 double punch
    u8 fired;          // the current attack has made its coconut or hit-boxes
    i32 apeTimer;      // ticks to the next ape
    u8 ran;            // its behaviour has run since it was made
    VertexCapture capture;   // its two hands
};
extern BigApeState gBigApe;
void rui_OnBigApeDeath(GameObject* ape);
void rui_OnBigApeRemoved(GameObject* ape);
void rui_CaptureBigApePoints(GameObject* ape, const ShortVector* vertices);
void rui_UpdateCoconut(GameObject* coconut);
// Arcan's two poses, in his creature fields; scripts copy the second into the first.
struct ArcanArea {
    i8 pose;
    i8 secondPose;
};
ArcanArea* rui_Arcan(GameObject* arcan);
void rui_UpdateArcan(GameObject* arcan);

void rui_Update();
void rui_GetStateBlock(void** block, u32* length);
void rui_HandleWalkIn(const char* zoneName);
void rui_HandleAction(const char* name);
void rui_HandleTalk(const char* name);
void rui_EnterMap();
void rui_StoreMapState();
GameObject* rui_CreateBoss(const char* key, const i32 pos[3], const char* animName);
GameObject* rui_CreateCreature(const char* key, const i32 pos[3], const char* animName);
CreatureType* rui_GetCreatureTable();
void rui_ResetState();
ObjectType* rui_GetObjectTable();
NpcType* rui_GetNpcTable();

// The boss table: "R_BOULDER", "R_ASQOLDONE_ENEMY", then the end row.
extern CreatureType gRuinsBosses[3];

// Timed events: a booking without a free slot is lost; so is a handler past 32.
void rui_AddTimedEvent(u32 eventId, int ms, u32 argument);
void rui_AddTimedEventTicks(u32 eventId, i32 ticks, u32 argument);
void rui_AddEventHandler(u32 eventId, void (*routine)(int));
// A restored block: the count is taken again from the slots.
void rui_RecountEvents();
void rui_AnswerSaveHint(int answer);
void rui_ForgetFish(int);
void rui_CloseLever(int lever);

// The map rules of the frame and their helpers.
// The current map's rules, between the save-menu watch and the event queue.
void rui_RunMapRules();
void rui_UpdateBarrierGroup(int group);   // 0 A, 1 B, 2 C
// Horizontal distance of p from the line through a and b; 20480 well off the segment's box.
i32 rui_DistanceToSegment(const i32 p[3], const i32 a[3], const i32 b[3]);
void rui_DrawGeneratorRing(int generator);
void rui_DrawMachineBeam(const i32 start[3], int heading, Sprite* sprite, int phase);
void rui_DrawSealBeam(const i32 centre[3], int inner, int outer, int lowY, int highY, int angle, int fade, int r, int g,
                      int b);
void rui_EmitMachineDust(const i32 pos[3], int height, int radius);
void rui_RunWeaponTrial(int wave);
void rui_RunOldOneWaves(int step);

// The turtles of map 6: the shell's own area, and its kept record.
struct TurtleArea {
    BoxCollider* collider;
    GameObject* body;
    i32 home[3];
    i32 target[3];
    i32 secondTarget[3];
    i32 axis;
    i32 timer;
    i16 distance;
    i16 state;   // 0 wander, 1 to the fish, 2 wait for a rider, 3 ferry, 4 wait until he leaves
};
TurtleArea* rui_Turtle(GameObject* shell);
void rui_SaveTurtle(const char* name, u8 record[TURTLE_RECORD_SIZE]);
void rui_RestoreTurtle(const char* name, const u8 record[TURTLE_RECORD_SIZE]);
// The four turtles from their records, unless they were never kept.
void rui_RestoreTurtles();

// A life pool's object: the record it draws from (the ruins' own on map 9).
struct LifePoolArea {
    RuinsLifePool* pool;
};
LifePoolArea* rui_LifePool(GameObject* pool);

// The tool master's plates: the pit under a plate zone.
void rui_OpenPlateCells(const char* zone);

// Routines of the trials, puzzles and scenes that the map entries and events start.
void rui_RunFinalTalk(int step);
void rui_StripTrialGear(int trial);
void rui_CheckTorches(int);
void rui_RunMystPlatform(int step);
void rui_TickBomb(int msLeft);
// Books the bomb's next tick in half a second with the time left, and ticks now.
void rui_StartBombCountdown(u32 msLeft);
void rui_ResetParrotBait(int);
void rui_RunBombPlatforms(int step);
void rui_CheckAreaSwitches(int bit);

// The creature and boss rows' own hooks.
GameObject* rui_CreateVoodooWarrior2(int zero, const i32 pos[3], const char* animName, int animIndex,
                                     const char* model);
GameObject* rui_CreateBigApe(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
GameObject* rui_CreateArcan(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
GameObject* rui_CreateBoulderBoss(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
GameObject* rui_CreateOldOne(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
void rui_UpdateVoodooWarrior(GameObject* cr);
void rui_UpdateVoodooWarrior2(GameObject* cr);
void rui_OnVoodooDeath(GameObject* cr);
void rui_UpdateVoodooSummoner(GameObject* cr);
void rui_UpdateOctopus(GameObject* cr);
void rui_UpdateFireDemon(GameObject* cr);
void rui_UpdateDeath(GameObject* cr);
void rui_UpdateMuleRat(GameObject* cr);
void rui_UpdateFireSkull(GameObject* cr);
void rui_UpdateEarthThing(GameObject* cr);
void rui_UpdateFishSource(GameObject* cr);
void rui_UpdateFish(GameObject* cr);
void rui_UpdateParrot(GameObject* cr);
void rui_UpdateDrone(GameObject* cr);
void rui_UpdateApe(GameObject* cr);
void rui_UpdateHulax(GameObject* cr);
void rui_UpdateArcher(GameObject* cr);
void rui_UpdateBigApe(GameObject* cr);
void rui_UpdateBoulderBoss(GameObject* cr);
void rui_UpdateOldOne(GameObject* cr);

// --- the object table and its hooks ------------------------------------------------------------

constexpr int RUINS_OBJECT_TYPES = 86;   // rows before the end row

// The turtles of map 6: the shell's behaviour, its wander target, the bubbles it sends up.
void rui_InitTurtle(GameObject* shell);
void rui_PickTurtleTarget(GameObject* shell);
void rui_UpdateTurtle(GameObject* shell);
void rui_UpdateSplash(GameObject* bubble);
constexpr i32 TURTLE_STEADY_STROKE = 40;   // the stroke speed of a turtle without its body

// The small hooks: doors, levers, symbols, platforms and the fish that lures the turtles.
void rui_InitBambooDoor(GameObject* obj);
void rui_InitDoorWing(GameObject* obj);
void rui_InitOrbLever(GameObject* obj);
void rui_InitResetSwitch(GameObject* obj);
void rui_InitSymbol(GameObject* obj);
void rui_InitSymbolPlatform(GameObject* obj);
void rui_InitIcePlatform(GameObject* obj);
void rui_InitFish(GameObject* obj);

// The hooks of the other rows: the laser and monoliths, the traps and the life pool, the crystal
// room, the ice ruins' machines, the plasma, torch and boulder.
void rui_InitPolder(GameObject* obj);
void rui_InitLaser(GameObject* obj);
void rui_InitTrapDoor(GameObject* obj);
void rui_InitTrapBlade(GameObject* obj);
void rui_InitSwingBlade(GameObject* obj);
void rui_InitMonolithB(GameObject* obj);
void rui_InitMonolithC(GameObject* obj);
void rui_InitMonolithD(GameObject* obj);
void rui_InitMonolithE(GameObject* obj);
void rui_InitMonolithF(GameObject* obj);
void rui_InitMonolithG(GameObject* obj);
void rui_InitLifePool(GameObject* obj);
void rui_InitPendulum(GameObject* obj);
void rui_InitPuppet(GameObject* obj);
void rui_InitInfoTerminal(GameObject* obj);
void rui_InitBoulder(GameObject* obj);
void rui_InitMagicTorch(GameObject* obj);
void rui_InitFan(GameObject* obj);
void rui_InitCrystal(GameObject* obj);
void rui_InitRing(GameObject* obj);
void rui_InitColourDoor(GameObject* obj);
void rui_InitBeamArea(GameObject* obj);
void rui_InitBarrier(GameObject* obj);
void rui_InitPlasma(GameObject* obj);

// --- the masters' trials, the walk-in zones and travels, the talks and the NPCs ---------------

// The hero's teleports of the trials and scenes (fx_StartTeleport; the tests watch it).
extern void (*gRuinsTeleport)(const i32 target[3]);
// Gives back what the last trial took, exactly, with the selections before it; then holds nothing.
void rui_GiveBackTrialGear();
// Teleports the hero beside the master of that name (3072 short of him on x, on the ground);
// nothing when the map lacks him.
void rui_TeleportBeside(const char* master);
void rui_StepOnPlate(const char* zone, int column, int row);
// A travel zone's map, entry and heading; false unless it is "W_8_..." with a map in 1..32.
bool rui_ParseTravel(const char* name, int out[3]);
void rui_RunBoulderRun(int step);
void rui_FinishBoulderFight();
void rui_TeleportFromBoulder(int);
void rui_LeaveTemple(int);

// A barrier of the Old One's hall: the zone scripts set its request (1 raise, 2 lower, 0 idle).
struct RuinsBarrierArea {
    BoxCollider* collider;
    i32 glow;   // 0..4096
    i32 request;
};
RuinsBarrierArea* rui_Barrier(GameObject* barrier);

// What the ruins' NPCs keep behind their NPC block: a master's smoke timer, Talis's fire.
struct RuinsNpcExtra {
    i16 smokeTimer;
    i16 fireTimer;   // 0..4096
    u8 fireStage;    // 0 nothing made yet, 1 collider made, 2 collider removed
};
RuinsNpcExtra* rui_NpcExtra(GameObject* npc);
void rui_UpdateMaster(GameObject* npc);
void rui_UpdateTalis(GameObject* npc);
void rui_UpdateOldOneNpc(GameObject* npc);

// --- the island of map 11, the laser and monoliths, the traps and the life pool ---------------

// The map-11 action zones: the key locks and the thunder machine; false for any other zone.
bool rui_HandleIslandAction(const char* name);
void rui_RunThunderMachine(int step);
// What the island's scenes hold is valid only on its map.
void rui_ForgetIsland();
void rui_RaiseWall(int step);

// The laser turret of the orb temple: its beam model, the beam's length factor, whether the hero
// stands in the beam, and the hum's countdown.
struct LaserArea {
    GameObject* beam;
    i32 beamScale;
    i32 firing;
    i32 humTimer;
};
LaserArea* rui_Laser(GameObject* turret);
constexpr int LASER_FLASH_NAME = 32;   // the flash object's name, its zero included
void rui_UpdateLaser(GameObject* turret);

struct MonolithArea {
    i32 glow[3];   // red, green, blue, 0..255
};
MonolithArea* rui_Monolith(GameObject* stone);
void rui_DrawMonolithGlow(GameObject* stone);
void rui_BurstMonolith(const char* name);

struct SoundChannel;

// The lightning post: its charge, a hit made in the current flash, its playing zap.
struct PolderArea {
    i32 charge;
    i32 struck;
    SoundChannel* zapChannel;
};
PolderArea* rui_Polder(GameObject* post);
void rui_UpdatePolder(GameObject* post);

// The trapdoor: 0 closed, 1 drop asked, 2 falling open, 3 open; its fall 0..4096.
struct TrapDoorArea {
    i32 doorState;
    i32 doorProgress;
    u8 boxRemoved;
};
TrapDoorArea* rui_TrapDoor(GameObject* door);
// Asks every closed trapdoor of that name to drop.
void rui_DropTrapDoor(const char* name);
void rui_UpdateTrapDoor(GameObject* door);

// The life pool's behaviour and draw; they drive any pool whose first role word points to a
// record laid out as RuinsLifePool (the steam town's and the volcano's too).
void rui_UpdateLifePool(GameObject* star);
void rui_DrawLifePool(GameObject* star);

// --- the action zones: fish, crystals, seals, switches; map 9's symbols, parrot, ape, pool, wall --

// One row of a map's action list; a null name ends it. The handler runs the first row whose name
// equals the zone's.
struct RuinsZoneRow {
    const char* name;
    void (*run)(const char* name);
};
extern const RuinsZoneRow kRuinsCrystalActions[];    // map 1
extern const RuinsZoneRow kRuinsSealActions[];       // 2
extern const RuinsZoneRow kRuinsManaActions[];       // 3
extern const RuinsZoneRow kRuinsMystActions[];       // 5
extern const RuinsZoneRow kRuinsLakeActions[];       // 6
extern const RuinsZoneRow kRuinsOrbActions[];        // 9
extern const RuinsZoneRow kRuinsBombHallActions[];   // 10

// Throws the hero's fish into the lake at the zone: an idle turtle swims to `from`, then to `to`.
void rui_ThrowFish(const char* zone, const char* turtle, const i32 from[3], const i32 to[3]);
void rui_LiftCrystalRing(int index);   // 0 "BALL", 1..3 "RING1".."RING3"

// What the crystal zones set on the crystal room's objects (their behaviours read it).
struct RuinsCrystalArea {
    u16 emptyMesh;   // the holder without its crystal
    u16 fullMesh;    // with it: shown once the crystal is placed
};
struct RuinsColourDoorArea {
    i32 doorFrame;   // 0..4095 of its open animation
    i32 doorOpen;    // 1: open
};
struct RuinsRingArea {
    i32 homeY;
    i32 ringDrop;    // 0..4096
    u16 ringState;   // 0 resting, 1 coming down, 2 spinning
    u16 ringPhase;
    i32 spinOffset;
    i32 arcTimer;
    i32 arcFrom[3];
    i32 arcTo[3];
};
RuinsCrystalArea* rui_Crystal(GameObject* crystal);
RuinsColourDoorArea* rui_ColourDoor(GameObject* door);
RuinsRingArea* rui_Ring(GameObject* ring);

// Map 9. The parrot's shared state: the berries' point it flies to (x 0: none), its home, and the
// routine it calls with null when it reaches the berries.
extern u8 gParrotHomeSet;
extern i32 gParrotHome[3];
extern i32 gParrotBait[3];
extern void (*gParrotBaitTaken)(const char* zone);
extern u8 gParrotAtBait;           // 1 while the parrot sits at the berries
extern char gRuinsBerryName[16];   // "BERRY" + the feeding zone's name after its first letter
// The parrot starts afresh on every map entry.
void rui_ForgetParrot();

void rui_TurnSymbolLever(const char* lever, int symbol);
void rui_BaitParrot(const char* zone);
void rui_RunParrotCode(int step);
void rui_RunThiefApe(int step);
void rui_BurstLifeDust(const i32 pos[3]);
void rui_LowerWall(int step);

// --- the walking creatures' common frame, and the drone, parrot and fish ----------------------

// Head-count slots of the ruins' creatures.
constexpr int RUI_COUNT_SMALL = 0;   // mule rat, octopus, fire demon, voodoo warriors, summoner
constexpr int RUI_COUNT_EARTHTHING = 1;
constexpr int RUI_COUNT_DEATH = 2;
constexpr int RUI_COUNT_ARCHER = 3;
constexpr int RUI_COUNT_SERVANT = 4;   // the Old One's servants: death, hulax, archer
constexpr int RUI_COUNT_FISH = 5;
constexpr int RUI_COUNT_FIRESKULL = 6;
constexpr int RUI_COUNT_APE = 7;

// Group courage: none, from its own slot (8 bits, never 0), or from the archers' (clamped).
enum : u8 { rwc_NONE, rwc_OWN, rwc_ARCHERS };
// The walk sound after a decision while chasing: none, always, or one time in about three.
enum : u8 { rws_NONE, rws_ALWAYS, rws_SOMETIMES };

// How one kind of walking creature differs from the others in the common frame.
struct RuinsWalker {
    u8 counter;            // head-count slot
    u8 courage;            // rwc_
    u8 thinkWhileAttacking;
    u8 walkSound;          // rws_
    i16 walkRate;          // the move animation's rate
    u8 fleeRamp;           // flight speeds up to twice the walk; else always the walk speed
    u8 halfWander;         // wanders at half the walk speed
    i32 stopWithin;        // 0: never stops for the hero
    u8 stopFacing;         // stops only facing the hero within a quarter turn
    u8 stopRethink;        // a stop decides again at once
    u8 attackToken;        // takes part in the attack tokens
    i32 waterDepth;        // ai_AvoidWater's depth; -1: no water guard
    // Once the moving step has run; may be null.
    void (*moving)(GameObject* cr, const CreatureType* row);
    // The attack state; null: an order to attack becomes a chase.
    void (*attack)(GameObject* cr, const CreatureType* row);
    u8 stopFirst;     // the stop test comes before the steering
    i32 keepAway;     // 0: steers to its target; else keeps at least this far from the hero
};
void rui_WalkerFrame(GameObject* cr, const RuinsWalker& walker);
bool rui_FacesHero(GameObject* cr, int window);   // heading error within +-window

// --- the octopus, the casting creatures, the hulax and the archer ------------------------------

// The octopus's chance in 256 of attacking from the water at distance d, with the rule's attack
// range (cells) and its courage: 256 inside the range, falling to 0 at the courage-scaled margin.
int rui_OctopusChance(i32 distance, int range, int courage);
// The leap ashore: the ground ahead stands more than 1024 and less than 6144 above the octopus.
bool rui_OctopusLeapsTo(i32 height, i32 groundAhead);
void rui_ShootInk(GameObject* octopus);

// The summoner keeps its phase in the frame's attackDone, its timer in timer, its calls in kept.
constexpr int SUMMONER_CALLS = 6;
// The words of the casters' effect objects, in their creature fields.
struct RuinsEffectArea {
    i32 ringRadius;
    i16 fadeTimer;   // the death's missile
    i16 burstTimer;
    u16 offset;      // the ring's turn of its next four fires
    u8 started;
    u8 burst;
};
RuinsEffectArea* rui_Effect(GameObject* o);
void rui_UpdateDeathMissile(GameObject* missile);
void rui_UpdateFireDemonArrival(GameObject* box);
void rui_UpdateFireRing(GameObject* box);
void rui_UpdateVoodooMissile(GameObject* missile);
// The demon's light goes out with it; the hulax's charge box is taken away with it.
void rui_OnFireDemonDeath(GameObject* cr);
void rui_OnHulaxDeath(GameObject* cr);
GameObject* rui_ShootArcherBolt(GameObject* archer);

// The words the drone, parrot and fish keep behind their creature block, laid over the standard
// frame's (the carried hit-box stays where the frame keeps it).
struct RuinsFlyerArea {
    u8 creature[48];   // the CreatureArea
    u8 animState;     // the parrot's bait phase 0..2
    u8 attackDone;    // the drone's state: 1 active, 8 shot pending, 16 cooling
    i16 timer;        // the drone's shot timer, the parrot's idle timer
    u8 bored;         // the parrot
    u8 keepAway;      // the parrot
    u16 baseHeight;   // the fish, its ground's low 16 bits; 0 until its first frame
};
RuinsFlyerArea* rui_Flyer(GameObject* cr);
constexpr u8 RDR_ACTIVE = 1, RDR_PENDING = 8, RDR_COOLING = 16;
void rui_UpdateDroneShot(GameObject* shot);
void rui_DrawDroneShot(GameObject* shot);
GameObject* rui_FireDroneShot(GameObject* drone);

// --- the crystal room, the ice ruins' machines, the plasma field and the snow boulder ---------

// The crystal room's behaviours; the ring counter gives the next ring made its phase 0..3.
void rui_UpdateColourDoor(GameObject* door);
void rui_UpdateRing(GameObject* ring);
u16 rui_RingCounter();

// Who a blade's push sensor rides on, its place on him, and the knock-back it gives the hero.
struct PushSensorArea {
    GameObject* parent;
    u32 parentSerial;   // the parent's record taken again is another object
    i32 offset[3];
    i32 push;      // 0..4096
    i32 pushDir;   // a multiple of 128
};
// The pendulum's and the puppet's swing and the swish they play.
struct SwingArea {
    i32 swingPhase;   // 0..4095
    i32 swingSoundTimer;
    SoundChannel* swingChannel;
};
PushSensorArea* rui_PushSensor(GameObject* sensor);
SwingArea* rui_Swing(GameObject* swinger);
// A sensor riding on the parent, or null when the pool is exhausted; the caller gives its attack.
GameObject* rui_CreatePushSensor(GameObject* parent, i32 dx, i32 dy, i32 dz);
void rui_UpdatePushSensor(GameObject* sensor);
void rui_UpdatePendulum(GameObject* pendulum);
void rui_UpdatePuppet(GameObject* puppet);

// The beam area sparkles over the first '_' zone it stands in (the tower's beam area too).
struct TriggerZone;
struct BeamAreaArea {
    TriggerZone* zone;
    i16 halfSize[3];   // half the zone box minus 256
};
BeamAreaArea* rui_BeamArea(GameObject* area);
void rui_UpdateBeamArea(GameObject* area);

void rui_UpdateBarrier(GameObject* barrier);

// The fan of the Old One's hall turns by 500 on its first request.
struct RuinsFanArea {
    i32 turn;   // 0..4096
    i32 baseHeading;
    i32 request;
};
RuinsFanArea* rui_Fan(GameObject* fan);
void rui_UpdateFan(GameObject* fan);

// The plasma field: hidden until the end sequence sets its growth to 1.
struct PlasmaArea {
    i32 plasmaFrames;
    i32 plasmaGrowth;   // 0 not started, then up to 4096; the start word, as a colour door's doorOpen
    GameObject* outerRing;
    u32 outerSerial;
};
static_assert(offsetof(PlasmaArea, plasmaGrowth) == offsetof(RuinsColourDoorArea, doorOpen));
PlasmaArea* rui_Plasma(GameObject* field);
void rui_UpdatePlasma(GameObject* field);
void rui_DrawPlasma(GameObject* field);
void rui_StartPlasma(const char* name);

// The snow boulder of the boulder run: 0 rising, 1 rolling, 2 shattered and waiting.
struct SnowBoulderArea {
    i32 home[3];
    i32 rollProgress;   // 0..4096
    SoundChannel* stonesChannel;
    SoundChannel* crumbleChannel;
    u8 boulderState;
};
constexpr i32 BOULDER_TRACK = 57344;
constexpr i32 BOULDER_STEER = 3072;
SnowBoulderArea* rui_SnowBoulder(GameObject* boulder);
void rui_UpdateBoulder(GameObject* boulder);

// --- the crystal room's end: the final talk, the Old One's fight, his attacks and summonings --

void rui_RunEndSequence(int step);

// The Old One's fight, one at a time; only his create hook resets it.
struct OldOneFight {
    i16 lastHp;
    i16 attackTimer;   // -1: cast at once
    i16 stageUnit;     // a quarter of the hit points over the floor
    i16 barDelay;
    i16 maxHp;
    i16 safeTimer;
    u8 teleporting;
    u8 teleportPhase;   // 0 fade out, 1 jump, 2 fade in
    u8 casting;
    u8 stage;   // 0..3
    u8 fanStage;
    u8 spot;   // 0..3 within the stage's group
    u8 archersCalled;
    u8 floorReached;
    u8 flashPlayed;
    u8 lastFanOn;
    u8 over;   // the plasma machine has fired
    i16 fade;       // 0..255
    i16 fadeWait;   // ticks
};
extern OldOneFight gOldOneFight;
constexpr i32 OLDONE_FLOOR = 600;     // his hit points never fall below it
constexpr i32 OLDONE_LEAST_HP = 604;  // four stages of one point each at the least
// "OO<A..D><00..03>": where he stands in each stage (a fifth point in each group unused);
// "OE<A..E><00..03>": where the servants arrive, group E the archers'.
extern i32 gOldOneSpots[4][5][3];
extern i32 gOldOneSummonSpots[5][4][3];
enum : u8 { ooa_TALK, ooa_CAST, ooa_CASTB, ooa_BEAM, ooa_STAND, OLDONE_ANIMS };
extern i8 gOldOneAnims[OLDONE_ANIMS];

void rui_ReadOldOneMarkers(int);
void rui_DrawOldOne(GameObject* oldOne);

// What the Old One's missiles and orbs keep in their creature fields.
struct OldOneMissileArea {
    i16 brightness;
    i16 pulsePhase;
};
struct LightningStrikeArea {
    u8 phase;   // 0 charge, 1 burst, 2 ring gone, 3 done
    u8 alpha;
    i16 timer;
    i16 holdTimer;
    i16 ringRadius;
    u16 spin;
    u8 ringMade;
    GameObject* ring;
    u32 ringSerial;   // the ring's record taken again is another object
    i32 targetPoint[3];
};
struct SummonOrbArea {
    u8 phase;   // 0 flight, 1 smoke, 2 arrival, 3 done
    u8 castSound;
    u16 kind;   // 0 hulax, 1 death, 2 archer
    i16 smokeTimer;
    i32 startDistance;
    i32 targetPoint[3];
};
OldOneMissileArea* rui_OldOneMissile(GameObject* missile);
LightningStrikeArea* rui_LightningStrike(GameObject* strike);
SummonOrbArea* rui_SummonOrb(GameObject* orb);

GameObject* rui_CreateSummonOrb(GameObject* oldOne, const i32 target[3], int kind);
GameObject* rui_ShootOldOneBolt(GameObject* oldOne);
GameObject* rui_CastLightningStrike(GameObject* oldOne);
GameObject* rui_ThrowLicheBall(GameObject* oldOne);
void rui_UpdateOldOneBolt(GameObject* bolt);
void rui_DrawOldOneBolt(GameObject* bolt);
void rui_UpdateLicheBall(GameObject* ball);
void rui_DrawLicheBall(GameObject* ball);
void rui_UpdateLightningStrike(GameObject* strike);
void rui_DrawLightningStrike(GameObject* strike);
void rui_UpdateSummonOrb(GameObject* orb);
void rui_DrawSummonOrb(GameObject* orb);
