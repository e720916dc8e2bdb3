// shell/app.h — application start-up, the window procedure and video mode; the screen and mouse
// words it writes are in shell/screen.h.
#pragma once

#include "compat/win32.h"
#include "foundation/types.h"
#include "shell/screen.h"

struct DisplayDevice;
struct InputMapEntry;
struct ScreenEnv;

constexpr int APP_PATH_SIZE = 260;
constexpr int PAUSE_CODES = 6;
constexpr int PAUSE_CODE_SIZE = 16;

// The font of an Asian language (6..9) and its glyph cache; the text code draws from them.
constexpr int ASIAN_GLYPHS_MAX = 3000;
constexpr int ASIAN_GLYPH_BYTES = 32;   // 16 x 16 pixels, one bit each
constexpr int ASIAN_WIDTHS = 128;
constexpr int GLYPH_CACHE_SIZE = 256;
struct AsianFont {
    u8 bitExpand[256][8];   // entry b, byte k = bit k of b
    u16 codes[ASIAN_GLYPHS_MAX];
    u8 glyphs[ASIAN_GLYPHS_MAX][ASIAN_GLYPH_BYTES];
    u8 widths[ASIAN_WIDTHS];   // of the ASCII characters
    int count;                 // glyphs kept
    int hasWidths;
    u16 cache[GLYPH_CACHE_SIZE][2];   // {first word, mark}; marked slots are emptied every frame
    int pageChanged;                  // the glyph page must be uploaded again
};

// The drive queries of the CD search (the Win32 calls; tests put a drive list of their own in).
struct AppDriveQueries {
    DWORD (*logicalDrives)();
    UINT (*driveType)(LPCSTR root);
    BOOL (*volumeLabel)(LPCSTR root, LPSTR label, DWORD labelSize);
};

extern char gCdPath[APP_PATH_SIZE];
extern char gMoviePath[APP_PATH_SIZE];
extern const InputMapEntry* gMouseButtonMap;
extern ScreenEnv gScreenEnv;
extern AsianFont gAsianFont;
extern AppDriveQueries gAppDrives;
extern char gPauseCodes[PAUSE_CODES][PAUSE_CODE_SIZE];
extern u8 gPauseCodeProgress[PAUSE_CODES];

int app_Startup(HINSTANCE instance);
int app_SetVideoMode();
void app_ShowDxError(int code);
void app_Shutdown();
void app_SetMouseButtonMap(const InputMapEntry* list);
LRESULT app_WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// Steps of the start-up, each on its own so that it can be checked.
int app_FindCd(char* root);   // 1 and "X:\\" of the labelled CD-ROM drive, else 0
DisplayDevice* app_ChooseDevice(DisplayDevice* table, const u8 driverGuid[16], const u8 deviceGuid[16]);
int app_ChooseColourDepth(int depth, u32 caps);   // the depth the device can show
int app_LoadAsianFont(const char* name);          // glyphs kept, or -1 without the file
u32 app_AdvancePauseCodes(int ch);                // bit i: code i was completed by ch
// F2 with another spell than the vortex: a running spell effect with more than 360 ticks left
// gets 360 (and 1024 at the head of its creature block) and is forgotten.
void app_CutSpellEffect();
