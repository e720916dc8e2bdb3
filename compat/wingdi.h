// compat/wingdi.h — our stand-in for the GDI and resource calls of the set-up program: the window
// surface as a device context, memory device contexts with bitmaps from our BMP files, BitBlt,
// text through SDL_ttf, regions and the window shape, and the program's resources by ID.
#pragma once

#include "compat/win32.h"

using COLORREF = DWORD;   // 0x00BBGGRR
constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(BYTE(r) | (WORD(BYTE(g)) << 8) | (DWORD(BYTE(b)) << 16));
}
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// ---- device contexts ----
HDC GetDC(HWND window);   // the window's surface; ReleaseDC shows what was drawn
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);   // a memory context; a bitmap selected into it is its surface
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);   // a bitmap or a font; the previous one
BOOL DeleteObject(HGDIOBJ object);              // a bitmap, font or region
COLORREF GetPixel(HDC dc, int x, int y);        // CLR_INVALID outside the surface

constexpr DWORD SRCCOPY = 0x00CC0020;
// Copies the part of the rectangle that lies inside both the source and the destination.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);

// ---- bitmaps ----
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
int GetObjectA(HGDIOBJ object, int size, LPVOID out);   // a bitmap's BITMAP (bits not exposed)

// ---- text (Liberation Sans stands in for Arial and every other face) ----
constexpr int LF_FACESIZE = 32;
struct LOGFONTA {
    LONG lfHeight;   // > 0 cell height, < 0 character height, 0 default (pixels)
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;   // 700 and above: the bold face
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE ANTIALIASED_QUALITY = 4;   // our text is always antialiased
HFONT CreateFontIndirectA(const LOGFONTA* font);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
int SetBkMode(HDC dc, int mode);                                // the previous mode
COLORREF SetTextColor(HDC dc, COLORREF colour);                 // the previous colour
COLORREF SetBkColor(HDC dc, COLORREF colour);                   // behind opaque text
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);   // (x, y): top-left of the first cell

constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_NOPREFIX = 0x0800;   // '&' is never a prefix here: the flag changes nothing
// Lines break at '\n'; each line is centred in the rectangle with DT_CENTER; clipped to the
// rectangle unless DT_NOCLIP. The result is the height of the text. A length of -1: up to the zero.
int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);

// ---- regions ----
struct RGNDATAHEADER {
    DWORD dwSize;   // 32
    DWORD iType;    // RDH_RECTANGLES
    DWORD nCount;   // rectangles that follow
    DWORD nRgnSize;
    RECT rcBound;
};
struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];   // nCount RECTs
};
constexpr DWORD RDH_RECTANGLES = 1;
struct XFORM;

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int ERROR = 0;   // results of CombineRgn
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
// The region of the rectangles of a region-data block of `size` bytes; null for a block that is
// short, not of rectangles, or counts more rectangles than it holds.
HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data);
int CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode);   // dest may be a source
BOOL EqualRgn(HRGN a, HRGN b);
BOOL PtInRegion(HRGN region, int x, int y);
// The window takes the region (it must not be deleted afterwards) and shows only what lies inside.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw);

// System colours (a class brush may be one plus the colour's index).
constexpr int COLOR_WINDOW = 5;

// ---- the desktop, the caption and the working folder ----
// Hit codes: WM_NCLBUTTONDOWN with HTCAPTION and the client point moves the window with the mouse
// until the left button is released.
constexpr WPARAM HTCLIENT = 1;
constexpr WPARAM HTCAPTION = 2;
constexpr UINT SPI_GETWORKAREA = 0x0030;
BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID out, UINT winIni);   // work area only
BOOL SetCurrentDirectoryA(LPCSTR path);

// ---- resources: files "RES\<kind>\<id>.<ext>" found through the file layer, strings from the
// program's own table ----
struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;
#define RT_RCDATA MAKEINTRESOURCEA(10)
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);   // "RES\BITMAP\<id>.BMP" (1, 4, 8, 24 or 32 bits)
// "RES\RCDATA\<id>.BIN"; the data stays loaded until the program ends, as a module's resources do.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
// The string of that id into buffer (cut to size - 1 characters, always ended); its length, 0 when
// the program has no such string.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// The program's string table (what a resource script holds); the program hands it over at start.
struct W32StringResource {
    UINT id;
    const char* text;
};
void w32_SetStringResources(const W32StringResource* table, int count);

// ---- for tests ----
// The window's surface as drawn (0x00RRGGBB, width x height, rows top-down); null for no surface.
const DWORD* w32_GetWindowPixels(HWND window, int* width, int* height);
HRGN w32_GetWindowRegion(HWND window);   // the region set on the window, or null
