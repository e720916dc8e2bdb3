// shell/mainloop.h — start-up and the main loop; the words it writes are in shell/modes.h.
#pragma once

#include "compat/win32.h"
#include "foundation/types.h"
#include "platform/input.h"
#include "shell/modes.h"

struct MenuItem;

constexpr int MODE_TABLE_SIZE = 16;
constexpr int MOVIE_LIST_SIZE = 15;

extern u32 gQuitRequested;
extern u32 gAppActive;
extern u16 gSteerHeading;   // 0xFFFF: none; reset every frame

extern const u16 gModeKeyMask[MODE_TABLE_SIZE];
extern const KeyRepeatTable* gModeKeyRepeat[MODE_TABLE_SIZE];
extern const u8 gModeFixedKeys[MODE_TABLE_SIZE];
extern const KeyRepeatTable gMenuKeyRepeat;
extern InputMapEntry gMenuKeyMap[];
extern InputMapEntry gMenuMouseMap[];
extern MenuItem gPauseList[];
extern const char* const gMovieList[MOVIE_LIST_SIZE];

const char16_t* app_PauseListText(int index, int value);
void app_PauseListSelect(int item);
void app_DebugPrint(const char* text);
void app_StepQuickSave();

// The program's parts, so that WinMain stays a list of steps.
constexpr u32 GAME_MEMORY_SIZE = 1075200;
constexpr u32 PRIMSPACE_BLOCK_SIZE = 153600;

int app_ModeIndex(u32 mode);             // number of the lowest set bit (15 when none of 0..14)
void app_InstallMenuMaps();              // the fixed menu key, joystick and mouse maps
int app_StartGame(HINSTANCE instance);   // start-up from app_Startup to the recorder: 0, or the shown failure code
void app_RunFrame();                     // one pass of the main loop
void app_GameFrame();                    // the pass after the present (nothing while the window is inactive)
void app_EndGame();                      // the shut-down order, up to the texture clean-up
