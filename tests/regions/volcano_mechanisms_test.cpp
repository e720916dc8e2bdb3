// The volcano dungeons' mechanisms on the canyon tests' small fixture map: the switch rows and their
// doors, the gears' blocks, the blade wheels, the gear lever, the riddle room, the torch checkers,
// the crumbling lift, the electric arcs and the glowing coal, and the short door scenes played out.
#include <gtest/gtest.h>

#include "foundation/random.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/light.h"
#include "render/particle.h"
#include "shell/datafile.h"
#include "shell/modes.h"
#include "tests/regions/volcano_script_fixture.h"
#include "tests/support/scene_play.h"
#include "world/camera.h"
#include "world/crystals.h"
#include "world/script.h"

namespace {

// The tests build a mechanism's objects by name, run its update or scene routine directly and
// check the state, sounds and calls it leaves behind. Load puts recorders into the call tables for
// script verbs, glows and beams, so doors told to open are only noted and nothing is drawn;
// TearDown puts the tables back. Objects must be placed before Enter, because entering the map is
// what gathers them and hooks them up. Delayed scene steps run only when a test calls tst_PlayOut,
// so what a routine books can be checked before it happens.
const char* const kPatches[] = { "RIDDLELIGHT", "BEHAELTER" };
const char* const kZones[] = { "E_SCHALTER1", "E_STARTER",  "_ROOM1POS1", "_ROOM1POS2", "_ROOM1POS3", "_ROOM1POS4",
                               "_ROOM1POS5",  "_ROOM1POS6", "_ROOM1POS7", "_ROOM1POS8", "_ROOM1POS9" };
const char* const kSounds[] = { "SWITCH", "ELEVATOR", "CHEST", "CRUMBLE", "ELECTRIC", "COAL" };
constexpr int kSoundCount = sizeof kSounds / sizeof kSounds[0];

using Verbs = std::vector<std::pair<std::string, u32>>;
// Several tests compare the whole list, so the order of the calls counts, and so does anything
// left from an earlier phase; such a test clears the list before its next phase.
Verbs gVerbs;
// Takes the place of the engine's activate. It changes no door, so area.door.state says nothing
// about verbs sent this way. A null or nameless object is recorded under an empty name rather than
// dropped.
int RecordVerb(GameObject* obj, u32 verb)
{
    gVerbs.emplace_back(obj && obj->name ? obj->name : "", verb);
    return 1;
}

int gBeams;
void RecordBeam(const i32*, const i32*, Sprite*, i32, u32, i32, i32, u32, i32, i32, u32, i32*, u32, i32, i32) { gBeams++; }
int gGlowsDrawn;
void RecordGlow(const i32*, u32, int, int, int, u32, int) { gGlowsDrawn++; }

// Load does not reset this one, so a test that uses it has to null it first.
GameObject* gRemovedWith;
void RecordRemoval(GameObject* obj) { gRemovedWith = obj; }

class VolcanoMechanismsTest : public volcano_script::VolcanoScriptTest {
protected:
    // The saved tables are taken in Load before the recorders go in, and written back in TearDown.
    ScriptCalls savedScript{};
    VolcanoCalls savedCalls{};
    VolcanoArcCalls savedArcs{};
    SoundEntry sounds[kSoundCount] = {};

    void SetUp() override { Load(kZones); }
    // A fatal assertion inside the base Load only returns from that function, so HasFatalFailure
    // is asked before anything is built on the half-made fixture. The zones are a parameter so
    // that a test can leave some out.
    void Load(std::span<const char* const> zones)
    {
        VolcanoScriptTest::Load(2, kPatches, zones);
        if (HasFatalFailure()) return;
        lgt_Init();
        prt_Init();
        OwnStats();
        Hero();
        savedScript = gScriptCalls;
        gScriptCalls.activate = RecordVerb;
        gVerbs.clear();
        savedCalls = gVolcanoCalls;
        gVolcanoCalls.drawGlow = RecordGlow;
        savedArcs = gVolcanoArcCalls;
        gVolcanoArcCalls.drawBeam = RecordBeam;
        gBeams = gGlowsDrawn = 0;
        UseSounds(sounds, kSounds, kSoundCount);
        gVolcanoDungeon = {};
        gVolcanoFrame = {};
        // The start values matter to the numbers checked below: a door pace of 1 gives the first
        // switch scene its full 480 ticks, a riddle room tick of 0 puts the first look on the 60th
        // call, and no lift sound is held.
        gVolcanoMechanisms = { 1, 0, nullptr };
        gVolcanoGearSpinning = 0;
        gVolcanoSwitchLogic = nullptr;
    }
    void TearDown() override
    {
        gScriptCalls = savedScript;
        gVolcanoCalls = savedCalls;
        gVolcanoArcCalls = savedArcs;
        VolcanoScriptTest::TearDown();
        // One test uses up every light there is, and others leave particles behind; both pools are
        // set up again so that nothing carries over.
        lgt_Init();
        prt_Init();
        gVolcanoMechanisms = { 1, 0, nullptr };
    }
    // Lets one test run several variants from a new fixture. TearDown has to come before Load: a
    // second Load on its own would save the recorders as if they were the engine's calls. Objects
    // obtained before this call must not be used after it.
    void Fresh(std::span<const char* const> zones = kZones)
    {
        TearDown();
        Load(zones);
    }
    // Each call makes another object, even for a name already used. The default position lies
    // inside the fixture's zones, so an object placed without coordinates also stands in the
    // riddle room's spots.
    static GameObject* At(const char* name, i32 x = 1024, i32 y = 1024, i32 z = 1024, u8 kind = okd_RIGID)
    {
        GameObject* o = Shown(name, kind);
        o->pos[0] = x, o->pos[1] = y, o->pos[2] = z;
        return o;
    }
    // dungeonArrived is the flag the arrival scene leaves at 1, so entering with it set stands for
    // a later visit and keeps that scene out of the test.
    static void Enter(int mapNumber)
    {
        gMapNumber = mapNumber;
        gVolcanoState.dungeonArrived = 1;
        vlc_EnterMap();
    }
    // Frames of the switch logic alone, its sequences not run.
    static void Compare(int frames)
    {
        // The routine is looked up again each frame because the solved switch riddle sets behave
        // to null; from then on the remaining frames do nothing.
        for (int f = 0; f < frames; f++)
            if (gVolcanoSwitchLogic && gVolcanoSwitchLogic->behave) gVolcanoSwitchLogic->behave(gVolcanoSwitchLogic);
    }
    // Finds the routine at whatever step it is booked for, unlike tst_Booked, which is asked for
    // one particular step.
    static bool Booked(StepRoutine routine)
    {
        for (const DelayedCall& c : gDelayedCalls)
            if (c.routine == routine) return true;
        return false;
    }
    // Pass only names from kSounds: a failed lookup gives a negative index, which would read
    // before the table.
    static int Live(const char* sound) { return gSoundTable[snd_FindSound(sound)].live; }
    static int Verb(const char* name, u32 verb)
    {
        int n = 0;
        for (const auto& [who, v] : gVerbs) n += who == name && v == verb;
        return n;
    }
    // Bit i of the pattern belongs to switches[i]. State 0 counts as set and 2 as not set; null
    // entries are skipped. Pattern 29 is 1 + 4 + 8 + 16, so it sets switches 1, 3, 4 and 5 and
    // leaves 2 and 6 off.
    static void SetSwitches(GameObject* const* switches, int count, u32 pattern)
    {
        for (int i = 0; i < count; i++)
            if (switches[i]) switches[i]->area.sw.state = u8(pattern & (1u << i) ? 0 : 2);
    }
};

// --- the switch rows --------------------------------------------------------------------------

TEST_F(VolcanoMechanismsTest, MapThreesDoorsFollowTheSwitchesEachTimeTheirVerdictChanges)
{
    At("DOOR2"), At("DOOR3");
    GameObject* sw[3] = { At("SWITCH1"), At("SWITCH2"), At("SWITCH3") };
    SetSwitches(sw, 3, 0);
    Enter(3);
    ASSERT_NE(gVolcanoSwitchLogic, nullptr);
    Compare(10);
    EXPECT_FALSE(Booked(vlc_RunSwitchDoors)) << "all off is the verdict already kept";
    SetSwitches(sw, 3, 7);
    Compare(2);
    ASSERT_NE(tst_Booked(vlc_RunSwitchDoors, 10), nullptr);
    EXPECT_EQ(tst_Booked(vlc_RunSwitchDoors, 10)->ticks, 480);
    // Flag 0x100 goes up when the door scene is booked and comes down once it has played. The
    // twenty frames that follow run with it up, and the single pair of opens afterwards shows that
    // no second scene was booked.
    EXPECT_TRUE(gVolcanoSwitchLogic->flagsA & 0x100);
    Compare(20);   // the same verdict again starts nothing more
    tst_PlayOut();
    EXPECT_EQ(gVerbs, (Verbs{ { "DOOR2", ovb_OPEN }, { "DOOR3", ovb_OPEN } }));
    EXPECT_FALSE(gVolcanoSwitchLogic->flagsA & 0x100);
    EXPECT_EQ(gVolcanoMechanisms.switchDoorPace, 2);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
    // One switch let go: the doors close, twice as fast.
    gVerbs.clear();
    // State 3 counts as not set, just like 2, so the pattern falls from 7 to 5 and the verdict
    // changes. The pace is 2 by now, which makes the wait 480 / 2 = 240 ticks.
    sw[1]->area.sw.state = 3;
    Compare(20);
    ASSERT_NE(tst_Booked(vlc_RunSwitchDoors, 10), nullptr);
    EXPECT_EQ(tst_Booked(vlc_RunSwitchDoors, 10)->ticks, 240);
    tst_PlayOut();
    EXPECT_EQ(gVerbs, (Verbs{ { "DOOR2", ovb_CLOSE }, { "DOOR3", ovb_CLOSE } }));
}

TEST_F(VolcanoMechanismsTest, OnlySwitchesOneThreeFourAndFiveOpenDoorsSixAndSevenOnce)
{
    GameObject* door7 = At("DOOR7");
    door7->typeMask |= otm_DOOR;
    At("DOOR6");
    GameObject* sw[6];
    static const char* const kNames[6] = { "SWITCH1", "SWITCH2", "SWITCH3", "SWITCH4", "SWITCH5", "SWITCH6" };
    for (int i = 0; i < 6; i++) {
        sw[i] = At(kNames[i]);
        // The behaviour must be something other than null here, or the later check that solving
        // the riddle takes it away would prove nothing.
        sw[i]->behave = vlc_MagnetIdle;   // stands for the engine's switch behaviour
    }
    Enter(2);
    ASSERT_NE(gVolcanoSwitchLogic, nullptr);
    // Six switches give 64 patterns. The 63 wrong ones run one after another on the same logic
    // object, so none of them may book the scene or spoil the logic for the right one.
    for (u32 pattern = 0; pattern < 64; pattern++) {
        if (pattern == 29) continue;
        SetSwitches(sw, 6, pattern);
        Compare(2);
        EXPECT_FALSE(Booked(vlc_RunSwitchRiddleSolved)) << pattern;
    }
    SetSwitches(sw, 6, 29);
    Compare(2);
    EXPECT_TRUE(Booked(vlc_RunSwitchRiddleSolved));
    EXPECT_EQ(gVolcanoSwitchLogic->behave, nullptr);
    for (GameObject* s : sw) EXPECT_EQ(s->behave, nullptr);
    tst_PlayOut();
    // With behave already null these frames cannot compare anything, and the second play-out adds
    // no verbs: the doors open once, though the switches still show the right pattern.
    Compare(10);
    tst_PlayOut();
    EXPECT_EQ(gVerbs, (Verbs{ { "DOOR6", ovb_OPEN }, { "DOOR7", ovb_OPEN } }));
    EXPECT_EQ(gVolcanoState.door7Opened, 1);
    EXPECT_EQ(stats.bonusExperience, 7000);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

TEST_F(VolcanoMechanismsTest, AMissingSwitchCountsAsNotSet)
{
    GameObject* door7 = At("DOOR7");
    door7->typeMask |= otm_DOOR;
    // Switches 2 and 6 must be off for the riddle; the level lacks them.
    GameObject* sw[6] = { At("SWITCH1"), nullptr, At("SWITCH3"), At("SWITCH4"), At("SWITCH5"), nullptr };
    Enter(2);
    ASSERT_NE(gVolcanoSwitchLogic, nullptr);
    EXPECT_EQ(gVolcanoDungeon.floorSwitches[1], nullptr);
    SetSwitches(sw, 6, 29);
    Compare(2);
    EXPECT_TRUE(Booked(vlc_RunSwitchRiddleSolved));
}

// --- the gears and the blade wheels -------------------------------------------------------------

TEST_F(VolcanoMechanismsTest, EachGearLiftsItsBlockOnOneQuarterTurnAndLowersItOnTheNext)
{
    // A full turn is 4096 and a quarter 1024. Gear 0 lifts its block on the turn from 0 and lowers
    // it on the turn from 1024; gears 1 and 2 do so from 1024 and 2048. Their other quarter turns
    // leave the block alone.
    const struct {
        i8 gear;
        u16 pitch;
        i32 moved;
    } cases[] = { { 0, 0, 20480 },    { 0, 1024, -20480 }, { 0, 2048, 0 },      { 0, 3072, 0 },    { 0, 4096, 20480 },
                  { 1, 1024, 20480 }, { 1, 2048, -20480 }, { 1, 0, 0 },         { 2, 1024, 20480 }, { 2, 2048, -20480 },
                  { 2, 3072, 0 } };
    for (const auto& c : cases) {
        // Without this the rotation booked by the previous case would still hold slot 0, which is
        // the one checked below.
        vlc_ClearRotations();
        GameObject* gear = At("SHACHGEAR");
        GameObject* block = At("BLOCK", 1024, 5000, 1024);
        gVolcanoDungeon.gears[c.gear] = gear;
        gVolcanoDungeon.gearBlocks[c.gear] = block;
        gear->pitch = c.pitch;
        vlc_TurnGear(c.gear);
        // A pitch of 4096 is the same angle as 0, so the gear is sent on to 1024 and not to 5120.
        // The stored angle is the one the turn will end at, while the block moves within the call
        // itself.
        const i32 before = c.pitch == 4096 ? 0 : c.pitch;
        EXPECT_EQ(block->pos[1], 5000 + c.moved) << int(c.gear) << " " << c.pitch;
        EXPECT_EQ(gVolcanoState.gearAngles[c.gear], before + 1024) << int(c.gear) << " " << c.pitch;
        EXPECT_EQ(gVolcanoRotations[0].object, gear);
        EXPECT_EQ(gVolcanoRotations[0].target[0], before + 1024);
    }
}

TEST_F(VolcanoMechanismsTest, AMissingGearOrBlockIsSkipped)
{
    GameObject* gear = At("SHACHGEAR_3");
    gear->pitch = 1024;   // a turn that moves the block
    gVolcanoDungeon.gears[2] = gear;   // its block was not made
    vlc_TurnGear(2);
    // The turn from 1024 would lift the block. With no block the lift is skipped, yet the new
    // angle, 1024 + 1024, is still stored.
    EXPECT_EQ(gVolcanoState.gearAngles[2], 2048);
    // The 77 is a marker that must survive: a missing gear changes no angle even when its block
    // exists, and indices outside 0 to 2 are ignored.
    gVolcanoState.gearAngles[1] = 77;
    gVolcanoDungeon.gearBlocks[1] = At("BLOCK");
    vlc_TurnGear(1);   // no gear 2
    vlc_TurnGear(3);
    vlc_TurnGear(-1);
    EXPECT_EQ(gVolcanoState.gearAngles[1], 77);
}

TEST_F(VolcanoMechanismsTest, AHeroInAShutWheelsStripDiesAndOnePassingItOpenLives)
{
    GameObject* wheel = At("RAD1", 20480, 8192, 20480);
    GameObject* block = At("BLOCK", 20480, 8192, 20480);
    VolcanoBladeWheel* w = vlc_Area<VolcanoBladeWheel>(wheel);
    *w = { block, 0 };
    // The deadly strip is uneven across x: offsets from -1023 to 613 kill, while -1024 and 614 do
    // not. Along z it runs from -4095 to 4095. The places test both sides of each edge.
    const struct {
        i32 dx, dz;
        bool dies;
    } places[] = { { 0, 0, true },      { -1023, 4095, true }, { 613, -4095, true }, { -1024, 0, false },
                   { 614, 0, false },   { 0, 4096, false },    { 0, -4096, false } };
    for (const auto& p : places) {
        // An earlier place may have left the hero dying, so the mode, the hero's state and the
        // wheel are all set back before the next one.
        gGameMode = mode_PLAY;
        hero->state = 0;
        hero->pos[0] = wheel->pos[0] + p.dx, hero->pos[2] = wheel->pos[2] + p.dz;
        wheel->pitch = 0, w->open = 0;
        vlc_UpdateBladeWheel(wheel);
        EXPECT_EQ((gGameMode & mode_DYING) != 0, p.dies) << p.dx << " " << p.dz;
        tim_Init();
    }
    // Passing while it is open: the block has gone down and the hero lives.
    gGameMode = mode_PLAY;
    hero->state = 0;
    hero->pos[0] = wheel->pos[0], hero->pos[2] = wheel->pos[2];
    wheel->pitch = 2000, w->open = 0;
    // The wheel turns itself on with each update. Starting at 2000, sixteen updates find it open
    // with the block 20480 lower, and the seventeenth finds it shut, which kills the hero who is
    // still standing there.
    for (int f = 0; f < 16; f++) {
        vlc_UpdateBladeWheel(wheel);
        ASSERT_EQ(w->open, 1) << f;
        EXPECT_EQ(block->pos[1], 8192 - 20480);
    }
    EXPECT_FALSE(gGameMode & mode_DYING);
    vlc_UpdateBladeWheel(wheel);   // 3072: shut again
    EXPECT_EQ(w->open, 0);
    EXPECT_EQ(block->pos[1], 8192);
    EXPECT_TRUE(gGameMode & mode_DYING);
    // While the hero dies the block stays down.
    vlc_UpdateBladeWheel(wheel);
    EXPECT_EQ(block->pos[1], 8192 - 20480);
}

// --- the gear lever ---------------------------------------------------------------------------

TEST_F(VolcanoMechanismsTest, TheLeverHoldsTheDoorsOpenWithOrWithoutItsGear)
{
    for (int withGear = 0; withGear < 2; withGear++) {
        Fresh();
        At("LEVER1"), At("DOOR1"), At("DOOR2");
        GameObject* gear = withGear ? At("SHACH D GEAR") : nullptr;
        // The map number is set without vlc_EnterMap, so gVolcanoDungeon is still empty and the
        // lever has to work from the named objects alone.
        gMapNumber = 2;
        vlc_HandleAction("E_SCHALTER1");
        // The action counts as done while the lever is running, which is how a second use is held
        // off. The scene releases it at its end, and the later use below depends on that.
        EXPECT_TRUE(cnyt_Done("E_SCHALTER1"));
        tst_PlayOut();
        EXPECT_EQ(Verb("DOOR1", ovb_OPEN), 1) << withGear;
        EXPECT_EQ(Verb("DOOR2", ovb_OPEN), 1) << withGear;
        EXPECT_EQ(Verb("DOOR1", ovb_CLOSE), 1) << withGear;
        EXPECT_EQ(gVolcanoState.gearLeverUsed, 1) << withGear;
        EXPECT_FALSE(cnyt_Done("E_SCHALTER1")) << withGear;
        EXPECT_EQ(gVolcanoGearSpinning, 0) << withGear;
        EXPECT_FALSE(gGameMode & mode_SEQUENCE) << withGear;
        if (!withGear) {
            EXPECT_EQ(Live("SWITCH"), 0) << "no gear, no gear sound";
            continue;
        }
        // The gear went round to 2048 and ticked back part of the way while the doors stood open.
        EXPECT_GT(Live("SWITCH"), 10);
        // The signed reading matters: a gear that ticks back past 0 wraps to a large unsigned
        // pitch, and would then fail this check although it had gone back far enough.
        EXPECT_LT(i16(gear->pitch), 2048);
        // A later use turns it again; it ticks back by a larger step while the doors stand open.
        gear->pitch = 300;
        vlc_HandleAction("E_SCHALTER1");
        EXPECT_EQ(gVolcanoGearSpinning, 1);
        tst_PlayOut();
        EXPECT_EQ(gVolcanoGearSpinning, 0);
        // The verbs are not cleared between the two uses, so the second use brings each count to
        // 2.
        EXPECT_EQ(Verb("DOOR1", ovb_OPEN), 2);
        EXPECT_EQ(Verb("DOOR1", ovb_CLOSE), 2);
    }
}

// --- the riddle room ----------------------------------------------------------------------------

TEST_F(VolcanoMechanismsTest, TheRoomIsLookedAtEverySixtiethCallAndAMissingSpotCountsAsFilled)
{
    const char* const withoutFive[] = { "_ROOM1POS1", "_ROOM1POS2", "_ROOM1POS3", "_ROOM1POS4",
                                        "_ROOM1POS6", "_ROOM1POS7", "_ROOM1POS8", "_ROOM1POS9" };
    for (int missing = 0; missing < 2; missing++) {
        if (missing) Fresh(withoutFive);
        // Every fixture zone holds the same square: one crate fills all the spots.
        GameObject* crate = At("V_STONE", 1024, 1024, 1024);
        crate->typeMask |= otm_DRAGGABLE;
        // Only the 60th call looks at the spots; the 59 before it answer false even though the
        // room is full.
        for (int call = 1; call < 60; call++) ASSERT_FALSE(vlc_IsRiddleRoomFilled()) << call;
        EXPECT_TRUE(vlc_IsRiddleRoomFilled()) << missing;
        crate->typeMask &= ~otm_DRAGGABLE;
        // The count starts over after a look, so this round includes one real look at the room.
        // Without its draggable bit the crate no longer counts, and a missing spot counting as
        // filled does not make up for the empty ones.
        for (int call = 1; call <= 60; call++) ASSERT_FALSE(vlc_IsRiddleRoomFilled()) << call;
    }
}

TEST_F(VolcanoMechanismsTest, TheFilledRoomStartsThePlatformWithinSixtyFrames)
{
    gMapNumber = 3;
    gCrystalTaken = 0;
    At("V_STONE")->typeMask |= otm_DRAGGABLE;
    // One call is already counted, so the look comes after 59 more, at 1 + 59 = 60. The limit of
    // 100 in the loop turns a platform that never starts into a failed check instead of an endless
    // test.
    gVolcanoMechanisms.riddleRoomTick = 1;   // the last crate arrives between two looks
    gVolcanoState.riddleRunArmed = 1;
    int frames = 0;
    while (!Booked(vlc_RunRiddlePlatform) && frames < 100) {
        vlc_Update();
        frames++;
    }
    EXPECT_EQ(frames, 59);
    // The run is disarmed as soon as the platform scene is booked, before any of its steps have
    // played.
    EXPECT_EQ(gVolcanoState.riddleRunArmed, 0);
    tst_PlayOut();
    EXPECT_EQ(gVolcanoState.riddlePlatformDone, 1);
    EXPECT_EQ(stats.bonusExperience, 7000);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

// --- the crystal of the light riddle --------------------------------------------------------------

TEST_F(VolcanoMechanismsTest, TheBrokenCrystalLetsTheLightInAndStillRunsItsOwnRemoval)
{
    GameObject* crystal = At("SHACH D CRYSTAL");
    // The crystal's own hook has to be in place before Enter, which swaps in
    // vlc_OnRiddleCrystalRemoved and keeps the earlier hook to call later. Set after Enter, it
    // would replace the volcano's hook instead.
    crystal->onRemove = RecordRemoval;
    gRemovedWith = nullptr;
    Enter(2);
    ASSERT_EQ(crystal->onRemove, vlc_OnRiddleCrystalRemoved);
    crystal->onRemove(crystal);
    EXPECT_TRUE(cnyt_Patched(kPatches, "RIDDLELIGHT"));
    EXPECT_EQ(gVolcanoState.lightRiddleSolved, 1);
    EXPECT_EQ(gRemovedWith, crystal) << "the crystal's own hook is handed the crystal";
}

// --- the torch checkers -------------------------------------------------------------------------

TEST_F(VolcanoMechanismsTest, ATorchCheckerOpensByItsRuleAndAMissingTorchIsOut)
{
    // Torch states 0 and 1 count as burning, 2 and 3 as out. Under rule 0 the lit torches must
    // equal the pattern's bits: with pattern 3, states 0 and 2 give only bit 0 and fail, while 1
    // and 0 give both and pass. Rule 1 takes any lit torch, so 2 and 0 opens the door though the
    // pattern names only the first. A door that is already shut stays at 0 and is not sent to 4.
    const struct {
        u8 rule, pattern;
        bool second;                             // the second torch exists
        std::vector<std::pair<u8, u8>> states;   // the two torches' states, frame by frame
        std::vector<u8> output;                  // the checker's output after each frame
        std::vector<u8> door;                    // the door's state after each frame (0 shut, 2 opening, 4 closing)
    } cases[] = {
        // Any one of its torches: open while one burns, shut only when none does.
        { 1, 1, true, { { 2, 2 }, { 0, 2 }, { 0, 1 }, { 2, 0 }, { 3, 2 } }, { 0, 1, 1, 1, 0 }, { 0, 2, 2, 2, 4 } },
        // Both torches as the pattern wants.
        { 0, 3, true, { { 0, 2 }, { 0, 0 }, { 1, 0 }, { 0, 3 } }, { 0, 1, 1, 0 }, { 0, 2, 2, 4 } },
        // The second torch is missing: it counts as out.
        { 0, 1, false, { { 0, 0 }, { 2, 0 } }, { 1, 0 }, { 2, 4 } },
        { 1, 1, false, { { 2, 0 } }, { 0 }, { 0 } },
    };
    for (const auto& c : cases) {
        GameObject* checker = At("TORCHCHECKER");
        GameObject* door = At("DOOR4");
        door->typeMask |= otm_DOOR;
        GameObject* torches[2] = { At("TORCH2", 0, 0, 0, okd_SPRITE), At("TORCH3", 0, 0, 0, okd_SPRITE) };
        VolcanoTorchChecker* t = vlc_Area<VolcanoTorchChecker>(checker);
        *t = {};
        t->rule = c.rule, t->pattern = c.pattern, t->count = 2;
        t->torches[0] = torches[0];
        // TORCH3 still exists and its state is still written each frame. In the cases without it
        // that state is 0, burning, so a checker that found it by name instead of through this
        // pointer would give the wrong output.
        t->torches[1] = c.second ? torches[1] : nullptr;
        t->door = door;
        for (size_t f = 0; f < c.states.size(); f++) {
            torches[0]->area.torch.state = c.states[f].first;
            torches[1]->area.torch.state = c.states[f].second;
            vlc_UpdateTorchChecker(checker);
            EXPECT_EQ(t->output, c.output[f]) << int(c.rule) << " " << c.second << " frame " << f;
            EXPECT_EQ(door->area.door.state, c.door[f]) << int(c.rule) << " " << c.second << " frame " << f;
        }
    }
}

// --- the crumbling lift -----------------------------------------------------------------------

TEST_F(VolcanoMechanismsTest, TheLiftCrashesInAndItsStopSoundsOnce)
{
    GameObject* lift = At("SHACH LIFT", 8192, 12000, 8192);
    VolcanoShachLift* l = vlc_Area<VolcanoShachLift>(lift);
    *l = {};
    l->off = 1;
    l->stopHeight = 6144;
    vlc_UpdateShachLift(lift);
    EXPECT_EQ(Live("ELEVATOR"), 0) << "switched off";
    l->off = 0;
    for (int f = 0; f < 5; f++) vlc_UpdateShachLift(lift);
    EXPECT_EQ(Live("ELEVATOR"), 1);
    EXPECT_EQ(lift->fallSpeed, 50);
    // The update sets only the speed here, and nothing else moves objects in this test, so the
    // heights are written by hand to bring on the next stage.
    lift->pos[1] = 6144;
    vlc_UpdateShachLift(lift);
    EXPECT_EQ(l->state, 1);
    int frames = 0;
    // At the stop height the lift hangs still while 400 runs down by 16 a frame, 400 / 16 = 25
    // frames. The ride's sound has ended by then and the stop has sounded once.
    while (l->state == 1 && frames < 200) {
        vlc_UpdateShachLift(lift);
        EXPECT_EQ(lift->fallSpeed, 0);
        frames++;
    }
    EXPECT_EQ(frames, 25) << "400 at 16 a frame";
    EXPECT_EQ(Live("CHEST"), 1);
    EXPECT_EQ(Live("ELEVATOR"), 0);
    EXPECT_EQ(gVolcanoMechanisms.liftSound, nullptr);
    ASSERT_EQ(l->state, 2);
    vlc_UpdateShachLift(lift);
    EXPECT_EQ(lift->fallSpeed, 16);
    // The lift comes to rest 1024 above the ground, 1024 + 1024 = 2048. Placed at 1500 it is
    // already below that, so it is set back up to 2048.
    lift->pos[1] = 1500;   // at the fixture's ground of 1024
    vlc_UpdateShachLift(lift);
    EXPECT_EQ(l->state, 3);
    EXPECT_EQ(lift->pos[1], 2048);
    lift->roll = 1000;
    vlc_UpdateShachLift(lift);
    EXPECT_EQ(l->state, 4);
    EXPECT_EQ(lift->roll, 850);
    EXPECT_EQ(Live("CRUMBLE"), 1);
    int smoke = 0;
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i]->typeMask & 0x80000000u) {
            smoke++;
            EXPECT_EQ(gCurrentLive[i]->speed, 1000);
        }
    EXPECT_EQ(smoke, 60);
    // Done: it never moves or sounds again.
    for (int f = 0; f < 30; f++) vlc_UpdateShachLift(lift);
    EXPECT_EQ(lift->pos[1], 2048);
    EXPECT_EQ(lift->fallSpeed, 0);
    EXPECT_EQ(Live("CHEST") + Live("CRUMBLE") + Live("ELEVATOR"), 2);
}

// --- the electric arcs and the glowing coal ---------------------------------------------------

TEST_F(VolcanoMechanismsTest, AnArcIsLitForTheFirstHalfOfItsCrackleAndCracklesAtBothEnds)
{
    GameObject* arc = At("ARC", 20480, 4096, 20480, okd_EFFECT);
    vlc_SetupElectricArc(arc, 1024, 4096, 6144, 12288, 4096);
    EXPECT_STREQ(arc->name, "CRACKFLASH");
    VolcanoArc* a = vlc_Area<VolcanoArc>(arc);
    ASSERT_NE(a->lights[0], nullptr);
    ASSERT_NE(a->lights[1], nullptr);
    EXPECT_EQ(a->lights[0]->range, 4096);
    EXPECT_EQ(a->lights[0]->outerRange, 8192);
    // This address is only passed along; RecordBeam reads none of its arguments. It must never
    // reach code that looks into the sprite.
    a->lightning = reinterpret_cast<Sprite*>(&gBeams);   // the map's sprite, as far as drawing goes
    // The values sit on both sides of the change: below 150 the lights are on and one beam is
    // drawn, from 150 to 299 the lights are ignored and there is no beam.
    for (const auto& [crackle, lit] : { std::pair{ 0, true }, { 149, true }, { 150, false }, { 299, false } }) {
        a->crackle = crackle;
        gBeams = 0;
        vlc_UpdateElectricArc(arc);
        for (Light* l : a->lights) EXPECT_EQ((l->flags & lgf_IGNORED) == 0, lit) << crackle;
        EXPECT_EQ(gBeams, lit ? 1 : 0) << crackle;
    }
    a->crackle = 299;
    const int before = Live("ELECTRIC");
    int frames = 0;
    while (a->crackle >= 150 && frames < 1000) {
        vlc_UpdateElectricArc(arc);
        frames++;
    }
    EXPECT_EQ(Live("ELECTRIC") - before, 2) << "one crackle at each end";
}

// The arc's ribbon draws its four wave values in the order the waves take them, after the four
// that wobble its ends.
TEST_F(VolcanoMechanismsTest, AnArcsRibbonDrawsItsWavesInOrder)
{
    // Static, because the recorder has to be a plain function pointer and a lambda that captured a
    // local array could not become one.
    static i32 waves[4];
    gVolcanoArcCalls.drawBeam = [](const i32*, const i32*, Sprite*, i32, u32 phase1, i32, i32 step1, u32 phase2, i32,
                                   i32 step2, u32, i32*, u32, i32, i32) {
        waves[0] = i32(phase1), waves[1] = step1, waves[2] = i32(phase2), waves[3] = step2;
    };
    GameObject* arc = At("ARC", 20480, 4096, 20480, okd_EFFECT);
    vlc_SetupElectricArc(arc, 1024, 4096, 6144, 12288, 4096);
    VolcanoArc* a = vlc_Area<VolcanoArc>(arc);
    a->lightning = reinterpret_cast<Sprite*>(&gBeams);
    a->crackle = 0;
    // The random state is kept after the setup and before the update, so that replaying it gives
    // exactly the update's own draws. Four draws are skipped, and the next four must be the wave
    // values.
    const RandState seed = gRandState;
    vlc_UpdateElectricArc(arc);
    gRandState = seed;
    for (int k = 0; k < 4; k++) mth_Rand();
    // A braced list is evaluated from left to right, so these draws happen in the order written;
    // as arguments of one function call their order would not be fixed. A draw of 16384 gives 250
    // for the first three values and 450 for the last.
    const i32 want[4] = { mth_Rand() * 500 / 32768, mth_Rand() * 500 / 32768, mth_Rand() * 500 / 32768,
                          mth_Rand() * 900 / 32768 };
    for (int k = 0; k < 4; k++) EXPECT_EQ(waves[k], want[k]) << "wave value " << k;
}

TEST_F(VolcanoMechanismsTest, AnArcOrACoalWithoutItsLightGoesOn)
{
    // Takes lights until none is left, so that the arc and the coal below have to be set up
    // without one.
    while (lgt_Create(hero->pos, 4096, 1024, 2048, 0)) {}
    GameObject* arc = At("ARC", 20480, 4096, 20480, okd_EFFECT);
    vlc_SetupElectricArc(arc, 1024, 4096, 6144, 12288, 4096);
    VolcanoArc* a = vlc_Area<VolcanoArc>(arc);
    EXPECT_EQ(a->lights[0], nullptr);
    a->lightning = reinterpret_cast<Sprite*>(&gBeams);
    for (int f = 0; f < 100; f++) vlc_UpdateElectricArc(arc);
    EXPECT_GT(gBeams, 0);
    GameObject* coal = At("SPELL EARTHQUAKE", 8192, 1024, 8192, okd_SPRITE);
    vlc_SetupGlowingCoal(coal);
    EXPECT_EQ(coal->light, nullptr);
    coal->draw(coal);
    // One draw moves the phase on to 64, which shows that the missing light does not cut the
    // drawing short.
    EXPECT_EQ(vlc_Area<VolcanoCoal>(coal)->phase, 64);
}

TEST_F(VolcanoMechanismsTest, TheCoalShedsTwentyParticlesOnlyWhileTheHeroIsClose)
{
    GameObject* coal = At("SPELL EARTHQUAKE", 8192, 1024, 8192, okd_SPRITE);
    // Set before the setup, which writes the coal's own data into the object, to show that the
    // index comes through unchanged.
    coal->area.item.itemIndex = 7;
    coal->flagsA |= ofa_SHADOW;
    vlc_SetupGlowingCoal(coal);
    EXPECT_EQ(coal->pos[1], 1024 + 1638);
    EXPECT_EQ(coal->pitch, 90);
    EXPECT_EQ(coal->spin, 32);
    EXPECT_EQ(coal->draw, vlc_DrawGlowingCoal);
    EXPECT_FALSE(coal->flagsA & ofa_SHADOW);
    EXPECT_TRUE(coal->flagsA & ofa_LIGHT);
    ASSERT_NE(coal->light, nullptr);
    EXPECT_EQ(coal->light->range, 2048);
    ASSERT_NE(coal->sound, nullptr) << "its glow sounds from it";
    EXPECT_EQ(coal->sound->sound, snd_FindSound("COAL"));
    // The sound's owner is the address of the coal's sound field, not of the coal itself.
    EXPECT_EQ(coal->sound->owner, &coal->sound);
    EXPECT_EQ(coal->area.item.itemIndex, 7) << "the spell's own item index is kept";
    // Twenty particles are shed at 1000 and 2000 away, two at 4500 and one from 7000 on, while the
    // three glows are drawn at every distance. The particles are cleared each round because the
    // count would otherwise add up.
    for (const auto& [away, shed] : { std::pair{ 1000, 20 }, { 2000, 20 }, { 4500, 2 }, { 7000, 1 }, { 20000, 1 } }) {
        prt_Init();
        gGlowsDrawn = 0;
        hero->pos[0] = coal->pos[0] + away, hero->pos[1] = coal->pos[1], hero->pos[2] = coal->pos[2];
        coal->draw(coal);
        EXPECT_EQ(gParticleCount, shed) << away;
        EXPECT_EQ(gGlowsDrawn, 3) << away;
    }
}

// --- the short scenes --------------------------------------------------------------------------

TEST_F(VolcanoMechanismsTest, TheDoorScenesPlayToTheirEnds)
{
    // The arrival lets the lift go and the hero sighs.
    GameObject* lift = At("SHACH LIFT");
    gVolcanoDungeon.shachLift = lift;
    vlc_Area<VolcanoShachLift>(lift)->off = 1;
    vlc_RunDungeonArrival(0);
    EXPECT_EQ(gVolcanoState.dungeonArrived, 1);
    EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "!QH_UFF" });
    EXPECT_EQ(vlc_Area<VolcanoShachLift>(lift)->off, 0);
    EXPECT_EQ(lift->fallSpeed, 50);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);

    // The torch doors shut behind the hero; the torches go out.
    At("DOOR6"), At("DOOR7");
    GameObject* torches[2] = { At("TORCH1", 0, 0, 0, okd_SPRITE), At("TORCH4", 0, 0, 0, okd_SPRITE) };
    for (GameObject* torch : torches) torch->typeMask |= otm_TORCH;
    vlc_RunTorchDoorsClose(0);
    tst_PlayOut();
    // The scene is entered at step 10, not at its start, so the cut scene is opened by hand; its
    // last step must then leave mode_SEQUENCE down.
    cam_BeginCutScene();
    vlc_RunTorchesOut(10);
    tst_PlayOut();
    EXPECT_EQ(gVerbs, (Verbs{ { "DOOR6", ovb_CLOSE }, { "DOOR7", ovb_CLOSE } }));
    for (GameObject* torch : torches) EXPECT_EQ(torch->area.torch.state, 3) << "going out";
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);

    // The moon riddle's doors and its line.
    gVerbs.clear();
    At("DOOR1"), At("DOOR2");
    cam_BeginCutScene();
    vlc_RunMoonSolved(10);
    EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "QH_FOUNDIT" });
    EXPECT_EQ(gVerbs, (Verbs{ { "DOOR1", ovb_OPEN }, { "DOOR2", ovb_OPEN } }));
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);

    // The crystal key opens the last doors.
    gVerbs.clear();
    At("DOOR3"), At("DOOR4");
    // Set to zero so that the 7000 checked below can only come from the crystal key.
    stats.bonusExperience = 0;
    vlc_MountCrystalKey(0);
    tst_PlayOut();
    EXPECT_EQ(gVolcanoState.crystalKeyMounted, 1);
    EXPECT_TRUE(cnyt_Done("E_STARTER"));
    EXPECT_TRUE(cnyt_Patched(kPatches, "BEHAELTER"));
    EXPECT_EQ(gVerbs, (Verbs{ { "DOOR3", ovb_OPEN }, { "DOOR4", ovb_OPEN } }));
    EXPECT_EQ(stats.bonusExperience, 7000);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);

    // Only the first step is run: the platform's state goes from 1 to 2 within the call, and the
    // rest of its scene is not played.
    gVolcanoState.switchPlatformState = 1;
    vlc_StartSwitchPlatform(0);
    EXPECT_EQ(gVolcanoState.switchPlatformState, 2);
}

}   // namespace
