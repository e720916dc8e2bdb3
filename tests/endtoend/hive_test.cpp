// The hive played end to end by a scripted player from the start menu's hive row: the arrival talk
// on map 1 and Fredo's first answer, the father's greeting and his long talk on map 2, the symbol
// watch on map 8 with crates pushed onto the north door's symbols and a teleport key, the spider's
// prelude on map 10 and the save question answered no, the fight to the death through both harder
// schedules, the scene after it and the exit, on into the fairy forest's entrance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regions/hive/hive.h"
#include "shell/frame.h"
#include "shell/mainloop.h"
#include "shell/modes.h"
#include "shell/title.h"
#include "tests/endtoend/scripted_game.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/trigger.h"

namespace {

constexpr int kWalk = 1500;
constexpr int kHiveRow = 5;   // "The Hive (Fighter)"

class HiveTest : public ScriptedGameTest {
protected:
    // The title with INFERNAL-MENU: the start item steps over the rows to the hive's fighter.
    void StartInTheHive()
    {
        ASSERT_NO_FATAL_FAILURE(StartFromRowInto(kHiveRow, 3, 1));
    }
};

TEST_F(HiveTest, TheHiveRowPlaysThroughTheSpiderIntoTheForest)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheHive());
    const HiveState& s = gHiveState;

    // Map 1: the arrival's talk, then Fredo's first answer.
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(tst_PlayerSaw("!QH_STARTHIVE"));
    EXPECT_EQ(s.map1Entered, 1);
    ASSERT_TRUE(tst_PlayerTalkTo("SHACH_FREDO", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("!FREDO_1TALK"));
    EXPECT_EQ(s.fredo, 2);

    // Map 2: the father notices the hero on his way in.
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_3_2_0_0", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(3, 2, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerWalkInto("WD_NOTICEFATHER", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("ASQ1_HELLOSON"));
    // His long talk further in, and the bomb wall.
    ASSERT_TRUE(tst_PlayerWalkInto("WD_STARTAUTOSEQ", 9000)) << "the sequence walks him about";
    ASSERT_TRUE(tst_PlayerSettle(9000));
    EXPECT_TRUE(tst_PlayerSaw("!ASQ2_FATHER5TALK"));
    EXPECT_EQ(s.fatherDone, 1);

    // Maps 8 and 10: through to the spider's arena, whose door shows itself on the first entry.
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_3_8_0_0", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(3, 8, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    // The symbol watch: its first look closes the east door; crates on the north door's symbols.
    ASSERT_TRUE(tst_PlayerWalkInto("W_STARTCOUNTER", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(s.symbolWatch, 1);
    EXPECT_EQ(s.doorEast, 0);
    for (const char* symbol : { "SYMBOL_2", "SYMBOL_4", "SYMBOL_9" }) {
        const TriggerZone* z = trg_FindZone(symbol);
        ASSERT_NE(z, nullptr) << symbol;
        const i32 x = (z->min[0] + z->max[0]) / 2, zz = (z->min[2] + z->max[2]) / 2;
        ASSERT_TRUE(tst_PlayerPushCrate(x + 4096, zz, x, zz, kWalk)) << symbol;
        ASSERT_TRUE(tst_PlayerSettle(300));
    }
    EXPECT_EQ(s.doorNorth, 1);
    // A teleport key on the way on, and the remark on it.
    GameObject* key = obj_FindByName("TELEKEY", 0);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(tst_PlayerWalkTo(key->pos[0], key->pos[2], 256, kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("ODRICK_FOUNDSTONE"));
    EXPECT_EQ(gHiveStoneMessage, 1u);
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_3_10_0_0", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(3, 10, 300));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_EQ(s.spiderDoorSeen, 1);

    // The prelude and the save question answered no: the fight begins, saving forbidden.
    ASSERT_TRUE(tst_PlayerWalkInto("WD_PRELUDE", kWalk));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gHiveState.fightStarted == 1; }, 1200)) << "the prelude's end";
    ASSERT_TRUE(tst_PlayerAnswer(1, 300));
    EXPECT_TRUE(tst_PlayerSaw("SAVE_HINT"));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(s.fightStarted, 1);
    const auto spider = [] {
        GameObject* b = hiv_Kept(gHiveSpider.body);
        return b && b->behave == hiv_UpdateBigSpider && !(b->flagsA & ofa_DEAD) ? b : nullptr;
    };
    ASSERT_NE(spider(), nullptr);
    EXPECT_EQ(app_SetSaveAllowed(0), 0) << "no saving in the fight";
    ASSERT_TRUE(tst_PlayerSettle(300));
    ASSERT_NE(gHeroObject, nullptr);

    // The fight to the death. Blows in a row keep the spider rushing, which finishes no action of
    // its schedule: after each mark the hero holds off until the harder schedule has come.
    const auto above = [&](int hp) {
        return [=] {
            GameObject* b = spider();
            return b && b->hitPoints >= hp ? b : nullptr;
        };
    };
    const u16 heroHitPoints = gHeroObject->hitPoints;
    ASSERT_TRUE(tst_PlayerStrike(above(300), 3000)) << "the spider keeps 300 hit points";
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gHiveSchedule.phase >= 1; }, 1500)) << "no switch below 300";
    EXPECT_EQ(gHiveSchedule.table, kHiveSchedules[1]);
    ASSERT_TRUE(tst_PlayerStrike(above(200), 3000)) << "the spider keeps 200 hit points";
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gHiveSchedule.phase == 2; }, 1500)) << "no switch below 200";
    EXPECT_EQ(gHiveSchedule.table, kHiveSchedules[2]);
    EXPECT_EQ(gHiveFight.interval, 2880);
    ASSERT_TRUE(tst_PlayerStrike(spider, 4000)) << "the spider lives on";
    EXPECT_LT(gHeroObject->hitPoints, heroHitPoints) << "its legs bite";

    // Its death, the scene after it and the corpse left lying.
    ASSERT_TRUE(tst_PlayerSettle(3000));
    GameObject* corpse = hiv_Kept(gHiveSpider.body);
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(corpse->behave, nullptr);
    EXPECT_EQ(corpse->visual.animated.keyframe, 5);
    EXPECT_TRUE(tst_PlayerSaw("ODRICK_SPIDERDEAD"));
    EXPECT_EQ(s.spiderDead, 1);
    EXPECT_EQ(s.spiderDeathDone, 1);

    // The exit, where the hero blows the way open and the forest takes him in: up to the zone's east
    // edge, then in, the story bytes read every frame until the travel.
    const TriggerZone* exit = trg_FindZone("WD_EXITASQ");
    ASSERT_NE(exit, nullptr);
    const i32 exitZ = (exit->min[2] + exit->max[2]) / 2;
    ASSERT_TRUE(tst_PlayerWalkTo(exit->max[0] + 1024, exitZ, 256, kWalk));
    std::vector<u8> before;
    for (int i = 0; i < 3000 && gRegionNumber == 3; i++) {
        before.assign(reinterpret_cast<const u8*>(&s), reinterpret_cast<const u8*>(&s) + sizeof s);
        tst_PlayerFrame(gCutSceneKind == cam_CUT_NONE ? tst_PlayerKeysTowards(exit->min[0], exitZ) : 0);
    }
    ASSERT_EQ(gRegionNumber, 4);
    ASSERT_EQ(before.size(), sizeof(HiveState));
    for (int b : { 1, 7, 8, 17, 18, 19, 20, 21 }) EXPECT_EQ(before[b], 1) << "byte " << b;
    EXPECT_EQ(before[6], 2);
    EXPECT_EQ(before[2], 0);
    ASSERT_TRUE(tst_PlayerWaitForMap(4, 3, 600));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("QH_STARTFOREST"));

    EXPECT_EQ(gPlayerLog.maps, (std::vector<int>{ 105, 301, 302, 308, 310, 403 }));
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

}   // namespace
