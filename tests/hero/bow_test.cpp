// The bow: aim, arrows that stick, drop and vanish, the ring on a hit, the fire arrow's sparks and
// wall light; the traps' fireballs and darts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/maths.h"
#include "hero/bow.h"
#include "hero/melee.h"
#include "render/light.h"
#include "render/particle.h"
#include "shell/rules.h"
#include "tests/hero/combat_fixture.h"

namespace {

// Fires the hero's arrows and the traps' fireballs and darts, then checks the objects, glows and
// lights they leave behind. SetUp adds the attack rules these weapons use to the combat fixture's
// world before the two weapon init calls run, and turns the hero to heading 1024, which points
// along +x. A test usually makes one projectile, sets its blocked flag or its contacts by hand and
// calls its behaviour directly, so the outcome does not depend on movement. Two tests run the
// whole object update instead, to see a stuck arrow and a dart through to the end.
class BowTest : public CombatTest {
protected:
    void SetUp() override
    {
        // Must come first: it creates the hero that the lines below turn and read.
        CombatTest::SetUp();
        for (const char* name : { "W_ARROW_BROAD", "W_ARROW_FIRE", "W_ARROW_WATER", "W_FIRETRAP", "W_DARTTRAP" })
            gAttackRules[gAttackRuleCount++] = rulw_Attack(name, 0x20004, 0x20004, 2);   // always 4
        wpn_Init();
        wpn_InitTraps();
        glw_Init();
        gHeroGear.weapon = 6;
        gHero->yaw = 1024;
        for (int k = 0; k < 3; k++) gCameraFocus[k] = gHero->pos[k];
    }

    // Returns the newest live object, or null when the live count did not grow. This relies on a
    // new object being appended at the end of gCurrentLive, so create any creature before the call
    // or hold its own pointer.
    static GameObject* Shoot(u8 weapon = 6)
    {
        gHeroGear.weapon = weapon;
        int live = gLiveCount;
        wpn_ShootArrow(gHero, 0);
        return gLiveCount > live ? gCurrentLive[gLiveCount - 1] : nullptr;
    }
};

TEST_F(BowTest, WithNoCreatureInTheHalfAngleTheArrowFliesAlongTheHeading)
{
    // Angles run 4096 to a turn. This creature stands at 1324, 300 off the heading, so the arrow
    // must keep 1024 exactly.
    Creature(1024 + 300, 6000);   // outside the 256 window
    GameObject* a = Shoot();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->yaw, 1024);
    EXPECT_EQ(a->speed, 1024);   // level: sin(1024) / 4
    EXPECT_EQ(a->fallSpeed, 0);
    EXPECT_EQ(a->creatureId, 6);
    EXPECT_EQ(a->life, 320);
    // Heading 1024 is +x, so the whole forward offset of 2048 shows up in pos[0].
    EXPECT_EQ(a->pos[0], gHero->pos[0] + 2048);
    EXPECT_EQ(a->pos[1], gHero->pos[1] + 2252);
    EXPECT_STREQ(a->name, "BOW_BROAD");
    EXPECT_EQ(a->draw, nullptr);   // only fire and water arrows glow
}

TEST_F(BowTest, ACreatureInTheHalfAngleGivesHeadingAndPitch)
{
    Creature(1024 + 200, 6000);
    GameObject* a = Shoot(7);
    ASSERT_NE(a, nullptr);
    // The creature's position is rounded to whole units when it is placed, so the heading worked
    // back from it may differ slightly from 1224.
    EXPECT_NEAR(a->yaw, 1024 + 200, 2);
    EXPECT_EQ(a->draw, wpn_DrawArrowGlow);
    EXPECT_EQ(a->attack, gArrowAttacks[1]);
}

TEST_F(BowTest, OnlyTheBowSelectionsShoot)
{
    // 5 and 9 lie just outside the shooting selections 6, 7 and 8, so both ends of the range are
    // covered.
    for (u8 weapon : { 0, 1, 5, 9 }) EXPECT_EQ(Shoot(weapon), nullptr) << int(weapon);
}

TEST_F(BowTest, AnArrowInAWallSticksDropsTiltsAndVanishes)
{
    GameObject* a = Shoot();
    ASSERT_NE(a, nullptr);
    // Angles are stored unsigned: -1024 is kept as 64512, which is why the checks below cast back
    // to i16.
    a->pitch = (u16)-1024;
    // Setting the flag by hand stands in for a collision, so the test needs no wall.
    a->flagsA |= ofa_BLOCKED;
    wpn_UpdateArrow(a);
    EXPECT_NE(a->flagsA & ARROW_STUCK, 0u);
    EXPECT_NE(a->flagsA & ofa_GRAVITY, 0u);
    EXPECT_EQ(a->flagsA & (ofa_CONTACTS | ofa_TERRAIN), 0u);
    EXPECT_EQ(a->speed, 0);
    EXPECT_EQ(a->spin, 0);
    EXPECT_EQ(a->life, 1024);
    EXPECT_EQ(a->gravity, 1024);

    // Falling it tilts towards 0 by 128 a frame; a creature it touches now is not hit.
    GameObject* c = Creature(1024, 2048);
    // Only the arrow's behaviour runs here, not its movement, so the fall speed has to be given by
    // hand; while it is not 0 the arrow counts as falling.
    a->fallSpeed = 300;
    Touch(a, { c });
    wpn_UpdateArrow(a);
    EXPECT_EQ((i16)a->pitch, -1024 + 128);
    EXPECT_EQ(c->hitPoints, 100);
    EXPECT_EQ(a->kind, okd_RIGID);
    // One call has already brought the pitch to -896. Seven more steps of 128 reach 0, and the
    // last three show that it stops there instead of tilting on.
    for (int i = 0; i < 10; i++) wpn_UpdateArrow(a);
    EXPECT_EQ((i16)a->pitch, 0);
    EXPECT_EQ(a->flagsA & ofa_REMOVED, 0u);
    a->fallSpeed = 0;   // it lies still
    wpn_UpdateArrow(a);
    EXPECT_NE(a->flagsA & ofa_REMOVED, 0u);
}

TEST_F(BowTest, TheStuckArrowFallsToTheGroundInTheWorld)
{
    GameObject* a = Shoot();
    ASSERT_NE(a, nullptr);
    a->flagsA |= ofa_BLOCKED;
    wpn_UpdateArrow(a);
    bool removed = false;
    // The limit of 60 frames keeps a failing test from looping for ever. The arrow is looked up by
    // pointer alone and not read, since it may already be gone from the list.
    for (int frame = 0; frame < 60 && !removed; frame++) {
        obj_UpdateAll();
        removed = true;
        for (int i = 0; i < gLiveCount; i++)
            if (gCurrentLive[i] == a) removed = false;
    }
    EXPECT_TRUE(removed);
}

TEST_F(BowTest, AnArrowHittingACreatureBecomesARing)
{
    GameObject* c = Creature(1024, 2048);
    GameObject* a = Shoot();
    ASSERT_NE(a, nullptr);
    Touch(a, { c });
    wpn_UpdateArrow(a);
    // The arrow rule always rolls 4, so 100 hit points become 96.
    EXPECT_EQ(c->hitPoints, 96);
    EXPECT_LT(c->speed, 0);
    EXPECT_EQ(a->kind, okd_EFFECT);
    EXPECT_EQ(a->life, 96);
    EXPECT_EQ(a->speed, 0);
    EXPECT_EQ(a->scale[0], 0);
    EXPECT_EQ(a->behave, wpn_UpdateArrowRing);
    EXPECT_EQ(a->draw, wpn_DrawArrowRing);
    EXPECT_LE((i16)a->pitch, 255);
    EXPECT_GE((i16)a->pitch, -256);
    wpn_UpdateArrowRing(a);
    // The ring starts at scale 0, and its first update takes it to 384.
    EXPECT_EQ(a->scale[0], 96 * 4);
}

// The glow and light numbers are increases caused by the impact, not totals.
struct SparkCase {
    const char* name;
    u8 weapon;
    bool wall;
    int glows;
    int lights;
};
class Sparks : public BowTest, public testing::WithParamInterface<SparkCase> {};

TEST_P(Sparks, FireAndWaterBurstIntoSparksAndOnlyFireOnAWallLights)
{
    const SparkCase& p = GetParam();
    GameObject* a = Shoot(p.weapon);
    ASSERT_NE(a, nullptr);
    if (p.wall)
        a->flagsA |= ofa_BLOCKED;
    else
        Touch(a, { Creature(1024, 2048) });
    // Counted after the shot, so that only what the impact adds is measured.
    int glows = gGlowCount, lights = gLightCount;
    wpn_UpdateArrow(a);
    EXPECT_EQ(gGlowCount - glows, p.glows);
    EXPECT_EQ(gLightCount - lights, p.lights);
    if (p.lights) {
        Light* l = gLightStack[gLightCount - 1];
        EXPECT_NE(l->flags & lgf_FADING, 0);
        EXPECT_EQ(l->type, 3);
        EXPECT_EQ(l->edgeColour[2], 48);
    }
    // The broad arrow never had the glow routine, so the check would prove nothing for it.
    if (p.weapon != 6) {
        EXPECT_NE(a->draw, wpn_DrawArrowGlow);
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, Sparks,
                         testing::Values(SparkCase{ "fireWall", 7, true, 4, 1 },
                                         SparkCase{ "fireCreature", 7, false, 4, 0 },
                                         SparkCase{ "waterWall", 8, true, 4, 0 },
                                         SparkCase{ "broadWall", 6, true, 0, 0 }),
                         [](const auto& i) { return std::string(i.param.name); });

// --- traps ------------------------------------------------------------------------------------------

struct LifeCase {
    const char* name;
    int speed;
    // The range works out at 460800 units: 460800 / 1024 is 450, and 460800 / 4096 is 112.5, cut
    // to 112. Speed 10 would give 46080, so the life is held at 32767, the most an i16 takes.
    int life;   // -1: nothing is made
};
class Projectiles : public BowTest, public testing::WithParamInterface<LifeCase> {};

TEST_P(Projectiles, ALifeOfTheirRangeOverTheSpeed)
{
    const i32 pos[3] = { kCentre, kGround + 1024, kCentre };
    // The angles are yaw, then pitch; a pitch of -1024 is level flight.
    const u16 level[3] = { 0, (u16)-1024, 0 };
    GameObject* f = wpn_ShootFireball(pos, level, GetParam().speed);
    GameObject* d = wpn_ShootDart(pos, level, GetParam().speed);
    if (GetParam().life < 0) {
        EXPECT_EQ(f, nullptr);
        EXPECT_EQ(d, nullptr);
        return;
    }
    ASSERT_NE(f, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(f->life, GetParam().life);
    EXPECT_EQ(d->life, GetParam().life);
    EXPECT_EQ(f->kind, okd_EMITTER);
    EXPECT_EQ(f->speed, std::min(GetParam().speed, 32767));
    EXPECT_EQ(f->attack, gFireTrapAttack);
    EXPECT_EQ(d->attack, gDartTrapAttack);
    EXPECT_EQ(f->visual.emitter->spawn, wpn_SpawnFireTrail);
    EXPECT_NE(f->typeMask & otm_HARMFUL, 0u);
    // The dart's mask must hold this bit and nothing else, while the fireball may carry further
    // bits.
    EXPECT_EQ(d->typeMask, otm_HARMFUL);
}
INSTANTIATE_TEST_SUITE_P(Cases, Projectiles,
                         testing::Values(LifeCase{ "fast", 4096, 112 }, LifeCase{ "slow", 1024, 450 },
                                         LifeCase{ "trap", 512, 900 }, LifeCase{ "crawl", 10, 32767 },
                                         LifeCase{ "zero", 0, -1 }, LifeCase{ "negative", -5, -1 }),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(BowTest, AFireballExplodesWhereItIsBlocked)
{
    const i32 pos[3] = { kCentre, kGround + 1024, kCentre };
    const u16 level[3] = { 0, (u16)-1024, 0 };
    GameObject* f = wpn_ShootFireball(pos, level, 512);
    ASSERT_NE(f, nullptr);
    // Taken after the fireball exists, so an unchanged count means that an unblocked update makes
    // nothing new.
    int live = gLiveCount;
    wpn_UpdateFireball(f);
    EXPECT_EQ(gLiveCount, live);   // flying on
    f->flagsA |= ofa_BLOCKED;
    wpn_UpdateFireball(f);
    EXPECT_NE(f->flagsA & ofa_REMOVED, 0u);
    EXPECT_EQ(f->flagsA & (ofa_CONTACTS | ofa_TERRAIN), 0u);
    // The fireball is only marked for removal and still counts as live, so the eight sprites come
    // on top of the old count.
    EXPECT_EQ(gLiveCount, live + 8);   // the explosion's sprites
}

TEST_F(BowTest, ADartHurtsTheHeroAndFliesOnPastHim)
{
    GameObject* h = gHero;
    h->hitPoints = 50;
    // The dart starts 3072 units short of the hero on the -x side and flies along +x, so it has to
    // pass through him to end up 2048 beyond.
    const i32 pos[3] = { h->pos[0] - 3072, h->pos[1] + 1024, h->pos[2] };
    const u16 east[3] = { 1024, (u16)-1024, 0 };
    GameObject* d = wpn_ShootDart(pos, east, 512);
    ASSERT_NE(d, nullptr);
    bool past = false;
    for (int frame = 0; frame < 30 && !past; frame++) {
        obj_UpdateAll();
        // Asserted before the position is read, and it also shows that hitting the hero does not
        // end the dart; being blocked does, as checked below.
        ASSERT_EQ(d->flagsA & ofa_REMOVED, 0u);
        past = d->pos[0] > h->pos[0] + 2048;
    }
    EXPECT_TRUE(past);
    EXPECT_LT(h->hitPoints, 50);
    d->flagsA |= ofa_BLOCKED;
    wpn_UpdateDart(d);
    EXPECT_NE(d->flagsA & ofa_REMOVED, 0u);
}

TEST_F(BowTest, TheTrailSpriteTakesTheEmittersAnimation)
{
    const i32 pos[3] = { kCentre, kGround + 1024, kCentre };
    const u16 level[3] = { 0, (u16)-1024, 0 };
    GameObject* f = wpn_ShootFireball(pos, level, 512);
    ASSERT_NE(f, nullptr);
    // Changed after the shot, so the sprite can only have these values from the emitter itself.
    f->visual.emitter->spriteSet = 3;
    f->visual.emitter->anim = 2;
    GameObject* s = wpn_SpawnTrailSprite(f, 51, 80);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->visual.sprite.anim.set, 3);
    EXPECT_EQ(s->visual.sprite.anim.anim, 2);
    EXPECT_EQ(s->visual.sprite.anim.speed, 80);
    EXPECT_EQ(s->scale[0], 51);
    EXPECT_EQ(s->flagsA & (ofa_GROUND | ofa_TERRAIN), 0u);
    // Compared with the whole mask because all three bits must be set; a test for nonzero would
    // pass with one.
    EXPECT_EQ(s->flagsA & 0x124u, 0x124u);
    // The sprite may be scattered by up to 32 units either way.
    EXPECT_LE(std::abs(s->pos[0] - pos[0]), 32);
}

}   // namespace
