// The sample summit: the heart stands on map 17, the save hint brings the dragon with its figure,
// rules, attacks and cries, and a scripted hero fights it on the ground and in the air to its death.
#include <gtest/gtest.h>

#include <string>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "regions/tower/tower.h"
#include "render/anim.h"
#include "render/model.h"
#include "shell/rules.h"
#include "tests/regions/region_load_fixture.h"
#include "tests/regions/sample_level.h"
#include "tests/support/scene_play.h"
#include "tools/tower_writer.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/timer.h"
#include "world/trigger.h"

namespace {

// The fixture writes the tower's data files, points the hero's statistics at a zeroed record of
// its own and resets the tower state before each test. The tests then enter the map and follow the
// dragon through the shared gDragonFight and gTowerState.
class TowerDragonSampleTest : public RegionLoadTest {
protected:
    void SetUp() override
    {
        RegionLoadTest::SetUp();
        gFrameStep = 4096;
        savedStats_ = gHeroStats;
        // This record is a member of the fixture and dies with it, so the old pointer is kept and
        // put back in TearDown; otherwise the global would dangle.
        gHeroStats = &stats_;
        const RegionFiles files = { "TOWER",    twrw_AddPictures, twrw_AddTextures, twrw_AddSounds,
                                    twrw_Texts, twrw_Rules,       twrw_SpeechPack };
        for (const DataFile& f : rgnw_RegionFiles(twrw_Archives(), files)) Write(f.name, f.bytes);
        gMapNumber = -1;
        // The tower state is global. A slain flag left from an earlier fight would stop the fight
        // loop below after its first frame.
        twr_ResetState();
    }
    void TearDown() override
    {
        gHeroStats = savedStats_;
        // The fight test ends with the death scene still booked; clearing the timers keeps that
        // call from running in a later test.
        tim_Init();
        RegionLoadTest::TearDown();
    }
    HeroStats stats_{};
    HeroStats* savedStats_ = nullptr;
};

TEST_F(TowerDragonSampleTest, TheSummitHoldsTheHeartAndTheDragonItsFigureRulesAndCries)
{
    Enter(6, 17, 0);
    if (HasFatalFailure()) return;
    ASSERT_NE(twr_DragonHeart(), nullptr) << "placed by the map";
    twr_AnswerSaveHint(-1);   // no save: the dragon comes
    DragonFight& f = gDragonFight;
    ASSERT_NE(f.dragon, nullptr);
    ASSERT_NE(twr_DragonHeart(), nullptr) << "placed by the map before the dragon came";
    EXPECT_GE(f.maxHp, 1150);
    EXPECT_LE(f.maxHp, 1250);
    for (int i = 0; i < DRAGON_ANIMS; i++) EXPECT_GE(f.anims[i], 0) << i;
    EXPECT_EQ(f.capture.count, 3);
    for (const char* rule : { "T_EB_DRAGON", "T_EB_DRAGPROT", "T_EB_HEART" }) EXPECT_NE(rul_FindCreature(rule), nullptr) << rule;
    for (const char* a : { "W_EB_MELEE", "WS_EB_BITE", "W_EB_HEART", "W_EB_STONE", "W_EB_ICEBR" })
        EXPECT_NE(rul_FindAttack(a), nullptr) << a;
    const u16 none = ren_FindModel("NO SUCH MODEL");
    for (const char* m : { "HEART", "STONE01" }) EXPECT_NE(ren_FindModel(m), none) << m;
    EXPECT_GE(anm_FindAnim(anm_FindSet("PIXELDUST"), "PIXELDUST"), 0);
    for (const char* s : { "UDRAGON_FLY", "UDRAGON_WALK", "UDRAGON_JUMP", "UDRAGON_HIT", "UDRAGON_DEAD", "UDRAGON_BREATH",
                           "UDRAGON_ICELOOP", "UDRAGON_STONE" })
        EXPECT_GE(snd_FindSound(s), 0) << s;
}

// The hero stands before the dragon and strikes it in turn; it walks and bites, takes to the air,
// drops a stone and breathes ice, lands for its last hit points and dies, its corpse and heart kept.
TEST_F(TowerDragonSampleTest, AScriptedHeroFightsTheDragonOnTheGroundAndInTheAirToItsDeath)
{
    Enter(6, 17, 0);
    if (HasFatalFailure()) return;
    twr_AnswerSaveHint(-1);
    DragonFight& f = gDragonFight;
    GameObject* d = f.dragon;
    ASSERT_NE(d, nullptr);
    GameObject* heart = twr_DragonHeart();
    ASSERT_NE(heart, nullptr);
    AttackRule blow = {};
    // The shift binds tighter than the or, so the word is 0x2000A: 2 in the upper half and 10 in
    // the lower. Both fields hold it, so the blow is the same whichever is read.
    blow.diceSmall = blow.diceLarge = 2u << 16 | 10;
    blow.shares[0] = 100;
    blow.kind = 2;
    bool flew = false, bit = false, breathed = false, stoned = false, shards = false, puffs = false, landed = false;
    bool slain = false;
    int frames = 0;
    for (; frames < 12000 && !slain; frames++) {
        // Within reach in front of it, on the floor.
        const i32 ahead = 6144;
        // Sine and cosine are scaled by 4096, which the division takes out again. At yaw 0 the
        // hero stands at the dragon's x and 6144 lower in z.
        gHeroObject->pos[0] = d->pos[0] + ang_Sin(d->yaw) * ahead / 4096;
        gHeroObject->pos[1] = 0;
        gHeroObject->pos[2] = d->pos[2] - ang_Cos(d->yaw) * ahead / 4096;
        // Refilled each frame so that the dragon's attacks cannot wear the hero down before the
        // fight is over.
        gHeroObject->hitPoints = 500;
        for (int k = 0; k < 3; k++) gCameraFocus[k] = d->pos[k];
        // Blows fall on every 4th frame down to 1100 hit points and again below 400. In between
        // they fall on every 16th, which leaves the dragon time in the air for a stone and a
        // breath.
        const int every = d->hitPoints >= 1100 ? 4 : d->hitPoints >= 400 ? 16 : 4;
        if (d->hitPoints && frames % every == 0) obj_ApplyHit(d, nullptr, &blow, 4096, 0);
        obj_UpdateAll();
        tim_Update();
        twr_Update();
        // These states come and go within the fight, so each is latched with an or; the checks
        // after the loop ask whether it was seen at all.
        flew |= f.flying == 1;
        bit |= d->visual.animated.requestedAnim == f.anims[dga_BITE];
        breathed |= d->visual.animated.requestedAnim == f.anims[dga_BREATH];
        landed |= f.flying && d->visual.animated.requestedAnim == f.anims[dga_LANDINGB];
        stoned |= twr_DragonStone() != nullptr;
        for (int i = 0; i < gLiveCount; i++) {
            shards |= gCurrentLive[i]->behave == stm_UpdateDebrisRock;
            puffs |= gCurrentLive[i]->behave == twr_UpdateBreathSmoke || gCurrentLive[i]->behave == twr_UpdateBreathDust;
        }
        slain = gTowerState.storyFlags & twf_DRAGONSLAIN;
    }
    EXPECT_TRUE(slain) << "in " << frames << " frames";
    EXPECT_TRUE(bit);
    EXPECT_TRUE(flew);
    EXPECT_TRUE(stoned);
    EXPECT_TRUE(shards);
    EXPECT_TRUE(breathed);
    EXPECT_TRUE(puffs);
    EXPECT_TRUE(landed);
    EXPECT_EQ(d->hitPoints, 0);
    EXPECT_NE(d->kind, 0) << "the corpse stays";
    EXPECT_FALSE(d->flagsA & ofa_REMOVED);
    EXPECT_EQ(heart->behave, twr_UpdateHeartFlight);
    EXPECT_EQ(heart->draw, twr_DrawHeartGlow);
    EXPECT_EQ(gHeroObject->freezeTimer, 1248);
    // The loop stops in the frame that shows the slain flag, so step 0 of the death scene must
    // still be waiting among the timers.
    EXPECT_NE(tst_Booked(twr_RunDragonDeath, 0), nullptr);
}

}   // namespace
