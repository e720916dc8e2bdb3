// compat/dinput/dinput.cpp — the DirectInput object, its keyboard, mouse and joystick devices and the
// constant-force effect, over SDL2. Keyboard and mouse events arrive through the window queue's
// event hook, so DirectInput sees exactly the events that become messages.
#include "compat/dinput.h"

#include <SDL.h>

#include <cstring>
#include <initializer_list>

// Turns SDL input into DirectInput objects that a client polls or reads through a buffer. One hook
// receives SDL events, updates a key and button state shared by all devices, and passes each
// change to the registered devices of the matching kind, which keep their own motion totals and
// event rings. Joysticks bypass the hook and are read from SDL when their state is asked for. A
// client initialises the root object, creates a device, sets its data format and acquires it
// before reads succeed; losing the focus or the joystick ends the acquisition. Force effects hold
// their device and reach the hardware through a replaceable table of functions.
const GUID DIPROP_BUFFERSIZE = { 0x51A1E1B1, 0x5148, 0x0004, { 'Q', 'H', 'p', 'r', 'o', 'p', 0, 1 } };
const GUID DIPROP_AXISMODE = { 0x51A1E1B2, 0x5148, 0x0004, { 'Q', 'H', 'p', 'r', 'o', 'p', 0, 2 } };
const GUID DIPROP_RANGE = { 0x51A1E1B4, 0x5148, 0x0004, { 'Q', 'H', 'p', 'r', 'o', 'p', 0, 4 } };
const GUID DIPROP_DEADZONE = { 0x51A1E1B5, 0x5148, 0x0004, { 'Q', 'H', 'p', 'r', 'o', 'p', 0, 5 } };
const GUID DIPROP_SATURATION = { 0x51A1E1B6, 0x5148, 0x0004, { 'Q', 'H', 'p', 'r', 'o', 'p', 0, 6 } };
const GUID DIPROP_FFGAIN = { 0x51A1E1B7, 0x5148, 0x0004, { 'Q', 'H', 'p', 'r', 'o', 'p', 0, 7 } };
const GUID DIPROP_AUTOCENTER = { 0x51A1E1B9, 0x5148, 0x0004, { 'Q', 'H', 'p', 'r', 'o', 'p', 0, 9 } };

// The third value is the device kind and must agree with DeviceKind, since SetDataFormat compares
// the two. The second is the exact byte count GetDeviceState demands, here 256 for the
// one-byte-per-key table.
const DIDATAFORMAT c_dfDIKeyboard = { sizeof(DIDATAFORMAT), 256, 1 };
const DIDATAFORMAT c_dfDIMouse2 = { sizeof(DIDATAFORMAT), sizeof(DIMOUSESTATE2), 2 };
const DIDATAFORMAT c_dfDIJoystick2 = { sizeof(DIDATAFORMAT), sizeof(DIJOYSTATE2), 3 };

namespace {

enum DeviceKind { kind_KEYBOARD = 1, kind_MOUSE = 2, kind_JOYSTICK = 3 };

// Limits how many joysticks EnumDevices reports. CreateDevice looks a GUID up among all the
// joysticks SDL lists.
constexpr int MAX_JOYSTICKS = 16;
constexpr int MAX_DEVICES = 32;
// The most events one device's ring can hold; SetProperty cuts larger requests down to this.
constexpr DWORD MAX_BUFFER = 1024;
constexpr int JOY_AXES = 8;   // X, Y, Z, Rx, Ry, Rz and two sliders

class Device;

// What every device shares: the key and button state from the hook, and the open devices.
struct InputState {
    int objects = 0;   // live DirectInput objects; the hook is installed while above 0
    BYTE keys[256] = {};
    BYTE mouseButtons[8] = {};
    // One counter for all devices, so a client can merge keyboard and mouse buffers in the order
    // the events came. It advances when an event is stored in a ring, so a dropped event uses no
    // number.
    DWORD sequence = 0;
    // Plain pointers without a reference: the Device constructor enters itself and the destructor
    // clears the slot, which keeps the hook from calling a deleted device.
    Device* devices[MAX_DEVICES] = {};
};
InputState gState;

// ---- force feedback over SDL haptics ----
struct SdlForce {
    SDL_Haptic* haptic;
    int effect;   // -1 until the first update
};

// Returns null whenever the joystick cannot play a constant force, and the device then simply has
// no force feedback. The haptic subsystem is started by the first open that needs it.
void* SdlForceOpen(SDL_Joystick* joystick)
{
    if (!SDL_WasInit(SDL_INIT_HAPTIC) && SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
    if (SDL_JoystickIsHaptic(joystick) != SDL_TRUE) return nullptr;
    SDL_Haptic* haptic = SDL_HapticOpenFromJoystick(joystick);
    if (!haptic) return nullptr;
    // Constant force is the one effect type created here, so a haptic device without it is closed
    // again and treated as having none.
    if (!(SDL_HapticQuery(haptic) & SDL_HAPTIC_CONSTANT)) {
        SDL_HapticClose(haptic);
        return nullptr;
    }
    SdlForce* force = new SdlForce{ haptic, -1 };
    return force;
}

// Builds the whole SDL effect from its arguments on every call, then creates it the first time and
// updates it in place afterwards. A handle holds a single SDL effect, so the newest update
// replaces what was there.
HRESULT SdlForceUpdate(void* handle, LONG dx, LONG dy, LONG magnitude, int start)
{
    SdlForce* force = static_cast<SdlForce*>(handle);
    SDL_HapticEffect effect;
    std::memset(&effect, 0, sizeof effect);
    effect.type = SDL_HAPTIC_CONSTANT;
    effect.constant.direction.type = SDL_HAPTIC_CARTESIAN;
    effect.constant.direction.dir[0] = dx;
    effect.constant.direction.dir[1] = dy;
    // The force has no end of its own; it lasts until SdlForceStop or the closing of the device.
    effect.constant.length = SDL_HAPTIC_INFINITY;
    // Maps the DirectInput scale onto SDL's signed 16-bit one. With a nominal maximum of 10000, a
    // magnitude of 5000 gives 5000 * 32767 / 10000 = 16383. The product is taken in 64 bits
    // because callers may pass magnitudes beyond the nominal range.
    LONG level = LONGLONG(magnitude) * 32767 / LONG(DI_FFNOMINALMAX);
    // A magnitude of 12000 would give 39320, which does not fit Sint16 and would wrap to a
    // negative force; the clamp holds it at 32767.
    effect.constant.level = Sint16(SDL_clamp(level, -32767, 32767));
    if (force->effect < 0) {
        force->effect = SDL_HapticNewEffect(force->haptic, &effect);
        if (force->effect < 0) return DIERR_GENERIC;
    } else if (SDL_HapticUpdateEffect(force->haptic, force->effect, &effect) != 0) {
        return DIERR_GENERIC;
    }
    // Updating alone does not start a stopped effect, so the run is requested separately. One
    // iteration is enough for an effect of infinite length.
    if (start && SDL_HapticRunEffect(force->haptic, force->effect, 1) != 0) return DIERR_GENERIC;
    return DI_OK;
}

void SdlForceStop(void* handle)
{
    SdlForce* force = static_cast<SdlForce*>(handle);
    // Before the first successful update there is no SDL effect to stop, and -1 is not an id SDL
    // would know.
    if (force->effect >= 0) SDL_HapticStopEffect(force->haptic, force->effect);
}

void SdlForceClose(void* handle)
{
    SdlForce* force = static_cast<SdlForce*>(handle);
    // SDL destroys the effects of a haptic device when its last opening is closed, so the effect
    // id needs no call of its own.
    SDL_HapticClose(force->haptic);
    delete force;
}

const DiForceOps kSdlForceOps = {
    .open = SdlForceOpen,
    .update = SdlForceUpdate,
    .stop = SdlForceStop,
    .close = SdlForceClose,
};
// The table used for devices created from now on. A Device copies this pointer when it is built,
// so a later change does not send an open handle to functions that did not create it.
const DiForceOps* gForceOps = &kSdlForceOps;

// Writes the SDL instance id, high byte first, into the last four bytes of a fixed base GUID. Id
// 258 ends in the bytes 0, 0, 1, 2. SDL gives a joystick a new id when it is plugged in again, so
// a GUID kept from before then no longer finds it.
GUID JoystickInstanceGuid(SDL_JoystickID id)
{
    GUID g = GUID_JoystickInstanceBase;
    DWORD v = DWORD(id);
    g.Data4[4] = BYTE(v >> 24);
    g.Data4[5] = BYTE(v >> 16);
    g.Data4[6] = BYTE(v >> 8);
    g.Data4[7] = BYTE(v);
    return g;
}

// The SDL device index of a joystick instance GUID, or -1.
int JoystickIndexOf(REFGUID guid)
{
    // Device indices shift as joysticks come and go, while instance ids do not. The index is
    // therefore searched for afresh at each call and should be used at once, not stored.
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n; i++)
        if (JoystickInstanceGuid(SDL_JoystickGetDeviceInstanceID(i)) == guid) return i;
    return -1;
}

// Converts UTF-8 to UTF-16 and always terminates the result. The room counts WCHARs including the
// terminator and must be at least 1; longer text is cut, and null gives an empty string. Malformed
// input becomes question marks instead of failing.
void Utf8ToWide(const char* text, WCHAR* out, int room)
{
    int n = 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*s && n < room - 1) {
        DWORD c = *s++;
        int more = 0;
        // The lead byte tells how many continuation bytes follow, and the mask keeps its payload
        // bits. For the bytes C3 A9, C3 leaves 3 with one more to come, and (3 << 6) | 0x29 gives
        // 0xE9.
        if (c >= 0xF0) {
            c &= 0x07;
            more = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            more = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            more = 1;
        } else if (c >= 0x80) {
            // A continuation byte with no lead byte before it stands for no character.
            c = '?';
        }
        // Stops at the first byte that is not a continuation, without consuming it, so that byte
        // starts the next character. The terminating zero is no continuation either, which keeps a
        // sequence cut short from reading past the end of the text.
        for (; more > 0 && (*s & 0xC0) == 0x80; more--) c = (c << 6) | (*s++ & 0x3F);
        if (more > 0) c = '?';
        if (c >= 0x10000) {
            // A surrogate pair is written whole or not at all; half a pair at the end would be
            // invalid UTF-16.
            if (n + 2 > room - 1) break;
            c -= 0x10000;
            // Code points above 0xFFFF need two units. U+1F600 less 0x10000 is 0xF600, which
            // splits into 0xD83D and 0xDE00.
            out[n++] = WCHAR(0xD800 + (c >> 10));
            out[n++] = WCHAR(0xDC00 + (c & 0x3FF));
        } else {
            out[n++] = WCHAR(c);
        }
    }
    out[n] = 0;
}

// Takes an SDL device index, not an instance id, and overwrites the whole structure, dwSize
// included. EnumDevices and GetDeviceInfo share it, so both describe a joystick in the same way.
void FillJoystickInstance(int index, DIDEVICEINSTANCEW* info)
{
    std::memset(info, 0, sizeof *info);
    info->dwSize = sizeof *info;
    info->guidInstance = JoystickInstanceGuid(SDL_JoystickGetDeviceInstanceID(index));
    // SDL's own GUID describes the model, so two identical joysticks can share a product GUID; the
    // instance GUID above tells them apart.
    SDL_JoystickGUID sdlGuid = SDL_JoystickGetDeviceGUID(index);
    // Copied field by field, which keeps SDL's sixteen bytes in their order in memory without
    // assuming how the GUID structure is laid out as a whole.
    std::memcpy(&info->guidProduct.Data1, sdlGuid.data, 4);
    std::memcpy(&info->guidProduct.Data2, sdlGuid.data + 4, 2);
    std::memcpy(&info->guidProduct.Data3, sdlGuid.data + 6, 2);
    std::memcpy(info->guidProduct.Data4, sdlGuid.data + 8, 8);
    info->dwDevType = DIDEVTYPE_JOYSTICK | (2 << 8);
    const char* name = SDL_JoystickNameForIndex(index);
    Utf8ToWide(name ? name : "Joystick", info->tszInstanceName, 260);
    Utf8ToWide(name ? name : "Joystick", info->tszProductName, 260);
}

class Effect;

// One keyboard, mouse or joystick as a client sees it. Key and button state is shared through
// gState, but acquisition, motion totals, buffer and axis ranges belong to the object, so two
// mouse devices can be read without taking each other's motion.
class Device final : public ComObject<IDirectInputDevice7W> {
public:
    // Takes over the joystick and force handles and closes them in the destructor. Both are null
    // for keyboard and mouse, and force is also null for a joystick without force feedback.
    Device(DeviceKind kind, SDL_Joystick* joystick, void* force)
        : kind_(kind), joystick_(joystick), force_(force), ops_(gForceOps)
    {
        for (int i = 0; i < JOY_AXES; i++) {
            // The default range equals the width of SDL's raw axis values, so Scale then merely
            // shifts them to start at 0.
            rangeMin_[i] = 0;
            rangeMax_[i] = 65535;
        }
        for (Device*& slot : gState.devices)
            if (!slot) {
                slot = this;
                break;
            }
    }
    ~Device() override
    {
        // Unregister before anything is freed, since the hook finds devices through this table.
        for (Device*& slot : gState.devices)
            if (slot == this) slot = nullptr;
        // The haptic device was opened from the joystick, so it is closed first, through the same
        // table that opened it.
        if (force_) ops_->close(force_);
        if (joystick_) SDL_JoystickClose(joystick_);
        delete[] events_;
    }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        return Answer(iid, out, IID_IDirectInputDeviceW, IID_IDirectInputDevice2W, IID_IDirectInputDevice7W);
    }

    HRESULT GetCapabilities(LPDIDEVCAPS caps) override
    {
        if (!caps || caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
        // The caller's dwSize has been checked above and is put back after the structure is
        // cleared.
        DWORD size = caps->dwSize;
        std::memset(caps, 0, sizeof *caps);
        caps->dwSize = size;
        caps->dwFlags = DIDC_ATTACHED;
        switch (kind_) {
        case kind_KEYBOARD:
            caps->dwDevType = DIDEVTYPE_KEYBOARD;
            caps->dwButtons = 128;
            break;
        case kind_MOUSE:
            caps->dwDevType = DIDEVTYPE_MOUSE;
            caps->dwAxes = 3;
            caps->dwButtons = 8;
            break;
        case kind_JOYSTICK:
            caps->dwDevType = DIDEVTYPE_JOYSTICK | (2 << 8);
            if (!SDL_JoystickGetAttached(joystick_)) caps->dwFlags = 0;
            // The limits for axes, buttons and hats are those of DIJOYSTATE2, and
            // FillJoystickState applies the same ones. A joystick with 200 buttons reports 128.
            caps->dwAxes = DWORD(SDL_min(SDL_JoystickNumAxes(joystick_), JOY_AXES));
            caps->dwButtons = DWORD(SDL_min(SDL_JoystickNumButtons(joystick_), 128));
            caps->dwPOVs = DWORD(SDL_min(SDL_JoystickNumHats(joystick_), 4));
            if (force_) {
                caps->dwFlags |= DIDC_FORCEFEEDBACK;
                caps->dwFFSamplePeriod = 10000;
                caps->dwFFMinTimeResolution = 1000;
            }
            break;
        }
        return DI_OK;
    }

    HRESULT GetProperty(REFGUID property, LPDIPROPHEADER header) override
    {
        if (!header) return DIERR_INVALIDPARAM;
        // Properties are recognised by the address of the constant, not by its contents. A caller
        // has to pass the DIPROP_ object itself; a copy with equal bytes ends in
        // DIERR_UNSUPPORTED.
        if (&property == &DIPROP_BUFFERSIZE) {
            if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE) return DIERR_INVALIDPARAM;
            reinterpret_cast<DIPROPDWORD*>(header)->dwData = capacity_;
            return DI_OK;
        }
        if (&property == &DIPROP_AUTOCENTER) {
            if (kind_ != kind_JOYSTICK || header->dwSize != sizeof(DIPROPDWORD)) return DIERR_INVALIDPARAM;
            reinterpret_cast<DIPROPDWORD*>(header)->dwData = autoCenter_;
            return DI_OK;
        }
        if (&property == &DIPROP_RANGE) {
            // Reading a range needs one axis given by offset. DIPH_DEVICE is refused here,
            // although SetProperty takes it, because the axes may have different ranges.
            int axis = AxisOf(header);
            if (axis < 0 || header->dwSize != sizeof(DIPROPRANGE)) return DIERR_INVALIDPARAM;
            DIPROPRANGE* range = reinterpret_cast<DIPROPRANGE*>(header);
            range->lMin = rangeMin_[axis];
            range->lMax = rangeMax_[axis];
            return DI_OK;
        }
        return DIERR_UNSUPPORTED;
    }

    HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) override
    {
        if (!header) return DIERR_INVALIDPARAM;
        if (&property == &DIPROP_BUFFERSIZE) {
            if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE) return DIERR_INVALIDPARAM;
            // The ring is replaced below, so its size can change only while the device is not
            // acquired.
            if (acquired_) return DIERR_ACQUIRED;
            DWORD want = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
            delete[] events_;
            events_ = nullptr;
            // A request for 2000 events yields 1024 and returns DI_PROPNOEFFECT, so the caller can
            // tell it got less. A request for 0 removes the buffer, and GetDeviceData then answers
            // DIERR_NOTBUFFERED.
            capacity_ = SDL_min(want, MAX_BUFFER);
            if (capacity_) events_ = new DIDEVICEOBJECTDATA[capacity_];
            // Queued events went with the old array, so the ring starts empty.
            head_ = count_ = 0;
            overflow_ = false;
            return capacity_ == want ? DI_OK : DI_PROPNOEFFECT;
        }
        if (&property == &DIPROP_AUTOCENTER) {
            if (kind_ != kind_JOYSTICK || header->dwSize != sizeof(DIPROPDWORD)) return DIERR_INVALIDPARAM;
            if (acquired_) return DIERR_ACQUIRED;
            DWORD value = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
            if (value > DIPROPAUTOCENTER_ON) return DIERR_INVALIDPARAM;
            autoCenter_ = value;
            return DI_OK;
        }
        if (&property == &DIPROP_RANGE) {
            if (header->dwSize != sizeof(DIPROPRANGE)) return DIERR_INVALIDPARAM;
            const DIPROPRANGE* range = reinterpret_cast<const DIPROPRANGE*>(header);
            // The bounds must rise strictly and belong to a joystick. Unlike the buffer size, a
            // range may change while the device is acquired; the next state read uses it.
            if (range->lMin >= range->lMax || kind_ != kind_JOYSTICK) return DIERR_INVALIDPARAM;
            if (header->dwHow == DIPH_DEVICE) {
                for (int i = 0; i < JOY_AXES; i++) {
                    rangeMin_[i] = range->lMin;
                    rangeMax_[i] = range->lMax;
                }
                return DI_OK;
            }
            int axis = AxisOf(header);
            if (axis < 0) return DIERR_OBJECTNOTFOUND;
            rangeMin_[axis] = range->lMin;
            rangeMax_[axis] = range->lMax;
            return DI_OK;
        }
        // Known properties that change nothing here. The answer says so without failing, while an
        // unknown property gets DIERR_UNSUPPORTED.
        if (&property == &DIPROP_AXISMODE || &property == &DIPROP_DEADZONE || &property == &DIPROP_SATURATION ||
            &property == &DIPROP_FFGAIN)
            return DI_PROPNOEFFECT;
        return DIERR_UNSUPPORTED;
    }

    // Needs a data format first and, for a foreground device, the focus. Focus is tested before
    // the check for an existing acquisition, so a second call made without focus reports
    // DIERR_OTHERAPPHASPRIO and not S_FALSE.
    HRESULT Acquire() override
    {
        if (!format_) return DIERR_INVALIDPARAM;
        if (!Focused()) return DIERR_OTHERAPPHASPRIO;
        if (acquired_) return S_FALSE;
        if (kind_ == kind_JOYSTICK && !SDL_JoystickGetAttached(joystick_)) return DIERR_UNPLUGGED;
        acquired_ = true;
        // Clears a loss not yet reported, along with old events and motion, so the first read
        // after acquiring shows nothing from before. The shared key and button state stays: a key
        // already held down still reads as held.
        lost_ = false;
        head_ = count_ = 0;
        overflow_ = false;
        relX_ = relY_ = relZ_ = 0;
        return DI_OK;
    }

    HRESULT Unacquire() override
    {
        if (!acquired_) return DI_NOEFFECT;
        acquired_ = false;
        return DI_OK;
    }

    HRESULT GetDeviceState(DWORD size, LPVOID data) override
    {
        if (!data) return DIERR_INVALIDPARAM;
        if (!format_) return DIERR_NOTINITIALIZED;
        // The size must match the format exactly, because the copies below write a complete
        // structure of that kind.
        if (size != format_->dwDataSize) return DIERR_INVALIDPARAM;
        if (HRESULT hr = CheckAcquired(); hr != DI_OK) return hr;
        switch (kind_) {
        case kind_KEYBOARD: std::memcpy(data, gState.keys, 256); break;
        case kind_MOUSE: {
            DIMOUSESTATE2* state = static_cast<DIMOUSESTATE2*>(data);
            state->lX = relX_;
            state->lY = relY_;
            state->lZ = relZ_;
            // Motion is relative and is used up by reading. Moves of 3 and 4 since the last call
            // return 7, and a call right after returns 0. Buttons are levels and are left as they
            // are.
            relX_ = relY_ = relZ_ = 0;
            std::memcpy(state->rgbButtons, gState.mouseButtons, 8);
            break;
        }
        case kind_JOYSTICK: FillJoystickState(static_cast<DIJOYSTATE2*>(data)); break;
        }
        return DI_OK;
    }

    // On entry count is the room in data, on return the number of events delivered. A null data
    // pointer drops that many events unread, or with DIGDD_PEEK just counts them. Peeking leaves
    // the ring and the overflow mark unchanged.
    HRESULT GetDeviceData(DWORD objectSize, LPDIDEVICEOBJECTDATA data, LPDWORD count, DWORD flags) override
    {
        if (!count || objectSize != sizeof(DIDEVICEOBJECTDATA)) return DIERR_INVALIDPARAM;
        if (!format_) return DIERR_NOTINITIALIZED;
        if (capacity_ == 0) return DIERR_NOTBUFFERED;
        if (HRESULT hr = CheckAcquired(); hr != DI_OK) {
            *count = 0;
            return hr;
        }
        DWORD n = SDL_min(*count, count_);
        if (data) {
            // The ring wraps: with capacity 4, head 3 and two events queued, they are read from
            // slots 3 and 0.
            for (DWORD i = 0; i < n; i++) data[i] = events_[(head_ + i) % capacity_];
        }
        if (!(flags & DIGDD_PEEK)) {
            head_ = (head_ + n) % capacity_;
            count_ -= n;
        }
        *count = n;
        // The overflow is reported together with the events that did fit, so data and count are
        // valid here too. A read that removes events also clears the mark, so it is reported once.
        if (overflow_) {
            if (!(flags & DIGDD_PEEK)) overflow_ = false;
            return DI_BUFFEROVERFLOW;
        }
        return DI_OK;
    }

    HRESULT SetDataFormat(LPCDIDATAFORMAT format) override
    {
        if (!format) return DIERR_INVALIDPARAM;
        if (acquired_) return DIERR_ACQUIRED;
        if (DWORD(kind_) != format->dwKind) return DIERR_INVALIDPARAM;
        // The pointer is kept, not a copy, so the format must outlive the device. The c_df
        // constants above do.
        format_ = format;
        return DI_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        bool exclusive = flags & DISCL_EXCLUSIVE, shared = flags & DISCL_NONEXCLUSIVE;
        bool foreground = flags & DISCL_FOREGROUND, background = flags & DISCL_BACKGROUND;
        // Exactly one flag of each pair is required; both or neither is an error.
        if (exclusive == shared || foreground == background) return DIERR_INVALIDPARAM;
        if (kind_ == kind_KEYBOARD && exclusive && background) return DIERR_UNSUPPORTED;
        // A foreground device is judged by the focus of this window, so it cannot do without one.
        if (foreground && !window) return DIERR_INVALIDPARAM;
        window_ = window;
        coop_ = flags;
        return DI_OK;
    }

    HRESULT GetObjectInfo(LPDIDEVICEOBJECTINSTANCEW info, DWORD object, DWORD how) override
    {
        if (!info || info->dwSize != sizeof(DIDEVICEOBJECTINSTANCEW)) return DIERR_INVALIDPARAM;
        if (how != DIPH_BYOFFSET) return DIERR_UNSUPPORTED;
        const char* name = nullptr;
        GUID type = GUID_Key;
        if (kind_ == kind_KEYBOARD) {
            name = di_GetKeyName(int(object));
        } else if (kind_ == kind_MOUSE) {
            static const char* const kMouse[] = { "X-axis", "Y-axis", "Wheel" };
            // Axis offsets are multiples of four below the first button, so dividing by four gives
            // the index of the name: offset 8 is entry 2, the wheel.
            if (object < DIMOFS_BUTTON0 && object % 4 == 0) {
                name = kMouse[object / 4];
                type = GUID_XAxis;
            } else if (object >= DIMOFS_BUTTON0 && object < DIMOFS_BUTTON0 + 8) {
                name = "Button";
                type = GUID_Button;
            }
        } else if (object == DIJOFS_X || object == DIJOFS_Y) {
            name = object == DIJOFS_X ? "X Axis" : "Y Axis";
            type = object == DIJOFS_X ? GUID_XAxis : GUID_YAxis;
        } else if (object >= DIJOFS_BUTTON0 && object < DIJOFS_BUTTON0 + 128) {
            name = "Button";
            type = GUID_Button;
        }
        if (!name) return DIERR_OBJECTNOTFOUND;
        DWORD size = info->dwSize;
        std::memset(info, 0, sizeof *info);
        info->dwSize = size;
        info->guidType = type;
        info->dwOfs = object;
        // Places the object's offset in bits 8 to 23, so offset 4 contributes 0x400.
        info->dwType = (object & 0xFFFF) << 8 | 0x0C;
        Utf8ToWide(name, info->tszName, 260);
        return DI_OK;
    }

    HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEW info) override
    {
        if (!info || info->dwSize != sizeof(DIDEVICEINSTANCEW)) return DIERR_INVALIDPARAM;
        if (kind_ == kind_JOYSTICK) {
            // The open handle knows its instance id but not its current device index, which
            // FillJoystickInstance needs. Finding no match means the joystick is gone.
            int index = -1;
            for (int i = 0; i < SDL_NumJoysticks(); i++)
                if (SDL_JoystickGetDeviceInstanceID(i) == SDL_JoystickInstanceID(joystick_)) index = i;
            if (index < 0) return DIERR_INPUTLOST;
            FillJoystickInstance(index, info);
            return DI_OK;
        }
        std::memset(info, 0, sizeof *info);
        info->dwSize = sizeof *info;
        info->guidInstance = info->guidProduct = kind_ == kind_KEYBOARD ? GUID_SysKeyboard : GUID_SysMouse;
        info->dwDevType = kind_ == kind_KEYBOARD ? DIDEVTYPE_KEYBOARD : DIDEVTYPE_MOUSE;
        const char* name = kind_ == kind_KEYBOARD ? "Keyboard" : "Mouse";
        Utf8ToWide(name, info->tszInstanceName, 260);
        Utf8ToWide(name, info->tszProductName, 260);
        return DI_OK;
    }

    HRESULT Poll() override
    {
        if (HRESULT hr = CheckAcquired(); hr != DI_OK) return hr;
        // Keyboard and mouse state arrives through the hook, so there is nothing to fetch.
        if (kind_ != kind_JOYSTICK) return DI_NOEFFECT;
        // Refreshes SDL's view of the axes, hats and buttons that GetDeviceState reads. The update
        // may also discover that the joystick was unplugged, hence the second check after it.
        SDL_JoystickUpdate();
        return CheckAcquired();
    }

    HRESULT CreateEffect(REFGUID effectType, LPCDIEFFECT params, LPDIRECTINPUTEFFECT* out, LPUNKNOWN outer) override;

    // Called from the hook for every key and mouse event.
    void Record(DWORD offset, DWORD data, DWORD time)
    {
        // Input that comes while the device is not acquired or its window lacks the focus is
        // dropped, not saved for later.
        if (!acquired_ || !Focused()) return;
        // Motion is added up even with no buffer or a full one, so GetDeviceState stays right
        // whatever happens to the ring. Negative moves travel as DWORD and return as LONG: -3
        // arrives as 0xFFFFFFFD and is added as -3.
        if (kind_ == kind_MOUSE) {
            if (offset == DIMOFS_X)
                relX_ += LONG(data);
            else if (offset == DIMOFS_Y)
                relY_ += LONG(data);
            else if (offset == DIMOFS_Z)
                relZ_ += LONG(data);
        }
        if (!capacity_) return;
        if (count_ == capacity_) {
            overflow_ = true;   // the newest events are the ones lost
            return;
        }
        // The free slot lies count_ places after the oldest event, wrapping at the end. The check
        // above guarantees that it is not in use.
        events_[(head_ + count_) % capacity_] = { offset, data, time, ++gState.sequence };
        count_++;
    }

    DeviceKind kind() const { return kind_; }
    void* force() const { return force_; }
    const DiForceOps* ops() const { return ops_; }
    bool acquired() const { return acquired_; }

private:
    // A foreground device stops when its window loses the focus; the next read reports the loss.
    HRESULT CheckAcquired()
    {
        // A loss is noticed when this runs, not when it happens. If the focus leaves and comes
        // back between two reads, the device remains acquired.
        if (acquired_ && !Focused()) {
            acquired_ = false;
            lost_ = true;
        }
        if (acquired_ && kind_ == kind_JOYSTICK && !SDL_JoystickGetAttached(joystick_)) {
            acquired_ = false;
            lost_ = true;
        }
        if (acquired_) return DI_OK;
        // The first read after a loss gets DIERR_INPUTLOST and later ones DIERR_NOTACQUIRED, until
        // Acquire succeeds. Nothing here acquires the device again by itself.
        if (lost_) {
            lost_ = false;
            return DIERR_INPUTLOST;
        }
        return DIERR_NOTACQUIRED;
    }

    bool Focused() const
    {
        // Before SetCooperativeLevel the flags are 0, so the device counts as a background one and
        // needs no focus.
        if (!(coop_ & DISCL_FOREGROUND)) return true;
        return w32_HasFocus(window_) != 0;
    }

    // Turns a byte offset in DIJOYSTATE2 into an axis number, or -1. The structure begins with
    // eight four-byte axes, so offset 8 is axis 2, the Z axis. The order has to match the table in
    // FillJoystickState.
    int AxisOf(LPCDIPROPHEADER header) const
    {
        if (kind_ != kind_JOYSTICK || header->dwHow != DIPH_BYOFFSET) return -1;
        DWORD ofs = header->dwObj;
        if (ofs % 4 != 0 || ofs / 4 >= DWORD(JOY_AXES)) return -1;
        return int(ofs / 4);
    }

    LONG Scale(int axis, Sint16 raw) const
    {
        LONG v = LONG(raw) + 32768;   // 0..65535
        // With a range of -1000 to 1000, raw -32768 gives -1000, raw 0 gives -1000 + 32768 * 2000
        // / 65535 = 0, and raw 32767 gives 1000. The sum runs in 64 bits, since the width of a
        // range multiplied by 65535 can exceed 32.
        return LONG(rangeMin_[axis] + LONGLONG(v) * (LONGLONG(rangeMax_[axis]) - rangeMin_[axis]) / 65535);
    }

    void FillJoystickState(DIJOYSTATE2* state) const
    {
        std::memset(state, 0, sizeof *state);
        LONG* axes[JOY_AXES] = { &state->lX,  &state->lY,  &state->lZ,           &state->lRx,
                                 &state->lRy, &state->lRz, &state->rglSlider[0], &state->rglSlider[1] };
        int axisCount = SDL_JoystickNumAxes(joystick_);
        // An axis the joystick lacks reads as centred. A plain 0 would be wrong, as it is the far
        // end of the default range.
        for (int i = 0; i < JOY_AXES; i++)
            *axes[i] = i < axisCount ? Scale(i, SDL_JoystickGetAxis(joystick_, i)) : Scale(i, 0);
        for (int i = 0; i < 4; i++) {
            state->rgdwPOV[i] = 0xFFFFFFFF;
            if (i >= SDL_JoystickNumHats(joystick_)) continue;
            // Indexed by SDL's hat bits, up 1, right 2, down 4 and left 8, and giving hundredths
            // of a degree clockwise from up. Up and right together are index 3, which is 4500 or
            // 45 degrees. 0xFFFFFFFF means centred and also marks a hat that does not exist.
            static const DWORD kHat[16] = { 0xFFFFFFFF, 0,     9000,  4500,       18000,      0xFFFFFFFF, 13500,
                                            0xFFFFFFFF, 27000, 31500, 0xFFFFFFFF, 0xFFFFFFFF, 22500 };
            state->rgdwPOV[i] = kHat[SDL_JoystickGetHat(joystick_, i) & 15];
        }
        int buttons = SDL_min(SDL_JoystickNumButtons(joystick_), 128);
        for (int i = 0; i < buttons; i++) state->rgbButtons[i] = SDL_JoystickGetButton(joystick_, i) ? 0x80 : 0;
    }

    DeviceKind kind_;
    SDL_Joystick* joystick_;
    void* force_;
    const DiForceOps* ops_;   // the back end that opened force_
    // Borrowed from the caller; null until SetDataFormat, and reading or acquiring is refused
    // until then.
    LPCDIDATAFORMAT format_ = nullptr;
    HWND window_ = nullptr;
    DWORD coop_ = 0;
    bool acquired_ = false;
    // Set when focus or joystick was lost and the client has not yet been told.
    bool lost_ = false;
    DIDEVICEOBJECTDATA* events_ = nullptr;
    // Ring bookkeeping: head_ is the oldest event and count_ the number queued, at most capacity_.
    // A capacity of 0 goes with a null events_.
    DWORD capacity_ = 0, head_ = 0, count_ = 0;
    bool overflow_ = false;
    LONG relX_ = 0, relY_ = 0, relZ_ = 0;
    DWORD autoCenter_ = DIPROPAUTOCENTER_ON;
    LONG rangeMin_[JOY_AXES], rangeMax_[JOY_AXES];
};

// One constant force; the device keeps it alive through a reference.
class Effect final : public ComObject<IDirectInputEffect> {
public:
    // The reference keeps the force handle open for as long as the effect lives, even if the
    // client releases the device first.
    explicit Effect(Device* device) : device_(device) { device_->AddRef(); }
    ~Effect() override
    {
        // Stop comes before Release, because releasing the last reference to the device closes the
        // force handle.
        if (playing_) device_->ops()->stop(device_->force());
        device_->Release();
    }

    HRESULT QueryInterface(REFIID iid, void** out) override { return Answer(iid, out, IID_IDirectInputEffect); }

    // Stores the groups named in flags and leaves the others alone, then passes the result on if
    // the force is playing or is to start. Axes are taken first because the direction is checked
    // against the new axis count.
    HRESULT SetParameters(LPCDIEFFECT effect, DWORD flags) override
    {
        if (!effect || effect->dwSize != sizeof(DIEFFECT)) return DIERR_INVALIDPARAM;
        if (flags & DIEP_AXES) {
            if (effect->cAxes < 1 || effect->cAxes > 2 || !effect->rgdwAxes) return DIERR_INVALIDPARAM;
            axes_ = effect->cAxes;
        }
        if (flags & DIEP_DIRECTION) {
            if (!(effect->dwFlags & DIEFF_CARTESIAN) || !effect->rglDirection || effect->cAxes != axes_)
                return DIERR_INVALIDPARAM;
            dx_ = effect->rglDirection[0];
            dy_ = axes_ > 1 ? effect->rglDirection[1] : 0;
        }
        if (flags & DIEP_GAIN) {
            if (effect->dwGain > DI_FFNOMINALMAX) return DIERR_INVALIDPARAM;
            gain_ = effect->dwGain;
        }
        if (flags & DIEP_TYPESPECIFICPARAMS) {
            if (effect->cbTypeSpecificParams != sizeof(DICONSTANTFORCE) || !effect->lpvTypeSpecificParams)
                return DIERR_INVALIDPARAM;
            magnitude_ = static_cast<const DICONSTANTFORCE*>(effect->lpvTypeSpecificParams)->lMagnitude;
        }
        // Beyond the nominal range the device plays its strongest force and says so.
        HRESULT ok = (magnitude_ > LONG(DI_FFNOMINALMAX) || magnitude_ < -LONG(DI_FFNOMINALMAX)) ? DI_TRUNCATED : DI_OK;
        bool start = flags & DIEP_START;
        // Without acquisition the parameters are still stored. That counts as success with the
        // download skipped, unless the caller also asked for a start. A later Start sends them.
        if (!device_->acquired()) return start ? DIERR_NOTEXCLUSIVEACQUIRED : DI_DOWNLOADSKIPPED;
        // A playing force is updated and run again at once, so the change is felt immediately. A
        // stopped one keeps the new values for Start.
        if (start || playing_) {
            HRESULT hr = Apply(true);
            if (FAILED(hr)) return hr;
            playing_ = true;
        }
        return ok;
    }

    HRESULT GetParameters(LPDIEFFECT effect, DWORD flags) override
    {
        if (!effect || effect->dwSize != sizeof(DIEFFECT)) return DIERR_INVALIDPARAM;
        if (flags & DIEP_GAIN) effect->dwGain = gain_;
        if (flags & DIEP_DIRECTION) {
            // Here cAxes is the room in the caller's direction array, which must hold as many
            // values as the effect has axes.
            if (!effect->rglDirection || effect->cAxes < axes_) return DIERR_INVALIDPARAM;
            // Directions are kept as Cartesian values, so the flags are rewritten to say so,
            // whatever form the caller asked for.
            effect->dwFlags = (effect->dwFlags & ~(DIEFF_POLAR | DIEFF_SPHERICAL)) | DIEFF_CARTESIAN;
            effect->rglDirection[0] = dx_;
            if (axes_ > 1) effect->rglDirection[1] = dy_;
        }
        if (flags & DIEP_TYPESPECIFICPARAMS) {
            if (effect->cbTypeSpecificParams < sizeof(DICONSTANTFORCE) || !effect->lpvTypeSpecificParams)
                return DIERR_INVALIDPARAM;
            static_cast<DICONSTANTFORCE*>(effect->lpvTypeSpecificParams)->lMagnitude = magnitude_;
        }
        return DI_OK;
    }

    // Both arguments are ignored: the effect is run once, and playing_ is set when that worked so
    // that Stop and the destructor know there is something to end.
    HRESULT Start(DWORD, DWORD) override
    {
        if (!device_->acquired()) return DIERR_NOTEXCLUSIVEACQUIRED;
        HRESULT hr = Apply(true);
        if (SUCCEEDED(hr)) playing_ = true;
        return hr;
    }

    HRESULT Stop() override
    {
        if (!device_->acquired()) return DIERR_NOTEXCLUSIVEACQUIRED;
        if (playing_) device_->ops()->stop(device_->force());
        playing_ = false;
        return DI_OK;
    }

    HRESULT Init(LPCDIEFFECT params)
    {
        // An effect may be created without parameters. It then has two axes, full gain and zero
        // magnitude until SetParameters fills it in.
        if (!params) return DI_OK;
        if (params->dwSize != sizeof(DIEFFECT)) return DIERR_INVALIDPARAM;
        // Creation only stores the parameters; nothing plays before Start or DIEP_START.
        if (params->cAxes < 1 || params->cAxes > 2 || !params->rgdwAxes) return DIERR_INVALIDPARAM;
        axes_ = params->cAxes;
        if (params->dwGain > DI_FFNOMINALMAX) return DIERR_INVALIDPARAM;
        gain_ = params->dwGain;
        if (params->rglDirection) {
            dx_ = params->rglDirection[0];
            dy_ = axes_ > 1 ? params->rglDirection[1] : 0;
        }
        if (params->lpvTypeSpecificParams) {
            if (params->cbTypeSpecificParams != sizeof(DICONSTANTFORCE)) return DIERR_INVALIDPARAM;
            magnitude_ = static_cast<const DICONSTANTFORCE*>(params->lpvTypeSpecificParams)->lMagnitude;
        }
        return DI_OK;
    }

private:
    HRESULT Apply(bool start)
    {
        // Gain scales the magnitude in the same nominal units: 8000 at a gain of 5000 out of 10000
        // becomes 4000. The magnitude may lie beyond the nominal range, so the product is formed
        // in 64 bits.
        LONG magnitude = LONG(LONGLONG(magnitude_) * LONG(gain_) / LONG(DI_FFNOMINALMAX));
        return device_->ops()->update(device_->force(), dx_, dy_, magnitude, start ? 1 : 0);
    }

    Device* device_;
    DWORD axes_ = 2;
    LONG dx_ = 0, dy_ = 0;
    DWORD gain_ = DI_FFNOMINALMAX;
    LONG magnitude_ = 0;
    bool playing_ = false;
};

// Defined after Effect because it needs the complete class. Refusing a device without a force
// handle here lets Effect use device_->force() without testing it.
HRESULT Device::CreateEffect(REFGUID effectType, LPCDIEFFECT params, LPDIRECTINPUTEFFECT* out, LPUNKNOWN outer)
{
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (outer) return DIERR_NOAGGREGATION;
    if (!force_) return DIERR_UNSUPPORTED;
    if (!(effectType == GUID_ConstantForce)) return DIERR_DEVICENOTREG;
    Effect* effect = new Effect(this);
    if (HRESULT hr = effect->Init(params); FAILED(hr)) {
        // Drops the half-built effect, and with it the reference it took on the device.
        effect->Release();
        return hr;
    }
    *out = effect;
    return DI_OK;
}

void RecordAll(DeviceKind kind, DWORD offset, DWORD data, DWORD time)
{
    // Devices of the same kind all get the event; each decides in Record whether it is acquired
    // and focused.
    for (Device* d : gState.devices)
        if (d && d->kind() == kind) d->Record(offset, data, time);
}

// SDL buttons 1 left, 2 middle, 3 right, 4 and 5 extra; DirectInput 0 left, 1 right, 2 middle.
int MouseButtonOf(Uint8 sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
    }
}

// Updates the shared state before telling the devices, and does so even when none is acquired, so
// a device acquired later sees the keys that are down at that time.
void OnEvent(const SDL_Event* event)
{
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (event->key.repeat) return;   // DirectInput has no auto-repeat
        int dik = di_DikFromScancode(event->key.keysym.scancode);
        // A scancode without a DirectInput code is ignored; 0 marks that case and is not used as a
        // key.
        if (!dik) return;
        BYTE data = event->type == SDL_KEYDOWN ? 0x80 : 0;
        gState.keys[dik] = data;
        RecordAll(kind_KEYBOARD, DWORD(dik), data, event->key.timestamp);
        return;
    }
    case SDL_MOUSEMOTION:
        // Each axis is an event of its own, and an axis that did not move produces none, so a
        // purely horizontal move takes one buffer slot.
        if (event->motion.xrel) RecordAll(kind_MOUSE, DIMOFS_X, DWORD(event->motion.xrel), event->motion.timestamp);
        if (event->motion.yrel) RecordAll(kind_MOUSE, DIMOFS_Y, DWORD(event->motion.yrel), event->motion.timestamp);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int b = MouseButtonOf(event->button.button);
        if (b < 0) return;
        BYTE data = event->type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
        gState.mouseButtons[b] = data;
        RecordAll(kind_MOUSE, DIMOFS_BUTTON0 + DWORD(b), data, event->button.timestamp);
        return;
    }
    case SDL_MOUSEWHEEL: {
        LONG notches = event->wheel.y;
        // SDL reports natural scrolling with the sign reversed; turning it back gives the
        // direction of the wheel itself.
        if (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        // Windows counts 120 units for a wheel notch, so two notches down are recorded as -240.
        if (notches) RecordAll(kind_MOUSE, DIMOFS_Z, DWORD(notches * 120), event->wheel.timestamp);
        return;
    }
    case SDL_WINDOWEVENT:
        // Keys released while the window is away are never seen: forget what was held.
        if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            std::memset(gState.keys, 0, sizeof gState.keys);
            std::memset(gState.mouseButtons, 0, sizeof gState.mouseButtons);
        }
        return;
    default: return;
    }
}

class DirectInput final : public ComObject<IDirectInputW> {
public:
    DirectInput()
    {
        // The first object installs the hook and the last removes it. The state is cleared first,
        // because changes made while no hook was installed went unseen.
        if (gState.objects++ == 0) {
            std::memset(gState.keys, 0, sizeof gState.keys);
            std::memset(gState.mouseButtons, 0, sizeof gState.mouseButtons);
            w32_AddEventHook(OnEvent);
        }
        // Focus is ours to judge (the window's, which a headless run has): SDL must not drop
        // joystick input because its own windows lack the keyboard focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // A failure here is not fatal: keyboard and mouse still work, and joysticks are left out
        // of enumeration and creation.
        joystickReady_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    }
    ~DirectInput() override
    {
        // SDL counts subsystem starts, so this is paired with this object's own successful start
        // and does not end the use others make of it.
        if (joystickReady_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        if (--gState.objects == 0) w32_RemoveEventHook(OnEvent);
    }

    HRESULT QueryInterface(REFIID iid, void** out) override { return Answer(iid, out, IID_IDirectInputW); }

    HRESULT Initialize(HINSTANCE, DWORD version) override
    {
        // Accepts versions from 0x0300 up to DIRECTINPUT_VERSION. Until one is accepted, creating,
        // enumerating and querying devices answer DIERR_NOTINITIALIZED.
        if (version > DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
        if (version < 0x0300) return DIERR_BETADIRECTINPUTVERSION;
        initialised_ = true;
        return DI_OK;
    }

    HRESULT CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICEW* out, LPUNKNOWN outer) override
    {
        if (!out) return DIERR_INVALIDPARAM;
        *out = nullptr;
        if (outer) return DIERR_NOAGGREGATION;
        if (!initialised_) return DIERR_NOTINITIALIZED;
        if (guid == GUID_SysKeyboard) {
            *out = new Device(kind_KEYBOARD, nullptr, nullptr);
            return DI_OK;
        }
        if (guid == GUID_SysMouse) {
            *out = new Device(kind_MOUSE, nullptr, nullptr);
            return DI_OK;
        }
        int index = joystickReady_ ? JoystickIndexOf(guid) : -1;
        if (index < 0) return DIERR_DEVICENOTREG;
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        // The joystick can vanish between the lookup and the opening. Once opened, it belongs to
        // the new Device, together with the force handle, which may be null.
        if (!joystick) return DIERR_INPUTLOST;
        *out = new Device(kind_JOYSTICK, joystick, gForceOps->open(joystick));
        return DI_OK;
    }

    HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKW callback, LPVOID context, DWORD flags) override
    {
        if (!callback) return DIERR_INVALIDPARAM;
        if (!initialised_) return DIERR_NOTINITIALIZED;
        // The low byte selects the device type, and 0 asks for all of them.
        DWORD type = devType & 0xFF;
        // One structure is reused for all callbacks, so a callback that wants to keep the data
        // must copy it.
        DIDEVICEINSTANCEW info;
        if (type == 0 || type == DIDEVTYPE_KEYBOARD || type == DIDEVTYPE_MOUSE) {
            if (!(flags & DIEDFL_FORCEFEEDBACK)) {
                for (DWORD t : { DIDEVTYPE_MOUSE, DIDEVTYPE_KEYBOARD }) {
                    if (type != 0 && type != t) continue;
                    std::memset(&info, 0, sizeof info);
                    info.dwSize = sizeof info;
                    info.guidInstance = info.guidProduct = t == DIDEVTYPE_KEYBOARD ? GUID_SysKeyboard : GUID_SysMouse;
                    info.dwDevType = t;
                    Utf8ToWide(t == DIDEVTYPE_KEYBOARD ? "Keyboard" : "Mouse", info.tszInstanceName, 260);
                    Utf8ToWide(t == DIDEVTYPE_KEYBOARD ? "Keyboard" : "Mouse", info.tszProductName, 260);
                    // DIENUM_STOP ends the whole enumeration, joysticks included, and still counts
                    // as success.
                    if (callback(&info, context) == DIENUM_STOP) return DI_OK;
                }
            }
        }
        if ((type == 0 || type == DIDEVTYPE_JOYSTICK) && joystickReady_) {
            int n = SDL_min(SDL_NumJoysticks(), MAX_JOYSTICKS);
            for (int i = 0; i < n; i++) {
                if (flags & DIEDFL_FORCEFEEDBACK) {
                    // Whether a joystick has force feedback is known only by opening it. SDL
                    // counts openings, so closing it here does not disturb a Device that has the
                    // same joystick open.
                    SDL_Joystick* joystick = SDL_JoystickOpen(i);
                    void* force = joystick ? gForceOps->open(joystick) : nullptr;
                    if (force) gForceOps->close(force);
                    if (joystick) SDL_JoystickClose(joystick);
                    if (!force) continue;
                }
                FillJoystickInstance(i, &info);
                if (callback(&info, context) == DIENUM_STOP) break;
            }
        }
        return DI_OK;
    }

    HRESULT GetDeviceStatus(REFGUID guid) override
    {
        if (!initialised_) return DIERR_NOTINITIALIZED;
        if (guid == GUID_SysKeyboard || guid == GUID_SysMouse) return DI_OK;
        return joystickReady_ && JoystickIndexOf(guid) >= 0 ? DI_OK : DI_NOEFFECT;
    }

private:
    bool initialised_ = false;
    bool joystickReady_ = false;
};

// The ANSI object checks the version and holds no state. It does not touch gState, so creating one
// neither installs the hook nor starts the joystick subsystem.
class DirectInputA final : public ComObject<IDirectInputA> {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override { return Answer(iid, out); }
    HRESULT Initialize(HINSTANCE, DWORD version) override
    {
        if (version > DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
        return version < 0x0300 ? DIERR_BETADIRECTINPUTVERSION : DI_OK;
    }

private:
};

}   // namespace

HRESULT com_CreateDirectInput(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    DirectInput* object = new DirectInput();
    // QueryInterface takes a reference for the caller, and the Release after it gives up the one
    // from creation. If the interface is not supported, that Release destroys the object. The
    // client still has to call Initialize.
    HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
}

HRESULT DirectInputCreateA(HINSTANCE instance, DWORD version, IDirectInputA** out, IUnknown* outer)
{
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (outer) return DIERR_NOAGGREGATION;
    DirectInputA* object = new DirectInputA();
    // Unlike com_CreateDirectInput, this entry point receives the version and initialises the
    // object itself, so a caller does not get one whose version was refused.
    HRESULT hr = object->Initialize(instance, version);
    if (FAILED(hr)) {
        object->Release();
        return hr;
    }
    *out = object;
    return DI_OK;
}

// Null restores the SDL functions. The table is kept by pointer, also in the devices created while
// it is set, so it must outlive them.
void di_SetForceOps(const DiForceOps* ops) { gForceOps = ops ? ops : &kSdlForceOps; }
