// tests/hero/areaspells_test.cpp — meteor rain, the tornado, the shield, the earthquake and the
// falling rock.
#include "hero/areaspells.h"

#include "tests/hero/spell_fixture.h"
#include "world/objeffect.h"

class AreaSpellTest : public SpellTest {
protected:
    // The shield words are globals and outlive a test, so they are cleared on both sides of it.
    void SetUp() override
    {
        SpellTest::SetUp();
        gHeroShield = 0;
    }
    void TearDown() override
    {
        gHeroShield = 0;
        gShieldStrength = 0;
        gCameraState.shake = CamShake{};   // the earthquake's
        gShieldRecharge = 0;
        SpellTest::TearDown();
    }
    // Counts the live meteors whose marker is not negative. Small rocks carry -1 and the big one
    // carries the caster's intelligence, so a big rock cast at intelligence 0 still counts.
    static int Big()
    {
        int n = 0;
        for (int i = 0; i < gLiveCount; i++)
            if (gCurrentLive[i]->behave == spl_UpdateMeteor &&
                reinterpret_cast<MeteorArea*>(gCurrentLive[i]->area.raw)->marker >= 0)
                n++;
        return n;
    }
};

// --- meteor rain ------------------------------------------------------------------------------

TEST_F(AreaSpellTest, MeteorRainDropsMoreRocksWithIntelligenceAndTheBigOneLast)
{
    // The rock count includes the big one: 2 is one small and one big, 7 is six small and one big.
    const struct {
        int intelligence, rocks;
        u16 bigScale, smallScale;
    } cases[] = { { 0, 2, 256, 64 }, { 40, 7, 512, 192 } };
    for (const auto& c : cases) {
        FreshHero(c.intelligence);
        spl_CastMeteorRain(gHero, 0);
        EXPECT_EQ(gSpellsCast, spc_METEOR);
        EXPECT_EQ(Count(spl_UpdateMeteor), c.rocks) << c.intelligence;
        EXPECT_EQ(Big(), 1);
        // The big rock is created last and so ends the live list; the tests below find it the same
        // way.
        GameObject* last = gCurrentLive[gLiveCount - 1];
        ASSERT_EQ(last->behave, spl_UpdateMeteor);
        MeteorArea* a = AreaOf<MeteorArea>(last);
        EXPECT_EQ(a->marker, c.intelligence);
        EXPECT_EQ(last->scale[0], c.bigScale);
        // A rock starts 32768 straight above the point it is meant to hit.
        EXPECT_EQ(last->pos[1], a->point[1] + 32768);
        EXPECT_EQ(last->pos[0], a->point[0]);
        EXPECT_EQ(a->point[2], gHero->pos[2] - 10240);   // no creature: ahead of the caster
        GameObject* small = Find(spl_UpdateMeteor);
        EXPECT_EQ(small->scale[0], c.smallScale);
        EXPECT_EQ(AreaOf<MeteorArea>(small)->marker, -1);
    }
}

TEST_F(AreaSpellTest, OnlyTheBigRockDamagesWithinItsRadius)
{
    SetIntelligence(40);
    GameObject* target = Creature(6000, 0, 512, 1024, 200);
    GameObject* edge = Creature(6000, 6000, 512, 1024, 200);   // 6000 from the target: inside 6144
    // 7000 from the target and so beyond the 6144 around the impact.
    GameObject* outside = Creature(6000, -7000, 512, 1024, 200);
    spl_CastMeteorRain(gHero, 0);
    // The small rocks land first here: they hurt nobody.
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* r = gCurrentLive[i];
        if (r->behave == spl_UpdateMeteor && AreaOf<MeteorArea>(r)->marker < 0) {
            // Putting the rock on its ground height makes the next update land it, without playing
            // out the fall.
            r->pos[1] = r->ground;
            spl_UpdateMeteor(r);
        }
    }
    EXPECT_EQ(target->hitPoints, 200);
    EXPECT_EQ(edge->hitPoints, 200);
    // The cap of 40 frames keeps a rock that never lands from hanging the test; the count after
    // the loop then fails instead.
    for (int i = 0; i < 40 && Count(spl_UpdateMeteor) > 0; i++) obj_UpdateAll();
    EXPECT_EQ(Count(spl_UpdateMeteor), 0);
    // The creature at the centre and the one near the rim lose the same 13 points: the damage does
    // not fall off with distance.
    EXPECT_EQ(target->hitPoints, 200 - 13);
    EXPECT_EQ(edge->hitPoints, 200 - 13);
    EXPECT_EQ(outside->hitPoints, 200);
    // Integer division makes this 6 + 3 = 9. It is a lower bound, because the small rocks may have
    // left debris too.
    EXPECT_GE(Count(spl_UpdateDebris), 40 / 6 + 3);
}

TEST_F(AreaSpellTest, BigRockFollowsItsTargetAndLetsGoWhenItRunsOff)
{
    GameObject* target = Creature(6000);
    spl_CastMeteorRain(gHero, 0);
    GameObject* big = gCurrentLive[gLiveCount - 1];
    MeteorArea* a = AreaOf<MeteorArea>(big);
    // A step of 1000 is followed within one update. The jump of 5000 further down is too far: the
    // rock clears its target and no longer takes over its position.
    target->pos[0] += 1000;
    spl_UpdateMeteor(big);
    EXPECT_EQ(big->pos[0], target->pos[0]);
    target->pos[0] += 5000;
    spl_UpdateMeteor(big);
    EXPECT_EQ(a->target.object, nullptr);
    EXPECT_NE(big->pos[0], target->pos[0]);
    // A removed target is never followed.
    a->target = spl_Remember(target);
    target->pos[0] -= 5000;
    target->flagsA |= ofa_REMOVED;
    i32 x = big->pos[0];
    spl_UpdateMeteor(big);
    EXPECT_EQ(big->pos[0], x);
}

TEST_F(AreaSpellTest, FallingRockLandsIntoTwoPiecesAndHurtsNobody)
{
    const i32 at[3] = { kCentre, kGround, kCentre };
    GameObject* r = spl_CreateFallingRock(at);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->pos[1], kGround + 24576);
    // The bound adds the starting height of 24576 to a sideways spread of 15360.
    EXPECT_LE(obj_GetDistance(r->pos, at), 15360 + 24576);
    EXPECT_GE(r->life, 960);
    EXPECT_LT(r->life, 1440);
    GameObject* c = Creature(0);
    // Position and ground are made equal so that this single update is the landing, with the
    // creature standing at the spot.
    r->pos[1] = r->ground = kGround;
    spl_UpdateFallingRock(r);
    EXPECT_TRUE(r->flagsA & ofa_REMOVED);
    EXPECT_EQ(Count(spl_UpdateDebris), 2);
    EXPECT_EQ(c->hitPoints, 100);
    // Without a position no rock is made, so callers have to expect a null result.
    EXPECT_EQ(spl_CreateFallingRock(nullptr), nullptr);
}

// --- tornado ----------------------------------------------------------------------------------

TEST_F(AreaSpellTest, SecondTornadoCutsTheFirstAndBecomesTheCurrentOne)
{
    spl_CastTornado(gHero, 0);
    GameObject* first = gSpellObject;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(gSpellsCast, spc_TORNADO);
    EXPECT_EQ(first->life, 2400);
    EXPECT_EQ(Count(spl_UpdateLeaf), 8);
    EXPECT_EQ(first->radius, 8192 / 3);
    Frames(10);
    spl_CastTornado(gHero, 0);
    GameObject* second = gSpellObject;
    EXPECT_NE(second, first);
    // The second cast cuts the first tornado's remaining life to 360, while the new one starts
    // with its full 2400.
    EXPECT_EQ(first->life, 360);
    EXPECT_EQ(first->creatureId, 1024);   // fading
    EXPECT_EQ(second->life, 2400);
    // The first one fades out, is removed and is never the current one again.
    for (int i = 0; i < 30; i++) obj_UpdateAll();
    // The record may be free or already reused by then, so either state counts as gone.
    EXPECT_EQ(first->kind == 0 || first->behave != spl_UpdateTornado, true);
    EXPECT_EQ(gSpellObject, second);
}

TEST_F(AreaSpellTest, TornadoCastAfterTheFirstExpiredStandsAlone)
{
    spl_CastTornado(gHero, 0);
    GameObject* first = gSpellObject;
    // One frame's worth of life, so the tornado ends within the three frames that follow.
    first->life = 16;
    Frames(3);
    EXPECT_EQ(gSpellObject, nullptr);           // forgotten at its removal
    GameObject* next = obj_Create(okd_PLAIN);   // the freed record may be taken by anything
    next->life = 5000;
    spl_CastTornado(gHero, 0);
    // Had gSpellObject kept pointing at the freed record, the new cast would have cut this life to
    // 360, as it does with a tornado that is still running.
    EXPECT_EQ(next->life, 5000);
    EXPECT_EQ(gSpellObject->life, 2400);
}

TEST_F(AreaSpellTest, SpellInitForgetsTheTornado)
{
    spl_CastTornado(gHero, 0);
    ASSERT_NE(gSpellObject, nullptr);
    spl_Init();
    EXPECT_EQ(gSpellObject, nullptr);
}

TEST_F(AreaSpellTest, TornadoStrengthRisesThenFallsAndStopsAtZero)
{
    spl_CastTornado(gHero, 0);
    GameObject* t = gSpellObject;
    spl_UpdateTornado(t);
    EXPECT_EQ(t->creatureId, 64);
    // 4090 + 64 would be 4154, so this update shows the cap at 4096.
    t->creatureId = 4090;
    spl_UpdateTornado(t);
    EXPECT_EQ(t->creatureId, 4096);
    // With this little life left the strength falls instead of rising: 600 - 64 = 536, still above
    // the 512 needed for contacts, and the next update leaves 472.
    t->life = 1000;
    t->creatureId = 600;
    spl_UpdateTornado(t);
    EXPECT_EQ(t->creatureId, 536);
    EXPECT_TRUE(t->flagsA & ofa_CONTACTS);
    spl_UpdateTornado(t);
    EXPECT_FALSE(t->flagsA & ofa_CONTACTS);   // below 512 it collects nothing
    // 10 is less than one step of 64. The tornado then ends by dropping its behave and draw
    // functions, and the strength does not run below zero.
    t->creatureId = 10;
    spl_UpdateTornado(t);
    EXPECT_EQ(t->behave, nullptr);
    EXPECT_EQ(t->draw, nullptr);
}

TEST_F(AreaSpellTest, TornadoHitsEvery48TicksAndWhirlsWhatItTouches)
{
    GameObject* c = Creature(8000, 0, 512, 1024, 100);
    spl_CastTornado(gHero, 0);
    GameObject* t = gSpellObject;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pos[0], c->pos[0]);   // at the creature in front
    c->flagsC = 0;
    int hits = 0, last = 100;
    // Nine updates of 16 ticks make 144 ticks, which is three periods of 48.
    for (int i = 0; i < 9; i++) {
        // Held at full strength, because a tornado still building up below 512 collects no
        // contacts.
        t->creatureId = 4096;
        obj_UpdateAll();
        // The tornado wanders, so the creature is put back into its middle after every update; its
        // height is left alone for the lift check.
        c->pos[0] = t->pos[0], c->pos[2] = t->pos[2];
        if (c->hitPoints < last) hits++, last = c->hitPoints;
    }
    EXPECT_EQ(hits, 3);   // frames 2, 5 and 8 of 16 ticks
    EXPECT_GT(c->holdTimer, 0);
    EXPECT_GT(c->pos[1], kGround);   // lifted
}

// --- shield -----------------------------------------------------------------------------------

TEST_F(AreaSpellTest, ShieldStrengthGrowsWithIntelligence)
{
    // The strength is 100 plus 10 for each point of intelligence: 100 + 10 * 40 = 500.
    const struct {
        int intelligence;
        u32 strength;
    } cases[] = { { 0, 100 }, { 40, 500 } };
    for (const auto& c : cases) {
        // A shield that is still up would refuse the next cast, so each case starts from a fresh
        // fixture.
        TearDown();
        SetUp();
        SetIntelligence(c.intelligence);
        spl_CastShield(gHero, 0);
        EXPECT_EQ(gShieldStrength, (i32)c.strength);
        EXPECT_EQ(gHeroShield, c.strength);
        GameObject* s = Find(spl_UpdateShield);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->hitPoints, c.strength);
        EXPECT_EQ(s->radius, 3481);
        EXPECT_EQ(Count(spl_UpdateShieldShell), 2);
        EXPECT_EQ(gSpellsCast, spc_SHIELD);
    }
}

TEST_F(AreaSpellTest, SecondShieldIsRefusedUntilTheFirstBrokeAndItsShellsFaded)
{
    spl_CastShield(gHero, 0);
    spl_CastShield(gHero, 0);
    EXPECT_EQ(Count(spl_UpdateShield), 1);
    // A strong creature walks in: 120 damage against 100 breaks it at once.
    GameObject* c = Creature(0, 0, 512, 1024, 500);
    // Puts the creature level with the hero, inside the shield's radius.
    c->pos[2] = gHero->pos[2];
    Frames(2);
    EXPECT_EQ(gShieldStrength, 0);
    EXPECT_EQ(gHeroShield, 0u);
    EXPECT_EQ(gShieldRecharge, SHIELD_BROKEN);
    EXPECT_EQ(c->hitPoints, 500 - 120);
    spl_CastShield(gHero, 0);
    EXPECT_EQ(Count(spl_UpdateShield), 1);   // refused while the shells fade
    for (int i = 0; i < 40; i++) {
        obj_UpdateAll();
        // Leaves before spl_Update, because the recharge has just been set to 2 and that call
        // would already count it down.
        if (Count(spl_UpdateShield) == 0) break;
        spl_Update();
        // SHIELD_BROKEN is not counted down; it blocks new casts until the removal of the shield
        // replaces it with 2.
        EXPECT_EQ(gShieldRecharge, SHIELD_BROKEN);
    }
    EXPECT_EQ(Count(spl_UpdateShield), 0);
    EXPECT_EQ(Count(spl_UpdateShieldShell), 0);
    EXPECT_EQ(gShieldRecharge, 2);
    c->flagsA |= ofa_REMOVED;
    // Two updates take the recharge from 2 to 0, and only then is a cast accepted again.
    spl_Update();
    spl_Update();
    EXPECT_EQ(gShieldRecharge, 0);
    spl_CastShield(gHero, 0);
    EXPECT_EQ(gShieldStrength, 100);
}

TEST_F(AreaSpellTest, ShieldIsRefusedWithTooManyObjects)
{
    while (gLiveCount < SHIELD_OBJECT_LIMIT) obj_Create(okd_PLAIN);
    // At the limit the cast is refused as a whole: no strength is set and no spell is recorded.
    spl_CastShield(gHero, 0);
    EXPECT_EQ(gShieldStrength, 0);
    EXPECT_EQ(gSpellsCast, 0u);
}

TEST_F(AreaSpellTest, ShieldSwitchedOffByTheSpellKeyOrTheMenuFadesAway)
{
    // gHeroShield and gShieldStrength both describe the shield. Clearing either one has to end it
    // and bring the other to zero.
    for (int way = 0; way < 2; way++) {
        TearDown();
        SetUp();
        spl_CastShield(gHero, 0);
        Frames(2);
        if (way)
            gShieldStrength = 0;   // the menu
        else
            gHeroShield = 0;   // the spell key
        // The shield fades over several frames, so the loop waits for it, but for no more than 40.
        for (int i = 0; i < 40 && Count(spl_UpdateShield); i++) obj_UpdateAll();
        EXPECT_EQ(Count(spl_UpdateShield), 0) << way;
        EXPECT_EQ(Count(spl_UpdateShieldShell), 0);
        EXPECT_EQ(gShieldStrength, 0);
        EXPECT_EQ(gHeroShield, 0u);
    }
}

TEST_F(AreaSpellTest, ShieldStillUpIsCastAgainAfterTheMapChange)
{
    SetIntelligence(10);
    spl_CastShield(gHero, 0);
    gShieldRecharge = 5;
    // The map change: everything goes, the spells are set up, and the shell casts the shield again
    // with its word cleared around the call.
    obj_ResetAll();
    hero_Create();
    spl_Init();
    EXPECT_EQ(gShieldStrength, 0);
    EXPECT_EQ(gShieldRecharge, 0);
    // spl_Init clears the strength and the recharge but leaves gHeroShield, which carries the
    // shield across the map change: 100 + 10 * 10 = 200.
    ASSERT_EQ(gHeroShield, 200u);
    u32 word = gHeroShield;
    gHeroShield = 0;
    spl_CastShield(gHero, 0);
    gHeroShield = word;
    EXPECT_EQ(gShieldStrength, 200);
    EXPECT_EQ(Count(spl_UpdateShield), 1);
    Frames(2);
    EXPECT_EQ(gShieldStrength, 200);   // still up
}

TEST_F(AreaSpellTest, RechargeCountsDownOnlyBelowAThousandAndWithNoShield)
{
    const struct {
        i32 shield;
        i32 before, after;
    } cases[] = { { 0, 2, 1 }, { 0, 999, 998 }, { 0, 1024, 1024 }, { 100, 2, 2 }, { 0, 0, 0 } };
    for (const auto& c : cases) {
        gShieldStrength = c.shield;
        gShieldRecharge = c.before;
        spl_Update();
        EXPECT_EQ(gShieldRecharge, c.after) << c.shield << " " << c.before;
    }
}

// --- earthquake -------------------------------------------------------------------------------

TEST_F(AreaSpellTest, EarthquakeSendsDelayedWaves)
{
    // One wave plus one for every five points of intelligence: 1 + 20 / 5 = 5.
    const struct {
        int intelligence, waves;
    } cases[] = { { 0, 1 }, { 20, 5 }, { 40, 9 } };
    for (const auto& c : cases) {
        obj_ResetAll();
        hero_Create();
        SetIntelligence(c.intelligence);
        // Cleared so that the check below sees this cast alone and not the one from the previous
        // case.
        gSpellsCast = 0;
        spl_CastEarthquake(gHero, 0);
        EXPECT_EQ(gSpellsCast, spc_EARTHQUAKE);
        EXPECT_EQ(Count(spl_UpdateQuakeWave), c.waves) << c.intelligence;
        EXPECT_EQ(Count(spl_UpdateQuakeSound), 1);
        int k = 0;
        for (int i = 0; i < gLiveCount; i++) {
            GameObject* w = gCurrentLive[i];
            if (w->behave != spl_UpdateQuakeWave) continue;
            // k / 3 is an integer division, so the delays run 0, 96, 192, 216, 312: every third
            // gap shrinks from 96 to 24.
            EXPECT_EQ(w->sleepTimer, 96 * k - 72 * (k / 3)) << k;
            // A wave that has not started yet holds its index as a negative counter; its first
            // update makes the counter zero or more.
            EXPECT_EQ(AreaOf<QuakeWaveArea>(w)->counter, -k);
            k++;
        }
    }
}

TEST_F(AreaSpellTest, EarthquakeIsRefusedWhenThePoolCannotHoldItsWaves)
{
    SetIntelligence(40);
    while (gLiveCount <= OBJECT_POOL_SIZE - 9) obj_Create(okd_PLAIN);
    // Intelligence 40 asks for nine waves, but the loop leaves only eight free records. The cast
    // is refused outright rather than sending fewer waves.
    spl_CastEarthquake(gHero, 0);
    EXPECT_EQ(gSpellsCast, 0u);
}

TEST_F(AreaSpellTest, QuakeWaveHurtsAroundAndDropsRocks)
{
    GameObject* c = Creature(10000, 0, 512, 1024, 100);
    spl_CastEarthquake(gHero, 0);
    GameObject* w = Find(spl_UpdateQuakeWave);
    ASSERT_NE(w, nullptr);
    // The only wave at intelligence 0 has no delay, so it can be updated directly.
    spl_UpdateQuakeWave(w);
    // Falling rocks hurt nobody, so these 2 points come from the wave itself.
    EXPECT_EQ(c->hitPoints, 100 - 2);
    EXPECT_GE(AreaOf<QuakeWaveArea>(w)->counter, 0);
    EXPECT_GE(Count(spl_UpdateFallingRock), 1);
}
