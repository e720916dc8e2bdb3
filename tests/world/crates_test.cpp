// Crates, chests and breakable containers: indices, the chest that opens once with its lid and
// light, contents shown or made, the broken container's splinters and freed cell.
#include "world/crates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/anim.h"
#include "render/light.h"
#include "render/particle.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/doors.h"
#include "world/object.h"
#include "world/objtype.h"

namespace {

constexpr int kCells = 16;

class CratesTest : public ::testing::Test {
protected:
    // Two words per cell, so cell n starts at index 2 * n; CELL_SPECIAL is kept in the second
    // word.
    std::vector<u32> grid;
    u32 cellEntries[2 * 2] = {};
    LevelHeader header = {};
    AnimSet sets[1] = {};

    void SetUp() override
    {
        obj_ResetAll();
        // Index counters are globals that outlive a test; the expected indices 0, 1 and 2 hold
        // only when counting restarts here.
        gDoorCounter = gSwitchCounter = gCrateCounter = 0;
        gFrameStep = 4096;
        lgt_Init();
        prt_Init();
        grid.assign(kCells * kCells * 2, 3u << 4);   // bare height 1536
        gTerrainGrid = grid.data();
        gMapColumns = gMapRows = kCells;
        gLevelMapColumns = gLevelMapRows = kCells;
        // Special-height entries 0 and 1: cells (5, 5) and (6, 5), both blocked.
        for (int i = 0; i < 2; i++) {
            // Each entry takes two words and the first holds the cell number: 5 * 16 + 5 = 85 for
            // entry 0 and 86 for entry 1. Their flag words are therefore grid[171] and grid[173].
            cellEntries[2 * i] = u32(5 * kCells + 5 + i);
            grid[(5 * kCells + 5 + i) * 2 + 1] |= CELL_SPECIAL;
        }
        header.objectCellCount = 2;
        gLevelHeader = &header;
        gObjectCellEntries = cellEntries;
        // Broken containers look their splinter sprites up by this set name, so the break tests
        // depend on it and on gAnimSetCount being 1.
        std::strcpy(sets[0].name, "SPLINTER");
        gAnimSets = sets;
        gAnimSetCount = 1;
    }
    void TearDown() override
    {
        // Objects go first, while the grid and tables they may refer to are still in place. The
        // globals are then cleared because they point into this fixture, which dies after the
        // test.
        obj_ResetAll();
        gTerrainGrid = nullptr;
        gMapColumns = gMapRows = 0;
        gLevelMapColumns = gLevelMapRows = 0;
        gLevelHeader = nullptr;
        gObjectCellEntries = nullptr;
        gAnimSets = nullptr;
        gAnimSetCount = 0;
    }

    // Sets typeMask before calling init, because obj_InitCrate gives a plain draggable crate and
    // an item box different flags. The height of 9000 lies well above the terrain, so a drop to
    // the ground shows up in pos[1]. ASSERT_NE can't be used in a function that returns a value,
    // hence EXPECT_NE.
    static GameObject* Make(void (*init)(GameObject*), u32 typeMask)
    {
        GameObject* o = obj_Create(okd_RIGID);
        EXPECT_NE(o, nullptr);
        o->typeMask = typeMask;
        o->pos[0] = 12288, o->pos[1] = 9000, o->pos[2] = 12288;
        init(o);
        return o;
    }
    static int Count(u8 kind)
    {
        int n = 0;
        for (int i = 0; i < gLiveCount; i++) n += gCurrentLive[i]->kind == kind;
        return n;
    }
    // Stands for a content item already placed on the map; a container finds it by comparing its
    // contentKey with this name.
    static GameObject* HiddenItem(const char* name)
    {
        GameObject* o = obj_Create(okd_SPRITE);
        o->name = name;
        o->flagsA |= ofa_HIDDEN;
        return o;
    }
};

TEST_F(CratesTest, CratesAndChestsShareTheContainerIndex)
{
    GameObject* drag = Make(obj_InitCrate, otm_DRAGGABLE);
    GameObject* box = Make(obj_InitCrate, otm_DRAGGABLE | otm_ITEM);
    GameObject* chest = Make(obj_InitChest, otm_DRAGGABLE | otm_ITEM);
    EXPECT_EQ(drag->area.crate.crateIndex, 0);
    EXPECT_EQ(box->area.crate.crateIndex, 1);
    EXPECT_EQ(chest->area.crate.crateIndex, 2);
    EXPECT_EQ(gCrateCounter, 3);
    EXPECT_EQ(drag->flagsC, 0xFFFFFFFEu);   // a draggable crate is immune to everything
    EXPECT_EQ(box->flagsC, 0u);
    EXPECT_NE(drag->flagsB & ofb_IMMOVABLE, 0u);
    EXPECT_EQ(drag->radius, 1024);
    // The chest stands on the bare terrain with its lid 1024 above.
    EXPECT_EQ(chest->pos[1], 1536);
    // Stops the test here on a null lid, since the lines below dereference it.
    ASSERT_NE(chest->area.crate.lid, nullptr);
    EXPECT_EQ(chest->area.crate.lid->pos[1], 1536 + 1024);
    EXPECT_EQ(chest->area.crate.lid->behave, obj_UpdateChestLid);
    EXPECT_EQ(chest->area.crate.moved, 1);
}

TEST_F(CratesTest, AMovedCrateReleasesItsCellsAtItsPlacement)
{
    // The grid is not refilled between rounds, so the unmoved crate must come first: it leaves
    // both cells special, and the moved crate then has something to release.
    for (u8 moved : { 0, 1 }) {
        GameObject* c = Make(obj_InitCrate, otm_DRAGGABLE);
        c->area.crate.cellStart = 0, c->area.crate.cellCount = 2;
        c->area.crate.moved = moved;
        obj_SetupCrate(c);
        for (int i = 0; i < 2; i++)
            EXPECT_EQ((grid[(5 * kCells + 5 + i) * 2 + 1] & CELL_SPECIAL) != 0, moved == 0) << int(moved) << i;
    }
}

TEST_F(CratesTest, AChestOpensOnceAndShowsAHiddenContentInsteadOfANewOne)
{
    GameObject* chest = Make(obj_InitChest, otm_DRAGGABLE | otm_ITEM);
    chest->area.crate.contentKey = "KEY_GOLD";
    GameObject* hidden = HiddenItem("KEY_GOLD");
    // Counted after the chest, its lid and the hidden item exist, so an unchanged count proves
    // that opening made no further object.
    int live = gLiveCount;
    obj_OpenChest(chest);
    EXPECT_EQ(chest->area.crate.opened, 1);
    EXPECT_EQ(chest->area.crate.crateIndex, CRATE_UNTRACKED);
    EXPECT_EQ(hidden->flagsA & ofa_HIDDEN, 0u);
    EXPECT_EQ(gLiveCount, live);
    EXPECT_EQ(chest->area.crate.lid->area.lid.progress, 1);
    // Puts the item and the lid back to their unopened look; if the second call did anything, one
    // of the two checks below would show it.
    hidden->flagsA |= ofa_HIDDEN;
    chest->area.crate.lid->area.lid.progress = 0;
    obj_OpenChest(chest);   // already open: nothing
    EXPECT_NE(hidden->flagsA & ofa_HIDDEN, 0u);
    EXPECT_EQ(chest->area.crate.lid->area.lid.progress, 0);
}

TEST_F(CratesTest, TheLidTurnsUpUnderABlueLightThatFadesWhenItIsOpen)
{
    GameObject* chest = Make(obj_InitChest, otm_DRAGGABLE | otm_ITEM);
    GameObject* lid = chest->area.crate.lid;
    obj_OpenChest(chest);
    obj_UpdateChestLid(lid);
    Light* light = lid->light;
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->colour[2], 240);
    EXPECT_EQ(lid->area.lid.progress, 101);
    EXPECT_EQ(gParticleCount, 1);
    // Starts at 1 for the update already made above. Progress begins at 1 and gains 100 per full
    // frame step: 4001 after 40 updates, 4101 after 41, which passes 4096 and resets it to 0. The
    // limit of 100 keeps a stuck lid from hanging the test.
    int frames = 1;
    while (lid->area.lid.progress && frames < 100) obj_UpdateChestLid(lid), frames++;
    EXPECT_EQ(frames, 41);
    EXPECT_EQ(lid->pitch, u16(-1024 - (4096 >> 2)));   // a quarter turn up
    EXPECT_NE(light->flags & lgf_FADING, 0);
    EXPECT_EQ(lid->light, nullptr);   // the fading light frees itself
    int particles = gParticleCount;
    obj_UpdateChestLid(lid);
    EXPECT_EQ(gParticleCount, particles);

    // Without a free light or lid the chest still opens.
    while (lgt_Create(nullptr, 1, 1, 1, 1)) {}
    // The light pool is used up by now, so this lid has to turn without one.
    GameObject* other = Make(obj_InitChest, otm_DRAGGABLE | otm_ITEM);
    obj_OpenChest(other);
    obj_UpdateChestLid(other->area.crate.lid);
    EXPECT_EQ(other->area.crate.lid->light, nullptr);
    while (gLiveCount < OBJECT_POOL_SIZE - 1) ASSERT_NE(obj_Create(okd_LOGIC), nullptr);
    // One object slot is left: the chest takes it and its lid gets none, so opening must cope with
    // a null lid.
    GameObject* bare = Make(obj_InitChest, otm_DRAGGABLE | otm_ITEM);
    EXPECT_EQ(bare->area.crate.lid, nullptr);
    obj_OpenChest(bare);
    EXPECT_EQ(bare->area.crate.opened, 1);
}

TEST_F(CratesTest, AReenteredMapKeepsItsOpenedChestWithTheLidWide)
{
    GameObject* chest = Make(obj_InitChest, otm_DRAGGABLE | otm_ITEM);
    // Sets the flags a removed chest carries, then calls its handler directly; the handler cancels
    // the removal and leaves the chest open.
    chest->flagsA |= ofa_REMOVED | ofa_HIDDEN;
    chest->onRemove(chest);
    EXPECT_EQ(chest->flagsA & (ofa_REMOVED | ofa_HIDDEN), 0u);
    EXPECT_EQ(chest->area.crate.opened, 1);
    EXPECT_EQ(chest->area.crate.crateIndex, CRATE_UNTRACKED);
    // The same end angle as an animated opening: -1024 - 1024 = -2048.
    EXPECT_EQ(chest->area.crate.lid->pitch, u16(-2048));
}

TEST_F(CratesTest, ABrokenContainerSplintersAndFreesItsFirstCellOnce)
{
    GameObject* box = Make(obj_InitCrate, otm_DRAGGABLE | otm_ITEM);
    box->area.crate.cellStart = 0, box->area.crate.cellCount = 2;
    box->area.crate.contentKey = "KEY_GOLD";
    GameObject* hidden = HiddenItem("KEY_GOLD");
    // Taken after HiddenItem, which is a sprite itself and would otherwise be counted among the
    // splinters.
    int sprites = Count(okd_SPRITE);
    obj_BreakCrate(box);
    EXPECT_EQ(Count(okd_SPRITE), sprites + 6);
    EXPECT_EQ(hidden->flagsA & ofa_HIDDEN, 0u);
    EXPECT_EQ(grid[(5 * kCells + 5) * 2 + 1] & CELL_SPECIAL, 0u);
    // The crate covers two cells, yet breaking it frees just the one at cellStart; the second
    // stays blocked.
    EXPECT_NE(grid[(5 * kCells + 6) * 2 + 1] & CELL_SPECIAL, 0u);
    EXPECT_NE(box->flagsA & ofa_REMOVED, 0u);
    EXPECT_EQ(box->typeMask & otm_ITEM, 0u);
    // A second hit finds no container.
    hidden->flagsA |= ofa_HIDDEN;
    obj_BreakCrate(box);
    EXPECT_EQ(Count(okd_SPRITE), sprites + 6);
    EXPECT_NE(hidden->flagsA & ofa_HIDDEN, 0u);

    // Without the splinter sprites it still breaks.
    gAnimSetCount = 0;
    GameObject* other = Make(obj_InitCrate, otm_DRAGGABLE | otm_ITEM);
    obj_BreakCrate(other);
    // The total is still the first box's six, so this box broke without adding a sprite.
    EXPECT_EQ(Count(okd_SPRITE), sprites + 6);
    EXPECT_NE(other->flagsA & ofa_REMOVED, 0u);
}

TEST_F(CratesTest, ALandedSplinterSlowsDownAndHoldsItsAngleOnScreen)
{
    GameObject* box = Make(obj_InitCrate, otm_DRAGGABLE | otm_ITEM);
    obj_BreakCrate(box);
    GameObject* s = nullptr;
    // Splinters are recognised by their behave function; the last match is kept, and any of the
    // six would serve.
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i]->behave == obj_UpdateSplinter) s = gCurrentLive[i];
    ASSERT_NE(s, nullptr);
    s->ground = s->pos[1] - 100;
    obj_UpdateSplinter(s);   // still in the air
    EXPECT_EQ(s->behave, obj_UpdateSplinter);
    // With ground equal to its own height the splinter counts as landed, and the next update hands
    // it over to obj_SlowSplinter.
    s->ground = s->pos[1];
    s->roll = 300;
    gCameraHeading = 1000;
    obj_UpdateSplinter(s);
    EXPECT_EQ(s->behave, obj_SlowSplinter);
    EXPECT_EQ(s->draw, obj_DrawSplinter);
    EXPECT_EQ(s->spin, 0);
    EXPECT_EQ(s->flagsA & ofa_TERRAIN, 0u);
    s->speed = 100;
    obj_SlowSplinter(s);
    // A full frame step takes 64 off the speed: 100 becomes 36, and 36 - 64 would be negative, so
    // the next call stops at 0.
    EXPECT_EQ(s->speed, 36);
    obj_SlowSplinter(s);
    EXPECT_EQ(s->speed, 0);
    gCameraHeading = 1200;
    obj_DrawSplinter(s);
    EXPECT_EQ(s->roll, u16(1000 + 212 + 1200));   // roll 300 folds to -212
    // TearDown does not restore the camera heading, so it is reset here for the tests that follow.
    gCameraHeading = 0;
}

}   // namespace
