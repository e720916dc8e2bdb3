// The steam town's walk-in zones and talks: each case is a map, the story block's bits and bytes, the
// items held and a name, and what it queues, where it leads and what it changes; the guards, the
// scrapyard's save hint and its boss, the cook's and Baras's scenes and the merchant's shop.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/steamtown/steamtown.h"
#include "shell/datafile.h"
#include "shell/modes.h"
#include "tests/regions/steamtown_fixture.h"
#include "tests/support/scene_play.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "ui/trader.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"

namespace {

using Keys = std::vector<std::string>;
using Fields = std::vector<std::pair<size_t, int>>;
using Items = std::vector<std::pair<const char*, int>>;

// One expected queue entry: the conversation's key, the routine called as it closes and the step
// passed to it. Run compares the step only when a routine is given, so the 0 beside a nullptr
// means nothing.
struct Said {
    const char* key;
    StepRoutine routine;
    int step;
};

// The defaults stand for no travel: Enter resets gTravel to them, and a Case that names no travel
// compares against the same 0, 0, -1. Entry 0 is a real entry, as the ways to the graveyard and
// the mine show, hence the -1.
struct Travel {
    int region = 0, map = 0, entry = -1;
};
Travel gTravel;
// Only the last request is kept, and the fourth argument is dropped.
void RecordTravel(int region, int map, int entry, int) { gTravel = { region, map, entry }; }

int gBossesMade;
// Installed as the region's CreateBoss. It makes a plain sprite at the requested position and
// counts it only if the object was really created; a null result goes back to the caller
// uncounted.
GameObject* MakeBoss(const char*, const i32 pos[3], const char*)
{
    GameObject* o = obj_Create(okd_SPRITE);
    if (o)
        for (int k = 0; k < 3; k++) o->pos[k] = pos[k];
    gBossesMade += o != nullptr;
    return o;
}

// Byte offsets into SteamTownState, so that a table row can set and check a field as a pair of
// offset and value. Run reads and writes one byte at each offset, so only byte-sized fields belong
// here; a wider one would be changed in part.
constexpr size_t kPhase = offsetof(SteamTownState, townPhase);
constexpr size_t kBeans = offsetof(SteamTownState, stewBeans);
constexpr size_t kBaras = offsetof(SteamTownState, barasState);
constexpr size_t kCat = offsetof(SteamTownState, catQuest);
constexpr size_t kDoor = offsetof(SteamTownState, fatherDoor);
constexpr size_t kSmith = offsetof(SteamTownState, smithTalk);
constexpr size_t kEngineer = offsetof(SteamTownState, engineerTalk);
constexpr size_t kRescued = offsetof(SteamTownState, minerRescued);
// Start of the talks bytes; a person's own byte is this offset plus an index, for example kTalks +
// 5 for STATISTM4.
constexpr size_t kTalks = offsetof(SteamTownState, talks);
constexpr size_t kHint = offsetof(SteamTownState, saveHintReached);
constexpr size_t kBeaten = offsetof(SteamTownState, trashyBeaten);
constexpr size_t kRoomH = offsetof(SteamTownState, roomHFight);
constexpr size_t kPlasmaB = offsetof(SteamTownState, plasmaBOpen);

// The rows also use names that are not in this list, W_ATOC for one, because the handlers are
// called with the name directly. W_SAVEHINT is listed, and the save hint tests read its done flag.
const char* const kZones[] = { "W_SAVEHINT", "EO_PLASMAH", "EDO_DOORATOB", "W_TRESPASSER", "W_ROOMHSTART" };
const char* const kPatches[] = { "NONE" };

u8* Block() { return reinterpret_cast<u8*>(&gSteamTownState); }

// One situation: the map, the story bits and bytes before, the items held, the name handled; the
// conversations queued in order, the quest log ("NAME" open, "NAME+" done), the bytes and story
// bits after, the travel.
struct Case {
    // Printed by SCOPED_TRACE with each failure, so it has to tell the rows of a table apart.
    const char* what;
    int map;
    u32 story;
    // Written after the map is entered; bytes not listed keep the values they have then.
    Fields before;
    Items items;
    const char* name;
    std::vector<Said> said;
    Keys quests;
    // Only the bytes listed here are checked; a change to another byte goes unnoticed. Quests,
    // story bits and travel are compared in full, so an empty quest list means that the log must
    // be empty.
    Fields after;
    u32 storyAfter;
    Travel travel = {};
};

// Adds to the script fixture what the talks touch beyond it: hero stats, the map-change hook, the
// boss factory and the permission to save. SetUp enters map 8, the square by day. A test for
// another map calls TearDown and then Enter itself, so both have to work more than once within a
// test.
class SteamTalkTest : public SteamScriptTest {
protected:
    // Zeroed once per test object and not by Enter, so bonus experience adds up over a whole test.
    HeroStats stats{};
    HeroStats* savedStats = nullptr;
    // Copied while the fixture is constructed, before Enter changes the tables, so the copies
    // serve each TearDown of a test.
    ScriptCalls savedCalls = gScriptCalls;
    // Slot 1 is the one stm_MakeTrashy creates its boss through. The region number in the expected
    // travels is 2, so the two must not be mixed up.
    RegionHandlers savedHandlers = gRegionHandlers[1];

    void SetUp() override { Enter(8); }
    void Enter(int mapNumber)
    {
        Load(mapNumber, kPatches, kZones);
        // A fatal failure inside Load returns only from Load. Stopping here leaves savedStats
        // null, which tells TearDown that gHeroStats was not replaced.
        if (HasFatalFailure()) return;
        npc_Reset();
        hero.typeMask = otm_HERO;
        savedStats = gHeroStats;
        gHeroStats = &stats;
        gScriptCalls.requestMapChange = RecordTravel;
        gRegionHandlers[1].CreateBoss = MakeBoss;
        gTravel = {};
        gBossesMade = 0;
        // State left by an earlier scrapyard would change the next case: an open save permission,
        // or a remembered boss that keeps a new one from being made.
        gSteamScrapyardSaveOpen = 0;
        stm_ForgetTrashy();
    }
    void TearDown() override
    {
        // Done first, while the pause word still shows that a shop is open; clearing the word
        // earlier would hide it.
        if (gPauseWord & 0x2) inv_CloseTrader();   // a shop left open
        gPauseWord = 0;
        gGameMode = mode_PLAY;
        gRegionHandlers[1] = savedHandlers;
        gScriptCalls = savedCalls;
        // Null means that nothing was replaced or that it has been put back already. Clearing the
        // pointer afterwards makes a repeated TearDown skip this step.
        if (savedStats) gHeroStats = savedStats;
        savedStats = nullptr;
        gSteamScrapyardSaveOpen = 0;
        // Some tests end with saving forbidden, and the flag outlives the fixture.
        app_SetSaveAllowed(1);
        npc_Reset();
        SteamScriptTest::TearDown();
    }
    static std::vector<ConversationEntry> Queued()
    {
        std::vector<ConversationEntry> out;
        const ConversationRing& q = gConversationQueue;
        // Oldest first: the entries begin at read and wrap at the ring's end. With read on the
        // last slot and a count of 2, the indexes are CONVERSATION_RING - 1 and then 0.
        for (int i = 0; i < q.count; i++) out.push_back(q.entries[(q.read + i) % CONVERSATION_RING]);
        return out;
    }
    // Runs one row on a freshly entered map. The handler is called once and the queue is looked at
    // but not played, so the end routines do not run: the bytes, quests and story bits a row
    // expects are what the talk or zone changes at once.
    void Run(const Case& c, void (*handler)(const char*))
    {
        SCOPED_TRACE(c.what);
        // SetUp has already entered map 8, and that has to be undone before the row's own map is
        // loaded.
        TearDown();
        Enter(c.map);
        // A fatal failure leaves only the function it occurs in, and HasFatalFailure stays true
        // for the rest of the test. After one row has failed fatally the later rows stop here as
        // well, so the first report is the one to read.
        ASSERT_FALSE(HasFatalFailure());
        gSteamTownState.story = c.story;
        for (auto [off, v] : c.before) Block()[off] = u8(v);
        for (auto [item, n] : c.items) inv_AddItem(item, n);
        handler(c.name);
        const std::vector<ConversationEntry> q = Queued();
        // Fatal, because the loop below indexes c.said by the length of q and would run past its
        // end if the queue were longer.
        ASSERT_EQ(q.size(), c.said.size());
        for (size_t i = 0; i < q.size(); i++) {
            EXPECT_STREQ(q[i].key, c.said[i].key) << "conversation " << i;
            EXPECT_EQ(q[i].routine, c.said[i].routine) << c.said[i].key;
            if (c.said[i].routine) {
                EXPECT_EQ(q[i].arg, c.said[i].step) << c.said[i].key;
            }
        }
        EXPECT_EQ(tst_Quests(), c.quests);
        for (auto [off, v] : c.after) EXPECT_EQ(Block()[off], v) << "byte " << off;
        EXPECT_EQ(gSteamTownState.story, c.storyAfter);
        EXPECT_EQ(gTravel.region, c.travel.region);
        EXPECT_EQ(gTravel.map, c.travel.map);
        EXPECT_EQ(gTravel.entry, c.travel.entry);
    }
};

const StepRoutine SMITH_WORKS = stm_SetSmithWorking;
const StepRoutine ENGINEER = stm_GiveEngineerJob;

// --- the walk-in zones --------------------------------------------------------------------------

TEST_F(SteamTalkTest, TheWalkInZonesTravelByDayAndNightAndAfterTheCrypt)
{
    // Phase 1 is night, phases 0 and 2 are days. The square, graveyard, engine yard and scrapyard
    // have a day map and a night map four higher: 8 and 12, 9 and 13, 10 and 14, 11 and 15. W_ATOC
    // therefore leads to 10 in phase 0 or 2 and to 14 in phase 1. Leaving the cleared crypt sets
    // phase 2 before the target is chosen, so the hero arrives on 9 and not on 13.
    const Case cases[] = {
        { "square to the engine yard by day", 8, 0, {}, {}, "W_ATOC", {}, {}, {}, 0, { 2, 10, 11 } },
        { "by night", 12, 0, { { kPhase, 1 } }, {}, "W_ATOC", {}, {}, {}, 0, { 2, 14, 11 } },
        { "on the second day", 8, 0, { { kPhase, 2 } }, {}, "W_ATOC", {}, {}, {}, 0, { 2, 10, 11 } },
        { "square to the graveyard at night", 12, 0, { { kPhase, 1 } }, {}, "W_ATOB", {}, {}, {}, 0, { 2, 13, 0 } },
        { "square to the mine", 12, 0, { { kPhase, 1 } }, {}, "W_ATOMINE", {}, {}, {}, 0, { 2, 4, 0 } },
        { "the mine back by night", 5, 0, { { kPhase, 1 } }, {}, "W_MINETOA", {}, {}, {}, 0, { 2, 12, 12 } },
        { "yard to the scrapyard", 10, 0, {}, {}, "W_CTOD", {}, {}, {}, 0, { 2, 11, 13 } },
        { "graveyard back by day", 9, 0, { { kPhase, 2 } }, {}, "W_BTOA", {}, {}, {}, 0, { 2, 8, 1 } },
        { "graveyard into the crypt", 13, 0, { { kPhase, 1 } }, {}, "W_BTOCRYPT", {}, {}, {}, 0, { 2, 1, 0 } },
        { "out of the crypt before it is cleared",
          1,
          0,
          { { kPhase, 1 } },
          {},
          "W_CRYPTTOB",
          {},
          {},
          { { kPhase, 1 } },
          0,
          { 2, 13, 1 } },
        { "out of the cleared crypt: day again",
          1,
          stf_CRYPT_CLEARED,
          { { kPhase, 1 } },
          {},
          "W_CRYPTTOB",
          {},
          {},
          { { kPhase, 2 } },
          stf_CRYPT_CLEARED,
          { 2, 9, 1 } },
        { "the jump from C to B opens plasma B",
          3,
          0,
          {},
          {},
          "W_JUMPNTOB",
          {},
          {},
          { { kPlasmaB, 1 } },
          0,
          { 2, 1, 4 } },
        { "scrapyard out at night", 15, 0, { { kPhase, 1 } }, {}, "W_DTOC", {}, {}, {}, 0, { 2, 14, 12 } },
        { "scrapyard out by day with the boss beaten",
          11,
          0,
          { { kBeaten, 1 } },
          {},
          "W_DTOC",
          {},
          {},
          {},
          0,
          { 2, 10, 12 } },
        { "the junk guard stops the hero before the boss",
          11,
          0,
          {},
          {},
          "W_DTOC",
          { { "JUNKGUARD_KILLTRASHY", stm_RunJunkGuard, 5 } },
          {},
          {},
          0 },
        { "a zone of another map does nothing", 9, 0, {}, {}, "W_ATOC", {}, {}, {}, 0 },
        { "room H's fight begins", 1, 0, {}, {}, "W_ROOMHSTART", {}, {}, { { kRoomH, 1 } }, 0 },
        { "the crypt's door closes behind the hero",
          1,
          0,
          {},
          {},
          "WD_LOCKMASTERDOOR",
          {},
          {},
          {},
          stf_CRYPT_DOOR_SHUT },
        { "the trespasser before the explosion", 8, 0, {}, {}, "W_TRESPASSER", {}, {}, {}, 0 },
        { "and after it", 8, stf_EXPLOSION_RUN, {}, {}, "W_TRESPASSER", {}, {}, {}, stf_EXPLOSION_RUN },
        { "the save hint asks",
          11,
          0,
          {},
          {},
          "W_SAVEHINT",
          { { "SAVE_HINT", stm_AnswerScrapyardSaveHint, -1 } },
          {},
          { { kHint, 1 } },
          0 },
    };
    // stm_HandleWalkIn looks at the current map as well as the name: W_ATOC on map 9 leaves the
    // travel at its defaults. In the scrapyard W_DTOC lets the hero out at night even with the
    // boss unbeaten, but by day only once it is beaten; until then the guard's conversation takes
    // the place of the travel.
    for (const Case& c : cases) Run(c, stm_HandleWalkIn);
}

TEST_F(SteamTalkTest, TheGuardsSendTheHeroBackToTheirPoints)
{
    // x and z are the point where the hero must end up, not the guard's place; each guard is
    // created at 61440, 61440.
    const struct {
        int map;
        const char* zone;
        const char* key;
        const char* guard;
        i32 x, z;
        StepRoutine routine;
        int walkStep;
    } cases[] = {
        { 8, "W_TRESPASSER", "S_SOLDIER", "STEAMER_SOLDIER3", 103424, 189440, stm_RunTrespasserGuard, 2 },
        { 10, "W_PITGUARD", "S_SOLDIER", "PITGUARD", 123904, 150528, stm_RunPitGuard, 2 },
        { 11, "W_DTOC", "S_SOLDIER", "JUNKGUARD", 49152, 49152, stm_RunJunkGuard, 5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guard);
        TearDown();
        Enter(c.map);
        ASSERT_FALSE(HasFatalFailure());
        Npc(c.key, c.guard, 61440, 61440);
        stm_HandleWalkIn(c.zone);
        EXPECT_TRUE(InCutScene());
        // The order matters: the one text is played out, then the hero walks, and the cut scene
        // must be over by the time he has arrived.
        const Keys said = tst_PlayOut();
        EXPECT_EQ(said.size(), 1u);
        EXPECT_TRUE(WalksTo(&hero, c.x, c.z));
        EXPECT_FALSE(InCutScene()) << "the camera is given back";
    }
}

TEST_F(SteamTalkTest, AFireTrapZoneWhileTheTrapBurnsDoesNothingMore)
{
    TearDown();
    Enter(1);
    ASSERT_FALSE(HasFatalFailure());
    gSteamTownState.story = stf_FIRE_TRAP;
    // 2000 stands for a trap already running: with stf_FIRE_TRAP set, the zone must leave it
    // there. Once the bit is cleared, the same zone starts the trap at phase 0 and sets the bit
    // again.
    gSteamFirePhase = 2000;
    stm_HandleWalkIn("W_DEATHTRAP");
    EXPECT_EQ(gSteamFirePhase, 2000) << "the burning trap is not lit again";
    gSteamTownState.story = 0;
    stm_HandleWalkIn("W_DEATHTRAP");
    EXPECT_EQ(gSteamFirePhase, 0);
    EXPECT_EQ(gSteamTownState.story, stf_FIRE_TRAP);
}

TEST_F(SteamTalkTest, TheCryptsDoorClosesBehindTheHeroInACutScene)
{
    TearDown();
    Enter(1);
    ASSERT_FALSE(HasFatalFailure());
    stm_HandleWalkIn("WD_LOCKMASTERDOOR");
    EXPECT_TRUE(InCutScene());
    EXPECT_EQ(tst_PlayOut(), (Keys{ "ODRICK_CRYPTDOORCLOSED" }));
    // The hero walks two legs on the same x, first to z 51200 and then back to 59392, 8192 units
    // away. The cut scene must be over after the second leg.
    EXPECT_TRUE(WalksTo(&hero, 89088, 51200)) << "to the door";
    EXPECT_TRUE(WalksTo(&hero, 89088, 59392)) << "and away from it";
    EXPECT_FALSE(InCutScene());
    EXPECT_EQ(gSteamTownState.story, stf_CRYPT_DOOR_SHUT);
}

// --- the scrapyard's save hint ------------------------------------------------------------------

TEST_F(SteamTalkTest, TheSaveHintYesOpensTheMenuAndSavingIsForbiddenOnceItCloses)
{
    TearDown();
    Enter(11);
    ASSERT_FALSE(HasFatalFailure());
    // Forbidden first, so that the 1 expected below can only come from walking into the zone.
    app_SetSaveAllowed(0);
    stm_HandleWalkIn("W_SAVEHINT");
    EXPECT_EQ(gSaveAllowed, 1u);
    // Answer 1 is yes. This one call adds the load and save mode to play, starts the thumbnail
    // countdown, makes the boss and marks the zone done.
    stm_AnswerScrapyardSaveHint(1);
    EXPECT_EQ(gGameMode, mode_LOADSAVE | mode_PLAY);
    EXPECT_EQ(gThumbnailCountdown, u32(THUMBNAIL_COUNTDOWN));
    EXPECT_EQ(gBossesMade, 1);
    EXPECT_TRUE(cnyt_Done("W_SAVEHINT"));
    // The update withdraws the permission only after the mode has fallen back to plain play; doing
    // it earlier would forbid saving in the very menu just opened.
    stm_Update();
    EXPECT_EQ(gSaveAllowed, 1u) << "while the menu is open";
    gGameMode = mode_PLAY;   // the menu closes
    stm_Update();
    EXPECT_EQ(gSaveAllowed, 0u);
}

TEST_F(SteamTalkTest, TheSaveHintNoForbidsSavingAndBringsTheBossAsWell)
{
    TearDown();
    // Map 15 is the scrapyard at night, so the two answers between them cover both of its maps.
    Enter(15);
    ASSERT_FALSE(HasFatalFailure());
    stm_HandleWalkIn("W_SAVEHINT");
    // Answer -1 is no. There is no menu to wait for, so saving is forbidden within the call and no
    // stm_Update is needed.
    stm_AnswerScrapyardSaveHint(-1);
    EXPECT_EQ(gSaveAllowed, 0u);
    EXPECT_EQ(gGameMode, mode_PLAY);
    EXPECT_EQ(gBossesMade, 1);
    EXPECT_TRUE(cnyt_Done("W_SAVEHINT"));
}

// An answer with a follow-up text calls its end routine again as the follow-up closes.
TEST_F(SteamTalkTest, ASecondCallOfTheAnswerMakesNoSecondBoss)
{
    // Enter sets the boss count to 0 and makes the region forget its boss, so both answers start
    // from the same point. Within a round the first call makes the boss and the second finds it
    // still there.
    for (int answer : { 1, -1 }) {
        SCOPED_TRACE(answer);
        TearDown();
        Enter(11);
        ASSERT_FALSE(HasFatalFailure());
        stm_AnswerScrapyardSaveHint(answer);
        stm_AnswerScrapyardSaveHint(answer);
        EXPECT_EQ(gBossesMade, 1);
    }
    // A boss gone from the map may come again.
    stm_MakeTrashy()->flagsA |= ofa_REMOVED;
    // The stm_MakeTrashy call above returned the existing boss and left the count at 1. With that
    // boss marked ofa_REMOVED, this answer makes a new one and brings the count to 2.
    stm_AnswerScrapyardSaveHint(-1);
    EXPECT_EQ(gBossesMade, 2);
}

// --- the talks ----------------------------------------------------------------------------------

TEST_F(SteamTalkTest, TheSmithByPhaseOreAndDoor)
{
    // The byte at kSmith follows the story: 1 after the first talk, 2 once he has asked for ore, 3
    // when he has it, 4 when the key is ready, 5 after the explosion. He asks only if the father's
    // door was tried, so ore brought without kDoor leaves him at 1. With the door tried, a first
    // talk with ore runs straight from 0 to 3, marks GETORE done without a separate visit, opens
    // GRANNY and turns the phase to 1.
    const Case cases[] = {
        { "ore before the father's door was tried",
          20,
          0,
          {},
          { { "Q_ERZ", 1 } },
          "STEAMER_SMITH",
          { { "!SMITH_1TALK", nullptr, 0 }, { "SMITH_QHHASOREBUTNODOOR", nullptr, 0 } },
          {},
          { { kSmith, 1 }, { kPhase, 0 } },
          0 },
        { "ore on the very first talk after the door",
          20,
          0,
          { { kDoor, 1 } },
          { { "Q_ERZ", 1 } },
          "STEAMER_SMITH",
          { { "!SMITH_1TALK", nullptr, 0 }, { "!SMITH_QHGETORE", nullptr, 0 }, { "SMITH_QHHASORE", SMITH_WORKS, 1 } },
          { "GETORE+", "GRANNY" },
          { { kSmith, 3 }, { kPhase, 1 } },
          0 },
        { "ore once asked for it",
          20,
          0,
          { { kDoor, 1 }, { kSmith, 2 } },
          { { "Q_ERZ", 1 } },
          "STEAMER_SMITH",
          { { "SMITH_QHHASORE", SMITH_WORKS, 1 } },
          { "GETORE+", "GRANNY" },
          { { kSmith, 3 }, { kPhase, 1 } },
          0 },
        { "no ore, no door",
          20,
          0,
          { { kSmith, 1 } },
          {},
          "STEAMER_SMITH",
          { { "!SMITH_1TALK", nullptr, 0 } },
          {},
          { { kSmith, 1 } },
          0 },
        { "no ore, the door tried, a first talk",
          20,
          0,
          { { kDoor, 1 } },
          {},
          "STEAMER_SMITH",
          { { "!SMITH_1TALK", nullptr, 0 }, { "!SMITH_QHGETORE", nullptr, 0 } },
          { "GETORE" },
          { { kSmith, 2 } },
          0 },
        { "still no ore",
          20,
          0,
          { { kDoor, 1 }, { kSmith, 2 } },
          {},
          "STEAMER_SMITH",
          { { "SMITH_QHHASNOORE", nullptr, 0 } },
          {},
          { { kSmith, 2 } },
          0 },
        { "at night",
          20,
          0,
          { { kPhase, 1 }, { kSmith, 3 } },
          { { "Q_ERZ", 1 } },
          "STEAMER_SMITH",
          { { "SMITH_WAITFORKEY", nullptr, 0 } },
          {},
          { { kSmith, 3 } },
          0 },
        { "the key on the second day",
          20,
          0,
          { { kPhase, 2 }, { kSmith, 3 } },
          {},
          "STEAMER_SMITH",
          { { "SMITH_KEYREADY", nullptr, 0 } },
          { "GETKEY+" },
          { { kSmith, 4 } },
          0 },
        { "the second day later",
          20,
          0,
          { { kPhase, 2 }, { kSmith, 4 } },
          {},
          "STEAMER_SMITH",
          { { "SMITH_DAY2TALK", nullptr, 0 } },
          {},
          { { kSmith, 4 } },
          0 },
        { "after the explosion",
          20,
          stf_EXPLOSION_RUN,
          { { kPhase, 2 }, { kSmith, 4 } },
          {},
          "STEAMER_SMITH",
          { { "SMITH_GOTOPOWERPLANT", nullptr, 0 } },
          {},
          { { kSmith, 5 } },
          stf_EXPLOSION_RUN },
    };
    // The change to night belongs to the talk itself and not to stm_SetSmithWorking, since Run
    // does not let that routine run. The phase is decided on before the items: at night, ore in
    // the bag brings only SMITH_WAITFORKEY. On the second day stf_EXPLOSION_RUN outranks the usual
    // text for state 4.
    for (const Case& c : cases) Run(c, stm_HandleTalk);
}

TEST_F(SteamTalkTest, BarasTumpoRaakeTheMerchantAndTheEngineer)
{
    // Three of the engineer's four tasks. The fourth, stf_MAINWHEEL_OPEN, is added separately to
    // tell his last two stages apart.
    const u32 three = stf_LEAKS_CORKED | stf_VALVE_FITTED | stf_ENGINE_OILED;
    // Baras goes to state 2 in the talk itself, before his scene has played. The routine gets step
    // 1 when the talk goes straight to the stew, but step 0 when his first talk still comes before
    // it. The engineer checks his tasks in a fixed order, leaks, valve, oil, main wheel, and names
    // the first one open: with valve, oil and wheel done but not the leaks, he still speaks of the
    // leaks. All four together take him from 2 to 3.
    const Case cases[] = {
        { "Baras at state 1 with the poisoned stew starts the scene at once",
          8,
          0,
          { { kBaras, 1 } },
          { { "Q_SUPPE_VERSEUCHT", 1 } },
          "STEAMER_BARAS",
          { { "BARAS_QHHASTHUNDERSTEW", stm_RunBarasStew, 1 } },
          { "BARAS" },
          { { kBaras, 2 } },
          0 },
        { "Baras first with the poisoned stew",
          8,
          0,
          {},
          { { "Q_SUPPE_VERSEUCHT", 1 } },
          "STEAMER_BARAS",
          { { "!BARAS_1TALK", stm_RunBarasStew, 0 } },
          { "BARAS" },
          { { kBaras, 2 } },
          0 },
        { "Baras first with the good stew",
          8,
          0,
          {},
          { { "Q_SUPPE_OK", 1 } },
          "STEAMER_BARAS",
          { { "!BARAS_1TALK", nullptr, 0 }, { "BARAS_QHHASSTEW", nullptr, 0 } },
          { "BARAS" },
          { { kBaras, 1 } },
          0 },
        { "Tumpo asks and closes his gate",
          21,
          stf_STEW_ASKED,
          {},
          {},
          "STEAMER_TUMPO",
          { { "TUMPO_1TALK", stm_RunTumpoStew, 0 } },
          {},
          {},
          0 },
        { "Tumpo while the hero has a stew",
          21,
          0,
          {},
          { { "Q_SUPPE_OK", 1 } },
          "STEAMER_TUMPO",
          { { "TUMPO_QHSTILLHASSTEW", nullptr, 0 } },
          {},
          {},
          0 },
        { "Tumpo after Baras ate the stew",
          21,
          0,
          { { kBaras, 2 } },
          {},
          "STEAMER_TUMPO",
          { { "TUMPO_NOMORESELLING", nullptr, 0 } },
          {},
          {},
          0 },
        { "Raake with the cat before he asked",
          16,
          0,
          {},
          { { "Q_KATZE", 1 } },
          "STEAMER_RAAKE",
          { { "!RAAKE_1TALK", nullptr, 0 }, { "RAAKE_QHHASKITTY", nullptr, 0 } },
          { "FINDCAT+" },
          { { kCat, 2 } },
          0 },
        { "Raake asks",
          16,
          0,
          {},
          {},
          "STEAMER_RAAKE",
          { { "!RAAKE_1TALK", nullptr, 0 } },
          { "FINDCAT" },
          { { kCat, 1 } },
          0 },
        { "Raake without the cat",
          16,
          0,
          { { kCat, 1 } },
          {},
          "STEAMER_RAAKE",
          { { "RAAKE_NOKITTY", nullptr, 0 } },
          {},
          { { kCat, 1 } },
          0 },
        { "the merchant asks",
          8,
          0,
          {},
          {},
          "STEAMER_MERCHANT",
          { { "MERCHANT_SHOPPING", stm_OpenMerchant, -1 } },
          {},
          {},
          stf_MERCHANT_ASKED },
        { "the merchant while his question is open",
          8,
          stf_MERCHANT_ASKED,
          {},
          {},
          "STEAMER_MERCHANT",
          {},
          {},
          {},
          stf_MERCHANT_ASKED },
        { "the engineer offers the job",
          10,
          0,
          {},
          {},
          "ST_ENGINEER",
          { { "!ENGINEER_1TALK", ENGINEER, 0 } },
          {},
          { { kEngineer, 0 } },
          0 },
        { "the engineer's offer again",
          10,
          0,
          { { kEngineer, 1 } },
          {},
          "ST_ENGINEER",
          { { "!ENGINEER_QHGETJOB", ENGINEER, 1 } },
          {},
          {},
          0 },
        { "the leaks first",
          10,
          stf_VALVE_FITTED | stf_ENGINE_OILED | stf_MAINWHEEL_OPEN,
          { { kEngineer, 2 } },
          {},
          "ST_ENGINEER",
          { { "ENGINEER_QHJOBLEAKS", nullptr, 0 } },
          {},
          { { kEngineer, 2 } },
          stf_VALVE_FITTED | stf_ENGINE_OILED | stf_MAINWHEEL_OPEN },
        { "then the valve",
          10,
          stf_LEAKS_CORKED | stf_ENGINE_OILED,
          { { kEngineer, 2 } },
          {},
          "ST_ENGINEER",
          { { "ENGINEER_QHJOBVALVE", nullptr, 0 } },
          {},
          {},
          stf_LEAKS_CORKED | stf_ENGINE_OILED },
        { "then the oil",
          10,
          stf_LEAKS_CORKED | stf_VALVE_FITTED | stf_MAINWHEEL_OPEN,
          { { kEngineer, 2 } },
          {},
          "ST_ENGINEER",
          { { "ENGINEER_QHJOBOIL", nullptr, 0 } },
          {},
          {},
          stf_LEAKS_CORKED | stf_VALVE_FITTED | stf_MAINWHEEL_OPEN },
        { "then the main wheel",
          10,
          three,
          { { kEngineer, 2 } },
          {},
          "ST_ENGINEER",
          { { "ENGINEER_USEMAINWHEEL", nullptr, 0 } },
          {},
          { { kEngineer, 2 } },
          three },
        { "all four done",
          10,
          three | stf_MAINWHEEL_OPEN,
          { { kEngineer, 2 } },
          {},
          "ST_ENGINEER",
          { { "ENGINEER_QHDONEFOUNTAIN", nullptr, 0 } },
          {},
          { { kEngineer, 3 } },
          three | stf_MAINWHEEL_OPEN },
        { "the junk guard before the boss",
          11,
          0,
          {},
          {},
          "JUNKGUARD",
          { { "!JUNKGUARD_KILLITRIGHT", nullptr, 0 } },
          {},
          {},
          0 },
        { "and after it",
          11,
          0,
          { { kBeaten, 1 } },
          {},
          "JUNKGUARD",
          { { "JUNKGUARD_QUESTDONE", nullptr, 0 } },
          {},
          {},
          0 },
        { "the trespasser talks freely after the explosion",
          8,
          stf_EXPLOSION_RUN,
          {},
          {},
          "STEAMER_SOLDIER3",
          { { "GUARD3_FREETALK", nullptr, 0 } },
          {},
          {},
          stf_EXPLOSION_RUN },
        { "a name nobody has", 8, 0, {}, {}, "STEAMER_NOBODY", {}, {}, {}, 0 },
    };
    // The two questions use their bits in opposite ways: Tumpo's talk clears stf_STEW_ASKED, while
    // the merchant's sets stf_MERCHANT_ASKED, and as long as that one stands another talk queues
    // nothing. A name without a talk queues nothing and leaves story and quest log as they were.
    for (const Case& c : cases) Run(c, stm_HandleTalk);
}

TEST_F(SteamTalkTest, TheTownsfolkByTheirFirstTalkBytes)
{
    // One byte per person, 0 until the first talk and 1 after it. The indexes must match those the
    // talk code uses, or a row would set somebody else's byte.
    const size_t m4 = kTalks + 5, w4 = kTalks + 9, nurse = kTalks + 11, nanda = kTalks + 16, guard1 = kTalks;
    // Some texts tied to a situation come before the first talk and leave its byte at 0, so that
    // talk is still to come: night for STATISTM4, Baras's state 2 for the nurse, the fitted valve
    // for STATISTW4. Nanda is different: once the rescue has begun she gives her first talk and
    // the quest's end together, her byte becomes 1 and FREEMINER is not opened.
    const Case cases[] = {
        { "STATISTM4 at night keeps his first talk",
          12,
          0,
          { { kPhase, 1 } },
          {},
          "STATISTM4",
          { { "STATISTM4_NIGHTTALK", nullptr, 0 } },
          {},
          { { m4, 0 } },
          0 },
        { "STATISTM4 first by day",
          8,
          0,
          {},
          {},
          "STATISTM4",
          { { "STATISTM4_1TALK", nullptr, 0 } },
          { "SCRAPYARD" },
          { { m4, 1 } },
          0 },
        { "STATISTM4 later",
          8,
          0,
          { { m4, 1 } },
          {},
          "STATISTM4",
          { { "STATISTM4_2TALK", nullptr, 0 } },
          {},
          { { m4, 1 } },
          0 },
        { "the first guard later at night",
          12,
          0,
          { { kPhase, 1 }, { guard1, 1 } },
          {},
          "STEAMER_SOLDIER1",
          { { "GUARD1_NIGHTTALKS", nullptr, 0 } },
          {},
          {},
          0 },
        { "the first guard later by day",
          8,
          0,
          { { guard1, 1 } },
          {},
          "STEAMER_SOLDIER1",
          { { "GUARD1_2TALK", nullptr, 0 } },
          {},
          {},
          0 },
        { "the nurse speaks of Baras",
          18,
          0,
          { { kBaras, 2 } },
          {},
          "STEAMER_NURSE1",
          { { "NURSE1_BARASINJURED", nullptr, 0 } },
          {},
          { { nurse, 0 } },
          0 },
        { "Nanda first after the rescue began",
          8,
          stf_RESCUE_BEGUN,
          {},
          {},
          "STEAMER_NANDA",
          { { "!NANDA_1TALK", nullptr, 0 }, { "NANDA_QUESTDONE", nullptr, 0 } },
          {},
          { { nanda, 1 } },
          stf_RESCUE_BEGUN },
        { "Nanda first before it",
          8,
          0,
          {},
          {},
          "STEAMER_NANDA",
          { { "!NANDA_1TALK", nullptr, 0 } },
          { "FREEMINER" },
          { { nanda, 1 } },
          0 },
        { "STATISTW4 later", 10, 0, { { w4, 1 } }, {}, "STATISTW4", { { "STATISTW4_2TALK", nullptr, 0 } }, {}, {}, 0 },
        { "STATISTW4 once the valve is fitted",
          10,
          stf_VALVE_FITTED,
          {},
          {},
          "STATISTW4",
          { { "STATISTW4_QUESTDONE", nullptr, 0 } },
          {},
          { { w4, 0 } },
          stf_VALVE_FITTED },
        { "STATISTW1 after the rescue",
          8,
          0,
          { { kRescued, 1 } },
          {},
          "STATISTW1",
          { { "STATISTW1_QUESTDONE", nullptr, 0 } },
          {},
          {},
          0 },
        { "the inn guest with a stew",
          21,
          0,
          {},
          { { "Q_SUPPE_OK", 1 } },
          "STEAMER_INNGUEST1",
          { { "INNGUESTWOMAN_2TALK", nullptr, 0 } },
          {},
          {},
          0 },
    };
    for (const Case& c : cases) Run(c, stm_HandleTalk);
}

TEST_F(SteamTalkTest, TheEngineerGivesTheJobAsHisFirstBoxCloses)
{
    TearDown();
    Enter(10);
    ASSERT_FALSE(HasFatalFailure());
    stm_HandleTalk("ST_ENGINEER");
    // Unlike the table rows, this plays the queue, so the end routines run. The first box closes
    // with step 0 of stm_GiveEngineerJob, which queues the second; that one closes with step 1,
    // after which engineerTalk is 2 and the quest is open.
    const Keys said = tst_PlayOut();
    EXPECT_EQ(said, (Keys{ "!ENGINEER_1TALK", "!ENGINEER_QHGETJOB" }));
    EXPECT_EQ(gSteamTownState.engineerTalk, 2);
    EXPECT_EQ(tst_Quests(), (Keys{ "ENGINEER" }));
}

// --- the cook's scene ---------------------------------------------------------------------------

// The question's end routine: a yes calls it as the question closes and as its follow-up closes;
// a no only as its follow-up closes.
TEST_F(SteamTalkTest, TumposSceneStartsOnTheSecondCallOfAYesAndNeverAfterANo)
{
    TearDown();
    Enter(21);
    ASSERT_FALSE(HasFatalFailure());
    Npc("S_COOK", "STEAMER_TUMPO", 66560, 48128);
    stm_HandleTalk("STEAMER_TUMPO");
    stm_RunTumpoStew(0);   // the no's follow-up
    EXPECT_FALSE(InCutScene());
    EXPECT_EQ(tst_Booked(stm_RunTumpoStew, 10), nullptr);
    // Empties the conversation queue, or the first question would still be listed beside the
    // second.
    scr_Init();
    // A new question starts the count of calls again. If the lone call after the no were still
    // remembered, the first call of the yes would already start the scene.
    stm_HandleTalk("STEAMER_TUMPO");
    EXPECT_EQ(tst_QueuedKeys(), (Keys{ "TUMPO_1TALK" })) << "the next talk asks again";
    stm_RunTumpoStew(0);   // the yes
    EXPECT_FALSE(InCutScene());
    stm_RunTumpoStew(0);   // its follow-up
    EXPECT_TRUE(InCutScene());
    EXPECT_NE(tst_Booked(stm_RunTumpoStew, 10), nullptr);
}

TEST_F(SteamTalkTest, TumpoCooksTheBeansIntoTheStewAndOtherwiseNot)
{
    // With stewBeans at 1 the beans go into the pot: the bad stew comes out and the value becomes
    // 2. At 2 they have been used already and at 0 there are none, so both bring the ordinary stew
    // and keep their value.
    const struct {
        int beans;
        Keys said;
        int beansAfter;
    } cases[] = {
        { 1, { "TUMPO_COOKS", "TUMPO_BADSTEW", "TUMPO_WHOCARES", "TUMPO_BEANSINSTEW" }, 2 },
        { 2, { "TUMPO_COOKS", "TUMPO_COOKSREADY", "TUMPO_BEANSNOTINSTEW" }, 2 },
        { 0, { "TUMPO_COOKS", "TUMPO_COOKSREADY", "TUMPO_BEANSNOTINSTEW" }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.beans);
        TearDown();
        Enter(21);
        ASSERT_FALSE(HasFatalFailure());
        GameObject* tumpo = Npc("S_COOK", "STEAMER_TUMPO", 66560, 48128);
        PlaceHero(65536, 40960);   // in his way
        inv_AddItem("Q_SUPPE_LEER", 2);
        gSteamTownState.stewBeans = u8(c.beans);
        // Two calls make a yes: one as the question closes and one as its follow-up does.
        stm_RunTumpoStew(0);
        stm_RunTumpoStew(0);
        // He goes from 65536, 40960 to 64512, 45056, which is 1024 less in x and 4096 more in z.
        // This walk is checked before the cook's texts are played out.
        EXPECT_TRUE(WalksTo(&hero, 64512, 45056)) << "the hero steps aside";
        EXPECT_EQ(tst_PlayOut(), c.said);
        EXPECT_EQ(gSteamTownState.stewBeans, c.beansAfter);
        // One of the two is used up, whichever stew comes out.
        EXPECT_EQ(inv_GetCount("Q_SUPPE_LEER"), 1);
        // The target is the spot Tumpo was created at. With him back there the cut scene must be
        // over and the asked bit clear, so the next question starts from the beginning.
        EXPECT_TRUE(WalksTo(tumpo, 66560, 48128)) << "back to his place";
        EXPECT_FALSE(InCutScene());
        EXPECT_FALSE(gSteamTownState.story & stf_STEW_ASKED);
    }
}

// --- Baras's scene ------------------------------------------------------------------------------

TEST_F(SteamTalkTest, BarasEatsThePoisonedStewAndRunsOff)
{
    // The map SetUp entered serves here, so the test needs no Enter of its own. Baras at x 151552
    // and the hero at 155648 stand 4096 apart on the same z.
    Npc("S_MAN", "STEAMER_BARAS", 151552, 83968);
    PlaceHero(155648, 83968);
    // At state 1 the first talk is behind him, so the conversation goes straight to the stew.
    gSteamTownState.barasState = 1;
    inv_AddItem("Q_SUPPE_VERSEUCHT", 1);
    stm_HandleTalk("STEAMER_BARAS");
    EXPECT_TRUE(InCutScene());
    EXPECT_EQ(tst_PlayOut(),
              (Keys{ "BARAS_QHHASTHUNDERSTEW", "BARAS_FEELSBAD1", "BARAS_FEELSBAD2", "BARAS_FEELSBAD3" }));
    // After the scene he can still be found by name: he is hidden, not taken out of the object
    // list.
    GameObject* baras = obj_FindByName("STEAMER_BARAS", 0);
    ASSERT_NE(baras, nullptr);
    EXPECT_TRUE(baras->flagsA & ofa_HIDDEN);
    // The hero moves 2048 further along x, from 155648 to 157696, with z unchanged.
    EXPECT_TRUE(WalksTo(&hero, 157696, 83968)) << "the hero stood on his way";
    // The stats start at zero for each test, so this is the whole reward; giving it twice would
    // show here.
    EXPECT_EQ(stats.bonusExperience, 1200);
    EXPECT_FALSE(InCutScene());
}

// --- the merchant -------------------------------------------------------------------------------

TEST_F(SteamTalkTest, TheMerchantsShopOpensHalfASecondAfterYesOnTheGoodsInPlace)
{
    stm_HandleTalk("STEAMER_MERCHANT");
    ASSERT_EQ(tst_QueuedKeys(), (Keys{ "MERCHANT_SHOPPING" }));
    // Clears the question from the queue; its end routine is then called by hand, twice, as for a
    // yes with a follow-up text.
    scr_Init();
    stm_OpenMerchant(1);   // the question closes on yes
    stm_OpenMerchant(1);   // and its follow-up text
    // The answer itself opens nothing: it books step 2, and the shop opens when that call comes
    // due.
    EXPECT_NE(tst_Booked(stm_OpenMerchant, 2), nullptr);
    EXPECT_TRUE(gSteamTownState.story & stf_MERCHANT_ASKED) << "open until the shop opens";
    tst_PlayOut();
    EXPECT_TRUE(gGameMode & mode_TRADER);
    // The trader is given the address of the town's own list and not a copy, so a change made
    // through gTrader.goods is a change to the town's state.
    EXPECT_EQ(gTrader.goods, gSteamTownState.goods);
    EXPECT_EQ(gTrader.count, 12);
    EXPECT_TRUE(gPauseWord & 0x2) << "opened once, over play";
    EXPECT_FALSE(gSteamTownState.story & stf_MERCHANT_ASKED);
    inv_CloseTrader();
    tst_PlayOut();   // the follow-up's call comes due once the shop no longer holds the game
    // The shop opening has already cleared stf_MERCHANT_ASKED. A call that comes due with the bit
    // clear must do nothing, or the second answer would bring the shop back.
    EXPECT_FALSE(gPauseWord & 0x2) << "the shop does not open again after the hero closed it";
    stm_HandleTalk("STEAMER_MERCHANT");
    // Answer -1 clears the bit at once and books no step 2, so the merchant can be spoken to again
    // right away.
    stm_OpenMerchant(-1);
    EXPECT_FALSE(gSteamTownState.story & stf_MERCHANT_ASKED);
    EXPECT_EQ(tst_Booked(stm_OpenMerchant, 2), nullptr) << "no only closes the question";
}

// The list comes from a save: an entry past the trader's items stays empty, and without its end
// mark the list stops after its twelve goods.
TEST_F(SteamTalkTest, AGoodsListFromASaveIsReadNoFurtherThanItsTwelveGoods)
{
    u8* goods = gSteamTownState.goods;
    goods[0] = 120;      // past the item table
    // Each entry takes 5 bytes, so the twelve goods fill bytes 0 to 59 and the end mark belongs in
    // byte 60.
    goods[5 * 12] = 3;   // the end mark lost
    // Step 2 is called directly, without the question or the delay, so the bit that the question
    // would have set has to be set by hand.
    gSteamTownState.story = stf_MERCHANT_ASKED;
    stm_OpenMerchant(2);
    ASSERT_TRUE(gGameMode & mode_TRADER);
    // The bad entry keeps its slot: the count stays 12, slot 0 has neither kind nor row, and the
    // goods behind it do not move up. Code that walks the list has to allow for a null kind.
    EXPECT_EQ(gTrader.count, 12);
    EXPECT_EQ(gTrader.kinds[0], nullptr);
    EXPECT_EQ(gTrader.rows[0], nullptr);
    for (int i = 1; i < 12; i++) EXPECT_NE(gTrader.kinds[i], nullptr) << i;
}

TEST_F(SteamTalkTest, AMapEntryClosesTheMerchantsLostQuestion)
{
    stm_HandleTalk("STEAMER_MERCHANT");
    stm_OpenMerchant(1);
    tim_Init();   // the map changed before the shop opened
    // The booked opening is gone, so no later step would clear stf_MERCHANT_ASKED. Entering a map
    // has to do it, or the merchant would stay silent, as in the table row where his question is
    // open.
    stm_EnterMap();
    // Drops the first question, so the single key found below comes from the second talk.
    scr_Init();
    stm_HandleTalk("STEAMER_MERCHANT");
    EXPECT_EQ(tst_QueuedKeys(), (Keys{ "MERCHANT_SHOPPING" })) << "he asks again";
}

}   // namespace
