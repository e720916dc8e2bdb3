// The tower's small machines on a fixture map: the library doors after their torches, the corridor's
// pattern of eight torches, the column doors with their clock, the beam polder and the battle waves.
#include <gtest/gtest.h>

#include <string>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/tower/tower.h"
#include "shell/modes.h"
#include "tests/regions/canyon_fixture.h"
#include "tests/regions/tower_script_fixture.h"
#include "tests/support/scene_play.h"
#include "tests/support/sound_table.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"

namespace {

// Plays the tower's door, torch, polder and battle puzzles on a fixture map holding only these
// zones. A test sets the map number, adds bare named objects for the machine to find, triggers it,
// then lets the tower's timed events run frame by frame. The checks book themselves again through
// those events, so the tests look at how many are waiting as well as at doors, switches and
// sounds. _BATTLE2B is left out on purpose, for the test of a missing zone.
const char* const kZones[] = { "E_COLUMINTRA01", "E_COLUMINTRA02", "E_COLUMINTRA03", "W_BEAMAREA5",
                               "W_BATTLEENTER",  "_BATTLE1",       "_BATTLE2A" };
const char* const kSounds[] = { "SWITCH", "BOMBTICK", "DOOR" };

// Adds makers for bare doors, torches and switches to the script fixture. They are logic objects
// carrying just the name, the type bit and the state that the puzzle code reads.
class TowerPuzzlesTest : public tower_script::TowerScriptTest {
protected:
    SoundEntry sounds[3] = {};

    void SetUp() override
    {
        Load({}, kZones);
        // A fatal failure inside Load only returns from Load itself, so it has to be asked for
        // here before going on.
        if (HasFatalFailure()) return;
        UseSounds(sounds, kSounds, 3);
        Hero();
        app_SetSaveAllowed(1);
    }
    static GameObject* Door(const char* name)
    {
        GameObject* o = obj_Create(okd_LOGIC);
        o->name = name;
        o->typeMask = otm_DOOR;
        return o;
    }
    static GameObject* Torch(const char* name, bool lit)
    {
        GameObject* o = obj_Create(okd_LOGIC);
        o->name = name;
        o->typeMask = otm_TORCH;
        // State 0 is a burning torch and 2 one that is out, the reverse of what a zero might
        // suggest.
        o->area.torch.state = lit ? 0 : 2;
        return o;
    }
    static GameObject* Switch(const char* name)
    {
        GameObject* o = obj_Create(okd_LOGIC);
        o->name = name;
        o->typeMask = otm_SWITCH;
        // State 2 is the resting position; the tests take any other value as the switch having
        // moved.
        o->area.sw.state = 2;
        return o;
    }
    // States 2 and 3 both count as open, so a test may ask straight after the trigger or much
    // later.
    static bool Open(const GameObject* door) { return door->area.door.state == 2 || door->area.door.state == 3; }
    // Frames of the tower's update until the time has passed; the events run on.
    static void RunMs(int ms)
    {
        // Thirty frames make a second: 500 ms is 15 calls. The division rounds down, so callers
        // allow a little extra where an event must have fired.
        for (int f = 0; f < ms * 30 / 1000; f++) twr_RunTimedEvents();
    }
};

TEST_F(TowerPuzzlesTest, LightingTheThirdLibraryTorchOpensDoorsFiveAndSixWithASoundEach)
{
    gMapNumber = 4;
    twr_EnterMap();
    GameObject* torch = Torch("QTLIB3", false);
    GameObject* five = Door("DOORLIB5");
    GameObject* six = Door("DOORLIB6");
    GameObject* three = Door("DOORLIB3");
    twr_UpdateLibraryDoors();
    // The check books its own next run; one waiting event means that entering the map and the
    // direct call did not each start a chain.
    EXPECT_EQ(Events(TOWER_EVENT_LIBRARYDOORS), 1);
    torch->area.torch.state = 0;
    RunMs(500);
    EXPECT_TRUE(Open(five) && Open(six));
    EXPECT_FALSE(Open(three)) << "its torch is out";
    EXPECT_EQ(Playing("SWITCH"), 2);
    // Called directly meanwhile, the check is still booked once.
    twr_UpdateLibraryDoors();
    twr_UpdateLibraryDoors();
    EXPECT_EQ(Events(TOWER_EVENT_LIBRARYDOORS), 1);
    torch->area.torch.state = 2;
    RunMs(500);
    EXPECT_FALSE(Open(five) || Open(six));
}

TEST_F(TowerPuzzlesTest, ALibraryDoorTheLevelLacksMakesNoSound)
{
    gMapNumber = 4;
    // The map has no doors at all here, so the sound must depend on a door being found and not
    // just on the check having run.
    twr_UpdateLibraryDoors();
    EXPECT_EQ(Playing("SWITCH"), 0);
}

TEST_F(TowerPuzzlesTest, TorchesTwoFiveAndSevenOpenTheCorridorDoorOnceAndAFourthClosesIt)
{
    gMapNumber = 2;
    GameObject* door = Door("CONFIDOOR8");
    static const char* const kTorches[8] = { "QT1", "QT2", "QT3", "QT4", "QT5", "QT6", "QT7", "QT8" };
    GameObject* torches[8];
    for (int i = 0; i < 8; i++) torches[i] = Torch(kTorches[i], false);
    twr_EnterMap();
    // Indices 1, 4 and 6 are QT2, QT5 and QT7, each a bit of the mask: 2 + 16 + 64 = 82, or 0x52.
    for (int i : { 1, 4, 6 }) torches[i]->area.torch.state = 0;
    RunMs(1000);
    EXPECT_EQ(gTowerState.confiTorches, 0x52);
    EXPECT_TRUE(Open(door));
    door->area.door.state = 0;   // shut by hand: the check has opened it once and leaves it
    RunMs(1000);
    EXPECT_FALSE(Open(door));
    door->area.door.state = 2;
    // Adds bit 0, making 0x53. The pattern must match exactly; having the right three among others
    // is not enough.
    torches[0]->area.torch.state = 0;
    RunMs(1000);
    EXPECT_FALSE(Open(door)) << "a fourth torch closes it within a second";
    EXPECT_EQ(Events(TOWER_EVENT_TORCHES), 1);
}

TEST_F(TowerPuzzlesTest, TheTorchCheckLeavesSavingAsItFoundIt)
{
    gMapNumber = 2;
    app_SetSaveAllowed(0);   // the mentor's cut-scene forbids it
    // Run with both settings, since a check that simply switched saving on or off at its end would
    // pass one of the two cases.
    twr_CheckConfiTorches();
    EXPECT_EQ(gSaveAllowed, 0u);
    app_SetSaveAllowed(1);
    twr_CheckConfiTorches();
    EXPECT_EQ(gSaveAllowed, 1u);
}

TEST_F(TowerPuzzlesTest, ColumnThreeWithItsTorchStaysOpen26AndAHalfSecondsAndTicks26Times)
{
    gMapNumber = 5;
    twr_EnterMap();
    GameObject* door4 = Door("DOORINTRA04");
    GameObject* door3 = Door("DOORINTRA03");
    GameObject* sw3 = Switch("SWITCHINTRA03");
    Torch("TORCHINTRA03", true);
    int ticks = 0;
    // Columns count from 0, so 2 is the third; it opens its own door, number 4, and door 3 of the
    // column before.
    twr_OpenIntraDoor(2);
    EXPECT_TRUE(Open(door4) && Open(door3));
    EXPECT_TRUE(cnyt_Done("E_COLUMINTRA03") && cnyt_Done("E_COLUMINTRA02"));
    EXPECT_NE(sw3->area.sw.state, 2) << "its switch is down";
    ASSERT_NE(Event(TOWER_EVENT_COLUMNDOOR), nullptr);
    // That is 12720 ticks, or 795 frames of 16 ticks each.
    EXPECT_EQ(Event(TOWER_EVENT_COLUMNDOOR)->ticks, 26500 * 480 / 1000);
    // Each tick books the next with one less to go, down to 0, which plays nothing.
    int last = -1;
    // Runs 900 frames, well past the 795 after which the door closes. The argument is read before
    // each update, and a change in it is one new tick, so the 26 values run from 25 down to 0.
    for (int f = 0; f < 30 * 30; f++) {
        if (const TimedEvent* tick = Event(TOWER_EVENT_BOMBTICK); tick && tick->arg != last) {
            ticks++;
            last = tick->arg;
        }
        twr_RunTimedEvents();
        // Frame index 793 is the 794th update, the last one before the door is due to close, so a
        // clock that runs short is caught.
        if (f == 26500 * 30 / 1000 - 2) {
            EXPECT_TRUE(Open(door4)) << "still open";
        }
    }
    EXPECT_EQ(ticks, 26) << "one tick at once, then one each half second";
    EXPECT_EQ(last, 0);
    EXPECT_FALSE(Open(door4));
    EXPECT_TRUE(Open(door3)) << "the column before stays open";
    EXPECT_FALSE(cnyt_Done("E_COLUMINTRA03"));
}

TEST_F(TowerPuzzlesTest, AColumnOutsideTheThreeDoesNothing)
{
    gMapNumber = 5;
    // The nearest values on either side of the valid 0 to 2, tried for both opening and closing.
    for (int c : { -1, 3 }) {
        twr_OpenIntraDoor(c);
        twr_CloseIntraDoor(c);
    }
    EXPECT_EQ(gTowerState.eventCount, 0);
    EXPECT_EQ(Playing("BOMBTICK"), 0);
}

TEST_F(TowerPuzzlesTest, ThePolderPressedWhileUpDoesNothingAndFallsAfterSixAndAHalfSeconds)
{
    gMapNumber = 5;
    twr_EnterMap();
    GameObject* polder = obj_Create(okd_LOGIC);
    polder->name = "BEAMPOLDER";
    GameObject* sw = Switch("BEAMSWITCH2");
    twr_OnBeamPolderEvent(0);
    // The first rise comes with a camera scene; it has to be played out before the polder is up
    // and its fall is booked.
    tst_PlayOut();
    EXPECT_TRUE(polder->typeMask & 0x100000);
    EXPECT_TRUE(gTowerState.storyFlags & twf_POLDER);
    EXPECT_TRUE(cnyt_Done("W_BEAMAREA5"));
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
    ASSERT_NE(Event(TOWER_EVENT_POLDER), nullptr);
    // 6500 ms * 480 / 1000 = 3120 ticks, or 195 frames.
    EXPECT_EQ(Event(TOWER_EVENT_POLDER)->ticks, 3120);
    twr_OnBeamPolderEvent(0);
    EXPECT_EQ(Events(TOWER_EVENT_POLDER), 1) << "pressed while up";
    EXPECT_EQ(tst_Booked(twr_RunBeamPolder, 1), nullptr);
    // 198 frames, three more than the fall needs.
    RunMs(6600);
    EXPECT_FALSE(polder->typeMask & 0x100000);
    EXPECT_FALSE(gTowerState.storyFlags & twf_POLDER);
    EXPECT_FALSE(cnyt_Done("W_BEAMAREA5"));
    EXPECT_NE(sw->area.sw.state, 2) << "the switch flips back";
    // The second time it rises without the camera.
    twr_OnBeamPolderEvent(0);
    // Nothing is played out this time: the polder must be up as soon as the call returns.
    EXPECT_TRUE(polder->typeMask & 0x100000);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

TEST_F(TowerPuzzlesTest, AMissingBattleZoneEndsItsWave)
{
    gMapNumber = 6;
    twr_EnterMap();
    GameObject* key1 = cnyt_Named("BATTLEKEY1");
    GameObject* key2 = cnyt_Named("BATTLEKEY2");
    // The waves belong to a battle under way, so the flag is set by hand; the end of the last wave
    // must clear it.
    gTowerState.storyFlags |= twf_BATTLE;
    twr_CheckBattleWaves(1);
    EXPECT_FALSE(key1->flagsA & ofa_HIDDEN) << "the first zone is empty";
    ASSERT_NE(Event(TOWER_EVENT_BOWLFIRE), nullptr);
    EXPECT_EQ(Event(TOWER_EVENT_BOWLFIRE)->arg, 2);
    twr_CheckBattleWaves(1);
    EXPECT_EQ(Events(TOWER_EVENT_BOWLFIRE), 1) << "never a second chain";
    // 33 frames, enough for the second wave's check to come round. Its zones count 0 and -1, and
    // neither stands for a living creature, so the wave must end.
    RunMs(1100);
    EXPECT_FALSE(key2->flagsA & ofa_HIDDEN) << "_BATTLE2B is missing: -1 with an empty _BATTLE2A";
    EXPECT_FALSE(gTowerState.storyFlags & twf_BATTLE);
    EXPECT_TRUE(cnyt_Done("W_BATTLEENTER"));
    EXPECT_EQ(Events(TOWER_EVENT_BOWLFIRE), 0);
}

}   // namespace
