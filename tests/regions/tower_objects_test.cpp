// The tower's object and NPC rows and their hooks: what each row holds and spawns, the swinging,
// spinning and turning things, the levers, the doors and the fire trap; the eyes, the bridge pieces,
// Talis, the library ghost and the bully.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "audio/sound.h"
#include "foundation/units.h"
#include "regions/canyon/canyon.h"
#include "regions/tower/tower.h"
#include "render/model.h"
#include "render/particle.h"
#include "tests/regions/canyon_fixture.h"
#include "tests/regions/region_rows.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/crates.h"
#include "world/doors.h"
#include "world/machines.h"
#include "world/npc.h"
#include "world/objtype.h"
#include "world/pickups.h"
#include "world/traps.h"

namespace {

// Spawns tower objects and NPCs on a small fixture map, checks the state their rows and init hooks
// leave, then calls their update and draw hooks by hand, one call for each frame. One borrowed
// model with known corners makes the collider boxes calculable, and a fresh particle pool makes
// counts start at zero. Tests write timers, modes and the camera distance straight into the object
// before a call, so an expected value follows from one known step. Map, models, particles and
// camera are globals, so setup and teardown bracket each test.
const char* const kZones[] = { "_ENEMYCOUNT1" };

// Holds the map and the model that the globals point into for the length of one test. Tests that
// need another map, such as one with no zones, load it again over this one.
class TowerObjectsTest : public ::testing::Test {
protected:
    CanyonFixtureMap map;
    RigidModel model = {};
    RigidModel* savedModel = nullptr;

    void SetUp() override
    {
        gRegionNumber = 6;
        gMapNumber = 4;
        // The amounts expected from a single update call, such as a yaw going from 4000 to 4100,
        // hold for this frame step.
        gFrameStep = 4096;
        cnyt_LoadMap(map, {}, kZones);
        prt_Init();
        // Slot 0 is shared with every other test, so its pointer is kept here before the fixture's
        // own model takes the slot.
        savedModel = gRigidModels[0];
        // Every model of these rows is the fixture's: 2048 wide, 4096 high, 512 deep.
        model.corner1[0] = -1024, model.corner1[1] = 0, model.corner1[2] = -256;
        model.corner2[0] = 1024, model.corner2[1] = 4096, model.corner2[2] = 256;
        gRigidModels[0] = &model;
    }
    void TearDown() override
    {
        // The slot must let go of the model before the fixture object dies, or the global would
        // point at freed memory.
        gRigidModels[0] = savedModel;
        cnyt_ClearMap();
        prt_Init();
    }
    // Places an object at a fixed point, facing the given heading; the result is null for an
    // unknown key. The pitch of 1024 shows when an init hook sets its own: IT_GENLENSE ends at
    // -512.
    static GameObject* Spawn(const char* key, u16 heading = 0)
    {
        const i32 pos[3] = { 4096, 1024, 4096 };
        const u16 rot[3] = { 1024, heading, 0 };
        return obj_Spawn(key, pos, rot);
    }
    // Returns the first box with this owner, or null if there is none. A second box for the same
    // owner would go unnoticed, so the fence door test counts them itself.
    static const BoxCollider* BoxOf(const GameObject* o)
    {
        for (const BoxCollider& b : gBoxColliders)
            if (b.owner == o) return &b;
        return nullptr;
    }
    // Derived from the free count, so it counts the whole pool. Nothing in these tests ages the
    // particles, so the number adds up from call to call until prt_Init.
    static int LiveParticles() { return PARTICLE_POOL_SIZE - gParticlesFree; }
};

TEST_F(TowerObjectsTest, TheObjectTableHoldsItsThirtyEightRows)
{
    const ObjectType* table = twr_GetObjectTable();
    EXPECT_EQ(table, gTowerObjectTypes);
    // A null key ends the table, so the count is of the rows before that end mark.
    int n = 0;
    while (table[n].key) n++;
    EXPECT_EQ(n, 38);
    // A sample of the rows, each led by its index in the table, so a row inserted or moved shows
    // up as a mismatch even when the total stays the same.
    static const ObjectRowCase kRows[] = {
        { 0, 0, "Q_ASH", "TOWER_ASH", "ASH", "QUEST", 0x2002, 0x4, twr_InitAsh },
        { 4, 0, "Q_SPELLBOOK", "SPELLBOOK", "SPELLBOOK", "QUEST", 0x2002, 0x4, obj_InitPickupItem },
        { 5, 0, "Q_GLASSES", "TOWER_GLASSES", "GLASSES", "QUEST", 0x2002, 0x4, obj_InitPickupItem },
        { 6, 1, "ITWINDOWLIGHT", "ITWINDOWLIGHT", nullptr, nullptr, 0x60, 0, obj_InitLightRay },
        { 9, 1, "IT_LEUCHTER", "ITLEUCHTER", nullptr, nullptr, 0, 0, nullptr },
        { 11, 1, "IT_EYES", "ITEYES", nullptr, nullptr, 0x60, 0, twr_InitEyes },
        { 12, 1, "IT_HAKEN", "ITHAKEN", nullptr, nullptr, 0, 0, twr_InitSwinging },
        { 15, 1, "IT_FENCESDOOR", "ITFENCESDOOR", nullptr, nullptr, 0, 0x4000, twr_InitFenceDoor },
        { 17, 1, "IT_KNIGHTSWITCH", "ITKNIGHTSWITCH", nullptr, nullptr, 0, 0x80000, cny_InitTurnLever },
        { 22, 1, "T_OVENGLOW", "ITOVENGLOW", nullptr, nullptr, 0, 0, nullptr },
        { 25, 1, "IT_SWITCH", "IT_SWITCH", nullptr, nullptr, 0, 0x80000, obj_InitFloorSwitch },
        { 28, 1, "UT_BRIDGE3", "UT_BRIDGE3", nullptr, nullptr, 0, 0, twr_InitFallingBridge },
        { 29, 1, "IT_PULT", "IT_PULT", nullptr, nullptr, 0, 0x20000, obj_InitCrate },
        { 31, 0, "IT_BEAMAREA", "BLINKSTAR", "STAR", nullptr, 0, 0, twr_InitBeamArea },
        { 32, 0, "IT_SHIELD", "BLINKSTAR", "STAR", nullptr, 0x1000, 0x1000000, twr_InitShield },
        { 33, 1, "IT_ALEVER", "IT_ALEVER", nullptr, nullptr, 0, 0x80000, twr_InitALever },
        { 35, 1, "OT_DOORWING", "OT_DOORWING_L", nullptr, nullptr, 0, 0x4000, twr_InitDoubleDoor },
        { 36, 0, "IT_LOGICAL", "BLINKSTAR", "STAR", nullptr, 0, 0, twr_InitLogical },
        { 37, 0, "T_TRAPFIRE", nullptr, nullptr, nullptr, 0, 0x40000, twr_InitFireTrap },
    };
    for (const auto& c : kRows) {
        const ObjectType& r = table[c.row];
        rgnt_ExpectObjectRow(r, c);
        EXPECT_EQ(r.amount, 1) << c.key;
        EXPECT_EQ(r.event, nullptr) << c.key;
    }
    EXPECT_EQ(Spawn("NO_SUCH_THING"), nullptr);
    // The trap's row names no model, so it must spawn as a logic object; a row with a rigid model
    // spawns as a rigid one.
    EXPECT_EQ(Spawn("T_TRAPFIRE")->kind, okd_LOGIC);
    EXPECT_EQ(Spawn("IT_SIGN")->kind, okd_RIGID);
}

TEST_F(TowerObjectsTest, TheNpcTableHoldsItsSevenRows)
{
    const NpcType* t = twr_GetNpcTable();
    const struct {
        const char *key, *model;
        void (*callback)(GameObject*);
        const char* special;
        u16 speed;
        u8 a, b;
    } kRows[] = {
        { "TALIS_TOWER", "TALIS_TOWER", twr_UpdateTalis, "FALLB", 48, 0, 0 },
        { "T_OLDONE", "OLDONE", nullptr, "ATTACK", 180, 0x20, 0 },
        { "T_LIBARIAN", "TOWER_LIBRARIAN", twr_UpdateLibrarianGhost, "CAST", 48, 0x0F, 0x04 },
        { "T_GHOST", "TOWER_GHOST", nullptr, "STAND", 48, 0x0F, 0x04 },
        { "T_OLDGHOST", "TOWER_OLDGHOST", nullptr, "STAND", 48, 0x0F, 0x04 },
        { "T_BULLY", "BULLY", twr_UpdateBully, "SIT", 48, 0, 0 },
        { "T_ENEMY", "CASANDRA", nullptr, "WALK", 48, 0x0F, 0x04 },
    };
    // The cases are in table order and cover every row, so the index left after the loop must be
    // that of the null key ending the table.
    int i = 0;
    for (const auto& c : kRows) {
        const NpcType& r = t[i++];
        EXPECT_STREQ(r.key, c.key);
        EXPECT_STREQ(r.model, c.model) << c.key;
        EXPECT_EQ(r.behaviour, c.callback) << c.key;
        EXPECT_STREQ(r.animNames[3], c.special) << c.key;
        // Slot 3 holds the special animation and is the last one these rows fill; the slots after
        // it must be null.
        for (int k = 4; k < 10; k++) EXPECT_EQ(r.animNames[k], nullptr) << c.key;
        EXPECT_EQ(r.walkSpeed, c.speed) << c.key;
        EXPECT_EQ(r.flagsA, c.a) << c.key;
        EXPECT_EQ(r.flagsB, c.b) << c.key;
    }
    EXPECT_EQ(t[i].key, nullptr);
    EXPECT_STREQ(t[5].animNames[2], "FIGHT");
    // A ghost is made black, then grey.
    const i32 at[3] = { 4096, 1024, 4096 };
    GameObject* ghost = npc_Create("T_GHOST", at, "STAND");
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->colour[0], 200);
    EXPECT_EQ(ghost->flagsA & 0x24u, 0x24u);
}

TEST_F(TowerObjectsTest, TheAshKeepsItsHeightAndSizeAndTakesTheNextItemIndex)
{
    // The pearl has to come first: both take their index from one running count, so the ash's is
    // exactly one higher. The pearl also serves as the ordinary item whose radius of 1024 the ash
    // must not get.
    GameObject* pearl = Spawn("Q_BLACKPEARL");
    GameObject* ash = Spawn("Q_ASH");
    ASSERT_NE(pearl, nullptr);
    ASSERT_NE(ash, nullptr);
    EXPECT_EQ(ash->area.item.itemIndex, pearl->area.item.itemIndex + 1);
    EXPECT_EQ(reinterpret_cast<TowerAshArea*>(ash->area.raw)->mark, -1);
    EXPECT_EQ(ash->pos[1], 1024);
    EXPECT_EQ(ash->radius, 0) << "the default size, not an item's";
    EXPECT_EQ(ash->colour[0], 200);
    EXPECT_EQ(ash->blend, 1);
    EXPECT_EQ(pearl->radius, 1024);
}

TEST_F(TowerObjectsTest, CagesChainsAndHooksSwingByTheSameAmounts)
{
    // Four different rows must share one update hook, so that a change to the swing reaches them
    // all alike.
    for (const char* key : { "IT_KAEFIG2", "IT_KAEFIG", "IT_KETTE", "IT_HAKEN" }) {
        GameObject* o = Spawn(key, 100);
        ASSERT_NE(o, nullptr) << key;
        EXPECT_EQ(o->behave, twr_UpdateSwinging) << key;
        EXPECT_EQ(o->flagsB & 0x12000u, 0x12000u) << key;
        auto& s = *reinterpret_cast<TowerSwingArea*>(o->area.raw);
        EXPECT_EQ(s.baseHeading, 100);
        // Angles run to 4096 for a full turn, so this is 32 short of a quarter turn, where a sine
        // peaks. One update must give the full swing about the base heading: 100 + 256 = 356.
        s.phase = 1024 - 32;
        twr_UpdateSwinging(o);
        EXPECT_EQ(o->yaw, 100 + 256) << key;
        // The angle is stored unsigned, so -32 reads as 65504 until it is cast back to signed.
        EXPECT_EQ(i16(o->roll), -32) << key;
    }
    GameObject* lens = Spawn("IT_GENLENSE");
    EXPECT_EQ(lens->pitch, u16(-512));
    lens->behave(lens);
    EXPECT_EQ(lens->roll, 32);
    // Starts close to a full turn to cover the wrap: 4000 + 100 = 4100, which is 4 within 4096.
    // The mask lets the check pass whether or not the hook wraps the stored angle.
    GameObject* gen = Spawn("IT_GENSHIELD", 4000);
    gen->behave(gen);
    EXPECT_EQ(gen->yaw & 4095, 4);
}

TEST_F(TowerObjectsTest, TheLeversSlideOrTurnAsTheirRowsSay)
{
    // Each lever either slides or turns: the motion names which, and the amount for the other kind
    // must stay 0.
    const struct {
        const char* key;
        u8 motion;
        i32 slideY;
        i16 roll;
    } kCases[] = {
        { "IT_KNIGHTSWITCH", smo_ROTATE, 0, 700 },
        { "IT_CHAINSWITCH", smo_SLIDE, -512, 0 },
        { "IT_PILLARLEVER", smo_ROTATE, 0, -350 },
        { "IT_ALEVER", smo_ROTATE, 0, 350 },
    };
    for (const auto& c : kCases) {
        GameObject* o = Spawn(c.key);
        ASSERT_NE(o, nullptr) << c.key;
        const SwitchArea& s = o->area.sw;
        EXPECT_EQ(s.motion, c.motion) << c.key;
        EXPECT_EQ(s.slide[1], c.slideY) << c.key;
        EXPECT_EQ(s.rotation[2], c.roll) << c.key;
        EXPECT_EQ(s.timer, 0) << c.key;
        EXPECT_EQ(s.sound, snd_FindSound("SWITCH")) << c.key;
    }
}

TEST_F(TowerObjectsTest, TheFenceDoorsBoxComesFromItsModel)
{
    GameObject* door = Spawn("IT_FENCESDOOR");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->area.door.keepCellsClear, 1);
    EXPECT_EQ(door->area.door.motion, dmo_SWING);
    // BoxOf stops at the first match, so an engine box left beside the tower's own would only show
    // in a count.
    int boxes = 0;
    for (const BoxCollider& b : gBoxColliders) boxes += b.owner == door;
    EXPECT_EQ(boxes, 1) << "the engine's box replaced";
    const BoxCollider* box = BoxOf(door);
    ASSERT_NE(box, nullptr);
    // The model's corners with a margin on each side: x runs from -1433 to 1433, y from -2048 to
    // 4505 and z from -1484 to 1484. Only the lower y is a plain number, not the model's 0 less a
    // margin.
    const i32 min[3] = { -1024 - 409, -2048, -256 - 1228 }, max[3] = { 1024 + 409, 4096 + 409, 256 + 1228 };
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(box->min[k], min[k]) << k;
        EXPECT_EQ(box->max[k], max[k]) << k;
    }
}

TEST_F(TowerObjectsTest, TheDoubleDoorsRightWingSwingsTheOtherWayAndCarriesTheBox)
{
    GameObject* left = Spawn("OT_DOORWING", 512);
    ASSERT_NE(left, nullptr);
    // The left wing is the spawned object; its init hook creates the right one and keeps it in
    // this pointer.
    GameObject* right = left->area.door.wing;
    ASSERT_NE(right, nullptr);
    // Opposite signs make the wings part. Both start from the spawn heading, 512, which the right
    // wing also holds as its home angle.
    EXPECT_EQ(left->area.door.vector[0], 1024);
    EXPECT_EQ(right->area.door.vector[0], -1024);
    EXPECT_EQ(right->area.door.home[0], 512);
    EXPECT_EQ(right->area.door.home[1], left->area.door.home[1]);
    EXPECT_EQ(right->pos[2], left->pos[2] + 4096);
    EXPECT_EQ(right->pos[0], left->pos[0]);
    EXPECT_EQ(right->yaw, 512);
    EXPECT_EQ(right->colour[0], 16);
    // The pair has a single box, owned by the right wing. Code that looks for the collider through
    // the left wing finds none.
    EXPECT_EQ(BoxOf(left), nullptr);
    const BoxCollider* box = BoxOf(right);
    ASSERT_NE(box, nullptr);
    // In numbers the box runs in x from -2048 to 5529. It reaches much farther on the positive
    // side than the model's 1024, so it covers more than the wing that owns it.
    EXPECT_EQ(box->min[0], -1024 - 1024);
    EXPECT_EQ(box->max[0], 1024 + 4505);
    EXPECT_EQ(box->min[1], -409);
    EXPECT_EQ(box->max[2], 256 + 1024);
}

TEST_F(TowerObjectsTest, WithThePoolFullTheDoubleDoorKeepsOnlyItsLeftWingWithNoBox)
{
    while (gLiveCount < OBJECT_POOL_SIZE - 1) obj_Create(okd_LOGIC);   // room for the left wing alone
    // The left wing takes the last free slot, so creating the right one fails. The init hook must
    // then leave the pointer null and go on, and since the right wing would carry the box, there
    // is none.
    GameObject* left = Spawn("OT_DOORWING");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->area.door.wing, nullptr);
    EXPECT_EQ(BoxOf(left), nullptr);
}

TEST_F(TowerObjectsTest, TheFireTrapReloadsFourTimesAsFast)
{
    GameObject* trap = Spawn("T_TRAPFIRE");
    ASSERT_NE(trap, nullptr);
    // The trap runs on the engine's own update hook; what the tower's init hook changes is the
    // speed.
    EXPECT_EQ(trap->behave, obj_UpdateFireTrap);
    EXPECT_EQ(trap->area.trap.speed, 64);
}

// --- the eyes ------------------------------------------------------------------------------------

TEST_F(TowerObjectsTest, TheEyesTurnAwayWhileTheCameraIsNearerThan8193)
{
    GameObject* eyes = Spawn("IT_EYES", 100);
    ASSERT_NE(eyes, nullptr);
    TowerEyesArea& e = *twr_Eyes(eyes);
    // The height an open eye has over a shut one: the shut scale of 5 plus 251 gives the full 256
    // that the blink test expects.
    EXPECT_EQ(e.baseHeightScale, 256 - 5);
    // Each row goes on from the one before. State 1 turns away, 2 stays away, 3 turns back and 0
    // is home; a turn is finished by the sixteenth call, 1 + 15. After one call the colour has
    // moved by 12, since 200 * 256 / 4096 is 12.5: from 200 to 188, or from 0 to 12.
    const struct {
        i32 distance;
        int frames;
        u8 state;
        u16 yaw;
        u8 colour;
    } kSteps[] = {
        { 8192, 1, 1, 100 + 512, 188 },         // near on the first frame: away at once, 256 of the turn
        { 8192, 15, 2, 100 + 2048, 0 },         // turned and dark
        { 8192, 30, 2, 100 + 2048, 0 },         // stays away at 8192
        { 8193, 1, 3, 100 + 2048 - 512, 12 },   // far: back
        { 8193, 15, 0, 100, 200 },
    };
    for (const auto& s : kSteps) {
        // The hook takes the distance from the object, so no camera has to be placed. The pair
        // 8192 and 8193 pins the limit to the unit.
        eyes->camDist = s.distance;
        for (int f = 0; f < s.frames; f++) {
            e.twitchMode = 0, e.twitchWait = 4000;   // no twitch in the way
            twr_UpdateEyes(eyes);
        }
        EXPECT_EQ(e.eyeState, s.state) << s.distance;
        EXPECT_EQ(eyes->yaw, s.yaw) << s.distance;
        EXPECT_EQ(eyes->colour[0], s.colour) << s.distance;
    }
}

TEST_F(TowerObjectsTest, TheEyesBlinkShutAndOpenAgainAndHopHome)
{
    GameObject* eyes = Spawn("IT_EYES");
    TowerEyesArea& e = *twr_Eyes(eyes);
    // Far beyond 8192, so the eyes stay at home and only the twitch changes them.
    eyes->camDist = 20000;
    twr_UpdateEyes(eyes);
    EXPECT_GE(e.twitchMode, 1) << "the first wait is 0: a twitch starts";
    EXPECT_GE(e.twitchWait, 1000);
    // Overwrites whichever twitch the first update started, so that the blink is tested from its
    // beginning.
    e.twitchMode = 1, e.twitchProgress = 0;
    twr_UpdateEyes(eyes);
    EXPECT_EQ(eyes->scale[1], 5) << "shut";
    // Leaves so little of the blink that one more update finishes it; the mode must then fall back
    // to 0, ready for the next wait.
    e.twitchProgress = 2048 - 84;
    twr_UpdateEyes(eyes);
    EXPECT_EQ(eyes->scale[1], 256) << "open at the end";
    EXPECT_EQ(e.twitchMode, 0);
    // The hop is nearly over, and the push of 99 below stands for its drift. The end must put x
    // back to exactly 4096 and the roll to 0, or the eyes would creep away hop by hop.
    e.twitchMode = 3, e.twitchProgress = 4096 - 200;
    eyes->pos[0] += 99;
    twr_UpdateEyes(eyes);
    EXPECT_EQ(e.twitchMode, 0);
    EXPECT_EQ(eyes->pos[0], 4096);
    EXPECT_EQ(eyes->roll, 0);
    EXPECT_LE(std::abs(eyes->pos[1] - 1024), 256);
}

// --- the bridge pieces -----------------------------------------------------------------------------

TEST_F(TowerObjectsTest, ABridgePieceShrinksToNothingOverItsLifeOrGoesOnLanding)
{
    GameObject* piece = Spawn("UT_BRIDGE1");
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->typeMask & 0x2800000u, 0x2800000u);
    EXPECT_EQ(piece->draw, twr_DrawFallingBridge);
    // Sets the very bits the collapse has to clear, so that the check for 0 below cannot pass
    // merely because they were never set.
    piece->flagsA |= ofa_GROUND | ofa_CONTACTS | ofa_TERRAIN;
    twr_UpdateFallingBridge(piece);
    EXPECT_EQ(piece->hitPoints, BRIDGE_STANDING) << "stands until asked";
    piece->hitPoints = BRIDGE_COLLAPSE;
    twr_UpdateFallingBridge(piece);
    EXPECT_EQ(piece->hitPoints, BRIDGE_FALLING);
    EXPECT_EQ(piece->flagsA & (ofa_GROUND | ofa_CONTACTS | ofa_TERRAIN), 0u);
    EXPECT_TRUE(piece->flagsA & ofa_GRAVITY);
    EXPECT_EQ(piece->gravity, 2048);
    // With 480 ticks to the second, 384 is 800 ms. It is also the full life that the shrinking is
    // measured against.
    EXPECT_EQ(piece->life, 384);
    // Puts the ground far below, so that landing cannot remove the piece while its size is being
    // checked.
    piece->ground = -50000;
    const struct {
        u16 life;
        u16 scale;
    } kLives[] = { { 384, 256 }, { 192, 128 }, { 0, 0 }, { u16(-16), 0 } };   // run out: no size, never huge
    // The scale is life * 256 / 384, so 192 gives 128. A life of -16 is stored as 65520 and, read
    // unsigned, would give 43680. Running out of life does not remove the piece; only landing
    // does.
    for (const auto& l : kLives) {
        piece->life = l.life;
        twr_UpdateFallingBridge(piece);
        EXPECT_EQ(piece->scale[0], l.scale) << l.life;
        EXPECT_EQ(piece->scale[2], l.scale) << l.life;
        EXPECT_FALSE(piece->flagsA & ofa_REMOVED) << l.life;
    }
    // Plenty of life is left, so the removal can only come from the piece having reached the
    // ground.
    piece->life = 300;
    piece->ground = piece->pos[1];
    twr_UpdateFallingBridge(piece);
    EXPECT_TRUE(piece->flagsA & ofa_REMOVED) << "landed early";
    // Falling, it throws six flakes a frame; standing still, none.
    piece->fallSpeed = 2048;
    // The flakes come from the draw hook, not the update, and depend on the fall speed. The second
    // draw, at speed 0, must leave the count at 6.
    twr_DrawFallingBridge(piece);
    EXPECT_EQ(LiveParticles(), 6);
    EXPECT_EQ(gParticles[0].vy, -8);
    piece->fallSpeed = 0;
    twr_DrawFallingBridge(piece);
    EXPECT_EQ(LiveParticles(), 6);
}

// --- the NPCs --------------------------------------------------------------------------------------

GameObject* MakeNpc(u8 mode)
{
    // Builds a talker without a table row, so a test can call any NPC hook on it in any starting
    // mode.
    GameObject* o = obj_Create(okd_SPRITE);
    o->typeMask |= otm_TALKER;
    NpcArea& n = o->area.npc;
    // Marks every animation as absent with 255, then gives four their own number. The tests
    // recognise a pose by it: 2 is the talk slot, 3 the special one.
    for (u8& a : n.animIndex) a = 255;
    n.animIndex[ani_STAND] = 0, n.animIndex[ani_WALK] = 1, n.animIndex[ani_TALK] = 2, n.animIndex[ani_SPECIAL] = 3;
    n.mode = mode;
    o->pos[1] = 1024;
    return o;
}

TEST_F(TowerObjectsTest, TalisFallsOnTheFrameTheBridgeBreaksAndGoesOnTheGround)
{
    GameObject* talis = MakeNpc(1);
    // Talis stands at 1024, so he is above the ground and the first call cannot already count him
    // as landed.
    talis->ground = 0;
    twr_UpdateTalis(talis);
    EXPECT_EQ(talis->area.npc.mode, 2);
    EXPECT_EQ(talis->visual.sprite.anim.anim, 3) << "FALLB";
    EXPECT_TRUE(talis->flagsA & ofa_GRAVITY);
    EXPECT_EQ(talis->gravity, 1024);
    EXPECT_EQ(talis->life, 384);
    // A quarter of the 384 is left, so the scale must be 96 * 256 / 384 = 64.
    talis->life = 96;
    twr_UpdateTalis(talis);
    EXPECT_EQ(talis->scale[1], 64);
    // A life that has passed 0 wraps to a large unsigned number; the scale must stop at 0, and he
    // stays in the world until he lands.
    talis->life = u16(-16);
    twr_UpdateTalis(talis);
    EXPECT_EQ(talis->scale[1], 0);
    EXPECT_FALSE(talis->flagsA & ofa_REMOVED);
    talis->ground = talis->pos[1];
    twr_UpdateTalis(talis);
    EXPECT_TRUE(talis->flagsA & ofa_REMOVED);
    // A mode the callback does not know: nothing moves or changes.
    GameObject* other = MakeNpc(7);
    // A value no hook would set by chance, so that any write to the speed shows.
    other->speed = 99;
    twr_UpdateTalis(other);
    twr_UpdateBully(other);
    EXPECT_EQ(other->speed, 99);
    EXPECT_EQ(other->area.npc.mode, 7);
}

TEST_F(TowerObjectsTest, ABlackGhostStillMakesItsTwoFacesEveryFrame)
{
    GameObject* ghost = MakeNpc(0);
    ghost->colour[0] = ghost->colour[1] = ghost->colour[2] = 0;
    for (int f = 1; f <= 3; f++) {
        twr_UpdateLibrarianGhost(ghost);
        EXPECT_EQ(LiveParticles(), 2 * f);
    }
    for (int i = 0; i < 2; i++) {
        const Particle& p = gParticles[i];
        EXPECT_EQ(p.kind, 2);
        EXPECT_EQ(p.colour[0] | p.colour[1] | p.colour[2], 0);
        // The ring's radius is worked back from the size, which is 8192 + 4 * radius: a face
        // farther out is larger.
        const i32 r = (p.size - 8192) / 4;
        EXPECT_GE(r, 1024);
        EXPECT_LE(r, 3068);
        EXPECT_EQ(p.vy, 16);
        // A wider ring lives longer: radius 1024 gives 640 ms or 307 ticks, and 3068 gives 895 ms
        // or 429 ticks. The order of the integer divisions matters for an exact match.
        EXPECT_EQ(p.life, ((r >> 3) + 512) * 480 / 1000);
    }
    // Grey: the faces take its blue and green, and a little of its red.
    ghost->colour[0] = 200, ghost->colour[1] = 100, ghost->colour[2] = 50;
    // Empties the pool so that the next face lands in slot 0, where the colours are read.
    prt_Init();
    twr_UpdateLibrarianGhost(ghost);
    EXPECT_EQ(gParticles[0].colour[0], 15);
    EXPECT_EQ(gParticles[0].colour[1], 30);
    EXPECT_EQ(gParticles[0].colour[2], 10);
}

TEST_F(TowerObjectsTest, NoFaceIsPutOnTheCameraSideOfTheRing)
{
    GameObject* ghost = MakeNpc(0);
    ghost->pos[0] = ghost->pos[2] = 8192;
    // The band kept free lies half a turn from the camera's heading: 1024 + 2048 = 3072.
    gCameraHeading = 1024;
    // The angle varies from face to face, so one call proves little; 100 calls check 200 faces.
    for (int f = 0; f < 100; f++) {
        prt_Init();
        twr_UpdateLibrarianGhost(ghost);
        for (int i = 0; i < 2; i++) {
            // The angle of the face about the ghost, as the ring measures it.
            const i32 dx = gParticles[i].pos[0] - 8192, dz = 8192 - gParticles[i].pos[2];
            // Half a turn is 2048, so the radians are scaled by 2048 / pi. The mask folds negative
            // angles into one turn: -1024 becomes 3072.
            const i32 a = i32(std::atan2(double(dx), double(dz)) * 2048 / 3.14159265358979) & 4095;
            EXPECT_FALSE(a > 3072 - 500 && a < 3072 + 500) << a;
        }
    }
    // The heading is a global that TearDown does not name. EXPECT does not leave the test early,
    // so this line is reached even after a failure.
    gCameraHeading = 0;
}

TEST_F(TowerObjectsTest, TheBullyFightsUntilHisZoneHoldsNoCreatures)
{
    GameObject* bully = MakeNpc(0);
    bully->visual.sprite.anim.speed = 48;
    // The first call only starts the fight: the zone is empty at this point, yet the fight pose
    // must hold until a later call counts the creatures.
    twr_UpdateBully(bully);
    EXPECT_EQ(bully->area.npc.mode, 10);
    EXPECT_EQ(bully->visual.sprite.anim.anim, 2) << "his fight pose";
    EXPECT_EQ(bully->visual.sprite.anim.speed, 16);
    GameObject* rat = obj_Create(okd_LOGIC);
    rat->typeMask = otm_CREATURE;
    rat->pos[0] = rat->pos[1] = rat->pos[2] = 1024;
    rat->flagsA = ofa_ACTIVE;
    twr_UpdateBully(bully);
    EXPECT_EQ(bully->visual.sprite.anim.anim, 2) << "a creature in the zone";
    // Moves the rat out of the zone without removing it, so the count must go by position and not
    // by whether a creature exists.
    rat->pos[0] = 9000;
    twr_UpdateBully(bully);
    EXPECT_EQ(bully->visual.sprite.anim.anim, -1) << "STAND of his set (the fixture has none)";
    // Thanked: he sits, and his talk pose is his stand.
    bully->area.npc.mode = 1;
    twr_UpdateBully(bully);
    EXPECT_EQ(bully->visual.sprite.anim.anim, 3);
    // The talk slot, 2 until now, is pointed at the stand animation, so a later talk does not
    // bring back the fight pose that shares that slot.
    EXPECT_EQ(bully->area.npc.animIndex[ani_TALK], 0);
    EXPECT_EQ(bully->area.npc.mode, 3);
}

TEST_F(TowerObjectsTest, WithoutTheZoneTheBullyKeepsFighting)
{
    // Loads the map again with no zones at all, which is not the same as a zone with nothing in
    // it.
    cnyt_LoadMap(map, {}, {});
    GameObject* bully = MakeNpc(10);
    bully->visual.sprite.anim.anim = 2;
    // A missing zone counts as -1 and an empty one as 0. The bully may stop only at 0; a test for
    // "no more than 0" would end his fight here.
    EXPECT_EQ(trg_CountObjectsInZone("_ENEMYCOUNT1", otm_CREATURE | otm_KNOCKALL), -1);
    twr_UpdateBully(bully);
    EXPECT_EQ(bully->visual.sprite.anim.anim, 2);
}

}   // namespace
