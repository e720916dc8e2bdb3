// The masters' trials on the written sample maps: each trial map takes the gear and its travel
// zone gives it back, and the torches, the waves, the plates and the course end each trial; the
// keeper, Talis and the Old One stand where their talks and behaviours look for them.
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
#include "world/verbs.h"

namespace {

using RuinsTrialsSampleTest = RuinsSampleTest;

// One hero walks maps 3, 4, 5 and 7 in turn, so inventory and story bits carry over from trial to
// trial. The gear must be back before map 4 is entered, or the later counts would mean nothing.
TEST_F(RuinsTrialsSampleTest, EachTrialTakesTheGearOnItsMapAndEndsThere)
{
    // Pickup notices stay off while the gear is handed out, so that no notice mixes with what the
    // trials show.
    inv_SetPickupNotices(0);
    for (const char* item : { "WP_AXE", "SP_FIREBALL", "DEF_CHAINMAIL" }) inv_AddItem(item, 1);
    inv_AddItem("TL_BOMB", 5);
    inv_SetPickupNotices(1);

    // The magic master's torches: the six of the pattern lit.
    Enter(3);
    if (HasFatalFailure()) return;
    ASSERT_NE(obj_FindByName("CHEFMAGIC1", 0), nullptr);
    // The gear is taken about half a second after arrival, not on entry; 40 frames lie beyond that
    // delay.
    Frames(40);
    EXPECT_EQ(inv_GetCount("WP_AXE"), 0);
    EXPECT_EQ(inv_GetCount("SP_FIREBALL"), 1) << "the magic trial keeps the spells";
    const char* const kTorches[12] = { "TORCH11", "TORCH12", "TORCH13", "TORCH14", "TORCH21", "TORCH22",
                                       "TORCH23", "TORCH24", "TORCH31", "TORCH32", "TORCH33", "TORCH34" };
    for (int i = 0; i < 12; i++) {
        GameObject* t = obj_FindByName(kTorches[i], 0);
        ASSERT_NE(t, nullptr) << kTorches[i];
        // 2409 is 2048 + 256 + 64 + 32 + 8 + 1, so bits 0, 3, 5, 6, 8 and 11 are lit: TORCH11, 14,
        // 22, 23, 31 and 34. State 0 is lit, 2 is out.
        t->area.torch.state = (2409 >> i) & 1 ? 0 : 2;
    }
    Frames(500);
    EXPECT_TRUE(gRuinsState.story & rsb_MAGIC_TRIAL);
    // The handler below gets just a name, so the zone's presence on the written map needs its own
    // check.
    ASSERT_NE(trg_FindZone("W_8_2_3_180"), nullptr);
    rui_HandleWalkIn("W_8_2_3_180");
    EXPECT_EQ(inv_GetCount("WP_AXE"), 1) << "the way back gives the gear back";
    EXPECT_EQ(inv_GetCount("TL_BOMB"), 5);

    // The weapon master's four waves.
    Enter(4);
    if (HasFatalFailure()) return;
    Frames(40);
    EXPECT_EQ(inv_GetCount("SP_FIREBALL"), 0);
    rui_HandleTalk("CHEFWEAPON");
    EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "!ASWEAPON1_MASTER1TALK" });
    EXPECT_NE(dlg_FindText("!ASWEAPON1_MASTER1TALK"), nullptr);
    // Each entry is the first fighter of a wave. The list must follow the order of the waves,
    // since a wave appears once the one before it is gone.
    for (const char* wave : { "FD1", "FD1B", "FD1C", "FD1D" }) {
        SCOPED_TRACE(wave);
        GameObject* first = obj_FindByName(wave, 0);
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(first->flagsA & ofa_HIDDEN) << "the wave is shown";
        // A fighter counts as beaten when its name is no longer found, so renaming stands in for a
        // kill. Hidden ones belong to later waves and keep their names.
        for (const char* f : { "FD1", "FD1B", "FD2B", "FD1C", "FD2C", "FD3C", "FD1D", "FD2D", "FD3D", "FD4D" })
            if (GameObject* o = obj_FindByName(f, 0); o && !(o->flagsA & ofa_HIDDEN)) o->name = "FALLEN";
        Frames(1);
    }
    EXPECT_TRUE(gRuinsState.story & rsb_WEAPON_TRIAL);

    // The tool master's plates, pair by pair.
    Enter(5);
    if (HasFatalFailure()) return;
    // Both plates of a pair are stepped on before the next pair begins; a second half-open pair
    // would close the whole field.
    const int kPairs[8][2] = { { 0, 9 }, { 4, 10 }, { 2, 5 }, { 7, 13 }, { 8, 11 }, { 1, 6 }, { 14, 15 }, { 3, 12 } };
    for (const auto& p : kPairs)
        for (int bit : p) {
            // A plate's bit gives its zone name, four letters to a row: bit 9 is row 9 / 4 = 2 and
            // letter 9 % 4 = 1, so "B_3B".
            const char zone[5] = { 'B', '_', char('1' + bit / 4), char('A' + bit % 4), 0 };
            rui_HandleWalkIn(zone);
        }
    EXPECT_TRUE(gRuinsState.story & rsb_TOOL_TRIAL);
    EXPECT_NE(obj_FindByName("CHEFTOOLS1", 0), nullptr);

    // The defence course's end.
    Enter(7);
    if (HasFatalFailure()) return;
    ASSERT_NE(trg_FindZone("WD_ASDEF"), nullptr);
    rui_HandleWalkIn("WD_ASDEF");
    EXPECT_TRUE(gRuinsState.story & rsb_DEFENCE_TRIAL);
    rui_HandleTalk("CHEFMECHANIC1");
    EXPECT_EQ(tst_QueuedKeys(), (std::vector<std::string>{ "!ASDEF1_MASTER1TALK", "ASDEF2_MASTER1TALK" }));
}

TEST_F(RuinsTrialsSampleTest, TheKeeperTalisAndTheOldOneStandOnTheirMaps)
{
    Enter(2);
    if (HasFatalFailure()) return;
    GameObject* keeper = obj_FindByName("ANONYMOUS", 0);
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(keeper->behave, rui_UpdateMaster);
    EXPECT_EQ(keeper->visual.sprite.anim.set, anm_FindSet("ANONYMOUS")) << "his figure is drawn";
    // Two failed lookups would also compare equal above, so the set must be a real index as well.
    EXPECT_GE(keeper->visual.sprite.anim.set, 0);
    rui_HandleTalk("ANONYMOUS");
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "!ASTEMPLE_CHEF1TALK" });
    for (const char* key : { "!ASTEMPLE_CHEF1TALK", "!ASTEMPLE_CHEFLASTTALK", "ASTEMPLE_SHORT1TALK",
                             "QUESTLOG_REPAIRCLOCK", "ASMAGIC2_SHORT2TALK", "ASMYST2_SHORT2TALK" })
        EXPECT_NE(dlg_FindText(key), nullptr) << key;
    EXPECT_GE(snd_FindSound("TELEPORT"), 0);
    EXPECT_GE(snd_FindSound("BOULDER_CATCH"), 0);

    Enter(11);
    if (HasFatalFailure()) return;
    GameObject* talis = obj_FindByName("TALIS", 0);
    GameObject* old = obj_FindByName("OLDONE", 0);
    ASSERT_NE(talis, nullptr);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(talis->behave, rui_UpdateTalis);
    EXPECT_EQ(old->behave, rui_UpdateOldOneNpc);
    EXPECT_GE(talis->visual.sprite.anim.set, 0);
    EXPECT_GE(old->visual.sprite.anim.set, 0);
    ASSERT_NE(old->area.npc.pathNode, nullptr) << "on his path";
    // The behaviour is called directly, so the collider looked for below comes from this single
    // call and not from earlier frames.
    talis->behave(talis);
    bool cylinder = false;
    for (const BoxCollider& b : gBoxColliders) cylinder |= b.owner == talis && b.radius == 4096;
    EXPECT_TRUE(cylinder);
    old->behave(old);
    EXPECT_EQ(old->area.npc.mode, 2);
    // Path nodes are stored in steps of 64 world units, hence the factor.
    EXPECT_EQ(old->area.npc.walkTarget[0], old->area.npc.pathNode->x * 64) << "the next node of his way";
}

}   // namespace
