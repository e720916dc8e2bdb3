// The volcano's walk-in zones, action zones and talks on the canyon tests' small fixture map: each
// handler as a table of the story's bytes and the hero's items to the lines queued, the bytes left
// and the sequences booked; the turn-backs played out, the moon riddle's count, the one wyrm, and
// the timed rotator's turns.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/volcano/volcano.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/modes.h"
#include "tests/regions/volcano_script_fixture.h"
#include "tests/support/scene_play.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"

namespace {

// SetUp hands this list to Load, and the map 3 switch test passes the same array to cnyt_Patched,
// so a patch name that a test asks about belongs here.
const char* const kPatches[] = { "CHAINL2", "CHAINL3", "CHAINL4", "CHAINL5", "CHAINK3", "CHAINK4", "CHAINK5" };
// Three of these zones, W_HANDELSM, E_TREASURE and W_HANDELSMEISTERA, are later asked about with
// cnyt_Done, after the welcome, the dig and the guard's seventh gift.
const char* const kZones[] = { "W_HANDELSM", "W_HANDELCHANGE", "E_TREASURE", "E_SCHALTER1", "W_HANDELSMEISTERA" };

using Byte = u8 VolcanoState::*;
using Bytes8 = std::vector<std::pair<Byte, int>>;
using Items = std::vector<std::pair<const char*, int>>;
using Calls = std::vector<std::pair<StepRoutine, int>>;
using Lines = std::vector<std::string>;

// Counts the wyrms that MakeWyrm has handed out since the last SetUp. The handlers show no such
// number themselves, so this is how a test tells a second creation from a reused wyrm.
int gWyrmsMade;
// Takes the place of the region's CreateCreature hook during a test. It answers V_WYRM alone and
// returns null for other keys without counting them.
GameObject* MakeWyrm(const char* key, const i32 pos[3], const char*)
{
    if (std::strcmp(key, "V_WYRM") != 0) return nullptr;
    gWyrmsMade++;
    // The wyrm's creation fills its fight record; its body carries no name.
    GameObject* body = obj_Create(okd_LOGIC);
    // Head and body are two objects: the body goes back to the caller, while the fight record
    // holds the head. A test that wants the wyrm gone therefore has to mark the head.
    GameObject* head = obj_Create(okd_LOGIC);
    for (int k = 0; k < 3; k++) body->pos[k] = head->pos[k] = pos[k];
    head->name = "WYRM_HEAD";
    // The record keeps the head's serial beside the pointer, so both must be written together for
    // the record to describe this very head.
    gVolcanoWyrmFight = { head, head->serial };
    return body;
}

// Puts the volcano's globals into a known state on top of the script fixture. A table test goes
// through Run, which rebuilds the map, fills in bytes and items and calls one handler, and then
// through ExpectResult and ExpectCalls. The other tests call the handlers directly and let state
// build up from call to call.
class VolcanoStoryTest : public volcano_script::VolcanoScriptTest {
protected:
    // Holds the whole handler entry of region 6 while the test's own hooks stand in it. TearDown
    // puts it back, so the counting hook does not leak into other tests of the same program.
    RegionHandlers savedRegion{};

    void SetUp() override
    {
        // Tests that set no map number run as map 1, the number given here.
        Load(1, kPatches, kZones);
        // A fatal assertion inside Load only leaves Load itself, so SetUp has to ask for the
        // failure and stop before it builds on a map that did not load.
        if (HasFatalFailure()) return;
        quest_Clear();
        OwnStats();
        Hero();
        // The copy must be taken before the next two lines overwrite the hooks, or TearDown would
        // restore the test's hooks instead of the region's.
        savedRegion = gRegionHandlers[6];
        gRegionHandlers[6].CreateCreature = MakeWyrm;
        gRegionHandlers[6].CreateBoss = nullptr;
        gWyrmsMade = 0;
        // These records are globals and outlive a test, so they are emptied here. Otherwise a skip
        // flag, a reflector pointer or a wyrm from one table row would change the result of the
        // next.
        gVolcanoDungeon = {};
        gVolcanoFrame = {};
        gVolcanoWyrmFight = {};
        gVolcanoTurnBack = {};
        gVolcanoLastStompFrame = 4;
    }
    void TearDown() override
    {
        gRegionHandlers[6] = savedRegion;
        VolcanoScriptTest::TearDown();
        // Emptied after the base class has cleaned up, so that the record does not keep a pointer
        // to a head from the finished test.
        gVolcanoWyrmFight = {};
    }
    // Gives a clean map in the middle of a test by running the fixture's own pair in reverse
    // order. The framework's closing TearDown still matches the last SetUp. The map number comes
    // last because SetUp starts again at map 1; the loaded map and its objects are the same
    // whatever number is given.
    void Fresh(int mapNumber)
    {
        TearDown();
        SetUp();
        gMapNumber = mapNumber;
    }
    // Each entry names a state byte by member pointer, so a row can preset fields without a setter
    // for each. Values are cut to eight bits, so a row should stay within 0 to 255; the pin board
    // row uses 200 on purpose.
    static void Set(const Bytes8& bytes)
    {
        for (const auto& [field, value] : bytes) gVolcanoState.*field = u8(value);
    }
    static void Give(const Items& items)
    {
        for (const auto& [item, n] : items) inv_AddItem(item, n);
    }
    // Checks the listed bytes and no others, so an empty list checks nothing. A row that wants to
    // prove a byte stays put must list it with its old value, as the W_HANDELCHANGE row does with
    // masterMoved 2 before and after.
    static void ExpectBytes(const Bytes8& bytes)
    {
        for (const auto& [field, value] : bytes)
            EXPECT_EQ(gVolcanoState.*field, value) << "byte " << (reinterpret_cast<const u8*>(&(gVolcanoState.*field)) -
                                                                 reinterpret_cast<const u8*>(&gVolcanoState));
    }
    // Routine and argument must both match a booked step. The list is a minimum: a further booking
    // that it does not name goes unreported.
    static void ExpectCalls(const Calls& calls)
    {
        for (const auto& [routine, arg] : calls) EXPECT_NE(tst_Booked(routine, arg), nullptr) << "step " << arg;
    }
    // A fresh map with the story's bytes and the hero's items, and the handler called with the name.
    void Run(int mapNumber, const Bytes8& bytes, const Items& items, void (*handler)(const char*), const char* name)
    {
        // Has to come first, since the rebuild resets the state that the next two lines fill in.
        // The handler runs last and so sees bytes, items and map number together.
        Fresh(mapNumber);
        Set(bytes);
        Give(items);
        handler(name);
    }
    // The queued lines and the quest list are compared whole and in order, so an extra line or
    // quest fails the row; the bytes are compared only as far as the row lists them.
    void ExpectResult(const Lines& said, const Bytes8& after, i32 bonus, const Lines& quests)
    {
        EXPECT_EQ(tst_QueuedKeys(), said);
        ExpectBytes(after);
        EXPECT_EQ(stats.bonusExperience, bonus);
        EXPECT_EQ(tst_Quests(), quests);
    }
};

// --- walk-in zones -----------------------------------------------------------------------------

TEST_F(VolcanoStoryTest, WalkInZones)
{
    // A zone name counts only on its own map: W_RIDDLESTART arms the riddle on map 3, while the
    // last row enters it on map 1 and expects the byte to stay 0. Several rows pin down which old
    // values a zone acts on. W_HANDELCHANGE moves masterMoved from 1 to 2 but leaves 0 and 2
    // alone, and W_MUSICOFF lowers wyrmMusic from 2 to 1 but leaves 0 alone.
    const struct {
        int map;
        const char* zone;
        Bytes8 bytes;
        // The keys queued by the time the handler returns. A line that a booked step speaks later
        // does not appear here, which is why W_DONTLEAVE and W_JAILDOOR have an empty list.
        Lines said;
        Bytes8 after;
        // Steps the zone must have booked, each with its argument; W_JAILDOOR books the same
        // routine twice, with 5 and with 10.
        Calls calls;
        bool cutScene;
        Lines quests;
    } rows[] = {
        { 1, "WD_QH_STARTSHACH", {}, { "!QH_STARTSHACH" }, {}, {}, false, { "FINDTALIS", "RUINSLOC", "GOTOHMEISTER" } },
        { 1, "W_DONTLEAVE", {}, {}, {}, { { vlc_RunGuardTurnBack, 5 } }, true, {} },
        { 1, "W_HANDELSM", {}, { "ASWELCOME_MASTER1TALK" }, {}, {}, true, {} },
        { 1, "W_HANDELCHANGE", { { &VolcanoState::masterMoved, 1 } }, {}, { { &VolcanoState::masterMoved, 2 } }, {}, false, {} },
        { 1, "W_HANDELCHANGE", {}, {}, { { &VolcanoState::masterMoved, 0 } }, {}, false, {} },
        { 1, "W_HANDELCHANGE", { { &VolcanoState::masterMoved, 2 } }, {}, { { &VolcanoState::masterMoved, 2 } }, {}, false, {} },
        { 1, "W_JAILDOOR", {}, {}, {}, { { vlc_RunJailDoorTurnBack, 5 }, { vlc_RunJailDoorTurnBack, 10 } }, true, {} },
        { 1, "W_SHOVEL", {}, { "ASSHOVEL_WORKER1" }, {}, { { vlc_RunTurnBack, VLC_TURNBACK_RECORD } }, true, {} },
        { 1, "W_SHOVEL", { { &VolcanoState::shovelSceneDone, 1 } }, {}, {}, {}, false, {} },
        { 1, "W_GETOUT", {}, { "ASLEAVE_CANDIDATE1TALK" }, {}, { { vlc_RunTurnBack, VLC_TURNBACK_RECORD } }, true, {} },
        { 1, "W_STOMPON", {}, {}, { { &VolcanoState::stompZone, 1 } }, {}, false, {} },
        { 1, "W_STOMPOFF", { { &VolcanoState::stompZone, 1 } }, {}, { { &VolcanoState::stompZone, 0 } }, {}, false, {} },
        { 1, "W_ZOCKERWOMAN", {}, { "ASGETOUT_WOMAN41TALK" }, {}, {}, true, {} },
        { 5, "W_HANDELSMEISTERA", {}, { "SHACHGUARD_NOBODYENTERS" }, {}, { { vlc_RunTurnBack, VLC_TURNBACK_RECORD } }, true, {} },
        { 5, "W_HANDELSMEISTERA", { { &VolcanoState::guardPassed, 1 } }, {}, {}, {}, false, {} },
        { 6, "WD_ARCAN", {}, {}, { { &VolcanoState::oldOneSceneDone, 1 } }, { { vlc_RunOldOneScene, 10 } }, true, { "FINDTALIS", "RUINSLOC" } },
        { 8, "W_ENDSEQ", {}, {}, {}, { { vlc_RunFinale, 10 } }, true, {} },
        { 2, "WD_TORCHOFF", {}, {}, {}, { { vlc_RunTorchesOut, 10 } }, true, {} },
        { 3, "W_RIDDLESTART", {}, {}, { { &VolcanoState::riddleRunArmed, 1 } }, {}, false, {} },
        { 3, "W_RIDDLESTOP", { { &VolcanoState::riddleRunArmed, 1 } }, {}, { { &VolcanoState::riddleRunArmed, 0 } }, {}, false, {} },
        { 4, "WD_HINTSAVE", {}, {}, {}, { { vlc_RunSaveHint, 11 } }, true, {} },
        { 4, "WD_SHOW", {}, {}, {}, { { vlc_RunWyrmBreakthrough, 0 } }, false, {} },
        { 4, "W_MUSICOFF", { { &VolcanoState::wyrmMusic, 2 } }, {}, { { &VolcanoState::wyrmMusic, 1 } }, {}, false, {} },
        { 4, "W_MUSICOFF", { { &VolcanoState::wyrmMusic, 0 } }, {}, { { &VolcanoState::wyrmMusic, 0 } }, {}, false, {} },
        { 4, "WD_WYRMTOT", {}, {}, { { &VolcanoState::wyrmMusic, 99 } }, {}, false, {} },
        { 8, "W_MONOLITH_STARTFACE", { { &VolcanoState::guardianStage, 2 } }, {}, {}, { { vlc_RunGuardianReminder, 10 } }, true, {} },
        { 8, "W_MONOLITH_STARTFACE", { { &VolcanoState::guardianStage, 4 } }, {}, {}, {}, false, {} },
        { 1, "W_RIDDLESTART", {}, {}, { { &VolcanoState::riddleRunArmed, 0 } }, {}, false, {} },   // another map's
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.map) + " " + r.zone);
        Run(r.map, r.bytes, {}, vlc_HandleWalkIn, r.zone);
        // The bonus is a fixed 0 because no zone in this table pays experience.
        ExpectResult(r.said, r.after, 0, r.quests);
        ExpectCalls(r.calls);
        // Compared for every row, so a zone that should leave the hero free fails if it starts a
        // scene.
        EXPECT_EQ(InCutScene(), r.cutScene);
    }
}

TEST_F(VolcanoStoryTest, TheMasterWelcomesAndTheGuardsTurnTheHeroBack)
{
    // Here the booked steps are really played, whereas the table above stops at the booking.
    vlc_HandleWalkIn("W_HANDELSM");
    EXPECT_EQ(tst_PlayOut(), Lines{ "ASWELCOME_MASTER1TALK" });
    EXPECT_TRUE(cnyt_Done("W_HANDELSM"));
    EXPECT_FALSE(InCutScene());

    // The map is not rebuilt between the three zones, so each turn-back has to end its scene and
    // release the hero before the next one can start cleanly.
    for (const char* zone : { "W_DONTLEAVE", "W_JAILDOOR", "W_SHOVEL" }) {
        SCOPED_TRACE(zone);
        vlc_HandleWalkIn(zone);
        EXPECT_TRUE(InCutScene());
        // One line per zone, though it comes at different times: W_SHOVEL queues its line on
        // entry, while the other two speak theirs from a step during the play-out.
        EXPECT_EQ(tst_PlayOut().size(), 1u);
        EXPECT_FALSE(InCutScene());
    }
    // The shared record is passed as a small number and ends at its last step.
    EXPECT_EQ(gVolcanoTurnBack.step, 20);
    // W_SHOVEL was the last zone of the loop, so the speaker left behind is the worker. Changing
    // the order of the zones changes this value.
    EXPECT_STREQ(gVolcanoTurnBackSpeaker, "WORKER");
}

TEST_F(VolcanoStoryTest, TheMoonRiddle)
{
    // Each row walks its zones on a fresh map 4 and looks at the count afterwards. A right zone
    // moves the count on, and a wrong one drops it to 0: after W_MOON1 and W_MOON2, a second
    // W_MOON2 loses the whole walk. One right zone gives 1, yet the full walk of sixteen gives 17,
    // so 17 marks the riddle as solved and is not the number of zones entered.
    const struct {
        const char* what;
        bool skip;
        std::vector<const char*> zones;
        int step;
    } rows[] = {
        { "the first zone after the set-up", true, { "W_MOON1" }, 0 },
        { "then the walk counts", true, { "W_MOON1", "W_MOON1" }, 1 },
        { "a number-less moon zone", false, { "W_MOON1", "W_MOON2", "W_MOON" }, 0 },
        { "zone 4 first", false, { "W_MOON4" }, 0 },
        { "a wrong zone on the way", false, { "W_MOON1", "W_MOON2", "W_MOON2" }, 0 },
        { "the reset zone", false, { "W_MOON1", "W_MOON2", "W_RESETMOON" }, 0 },
        { "the whole walk", false, { "W_MOON1", "W_MOON2", "W_MOON3", "W_MOON4", "W_MOON1", "W_MOON2", "W_MOON3", "W_MOON2",
                                     "W_MOON1", "W_MOON4", "W_MOON3", "W_MOON2", "W_MOON1", "W_MOON4", "W_MOON3", "W_MOON2" }, 17 },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Fresh(4);
        // The flag swallows one zone and is then spent. With it set, the first W_MOON1 leaves the
        // count at 0 and only the second brings it to 1.
        gVolcanoDungeon.skipNextMoonZone = r.skip;
        for (const char* z : r.zones) vlc_HandleWalkIn(z);
        EXPECT_EQ(gVolcanoState.moonStep, r.step);
        EXPECT_EQ(gVolcanoDungeon.skipNextMoonZone, 0);
        // Tested in both directions: the solved step must be booked after the whole walk and must
        // be absent after the other rows.
        EXPECT_EQ(tst_Booked(vlc_RunMoonSolved, 10) != nullptr, r.step == 17);
        EXPECT_EQ(InCutScene(), r.step == 17);
    }
    // Solved, nothing changes the count; the music zones still act on the zone the count skips.
    for (const char* z : { "W_MOON1", "W_RESETMOON", "W_MOON" }) vlc_HandleWalkIn(z);
    // The loop above carries on from the state of the table's last row, so the whole walk has to
    // stay the last row.
    EXPECT_EQ(gVolcanoState.moonStep, 17);
    Fresh(4);
    gVolcanoDungeon.skipNextMoonZone = 1;
    vlc_HandleWalkIn("W_MUSICON");
    // With the flag set, W_MUSICON still turns the music on, and it uses up the flag although it
    // is no moon zone.
    EXPECT_EQ(gVolcanoState.wyrmMusic, 2);
    EXPECT_EQ(gVolcanoDungeon.skipNextMoonZone, 0);
}

TEST_F(VolcanoStoryTest, MusicOnOffOnMakesOneWyrm)
{
    gMapNumber = 4;
    // The first W_MUSICON calls MakeWyrm, which fills the fight record. The second finds a living
    // head there and makes nothing, so the count stays at 1.
    for (const char* z : { "W_MUSICON", "W_MUSICOFF", "W_MUSICON" }) vlc_HandleWalkIn(z);
    EXPECT_EQ(gWyrmsMade, 1);
    EXPECT_EQ(gVolcanoState.wyrmMusic, 2);
    // Once the wyrm is gone (its record's head taken for another object) a new one comes; a dead one never.
    gVolcanoWyrmFight.head->flagsA |= ofa_REMOVED;
    // W_MUSICOFF goes first in each round to take the music down from 2, so that W_MUSICON has
    // something to switch on again.
    for (const char* z : { "W_MUSICOFF", "W_MUSICON" }) vlc_HandleWalkIn(z);
    EXPECT_EQ(gWyrmsMade, 2);
    // The second wyrm's head is still alive in the record and would by itself prevent a new one.
    // Emptying the record leaves wyrmDead as the only reason for the count to stay at 2.
    gVolcanoWyrmFight = {};
    gVolcanoState.wyrmDead = 1;
    for (const char* z : { "W_MUSICOFF", "W_MUSICON" }) vlc_HandleWalkIn(z);
    EXPECT_EQ(gWyrmsMade, 2);
}

// --- action zones ------------------------------------------------------------------------------

TEST_F(VolcanoStoryTest, ActionZones)
{
    // Numbered zones are tried at and past their limits. E_REGEL3 sets bit 2 of rulesRead, which
    // is 4, while E_REGEL9 and E_REGEL0 do nothing. E_MONOLITH5 stores 4 in wrongMonolith, one
    // less than its number, while E_MONOLITH13 and E_MONOLITH without a number are ignored. The
    // pin board goes back to page 1 after page 4, and also from a stray 200. On map 3 a lever
    // flips its own bit, so E_SCHALTER5 turns 16 back into 0.
    const struct {
        int map;
        const char* zone;
        Bytes8 bytes;
        // What the hero carries can decide the outcome: with prayerState 2 the treasure asks for a
        // shovel when the list is empty, and yields the coin when Q_SHOVEL is in it.
        Items items;
        Lines said;
        Bytes8 after;
        Calls calls;
        i32 bonus;
        // A plus after the key marks a quest that has been settled, as with PRAYERCOIN+ once the
        // coin is dug up.
        Lines quests;
    } rows[] = {
        { 1, "E_PINBOARD", {}, {}, { "QH_PINBOARD1" }, { { &VolcanoState::pinboardPage, 1 } }, {}, 0, {} },
        { 1, "E_PINBOARD", { { &VolcanoState::pinboardPage, 3 } }, {}, { "QH_PINBOARD4" }, { { &VolcanoState::pinboardPage, 4 } }, {}, 0, {} },
        { 1, "E_PINBOARD", { { &VolcanoState::pinboardPage, 4 } }, {}, { "QH_PINBOARD1" }, { { &VolcanoState::pinboardPage, 1 } }, {}, 0, {} },
        { 1, "E_PINBOARD", { { &VolcanoState::pinboardPage, 200 } }, {}, { "QH_PINBOARD1" }, { { &VolcanoState::pinboardPage, 1 } }, {}, 0, {} },
        { 1, "E_TREASURE", {}, {}, { "QH_PLANT" }, {}, {}, 0, {} },
        { 1, "E_TREASURE", { { &VolcanoState::prayerState, 2 } }, {}, { "QH_NEEDSHOVEL" }, {}, {}, 0, {} },
        { 1, "E_TREASURE", { { &VolcanoState::prayerState, 2 } }, { { "Q_SHOVEL", 1 } }, { "QH_FOUNDCOIN" },
          { { &VolcanoState::coinsFound, 1 } }, {}, 7000, { "PRAYERCOIN+" } },
        { 1, "E_REGEL3", {}, {}, { "QH_RULE3" }, { { &VolcanoState::rulesRead, 4 }, { &VolcanoState::rulesReadCount, 1 } }, {}, 0, {} },
        { 1, "E_REGEL3", { { &VolcanoState::rulesRead, 4 }, { &VolcanoState::rulesReadCount, 1 } }, {}, { "QH_IKNOW" },
          { { &VolcanoState::rulesRead, 4 }, { &VolcanoState::rulesReadCount, 1 } }, {}, 0, {} },
        { 1, "E_REGEL9", {}, {}, {}, { { &VolcanoState::rulesRead, 0 } }, {}, 0, {} },
        { 1, "E_REGEL0", {}, {}, {}, { { &VolcanoState::rulesRead, 0 } }, {}, 0, {} },
        { 1, "E_BROKENPIPE", {}, {}, { "QH_BROKENPIPE" }, {}, {}, 0, {} },
        { 1, "E_BROKENPIPE", {}, { { "Q_EIMERP", 1 } }, {}, { { &VolcanoState::pipeRepaired, 1 }, { &VolcanoState::workerState, 4 } }, {},
          10000, { "FIXPIPE+" } },
        { 1, "E_BROKENPIPE", { { &VolcanoState::pipeRepaired, 1 } }, {}, { "QH_FIXEDPIPE" }, {}, {}, 0, {} },
        { 1, "E_STAMPFEN", {}, {}, { "QH_DANGEROUS" }, {}, {}, 0, {} },
        { 1, "E_STAMPFEN", { { &VolcanoState::bucketOnScale, 1 } }, {}, { "QH_WONTGOTHERE" }, {}, {}, 0, {} },
        { 1, "E_STAMPFEN", { { &VolcanoState::bucketOnScale, 1 } }, { { "Q_EIMER", 1 } }, { "QH_WONTGOTHERE" }, {}, {}, 0, {} },
        { 1, "E_BOMBWALL", {}, {}, { "QH_BOMBWALL" }, {}, {}, 0, {} },
        { 1, "E_ELEVATOR", {}, {}, { "QH_WHEELFOR" }, {}, {}, 0, {} },
        { 5, "E_START", { { &VolcanoState::ballsPlaced, 3 } }, {}, { "QH_RIDDLECOMPLETED" }, {}, {}, 0, {} },
        { 5, "E_REFLECT_E", {}, {}, {}, { { &VolcanoState::reflectorTurns, 0 } }, {}, 0, {} },
        { 6, "E_ARCANTALK", {}, {}, { "KHAN_ISTAY" }, {}, {}, 0, {} },
        { 6, "E_ARCANTALK", { { &VolcanoState::oldOneSceneDone, 1 } }, {}, { "!KHAN_IMSORRY" }, {}, {}, 0, {} },
        { 6, "E_SWITCH1", {}, {}, {}, { { &VolcanoState::switchPlatformState, 1 } }, { { vlc_StartSwitchPlatform, 0 } }, 0, {} },
        { 6, "E_SWITCH1", { { &VolcanoState::switchPlatformState, 1 } }, {}, { "QH_ALREADYRUNNING" }, {}, {}, 0, {} },
        { 2, "E_SCHALTER1", { { &VolcanoState::gearLeverUsed, 1 } }, {}, {}, {}, { { vlc_RunGearLever, 36 }, { vlc_RunGearLever, 37 } }, 0, {} },
        { 2, "E_WALLFACE", {}, {}, { "WALLFACE_1TALK" }, {}, {}, 0, {} },
        { 2, "E_LIGHTRIDDLE", {}, {}, { "QH_CODEHIDDEN" }, {}, {}, 0, {} },
        { 2, "E_LIGHTRIDDLE", { { &VolcanoState::lightRiddleSolved, 1 } }, {}, { "QH_CODESHOWN" }, {}, {}, 0, {} },
        { 3, "ED_SCHALTER1", {}, {}, {}, { { &VolcanoState::chainBits, 2 } }, {}, 0, {} },
        { 3, "E_WALLFACE2", {}, {}, { "WALLFACE2_1TALK" }, {}, {}, 0, {} },
        { 3, "E_INFO4", {}, {}, { "INFO4" }, {}, {}, 0, {} },
        { 3, "E_INFO7", {}, {}, {}, {}, {}, 0, {} },
        { 3, "E_SCHALTER3", {}, {}, {}, { { &VolcanoState::chainBits, 4 } }, {}, 0, {} },
        { 3, "E_SCHALTER4", {}, {}, {}, { { &VolcanoState::chainBits, 8 } }, {}, 0, {} },
        { 3, "E_SCHALTER5", { { &VolcanoState::chainBits, 16 } }, {}, {}, { { &VolcanoState::chainBits, 0 } }, {}, 0, {} },
        { 4, "E_UPSWURM1", {}, {}, { "QH_DRAGONBARRIER" }, {}, {}, 0, {} },
        { 4, "E_UPSWURM2", {}, {}, {}, {}, {}, 0, {} },
        { 4, "E_UPSWURM2", { { &VolcanoState::wyrmWallBroken, 1 } }, {}, { "QH_DRAGONBARRIER" }, {}, {}, 0, {} },
        { 4, "E_UPSWURM3", { { &VolcanoState::saveHintShown, 1 } }, {}, { "QH_DRAGONBARRIER" }, {}, {}, 0, {} },
        { 8, "E_MONOLITH5", { { &VolcanoState::guardianStage, 5 } }, {}, { "QH_MAPQUESTDONE" }, {}, {}, 0, {} },
        { 8, "E_MONOLITH5", { { &VolcanoState::guardianStage, 2 } }, {}, { "QH_THEWRONGONE" },
          { { &VolcanoState::guardianStage, 3 }, { &VolcanoState::wrongMonolith, 4 } }, {}, 0, {} },
        { 8, "E_MONOLITH12", { { &VolcanoState::guardianStage, 3 }, { &VolcanoState::wrongMonolith, 4 } }, {}, { "QH_WRONGSYMBOLS" },
          {}, {}, 0, {} },
        { 8, "E_MONOLITH5", {}, {}, { "QH_STRANGESYMBOLS" }, {}, {}, 0, {} },
        { 8, "E_MONOLITH13", { { &VolcanoState::guardianStage, 2 } }, {}, {}, { { &VolcanoState::guardianStage, 2 } }, {}, 0, {} },
        { 8, "E_MONOLITH", { { &VolcanoState::guardianStage, 2 } }, {}, {}, { { &VolcanoState::guardianStage, 2 } }, {}, 0, {} },
        { 8, "E_RESET", {}, {}, { "QH_LOOKSDIFFERENT" }, {}, {}, 0, {} },
        { 8, "ED_CRYSTALGET", {}, {}, { "QH_CRYSTAL_PICKUP" }, {}, {}, 0, {} },
        { 8, "E_STARTER", {}, {}, { "QH_MOUNTINGPLATE" }, {}, {}, 0, {} },
        { 2, "E_PINBOARD", {}, {}, {}, { { &VolcanoState::pinboardPage, 0 } }, {}, 0, {} },   // another map's
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.map) + " " + r.zone);
        Run(r.map, r.bytes, r.items, vlc_HandleAction, r.zone);
        ExpectResult(r.said, r.after, r.bonus, r.quests);
        ExpectCalls(r.calls);
    }
}

TEST_F(VolcanoStoryTest, TheCoinIsDugOnceAndTheKeysChangeHands)
{
    // Both conditions are needed: without prayerState 2 the zone only talks about a plant, and
    // without the shovel it asks for one.
    gVolcanoState.prayerState = 2;
    inv_AddItem("Q_SHOVEL", 1);
    vlc_HandleAction("E_TREASURE");
    EXPECT_TRUE(cnyt_Done("E_TREASURE"));
    EXPECT_EQ(inv_GetCount("Q_SHOVEL"), 0);
    EXPECT_EQ(inv_GetCount("Q_COIN_A"), 1);

    // Only the number changes here, with no rebuild. The items and the queued lines carry over, so
    // the queue checked below still begins with the coin's line.
    gMapNumber = 8;
    vlc_HandleAction("ED_CRYSTALGET");
    EXPECT_EQ(inv_GetCount("Q_CRYSTKEY"), 1);
    vlc_HandleAction("E_STARTER");
    // With the key in hand E_STARTER takes it and queues nothing, so the mounting plate line from
    // the table is absent from the queue below.
    EXPECT_EQ(inv_GetCount("Q_CRYSTKEY"), 0);
    EXPECT_EQ(tst_QueuedKeys(), (Lines{ "QH_FOUNDCOIN", "QH_CRYSTAL_PICKUP" }));
    gVolcanoState.guardianStage = 3;
    vlc_HandleAction("E_RESET");
    // At stage 3 the zone only raises a request in the frame record, where the table's stage 0 row
    // gets a line instead.
    EXPECT_EQ(gVolcanoFrame.monolithResetRequested, 1);
}

TEST_F(VolcanoStoryTest, ThePinBoardCyclesAndARuleIsReadOnce)
{
    Lines said;
    // Nine presses make two full rounds of four pages and come back to page 1; the last two turns
    // of the loop read rule 8 twice.
    for (int i = 0; i < 11; i++) {
        vlc_HandleAction(i < 9 ? "E_PINBOARD" : "E_REGEL8");
        for (const std::string& k : tst_PlayOut()) said.push_back(k);
    }
    EXPECT_EQ(said, (Lines{ "QH_PINBOARD1", "QH_PINBOARD2", "QH_PINBOARD3", "QH_PINBOARD4", "QH_PINBOARD1",
                                        "QH_PINBOARD2", "QH_PINBOARD3", "QH_PINBOARD4", "QH_PINBOARD1", "QH_RULE8", "QH_IKNOW" }));
    // Rule 8 is bit 7, or 0x80. The second reading answers QH_IKNOW and leaves both the bit and
    // the count as they were.
    EXPECT_EQ(gVolcanoState.rulesRead, 0x80);
    EXPECT_EQ(gVolcanoState.rulesReadCount, 1);
}

TEST_F(VolcanoStoryTest, TheMagnetPressedMidTurnStartsNoSecondTurn)
{
    GameObject* magnet = cnyt_Named("SHACH MAGNET");
    // The byte is taken from the magnet's heading when it is pressed: at 3072 the press sets it to
    // 1.
    magnet->yaw = 3072;
    vlc_HandleAction("E_MAGNETFELD");
    EXPECT_EQ(gVolcanoState.magnetTurned, 1);
    EXPECT_EQ(gVolcanoRotationsRunning, 1);
    vlc_StepObjectRotation(0);
    // The second press means something only if the magnet has already left 3072, so the test stops
    // here if the step did not move it.
    ASSERT_NE(magnet->yaw, 3072);
    vlc_HandleAction("E_MAGNETFELD");
    EXPECT_EQ(gVolcanoState.magnetTurned, 0);   // it follows the heading of that moment
    // The second press changes the byte and queues its line, but the running turn keeps its slot
    // and its target of 1024, where index 1 is the heading.
    EXPECT_EQ(gVolcanoRotationsRunning, 1);
    EXPECT_EQ(gVolcanoRotations[0].target[1], 1024);
    EXPECT_EQ(tst_QueuedKeys(), (Lines{ "QH_MAGNET", "QH_MAGNET" }));
    tst_PlayOut();
    EXPECT_EQ(magnet->yaw, 1024);
    EXPECT_EQ(gVolcanoRotationsRunning, 0);
}

TEST_F(VolcanoStoryTest, AReflectorPressedWhileItTurnsKeepsItsBitAndHeading)
{
    gMapNumber = 5;
    GameObject* reflector = cnyt_Named("REFLECT_B");
    // Reflector B sits in slot 1 of the table, and its bit in reflectorTurns is accordingly 1
    // shifted by 1, which is 2.
    gVolcanoDungeon.reflectors[1] = reflector;
    vlc_HandleAction("E_REFLECT_B");
    EXPECT_EQ(gVolcanoState.reflectorTurns, 2);
    vlc_HandleAction("E_REFLECT_B");
    // Unlike the magnet, a reflector that is still turning ignores the press altogether: neither
    // its bit nor its target changes.
    EXPECT_EQ(gVolcanoState.reflectorTurns, 2);
    EXPECT_EQ(gVolcanoRotations[0].target[1], 1024);
    tst_PlayOut();
    EXPECT_EQ(reflector->yaw, 1024);
    // Now at rest at 1024, the reflector accepts the press and goes back: its bit is cleared and
    // the new target is 0.
    vlc_HandleAction("E_REFLECT_B");
    EXPECT_EQ(gVolcanoState.reflectorTurns, 0);
    EXPECT_EQ(gVolcanoRotations[0].target[1], 0);
}

TEST_F(VolcanoStoryTest, MapThreesSwitchesWaitWhileARotationRuns)
{
    gMapNumber = 3;
    GameObject* other = cnyt_Named("GEARX");
    // The turning object has nothing to do with the switches, which shows that they wait for any
    // rotation and not just their own. The assertion makes sure that a turn is really running.
    ASSERT_EQ(vlc_RotateObjectTimed(other, 1024, VLC_LEAVE, VLC_LEAVE, 1000), 1);
    for (const char* z : { "E_SCHALTER3", "E_SCHALTER4", "E_SCHALTER5" }) vlc_HandleAction(z);
    // The presses are dropped and not kept for later: after the play-out, E_SCHALTER4 alone yields
    // 8, with no trace of the other two.
    EXPECT_EQ(gVolcanoState.chainBits, 0);
    for (const char* p : { "CHAINK3", "CHAINK4", "CHAINK5" }) EXPECT_FALSE(cnyt_Patched(kPatches, p)) << p;
    tst_PlayOut();
    vlc_HandleAction("E_SCHALTER4");
    EXPECT_EQ(gVolcanoState.chainBits, 8);
    // The patches follow the bits. With only 8 set, switch 4 shows its CHAINL patch, while 3 and 5
    // show their CHAINK ones.
    EXPECT_TRUE(cnyt_Patched(kPatches, "CHAINK3"));
    EXPECT_TRUE(cnyt_Patched(kPatches, "CHAINL4"));
    EXPECT_TRUE(cnyt_Patched(kPatches, "CHAINK5"));
}

// --- talks -------------------------------------------------------------------------------------

TEST_F(VolcanoStoryTest, Talks)
{
    // Counts and order decide most of the answers. Six Q_GAEN get a reminder and seven settle the
    // quest. The master asks for three coins less those found, so coinsFound 2 gives MASTER_NEED1
    // and 3 gives the reward of 15000. BRUDER can pass several stages in one talk: with masterMet
    // set and Q_DOKU in hand he speaks three lines and ends at brotherState 3.
    const struct {
        int map;
        const char* name;
        Bytes8 bytes;
        Items items;
        Lines said;
        Bytes8 after;
        i32 bonus;
        // A quest given and settled in the same talk is listed once, with the plus, as the
        // BRINGEVIDENCE+ row shows.
        Lines quests;
    } rows[] = {
        { 5, "SHACH GUARD", {}, {}, { "!SHACHGUARD_1ST" }, { { &VolcanoState::guardTalked, 1 } }, 0, { "FIND7GAENS" } },
        { 5, "SHACH GUARD", { { &VolcanoState::guardTalked, 1 } }, { { "Q_GAEN", 6 } }, { "SHACHGUARD_2ND" }, {}, 0, {} },
        { 5, "SHACH GUARD", { { &VolcanoState::guardTalked, 1 } }, { { "Q_GAEN", 7 } }, { "SHACHGUARD_DONE" },
          { { &VolcanoState::guardPassed, 1 } }, 6000, { "FIND7GAENS+" } },
        { 5, "SHACH GUARD", { { &VolcanoState::guardPassed, 1 } }, {}, { "SHACHGUARD_DONE" }, {}, 0, {} },
        { 5, "SHACH GUARD2", {}, {}, { "SHACHGUARD2_1ST" }, {}, 0, {} },
        { 6, "TALIS", {}, {}, { "TALIS_WHATSUP" }, {}, 0, {} },
        { 1, "HANDELSMEISTER", {}, {}, { "!MASTER_1TALK" },
          { { &VolcanoState::masterMet, 1 }, { &VolcanoState::masterMoved, 1 }, { &VolcanoState::workerState, 1 } }, 5000,
          { "GOTOHMEISTER+", "GET3COINS" } },
        { 1, "HANDELSMEISTER", { { &VolcanoState::masterMet, 1 } }, {}, { "MASTER_NEED3" }, {}, 0, {} },
        { 1, "HANDELSMEISTERAS", {}, {}, {}, {}, 0, {} },
        { 1, "HANDELSMEISTERAS", { { &VolcanoState::masterMet, 1 }, { &VolcanoState::coinsFound, 2 } }, {}, { "MASTER_NEED1" }, {}, 0, {} },
        { 1, "HANDELSMEISTERAS", { { &VolcanoState::masterMet, 1 }, { &VolcanoState::coinsFound, 3 } }, {}, { "MASTER_QUESTDONE" }, {},
          15000, {} },
        { 1, "WORKER", {}, {}, { "!WORKER_NEEDBOMB" }, { { &VolcanoState::workerState, 1 } }, 0, {} },
        { 1, "WORKER", { { &VolcanoState::workerState, 3 } }, {}, { "WORKER_REPAIRIT" }, {}, 0, {} },
        { 1, "WORKER", { { &VolcanoState::workerState, 4 } }, {}, { "WORKER_QUESTDONE" }, {}, 0, {} },
        { 1, "GUARD1", {}, {}, { "GUARD_NOBODYLEAVE" }, {}, 0, {} },
        { 1, "STALLKNECHT", {}, {}, { "FORKBOY_1TALK" }, { { &VolcanoState::stableBoyMet, 1 } }, 0, {} },
        { 1, "STALLKNECHT", { { &VolcanoState::stableBoyMet, 1 } }, {}, { "FORKBOY_2TALK" }, {}, 0, {} },
        { 1, "TRADER1", {}, {}, { "TRADER1_1TALK" }, {}, 0, {} },
        { 1, "WOMAN2", {}, {}, { "WOMAN2_1TALK" }, {}, 0, {} },
        { 1, "GUARDDUMMY", {}, {}, { "SHACHGUARD2_IN" }, {}, 0, {} },
        { 1, "BRUDER", {}, {}, { "!BROTHER_1TALK" }, { { &VolcanoState::brotherState, 1 } }, 0, {} },
        { 1, "BRUDER", { { &VolcanoState::masterMet, 1 } }, {}, { "!BROTHER_1TALK", "!BROTHER_NEEDEVIDENCE" },
          { { &VolcanoState::brotherState, 2 } }, 0, { "BRINGEVIDENCE" } },
        { 1, "BRUDER", { { &VolcanoState::brotherState, 2 } }, {}, { "BROTHER_MOREEVIDENCE" }, {}, 0, {} },
        { 1, "BRUDER", { { &VolcanoState::brotherState, 3 } }, {}, { "BROTHER_QUESTDONE" }, {}, 0, {} },
        { 1, "BRUDER", { { &VolcanoState::masterMet, 1 } }, { { "Q_DOKU", 1 } },
          { "!BROTHER_1TALK", "!BROTHER_NEEDEVIDENCE", "!BROTHER_HEREISCOIN" },
          { { &VolcanoState::brotherState, 3 }, { &VolcanoState::coinsFound, 1 } }, 5000, { "BRINGEVIDENCE+" } },
        { 1, "GRANDPA", {}, {}, { "GRANDPA1_1TALK" }, {}, 0, {} },
        { 1, "GRANDPA", { { &VolcanoState::wallBlown, 1 } }, {}, { "GRANDPA1_GOODJOB" }, { { &VolcanoState::grandpaThanked, 1 } }, 0, {} },
        { 1, "GRANDPA", { { &VolcanoState::wallBlown, 1 }, { &VolcanoState::steamCut, 1 } }, {}, { "GRANDPA1_REPAIRIT" }, {}, 0, {} },
        { 1, "LEGLESSGRANDPA", {}, {}, { "GRANDPA2_1TALK" }, {}, 0, {} },
        { 1, "LEGLESSGRANDPA", { { &VolcanoState::wallBlown, 1 } }, {}, { "GRANDPA2_2TALK" }, {}, 0, {} },
        { 1, "LEGLESSGRANDPA", { { &VolcanoState::wallBlown, 1 }, { &VolcanoState::pipeRepaired, 1 } }, {}, { "GRANDPA2_3TALK" }, {}, 0, {} },
        { 1, "SHACH FREDO", {}, {}, { "!FREDO_1TALK", "FREDO_TALKING" }, {}, 0, {} },
        { 1, "SHACH FREDO", { { &VolcanoState::brotherState, 2 } }, { { "WP_AXE", 1 } }, { "!FREDO_IHELPYOU" },
          { { &VolcanoState::fredoState, 2 } }, 0, { "BRINGCRYSTAL" } },
        { 1, "SHACH FREDO", { { &VolcanoState::brotherState, 3 } }, { { "WP_AXE", 1 } }, {}, { { &VolcanoState::fredoState, 0 } }, 0, {} },
        { 1, "SHACH FREDO", { { &VolcanoState::brotherState, 3 } }, {}, { "!FREDO_1TALK" }, { { &VolcanoState::fredoState, 0 } }, 0, {} },
        { 1, "SHACH FREDO", { { &VolcanoState::fredoState, 2 } }, { { "WP_AXE", 1 }, { "Q_CRYST_BLUE", 1 } }, { "FREDO_IDOTRADE" },
          { { &VolcanoState::fredoState, 3 } }, 7000, { "BRINGCRYSTAL+" } },
        { 1, "SHACH FREDO", { { &VolcanoState::fredoState, 3 } }, { { "WP_AXE", 1 } }, { "FREDO_NOTYET" }, {}, 0, {} },
        { 1, "SHACH PRAYER", {}, {}, { "!PRAYER_1TALK" }, { { &VolcanoState::prayerState, 2 } }, 0, { "PRAYERCOIN" } },
        { 1, "SHACH PRAYER", { { &VolcanoState::prayerState, 2 } }, {}, { "PRAYER_QUESTDONE" }, {}, 0, {} },
        { 1, "ZOCKER", {}, {}, { "GAMBLER_1TALK" }, {}, 0, { "NEEDQUATTERBALL" } },
        { 1, "ZOCKER", {}, { { "Q_COIN_B", 1 } }, {}, {}, 0, { "NEEDQUATTERBALL" } },
        { 1, "ZOCKER", {}, { { "Q_BALLBLUE", 1 } }, { "ASGAMBLER_LETSPLAY" }, {}, 0, { "NEEDQUATTERBALL" } },
        { 1, "ZOCKER", { { &VolcanoState::gamblerBeaten, 1 } }, { { "Q_BALLBLUE", 1 } }, { "GAMBLER_QUESTDONE" }, {}, 0,
          { "NEEDQUATTERBALL" } },
        { 1, "SHACH_TRADERX", {}, {}, { "SHACH_TRADERX_1TALK" }, {}, 0, {} },
        { 5, "GUARD1", {}, {}, {}, {}, 0, {} },   // another map's
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.map) + " " + r.name);
        Run(r.map, r.bytes, r.items, vlc_HandleTalk, r.name);
        // Talks are judged by lines, bytes, bonus and quests; this table lists no booked steps and
        // makes no check for a cut scene.
        ExpectResult(r.said, r.after, r.bonus, r.quests);
    }
}

TEST_F(VolcanoStoryTest, TheShachGuardTakesSevenGiftsAndTheTraderStaysSilentWhileOpen)
{
    gMapNumber = 5;
    // The hero brings all seven gifts to the very first talk, so the guard greets him and finishes
    // the quest in one call, queueing both lines.
    inv_AddItem("Q_GAEN", 7);
    vlc_HandleTalk("SHACH GUARD");
    EXPECT_EQ(inv_GetCount("Q_GAEN"), 0);
    // Settling the quest also marks the guard's walk-in zone as done, in addition to the
    // guardPassed byte that the zone tests.
    EXPECT_TRUE(cnyt_Done("W_HANDELSMEISTERA"));
    EXPECT_EQ(tst_QueuedKeys(), (Lines{ "!SHACHGUARD_1ST", "SHACHGUARD_DONE" }));

    // The rebuild empties the queue, so the check below sees the trader's line alone.
    Fresh(1);
    vlc_HandleTalk("SHACH_TRADERX");
    vlc_HandleTalk("SHACH_TRADERX");
    // The second talk comes while the first line is still queued and adds nothing.
    EXPECT_EQ(tst_QueuedKeys(), Lines{ "SHACH_TRADERX_1TALK" });
    EXPECT_EQ(gVolcanoState.talkFlags, 1u);
}

// --- the timed rotator --------------------------------------------------------------------------

// Steps the turn of slot 0 at a frame step of 4096 until it arrives; the steps taken.
int StepsToArrive()
{
    int steps = 0;
    gFrameStep = 4096;
    // A slot gives up its object on arrival, which ends the loop. The limit of 1000 keeps a turn
    // that never arrives from hanging the test; no row expects that many steps.
    while (gVolcanoRotations[0].object && steps < 1000) {
        vlc_StepObjectRotation(0);
        steps++;
    }
    return steps;
}

TEST_F(VolcanoStoryTest, TheRotatorsTurns)
{
    // The rates fit whole units per second times ten. 1024 units in 1500 ms come to 682 after the
    // fraction is dropped, hence 6820, and 2048 in 3000 ms give the same rate and twice the steps,
    // 38 for 19. A falling heading has a negative rate. The slow turn of 100 units in a second has
    // an interval of 10 and a rate ten times larger, 10000 in place of 1000.
    const struct {
        int from, to, ms;
        i32 interval, rate;
        int steps;
    } rows[] = {
        { 3072, 1024, 1000, 1, -20480, 13 },
        { 0, 1024, 1500, 1, 6820, 19 },
        { 0, 2048, 3000, 1, 6820, 38 },
        { 1024, 1024 + 100, 1000, 10, 10000, 2 },
        { 0, 1024, 0, 1, 10240000, 1 },   // no time at all counts as one millisecond
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.from) + " to " + std::to_string(r.to) + " in " + std::to_string(r.ms));
        Fresh(1);
        GameObject* o = cnyt_Named("GEAR");
        // The rate comes from the way still to go, so the starting heading must be set before the
        // turn is requested.
        o->yaw = u16(r.from);
        // The angles are passed as pitch, heading and roll. VLC_LEAVE keeps the outer two out of
        // it, which is why axis 1 is expected.
        ASSERT_EQ(vlc_RotateObjectTimed(o, VLC_LEAVE, r.to, VLC_LEAVE, r.ms), 1);
        EXPECT_EQ(gVolcanoRotations[0].axis, 1);
        EXPECT_EQ(gVolcanoRotations[0].interval[1], r.interval);
        EXPECT_EQ(gVolcanoRotations[0].rate[1], r.rate);
        EXPECT_NE(tst_Booked(vlc_StepObjectRotation, 0), nullptr);
        EXPECT_EQ(StepsToArrive(), r.steps);
        // The last step must land exactly on the target, even where the steps do not divide the
        // way evenly.
        EXPECT_EQ(o->yaw, r.to);
        EXPECT_EQ(gVolcanoRotationsRunning, 0);
    }
}

TEST_F(VolcanoStoryTest, TheRotatorRefusesABusyObjectAnEleventhTurnAndNoTurnAtAll)
{
    // One object more than there are slots, so that the eleventh can be refused for lack of a slot
    // while it is not turning itself.
    GameObject* objects[11];
    for (GameObject*& o : objects) o = cnyt_Named("GEAR");
    // Pitch already equals the 5 asked for below, so it does not count as a move and the heading
    // is chosen.
    objects[0]->pitch = 5;
    // The first angle that moves is turned: pitch before heading before roll.
    EXPECT_EQ(vlc_RotateObjectTimed(objects[0], 5, 100, 200, 500), 1);
    EXPECT_EQ(gVolcanoRotations[0].axis, 1);
    // Refused because this object is already turning, although nine slots are still free.
    EXPECT_EQ(vlc_RotateObjectTimed(objects[0], VLC_LEAVE, 300, VLC_LEAVE, 500), 0);
    for (int i = 1; i < 10; i++) EXPECT_EQ(vlc_RotateObjectTimed(objects[i], VLC_LEAVE, VLC_LEAVE, 512, 500), 1) << i;
    EXPECT_EQ(gVolcanoRotationsRunning, 10);
    EXPECT_EQ(gVolcanoRotations[9].axis, 2);
    EXPECT_EQ(vlc_RotateObjectTimed(objects[10], 1024, VLC_LEAVE, VLC_LEAVE, 500), 0);
    // Frees the slots so that the next two refusals can only come from a request without movement:
    // first all angles left alone, then all equal to the present ones.
    vlc_ClearRotations();
    EXPECT_EQ(vlc_RotateObjectTimed(objects[10], VLC_LEAVE, VLC_LEAVE, VLC_LEAVE, 500), 0);
    GameObject* o = objects[10];
    EXPECT_EQ(vlc_RotateObjectTimed(o, o->pitch, o->yaw, o->roll, 500), 0);
    EXPECT_EQ(gVolcanoRotationsRunning, 0);
    // A refused request must not leave its object behind in a slot.
    for (const RotationSlot& r : gVolcanoRotations) EXPECT_EQ(r.object, nullptr);
    // A step for an emptied slot does nothing.
    vlc_StepObjectRotation(3);
    // The number lies far past the ten slots, so the step has to check it before it reads a slot.
    vlc_StepObjectRotation(99);
    EXPECT_EQ(gVolcanoRotationsRunning, 0);
}

}   // namespace
