// The sample volcano's dungeons played through their mechanisms: the lift crashes in, the lever,
// the switch rows and the gears open the ways, and the riddles and the crystal key pay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/anim.h"
#include "tests/regions/volcano_load_fixture.h"
#include "tests/support/scene_play.h"
#include "tools/volcano_writer.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/script.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

class VolcanoMechanismsSampleTest : public VolcanoLoadTest {
protected:
    void SetUp() override
    {
        VolcanoLoadTest::SetUp();
        gFrameStep = 4096;
    }
    // Game frames: the delayed steps, the boxes closed on their first answer, the objects and the map's rules.
    static std::vector<std::string> Play(int frames)
    {
        std::vector<std::string> said;
        for (int f = 0; f < frames; f++) {
            for (const std::string& key : tst_PlayOut(1)) said.push_back(key);
            obj_UpdateAll();
            vlc_Update();
        }
        return said;
    }
    static u8 DoorState(const char* name)
    {
        const GameObject* door = obj_FindByName(name, 0);
        return door ? door->area.door.state : 255;
    }
    static bool Opened(const char* name) { return DoorState(name) == 2 || DoorState(name) == 3; }
};

TEST_F(VolcanoMechanismsSampleTest, TheFirstDungeonsLiftCrashesInAndItsLeverAndSwitchesOpenTheWays)
{
    Enter(7, 2, 0);
    if (HasFatalFailure()) return;
    GameObject* lift = obj_FindByName("SHACH LIFT", 0);
    ASSERT_NE(lift, nullptr);
    EXPECT_GT(lift->pos[1], 6144) << "the lift waits above the dungeon";
    for (const char* sound : { "ELEVATOR", "CHEST", "CRUMBLE", "SWITCH" }) EXPECT_GE(snd_FindSound(sound), 0) << sound;
    const std::vector<std::string> said = Play(900);
    EXPECT_EQ(said, std::vector<std::string>{ "!QH_UFF" });
    EXPECT_NE(dlg_FindText("!QH_UFF"), nullptr);
    EXPECT_EQ(gVolcanoState.dungeonArrived, 1);
    EXPECT_EQ(vlc_Area<VolcanoShachLift>(lift)->state, 4) << "crashed";
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);

    // By the torches: the first, lit on the first visit, holds door 3 open; door 4 wants torches 2 and 3.
    cam_SetFocus(obj_FindByName("DOOR3", 0)->pos);
    Play(10);
    EXPECT_TRUE(Opened("DOOR3"));
    EXPECT_FALSE(Opened("DOOR4"));

    // The lever holds doors 1 and 2 open for a while.
    ASSERT_NE(obj_FindByName("LEVER1", 0), nullptr);
    vlc_HandleAction("E_SCHALTER1");
    bool open = false;
    for (int f = 0; f < 900 && !open; f++) {
        Play(1);
        open = Opened("DOOR1") && Opened("DOOR2");
    }
    EXPECT_TRUE(open);
    Play(900);
    EXPECT_FALSE(Opened("DOOR1"));
    EXPECT_EQ(gVolcanoState.gearLeverUsed, 1);

    // Switches 1, 3, 4 and 5 set, 2 and 6 not: doors 6 and 7 open for good.
    ASSERT_NE(gVolcanoSwitchLogic, nullptr);
    cam_SetFocus(obj_FindByName("SWITCH3", 0)->pos);   // the hero at the switch row
    for (const char* sw : { "SWITCH1", "SWITCH3", "SWITCH4", "SWITCH5" }) obj_Activate(obj_FindByName(sw, 0), ovb_OPEN);
    Play(600);
    EXPECT_TRUE(Opened("DOOR6"));
    EXPECT_TRUE(Opened("DOOR7"));
    EXPECT_EQ(gVolcanoState.door7Opened, 1);
}

TEST_F(VolcanoMechanismsSampleTest, TheSecondDungeonsGearsSwitchesWheelsAndRiddleRoom)
{
    Enter(7, 3, 0);
    if (HasFatalFailure()) return;
    // Gear 1 from rest lifts its block into the passage; its next quarter turn lowers it again.
    GameObject* block = gVolcanoDungeon.gearBlocks[0];
    ASSERT_NE(block, nullptr);
    const i32 y = block->pos[1];
    vlc_HandleAction("E_SCHALTER3");
    EXPECT_EQ(block->pos[1], y + 20480);
    Play(120);
    vlc_HandleAction("E_SCHALTER3");
    EXPECT_EQ(block->pos[1], y);
    EXPECT_EQ(gVolcanoState.gearAngles[0], 2048);

    // All three switches set: doors 2 and 3 open.
    ASSERT_NE(gVolcanoSwitchLogic, nullptr);
    cam_SetFocus(obj_FindByName("SWITCH2", 0)->pos);   // the hero at the switches
    for (const char* sw : { "SWITCH1", "SWITCH2", "SWITCH3" }) obj_Activate(obj_FindByName(sw, 0), ovb_OPEN);
    Play(600);
    EXPECT_TRUE(Opened("DOOR2"));
    EXPECT_TRUE(Opened("DOOR3"));

    // The wheels turn.
    GameObject* wheel = obj_FindByName("RAD1", 0);
    ASSERT_NE(wheel, nullptr);
    cam_SetFocus(wheel->pos);
    const u16 pitch = wheel->pitch;
    Play(1);
    EXPECT_NE(wheel->pitch, pitch);

    // The last crate pushed onto its spot starts the platform; the room's crystal waits beyond.
    EXPECT_NE(obj_FindByName("MOVINGPLATFORM1", 0), nullptr);
    // The room's crystal is the one whose float lets the hero touch it, without a scene to free it.
    const GameObject* crystal = obj_FindByName("CRYSTAL_WHITE", 0);
    ASSERT_NE(crystal, nullptr);
    Play(2);
    EXPECT_GT(crystal->radius, 0) << "it can be taken up";
    vlc_HandleWalkIn("W_RIDDLESTART");
    EXPECT_EQ(gVolcanoState.riddleRunArmed, 1);
    Play(120);
    EXPECT_EQ(gVolcanoState.riddlePlatformDone, 0) << "one spot is still empty";
    const TriggerZone* spot = trg_FindZone("_ROOM1POS9");
    ASSERT_NE(spot, nullptr);
    GameObject* last = nullptr;
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if ((o->typeMask & otm_DRAGGABLE) && trg_CountObjectsInZone("_ROOM1POS9", otm_DRAGGABLE) == 0 &&
            o->pos[0] == (spot->min[0] + spot->max[0]) / 2)
            last = o;
    }
    ASSERT_NE(last, nullptr);
    last->pos[2] += 2048;
    EXPECT_EQ(trg_CountObjectsInZone("_ROOM1POS9", otm_DRAGGABLE), 1);
    Play(900);
    EXPECT_EQ(gVolcanoState.riddlePlatformDone, 1);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

TEST_F(VolcanoMechanismsSampleTest, TheWyrmDungeonsMoonAndTheLastDungeonsKeyOpenTheirDoors)
{
    Enter(7, 4, 0);
    if (HasFatalFailure()) return;
    GameObject* coal = obj_FindByName("SPELL EARTHQUAKE", 0);
    ASSERT_NE(coal, nullptr);
    EXPECT_EQ(coal->draw, vlc_DrawGlowingCoal);
    EXPECT_NE(coal->light, nullptr);
    EXPECT_NE(vlc_Area<VolcanoCoal>(coal)->twister, nullptr);
    int arcs = 0;
    for (int i = 0; i < gLiveCount; i++) arcs += gCurrentLive[i]->name && std::string(gCurrentLive[i]->name) == "CRACKFLASH";
    EXPECT_EQ(arcs, 2);
    char zone[16];
    vlc_HandleWalkIn("W_RESETMOON");   // the first moon zone after the entry is let pass
    for (u8 n : kVolcanoMoonSequence) {
        std::snprintf(zone, sizeof zone, "W_MOON%d", n + 1);
        vlc_HandleWalkIn(zone);
    }
    EXPECT_EQ(Play(900), std::vector<std::string>{ "QH_FOUNDIT" });
    EXPECT_TRUE(Opened("DOOR1"));
    EXPECT_TRUE(Opened("DOOR2"));

    Enter(7, 8, 0);
    if (HasFatalFailure()) return;
    inv_AddItem("Q_CRYSTKEY", 1);
    vlc_HandleAction("E_STARTER");
    Play(900);
    EXPECT_EQ(gVolcanoState.crystalKeyMounted, 1);
    EXPECT_TRUE(Opened("DOOR3"));
    EXPECT_TRUE(Opened("DOOR4"));
    EXPECT_EQ(inv_GetCount("Q_CRYSTKEY"), 0);
}

}   // namespace
