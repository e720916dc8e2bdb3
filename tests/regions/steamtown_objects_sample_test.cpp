// The object table's objects on the sample steam town: the crypt's doors and plasma fields and the
// graveyard's slab open, the training hall's dummy swings and opens the gate, its sword goes, the sign
// falls, the lost cat circles, the pump strokes once the steam scene starts it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "audio/sound.h"
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "render/model.h"
#include "tests/regions/steamtown_load_fixture.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/doors.h"
#include "world/object.h"
#include "world/verbs.h"

namespace {

// Enters the sample maps as the game does, finds their objects by name and runs whole frames of
// obj_UpdateAll on them, so table row, map placement, model, sound and update routine are tested
// together. An object must have the camera focus on it to be sure to run, hence LookAt before the
// frames are counted. Expectations are mostly end states reached within a generous number of
// frames, while exact frame counts are left to the tests on flat ground.
class SteamObjectsSampleTest : public SteamTownLoadTest {
protected:
    static GameObject* Named(const char* name)
    {
        // A missing object marks the test as failed but still returns null, so callers must check
        // the pointer before using it.
        GameObject* o = obj_FindByName(name, 0);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    static void Frames(int n)
    {
        for (int f = 0; f < n; f++) obj_UpdateAll();
    }
    // The camera over the object, so that it runs.
    static void LookAt(const GameObject* o)
    {
        for (int k = 0; k < 3; k++) gCameraFocus[k] = o->pos[k];
    }
    // Opens the door and lets it run; whether it ended open.
    static bool OpensFully(GameObject* door)
    {
        LookAt(door);
        obj_Activate(door, ovb_OPEN);
        // The limit of 400 frames turns a door that never opens into a failed test instead of an
        // endless loop.
        for (int f = 0; f < 400 && door->area.door.state != dst_OPEN; f++) obj_UpdateAll();
        return door->area.door.state == dst_OPEN;
    }
};

TEST_F(SteamObjectsSampleTest, TheCryptsDoorsAndFieldsOpenAndEachFieldHasItsOwnDoorNumber)
{
    Enter(1, 0);
    if (HasFatalFailure()) return;
    GameObject* door = Named("DOORHTOC");
    ASSERT_NE(door, nullptr);
    EXPECT_GE(door->visual.animated.model, 0) << "the door's animated model";
    EXPECT_GE(door->area.door.sound, 0) << "CRYPTA_DOOR";
    EXPECT_TRUE(OpensFully(door));
    std::set<int> numbers;
    int doors = 0;
    // The set drops repeats while doors counts each one, so numbers 0, 1, 1 would give 2 against
    // 3. Records with kind 0 are unused and skipped.
    for (GameObject& o : gObjectPool)
        if (o.kind && (o.typeMask & otm_DOOR)) numbers.insert(o.area.door.doorIndex), doors++;
    EXPECT_EQ(int(numbers.size()), doors) << "no two doors share a number";
    GameObject* field = Named("PLASMAH");
    ASSERT_NE(field, nullptr);
    EXPECT_GE(field->area.door.sound, 0) << "PLASMA";
    EXPECT_TRUE(OpensFully(field));
    EXPECT_EQ(field->colour[0], 0) << "an open field is blank";

    gForceMapReload = 1;
    Enter(9, 0);
    if (HasFatalFailure()) return;
    GameObject* slab = Named("CRYPT ENTRANCE DOOR");
    ASSERT_NE(slab, nullptr);
    // Taken before the door opens, as the slab's travel is measured from where the map put it.
    const i32 y = slab->pos[1];
    EXPECT_TRUE(OpensFully(slab));
    EXPECT_EQ(slab->pos[1], y - 6144);
}

TEST_F(SteamObjectsSampleTest, AHardBlowOnTheOpenerSwingsItAndOpensTheHallAndTheSwordGoesOnceTaken)
{
    Enter(22, 0);
    if (HasFatalFailure()) return;
    GameObject* dummy = Named("ST TRAINING OEFFNER");
    ASSERT_NE(dummy, nullptr);
    GameObject* sensor = nullptr;
    // The update routine is compared first, so that the area is read as a sensor's only on objects
    // that are sensors. The dummy pointer then picks the one that belongs to the opener.
    for (GameObject& o : gObjectPool)
        if (o.kind && o.behave == stm_UpdateDummySensor && stm_DummySensor(&o)->dummy == dummy) sensor = &o;
    ASSERT_NE(sensor, nullptr);
    LookAt(dummy);
    Frames(40);   // past the freeze of the map's entry, which the sensor does not escape
    EXPECT_EQ(sensor->pos[1], dummy->pos[1] - 2304) << "at the end of the dummy's arm, as it hangs";
    // A blade's blow lands on the sensor for one frame.
    GameObject* blow = obj_Create(okd_SENSOR);
    ASSERT_NE(blow, nullptr);
    // Bit 0x1000 marks a weapon's hit and is in the sensor's contact mask; the name decides how
    // hard the blow is.
    blow->typeMask |= 0x1000;
    blow->name = "WARBLADE";
    blow->radius = 512;
    blow->height = 2048;
    // prevPos is set along with pos, so the blow starts at rest on the sensor and not with a jump
    // from the origin.
    for (int k = 0; k < 3; k++) blow->pos[k] = blow->prevPos[k] = sensor->pos[k];
    blow->life = 64;   // a few frames, as a swing lasts
    int highest = 0;
    for (int f = 0; f < 200; f++) {
        obj_UpdateAll();
        // The arm hangs at 3072, so a peak above 3484 is a swing of more than 412 units, where a
        // full turn has 4096. Readings from 4000 up are kept out of the peak.
        if (dummy->pitch > highest && dummy->pitch < 4000) highest = dummy->pitch;
    }
    EXPECT_GT(highest, 3484);
    EXPECT_TRUE(obj_IsSwitchOnByName("ST SWITCH"));
    EXPECT_EQ(obj_IsDoorOpenByName("ST GITTER"), 1);

    GameObject* sword = Named("TRAINING SWORD");
    ASSERT_NE(sword, nullptr);
    // With no long sword in the inventory the hall's sword must stay; one added sword then removes
    // it within a single frame.
    Frames(5);
    EXPECT_FALSE(sword->flagsA & ofa_REMOVED);
    inv_AddItem("WP_LONGSWORD", 1);
    Frames(1);
    EXPECT_EQ(obj_FindByName("TRAINING SWORD", 0), nullptr);
}

TEST_F(SteamObjectsSampleTest, OnTheSquareTheSignFallsAndInTheLastHouseTheCatCircles)
{
    gSteamTownState.story |= stf_ARRIVAL_SHOWN;
    Enter(8, 0);
    if (HasFatalFailure()) return;
    GameObject* sign = Named("SIGN");
    ASSERT_NE(sign, nullptr);
    EXPECT_GE(sign->visual.rigid.model, 0);
    // The sign waits until the hero is near. From then on it needs 32 + 16 + 12 = 60 frames to lie
    // on the ground, so 100 are enough.
    gHeroObject->pos[0] = sign->pos[0], gHeroObject->pos[2] = sign->pos[2];
    LookAt(sign);
    Frames(100);
    EXPECT_EQ(stm_Sign(sign)->state, 3) << "fallen";
    EXPECT_GE(snd_FindSound("SQUEAK"), 0);
    EXPECT_GE(snd_FindSound("SIGN"), 0);
    EXPECT_NE(Named("FOUNTAIN"), nullptr);

    gForceMapReload = 1;
    Enter(23, 0);
    if (HasFatalFailure()) return;
    GameObject* cat = Named("LOSTCAT");
    ASSERT_NE(cat, nullptr);
    EXPECT_GE(cat->visual.sprite.anim.set, 0) << "the cat's figure";
    const i32 x = cat->pos[0], z = cat->pos[2];
    // At 24 units a frame, 64 frames make 1536 of the 4096 in a circle, so the cat has not yet
    // come round to its start.
    Frames(64);
    EXPECT_NE(cat->pos[0], x);
    EXPECT_NE(cat->pos[2], z);
    EXPECT_GE(snd_FindSound("CAT"), 0);
}

TEST_F(SteamObjectsSampleTest, TheSteamSceneStartsThePumpOnTheYard)
{
    Enter(10, 0);
    if (HasFatalFailure()) return;
    GameObject* pump = Named("STEAMERTOWN PUMP");
    ASSERT_NE(pump, nullptr);
    EXPECT_EQ(pump->behave, stm_UpdatePump);
    EXPECT_GE(pump->visual.animated.model, 0);
    for (const char* wheel : { "STEAMER_WHEEL1", "STEAMER_WHEEL2", "STEAMER_WHEEL3" })
        if (GameObject* w = Named(wheel)) {
            EXPECT_EQ(w->area.sw.rotation[0], 1024) << wheel;
        }
    LookAt(pump);
    // This step of the pressure scene only sets run to 1. The pump's own updates change it to 2 at
    // the far end of the stroke.
    stm_RunPressureScenes(16);
    EXPECT_EQ(stm_Pump(pump)->run, 1u);
    bool turned = false;
    for (int f = 0; f < 200 && !turned; f++) {
        obj_UpdateAll();
        turned = stm_Pump(pump)->run == 2;
    }
    EXPECT_TRUE(turned) << "it reached its outer turn";
    EXPECT_GE(snd_FindSound("PUMP"), 0);
}

TEST_F(SteamObjectsSampleTest, TheYardsGaugesFillToTheTanksLevel)
{
    Enter(10, 0);
    if (HasFatalFailure()) return;
    GameObject* gauge = Named("STEAMER_INDICATOR1");
    ASSERT_NE(gauge, nullptr);
    LookAt(gauge);
    obj_SetFillLevelByName("STEAMER_INDICATOR1", 300);
    Frames(4);
    const i32 rising = gauge->visual.animated.phase;
    EXPECT_GT(rising, 0) << "the gauge moves towards its level";
    Frames(200);
    // An exact match after 200 more frames shows that the gauge neither overshoots nor creeps past
    // its level.
    EXPECT_EQ(gauge->visual.animated.phase, 300) << "and stops on it";
}

}   // namespace
