// The volcano's animals and the shooter map's flyers: the birds' height band, the flight chosen at a
// path choice, the lizard's pauses, the flyers' first shots and their timers with a full pool, the
// wreck's burst, V_SHOOTER3's stages, V_SHOOTER4's heading window, V_SHOOTER5's veer and the split.
#include <gtest/gtest.h>

#include <string>

#include "hero/bow.h"
#include "regions/volcano/volcano.h"
#include "tests/regions/frame_fixture.h"
#include "world/camera.h"

namespace {

using namespace frame_fixture;

const char* const kCreatureKeys[] = { "V_SHOOTER1", "V_SHOOTER2",  "V_SHOOTER3", "V_SHOOTER4",     "V_SHOOTER5",
                                      "V_SHOOTER6", "V_PAPAGEI",   "V_BUTTERFLY", "V_SHACHLIZZARD" };
const char* const kAttackKeys[] = { "W_SHOOTER" };

constexpr i32 kHigh = VLC_FLYER_HEIGHT;

int CountBehaving(ObjectCallback behave)
{
    int n = 0;
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i]->behave == behave && !(gCurrentLive[i]->flagsA & ofa_REMOVED)) n++;
    return n;
}

GameObject* NthBehaving(ObjectCallback behave, int nth)
{
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i]->behave == behave && !(gCurrentLive[i]->flagsA & ofa_REMOVED) && nth-- == 0)
            return gCurrentLive[i];
    return nullptr;
}

// The explosion sprites a wreck made: what they alone are given.
int CountBursts()
{
    int n = 0;
    for (int i = 0; i < gLiveCount; i++) {
        const GameObject* o = gCurrentLive[i];
        if (o->kind == okd_SPRITE && o->range == 0 && (o->flagsA & 0x124) == 0x124 && !(o->flagsA & 0x4400)) n++;
    }
    return n;
}

// Takes every free record but `spare`.
void FillPool(int spare)
{
    while (gLiveCount < OBJECT_POOL_SIZE - spare && obj_Create(okd_LOGIC)) {
    }
}

VolcanoFlyerArea* Area(GameObject* cr) { return vlc_Area<VolcanoFlyerArea>(cr); }

class VolcanoShootersTest : public FrameCreatureTest {
protected:
    i32 focus[3] = {};
    void SetUp() override
    {
        for (int k = 0; k < 3; k++) focus[k] = gCameraFocus[k];
        Start(7, vlc_CreateCreature, kCreatureKeys, kAttackKeys);
        // The camera ahead of the spawn point: no flyer is past it.
        gCameraFocus[0] = kAt[0], gCameraFocus[1] = kGround, gCameraFocus[2] = kAt[2] + 8192;
    }
    void TearDown() override
    {
        for (int k = 0; k < 3; k++) gCameraFocus[k] = focus[k];
        gWaypoints = nullptr;
        gWaypointCount = 0;
        FrameCreatureTest::TearDown();
    }
    // One frame of the behaviour, the think timer left as it runs.
    static void Step(GameObject* cr, int frames = 1)
    {
        for (int f = 0; f < frames; f++) cr->behave(cr);
    }
};

// --- the animals ------------------------------------------------------------------------------

// Without gravity both height pulls apply each frame: a bird settles between 2048 and 4096 over
// the ground, from below or above, and inside the band it stays where it is.
TEST_F(VolcanoShootersTest, ABirdWithoutGravitySettlesInTheBand)
{
    for (const char* key : { "V_PAPAGEI", "V_BUTTERFLY" })
        for (i32 start : { 0, 1000, 3000, 9000, 20000 }) {
            Restart();
            GameObject* cr = Make(key);
            ASSERT_NE(cr, nullptr);
            ASSERT_FALSE(cr->flagsA & ofa_GRAVITY) << key;
            cr->ground = kGround;
            cr->pos[1] = kGround + start;
            const bool butterfly = std::string(key) == "V_BUTTERFLY";
            const i32 wobble = butterfly ? 204 : 0;
            for (int f = 0; f < 200; f++) Frame(cr);
            EXPECT_GE(cr->pos[1], kGround + 2048 - wobble) << key << " from " << start;
            EXPECT_LE(cr->pos[1], kGround + 4096 + wobble) << key << " from " << start;
            if (butterfly || start != 3000) continue;
            EXPECT_EQ(cr->pos[1], kGround + 3000) << "inside the band the pulls cancel";
        }
    // With gravity applied only the upper pull is left.
    GameObject* cr = Make("V_PAPAGEI");
    ASSERT_NE(cr, nullptr);
    cr->flagsA |= ofa_GRAVITY;
    cr->ground = kGround;
    cr->pos[1] = kGround + 3000;
    for (int f = 0; f < 20; f++) Frame(cr);
    EXPECT_EQ(cr->pos[1], kGround + 4096);
}

// A cross of waypoints round the spawn point, 6144 apart: 0 the middle, 1 north, 2 south, 3 east,
// 4 west.
struct Cross {
    Waypoint nodes[5];
    Cross()
    {
        const u16 x = u16(kAt[0] / 64), z = u16(kAt[2] / 64), y = u16(kGround / 64), d = 96;
        const u16 at[5][2] = { { x, z }, { x, u16(z - d) }, { x, u16(z + d) }, { u16(x + d), z }, { u16(x - d), z } };
        for (int n = 0; n < 5; n++) {
            nodes[n] = Waypoint{ at[n][0], y, at[n][1], 0, { 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF }, {} };
            if (n) nodes[n].next[0] = 0;
        }
        for (u16 n = 1; n < 5; n++) nodes[0].next[n - 1] = n;
    }
};

// The hero near at a path choice: the animal heads for the node away from him, and keeps to it
// however he moves until its think timer has run out and it chooses again.
TEST_F(VolcanoShootersTest, AFlightChosenAtAPathChoiceHoldsUntilTheNext)
{
    Cross cross;
    gWaypoints = cross.nodes;
    gWaypointCount = 5;
    GameObject* cr = Make("V_SHACHLIZZARD");
    ASSERT_NE(cr, nullptr);
    CreatureArea& c = cr->area.creature;
    const i32 north = kAt[2] - 6144, south = kAt[2] + 6144;
    PlaceHero(3072);   // north, within its flight distance
    c.pathNode = 0;
    c.pathState = aps_NEXT;
    c.thinkTimer = 0;
    Area(cr)->attackDone = 1;
    Step(cr);
    EXPECT_EQ(c.target[2], south) << "away from the hero";
    EXPECT_EQ(Area(cr)->attackDone, 0) << "cleared at the choice";
    EXPECT_GE(c.thinkTimer, 100);
    EXPECT_LT(c.thinkTimer, 100 + 32);
    // The hero south of it now: no new choice while the timer runs, even with a node wanted.
    hero->pos[2] = kAt[2] + 3072;
    int frames = 0;
    while (c.thinkTimer >= 1 && frames < 40) {
        c.pathState = aps_NEXT;
        Step(cr);
        frames++;
        EXPECT_EQ(c.target[2], south) << frames;
    }
    c.pathNode = 0;
    c.pathState = aps_NEXT;
    Step(cr);
    EXPECT_EQ(c.target[2], north) << "the next choice flees him anew";
}

// A new lizard's pause timer is 0: it falls below 0 on the first frame, and the first stand-or-walk
// decision comes on the second; then every 960 ticks.
TEST_F(VolcanoShootersTest, ANewLizardDecidesToStandOrWalkOnItsSecondFrame)
{
    int stood = 0, walked = 0;
    for (int n = 0; n < 12; n++) {
        Restart();
        GameObject* cr = Make("V_SHACHLIZZARD");
        ASSERT_NE(cr, nullptr);
        const i16 rate = cr->visual.sprite.anim.speed;
        ASSERT_NE(rate, 0);
        ASSERT_NE(rate, 32);
        Frame(cr);
        EXPECT_EQ(cr->visual.sprite.anim.speed, rate) << "no decision on the first frame";
        EXPECT_EQ(Area(cr)->timer, -16);
        Frame(cr);
        EXPECT_EQ(Area(cr)->timer, 960 - 16);
        if (cr->visual.sprite.anim.speed == 0) {
            EXPECT_EQ(cr->speed, 0);
            stood++;
        } else {
            EXPECT_EQ(cr->visual.sprite.anim.speed, 32);
            EXPECT_EQ(cr->speed, kWalk / 4);
            walked++;
        }
        for (int f = 0; f < 59; f++) Frame(cr);
        EXPECT_EQ(Area(cr)->timer, 0) << "60 frames of 16 ticks";
    }
    EXPECT_GT(stood, 0);
    EXPECT_GT(walked, 0);
}

// --- the flyers -------------------------------------------------------------------------------

TEST_F(VolcanoShootersTest, TheFirstShotsComeOnTheFirstFrame)
{
    GameObject* one = Make("V_SHOOTER1");
    ASSERT_NE(one, nullptr);
    Frame(one);
    EXPECT_EQ(one->pos[1], kHigh);
    EXPECT_EQ(one->range, 204800);
    ASSERT_EQ(CountBehaving(wpn_UpdateFireball), 1);
    const GameObject* f = NthBehaving(wpn_UpdateFireball, 0);
    EXPECT_EQ(f->fallSpeed, -100);
    EXPECT_EQ(f->radius, 102);
    EXPECT_EQ(f->height, 409);
    EXPECT_TRUE(f->flagsB & 0x40);
    EXPECT_EQ(Area(one)->shotTimer, 240);
    for (int i = 0; i < 14; i++) Frame(one);
    EXPECT_EQ(CountBehaving(wpn_UpdateFireball), 1) << "240 ticks to the next";
    Frame(one);
    Frame(one);
    EXPECT_EQ(CountBehaving(wpn_UpdateFireball), 2);

    GameObject* two = Make("V_SHOOTER2");
    ASSERT_NE(two, nullptr);
    Frame(two);
    ASSERT_EQ(CountBehaving(crt_UpdateMissile), 1);
    const GameObject* m = NthBehaving(crt_UpdateMissile, 0);
    EXPECT_EQ(m->yaw, 2048);
    EXPECT_EQ(m->visual.sprite.anim.speed, 32);
    EXPECT_FALSE(m->flagsA & ofa_SHADOW);
    EXPECT_GE(Area(two)->shotTimer, 960);
    EXPECT_LE(Area(two)->shotTimer, 960 + 1023);
    EXPECT_EQ(two->yaw, 2048);
}

TEST_F(VolcanoShootersTest, WithNoFreeRecordTheShotTimerIsSetAgain)
{
    GameObject* one = Make("V_SHOOTER1");
    GameObject* two = Make("V_SHOOTER2");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    FillPool(0);
    Frame(one);
    Frame(two);
    EXPECT_EQ(CountBehaving(wpn_UpdateFireball), 0);
    EXPECT_EQ(CountBehaving(crt_UpdateMissile), 0);
    EXPECT_EQ(Area(one)->shotTimer, 240);
    EXPECT_GE(Area(two)->shotTimer, 960);
    EXPECT_LE(Area(two)->shotTimer, 960 + 1023);
}

// A shot-down flyer becomes a wreck that sinks, shrinks and tumbles; below 1024 it bursts into
// eight explosions though it struck nothing, fewer when the pool is short.
TEST_F(VolcanoShootersTest, AWreckBurstsBelow1024WithNothingStruck)
{
    for (int spare : { -1, 3 }) {
        Restart();
        GameObject* cr = Make("V_SHOOTER1");
        ASSERT_NE(cr, nullptr);
        EXPECT_EQ(cr->onDeath, vlc_OnShooterDeath);
        cr->flagsA |= ofa_DEAD;
        cr->onDeath(cr);
        EXPECT_EQ(cr->behave, vlc_UpdateShooterWreck);
        EXPECT_FALSE(cr->flagsA & ofa_DEAD);
        EXPECT_TRUE(cr->flagsA & ofa_TERRAIN);
        EXPECT_EQ(cr->typeMask, 0u);
        EXPECT_EQ(cr->visual.sprite.anim.speed, 144);
        cr->pos[1] = 1024 + 256;
        cr->flagsA &= ~ofa_BLOCKED;
        if (spare >= 0) FillPool(spare);
        Frame(cr);
        Frame(cr);
        EXPECT_EQ(cr->pos[1], 1024);
        EXPECT_FALSE(cr->flagsA & ofa_REMOVED) << "not yet below";
        EXPECT_EQ(cr->scale[0], 256 - 16);
        EXPECT_EQ(cr->scale[2], 256 - 16);
        EXPECT_EQ(CountBursts(), 0);
        Frame(cr);
        EXPECT_TRUE(cr->flagsA & ofa_REMOVED);
        EXPECT_EQ(CountBursts(), spare < 0 ? 8 : spare);
        for (int i = 0; i < gLiveCount; i++) {
            const GameObject* e = gCurrentLive[i];
            if (e == cr || e->kind != okd_SPRITE || e->range != 0) continue;
            EXPECT_GE(e->scale[0], 232 / 2);
            EXPECT_LE(e->scale[0], 232 * 3 / 4);
            EXPECT_EQ(e->pos[1], cr->pos[1]);
        }
    }
    // Shrinking stops once at or below 196; one that struck something bursts at any height.
    Restart();
    GameObject* cr = Make("V_SHOOTER4");
    ASSERT_NE(cr, nullptr);
    cr->onDeath(cr);
    cr->pos[1] = 100000;
    for (int f = 0; f < 20; f++) Frame(cr);
    EXPECT_EQ(cr->scale[0], 192);
    EXPECT_FALSE(cr->flagsA & ofa_REMOVED);
    cr->flagsA |= ofa_BLOCKED;
    Frame(cr);
    EXPECT_TRUE(cr->flagsA & ofa_REMOVED);
}

// Its stage is a word of its own: wherever the level placed it, it circles first.
TEST_F(VolcanoShootersTest, AThirdShooterCirclesFirstWhereverItIsPlaced)
{
    gCameraFocus[2] = kCells * 2048;
    for (int cell : { 0, 2, 5 }) {
        Restart();
        const i32 at[3] = { kAt[0], kGround, cell * 2048 + 1024 };
        GameObject* cr = Make("V_SHOOTER3", at);
        ASSERT_NE(cr, nullptr);
        cr->yaw = 0;
        for (int f = 1; f <= 4; f++) {
            Frame(cr);
            EXPECT_EQ(cr->yaw, 128 * f) << "cell " << cell;
            EXPECT_EQ(cr->speed, kWalk) << "cell " << cell;
            EXPECT_EQ(cr->life, LIFE_ENDLESS) << "cell " << cell;
        }
        EXPECT_EQ(Area(cr)->stage, 0) << "cell " << cell;
    }
}

// Past the camera it keeps pace with it for 1440 ticks, then turns on the hero at once and dives at
// four times its pace with a life of 2400.
TEST_F(VolcanoShootersTest, AThirdShooterPacesTheCameraThenDives)
{
    GameObject* cr = Make("V_SHOOTER3");
    ASSERT_NE(cr, nullptr);
    gCameraFocus[2] = kAt[2] - 1;
    Frame(cr);
    EXPECT_EQ(Area(cr)->stage, 1);
    EXPECT_EQ(cr->pos[2], gCameraFocus[2]);
    gCameraFocus[2] -= 4000;
    int frames = 1;
    while (Area(cr)->stage == 1 && frames < 200) {
        Frame(cr);
        frames++;
        if (Area(cr)->stage == 1) {
            EXPECT_EQ(cr->pos[2], gCameraFocus[2]);
        }
    }
    EXPECT_EQ(frames, 91) << "1440 ticks and one";
    EXPECT_EQ(Area(cr)->stage, 3);
    EXPECT_EQ(cr->speed, 4 * kWalk);
    EXPECT_EQ(cr->life, 2400);
    EXPECT_EQ(cr->yaw, ai_GetTargetHeading(cr->pos, hero->pos));
    const u16 dive = cr->yaw;
    hero->pos[0] += 8000;
    for (int f = 0; f < 5; f++) Frame(cr);
    EXPECT_EQ(cr->yaw, dive) << "straight on";
    EXPECT_EQ(cr->speed, 4 * kWalk);
}

TEST_F(VolcanoShootersTest, AFourthShootersHeadingNeverLeavesItsWindow)
{
    GameObject* cr = Make("V_SHOOTER4");
    ASSERT_NE(cr, nullptr);
    const i32 places[][2] = { { 0, -9000 }, { 9000, 0 }, { 0, 9000 }, { -9000, 0 }, { 3000, 9000 }, { -3000, 9000 } };
    for (const auto& p : places) {
        hero->pos[0] = cr->pos[0] + p[0];
        hero->pos[2] = cr->pos[2] + p[1];
        for (int f = 0; f < 40; f++) {
            Frame(cr);
            EXPECT_GE(cr->yaw, 1800) << p[0] << " " << p[1];
            EXPECT_LE(cr->yaw, 2200) << p[0] << " " << p[1];
            EXPECT_EQ(cr->roll, (cr->yaw + 2048) & 4095);
        }
    }
    // Straight behind it along the map, the hero is followed exactly.
    hero->pos[0] = cr->pos[0];
    hero->pos[2] = cr->pos[2] + 9000;
    for (int f = 0; f < 10; f++) Frame(cr);
    EXPECT_EQ(cr->yaw, 2048);
}

// It veers to its side for 480 ticks, homes on the hero to 1920, then turns away along the map;
// having struck something it homes at once.
TEST_F(VolcanoShootersTest, AFifthShooterVeersHomesAndTurnsAway)
{
    for (u8 side : { 0, 1 }) {
        Restart();
        PlaceHero(9000);
        GameObject* cr = Make("V_SHOOTER5");
        ASSERT_NE(cr, nullptr);
        Area(cr)->creature.courage = side;
        cr->yaw = 2048;
        Frame(cr);
        EXPECT_EQ(cr->yaw, side ? 2048 - 128 : 2048 + 128) << "towards " << (side ? 1024 : 3072);
        for (int f = 1; f < 30; f++) Frame(cr);   // age 480
        EXPECT_EQ(cr->yaw, side ? 1024 : 3072);
        Frame(cr);
        EXPECT_EQ(cr->yaw, side ? 1024 - 128 : 3072 + 128) << "homing on the hero, north";
        for (int f = 31; f < 121; f++) Frame(cr);   // age 1936
        EXPECT_GT(Area(cr)->timer, 1920);
        EXPECT_EQ(cr->roll, (cr->yaw + 2048) & 4095);
        for (int f = 0; f < 20; f++) Frame(cr);
        EXPECT_EQ(cr->yaw, 2048);
    }
    GameObject* cr = Make("V_SHOOTER5");
    ASSERT_NE(cr, nullptr);
    cr->yaw = 1024;
    cr->flagsA |= ofa_BLOCKED;
    Area(cr)->creature.courage = 1;
    Frame(cr);
    EXPECT_EQ(cr->yaw, 1024 - 128) << "towards the hero, not its side's 1024";
}

// On touching the hero or well past the camera it is gone and two untracked V_SHOOTER5 fly on from
// either side of it, each at age 0.
TEST_F(VolcanoShootersTest, ASixthShooterSplitsIntoAnUntrackedPair)
{
    for (int why = 0; why < 3; why++) {
        Restart();
        GameObject* cr = Make("V_SHOOTER6");
        ASSERT_NE(cr, nullptr);
        gCameraFocus[2] = why == 1 ? kAt[2] - 14337 : kAt[2] - 14336;
        if (why == 2) cr->flagsA |= ofa_TOUCHING;
        Frame(cr);
        EXPECT_EQ(cr->contactMask, 4096u);
        EXPECT_EQ(cr->yaw, 2048);
        if (why == 0) {
            EXPECT_FALSE(cr->flagsA & ofa_REMOVED) << "exactly 14336 past is not beyond";
            EXPECT_EQ(CountBehaving(vlc_UpdateShooter5), 0);
            continue;
        }
        EXPECT_TRUE(cr->flagsA & ofa_REMOVED) << why;
        ASSERT_EQ(CountBehaving(vlc_UpdateShooter5), 2) << why;
        for (int n = 0; n < 2; n++) {
            GameObject* half = NthBehaving(vlc_UpdateShooter5, n);
            EXPECT_LT((i16)half->creatureId, 0) << "untracked";
            EXPECT_EQ(Area(half)->timer, 0) << "age";
            const u8 side = Area(half)->creature.courage;
            EXPECT_LE(side, 1);
            EXPECT_EQ(half->pos[0], kAt[0] + (side ? 1024 : -1024));
            EXPECT_EQ(half->pos[2], kAt[2]);
        }
        EXPECT_NE(Area(NthBehaving(vlc_UpdateShooter5, 0))->creature.courage,
                  Area(NthBehaving(vlc_UpdateShooter5, 1))->creature.courage);
    }
}

}   // namespace
