// The tower's ghost, crate and bridge scenes on a small level with a special-height cell per crate:
// the crate ghost's row and bonus, Talis's fall, the old ghost and the hero's light, the glasses ghost.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/tower/tower.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "tests/regions/tower_script_fixture.h"
#include "tests/support/scene_play.h"
#include "tools/level_writer.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

using Keys = std::vector<std::string>;
constexpr int kColumns = 40, kRows = 30;
const char* const kCrates[5] = { "SCHIEBE_1", "SCHIEBE_2", "SCHIEBE_3", "SCHIEBE_4", "SCHIEBE_5" };

// The fixture builds a small level of 40 by 30 cells with five crates, an upper zone and a hero,
// and hands crates and zone to the tower through globals. The tests call a scene function by its
// step number, or play a scene out and compare the lines spoken.
class TowerGhostsTest : public tower_script::TowerScriptTest {
protected:
    Bytes blob;
    std::vector<u32> grid = std::vector<u32>(kColumns * kRows * 2);
    GameObject* crates[5] = {};

    void SetUp() override
    {
        InTower();
        lev_FreeBlob();
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        LevelDesc level;
        level.rows = kRows, level.columns = kColumns;
        level.grid.assign(kColumns * kRows * 2, levw_CellWord(2, 0, 0, 0));
        for (int i = 0; i < 5; i++) level.objectCells.push_back({ u32(i), 0, 40 });
        // The upper zone spans z 47104 to 50176, so a crate in the row at 49152 lies inside it and
        // one in the row at 51200 outside.
        const i32 lo[3] = { 53248, 0, 47104 }, hi[3] = { 73728, 8192, 50176 };
        level.zones.push_back(levw_Zone("_OBEN", lo, hi));
        level.patches.push_back({ "BBRIDGE", { 0, 0x50 } });
        rgnt_ReadLevel(blob, level);
        if (HasFatalFailure()) return;
        rgnt_LayGround(grid, kColumns, kRows, 2u << 4);
        obj_ResetAll();
        col_ClearBoxes();
        tim_Init();
        inv_Reset();
        Afresh();
        OwnStats();
        Hero();
        gTowerCratesUpper = trg_FindZone("_OBEN");
        for (int i = 0; i < 5; i++) {
            GameObject* c = crates[i] = obj_Create(okd_LOGIC);
            c->name = kCrates[i];
            c->typeMask = otm_DRAGGABLE;
            // Crate i owns the single entry i of the level's cell list, which has to be rewritten
            // when the ghost moves the crate.
            c->area.crate.cellStart = u16(i);
            c->area.crate.cellCount = 1;
            c->pos[0] = 4096 + 4096 * i, c->pos[1] = 7168, c->pos[2] = 4096;
            gTowerCrates[i] = c;
        }
        // The walk calls are replaced by a function that moves nobody and returns a fixed 1000, so
        // the scenes do not depend on paths.
        gTowerCalls.walk = gTowerCalls.walkNoStop = [](const char*, const i32*, int) { return 1000; };
    }
    static GameObject* Talker(const char* name)
    {
        GameObject* o = obj_Create(okd_LOGIC);
        o->name = name;
        o->typeMask = otm_TALKER;
        o->flagsA |= ofa_HIDDEN;
        return o;
    }
    // The grid holds two words per cell, with the flags in the second. A cell is 2048 wide, so x
    // 55296 and z 49152 are column 27 and row 24: cell 24 * 40 + 27 = 987, word 1975.
    bool Special(i32 x, i32 z) const
    {
        return grid[size_t((lev_CellOf(z) * kColumns + lev_CellOf(x)) * 2 + 1)] & CELL_SPECIAL;
    }
};

// The larger count chooses the row and a tie goes to the lower one: 3 to 2 gives z 49152, while 2
// to 3 and 2 to 2 give 51200.
TEST_F(TowerGhostsTest, TheGhostPutsTheCratesInTheRowTheCountsChoose)
{
    const struct {
        int upper, lower;
        i32 z;
    } cases[] = { { 3, 2, 49152 }, { 2, 3, 51200 }, { 2, 2, 51200 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.upper * 10 + c.lower);
        gTowerCratesUpperCount = c.upper, gTowerCratesLowerCount = c.lower;
        obj_SetCellList(0, 5);
        const i32 oldX = crates[0]->pos[0], oldZ = crates[0]->pos[2];
        twr_RunCrateGhost(10);
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(crates[i]->pos[0], 55296 + 4096 * i);
            EXPECT_EQ(crates[i]->pos[2], c.z);
            EXPECT_TRUE(Special(crates[i]->pos[0], c.z)) << i;
            EXPECT_EQ(gObjectCellEntries[2 * i], u32(lev_CellOf(c.z) * kColumns + lev_CellOf(crates[i]->pos[0])));
        }
        // Checked in the first case. In the third the crates already stand in the chosen row, so
        // the old cell is also the new one and stays special.
        if (c.upper == 3) {
            EXPECT_FALSE(Special(oldX, oldZ)) << "the old cell is cleared";
        }
        tim_Init();
    }
}

TEST_F(TowerGhostsTest, ACrateWhoseCellWouldLeaveTheGridStays)
{
    // 20 columns of 2048 end at 40960 and the row begins at 55296, so the target cells lie off the
    // grid, where a flat index would hit a cell of another row. Crate 4 therefore keeps its x of
    // 20480.
    gMapColumns = 20;   // the row runs past x 40960
    gTowerCratesUpperCount = 3, gTowerCratesLowerCount = 2;
    twr_RunCrateGhost(10);
    EXPECT_EQ(crates[4]->pos[0], 4096 + 4 * 4096);
    gTowerCrates[2] = nullptr;   // a crate the level lacks
    gMapColumns = kColumns;
    twr_RunCrateGhost(10);
    EXPECT_EQ(crates[4]->pos[2], 49152);
}

TEST_F(TowerGhostsTest, TheCrateBonusIsPaidOnceOnBothPaths)
{
    // All five already up: the sorting is skipped.
    for (int i = 0; i < 5; i++) crates[i]->pos[0] = 55296 + 4096 * i, crates[i]->pos[2] = 49152;
    gTowerCratesUpperCount = 5;
    gTowerState.storyFlags |= twf_CRATEGHOST;
    twr_RunCrateGhost(0);
    EXPECT_EQ(tst_PlayOut(), Keys{ "ASSCHIEBEGHOST_ALLOK" });
    EXPECT_EQ(stats.bonusExperience, 10000);
    EXPECT_EQ(gTowerState.cratesSolved, 1);
    EXPECT_EQ(gTowerState.crateBonusGiven, 1);
    EXPECT_FALSE(gTowerState.storyFlags & twf_CRATEGHOST) << "it can be called again";
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);

    // Sorted by the ghost: paid at the end, and never again.
    twr_ResetState();
    // The reset makes the bonus payable again, so the experience is zeroed too and the second path
    // is measured from nothing.
    stats.bonusExperience = 0;
    for (int i = 0; i < 5; i++) crates[i]->pos[0] = 4096 + 4096 * i, crates[i]->pos[2] = 4096;
    gTowerCratesUpper = trg_FindZone("_OBEN");
    for (int i = 0; i < 5; i++) gTowerCrates[i] = crates[i];
    gTowerCratesUpperCount = 3, gTowerCratesLowerCount = 2;
    // The second run repeats the speech, but the total must stay at 10000 and not become 20000.
    for (int run = 0; run < 2; run++) {
        twr_RunCrateGhost(0);
        EXPECT_EQ(tst_PlayOut(), (Keys{ "ASSCHIEBEGHOST_1TALK", "ASSCHIEBEGHOST_IWILLSORTIT" }));
    }
    EXPECT_EQ(stats.bonusExperience, 10000);
    EXPECT_EQ(gTowerState.cratesSolved, 1);
}

TEST_F(TowerGhostsTest, TalisFallsWithTheBridgePieces350And250And50MsApart)
{
    GameObject* talis = Talker("TALIS");
    GameObject* pieces[3];
    const char* const names[3] = { "BRIDGE1", "BRIDGE2", "BRIDGE3" };
    for (int i = 0; i < 3; i++) {
        pieces[i] = obj_Create(okd_LOGIC);
        pieces[i]->name = names[i];
        pieces[i]->typeMask = 0x2800000;
        pieces[i]->flagsA |= ofa_HIDDEN;
    }
    twr_RunTalisFalls(11);
    EXPECT_FALSE(pieces[0]->flagsA & ofa_HIDDEN);
    EXPECT_EQ(gTowerFx.quakeTimer, 1024);
    twr_RunTalisFalls(14);
    EXPECT_EQ(pieces[2]->hitPoints, BRIDGE_COLLAPSE);
    // The steps are called by hand, and the wait booked for the next one is read before it runs.
    // At 480 ticks a second, 350 ms are 168 ticks, 250 ms are 120 and 50 ms are 24.
    EXPECT_EQ(Ticks(twr_RunTalisFalls, 15), 350 * 480 / 1000);
    twr_RunTalisFalls(15);
    EXPECT_EQ(pieces[0]->hitPoints, BRIDGE_COLLAPSE);
    EXPECT_EQ(Ticks(twr_RunTalisFalls, 16), 250 * 480 / 1000);
    twr_RunTalisFalls(16);
    EXPECT_EQ(Ticks(twr_RunTalisFalls, 17), 50 * 480 / 1000);
    // The middle piece falls last: BRIDGE3 goes in step 14, BRIDGE1 in step 15 and BRIDGE2 in step
    // 17.
    EXPECT_EQ(pieces[1]->hitPoints, BRIDGE_STANDING);
    twr_RunTalisFalls(17);
    EXPECT_EQ(pieces[1]->hitPoints, BRIDGE_COLLAPSE);
    (void)talis;

    // The whole scene, and once more on a level without Talis or the bridge.
    tim_Init();
    scr_Init();
    twr_RunTalisFalls(0);
    EXPECT_FALSE(hero->flagsA & ofa_TERRAIN);
    const Keys said = tst_PlayOut();
    EXPECT_EQ(said.size(), 7u);
    EXPECT_TRUE(hero->flagsA & ofa_TERRAIN);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
    obj_ResetAll();
    // The reset took the hero with the other objects, so a new one is made and gHeroObject pointed
    // at it. With Talis and the pieces gone, the scene must still speak its seven lines and end.
    hero = obj_Create(okd_ANIMATED);
    hero->typeMask = otm_HERO;
    gHeroObject = hero;
    twr_RunTalisFalls(0);
    EXPECT_EQ(tst_PlayOut().size(), 7u);
}

TEST_F(TowerGhostsTest, AHeroLightOffBeforeAGhostSceneStaysOffAndOneOnComesBack)
{
    Talker("TOLDGHOST");
    // The two values differ in the lit bit alone. The scene clears that bit while it runs, and the
    // whole word must come back afterwards, the 500 included, whether or not the light was on.
    for (u32 before : { 500u, TORCH_LIT | 500u }) {
        SCOPED_TRACE(before);
        gHeroItemEffect = before;
        twr_RunLabGhost(0);
        EXPECT_EQ(gHeroItemEffect & TORCH_LIT, 0u);
        EXPECT_EQ(tst_PlayOut(), (Keys{ "!AS_LAB_OG1TALK", "AS_LAB_QH1TALK" }));
        EXPECT_EQ(gHeroItemEffect, before);
        cam_EndCutScene();
    }
}

TEST_F(TowerGhostsTest, TheDarkLibraryRemarkComesOnceAndTheGlassesEndTheQuest)
{
    Talker("TOWER_LIBARIAN");
    gHeroItemEffect = TORCH_LIT | 10;
    twr_RunGlassesGhostFirst(0);
    EXPECT_EQ(tst_PlayOut(), (Keys{ "ASGLAS_QH1TALK", "!ASGLAS_GHOST1TALK", "ASGLAS_QH2TALK", "ASGLAS_GHOST2TALK" }));
    EXPECT_EQ(gTowerState.glassesStage, 1);
    EXPECT_EQ(gHeroItemEffect, TORCH_LIT | 10u);
    // The second scene starts with the glasses in the inventory and the quest open. It must take
    // the item, close the quest, pay 10000 and move the stage from 1 to 2.
    inv_AddItem("Q_GLASSES", 1);
    quest_Add("QUESTLOG_FINDGLASSES");
    twr_RunGlassesGhost(0);
    EXPECT_EQ(tst_PlayOut(), (Keys{ "ASGLAS_QHHASGLAS", "ASGLAS_GHOSTQUESTDONE", "!AS_GLASS_CRYST",
                                    "!ODRICK_POSTVISION", "ASGLAS_GHOSTBYE" }))
        << "the remark is not made twice";
    EXPECT_EQ(gTowerState.glassesStage, 2);
    EXPECT_EQ(inv_GetCount("Q_GLASSES"), 0);
    EXPECT_EQ(tst_Quests(), Keys{ "FINDGLASSES+" });
    EXPECT_EQ(stats.bonusExperience, 10000);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

}   // namespace
