// platform/input.h — keyboard, mouse and one joystick through DirectInput, turned into the game's
// 16-bit input word through mapping lists, with per-bit auto-repeat and joystick force feedback.
#pragma once

#include "compat/dinput.h"
#include "foundation/types.h"
#include "platform/velum.h"

// Input word bits, named after the key-configuration actions.
constexpr u32 in_CAML = 0x0001;
constexpr u32 in_CAMR = 0x0002;
constexpr u32 in_QUESTLOG = 0x0004;
constexpr u32 in_MAP = 0x0008;
constexpr u32 in_SPELL = 0x0010;
constexpr u32 in_TOOL = 0x0020;
constexpr u32 in_JUMP = 0x0040;
constexpr u32 in_ACTION = 0x0080;
constexpr u32 in_INVENTORY = 0x0100;
// Bits 9 and 10 stand for no action; the default key map still sets them.
constexpr u32 in_BIT9 = 0x0200;
constexpr u32 in_BIT10 = 0x0400;
constexpr u32 in_PAUSE = 0x0800;
constexpr u32 in_UP = 0x1000;
constexpr u32 in_RIGHT = 0x2000;
constexpr u32 in_DOWN = 0x4000;
constexpr u32 in_LEFT = 0x8000;
constexpr u32 in_DIRECTIONS = 0xF000;   // up, right, down and left
constexpr u32 in_BUTTONS = 0x0FFF;      // every bit but the directions
constexpr u32 in_MOUSEWALK = 0x5000;    // up and down together: walk towards the pointer (the walk code)

// One mapping: a key code (DIK_ value) or joystick button number and the input bits it holds.
// A list ends with code 255.
struct InputMapEntry {
    u8 code;
    u8 pad;     // not read
    u16 bits;   // in_MOUSEWALK is the walk code
};
static_assert(sizeof(InputMapEntry) == 4);

constexpr u8 INPUT_MAP_END = 255;

// Delays in units of 16 repeat ticks.
struct KeyRepeatEntry {
    u8 firstDelay;   // 0: repeat from the first press at repeatDelay
    u8 repeatDelay;
    u8 repeatsPerGroup;   // 0: no grouping
    u8 groupPause;
};
// Entry i for input bit 1 << i; all zeros reports a held bit every read.
struct KeyRepeatTable {
    KeyRepeatEntry bits[16];
};
static_assert(sizeof(KeyRepeatTable) == 64);

constexpr int DX_MAX_JOYSTICKS = 16;
constexpr int DX_KEY_EVENTS = 32;
constexpr int DX_MOUSE_EVENTS = 128;
constexpr int DX_KEY_TEXT_SIZE = 260;   // at most 259 characters
constexpr u32 DX_NO_INPUT = 0xFFFF;

// The input state of the library (one instance, owned by it).
struct DxInput {
    IDirectInputW* directInput;
    IDirectInputDevice7W* keyboard;
    IDirectInputDevice7W* mouse;
    IDirectInputDevice7W* joystick;
    IDirectInputEffect* force;
    int buffered;   // dxf_BUFFERED
    HWND window;
    u8 keyState[256];   // bit 7 down; 0x81 a tap within one read
    DIDEVICEOBJECTDATA keyEvents[DX_KEY_EVENTS];
    DIDEVICEOBJECTDATA mouseEvents[DX_MOUSE_EVENTS];
    DIDEVICEINSTANCEW joysticks[DX_MAX_JOYSTICKS];
    int joystickCount;
    i32 xMin, xHalf, yMin, yHalf;   // joystick calibration
    i32 mouseX, mouseY;
    i32 mouseLeft, mouseRight, mouseTop, mouseBottom;
    u16 previousMouseButtons;
    u16 previousBits;
    i16 repeatTimer[16];
    u8 repeatStage[16];   // 0 waiting for the first repeat, 1 repeating
    u8 repeatGroup[16];
    KeyRepeatTable* repeatTable;   // null: no repeat handling
    int repeatStep = 16;           // ticks per read
    InputMapEntry* keyMap;         // null: the default map
    InputMapEntry* joystickMap;    // null: the default map
    int lastKey = -1;
    char lastKeyText[DX_KEY_TEXT_SIZE];
    int lastButton = -1;
};

extern DxInput gDxInput;
extern const InputMapEntry gDefaultKeyMap[];
extern const InputMapEntry gDefaultJoystickMap[];

DxResult dx_InitInput(DxInitFlags flags, HINSTANCE instance, HWND window);
void dx_CleanUpInput();
// Low 16 bits the bits to act on, high 16 bits the bits released; 0xFFFF when the keyboard failed.
u32 dx_ReadInput(u16 edgeMask);
InputMapEntry* dx_SetKeyMap(InputMapEntry* list);
InputMapEntry* dx_SetJoystickMap(InputMapEntry* list);
KeyRepeatTable* dx_SetKeyRepeat(KeyRepeatTable* table);
void dx_ResetKeyRepeat(u16 mask);
void dx_SetRepeatStep(int ticks);
u16 dx_ReadMouse(u16 edgeMask, i16* x, i16* y, i16* wheel);   // any pointer may be null
void dx_SetMouseRect(int x, int y, int width, int height);
DxResult dx_OpenJoystick(int index);
DIDEVICEINSTANCEW* dx_GetJoysticks(int* count);
DxResult dx_SetForce(int x, int y);   // x, y in -127..127
// The key code of the last key (-1 none); its text goes into text (size bytes) when both exist.
int dx_GetLastKey(char* text, int size);
int dx_GetLastButton();
DxResult dx_GetKeyName(int code, u16 name[32]);
BOOL dx_AddJoystick(LPCDIDEVICEINSTANCEW instance, LPVOID context);
