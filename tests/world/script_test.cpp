// The script library: the conversation queue with a fake text box, quick messages, the tutorial,
// travel, showing and hiding by name, the show-object cut-scenes, the bomb tick and the test region.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hero/hero.h"
#include "regions/common/region.h"
#include "render/light.h"
#include "script_fakes.h"
#include "shell/app.h"
#include "shell/datafile.h"
#include "ui/textbox.h"
#include "shell/frame.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"

namespace {

using Lines = std::vector<std::string>;

// Runs the script library one frame at a time against the recording fakes and compares the lines
// they logged. ScriptTest::Frame does the script tick and then the delayed calls; Close plays the
// player by writing an answer into gConversationResult and giving a box back. End routines and
// delayed routines report through gSteps, so a test sees how often they were called and with what
// answer. The derived fixtures add a hero for travel and a level's placements for the cut-scenes.
std::vector<int> gSteps;
void Step(int arg) { gSteps.push_back(arg); }

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakes::Install();
        obj_ResetAll();
        scr_Init();
        tim_Init();
        gTutorialKey = nullptr;
        gSteps.clear();
        gPauseWord = 0;
        gGameMode = mode_PLAY;
        // A frame step of 4096 is a thirtieth of a second, or 16 of the timers' ticks of 1/480 s;
        // the frame counts expected in the tests rest on it.
        gFrameStep = 4096;
        gAltVoices = 0;
        gRegionNumber = 1;
        gMapNumber = 1;
    }
    void TearDown() override
    {
        scr_Init();
        tim_Init();
        obj_ResetAll();
        gTutorialKey = nullptr;
        fakes::Restore();
    }

    // One play frame of the script tick and the delayed calls; the lines it logged.
    static Lines Frame()
    {
        // The script tick goes before the timers, so a call that the script arms in this frame
        // already has this frame's time taken off.
        scr_Update();
        tim_Update();
        return fakes::Take();
    }
    // The player closes the open box on answer n.
    static void Close(int answer)
    {
        gConversationResult = u8(answer);
        fakes::gFreeBoxes++;
    }
    static GameObject* Named(const char* name, u32 typeMask = 0)
    {
        GameObject* o = obj_Create(okd_LOGIC);
        EXPECT_NE(o, nullptr);
        o->name = name;
        o->typeMask = typeMask;
        return o;
    }
};

// --- the conversation queue ---------------------------------------------------------------

TEST_F(ScriptTest, ConversationOpensThenSpeaksAFrameLater)
{
    scr_QueueConversation("K_ONE", nullptr, 0);
    EXPECT_EQ(Frame(), (Lines{ "open CONVERSATION K_ONE" }));
    EXPECT_EQ(Frame(), (Lines{ "speech K_ONE" }));
    EXPECT_EQ(Frame(), Lines{});   // still open, voice played once
    Close(0);
    EXPECT_EQ(Frame(), (Lines{ "stop" }));
    EXPECT_EQ(gConversationQueue.count, 0);
}

struct AnswerCase {
    int arg;
    int answer;
    std::vector<int> calls;
};

const AnswerCase kAnswerCases[] = {
    { -5, 0, { 5 } },                  // yes to a question: the argument made positive
    { -5, 1, { -5 } },                 // no: the negative argument
    { 3, 0, { 3 } },   { 3, 1, {} },   // an ordinary conversation closed on another answer calls nothing
    { 0, 0, { 0 } },
};

class ScriptAnswers : public ScriptTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ScriptAnswers, EndRoutineGetsTheAnswer)
{
    const AnswerCase& c = GetParam();
    scr_QueueConversation("K_ASK", Step, c.arg);
    Frame();
    Frame();
    Close(c.answer);
    Frame();
    EXPECT_EQ(gSteps, c.calls);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptAnswers, ::testing::ValuesIn(kAnswerCases));

TEST_F(ScriptTest, FollowUpOpensOnTheSameResultAndCallsTheRoutineAgain)
{
    scr_QueueConversation("K_ASK", Step, -5);
    Frame();
    Frame();
    fakes::gFollowUp = "K_YES_MORE";
    Close(0);
    EXPECT_EQ(Frame(), (Lines{ "stop", "followup K_YES_MORE" }));
    // The follow-up opens in the same frame that stops the first voice, and the result byte goes
    // back to 255 so that the first answer is not read a second time.
    EXPECT_EQ(gConversationResult, 255);
    EXPECT_EQ(gSteps, (std::vector<int>{ 5 }));
    EXPECT_EQ(Frame(), (Lines{ "speech K_YES_MORE" }));
    Close(0);
    Frame();
    EXPECT_EQ(gSteps, (std::vector<int>{ 5, 5 }));   // the argument was stored made positive
}

TEST_F(ScriptTest, ANoStaysANoWhenItsFollowUpCloses)
{
    scr_QueueConversation("K_ASK", Step, -5);
    Frame();
    Frame();
    fakes::gFollowUp = "K_NO_MORE";
    Close(1);
    // The first frame hands the no to Step as -5 and opens the follow-up; the second plays its
    // voice. The follow-up then closes on 0, which would be a yes to a question, but it asked
    // nothing, so the stored -5 is handed on again.
    Frame();
    Frame();
    Close(0);
    Frame();
    EXPECT_EQ(gSteps, (std::vector<int>{ -5, -5 }));
    // The next question starts afresh: its yes is a yes.
    scr_QueueConversation("K_ASK", Step, -7);
    Frame();
    Frame();
    Close(0);
    Frame();
    EXPECT_EQ(gSteps, (std::vector<int>{ -5, -5, 7 }));
}

// A chain of questions: after a no, a follow-up that asks again is answered afresh.
TEST_F(ScriptTest, AFollowUpThatAsksAgainTakesItsOwnAnswer)
{
    scr_QueueConversation("K_ASK", Step, -1);
    Frame();
    Frame();
    fakes::gFollowUp = "K_ASK_MORE";
    Close(1);
    Frame();
    // The fake box does not know that its text asks something, so the test marks it by hand once
    // it is open and before it closes. The mark lets the 0 below count as a yes and gives 1;
    // without it the earlier no would stand, as in ANoStaysANoWhenItsFollowUpCloses, and give -1.
    fakes::Box(1)->flags = tbf_HASCHOICE;
    Frame();
    fakes::gFollowUp = "K_ASK_LAST";
    Close(0);
    Frame();
    fakes::Box(1)->flags = tbf_HASCHOICE;
    Frame();
    Close(0);
    Frame();
    EXPECT_EQ(gSteps, (std::vector<int>{ -1, 1, 1 }));
}

void ClearAndStep(int arg)
{
    gSteps.push_back(arg);
    // Clearing from inside the running routine is the case under test: the routine gets its 4
    // once, and the close of the follow-up finds nothing to call.
    scr_ClearConversationCallback();
}

TEST_F(ScriptTest, ClearedCallbackIsNotCalledByTheFollowUp)
{
    scr_QueueConversation("K_ASK", ClearAndStep, 4);
    Frame();
    fakes::gFollowUp = "K_MORE";
    Close(0);
    Frame();
    Close(0);
    Frame();
    EXPECT_EQ(gSteps, (std::vector<int>{ 4 }));
}

void QueueNext(int arg)
{
    gSteps.push_back(arg);
    // The ring has to take a new entry while the end routine of the closing conversation is still
    // running.
    scr_QueueConversation("K_NEXT", nullptr, 0);
}

TEST_F(ScriptTest, EndRoutineQueuesTheNextConversationWhichOpensAtOnce)
{
    scr_QueueConversation("K_FIRST", QueueNext, 1);
    Frame();
    Frame();
    Close(0);
    EXPECT_EQ(Frame(), (Lines{ "stop", "open CONVERSATION K_NEXT" }));
    EXPECT_EQ(Frame(), (Lines{ "speech K_NEXT" }));
}

TEST_F(ScriptTest, NinthConversationIsRefused)
{
    const char* keys[] = { "K0", "K1", "K2", "K3", "K4", "K5", "K6", "K7", "K8" };
    for (const char* k : keys) scr_QueueConversation(k, nullptr, 0);
    EXPECT_EQ(gConversationQueue.count, CONVERSATION_RING);
    for (int i = 0; i < CONVERSATION_RING; i++) {
        Lines lines = Frame();
        ASSERT_FALSE(lines.empty());
        // From the second round on, the same frame first logs "stop" for the conversation just
        // closed, so only the last line is the opening one.
        EXPECT_EQ(lines.back(), std::string("open CONVERSATION ") + keys[i]);
        Frame();
        Close(0);
    }
    Frame();
    EXPECT_EQ(gConversationQueue.count, 0);
    EXPECT_EQ(Frame(), Lines{});   // K8 never came
}

TEST_F(ScriptTest, EntryKeepsItsOwnCopyOfTheKey)
{
    char buffer[48] = "K_FIRST";
    scr_QueueConversation(buffer, nullptr, 0);
    strcpy(buffer, "K_SECOND");
    scr_QueueConversation(buffer, nullptr, 0);
    // Both keys were queued from this buffer; entries that kept the pointer would now both read
    // GARBAGE.
    strcpy(buffer, "GARBAGE");
    EXPECT_EQ(Frame(), (Lines{ "open CONVERSATION K_FIRST" }));
    Frame();
    Close(0);
    EXPECT_EQ(Frame(), (Lines{ "stop", "open CONVERSATION K_SECOND" }));
}

TEST_F(ScriptTest, ConversationWaitsWhileEveryBoxIsInUse)
{
    fakes::gFreeBoxes = 0;
    scr_QueueConversation("K_WAIT", nullptr, 0);
    EXPECT_EQ(Frame(), Lines{});
    // The entry stays in the ring and is tried again in a later frame, once a box is free.
    EXPECT_EQ(gConversationQueue.count, 1);
    fakes::gFreeBoxes = 1;
    EXPECT_EQ(Frame(), (Lines{ "open CONVERSATION K_WAIT" }));
}

TEST_F(ScriptTest, SecondRecordingWhenTheFirstCodeIsOn)
{
    gAltVoices = 1;
    scr_QueueConversation("OLDMAN_1TALK", nullptr, 0);
    scr_QueueConversation("OLDMAN_2TALK", nullptr, 0);
    Frame();
    // gAltVoices puts KZ_ before the speech key of OLDMAN_1TALK, while OLDMAN_2TALK below keeps
    // its plain key: the second recording does not apply to every key.
    EXPECT_EQ(Frame(), (Lines{ "speech KZ_OLDMAN_1TALK" }));
    Close(0);
    Frame();
    EXPECT_EQ(Frame(), (Lines{ "speech OLDMAN_2TALK" }));
}

TEST_F(ScriptTest, LongKeyIsCutToWhatABoxHandsOn)
{
    std::string key(100, 'A');
    scr_QueueConversation(key.c_str(), nullptr, 0);
    Lines opened = Frame();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "open CONVERSATION " + std::string(CONVERSATION_KEY_SIZE - 1, 'A'));
}

TEST_F(ScriptTest, TalkPoseStaysOnBetweenTwoConversationsOfOnePartner)
{
    GameObject* npc = Named("TALIS", otm_TALKER);
    scr_QueueConversation("K1", nullptr, 0);
    scr_QueueConversation("K2", nullptr, 0);
    // The partner is written straight into the ring. Entries 0 and 1 are the two just queued,
    // because SetUp emptied the ring.
    gConversationQueue.entries[0].partner = npc;
    gConversationQueue.entries[1].partner = npc;
    EXPECT_EQ(Frame(), (Lines{ "open CONVERSATION K1", "begin TALIS (null)" }));
    Frame();
    Close(0);
    // Neither "end" nor "begin" appears here, because the next entry has the same partner. The
    // pose ends below, when no conversation follows.
    EXPECT_EQ(Frame(), (Lines{ "stop", "open CONVERSATION K2" }));
    Frame();
    Close(0);
    EXPECT_EQ(Frame(), (Lines{ "stop", "end TALIS", "stop" }));
}

TEST_F(ScriptTest, LineHasNoPartnerNoRoutineAndNoQuickMessage)
{
    // Through scr_QueueConversation the same key becomes a quick message, as kQuickCases shows;
    // scr_QueueLine sends it to the ring instead.
    scr_QueueLine("C_LEER");
    EXPECT_EQ(gConversationQueue.count, 1);
    EXPECT_EQ(gConversationQueue.entries[0].routine, nullptr);
    EXPECT_EQ(gConversationQueue.entries[0].partner, nullptr);
    EXPECT_EQ(Frame(), (Lines{ "open CONVERSATION C_LEER" }));
}

struct QuickCase {
    const char* key;
    Lines shown;
};

// The fake findText answers with the first letter of the key it is asked for, so "quick Q" says
// that the message was looked up under a key beginning with Q and not under the queued key.
// TEXT_HP is swallowed without a message.
const QuickCase kQuickCases[] = {
    { "TEXT_HP", {} },
    { "C_LEER", { "quick Q none" } },
    { "SCHRANK_LEER", { "quick Q none" } },
    { "TEXT_GOLD1", { "quick Q none" } },   // no sprite named COIN is loaded here
};

class ScriptQuick : public ScriptTest, public ::testing::WithParamInterface<QuickCase> {};

TEST_P(ScriptQuick, QuickMessageKeysNeverReachTheRing)
{
    scr_QueueConversation(GetParam().key, Step, 1);
    EXPECT_EQ(fakes::Take(), GetParam().shown);
    EXPECT_EQ(gConversationQueue.count, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptQuick, ::testing::ValuesIn(kQuickCases));

// --- the region's tick --------------------------------------------------------------------

TEST_F(ScriptTest, RegionUpdateRunsLastUnlessPaused)
{
    fakes::InstallRegion();
    scr_Update();
    EXPECT_EQ(fakes::gRegionLog, (Lines{ "update" }));
    gPauseWord = 1;
    scr_Update();
    EXPECT_EQ(fakes::gRegionLog.size(), 1u);
    gRegionNumber = 9;   // outside the table: no region
    gPauseWord = 0;
    scr_Update();
    EXPECT_EQ(fakes::gRegionLog.size(), 1u);
    // TearDown does not touch the region record, so a test that installs it has to take it out
    // itself.
    fakes::RemoveRegion();
}

TEST_F(ScriptTest, RegionStateComesFromItsHandler)
{
    // Both variables start with values other than the expected ones, so the null and the 0 must
    // have been written by the call.
    void* block = &block;
    u32 length = 99;
    gRegionNumber = 2;
    const RegionHandlers saved = gRegionHandlers[1];
    gRegionHandlers[1].GetStateBlock = nullptr;   // a record that hands out no block
    scr_GetRegionState(&block, &length);
    gRegionHandlers[1] = saved;
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(length, 0u);
    fakes::InstallRegion();
    gRegionNumber = 1;
    scr_GetRegionState(&block, &length);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(length, 16u);
    fakes::RemoveRegion();
}

TEST_F(ScriptTest, TestRegionSceneRunsItsStepsAcrossTimersAndConversations)
{
    fakes::InstallRegion();
    // Otherwise the script tick would add "update" lines, and the loop below would reach its four
    // entries too early.
    gRegionHandlers[0].Update = nullptr;
    gRegionHandlers[0].HandleWalkIn("W_SCENE");
    Frame();   // "TR_HELLO" opens
    Close(0);
    Frame();   // step 1 arms step 2 after a second
    int frames = 0;
    while (fakes::gRegionLog.size() < 4 && frames < 100) Frame(), frames++;
    EXPECT_EQ(frames, 30);   // armed in the tick, before the pass: a second later
    // Step 2 ran in the timer pass, after that frame's script tick, so its question opens only one
    // frame later.
    Lines question = Frame();
    EXPECT_EQ(question, (Lines{ "open CONVERSATION TR_ASK" }));
    Close(0);   // yes
    Frame();
    Frame();   // step 3 armed step 4 with no delay
    Frame();
    EXPECT_EQ(fakes::gRegionLog, (Lines{ "walkin W_SCENE", "step 0", "step 1", "step 2", "step 3", "step 4" }));
    fakes::RemoveRegion();
}

// --- the tutorial -------------------------------------------------------------------------

const TutorialStep kHints[] = {
    { "TUTOR_A", 100, 100, 200, 50, 1 },
    { "TUTOR_B", 10, 20, 30, 40, 1 },
    { nullptr, 0, 0, 0, 0, 0 },
};

TEST_F(ScriptTest, TutorialShowsItsStepsAndHoldsConversations)
{
    scr_StartTutorial(kHints);
    EXPECT_EQ(gGameMode & 0x60u, 0x60u);
    EXPECT_STREQ(gTutorialKey, "TUTOR_A");
    EXPECT_EQ(fakes::Take(), (Lines{ "highlight 100,100,200,50" }));
    scr_QueueConversation("K_LATER", nullptr, 0);
    gConversationResult = 255;   // the menu opened its help box on the result byte
    EXPECT_EQ(Frame(), Lines{});
    gConversationResult = 0;   // closed
    EXPECT_EQ(Frame(), (Lines{ "unhighlight", "highlight 10,20,30,40" }));
    // A 0 left here would read as closed again and skip TUTOR_B in the next frame. The 1 is
    // neither open (255) nor closed (0) and holds until the menu opens the next help box.
    EXPECT_EQ(gConversationResult, 1);
    EXPECT_STREQ(gTutorialKey, "TUTOR_B");
    gConversationResult = 255;
    Frame();
    gPauseWord = 2;
    gConversationResult = 0;
    EXPECT_EQ(Frame(), (Lines{ "unhighlight" }));
    EXPECT_EQ(gTutorialKey, nullptr);
    EXPECT_EQ(gGameMode & 0x60u, 0u);
    EXPECT_EQ(gPauseWord, 0u);
    EXPECT_EQ(Frame(), (Lines{ "open CONVERSATION K_LATER" }));
}

TEST_F(ScriptTest, NullTutorialOnlyClearsTheKey)
{
    gTutorialKey = "TUTOR_A";
    scr_StartTutorial(nullptr);
    EXPECT_EQ(gTutorialKey, nullptr);
    EXPECT_EQ(gGameMode, mode_PLAY);
    EXPECT_EQ(fakes::Take(), Lines{});
}

// --- travel -------------------------------------------------------------------------------

class ScriptTravel : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        hero = {};
        hero.yaw = 123;
        gHeroObject = &hero;
        gEntryPoints[3] = { 1000, 2000, 3000, LEV_NO_HEADING };
        gHeroCameraHeading = 77;
        gHeroCameraTurn = 9;
    }
    void TearDown() override
    {
        gHeroObject = nullptr;
        ScriptTest::TearDown();
    }
    GameObject hero;
};

TEST_F(ScriptTravel, SameMapMovesTheHeroAndTurnsHim)
{
    scr_TravelTo(1, 1, 3, 90, 180);
    // 90 degrees are 1024 of the 4096 units in a full turn, and the yaw runs the other way: 4096 -
    // 1024 = 3072. The camera's 180 degrees become -2048, also turned round but not brought back
    // into 0..4095.
    EXPECT_EQ(hero.yaw, 3072);
    EXPECT_EQ(hero.pos[0], 1000);
    EXPECT_EQ(hero.pos[1], 2000);
    EXPECT_EQ(hero.pos[2], 3000);
    EXPECT_EQ(gHeroCameraHeading, -2048);
    EXPECT_EQ(gHeroCameraTurn, 0);
    EXPECT_EQ(fakes::Take(), Lines{});
}

TEST_F(ScriptTravel, NegativeHeadingsKeepTheirValues)
{
    // A negative heading means that the old one is kept. Entry point 3 holds LEV_NO_HEADING, so it
    // supplies none either, and the yaw stays 123.
    scr_TravelTo(1, 1, 3, -1, -1);
    EXPECT_EQ(hero.yaw, 123);
    EXPECT_EQ(hero.pos[0], 1000);
    EXPECT_EQ(gHeroCameraHeading, 77);
    EXPECT_EQ(gHeroCameraTurn, 9);
}

TEST_F(ScriptTravel, OtherMapRequestsAMapChange)
{
    scr_TravelTo(2, 5, 1, 180, -1);
    EXPECT_EQ(fakes::Take(), (Lines{ "travel 2 5 1 2048" }));
    scr_TravelTo(1, 2, 0, -1, -1);
    EXPECT_EQ(fakes::Take(), (Lines{ "travel 1 2 0 -1" }));
    EXPECT_EQ(hero.pos[0], 0);
}

struct BadTravel {
    int region, map, entry;
};

// Regions 0, 9 and -1, maps 0 and 14 of region 1, map 12 of region 8 and entries -1 and 24 are
// refused. The last row leads to another map, which shows that the entry is checked before a map
// change too and not only for a move within the map.
const BadTravel kBadTravels[] = {
    { 0, 1, 0 },  { 9, 1, 0 },  { -1, 1, 0 }, { 1, 0, 0 },  { 1, 14, 0 },
    { 8, 12, 0 }, { 1, 1, -1 }, { 1, 1, 24 }, { 2, 3, 24 },
};

class ScriptBadTravel : public ScriptTravel, public ::testing::WithParamInterface<BadTravel> {};

TEST_P(ScriptBadTravel, TravelOutOfTheTablesIsIgnored)
{
    const BadTravel& t = GetParam();
    scr_TravelTo(t.region, t.map, t.entry, 90, 90);
    EXPECT_EQ(fakes::Take(), Lines{});
    EXPECT_EQ(hero.yaw, 123);
    EXPECT_EQ(hero.pos[0], 0);
    EXPECT_EQ(gHeroCameraHeading, 77);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptBadTravel, ::testing::ValuesIn(kBadTravels));

// --- objects by name ----------------------------------------------------------------------

TEST_F(ScriptTest, ShowAndHideEveryObjectOfTheName)
{
    Light lamp = {};
    GameObject* a = Named("CHEST", otm_ITEM);
    GameObject* b = Named("CHEST", otm_DOOR);
    GameObject* c = Named("OTHER", otm_ITEM);
    b->flagsA |= ofa_LIGHT;
    b->light = &lamp;
    scr_HideObjects("CHEST");
    EXPECT_TRUE(a->flagsA & ofa_HIDDEN);
    EXPECT_TRUE(b->flagsA & ofa_HIDDEN);
    EXPECT_FALSE(c->flagsA & ofa_HIDDEN);
    EXPECT_TRUE(lamp.flags & lgf_IGNORED);
    // This one is made visible by hand, so the count of 1 below proves that objects already
    // visible are not counted.
    a->flagsA &= ~ofa_HIDDEN;
    EXPECT_EQ(scr_ShowObjects("CHEST"), 1);   // only the one still hidden
    EXPECT_FALSE(b->flagsA & ofa_HIDDEN);
    EXPECT_FALSE(lamp.flags & lgf_IGNORED);
    EXPECT_EQ(scr_ShowObjects("NOBODY"), 0);
    scr_HideObjects(nullptr);
}

TEST_F(ScriptTest, FindTypedObjectNeedsASharedTypeBit)
{
    Named("LEVER", otm_ITEM);
    GameObject* sw = Named("LEVER", otm_SWITCH);
    // The first LEVER is an item and shares no bit with the mask, so the search has to go on past
    // it to the switch. One common bit is enough; the door bit need not be set.
    EXPECT_EQ(scr_FindTypedObject("LEVER", otm_SWITCH | otm_DOOR), sw);
    EXPECT_EQ(scr_FindTypedObject("LEVER", otm_TRAP), nullptr);
    EXPECT_EQ(scr_FindTypedObject("NOBODY", 0xFFFFFFFF), nullptr);
}

TEST_F(ScriptTest, WalkFlagOfTheFirstObjectOfTheName)
{
    GameObject* npc = Named("WALKER");
    fakes::gFoundObject = npc;
    scr_SetWalkFlag("WALKER", 1);
    EXPECT_EQ(npc->flagsB & 1u, 1u);
    scr_SetWalkFlag("WALKER", 0);
    EXPECT_EQ(npc->flagsB & 1u, 0u);
    scr_SetWalkFlag("NOBODY", 1);   // nothing happens
}

// --- show-object sequences ----------------------------------------------------------------

class ScriptView : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        placements.assign(2, ObjectPlacement{});
        header = {};
        header.objectCount = 2;
        savedHeader = gLevelHeader;
        savedPlacements = gObjectPlacements;
        gLevelHeader = &header;
        gObjectPlacements = placements.data();
        door = Named("");
        fakes::gFoundObject = door;
    }
    void TearDown() override
    {
        gLevelHeader = savedHeader;
        gObjectPlacements = savedPlacements;
        ScriptTest::TearDown();
    }
    // Names the door from placement 1's name area: the name, its zero, then the parameter text.
    void SetName(const char* name, const char* params, size_t at = 16)
    {
        char* field = reinterpret_cast<char*>(&placements[1]) + at;
        strcpy(field, name);
        // The parameter text is copied without a zero of its own; the zeroed record supplies one
        // unless the text runs to the end of its field. The caller must choose at and params so
        // that everything fits into the record.
        if (params) memcpy(field + strlen(name) + 1, params, strlen(params));
        door->name = field;
    }
    // Milliseconds at which each line was logged, at 30 frames a second.
    std::vector<std::pair<int, std::string>> Run(int frames)
    {
        // The number in a pair is the frame index, counted from 0. At 16 ticks a frame, a call
        // armed with n ticks comes in frame n / 16 rounded up: 144 gives 9 and 758 gives 48.
        std::vector<std::pair<int, std::string>> out;
        for (int f = 0; f < frames; f++)
            for (const std::string& l : Frame()) out.push_back({ f, l });
        return out;
    }
    std::vector<ObjectPlacement> placements;   // on the heap: a read past its end is caught
    LevelHeader header;
    LevelHeader* savedHeader;
    ObjectPlacement* savedPlacements;
    GameObject* door;
};

TEST_F(ScriptView, SequenceFollowsTheObjectsParameters)
{
    // The 30 goes to the camera as both move values, on the way out and on the way back; the 90 is
    // its heading.
    SetName("DOOR1", "30,90");
    door->pos[0] = 4096;
    scr_ViewOpenObject("DOOR1");
    EXPECT_EQ(fakes::Take(), (Lines{ "cut begin" }));
    // 300, 1580, 3080 and 4460 ms in ticks of 1/480 s.
    const int ticks[4] = { 144, 758, 1478, 2140 };
    // The conversion cuts and does not round: 1580 ms * 480 / 1000 = 758.4 gives 758, and 4460 ms
    // = 2140.8 gives 2140. Slots 0 to 3 hold the phases in order because SetUp emptied the timers.
    for (int i = 0; i < 4; i++) EXPECT_EQ(gDelayedCalls[i].ticks, ticks[i]) << "phase " << i;
    auto lines = Run(140);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::make_pair(9, std::string("camera 4096,0,0 90 30 30")));
    EXPECT_EQ(lines[1], std::make_pair(48, std::string("verb 1 DOOR1")));
    EXPECT_EQ(lines[2], std::make_pair(93, std::string("camera hero 30 30")));
    EXPECT_EQ(lines[3], std::make_pair(134, std::string("cut end")));
}

struct VerbCase {
    void (*view)(const char*);
    const char* line;
};

const VerbCase kVerbCases[] = {
    { scr_ViewOpenObject, "verb 1 DOOR1" },
    { scr_ViewCloseObject, "verb 2 DOOR1" },
    { scr_ViewToggleObject, "verb 3 DOOR1" },
    { scr_ViewRequestToggle, "request DOOR1" },
};

class ScriptViewVerb : public ScriptView, public ::testing::WithParamInterface<VerbCase> {};

TEST_P(ScriptViewVerb, WithoutParametersTheVerbComesAtOnce)
{
    SetName("DOOR1", nullptr);
    GetParam().view("DOOR1");
    EXPECT_EQ(fakes::Take(), (Lines{ GetParam().line }));
    EXPECT_EQ(gDelayedCalls[0].routine, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptViewVerb, ::testing::ValuesIn(kVerbCases));

TEST_F(ScriptView, NameOutsideThePlacementsCarriesNoParameters)
{
    door->name = "DOOR1";   // a literal: nothing is read behind its zero
    scr_ViewOpenObject("DOOR1");
    EXPECT_EQ(fakes::Take(), (Lines{ "verb 1 DOOR1" }));
}

TEST_F(ScriptView, ParameterTextEndsWithItsField)
{
    // The heading's digits run to the end of the name area; the bytes behind it are not read.
    SetName("D", "77,588", 40);
    // D stands at byte 40, its zero at 41 and the six characters at 42 to 47, with the 9s right
    // behind. Reading on would turn the heading 588 into 5889 and more.
    memset(placements[1].params, '9', sizeof placements[1].params);
    scr_ViewOpenObject("D");
    ASSERT_EQ(fakes::Take(), (Lines{ "cut begin" }));
    auto lines = Run(10);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].second, "camera 0,0,0 588 77 77");
}

TEST_F(ScriptView, ParameterTextEndsWithThePlacement)
{
    // D stands at byte 60, its zero at 61 and the 34 digits at 62 to 95, which fills the record
    // without a closing zero. The vector ends there as well, so the reader must stop by position.
    SetName("D", "1234567890123456789012345678901234", 60);   // to the last byte of the last record
    scr_ViewOpenObject("D");
    EXPECT_EQ(fakes::Take(), (Lines{ "cut begin" }));
}

TEST_F(ScriptView, SecondSequenceWhileOneRunsAppliesItsVerbAtOnce)
{
    SetName("DOOR1", "10,0");
    scr_ViewOpenObject("DOOR1");
    fakes::Take();
    scr_ViewCloseObject("DOOR1");
    EXPECT_EQ(fakes::Take(), (Lines{ "verb 2 DOOR1" }));
    int ends = 0;
    for (auto& l : Run(120)) ends += l.second == "cut end";
    EXPECT_EQ(ends, 1);
    scr_ViewCloseObject("DOOR1");   // the first has ended: a new cut-scene
    EXPECT_EQ(fakes::Take(), (Lines{ "cut begin" }));
}

void Noop(int) {}

TEST_F(ScriptView, SequenceNeedsFourTimerSlots)
{
    SetName("DOOR1", "10,0");
    // This leaves three slots free, one short of the four phases. The sequence has to be refused
    // as a whole before "cut begin", since a cut-scene without a slot for its end would not
    // finish.
    for (int i = 0; i < TIMER_SLOTS - 3; i++) tim_Add(Noop, 100000, 0);
    scr_ViewOpenObject("DOOR1");
    EXPECT_EQ(fakes::Take(), (Lines{ "verb 1 DOOR1" }));
}

TEST_F(ScriptView, MissingObjectDoesNothing)
{
    scr_ViewOpenObject("NOBODY");
    EXPECT_EQ(fakes::Take(), Lines{});
}

TEST_F(ScriptView, ActionSequenceCallsTheRoutineAtThePoint)
{
    const i32 point[3] = { 1, 2, 3 };
    // The 1000 is the wait between the routine and the camera's way back: 1580 + 1000 = 2580 ms,
    // where the object sequence waits 1500 and reaches 3080. Step is called in the second phase,
    // in the place of the object's verb.
    scr_ViewAction(point, 30, 45, 1000, Step, 8);
    EXPECT_EQ(fakes::Take(), (Lines{ "cut begin" }));
    // 300, 1580, 2580 and 3960 ms.
    const int ticks[4] = { 144, 758, 1238, 1900 };
    for (int i = 0; i < 4; i++) EXPECT_EQ(gDelayedCalls[i].ticks, ticks[i]) << "phase " << i;
    auto lines = Run(130);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].second, "camera 1,2,3 45 30 30");
    EXPECT_EQ(lines[1].second, "camera hero 30 30");
    EXPECT_EQ(lines[2].second, "cut end");
    EXPECT_EQ(gSteps, (std::vector<int>{ 8 }));
}

TEST_F(ScriptView, ActionWhileASequenceRunsStillCallsTheRoutine)
{
    SetName("DOOR1", "10,0");
    scr_ViewOpenObject("DOOR1");
    fakes::Take();
    const i32 point[3] = { 0, 0, 0 };
    // The routine has to run even though its cut-scene cannot start, because a script may depend
    // on what it does; the list below also shows that it runs once.
    scr_ViewAction(point, 0, 0, 0, Step, 6);
    Run(120);
    EXPECT_EQ(gSteps, (std::vector<int>{ 6 }));
}

// --- the bomb tick ------------------------------------------------------------------------

TEST_F(ScriptTest, BombTicksEveryHalfSecondUntilTheTimeIsUp)
{
    scr_TickBomb(1500);
    int pending = 0, ticks = 0;
    for (int f = 0; f < 100; f++) {
        int before = 0;
        // The count is taken before the frame runs. 500 ms are 15 frames, so the calls come in
        // frames 15, 30 and 45, and one is pending in frames 0 to 45, which makes 46.
        for (const DelayedCall& c : gDelayedCalls) before += c.routine != nullptr;
        pending = before;
        if (before) ticks++;
        Frame();
    }
    EXPECT_EQ(pending, 0);
    EXPECT_EQ(ticks, 46);   // three ticks 15 frames apart; the one with 0 left arms nothing
    scr_TickBomb(0);
    EXPECT_EQ(gDelayedCalls[0].routine, nullptr);
}

}   // namespace
