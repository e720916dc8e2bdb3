// setup/hwsetup.h — the hardware set-up program: the settings file it shares with the game, the
// display devices, the 3-D sound providers, the skinned window and its buttons.
#pragma once

#include "compat/mss.h"
#include "compat/wingdi.h"
#include "foundation/types.h"
#include "platform/device.h"

// ---- the settings file "QUILLHAVEN.INI": magic, record, the game's key record ----
constexpr u32 SETTINGS_MAGIC = 0x2E482E51;   // "Q.H."
constexpr int SETTINGS_RECORD_SIZE = 316;
constexpr int KEY_RECORD_SIZE = 58;   // passed through, never read
constexpr int PROVIDER_NAME_SIZE = 260;

constexpr u32 sfl_EAX_ON = 0x1;         // EAX room effect on
constexpr u32 sfl_EAX_PROVIDER = 0x2;   // the chosen provider offers EAX

// The 316 bytes after the magic, in file order (read and written field by field).
struct SettingsRecord {
    u32 effectsVolume;
    u32 musicVolume;
    u32 speechVolume;
    float gamma;
    u8 driverGuid[16];
    u8 deviceGuid[16];
    u32 colourDepth;   // 16, 24 or 32
    char providerName[PROVIDER_NAME_SIZE];
    u32 soundFlags;   // sfl_ bits
};

extern SettingsRecord gSettingsRecord;
extern u8 gKeyRecord[KEY_RECORD_SIZE];
extern int gKeyRecordRead;   // all 58 bytes of the key record arrived

// ---- display devices ----
constexpr int DEVICE_NAME_SLOTS = 8;   // the dialog offers at most this many devices
constexpr int DEVICE_NAME_SIZE = 260;
extern DisplayDevice* gDeviceList;   // the platform layer's table, or null
extern char gDeviceNames[DEVICE_NAME_SLOTS][DEVICE_NAME_SIZE];
extern int gDeviceCount;
extern int gCurrentDevice;

// ---- 3-D sound providers ----
struct ProviderRank {
    const char* name;   // prefix of the provider's name; null in the closing default row
    i32 slot;           // 0..3 a fixed place, 4 an unlisted provider, -1 never offered
    i32 priority;
    i32 textClass;   // 0..3: string 110 + class
    u32 flags;       // 0x2 offers EAX, 0x1 the EAX switch starts on
};

struct ProviderSlot {
    i32 priority;
    i32 textClass;
    u32 flags;
    char name[PROVIDER_NAME_SIZE];   // empty: a free slot
};

constexpr int PROVIDER_SLOTS = 32;
constexpr int PROVIDER_RANKS = 13;
constexpr int PROVIDER_TEXT_SIZE = 127;
constexpr int IDS_PROVIDER_TEXT = 110;   // 110..113, one text a class

extern const ProviderRank gProviderRanks[PROVIDER_RANKS];
extern ProviderSlot gProviderSlots[PROVIDER_SLOTS];
extern int gProviderCount;
extern int gCurrentProvider;            // -1 while unset
extern ProviderSlot* gChosenProvider;   // null when no provider is chosen
extern int gBestProvider;
extern char gProviderTexts[4][PROVIDER_TEXT_SIZE];

// ---- the skinned window ----
struct SkinButton {
    i16 x, y, width, height;
    i16 normal, selected, pressedOrDisabled;   // indices into gSkinBitmaps
    u16 flags;
};
static_assert(sizeof(SkinButton) == 16);

constexpr u16 sbf_SELECTED = 0x1;
constexpr u16 sbf_PRESSED = 0x2;
constexpr u16 sbf_DISABLED = 0x4;
constexpr u16 sbf_HOVER = 0x8;
constexpr u16 sbf_TEXT = 0x1000;
constexpr u16 sbf_PUSH = 0x2000;
constexpr u16 sbf_RADIO = 0x4000;
constexpr u16 sbf_CHECK = 0x8000;
constexpr u16 sbf_KIND = sbf_TEXT | sbf_PUSH | sbf_RADIO | sbf_CHECK;

constexpr int SKIN_BITMAPS = 33;
constexpr int SKIN_BUTTONS = 17;     // then the row with x 0
constexpr int SKIN_SHAPE = 0;        // index of bitmap 141, the outline
constexpr int SKIN_BACKGROUND = 1;   // index of bitmap 142
constexpr int SETUP_WIDTH = 640;
constexpr int SETUP_HEIGHT = 480;
constexpr WORD IDI_SETUP = 107;
constexpr WORD IDR_SETUP_REGION = 164;
constexpr COLORREF SETUP_TEXT_COLOUR = 0x233131;

// Rows of gSkinButtons.
constexpr int btn_DEVICE_BACK = 0, btn_DEVICE_NEXT = 1, btn_DEPTH16 = 2, btn_DEPTH16_LABEL = 3, btn_DEPTH32 = 4,
              btn_DEPTH32_LABEL = 5, btn_PROVIDER_BACK = 6, btn_PROVIDER_NEXT = 7, btn_EAX = 8, btn_EAX_LABEL = 9,
              btn_START = 10, btn_SAVE = 11, btn_CANCEL = 12, btn_DEFAULTS = 13, btn_DEVICE_TEXT = 14,
              btn_PROVIDER_TEXT = 15, btn_CLASS_TEXT = 16;

extern const WORD gSkinBitmapIds[SKIN_BITMAPS];
extern HBITMAP gSkinBitmaps[SKIN_BITMAPS];
extern SkinButton gSkinButtons[SKIN_BUTTONS + 1];
extern u16 gDrawnFlags[SKIN_BUTTONS];
extern HFONT gSetupFont;
extern HWND gSetupWindow;
extern HINSTANCE gSetupInstance;
void hws_ResetSkinButtons();                      // the rows with their start flags
extern const W32StringResource gSetupStrings[];   // the program's string resources
extern const int gSetupStringCount;

// ---- the mouse ----
extern SkinButton* gHitButton;   // under the mouse, or null
extern int gHitIndex;            // its row, or -1
extern SkinButton* gPressedButton;
extern int gPressAllowed;

// ---- start-up, settings file and game start ----
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
void hws_SaveSettings();
int hws_GetInstallPath(char* buffer, u32* size);
void hws_StartGame(const char* directory, const char* program, HWND window);
void hws_StartFromInstallFolder(HWND window);   // the start button: save, find the folder, start

// ---- providers ----
void hws_BuildProviderList();   // start-up step 7
void hws_RankProvider(const char* providerName);
void hws_CompactProviders();   // counts, closes the gaps, finds the best (after the ranking)
void hws_ChooseProvider();     // the saved name, else the best
// The sound library calls of the enumeration; a test lists providers of its own.
struct HwsSoundOps {
    char* (*setRedistDirectory)(const char* dir);
    S32 (*startup)();
    void (*shutdown)();
    S32 (*setPreference)(U32 number, S32 value);
    S32 (*waveOutOpen)(HDIGDRIVER* driver, LPHWAVEOUT waveOut, S32 deviceId, LPWAVEFORMAT format);
    void (*waveOutClose)(HDIGDRIVER driver);
    S32 (*enumerate3DProviders)(HPROENUM* next, HPROVIDER* provider, char** name);
    M3DRESULT (*open3DProvider)(HPROVIDER provider);
    void (*close3DProvider)(HPROVIDER provider);
};
extern HwsSoundOps gHwsSoundOps;   // the sound library's calls unless a test replaced them
extern const HwsSoundOps kHwsSoundLibrary;

// ---- window and drawing ----
ATOM hws_RegisterClass(HINSTANCE instance);
LRESULT hws_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int hws_CreateWindow(HINSTANCE instance, int show);   // start-up step 8; 0 when no window
void hws_DeleteBitmaps();                             // clean-up: the bitmaps and the font
int hws_HandleCreate(HWND window);
void hws_HandleDestroy(HWND window);
void hws_SetWindowRegion(HDC dc);
void hws_DrawWindow(HWND window);
int hws_DrawBackground(HWND window, HDC dc);
void hws_DrawButtons(HWND window);

// ---- buttons ----
void hws_ApplyStateRules();
void hws_HandleMouseMove(HWND window, int x, int y);
void hws_HandleButtonDown(HWND window, int keys, int x, int y);
void hws_HandleButtonUp(HWND window);
