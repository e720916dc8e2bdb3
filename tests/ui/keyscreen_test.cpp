// The key-configuration screen with the real input layer under it, keys pushed as window-system
// events: capturing a binding, names, navigation, the buttons, the mapping lists and the icons.
#include <SDL.h>

#include <string>

#include "platform/input.h"
#include "platform/renderstate.h"
#include "render/texture.h"
#include "shell/settings.h"
#include "tests/support/key_events.h"
#include "tests/support/packet_decoder.h"
#include "tests/ui/ui_fixture.h"
#include "tools/keyconfig_writer.h"
#include "tools/sprite_writer.h"
#include "tools/text_writer.h"
#include "tools/tpl_writer.h"
#include "ui/keyconfig.h"
#include "ui/textbox.h"

namespace {

// Each message gets the default handling; the window is there to give dx_InitInput a handle, while
// the keys arrive as pushed SDL events.
LRESULT TestProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// SetUp loads the resources, opens the input layer and then initializes the screen, because each
// stage needs the one before it. The tests then drive the screen through Frame and Tap. Bindings,
// settings and screen state are globals, so TearDown puts them back for the next test.
class KeyScreenTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(uit_LoadTail(spw_SampleLevelSet(false).tail));
        FILE* t = uit_TempFile(dlgw_Build(dlgw_SampleGlobals("ENG")));
        dlg_LoadGlobalText(t);
        std::fclose(t);
        Bytes keySet = tplw_Build(kfgw_SampleKeySet(false));
        FILE* k = uit_TempFile(keySet);
        hwr_LoadKeyTextures(k);
        // hwr_LoadKeyTextures has read the first part of the file, so ftell marks where the
        // sprites start and the size passed is what remains after the textures.
        anm_LoadKfgSprites(k, u32(keySet.size() - u32(std::ftell(k))));   // closes the file
        dlg_Init();

        w32_InitVideo();
        // Paired with the CoUninitialize in TearDown.
        CoInitialize(nullptr);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = TestProc;
        wc.lpszClassName = "KeyScreenTest";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, "KeyScreenTest", "t", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        w32_PumpEvents();
        ASSERT_EQ(dx_InitInput(dxf_KEYBOARD | dxf_MOUSE | dxf_BUFFERED, nullptr, window_), 0);
        // Hides any joystick attached to the machine, so names and captures do not depend on its
        // hardware.
        gDxInput.joystickCount = 0;

        // Saved before the test values overwrite them; TearDown restores both.
        savedWord_ = gSettingsWord;
        savedForce_ = gForceFeedback;
        gSettingsWord = MOUSE_DEFAULT_FLAGS;
        gForceFeedback = 1;
        // Done before kfg_Init so the screen opens on the default bindings, which the rows and key
        // codes expected in the tests rely on.
        kfg_ImportBindings(reinterpret_cast<const u8*>(&gDefaultKeyConfig));
        gKfg.widget = kfg_FindWidget("KEYS");
        // With no earlier input recorded, the first in_ACTION of a test counts as a new press.
        gKfg.lastInput = 0;
        kfg_Init();
        gGameMode = mode_KEYCONFIG;
        // Not zero, so that a test can see the word cleared when Cancel leaves the screen.
        gPauseWord = 2;
    }
    void TearDown() override
    {
        dx_CleanUpInput();
        // kfg_ApplyBindings hands its lists to the input layer; they are detached here so the next
        // test starts without a map.
        dx_SetKeyMap(nullptr);
        dx_SetJoystickMap(nullptr);
        gDxInput.joystickCount = 0;
        // A test may end with a key still down, as the mapping-list test does with the letter I;
        // without this the next one would start with it held.
        std::memset(gDxInput.keyState, 0, sizeof gDxInput.keyState);
        gDxInput.previousBits = 0;
        w32_ResetForTest();
        CoUninitialize();
        kfg_ImportBindings(reinterpret_cast<const u8*>(&gDefaultKeyConfig));
        gSettingsWord = savedWord_;
        gForceFeedback = savedForce_;
        gPauseWord = 0;
        gInputWord = 0;
        gKfg.widget = kfg_FindWidget("KEYS");
        UiTest::TearDown();
    }
    // This queues the event and no more: the screen sees the key after the pump in the next Frame.
    void Key(SDL_Scancode sc, bool down) { ASSERT_TRUE(tst_PushKey(sc, down)); }
    // The press and the release each get a frame of their own, so the key is up again afterwards
    // and a second Tap is a new press.
    void Tap(SDL_Scancode sc)
    {
        Key(sc, true);
        Frame();
        Key(sc, false);
        Frame();
    }
    // One frame of the screen: the devices are read, then the screen sees `input`.
    void Frame(u32 input = 0, int joystickButton = -1)
    {
        // The pump comes first so that the queued key events are in the device state when
        // dx_ReadInput looks at it.
        w32_PumpEvents();
        dx_ReadInput(0xFFFF);
        // Written after the read, which could otherwise replace it. Button 0 is valid, so -1
        // stands for no button.
        if (joystickButton >= 0) gDxInput.lastButton = joystickButton;   // no joystick is attached
        // The word is set by hand and the result of dx_ReadInput is dropped, so a key tapped for a
        // capture does not also steer the screen.
        gInputWord = input;
        dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
        ren_StartFrame();
        kfg_Update();
        EXPECT_EQ(gInputWord, 0u) << "the screen leaves no input behind";
    }
    // Copies the name into a string, so that comparisons look at the text and not at pointers.
    static std::u16string Name(int row, int column) { return gInputActions[row].binding[column].name; }
    // A reference to the live table, so each call shows what the last frame left there.
    static const InputBinding& Binding(int row, int column) { return gInputActions[row].binding[column]; }

    HWND window_ = nullptr;
    u32 savedWord_ = 0, savedForce_ = 0;
};

TEST_F(KeyScreenTest, AKeyInUseSwapsWithTheCapturedBinding)
{
    Frame(in_ACTION);   // the action row's first binding, left Ctrl
    // The capture field holds the column plus one: 1 for the first binding, 2 for the second, 0
    // when nothing is being captured.
    ASSERT_EQ(gKfg.capture, 1);
    EXPECT_EQ(Name(0, 0), u"???");
    Tap(SDL_SCANCODE_C);   // the spell's first binding
    EXPECT_EQ(gKfg.capture, 0);
    EXPECT_EQ(Binding(0, 0).device, kdv_KEYBOARD);
    EXPECT_EQ(Binding(0, 0).code, DIK_C);
    EXPECT_EQ(Name(0, 0), u"c");
    // The two bindings change places: the spell row had C and now gets the left Ctrl that the
    // action row gave up.
    EXPECT_EQ(Binding(2, 0).code, DIK_LCONTROL);
    EXPECT_NE(Name(2, 0), u"???");
    // The table ends at the row with a null key. Each cell but the captured one is checked, so C
    // must not be bound twice.
    for (int r = 0; gInputActions[r].key; r++)
        for (int c = 0; c < 2; c++)
            if (r != 0 || c != 0) {
                EXPECT_FALSE(Binding(r, c).device == kdv_KEYBOARD && Binding(r, c).code == DIK_C);
            }
}

TEST_F(KeyScreenTest, FunctionKeysAndReturnAreRefusedAndEscapeCancels)
{
    // Refused keys must leave the capture waiting. Return and Escape are also the fixed keys that
    // kfg_ApplyBindings adds to the keyboard list.
    const SDL_Scancode refused[] = { SDL_SCANCODE_F1, SDL_SCANCODE_F10, SDL_SCANCODE_F11, SDL_SCANCODE_F12,
                                     SDL_SCANCODE_RETURN };
    Frame(in_RIGHT);   // the second column
    Frame(in_ACTION);
    ASSERT_EQ(gKfg.capture, 2);
    for (SDL_Scancode sc : refused) {
        Tap(sc);
        EXPECT_EQ(gKfg.capture, 2) << SDL_GetScancodeName(sc);
    }
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(gKfg.capture, 0);
    // Escape brings back the device, the code and the name that stood in the cell before the
    // question marks.
    EXPECT_EQ(Binding(0, 1).device, kdv_MOUSE);
    EXPECT_EQ(Binding(0, 1).code, 8);
    EXPECT_EQ(Name(0, 1), u"left mouse button");
    EXPECT_EQ(gGameMode, mode_KEYCONFIG) << "Escape in a capture does not leave the screen";
}

TEST_F(KeyScreenTest, AKeyHeldWhenTheCaptureStartsNeedsANewPress)
{
    // K goes down a frame before the capture starts, so the screen has to tell a held key from a
    // new one.
    Key(SDL_SCANCODE_K, true);
    Frame();
    Frame(in_ACTION);
    ASSERT_EQ(gKfg.capture, 1);
    Frame();
    Frame();
    EXPECT_EQ(gKfg.capture, 1) << "still the same press";
    // The release needs its own frame; only then does the following Tap count as a new press and
    // end the capture.
    Key(SDL_SCANCODE_K, false);
    Frame();
    Tap(SDL_SCANCODE_K);
    EXPECT_EQ(gKfg.capture, 0);
    EXPECT_EQ(Binding(0, 0).code, DIK_K);
}

TEST_F(KeyScreenTest, NamesFollowTheDevice)
{
    struct Case {
        u8 device, code;
        std::u16string name;
    };
    // Joystick codes count from zero and names from one, so code 2 reads "button 3". Device 0 and
    // the unknown device 7 both give the dashes, whatever the code.
    const Case cases[] = {
        { kdv_KEYBOARD, DIK_A, u"a" },
        { kdv_MOUSE, 4, u"right mouse button" },
        { kdv_MOUSE, 8, u"left mouse button" },
        { kdv_MOUSE, 16, u"middle mouse button" },
        { kdv_JOYSTICK, 2, u"button 3" },
        { 0, 0, u"---" },
        { 7, 12, u"---" },
    };
    for (const Case& c : cases) {
        InputBinding b{};
        b.device = c.device, b.code = c.code;
        kfg_SetBindingName(&b);
        EXPECT_EQ(std::u16string(b.name), c.name) << int(c.device) << " " << int(c.code);
    }
    // A named key is lower-cased; a mouse code without a text leaves the name.
    InputBinding ctrl{};
    ctrl.device = kdv_KEYBOARD, ctrl.code = DIK_LCONTROL;
    kfg_SetBindingName(&ctrl);
    std::u16string n = ctrl.name;
    // Only the length and the absence of capitals are checked, so the test does not depend on the
    // exact name the key is given.
    EXPECT_GT(n.size(), 1u);
    EXPECT_EQ(n.find_first_of(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::u16string::npos);
    InputBinding odd{};
    odd.device = kdv_MOUSE, odd.code = 32;
    // A marker in the name, to show that the call left it alone.
    odd.name[0] = u'x';
    kfg_SetBindingName(&odd);
    EXPECT_EQ(std::u16string(odd.name), u"x");
}

TEST_F(KeyScreenTest, AJoystickNameIsCutToTheNamesRoom)
{
    gDxInput.joystickCount = 1;
    const char16_t product[] = u"Quite Long Virtual Flight Stick Deluxe";
    // The size in bytes includes the terminator, so the device holds a complete 38-character name.
    std::memcpy(gDxInput.joysticks[0].tszProductName, product, sizeof product);
    InputBinding b{};
    b.device = kdv_JOYSTICK, b.code = 11;
    // Fills the whole name with non-zero bytes, so the terminator checked at the end must have
    // been written by the call.
    std::memset(b.name, 0x41, sizeof b.name);
    kfg_SetBindingName(&b);
    std::u16string n = b.name;
    // The array has 32 places, one of them for the terminator. "button 12 (" takes 11 of the other
    // 31, which leaves 20 for the lower-cased product name.
    EXPECT_EQ(n.size(), 31u);
    EXPECT_EQ(n.substr(0, 14), u"button 12 (qui");
    EXPECT_EQ(b.name[31], 0);
}

TEST_F(KeyScreenTest, NavigationSkipsSpacersAndLeavesTheListAtItsEnds)
{
    // Each frame with in_DOWN moves one row, with no quiet frame needed between them.
    Frame(in_DOWN), Frame(in_DOWN), Frame(in_DOWN);
    EXPECT_EQ(gKfg.row, 3);
    Frame(in_DOWN);
    EXPECT_EQ(gKfg.row, 5) << "past the spacer";
    // More steps than there are rows above, so the extra ones show that the selection stops at row
    // 0 and stays in the list.
    for (int i = 0; i < 20; i++) Frame(in_UP);
    EXPECT_EQ(gKfg.row, 0);
    EXPECT_STREQ(gKfg.widget->name, "KEYS");

    struct Case {
        int column;
        const char* below;
    };
    // The column decides which widget lies below the list. The order of the cases matters: the
    // second one ends on WHEEL, where the steps after the loop go on.
    for (const Case& c : { Case{ 1, "DEFAULT" }, Case{ 0, "WHEEL" } }) {
        gKfg.widget = kfg_FindWidget("KEYS");
        gKfg.row = 17;   // the mouse-walk row, the last
        gKfg.column = c.column;
        Frame(in_DOWN);
        EXPECT_STREQ(gKfg.widget->name, c.below);
    }
    Frame(in_DOWN);
    EXPECT_STREQ(gKfg.widget->name, "FORCE");
    Frame(in_DOWN);
    EXPECT_STREQ(gKfg.widget->name, "FORCE");
    Frame(in_RIGHT);
    EXPECT_STREQ(gKfg.widget->name, "DEFAULT");
    Frame(in_UP);
    EXPECT_STREQ(gKfg.widget->name, "KEYS");
}

TEST_F(KeyScreenTest, TheOptionsToggleAndCancelRestoresWhatDefaultSet)
{
    gKfg.widget = kfg_FindWidget("WHEEL");
    Frame(in_ACTION);
    EXPECT_EQ(gSettingsWord & MOUSE_WHEEL, 0u);
    // Down from WHEEL reaches FORCE, so the next action toggles the force feedback.
    Frame(in_DOWN);
    Frame(in_ACTION);
    EXPECT_EQ(gForceFeedback, 0u);
    // Written straight into the table, so that DEFAULT has a binding to put back as well as the
    // two options.
    gInputActions[5].binding[0].code = DIK_J;

    gKfg.widget = kfg_FindWidget("DEFAULT");
    Frame(in_ACTION);
    EXPECT_EQ(gInputActions[5].binding[0].code, DIK_Z);
    EXPECT_EQ(gSettingsWord & MOUSE_WHEEL, MOUSE_WHEEL);
    EXPECT_EQ(gForceFeedback, 1u);
    EXPECT_EQ(gGameMode, mode_KEYCONFIG);

    // All three are changed once more, to give Cancel something to undo; the values expected
    // afterwards are those DEFAULT has just set.
    gInputActions[5].binding[0].code = DIK_J;
    gSettingsWord &= ~MOUSE_WHEEL;
    gForceFeedback = 0;
    gKfg.widget = kfg_FindWidget("CANCEL");
    Frame(in_ACTION);
    EXPECT_EQ(gInputActions[5].binding[0].code, DIK_Z);
    EXPECT_EQ(gSettingsWord & MOUSE_WHEEL, MOUSE_WHEEL);
    EXPECT_EQ(gForceFeedback, 1u);
    EXPECT_EQ(gGameMode, mode_PLAY);
    EXPECT_EQ(gPauseWord, 0u);
}

TEST_F(KeyScreenTest, CancelRestoresTheBindingsTheScreenOpenedWith)
{
    Frame(in_ACTION);
    Tap(SDL_SCANCODE_P);
    ASSERT_EQ(Binding(0, 0).code, DIK_P);
    gKfg.widget = kfg_FindWidget("CANCEL");
    Frame(in_ACTION);
    EXPECT_EQ(Binding(0, 0).code, DIK_LCONTROL);
}

TEST_F(KeyScreenTest, TheMenuKeyLeavesWithTheCapturedBindingsNotYetApplied)
{
    // Installs a list first, so there is an applied state to compare with after the capture.
    kfg_ApplyBindings();
    InputMapEntry* before = gDxInput.keyMap;
    // Copied by value, because the list behind the pointer could be refilled in place and the
    // comparison would then prove nothing.
    const InputMapEntry first = before[0];
    Frame(in_ACTION);
    Tap(SDL_SCANCODE_P);
    Frame(in_INVENTORY);
    EXPECT_EQ(gGameMode, mode_PLAY);
    EXPECT_EQ(Binding(0, 0).code, DIK_P);
    EXPECT_EQ(gDxInput.keyMap[0].code, first.code) << "applied at the next mode change only";
}

TEST_F(KeyScreenTest, TheListsGoToTheInputLayerWithTheFixedKeys)
{
    // Moves the second binding of this row from Tab to joystick button code 3, so the joystick
    // list gets an entry and the keyboard list loses one.
    gInputActions[9].binding[1] = { .name = {}, .device = kdv_JOYSTICK, .code = 3 };
    kfg_ApplyBindings();
    // Gives the bits of the first entry with this code, or -1 when the code is missing or the list
    // is null.
    auto find = [](const InputMapEntry* list, u8 code) {
        for (int i = 0; list && list[i].code != INPUT_MAP_END; i++)
            if (list[i].code == code) return int(list[i].bits);
        return -1;
    };
    // Counts the entries before the end mark. The list must not be null, unlike in find.
    auto length = [](const InputMapEntry* list) {
        int n = 0;
        while (list[n].code != INPUT_MAP_END) n++;
        return n;
    };
    const InputMapEntry* keys = gDxInput.keyMap;
    ASSERT_NE(keys, nullptr);
    // 24 keyboard bindings from the table, then the two fixed keys at the end.
    EXPECT_EQ(length(keys), 24 + 2);
    EXPECT_EQ(find(keys, DIK_LCONTROL), 0x0080);
    EXPECT_EQ(find(keys, DIK_LSHIFT), 0x5000);
    EXPECT_EQ(find(keys, DIK_TAB), -1) << "the map's second binding went to the joystick";
    EXPECT_EQ(keys[length(keys) - 2].code, DIK_ESCAPE);
    EXPECT_EQ(keys[length(keys) - 2].bits, 0x0800);
    EXPECT_EQ(keys[length(keys) - 1].code, DIK_RETURN);
    // Return gives two bits at once: 0x0080, the action, and 0x0040, the bit the middle mouse
    // button has below.
    EXPECT_EQ(keys[length(keys) - 1].bits, 0x00C0);
    EXPECT_EQ(length(gMouseButtonMap), 3);
    EXPECT_EQ(find(gMouseButtonMap, 8), 0x0080);
    EXPECT_EQ(find(gMouseButtonMap, 16), 0x0040);
    EXPECT_EQ(find(gMouseButtonMap, 4), 0x5000);
    EXPECT_EQ(length(gDxInput.joystickMap), 1);
    EXPECT_EQ(find(gDxInput.joystickMap, 3), 0x0008);
    // The input layer reads them: left Ctrl now gives the action bit, the letter I the menu.
    Key(SDL_SCANCODE_LCTRL, true);
    w32_PumpEvents();
    EXPECT_EQ(dx_ReadInput(0) & 0xFFFF, 0x0080u);
    // Released in the same pump that presses I; with Ctrl still down the result would be 0x0180
    // instead of 0x0100.
    Key(SDL_SCANCODE_LCTRL, false);
    Key(SDL_SCANCODE_I, true);
    w32_PumpEvents();
    EXPECT_EQ(dx_ReadInput(0) & 0xFFFF, 0x0100u);
}

TEST_F(KeyScreenTest, KeyIconsFollowTheFirstBindings)
{
    gInputActions[6].binding[0] = { .name = {}, .device = kdv_MOUSE, .code = 4 };           // icon 5
    gInputActions[10].binding[0] = { .name = {}, .device = kdv_JOYSTICK, .code = 20 };      // icon 6
    gInputActions[9].binding[0] = { .name = {}, .device = kdv_KEYBOARD, .code = DIK_F5 };   // icon 7
    Sprite* icons[KEY_ICONS];
    kfg_BuildKeyIcons(icons);
    // The order is that of the icons, not of the rows: row 10 feeds icon 6 and row 9 icon 7.
    // Joystick code 20 is expected to show PADDLE_16, and F5, which has no icon, CHECKBOARD.
    const char* expected[KEY_ICONS] = { "BT_CTRL", "BT_C",      "BT_V",       "BT_ALT",     "BT_Z",
                                        "MOUSE_R", "PADDLE_16", "CHECKBOARD", "CHECKBOARD", "BT_I" };
    for (int i = 0; i < KEY_ICONS; i++) {
        Sprite* want = anm_FindSprite(expected[i]);
        ASSERT_NE(want, nullptr) << expected[i];
        EXPECT_EQ(icons[i], want) << i << " " << expected[i];
    }
    // If both names led to the same sprite, the comparisons in the loop would pass without proving
    // anything.
    EXPECT_NE(anm_FindSprite("BT_CTRL"), anm_FindSprite("CHECKBOARD")) << "the key set holds the icons";
    kfg_ApplyBindings();
    EXPECT_EQ(gDlg.keyIcons[5], anm_FindSprite("MOUSE_R")) << "the text boxes get them too";
}

TEST_F(KeyScreenTest, EveryIconOfTheKeySetIsFound)
{
    // The names come from the writer that builds the key set, so an icon added there is checked
    // here too.
    for (const std::string& name : kfgw_SpriteNames()) {
        Sprite* s = anm_FindSprite(name.c_str());
        EXPECT_NE(s, anm_FindSprite("CHECKBOARD")) << name;
    }
}

TEST_F(KeyScreenTest, TheCheckboxLiesOnTheKeyPage)
{
    gLevelPageCount = 2;
    dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
    ren_StartFrame();
    kfg_DrawCheckbox(10, 20, 7, 1);
    std::vector<std::string> lines = pkd_DecodeBuckets();
    // Reset before the first assertion, since a failing ASSERT leaves the test at once and would
    // skip it.
    gLevelPageCount = 0;
    Sprite* on = anm_FindSprite("CHECKBOX2");
    // The first packet carries the texture page and the second the sprite.
    ASSERT_EQ(lines.size(), 2u);
    char uv[32];
    std::snprintf(uv, sizeof uv, "uv=(%d,%d)", on->u, on->v);
    EXPECT_NE(lines[1].find(uv), std::string::npos) << lines[1];
    // The box is drawn two pixels below the y of 20 that was passed.
    EXPECT_NE(lines[1].find("xy=(10,22)"), std::string::npos) << lines[1];
    char page[32];
    // The page follows the level's own pages: 2 + 12 gives "page=14/0".
    std::snprintf(page, sizeof page, "page=%d/0", 2 + 12);
    EXPECT_NE(lines[0].find(page), std::string::npos) << lines[0];
}

TEST_F(KeyScreenTest, WithoutTheDialogFontTheScreenStillRuns)
{
    dlg_SetFontBank(nullptr);
    // Run again because SetUp initialized the screen before the font was taken away.
    kfg_Init();
    EXPECT_EQ(gKfg.font, nullptr);
    // The rows are placed by this spacing, so it has to be positive even without a font to
    // measure.
    EXPECT_GT(gKfg.spacing, 0);
    Frame();
    Frame(in_ACTION);
    Tap(SDL_SCANCODE_B);
    EXPECT_EQ(Binding(0, 0).code, DIK_B);
}

TEST_F(KeyScreenTest, MouseAndJoystickButtonsAreCapturedTheSameWay)
{
    Frame(in_ACTION);
    // Held mouse buttons are bits of the settings word, with the same values the mouse bindings
    // use as codes.
    gSettingsWord |= 16;   // the middle button, the jump's second binding
    Frame();
    EXPECT_EQ(gKfg.capture, 0);
    EXPECT_EQ(Binding(0, 0).device, kdv_MOUSE);
    EXPECT_EQ(Binding(0, 0).code, 16);
    EXPECT_EQ(Binding(1, 1).device, kdv_KEYBOARD);
    EXPECT_EQ(Binding(1, 1).code, DIK_LCONTROL);
    // Let go before the next capture, which could otherwise meet a button that is still down.
    gSettingsWord &= ~16u;

    Frame(in_DOWN), Frame(in_DOWN);   // the spell row
    Frame(in_ACTION, 5);              // a button held as the capture starts
    Frame(0, 5);
    EXPECT_EQ(gKfg.capture, 1) << "the same press";
    // A frame without a button is the release; after it button 3 is a new press.
    Frame();
    Frame(0, 3);
    EXPECT_EQ(gKfg.capture, 0);
    EXPECT_EQ(Binding(2, 0).device, kdv_JOYSTICK);
    EXPECT_EQ(Binding(2, 0).code, 3);
    EXPECT_EQ(Name(2, 0), u"button 4");
}

TEST_F(KeyScreenTest, ThePointerChoosesTheCellAndAKeyEndsPointerMode)
{
    gSettingsWord |= MOUSE_STEERING;
    // Both coordinates scale with the width of 640: 640 * 30 / 1000 is 19 in whole numbers, and
    // two row spacings lead down to row 2.
    const int rowY = 640 * 30 / 1000 + 2 * gKfg.spacing;   // the spell row
    // x comes to 448, in the second column; the 8 added to y puts the pointer inside the row and
    // not on its edge.
    gMousePos[0] = i16(640 * 700 / 1000), gMousePos[1] = i16(rowY + 8);
    Frame();
    EXPECT_EQ(gKfg.row, 2);
    EXPECT_EQ(gKfg.column, 1);
    EXPECT_STREQ(gKfg.widget->name, "KEYS");
    // Outside every place while a button is still held from before: the click does nothing.
    gMousePos[0] = 10, gMousePos[1] = 10;
    gKfg.lastInput = in_ACTION;
    Frame(in_ACTION);
    EXPECT_EQ(gKfg.capture, 0);
    EXPECT_NE(gSettingsWord & MOUSE_STEERING, 0u);
    // On a place: it becomes current.
    gMousePos[0] = i16(640 * 800 / 1000), gMousePos[1] = i16(640 * 690 / 1000);
    Frame();
    EXPECT_STREQ(gKfg.widget->name, "CANCEL");
    // A new press after a quiet frame ends pointer mode; the keys steer again.
    Frame();
    // The same press does both things: it turns pointer mode off and moves up from CANCEL to OK.
    Frame(in_UP);
    EXPECT_EQ(gSettingsWord & MOUSE_STEERING, 0u);
    EXPECT_STREQ(gKfg.widget->name, "OK");
}

}   // namespace
