// The forest played by a scripted player from the start menu's forest row: Myrka's first talk on
// map 3, then on the meadow Jeck, caught, asks his riddle, answered through its chain of yes/no
// boxes until it is solved; Fiona's bet at the inn won. The main quest on from quick saves each
// run writes itself with the story so far: Horpach's stages in the hall to the light duel won and
// the ray glass; the moon beam and Heliana woken; the antidote in the river, the lake's target and
// the way to the lair; the toad and the end sequence's travel on to the canyon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "compat/win32.h"
#include "regions/forest/forest.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/gamestate.h"
#include "shell/mainloop.h"
#include "shell/save.h"
#include "shell/title.h"
#include "tests/endtoend/scripted_game.h"
#include "tests/support/scene_play.h"
#include "tools/shell_writers.h"
#include "ui/items.h"
#include "world/script.h"
#include "world/trigger.h"
#include "world/camera.h"

namespace {

constexpr int kWalk = 1500;
constexpr int kForestRow = 7;   // "Fairy Forest (Allround)"

class ForestTest : public ScriptedGameTest {
protected:
    void StartInTheForest()
    {
        ASSERT_NO_FATAL_FAILURE(StartFromRowInto(kForestRow, 4, 3));
    }

    // The forest row started, the story so far and the pack as `more` leaves them, then a quick
    // save the test writes with the hero at entry `entry` of map `map`, quick-loaded.
    void StartFromQuickSave(int map, int entry, const std::function<void(ForestState&)>& more)
    {
        ASSERT_NO_FATAL_FAILURE(StartInTheForest());
        ASSERT_TRUE(tst_PlayerSettle(900));
        more(gForestState);
        sav_FillHeader();
        ASSERT_EQ(sav_WriteSlot(QUICK_SAVE_SLOT), 1);
        GameState* g = gGameState;
        g->map = i8(map), g->entry = i8(entry), g->header.map = u8(map);
        const i32 at[3] = { 4096 + 3072 * entry, 1024, 6144 };
        for (int k = 0; k < 3; k++) g->heroPos[k] = at[k];
        char name[32];
        sav_SlotFileName(QUICK_SAVE_SLOT, name, sizeof name);
        ASSERT_TRUE(shw_WriteGameFile(name, shw_SaveGame(*g)));
        u8 written[sizeof(ForestState)];
        std::memcpy(written, &gForestState, sizeof written);
        if (map == 29) written[offsetof(ForestState, questLogEmptied29)] = 1;   // its first entry empties the log
        std::memset(&gForestState, 0, sizeof gForestState);   // the load brings it back
        app_WindowProc(nullptr, WM_KEYDOWN, VK_F12, 0);
        ASSERT_TRUE(tst_PlayerWaitForMap(4, map, 600)) << "the quick save does not load";
        ASSERT_TRUE(tst_PlayerSettle(900));
        EXPECT_EQ(std::memcmp(written, &gForestState, sizeof written), 0) << "the block comes back as written";
    }

    // Out through the exit zone to `map`, until play goes on there.
    static bool Travel(const char* exit, int map)
    {
        return tst_PlayerWalkInto(exit, kWalk) && tst_PlayerWaitForMap(4, map, 300) && tst_PlayerSettle(900);
    }

    static bool Talk(const char* name, int frames = 1800)
    {
        return tst_PlayerTalkTo(name, kWalk) && tst_PlayerSettle(frames);
    }
};

// What the hall's stages leave: the antidote weak, the duel won and the ray glass given, with the
// bow and arrows of the start.
void HallStagesDone(ForestState& s)
{
    s.lonicera = 4, s.horpach = 7;
    s.flags |= frf_BOOK2;
    for (const char* item : { "Q_ANTIDOTE_B", "Q_RAYGLASS_E", "Q_POPPA", "WP_BOW_BROAD" }) inv_AddItem(item, 1);
    inv_AddItem("WP_AMMO_BROAD", 20);
}

// What Smile's light adds: Heliana awake, the antidote strong, the mail.
void HelianaAwake(ForestState& s)
{
    HallStagesDone(s);
    s.smile = 1;
    s.flags |= frf_HELIANA_AWAKE;
    for (const char* item : { "Q_RAYGLASS_E", "Q_ANTIDOTE_B" }) inv_RemoveItem(item, 1);
    for (const char* item : { "Q_ANTIDOTE_M", "Q_SHRINKPOTION", "DEF_CHAINMAIL" }) inv_AddItem(item, 1);
}

// What the river and the lake add: the antidote poured, the lake's target lowered and hit.
void LakeDone(ForestState& s)
{
    HelianaAwake(s);
    s.routeRequest = 3;
    s.questLogEmptied29 = s.questLogEmptied26 = 1;
    s.flags |= frf_TARGET_LOWERED | frf_TARGET_HIT;
    for (const char* item : { "Q_ANTIDOTE_M", "Q_SHRINKPOTION" }) inv_RemoveItem(item, 1);
    inv_AddItem("HEAL_POTION", 5);   // for the toad's blows
}

TEST_F(ForestTest, MyrkaTalksAndJecksRiddleIsSolvedThroughItsQuestions)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheForest());
    const ForestState& s = gForestState;
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerTalkTo("MYRKA", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("!MYRKA_1TALK"));
    EXPECT_EQ(s.myrka, 1);

    // Jeck caught by the fairy gold (its use is not built): his first talk asks a riddle at once.
    gForestState.flags |= frf_JECK_CAUGHT;
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_4_4_1_0", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(4, 4, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerTalkTo("TOLLEMCHEN", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(tst_PlayerSaw("JECK_1TALK"));
    const bool first = tst_PlayerSaw("JECK_RIDDLE1");
    EXPECT_TRUE(first || tst_PlayerSaw("JECK_RIDDLE2"));
    // The wrong guesses first, then the right one and the last word: the no before a yes counts.
    const std::vector<int> answers = first ? std::vector<int>{ 1, 0, 0 } : std::vector<int>{ 1, 1, 0, 0 };
    for (int a : answers) {
        ASSERT_TRUE(tst_PlayerAnswer(a, 300)) << tst_PlayerLastBox();
        ASSERT_TRUE(tst_PlayerSettle(900));
    }
    EXPECT_TRUE(tst_PlayerSaw(first ? "JECK_RIDDLE1C" : "JECK_RIDDLE2D"));
    EXPECT_EQ(s.jeck, 3) << "solved";
}

// At the inn Fiona's bet is won with the one poppa held when she was asked (Horpach's duel is won
// on the hall's own run below).
TEST_F(ForestTest, FionasBetIsWonWithThePoppa)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheForest());
    const ForestState& s = gForestState;
    ASSERT_TRUE(tst_PlayerSettle(900));
    inv_AddItem("Q_POPPA", 1);
    scr_TravelTo(4, 8, 0, 0, 0);
    ASSERT_TRUE(tst_PlayerWaitForMap(4, 8, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerTalkTo("FIONA", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(tst_PlayerLastBox(), "!FIONA_1TALK");
    ASSERT_TRUE(tst_PlayerAnswer(0, 300));
    ASSERT_TRUE(tst_PlayerSettle(6000));
    EXPECT_TRUE(tst_PlayerSaw("FIONA_YOUWIN"));
    EXPECT_EQ(s.betWon, 1);
    EXPECT_EQ(inv_GetCount("Q_POPPA"), 0);

}

// From a quick save on the hall (the default block; the wand, the four flowers, the honey, the cog
// wheel, a bow and arrows): Horpach's stages with book 2 read, Lonicera's honey and her offer, the
// hall entered again, the light duel won with its vision, and the ray glass given.
TEST_F(ForestTest, TheHallsStagesEndInTheDuelWonAndTheRayGlassGiven)
{
    ASSERT_NO_FATAL_FAILURE(StartFromQuickSave(7, 4, [](ForestState&) {
        for (const char* item : { "Q_WAND", "Q_FLOWER_SP", "Q_FLOWER_AU", "Q_FLOWER_SU", "Q_FLOWER_WI", "Q_HONEY",
                                  "Q_ZAHNRAD", "WP_BOW_BROAD" })
            inv_AddItem(item, 1);
        inv_AddItem("WP_AMMO_BROAD", 20);
    }));
    const ForestState& s = gForestState;
    Step("hall");
    Shot("forest_hall");

    // Horpach: the wand, then the flowers with the formula of book 2.
    ASSERT_TRUE(Talk("HORPACH"));
    EXPECT_TRUE(tst_PlayerSaw("!HORPACH_1TALK"));
    ASSERT_TRUE(Talk("HORPACH"));
    EXPECT_TRUE(tst_PlayerSaw("HORPACH_TAKEWAND"));
    EXPECT_EQ(s.horpach, 2);
    ASSERT_TRUE(tst_PlayerUseZone("ET_BOOK_HORPACH02", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(s.flags & frf_BOOK2);
    ASSERT_TRUE(Talk("HORPACH"));
    EXPECT_TRUE(tst_PlayerSaw("!HORPACH_MAKEANTIDOTE"));
    EXPECT_EQ(s.horpach, 5);
    EXPECT_EQ(inv_GetCount("Q_FLOWER_WI"), 0);
    EXPECT_EQ(inv_GetCount("Q_ANTIDOTE_B"), 1);

    // Lonicera: the honey for the poppa, then her offer of the ray glass.
    ASSERT_TRUE(Talk("LONICERA"));
    EXPECT_TRUE(tst_PlayerSaw("!LONICERA_TELLHONEY"));
    ASSERT_TRUE(Talk("LONICERA"));
    EXPECT_TRUE(tst_PlayerSaw("!LONICERA_GIVEPOPPA"));
    ASSERT_TRUE(Talk("LONICERA"));
    EXPECT_TRUE(tst_PlayerSaw("!LONICERA_OFFERRAYGLASS"));
    EXPECT_EQ(s.lonicera, 3);

    // Out to the fairy town and back in: the duel is open, Horpach at his place for it.
    ASSERT_TRUE(Travel("WJ_4_2_3_0", 2));
    ASSERT_TRUE(Travel("WJ_4_7_4_0", 7));
    EXPECT_EQ(s.horpach, 6);
    ASSERT_TRUE(Talk("HORPACH", 9000));
    EXPECT_TRUE(tst_PlayerSaw("!ASLIGHTHORPACH_ILOST"));
    EXPECT_TRUE(tst_PlayerSaw("!ODRICK_POSTVISION"));
    EXPECT_EQ(s.horpach, 7);
    EXPECT_EQ(inv_GetCount("Q_ZAHNRAD"), 0);
    ASSERT_TRUE(Talk("LONICERA"));
    EXPECT_TRUE(tst_PlayerSaw("!LONICERA_GIVERAYGLASS"));
    EXPECT_EQ(s.lonicera, 4);
    ASSERT_EQ(inv_GetCount("Q_RAYGLASS_E"), 1);
    Step("duel won");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// From a quick save on the fairy town with the hall's stages done: the moon flower fills the ray
// glass, and in the hall Smile's light wakes Heliana, who makes the antidote strong.
TEST_F(ForestTest, TheMoonFillsTheRayGlassAndItsLightWakesHeliana)
{
    ASSERT_NO_FATAL_FAILURE(StartFromQuickSave(2, 3, HallStagesDone));
    const ForestState& s = gForestState;
    Step("fairy town");

    // The fairy town's moon flower fills the glass.
    ASSERT_TRUE(tst_PlayerWalkInto("_FLOWER", kWalk));
    ASSERT_TRUE(tst_PlayerUseItem("Q_RAYGLASS_E", 300));
    ASSERT_TRUE(tst_PlayerSettle(3000));
    Shot("forest_moonbeam");
    EXPECT_EQ(inv_GetCount("Q_RAYGLASS_E"), 0);
    ASSERT_EQ(inv_GetCount("Q_RAYGLASS_F"), 1);
    Step("moon beam");

    // Heliana wakes in Smile's light and makes the antidote strong.
    ASSERT_TRUE(Travel("WJ_4_7_4_0", 7));
    ASSERT_TRUE(tst_PlayerWalkInto("_HELIANA", kWalk));
    ASSERT_TRUE(tst_PlayerUseItem("Q_RAYGLASS_F", 300));
    ASSERT_TRUE(tst_PlayerSettle(6000));
    EXPECT_TRUE(tst_PlayerSaw("ASSMILE_AWAKE"));
    EXPECT_TRUE(tst_PlayerSaw("!ASSMILE_FAREWELL"));
    EXPECT_EQ(s.smile, 1);
    EXPECT_TRUE(s.flags & frf_HELIANA_AWAKE);
    EXPECT_EQ(inv_GetCount("Q_ANTIDOTE_M"), 1);
    EXPECT_EQ(inv_GetCount("Q_RAYGLASS_F"), 0);
    Step("Heliana");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The tongue's hit boxes while they stand at the bee basket, the first that lives.
GameObject* TongueBox()
{
    for (const ToadHeld& b : gToadFight.boxes)
        if (GameObject* o = frs_ToadHeld(b)) return o;
    return nullptr;
}

GameObject* LivingToad()
{
    GameObject* t = frs_ToadHeld(gToadFight.toad);
    return t && t->hitPoints > 0 && t->typeMask ? t : nullptr;
}

// From a quick save on the river with the hall's stages done: the antidote poured into the river
// and the raft to the dark forest, the lake's target lowered by "E_S4" and hit by an arrow, the save
// hint answered no, the toad fought through its tongue at the bee basket, and the end sequence's
// travel on to the canyon.
TEST_F(ForestTest, TheAntidoteTakesTheHeroToTheLakeWhoseTargetLeadsToTheLair)
{
    ASSERT_NO_FATAL_FAILURE(StartFromQuickSave(29, 1, HelianaAwake));
    const ForestState& s = gForestState;
    Step("river");

    // The antidote into the river: the fairies' raft takes the hero to the dark forest.
    ASSERT_TRUE(tst_PlayerWalkInto("_ANTIDOTE", kWalk));
    ASSERT_TRUE(tst_PlayerUseItem("Q_ANTIDOTE_M", 300));
    ASSERT_TRUE(tst_PlayerWaitForMap(4, 26, 3000)) << "map " << gMapNumber;
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(inv_GetCount("Q_ANTIDOTE_M"), 0);
    Step("dark forest");

    // The lake: the fourth switch lowers the target, an arrow into it hits it and on to the lair.
    ASSERT_TRUE(Travel("WJ_4_27_1_0", 27));
    ASSERT_TRUE(tst_PlayerUseZone("E_S4", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(s.flags & frf_TARGET_LOWERED);
    EXPECT_EQ(s.routeRequest, 3);
    const TriggerZone* target = trg_FindZone("_TARGET");
    ASSERT_NE(target, nullptr);
    const i32 tx = (target->min[0] + target->max[0]) / 2, tz = (target->min[2] + target->max[2]) / 2;
    ASSERT_TRUE(tst_PlayerShootAt(tx, tz, 6144, [] { return (gForestState.flags & frf_TARGET_HIT) != 0; }, kWalk))
        << "the target is not hit";
    ASSERT_TRUE(tst_PlayerWaitForMap(4, 28, 600));
    ASSERT_TRUE(tst_PlayerSettle(900));
    Step("lair");
    EXPECT_EQ(s.questLogEmptied26, 1) << "the dark forest's first step empties the quest log";
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// From a quick save at the lair's door with the lake done: the save hint answered no, the toad
// fought through its tongue at the bee basket, and the end sequence's travel on to the canyon.
TEST_F(ForestTest, TheToadFallsAndTheEndSequenceLeadsOnToTheCanyon)
{
    ASSERT_NO_FATAL_FAILURE(StartFromQuickSave(28, 0, LakeDone));
    const ForestState& s = gForestState;
    Step("lair");

    // The save hint answered no: the toad comes, saving forbidden.
    ASSERT_TRUE(tst_PlayerWalkInto("W_SAVEHINT", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_EQ(tst_PlayerLastBox(), "SAVE_HINT");
    ASSERT_TRUE(tst_PlayerAnswer(1, 300));
    EXPECT_EQ(s.saveHintSeen, 1);
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_NE(LivingToad(), nullptr) << "no toad";
    EXPECT_EQ(gSaveAllowed, 0u);

    // The basket shot till the bees swarm; from beside the way the tongue will lash, the arrows
    // go into its boxes while it sticks at the basket. With the swarms spent, at the toad itself.
    int boxesSeen = 0;
    for (int round = 0; round < 60 && LivingToad(); round++) {
        GameObject* basket = frs_ToadHeld(gToadFight.basket);
        GameObject* toad = LivingToad();
        if (gHeroObject && gHeroObject->hitPoints < 40) app_WindowProc(nullptr, WM_KEYDOWN, VK_F5, 0);
        if (!gToadFight.beesActive && basket && gToadFight.releases < 3) {
            tst_PlayerShootAt(basket->pos[0], basket->pos[2], 6144, [] { return gToadFight.beesActive != 0; }, 600);
        } else if (gToadFight.beesActive && basket && toad) {
            // Beside the middle of the way from the toad to the basket, facing across it.
            const i32 mx = (toad->pos[0] + basket->pos[0]) / 2, mz = (toad->pos[2] + basket->pos[2]) / 2;
            const i32 dx = basket->pos[0] - toad->pos[0], dz = basket->pos[2] - toad->pos[2];
            const i32 len = std::max(1, i32(std::sqrt(double(dx) * dx + double(dz) * dz)));
            const i32 px = mx - i32(i64(dz) * 6144 / len), pz = mz + i32(i64(dx) * 6144 / len);
            if (!tst_PlayerWalkTo(px, pz, 512, 300)) continue;
            tst_PlayerAim(mx, mz);
            for (int i = 0; i < 300 && gToadFight.beesActive && LivingToad(); i++) {
                if (TongueBox() && boxesSeen == 0) Shot("forest_tongue");
                if (TongueBox()) boxesSeen += i % 6 == 0;
                tst_PlayerFrame(TongueBox() && i % 6 == 0 ? in_ACTION : 0);
            }
        } else {
            tst_PlayerShoot(LivingToad, 300);
        }
        Step("toad");
    }
    EXPECT_GT(boxesSeen, 0) << "the tongue never stuck at the basket";
    ASSERT_EQ(LivingToad(), nullptr) << "the toad lives on";

    // The end sequence, seen through, and its travel to the canyon: what the forest keeps as it
    // goes, the quest log with the toad's task done until the region changes.
    std::vector<std::string> quests;
    ForestState kept = {};
    const auto note = [&] {
        if (gRegionNumber != 4) return;
        quests = tst_Quests();
        kept = gForestState;
    };
    for (int i = 0; i < 30 && gRegionNumber != 5; i++) tst_PlayerSettle(900, note);
    ASSERT_EQ(gRegionNumber, 5) << "no travel to the canyon";
    EXPECT_TRUE(tst_PlayerSaw("QH_KILLED_KROETE"));
    EXPECT_TRUE(tst_PlayerSaw("QH_ENDSEQ_4"));
    const struct {
        int offset;
        u8 want;
    } bytes[] = { { 221, 4 }, { 222, 7 }, { 227, 1 }, { 249, 1 } };
    for (const auto& b : bytes) EXPECT_EQ(reinterpret_cast<const u8*>(&kept)[b.offset], b.want) << "byte " << b.offset;
    for (u32 flag : { frf_HELIANA_AWAKE, frf_TARGET_LOWERED, frf_BOOK2, frf_TARGET_HIT })
        EXPECT_NE(kept.flags & flag, 0u) << std::hex << flag;
    EXPECT_NE(std::find(quests.begin(), quests.end(), "KILLTOAD+"), quests.end()) << "the toad's task is not done";
    ASSERT_TRUE(tst_PlayerWaitForMap(5, 1, 600));
    Step("canyon");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

}   // namespace
