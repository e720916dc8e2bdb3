// platform/velum.cpp — start-up and clean-up of the platform library, its window procedure and the
// message pump.
#include "platform/velum.h"

#include "compat/d3d.h"
#include "compat/ddraw.h"
#include "compat/file.h"
#include "platform/device.h"
#include "platform/display.h"
#include "platform/dsound.h"
#include "platform/input.h"
#include "platform/version.h"

#include <cstdlib>
#include <cstring>

// Brings up the window, DirectDraw and Direct3D, then input and sound, and takes them down again,
// with the shared state in gDxStartup. dx_Init stops at the first failing step and leaves through
// Fail, which records the code and runs dx_CleanUp, so a failed start releases what it had built.
// For the library's own window, messages go from dx_ProcessMessages to dx_WindowProc, which
// answers some itself and passes the others to the application's hook and the default procedure.
// The hook and the selected device outlive dx_CleanUp and carry over to the next dx_Init.
static const char kClassName[] = "VELUM 2.0 Window";
constexpr DWORD kWindowStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION;
constexpr DWORD kLevelWindowed = DDSCL_NORMAL | DDSCL_FPUPRESERVE;
// DirectDraw accepts DDSCL_EXCLUSIVE only together with DDSCL_FULLSCREEN, so the two must stay
// paired.
constexpr DWORD kLevelFullScreen = DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_FPUSETUP;
constexpr DWORD kClassContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

DxStartup gDxStartup;
DxResult gDxLastError;
const char* gDxLastErrorText = "No error.";

void dx_RecordError(DxResult code)
{
    gDxLastError = code;
    gDxLastErrorText = dx_GetResultText(code);
}

// "MATRIX.TGA": 256 x 256, 8-bit colour-mapped, no image id. A missing file is no error.
static void LoadFallbackTexture()
{
    FILE* f = fopen("MATRIX.TGA", "rb");
    if (!f) return;
    // Zeroed, so that a short file leaves black texels rather than stale memory.
    u8* buffer = static_cast<u8*>(std::calloc(1, DX_FALLBACK_BUFFER));
    if (!buffer) {
        fclose(f);
        return;
    }
    gDxStartup.fallbackBuffer = buffer;
    gDxStartup.fallbackLoaded = 1;
    u8 header[18];
    size_t got = std::fread(header, 1, sizeof header, f);
    // Each read runs only if the one before it was complete. A file that ends inside the header
    // leaves got below 18, so the later test for 768 fails as well and the pixels stay zero.
    if (got == sizeof header) got = std::fread(buffer, 1, 768, f);
    u8* palette = buffer + DX_FALLBACK_PIXELS;
    // The raw colour map lies in bytes 0 to 767 and the palette starts at 65536, so they cannot
    // overlap. Entry 2, for example, takes bytes 6, 7 and 8 and goes to palette bytes 8 to 11 in
    // reverse order.
    for (int i = 0; i < 256; i++) {
        palette[4 * i + 0] = buffer[3 * i + 2];   // the file's colour map is blue, green, red
        palette[4 * i + 1] = buffer[3 * i + 1];
        palette[4 * i + 2] = buffer[3 * i + 0];
        palette[4 * i + 3] = 255;
    }
    // The colour map was read into space that belongs to the first three pixel rows; clearing it
    // keeps its bytes from showing as texels if the pixels are cut short.
    std::memset(buffer, 0, 768);
    if (got == 768) got = std::fread(buffer, 1, DX_FALLBACK_PIXELS, f);
    (void)got;
    TextureEntry& e = gDxStartup.fallback;
    e = TextureEntry{};
    e.pixels8 = buffer;
    e.palette = reinterpret_cast<u32*>(palette);
    e.keyIndex = 256;
    e.colourKey = 0xFF00FF;   // magenta is transparent
    fclose(f);
}

static DxResult Fail(DxResult code)
{
    dx_RecordError(code);
    dx_CleanUp();
    return code;
}

DxResult dx_Init(DxInitFlags flags, const char* title, HINSTANCE instance, HWND window)
{
    DxStartup& s = gDxStartup;
    if (!s.fallbackLoaded) LoadFallbackTexture();
    // Done once per process: a later dx_Init must not wipe the table or reset a device chosen in
    // between.
    if (!s.deviceTableReady) {
        s.deviceTableReady = 1;
        s.device = &gDisplayDevices[0];
        std::memset(gDisplayDevices, 0, sizeof gDisplayDevices);
    }
    s.windowed = (flags & dxf_WINDOWED) != 0;
    s.wantZBuffer = (flags & dxf_NOZBUFFER) == 0;
    s.allowDouble = (flags & dxf_NODOUBLE) == 0;

    if (flags != 0) {
        int ddraw = (flags & (dxf_DDRAW | dxf_D3D)) != 0;
        if (!window) {
            // Set before the class is registered, so that a failure from here on makes dx_CleanUp
            // undo the window and the class.
            s.ownsWindow = 1;
            s.instance = instance;
            std::memset(s.title, 0, sizeof s.title);
            if (title) std::strncpy(s.title, title, DX_TITLE_SIZE - 1);
            WNDCLASSA wc{};
            wc.style = 0;
            wc.lpfnWndProc = dx_WindowProc;
            wc.hInstance = instance;
            wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
            wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            wc.lpszClassName = kClassName;
            if (!RegisterClassA(&wc)) return Fail(dxe_NOCLASS);
            DWORD exStyle = ddraw && !s.windowed ? WS_EX_TOPMOST : 0;
            HWND w = CreateWindowExA(exStyle, kClassName, s.title, kWindowStyle, 0, 0, 256, 64, nullptr, nullptr,
                                     instance, nullptr);
            if (!w) return Fail(dxe_NOWINDOW);
            // Windows already calls dx_WindowProc during CreateWindowExA, before this line, so a
            // hook must use the handle it is passed and not dx_GetWindow.
            s.window = w;
            SetFocus(w);
            UpdateWindow(w);
        } else {
            s.ownsWindow = 0;
            s.window = window;
        }

        if (ddraw) {
            void* object = nullptr;
            HRESULT hr = CoCreateInstance(CLSID_DirectDraw, nullptr, kClassContext, IID_IDirectDraw7, &object);
            if (FAILED(hr)) return Fail(hr);
            s.ddraw = static_cast<IDirectDraw7*>(object);
            GUID* driver = (flags & dxf_D3D) && s.device ? &s.device->ddrawGuid : nullptr;
            // An object made by CoCreateInstance is bound to no driver yet; other DirectDraw calls
            // fail until Initialize succeeds. A null GUID selects the active display driver.
            hr = s.ddraw->Initialize(driver);
            if (FAILED(hr)) return Fail(hr);

            if (s.windowed) {
                hr = s.ddraw->CreateClipper(0, &s.clipper, nullptr);
                if (FAILED(hr)) return Fail(hr);
                hr = s.clipper->SetHWnd(0, s.window);
                if (FAILED(hr)) return Fail(hr);
                hr = s.ddraw->SetCooperativeLevel(s.window, kLevelWindowed);
            } else {
                hr = s.ddraw->SetCooperativeLevel(s.window, kLevelFullScreen);
            }
            if (FAILED(hr)) return Fail(hr);

            if (flags & dxf_D3D) {
                object = nullptr;
                hr = s.ddraw->QueryInterface(IID_IDirect3D7, &object);
                if (FAILED(hr)) return Fail(hr);
                s.d3d = static_cast<IDirect3D7*>(object);
                dx_SetGamma(1.0f);
            }
        }
    }

    // Input and sound start even when flags is 0, and come after the window because they receive
    // its handle. Only negative results count as failure.
    DxResult r = dx_InitInput(flags, instance, s.window);
    if (r < 0) return Fail(r);
    r = dx_InitSound(flags, instance, s.window);
    if (r < 0) return Fail(r);

    // Without any window there is no screen to hide the cursor on.
    if (flags != 0 && !s.windowed) ShowCursor(FALSE);
    return 0;
}

// Can run after a partial start or twice: each object is tested first and its pointer cleared.
// Display mode, sound and input go first, while the window and DirectDraw still exist.
DxResult dx_CleanUp()
{
    DxStartup& s = gDxStartup;
    dx_FreeDisplayMode();
    dx_FreeSound();
    dx_CleanUpInput();
    if (s.d3d) {
        IDirect3D7* d3d = s.d3d;
        s.d3d = nullptr;
        d3d->Release();
    }
    if (s.clipper) {
        IDirectDrawClipper* clipper = s.clipper;
        s.clipper = nullptr;
        clipper->Release();
    }
    if (s.ddraw) {
        IDirectDraw7* ddraw = s.ddraw;
        s.ddraw = nullptr;
        ddraw->Release();
    }
    HWND window = s.window;
    s.window = nullptr;
    if (s.ownsWindow) {
        s.ownsWindow = 0;
        if (window) DestroyWindow(window);
        // The class can only be removed once its window is destroyed.
        UnregisterClassA(kClassName, s.instance);
    }
    if (s.ddrawModule) {
        FreeLibrary(s.ddrawModule);
        s.ddrawModule = nullptr;
    }
    if (s.fallbackBuffer) std::free(s.fallbackBuffer);
    s.fallbackBuffer = nullptr;
    s.fallbackLoaded = 0;
    s.fallback = TextureEntry{};
    return 0;
}

void dx_SetMessageHook(DxMessageHook hook) { gDxStartup.hook = hook; }

HWND dx_GetWindow() { return gDxStartup.window; }

LRESULT dx_WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DxStartup& s = gDxStartup;
    if (!s.autoPlayRegistered) {
        s.autoPlayRegistered = 1;
        s.autoPlayMessage = RegisterWindowMessageA("QueryCancelAutoPlay");
    }
    // Registration returns 0 on failure, and 0 is also WM_NULL, hence the first test.
    if (s.autoPlayMessage != 0 && msg == s.autoPlayMessage) return 1;   // cancel the CD's AutoPlay
    if (msg == WM_SYSCOMMAND) {
        // Windows uses the low four bits of the command internally: 0xF093 must be masked to
        // 0xF090 to match SC_MOUSEMENU.
        WPARAM command = wParam & 0xFFF0;
        if (command == SC_MOUSEMENU || command == SC_KEYMENU || command == SC_SCREENSAVE || command == SC_MONITORPOWER)
            return 1;
    }
    if (msg == WM_POWERBROADCAST) return BROADCAST_QUERY_DENY;
    if (s.hook) {
        s.hook(window, msg, wParam, lParam);
        // BeginPaint and EndPaint mark the window as painted; otherwise Windows would keep sending
        // WM_PAINT if the hook did not do so.
        if (msg == WM_PAINT) {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
        }
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

// Empties the queue without waiting. It returns 1 to go on, or the exit code on WM_QUIT, so
// PostQuitMessage(0) gives 0.
int dx_ProcessMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return int(msg.wParam);
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 1;
}
