// Crystals and their colours, fountains and their charge, and the success sparkle on models and sprites.
#include "world/crystals.h"

#include <cstring>
#include <vector>

#include "regions/common/region.h"
#include "render/model.h"
#include "shell/gamestate.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "tests/world/worldobj_fixture.h"
#include "world/keptmap.h"
#include "world/objtype.h"
#include "world/pickups.h"

namespace {

// Drives fountains, crystals and the success sparkle through their init, behave, pickup and remove
// hooks, then checks the object fields, globals, particles and sounds they leave behind. The
// helpers build one object each and pass it to its init function, after which a test plays frames
// by calling behave itself. Hero health is checked both in the hero object and in gHeroStats, so a
// touch must update the two together. The kept-map test instead runs the whole object update and
// installs its own map globals, which it puts back at the end.
class CrystalsTest : public WorldObjectTest {
protected:
    void SetUp() override
    {
        WorldObjectTest::SetUp();
        LoadSounds({ "POTION1", "MENU_POSITIVE" }, 0);
    }
    GameObject* Fountain(bool heal)
    {
        GameObject* f = obj_Create(okd_SPRITE);
        f->pos[1] = 777;
        (heal ? obj_InitHealFountain : obj_InitManaFountain)(f);
        return f;
    }
    // One frame of the fountain with the hero touching it.
    static void Touching(GameObject* f)
    {
        // The touch is set by hand because these tests run no collision step; behave reads the
        // flag to learn that the hero is there.
        f->flagsA |= ofa_TOUCHING;
        f->behave(f);
    }
    GameObject* Crystal(const char* name)
    {
        GameObject* c = obj_Create(okd_SPRITE);
        // Name, flags and position must be in place before init: the colour comes from the name,
        // and the bob and ground flags are raised so that a test can see whether init clears them.
        c->name = name;
        c->flagsA |= ofa_BOB | ofa_GROUND;
        c->pos[0] = 1000, c->pos[1] = 2000, c->pos[2] = 3000;
        obj_InitCrystal(c);
        return c;
    }
};

// One point of health costs 512 of charge: going from 170 to 200 takes 30 * 512 = 15360 out of the
// full 51200.
TEST_F(CrystalsTest, HealFountainGivesWhatIsMissingAndRechargesSixteenAFrame)
{
    GameObject* f = Fountain(true);
    EXPECT_EQ(f->hitPoints, 51200);
    EXPECT_EQ(f->pos[1], 777);   // off the terrain grid the height stays

    SetHealth(200, 0);   // full: neither plays nor costs
    Touching(f);
    EXPECT_EQ(f->hitPoints, 51200);
    EXPECT_EQ(Playing("POTION1"), 0);

    SetHealth(170, 0);
    Touching(f);
    EXPECT_EQ(hero->hitPoints, 200);
    EXPECT_EQ(gHeroStats->hitPoints, 200);
    EXPECT_EQ(f->hitPoints, 51200 - 15360);
    EXPECT_EQ(Playing("POTION1"), 1);
    EXPECT_EQ(gParticleCount, 16);

    SetHealth(170, 0);
    int frames = 0;
    // The partly drained fountain gives nothing until it is full again, so counting frames until
    // the health changes measures the recharge: 15360 / 16 = 960. The cap of 5000 only keeps a
    // failing run from looping forever.
    while (hero->hitPoints == 170 && frames < 5000) {
        Touching(f);
        frames++;
        if (hero->hitPoints == 170) {
            EXPECT_EQ(f->radius, 0);   // out of reach while it recharges
        }
    }
    EXPECT_EQ(frames, 15360 / 16);
}

// The hero lacks 250 mana, but a full charge of 51200 holds 51200 / 512 = 100 points, so mana
// rises from 50 to 150 and the charge drops to 0.
TEST_F(CrystalsTest, EmptiedFountainTakes3200FramesAndGivesAtMostOneHundred)
{
    GameObject* f = Fountain(false);
    EXPECT_EQ(f->area.fountain.type, 1);
    gHeroStats->maxMana = 300;
    SetHealth(200, 50);
    Touching(f);
    EXPECT_EQ(gHeroStats->mana, 150);
    EXPECT_EQ(f->hitPoints, 0);
    f->flagsA &= ~ofa_TOUCHING;
    // 3199 frames give 3199 * 16 = 51184, one step short of full. The next frame fills it, and the
    // touch radius and height are checked one frame after that.
    for (int i = 0; i < 3199; i++) f->behave(f);
    EXPECT_EQ(f->hitPoints, 51184);
    f->behave(f);
    EXPECT_EQ(f->hitPoints, 51200);
    f->behave(f);
    EXPECT_EQ(f->radius, 1536);
    EXPECT_EQ(f->height, 4096);
}

// The prefix CRYSTAL_ fills letters one to eight, so the ninth picks the colour. The rows with an
// unknown letter, no ninth letter, an empty name or a null name must all fall back to index 0 with
// a zero tint.
TEST_F(CrystalsTest, ColourComesFromTheNinthLetterOfLongEnoughNames)
{
    struct Case {
        const char* name;
        u8 index;
        u8 tint0;
        // Expected hitPoints right after init, which crystals use as a state: white starts at 1,
        // the others listed here at 2.
        u16 floatState;
    };
    const Case cases[] = {
        { "CRYSTAL_GREEN", 1, 192, 2 }, { "CRYSTAL_YELLOW", 2, 192, 2 },
        { "CRYSTAL_RED", 4, 255, 2 },   { "CRYSTAL_WHITE", 5, 255, 1 },
        { "CRYSTAL_XENON", 0, 0, 2 },   { "CRYSTAL_", 0, 0, 2 },
        { "CRYSTAL", 0, 0, 2 },         { "", 0, 0, 2 },
        { nullptr, 0, 0, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        GameObject* o = Crystal(c.name);
        EXPECT_EQ(o->area.crystal.colourIndex, c.index);
        EXPECT_EQ(o->area.crystal.tint[0], c.tint0);
        EXPECT_EQ(o->hitPoints, c.floatState);
        EXPECT_FALSE(o->flagsA & (ofa_BOB | ofa_GROUND));
        EXPECT_EQ(o->flagsA & ofa_LIGHTMODE, ofa_LIGHTMODE);
        i32 before[3] = { o->pos[0], o->pos[1], o->pos[2] };
        // A quarter turn of the circle, which puts a green crystal 512 away from home on axis 1,
        // so a moving one cannot pass for a still one.
        gWorldClock = 1024;
        o->behave(o);
        bool moved = std::memcmp(before, o->pos, sizeof before) != 0;
        EXPECT_EQ(moved, c.index == 1);   // only the green one circles at once
        o->flagsA |= ofa_REMOVED;
    }
}

// The circle has a radius of 4096 / 8 = 512 and lies in axes 0 and 1. Clock 0 puts the crystal at
// +512 on axis 0, clock 1024 at +512 on axis 1. White only goes from state 1 to 2 and gets its
// radius.
TEST_F(CrystalsTest, GreenCrystalCirclesItsHomeAndWhiteSettlesWithoutMoving)
{
    GameObject* green = Crystal("CRYSTAL_GREEN");
    gWorldClock = 0;
    green->behave(green);
    EXPECT_EQ(green->pos[0], 1000 + 4096 / 8);
    EXPECT_EQ(green->pos[1], 2000);
    gWorldClock = 1024;
    green->behave(green);
    EXPECT_EQ(green->pos[0], 1000);
    EXPECT_EQ(green->pos[1], 2000 + 512);

    GameObject* white = Crystal("CRYSTAL_WHITE");
    white->behave(white);
    EXPECT_EQ(white->hitPoints, 2);
    EXPECT_EQ(white->radius, 2048);
    EXPECT_EQ(white->pos[0], 1000);
}

TEST_F(CrystalsTest, PickupSetsTheTakenFlagAndRemovalTakesTheHolderStarOnlyWhenThere)
{
    GameObject* c = Crystal("CRYSTAL_RED");
    gCrystalTaken = 0;
    obj_OnCrystalPickup(c);
    EXPECT_TRUE(c->flagsA & ofa_REMOVED);
    EXPECT_EQ(gCrystalTaken, 1u);
    gCrystalTaken = 0;   // a region script cleared it
    obj_OnCrystalPickup(Crystal("CRYSTAL_GREEN"));
    EXPECT_EQ(gCrystalTaken, 1u);

    c->onRemove(c);   // no holder star
    GameObject* blue = Crystal("CRYSTAL_BLUE");
    ASSERT_NE(blue->area.crystal.holderStar, nullptr);
    EXPECT_EQ(blue->radius, 3072);
    EXPECT_TRUE(blue->flagsA & ofa_BOB);
    // Kept in a local because onRemove clears the crystal's own pointer to the star.
    GameObject* star = blue->area.crystal.holderStar;
    blue->onRemove(blue);
    EXPECT_TRUE(star->flagsA & ofa_REMOVED);
    EXPECT_EQ(blue->area.crystal.holderStar, nullptr);
    // A second removal finds the star pointer null and has to cope with that.
    blue->onRemove(blue);
}

// A map kept in slot 3 with a potion and a crystal, spawned in the same order on every visit.
TEST_F(CrystalsTest, ACrystalKeepsItsPlaceInTheMapsItemsAndADropTakesNone)
{
    MapEntry entry = {};
    entry.keptSlot = 3;
    // The entry is a local of this test, so the global pointer to it has to be put back before the
    // test returns.
    MapEntry* savedEntry = gCurrentMapEntry;
    int savedRegion = gRegionNumber, savedMap = gMapNumber;
    gCurrentMapEntry = &entry;
    gRegionNumber = 0;   // no region handlers
    gMapNumber = 1;
    trg_ClearKeptMaps();
    GameObject *potion = nullptr, *crystal = nullptr;
    // Resetting the world objects restarts the item count, so creating the potion before the
    // crystal gives them 0 and 1 on each visit. The restore comes last because it acts on objects
    // that already exist.
    auto visit = [&] {
        obj_ResetAll();
        obj_ResetWorldObjects();
        potion = obj_Create(okd_SPRITE);
        potion->typeMask = otm_ITEM;
        obj_InitPickupItem(potion);
        crystal = Crystal("CRYSTAL_GREEN");
        crystal->typeMask = otm_ITEM;
        trg_RestoreKeptMap();
    };
    visit();
    EXPECT_EQ(potion->area.item.itemIndex, 0);
    EXPECT_EQ(crystal->area.crystal.itemIndex, 1);
    obj_UpdateAll();   // a frame of play, then the potion is taken
    obj_Free(potion);
    obj_UpdateAll();
    trg_StoreKeptMap();
    visit();
    EXPECT_EQ(crystal->area.crystal.itemIndex, 1);
    EXPECT_TRUE(potion->flagsA & ofa_REMOVED);
    EXPECT_FALSE(crystal->flagsA & ofa_REMOVED);

    // An untracked drop must leave the counter alone, or items created after it would get other
    // indices than on an earlier visit.
    u16 next = gItemCounter;
    GameObject* drop = obj_SpawnUntracked("CRYSTAL_RED", crystal->pos, nullptr);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->area.crystal.itemIndex, ITEM_UNTRACKED);
    EXPECT_EQ(gItemCounter, next);
    gCurrentMapEntry = savedEntry;
    gRegionNumber = savedRegion;
    gMapNumber = savedMap;
    trg_ClearKeptMaps();
}

TEST_F(CrystalsTest, SparklesLieOnTheModelsFaces)
{
    // One triangle in the x-z plane: (0,0,0), (1000,0,0), (0,0,1000).
    struct {
        RigidModel header;
        MeshTri tri;
    } model{};
    model.header.triCount = 1;
    // The face lists are byte offsets from the header, so the triangle has to follow it directly
    // in the struct. The quad list starts just past it and stays empty, its count being zero.
    model.header.tris = sizeof(RigidModel);
    model.header.quads = sizeof(RigidModel) + sizeof(MeshTri);
    model.tri.verts[1].x = 1000;
    model.tri.verts[2].z = 1000;
    gRigidModels[7] = &model.header;
    GameObject* o = obj_Create(okd_RIGID);
    o->visual.rigid.model = 7;
    o->pos[0] = 50000, o->pos[1] = 600, o->pos[2] = 70000;
    obj_PlaySuccessSparkle(o, 40);
    EXPECT_EQ(Playing("MENU_POSITIVE"), 1);
    ASSERT_EQ(gParticleCount, 40);
    for (int i = 0; i < gParticleCount; i++) {
        const Particle* p = gParticleStack[i];
        i32 x = p->pos[0] - 50000, z = p->pos[2] - 70000;
        EXPECT_GE(x, 0);
        EXPECT_GE(z, 0);
        // In model units the slanted edge is x + z = 1000; the check allows twice that in world
        // units.
        EXPECT_LE(x + z, 2000);
        EXPECT_EQ(p->pos[1], 600);
        EXPECT_LE(p->vy, -10);
        EXPECT_EQ(p->life, 1000);
    }
    model.header.triCount = 0;   // a model without faces: only the sound
    // Empties the particle list, so the count of 0 below speaks for the second call alone.
    prt_Init();
    obj_PlaySuccessSparkle(o, 10);
    EXPECT_EQ(gParticleCount, 0);
    gRigidModels[7] = nullptr;
}

TEST_F(CrystalsTest, SparklesAroundASpriteAndOnlyTheSoundForOtherKinds)
{
    GameObject* s = obj_Create(okd_SPRITE);
    obj_PlaySuccessSparkle(s, 12);
    EXPECT_EQ(gParticleCount, 12);
    GameObject* logic = obj_Create(okd_LOGIC);
    obj_PlaySuccessSparkle(logic, 12);
    EXPECT_EQ(gParticleCount, 12);
    EXPECT_EQ(Playing("MENU_POSITIVE"), 2);
    // No check follows: a null object passes if the call simply returns.
    obj_PlaySuccessSparkle(nullptr, 3);
}

}   // namespace
