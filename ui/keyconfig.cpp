// ui/keyconfig.cpp — the player's bindings, their packed record in the settings file, the mapping
// lists the input layer reads them through, the key icons of the text boxes and the screen.
#include "ui/keyconfig.h"

#include <cstdio>
#include <cstring>

#include "foundation/units.h"
#include "platform/input.h"
#include "platform/packet.h"
#include "render/anim.h"
#include "render/prim.h"
#include "render/texture.h"
#include "render/vfx.h"
#include "foundation/maths.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "shell/settings.h"
#include "ui/font.h"
#include "ui/text.h"
#include "ui/textbox.h"

// Keeps two bindings for each action and lets the player change them on a screen of its own.
// gInputActions is the shared table: kfg_ImportBindings and kfg_ExportBindings move it from and to
// a byte record, and kfg_ApplyBindings turns it into one mapping list per device, then refreshes
// names and icons. An import therefore has to be followed by kfg_ApplyBindings to take effect.
// kfg_Update runs the screen once a frame: it draws first, then either waits for a new input for
// the chosen cell or moves between widgets and acts on them. The cursor, capture and remembered
// inputs live in gKfg.
#define KEY(c)                                                                                                         \
    {                                                                                                                  \
        .name = {}, .device = kdv_KEYBOARD, .code = (c)                                                                \
    }
#define MOUSE(c)                                                                                                       \
    {                                                                                                                  \
        .name = {}, .device = kdv_MOUSE, .code = (c)                                                                   \
    }
// The key is an empty string and not null, since a null key ends the table. Spacers are known by
// bit 0 and still take up a line on the screen.
#define SPACER                                                                                                         \
    {                                                                                                                  \
        .key = "", .text = nullptr, .bit = 0, .binding = {}                                                            \
    }

// The order of the rows matters. The packed record holds the rows without spacers in this order,
// gKeyIconMap refers to rows with spacers counted, and the screen lists them from top to bottom.
// KFG_MOUSEWALK carries the bits of up and down together, 0x1000 | 0x4000.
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

// Four bytes for each action, spacers left out, then one byte each for the wheel and force
// feedback. KFG_CAML is row 5 but the fifth action, so it fills bytes 16 to 19, with 1, 44, 1, 201
// by default.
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
    // Device 0 belongs to no mapping list, and its name is shown as "---".
    b->device = endsList ? 0 : device;
    b->code = code;
}

// Reads the layout kfg_ExportBindings writes, so both must skip the same rows. Display names and
// mapping lists stay as they were until kfg_ApplyBindings runs.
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
    // A byte of 255 becomes 0xFFFFFFFF, and an export writes it back as 255.
    gForceFeedback = (u32)(i32)(i8)in[57];   // taken as a signed byte
}

// Serves two purposes: the names complete the "BT_" icon names, and a key with a longer name can
// be bound only if it is listed here. The null name ends the search, not code 255.
const KeyName gKeyNames[KEY_NAMES + 1] = {
    { 29, "CTRL" },          { 157, "CTRL" },        { 56, "ALT" },         { 184, "ALTGR" },   { 42, "SHIFT_LEFT" },
    { 54, "SHIFT_RIGHT" },   { 58, "SHIFT_LOCK" },   { 15, "TABULATOR" },   { 28, "RETURN" },   { 156, "ENTER" },
    { 14, "BACKSPACE" },     { 57, "SPACE" },        { 210, "INS" },        { 211, "DEL" },     { 207, "END" },
    { 199, "HOME" },         { 201, "PAGE_UP" },     { 209, "PAGE_DOWN" },  { 82, "NUMERIC0" }, { 79, "NUMERIC1" },
    { 80, "NUMERIC2" },      { 81, "NUMERIC3" },     { 75, "NUMERIC4" },    { 76, "NUMERIC5" }, { 77, "NUMERIC6" },
    { 71, "NUMERIC7" },      { 72, "NUMERIC8" },     { 73, "NUMERIC9" },    { 69, "NUMERIC" },  { 55, "MULTIPLY" },
    { 74, "SUBTRACT" },      { 78, "ADDITION" },     { 83, "NUMERIC_DOT" }, { 181, "DIVIDE" },  { 219, "WINDOW_LEFT" },
    { 220, "WINDOW_RIGHT" }, { 221, "WINDOW_TASK" }, { 255, nullptr },
};

// Positions and sizes are parts per thousand of the screen width, vertical ones too. The
// neighbours stand in the order left, right, up, down, which NotCapturing relies on.
#define WIDGET(n, px, py, w, h, sel, l, r, u, d)                                                                       \
    {                                                                                                                  \
        .name = (n), .x = (px), .y = (py), .width = (w), .height = (h), .selectable = (sel), .neighbours = {           \
            (l),                                                                                                       \
            (r),                                                                                                       \
            (u),                                                                                                       \
            (d)                                                                                                        \
        }                                                                                                              \
    }

// KEYS must stay first, because kfg_Update starts on entry 0. It is not selectable, so its
// neighbours are not followed by NotCapturing; OnKeyList handles the way out of the list itself.
KfgWidget gKfgWidgets[KFG_WIDGETS + 1] = {
    WIDGET("KEYS", 295, 35, 660, 565, 0, "KEYS", "KEYS", "KEYS", "WHEEL"),
    WIDGET("WHEEL", 55, 640, 480, 35, 1, "WHEEL", "DEFAULT", "KEYS", "FORCE"),
    WIDGET("FORCE", 55, 678, 480, 35, 1, "FORCE", "DEFAULT", "WHEEL", "FORCE"),
    WIDGET("DEFAULT", 565, 640, 170, 35, 1, "WHEEL", "OK", "KEYS", "DEFAULT"),
    WIDGET("OK", 765, 640, 170, 35, 1, "DEFAULT", "OK", "KEYS", "CANCEL"),
    WIDGET("CANCEL", 765, 678, 170, 35, 1, "DEFAULT", "CANCEL", "OK", "CANCEL"),
    WIDGET(nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
};

#undef WIDGET

// For each icon, the row of gInputActions whose first binding it shows, spacers counted: 5 is
// KFG_CAML. -1 has no action and gets the "CHECKBOARD" sprite. Inserting a table row shifts these
// numbers.
const i8 gKeyIconMap[KEY_ICONS] = { 0, 2, 3, 1, 5, 6, 10, 9, -1, 8 };

KfgState gKfg;   // the current widget starts on the key list (kfg_Update)

namespace {

constexpr int NAME_UNITS = 31;                              // a display name holds 32 units with its terminating zero
constexpr int KEY_LIST_SIZE = KEY_CONFIG_ACTIONS * 2 + 3;   // both bindings of every action, two fixed keys, the end
constexpr u8 KEY_ESCAPE = 1;
constexpr u8 KEY_RETURN = 28;
constexpr int BUCKET_TEXT = 20;
constexpr int BUCKET_OUTLINE = 19;
constexpr int BUCKET_CAPTURE = 22;

// Each list has room for the bindings of every action, since the player may put them all on one
// device.
InputMapEntry sKeyList[KEY_LIST_SIZE];
InputMapEntry sMouseList[KEY_LIST_SIZE];
InputMapEntry sJoystickList[KEY_LIST_SIZE];

// Used for heights as well as widths, so the layout keeps its shape with the width: at 640 pixels
// Px(640) is 409.
int Px(int perMille) { return perMille * gScreenWidth / 1000; }

// Null when the code has no special name, as for letter keys.
const KeyName* FindKeyName(int code)
{
    for (const KeyName* k = gKeyNames; k->name; k++)
        if (k->code == code) return k;
    return nullptr;
}

// Copies at most the display name's room, always terminated.
void SetName(InputBinding* b, const char16_t* text)
{
    int n = 0;
    // A null text gives an empty name, so a missing text entry is harmless here.
    for (; text && text[n] && n < NAME_UNITS; n++) b->name[n] = text[n];
    b->name[n] = 0;
}

// Returns the new length, so calls can be chained. It stops at 31 units and terminates after each
// call, which needs a buffer of 32.
int Append(char16_t* out, int n, const char16_t* text)
{
    for (; text && *text && n < NAME_UNITS; text++) out[n++] = *text;
    out[n] = 0;
    return n;
}

int AppendAscii(char16_t* out, int n, const char* text)
{
    // Goes through u8 first, so that a character above 127 does not turn into a large value by
    // sign extension.
    for (; text && *text && n < NAME_UNITS; text++) out[n++] = char16_t(u8(*text));
    out[n] = 0;
    return n;
}

// "%s%d (%s)": the button text, its number from 1 and the first joystick's product name.
void JoystickName(InputBinding* b)
{
    char16_t name[NAME_UNITS + 1] = {};
    char number[12];
    // Button codes count from 0 and the shown number from 1: code 0 is shown as 1.
    std::snprintf(number, sizeof number, "%d", b->code + 1);
    int n = Append(name, 0, dlg_FindText("KFG_JOY_BUTTON"));
    n = AppendAscii(name, n, number);
    int count = 0;
    DIDEVICEINSTANCEW* sticks = dx_GetJoysticks(&count);
    // Without a joystick the name ends after the number, with no empty brackets.
    if (count > 0 && sticks) {
        n = AppendAscii(name, n, " (");
        n = Append(name, n, sticks[0].tszProductName);
        AppendAscii(name, n, ")");
    }
    SetName(b, name);
}

void LowerCase(InputBinding* b)
{
    // Runs over the whole array, past the terminator too; only A to Z change, so zeros stay zeros.
    for (char16_t& c : b->name)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
}

// The end row also has bit 0, so loops must test the key before they ask this.
bool Spacer(const InputAction& a) { return a.bit == 0; }

// Returns the same codes the mouse bindings use, 4 right, 8 left and 16 middle, or -1. With
// several held, the lowest code wins.
int HeldMouseButton()
{
    static const u32 kButtons[3] = { 4, 8, 16 };
    for (u32 b : kButtons)
        if (gSettingsWord & b) return int(b);
    return -1;
}

// The key list's cell of the cursor, in pixels.
void CursorCell(int rect[4])
{
    // Column 0 starts at 295 and column 1 at 625 per thousand, the left edges of the two panels.
    // The row is counted with spacers, as in DrawRows.
    rect[0] = Px(295 + 330 * gKfg.column);
    rect[1] = Px(35) + gKfg.row * gKfg.spacing;
    rect[2] = Px(330);
    rect[3] = gKfg.spacing * 105 / 100;
}

void PushRect(int x, int y, int w, int h, int r, int g, int b, int bucket)
{
    // Takes the memory at gPrimWrite and moves the write position only after the push; without
    // room nothing is drawn and the position stays.
    Prim* p = ren_PrimAt(gPrimWrite, sizeof(PrimRect));
    if (!p) return;
    auto* q = reinterpret_cast<PrimRect*>(p);
    *q = PrimRect{};
    q->p.code = prm_RECT;
    q->p.flags = prf_NODEPTHTEST;   // the screen covers whatever the last play frame left
    q->p.r = u8(r), q->p.g = u8(g), q->p.b = u8(b);
    q->xy = { i16(x), i16(y) };
    q->width = i16(w), q->height = i16(h);
    ren_PushPrim(p, bucket);
    gPrimWrite += sizeof(PrimRect);
}

// A column panel shaded from corner to corner (top left, top right, bottom left, bottom right).
void PushPanel(int x, int y, int w, int h, const u8 (&c)[4][3], int bucket)
{
    Prim* p = ren_PrimAt(gPrimWrite, sizeof(PrimGouraudQuad));
    if (!p) return;
    auto* q = reinterpret_cast<PrimGouraudQuad*>(p);
    *q = PrimGouraudQuad{};
    q->p.code = prm_GOURAUD_QUAD;
    // The first corner's colour lies in the primitive's head and the other three in fields of
    // their own.
    q->p.r = c[0][0], q->p.g = c[0][1], q->p.b = c[0][2];
    q->xy0 = { i16(x), i16(y) };
    q->rgb1 = { c[1][0], c[1][1], c[1][2], 0 };
    q->xy1 = { i16(x + w), i16(y) };
    q->rgb2 = { c[2][0], c[2][1], c[2][2], 0 };
    q->xy2 = { i16(x), i16(y + h) };
    q->rgb3 = { c[3][0], c[3][1], c[3][2], 0 };
    q->xy3 = { i16(x + w), i16(y + h) };
    ren_PushPrim(p, bucket);
    gPrimWrite += sizeof(PrimGouraudQuad);
}

void DrawBackground()
{
    // The plain ground goes into the last bucket, the panels into 512 and the texts into 20: a
    // lower bucket lies further in front.
    PushRect(0, 0, 640, 480, 64, 64, 64, DEPTH_BUCKET_COUNT - 1);
    ren_PushDrawMode(DEPTH_BUCKET_COUNT - 1, ren_PageWord(0, 0));
    static const u8 kLeft[4][3] = { { 112, 112, 112 }, { 112, 112, 56 }, { 64, 64, 32 }, { 56, 56, 56 } };
    static const u8 kRight[4][3] = { { 112, 112, 112 }, { 56, 112, 112 }, { 32, 64, 64 }, { 56, 56, 56 } };
    PushPanel(Px(295), Px(35), Px(330), Px(605) - Px(35), kLeft, 512);
    PushPanel(Px(625), Px(35), Px(330), Px(605) - Px(35), kRight, 512);
    ren_PushDrawMode(512, ren_PageWord(0, 0));
    dlg_DrawFrame(&gDlg.frames[0], Px(20), 0, 18, 14, 30);
}

// Draws the list and, while the mouse steers, also moves the cursor to the cell under the pointer.
// It therefore has to run before NotCapturing, which uses row, column and cell.
void DrawRows()
{
    KfgState& k = gKfg;
    // During a capture the pointer must not move the cursor, since Bind writes to the row the
    // cursor is on.
    bool pointer = (gSettingsWord & MOUSE_STEERING) && !k.capture;
    int y = Px(30);
    // The height advances in the loop head, so a skipped spacer still leaves its gap.
    for (int r = 0; gInputActions[r].key; r++, y += k.spacing) {
        InputAction& a = gInputActions[r];
        if (Spacer(a)) continue;
        dlg_DrawText(k.font, a.text, Px(50), y, BUCKET_TEXT, 128, 128, 128, 2, 0);
        dlg_DrawText(k.font, a.binding[0].name, Px(300), y, BUCKET_TEXT, 128, 128, 64, 2, 0);
        dlg_DrawText(k.font, a.binding[1].name, Px(630), y, BUCKET_TEXT, 64, 128, 128, 2, 0);
        if (!pointer) continue;
        int mx = gMousePos[0], my = gMousePos[1];
        // The test is 5 % higher than the spacing, so neighbouring rows can overlap slightly; the
        // lower row wins because it is tested later.
        if (my >= y + 5 && my <= y + 5 + k.spacing * 105 / 100 && mx >= Px(300) && mx <= Px(960)) {
            // At 640 pixels, x = 320 gives (500 - 300) / 330 = 0 and x = 500 gives 1. The right
            // edge gives 660 / 330 = 2, so the result is cut to 1.
            int column = (mx * 1000 / gScreenWidth - 300) / 330;
            k.row = r;
            k.column = column > 1 ? 1 : column;
            // The x is kept per thousand and the y in pixels; OnKeyList compares them in those
            // units.
            k.cellX = 300 + 330 * k.column;
            k.cellY = y;
        }
    }
}

void DrawOptions()
{
    KfgState& k = gKfg;
    kfg_DrawCheckbox(Px(60), 408, BUCKET_TEXT, (gSettingsWord & MOUSE_WHEEL) ? 1 : 0);
    dlg_DrawText(k.font, k.wheelText, Px(100), 408, BUCKET_TEXT, 128, 128, 128, 2, 0);
    // Centred on its widget: DEFAULT starts at 565 and is 170 wide, which puts the middle at 650.
    // OK and CANCEL reach 850 in the same way.
    dlg_DrawText(k.font, k.defaultText, Px(650), 408, BUCKET_TEXT, 128, 128, 128, 2, txf_CENTRE);
    dlg_DrawText(k.font, k.okText, Px(850), 408, BUCKET_TEXT, 128, 128, 128, 2, txf_CENTRE);
    kfg_DrawCheckbox(Px(60), 432, BUCKET_TEXT, int(gForceFeedback & 1));
    dlg_DrawText(k.font, k.forceText, Px(100), 432, BUCKET_TEXT, 128, 128, 128, 2, 0);
    dlg_DrawText(k.font, k.cancelText, Px(850), 432, BUCKET_TEXT, 128, 128, 128, 2, txf_CENTRE);
}

// Makes the eight running colours of the cursor box. Each lags the one before by 320 units, and
// the three channels are shifted against each other by 64 and 192, so the hue changes as it runs.
void UpdateColours()
{
    KfgState& k = gKfg;
    k.phase += gFrameStep / 64;
    auto channel = [](i32 a) {
        int v = ang_Sin(a) / 17;
        // The lower half of the sine wave would be negative; the floor of 32 keeps the outline
        // visible.
        return u32(v < 32 ? 32 : v);
    };
    for (int i = 0; i < 8; i++) {
        i32 t = k.phase - 320 * i;
        k.colours[i] = channel(t) | channel(t + 64) << 8 | channel(t + 192) << 16;
    }
}

void Leave()
{
    gGameMode = (gGameMode & ~mode_KEYCONFIG) | mode_PLAY;
    // Clears only this bit, so another pause reason in the word stays, such as bit 1 that the HUD
    // shows.
    gPauseWord &= ~2u;
}

bool Inside(const KfgWidget& w, int x, int y)
{
    // The right and bottom edges are left out, so widgets that touch do not both claim a pixel.
    return x >= Px(w.x) && x < Px(w.x + w.width) && y >= Px(w.y) && y < Px(w.y + w.height);
}

// The wheel and force feedback switches act at once. DEFAULT stays on the screen; OK and CANCEL
// leave it after the bindings have been applied.
void OnWidget(KfgWidget* w)
{
    if (std::strcmp(w->name, "WHEEL") == 0) {
        gSettingsWord ^= MOUSE_WHEEL;
    } else if (std::strcmp(w->name, "FORCE") == 0) {
        gForceFeedback = gForceFeedback ? 0 : 1;
    } else if (std::strcmp(w->name, "DEFAULT") == 0) {
        // The struct is read as raw bytes, so its layout has to match the record: four bytes per
        // action and then the two switches.
        kfg_ImportBindings(reinterpret_cast<const u8*>(&gDefaultKeyConfig));
        kfg_ApplyBindings();
    } else if (std::strcmp(w->name, "CANCEL") == 0) {
        u8 backup[KEY_CONFIG_SIZE];
        std::memcpy(backup, gKfg.backup, sizeof backup);
        // The record is the one the last kfg_Init exported. It holds the two switches as well, so
        // they are set back with the bindings.
        kfg_ImportBindings(backup);
        kfg_ApplyBindings();
        Leave();
    } else if (std::strcmp(w->name, "OK") == 0) {
        kfg_ApplyBindings();
        Leave();
    }
}

void StartCapture()
{
    KfgState& k = gKfg;
    // Column plus 1, so that 0 can mean that no capture is running; Bind subtracts the 1 again.
    k.capture = k.column + 1;
    // Remembers what is held now, so the press that opened the capture is not itself taken as the
    // new binding.
    k.lastKey = dx_GetLastKey(nullptr, 0);
    k.lastMouse = HeldMouseButton();
    k.lastButton = dx_GetLastButton();
    SetName(&gInputActions[k.row].binding[k.column], u"???");
}

// Left and right go on to the action test below, while up and down return at once, so moving to
// another row cannot start a capture in the same frame.
void OnKeyList()
{
    KfgState& k = gKfg;
    int rect[4];
    CursorCell(rect);
    fx_DrawBoxLines(k.colours, i16(rect[0]), i16(rect[1]), rect[2], rect[3], BUCKET_OUTLINE);
    if (gInputWord & in_LEFT) {
        k.column = 0;
    } else if (gInputWord & in_RIGHT) {
        k.column = 1;
    } else if (gInputWord & in_DOWN) {
        // Skips spacers: from row 3 the cursor goes to 5. Past the last row it leaves the list,
        // for DEFAULT from the right column and WHEEL from the left.
        int r = k.row + 1;
        while (gInputActions[r].key && Spacer(gInputActions[r])) r++;
        if (gInputActions[r].key)
            k.row = r;
        else
            k.widget = kfg_FindWidget(k.column ? "DEFAULT" : "WHEEL");
        return;
    } else if (gInputWord & in_UP) {
        // At the top no row is found and the cursor stays where it is.
        int r = k.row - 1;
        while (r >= 0 && Spacer(gInputActions[r])) r--;
        if (r >= 0) k.row = r;
        return;
    }
    if (gSettingsWord & MOUSE_STEERING) {
        int mx = gMousePos[0] * 1000 / gScreenWidth, my = gMousePos[1];
        bool inCell =
            mx >= k.cellX && mx < k.cellX + 330 && my >= k.cellY + 5 && my <= k.cellY + 5 + k.spacing * 105 / 100;
        // With the mouse, an action counts only inside the cell the pointer chose, so a click
        // elsewhere in the list starts no capture.
        if (!inCell) gInputWord &= ~in_ACTION;
    }
    if ((gInputWord & in_ACTION) && !Spacer(gInputActions[k.row])) StartCapture();
}

void NotCapturing()
{
    KfgState& k = gKfg;
    const u32 in = gInputWord & 0xFFFF;
    // A fresh press turns mouse steering off. The six lowest bits do not count, and the press is
    // fresh only if no higher bit was held in the previous frame.
    if ((gSettingsWord & MOUSE_STEERING) && (in & ~0x3Fu) && !(k.lastInput & ~0x3Fu)) gSettingsWord &= ~MOUSE_STEERING;
    // Actions below are taken only if the widget is still the one the frame began with, so
    // arriving on a widget does not trigger it in the same frame.
    KfgWidget* start = k.widget;
    if (start->selectable) {
        if (!(gSettingsWord & MOUSE_STEERING)) {
            static const u32 kDirections[4] = { in_LEFT, in_RIGHT, in_UP, in_DOWN };
            for (int d = 0; d < 4; d++)
                if (in & kDirections[d]) {
                    // A widget that names itself as its neighbour stays put; an unknown name would
                    // leave the cursor unchanged too.
                    if (KfgWidget* w = kfg_FindWidget(start->neighbours[d])) k.widget = w;
                    break;
                }
        }
    }
    if (gSettingsWord & MOUSE_STEERING) {
        // The first widget under the pointer in table order is taken. Outside all of them the
        // action bit is removed, so a click on the background does nothing.
        KfgWidget* hit = nullptr;
        for (KfgWidget* w = gKfgWidgets; w->name; w++)
            if (Inside(*w, gMousePos[0], gMousePos[1])) {
                hit = w;
                break;
            }
        if (hit)
            k.widget = hit;
        else
            gInputWord &= ~in_ACTION;
    }
    if (k.widget->selectable) {
        const KfgWidget& w = *k.widget;
        fx_DrawBoxLines(k.colours, i16(Px(w.x)), i16(Px(w.y)), Px(w.width), Px(w.height), BUCKET_OUTLINE);
        if (k.widget == start && (gInputWord & in_ACTION)) OnWidget(k.widget);
    } else if (k.widget == start) {
        OnKeyList();
    }
    if (gInputWord & in_INVENTORY) Leave();
}

// A key press the screen may bind: not F1 to F12 or Return, drawable by the dialog font when it is
// one character, in the key-name table when it is longer. -1 otherwise.
int BindableKey(int key, const char* name)
{
    if (key < 0) return -1;
    if ((key >= 59 && key <= 68) || key == 87 || key == 88 || key == KEY_RETURN) return -1;
    size_t n = std::strlen(name);
    if (n == 1) {
        const Font* f = gKfg.font;
        // A character map entry of 0 counts as a character the font cannot draw, and such a key
        // would have no readable name on the screen.
        if (f && fnt_CharMap(f)[u8(name[0])] == 0) return -1;
    } else if (!FindKeyName(key)) {
        return -1;
    }
    return key;
}

// The remembered input is still held or nothing came: no new input (nothing resets the memory so
// that the next press counts).
bool NewInput(int now, int* remembered)
{
    // Letting go clears the memory. If Ctrl was held at the start, it is ignored until released,
    // and pressing it again binds it.
    if (now == -1) {
        *remembered = -1;
        return false;
    }
    return now != *remembered;
}

// Gives the chosen cell the new input. A binding that already had this input receives the cell's
// old one, so the two swap and neither action loses its place.
void Bind(u8 device, u8 code)
{
    KfgState& k = gKfg;
    InputBinding& captured = gInputActions[k.row].binding[k.capture - 1];
    for (InputAction* a = gInputActions; a->key; a++) {
        if (Spacer(*a)) continue;
        for (InputBinding& b : a->binding)
            if (&b != &captured && b.device == device && b.code == code) {
                // The cell must still hold its old input here, which is why it is overwritten only
                // after the loop. Binding KFG_JUMP to key 29 hands its key 56 to KFG_ACTION.
                b.device = captured.device;
                b.code = captured.code;
                kfg_SetBindingName(&b);
            }
    }
    captured.device = device;
    captured.code = code;
    kfg_SetBindingName(&captured);
    k.capture = 0;
}

// Asks the keyboard first, then the mouse, then the joystick, and binds the first new input.
// Without one the capture goes on in the next frame.
void Capturing()
{
    KfgState& k = gKfg;
    int rect[4];
    CursorCell(rect);
    fx_DrawBoxShaded(k.colours, i16(rect[0]), i16(rect[1]), rect[2], rect[3], BUCKET_CAPTURE);

    char name[DX_KEY_TEXT_SIZE] = {};
    int key = dx_GetLastKey(name, sizeof name);
    if (key == KEY_ESCAPE) {
        InputAction& a = gInputActions[k.row];
        kfg_SetBindingName(&a.binding[0]);
        kfg_SetBindingName(&a.binding[1]);
        k.capture = 0;
        return;
    }
    // Has to come before NewInput: a key that may not be bound becomes -1 and so counts as no key
    // at all.
    key = BindableKey(key, name);
    if (NewInput(key, &k.lastKey)) return Bind(kdv_KEYBOARD, u8(key));
    int mouse = HeldMouseButton();
    if (NewInput(mouse, &k.lastMouse)) return Bind(kdv_MOUSE, u8(mouse));
    int button = dx_GetLastButton();
    if (NewInput(button, &k.lastButton)) return Bind(kdv_JOYSTICK, u8(button));
}

// The sprite's texture index: the key icons and check boxes lie on the key-configuration page.
int SpritePage(const Sprite* s)
{
    // Whether a sprite belongs to the key-configuration page is decided by its address lying in
    // one of the gKfgSprites arrays; only then is the page number shifted past the level's pages.
    int page = s->pageColumn + s->pageRow8;
    for (const SpriteGroup& g : gKfgSprites)
        if (g.sprites && s >= g.sprites && s < g.sprites + g.count) return page + int(gLevelPageCount) + 12;
    return page;
}

}   // namespace

// Null for a null or unknown name; NotCapturing tests for that before it moves.
KfgWidget* kfg_FindWidget(const char* name)
{
    if (!name) return nullptr;
    for (KfgWidget* w = gKfgWidgets; w->name; w++)
        if (std::strcmp(w->name, name) == 0) return w;
    return nullptr;
}

// Rebuilds the display name from device and code, so it has to follow any change of either.
void kfg_SetBindingName(InputBinding* b)
{
    if (!b) return;
    switch (b->device) {
    case kdv_KEYBOARD: {
        u16 name[32] = {};
        // A result other than 0 means that there is no name; the text is then emptied so nothing
        // half written is shown.
        if (dx_GetKeyName(b->code, name) != 0) name[0] = 0;
        name[NAME_UNITS] = 0;
        SetName(b, reinterpret_cast<const char16_t*>(name));
        break;
    }
    case kdv_MOUSE: {
        const char* key = b->code == 4    ? "KFG_RMOUSE"
                          : b->code == 8  ? "KFG_LMOUSE"
                          : b->code == 16 ? "KFG_MMOUSE"
                                          : nullptr;
        // A mouse code other than 4, 8 or 16 has no text and leaves the previous name standing.
        if (key) SetName(b, dlg_FindText(key));
        break;
    }
    case kdv_JOYSTICK: JoystickName(b); break;
    default: SetName(b, u"---"); break;
    }
    b->name[NAME_UNITS] = 0;
    LowerCase(b);
}

void kfg_Init()
{
    KfgState& k = gKfg;
    // Records the bindings in force now, which is the state CANCEL imports. kfg_ApplyBindings
    // calls this function too, so each apply renews the record.
    kfg_ExportBindings(k.backup);
    for (InputAction* a = gInputActions; a->key; a++) {
        if (Spacer(*a)) continue;
        a->text = dlg_FindText(a->key);
        kfg_SetBindingName(&a->binding[0]);
        kfg_SetBindingName(&a->binding[1]);
    }
    k.font = dlg_FindFont("DIALOGFONT");
    // Without the font the rows keep the sample font's spacing.
    k.spacing = 95 * (k.font ? k.font->lineHeight : 16) / 100;
    k.row = k.column = 0;
    k.capture = 0;
    k.wheelText = dlg_FindText("KFG_MWHEEL");
    k.forceText = dlg_FindText("KFG_FORCE_FEEDBACK");
    k.okText = dlg_FindText("KFG_OK");
    k.cancelText = dlg_FindText("KFG_CANCEL");
    k.defaultText = dlg_FindText("KFG_DEFAULT");
    k.checkOff = anm_FindSprite("CHECKBOX1");
    k.checkOn = anm_FindSprite("CHECKBOX2");
}

// Sorts the bindings into one list per device, adds the fixed keys, ends the lists, hands them to
// the input layer and then refreshes names and key icons. Bindings without a device go into no
// list.
void kfg_ApplyBindings()
{
    int keys = 0, mice = 0, sticks = 0;
    for (const InputAction* a = gInputActions; a->key; a++) {
        if (Spacer(*a)) continue;
        for (const InputBinding& b : a->binding) {
            InputMapEntry e = { b.code, 0, a->bit };
            if (b.device == kdv_KEYBOARD)
                sKeyList[keys++] = e;
            else if (b.device == kdv_MOUSE)
                sMouseList[mice++] = e;
            else if (b.device == kdv_JOYSTICK)
                sJoystickList[sticks++] = e;
        }
    }
    // Escape and Return are added on top of the player's bindings, so pausing and confirming work
    // whatever the table says.
    sKeyList[keys++] = { KEY_ESCAPE, 0, u16(in_PAUSE) };
    sKeyList[keys++] = { KEY_RETURN, 0, u16(in_ACTION | in_JUMP) };
    // The end mark needs a slot of its own. In the fullest case the key list holds two entries per
    // action, the two fixed keys and this one, which is exactly its size.
    sKeyList[keys] = sMouseList[mice] = sJoystickList[sticks] = { INPUT_MAP_END, 0, 0 };
    dx_SetKeyMap(sKeyList);
    dx_SetJoystickMap(sJoystickList);
    app_SetMouseButtonMap(sMouseList);
    kfg_Init();
    kfg_BuildKeyIcons(gKfg.icons);
    // The text boxes keep their own copy of the icons, so it must be renewed after each change of
    // bindings.
    std::memcpy(gDlg.keyIcons, gKfg.icons, sizeof gDlg.keyIcons);
}

// Builds a sprite name from the first binding of each mapped action; the second binding is not
// shown in text boxes.
void kfg_BuildKeyIcons(Sprite* out[KEY_ICONS])
{
    for (int i = 0; i < KEY_ICONS; i++) {
        // Remains in use when the icon has no action, the binding has no device or no name can be
        // formed for it.
        char name[32] = "CHECKBOARD";
        int r = gKeyIconMap[i];
        const InputBinding* b = r >= 0 ? &gInputActions[r].binding[0] : nullptr;
        if (b && b->device == kdv_KEYBOARD) {
            u16 keyName[32] = {};
            const KeyName* k = FindKeyName(b->code);
            // A name of exactly one character is used itself, in upper case: y gives "BT_Y". Other
            // keys need an entry in gKeyNames, so code 29 gives "BT_CTRL".
            if (dx_GetKeyName(b->code, keyName) == 0 && keyName[0] && !keyName[1]) {
                char c = char(keyName[0]);
                std::snprintf(name, sizeof name, "BT_%c", c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
            } else if (k) {
                std::snprintf(name, sizeof name, "BT_%s", k->name);
            }
        } else if (b && b->device == kdv_MOUSE) {
            if (b->code == 4) std::snprintf(name, sizeof name, "MOUSE_R");
            if (b->code == 8) std::snprintf(name, sizeof name, "MOUSE_L");
            if (b->code == 16) std::snprintf(name, sizeof name, "MOUSE_M");
        } else if (b && b->device == kdv_JOYSTICK) {
            // Counts from 1 and stops at 16: code 0 gives "PADDLE_01" and code 20 "PADDLE_16".
            std::snprintf(name, sizeof name, "PADDLE_%02d", b->code + 1 > 16 ? 16 : b->code + 1);
        }
        out[i] = anm_FindSprite(name);
    }
}

void kfg_DrawCheckbox(int x, int y, int bucket, int state)
{
    Sprite* s = (state & 1) ? gKfg.checkOn : gKfg.checkOff;
    // Looked up by name if kfg_Init has not filled in the sprite; if that also fails, no box is
    // drawn.
    if (!s) s = anm_FindSprite((state & 1) ? "CHECKBOX2" : "CHECKBOX1");
    if (!s) return;
    dlg_PushSprite(s, x, y + s->height / 8, s->height, prm_SPRITE | prm_RAW, bucket);
    dlg_PushDrawMode(ren_PageWord(SpritePage(s), 0), bucket);
}

void kfg_Update()
{
    KfgState& k = gKfg;
    // Copied before the handlers run, because they clear the action bit in gInputWord and the next
    // frame has to compare with the full input.
    const u32 input = gInputWord & 0xFFFF;
    if (!k.widget) k.widget = &gKfgWidgets[0];
    DrawBackground();
    DrawRows();
    DrawOptions();
    // Has to run before the two handlers below, which draw their boxes in these colours.
    UpdateColours();
    if (k.capture)
        Capturing();
    else
        NotCapturing();
    k.lastInput = input;
    // The screen uses up the frame's input, so code that runs later in the frame finds nothing
    // pressed.
    gInputWord = 0;
}
