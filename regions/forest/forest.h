// regions/forest/forest.h — region 4, the fairy forest: the entry points of its RegionHandlers record,
// its creatures, its biting plant and its scenery objects.
#pragma once

#include "foundation/types.h"
#include "world/object.h"

struct GameObject;
struct SoundChannel;
struct CreatureType;
struct ObjectType;
struct NpcType;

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

void frs_CaptureVertexPoints(GameObject* obj, const ShortVector* vertices);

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
