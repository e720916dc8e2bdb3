// The ruins' walk-in zones and travels, the boulder run, the masters' and the keeper's talks, and
// the NPC table with the masters', Talis's and the Old One's behaviours.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "render/vfx.h"
#include "render/weather.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "tests/regions/ruins_fixture.h"
#include "tests/support/scene_play.h"
#include "ui/questlog.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/motion.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"

namespace {

// Calls the region's walk-in, talk, boulder and NPC routines directly, with the map number, story
// bits and hero position set by hand. Results are read from where the routines leave them:
// recorded map changes and teleports, the conversation queue, the quest list and the state in
// gRuinsState. Scripted parts take effect only as their booked stages run, so those tests step the
// timers or play the script out before looking. SetUp puts a recorder in place of the glow
// drawing, and TearDown puts the old calls back.
const char* const kPatches[] = { "BDECKEL" };
const char* const kZones[] = { "W_BOULDERDASH", "W_8_2_3_180" };

// Global so that the plain function put into the call table can reach it; SetUp empties it for
// each test.
std::vector<std::array<i32, 3>> gGlowsAt;
void RecordGlow(const i32 pos[3], u32, int, int, int, u32, int) { gGlowsAt.push_back({ pos[0], pos[1], pos[2] }); }

class RuinsMastersTest : public RuinsScriptTest {
protected:
    RuinsCalls savedCalls = {};

    void SetUp() override
    {
        Load(kPatches, kZones);
        if (HasFatalFailure()) return;
        gHeroObject->pos[0] = gHeroObject->pos[2] = 4096;
        // Copied after Load and before the glow is replaced, so TearDown restores the calls just
        // as Load left them.
        savedCalls = gRuinsCalls;
        gRuinsCalls.drawGlow = RecordGlow;
        gGlowsAt.clear();
        // The travel tests read a nonzero flash as the sign that a travel happened, so it must
        // start at 0.
        gWeather.flash = 0;
        // Without path nodes the Old One stays where he is; the test that needs nodes brings its
        // own.
        gWaypointCount = 0;
    }
    void TearDown() override
    {
        gRuinsCalls = savedCalls;
        // These clocks and requests are globals, so a boulder run left half done would reach into
        // the next test.
        gRuinsCollapseClock = 0;
        gBoulderWakeRequest = 0;
        gWaypointCount = 0;
        RuinsScriptTest::TearDown();
    }
};

// --- the travels -----------------------------------------------------------------------------

TEST_F(RuinsMastersTest, TravelZonesGoWhereTheirNumbersSayAndGiveTheGearBackOffMapTwo)
{
    // A heading in the zone's name is in degrees and becomes parts of a 4096 turn: 180 gives 2048.
    // An unreadable map number cancels the travel, but an unreadable entry only ends the parse, so
    // entry and heading both become 0.
    const struct {
        int map;
        const char* zone;
        u32 mode;
        std::vector<std::array<int, 4>> travels;   // region, map, entry, heading of 4096
        bool gearBack;
    } kCases[] = {
        { 3, "W_8_2_3_180", mode_PLAY, { { 8, 2, 3, 2048 } }, true },
        { 2, "W_8_3_1_0", mode_PLAY, { { 8, 3, 1, 0 } }, false },   // map 2 gives nothing back
        { 3, "W_8_2_3_180", mode_PLAY | mode_FADEOUT, {}, false },
        { 7, "W_8_9_1", mode_PLAY, { { 8, 9, 1, 0 } }, true },   // the heading missing reads 0
        { 4, "W_8_", mode_PLAY, {}, false },                     // no map, no travel
        { 4, "W_8_0_1_90", mode_PLAY, {}, false },
        { 4, "W_8_33_1_90", mode_PLAY, {}, false },
        { 4, "W_8_99999999999_1_90", mode_PLAY, {}, false },                  // a digit run too long for a number
        { 5, "W_8_4_99999999999_90", mode_PLAY, { { 8, 4, 0, 0 } }, true },   // the parse stops there
        { 6, "W_8_2_3_180", mode_PLAY, {}, false },                           // no travel zones on map 6
        { 3, "W_9_2_3_180", mode_PLAY, {}, false },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.zone);
        SCOPED_TRACE(c.map);
        // The axe is added and then taken by the trial, so a count of 1 after the walk-in can only
        // mean that the gear was given back.
        inv_Reset();
        inv_AddItem("WP_AXE", 1);
        rui_StripTrialGear(2);   // the tool trial takes the axe
        ASSERT_EQ(inv_GetCount("WP_AXE"), 0);
        gRuinsMapChanges.clear();
        gWeather.flash = 0;
        gGameMode = c.mode;
        gMapNumber = c.map;
        rui_HandleWalkIn(c.zone);
        EXPECT_EQ(gRuinsMapChanges, c.travels);
        EXPECT_EQ(inv_GetCount("WP_AXE"), c.gearBack ? 1 : 0);
        EXPECT_EQ(gWeather.flash != 0, !c.travels.empty()) << "the flash comes with the travel";
        // Empties the store of taken gear in cases where the walk-in did not, so that no axe is
        // carried over; the next case resets the inventory anyway.
        rui_GiveBackTrialGear();
        gGameMode = mode_PLAY;
    }
}

TEST_F(RuinsMastersTest, ATravelOnItsOwnMapPlacesTheHeroAtTheEntryWithTheCameraHalfATurnRound)
{
    // The yaw is the heading turned the other way round: 90 degrees is 1024, and 4096 - 1024 gives
    // 3072. The camera lies a further 2048 back: -1024 - 2048 is -3072, while for 180 degrees
    // -2048 - 2048 is a whole turn and leaves 0.
    const struct {
        const char* zone;
        int entry;
        u16 yaw;
        i32 camera;
    } kCases[] = { { "W_8_2_3_180", 3, 2048, 0 }, { "W_8_2_1_90", 1, 3072, -3072 } };
    // Both zone names lead to map 2, so being there already makes the travel a move within the
    // map.
    gMapNumber = 2;
    // Entries apart, so the hero is seen to land on the one the name gives.
    const EntryPoint kept[2] = { gEntryPoints[1], gEntryPoints[3] };
    gEntryPoints[1].x = 12288, gEntryPoints[3].x = 18432;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.zone);
        // A value that neither case expects, so a camera left untouched would show.
        gHeroCameraHeading = 999;
        gHeroObject->pos[0] = gHeroObject->pos[2] = 4096;
        inv_AddItem("WP_AXE", 1);
        rui_StripTrialGear(2);
        rui_HandleWalkIn(c.zone);
        EXPECT_TRUE(gRuinsMapChanges.empty());
        EXPECT_EQ(gHeroObject->pos[0], gEntryPoints[c.entry].x);
        EXPECT_EQ(gHeroObject->yaw, c.yaw);
        EXPECT_EQ(gHeroCameraHeading, c.camera) << "heading - 180, within one turn";
        EXPECT_EQ(inv_GetCount("WP_AXE"), 0) << "the inventory untouched on map 2";
        rui_GiveBackTrialGear();
    }
    // The entry points are shared globals, so the two moved ones are put back whole.
    gEntryPoints[1] = kept[0], gEntryPoints[3] = kept[1];
}

TEST_F(RuinsMastersTest, TheParsedTravelReadsMapEntryAndHeading)
{
    // Filled as map, entry and heading, with the heading still in degrees.
    int t[3];
    EXPECT_TRUE(rui_ParseTravel("W_8_11_4_270", t));
    EXPECT_EQ((std::array<int, 3>{ t[0], t[1], t[2] }), (std::array<int, 3>{ 11, 4, 270 }));
    // Empty fields after the map read 0, and 32 is still taken as a map; the walk-in cases above
    // turn 33 away.
    EXPECT_TRUE(rui_ParseTravel("W_8_32__", t));
    EXPECT_EQ((std::array<int, 3>{ t[0], t[1], t[2] }), (std::array<int, 3>{ 32, 0, 0 }));
    EXPECT_FALSE(rui_ParseTravel("W_8__3_180", t)) << "an empty map number";
    EXPECT_FALSE(rui_ParseTravel("WD_8_2_3_180", t));
}

// --- the other walk-in zones -----------------------------------------------------------------

TEST_F(RuinsMastersTest, TheDefenceTrialEndsAtItsZoneBesideTheMasterWhenHeIsThere)
{
    gMapNumber = 7;
    rui_HandleWalkIn("WD_ASDEF");
    // The trial counts as passed even with no master on the map; only the teleport depends on him.
    EXPECT_TRUE(gRuinsState.story & rsb_DEFENCE_TRIAL);
    EXPECT_TRUE(gRuinsTeleports.empty()) << "no master, no teleport";
    const GameObject* master = Named("CHEFMECHANIC1", 12288, 8192);
    rui_HandleWalkIn("WD_ASDEF");
    // The hero lands 3072 to the master's lower x side, here 12288 - 3072 = 9216, at the height of
    // the ground on that spot and not at the master's own height.
    const i32 at[3] = { master->pos[0] - 3072, 0, master->pos[2] };
    EXPECT_EQ(gRuinsTeleports, (std::vector<std::array<i32, 3>>{ { at[0], obj_GetGroundHeight(at), at[2] } }));
}

TEST_F(RuinsMastersTest, TheIsleTheOldOneAndTheBarriersByTheirMaps)
{
    gMapNumber = 6;
    rui_HandleWalkIn("WD_ISLE");
    EXPECT_EQ(tst_Quests(), std::vector<std::string>{ "WAYTOISLE+" });
    EXPECT_EQ(stats.bonusExperience, 15000);

    // Clears what the isle added, so the next list shows only what the Old One's zone changes: the
    // search for Talis gives way to helping her.
    quest_Clear();
    quest_Add("QUESTLOG_FINDTALIS");
    gMapNumber = 11;
    rui_HandleWalkIn("WD_OLDONE");
    EXPECT_EQ(tst_Quests(), std::vector<std::string>{ "HELPTALIS" });

    GameObject* barrier = Named("BARRIERE2", 0, 0);
    gMapNumber = 2;
    rui_HandleWalkIn("W_BARRIERE2");
    // The same zone name is tried on the wrong map first, while the request is still 0, so a
    // wrongly accepted walk-in would show.
    EXPECT_EQ(rui_Barrier(barrier)->request, 0) << "map 1's zone only";
    gMapNumber = 1;
    rui_HandleWalkIn("W_BARRIERE2");
    EXPECT_EQ(rui_Barrier(barrier)->request, 1);
}

TEST_F(RuinsMastersTest, TheBoulderRunBreaksTheFloorWakesTheBoulderAndAsksToSave)
{
    gMapNumber = 2;
    rui_HandleWalkIn("W_BOULDERDASH");
    EXPECT_TRUE(cnyt_Done("W_BOULDERDASH"));
    // The walk-in only books the first stage of the run; nothing has broken yet.
    ASSERT_NE(tst_Booked(rui_RunBoulderRun, 1), nullptr);
    tim_Update();
    // Stops as soon as the second stage is booked, because the collapse clock is back at 0 by the
    // end of the run and could not be seen after playing it out. The limit keeps a script that
    // never gets there from hanging the test.
    for (int f = 0; f < 2000 && !tst_Booked(rui_RunBoulderRun, 2); f++) tim_Update();
    EXPECT_EQ(gRuinsCollapseClock, 1) << "the floor begins to break";
    EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "SAVE_HINT" });
    EXPECT_EQ(gBoulderWakeRequest, 1);
    EXPECT_EQ(gRuinsCollapseClock, 0);
    EXPECT_EQ(gRuinsState.boulderRunDone, 1);
}

TEST_F(RuinsMastersTest, TheBeatenBoulderSendsTheHeroOutOnce)
{
    rui_FinishBoulderFight();
    EXPECT_TRUE(gRuinsState.story & rsb_BOULDER_BEATEN);
    EXPECT_EQ(stats.experienceTimer, 1);
    // The story bit and the experience timer are set at once, but the teleport comes from the
    // script and needs it played out.
    tst_PlayOut();
    EXPECT_EQ(gRuinsTeleports, (std::vector<std::array<i32, 3>>{ { 27648, 0, 146432 } }));
    // With the story bit already set, a second call must not send him out again, so the recorded
    // teleports stay at one.
    rui_FinishBoulderFight();
    tst_PlayOut();
    EXPECT_EQ(gRuinsTeleports.size(), 1u) << "beaten once";
}

// --- the talks -------------------------------------------------------------------------------

TEST_F(RuinsMastersTest, TheMastersTalkByTheirStateAndTheirTrial)
{
    // Each row gives the map, the master, the story bits already earned and the talk state before
    // and after. State 0 gets the introduction and goes to 1, state 1 repeats a short line until
    // the trial's bit is set, then the closing speech leads to 2, where another short line stays.
    const struct {
        int map;
        const char* name;
        u32 passed;
        // A pointer to the member, so one loop can set and check whichever master's counter the
        // row is about.
        u8 RuinsState::*state;
        u8 before;
        std::vector<std::string> said;
        u8 after;
    } kCases[] = {
        { 7, "CHEFMECHANIC1", 0, &RuinsState::defenceMasterTalk, 0, { "!ASDEF1_MASTER1TALK" }, 1 },
        { 7, "CHEFMECHANIC1", 0, &RuinsState::defenceMasterTalk, 1, { "ASDEF1_SHORT1TALK" }, 1 },
        { 7, "CHEFMECHANIC1", rsb_DEFENCE_TRIAL, &RuinsState::defenceMasterTalk, 1, { "ASDEF2_MASTER1TALK" }, 2 },
        { 7, "CHEFMECHANIC1", rsb_DEFENCE_TRIAL, &RuinsState::defenceMasterTalk, 2, { "ASDEF2_SHORT2TALK" }, 2 },
        { 5, "CHEFTOOLS1", 0, &RuinsState::toolMasterTalk, 0, { "!ASMYST1_MASTER1TALK" }, 1 },
        { 5, "CHEFTOOLS1", rsb_TOOL_TRIAL, &RuinsState::toolMasterTalk, 1, { "ASMYST2_MASTER1TALK" }, 2 },
        { 5, "CHEFTOOLS1", rsb_TOOL_TRIAL, &RuinsState::toolMasterTalk, 2, { "ASMYST2_SHORT2TALK" }, 2 },
        // The torches solved before the first talk: the introduction, then the closing speech.
        { 3,
          "CHEFMAGIC1",
          rsb_MAGIC_TRIAL,
          &RuinsState::magicMasterTalk,
          0,
          { "!ASMAGIC1_MASTER1TALK", "ASMAGIC2_MASTER1TALK" },
          2 },
        { 3, "CHEFMAGIC1", 0, &RuinsState::magicMasterTalk, 1, { "ASMAGIC1_SHORT1TALK" }, 1 },
        { 4, "CHEFMAGIC1", 0, &RuinsState::magicMasterTalk, 0, {}, 0 },   // not his map
        { 4, "CHEFWEAPON", rsb_WEAPON_TRIAL, &RuinsState::weaponMasterTalk, 1, { "ASWEAPON2_MASTER1TALK" }, 2 },
        { 4, "CHEFWEAPON", rsb_WEAPON_TRIAL, &RuinsState::weaponMasterTalk, 2, { "ASWEAPON2_SHORT2TALK" }, 2 },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.before));
        rui_ResetState();
        gRuinsState.story = c.passed;
        gRuinsState.*c.state = c.before;
        gMapNumber = c.map;
        rui_HandleTalk(c.name);
        EXPECT_EQ(tst_QueuedKeys(), c.said);
        EXPECT_EQ(gRuinsState.*c.state, c.after);
        // Drops the queued lines, which are never played here, so they do not show up in the next
        // row's list.
        scr_Init();
    }
}

TEST_F(RuinsMastersTest, TheMagicMastersFirstWordsOpenTheWayOutOfHisTrial)
{
    gMapNumber = 3;
    rui_EnterMap();
    // A zone marked as done no longer answers, so marking the exit on entering the map is what
    // shuts it; the first talk takes the mark away.
    ASSERT_TRUE(cnyt_Done("W_8_2_3_180")) << "shut until he has spoken";
    rui_HandleTalk("CHEFMAGIC1");
    EXPECT_FALSE(cnyt_Done("W_8_2_3_180"));
    rui_EnterMap();
    EXPECT_FALSE(cnyt_Done("W_8_2_3_180")) << "open on every later visit";
}

TEST_F(RuinsMastersTest, TheWeaponMasterStartsHisTrialAtEveryTalkUntilItIsPassed)
{
    gMapNumber = 4;
    // The second pass starts with his talk state at 1, where the other masters would give a short
    // line. He has to queue the same opening line with the trial's routine again.
    for (int talk = 0; talk < 2; talk++) {
        rui_HandleTalk("CHEFWEAPON");
        ASSERT_EQ(gConversationQueue.count, 1);
        EXPECT_STREQ(gConversationQueue.entries[gConversationQueue.read].key, "!ASWEAPON1_MASTER1TALK");
        EXPECT_EQ(gConversationQueue.entries[gConversationQueue.read].routine, rui_RunWeaponTrial);
        EXPECT_EQ(gRuinsState.weaponMasterTalk, 1);
        // Runs the trial's script and empties the queue, which is why the next pass can expect
        // exactly one entry.
        tst_PlayOut();
        EXPECT_EQ(gRuinsTeleports.size(), size_t(talk + 1)) << "into the arena again";
    }
}

TEST_F(RuinsMastersTest, TheKeeperOpensTheClockQuestAndSendsTheHeroAwayOnceTheSealsAreIn)
{
    gMapNumber = 2;
    rui_HandleTalk("ANONYMOUS");
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "!ASTEMPLE_CHEF1TALK" });
    EXPECT_TRUE(gRuinsState.story & rsb_CLOCK_QUEST);
    EXPECT_EQ(tst_Quests(), (std::vector<std::string>{ "REPAIRCLOCK", "FINDCLOCK+" }));
    EXPECT_EQ(gRuinsState.clockTalk, 1);
    scr_Init();
    rui_HandleTalk("ANONYMOUS");
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "ASTEMPLE_SHORT1TALK" });
    EXPECT_TRUE(gRuinsTeleports.empty());

    // All four seals placed before he was ever spoken to: both lines, and away.
    scr_Init();
    quest_Clear();
    rui_ResetState();
    // Four neighbouring bits, 21 to 24, one for each seal. It has to follow the reset, which would
    // clear them.
    gRuinsState.story = 0x1E00000;
    rui_HandleTalk("ANONYMOUS");
    EXPECT_EQ(tst_PlayOut(), (std::vector<std::string>{ "!ASTEMPLE_CHEF1TALK", "!ASTEMPLE_CHEFLASTTALK" }));
    EXPECT_EQ(tst_Quests(), std::vector<std::string>{ "FINDCLOCK+" });
    EXPECT_FALSE(gRuinsState.story & rsb_CLOCK_QUEST) << "the quest was never opened";
    // The seals were in before the first talk, so the quest to repair the clock is skipped and
    // both speeches end in the teleport.
    EXPECT_EQ(gRuinsTeleports, (std::vector<std::array<i32, 3>>{ { 27648, 0, 111616 } }));
    EXPECT_EQ(stats.experienceTimer, 2400);
    // Having spoken once, he leaves out the introduction and goes straight to the last line.
    gRuinsState.clockTalk = 1;
    rui_HandleTalk("ANONYMOUS");
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "!ASTEMPLE_CHEFLASTTALK" });
}

// --- the NPC table and behaviours ------------------------------------------------------------

TEST_F(RuinsMastersTest, TheNpcTableHoldsNineRowsAndTheMastersShareOneList)
{
    const NpcType* t = rui_GetNpcTable();
    const struct {
        const char* key;
        const char* model;
        void (*behaviour)(GameObject*);
        u16 speed;
        u8 a, b;
    } kRows[] = {
        { "TALIS_F", "TALIS_RUINS", rui_UpdateTalis, 48, 0, 0 },
        { "R_OLDONE_NPC", "OLDONE_ENDFIGHT", nullptr, 84, 0x20, 0 },
        { "R_OLDONE", "OLDONE", rui_UpdateOldOneNpc, 84, 0x90, 0 },
        { "RN_APE", "APE", nullptr, 80, 0, 0x8 },
        { "R_CHEFWEAPON", "WEAPONCHEF", rui_UpdateMaster, 48, 0x93, 0 },
        { "R_CHEFMAGIC", "MAGICCHEF", rui_UpdateMaster, 48, 0x93, 0 },
        { "R_CHEFMECHANIC", "MECHANICCHEF", rui_UpdateMaster, 48, 0x93, 0 },
        { "R_CHEFTOOLS", "TOOLCHEF", rui_UpdateMaster, 48, 0x93, 0 },
        { "R_ANONYMOUS", "ANONYMOUS", rui_UpdateMaster, 48, 0x93, 0 },
    };
    // Rows are compared by index, so their order in the table is part of what is checked.
    for (size_t i = 0; i < std::size(kRows); i++) {
        SCOPED_TRACE(kRows[i].key);
        ASSERT_NE(t[i].key, nullptr);
        EXPECT_STREQ(t[i].key, kRows[i].key);
        EXPECT_STREQ(t[i].model, kRows[i].model);
        EXPECT_EQ(t[i].behaviour, kRows[i].behaviour);
        EXPECT_EQ(t[i].walkSpeed, kRows[i].speed);
        EXPECT_EQ(t[i].flagsA, kRows[i].a);
        EXPECT_EQ(t[i].flagsB, kRows[i].b);
        for (int k = 4; k < 10; k++) EXPECT_EQ(t[i].animNames[k], nullptr);
        if (i >= 4) {
            // Compares addresses and not names: the five masters' rows must point at one and the
            // same list.
            EXPECT_EQ(t[i].animNames, t[4].animNames);
        }
    }
    // The row after the ninth has a null key, which ends the table.
    EXPECT_EQ(t[std::size(kRows)].key, nullptr);
    EXPECT_STREQ(t[0].animNames[3], "BOUND");
    // A null name may stand between used ones, so code reading the list cannot stop at the first
    // null.
    EXPECT_EQ(t[0].animNames[1], nullptr);
    EXPECT_STREQ(t[4].animNames[3], "STAND");
}

// Makes an NPC at ground coordinates x and z with height 0. A function that returns a value cannot
// use ASSERT, so a failure is only noted here and the caller must still check for null.
GameObject* Npc(const char* key, i32 x, i32 z)
{
    const i32 at[3] = { x, 0, z };
    GameObject* npc = npc_Create(key, at, nullptr);
    EXPECT_NE(npc, nullptr) << key;
    return npc;
}

TEST_F(RuinsMastersTest, MastersHoverAndBobInStepAndSmokeEveryOtherFrame)
{
    GameObject* a = Npc("R_CHEFMAGIC", 6144, 6144);
    GameObject* b = Npc("R_ANONYMOUS", 10240, 12288);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->behave, rui_UpdateMaster);
    EXPECT_FALSE(a->flagsA & ofa_GRAVITY) << "flags A 0x80";
    std::vector<i16> timers;
    // The bob follows the world clock and not the frames, so 1024 comes twice: the height must
    // repeat while the smoke timer still moves on.
    for (u32 clock : { 0u, 1024u, 1024u, 3072u }) {
        gWorldClock = clock;
        a->behave(a);
        b->behave(b);
        const i32 bob = ang_Sin(i32(clock)) / 16;
        EXPECT_EQ(a->pos[1], obj_GetGroundHeight(a->pos) + 1024 + bob) << clock;
        // Measured from each one's own ground, since the two stand at different places.
        EXPECT_EQ(b->pos[1] - obj_GetGroundHeight(b->pos), a->pos[1] - obj_GetGroundHeight(a->pos)) << "in step";
        EXPECT_TRUE(a->flagsA & 0x4000000);
        EXPECT_LE(a->colour[1], 20);
        timers.push_back(rui_NpcExtra(a)->smokeTimer);
    }
    // The timer loses 32 a frame. The first frame takes it below 0, which gives a puff and leaves
    // 32; the second leaves 0, which is not below 0, so the next puff waits for the third.
    EXPECT_EQ(timers, (std::vector<i16>{ 32, 0, 32, 0 })) << "a puff when the timer drops below 0";
    // Two masters over four frames, one glow each.
    ASSERT_EQ(gGlowsAt.size(), 8u);
    // The first glow is the first master's at clock 0, where the bob is 0: 1024 - 204 puts it 820
    // above the ground.
    EXPECT_EQ(gGlowsAt[0], (std::array<i32, 3>{ a->pos[0], obj_GetGroundHeight(a->pos) + 1024 - 204, a->pos[2] }));
    gWorldClock = 0;
}

TEST_F(RuinsMastersTest, TalisMakesHerCylinderOnceAndLosesItOnceAsTheFireDies)
{
    GameObject* talis = Npc("TALIS_F", 8192, 8192);
    ASSERT_NE(talis, nullptr);
    // Counts colliders by owner over the whole table, so a second one made by mistake would be
    // found as well.
    const auto boxes = [&] {
        int n = 0;
        for (const BoxCollider& b : gBoxColliders) n += b.owner == talis;
        return n;
    };
    // Three frames, because a cylinder made on every update would look right after one.
    for (int f = 0; f < 3; f++) talis->behave(talis);
    EXPECT_EQ(boxes(), 1) << "made once";
    const BoxCollider* box = nullptr;
    for (const BoxCollider& b : gBoxColliders) {
        if (b.owner == talis) box = &b;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->radius, 4096);
    EXPECT_EQ(box->max[1], 10240);
    EXPECT_EQ(rui_NpcExtra(talis)->fireTimer, 4096);
    EXPECT_TRUE(talis->flagsA & ofa_SOUND) << "the coals sound";

    talis->area.npc.mode = 1;   // being freed
    int frames = 0;
    while (talis->area.npc.mode == 1 && frames < 1000) talis->behave(talis), frames++;
    // The fire loses 30 a frame: 136 frames take 4080 of the 4096, and the 137th uses up the last
    // 16.
    EXPECT_EQ(frames, 4096 / 30 + 1);
    EXPECT_EQ(talis->area.npc.mode, 2);
    EXPECT_EQ(boxes(), 0);
    EXPECT_EQ(rui_NpcExtra(talis)->fireStage, 2);
    EXPECT_FALSE(talis->flagsA & ofa_SOUND);
    // Further frames in mode 2 must not light the fire or make the cylinder again.
    for (int f = 0; f < 3; f++) talis->behave(talis);
    EXPECT_EQ(boxes(), 0) << "the fire stays out";
    EXPECT_EQ(rui_NpcExtra(talis)->fireTimer, 0);
}

TEST_F(RuinsMastersTest, TheOldOneWithoutPathNodesWaitsInModeTwoAndOnlyTurns)
{
    GameObject* old = Npc("R_OLDONE", 8192, 8192);
    ASSERT_NE(old, nullptr);
    const i32 target[3] = { old->area.npc.walkTarget[0], old->area.npc.walkTarget[1], old->area.npc.walkTarget[2] };
    // 12288 away along x, outside the 10240 at which he reacts; the later move to 8192 away brings
    // the hero inside it.
    gHeroObject->pos[0] = 8192 + 12288, gHeroObject->pos[2] = 8192;   // beyond 10240
    old->yaw = 0;
    for (int f = 0; f < 3; f++) old->behave(old);
    EXPECT_EQ(old->area.npc.mode, 2);
    // The walk target must still be the one he was created with, as there is no node to take a new
    // one from.
    EXPECT_EQ(old->area.npc.walkTarget[0], target[0]);
    EXPECT_EQ(old->area.npc.walkTarget[2], target[2]);
    EXPECT_NE(old->yaw, 0) << "he turns to the hero";
    gHeroObject->pos[0] = 8192 + 8192;
    old->behave(old);
    EXPECT_EQ(old->area.npc.mode, 5) << "the hero within 10240";
}

TEST_F(RuinsMastersTest, TheOldOneTakesTheBackwardNodeWalksToItAndSinksAway)
{
    Waypoint nodes[2] = {};
    // Node coordinates are in steps of 64 world units, so 8192 is stored as 128 and the node lies
    // right under the Old One.
    nodes[0].x = 8192 / 64, nodes[0].z = 8192 / 64;
    nodes[1].x = 12288 / 64, nodes[1].z = 4096 / 64;
    // 0xFFFF marks a link that leads nowhere, so zeroed links would wrongly point at node 0.
    for (Waypoint& n : nodes)
        for (u16& next : n.next) next = 0xFFFF;
    // The only link there is: the second slot of the first node, leading to the second node.
    nodes[0].next[1] = 1;
    Waypoint* savedNodes = gWaypoints;
    gWaypoints = nodes;
    gWaypointCount = 2;
    GameObject* old = Npc("R_OLDONE", 8192, 8192);
    ASSERT_NE(old, nullptr);
    // Far beyond 10240 on both axes, so the hero's nearness cannot put him into mode 5.
    gHeroObject->pos[0] = 30000, gHeroObject->pos[2] = 30000;
    old->behave(old);
    EXPECT_EQ(old->area.npc.mode, 2);
    EXPECT_EQ(old->area.npc.pathNode, &nodes[1]);
    // The node's 192 and 64 are scaled back by 64 to 12288 and 4096.
    EXPECT_EQ(old->area.npc.walkTarget[0], 12288);
    EXPECT_EQ(old->area.npc.walkTarget[2], 4096);
    // The modes between are skipped by setting this one by hand; one update must start the walk at
    // speed 160, not at the 84 of his table row.
    old->area.npc.mode = 3;
    old->behave(old);
    EXPECT_EQ(old->area.npc.mode, 4) << "walking";
    EXPECT_EQ(old->area.npc.walkSpeed, 160);
    old->area.npc.mode = 6;
    old->pos[1] = 0;
    int frames = 0;
    while (old->area.npc.mode == 6 && frames < 100) old->behave(old), frames++;
    EXPECT_EQ(old->area.npc.mode, 7);
    // From 0, 17 frames reach -6800, and the 18th reaches -7200, the first value below -7168,
    // where he is hidden and goes to mode 7.
    EXPECT_EQ(frames, 18) << "400 a frame below -7168";
    EXPECT_TRUE(old->flagsA & ofa_HIDDEN);
    // The nodes are local to this test, so the global pointer must not keep pointing at them after
    // it returns.
    gWaypoints = savedNodes;
    gWaypointCount = 0;
}

}   // namespace
