// Item counts: the count rules, the grid, the torch's burning time and the pickup-sound queue.
#include "ui/items.h"

#include <cstring>
#include <vector>

#include "hero/hero.h"
#include "shell/frame.h"
#include "tests/ui/ui_fixture.h"
#include "ui/menu.h"
#include "ui/trader.h"

namespace {

// Checks the item counts and what hangs on them: a change by key goes through inv_AddItem or
// inv_RemoveItem, which limits the count, keeps the inventory grid in step, adjusts the torch's
// burning time and may queue a pickup sound. Counts, grid, cursors and sound queue are globals, so
// inv_Reset runs before and after each test. The hero's item effect and the menu slide are
// separate and are set by hand. Some tests write counts or slide values directly to reach a state
// without the side effects of a change.
class ItemsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        inv_Reset();
        gHeroItemEffect = 0;
        gFrameStep = 4096;
        // Slide and target must be equal, since a menu on the move keeps changes silent and no
        // test would see a sound queued.
        gMenuSlide = gMenuSlideTarget = 0;
    }
    void TearDown() override
    {
        inv_Reset();
        gHeroItemEffect = 0;
        UiTest::TearDown();
    }
};

struct Change {
    const char* key;
    int n;   // added; negative: removed (as inv_RemoveItem with -n)
    // Chooses the function, not the sign: n is passed on as it stands, so a negative n with remove
    // false tests a negative gain.
    bool remove;
};

struct CountCase {
    const char* what;
    const char* key;
    // Written straight into the table, so the starting amount itself queues no sound and takes no
    // place in the grid.
    i32 start;
    std::vector<Change> changes;
    int result;   // of the last change
    int count;
    int sounds;   // pickup sounds queued
};

TEST_F(ItemsTest, CountRules)
{
    // Both functions return the new count, or -1 for an unknown key. Ordinary items stop at 99,
    // where 255 stands for unlimited and never changes; gold has only 0 and the largest 32-bit
    // signed value as limits.
    const CountCase cases[] = {
        { "arrows stop at 99", "WP_AMMO_BROAD", 0, { { "WP_AMMO_BROAD", 150, false } }, 99, 99, 1 },
        { "unlimited is kept on removal", "WP_AMMO_FIRE", 255, { { "WP_AMMO_FIRE", 5, true } }, 255, 255, 0 },
        { "unlimited is kept on adding", "WP_AMMO_FIRE", 255, { { "WP_AMMO_FIRE", 5, false } }, 255, 255, 1 },
        { "gold passes 99", "GOLDCOIN", 0, { { "GOLDCOIN", 150, false } }, 150, 150, 1 },
        { "gold stops at 0", "GOLDCOIN", 30, { { "GOLDCOIN", 200, true } }, 0, 0, 1 },
        { "gold stops at 0 when added negatively", "GOLDCOIN", 30, { { "GOLDCOIN", -50, false } }, 0, 0, 1 },
        { "gold does not wrap", "GOLDCOIN", 0x7FFFFFF0, { { "GOLDCOIN", 1000, false } }, 0x7FFFFFFF, 0x7FFFFFFF, 1 },
        { "not owned stays 0 and is silent", "KEY_GOLD", 0, { { "KEY_GOLD", 1, true } }, 0, 0, 0 },
        { "below 0 by adding", "HEAL_POTION", 2, { { "HEAL_POTION", -5, false } }, 0, 0, 1 },
        { "unknown key on adding", "GOLDCOIN", 0, { { "NO_SUCH_ITEM", 1, false } }, -1, 0, 0 },
        { "unknown key on removal", "GOLDCOIN", 0, { { "NO_SUCH_ITEM", 1, true } }, -1, 0, 0 },
        { "five changes queue four sounds",
          "Q_ROSE",
          0,
          { { "Q_ROSE", 1, false },
            { "Q_ROSE", 1, false },
            { "Q_ROSE", 1, false },
            { "Q_ROSE", 1, false },
            { "Q_ROSE", 1, false } },
          5,
          5,
          4 },
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        inv_Reset();
        // The key must exist, as the result is used without a check. That is why the unknown-key
        // cases name GOLDCOIN here and show that its count stays 0.
        inv_FindItem(c.key)->count = c.start;
        int result = 0;
        for (const Change& ch : c.changes)
            result = ch.remove ? inv_RemoveItem(ch.key, ch.n) : inv_AddItem(ch.key, ch.n);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(inv_GetCount(c.key), c.count);
        EXPECT_EQ(gPickupSounds.count, c.sounds);
    }
    EXPECT_EQ(inv_GetCount("NO_SUCH_ITEM"), 0);
    EXPECT_EQ(inv_GetCount(nullptr), 0);
}

TEST_F(ItemsTest, TablesHoldEveryRowAndTheFirstKeyWins)
{
    // Both tables end with a null key, and the row constants do not count that closing row.
    int rows = 0;
    while (gItemCounts[rows].key) rows++;
    EXPECT_EQ(rows, ITEM_COUNT_ROWS);
    int kinds = 0;
    while (gItemKinds[kinds].key) kinds++;
    EXPECT_EQ(kinds, ITEM_KIND_ROWS);
    EXPECT_STREQ(gItemCounts[0].key, "WP_DAGGER");
    EXPECT_STREQ(gItemCounts[162].key, "Q_SCROLL");
    EXPECT_STREQ(gItemCounts[89].key, "Q_HONEY");
    // Q_HONEY stands in rows 84 and 89. The search stops at the first, so changes by key never
    // reach row 89.
    EXPECT_EQ(inv_FindItem("Q_HONEY"), &gItemCounts[84]);
    EXPECT_EQ(inv_FindKind("TORCH_OFF")->flags, ikf_GRID | ikf_USABLE | ikf_TIMED);
    EXPECT_EQ(inv_FindKind("Q_RAYGLASS_F")->flags, 0xFu);
    EXPECT_EQ(inv_FindKind("Q_ROSE"), nullptr);   // a quest item without a kind
}

// The shops' goods lists name items by their row from the first arrows: the rows the regions' lists use.
TEST_F(ItemsTest, KindsFromTheFirstArrowsAreTheTradersItemTable)
{
    const struct {
        int offset;
        const char* key;
    } kRows[] = { { 0, "WP_AMMO_BROAD" },   { 2, "WP_AMMO_WATER" },    { 3, "HEAL_POTION" },    { 4, "HEAL_POTION_B" },
                  { 5, "MANA_POTION" },     { 6, "MANA_POTION_B" },    { 7, "COMBI_POTION" },   { 8, "COMBI_POTION_B" },
                  { 9, "ANTIDOTE_FLOWER" }, { 10, "ANTIDOTE_POTION" }, { 11, "POINTCUBE_STR" }, { 12, "POINTCUBE_INT" },
                  { 14, "POINTCUBE_MYS" },  { 15, "KEY_SILVER" },      { 18, "KEY_STEEL" },     { 19, "CHALK" },
                  { 20, "TORCH_OFF" },      { 21, "TORCH_ON" },        { 22, "Q_KORK" } };
    // The offsets count from this row, so a kind inserted or removed behind it moves all later
    // ones and the shops would offer other goods.
    const ItemKind* base = inv_FindKind("WP_AMMO_BROAD");
    ASSERT_NE(base, nullptr);
    for (const auto& r : kRows) EXPECT_STREQ(base[r.offset].key, r.key) << r.offset;
}

TEST_F(ItemsTest, GridListsOwnedItemsInArrivalOrder)
{
    inv_AddItem("KEY_COPPER", 1);   // a listed kind
    inv_AddItem("GOLDCOIN", 10);    // a kind that is never listed
    inv_AddItem("Q_ROSE", 1);       // no kind: listed
    inv_AddItem("Q_ROSE", 1);       // already listed
    EXPECT_EQ(gInventoryGrid[0], inv_FindItem("KEY_COPPER"));
    // The index beside each place is the item's row in gItemCounts; Q_ROSE has one, 57, although
    // it has no kind.
    EXPECT_EQ(gInventoryGridIndex[0], 42);
    EXPECT_EQ(gInventoryGrid[1], inv_FindItem("Q_ROSE"));
    EXPECT_EQ(gInventoryGridIndex[1], 57);
    EXPECT_EQ(gInventoryGrid[2], nullptr);

    inv_RemoveItem("KEY_COPPER", 1);   // used up: the place is free again
    // The freed place stays empty: Q_ROSE is not moved up from place 1.
    EXPECT_EQ(gInventoryGrid[0], nullptr);
    EXPECT_EQ(gInventoryGridIndex[0], 0xFFFF);
    // Two roses were gained above, so -2 brings the count to exactly 0 and frees the place just as
    // a removal does.
    inv_AddItem("Q_ROSE", -2);   // used up by a negative gain
    EXPECT_EQ(gInventoryGrid[1], nullptr);
    EXPECT_EQ(gInventoryGridIndex[1], 0xFFFF);
    inv_AddItem("Q_FARN", 0);   // nothing gained: not listed
    EXPECT_EQ(gInventoryGrid[0], nullptr);
}

TEST_F(ItemsTest, TwentyEighthListedItemIsCountedButNotListed)
{
    int listed = 0;
    // Row 57 is Q_ROSE, where the search for listed items starts. The loop gains one item more
    // than the grid has places.
    for (int row = 57; listed < INVENTORY_GRID_SIZE + 1; row++) {
        // Quest items without a kind are listed; the second Q_HONEY is never found by its key.
        if (inv_FindKind(gItemCounts[row].key) || inv_FindItem(gItemCounts[row].key) != &gItemCounts[row]) continue;
        // Each key is new to the grid, so every gain asks for a place of its own; a repeated key
        // would only raise a count.
        inv_AddItem(gItemCounts[row].key, 1);
        listed++;
        // The grid is full by now: the last gain must still count, without pushing out an item
        // already listed.
        if (listed == INVENTORY_GRID_SIZE + 1) {
            EXPECT_EQ(gItemCounts[row].count, 1);
            for (ItemCount* place : gInventoryGrid) EXPECT_NE(place, &gItemCounts[row]);
        }
    }
    for (ItemCount* place : gInventoryGrid) EXPECT_NE(place, nullptr);
}

TEST_F(ItemsTest, TorchesChangeTheBurningTimeAndKeepTheLitBit)
{
    // The lit bit shares a word with the burning time. It is set first, so each comparison below
    // also shows that the arithmetic leaves it alone.
    gHeroItemEffect = TORCH_LIT;
    inv_AddItem("TORCH_OFF", 1);
    EXPECT_EQ(gHeroItemEffect, TORCH_LIT | 432000u);
    inv_AddItem("TORCH_OFF", 150);   // at most 99 torches, the product in range
    EXPECT_EQ(gHeroItemEffect, TORCH_LIT | u32(TORCH_BURN_MAX));
    // 99 torches less 98 leave one, so the time falls from 99 x 432000 = 42768000 back to 432000.
    inv_RemoveItem("TORCH_OFF", 98);
    EXPECT_EQ(gHeroItemEffect, TORCH_LIT | 432000u);
    // Only one torch is left; taking three stops the time at 0 instead of wrapping below it into
    // the lit bit.
    inv_RemoveItem("TORCH_OFF", 3);
    EXPECT_EQ(gHeroItemEffect, TORCH_LIT);
    inv_RemoveItem("TORCH_OFF", 0x7FFFFFFF);   // a product beyond 32 bits
    EXPECT_EQ(gHeroItemEffect, TORCH_LIT);
}

TEST_F(ItemsTest, NoticesOffOrABusyMenuChangeItemsSilently)
{
    inv_SetPickupNotices(0);
    // Only the sound is dropped; the count still changes and is returned.
    EXPECT_EQ(inv_AddItem("HEAL_POTION", 1), 1);
    EXPECT_EQ(gPickupSounds.count, 0);
    inv_SetPickupNotices(1);
    gMenuSlideTarget = 1536;   // the menu is sliding open
    inv_AddItem("HEAL_POTION", 1);
    EXPECT_EQ(gPickupSounds.count, 0);
    // Slide and target agree again, so the menu is fully open and at rest. Only the movement
    // silences changes, not an open menu.
    gMenuSlide = 1536;
    inv_AddItem("HEAL_POTION", 1);
    EXPECT_EQ(gPickupSounds.count, 1);
    inv_SetPickupNotices(0);
    // The queue still held one sound; a count of 1 after the next gain shows that the reset
    // emptied it as well.
    inv_Reset();   // notices are on again
    inv_AddItem("HEAL_POTION", 1);
    EXPECT_EQ(gPickupSounds.count, 1);
}

TEST_F(ItemsTest, QueuedSoundsPlayAboutEightFramesApart)
{
    inv_AddItem("HEAL_POTION", 1);
    inv_AddItem("MANA_POTION", 1);
    inv_AddItem("CHALK", 1);
    // A key that leaves the queue is taken as played, so the test needs no sound output.
    std::vector<int> played;   // frames at which a key left the queue
    for (int frame = 0; frame < 20; frame++) {
        int before = gPickupSounds.count;
        inv_UpdatePickupSounds();
        if (gPickupSounds.count < before) played.push_back(frame);
    }
    // The first sound goes out on the first update, without a wait; 20 frames are enough to see
    // the third at frame 16.
    EXPECT_EQ(played, (std::vector<int>{ 0, 8, 16 }));
    EXPECT_EQ(gPickupSounds.count, 0);
}

TEST_F(ItemsTest, ResetClearsCountsGridAndCursors)
{
    inv_AddItem("KEY_GOLD", 3);
    // The values differ from those after a reset, so each check can fail. The trader's cursor goes
    // back to 3 and 0, not to 0 and 0.
    gMenuCursor[0] = 2, gMenuCursor[1] = 7;
    gTraderCursor[0] = 0, gTraderCursor[1] = 2;
    inv_Reset();
    EXPECT_EQ(inv_GetCount("KEY_GOLD"), 0);
    EXPECT_EQ(gInventoryGrid[0], nullptr);
    EXPECT_EQ(gInventoryGridIndex[0], 0xFFFF);
    EXPECT_EQ(gMenuCursor[0], 0);
    EXPECT_EQ(gMenuCursor[1], 0);
    EXPECT_EQ(gTraderCursor[0], 3);
    EXPECT_EQ(gTraderCursor[1], 0);
}

}   // namespace
