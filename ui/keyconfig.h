// ui/keyconfig.h — the key-configuration screen and the player's bindings.
#pragma once

#include "foundation/types.h"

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

extern InputAction gInputActions[INPUT_ACTION_ROWS + 1];
extern const KeyConfig gDefaultKeyConfig;

void kfg_Init();
void kfg_ApplyBindings();
void kfg_Update();
void kfg_ExportBindings(u8 out[KEY_CONFIG_SIZE]);
void kfg_ImportBindings(const u8 in[KEY_CONFIG_SIZE]);
void kfg_SetBindingName(InputBinding* binding);
void kfg_BuildKeyIcons(Sprite* out[KEY_ICONS]);
void kfg_DrawCheckbox(int x, int y, int bucket, int state);
