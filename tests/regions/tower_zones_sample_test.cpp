// The sample tower's walk-in, action and talk zones through the trigger code: the laboratory's pillar
// opens its teleport to the foyer, the ritual bowl takes the full urn and burns, and on the mountain
// path the bully cries for help and, once his zone is clear, thanks the hero; every line has its text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/tower/tower.h"
#include "render/particle.h"
#include "shell/landscape.h"
#include "shell/mapchange.h"
#include "tests/regions/tower_script_fixture.h"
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

class TowerZonesSampleTest : public tower_script::TowerLoadTest {
protected:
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
};

TEST_F(TowerZonesSampleTest, TheLaboratoryPillarOpensTheTeleportToTheFoyer)
{
    Enter(6, 6, 0);
    if (HasFatalFailure()) return;
    ASSERT_NE(gHeroObject, nullptr);
    FireAt("ED_SLAB1", chk_EXAMINE);
    EXPECT_EQ(gTowerState.labPillar, 1);
    // While the battle's keys lie in the laboratory every zone there restarts the battle: taken first.
    for (const char* key : { "BATTLEKEY1", "BATTLEKEY2" })
        if (GameObject* k = obj_FindByName(key, 0)) k->flagsA |= ofa_REMOVED, k->typeMask = 0;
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

// The mentor greets the hero in the corridor, opens "CONFIDOOR1" and closes it behind him, then leaves.
TEST_F(TowerZonesSampleTest, TheMentorMeetsTheHeroAndGoesAheadThroughTheDoor)
{
    Enter(6, 2, 0);
    if (HasFatalFailure()) return;
    GameObject* mentor = obj_FindByName("TW_OLDONE", 0);
    ASSERT_NE(mentor, nullptr);
    EXPECT_EQ(gTowerMentor, mentor);
    EXPECT_NE(mentor->light, nullptr) << "he carries his light";
    ASSERT_NE(obj_FindByName("CONFIDOOR1", 0), nullptr);
    FireAt("WD_MENTORASQ1", chk_WALKIN);
    EXPECT_EQ(Said(), (std::vector<std::string>{ "AS1_QH1", "AS1_MENTOR1", "AS1_MENTOR2", "AS1_QH3" }));
    EXPECT_EQ(gTowerState.oldOneStage, 1);
    EXPECT_TRUE(mentor->flagsA & ofa_HIDDEN);
    EXPECT_FALSE(obj_IsDoorOpenByName("CONFIDOOR1")) << "opened for him and closed behind him";
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
    Enter(6, 1, 0);
    Enter(6, 2, 0);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(obj_FindByName("TW_OLDONE", 0)->flagsA & ofa_HIDDEN) << "met once";
}

// After the mentor the Old One shows himself on the balcony, strikes and leaves; once seen, never again.
TEST_F(TowerZonesSampleTest, TheOldOneStrikesFromTheBalconyOnceTheMentorWasMet)
{
    Enter(6, 1, 0);
    gTowerState.oldOneStage = 1;
    Enter(6, 4, 0);
    if (HasFatalFailure()) return;
    GameObject* old = obj_FindByName("OLDONE", 0);
    GameObject* enemy = obj_FindByName("OLDONE_ENEMY", 0);
    ASSERT_NE(old, nullptr);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->pos[0], 91648);
    EXPECT_TRUE(old->flagsA & enemy->flagsA & ofa_HIDDEN) << "until the scene shows them";
    prt_Init();
    FireAt("WD_MENTORBALKON", chk_WALKIN);
    EXPECT_EQ(Said(), (std::vector<std::string>{ "AS2_QH1", "AS2_MENTOR1", "AS2_QH2" }));
    EXPECT_EQ(gTowerState.oldOneStage, 2);
    EXPECT_TRUE(old->flagsA & enemy->flagsA & ofa_HIDDEN);
    EXPECT_GT(gParticleCount, 0) << "the dust gathered and burst";
    // The strike plays out in 64 frames.
    EXPECT_EQ(gTowerFx.strikeTimer, 512);
    int frames = 0;
    for (; frames < 100 && gTowerFx.strikeTimer >= 1; frames++) twr_Update();
    EXPECT_EQ(frames, 64);
    Enter(6, 1, 0);
    Enter(6, 4, 0);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(obj_FindByName("OLDONE", 0)->flagsA & ofa_HIDDEN);
    const TriggerZone* z = trg_FindZone("WD_MENTORBALKON");
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(u8(z->name[ZONE_NAME_SIZE - 1]) & tzf_DONE);
}

// The book in the bowl starts the ritual: the pillars light up, the ghosts tell their story, the hero
// is paid once, and the hall goes back to its own light.
TEST_F(TowerZonesSampleTest, TheRitualPlaysInTheHall)
{
    Enter(6, 5, 0);
    if (HasFatalFailure()) return;
    for (const char* name : { "LIGHTNING", "FIRECAST", "COAL", "TELEPORT", "ELECTRIC" })
        EXPECT_GE(snd_FindSound(name), 0) << name;
    for (const char* name : { "TOWER GHOST", "TOWER OLDGHOST" }) {
        GameObject* g = obj_FindByName(name, 0);
        ASSERT_NE(g, nullptr) << name;
        EXPECT_TRUE(g->flagsA & ofa_HIDDEN) << name;
    }
    ASSERT_NE(gTowerBeamSprites[6], nullptr);
    gTowerState.ritualItems = 7;
    inv_AddItem("Q_SPELLBOOK", 1);
    FireAt("E_SPELLBOOK", chk_EXAMINE);
    EXPECT_EQ(gTowerState.ritualItems, 16);
    // The pillars' part, drawn for real.
    for (int f = 0; f < 2000 && !gTowerFx.pillarMask; f++) tim_Update();
    for (int f = 0; f < 60; f++) {
        twr_Update();
        tim_Update();
    }
    EXPECT_GT(gTowerRitual.intensity[4], 4096) << "entry 0 brightens channel 4";
    const std::vector<std::string> said = Said();
    EXPECT_EQ(said.size(), 16u);
    EXPECT_EQ(stats_.bonusExperience, 15000);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
    EXPECT_TRUE(gTowerFx.hallEffects & twh_BLEND);
}

// The sample's torches drive their doors: the library's third opens doors 5 and 6, the corridor's
// 2, 5 and 7 open "CONFIDOOR8", and the ritual hall's third column door opens with the one before.
TEST_F(TowerZonesSampleTest, TheDoorsFollowTheirTorches)
{
    auto light = [](const char* torch) {
        GameObject* t = obj_FindByName(torch, 0);
        ASSERT_NE(t, nullptr) << torch;
        t->area.torch.state = 0;
    };
    Enter(6, 4, 0);
    if (HasFatalFailure()) return;
    for (const char* door : { "DOORLIB1", "DOORLIB2", "DOORLIB3", "DOORLIB4", "DOORLIB5", "DOORLIB6", "DOORLIB9" })
        EXPECT_NE(obj_FindByName(door, 0), nullptr) << door;
    twr_UpdateLibraryDoors();
    light("QTLIB3");
    for (int f = 0; f < 16; f++) twr_Update();
    EXPECT_TRUE(obj_IsDoorOpenByName("DOORLIB5") && obj_IsDoorOpenByName("DOORLIB6"));
    EXPECT_FALSE(obj_IsDoorOpenByName("DOORLIB3"));

    Enter(6, 2, 0);
    if (HasFatalFailure()) return;
    for (const char* torch : { "QT2", "QT5", "QT7" }) light(torch);
    for (int f = 0; f < 31; f++) twr_Update();
    EXPECT_TRUE(obj_IsDoorOpenByName("CONFIDOOR8"));

    Enter(6, 5, 0);
    if (HasFatalFailure()) return;
    FireAt("E_COLUMINTRA03", chk_EXAMINE);
    EXPECT_TRUE(obj_IsDoorOpenByName("DOORINTRA04") && obj_IsDoorOpenByName("DOORINTRA03"));
    EXPECT_EQ(gTowerState.eventCount, 2) << "the door's close and the clock's tick";
}

// The library ghost, called with three crates up and two down, puts all five into the upper row and
// pays once; the crates keep their raised cells.
TEST_F(TowerZonesSampleTest, TheGhostSortsTheCratesIntoTheUpperRow)
{
    Enter(6, 5, 0);
    if (HasFatalFailure()) return;
    for (GameObject* c : gTowerCrates) ASSERT_NE(c, nullptr);
    ASSERT_NE(gTowerLibrarian, nullptr);
    FireAt("W_GHOSTTRIGGER", chk_WALKIN);
    EXPECT_EQ(gTowerCratesUpperCount, 3);
    EXPECT_EQ(gTowerCratesLowerCount, 2);
    EXPECT_EQ(Said(), (std::vector<std::string>{ "ASSCHIEBEGHOST_1TALK", "ASSCHIEBEGHOST_IWILLSORTIT" }));
    for (int i = 0; i < TOWER_CRATES; i++) {
        const GameObject* c = gTowerCrates[i];
        EXPECT_EQ(c->pos[2], 49152) << i;
        EXPECT_TRUE(twr_IsObjectInZoneBox(c, gTowerCratesUpper)) << i;
        const u32 cell = gObjectCellEntries[2 * c->area.crate.cellStart];
        EXPECT_TRUE(gTerrainGrid[cell * 2 + 1] & 0x4) << i;
    }
    EXPECT_EQ(gTowerState.cratesSolved, 1);
    EXPECT_EQ(stats_.bonusExperience, 10000);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

// On the mountain path Talis walks onto the bridge, it breaks piece by piece and she falls.
TEST_F(TowerZonesSampleTest, TalisFallsWithTheBridge)
{
    Enter(6, 13, 0);
    if (HasFatalFailure()) return;
    FireAt("WD_TALIS_FALLS", chk_WALKIN);
    EXPECT_EQ(Said().size(), 7u);
    for (const char* piece : { "BRIDGE1", "BRIDGE2", "BRIDGE3" }) {
        const GameObject* p = obj_FindByName(piece, 0);
        ASSERT_NE(p, nullptr) << piece;
        EXPECT_NE(p->hitPoints, BRIDGE_STANDING) << piece;
    }
    EXPECT_TRUE(gTowerState.storyFlags & twf_TALISFELL);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

// After the ritual the old ghost opens the laboratory door; the glasses ghost waits in the library.
TEST_F(TowerZonesSampleTest, TheOldGhostOpensTheLaboratoryAndTheLibraryGhostWantsHisGlasses)
{
    Enter(6, 6, 0);
    if (HasFatalFailure()) return;
    for (const char* key : { "BATTLEKEY1", "BATTLEKEY2" })
        if (GameObject* k = obj_FindByName(key, 0)) k->flagsA |= ofa_REMOVED, k->typeMask = 0;
    gTowerState.ritualItems = 16;
    FireAt("WD_OGOD", chk_WALKIN);
    EXPECT_EQ(Said(), (std::vector<std::string>{ "!AS_LAB_OG1TALK", "AS_LAB_QH1TALK" }));
    EXPECT_TRUE(obj_IsDoorOpenByName("DOORLAB4"));
    EXPECT_TRUE(obj_FindByName("TOLDGHOST", 0)->flagsA & ofa_HIDDEN);

    Enter(6, 4, 0);
    if (HasFatalFailure()) return;
    ASSERT_NE(obj_FindByName("TOWER_LIBARIAN", 0), nullptr);
    FireAt("E_DOORLIB1", chk_EXAMINE);
    EXPECT_EQ(Said(), (std::vector<std::string>{ "!ASGLAS_GHOST1TALK", "ASGLAS_QH2TALK", "ASGLAS_GHOST2TALK" }));
    EXPECT_EQ(gTowerState.glassesStage, 1);
}

}   // namespace
