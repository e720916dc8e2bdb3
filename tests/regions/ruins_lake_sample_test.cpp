// The ruins' objects on the written sample: every row's model on every map, the lake's four turtles
// with their bodies, a turtle fetched to the near shore carrying the hero across to the far one, and
// the doors, levers and platforms of the orb temple and the ice ruins.
#include <gtest/gtest.h>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
#include "render/model.h"
#include "tests/regions/region_load_fixture.h"
#include "tests/regions/sample_level.h"
#include "tools/ruins_writer.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/objtype.h"
#include "world/verbs.h"

namespace {

// Loads the RUINS region from data written at set-up, enters its maps and checks the objects found
// there by name. SetUp must write the files before a test calls Enter, and each test gives up if
// Enter failed. Some checks read what loading left behind. Others set a state or a position by
// hand and run frames until the object's state answers. FramesWhile is the clock of the turtle
// tests: it steps the whole world while one turtle stays in a given state.
class RuinsLakeTest : public RegionLoadTest {
protected:
    void SetUp() override
    {
        RegionLoadTest::SetUp();
        // A fixed step keeps the frame limits in these tests meaning the same on every run.
        gFrameStep = 4096;
        for (const DataFile& f : rgnw_RegionFiles(ruiw_Archives(), { "RUINS", nullptr, ruiw_AddTextures, ruiw_AddSounds,
                                                                     ruiw_Texts, ruiw_Rules, ruiw_SpeechPack }))
            Write(f.name, f.bytes);
        gMapNumber = -1;
    }
    // Frames of the world until the turtle's state changes, the camera on the hero; the frames it took.
    static int FramesWhile(const TurtleArea* t, int state, int limit)
    {
        // Returns limit if the state never changed, so callers check for less than limit. A state
        // that already differs on entry gives 0 without running a frame.
        int f = 0;
        for (; t->state == state && f < limit; f++) {
            for (int k = 0; k < 3; k++) gCameraFocus[k] = gHeroObject->pos[k];
            obj_UpdateAll();
        }
        return f;
    }
};

TEST_F(RuinsLakeTest, TheTurtlesSwimInTheLakeWithTheirBodies)
{
    RegionLoadTest::Enter(8, 6, 0);
    // A failed ASSERT inside Enter leaves only Enter, so the test has to ask for it and stop by
    // itself.
    if (HasFatalFailure()) return;
    EXPECT_NE(ren_FindAnimSet("TURTLE"), -1);
    EXPECT_NE(ren_FindTextureRect("FX_WATER_RIPPLE"), anm_FindSprite("CHECKBOARD"));
    for (const char* name : { "TURTLE1", "TURTLE2", "TURTLE3", "TURTLE4" }) {
        GameObject* shell = obj_FindByName(name, 0);
        ASSERT_NE(shell, nullptr) << name;
        const TurtleArea* t = rui_Turtle(shell);
        EXPECT_EQ(shell->behave, rui_UpdateTurtle);
        ASSERT_NE(t->body, nullptr);
        EXPECT_GE(t->body->visual.animated.requestedAnim, 0) << "the body swims";
        EXPECT_NE(t->collider, nullptr);
        EXPECT_NE(obj_GetGroundAndWater(t->target, nullptr), NO_WATER) << name << ": its oval lies in the lake";
    }
    // Seen from the near shore of the first bays, they swim under the surface, clear of the bed.
    for (int k = 0; k < 3; k++) gCameraFocus[k] = gRuinsFishPoints[2][k];
    // Lets the turtles swim for a while before their height is judged.
    for (int f = 0; f < 200; f++) obj_UpdateAll();
    for (const char* name : { "TURTLE1", "TURTLE2" }) {
        GameObject* shell = obj_FindByName(name, 0);
        i32 ground = 0;
        const i32 water = obj_GetGroundAndWater(shell->pos, &ground);
        EXPECT_NE(water, NO_WATER) << name;
        // With the bed at 0 and the water at 2000, heights from 563 to 2102 pass: 819 - 256 above
        // the bed up to 102 over the surface.
        EXPECT_GE(shell->pos[1], ground + 819 - 256) << name;
        EXPECT_LE(shell->pos[1], water + 102) << name;
    }
}

TEST_F(RuinsLakeTest, AFetchedTurtleCarriesTheHeroAcross)
{
    RegionLoadTest::Enter(8, 6, 0);
    if (HasFatalFailure()) return;
    GameObject* shell = obj_FindByName("TURTLE1", 0);
    ASSERT_NE(shell, nullptr);
    ASSERT_NE(gHeroObject, nullptr);
    TurtleArea* t = rui_Turtle(shell);
    for (int k = 0; k < 3; k++) gHeroObject->pos[k] = gRuinsFishPoints[0][k];   // he throws at the bay
    gHeroObject->pos[2] -= 3072;
    gHeroObject->pos[1] = 1024;
    // As the fish thrown at the first bay's near shore sets it.
    for (int k = 0; k < 3; k++) t->target[k] = gRuinsFishPoints[0][k], t->secondTarget[k] = gRuinsFishPoints[1][k];
    // No frame runs between setting the targets and the state, so the turtle's first update in
    // state 1 already has both shores.
    t->state = 1;
    EXPECT_LT(FramesWhile(t, 1, 6000), 6000);
    ASSERT_EQ(t->state, 2);
    col_PlaceOnBox(t->collider, gHeroObject);
    // With the previous position equal to the new one, the jump onto the shell does not count as
    // movement in the next frame.
    gHeroObject->prevPos[0] = gHeroObject->pos[0], gHeroObject->prevPos[2] = gHeroObject->pos[2];
    EXPECT_LT(FramesWhile(t, 2, 10), 10) << "the hero on the shell sets it off";
    // The ride runs through the states in order: 1 swimming to the near shore, 2 waiting there, 3
    // crossing with the hero, 4 waiting at the far shore, and back to 0 once he is off.
    EXPECT_LT(FramesWhile(t, 3, 6000), 6000);
    EXPECT_EQ(t->state, 4);
    // Takes the far point's own height, so the distance measures only how far off he is on the
    // ground plane.
    const i32 flat[3] = { gHeroObject->pos[0], gRuinsFishPoints[1][1], gHeroObject->pos[2] };
    EXPECT_LT(obj_GetDistance(flat, gRuinsFishPoints[1]), 2048) << "the hero came across with it";
    // He steps ashore: the turtle swims off.
    gHeroObject->pos[2] += 6144;
    gHeroObject->pos[1] = 1024;
    EXPECT_LT(FramesWhile(t, 4, 10), 10);
    EXPECT_EQ(t->state, 0);
}

TEST_F(RuinsLakeTest, EveryRowsModelIsOnEveryMap)
{
    for (int map : { 6, 9, 10, 2, 11 }) {
        RegionLoadTest::Enter(8, map, 1);
        if (HasFatalFailure()) return;
        // Asked for after entering, so rows are compared with what this map answers for an unknown
        // name.
        const u16 none = ren_FindModel("NO SUCH MODEL");
        // A null key ends the table. Rows of kinds other than 1 and 2 are passed over, as they are
        // not checked for a model here.
        for (const ObjectType* row = rui_GetObjectTable(); row->key; row++) {
            if (row->kind == 1) {
                EXPECT_NE(ren_FindModel(row->model), none) << map << " " << row->key;
            } else if (row->kind == 2) {
                EXPECT_GE(ren_FindAnim(ren_FindAnimSet(row->model), row->animation), 0) << map << " " << row->key;
            }
        }
    }
}

TEST_F(RuinsLakeTest, TheTempleAndTheIceRuinsHaveTheirDoorsLeversAndPlatforms)
{
    RegionLoadTest::Enter(8, 9, 1);
    if (HasFatalFailure()) return;
    for (const char* door : { "DOOR1", "DOOR2", "DOOR3" }) {
        GameObject* d = obj_FindByName(door, 0);
        ASSERT_NE(d, nullptr) << door;
        EXPECT_EQ(d->area.door.motion, dmo_FADE) << door;
        obj_OpenByName(door);
        // Steps this door alone, not the whole world; 40 calls must be enough for the fade to end
        // in the open state.
        for (int f = 0; f < 40; f++) d->behave(d);
        EXPECT_EQ(d->area.door.state, dst_OPEN) << door << " opens when the parrot's code is said";
    }
    GameObject* reset = obj_FindByName("RUINS RESETSWITCH", 0);
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->area.sw.motion, smo_ROTATE);

    RegionLoadTest::Enter(8, 10, 1);
    if (HasFatalFailure()) return;
    // Objects are looked up afresh after the second Enter; pointers found on map 9 are not used
    // again.
    GameObject* wing = obj_FindByName("IRDOOR3", 0);
    ASSERT_NE(wing, nullptr);
    EXPECT_EQ(wing->area.door.motion, dmo_SWING);
    for (const char* lever : { "SWITCH01", "SWITCH02" }) {
        GameObject* l = obj_FindByName(lever, 0);
        ASSERT_NE(l, nullptr) << lever;
        EXPECT_EQ(l->area.sw.rotation[2], 300) << lever;
    }
    for (const char* platform : { "DP1", "DP2" }) {
        GameObject* p = obj_FindByName(platform, 0);
        ASSERT_NE(p, nullptr) << platform;
        EXPECT_EQ(p->area.platform.topSpeed, 120) << platform;
        EXPECT_NE(p->area.platform.paths[0], nullptr) << platform << ": on its path";
    }
}

}   // namespace
