// compat/win32/internal.h — what the windows and the GDI stand-in tell each other.
#pragma once

#include "compat/win32.h"

// gdi.cpp, for window.cpp.
HDC w32_BeginWindowPaint(HWND window);       // the context of BeginPaint
void w32_EndWindowPaint(HDC dc);             // EndPaint: shows the surface
void w32_ForgetWindowSurface(HWND window);   // the window is being destroyed
void w32_ResetGdiForTest();
HICON w32_LoadIconResource(LPCSTR name);           // "RES\ICON\<id>.BMP", or null
void w32_ApplyIcon(SDL_Window* sdl, HICON icon);   // a resource icon as the window's icon

// window.cpp, for gdi.cpp.
void w32_ReplaceSdlWindow(HWND window, SDL_Window* sdl);   // the old SDL window is destroyed
