// The sample tower's walk-in, action and talk zones through the trigger code: the laboratory's pillar
// opens its teleport to the foyer, the ritual bowl takes the full urn and burns, and on the mountain
// path the bully cries for help and, once his zone is clear, thanks the hero; every line has its text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/tower/tower.h"
#include "render/particle.h"
#include "shell/mapchange.h"
#include "tests/regions/region_load_fixture.h"
#include "tests/support/scene_play.h"
#include "tools/tower_writer.h"
#include "ui/items.h"
#include "ui/text.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

class TowerZonesSampleTest : public RegionLoadTest {
protected:
    void SetUp() override
    {
        RegionLoadTest::SetUp();
        gFrameStep = 4096;
        savedStats_ = gHeroStats;
        gHeroStats = &stats_;
        const RegionFiles files = { "TOWER",    twrw_AddPictures, twrw_AddTextures, twrw_AddSounds,
                                    twrw_Texts, twrw_Rules,       twrw_SpeechPack };
        for (const DataFile& f : rgnw_RegionFiles(twrw_Archives(), files)) Write(f.name, f.bytes);
        gMapNumber = -1;
        twr_ResetState();
        inv_Reset();
    }
    void TearDown() override
    {
        gHeroStats = savedStats_;
        tim_Init();
        scr_Init();
        inv_Reset();
        RegionLoadTest::TearDown();
    }
    // The hero in the middle of the zone, and the trigger code's check there.
    static void FireAt(const char* zone, int mode)
    {
        const TriggerZone* z = trg_FindZone(zone);
        ASSERT_NE(z, nullptr) << zone;
        for (int k : { 0, 2 }) gHeroObject->pos[k] = i32((i64(z->min[k]) + z->max[k]) / 2);
        trg_SetActionPoint(gHeroObject->pos, mode);
        trg_Update();
    }
    // Plays the scenes out; every line said has its text.
    static std::vector<std::string> Said()
    {
        std::vector<std::string> said = tst_PlayOut();
        for (const std::string& k : said) EXPECT_NE(dlg_FindText(k.c_str()), nullptr) << k;
        return said;
    }
    HeroStats stats_{};
    HeroStats* savedStats_ = nullptr;
};

TEST_F(TowerZonesSampleTest, TheLaboratoryPillarOpensTheTeleportToTheFoyer)
{
    Enter(6, 6, 0);
    if (HasFatalFailure()) return;
    ASSERT_NE(gHeroObject, nullptr);
    FireAt("ED_SLAB1", chk_EXAMINE);
    EXPECT_EQ(gTowerState.labPillar, 1);
    FireAt("W_6_1_4_45", chk_WALKIN);
    int frames = 0;
    while (frames < 3 && !app_ChangeMap()) frames++;
    ASSERT_LT(frames, 3) << "the teleport changes the map";
    EXPECT_EQ(gMapNumber, 1);
    EXPECT_EQ(gHeroObject->pos[0], gEntryPoints[4].x);
    EXPECT_EQ(gHeroObject->pos[2], gEntryPoints[4].z);
}

TEST_F(TowerZonesSampleTest, TheAshFillsTheUrnAndTheBowlTakesItAndBurns)
{
    Enter(6, 6, 0);
    if (HasFatalFailure()) return;
    ASSERT_NE(obj_FindByName("TOWER ASH", 0), nullptr);
    FireAt("E_ASH", chk_EXAMINE);
    EXPECT_EQ(Said(), std::vector<std::string>{ "QH_URNE" });
    inv_AddItem("Q_URNE", 1);
    trg_ResetZone("E_ASH");
    FireAt("E_ASH", chk_EXAMINE);
    EXPECT_EQ(Said(), std::vector<std::string>{ "QH_URNF" });
    EXPECT_EQ(inv_GetCount("Q_URNEF"), 1);

    Enter(6, 5, 0);
    if (HasFatalFailure()) return;
    gHeroObject->hitPoints = 100;
    FireAt("E_BOWL", chk_EXAMINE);
    EXPECT_EQ(Said(), std::vector<std::string>{ "QH_GOTASH" });
    EXPECT_EQ(gTowerState.ritualItems, 1);
    EXPECT_EQ(gHeroObject->hitPoints, 100 - 54) << "he stood in the fire";
    prt_Init();
    int fire = 0;
    for (int f = 0; f < 10; f++) {
        twr_Update();
        fire = gParticleCount;
    }
    EXPECT_GT(fire, 0) << "the bowl burns";
}

TEST_F(TowerZonesSampleTest, TheBullyCriesAndThanksOnceHisZoneIsClear)
{
    Enter(6, 13, 0);
    if (HasFatalFailure()) return;
    FireAt("WD_BULLYCRY", chk_WALKIN);
    EXPECT_EQ(Said(), (std::vector<std::string>{ "ASBULLY_CRY", "ASBULLY_GOAWAY", "ASBULLY_GOHELP" }));
    EXPECT_EQ(gTowerState.bullyState, 1);
    twr_HandleTalk("BULLY");
    EXPECT_EQ(Said(), std::vector<std::string>{ "BULLY_AWAY" }) << "the snow creatures are still round him";
    ASSERT_GT(trg_CountObjectsInZone("_ENEMYCOUNT1", otm_CREATURE), 0);
    for (GameObject& o : gObjectPool)
        if (o.kind && (o.typeMask & otm_CREATURE) && trg_IsObjectInZone("_ENEMYCOUNT1", &o)) {
            o.flagsA |= ofa_REMOVED;
            o.typeMask = 0;
        }
    twr_HandleTalk("TALIS");
    EXPECT_EQ(Said(), std::vector<std::string>{ "TALIS_SAVEGOTHOS" });
    twr_HandleTalk("BULLY");
    EXPECT_EQ(Said().size(), 6u);
    EXPECT_EQ(gTowerState.bullyState, 2);
    EXPECT_TRUE(obj_FindByName("BULLY", 0)->flagsA & ofa_HIDDEN);
    EXPECT_EQ(stats_.bonusExperience, 10000);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

}   // namespace
