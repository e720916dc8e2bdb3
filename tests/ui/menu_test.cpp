// The in-game menu, ring selection and the trader screen: navigation, level-up, item use, swapping,
// descriptions, turning the selection circle, the pixel dust, buying and selling.
#include "ui/menu.h"

#include <cstring>
#include <string>
#include <vector>

#include "hero/areaspells.h"
#include "hero/hero.h"
#include "render/anim.h"
#include "render/prim.h"
#include "render/screenfx.h"
#include "platform/renderstate.h"
#include "tests/support/packet_decoder.h"
#include "tools/sprite_writer.h"
#include "shell/frame.h"
#include "shell/mapchange.h"
#include "tests/ui/ui_fixture.h"
#include "ui/items.h"
#include "ui/quickslot.h"
#include "ui/ringselect.h"
#include "ui/textbox.h"
#include "ui/trader.h"
#include "tools/tpl_writer.h"
#include "world/object.h"

namespace {

// Drives the menu code through its shared globals, with no game loop around it. SetUp puts the
// hero, stats, gear, inventory, input words and menu state at known values, and Open shows the
// menu with its slide already finished. Key then feeds one input straight to the input handler,
// while Frame runs a whole menu update; both clear the input word afterwards, so a key lasts for
// one call. The ring, trader and drawing fixtures build on these helpers, so their tests must call
// Open, directly or through Select or Trade, before sending keys.
class MenuTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        obj_ResetAll();
        hero_ = obj_Create(okd_SPRITE);
        ASSERT_NE(hero_, nullptr);
        gHeroObject = hero_;
        // gHeroStats is pointed at a member of the fixture below, so the old pointer is kept here
        // and put back in TearDown, before that member is destroyed.
        savedStats_ = gHeroStats;
        stats_ = HeroStats{};
        stats_.level = 1;
        stats_.strength = stats_.intelligence = stats_.constitution = stats_.mystic = 5;
        stats_.hitPoints = stats_.maxHitPoints = 40;
        stats_.mana = stats_.maxMana = 55;
        stats_.experience = 0;
        gHeroStats = &stats_;
        hero_->hitPoints = 40;
        inv_Reset();
        gHeroItemEffect = 0;
        gHeroGear = HeroGear{};
        gFrameStep = 4096;
        gPauseWord = 0;
        gSettingsWord = 0;
        gInputWord = 0;
        gMouseInputWord = 0;
        gMenu = MenuState{};
        gMenuSlide = gMenuSlideTarget = 0;
        gRingSelection = RingSelection{};
        for (GameObject& o : gMenuSprites) o = GameObject{};
        // The grid's entry field is rewritten at run time; every test starts from the table's own.
        inv_FindField("IS_SLOTS")->neighbours[mdir_LEFT] = "CS_WEAPON";
        inv_FindField("IS_SLOTS")->neighbours[mdir_RIGHT] = "IS_MAP";
    }
    void TearDown() override
    {
        // The boxes are closed before gMenu and gTrader are cleared, because the clearing drops
        // the pointers needed to close them.
        if (gMenu.help) dlg_CloseBox(gMenu.help);
        if (gTrader.box) dlg_CloseBox(gTrader.box);
        gMenu = MenuState{};
        gTrader = TraderState{};
        gMenuSlide = gMenuSlideTarget = 0;
        gHeroObject = nullptr;
        gHeroStats = savedStats_;
        gPauseWord = 0;
        gControlLockReasons = 0;
        inv_Reset();
        obj_ResetAll();
        UiTest::TearDown();
    }
    // The menu opened and slid in: the first frame runs with no input.
    void Open(u32 modes = 0)
    {
        gGameMode = mode_MENU | modes;
        gMenuSlide = MENU_SLIDE_OPEN;
        inv_Update();
    }
    // Reaches only the input handler, so the slide and the other per-frame work of inv_Update do
    // not advance. Tests that need time to pass use Frame.
    void Key(u32 bits)
    {
        gInputWord = bits;
        inv_HandleInput();
        gInputWord = 0;
    }
    void Frame(u32 bits)
    {
        gInputWord = bits;
        inv_Update();
        gInputWord = 0;
    }
    // A null field becomes "(none)", so a comparison can fail with a readable text instead of
    // dereferencing null.
    std::string Field() const { return gMenu.field ? gMenu.field->name : "(none)"; }
    std::string Help() const { return gMenu.helpKey; }
    // Jumps to a field without navigating, so gridMode has to be derived here from the field's
    // flags: 1 for an item grid, 2 for the trader's goods, 0 for a plain field. The name must
    // exist, since the result is dereferenced at once. The column and row go to gMenuCursor; the
    // goods grid has its own gTraderCursor, which this leaves alone.
    void Goto(const char* name, int col = 0, int row = 0)
    {
        gMenu.field = inv_FindField(name);
        gMenu.gridMode = gMenu.field->flags & mff_GRID ? 1 : gMenu.field->flags & mff_GOODS ? 2 : 0;
        gMenuCursor[0] = u8(col), gMenuCursor[1] = u8(row);
    }
    GameObject* hero_ = nullptr;
    HeroStats stats_{};
    HeroStats* savedStats_ = nullptr;
};

// One key press with its start and its expected end. The cursor is compared for plain fields too,
// since leaving the grid must not disturb it: going right from column 2 to IS_MAP still leaves
// column 2.
struct NavCase {
    const char* from;
    int col, row;
    u32 key;
    const char* to;
    int toCol, toRow;
};

TEST_F(MenuTest, NavigationOverTheFields)
{
    // The grid cases cover a step inside it (column 1 to 0), the way out past column 2, and the
    // top and bottom rows, 0 and 8, where the cursor stays put. Up from CS_WEAPON shows a plain
    // field doing the same.
    const NavCase cases[] = {
        { "CS_WEAPON", 0, 0, in_DOWN, "CS_SPELL", 0, 0 },   { "CS_WEAPON", 0, 0, in_UP, "CS_WEAPON", 0, 0 },
        { "CS_TOOL", 0, 0, in_DOWN, "MY_POWER", 0, 0 },     { "MY_POWER", 0, 0, in_LEFT, "MY_BON_HP", 0, 0 },
        { "MY_DRAIN", 0, 0, in_RIGHT, "IS_SLOTS", 0, 0 },   { "CS_DEFENSE", 0, 0, in_RIGHT, "IS_SLOTS", 0, 0 },
        { "IS_SLOTS", 1, 4, in_LEFT, "IS_SLOTS", 0, 4 },    { "IS_SLOTS", 2, 0, in_RIGHT, "IS_MAP", 2, 0 },
        { "IS_SLOTS", 1, 8, in_DOWN, "IS_SLOTS", 1, 8 },    { "IS_SLOTS", 1, 0, in_UP, "IS_SLOTS", 1, 0 },
        { "IS_MAP", 0, 0, in_DOWN, "IS_QUESTLOG", 0, 0 },   { "IS_LSM", 0, 0, in_UP, "IS_QUESTLOG", 0, 0 },
        { "IS_QUESTLOG", 0, 0, in_LEFT, "IS_SLOTS", 0, 0 },
    };
    Open();
    for (const NavCase& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " key " + std::to_string(c.key));
        Goto(c.from, c.col, c.row);
        Key(c.key);
        EXPECT_EQ(Field(), c.to);
        EXPECT_EQ(gMenuCursor[0], c.toCol);
        EXPECT_EQ(gMenuCursor[1], c.toRow);
    }
}

// Entering the grid rewrites its neighbour entry on the side it was entered from, which is why
// SetUp restores both entries for the next test.
TEST_F(MenuTest, LeavingTheGridReturnsWhereItWasEntered)
{
    Open();
    Goto("CS_DEFENSE");
    Key(in_RIGHT);
    ASSERT_EQ(Field(), "IS_SLOTS");
    EXPECT_EQ(gMenu.gridMode, 1);
    Key(in_LEFT);
    EXPECT_EQ(Field(), "CS_DEFENSE");
    EXPECT_EQ(gMenu.gridMode, 0);
    Goto("IS_LSM");
    Key(in_LEFT);
    // Only the last column leads out to the right, so the cursor is moved there first. The way out
    // must then be IS_LSM, not the IS_MAP that the table starts with.
    gMenuCursor[0] = 2;
    Key(in_RIGHT);
    EXPECT_EQ(Field(), "IS_LSM");
}

TEST_F(MenuTest, SwapKeepsBothItemsAndCountsAndHoldsTheEdges)
{
    inv_AddItem("WP_AMMO_BROAD", 30);
    inv_AddItem("KEY_GOLD", 2);
    Open();
    Goto("IS_SLOTS", 0, 0);
    Key(in_TOOL);
    // The swap cell is a grid cell index, so 0 is a real cell and -1 means that no swap is
    // pending.
    EXPECT_EQ(gMenuSwapCell, 0);
    EXPECT_EQ(Help(), "INV_SWAPPING");
    Key(in_LEFT);   // the edge holds while swapping
    EXPECT_EQ(Field(), "IS_SLOTS");
    Key(in_RIGHT);
    Key(in_TOOL);
    EXPECT_EQ(gMenuSwapCell, -1);
    ASSERT_NE(gInventoryGrid[0], nullptr);
    ASSERT_NE(gInventoryGrid[1], nullptr);
    EXPECT_STREQ(gInventoryGrid[0]->key, "KEY_GOLD");
    EXPECT_STREQ(gInventoryGrid[1]->key, "WP_AMMO_BROAD");
    // The grid is held in two parallel arrays, the row pointer and the row's index in gItemCounts.
    // A swap has to exchange both, or a cell would show one item and refer to another.
    EXPECT_EQ(gInventoryGridIndex[1], u16(inv_FindItem("WP_AMMO_BROAD") - gItemCounts));
    EXPECT_EQ(inv_GetCount("WP_AMMO_BROAD"), 30);
    EXPECT_EQ(inv_GetCount("KEY_GOLD"), 2);
    // The jump key drops a swap.
    Key(in_TOOL);
    // The cursor still stands on cell 1, so the swap dropped here had that cell picked up; the
    // grid must stay as the first swap left it.
    Key(in_JUMP);
    EXPECT_EQ(gMenu.swapping, 0);
    EXPECT_STREQ(gInventoryGrid[0]->key, "KEY_GOLD");
}

// Each level gained adds 1 to the attributes, 2 free points and 1 to what a single attribute may
// still take. Two levels therefore turn strength 5 into 7 and give 4 points, at most 2 of them for
// one attribute.
TEST_F(MenuTest, LevelUpTwoLevelsHoldsTheScreenUntilSpent)
{
    stats_.experience = 23000;   // past the thresholds of levels 1 and 2
    Open(mode_LEVELUP);
    EXPECT_EQ(stats_.level, 3);
    EXPECT_EQ(stats_.strength, 7);
    EXPECT_EQ(gLevelUpFreePoints, 4);
    EXPECT_EQ(gLevelUpMayTake[0], 2);
    EXPECT_EQ(Field(), "SB_EXP");
    // The maxima come from the raised values, not the old ones: 7 * 5 + 3 * 6 + 4 = 57 hit points
    // at level 3, and 7 * 10 + 5 = 75 mana.
    EXPECT_EQ(stats_.maxHitPoints, 7 * 5 + 3 * 6 + 4);
    EXPECT_EQ(stats_.maxMana, 7 * 10 + 5);
    Key(in_DOWN);
    ASSERT_EQ(Field(), "SB_WEAPON");
    Key(in_RIGHT);
    Key(in_RIGHT);
    Key(in_RIGHT);   // may take only two
    EXPECT_EQ(stats_.strength, 9);
    EXPECT_EQ(gLevelUpFreePoints, 2);
    Key(in_LEFT);
    EXPECT_EQ(stats_.strength, 8);
    // Three points are free again after the one taken back, so the menu key is refused with a
    // message and the menu mode stays set.
    Key(in_INVENTORY);
    EXPECT_EQ(Help(), "INV_MORE_XP");
    EXPECT_TRUE(gGameMode & mode_MENU);
    Key(in_DOWN);
    Key(in_DOWN);   // constitution
    // Spending on constitution also cures poison, so some is set just before the points go in.
    stats_.poison = 30;
    Key(in_RIGHT);
    Key(in_RIGHT);
    EXPECT_EQ(stats_.poison, 0);
    EXPECT_EQ(gLevelUpGains[0], 10);
    Key(in_UP);
    // The last point has to go to another attribute, as constitution has already taken its two.
    Key(in_RIGHT);
    EXPECT_EQ(gLevelUpFreePoints, 0);
    Key(in_INVENTORY);
    EXPECT_FALSE(gGameMode & mode_MENU);
    EXPECT_TRUE(gGameMode & mode_PLAY);
    EXPECT_EQ(stats_.hitPoints, stats_.maxHitPoints);
}

// A click on the bar's row beside it spends (right half) or takes back (left half) a point and
// does not end the screen; a click elsewhere ends it once every point is spent.
TEST_F(MenuTest, LevelUpClicksBesideTheBar)
{
    stats_.experience = 23000;
    Open(mode_LEVELUP);
    Goto("SB_WEAPON");
    const MenuField* f = gMenu.field;
    // Field positions are in units of which 1000 make 640 pixels. The vertical axis uses the same
    // factor, so y is scaled by 640 / 1000 as well.
    int y = (f->y + f->height / 2) * 640 / 1000;
    // Key(0) runs the handler with the mouse button as the only input. The button is released
    // afterwards, so the next click counts as a new press.
    auto click = [&](int x, int yy) {
        gMousePos[0] = i16(x), gMousePos[1] = i16(yy);
        gMouseInputWord = 1;
        Key(0);
        gMouseInputWord = 0;
    };
    // This point lies 4 pixels past the field's right edge and still counts for the bar's right
    // half.
    click((f->x + f->width) * 640 / 1000 + 4, y);   // on the right arrow
    EXPECT_EQ(stats_.strength, 8);
    click(f->x * 640 / 1000 + 2, y);   // the left half
    EXPECT_EQ(stats_.strength, 7);
    EXPECT_TRUE(gGameMode & mode_MENU);
    click(600, 400);   // off the bars: points are left
    EXPECT_EQ(Help(), "INV_MORE_XP");
    EXPECT_TRUE(gGameMode & mode_MENU);
    // The first two clicks cancelled out, so all 4 points are free. Two go here and two to
    // SB_SPELL, because one attribute cannot take more than two.
    for (int i = 0; i < 2; i++) click((f->x + f->width) * 640 / 1000 - 2, y);
    Goto("SB_SPELL");
    for (int i = 0; i < 2; i++) Key(in_RIGHT);
    ASSERT_EQ(gLevelUpFreePoints, 0);
    click(600, 400);
    EXPECT_FALSE(gGameMode & mode_MENU);
}

// The level-up screen can begin over a menu that is already open (the hero's experience counts
// in), so nothing was saved for it to give back: the field stays where it was.
TEST_F(MenuTest, LeavingALevelUpThatSavedNoFieldKeepsTheField)
{
    Open();
    Goto("CS_SPELL");
    // The mode bit is added by hand to an open menu, which skips the start of a level-up where the
    // field would have been saved.
    gGameMode |= mode_LEVELUP;
    Key(in_INVENTORY);
    EXPECT_FALSE(gGameMode & mode_MENU);
    EXPECT_EQ(Field(), "CS_SPELL");
    gGameMode = (gGameMode & ~mode_PLAY) | mode_MENU;   // opened again while it slides out
    for (int i = 0; i < 8; i++) Frame(0);
    Key(in_DOWN);
    // Field() gives "(none)" only for a null field, so this checks that the menu still has a field
    // to navigate from after reopening.
    EXPECT_NE(Field(), "(none)");
}

// Strength already stands at its limit of 40: the level gained does not raise it, it may take 0
// points, and the key press leaves both free points unspent. The next attribute may take its 1 as
// usual.
TEST_F(MenuTest, AttributesAtTheCapTakeNothing)
{
    stats_.strength = 40;
    stats_.experience = 10000;
    Open(mode_LEVELUP);
    EXPECT_EQ(stats_.strength, 40);
    EXPECT_EQ(gLevelUpMayTake[0], 0);
    EXPECT_EQ(gLevelUpMayTake[1], 1);
    Goto("SB_WEAPON");
    Key(in_RIGHT);
    EXPECT_EQ(gLevelUpFreePoints, 2);
}

TEST_F(MenuTest, ItemUseFromTheGrid)
{
    inv_AddItem("HEAL_POTION", 2);
    inv_AddItem("ANTIDOTE_POTION", 1);
    Open();
    Goto("IS_SLOTS", 0, 0);
    // The hero starts with 40 of 40 hit points, and the potion is still used up; the antidote
    // below is the one that is refused when it has nothing to cure.
    Key(in_ACTION);
    EXPECT_EQ(inv_GetCount("HEAL_POTION"), 1);
    Goto("IS_SLOTS", 1, 0);   // an antidote with no poison is refused and kept
    Key(in_ACTION);
    EXPECT_EQ(inv_GetCount("ANTIDOTE_POTION"), 1);
    Goto("IS_SLOTS", 2, 5);   // an empty cell does nothing
    Key(in_ACTION);
    EXPECT_TRUE(gGameMode & mode_MENU);
}

TEST_F(MenuTest, TorchCountRoundedUpAndUsedWithoutConsuming)
{
    inv_AddItem("TORCH_OFF", 2);
    // The burn time left is one whole torch and 5 more. Rounded up that makes two torches, which
    // agrees with the count of 2, so opening the menu must change neither value.
    gHeroItemEffect = TORCH_BURN_TIME + 5;
    Open();
    EXPECT_EQ(inv_GetCount("TORCH_OFF"), 2);
    EXPECT_EQ(gHeroItemEffect, u32(TORCH_BURN_TIME + 5));
    Goto("IS_SLOTS", 0, 0);
    u8 before = gHeroGear.protection;
    Key(in_ACTION);
    // The exclusive or shows exactly which bits changed: the top bit marks the burning torch, and
    // the lower seven must stay as they were.
    EXPECT_EQ(gHeroGear.protection ^ before, 0x80);   // lit, the count kept
    EXPECT_EQ(inv_GetCount("TORCH_OFF"), 2);
}

TEST_F(MenuTest, ButtonsOpenTheirScreens)
{
    const struct {
        const char* field;
        u32 mode;
    } cases[] = { { "IS_MAP", mode_MAPSCREEN },
                  { "IS_QUESTLOG", mode_QUESTLOG },
                  { "IS_LSM", mode_LOADSAVE | mode_PLAY } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        gMenu = MenuState{};
        Open();
        Goto(c.field);
        Key(in_ACTION);
        // The play and menu bits are masked out on both sides, so the comparison is about the
        // screen's own bit alone.
        EXPECT_EQ(gGameMode & ~mode_PLAY & ~mode_MENU, c.mode & ~mode_PLAY);
        EXPECT_FALSE(gGameMode & mode_MENU);
        // Closed at the end of each pass, because the next one clears gMenu and would lose the
        // box.
        if (gMenu.help) dlg_CloseBox(gMenu.help);
    }
}

TEST_F(MenuTest, MenuKeyClosesAndTheSlideEndsTheScreens)
{
    Open();
    // The mode changes back to play at once, while the panel still needs several frames to slide
    // away. The help box is gone only when the slide has reached 0.
    Frame(in_INVENTORY);
    EXPECT_FALSE(gGameMode & mode_MENU);
    EXPECT_TRUE(gGameMode & mode_PLAY);
    for (int i = 0; i < 12; i++) Frame(0);
    EXPECT_EQ(gMenuSlide, 0);
    EXPECT_EQ(gMenu.help, nullptr);
}

TEST_F(MenuTest, DescriptionKeys)
{
    inv_AddItem("WP_DAGGER", 1);
    inv_AddItem("KEY_GOLD", 1);
    Open();
    // Only the key lands in the grid: the dagger goes to the weapon ring, so KEY_GOLD is in cell 0
    // although it was added second. CS_WEAPON is described by the weapon it holds, while the empty
    // spell field uses its own name.
    const struct {
        const char* field;
        int col, row;
        const char* key;
    } cases[] = {
        { "CS_WEAPON", 0, 0, "INVDESC_WP_DAGGER" }, { "CS_SPELL", 0, 0, "INVDESC_CS_SPELL" },
        { "MY_POWER", 0, 0, "INVDESC_MY_POWER" },   { "IS_SLOTS", 0, 0, "INVDESC_KEY_GOLD" },
        { "IS_SLOTS", 1, 3, "INVDESC_EMPTY_SLOT" },
    };
    for (const auto& c : cases) {
        Goto(c.field, c.col, c.row);
        inv_UpdateDescription();
        EXPECT_EQ(Help(), c.key) << c.field;
    }
}

// Ring selection.

class RingTest : public MenuTest {
protected:
    // Starts a ring selection by the same way as a player: the action key on the weapon field of
    // an open menu.
    void Select(const std::vector<const char*>& weapons)
    {
        for (const char* w : weapons) inv_AddItem(w, 1);
        Open();
        Goto("CS_WEAPON");
        Key(in_ACTION);
    }
    // Only the first frame gets the key; the others run without input, so a turn that has begun
    // can play out.
    void Run(int frames, u32 first = 0)
    {
        for (int i = 0; i < frames; i++) Frame(i == 0 ? first : 0);
    }
    QuickSlotRing& Weapons() { return gQuickSlotRings[qsr_WEAPON]; }
    // Counts the active menu sprites. Ending a selection leaves one speck for each weapon that was
    // not chosen.
    int Dust() const
    {
        int n = 0;
        for (const GameObject& o : gMenuSprites) n += (o.flagsA & ofa_ACTIVE) ? 1 : 0;
        return n;
    }
};

// With a single entry there is nowhere to turn, so no turn is queued, and confirming leaves no
// other entry to become dust.
TEST_F(RingTest, OneItemCannotTurnAndConfirms)
{
    Select({ "WP_DAGGER" });
    ASSERT_TRUE(gRingSelection.selecting);
    EXPECT_TRUE(gSettingsWord & SETTINGS_SELECTING);
    Run(1, in_LEFT);
    EXPECT_EQ(gRingSelection.chosen, 0);
    EXPECT_EQ(gRingSelection.pending[0], 0);
    Run(1, in_ACTION);
    EXPECT_FALSE(gRingSelection.selecting);
    EXPECT_FALSE(gSettingsWord & SETTINGS_SELECTING);
    EXPECT_EQ(gHeroGear.weapon, 1);
    EXPECT_EQ(Dust(), 0);
}

TEST_F(RingTest, ThreeLeftsTurnToTheThirdNextAndConfirm)
{
    Select({ "WP_DAGGER", "WP_LONGSWORD", "WP_WARMACE", "WP_WARHAMMER" });
    ASSERT_EQ(Weapons().owned, 4);
    Run(1, in_LEFT);
    Run(1, in_LEFT);
    Run(1, in_LEFT);
    // The chosen entry follows the keys at once, while the circle is still turning; the 60 frames
    // below let it catch up.
    EXPECT_EQ(gRingSelection.chosen, 3);
    EXPECT_EQ(Help(), "INVDESC_WP_WARHAMMER");
    Run(60);
    EXPECT_EQ(gRingSelection.pending[0], 0);
    // A full circle is 4096, so with 4 weapons entry 3 comes to rest at 4096 - 3072 = 1024.
    EXPECT_EQ(Weapons().angle, 4096 - 3 * 4096 / 4);
    Run(1, in_JUMP);
    // The jump key confirms just as the action key does. gHeroGear.weapon counts from 1 here, so
    // the chosen entry 3 gives 4.
    EXPECT_EQ(gHeroGear.weapon, 4);
    EXPECT_EQ(Dust(), 3);
    // The dust sinks and fades within 16 frames.
    i32 y = gMenuSprites[0].pos[1];
    Run(1);
    EXPECT_EQ(gMenuSprites[0].pos[1], y + 64);
    Run(16);
    EXPECT_EQ(Dust(), 0);
}

TEST_F(RingTest, LeftThenRightCancelsTheTurn)
{
    Select({ "WP_DAGGER", "WP_LONGSWORD", "WP_WARMACE" });
    Run(1, in_LEFT);
    EXPECT_GT(gRingSelection.pending[0], 0);
    Run(1, in_RIGHT);
    EXPECT_EQ(gRingSelection.chosen, 0);
    // The choice is back at entry 0, but the circle has already moved, so part of a turn must
    // remain in one of the two directions.
    EXPECT_EQ(gRingSelection.pending[0] + gRingSelection.pending[1] > 0, true);
    Run(30);
    EXPECT_EQ(Weapons().angle, 0);   // 4096, the rest of entry 0
}

TEST_F(RingTest, SpellKeyCancelsKeepingTheSelection)
{
    Select({ "WP_DAGGER", "WP_LONGSWORD" });
    u8 before = gHeroGear.weapon;
    Run(1, in_LEFT);
    Run(1, in_SPELL);
    EXPECT_FALSE(gRingSelection.selecting);
    EXPECT_EQ(gHeroGear.weapon, before);
    // Cancelling makes dust as well: two weapons less the one kept.
    EXPECT_EQ(Dust(), 1);
}

TEST_F(RingTest, MouseStepsOf32Pixels)
{
    Select({ "WP_DAGGER", "WP_LONGSWORD", "WP_WARMACE" });
    gSettingsWord |= 0x2;
    gMousePos[0] = i16(gMousePos[0] + 70);   // two steps right, 6 pixels kept
    Run(1);
    // Two steps to the right among three entries run from 0 over 2 to 1.
    EXPECT_EQ(gRingSelection.chosen, 1);
    // Each step queues 4096 whatever the number of entries. Two steps make 8192, and the first
    // frame takes off a fifth, 1638, leaving 6554.
    EXPECT_EQ(gRingSelection.pending[1], 2 * 4096 - 2 * 4096 / 5);   // turned one frame at pending / 5
}

// Trader.

class TraderTest : public MenuTest {
protected:
    // The trader works on the list itself and writes the stock back into it, so the bytes are kept
    // in a member that outlives this call and can be checked after a deal.
    void Trade(std::vector<u8> goods)
    {
        goods_ = std::move(goods);
        Open();
        inv_OpenTrader(goods_.data(), "TRADER_TEST");
        gMenuSlide = MENU_SLIDE_OPEN;
    }
    // The goods grid is 4 columns wide: entry 5 would be column 1, row 1.
    void Buy(int entry)
    {
        gMenu.field = inv_FindField("IS_SLOTS3");
        gMenu.gridMode = 2;
        gTraderCursor[0] = u8(entry % 4), gTraderCursor[1] = u8(entry / 4);
        Key(in_ACTION);
    }
    // The item grid is 3 columns wide, so cell 3 is column 0, row 1.
    void Sell(int cell)
    {
        gMenu.field = inv_FindField("IS_SLOTS2");
        gMenu.gridMode = 1;
        gMenuCursor[0] = u8(cell % 3), gMenuCursor[1] = u8(cell / 3);
        Key(in_ACTION);
    }
    std::vector<u8> goods_;
};

// Ends a goods list. Each entry before it has five bytes: the item's offset, the stock, the most
// the trader will hold, the buying price and the selling price, both in units of 5 gold. A selling
// price of 255 means that the trader does not take the item.
constexpr u8 END = 127;
// A goods entry names its item by its row in the kind table counted from the first arrows.
u8 Offset(const char* key) { return u8(inv_FindKind(key) - inv_FindKind("WP_AMMO_BROAD")); }
// Computed during static initialisation, so the kind table must already be usable before a
// fixture's SetUp runs.
const u8 HEAL = Offset("HEAL_POTION");
constexpr u8 UNSOLD = 129;   // -127: before every row

TEST_F(TraderTest, OpeningAndLeaving)
{
    // The field chosen before the trade is what leaving the trader has to give back.
    Goto("CS_TOOL");
    Trade({ 0, 5, 5, 2, 1, END });
    EXPECT_EQ(gGameMode & (mode_TRADER | mode_MENU), mode_TRADER | mode_MENU);
    EXPECT_EQ(Field(), "IS_SLOTS2");
    EXPECT_EQ(gTrader.count, 1);
    EXPECT_EQ(gTrader.rows[0], inv_FindItem("WP_AMMO_BROAD"));
    // Trading holds a control lock and a pause bit; the checks after the menu key show that both
    // are released.
    EXPECT_TRUE(gControlLockReasons & 0x2000);
    EXPECT_EQ(gPauseWord & 0x2, 0x2u);
    Key(in_INVENTORY);
    EXPECT_EQ(Field(), "CS_TOOL");
    EXPECT_FALSE(gGameMode & mode_MENU);
    EXPECT_EQ(gControlLockReasons, 0u);
    EXPECT_EQ(gPauseWord & 0x2, 0u);
}

struct BuyCase {
    const char* what;
    std::vector<u8> goods;
    int owned, gold;
    int entry;
    int ownedAfter, goldAfter, stockAfter;
    const char* help;   // "" unchanged
};

TEST_F(TraderTest, Buying)
{
    // Arrows are sold in packs of 10: with a price byte of 2 a pack costs 2 * 5 = 10 gold, so 85
    // arrows and 100 gold become 95 and 90, and the stock falls from 20 to 10. A potion with a
    // price byte of 4 costs 20, so 19 gold is too little and 20 is just enough. A pack is not
    // split: with 5 arrows in stock nothing changes hands.
    const BuyCase cases[] = {
        { "85 arrows become 95", { 0, 20, 30, 2, 1, END }, 85, 100, 0, 95, 90, 10, "" },
        { "89 arrows are enough", { 0, 20, 30, 2, 1, END }, 89, 100, 0, 89, 100, 20, "INVBUY_ENOUGH" },
        { "the last pack", { 0, 10, 30, 2, 1, END }, 0, 100, 0, 10, 90, 0, "INVBUY_EMPTY_SLOT" },
        { "too little gold", { HEAL, 3, 5, 4, 2, END }, 0, 19, 0, 0, 19, 3, "INVBUY_NO_MONEY" },
        { "a potion", { HEAL, 3, 5, 4, 2, END }, 0, 20, 0, 1, 0, 2, "" },
        { "sold out", { HEAL, 0, 5, 4, 2, END }, 0, 50, 0, 0, 50, 0, "" },
        { "a pack larger than the stock", { 0, 5, 30, 2, 1, END }, 0, 100, 0, 0, 100, 5, "" },
        { "an offset outside the table", { UNSOLD, 5, 5, 1, 1, END }, 0, 100, 0, 0, 100, 5, "" },
    };
    for (const BuyCase& c : cases) {
        SCOPED_TRACE(c.what);
        inv_Reset();
        const char* key = c.goods[0] == HEAL ? "HEAL_POTION" : "WP_AMMO_BROAD";
        inv_AddItem(key, c.owned);
        inv_AddItem("GOLDCOIN", c.gold);
        gMenu = MenuState{};
        Trade(c.goods);
        // Cleared after the trader opens, so an empty text at the end means that the purchase
        // itself set no message.
        inv_SetHelpText("");
        Buy(c.entry);
        EXPECT_EQ(inv_GetCount(key), c.ownedAfter);
        EXPECT_EQ(inv_GetCount("GOLDCOIN"), c.goldAfter);
        EXPECT_EQ(goods_[1], c.stockAfter);
        EXPECT_EQ(Help(), c.help);
        inv_CloseTrader();
        if (gMenu.help) dlg_CloseBox(gMenu.help);
    }
}

TEST_F(TraderTest, Selling)
{
    inv_AddItem("HEAL_POTION", 1);    // cell 0
    inv_AddItem("MANA_POTION", 2);    // cell 1
    inv_AddItem("KEY_GOLD", 1);       // cell 2: not traded
    inv_AddItem("COMBI_POTION", 1);   // cell 3: the trader never buys it
    // The potion's stock of 3 already equals the trader's limit of 3, so the sale of cell 0 is
    // refused.
    Trade({ HEAL, 3, 3, 4, 2, Offset("MANA_POTION"), 0, 5, 4, 3, Offset("COMBI_POTION"), 1, 5, 4, 255, END });
    Sell(0);
    EXPECT_EQ(Help(), "INVSELL_ENOUGH");
    EXPECT_EQ(inv_GetCount("HEAL_POTION"), 1);
    Sell(1);
    EXPECT_EQ(inv_GetCount("MANA_POTION"), 1);
    // The mana potion's selling byte is 3, which pays 3 * 5 = 15 gold.
    EXPECT_EQ(inv_GetCount("GOLDCOIN"), 15);
    // Byte 6 is the stock in the second entry, raised from 0 by the potion just sold.
    EXPECT_EQ(goods_[6], 1);
    Sell(3);
    EXPECT_EQ(inv_GetCount("COMBI_POTION"), 1);
    // Column 0, row 1 is cell 3, the COMBI_POTION, which is in the list but not taken.
    gMenuCursor[0] = 0, gMenuCursor[1] = 1;
    inv_UpdateDescription();
    EXPECT_EQ(Help(), "INVSELL_NO_INTEREST");
    EXPECT_GE(inv_TraderFindKind(inv_FindKind("COMBI_POTION")), 0);   // so no cover mark
    EXPECT_LT(inv_TraderFindKind(inv_FindKind("KEY_GOLD")), 0);
    // Sells the last mana potion, which leaves the cell under the cursor empty.
    Sell(1);
    EXPECT_EQ(Help(), "INVSELL_EMPTY_SLOT");
    EXPECT_EQ(inv_GetCount("MANA_POTION"), 0);
}

TEST_F(TraderTest, DescriptionsAndSeventeenEntries)
{
    std::vector<u8> goods;
    // The second entry has a stock of 0, so the two descriptions below differ by stock alone: the
    // same item reads as an empty slot once it is sold out.
    for (int i = 0; i < 17; i++) goods.insert(goods.end(), { u8(HEAL), u8(i == 1 ? 0 : 1), 5, 1, 1 });
    goods.push_back(END);
    Trade(goods);
    EXPECT_EQ(gTrader.count, TRADER_GOODS);
    gMenu.field = inv_FindField("IS_SLOTS3");
    gMenu.gridMode = 2;
    gTraderCursor[0] = 0, gTraderCursor[1] = 0;
    inv_UpdateDescription();
    EXPECT_EQ(Help(), "INVBUY_HEAL_POTION");
    gTraderCursor[0] = 1;
    inv_UpdateDescription();
    EXPECT_EQ(Help(), "INVBUY_EMPTY_SLOT");
    gMenu.field = inv_FindField("IS_SLOTS2");
    gMenu.gridMode = 1;
    inv_UpdateDescription();
    EXPECT_EQ(Help(), "INVSELL_EMPTY_SLOT");
}

// The goods lie to the left of the hero's items. Each grid leads to the other from its inner edge,
// column 3 of the goods and column 0 of the items, and holds at its outer edge.
TEST_F(TraderTest, TheGridsLeadIntoEachOther)
{
    Trade({ 0, 5, 5, 2, 1, END });
    Key(in_LEFT);
    EXPECT_EQ(Field(), "IS_SLOTS3");
    EXPECT_EQ(gMenu.gridMode, 2);
    gTraderCursor[0] = 0;
    Key(in_LEFT);
    EXPECT_EQ(Field(), "IS_SLOTS3");
    gTraderCursor[0] = 3;
    Key(in_RIGHT);
    EXPECT_EQ(Field(), "IS_SLOTS2");
    gMenuCursor[0] = 2;
    Key(in_RIGHT);
    EXPECT_EQ(Field(), "IS_SLOTS2");
}

}   // namespace

// What the menu draws, with the sample sprites: the panel, the level-up arrows and the pixel dust.

class MenuDrawTest : public RingTest {
protected:
    void SetUp() override
    {
        RingTest::SetUp();
        // A failed assertion returns from SetUp at once, so the two calls below do not run without
        // the sprites.
        ASSERT_TRUE(uit_LoadTail(spw_SampleLevelSet(false).tail));
        inv_Init();
        scrfx_InitGlows();
    }
    void TearDown() override
    {
        // The base fixture closes its boxes and drops its objects first, while the sprites are
        // still loaded.
        RingTest::TearDown();
        anm_CleanUp();
    }
    // One menu frame's packets.
    std::vector<std::string> Drawn(u32 bits = 0)
    {
        // The buckets are emptied first, so the decoded lines come from this frame only.
        dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
        ren_StartFrame();
        Frame(bits);
        return pkd_DecodeBuckets();
    }
    // Pictures on `bucket` from the texture page and blend `page` ("2/0": the menu's page, plain;
    // "2/1" added), whose line holds `more`; a sprite's page is in the draw-mode packet before it.
    static int Count(const std::vector<std::string>& lines, int bucket, const char* page, const char* more = "")
    {
        int n = 0;
        // The space after the number keeps bucket 1 from matching the lines of bucket 11.
        std::string head = std::to_string(bucket) + " ", tex = std::string(" page=") + page;
        for (size_t i = 0; i < lines.size(); i++) {
            const std::string& l = lines[i];
            if (l.rfind(head, 0) != 0 || l.find("DRAWMODE") != std::string::npos || l.find(more) == std::string::npos)
                continue;
            // The draw-mode line counts only when it comes directly before the picture on the same
            // bucket; otherwise it would belong to another picture.
            bool mode =
                i > 0 && lines[i - 1].rfind(head + "DRAWMODE", 0) == 0 && lines[i - 1].find(tex) != std::string::npos;
            n += mode || l.find(tex) != std::string::npos;
        }
        return n;
    }
};

TEST_F(MenuDrawTest, ThePanelHasRailsSlotRowsButtonsAndTheOwnedCrystals)
{
    std::vector<std::string> closed = Drawn();
    EXPECT_EQ(Count(closed, 11, "2/0"), 0) << "nothing of the panel while the menu is closed";
    Open();
    std::vector<std::string> lines = Drawn();
    // Four rail pieces, the two caps and nine rows of the slot column behind the icons.
    EXPECT_EQ(Count(lines, 11, "2/0"), 4 + 2 + 9);
    // The three screen buttons; no crystal yet.
    EXPECT_EQ(Count(lines, 10, "2/0"), 3);
    // Added while the menu is open: the next frame must show the crystals without a reopening.
    inv_AddItem("CRYSTAL_GREEN", 1);
    inv_AddItem("CRYSTAL_RED", 1);
    lines = Drawn();
    EXPECT_EQ(Count(lines, 10, "2/0"), 3 + 2);
    EXPECT_GT(Count(lines, 11, "0/1"), 0) << "their glows";
}

// The torch's cell shows the lit torch's icon while it burns on a dark map, the torch's own otherwise.
TEST_F(MenuDrawTest, ALitTorchOnADarkMapShowsTheLitTorchsIcon)
{
    inv_AddItem("TORCH_OFF", 1);
    Open();
    // An icon is recognised by its texture page and the corner of its picture there, since the
    // packets carry no item names.
    auto shown = [&](const char* key) {
        const Sprite* icon = inv_FindItem(key)->icon;
        const std::string page = std::to_string(anm_SpriteTexture(icon)) + "/0";
        const std::string uv = "uv=(" + std::to_string(icon->u) + "," + std::to_string(icon->v) + ")";
        return Count(Drawn(), 10, page.c_str(), uv.c_str());
    };
    // The base fixture does not reset the map's darkness, so the test restores it itself.
    const i32 darkness = gMapDarkness;
    const struct {
        u8 lit;
        i32 darkness;
        const char* icon;
    } cases[] = { { 0, 3, "TORCH_OFF" }, { 0x80, 0, "TORCH_OFF" }, { 0x80, 3, "TORCH_ON" } };
    // Burning and darkness are both needed: the first two cases each lack one and must show the
    // plain torch.
    for (const auto& c : cases) {
        gHeroGear.protection = u8((gHeroGear.protection & 0x7F) | c.lit);
        gMapDarkness = c.darkness;
        EXPECT_EQ(shown(c.icon), 1) << int(c.lit) << " " << c.darkness;
    }
    gMapDarkness = darkness;
}

TEST_F(MenuDrawTest, LevelUpArrowsAreDimmedWhereNoPointCanGo)
{
    // Enough experience for Open to begin the level-up by itself, without the mode bit being
    // passed in.
    stats_.experience = 1 << 20;
    Open();
    ASSERT_TRUE(gGameMode & mode_LEVELUP);
    Goto("SB_WEAPON");
    auto arrows = [&](u32 key) {
        std::vector<std::string> lines = Drawn(key);
        return std::make_pair(Count(lines, 5, "2/0", "rgb=40,40,40"), Count(lines, 5, "2/0", "rgb=128,128,128"));
    };
    // Nothing spent yet: the left arrow dark, the right one lit.
    EXPECT_EQ(arrows(0), std::make_pair(1, 1));
    // A point spent: both lit.
    EXPECT_EQ(arrows(in_RIGHT), std::make_pair(0, 2));
}

TEST_F(MenuDrawTest, PixelDustIsDrawnOnTheMenusBucketsAndFades)
{
    Select({ "WP_DAGGER", "WP_LONGSWORD", "WP_WARMACE" });
    Run(20);
    int x[3], y[3];
    // The positions are read while the selection is still running, as the action key below ends
    // it.
    for (int i = 0; i < 3; i++) inv_RingEntryPos(i, &x[i], &y[i]);
    std::vector<std::string> lines = Drawn(in_ACTION);
    ASSERT_EQ(Dust(), 2);
    for (const GameObject& o : gMenuSprites) {
        if (!(o.flagsA & ofa_ACTIVE)) continue;
        EXPECT_TRUE(o.flagsB & ofb_STATIC);
        // Entry 0 was chosen, so the specks stand where entries 1 and 2 were, 4 pixels lower after
        // one frame of sinking.
        EXPECT_TRUE((o.screen[0] == x[1] && o.screen[1] == y[1] + 4) ||
                    (o.screen[0] == x[2] && o.screen[1] == y[2] + 4))
            << o.screen[0] << "," << o.screen[1];
    }
    // Both specks are drawn, added to what lies below, on the brightness's bucket (8 - 255 / 64), in
    // the fading blue (60, 60, 120 after one frame).
    EXPECT_EQ(Count(lines, 5, "2/1", "rgb=60,60,120"), 2);
    // Black after 16 frames, removed on the next.
    for (int i = 0; i < 14; i++) Drawn();
    EXPECT_EQ(Count(Drawn(), 5, "2/1", "rgb=0,0,0"), 2);
    EXPECT_EQ(Count(Drawn(), 5, "2/1", "FLAT_TEX_QUAD"), 0);
    EXPECT_EQ(Dust(), 0);
}

// Leaving the menu ends a raised shield and cuts the tornado short, unless that is the spell chosen.
TEST_F(MenuTest, ClosingEndsTheSpellsNotChosen)
{
    GameObject tornado{};
    // Spell 6 keeps the shield and spell 3 keeps the tornado. Otherwise a life of 2400 is cut to
    // 360 and the tornado is no longer recorded, while one with 200 left is already below 360 and
    // stays as it is.
    const struct {
        u8 spell;
        u16 life;
        i32 shield;
        u16 lifeAfter;
        bool recorded;
    } cases[] = {
        { 0, 2400, 0, 360, false },
        { 6, 2400, 500, 360, false },
        { 3, 2400, 0, 2400, true },
        { 1, 200, 0, 200, true },
    };
    for (const auto& c : cases) {
        gHeroGear.spell = c.spell;
        gShieldStrength = 500;
        tornado.life = 2400;
        tornado.life = c.life;
        gCurrentTornado = &tornado;
        Open();
        Frame(in_INVENTORY);
        for (int i = 0; i < 12; i++) Frame(0);
        ASSERT_EQ(gMenuSlide, 0);
        EXPECT_EQ(gShieldStrength, c.shield) << int(c.spell);
        EXPECT_EQ(tornado.life, c.lifeAfter) << int(c.spell);
        EXPECT_EQ(gCurrentTornado != nullptr, c.recorded) << int(c.spell);
    }
    // The tornado is a local of this test, so the global pointer to it must not outlive the
    // function.
    gCurrentTornado = nullptr;
    gShieldStrength = 0;
}
