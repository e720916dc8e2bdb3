// tests/hero/spells_test.cpp — the fireball, the ice shot with its cubes, and lightning.
#include "hero/spells.h"

#include "render/light.h"
#include "tests/hero/spell_fixture.h"

// --- fireball ---------------------------------------------------------------------------------

TEST_F(SpellTest, FireballSizeAndExplosionGrowWithIntelligence)
{
    const struct {
        int intelligence;
        u16 radius, height;
        // Radius runs from 512 to 1024 over 40 points of intelligence, with height twice the
        // radius. The sprite counts fit 3 plus one for every 5 points: 20 gives 7.
        int sprites;
    } cases[] = { { 0, 512, 1024, 3 }, { 20, 768, 1536, 7 }, { 40, 1024, 2048, 11 } };
    for (const auto& c : cases) {
        // Starts each case with an empty pool and no spells recorded, so Find cannot return an
        // earlier fireball and the cast record can be compared exactly.
        FreshHero(c.intelligence);
        spl_CastFireball(gHero, 0);
        GameObject* f = Find(spl_UpdateFireball);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(gSpellsCast, spc_FIREBALL);
        EXPECT_EQ(f->radius, c.radius) << c.intelligence;
        EXPECT_EQ(f->height, c.height);
        EXPECT_EQ(f->typeMask & 0x1000u, 0x1000u);
        EXPECT_EQ(f->contactMask, (u32)otm_CREATURE);
        EXPECT_EQ(f->life, 300);
        EXPECT_EQ(f->speed, 1024);   // level flight: sin(1024) / 4
        EXPECT_EQ(f->pos[1], gHero->pos[1] + 2816);
        EXPECT_EQ(f->pos[2], gHero->pos[2] - 2048);
        ASSERT_NE(f->light, nullptr);
        // Kept because the explosion detaches the light from the fireball, and the pointer is then
        // the only way to see that it was set fading.
        Light* light = f->light;

        // Counts are taken just before the explosion so that the differences hold only what it
        // adds. Seven sprites, for example, come with 7 + 3 = 10 glows.
        int sprites = CountKind(okd_SPRITE), glows = gGlowCount;
        f->flagsA |= ofa_BLOCKED;
        spl_UpdateFireball(f);
        EXPECT_TRUE(f->flagsA & ofa_REMOVED);
        EXPECT_EQ(f->light, nullptr);   // left to fade on its own
        EXPECT_TRUE(light->flags & lgf_FADING);
        EXPECT_EQ(CountKind(okd_SPRITE) - sprites, c.sprites);
        EXPECT_EQ(gGlowCount - glows, c.sprites + c.sprites / 2);
    }
}

TEST_F(SpellTest, FireballAimsAtTheNearestCreatureAndHitsIt)
{
    GameObject* far = Creature(8000, 0);
    GameObject* near = Creature(4000, 300);
    Creature(4000, 6000);   // outside the aim's half angle
    spl_CastFireball(gHero, 0);
    GameObject* f = Find(spl_UpdateFireball);
    ASSERT_NE(f, nullptr);
    // The nearer creature stands 300 to the side at 4000 ahead, about 4 degrees off the line, so
    // any turn at all shows that it was chosen over the one straight ahead.
    EXPECT_NE(f->yaw, 0);   // turned towards the one beside the line
    // Stops as soon as the fireball is flagged, before another frame can reclaim the record that f
    // points to.
    for (int i = 0; i < 8 && !(f->flagsA & ofa_REMOVED); i++) obj_UpdateAll();
    EXPECT_EQ(near->hitPoints, 100 - kFireDamage);
    EXPECT_EQ(far->hitPoints, 100);
}

// Shorter than the hand is high, and far off: the shot comes down onto it from the hand.
TEST_F(SpellTest, FireballFallsOntoASmallCreatureFarAhead)
{
    // The shot leaves 2816 above the ground and this creature is 512 high, so level flight would
    // pass over it.
    GameObject* rat = Creature(7000, 0, 256, 512);
    spl_CastFireball(gHero, 0);
    GameObject* f = Find(spl_UpdateFireball);
    ASSERT_NE(f, nullptr);
    EXPECT_GT(f->fallSpeed, 0);   // downwards
    for (int i = 0; i < 16 && !(f->flagsA & ofa_REMOVED); i++) obj_UpdateAll();
    EXPECT_EQ(rat->hitPoints, 100 - kFireDamage);
}

TEST_F(SpellTest, ImmuneCreatureIsNotHurtByTheFireball)
{
    // At 3000 it is taller than the height the shot leaves from, so a level fireball meets it and
    // only the immunity flag can spare it.
    GameObject* c = Creature(3000, 0, 512, 3000);
    c->flagsC |= ofc_NOFIREBALL;
    spl_CastFireball(gHero, 0);
    Frames(4);
    EXPECT_EQ(c->hitPoints, 100);
    EXPECT_EQ(Count(spl_UpdateFireball), 0);   // it still explodes
}

// --- ice shot ---------------------------------------------------------------------------------

class IceTest : public SpellTest {
protected:
    GameObject* c[4] = {};
    void SetUp() override
    {
        SpellTest::SetUp();
        // Three in a row across the missile's path, 1500 apart, so no cube touches another; one
        // held already (frozen by an earlier shot).
        c[0] = Creature(2600, -1500, 513, 1025);
        // Odd sizes are used on purpose: halved they become 256 and 512, and doubling those would
        // not give 513 and 1025 back.
        c[1] = Creature(2600, 0, 513, 1025);
        c[2] = Creature(2600, 1500, 513, 1025);
        c[3] = Creature(2600, 700, 400, 800);
        // Held and flagged as a frozen creature would be. Had the shot taken it as well, its size
        // would have dropped to 200 by 400.
        c[3]->holdTimer = 300;
        c[3]->flagsC |= ofc_FROZEN;
    }
    void Shoot(int intelligence)
    {
        SetIntelligence(intelligence);
        spl_CastIce(gHero, 0);
        // Two frames are enough for the missile to reach the row and be replaced by cubes, which
        // is the state the tests start from.
        Frames(2);
    }
};

TEST_F(IceTest, OneShotFreezesEveryUnfrozenCreatureItTouches)
{
    Shoot(10);
    EXPECT_EQ(gSpellsCast, spc_ICE);
    EXPECT_EQ(Count(spl_UpdateIce), 0);
    EXPECT_EQ(Count(spl_UpdateIceCube), 3);
    for (int k = 0; k < 3; k++) {
        EXPECT_TRUE(c[k]->flagsC & ofc_FROZEN) << k;
        EXPECT_EQ(c[k]->radius, 256) << k;
        EXPECT_EQ(c[k]->height, 512) << k;
        // The hold is 72 per intelligence point plus 960, here 1680. The lower bound allows for
        // the time already counted down during the frames run.
        EXPECT_LE(c[k]->holdTimer, 10 * 72 + 960);
        EXPECT_GT(c[k]->holdTimer, 10 * 72 + 960 - 40);
    }
    EXPECT_EQ(c[3]->radius, 400);   // skipped: already frozen
    EXPECT_EQ(c[3]->height, 800);
}

TEST_F(IceTest, TheMissileAimsAtTheNearestCreatureNotFrozen)
{
    // About 2236 units away, closer than the 2600 of the creature straight ahead, but already
    // frozen and so no target.
    GameObject* frozenNearest = Creature(1000, 2000);
    frozenNearest->flagsC |= ofc_FROZEN;
    SetIntelligence(40);
    spl_CastIce(gHero, 0);
    GameObject* m = Find(spl_UpdateIce);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->yaw, 0);   // c[1] stands straight ahead
    EXPECT_EQ(m->scale[0], 40 * 160 / 40 + 128);
    EXPECT_EQ(m->life, 320);
}

// Shorter than the hand is high, and far off: the shot comes down onto it from the hand.
TEST_F(SpellTest, IceShotFallsOntoASmallCreatureFarAhead)
{
    GameObject* rat = Creature(7000, 0, 256, 512);
    spl_CastIce(gHero, 0);
    GameObject* m = Find(spl_UpdateIce);
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->fallSpeed, 0);   // downwards
    // Looks the missile up again every frame instead of using m, whose record may have been
    // reclaimed after the impact.
    for (int i = 0; i < 16 && Find(spl_UpdateIce); i++) obj_UpdateAll();
    EXPECT_TRUE(rat->flagsC & ofc_FROZEN);
}

TEST_F(IceTest, CubeGivesItsCreatureBackItsOwnSizeAndTheIceDamage)
{
    const struct {
        bool struck;
        int damage;
    } cases[] = { { false, kIceDamage }, { true, kIceDamage + kSwordDamage } };
    for (const auto& t : cases) {
        // Rebuilds the whole fixture for each case by hand. The calls stay paired, because the
        // test framework made the first SetUp and will make the last TearDown.
        TearDown();
        SetUp();
        Shoot(0);
        ASSERT_EQ(Count(spl_UpdateIceCube), 3);
        if (t.struck) {
            GameObject* sword = obj_Create(okd_PLAIN);
            sword->typeMask = 0x1000;
            sword->radius = 200;
            sword->height = 1024;
            sword->range = 0;
            sword->attack = rul_FindAttack("W_SWORD");
            for (int k = 0; k < 3; k++) sword->pos[k] = sword->prevPos[k] = c[1]->pos[k];
        } else {
            for (int i = 0; i < gLiveCount; i++)
                if (gCurrentLive[i]->behave == spl_UpdateIceCube) gCurrentLive[i]->life = 1;
        }
        Frames(3);
        EXPECT_EQ(c[1]->radius, 513) << t.struck;   // not 512: halving then doubling would lose the odd unit
        EXPECT_EQ(c[1]->height, 1025);
        EXPECT_EQ(c[1]->hitPoints, 100 - t.damage) << t.struck;
        // Each broken cube gives 8 splinters: one cube when struck, three when they all run out. A
        // struck cube adds the sword's 7 to the ice damage of 5, leaving 88.
        EXPECT_EQ(Count(spl_UpdateSplinter), t.struck ? 8 : 24);
        int cubes = t.struck ? 2 : 0;
        EXPECT_EQ(Count(spl_UpdateIceCube), cubes);
        EXPECT_EQ(c[0]->hitPoints, t.struck ? 100 : 100 - kIceDamage);
    }
}

TEST_F(IceTest, CubeOfARemovedCreatureNeverTouchesTheRecordAgain)
{
    Shoot(0);
    c[1]->flagsA |= ofa_REMOVED;
    Frames(1);                    // reclaimed
    GameObject* next = nullptr;   // whatever takes the freed record next
    // Creates objects until the pool hands out the very record that the cube's creature used. The
    // bound keeps the loop finite if that never happens.
    for (int i = 0; i < OBJECT_POOL_SIZE && next != c[1]; i++) next = obj_Create(okd_PLAIN);
    ASSERT_EQ(next, c[1]);
    // Values a late thaw would visibly disturb: restoring the old size would write 513 here, and
    // the ice damage would take the hit points to 45.
    next->radius = 77;
    next->hitPoints = 50;
    next->typeMask = otm_CREATURE;
    next->pos[0] = next->prevPos[0] = 0;
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i]->behave == spl_UpdateIceCube) gCurrentLive[i]->life = 1;
    Frames(3);
    EXPECT_EQ(next->radius, 77);
    EXPECT_EQ(next->hitPoints, 50);
    EXPECT_EQ(next->holdTimer, 0);
    EXPECT_EQ(next->pos[0], 0);
    EXPECT_EQ(c[0]->radius, 513);   // the others still thaw
}

TEST_F(IceTest, CubeGrowsToFourTimesItsCreatureAndTrembleNearItsEnd)
{
    Shoot(0);
    GameObject* cube = nullptr;
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        // The callback is tested first because the area is raw bytes, which may be read as an ice
        // cube's only for an object that is one.
        if (o->behave == spl_UpdateIceCube && AreaOf<IceCubeArea>(o)->creature.object == c[1]) cube = o;
    }
    ASSERT_NE(cube, nullptr);
    Frames(5);
    // Four times the creature's own radius of 513, which is 2052, not of the halved 256 it has
    // while frozen.
    EXPECT_EQ(cube->scale[0], 4 * 513);
    // Well above the 800 at which trembling begins, so the cube must sit exactly on its creature.
    cube->life = 1000;
    spl_UpdateIceCube(cube);
    EXPECT_EQ(cube->pos[0], c[1]->pos[0]);
    cube->life = 100;
    bool moved = false;
    for (int i = 0; i < 5; i++) {
        spl_UpdateIceCube(cube);
        // A single random offset can happen to be zero, so movement in any of the five updates
        // counts. With 100 life left each offset must stay within 350.
        moved |= cube->pos[0] != c[1]->pos[0] || cube->pos[2] != c[1]->pos[2];
        EXPECT_LE(std::abs(cube->pos[0] - c[1]->pos[0]), (800 - 100) / 2);
    }
    EXPECT_TRUE(moved);
}

TEST_F(SpellTest, SplinterLeavesOnePoolAndShrinksAway)
{
    GameObject* s = obj_Create(okd_RIGID);
    s->behave = spl_UpdateSplinter;
    s->pos[1] = s->ground = kGround;
    s->water = NO_WATER;
    s->speed = 100;
    s->scale[0] = 64;
    s->life = 600;
    spl_UpdateSplinter(s);
    EXPECT_EQ(s->speed, 100 - 32);
    EXPECT_EQ(gDecalCount, 0);
    // At 600 no decal was left, at 500 one is. The second update at this stage must not add
    // another.
    s->life = 500;
    spl_UpdateSplinter(s);
    spl_UpdateSplinter(s);
    EXPECT_EQ(gDecalCount, 1);
    for (int i = 0; i < 10; i++) spl_UpdateSplinter(s);
    EXPECT_TRUE(s->flagsA & ofa_REMOVED);
}

// --- lightning --------------------------------------------------------------------------------

TEST_F(SpellTest, LightningWithNoCreatureInFrontStrikesAheadAndHurtsNothing)
{
    // A negative distance puts the creature behind the hero, who faces -z, where the bolt must
    // neither hurt nor hold it.
    GameObject* behind = Creature(-4000);
    spl_CastLightning(gHero, 0);
    GameObject* b = Find(spl_UpdateBolt);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(gSpellsCast, spc_LIGHTNING);
    // With no target the bolt ends 1638 + 10240 = 11878 units straight ahead.
    EXPECT_EQ(b->pos[2], gHero->pos[2] - 1638 - 10240);
    EXPECT_EQ(b->pos[1], gHero->pos[1] + 2816);
    EXPECT_EQ(b->life, 256);
    EXPECT_EQ(behind->hitPoints, 100);
    EXPECT_EQ(behind->holdTimer, 0);
}

TEST_F(SpellTest, LightningStunsAndHurtsTheTargetUnlessAWallStandsBetween)
{
    const struct {
        bool wall;
        u32 typeMask, flagsC;
        int hp;
        // Damage and stun are decided separately: one flag stops only the hold, another only the
        // damage, while a wall in between stops both.
        u16 hold;
    } cases[] = {
        { false, otm_CREATURE, 0, 100 - kBoltDamage, 512 },
        { false, otm_CREATURE | otm_KNOCKALL, 0, 100 - kBoltDamage, 0 },   // never stunned
        { false, otm_CREATURE, ofc_NOLIGHTNING, 100, 512 },                // never hurt
        { true, otm_CREATURE, 0, 100, 0 },
    };
    for (const auto& t : cases) {
        obj_ResetAll();
        hero_Create();
        gHero->yaw = 0;
        gHero->pos[0] = gHero->pos[2] = kCentre;
        gHero->pos[1] = kGround;
        // The two cell words differ only in the middle field, 20 with the wall and 2 without. The
        // map outlives the pool reset, so each case has to write its own.
        CellWord(8, 6) = t.wall ? (1u << 22 | 20u << 4 | 2u) : (1u << 22 | 2u << 4 | 2u);
        GameObject* c = Creature(6000);
        c->typeMask = t.typeMask;
        c->flagsC = t.flagsC;
        spl_CastLightning(gHero, 0);
        // Checked without running a frame, because the strike takes effect within the cast itself.
        EXPECT_EQ(c->hitPoints, t.hp) << t.wall << t.typeMask << t.flagsC;
        EXPECT_EQ(c->holdTimer, t.hold);
        GameObject* b = Find(spl_UpdateBolt);
        ASSERT_NE(b, nullptr);
        if (t.wall)
            EXPECT_GT(b->pos[2], c->pos[2] + 2048);   // the bolt ends at the wall
        else
            EXPECT_EQ(b->pos[2], c->pos[2]);
    }
    // The last case leaves the wall standing, so the open cell is put back.
    CellWord(8, 6) = 1u << 22 | 2u << 4 | 2u;
}

TEST_F(SpellTest, BoltLightFadesWithItsLife)
{
    SetIntelligence(40);
    spl_CastLightning(gHero, 0);
    GameObject* b = Find(spl_UpdateBolt);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->light, nullptr);
    b->life = 100;
    spl_UpdateBolt(b);
    // 16 for each unit of life left: 100 gives 1600.
    EXPECT_EQ(b->light->intensity, 1600);
    EXPECT_TRUE(b->flagsB & ofb_VISIBLE);
}

TEST_F(SpellTest, SpellInitClearsTheCastRecord)
{
    spl_CastFireball(gHero, 0);
    spl_CastIce(gHero, 0);
    spl_CastLightning(gHero, 0);
    // Each cast adds its own bit to the record and keeps those already there.
    EXPECT_EQ(gSpellsCast, spc_FIREBALL | spc_ICE | spc_LIGHTNING);
    spl_Init();
    EXPECT_EQ(gSpellsCast, 0u);
}

TEST_F(SpellTest, NothingIsCastWhenThePoolIsFull)
{
    // Creation returns null once the pool is full, which ends the loop. A cast that gets no object
    // must then leave the record empty as well.
    while (obj_Create(okd_PLAIN)) {}
    spl_CastFireball(gHero, 0);
    spl_CastIce(gHero, 0);
    EXPECT_EQ(gSpellsCast, 0u);
}
