// The island and the orb temple on the written sample maps: the key locks with their zones take
// the barriers down, the machine and the Old One's waves play with every line they say, and the
// laser, the blades, the post and the life pool stand on map 9 with their behaviours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "shell/gamestate.h"
#include "shell/modes.h"
#include "tests/regions/ruins_sample_fixture.h"
#include "tests/support/scene_play.h"
#include "tools/ruins_writer.h"
#include "ui/items.h"
#include "ui/text.h"
#include "world/collision.h"
#include "world/npc.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/traps.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

// Plays the ruins' scripts on the written sample maps, so that names, zones, texts and behaviours
// are checked together as loaded. Enter puts the hero on a map and Frames lets its update run. The
// tests then call the script handlers as a walk or an action would and read back the lines said
// through tst_PlayOut. ExpectTexts looks up each key just as it was queued, a leading exclamation
// mark included, and fails for one that has no text.
class RuinsIslandSampleTest : public RuinsSampleTest {
protected:
    static void ExpectTexts(const std::vector<std::string>& keys)
    {
        for (const std::string& k : keys) EXPECT_NE(dlg_FindText(k.c_str()), nullptr) << k;
    }
};

TEST_F(RuinsIslandSampleTest, TheLocksTheMachineAndTheWavesPlayOnTheIsland)
{
    Enter(11);
    // Enter can fail fatally, which ends only Enter itself, so the test has to stop here on its
    // own.
    if (HasFatalFailure()) return;
    Frames(2);
    for (const char* zone : { "E_KEYLOCKA1", "E_KEYLOCKB4", "E_KEYLOCKC1", "E_KEYLOCKC2", "E_THUNDER" })
        EXPECT_NE(trg_FindZone(zone), nullptr) << zone;
    for (const char* name : { "BLUESTONE", "BLACKSTONE", "POWPEARL", "RUINS THUNDER", "TRAPDOOR1" })
        EXPECT_NE(obj_FindByName(name, 0), nullptr) << name;
    GameObject* c1 = obj_FindByName("KEYLOCK_C1", 0);
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->draw, rui_DrawMonolithGlow);
    ASSERT_NE(gRuinsBarriers[5], nullptr) << "the C barrier stands";
    // Kept in a local because the script sets gRuinsBarriers[5] to null when the barrier falls.
    GameObject* barrier = gRuinsBarriers[5];

    rui_HandleAction("E_KEYLOCKC1");
    // The queued keys are looked up before tst_PlayOut plays them away.
    ExpectTexts(tst_QueuedKeys());
    EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "QH_NEEDBLACKSTONE" });
    inv_SetPickupNotices(0);
    inv_AddItem("Q_BLACKSTONE", 1);
    inv_AddItem("Q_REDSTONE", 1);
    // C1 takes the black stone and C2 the red one; only both locks together bring the barrier
    // down.
    rui_HandleAction("E_KEYLOCKC1");
    rui_HandleAction("E_KEYLOCKC2");
    EXPECT_TRUE(gRuinsState.story & rsb_BARRIER_C);
    EXPECT_TRUE(barrier->flagsA & ofa_REMOVED);
    Frames(2);

    rui_HandleWalkIn("WD_OLDONE");
    const std::vector<std::string> greeting = tst_PlayOut();
    EXPECT_EQ(greeting, (std::vector<std::string>{ "ASFIRE_QHSETFREE", "!ASFIRE_OLDONEDEAD" }));
    ExpectTexts(greeting);
    // The greeting books the first wave. Each wave played below moves the number on by ten, up to
    // 40.
    EXPECT_EQ(gRuinsState.oldOneWave, 10);
    for (int wave : { 10, 20, 30 }) {
        SCOPED_TRACE(wave);
        // The waves are started by hand, so none of the fights has to be won.
        rui_RunOldOneWaves(wave);
        const std::vector<std::string> said = tst_PlayOut();
        EXPECT_FALSE(said.empty());
        ExpectTexts(said);
    }
    // At the fourth the farewell comes from the Old One himself once he lets the hero go on.
    ASSERT_EQ(gRuinsState.oldOneWave, 40);
    // The map update waits for the Old One to reach this mode at wave 40. One frame then books
    // step 41, the start of the farewell.
    npc_SetMode("OLDONE", 5);
    Frames(1);
    EXPECT_NE(tst_Booked(rui_RunOldOneWaves, 41), nullptr);
    const std::vector<std::string> farewell = tst_PlayOut();
    EXPECT_EQ(farewell, (std::vector<std::string>{ "ASLAST_STRONGHOLD", "ASLAST_QHGOODBY" }));
    ExpectTexts(farewell);
    EXPECT_EQ(gRuinsState.oldOneWave, 50);

    inv_AddItem("Q_POWPEARL", 1);
    rui_HandleAction("E_THUNDER");
    const std::vector<std::string> machine = tst_PlayOut();
    // The thunder machine was never tried without the pearl, so the eight lines are the missed
    // hint and the seven of the scene.
    EXPECT_EQ(machine.size(), 8u);
    ExpectTexts(machine);
    EXPECT_EQ(inv_GetCount("Q_POWPEARL"), 0);
    EXPECT_EQ(gRuinsBeamFading, 1) << "the machine ran";
}

TEST_F(RuinsIslandSampleTest, TheOrbTempleHasItsLaserTrapsAndLifePool)
{
    Enter(9);
    if (HasFatalFailure()) return;
    GameObject* laser = obj_FindByName("LASER1", 0);
    // The pointer is used on the next line, so a missing object has to end the test here.
    ASSERT_NE(laser, nullptr);
    EXPECT_EQ(laser->behave, rui_UpdateLaser);
    EXPECT_NE(rui_Laser(laser)->beam, nullptr);
    EXPECT_NE(obj_FindByName("LASER1_FLASH", 0), nullptr);
    for (const char* name : { "BLADE1", "BLADE2" }) {
        GameObject* blade = obj_FindByName(name, 0);
        ASSERT_NE(blade, nullptr) << name;
        EXPECT_EQ(blade->area.trap.trapKind, tkd_BLADE) << name;
    }
    GameObject* post = obj_FindByName("POLDER1", 0);
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->behave, rui_UpdatePolder);
    GameObject* pool = obj_FindByName("LIFEPOOL", 0);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->behave, rui_UpdateLifePool);
    // rui_InitLifePool alone leaves this pointer null. It is tied to the saved state here, so the
    // level does not belong to the object.
    EXPECT_EQ(rui_LifePool(pool)->pool, &gRuinsState.lifePool);
}

}   // namespace
