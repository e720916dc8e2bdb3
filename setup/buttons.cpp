// setup/buttons.cpp — the dialog's behaviour: which buttons are enabled and marked, hover, press,
// release and drag, and what each button does.
#include "setup/hwsetup.h"

// Turns mouse events into button states and actions. A move records the button under the mouse, a
// press takes that record as the held button, and a release runs the action only if the mouse is
// still on it. The flags in gSkinButtons carry the look of each button to the drawing.
// hws_ApplyStateRules works out the disabled and selected marks from the settings, the device and
// the chosen provider.
SkinButton* gHitButton;
int gHitIndex = -1;
SkinButton* gPressedButton;
// Cleared by a press in the inner area and set again by the release, so a second press in between
// is ignored.
int gPressAllowed = 1;

// The inner area; a press outside it drags the window.
constexpr int INNER_LEFT = 100, INNER_RIGHT = 540, INNER_TOP = 100, INNER_BOTTOM = 440;

static void SetFlag(SkinButton& b, u16 flag, int on)
{
    if (on)
        b.flags |= flag;
    else
        b.flags &= u16(~flag);
}

// 16, 24 and 32 bits fall back to what the device renders; without a listed device the depth stays.
static u32 FallBackDepth(u32 depth, DeviceCaps caps)
{
    // The tests run in this order because each sees the result of the one before. For a device
    // with only 32 bits, 16 becomes 24 and then 32; with only 16 bits, 32 goes straight to 16.
    if (depth == 16 && !(caps & dxc_RENDER16)) depth = 24;
    if (depth == 24 && !(caps & dxc_RENDER24)) depth = (caps & dxc_RENDER16) ? 16 : 32;
    if (depth == 32 && !(caps & dxc_RENDER32)) depth = (caps & dxc_RENDER24) ? 24 : 16;
    return depth;
}

// The depth is corrected before the marks are set, so they show the depth that will be used.
// Without a device list all depths count as possible.
void hws_ApplyStateRules()
{
    int eax = gChosenProvider && (gChosenProvider->flags & sfl_EAX_PROVIDER);
    SetFlag(gSkinButtons[btn_EAX], sbf_DISABLED, !eax);
    SetFlag(gSkinButtons[btn_EAX_LABEL], sbf_DISABLED, !eax);
    int haveDevice = gDeviceList && gDeviceCount > 0;
    DeviceCaps caps = haveDevice ? gDeviceList[gCurrentDevice].caps : (dxc_RENDER16 | dxc_RENDER24 | dxc_RENDER32);
    if (haveDevice) gSettingsRecord.colourDepth = FallBackDepth(gSettingsRecord.colourDepth, caps);
    int can16 = (caps & dxc_RENDER16) != 0, can32 = (caps & (dxc_RENDER24 | dxc_RENDER32)) != 0;
    SetFlag(gSkinButtons[btn_DEPTH16], sbf_DISABLED, !can16);
    SetFlag(gSkinButtons[btn_DEPTH16_LABEL], sbf_DISABLED, !can16);
    SetFlag(gSkinButtons[btn_DEPTH32], sbf_DISABLED, !can32);
    SetFlag(gSkinButtons[btn_DEPTH32_LABEL], sbf_DISABLED, !can32);
    int is16 = gSettingsRecord.colourDepth == 16;
    SetFlag(gSkinButtons[btn_DEPTH16], sbf_SELECTED, is16);
    // A depth of 24 has no button of its own and shows as the 32-bit one, which is enabled if the
    // device renders either.
    SetFlag(gSkinButtons[btn_DEPTH32], sbf_SELECTED, !is16);
    SetFlag(gSkinButtons[btn_EAX], sbf_SELECTED, (gSettingsRecord.soundFlags & sfl_EAX_ON) != 0);
}

// What a press shows: a push button its selected image, the others their pressed image.
static u16 PressFlag(const SkinButton& b) { return (b.flags & sbf_PUSH) ? sbf_SELECTED : sbf_PRESSED; }

// Relies on the row with x 0 to end the table early. The edges don't count as inside: x 100 and
// width 20 hit from 101 to 119.
void hws_HandleMouseMove(HWND window, int x, int y)
{
    gHitButton = nullptr;
    gHitIndex = -1;
    for (int i = 0; i < SKIN_BUTTONS && gSkinButtons[i].x; i++) {
        SkinButton& b = gSkinButtons[i];
        if (!(b.flags & sbf_KIND) || (b.flags & sbf_DISABLED)) continue;
        int inside = x > b.x && x < b.x + b.width && y > b.y && y < b.y + b.height;
        SetFlag(b, sbf_HOVER, inside);
        if (inside) {
            gHitButton = &b;
            gHitIndex = i;
        }
    }
    if (!gPressedButton) return;
    // A held button looks pressed only while the mouse is on it, which shows whether a release
    // would act. Without a held button only the flags change and nothing is drawn here.
    SetFlag(*gPressedButton, PressFlag(*gPressedButton), gPressedButton == gHitButton);
    hws_DrawButtons(window);
}

void hws_HandleButtonDown(HWND window, int, int x, int y)
{
    if (x < INNER_LEFT || x > INNER_RIGHT || y < INNER_TOP || y > INNER_BOTTOM) {
        // Windows takes a press on HTCAPTION as one on a title bar and moves the window itself.
        PostMessageA(window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(x, y));
        return;
    }
    if (!gPressAllowed) return;
    gPressAllowed = 0;
    // The button comes from the last mouse move, not from x and y. Its flags are tested again
    // since it may have been disabled after that move.
    gPressedButton = gHitButton;
    SkinButton* b = gPressedButton;
    if (!b || (b->flags & sbf_DISABLED) || !(b->flags & sbf_KIND)) {
        gPressedButton = nullptr;
        return;
    }
    // A check button that is on can be pressed to turn it off. A radio button that is on has
    // nothing to do, so the press is dropped.
    if (b->flags & sbf_SELECTED) {
        if (b->flags & sbf_CHECK)
            b->flags |= sbf_PRESSED;
        else
            gPressedButton = nullptr;
    } else {
        b->flags |= PressFlag(*b);
    }
    hws_DrawButtons(window);
}

static void StepDevice(int step)
{
    if (gDeviceCount <= 0) return;
    // Adding the count keeps the sum from going negative: with 3 devices, a step back from 0 gives
    // 2 % 3 = 2.
    gCurrentDevice = (gCurrentDevice + step + gDeviceCount) % gDeviceCount;
    gDrawnFlags[btn_DEVICE_TEXT] = 0;
}

static void StepProvider(int step)
{
    if (gProviderCount <= 0) return;
    gCurrentProvider = (gCurrentProvider + step + gProviderCount) % gProviderCount;
    // The pointer must follow the index, as the EAX rule reads the provider's flags through it.
    gChosenProvider = &gProviderSlots[gCurrentProvider];
    gDrawnFlags[btn_PROVIDER_TEXT] = 0;
    gDrawnFlags[btn_CLASS_TEXT] = 0;
}

static void ChooseDefaults()
{
    gCurrentDevice = 0;
    gCurrentProvider = gBestProvider;
    // With no provider offered nothing is chosen and the EAX switch is off.
    gChosenProvider = gProviderCount > 0 ? &gProviderSlots[gBestProvider] : nullptr;
    // hws_ApplyStateRules lowers this if the current device can't render 32 bits.
    gSettingsRecord.colourDepth = 32;
    gSettingsRecord.soundFlags = gChosenProvider ? gChosenProvider->flags : 0;
    gDrawnFlags[btn_DEVICE_TEXT] = 0;
    gDrawnFlags[btn_PROVIDER_TEXT] = 0;
    gDrawnFlags[btn_CLASS_TEXT] = 0;
}

static void RunAction(HWND window, int row)
{
    switch (row) {
    case btn_DEVICE_BACK: StepDevice(-1); break;
    case btn_DEVICE_NEXT: StepDevice(1); break;
    case btn_DEPTH16: gSettingsRecord.colourDepth = 16; break;
    case btn_DEPTH32: gSettingsRecord.colourDepth = 32; break;
    case btn_PROVIDER_BACK: StepProvider(-1); break;
    case btn_PROVIDER_NEXT: StepProvider(1); break;
    // Flips in step with the selected mark that hws_HandleButtonUp has just flipped.
    case btn_EAX: gSettingsRecord.soundFlags ^= sfl_EAX_ON; break;
    case btn_START:
        hws_StartFromInstallFolder(window);
        // SendMessageA returns only after the window has handled the close, so the window may be
        // gone when control comes back.
        SendMessageA(window, WM_CLOSE, 0, 0);
        break;
    case btn_SAVE:
        hws_SaveSettings();
        SendMessageA(window, WM_CLOSE, 0, 0);
        break;
    case btn_CANCEL: SendMessageA(window, WM_CLOSE, 0, 0); break;
    case btn_DEFAULTS: ChooseDefaults(); break;
    default: break;
    }
}

void hws_HandleButtonUp(HWND window)
{
    SkinButton* b = gPressedButton;
    if (b && b == gHitButton) {
        if (b->flags & sbf_PUSH) {
            b->flags &= u16(~sbf_SELECTED);
        } else if (b->flags & sbf_RADIO) {
            b->flags = u16((b->flags & ~sbf_PRESSED) | sbf_SELECTED);
            // Assumes the two depth buttons are the only radio pair.
            SkinButton& other = gSkinButtons[b == &gSkinButtons[btn_DEPTH16] ? btn_DEPTH32 : btn_DEPTH16];
            other.flags &= u16(~sbf_SELECTED);
        } else if (b->flags & sbf_CHECK) {
            b->flags = u16((b->flags & ~sbf_PRESSED) ^ sbf_SELECTED);
        }
        RunAction(window, gHitIndex);
        // Start, save and cancel close the window, so it is drawn only if it still exists.
        if (IsWindow(window)) hws_DrawButtons(window);
    }
    // Runs for a release off the button too, or the next press would be refused.
    gPressedButton = nullptr;
    gPressAllowed = 1;
}
