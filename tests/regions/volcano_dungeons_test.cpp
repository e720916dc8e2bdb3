// The set-up of the volcano's dungeons and outer maps on the canyon tests' small fixture map: the
// patches, helpers and lights each entry makes from the story block.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "regions/common/region.h"
#include "regions/volcano/volcano.h"
#include "render/light.h"
#include "shell/datafile.h"
#include "shell/modes.h"
#include "tests/regions/volcano_script_fixture.h"
#include "ui/questlog.h"
#include "world/collision.h"
#include "world/script.h"

namespace {

// Each test puts named objects and story values in place, runs the entry of one map and reads back
// what it left behind: object areas and flags, patches, zones, lights and booked calls. The story
// values in gVolcanoState have to be written before Enter, because the set-up takes its decisions
// during that one call. Tests with several cases call SetUp again for each, so that the objects
// and marks of one case don't reach the next, and they make their objects anew after it. Values
// that the entry should write start out different, so that an untouched field can't pass for a
// written one.
const char* const kPatches[] = { "SCHALTER_1", "RIDDLELIGHT", "CHAINL2", "CHAINL3", "CHAINL4", "CHAINL5",
                                 "CHAINK3",    "CHAINK4",     "CHAINK5", "WURM_1",  "WURM_2",  "BWALL",
                                 "KARTE_1",    "KARTE_2",     "BEHAELTER" };
// The first zone is marked done by a test before its entry; the second is marked by the entry
// itself once the wyrm is dead.
const char* const kZones[] = { "BDX_BWALL", "WD_WYRMTOT" };

class VolcanoDungeonsTest : public volcano_script::VolcanoScriptTest {
protected:
    // Each test enters its map itself.
    void SetUp() override
    {
        // The same small level serves for each map under test: Enter only changes gMapNumber
        // afterwards.
        Load(2, kPatches, kZones);
        // A fatal failure inside Load returns from Load alone, so it has to be asked for here
        // before going on.
        if (HasFatalFailure()) return;
        lgt_Init();
        gVolcanoFrame = {};
        gVolcanoDungeon = {};
        // Saving starts allowed, so that the 0 read after the wyrm's entry can only come from the
        // entry.
        app_SetSaveAllowed(1);
    }
    void TearDown() override
    {
        VolcanoScriptTest::TearDown();
        // Lights made by an entry must not stay behind for the next test.
        lgt_Init();
    }
    static bool Patched(const char* name) { return cnyt_Patched(kPatches, name); }
    static void Enter(int map)
    {
        // The map number goes in first, since the entry chooses its set-up by it.
        gMapNumber = map;
        vlc_EnterMap();
    }
    // Counts the live objects of that name. An object may have no name, so the pointer is tested
    // before the compare.
    static int Named(const char* name)
    {
        int n = 0;
        for (int i = 0; i < gLiveCount; i++)
            if (gCurrentLive[i]->name && !std::strcmp(gCurrentLive[i]->name, name)) n++;
        return n;
    }
    // Puts a shown object where the entry will meet it; the set-up gets no pointer and has to find
    // it by its name.
    static GameObject* At(const char* name, i32 x, i32 y, i32 z, u8 kind = okd_RIGID)
    {
        GameObject* o = Shown(name, kind);
        o->pos[0] = x, o->pos[1] = y, o->pos[2] = z;
        return o;
    }
};

TEST_F(VolcanoDungeonsTest, TheFirstDungeonsSwitchRiddleWaitsOnlyWhileDoorSevenIsShut)
{
    // With the door open, states 0, 1 and 4 give the flags 0x01, and states 2 and 3 give 0x80.
    // With it shut the same states leave the flags at 0.
    const u8 states[6] = { 0, 2, 1, 4, 3, 2 };
    for (int open = 0; open < 2; open++) {
        // The framework has already run SetUp once and will run TearDown once more at the end, so
        // both have to bear being repeated.
        SetUp();
        GameObject* door = At("DOOR7", 0, 0, 0);
        door->typeMask |= otm_DOOR;
        // Door state 0 is the shut case and 2 the open one; nothing else differs between the two
        // passes.
        door->area.door.state = u8(open ? 2 : 0);
        static const char* const kNames[6] = { "SWITCH1", "SWITCH2", "SWITCH3", "SWITCH4", "SWITCH5", "SWITCH6" };
        GameObject* switches[6];
        for (int i = 0; i < 6; i++) {
            switches[i] = At(kNames[i], 0, 0, 0);
            switches[i]->area.sw.state = states[i];
        }
        gVolcanoState.dungeonArrived = 1;
        Enter(2);
        if (open) {
            EXPECT_EQ(gVolcanoSwitchLogic, nullptr);
            const u8 flags[6] = { 0x01, 0x80, 0x01, 0x01, 0x80, 0x80 };
            for (int i = 0; i < 6; i++) EXPECT_EQ(switches[i]->area.sw.switchFlags, flags[i]) << i;
        } else {
            ASSERT_NE(gVolcanoSwitchLogic, nullptr);
            const VolcanoSwitchLogic* l = vlc_Area<VolcanoSwitchLogic>(gVolcanoSwitchLogic);
            EXPECT_EQ(l->pattern, 29);
            EXPECT_EQ(l->countdown, 1);
            EXPECT_EQ(l->match, vlc_RunSwitchRiddleSolved);
            EXPECT_EQ(l->mismatch, nullptr);
            EXPECT_EQ(gVolcanoSwitchLogic->behave, vlc_UpdateSwitchLogic);
            EXPECT_EQ(gVolcanoDungeon.floorSwitchCount, 6);
            EXPECT_EQ(gVolcanoDungeon.floorSwitches[5], switches[5]);
            for (GameObject* sw : switches) EXPECT_EQ(sw->area.sw.switchFlags, 0);
        }
        // The torch checkers don't depend on the door: two are made in both passes.
        EXPECT_EQ(Named("TORCHCHECKER"), 2);
        TearDown();
    }
}

TEST_F(VolcanoDungeonsTest, TheFirstArrivalRidesTheLiftDownAndALaterOneFindsItCrooked)
{
    GameObject* lift = At("SHACH LIFT", 4096, 3000, 4096);
    // The entry uses this bit up: it is set here and has to be gone after Enter.
    gGameMode |= mode_LIFT;
    Enter(2);
    EXPECT_EQ(lift->behave, vlc_UpdateShachLift);
    EXPECT_EQ(vlc_Area<VolcanoShachLift>(lift)->off, 1);
    EXPECT_EQ(vlc_Area<VolcanoShachLift>(lift)->stopHeight, 6144);
    EXPECT_EQ(vlc_Area<VolcanoShachLift>(lift)->state, 0);
    EXPECT_FALSE(gGameMode & mode_LIFT);
    EXPECT_EQ(gVolcanoState.dungeonVisited, 1);
    bool booked = false;
    // The slot a call is booked in isn't known, so the whole table is searched.
    for (const DelayedCall& c : gDelayedCalls) booked = booked || c.routine == vlc_RunDungeonArrival;
    EXPECT_TRUE(booked);
    // Back again after the arrival: the lift lies on the ground, rolled.
    SetUp();
    lift = At("SHACH LIFT", 4096, 3000, 4096);
    // Neither this roll nor the height of 3000 is what the entry should leave, so 50 and 1024
    // below show that it wrote both.
    lift->roll = 200;
    gVolcanoState.dungeonArrived = 1;
    Enter(2);
    EXPECT_EQ(vlc_Area<VolcanoShachLift>(lift)->state, 5);
    EXPECT_EQ(lift->pos[1], 1024) << "the fixture's ground";
    EXPECT_EQ(lift->roll, 50);
    for (const DelayedCall& c : gDelayedCalls) EXPECT_NE(c.routine, vlc_RunDungeonArrival);
}

TEST_F(VolcanoDungeonsTest, TheChainsFollowTheirBits)
{
    // No bits show the three CHAINK patches, and 0x1C, which is bits 2, 3 and 4, shows the four
    // CHAINL ones instead. Each case also names the patches that must stay away, as the two sets
    // exclude each other here.
    const struct {
        u8 bits;
        const char* patched[4];
        const char* not_[4];
    } cases[] = { { 0, { "CHAINK3", "CHAINK4", "CHAINK5" }, { "CHAINL2", "CHAINL3", "CHAINL4", "CHAINL5" } },
                  { 0x1C, { "CHAINL2", "CHAINL3", "CHAINL4", "CHAINL5" }, { "CHAINK3", "CHAINK4", "CHAINK5" } } };
    for (const auto& c : cases) {
        SetUp();
        gVolcanoState.chainBits = c.bits;
        Enter(3);
        for (const char* p : c.patched) {
            // Three names in an array of four leave a null at the end.
            if (!p) continue;
            EXPECT_TRUE(Patched(p)) << int(c.bits) << " " << p;
        }
        for (const char* p : c.not_) {
            if (!p) continue;
            EXPECT_FALSE(Patched(p)) << int(c.bits) << " " << p;
        }
        ASSERT_NE(gVolcanoSwitchLogic, nullptr);
        // The switch logic is made with the same pattern whichever chains show.
        EXPECT_EQ(vlc_Area<VolcanoSwitchLogic>(gVolcanoSwitchLogic)->pattern, 7);
        EXPECT_EQ(gVolcanoDungeon.skipNextMoonZone, 1);
        TearDown();
    }
}

TEST_F(VolcanoDungeonsTest, AGearAtItsOpenAngleHasLoweredItsBlock)
{
    static const char* const kNames[3] = { "SHACHGEAR_1", "SHACHGEAR_2", "SHACHGEAR_3" };
    GameObject* gears[3];
    for (int i = 0; i < 3; i++) gears[i] = At(kNames[i], 8192 * (i + 1), 2048, 4096);
    GameObject* wheel = At("RAD1", 20480, 30000, 8192);
    // 0x10000 + 1024 is 66560, and cut to 16 bits it is 1024 again, the angle at which the first
    // gear is open.
    gVolcanoState.gearAngles[0] = 0x10000 + 1024;   // only the low 16 bits count
    gVolcanoState.gearAngles[1] = 1024;            // gear 2 opens at 2048
    gVolcanoState.gearAngles[2] = 2048;
    Enter(3);
    // Gears 1 and 3 stand at their open angles, so their blocks go down by 20480, from 2048 to
    // -18432. Gear 2 is only halfway, and its block stays at the gear's own height.
    const i32 down[3] = { 2048 - 20480, 2048, 2048 - 20480 };
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(gears[i]->pitch, u16(gVolcanoState.gearAngles[i])) << i;
        ASSERT_NE(gVolcanoDungeon.gearBlocks[i], nullptr) << i;
        EXPECT_EQ(gVolcanoDungeon.gearBlocks[i]->pos[1], down[i]) << i;
        EXPECT_EQ(gVolcanoDungeon.gearBlocks[i]->yaw, 1024);
        ASSERT_NE(BoxOf(gVolcanoDungeon.gearBlocks[i]), nullptr);
        EXPECT_EQ(BoxOf(gVolcanoDungeon.gearBlocks[i])->max[1], 6144);
    }
    EXPECT_EQ(wheel->behave, vlc_UpdateBladeWheel);
    GameObject* block = vlc_Area<VolcanoBladeWheel>(wheel)->block;
    ASSERT_NE(block, nullptr);
    // The wheel's block lies the same 20480 below its wheel, at 9520.
    EXPECT_EQ(block->pos[1], 30000 - 20480);
}

TEST_F(VolcanoDungeonsTest, TheWyrmDungeonFollowsTheFightsEnd)
{
    // Killed: its platform rides, the dead wyrm's zone is done and the wall patch shows.
    GameObject* platform = At("PLATFORMDRAGON", 0, 0, 0);
    // Hidden beforehand, so that the entry has to bring it into view.
    platform->flagsA |= ofa_HIDDEN;
    gVolcanoState.wyrmDead = 1;
    gVolcanoState.wyrmMusic = 2;
    Enter(4);
    EXPECT_FALSE(platform->flagsA & ofa_HIDDEN);
    EXPECT_TRUE(cnyt_Done("WD_WYRMTOT"));
    EXPECT_TRUE(Patched("WURM_2"));
    EXPECT_EQ(gVolcanoDungeon.skipNextMoonZone, 1);
    // Alive after the save hint: saving stays forbidden.
    SetUp();
    gVolcanoState.saveHintShown = 1;
    Enter(4);
    EXPECT_TRUE(Patched("WURM_2"));
    EXPECT_EQ(gSaveAllowed, 0u);
    // The first half marked this zone done, so the check also relies on SetUp having cleared that
    // mark.
    EXPECT_FALSE(cnyt_Done("WD_WYRMTOT"));
}

// The wyrm's own entry comes with the wyrm; the set-up asks the region's factory for it.
const char* gAskedFor;
// Not cleared between the cases, so it may be read only when gAskedFor shows that a request came
// in.
i32 gAskedAt[3];
// Notes what was asked for and where, and makes nothing; the entry has to go on with the null it
// gets. The position is copied, as the pointer need not outlive the call.
GameObject* RecordCreature(const char* key, const i32 pos[3], const char*)
{
    gAskedFor = key;
    for (int k = 0; k < 3; k++) gAskedAt[k] = pos[k];
    return nullptr;
}

TEST_F(VolcanoDungeonsTest, TheWyrmIsMadeOnEntryOnlyOnceTheHeroHasWokenIt)
{
    // A reference into the live table: the changes below take effect for the entry, and the copy
    // in saved is needed to undo them.
    RegionHandlers& volcano = gRegionHandlers[6];
    const RegionHandlers saved = volcano;
    volcano.CreateCreature = RecordCreature;
    volcano.CreateBoss = nullptr;
    // The wyrm is asked for with a music value of 1 or 2 while it lives. Values 0 and 200 count as
    // not woken, and a dead wyrm isn't made even with 1.
    const struct {
        u8 music, dead;
        bool made;
    } cases[] = { { 0, 0, false }, { 1, 0, true }, { 2, 0, true }, { 200, 0, false }, { 1, 1, false } };
    for (const auto& c : cases) {
        SetUp();
        gAskedFor = nullptr;
        gVolcanoState.wyrmMusic = c.music, gVolcanoState.wyrmDead = c.dead;
        Enter(4);
        EXPECT_EQ(gAskedFor != nullptr, c.made) << int(c.music) << " " << int(c.dead);
        if (gAskedFor) {
            EXPECT_STREQ(gAskedFor, "V_WYRM");
            EXPECT_EQ(gAskedAt[0], 138076);
            EXPECT_EQ(gAskedAt[2], 137216);
        }
        TearDown();
    }
    // The loop uses EXPECT throughout, because an ASSERT would leave the test before this line and
    // the recorder would stay in the table.
    volcano = saved;
}

TEST_F(VolcanoDungeonsTest, TheSecondWyrmsPartsAreRemovedOnlyWhileTheyAreStillItsOwn)
{
    GameObject* own = At("W2PART", 0, 0, 0);
    GameObject* reused = At("OTHER", 0, 0, 0);
    gVolcanoWyrm2Parts = {};
    gVolcanoWyrm2Parts.parts[0] = own, gVolcanoWyrm2Parts.serials[0] = own->serial;
    // A serial one off is what a slot given to another object looks like. The entry has to compare
    // serials before removing, or it would take away an object that only shares the pointer.
    gVolcanoWyrm2Parts.parts[1] = reused, gVolcanoWyrm2Parts.serials[1] = reused->serial + 1;
    gVolcanoWyrm2Parts.count = 2;
    gVolcanoState.wyrmWallBroken = 1;
    Enter(4);
    EXPECT_TRUE(Patched("WURM_1"));
    EXPECT_TRUE(own->flagsA & ofa_REMOVED);
    EXPECT_FALSE(reused->flagsA & ofa_REMOVED);
}

TEST_F(VolcanoDungeonsTest, TheBallRiddleLaysItsSunkBallsAndLightsTheOtherHoles)
{
    // Balls and lights add up to the three holes in each case. A count of 9 is held to three
    // balls, and 200 is taken as none.
    const struct {
        u8 placed;
        int balls, lights;
    } cases[] = { { 0, 0, 3 }, { 2, 2, 1 }, { 3, 3, 0 }, { 200, 0, 3 }, { 9, 3, 0 } };
    for (const auto& c : cases) {
        SetUp();
        gVolcanoState.ballsPlaced = c.placed;
        Enter(5);
        int lights = 0;
        // A hole with a ball in it has no light, and its pointer is null.
        for (Light* l : gVolcanoDungeon.holeLights) lights += l != nullptr;
        EXPECT_EQ(Named("V_KUGEL"), c.balls) << int(c.placed);
        EXPECT_EQ(lights, c.lights) << int(c.placed);
        for (int i = 0; i < gLiveCount; i++) {
            GameObject* b = gCurrentLive[i];
            if (!b->name || std::strcmp(b->name, "V_KUGEL") != 0) continue;
            EXPECT_EQ(b->pos[1], 7782);
            EXPECT_EQ(b->behave, vlc_DrawBallGlow);
        }
        TearDown();
    }
    // A solved first hole: a red ball on point 2.
    SetUp();
    gVolcanoState.ballsPlaced = 1;
    Enter(5);
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* b = gCurrentLive[i];
        if (!b->name || std::strcmp(b->name, "V_KUGEL") != 0) continue;
        EXPECT_EQ(b->pos[0], kVolcanoTrackPoints[2][0]);
        EXPECT_EQ(b->colour[0], 255);
        EXPECT_EQ(vlc_BallArea(b)->glow[0], 255);
        EXPECT_EQ(vlc_BallArea(b)->glow[1], 0);
    }
}

TEST_F(VolcanoDungeonsTest, TheOuterVolcanosFollowTheBlock)
{
    static const char* const kNames[4] = { "REFLECT_A", "REFLECT_B", "REFLECT_C", "REFLECT_D" };
    GameObject* reflectors[4];
    for (int i = 0; i < 4; i++) {
        reflectors[i] = At(kNames[i], 0, 0, 0);
        // An angle that no reflector should keep, so that the 0 of an unturned one is seen to be
        // written.
        reflectors[i]->yaw = 77;
    }
    GameObject* guard2 = At("SHACH GUARD2", 0, 0, 0);
    // 0x5 is bits 0 and 2, so the first and third reflectors are turned to 1024 and the other two
    // go to 0.
    gVolcanoState.reflectorTurns = 0x5;
    gVolcanoState.guardPassed = 1;
    Enter(5);
    const u16 yaws[4] = { 1024, 0, 1024, 0 };
    for (int i = 0; i < 4; i++) EXPECT_EQ(reflectors[i]->yaw, yaws[i]) << i;
    EXPECT_TRUE(guard2->flagsA & ofa_HIDDEN);

    SetUp();
    GameObject* old = At("OLDONE", 0, 0, 0);
    GameObject* talis = At("TALIS", 0, 0, 0);
    gVolcanoState.oldOneSceneDone = 1;
    gVolcanoState.switchPlatformState = 1;
    // Has to be done before Enter: the wall patch follows from the zone's mark at entry.
    trg_MarkZoneDone("BDX_BWALL");
    Enter(6);
    EXPECT_TRUE(old->flagsA & ofa_HIDDEN);
    EXPECT_TRUE(talis->flagsA & ofa_HIDDEN);
    EXPECT_EQ(gVolcanoState.switchPlatformState, 0);
    EXPECT_TRUE(Patched("BWALL"));
    bool arrival = false;
    for (const DelayedCall& c : gDelayedCalls) arrival = arrival || c.routine == vlc_RunArrival;
    EXPECT_TRUE(arrival) << "the arrival has not been seen";
}

TEST_F(VolcanoDungeonsTest, TheMonolithHallLightsItsCrystalsAndPatchesByTheGuardian)
{
    // Stage 1 shows neither KARTE patch, 3 the first and 5 the second. BEHAELTER follows the
    // mounted key and not the stage.
    const struct {
        u8 stage, key;
        bool karte1, karte2;
    } cases[] = { { 1, 0, false, false }, { 3, 0, true, false }, { 5, 1, false, true } };
    for (const auto& c : cases) {
        SetUp();
        gVolcanoState.guardianStage = c.stage, gVolcanoState.crystalKeyMounted = c.key;
        // What an earlier stay in the hall could leave behind; the entry must clear it, along with
        // the hum below.
        gVolcanoFrame.monolithResetRequested = 1, gVolcanoFrame.beamLoopOn = 1;
        // The address only has to be something other than null, so that its clearing can be seen.
        gVolcanoFrame.crystalHum[1] = reinterpret_cast<SoundChannel*>(&gVolcanoFrame);
        Enter(8);
        EXPECT_EQ(Patched("KARTE_1"), c.karte1) << int(c.stage);
        EXPECT_EQ(Patched("KARTE_2"), c.karte2) << int(c.stage);
        EXPECT_EQ(Patched("BEHAELTER"), c.key == 1) << int(c.stage);
        EXPECT_EQ(gVolcanoFrame.monolithResetRequested, 0);
        EXPECT_EQ(gVolcanoFrame.beamLoopOn, 0);
        EXPECT_EQ(gVolcanoFrame.crystalHum[1], nullptr);
        for (Light* l : gVolcanoDungeon.crystalLights) {
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(l->range, 5120);
        }
        TearDown();
    }
}

}   // namespace
