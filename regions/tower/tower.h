// regions/tower/tower.h — region 6, the tower and the ice world: the entry points of its RegionHandlers
// record, its story block with its timed events, the per-frame effects the sequences start and the
// laboratory's lasers.
#pragma once

#include <cstddef>

#include "foundation/types.h"
#include "regions/common/region.h"
#include "world/npc.h"
#include "world/objtype.h"

struct GameObject;
struct CreatureType;
struct ObjectType;
struct NpcType;
struct SoundChannel;
struct Sprite;
struct TriggerZone;
struct LightingPreset;
struct ItemUseEntry;

// The story flag word.
constexpr u32 twf_CRATEGHOST = 0x1;     // the crate ghost's sequence runs
constexpr u32 twf_POLDER = 0x2;         // the beam polder is active: the bomb ticks on map 5
constexpr u32 twf_BATTLE = 0x4;         // the laboratory battle runs
constexpr u32 twf_TALISFELL = 0x8;      // Talis has fallen and the bridge is broken
constexpr u32 twf_DRAGONSLAIN = 0x10;   // the dragon's corpse came to rest: the summit's view sinks back

// The tower's event ids; 256 and above outlive a save.
constexpr u32 TOWER_EVENT_TORCHES = 1;   // map 2 torch check
constexpr u32 TOWER_EVENT_LIBRARYDOORS = 256;
constexpr u32 TOWER_EVENT_BOWLFIRE = 257;   // map 5; map 6 the battle waves
constexpr u32 TOWER_EVENT_POLDER = 258;
constexpr u32 TOWER_EVENT_COLUMNDOOR = 259;
constexpr u32 TOWER_EVENT_BOMBTICK = 261;

constexpr int TOWER_LASERS = 4;
constexpr int TOWER_CRATES = 5;
constexpr int TOWER_BEAM_SPRITES = 7;

// The tower's story block, as a save keeps it.
struct TowerState {
    TimedEvent events[RGN_EVENT_SLOTS];
    u32 storyFlags;
    u16 healFountain;      // "HEILBRUNNEN"'s hit points, stored when map 1 is left
    u16 manaFountain;      // "MANABRUNNEN"'s
    u16 shieldHitPoints;   // the laboratory shield's, kept across visits
    u8 reserved106[2];
    u8 laserStates[TOWER_LASERS];   // 0 off, 1 blue, 2 green
    u8 crateLow[TOWER_CRATES];      // the crate stood in "_UNTEN" when the library ghost was called
    u8 bullyState;                  // 0 not met, 1 cried for help, 2 thanked and gone
    u8 oldOneStage;                 // 0 before the mentor, 1 after him, 2 after the balcony
    u8 confiTorches;                // map 2: bit i while torch "QT<i+1>" burns
    u8 cratesSolved;
    u8 ritualItems;    // 1 ash, 2 belladonna, 4 black pearl in the bowl; 16 the ritual is done
    u8 glassesStage;   // 0 ghost not met, 1 wants his glasses, 2 glasses returned
    u8 eventCount;     // used event slots, 0..8
    u8 beamStage;      // 0 before map 5, 1 beam areas open, 2 all done
    u8 labInitDone;
    u8 foyerVisited;
    u8 glassesTalked;
    u8 reserved128;
    u8 libraryPillar;   // the pillar switches: the teleports between the foyer and each room
    u8 hallPillar;
    u8 labPillar;
    u8 dragonReached;   // the summit's save hint was reached: the dragon comes back on every entry
    u8 crateBonusGiven;
    u8 reserved134[2];
};

static_assert(sizeof(TowerState) == 136);
static_assert(offsetof(TowerState, storyFlags) == 96 && offsetof(TowerState, healFountain) == 100);
static_assert(offsetof(TowerState, manaFountain) == 102 && offsetof(TowerState, shieldHitPoints) == 104);
static_assert(offsetof(TowerState, laserStates) == 108 && offsetof(TowerState, crateLow) == 112);
static_assert(offsetof(TowerState, bullyState) == 117 && offsetof(TowerState, oldOneStage) == 118);
static_assert(offsetof(TowerState, confiTorches) == 119 && offsetof(TowerState, cratesSolved) == 120);
static_assert(offsetof(TowerState, ritualItems) == 121 && offsetof(TowerState, glassesStage) == 122);
static_assert(offsetof(TowerState, eventCount) == 123 && offsetof(TowerState, beamStage) == 124);
static_assert(offsetof(TowerState, labInitDone) == 125 && offsetof(TowerState, foyerVisited) == 126);
static_assert(offsetof(TowerState, glassesTalked) == 127 && offsetof(TowerState, libraryPillar) == 129);
static_assert(offsetof(TowerState, hallPillar) == 130 && offsetof(TowerState, labPillar) == 131);
static_assert(offsetof(TowerState, dragonReached) == 132 && offsetof(TowerState, crateBonusGiven) == 133);

extern TowerState gTowerState;
extern RegionEventHandler gTowerEventHandlers[RGN_EVENT_HANDLERS];
extern int gTowerEventHandlerCount;

// The ritual hall's effect word.
constexpr u32 twh_BOWLFIRE = 0x1;
constexpr u32 twh_PILLARS = 0x2;
constexpr u32 twh_FIRECYCLE = 0x8;
constexpr u32 twh_BLEND = 0x10;
constexpr i32 TOWER_BLEND_END = 0xFFFFF;

// What the sequences set and the frame plays out; not saved, cleared at every entry.
struct TowerEffects {
    // Map 4: the Old One's lightning strike and the colour he rises into.
    i32 strikeTimer;   // from 512, 8 a frame
    i32 strikeFrom[3], strikeTo[3];
    u32 strikePhases[3];
    i32 strikeVelocities[3];
    i32 strikeAmplitudes[3];
    u8 colourRamp;   // 1: "OLDONE_ENEMY"'s colour rises
    // Map 13: the earthquake.
    i32 quakeTimer;   // from 1024, 32 a frame
    SoundChannel* quakeSound;
    // Map 5: the bowl fire, the pillars, the light-preset blend and the bomb tick.
    u32 hallEffects;
    TriggerZone* bowlFireZone;
    u8 bowlFireColour[3];
    u32 pillarMask;
    const LightingPreset* blendFrom;
    const LightingPreset* blendTo;
    i32 blendProgress;   // 0..TOWER_BLEND_END
    u32 wobblePhases[3];
    i32 wobbleVelocities[3];
    i32 bombTicks;
    // Every map: flips at the end of each update.
    u8 frameParity;
    // Map 17: the save hint's menu is open; saving is forbidden again once it closes.
    u8 savePending;
    // Map 17: the dragon fight's camera lift, 0..1024, raised by the dragon and sunk here.
    i32 cameraLift;
    // Map 6: each laser's start near the camera focus (for the beam, for the start glow) and end near.
    u8 startNear[TOWER_LASERS][2];
    u8 endNear[TOWER_LASERS];
};
extern TowerEffects gTowerFx;

// What each entry finds for the sequences.
extern GameObject* gTowerLibrarian;              // "TOWER_LIBARIAN"
extern GameObject* gTowerCrates[TOWER_CRATES];   // "SCHIEBE_1".."SCHIEBE_5"
extern TriggerZone* gTowerCratesUpper;           // "_OBEN"
extern TriggerZone* gTowerCratesLower;           // "_UNTEN"
extern GameObject* gTowerOldOne;                 // "OLDONE"
extern GameObject* gTowerOldOneEnemy;            // "OLDONE_ENEMY"
extern GameObject* gTowerMentor;                 // "TW_OLDONE"
extern Sprite* gTowerBeamSprites[TOWER_BEAM_SPRITES];
extern u8 gTowerTorchDone[2];   // the map-2 torch check's two "done" switches
extern u8 gTowerFirstPolder;    // the beam polder has run once with the camera

// The laser table: start and end points, and laser 4's short beam when the crate blocks it.
struct TowerLaser {
    i32 start[3], end[3];
};
extern const TowerLaser kTowerLasers[TOWER_LASERS];
extern const TowerLaser kTowerLaser4Blocked;

// The shield's words the lasers feed: the start of its role area.
struct BoxCollider;
struct TowerShieldArea {
    i32 frames;
    u8 generators[TOWER_LASERS];   // 0 off, 1 half, 2 full; other values leave the strength alone
    Sprite* plasma;                // the texture of its plasma walls
    Sprite* lightning[2];          // blue and green, for the scripts
    BoxCollider* collider;
    SoundChannel* loop;   // "SHIELDLOOP"
    SoundChannel* hum;    // "TELEPORTER"
};
constexpr i32 SHIELD_MAX = 1023;   // the barrier strength, kept in its hit points

void twr_Update();
void twr_GetStateBlock(void** block, u32* length);
void twr_HandleWalkIn(const char* zoneName);
void twr_HandleAction(const char* name);
void twr_HandleTalk(const char* name);
void twr_EnterMap();
void twr_StoreMapState();
GameObject* twr_CreateBoss(const char* key, const i32 pos[3], const char* animName);
GameObject* twr_CreateCreature(const char* key, const i32 pos[3], const char* animName);
CreatureType* twr_GetCreatureTable();
void twr_ResetState();
ObjectType* twr_GetObjectTable();
NpcType* twr_GetNpcTable();

// Story state and timed events.
void twr_AddTimedEvent(u32 id, int ms, u32 arg);
// The same with the countdown in ticks, as the sequences book most of theirs.
void twr_AddTimedEventTicks(u32 id, i32 ticks, u32 arg);
void twr_RunTimedEvents();
void twr_EndBowlFire(int);

// The laboratory.
void twr_CheckLaserVisibility();
void twr_UpdateLasers();
void twr_PullLaserLever(int laser);
TowerShieldArea* twr_Shield(GameObject* shield);
// The shield the laboratory's entry made, while it is still that object; null otherwise.
GameObject* twr_LabShield();

// Named by the sequences of the walk-in, action, ritual, puzzle, balcony and shield scripts.
extern ItemUseEntry gTowerItemUses[];
void twr_DrawStrikeBeams(const i32 from[3], const i32 to[3], const i32 amplitudes[3], const u32 phases[3], i32 point[3],
                         int level);
void twr_BurstSparkGlows(const i32 point[3], int count);
void twr_DrawRitualPillars(u32 mask);
void twr_UpdateLibraryDoors();
void twr_CheckConfiTorches();
void twr_CloseIntraDoor(int column);
void twr_TickBomb(int ticks);
void twr_OnBeamPolderEvent(int what);
void twr_CheckBattleWaves(int phase);
// The laboratory's entry builds its shield with it too.
void twr_InitShield(GameObject* shield);

// Creatures: the undead of the castle halls and the creatures of the ice world.
void twr_UpdateLiche(GameObject* cr);
void twr_UpdateLicheFireball(GameObject* fireball);
void twr_UpdateSkeleton(GameObject* cr);
void twr_UpdateCasandra(GameObject* cr);
void twr_OnCasandraDeath(GameObject* cr);
void twr_UpdateGargoyle(GameObject* cr);
void twr_UpdateYeg(GameObject* cr);
void twr_UpdateSnowman(GameObject* cr);
void twr_UpdateSnowKobold(GameObject* cr);
// The dragon, its heart and the frozen Arkan: create hooks that install their own callbacks.
GameObject* twr_CreateDragon(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
GameObject* twr_CreateDragonHeart(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
GameObject* twr_CreateIcedArkan(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);

// --- the undead dragon on the summit (map 17) ----------------------------------------------------

enum DragonAnim {
    dga_STAND, dga_JUMPFLY, dga_FLY, dga_LANDINGA, dga_LANDINGB, dga_LANDINGC, dga_WALK,
    dga_BREATH, dga_GLORYA, dga_GLORYB, dga_GLORYC, dga_PROTECT, dga_BITE, dga_DIE, DRAGON_ANIMS
};
// The fight's actions.
constexpr u8 dgc_NONE = 0, dgc_WALK = 1, dgc_BREATH = 2, dgc_PROTECT = 4, dgc_BITE = 5, dgc_STONE = 6;
// The marked vertices of the dragon model: the chest carries the heart, the mouth breathes and bites.
constexpr int DRAGON_CHEST = 0, DRAGON_MOUTH = 2;

// One dragon at a time; its creation starts the fight afresh (but for the heart placed before it).
struct DragonFight {
    i32 flightHeight;   // above the fight floor, 0..6144
    i32 baseHeight;     // the fight floor
    i32 actionTimer;    // breath 360, protect 1440
    i32 barDelay;       // the enemy bar shows once it passed 1440
    i32 attackCycle;    // next air attack: 0 stone, 1 breath, 2 stone
    i32 cycleTimer;
    i32 cameraLift;   // 0..1024
    i16 walkTimer;
    u8 walkMirrored;
    i16 hpAtLastProtect;
    i16 lastHp;
    i16 maxHp;
    i16 stoneHoldTimer;
    i16 stoneWaitTimer;
    u8 flying, wantFly, walking;
    u8 action, busy, step;
    u8 breathSoundStarted;
    u8 stoneCarried;
    SoundChannel* soundA;
    SoundChannel* soundB;
    i16 breathHitTimer;   // shared by every breath puff: one frame in four may hurt
    i32 iceLoopSlot;      // -1 none
    i32 breathOrigin[3];
    VertexCapture capture;   // the three marked vertices and their world points
    i8 anims[DRAGON_ANIMS];
    GameObject* dragon;
    GameObject* heart;
    GameObject* biteSensor;
    GameObject* stone;
    u32 dragonSerial, heartSerial, biteSerial, stoneSerial;
};
extern DragonFight gDragonFight;
// The fight's objects while their records still hold them; null otherwise.
GameObject* twr_DragonHeart();
GameObject* twr_DragonStone();

void twr_UpdateDragon(GameObject* dragon);
void twr_OnDragonDeath(GameObject* dragon);
void twr_OnDragonRemoved(GameObject* dragon);
GameObject* twr_EmitDragonBreath(const i32 pos[3], u16 heading, i32 y);
void twr_UpdateBreathSmoke(GameObject* puff);
void twr_UpdateBreathDust(GameObject* puff);
void twr_UpdateDragonStone(GameObject* stone);
// The boss table's row of that key, or null.
CreatureType* twr_FindBossRow(const char* key);
// The point lies in the terrain drawn this frame, within half the view of the camera focus.
bool twr_NearFocus(const i32 pos[3]);

// The heart after the dragon: its flight to the frozen Arkan and its glow.
struct HeartFlightArea {
    i32 phase;   // of the hover's bob
    i32 state;   // -1 idle, 0 rise, 1 hover, 2 fly, 3 arrived
    i32 base;    // the hover's height
};
void twr_RunDragonDeath(int step);
void twr_UpdateHeartFlight(GameObject* heart);
void twr_DrawHeartGlow(GameObject* heart);
void twr_EmitArkanSnow(GameObject* arkan);
void twr_TrackArkanVertex(GameObject* obj, const ShortVector* vertices);
// What the heart's arrival woke (null until then, or when nothing was there to wake).
GameObject* twr_AwakenedArkan();
// The difference of the heart's and the hero's walk times of the sequence's flight.
extern i32 gTowerHeartLead;

// --- the frozen Arkan in his ice cube --------------------------------------------------------------

constexpr int ARKAN_ICE_PARTS = 9;
constexpr u32 ARKAN_ICE_TYPE = 0x1000000;   // the type bit the scripts find the figure by
struct IcedArkan {
    GameObject* body;   // the frozen figure, null once woken
    GameObject* cube;   // null once it burst
    GameObject* parts[ARKAN_ICE_PARTS];
    u32 bodySerial, cubeSerial, partSerials[ARKAN_ICE_PARTS];
};
extern IcedArkan gIcedArkan;
struct IceCubeArea {
    u16 progress;   // of its growth, 0..4096
    u16 width, height;
    u16 touched;   // it bursts because something touched it (the contact flag is gone by its removal)
};
struct IceSplinterArea {
    i32 pitchRate, rollRate;
    i32 poolMade;
};
// The figure and the cube while their records still hold them.
GameObject* twr_IcedBody();
GameObject* twr_IceCube();
GameObject* twr_WakeArkan();
void twr_UpdateIceCube(GameObject* cube);
void twr_BurstIceCube(GameObject* cube);
void twr_UpdateIceSplinter(GameObject* splinter);

// --- the object table and its hooks ------------------------------------------------------------

constexpr int TOWER_OBJECT_TYPES = 38;   // rows before the end row
constexpr int TOWER_NPC_TYPES = 7;
extern ObjectType gTowerObjectTypes[TOWER_OBJECT_TYPES + 1];
extern NpcType gTowerNpcTypes[TOWER_NPC_TYPES + 1];

// The quest ash: a pickup that keeps where it was placed and its size.
struct TowerAshArea {
    u16 itemIndex;   // as every item's
    u16 spare;
    i32 mark;   // -1
};
// Cages, chains and hooks swing from a random phase about their placed heading.
struct TowerSwingArea {
    i32 phase;
    i32 baseHeading;
};
void twr_InitAsh(GameObject* obj);
void twr_InitSwinging(GameObject* obj);
void twr_UpdateSwinging(GameObject* obj);
void twr_InitLens(GameObject* obj);
void twr_SpinLens(GameObject* obj);
void twr_InitGenerator(GameObject* obj);
void twr_TurnGenerator(GameObject* obj);
void twr_InitChainSwitch(GameObject* obj);
void twr_InitPillarLever(GameObject* obj);
void twr_InitALever(GameObject* obj);
void twr_InitFenceDoor(GameObject* obj);
// The left wing of the row; a right wing "OT_DOORWING_R" beside it, when a record is free.
void twr_InitDoubleDoor(GameObject* obj);
void twr_InitFireTrap(GameObject* obj);

// The watching eyes: 0 open and facing, 1 turning away, 2 turned away, 3 turning back; twitches 0
// none, 1 blink, 2 shake, 3 and 4 hop.
struct TowerEyesArea {
    i32 progress;
    u8 eyeState;
    u8 twitchMode;
    u8 spare[2];
    i32 twitchProgress;
    i32 twitchWait;   // ticks
    i32 home[3];
    i32 baseHeading;
    i32 baseHeightScale;   // y scale - 5
};
constexpr i32 EYES_FAR = 8193;   // the first camera distance at which the eyes look again
TowerEyesArea* twr_Eyes(GameObject* eyes);
void twr_InitEyes(GameObject* eyes);
void twr_UpdateEyes(GameObject* eyes);

// A bridge piece's hit points are its collapse state: 0 standing, 1 asked to fall, 2 falling.
constexpr u16 BRIDGE_STANDING = 0, BRIDGE_COLLAPSE = 1, BRIDGE_FALLING = 2;
constexpr u16 BRIDGE_LIFE = 384;
void twr_InitFallingBridge(GameObject* piece);
// All three scales by the life left of the full one (256 at full); 0 once it has run out.
void twr_ShrinkByLife(GameObject* o, i32 fullLife);
void twr_UpdateFallingBridge(GameObject* piece);
void twr_DrawFallingBridge(GameObject* piece);

// The smallest trigger zone of the map that holds the point, from index first on; ties keep the
// earlier zone; -1 when none holds it.
int twr_FindZoneAt(const i32 point[3], int first);
// Beam areas keep the ruins' beam-area words (the zone and its half sizes less 256).
void twr_InitBeamArea(GameObject* area);
void twr_UpdateBeamArea(GameObject* area);
void twr_InitBeamArea2(GameObject* area);
void twr_InitLogical(GameObject* area);

void twr_UpdateShield(GameObject* shield);
void twr_DrawShield(GameObject* shield);

// The NPCs: Talis on the bridge, the library ghost's faces, the bully.
void twr_UpdateTalis(GameObject* npc);
void twr_UpdateLibrarianGhost(GameObject* npc);
void twr_UpdateBully(GameObject* npc);

// --- walk-in zones, teleports, action zones, item uses and the bully ---------------------------

// The hero is thrown back here from a closed beam area of the ritual hall.
extern const i32 kTowerHallStart[3];
// Where the ritual bowl's fire sounds.
extern const i32 kTowerBowlPoint[3];
// The crates the library ghost's call counted in "_OBEN" and in "_UNTEN"; his sequence reads them.
extern int gTowerCratesUpperCount;
extern int gTowerCratesLowerCount;

void twr_TeleportTo(int map, int entry, int heading);
// The map, entry point and heading of a "W_6_<map>_<entry>_<heading>" zone; 0 when the name has not
// three numbers or leads to no map or entry point of the tower.
int twr_ParseTeleport(const char* zone, int out[3]);
void twr_AnswerSaveHint(int answer);
int twr_IsObjectInZoneBox(const GameObject* obj, const TriggerZone* zone);
// The summit's dragon, where the save hint leaves it.
void twr_CreateSummitDragon();

// The ritual bowl lights up in that colour for half a second.
void twr_LightBowl(u8 red, u8 green, u8 blue);
u32 twr_UseEmptyUrn(const char* item);
u32 twr_UseBlackPearl(const char* item);
u32 twr_UseBelladonna(const char* item);
u32 twr_UseSpellbook(const char* item);
u32 twr_UseFullUrn(const char* item);
void twr_TakeSpellbook(int);

void twr_RunBullyCry(int step);
void twr_RunBullyThanks(int step);

// The sequences the zones start: the mentor and the balcony, the ritual, the library's torches and
// doors, the column doors, and the ghost, crate and Talis scenes.
void twr_RunMentorMeeting(int step);
void twr_RunOldOneBalcony(int step);
void twr_RunRitual(int step);
void twr_CloseLibraryDoorView(int step);
void twr_PlayLibraryTorchView(int step);
void twr_OpenIntraDoor(int column);   // 0..2, from "E_COLUMINTRA01".."03"
void twr_RunCrateGhost(int step);
void twr_RunTalisFalls(int step);
void twr_RunLabGhost(int step);
void twr_RunLightSpellFound(int step);
void twr_RunGlassesGhostFirst(int step);
void twr_RunGlassesGhost(int step);

// --- the mentor, the Old One's strike and the ritual --------------------------------------------

struct Light;

// The neighbours' calls whose effect the tests watch; each is the owning module's routine.
struct TowerCalls {
    int (*walk)(const char* name, const i32 point[3], int speed);
    int (*walkNoStop)(const char* name, const i32 point[3], int speed);
    void (*drawBeam)(const i32 from[3], const i32 to[3], Sprite* sprite, i32 width, u32 phase1, i32 amp1, i32 step1,
                     u32 phase2, i32 amp2, i32 step2, u32 flags, i32* endOut, u32 phase3, i32 amp3, i32 step3);
    void (*drawGlow)(const i32 pos[3], u32 size, int r, int g, int b, u32 flags, int style);
};
extern TowerCalls gTowerCalls;

// Blue dust at the point for ms: bursting outward, or (0) converging on it.
void twr_EmitStrikeDust(const i32 point[3], int ms, int count, int outward);

// The ritual's light channels: the six pillars, the light over the bowl (6) and the bowl (7).
constexpr int RITUAL_CHANNELS = 8;
constexpr int RITUAL_PATTERN = 100;   // one mask every 250 ms
extern const i32 kTowerRitualPoints[RITUAL_CHANNELS][3];
// The pattern's mask of that index; 0 outside 0..99.
u32 twr_RitualPattern(int index);
struct TowerRitual {
    i32 intensity[RITUAL_CHANNELS];
    i32 colour[RITUAL_CHANNELS][3];   // in 1/256
    Light* light;         // the light over the bowl while the ghosts talk; null when none was free
    SoundChannel* coal;   // the bowl's "COAL" loop while it sounds
};
extern TowerRitual gTowerRitual;
void twr_StepRitualLights(int index);
void twr_CycleBowlFire(int step);
// The scenes put the hero's light out and give it back as it was; one remembered flag for all.
extern u8 gTowerHeroLightWasOn;
void twr_HeroLightOff();
void twr_RestoreHeroLight();

// --- the library doors, the corridor torches, the column doors, the polder and the battle ----------

// The beam polder rises (0 with the camera, 5 without) and stays up 6.5 s.
void twr_RunBeamPolder(int step);
