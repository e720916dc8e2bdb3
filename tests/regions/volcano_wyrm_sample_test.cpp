// The wyrm on the written sample map 4: the way in wakes it before its hole, its head has its two
// eyes, it turns after the hero, every part's wounds drain its one pool, and it sinks back into the
// wall, where its end shows the dragon's platform; the small wyrm waits in the west wall.
#include <gtest/gtest.h>

#include <cstring>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/model.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "tests/regions/volcano_load_fixture.h"
#include "tools/volcano_writer.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

class VolcanoWyrmSampleTest : public VolcanoLoadTest {
protected:
    void SetUp() override
    {
        VolcanoLoadTest::SetUp();
        gVolcanoWyrmFight = {};
        gFrameStep = 4096;
    }
    void TearDown() override
    {
        gVolcanoWyrmFight = {};
        RegionLoadTest::TearDown();
    }
    static void Play(int frames)
    {
        for (int f = 0; f < frames; f++) obj_UpdateAll();
    }
    static int Behaving(ObjectCallback behave)
    {
        int n = 0;
        for (int i = 0; i < gLiveCount; i++) n += gCurrentLive[i]->behave == behave && !(gCurrentLive[i]->flagsA & ofa_REMOVED);
        return n;
    }
};

TEST_F(VolcanoWyrmSampleTest, TheWyrmWakesFollowsTheHeroAndSinksBackIntoTheWall)
{
    Enter(7, 4, 0);
    if (HasFatalFailure()) return;
    for (const char* zone : { "_WYRMATTACK1", "_WYRMATTACK2", "_WYRMATTACK3", "_WYRMFIRE1", "_WYRMFIRE2" })
        EXPECT_NE(trg_FindZone(zone), nullptr) << zone;
    for (const char* sound : { "VBOSS_HIT", "VBOSS_MOVE", "VBOSS_DEAD", "VBOSS_BALLHIT", "VBOSS_ATTACK", "EARTHQUAKE" })
        EXPECT_GE(snd_FindSound(sound), 0) << sound;
    for (const char* rule : { "V_WYRM", "V_WYRM_HEAD", "V_WYRM_EAR", "V_WYRM_EX" }) EXPECT_NE(rul_FindCreature(rule), nullptr) << rule;
    EXPECT_EQ(Behaving(vlc_UpdateSmallWyrm), 1) << "the small wyrm in the west wall";
    GameObject* hero = gHeroObject;
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(trg_IsObjectInZone("W_MUSICON", hero)) << "the way in wakes the wyrm";
    EXPECT_TRUE(trg_IsObjectInZone("_WYRMATTACK1", hero));

    vlc_HandleWalkIn("W_MUSICON");
    ASSERT_TRUE(vlc_WyrmAlive());
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    GameObject* body = f.body;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->pos[0], 138076);
    EXPECT_EQ(body->pos[2], 137216);
    EXPECT_NE(body->visual.rigid.model, i16(ren_FindModel("NO SUCH MODEL")));
    EXPECT_EQ(body->visual.rigid.model, i16(ren_FindModel("BODYPART")));
    EXPECT_GE(f.head->visual.animated.model, 0);
    EXPECT_EQ(f.eyes.count, 2) << "the head's model marks two eye vertices";
    EXPECT_EQ(f.hitPoints, 400);
    EXPECT_EQ(gSaveAllowed, 0u);

    // Out of the attack zones on the east side, once its attack is over it turns its head after him.
    hero->pos[0] = body->pos[0] + 12288;
    hero->pos[2] = 129024;
    Play(150);
    for (int i = 0; i < 600 && (f.attack || f.aimLocked); i++) Play(1);
    Play(30);
    EXPECT_EQ(f.attack, 0);
    EXPECT_EQ(f.aim[0], hero->pos[0]);
    EXPECT_GT(f.head->pos[0], body->pos[0]) << "the neck swings east";

    // Every part's wounds drain the pool.
    GameObject* parts[] = { body, f.segments[2], f.segments[12], f.head, f.ears[0], f.ears[1] };
    int pool = f.hitPoints;
    for (GameObject* p : parts) {
        p->hitPoints = u16(p->hitPoints - 30);
        Play(1);
        pool -= 30;
        EXPECT_EQ(f.hitPoints, pool);
    }
    f.head->hitPoints = 1;
    Play(1);
    EXPECT_EQ(f.hitPoints, 0);
    int frames = 0;
    while (vlc_WyrmAlive() && frames < 400) Play(1), frames++;
    EXPECT_FALSE(vlc_WyrmAlive());
    EXPECT_NEAR(frames, 184, 3) << "the death run back into the wall";
    EXPECT_EQ(gVolcanoState.wyrmDead, 1);
    GameObject* platform = obj_FindByName("PLATFORMDRAGON", 0);
    ASSERT_NE(platform, nullptr);
    EXPECT_FALSE(platform->flagsA & ofa_HIDDEN);
    EXPECT_EQ(gSaveAllowed, 1u);
}

}   // namespace
