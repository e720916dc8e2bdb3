// The forest's object table and scenery: the guardian's faces, the gate wings, the bandit wheels,
// the magic crystal, the fog and its fade, the wisps, the leaf trap and the lever.
#include <cstring>

#include "render/particle.h"
#include "tests/regions/forest_fixture.h"
#include "world/doors.h"
#include "world/machines.h"
#include "world/objtype.h"
#include "world/pickups.h"
#include "world/traps.h"

namespace {

using namespace forest_fixture;

TEST(ForestObjectTableTest, HoldsItsFiftyFourRowsInOrderAndEnds)
{
    struct Case {
        u8 kind;
        const char* key;
        const char* model;
        u32 flagsA, typeMask;
        void (*init)(GameObject*);
    } cases[] = {
        { 0, "Q_HEARTA", "QHEARTA", 0x2002, otm_ITEM, obj_InitPickupItem },
        { 0, "Q_HEARTB", "QHEARTB", 0x2002, otm_ITEM, obj_InitPickupItem },
        { 0, "Q_HEARTC", "QHEARTC", 0x2002, otm_ITEM, obj_InitPickupItem },
        { 0, "Q_KNIFE", "KNIFE", 0x2002, otm_ITEM, obj_InitPickupItem },
        { 0, "Q_BEEBASKET", "BEEBASKET", 0x2002, otm_ITEM, obj_InitPickupItem },
        { 0, "Q_ZAHNRAD", "ZAHNRAD", 0x2002, otm_ITEM, obj_InitPickupItem },
        { 1, "F_LIGHTRAY1", "FLIGHTRAY1", 0, 0, nullptr },
        { 1, "F_LIGHTRAY2", "FLIGHTRAY2", 0, 0, nullptr },
        { 1, "F_LIGHTRAY3", "FLIGHTRAY3", 0, 0, nullptr },
        { 1, "F_LIGHTRAY4", "FLIGHTRAY4", 0, 0, nullptr },
        { 1, "F_ROOMLIGHT", "FROOMLIGHT", 0x60, 0, obj_InitDimLight },
        { 1, "F_BELL", "FBELL", 0, 0x800000, frs_InitBell },
        { 1, "F_FOG1", "FFOG1", 0, 0, nullptr },
        { 1, "F_FOG2", "FFOG2", 0, 0, nullptr },
        { 1, "F_FOG3", "FFOG3", 0, 0, nullptr },
        { 1, "F_FOG4", "FFOG4", 0, 0, nullptr },
        { 1, "F_LEAF1", "FLEAF1", 0, 0, obj_InitNoCollide },
        { 1, "F_LEAF2", "FLEAF2", 0, 0, obj_InitNoCollide },
        { 1, "F_LEAF1B", "FLEAF1B", 0, 0, obj_InitNoCollide },
        { 1, "F_LEAF2B", "FLEAF2B", 0, 0, obj_InitNoCollide },
        { 1, "F_LIGHT", "FLIGHT", 0, 0, nullptr },
        { 1, "F_MUSHROOMHEAD1", "FMUSHROOMHEAD1", 0, 0, nullptr },
        { 1, "F_CABLERAILWAY", "FCABLERAILWAY", 0, 0, frs_InitCableCar },
        { 1, "F_RAFT2", "FRAFT", 0, 0, frs_InitRaft2 },
        { 1, "F_RAFT", "FRAFT", 0, 0, frs_InitRaft },
        { 1, "FD_RAFT", "FDRAFT", 0, 0, frs_InitRaft },
        { 1, "F_FOGPATCH2", "FFOGPATCH", 0x60, 0, frs_InitGreyFog },
        { 1, "F_FOGPATCH", "F_FOGPATCH", 0x60, 0, frs_InitFogPatch },
        { 1, "F_FOGPATCH_N", "F_FOGPATCH_N", 0x60, 0, frs_InitFogPatch },
        { 1, "FBAUM1_AST", "FBAUM1_AST", 0, 0, obj_InitNoCollide },
        { 1, "FBAUM2_AST", "FBAUM2_AST", 0, 0, obj_InitNoCollide },
        { 1, "FBAUMW_AST", "FBAUMW_AST", 0, 0, obj_InitNoCollide },
        { 1, "FBAUMH_AST", "FBAUMH_AST", 0, 0, obj_InitNoCollide },
        { 1, "FBAUMT_AST", "FBAUMT_AST", 0, 0, obj_InitNoCollide },
        { 1, "FBAUMP_AST", "FBAUMP_AST", 0, 0, obj_InitNoCollide },
        { 1, "FIO_LIGHTRAY", "FIOLIGHTRAY", 0x60, 0, obj_InitDimLight },
        { 1, "FIO_BIGLEAV2", "FBIGLEAV2", 0, 0, nullptr },
        { 1, "FIO_BIGLEAV", "FBIGLEAV", 0, 0, nullptr },
        { 1, "F_BEEBASKET", "BEEBASKET", 0, 0, nullptr },
        { 1, "FIO_SEEROSE", "FIOSEEROSE", 0, 0x40000, obj_InitRoseTrap },
        { 1, "FEXTREMOTRAP", "FEXTREMOTRAP", 0, 0x40000, frs_InitLeafTrap },
        { 1, "F_GUARDFACE", "FGUARDFACE", 0, 0, frs_InitGuardFace },
        { 2, "F_GUARDIAN_LARM", "GUARDIANL", 0, 0, frs_InitGuardianArm },
        { 0, "F_LAPTOKEN", "LAP", 0, 0, obj_InitGrounded },
        { 0, "F_POSTOKEN", "POS", 0, 0, obj_InitGrounded },
        { 1, "FIO_HARPSTRINGS", "FHARPSTRINGS", 0, 0, nullptr },
        { 1, "FIO_DOOR", "FIODOOR", 0, 0x4000, obj_InitSwingDoor },
        { 1, "FIO_BEEBASKET", "FIOBEEBASKET", 0, 0, nullptr },
        { 1, "F_LUKE", "FLUKE", 0, 0x4000, obj_InitHatch },
        { 1, "FC_GATEWING", "FCGATEWING", 0, 0, frs_InitGateWing },
        { 1, "F_BANDIT", "FBANDIT", 0, 0, frs_InitBandit },
        { 1, "F_MAGICACRYSTAL", "FMAGICACRYSTAL", 0, 0, frs_InitMagicCrystal },
        { 0, "F_MAGICFLOWER", nullptr, 0, 0, frs_InitLightWisps },
        { 1, "DF_LEVER", "DFLEVER", 0, 0x80000, frs_InitLever },
    };
    // Guards the expected list itself against a dropped line. The table's own length is checked by
    // the null key after the loop, and the two together prove 54 rows.
    static_assert(std::size(cases) == 54);
    const ObjectType* row = frs_GetObjectTable();
    for (const Case& c : cases) {
        ASSERT_NE(row->key, nullptr) << c.key;
        EXPECT_STREQ(row->key, c.key);
        EXPECT_EQ(row->kind, c.kind) << c.key;
        // F_MAGICFLOWER has no model name, so its null is compared as a pointer and not as a
        // string.
        if (c.model)
            EXPECT_STREQ(row->model, c.model) << c.key;
        else
            EXPECT_EQ(row->model, nullptr) << c.key;
        EXPECT_EQ(row->flagsA, c.flagsA) << c.key;
        EXPECT_EQ(row->typeMask, c.typeMask) << c.key;
        // The amount, the hit point change and the event are the same in all 54 rows, so the cases
        // leave them out.
        EXPECT_EQ(row->amount, 1) << c.key;
        EXPECT_EQ(row->hitPointChange, 0) << c.key;
        EXPECT_EQ(row->init, c.init) << c.key;
        EXPECT_EQ(row->event, nullptr) << c.key;
        row++;
    }
    EXPECT_EQ(row->key, nullptr);
    // The cases carry no animation or pickup sound, so a few rows stand for those columns. Row 43
    // is F_LAPTOKEN; row 38 is F_BEEBASKET, which has the pickup sound although its kind is 1, not
    // 0 like the items at the top.
    EXPECT_STREQ(frs_GetObjectTable()[0].animation, "STAND");
    EXPECT_STREQ(frs_GetObjectTable()[3].animation, "KNIFE");
    EXPECT_STREQ(frs_GetObjectTable()[43].animation, "LAP1");
    EXPECT_STREQ(frs_GetObjectTable()[0].pickupSound, "QUEST");
    EXPECT_STREQ(frs_GetObjectTable()[38].pickupSound, "QUEST");
}

// Adds the globals the scenery uses besides the world: the particles, the bandit count and round,
// the fog fade and the level's model list. They outlive a test, so SetUp resets the first ones and
// TearDown empties the list.
class ForestObjectsTest : public ForestTest {
protected:
    const char* names[6] = {};
    void SetUp() override
    {
        ForestTest::SetUp();
        prt_Init();
        gBanditCount = gBanditRound = 0;
        gFogFade = 0;
    }
    void TearDown() override
    {
        SetModels({});
        ForestTest::TearDown();
    }
    // The level's rigid models: name i has id 10 + i.
    void SetModels(std::initializer_list<const char*> list)
    {
        int i = 0;
        for (const char* n : list) {
            gModelNames[i] = n;
            gModelIds[i] = (u16)(10 + i);
            i++;
        }
        // The null name ends the list, so a short list also hides entries that a longer one left
        // behind it.
        gModelNames[i] = nullptr;
        gModelIds[i] = 0;
    }
    GameObject* Rigid(u16 yaw = 0)
    {
        GameObject* o = obj_Create(okd_RIGID);
        for (int k = 0; k < 3; k++) o->pos[k] = kAt[k];
        o->yaw = yaw;
        o->pitch = 0;
        return o;
    }
};

// The ids follow the rule of SetModels, 10 plus the place in the list, so they depend on the order
// of names in the next test. PLAIN, FACE_A and FACE_O must stay adjacent, as that test uses the
// distance from PLAIN as an array index.
constexpr i16 PLAIN = 10, FACE_A = 11, FACE_O = 12, EVIL = 13, BLINK = 14;

// Idle it blinks now and then; evil it glares once and goes back to idle; talking it moves its mouth.
TEST_F(ForestObjectsTest, TheGuardFaceShowsEachModeWithItsModels)
{
    SetModels({ "FGUARDFACE", "FGUARDFACE_A", "FGUARDFACE_O", "FGUARDFACE_EVIL", "FGUARDFACE_BLINK" });
    GameObject* face = Rigid();
    face->visual.rigid.model = PLAIN;
    frs_InitGuardFace(face);
    GuardFaceArea* f = frs_GuardFace(face);
    // The first call already blinks and sets a short timer, 255 to 510; the plain face that
    // follows stays for at least 4095. Zeroing the timer by hand forces the next change without
    // the wait.
    face->behave(face);
    EXPECT_EQ(face->visual.rigid.model, BLINK);
    EXPECT_GE(f->timer, 255);
    EXPECT_LE(f->timer, 510);
    f->timer = 0;
    face->behave(face);
    EXPECT_EQ(face->visual.rigid.model, PLAIN);
    EXPECT_GE(f->timer, 4095);
    f->mode = 1, f->timer = 0;
    face->behave(face);
    EXPECT_EQ(face->visual.rigid.model, EVIL);
    // The mode drops back to 0 in the same call that shows the evil face, so the next change is an
    // idle one again.
    EXPECT_EQ(f->mode, 0);
    f->mode = 2;
    bool shown[3] = {};
    for (int i = 0; i < 60; i++) {
        f->timer = 0;
        face->behave(face);
        const i16 m = face->visual.rigid.model;
        // Has to stop the test before the index below is used: EVIL would give 13 - 10 = 3,
        // outside the array.
        ASSERT_TRUE(m == PLAIN || m == FACE_A || m == FACE_O) << m;
        shown[m - PLAIN] = true;
        EXPECT_LE(f->timer, 190);
    }
    EXPECT_TRUE(shown[0] && shown[1] && shown[2]);
    face->name = "GUARDFACE";
    frs_SetGuardFaceMode("GUARDFACE", 1);
    EXPECT_EQ(f->mode, 1);
    // Setting the mode by name also zeroes the timer, so the new mode need not wait for the old
    // time to run out.
    EXPECT_EQ(f->timer, 0);
}

TEST_F(ForestObjectsTest, AMissingFaceModelKeepsTheOneShown)
{
    // Blink and evil are left out, so no id belongs to those names and the face has to keep id 10
    // in both modes.
    SetModels({ "FGUARDFACE", "FGUARDFACE_A", "FGUARDFACE_O" });
    GameObject* face = Rigid();
    face->visual.rigid.model = PLAIN;
    frs_InitGuardFace(face);
    face->behave(face);
    EXPECT_EQ(face->visual.rigid.model, PLAIN) << "no blink model";
    frs_GuardFace(face)->mode = 1;
    frs_GuardFace(face)->timer = 0;
    face->behave(face);
    EXPECT_EQ(face->visual.rigid.model, PLAIN) << "no evil model";
}

// Both wings: a right one (yaw 2048 or more) swings to yaw + 750, a left one to yaw - 960.
TEST_F(ForestObjectsTest, EachGateWingSwingsToItsOpenPose)
{
    struct Case {
        u16 yaw;
        int dYaw, dPitch;
        i32 dx;
        bool boxOff;
    } cases[] = { { 2048, 750, 250, 1843, true }, { 3000, 750, 250, 1843, true }, { 1000, -960, -150, -1228, false } };
    for (const Case& c : cases) {
        col_ClearBoxes();
        GameObject* wing = Rigid(c.yaw);
        frs_InitGateWing(wing);
        GateWingArea* g = frs_GateWing(wing);
        ASSERT_NE(g->box, nullptr);
        // While the gate is shut the right wing's box is off and the left wing's reaches 4096
        // further down x, to -409 - 4096 = -4505. Once opening starts, both are on and begin at
        // -409.
        EXPECT_EQ(g->box->disabled != 0, c.boxOff) << c.yaw;
        const i32 lowX = g->box->min[0];
        EXPECT_EQ(lowX, c.boxOff ? -409 : -409 - 4096) << c.yaw;
        wing->behave(wing);
        EXPECT_EQ(wing->yaw, c.yaw) << "shut until a script opens it";
        g->state = 1;
        wing->behave(wing);
        EXPECT_EQ(g->box->disabled, 0) << c.yaw;
        EXPECT_EQ(g->box->min[0], -409) << c.yaw;
        for (int f = 0; f < 20 && g->state == 1; f++) {
            wing->behave(wing);
            EXPECT_GE(wing->pos[1], kAt[1]);
            EXPECT_LE(wing->pos[1], kAt[1] + 255) << "it shakes as it swings";
        }
        EXPECT_EQ(g->state, 2);
        // Yaw wraps at 4096 units a turn: 3000 + 750 = 3750 and 1000 - 960 = 40. Pitch is compared
        // as 16 bits without that wrap, so -150 reads as 65386.
        EXPECT_EQ(wing->yaw, (u16)((c.yaw + c.dYaw) & 4095)) << c.yaw;
        EXPECT_EQ(wing->pitch, (u16)(c.dPitch & 0xFFFF)) << c.yaw;
        EXPECT_EQ(wing->pos[0], kAt[0] + c.dx) << c.yaw;
        wing->flagsA |= ofa_REMOVED;
    }
}

// Spins a wheel to its end: 256 frames at 16 ticks.
void Spin(GameObject* const* wheels, int n, u8 mode)
{
    // The modes are all set before the first frame, and within a frame the wheels go in slot
    // order. The third wheel is the one that moves the round on, so going last lets the other two
    // use the old round first.
    for (int i = 0; i < n; i++) frs_Bandit(wheels[i])->mode = mode;
    for (int f = 0; f < 256; f++)
        for (int i = 0; i < n; i++) wheels[i]->behave(wheels[i]);
}

TEST_F(ForestObjectsTest, TheFourthBanditWheelTakesSlotZeroAgain)
{
    const u8 slots[4] = { 0, 1, 2, 0 };
    for (u8 s : slots) {
        GameObject* w = Rigid();
        frs_InitBandit(w);
        EXPECT_EQ(frs_Bandit(w)->slot, s);
        // The slot starts over after three wheels while the count itself runs on to 4. One slot is
        // one face, a third of a turn: 4096 / 3 gives 1365.
        EXPECT_EQ(frs_Bandit(w)->target, s * 1365);
        EXPECT_EQ(w->draw, frs_DrawBandit);
    }
    EXPECT_EQ(gBanditCount, 4);
}

// Mode 2 stops all three on the round's face; mode 1 spreads them, the middle one by chance.
TEST_F(ForestObjectsTest, ModeTwoStopsEveryWheelOnOneFace)
{
    GameObject* wheels[3];
    for (GameObject*& w : wheels) {
        w = Rigid();
        frs_InitBandit(w);
    }
    gBanditRound = 1;
    Spin(wheels, 3, 2);
    for (GameObject* w : wheels) {
        EXPECT_EQ(frs_Bandit(w)->mode, 0);
        // Round 1 means the face at 1365, and the wobble ends 32 past it, so the pitch is 1397.
        EXPECT_EQ(w->pitch, (1365 + 32) & 4095) << "the round's face and the wobble's end";
    }
    EXPECT_EQ(gBanditRound, 2) << "the third wheel moves the round on";
    bool middleOff = false;
    for (int round = 0; round < 12; round++) {
        Spin(wheels, 3, 1);
        // The round has moved on by the time the spin ends, so the one just played is one less. On
        // the first pass it is 2: the outer wheels aim at 2730 and 5460, the latter past a full
        // turn and not wrapped.
        const i32 r = gBanditRound - 1;
        EXPECT_EQ(frs_Bandit(wheels[0])->target, r * 1365);
        EXPECT_EQ(frs_Bandit(wheels[2])->target, (r + 2) * 1365);
        // Dividing by 1365 gives the middle wheel's distance from the first in faces. At 1 the
        // three wheels show different faces; at 2 it matches the third wheel, and at 3, a turn
        // further on, the first.
        const i32 middle = frs_Bandit(wheels[1])->target / 1365 - r;
        EXPECT_GE(middle, 1);
        EXPECT_LE(middle, 4);
        middleOff |= middle != 1;
    }
    EXPECT_TRUE(middleOff) << "the middle wheel lands on another face now and then";
    EXPECT_GT(gParticleCount, 0) << "sparkles fly off while they spin";
}

TEST_F(ForestObjectsTest, TheMagicCrystalTurns60AFrame)
{
    GameObject* c = Rigid(100);
    frs_InitMagicCrystal(c);
    EXPECT_EQ(c->colour[0], 200);
    c->behave(c);
    EXPECT_EQ(c->yaw, 160);
}

// The fog breathes; once the fade runs it sparkles and darkens, and at 32768 it is black and still.
TEST_F(ForestObjectsTest, FogAt32768IsBlackAndSparklesNoMore)
{
    GameObject* fog = obj_Create(okd_SPRITE);   // its sparkles need no model
    fog->water = kWater;
    frs_InitFogPatch(fog);
    fog->behave(fog);
    // The height is measured from the water set before the init, not from the ground: at least
    // 4096 above it, with 2456 of play.
    EXPECT_GE(fog->pos[1], kWater + 4096);
    EXPECT_LE(fog->pos[1], kWater + 6552);
    EXPECT_GE(fog->colour[1], 10);
    gFogFade = 1;
    // The fog's own update drives the global fade. Setting it to 1 starts it, and it must end on
    // 32768 exactly instead of running over; the 4000 frames just bound the loop.
    for (int f = 0; f < 4000 && gFogFade < 32768; f++) fog->behave(fog);
    EXPECT_EQ(gFogFade, 32768);
    EXPECT_GT(gParticleCount, 0) << "success sparkles while it fades";
    // Clears the sparkles of the fade, so a count above 0 after the next loop could come from the
    // black fog alone.
    prt_Init();
    for (int f = 0; f < 300; f++) {
        fog->behave(fog);
        EXPECT_EQ(fog->colour[0] | fog->colour[1] | fog->colour[2], 0);
    }
    EXPECT_EQ(gParticleCount, 0);
}

TEST_F(ForestObjectsTest, GreyFogBreathesAroundSixty)
{
    GameObject* fog = Rigid(500);
    frs_InitGreyFog(fog);
    for (int f = 0; f < 100; f++) {
        fog->behave(fog);
        // Sixty is the lower bound here, not the middle: the grey swings upward from it, to 120 at
        // most.
        EXPECT_GE(fog->colour[0], 60);
        EXPECT_LE(fog->colour[0], 120);
        EXPECT_LE(ai_WrapAngle(fog->yaw - 500), 256);
    }
}

TEST_F(ForestObjectsTest, TheWispsCircleTheFlowerAndAreKept)
{
    GameObject* flower = obj_Create(okd_LOGIC);
    for (int k = 0; k < 3; k++) flower->pos[k] = kAt[k];
    frs_InitLightWisps(flower);
    // Zeroed first, so that positions near the flower can come from nothing but the update; the
    // array is global and may hold older values.
    for (auto& p : gForestLightWisps) p[0] = p[1] = p[2] = 0;
    flower->behave(flower);
    for (const auto& p : gForestLightWisps) {
        EXPECT_LE(std::abs(p[0] - kAt[0]), 4096);
        EXPECT_GT(p[1], kAt[1]);
        EXPECT_LE(std::abs(p[2] - kAt[2]), 4096);
    }
    // Wisps with equal phases would sit on one spot, so differing x values show them apart.
    EXPECT_NE(gForestLightWisps[0][0], gForestLightWisps[1][0]) << "three phases";
}

TEST_F(ForestObjectsTest, TheLeafTrapIsAStepTrapAndTheLeverTilts)
{
    GameObject* trap = Rigid();
    frs_InitLeafTrap(trap);
    EXPECT_EQ(trap->area.trap.trapKind, tkd_STEP);
    GameObject* lever = Rigid();
    frs_InitLever(lever);
    EXPECT_EQ(lever->area.sw.motion, smo_ROTATE);
    // The tilt is 400 at index 1 and nothing at index 0.
    EXPECT_EQ(lever->area.sw.rotation[1], 400);
    EXPECT_EQ(lever->area.sw.rotation[0], 0);
}

}   // namespace
