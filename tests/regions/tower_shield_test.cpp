// The tower's beam areas and its shield: the smallest zone that holds a point, the areas bound to
// it, the logical area, the shield's strength from its generators, its collider, its shocks and its
// draw.
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/units.h"
#include "hero/controller.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "regions/tower/tower.h"
#include "render/particle.h"
#include "shell/modes.h"
#include "tests/regions/canyon_fixture.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/objeffect.h"
#include "world/objtype.h"

namespace {

// Both corners belong to the zone, which is why the sizes below end on values such as 6143 and
// 16383. A lookup at z = 6143 must still find the inner zone.
TriggerZone MakeZone(const char* name, i32 x0, i32 y0, i32 z0, i32 x1, i32 y1, i32 z1)
{
    const i32 lo[3] = { x0, y0, z0 }, hi[3] = { x1, y1, z1 };
    return levw_Zone(name, lo, hi);
}

// Each test runs on an empty fixture map whose only zones are the four below. The tests call the
// update and draw routines by hand, one call for one frame, so every count of particles or frames
// can be traced to a call.
class TowerShieldTest : public ::testing::Test {
protected:
    CanyonFixtureMap map;
    // The order matters, since the tests expect these indexes back from the lookup. W_SAME repeats
    // W_INNER's box to force a tie, and both lie inside W_OUTER. W_THIN is 512 wide, so its half
    // size of 256 less the 256 margin leaves nothing to spread over.
    TriggerZone zones[4] = {
        MakeZone("W_OUTER", 0, 0, 0, 16383, 4096, 16383),
        MakeZone("W_INNER", 2048, 0, 2048, 6143, 4096, 6143),
        MakeZone("W_SAME", 2048, 0, 2048, 6143, 4096, 6143),
        MakeZone("W_THIN", 10240, 0, 10240, 10752, 4096, 10752),   // half sizes less 256: 0
    };
    GameObject* hero = nullptr;

    void SetUp() override
    {
        gRegionNumber = 6;
        gMapNumber = 6;
        // A step of 4096 is one whole frame, and the strength changes expected of the shield are
        // per frame at this step.
        gFrameStep = 4096;
        gPauseWord = 0;
        gGameMode = mode_PLAY;
        cnyt_LoadMap(map, {}, {});
        // Set after the map load, which is itself given no zones, so that lookups search the
        // fixture's own array.
        gTriggerZones = zones;
        gTriggerZoneCount = 4;
        prt_Init();
        // The range test moves the camera focus, so each test starts from a known one.
        for (i32& c : gCameraFocus) c = 0;
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        hero->hitPoints = 20;
        gHeroObject = hero;
    }
    void TearDown() override
    {
        // The global points into this fixture's member array and must not outlive it.
        gTriggerZones = nullptr;
        gTriggerZoneCount = 0;
        gHeroObject = nullptr;
        gGameMode = mode_PLAY;
        cnyt_ClearMap();
        prt_Init();
    }
    // The height of 1024 lies within every zone's 0 to 4096, so x and z alone decide which zone
    // holds the object.
    static GameObject* Spawn(const char* key, i32 x, i32 z)
    {
        const i32 pos[3] = { x, 1024, z };
        return obj_Spawn(key, pos, nullptr);
    }
    // Counted from the free slots. Nothing in these tests ages the particles, so the counts within
    // one test add up from the empty pool that SetUp leaves.
    static int LiveParticles() { return PARTICLE_POOL_SIZE - gParticlesFree; }
    // Made as a sprite and handed straight to the init routine, so the effect kind found later is
    // the init's doing.
    GameObject* Shield()
    {
        GameObject* s = obj_Create(okd_SPRITE);
        s->pos[0] = s->pos[2] = 8192;
        twr_InitShield(s);
        return s;
    }
};

TEST_F(TowerShieldTest, TheSmallestZoneThatHoldsThePointIsFoundTiesKeepingTheEarlier)
{
    const struct {
        i32 x, z;
        int first, zone;
    } kCases[] = {
        { 4096, 4096, 0, 1 },     // nested: the inner; the same box later: still the inner
        { 2048, 6143, 0, 1 },     // bounds included
        { 4096, 4096, 2, 2 },     // searched from the third
        { 12000, 12000, 0, 0 },   // the outer alone
        { 20000, 1000, 0, -1 },   // in none
        { 4096, 4096, 4, -1 },
    };
    for (const auto& c : kCases) {
        const i32 p[3] = { c.x, 1000, c.z };
        EXPECT_EQ(twr_FindZoneAt(p, c.first), c.zone) << c.x << " " << c.z << " from " << c.first;
    }
}

TEST_F(TowerShieldTest, ABeamAreaMovesToItsZonesCentreAndSparklesUntilTheZoneIsDone)
{
    // The outer, inner and same zones all hold this point, and the inner one wins. Its centre is
    // (2048 + 6143) / 2 = 4095 rounded down, and its half size is 4095 / 2 = 2047 before the
    // margin.
    GameObject* area = Spawn("IT_BEAMAREA", 3000, 5000);
    ASSERT_NE(area, nullptr);
    const BeamAreaArea& b = *rui_BeamArea(area);
    EXPECT_EQ(b.zone, &zones[1]);
    EXPECT_EQ(area->pos[0], 4095);
    EXPECT_EQ(area->pos[2], 4095);
    EXPECT_EQ(b.halfSize[0], 2047 - 256);
    EXPECT_EQ(area->typeMask, otm_OWN_BEHAVIOUR);
    EXPECT_EQ(area->range, 16384);
    EXPECT_EQ(area->colour[0], 0);
    EXPECT_EQ(area->blend, 1);
    twr_UpdateBeamArea(area);
    ASSERT_EQ(LiveParticles(), 1);
    const Particle& p = gParticles[0];
    EXPECT_LE(std::abs(p.pos[0] - 4095), 2047 - 256);
    EXPECT_EQ(p.vy, 614);
    EXPECT_EQ(p.life, 168);
    EXPECT_EQ(p.size, 20000);
    EXPECT_EQ(p.colour[1], 64);
    // A pause stops the sparkle and also takes away the own-behaviour bit, which has to be back
    // once the area sparkles again.
    gPauseWord = 1;
    twr_UpdateBeamArea(area);
    EXPECT_EQ(LiveParticles(), 1);
    EXPECT_EQ(area->typeMask & otm_OWN_BEHAVIOUR, 0u);
    gPauseWord = 0;
    // The done flag lives in a byte of the zone's name. The area holds a pointer to the zone and
    // not a copy, so a change made here reaches its next update, and clearing the byte starts the
    // sparkle again.
    zones[1].name[ZONE_FLAG_BYTE] |= tzf_DONE;
    twr_UpdateBeamArea(area);
    EXPECT_EQ(LiveParticles(), 1) << "done";
    zones[1].name[ZONE_FLAG_BYTE] = 0;
    twr_UpdateBeamArea(area);
    EXPECT_EQ(LiveParticles(), 2);
    EXPECT_EQ(area->typeMask & otm_OWN_BEHAVIOUR, otm_OWN_BEHAVIOUR);
}

TEST_F(TowerShieldTest, ABeamAreaInNoZoneIsRemovedAndTheSecondKindRunsTheRuinsSparks)
{
    GameObject* lost = Spawn("IT_BEAMAREA", 20000, 1000);
    ASSERT_NE(lost, nullptr);
    // Removal is a flag on the object, so the pointer can still be read here.
    EXPECT_TRUE(lost->flagsA & ofa_REMOVED);
    GameObject* lost2 = Spawn("IT_BEAMAREA2", 20000, 1000);
    EXPECT_TRUE(lost2->flagsA & ofa_REMOVED);
    GameObject* second = Spawn("IT_BEAMAREA2", 4096, 4096);
    EXPECT_EQ(second->behave, rui_UpdateBeamArea);
    EXPECT_EQ(rui_BeamArea(second)->zone, &zones[1]);
    EXPECT_FALSE(second->flagsA & ofa_REMOVED);
}

// A zone too small for a spread sparkles at its centre: no remainder of a division by zero.
TEST_F(TowerShieldTest, AZoneWithNoHalfSizeSparklesAtItsCentre)
{
    // Both the outer and the thin zone hold this point. The thin one is smaller, and its centre is
    // (10240 + 10752) / 2 = 10496.
    GameObject* area = Spawn("IT_BEAMAREA", 10500, 10500);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(rui_BeamArea(area)->halfSize[0], 0);
    for (int n = 0; n < 4; n++) twr_UpdateBeamArea(area);
    ASSERT_EQ(LiveParticles(), 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(gParticles[i].pos[0], 10496);
        EXPECT_EQ(gParticles[i].pos[2], 10496);
    }
}

// The logical area binds the zone that holds it and sparkles there; in none it shows nothing.
TEST_F(TowerShieldTest, TheLogicalAreaBindsTheZoneAroundItOrShowsNothing)
{
    GameObject* logic = Spawn("IT_LOGICAL", 12000, 12000);
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(logic->scale[0], 512);
    EXPECT_EQ(logic->scale[1], 512);
    EXPECT_EQ(logic->typeMask & otm_AMBIENT, otm_AMBIENT);
    EXPECT_EQ(logic->flagsA & 0x4000064u, 0x4000064u);
    EXPECT_EQ(logic->behave, rui_UpdateBeamArea);
    EXPECT_EQ(rui_BeamArea(logic)->zone, &zones[0]);
    EXPECT_EQ(logic->pos[0], 12000) << "it stays where it was put";
    logic->behave(logic);
    EXPECT_EQ(LiveParticles(), 1);
    // Unlike a beam area, a logical area in no zone is kept with a null zone, so its behaviour
    // must cope with null and add no particle.
    GameObject* alone = Spawn("IT_LOGICAL", 20000, 1000);
    EXPECT_EQ(rui_BeamArea(alone)->zone, nullptr);
    EXPECT_FALSE(alone->flagsA & ofa_REMOVED);
    alone->behave(alone);
    EXPECT_EQ(LiveParticles(), 1);
}

TEST_F(TowerShieldTest, TheShieldsStrengthFollowsItsGenerators)
{
    GameObject* shield = Shield();
    TowerShieldArea& a = *twr_Shield(shield);
    EXPECT_EQ(shield->hitPoints, 2048);
    EXPECT_EQ(shield->kind, okd_EFFECT);
    EXPECT_EQ(shield->typeMask, otm_AMBIENT);
    EXPECT_EQ(shield->radius, 2048);
    EXPECT_EQ(shield->height, 7552);
    EXPECT_EQ(shield->contactMask, 0x1001u);
    ASSERT_NE(a.collider, nullptr);
    // The collider's box is relative to the shield: its low x is -2048, the radius, although the
    // shield stands at 8192.
    EXPECT_EQ(a.collider->max[1], 7552);
    EXPECT_EQ(a.collider->min[0], -2048);
    // In each frame a generator at 0 takes 8, one at 1 adds 32 and one at 2 adds 64, and the sum
    // is held between 0 and 1023. Four at 0 take 32: 1023 - 31 * 32 = 31, and one more frame stops
    // at 0 instead of going to -1. Four at 2 would bring 1000 to 1256, which is cut to 1023.
    const struct {
        u8 g[4];
        int frames;
        u16 from, to;
    } kCases[] = {
        { { 0, 0, 0, 0 }, 1, 2048, 1023 },        // held to 1023 from the first frame
        { { 0, 0, 0, 0 }, 31, 1023, 31 },
        { { 0, 0, 0, 0 }, 32, 1023, 0 },          // full to nothing in 32 frames
        { { 2, 0, 0, 0 }, 1, 0, 64 - 24 },        // grows
        { { 1, 1, 0, 0 }, 1, 100, 100 + 64 - 16 },
        { { 2, 2, 2, 2 }, 1, 1000, 1023 },
        { { 7, 7, 7, 7 }, 1, 500, 500 },          // no state it knows: left alone
    };
    for (const auto& c : kCases) {
        for (int k = 0; k < 4; k++) a.generators[k] = c.g[k];
        shield->hitPoints = c.from;
        // One shield serves all the cases and its frame count is never reset, so only the growth
        // is compared. It grows even when the generators' states are unknown.
        const i32 frames = a.frames;
        for (int f = 0; f < c.frames; f++) twr_UpdateShield(shield);
        EXPECT_EQ(shield->hitPoints, c.to) << int(c.g[0]) << " from " << c.from;
        EXPECT_EQ(a.frames, frames + c.frames);
    }
}

TEST_F(TowerShieldTest, TheColliderOpensBelowStrengthOne)
{
    GameObject* shield = Shield();
    TowerShieldArea& a = *twr_Shield(shield);
    // State 7 leaves the strength alone, so the update judges the collider by exactly the value
    // set in each case.
    for (u8& g : a.generators) g = 7;
    const struct {
        u16 strength;
        u8 disabled;
    } kCases[] = { { 0, 1 }, { 1, 0 }, { 0, 1 }, { 1023, 0 } };
    // The same shield goes through 0, 1, 0 and 1023, which shows the collider opening and closing
    // again in both directions.
    for (const auto& c : kCases) {
        shield->hitPoints = c.strength;
        twr_UpdateShield(shield);
        EXPECT_EQ(a.collider->disabled, c.disabled) << c.strength;
    }
}

TEST_F(TowerShieldTest, TheShieldIsSeenOnlyWithinItsRangeOfTheCamera)
{
    GameObject* shield = Shield();
    // Straight along x the distance is the offset less its sixteenth: 23552 and 23553.
    const struct {
        i32 offset;
        bool seen;
    } kCases[] = { { 25122, true }, { 25123, false } };
    for (const auto& c : kCases) {
        // 25122 / 16 and 25123 / 16 both round down to 1570, so the distances are 23552 and 23553.
        // The limit itself still counts as seen.
        gCameraFocus[0] = 8192 + c.offset;
        gCameraFocus[2] = 8192;
        EXPECT_EQ(obj_GetDistance(shield->pos, gCameraFocus), c.seen ? 23552 : 23553);
        // Cleared first, so that a set flag afterwards can only come from this update.
        shield->flagsB &= ~ofb_VISIBLE;
        twr_UpdateShield(shield);
        EXPECT_EQ((shield->flagsB & ofb_VISIBLE) != 0, c.seen) << c.offset;
    }
}

// A touch throws the hero back and takes 8 of his points by his own hit rules: none while he
// blinks, never below 0 (no wrap to a huge count), and a hero brought to 0 dies.
TEST_F(TowerShieldTest, AShockedHeroIsThrownBackAndHurtByHisOwnHitRules)
{
    GameObject* shield = Shield();
    // Keeps the strength at the 500 set below, so the shield is still up when the touch is
    // handled.
    for (u8& g : twr_Shield(shield)->generators) g = 7;
    const struct {
        u16 hp;
        i16 blink;
        u16 after;
        bool dies;
    } kCases[] = {
        { 20, 0, 12, false },
        { 5, 0, 0, true },
        { 5, 100, 5, false },
        { 8, 0, 0, true },
    };
    for (const auto& c : kCases) {
        // A case that kills the hero leaves the dying mode set, so mode and state are put back
        // before each one.
        gGameMode = mode_PLAY;
        hero->state = 0;
        hero->hitPoints = c.hp;
        hero->blinkTimer = c.blink;
        hero->speed = 0;
        shield->hitPoints = 500;
        // The touch is made by hand: the flag, one entry in the contact table, and the shield's
        // first index and count pointing at it.
        shield->flagsA |= ofa_TOUCHING;
        gContactTable[0] = { hero, 0 };
        shield->firstContact = 0;
        shield->contactCount = 1;
        twr_UpdateShield(shield);
        // The throw does not depend on the damage: the blinking hero keeps his 5 points but still
        // gets -512. With 8 points the hit lands exactly on 0, and that already counts as death.
        EXPECT_EQ(hero->speed, c.dies ? 0 : -512) << c.hp << ": a dying hero stops";
        EXPECT_EQ(hero->hitPoints, c.after) << c.hp << " blink " << c.blink;
        EXPECT_EQ((gGameMode & mode_DYING) != 0, c.dies) << c.hp;
    }
    // A shield run down to 0 shocks nobody.
    hero->hitPoints = 20;
    hero->blinkTimer = 0;
    hero->speed = 0;
    shield->hitPoints = 0;
    twr_UpdateShield(shield);
    EXPECT_EQ(hero->hitPoints, 20);
    EXPECT_EQ(hero->speed, 0);
}

TEST_F(TowerShieldTest, ADeadShieldDrawsNothing)
{
    GameObject* shield = Shield();
    shield->hitPoints = 0;
    // No update runs in this test, so the shield's frame count is still 0 at both draws and only
    // the strength differs between them.
    twr_DrawShield(shield);
    EXPECT_EQ(LiveParticles(), 0);
    shield->hitPoints = 512;
    twr_DrawShield(shield);
    ASSERT_EQ(LiveParticles(), 1) << "the dust star of frame 0";
    EXPECT_EQ(gParticles[0].life, 960);
    EXPECT_EQ(gParticles[0].colour[0], 64);
    EXPECT_EQ(gParticles[0].colour[1], 32);
    EXPECT_EQ(gParticles[0].colour[2], 32);
}

}   // namespace
