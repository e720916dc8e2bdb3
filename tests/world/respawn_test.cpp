// Respawn points: none active gives (-1, -1, -1), the hero near a point activates the first one of
// its square, zones activate the first point inside them, and an inactive point's glow fades.
#include "world/respawn.h"

#include <gtest/gtest.h>

#include "hero/hero.h"
#include "shell/frame.h"
#include "shell/mainloop.h"
#include "world/object.h"
#include "world/trigger.h"

namespace {

// Runs respawn points in the real object list with a hero who starts far away, at 100000, so that
// a point becomes active only through what the test does. A test activates a point through
// spn_Activate, the point's own behave or a zone, and reads the outcome from area.spawn.active or
// spn_GetRespawnPos. spn_Init runs before and after each test because the active point is state
// kept outside the fixture.
class RespawnTest : public ::testing::Test {
protected:
    GameObject* hero = nullptr;
    void SetUp() override
    {
        gFrameStep = 4096;
        gPauseListOpen = 0;
        obj_ResetAll();
        spn_Init();
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        hero->pos[0] = hero->pos[2] = 100000;
        gHeroObject = hero;
    }
    void TearDown() override
    {
        obj_ResetAll();
        spn_Init();
        gHeroObject = nullptr;
    }
    static GameObject* Point(i32 x, i32 z)
    {
        const i32 pos[3] = { x, 0, z };
        spn_Create(pos);
        // Relies on spn_Create putting the new object last in the live list.
        return gCurrentLive[gLiveCount - 1];
    }
};

TEST_F(RespawnTest, NoActivePointGivesMinusOnes)
{
    const i32* p = spn_GetRespawnPos();
    EXPECT_EQ(p[0], -1);
    EXPECT_EQ(p[1], -1);
    EXPECT_EQ(p[2], -1);
}

TEST_F(RespawnTest, WalkingNearEitherOfTwoPointsInASquareActivatesTheFirst)
{
    GameObject* first = Point(4100, 4100);
    GameObject* second = Point(6000, 6000);
    hero->pos[0] = 6000, hero->pos[1] = second->pos[1], hero->pos[2] = 6000;
    // The hero stands right on the second point, height included, yet the respawn position becomes
    // the first one's 4100: the choice goes by the square and not by the distance.
    second->behave(second);
    EXPECT_EQ(first->area.spawn.active, 1);
    EXPECT_EQ(second->area.spawn.active, 0);
    EXPECT_EQ(spn_GetRespawnPos()[0], 4100);
}

TEST_F(RespawnTest, TheOldPointFadesWhenAnotherIsActivated)
{
    GameObject* a = Point(4100, 4100);
    GameObject* b = Point(40000, 40000);
    spn_Activate(a);
    // Full glow is set by hand. At a frame step of 4096 a draw takes 64 from it, so 4096 is used
    // up after 64 draws.
    a->area.spawn.glowLevel = 4096;
    spn_Activate(b);
    EXPECT_EQ(a->area.spawn.active, 0);
    int frames = 0;
    while (a->area.spawn.glowLevel > 0 && frames < 100) a->draw(a), frames++;
    EXPECT_EQ(frames, 64);
}

TEST_F(RespawnTest, AZoneActivatesOnlyAPointInsideItsBox)
{
    GameObject* a = Point(4100, 4100);
    TriggerZone zone = {};
    zone.min[0] = zone.min[2] = 8192;
    zone.max[0] = zone.max[2] = 16384;
    spn_ActivateInZone(&zone);
    EXPECT_EQ(spn_GetRespawnPos()[0], -1);
    // A point exactly on the lower edge of the box, here 4100, counts as inside.
    zone.min[0] = zone.min[2] = 4100;
    spn_ActivateInZone(&zone);
    EXPECT_EQ(a->area.spawn.active, 1);
}

}   // namespace
