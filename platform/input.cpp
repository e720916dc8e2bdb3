// platform/input.cpp — keyboard, mouse and joystick through DirectInput into the input word.
#include "platform/input.h"

#include "platform/version.h"

#include <cstring>

// Reads keyboard and joystick into one 32-bit word, with pressed bits in the low half and released
// bits in the high half, and reads the mouse separately. Everything shares gDxInput. dx_InitInput
// comes first: it creates keyboard and mouse and lists the joysticks, from which dx_OpenJoystick
// then opens one. dx_ReadInput gathers held bits through the maps, compares them with the previous
// read and applies key repeat; it also refreshes what dx_GetLastKey and dx_GetLastButton return.
// When a read fails, the device is acquired again for the next attempt.
DxInput gDxInput;

// Used while no key map has been set. Codes are DirectInput key codes, which index the 256-byte
// key state, and the INPUT_MAP_END entry stops the loop in MapBits.
const InputMapEntry gDefaultKeyMap[] = {
    { DIK_Z, 0, in_CAML },      { DIK_X, 0, in_CAMR },      { DIK_Q, 0, in_QUESTLOG }, { DIK_M, 0, in_MAP },
    { DIK_C, 0, in_SPELL },     { DIK_V, 0, in_TOOL },      { DIK_LMENU, 0, in_JUMP }, { DIK_LCONTROL, 0, in_ACTION },
    { DIK_I, 0, in_INVENTORY }, { DIK_GRAVE, 0, in_BIT9 },  { DIK_A, 0, in_BIT10 },    { DIK_ESCAPE, 0, in_PAUSE },
    { DIK_UP, 0, in_UP },       { DIK_RIGHT, 0, in_RIGHT }, { DIK_DOWN, 0, in_DOWN },  { DIK_LEFT, 0, in_LEFT },
    { INPUT_MAP_END, 0, 0 },
};

// Codes here are button indexes counted from 0. Directions are absent because ReadJoystick takes
// them from the axes.
const InputMapEntry gDefaultJoystickMap[] = {
    { 4, 0, in_CAML }, { 6, 0, in_CAMR }, { 5, 0, in_QUESTLOG }, { 7, 0, in_MAP },        { 1, 0, in_SPELL },
    { 3, 0, in_TOOL }, { 2, 0, in_JUMP }, { 0, 0, in_ACTION },   { INPUT_MAP_END, 0, 0 },
};

// Takes the pointer by reference and nulls it, so a second call does nothing and the read
// functions see that the device is gone.
static void ReleaseDevice(IDirectInputDevice7W*& device)
{
    if (!device) return;
    device->Unacquire();
    device->Release();
    device = nullptr;
}

static void CloseJoystick()
{
    DxInput& in = gDxInput;
    // The effect belongs to the device, so it is released first.
    if (in.force) {
        in.force->Release();
        in.force = nullptr;
    }
    ReleaseDevice(in.joystick);
}

// CreateDevice hands out the older interface, so the newer one is queried from it. The query adds
// its own reference, which is why the older pointer is released whether or not the query worked.
// On failure *out stays null.
static HRESULT CreateDevice7(REFGUID guid, IDirectInputDevice7W** out)
{
    *out = nullptr;
    IDirectInputDeviceW* device = nullptr;
    HRESULT hr = gDxInput.directInput->CreateDevice(guid, &device, nullptr);
    if (FAILED(hr)) return hr;
    void* seven = nullptr;
    hr = device->QueryInterface(IID_IDirectInputDevice7W, &seven);
    device->Release();
    if (FAILED(hr)) return hr;
    *out = static_cast<IDirectInputDevice7W*>(seven);
    return DI_OK;
}

// DirectInput refuses a new buffer size on an acquired device, so this has to run before Acquire.
static HRESULT SetBufferSize(IDirectInputDevice7W* device, DWORD events)
{
    DIPROPDWORD prop = {};
    prop.diph.dwSize = sizeof prop;
    prop.diph.dwHeaderSize = sizeof prop.diph;
    prop.diph.dwObj = 0;
    prop.diph.dwHow = DIPH_DEVICE;
    prop.dwData = events;
    return device->SetProperty(DIPROP_BUFFERSIZE, &prop.diph);
}

// Records the error before the cleanup, then returns the same code so that a caller can leave in
// one statement.
static DxResult FailInput(HRESULT hr)
{
    dx_RecordError(hr);
    dx_CleanUp();
    return hr;
}

// Enumeration callback. It copies the record, since dx_OpenJoystick needs its guidInstance later,
// and stops the enumeration as soon as the array is full.
BOOL dx_AddJoystick(LPCDIDEVICEINSTANCEW instance, LPVOID)
{
    DxInput& in = gDxInput;
    if (in.joystickCount >= DX_MAX_JOYSTICKS) return DIENUM_STOP;
    in.joysticks[in.joystickCount++] = *instance;
    return in.joystickCount < DX_MAX_JOYSTICKS ? DIENUM_CONTINUE : DIENUM_STOP;
}

DxResult dx_InitInput(DxInitFlags flags, HINSTANCE instance, HWND window)
{
    DxInput& in = gDxInput;
    // An exclusive flag implies the plain one, so the tests below need to look at the plain flags
    // alone.
    if (flags & dxf_KEYBOARD_EXCL) flags |= dxf_KEYBOARD;
    if (flags & dxf_MOUSE_EXCL) flags |= dxf_MOUSE;
    in.buffered = (flags & dxf_BUFFERED) ? 1 : 0;
    in.window = window;
    if (!(flags & (dxf_KEYBOARD | dxf_MOUSE | dxf_JOYSTICK))) return 0;

    void* object = nullptr;
    // COM must already be initialised on this thread. An object made this way also needs the
    // Initialize call below before it can create devices.
    HRESULT hr = CoCreateInstance(CLSID_DirectInput, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectInputW, &object);
    if (FAILED(hr)) return FailInput(hr);
    in.directInput = static_cast<IDirectInputW*>(object);
    hr = in.directInput->Initialize(instance, 0x700);
    if (FAILED(hr)) return FailInput(hr);

    if (flags & dxf_KEYBOARD) {
        hr = CreateDevice7(GUID_SysKeyboard, &in.keyboard);
        if (FAILED(hr)) return FailInput(hr);
        hr = in.keyboard->SetDataFormat(&c_dfDIKeyboard);
        if (FAILED(hr)) return FailInput(hr);
        // Both levels are foreground ones, so the keyboard is lost whenever the window is not in
        // front; ReadKeyboard deals with that by acquiring again.
        DWORD level = (flags & dxf_KEYBOARD_EXCL) ? DISCL_EXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY
                                                  : DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY;
        hr = in.keyboard->SetCooperativeLevel(window, level);
        if (FAILED(hr)) return FailInput(hr);
        if (in.buffered) {
            hr = SetBufferSize(in.keyboard, DX_KEY_EVENTS);
            if (FAILED(hr)) return FailInput(hr);
            // In buffered mode the key state is built up from events, so it must start with all
            // keys up.
            std::memset(in.keyState, 0, sizeof in.keyState);
        }
        // The result is ignored: acquiring can fail while the window is in the background, and a
        // failed read tries again.
        in.keyboard->Acquire();
    }

    if (flags & dxf_JOYSTICK) {
        // Joysticks are just listed here. Resetting the count keeps a repeated start from
        // appending to the old list.
        in.joystickCount = 0;
        hr = in.directInput->EnumDevices(DIDEVTYPE_JOYSTICK, dx_AddJoystick, nullptr, DIEDFL_ATTACHEDONLY);
        if (FAILED(hr)) return FailInput(hr);
    }

    if (flags & dxf_MOUSE) {
        hr = CreateDevice7(GUID_SysMouse, &in.mouse);
        if (FAILED(hr)) return FailInput(hr);
        DWORD level =
            (flags & dxf_MOUSE_EXCL) ? DISCL_EXCLUSIVE | DISCL_FOREGROUND : DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
        hr = in.mouse->SetCooperativeLevel(window, level);
        if (FAILED(hr)) return FailInput(hr);
        hr = in.mouse->SetDataFormat(&c_dfDIMouse2);
        if (FAILED(hr)) return FailInput(hr);
        if (in.buffered) {
            hr = SetBufferSize(in.mouse, DX_MOUSE_EVENTS);
            if (FAILED(hr)) return FailInput(hr);
        }
        in.mouse->Acquire();
    }
    return 0;
}

// Releases the devices before the DirectInput object that made them. The null check makes a
// repeated call, or one without input started, harmless.
void dx_CleanUpInput()
{
    DxInput& in = gDxInput;
    if (!in.directInput) return;
    ReleaseDevice(in.keyboard);
    CloseJoystick();
    ReleaseDevice(in.mouse);
    in.directInput->Release();
    in.directInput = nullptr;
}

// The index refers to the list filled by dx_InitInput. The open joystick is closed first, so after
// any failure none is open.
DxResult dx_OpenJoystick(int index)
{
    DxInput& in = gDxInput;
    CloseJoystick();
    if (!in.directInput) return DIERR_NOTINITIALIZED;
    if (index < 0 || index >= in.joystickCount) return DIERR_DEVICENOTREG;
    // The device stays in a local until it is fully set up, so ReadJoystick does not meet one
    // without its format or axis ranges.
    IDirectInputDevice7W* joystick = nullptr;
    HRESULT hr = CreateDevice7(in.joysticks[index].guidInstance, &joystick);
    if (FAILED(hr)) return hr;

    // The effect is stored in the shared state before the range queries, so a later failure has to
    // release it along with the device.
    auto fail = [&](HRESULT code) {
        if (in.force) {
            in.force->Release();
            in.force = nullptr;
        }
        joystick->Release();
        return DxResult(code);
    };
    // Force feedback requires exclusive access.
    hr = joystick->SetCooperativeLevel(in.window, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    if (FAILED(hr)) return fail(hr);
    hr = joystick->SetDataFormat(&c_dfDIJoystick2);
    if (FAILED(hr)) return fail(hr);

    DIDEVCAPS caps = {};
    caps.dwSize = sizeof caps;
    hr = joystick->GetCapabilities(&caps);
    if (FAILED(hr)) return fail(hr);
    if (caps.dwFlags & DIDC_FORCEFEEDBACK) {
        // The centring spring would work against the forces set later. This property also has to
        // be changed before the device is acquired.
        DIPROPDWORD autoCenter = {};
        autoCenter.diph.dwSize = sizeof autoCenter;
        autoCenter.diph.dwHeaderSize = sizeof autoCenter.diph;
        autoCenter.diph.dwHow = DIPH_DEVICE;
        autoCenter.dwData = DIPROPAUTOCENTER_OFF;
        hr = joystick->SetProperty(DIPROP_AUTOCENTER, &autoCenter.diph);
        if (FAILED(hr)) return fail(hr);
        DWORD axes[2] = { DIJOFS_X, DIJOFS_Y };
        LONG direction[2] = { 0, 0 };
        // The effect starts with zero magnitude and has no time limit. It is created once here,
        // and dx_SetForce then changes its direction and strength and starts it.
        DICONSTANTFORCE constant = { 0 };
        DIEFFECT effect = {};
        effect.dwSize = sizeof effect;
        effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
        effect.dwDuration = INFINITE;
        effect.dwGain = DI_FFNOMINALMAX;
        effect.dwTriggerButton = DIEB_NOTRIGGER;
        effect.cAxes = 2;
        effect.rgdwAxes = axes;
        effect.rglDirection = direction;
        effect.cbTypeSpecificParams = sizeof constant;
        effect.lpvTypeSpecificParams = &constant;
        hr = joystick->CreateEffect(GUID_ConstantForce, &effect, &in.force, nullptr);
        if (FAILED(hr)) return fail(hr);
    }

    DIPROPRANGE range = {};
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwHow = DIPH_BYOFFSET;
    range.diph.dwObj = DIJOFS_X;
    hr = joystick->GetProperty(DIPROP_RANGE, &range.diph);
    if (FAILED(hr)) return fail(hr);
    in.xMin = range.lMin;
    // Widened to 64 bits because the difference of two LONG values may overflow. A range of -1000
    // to 1000 gives xMin = -1000 and xHalf = 1000.
    in.xHalf = i32((i64(range.lMax) - range.lMin) / 2);
    range.diph.dwObj = DIJOFS_Y;
    hr = joystick->GetProperty(DIPROP_RANGE, &range.diph);
    if (FAILED(hr)) return fail(hr);
    in.yMin = range.lMin;
    in.yHalf = i32((i64(range.lMax) - range.lMin) / 2);

    // Not acquired while the window is away; every read tries again.
    joystick->Acquire();
    in.joystick = joystick;
    return 0;
}

// Returns the shared array itself, not a copy; its first count entries are valid.
DIDEVICEINSTANCEW* dx_GetJoysticks(int* count)
{
    if (count) *count = gDxInput.joystickCount;
    return gDxInput.joysticks;
}

// The printable character of a key code through its virtual key, else 0.
static int KeyCharacter(int code)
{
    UINT vk = MapVirtualKeyA(UINT(code), MAPVK_VSC_TO_VK);
    UINT c = MapVirtualKeyA(vk, MAPVK_VK_TO_CHAR);
    // Space and control characters fall below the range and give 0. Dead keys do too, because
    // Windows sets the top bit of their value. Callers then use the device's name for the key.
    return (c >= 0x21 && c <= 0x7F) ? int(c) : 0;
}

// DirectInput needs dwSize filled in before the call. Looking up by offset works because the
// keyboard format places each key at the offset equal to its code. The keyboard must exist.
static HRESULT KeyObjectInfo(int code, DIDEVICEOBJECTINSTANCEW* info)
{
    std::memset(info, 0, sizeof *info);
    info->dwSize = sizeof *info;
    info->guidType = GUID_Key;
    return gDxInput.keyboard->GetObjectInfo(info, DWORD(code), DIPH_BYOFFSET);
}

// With several keys down, the lowest code wins. If neither a character nor a name is found,
// lastKey keeps the -1 set by dx_ReadInput.
static void FindLastKey()
{
    DxInput& in = gDxInput;
    int code = -1;
    for (int k = 0; k < 256; k++)
        if (in.keyState[k]) {
            code = k;
            break;
        }
    if (code < 0) return;
    if (int c = KeyCharacter(code)) {
        in.lastKey = code;
        in.lastKeyText[0] = char(c);
        in.lastKeyText[1] = 0;
        return;
    }
    DIDEVICEOBJECTINSTANCEW info;
    if (FAILED(KeyObjectInfo(code, &info))) return;
    in.lastKey = code;
    // Names are narrowed to one byte per character, with '?' for those above 0xFF, and cut to
    // leave room for the terminator.
    int n = 0;
    for (; n < DX_KEY_TEXT_SIZE - 1 && info.tszName[n]; n++)
        in.lastKeyText[n] = info.tszName[n] < 0x100 ? char(info.tszName[n]) : '?';
    in.lastKeyText[n] = 0;
}

// Several events of one key within a read: a net press stays down, a net release is a tap (0x81).
static void ApplyKeyEvents(const DIDEVICEOBJECTDATA* events, DWORD count)
{
    DxInput& in = gDxInput;
    if (count == 1) {
        in.keyState[events[0].dwOfs & 0xFF] = u8(events[0].dwData);
        return;
    }
    // Each key is settled once, at its first event, by scanning the rest of the batch for the same
    // key.
    bool done[256] = {};
    for (DWORD i = 0; i < count; i++) {
        int k = int(events[i].dwOfs & 0xFF);
        if (done[k]) continue;
        done[k] = true;
        // The state before the batch counts as one event. A key that was up and gets press,
        // release ends with down = 1, up = 2: a tap. A key that was down and gets release, press
        // ends with down = 2, up = 1: still down.
        int down = (in.keyState[k] & 0x80) ? 1 : 0;
        int up = 1 - down;
        int seen = 0;
        bool lastPress = false;
        u8 lastData = 0;
        for (DWORD j = i; j < count; j++) {
            if (int(events[j].dwOfs & 0xFF) != k) continue;
            seen++;
            lastData = u8(events[j].dwData);
            lastPress = lastData != 0;
            if (lastPress)
                down++;
            else
                up++;
        }
        // A lone event is taken as it is. On a tie the last event decides: press, release, press
        // on a key that was up gives 2 against 2 and leaves it down.
        if (seen == 1)
            in.keyState[k] = lastData;
        else if (up > down)
            in.keyState[k] = 0x81;
        else if (down > up)
            in.keyState[k] = 0x80;
        else
            in.keyState[k] = lastPress ? 0x80 : 0x81;
    }
}

// After lost events the snapshot is the truth: a release that was lost must not leave a key down.
static void ResyncKeys()
{
    DxInput& in = gDxInput;
    // A tap marked 0x81 survives even if the snapshot shows the key up, since it has not been
    // mapped yet. If the snapshot fails, the state stays as the events left it.
    u8 snapshot[256];
    if (FAILED(in.keyboard->GetDeviceState(sizeof snapshot, snapshot))) return;
    for (int k = 0; k < 256; k++) {
        if (snapshot[k] & 0x80)
            in.keyState[k] = 0x80;
        else if (in.keyState[k] != 0x81)
            in.keyState[k] = 0;
    }
}

// Entries are combined, so several keys may share a bit. The test on 0x80 accepts taps as well as
// held keys. An entry equal to in_MOUSEWALK goes to walk instead of held, which keeps it out of
// edge detection, repeat and the released bits.
static void MapBits(const InputMapEntry* map, const u8* state, int stateSize, u16* held, u16* walk)
{
    for (const InputMapEntry* e = map; e->code != INPUT_MAP_END; e++) {
        if (e->code >= stateSize || !(state[e->code] & 0x80)) continue;
        if (e->bits == in_MOUSEWALK)
            *walk = u16(in_MOUSEWALK);
        else
            *held |= e->bits;
    }
}

// 0 when read, 1 when the keyboard failed (the read then reports no input).
static int ReadKeyboard(u16* held, u16* walk)
{
    DxInput& in = gDxInput;
    DWORD count = 0;
    if (in.buffered) {
        // On entry count is the room in keyEvents, on return the number of events fetched. The
        // fetched events leave the device's buffer.
        count = DX_KEY_EVENTS;
        HRESULT hr = in.keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), in.keyEvents, &count, 0);
        if (FAILED(hr)) {
            // Releases that happen while the device is lost would not arrive as events, so old key
            // states are dropped.
            std::memset(in.keyState, 0, sizeof in.keyState);
            in.keyboard->Acquire();
            return 1;
        }
        if (count) ApplyKeyEvents(in.keyEvents, count);
        if (hr == DI_BUFFEROVERFLOW) ResyncKeys();
    } else if (FAILED(in.keyboard->GetDeviceState(sizeof in.keyState, in.keyState))) {
        in.keyboard->Acquire();
        return 1;
    }
    FindLastKey();
    MapBits(in.keyMap ? in.keyMap : gDefaultKeyMap, in.keyState, 256, held, walk);
    // A tap must count for a single read, so it is cleared after mapping and the next read sees
    // the key released. Walking this batch is enough, because 0x81 arises from its events alone.
    if (in.buffered) {
        for (DWORD i = 0; i < count; i++) {
            u8& s = in.keyState[in.keyEvents[i].dwOfs & 0xFF];
            if (s == 0x81) s = 0;
        }
    }
    return 0;
}

// A joystick that stops answering is acquired again and its bits are left out of this read.
static void ReadJoystick(u16* held, u16* walk)
{
    DxInput& in = gDxInput;
    DIJOYSTATE2 state;
    if (FAILED(in.joystick->Poll()) || FAILED(in.joystick->GetDeviceState(sizeof state, &state))) {
        in.joystick->Acquire();
        return;
    }
    // Positions count from the minimum, and the middle third of the range is neutral. With a range
    // of -1000 to 1000, left needs x below 667 and right x above 1333, that is raw values below
    // -333 or above 333.
    i32 x = i32(i64(state.lX) - in.xMin), y = i32(i64(state.lY) - in.yMin);
    if (x < in.xHalf - in.xHalf / 3) *held |= in_LEFT;
    if (x > in.xHalf + in.xHalf / 3) *held |= in_RIGHT;
    if (y < in.yHalf - in.yHalf / 3) *held |= in_UP;
    if (y > in.yHalf + in.yHalf / 3) *held |= in_DOWN;
    for (int b = 0; b < 128; b++)
        if (state.rgbButtons[b]) {
            in.lastButton = b;
            break;
        }
    MapBits(in.joystickMap ? in.joystickMap : gDefaultJoystickMap, state.rgbButtons, 128, held, walk);
}

// Puts a bit back to the start of its cycle. With no first delay it goes straight to stage 1, the
// repeating stage. A repeat table must be set.
static void ResetRepeatBit(int i)
{
    DxInput& in = gDxInput;
    const KeyRepeatEntry& e = in.repeatTable->bits[i];
    in.repeatTimer[i] = 0;
    in.repeatGroup[i] = e.repeatsPerGroup;
    in.repeatStage[i] = e.firstDelay == 0 ? 1 : 0;
}

// Works on bits that are held and not in edgeMask; others are reset and their pressed state passes
// unchanged. While a timer runs the bit is suppressed, and when it has run out the bit is reported
// and the next delay loaded. With firstDelay 10 and a step of 16, the timer starts at 160: the
// press is reported, ten reads are silent, and the next one reports again.
static u16 ApplyRepeat(u16 pressed, u16 held, u16 edgeMask)
{
    DxInput& in = gDxInput;
    for (int i = 0; i < 16; i++) {
        u16 m = u16(1u << i);
        const KeyRepeatEntry& e = in.repeatTable->bits[i];
        if (!(held & m) || (edgeMask & m)) {
            ResetRepeatBit(i);
            continue;
        }
        if (in.repeatTimer[i] > 0) {
            in.repeatTimer[i] = i16(in.repeatTimer[i] - in.repeatStep);
            pressed &= u16(~m);
            continue;
        }
        if (in.repeatStage[i] == 0) {
            in.repeatTimer[i] = i16(e.firstDelay * 16);
            in.repeatStage[i] = 1;
        } else if (e.repeatsPerGroup == 0) {
            in.repeatTimer[i] = i16(e.repeatDelay * 16);
        } else if (--in.repeatGroup[i] == 0) {
            in.repeatGroup[i] = e.repeatsPerGroup;
            in.repeatTimer[i] = i16(e.groupPause * 16);
        } else {
            in.repeatTimer[i] = i16(e.repeatDelay * 16);
        }
    }
    return pressed;
}

u32 dx_ReadInput(u16 edgeMask)
{
    DxInput& in = gDxInput;
    // Cleared on every read, so the last key and button describe this read and not an earlier one.
    in.lastKey = -1;
    in.lastKeyText[0] = 0;
    in.lastButton = -1;
    u16 held = 0, walk = 0;
    // A failed keyboard read returns before previousBits is touched, so the next good read
    // compares against the last good one.
    if (in.keyboard && ReadKeyboard(&held, &walk)) return DX_NO_INPUT;
    if (in.joystick) ReadJoystick(&held, &walk);

    // Bits in edgeMask are reported only when newly held; the others on each read while held. With
    // held 3, previous 1 and edgeMask 1 the result is 2; with edgeMask 0 it is 3.
    u16 pressed = u16(held & ~(in.previousBits & edgeMask));
    u16 released = u16(in.previousBits & ~held);
    // Stores the raw held bits, before repeat and cancelling alter the result, so neither can
    // create false presses or releases later.
    in.previousBits = held;
    if (in.repeatTable) pressed = ApplyRepeat(pressed, held, edgeMask);

    // Opposite directions together cancel out.
    if ((pressed & (in_UP | in_DOWN)) == (in_UP | in_DOWN)) pressed &= u16(~(in_UP | in_DOWN));
    if ((released & (in_UP | in_DOWN)) == (in_UP | in_DOWN)) released &= u16(~(in_UP | in_DOWN));
    return u32(u16(pressed | walk)) | (u32(released) << 16);
}

// Keeps the pointer, so the list must outlive its use and end with INPUT_MAP_END. Null brings back
// the default map. The returned old map lets a caller restore it.
InputMapEntry* dx_SetKeyMap(InputMapEntry* list)
{
    InputMapEntry* previous = gDxInput.keyMap;
    gDxInput.keyMap = list;
    return previous;
}

// Follows the same rules as dx_SetKeyMap, with button indexes as codes.
InputMapEntry* dx_SetJoystickMap(InputMapEntry* list)
{
    InputMapEntry* previous = gDxInput.joystickMap;
    gDxInput.joystickMap = list;
    return previous;
}

// Null switches repeating off. The table is kept by pointer, and all 16 bits restart because their
// counters belong to the former table.
KeyRepeatTable* dx_SetKeyRepeat(KeyRepeatTable* table)
{
    KeyRepeatTable* previous = gDxInput.repeatTable;
    gDxInput.repeatTable = table;
    if (table)
        for (int i = 0; i < 16; i++) ResetRepeatBit(i);
    return previous;
}

// Restarts the chosen bits: one that is still held is reported on the next read and then waits out
// its first delay again.
void dx_ResetKeyRepeat(u16 mask)
{
    DxInput& in = gDxInput;
    if (!in.repeatTable) return;
    for (int i = 0; i < 16; i++) {
        if (!(mask & (1u << i))) continue;
        in.repeatStage[i] = 0;
        in.repeatTimer[i] = 0;
    }
}

// Sets how much a running timer loses per read. Table delays are multiplied by 16, so a step of 16
// makes one unit last one read, and a step of 8 makes it last two.
void dx_SetRepeatStep(int ticks) { gDxInput.repeatStep = ticks; }

u16 dx_ReadMouse(u16 edgeMask, i16* x, i16* y, i16* wheel)
{
    DxInput& in = gDxInput;
    if (wheel) *wheel = 0;
    if (!in.mouse) return u16(DX_NO_INPUT);
    // Buffered mode gathers wheel movement alone: x and y are not written and the result is 0.
    if (in.buffered) {
        DWORD count = DX_MOUSE_EVENTS;
        if (FAILED(in.mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), in.mouseEvents, &count, 0))) {
            in.mouse->Acquire();
            return u16(DX_NO_INPUT);
        }
        // Wheel steps are signed values carried in an unsigned field. A step of -120 has the low
        // word 0xFF88, which the cast to i16 turns back into -120.
        for (DWORD i = 0; i < count; i++)
            if (in.mouseEvents[i].dwOfs == DIMOFS_Z && wheel)
                *wheel = i16(*wheel + i16(u16(in.mouseEvents[i].dwData & 0xFFFF)));
        return 0;
    }
    DIMOUSESTATE2 state;
    if (FAILED(in.mouse->GetDeviceState(sizeof state, &state))) {
        in.mouse->Acquire();
        return u16(DX_NO_INPUT);
    }
    u16 buttons = 0;
    for (int b = 0; b < 8; b++)
        if (state.rgbButtons[b] & 0x80) buttons |= u16(1u << b);
    u16 result = u16(buttons & ~(in.previousMouseButtons & edgeMask));
    in.previousMouseButtons = buttons;
    // The device reports movement, not position, so it is added up here and then held inside the
    // rectangle from dx_SetMouseRect.
    in.mouseX = i32(i64(in.mouseX) + state.lX);
    in.mouseY = i32(i64(in.mouseY) + state.lY);
    if (in.mouseX < in.mouseLeft) in.mouseX = in.mouseLeft;
    if (in.mouseX > in.mouseRight) in.mouseX = in.mouseRight;
    if (in.mouseY < in.mouseTop) in.mouseY = in.mouseTop;
    if (in.mouseY > in.mouseBottom) in.mouseY = in.mouseBottom;
    if (x) *x = i16(in.mouseX);
    if (y) *y = i16(in.mouseY);
    return result;
}

// The right and bottom edges are inclusive: x = 0 with width 640 allows 0 to 639. The position
// itself is adjusted by the next unbuffered dx_ReadMouse.
void dx_SetMouseRect(int x, int y, int width, int height)
{
    DxInput& in = gDxInput;
    in.mouseLeft = x;
    in.mouseRight = x + width - 1;
    in.mouseTop = y;
    in.mouseBottom = y + height - 1;
}

// Finds the root bit by bit, rounding down and using no floating point. For v = 10, bit starts at
// 4: v becomes 6 and r 4; then bit = 1 leaves v = 1 and r = 3, the result. Zero gives 0.
static u32 IntegerSqrt(u64 v)
{
    u64 r = 0, bit = u64(1) << 62;
    while (bit > v) bit >>= 2;
    while (bit) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return u32(r);
}

DxResult dx_SetForce(int x, int y)
{
    DxInput& in = gDxInput;
    if (!in.joystick || !in.force) return dxe_NOMATCH;
    x = x < -127 ? -127 : (x > 127 ? 127 : x);
    y = y < -127 ? -127 : (y > 127 ? 127 : y);
    // Scales -127..127 to DirectInput's -10000..10000: 127 gives 10000 and 64 gives 5039. The
    // clamp above keeps each component within that range.
    LONG direction[2] = { LONG(x * 10000 / 127), LONG(y * 10000 / 127) };
    DICONSTANTFORCE constant;
    constant.lMagnitude = LONG(IntegerSqrt(u64(i64(direction[0]) * direction[0] + i64(direction[1]) * direction[1])));
    DIEFFECT effect = {};
    effect.dwSize = sizeof effect;
    effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
    effect.cAxes = 2;
    effect.rglDirection = direction;
    effect.cbTypeSpecificParams = sizeof constant;
    effect.lpvTypeSpecificParams = &constant;
    // The flags name the parts to update, so the duration and gain set in dx_OpenJoystick remain,
    // and DIEP_START makes the effect play with the new values.
    return in.force->SetParameters(&effect, DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS | DIEP_START);
}

// Reports the key found by the latest dx_ReadInput, or -1 for none, in which case text is left
// untouched. Longer names are cut to size - 1 characters and terminated.
int dx_GetLastKey(char* text, int size)
{
    DxInput& in = gDxInput;
    if (text && size > 0 && in.lastKey >= 0) {
        int n = 0;
        for (; n < size - 1 && in.lastKeyText[n]; n++) text[n] = in.lastKeyText[n];
        text[n] = 0;
    }
    return in.lastKey;
}

int dx_GetLastButton() { return gDxInput.lastButton; }

// Tries the character first and the device's name second, as FindLastKey does, so both give a key
// the same label. If the lookup fails, name is not written and the error is returned.
DxResult dx_GetKeyName(int code, u16 name[32])
{
    DxInput& in = gDxInput;
    if (code < 0 || !name || !in.keyboard) return -1;
    if (int c = KeyCharacter(code)) {
        name[0] = u16(c);
        name[1] = 0;
        return 0;
    }
    DIDEVICEOBJECTINSTANCEW info;
    HRESULT hr = KeyObjectInfo(code, &info);
    if (SUCCEEDED(hr)) {
        // Zeroing all 32 units and copying at most 31 guarantees a terminator.
        std::memset(name, 0, 32 * sizeof(u16));
        for (int n = 0; n < 31 && info.tszName[n]; n++) name[n] = u16(info.tszName[n]);
    }
    return hr;
}
