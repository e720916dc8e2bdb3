// The crystal room's doors, holders and rings, the blades' push sensors, the beam area, barrier and
// fan, the plasma field, the magic torch and the snow boulder.
#include <gtest/gtest.h>

#include "tests/regions/flat_world.h"
#include "tests/support/sound_table.h"

#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "render/particle.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "world/collision.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/trigger.h"
#include "world/traps.h"

namespace {

// Sets up one machine of the ruins at a time on a flat ground and drives it by hand. Make places
// an object and runs its init, Run calls its behave once a frame, and the tests then compare the
// object's area, position, sounds and particles with worked numbers. Many tests write a request or
// state word straight into the area, as a script would. SetUp empties the shared pools and swaps
// the damage call for a counter; TearDown puts the call back and clears the globals that point
// into the fixture.
constexpr int kCells = 32;
// The order matters: SetUp marks every entry from index 3 on as looping, so a one-shot sound
// belongs among the first three.
const char* const kSounds[] = { "RING", "SWORD", "LIGHTNING", "SWORD2", "BOULDER_STONES", "CRUMBLE" };
constexpr int kSoundCount = sizeof kSounds / sizeof kSounds[0];

int gHits = 0;
// Has to be a plain function to fit the damageArea pointer, which is why its count lives in a
// global that SetUp zeroes.
int CountHit(const i32*, int, AttackRule*, u32, int, u32)
{
    gHits++;
    return 1;
}

class RuinsMachinesTest : public ::testing::Test {
protected:
    // Two words for each cell, 32 * 32 * 2 = 2048 in all.
    u32 grid[kCells * kCells * 2] = {};
    SoundEntry sounds[kSoundCount] = {};
    RuinsCalls savedCalls = {};
    GameObject* hero = nullptr;

    void SetUp() override
    {
        // One full frame step. The frame counts and per-frame amounts in the tests below hold for
        // this step only.
        gFrameStep = 4096;
        gGameMode = mode_PLAY;
        gPauseWord = 0;
        rgnt_LayGround(grid, kCells, kCells, 1u << 22);
        obj_ResetAll();
        col_ClearBoxes();
        prt_Init();
        mth_SeedRand();
        tst_UseSoundTable(sounds, kSounds, kSoundCount);
        for (int i = 3; i < kSoundCount; i++) sounds[i].loop = 1;   // the post's zap and the boulder's two
        savedCalls = gRuinsCalls;
        gRuinsCalls.damageArea = CountHit;
        gHits = 0;
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        // Parked far off on all three axes, so that a machine under test does not meet him by
        // accident. Tests that need him near move him first.
        hero->pos[0] = hero->pos[1] = hero->pos[2] = 60000;
        gHeroObject = hero;
        gHeroShield = 0;
    }
    void TearDown() override
    {
        gRuinsCalls = savedCalls;
        gHeroObject = nullptr;
        gHeroShield = 0;
        snd_InitChannels(0, 0);
        // The table is an array inside the fixture and dies with it, so the global must not go on
        // pointing there.
        gSoundTable = nullptr;
        gSoundCount = 0;
        rgnt_ClearGround();
        // The beam area test points this at an array on its own stack, which is gone once the test
        // body returns.
        gTriggerZones = nullptr;
        gTriggerZoneCount = 0;
        obj_ResetAll();
        col_ClearBoxes();
        prt_Init();
    }
    // The position is set before init runs because init reads it: the pendulum takes its starting
    // phase from x, and the beam area looks for the zone it stands in. prevPos gets the same
    // values, so the object starts without any movement.
    static GameObject* Make(u8 kind, i32 x, i32 y, i32 z, void (*init)(GameObject*))
    {
        GameObject* o = obj_Create(kind);
        EXPECT_NE(o, nullptr);
        o->pos[0] = o->prevPos[0] = x, o->pos[1] = o->prevPos[1] = y, o->pos[2] = o->prevPos[2] = z;
        init(o);
        return o;
    }
    // The index is used unchecked, so the name has to be one of kSounds.
    static int Live(const char* sound) { return gSoundTable[snd_FindSound(sound)].live; }
    // Calls behave only and never draw. The pointer is read anew for each frame, so a behave that
    // replaces itself takes effect on the next one.
    static void Run(GameObject* o, int frames)
    {
        for (int i = 0; i < frames; i++) o->behave(o);
    }
};

TEST_F(RuinsMachinesTest, ADoorWithdrawnHalfOpenSwingsBackAtTheSameRate)
{
    GameObject* door = Make(okd_ANIMATED, 1000, 0, 1000, rui_InitColourDoor);
    ASSERT_EQ(door->behave, rui_UpdateColourDoor);
    EXPECT_EQ(door->visual.animated.animSpeed, 0) << "held";
    rui_ColourDoor(door)->doorOpen = 1;
    // The door moves 120 a frame: 10 frames open it to 1200, and the 4 frames back below leave
    // 1200 - 480 = 720.
    Run(door, 10);
    EXPECT_EQ(rui_ColourDoor(door)->doorFrame, 1200);
    rui_ColourDoor(door)->doorOpen = 0;
    Run(door, 4);
    EXPECT_EQ(rui_ColourDoor(door)->doorFrame, 720);
    // 720 is used up after six frames; the other four check that the frame holds at 0 and does not
    // go negative.
    Run(door, 10);
    EXPECT_EQ(rui_ColourDoor(door)->doorFrame, 0);
    rui_ColourDoor(door)->doorOpen = 1;
    // 40 frames of 120 would make 4800, so this runs into the upper stop.
    Run(door, 40);
    EXPECT_EQ(rui_ColourDoor(door)->doorFrame, 4095) << "open stops short of a wrap";
    // With the animation speed held at 0, the phase shown comes from doorFrame alone.
    EXPECT_EQ(door->visual.animated.phase, 4095);
}

TEST_F(RuinsMachinesTest, ARingComesDownRingsAndASpinningRingSetBackRingsOnceMore)
{
    GameObject* ring = Make(okd_RIGID, 1000, 20000, 1000, rui_InitRing);
    RuinsRingArea& r = *rui_Ring(ring);
    Run(ring, 5);
    EXPECT_EQ(ring->pos[1], 20000) << "resting";
    // State 0 rests, 1 comes down and 2 spins at the bottom.
    r.ringState = 1;
    // One frame short of arrival: still coming down, and silent. The thirtieth frame lands it 7168
    // lower, rings and changes the state.
    Run(ring, 29);
    EXPECT_EQ(r.ringState, 1);
    EXPECT_EQ(Live("RING"), 0);
    Run(ring, 1);
    EXPECT_EQ(r.ringState, 2);
    EXPECT_EQ(ring->pos[1], 20000 - 7168);
    EXPECT_EQ(Live("RING"), 1);
    Run(ring, 3);
    // The angles are computed from the world clock and not added up, so the test can rebuild them.
    // The pitch runs 1024, a quarter turn, ahead of the yaw, and the u16 casts wrap both sides
    // alike.
    EXPECT_EQ(ring->yaw, u16(r.spinOffset + i32(gWorldClock)));
    EXPECT_EQ(ring->pitch, u16(r.spinOffset + i32(gWorldClock) + 1024));
    // Already at the bottom, it arrives again within one frame. That gives a second RING beside
    // the first, which is still live, and the height must not drop by another 7168.
    r.ringState = 1;
    Run(ring, 1);
    EXPECT_EQ(r.ringState, 2);
    EXPECT_EQ(Live("RING"), 2);
    EXPECT_EQ(ring->pos[1], 20000 - 7168);
}

TEST_F(RuinsMachinesTest, TheFourthPhaseThrowsBlueArcsWhileItsTimerIsLow)
{
    // Static, because the lambda below must convert to a plain function pointer and so cannot
    // capture a local.
    static int beams = 0;
    beams = 0;
    // Only beams 1024 wide are counted, which tells the arcs from other beams. TearDown restores
    // the call.
    gRuinsCalls.drawBeam = [](const i32*, const i32*, Sprite*, i32 width, u32, i32, i32, u32, i32, i32, u32, i32*,
                              u32, i32, i32) { beams += width == 1024; };
    GameObject* ring = Make(okd_RIGID, 1000, 20000, 1000, rui_InitRing);
    RuinsRingArea& r = *rui_Ring(ring);
    r.ringState = 2;
    // Phase 3 comes last, so the arcFrom checked after the loop is one that an arc has set.
    for (u16 phase : { u16(0), u16(3) }) {
        r.ringPhase = phase;
        r.arcTimer = 0;
        beams = 0;
        Run(ring, 64);
        EXPECT_EQ(beams > 0, phase == 3) << phase;
    }
    EXPECT_GE(r.arcFrom[1], ring->pos[1] + 2048);
}

TEST_F(RuinsMachinesTest, FourRingsAVisitKeepThePhasesZeroToThree)
{
    while (rui_RingCounter() != 0) Make(okd_RIGID, 0, 0, 0, rui_InitRing);
    for (int visit = 0; visit < 2; visit++) {
        // The ring counter survives this reset. The second visit gets phases 0 to 3 again only
        // because four rings bring the counter round to 0.
        obj_ResetAll();
        for (u16 k = 0; k < 4; k++) {
            GameObject* ring = Make(okd_RIGID, 0, 0, 0, rui_InitRing);
            EXPECT_EQ(rui_Ring(ring)->ringPhase, k);
            // The offsets are 0, 819, 1638 and 2457, which spreads the four rings over the turn.
            EXPECT_EQ(rui_Ring(ring)->spinOffset, k * 819);
        }
    }
    obj_ResetAll();
    // The counter stands at 0 after two full visits, so this ring takes phase 0 and the next one
    // phase 1. The loop at the end makes rings until the counter is 0 again, which keeps later
    // tests independent of this one.
    Make(okd_RIGID, 0, 0, 0, rui_InitRing);
    EXPECT_EQ(rui_Ring(Make(okd_RIGID, 0, 0, 0, rui_InitRing))->ringPhase, 1) << "a fifth ring would shift them";
    while (rui_RingCounter() != 0) Make(okd_RIGID, 0, 0, 0, rui_InitRing);
}

TEST_F(RuinsMachinesTest, AHolderShowsItsEmptyMeshUntilTheCrystalIsPlaced)
{
    // No \"H\" model can be found here, so this covers the fallback, in which the holder goes on
    // showing fullMesh.
    GameObject* holder = Make(okd_RIGID, 0, 0, 0, rui_InitCrystal);
    EXPECT_EQ(holder->colour[0], 220);
    EXPECT_EQ(holder->radius, 0);
    EXPECT_EQ(u16(holder->visual.rigid.model), rui_Crystal(holder)->fullMesh) << "no row: no \"H\" model";
}

TEST_F(RuinsMachinesTest, ABladePushesTheHeroAwayFadingOverAboutTwentyFrames)
{
    GameObject* pendulum = Make(okd_RIGID, 8000, 20000, 8000, rui_InitPendulum);
    ASSERT_EQ(pendulum->behave, rui_UpdatePendulum);
    // The phase starts from the position: 8000 / 4 = 2000. Each frame adds 20, so the roll below
    // is taken from the sine at 2020.
    EXPECT_EQ(rui_Swing(pendulum)->swingPhase, (8000 / 4) & 4095);
    pendulum->behave(pendulum);
    EXPECT_EQ(pendulum->roll, u16(ang_Sin(((8000 / 4) + 20) & 4095) / 4));
    GameObject* sensor = nullptr;
    // Init makes the sensor itself and does not hand it back, so it is looked up by its behave. A
    // slot with kind 0 is free and may hold stale data.
    for (int i = 0; i < OBJECT_POOL_SIZE && !sensor; i++)
        if (gObjectPool[i].kind && gObjectPool[i].behave == rui_UpdatePushSensor) sensor = &gObjectPool[i];
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(rui_PushSensor(sensor)->parent, pendulum);
    EXPECT_EQ(sensor->contactMask, otm_HERO);
    EXPECT_TRUE(sensor->typeMask & otm_HARMFUL);
    pendulum->roll = 0, pendulum->pitch = u16(-1024);   // hanging straight down
    // The sensor works out its place from the blade's angles. With the blade hanging down it sits
    // 9011 below the pivot, at 20000 - 9011 = 10989.
    sensor->behave(sensor);
    EXPECT_EQ(sensor->pos[0], 8000);
    EXPECT_EQ(sensor->pos[1], 20000 - 9011);
    EXPECT_EQ(sensor->pos[2], 8000);
    hero->pos[0] = 8000 + 1000, hero->pos[1] = sensor->pos[1], hero->pos[2] = 8000;   // beside it, along +x
    sensor->behave(sensor);
    EXPECT_EQ(rui_PushSensor(sensor)->push, 4096);
    // The direction is kept in steps of 128, 32 to a turn of 4096. This checks the rounding, not
    // which way it points.
    EXPECT_EQ(rui_PushSensor(sensor)->pushDir % 128, 0);
    // Out of reach, so the push is no longer renewed and can only fade.
    hero->pos[0] = 8000 + 20000;
    int frames = 0;
    while (rui_PushSensor(sensor)->push > 0 && frames < 100) sensor->behave(sensor), frames++;
    // A steady fade that empties 4096 in exactly 21 frames takes between 196 and 204 a frame, so a
    // change of rate shows here.
    EXPECT_EQ(frames, 21);
    EXPECT_GT(hero->pos[0], 8000 + 20000) << "pushed on along the sensor-to-hero line";
}

TEST_F(RuinsMachinesTest, ASensorWhoseBladeIsGoneRemovesItself)
{
    GameObject* puppet = Make(okd_RIGID, 8000, 0, 8000, rui_InitPuppet);
    int sensors = 0;
    GameObject* one = nullptr;
    // Goes through the whole pool to count the sensors; one is left at the last sensor found.
    for (int i = 0; i < OBJECT_POOL_SIZE; i++)
        if (gObjectPool[i].kind && gObjectPool[i].behave == rui_UpdatePushSensor) sensors++, one = &gObjectPool[i];
    EXPECT_EQ(sensors, 2);
    const u16 heading = puppet->yaw;
    puppet->behave(puppet);
    EXPECT_EQ(puppet->yaw, u16(heading - 55));
    // The sensors are not freed along with the puppet. Each has to notice on its own next frame
    // that its parent is gone.
    obj_Free(puppet);
    one->behave(one);
    EXPECT_TRUE(one->flagsA & ofa_REMOVED);
}

TEST_F(RuinsMachinesTest, ABeamAreaTakesTheFirstUnderscoreZoneAndATinyOneSparklesAtItsCentre)
{
    TriggerZone zones[4] = {};
    std::strcpy(zones[0].name, "WDOOR");
    std::strcpy(zones[1].name, "W_TINY");
    std::strcpy(zones[2].name, "W_BIG");
    std::strcpy(zones[3].name, "W_EDGE");
    // Every zone gets the same box first; the tiny and the edge zone are then narrowed on x and z
    // only.
    for (TriggerZone& z : zones) z.min[0] = z.min[1] = z.min[2] = 10000, z.max[0] = z.max[1] = z.max[2] = 20000;
    zones[1].min[0] = zones[1].min[2] = 14900, zones[1].max[0] = zones[1].max[2] = 15100;   // 200 wide
    zones[3].min[0] = zones[3].min[2] = 30000, zones[3].max[0] = zones[3].max[2] = 30512;   // a half size of 0
    gTriggerZones = zones;
    gTriggerZoneCount = 4;
    // The half size is half the box less 256: 512 / 2 - 256 = 0. A random offset within a range of
    // 0 must still work, and the sparkle lands on the centre, 30256.
    GameObject* edge = Make(okd_SPRITE, 30100, 15000, 30100, rui_InitBeamArea);
    EXPECT_EQ(rui_BeamArea(edge)->halfSize[0], 0);
    edge->behave(edge);
    ASSERT_EQ(gParticleCount, 1);
    EXPECT_EQ(gParticleStack[0]->pos[0], 30256);
    obj_Free(edge);
    prt_Init();
    // The point lies in the first three boxes. WDOOR is passed over for want of an underscore in
    // second place, and W_TINY comes before W_BIG.
    GameObject* area = Make(okd_SPRITE, 15000, 15000, 15000, rui_InitBeamArea);
    ASSERT_EQ(area->behave, rui_UpdateBeamArea);
    EXPECT_EQ(rui_BeamArea(area)->zone, &zones[1]);
    // 200 / 2 - 256 = -156. A negative half size has to count as no spread, so all twenty sparkles
    // below sit exactly at 15000.
    EXPECT_EQ(rui_BeamArea(area)->halfSize[0], -156);
    for (int i = 0; i < 20; i++) area->behave(area);
    ASSERT_EQ(gParticleCount, 20);
    for (int i = 0; i < gParticleCount; i++) {
        EXPECT_EQ(gParticleStack[i]->pos[0], 15000);
        EXPECT_EQ(gParticleStack[i]->pos[2], 15000);
    }
    // The zone's flags share the name array, in the byte at ZONE_FLAG_BYTE.
    zones[1].name[ZONE_FLAG_BYTE] = char(tzf_DONE);
    area->behave(area);
    EXPECT_EQ(gParticleCount, 20) << "a done zone sparkles no more";

    // Outside the tiny box but inside the big one, whose half size is 10000 / 2 - 256 = 4744.
    GameObject* big = Make(okd_SPRITE, 11000, 15000, 11000, rui_InitBeamArea);
    EXPECT_EQ(rui_BeamArea(big)->zone, &zones[2]);
    EXPECT_EQ(big->pos[0], 15000) << "moved to the box centre";
    EXPECT_EQ(rui_BeamArea(big)->halfSize[1], 4744);
    GameObject* outside = Make(okd_SPRITE, 40000, 15000, 40000, rui_InitBeamArea);
    EXPECT_TRUE(outside->flagsA & ofa_REMOVED);
}

TEST_F(RuinsMachinesTest, ABarrierLoweredMidRiseDropsItsColliderAtOnce)
{
    GameObject* barrier = Make(okd_RIGID, 5000, 0, 5000, rui_InitBarrier);
    RuinsBarrierArea& b = *rui_Barrier(barrier);
    ASSERT_NE(b.collider, nullptr);
    EXPECT_EQ(b.glow, 4096);
    EXPECT_EQ(b.collider->min[0], -2048);
    EXPECT_EQ(b.collider->max[2], 614);
    // Init leaves the barrier fully up; starting from 0 lets the test catch it halfway through a
    // rise.
    b.glow = 0;
    b.request = 1;
    // The glow changes by 128 a frame, so three frames give 384 and one frame of lowering gives
    // 256.
    Run(barrier, 3);
    EXPECT_EQ(b.glow, 384);
    EXPECT_FALSE(b.collider->disabled);
    b.request = 2;
    Run(barrier, 1);
    EXPECT_TRUE(b.collider->disabled) << "at once";
    EXPECT_EQ(b.glow, 256);
    // The glow reaches 0 and the request clears itself, which marks the move as finished.
    Run(barrier, 2);
    EXPECT_EQ(b.glow, 0);
    EXPECT_EQ(b.request, 0);
    EXPECT_EQ(barrier->colour[0], 0);
    b.request = 1;
    // The collider is back on the first frame of the rise, long before the barrier is bright: 86 *
    // 128 / 4096 comes to 2 in whole numbers.
    Run(barrier, 1);
    EXPECT_FALSE(b.collider->disabled);
    EXPECT_EQ(barrier->colour[0], 86 * 128 / 4096);
}

TEST_F(RuinsMachinesTest, TheFanTurnsByFiveHundredOnTheFirstRequestOnly)
{
    GameObject* fan = Make(okd_RIGID, 5000, 0, 5000, rui_InitFan);
    // The test hangs the update on by hand, so the result does not depend on which behave init
    // chose.
    fan->behave = rui_UpdateFan;
    RuinsFanArea& f = *rui_Fan(fan);
    EXPECT_EQ(f.baseHeading, u16(-220));
    Run(fan, 10);
    EXPECT_EQ(fan->yaw, u16(-220)) << "no request, no turn";
    f.request = 1;
    Run(fan, 52);
    // turn runs from 0 to 4096 and is scaled to 500 units of heading, which ends at -220 + 500 =
    // 280.
    EXPECT_EQ(f.turn, 4096);
    EXPECT_EQ(f.request, 0);
    EXPECT_EQ(fan->yaw, u16(-220 + 500));
    // turn is already at its end, so a later request is only cleared.
    f.request = 1;
    Run(fan, 1);
    EXPECT_EQ(f.request, 0);
    EXPECT_EQ(fan->yaw, u16(-220 + 500));
}

TEST_F(RuinsMachinesTest, ThePlasmaIdlesHiddenUntilStartedThenGrowsWithItsRing)
{
    GameObject* field = Make(okd_RIGID, 5000, 0, 5000, rui_InitPlasma);
    // rui_StartPlasma finds the field by this name.
    field->name = "RM PLASMA";
    PlasmaArea& p = *rui_Plasma(field);
    ASSERT_NE(p.outerRing, nullptr);
    EXPECT_EQ(p.outerRing->scale[0], 230);
    // Draw is called as well as behave here, since Run would leave it out.
    for (int i = 0; i < 50; i++) field->behave(field), field->draw(field);
    EXPECT_TRUE(field->flagsA & ofa_HIDDEN);
    EXPECT_EQ(p.plasmaFrames, 0);
    EXPECT_EQ(field->yaw, 0);
    EXPECT_EQ(gParticleCount, 0);
    rui_StartPlasma("RM PLASMA");
    EXPECT_FALSE(field->flagsA & ofa_HIDDEN);
    EXPECT_EQ(Live("LIGHTNING"), 1);
    for (int i = 0; i < 16; i++) field->behave(field), field->draw(field);
    EXPECT_EQ(gParticleCount, 2) << "every eighth frame";
    // The growth starts at 1 and gains 30 a frame: 481 after 16 frames. The scale follows as 481 /
    // 16 + 1 = 31, and the outer ring shares it.
    EXPECT_EQ(p.plasmaGrowth, 1 + 16 * 30);
    EXPECT_EQ(field->scale[1], (1 + 16 * 30) / 16 + 1);
    EXPECT_EQ(p.outerRing->scale[1], field->scale[1]);
    EXPECT_EQ(field->yaw, 16 * 20);
    // The outer ring turns the other way, 25 a frame against the field's 20.
    EXPECT_EQ(p.outerRing->yaw, u16(-16 * 25));
}

TEST_F(RuinsMachinesTest, TheMagicTorchBurnsWithTheSecondFlame)
{
    GameObject* torch = Make(okd_LOGIC, 0, 0, 0, rui_InitMagicTorch);
    // Elements count from 0, so 1 is the second flame.
    EXPECT_EQ(torch->area.torch.element, 1);
}

TEST_F(RuinsMachinesTest, ThePostsZapPlaysOnceWhileItFlashes)
{
    // The fixture does not save gTrapCalls, so the test does. Keep to EXPECT until the restore
    // below, as a failed ASSERT would return before it.
    const TrapCalls saved = gTrapCalls;
    gTrapCalls.takeHit = [](GameObject*) {};
    GameObject* post = Make(okd_RIGID, 5000, 0, 5000, rui_InitPolder);
    hero->pos[0] = 6000, hero->pos[1] = 0, hero->pos[2] = 5000;
    rui_Polder(post)->charge = 4096 + 200;   // three frames in a flash
    Run(post, 3);
    EXPECT_EQ(Live("SWORD2"), 1);
    EXPECT_NE(rui_Polder(post)->zapChannel, nullptr);
    gTrapCalls = saved;
}

class RuinsBoulderTest : public RuinsMachinesTest {
protected:
    GameObject* boulder = nullptr;
    void SetUp() override
    {
        RuinsMachinesTest::SetUp();
        boulder = Make(okd_RIGID, 60000, 4096, 16000, rui_InitBoulder);
    }
    SnowBoulderArea& B() { return *rui_SnowBoulder(boulder); }
    // Frames until it stands at its home, rolling.
    int Rise()
    {
        // The cap ends the loop even if the boulder never gets to state 1. State 0 rises, 1 rolls
        // and 2 is shattered.
        int frames = 0;
        while (B().boulderState != 1 && frames < 100) boulder->behave(boulder), frames++;
        EXPECT_EQ(boulder->pos[1], 4096);
        return frames;
    }
};

TEST_F(RuinsBoulderTest, UntouchedItShattersAtItsTracksEndAndNeverStraysBeyondItsSteer)
{
    EXPECT_EQ(boulder->radius, 3481);
    Run(boulder, 1);
    EXPECT_LT(boulder->pos[1], 4096 - 10000) << "rising out of the ground";
    // With the frame already run that makes 28, the same count as the full rise after the
    // shattering below.
    EXPECT_EQ(Rise(), 27);
    // So far to the side that the boulder steers as hard as it can, which puts its sideways limit
    // to the test.
    hero->pos[0] = 0, hero->pos[2] = 16000 + 50000;   // far to its +z side
    int frames = 0;
    while (B().boulderState == 1 && frames < 400) {
        boulder->behave(boulder), frames++;
        ASSERT_LE(boulder->pos[2], 16000 + BOULDER_STEER + 100);
        // Checked only while it still rolls, because the frame that ends the roll may carry it
        // past the end of the track.
        if (B().boulderState == 1) {
            EXPECT_GE(boulder->pos[0], 60000 - BOULDER_TRACK);
        }
    }
    EXPECT_EQ(frames, 205);
    EXPECT_EQ(B().boulderState, 2);
    EXPECT_EQ(gHits, 0);
    Run(boulder, 1);
    EXPECT_EQ(boulder->pos[0], 60000);
    EXPECT_EQ(boulder->pos[1], 4096 - 12288) << "back under its home";
    Run(boulder, 10);
    EXPECT_EQ(B().boulderState, 0) << "and comes again";
    EXPECT_EQ(Rise(), 28);
    // After a second coming there is still one play of each loop, so the passes do not pile up
    // sounds.
    EXPECT_EQ(Live("BOULDER_STONES"), 1);
    EXPECT_EQ(Live("CRUMBLE"), 1);
}

TEST_F(RuinsBoulderTest, TouchingItHurtsTheHeroUnlessHisShieldIsUpAndShattersEitherWay)
{
    Rise();
    // No contact pass runs here, so the test sets and clears the touching flag itself.
    boulder->flagsA |= ofa_TOUCHING;
    Run(boulder, 1);
    EXPECT_EQ(gHits, 1);
    EXPECT_EQ(B().boulderState, 2);
    boulder->flagsA &= ~ofa_TOUCHING;
    // Starts from the shattered state, so this covers the wait under the ground as well as the
    // rise, within the cap of 100 frames.
    Rise();
    gHeroShield = 1;
    boulder->flagsA |= ofa_TOUCHING;
    Run(boulder, 1);
    EXPECT_EQ(gHits, 1) << "shielded";
    EXPECT_EQ(B().boulderState, 2);
}

}   // namespace
