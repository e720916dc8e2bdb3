// The townsfolk's conversations, the errands they finish, and the town's action zones: each case
// is a story block, items held and a name, and what it queues, where it leads and what it changes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "hero/hero.h"
#include "regions/town/town.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/gamestate.h"
#include "shell/mainloop.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"

namespace {

using Bytes = std::vector<std::pair<size_t, int>>;
using Items = std::vector<std::pair<const char*, int>>;

// One expected conversation: its text key, the routine queued with it and that routine's argument.
// The step is compared only when there is a routine, so rows without one simply write 0.
struct Said {
    const char* key;
    StepRoutine routine;
    int step;
};

// The defaults mean that no travel was asked for. Entry 0 is a real entry point, so its absence
// needs -1.
struct Travel {
    int region = 0, map = 0, entry = -1;
};
Travel gTravel;
// Stands in for the map change, so a handler's travel is noted without leaving the map. A later
// request overwrites an earlier one, and the fourth argument is dropped.
void RecordTravel(int region, int map, int entry, int) { gTravel = { region, map, entry }; }

// These offsets let a table row name a field of the story block as data. They are read and written
// as one byte, so they suit only fields whose value fits in a byte.
constexpr size_t kNight = offsetof(TownState, night);
constexpr size_t kHour = offsetof(TownState, clockHour);
constexpr size_t kErrands = offsetof(TownState, errands);
constexpr size_t kInfos = offsetof(TownState, infos);
constexpr size_t kErrandsPaid = offsetof(TownState, errandsRewarded);
constexpr size_t kInfosPaid = offsetof(TownState, infosRewarded);
constexpr size_t kDrunken = offsetof(TownState, drunken);
constexpr size_t kDanny = offsetof(TownState, danny);
constexpr size_t kHernt = offsetof(TownState, hernt);
constexpr size_t kSalik = offsetof(TownState, salik);
constexpr size_t kBachus = offsetof(TownState, bachus);
constexpr size_t kSaris = offsetof(TownState, saris);
constexpr size_t kSabrina = offsetof(TownState, sabrina);
constexpr size_t kVesneggs = offsetof(TownState, vesneggs);
constexpr size_t kBellboy = offsetof(TownState, bellboy);
constexpr size_t kRissen = offsetof(TownState, rissen);
constexpr size_t kFirna = offsetof(TownState, firna);
constexpr size_t kSyrandoron = offsetof(TownState, syrandoron);
constexpr size_t kGlacnore = offsetof(TownState, glacnore);
constexpr size_t kRescued = offsetof(TownState, motherRescued);
constexpr size_t kCouncil = offsetof(TownState, councilSeen);
constexpr size_t kCombat = offsetof(TownState, combatTutorial);

// One story situation: the map, the bytes set before, the items held and the name handled;
// the conversations queued in order, the quest log ("NAME" open, "NAME+" done), the travel and
// the bytes after.
struct Case {
    // Names the row in the output when one of its checks fails.
    const char* what;
    int map;
    Bytes before;
    Items items;
    const char* name;
    // Compared in order and in number, so an additional conversation fails the row as surely as a
    // missing one.
    std::vector<Said> said;
    std::vector<std::string> quests;
    // Only the bytes listed are checked; a change to any other byte goes unnoticed by the row.
    Bytes after;
    // Rows that leave this out still assert something, namely that no travel was requested.
    Travel travel = {};
};

// Views the live story block as raw bytes for the offsets above.
u8* Block() { return reinterpret_cast<u8*>(&gTownState); }

// Gives each situation a clean town: empty object pool, conversation queue, inventory and quest
// log, a reset story block, and travel that is recorded instead of carried out.
class TownTalkTest : public ::testing::Test {
protected:
    HeroStats stats = {};
    HeroStats* savedStats = gHeroStats;
    // The whole call table is copied, so restoring it undoes the one entry that SetUp replaces.
    ScriptCalls savedCalls = gScriptCalls;
    TriggerZone* savedZones = gTriggerZones;
    int savedZoneCount = gTriggerZoneCount;
    TriggerZone rats = {};   // an empty box: no rat left

    // Table tests call this again for every row, so it has to clear everything a row can leave
    // behind. The outside values are saved at construction and not here, otherwise a second call
    // would save the test's own pointers.
    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gRegionNumber = 1;
        gMapNumber = 1;
        obj_ResetAll();
        tim_Init();
        scr_Init();
        inv_Reset();
        quest_Clear();
        gHeroStats = &stats;
        // Set before any handler runs, so that every map change a handler asks for ends in
        // gTravel.
        gScriptCalls.requestMapChange = RecordTravel;
        gTravel = {};
        std::strcpy(rats.name, "_RATS");
        // The zone list now points into the fixture, which is why TearDown has to put the old list
        // back.
        gTriggerZones = &rats;
        gTriggerZoneCount = 1;
        drm_ResetState();
        drm_EnterMap();
    }
    // Runs once per row and once more from the framework. Repeating it is harmless, as it writes
    // back the same saved values and resets the same pools.
    void TearDown() override
    {
        gHeroStats = savedStats;
        gScriptCalls = savedCalls;
        gTriggerZones = savedZones;
        gTriggerZoneCount = savedZoneCount;
        gMapNumber = 1;
        obj_ResetAll();
        tim_Init();
        scr_Init();
        quest_Clear();
    }
    static std::vector<std::string> Quests()
    {
        std::vector<std::string> out;
        for (u32 i = 0; i < gGameState->questCount; i++) {
            const QuestEntry& e = gGameState->quests[i];
            // The name sits in a fixed-size field and may fill it without a terminator, so its
            // length is bounded by the field.
            std::string name(e.name, strnlen(e.name, QUEST_NAME_SIZE));
            // Bit 0 of the flags marks a finished quest and becomes the plus sign, so WINE+ is a
            // closed entry and WINE an open one.
            out.push_back(name + ((e.flags & 1) ? "+" : ""));
        }
        return out;
    }
    static std::vector<ConversationEntry> Queued()
    {
        std::vector<ConversationEntry> out;
        const ConversationRing& q = gConversationQueue;
        // Reads the ring from its oldest entry without consuming it. The index wraps, so with the
        // read position on the last slot and two entries the second comes from slot 0.
        for (int i = 0; i < q.count; i++) out.push_back(q.entries[(q.read + i) % CONVERSATION_RING]);
        return out;
    }
    // Plays one row through the handler and compares the results. It expects the fresh state of
    // SetUp, because the items are added to what is held and the queue and quest log are compared
    // whole.
    static void Run(const Case& c, void (*handler)(const char*))
    {
        SCOPED_TRACE(c.what);
        // The map number is set without entering the map, so nothing that an entry would change
        // gets into the row.
        gMapNumber = c.map;
        for (auto [off, v] : c.before) Block()[off] = u8(v);
        for (auto [item, n] : c.items) inv_AddItem(item, n);
        handler(c.name);
        const std::vector<ConversationEntry> q = Queued();
        // Must hold before the loop indexes both lists. A failure leaves only this function, so a
        // table loop still reaches its TearDown and the remaining rows.
        ASSERT_EQ(q.size(), c.said.size());
        for (size_t i = 0; i < q.size(); i++) {
            EXPECT_STREQ(q[i].key, c.said[i].key) << "conversation " << i;
            EXPECT_EQ(q[i].routine, c.said[i].routine) << c.said[i].key;
            // Without a routine the argument carries no meaning and is not compared.
            if (c.said[i].routine) {
                EXPECT_EQ(q[i].arg, c.said[i].step) << c.said[i].key;
            }
        }
        EXPECT_EQ(Quests(), c.quests);
        for (auto [off, v] : c.after) EXPECT_EQ(Block()[off], v) << "byte " << off;
        EXPECT_EQ(gTravel.region, c.travel.region);
        EXPECT_EQ(gTravel.map, c.travel.map);
        EXPECT_EQ(gTravel.entry, c.travel.entry);
    }
};

// Short names that keep the table rows below readable. Each is the routine queued with a
// conversation, and the number after it in a row is the argument it will get.
const StepRoutine AQE = drm_AddQuestEntry;
const StepRoutine ERR = drm_ErrandDone;

// Covers first meetings, repeated talks, errands handed in, and the changes that night, the
// council and held items make to what a person says.
TEST_F(TownTalkTest, Conversations)
{
    // Nothing here plays the queue, so a queued routine has not run when the row is compared. That
    // is why the scholar's row has drm_AddQuestEntry with 7 but expects no quest, and why the
    // balloon boy met with the balloon still shows BALLON open. The first guard's row shows the
    // other split: infos becomes 1 while infosRewarded stays 0, so gathering a piece and paying
    // for it are separate steps.
    const Case cases[] = {
        { "first guard by day gathers the first piece unpaid",
          1,
          {},
          {},
          "DREAMER_GUARD1",
          { { "!GUARD1_1TALK", nullptr, 0 } },
          {},
          { { kInfos, 1 }, { kInfosPaid, 0 } } },
        { "second guard pays his piece",
          1,
          {},
          {},
          "DREAMER_GUARD2",
          { { "GUARD2_1TALK", nullptr, 0 } },
          {},
          { { kInfos, 2 }, { kInfosPaid, 2 } } },
        { "a guard at night",
          12,
          { { kNight, 1 } },
          {},
          "DREAMER_GUARD2",
          { { "GUARD2_NIGHTTALK", nullptr, 0 } },
          {},
          { { kInfos, 0 } } },
        { "all information sends to the fountain",
          1,
          { { kInfos, 31 } },
          {},
          "DREAMER_LISTACH",
          { { "LISTACH_GOBRUNNEN", nullptr, 0 } },
          {},
          {} },
        { "after the council to the uncle",
          1,
          { { kInfos, 31 }, { kCouncil, 1 } },
          {},
          "DREAMER_ANSGAR",
          { { "ANSGAR_GOUNCLE", nullptr, 0 } },
          {},
          {} },
        { "the balloon boy before the balloon",
          1,
          {},
          {},
          "DREAMER_DANNY",
          { { "!DANNY_1TALK", nullptr, 0 } },
          { "BALLON" },
          { { kInfos, 4 }, { kDanny, 1 } } },
        { "the balloon boy met first with the balloon",
          1,
          {},
          { { "Q_BALLON", 1 } },
          "DREAMER_DANNY",
          { { "!DANNY_1TALK", nullptr, 0 }, { "DANNY_QHHASBALLON", ERR, 6 } },
          { "BALLON" },
          { { kDanny, 1 } } },
        { "the balloon boy after the council",
          1,
          { { kErrands, 4 }, { kCouncil, 1 } },
          {},
          "DREAMER_DANNY",
          { { "DANNY_AFTERASQ", nullptr, 0 } },
          {},
          {} },
        { "the scholar without the book", 1, {}, {}, "DREAMER_SENGARN", { { "SENGARN_1TALK", AQE, 7 } }, {}, {} },
        { "the scholar after the books",
          1,
          { { kErrands, 1 } },
          {},
          "DREAMER_SENGARN",
          { { "SENGARN_QUESTDONE", nullptr, 0 } },
          {},
          { { offsetof(TownState, sengarn), 1 } } },
        { "the baker's wife with bread, first met",
          1,
          {},
          { { "Q_STULLE", 1 } },
          "DREAMER_LARISA",
          { { "LARISA_1TALK", nullptr, 0 }, { "LARISA_QHBREAD", ERR, 2 } },
          { "STULLE" },
          { { offsetof(TownState, larisa), 1 } } },
        { "the monk at night",
          12,
          { { kNight, 1 } },
          {},
          "DREAMER_MONK2",
          { { "MONK02_GOODBYE", nullptr, 0 } },
          {},
          {} },
        { "the vine grower gives the wine errand", 1, {}, {}, "DREAMER_HERNT", { { "!HERNT_1TALK", ERR, 5 } }, {}, {} },
        { "the vine grower gets his wine",
          1,
          { { kHernt, 1 }, { kHour, 2 } },
          { { "Q_WINEBOTTLE", 1 } },
          "DREAMER_HERNT",
          { { "HERNT_QHHASWINE", nullptr, 0 } },
          { "WINE+" },
          { { kHernt, 2 }, { kErrands, 32 }, { kErrandsPaid, 32 }, { kHour, 3 } } },
        { "the fern errand given",
          1,
          {},
          {},
          "DREAMER_SALIK",
          { { "!SALIK_1TALK", nullptr, 0 } },
          { "FERN" },
          { { kSalik, 1 } } },
        { "the fern brought",
          1,
          { { kSalik, 1 } },
          { { "Q_FARN", 1 } },
          "DREAMER_SALIK",
          { { "SALIK_QHGETFARN", drm_RingClockFrom, 2 }, { "SALIK_QUESTDONE", nullptr, 0 } },
          { "FERN+" },
          { { kSalik, 2 }, { kErrands, 8 }, { kErrandsPaid, 8 }, { kInfos, 16 }, { kInfosPaid, 0 }, { kHour, 1 } } },
        { "the fern brought at the first talk",
          1,
          {},
          { { "Q_FARN", 1 } },
          "DREAMER_SALIK",
          { { "!SALIK_1TALK", AQE, 1 },
            { "SALIK_QHGETFARN", drm_RingClockFrom, 2 },
            { "SALIK_QUESTDONE", nullptr, 0 } },
          { "FERN+" },
          { { kSalik, 2 }, { kHour, 1 } } },
        { "the librarian with the book, first met",
          9,
          {},
          { { "Q_DREAMERBOOK", 1 } },
          "DREAMER_LIBARIUS",
          { { "LIBRARIUS_1TALK", AQE, 7 }, { "LIBRARIUS_SNGRNBOOKS", ERR, 7 } },
          {},
          { { offsetof(TownState, libarius), 1 } } },
        { "the gardener's rose",
          1,
          { { kSaris, 1 } },
          { { "Q_ROSE", 1 } },
          "DREAMER_SARIS",
          { { "SARIS_QHHASROSE", ERR, 3 } },
          {},
          {} },
        { "the inn keeper before the wine errand",
          1,
          {},
          {},
          "DREAMER_BACHUS",
          { { "BACHUS_1TALK", nullptr, 0 } },
          { "FINDKEY+" },
          { { kBachus, 1 } } },
        { "the inn keeper sells wine",
          1,
          { { kBachus, 1 }, { kHernt, 1 } },
          { { "GOLDCOIN", 5 } },
          "DREAMER_BACHUS",
          { { "BACHUS_QHGETWINE", ERR, 4 } },
          {},
          { { kBachus, 1 } } },
        { "the inn keeper without money",
          1,
          { { kBachus, 1 }, { kHernt, 1 } },
          { { "GOLDCOIN", 4 } },
          "DREAMER_BACHUS",
          { { "BACHUS_QHGETNOWINE", nullptr, 0 } },
          {},
          {} },
        { "the drunkard sees the key",
          1,
          {},
          { { "KEY_SILVER", 1 } },
          "DREAMER_DRUNKEN",
          { { "!DRUNKEN_1TALK", AQE, 4 }, { "DRUNKEN_QHHASKEY", nullptr, 0 } },
          {},
          { { kDrunken, 1 } } },
        { "the rat errand by day", 1, {}, {}, "DREAMER_VESNEGGS", { { "!VESNEGGS_1TALK", AQE, 8 } }, {}, {} },
        { "the rats cleared at night",
          12,
          { { kNight, 1 }, { kVesneggs, 1 } },
          {},
          "DREAMER_VESNEGGS",
          { { "VESNEGGS_QUESTDONE", nullptr, 0 } },
          { "RATS+" },
          { { kVesneggs, 3 } } },
        { "the traveller's information once paid",
          1,
          { { kGlacnore, 2 } },
          {},
          "DREAMER_SYRANDORON",
          { { "SYRANDORON_1TALK", nullptr, 0 }, { "!SYRANDORON_QHHASINFO", nullptr, 0 } },
          {},
          { { kSyrandoron, 2 } } },
        { "the traveller met again",
          1,
          { { kSyrandoron, 1 } },
          {},
          "DREAMER_SYRANDORON",
          { { "SYRANDORON_2TALK", nullptr, 0 } },
          {},
          { { kSyrandoron, 1 } } },
        { "the bell boy's first talk tells the hour",
          1,
          { { kHour, 3 } },
          {},
          "DREAMER_BELLBOY",
          { { "DT_BELLBOY1TALK", nullptr, 0 }, { "DT_BELLBOY4", nullptr, 0 } },
          {},
          { { kBellboy, 1 } } },
        { "the bell boy past the last hour keeps the last text",
          1,
          { { kHour, 9 }, { kBellboy, 1 } },
          {},
          "DREAMER_BELLBOY",
          { { "DT_BELLBOY7", nullptr, 0 } },
          {},
          { { kHour, 9 } } },
        { "the bell boy at midnight",
          12,
          { { kNight, 1 }, { kBellboy, 1 } },
          {},
          "DREAMER_BELLBOY",
          { { "DT_BELLBOYMIDNIGHT", nullptr, 0 } },
          {},
          {} },
        { "the mother by day again",
          5,
          { { kFirna, 1 } },
          {},
          "DREAMER_FIRNA",
          { { "FIRNA_2TALK", nullptr, 0 } },
          {},
          { { kFirna, 1 } } },
        { "the mother at night, no tranquilizer",
          12,
          { { kNight, 1 } },
          {},
          "DREAMER_FIRNA_NIGHT",
          { { "!FIRNA_1TALK_NIGHT", AQE, 9 } },
          { "FINDMOTHER+" },
          { { kFirna, 2 }, { kRescued, 0 } } },
        { "the mother rescued with the tranquilizer",
          12,
          { { kNight, 1 }, { kFirna, 2 } },
          { { "Q_TRANQUILIZER", 1 } },
          "DREAMER_FIRNA_NIGHT",
          { { "FIRNA_QHHASTRANQUILIZER", drm_NightRescueScene, 0 } },
          { "TRANQ+" },
          { { kRescued, 1 }, { kFirna, 2 } } },
        { "the mother once rescued",
          12,
          { { kNight, 1 }, { kRescued, 1 } },
          {},
          "DREAMER_FIRNA_NIGHT",
          { { "FIRNA_QUESTDONE2", nullptr, 0 } },
          {},
          {} },
        { "the uncle met first asks for the races",
          11,
          {},
          {},
          "DREAMER_RISSEN",
          { { "RISSEN_1TALK", nullptr, 0 }, { "RISSEN_I_RACES", nullptr, 0 } },
          { "GOUNCLE+" },
          { { kRissen, 1 } } },
        { "the uncle sends into the cellar after the council",
          11,
          { { kRissen, 1 }, { kInfos, 31 }, { kCouncil, 1 } },
          {},
          "DREAMER_RISSEN",
          { { "!RISSEN_GOCELLAR", AQE, 10 } },
          {},
          { { kRissen, 2 } } },
        { "the uncle at night",
          11,
          { { kNight, 1 }, { kRissen, 2 } },
          {},
          "DREAMER_RISSEN",
          { { "RISSEN_GOMOTHER", nullptr, 0 } },
          { "COMPASS+" },
          { { kRissen, 3 } } },
        { "the uncle at night again",
          11,
          { { kNight, 1 }, { kRissen, 3 } },
          {},
          "DREAMER_RISSEN",
          { { "RISSEN_GOMOTHERSHORT", nullptr, 0 } },
          {},
          {} },
        { "a stranger's name changes nothing", 1, {}, {}, "DREAMER_NOBODY", {}, {}, { { kInfos, 0 } } },
        { "names match whole and by case", 1, {}, {}, "dreamer_guard1", {}, {}, { { kInfos, 0 } } },
    };
    for (const Case& c : cases) {
        // The framework prepares the fixture once per test, not per row, so each row resets it
        // itself; otherwise items, quests and queued talks would pile up.
        SetUp();
        Run(c, drm_HandleTalk);
        TearDown();
    }
}

TEST_F(TownTalkTest, MothersFirstTalkCompletingTheInformationSendsToTheFountain)
{
    // 30 is 2 + 4 + 8 + 16, every piece but the mother's. Her talk adds 1 and completes 31, so the
    // way to the fountain is queued behind her first text. Nothing had been paid before, so all
    // five pieces are marked as paid.
    gTownState.infos = 30;
    Run({ "mother",
          5,
          {},
          {},
          "DREAMER_FIRNA",
          { { "!FIRNA_1TALK", AQE, 0 }, { "FIRNA_GOBRUNNEN", nullptr, 0 } },
          {},
          { { kInfos, 31 }, { kInfosPaid, 31 }, { kFirna, 1 } } },
        drm_HandleTalk);
}

TEST_F(TownTalkTest, MoneyLenderFirstMetWithFiveCoinsTakesThemAtOnce)
{
    // The coins are there at the first meeting, so the payment talk follows the greeting directly.
    // The lender's byte is still 1 afterwards, because the payment itself waits in the queued
    // routine.
    Run({ "lender",
          1,
          {},
          { { "GOLDCOIN", 5 } },
          "DREAMER_GLACNORE",
          { { "!GLACNORE_1TALK", nullptr, 0 }, { "GLACNORE_QHHASMONEY", ERR, 0 } },
          {},
          { { kInfos, 2 }, { kGlacnore, 1 } } },
        drm_HandleTalk);
    // Called by hand in place of the conversation that would run it; this is the step that moves
    // the lender on to 2.
    drm_ErrandDone(0);
    EXPECT_EQ(gTownState.glacnore, 2);
}

// Builds the door the drunkard's talk depends on. The tests use state 0 for shut and 2 for open,
// and the name is the one the sample square's door carries.
GameObject* VinegrowersDoor(int state)
{
    GameObject* door = obj_Create(okd_LOGIC);
    door->name = "VINEGROWERDOOR1";
    door->typeMask = otm_DOOR;
    door->area.door.state = u8(state);
    return door;
}

TEST_F(TownTalkTest, DrunkardRepeatsHisFirstTextWhileTheDoorIsShut)
{
    GameObject* door = VinegrowersDoor(0);
    // Three rounds show that the first talk does not use itself up while the door stays shut.
    for (int round = 0; round < 3; round++) {
        // Empties the queue each time, so that the count of one and entry 0 belong to this round
        // alone.
        scr_Init();
        drm_HandleTalk("DREAMER_DRUNKEN");
        ASSERT_EQ(gConversationQueue.count, 1);
        EXPECT_STREQ(gConversationQueue.entries[0].key, "!DRUNKEN_1TALK");
    }
    // Only the door changes; the drunkard's own byte is left as the earlier talks set it.
    door->area.door.state = 2;
    scr_Init();
    drm_HandleTalk("DREAMER_DRUNKEN");
    EXPECT_EQ(Queued().size(), 1u);
    EXPECT_STREQ(gConversationQueue.entries[0].key, "DRUNKEN_QUESTDONE") << "the door open, the key found";
}

TEST_F(TownTalkTest, UncleSendsToTheFountainUntilTheCouncil)
{
    // The uncle has been met and all information is known, but councilSeen is still 0 from the
    // reset.
    gTownState.rissen = 1;
    gTownState.infos = TOWN_INFOS_DONE;
    drm_HandleTalk("DREAMER_RISSEN");
    ASSERT_EQ(gConversationQueue.count, 1);
    EXPECT_STREQ(gConversationQueue.entries[0].key, "RISSEN_GOBRUNNEN");
    // Staying at 1 matters: the cellar talk in the table above starts from 1 with the council
    // seen, and it is that talk which moves him to 2.
    EXPECT_EQ(gTownState.rissen, 1);
}

TEST_F(TownTalkTest, LastErrandStrikesFiveAndTakesTheUnclesNote)
{
    // The note starts out shown, so the check below can see it being hidden.
    GameObject* note = obj_Create(okd_LOGIC);
    note->name = "UNCLENOTE";
    // Bit 16 is the one errand still open, and step 2, the bread, supplies it.
    gTownState.errands = TOWN_ERRANDS_DONE & ~16;
    // The other errands count as paid, so this step has only its own bit left to reward.
    gTownState.errandsRewarded = gTownState.errands;
    // Index 5 strikes five times and then becomes 6.
    gTownState.clockHour = 5;
    drm_ErrandDone(2);
    EXPECT_EQ(gTownState.clockHour, 6);
    EXPECT_EQ(gTownState.errands, TOWN_ERRANDS_DONE);
    EXPECT_EQ(gTownState.errandsRewarded, TOWN_ERRANDS_DONE);
    // The quest was never opened in this test, yet finishing it still leaves a closed entry in the
    // log.
    EXPECT_EQ(Quests(), std::vector<std::string>{ "STULLE+" });
    EXPECT_TRUE(note->flagsA & ofa_HIDDEN);
    // Starts at -1, so a missing bell event cannot be mistaken for one with no strokes left.
    int strokesToCome = -1;
    for (const TimedEvent& e : gTownState.events)
        if (e.id == TOWN_EVENT_BELL) strokesToCome = e.arg;
    EXPECT_EQ(strokesToCome, 4) << "five o'clock: one stroke now and four to come";
}

// Each errand's end routine: its entry, bit, hour and the bytes it sets.
TEST_F(TownTalkTest, ErrandSteps)
{
    // Steps 3, 6 and 7 finish an errand and move the hour from 0 to 1. Steps 1, 4 and 5 only set
    // their own bytes or quests and leave the clock alone. Steps 8 and -1 lie outside the range
    // and must leave quests, errands and hour untouched.
    const struct {
        int step;
        std::vector<std::string> quests;
        Bytes after;
    } rows[] = {
        { 1, {}, { { kInfos, 8 }, { kSabrina, 1 }, { kInfosPaid, 8 }, { kHour, 0 } } },
        { 3, { "ROSE+" }, { { kErrands, 2 }, { kSaris, 1 }, { kHour, 1 } } },
        { 4, {}, { { kBachus, 2 }, { kHour, 0 } } },
        { 5, { "WINE" }, { { kHernt, 1 }, { kHour, 0 } } },
        { 6, { "BALLON+" }, { { kErrands, 4 }, { kErrandsPaid, 4 }, { kHour, 1 } } },
        { 7, { "BOOKS+" }, { { kErrands, 1 }, { kErrandsPaid, 1 }, { kHour, 1 } } },
        { 8, {}, { { kErrands, 0 }, { kHour, 0 } } },
        { -1, {}, { { kErrands, 0 }, { kHour, 0 } } },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.step);
        // Each step is judged from hour 0 and an empty quest log, so the rows do not depend on
        // their order.
        SetUp();
        drm_ErrandDone(r.step);
        EXPECT_EQ(Quests(), r.quests);
        for (auto [off, v] : r.after) EXPECT_EQ(Block()[off], v) << "byte " << off;
        TearDown();
    }
}

TEST_F(TownTalkTest, QuestEntrySteps)
{
    // The position in this list is the step number: 0 opens GOUNCLE, 5 opens WINE and 10 opens
    // COMPASS. The numbers next to AQE in the conversation table are read the same way.
    const char* const names[] = { "GOUNCLE", "FERN",  "STULLE", "ROSE",  "FINDKEY", "WINE",
                                  "BALLON",  "BOOKS", "RATS",   "TRANQ", "COMPASS" };
    for (int step = 0; step < 11; step++) drm_AddQuestEntry(step);
    // One past the last step and one below the first. Neither may add an entry, which the
    // comparison of the whole list proves.
    drm_AddQuestEntry(11);
    drm_AddQuestEntry(-1);
    EXPECT_EQ(Quests(), std::vector<std::string>(std::begin(names), std::end(names)));
}

TEST_F(TownTalkTest, TalkOnTheSquareArmsTheMessengersOnceAllIsKnown)
{
    // Static, because the global zone list still points here after the test body has returned and
    // until TearDown restores it.
    static TriggerZone zones[3] = {};
    const char* names[3] = { "W_MESSENGER1", "W_MESSENGER2", "W_MESSENGER3" };
    for (int i = 0; i < 3; i++) {
        std::strcpy(zones[i].name, names[i]);
        // The flags live in one byte of the name array itself, so they are set after the text is
        // copied. Starting with the done flag on makes the later clearing visible.
        zones[i].name[ZONE_FLAG_BYTE] = tzf_DONE;
    }
    // Replaces the fixture's rat zone for this test.
    gTriggerZones = zones;
    gTriggerZoneCount = 3;
    // One piece is missing, and the talk with DREAMER_SANDEM supplies it. The zones have to be
    // armed by the very talk that completes the information, not by the one after it.
    gTownState.infos = 30;
    drm_HandleTalk("DREAMER_SANDEM");   // the last piece
    for (const TriggerZone& z : zones) EXPECT_EQ(z.name[ZONE_FLAG_BYTE] & tzf_DONE, 0) << z.name;
    // Once the council has been seen the zones are marked done again. The name handled next
    // belongs to nobody, which shows that this happens for any talk and not just for known people.
    gTownState.councilSeen = 1;
    drm_HandleTalk("SOMEONE_ELSE");
    for (const TriggerZone& z : zones) EXPECT_EQ(z.name[ZONE_FLAG_BYTE] & tzf_DONE, tzf_DONE) << z.name;
}

TEST_F(TownTalkTest, ActionZones)
{
    // A row that ends in a travel is a door that opens, and one without it is a door that stays
    // shut or a text. Exits keep their entry and change only the map with the time: E_INNEXIT
    // leads to map 1, entry 6 by day and to map 12, entry 6 at night. The clock's text number is
    // one above the hour, so hour 5 shows DT_CLOCK6. The shortcut zones count from 1 but pass
    // their routine a number from 0, so E_CHEAT4 passes 3.
    const Case cases[] = {
        { "library by day", 1, {}, {}, "E_LIBRARYENTER", {}, {}, {}, { 1, 9, 0 } },
        { "library at night", 12, { { kNight, 1 } }, {}, "E_LIBRARYENTER", { { "HOUSE_CLOSED", nullptr, 0 } }, {}, {} },
        { "mother's house by day", 1, {}, {}, "E_MOTHERENTER", {}, {}, {}, { 1, 5, 1 } },
        { "mother's house at night",
          12,
          { { kNight, 1 } },
          {},
          "E_MOTHERENTER",
          { { "NOTE_FIRNADOOR", nullptr, 0 } },
          {},
          {} },
        { "vine grower's house", 1, {}, {}, "E_VINEGROWERENTER", {}, {}, {}, { 1, 7, 0 } },
        { "balloon boy's house", 1, {}, {}, "E_DANNYENTER", {}, {}, {}, { 1, 13, 0 } },
        { "uncle's door before the errands",
          1,
          { { kErrands, 31 } },
          {},
          "E_UNCLEENTER",
          { { "NOTE_RISSENDOOR", nullptr, 0 } },
          {},
          {} },
        { "uncle's door refused at night",
          12,
          { { kNight, 1 }, { kErrands, 62 } },
          {},
          "E_UNCLEENTER",
          { { "NOTE_RISSENDOOR", nullptr, 0 } },
          {},
          {} },
        { "uncle's door after the errands", 1, { { kErrands, 63 } }, {}, "E_UNCLEENTER", {}, {}, {}, { 1, 11, 0 } },
        { "inn exit by day", 8, {}, {}, "E_INNEXIT", {}, {}, {}, { 1, 1, 6 } },
        { "inn exit at night", 8, { { kNight, 1 } }, {}, "E_INNEXIT", {}, {}, {}, { 1, 12, 6 } },
        { "house exit at night", 3, { { kNight, 1 } }, {}, "E_HAUS1EXIT", {}, {}, {}, { 1, 12, 7 } },
        { "council exit", 10, {}, {}, "E_COUNCILEXIT", {}, {}, {}, { 1, 1, 2 } },
        { "uncle's exit at night", 11, { { kNight, 1 } }, {}, "E_UNCLEEXIT", {}, {}, {}, { 1, 12, 4 } },
        { "back door shut", 12, { { kNight, 1 } }, {}, "E_BACKDOOR", { { "OPEN_BACKDOOR", nullptr, 0 } }, {}, {} },
        { "back door to the steam town",
          12,
          { { kNight, 1 }, { kRescued, 1 } },
          {},
          "E_BACKDOOR",
          {},
          {},
          {},
          { 2, 8, 0 } },
        { "clock after five errands", 1, { { kHour, 5 } }, {}, "E_CLOCK", { { "DT_CLOCK6", nullptr, 0 } }, {}, {} },
        { "clock at midnight",
          12,
          { { kNight, 1 }, { kHour, 6 } },
          {},
          "E_CLOCK",
          { { "DT_CLOCKMIDNIGHT", nullptr, 0 } },
          {},
          {} },
        { "book of law",
          9,
          {},
          {},
          "E_BOOK_LAW",
          { { "BOOK_LAW", nullptr, 0 } },
          {},
          { { kInfos, 16 }, { kInfosPaid, 16 } } },
        { "book of races",
          9,
          {},
          {},
          "E_BOOK_RACES",
          { { "BOOK_RACES", nullptr, 0 } },
          {},
          { { kInfos, 8 }, { kInfosPaid, 8 } } },
        { "library's inner door before the books",
          9,
          {},
          {},
          "E_LIBRARYDOOR1",
          { { "NOTE_LIBRARYDOOR", nullptr, 0 } },
          {},
          {} },
        { "library's inner door after the books", 9, { { kErrands, 1 } }, {}, "E_LIBRARYDOOR1", {}, {}, {} },
        { "first shortcut", 1, {}, {}, "E_CHEAT1", { { "CHEAT1", drm_ShortcutZone, 0 } }, {}, {} },
        { "fourth shortcut", 1, {}, {}, "E_CHEAT4", { { "CHEAT4", drm_ShortcutZone, 3 } }, {}, {} },
        { "cellar door before the tutorial", 11, {}, {}, "E_TUTORDOOR3", {}, {}, {} },
        { "cellar door while it runs",
          11,
          { { kCombat, 1 } },
          {},
          "E_TUTORDOOR3",
          { { "DOOR_OPENS_ELSEWHERE", nullptr, 0 } },
          {},
          {} },
        { "inner cellar door before the tutorial", 11, {}, {}, "E_TUTORDOOR4", {}, {}, {} },
        { "inner cellar door while it runs",
          11,
          { { kCombat, 1 } },
          {},
          "E_TUTORDOOR4",
          { { "DOOR_OPENS_ELSEWHERE", nullptr, 0 } },
          {},
          {} },
        { "inner cellar door after it", 11, { { kCombat, 2 } }, {}, "E_TUTORDOOR4", {}, {}, {} },
        { "fern plant holding a fern",
          1,
          {},
          { { "Q_FARN", 1 } },
          "E_SHADOWFERN",
          { { "PLANT_FARN", nullptr, 0 } },
          {},
          {} },
        { "fern plant after the errand",
          1,
          { { kSalik, 2 } },
          {},
          "E_SHADOWFERN",
          { { "PLANT_FARN", nullptr, 0 } },
          {},
          {} },
        { "unknown zone", 1, {}, {}, "E_NOWHERE", {}, {}, {} },
    };
    for (const Case& c : cases) {
        // Resetting per row also clears gTravel, so a row expecting no travel cannot see the
        // journey of the row before.
        SetUp();
        Run(c, drm_HandleAction);
        TearDown();
    }
}

TEST_F(TownTalkTest, FernPlantGivesOneFernWhileTheErrandIsOpen)
{
    // The first use hands over the fern without a text. The second finds one already held, so it
    // gives nothing and shows the plant's text instead.
    drm_HandleAction("E_SHADOWFERN");
    EXPECT_EQ(inv_GetCount("Q_FARN"), 1);
    EXPECT_EQ(gConversationQueue.count, 0);
    drm_HandleAction("E_SHADOWFERN");
    EXPECT_EQ(inv_GetCount("Q_FARN"), 1);
    EXPECT_EQ(gConversationQueue.count, 1);
}

TEST_F(TownTalkTest, Shortcuts)
{
    // Sets both masks at once but pays for nothing itself. The rewarded mask stays at 0, so the
    // bits still count as unpaid.
    drm_ShortcutZone(0);
    EXPECT_EQ(gTownState.errands, TOWN_ERRANDS_DONE);
    EXPECT_EQ(gTownState.infos, TOWN_INFOS_DONE);
    EXPECT_EQ(gTownState.errandsRewarded, 0) << "the next reward pays them";
    EXPECT_EQ(Quests(), std::vector<std::string>{ "BARAS+" });
    // A second clean start, since the first shortcut has already filled both masks and the next
    // check needs to see errands still at 0.
    SetUp();
    drm_ShortcutZone(1);
    EXPECT_EQ(gTownState.infos, TOWN_INFOS_DONE);
    EXPECT_EQ(gTownState.errands, 0);
    // Runs on top of the previous shortcut without a reset, and switches to night with the mother
    // already rescued.
    drm_ShortcutZone(2);
    EXPECT_EQ(gTownState.night, 1);
    EXPECT_EQ(gTownState.motherRescued, 1);
    // The shortcuts run from 0 to 3, so 4 does nothing. The empty queue also shows that shortcuts
    // 1 and 2 queued no text.
    drm_ShortcutZone(4);
    EXPECT_EQ(gConversationQueue.count, 0);
}

// The fourth shortcut counts the hour on past the last clock text; the text and the strokes stay
// at five o'clock.
TEST_F(TownTalkTest, FourthShortcutPastTheLastHourKeepsTheLastTextAndStrokes)
{
    // Hour 6 is the last one with a text of its own, DT_CLOCK7. Counting on to 7 would ask for an
    // eighth text, so the text has to be held at the last.
    gTownState.clockHour = 6;
    drm_ShortcutZone(3);
    EXPECT_EQ(gTownState.clockHour, 7);
    ASSERT_EQ(gConversationQueue.count, 1);
    EXPECT_STREQ(gConversationQueue.entries[0].key, "DT_CLOCK7");
    int strokesToCome = -1;
    for (const TimedEvent& e : gTownState.events)
        if (e.id == TOWN_EVENT_BELL) strokesToCome = e.arg;
    // Four to come after the one struck at once: five strokes, the same as when the last errand is
    // finished at hour 5.
    EXPECT_EQ(strokesToCome, 4);
    drm_HandleAction("E_CLOCK");
    // The second entry, because the shortcut's text is still queued. Nothing consumes the queue in
    // this test, so fixed positions can be used.
    EXPECT_STREQ(gConversationQueue.entries[1].key, "DT_CLOCK7");
    // The highest value a byte can hold; one more would wrap to 0 and start the clock over.
    gTownState.clockHour = 255;
    drm_ShortcutZone(3);
    EXPECT_EQ(gTownState.clockHour, 255) << "the byte does not wrap to eleven o'clock";
}

}   // namespace
