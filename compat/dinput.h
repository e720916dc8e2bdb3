// compat/dinput.h — our stand-in for DirectInput 7 (wide-character interfaces): the system keyboard
// and mouse, joysticks and one constant force, over SDL2. The key codes are the real DIK_ values
// (they are stored in the settings file), the results the real HRESULTs.
#pragma once

#include "compat/com.h"

// Repeats SDL's own typedef, which C++ allows, so that users of this header need not include SDL.
typedef struct _SDL_Joystick SDL_Joystick;

// ---- results ----
constexpr HRESULT DI_OK = S_OK;
// This and the next two share one value, so only the call that returned it tells them apart. They
// are success codes: SUCCEEDED accepts them, while a comparison with DI_OK does not.
constexpr HRESULT DI_BUFFEROVERFLOW = S_FALSE;
constexpr HRESULT DI_NOEFFECT = S_FALSE;
constexpr HRESULT DI_PROPNOEFFECT = S_FALSE;
constexpr HRESULT DI_POLLEDDEVICE = 2;
constexpr HRESULT DI_DOWNLOADSKIPPED = 3;
constexpr HRESULT DI_TRUNCATED = 8;
// Values starting 0x8007 wrap a Win32 error in the low 16 bits: 0x8007001E is error 30 and
// 0x800700AA is error 170.
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = HRESULT(0x8007047Eu);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = HRESULT(0x80070481u);
constexpr HRESULT DIERR_BADDRIVERVER = HRESULT(0x80070077u);
constexpr HRESULT DIERR_DEVICENOTREG = REGDB_E_CLASSNOTREG;
constexpr HRESULT DIERR_NOTFOUND = HRESULT(0x80070002u);
// Equal to DIERR_NOTFOUND, so a switch cannot have a case for both.
constexpr HRESULT DIERR_OBJECTNOTFOUND = HRESULT(0x80070002u);
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DIERR_GENERIC = E_FAIL;
constexpr HRESULT DIERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DIERR_NOTINITIALIZED = HRESULT(0x80070015u);
constexpr HRESULT DIERR_ALREADYINITIALIZED = HRESULT(0x800704DFu);
constexpr HRESULT DIERR_NOAGGREGATION = CLASS_E_NOAGGREGATION;
constexpr HRESULT DIERR_OTHERAPPHASPRIO = E_ACCESSDENIED;
// In DirectInput both this and DIERR_NOTACQUIRED call for another Acquire before reading again.
// This one says the device was held and then lost.
constexpr HRESULT DIERR_INPUTLOST = HRESULT(0x8007001Eu);
constexpr HRESULT DIERR_ACQUIRED = HRESULT(0x800700AAu);
constexpr HRESULT DIERR_NOTACQUIRED = HRESULT(0x8007000Cu);
// From here on the values start 0x8004, the range whose meaning depends on the interface that
// returned them, so they are not Win32 errors.
constexpr HRESULT DIERR_DEVICEFULL = HRESULT(0x80040201u);
constexpr HRESULT DIERR_MOREDATA = HRESULT(0x80040202u);
constexpr HRESULT DIERR_NOTDOWNLOADED = HRESULT(0x80040203u);
constexpr HRESULT DIERR_HASEFFECTS = HRESULT(0x80040204u);
constexpr HRESULT DIERR_NOTEXCLUSIVEACQUIRED = HRESULT(0x80040205u);
constexpr HRESULT DIERR_INCOMPLETEEFFECT = HRESULT(0x80040206u);
constexpr HRESULT DIERR_NOTBUFFERED = HRESULT(0x80040207u);
constexpr HRESULT DIERR_EFFECTPLAYING = HRESULT(0x80040208u);
constexpr HRESULT DIERR_UNPLUGGED = HRESULT(0x80040209u);

// ---- ids (our own numbers, except where noted) ----
inline constexpr IID IID_IDirectInputW = { 0x51A1E101, 0x5148, 0x0002, { 'Q', 'H', 'd', 'i', 'n', 'p', 'u', 't' } };
// These interface ids differ only in the last digit of the first field. A new one needs its own
// number there, or QueryInterface could not tell the two apart.
inline constexpr IID IID_IDirectInputDeviceW = {
    0x51A1E102, 0x5148, 0x0002, { 'Q', 'H', 'd', 'i', 'n', 'p', 'u', 't' }
};
inline constexpr IID IID_IDirectInputDevice2W = {
    0x51A1E103, 0x5148, 0x0002, { 'Q', 'H', 'd', 'i', 'n', 'p', 'u', 't' }
};
// Has its own id although IDirectInputDeviceW is an alias of IDirectInputDevice7W, so both ids
// stand for the same C++ type.
inline constexpr IID IID_IDirectInputDevice7W = {
    0x51A1E104, 0x5148, 0x0002, { 'Q', 'H', 'd', 'i', 'n', 'p', 'u', 't' }
};
inline constexpr IID IID_IDirectInputEffect = {
    0x51A1E105, 0x5148, 0x0002, { 'Q', 'H', 'd', 'i', 'n', 'p', 'u', 't' }
};
// From here to GUID_ConstantForce the values are DirectInput's own. Mouse, keyboard and joystick
// differ only in the first field.
inline constexpr GUID GUID_SysMouse = {
    0x6F1D2B60, 0xD5A0, 0x11CF, { 0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 }
};
inline constexpr GUID GUID_SysKeyboard = {
    0x6F1D2B61, 0xD5A0, 0x11CF, { 0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 }
};
inline constexpr GUID GUID_Joystick = {
    0x6F1D2B70, 0xD5A0, 0x11CF, { 0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 }
};
inline constexpr GUID GUID_XAxis = { 0xA36D02E0, 0xC9F3, 0x11CF, { 0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 } };
inline constexpr GUID GUID_YAxis = { 0xA36D02E1, 0xC9F3, 0x11CF, { 0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 } };
inline constexpr GUID GUID_ZAxis = { 0xA36D02E2, 0xC9F3, 0x11CF, { 0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 } };
inline constexpr GUID GUID_Button = { 0xA36D02F0, 0xC9F3, 0x11CF, { 0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 } };
inline constexpr GUID GUID_Key = { 0x55728220, 0xD33C, 0x11CF, { 0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 } };
inline constexpr GUID GUID_ConstantForce = {
    0x13541C20, 0x8E33, 0x11D0, { 0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35 }
};

// Joysticks: instance GUID = this with Data4[4..7] the SDL instance id; product GUID = SDL's GUID.
inline constexpr GUID GUID_JoystickInstanceBase = { 0x51A1E1A0, 0x5148, 0x0003, { 'Q', 'H', 'j', 'o', 'y', 0, 0, 0 } };

// ---- properties: SetProperty/GetProperty compare the address ----
extern const GUID DIPROP_BUFFERSIZE;
// Because the address is the identity, a local copy with equal bytes matches nothing, and each
// property needs exactly one definition in the program. Turning these into per-file constants
// would break the comparison.
extern const GUID DIPROP_AXISMODE;
extern const GUID DIPROP_RANGE;
extern const GUID DIPROP_DEADZONE;
extern const GUID DIPROP_SATURATION;
extern const GUID DIPROP_FFGAIN;
extern const GUID DIPROP_AUTOCENTER;

// The DIPH_ values say how dwObj in the header is read: for the whole device, as an offset such as
// DIJOFS_Y, or as an object id.
constexpr DWORD DIPH_DEVICE = 0;
constexpr DWORD DIPH_BYOFFSET = 1;
constexpr DWORD DIPH_BYID = 2;
constexpr DWORD DIPROPAUTOCENTER_OFF = 0;
constexpr DWORD DIPROPAUTOCENTER_ON = 1;

// Comes first in every property structure, so callers pass the address of diph and the receiver
// casts it back to the full type. dwSize covers the whole structure and dwHeaderSize only this
// part.
struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
// The total is 20 bytes, against 24 for DIPROPRANGE, so dwSize can tell a mismatched structure
// before the cast is trusted.
struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};
struct DIPROPRANGE {
    DIPROPHEADER diph;
    // Signed, so that a range can be centred on zero, for example -1000 to 1000.
    LONG lMin;
    LONG lMax;
};
using LPDIPROPHEADER = DIPROPHEADER*;
using LPCDIPROPHEADER = const DIPROPHEADER*;

// ---- cooperative levels, device types, enumeration ----
constexpr DWORD DISCL_EXCLUSIVE = 0x01;
// DirectInput expects one of the first pair joined with one of the second: 0x02 | 0x04 = 0x06 is
// shared access while the window is in front.
constexpr DWORD DISCL_NONEXCLUSIVE = 0x02;
constexpr DWORD DISCL_FOREGROUND = 0x04;
constexpr DWORD DISCL_BACKGROUND = 0x08;
constexpr DWORD DISCL_NOWINKEY = 0x10;

// Plain numbers and not bits: 3 is a keyboard, not a device that is also a mouse. Compare them
// with == and never with &.
constexpr DWORD DIDEVTYPE_DEVICE = 1;
constexpr DWORD DIDEVTYPE_MOUSE = 2;
constexpr DWORD DIDEVTYPE_KEYBOARD = 3;
constexpr DWORD DIDEVTYPE_JOYSTICK = 4;

// Being zero, this cannot be tested with &; it is simply the absence of the two filters below.
constexpr DWORD DIEDFL_ALLDEVICES = 0x00;
constexpr DWORD DIEDFL_ATTACHEDONLY = 0x01;
constexpr DWORD DIEDFL_FORCEFEEDBACK = 0x100;

// Returned by the enumeration callback, where the zero value ends the enumeration early.
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;

// Events read with this flag stay in the buffer and come again on the next read.
constexpr DWORD DIGDD_PEEK = 0x01;

// The callback receives a pointer to const. Copy guidInstance, not the pointer, to name the device
// later in CreateDevice.
struct DIDEVICEINSTANCEW {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    // Room for 259 characters and the terminator.
    WCHAR tszInstanceName[260];
    WCHAR tszProductName[260];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
};
using LPDIDEVICEINSTANCEW = DIDEVICEINSTANCEW*;
using LPCDIDEVICEINSTANCEW = const DIDEVICEINSTANCEW*;
using LPDIENUMDEVICESCALLBACKW = BOOL (*)(LPCDIDEVICEINSTANCEW instance, LPVOID context);

constexpr DWORD DIDC_ATTACHED = 0x00000001;
constexpr DWORD DIDC_POLLEDDEVICE = 0x00000002;
constexpr DWORD DIDC_EMULATED = 0x00000004;
// The same bit as DIEDFL_FORCEFEEDBACK, but this one reports what a device can do, while the other
// filters an enumeration.
constexpr DWORD DIDC_FORCEFEEDBACK = 0x00000100;

struct DIDEVCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDevType;
    DWORD dwAxes;
    DWORD dwButtons;
    DWORD dwPOVs;
    DWORD dwFFSamplePeriod;
    DWORD dwFFMinTimeResolution;
    DWORD dwFirmwareRevision;
    DWORD dwHardwareRevision;
    DWORD dwFFDriverVersion;
};
using LPDIDEVCAPS = DIDEVCAPS*;

struct DIDEVICEOBJECTINSTANCEW {
    DWORD dwSize;
    GUID guidType;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
    WCHAR tszName[260];
};
using LPDIDEVICEOBJECTINSTANCEW = DIDEVICEOBJECTINSTANCEW*;

// A buffered event: the object's offset (the key code, or a DIMOFS_ offset) and its data.
struct DIDEVICEOBJECTDATA {
    // The offset has meaning only together with the device it came from: 12 is DIMOFS_BUTTON0 for
    // a mouse and DIK_MINUS for a keyboard.
    DWORD dwOfs;
    // By DirectInput's convention the 0x80 bit marks a key or button as down. Axis values are
    // signed, so cast to LONG before using them.
    DWORD dwData;
    DWORD dwTimeStamp;
    DWORD dwSequence;
};
using LPDIDEVICEOBJECTDATA = DIDEVICEOBJECTDATA*;

// ---- data formats: which state record a device delivers ----
struct DIDATAFORMAT {
    // Smaller than DirectInput's own structure: dwKind names one of three fixed records instead of
    // listing objects one by one.
    DWORD dwSize;
    DWORD dwDataSize;   // bytes of the state record
    DWORD dwKind;       // 1 keyboard, 2 mouse, 3 joystick
};
using LPCDIDATAFORMAT = const DIDATAFORMAT*;
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse2;
extern const DIDATAFORMAT c_dfDIJoystick2;

// The field order fixes the DIMOFS_ offsets: three 4-byte axes at 0, 4 and 8, then the buttons
// from 12. Moving a field means changing those constants as well.
struct DIMOUSESTATE2 {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[8];
};

// Position, velocity, acceleration and force each take 32 bytes. Hats and buttons sit between the
// first two, giving 32 + 16 + 128 + 3 * 32 = 272.
struct DIJOYSTATE2 {
    LONG lX, lY, lZ;
    LONG lRx, lRy, lRz;
    LONG rglSlider[2];
    // In DirectInput a hat reads in hundredths of a degree clockwise from north, so 9000 is right;
    // a centred hat has all bits set and not zero.
    DWORD rgdwPOV[4];
    BYTE rgbButtons[128];
    LONG lVX, lVY, lVZ, lVRx, lVRy, lVRz;
    LONG rglVSlider[2];
    LONG lAX, lAY, lAZ, lARx, lARy, lARz;
    LONG rglASlider[2];
    LONG lFX, lFY, lFZ, lFRx, lFRy, lFRz;
    LONG rglFSlider[2];
};
// Fails to compile if LONG is ever 8 bytes, as a plain long is on 64-bit Linux, which would shift
// every offset.
static_assert(sizeof(DIJOYSTATE2) == 272);
static_assert(sizeof(DIMOUSESTATE2) == 20);

constexpr DWORD DIMOFS_X = 0;
constexpr DWORD DIMOFS_Y = 4;
constexpr DWORD DIMOFS_Z = 8;
// One byte per button, so button n is at 12 + n and an event with offset 15 is button 3.
constexpr DWORD DIMOFS_BUTTON0 = 12;   // to DIMOFS_BUTTON7 = 19
constexpr DWORD DIJOFS_X = 0;
constexpr DWORD DIJOFS_Y = 4;
constexpr DWORD DIJOFS_Z = 8;
// Axes, sliders and hats fill the first 48 bytes of DIJOYSTATE2. Button 5 is at 53, and the last
// of the 128 is at 175.
constexpr DWORD DIJOFS_BUTTON0 = 48;

// ---- force feedback ----
constexpr DWORD DI_FFNOMINALMAX = 10000;
// Multiply by these to get effect units: 90 * DI_DEGREES = 9000, and half a second is DI_SECONDS /
// 2 = 500000.
constexpr DWORD DI_DEGREES = 100;
constexpr DWORD DI_SECONDS = 1000000;
// All bits set, because zero is a real offset and would name an object.
constexpr DWORD DIEB_NOTRIGGER = 0xFFFFFFFF;

// An effect's dwFlags takes one of these two, which say how rgdwAxes is read, and one of the three
// below, which say how rglDirection is read.
constexpr DWORD DIEFF_OBJECTIDS = 0x01;
constexpr DWORD DIEFF_OBJECTOFFSETS = 0x02;
// With cartesian values only the proportion between the axes matters, so (1, 1) and (500, 500)
// point the same way; the strength comes from the magnitude.
constexpr DWORD DIEFF_CARTESIAN = 0x10;
constexpr DWORD DIEFF_POLAR = 0x20;
constexpr DWORD DIEFF_SPHERICAL = 0x40;

// Each DIEP_ bit up to 0x100 names a DIEFFECT field to be read or written. Changing direction and
// force of a running effect takes 0x40 | 0x100 = 0x140.
constexpr DWORD DIEP_DURATION = 0x00000001;
constexpr DWORD DIEP_SAMPLEPERIOD = 0x00000002;
constexpr DWORD DIEP_GAIN = 0x00000004;
constexpr DWORD DIEP_TRIGGERBUTTON = 0x00000008;
constexpr DWORD DIEP_TRIGGERREPEATINTERVAL = 0x00000010;
constexpr DWORD DIEP_AXES = 0x00000020;
constexpr DWORD DIEP_DIRECTION = 0x00000040;
constexpr DWORD DIEP_ENVELOPE = 0x00000080;
constexpr DWORD DIEP_TYPESPECIFICPARAMS = 0x00000100;
// This and DIEP_NORESTART name no field; they control playback when parameters are set, which is
// why they sit in the high bits.
constexpr DWORD DIEP_START = 0x20000000;
constexpr DWORD DIEP_NORESTART = 0x40000000;

// Flags for Start, numbered apart from DIEP_: the value 1 means DIEP_DURATION in SetParameters but
// DIES_SOLO here.
constexpr DWORD DIES_SOLO = 0x00000001;
constexpr DWORD DIES_NODOWNLOAD = 0x80000000;

struct DICONSTANTFORCE {
    // Signed: in DirectInput a negative value pushes against the given direction. DI_FFNOMINALMAX
    // is full strength.
    LONG lMagnitude;
};
struct DIENVELOPE {
    DWORD dwSize;
    DWORD dwAttackLevel;
    DWORD dwAttackTime;
    DWORD dwFadeLevel;
    DWORD dwFadeTime;
};
// The structure only points at its axes, directions, envelope and force data, so a plain copy
// shares them and they must outlive every use through it.
struct DIEFFECT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDuration;
    DWORD dwSamplePeriod;
    DWORD dwGain;
    DWORD dwTriggerButton;
    DWORD dwTriggerRepeatInterval;
    // The number of entries in both rgdwAxes and rglDirection; the two arrays run in step.
    DWORD cAxes;
    LPDWORD rgdwAxes;
    LPLONG rglDirection;
    DIENVELOPE* lpEnvelope;
    // The byte size of what lpvTypeSpecificParams points at; for a constant force,
    // sizeof(DICONSTANTFORCE).
    DWORD cbTypeSpecificParams;
    LPVOID lpvTypeSpecificParams;
    DWORD dwStartDelay;
};
using LPDIEFFECT = DIEFFECT*;
using LPCDIEFFECT = const DIEFFECT*;

// ---- interfaces ----
struct IDirectInputEffect : IUnknown {
    virtual HRESULT SetParameters(LPCDIEFFECT effect, DWORD flags) = 0;
    virtual HRESULT GetParameters(LPDIEFFECT effect, DWORD flags) = 0;
    virtual HRESULT Start(DWORD iterations, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
};
using LPDIRECTINPUTEFFECT = IDirectInputEffect*;

// DirectInput's order of calls is data format, cooperative level and buffer size first, then
// Acquire, then reading. The format and buffer size cannot be changed while the device is
// acquired.
struct IDirectInputDevice7W : IUnknown {
    virtual HRESULT GetCapabilities(LPDIDEVCAPS caps) = 0;
    virtual HRESULT GetProperty(REFGUID property, LPDIPROPHEADER header) = 0;
    virtual HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    // The size must be that of the record chosen with SetDataFormat, for instance
    // sizeof(DIMOUSESTATE2) for the mouse format.
    virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
    // count: in the buffer's room, out the events delivered; a null buffer with DIGDD_PEEK counts.
    virtual HRESULT GetDeviceData(DWORD objectSize, LPDIDEVICEOBJECTDATA data, LPDWORD count, DWORD flags) = 0;
    virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT GetObjectInfo(LPDIDEVICEOBJECTINSTANCEW info, DWORD object, DWORD how) = 0;
    virtual HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEW info) = 0;
    // Some devices, joysticks above all, refresh their state only when polled, so DirectInput
    // programs call this before each read.
    virtual HRESULT Poll() = 0;
    virtual HRESULT CreateEffect(REFGUID effectType, LPCDIEFFECT params, LPDIRECTINPUTEFFECT* out, LPUNKNOWN outer) = 0;
};
using LPDIRECTINPUTDEVICE7W = IDirectInputDevice7W*;
using IDirectInputDeviceW = IDirectInputDevice7W;
using LPDIRECTINPUTDEVICEW = IDirectInputDevice7W*;

struct IDirectInputW : IUnknown {
    virtual HRESULT Initialize(HINSTANCE instance, DWORD version) = 0;
    // The device comes back as IDirectInputDeviceW; QueryInterface gives IDirectInputDevice7W.
    virtual HRESULT CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICEW* out, LPUNKNOWN outer) = 0;
    // The context pointer is handed to the callback as it is, which lets a plain function reach
    // the caller's data.
    virtual HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKW callback, LPVOID context, DWORD flags) = 0;
    virtual HRESULT GetDeviceStatus(REFGUID guid) = 0;
};
using LPDIRECTINPUTW = IDirectInputW*;

// Only looked up by the DirectX version check; Initialize is all it offers.
struct IDirectInputA : IUnknown {
    virtual HRESULT Initialize(HINSTANCE instance, DWORD version) = 0;
};

// The high byte is the major version and the low byte the minor one, so this reads 7.0.
constexpr DWORD DIRECTINPUT_VERSION = 0x0700;

// ---- key codes (the real DirectInput values) ----
constexpr BYTE DIK_ESCAPE = 0x01;
// The digit keys follow their order on the keyboard: 1 to 9 are the digit plus one, and 0 comes
// last at 0x0B, not before 1.
constexpr BYTE DIK_1 = 0x02;
constexpr BYTE DIK_2 = 0x03;
constexpr BYTE DIK_3 = 0x04;
constexpr BYTE DIK_4 = 0x05;
constexpr BYTE DIK_5 = 0x06;
constexpr BYTE DIK_6 = 0x07;
constexpr BYTE DIK_7 = 0x08;
constexpr BYTE DIK_8 = 0x09;
constexpr BYTE DIK_9 = 0x0A;
constexpr BYTE DIK_0 = 0x0B;
constexpr BYTE DIK_MINUS = 0x0C;
constexpr BYTE DIK_EQUALS = 0x0D;
constexpr BYTE DIK_BACK = 0x0E;
constexpr BYTE DIK_TAB = 0x0F;
// Letters run along the keyboard rows and not through the alphabet, so DIK_A + 1 is S and not B.
// Use a table to go from letters to codes.
constexpr BYTE DIK_Q = 0x10;
constexpr BYTE DIK_W = 0x11;
constexpr BYTE DIK_E = 0x12;
constexpr BYTE DIK_R = 0x13;
constexpr BYTE DIK_T = 0x14;
constexpr BYTE DIK_Y = 0x15;
constexpr BYTE DIK_U = 0x16;
constexpr BYTE DIK_I = 0x17;
constexpr BYTE DIK_O = 0x18;
constexpr BYTE DIK_P = 0x19;
constexpr BYTE DIK_LBRACKET = 0x1A;
constexpr BYTE DIK_RBRACKET = 0x1B;
constexpr BYTE DIK_RETURN = 0x1C;
constexpr BYTE DIK_LCONTROL = 0x1D;
constexpr BYTE DIK_A = 0x1E;
constexpr BYTE DIK_S = 0x1F;
constexpr BYTE DIK_D = 0x20;
constexpr BYTE DIK_F = 0x21;
constexpr BYTE DIK_G = 0x22;
constexpr BYTE DIK_H = 0x23;
constexpr BYTE DIK_J = 0x24;
constexpr BYTE DIK_K = 0x25;
constexpr BYTE DIK_L = 0x26;
constexpr BYTE DIK_SEMICOLON = 0x27;
constexpr BYTE DIK_APOSTROPHE = 0x28;
constexpr BYTE DIK_GRAVE = 0x29;
constexpr BYTE DIK_LSHIFT = 0x2A;
constexpr BYTE DIK_BACKSLASH = 0x2B;
constexpr BYTE DIK_Z = 0x2C;
constexpr BYTE DIK_X = 0x2D;
constexpr BYTE DIK_C = 0x2E;
constexpr BYTE DIK_V = 0x2F;
constexpr BYTE DIK_B = 0x30;
constexpr BYTE DIK_N = 0x31;
constexpr BYTE DIK_M = 0x32;
constexpr BYTE DIK_COMMA = 0x33;
constexpr BYTE DIK_PERIOD = 0x34;
constexpr BYTE DIK_SLASH = 0x35;
constexpr BYTE DIK_RSHIFT = 0x36;
constexpr BYTE DIK_MULTIPLY = 0x37;
constexpr BYTE DIK_LMENU = 0x38;
constexpr BYTE DIK_SPACE = 0x39;
constexpr BYTE DIK_CAPITAL = 0x3A;
constexpr BYTE DIK_F1 = 0x3B;
constexpr BYTE DIK_F2 = 0x3C;
constexpr BYTE DIK_F3 = 0x3D;
constexpr BYTE DIK_F4 = 0x3E;
constexpr BYTE DIK_F5 = 0x3F;
constexpr BYTE DIK_F6 = 0x40;
constexpr BYTE DIK_F7 = 0x41;
constexpr BYTE DIK_F8 = 0x42;
constexpr BYTE DIK_F9 = 0x43;
constexpr BYTE DIK_F10 = 0x44;
constexpr BYTE DIK_NUMLOCK = 0x45;
constexpr BYTE DIK_SCROLL = 0x46;
// The number pad also runs row by row from the top, with minus and plus in between, so adding a
// digit to DIK_NUMPAD0 does not work.
constexpr BYTE DIK_NUMPAD7 = 0x47;
constexpr BYTE DIK_NUMPAD8 = 0x48;
constexpr BYTE DIK_NUMPAD9 = 0x49;
constexpr BYTE DIK_SUBTRACT = 0x4A;
constexpr BYTE DIK_NUMPAD4 = 0x4B;
constexpr BYTE DIK_NUMPAD5 = 0x4C;
constexpr BYTE DIK_NUMPAD6 = 0x4D;
constexpr BYTE DIK_ADD = 0x4E;
constexpr BYTE DIK_NUMPAD1 = 0x4F;
constexpr BYTE DIK_NUMPAD2 = 0x50;
constexpr BYTE DIK_NUMPAD3 = 0x51;
constexpr BYTE DIK_NUMPAD0 = 0x52;
constexpr BYTE DIK_DECIMAL = 0x53;
constexpr BYTE DIK_OEM_102 = 0x56;
// The function keys are not in one run: DIK_F1 + 10 is 0x45, which is DIK_NUMLOCK.
constexpr BYTE DIK_F11 = 0x57;
constexpr BYTE DIK_F12 = 0x58;
constexpr BYTE DIK_F13 = 0x64;
constexpr BYTE DIK_F14 = 0x65;
constexpr BYTE DIK_F15 = 0x66;
constexpr BYTE DIK_KANA = 0x70;
constexpr BYTE DIK_ABNT_C1 = 0x73;
constexpr BYTE DIK_CONVERT = 0x79;
constexpr BYTE DIK_NOCONVERT = 0x7B;
constexpr BYTE DIK_YEN = 0x7D;
constexpr BYTE DIK_ABNT_C2 = 0x7E;
constexpr BYTE DIK_NUMPADEQUALS = 0x8D;
constexpr BYTE DIK_PREVTRACK = 0x90;
constexpr BYTE DIK_KANJI = 0x94;
constexpr BYTE DIK_STOP = 0x95;
constexpr BYTE DIK_NEXTTRACK = 0x99;
// Many codes above 0x80 are a base key's code plus 0x80: Enter 0x1C gives 0x9C, left Control 0x1D
// gives 0x9D here, and number pad 7 at 0x47 gives Home at 0xC7. A table indexed by code therefore
// needs 256 entries.
constexpr BYTE DIK_NUMPADENTER = 0x9C;
constexpr BYTE DIK_RCONTROL = 0x9D;
constexpr BYTE DIK_MUTE = 0xA0;
constexpr BYTE DIK_CALCULATOR = 0xA1;
constexpr BYTE DIK_PLAYPAUSE = 0xA2;
constexpr BYTE DIK_MEDIASTOP = 0xA4;
constexpr BYTE DIK_VOLUMEDOWN = 0xAE;
constexpr BYTE DIK_VOLUMEUP = 0xB0;
constexpr BYTE DIK_WEBHOME = 0xB2;
constexpr BYTE DIK_NUMPADCOMMA = 0xB3;
constexpr BYTE DIK_DIVIDE = 0xB5;
constexpr BYTE DIK_SYSRQ = 0xB7;
constexpr BYTE DIK_RMENU = 0xB8;
constexpr BYTE DIK_PAUSE = 0xC5;
constexpr BYTE DIK_HOME = 0xC7;
constexpr BYTE DIK_UP = 0xC8;
constexpr BYTE DIK_PRIOR = 0xC9;
constexpr BYTE DIK_LEFT = 0xCB;
constexpr BYTE DIK_RIGHT = 0xCD;
constexpr BYTE DIK_END = 0xCF;
constexpr BYTE DIK_DOWN = 0xD0;
constexpr BYTE DIK_NEXT = 0xD1;
constexpr BYTE DIK_INSERT = 0xD2;
constexpr BYTE DIK_DELETE = 0xD3;
constexpr BYTE DIK_LWIN = 0xDB;
constexpr BYTE DIK_RWIN = 0xDC;
constexpr BYTE DIK_APPS = 0xDD;
constexpr BYTE DIK_POWER = 0xDE;
constexpr BYTE DIK_SLEEP = 0xDF;
constexpr BYTE DIK_WAKE = 0xE3;
constexpr BYTE DIK_WEBSEARCH = 0xE5;
constexpr BYTE DIK_WEBFAVORITES = 0xE6;
constexpr BYTE DIK_WEBREFRESH = 0xE7;
constexpr BYTE DIK_WEBSTOP = 0xE8;
constexpr BYTE DIK_WEBFORWARD = 0xE9;
constexpr BYTE DIK_WEBBACK = 0xEA;
constexpr BYTE DIK_MYCOMPUTER = 0xEB;
constexpr BYTE DIK_MAIL = 0xEC;
constexpr BYTE DIK_MEDIASELECT = 0xED;

// ---- Win32 keyboard mapping, served from the key tables here ----
constexpr UINT MAPVK_VK_TO_VSC = 0;
// The reverse of the type above: the code passed in is then a DIK_ value and the result a virtual
// key.
constexpr UINT MAPVK_VSC_TO_VK = 1;
constexpr UINT MAPVK_VK_TO_CHAR = 2;
// Scan codes are DIK_ values; characters are those of a US layout, letters upper case.
UINT MapVirtualKeyA(UINT code, UINT mapType);

// ---- what the rest of compat and the tests need (prefix di_) ----
int di_DikFromScancode(int sdlScancode);   // 0 for a key without a DirectInput code
// SDL numbers keys by USB usage, so A is 4 there but 0x1E as DIK_A; the two numberings must not be
// mixed. Both directions use 0 for no match.
int di_ScancodeFromDik(int dik);           // SDL_SCANCODE_UNKNOWN (0) when none
// Test for null before printing or copying, since the codes have gaps.
const char* di_GetKeyName(int dik);        // English name; null for an unused code

// The force-feedback back end of a joystick. The default drives SDL haptics; tests install a
// recording one. open returns a handle or null when the joystick has no constant force.
struct DiForceOps {
    // The handle is opaque and belongs to the back end that opened it; the other three functions
    // take it back as their first argument.
    void* (*open)(SDL_Joystick* joystick);
    // direction in the effect's cartesian units, magnitude as given (10000 = full, larger is
    // clipped by the back end); 0 or a failing HRESULT.
    HRESULT (*update)(void* handle, LONG dx, LONG dy, LONG magnitude, int start);
    void (*stop)(void* handle);
    void (*close)(void* handle);
};
// Handles already open came from the earlier back end and mean nothing to a new one, so switch
// only while no effect is open.
void di_SetForceOps(const DiForceOps* ops);   // null restores SDL haptics
