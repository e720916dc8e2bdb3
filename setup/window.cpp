// setup/window.cpp — the skinned window: its class, shape, bitmaps and font, and the drawing of
// the skin buttons and texts, in full on a paint request and incrementally after every change.
#include "setup/hwsetup.h"

#include <cstdio>
#include <cstring>

// Creates the skinned window and keeps its picture in step with the flags in gSkinButtons.
// hws_CreateWindow loads the bitmaps and the font into shared globals before it cuts the region
// and draws; hws_DeleteBitmaps frees them. hws_WindowProc hands the messages on: a paint request
// goes to hws_DrawWindow, which redraws the rows and texts in full, while hws_DrawButtons redraws
// only rows whose flags differ from gDrawnFlags, the record of what was last drawn.
HBITMAP gSkinBitmaps[SKIN_BITMAPS];
u16 gDrawnFlags[SKIN_BUTTONS];
HFONT gSetupFont;
HWND gSetupWindow;

static const char kSetupClass[] = "Quillhaven_HW_Setup_Start";

// The class text's area, restored from the background before another text is drawn there.
static const RECT kClassTextRect = { 123, 350, 523, 398 };

ATOM hws_RegisterClass(HINSTANCE instance)
{
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = hws_WindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_SETUP));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_WINDOW + 1));
    wc.lpszClassName = kSetupClass;
    return RegisterClassA(&wc);
}

static void CreateSetupFont()
{
    LOGFONTA lf{};
    lf.lfHeight = 17;
    lf.lfWeight = FW_BOLD;
    lf.lfQuality = ANTIALIASED_QUALITY;
    std::strcpy(lf.lfFaceName, "Arial");
    gSetupFont = CreateFontIndirectA(&lf);
}

int hws_CreateWindow(HINSTANCE instance, int show)
{
    hws_ResetSkinButtons();
    // With the record at zero, a row that starts with flags set counts as changed in the first
    // hws_DrawButtons. A row with flags 0 looks up to date and waits for hws_DrawWindow.
    std::memset(gDrawnFlags, 0, sizeof gDrawnFlags);
    gHitButton = nullptr;
    gHitIndex = -1;
    gPressedButton = nullptr;
    gPressAllowed = 1;
    hws_RegisterClass(instance);
    RECT area{ 0, 0, 0, 0 };
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    gSetupWindow = CreateWindowExA(0, kSetupClass, kSetupClass, WS_POPUP | WS_SYSMENU, (area.right - SETUP_WIDTH) / 2,
                                   (area.bottom - SETUP_HEIGHT) / 2, SETUP_WIDTH, SETUP_HEIGHT, nullptr, nullptr,
                                   instance, nullptr);
    if (!gSetupWindow) return 0;
    CreateSetupFont();
    // Loaded in the order of gSkinBitmapIds, so the indices in gSkinButtons fit both arrays. This
    // must come before hws_SetWindowRegion, which may need the shape bitmap.
    for (int i = 0; i < SKIN_BITMAPS; i++) gSkinBitmaps[i] = LoadBitmapA(instance, MAKEINTRESOURCEA(gSkinBitmapIds[i]));
    HDC dc = GetDC(gSetupWindow);
    hws_SetWindowRegion(dc);
    ReleaseDC(gSetupWindow, dc);
    hws_DrawButtons(gSetupWindow);
    ShowWindow(gSetupWindow, show);
    UpdateWindow(gSetupWindow);
    return 1;
}

// Handles are set to null once freed, so a second call, or one after a failed window creation,
// does nothing harmful.
void hws_DeleteBitmaps()
{
    for (HBITMAP& b : gSkinBitmaps) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
    if (gSetupFont) DeleteObject(gSetupFont);
    gSetupFont = nullptr;
}

LRESULT hws_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Returning -1 from WM_CREATE makes CreateWindowExA destroy the window and return null.
    case WM_CREATE: return hws_HandleCreate(window) ? 0 : -1;
    case WM_DESTROY: hws_HandleDestroy(window); return 0;
    case WM_PAINT: hws_DrawWindow(window); return 0;
    case WM_ERASEBKGND: return hws_DrawBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_MOUSEMOVE: hws_HandleMouseMove(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONDOWN: hws_HandleButtonDown(window, 0, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONUP: hws_HandleButtonUp(window); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

int hws_HandleCreate(HWND) { return 1; }

// The quit message ends the loop in WinMain; without it the program would go on running with no
// window.
void hws_HandleDestroy(HWND) { PostQuitMessage(0); }

// Cut the outline from the shape bitmap: every black point leaves the region (the column and row
// beyond the bitmap stay inside).
static HRGN RegionFromShape(HDC dc)
{
    // A rectangle region leaves out its right and bottom edges, so the added 1 takes in column
    // SETUP_WIDTH and row SETUP_HEIGHT. GetPixel gives CLR_INVALID rather than 0 outside the
    // bitmap, which is why those points stay.
    HRGN region = CreateRectRgn(0, 0, SETUP_WIDTH + 1, SETUP_HEIGHT + 1);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, gSkinBitmaps[SKIN_SHAPE]);
    for (int y = 0; y <= SETUP_HEIGHT; y++)
        for (int x = 0; x <= SETUP_WIDTH; x++) {
            if (GetPixel(mem, x, y) != 0) continue;
            HRGN point = CreateRectRgn(x, y, x + 1, y + 1);
            // XOR removes the point because it lies inside the region and is visited only once.
            CombineRgn(region, region, point, RGN_XOR);
            DeleteObject(point);
        }
    // The bitmap has to leave the memory context before that is deleted, since it stays in use as
    // a shared global.
    SelectObject(mem, old);
    DeleteDC(mem);
    return region;
}

void hws_SetWindowRegion(HDC dc)
{
    HRGN region = nullptr;
    HRSRC res = FindResourceA(gSetupInstance, MAKEINTRESOURCEA(IDR_SETUP_REGION), RT_RCDATA);
    HGLOBAL data = res ? LoadResource(gSetupInstance, res) : nullptr;
    const void* block = data ? LockResource(data) : nullptr;
    if (block)
        region = ExtCreateRegion(nullptr, SizeofResource(gSetupInstance, res), static_cast<const RGNDATA*>(block));
    // A block that is not a region counts as missing.
    if (!region) region = RegionFromShape(dc);
    // From a successful call on, the system owns the region, so it must not be deleted or used
    // here.
    SetWindowRgn(gSetupWindow, region, TRUE);
}

// The image a row shows now: pressed or disabled wins over selected.
static HBITMAP ImageOf(const SkinButton& b)
{
    int index = b.normal;
    if (b.flags & (sbf_PRESSED | sbf_DISABLED))
        index = b.pressedOrDisabled;
    else if (b.flags & sbf_SELECTED)
        index = b.selected;
    // An index outside the table gives null, and CopyRow then leaves the row undrawn.
    return index >= 0 && index < SKIN_BITMAPS ? gSkinBitmaps[index] : nullptr;
}

// A text row restores the background under itself; every other row copies its image's pixels.
static void CopyRow(HDC dc, HDC mem, const SkinButton& b)
{
    int text = (b.flags & sbf_TEXT) != 0;
    HBITMAP image = text ? gSkinBitmaps[SKIN_BACKGROUND] : ImageOf(b);
    if (!image) return;
    HGDIOBJ old = SelectObject(mem, image);
    // The background is as large as the window, so a text row reads from its own window position;
    // a button image is read from its top left corner.
    BitBlt(dc, b.x, b.y, b.width, b.height, mem, text ? b.x : 0, text ? b.y : 0, SRCCOPY);
    SelectObject(mem, old);
}

static void RestoreClassTextArea(HDC dc)
{
    if (!gSkinBitmaps[SKIN_BACKGROUND]) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, gSkinBitmaps[SKIN_BACKGROUND]);
    BitBlt(dc, kClassTextRect.left, kClassTextRect.top, kClassTextRect.right - kClassTextRect.left,
           kClassTextRect.bottom - kClassTextRect.top, mem, kClassTextRect.left, kClassTextRect.top, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

static void DrawDeviceText(HDC dc)
{
    // gCurrentDevice is a valid index only when at least one device was listed.
    const char* name = gDeviceCount > 0 ? gDeviceNames[gCurrentDevice] : "";
    TextOutA(dc, 170, 136, name, int(std::strlen(name)));
}

static void DrawProviderName(HDC dc)
{
    if (gChosenProvider) TextOutA(dc, 170, 274, gChosenProvider->name, int(std::strlen(gChosenProvider->name)));
}

static void DrawClassText(HDC dc)
{
    // The class is an index into the four provider texts; a value outside 0 to 3 draws nothing.
    if (!gChosenProvider || gChosenProvider->textClass < 0 || gChosenProvider->textClass > 3) return;
    // DrawTextA takes a rectangle it may write to, so it gets a copy of the constant.
    RECT r = kClassTextRect;
    DrawTextA(dc, gProviderTexts[gChosenProvider->textClass], -1, &r, DT_CENTER | DT_NOCLIP | DT_NOPREFIX);
}

static void BeginTexts(HDC dc)
{
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, gSetupFont);
    SetTextColor(dc, SETUP_TEXT_COLOUR);
}

void hws_DrawWindow(HWND window)
{
    HDC dc = GetDC(window);
    HDC mem = CreateCompatibleDC(dc);
    // A row with x of 0 ends the list; hws_ResetSkinButtons puts such an empty row after the last
    // button.
    for (int i = 0; i < SKIN_BUTTONS && gSkinButtons[i].x; i++) {
        CopyRow(dc, mem, gSkinButtons[i]);
        gDrawnFlags[i] = gSkinButtons[i].flags;
    }
    DeleteDC(mem);
    ReleaseDC(window, dc);
    // BeginPaint clips drawing to the invalid area, so the whole window is marked to let the texts
    // through. FALSE adds no request to erase the rows just copied.
    InvalidateRect(window, nullptr, FALSE);
    PAINTSTRUCT paint;
    HDC pdc = BeginPaint(window, &paint);
    BeginTexts(pdc);
    DrawDeviceText(pdc);
    DrawProviderName(pdc);
    DrawClassText(pdc);
    EndPaint(window, &paint);
}

int hws_DrawBackground(HWND window, HDC dc)
{
    RECT r{ 0, 0, 0, 0 };
    GetWindowRect(window, &r);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, gSkinBitmaps[SKIN_BACKGROUND]);
    BitBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    // A nonzero result tells Windows that the background is done and needs no further erasing.
    return 1;
}

// Call this after any change to the flags in gSkinButtons. Image rows are copied at once and
// recorded; text rows first get their background back, and their texts follow in a second pass
// through BeginPaint.
void hws_DrawButtons(HWND window)
{
    HDC dc = GetDC(window);
    if (!dc) return;
    // The class text is drawn in a wider area than its row covers: the row spans x 140 to 500, the
    // text area 123 to 523. CopyRow alone would leave 17 pixels on the left and 23 on the right
    // with the old text.
    if (gSkinButtons[btn_CLASS_TEXT].flags != gDrawnFlags[btn_CLASS_TEXT] && gChosenProvider) RestoreClassTextArea(dc);
    // The rules run before the comparison below, so flags they change are drawn in the same pass.
    hws_ApplyStateRules();
    HDC mem = CreateCompatibleDC(dc);
    int texts = 0;
    int stale[SKIN_BUTTONS] = {};
    for (int i = 0; i < SKIN_BUTTONS && gSkinButtons[i].x; i++) {
        if (gSkinButtons[i].flags == gDrawnFlags[i]) continue;
        CopyRow(dc, mem, gSkinButtons[i]);
        if (gSkinButtons[i].flags & sbf_TEXT) {
            // The row is only marked here; its drawn flags are updated after the text itself is on
            // screen.
            stale[i] = 1;
            texts = 1;
        } else {
            gDrawnFlags[i] = gSkinButtons[i].flags;
        }
    }
    DeleteDC(mem);
    ReleaseDC(window, dc);
    if (!texts) return;
    InvalidateRect(window, nullptr, FALSE);
    PAINTSTRUCT paint;
    HDC pdc = BeginPaint(window, &paint);
    BeginTexts(pdc);
    if (stale[btn_DEVICE_TEXT]) DrawDeviceText(pdc);
    if (stale[btn_PROVIDER_TEXT]) DrawProviderName(pdc);
    if (stale[btn_CLASS_TEXT]) DrawClassText(pdc);
    // For a row that was not stale both values are already equal, so copying all three needs no
    // test.
    gDrawnFlags[btn_DEVICE_TEXT] = gSkinButtons[btn_DEVICE_TEXT].flags;
    gDrawnFlags[btn_PROVIDER_TEXT] = gSkinButtons[btn_PROVIDER_TEXT].flags;
    gDrawnFlags[btn_CLASS_TEXT] = gSkinButtons[btn_CLASS_TEXT].flags;
    EndPaint(window, &paint);
}
