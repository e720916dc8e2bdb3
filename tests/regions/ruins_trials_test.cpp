// The masters' trials: the gear each trial takes and gives back, the weapon master's four waves,
// the torch puzzle, the floor plates with their pits, the bomb's ticks and the path platform.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "render/vfx.h"
#include "shell/datafile.h"
#include "shell/modes.h"
#include "tests/regions/flat_world.h"
#include "tests/regions/ruins_fixture.h"
#include "tests/support/scene_play.h"
#include "tools/ruins_writer.h"
#include "ui/quickslot.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/script.h"

namespace {

const char* const kPatches[] = { "BDECKEL" };
const char* const kZones[] = { "W_8_2_3_180" };

class RuinsTrialsTest : public RuinsScriptTest {
protected:
    // The base fixture's Load gets just the names this suite needs: one cell patch and the travel
    // zone that leads out of the trial maps.
    void SetUp() override { Load(kPatches, kZones); }
};

// --- the gear --------------------------------------------------------------------------------

struct Owned {
    // One item of the hero's gear with the count that must be there again after a trial.
    const char* item;
    int count;
};
// Each of the four groups has two entries, so a group's selection can differ from its first item.
// The five bombs show that whole counts come back and not merely one of each.
const Owned kOwned[] = { { "WP_DAGGER", 1 },     { "WP_AXE", 1 },        { "SP_ICECLAW", 1 }, { "SP_VORTEX", 1 },
                         { "DEF_CHAINMAIL", 1 }, { "DEF_RING_LIFE", 1 }, { "TL_BOMB", 5 },    { "TL_RADAR", 1 } };

// The hero's gear with a selection in every ring that is not its first owned entry.
void Equip()
{
    inv_SetPickupNotices(0);
    for (const Owned& o : kOwned) inv_AddItem(o.item, o.count);
    inv_SetPickupNotices(1);
    inv_SelectRingEntry(qsr_WEAPON, 5);    // the axe
    inv_SelectRingEntry(qsr_SPELL, 3);     // the vortex
    inv_SelectRingEntry(qsr_DEFENSE, 4);   // the chain mail
    inv_SelectRingEntry(qsr_TOOL, 2);      // the radar
    // The selections are synchronised last, after all four rings have their entry; the tests then
    // copy gHeroGear and gSelectedRows as the state to be restored.
    inv_SyncSelections();
}

// Every case goes through the same cycle: equip, remember, strip, compare, give back, compare. The
// state is checked three ways: item counts, the selection bytes in gHeroGear and the row pointers
// in gSelectedRows.
TEST_F(RuinsTrialsTest, EachTrialTakesAllButItsGroupAndGivesBackExactlyThatWithTheSelections)
{
    const struct {
        int trial;
        const char* kept;   // the prefix of the group left to the hero, null: none
        // Bit 0 stands for the weapon, 1 for the spell, 2 for the tool and 3 for the protection.
        // Trial 0 leaves the spells, so 0b1101 has bit 1 clear.
        u32 takenBytes;     // of weapon, spell, tool, protection
    } kCases[] = {
        { 0, "SP_", 0b1101 },  { 1, "WP_", 0b1110 },     { 2, "TL_", 0b1011 },
        { 3, "DEF_", 0b0111 }, { 0x105, "SP_", 0b1101 },   // any other argument is the group mask: weapons, protection
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.trial);
        // The inventory is emptied first, so no case inherits items or selections from the one
        // before.
        inv_Reset();
        Equip();
        const HeroGear before = gHeroGear;
        ItemCount* rowsBefore[QUICK_SLOT_RINGS];
        std::memcpy(rowsBefore, gSelectedRows, sizeof rowsBefore);
        // Without a selection other than the default the comparisons below could pass with nothing
        // restored, so the axe's entry 5 is confirmed first.
        ASSERT_EQ(before.weapon, 5);

        rui_StripTrialGear(c.trial);
        EXPECT_EQ(gPickupNotices, 1) << "notices on again";
        for (const Owned& o : kOwned) {
            // For a numbered trial the kept group is found by the item's name prefix; for the mask
            // 0x105 spells and tools stay.
            const bool kept = c.trial != 0x105
                                  ? std::strncmp(o.item, c.kept, std::strlen(c.kept)) == 0
                                  : std::strncmp(o.item, "SP_", 3) == 0 || std::strncmp(o.item, "TL_", 3) == 0;
            EXPECT_EQ(inv_GetCount(o.item), kept ? o.count : 0) << o.item;
        }
        // The four selections are read as neighbouring bytes starting at weapon, so this relies on
        // HeroGear keeping the order weapon, spell, tool, protection.
        const u8* bytes = &gHeroGear.weapon;
        const u8* was = &before.weapon;
        // The mask 0x105 clears the weapon and protection bytes, bits 0 and 3, and leaves spell
        // and tool as they were.
        const u32 taken = c.trial == 0x105 ? 0b1001 : c.takenBytes;
        for (int k = 0; k < 4; k++) EXPECT_EQ(bytes[k], (taken >> k) & 1 ? 0 : was[k]) << "selection " << k;

        rui_GiveBackTrialGear();
        for (const Owned& o : kOwned) EXPECT_EQ(inv_GetCount(o.item), o.count) << o.item << ": as it was";
        EXPECT_EQ(inv_GetCount("SP_FIREBALL"), 0) << "nothing the hero never had";
        EXPECT_EQ(inv_GetCount("WP_BOW_FIRE"), 0);
        EXPECT_EQ(inv_GetCount("DEF_MAGICAL_CAPE"), 0);
        EXPECT_EQ(inv_GetCount("TL_CLAW"), 0);
        EXPECT_EQ(std::memcmp(&gHeroGear, &before, sizeof before), 0) << "the same selections";
        // The pointers themselves are compared: each ring must select the very same inventory row
        // again, not just an equal index.
        EXPECT_EQ(std::memcmp(gSelectedRows, rowsBefore, sizeof rowsBefore), 0) << "the same items selected";
        // The travel's map change rebuilds the rings: the selections stand.
        for (QuickSlotRing& ring : gQuickSlotRings) inv_RebuildRing(ring.name);
        EXPECT_EQ(std::memcmp(&gHeroGear, &before, sizeof before), 0) << "after the rings are rebuilt";

        // The first return must use up what was stored, or leaving twice would double the five
        // bombs.
        rui_GiveBackTrialGear();
        EXPECT_EQ(inv_GetCount("TL_BOMB"), 5) << "a second exit gives nothing more";
    }
}

// Two strips follow each other with no return between them. The second must not overwrite the
// first one's store with the already reduced gear, or the weapons and the first selections would
// be lost for good.
TEST_F(RuinsTrialsTest, ATrialEnteredAgainBeforeTheGearCameBackLosesNothing)
{
    Equip();
    const HeroGear before = gHeroGear;
    rui_StripTrialGear(0);
    rui_StripTrialGear(1);
    // Trial 0 had taken the axe; it is in hand again here although the hero has not passed an
    // exit.
    EXPECT_EQ(inv_GetCount("WP_AXE"), 1) << "the weapon trial keeps the weapons";
    EXPECT_EQ(inv_GetCount("SP_ICECLAW"), 0);
    rui_GiveBackTrialGear();
    for (const Owned& o : kOwned) EXPECT_EQ(inv_GetCount(o.item), o.count) << o.item;
    EXPECT_EQ(std::memcmp(&gHeroGear, &before, sizeof before), 0);
}

TEST_F(RuinsTrialsTest, TheTrialMapStripsHalfASecondAfterArrivalAndItsExitGivesBack)
{
    Equip();
    // The map number must be set before rui_EnterMap, which chooses by it which trial's strip to
    // book.
    gMapNumber = 5;
    rui_EnterMap();
    Frame(5);
    EXPECT_EQ(inv_GetCount("WP_AXE"), 1) << "not yet";
    // With the frame above this makes 31, just over half a second at 60 frames a second.
    for (int f = 0; f < 30; f++) Frame(5);
    EXPECT_EQ(inv_GetCount("WP_AXE"), 0);
    EXPECT_EQ(inv_GetCount("TL_BOMB"), 5);
    rui_HandleWalkIn("W_8_2_3_180");
    EXPECT_EQ(inv_GetCount("WP_AXE"), 1);
    EXPECT_EQ(gHeroGear.weapon, 5);
    // The zone's name carries the journey: map 8, the numbers 2 and 3, and 180 degrees, which
    // becomes 2048 because a full turn is 4096.
    EXPECT_EQ(gRuinsMapChanges, (std::vector<std::array<int, 4>>{ { 8, 2, 3, 2048 } }));
}

// --- the weapon master -----------------------------------------------------------------------

TEST_F(RuinsTrialsTest, FourWavesOneAfterTheOtherThenThePassAndTheWayBack)
{
    const char* const kFighters[] = { "FD1", "FD1B", "FD2B", "FD1C", "FD2C", "FD3C", "FD1D", "FD2D", "FD3D", "FD4D" };
    // All ten fighters exist from the start but hidden, so a wave only has to show its own and the
    // test can tell a waiting fighter from an active one.
    for (const char* f : kFighters) cnyt_Named(f, okd_ANIMATED);
    const GameObject* master = Named("CHEFWEAPON", 10240, 8192);
    gMapNumber = 4;
    // Step 10 opens with the master's talk. The teleport into the arena and the first wave come
    // when that talk has been played out.
    rui_RunWeaponTrial(10);
    EXPECT_EQ(gRuinsState.weaponMasterTalk, 1);
    EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "!ASWEAPON1_MASTER1TALK" });
    ASSERT_EQ(gRuinsTeleports.size(), 1u);
    EXPECT_EQ(gRuinsTeleports[0], (std::array<i32, 3>{ 29696, 0, 31744 })) << "into the arena";
    EXPECT_TRUE(cnyt_Shown("FD1"));
    // Bit 0 marks FD1 as present; the low half of the word holds the fighters standing, the high
    // half those beaten.
    EXPECT_EQ(gRuinsState.trialWaves, 0x1u);
    EXPECT_FALSE(gSaveAllowed);
    gRuinsTeleports.clear();

    const struct {
        std::vector<const char*> falls, shows;
        // A beaten fighter's bit moves up by 16 and the next wave's bits are set. FD1's 0x1
        // becomes 0x10000, and with FD1B and FD2B at 0x30 that gives 0x10030. Their fall turns
        // 0x30 into 0x300000, and 0x700 for the three of the next wave makes 0x310700.
        u32 waves;
    } kWaves[] = {
        { { "FD1" }, { "FD1B", "FD2B" }, 0x10030 },
        { { "FD1B", "FD2B" }, { "FD1C", "FD2C", "FD3C" }, 0x310700 },
        { { "FD1C", "FD2C", "FD3C" }, { "FD1D", "FD2D", "FD3D", "FD4D" }, 0x731F000 },
        { { "FD1D", "FD2D", "FD3D", "FD4D" }, {}, 0xF7310000 },
    };
    for (const auto& w : kWaves) {
        SCOPED_TRACE(w.waves);
        for (const char* name : w.shows) EXPECT_FALSE(cnyt_Shown(name)) << name << " waits hidden";
        // The rules look fighters up by name, so a renamed one is gone for them while the object
        // itself lives on.
        for (const char* name : w.falls) obj_FindByName(name, 0)->name = "FALLEN";
        Frame(4);
        for (const char* name : w.shows) EXPECT_TRUE(cnyt_Shown(name)) << name;
        EXPECT_EQ(gRuinsState.trialWaves, w.waves);
    }
    // After the fourth wave nothing is left to show; the same frame must set the story bit, allow
    // saving again and bring the hero back to his master.
    EXPECT_TRUE(gRuinsState.story & rsb_WEAPON_TRIAL);
    EXPECT_TRUE(gSaveAllowed);
    ExpectBeside(master);
}

// Step 5 passes the trial. The way back needs the master's position, so with no such object the
// pass still counts but no teleport is asked for.
TEST_F(RuinsTrialsTest, WithoutTheMasterTheLastWaveEndsTheTrialWithoutATeleport)
{
    rui_RunWeaponTrial(5);
    EXPECT_TRUE(gRuinsState.story & rsb_WEAPON_TRIAL);
    EXPECT_TRUE(gRuinsTeleports.empty());
    rui_RunWeaponTrial(6);
    rui_RunWeaponTrial(-1);
    EXPECT_EQ(gRuinsState.trialWaves, 0u) << "other steps do nothing";
}

// --- the torches -----------------------------------------------------------------------------

GameObject* Torch(const char* name, bool lit)
{
    GameObject* t = obj_Create(okd_RIGID);
    t->name = name;
    t->typeMask |= otm_TORCH;
    t->area.torch.state = lit ? 0 : 2;
    return t;
}

// Counts the booked events with id 1, the repeating torch check; 1 means it is waiting, 0 that it
// has ended.
int TorchChecks()
{
    int n = 0;
    for (const RuinsTimedEvent& e : gRuinsState.events) n += e.eventId == 1;
    return n;
}

TEST_F(RuinsTrialsTest, OnlyTheSixTorchesSolveThePuzzleWithinASecond)
{
    const char* const kNames[12] = { "TORCH11", "TORCH12", "TORCH13", "TORCH14", "TORCH21", "TORCH22",
                                     "TORCH23", "TORCH24", "TORCH31", "TORCH32", "TORCH33", "TORCH34" };
    GameObject* torches[12];
    for (int i = 0; i < 12; i++) torches[i] = Torch(kNames[i], true);
    const GameObject* master = Named("CHEFMAGIC1", 12288, 6144);
    gMapNumber = 3;
    rui_EnterMap();
    // Bit i of the word stands for torch i in the order of kNames, so twelve burning torches read
    // 0xFFF.
    EXPECT_EQ(gRuinsState.torches, 0xFFF);
    EXPECT_EQ(TorchChecks(), 1) << "all twelve lit is no solution: the check comes again";
    // The bits of 2409 are 0, 3, 5, 6, 8 and 11; those six torches stay lit and the others go out.
    for (int i = 0; i < 12; i++) torches[i]->area.torch.state = (2409 >> i) & 1 ? 0 : 2;
    // The loop stops at the pass, so the hero's place is checked right after his return; 60 frames
    // bound the wait to a second.
    for (int f = 0; f < 60 && !(gRuinsState.story & rsb_MAGIC_TRIAL); f++) Frame(3);
    EXPECT_EQ(gRuinsState.torches, 2409);
    EXPECT_EQ(gRuinsState.story & (rsb_TORCHES_SOLVED | rsb_MAGIC_TRIAL), rsb_TORCHES_SOLVED | rsb_MAGIC_TRIAL);
    EXPECT_EQ(TorchChecks(), 0);
    ExpectBeside(master);

    // Entering again with the solved bit still set must not restart the check, or the pass would
    // run a second time.
    gMapNumber = 3;
    rui_EnterMap();
    EXPECT_EQ(TorchChecks(), 0) << "a solved puzzle queues no check";
}

// --- the plates ------------------------------------------------------------------------------

class RuinsPlatesTest : public RuinsTrialsTest {
protected:
    // The bytes of the written map 5, held by the fixture so that they last as long as the test.
    Bytes plates;
    void SetUp() override
    {
        // The base sets up first, then the written map 5 replaces its level, giving the tests the
        // real plate zones and pit patches. rui_EnterMap comes last because it works on the map
        // just loaded.
        RuinsTrialsTest::SetUp();
        rgnt_ReadLevel(plates, ruiw_Map(5));
        if (HasFatalFailure()) return;
        gMapNumber = 5;
        rui_EnterMap();
    }
    static u32 Ground(const char* zone)
    {
        const TriggerZone* z = trg_FindZone(zone);
        // The zone's lower corner picks the cell, 2048 units a side: with 10 columns, x 4100 and z
        // 2050 lie in column 2 of row 1, cell 12. The zone must exist; the pointer is not tested.
        const u32 cell = u32((z->min[2] / 2048) * gLevelMapColumns + z->min[0] / 2048);
        // Each cell takes two words, so cell 12 starts at word 24. The low four bits are dropped,
        // leaving the part that changes when a pit opens.
        return gLevelGrid[2 * cell] >> 4;
    }
    // Walks onto the plate of a bit: bit 6 is row 1 and letter 2, so zone "B_2C".
    void Step(int bit)
    {
        const char name[5] = { 'B', '_', char('1' + bit / 4), char('A' + bit % 4), 0 };
        rui_HandleWalkIn(name);
    }
};

TEST_F(RuinsPlatesTest, APairKeepsTheFieldAndASecondHalfPairClosesIt)
{
    // Taken before the first step, this one value serves for all four plates, whose closed ground
    // is the same.
    const u32 closed = Ground("B_1A");
    Step(0);
    EXPECT_NE(Ground("B_1A"), closed) << "the plate opens into a pit";
    Step(9);
    Step(4);
    EXPECT_EQ(gRuinsState.plates, (1u << 0) | (1u << 9) | (1u << 4)) << "one pair whole, one half open";
    EXPECT_NE(Ground("B_2A"), closed);
    // Plate 2 belongs with 5, while 4 still waits for 10. Two pairs are now half open, which
    // resets the field, the finished pair 0 and 9 included.
    Step(2);
    EXPECT_EQ(gRuinsState.plates, 0u) << "a second half-open pair closes every plate";
    for (const char* zone : { "B_1A", "B_3B", "B_2A", "B_1C" }) EXPECT_EQ(Ground(zone), closed) << zone;
    EXPECT_TRUE(gRuinsTeleports.empty());
}

TEST_F(RuinsPlatesTest, AllSixteenInPairsPassTheTrial)
{
    const GameObject* master = Named("CHEFTOOLS1", 16384, 12288);
    const int kPairs[8][2] = { { 0, 9 }, { 4, 10 }, { 2, 5 }, { 7, 13 }, { 8, 11 }, { 1, 6 }, { 14, 15 }, { 3, 12 } };
    for (const auto& p : kPairs) {
        Step(p[0]);
        Step(p[1]);
    }
    EXPECT_EQ(gRuinsState.plates, 0xFFFFu);
    EXPECT_TRUE(gRuinsState.story & rsb_TOOL_TRIAL);
    ExpectBeside(master);
    TriggerZone* z = trg_FindZone("B_1A");
    // The zone's flags sit in the last byte of its name field, here index 47. A plate still marked
    // done would not react to another step.
    EXPECT_FALSE(u8(z->name[47]) & tzf_DONE) << "each plate's zone is armed again";
}

TEST_F(RuinsPlatesTest, AMissingZoneOpensNoPitAndAPatchCellOffTheGridIsSkipped)
{
    // Two words per cell over the whole grid, so the copy below can show a change anywhere in it.
    const u64 words = 2 * u64(gLevelMapRows) * gLevelMapColumns;
    std::vector<u32> grid(gLevelGrid, gLevelGrid + words);
    rui_OpenPlateCells("B_9Z");
    EXPECT_TRUE(std::equal(grid.begin(), grid.end(), gLevelGrid)) << "no zone, no pit";

    // A plate in the last row of cells, whose pit reaches a row below the grid.
    TriggerZone* z = trg_FindZone("B_4D");
    // The 100 puts the corner inside the last row instead of on its edge.
    z->min[2] = (gLevelMapRows - 1) * 2048 + 100;
    CellPatch* grube = nullptr;
    for (u32 i = 0; i < gLevelHeader->cellPatchCount; i++)
        if (std::strncmp(gCellPatches[i].name, "BGRUBE", 6) == 0) grube = &gCellPatches[i];
    ASSERT_NE(grube, nullptr);
    // A patch's cell entries are two words long, and the first is an index into the grid. Entries
    // 0 and 1 are thus cell[0] and cell[2].
    u32* cell = gCellPatchCells + grube->start;
    const u32 column = u32(z->min[0] / 2048);
    // The bad entry comes first on purpose: skipping it must not keep the good one after it from
    // being written.
    cell[0] = u32(2 * (gLevelMapRows * gLevelMapColumns + column));   // one row past the last
    cell[2] = u32(2 * ((gLevelMapRows - 1) * gLevelMapColumns + column));
    const u32 past = gLevelGrid[cell[0]];
    rui_OpenPlateCells("B_4D");
    EXPECT_EQ(gLevelGrid[cell[0]], past) << "nothing written past the grid";
    EXPECT_NE(gLevelGrid[cell[2]], grid[cell[2]]) << "the cell on the grid opens";
}

// --- the bomb and the path platform ----------------------------------------------------------

std::vector<u32> BombBookings(int frames)
{
    std::vector<u32> args;
    for (int f = 0; f < frames; f++) {
        for (const RuinsTimedEvent& e : gRuinsState.events)
            if (e.eventId == 4 && (args.empty() || args.back() != e.argument)) args.push_back(e.argument);
        gMapNumber = 5;
        rui_Update();
    }
    return args;
}

TEST_F(RuinsPlatesTest, ACountdownOf3500TicksSevenTimesAtHalfSecondSteps)
{
    // The first tick is made by hand and books 3000. Each further one takes off 500, giving seven
    // bookings, and 400 frames leave ample time for seven half-second waits.
    rui_TickBomb(3500);
    // Each tick books the next; the one of 0 ms left ticks no more.
    EXPECT_EQ(BombBookings(400), (std::vector<u32>{ 3000, 2500, 2000, 1500, 1000, 500, 0 }));
    rui_TickBomb(0);
    EXPECT_TRUE(BombBookings(1).empty());
}

// The platform is driven by numbered steps. Event 3 carries the next step as its argument: step 0
// books step 1, step 1 books step 2, and step 2 ends the chain.
TEST_F(RuinsPlatesTest, ThePlatformStepsStartAndStopTheCountdownAndThePlatform)
{
    rui_RunMystPlatform(0);
    bool bomb = false, start = false;
    for (const RuinsTimedEvent& e : gRuinsState.events) {
        bomb |= e.eventId == 4 && e.ticksLeft == 240 && e.argument == 3500;
        start |= e.eventId == 3 && e.ticksLeft == 1920 && e.argument == 1;
    }
    EXPECT_TRUE(bomb && start);
    // Events and count are cleared together, so that the next booking lands in slot 0, where the
    // test reads it.
    std::memset(gRuinsState.events, 0, sizeof gRuinsState.events);
    gRuinsState.eventCount = 0;
    rui_RunMystPlatform(1);
    EXPECT_EQ(gRuinsState.events[0].eventId, 3u);
    EXPECT_EQ(gRuinsState.events[0].argument, 2u);
    rui_RunMystPlatform(2);
    rui_RunMystPlatform(7);
    EXPECT_EQ(gRuinsState.eventCount, 1) << "the stop and other steps book nothing";
}

}   // namespace
