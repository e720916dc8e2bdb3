// compat/win32/window.cpp — window classes, windows and the one message queue, over SDL2.
#include "compat/win32.h"

#include "compat/dinput.h"
#include "compat/win32/internal.h"
#include "compat/wingdi.h"

#include "foundation/types.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Emulates the Win32 window, message and input calls on SDL2, with fixed static tables for
// classes, windows and the message queue. Pumping turns SDL events into queued input messages,
// while focus and close events call the window procedure directly. PeekMessageA pumps, then offers
// queued messages, then quit, then paint, and the program hands each one back through
// DispatchMessageA. A class must be registered before a window is made from it. A window procedure
// may destroy its own window, so code that sends a message checks the handle again before using
// it.
constexpr int MAX_CLASSES = 16;
constexpr int MAX_WINDOWS = 16;
constexpr int QUEUE_SIZE = 512;
constexpr int MAX_EVENT_HOOKS = 4;

// One slot of sClasses. Windows keep a pointer to their slot, so it must not be cleared or reused
// while a window of the class exists.
struct WindowClass {
    int used;
    char name[64];
    WNDPROC proc;
    HINSTANCE instance;
    HICON icon;
};

// A window handle is the address of one of these slots in sWindows. Clearing the slot to zeros is
// what frees it, so a new field should have zero as its neutral value.
struct HWND__ {
    int used;
    int destroying;   // DestroyWindow has begun: DefWindowProcA ignores it
    WindowClass* cls;
    WNDPROC proc;
    char title[256];
    DWORD style;
    DWORD exStyle;
    // The position last requested, and the size of the client area. The frame is not counted.
    int x, y, width, height;
    int visible;
    // While this and visible are set, PeekMessageA keeps making WM_PAINT. BeginPaint, ValidateRect
    // and the default handling of WM_PAINT clear it.
    int invalid;                       // needs WM_PAINT
    int erase;                         // the next BeginPaint sends WM_ERASEBKGND
    int dragging;                      // moved with the mouse until the left button is released
    int dragX, dragY;                  // the client point held
    int logicalWidth, logicalHeight;   // 0: mouse coordinates as they come
    SDL_Window* sdl;
};

static WindowClass sClasses[MAX_CLASSES];
static HWND__ sWindows[MAX_WINDOWS];
// A ring of sQueueCount messages starting at sQueueHead. Removing one shifts the later ones down,
// so the head stays where it is.
static MSG sQueue[QUEUE_SIZE];
static int sQueueHead, sQueueCount;
// Quit is a flag beside the queue: a full queue cannot drop it, and it can wait until the posted
// messages are gone.
static int sQuitPosted, sQuitCode;
static HWND sActive, sFocus, sCapture;
static int sAppActive;
// The cursor is shown while this is 0 or more.
static int sCursorCount;
static W32EventHook sEventHooks[MAX_EVENT_HOOKS];
static int sVideoState;   // 0 not tried, 1 video runs, -1 events only
// A limit of 0 or less turns the headless quit off.
static int sEmptyPollLimit, sEmptyPolls;
static int sPollHolds;   // while a movie plays, its pumping is not a frame of the headless limit
static int sQuitChar;    // typed into the focus window just before the headless quit
// The index of a name gives its message number, so entries are neither moved nor removed.
static char sWindowMessages[64][64];
static int sWindowMessageCount;
// Indexed by virtual-key code and written when a key event is translated, which is before the
// program reads the matching message.
static u8 sKeyDown[256];
static W32IdleHook sIdleHook;

// Unset, empty and "0" count as off; any other text, even "no", counts as on.
static int EnvSet(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

int w32_InitVideo()
{
    // The first attempt decides. Success or failure is kept in sVideoState, and later calls only
    // report it.
    if (sVideoState == 0) {
        // A window's surface is SDL's own framebuffer, never a texture on a renderer: for that, X11
        // makes the window again, where it was first created and without its shape.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
            sVideoState = 1;
        } else {
            // Without a screen the event system is still started, because the message loop goes on
            // polling SDL.
            SDL_InitSubSystem(SDL_INIT_EVENTS);
            sVideoState = -1;
        }
    }
    return sVideoState == 1;
}

int w32_IsHeadless()
{
    // Tested first, so that a forced headless run is answered without starting video.
    if (EnvSet("QUILLHAVEN_HEADLESS")) return 1;
    if (!w32_InitVideo()) return 1;
    const char* driver = SDL_GetCurrentVideoDriver();
    // These SDL drivers run without a visible screen, so working video alone does not mean that
    // there is a user.
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// Returns the handle if it names a window in use, otherwise nullptr. It compares addresses and
// does not read through the handle, so null or a stray pointer is simply not found. Nearly every
// entry point starts with this check.
static HWND Live(HWND window)
{
    for (HWND__& w : sWindows)
        if (&w == window && w.used) return window;
    return nullptr;
}

// Class names match without regard to case, as on Windows.
static WindowClass* FindClass(LPCSTR name)
{
    if (!name) return nullptr;
    for (WindowClass& c : sClasses)
        if (c.used && strcasecmp(c.name, name) == 0) return &c;
    return nullptr;
}

ATOM RegisterClassA(const WNDCLASSA* wc)
{
    // The name must fit the 64-byte buffer with its terminator, so 63 characters is the longest.
    // The strcpy below relies on this test.
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || std::strlen(wc->lpszClassName) >= 64) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (FindClass(wc->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    for (int i = 0; i < MAX_CLASSES; i++) {
        WindowClass& c = sClasses[i];
        if (c.used) continue;
        c.used = 1;
        std::strcpy(c.name, wc->lpszClassName);
        c.proc = wc->lpfnWndProc;
        c.instance = wc->hInstance;
        c.icon = wc->hIcon;
        // The atom is derived from the slot: slot 3 gives 0xC003. It is never 0, which is the
        // value for failure.
        return ATOM(0xC000 + i);
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    WindowClass* c = FindClass(className);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A window still points at its class, so clearing the slot now would leave that pointer on an
    // empty or reused entry.
    for (HWND__& w : sWindows)
        if (w.used && w.cls == c) {
            SetLastError(ERROR_ACCESS_DENIED);   // the class still has windows
            return FALSE;
        }
    *c = WindowClass{};
    return TRUE;
}

// Makes the window active and focused before sending anything, so a handler that asks for the
// focus sees the new state. WM_ACTIVATEAPP is sent only when the program as a whole was inactive;
// WM_SETFOCUS follows in either case.
static void Activate(HWND window)
{
    sActive = window;
    sFocus = window;
    if (!sAppActive) {
        sAppActive = 1;
        SDL_DisableScreenSaver();
        SendMessageA(window, WM_ACTIVATEAPP, TRUE, 0);
    }
    // The WM_ACTIVATEAPP handler may have destroyed the window.
    if (Live(window)) SendMessageA(window, WM_SETFOCUS, 0, 0);
}

// The counterpart of Activate. The window is remembered first, because the shared pointers are
// cleared before the messages go out and handlers then find no active window.
static void Deactivate()
{
    HWND window = sActive;
    sActive = nullptr;
    sFocus = nullptr;
    if (sAppActive) {
        sAppActive = 0;
        SDL_EnableScreenSaver();
        if (Live(window)) SendMessageA(window, WM_ACTIVATEAPP, FALSE, 0);
    }
    if (Live(window)) SendMessageA(window, WM_KILLFOCUS, 0, 0);
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE, LPVOID)
{
    WindowClass* c = FindClass(className);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    HWND w = nullptr;
    for (HWND__& slot : sWindows)
        if (!slot.used) {
            w = &slot;
            break;
        }
    if (!w) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    *w = HWND__{};
    // Must be set before the first message: SendMessageA ignores a slot that is not in use.
    w->used = 1;
    w->cls = c;
    // Copied from the class, and this copy is what messages are delivered to.
    w->proc = c->proc;
    std::snprintf(w->title, sizeof w->title, "%s", windowName ? windowName : "");
    w->style = style;
    w->exStyle = exStyle;
    w->x = x == CW_USEDEFAULT ? 0 : x;
    w->y = y == CW_USEDEFAULT ? 0 : y;
    // CW_USEDEFAULT, zero and negative sizes fall back to 640 by 480, so the stored size is always
    // positive.
    w->width = width == CW_USEDEFAULT || width <= 0 ? 640 : width;
    w->height = height == CW_USEDEFAULT || height <= 0 ? 480 : height;
    w->visible = (style & WS_VISIBLE) != 0;

    // Window styles become SDL flags here: no full caption means borderless, and WS_EX_TOPMOST
    // means always on top.
    if (w32_InitVideo()) {
        Uint32 flags = w->visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
        if (!(style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
        if (exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        w->sdl = SDL_CreateWindow(w->title, w->x, w->y, w->width, w->height, flags);
        if (w->sdl && c->icon) w32_ApplyIcon(w->sdl, c->icon);
        // No window of SDL's own (no screen): the window still works as a message target.
    }

    // An answer of -1 refuses the window, as on Windows. DestroyWindow then undoes the work done
    // so far and sends WM_DESTROY. Both parameters are 0, so there is no CREATESTRUCT for the
    // handler to read.
    if (SendMessageA(w, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(w);
        return nullptr;
    }
    if (!Live(w)) return nullptr;   // destroyed during WM_CREATE
    if (w->visible) {
        // A new visible window needs a first paint with its background erased.
        w->invalid = w->erase = 1;
        SendMessageA(w, WM_SHOWWINDOW, TRUE, 0);
    }
    // Activation also happens for a window created hidden. Its handlers may destroy the window,
    // hence the check before returning the handle.
    if (Live(w)) Activate(w);
    return Live(w);
}

HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent,
                   HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

// WM_DESTROY is sent while the handle still works, so the handler can use the window. Then the
// shared pointers to it are dropped, its SDL resources go, and clearing the slot ends the handle.
// Messages still queued for it are discarded by the next PeekMessageA.
BOOL DestroyWindow(HWND window)
{
    HWND w = Live(window);
    if (!w || w->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->destroying = 1;   // a DestroyWindow from inside WM_DESTROY does nothing
    SendMessageA(w, WM_DESTROY, 0, 0);
    if (sActive == w) {
        sActive = nullptr;
        // Losing the active window makes the program inactive without WM_ACTIVATEAPP, and lets the
        // screen saver run again.
        if (sAppActive) {
            sAppActive = 0;
            SDL_EnableScreenSaver();
        }
    }
    if (sFocus == w) sFocus = nullptr;
    if (sCapture == w) sCapture = nullptr;
    // Comes before SDL_DestroyWindow, because SDL frees a window's surface together with the
    // window.
    w32_ForgetWindowSurface(w);
    if (w->sdl) SDL_DestroyWindow(w->sdl);
    *w = HWND__{};
    return TRUE;
}

BOOL IsWindow(HWND window) { return Live(window) ? TRUE : FALSE; }

// Null takes the focus away and leaves the active window as it is. The return value is the
// previous focus, or null when the new handle is not a window.
HWND SetFocus(HWND window)
{
    HWND previous = sFocus;
    if (window && !Live(window)) return nullptr;
    // With no active window, giving the focus also activates, so Activate does the whole job and
    // sends the messages.
    if (window && !sActive) {
        Activate(window);
        return previous;
    }
    if (window != sFocus) {
        // Changed before the two messages, so both handlers see the new focus. Each message
        // carries the other window in wParam.
        sFocus = window;
        if (Live(previous)) SendMessageA(previous, WM_KILLFOCUS, WPARAM(window), 0);
        if (Live(window)) SendMessageA(window, WM_SETFOCUS, WPARAM(previous), 0);
    }
    return previous;
}

HWND GetFocus() { return sFocus; }
HWND GetActiveWindow() { return sActive; }
// Windows of other programs are not tracked, so the foreground window is the active one.
HWND GetForegroundWindow() { return sActive; }

HWND SetActiveWindow(HWND window)
{
    HWND previous = sActive;
    if (Live(window) && window != sActive) Activate(window);
    return previous;
}

BOOL SetForegroundWindow(HWND window)
{
    if (!Live(window)) return FALSE;
    SetActiveWindow(window);
    if (window->sdl) SDL_RaiseWindow(window->sdl);
    return TRUE;
}

BOOL UpdateWindow(HWND window)
{
    HWND w = Live(window);
    if (!w) return FALSE;
    // Calls the window procedure at once, ahead of anything waiting in the queue.
    if (w->invalid && w->visible) SendMessageA(w, WM_PAINT, 0, 0);
    return TRUE;
}

// Returns whether the window was visible before, not whether the call worked. Asking for the state
// it already has sends no messages.
BOOL ShowWindow(HWND window, int command)
{
    HWND w = Live(window);
    if (!w) return FALSE;
    int was = w->visible;
    int show = command != SW_HIDE;
    if (show != was) {
        w->visible = show;
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        if (w->sdl) {
            if (show)
                SDL_ShowWindow(w->sdl);
            else
                SDL_HideWindow(w->sdl);
        }
        if (show) w->invalid = 1;
        SendMessageA(w, WM_SHOWWINDOW, WPARAM(show), 0);
        // As on Windows, a window that appears has its background erased at once.
        HDC dc = show && Live(w) ? w32_BeginWindowPaint(w) : nullptr;
        // No context is made when hiding, when WM_SHOWWINDOW destroyed the window, or when none
        // can be had. The erase flag then stays as it was.
        if (dc) {
            // A zero answer means the handler did not erase, so the request is kept for the next
            // BeginPaint.
            w->erase = SendMessageA(w, WM_ERASEBKGND, WPARAM(dc), 0) ? 0 : 1;
            w32_EndWindowPaint(dc);
        }
    }
    return was ? TRUE : FALSE;
}

// Applies order, position, size and visibility in turn, each unless its flag excludes it. Position
// and size send messages only when they really change, and after each message the window is
// checked again.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    HWND w = Live(window);
    if (!w) return FALSE;
    if (!(flags & SWP_NOZORDER) && w->sdl) {
        if (insertAfter == HWND_TOPMOST) SDL_SetWindowAlwaysOnTop(w->sdl, SDL_TRUE);
        if (insertAfter == HWND_NOTOPMOST) SDL_SetWindowAlwaysOnTop(w->sdl, SDL_FALSE);
    }
    if (!(flags & SWP_NOMOVE) && (x != w->x || y != w->y)) {
        w->x = x;
        w->y = y;
        if (w->sdl) SDL_SetWindowPosition(w->sdl, x, y);
        // The coordinates are packed as two 16-bit halves. An x of -1 becomes 0xFFFF, so a reader
        // must take the halves as signed.
        SendMessageA(w, WM_MOVE, 0, MAKELPARAM(x, y));
    }
    // Sizes of zero or less are ignored, which keeps the stored size positive.
    if (Live(w) && !(flags & SWP_NOSIZE) && cx > 0 && cy > 0 && (cx != w->width || cy != w->height)) {
        w->width = cx;
        w->height = cy;
        if (w->sdl) SDL_SetWindowSize(w->sdl, cx, cy);
        // A resized window is repainted in full, background included.
        w->invalid = w->erase = 1;
        SendMessageA(w, WM_SIZE, 0, MAKELPARAM(cx, cy));
    }
    if (Live(w) && (flags & SWP_SHOWWINDOW)) ShowWindow(w, SW_SHOW);
    if (Live(w) && (flags & SWP_HIDEWINDOW)) ShowWindow(w, SW_HIDE);
    // ShowWindow does not activate, so showing a window through this call does it here, unless the
    // caller asked not to.
    if (Live(w) && !(flags & SWP_NOACTIVATE) && (flags & SWP_SHOWWINDOW) && sActive != w) Activate(w);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    // Only the rectangle may change: stacking order and activation are excluded by the flags.
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// SDL sizes the client area and the window manager adds its frame: the rectangles are equal.
BOOL AdjustWindowRect(LPRECT rect, DWORD, BOOL) { return rect ? TRUE : FALSE; }
BOOL AdjustWindowRectEx(LPRECT rect, DWORD, BOOL, DWORD) { return rect ? TRUE : FALSE; }

BOOL GetClientRect(HWND window, LPRECT rect)
{
    HWND w = Live(window);
    if (!w || !rect) return FALSE;
    *rect = RECT{ 0, 0, w->width, w->height };
    return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect)
{
    HWND w = Live(window);
    if (!w || !rect) return FALSE;
    *rect = RECT{ w->x, w->y, w->x + w->width, w->y + w->height };
    return TRUE;
}

// Our presentation draws into the window's own frame, so client and screen points are the same.
BOOL ClientToScreen(HWND window, LPPOINT point) { return Live(window) && point ? TRUE : FALSE; }
BOOL ScreenToClient(HWND window, LPPOINT point) { return Live(window) && point ? TRUE : FALSE; }

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    HWND w = Live(window);
    if (!w) return FALSE;
    std::snprintf(w->title, sizeof w->title, "%s", text ? text : "");
    if (w->sdl) SDL_SetWindowTitle(w->sdl, w->title);
    return TRUE;
}

int GetWindowTextA(HWND window, LPSTR text, int size)
{
    HWND w = Live(window);
    if (!w || !text || size <= 0) return 0;
    // Text that is too long is cut to size - 1 characters and terminated. The length returned is
    // that of the cut text.
    std::snprintf(text, size_t(size), "%s", w->title);
    return int(std::strlen(text));
}

// The rectangle is ignored and the whole window becomes invalid. Passing FALSE for erase does not
// cancel an earlier request to erase.
BOOL InvalidateRect(HWND window, const RECT*, BOOL erase)
{
    HWND w = Live(window);
    if (!w) return FALSE;
    w->invalid = 1;
    if (erase) w->erase = 1;
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT*)
{
    HWND w = Live(window);
    if (!w) return FALSE;
    // Stops the WM_PAINT messages, but a pending erase remains for the next BeginPaint.
    w->invalid = 0;
    return TRUE;
}

// The context draws into the window's surface (compat/win32/gdi.cpp); EndPaint shows it.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    HWND w = Live(window);
    if (!w || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    paint->hdc = w32_BeginWindowPaint(w);
    paint->rcPaint = RECT{ 0, 0, w->width, w->height };
    // Cleared before WM_ERASEBKGND goes out, so that an InvalidateRect made by that handler still
    // leads to another paint.
    w->invalid = 0;
    if (w->erase && paint->hdc) {
        // Also cleared before sending, so a BeginPaint from inside the erase handler does not send
        // the message again. fErase is TRUE when the handler answered 0, which leaves the erasing
        // to the program.
        w->erase = 0;
        paint->fErase = SendMessageA(w, WM_ERASEBKGND, WPARAM(paint->hdc), 0) ? FALSE : TRUE;
    }
    return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint)
{
    if (paint && paint->hdc) w32_EndWindowPaint(paint->hdc);
    return TRUE;
}

int GetSystemMetrics(int index)
{
    SDL_DisplayMode mode{};
    // Without a display a 1024 by 768 screen is reported, so layout code still gets usable
    // numbers.
    int have = w32_InitVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (index == SM_CXSCREEN) return have ? mode.w : 1024;
    if (index == SM_CYSCREEN) return have ? mode.h : 768;
    return 0;
}

LONG GetWindowLongA(HWND window, int index)
{
    HWND w = Live(window);
    if (!w) return 0;
    if (index == GWL_STYLE) return LONG(w->style);
    if (index == GWL_EXSTYLE) return LONG(w->exStyle);
    return 0;
}

int ShowCursor(BOOL show)
{
    // Calls add up: after two hides the count is -2, and the cursor returns only with the second
    // show, at 0.
    sCursorCount += show ? 1 : -1;
    if (sVideoState == 1) SDL_ShowCursor(sCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return sCursorCount;
}

static HCURSOR sCursor;
static HICON__* StockIcon(LPCSTR name)
{
    // A stock resource is a small number; its handle stands for itself.
    return reinterpret_cast<HICON__*>(const_cast<char*>(name));
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = sCursor;
    sCursor = cursor;
    return previous;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) { return name ? StockIcon(name) : nullptr; }
// With an instance, the program's own icon resource; the stock icons otherwise.
HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    // Only a name other than the stock application icon is looked up among the program's
    // resources.
    if (instance && name && name != IDI_APPLICATION) return w32_LoadIconResource(name);
    return name ? StockIcon(name) : nullptr;
}

BOOL SetCursorPos(int x, int y)
{
    // The point is taken as relative to the active window. Without one nothing moves, but the call
    // still reports success.
    HWND w = Live(sActive);
    if (w && w->sdl) SDL_WarpMouseInWindow(w->sdl, x, y);
    return TRUE;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point) return FALSE;
    int x = 0, y = 0;
    if (sVideoState == 1) SDL_GetMouseState(&x, &y);
    *point = POINT{ x, y };
    return TRUE;
}

HWND SetCapture(HWND window)
{
    HWND previous = sCapture;
    // Null or a dead handle stores null, which also ends SDL's capture below.
    sCapture = Live(window);
    if (sVideoState == 1) SDL_CaptureMouse(sCapture ? SDL_TRUE : SDL_FALSE);
    return previous;
}

BOOL ReleaseCapture()
{
    sCapture = nullptr;
    if (sVideoState == 1) SDL_CaptureMouse(SDL_FALSE);
    return TRUE;
}

HWND GetCapture() { return sCapture; }

// ---- the queue ----

UINT RegisterWindowMessageA(LPCSTR name)
{
    // Zero means failure. The length limit protects the strcpy below into a 64-byte row.
    if (!name || !*name || std::strlen(name) >= 64) return 0;
    for (int i = 0; i < sWindowMessageCount; i++)
        if (strcasecmp(sWindowMessages[i], name) == 0) return 0xC000 + UINT(i);
    if (sWindowMessageCount == 64) return 0;
    std::strcpy(sWindowMessages[sWindowMessageCount], name);
    // The first name gets 0xC000, the next 0xC001. Registering a name again, in any case, returns
    // its first number.
    return 0xC000 + UINT(sWindowMessageCount++);
}

BOOL PostMessageA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (window == HWND_BROADCAST) {   // every window here is a top-level one
        // One copy is posted for each window. The first failure stops the round, and the copies
        // already posted stay in the queue.
        for (HWND__& w : sWindows)
            if (w.used && !PostMessageA(&w, msg, wParam, lParam)) return FALSE;
        return TRUE;
    }
    if (window && !Live(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (sQueueCount == QUEUE_SIZE) return FALSE;   // as Windows: a full queue drops the message
    // Writes to the first free place and then counts it: with head 0 and 3 messages waiting, the
    // new one goes to index 3 and the count becomes 4.
    MSG& m = sQueue[(sQueueHead + sQueueCount++) % QUEUE_SIZE];
    // The time is that of posting, not of reading.
    m = MSG{ window, msg, wParam, lParam, timeGetTime(), POINT{ 0, 0 } };
    return TRUE;
}

// A second call before the quit is read replaces the exit code.
void PostQuitMessage(int exitCode)
{
    sQuitPosted = 1;
    sQuitCode = exitCode;
}

// A filter of 0 to 0 lets everything through, as on Windows; otherwise both ends are included.
static int InRange(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }

// Finds the oldest message that passes the window and range filters and copies it out. Without
// PM_REMOVE it stays, so the next call finds it again.
static int TakeMessage(LPMSG out, HWND window, UINT lo, UINT hi, UINT remove)
{
    for (int i = 0; i < sQueueCount; i++) {
        MSG& m = sQueue[(sQueueHead + i) % QUEUE_SIZE];
        if (m.hwnd && !Live(m.hwnd)) continue;   // the window is gone; dropped below
        if (window && m.hwnd != window) continue;
        if (!InRange(m.message, lo, hi)) continue;
        *out = m;
        if (remove & PM_REMOVE) {
            // Closes the gap and keeps the order: taking index 1 of 4 moves entries 2 and 3 to 1
            // and 2, and the count becomes 3.
            for (int j = i; j + 1 < sQueueCount; j++)
                sQueue[(sQueueHead + j) % QUEUE_SIZE] = sQueue[(sQueueHead + j + 1) % QUEUE_SIZE];
            sQueueCount--;
        }
        return 1;
    }
    return 0;
}

// Compacts the ring in place. The write position never passes the read position, so no message is
// overwritten before it has been looked at.
static void DropDeadMessages()
{
    int kept = 0;
    for (int i = 0; i < sQueueCount; i++) {
        MSG& m = sQueue[(sQueueHead + i) % QUEUE_SIZE];
        if (m.hwnd && !Live(m.hwnd)) continue;
        sQueue[(sQueueHead + kept++) % QUEUE_SIZE] = m;
    }
    sQueueCount = kept;
}

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove)
{
    if (!msg) return FALSE;
    // Pumping can call window procedures directly and may destroy windows, so dead messages are
    // dropped after it, not before.
    w32_PumpEvents();
    DropDeadMessages();
    if (TakeMessage(msg, window, filterMin, filterMax, remove)) return TRUE;
    // Quit and paint come only when nothing else is waiting, as on Windows.
    if (sQuitPosted && InRange(WM_QUIT, filterMin, filterMax)) {
        *msg = MSG{ nullptr, WM_QUIT, WPARAM(sQuitCode), 0, timeGetTime(), POINT{ 0, 0 } };
        // A look without PM_REMOVE leaves the quit pending.
        if (remove & PM_REMOVE) sQuitPosted = 0;
        return TRUE;
    }
    // WM_PAINT is made up here and is not stored. PM_REMOVE does not end it: it comes back until
    // the window is no longer invalid.
    if (InRange(WM_PAINT, filterMin, filterMax))
        for (HWND__& w : sWindows)
            if (w.used && w.invalid && w.visible && (!window || window == &w)) {
                *msg = MSG{ &w, WM_PAINT, 0, 0, timeGetTime(), POINT{ 0, 0 } };
                return TRUE;
            }
    // Runs only when this call has nothing to return.
    if (sIdleHook) sIdleHook();
    // Headless runs end by themselves: after N polls that found the queue empty, quit.
    if (sEmptyPollLimit > 0 && !sPollHolds && ++sEmptyPolls == sEmptyPollLimit) {
        // Testing for equality makes this happen once: with a limit of 3 it is the third empty
        // poll, and later polls count on past it.
        HWND target = sFocus ? sFocus : sActive;
        if (sQuitChar && Live(target)) PostMessageA(target, WM_CHAR, WPARAM(sQuitChar), 1);
        PostQuitMessage(0);   // comes after the character: quit waits for an empty queue
    }
    return FALSE;
}

// Blocks until a message fits the filter. The wait ends after 10 ms at most, so changes that come
// without an SDL event are noticed too. Given no event to fill, SDL leaves its event in place for
// the next pump.
BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax)
{
    while (!PeekMessageA(msg, window, filterMin, filterMax, PM_REMOVE)) SDL_WaitEventTimeout(nullptr, 10);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

// Enter, Backspace, Escape and Tab give their characters here; the rest comes from SDL text input.
BOOL TranslateMessage(const MSG* msg)
{
    // A key pressed with Alt arrives as WM_SYSKEYDOWN and so gives no character here.
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    char c = 0;
    switch (msg->wParam) {
    case VK_RETURN: c = '\r'; break;
    case VK_BACK: c = '\b'; break;
    case VK_ESCAPE: c = 27; break;
    case VK_TAB: c = '\t'; break;
    default: return FALSE;
    }
    // The character goes to the back of the queue, behind messages that were already waiting.
    return PostMessageA(msg->hwnd, WM_CHAR, WPARAM(u8(c)), msg->lParam);
}

LRESULT DispatchMessageA(const MSG* msg)
{
    // Messages without a window, such as WM_QUIT, end here.
    if (!msg || !Live(msg->hwnd)) return 0;
    return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// A plain call of the window procedure, which may send more messages or destroy the window before
// it returns. Dead handles give 0.
LRESULT SendMessageA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND w = Live(window);
    if (!w) return 0;
    return w->proc(w, msg, wParam, lParam);
}

LRESULT DefWindowProcA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND w = Live(window);
    if (!w || w->destroying) return 0;
    switch (msg) {
    case WM_CLOSE: DestroyWindow(w); return 0;
    case WM_SYSCOMMAND:
        // Windows keeps the low four bits of the command for itself, so they are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(w, WM_CLOSE, 0, 0);
        return 0;   // no system menu, screen saver or power-down of ours
    case WM_SYSKEYDOWN:
        // Alt+F4 takes the same route as the close button: SC_CLOSE, then WM_CLOSE, then
        // DestroyWindow. The window procedure can stop it at each step.
        if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT)) SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSKEYUP:
        if (wParam == VK_MENU || wParam == VK_F10) SendMessageA(w, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    // Without this, a program that does not handle WM_PAINT would be given the message for ever.
    case WM_PAINT: w->invalid = 0; return 0;
    // Nothing is drawn, but the answer counts as erased, so the request is not repeated.
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_NCLBUTTONDOWN:
        // The caption moves the window: our own move loop follows the mouse until the release.
        if (wParam == HTCAPTION) {
            w->dragging = 1;
            w->dragX = GET_X_LPARAM(lParam);
            w->dragY = GET_Y_LPARAM(lParam);
        }
        return 0;
    default: return 0;
    }
}

// The high bit means down. There is no toggle bit, and GetKeyState gives the same answer.
SHORT GetAsyncKeyState(int key) { return key >= 0 && key < 256 && sKeyDown[key] ? SHORT(0x8000) : 0; }
SHORT GetKeyState(int key) { return GetAsyncKeyState(key); }

// ---- SDL events into messages ----

HWND w32_GetMainWindow()
{
    if (Live(sActive)) return sActive;
    // With no active window, the highest slot in use is taken, leaving out a window that is being
    // destroyed.
    for (int i = MAX_WINDOWS - 1; i >= 0; i--)
        if (sWindows[i].used && !sWindows[i].destroying) return &sWindows[i];
    return nullptr;
}

SDL_Window* w32_GetSdlWindow(HWND window)
{
    HWND w = Live(window);
    return w ? w->sdl : nullptr;
}

// Mouse messages are scaled from the real window size to this size. Zero or less turns the scaling
// off for that axis.
void w32_SetLogicalSize(HWND window, int width, int height)
{
    HWND w = Live(window);
    if (!w) return;
    w->logicalWidth = width > 0 ? width : 0;
    w->logicalHeight = height > 0 ? height : 0;
}

int w32_HasFocus(HWND window) { return window && Live(window) && window == sFocus && sAppActive; }

// Adding a hook twice keeps one entry and succeeds. The result is 0 only when the table is full.
int w32_AddEventHook(W32EventHook hook)
{
    for (W32EventHook& h : sEventHooks)
        if (h == hook) return 1;
    for (W32EventHook& h : sEventHooks)
        if (!h) {
            h = hook;
            return 1;
        }
    return 0;
}

// The entry is emptied and the others stay in place, so a hook may remove itself while
// w32_TranslateEvent walks the table.
void w32_RemoveEventHook(W32EventHook hook)
{
    for (W32EventHook& h : sEventHooks)
        if (h == hook) h = nullptr;
}

// Events with no window id, or with one not known here, go to the main window. The result is null
// when there is none.
static HWND WindowOfEvent(Uint32 windowId)
{
    if (windowId)
        for (HWND__& w : sWindows)
            if (w.used && w.sdl && SDL_GetWindowID(w.sdl) == windowId) return &w;
    return w32_GetMainWindow();
}

// Pairs a physical key with its Win32 virtual-key code. Left and right Shift, Ctrl and Alt share
// the general code, and both Enter keys give 0x0D.
struct KeyRow {
    SDL_Scancode scancode;
    u8 vk;
};

// By key position; the scan code of lParam comes from the DirectInput code of the same key.
static const KeyRow kKeys[] = {
    { SDL_SCANCODE_ESCAPE, 0x1B },
    { SDL_SCANCODE_1, '1' },
    { SDL_SCANCODE_2, '2' },
    { SDL_SCANCODE_3, '3' },
    { SDL_SCANCODE_4, '4' },
    { SDL_SCANCODE_5, '5' },
    { SDL_SCANCODE_6, '6' },
    { SDL_SCANCODE_7, '7' },
    { SDL_SCANCODE_8, '8' },
    { SDL_SCANCODE_9, '9' },
    { SDL_SCANCODE_0, '0' },
    { SDL_SCANCODE_MINUS, 0xBD },
    { SDL_SCANCODE_EQUALS, 0xBB },
    { SDL_SCANCODE_BACKSPACE, 0x08 },
    { SDL_SCANCODE_TAB, 0x09 },
    { SDL_SCANCODE_Q, 'Q' },
    { SDL_SCANCODE_W, 'W' },
    { SDL_SCANCODE_E, 'E' },
    { SDL_SCANCODE_R, 'R' },
    { SDL_SCANCODE_T, 'T' },
    { SDL_SCANCODE_Y, 'Y' },
    { SDL_SCANCODE_U, 'U' },
    { SDL_SCANCODE_I, 'I' },
    { SDL_SCANCODE_O, 'O' },
    { SDL_SCANCODE_P, 'P' },
    { SDL_SCANCODE_LEFTBRACKET, 0xDB },
    { SDL_SCANCODE_RIGHTBRACKET, 0xDD },
    { SDL_SCANCODE_RETURN, 0x0D },
    { SDL_SCANCODE_LCTRL, 0x11 },
    { SDL_SCANCODE_A, 'A' },
    { SDL_SCANCODE_S, 'S' },
    { SDL_SCANCODE_D, 'D' },
    { SDL_SCANCODE_F, 'F' },
    { SDL_SCANCODE_G, 'G' },
    { SDL_SCANCODE_H, 'H' },
    { SDL_SCANCODE_J, 'J' },
    { SDL_SCANCODE_K, 'K' },
    { SDL_SCANCODE_L, 'L' },
    { SDL_SCANCODE_SEMICOLON, 0xBA },
    { SDL_SCANCODE_APOSTROPHE, 0xDE },
    { SDL_SCANCODE_GRAVE, 0xC0 },
    { SDL_SCANCODE_LSHIFT, 0x10 },
    { SDL_SCANCODE_BACKSLASH, 0xDC },
    { SDL_SCANCODE_Z, 'Z' },
    { SDL_SCANCODE_X, 'X' },
    { SDL_SCANCODE_C, 'C' },
    { SDL_SCANCODE_V, 'V' },
    { SDL_SCANCODE_B, 'B' },
    { SDL_SCANCODE_N, 'N' },
    { SDL_SCANCODE_M, 'M' },
    { SDL_SCANCODE_COMMA, 0xBC },
    { SDL_SCANCODE_PERIOD, 0xBE },
    { SDL_SCANCODE_SLASH, 0xBF },
    { SDL_SCANCODE_RSHIFT, 0x10 },
    { SDL_SCANCODE_KP_MULTIPLY, 0x6A },
    { SDL_SCANCODE_LALT, 0x12 },
    { SDL_SCANCODE_SPACE, 0x20 },
    { SDL_SCANCODE_CAPSLOCK, 0x14 },
    { SDL_SCANCODE_F1, 0x70 },
    { SDL_SCANCODE_F2, 0x71 },
    { SDL_SCANCODE_F3, 0x72 },
    { SDL_SCANCODE_F4, 0x73 },
    { SDL_SCANCODE_F5, 0x74 },
    { SDL_SCANCODE_F6, 0x75 },
    { SDL_SCANCODE_F7, 0x76 },
    { SDL_SCANCODE_F8, 0x77 },
    { SDL_SCANCODE_F9, 0x78 },
    { SDL_SCANCODE_F10, 0x79 },
    { SDL_SCANCODE_NUMLOCKCLEAR, 0x90 },
    { SDL_SCANCODE_SCROLLLOCK, 0x91 },
    { SDL_SCANCODE_KP_7, 0x67 },
    { SDL_SCANCODE_KP_8, 0x68 },
    { SDL_SCANCODE_KP_9, 0x69 },
    { SDL_SCANCODE_KP_MINUS, 0x6D },
    { SDL_SCANCODE_KP_4, 0x64 },
    { SDL_SCANCODE_KP_5, 0x65 },
    { SDL_SCANCODE_KP_6, 0x66 },
    { SDL_SCANCODE_KP_PLUS, 0x6B },
    { SDL_SCANCODE_KP_1, 0x61 },
    { SDL_SCANCODE_KP_2, 0x62 },
    { SDL_SCANCODE_KP_3, 0x63 },
    { SDL_SCANCODE_KP_0, 0x60 },
    { SDL_SCANCODE_KP_PERIOD, 0x6E },
    { SDL_SCANCODE_NONUSBACKSLASH, 0xE2 },
    { SDL_SCANCODE_F11, 0x7A },
    { SDL_SCANCODE_F12, 0x7B },
    { SDL_SCANCODE_KP_ENTER, 0x0D },
    { SDL_SCANCODE_RCTRL, 0x11 },
    { SDL_SCANCODE_KP_DIVIDE, 0x6F },
    { SDL_SCANCODE_PRINTSCREEN, 0x2C },
    { SDL_SCANCODE_RALT, 0x12 },
    { SDL_SCANCODE_PAUSE, 0x13 },
    { SDL_SCANCODE_HOME, 0x24 },
    { SDL_SCANCODE_UP, 0x26 },
    { SDL_SCANCODE_PAGEUP, 0x21 },
    { SDL_SCANCODE_LEFT, 0x25 },
    { SDL_SCANCODE_RIGHT, 0x27 },
    { SDL_SCANCODE_END, 0x23 },
    { SDL_SCANCODE_DOWN, 0x28 },
    { SDL_SCANCODE_PAGEDOWN, 0x22 },
    { SDL_SCANCODE_INSERT, 0x2D },
    { SDL_SCANCODE_DELETE, 0x2E },
    { SDL_SCANCODE_LGUI, 0x5B },
    { SDL_SCANCODE_RGUI, 0x5C },
    { SDL_SCANCODE_APPLICATION, 0x5D },
};

// Null means the key is not in the table, and it then produces no key message.
static const KeyRow* FindKey(SDL_Scancode scancode)
{
    for (const KeyRow& k : kKeys)
        if (k.scancode == scancode) return &k;
    return nullptr;
}

// Records the key state and posts the matching message with a Win32 style lParam: repeat count 1,
// scan code from bit 16, then flags.
static void KeyMessage(HWND w, const SDL_KeyboardEvent& key)
{
    const KeyRow* k = FindKey(key.keysym.scancode);
    if (!k) return;
    int down = key.type == SDL_KEYDOWN;
    int alt = (key.keysym.mod & KMOD_ALT) != 0;
    sKeyDown[k->vk] = u8(down);
    int dik = di_DikFromScancode(key.keysym.scancode);
    // The low seven bits are the scan code and bit 7 marks an extended key. DIK_A, 0x1E, gives
    // 0x001E0001; right Ctrl, 0x9D, gives scan code 0x1D and the extended flag.
    LPARAM lParam = 1 | (LPARAM(dik & 0x7F) << 16);
    if (dik & 0x80) lParam |= KF_EXTENDED_BIT;
    if (alt && down) lParam |= KF_ALTDOWN_BIT;
    // The release of Alt itself does not carry the flag that says Alt is held.
    if (alt && !down && k->vk != VK_MENU) lParam |= KF_ALTDOWN_BIT;
    // This flag says that the key was down before the event, which holds for a release and for an
    // automatic repeat.
    if (!down || key.repeat) lParam |= KF_REPEAT_BIT;
    if (!down) lParam |= KF_UP_BIT;
    // Alt, keys held with Alt and F10 are system keys; Ctrl+Alt is not.
    int ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    // Ctrl+Alt is left out because AltGr arrives that way on many keyboards.
    int sys = k->vk == VK_F10 || (alt && !ctrl) || k->vk == VK_MENU;
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    PostMessageA(w, msg, k->vk, lParam);
}

// UTF-8 text into the characters of the window's code page (Latin-1 here); others are dropped.
static void TextMessages(HWND w, const char* text)
{
    const u8* p = reinterpret_cast<const u8*>(text);
    while (*p) {
        u32 c = *p++;
        // The first byte tells how many more follow.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // A continuation byte with no start before it is skipped.
        if (c >= 0x80 && c < 0xC0) continue;
        if (extra) c &= 0x3F >> extra;
        // For the bytes C3 A9, the mask leaves 3, and 3 * 64 + 0x29 gives 0xE9. The loop stops at
        // a byte that is not a continuation, the final zero included, so it does not run past the
        // end.
        for (; extra && (*p & 0xC0) == 0x80; extra--) c = (c << 6) | (*p++ & 0x3F);
        // A sequence cut short is dropped, and reading goes on at the byte that broke it.
        if (extra) continue;
        if (c < 0x100) PostMessageA(w, WM_CHAR, WPARAM(c), 1);
    }
}

// Converts a point of the SDL window to the logical size: in a window 1280 wide with a logical
// width of 640, x 300 becomes 150. SDL is asked for the size, since the real one can differ from
// the stored one.
static void MousePoint(HWND w, int x, int y, int* outX, int* outY)
{
    int winW = w->width, winH = w->height;
    if (w->sdl) SDL_GetWindowSize(w->sdl, &winW, &winH);
    // Multiplied in 64 bits so that the product cannot overflow; a width of 0 is kept out of the
    // division.
    if (w->logicalWidth > 0 && winW > 0) x = int(i64(x) * w->logicalWidth / winW);
    if (w->logicalHeight > 0 && winH > 0) y = int(i64(y) * w->logicalHeight / winH);
    *outX = x;
    *outY = y;
}

// The buttons come from the caller, while Shift and Ctrl are read from SDL's current state.
static WPARAM MouseKeys(Uint32 buttons)
{
    WPARAM keys = 0;
    if (buttons & SDL_BUTTON_LMASK) keys |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) keys |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) keys |= MK_MBUTTON;
    SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) keys |= MK_SHIFT;
    if (mod & KMOD_CTRL) keys |= MK_CONTROL;
    return keys;
}

// Hooks see each event first, whether or not it becomes a message. Mouse and key input is then
// posted, while focus and close requests reach the window procedure at once.
void w32_TranslateEvent(const SDL_Event* event)
{
    for (W32EventHook h : sEventHooks)
        if (h) h(event);
    HWND w = nullptr;
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if ((w = WindowOfEvent(event->key.windowID))) KeyMessage(w, event->key);
        break;
    case SDL_TEXTINPUT:
        if ((w = WindowOfEvent(event->text.windowID))) TextMessages(w, event->text.text);
        break;
    case SDL_MOUSEMOTION:
        if ((w = WindowOfEvent(event->motion.windowID)) && w->dragging) {
            // Keeps the held point under the mouse: held at 20, mouse now at 25, window at 100, so
            // the window moves to 105. If the button is up, its release was missed and the move
            // ends here.
            if (event->motion.state & SDL_BUTTON_LMASK)
                SetWindowPos(w, nullptr, w->x + event->motion.x - w->dragX, w->y + event->motion.y - w->dragY, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            else
                w->dragging = 0;
        } else if (w) {
            int x, y;
            MousePoint(w, event->motion.x, event->motion.y, &x, &y);
            PostMessageA(w, WM_MOUSEMOVE, MouseKeys(event->motion.state), MAKELPARAM(x, y));
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if ((w = WindowOfEvent(event->button.windowID))) {
            int down = event->type == SDL_MOUSEBUTTONDOWN;
            // A left button event during a move belongs to the move.
            if (w->dragging && event->button.button == SDL_BUTTON_LEFT) {
                w->dragging = down;   // the release ends the move and is not a client message
                break;
            }
            UINT msg = 0;
            Uint32 mask = 0;
            switch (event->button.button) {
            case SDL_BUTTON_LEFT:
                msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
                mask = SDL_BUTTON_LMASK;
                break;
            case SDL_BUTTON_RIGHT:
                msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
                mask = SDL_BUTTON_RMASK;
                break;
            case SDL_BUTTON_MIDDLE:
                msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
                mask = SDL_BUTTON_MMASK;
                break;
            default: break;
            }
            // Further buttons have no message here.
            if (!msg) break;
            Uint32 state = sVideoState == 1 ? SDL_GetMouseState(nullptr, nullptr) : 0;
            // SDL's state may not match the moment of this event, so the bit of this button is set
            // for a press and cleared for a release, as the Win32 messages require.
            state = down ? (state | mask) : (state & ~mask);
            int x, y;
            MousePoint(w, event->button.x, event->button.y, &x, &y);
            PostMessageA(w, msg, MouseKeys(state), MAKELPARAM(x, y));
        }
        break;
    case SDL_MOUSEWHEEL:
        if ((w = WindowOfEvent(event->wheel.windowID))) {
            // One notch is 120 in Win32. SDL reports a flipped wheel with the opposite sign, which
            // is turned back here.
            int delta = event->wheel.y * 120;
            if (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
            // The distance is a signed value in the high word: -120 becomes 0xFF88, and wParam
            // 0xFF880000.
            PostMessageA(w, WM_MOUSEWHEEL, WPARAM(DWORD(WORD(delta)) << 16), 0);
        }
        break;
    case SDL_WINDOWEVENT:
        if (!(w = WindowOfEvent(event->window.windowID))) break;
        switch (event->window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // CreateWindowExA may have activated the window before SDL reports the focus; this
            // test avoids sending the messages twice.
            if (sActive != w || !sAppActive) Activate(w);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A loss reported for a window that is no longer the active one changes nothing.
            if (sActive == w) Deactivate();
            break;
        case SDL_WINDOWEVENT_EXPOSED: w->invalid = 1; break;
        // A request, not an order: the window procedure may refuse it, and by default it ends in
        // DestroyWindow.
        case SDL_WINDOWEVENT_CLOSE: SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0); break;
        default: break;
        }
        break;
    case SDL_QUIT:
        if ((w = w32_GetMainWindow())) SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    default: break;
    }
}

void w32_PumpEvents()
{
    // SDL's event system must be started before it is polled.
    if (!sVideoState) w32_InitVideo();
    SDL_Event event;
    while (SDL_PollEvent(&event)) w32_TranslateEvent(&event);
}

// Setting a limit also starts the count again.
void w32_SetEmptyPollLimit(int polls)
{
    sEmptyPollLimit = polls;
    sEmptyPolls = 0;
}

void w32_SetQuitCharacter(int c) { sQuitChar = c & 0xFF; }

// The window takes over the given SDL window and will destroy it later. The old one is destroyed
// unless it is the same, and null leaves the window without one. The class icon is applied again
// because it belonged to the old SDL window.
void w32_ReplaceSdlWindow(HWND window, SDL_Window* sdl)
{
    HWND w = Live(window);
    if (!w) return;
    if (w->sdl && w->sdl != sdl) SDL_DestroyWindow(w->sdl);
    w->sdl = sdl;
    if (sdl && w->cls->icon) w32_ApplyIcon(sdl, w->cls->icon);
}

void w32_SetIdleHookForTest(W32IdleHook hook) { sIdleHook = hook; }

// Holds nest: two holds need two releases before polls count again. Extra releases are ignored and
// do not take the count below 0.
void w32_HoldEmptyPollCount(int hold) { sPollHolds = hold ? sPollHolds + 1 : (sPollHolds > 0 ? sPollHolds - 1 : 0); }

// Returns windows, classes, queue and input state to their start. Windows go without WM_DESTROY.
// SDL stays initialised, and event hooks, registered message names and the empty poll limit are
// kept.
void w32_ResetForTest()
{
    w32_ResetGdiForTest();
    sIdleHook = nullptr;
    for (HWND__& w : sWindows)
        if (w.used) {
            if (w.sdl) SDL_DestroyWindow(w.sdl);
            w = HWND__{};
        }
    for (WindowClass& c : sClasses) c = WindowClass{};
    sQueueHead = sQueueCount = 0;
    sQuitPosted = sQuitCode = 0;
    sActive = sFocus = sCapture = nullptr;
    sAppActive = 0;
    sCursorCount = 0;
    sEmptyPolls = 0;
    sPollHolds = 0;
    sQuitChar = 0;
    for (u8& k : sKeyDown) k = 0;
    if (sVideoState) {
        SDL_Event event;
        // Throws away events left over from the windows just destroyed, so that the next test does
        // not receive them.
        while (SDL_PollEvent(&event)) {}
    }
}
