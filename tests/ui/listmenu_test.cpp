// The list menu: navigation, choosing, values and closing, one table of cases.
#include "ui/listmenu.h"

#include <cstring>
#include <string>
#include <vector>

#include "shell/settings.h"
#include "tests/support/packet_decoder.h"
#include "tests/ui/ui_fixture.h"
#include "tools/font_writer.h"
#include "tools/text_writer.h"

namespace {

// Global because the menu takes a plain function pointer, which has no room for a test object. It
// is cleared for each test and each table case.
std::vector<int> gChosen;
void Chosen(int index) { gChosen.push_back(index); }
// A null text means the item has no value text of its own.
const char16_t* NoValue(int, int) { return nullptr; }

constexpr u16 ACT = mif_ACTION;
constexpr u16 OFF = mif_DISABLED;

// The cast is needed because or-ing two u16 values gives an int, which the braces would refuse to
// narrow.
MenuItem Action(u16 flags = 0) { return { "ITEM", 0, u16(ACT | flags), 0, 0, 1, 0 }; }
// The range is 0 to 1, so one step past either end shows whether the value stops or wraps.
MenuItem Switch(i16 value, u16 flags = 0) { return { "SWITCH", 1, flags, value, 0, 1, 0 }; }
MenuItem Number(i16 value, i16 min, i16 max, u16 flags = 0) { return { "NUMBER", 2, flags, value, min, max, 0 }; }

struct Step {
    u32 input;
    // With -1 the step uses the keys and pointer mode is switched off.
    int mouseItem = -1;   // with the pointer: the item whose mouse box the pointer is in
};

// One run of the menu: it opens with the items and options, gets one menu_Update for each step,
// and is then compared with the chosen indexes, the open state and, if an item is named, its
// value.
struct MenuCase {
    const char* what;
    std::vector<MenuItem> items;
    u32 options;
    std::vector<Step> steps;
    std::vector<int> chosen;   // indexes the action callback received
    int open;                  // the menu is still open at the end
    // With -1 no value is checked.
    int item = -1;             // an item whose value is checked
    i16 value = 0;
};

// The fixture supplies the texts for the item names. The menu works on the caller's item array, so
// TearDown opens it with a null list to let go of items that belong to the finished test.
class ListMenuTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        FILE* f = uit_TempFile(dlgw_Build({ { "ITEM", u"Item" },
                                            { "SWITCH", u"Switch" },
                                            { "NUMBER", u"Number" },
                                            { "OPT_ON", u"On" },
                                            { "OPT_OFF", u"Off" } }));
        dlg_LoadGlobalText(f);
        std::fclose(f);
        gChosen.clear();
        gSettingsWord = MOUSE_ON;
        // Bit 0 is set here because closing the menu is expected to clear it.
        gPauseWord = 1;
    }
    void TearDown() override
    {
        menu_Open(nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
        gSettingsWord = MOUSE_DEFAULT_FLAGS;
        gPauseWord = 0;
        gMouseInputWord = 0;
        UiTest::TearDown();
    }
    // The action callback sees the current item when an action item is chosen; choosing the last
    // item (an action) with the key tells whether the menu is still open.
    static int StillOpen(std::vector<MenuItem>& items)
    {
        // The probe compares the count before and after: an open menu adds one index, a closed one
        // adds none.
        size_t before = gChosen.size();
        gSettingsWord &= ~MOUSE_STEERING;
        for (MenuItem& it : items) it.flags &= u16(~mif_CLOSES);
        // The array ends with the null-named item, so the last real one is at size minus 2. For
        // the case with 20 items that is 19, beyond the 16 taken; the selection then stays where
        // it was, and the action still shows the menu as open.
        menu_Select(int(items.size()) - 2);
        gInputWord = in_ACTION;
        menu_Update();
        bool open = gChosen.size() > before;
        // Removes the index the probe itself added, so the list again holds just the choices of
        // the case.
        if (open) gChosen.pop_back();
        return open;
    }
};

TEST_F(ListMenuTest, NavigationChoicesAndValues)
{
    // Option 1 lays the items out horizontally and option 2 lets the back key, input 0x10, close
    // the menu. In a horizontal menu down raises a value, so 5 becomes 7 after two steps.
    std::vector<MenuCase> cases = {
        { "a disabled first item opens on the first enabled one",
          { Action(OFF), Action(), Action() },
          0,
          { { in_ACTION } },
          { 1 },
          1 },
        { "down on the last enabled item stays",
          { Action(), Action(), Action(OFF) },
          0,
          { { in_DOWN }, { in_DOWN }, { in_DOWN }, { in_ACTION } },
          { 1 },
          1 },
        { "up and down skip disabled items",
          { Action(), Action(OFF), Action() },
          0,
          { { in_DOWN }, { in_ACTION }, { in_UP }, { in_ACTION } },
          { 2, 0 },
          1 },
        { "a switch changes only within its values", { Switch(0) }, 0, { { in_RIGHT }, { in_RIGHT } }, {}, 1, 0, 1 },
        { "a switch goes back down", { Switch(1) }, 0, { { in_LEFT }, { in_LEFT } }, {}, 1, 0, 0 },
        { "a switch flips with the action key", { Switch(0) }, 0, { { in_ACTION } }, {}, 1, 0, 1 },
        { "a wrapping switch", { Switch(1, mif_WRAP) }, 0, { { in_RIGHT } }, {}, 1, 0, 0 },
        { "a wrapping number goes from 10 to 1", { Number(10, 1, 10, mif_WRAP) }, 0, { { in_RIGHT } }, {}, 1, 0, 1 },
        { "a wrapping number goes from 1 to 10", { Number(1, 1, 10, mif_WRAP) }, 0, { { in_LEFT } }, {}, 1, 0, 10 },
        { "a number stops at its end", { Number(10, 1, 10) }, 0, { { in_RIGHT } }, {}, 1, 0, 10 },
        { "horizontal: right acts as down, left as up",
          { Action(), Action(), Action() },
          1,
          { { in_RIGHT }, { in_RIGHT }, { in_LEFT }, { in_ACTION } },
          { 1 },
          1 },
        { "horizontal: up and down change the value",
          { Number(5, 0, 9) },
          1,
          { { in_DOWN }, { in_DOWN } },
          {},
          1,
          0,
          7 },
        { "a key choice without 0x400 leaves the menu open",
          { Action(), Action() },
          0,
          { { in_ACTION }, { in_JUMP } },
          { 0, 0 },
          1 },
        { "a key choice with 0x400 closes",
          { Action(mif_CLOSES), Action() },
          0,
          { { in_ACTION }, { in_ACTION } },
          { 0 },
          0 },
        { "the mouse chooses and closes",
          { Action(), Action(), Action() },
          1,
          { { in_ACTION, 2 }, { in_ACTION, 1 } },
          { 2 },
          0 },
        { "the mouse flips a switch and stays", { Action(), Switch(0) }, 1, { { in_ACTION, 1 } }, {}, 1, 1, 1 },
        { "the mouse skips disabled items", { Action(), Action(OFF) }, 1, { { 0, 1 }, { in_ACTION } }, { 0 }, 1 },
        { "the back key closes with option 2", { Action(), Action() }, 2, { { 0x10 }, { in_ACTION } }, {}, 0 },
        { "the back key does nothing without it", { Action(), Action() }, 0, { { 0x10 } }, {}, 1 },
    };
    // 20 items and 19 steps down: the selection stops at index 15, the last of the 16 that are
    // taken, and the action then reports 15.
    std::vector<MenuItem> many(20, Action());
    cases.push_back({ "at most 16 items are taken", many, 0, std::vector<Step>(19, { in_DOWN }), {}, 1 });
    cases.back().steps.push_back({ in_ACTION });
    cases.back().chosen = { 15 };

    for (MenuCase& c : cases) {
        SCOPED_TRACE(c.what);
        gChosen.clear();
        gPauseWord = 1;
        // Added at the end, so the indexes that the case names stay the same.
        if (c.items.back().kind != 0) c.items.push_back(Action());   // for the probe below
        // The null name ends the list. Both additions come before menu_Open, because growing the
        // vector later could move the items the menu points to.
        c.items.push_back({ nullptr, 0, 0, 0, 0, 0, 0 });
        menu_SetCallbacks(NoValue, Chosen);
        menu_Open(c.items.data(), "DIALOGFONT", 100, 100, 400, 300, 500, 100, c.options, 120);
        for (const Step& s : c.steps) {
            ren_Init();
            if (s.mouseItem >= 0) {
                gSettingsWord |= MOUSE_STEERING;
                gMouseInputWord = s.input & in_ACTION;
                // Horizontal items start at (300, 130), 120 apart; their boxes are 88 wide.
                gMousePos[0] = i16(300 + 120 * s.mouseItem + 40);
                // One pixel below the top of the row. For item 2, x is 300 + 240 + 40 = 580,
                // inside its box and clear of the others.
                gMousePos[1] = i16(131);
            } else {
                // Set anew in each step, so a case can mix pointer and key steps, like the one
                // that points at a disabled item and then presses the action key.
                gSettingsWord &= ~MOUSE_STEERING;
                gMouseInputWord = 0;
            }
            gInputWord = s.input;
            menu_Update();
        }
        EXPECT_EQ(gChosen, c.chosen);
        if (c.item >= 0) {
            EXPECT_EQ(c.items[size_t(c.item)].value, c.value);
        }
        // Comes after the other checks because the probe makes a choice of its own and strips the
        // closing flag from the items.
        EXPECT_EQ(StillOpen(c.items), c.open);
        if (!c.open) {
            EXPECT_EQ(gPauseWord & 1, 0u);
        }
        menu_Open(nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
    }
}

TEST_F(ListMenuTest, SelectOutsideTheListDoesNothing)
{
    std::vector<MenuItem> items = { Action(), Action(), Action(), { nullptr, 0, 0, 0, 0, 0, 0 } };
    menu_SetCallbacks(nullptr, Chosen);
    menu_Open(items.data(), "DIALOGFONT", 0, 0, 100, 100, 0, 0, 0, 0);
    // Neither 5 nor -1 is an index of the three items, so the selection stays on item 0 and the
    // action reports 0; the valid index 2 is reported after it.
    menu_Select(5);
    menu_Select(-1);
    gInputWord = in_ACTION;
    menu_Update();
    menu_Select(2);
    gInputWord = in_ACTION;
    menu_Update();
    EXPECT_EQ(gChosen, (std::vector<int>{ 0, 2 }));
}

}   // namespace

// An action that closes the menu (the start menu's new game, the pause list's quit) or opens a
// shorter one leaves the list menu in that state, with either input.
TEST_F(ListMenuTest, ActionThatClosesOrReplacesTheMenuEndsTheFrameCleanly)
{
    // Static, so that the lambdas can use the vectors without a capture and still convert to plain
    // function pointers.
    static std::vector<MenuItem> items, shorter;
    items = { Action(), Action(), Action(), { nullptr, 0, 0, 0, 0, 0, 0 } };
    shorter = { Action(), { nullptr, 0, 0, 0, 0, 0, 0 } };
    // Closing and replacing are tried with the keys, then closing again with the pointer.
    const struct {
        void (*action)(int);
        u32 settings;
    } cases[] = {
        { [](int) { menu_Open(nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0); }, 0 },
        { [](int) { menu_Open(shorter.data(), "DIALOGFONT", 0, 0, 100, 100, 0, 0, 0, 0); }, 0 },
        { [](int) { menu_Open(nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0); }, MOUSE_ON | MOUSE_STEERING },
    };
    for (const auto& c : cases) {
        menu_SetCallbacks(NoValue, c.action);
        menu_Open(items.data(), "DIALOGFONT", 0, 0, 100, 100, 0, 0, 0, 0);
        gSettingsWord = c.settings;
        gMouseInputWord = in_ACTION;
        gMousePos[0] = 10, gMousePos[1] = 2;   // in every mouse box
        // Index 2 exists in the first list but not in the shorter one, so after the action the
        // menu must not go on using the old index.
        menu_Select(2);
        gInputWord = in_ACTION;
        menu_Update();   // renews no value of an item that is gone
        // Runs once more on the state the action left behind. There is no expectation here: the
        // case passes if both updates return.
        menu_Update();
    }
}

// A number item without a value text shows its value after its name: "Number 10".
TEST_F(ListMenuTest, ANumberItemShowsItsValueInDigits)
{
    FontRecordDesc font;
    // The font record has to carry the name that menu_Open asks for.
    font.name = "DIALOGFONT";
    FILE* f = uit_TempFile(fntw_Bank({ font }));
    ASSERT_NE(f, nullptr);
    u8* bank = anm_LoadTplRam(f);
    std::fclose(f);
    ASSERT_NE(bank, nullptr);
    dlg_SetFontBank(reinterpret_cast<u32*>(bank));
    std::vector<MenuItem> items = { Number(10, 1, 99), { nullptr, 0, 0, 0, 0, 0, 0 } };
    menu_SetCallbacks(NoValue, Chosen);
    menu_Open(items.data(), "DIALOGFONT", 0, 0, 100, 100, 0, 0, 0, 0);
    // Emptied just before the update, so the characters found afterwards are those this frame has
    // drawn.
    std::memset(gAsianFont.cache, 0, sizeof gAsianFont.cache);
    ren_Init();
    menu_Update();
    std::u16string drawn;
    // The first element of a slot is its character, zero when the slot is empty. They are joined
    // in slot order, so "10" is found only if 1 and 0 lie in neighbouring used slots.
    for (const auto& slot : gAsianFont.cache)
        if (slot[0]) drawn += char16_t(slot[0]);
    EXPECT_NE(drawn.find(u"10"), std::u16string::npos) << std::string(drawn.begin(), drawn.end());
    // The menu is closed first, while the items vector and the loaded font still exist.
    menu_Open(nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
    anm_CleanUp();
}
