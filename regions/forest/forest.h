// regions/forest/forest.h — region 4, the fairy forest: the entry points of its RegionHandlers record,
// its story block, its creatures, its biting plant and its scenery objects.
#pragma once

#include <cstddef>

#include "foundation/types.h"
#include "regions/common/region.h"
#include "world/object.h"

struct GameObject;
struct SoundChannel;
struct CreatureType;
struct ObjectType;
struct NpcType;
struct ItemUseEntry;

void frs_Update();
void frs_GetStateBlock(void** block, u32* length);
void frs_HandleWalkIn(const char* zoneName);
void frs_HandleAction(const char* name);
void frs_HandleTalk(const char* name);
void frs_EnterMap();
void frs_StoreMapState();
GameObject* frs_CreateBoss(const char* key, const i32 pos[3], const char* animName);
GameObject* frs_CreateCreature(const char* key, const i32 pos[3], const char* animName);
CreatureType* frs_GetCreatureTable();
void frs_ResetState();
ObjectType* frs_GetObjectTable();
NpcType* frs_GetNpcTable();

// Creatures
// The forest creatures' own bytes behind the creature block.
struct ForestCreatureArea {
    CreatureArea creature;
    u8 prevState;        // the behaviour state of the last frame
    u8 struck;           // the strike of this attack has been made
    u8 struck2;          // mantis: the blow of this charge; gorgor: its kobold is out
    u8 mode;             // bird: circling 0, 1 or 2; piranha: 0 swimming, 1 hunting, 2 out of the water
    i16 huntTimer;       // piranha: ticks it has seen the hero
    i16 idleTimer;       // bunny
    u32 leapt;           // piranha: 1 after it left the water, the swim plan starts afresh
    GameObject* plant;   // leaf: the plant it belongs to
    u32 plantSerial;
};
ForestCreatureArea* frs_Creature(GameObject* cr);
void frs_CountGroup(GameObject* cr, int group);
void frs_AvoidDeepWater(GameObject* cr, int depth);
void frs_UpdateKobold(GameObject* cr);
void frs_UpdateGorgor(GameObject* cr);
void frs_GorgorDeath(GameObject* cr);
void frs_UpdateKobold2(GameObject* cr);
void frs_UpdateSwampThing(GameObject* cr);
void frs_UpdateMantis(GameObject* cr);
void frs_UpdateWoodlouse(GameObject* cr);
void frs_UpdateDarkling(GameObject* cr);
// Wildlife and water creatures.
void frs_UpdateBunny(GameObject* cr);
void frs_UpdateBird(GameObject* cr);
void frs_UpdateJellyfish(GameObject* cr);
void frs_UpdatePiranha(GameObject* cr);
void frs_PlanSwim(GameObject* cr);
int frs_FindNearestWaterWaypoint(const i32 pos[3], i32 out[3]);
// The kobold chief, the twister and the race drivers.
void frs_UpdateKoboldChief(GameObject* cr);
void frs_KoboldChiefDeath(GameObject* cr);
GameObject* frs_CreateTwister(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
void frs_UpdateTwister(GameObject* cr);
void frs_RemoveTwister(GameObject* cr);
void frs_UpdateRaceBug(GameObject* cr);
void frs_KeepRacer(GameObject* cr);
void frs_UpdateRaceSlug(GameObject* cr);

// The race: its track of checkpoints from the level's "RACE" markers, the hero's progress and the
// racers' own bytes behind the creature block.
constexpr int RACE_CHECKPOINTS = 64;
struct RacerArea {
    CreatureArea creature;
    u8 driving;   // 0 start, 2 driving, 3 checkpoint reached, 4 driving to the next
    u8 lastCounted;
    u8 profile;
    u8 overrideProfile;
    i16 current;
    i16 passed;
    i16 overrideTimer;
    SoundChannel* drive;
    SoundChannel* brake;
};
struct RaceHero {
    u8 checkpoint;
    i16 passed;
    u8 laps;
    u8 lastSample;
    i16 stalled;
    i16 stallTimer;
    u8 gatheredPlace;
    u8 lastPlace;
    u8 divider;   // 0..4, shared by all racers
};
extern u8 gRaceRunning;
extern u8 gRaceFinished;
extern u32 gRaceResult;   // the hero's place at the finish, 5 when lost by stalling
extern u8 gRaceTrackBuilt;
extern u8 gRaceCheckpointCount;
extern i32 gRaceCheckpoints[RACE_CHECKPOINTS][3];
extern u8 gRaceCheckpointKinds[RACE_CHECKPOINTS];
extern const i16 gRaceSpeedTable[6][5];
extern RaceHero gRaceHero;
RacerArea* frs_Racer(GameObject* cr);
void frs_SetRaceRunning(u8 on);
void frs_BuildRaceTrack();
void frs_ResetRace();
void frs_RaceResult(int step);

// The biting plant and its leaves.
extern u8 gBitingPlantAwake;   // set by every frame of a plant; its removal throws logs only then
GameObject* frs_CreateBitingPlant(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
void frs_UpdateBitingPlant(GameObject* plant);
void frs_UpdatePlantCorn(GameObject* corn);
void frs_BitingPlantDeath(GameObject* plant);
void frs_RemoveBitingPlant(GameObject* plant);
void frs_UpdatePlantCalm(GameObject* timer);
void frs_CalmPlantLeaves(const i32 pos[3]);
GameObject* frs_CreatePlantLeaf(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
void frs_UpdatePlantLeaf(GameObject* leaf);

// Non-player characters: their own bytes behind the NPC block. A ladybug keeps its sign in the
// NPC block's held-item pointer (a ladybug has no parts) and checks it by the sign's serial.
struct ForestNpcExtra {
    i16 counter;
    u16 heading;   // little fairy: the heading to the hero; Tollemchen: his remembered yaw
    i16 blend;
    u16 signSerial;
};
ForestNpcExtra* frs_NpcExtra(GameObject* npc);
void frs_UpdateLittleFairy(GameObject* npc);
void frs_DrawLittleFairy(GameObject* npc);
void frs_UpdateFairy(GameObject* npc);
void frs_UpdateRaceBunny(GameObject* npc);
void frs_UpdateTollemchen(GameObject* npc);
void frs_UpdateLadybug(GameObject* npc);
void frs_UpdateBee(GameObject* npc);
void frs_UpdateAmbientBugA(GameObject* npc);
void frs_UpdateAmbientBugB(GameObject* npc);
void frs_UpdateAmbientBugC(GameObject* npc);

// Scenery objects
struct GuardFaceArea {
    i16 models[5];   // plain, A, O, evil, blink
    i16 timer;
    u8 mode;   // 0 idle, 1 evil, 2 talking
};
struct GuardianArmArea {
    u8 raised;
};
struct BoxCollider;
struct GateWingArea {
    BoxCollider* box;
    u8 state;   // 0 shut, 1 swinging, 2 open
    u8 right;
    u8 started;   // the swing's first frame has run
    i16 speed;
    i32 blend;
    u16 placed[3];   // yaw, pitch, roll
    u16 open[3];
    i32 placedX, placedY, openX;
};
struct BanditArea {
    u8 mode;   // 0 still, 1 or 2 spinning
    u8 slot;
    u8 spinning;   // the spin's first frame has run
    u8 spare;
    i32 start;
    i32 target;
    i32 blend;
    i32 frames;
};
struct FogPatchArea {
    i32 phase;
    i32 lift;
    u16 placedYaw;
};
struct LightWispsArea {
    i32 phases[3];
};
GuardFaceArea* frs_GuardFace(GameObject* obj);
GateWingArea* frs_GateWing(GameObject* obj);
BanditArea* frs_Bandit(GameObject* obj);

extern u8 gBanditCount;
extern u8 gBanditRound;
extern SoundChannel* gBanditMagicSound;
extern SoundChannel* gBanditWheelSound;
extern i32 gBanditMagicVolume;
extern i32 gFogFade;                  // 0 none, else grows to 32768 as the fog lifts
extern i32 gForestLightWisps[3][3];   // the magic flower's three wisps, written each frame

void frs_InitGuardFace(GameObject* obj);
void frs_UpdateGuardFace(GameObject* obj);
void frs_SetGuardFaceMode(const char* name, int mode);
void frs_InitGuardianArm(GameObject* obj);
void frs_GuardianArmIdle(GameObject* obj);
void frs_RaiseGuardianArm(const char* name);
void frs_InitGateWing(GameObject* obj);
void frs_UpdateGateWing(GameObject* obj);
void frs_SetGateWingState(const char* name, int state);
void frs_InitBandit(GameObject* obj);
void frs_UpdateBandit(GameObject* obj);
void frs_EmitBanditSparkle(GameObject* obj);
void frs_DrawBandit(GameObject* obj);
void frs_SetBanditMode(const char* name, int mode);
int frs_GetBanditMode(const char* name);
void frs_InitMagicCrystal(GameObject* obj);
void frs_UpdateMagicCrystal(GameObject* obj);
void frs_InitFogPatch(GameObject* obj);
void frs_UpdateFogPatch(GameObject* obj);
void frs_StartFogFade();
void frs_InitGreyFog(GameObject* obj);
void frs_UpdateGreyFog(GameObject* obj);
void frs_InitLightWisps(GameObject* obj);
void frs_UpdateLightWisps(GameObject* obj);
void frs_InitLeafTrap(GameObject* obj);
void frs_InitLever(GameObject* obj);
// The bell, the cable cars and the rafts.
struct CableCarArea {
    i32 endA[3];
    i32 endB[3];
    i32 direction[3];   // A to B, length 4096; zero when the car has no two distinct ends
    i32 baseHeight;
    i32 phase;
    BoxCollider* box;
    i16 timer;
    i16 state;   // 0 to B, 1 to A, 2 waiting for a rider, 3 arrived
};
struct BellArea {
    i32 timer;
};
struct RaftArea {
    BoxCollider* box;
    i32 phase;
    i32 startX, startZ;
    i32 targetX, targetZ;
    i32 length;
    i32 progress;   // -1 idle
    u16 turn;       // 0xFFFF none
    u16 dip;        // 0xFFFF none
    u16 turnHeading;
    u16 ease;
    u8 boarding, boarded, activated, spare;
};
constexpr int RAFT_RECORD_SIZE = 46;
constexpr int CABLE_CAR_RECORD_SIZE = 8;
CableCarArea* frs_CableCar(GameObject* obj);
RaftArea* frs_Raft(GameObject* obj);
BellArea* frs_Bell(GameObject* obj);
void frs_InitBell(GameObject* obj);
void frs_UpdateBell(GameObject* obj);
void frs_InitCableCar(GameObject* obj);
void frs_UpdateCableCar(GameObject* obj);
void frs_PackCableCar(const char* name, u8 record[CABLE_CAR_RECORD_SIZE]);
void frs_UnpackCableCar(const char* name, const u8 record[CABLE_CAR_RECORD_SIZE]);
void frs_InitRaft(GameObject* obj);
void frs_UpdateRaft(GameObject* obj);
void frs_InitRaft2(GameObject* obj);
void frs_UpdateRaft2(GameObject* obj);
void frs_PlaceRaft(const char* name, const i32 pos[3]);
void frs_SaveRaft(const char* name, u8 record[RAFT_RECORD_SIZE]);
void frs_LoadRaft(const char* name, const u8 record[RAFT_RECORD_SIZE]);
void frs_MoveRaft(const char* name, const i32 target[3], int ease);
void frs_TurnRaft(const char* name, int heading);
void frs_ActivateRaft(const char* name);
int frs_PollRaftRider(const char* name);

// The forest's story block: the shop's goods, the two rafts' and the five cable cars' saved records,
// the story flags and the quest bytes. Its bytes are a save format.
constexpr int FOREST_GOODS_SIZE = 65;
constexpr int FOREST_CABLE_CARS = 5;
constexpr int FOREST_BEES = 5;
struct ForestState {
    u8 goods[FOREST_GOODS_SIZE];   // the shop's list, worked on in place by the trader screen
    u8 zero65[3];
    u8 raft[48];    // "RAFT" of the lake
    u8 raft2[48];   // "RAFT2" of the river
    u8 cableCars[FOREST_CABLE_CARS][CABLE_CAR_RECORD_SIZE];
    u32 flags;
    u8 raceStartShown;   // this visit of the race map; cleared on every entry
    u8 siniver;          // 0 not met, 1 met, 2 Merina has water, 3 ticket given, 4 Gwen freed
    u8 merina;           // 0 not met, 1 asked for water, 2 water brought
    u8 myrka, elebeth;   // 0 not met, 1 met, 2 fairy gold given
    u8 duna;             // 0 not met, 1 asked, 2 three seals brought, 3 herb brought
    u8 teliMet, fendiaMet;
    u8 jeck;       // 0 not met, 1 met, 2 riddle asked, 3 solved
    u8 corina;     // bee baskets: 0 not met, 1 asked, 2 done
    u8 irwen;      // 0 not met, 1 met, 2 told of the river, 3 bucket exchanged
    u8 aruna;      // harp: 0 not met, 1 asked for the tools, 2 tools brought, 3 strung
    u8 apydia;     // bees: 0 not met, 1 bee glass given, 2 bees brought
    u8 lonicera;   // 0 not met, 1 told of honey, 2 honey brought, 3 ray glass offered, 4 given
    u8 horpach;    // 0 not met .. 5 antidote made, 6 light duel open, 7 won
    u8 amberMet;
    u8 bombGround[3];   // map 6, map 4, map 3 blown open
    u8 smile;           // 0 not done, 1 done, 2 thanked
    i8 routeRow;        // the lake raft's route row in use
    i8 routeIndex;      // its next stop within the row
    i8 routeRequest;    // the row the switches asked for
    u8 forksCounted, knivesCounted;
    u8 gwenFreed, betWon;
    u8 sarina;    // maze: 0 not met, 1 asked, 2 cleared
    u8 leona;     // 0 not met, 1 met, 2 flower given
    u8 meriven;   // 0 not met .. 4 moon beam caught
    u8 beeCaught[FOREST_BEES];
    u8 guardianPasses, dunaHerbRemark, fionaMet;
    u8 questLogEmptied29, questLogEmptied1, questLogEmptied26;
    u8 saveHintSeen;   // the toad is there on every later entry of its lair
    u8 irwenBucket, sarinaReward, koboldDoorOpen;
    u8 lakeRespawn;   // the lake's respawn point reached
    i16 trapTimer;    // ticks until the trap zone fires again
};
static_assert(sizeof(ForestState) == 256);
static_assert(offsetof(ForestState, raft) == 68 && offsetof(ForestState, raft2) == 116);
static_assert(offsetof(ForestState, cableCars) == 164 && offsetof(ForestState, flags) == 204);
static_assert(offsetof(ForestState, raceStartShown) == 208 && offsetof(ForestState, horpach) == 222);
static_assert(offsetof(ForestState, bombGround) == 224 && offsetof(ForestState, routeRow) == 228);
static_assert(offsetof(ForestState, sarina) == 235 && offsetof(ForestState, beeCaught) == 238);
static_assert(offsetof(ForestState, guardianPasses) == 243 && offsetof(ForestState, questLogEmptied29) == 246);
static_assert(offsetof(ForestState, saveHintSeen) == 249 && offsetof(ForestState, lakeRespawn) == 253);
static_assert(offsetof(ForestState, trapTimer) == 254);

extern ForestState gForestState;

// Story flags of the block.
constexpr u32 frf_HARP_STRINGS = 0x1;
constexpr u32 frf_RACE_OFFER = 0x2;
constexpr u32 frf_JECK_CAUGHT = 0x4;
constexpr u32 frf_NEAR_JECK = 0x8;
constexpr u32 frf_SILK_TAKEN = 0x10;
constexpr u32 frf_GROW_BACK = 0x20;
constexpr u32 frf_BASKET1 = 0x40;
constexpr u32 frf_BASKET2 = 0x80;
constexpr u32 frf_MANTIS_SCENE = 0x100;
constexpr u32 frf_MAZE_CLEARED = 0x200;
constexpr u32 frf_HELIANA_AWAKE = 0x800;
constexpr u32 frf_RAGA_GONE = 0x1000;
constexpr u32 frf_POPPA_HELD = 0x2000;
constexpr u32 frf_BET_RUNNING = 0x4000;
constexpr u32 frf_LONG_SHOW = 0x8000;
constexpr u32 frf_SHORT_SHOW = 0x10000;
constexpr u32 frf_RACE_WON = 0x20000;
constexpr u32 frf_TROPHY_PENDING = 0x40000;
constexpr u32 frf_GWEN_FREED = 0x80000;
constexpr u32 frf_BEAM_SHOW = 0x100000;
constexpr u32 frf_TARGET_LOWERED = 0x200000;
constexpr u32 frf_MELODY_SOLVED = 0x400000;
constexpr u32 frf_SHOP_OPEN = 0x800000;
constexpr u32 frf_BOOK2 = 0x1000000;
constexpr u32 frf_BOOK3 = 0x2000000;
constexpr u32 frf_RACE_QUEST = 0x4000000;
constexpr u32 frf_ARRIVAL_REMARK = 0x8000000;
constexpr u32 frf_SILK_FALLEN = 0x10000000;
constexpr u32 frf_TARGET_HIT = 0x20000000;

// Transient forest state, rebuilt at every map entry or by the scripts.
constexpr int FOREST_LAKE_MARKERS = 14;   // "W00" .. "W23", "WA", "WB"
constexpr int FOREST_LAKE_START = 12;     // "WA"
constexpr int FOREST_LAKE_EXIT = 13;      // "WB": the trip goes on to the toad's lair
constexpr int FOREST_ROUTE_ROWS = 5;
constexpr int FOREST_ROUTE_STOPS = 11;
extern const i8 kForestRaftRoutes[FOREST_ROUTE_ROWS][FOREST_ROUTE_STOPS];
extern u8 gForestToadArena;   // 1 or 2
extern i32 gForestLakeMarkers[FOREST_LAKE_MARKERS][3];
extern i32 gForestRiverMarkers[2][3];   // "RAFT1", "RAFT2"
extern GameObject* gForestCage;
extern GameObject* gForestOrb;
extern GameObject* gForestTarget;
extern u8 gForestVillagerLatch;   // the villagers of this visit are settled
// The harp's sparkle: 0 idle, 1 flying to the harp, 2 sparkling on it.
struct ForestHarpSparkle {
    u8 phase;
    i32 progress;
    i32 start[3];
    SoundChannel* loop;
};
extern ForestHarpSparkle gForestHarp;
extern i32 gForestGrowProgress;
extern u16 gForestRememberedScale;
extern i32 gForestLightClock;
extern SoundChannel* gForestOrbLoop;
extern i32 gForestBeamClock;
extern SoundChannel* gForestBeamLoops[2];
extern i32 gForestBeamHeroY;
extern i32 gForestQuake;            // the quake's strength after the toad
extern u8 gForestSaveHintPending;   // the save hint's answer opened the load/save menu
extern u8 gForestMelodyNotes;       // the trumpet notes recorded in this visit of the inn
extern ItemUseEntry gForestItemUses[];

// Story state, map entry and the per-frame logic with its sequences and shows.
void frs_ForgetTransient();
// A sound at a point, bound to the handle when one is given; a loop stopped and its handle cleared.
void frs_PlayAt(const char* sound, int pitch, const i32 at[3], SoundChannel** handle);
void frs_StopLoop(SoundChannel** loop);
void frs_TrophySequence(int step);
void frs_RaceStartSequence(int step);
void frs_GrowBackSequence(int step);
void frs_MantisSilkSequence(int step);
void frs_EmitDustStars(GameObject* obj, int n);
void frs_UpdateLightShow(int show);
void frs_DrawLightOrb();
void frs_ShowRipple(int p);
void frs_ShowSpark(int p);
void frs_ShowGlowBurst();
void frs_ShowDustBurst();
void frs_UpdateBeamShow();
void frs_UpdateHarpSparkle();
GameObject* frs_CreateTargetMarker(const i32 pos[3]);

// Conversations and the games they start: each speaker's stage is a byte of the story block.
constexpr int FOREST_REWARDS = 14;
constexpr int FOREST_LONG_SHOW_MS = 26000;
constexpr int FOREST_SHORT_SHOW_MS = 6000;
extern u8* const gForestTraderGoods;   // the shop's list at the head of the story block
extern u8 gForestRiddleAnswers;        // answers given to the riddle's questions
extern u8 gForestRiddleYes;            // of them, yes
void frs_GiveQuestReward(int index);
void frs_StartRaceTravel(int);
void frs_RaceFinished(int place);
void frs_AskRiddle();
void frs_Riddle1Answer(int answer);
void frs_Riddle2Answer(int answer);
void frs_RiddleAgainAnswer(int answer);
void frs_NotePoppa();   // flag 0x2000 by the poppa held now
void frs_BetGame(int step);
void frs_LightDuel(int step);
void frs_AskShop();
void frs_ShopAnswer(int answer);

// Item uses and the story scenes they and the zones start.
u32 frs_UseFairyGold(const char* item);
u32 frs_UseRayGlassE(const char* item);
u32 frs_UseRayGlassF(const char* item);
u32 frs_UseAntidote(const char* item);
void frs_FillRayGlass(int);
void frs_WakeHeliana(int);
void frs_PourAntidote(int);
void frs_MoonBeamSequence(int step);
void frs_SmileSequence(int step);
void frs_AntidoteSequence(int step);
void frs_RagaSequence(int step);
void frs_EndSequence(int step);
void frs_FairyBurstTick(int);
void frs_FairyBurst(int fairy);
int frs_FairyBurstsOn();
void frs_EmitBlueDust(const i32 pos[3]);
void frs_CheckKoboldDoor();
void frs_OnToadKilled();

// The kobold fort: the twister hunts while active, dissolves after the chief's death; the chief marks
// itself active every frame it runs.
extern u8 gTwisterActive;
extern u8 gTwisterDissolving;
extern u8 gKoboldChiefActive;
constexpr int TWISTER_PIECES = 8;
extern GameObject* gTwisterPieces[TWISTER_PIECES];   // its leaf logs; null where the pool refused one
void frs_UpdateTwisterSmoke(GameObject* puff);
void frs_StartTwister();

// The toad in its lair (map 28): the boss table, its parts and the fight. The fight keeps its objects
// with their serials, so an object whose record another took is not answered for.
struct ToadHeld {
    GameObject* obj;
    u32 serial;
};
constexpr int TOAD_JELLIES = 4;
constexpr int TONGUE_BOXES = 6;
struct ToadFight {
    ToadHeld toad, knob, tongue, deadTongue, slime, basket, bees[2], jellies[TOAD_JELLIES], boxes[TONGUE_BOXES];
    VertexCapture capture;   // the toad's four marked vertices, where the jellyfish sit
    u8 phase;                // 0 leaping away, waiting at home; 1 leaping in, then fighting
    u8 onGround, jumpStarted;
    u8 code;   // attack 0..6
    u8 sub;
    u8 attacking, tongueAtBasket, beesActive;
    u8 releases;      // of the bees, 0..4
    u8 tonguePhase;   // 0 growing, 1 shrinking, 2 retracted, 3 stuck at the basket
    u8 slimeActive, arena, animEnded, struckBasket;
    i32 barDelay, idle, attackTimer, leafTimer, slimeTimer, jellyDropTimer, boxCooldown;   // ticks
    SoundChannel *general, *tongueSlot, *wind, *bee;
    i32 windVolume;
    i32 maxHp, lastHp, snapshot;
    i32 swarm[3];
    u16 savedHeading;
    i32 tongueLength;
};
extern ToadFight gToadFight;
CreatureType* frs_GetBossTable();
GameObject* frs_ToadHeld(const ToadHeld& held);
GameObject* frs_CreateToad(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
GameObject* frs_CreateToadKnob(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
GameObject* frs_CreateTongue(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
GameObject* frs_CreateDeadTongue(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
GameObject* frs_CreateSlime(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
void frs_UpdateToad(GameObject* toad);
void frs_ToadDeath(GameObject* toad);
void frs_ToadRemoved(GameObject* toad);
void frs_ToadAnimEnd(GameObject* toad);
void frs_UpdateSlime(GameObject* slime);
void frs_DeadTongueHook(GameObject* tongue);
void frs_UpdateTongueHitBox(GameObject* box);
void frs_UpdateBeeBasket(GameObject* basket);
void frs_ToadJellyVolley(GameObject* toad);
void frs_ToadWink(GameObject* toad);
void frs_ToadJellyDrop(GameObject* toad);
void frs_ToadPoison(GameObject* toad);
// The attack from the hit points, the jellyfish alive and whether slime is out; 0 or -1 chooses again.
int frs_ChooseToadAttack(int hitPoints, int jellies, int slimeOut);
void frs_SetQuackZone(u8 value);

// The zones' sequences.
void frs_SaveHintAnswer(int answer);
void frs_BridgeQuakeSequence(int step);
void frs_GuardianSequence(int step);
void frs_SilkHintSequence(int step);
void frs_EntBowSequence(int step);
void frs_ShrinkSequence(int step);
void frs_HarpSequence(int step);
void frs_TrumpetRipple(int trumpet);
void frs_ApplyTargetPatch(int);
