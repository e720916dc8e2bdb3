// The ruins' action zones: the lake's fish, the crystal places, the seals, the mana stone, the tool
// master's levers, the ice ruins' bomb platforms and timed switches; and the orb temple's symbols,
// berries, parrot codes, thief ape, life pool and wall.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "render/particle.h"
#include "tests/regions/ruins_fixture.h"
#include "tests/support/scene_play.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/objtype.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"

namespace {

using Keys = std::vector<std::string>;

// Checks the ruins' zone handling on small hand-built scenes: the tests make or spawn just the
// objects a zone needs, set gRuinsState and the inventory, and hand the zone's name to
// rui_HandleAction through Act. Effects that come later sit in gRuinsState.events or among the
// timer's delayed calls, and Run steps both along with the boxes. Times are in ticks, 16 to a
// frame and 480 to a second, so many checks look one frame before a limit and again at it. State
// is shared through globals, which is why table-driven tests clear what the last case left. The
// parrot tests add a fixture with doors, berries and a way to play one whole feeding.
const char* const kZones[] = {
    "E_FISCH1A",   "E_FISCH1E",   "E_FISCH2A",     "E_GC",          "E_RC",          "E_BC",          "E_YC",
    "E_WC",        "E_SEALMAGIC", "E_SEALDEF",     "E_SEALMYST",    "E_SEALWEAPON",  "E_AREAD01",     "E_AREAD02",
    "E_AREAD03",   "E_AREAD04",   "E_AREAD05",     "E_AREAD06",     "E_LEVER1A",     "E_LEVER1B",     "E_LEVER2A",
    "E_LEVER2B",   "E_LEVER3A",   "E_LEVER3B",     "E_FEED1",       "E_USE1",        "E_USE2",        "E_USE3",
    "ED_LIFEPOOL", "_WALL",       "E_TRAIN_CODE1", "E_TRAIN_CODE3", "E_TRAIN_CODE4", "E_TRAIN_CODE5",
};

// Helpers for acting on a zone by name and looking at what it left behind. Enter runs the region's
// map entry, while Act just sets the map number, so region state built up by earlier calls
// survives.
class RuinsActionsTest : public RuinsScriptTest {
protected:
    // Keys of the lines that Run has played, in order. Lines still waiting are read with
    // tst_QueuedKeys instead.
    Keys said;

    void SetUp() override
    {
        // The zones listed above must be loaded before a test can reset one, mark it done or ask
        // whether it is done.
        Load({}, kZones);
        inv_SetPickupNotices(0);
    }
    void TearDown() override
    {
        inv_SetPickupNotices(1);
        obj_ResetWorldObjects();   // the doors and switches spawned here counted
        RuinsScriptTest::TearDown();
    }
    static void Enter(int m)
    {
        // rui_EnterMap takes no argument, so the map number has to be set before the call.
        gMapNumber = m;
        rui_EnterMap();
    }
    // The map number is free to differ from the map entered, which lets a test use a zone on the
    // wrong map.
    static void Act(int m, const char* zone)
    {
        gMapNumber = m;
        rui_HandleAction(zone);
    }
    // Frames of the map: boxes close on their first answer, delayed calls and events run.
    void Run(int m, int frames)
    {
        for (int f = 0; f < frames; f++) {
            // Lines are collected before the region's frame runs, so a line that Frame queues is
            // picked up on a later pass.
            for (const std::string& k : tst_PlayOut(1)) said.push_back(k);
            Frame(m);
        }
    }
    // A bare object of the given kind, with no row of the object type table behind it. That is
    // enough where a zone just looks up a name and writes to the object's area.
    static GameObject* Make(const char* name, u8 kind = okd_LOGIC)
    {
        GameObject* o = obj_Create(kind);
        o->name = name;
        return o;
    }
    // Goes through the object type table by key, for doors and levers whose own behaviour matters.
    // The result may be null, so callers that depend on the object assert it.
    static GameObject* SpawnAt(const char* key, const char* name)
    {
        const i32 at[3] = { 1024, 1024, 1024 };
        GameObject* o = obj_Spawn(key, at, nullptr);
        if (o) o->name = name;
        return o;
    }
    static int Pending(u32 id)
    {
        // Scans the whole event array and not just the first eventCount slots, so an event is
        // found wherever it sits.
        int n = 0;
        for (const RuinsTimedEvent& e : gRuinsState.events) n += e.eventId == id;
        return n;
    }
};

// --- map 6 ---------------------------------------------------------------------------------------

TEST_F(RuinsActionsTest, AFishCallsOnlyAnIdleTurtleAndLiesThreeSecondsInMind)
{
    Enter(6);
    // The two ends differ in z alone, 4096 against 40960, so a swapped first and second target
    // would show.
    const i32 a[3] = { 10240, 0, 4096 }, e[3] = { 10240, 0, 40960 };
    for (int k = 0; k < 3; k++) gRuinsFishPoints[0][k] = a[k], gRuinsFishPoints[1][k] = e[k];
    GameObject* shell = Make("TURTLE1", okd_RIGID);
    TurtleArea* t = rui_Turtle(shell);
    // A null target means the turtle must not be sent anywhere: its target then has to keep the
    // marker value 7 written before the zone is used.
    const struct {
        const char* zone;
        int fish;
        i16 stateBefore, stateAfter;
        const i32 *target, *second;
        Keys keys;
    } kCases[] = {
        { "E_FISCH1A", 0, 0, 0, nullptr, nullptr, { "ODRICK_FISHBONE" } },   // no fish: only his line
        { "E_FISCH1A", 2, 0, 1, a, e, {} },
        { "E_FISCH1E", 1, 0, 1, e, a, {} },
        { "E_FISCH1E", 3, 3, 3, nullptr, nullptr, {} },   // still ferrying: a new fish, the turtle swims on
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.stateBefore) + " " + std::to_string(c.fish));
        // Removes the fish laid by the case before, which the search for R_FISH would otherwise
        // find.
        obj_ResetAll();
        shell = Make("TURTLE1", okd_RIGID);
        t = rui_Turtle(shell);
        t->state = c.stateBefore;
        for (i32& v : t->target) v = 7;
        inv_Reset();
        if (c.fish) inv_AddItem("R_FISH", c.fish);
        for (i32& v : gRuinsState.fishPos) v = 0;
        scr_Init();
        Act(6, c.zone);
        EXPECT_EQ(tst_QueuedKeys(), c.keys);
        // Stocks of 2, 1 and 3 fish all end at 0: one use spends every fish the hero carries.
        EXPECT_EQ(inv_GetCount("R_FISH"), 0);
        EXPECT_EQ(t->state, c.stateAfter);
        if (c.target) {
            EXPECT_EQ(std::vector<i32>(t->target, t->target + 3), std::vector<i32>(c.target, c.target + 3));
            EXPECT_EQ(std::vector<i32>(t->secondTarget, t->secondTarget + 3), std::vector<i32>(c.second, c.second + 3));
        } else {
            // Covers both the use without fish and the turtle in state 3, which keeps its course
            // although a new fish is laid.
            EXPECT_EQ(t->target[0], 7);
        }
        GameObject* fish = obj_FindByName("R_FISH", 0);
        if (!c.fish) {
            EXPECT_EQ(fish, nullptr);
            EXPECT_EQ(gRuinsState.fishPos[0], 0);
            continue;
        }
        ASSERT_NE(fish, nullptr);
        const i32 centre[3] = { 1024, 0, 1024 };
        // The fish lies at the zone's centre in x and z, with its height taken from the ground or
        // water there.
        const i32 at[3] = { 1024, obj_GetGroundAndWater(centre, nullptr), 1024 };
        EXPECT_EQ(std::vector<i32>(fish->pos, fish->pos + 3), std::vector<i32>(at, at + 3));
        EXPECT_EQ(fish->typeMask, otm_AMBIENT);
        // No contact mask and no size: the fish is there to be seen and takes no part in contacts.
        EXPECT_EQ(fish->contactMask, 0u);
        EXPECT_EQ(fish->radius + fish->height, 0);
        EXPECT_EQ(fish->life, 3000);
        EXPECT_EQ(std::vector<i32>(gRuinsState.fishPos, gRuinsState.fishPos + 3), std::vector<i32>(at, at + 3));
    }
    // The last fish is forgotten 1440 ticks later.
    Run(6, 1440 / 16 - 1);
    // After 89 frames, or 1424 ticks, the place is still remembered; the 90th frame completes 1440
    // ticks and clears all three coordinates. No frames ran during the cases, so the last fish's
    // time starts in full here.
    EXPECT_NE(gRuinsState.fishPos[0], 0);
    Run(6, 1);
    EXPECT_EQ(std::vector<i32>(gRuinsState.fishPos, gRuinsState.fishPos + 3), std::vector<i32>(3, 0));
}

// --- map 1 ---------------------------------------------------------------------------------------

TEST_F(RuinsActionsTest, EachCrystalShowsItselfOpensItsDoorLiftsItsRingAndLowersItsBarrier)
{
    // A null door, ring or barrier means that none of that sort may react. The bits do not follow
    // the table's order: green 1, yellow 2, blue 4, red 8, white 16.
    const struct {
        const char* zone;
        const char* item;
        const char* crystal;
        const char* door;
        const char* ring;
        u8 bit;
        const char* barrier;
    } kCases[] = {
        { "E_GC", "CRYSTAL_GREEN", "GCRYSTAL", "GDOOR", "BALL", 1, "BARRIERE1" },
        { "E_RC", "CRYSTAL_RED", "RCRYSTAL", "RDOOR", "RING1", 8, nullptr },
        { "E_BC", "CRYSTAL_BLUE", "BCRYSTAL", "BDOOR", "RING2", 4, "BARRIERE3" },
        { "E_YC", "CRYSTAL_YELLOW", "YCRYSTAL", "YDOOR", "RING3", 2, "BARRIERE2" },
        { "E_WC", "CRYSTAL_WHITE", "WCRYSTAL", nullptr, nullptr, 16, nullptr },   // lifts and opens nothing
    };
    const char* const kDoors[] = { "GDOOR", "RDOOR", "BDOOR", "YDOOR" };
    const char* const kRings[] = { "BALL", "RING1", "RING2", "RING3" };
    const char* const kBarriers[] = { "BARRIERE1", "BARRIERE2", "BARRIERE3" };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.zone);
        obj_ResetAll();
        // Drops delayed calls left from the case before, so a ring that moves was moved by this
        // case's crystal.
        tim_Init();
        gRuinsState.crystals = 0;
        // All the doors, rings and barriers are made in each case, so the checks also show that
        // the ones belonging to other crystals stay as they are.
        for (const char* d : kDoors) Make(d, okd_ANIMATED);
        for (const char* r : kRings) Make(r, okd_RIGID);
        for (const char* b : kBarriers) Make(b, okd_RIGID);
        GameObject* crystal = Make(c.crystal, okd_RIGID);
        // Two different mesh numbers make the swap visible: the crystal starts on 3 and must take
        // over its fullMesh, 7.
        crystal->visual.rigid.model = 3;
        rui_Crystal(crystal)->fullMesh = 7;
        trg_ResetZone(c.zone);

        Act(1, c.zone);   // without the crystal nothing happens
        EXPECT_EQ(crystal->visual.rigid.model, 3);
        EXPECT_EQ(gRuinsState.crystals, 0);
        EXPECT_FALSE(cnyt_Done(c.zone));

        // Two are given so that the count of 1 afterwards proves a single crystal was spent.
        inv_AddItem(c.item, 2);
        Act(2, c.zone);   // the crystal room's zones belong to map 1 alone
        EXPECT_EQ(gRuinsState.crystals, 0);
        Act(1, c.zone);
        EXPECT_EQ(crystal->visual.rigid.model, 7);
        EXPECT_EQ(inv_GetCount(c.item), 1);
        EXPECT_TRUE(cnyt_Done(c.zone));
        EXPECT_EQ(gRuinsState.crystals, c.bit);
        for (const char* d : kDoors)
            EXPECT_EQ(rui_ColourDoor(obj_FindByName(d, 0))->doorOpen, c.door && std::strcmp(d, c.door) == 0) << d;
        // A barrier told to go down has request 2; the untouched ones stay at 0. Red and white
        // name no barrier, so for them all three must read 0.
        for (const char* b : kBarriers)
            EXPECT_EQ(rui_Barrier(obj_FindByName(b, 0))->request, c.barrier && std::strcmp(b, c.barrier) == 0 ? 2 : 0)
                << b;
        // The ring comes down 600 ms (288 ticks) later.
        for (int f = 0; f < 288 / 16; f++) tim_Update();
        for (const char* r : kRings) EXPECT_EQ(rui_Ring(obj_FindByName(r, 0))->ringState, 0) << r;
        // Eighteen updates make exactly 288 ticks and the ring has not moved yet; the delayed call
        // comes with this nineteenth one.
        tim_Update();
        for (const char* r : kRings)
            EXPECT_EQ(rui_Ring(obj_FindByName(r, 0))->ringState, c.ring && std::strcmp(r, c.ring) == 0) << r;
        inv_Reset();
    }
}

// --- map 2 ---------------------------------------------------------------------------------------

TEST_F(RuinsActionsTest, ASealZoneUsedAgainWithoutAnItemGivesTheSecondHint)
{
    const struct {
        const char* zone;
        const char* item;
        const char* seal;
        u32 bit;
        const char* first;
        const char* second;
    } kCases[] = {
        { "E_SEALMAGIC", "Q_SCROLL", "SEAL SCROLL", rsb_SEAL_SCROLL, "QH_SEALSCROLL1", "QH_SEALSCROLL2" },
        { "E_SEALDEF", "Q_SHIELD", "SEAL SHIELD", rsb_SEAL_SHIELD, "QH_SEALSHIELD1", "QH_SEALSHIELD2" },
        { "E_SEALMYST", "Q_GEAR", "SEAL GEAR", rsb_SEAL_GEAR, "QH_SEALGEAR1", "QH_SEALGEAR2" },
        { "E_SEALWEAPON", "Q_SWORD", "SEAL SWORD", rsb_SEAL_SWORD, "QH_SEALSWORD1", "QH_SEALSWORD2" },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.zone);
        // Clears the queued lines, and the story bits go back to 0 next, so each seal is judged by
        // its own two hints and its own bit.
        scr_Init();
        gRuinsState.story = 0;
        cnyt_Named(c.seal);
        Act(2, c.zone);
        inv_AddItem(c.item, 1);
        Act(2, c.zone);
        EXPECT_TRUE(cnyt_Shown(c.seal));
        EXPECT_EQ(inv_GetCount(c.item), 0);
        EXPECT_EQ(gRuinsState.story, c.bit);
        // Three uses, two lines: the first without the item gives the first hint, the second
        // spends the item and shows the seal in silence, and this one gives the second hint.
        Act(2, c.zone);
        EXPECT_EQ(tst_QueuedKeys(), (Keys{ c.first, c.second }));
    }
}

// --- maps 3 and 5 --------------------------------------------------------------------------------

TEST_F(RuinsActionsTest, TheManaStoneFillsTheHerosManaInADustOfStars)
{
    stats.mana = 3, stats.maxMana = 40;
    // Starts from an empty particle array, so the 32 counted below all come from the mana stone.
    prt_Init();
    Act(3, "E_MANASTONE");
    EXPECT_EQ(stats.mana, 40);
    int made = 0;
    for (const Particle& p : gParticles) made += p.kind == 1;
    EXPECT_EQ(made, 32);
}

TEST_F(RuinsActionsTest, TheToolMastersLeversStartTheirPlatformsAndTheBomb)
{
    Enter(5);
    GameObject* p4 = Make("MYSTP4", okd_RIGID);
    // Both flags are set beforehand to show that lever 3 clears prf_NOSWITCH and leaves
    // prf_RUNNING alone.
    p4->area.platform.runFlags = prf_NOSWITCH | prf_RUNNING;
    Act(5, "E_MYSW2");
    // Lever 2 books two timed events at once, one with id 4 and one with id 3; the latter is the
    // id the bomb platforms' steps use.
    EXPECT_EQ(Pending(4), 1);
    EXPECT_EQ(Pending(3), 1);
    Act(5, "E_MYSW3");
    EXPECT_EQ(p4->area.platform.runFlags, prf_RUNNING);
}

// --- map 10 --------------------------------------------------------------------------------------

TEST_F(RuinsActionsTest, TheSecondSwitchBeforeTheFirstOnlyTurns)
{
    Enter(10);
    Act(10, "E_AREAD02");
    // No bit and no timed event: out of turn, the switch does not begin a run of its own.
    EXPECT_EQ(gRuinsState.areaSwitches, 0);
    EXPECT_EQ(gRuinsState.eventCount, 0);
}

TEST_F(RuinsActionsTest, TheSwitchRunInTimeOpensTheDoorAndALateSwitchEndsIt)
{
    struct Step {
        const char* zone;
        int framesAfter;   // of 16 ticks
    };
    // In time: each next switch well before its check; the sixth within nine seconds of the fifth.
    const Step kInTime[] = { { "E_AREAD01", 200 }, { "E_AREAD02", 100 }, { "E_AREAD03", 200 },
                             { "E_AREAD04", 200 }, { "E_AREAD05", 200 }, { "E_AREAD06", 0 } };
    Enter(10);
    GameObject* door = SpawnAt("IR_DOORWING", "IRDOOR3");
    ASSERT_NE(door, nullptr);
    const u8 closed = door->area.door.state;
    // The longest wait, 200 frames, is 3200 ticks or about 6.7 s. That stays under the 5760 ticks
    // after the first switch and the 4320 after the fifth. The sixth waits 0 frames, so the checks
    // below see the moment it is used.
    for (const Step& s : kInTime) {
        SCOPED_TRACE(s.zone);
        Act(10, s.zone);
        Run(10, s.framesAfter);
    }
    // The mask keeps the five low bits, 1 + 2 + 4 + 8 + 16 = 31, and leaves any higher bit out of
    // the comparison.
    EXPECT_EQ(gRuinsState.areaSwitches & 0x1F, 0x1F);
    EXPECT_TRUE(gCutSceneKind != cam_CUT_NONE) << "the door's view";
    // Using the sixth switch starts the view and does not itself move the door; that happens while
    // the view plays.
    EXPECT_EQ(door->area.door.state, closed);
    // The fifth check always ends the run; the view has opened the door by then.
    Run(10, 4320 / 16 + 400);
    // The 270 frames of the fifth switch's check and 400 more have passed, so the run is wiped
    // even though it succeeded, while the door keeps its new state.
    EXPECT_EQ(gRuinsState.areaSwitches, 0);
    EXPECT_NE(door->area.door.state, closed);

    // Late: the second switch after the first's twelve seconds does nothing.
    Enter(10);
    Act(10, "E_AREAD01");
    // 360 frames of 16 ticks are the full 5760, so the first switch's check has come due and wiped
    // its bit. The second switch then finds the same state as if the first had never been used.
    Run(10, 5760 / 16);
    EXPECT_EQ(gRuinsState.areaSwitches, 0);
    Act(10, "E_AREAD02");
    EXPECT_EQ(gRuinsState.areaSwitches, 0);
}

TEST_F(RuinsActionsTest, TheBombPlatformsRunForTheirTimes)
{
    Enter(10);
    // A step books the next one as event 3 with the step number as its argument. From step 0 the
    // chain is 2736 + 960 = 3696 ticks, or 7.7 s, up to step 2; from step 5 it is 1920 + 240 =
    // 2160 ticks, or 4.5 s, up to step 7.
    const struct {
        int step;
        i32 ticks;   // until the next step
        int next;
    } kSteps[] = { { 0, 2736, 1 }, { 1, 960, 2 }, { 5, 1920, 6 }, { 6, 240, 7 } };
    for (const auto& s : kSteps) {
        SCOPED_TRACE(s.step);
        // The slots and the count are cleared together so that they agree, and so that a match can
        // come from this step alone.
        std::memset(gRuinsState.events, 0, sizeof gRuinsState.events);
        gRuinsState.eventCount = 0;
        rui_RunBombPlatforms(s.step);
        bool found = false;
        for (const RuinsTimedEvent& e : gRuinsState.events)
            found |= e.eventId == 3 && e.ticksLeft == s.ticks && e.argument == u32(s.next);
        EXPECT_TRUE(found);
    }
    // Steps 2 and 7 end the two chains above, and numbers without a step, such as -1, must book
    // nothing either.
    for (int step : { 2, 3, 4, 7, 8, 10, -1 }) {
        SCOPED_TRACE(step);
        std::memset(gRuinsState.events, 0, sizeof gRuinsState.events);
        gRuinsState.eventCount = 0;
        rui_RunBombPlatforms(step);
        EXPECT_EQ(gRuinsState.eventCount, 0) << "a stop, or no step";
    }
}

// --- map 9: the symbols --------------------------------------------------------------------------

TEST_F(RuinsActionsTest, TheLeversSolveTheSymbolsFromTheDefaultsAndGiveTheBonusOnce)
{
    Enter(9);
    for (const char* lever : kRuinsLevers) ASSERT_NE(SpawnAt("ORB_LEVER", lever), nullptr);
    // Kept from the start, so the same three objects can be checked for their sound flag once the
    // puzzle is solved.
    GameObject* gen[3] = { gRuinsGenerators[0], gRuinsGenerators[1], gRuinsGenerators[2] };
    for (GameObject* g : gen) ASSERT_NE(g, nullptr);
    // The lever is still on within 1.4 s: a second use does nothing.
    Act(9, "E_LEVER1A");
    EXPECT_EQ(gRuinsState.symbols[0], 0);
    // 41 frames are 656 of the 672 ticks, so the lever is one frame short of being back and the
    // use that follows must not turn the symbol again.
    Run(9, 672 / 16 - 1);
    Act(9, "E_LEVER1A");
    EXPECT_EQ(gRuinsState.symbols[0], 0);
    EXPECT_EQ(gRuinsState.story & rsb_GENERATORS, 0u) << "1B still stands at 1";
    // The rest of the solution: 1B twice, 2A twice, 3B once, each after its lever is back.
    const char* const kUses[] = { "E_LEVER1B", "E_LEVER1B", "E_LEVER2A", "E_LEVER2A", "E_LEVER3B" };
    // A generator stops when both its symbols are right. 1A is set already, yet the first turn of
    // 1B stops nothing, since it goes from 1 to 2; the second brings it to 0 and stops generator
    // 1.
    const u32 kStopped[] = { 0, rsb_GENERATOR1, rsb_GENERATOR1, rsb_GENERATOR1 | rsb_GENERATOR2, rsb_GENERATORS };
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        // The 42 frames a lever needs and 20 to spare, so none of the five uses is lost to a lever
        // that is still on.
        Run(9, 672 / 16 + 20);
        Act(9, kUses[i]);
        EXPECT_EQ(gRuinsState.story & rsb_GENERATORS, kStopped[i]);
        EXPECT_EQ(stats.bonusExperience, i == 4 ? 15000 : 0);
    }
    // In the order 1A, 1B, 2A, 2B, 3A, 3B. 3A was never used and is right at 2, so the solution is
    // not simply all zeros.
    EXPECT_EQ(std::vector<u8>(gRuinsState.symbols, gRuinsState.symbols + 6), (std::vector<u8>{ 0, 0, 0, 0, 2, 0 }));
    // No symbol object was made here, so the puzzle is solved from the stored numbers alone and a
    // missing object does not stop a lever.
    EXPECT_EQ(obj_FindByName("SYMBOL1A", 0), nullptr);
    for (GameObject* g : gen) EXPECT_FALSE(g->flagsA & ofa_SOUND);
    // The list includes 2B and 3A, which were not used: solving closes all six zones.
    for (const char* z : { "E_LEVER1A", "E_LEVER1B", "E_LEVER2A", "E_LEVER2B", "E_LEVER3A", "E_LEVER3B" })
        EXPECT_TRUE(cnyt_Done(z)) << z;
    // Once more, straight: no second bonus.
    Run(9, 672 / 16 + 20);
    // The function is called directly because the lever zones are done by now. The 4 is lever 3A's
    // place in the symbols array.
    rui_TurnSymbolLever("LEVER3A", 4);
    rui_TurnSymbolLever("LEVER3A", 4);
    Run(9, 672 / 16 + 20);
    rui_TurnSymbolLever("LEVER3A", 4);
    EXPECT_EQ(stats.bonusExperience, 15000);
}

// --- map 9: berries, codes and the parrot --------------------------------------------------------

TEST_F(RuinsActionsTest, ACodeTaughtWhileTheParrotIsAwayIsOnlySaid)
{
    Enter(9);
    // A code learned earlier makes both outcomes visible: it must stay while the parrot is away
    // and be replaced, not added to, once he sits at the bait.
    gRuinsState.story = rsb_CODE_B;
    Act(9, "E_TRAIN_CODE3");
    EXPECT_EQ(tst_QueuedKeys(), (Keys{ "QH_SAYCODEC" }));
    EXPECT_EQ(gRuinsState.story, rsb_CODE_B);
    gParrotAtBait = 1;
    Act(9, "E_TRAIN_CODE3");
    // The queue was not cleared in between, so the first entry is the hero's line from the attempt
    // without the parrot.
    EXPECT_EQ(tst_QueuedKeys(), (Keys{ "QH_SAYCODEC", "QH_SAYCODEC", "PARROT_CODEC" }));
    EXPECT_EQ(gRuinsState.story, rsb_CODE_C);
}

TEST_F(RuinsActionsTest, TheFirstBerriesOpenTheQuest)
{
    Act(9, "E_BERRIES");
    Act(9, "E_BERRIES");
    EXPECT_EQ(inv_GetCount("R_BERRIES"), 2);
    // Both uses give a berry, but the quest is entered just once.
    EXPECT_EQ(tst_Quests(), (Keys{ "TODEFENCE" }));
}

// The parrot is taught, fed at the place, arrives, repeats its code and flies off again.
class RuinsParrotTest : public RuinsActionsTest {
protected:
    GameObject* doors[3] = {};
    void SetUp() override
    {
        RuinsActionsTest::SetUp();
        // The map is entered before the doors and berries are made, so they are added to a region
        // state that is already set up.
        Enter(9);
        const char* const kNames[3] = { "DOOR1", "DOOR2", "DOOR3" };
        for (int i = 0; i < 3; i++) doors[i] = SpawnAt("ORB_BAMBUSDOOR", kNames[i]);
        for (const char* b : { "BERRY_USE1", "BERRY_USE2", "BERRY_USE3", "BERRY_FEED1" }) cnyt_Named(b);
        inv_AddItem("R_BERRIES", 9);
    }
    // Teaches the code while the parrot sits, lays berries at the zone and lets the parrot arrive,
    // then plays until it is free again.
    void Feed(const char* code, const char* zone)
    {
        // Teaching stores the code only while this is set, and the bait is then reset so that the
        // berries laid next start a new visit.
        gParrotAtBait = 1;
        Act(9, code);
        rui_ResetParrotBait(0);
        Act(9, zone);
        // Laying the berries must have put rui_BaitParrot in the hook. Calling the hook by hand
        // then plays the parrot's arrival, with no flight to simulate.
        ASSERT_EQ(gParrotBaitTaken, rui_BaitParrot);
        gParrotBaitTaken(nullptr);
        // The repeated call must not count the code a second time: after one Feed the tests find
        // parrotCode at 1, not 2.
        gParrotBaitTaken(nullptr);   // every frame while it eats
        for (int f = 0; f < 2000 && gParrotAtBait; f++) Run(9, 1);
    }
    // A door on its way counts as open too, so a test need not wait for the movement to finish.
    static bool Open(const GameObject* door)
    {
        const u8 s = door->area.door.state;
        return s == dst_OPENING || s == dst_OPEN || s == dst_OPEN_NOW;
    }
};

TEST_F(RuinsParrotTest, CodesCDAndEAtTheThirdPlaceOpenTheThirdDoor)
{
    const i32 bait[3] = { 1024, 3072, 1024 };
    Feed("E_TRAIN_CODE3", "E_USE3");
    EXPECT_EQ(gRuinsState.parrotCode, 1);
    Feed("E_TRAIN_CODE4", "E_USE3");
    EXPECT_EQ(gRuinsState.parrotCode, 2);
    EXPECT_FALSE(Open(doors[2]));
    // Lays berries once more without an arrival, to read the bait's position; this spends a berry
    // and leaves the code count at 2.
    Act(9, "E_USE3");
    EXPECT_EQ(std::vector<i32>(gParrotBait, gParrotBait + 3), std::vector<i32>(bait, bait + 3));
    rui_ResetParrotBait(0);
    Feed("E_TRAIN_CODE5", "E_USE3");
    EXPECT_EQ(gRuinsState.parrotCode, 3);
    EXPECT_TRUE(Open(doors[2]));
    EXPECT_FALSE(Open(doors[0]) || Open(doors[1]));
    EXPECT_EQ(stats.bonusExperience, 15000);
    EXPECT_EQ(tst_Quests(), (Keys{ "MASTERDEFENCE", "TODEFENCE+" }));
    EXPECT_EQ(gParrotHomeSet, 1) << "the parrot flies home";
    EXPECT_EQ(std::vector<i32>(gParrotHome, gParrotHome + 3), (std::vector<i32>{ 20480, 4096, 20480 }));
    // Nine berries at the start, less three feedings and the one laid to read the bait's position,
    // leave 5.
    EXPECT_EQ(inv_GetCount("R_BERRIES"), 5);
}

TEST_F(RuinsParrotTest, CodeDBeforeCResetsTheParrotsCode)
{
    // The right order C, D, E takes the count from 0 to 3. At 2 the place waits for E, so D is
    // wrong and puts the count back to 0.
    gRuinsState.parrotCode = 2;
    Feed("E_TRAIN_CODE4", "E_USE3");
    EXPECT_EQ(gRuinsState.parrotCode, 0);
    EXPECT_FALSE(Open(doors[2]));
    // Teaching gives the hero's line and the parrot's reply; the arrival adds the parrot's line
    // once more, and the second call of the hook adds none.
    EXPECT_EQ(said, (Keys{ "QH_SAYCODED", "PARROT_CODED", "PARROT_CODED" }));
}

TEST_F(RuinsParrotTest, AtAFeedingPlaceTheParrotEatsAndFliesOffAfterThreeToFourSeconds)
{
    Act(9, "E_FEED1");
    EXPECT_TRUE(cnyt_Shown("BERRY_FEED1"));
    // A null name means the parrot has arrived at the berries laid last, here those of E_FEED1.
    rui_BaitParrot(nullptr);
    EXPECT_FALSE(cnyt_Shown("BERRY_FEED1"));
    ASSERT_EQ(Pending(1), 1);
    for (const RuinsTimedEvent& e : gRuinsState.events) {
        if (e.eventId != 1) continue;
        // 1440 ticks are 3 s, and a varying part below 492 ticks is added, so the stay ends after
        // little more than 4 s at the latest.
        EXPECT_GE(e.ticksLeft, 1440);
        EXPECT_LT(e.ticksLeft, 1440 + 492);
    }
    EXPECT_TRUE(tst_QueuedKeys().empty());
}

TEST_F(RuinsParrotTest, TheThiefApeTakesOnlyTheBerriesLaidAtTheSecondPlace)
{
    GameObject* ape = cnyt_Named("THIEFAPE", okd_ANIMATED);
    // Takes away the nine berries from SetUp, so that the first use finds none and gives the hint.
    inv_Reset();
    Act(9, "E_USE2");
    EXPECT_EQ(tst_QueuedKeys(), (Keys{ "QH_NEEDBERRIES" }));
    inv_AddItem("R_BERRIES", 2);
    Act(9, "E_USE2");
    EXPECT_TRUE(gCutSceneKind != cam_CUT_NONE);
    EXPECT_TRUE(cnyt_Shown("BERRY_USE2"));
    EXPECT_EQ(ape->pos[0], 145408);
    Run(9, 3000);
    EXPECT_EQ(gCutSceneKind, cam_CUT_NONE);
    EXPECT_FALSE(cnyt_Shown("BERRY_USE2"));
    EXPECT_FALSE(cnyt_Shown("THIEFAPE"));
    // Two before and two after: the berries laid for the ape cost the hero nothing in the end.
    EXPECT_EQ(inv_GetCount("R_BERRIES"), 2);
    // Once the big ape is dealt with the place feeds the parrot.
    gRuinsState.story |= rsb_BIG_APE;
    // With the big ape's story bit set the same zone spends a berry for good and hooks up the
    // parrot in place of the ape's scene.
    Act(9, "E_USE2");
    EXPECT_EQ(inv_GetCount("R_BERRIES"), 1);
    EXPECT_EQ(gParrotBaitTaken, rui_BaitParrot);
}

// A missing ape, door or zone skips its step; the berry name keeps to its buffer and a place digit
// is read only where the name has one.
TEST_F(RuinsParrotTest, WhatTheMapLacksIsSkipped)
{
    // Takes away the doors and berry objects that SetUp made, so the steps below look for names
    // that are not there.
    obj_ResetAll();
    inv_AddItem("R_BERRIES", 9);
    rui_RunThiefApe(0);
    Run(9, 3000);
    EXPECT_EQ(gCutSceneKind, cam_CUT_NONE);

    // Two codes are already right, so E completes the series and reaches the step that looks for
    // the third door.
    gRuinsState.parrotCode = 2;
    Feed("E_TRAIN_CODE5", "E_USE3");   // no door 3: no view, the parrot still flies home
    EXPECT_EQ(gRuinsState.parrotCode, 3);
    EXPECT_EQ(gCutSceneKind, cam_CUT_NONE);
    EXPECT_EQ(gParrotHomeSet, 1);

    rui_ResetParrotBait(0);
    rui_BaitParrot("E_FEED_OF_A_NAME_FAR_TOO_LONG");   // no such zone: no target
    EXPECT_EQ(gParrotBait[0], 0);
    // The leading E becomes BERRY and the rest follows until the buffer is full: 15 characters fit
    // here, and the remainder of the name is cut off.
    EXPECT_EQ(std::string(gRuinsBerryName), "BERRY_FEED_OF_A");
    // Puts a full name with a digit in the buffer first, so the plain BERRY expected below cannot
    // pass with leftovers of this one.
    rui_BaitParrot("E_USE3");
    rui_BaitParrot("E");   // too short a name to hold a place digit
    EXPECT_EQ(std::string(gRuinsBerryName), "BERRY");
    scr_Init();
    // The arrival works on the name stored last, BERRY. Without a place digit it counts as a
    // feeding place: no code is said and the flying-off event is booked.
    rui_BaitParrot(nullptr);
    EXPECT_TRUE(tst_QueuedKeys().empty()) << "a feeding place, not a door's";
    EXPECT_EQ(Pending(1), 1);
}

// --- map 9: the life pool and the wall -----------------------------------------------------------

TEST_F(RuinsActionsTest, TheLifePoolHealsWhatItHoldsAndIsReArmed)
{
    RuinsLifePool& pool = gRuinsState.lifePool;
    stats.maxHitPoints = 100;
    const struct {
        u16 hp;
        i32 level;
        u16 hpAfter;
        i32 draining;
    } kCases[] = { { 100, 614400, 100, 0 }, { 40, 614400, 100, 60 * 4096 }, { 40, 20 * 4096 + 5, 60, 20 * 4096 + 5 } };
    // A point costs 4096. At 100 of 100 nothing is drawn and the pool stays ready; 60 missing
    // points drain 245760. A level of 81925 pays for 20 points, and the leftover 5 drains with
    // them, so the pool ends empty.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.hp);
        pool = { c.level, 614400, 0, 0, 1, {} };
        gHeroObject->hitPoints = c.hp;
        // Hit points are held both in the hero's object and in his stats, so both are set here and
        // both are checked after the healing.
        stats.hitPoints = i16(c.hp);
        // Marked done beforehand, so the check after Act shows that the zone itself clears the
        // mark and can be used again.
        trg_MarkZoneDone("ED_LIFEPOOL");
        Act(9, "ED_LIFEPOOL");
        EXPECT_FALSE(cnyt_Done("ED_LIFEPOOL"));
        EXPECT_EQ(gHeroObject->hitPoints, c.hpAfter);
        EXPECT_EQ(stats.hitPoints, c.hpAfter);
        EXPECT_EQ(pool.draining, c.draining);
        EXPECT_EQ(pool.ready, c.draining ? 0 : 1);
    }
}

TEST_F(RuinsActionsTest, TheResetSwitchShowsTheWallComingDownOnlyOnce)
{
    Enter(9);
    rui_RaiseWall(0);
    EXPECT_EQ(gRuinsState.story & (rsb_WALL_UP | rsb_WALL_RAISED), rsb_WALL_UP | rsb_WALL_RAISED);
    EXPECT_TRUE(gCutSceneKind != cam_CUT_NONE);
    Run(9, 3000);
    // The raising view must be over, or the cut scene checked after the switch might still be this
    // one.
    ASSERT_EQ(gCutSceneKind, cam_CUT_NONE);
    Act(9, "E_RESETSWITCH");
    EXPECT_TRUE(gCutSceneKind != cam_CUT_NONE);
    // Lowering clears the bit for a standing wall, which is why the second use of the switch finds
    // nothing to show.
    EXPECT_EQ(gRuinsState.story & (rsb_WALL_UP | rsb_WALL_LOWERED), rsb_WALL_LOWERED);
    Run(9, 3000);
    Act(9, "E_RESETSWITCH");
    EXPECT_EQ(gCutSceneKind, cam_CUT_NONE) << "no wall to show";
    // The wall is down again, yet raising it a second time starts no view: having been raised once
    // is remembered apart from whether it stands.
    rui_RaiseWall(0);
    EXPECT_EQ(gCutSceneKind, cam_CUT_NONE) << "raised once already";
}

}   // namespace
