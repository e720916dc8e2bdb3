// regions/steamtown/steamtown.h — region 2, the steam town: the entry points of its RegionHandlers
// record, its story block, the map statics its update and set-up share, and the routines its scripts share.
#pragma once

#include <cstddef>

#include "foundation/types.h"
#include "regions/ruins/ruins.h"
#include "world/object.h"

struct GameObject;
struct CreatureType;
struct ObjectType;
struct NpcType;
struct ItemCount;
struct SoundChannel;
struct SoundEmitter;
struct TriggerZone;

constexpr int STEAM_GOODS_SIZE = 65;
constexpr int STEAM_TALKS = 18;
constexpr int STEAM_LEAKS = 6;
constexpr int STEAM_TANKS = 3;
constexpr int STEAM_TANK_FULL = 6;   // steam units a tank holds at most
constexpr int STEAM_FIRE_ZONES = 30;
constexpr int STEAM_OBJECT_TYPES = 38;   // rows of the object table before its end row

// The story bit word.
constexpr u32 stf_GHOST_SEEN = 0x1;
constexpr u32 stf_WORKERS_TALKED = 0x2;
constexpr u32 stf_LEAKS_CORKED = 0x4;
constexpr u32 stf_CRYPT_CLEARED = 0x8;
constexpr u32 stf_SWITCHMAN_SEEN = 0x10;
constexpr u32 stf_VALVE_FITTED = 0x20;
constexpr u32 stf_ENGINE_OILED = 0x40;
constexpr u32 stf_TANKS_BALANCED = 0x80;
constexpr u32 stf_OILCAN_CARRIED = 0x100;
constexpr u32 stf_DIARY_READ = 0x200;
constexpr u32 stf_EXPLOSION_RUN = 0x400;
constexpr u32 stf_MAINWHEEL_OPEN = 0x800;
constexpr u32 stf_STEW_ASKED = 0x1000;
constexpr u32 stf_CROWBAR1 = 0x2000;
constexpr u32 stf_CROWBAR2 = 0x4000;
constexpr u32 stf_ARRIVAL_SHOWN = 0x8000;
constexpr u32 stf_CRYPT_DOOR_SHUT = 0x10000;
constexpr u32 stf_RESCUE_BEGUN = 0x20000;
constexpr u32 stf_GRANNY_IN_CRYPT = 0x40000;
constexpr u32 stf_MERCHANT_ASKED = 0x80000;
constexpr u32 stf_FIRE_TRAP = 0x100000;
constexpr u32 stf_GOLD_KEY_SHOWN = 0x200000;

// The steam town's story block, as a save keeps it.
struct SteamTownState {
    u8 goods[STEAM_GOODS_SIZE];   // the merchant's list, worked on in place by the trader screen
    u8 zero65[3];
    u32 story;
    u8 townPhase;   // 0 day, 1 night, 2 day again after the crypt
    u8 stewBeans;
    u8 barasState;
    u8 catQuest;
    u8 fatherDoor;
    u8 smithTalk;
    u8 engineerTalk;
    u8 sontaTalk;
    u8 bombWalls[3];   // "BWALL", "BWALL2", "BWALL3"
    u8 roomIActive;
    u8 roomHFight;
    u8 roomFFight;
    u8 plasmaBOpen;
    u8 leaks[STEAM_LEAKS];   // corked
    u8 memoryGame;
    u8 memoryRunLength;
    u8 memoryJumped;
    u8 memoryStep;
    u8 kidTalked;
    u8 tanks[STEAM_TANKS];   // steam units 0..6
    u8 junctions[3];         // settings 0..3
    i8 lorryNode;            // 0..12
    i8 lorryDir;             // 0..3
    u8 lorryWrecked;
    u8 lorryCrashed;
    u16 lorryHeading;
    u8 lorryMoving;
    u8 minerRescued;
    u8 jolaTalk;
    u8 roomIScene;
    u8 switchmanNoticed;
    u8 switchLightOn;
    u8 crashWallOpen;
    u8 talks[STEAM_TALKS];   // first talks done, by partner
    u8 saveHintReached;
    u8 trashyBeaten;
    u8 zero137[3];
    i32 switchLight;   // 0 dark .. 4096 lit
    u8 switchmanPacked[10];
    u8 corkSearches;   // bits 0..3 taken, 4..7 searched: maps 16, 17, 18, 21
    u8 zero155;
    RuinsLifePool lifePool1;   // the ruins' pool record: its behaviour drains and refills them
    RuinsLifePool lifePool2;
};

static_assert(sizeof(SteamTownState) == 188);
static_assert(offsetof(SteamTownState, story) == 68 && offsetof(SteamTownState, bombWalls) == 80);
static_assert(offsetof(SteamTownState, leaks) == 87 && offsetof(SteamTownState, tanks) == 98);
static_assert(offsetof(SteamTownState, lorryNode) == 104 && offsetof(SteamTownState, talks) == 117);
static_assert(offsetof(SteamTownState, saveHintReached) == 135 && offsetof(SteamTownState, switchLight) == 140);
static_assert(offsetof(SteamTownState, switchmanPacked) == 144 && offsetof(SteamTownState, corkSearches) == 154);
static_assert(offsetof(SteamTownState, lifePool1) == 156 && offsetof(SteamTownState, lifePool2) == 172);
static_assert(offsetof(SteamTownState, zero65) == 65);

extern SteamTownState gSteamTownState;

// What the update and the map entry share; rebuilt at every entry, never saved.
extern i32 gSteamFirePhase;   // 0..4096 while the fire trap burns
extern TriggerZone* gSteamFireZones[STEAM_FIRE_ZONES];
extern int gSteamFireZoneCount;
extern u8 gSteamGraveSound;   // 0 idle, 1 start requested, 2 playing
extern SoundChannel* gSteamGraveChannel;
extern i32 gSteamGraveA, gSteamGraveC;
extern u8 gSteamScrapyardSaveOpen;
extern ItemCount* gSteamCorkRow;
extern i32 gSteamCorkCountAtEntry;
extern u8 gSteamCorkCheck;   // the map's cork bit while a searched cork waits to be picked up
extern GameObject* gSteamLeakSmoke[STEAM_LEAKS];
extern SoundEmitter* gSteamLeakSound[STEAM_LEAKS];
extern GameObject* gSteamCookSmoke[2];
extern SoundEmitter* gSteamCookSound[2];
extern const i32 kSteamLeakPoints[STEAM_LEAKS][3];
extern const i32 kSteamCookPoints[2][3];

void stm_Update();
void stm_GetStateBlock(void** block, u32* length);
void stm_HandleWalkIn(const char* zoneName);
void stm_HandleAction(const char* name);
void stm_HandleTalk(const char* name);
void stm_EnterMap();
GameObject* stm_CreateBoss(const char* key, const i32 pos[3], const char* animName);
GameObject* stm_CreateCreature(const char* key, const i32 pos[3], const char* animName);
CreatureType* stm_GetCreatureTable();
void stm_ResetState();
ObjectType* stm_GetObjectTable();
NpcType* stm_GetNpcTable();

// The update's own sequences and effects.
void stm_RunTownArrival(int step);
void stm_ShowPlasmaIOpening(int step);
void stm_ShowGoldKey(int arg);
void stm_FadeSwitchLight(int arg);
void stm_SpawnFireParticles(const i32 min[3], const i32 max[3]);
void stm_DrawFireWall(const i32 min[3], const i32 max[3], i32 t);

// Rows of the action handler: the maps first..last (0, 0: every map).
struct SteamZoneRow {
    u8 firstMap, lastMap;
    const char* name;   // null ends a table
    void (*run)(const char* name);
};

// The railway, the switch house, the leaks and the corks.
void stm_WatchLorry();
void stm_SetUpRailway();
void stm_WatchSwitchman();
void stm_PlugLeak(int leak);   // 666: the corked leaks' patches again, at map entry
void stm_SearchCork(const char* zoneName);

// The cork bit of a house with a cork search (maps 16, 17, 18, 21), else 0.
inline int stm_MapCorkBit(int map) { return map == 16 ? 0x1 : map == 17 ? 0x2 : map == 18 ? 0x4 : map == 21 ? 0x8 : 0; }

// The engine yard's hopping game: the girl's walk of fields and the two counters of her questions'
// end routine (cleared at every map entry: a question cut off by a map change leaves no half answer).
constexpr int MEMORY_WALK = 7;
extern int gSteamKidAnswerYes, gSteamKidAnswerNo;
int stm_MemoryRunLength();   // 3, 5 or 7
void stm_ClearKidAnswers();
void stm_JoinKidAnswer(int arg);
void stm_CountMemoryField();
void stm_RunMemoryGame(int step);
void stm_JumpGirlToField(int field);
void stm_JudgeMemoryField(const char* zone);
void stm_TalkToKids(const char* name);
GameObject* stm_SpawnDebrisRock(const i32 point[3], int upSpeed, int headingBase, int headingMask);
void stm_UpdateDebrisRock(GameObject* rock);

// The switch house and the townsfolk's behaviours.
void stm_UseLightSwitch(const char* name);
void stm_FindSleepingSwitchman(const char* name);
void stm_RunSwitchmanScene(int step);
void stm_UpdateSwitchman(GameObject* npc);
void stm_UpdateGrannyGhost(GameObject* npc);

// Creatures
// The steam-town creatures' own bytes behind the creature block.
struct SteamCreatureArea {
    CreatureArea creature;
    u8 animState;          // the behaviour state the animation was set for
    u8 attackDone;         // the strike of this attack was made; the shoteht's sight
    u16 stomps;            // emitter: the hero's stomps on it
    u16 released;          // emitter: daudins let out
    i16 flutter;           // chicken: ticks it keeps running after a fright
    i32 timerB;            // emitter: stomp cool-down; daudin: spit; pile: watch; hulax: charge; shoteht: phase
    i32 stoneTimer;        // stone pile
    GameObject* carried;   // emitter: its trigger sensor; hulax: its hit-box
    u32 carriedSerial;
};
SteamCreatureArea* stm_Creature(GameObject* cr);
void stm_UpdatePig(GameObject* cr);
void stm_UpdateChicken(GameObject* cr);
void stm_UpdateScarab(GameObject* cr);
void stm_UpdateOilMonster(GameObject* cr);
void stm_UpdateMineMan(GameObject* cr);
void stm_UpdateEmitter(GameObject* cr);
void stm_DestroyEmitter(GameObject* cr);
void stm_UpdateEmitterWreck(GameObject* obj);
void stm_UpdateDaudin(GameObject* cr);
void stm_UpdateStonePile(GameObject* cr);
void stm_OnStonePileDeath(GameObject* cr);
void stm_UpdatePileRock(GameObject* obj);
void stm_UpdateCrystaron(GameObject* cr);
void stm_UpdateLevran(GameObject* cr);
void stm_UpdateShoteht(GameObject* cr);
void stm_UpdateHulax(GameObject* cr);
void stm_OnHulaxDeath(GameObject* cr);
void stm_UpdateMummy(GameObject* cr);
void stm_UpdateSkeleton(GameObject* cr);

// The town square's, the graveyard's, the crypt's and the mine's story scenes.
// The workers' talk about the trapped miner and the explosion at the power plant (maps 8, 12).
void stm_RunWorkersTalk(int step);
void stm_RunExplosion(int step);
GameObject* stm_SpawnCrumblingRock(const i32 point[3]);
void stm_UpdateCrumblingRock(GameObject* rock);
// The granny ghost on the graveyard (from step 0, map 13) and in the crypt (from step 50, map 1).
void stm_RunGrannyGhost(int step);
// The injured miner: the hint (step 0), the finding from either side (20, 40), the way out (80).
void stm_RunMineRescue(int step);

// Ground-plane geometry of the scenes that keep a walker off the hero (also the volcano's).
struct SteamPlanePoint {
    i32 x, z;
};
// P's projection on the line through A and B falls between A and B, ends included.
bool stm_IsWithinSpan(i32 px, i32 pz, i32 ax, i32 az, i32 bx, i32 bz);
// The point dist beside (x0, z0) across the line to (x1, z1): side 0 one way, any other side the
// other; on a line of equal z side 0 lies at -dx. Two equal points give the point itself.
SteamPlanePoint stm_OffsetSideways(i32 dist, int side, i32 x0, i32 z0, i32 x1, i32 z1);

// The walk-in zones' own scenes: the guards who send the hero back (the trespasser and the pit guard
// from step 0 to 3, the junk guard 0, 5, 10), the crypt's closing door (0..6) and the scrapyard's
// save hint with its boss, of whom one at a time stands on the map.
void stm_RunTrespasserGuard(int step);
void stm_RunPitGuard(int step);
void stm_RunJunkGuard(int step);
void stm_RunCryptDoorLock(int step);
void stm_AnswerScrapyardSaveHint(int answer);
GameObject* stm_MakeTrashy();
void stm_ForgetTrashy();   // at map entry: the last map's objects are gone

// The talks' end routines and scenes: the smith at his work, the cook's stew (0..53, 100), Baras and
// the poisoned stew (0..22), the engineer's job (0, 1), the merchant's shop (1, 2, -1).
void stm_SetSmithWorking(int step);
void stm_RunTumpoStew(int step);
void stm_RunBarasStew(int step);
void stm_GiveEngineerJob(int step);
void stm_OpenMerchant(int step);

// The scrapyard's boss TRASHY: one fight record (one boss at a time), its hit sensors and throw points.
struct ModelPoint;
constexpr int TRASHY_VENTS = 8;
enum { TRASHY_STAND, TRASHY_ATTACKA, TRASHY_ATTACKB, TRASHY_HIT, TRASHY_DIE, TRASHY_GLORY, TRASHY_ANIMS };

struct TrashyFight {
    i32 introTimer;   // ticks since the fight began, up to 1440
    i32 attackCooldown;
    i32 turnSpeed;   // -8192..8192
    i32 spinPhase;   // 0..4095 of the burning spin
    i32 lastBossHp, lastHeroHp;
    i32 rockTimer;
    i32 comboTimer;   // ticks since the first hit of a series
    i32 ventTimer, ventIndex;
    u8 animEnded;
    u8 slamNext;
    u8 hitCount, comboHits;
    u8 burning;
    u8 turnSoundDone, spinSoundDone, musicStarted;
    u8 fightShown;   // the energy bar is up and the fight runs
    SoundChannel* ventChannel;
    i32 aimPoint[3];   // the hero's place, taken while the boss stands
    i8 anims[TRASHY_ANIMS];
    i16 maxHitPoints;
    GameObject* sensors[2];
    u32 sensorSerials[2];
    const ModelPoint* throwPoints[2];
};
extern TrashyFight gTrashyFight;

struct TrashyVent {
    i32 x, z;
    u16 heading;
};
extern const TrashyVent stm_TrashyVents[TRASHY_VENTS];

// A hit sensor's own bytes.
struct TrashySensorArea {
    GameObject* sensorBoss;
    u32 bossSerial;
    const ModelPoint* sensorPoint;
    u8 sensorArmed;
};

GameObject* stm_CreateTrashy(int, const i32 pos[3], const char* animName, int animIndex, const char* model);
void stm_CreateTrashySensors(GameObject* boss);
void stm_UpdateTrashySensor(GameObject* sensor);
void stm_GetTrashyThrowPoint(const GameObject* boss, i32 out[3], int which);
void stm_OnTrashyAnimEnd(GameObject* boss);
void stm_OnTrashyDeath(GameObject* boss);
void stm_OnTrashyRemoved(GameObject* boss);
void stm_UpdateTrashy(GameObject* boss);

// The action zones' routines: the crypt's doors, plasma fields and levers, the fountains, Baras at the
// miner's door, the beans, the shortcuts; the engine's oil, main wheel, tanks and the closing scenes.
constexpr const char* STEAM_CORK_ZONE = "EDS_Q_KORK#!TEXT_CORK1#C_LEER";
void stm_CloseDoorCToD(int arg);
void stm_RunPlasmaTimer(int step);
void stm_TurnLeverDoors(int lever);
void stm_UseFountain(RuinsLifePool& pool);   // only whole hit points, and the pool loses what it gives
void stm_RunBarasDoor(int step);
void stm_PutBeansInStew(int arg);
void stm_RunDeveloperShortcut(int which);
void stm_UseOilCan(const char* name);
void stm_UseMainWheel(const char* name);
void stm_UseTank(const char* name);
void stm_MoveSteam(int to, int from1, int from2);
void stm_ShowGauges();   // the tanks' bytes on the gauges, a byte beyond full as full
void stm_RunPressureScenes(int step);
void stm_RunPitFarewell(int step);

// --- the object table's own objects ---------------------------------------------------------------

// An object's own words in its role area.
template <typename Area>
inline Area* stm_AreaOf(GameObject* obj)
{
    static_assert(sizeof(Area) <= sizeof obj->area.raw);
    return obj ? reinterpret_cast<Area*>(obj->area.raw) : nullptr;
}

// The crypt's and the mine's doors, levers and wheels, the plasma fields (also made by the engine's
// plasma verb, which takes the next door index through it) and the ankh's pickup.
void stm_InitCryptDoor(GameObject* door);
void stm_InitCryptEntrance(GameObject* slab);
void stm_InitMineLever(GameObject* lever);
void stm_InitTankWheel(GameObject* wheel);
void stm_InitPlasma(GameObject* obj);
void stm_CollectAnkh(GameObject* ankh);

// The mine railway's objects: the lorry, junctions, cages and crowbars.
void stm_InitLorry(GameObject* lorry);
void stm_InitJunction(GameObject* junction);
void stm_InitCage(GameObject* cage);
void stm_InitCrowbar(GameObject* crowbar);

// --- the mine railway (map 7) ----------------------------------------------------------------------

constexpr u8 LORRY_STANDING = 0, LORRY_ASKED = 1, LORRY_ROLLING = 2, LORRY_COUPLED = 3;
constexpr u8 JUNCTION_IDLE = 0, JUNCTION_TURNING = 1, JUNCTION_TURNED = 2;
constexpr int RAIL_NODES = 14;   // 0..6 dead ends, 7..9 junctions, 10, 11 stations, 12 crash wall, 13 its blast
constexpr int RAIL_LINKED = 13;
constexpr int RAIL_JUNCTION = 7;
constexpr int RAIL_STATION = 10;
constexpr int RAIL_CRASH_WALL = 12;

struct LorryArea {
    u8 state;
    i8 dirSign;   // +1 when the direction's x + z >= 0
    u8 normalModel, wreckedModel;
    i32 target[2];                // x, z
    i32 dir[2];                   // x, z in 4096ths
    i16 speed, topSpeed, accel;   // accel negative while braking
    i32 headingOffset;            // while coupled
    GameObject* junction;
    SoundChannel* wagon;
};
struct JunctionArea {
    u8 turn;
    i32 targetHeading;
};
struct CageArea {
    i16 state;   // 0 not set up, 1 riding, 2 held while its floor crumbles
    i32 phase, rate;
    i32 start[3], end[3];
};
struct CrowbarArea {
    u32 requestWord;   // 1 pulled
    i32 progress;      // 0..2048
    i32 rest, pulled;
};
LorryArea* stm_Lorry(GameObject* lorry);
JunctionArea* stm_Junction(GameObject* junction);
CageArea* stm_Cage(GameObject* cage);
CrowbarArea* stm_Crowbar(GameObject* crowbar);
void stm_UpdateLorry(GameObject* lorry);
void stm_UpdateJunction(GameObject* junction);
void stm_UpdateCage(GameObject* cage);
void stm_UpdateCrowbar(GameObject* crowbar);
void stm_SendLorry(GameObject* lorry, const i32 node[3], int speed);

// The rail graph and the map's railway statics, rebuilt at the map's entry.
extern i8 gSteamRailLinks[RAIL_LINKED][4];   // the neighbour in direction 0..3, -1 none; 0/1 and 2/3 opposite
extern i32 gSteamRailNodes[RAIL_NODES][3];
extern GameObject* gSteamLorry;
extern u8 gSteamLeverLatch;   // junction + 1 while its turn runs
extern u8 gSteamCageEvent;    // group in the high four bits, phase 1 armed, 2 crumbling, 3 done
extern i32 gSteamCrumblePoint[3];
u16 stm_JunctionHeading(int setting);    // 0, 1: 0; 2, 3: 1024
int stm_NextLeverSetting(int setting);   // 0 -> 2 -> 1 -> 3 -> 0
void stm_StepLorry(int arrived);
void stm_RunCageCrumble(int step);
void stm_RunLorryCrash(int step);
// The mine maps' action zones: the crowbars, the crash wall, the lift door, the bomb walls.
void stm_UseCrowbar(const char* name);
void stm_UseCrashWall(const char* name);
void stm_UseLiftDoor(const char* name);
void stm_UseBombWall(const char* name);

// The hanging sign on the square: it waits (99) until the hero comes near, then squeaks (0), tilts
// (1), falls (2) and lies (3).
struct SignArea {
    i16 state;
    i16 timer;      // ticks
    i32 progress;   // 0..4096 of the blend from start to end
    i32 rate;
    i32 start[3], end[3];
    i32 startAngles[3], endAngles[3];   // heading, pitch, roll
};
SignArea* stm_Sign(GameObject* sign);
void stm_InitSign(GameObject* sign);
void stm_UpdateSign(GameObject* sign);

// The lost cat walks a circle of 1024 round where it was put and miaows now and then; the pickup's
// item index stays first.
struct CatArea {
    u16 itemIndex;
    i16 minInterval, intervalRange;   // ticks between miaows: min .. min + range
    i32 sound;
    i32 soundTimer;
    i32 centre[2];   // x, z
    i32 angle;
};
CatArea* stm_Cat(GameObject* cat);
void stm_InitCat(GameObject* cat);
void stm_UpdateCat(GameObject* cat);

// The pump strokes out to phase 16384 and back for ever once its run word is 1.
struct PumpArea {
    u32 run;   // 0 idle, 1 stroking out, 2 stroking back
    i32 phase;
    i32 rate;
};
PumpArea* stm_Pump(GameObject* pump);
void stm_InitPump(GameObject* pump);
void stm_UpdatePump(GameObject* pump);
// Sets the run word of the first pump of that name (its scripts start it with 1).
void stm_RunPump(const char* name, u32 run);

// The fountain bobs 4096 down and back while its run word is set.
struct FountainBobArea {
    u32 run;
    i32 phase;
    i32 base;   // its placed height less 2048
};
FountainBobArea* stm_Fountain(GameObject* fountain);
void stm_InitFountain(GameObject* fountain);
void stm_UpdateFountain(GameObject* fountain);

// The life pools of the crypt: the ruins' pool behaviour on the town's records, bubbling without a
// tint of the star.
extern u8 gSteamPoolBubbleFrame;   // 0..7: the pools bubble every eighth draw
void stm_InitLifePool(GameObject* star);
void stm_DrawLifePool(GameObject* star);

// The training hall: a dummy that swings when struck, its hit sensor at the end of its arm, and the
// sword that is gone once the hero owns exactly one long sword.
struct TrainingDummyArea {
    i32 swing;   // energy: 32768 a light blow, 0 at rest
};
struct DummySensorArea {
    GameObject* dummy;
    u32 dummySerial;   // the dummy's record number when the sensor was made
};
struct SwordCheckArea {
    ItemCount* longSword;
};
TrainingDummyArea* stm_Dummy(GameObject* dummy);
DummySensorArea* stm_DummySensor(GameObject* sensor);
SwordCheckArea* stm_SwordCheck(GameObject* obj);
// The swing of the first of the hero's live weapon hits by its name: a dagger or an axe 32768, a
// blade or a bow 65536, a hammer 98304, a mace 0; -1 with none alive.
i32 stm_WeaponSwing();
void stm_InitTrainingDummy(GameObject* dummy);
void stm_UpdateTrainingDummy(GameObject* dummy);
void stm_UpdateDummySensor(GameObject* sensor);
void stm_InitSwordCheck(GameObject* obj);
void stm_UpdateSwordCheck(GameObject* obj);
