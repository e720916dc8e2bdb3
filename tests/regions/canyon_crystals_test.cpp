// The canyon's crystals, force field, lens keeper, holder star, NPC table, Talis's radar and the
// lightning arc.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/memory.h"
#include "foundation/units.h"
#include "platform/renderstate.h"
#include "regions/canyon/canyon.h"
#include "render/decal.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/prim.h"
#include "shell/landscape.h"
#include "shell/mainloop.h"
#include "shell/screen.h"
#include "tests/regions/flat_world.h"
#include "tests/support/anim_tail.h"
#include "tests/support/packet_decoder.h"
#include "ui/items.h"
#include "world/crystals.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/verbs.h"

namespace {

constexpr int kCells = 8;
// Ground height the landing checks compare against; it has to agree with the 2 << 4 that SetUp
// passes to rgnt_LayGround.
constexpr i32 kGround = 1024;

class CanyonCrystalsTest : public ::testing::Test {
protected:
    // Two words per cell, 128 in all, zeroed. As a member it outlives TearDown, which clears the
    // ground before the array goes away.
    u32 grid[kCells * kCells * 2] = {};

    void SetUp() override
    {
        // The per-frame amounts expected below hold at this step: 230 of flight, 24 of field
        // phase, 32 of fade, 190 of arc time and 128 of radar strength. Another value would shift
        // the frame counts in the tests.
        gFrameStep = 4096;
        rgnt_LayGround(grid, kCells, kCells, 2 << 4);   // ground at 1024
        obj_ResetAll();
        lgt_Init();
        dcl_Init();
        inv_Reset();
        // The reference point stands in for the bomb, so it is parked far from the objects at
        // 6144. Without this a crystal could break out on its first frame in tests that never call
        // Bomb.
        const i32 far[3] = { 1 << 28, 0, 1 << 28 };
        obj_SetRefPoint(far);
    }
    void TearDown() override
    {
        // The ground, objects, lights, decals and inventory are globals shared by the tests, so
        // they are put back here as well as in SetUp.
        rgnt_ClearGround();
        obj_ResetAll();
        lgt_Init();
        dcl_Init();
        inv_Reset();
    }
    // Name and position are set before init runs because the hooks derive values from the
    // position, such as the field companion's 6144 - 102 and the holder's rest height of 3000.
    static GameObject* Made(const char* name, void (*init)(GameObject*), u8 kind = okd_RIGID)
    {
        GameObject* o = obj_Create(kind);
        o->name = name;
        o->pos[0] = 6144, o->pos[1] = 3000, o->pos[2] = 6144;
        init(o);
        return o;
    }
    // Calls the behaviour directly, without the main loop. The object must have one: the
    // second-row crystals leave behave null and cannot be run this way.
    static void Run(GameObject* o, int frames)
    {
        for (int f = 0; f < frames; f++) o->behave(o);
    }
    // Puts the reference point dx away along x at the object's own height, so the distance between
    // them is exactly dx.
    static void Bomb(const GameObject* o, i32 dx)
    {
        const i32 at[3] = { o->pos[0] + dx, o->pos[1], o->pos[2] };
        obj_SetRefPoint(at);
    }
};

TEST_F(CanyonCrystalsTest, EveryHookSetsItsColourAndOnlyTheFirstRowsBreakOut)
{
    struct Case {
        void (*init)(GameObject*);
        u8 colour;
        bool breaks;
    };
    static const Case kCases[] = {
        { cny_InitCrystalBlue, 0, true },    { cny_InitCrystalYellow, 1, true },  { cny_InitCrystalRed, 2, true },
        { cny_InitCrystalGreen, 3, true },   { cny_InitCrystal2Blue, 0, false },  { cny_InitCrystal2Yellow, 1, false },
        { cny_InitCrystal2Red, 2, false },   { cny_InitCrystal2Green, 3, false }, { cny_InitCrystal, 0, true },
    };
    for (const Case& c : kCases) {
        // Read before Made, because init stores the counter's present value in the crystal and
        // then raises it. The cast to u16 below keeps the comparison right when 65535 wraps to 0.
        const u16 index = gCrystalCounter;
        GameObject* o = Made("CRYSTAL", c.init);
        const CanyonCrystalArea* a = reinterpret_cast<const CanyonCrystalArea*>(o->area.raw);
        EXPECT_EQ(a->colour, c.colour);
        EXPECT_EQ(a->crystalIndex, index);
        EXPECT_EQ(gCrystalCounter, u16(index + 1));
        EXPECT_TRUE(o->typeMask & otm_ITEM);
        EXPECT_EQ(o->radius, 0);
        EXPECT_EQ(o->state, CRYSTAL_IN_ROCK);
        EXPECT_EQ(o->colour[0], 200);
        EXPECT_EQ(o->draw, cny_DrawCrystal);
        // The second rows glow but have no behaviour: no bomb frees them.
        EXPECT_EQ(o->behave != nullptr, c.breaks);
        o->flagsA |= ofa_REMOVED;
    }
}

TEST_F(CanyonCrystalsTest, ABombWithinReachFreesTheCrystalWhichFliesToItsLandingPoint)
{
    struct Case {
        i32 distance;
        u8 state;
    };
    // The reach lies somewhere between 6000 and 7000; the cases pin the outcome on each side, not
    // the exact limit.
    static const Case kCases[] = { { 0, CRYSTAL_FLYING }, { 6000, CRYSTAL_FLYING }, { 7000, CRYSTAL_IN_ROCK } };
    for (const Case& c : kCases) {
        obj_ResetAll();
        lgt_Init();
        GameObject* o = Made("REDCRYSTAL6", cny_InitCrystalRed);
        Bomb(o, c.distance);
        Run(o, 1);
        EXPECT_EQ(o->state, c.state) << c.distance;
        // One frame in the rock gives the crystal a light; a crystal freed on that same frame ends
        // it with neither light nor light flag.
        EXPECT_EQ(o->light == nullptr, c.state == CRYSTAL_FLYING) << c.distance;
        EXPECT_EQ((o->flagsA & ofa_LIGHT) != 0, c.state == CRYSTAL_IN_ROCK) << c.distance;
    }
    obj_ResetAll();
    lgt_Init();
    GameObject* o = Made("REDCRYSTAL6", cny_InitCrystalRed);
    // With yaw 0 the landing point lies 3072 along +z and x stays as it was, which gives the three
    // landing values below.
    o->yaw = 0;
    Bomb(o, 0);
    Run(o, 1);
    const CanyonCrystalArea* a = reinterpret_cast<const CanyonCrystalArea*>(o->area.raw);
    EXPECT_EQ(a->landing[0], 6144);
    EXPECT_EQ(a->landing[1], kGround);
    EXPECT_EQ(a->landing[2], 6144 + 3072);
    // The frame that frees the crystal adds no progress, so nine more give 9 * 230 = 2070 out of
    // 4096.
    Run(o, 9);   // 2070 of the way
    // Height is a straight line from start to ground plus a sine of half the progress. Here the
    // line part is 3000 - 1976 * 2070 / 4096 = 3000 - 998 = 2002, and the sine lifts the path
    // above it.
    EXPECT_EQ(o->pos[1], 3000 + (kGround - 3000) * 2070 / 4096 + ang_Sin(1035));
    EXPECT_EQ(o->state, CRYSTAL_FLYING);
    // 17 * 230 = 3910 is still short of 4096; the next frame would make 4140, which ends the
    // flight.
    Run(o, 8);   // 3910
    EXPECT_EQ(o->state, CRYSTAL_FLYING);
    Run(o, 1);
    EXPECT_EQ(o->state, CRYSTAL_LOOSE);
    // The radius was 0 in the rock; the crystal gets its size when it comes loose. Its position is
    // then exactly the landing point, with no overshoot left from the last step.
    EXPECT_EQ(o->radius, 614);
    EXPECT_EQ(o->height, 3072);
    EXPECT_EQ(o->pos[0], 6144);
    EXPECT_EQ(o->pos[1], kGround);
    EXPECT_EQ(o->pos[2], 6144 + 3072);
    EXPECT_EQ(cny_GetCrystalState("REDCRYSTAL6"), CRYSTAL_LOOSE);
    // An unknown name yields 0 instead of a fault.
    EXPECT_EQ(cny_GetCrystalState("NONE"), 0);
}

TEST_F(CanyonCrystalsTest, PlacingALooseCrystalTakesAnyNonZeroFreedValue)
{
    // 0x80000000 has just its top bit set, so a signed "greater than zero" test or a cut to a
    // narrower type would wrongly treat it as not freed.
    static const u32 kFreed[] = { 0, 1, cnc_CRYSTAL_BLUE_2, 0x80000000 };
    for (u32 freed : kFreed) {
        obj_ResetAll();
        lgt_Init();
        GameObject* o = Made("CRYSTAL_BLUE_2", cny_InitCrystalBlue);
        Run(o, 1);   // its light is made
        cny_PlaceLooseCrystal("CRYSTAL_BLUE_2", freed);
        if (!freed) {
            EXPECT_EQ(o->state, CRYSTAL_IN_ROCK);
            EXPECT_EQ(o->radius, 0);
            EXPECT_NE(o->light, nullptr);
            continue;
        }
        // Placing skips the flight: state, size and landing position are set in the call itself,
        // with no further frame run, and the light made above is released.
        EXPECT_EQ(o->state, CRYSTAL_LOOSE) << freed;
        EXPECT_EQ(o->radius, 614);
        EXPECT_EQ(o->height, 3072);
        EXPECT_EQ(o->light, nullptr);
        EXPECT_EQ(o->pos[1], kGround);
        EXPECT_EQ(o->pos[2], 6144 + 3072);
    }
    cny_PlaceLooseCrystal("NONE", 1);   // no crystal: nothing
}

// Made is a protected member that a free function cannot name, so the test body hands it in.
// Default arguments do not travel with a function pointer, which is why the kind is passed
// explicitly.
static GameObject* Field(GameObject* (*made)(const char*, void (*)(GameObject*), u8))
{
    return made("KRAFTFELD", cny_InitForceField, okd_ANIMATED);
}

TEST_F(CanyonCrystalsTest, TheFieldCyclesItsPaletteAndReportsTheLensCodes)
{
    GameObject* pre = obj_Create(okd_ANIMATED);
    pre->flagsA = ofa_TERRAIN | ofa_GROUND | ofa_CONTACTS;
    cny_InitForceField(pre);
    // Init clears the terrain and ground flags but keeps the contacts flag that was set
    // beforehand.
    EXPECT_EQ(pre->flagsA, ofa_CONTACTS);
    EXPECT_EQ(cny_Field(pre)->companion->flagsA & (ofa_TERRAIN | ofa_GROUND | 0x64), 0x64u);
    GameObject* f = Field(Made);
    ForceFieldArea* a = cny_Field(f);
    ASSERT_NE(a->companion, nullptr);
    EXPECT_EQ(a->companion->pos[2], 6144 - 102);
    EXPECT_EQ(a->companion->colour[0], 144);
    EXPECT_TRUE(a->companion->flagsB & ofb_ENVMAP);
    EXPECT_EQ(f->colour[0], 176);
    struct Case {
        i32 phase;
        u32 colour;
        u8 lens;
    };
    // Each palette entry spans 512 of the phase: 1536 / 512 = 3 is blue and 3072 / 512 = 6 is
    // green. Phase 4096 + 1536 wraps to entry 3 again. Colours are packed with red in the low
    // byte, and the entries without a lens report 0.
    static const Case kCases[] = {
        { 0, 0x0000C8, lns_RED },      { 511, 0x0000C8, lns_RED },   { 512, 0xC800C8, 0 },
        { 1536, 0xC80000, lns_BLUE },  { 3072, 0x00C800, lns_GREEN }, { 3584, 0x1464C8, 0 },
        { 4096 + 1536, 0xC80000, lns_BLUE },
    };
    for (const Case& c : kCases) {
        a->phase = c.phase;
        // Preset to a value no case expects, so a call that fails to write the lens is noticed,
        // even where 0 is the right answer.
        u8 lens = 99;
        EXPECT_EQ(cny_GetFieldColour("KRAFTFELD", &lens), c.colour) << c.phase;
        EXPECT_EQ(lens, c.lens) << c.phase;
    }
    u8 lens = 99;
    EXPECT_EQ(cny_GetFieldColour("NONE", &lens), 0xFFFFFFu);
    EXPECT_EQ(lens, 0);
    a->phase = 0;
    Run(f, 1);
    EXPECT_EQ(a->phase, 24);
    EXPECT_EQ(f->colour[0], 200);
    EXPECT_EQ(f->colour[1], 0);
}

TEST_F(CanyonCrystalsTest, RedAndGreenBlockedTheFieldNeverShowsThem)
{
    GameObject* f = Field(Made);
    cny_BlockFieldColours("KRAFTFELD", lns_RED | lns_GREEN);
    // Bit n of the mask blocks palette entry n: red is entry 0 and green entry 6, so 0x1 | 0x40 =
    // 0x41.
    EXPECT_EQ(cny_Field(f)->blocked, 0x41);
    // At 24 or more per frame, 400 frames cover at least 9600 of phase, over two full rounds of
    // 4096, so both blocked entries come up repeatedly.
    for (int frame = 0; frame < 400; frame++) {
        Run(f, 1);
        u8 lens = 99;
        const u32 colour = cny_GetFieldColour("KRAFTFELD", &lens);
        ASSERT_TRUE(lens == 0 || lens == lns_BLUE) << frame;
        ASSERT_NE(colour, 0x0000C8u) << frame;
        ASSERT_NE(colour, 0x00C800u) << frame;
        ASSERT_FALSE(f->colour[0] == 200 && f->colour[1] == 0 && f->colour[2] == 0) << frame;
    }
}

TEST_F(CanyonCrystalsTest, LensBitsBlockTheirPaletteEntries)
{
    struct Case {
        int bits;
        u8 mask;
    };
    // 7 holds all three lens bits and gives 0x1 | 0x8 | 0x40 = 0x49; 8 matches no lens and blocks
    // nothing.
    static const Case kCases[] = { { lns_RED, 0x1 }, { lns_GREEN, 0x40 }, { lns_BLUE, 0x8 }, { 7, 0x49 }, { 8, 0 } };
    for (const Case& c : kCases) {
        obj_ResetAll();
        GameObject* f = Field(Made);
        cny_BlockFieldColours("KRAFTFELD", c.bits);
        EXPECT_EQ(cny_Field(f)->blocked, c.mask) << c.bits;
    }
}

// The entry after the last is the first: a blocked last entry shows red, read from inside the palette.
TEST_F(CanyonCrystalsTest, ABlockedLastEntryGivesWayToTheFirst)
{
    GameObject* f = Field(Made);
    ForceFieldArea* a = cny_Field(f);
    // Bit 7 blocks entry 7, which covers phases 3584 to 4095.
    a->blocked = 0x80;
    a->phase = 3584;
    u8 lens = 99;
    EXPECT_EQ(cny_GetFieldColour("KRAFTFELD", &lens), 0x0000C8u);
    EXPECT_EQ(lens, lns_RED);
    // One step short of the blocked entry: adding 24 lands on 3584, and the update then skips 256
    // further, to 3840. The colour shown there is already that of entry 0.
    a->phase = 3584 - 24;
    Run(f, 1);
    EXPECT_EQ(a->phase, 3584 + 256);
    EXPECT_EQ(f->colour[0], 200);
    EXPECT_EQ(f->colour[1], 0);
    EXPECT_EQ(f->colour[2], 0);
}

TEST_F(CanyonCrystalsTest, AFadedFieldAndItsCompanionAreBlack)
{
    GameObject* f = Field(Made);
    ForceFieldArea* a = cny_Field(f);
    cny_FadeField("KRAFTFELD");
    // The fade starts at 1, not 0, so a non-zero value marks it as begun; each frame then adds 32.
    EXPECT_EQ(a->fade, 1);
    Run(f, 1);
    EXPECT_EQ(a->fade, 33);
    // With the first frame this makes 128: 1 + 128 * 32 = 4097, which is held at 4096. One more
    // frame must not push it past.
    Run(f, 127);
    EXPECT_EQ(a->fade, 4096);
    Run(f, 1);
    EXPECT_EQ(a->fade, 4096);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(f->colour[k], 0);
        EXPECT_EQ(a->companion->colour[k], 0);
    }
}

TEST_F(CanyonCrystalsTest, TheSplashTakesTheLensColourOrTheLowBitsOfAPlainValue)
{
    struct Case {
        int bits;
        int entry;
    };
    // With two lens bits set, blue or green wins over red. Bits above the low three are ignored:
    // 13 acts as 13 & 7 = 5 and gives entry 3, while 8 and 64 leave nothing and fall to entry 0.
    static const Case kCases[] = { { lns_RED, 0 }, { lns_GREEN, 6 }, { lns_BLUE, 3 }, { lns_RED | lns_BLUE, 3 },
                                   { lns_RED | lns_GREEN, 6 }, { 0, 0 }, { 8, 0 }, { 64, 0 }, { 13, 3 } };
    Made("LENSRED", [](GameObject*) {});
    for (const Case& c : kCases) {
        // The decals are cleared for each case so that the count of 8 belongs to a single splash.
        dcl_Init();
        cny_SplashLensColour("LENSRED", c.bits);
        ASSERT_EQ(gDecalCount, 8) << c.bits;
        for (int i = 0; i < 8; i++) {
            const Decal* d = gDecalStack[i];
            EXPECT_EQ(d->life, 7000);
            // Half widths vary within 60 to 123, a spread of 64 values, so a range is checked and
            // not a fixed size.
            EXPECT_GE(d->halfWidth, 60);
            EXPECT_LE(d->halfWidth, 123);
            for (int k = 0; k < 3; k++) EXPECT_EQ(d->colour[k], kFieldPalette[c.entry][k]) << c.bits;
        }
        EXPECT_EQ(gDecalStack[0]->pos[0], 6144 + 2662);
        EXPECT_EQ(gDecalStack[0]->pos[2], 6144 - 819);
    }
}

TEST_F(CanyonCrystalsTest, TheKeeperTakesItsPosesAndTheArcEndsOnTime)
{
    GameObject* k = Made("LENSKEEPER", cny_InitLensKeeper, okd_ANIMATED);
    EXPECT_EQ(k->behave, cny_UpdateLensKeeper);
    EXPECT_FALSE(k->flagsA & ofa_CONTACTS);
    cny_SetKeeperPose("LENSKEEPER", 2);   // no model set loaded: no animation, no fault
    cny_SetKeeperPose("NONE", 1);

    // Without an object to attach to, no effect is created.
    EXPECT_EQ(cny_CreateArcEffect(0, nullptr), nullptr);
    GameObject* e = cny_CreateArcEffect(0, k);
    ASSERT_NE(e, nullptr);
    const ArcEffectArea* a = cny_ArcEffect(e);
    EXPECT_EQ(a->height, 10240);
    EXPECT_EQ(a->endTime, 8000);
    EXPECT_TRUE(e->flagsA & ofa_CUTSCENE);
    for (i32 ph : a->phases) EXPECT_LT(ph, 10240);
    // 42 * 190 = 7980 is under the end time of 8000; the 43rd frame reaches 8170 and flags the
    // effect as removed.
    Run(e, 42);   // 7980
    EXPECT_FALSE(e->flagsA & ofa_REMOVED);
    Run(e, 1);
    EXPECT_TRUE(e->flagsA & ofa_REMOVED);
}

TEST_F(CanyonCrystalsTest, TheHolderStarCarriesItsCrystalUntilThePickup)
{
    GameObject* crystal = Made("CRYSTAL_BLUE", [](GameObject*) {}, okd_SPRITE);
    GameObject* star = obj_Create(okd_SPRITE);
    // The crystal must exist and be placed first: the star, created with no position here, takes
    // its rest height from it, 4505 above 3000.
    cny_InitHolderStar(star, crystal);
    HolderStarArea* s = cny_HolderStar(star);
    EXPECT_EQ(s->rest[1], 3000 + 4505);
    EXPECT_EQ(s->companion, crystal);
    EXPECT_EQ(star->flagsA, 0x64u);
    EXPECT_EQ(star->typeMask, otm_AMBIENT);
    EXPECT_EQ(star->draw, cny_DrawHolderStar);
    // The star moves first and passes its new height to the crystal; x is left alone.
    Run(star, 1);
    EXPECT_EQ(crystal->pos[1], star->pos[1]);
    EXPECT_EQ(crystal->pos[0], 6144);
    EXPECT_FALSE(star->flagsA & ofa_REMOVED);

    // Taken: the star goes the next frame and leaves the crystal's record alone.
    inv_AddItem("CRYSTAL_BLUE", 1);
    // A marker height: if the star still wrote its own height on the frame it goes, this 0 would
    // be lost.
    crystal->pos[1] = 0;
    Run(star, 1);
    EXPECT_TRUE(star->flagsA & ofa_REMOVED);
    EXPECT_EQ(crystal->pos[1], 0);
}

TEST_F(CanyonCrystalsTest, AStarMovesOnlyALiveCompanion)
{
    GameObject* holder = Made("C_CRSTHOLD", cny_InitCrystalHolder, okd_SPRITE);
    EXPECT_EQ(cny_HolderStar(holder)->companion, nullptr);
    EXPECT_EQ(cny_HolderStar(holder)->rest[1], 3000);
    Run(holder, 1);   // nothing to carry
    EXPECT_EQ(holder->behave, cny_UpdateHolderStar);

    GameObject* crystal = Made("CRYSTAL_BLUE", [](GameObject*) {}, okd_SPRITE);
    GameObject* star = obj_Create(okd_SPRITE);
    cny_InitHolderStar(star, crystal);
    // The star remembers the serial from init. A mismatch means the pointer now leads to a
    // different object, which must not be moved.
    crystal->serial++;   // its record was taken again for another object
    crystal->pos[1] = 0;
    Run(star, 1);
    EXPECT_EQ(crystal->pos[1], 0);
    // The serial is made valid again so that the removed flag alone has to stop the star.
    crystal->serial--;
    crystal->flagsA |= ofa_REMOVED;
    Run(star, 1);
    EXPECT_EQ(crystal->pos[1], 0);
}

TEST_F(CanyonCrystalsTest, TheNpcTableHoldsItsSixRows)
{
    struct Row {
        const char* key;
        const char* model;
        void (*behaviour)(GameObject*);
        const char* anims[10];
        u16 speed;
        u8 flagsA;
    };
    // Animation slots not listed are null, and the loop below checks that the table leaves those
    // same slots empty.
    static const Row kRows[] = {
        { "TALIS", "TALIS", cny_UpdateTalis, { "STAND", "WALK", "STAND" }, 48, 0 },
        { "TALIS_CM", "TALIS_CM", cny_UpdateTalis, { "STAND", "WALK", "STAND", "WINK" }, 48, 0 },
        { "C_OLDONE", "OLDONE_CANYON", cny_UpdateOldOne, { "WALK", "WALK", "WALK", "ATTACK" }, 48, 40 },
        { "C_OLDONE2", "OLDONE_CANYON", nullptr, { "WALK", "WALK", "WALK", "ATTACK" }, 80, 40 },
        { "F_SHACH1", "*L_SHACHD", nullptr,
          { "WALK", "WALK", "WALK", nullptr, "STAND", "STAND", "STAND", nullptr, "STAND" }, 48, 0 },
        { "F_SHACH2", "*L_SHACHD", nullptr,
          { "WALK", "WALK", "WALK", nullptr, "STAND", "STAND", "STAND", nullptr, "STAND" }, 48, 0 },
    };
    const NpcType* t = cny_GetNpcTable();
    for (int i = 0; i < 6; i++) {
        ASSERT_NE(t[i].key, nullptr) << i;
        EXPECT_STREQ(t[i].key, kRows[i].key);
        EXPECT_STREQ(t[i].model, kRows[i].model);
        EXPECT_EQ(t[i].behaviour, kRows[i].behaviour) << i;
        EXPECT_EQ(t[i].walkSpeed, kRows[i].speed) << i;
        EXPECT_EQ(t[i].flagsA, kRows[i].flagsA) << i;
        EXPECT_EQ(t[i].flagsB, 0) << i;
        for (int a = 0; a < 10; a++) {
            if (kRows[i].anims[a])
                EXPECT_STREQ(t[i].animNames[a], kRows[i].anims[a]) << i << " " << a;
            else
                EXPECT_EQ(t[i].animNames[a], nullptr) << i << " " << a;
        }
    }
    // A null key after the sixth row ends the table.
    EXPECT_EQ(t[6].key, nullptr);
    // The composite's part list ends with an empty name.
    EXPECT_EQ(t[4].model[std::strlen(t[4].model) + 1], '\0');
}

TEST_F(CanyonCrystalsTest, TalissRadarRisesToFullAndFallsBackToOff)
{
    GameObject* talis = Made("TALIS1", [](GameObject*) {}, okd_ANIMATED);
    TalisRadar* r = cny_TalisRadar(talis);
    cny_UpdateTalis(talis);
    EXPECT_EQ(r->strength, 0);
    r->phase = RADAR_RISING;
    // 119 * 128 = 15232, one step below full. The 120th call reaches 15360 and the 121st must hold
    // it there.
    for (int f = 0; f < 119; f++) cny_UpdateTalis(talis);
    EXPECT_EQ(r->strength, 119 * 128);
    cny_UpdateTalis(talis);
    cny_UpdateTalis(talis);
    EXPECT_EQ(r->strength, 15360);
    // Full strength gives 15360 / 256 = 60, and the body colour is three times that, 180.
    EXPECT_EQ(talis->colour[0], 60 * 3);
    EXPECT_EQ(talis->flagsA & 0x2002064u, 0x2000064u);
    r->phase = RADAR_FALLING;
    // 120 * 128 = 15360 brings the strength exactly to 0, and the phase switches to off on that
    // same call.
    for (int f = 0; f < 120; f++) cny_UpdateTalis(talis);
    EXPECT_EQ(r->strength, 0);
    EXPECT_EQ(r->phase, RADAR_OFF);
    EXPECT_EQ(talis->colour[0], 0);

    GameObject* marker = obj_Create(okd_MARKER);
    gTalkMarker = marker;
    // The talk marker follows whichever object is the current partner, moved by that object's own
    // update.
    gTalkPartner = talis;
    cny_UpdateTalis(talis);
    EXPECT_EQ(marker->pos[2], talis->pos[2]);
    GameObject* old = Made("ASOLDONETWO", [](GameObject*) {}, okd_ANIMATED);
    gTalkPartner = old;
    cny_UpdateOldOne(old);
    EXPECT_EQ(old->draw, cny_DrawOldOneGlow);
    EXPECT_EQ(marker->pos[1], old->pos[1]);
    // TearDown does not reset these two, so they are cleared here; otherwise a later test could
    // follow pointers to objects that have been reset.
    gTalkMarker = gTalkPartner = nullptr;
}

// The overlay spans the screen between 16 pixels from top and bottom, its corners breathing with the clock.
TEST_F(CanyonCrystalsTest, TheRadarOverlayCoversTheScreenInBucketThirtyTwo)
{
    // Setup order matters: the pool comes before the texture load, and the depth buckets are
    // emptied and the frame started before the update adds its quad.
    lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
    ASSERT_TRUE(tst_LoadAnimTail({ { "RADAR_WAVE", spw_Sprite(1, 0, 0, 64, 32) } }, {}));
    ren_Init();
    dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
    ren_StartFrame();
    gScreenWidth = 640, gScreenHeight = 480;
    // The corner colours depend on the clock, so it is fixed at 0 to make them predictable.
    gFrameCounter = 0;
    GameObject* talis = Made("TALIS1", [](GameObject*) {}, okd_ANIMATED);
    TalisRadar* r = cny_TalisRadar(talis);
    r->phase = RADAR_RISING;
    // One step below full, so the single update brings the strength to 15360 and the base grey to
    // 60. The update adds the overlay itself; no draw call is made.
    r->strength = 15360 - 128;
    cny_UpdateTalis(talis);
    std::vector<std::string> found;
    // Each decoded line starts with its bucket number; the trailing space keeps numbers such as
    // 320 from matching.
    for (const std::string& line : pkd_DecodeBuckets())
        if (line.rfind("32 ", 0) == 0) found.push_back(line);
    ASSERT_EQ(found.size(), 1u);
    const std::string& q = found[0];
    EXPECT_NE(q.find("code=0x3E"), std::string::npos) << q;
    EXPECT_NE(q.find("rgb=60,60,60"), std::string::npos) << q;
    EXPECT_NE(q.find("xy=(0,16)"), std::string::npos) << q;
    EXPECT_NE(q.find("xy=(640,16)"), std::string::npos) << q;
    // The lower edge is 480 - 16 = 464.
    EXPECT_NE(q.find("xy=(0,464)"), std::string::npos) << q;
    EXPECT_NE(q.find("xy=(640,464)"), std::string::npos) << q;
    // At clock 0 the corners stand at 60, 0, 60 and 120, that is the base of 60 shifted by as much
    // as 60 either way.
    EXPECT_NE(q.find("rgb1=0,0,0"), std::string::npos) << q;
    EXPECT_NE(q.find("rgb2=60,60,60"), std::string::npos) << q;
    EXPECT_NE(q.find("rgb3=120,120,120"), std::string::npos) << q;
    EXPECT_NE(q.find("page=1/1"), std::string::npos) << q;
    anm_CleanUp();
}

}   // namespace
