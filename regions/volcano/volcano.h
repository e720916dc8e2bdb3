// regions/volcano/volcano.h — region 7, the volcano: the entry points of its RegionHandlers record,
// its story block and the routines its scripts share.
#pragma once

#include <cstddef>

#include "foundation/types.h"
#include "regions/common/region.h"
#include "world/object.h"

struct GameObject;
struct CreatureType;
struct ObjectType;
struct NpcType;
struct SoundChannel;
struct SoundEmitter;
struct Light;
struct Sprite;

constexpr int VOLCANO_GOODS = 15;   // 5-byte entries the trader's list may hold, its end mark included
constexpr int VOLCANO_GOODS_SIZE = VOLCANO_GOODS * 5;
constexpr int VOLCANO_MONOLITHS = 12;
constexpr int VOLCANO_PLUMES = 7;

// The volcano's story block, as a save keeps it. Bytes are flags or small counts unless marked.
struct VolcanoState {
    u8 traderGoods[VOLCANO_GOODS_SIZE];   // ends at the first entry whose item is 127
    u8 zero75[62];
    u8 reflectorTurns;   // map 5: bit i, reflector A..D at heading 1024
    u8 ballsPlaced;
    u8 guardPassed;
    u8 arrivalSeen;
    u8 oldOneSceneDone;
    u8 switchPlatformState;   // map 6: 0 idle, 1 started, 2 followed up
    u8 masterMet;
    u8 prayerState;   // 0, then 2 once the prayer has spoken
    u8 fredoState;
    u8 brotherState;
    u8 zero147;
    u8 coinsFound;
    u8 pinboardPage;
    u8 workerState;   // 0, 1 met, 3 wall blown, 4 pipe repaired
    u8 wallBlown;
    u8 stableBoyMet;
    u8 arrestState;
    u8 shovelSceneDone;
    u8 masterMoved;   // 0, 1 after the first talk, 2 at his second place
    u8 rulesRead;     // bit i: jail rule i + 1
    u8 rulesReadCount;
    u8 jailOpened;
    u8 magnetTurned;
    u8 gamblerBeaten;
    u8 gamblerWifeGone;
    u8 pipeRepaired;
    u8 steamCut;
    u8 jailDoorArmed;
    u8 barterStep;
    u8 barterTrader;
    u8 magnetFieldArmed;
    u8 stompZone;
    u8 bucketOnScale;
    u8 grandpaThanked;
    u8 lightRiddleSolved;
    u8 dungeonArrived;
    u8 gearLeverUsed;
    u8 dungeonVisited;
    u8 zero175;
    u16 manaFountainLevel;   // map 2: the fountain's hit points when the map was left
    u8 door7Opened;
    u8 riddleRunArmed;
    u8 switchLogicLast;
    u8 zero181[3];
    i32 gearAngles[3];   // map 3: the gears' pitch, the low 16 bits used
    u8 moonStep;         // 0..16, 17 solved
    u8 wyrmMusic;        // 0 or 1 normal, 2 fast, 99 the wyrm is dead
    u8 wyrmDead;
    u8 riddlePlatformDone;
    u8 wyrmWallBroken;
    u8 monolithProgress;   // 0..12
    u8 wrongMonolith;      // 0, or the 0-based index of the monolith touched out of order
    u8 guardianStage;      // 0..5
    u8 crystalKeyMounted;
    u8 finalTalkStarted;
    u8 chainBits;
    u8 saveHintShown;
    u32 talkFlags;   // bit 0: the village trader's conversation is open
    u8 guardTalked;
    u8 zero213[3];
};

static_assert(sizeof(VolcanoState) == 216);
static_assert(offsetof(VolcanoState, reflectorTurns) == 137);
static_assert(offsetof(VolcanoState, masterMet) == 143);
static_assert(offsetof(VolcanoState, coinsFound) == 148);
static_assert(offsetof(VolcanoState, rulesRead) == 156);
static_assert(offsetof(VolcanoState, stompZone) == 168);
static_assert(offsetof(VolcanoState, lightRiddleSolved) == 171);
static_assert(offsetof(VolcanoState, manaFountainLevel) == 176);
static_assert(offsetof(VolcanoState, door7Opened) == 178);
static_assert(offsetof(VolcanoState, switchLogicLast) == 180);
static_assert(offsetof(VolcanoState, gearAngles) == 184);
static_assert(offsetof(VolcanoState, moonStep) == 196);
static_assert(offsetof(VolcanoState, monolithProgress) == 201);
static_assert(offsetof(VolcanoState, chainBits) == 206);
static_assert(offsetof(VolcanoState, saveHintShown) == 207);
static_assert(offsetof(VolcanoState, talkFlags) == 208);
static_assert(offsetof(VolcanoState, guardTalked) == 212);

extern VolcanoState gVolcanoState;
extern GameObject* gVolcanoSwitchLogic;   // made by the set-up of maps 2 and 3

void vlc_Update();
void vlc_GetStateBlock(void** block, u32* length);
void vlc_HandleWalkIn(const char* zoneName);
void vlc_HandleAction(const char* name);
void vlc_HandleTalk(const char* name);
void vlc_EnterMap();
void vlc_EnterOtherMap();   // the set-up of maps 2-6 and 8, after the common part
void vlc_StoreMapState();
GameObject* vlc_CreateBoss(const char* key, const i32 pos[3], const char* animName);
GameObject* vlc_CreateCreature(const char* key, const i32 pos[3], const char* animName);
CreatureType* vlc_GetCreatureTable();
void vlc_ResetState();
ObjectType* vlc_GetObjectTable();
NpcType* vlc_GetNpcTable();

// --- The per-frame rules ------------------------------------------------------------------------

// Map 8's monolith reset and glows, and the switch-platform ride of map 6 (not saved).
struct VolcanoFrame {
    u8 monolithResetRequested;
    i32 resetFade;
    i32 resetTick;
    i32 glowPhase;
    i32 crystalLight[4];
    SoundChannel* crystalHum[4];
    u8 beamLoopOn;
    GameObject* platform4;
    u8 platform4LastStop;
    u8 saveMenuPending;   // map 4: the save hint opened the load/save menu
};
extern VolcanoFrame gVolcanoFrame;

extern const i32 kVolcanoMonoliths[VOLCANO_MONOLITHS][3];

// What the frame rules draw through; tests record it.
struct VolcanoCalls {
    void (*drawGlow)(const i32 pos[3], u32 size, int r, int g, int b, u32 flags, int style);
};
extern VolcanoCalls gVolcanoCalls;

// The point lies in the terrain area drawn around the camera this frame (x and z, half-open).
bool vlc_IsInMapWindow(const i32 point[3]);

// --- The village --------------------------------------------------------------------------------

// The village's steam: its two sound emitters (0 the boiler, 1 the broken pipe) and its plumes.
struct VolcanoSteam {
    SoundEmitter* sound[2];
    GameObject* plumes[VOLCANO_PLUMES];
    i8 plumeCount;
    GameObject* brokenPipeSteam;
    GameObject* jailBarrier;
};
extern VolcanoSteam gVolcanoSteam;
extern u8 gVolcanoLastStompFrame;   // the last "POPOP_STOMP" frame the stomp handler acted on

// Step routines: the emitter's volume base up or down by 10 every 300 ms, within 0..80.
void vlc_RaiseSteam(int which);
void vlc_LowerSteam(int which);
// A steam plume at the point, not listed; null when none could be made.
GameObject* vlc_CreateSteamPlume(const i32 pos[3]);

// --- The other maps' set-up ---------------------------------------------------------------------

// What the dungeons' and outer maps' set-ups make or find, kept until the next entry.
struct VolcanoDungeon {
    GameObject* floorSwitches[6];
    i8 floorSwitchCount;
    GameObject* gears[3];
    GameObject* gearBlocks[3];
    GameObject* shachLift;
    ObjectCallback crystalRemovalHook;   // what "SHACH D CRYSTAL" did when removed, before the riddle's
    Light* holeLights[3];                // map 5: the unsolved holes of the ball riddle
    GameObject* reflectors[4];
    Light* crystalLights[4];             // map 8
    i32 guardianPresence;
    u8 skipNextMoonZone;
    Sprite* oldOnePlasma;   // map 6: the Old One's effects
    Sprite* oldOneLightning;
    Sprite* beamPlasma;   // map 8: the crystal beams'
    Sprite* beamLightning;
    Sprite* beamDust;
};
extern VolcanoDungeon gVolcanoDungeon;

// The second wyrm's parts as its creation made them (root, six segments, head, left and right ear),
// with their records' numbers then, and what its glimpse steers it by. Kept from one to the next.
constexpr int WYRM2_PARTS = 10;
struct VolcanoWyrm2Parts {
    GameObject* parts[WYRM2_PARTS];
    u32 serials[WYRM2_PARTS];
    u8 count;
    i32 anchor[3] = {};   // where the root is held
    i16 phase = 0;        // of the wave
    i16 offsets[6] = {};  // heading offsets of the segments; only the sixth's bends
    i32 spacing = 1024;   // 2048 from the end of the first body move on
    u8 visible = 0;
    u8 jawOpen = 0;
    VertexCapture eyes = {};
};
extern VolcanoWyrm2Parts gVolcanoWyrm2Parts;
// Marks the parts the creation made removed and forgets them.
void vlc_RemoveWyrm2Parts();
// Part i of the second wyrm (0 the root, 1-6 the segments, 7 the head, 8 and 9 the ears) while it is
// still its own, or null.
GameObject* vlc_Wyrm2Part(int i);
// The glimpse of the second wyrm in the break-through; not saved.
struct VolcanoGlimpse {
    i32 timer;   // 0 the start, 9999 done
    i32 baseZ;   // of "WYRM" when it began
    u8 attacking;
    u8 retreated;   // its sound played: set once, never cleared
};
extern VolcanoGlimpse gVolcanoGlimpse;
void vlc_RunWyrmGlimpse(int);
void vlc_UpdateWyrm2(GameObject* root);
void vlc_MoveWyrm2Body(GameObject* root);
void vlc_UpdateWyrm2Jaw(GameObject* head);
void vlc_UpdateWyrm2Ear(GameObject* ear);
void vlc_DrawWyrm2Eyes(GameObject* head);
// A wyrm's head: named "WYRM_HEAD", the set "WYRMHEAD" roaring, its jaw's behaviour and its eyes' draw.
void vlc_LookLikeWyrmHead(GameObject* head, ObjectCallback jaw, ObjectCallback eyes);
// A wyrm's jaw: the head's key-frame blend down to 512 while open is 1, up to 3584 while it is 0.
void vlc_DriveWyrmJaw(GameObject* head, u8 open);
// An ear on its head, swinging by its phase to its side (0 left, 1 right).
void vlc_SwingWyrmEar(GameObject* ear, const GameObject* head, u8 side, u16* phase);

// The switch-logic object of maps 2 and 3: the pattern its switches must show.
struct VolcanoSwitchLogic {
    void (*match)(int step);
    void (*mismatch)(int step);
    u8 pattern;
    u8 result;   // 1 after a match
    u8 countdown;
};
// A torch checker: the door stays open while its torches show the pattern.
struct VolcanoTorchChecker {
    u8 rule;   // 0 every torch as the pattern, 1 any torch
    u8 pattern;
    u8 output;   // 1 the door is open
    u8 count;
    GameObject* torches[2];
    GameObject* door;
    u8 lastPattern;
};
// The crumbling lift of the first dungeon.
struct VolcanoShachLift {
    u8 off;   // 1: the behaviour does nothing
    i32 stopHeight;
    u8 state;   // 0 descending .. 4 done
    i32 shake;
    u8 stopped;   // the stop has sounded
};
// A blade wheel of map 3 and the collider that blocks its way while it is shut.
struct VolcanoBladeWheel {
    GameObject* block;
    i32 open;
};
template <typename T> inline T* vlc_Area(GameObject* obj)
{
    static_assert(sizeof(T) <= sizeof(ObjectClassArea));
    return reinterpret_cast<T*>(obj->area.raw);
}

// The flipper table's points: holes 0 to 2 are points 2 to 4, the ball starts on point 10.
extern const i32 kVolcanoTrackPoints[17][3];
// Each ball kind by the holes solved when it is laid: its name, model colour and glow.
struct VolcanoBallKind {
    const char* name;
    u8 colour[3];
    u8 glow[3];
};
extern const VolcanoBallKind kVolcanoBallKinds[3];

// --- Objects and people ------------------------------------------------------------------------

// The flipper game's values a rolling ball keeps in its record.
struct VolcanoBallArea {
    i32 ground;
    i32 spinRate;
    i32 fallHeight;   // 0: not falling
    u8 sinking;
    u8 direction;      // 0 -z, 1 +x, 2 +z, 3 -x
    i8 lastJunction;   // -1: none yet
    u8 glow[3];
    SoundChannel* channel;
};
static_assert(sizeof(VolcanoBallArea) <= sizeof(ObjectClassArea));
inline VolcanoBallArea* vlc_BallArea(GameObject* obj) { return reinterpret_cast<VolcanoBallArea*>(obj->area.raw); }

void vlc_MagnetIdle(GameObject* obj);
void vlc_InitMagnet(GameObject* obj);
void vlc_InitFlipperStop(GameObject* obj);
void vlc_InitRollingBall(GameObject* obj);
void vlc_InitDungeonDoor(GameObject* obj);
void vlc_InitStonePlatform(GameObject* obj);
void vlc_InitDungeonPlatform(GameObject* obj);
void vlc_InitLever(GameObject* obj);
void vlc_InitMagicTorch(GameObject* obj);
void vlc_InitFragileFloor(GameObject* obj);
void vlc_PickUpEvidence(GameObject* obj);
void vlc_UpdateTalis(GameObject* npc);
void vlc_UpdateOldOne(GameObject* npc);

// --- Walk-in zones, action zones, talk and the timed rotator ---------------------------------

// The villager who turns the hero back: who speaks, the line, where the hero walks back to.
struct VolcanoTurnBack {
    const char* speaker;
    const char* key;
    const i32* point;
    int step;
};
constexpr int VOLCANO_SPEAKER_SIZE = 32;
extern VolcanoTurnBack gVolcanoTurnBack;
extern char gVolcanoTurnBackSpeaker[VOLCANO_SPEAKER_SIZE];
extern const u8 kVolcanoMoonSequence[16];
constexpr int VLC_TURNBACK_RECORD = 3;   // the argument that stands for the shared record

void vlc_RunTurnBack(int arg);   // 1 the box closed, 2 the end, VLC_TURNBACK_RECORD the record
void vlc_RunMasterWelcome(int step);
void vlc_RunGuardTurnBack(int step);
void vlc_RunJailDoorTurnBack(int step);

// --- The bosses: the small wyrm in the dungeon walls and the wyrm of map 4 ----------------------

CreatureType* vlc_GetBossTable();
GameObject* vlc_CreateSmallWyrm(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
void vlc_UpdateSmallWyrm(GameObject* wyrm);
void vlc_UpdateSmallWyrmFireball(GameObject* fireball);
void vlc_OnSmallWyrmDeath(GameObject* wyrm);
// Sparks flying off the source, of that sprite set and animation, in the colour word (red, green,
// blue, draw mode from the low byte up); flat ones have no size.
void vlc_WyrmSparks(const GameObject* source, int set, int anim, u32 colourWord, bool flat, int count);
// "VBOSS_BALLHIT" at the point, a little lower or higher each time.
void vlc_WyrmBurstSound(const i32 pos[3]);

constexpr int WYRM_SEGMENTS = 15;
constexpr int WYRM_PARTS = WYRM_SEGMENTS + 5;   // the body, the segments, the head, two ears, the sensor
constexpr i32 WYRM_SENTINEL = 1000;              // the hit points every part keeps between two frames

// The wyrm's fight record: one wyrm at a time, set up by its creation and not saved. Its parts are
// kept with their records' numbers then, so a later occupant of a record is never taken for one.
struct VolcanoWyrmFight {
    GameObject* head;
    u32 headSerial;
    // The rest as a creation starts it.
    GameObject* body = nullptr;
    GameObject* segments[WYRM_SEGMENTS] = {};   // 0 next to the body, 14 next to the head
    GameObject* ears[2] = {};                   // left, right
    GameObject* biteSensor = nullptr;
    u32 serials[WYRM_PARTS] = {};   // in the order of the parts above, the body first
    VertexCapture eyes = {};        // the head's two marked vertices and their world points
    i32 hitPoints = 0, maxHitPoints = 0, shownHitPoints = 0;
    i32 spacing = 1024;   // between neighbouring segments
    i32 reach = 0;        // extra spacing of the last four segments and the head in a bite
    i32 aim[3] = {};
    u8 aimLocked = 0, aimOutside = 0;
    u8 attack = 0;   // 0 none, 1 bite, 2 fireball, 3 fire breath, 4 torpedoes, 5 laser
    i16 attackTimer = 0;
    u8 biteStage = 0, fireballStage = 0, breathStage = 0, eyeStage = 0;
    i16 actionTimer = 0;
    i16 biteAngle = 0;   // kept from one wyrm to the next
    i16 flameTimer = 0;
    i16 flameHitTimer = 0;   // kept
    i16 eyeTimer = 0;
    i16 eyeGlow = 200;
    i32 laserPoint[3] = {};
    u8 wyrmJawOpen = 0;   // 1 drives the jaw's blend down to 512, 0 up to 3584
    u8 biteSensorOn = 0, neckTracking = 1, pulseOn = 1;
    i16 pulseAmplitude = 0;
    u16 pulsePhase = 0;
    i16 waveTime = 0;
    i16 segmentYaw[WYRM_SEGMENTS] = {};
    SoundChannel* voice = nullptr;   // cleared by the sound system when the sound ends
    SoundChannel* loop = nullptr;
    u8 dying = 0;
};
extern VolcanoWyrmFight gVolcanoWyrmFight;
bool vlc_WyrmAlive();
// The part of the record still its own, or null.
GameObject* vlc_WyrmPart(int index);
// The world point of eye i: its marked vertex while the head's model has one, else the head.
const i32* vlc_WyrmEye(int i);

GameObject* vlc_CreateWyrm(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
void vlc_UpdateWyrmJaw(GameObject* head);
void vlc_UpdateWyrmEar(GameObject* ear);
void vlc_UpdateWyrmBiteSensor(GameObject* sensor);
void vlc_DrawWyrmEyes(GameObject* head);
void vlc_OnWyrmRemoved(GameObject* body);
void vlc_UpdateWyrm(GameObject* body);
void vlc_MoveWyrmNeck(GameObject* body);
// The attack choice of a frame: with none running and the timer run out, by the zone the hero is in.
void vlc_ChooseWyrmAttack();
// The experience of a kill of that rule by a hero of that level: a third less per level above it.
int vlc_WyrmExperience(int experience, int ruleLevel, int heroLevel);
// The running attack's stage for this frame (attacks 1 to 4; 5 is the laser's own routine).
void vlc_RunWyrmAttack(GameObject* body);
void vlc_RunWyrmLaser(GameObject* body);
void vlc_UpdateWyrmFireball(GameObject* fireball);
void vlc_UpdateWyrmFlame(GameObject* flame);
void vlc_UpdateWyrmTorpedo(GameObject* torpedo);
// The spawn hook of the wyrm's fireball's emitter: one trail sprite, or null.
GameObject* vlc_EmitWyrmFireballTrail(GameObject* emitter);
constexpr i32 WYRM_SWEEP_Z = 108544, WYRM_SWEEP_WEST = 120832, WYRM_SWEEP_EAST = 149504;

constexpr int VOLCANO_ROTATIONS = 10;
constexpr int VLC_LEAVE = 9999;   // a rotator target that leaves its angle alone
struct RotationSlot {
    GameObject* object;   // null: free
    i32 axis;             // 0 pitch, 1 heading, 2 roll
    i32 interval[3];      // ms between two steps, at least 1
    i32 value[3];         // angle * 1000
    i32 rate[3];          // angle * 1000 per step at a frame step of 4096, before the factor 8
    i32 target[3];        // pitch, heading, roll
    i32 inUse;
};
extern RotationSlot gVolcanoRotations[VOLCANO_ROTATIONS];
extern i8 gVolcanoRotationsRunning;

int vlc_RotateObjectTimed(GameObject* obj, int pitch, int heading, int roll, int ms);
void vlc_StepObjectRotation(int slot);

// --- The dungeons' mechanisms, riddles, lift, arcs and coal ----------------------------------

extern u8 gVolcanoGearSpinning;   // map 2: the gear ticks back after its lever
// What the mechanisms keep between their calls for the whole run of the program.
struct VolcanoMechanisms {
    i8 switchDoorPace;          // divides the map-3 switch doors' delays: 1, then 2 after their first run
    i32 riddleRoomTick;         // calls of the riddle room's test
    SoundChannel* liftSound;    // the lift's "ELEVATOR", while it sounds
};
extern VolcanoMechanisms gVolcanoMechanisms;

// What the arcs draw through; tests record it.
struct VolcanoArcCalls {
    void (*drawBeam)(const i32 from[3], const i32 to[3], Sprite* sprite, i32 width, u32 phase1, i32 amp1, i32 step1,
                     u32 phase2, i32 amp2, i32 step2, u32 flags, i32* endOut, u32 phase3, i32 amp3, i32 step3);
};
extern VolcanoArcCalls gVolcanoArcCalls;

// An electric arc: two wobbling ends, lit for the first half of each crackle.
struct VolcanoArc {
    i32 phase;
    i32 crackle;   // 0..299: lit below 150
    i32 spread, wobbleY, wobbleZ, length;
    Light* lights[2];   // null when the pool had none
    Sprite* lightning;
};
// A glowing coal: the spell object's own item index stays first in its record.
struct VolcanoCoal {
    u16 itemIndex;
    i32 phase;
    Sprite* plasma;
    Sprite* dust;
    Sprite* twister;
    Sprite* shockwave;
};

// Turns the hero to face the point (the cut-scenes' walks and the riddles' doors).
void vlc_FaceHeroTowards(const i32 point[3]);
void vlc_DrawGlowingCoal(GameObject* coal);

// --- Called here, built with the Parts that own them ------------------------------------------

void vlc_RunArrest(int step);
void vlc_RunWorkerBlast(int step);
void vlc_RunPipeRepair(int step);
void vlc_RunGamblerGame(int step);
void vlc_OpenVillageTrader(int step);
void vlc_TalkBarterTrader(u8 trader);
void vlc_RunCrystalCandidate(int step);
void vlc_RunMasterFarewell(int step);
void vlc_PlaceBucketOnScale(int step);
void vlc_StartFlipperBall(int step);
void vlc_TouchMonolith(i8 n);
void vlc_RunGuardianRiddle(int step);
void vlc_RunGuardianReminder(int step);
void vlc_RunGearLever(int step);
void vlc_TurnGear(i8 gear);
void vlc_RunTorchDoorsClose(int step);
void vlc_RunTorchesOut(int step);
void vlc_StartSwitchPlatform(int step);
void vlc_MountCrystalKey(int step);
void vlc_RunMoonSolved(int step);
void vlc_RunOldOneScene(int step);
void vlc_RunFinale(int step);
void vlc_RunShachGuards(int step);
void vlc_RunWyrmBreakthrough(int step);
void vlc_RunSaveHint(int step);

void vlc_HandleStomp(u8 keyframe);
void vlc_RunStompRule();   // the map-1 frame's random stomps and the bucket's
void vlc_WaitJailRelease(int);
void vlc_ClearRotations();   // empties the timed rotator's slots
bool vlc_IsRiddleRoomFilled();
void vlc_RunRiddlePlatform(int step);
void vlc_RunVision(int step);
void vlc_UpdateCrystalLights(u8 n);
void vlc_EmitResetSparks();
void vlc_RunMonolithBeams();
void vlc_DrawGuardianEyes();
void vlc_RunGuardianPowerUp();
void vlc_InitGambleBall(GameObject* obj);
void vlc_InitShachLift(GameObject* obj);
void vlc_InitWallFace(GameObject* obj);
void vlc_InitCrystal(GameObject* obj);
void vlc_InitCrystalLight(GameObject* obj);
void vlc_InitLifePool(GameObject* obj);
void vlc_InitRamA(GameObject* obj);
void vlc_InitRam(GameObject* obj);
void vlc_InitFlipper(GameObject* obj);
void vlc_InitPrism3(GameObject* obj);
void vlc_InitPrism4(GameObject* obj);
void vlc_InitLock(GameObject* obj);   // swings out, stands or swings in by its row
void vlc_InitVisionEffect(GameObject* obj);
void vlc_UpdateSwitchLogic(GameObject* obj);
void vlc_RunSwitchRiddleSolved(int step);
void vlc_RunSwitchDoors(int step);
void vlc_UpdateBladeWheel(GameObject* obj);
void vlc_RunDungeonArrival(int step);
void vlc_OnRiddleCrystalRemoved(GameObject* obj);
void vlc_UpdateShachLift(GameObject* obj);
void vlc_UpdateTorchChecker(GameObject* obj);
void vlc_SetupElectricArc(GameObject* arc, int spread, int wobbleY, int wobbleZ, int length, int range);
void vlc_UpdateElectricArc(GameObject* arc);
void vlc_SetupGlowingCoal(GameObject* coal);
void vlc_DrawBallGlow(GameObject* ball);
void vlc_SpawnFlipperBall(int zero);
void vlc_RunArrival(int step);

// --- The outer volcano's scenes: the arrival, the Old One, the vision and the finale ------------

// The Old One's shield over the place (kind 9): it flies to its target, raises its dome, pulses and,
// once removed, shrinks away first.
struct VolcanoShieldArea {
    i32 start[3];
    i32 target[3];
    u8 state;   // 1 sparks, 2 flight, 3 the dome rises, 4 grows, 5 pulses, 6 shrinks
    GameObject* dome;   // null when none could be made
    u32 domeSerial;
    i32 fullSize;
    i32 growth;
    SoundChannel* loop;   // "SHIELDLOOP"
};
// The beam that pulls Talis to the Old One (kind 9).
struct VolcanoPullBeamArea {
    i32 start[3];
    i32 target[3];
    GameObject* talis;   // null when she was not found
    u32 talisSerial;
    u8 state;   // 1 reaching out, 2 caught, 3 pulling back
    i32 phase;
};
// What the Old One's scene keeps while it runs (not saved).
struct VolcanoScene {
    GameObject* talis;
    GameObject* oldOne;
    GameObject* arcan;
    GameObject* shield;   // null when the pool had no record
    u32 shieldSerial;
    i16 flashLevel;
    u8 flashAppearing;
};
extern VolcanoScene gVolcanoScene;

constexpr int VLC_FLASH_APPEAR = 1;   // the start values of the spirit flash
constexpr int VLC_FLASH_VANISH = 2;

// The speaker's mark goes up (the last one's down) and the line is queued with its next step.
void vlc_SpeakMarked(const char* speaker, const char* key, void (*routine)(int), int next);
void vlc_UpdatePlasmaShield(GameObject* shield);
void vlc_OnShieldRemoved(GameObject* shield);
void vlc_UpdatePullBeam(GameObject* beam);
// Starts a flash that brings a figure forth (VLC_FLASH_APPEAR) or makes it vanish (VLC_FLASH_VANISH).
void vlc_DrawSpiritFlash(int start);
// The flash as the figure's draw callback.
void vlc_DrawSpiritFlash(GameObject* figure);

// --- Gates, prisms, rams, the lift and the flipper -----------------------------------------------

// A lock gate: the swing's progress 0..4096, its angles at set-up, 0 swinging out, 1 back.
struct VolcanoLockArea {
    i32 swingTimer;
    u32 homeAngles[3];   // heading, pitch, roll
    u32 swingPhase;
};
// A ram: its phase (a waiting "V_RAMME" keeps the hero's distance there), its two ends and, for
// "V_RAMME", whether the hero has started it.
struct VolcanoRamArea {
    i32 rampPhase;
    i32 homePos[3];
    i32 endPos[3];
    u32 rampStarted;
};
// The flipper: one flip's progress 0..8191, a script's request and its box's far z at rest.
struct VolcanoFlipperArea {
    i32 flipTimer;
    u32 flipRequest;
    i32 flipMaxZ;
    BoxCollider* box;   // null when no collider slot was free
};

void vlc_SwingLockOut(GameObject* gate);
void vlc_HoldLock(GameObject* gate);
void vlc_SwingLockIn(GameObject* gate);
void vlc_TurnPrism(GameObject* prism);
void vlc_UpdateRam(GameObject* ram);
void vlc_UpdateRamA(GameObject* ram);
void vlc_UpdateFlipper(GameObject* flipper);

// --- The flipper ball game ---------------------------------------------------------------------

// The new direction at junction j for reflector bit b and incoming direction d, and the point
// the ball heads for after junction j in its new direction.
extern const u8 kVolcanoTurnTable[6][2][4];
extern const u8 kVolcanoTargetTable[6][4];

// The game's running values (not saved): the ball in play, the smoke countdown, the heading the
// camera was last turned to.
struct VolcanoFlipperGame {
    GameObject* ball;
    u32 ballSerial;
    i32 smoke;
    i32 lastHeading;
};
extern VolcanoFlipperGame gVolcanoFlipperGame;

// The holes solved, as far as the game reads them: 0..3.
int vlc_BallsPlaced();
// The ball in play, or null when none is (or its record has been taken since).
GameObject* vlc_FlipperBall();
void vlc_KickFlipperBall(int step);
void vlc_UpdateFlipperBall(GameObject* ball);
void vlc_CheckFlipperHole(int point, GameObject* ball);
void vlc_RelightHole(int hole);
void vlc_FollowFlipperBall(int step);

// --- The jail, the worker's blast and the bucket on the scale ------------------------------

// Calls of the wait for the jail's release, counted over the whole run of the program.
extern i32 gVolcanoJailReleasePolls;
// The scale under the stomping POPOP of the village, kept for the whole run (not saved).
struct VolcanoScale {
    u8 state;            // 0 empty, 1 a bucket waits for the stomp, 2 the flat bucket lies there
    u8 stompRunning;     // a random stomp has not reached its frame 4 yet
    u8 releaseLatch;     // frame 4 lets the POPOP run on by itself
    u8 bucketSequence;   // the bucket is being put down: no random stomp starts
};
extern VolcanoScale gVolcanoScale;
extern const i32 kVolcanoBoilerPlumes[4][3];
extern const i32 kVolcanoBrokenPipe[3];

// A steam plume at the point, listed while the list has room; null when none could be made.
GameObject* vlc_AddSteamPlume(const i32 pos[3]);
void vlc_RunJailRelease(int step);
void vlc_ShrinkSmoke(int);
void vlc_CrushBucket(int step);
void vlc_ReturnFlatBucket(int step);

// --- The creatures -----------------------------------------------------------------------------

// Arkan's pose, as the Old One's scene sets it: 0 seated, 1 the frozen loop, 2 frozen still.
extern u8 gVolcanoArkanPose;
constexpr int VLC_DRONE_COUNTER = 7;    // the old drones alive, counted each frame
constexpr int VLC_KNIGHT_COUNTER = 6;   // the haunted knights alive
constexpr int VLC_ABT_SUMMONS = 6;      // knights one ABT conjures in its life

// The droid door's words, over the standard frame's: the drones it let out, its phase (0 opening or
// waiting, 1 releasing, 2 closing) and the door's opening 0..4095, a word of its own.
struct VolcanoDroidDoorArea {
    CreatureArea creature;   // its attackTimer is the wait before the next opening
    u8 animState;
    u8 phase;
    i16 released;
    i32 door;
};
// Arkan's two poses, the animations of its set.
struct VolcanoArkanArea {
    CreatureArea creature;
    i8 firstPose;
    i8 secondPose;
};

void vlc_UpdateFireFace(GameObject* cr);
void vlc_UpdateFireFace2(GameObject* cr);
void vlc_OnFireFaceDeath(GameObject* cr);
void vlc_OnFireFace2Death(GameObject* cr);
void vlc_UpdateDroidEmitter(GameObject* cr);
void vlc_OnDroidEmitterDeath(GameObject* cr);
void vlc_UpdateOldDrone(GameObject* cr);
void vlc_UpdateAbt(GameObject* cr);
void vlc_UpdateHauntedKnight(GameObject* cr);
void vlc_UpdateRapid(GameObject* cr);
GameObject* vlc_CreateArkan(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
void vlc_UpdateArkan(GameObject* arkan);
void vlc_SetArkanPose(u8 pose);

// The table's other rows, built with their own behaviours.
void vlc_UpdateShooter1(GameObject* cr);
void vlc_UpdateShooter2(GameObject* cr);
void vlc_UpdateShooter3(GameObject* cr);
void vlc_UpdateShooter4(GameObject* cr);
void vlc_UpdateShooter5(GameObject* cr);
void vlc_UpdateShooter6(GameObject* cr);
void vlc_OnShooterDeath(GameObject* cr);
void vlc_UpdateParrot(GameObject* cr);
void vlc_UpdateButterfly(GameObject* cr);
void vlc_UpdateShachLizard(GameObject* cr);
GameObject* vlc_CreateWyrm2(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);

// --- The animals and the shooter map's flyers -----------------------------------------------------

// Their words over the standard frame's: the phase (the butterfly's bob, a flyer's weave or tumble,
// the frame's timer word), the shot timer, a timer of one kind (the lizard's pause, V_SHOOTER3's
// pace, V_SHOOTER5's age) and V_SHOOTER3's flight stage, each 0 when the creature is made.
struct VolcanoFlyerArea {
    CreatureArea creature;   // V_SHOOTER5's side is its courage byte
    u8 animState;
    u8 attackDone;
    i16 phase;
    i16 shotTimer;
    i16 timer;
    u8 stage;
};
constexpr i32 VLC_FLYER_HEIGHT = 6144;   // the shooter map's flyers keep to it
// A shot-down flyer: it sinks and tumbles until it strikes something or is low, then bursts.
void vlc_UpdateShooterWreck(GameObject* cr);

// --- The monolith hall: crystal beams, the guardian's eyes and riddle ------------------------

// The beam show's, eyes' and power-up's counters and channels (not saved; live for the program run).
struct VolcanoBeams {
    i32 beamIndex;   // next monolith the show strikes, 0-based
    i32 beamCount;   // monoliths struck in this period
    i32 beamTimer;
    i32 beamPhase;
    SoundChannel* beamHum;
    SoundChannel* shieldHum;   // the set-up forgets it on entry
    i32 eyeTimer;
    i32 powerTimer;
    i32 chargeIndex;
    i32 chargeTimer;
    i32 flashTimer;
    i32 sparkPhase;
    i32 hub[3];   // its y bobs with the show
};
extern VolcanoBeams gVolcanoBeams;
void vlc_ResetBeams();   // the counters' first values

constexpr int GUARDIAN_QUESTIONS = 11;
constexpr int GUARDIAN_HISTORY = 12;
// The guardian's questions in the current run; the history is never cleared.
struct VolcanoRiddle {
    i8 questionsAsked;
    u8 allCorrect;
    i8 currentQuestion;
    u8 questionHistory[GUARDIAN_HISTORY];
    i8 historyCount;
    char questionKey[12];
};
extern VolcanoRiddle gVolcanoRiddle;
extern const u8 kGuardianAnswers[GUARDIAN_QUESTIONS];   // 0: the first choice is right, 1: the second
void vlc_ResetRiddle();
int vlc_PickQuestion();   // -1 once the history is full
void vlc_RunRiddleSolved(int step);

// --- The wall face, the crystals, the vision effect and the life pool -------------------------

struct VolcanoWallFaceArea {
    i32 faceLevel;   // 0 in the wall .. 4095 out
    u32 faceActive;  // 1 while the hero is near
};
struct VolcanoCrystalArea {
    i32 hitsLeft;
    i32 hitCooldown;   // a strike needs it at 0 or below
    Light* orbitLights[4];   // null where the light pool had none
};
struct VolcanoVisionArea {
    Sprite* beamSprite;
    SoundChannel* crackleChannel;   // cleared by the sound system when the crackle ends
    i16 waves[4];
};
constexpr u16 VISION_FADING = 0x1000;

void vlc_UpdateWallFace(GameObject* face);
void vlc_UpdateCrystal(GameObject* crystal);
void vlc_RemoveCrystal(GameObject* crystal);
void vlc_UpdateVisionEffect(GameObject* fx);
void vlc_DrawVisionEffect(GameObject* fx);
void vlc_DrawLifePool(GameObject* pool);
extern u8 gVolcanoPoolFrame;   // the pool's bubbles come every eighth draw; starts at 1

// --- The gambler's game, the barter chain, the crystal candidate and the farewell --------------

// A gambler's ball, as its init hook clears it: the throw's three points and how it flies them.
struct VolcanoGambleBall {
    i32 start[3];
    i32 via[3];   // the magnet side or the cup
    i32 end[3];   // the far point in the pond
    u8 magnetPath;   // 1: start, via, end; 0: start, end, half-way back, via
    u8 redSplash;    // the splash's first colour byte is 255, else 0
    u8 landed;       // the flight is over, or no throw has been set up yet
};
static_assert(offsetof(VolcanoGambleBall, landed) == 38);   // 39 bytes of state

// The two kinds of path count their legs apart; one flight sound at a time.
struct VolcanoGamble {
    u8 magnetPathLeg;
    u8 plainPathLeg;
    SoundChannel* ballSound;   // the flight's looping "MAGNET", null when none
};
extern VolcanoGamble gVolcanoGamble;

void vlc_UpdateGambleBall(GameObject* ball);
bool vlc_FlyBallLeg(GameObject* ball, const i32 from[3], const i32 to[3], int mode, SoundChannel* sound);
void vlc_DoBarterTrade(int trade);

// Where the camera jumps during a fade (the village's departures and the outer volcano's scenes).
extern i32 gVolcanoFlashPoint[3];
void vlc_MoveCameraToFlash(int heading);
// Turns the named object (null: the hero) to face the point from where it stands.
void vlc_FaceTowards(const char* name, const i32 point[3]);
// The hero stands within halfWidth of the line from A to B, between its ends.
bool vlc_IsHeroInCorridor(i32 ax, i32 az, i32 bx, i32 bz, i32 halfWidth);
