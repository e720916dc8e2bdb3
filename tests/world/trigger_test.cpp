// Trigger zones: kinds firing once or every time, the remembered walk-in zones, the action check,
// the follow-up flag, the one-command scripts, the queries and the flag operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "hero/hero.h"
#include "regions/common/region.h"
#include "script_fakes.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "tools/level_writer.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"

namespace {

using Lines = std::vector<std::string>;

const i32 kIn[3] = { 1000, 0, 1000 };    // inside the zones of the tests
const i32 kOut[3] = { 9000, 0, 9000 };   // outside them
const i32 kMin[3] = { 0, -100, 0 }, kMax[3] = { 2000, 100, 2000 };

// Runs the real trigger, script and timer code on zones built by hand, with the neighbouring
// modules replaced by fakes that log their calls. A test adds zones, plays frames with Frame and
// then reads what was said and handled. Object puts something in the live list, and Activate also
// puts it among the active objects that the action check looks at.
class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakes::Install();
        fakes::InstallTrigger();
        fakes::InstallRegion();
        gRegionHandlers[0].Update = nullptr;
        obj_ResetAll();
        scr_Init();
        tim_Init();
        gGameMode = mode_PLAY;
        gPauseWord = 0;
        gRegionNumber = 1;
        gMapNumber = 1;
        gTerrainVariant = 0;
        gActiveCount = 0;
        // The hero is a plain member and not in the live list, which the zone queries rely on.
        hero = {};
        hero.pos[0] = 500, hero.pos[1] = 10, hero.pos[2] = 600;
        gHeroObject = &hero;
        zones.clear();
        zones.reserve(32);   // zone pointers stay valid while a test adds zones
        Use();
    }
    void TearDown() override
    {
        // The point is moved outside and the table emptied before trg_Update, so that the pass
        // fires nothing while it forgets. The fakes have to be still in place for it.
        trg_SetActionPoint(kOut, 0);
        zones.clear();
        Use();
        trg_Update();   // forgets the remembered zones of this test
        gHeroObject = nullptr;
        gActiveCount = 0;
        obj_ResetAll();
        scr_Init();
        fakes::RemoveRegion();
        fakes::RestoreTrigger();
        fakes::Restore();
    }

    // The returned pointer is good until the vector grows past the 32 zones reserved in SetUp.
    TriggerZone* Add(const char* name, const i32* min = kMin, const i32* max = kMax)
    {
        zones.push_back(levw_Zone(name, min, max));
        Use();
        return &zones.back();
    }
    // The trigger code reads the table through these globals, so they must be set again whenever
    // the vector changes. An empty table is a null pointer with a count of 0.
    void Use()
    {
        gTriggerZones = zones.empty() ? nullptr : zones.data();
        gTriggerZoneCount = int(zones.size());
    }
    // One frame of the zone pass and the conversation tick: the hero reports a point and a mode.
    static void Frame(const i32 point[3], int mode = chk_WALKIN)
    {
        // The order matters: the zone pass uses the point just reported, and the script tick after
        // it opens what the zones queued, so a text is heard in the same frame.
        trg_SetActionPoint(point, mode);
        trg_Update();
        scr_Update();
    }
    // The keys queued or opened since the last call, and the handler calls.
    static Lines Said()
    {
        // Take empties the log of the fakes, so lines of other kinds are lost here. Tests that
        // need them call Take themselves.
        Lines out;
        for (const std::string& l : fakes::Take())
            if (l.rfind("open CONVERSATION ", 0) == 0) out.push_back(l.substr(18));
        return out;
    }
    static Lines Handled()
    {
        Lines out;
        // The swap empties the log, so each call gives only what came after the last one.
        out.swap(fakes::gRegionLog);
        return out;
    }
    // Closes the open conversation box.
    static void CloseBox()
    {
        // A result of 0 stands for the answer that ends the box. If the same tick opens the next
        // queued conversation, its line is thrown away here too.
        gConversationResult = 0;
        scr_Update();
        fakes::Take();
    }
    // The last byte of the name field, index 47, holds the zone's flags.
    static u8 Flags(const TriggerZone* z) { return u8(z->name[47]); }
    GameObject* Object(const char* name, u32 typeMask, i32 x, i32 y, i32 z)
    {
        GameObject* o = obj_Create(okd_LOGIC);
        EXPECT_NE(o, nullptr);
        o->name = name;
        o->typeMask = typeMask;
        o->pos[0] = x, o->pos[1] = y, o->pos[2] = z;
        return o;
    }
    static void Activate(GameObject* o) { gActiveObjects[gActiveCount++] = o; }

    std::vector<TriggerZone> zones;
    GameObject hero;
};

// --- zone kinds ---------------------------------------------------------------------------

struct ZoneCase {
    const char* name;
    int mode;
    const i32* path[5];
    Lines handled;   // handler calls over the path
    Lines said;      // conversations opened over the path
};

// The first letter is the kind, a D after it makes the zone fire once, and a T makes it say the
// text behind the underscore. W_PLAIN fires at step 1, is still inside at step 2, leaves at 3,
// fires again at 4 and not at 5. Examine zones have no such memory and fire at each press.
// WT_FIRST#AGAIN says FIRST at step 1 and, since a follow-up ignores the inside flag, AGAIN at
// steps 2 and 4.
const ZoneCase kZoneCases[] = {
    { "W_PLAIN", chk_WALKIN, { kIn, kIn, kOut, kIn, kIn }, { "walkin W_PLAIN", "walkin W_PLAIN" }, {} },
    { "WD_ONCE", chk_WALKIN, { kIn, kIn, kOut, kIn, kIn }, { "walkin WD_ONCE" }, {} },
    { "WT_HELLO",
      chk_WALKIN,
      { kIn, kIn, kOut, kIn, kOut },
      { "walkin WT_HELLO", "walkin WT_HELLO" },
      { "HELLO", "HELLO" } },
    { "WDT_HELLO", chk_WALKIN, { kIn, kOut, kIn, kOut, kIn }, { "walkin WDT_HELLO" }, { "HELLO" } },
    // A follow-up fires again every time it is hit, with its follow-up text.
    { "WT_FIRST#AGAIN",
      chk_WALKIN,
      { kIn, kIn, kOut, kIn, kOut },
      { "walkin WT_FIRST#AGAIN", "walkin WT_FIRST#AGAIN", "walkin WT_FIRST#AGAIN" },
      { "FIRST", "AGAIN", "AGAIN" } },
    { "ET_LOOK#LOOK_AGAIN",
      chk_EXAMINE,
      { kIn, kIn, kOut, kIn, kOut },
      { "action ET_LOOK#LOOK_AGAIN", "action ET_LOOK#LOOK_AGAIN", "action ET_LOOK#LOOK_AGAIN" },
      { "LOOK", "LOOK_AGAIN", "LOOK_AGAIN" } },
    { "E_LEVER1",
      chk_EXAMINE,
      { kIn, kIn, kOut, kIn, kOut },
      { "action E_LEVER1", "action E_LEVER1", "action E_LEVER1" },
      {} },
    { "ED_LEVER1", chk_EXAMINE, { kIn, kIn, kOut, kIn, kOut }, { "action ED_LEVER1" }, {} },
    { "E_LEVER1", chk_WALKIN, { kIn, kIn, kOut, kIn, kOut }, {}, {} },   // walking fires no examine zone
    { "W_PLAIN", chk_EXAMINE, { kIn, kIn, kOut, kIn, kOut }, {}, {} },
    { "B_WALL", chk_WALKIN, { kIn, kIn, kOut, kIn, kOut }, {}, {} },   // bombs only
    { "_NAMED", chk_WALKIN, { kIn, kIn, kOut, kIn, kOut }, {}, {} },
    { "C_CRATE", chk_GRAB, { kIn, kIn, kOut, kIn, kOut }, {}, {} },
    { "O_CHEST", chk_OPEN, { kIn, kIn, kOut, kIn, kOut }, {}, {} },
};

class TriggerZones : public TriggerTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(TriggerZones, FireOnceOrEveryTimeAsTheirNameSays)
{
    const ZoneCase& c = GetParam();
    Add(c.name);
    Lines said;
    for (const i32* p : c.path) {
        // Comparing pointers is enough, since the paths hold the address of kIn itself. Away from
        // the zone the hero just walks.
        Frame(p, p == kIn ? c.mode : chk_WALKIN);
        for (const std::string& k : Said()) said.push_back(k);
        // An open box would hold back the next text, so it is closed after each step.
        CloseBox();
    }
    EXPECT_EQ(Handled(), c.handled);
    EXPECT_EQ(said, c.said);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerZones, ::testing::ValuesIn(kZoneCases));

TEST_F(TriggerTest, MarkedDoneExamineZoneSaysItsFollowUpAtTheFirstPress)
{
    Add("ET_LOOK#LOOK_AGAIN");
    // The zone was never fired, but being marked done also sets its follow-up flag. That flag
    // picks the second text and keeps a done zone usable.
    trg_MarkZoneDone("ET_LOOK#LOOK_AGAIN");
    Frame(kIn, chk_EXAMINE);
    EXPECT_EQ(Said(), (Lines{ "LOOK_AGAIN" }));
}

TEST_F(TriggerTest, BombZoneFiresAtTheExplosion)
{
    Add("B_WALL");
    Add("W_NEAR");
    // With a point, the text is the kind of zone to fire. W_NEAR covers the same place and stays
    // silent.
    trg_FireZonesAt("B", kIn);
    trg_FireZonesAt("B", kOut);
    EXPECT_EQ(Handled(), (Lines{ "walkin B_WALL" }));
    trg_ResetZone("B_WALL");
    trg_FireZonesAt("B_WALL", nullptr);   // by its whole name
    // Without a point the whole name has to match, so a beginning of it fires nothing.
    trg_FireZonesAt("B_WAL", nullptr);
    EXPECT_EQ(Handled(), (Lines{ "walkin B_WALL" }));
}

TEST_F(TriggerTest, WalkInOnStoodStillDoesNotFireAgain)
{
    Add("W_PLAIN");
    for (int i = 0; i < 5; i++) Frame(kIn);
    EXPECT_EQ(Handled().size(), 1u);
    EXPECT_EQ(gRememberedZones[0], &zones[0]);
    Frame(kOut);
    EXPECT_EQ(gRememberedZones[0], nullptr);
    EXPECT_EQ(Flags(&zones[0]), 0);
}

TEST_F(TriggerTest, NinthWalkInZoneIsNotRememberedAndStaysInsideUntilReset)
{
    const char* names[] = { "W_1", "W_2", "W_3", "W_4", "W_5", "W_6", "W_7", "W_8", "W_9" };
    for (const char* n : names) Add(n);
    Frame(kIn);
    EXPECT_EQ(Handled().size(), 9u);
    // There is room for eight remembered zones, so the ninth fires but is not noted.
    for (int i = 0; i < REMEMBERED_ZONES; i++) EXPECT_EQ(gRememberedZones[i], &zones[i]);
    Frame(kOut);
    Frame(kIn);
    Lines again = Handled();
    EXPECT_EQ(again.size(), 8u);
    EXPECT_EQ(std::count(again.begin(), again.end(), "walkin W_9"), 0);
    // Leaving clears the inside flag only through the remembered list. W_9 is not in it, keeps the
    // flag and cannot fire again until it is reset.
    EXPECT_EQ(Flags(&zones[8]), tzf_INSIDE);
    Frame(kOut);
    trg_ResetZone("W_9");
    Frame(kIn);
    EXPECT_EQ(std::count(fakes::gRegionLog.begin(), fakes::gRegionLog.end(), "walkin W_9"), 1);
}

TEST_F(TriggerTest, RememberedZonesOfAnEarlierTableAreForgotten)
{
    // On the heap, so that it can really be freed while the trigger code still remembers a zone in
    // it.
    auto* old = new std::vector<TriggerZone>{ levw_Zone("W_OLD", kMin, kMax) };
    gTriggerZones = old->data();
    gTriggerZoneCount = 1;
    Frame(kIn);
    EXPECT_EQ(gRememberedZones[0], &(*old)[0]);
    delete old;   // the map changed: its blob is gone
    Add("W_NEW");
    Frame(kOut);   // must not touch the old table
    EXPECT_EQ(gRememberedZones[0], nullptr);
    Frame(kIn);
    EXPECT_EQ(Handled(), (Lines{ "walkin W_OLD", "walkin W_NEW" }));
}

// --- the action check ---------------------------------------------------------------------

TEST_F(TriggerTest, CreatureNearThePointBlocksTheActionKey)
{
    GameObject* npc = Object("TALIS", otm_TALKER, 1000, 0, 1000);
    // 1536 away on both axes still blocks the key, even at 4096 up. One step further along x is
    // enough to be out of reach, so the axes are judged one by one and not by the distance.
    GameObject* rat = Object("RAT", otm_CREATURE, 1000 + 1536, 4096, 1000 - 1536);
    Activate(npc);
    Activate(rat);
    EXPECT_EQ(trg_CheckAction(kIn), 0);
    EXPECT_EQ(trg_GetActionObject(), nullptr);
    rat->pos[0] += 1;
    EXPECT_EQ(trg_CheckAction(kIn), chk_TALK);
    EXPECT_EQ(trg_GetActionObject(), npc);
}

TEST_F(TriggerTest, TalkKeyAtAPersonCallsTheTalkHandlerAndGivesThePartner)
{
    GameObject* npc = Object("TALIS", otm_TALKER, 2000, 0, 2000);
    Activate(npc);
    // The handler queues its text without a partner. The entry then gets the object found by
    // trg_CheckAction, which is still set while the handler runs.
    gRegionHandlers[0].HandleTalk = [](const char* name) {
        fakes::gRegionLog.push_back(std::string("talk ") + name);
        scr_QueueConversation("TALIS_HELLO", nullptr, 0);
    };
    EXPECT_EQ(trg_CheckAction(kIn), chk_TALK);
    trg_SetActionPoint(kIn, chk_TALK);
    trg_Update();
    EXPECT_EQ(Handled(), (Lines{ "talk TALIS" }));
    EXPECT_EQ(gConversationQueue.entries[0].partner, npc);
    EXPECT_EQ(trg_GetActionObject(), nullptr);   // cleared at the end of the pass
    scr_Update();
    EXPECT_EQ(fakes::Take(), (Lines{ "open CONVERSATION TALIS_HELLO", "begin TALIS (null)" }));
}

TEST_F(TriggerTest, DraggableCrateIsGrabbed)
{
    // The crate is 1000 away on both axes and 1125 up, which is just low enough.
    GameObject* crate = Object("CRATE", otm_DRAGGABLE, 2000, 1125, 2000);
    Activate(crate);
    EXPECT_EQ(trg_CheckAction(kIn), chk_GRAB);
    EXPECT_EQ(trg_GetActionObject(), crate);
    crate->pos[1] = 1126;   // too high
    EXPECT_EQ(trg_CheckAction(kIn), 0);
    crate->pos[1] = 0;
    // 1025 away from the point along x.
    crate->pos[0] = 2025;   // beyond 1024 across
    EXPECT_EQ(trg_CheckAction(kIn), 0);
}

int gChestEvents;

TEST_F(TriggerTest, ChestWithALidIsOpenedByTheActionKey)
{
    // Static because the chest keeps a pointer to its type. The handler is a plain function
    // pointer, so the lambda can capture nothing and counts in a global.
    static ObjectType chestType = {};
    chestType.event = [](GameObject*) { gChestEvents++; };
    gChestEvents = 0;
    GameObject lid = {};
    GameObject star = {};
    GameObject* chest = Object("CHEST", otm_DRAGGABLE | otm_ITEM, 1500, 0, 1500);
    chest->objectType = &chestType;
    chest->area.crate.lid = &lid;
    fakes::gStar = &star;
    Activate(chest);
    EXPECT_EQ(trg_CheckAction(kIn), chk_OPEN);
    EXPECT_EQ(trg_GetActionObject(), chest);
    // The check does not just answer, it opens the chest: the type's event runs, the star that
    // marked the chest is removed and a new one appears at its place.
    EXPECT_EQ(gChestEvents, 1);
    EXPECT_TRUE(star.flagsA & ofa_REMOVED);
    EXPECT_EQ(fakes::gStars, (Lines{ "1500,0,1500 2048" }));
    chest->area.crate.opened = 1;   // an opened chest is passed over
    EXPECT_EQ(trg_CheckAction(kIn), 0);
    chestType.event = nullptr;   // a type without an event: the chest goes
    // Set back to closed, since an opened chest would be passed over before its type was looked
    // at.
    chest->area.crate.opened = 0;
    EXPECT_EQ(trg_CheckAction(kIn), chk_OPEN);
    EXPECT_TRUE(chest->flagsA & ofa_REMOVED);
}

TEST_F(TriggerTest, ZonesAnswerTheActionKeyByTheirKind)
{
    Add("W_WALK");
    // A walk-in zone does not answer the key, though the point is inside it.
    EXPECT_EQ(trg_CheckAction(kIn), 0);
    TriggerZone* talk = Add("T_TALK");
    EXPECT_EQ(trg_CheckAction(kIn), chk_TALK);
    // The mode came from a zone, so there is no object to talk to.
    EXPECT_EQ(trg_GetActionObject(), nullptr);
    talk->name[47] = char(tzf_DONE);   // a spent zone answers nothing
    Add("O_OPEN");
    EXPECT_EQ(trg_CheckAction(kIn), chk_OPEN);
    EXPECT_EQ(trg_CheckAction(kOut), 0);
}

TEST_F(TriggerTest, ActionZoneAnswersTheActionKeyAtTheActionPoint)
{
    Add("ED_LEVER");
    const i32 ahead[3] = { 1500, 50, 1900 };
    int mode = trg_CheckAction(ahead);
    EXPECT_EQ(mode, chk_EXAMINE);
    // The mode found by the check is handed back with the same point, the way a key press would do
    // it.
    Frame(ahead, mode);
    EXPECT_EQ(Handled(), (Lines{ "action ED_LEVER" }));
    EXPECT_EQ(Flags(&zones[0]), tzf_DONE);   // inside cleared again after an examine
    EXPECT_EQ(fakes::gStars, (Lines{ "1500,50,1900 3072" }));
    EXPECT_EQ(trg_CheckAction(ahead), 0);
}

// --- the follow-up flag -------------------------------------------------------------------

struct FollowUpCase {
    const char* name;
    u8 flags;   // after trg_MarkZoneDone
};

// In a T zone the text after '#' is the follow-up. In an S zone it is one too, unless it starts
// with '!': that text is shown at once, and the follow-up needs a second '#'. Zones that say
// nothing, such as WA or a plain W, take no follow-up flag whatever stands behind the '#'.
const FollowUpCase kFollowUpCases[] = {
    { "WT_KEY", tzf_DONE },
    { "WT_KEY#MORE", tzf_DONE | tzf_FOLLOWUP },
    { "WDT_KEY#MORE", tzf_DONE | tzf_FOLLOWUP },
    { "WS_POTION", tzf_DONE },
    { "WS_POTION#MORE", tzf_DONE | tzf_FOLLOWUP },
    { "WS_POTION#!SAY", tzf_DONE },
    { "WS_POTION#!SAY#MORE", tzf_DONE | tzf_FOLLOWUP },
    { "WA_GATE#NOT_A_FOLLOWUP", tzf_DONE },
    { "W_LABEL#X", tzf_DONE },
};

class TriggerFollowUp : public TriggerTest, public ::testing::WithParamInterface<FollowUpCase> {};

TEST_P(TriggerFollowUp, MarkDoneSetsTheFollowUpOfSayingZones)
{
    TriggerZone* z = Add(GetParam().name);
    Add("W_OTHER");
    trg_MarkZoneDone(GetParam().name);
    EXPECT_EQ(Flags(z), GetParam().flags);
    EXPECT_EQ(Flags(&zones[1]), 0);
    // Toggling a done zone clears it completely. Toggling it again sets the same flags as marking
    // it done.
    trg_ToggleZone(GetParam().name);
    EXPECT_EQ(Flags(z), 0);
    trg_ToggleZone(GetParam().name);
    EXPECT_EQ(Flags(z), GetParam().flags);
    // A reset has to clear the inside flag as well, or the zone could not fire for a hero standing
    // in it.
    z->name[47] |= char(tzf_INSIDE);
    trg_ResetZone(GetParam().name);
    EXPECT_EQ(Flags(z), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerFollowUp, ::testing::ValuesIn(kFollowUpCases));

TEST_F(TriggerTest, FlagOperationsReachEveryZoneOfTheName)
{
    TriggerZone* a = Add("W_TWIN");
    TriggerZone* b = Add("W_TWIN");
    TriggerZone* c = Add("W_TWINS");
    trg_MarkZoneDone("W_TWIN");
    EXPECT_EQ(Flags(a), tzf_DONE);
    EXPECT_EQ(Flags(b), tzf_DONE);
    EXPECT_EQ(Flags(c), 0);
    // A null or unknown name changes nothing.
    trg_MarkZoneDone(nullptr);
    trg_ResetZone("NOBODY");
    EXPECT_EQ(trg_FindZone("W_TWIN"), a);
    EXPECT_EQ(trg_FindZone("W_TWI"), nullptr);
    EXPECT_EQ(trg_FindZone(nullptr), nullptr);
}

// --- the commands -------------------------------------------------------------------------

struct CommandCase {
    const char* zone;
    Lines calls;   // the neighbours' calls, in order
};

// The letter after W, or after WD, chooses the command, and the text behind the underscore is its
// argument. Item names are cut to 15 characters. For a zone the item drops from 7168 above the
// hero, so 10 becomes 7178. WJ reads region, map, entry and heading: 180 degrees become 2048 of
// 4096, and an empty field is 0. If a field is out of range, no travel takes place.
const CommandCase kCommandCases[] = {
    { "WA_GATE", { "toggleall GATE" } },
    { "WB_GATE", { "reqopen GATE" } },
    { "WBD_GATE", { "reqclose GATE" } },
    { "WC_GATE", { "close GATE" } },
    { "WZ_GATE", { "reqtoggle GATE" } },
    { "WX_BRIDGE_UP", { "patch BRIDGE_UP" } },
    { "WY", { "respawn WY" } },
    { "WDX_BRIDGE_UP", { "patch BRIDGE_UP" } },
    { "WO_DOOR", { "open DOOR" } },
    { "WU_DOOR", { "toggle DOOR" } },
    { "WS_POTION", { "drop POTION| 500,7178,600" } },
    { "WS_A_VERY_LONG_ITEM_NAME", { "drop A_VERY_LONG_ITE| 500,7178,600" } },
    { "WJ_2_5_1_180", { "travel 2 5 1 2048" } },
    { "WJ_1_2__", { "travel 1 2 0 0" } },
    { "WJ_9_1_0_0", {} },    // region out of range
    { "WJ_1_99_0_0", {} },   // map out of range
    { "WJ_1_2_24_0", {} },   // entry out of range
    { "WJ", {} },            // no fields: region 0
    { "WQ_UNKNOWN", {} },
    { "W", {} },
    { "W_LABEL", {} },
    { "WC_NOBODY", { "close NOBODY" } },   // the verb finds nothing and does nothing
};

class TriggerCommands : public TriggerTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(TriggerCommands, ZoneRunsItsOneCommandThenItsHandler)
{
    Add(GetParam().zone);
    Frame(kIn);
    Lines calls;
    for (const std::string& l : fakes::Take())
        if (l.rfind("open CONVERSATION", 0) != 0) calls.push_back(l);
    EXPECT_EQ(calls, GetParam().calls);
    // The handler is called even when the command was unknown or refused.
    EXPECT_EQ(Handled(), (Lines{ std::string("walkin ") + GetParam().zone }));
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerCommands, ::testing::ValuesIn(kCommandCases));

TEST_F(TriggerTest, RunCommandAnswers1000AfterACommand)
{
    EXPECT_EQ(trg_RunCommand("H3", nullptr), 1000);
    EXPECT_EQ(gTerrainVariant, 3);
    EXPECT_EQ(gZoneHazard, 3);
    // HX is still a command, so it answers 1000, but without a digit it leaves the variant at 3.
    EXPECT_EQ(trg_RunCommand("HX", nullptr), 1000);
    EXPECT_EQ(gTerrainVariant, 3);
    EXPECT_EQ(trg_RunCommand("Q_NOTHING", nullptr), 0);
    EXPECT_EQ(trg_RunCommand("", nullptr), 0);
    EXPECT_EQ(trg_RunCommand(nullptr, nullptr), 0);
    EXPECT_EQ(trg_RunCommand("Y", nullptr), 1000);   // no zone: no respawn point
    EXPECT_EQ(fakes::Take(), Lines{});
}

TEST_F(TriggerTest, TravelInsideTheMapKeepsWhatTheCommandLeavesOut)
{
    // The entry has no heading of its own, so yaw and camera change only if the command gives
    // them.
    gEntryPoints[3] = { 7000, 80, 9000, LEV_NO_HEADING };
    gHeroCameraHeading = 55;
    hero.yaw = 321;
    trg_RunCommand("JI_3", nullptr);
    EXPECT_EQ(hero.pos[0], 7000);
    EXPECT_EQ(hero.pos[2], 9000);
    EXPECT_EQ(hero.yaw, 321);
    EXPECT_EQ(gHeroCameraHeading, 55);
    trg_RunCommand("JI_3__90", nullptr);   // an empty field between two '_' is 0
    EXPECT_EQ(hero.yaw, 0);
    // 90 degrees are 1024 in these units, and the camera heading is stored negated.
    EXPECT_EQ(gHeroCameraHeading, -1024);
    EXPECT_EQ(fakes::Take(), Lines{});
}

TEST_F(TriggerTest, LockedDoorWithoutItsKeySaysTheKeyAndStaysUsable)
{
    TriggerZone* z = Add("WDO_DOOR");
    fakes::gLockKey = "KEY_RED";
    Frame(kIn);
    EXPECT_EQ(Said(), (Lines{ "KEY_RED" }));
    // WDO would be spent after one use, but a refused door must not use the zone up, or the hero
    // could not come back with the key.
    EXPECT_EQ(Flags(z) & tzf_DONE, 0);
    CloseBox();
    // He has to leave first, since the zone still counts him as inside.
    Frame(kOut);
    fakes::gItemCount = 1;
    Frame(kIn);
    EXPECT_EQ(fakes::Take(), (Lines{ "remove KEY_RED 1", "open DOOR" }));
    EXPECT_EQ(Flags(z) & tzf_DONE, tzf_DONE);
}

TEST_F(TriggerTest, OpenDoorIsLeftAloneAndToggledWithoutAKey)
{
    // The lock is not asked about while the door is open: O does nothing, and U toggles without
    // taking a key or saying its name.
    fakes::gDoorOpen = 1;
    fakes::gLockKey = "KEY_RED";
    trg_RunCommand("O_DOOR", nullptr);
    EXPECT_EQ(fakes::Take(), Lines{});
    trg_RunCommand("U_DOOR", nullptr);
    EXPECT_EQ(fakes::Take(), (Lines{ "toggle DOOR" }));
}

TEST_F(TriggerTest, ShowCommandSaysItsTextAndThenItsFollowUp)
{
    Add("WS_POTION#!FOUND#MORE");
    Frame(kIn);
    EXPECT_EQ(fakes::Take(), (Lines{ "drop POTION| 500,7178,600", "open CONVERSATION FOUND" }));
    // The follow-up flag is set but not the done flag. The next frame therefore says MORE without
    // the hero leaving, and drops no second item.
    EXPECT_EQ(Flags(&zones[0]), tzf_INSIDE | tzf_FOLLOWUP);
    CloseBox();
    Frame(kIn);
    EXPECT_EQ(fakes::Take(), (Lines{ "open CONVERSATION MORE" }));
    trg_RunCommand("S_ELIXIR", nullptr);   // no zone: at the hero's feet
    EXPECT_EQ(fakes::Take(), (Lines{ "drop ELIXIR| 500,10,600" }));
}

TEST_F(TriggerTest, ShowCommandWithAFollowUpKeySetsOnlyTheFlag)
{
    Add("WS_POTION#THANKS");
    // Without '!' the text behind '#' is not shown at the first firing. It waits for the second.
    Frame(kIn);
    EXPECT_EQ(fakes::Take(), (Lines{ "drop POTION| 500,7178,600" }));
    Frame(kIn);
    EXPECT_EQ(Said(), (Lines{ "THANKS" }));
}

TEST_F(TriggerTest, TwoSayingZonesInOneFrameKeepTheirOwnKeys)
{
    Add("WT_FIRST");
    Add("WT_SECOND");
    Frame(kIn);
    EXPECT_EQ(Said(), (Lines{ "FIRST" }));
    // Done by hand instead of with CloseBox, which would throw away the line for SECOND that this
    // tick opens.
    gConversationResult = 0;
    scr_Update();
    EXPECT_EQ(Said(), (Lines{ "SECOND" }));
}

TEST_F(TriggerTest, MarkCommandsMarkByZoneAndByName)
{
    const i32 min2[3] = { 5000, -100, 5000 }, max2[3] = { 6000, 100, 6000 };
    // EA marks the creatures in each zone listed between the '#' signs. rat1 is in Z1 and rat2 in
    // Z2, rat3 is in neither, and the crate is in Z1 but is no creature.
    Add("WEA_Z1#Z2");
    Add("Z1");
    Add("Z2", min2, max2);
    GameObject* rat1 = Object("RAT", otm_CREATURE, 100, 0, 100);
    GameObject* rat2 = Object("RAT", otm_CREATURE, 5500, 0, 5500);
    GameObject* rat3 = Object("RAT", otm_CREATURE, 9000, 0, 9000);
    GameObject* crate = Object("CRATE", otm_DRAGGABLE, 100, 0, 100);
    Frame(kIn);
    EXPECT_EQ(rat1->mark, 1);
    EXPECT_EQ(rat2->mark, 1);
    EXPECT_EQ(rat3->mark, 0);
    EXPECT_EQ(crate->mark, 0);
    GameObject* a = Object("LAMP_A", 0, 9000, 0, 9000);
    GameObject* b = Object("LAMP_B", 0, 9000, 0, 9000);
    // EN takes object names instead of zones. The unknown name at the end is passed over.
    trg_RunCommand("EN_LAMP_A#LAMP_B#NOBODY", nullptr);
    EXPECT_EQ(a->mark, 1);
    EXPECT_EQ(b->mark, 1);
    rat3->mark = 0;
    Add("E_ARENA", min2, max2);
    rat2->mark = 0;
    // Without A or N the whole command is itself the name of the zone whose creatures are marked.
    trg_RunCommand("E_ARENA", nullptr);
    EXPECT_EQ(rat2->mark, 1);
    trg_RunCommand("E_NO_SUCH_ZONE", nullptr);
}

TEST_F(TriggerTest, ObjectCommandsRunThenTheActionHandler)
{
    GameObject door = {};
    door.name = "DOOR1";
    fakes::gFoundObject = &door;
    trg_RunObjectCommand("B_GATE");
    trg_RunObjectCommand("BD_GATE");
    trg_RunObjectCommand("O_DOOR1");
    // No command in it, yet the action handler still gets the name.
    trg_RunObjectCommand("LEVER");
    EXPECT_EQ(fakes::Take(), (Lines{ "reqopen GATE", "reqclose GATE", "verb 1 DOOR1" }));
    EXPECT_EQ(Handled(), (Lines{ "action B_GATE", "action BD_GATE", "action O_DOOR1", "action LEVER" }));
    // A command without a name and a null pointer must both be survived.
    trg_RunObjectCommand("O");
    trg_RunObjectCommand(nullptr);
}

// --- queries ------------------------------------------------------------------------------

TEST_F(TriggerTest, QueriesLookAtTheFirstZoneOfTheName)
{
    const i32 min2[3] = { 5000, -100, 5000 }, max2[3] = { 6000, 100, 6000 };
    const i32 min3[3] = { 7000, -100, 7000 }, max3[3] = { 8000, 100, 8000 };
    Add("ARENA");
    Add("ARENA", min2, max2);
    Add("EMPTY", min3, max3);
    GameObject* rat = Object("RAT", otm_CREATURE, 100, 0, 100);
    Object("BAT", 0x800, 2000, 100, 2000);   // on the box's corner: inside
    GameObject* far = Object("RAT", otm_CREATURE, 5500, 0, 5500);
    // One common bit is enough to be counted: the bat has only 0x800 of the two bits in 2050.
    EXPECT_EQ(trg_CountObjectsInZone("ARENA", 2050), 2);
    EXPECT_EQ(trg_CountObjectsInZone("ARENA", otm_ITEM), 0);
    EXPECT_EQ(trg_CountObjectsInZone("EMPTY", 2050), 0);
    // -1 tells an unknown zone from one that is empty.
    EXPECT_EQ(trg_CountObjectsInZone("NOBODY", 2050), -1);
    EXPECT_EQ(trg_IsObjectInZone("ARENA", rat), 1);
    EXPECT_EQ(trg_IsObjectInZone("ARENA", far), 0);       // only the first zone of the name
    EXPECT_EQ(trg_IsObjectInZone("ARENA", &hero), 0);     // not a live object
    EXPECT_EQ(trg_IsPointInZone("ARENA", far->pos), 1);   // any zone of the name
    EXPECT_EQ(trg_IsPointInZone("ARENA", kOut), 0);
    EXPECT_EQ(trg_IsPointInZone("NOBODY", kIn), 0);
    trg_MarkObjectsInZone("ARENA", otm_CREATURE);
    EXPECT_EQ(rat->mark, 1);
    EXPECT_EQ(far->mark, 0);
}

}   // namespace
