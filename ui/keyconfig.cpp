// ui/keyconfig.cpp — the player's bindings and their packed record in the settings file.
#include "ui/keyconfig.h"

#include "shell/app.h"
#include "shell/settings.h"

#define KEY(c)                                                                                                         \
    {                                                                                                                  \
        .name = {}, .device = kdv_KEYBOARD, .code = (c)                                                                \
    }
#define MOUSE(c)                                                                                                       \
    {                                                                                                                  \
        .name = {}, .device = kdv_MOUSE, .code = (c)                                                                   \
    }
#define SPACER                                                                                                         \
    {                                                                                                                  \
        .key = "", .text = nullptr, .bit = 0, .binding = {}                                                            \
    }

InputAction gInputActions[INPUT_ACTION_ROWS + 1] = {
    { .key = "KFG_ACTION", .text = nullptr, .bit = 0x0080, .binding = { KEY(29), MOUSE(8) } },
    { .key = "KFG_JUMP", .text = nullptr, .bit = 0x0040, .binding = { KEY(56), MOUSE(16) } },
    { .key = "KFG_SPELL", .text = nullptr, .bit = 0x0010, .binding = { KEY(46), KEY(210) } },
    { .key = "KFG_TOOL", .text = nullptr, .bit = 0x0020, .binding = { KEY(47), KEY(211) } },
    SPACER,
    { .key = "KFG_CAML", .text = nullptr, .bit = 0x0001, .binding = { KEY(44), KEY(201) } },
    { .key = "KFG_CAMR", .text = nullptr, .bit = 0x0002, .binding = { KEY(45), KEY(209) } },
    SPACER,
    { .key = "KFG_INVENTORY", .text = nullptr, .bit = 0x0100, .binding = { KEY(23), KEY(31) } },
    { .key = "KFG_MAP", .text = nullptr, .bit = 0x0008, .binding = { KEY(50), KEY(15) } },
    { .key = "KFG_QUESTLOG", .text = nullptr, .bit = 0x0004, .binding = { KEY(16), KEY(207) } },
    SPACER,
    { .key = "KFG_LEFT", .text = nullptr, .bit = 0x8000, .binding = { KEY(203), KEY(75) } },
    { .key = "KFG_RIGHT", .text = nullptr, .bit = 0x2000, .binding = { KEY(205), KEY(77) } },
    { .key = "KFG_UP", .text = nullptr, .bit = 0x1000, .binding = { KEY(200), KEY(72) } },
    { .key = "KFG_DOWN", .text = nullptr, .bit = 0x4000, .binding = { KEY(208), KEY(80) } },
    SPACER,
    { .key = "KFG_MOUSEWALK", .text = nullptr, .bit = 0x5000, .binding = { MOUSE(4), KEY(42) } },
    { .key = nullptr, .text = nullptr, .bit = 0, .binding = {} },
};

#undef KEY
#undef MOUSE
#undef SPACER

// The same bindings as the table, with the mouse wheel and force feedback on.
const KeyConfig gDefaultKeyConfig = {
    .bindings = {
        { 1, 29, 2, 8 }, { 1, 56, 2, 16 }, { 1, 46, 1, 210 }, { 1, 47, 1, 211 },
        { 1, 44, 1, 201 }, { 1, 45, 1, 209 },
        { 1, 23, 1, 31 }, { 1, 50, 1, 15 }, { 1, 16, 1, 207 },
        { 1, 203, 1, 75 }, { 1, 205, 1, 77 }, { 1, 200, 1, 72 }, { 1, 208, 1, 80 },
        { 2, 4, 1, 42 },
    },
    .mouseWheel = 1,
    .forceFeedback = 1,
};

void kfg_ExportBindings(u8 out[KEY_CONFIG_SIZE])
{
    int n = 0;
    for (const InputAction* a = gInputActions; a->key && n < KEY_CONFIG_ACTIONS; a++) {
        if (a->bit == 0) continue;
        out[n * 4 + 0] = a->binding[0].device;
        out[n * 4 + 1] = a->binding[0].code;
        out[n * 4 + 2] = a->binding[1].device;
        out[n * 4 + 3] = a->binding[1].code;
        n++;
    }
    out[56] = (gSettingsWord & MOUSE_WHEEL) ? 1 : 0;
    out[57] = (u8)gForceFeedback;
}

// Code 255 ends a mapping list: a record that binds it (no real key or button has it) would cut
// off every binding after it in that list, Escape included, so it counts as unbound.
static void import_Binding(InputBinding* b, u8 device, u8 code)
{
    bool endsList = code == 255 && device >= kdv_KEYBOARD && device <= kdv_JOYSTICK;
    b->device = endsList ? 0 : device;
    b->code = code;
}

void kfg_ImportBindings(const u8 in[KEY_CONFIG_SIZE])
{
    int n = 0;
    for (InputAction* a = gInputActions; a->key && n < KEY_CONFIG_ACTIONS; a++) {
        if (a->bit == 0) continue;
        import_Binding(&a->binding[0], in[n * 4 + 0], in[n * 4 + 1]);
        import_Binding(&a->binding[1], in[n * 4 + 2], in[n * 4 + 3]);
        n++;
    }
    if (in[56] & 1)
        gSettingsWord |= MOUSE_WHEEL;
    else
        gSettingsWord &= ~MOUSE_WHEEL;
    gForceFeedback = (u32)(i32)(i8)in[57];   // taken as a signed byte
}
