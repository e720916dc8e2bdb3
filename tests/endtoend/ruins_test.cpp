// The ruins played by a scripted player from the start menu's ruins row: the prepared hero by the
// turtles' lake of map 6; then from a save the run writes itself at the temple's way in (map 2): the
// boulder run, its save hint answered no, and the boulder beaten at its fists until it crumbles
// and the hero is sent out over the broken floor.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "compat/file.h"
#include "compat/win32.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/gamestate.h"
#include "shell/mainloop.h"
#include "shell/save.h"
#include "shell/title.h"
#include "tests/endtoend/scripted_game.h"
#include "tools/ruins_writer.h"
#include "tools/shell_writers.h"
#include "world/object.h"
#include "world/trigger.h"

namespace {

constexpr int kWalk = 1500;
constexpr int kRuinsRow = 20;   // "Ruins (Fighter)"

class RuinsTest : public ScriptedGameTest {
protected:
    static void Step(const char* name)
    {
        std::fprintf(stderr, "[%s] frame %d, map %d, hit points %d\n", name, gPlayerLog.frames, gMapNumber,
                     gHeroObject ? gHeroObject->hitPoints : -1);
    }

    // The title with INFERNAL-MENU: the start item steps over the rows to the ruins' fighter.
    void StartInTheRuins()
    {
        ASSERT_NO_FATAL_FAILURE(StartScripted({ { "INFERNAL-MENU", "Y" } }));
        for (int i = 0; i < 30; i++) tst_PlayerFrame(0);
        for (int i = 0; i < kRuinsRow; i++) tst_PlayerFrame(in_RIGHT), tst_PlayerFrame(0);
        ASSERT_EQ(gStartRowIndex, kRuinsRow);
        tst_PlayerFrame(in_ACTION);
        ASSERT_TRUE(tst_PlayerWaitForMap(8, 6, 600)) << "map " << gRegionNumber << "/" << gMapNumber;
    }

    // The hero at entry point `entry` of ruins map `map`, from a save written of the game as it stands.
    static bool LoadWrittenSave(int map, int entry)
    {
        const i32 at[3] = { 4096 + 3072 * entry, 1024, 6144 };
        return tst_LoadWrittenSave(8, map, entry, at);
    }

    // The ruins row started, then a save written with the story so far and loaded at `entry` of `map`.
    void StartFromWrittenSave(int map, int entry, const std::function<void(RuinsState&)>& more)
    {
        ASSERT_NO_FATAL_FAILURE(StartInTheRuins());
        RuinsState& s = gRuinsState;
        more(s);
        const RuinsState written = s;
        ASSERT_TRUE(LoadWrittenSave(map, entry)) << "the written save does not load";
        // The turtles' records are the lake's own, kept as the save leaves map 6.
        EXPECT_EQ(s.story, written.story);
        EXPECT_EQ(std::memcmp(s.savedGear, written.savedGear, sizeof s.savedGear), 0);
        EXPECT_EQ(std::memcmp(&s.trialWaves, &written.trialWaves, sizeof s - offsetof(RuinsState, trialWaves)), 0)
            << "the story fields come back as written";
    }
};

// The live fist nearest the hero, while the boulder fights on.
GameObject* AFist()
{
    if (gRuinsState.story & rsb_BOULDER_BEATEN || gBoulderFight.dead) return nullptr;
    GameObject* best = nullptr;
    i32 nearest = 0;
    for (GameObject* f : gBoulderFists) {
        if (!f || !f->kind || (f->flagsA & ofa_REMOVED)) continue;
        const i32 d = obj_FlatDistance(f->pos, gHeroObject->pos);
        if (!best || d < nearest) best = f, nearest = d;
    }
    return best;
}

TEST_F(RuinsTest, TheRuinsRowBeginsByTheLakeAndTheBoulderIsBeatenAtItsFists)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(2, 1, [](RuinsState&) {}));
    const RuinsState& s = gRuinsState;
    EXPECT_EQ(gHeroStats->level, 18);
    ASSERT_NE(gBoulder, nullptr);
    Step("hall");

    // The boulder run: the floor breaks, the boulder wakes, the save hint answered no.
    ASSERT_TRUE(tst_PlayerWalkInto("W_BOULDERDASH", kWalk));
    ASSERT_TRUE(tst_PlayerAnswer(1, 1800)) << "no save hint";
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("SAVE_HINT"));
    EXPECT_EQ(s.boulderRunDone, 1);
    EXPECT_EQ(gSaveAllowed, 0u) << "no saving while the boulder fights";
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gBoulderFighting != 0; }, 900));
    Step("awake");

    // Its fists, until it crumbles; the hero is sent out over the broken floor.
    ASSERT_TRUE(tst_PlayerStrike(AFist, 9000)) << "the boulder fights on with " << (gBoulder ? gBoulder->hitPoints : 0);
    ASSERT_TRUE(tst_PlayerWaitFor([] { return (gRuinsState.story & rsb_BOULDER_BEATEN) != 0; }, 900));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(gBoulderFight.dead, 1);
    const bool out = tst_PlayerWaitFor([] { return gHeroObject->pos[2] > 140000; }, 900);
    EXPECT_TRUE(out) << "sent out beyond the floor";
    EXPECT_EQ(gSaveAllowed, 1u);
    Step("beaten");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

}   // namespace
