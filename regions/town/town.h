// regions/town/town.h — region 1, the starting town: the entry points of its RegionHandlers record,
// its story block and the routines its scripts share.
#pragma once

#include <cstddef>

#include "foundation/types.h"
#include "regions/common/region.h"

struct GameObject;
struct CreatureType;
struct ObjectType;
struct NpcType;

constexpr int TOWN_EVENT_SLOTS = RGN_EVENT_SLOTS;
constexpr int TOWN_EVENT_HANDLERS = RGN_EVENT_HANDLERS;
constexpr u32 TOWN_EVENT_FREE = RGN_EVENT_FREE;
constexpr u32 TOWN_EVENT_BELL = 256;   // ids of 256 and above outlive a save
constexpr u32 TOWN_EVENT_MYSTIC_MUSIC = 10;
constexpr int TOWN_ERRANDS_DONE = 63;
constexpr int TOWN_INFOS_DONE = 31;

// The town's story block, as a save keeps it.
struct TownState {
    TimedEvent events[TOWN_EVENT_SLOTS];
    u8 night;       // the compass was found: the town is at night from then on
    u8 clockHour;   // 0..6, one more for every finished errand
    u8 errands;     // 1 books, 2 rose, 4 balloon, 8 fern, 16 bread, 32 wine
    u8 infos;       // information gathered from townsfolk, 5 bits
    u8 errandsRewarded;
    u8 infosRewarded;
    u8 drunken;
    u8 danny;
    u8 hernt;    // wine errand: 0 not given, 1 given, 2 done
    u8 salik;    // fern errand: 0 not given, 1 given, 2 done
    u8 bachus;   // 0 not met, 1 met, 2 wine sold
    u8 larisa;
    u8 reserved108;
    u8 saris;
    u8 sabrina;
    u8 vesneggs;   // rat errand: 0 not given, 1 given, 2 rats cleared, 3 rewarded
    u8 sengarn;
    u8 libarius;
    u8 bellboy;
    u8 rissen;       // the uncle: 0 not met, 1 met, 2 sent to the cellar, 3 sent to the mother
    u8 firna;        // the mother: 0 not met, 1 met by day, 2 met at night
    u8 syrandoron;   // 0 not met, 1 met, 2 information given
    u8 weaponHint;
    u8 keyHint;
    u8 questItemHint;
    u8 useableItemHint;
    u8 tutorialArmed;
    u8 tutorialZones;   // 0..5 passed
    u8 glacnore;        // money errand: 0 not met, 1 met, 2 paid
    u8 motherRescued;
    u8 councilSeen;
    u8 combatTutorial;   // 0 not started, 1 running, 2 done
    u8 standStill;       // stand-still hint: 0 off, 1 counting, 2 finished
    u8 reserved129[3];
    i32 standStillTicks;
    i32 standStillX;
    i32 standStillZ;
    u8 eventCount;
    u8 reserved145[3];
};

static_assert(sizeof(TownState) == 148);
static_assert(offsetof(TownState, night) == 96 && offsetof(TownState, standStill) == 128);
static_assert(offsetof(TownState, standStillTicks) == 132 && offsetof(TownState, eventCount) == 144);

using TownEventHandler = RegionEventHandler;

struct TownBell {
    const char* sound;
    i32 pos[3];
};

extern TownState gTownState;
extern TownEventHandler gTownEvents[TOWN_EVENT_HANDLERS];
extern int gTownEventCount;
extern const TownBell kTownBells[4];
extern int gTownBell;             // the bell that strikes
extern int gTownRatZoneTimer;     // ticks; holds the fight music while the hero is in the rats' zone
extern u8 gTownFirstVisit;        // map 5 not entered since the town was loaded
extern u8 gTownSaveLockPending;   // the end-boss question opened the save menu

void drm_Update();
void drm_GetStateBlock(void** block, u32* length);
void drm_HandleWalkIn(const char* zoneName);
void drm_HandleAction(const char* name);
void drm_HandleTalk(const char* name);
void drm_EnterMap();
GameObject* drm_CreateBoss(const char* key, const i32 pos[3], const char* animName);
GameObject* drm_CreateCreature(const char* key, const i32 pos[3], const char* animName);
CreatureType* drm_GetCreatureTable();
void drm_ResetState();
ObjectType* drm_GetObjectTable();
NpcType* drm_GetNpcTable();

// Timed events: a booking without a free slot is dropped; so is a registration past 32 routines.
void drm_AddTimedEvent(u32 id, int ms, int arg);
void drm_AddEventHandler(u32 id, void (*routine)(int));
// The clock: one hour on (an errand finished) and its strikes from the given bell.
void drm_AdvanceClock(int bell);
void drm_RingClockFrom(int bell);
void drm_BellStrike(int strikes);
void drm_RewardStoryBits();
void drm_ShowHintScreen(int step);
// The combat tutorial's steps in the uncle's cellar.
void drm_CombatTutorial(int step);

// The clock's and the bell boy's text of the hour: at most the seventh.
int drm_ClockTextIndex();
// The messenger zones wait for the hero once all information is gathered, until the council.
void drm_SetMessengerZones();
// End routines of the conversations: quest-log entries, errands, the story shortcuts.
void drm_AddQuestEntry(int step);
void drm_ErrandDone(int step);
void drm_ShortcutZone(int step);
// The town's cut-scenes: the council at the fountain, the night square's rescue of the mother.
void drm_CouncilScene(int step);
void drm_NightRescueScene(int step);
// The walk-in zones' sequences: tutorial spots, the cellar boss's introduction and its save
// question, the stand-still hint after the first monologue.
void drm_TutorialZone(int step);
void drm_EndBossIntro(int step);
void drm_SaveHintAnswer(int answer);
void drm_StartIdleHint(int step);
extern u8 gTownBossBar;   // the cellar boss's energy bar is due

// The mother rat, the cellar's boss: its hooks, its bite sensors and the music after its death.
// One boss at a time: the fight flag (its behaviour has run since it was made), the bar delay
// (ticks since the fight began) and its hit points at creation.
struct TownBossArea {
    u8 creature[48];   // the creature fields, their row pointer among them
    i32 attackTimer;   // ticks
    u16 home;          // the heading it was made with
    i8 anims[4];       // "STAND", "ATTACK", "HIT", "DEATH"
};
extern u8 gTownBossFight;
extern i32 gTownBossBarDelay;
extern i16 gTownBossMaxHitPoints;
void drm_PrepareMotherRat();
GameObject* drm_CreateMotherRat(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
void drm_MotherRatUpdate(GameObject* boss);
void drm_MotherRatDeath(GameObject* boss);
void drm_MotherRatRemoved(GameObject* boss);
void drm_BiteSensorUpdate(GameObject* sensor);
void drm_PlayMysticMusic(int ignored);

// Behaviours of the town's creature rows.
void drm_RatUpdate(GameObject* creature);
void drm_QuestRatUpdate(GameObject* creature);
void drm_BirdUpdate(GameObject* creature);
void drm_ButterflyUpdate(GameObject* creature);

// The idle behaviour of the children's NPC rows.
void drm_ChildIdle(GameObject* npc);
