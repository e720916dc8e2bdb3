// regions/canyon/canyon.h — region 5, the canyon and the mine: the entry points of its RegionHandlers
// record, its story block, its machinery and the routines its scripts share.
#pragma once

#include <cstddef>

#include "foundation/types.h"
#include "regions/common/frame.h"
#include "world/object.h"

struct GameObject;
struct CreatureType;
struct ObjectType;
struct NpcType;
struct SoundChannel;
struct SoundEmitter;
struct AnimTexture;

constexpr int CANYON_GOODS_SIZE = 65;
constexpr int CANYON_GOODS = 12;   // 5-byte entries, then the end mark 127
constexpr int CANYON_DRILL_RECORD = 20;
constexpr int CANYON_CRATE_COLUMNS = 4;
constexpr int CANYON_CRATE_ROWS = 5;
constexpr int CANYON_CRATE_CELLS = CANYON_CRATE_COLUMNS * CANYON_CRATE_ROWS;

// The story flag word.
constexpr u32 cnf_RESCUE_STARTED = 0x1;
constexpr u32 cnf_RAFTS_SOLVED = 0x2;
constexpr u32 cnf_STATUES_BROKEN = 0x4;
constexpr u32 cnf_BEAM_RUNNING = 0x8;
constexpr u32 cnf_RAFT1_MOVING = 0x10;
constexpr u32 cnf_RAFT2_MOVING = 0x20;
constexpr u32 cnf_RAFT3_MOVING = 0x40;
constexpr u32 cnf_CREATURES_IN = 0x80;
constexpr u32 cnf_ENEMIES10_DEAD = 0x100;
constexpr u32 cnf_LEVER_DRILL1_A = 0x200;
constexpr u32 cnf_LEVER_DRILL1_B = 0x400;
constexpr u32 cnf_LEVER_DRILL2_A = 0x800;
constexpr u32 cnf_LEVER_DRILL2_B = 0x1000;
constexpr u32 cnf_DRILL_A_MOVING = 0x2000;
constexpr u32 cnf_DRILL_B_MOVING = 0x4000;
constexpr u32 cnf_PUMP_A = 0x8000;
constexpr u32 cnf_PUMP_B = 0x10000;
constexpr u32 cnf_PUMP_C = 0x20000;
constexpr u32 cnf_PUMPS_TOGETHER = 0x40000;
constexpr u32 cnf_CRATE_DOOR_OPEN = 0x80000;
constexpr u32 cnf_FIELD_BROKEN = 0x100000;
constexpr u32 cnf_TALIS_MINE_SEEN = 0x200000;
constexpr u32 cnf_STORM_STARTED = 0x400000;
constexpr u32 cnf_LIFT_LEVER_IN = 0x800000;
constexpr u32 cnf_LIFT2_WORKS = 0x1000000;
constexpr u32 cnf_SHOP_QUESTION = 0x2000000;
constexpr u32 cnf_BWALL_BROKEN = 0x4000000;
constexpr u32 cnf_CRATE_BONUS = 0x8000000;

// The crystals blown out of the rock.
constexpr u32 cnc_REDCRYSTAL6 = 0x2;
constexpr u32 cnc_CRYSTAL_BLUE_2 = 0x20;
constexpr u32 cnc_CRYSTAL_YELLOW_1 = 0x1000;

// The canyon's story block, as a save keeps it.
struct CanyonState {
    u8 goods[CANYON_GOODS_SIZE];   // the shop keeper's list, worked on in place by the trader screen
    u8 zero65[3];
    i32 cranePos[3];   // x = 0: none saved
    u32 flags;
    u32 crystals;
    u8 socketRed1, socketRed3, socketBlue1;
    u8 zero91[2];
    u8 socketBlue4, socketGreen1, socketGreen;
    u8 zero96;
    u8 socketYellow2, socketYellow3;
    u8 doorOpened, door2Opened;
    u8 lever2;   // 1 set in, 2 pulled
    u8 rockFall;
    u8 torloreGreeted;
    u8 statues;    // bits 1, 2, 4, 8
    u8 lenses;     // 1 red, 2 green, 4 blue
    u8 beamLens;   // one of 4, 2, 1
    u8 fieldBlocked;
    u8 lensKeeper;   // 0 not met, 1 asked for the horn, 2 horn delivered
    u8 raftStops[4];
    u8 talisThanked;
    u8 scorpionTask;   // 0 none, 1 given, 2 scorpions dead, 3 rewarded
    u8 talisLeft;
    u8 map3Cleared;
    u8 plantKey;
    i8 drillStop[2];
    u8 drillRecord[2][CANYON_DRILL_RECORD];   // first word 0: never stored
    i8 craneDirX, craneDirZ;
    u8 crates[CANYON_CRATE_CELLS];   // cell = column + 4 x row: 0 empty, 1..3 "CRATE1".."CRATE3"
    u8 craneCrate;
    u8 warhammerDone;
    u8 favourGiven;
    u8 bossFight;
    u8 zero186[2];
};

static_assert(sizeof(CanyonState) == 188);
static_assert(offsetof(CanyonState, cranePos) == 68 && offsetof(CanyonState, flags) == 80);
static_assert(offsetof(CanyonState, crystals) == 84 && offsetof(CanyonState, socketRed1) == 88);
static_assert(offsetof(CanyonState, socketBlue4) == 93 && offsetof(CanyonState, socketYellow2) == 97);
static_assert(offsetof(CanyonState, doorOpened) == 99 && offsetof(CanyonState, statues) == 104);
static_assert(offsetof(CanyonState, beamLens) == 106 && offsetof(CanyonState, raftStops) == 109);
static_assert(offsetof(CanyonState, talisThanked) == 113 && offsetof(CanyonState, plantKey) == 117);
static_assert(offsetof(CanyonState, drillStop) == 118 && offsetof(CanyonState, drillRecord) == 120);
static_assert(offsetof(CanyonState, craneDirX) == 160 && offsetof(CanyonState, crates) == 162);
static_assert(offsetof(CanyonState, craneCrate) == 182 && offsetof(CanyonState, bossFight) == 185);

extern CanyonState gCanyonState;

// Transient state, rebuilt at every map entry.
constexpr int CANYON_DRILL_MARKERS = 6;
constexpr int CANYON_STORM_MARKERS = 32;   // "WA1".."WA7", "WB1".."WB11", "WC1".."WC4", "WD1".."WD4", "WE1".."WE6"
extern u8 gCanyonStormFound;
extern u8 gCanyonBossSavePending;
extern i32 gCanyonDrillMarkers[CANYON_DRILL_MARKERS][3];
extern u8 gCanyonDrillMarkerFound[CANYON_DRILL_MARKERS];
extern i32 gCanyonStormMarkers[CANYON_STORM_MARKERS][3];
extern AnimTexture* gCanyonManaPipes[3];
extern i16 gCanyonManaPipeFrames;
extern GameObject* gCanyonLenses[3];   // red, green, blue
// The drills' stop lists: marker indices (0 = "WP1"), ended by -1.
extern const i8 kCanyonDrillStops[2][6];

// The crane's travel box on map 9 and the crate cells under it.
constexpr i32 CRANE_MIN_X = 92160, CRANE_MIN_Y = 409, CRANE_MIN_Z = 83968;
constexpr i32 CRANE_MAX_X = 98304, CRANE_MAX_Y = 4096, CRANE_MAX_Z = 92160;
constexpr i32 CRATE_CELL_SIZE = 2048;

void cny_Update();
void cny_GetStateBlock(void** block, u32* length);
void cny_HandleWalkIn(const char* zoneName);
void cny_HandleAction(const char* name);
void cny_HandleTalk(const char* name);
void cny_EnterMap();
void cny_StoreMapState();
GameObject* cny_CreateBoss(const char* key, const i32 pos[3], const char* animName);
GameObject* cny_CreateCreature(const char* key, const i32 pos[3], const char* animName);
CreatureType* cny_GetCreatureTable();
void cny_ResetState();
ObjectType* cny_GetObjectTable();
NpcType* cny_GetNpcTable();

// Creatures
// The canyon creatures' own bytes behind the creature block.
struct CanyonCreatureArea {
    CreatureArea creature;
    u8 prevState;     // the behaviour state of the last frame
    u8 attackPhase;   // 0 until the attack was released
    u8 phase2;        // bomber: pilot released
    u8 spare;
    i16 counter;      // hover, climb or bob counter
    i16 timer;
    GameObject* companion;   // bomber: its bomb; mage: its spell
    u32 companionSerial;
};
CanyonCreatureArea* cny_Creature(GameObject* cr);
void cny_CountGroup(GameObject* cr, int group, bool byteForm);
void cny_RenewPath(GameObject* cr);
void cny_UpdateScorpion(GameObject* cr);
void cny_UpdateSandworm(GameObject* cr);
void cny_UpdateLizardWarrior(GameObject* cr);
void cny_UpdateLizardW2(GameObject* cr);
void cny_UpdateStoneMonster(GameObject* cr);
void cny_UpdateMollusk(GameObject* cr);
void cny_UpdateAnt(GameObject* cr);
void cny_UpdateSkeleton(GameObject* cr);
void cny_UpdateDynamiteKobold(GameObject* cr);
void cny_UpdateDynamite(GameObject* stick);
GameObject* cny_CreateLizardW2(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
GameObject* cny_ThrowDynamite(GameObject* cr, const CreatureType* row);
GameObject* cny_FireLizardMissile(GameObject* cr, const char* attack);
GameObject* cny_FireCrystal(GameObject* cr, const CreatureType* row);
int cny_SpitRing(GameObject* cr);   // the drops made
void cny_BurstCrystal(GameObject* crystal);
// Fliers, the limulus and the lizard mage.
void cny_UpdateLimulus(GameObject* cr);
void cny_UpdateLizardMage(GameObject* cr);
void cny_OnMageDeath(GameObject* cr);
void cny_UpdateLizardBomber(GameObject* cr);
void cny_OnBomberDeath(GameObject* cr);
void cny_UpdateLizardPilot(GameObject* cr);
void cny_UpdateBeholder(GameObject* cr);
void cny_UpdateDrone(GameObject* cr);
void cny_UpdateIceBeam(GameObject* ray);
GameObject* cny_FireIceBeam(GameObject* cr);
void cny_UpdateMageSpell(GameObject* spell);
void cny_OnMageWaveRemoved(GameObject* wave);
GameObject* cny_CastSpell(GameObject* cr);

void cny_InitHolderStar(GameObject* star, GameObject* holder);
void cny_SetStormFound(int step);
void cny_InitTurnLever(GameObject* lever);
void cny_ThrowRockBurst(GameObject* missile);

// Crystals, the force field and the first mine scene.
void cny_PlaceLooseCrystal(const char* name, u32 freed);
int cny_GetCrystalState(const char* name);
void cny_BlockFieldColours(const char* name, int lensBits);
void cny_TalisMineScene(int step);
void cny_InitCrystalRed(GameObject* obj);
void cny_InitCrystalGreen(GameObject* obj);
void cny_InitCrystalBlue(GameObject* obj);
void cny_InitCrystalYellow(GameObject* obj);
void cny_InitCrystal2Red(GameObject* obj);
void cny_InitCrystal2Green(GameObject* obj);
void cny_InitCrystal2Blue(GameObject* obj);
void cny_InitCrystal2Yellow(GameObject* obj);
void cny_InitLensKeeper(GameObject* obj);
void cny_InitForceField(GameObject* obj);
void cny_InitCrystalHolder(GameObject* obj);

// The machinery's areas inside the object record.
struct DrillArea {
    GameObject* body;
    u8 state;   // 0 idle, 1 turning, 2 turned and waiting, 3 driving
    u8 spare;
    u16 targetHeading;
    i32 target[3];
    i16 speed;   // at most 102
    u16 wobble;
    i32 remaining;
    SoundChannel* rumble;
};

struct CraneArea {
    i32 boxMin[3];
    i32 boxMax[3];   // max y: the top height of the hook
    GameObject* load;
    i8 moveX, moveZ;
    u8 phase;   // 0 idle, 1 lowering, 2 at the bottom, 3 raising
    u8 holding;
    i32 timer;
};

struct FanArea {
    i32 start[3];
    i32 fallDir[2];
    i32 progress;
    SoundEmitter* rotor;
};

struct SurfboardArea {
    i32 centreOffset;
};

// Levers, doors, lifts, rafts, rocks, the fender.
void cny_InitCanyonLever(GameObject* obj);
void cny_InitMineLever(GameObject* obj);
void cny_InitMineDoor(GameObject* obj);
void cny_InitRaft(GameObject* obj);
void cny_InitRaft2(GameObject* obj);
void cny_UpdateRaft2(GameObject* obj);
void cny_InitRaft3(GameObject* obj);
void cny_InitRaft4(GameObject* obj);
void cny_InitHighMineLift(GameObject* obj);
void cny_InitMineLift(GameObject* obj);
void cny_InitRock(GameObject* obj);
void cny_UpdateRock(GameObject* obj);
void cny_InitFender(GameObject* obj);
void cny_InitBush(GameObject* obj);
void cny_SetRaftStop(const char* name, int stop);
// The fan falls when a bomb goes off near it.
void cny_InitFan(GameObject* obj);
void cny_UpdateFan(GameObject* obj);
// The mining drills: a head ("CM_DRILL") on a body ("CMVEHICLE").
DrillArea* cny_Drill(GameObject* head);
void cny_InitDrill(GameObject* obj);
void cny_UpdateDrill(GameObject* obj);
void cny_PackDrill(GameObject* head, u8 record[CANYON_DRILL_RECORD]);
void cny_UnpackDrill(GameObject* head, const u8 record[CANYON_DRILL_RECORD]);
void cny_TurnDrill(const char* name, const i32 point[3]);
void cny_DriveDrill(const char* name, const i32 point[3]);
void cny_SetDrillState(const char* name, u8 state);
int cny_GetDrillState(const char* name);
void cny_PlaceDrill(const char* name, const i32 pos[3]);
// The surfboard the hero rides.
void cny_InitSurfboard(GameObject* obj);
void cny_UpdateSurfboard(GameObject* obj);
void cny_StopSurfing(const char* name);
void cny_RotateOffset(const i32 offset[3], const GameObject* obj, i32 outOffset[3], i32 outPoint[3]);
// The crane of map 9.
CraneArea* cny_Crane(GameObject* crane);
void cny_InitCrane(GameObject* obj);
void cny_UpdateCrane(GameObject* obj);
void cny_SetCraneBox(const char* name, const i32 min[3], const i32 max[3]);
void cny_MoveCrane(const char* name, int dx, int dz);
void cny_SetCraneLoad(const char* name, const char* objectName);
void cny_LowerCrane(const char* name, const char* objectName);
int cny_GetCraneCell(const char* name);
int cny_IsCraneHolding(const char* name);
int cny_GetCranePhase(const char* name);

// Crystals, force field and NPCs
constexpr u8 CRYSTAL_IN_ROCK = 0, CRYSTAL_FLYING = 1, CRYSTAL_LOOSE = 2;   // the crystal's state byte
// Lens codes and bits.
constexpr int lns_RED = 1, lns_GREEN = 2, lns_BLUE = 4;
constexpr int FIELD_COLOURS = 8;
extern const u8 kFieldPalette[FIELD_COLOURS][3];

struct Light;
struct Sprite;

struct CanyonCrystalArea {
    u8 colour;   // 0 blue, 1 yellow, 2 red, 3 green
    u8 lightMade;
    u16 crystalIndex;
    i32 progress;   // of the flight, 0..4096
    i32 start[3];
    i32 landing[3];
};

struct ForceFieldArea {
    i32 phase;    // 0..4095
    u8 blocked;   // bit n: palette entry n left out of the cycle
    i32 fade;     // 0 none, else 1..4096
    GameObject* companion;
    u32 companionSerial;
};

struct HolderStarArea {
    i32 rest[3];
    GameObject* companion;   // the crystal it carries
    u32 companionSerial;
};

struct ArcEffectArea {
    i32 progress;
    i32 height;
    i32 endTime;
    i32 phases[8];
};

// Kept behind Talis's NPC block; the scripts set the phase.
constexpr u8 RADAR_OFF = 0, RADAR_RISING = 2, RADAR_FALLING = 3;
struct TalisRadar {
    u8 phase;
    u8 spare;
    i16 strength;   // 0..15360
};

void cny_InitCrystal(GameObject* obj);
void cny_UpdateCrystal(GameObject* obj);
void cny_DrawCrystal(GameObject* obj);
void cny_UpdateLensKeeper(GameObject* obj);
void cny_SetKeeperPose(const char* name, int pose);
ForceFieldArea* cny_Field(GameObject* field);
void cny_UpdateForceField(GameObject* obj);
u32 cny_GetFieldColour(const char* name, u8* lensCode);
void cny_SplashLensColour(const char* name, int lensBits);
void cny_FadeField(const char* name);
HolderStarArea* cny_HolderStar(GameObject* star);
void cny_UpdateHolderStar(GameObject* star);
void cny_DrawHolderStar(GameObject* star);
TalisRadar* cny_TalisRadar(GameObject* talis);
void cny_UpdateTalis(GameObject* npc);
void cny_UpdateOldOne(GameObject* npc);
void cny_DrawOldOneGlow(GameObject* npc);
ArcEffectArea* cny_ArcEffect(GameObject* effect);
GameObject* cny_CreateArcEffect(int ignored, GameObject* at);
void cny_UpdateArcEffect(GameObject* effect);
void cny_DrawDustRingSegment(const i32 pos[3], i32 r1, i32 r2, i32 h1, i32 h2, i32 a);
void cny_DrawArcQuad(const i32 from[3], const i32 to[3], Sprite* sprite, i32 w);
void cny_EmitDustStar(const i32 pos[3], i32 height);

// Action zones
extern i32 gCanyonBeamTimer;   // reset when the lens lever starts the beam
void cny_StartPlatform(const char* name);
void cny_NudgePlatform(const char* name);
void cny_StopManaPumps(int step);
void cny_LensKeeperSilent(int step);

// The death-ball machine of map 7: its fight state, reset at every creation.
// A kept part: its record and the serial the record had, so a reclaimed record reads as gone.
struct DbLink {
    GameObject* obj;
    u32 serial;
};
GameObject* cny_DbPart(const DbLink& link);

constexpr int DEATHBALL_SIDES = 4;
struct DeathBallSide {
    DbLink panel, iris, door, eye, pliers, pliersHit, pliersHarm;
    u16 angle;
    u8 doorRequest, doorOpen;
    i16 doorTimer;
    u8 eyeDestroyed;
    u8 pliersState;   // 0 attached, 1 falling, 2 gone
    u16 eyeKept;      // the eye's hit points last seen
    i16 eyeEnergy, pliersEnergy;
    u16 pliersWobble;
    u8 toggle, pliersOpen;   // toggle: 0 close, 1 open
    u8 attacking;
    i32 toggleTimer;
    i32 reach;
    i32 attackTimer;
    i32 arc[3];
};

struct DeathBallFight {
    DbLink body;
    u8 stage;   // 0 welder, 1..3 sides, 4 breakdown, 5 rolling body
    u8 welderDead, welderFallen, fallen, dead;
    u8 pattern, patternStart;
    i32 patternTimer;
    i16 flameSize;   // 16..512
    u8 retarget;
    i32 target[3];
    i32 closest;   // of the wander path to the hero
    u16 circleAngle;
    i16 circleTimer;
    u16 bobPhase;
    u32 wobblePhase;
    i32 turnAccumulator;
    i32 nearDist, farDist;
    i16 stageTimer;
    u8 moveMode;
    i16 moveModeTimer;
    i32 droneTimer;
    u8 droneState, hatchRequest, hatchOpen;
    u8 activeSide;   // side index + 1, 0 none
    u8 flashState;
    i16 flashTimer;
    DeathBallSide sides[DEATHBALL_SIDES];
    i16 welderEnergy, savedWelderEnergy;
    i16 bodyEnergy, savedBodyEnergy;
    i16 energyTotal, energyMax, introCounter;
    u16 glowPhase;
    i32 eyePoint[3];
    SoundChannel* walkLoop;
    SoundChannel* second;   // the flame and electric sounds
    DbLink lowerIris, hatch, top, arm1, arm2, welderHit;
    u16 flamePhase;
    u16 flameYaw;   // the flame quad's heading
    i32 flamePoint[3];
    i32 sparkTimer;
    u8 ended;   // the death callback has acted
};
extern DeathBallFight gDeathBall;

GameObject* cny_CreateDeathBall(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
void cny_UpdateDeathBall(GameObject* body);
void cny_OnDeathBallDeath(GameObject* body);
void cny_UpdateDroneHatch(GameObject* iris);
void cny_UpdateDeathBallTop(GameObject* top);
void cny_DrawDeathBallGlow(GameObject* top);
void cny_HoverAndFace();
void cny_CircleHero();
void cny_WanderAwayFromHero();
void cny_CreateDeathBallSide(u16 sideAngle, u16 irisHeading);
void cny_UpdateDeathBallSide(GameObject* panel);
void cny_DrawPliersLightning(GameObject* panel);
void cny_UpdateSideWreck(GameObject* wreck);
void cny_UpdateWelderArm(GameObject* arm);
void cny_DrawWelderFlame(GameObject* arm);
void cny_UpdateWelderTarget(GameObject* target);

// The mine's collapse after the machine: rocks, lightning between the storm markers, explosions.
constexpr int STORM_BOLT_SLOTS = 8;
constexpr int STORM_MAX_ROCKS = 6;
constexpr int STORM_MAX_BOLTS = 3;
struct StormBolt {
    const i32* start;
    const i32* end;
    i32 timer;   // 0: slot free
};
extern int gStormRocks;
extern int gStormBolts;
extern StormBolt gStormBoltSlots[STORM_BOLT_SLOTS];
void cny_StormEffects(int strand);
void cny_DrawStormBolts();
GameObject* cny_Explode(const i32 pos[3], int level, int debris);
void cny_TalisDeparture(int step);
void cny_StartStormEffects();
void cny_UpdateFallingRock(GameObject* rock);
void cny_RockSmokeTrail(GameObject* rock);
void cny_UpdateSmokePuff(GameObject* puff);
// Starts the three strands at their first delays.
void cny_StartStormStrands();

// The per-frame update and the scenes it starts
struct CanyonBeam {   // one run of the lens beam
    u8 sounded;       // its lightning heard
    u8 decided;       // its hit decided
    u8 missed;        // the lens missed the field's colour
    u8 struck;        // the hero was struck
};
extern CanyonBeam gCanyonBeam;
extern i32 gCanyonStarRings;   // the star rings' timer over the statues; 0 off
// A sound by name in 3-D at a point (pitch 4096 plays it at its own rate).
void cny_PlayAt(const char* sound, int pitch, const i32 at[3], SoundChannel** handle);
void cny_GiveFavourBonus(int index);
void cny_BurstZone(const char* zone);
void cny_DrawRingQuad(const i32 centre[3], i32 r1, i32 r2, i32 dy1, i32 dy2, i32 angle, i32 fade, int r, int g,
                      int b);
void cny_VisionScene(int step);
void cny_RaftPuzzleScene(int step);
void cny_ForceFieldScene(int step);
void cny_SpellBookScene(int step);
inline constexpr i32 kRaftView[3] = { 40960, 3072, 20480 };        // map 17
inline constexpr i32 kHammerPedestal[3] = { 40960, 3072, 26624 };  // map 17
inline constexpr i32 kFieldFarView[3] = { 57344, 3686, 16384 };    // map 4
// Map 4: where the beam meets the force field, and the red, green and blue lenses it passes.
inline constexpr i32 kLensHallField[3] = { 68608, 3686, 26214 };
inline constexpr i32 kLensHallLenses[3][3] = { { 68608, 3686, 40550 }, { 68608, 3686, 38502 }, { 68608, 3686, 36454 } };

// Walk-in zones, conversations and story scenes
void cny_SaveHintAnswer(int answer);
void cny_ShopAnswer(int answer);
void cny_TalisGardenScene(int step);
void cny_TalisLeavesScene(int step);
void cny_TalisVision(int step);
void cny_OldOneFavourScene(int step);
void cny_OldOneLensScene(int step);
void cny_OldOneRescue(int step);
void cny_RockFallScene(int step);
void cny_DropRock(int step);
void cny_OldOneAppear(const i32 pos[3]);   // null: the second half, 700 ms later
void cny_OldOneVanish(const i32 pos[3]);
void cny_OldOneConjure(int step);
constexpr int CONJURED_SLOTS = 4;
// Conjured creature n (1..4) while its record still holds the creature he took, else null.
GameObject* cny_ConjuredObject(int n);
// The scenes' light and conjured creatures belong to the map they began on.
void cny_ForgetScenes();

// Where the story scenes play: points on the maps (x, y, z), where the sample maps put their
// zones and people too.
struct MineStage {   // map 6
    i32 talisStart[3], camera[3], talisIn[3], heroIn[3], talisOff[3], heroOn[3];
};
struct GardenStage {   // map 16
    i32 zone[3], talisStart[3], camera[3], talisWalk[3], talisPost[3];
};
struct LeaveStage {   // map 2
    i32 zone[3], talisStart[3], camera[3], talisWalk[3], talisAway[3];
    i32 visionZones[2][3], visions[2][3];
};
struct OldOneStage {   // map 3: the favour and the lens
    i32 zone[3], oldOneStart[3], camera[3], heroWalk[3], oldOneWalk[3], oldOneAway[3], oldOneGone[3];
};
struct DeadEndStage {   // map 20
    i32 zone[3], rock[3], camera[3];
};
struct RescueStage {   // map 20
    i32 spot[3], heroWalk[3], heroStop[3];
};
inline constexpr MineStage kMineStage = {
    { 24576, 6144, 9216 }, { 13312, 6144, 9216 }, { 16384, 6144, 9216 },
    { 10240, 6144, 9216 }, { 30720, 6144, 9216 }, { 12288, 6144, 9216 },
};
inline constexpr GardenStage kGardenStage = {
    { 40960, 3072, 34816 }, { 40960, 3072, 45056 }, { 40960, 3072, 40960 },
    { 36864, 3072, 40960 }, { 38912, 3072, 38912 },
};
inline constexpr LeaveStage kLeaveStage = {
    { 40960, 0, 36864 },
    { 40960, 0, 45056 },
    { 40960, 0, 40960 },
    { 36864, 0, 43008 },
    { 40960, 0, 63488 },
    { { 28672, 0, 30720 }, { 53248, 0, 30720 } },
    { { 24576, 0, 36864 }, { 57344, 0, 36864 } },
};
inline constexpr OldOneStage kFavourStage = {
    { 20480, 0, 36864 }, { 28672, 0, 45056 }, { 24576, 0, 40960 }, { 22528, 0, 40960 },
    { 26624, 0, 40960 }, { 32768, 0, 51200 }, { 36864, 0, 57344 },
};
inline constexpr OldOneStage kLensStage = {
    { 53248, 0, 36864 }, { 61440, 0, 45056 }, { 57344, 0, 40960 }, { 55296, 0, 40960 },
    { 59392, 0, 40960 }, { 65536, 0, 53248 }, { 65536, 0, 53248 },
};
// The rock falls behind the hero as he walks into the dead end, where the Old One finds him.
inline constexpr DeadEndStage kDeadEnd = { { 40960, 0, 45056 }, { 40960, 0, 36864 }, { 40960, 0, 40960 } };
inline constexpr RescueStage kRescue = { { 36864, 0, 53248 }, { 45056, 0, 53248 }, { 38912, 0, 53248 } };
