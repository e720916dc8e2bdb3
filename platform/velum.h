// platform/velum.h — the platform library's entry: start-up and clean-up, the window, the message
// pump, the start flags, the result codes and the last error.
#pragma once

#include "compat/win32.h"
#include "foundation/types.h"
#include "platform/version.h"
#include "platform/texupload.h"

struct IDirectDraw7;
struct IDirectDrawClipper;
struct IDirect3D7;
struct DisplayDevice;

// The 32-bit start flag word of dx_Init; the input and sound start-ups read the same word.
using DxInitFlags = u32;
constexpr DxInitFlags dxf_DDRAW = 0x00000001;
constexpr DxInitFlags dxf_D3D = 0x00000002;
constexpr DxInitFlags dxf_NOZBUFFER = 0x00000004;
constexpr DxInitFlags dxf_SOUND = 0x00000018;   // either bit starts the sound part
constexpr DxInitFlags dxf_KEYBOARD = 0x00000020;
constexpr DxInitFlags dxf_KEYBOARD_EXCL = 0x00000040;
constexpr DxInitFlags dxf_MOUSE = 0x00000080;
constexpr DxInitFlags dxf_MOUSE_EXCL = 0x00000100;
constexpr DxInitFlags dxf_JOYSTICK = 0x00000200;
constexpr DxInitFlags dxf_BUFFERED = 0x00000400;
constexpr DxInitFlags dxf_NODOUBLE = 0x40000000;
constexpr DxInitFlags dxf_WINDOWED = 0x80000000;

// 0 success, a negative DirectX HRESULT passed through, or one of the library's own codes.
using DxResult = i32;
constexpr DxResult dxe_NOWINDOW = -3;
constexpr DxResult dxe_NOCLASS = -4;
constexpr DxResult dxe_NODDRAW = -5;
constexpr DxResult dxe_NOTEXTURE = -7;
constexpr DxResult dxe_DEPTHLOW = -8;
constexpr DxResult dxe_DEPTHHIGH = -10;
constexpr DxResult dxe_NOMATCH = -11;
constexpr DxResult dxe_NO3D = -12;
constexpr DxResult dxe_NOMODE = -13;
constexpr DxResult dxe_NOMEMORY = -14;
constexpr DxResult dxe_NOFILE = -15;

// The application's window procedure; its result is ignored.
using DxMessageHook = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

constexpr int DX_TITLE_SIZE = 256;   // at most 255 characters
constexpr int DX_FALLBACK_PIXELS = 65536;
constexpr int DX_FALLBACK_BUFFER = 65536 + 1024;   // pixels, then 256 palette entries R, G, B, 255

// The library's start-up state (one instance, owned by the library).
struct DxStartup {
    HWND window;
    int ownsWindow;
    HINSTANCE instance;
    char title[DX_TITLE_SIZE];
    int windowed;      // dxf_WINDOWED
    int wantZBuffer;   // not dxf_NOZBUFFER
    int allowDouble;   // not dxf_NODOUBLE
    IDirectDraw7* ddraw;
    IDirectDrawClipper* clipper;
    IDirect3D7* d3d;
    DisplayDevice* device;   // the selected record of the device table
    int deviceTableReady;    // the first dx_Init has pointed `device` at the table
    HMODULE ddrawModule;     // a DirectDraw library module still held, freed by dx_CleanUp
    TextureEntry fallback;   // "MATRIX.TGA", drawn for any page the set does not hold
    u8* fallbackBuffer;
    int fallbackLoaded;
    DxMessageHook hook;
    UINT autoPlayMessage;   // "QueryCancelAutoPlay"
    int autoPlayRegistered;
};

extern DxStartup gDxStartup;

// The last error: the code and its text of the last failing start-up or mode-set step.
extern DxResult gDxLastError;
extern const char* gDxLastErrorText;
void dx_RecordError(DxResult code);   // stores code and dx_GetResultText (code)

DxResult dx_Init(DxInitFlags flags, const char* title, HINSTANCE instance, HWND window);
DxResult dx_CleanUp();
void dx_SetMessageHook(DxMessageHook hook);
int dx_ProcessMessages();
HWND dx_GetWindow();
LRESULT dx_WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
