// Input: key and joystick maps into the input word, taps, edges, repeat, mouse, joystick, force.
#include "platform/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

LRESULT TestProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// Holds the last force sent. It is global because the callbacks below are captureless lambdas,
// which is what lets them convert to plain function pointers.
struct ForceRecord {
    int updates = 0;
    LONG dx = 0, dy = 0, magnitude = 0;
};
ForceRecord gForce;
// Only its address matters: it serves as the non-null handle that open returns.
int gForceHandle;

const DiForceOps kRecordingForce = {
    .open = [](SDL_Joystick*) -> void* { return &gForceHandle; },
    .update = [](void*, LONG dx, LONG dy, LONG magnitude, int) -> HRESULT {
        gForce.updates++;
        gForce.dx = dx;
        gForce.dy = dy;
        gForce.magnitude = magnitude;
        return DI_OK;
    },
    .stop = [](void*) {},
    .close = [](void*) {},
};

constexpr DxInitFlags kGameFlags = dxf_KEYBOARD | dxf_MOUSE | dxf_JOYSTICK | dxf_BUFFERED;

// Runs the input layer on a real window with synthetic SDL events. Key, Mouse, Motion and Focus
// only queue an event; nothing reaches the layer until w32_PumpEvents runs, which Read does before
// each dx_ReadInput. Several events queued before one Read therefore all fall between two reads,
// and the tap tests rely on that.
class InputTest : public ::testing::Test {
protected:
    // The force callbacks and the virtual joystick are put in place before dx_InitInput, so the
    // layer finds them from its start. A failed assert returns early and leaves started_ false.
    void Start(DxInitFlags flags, bool joystick = false, bool force = false)
    {
        w32_InitVideo();
        CoInitialize(nullptr);
        if (force) di_SetForceOps(&kRecordingForce);
        if (joystick) {
            // The test window may not have the focus, and without this hint SDL can hold back
            // joystick changes.
            SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
            SDL_InitSubSystem(SDL_INIT_JOYSTICK);
            SDL_VirtualJoystickDesc desc = {};
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = 2;
            desc.nbuttons = 8;
            desc.name = "Virtual Pad";
            virtual_ = SDL_JoystickAttachVirtualEx(&desc);
            ASSERT_GE(virtual_, 0);
            // A handle of the test's own, through which it moves the axes and buttons.
            sdlJoystick_ = SDL_JoystickOpen(virtual_);
        }
        WNDCLASSA wc = {};
        wc.lpfnWndProc = TestProc;
        wc.lpszClassName = "InputTest";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, "InputTest", "t", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        // Pushed events carry this id so that they are routed to the test window; 0 means that
        // there is no SDL window behind it.
        windowId_ = w32_GetSdlWindow(window_) ? SDL_GetWindowID(w32_GetSdlWindow(window_)) : 0;
        // Works off the events that creating the window caused, before any device is listening.
        w32_PumpEvents();
        ASSERT_EQ(dx_InitInput(flags, nullptr, window_), 0);
        started_ = true;
    }
    // The layer keeps its maps, repeat table and previous state in globals that outlive a test, so
    // each one is put back by hand. The input is shut down first, while its window and joystick
    // still exist.
    void TearDown() override
    {
        if (started_) dx_CleanUpInput();
        dx_SetKeyMap(nullptr);
        dx_SetJoystickMap(nullptr);
        dx_SetKeyRepeat(nullptr);
        dx_SetRepeatStep(16);
        gDxInput.previousBits = 0;
        gDxInput.previousMouseButtons = 0;
        gDxInput.mouseX = gDxInput.mouseY = 0;
        gDxInput.joystickCount = 0;
        std::memset(gDxInput.keyState, 0, sizeof gDxInput.keyState);
        if (sdlJoystick_) SDL_JoystickClose(sdlJoystick_);
        // The handle is closed before the device behind it is detached; -1 means that none is
        // attached.
        if (virtual_ >= 0) SDL_JoystickDetachVirtual(virtual_);
        di_SetForceOps(nullptr);
        w32_ResetForTest();
        CoUninitialize();
    }

    // Fills in the scancode and no key symbol, so the result doesn't depend on the keyboard
    // layout.
    void Key(SDL_Scancode sc, bool down)
    {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId_;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // The type picks the part of the event that is filled: a wheel event ignores button, and a
    // button event ignores wheel.
    void Mouse(Uint32 type, int button, int wheel)
    {
        SDL_Event e = {};
        e.type = type;
        if (type == SDL_MOUSEWHEEL) {
            e.wheel.windowID = windowId_;
            e.wheel.y = wheel;
        } else {
            e.button.windowID = windowId_;
            e.button.button = Uint8(button);
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void Motion(int dx, int dy)
    {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId_;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void Focus(bool gained)
    {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId_;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // The low 16 bits of the result are the keys that are down and the high 16 bits those just
    // released. Bits set in edgeMask are reported down only on the read that first sees them.
    u32 Read(u16 edgeMask)
    {
        w32_PumpEvents();
        return dx_ReadInput(edgeMask);
    }

    HWND window_ = nullptr;
    Uint32 windowId_ = 0;
    bool started_ = false;
    int virtual_ = -1;
    SDL_Joystick* sdlJoystick_ = nullptr;
};

// The default map by key: the real key codes the settings file stores give these bits.
struct MapCase {
    SDL_Scancode key;
    u16 bits;
};
// Each key has one bit of its own, and together they cover all 16 bits of the low word.
const MapCase kDefaultMap[] = {
    { SDL_SCANCODE_Z, 0x0001 },     { SDL_SCANCODE_X, 0x0002 },     { SDL_SCANCODE_Q, 0x0004 },
    { SDL_SCANCODE_M, 0x0008 },     { SDL_SCANCODE_C, 0x0010 },     { SDL_SCANCODE_V, 0x0020 },
    { SDL_SCANCODE_LALT, 0x0040 },  { SDL_SCANCODE_LCTRL, 0x0080 }, { SDL_SCANCODE_I, 0x0100 },
    { SDL_SCANCODE_GRAVE, 0x0200 }, { SDL_SCANCODE_A, 0x0400 },     { SDL_SCANCODE_ESCAPE, 0x0800 },
    { SDL_SCANCODE_UP, 0x1000 },    { SDL_SCANCODE_RIGHT, 0x2000 }, { SDL_SCANCODE_DOWN, 0x4000 },
    { SDL_SCANCODE_LEFT, 0x8000 },
};

TEST_F(InputTest, DefaultKeyMapGivesEachKeyItsBit)
{
    Start(kGameFlags);
    for (const MapCase& c : kDefaultMap) {
        Key(c.key, true);
        EXPECT_EQ(Read(0) & 0xFFFF, c.bits) << SDL_GetScancodeName(c.key);
        Key(c.key, false);
        // The release moves the same bit to the high word: Z gives 0x0001 while down and
        // 0x00010000 once it is let go.
        EXPECT_EQ(Read(0), u32(c.bits) << 16) << SDL_GetScancodeName(c.key);
    }
}

TEST_F(InputTest, TapBetweenReadsIsSeenForExactlyOneRead)
{
    Start(kGameFlags);
    Key(SDL_SCANCODE_Z, true);
    Key(SDL_SCANCODE_Z, false);
    // Both events are in the buffer before the first read, which still reports the press; the
    // second read finds the key up.
    EXPECT_EQ(Read(0) & 0xFFFF, 0x0001u);
    EXPECT_EQ(Read(0) & 0xFFFF, 0u);
}

TEST_F(InputTest, ReleasedAndPressedAgainWhileDownStaysDown)
{
    Start(kGameFlags);
    Key(SDL_SCANCODE_X, true);
    EXPECT_EQ(Read(0) & 0xFFFF, 0x0002u);
    Key(SDL_SCANCODE_X, false);
    Key(SDL_SCANCODE_X, true);
    // Compares the whole word, so it also checks that the short release isn't reported in the high
    // half.
    EXPECT_EQ(Read(0), 0x0002u);
    EXPECT_EQ(Read(0), 0x0002u);
}

TEST_F(InputTest, UpAndDownTogetherGiveNeither)
{
    Start(kGameFlags);
    Key(SDL_SCANCODE_UP, true);
    Key(SDL_SCANCODE_DOWN, true);
    Key(SDL_SCANCODE_Z, true);
    // Up is 0x1000 and down is 0x4000; the opposite pair cancels out, and Z beside it is kept.
    EXPECT_EQ(Read(0) & 0xFFFF, 0x0001u);
}

TEST_F(InputTest, WalkBindingIsReportedEveryReadWhileHeld)
{
    Start(kGameFlags);
    // One key bound to the up and down bits together. Such a binding is neither cancelled as an
    // opposite pair nor limited to the first read by the mask, and its release isn't reported
    // either.
    InputMapEntry map[] = { { DIK_LSHIFT, 0, 0x5000 }, { DIK_Z, 0, 0x0001 }, { INPUT_MAP_END, 0, 0 } };
    dx_SetKeyMap(map);
    Key(SDL_SCANCODE_LSHIFT, true);
    EXPECT_EQ(Read(0xFFFF), 0x5000u);
    EXPECT_EQ(Read(0xFFFF), 0x5000u);
    Key(SDL_SCANCODE_LSHIFT, false);
    EXPECT_EQ(Read(0xFFFF), 0u);
}

// The edge masks of the game's modes: masked bits only on the press, the others every read.
const u16 kModeMasks[] = { 0xFFFF, 0x0FFF, 0xFFFC, 0x0FFC, 0 };

TEST_F(InputTest, ModeMasksReportMaskedBitsOnlyOnThePress)
{
    Start(kGameFlags);
    Key(SDL_SCANCODE_LEFT, true);
    Key(SDL_SCANCODE_ESCAPE, true);
    Key(SDL_SCANCODE_Z, true);
    // Left 0x8000, escape 0x0800 and Z 0x0001. The first read uses up the press, so every later
    // one shows only the unmasked bits: mask 0x0FFC leaves 0x8001, and mask 0xFFFF leaves nothing.
    const u16 held = 0x8801;
    EXPECT_EQ(Read(0) & 0xFFFF, held);
    for (u16 mask : kModeMasks) {
        EXPECT_EQ(Read(mask) & 0xFFFF, u32(held & ~mask)) << std::hex << mask;
    }
}

TEST_F(InputTest, MaskedEscapeOnFirstReadAndZeroRepeatEntryEveryRead)
{
    Start(kGameFlags);
    // An entry of zeros means no pauses, so Z is reported on every read while the masked escape
    // shows once.
    KeyRepeatTable zeros = {};
    dx_SetKeyRepeat(&zeros);
    Key(SDL_SCANCODE_ESCAPE, true);
    Key(SDL_SCANCODE_Z, true);
    EXPECT_EQ(Read(0x0800) & 0xFFFF, 0x0801u);
    for (int i = 0; i < 4; i++) EXPECT_EQ(Read(0x0800) & 0xFFFF, 0x0001u);
}

TEST_F(InputTest, RepeatWaitsFirstDelayThenRepeatDelay)
{
    Start(kGameFlags);
    KeyRepeatTable table = {};
    // The first number is the silent reads after the press, the second those between repeats: a
    // hit on read 0, eight silent, a hit on read 9, then hits on 12 and 15.
    table.bits[0] = { 8, 2, 0, 0 };
    dx_SetKeyRepeat(&table);
    dx_SetRepeatStep(16);
    Key(SDL_SCANCODE_Z, true);
    std::string seen;
    for (int i = 0; i < 17; i++) seen += (Read(0) & 1) ? 'x' : '.';
    EXPECT_EQ(seen, "x........x..x..x.");
}

TEST_F(InputTest, RepeatGroupsPauseAfterTheirCount)
{
    Start(kGameFlags);
    KeyRepeatTable table = {};
    // The third number is the size of a group and the fourth the pause after it: two hits with one
    // silent read between them, then three silent reads, and over again.
    table.bits[0] = { 0, 1, 2, 3 };
    dx_SetKeyRepeat(&table);
    Key(SDL_SCANCODE_Z, true);
    std::string seen;
    for (int i = 0; i < 12; i++) seen += (Read(0) & 1) ? 'x' : '.';
    EXPECT_EQ(seen, "x.x...x.x...");
}

TEST_F(InputTest, OverflowResynchronisesSoNoKeyStaysStuck)
{
    Start(kGameFlags);
    Key(SDL_SCANCODE_X, true);
    EXPECT_EQ(Read(0) & 0xFFFF, 0x0002u);
    // Twenty taps make 40 events, so the release of X after them finds no room.
    for (int i = 0; i < 20; i++) {
        Key(SDL_SCANCODE_A, true);
        Key(SDL_SCANCODE_A, false);
    }
    Key(SDL_SCANCODE_X, false);   // lost: the buffer of 32 is full
    // The read that meets the overflow isn't checked; the one after it must already show X as up.
    Read(0);
    EXPECT_EQ(Read(0) & 0x0002, 0u);
    EXPECT_EQ(gDxInput.keyState[DIK_X], 0);
}

TEST_F(InputTest, LastKeyIsTheLowestCodeWithItsText)
{
    Start(kGameFlags);
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_ESCAPE, true);
    Read(0);
    char text[32] = "junk";
    // Escape has code 1 and A has code 30, so escape wins although A was pressed first.
    EXPECT_EQ(dx_GetLastKey(text, sizeof text), 1);
    EXPECT_STREQ(text, "Esc");
    // Room for two characters and the terminator, so the text is cut to fit.
    char small[3];
    dx_GetLastKey(small, sizeof small);
    EXPECT_STREQ(small, "Es");
    Key(SDL_SCANCODE_ESCAPE, false);
    Read(0);
    EXPECT_EQ(dx_GetLastKey(text, sizeof text), 30);
    EXPECT_STREQ(text, "A");
    Key(SDL_SCANCODE_A, false);
    Read(0);
    EXPECT_EQ(dx_GetLastKey(text, sizeof text), -1);
    EXPECT_EQ(dx_GetLastKey(nullptr, 0), -1);
}

// A DirectInput key code with the text expected for it; for printable keys that is the character
// itself.
struct NameCase {
    int code;
    const char* name;
    DxResult result;
};
const NameCase kNames[] = {
    { 30, "A", 0 }, { 41, "`", 0 }, { 1, "Esc", 0 }, { 200, "Up", 0 }, { 57, "Space", 0 }, { 82, "Num 0", 0 },
};

TEST_F(InputTest, KeyNamesAreTheCharacterOrTheDirectInputName)
{
    Start(kGameFlags);
    for (const NameCase& c : kNames) {
        u16 name[32];
        // The 0xFF fill makes a missing terminator visible, because the loop below would then
        // collect junk.
        std::memset(name, 0xFF, sizeof name);
        ASSERT_EQ(dx_GetKeyName(c.code, name), c.result) << c.code;
        std::string got;
        for (int i = 0; i < 32 && name[i]; i++) got += char(name[i]);
        EXPECT_EQ(got, c.name);
    }
    u16 name[32];
    EXPECT_EQ(dx_GetKeyName(-1, name), -1);
    EXPECT_EQ(dx_GetKeyName(30, nullptr), -1);
    EXPECT_LT(dx_GetKeyName(0x54, name), 0);
}

TEST_F(InputTest, BufferedMouseReportsOnlyTheWheel)
{
    Start(kGameFlags);
    Mouse(SDL_MOUSEWHEEL, 0, 2);
    Mouse(SDL_MOUSEWHEEL, 0, -1);
    Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0);
    w32_PumpEvents();
    i16 wheel = 99;
    EXPECT_EQ(dx_ReadMouse(0, nullptr, nullptr, &wheel), 0);
    // Two notches up and one down leave one, which counts 120. The pressed button must not show in
    // the result, and the next read starts from zero again.
    EXPECT_EQ(wheel, 120);
    EXPECT_EQ(dx_ReadMouse(0, nullptr, nullptr, &wheel), 0);
    EXPECT_EQ(wheel, 0);
}

TEST_F(InputTest, ImmediateMouseGivesButtonsAndAClampedPosition)
{
    Start(dxf_KEYBOARD | dxf_MOUSE);
    // The right and bottom edges lie outside the range, so a move of 700 stops at 639.
    dx_SetMouseRect(0, 0, 640, 480);
    Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0);
    Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 0);
    Motion(700, 50);
    w32_PumpEvents();
    i16 x = 0, y = 0;
    EXPECT_EQ(dx_ReadMouse(0x0001, &x, &y, nullptr), 0x0003);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 50);
    Motion(-1000, -1000);
    w32_PumpEvents();
    // Left is bit 0x0001 and right is 0x0002. Both are still held, but the mask lets left through
    // only on its first read.
    EXPECT_EQ(dx_ReadMouse(0x0001, &x, &y, nullptr), 0x0002);   // the left button is edged
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(InputTest, FocusLossGivesNoInputUntilTheDevicesAreBack)
{
    Start(kGameFlags);
    Key(SDL_SCANCODE_Z, true);
    EXPECT_EQ(Read(0) & 0xFFFF, 0x0001u);
    Focus(false);
    EXPECT_EQ(Read(0), DX_NO_INPUT);
    EXPECT_EQ(Read(0), DX_NO_INPUT);
    i16 wheel;
    EXPECT_EQ(dx_ReadMouse(0, nullptr, nullptr, &wheel), 0xFFFF);
    Focus(true);
    u32 r = Read(0);   // the keyboard is acquired again here
    // Getting the device back may cost one more read without input. Z never got a release event,
    // yet it must not come back as held.
    if (r == DX_NO_INPUT) r = Read(0);
    EXPECT_EQ(r & 0xFFFF, 0u);
    Key(SDL_SCANCODE_C, true);
    EXPECT_EQ(Read(0) & 0xFFFF, 0x0010u);
}

TEST_F(InputTest, JoystickStickThirdsAndDefaultButtons)
{
    Start(kGameFlags, true);
    int count = 0;
    DIDEVICEINSTANCEW* list = dx_GetJoysticks(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].tszProductName[0], u'V');
    ASSERT_EQ(dx_OpenJoystick(0), 0);
    EXPECT_EQ(gDxInput.xHalf, 32767);
    struct {
        int x;
        u16 bits;
    } cases[] = {
        { 21844, 0x8000 }, { 21845, 0 }, { 43689, 0 }, { 43690, 0x2000 }, { 0, 0x8000 }, { 65535, 0x2000 },
    };
    // Positions run from 0 to 65535 while SDL counts from -32768, hence the shift. The limits lie
    // at 65535 / 3 = 21845 and twice that, 43690: 21844 is still left, 21845 is centred, 43690 is
    // right.
    for (auto& c : cases) {
        SDL_JoystickSetVirtualAxis(sdlJoystick_, 0, Sint16(c.x - 32768));
        SDL_JoystickSetVirtualAxis(sdlJoystick_, 1, 0);
        EXPECT_EQ(Read(0) & 0xA000, c.bits) << c.x;
    }
    SDL_JoystickSetVirtualAxis(sdlJoystick_, 0, 0);
    SDL_JoystickSetVirtualAxis(sdlJoystick_, 1, -32768);
    EXPECT_EQ(Read(0) & 0x5000, 0x1000u);

    SDL_JoystickSetVirtualAxis(sdlJoystick_, 1, 0);
    SDL_JoystickSetVirtualButton(sdlJoystick_, 4, 1);
    SDL_JoystickSetVirtualButton(sdlJoystick_, 0, 1);
    EXPECT_EQ(Read(0) & 0xFFFF, 0x0081u);
    // Buttons 4 and 0 are both down, and the lower number is the one returned.
    EXPECT_EQ(dx_GetLastButton(), 0);
}

TEST_F(InputTest, JoystickThatStopsAnsweringDoesNotSilenceTheKeyboard)
{
    Start(kGameFlags, true);
    ASSERT_EQ(dx_OpenJoystick(0), 0);
    SDL_JoystickClose(sdlJoystick_);
    // Cleared, like virtual_ below, so that TearDown doesn't release them a second time.
    sdlJoystick_ = nullptr;
    SDL_JoystickDetachVirtual(virtual_);
    virtual_ = -1;
    Key(SDL_SCANCODE_Z, true);
    // The lost joystick must not turn the whole word into DX_NO_INPUT, on this read or the next.
    EXPECT_EQ(Read(0), 0x0001u);
    EXPECT_EQ(Read(0), 0x0001u);
}

TEST_F(InputTest, ForceGoesOutScaledAndWithItsMagnitude)
{
    Start(kGameFlags, true, true);
    ASSERT_EQ(dx_OpenJoystick(0), 0);
    // The diagonal goes past the nominal 10000 and the device reports the clipping.
    struct {
        // The input range of 127 maps to 10000, so 64 gives 64 * 10000 / 127 = 5039 with the
        // fraction dropped. The magnitude is the length of the vector: two full axes give 10000
        // times the root of 2, or 14142.
        int x, y;
        LONG dx, dy, magnitude;
        DxResult result;
    } cases[] = {
        { -127, 0, -10000, 0, 10000, DI_OK },
        { 127, 127, 10000, 10000, 14142, DI_TRUNCATED },
        { 0, 64, 0, 5039, 5039, DI_OK },
        { 0, 0, 0, 0, 0, DI_OK },
        { 300, -1000, 10000, -10000, 14142, DI_TRUNCATED },   // outside -127..127: held at the ends
    };
    for (auto& c : cases) {
        ASSERT_EQ(dx_SetForce(c.x, c.y), c.result);
        EXPECT_EQ(gForce.dx, c.dx);
        EXPECT_EQ(gForce.dy, c.dy);
        EXPECT_EQ(gForce.magnitude, c.magnitude);
    }
}

TEST_F(InputTest, WithoutForceFeedbackSetForceFails)
{
    Start(kGameFlags, true);
    EXPECT_EQ(dx_SetForce(10, 10), dxe_NOMATCH);   // no joystick open
    ASSERT_EQ(dx_OpenJoystick(0), 0);
    EXPECT_EQ(dx_SetForce(10, 10), dxe_NOMATCH);   // no haptics behind it
}

TEST_F(InputTest, OpeningAMissingJoystickFails)
{
    Start(kGameFlags);
    EXPECT_LT(dx_OpenJoystick(0), 0);
    EXPECT_EQ(dx_SetForce(1, 1), dxe_NOMATCH);
}

TEST_F(InputTest, ImmediateKeyboardReadsTheHeldKeys)
{
    Start(dxf_KEYBOARD);
    Key(SDL_SCANCODE_C, true);
    Key(SDL_SCANCODE_V, true);
    Key(SDL_SCANCODE_V, false);   // a tap between reads is not seen without the buffer
    // Only the state at the moment of the read counts here, so V leaves neither a press nor a
    // release.
    EXPECT_EQ(Read(0), 0x0010u);
    Key(SDL_SCANCODE_C, false);
    EXPECT_EQ(Read(0), 0x0010u << 16);
}

TEST_F(InputTest, FailedStartRecordsTheErrorAndReleasesEverything)
{
    // Gives the test a window and an input layer with no devices open.
    Start(0);
    // A foreground keyboard needs a window.
    EXPECT_EQ(dx_InitInput(dxf_KEYBOARD | dxf_MOUSE, nullptr, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(gDxLastError, DIERR_INVALIDPARAM);
    // The failure must leave no half-opened device behind; TearDown still calls dx_CleanUpInput
    // after it.
    EXPECT_EQ(gDxInput.directInput, nullptr);
    EXPECT_EQ(gDxInput.keyboard, nullptr);
}

TEST_F(InputTest, NoDeviceFlagsStartNothing)
{
    Start(0);
    EXPECT_EQ(gDxInput.directInput, nullptr);
    // The same value as after a loss of focus, here because no mouse was opened.
    EXPECT_EQ(dx_ReadMouse(0, nullptr, nullptr, nullptr), 0xFFFF);
}

}   // namespace
