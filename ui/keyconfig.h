// ui/keyconfig.h — the key-configuration screen and the player's bindings.
#pragma once

#include "foundation/types.h"

struct Font;
struct Sprite;

constexpr int KEY_CONFIG_SIZE = 58;
constexpr int KEY_CONFIG_ACTIONS = 14;
constexpr int INPUT_ACTION_ROWS = 18;
constexpr int KEY_ICONS = 10;

// Binding devices; any other value is unbound.
constexpr u8 kdv_KEYBOARD = 1;
constexpr u8 kdv_MOUSE = 2;
constexpr u8 kdv_JOYSTICK = 3;

struct InputBinding {
    char16_t name[32];   // display name
    u8 device;
    u8 code;   // key code, mouse button 4/8/16, or joystick button from 0
};

struct InputAction {
    const char* key;   // text key of the name; "" marks a spacer row, null ends the table
    const char16_t* text;
    u16 bit;   // input-word bits; 0 in spacer rows
    InputBinding binding[2];
};

// The packed bindings at the end of the settings file (58 bytes).
struct KeyConfig {
    u8 bindings[KEY_CONFIG_ACTIONS][4];   // device 0, code 0, device 1, code 1 per action with a bit
    u8 mouseWheel;
    u8 forceFeedback;
};

static_assert(sizeof(KeyConfig) == KEY_CONFIG_SIZE);

// A key whose DirectInput name is longer than one character and that may be bound; the name also
// forms its icon sprite "BT_" + name. The table ends with code 255.
struct KeyName {
    u8 code;
    const char* name;
};

constexpr int KEY_NAMES = 37;

// One place of the screen; positions and sizes per mille of the screen width.
struct KfgWidget {
    const char* name;   // null ends the table
    i16 x, y, width, height;
    u32 selectable;              // 0: the key list
    const char* neighbours[4];   // left, right, up, down
};

constexpr int KFG_WIDGETS = 6;

struct KfgState {
    u8 backup[KEY_CONFIG_SIZE];   // for CANCEL
    Font* font;
    int spacing;   // line spacing in pixels
    int row, column;
    int capture;                          // 0 none, 1 or 2 the binding being captured
    int lastKey, lastMouse, lastButton;   // seen when the capture began
    int cellX, cellY;                     // the hovered cell's origin
    KfgWidget* widget;                    // carries over from one opening to the next
    const char16_t* wheelText;
    const char16_t* forceText;
    const char16_t* okText;
    const char16_t* cancelText;
    const char16_t* defaultText;
    Sprite* checkOff;
    Sprite* checkOn;
    u32 colours[8];   // the highlight outline's
    i32 phase;
    u32 lastInput;   // the previous frame's input word
    Sprite* icons[KEY_ICONS];
};

extern InputAction gInputActions[INPUT_ACTION_ROWS + 1];
extern const KeyConfig gDefaultKeyConfig;
extern const KeyName gKeyNames[KEY_NAMES + 1];
extern KfgWidget gKfgWidgets[KFG_WIDGETS + 1];
extern const i8 gKeyIconMap[KEY_ICONS];
extern KfgState gKfg;

void kfg_Init();
void kfg_ApplyBindings();
void kfg_Update();
void kfg_ExportBindings(u8 out[KEY_CONFIG_SIZE]);
void kfg_ImportBindings(const u8 in[KEY_CONFIG_SIZE]);
void kfg_SetBindingName(InputBinding* binding);
void kfg_BuildKeyIcons(Sprite* out[KEY_ICONS]);
void kfg_DrawCheckbox(int x, int y, int bucket, int state);
KfgWidget* kfg_FindWidget(const char* name);
