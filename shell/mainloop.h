// shell/mainloop.h — start-up, the main loop, the game-mode word and the frame's input word.
#pragma once

#include "compat/win32.h"
#include "foundation/types.h"
#include "platform/input.h"

struct InputMapEntry;
struct KeyRepeatTable;
struct MenuItem;

// Game-mode bits; the number of the lowest set bit is the mode index.
constexpr u32 mode_STARTMENU = 0x1;
constexpr u32 mode_OPTIONS = 0x2;
constexpr u32 mode_KEYCONFIG = 0x4;
constexpr u32 mode_SEQUENCE = 0x8;
constexpr u32 mode_CONVERSATION = 0x10;
constexpr u32 mode_TUTORIAL = 0x20;
constexpr u32 mode_MENU = 0x40;
constexpr u32 mode_MAPSCREEN = 0x80;
constexpr u32 mode_QUESTLOG = 0x100;
constexpr u32 mode_LOADSAVE = 0x200;
constexpr u32 mode_LIFT = 0x400;
constexpr u32 mode_PLAY = 0x800;
constexpr u32 mode_LEVELUP = 0x1000;
constexpr u32 mode_TRADER = 0x2000;
constexpr u32 mode_DYING = 0x4000;
constexpr u32 mode_AFTERDEATH = 0x8000;
constexpr u32 mode_RESTORE = 0x10000;
constexpr u32 mode_FADEOUT = 0x20000;
constexpr u32 mode_ATTRACT = 0x40000;

constexpr int MODE_TABLE_SIZE = 16;
constexpr int MOVIE_LIST_SIZE = 15;

extern u32 gGameMode;
extern u32 gModeSeen;    // -1 forces the input settings to be applied again
extern u32 gInputWord;   // low 16 bits: this frame's input
extern u32 gPrevInputWord;
extern u32 gReleasedBits;   // bits released this frame
extern u32 gPauseWord;      // bit 0 pause list open, bit 1 a screen holds the game
extern u32 gPauseListOpen;
extern u32 gSuppressInput;
extern u32 gControlLockReasons;
extern u16 gLockedInputBits;
extern u32 gSaveAllowed;
extern u32 gSavePossible;
extern u32 gThumbnailCountdown;
extern u32 gQuitRequested;
extern u32 gAppActive;
extern u16 gSteerHeading;   // 0xFFFF: none; reset every frame
extern u32 gFrameCounter;
extern u32 gCheatMode;   // bit 0 invulnerable with refill, 2 free walking

extern const u16 gModeKeyMask[MODE_TABLE_SIZE];
extern const KeyRepeatTable* gModeKeyRepeat[MODE_TABLE_SIZE];
extern const u8 gModeFixedKeys[MODE_TABLE_SIZE];
extern const KeyRepeatTable gMenuKeyRepeat;
extern InputMapEntry gMenuKeyMap[];
extern InputMapEntry gMenuMouseMap[];
extern MenuItem gPauseList[];
extern const char* const gMovieList[MOVIE_LIST_SIZE];

int app_SetSaveAllowed(int allowed);
void app_LockControls(u32 reasons);
void app_UnlockControls(u32 reasons);
const char16_t* app_PauseListText(int index, int value);
void app_PauseListSelect(int item);
void app_DebugPrint(const char* text);
void app_StepQuickSave();

// The program's parts, so that WinMain stays a list of steps.
constexpr u32 GAME_MEMORY_SIZE = 1075200;
constexpr u32 PRIMSPACE_BLOCK_SIZE = 153600;
constexpr int THUMBNAIL_COUNTDOWN = 3;

int app_ModeIndex(u32 mode);             // number of the lowest set bit (15 when none of 0..14)
void app_InstallMenuMaps();              // the fixed menu key, joystick and mouse maps
int app_StartGame(HINSTANCE instance);   // start-up from app_Startup to the recorder: 0, or the shown failure code
void app_RunFrame();                     // one pass of the main loop
void app_GameFrame();                    // the pass after the present (nothing while the window is inactive)
void app_EndGame();                      // the shut-down order, up to the texture clean-up
