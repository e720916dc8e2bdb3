// The mother rat in the uncle's cellar: its energy bar, attacks and turns round its home heading,
// the bite sensors on its model points, and what its death and removal leave behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/maths.h"
#include "foundation/memory.h"
#include "foundation/random.h"
#include "foundation/transform.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/town/town.h"
#include "render/model.h"
#include "render/particle.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "shell/rules.h"
#include "tests/regions/flat_world.h"
#include "tools/level_writer.h"
#include "tools/model_writer.h"
#include "tools/rules_writer.h"
#include "ui/items.h"
#include "ui/quickslot.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/motion.h"
#include "world/creature.h"
#include "world/doors.h"
#include "world/object.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"
#include "tests/regions/region_rows.h"

namespace {

constexpr int kCells = 16;
// The 2 here is the base height SetUp passes to rgnt_LayGround as 2 << 4, so the two must change
// together.
constexpr i32 kGround = 1024;   // base height 2 of every cell
// The y of 0 differs from the ground's 1024, so a boss created here shows whether its height came
// from the terrain or from this array.
const i32 kHome[3] = { 16384, 0, 16384 };

class TownBossTest : public ::testing::Test {
protected:
    u32 grid[kCells * kCells * 2] = {};
    HeroStats stats = {};
    // Read when the fixture is constructed, before SetUp points gHeroStats at the member above.
    // TearDown puts it back, so the global does not outlive the stats it points to.
    HeroStats* savedStats = gHeroStats;
    GameObject* hero = nullptr;

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        // The frame counts below, such as 1440 / 16 + 2 and 4147 / 16, take one frame as 16 ticks
        // and hold for this step.
        gFrameStep = 4096;
        gPauseWord = 0;
        gRegionNumber = 1;
        gMapNumber = 11;
        lev_FreeBlob();
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        LevelDesc level = levw_SampleHouse();
        level.creatures.clear();
        // A box in the map's corner, far from where the tests put the hero, so walking into it
        // cannot be what marks the zone done.
        const i32 lo[3] = { 0, -4096, 0 }, hi[3] = { 2048, 8192, 2048 };
        level.zones = { levw_Zone("E_TUTORDOOR3", lo, hi) };
        mdw_AddMotherRat(level);
        rgnt_ReadLevel(blob, level);
        // A fatal assertion inside a helper returns from that helper alone, so SetUp has to stop
        // itself before it builds on a level that was not read.
        if (HasFatalFailure()) return;
        rgnt_LayGround(grid, kCells, kCells, 2 << 4);
        for (int k = 0; k < 3; k++) gCameraFocus[k] = kHome[k];
        obj_ResetAll();
        prt_Init();
        tim_Init();
        inv_Reset();
        mth_SeedRand();
        crt_ResetIds();
        LoadRules(rulw_SampleTown());
        stats.maxHitPoints = stats.hitPoints = 100;
        gHeroStats = &stats;
        drm_ResetState();
        drm_EnterMap();
        gTownBossBar = 0;
        gBossBar.shown = 0;
        // Saving starts forbidden so that a test can see the boss's removal allow it, or see that
        // it stays forbidden. TearDown allows it again.
        app_SetSaveAllowed(0);
        // A unit matrix with y flipped, where 4096 stands for 1.0. The sensor test compares
        // against it to see that the view is restored after a sensor has moved.
        gViewMatrix = Matrix{ { 4096, 0, 0, 0, -4096, 0, 0, 0, 4096 }, { 0, 0, 0 } };
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        hero->flagsA |= ofa_CONTACTS;
        hero->radius = 512;
        hero->height = 1638;
        hero->hitPoints = 100;
        hero->bloodColour = -1;
        Place(hero, 16384, 16384 - 12288);
        gHeroObject = hero;
    }
    void TearDown() override
    {
        // Cleared before obj_ResetAll so that the global does not go on pointing at a hero whose
        // object has been given up.
        gHeroObject = nullptr;
        gHeroStats = savedStats;
        rgnt_ClearGround();
        obj_ResetAll();
        tim_Init();
        lev_FreeBlob();
        gCreatureRuleCount = gAttackRuleCount = 0;
        app_SetSaveAllowed(1);
    }

    // A member rather than a local of SetUp, so the level's bytes last through the test body until
    // TearDown has called lev_FreeBlob.
    Bytes blob;

    static void LoadRules(Bytes rules) { rgnt_LoadRules(std::move(rules)); }
    // Sets the previous position along with the current one, so the jump does not look like a
    // movement made in one frame. The height becomes kGround whatever it was before, so a caller
    // wanting another must set pos[1] afterwards.
    static void Place(GameObject* o, i32 x, i32 z)
    {
        o->pos[0] = o->prevPos[0] = x;
        o->pos[1] = o->prevPos[1] = kGround;
        o->pos[2] = o->prevPos[2] = z;
    }
    static GameObject* MakeBoss(const i32 at[3] = kHome) { return crt_Create("D_MOTHERRAT", at, "STAND"); }
    // Recognises sensors by their behaviour function and ignores their parent, so with two bosses
    // in the level it counts the sensors of both.
    static int Sensors()
    {
        int n = 0;
        for (int i = 0; i < gLiveCount; i++)
            if (gCurrentLive[i]->behave == drm_BiteSensorUpdate) n++;
        return n;
    }
    static GameObject* Sensor(int which)
    {
        // The && lets which drop only on a sensor. Sensor(1) lowers it to 0 at the first match and
        // returns the second; with too few sensors the result is nullptr.
        for (int i = 0; i < gLiveCount; i++)
            if (gCurrentLive[i]->behave == drm_BiteSensorUpdate && which-- == 0) return gCurrentLive[i];
        return nullptr;
    }
    static TownBossArea* Area(GameObject* boss) { return reinterpret_cast<TownBossArea*>(boss->area.raw); }
    static int AnimId(const char* name) { return ren_FindAnim(ren_FindAnimSet("MOTHERRAT"), name); }
    // One frame of the boss alone: its animation, then its behaviour.
    static void BossFrame(GameObject* boss)
    {
        // The model goes first so that the behaviour sees the animation event of the same frame.
        // In the other order the snort test would meet event 3 with the bar flag still unset.
        ren_UpdateModel(boss);
        if (boss->behave) boss->behave(boss);
    }
    static GameObject* Named(const char* name, u8 kind = okd_LOGIC)
    {
        GameObject* o = obj_Create(kind);
        o->name = name;
        return o;
    }
    // What the removal shows and opens: the hidden compass (returned) and the tutorial's door.
    static GameObject* HiddenCompassAndShutDoor()
    {
        Named("TUTORDOOR3", okd_RIGID)->typeMask = otm_DOOR;
        GameObject* compass = Named("COMPASS");
        compass->flagsA |= ofa_HIDDEN;
        return compass;
    }
    // The boss killed by one hit, then frames until its death animation has ended.
    static void KillAndRemove(GameObject* boss)
    {
        AttackRule blow = {};
        blow.diceSmall = blow.diceLarge = 2u << 16 | 1000;
        blow.shares[0] = 100;
        obj_ApplyHit(boss, nullptr, &blow, 4096, 0);
        // Plays the part of the object update for the boss alone, calling onRemove once the
        // removed flag is up. The removal zeroes both typeMask and radius, which ends the loop;
        // the limit of 200 frames keeps a boss that never gets there from hanging the test.
        for (int f = 0; f < 200 && boss->onRemove && (boss->typeMask || boss->radius); f++) {
            ren_UpdateModel(boss);
            if (boss->flagsA & ofa_REMOVED) boss->onRemove(boss);
        }
    }
};

TEST_F(TownBossTest, CreationFollowsTheRuleAndMarksTheSensors)
{
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->kind, okd_ANIMATED);
    EXPECT_EQ(boss->hitPoints, 16) << "the rule's fixed dice";
    EXPECT_EQ(gTownBossMaxHitPoints, 16);
    EXPECT_EQ(boss->typeMask, 0x802u);
    // Masking before comparing demands these bits and leaves the others free, so a further flag on
    // the boss does not break the test.
    EXPECT_EQ(boss->flagsA & 0x25001u, 0x25001u);
    EXPECT_EQ(boss->flagsB & 0x82010u, 0x82010u);
    EXPECT_EQ(boss->pos[1], obj_GetTerrainHeight(kHome[0], kHome[2], 1)) << "the ground under it";
    EXPECT_EQ(boss->radius, 1638);
    EXPECT_EQ(boss->height, 2048);
    EXPECT_EQ(boss->visual.animated.requestedAnim, AnimId("STAND"));
    EXPECT_EQ(boss->area.creature.creatureType->hitSound, -1) << "the sample bank has none loaded";
    EXPECT_EQ(Sensors(), 2) << "one sensor per flagged point";
    GameObject* s = Sensor(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->parent, boss);
    EXPECT_EQ(s->typeMask & 0x2800u, 0x2800u);
    EXPECT_EQ(s->radius, 512);
    EXPECT_EQ(s->life, LIFE_ENDLESS);
    EXPECT_STREQ(s->attack->name, "W_EB_BITE");
    EXPECT_EQ(gTownBossFight, 0);
}

TEST_F(TownBossTest, TheBarShowsOnly1440TicksAfterTheFightBegan)
{
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    for (int f = 0; f < 30; f++) BossFrame(boss);
    EXPECT_EQ(gBossBar.shown, 0) << "no fight, no bar";
    gTownBossBar = 1;   // the end-boss zone
    int frames = 0;
    while (!gBossBar.shown && frames < 200) BossFrame(boss), frames++;
    // At 16 ticks a frame, 90 frames bring the delay to exactly 1440, which is not yet past it.
    // Frame 91 goes past and frame 92 shows the bar. The loop's limit of 200 turns a bar that
    // never shows into a failure here.
    EXPECT_EQ(frames, 1440 / 16 + 2) << "the delay passes 1440, then the bar shows";
    EXPECT_EQ(gBossBar.value, 16);
    EXPECT_EQ(gBossBar.max, 16);
}

TEST_F(TownBossTest, TheFirstAttacksSnortBeginsTheFightWithoutTheZone)
{
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    // A third of the 12288 that SetUp leaves between them, which is close enough for the boss to
    // attack.
    Place(hero, kHome[0], kHome[2] - 4096);
    bool attacked = false;
    for (int f = 0; f < 60 && !gTownBossBar; f++) {
        BossFrame(boss);
        attacked |= boss->visual.animated.requestedAnim == AnimId("ATTACK");
        // Checked after the behaviour has run: a frame that ends without the flag must not have
        // carried event 3, so the flag has to rise in the very frame of the snort.
        if (!gTownBossBar) {
            EXPECT_NE(boss->visual.animated.event, 3);
        }
    }
    EXPECT_TRUE(attacked);
    EXPECT_EQ(gTownBossBar, 1) << "the attack's snort frame sets the bar flag";
}

TEST_F(TownBossTest, AFarHeroIsNeverAttackedAndTheBossTurnsOnlyRoundItsHome)
{
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    boss->yaw = 0;
    Area(boss)->home = 0;
    // The hero circles the boss 8000 away.
    for (int f = 0; f < 400; f++) {
        // A full turn is 4096 units, so 400 steps of 37 take the hero round about 3.6 times,
        // through headings inside and outside the boss's window. Angle 0 lies towards negative z,
        // the way a yaw of 0 faces.
        const SinCos& sc = gSinCosTable[(f * 37) & 4095];
        Place(hero, kHome[0] + sc.sin * 8000 / 4096, kHome[2] - sc.cos * 8000 / 4096);
        int before = boss->yaw;
        BossFrame(boss);
        EXPECT_NE(boss->visual.animated.requestedAnim, AnimId("ATTACK")) << f;
        // The yaw is stored unsigned, so a small turn across 0 looks huge until wrapped: from 16
        // to 4080 the plain difference is 4064, the wrapped one -32.
        int step = ai_WrapAngle(int(boss->yaw) - before);
        EXPECT_LE(std::abs(step), 32) << f;
        int off = ai_WrapAngle(int(boss->yaw));
        EXPECT_LE(std::abs(off), 400) << f;
    }
}

TEST_F(TownBossTest, SensorsFollowATurningBoss)
{
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    GameObject* s = Sensor(0);
    ASSERT_NE(s, nullptr);
    int count = 0;
    const ModelPoint* points = ren_GetSetPoints(ren_FindAnimSet("MOTHERRAT"), &count);
    ASSERT_GE(count, 2);
    // Compared with Sensor(0), so the test relies on the set's first point being a flagged one and
    // on its sensor coming first in the live list.
    const ModelPoint& p = points[0];
    for (int yaw : { 0, 300, 1024, 2048, 3072, 3900 }) {
        boss->yaw = u16(yaw);
        drm_BiteSensorUpdate(s);
        // The point is turned by the negated yaw and shifted down by 12 because sines are scaled
        // by 4096. At yaw 0 the offset is the point itself; at 1024 the cosine is 0 and the sine
        // -4096, which gives x = -p.z and z = p.x.
        i32 c = gm_Cos(-yaw), sn = gm_Sin(-yaw);
        EXPECT_EQ(s->pos[0], boss->pos[0] + ((c * p.x + sn * p.z) >> 12)) << yaw;
        EXPECT_EQ(s->pos[1], boss->pos[1] + p.y) << yaw;
        EXPECT_EQ(s->pos[2], boss->pos[2] + ((-sn * p.x + c * p.z) >> 12)) << yaw;
        EXPECT_EQ(std::memcmp(&gTransformUnit.R, &gViewMatrix, sizeof(Matrix)), 0) << "the view is back";
    }
    // Facing the hero straight ahead, the bite reaches out towards him.
    boss->yaw = 0;
    drm_BiteSensorUpdate(s);
    EXPECT_LT(s->pos[2], boss->pos[2] - 1500);
    // A hero to one side: the boss turns, the sensors go with its snout.
    Place(hero, kHome[0] + 5000, kHome[2] - 5000);
    Area(boss)->attackTimer = 100000;   // no attack to hold the turn
    // Unlike BossFrame this runs the sensors too, so they are moved by the normal update and not
    // by a direct call.
    for (int f = 0; f < 40; f++) obj_UpdateAll();
    EXPECT_EQ(boss->yaw, 400) << "turned to the edge of its window";
    EXPECT_NEAR(s->pos[0] - boss->pos[0], (p.x * gm_Cos(-400) + p.z * gm_Sin(-400)) >> 12, 1);
    EXPECT_GT(s->pos[0], boss->pos[0]) << "the snout swung towards the hero";
}

TEST_F(TownBossTest, ASensorTouchingTheHeroBites)
{
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    // Holds off the boss's own attack, so the lost hit point comes from the sensor's contact.
    Area(boss)->attackTimer = 100000;
    GameObject* s = Sensor(0);
    drm_BiteSensorUpdate(s);
    Place(hero, s->pos[0], s->pos[2]);
    // Place has just set the hero on the ground; the sensor sits at the height of its model point,
    // so the hero is lifted to match.
    hero->pos[1] = s->pos[1];
    const u16 before = hero->hitPoints;
    obj_UpdateAll();
    obj_UpdateAll();
    EXPECT_EQ(hero->hitPoints, before - 1) << "one bite of one hit point; then the hero blinks";
}

TEST_F(TownBossTest, ARemovedBossLeavesItsBodyTheMusicTheCompassAndTheWayOut)
{
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    GameObject* compass = HiddenCompassAndShutDoor();
    BossFrame(boss);   // the fight has begun
    const u16 experienceTimer = stats.experienceTimer;
    KillAndRemove(boss);
    EXPECT_GE(stats.experienceTimer, experienceTimer + 2400) << "the experience display stays up";

    EXPECT_EQ(boss->typeMask, 0u);
    // With this flag still set the object update would take the body away; the two updates below
    // check that it stays in the live list.
    EXPECT_FALSE(boss->flagsA & ofa_REMOVED) << "the body stays";
    EXPECT_EQ(boss->radius, 0);
    EXPECT_EQ(boss->height, 0);
    EXPECT_EQ(boss->visual.animated.requestedAnim, AnimId("DEAD"));
    obj_UpdateAll();   // the sensors see their boss gone and go
    obj_UpdateAll();
    bool live = false;
    for (int i = 0; i < gLiveCount; i++) live |= gCurrentLive[i] == boss;
    EXPECT_TRUE(live);
    EXPECT_EQ(Sensors(), 0) << "the sensors removed themselves";
    EXPECT_EQ(gBossBar.value, 0);

    EXPECT_FALSE(compass->flagsA & ofa_HIDDEN) << "the compass shows";
    EXPECT_EQ(obj_IsDoorOpenByName("TUTORDOOR3"), 1);
    EXPECT_TRUE(gTriggerZones[0].name[ZONE_FLAG_BYTE] & tzf_DONE);
    EXPECT_EQ(gSaveAllowed, 1u);

    // The mystic tune 4147 ticks after the removal, through event 10.
    const TimedEvent* mystic = nullptr;
    for (const TimedEvent& e : gTownState.events)
        if (e.id == TOWN_EVENT_MYSTIC_MUSIC) mystic = &e;
    ASSERT_NE(mystic, nullptr);
    // Still the full delay, because neither KillAndRemove nor the object updates above advance the
    // town's events. drm_Update does that below.
    EXPECT_EQ(mystic->ticks, 4147);
    bool registered = false;
    for (int i = 0; i < gTownEventCount; i++)
        registered |= gTownEvents[i].id == TOWN_EVENT_MYSTIC_MUSIC && gTownEvents[i].routine == drm_PlayMysticMusic;
    EXPECT_TRUE(registered);
    // 4147 / 16 is 259 whole frames, or 4144 ticks, so the event must still hold its slot. The
    // next update uses up the last 3 ticks and frees it; mystic points at the slot itself and so
    // sees the id change.
    for (int f = 0; f < 4147 / 16; f++) drm_Update();
    EXPECT_EQ(mystic->id, TOWN_EVENT_MYSTIC_MUSIC) << "3 ticks still to go";
    drm_Update();
    EXPECT_EQ(mystic->id, TOWN_EVENT_FREE);
}

TEST_F(TownBossTest, KillingItWithTheCompassHeldShowsNoSecondCompassAndKeepsTheDoor)
{
    // Holding the compass before the kill is what makes the difference: the body is left as usual,
    // but the door, the zone and the saving stay as they were, not just the hidden compass.
    inv_AddItem("COMPASS", 1);
    ASSERT_EQ(inv_GetCount("COMPASS"), 1);
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    GameObject* compass = HiddenCompassAndShutDoor();
    BossFrame(boss);
    KillAndRemove(boss);
    EXPECT_EQ(boss->typeMask, 0u);
    EXPECT_TRUE(compass->flagsA & ofa_HIDDEN);
    EXPECT_EQ(obj_IsDoorOpenByName("TUTORDOOR3"), 0);
    EXPECT_FALSE(gTriggerZones[0].name[ZONE_FLAG_BYTE] & tzf_DONE);
    EXPECT_EQ(gSaveAllowed, 0u);
}

TEST_F(TownBossTest, WithoutItsRulesThereIsNoBossAndNoBite)
{
    // Without "D_EB_RAT" nothing is made.
    Bytes rules = rulw_Build({}, { rulw_Attack("W_EB_BITE", 0x0101, 0x0101, 0) });
    LoadRules(rules);
    int before = gLiveCount;
    EXPECT_EQ(MakeBoss(), nullptr);
    // An unchanged count shows that the failed creation left no half-made object in the live list.
    EXPECT_EQ(gLiveCount, before);
    // Without "W_EB_BITE" the boss stands but has no sensors.
    LoadRules(rulw_Build({ rulw_Creature("D_EB_RAT", 1, 2u << 16 | 10, 5) }, {}));
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(Sensors(), 0);
}

TEST_F(TownBossTest, PointsBeyondTheLevelsListMakeNoSensors)
{
    const int set = ren_FindAnimSet("MOTHERRAT");
    ASSERT_NE(gModelSetPoints, nullptr);
    // Ranges running past the list: from its last point, and from a marked point at its start.
    const int firsts[2] = { gModelPointCount - 1, 0 }, counts[2] = { 5, gModelPointCount + 1 };
    for (int i = 0; i < 2; i++) {
        // The second range begins with valid points and runs just one past the end, yet no sensor
        // is expected, so a bad range is refused whole and not cut short. The first boss is still
        // there on the second pass, and its sensors would be counted too.
        gModelSetPoints[set].firstPoint = u16(firsts[i]);
        gModelSetPoints[set].pointCount = u16(counts[i]);
        ASSERT_NE(MakeBoss(), nullptr);
        EXPECT_EQ(Sensors(), 0) << firsts[i];
    }
}

TEST_F(TownBossTest, OffTheGridTheBossKeepsItsHeight)
{
    // The negative x lies outside the grid, where there is no ground to stand on. A height of 7777
    // cannot be confused with the ground's 1024 or with a default of 0.
    const i32 off[3] = { -5000, 7777, 16384 };
    GameObject* boss = MakeBoss(off);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->pos[1], 7777);
}

// Has the door but no object named COMPASS, so the removal must cope with finding nothing to show
// and still go on to the door and the saving.
TEST_F(TownBossTest, WithoutACompassObjectTheRemovalStillOpensTheWay)
{
    Named("TUTORDOOR3", okd_RIGID)->typeMask = otm_DOOR;
    GameObject* boss = MakeBoss();
    ASSERT_NE(boss, nullptr);
    BossFrame(boss);
    KillAndRemove(boss);
    EXPECT_EQ(obj_IsDoorOpenByName("TUTORDOOR3"), 1);
    EXPECT_EQ(gSaveAllowed, 1u);
}

}   // namespace
