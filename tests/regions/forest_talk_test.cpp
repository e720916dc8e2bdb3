// The forest's conversations and the games they start: each case is a map, story bytes, flags and
// items held and a name, and what it queues in order, the bytes, items and quest log after and the
// bonus given; the race, the riddles, the bet, the light duel and the shop played out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "hero/hero.h"
#include "regions/forest/forest.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/gamestate.h"
#include "shell/mainloop.h"
#include "shell/mapchange.h"
#include "shell/modes.h"
#include "tests/support/scene_play.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "ui/trader.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"

namespace {

using Bytes = std::vector<std::pair<size_t, int>>;
using Items = std::vector<std::pair<const char*, int>>;

// A line the talk is expected to queue. Its key is compared with the queued one; the routine and
// step describe what runs with it.
struct Said {
    const char* key;
    // Null is an expectation too: the queued entry must then carry no routine. The step is
    // compared only where a routine is named, so a plain row can leave both out.
    StepRoutine routine = nullptr;
    int step = 0;
};

// The last map change asked for through the script hook. Map 0 with entry -1 means that none was
// asked for since the last SetUp, which the race tests rely on.
struct Travel {
    int region = 0, map = 0, entry = -1;
};
Travel gTravel;
// Takes the place of the real map change, so a routine that travels leaves the test on its map and
// only its target is kept. The fourth argument is dropped.
void RecordTravel(int region, int map, int entry, int) { gTravel = { region, map, entry }; }

// Names a field by its byte offset, so that one table can preset and check different fields of the
// state through Block(). A row reaches one byte per entry, so the macro suits fields of a single
// byte.
#define AT(field) offsetof(ForestState, field)

// One talk with the state before it and the outcome expected. Keys, quests and bonus are compared
// in full, while the bytes and items afterwards are checked only where a row lists them.
struct Case {
    const char* what;
    int map;
    // Written over a freshly reset state, so a row lists just the bytes that differ from what
    // frs_ResetState leaves.
    Bytes before;
    u32 flags;
    Items items;
    const char* name;
    std::vector<Said> said;
    // The whole list as tst_Quests spells it, in its order. An empty list therefore demands that
    // the talk wrote nothing to the quest log.
    std::vector<std::string> quests;
    // A byte not listed here may change without failing the row, so a new rule about a field needs
    // its own entry, even when the field is to stay as it was.
    Bytes after;
    Items itemsAfter;
    // The absolute amount, not a difference: SetUp zeroes the stats before each row, and 0 demands
    // that no bonus was given.
    int bonus;
};

// The state seen as raw bytes, the base to which the offsets of AT are added for both writing and
// reading.
u8* Block() { return reinterpret_cast<u8*>(&gForestState); }

// Points the game's globals at data the fixture owns and puts them back afterwards. Tests with
// several cases call SetUp again for each one, so it has to clear whatever the case before could
// leave behind.
class ForestTalkTest : public ::testing::Test {
protected:
    HeroStats stats = {};
    // The saved values are taken when the fixture is constructed, not in SetUp. A repeated SetUp
    // would otherwise save the fixture's own pointers over the real ones, and TearDown would leave
    // globals pointing into a destroyed object.
    HeroStats* savedStats = gHeroStats;
    ScriptCalls savedCalls = gScriptCalls;
    int savedMode = int(gGameMode);
    TriggerZone* savedZones = gTriggerZones;
    int savedZoneCount = gTriggerZoneCount;
    TriggerZone maze[2] = {};   // Sarina's two enemy zones, round the origin

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gRegionNumber = 4;
        gMapNumber = 1;
        obj_ResetAll();
        tim_Init();
        scr_Init();
        inv_Reset();
        quest_Clear();
        // Zeroed before the pointer is set, so that each case can compare the bonus as a plain
        // amount.
        stats = {};
        gHeroStats = &stats;
        gScriptCalls.requestMapChange = RecordTravel;
        gTravel = {};
        gForceMapReload = 0;
        // The talk with Sarina looks for creatures in her maze. Both boxes reach from -4096 to
        // 4096 on each axis, so an object near the origin lies inside them.
        std::strcpy(maze[0].name, "_ENEMYCOUNT");
        std::strcpy(maze[1].name, "_ENEMYCOUNT2");
        for (TriggerZone& z : maze)
            for (int k = 0; k < 3; k++) z.min[k] = -4096, z.max[k] = 4096;
        gTriggerZones = maze;
        gTriggerZoneCount = 2;
        frs_ResetState();
    }
    void TearDown() override
    {
        // The shop test ends with the trader open. It is closed while the mode still has its bit
        // and the fixture's stats are still in place, before the saved values return.
        if (gGameMode & mode_TRADER) inv_CloseTrader();
        gHeroStats = savedStats;
        gScriptCalls = savedCalls;
        gGameMode = u32(savedMode);
        // The zones live inside the fixture, so the global must stop pointing at them before the
        // fixture is destroyed.
        gTriggerZones = savedZones;
        gTriggerZoneCount = savedZoneCount;
        gForceMapReload = 0;
        gMapNumber = 1;
        obj_ResetAll();
        tim_Init();
        scr_Init();
        quest_Clear();
        inv_Reset();
    }
    // Copies the waiting entries, oldest first, and leaves the queue as it is. Unlike the plain
    // key list it keeps the routine and argument of each entry, which Run compares.
    static std::vector<ConversationEntry> Queued()
    {
        std::vector<ConversationEntry> out;
        const ConversationRing& q = gConversationQueue;
        // The queue is a ring, so the index wraps: with read on the last slot, entry 0 comes from
        // that slot and entry 1 from slot 0.
        for (int i = 0; i < q.count; i++) out.push_back(q.entries[(q.read + i) % CONVERSATION_RING]);
        return out;
    }
    // Plays one row: reset, preset, talk, compare. It uses EXPECT throughout, so a wrong row still
    // reports all its differences and the rows after it still run.
    void Run(const Case& c)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        // Set after SetUp, which puts the map back to 1. The same name can be known on one map and
        // not on another, as the last row shows with MERINA on map 6.
        gMapNumber = c.map;
        for (auto [off, v] : c.before) Block()[off] = u8(v);
        // Replaces the whole flag word, so a flag the row does not name is clear.
        gForestState.flags = c.flags;
        for (auto [item, n] : c.items) inv_AddItem(item, n);
        frs_HandleTalk(c.name);
        const std::vector<ConversationEntry> q = Queued();
        std::vector<std::string> keys;
        for (const ConversationEntry& e : q) keys.push_back(e.key);
        std::vector<std::string> want;
        for (const Said& s : c.said) want.push_back(s.key);
        EXPECT_EQ(keys, want);
        // Bounded by both lengths: when the talk queues too few or too many lines, the key
        // comparison above has already failed and this loop must not read past the shorter list.
        for (size_t i = 0; i < q.size() && i < c.said.size(); i++) {
            EXPECT_EQ(q[i].routine, c.said[i].routine) << c.said[i].key;
            if (c.said[i].routine) {
                EXPECT_EQ(q[i].arg, c.said[i].step) << c.said[i].key;
            }
        }
        EXPECT_EQ(tst_Quests(), c.quests);
        for (auto [off, v] : c.after) EXPECT_EQ(Block()[off], v) << "byte " << off;
        for (auto [item, n] : c.itemsAfter) EXPECT_EQ(inv_GetCount(item), n) << item;
        EXPECT_EQ(stats.bonusExperience, c.bonus);
    }
};

// Short names for the answer routines in the table. They are compared by address with what the
// queue holds.
const StepRoutine RACE = frs_StartRaceTravel;
const StepRoutine BET = frs_BetGame;
const StepRoutine DUEL = frs_LightDuel;
const StepRoutine SHOP = frs_ShopAnswer;
const StepRoutine AGAIN = frs_RiddleAgainAnswer;

TEST_F(ForestTalkTest, Conversations)
{
    // Many rows sit on a limit. Apydia wants exactly five bees: six leave her at 1, five move her
    // to 2 and give 4000. Aruna's counter is one byte, so at 255 it must stay there rather than
    // wrap to 0. Siniver with the race won and the willow passes two steps in one talk, queuing
    // both lines and ending at 3. Myrka leaves the silk and the sting with the hero, while Elebeth
    // takes both, yet either talk sets both women to 2.
    const Case cases[] = {
        { "Merina first", 1, {}, 0, {}, "MERINA", { { "!MERINA_1TALK" } }, { "FINDBUCKETF" },
          { { AT(merina), 1 } }, {}, 0 },
        { "Merina gets her water and sends Siniver on", 1, { { AT(merina), 1 } }, 0, { { "Q_BUCKET_F", 1 } },
          "MERINA", { { "!MERINA_THEREISWATER" } }, { "FINDBUCKETF+" },
          { { AT(merina), 2 }, { AT(siniver), 2 } }, { { "Q_BUCKET_F", 0 } }, 3000 },
        { "Lisa with the race to win: the offer cleared first", 1, {}, frf_RACE_QUEST | frf_RACE_OFFER, {}, "LISA",
          { { "LISA_1TALK", RACE, 0 } }, {}, {}, {}, 0 },
        { "Lisa after the race won", 1, {}, frf_RACE_WON | frf_RACE_QUEST, {}, "LISA",
          { { "LISA_NOT_YOU_AGAIN" } }, {}, {}, {}, 0 },
        { "Priona once Gwen is freed", 1, { { AT(siniver), 4 } }, 0, {}, "PRIONA", { { "STATIST1_QUESTDONE" } }, {},
          {}, {}, 0 },
        { "Aruna first, with nothing", 1, {}, 0, {}, "ARUNA", { { "!ARUNA_1TALK" }, { "!ARUNA_NEEDALL" } },
          { "FINDTOOLS" }, { { AT(aruna), 1 } }, {}, 0 },
        { "Aruna with the knife only, the second time", 1, { { AT(aruna), 1 }, { AT(knivesCounted), 1 } }, 0,
          { { "Q_KNIFE", 1 } }, "ARUNA", { { "ARUNA_NEEDFORK" } }, {}, { { AT(knivesCounted), 2 } },
          { { "Q_KNIFE", 1 } }, 0 },
        { "Aruna, the fork brought after the knife", 1, { { AT(aruna), 1 }, { AT(knivesCounted), 2 } }, 0,
          { { "Q_TUNINGFORK", 1 } }, "ARUNA", { { "!ARUNA_QHHASBOTH" } },
          { "TUNEHARP", "FINDTOOLS+" }, { { AT(aruna), 2 }, { AT(forksCounted), 1 } },
          { { "Q_STRINGS", 1 }, { "Q_TUNINGFORK", 1 } }, 2000 },
        { "Aruna's counts hold at 255", 1, { { AT(aruna), 1 }, { AT(knivesCounted), 255 } }, 0,
          { { "Q_KNIFE", 1 } }, "ARUNA", { { "ARUNA_NEEDFORK" } }, {}, { { AT(knivesCounted), 255 } }, {}, 0 },
        { "Lysinthia after both tools", 21, { { AT(forksCounted), 1 }, { AT(knivesCounted), 1 } }, 0, {}, "FAIRY5",
          { { "LYSINTHIA_QUESTDONE" } }, {}, {}, {}, 0 },
        { "Myrka makes the gold with silk and sting", 3, { { AT(myrka), 1 }, { AT(elebeth), 1 } }, 0,
          { { "Q_MANTISSILK", 1 }, { "Q_BEESTING", 1 } }, "MYRKA",
          { { "MYRKA_IMAKEGOLD" }, { "!MYRKA_GIVEGOLD" } }, { "REAGENTS+" },
          { { AT(myrka), 2 }, { AT(elebeth), 2 } }, { { "Q_MANTISSILK", 1 }, { "Q_BEESTING", 1 } }, 0 },
        { "Elebeth without silk takes nothing", 4, { { AT(elebeth), 1 } }, 0, { { "Q_BEESTING", 1 } }, "ELEBETH",
          { { "ELEBETH_IMAKEGOLD" }, { "ELEBETH_UNEEDSILK" } }, { "REAGENTS" }, { { AT(elebeth), 1 } },
          { { "Q_BEESTING", 1 } }, 0 },
        { "Elebeth takes silk and sting", 4, { { AT(elebeth), 1 } }, 0,
          { { "Q_MANTISSILK", 1 }, { "Q_BEESTING", 1 } }, "ELEBETH",
          { { "ELEBETH_IMAKEGOLD" }, { "ELEBETH_GIVEGOLD" } }, { "REAGENTS+" },
          { { AT(myrka), 2 }, { AT(elebeth), 2 } }, { { "Q_MANTISSILK", 0 }, { "Q_BEESTING", 0 } }, 0 },
        { "Teli first", 4, {}, 0, {}, "TELI", { { "!TELI_1TALK" } }, { "GOMEADOW+", "FINDSEALS" },
          { { AT(teliMet), 1 } }, {}, 0 },
        { "Jeck before he is caught", 4, {}, 0, {}, "TOLLEMCHEN", { { "QH_GOLDENLIGHT" } }, {}, { { AT(jeck), 0 } },
          {}, 0 },
        { "Jeck's riddle asked again", 4, { { AT(jeck), 2 } }, frf_JECK_CAUGHT, {}, "TOLLEMCHEN",
          { { "JECK_RIDDLEAGAIN", AGAIN, -1 } }, {}, { { AT(jeck), 2 } }, {}, 0 },
        { "Irwen exchanges the bucket at once", 9, {}, 0, { { "Q_BUCKET_E", 1 } }, "IRWEN", { { "!IRWEN_ALLDONE" } },
          {}, { { AT(irwen), 3 } }, { { "Q_BUCKET_E", 0 }, { "Q_FLOWER_WI", 1 }, { "Q_BUCKET_F", 1 } }, 0 },
        { "Irwen without a bucket", 9, { { AT(irwen), 2 } }, 0, {}, "IRWEN", { { "IRWEN_NOBUCKET" } },
          { "FINDBUCKET" }, { { AT(irwen), 2 }, { AT(irwenBucket), 1 } }, {}, 0 },
        { "Leona first after the maze", 11, { { AT(sarina), 2 } }, 0, {}, "LEONA",
          { { "!LEONA_1TALK" }, { "!LEONA_GIVEFLOWER" } }, { "HELPSARINA+" }, { { AT(leona), 2 } }, {}, 0 },
        { "Siniver from 2 into 3 in one talk", 22, { { AT(siniver), 2 } }, frf_RACE_WON, { { "Q_WILLOW", 1 } },
          "SINIVER", { { "!SINIVER_GIVETICKET" }, { "!SINIVER_FREEGWEN" } },
          { "WINRACE+", "FREEGWEN" }, { { AT(siniver), 3 } }, {}, 0 },
        { "Siniver likes races", 22, { { AT(siniver), 2 } }, 0, {}, "SINIVER", { { "SINIVER_ILIKERACES" } },
          { "WINRACE", "SINIVER+" }, { { AT(siniver), 2 } }, {}, 0 },
        { "Sarina's maze empty, first talk", 29, {}, 0, {}, "SARINA",
          { { "!SARINA_1TALK" }, { "SARINA_QUESTDONE" } }, { "HELPSARINA+" },
          { { AT(sarina), 2 }, { AT(sarinaReward), 1 } }, {}, 3000 },
        { "Sarina's reward once", 29, { { AT(sarina), 2 }, { AT(sarinaReward), 1 } }, 0, {}, "SARINA",
          { { "SARINA_QUESTDONE" } }, { "HELPSARINA+" }, {}, {}, 0 },
        { "Apydia with six bees", 2, { { AT(apydia), 1 } }, 0, { { "Q_BEE", 6 } }, "APYDIA",
          { { "APYDIA_NOTALLBEES" } }, {}, { { AT(apydia), 1 } }, {}, 0 },
        { "Apydia with five bees", 2, { { AT(apydia), 1 } }, 0, { { "Q_BEE", 5 }, { "Q_BEEGLASS", 1 } }, "APYDIA",
          { { "APYDIA_ALLBEES" } }, { "GETBEES+" }, { { AT(apydia), 2 } }, { { "Q_BEEGLASS", 0 } }, 4000 },
        { "a fairy of the town", 2, {}, 0, {}, "FAIRY05", { { "!FAIRY05_1TALK" } }, {}, {}, {}, 0 },
        { "Heliana asleep, the vessel missing", 7, { { AT(horpach), 5 } }, 0, {}, "HELIANA",
          { { "!HELIANA_1TALK" }, { "MERIVEN_VESSEL" } }, {}, {}, {}, 0 },
        { "Horpach 2 to 5 at once", 7, { { AT(horpach), 2 } }, frf_BOOK2,
          { { "Q_FLOWER_SP", 1 }, { "Q_FLOWER_AU", 1 }, { "Q_FLOWER_SU", 1 }, { "Q_FLOWER_WI", 1 } }, "HORPACH",
          { { "!HORPACH_MAKEANTIDOTE" } }, { "ANTIDOTEITEMS+", "GETSMILE" },
          { { AT(horpach), 5 } }, { { "Q_FLOWER_SP", 0 }, { "Q_FLOWER_WI", 0 } }, 0 },
        { "Horpach short of flowers with the wrong book", 7, { { AT(horpach), 2 } }, frf_BOOK3,
          { { "Q_FLOWER_SP", 1 } }, "HORPACH",
          { { "HORPACH_WRONGFORMULA" }, { "ODRICK_WHEREISANTIDOTE" }, { "HORPACH_NEEDFLOWERS" } },
          { "ANTIDOTEITEMS" }, { { AT(horpach), 3 } }, {}, 0 },
        { "Horpach with flowers but no formula", 7, { { AT(horpach), 3 } }, 0, { { "Q_FLOWER_SP", 4 } }, "HORPACH",
          { { "!HORPACH_NEEDFORMULA" } }, { "ANTIDOTEITEMS" }, { { AT(horpach), 4 } }, {}, 0 },
        { "Horpach offers the duel", 7, { { AT(horpach), 6 } }, 0, {}, "HORPACH",
          { { "ASLIGHTODR_LETSPLAY", DUEL, 0 } }, {}, {}, {}, 0 },
        { "Lonicera at 2 below stage 5 asks about the shop", 7, { { AT(lonicera), 2 }, { AT(horpach), 4 } }, 0, {},
          "LONICERA", { { "LONICERA_SHOPPING", SHOP, -3 } }, {}, { { AT(lonicera), 2 } }, {}, 0 },
        { "Lonicera at 2 with the antidote made offers the ray glass", 7,
          { { AT(lonicera), 2 }, { AT(horpach), 5 } }, 0, {}, "LONICERA", { { "!LONICERA_OFFERRAYGLASS" } },
          { "BEATHORPACH" }, { { AT(lonicera), 3 } }, {}, 0 },
        { "Lonicera silent while the shop question is open", 7, { { AT(lonicera), 4 } }, frf_SHOP_OPEN, {},
          "LONICERA", {}, {}, {}, {}, 0 },
        { "Meriven in the hall with the empty glass", 7, { { AT(meriven), 2 } }, 0, { { "Q_RAYGLASS_E", 1 } },
          "MERIVEN2", { { "MERIVEN_TELLYAHOW" } }, { "USEVESSEL" }, { { AT(meriven), 3 } }, {}, 0 },
        { "Amber's song starts anew", 8, { { AT(amberMet), 1 } }, 0, {}, "AMBER", { { "AMBER_PLAYSONG" } }, {}, {},
          {}, 0 },
        { "Fiona first, with the poppa", 8, {}, frf_BET_RUNNING, { { "Q_POPPA", 1 } }, "FIONA",
          { { "!FIONA_1TALK", BET, 0 } }, {}, { { AT(fionaMet), 1 } }, {}, 0 },
        { "Fiona after the bet won", 8, { { AT(fionaMet), 1 }, { AT(betWon), 1 } }, 0, {}, "FIONA",
          { { "FIONA_NOTAGAIN" } }, {}, {}, {}, 0 },
        { "Duna with two seals and the herb", 24, { { AT(duna), 1 } }, 0,
          { { "Q_HEARTA", 1 }, { "Q_HEARTB", 1 }, { "Q_WEED", 1 } }, "DUNA",
          { { "DUNA_SECONDSEAL" }, { "DUNA_HERBUTNOSEAL" } }, { "FINDHERB+" },
          { { AT(duna), 1 }, { AT(dunaHerbRemark), 1 } }, {}, 0 },
        { "Duna first with nothing", 24, {}, 0, {}, "DUNA", { { "!DUNA_1TALK" } },
          { "FINDSEALS", "FINDHERB" }, { { AT(duna), 1 } }, {}, 0 },
        { "Duna given the three seals", 24, { { AT(duna), 1 } }, 0,
          { { "Q_HEARTA", 1 }, { "Q_HEARTB", 1 }, { "Q_HEARTC", 1 } }, "DUNA", { { "DUNA_ALLSEALSBUTNOHERB" } },
          { "FINDSEALS+" }, { { AT(duna), 2 } }, { { "Q_HEARTA", 0 } }, 3000 },
        { "Corina with one basket hung and one held", 24, {}, frf_BASKET1, { { "Q_BEEBASKET", 1 } }, "CORINA",
          { { "!CORINA_1TALK" }, { "CORINA_NOTALLBEEBASKETS" }, { "CORINA_STANDUP" } }, { "FINDBASKET" },
          { { AT(corina), 1 } }, {}, 0 },
        { "Corina with both hung", 24, { { AT(corina), 1 } }, frf_BASKET1 | frf_BASKET2, {}, "CORINA",
          { { "CORINA_ALLBEEBASKETS" } }, { "FINDBASKET+" }, { { AT(corina), 2 } }, {}, 2000 },
        { "a name the map does not know", 6, {}, 0, {}, "MERINA", {}, {}, {}, {}, 0 },
    };
    for (const Case& c : cases) Run(c);
}

// The counterpart of the table's row with an empty maze: there one talk goes straight to 2 and
// gives 3000, here a creature holds her at 1 and no bonus comes.
TEST_F(ForestTalkTest, Sarina_WhileCreaturesRemain)
{
    gMapNumber = 29;
    GameObject* kobold = obj_Create(okd_LOGIC);
    ASSERT_NE(kobold, nullptr);
    // The position stays as obj_Create leaves it. The type mask is what makes this bare object
    // count as a creature in the maze.
    kobold->typeMask = otm_CREATURE | otm_KNOCKALL;
    frs_HandleTalk("SARINA");
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "!SARINA_1TALK" });
    EXPECT_EQ(tst_Quests(), std::vector<std::string>{ "HELPSARINA" });
    EXPECT_EQ(gForestState.sarina, 1);
    // Empties the queue so that the second talk's line stands alone. The state and the quest log
    // stay, so she now speaks as someone already met.
    scr_Init();
    frs_HandleTalk("SARINA");
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "SARINA_MAZEOCCUPIED" });
    EXPECT_EQ(stats.bonusExperience, 0);
}

TEST_F(ForestTalkTest, Fiona_DisarmsARunningBet)
{
    gMapNumber = 8;
    gForestState.fionaMet = 1;
    // What an earlier talk could leave behind: a bet armed with a poppa in hand. The inventory is
    // empty here, so neither flag may survive the new talk.
    gForestState.flags = frf_BET_RUNNING | frf_POPPA_HELD;
    frs_HandleTalk("FIONA");
    // A flag left set would make the closing of the new talk's box run the bet at once instead of
    // arming it, and would decide it by a poppa no longer held.
    EXPECT_EQ(gForestState.flags & (frf_BET_RUNNING | frf_POPPA_HELD), 0u) << "no poppa held now";
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "FIONA_CHANGEDMIND" });
}

TEST_F(ForestTalkTest, Rewards_OnlyFourteen)
{
    // Indexes 0 to 13 are valid. 13 is the last that pays and 14 the first that does not; the
    // negative ones must not reach in front of the table.
    const struct {
        int index, bonus;
    } cases[] = { { 0, 3000 }, { 7, 6000 }, { 13, 6000 }, { 14, 0 }, { -1, 0 }, { -14, 0 } };
    for (const auto& c : cases) {
        // Cleared for each index, so that an amount given before cannot hide a missing reward.
        stats.bonusExperience = 0;
        frs_GiveQuestReward(c.index);
        EXPECT_EQ(stats.bonusExperience, c.bonus) << c.index;
    }
}

// --- the race ----------------------------------------------------------------------------------

TEST_F(ForestTalkTest, RaceTravel_OnTheSecondBox)
{
    // Both set beforehand, so that the zeros checked at the end prove the travel clears them.
    gRaceRunning = gRaceFinished = 1;
    // The routine runs once for each box that closes. The first call finds no offer flag, sets it
    // and stays; the second finds it set and travels. A flag left over would send the hero off one
    // box too early, which is why Lisa's talk clears it first.
    frs_StartRaceTravel(0);
    EXPECT_TRUE(gForestState.flags & frf_RACE_OFFER);
    EXPECT_EQ(gTravel.map, 0) << "the first box only arms";
    frs_StartRaceTravel(0);
    EXPECT_EQ(gTravel.region, 4);
    EXPECT_EQ(gTravel.map, 10);
    EXPECT_EQ(gTravel.entry, 0);
    EXPECT_EQ(gRaceRunning, 0);
    EXPECT_EQ(gRaceFinished, 0);
}

TEST_F(ForestTalkTest, RaceResult_OnlyFirstPlaceWins)
{
    // Place 1 is the sole winner; 2 is the nearest loser and shows that coming close gives
    // nothing.
    const struct {
        u32 place;
        bool won;
    } cases[] = { { 1, true }, { 2, false }, { 5, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        SetUp();
        gMapNumber = 10;
        frs_RaceFinished(int(c.place));
        // Plays the queued boxes to their end, so the result's answer routine has run by the time
        // the travel and the reload are checked.
        const std::vector<std::string> said = tst_PlayOut();
        EXPECT_EQ(said, std::vector<std::string>{ c.won ? "RACE_WIN" : "RACE_LOST" });
        EXPECT_EQ(!!(gForestState.flags & frf_RACE_WON), c.won);
        EXPECT_EQ(!!(gForestState.flags & frf_TROPHY_PENDING), c.won);
        EXPECT_EQ(stats.bonusExperience, c.won ? 4000 : 0);
        // Won: back to the village; lost and answered yes: the track is built anew.
        EXPECT_EQ(gTravel.map, c.won ? 1 : 0);
        // After a loss the entry is still -1, the resting value: the race restarts through
        // gForceMapReload and not through a map change.
        EXPECT_EQ(gTravel.entry, c.won ? 20 : -1);
        EXPECT_EQ(gForceMapReload, c.won ? 0u : 1u);
    }
    SetUp();
    gMapNumber = 10;
    // Called directly, since playing the boxes out answers yes. The negative argument is the no,
    // and it leads to the same map and entry as a win.
    frs_RaceResult(-5);
    EXPECT_EQ(gTravel.map, 1) << "no: back to the village";
    EXPECT_EQ(gTravel.entry, 20);
}

// --- the riddles -------------------------------------------------------------------------------

TEST_F(ForestTalkTest, Riddles_SolvedOnlyOnAClosingYes)
{
    // Answers are 1 for yes and -1 for no. A closing yes is needed but does not suffice: in riddle
    // 1 the answers -1, 1, 1 solve it and 1, 1, 1 do not, and in riddle 2 the answers -1, 1, 1
    // fall one no short of the solving -1, -1, 1, 1.
    const struct {
        StepRoutine riddle;
        const char* questions;
        std::vector<int> answers;
        bool solved;
    } cases[] = {
        { frs_Riddle1Answer, "JECK_RIDDLE1A", { -1, 1, 1 }, true },
        { frs_Riddle1Answer, "JECK_RIDDLE1A", { 1, 1, -1 }, false },
        { frs_Riddle1Answer, "JECK_RIDDLE1A", { 1, 1, 1 }, false },
        { frs_Riddle2Answer, "JECK_RIDDLE2A", { -1, -1, 1, 1 }, true },
        { frs_Riddle2Answer, "JECK_RIDDLE2A", { -1, 1, 1 }, false },
    };
    for (const auto& c : cases) {
        SetUp();
        // The stage at which Jeck asks his riddles. Solving one moves him to 3, and a failed one
        // leaves him at 2 so that he can ask again.
        gForestState.jeck = 2;
        // Argument 0 is no answer but the start: it queues the first question, whose entry carries
        // -1.
        c.riddle(0);
        ASSERT_EQ(tst_QueuedKeys(), std::vector<std::string>{ c.questions });
        EXPECT_EQ(gConversationQueue.entries[gConversationQueue.read].arg, -1);
        // The answers go straight to the routine without playing the boxes between them, so what
        // counts is the order of the calls.
        for (int a : c.answers) c.riddle(a);
        EXPECT_EQ(gForestState.jeck, c.solved ? 3 : 2) << c.questions << " " << c.answers.size();
        EXPECT_EQ(stats.bonusExperience, c.solved ? 2000 : 0);
    }
}

TEST_F(ForestTalkTest, Jeck_FirstTalkOnceCaughtAsksARiddle)
{
    gMapNumber = 4;
    gForestState.flags = frf_JECK_CAUGHT;
    frs_HandleTalk("TOLLEMCHEN");
    const std::vector<std::string> keys = tst_QueuedKeys();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], "JECK_1TALK");
    EXPECT_EQ(keys[1], "ODRICK_JECKTALK");
    // Either riddle may come, so the test accepts both and must not depend on which one it is.
    EXPECT_TRUE(keys[2] == "JECK_RIDDLE1" || keys[2] == "JECK_RIDDLE2") << keys[2];
    // The first talk takes him from 0 to 2 at once, since the riddle is asked in the same
    // conversation.
    EXPECT_EQ(gForestState.jeck, 2);

    scr_Init();
    frs_RiddleAgainAnswer(-1);
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "JECK_NORIDDLE" });
    scr_Init();
    frs_RiddleAgainAnswer(1);
    ASSERT_EQ(tst_QueuedKeys().size(), 1u);
    // The first 11 characters, JECK_RIDDLE, are shared by both riddles, so the number behind them
    // is left open.
    EXPECT_EQ(tst_QueuedKeys()[0].substr(0, 11), "JECK_RIDDLE");
}

// --- the bet -----------------------------------------------------------------------------------

// The talk, its first box closed (arms the bet), its follow-up box closed (runs it), played out.
TEST_F(ForestTalkTest, Bet_DecidedByThePoppaHeldAtTheTalk)
{
    // The same steps with and without a poppa. The row without one must lose and pay nothing, the
    // other must win and pay 2000.
    const struct {
        int poppas;
        std::vector<std::string> said;
        bool won;
    } cases[] = {
        { 0, { "FIONA_MYTURN", "FIONA_JACKPOT", "ODRICK_LOST", "FIONA_YOULOOSE" }, false },
        { 1, { "FIONA_MYTURN", "FIONA_LOST", "ODRICK_WIN", "FIONA_YOUWIN" }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.poppas);
        SetUp();
        gMapNumber = 8;
        if (c.poppas) inv_AddItem("Q_POPPA", c.poppas);
        frs_HandleTalk("FIONA");
        // One box is all that plays here. Its closing calls the bet routine with 0, which arms the
        // bet but does not decide it.
        EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "!FIONA_1TALK" });
        EXPECT_TRUE(gForestState.flags & frf_BET_RUNNING) << "armed by the first box";
        // The second call with 0 finds the bet armed and so runs it. The argument is the same as
        // before; the flag tells the two calls apart.
        frs_BetGame(0);
        EXPECT_EQ(tst_PlayOut(), c.said);
        EXPECT_EQ(gForestState.betWon, c.won ? 1 : 0);
        EXPECT_EQ(stats.bonusExperience, c.won ? 2000 : 0);
        // Zero in both rows, but with a different meaning: the loser never had a poppa, and the
        // winner's was used up by the bet.
        EXPECT_EQ(inv_GetCount("Q_POPPA"), 0);
        EXPECT_EQ(gForestState.flags & frf_BET_RUNNING, 0u) << "disarmed at the end";
    }
}

// --- the light duel ----------------------------------------------------------------------------

TEST_F(ForestTalkTest, LightDuel_TheCogWheelDecides)
{
    // The cog wheel in the inventory decides the length of the first show, the lines after it and
    // the outcome.
    const struct {
        bool cog;
        std::vector<std::string> said;
        int firstShowMs;
    } cases[] = {
        { false,
          { "ASLIGHTODR_LETSPLAY", "ASLIGHTHORPACH_IAMGREAT", "ASLIGHTODR_IMPRESSIVE", "ASLIGHTODR_IBEATYA",
            "ASLIGHTODR_OOPS", "ASLIGHTHORPACH_TRYAGAIN" },
          26000 },
        { true,
          { "ASLIGHTODR_LETSPLAY", "ASLIGHTHORPACH_IAMGREAT", "ASLIGHTODR_LAUGH", "ASLIGHTODR_IBEATYA",
            "ASLIGHTODR_WHATYASAYNOW", "!ASLIGHTHORPACH_ILOST", "!ODRICK_POSTVISION" },
          6000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cog);
        SetUp();
        gMapNumber = 7;
        gForestState.horpach = 6;
        if (c.cog) inv_AddItem("Q_ZAHNRAD", 1);
        frs_HandleTalk("HORPACH");
        // Jumps straight to step 9, while the talk's own box still waits in the queue, to look at
        // the show flag and at the delay before step 10.
        frs_LightDuel(9);
        EXPECT_TRUE(gForestState.flags & (c.cog ? frf_SHORT_SHOW : frf_LONG_SHOW));
        const DelayedCall* next = tst_Booked(frs_LightDuel, 10);
        ASSERT_NE(next, nullptr);
        // Delays are booked at 480 ticks a second: 26000 ms become 12480 ticks and 6000 ms become
        // 2880.
        EXPECT_EQ(next->ticks, c.firstShowMs * 480 / 1000);
        // Drops the booked step 10. The duel is then played from its first box, and a leftover
        // call would run a later step in the middle of it.
        tim_Init();
        EXPECT_EQ(tst_PlayOut(), c.said);
        EXPECT_EQ(gForestState.horpach, c.cog ? 7 : 6) << "lost: the duel is offered again";
        // Zero in both rows: the wheel held in the second one is taken in the course of the duel.
        EXPECT_EQ(inv_GetCount("Q_ZAHNRAD"), 0);
        EXPECT_EQ(stats.bonusExperience, c.cog ? 4000 : 0);
    }
}

// --- the shop ----------------------------------------------------------------------------------

TEST_F(ForestTalkTest, Shop_YesOpensTheGoodsNoAsksAgain)
{
    gMapNumber = 7;
    gForestState.lonicera = 4;
    // A copy of the goods as the reset left them, to show that answering no does not touch them.
    u8 goods[FOREST_GOODS_SIZE];
    std::memcpy(goods, gForestState.goods, sizeof goods);
    frs_HandleTalk("LONICERA");
    EXPECT_TRUE(gForestState.flags & frf_SHOP_OPEN);
    // The negative argument, the same -3 that the question was queued with, is the no. It must
    // clear the open flag, or Lonicera would stay silent at the next talk.
    frs_ShopAnswer(-3);
    EXPECT_EQ(gForestState.flags & frf_SHOP_OPEN, 0u);
    EXPECT_EQ(std::memcmp(goods, gForestState.goods, sizeof goods), 0);
    // Removes the first question, which was answered by a direct call and still waits in the
    // queue.
    scr_Init();
    frs_HandleTalk("LONICERA");
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "LONICERA_SHOPPING" }) << "asked again";

    // The question just queued is played with a yes, which goes through its own line before the
    // trader opens.
    EXPECT_EQ(tst_PlayOut(), (std::vector<std::string>{ "LONICERA_SHOPPING", "LONICERA_SHOPYES" }));
    EXPECT_TRUE(gGameMode & mode_TRADER);
    EXPECT_EQ(gTrader.goods, gForestTraderGoods);
    // The same address, not equal contents: the trader works on the goods inside the forest's
    // state, so what changes in the shop changes there.
    EXPECT_EQ(gTrader.goods, gForestState.goods);
    EXPECT_EQ(gTrader.count, 12);
    EXPECT_EQ(gForestState.flags & frf_SHOP_OPEN, 0u);
}

// A save made while the yes waited comes back with the question open: the entry closes it.
TEST_F(ForestTalkTest, Shop_AskedAgainAfterAnEntry)
{
    gMapNumber = 7;
    gForestState.lonicera = 4;
    frs_HandleTalk("LONICERA");
    // A yes does not open the trader at once. It books the routine again with 2, and until that
    // call runs the question counts as open.
    frs_ShopAnswer(1);
    ASSERT_NE(tst_Booked(frs_ShopAnswer, 2), nullptr);
    tim_Init();   // the map change drops the waiting yes
    scr_Init();
    // Clears the open flag. The call that would have cleared it is gone with the timers, so
    // without this step she would not speak again.
    frs_EnterMap();
    frs_HandleTalk("LONICERA");
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "LONICERA_SHOPPING" });
}

// A block from a save without the end entry stops at the block's end; an item past the table is left out.
TEST_F(ForestTalkTest, Shop_GoodsWithoutTheirEndEntry)
{
    // An entry takes five bytes: the twelve goods fill bytes 0 to 59 and the end entry starts at
    // 60. With a good there, nothing marks the end any more.
    gForestState.goods[60] = 3;    // the end entry overwritten by a good
    // Byte 5 is the first of the second entry, so it is kinds[1] that has to come out empty.
    gForestState.goods[5] = 120;   // past the item table
    gForestState.zero65[0] = 3;    // what lies behind is never read
    // Argument 2 is the step that opens the trader, called here without the question and the wait
    // before it.
    frs_ShopAnswer(2);
    // Twelve goods and the overwritten end entry make 13. A larger count would mean that the
    // reading ran on into the bytes behind the goods.
    EXPECT_EQ(gTrader.count, 13);
    // The unknown item keeps its place with a null kind instead of closing the gap, so the goods
    // after it keep their index, as the last one does at 12.
    EXPECT_EQ(gTrader.kinds[1], nullptr);
    EXPECT_NE(gTrader.kinds[0], nullptr);
    EXPECT_NE(gTrader.kinds[12], nullptr);
}

}   // namespace
