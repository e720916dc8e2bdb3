// DirectInput stand-in: key codes, buffered and immediate reads, mouse, joysticks, force, focus.
#include "compat/dinput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Leaves every message to default handling, because the tests want this window only as the holder
// of focus and the target of input events.
LRESULT TestProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// Keeps the low byte of each wide character up to the terminator, so the result is right only for
// plain ASCII such as "Right Ctrl". The pointer must not be null.
std::string Narrow(const WCHAR* s)
{
    std::string out;
    for (; *s; s++) out += char(*s);
    return out;
}

// Filled by the callbacks below, which capture nothing and so can report only through a global. It
// outlives a single test, so a test that reads it must clear it first.
struct Recorded {
    int opens = 0;
    int updates = 0;
    LONG dx = 0, dy = 0, magnitude = 0;
    int started = 0;
};
Recorded gRecorded;
// Only the address matters: it gives the open callback a non-null handle that the other callbacks
// ignore.
int gFakeHandle;

const DiForceOps kRecordingForce = {
    .open = [](SDL_Joystick*) -> void* {
        gRecorded.opens++;
        return &gFakeHandle;
    },
    .update = [](void*, LONG dx, LONG dy, LONG magnitude, int start) -> HRESULT {
        gRecorded.updates++;
        gRecorded.dx = dx;
        gRecorded.dy = dy;
        gRecorded.magnitude = magnitude;
        // Added up rather than overwritten, so the field counts the updates that asked for a
        // start, while the direction and magnitude show only the latest update.
        gRecorded.started += start;
        return DI_OK;
    },
    .stop = [](void*) {},
    .close = [](void*) {},
};

// Gives each test a focused window, an initialised DirectInput object and helpers that inject SDL
// events. Devices opened through Open and joysticks attached through AttachJoystick are recorded
// here, so that TearDown can undo them even after a failed assertion.
class DirectInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        w32_InitVideo();
        CoInitialize(nullptr);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = TestProc;
        wc.lpszClassName = "DiTest";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, "DiTest", "t", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        // Open asks for foreground access, which depends on this window having the focus, so the
        // setup stops here without it.
        ASSERT_TRUE(w32_HasFocus(window_));
        // Injected events carry this id so that they are addressed to the test window. It stays 0
        // when the window has no SDL window behind it.
        windowId_ = w32_GetSdlWindow(window_) ? SDL_GetWindowID(w32_GetSdlWindow(window_)) : 0;
        void* object = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_DirectInput, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectInputW, &object), S_OK);
        di_ = static_cast<IDirectInputW*>(object);
        ASSERT_EQ(di_->Initialize(nullptr, 0x700), DI_OK);
        // Handles whatever window creation queued, so that a test starts with its own events and
        // not with leftovers.
        w32_PumpEvents();
    }
    void TearDown() override
    {
        // The order runs from user to used: devices go first, then the object that made them, and
        // only then the virtual joysticks they may be reading. The force operations are global and
        // must be reset, or the next test would inherit them.
        for (IUnknown* u : owned_) u->Release();
        if (di_) di_->Release();
        for (int index : virtuals_) SDL_JoystickDetachVirtual(index);
        di_SetForceOps(nullptr);
        w32_ResetForTest();
        CoUninitialize();
    }

    // Creates a device and takes it through the order DirectInput needs: data format, cooperative
    // level, optional buffer size, then Acquire. The fixture owns the result, so a caller must not
    // release it. Returns null if creation fails.
    IDirectInputDevice7W* Open(REFGUID guid, const DIDATAFORMAT* format, DWORD bufferSize)
    {
        IDirectInputDeviceW* device = nullptr;
        EXPECT_EQ(di_->CreateDevice(guid, &device, nullptr), DI_OK);
        if (!device) return nullptr;
        owned_.push_back(device);
        EXPECT_EQ(device->SetDataFormat(format), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
        // The buffer size has to be set before Acquire, since DirectInput does not let it change
        // on an acquired device. A size of 0 skips this and leaves the device with immediate reads
        // only.
        if (bufferSize) {
            DIPROPDWORD prop = {};
            prop.diph.dwSize = sizeof prop;
            prop.diph.dwHeaderSize = sizeof prop.diph;
            prop.diph.dwHow = DIPH_DEVICE;
            prop.dwData = bufferSize;
            EXPECT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &prop.diph), DI_OK);
        }
        EXPECT_EQ(device->Acquire(), DI_OK);
        return device;
    }

    // Only queues the event; a device sees it after the test calls w32_PumpEvents. SDL_PushEvent
    // returns 1 on success, 0 when a filter drops the event and a negative value on error, so 1 is
    // the only good result.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    void Key(SDL_Scancode sc, bool down, int repeat = 0)
    {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId_;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = Uint8(repeat);
        e.key.keysym.scancode = sc;
        Push(e);
    }
    // Passes the event straight to the translator instead of the queue, so the focus change needs
    // no w32_PumpEvents call before the next device call.
    void Focus(bool gained)
    {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId_;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        w32_TranslateEvent(&e);
    }
    // Returns the SDL device index, or a negative value on failure. Only a valid index is recorded
    // for detaching in TearDown.
    int AttachJoystick(const char* name, int axes, int buttons)
    {
        // SDL needs the joystick subsystem running before a virtual joystick can be attached.
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        SDL_VirtualJoystickDesc desc = {};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = Uint16(axes);
        desc.nbuttons = Uint16(buttons);
        desc.name = name;
        int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) virtuals_.push_back(index);
        return index;
    }

    HWND window_ = nullptr;
    Uint32 windowId_ = 0;
    IDirectInputW* di_ = nullptr;
    std::vector<IUnknown*> owned_;
    std::vector<int> virtuals_;
};

// Every key the default maps, the key-configuration defaults and its name list use, by the real
// DirectInput numbers (they are stored in the settings file).
struct ScanCase {
    SDL_Scancode scancode;
    int dik;
};
// Keys of the extended block have bit 0x80 set on top of the code of their keypad or main-block
// twin: keypad 8 is 72 and Up is 72 + 128 = 200, Return is 28 and keypad Enter is 28 + 128 = 156.
const ScanCase kScanCases[] = {
    { SDL_SCANCODE_ESCAPE, 1 },     { SDL_SCANCODE_BACKSPACE, 14 },
    { SDL_SCANCODE_TAB, 15 },       { SDL_SCANCODE_Q, 16 },
    { SDL_SCANCODE_I, 23 },         { SDL_SCANCODE_RETURN, 28 },
    { SDL_SCANCODE_LCTRL, 29 },     { SDL_SCANCODE_A, 30 },
    { SDL_SCANCODE_S, 31 },         { SDL_SCANCODE_GRAVE, 41 },
    { SDL_SCANCODE_LSHIFT, 42 },    { SDL_SCANCODE_Z, 44 },
    { SDL_SCANCODE_X, 45 },         { SDL_SCANCODE_C, 46 },
    { SDL_SCANCODE_V, 47 },         { SDL_SCANCODE_M, 50 },
    { SDL_SCANCODE_RSHIFT, 54 },    { SDL_SCANCODE_KP_MULTIPLY, 55 },
    { SDL_SCANCODE_LALT, 56 },      { SDL_SCANCODE_SPACE, 57 },
    { SDL_SCANCODE_CAPSLOCK, 58 },  { SDL_SCANCODE_F1, 59 },
    { SDL_SCANCODE_F10, 68 },       { SDL_SCANCODE_NUMLOCKCLEAR, 69 },
    { SDL_SCANCODE_KP_7, 71 },      { SDL_SCANCODE_KP_8, 72 },
    { SDL_SCANCODE_KP_9, 73 },      { SDL_SCANCODE_KP_MINUS, 74 },
    { SDL_SCANCODE_KP_4, 75 },      { SDL_SCANCODE_KP_5, 76 },
    { SDL_SCANCODE_KP_6, 77 },      { SDL_SCANCODE_KP_PLUS, 78 },
    { SDL_SCANCODE_KP_1, 79 },      { SDL_SCANCODE_KP_2, 80 },
    { SDL_SCANCODE_KP_3, 81 },      { SDL_SCANCODE_KP_0, 82 },
    { SDL_SCANCODE_KP_PERIOD, 83 }, { SDL_SCANCODE_F11, 87 },
    { SDL_SCANCODE_F12, 88 },       { SDL_SCANCODE_KP_ENTER, 156 },
    { SDL_SCANCODE_RCTRL, 157 },    { SDL_SCANCODE_KP_DIVIDE, 181 },
    { SDL_SCANCODE_RALT, 184 },     { SDL_SCANCODE_HOME, 199 },
    { SDL_SCANCODE_UP, 200 },       { SDL_SCANCODE_PAGEUP, 201 },
    { SDL_SCANCODE_LEFT, 203 },     { SDL_SCANCODE_RIGHT, 205 },
    { SDL_SCANCODE_END, 207 },      { SDL_SCANCODE_DOWN, 208 },
    { SDL_SCANCODE_PAGEDOWN, 209 }, { SDL_SCANCODE_INSERT, 210 },
    { SDL_SCANCODE_DELETE, 211 },   { SDL_SCANCODE_LGUI, 219 },
    { SDL_SCANCODE_RGUI, 220 },     { SDL_SCANCODE_APPLICATION, 221 },
};

// Checks both directions, so within this table the mapping has to be one to one.
TEST(DirectInputKeys, ScancodesGiveTheRealKeyCodes)
{
    for (const ScanCase& c : kScanCases) {
        EXPECT_EQ(di_DikFromScancode(c.scancode), c.dik) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(di_ScancodeFromDik(c.dik), c.scancode) << c.dik;
    }
}

TEST(DirectInputKeys, EveryMappedCodeHasANameAndMapsBack)
{
    // Starts at 1 because scancode 0 is SDL's "unknown" key.
    for (int sc = 1; sc < SDL_NUM_SCANCODES; sc++) {
        int dik = di_DikFromScancode(sc);
        if (!dik) continue;
        EXPECT_NE(di_GetKeyName(dik), nullptr) << dik;
        // Goes from code to scancode and back to the code, not from scancode to scancode. Two
        // scancodes may therefore share one code, as long as the scancode chosen for it leads back
        // to the same code.
        EXPECT_EQ(di_DikFromScancode(di_ScancodeFromDik(dik)), dik) << dik;
    }
}

struct CharCase {
    UINT scan;
    UINT character;
};
// Letters are expected in upper case, and 0 is expected where the key gives no character, as for
// 0xC8 (Up). Keypad 7 (0x47) also expects 0, so it counts as a navigation key here and not as the
// digit.
const CharCase kCharCases[] = {
    { 0x1E, 'A' },  { 0x02, '1' }, { 0x29, '`' }, { 0x0C, '-' }, { 0x37, '*' }, { 0x01, 0x1B },
    { 0x1C, 0x0D }, { 0x39, ' ' }, { 0x47, 0 },   { 0xC8, 0 },   { 0xB5, 0 },
};

TEST(DirectInputKeys, ScanCodesGiveUsLayoutCharacters)
{
    // The translation takes two steps, scan code to virtual key and virtual key to character, so a
    // wrong result can come from either one.
    for (const CharCase& c : kCharCases)
        EXPECT_EQ(MapVirtualKeyA(MapVirtualKeyA(c.scan, MAPVK_VSC_TO_VK), MAPVK_VK_TO_CHAR), c.character) << c.scan;
}

TEST_F(DirectInputTest, BufferedKeyboardDeliversEventsInOrderAndReportsOverflow)
{
    IDirectInputDevice7W* kb = Open(GUID_SysKeyboard, &c_dfDIKeyboard, 32);
    Key(SDL_SCANCODE_Z, true);
    Key(SDL_SCANCODE_Z, true, 1);   // an auto-repeat is not an event
    Key(SDL_SCANCODE_X, true);
    Key(SDL_SCANCODE_Z, false);
    w32_PumpEvents();
    DIDEVICEOBJECTDATA data[32];
    DWORD n = 32;
    ASSERT_EQ(kb->GetDeviceData(sizeof data[0], data, &n, 0), DI_OK);
    // Four key events were pushed, but the repeat is dropped, which leaves Z down, X down and Z
    // up.
    ASSERT_EQ(n, 3u);
    // With the keyboard data format the offset is the key code itself: 0x2C is 44 (Z) and 0x2D is
    // 45 (X). The data is 0x80 for a press and 0 for a release.
    EXPECT_EQ(data[0].dwOfs, 0x2Cu);
    EXPECT_EQ(data[0].dwData, 0x80u);
    EXPECT_EQ(data[1].dwOfs, 0x2Du);
    EXPECT_EQ(data[2].dwOfs, 0x2Cu);
    EXPECT_EQ(data[2].dwData, 0u);
    EXPECT_LT(data[0].dwSequence, data[1].dwSequence);

    // Twenty presses and releases make 40 events for a buffer of 32, so 8 cannot fit.
    for (int i = 0; i < 20; i++) {
        Key(SDL_SCANCODE_A, true);
        Key(SDL_SCANCODE_A, false);
    }
    w32_PumpEvents();
    n = 32;
    // The overflow result still delivers a full buffer of 32 entries. That read also clears the
    // condition, so the next one reports plain success with nothing left.
    EXPECT_EQ(kb->GetDeviceData(sizeof data[0], data, &n, 0), DI_BUFFEROVERFLOW);
    EXPECT_EQ(n, 32u);
    n = 32;
    EXPECT_EQ(kb->GetDeviceData(sizeof data[0], data, &n, 0), DI_OK);
    EXPECT_EQ(n, 0u);
}

TEST_F(DirectInputTest, KeyboardStateHasBitSevenForHeldKeys)
{
    IDirectInputDevice7W* kb = Open(GUID_SysKeyboard, &c_dfDIKeyboard, 0);
    Key(SDL_SCANCODE_LEFT, true);
    Key(SDL_SCANCODE_Q, true);
    Key(SDL_SCANCODE_Q, false);
    w32_PumpEvents();
    BYTE state[256];
    ASSERT_EQ(kb->GetDeviceState(sizeof state, state), DI_OK);
    // The state array is indexed by key code: 0xCB is 203 (Left, still held) and 0x10 is 16 (Q,
    // pressed and released before the read). An immediate read shows only the present state, so
    // the short press of Q leaves no trace in it.
    EXPECT_EQ(state[0xCB], 0x80);
    EXPECT_EQ(state[0x10], 0);
    DWORD n = 1;
    DIDEVICEOBJECTDATA d;
    // Opened with a buffer size of 0, so buffered reads are refused although immediate ones work.
    EXPECT_EQ(kb->GetDeviceData(sizeof d, &d, &n, 0), DIERR_NOTBUFFERED);
}

TEST_F(DirectInputTest, KeyNamesComeFromObjectInfo)
{
    IDirectInputDevice7W* kb = Open(GUID_SysKeyboard, &c_dfDIKeyboard, 0);
    struct {
        DWORD code;
        const char* name;
    } cases[] = { { 0x01, "Esc" }, { 0x1E, "A" }, { 0xC8, "Up" }, { 0x9D, "Right Ctrl" } };
    for (auto& c : cases) {
        DIDEVICEOBJECTINSTANCEW info = {};
        info.dwSize = sizeof info;
        // The lookup is by offset, which for the keyboard format equals the key code: 0x9D is 157,
        // the right Ctrl of the table above.
        ASSERT_EQ(kb->GetObjectInfo(&info, c.code, DIPH_BYOFFSET), DI_OK);
        EXPECT_EQ(Narrow(info.tszName), c.name);
        EXPECT_EQ(info.guidType, GUID_Key);
    }
    DIDEVICEOBJECTINSTANCEW info = {};
    info.dwSize = sizeof info;
    // A code with no key behind it must be reported as not found instead of giving an empty name.
    EXPECT_EQ(kb->GetObjectInfo(&info, 0x54, DIPH_BYOFFSET), DIERR_OBJECTNOTFOUND);
}

TEST_F(DirectInputTest, MouseStateAndBufferCarryButtonsMotionAndWheel)
{
    IDirectInputDevice7W* mouse = Open(GUID_SysMouse, &c_dfDIMouse2, 128);
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId_;
    e.motion.xrel = 5;
    e.motion.yrel = -3;
    Push(e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = windowId_;
    e.wheel.y = 2;
    Push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = windowId_;
    e.button.button = SDL_BUTTON_RIGHT;
    Push(e);
    w32_PumpEvents();

    DIMOUSESTATE2 state;
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, 5);
    EXPECT_EQ(state.lY, -3);
    // Two wheel notches at the Windows unit of 120 each give 240.
    EXPECT_EQ(state.lZ, 240);
    // DirectInput puts the right button at index 1, while SDL numbers it 3, so the index cannot be
    // taken over directly.
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    EXPECT_EQ(state.rgbButtons[0], 0);
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, 0);   // movement is relative to the last read

    DIDEVICEOBJECTDATA data[8];
    DWORD n = 8;
    ASSERT_EQ(mouse->GetDeviceData(sizeof data[0], data, &n, 0), DI_OK);
    // The motion gives two entries, one for each axis, and the wheel and the button one each. The
    // two immediate reads above took nothing out of the buffer.
    ASSERT_EQ(n, 4u);
    EXPECT_EQ(data[2].dwOfs, DIMOFS_Z);
    // The field is unsigned, so the cast is needed to read a movement as a signed value.
    EXPECT_EQ(LONG(data[2].dwData), 240);
    EXPECT_EQ(data[3].dwOfs, DIMOFS_BUTTON0 + 1);
    EXPECT_EQ(data[3].dwData, 0x80u);
}

TEST_F(DirectInputTest, FocusLossUnacquiresUntilTheFocusReturns)
{
    IDirectInputDevice7W* kb = Open(GUID_SysKeyboard, &c_dfDIKeyboard, 32);
    Focus(false);
    BYTE state[256];
    // The first read after the loss says that input was lost; from then on the device simply
    // counts as not acquired. Acquire is refused as well while the window lacks the focus, because
    // the device was opened for foreground use.
    EXPECT_EQ(kb->GetDeviceState(sizeof state, state), DIERR_INPUTLOST);
    EXPECT_EQ(kb->GetDeviceState(sizeof state, state), DIERR_NOTACQUIRED);
    EXPECT_EQ(kb->Acquire(), DIERR_OTHERAPPHASPRIO);
    Focus(true);
    EXPECT_EQ(kb->Acquire(), DI_OK);
    // A key pressed after the second Acquire must show up again: 0x32 is 50, the code of M.
    Key(SDL_SCANCODE_M, true);
    w32_PumpEvents();
    ASSERT_EQ(kb->GetDeviceState(sizeof state, state), DI_OK);
    EXPECT_EQ(state[0x32], 0x80);
}

TEST_F(DirectInputTest, VirtualJoystickIsListedAndReadInRange)
{
    int index = AttachJoystick("Test Pad", 2, 8);
    ASSERT_GE(index, 0);
    std::vector<DIDEVICEINSTANCEW> listed;
    // The callback captures nothing; the vector arrives through the context pointer. Each entry is
    // copied, so it can be used after the enumeration has ended.
    auto collect = [](LPCDIDEVICEINSTANCEW info, LPVOID ctx) -> BOOL {
        static_cast<std::vector<DIDEVICEINSTANCEW>*>(ctx)->push_back(*info);
        return DIENUM_CONTINUE;
    };
    ASSERT_EQ(di_->EnumDevices(DIDEVTYPE_JOYSTICK, collect, &listed, DIEDFL_ATTACHEDONLY), DI_OK);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(Narrow(listed[0].tszProductName), "Test Pad");
    // The low byte of the device type holds the class; the bits above it carry the subtype and
    // flags, so they are masked off.
    EXPECT_EQ(listed[0].dwDevType & 0xFF, DIDEVTYPE_JOYSTICK);

    IDirectInputDevice7W* joy = Open(listed[0].guidInstance, &c_dfDIJoystick2, 0);
    ASSERT_NE(joy, nullptr);
    // A second handle on the same joystick, used to set its inputs. SDL counts opens, so the close
    // at the end drops only this one.
    SDL_Joystick* sdl = SDL_JoystickOpen(index);
    SDL_JoystickSetVirtualAxis(sdl, 0, -32768);
    SDL_JoystickSetVirtualAxis(sdl, 1, 32767);
    SDL_JoystickSetVirtualButton(sdl, 3, 1);
    // The test runs no SDL joystick update itself, so the device has to pick up the new values
    // through this call and the read after it.
    ASSERT_EQ(joy->Poll(), DI_OK);
    DIJOYSTATE2 state;
    ASSERT_EQ(joy->GetDeviceState(sizeof state, &state), DI_OK);
    // SDL's signed range is shifted up by 32768: -32768 becomes 0 and 32767 becomes 65535. The
    // range property read below must name the same limits.
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lY, 65535);
    EXPECT_EQ(state.rgbButtons[3], 0x80);
    EXPECT_EQ(state.rgbButtons[2], 0);

    DIPROPRANGE range = {};
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwHow = DIPH_BYOFFSET;
    range.diph.dwObj = DIJOFS_Y;
    ASSERT_EQ(joy->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    EXPECT_EQ(range.lMin, 0);
    EXPECT_EQ(range.lMax, 65535);
    SDL_JoystickClose(sdl);
}

// No force operations are installed here, and a virtual pad has no haptics of its own. Both the
// capability flag and effect creation must say so, so a caller may rely on either.
TEST_F(DirectInputTest, WithoutHapticsThereIsNoForceEffect)
{
    AttachJoystick("Plain Pad", 2, 4);
    std::vector<GUID> guids;
    di_->EnumDevices(
        DIDEVTYPE_JOYSTICK,
        [](LPCDIDEVICEINSTANCEW info, LPVOID ctx) -> BOOL {
            static_cast<std::vector<GUID>*>(ctx)->push_back(info->guidInstance);
            return DIENUM_CONTINUE;
        },
        &guids, DIEDFL_ATTACHEDONLY);
    ASSERT_EQ(guids.size(), 1u);
    IDirectInputDevice7W* joy = Open(guids[0], &c_dfDIJoystick2, 0);
    DIDEVCAPS caps = {};
    caps.dwSize = sizeof caps;
    ASSERT_EQ(joy->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwFlags & DIDC_FORCEFEEDBACK, 0u);
    IDirectInputEffect* effect = nullptr;
    EXPECT_EQ(joy->CreateEffect(GUID_ConstantForce, nullptr, &effect, nullptr), DIERR_UNSUPPORTED);
    EXPECT_EQ(effect, nullptr);
}

TEST_F(DirectInputTest, ConstantForceSendsDirectionAndMagnitude)
{
    // The record is cleared and the operations are installed before the device is opened, so that
    // the device finds them from the start.
    gRecorded = {};
    di_SetForceOps(&kRecordingForce);
    AttachJoystick("Force Pad", 2, 4);
    std::vector<GUID> guids;
    di_->EnumDevices(
        DIDEVTYPE_JOYSTICK,
        [](LPCDIDEVICEINSTANCEW info, LPVOID ctx) -> BOOL {
            static_cast<std::vector<GUID>*>(ctx)->push_back(info->guidInstance);
            return DIENUM_CONTINUE;
        },
        &guids, DIEDFL_ATTACHEDONLY);
    ASSERT_EQ(guids.size(), 1u);
    IDirectInputDevice7W* joy = Open(guids[0], &c_dfDIJoystick2, 0);
    DIDEVCAPS caps = {};
    caps.dwSize = sizeof caps;
    joy->GetCapabilities(&caps);
    EXPECT_NE(caps.dwFlags & DIDC_FORCEFEEDBACK, 0u);

    DWORD axes[2] = { DIJOFS_X, DIJOFS_Y };
    // The effect holds pointers to these locals. The test later changes the locals and passes the
    // same structure again, so they must live as long as it is in use.
    LONG direction[2] = { 0, 0 };
    DICONSTANTFORCE constant = { 0 };
    DIEFFECT effect = {};
    effect.dwSize = sizeof effect;
    effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
    effect.dwDuration = INFINITE;
    effect.dwGain = 10000;
    effect.dwTriggerButton = DIEB_NOTRIGGER;
    effect.cAxes = 2;
    effect.rgdwAxes = axes;
    effect.rglDirection = direction;
    effect.cbTypeSpecificParams = sizeof constant;
    effect.lpvTypeSpecificParams = &constant;
    IDirectInputEffect* fx = nullptr;
    ASSERT_EQ(joy->CreateEffect(GUID_ConstantForce, &effect, &fx, nullptr), DI_OK);
    EXPECT_EQ(gRecorded.updates, 0);   // nothing plays before a start

    direction[0] = -10000;
    direction[1] = 5000;
    constant.lMagnitude = 7500;
    // The flags name the parts to take from the structure, here direction and magnitude, and
    // DIEP_START plays the effect in the same call. One call must therefore reach the recorder
    // with all three values and a single start.
    ASSERT_EQ(fx->SetParameters(&effect, DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS | DIEP_START), DI_OK);
    EXPECT_EQ(gRecorded.dx, -10000);
    EXPECT_EQ(gRecorded.dy, 5000);
    EXPECT_EQ(gRecorded.magnitude, 7500);
    EXPECT_EQ(gRecorded.started, 1);
    // The effect is not among the owned devices, so the test releases it itself, before TearDown
    // releases the joystick it belongs to.
    fx->Release();
}

TEST_F(DirectInputTest, UnknownDevicesAndVersionsAreRefused)
{
    IDirectInputDeviceW* device = nullptr;
    // No joystick is attached in this test, so the general joystick GUID leads to no device.
    EXPECT_EQ(di_->CreateDevice(GUID_Joystick, &device, nullptr), DIERR_DEVICENOTREG);
    // The setup used version 0x700; a request for the newer 0x800 must be refused.
    EXPECT_EQ(di_->Initialize(nullptr, 0x800), DIERR_OLDDIRECTINPUTVERSION);
}

}   // namespace
