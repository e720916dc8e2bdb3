// The wyrm on the written sample map 4: the way in wakes it before its hole, its head has its two
// eyes, it turns after the hero, every part's wounds drain its one pool, and it sinks back into the
// wall, where its end shows the dragon's platform; the small wyrm waits in the west wall.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/model.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "tests/regions/volcano_load_fixture.h"
#include "tests/support/scene_play.h"
#include "tools/volcano_writer.h"
#include "ui/text.h"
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
    // Frames of the game's order: delayed steps, boxes closed on their first answer, the objects and
    // the map's rules. The lines said.
    static std::vector<std::string> PlayScene(int frames)
    {
        std::vector<std::string> said;
        for (int f = 0; f < frames; f++) {
            for (const std::string& key : tst_PlayOut(1)) said.push_back(key);
            obj_UpdateAll();
            vlc_Update();
        }
        return said;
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

// "WD_SHOW" bursts the wall, the second wyrm comes out of it, snaps and withdraws and is gone at the
// end; "WD_HINTSAVE" asks to save; then the wyrm, fought from each zone, uses all five attacks.
TEST_F(VolcanoWyrmSampleTest, TheWallBurstsTheSecondWyrmSnapsTheHintAsksAndTheWyrmUsesAllFiveAttacks)
{
    Enter(7, 4, 0);
    if (HasFatalFailure()) return;
    GameObject* root = obj_FindByName("WYRM", 0);
    ASSERT_NE(root, nullptr) << "the second wyrm's root";
    ASSERT_NE(vlc_Wyrm2Part(7), nullptr);
    for (const char* key : { "QH_WHATWASTHAT", "SAVE_HINT" }) EXPECT_NE(dlg_FindText(key), nullptr) << key;
    EXPECT_NE(trg_FindZone("WD_SHOW"), nullptr);
    const i32 base = root->pos[2];
    vlc_HandleWalkIn("WD_SHOW");
    bool shown = false;
    i32 furthest = 0;
    std::vector<std::string> said;
    for (int f = 0; f < 1500 && (gVolcanoWyrm2Parts.count || f < 10); f++) {
        for (const std::string& key : PlayScene(1)) said.push_back(key);
        shown |= gVolcanoWyrm2Parts.visible == 1;
        if (gVolcanoWyrm2Parts.anchor[2] - base > furthest) furthest = gVolcanoWyrm2Parts.anchor[2] - base;
    }
    EXPECT_EQ(gVolcanoState.wyrmWallBroken, 1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(furthest, 9000);
    EXPECT_EQ(gVolcanoGlimpse.timer, 9999);
    EXPECT_EQ(said, std::vector<std::string>{ "QH_WHATWASTHAT" });
    EXPECT_EQ(gVolcanoWyrm2Parts.count, 0) << "the second wyrm is gone";
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);

    vlc_HandleWalkIn("WD_HINTSAVE");
    said = PlayScene(200);
    EXPECT_EQ(said, std::vector<std::string>{ "SAVE_HINT" });
    EXPECT_EQ(gVolcanoState.saveHintShown, 1);
    gGameMode = mode_PLAY;

    vlc_HandleWalkIn("W_MUSICON");
    ASSERT_TRUE(vlc_WyrmAlive());
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    GameObject* hero = gHeroObject;
    std::set<int> attacks;
    const i32 spots[3] = { 112640, 91136, 71680 };
    // The bite needs the hero inside the cone at the moment of choice, so it can take many rounds.
    for (int round = 0; round < 60 && attacks.size() < 5; round++) {
        hero->pos[0] = 135168;
        hero->pos[2] = spots[round % 3];
        for (int i = 0; i < 400; i++) {
            Play(1);
            if (f.attack) attacks.insert(f.attack);
            hero->hitPoints = 1000;   // he stands it
        }
    }
    EXPECT_EQ(attacks, (std::set<int>{ 1, 2, 3, 4, 5 }));
    gGameMode = mode_PLAY;
}

}   // namespace
