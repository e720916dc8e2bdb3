// The starting town's story block: timed events and the clock bells across a save, the story
// rewards, the map entries and the hint screens.
#include <gtest/gtest.h>

#include <cstring>

#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/town/town.h"
#include "shell/frame.h"
#include "shell/mainloop.h"
#include "ui/items.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"

namespace {

// Counts runs of the handler below; SetUp clears it, so each test starts from zero.
int gTransientRuns;
void Transient(int) { gTransientRuns++; }

// Every test starts in play mode on map 1 of region 1, with empty pools and a freshly reset story
// block, and the hero's stats pointed at a zeroed local copy.
class TownStateTest : public ::testing::Test {
protected:
    HeroStats stats = {};
    // Taken when the fixture is constructed, before SetUp redirects the pointer, so it still holds
    // the outside value.
    HeroStats* savedStats = gHeroStats;

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gRegionNumber = 1;
        gMapNumber = 1;
        obj_ResetAll();
        tim_Init();
        inv_Reset();
        gHeroStats = &stats;
        app_UnlockControls(0xFFFFFFFFu);
        gTransientRuns = 0;
        // The block is reset before the map is entered, because the entry acts on what the block
        // holds.
        drm_ResetState();
        drm_EnterMap();
    }
    void TearDown() override
    {
        // The stats belong to the fixture and vanish with it, so the global pointer must not be
        // left on them.
        gHeroStats = savedStats;
        gGameMode = mode_PLAY;
        app_UnlockControls(0xFFFFFFFFu);
        obj_ResetAll();
        tim_Init();
    }
    // Returns the live slot, or null when no bell is booked. An update may change or free the
    // slot, so callers ask again after each one.
    static const TimedEvent* Bell()
    {
        for (const TimedEvent& e : gTownState.events)
            if (e.id == TOWN_EVENT_BELL) return &e;
        return nullptr;
    }
    // The strokes still to come: each firing of the bell event is one.
    static int StrokesUntilQuiet()
    {
        // A stroke shows as a changed argument or as the event disappearing. From 11 the argument
        // falls to 1 in ten strokes, and the eleventh books nothing more, which makes eleven.
        int strokes = 0;
        // The limit ends the loop should the bell never fall silent.
        for (int f = 0; f < 5000 && Bell(); f++) {
            const i32 before = Bell()->arg;
            drm_Update();
            if (!Bell() || Bell()->arg != before) strokes++;
        }
        return strokes;
    }
    static GameObject* Named(const char* name, bool hidden = false)
    {
        GameObject* obj = obj_Create(okd_LOGIC);
        obj->name = name;
        // Lets a test start with a hidden object, so that showing it can be observed.
        if (hidden) obj->flagsA |= ofa_HIDDEN;
        return obj;
    }
    // A save's copy, then a loaded game: reset values, the saved bytes over the block, the entry.
    static void SaveAndLoad()
    {
        void* block = nullptr;
        u32 length = 0;
        drm_GetStateBlock(&block, &length);
        // The length must match the buffer below. A failed ASSERT leaves only this helper, and the
        // calling test carries on.
        ASSERT_EQ(length, 148u);
        u8 saved[148];
        // The bytes are copied out before the reset, since the block belongs to the town's code
        // and not to the test.
        std::memcpy(saved, block, sizeof saved);
        drm_ResetState();
        // With this flag drm_GetStateBlock hands out the live block instead of a copy. It stays
        // set through drm_EnterMap so that the entry counts as a load.
        gGameMode |= mode_RESTORE;
        drm_GetStateBlock(&block, &length);
        ASSERT_EQ(block, &gTownState) << "a restore writes the live block";
        std::memcpy(block, saved, length);
        drm_EnterMap();
        gGameMode &= ~mode_RESTORE;
    }
};

TEST_F(TownStateTest, ResetFreesEverySlot)
{
    for (const TimedEvent& e : gTownState.events) {
        EXPECT_EQ(e.id, TOWN_EVENT_FREE);
        EXPECT_EQ(u32(e.ticks), TOWN_EVENT_FREE);
        EXPECT_EQ(u32(e.arg), TOWN_EVENT_FREE);
    }
    EXPECT_EQ(gTownState.eventCount, 0);
    // Booked events and registered handlers are counted apart: a reset leaves no events but still
    // one handler.
    EXPECT_EQ(gTownEventCount, 1) << "the bell's routine only";
    EXPECT_EQ(gTownEvents[0].id, TOWN_EVENT_BELL);
}

TEST_F(TownStateTest, SaveDuringTheBellKeepsItsStrokesAndDropsTransientEvents)
{
    drm_AdvanceClock(1);   // 12 o'clock: one stroke now, eleven to come
    ASSERT_NE(Bell(), nullptr);
    EXPECT_EQ(Bell()->ticks, 576);
    EXPECT_EQ(Bell()->arg, 11);
    drm_AddEventHandler(5, Transient);
    // 5000 ticks outlast the ten updates below, so the event is still pending when the save is
    // made.
    drm_AddTimedEvent(5, 5000, 0);
    // Running the wait down below 576 first makes a load that restarted it show up in the tick
    // check.
    for (int f = 0; f < 10; f++) drm_Update();
    ASSERT_EQ(gTownState.eventCount, 2);
    const i32 ticksLeft = Bell()->ticks;

    SaveAndLoad();
    EXPECT_EQ(gTownState.eventCount, 1) << "the transient event is not saved";
    ASSERT_NE(Bell(), nullptr);
    EXPECT_EQ(Bell()->ticks, ticksLeft);
    for (const TimedEvent& e : gTownState.events) EXPECT_NE(e.id, 5u);
    EXPECT_EQ(StrokesUntilQuiet(), 11) << "all eleven still to come";
    EXPECT_EQ(gTransientRuns, 0);
}

TEST_F(TownStateTest, SavedCopyLeavesTheLiveBlockAlone)
{
    drm_AddEventHandler(7, Transient);
    drm_AddTimedEvent(7, 100, 3);
    void* block = nullptr;
    u32 length = 0;
    drm_GetStateBlock(&block, &length);
    // Outside a restore the block is a copy. The transient event is left out of that copy while
    // the live block keeps it, and it still runs below.
    EXPECT_NE(block, &gTownState);
    EXPECT_EQ(static_cast<TownState*>(block)->eventCount, 0);
    EXPECT_EQ(gTownState.eventCount, 1);
    for (int f = 0; f < 10; f++) drm_Update();
    EXPECT_EQ(gTransientRuns, 1);
    EXPECT_EQ(gTownState.eventCount, 0);
}

TEST_F(TownStateTest, HoursStrikeByTheClockIndex)
{
    struct Case {
        u8 before;
        int strokes;
    } cases[] = { { 0, 12 }, { 1, 1 }, { 2, 2 }, { 5, 5 } };
    for (const Case& c : cases) {
        // A fresh block for every row keeps one row's remaining strokes out of the next.
        drm_ResetState();
        drm_EnterMap();
        gTownState.clockHour = c.before;
        drm_AdvanceClock(0);
        EXPECT_EQ(gTownState.clockHour, c.before + 1);
        if (c.strokes == 1) {
            EXPECT_EQ(Bell(), nullptr) << "one stroke books nothing";
        }
        // The first stroke falls inside drm_AdvanceClock, before counting starts, hence the 1.
        // Index 5 gives 1 + 4, and index 0 gives 1 + 11.
        EXPECT_EQ(1 + StrokesUntilQuiet(), c.strokes) << int(c.before);
    }
}

TEST_F(TownStateTest, LastErrandWithEverySlotTakenStrikesOnce)
{
    GameObject* note = Named("UNCLENOTE");
    drm_AddEventHandler(300, Transient);
    // Fills all eight slots with long waits, so the bell finds no room for its further strokes.
    for (int i = 0; i < TOWN_EVENT_SLOTS; i++) drm_AddTimedEvent(300, 10000, i);
    ASSERT_EQ(gTownState.eventCount, 8);
    gTownState.errands = TOWN_ERRANDS_DONE;
    gTownState.clockHour = 5;
    drm_AdvanceClock(2);
    EXPECT_EQ(gTownState.eventCount, 8);
    EXPECT_EQ(Bell(), nullptr);
    EXPECT_EQ(gTownBell, 2);
    EXPECT_TRUE(note->flagsA & ofa_HIDDEN) << "every errand is done";
}

TEST_F(TownStateTest, StrokeCountsBelowTwoStop)
{
    // A single stroke has no successor to book, and zero or negative counts must not start a chain
    // either.
    for (int strikes : { 1, 0, -3 }) {
        drm_BellStrike(strikes);
        EXPECT_EQ(Bell(), nullptr) << strikes;
    }
    drm_BellStrike(3);
    ASSERT_NE(Bell(), nullptr);
    EXPECT_EQ(Bell()->arg, 2);
}

TEST_F(TownStateTest, LoadedBlockCountIsRecountedAndBookingsStayInTheSlots)
{
    drm_AddTimedEvent(TOWN_EVENT_BELL, 1000, 4);
    drm_AddTimedEvent(TOWN_EVENT_BELL + 1, 1000, 4);
    gTownState.eventCount = 0;   // a damaged save
    gGameMode |= mode_RESTORE;
    drm_EnterMap();
    gGameMode &= ~mode_RESTORE;
    EXPECT_EQ(gTownState.eventCount, 2);

    // The slots are written directly and the count is then set to 3, so the two disagree. A
    // booking that went by the count would overwrite slot 3 with 9; each argument equals its index
    // to reveal that.
    for (int i = 0; i < TOWN_EVENT_SLOTS; i++) gTownState.events[i] = { 400, 100, i };
    gTownState.eventCount = 3;
    drm_AddTimedEvent(TOWN_EVENT_BELL, 1000, 9);
    EXPECT_EQ(gTownState.eventCount, 3) << "no free slot: nothing booked";
    for (int i = 0; i < TOWN_EVENT_SLOTS; i++) EXPECT_EQ(gTownState.events[i].arg, i);
}

TEST_F(TownStateTest, EachStoryBitIsPaidOnce)
{
    gTownState.infos = 1 | 4;
    gTownState.errands = 32;
    drm_RewardStoryBits();
    EXPECT_EQ(stats.bonusExperience, 2 * 400 + 1000);
    // One new bit adds 400 to the 1800 already paid. The second call adds nothing, because the
    // rewarded masks remember what was paid.
    gTownState.infos |= 16;
    drm_RewardStoryBits();
    drm_RewardStoryBits();
    EXPECT_EQ(stats.bonusExperience, 3 * 400 + 1000);
    EXPECT_EQ(gTownState.infosRewarded, 1 | 4 | 16);
    EXPECT_EQ(gTownState.errandsRewarded, 32);
}

TEST_F(TownStateTest, NightSquareByDayHidesTheBellBoyAndTheNotes)
{
    GameObject* bellboy = Named("DREAMER_BELLBOY");
    GameObject* motherNote = Named("MOTHERNOTE", true);
    GameObject* uncleNote = Named("UNCLENOTE");
    GameObject* key = Named("KEY_SILVER");
    ASSERT_EQ(gTownState.night, 0);
    // The objects exist before the entry, which sets or clears the hidden flag on them.
    gMapNumber = 12;
    drm_EnterMap();
    EXPECT_TRUE(bellboy->flagsA & ofa_HIDDEN);
    EXPECT_FALSE(motherNote->flagsA & ofa_HIDDEN);
    EXPECT_TRUE(uncleNote->flagsA & ofa_HIDDEN);
    EXPECT_TRUE(key->flagsA & ofa_HIDDEN);
    EXPECT_EQ(gTownState.tutorialArmed, 1);
}

TEST_F(TownStateTest, ItemHintWaitsForTheConversationToClose)
{
    ItemCount* rose = inv_FindItem("Q_ROSE");
    ASSERT_NE(rose, nullptr);
    // The count is written straight into the inventory, so the hint has to come from the update
    // noticing the item.
    rose->count = 1;
    gGameMode |= mode_CONVERSATION;
    for (int f = 0; f < 5; f++) drm_Update();
    EXPECT_EQ(gTownState.questItemHint, 0);
    EXPECT_EQ(gControlLockReasons & 0x40, 0u);
    gGameMode &= ~mode_CONVERSATION;
    drm_Update();
    EXPECT_EQ(gTownState.questItemHint, 1);
    EXPECT_EQ(gControlLockReasons & 0x40, 0x40u);
    drm_Update();
    EXPECT_EQ(gTownState.questItemHint, 1) << "once per game";
}

TEST_F(TownStateTest, HintLockOfADeadDelayedCallIsReleasedAtTheNextEntry)
{
    ItemCount* chalk = inv_FindItem("CHALK");
    ASSERT_NE(chalk, nullptr);
    chalk->count = 1;
    drm_Update();
    ASSERT_EQ(gTownState.useableItemHint, 1);
    ASSERT_EQ(gControlLockReasons & 0x40, 0x40u);
    // Clearing the timers drops the delayed call along with its release of the lock, so the next
    // map entry has to do it.
    tim_Init();   // the map changes before the hint shows
    gMapNumber = 2;
    drm_EnterMap();
    EXPECT_EQ(gControlLockReasons & 0x40, 0u);
}

TEST_F(TownStateTest, StandStillHintCountsOnlyWhileTheHeroStands)
{
    GameObject hero = {};
    GameObject* savedHero = gHeroObject;
    gHeroObject = &hero;
    gMapNumber = 5;
    gTownState.standStill = 1;
    // Each update takes 16 ticks here: 40, 24, 8, and the third runs the wait out.
    gTownState.standStillTicks = 40;
    drm_Update();
    drm_Update();
    EXPECT_EQ(gTownState.standStill, 1);
    EXPECT_EQ(gTownState.standStillTicks, 8);
    drm_Update();
    EXPECT_EQ(gTownState.standStill, 2);
    gTownState.standStill = 1;
    hero.pos[0] = 10;
    drm_Update();
    EXPECT_EQ(gTownState.standStill, 2);
    // The hero is a local variable, so the global pointer is put back before it goes out of scope.
    gHeroObject = savedHero;
}

TEST_F(TownStateTest, FirstVisitOfTheMothersHouseTurnsTheHeroOnce)
{
    GameObject hero = {};
    GameObject* savedHero = gHeroObject;
    gHeroObject = &hero;
    gMapNumber = 5;
    drm_EnterMap();
    EXPECT_EQ(hero.yaw, 2048);
    // Cleared so that a second turn would be visible.
    hero.yaw = 0;
    drm_EnterMap();
    EXPECT_EQ(hero.yaw, 0);
    gHeroObject = savedHero;
}

}   // namespace
