// The crystal room's doors, holders, rings, fans and plasma, the ice room's machines and the snow
// boulder, and the magic torch, as they stand on the written sample maps.
#include <gtest/gtest.h>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "render/model.h"
#include "shell/rules.h"
#include "tests/regions/ruins_sample_fixture.h"
#include "world/collision.h"
#include "world/object.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

using RuinsMachinesSampleTest = RuinsSampleTest;

// Enters one sample map per test, finds its machines by name and checks what loading gave them:
// behaviours, meshes, attacks, zones and sensors. The moving parts are then tested by writing a
// request into their state and letting Live run the whole world for a number of frames. Sensors
// ties push sensors back to the machine that owns them by searching the object pool. Values that
// belong to the start, such as the boulder's home, have to be read before the first frame.
void Live(int frames)
{
    for (int f = 0; f < frames; f++) obj_UpdateAll();
}

// Counts used pool slots whose parent is the given object. The behaviour is tested first, since
// the slot's data can be read as a push sensor only when that behaviour runs it.
int Sensors(const GameObject* parent)
{
    int n = 0;
    for (GameObject& o : gObjectPool)
        if (o.kind && o.behave == rui_UpdatePushSensor && rui_PushSensor(&o)->parent == parent) n++;
    return n;
}

TEST_F(RuinsMachinesSampleTest, OnMapOneTheDoorsHoldersRingsFansAndPlasmaAnswer)
{
    Enter(1);
    if (HasFatalFailure()) return;
    GameObject* holder = obj_FindByName("GCRYSTAL", 0);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(rui_Crystal(holder)->emptyMesh, ren_FindModel("RM_CRYSTAL1GH"));
    EXPECT_NE(rui_Crystal(holder)->emptyMesh, rui_Crystal(holder)->fullMesh);
    // The holder has to start out showing the empty mesh, which the check before proves is not the
    // full one.
    EXPECT_EQ(u16(holder->visual.rigid.model), rui_Crystal(holder)->emptyMesh);
    GameObject* door = obj_FindByName("GDOOR", 0);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->behave, rui_UpdateColourDoor);
    GameObject* ball = obj_FindByName("BALL", 0);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->behave, rui_UpdateRing);
    for (const char* fan : { "WEDEL0", "WEDEL1", "WEDEL2", "WEDEL3", "WEDEL4" })
        EXPECT_EQ(rui_Fan(obj_FindByName(fan, 0)) ? obj_FindByName(fan, 0)->behave : nullptr, rui_UpdateFan) << fan;
    GameObject* plasma = obj_FindByName("RM PLASMA", 0);
    ASSERT_NE(plasma, nullptr);
    EXPECT_TRUE(plasma->flagsA & ofa_HIDDEN);
    // The three requests are independent and share the same 60 frames. The door need only have
    // begun to move, while the ring must have gone from state 1 to 2 and the fan's turn must have
    // reached 4096.
    rui_ColourDoor(door)->doorOpen = 1;
    rui_Ring(ball)->ringState = 1;
    rui_Fan(obj_FindByName("WEDEL0", 0))->request = 1;
    Live(60);
    EXPECT_GT(rui_ColourDoor(door)->doorFrame, 0);
    EXPECT_EQ(rui_Ring(ball)->ringState, 2) << "came down and spins";
    EXPECT_EQ(rui_Fan(obj_FindByName("WEDEL0", 0))->turn, 4096);
}

TEST_F(RuinsMachinesSampleTest, OnMapTenTheBladesPushTheBeamSparklesAndTheBoulderRolls)
{
    Enter(10);
    if (HasFatalFailure()) return;
    GameObject* pendulum = obj_FindByName("PENDEL1", 0);
    GameObject* puppet = obj_FindByName("PUPPET1", 0);
    ASSERT_NE(pendulum, nullptr);
    ASSERT_NE(puppet, nullptr);
    EXPECT_EQ(Sensors(pendulum), 1);
    EXPECT_EQ(Sensors(puppet), 2);
    EXPECT_NE(rul_FindAttack("W_PENDEL"), nullptr);
    EXPECT_NE(rul_FindAttack("W_PUPPET"), nullptr);
    GameObject* icicle = obj_FindByName("ICICLE1", 0);
    ASSERT_NE(icicle, nullptr);
    EXPECT_EQ(icicle->attack, rul_FindAttack("W_STALAGMIT"));
    GameObject* beam = obj_FindByName("BEAMAREA1", 0);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(rui_BeamArea(beam)->zone, trg_FindZone("W_ICEBEAM"));
    GameObject* boulder = obj_FindByName("SNOWBOULDER", 0);
    ASSERT_NE(boulder, nullptr);
    const i32 home = rui_SnowBoulder(boulder)->home[0];
    EXPECT_GE(home - BOULDER_TRACK, 0) << "the track lies on the map";
    // Keeps the lowest x seen, because the boulder's place on the last frame need not be its
    // farthest.
    i32 least = home;
    for (int f = 0; f < 260; f++) {
        // One frame at a time, so the position is sampled after each update, and counted only
        // while the boulder is in state 1.
        Live(1);
        if (rui_SnowBoulder(boulder)->boulderState == 1 && boulder->pos[0] < least) least = boulder->pos[0];
    }
    EXPECT_LT(least, home - BOULDER_TRACK / 2) << "it rolled down its track";
}

TEST_F(RuinsMachinesSampleTest, OnMapThreeTheMagicTorchBurnsWithItsOwnFlame)
{
    Enter(3);
    if (HasFatalFailure()) return;
    GameObject* torch = obj_FindByName("RTORCH1", 0);
    ASSERT_NE(torch, nullptr);
    // Read before a frame has run, so the element comes from the torch's creation and not from its
    // update.
    EXPECT_EQ(torch->area.torch.element, 1);
}

}   // namespace
