// regions/town/state.cpp — the starting town's story block, its timed events with the striking
// clock bells, the story rewards, the hint screens and the town's per-frame and map-entry logic.
#include <cstring>
#include <initializer_list>

#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/town/town.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "ui/items.h"
#include "ui/mapscreen.h"
#include "ui/questlog.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Keeps the town's story progress and advances it from two entry points, one on entering a map and
// one on every frame. The per-frame pass first runs the due timed events, then lets small watchers
// test the state for the current map and start hints, music, conversations or the change to night.
// Flags in the state block stop a watcher from firing twice, and that block is what a save
// receives. Event handlers are kept outside it, so map entry registers them afresh before the
// events can run. A reset must come first, since it also looks up the inventory rows the watchers
// read.
TownState gTownState;
TownEventHandler gTownEvents[TOWN_EVENT_HANDLERS];
int gTownEventCount;
// Index of the bell now striking, shared by all pending strokes: choosing another bell during a
// chime moves the remaining strokes there.
int gTownBell;
// Zero means the fight music may start on the next entry into the rat zone; any other value is the
// time outside still to be spent before that.
int gTownRatZoneTimer;
u8 gTownFirstVisit;
u8 gTownSaveLockPending;

// The count must stay at four, because the index is wrapped with & 3.
const TownBell kTownBells[4] = {
    { "BELL_OUT", { 75776, 2048, 118784 } },
    { "BELL_IN", { 24576, 2048, 53248 } },
    { "BELL_IN", { 32768, 2048, 18432 } },
    { "BELL_IN", { 30720, 2048, 45056 } },
};

constexpr int BELL_STRIKE_MS = 1200;   // 576 ticks between strokes
// The lock bit held for a booked hint. drm_EnterMap frees just this bit, while showing the hint
// frees all of them.
constexpr u32 LOCK_HINT = 0x40;

// The copy a save receives, without the events that end with the map.
static TownState sSavedCopy;

static const char* const kQuestItems[] = {
    "Q_DREAMERBOOK", "Q_ROSE", "Q_BALLON", "Q_FARN", "Q_STULLE", "Q_WINEBOTTLE"
};
static const char* const kUseableItems[] = { "CHALK", "HEAL_POTION", "TORCH_OFF" };
// Inventory rows looked up by drm_ResetState and read on each frame afterwards. An entry may be
// null, and the readers check for that.
static ItemCount* sQuestItems[6];
static ItemCount* sUseableItems[3];
static ItemCount* sCompass;

// A hint's control lock is held from its booking until the hint shows.
static bool sHintLockHeld;

static const TutorialStep kWeaponHint[] = { { "TUTOR_WEAPON", 349, 224, 45, 45, 1 }, {} };
static const TutorialStep kAttributeHints[] = {
    { "TUTOR_EXPOINTS", 52, 133, 246, 35, 1 },     { "TUTOR_STRENGTH", 52, 230, 246, 35, 1 },
    { "TUTOR_INTELLIGENCE", 52, 304, 246, 35, 1 }, { "TUTOR_CONSTITUTION", 52, 379, 246, 35, 1 },
    { "TUTOR_MYSTIC", 52, 455, 246, 35, 1 },       {},
};
static const TutorialStep kKeyHint[] = { { "TUTOR_KEY", 722, 50, 152, 100, 1 }, {} };
static const TutorialStep kUseableHint[] = { { "TUTOR_USEABLEITEM", 722, 50, 152, 100, 1 }, {} };
static const TutorialStep kQuestItemHint[] = { { "TUTOR_QUESTITEM", 722, 50, 152, 100, 1 }, {} };
static const TutorialStep kShortcutHints[] = {
    { "TUTOR_MAPSHORTCUT", 897, 50, 50, 50, 1 },
    { "TUTOR_QUESTLOG", 897, 100, 50, 50, 1 },
    { "TUTOR_LSMMENU", 897, 150, 50, 50, 1 },
    {},
};

// Maps the step given to drm_ShowHintScreen to its screens. Every list closes with an empty entry.
static const struct {
    int step;
    const TutorialStep* list;
} kHintLists[] = {
    { 0, kWeaponHint },   { 5, kAttributeHints }, { 10, kKeyHint },
    { 15, kUseableHint }, { 20, kQuestItemHint }, { 25, kShortcutHints },
};

void drm_AddTimedEvent(u32 id, int ms, int arg)
{
    // Converts milliseconds to ticks at 480 per second, rounding towards zero: 1200 ms gives 576.
    // The product is taken in 64 bits because in 32 it would overflow above about 4.47 million ms,
    // some 75 minutes.
    rgn_BookEvent(gTownState.events, &gTownState.eventCount, id, i32(i64(ms) * 480 / 1000), arg);
}

void drm_AddEventHandler(u32 id, void (*routine)(int))
{
    rgn_AddEventHandler(gTownEvents, &gTownEventCount, id, routine);
}

static void PlayBell()
{
    const TownBell& bell = kTownBells[gTownBell & 3];
    snd_PlaySound(snd_FindSound(bell.sound), 4096, -1, -1, sndf_3D, bell.pos, nullptr);
}

// Also the handler of TOWN_EVENT_BELL, so it keeps itself going: 3 strikes ring once and book 2,
// which ring and book 1, which rings and books nothing. With the event table full, the remaining
// strokes are dropped.
void drm_BellStrike(int strikes)
{
    PlayBell();
    if (strikes <= 1) return;
    if (gTownState.eventCount < TOWN_EVENT_SLOTS) drm_AddTimedEvent(TOWN_EVENT_BELL, BELL_STRIKE_MS, strikes - 1);
}

// Index 0 is 11 o'clock, 1 is 12, 2 is 1, ... 6 is 5.
static int HoursOf(int index) { return index < 2 ? index + 11 : index - 1; }

void drm_RingClockFrom(int bell)
{
    TownState& s = gTownState;
    // Index 0 gives 11 hours: one stroke at once and ten booked. Index 2 gives 1 hour, a single
    // stroke with nothing booked.
    int hours = HoursOf(drm_ClockTextIndex());
    gTownBell = bell & 3;
    PlayBell();
    if (hours > 1 && s.eventCount < TOWN_EVENT_SLOTS) drm_AddTimedEvent(TOWN_EVENT_BELL, BELL_STRIKE_MS, hours - 1);
    if (s.errands == TOWN_ERRANDS_DONE) scr_HideObjects("UNCLENOTE");
}

// Seven clock texts: the hour stops at 5 o'clock.
void drm_AdvanceClock(int bell)
{
    // Once the index has reached 6 it stays there, but the bell still rings.
    if (gTownState.clockHour < 6) gTownState.clockHour++;
    drm_RingClockFrom(bell);
}

void drm_RewardStoryBits()
{
    TownState& s = gTownState;
    // The XOR leaves the bits that changed since the last call. With infos 7 and infosRewarded 3
    // just bit 4 remains, so one reward is given; the copy below keeps a second call from paying
    // it again.
    for (int bit = 1; bit <= 16; bit <<= 1)
        if ((s.infos ^ s.infosRewarded) & bit) hero_AddExperience(-400, 0);
    s.infosRewarded = s.infos;
    for (int bit = 1; bit <= 32; bit <<= 1)
        if ((s.errands ^ s.errandsRewarded) & bit) hero_AddExperience(-1000, 0);
    s.errandsRewarded = s.errands;
}

void drm_ShowHintScreen(int step)
{
    if (gGameMode & mode_CONVERSATION) {
        // Tries again each second until the conversation is over. The control lock stays on
        // meanwhile.
        tim_Add(drm_ShowHintScreen, 1000, step);
        return;
    }
    for (const auto& hint : kHintLists) {
        // A step without a row falls through the loop and leaves the lock in place, so every step
        // passed to BookHint needs an entry in kHintLists.
        if (hint.step != step) continue;
        sHintLockHeld = false;
        scr_StartTutorial(hint.list);
        app_UnlockControls(0xFFFFFFFFu);
        return;
    }
}

// A hint a little later, with the controls held until it shows.
static void BookHint(int step, int ms, u8& shownFlag)
{
    tim_Add(drm_ShowHintScreen, ms, step);
    // Set when the hint is booked, not when it shows; otherwise the watchers would book it again
    // on every frame of the delay.
    shownFlag = 1;
    app_LockControls(LOCK_HINT);
    sHintLockHeld = true;
}

static bool HoldsAny(ItemCount* const* rows, int n)
{
    for (int i = 0; i < n; i++)
        if (rows[i] && rows[i]->count > 0) return true;
    return false;
}

void drm_GetStateBlock(void** block, u32* length)
{
    *length = sizeof(TownState);
    // While restoring, the caller gets the live block, so that loaded bytes land in it directly.
    if (gGameMode & mode_RESTORE) {
        *block = &gTownState;
        return;
    }
    // Events are dropped from a copy, so saving does not disturb those still running. The copy is
    // static because its address is handed out, and the next save overwrites it.
    sSavedCopy = gTownState;
    rgn_DropMapEvents(sSavedCopy.events, &sSavedCopy.eventCount);
    *block = &sSavedCopy;
}

void drm_ResetState()
{
    std::memset(&gTownState, 0, sizeof gTownState);
    for (int i = 0; i < 6; i++) sQuestItems[i] = inv_FindItem(kQuestItems[i]);
    for (int i = 0; i < 3; i++) sUseableItems[i] = inv_FindItem(kUseableItems[i]);
    sCompass = inv_FindItem("COMPASS");
    gTownFirstVisit = 1;
    rgn_FreeEvents(gTownState.events, &gTownState.eventCount);
    std::memset(gTownEvents, 0, sizeof gTownEvents);
    gTownEventCount = 0;
    gTownSaveLockPending = 0;
    gTownRatZoneTimer = 0;
    gTownBell = 0;
    sHintLockHeld = false;
}

// Map 1 by day: the key hint as soon as the hero holds the silver key.
static void WatchForTheKey()
{
    TownState& s = gTownState;
    if (s.night || s.keyHint || inv_GetCount("KEY_SILVER") <= 0) return;
    // keyHint also serves as the record that the key was taken: drm_EnterMap hides KEY_SILVER on
    // map 1 once it is set.
    BookHint(10, 1000, s.keyHint);
}

// Map 11 by day: the combat tutorial's end, the compass that brings the night, the weapon hint.
static void WatchTheCellar()
{
    TownState& s = gTownState;
    // One branch per frame. The compass counts just after the tutorial has moved from 1 to 2, so
    // finding it earlier brings the night once that is done.
    if (s.combatTutorial == 1 && trg_CountObjectsInZone("_TUTOR_COMBAT", 0x802) == 0) {
        s.combatTutorial = 2;
        tim_Add(drm_CombatTutorial, 1500, 2);
    } else if (s.combatTutorial == 2 && sCompass && sCompass->count > 0) {
        // Ends the calls to this watcher, as drm_Update runs it by day, so the conversation is
        // queued a single time.
        s.night = 1;
        lev_SetLightingPresets("DREAMER_IN_NIGHT", "DREAMER_CELLAR");
        scr_QueueConversation("COMPASS_FOUND", nullptr, 0);
    } else if (!s.weaponHint && inv_GetCount("WP_DAGGER") > 0) {
        BookHint(0, 1000, s.weaponHint);
    }
    // The save ban waits until the load or save mode is left, and is then applied once.
    if (gTownSaveLockPending && !(gGameMode & mode_LOADSAVE)) {
        app_SetSaveAllowed(0);
        gTownSaveLockPending = 0;
    }
}

// Map 5: a hero who stands still at the start is told how to move.
static void WatchTheStandStill()
{
    TownState& s = gTownState;
    if (s.standStill != 1 || !gHeroObject) return;
    // Height is not compared, so a change in pos[1] alone does not count as moving. Either outcome
    // sets 2, which retires this watcher.
    if (gHeroObject->pos[0] != s.standStillX || gHeroObject->pos[2] != s.standStillZ) {
        s.standStill = 2;
        return;
    }
    s.standStillTicks -= frm_Ticks();
    if (s.standStillTicks < 1) {
        s.standStill = 2;
        scr_QueueConversation("TUTOR_MOVEARSE", nullptr, 0);
    }
}

// Map 11: the fight music once the hero walks among the rats while their mother lives.
static void WatchTheRatZone()
{
    bool inside = trg_CountObjectsInZone("W_RAT", 1) > 0;
    if (gTownRatZoneTimer == 0) {
        if (!inside) return;
        gTownRatZoneTimer = 1000;
        GameObject* mother = obj_FindByName("MOTHERRAT 60568", 0);
        if (mother && mother->hitPoints > 0) mus_Play("FIGHT_I");
    } else if (!inside) {
        // Time outside adds up, since coming back does not refill the timer: after 300 outside and
        // a return, 700 are left.
        gTownRatZoneTimer -= frm_Ticks();
        // Zero is the value that re-arms the music, so an overshoot must be brought back to
        // exactly 0.
        if (gTownRatZoneTimer < 0) gTownRatZoneTimer = 0;
    }
}

static void WatchTheItemHints()
{
    TownState& s = gTownState;
    if (gGameMode & mode_CONVERSATION) return;
    if (!s.questItemHint && HoldsAny(sQuestItems, 6)) BookHint(20, 300, s.questItemHint);
    if (gGameMode & mode_CONVERSATION) return;
    if (!s.useableItemHint && HoldsAny(sUseableItems, 3)) BookHint(15, 300, s.useableItemHint);
}

void drm_Update()
{
    // Events run before the watchers, so these see whatever the handlers changed in the same
    // frame.
    rgn_RunEvents(gTownState.events, &gTownState.eventCount, gTownEvents, gTownEventCount);
    const TownState& s = gTownState;
    if (gMapNumber == 1) WatchForTheKey();
    if (gMapNumber == 11 && !s.night) WatchTheCellar();
    if (gMapNumber == 5) WatchTheStandStill();
    if (gMapNumber == 11) WatchTheRatZone();
    WatchTheItemHints();
}

static void MessengerZones(bool reset)
{
    for (const char* zone : { "W_MESSENGER1", "W_MESSENGER2", "W_MESSENGER3" }) {
        if (reset)
            trg_ResetZone(zone);
        else
            trg_MarkZoneDone(zone);
    }
}

// Runs on every map entry at night, not just the first, to bring the objects and light of the new
// map into line with the saved state.
static void BringTheNight()
{
    TownState& s = gTownState;
    for (const char* key :
         { "QUESTLOG_BALLON", "QUESTLOG_BOOKS", "QUESTLOG_FERN", "QUESTLOG_FINDKEY", "QUESTLOG_GOUNCLE",
           "QUESTLOG_ROSE", "QUESTLOG_STULLE", "QUESTLOG_UNCLE17", "QUESTLOG_WINE" })
        quest_Remove(key);
    if (gMapNumber == 8) scr_HideObjects("DREAMER_AMOUR");
    if (gMapNumber != 1 && gMapNumber != 12) lev_SetLightingPresets("DREAMER_IN_NIGHT", "DREAMER_CELLAR");
    if (s.firna < 2) quest_Add("QUESTLOG_FINDMOTHER");
    // Repeats the guard change from the rescue scene for later visits, and updates the sleeper at
    // once.
    if (gMapNumber == 12 && s.motherRescued) {
        scr_HideObjects("DREAMER_GUARD3");
        scr_ShowObjects("DREAMER_GUARDSLEEP");
        if (GameObject* sleeper = obj_FindByName("DREAMER_GUARDSLEEP", 0)) npc_Update(sleeper);
    }
}

void drm_EnterMap()
{
    TownState& s = gTownState;
    // A restored map keeps the events that came with the save and just recounts them; a normal
    // entry starts with none.
    if (gGameMode & mode_RESTORE)
        rgn_RecountEvents(s.events, &s.eventCount);
    else
        rgn_FreeEvents(s.events, &s.eventCount);
    // Back to zero before registering, or each map entry would append another bell handler.
    gTownEventCount = 0;
    drm_AddEventHandler(TOWN_EVENT_BELL, drm_BellStrike);
    // A hint booked on the map left behind died with its delayed call: its lock goes too.
    if (sHintLockHeld) {
        app_UnlockControls(LOCK_HINT);
        sHintLockHeld = false;
    }
    map_ShowMark(nullptr);
    if (gMapNumber != 1) s.tutorialArmed = 1;
    if ((gMapNumber == 1 || gMapNumber == 12) && !s.motherRescued) trg_MarkZoneDone("ET_GUARD3SLEEP");
    if (gMapNumber == 1) {
        if (s.errands == TOWN_ERRANDS_DONE) scr_HideObjects("UNCLENOTE");
        if (s.keyHint) scr_HideObjects("KEY_SILVER");
        // The messenger can be met while all infos are gathered and the council has not been seen;
        // otherwise his three zones are marked done.
        MessengerZones(s.infos == TOWN_INFOS_DONE && !s.councilSeen);
    }
    if (gMapNumber == 11) gTownRatZoneTimer = 0;
    if (gMapNumber == 12) {
        MessengerZones(false);
        scr_HideObjects("DREAMER_BELLBOY");
        scr_ShowObjects("MOTHERNOTE");
        scr_HideObjects("UNCLENOTE");
        scr_HideObjects("KEY_SILVER");
    }
    if (s.night) BringTheNight();
    if (gMapNumber == 5 && gTownFirstVisit) {
        // 4096 units make a full turn, so 2048 is half a turn.
        if (gHeroObject) gHeroObject->yaw = 2048;
        gTownFirstVisit = 0;
    }
}
