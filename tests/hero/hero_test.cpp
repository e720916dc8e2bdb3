// The hero object: state rows, creation of the three parts, protections, the camera and the
// per-state sync of the parts.
#include "tests/hero/hero_fixture.h"

namespace {

// Checks the hero as three linked objects, legs, body and head, driven by one table of states.
// hero_Create builds the parts and looks up the animation names of the state rows in the loaded
// sets, so the sets, region and cheat must be ready before it runs. hero_SyncParts then takes the
// state of the legs, picks the row and gives each part its animation, speed and walking bit. The
// expected values stand in two tables, one for the rows themselves and one for the result of the
// sync. The remaining tests cover the protections, the insect form and the camera.
struct RowCase {
    int state;
    u32 flags, base, duration;
    const char *legs, *body, *head;
};
// The names are those the rows ask for, not those the sets contain: "PAIN" is expected for the
// body although that set lacks it, and only the id shows that it is missing.
const RowCase kRows[] = {
    { hst_STAND, 0x03, 0, 0x8000, "STAND", "STAND", "WALK" },
    { hst_WALK, 0x03, 1, 0x8000, "WALK", "WALK", "WALK" },
    { hst_ATTACK, 0, 0, 96, "ATTACK", "ATTACK", "ANGRY" },
    { hst_MISSILE, 0, 0, 128, "MISSILE", "MISSILE", "ANGRY" },
    { hst_MAGIC, 0, 0, 128, "MAGIC", "MAGIC", "ANGRY" },
    { hst_JUMPATTACK, 0x04, 7, 96, "JUMP", "ATTACK", "ANGRY" },
    { hst_FALLATTACK, 0x04, 8, 96, "FALL", "ATTACK", "ANGRY" },
    { hst_JUMP, 0x02, 8, 0x8000, "JUMP", "JUMP", "WALK" },
    { hst_FALL, 0x02, 8, 0x8000, "FALL", "FALL", "WALK" },
    { hst_PUSH, 0, 9, 0x8000, "PUSH", "PUSH", "ANGRY" },
    { hst_PULL, 0, 0, 0x8000, "PULL", "PULL", "ANGRY" },
    { hst_THROW, 0, 0, 192, "STAND", "THROW", "WALK" },
    { hst_HOLD, 0, 0, 0x8000, "STAND", "THROW", "WALK" },
    { hst_PAIN, 0, 0, 128, "PAIN", "PAIN", "ANGRY" },
    { hst_DIE, 0, 14, 0x8000, "DIE", "DIE", "DIE" },
    { hst_CHARGE, 0x13, 15, 0x8000, "STAND", "ATTACK", "WALK" },
    { hst_CHARGEWALK, 0x13, 16, 0x8000, "WALK", "ATTACK", "WALK" },
    { hst_SWING, 0, 0, 128, "ATTACK", "ATTACK", "ANGRY" },
};

TEST_F(HeroTest, StateRowsResolveTheirAnimationsAndAMissingOneStaysAbsent)
{
    hero_Create();
    for (const RowCase& c : kRows) {
        // Rows are found by the state number, so the order of the expected table does not matter.
        const HeroStateEntry& row = gHeroStates[c.state];
        SCOPED_TRACE(c.state);
        EXPECT_EQ(row.flags, c.flags);
        EXPECT_EQ(row.base, c.base);
        EXPECT_EQ(row.duration, c.duration);
        EXPECT_STREQ(row.legsAnim, c.legs);
        EXPECT_STREQ(row.bodyAnim, c.body);
        EXPECT_STREQ(row.headAnim, c.head);
        EXPECT_EQ(row.legsId, Anim("LEGS", c.legs));
        EXPECT_EQ(row.headId, Anim("HEAD", c.head));
        int body = Anim("BODY", c.body);
        // The lookup reports a missing animation as a negative number, but the row stores a u16,
        // so the absent one has its own marker value.
        EXPECT_EQ(row.bodyId, body < 0 ? HERO_NO_ANIM : u16(body));
    }
    // Names the missing case outright, as the loop above would also pass if the fixture's body set
    // had "PAIN" after all.
    EXPECT_EQ(gHeroStates[hst_PAIN].bodyId, HERO_NO_ANIM);
    EXPECT_EQ(gHeroAttackAnims[1], Anim("BODY", "ATTACKE"));
    // The third variant is "ATTACKC", which the body set lacks.
    EXPECT_EQ(gHeroAttackAnims[2], HERO_NO_ANIM);
}

TEST_F(HeroTest, CreateBuildsLegsBodyAndHead)
{
    // Set before the creation, which copies the saved hit points into the new object.
    gGameState->heroStats.hitPoints = 7;
    hero_Create();
    GameObject* legs = gHero;
    ASSERT_NE(legs, nullptr);
    ASSERT_NE(gHeroBody, nullptr);
    ASSERT_NE(gHeroHead, nullptr);
    EXPECT_EQ(legs->kind, okd_SPRITE);
    EXPECT_EQ(legs->range, 0);
    EXPECT_EQ(legs->yaw, 2048);
    EXPECT_EQ(legs->state, hst_STAND);
    EXPECT_EQ(legs->flagsA & 0x7001, 0x7001u);
    EXPECT_EQ(legs->flagsB & 0x84018, 0x84018u);
    EXPECT_TRUE(legs->typeMask & otm_HERO);
    EXPECT_EQ(legs->gravity, 1024);
    EXPECT_EQ(legs->contactMask, 0x2E006u);
    EXPECT_EQ(legs->radius, 1024);
    EXPECT_EQ(legs->height, 3072);
    EXPECT_EQ(legs->hitPoints, 7);
    EXPECT_EQ(legs->behave, hero_Behave);
    EXPECT_EQ(legs->visual.sprite.anim.set, anm_FindSet("LEGS"));
    EXPECT_EQ(legs->visual.sprite.anim.anim, Anim("LEGS", "STAND"));
    ASSERT_NE(legs->light, nullptr);
    EXPECT_TRUE(legs->flagsA & ofa_LIGHT);
    // The light is attached and switched on from the start but has no intensity, so it adds
    // nothing until that is raised.
    EXPECT_EQ(legs->light->intensity, 0);
    EXPECT_EQ(legs->light->outerRange, 6400);
    EXPECT_EQ(gHeroBody->parent, legs);
    // The head hangs on the body and the body on the legs, so the parts form a chain and not two
    // children of the legs.
    EXPECT_EQ(gHeroHead->parent, gHeroBody);
    for (GameObject* part : { gHeroBody, gHeroHead }) {
        // These bits include the 0x7001 that the legs have set, so what they stand for is left to
        // the legs alone.
        EXPECT_EQ(part->flagsA & 0x7401, 0u);
        EXPECT_EQ(part->flagsB & 0x9000, 0x9000u);
        EXPECT_EQ(part->range, 0);
    }
    EXPECT_EQ(gHeroBody->visual.sprite.anim.set, anm_FindSet("BODY"));
    EXPECT_TRUE(gHeroHead->flagsA & 0x40);
    EXPECT_EQ(gHeroHead->colour[0], 128);
    EXPECT_EQ(gHeroHead->colour[2], 128);
    EXPECT_EQ(gCapeLift, 700);
    EXPECT_EQ(gHeroControl.attackHold, 1);
    EXPECT_EQ(gHeroDustSprite, anm_FindSprite("PARTICLE_BLOB"));
}

TEST_F(HeroTest, ProtectionsTakeTheShareBytesOfTheirAttacks)
{
    hero_Create();
    for (int i = 0; i < PROTECTION_ITEMS; i++) {
        AttackRule* rule = rul_FindAttack(gProtectionTable[i].attackName);
        SCOPED_TRACE(gProtectionTable[i].attackName);
        // Item 5 is the one whose rule the fixture leaves out, so there are no shares to compare
        // and the pointer has to be null.
        if (i == 5)
            EXPECT_EQ(gProtectionTable[i].resistance, nullptr);
        else
            EXPECT_EQ(gProtectionTable[i].resistance, rule->shares);
    }
}

TEST_F(HeroTest, FreeWalkingCheatCreatesTheHeroWithoutTerrainCollision)
{
    // Has to come before hero_Create, which decides on the terrain flag while it builds the legs.
    gCheatMode = 2;
    hero_Create();
    EXPECT_FALSE(gHero->flagsA & ofa_TERRAIN);
}

TEST_F(HeroTest, InsectFormOnlyOnMapTenOfTheForest)
{
    gRegionNumber = 4;
    gMapNumber = 10;
    hero_Create();
    EXPECT_EQ(gHeroInsectForm, 1u);
    EXPECT_EQ(gHero->visual.sprite.anim.set, anm_FindSet("ODRICKBUG"));
    // As an insect the hero has one look for all states: each row gets the same legs and body
    // animation, whatever names it holds.
    for (const HeroStateEntry& row : gHeroStates) {
        EXPECT_EQ(row.legsId, Anim("ODRICKBUG", "WALK"));
        EXPECT_EQ(row.bodyId, Anim("BODY", "STAND"));
    }
    // Resetting the camera also hides the HUD and locks the controls with reason 0x40 while the
    // insect form is on.
    hero_ResetCamera(0);
    EXPECT_EQ(gHudVisible, 0u);
    EXPECT_EQ(gControlLockReasons & 0x40, 0x40u);

    // Removes the first hero before the second is created. The region stays 4, so the map number
    // alone has to end the insect form.
    obj_ResetAll();
    gMapNumber = 9;
    hero_Create();
    EXPECT_EQ(gHeroInsectForm, 0u);
    // The rows were overwritten for the insect, so this shows that a new creation looks their
    // names up again.
    EXPECT_EQ(gHeroStates[hst_JUMP].legsId, Anim("LEGS", "JUMP"));
    hero_ResetCamera(0);
    // The same call that set the lock also releases it once the hero has his usual form.
    EXPECT_EQ(gControlLockReasons, 0u);
}

TEST_F(HeroTest, CameraDistanceDependsOnTheScreenWidth)
{
    hero_Create();
    // Both a wider and a narrower screen get 256, so 640 is a case of its own and not a lower
    // limit.
    for (auto [width, distance] : { std::pair{ 640, 416 }, { 800, 256 }, { 320, 256 } }) {
        gScreenWidth = width;
        // Starts both turns away from zero, so the zeros below show that the reset cleared them.
        gMouseTurn = 30;
        gHeroCameraTurn = 50;
        hero_ResetCamera(1000);
        EXPECT_EQ(gHeroControl.cameraDistance, distance);
        EXPECT_EQ(gHeroCameraHeading, 1000);
        EXPECT_EQ(gHeroCameraTurn, 0);
        EXPECT_EQ(gMouseTurn, 0);
    }
}

TEST_F(HeroTest, SnapCameraPutsTheSpringOnTheHeroInUnitsOf256ths)
{
    hero_Create();
    // Three different values, one of them negative, catch a swapped axis or a lost sign; 5000
    // becomes 5000 * 256 = 1280000.
    gHero->pos[0] = 5000, gHero->pos[1] = 700, gHero->pos[2] = -300;
    hero_SnapCamera();
    const CamFollower& f = gHeroControl.cameraSpring;
    EXPECT_EQ(f.position[0], 5000 * 256);
    EXPECT_EQ(f.position[1], 700 * 256);
    EXPECT_EQ(f.position[2], -300 * 256);
    // The spring starts at rest, otherwise the camera would drift off the hero right after the
    // snap.
    EXPECT_EQ(f.velocity[0], 0);
    EXPECT_EQ(f.divisor[0], 5);
    EXPECT_EQ(f.divisor[1], 10);
    EXPECT_EQ(f.samplePeriod, 1);
}

struct SyncCase {
    int state;
    int riding, variant;
    // Whether each part has its ofa_WALKING bit after the sync; charging clears it for the body
    // alone.
    bool legsWalk, bodyWalk, headWalk;
    const char *legs, *body;   // body null: none of the set
    int bodySpeed;
};
// Riding shows the standing animations even while walking. Variant 1 takes "ATTACKE" for the body,
// and variant 2 asks for the missing "ATTACKC" and gets none.
const SyncCase kSync[] = {
    { hst_STAND, 0, 0, true, true, true, "STAND", "STAND", 16 },
    { hst_WALK, 0, 0, true, true, true, "WALK", "WALK", 16 },
    { hst_WALK, 1, 0, true, true, true, "STAND", "STAND", 16 },
    { hst_ATTACK, 0, 1, true, true, true, "ATTACK", "ATTACKE", 32 },
    { hst_SWING, 0, 0, true, true, true, "ATTACK", "ATTACK", 32 },
    { hst_SWING, 0, 2, true, true, true, "ATTACK", nullptr, 32 },
    { hst_HOLD, 0, 0, true, true, true, "STAND", "THROW", 90 },
    { hst_PAIN, 0, 0, true, true, true, "PAIN", nullptr, 16 },
    { hst_CHARGE, 0, 2, true, false, true, "STAND", nullptr, 32 },
    { hst_CHARGEWALK, 0, 0, true, false, true, "WALK", "ATTACK", 32 },
    { 40, 0, 0, true, true, true, "STAND", "STAND", 16 },   // outside the table: standing
};

TEST_F(HeroTest, SyncPartsSetsEachPartsAnimationAndHoldBits)
{
    hero_Create();
    // The rows run one after another on the same hero, so each sync also has to undo what the one
    // before left, such as the body without an animation before the hold row.
    for (const SyncCase& c : kSync) {
        SCOPED_TRACE(c.state);
        gHero->state = u8(c.state);
        gHeroControl.riding = c.riding;
        gHeroControl.attackVariant = c.variant;
        hero_SyncParts();
        EXPECT_EQ((gHero->flagsA & ofa_WALKING) != 0, c.legsWalk);
        EXPECT_EQ((gHeroBody->flagsA & ofa_WALKING) != 0, c.bodyWalk);
        EXPECT_EQ((gHeroHead->flagsA & ofa_WALKING) != 0, c.headWalk);
        EXPECT_EQ(gHero->visual.sprite.anim.anim, Anim("LEGS", c.legs));
        // A missing body animation reaches the sprite as -1, not as the marker value kept in the
        // state table.
        EXPECT_EQ(gHeroBody->visual.sprite.anim.anim, c.body ? Anim("BODY", c.body) : -1);
        EXPECT_EQ(gHeroBody->visual.sprite.anim.speed, c.bodySpeed);
    }
}

TEST_F(HeroTest, SyncPartsRestartsTheTimerOnlyWhenTheStateChanges)
{
    hero_Create();
    // Sets lastState to -1, which matches no state, so the next sync counts as a change and loads
    // the timer.
    hero_ResetActionState();
    EXPECT_EQ(gHeroControl.lastState, -1);
    gHero->state = hst_ATTACK;
    hero_SyncParts();
    EXPECT_EQ(gHeroControl.stateTimer, 96);
    // 20 differs from the 96 of the attack row, so a timer loaded again by mistake would show.
    gHeroControl.stateTimer = 20;
    hero_SyncParts();
    EXPECT_EQ(gHeroControl.stateTimer, 20);
    gHero->state = hst_STAND;
    hero_SyncParts();
    EXPECT_EQ(gHeroControl.stateTimer, 0x8000);
    EXPECT_EQ(gHeroControl.lastState, hst_STAND);
}

TEST_F(HeroTest, PoisonTintsTheHeadGreenUnlessItIsSemiTransparent)
{
    hero_Create();
    // 4096 is the full tint: red and blue drop from 128 to 96, a quarter less, and green stays.
    gGameState->heroStats.poisonTint = 4096;
    hero_SyncParts();
    EXPECT_EQ(gHeroHead->colour[0], 96);
    EXPECT_EQ(gHeroHead->colour[1], 128);
    EXPECT_EQ(gHeroHead->colour[2], 96);
    // Undoes the first tint by hand, since the second sync is expected to leave the colour alone
    // and would otherwise keep 96.
    gHeroHead->colour[0] = gHeroHead->colour[2] = 128;
    gHeroHead->flagsA |= ofa_SEMI;
    hero_SyncParts();
    EXPECT_EQ(gHeroHead->colour[0], 128);
}

TEST_F(HeroTest, TheTorchBitNeverPicksAProtectionRow)
{
    // The torch bit shares one word with the row number, so it has to be masked off before the
    // word can serve as an index.
    gHeroGear.protection = HERO_TORCH_CARRIED | 6;
    EXPECT_EQ(hero_Protection(), 6);
    // With only the torch bit set the row number is 0, the same as with no protection chosen.
    gHeroGear.protection = HERO_TORCH_CARRIED;
    EXPECT_EQ(hero_Protection(), 0);
}

}   // namespace
