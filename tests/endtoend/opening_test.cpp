// The town's opening played end to end by a scripted player: from the start menu's new game
// through the first monologue in the mother's house, the talk spot and the mother, the first walk's
// help text on the square, the fern errand with its bell, the first story shortcut and the way
// into the uncle's house.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "regions/town/town.h"
#include "hero/hero.h"
#include "shell/mainloop.h"
#include "tests/endtoend/scripted_game.h"
#include "ui/items.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

constexpr int kWalk = 1500;                         // frames a walk across the square may take at most
constexpr i32 kStreetX = 45056, kStreetZ = 39936;   // the street's middle by Salik's door

// Onto the street's middle by Salik's door, first straight across to its line, so the way keeps
// off the help text's zone by the mother's door.
bool WalkToTheStreet()
{
    return tst_PlayerWalkTo(gHeroObject->pos[0], kStreetZ, 512, kWalk) &&
           tst_PlayerWalkTo(kStreetX, kStreetZ, 1024, kWalk);
}

class OpeningTest : public ScriptedGameTest {
protected:
    // The game at its title with the scripted player at the input; the start menu's first item
    // begins a new game.
    void StartNewGame()
    {
        ASSERT_NO_FATAL_FAILURE(StartScripted({}));
        for (int i = 0; i < 30; i++) tst_PlayerFrame(0);
        tst_PlayerFrame(in_ACTION);
        ASSERT_TRUE(tst_PlayerWaitForMap(1, 5, 300))
            << "no new game in the mother's house: mode " << std::hex << gGameMode << std::dec << " map " << gMapNumber
            << " rec " << gRecState << " at " << gRecPosition << " quit " << gQuitRequested;
    }
};

// From the new game to the uncle's door: the mother's house, the square's first walk, the fern
// errand and the first story shortcut.
void PlayTheOpening()
{
    // The mother's house: the first monologue round the start, then the talk spot on the way to the
    // mother, whom the hero talks to.
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("!QH_1TALK"));
    EXPECT_EQ(gTownState.standStill, 1) << "the stand-still hint counts after the monologue";
    ASSERT_TRUE(tst_PlayerTalkTo("DREAMER_FIRNA", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("TUTOR_TALK"));
    EXPECT_TRUE(tst_PlayerSaw("!FIRNA_1TALK"));
    EXPECT_EQ(gTownState.firna, 1);
    EXPECT_EQ(gTownState.tutorialArmed, 1);

    // Out onto the square: the first walk's help text and the door spot.
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_1_1_8_180", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(1, 1, 300));
    ASSERT_TRUE(tst_PlayerSettle(1200));
    EXPECT_TRUE(tst_PlayerSaw("TUTOR_USEMAP"));
    EXPECT_TRUE(tst_PlayerSaw("TUTOR_OPENDOOR"));
    EXPECT_EQ(gTownState.tutorialZones, 1);
    EXPECT_EQ(gTownState.tutorialArmed, 0);

    // The fern errand: Salik asks for a fern, the plant gives one, Salik takes it and the bell
    // strikes the new hour from her house.
    ASSERT_TRUE(tst_PlayerUseZone("E_HAUS2ENTER", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(1, 3, 300));
    ASSERT_TRUE(tst_PlayerTalkTo("DREAMER_SALIK", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("!SALIK_1TALK"));
    EXPECT_EQ(gTownState.salik, 1);
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_1_1_3_180", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(1, 1, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(WalkToTheStreet());   // the middle of the street, off the help text's way
    ASSERT_TRUE(tst_PlayerUseZone("E_SHADOWFERN", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(inv_GetCount("Q_FARN"), 1);
    ASSERT_TRUE(WalkToTheStreet());
    ASSERT_TRUE(tst_PlayerUseZone("E_HAUS2ENTER", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(1, 3, 300));
    ASSERT_TRUE(tst_PlayerTalkTo("DREAMER_SALIK", kWalk));
    bool struck = false;
    ASSERT_TRUE(tst_PlayerSettle(900, [&] {
        for (const TimedEvent& e : gTownState.events) struck |= e.id == TOWN_EVENT_BELL;
    }));
    EXPECT_TRUE(struck) << "the bell does not strike the hour";
    EXPECT_EQ(gTownBell, 2) << "Salik's hour strikes from the bell in her house";
    EXPECT_TRUE(tst_PlayerSaw("SALIK_QHGETFARN"));
    EXPECT_TRUE(tst_PlayerSaw("SALIK_QUESTDONE"));
    EXPECT_EQ(gTownState.salik, 2);
    EXPECT_EQ(gTownState.errands & 8, 8);
    EXPECT_EQ(gTownState.infos & 16, 16);
    EXPECT_EQ(gTownState.clockHour, 1);
    EXPECT_TRUE(tst_PlayerSaw("TUTOR_QUESTITEM")) << "the fern in the pack brings the quest-item hint";

    // The first story shortcut finishes every errand, so the uncle's door lets the hero in.
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_1_1_3_180", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(1, 1, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(WalkToTheStreet());
    ASSERT_TRUE(tst_PlayerUseZone("E_CHEAT1", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("CHEAT1"));
    EXPECT_EQ(gTownState.errands, TOWN_ERRANDS_DONE);
    EXPECT_EQ(gTownState.infos, TOWN_INFOS_DONE);
    ASSERT_TRUE(tst_PlayerUseZone("E_UNCLEENTER", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(1, 11, 300)) << "the uncle's house did not open";
    EXPECT_EQ(gTownState.tutorialZones, 1) << "one help text: the way kept off the zone once it was re-armed";
}

// The maps entered, without the title's.
std::vector<int> MapsEntered()
{
    std::vector<int> seen = gPlayerLog.maps;
    seen.erase(std::remove_if(seen.begin(), seen.end(), [](int m) { return m % 100 == 0; }), seen.end());
    return seen;
}

TEST_F(OpeningTest, ANewGamePlaysTheOpeningIntoTheUnclesHouse)
{
    ASSERT_NO_FATAL_FAILURE(StartNewGame());
    ASSERT_NO_FATAL_FAILURE(PlayTheOpening());
    EXPECT_EQ(MapsEntered(), (std::vector<int>{ 105, 101, 103, 101, 103, 101, 111 }));
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The nearest live creature of the combat tutorial's room that fights, or none.
GameObject* TutorialRat()
{
    GameObject* best = nullptr;
    for (GameObject& o : gObjectPool) {
        if ((o.flagsA & ofa_REMOVED) || !(o.typeMask & 0x802) || !trg_IsObjectInZone("_TUTOR_COMBAT", &o)) continue;
        if (!best || obj_GetDistance(o.pos, gHeroObject->pos) < obj_GetDistance(best->pos, gHeroObject->pos)) best = &o;
    }
    return best;
}

GameObject* LivingMotherRat() { return tst_Living(obj_FindByName("MOTHERRAT 60568", 0)); }

// The opening on into the cellar: the dagger, the combat tutorial, the boss's introduction with
// the save question answered no, the fight and the compass, which turns the town to night.
TEST_F(OpeningTest, ANewGamePlaysOnThroughTheCellarFightToTheCompass)
{
    ASSERT_NO_FATAL_FAILURE(StartNewGame());
    ASSERT_NO_FATAL_FAILURE(PlayTheOpening());

    ASSERT_NO_FATAL_FAILURE(tst_StartTheCombatTutorial(kWalk));
    ASSERT_TRUE(tst_PlayerStrike(TutorialRat, 3000)) << "the tutorial's rats still live";
    ASSERT_TRUE(tst_PlayerWaitFor([] { return tst_PlayerSaw("TUTOR_COMBAT_DONE") || gGameMode != mode_PLAY; }, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("TUTOR_COMBAT_DONE"));
    EXPECT_EQ(gTownState.combatTutorial, 2);

    ASSERT_TRUE(tst_PlayerWalkInto("WD_ENDBOSS", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("TUTOR_LEVELBOSS"));
    ASSERT_TRUE(tst_PlayerAnswer(1, 600)) << "no save question";
    EXPECT_TRUE(tst_PlayerSaw("SAVE_HINT"));
    EXPECT_TRUE(tst_PlayerWaitFor([] { return gSaveAllowed == 0; }, 30)) << "no: saving is forbidden for the fight";
    ASSERT_TRUE(tst_PlayerStrike(LivingMotherRat, 6000)) << "the mother rat still lives";
    ASSERT_TRUE(tst_PlayerSettle(900));
    GameObject* compass = obj_FindByName("COMPASS", 0);
    ASSERT_NE(compass, nullptr);
    EXPECT_FALSE(compass->flagsA & ofa_HIDDEN) << "the compass shows once the mother rat is dead";
    EXPECT_EQ(gSaveAllowed, 1u);
    ASSERT_TRUE(tst_PlayerWalkTo(compass->pos[0], compass->pos[2], 256, kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("COMPASS_FOUND"));

    const TownState& s = gTownState;
    EXPECT_EQ(s.night, 1);
    EXPECT_EQ(s.clockHour, 1);
    EXPECT_EQ(s.errands, 63);
    EXPECT_EQ(s.infos, 31);
    EXPECT_EQ(s.salik, 2);
    EXPECT_EQ(s.firna, 1);
    EXPECT_EQ(s.tutorialZones, 1);
    EXPECT_EQ(s.combatTutorial, 2);
    EXPECT_EQ(s.standStill, 2);
    EXPECT_TRUE(tst_PlayerSaw("SAVE_HINT_NO"));
    EXPECT_FALSE(tst_PlayerSaw("SAVE_HINT_YES"));
    EXPECT_EQ(inv_GetCount("COMPASS"), 1);
    EXPECT_EQ(gSaveAllowed, 1u);
    EXPECT_EQ(MapsEntered(), (std::vector<int>{ 105, 101, 103, 101, 103, 101, 111 }));
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

}   // namespace
