// platform/frame.h — frame control: present and clear, vertical blanks, locking the back buffer,
// restoring surfaces, and reading the front surface back (TGA screenshots, thumbnail samples).
#pragma once

#include "platform/display.h"
#include "platform/velum.h"

// The screenshot file: 18-byte header, 24-bit pixels (blue, green, red; rows from the top), the
// 26-byte TGA 2.0 footer.
constexpr int TGA_HEADER_SIZE = 18;
constexpr int TGA_FOOTER_SIZE = 26;

void dx_FlipScreen();
void dx_WaitVerticalBlank(int n);
void dx_ClearScreen();
void dx_PresentRect(RECT* rect, HWND window);
void dx_LockBackBuffer(ScreenEnv* env);
void dx_UnlockBackBuffer();
DxResult dx_SaveScreenshot(const char* fileName);
DxResult dx_SaveScreenRect(const char* fileName, int x, int y, int width, int height);
DxResult dx_WriteTga(const char* fileName, int x, int y, int width, int height);
DxResult dx_GrabScreen(u8* buffer, int stepX, int stepY);
DxResult dx_RestoreSurfaces();
const char* dx_GetErrorText();
