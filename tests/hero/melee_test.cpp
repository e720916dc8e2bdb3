// Melee weapons: the swing's aim and its one hit, the mystic drain, the fading trail, the charged
// attack's power, blade and shock rings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/transform.h"
#include "hero/melee.h"
#include "render/prim.h"
#include "shell/rules.h"
#include "tests/hero/combat_fixture.h"
#include "tests/support/packet_decoder.h"
#include "world/objeffect.h"
#include "world/objtype.h"

namespace {

// Runs melee swings and charged attacks against a hero and creatures on the combat map, then reads
// the resulting objects back. Most tests start an attack, pick its objects out of the live list by
// their behave callback, and either run whole frames or hand an object its contacts with Touch and
// call its update directly. The hero, stats, gear, charge state and camera are globals, so SetUp
// puts them into a known pose and TearDown clears the charge before the base fixture goes. Damage
// is fixed at 5, which lets hit points count hits exactly.
class MeleeTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        for (const char* name : { "W_DAGGER", "W_SWORD", "W_MACE", "W_HAMMER", "W_AXE" })
            gAttackRules[gAttackRuleCount++] = rulw_Attack(name, 0x20005, 0x20005, 2);   // always 5, no criticals
        wpn_Init();
        gHeroGear.weapon = 1;
        HeroStats& s = *gHeroStats;
        s.strength = 0;
        s.mystic = 1;
        s.maxMana = 100;
        s.maxHitPoints = 100;
        gHeroCameraHeading = 0;
        gHero->yaw = 0;
        gHero->flagsB &= ~ofb_MIRRORED;
        // The camera focus starts on the hero, so swings are drawn close to the view centre; the
        // bucket window test later moves it away on purpose.
        for (int k = 0; k < 3; k++) gCameraFocus[k] = gHero->pos[k];
    }
    void TearDown() override
    {
        // The charge state is a global holding a pointer to the glowing weapon. Left set, it would
        // reach the next test pointing at an object of this one.
        gChargeState = ChargeState{};
        CombatTest::TearDown();
    }

    // Matches on the behave callback alone, so an object flagged for removal is still returned
    // until a frame takes it out. The result keeps the order of the live list, which the ring
    // tests rely on.
    static std::vector<GameObject*> Live(ObjectCallback behave)
    {
        std::vector<GameObject*> found;
        for (int i = 0; i < gLiveCount; i++)
            if (gCurrentLive[i]->behave == behave) found.push_back(gCurrentLive[i]);
        return found;
    }
    static GameObject* Swing(int variant = 0)
    {
        wpn_MeleeAttack(gHero, variant);
        std::vector<GameObject*> hits = Live(wpn_UpdateMeleeHit);
        // The last match is taken as the newest hit, which matters once an earlier swing is still
        // live. Null means that the attack made nothing.
        return hits.empty() ? nullptr : hits.back();
    }
};

// --- the swing ------------------------------------------------------------------------------------

struct AimCase {
    const char* name;
    // Headings run 4096 to a full turn, so the hero's 1024 is a quarter turn. The cases place the
    // limit of the aim between 396 units (about 35 degrees) and 420 (about 37) to either side.
    int creatureHeading;   // -1: no creature
    bool turns;
};
class Aim : public MeleeTest, public testing::WithParamInterface<AimCase> {};

TEST_P(Aim, TheSwingTurnsOnlyToACreatureWithinTheHalfAngle)
{
    gHero->yaw = 1024;
    const AimCase& c = GetParam();
    if (c.creatureHeading >= 0) Creature(c.creatureHeading, 6000);
    GameObject* hit = Swing();
    ASSERT_NE(hit, nullptr);
    if (c.turns)
        EXPECT_NEAR(hit->yaw, c.creatureHeading, 2);
    else
        EXPECT_EQ(hit->yaw, 1024);
    // A flat swing puts the hit object at reach along the hit heading, at the hero's height.
    EXPECT_EQ(hit->pos[1], gHero->pos[1]);
    // The reach is 2048 and the sine table is scaled by 4096. At yaw 1024 the sine is 4096 and the
    // offset the full 2048; at 1420 it is about 3363, giving 1681.
    EXPECT_NEAR(hit->pos[0], gHero->pos[0] + gSinCosTable[hit->yaw].sin * 2048 / 4096, 2);
    EXPECT_EQ(hit->radius, 819);
    EXPECT_EQ(hit->life, 95);
    EXPECT_EQ(hit->contactMask, 0x20002u);
    EXPECT_STREQ(hit->name, "WARDAGGER");
}
INSTANTIATE_TEST_SUITE_P(Cases, Aim,
                         testing::Values(AimCase{ "none", -1, false }, AimCase{ "atTheEdge", 1024 + 396, true },
                                         AimCase{ "justOutside", 1024 + 420, false },
                                         AimCase{ "otherSide", 1024 - 396, true }),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MeleeTest, OnlyTheNearestOfTwoCreaturesInsideIsHitOnce)
{
    // The hit object lands 2048 ahead, so this one is 300 beyond it and the next 100 short of it.
    // Both lie within its radius of 819, so distance has to decide.
    GameObject* a = Creature(0, 2048 + 300);
    GameObject* b = Creature(0, 2048 - 100);
    GameObject* hit = Swing();
    ASSERT_NE(hit, nullptr);
    // Several frames are run because a second hit would only show later, as 90 on the near
    // creature or 95 on the far one. The cleared contact flag is what ends the hitting.
    for (int frame = 0; frame < 3; frame++) obj_UpdateAll();
    EXPECT_EQ(a->hitPoints, 100);
    EXPECT_EQ(b->hitPoints, 95);
    EXPECT_LT(b->speed, 0);   // knocked back
    EXPECT_EQ(hit->flagsA & ofa_CONTACTS, 0u);
}

TEST_F(MeleeTest, ACrateGetsItsEventInsteadOfAHit)
{
    // Static because a lambda used as a plain callback cannot capture locals. The value outlives
    // the test body, hence the reset to zero below.
    static int events;
    static ObjectType crateType = {};
    crateType.key = "CRATE";
    crateType.event = [](GameObject*) { events++; };
    events = 0;
    GameObject* crate = Creature(0, 2048);
    // Replaces the whole mask, so the object no longer counts as a creature and the hit has to
    // take the event path.
    crate->typeMask = otm_DRAGGABLE;
    crate->objectType = &crateType;
    GameObject* hit = Swing();
    ASSERT_NE(hit, nullptr);
    Touch(hit, { crate });
    wpn_UpdateMeleeHit(hit);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(crate->hitPoints, 100);
}

TEST_F(MeleeTest, TheHitObjectStopsDeepUnderTheGround)
{
    GameObject* hit = Swing();
    ASSERT_NE(hit, nullptr);
    // Just over 2048 below the ground. The hit then loses its callback, radius and contact flag,
    // so it can no longer act, though this check does not ask for its removal.
    hit->pos[1] = kGround - 2049;
    wpn_UpdateMeleeHit(hit);
    EXPECT_EQ(hit->behave, nullptr);
    EXPECT_EQ(hit->radius, 0);
    EXPECT_EQ(hit->flagsA & ofa_CONTACTS, 0u);
}

TEST_F(MeleeTest, AFullPoolMakesNothingAndTheModelGoesWithItsHit)
{
    // Plain objects fill the live list up to the weapon code's own limit, at which an attack must
    // leave the count unchanged rather than create a hit without its model.
    std::vector<GameObject*> filler;
    while (gLiveCount < WPN_LIVE_LIMIT) filler.push_back(obj_Create(okd_PLAIN));
    int live = gLiveCount;
    wpn_MeleeAttack(gHero, 0);
    EXPECT_EQ(gLiveCount, live);
    for (GameObject* o : filler) o->flagsA |= ofa_REMOVED;
    obj_UpdateAll();   // new objects leave in the frame after
    obj_UpdateAll();

    GameObject* hit = Swing();
    ASSERT_NE(hit, nullptr);
    GameObject* model = wpn_HitArea(hit)->model;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->draw, wpn_DrawSwing);
    EXPECT_EQ(model->parent, hit);
    // One frame lets the new hit and model get past the frame in which they were created. After
    // that a single update is enough to drop both once the hit is flagged.
    obj_UpdateAll();
    hit->flagsA |= ofa_REMOVED;
    obj_UpdateAll();
    EXPECT_EQ(Live(wpn_UpdateSwingModel).size(), 0u);
}

TEST_F(MeleeTest, OnlyMeleeSelectionsSwing)
{
    for (u8 weapon : { 0, 6, 8, 9 }) {
        gHeroGear.weapon = weapon;
        int live = gLiveCount;
        wpn_MeleeAttack(gHero, 0);
        wpn_ChargeAttack(0);
        EXPECT_EQ(gLiveCount, live) << int(weapon);
    }
}

// --- the drain --------------------------------------------------------------------------------------

TEST_F(MeleeTest, TheDrainNeedsMystic28AndComesAboutOneHitInTen)
{
    // Both rounds together strike 4000 times for 5 each, 20000 in all, so 60000 hit points keep
    // the target alive throughout.
    GameObject* target = Creature(0, 2048, 60000);
    GameObject* hit = Swing();
    ASSERT_NE(hit, nullptr);
    HeroStats& s = *gHeroStats;
    for (i8 mystic : { 27, 28 }) {
        s.mystic = mystic;
        // Each round starts from the same random sequence, so the count of drains is repeatable.
        mth_SeedRand();
        int drains = 0;
        const int hits = 2000;
        for (int i = 0; i < hits; i++) {
            // Mana and hit points go back to low values before each strike, so that a drain shows
            // as exactly 5 mana or as 1 + 5 = 6 hit points.
            s.mana = 0;
            gHero->hitPoints = 1;
            s.hitPoints = 1;
            // A strike knocks the target back and clears the hit's contact flag. Both must be
            // undone here, or the following strikes would do nothing.
            target->speed = 0;
            hit->flagsA |= ofa_CONTACTS;
            Touch(hit, { target });
            wpn_UpdateMeleeHit(hit);
            if (s.mana == 5 || gHero->hitPoints == 6) drains++;
            // One drain feeds either mana or hit points, not both. The next check holds the stats'
            // copy of the hit points equal to the hero object's.
            EXPECT_TRUE(s.mana == 0 || gHero->hitPoints == 1);
            EXPECT_EQ(s.hitPoints, (i16)gHero->hitPoints);
        }
        if (mystic < 28)
            EXPECT_EQ(drains, 0);
        else
            EXPECT_NEAR(drains, hits / 10, hits / 40);
    }
}

TEST_F(MeleeTest, TheDrainNeverFillsAboveTheMaximum)
{
    GameObject* target = Creature(0, 2048, 60000);
    GameObject* hit = Swing();
    ASSERT_NE(hit, nullptr);
    HeroStats& s = *gHeroStats;
    s.mystic = 28;
    for (int i = 0; i < 300; i++) {
        // A drain of 5 would overshoot either value, to 103 mana or 104 hit points, so the cap of
        // 100 has to cut it. At one drain in ten, 300 strikes bring about 30.
        s.mana = 98;
        gHero->hitPoints = 99;
        target->speed = 0;
        hit->flagsA |= ofa_CONTACTS;
        Touch(hit, { target });
        wpn_UpdateMeleeHit(hit);
        EXPECT_LE(s.mana, 100);
        EXPECT_LE(gHero->hitPoints, 100);
    }
}

TEST_F(MeleeTest, ACreatureStillFlyingBackIsNotHitAgain)
{
    GameObject* target = Creature(0, 2048);
    // Negative speed marks a creature still moving back from an earlier blow, and such a target is
    // passed over even when it is in contact.
    target->speed = -10;
    GameObject* hit = Swing();
    ASSERT_NE(hit, nullptr);
    Touch(hit, { target });
    wpn_UpdateMeleeHit(hit);
    EXPECT_EQ(target->hitPoints, 100);
}

// --- the trail --------------------------------------------------------------------------------------

class TrailTest : public MeleeTest {
protected:
    void SetUp() override
    {
        MeleeTest::SetUp();
        mth_InitTransformUnit();
        TransformUnit& tu = gTransformUnit;
        tu.OFX = 320, tu.OFY = 240, tu.H = 440, tu.ZSF3 = 682, tu.ZSF4 = 512;
        gScreenWidth = 640, gScreenHeight = 480;
        ren_Init();
        gDepthOffset = 3523;
        // 4096 stands for one. The middle axis is negated because heights grow upwards in the
        // world and downwards on the screen.
        gViewMatrix = Matrix{ { 4096, 0, 0, 0, -4096, 0, 0, 0, 4096 }, { 0, 0, 0 } };
        gViewRange = 18432;
    }
    // The first-corner brightness of each trail quad, in drawing order, with the mode packet that
    // goes with it.
    static std::vector<int> TrailReds(int* modes)
    {
        std::vector<int> reds;
        *modes = 0;
        for (const std::string& l : pkd_DecodeBuckets()) {
            if (l.find("DRAWMODE") != std::string::npos && l.find("page=0/1") != std::string::npos) ++*modes;
            size_t at = l.find("GOURAUD_QUAD");
            if (at == std::string::npos) continue;
            EXPECT_NE(l.find("code=0x3A"), std::string::npos) << l;
            int r = 0, g = 0, b = 0;
            // The first "rgb=" in the line belongs to the first corner, and its red part alone is
            // enough to tell the quads apart by brightness.
            sscanf(l.c_str() + l.find("rgb="), "rgb=%d,%d,%d", &r, &g, &b);
            reds.push_back(r);
        }
        return reds;
    }
};

TEST_F(TrailTest, EachStepBackAlongTheSwingIsDimmerUntilTheFadeRunsOut)
{
    GameObject* hit = Swing(2);   // 256..2048: seven steps, but the dagger's fade ends it at six
    ASSERT_NE(hit, nullptr);
    MeleeHitArea& a = *wpn_HitArea(hit);
    a.angle = 2048;
    // Drawing a swing normally also moves its angle on. The pause word holds it at 2048 so that
    // the expected steps can be counted from there.
    gPauseWord = 1;
    ren_Init();
    wpn_DrawSwing(a.model);
    int modes = 0;
    std::vector<int> reds = TrailReds(&modes);
    std::vector<int> sorted = reds;
    // The decoder walks the depth buckets, so the quads need not come out in swing order. Sorting
    // from bright to dim leaves only the fade to compare: 160 less 30 a step, where a seventh
    // would fall below zero.
    std::sort(sorted.rbegin(), sorted.rend());
    EXPECT_EQ(sorted, (std::vector<int>{ 160, 130, 100, 70, 40, 10 }));
    EXPECT_EQ(modes, 6);
    gPauseWord = 0;
}

TEST_F(TrailTest, QuadsOutsideTheBucketWindowAreSkipped)
{
    GameObject* hit = Swing(0);
    ASSERT_NE(hit, nullptr);
    MeleeHitArea& a = *wpn_HitArea(hit);
    a.angle = 2048;
    gPauseWord = 1;
    int modes = 0;
    ren_Init();
    wpn_DrawSwing(a.model);
    EXPECT_EQ(TrailReds(&modes).size(), 4u);   // 1024..2048 in steps of 256
    gCameraFocus[2] = gHero->pos[2] - 9000;    // far: beyond bucket 1023
    // Starts the packets afresh; otherwise the four quads of the first drawing would be counted
    // again.
    ren_Init();
    wpn_DrawSwing(a.model);
    EXPECT_EQ(TrailReds(&modes).size(), 0u);
    gPauseWord = 0;
}

TEST_F(TrailTest, TheSwingAdvancesBy640AFrame)
{
    GameObject* hit = Swing(1);
    ASSERT_NE(hit, nullptr);
    MeleeHitArea& a = *wpn_HitArea(hit);
    EXPECT_EQ(a.angle, 868);
    EXPECT_EQ(a.overhead, 1);
    wpn_DrawSwing(a.model);
    EXPECT_EQ(a.angle, 868 + 640);
    // The pitch comes from the angle before the advance, plus a quarter turn: 868 + 1024 = 1892,
    // while the angle itself has already reached 1508.
    EXPECT_EQ(a.model->pitch, 868 + 1024);
}

// --- the charged attack -----------------------------------------------------------------------------

static void Release(u8 weapon, i8 mystic, int charge)
{
    gHeroGear.weapon = weapon;
    gHeroStats->mystic = mystic;
    wpn_ChargeAttack(0);
    EXPECT_NE(gChargeState.glow, nullptr);
    // The first call with zero creates the glowing weapon, and the next zero releases it. A zero
    // charge must therefore be skipped here, or the attack would be released one call early.
    if (charge) wpn_ChargeAttack(charge);
    wpn_ChargeAttack(0);
    EXPECT_EQ(gChargeState.glow, nullptr);
    EXPECT_EQ(gChargeState.charge, 0);
}

struct PowerCase {
    const char* name;
    i8 mystic;
    int charge;
    // At full charge the expected values fit 409.6 for each mystic point above 1: 20 points give
    // 8192 and 39 give 15974. Weaker results are raised to 4096, which stands for one.
    i32 power;
};
class Power : public MeleeTest, public testing::WithParamInterface<PowerCase> {};

TEST_P(Power, ThePowerGrowsWithMysticAndChargeFromOneUp)
{
    Release(1, GetParam().mystic, GetParam().charge);
    std::vector<GameObject*> blades = Live(wpn_UpdateBlade);
    ASSERT_EQ(blades.size(), 1u);
    const PowerArea& p = *wpn_PowerArea(blades[0]);
    EXPECT_EQ(p.power, GetParam().power);
    // Size grows by three quarters of the power: 8192 gives 4096 + 6144 = 10240, two and a half
    // times the plain size.
    EXPECT_EQ(p.sizeFactor, 4096 + 3 * GetParam().power / 4);
    EXPECT_EQ(blades[0]->speed, 2048);
    EXPECT_EQ(blades[0]->life, 200);
    EXPECT_EQ(blades[0]->pos[1], gHero->pos[1] + 2662);
}
INSTANTIATE_TEST_SUITE_P(Cases, Power,
                         testing::Values(PowerCase{ "full", 21, 1920, 8192 }, PowerCase{ "small", 21, 100, 4096 },
                                         PowerCase{ "none", 21, 0, 4096 }, PowerCase{ "mystic40", 40, 1920, 15974 }),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MeleeTest, TheGlowingWeaponFloatsBesideTheHeroWhileTheChargeIsStored)
{
    gHeroGear.weapon = 2;
    wpn_ChargeAttack(0);
    GameObject* glow = gChargeState.glow;
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->pitch, 2048);
    EXPECT_EQ(glow->pos[1], gHero->pos[1] + 2662);
    EXPECT_EQ(glow->yaw, 256);
    // Heading 768 has a sine of about 3784, which puts the weapon some 529 units to the side at a
    // distance of 573.
    EXPECT_NEAR(glow->pos[0], gHero->pos[0] + gSinCosTable[768].sin * 573 / 4096, 2);   // to the side
    wpn_ChargeAttack(500);
    EXPECT_EQ(gChargeState.charge, 500);
    int particles = gParticleCount;
    // A particle appears only when the charge differs from the one seen at the last update, so
    // holding a charge steady adds none.
    wpn_UpdateChargeGlow(glow);
    EXPECT_EQ(gParticleCount, particles + 1);
    wpn_UpdateChargeGlow(glow);   // the same charge: no new particle
    EXPECT_EQ(gParticleCount, particles + 1);
}

struct RingCase {
    const char* name;
    int charge;
    // The count is charge / 480 + 1 in whole numbers: 959 gives 2, 960 gives 3 and 1920 gives 5.
    size_t rings;
    u16 hpAfter;   // ring 0 at mystic 21: power 8192 for the full charge, else 4096
};
class Rings : public MeleeTest, public testing::WithParamInterface<RingCase> {};

TEST_P(Rings, OneRingPer480TicksOfChargeAndOnlyTheFirstDamages)
{
    GameObject* target = Creature(0, 4096);
    Release(4, 21, GetParam().charge);
    EXPECT_EQ(gChargeState.slam, 1);
    std::vector<GameObject*> rings = Live(wpn_UpdateShock);
    ASSERT_EQ(rings.size(), GetParam().rings);
    for (size_t k = 0; k < rings.size(); k++) {
        // The start delays spread the rings out in time: 24, 72, 120 and so on. The direct updates
        // below do not wait for them.
        EXPECT_EQ(rings[k]->sleepTimer, 24 + 48 * k);
        EXPECT_EQ(rings[k]->life, 96);
        EXPECT_EQ(wpn_PowerArea(rings[k])->ring, (int)k);
    }
    // Runs from the outermost ring inwards, so the later rings are shown to do no damage before
    // ring 0 strikes. The decrement inside the condition stops the unsigned index at zero.
    for (size_t k = rings.size(); k-- > 0;) {
        wpn_UpdateShock(rings[k]);
        EXPECT_EQ(target->hitPoints, k == 0 ? GetParam().hpAfter : 100) << k;
    }
    wpn_UpdateShock(rings[0]);   // once only
    EXPECT_EQ(target->hitPoints, GetParam().hpAfter);
}
INSTANTIATE_TEST_SUITE_P(Cases, Rings,
                         testing::Values(RingCase{ "full", 1920, 5, 90 }, RingCase{ "small", 1, 1, 95 },
                                         RingCase{ "two", 959, 2, 95 }, RingCase{ "three", 960, 3, 95 }),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MeleeTest, TheSlamSwingTouchesNothingAndItsFlagEndsWithIt)
{
    gHeroGear.weapon = 5;
    gHeroStats->mystic = 21;
    wpn_ChargeAttack(0);
    wpn_ChargeAttack(1920);
    // With a charge stored, the swing copies it into its own area and is barred from contacts; the
    // damage is left to the shock rings.
    GameObject* hit = Swing(1);   // the release's swing comes before the charge call
    ASSERT_NE(hit, nullptr);
    EXPECT_NE(hit->typeMask & otm_NOCONTACT, 0u);
    EXPECT_EQ(wpn_HitArea(hit)->slamCharge, 1920);
    wpn_ChargeAttack(0);
    EXPECT_EQ(gChargeState.slam, 1);
    obj_UpdateAll();
    // The slam flag outlives the release and is cleared only when the swing that belongs to it
    // leaves the live list.
    hit->flagsA |= ofa_REMOVED;
    obj_UpdateAll();
    EXPECT_EQ(gChargeState.slam, 0);
}

struct BladeCase {
    const char* name;
    bool firstArmoured;
    int secondHp;
    bool ends;
};
class Blade : public MeleeTest, public testing::WithParamInterface<BladeCase> {};

TEST_P(Blade, AnArmouredTargetStopsTheBlade)
{
    Release(2, 21, 1920);
    std::vector<GameObject*> blades = Live(wpn_UpdateBlade);
    ASSERT_EQ(blades.size(), 1u);
    GameObject* blade = blades[0];
    GameObject* first = Creature(0, 3000);
    GameObject* second = Creature(0, 3200);
    // The armoured target is still hurt, but it ends the blade before the second contact is
    // reached. Without armour both are struck, the second for 5 doubled by power 8192, leaving 90.
    if (GetParam().firstArmoured) first->typeMask |= 0x800;
    Touch(blade, { first, second });
    wpn_UpdateBlade(blade);
    EXPECT_LT(first->hitPoints, 100);
    EXPECT_EQ(second->hitPoints, GetParam().secondHp);
    EXPECT_EQ((blade->flagsA & ofa_REMOVED) != 0, GetParam().ends);
    EXPECT_LT(blade->speed, 2048);   // it slows down
}
INSTANTIATE_TEST_SUITE_P(Cases, Blade,
                         testing::Values(BladeCase{ "plain", false, 90, false },
                                         BladeCase{ "armoured", true, 100, true }),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MeleeTest, ABlockedBladeIsRemoved)
{
    Release(1, 21, 1920);
    std::vector<GameObject*> blades = Live(wpn_UpdateBlade);
    ASSERT_EQ(blades.size(), 1u);
    // Set by hand in place of a real collision with the map, so only the blade's response to the
    // flag is tested.
    blades[0]->flagsA |= ofa_BLOCKED;
    wpn_UpdateBlade(blades[0]);
    EXPECT_NE(blades[0]->flagsA & ofa_REMOVED, 0u);
}

}   // namespace
