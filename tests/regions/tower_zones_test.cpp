// The tower's walk-in zones, teleports and save point, its action zones and item uses, and the talk
// on the mountain path with the bully's two scenes, on a small fixture map.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/tower/tower.h"
#include "render/weather.h"
#include "shell/datafile.h"
#include "shell/modes.h"
#include "tests/regions/canyon_fixture.h"
#include "tests/regions/tower_script_fixture.h"
#include "tests/support/scene_play.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/pickups.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"

namespace {

using Keys = std::vector<std::string>;
using Travel = std::array<int, 4>;   // region, map, entry, heading of 4096

const char* const kPatches[] = { "XBOOK", "XDESK", "BBRIDGE" };
// Zones that the tests look up, move or mark. A name that is merely handed to twr_HandleWalkIn or
// twr_HandleAction, such as the misspelt teleports, needs no entry here.
const char* const kZones[] = {
    "W_6_1_4_45",  "W_6_17_0_180", "W_6_5_1_225",  "W_SAVEHINT",   "W_BATTLEENTER", "_BATTLE1",     "WD_OGOD",
    "W_ASH",       "E_ASH",        "_OBEN",        "_UNTEN",       "W_BEAMAREA1",   "W_BEAMAREA2",  "W_BEAMAREA3",
    "W_BEAMAREA4", "W_BEAMAREA5",  "W_BEAMDONE",   "E_BEAMSWITCH1", "E_BEAMSWITCH2", "E_BEAMSWITCH3", "E_BEAMSWITCH4",
    "WD_BULLYCRY", "WD_TALIS_FALLS", "_ENEMYCOUNT1", "E_BOWL",     "_BOWL1",       "_BOWL2",       "__RITUALUSE",
    "__BOOKUSE",   "E_SPELLBOOK2", "E_CODELOCK",   "W_6_1_3_225",  "W_6_1_5_170",
};

inline std::vector<Travel> gTravels;

constexpr i32 kAway = 30000;   // where the hero stands in no zone

// The tests call the tower's handlers directly with a zone name and a map number instead of
// walking the hero through the trigger code. Requested map changes land in gTravels and are not
// carried out; spoken lines, quests and bonuses are read from their queues and counters.
class TowerZonesTest : public tower_script::TowerScriptTest {
protected:
    // Initialised when the fixture object is built, which is before SetUp puts the recorder in its
    // place; TearDown writes it back.
    void (*savedRequest)(int, int, int, int) = gScriptCalls.requestMapChange;

    void SetUp() override
    {
        Load(kPatches, kZones);
        if (HasFatalFailure()) return;
        // A setting that outlives the test, so TearDown switches it on again.
        inv_SetPickupNotices(0);
        app_SetSaveAllowed(1);
        OwnStats();
        Hero()->hitPoints = 100;
        HeroAt(kAway, kAway);
        gTravels.clear();
        // Records the request and changes nothing else: gMapNumber and the hero stay as they were,
        // and a test can inspect the four numbers.
        gScriptCalls.requestMapChange = [](int region, int m, int entry, int heading) {
            gTravels.push_back({ region, m, entry, heading });
        };
    }
    void TearDown() override
    {
        gScriptCalls.requestMapChange = savedRequest;
        inv_SetPickupNotices(1);
        TowerScriptTest::TearDown();
    }
    static void Walk(int m, const char* zone)
    {
        // The handlers go by gMapNumber, and the same zone name can act differently from map to
        // map. Setting the number does not run the map's entry code; a test that depends on the
        // entry calls Enter first.
        gMapNumber = m;
        twr_HandleWalkIn(zone);
    }
    static void Act(int m, const char* zone)
    {
        gMapNumber = m;
        twr_HandleAction(zone);
    }
    // The height of 1024 lies inside the 0..4096 that Box gives a zone, so x and z alone decide
    // whether the hero is in it.
    void HeroAt(i32 x, i32 z) { hero->pos[0] = x, hero->pos[1] = 1024, hero->pos[2] = z; }
    // The zone's box moved to the cell at (x, z); the hero stands in it with StandIn.
    static void Box(const char* name, i32 x, i32 z)
    {
        TriggerZone* t = trg_FindZone(name);
        ASSERT_NE(t, nullptr) << name;
        // The bounds are inclusive, so 2047 makes the box 2048 wide and keeps it clear of a box
        // that starts at the next multiple: 4096 gives 4096..6143.
        t->min[0] = x, t->max[0] = x + 2047;
        t->min[1] = 0, t->max[1] = 4096;
        t->min[2] = z, t->max[2] = z + 2047;
    }
    void StandIn(const char* name)
    {
        const TriggerZone* t = trg_FindZone(name);
        ASSERT_NE(t, nullptr) << name;
        // The middle of the box in x and z; for a box at 4096 that is 5119.
        HeroAt((t->min[0] + t->max[0]) / 2, (t->min[2] + t->max[2]) / 2);
    }
    // Stands at the same height as HeroAt, so a creature or crate made inside a box's x and z
    // range is counted there. The defaults put it at x 0 and z 0.
    static GameObject* Make(const char* name, u32 typeMask, i32 x = 0, i32 z = 0)
    {
        GameObject* o = obj_Create(okd_LOGIC);
        o->name = name;
        o->typeMask = typeMask;
        o->pos[0] = x, o->pos[1] = 1024, o->pos[2] = z;
        return o;
    }
};

// Turns the degrees in a zone name into the game's 4096 steps per turn, in the opposite sense, and
// wraps the result into 0..4095. 45 degrees become -512 and so 3584; 90 become 3072; 180 become
// 2048.
constexpr int Heading(int deg) { return int((i64(-deg) * 4096 / 360) & 4095); }

// --- walk-in zones and teleports -----------------------------------------------------------------

TEST_F(TowerZonesTest, TheTeleportZonesReadMapEntryAndHeading)
{
    // A teleport's name holds map, entry and heading after the region. The rows walk through its
    // limits: a missing or empty number, a letter, a run of too many digits, and values just
    // outside the accepted range. A refused name must leave no request, no flash and no bonus
    // behind.
    const struct {
        int map;
        const char* zone;
        u32 mode;
        std::vector<Travel> travels;
        int bonus;
    } kCases[] = {
        { 6, "W_6_1_4_45", mode_PLAY, { { 6, 1, 4, Heading(45) } }, 0 },
        { 6, "W_6_17_0_180", mode_PLAY, { { 6, 17, 0, Heading(180) } }, 15000 },
        { 4, "W_6_17_0_180", mode_PLAY, { { 6, 17, 0, Heading(180) } }, 0 },   // the bonus is the laboratory's
        { 4, "W_6_5_1_225", mode_PLAY | mode_FADEOUT, {}, 0 },                   // a fade-out runs
        { 4, "W_6_2_3_90_X", mode_PLAY, { { 6, 2, 3, Heading(90) } }, 0 },      // after the third, nothing is read
        { 4, "W_6_1_4", mode_PLAY, {}, 0 },                                      // two numbers
        { 4, "W_6_1_4_", mode_PLAY, {}, 0 },
        { 4, "W_6_", mode_PLAY, {}, 0 },
        { 4, "W_6__4_45", mode_PLAY, {}, 0 },
        { 4, "W_6_1_A_45", mode_PLAY, {}, 0 },
        { 4, "W_6_123456_4_45", mode_PLAY, {}, 0 },      // a run too long for a number
        { 4, "W_6_1_4_99999999999", mode_PLAY, {}, 0 },
        { 4, "W_6_0_4_45", mode_PLAY, {}, 0 },           // no map 0
        { 4, "W_6_21_4_45", mode_PLAY, {}, 0 },          // the tower has 20 maps
        { 4, "W_6_2_24_45", mode_PLAY, {}, 0 },          // nor entry point 24
        { 4, "W_8_2_3_90", mode_PLAY, {}, 0 },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.zone) + " on " + std::to_string(c.map));
        gTravels.clear();
        // Bonus and flash are put back to zero for every row, so what is found afterwards was
        // caused by this one walk.
        stats = {};
        gWeather.flash = 0;
        gGameMode = c.mode;
        Walk(c.map, c.zone);
        EXPECT_EQ(gTravels, c.travels);
        EXPECT_EQ(gWeather.flash > 0, !c.travels.empty()) << "a refused name does not flash either";
        EXPECT_EQ(stats.bonusExperience, c.bonus);
    }
}

TEST_F(TowerZonesTest, ATeleportOnItsOwnMapPutsTheHeroAtTheEntryAndTheCameraBehindHim)
{
    // The target is map 1 and the hero is on map 1 already, so no map change is requested. He is
    // put straight at entry point 4, whose coordinates are filled in here, with the heading from
    // the name.
    gEntryPoints[4].x = 6144, gEntryPoints[4].y = 1024, gEntryPoints[4].z = 8192;
    Walk(1, "W_6_1_4_45");
    EXPECT_TRUE(gTravels.empty());
    EXPECT_EQ(hero->pos[0], 6144);
    EXPECT_EQ(hero->pos[2], 8192);
    EXPECT_EQ(hero->yaw, Heading(45));
}

TEST_F(TowerZonesTest, TheSceneZonesOfTheMountainPathAndTheSummit)
{
    Walk(13, "WD_BULLYCRY");
    EXPECT_EQ(tst_Quests(), Keys{ "HELPBULLY" });
    EXPECT_TRUE(cnyt_Done("WD_BULLYCRY"));
    EXPECT_EQ(gTowerState.bullyState, 1);
    EXPECT_EQ(tst_PlayOut(), (Keys{ "ASBULLY_CRY", "ASBULLY_GOAWAY", "ASBULLY_GOHELP" }));
    EXPECT_FALSE(gGameMode & mode_SEQUENCE) << "the cut-scene ended";

    // Empties the log so that the next check sees the second scene's quest alone.
    quest_Clear();
    Walk(13, "WD_TALIS_FALLS");
    EXPECT_EQ(tst_Quests(), Keys{ "RESCUETALIS" });
    EXPECT_TRUE(gTowerState.storyFlags & twf_TALISFELL);

    // Forbidden first, so that the 1 found below must come from the save hint's zone.
    app_SetSaveAllowed(0);
    Walk(17, "W_SAVEHINT");
    EXPECT_EQ(tst_QueuedKeys(), Keys{ "SAVE_HINT" });
    EXPECT_EQ(gSaveAllowed, 1u);
    EXPECT_EQ(gTowerState.dragonReached, 1);
}

TEST_F(TowerZonesTest, TheSaveAnswerBothWays)
{
    // The yes opens the save menu, starts the thumbnail countdown at 3 and leaves a save pending
    // with saving still allowed. The no forbids saving at once and leaves nothing pending. Either
    // answer uses up the zone.
    const struct {
        int answer;
        u32 mode;
        u32 allowed;
        u8 pending;
    } kCases[] = { { 1, mode_LOADSAVE | mode_PLAY, 1, 1 }, { -1, mode_PLAY, 0, 0 } };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.answer);
        Enter(17);
        gThumbnailCountdown = 0;
        gGameMode = mode_PLAY;
        // Re-armed so that the check at the end shows the answer itself marking the zone done.
        trg_ResetZone("W_SAVEHINT");
        twr_AnswerSaveHint(c.answer);
        EXPECT_EQ(gGameMode, c.mode);
        EXPECT_EQ(gThumbnailCountdown, c.answer == 1 ? 3u : 0u);
        EXPECT_EQ(gSaveAllowed, c.allowed);
        EXPECT_EQ(gTowerFx.savePending, c.pending);
        EXPECT_TRUE(cnyt_Done("W_SAVEHINT"));
    }
    // Once the menu the yes opened has closed, the summit forbids saving again.
    twr_AnswerSaveHint(1);
    // Dropping mode_LOADSAVE plays the part of the closing menu. The next update sees the pending
    // save with no menu open and takes the permission away.
    gGameMode = mode_PLAY;
    twr_Update();
    EXPECT_EQ(gSaveAllowed, 0u);
}

TEST_F(TowerZonesTest, TheAshAndTheOldGhostsZone)
{
    // The first walk is made without an urn and the second with an empty one, so two different
    // lines are queued in that order.
    Walk(6, "W_ASH");
    inv_AddItem("Q_URNE", 1);
    Walk(6, "W_ASH");
    EXPECT_EQ(tst_QueuedKeys(), (Keys{ "QH_URNE", "QH_URNU" }));

    // Marked done by hand as the trigger code would do on firing. The handler has to undo it while
    // the ritual is not finished, or the ghost could not be met later.
    trg_MarkZoneDone("WD_OGOD");
    Walk(6, "WD_OGOD");
    EXPECT_FALSE(cnyt_Done("WD_OGOD")) << "before the ritual it fires again";
    EXPECT_TRUE(tst_Quests().empty());
    // 16 is the value the finished ritual setup leaves, once the book has been used with all three
    // offerings in the bowl.
    gTowerState.ritualItems = 16;
    Walk(6, "WD_OGOD");
    EXPECT_EQ(tst_Quests(), Keys{ "GOTOLABOR+" });
}

TEST_F(TowerZonesTest, TheBattleStartsOnceAndABattleKeyRephasesTheWaveCheck)
{
    Enter(6);
    Box("_BATTLE1", 8192, 8192);
    // Inside the battle box of 8192..10239, so it counts as a living opponent.
    GameObject* fighter = Make("T_SKELETON", otm_CREATURE, 9000, 9000);
    Walk(6, "W_6_1_4_45");
    EXPECT_EQ(Events(TOWER_EVENT_BOWLFIRE), 0) << "no battle before its zone";
    EXPECT_EQ(gTravels.size(), 1u);

    // On map 6 the wave check is booked under this event id. Its argument tells the phase: 1 while
    // a creature is left in the box and 2 once it is empty.
    Walk(6, "W_BATTLEENTER");
    EXPECT_TRUE(gTowerState.storyFlags & twf_BATTLE);
    ASSERT_EQ(Events(TOWER_EVENT_BOWLFIRE), 1);
    EXPECT_EQ(Event(TOWER_EVENT_BOWLFIRE)->arg, 1) << "a creature is left";
    EXPECT_EQ(Event(TOWER_EVENT_BOWLFIRE)->ticks, 480);
    Walk(6, "W_BATTLEENTER");
    EXPECT_EQ(Events(TOWER_EVENT_BOWLFIRE), 1) << "the battle runs: the zone starts nothing more";

    // A battle key on the floor: any zone restarts the wave check, with the phase afresh, and
    // nothing else happens there.
    GameObject* key = Make("BATTLEKEY1", otm_ITEM);
    key->flagsA |= ofa_HIDDEN;
    // The removed flag and the cleared type mask together take the creature out of the count.
    fighter->flagsA |= ofa_REMOVED;
    fighter->typeMask = 0;
    // Lets the running check use up some of its time. Finding 480 ticks again afterwards then
    // proves a fresh booking, and the count of one proves that the old booking was replaced.
    for (int f = 0; f < 5; f++) twr_RunTimedEvents();
    gTravels.clear();
    // The same zone asked for a teleport at the top of the test. With the key lying there it
    // restarts the wave check instead, so no travel may be recorded.
    Walk(6, "W_6_1_4_45");
    EXPECT_TRUE(gTravels.empty());
    ASSERT_EQ(Events(TOWER_EVENT_BOWLFIRE), 1) << "one chain, never a second";
    EXPECT_EQ(Event(TOWER_EVENT_BOWLFIRE)->arg, 2);
    EXPECT_EQ(Event(TOWER_EVENT_BOWLFIRE)->ticks, 480);
    EXPECT_FALSE(key->flagsA & ofa_HIDDEN) << "the last wave's key is shown";
}

TEST_F(TowerZonesTest, AClosedBeamAreaThrowsTheHeroBackWithAFlash)
{
    Enter(5);
    HeroAt(20000, 20000);
    Walk(5, "W_BEAMAREA3");
    // The hero is put at a fixed spot whatever his position was, facing half a turn (2048 of
    // 4096), with the camera's heading the same.
    EXPECT_EQ((std::array<i32, 3>{ hero->pos[0], hero->pos[1], hero->pos[2] }),
              (std::array<i32, 3>{ 45568, 3072, 115712 }));
    EXPECT_EQ(hero->yaw, 2048);
    EXPECT_EQ(gCameraHeading, 2048);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE) << "the cut-scene ended at once";
    // Moved away from the throw-back spot again; otherwise an ignored zone and a second throw
    // would look alike.
    HeroAt(20000, 20000);
    Walk(5, "W_BEAMAREA6");
    EXPECT_EQ(hero->pos[0], 20000) << "no such beam area";
}

TEST_F(TowerZonesTest, AllBeamSwitchesSolvedRaiseThePolderForGood)
{
    Enter(5);
    GameObject* polder = Make("BEAMPOLDER", 0x300000);
    GameObject* sw = Make("BEAMSWITCH3", otm_SWITCH);
    sw->area.sw.state = 2;
    // Two flags are set so that the check can tell clearing the polder's flag from clearing the
    // whole word: the battle's flag has to remain.
    gTowerState.storyFlags = twf_POLDER | twf_BATTLE;
    Walk(5, "W_BEAMDONE");
    // The walk takes the 0x200000 bit off the mask and leaves 0x100000.
    EXPECT_EQ(polder->typeMask, 0x100000u);
    EXPECT_EQ(gTowerState.beamStage, 2);
    EXPECT_EQ(gTowerState.storyFlags, twf_BATTLE);
    for (const char* z : { "W_BEAMAREA1", "W_BEAMAREA5", "E_BEAMSWITCH1", "E_BEAMSWITCH4", "W_BEAMDONE" })
        EXPECT_TRUE(cnyt_Done(z)) << z;
    EXPECT_EQ(stats.bonusExperience, 10000);
}

TEST_F(TowerZonesTest, TheCrateGhostCountsTheCratesInBothBoxes)
{
    Box("_OBEN", 4096, 4096);
    Box("_UNTEN", 8192, 8192);
    // Each row places crates in order: the first go into the upper box, the next into the lower
    // one, the rest into neither. With 2 up and 2 low, crates 3 and 4 are low and crate 5 is
    // outside both, which gives 0, 0, 1, 1, 0. A 7 means that the entry was left untouched.
    const struct {
        u8 solved;
        int up, low;   // crates 1.. in "_OBEN", the next ones in "_UNTEN", the rest elsewhere
        bool missingCrate, missingLower, called;
        std::array<u8, 5> crateLow;
    } kCases[] = {
        { 0, 2, 2, false, false, true, { 0, 0, 1, 1, 0 } },
        { 1, 4, 1, false, false, true, { 0, 0, 0, 0, 1 } },
        { 1, 5, 0, false, false, false, { 7, 7, 7, 7, 7 } },   // solved and all up: nothing
        { 0, 0, 5, true, false, true, { 1, 1, 1, 1, 0 } },     // the fifth crate is missing: outside
        { 0, 0, 5, false, true, true, { 0, 0, 0, 0, 0 } },     // no "_UNTEN": every crate outside it
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.solved) + " " + std::to_string(c.up) + " " + std::to_string(c.low));
        // Clearing the pool removes the last row's crates and the hero with them, so he is made
        // anew and both pointers are renewed.
        obj_ResetAll();
        gHeroObject = hero = obj_Create(okd_ANIMATED);
        const char* names[5] = { "SCHIEBE_1", "SCHIEBE_2", "SCHIEBE_3", "SCHIEBE_4", "SCHIEBE_5" };
        for (int i = 0; i < 5; i++) {
            if (c.missingCrate && i == 4) continue;
            // 5000 lies in the upper box of 4096..6143, 9000 in the lower one of 8192..10239, and
            // 20000 in neither.
            const i32 at = i < c.up ? 5000 : i < c.up + c.low ? 9000 : 20000;
            Make(names[i], otm_DRAGGABLE, at, at);
        }
        // Takes back the ghost's flag from the row before, since he does not come twice. The entry
        // follows after the crates exist, so that it can find them.
        twr_ResetState();
        Enter(5);
        // Cleared after the entry, so the entry cannot fill the pointer in again.
        if (c.missingLower) gTowerCratesLower = nullptr;
        gTowerState.cratesSolved = c.solved;
        // The 7 and the -1 below are values the count never produces; a row where the ghost is not
        // called must leave the 7 standing.
        for (u8& l : gTowerState.crateLow) l = 7;
        gTowerCratesUpperCount = gTowerCratesLowerCount = -1;
        Walk(5, "W_GHOSTTRIGGER");
        EXPECT_EQ(bool(gTowerState.storyFlags & twf_CRATEGHOST), c.called);
        EXPECT_EQ((std::array<u8, 5>{ gTowerState.crateLow[0], gTowerState.crateLow[1], gTowerState.crateLow[2],
                                      gTowerState.crateLow[3], gTowerState.crateLow[4] }),
                  c.crateLow);
        if (c.called) {
            EXPECT_EQ(gTowerCratesUpperCount, c.up);
            // Without the lower box nothing is counted as low. With the fifth crate missing, five
            // become four.
            EXPECT_EQ(gTowerCratesLowerCount, c.missingLower ? 0 : c.missingCrate ? c.low - 1 : c.low);
        }
        // Once called, the zone calls him no more.
        for (u8& l : gTowerState.crateLow) l = 9;
        Walk(5, "W_GHOSTTRIGGER");
        if (c.called) {
            EXPECT_EQ(gTowerState.crateLow[0], 9);
        }
    }
}

TEST_F(TowerZonesTest, TheZoneBoxHoldsItsBoundsAndNothingMissing)
{
    TriggerZone z = {};
    z.min[0] = z.min[1] = z.min[2] = 0;
    z.max[0] = z.max[1] = z.max[2] = 100;
    // x sits exactly on the upper bound and z on the lower one, and both still count as inside; y
    // at 101 is one step out. A null object or a null box gives 0.
    GameObject* o = Make("THING", 0, 100, 0);
    o->pos[1] = 50;
    EXPECT_EQ(twr_IsObjectInZoneBox(o, &z), 1);
    o->pos[1] = 101;
    EXPECT_EQ(twr_IsObjectInZoneBox(o, &z), 0);
    EXPECT_EQ(twr_IsObjectInZoneBox(nullptr, &z), 0);
    EXPECT_EQ(twr_IsObjectInZoneBox(o, nullptr), 0);
}

// --- item uses and the ritual bowl ---------------------------------------------------------------

TEST_F(TowerZonesTest, TheItemUsesWorkOnlyInTheirZones)
{
    // Four boxes that do not overlap, so standing in one never counts as standing in another. The
    // bowl needs a box because its fire keeps a pointer to that zone.
    Box("__RITUALUSE", 4096, 4096);
    Box("__BOOKUSE", 8192, 4096);
    Box("W_ASH", 12288, 4096);
    Box("E_BOWL", 4096, 8192);
    // ritualItems is a set of bits: the full urn adds 1, the black pearl 4 and the belladonna 2,
    // so the rows go 0, 1, 5, 7. At 7 the spellbook may be used in its own zone, which sets 16; at
    // 3 the pearl is lacking and it is refused.
    const struct {
        const char* item;
        const char* zone;   // null: the hero stands in none
        u8 ritualBefore;
        u32 used;
        u8 ritualAfter;
        Keys keys;
        std::array<u8, 3> colour;   // the bowl's, when it burns
    } kCases[] = {
        { "Q_URNEF", nullptr, 0, 0, 0, {}, {} },
        { "Q_URNEF", "__RITUALUSE", 0, 1, 1, { "QH_GOTASH" }, { 48, 48, 48 } },
        { "Q_BLACKPEARL", "__RITUALUSE", 1, 1, 5, { "QH_GOTPEARL" }, { 96, 37, 32 } },
        { "Q_TOLLKIRSCHE", "__RITUALUSE", 5, 1, 7, { "QH_GOTBELLADONNA" }, { 48, 16, 96 } },
        { "Q_BLACKPEARL", "__BOOKUSE", 0, 0, 0, {}, {} },
        { "Q_SPELLBOOK", "__RITUALUSE", 7, 0, 7, { "!BOOK_SPELLBOOK2" }, {} },
        { "Q_SPELLBOOK", "__BOOKUSE", 3, 0, 3, { "RITUAL_NOTALLITEMS" }, {} },
        { "Q_SPELLBOOK", "__BOOKUSE", 7, 1, 16, {}, { 16, 64, 128 } },
        { "Q_URNE", "__RITUALUSE", 0, 0, 0, {}, {} },
        { "Q_URNE", "W_ASH", 0, 1, 0, { "QH_URNF" }, {} },
    };
    // Kept across the rows on purpose: once the book's row has laid out the desk, the patch stays
    // through later entries, even with ritualItems back at 0.
    bool ritualBegun = false;
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.item) + " in " + (c.zone ? c.zone : "none"));
        Enter(5);
        gTowerFx.hallEffects = 0;   // the hall's fire outlives the entry; each case starts without it
        // Lines, timers and items of the row before would otherwise turn up in this row's checks.
        scr_Init();
        tim_Init();
        inv_Reset();
        inv_AddItem(c.item, 1);
        GameObject* ash = Make("TOWER ASH", otm_ITEM);
        if (c.zone) {
            StandIn(c.zone);
        } else {
            HeroAt(kAway, kAway);
        }
        // Set after the entry and just before the use, so the row's value is what the item meets.
        gTowerState.ritualItems = c.ritualBefore;
        EXPECT_EQ(obj_UseItem(c.item), c.used);
        EXPECT_EQ(gTowerState.ritualItems, c.ritualAfter);
        EXPECT_EQ(tst_QueuedKeys(), c.keys);
        const bool burns = c.colour[0] != 0;
        EXPECT_EQ(bool(gTowerFx.hallEffects & twh_BOWLFIRE), burns);
        if (burns) {
            EXPECT_EQ(gTowerFx.bowlFireZone, trg_FindZone("E_BOWL"));
            EXPECT_EQ((std::array<u8, 3>{ gTowerFx.bowlFireColour[0], gTowerFx.bowlFireColour[1],
                                          gTowerFx.bowlFireColour[2] }),
                      c.colour);
            ASSERT_NE(Event(TOWER_EVENT_BOWLFIRE), nullptr);
            EXPECT_EQ(Event(TOWER_EVENT_BOWLFIRE)->ticks, 240);
        }
        const bool urnFilled = std::string(c.item) == "Q_URNE" && c.used;
        EXPECT_EQ(bool(ash->flagsA & ofa_REMOVED), urnFilled);
        // One full urn is expected either because the ash has just filled it or because the row
        // began with it. The second holds even where the urn was used at the bowl: obj_UseItem
        // returns 1 there but leaves the item in the inventory.
        EXPECT_EQ(inv_GetCount("Q_URNEF"), urnFilled ? 1 : std::string(c.item) == "Q_URNEF" ? 1 : 0);
        ritualBegun |= c.ritualAfter == 16;
        EXPECT_EQ(cnyt_Patched(kPatches, "XDESK"), ritualBegun) << "the desk is laid out for the ritual";
        // The ritual is booked for 240 ticks, half a second at 480 a second; -1 stands for not
        // booked.
        EXPECT_EQ(Ticks(twr_RunRitual, 0), c.ritualAfter == 16 ? 240 : -1) << "the ritual half a second on";
        if (urnFilled) {
            EXPECT_TRUE(cnyt_Done("E_ASH") && cnyt_Done("W_ASH"));
        }
        // Renamed so that the next row's search for "TOWER ASH" cannot find this old object
        // instead of its own.
        ash->name = "GONE";
    }
}

TEST_F(TowerZonesTest, TheFullUrnBurnsGreyForHalfASecond)
{
    Box("__RITUALUSE", 4096, 4096);
    Enter(5);
    StandIn("__RITUALUSE");
    inv_AddItem("Q_URNEF", 1);
    ASSERT_EQ(obj_UseItem("Q_URNEF"), 1u);
    // The fire's event has 240 ticks, which is 15 frames of 16. After 14 of them 16 ticks are left
    // and it still burns.
    for (int f = 0; f < 14; f++) twr_Update();
    EXPECT_TRUE(gTowerFx.hallEffects & twh_BOWLFIRE);
    twr_Update();
    EXPECT_FALSE(gTowerFx.hallEffects & twh_BOWLFIRE) << "out after 240 ticks";
}

TEST_F(TowerZonesTest, TheBowlTakesWhatTheHeroCarriesFirstThatApplies)
{
    // The bowl takes one kind of item per use but the whole stock of it: two full urns go to 0 for
    // a single bit, and the pearl carried beside them stays for the next use. With nothing
    // fitting, the line depends on whether all three offerings are in.
    const struct {
        std::vector<std::pair<const char*, int>> carried;
        u8 ritualBefore, ritualAfter;
        Keys keys;
        std::vector<std::pair<const char*, int>> left;
    } kCases[] = {
        { { { "Q_URNEF", 2 }, { "Q_BLACKPEARL", 1 } }, 0, 1, { "QH_GOTASH" }, { { "Q_URNEF", 0 }, { "Q_BLACKPEARL", 1 } } },
        { { { "Q_BLACKPEARL", 3 }, { "Q_TOLLKIRSCHE", 1 } }, 1, 5, { "QH_GOTPEARL" }, { { "Q_BLACKPEARL", 0 }, { "Q_TOLLKIRSCHE", 1 } } },
        { { { "Q_TOLLKIRSCHE", 1 } }, 5, 7, { "QH_GOTBELLADONNA" }, { { "Q_TOLLKIRSCHE", 0 } } },
        { {}, 3, 3, { "QH_EMPTYBOWL" }, {} },
        { {}, 7, 7, { "QH_ALLBOWL" }, {} },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.keys[0]);
        Enter(5);
        scr_Init();
        inv_Reset();
        for (const auto& [item, n] : c.carried) inv_AddItem(item, n);
        gTowerState.ritualItems = c.ritualBefore;
        Act(5, "E_BOWL");
        EXPECT_EQ(tst_QueuedKeys(), c.keys);
        EXPECT_EQ(gTowerState.ritualItems, c.ritualAfter);
        EXPECT_TRUE(gTowerFx.hallEffects & twh_BOWLFIRE) << "the bowl lights every time";
        for (const auto& [item, n] : c.left) EXPECT_EQ(inv_GetCount(item), n) << item;
        EXPECT_EQ(hero->hitPoints, 100) << "the hero stands away from the fire";
    }
    // With all three placed, the book is needed: at its desk or by use in "__BOOKUSE".
    scr_Init();
    // The last row left ritualItems at 7 and the inventory empty, so what is lacking here is the
    // book. The next try has the book but one offering too few, and the third has both and uses
    // the book up.
    Act(5, "E_SPELLBOOK");
    inv_AddItem("Q_SPELLBOOK", 1);
    gTowerState.ritualItems = 3;
    Act(5, "E_SPELLBOOK");
    EXPECT_EQ(tst_QueuedKeys(), (Keys{ "RITUAL_NEEDBOOK", "RITUAL_NOTALLITEMS" }));
    gTowerState.ritualItems = 7;
    Act(5, "E_SPELLBOOK");
    EXPECT_EQ(gTowerState.ritualItems, 16);
    EXPECT_EQ(inv_GetCount("Q_SPELLBOOK"), 0);
    EXPECT_TRUE(cnyt_Patched(kPatches, "XDESK"));
}

TEST_F(TowerZonesTest, TheBowlsFireBurnsFiftyFourAndCanKill)
{
    Box("_BOWL1", 4096, 4096);
    Box("_BOWL2", 8192, 4096);
    // The fire takes 54 hit points in either of its two zones. 100 leaves 46 and 60 leaves 6;
    // exactly 54 kills, and 20 ends at 0 and does not go below it.
    const struct {
        const char* zone;
        u16 before, after;
        bool dies;
    } kCases[] = { { "_BOWL1", 100, 46, false }, { "_BOWL2", 60, 6, false }, { "_BOWL1", 54, 0, true },
                   { "_BOWL2", 20, 0, true },    { nullptr, 20, 20, false } };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.zone ? c.zone : "none") + " " + std::to_string(c.before));
        obj_ResetAll();
        gHeroObject = hero = obj_Create(okd_ANIMATED);
        hero->typeMask = otm_HERO;
        // A deadly row leaves mode_DYING set, so the mode is put back before the next entry.
        gGameMode = mode_PLAY;
        Enter(5);
        if (c.zone) {
            StandIn(c.zone);
        } else {
            HeroAt(kAway, kAway);
        }
        // Set after the entry and right before the action, so the difference is the fire's alone.
        hero->hitPoints = c.before;
        Act(5, "E_BOWL");
        EXPECT_EQ(hero->hitPoints, c.after);
        EXPECT_EQ(bool(gGameMode & mode_DYING), c.dies);
        // Drops whatever timers the row has booked, such as those of a death, before the pool is
        // cleared for the next one.
        tim_Init();
    }
}

TEST_F(TowerZonesTest, TheSpellbookOnItsShelfIsTakenAndItsStarGoes)
{
    Enter(5);
    GameObject* star = Make("STAR", otm_STAR, hero->pos[0], hero->pos[2] - 2048);
    star->pos[1] = hero->pos[1] + 2048;
    // The list of active objects is filled by hand, because no frame runs here that would gather
    // it. The count goes back to 0 below so that no entry of this test is used afterwards.
    gActiveObjects[0] = star;
    gActiveCount = 1;
    Act(5, "E_SPELLBOOK2");
    EXPECT_EQ(tst_PlayOut(), Keys{ "BOOK_SPELLBOOK" });
    gActiveCount = 0;
    EXPECT_TRUE(cnyt_Patched(kPatches, "XBOOK"));
    EXPECT_TRUE(cnyt_Done("E_SPELLBOOK2"));
    EXPECT_TRUE(star->flagsA & ofa_REMOVED);
}

// --- action zones --------------------------------------------------------------------------------

TEST_F(TowerZonesTest, TheConfiSwitchMovesTheDoorOnlyWhenTheyDisagree)
{
    // Names as the level gives them: nothing after the end, so the door moves at once.
    static char door[] = "CONFIDOOR5\0";
    static char lever[] = "SCONFI\0";
    // The two states count in opposite senses, so equal numbers mean that they disagree: 2 and 2
    // is an open door with the switch off, 0 and 0 a closed door with the switch on. Those are the
    // rows in which the door moves.
    const struct {
        u8 doorState;   // 0 closed, 2 open
        u8 switchState;   // 0 on, 2 off
        bool moves;
    } kCases[] = { { 2, 2, true }, { 0, 0, true }, { 2, 0, false }, { 0, 2, false } };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.doorState) + " " + std::to_string(c.switchState));
        obj_ResetAll();
        GameObject* d = Make(door, otm_DOOR);
        GameObject* s = Make(lever, otm_SWITCH);
        d->area.door.state = c.doorState;
        s->area.sw.state = c.switchState;
        Act(2, "SCONFI");
        // Asks whether the state changed at all, not for its new value.
        EXPECT_EQ(d->area.door.state != c.doorState, c.moves);
    }
}

TEST_F(TowerZonesTest, TheActionZonesOfTheCorridorLibraryHallAndLaboratory)
{
    // The same zone gives different results with the story's progress: "E_DOORLIB1" hands out the
    // quest at glasses stage 0 and nothing at 1, and the code lock speaks at ritual 7 but opens
    // silently at 16. The row for map 3 shows that a known name does nothing on a map without
    // action zones.
    const struct {
        int map;
        const char* zone;
        u8 glasses, ritual;
        Keys keys;
        Keys quests;
        int bonus;
    } kCases[] = {
        { 2, "ED_BOOKDOOR", 0, 0, {}, {}, 10000 },
        { 4, "ED_SECRETDOOR", 0, 0, {}, {}, 10000 },
        { 4, "E_DOORLIB1", 0, 0, {}, { "FINDGLASSES" }, 0 },
        { 4, "E_DOORLIB1", 1, 0, {}, {}, 0 },
        { 6, "E_ASH", 0, 0, { "QH_URNE" }, {}, 0 },
        { 6, "E_CODELOCK", 0, 7, { "QH_CODELOCK" }, { "RITUAL" }, 0 },
        { 3, "E_CODELOCK", 0, 7, {}, {}, 0 },   // a map without action zones
        { 6, "E_CODELOCK", 0, 16, {}, { "GOTOLABOR+" }, 0 },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.map) + " " + c.zone);
        scr_Init();
        quest_Clear();
        stats = {};
        gTowerState.glassesStage = c.glasses;
        gTowerState.ritualItems = c.ritual;
        // Re-armed for every row, so the check after the loop reflects the last one, where the
        // ritual is finished.
        trg_ResetZone(c.zone);
        Act(c.map, c.zone);
        EXPECT_EQ(tst_QueuedKeys(), c.keys);
        EXPECT_EQ(tst_Quests(), c.quests);
        EXPECT_EQ(stats.bonusExperience, c.bonus);
    }
    EXPECT_TRUE(cnyt_Done("E_CODELOCK")) << "opened after the ritual";

    // The ash with two empty urns: all go, one full urn comes.
    scr_Init();
    inv_AddItem("Q_URNE", 2);
    GameObject* ash = Make("TOWER ASH", otm_ITEM);
    Act(6, "E_ASH");
    EXPECT_EQ(tst_QueuedKeys(), Keys{ "QH_URNF" });
    EXPECT_EQ(inv_GetCount("Q_URNE"), 0);
    EXPECT_EQ(inv_GetCount("Q_URNEF"), 1);
    EXPECT_TRUE(ash->flagsA & ofa_REMOVED);
    EXPECT_TRUE(cnyt_Done("E_ASH") && cnyt_Done("W_ASH"));
}

TEST_F(TowerZonesTest, ThePillarSwitchesReArmTheirTeleportAndFlipTheirFlag)
{
    // The member pointer lets one loop check three different flags of the state block, each with
    // its own map, switch and teleport.
    const struct {
        int map;
        const char* zone;
        const char* teleport;
        u8 TowerState::*flag;
    } kCases[] = { { 4, "ED_SLIB1", "W_6_1_3_225", &TowerState::libraryPillar },
                   { 5, "ED_SCRYPT1", "W_6_1_5_170", &TowerState::hallPillar },
                   { 6, "ED_SLAB1", "W_6_1_4_45", &TowerState::labPillar } };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.zone);
        // Two pulls in a row: the flag goes from 0 to 1 and back to 0. The teleport is marked done
        // before both, since it has to be re-armed whichever way the flag flips.
        for (u8 expected : { 1, 0 }) {
            trg_MarkZoneDone(c.teleport);
            Act(c.map, c.zone);
            EXPECT_EQ(gTowerState.*c.flag, expected);
            EXPECT_FALSE(cnyt_Done(c.teleport));
        }
    }
}

TEST_F(TowerZonesTest, TheBeamSwitchesShiftTheOpenBeamAreaAndTheLeversTheLasers)
{
    // Each switch closes one beam area, by marking it done, and opens another.
    const struct {
        const char* zone;
        const char* done;
        const char* reset;
    } kCases[] = { { "E_BEAMSWITCH1", "W_BEAMAREA3", "W_BEAMAREA1" },
                   { "E_BEAMSWITCH3", "W_BEAMAREA4", "W_BEAMAREA3" },
                   { "E_BEAMSWITCH4", "W_BEAMAREA2", "W_BEAMAREA4" } };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.zone);
        // Both zones are first put into the opposite of the expected state, so that a switch that
        // did nothing would fail both checks.
        trg_ResetZone(c.done);
        trg_MarkZoneDone(c.reset);
        Act(5, c.zone);
        EXPECT_TRUE(cnyt_Done(c.done));
        EXPECT_FALSE(cnyt_Done(c.reset));
    }
    // The first visit sets the lasers to 2. One pull of the first lever takes the lasers at index
    // 0 and 3 to 1 and leaves index 1 alone.
    Enter(6);
    Act(6, "E_LASER1");
    EXPECT_EQ(gTowerState.laserStates[0], 1);
    EXPECT_EQ(gTowerState.laserStates[3], 1);
    EXPECT_EQ(gTowerState.laserStates[1], 2);
}

// --- talk and the bully --------------------------------------------------------------------------

TEST_F(TowerZonesTest, TalkOnTheMountainPath)
{
    Box("_ENEMYCOUNT1", 8192, 8192);
    const struct {
        int map;
        const char* npc;
        bool kobold, zone;
        Keys keys;
        u8 bully;
    } kCases[] = {
        { 13, "TALIS", false, true, { "TALIS_SAVEGOTHOS" }, 0 },
        { 13, "BULLY", true, true, { "BULLY_AWAY" }, 0 },    // a snow creature is still there
        { 13, "BULLY", false, false, { "BULLY_AWAY" }, 0 },  // no zone to count in
        { 13, "BULLY", false, true, {}, 2 },                 // he thanks the hero
        { 6, "BULLY", false, true, {}, 0 },
        { 13, "NOBODY", false, true, {}, 0 },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.map) + " " + c.npc + (c.kobold ? " kobold" : "") + (c.zone ? "" : " no zone"));
        scr_Init();
        tim_Init();
        gTowerState.bullyState = 0;
        GameObject* kobold = c.kobold ? Make("T_SNOWKOBOLD", otm_CREATURE, 9000, 9000) : nullptr;
        TriggerZone* zone = trg_FindZone("_ENEMYCOUNT1");
        // Changing the first letter makes the search by name fail, which stands for a map without
        // the zone. The pointer found before is kept, so the letter can be put back for the next
        // row.
        if (!c.zone) zone->name[0] = 'X';
        gMapNumber = c.map;
        twr_HandleTalk(c.npc);
        EXPECT_EQ(tst_QueuedKeys(), c.keys);
        // The grateful row reaches state 2 with no line queued yet: the first phase only starts
        // the scene, and the talk comes in later phases.
        EXPECT_EQ(gTowerState.bullyState, c.bully);
        zone->name[0] = '_';
        if (kobold) kobold->flagsA |= ofa_REMOVED, kobold->typeMask = 0;
        // Ends the cut-scene that the thanks began, so the next row does not start inside it.
        cam_EndCutScene();
    }
}

TEST_F(TowerZonesTest, TheBullyThanksOnceWithItsBonusAndLeaves)
{
    GameObject* bully = Make("BULLY", otm_TALKER, 67584, 30720);
    // Standing at the goal already, so the walk in the scene cannot hold up the phases.
    HeroAt(67584, 28672);   // already where he walks to
    gMapNumber = 13;
    twr_RunBullyThanks(0);
    EXPECT_EQ(gTowerState.bullyState, 2);
    EXPECT_TRUE(gGameMode & mode_SEQUENCE);
    // Throws away what the phase before has booked. The phase run next then leaves only its own
    // timers, and phase 2 can be read at 960 ticks, two seconds at 480 a second.
    tim_Init();
    twr_RunBullyThanks(1);
    EXPECT_EQ(Ticks(twr_RunBullyThanks, 2), 960) << "at least two seconds";
    tim_Init();
    twr_RunBullyThanks(12);
    // Phase 12 books two followers side by side, so 13 and 14 must both be found.
    EXPECT_NE(tst_Booked(twr_RunBullyThanks, 13), nullptr);
    EXPECT_NE(tst_Booked(twr_RunBullyThanks, 14), nullptr);
    tim_Init();
    stats = {};
    // The whole scene once more from phase 0, with timers and stats cleared, so that the bonus of
    // 10000 can be shown to be paid a single time over the full run.
    twr_RunBullyThanks(0);
    EXPECT_EQ(tst_PlayOut(), (Keys{ "ASBULLY_1TALK", "ASBULLY_QH1TALK", "ASBULLY_2TALK", "ASBULLY_QH2TALK",
                                    "!ASBULLY_3TALK", "ASBULLY_LTALK" }));
    EXPECT_EQ(stats.bonusExperience, 10000) << "once";
    EXPECT_TRUE(bully->flagsA & ofa_HIDDEN);
    EXPECT_EQ(tst_Quests(), Keys{ "HELPBULLY+" });
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

}   // namespace
