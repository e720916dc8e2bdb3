// shell/modes.h — the words the main loop writes and every module reads: the game mode, the
// frame's input word, the pause word, the control locks and the save permission.
#pragma once

#include "foundation/types.h"
#include "platform/input.h"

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

extern u32 gGameMode;
extern u32 gFrameCounter;   // one more at the end of every game frame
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
extern u32 gCheatMode;   // bit 0 invulnerable with refill, 2 free walking
extern u32 gAltVoices;   // the first pause-mode code: conversations use the "KZ_" voices

constexpr int THUMBNAIL_COUNTDOWN = 3;

int app_SetSaveAllowed(int allowed);
void app_LockControls(u32 reasons);
void app_UnlockControls(u32 reasons);
