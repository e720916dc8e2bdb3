// shell/settings.h — the binary settings file, the text config file and the values they carry.
#pragma once

#include <cstddef>

#include "foundation/types.h"

constexpr u32 SETTINGS_MAGIC = 0x2E482E51;   // "Q.H."
constexpr int SETTINGS_RECORD_SIZE = 316;
constexpr int SETTINGS_FILE_SIZE = 378;         // magic, record, key record
constexpr int SETTINGS_SHORT_FILE_SIZE = 320;   // magic and record: the set-up program had no key record
constexpr int SETTINGS_OLD_FILE_SIZE = 967;     // the older layout without the magic
constexpr int SETTINGS_OLD_KEYS_OFFSET = 909;
constexpr int SETTINGS_PATH_SIZE = 260;
constexpr int CONFIG_BUFFER_SIZE = 2048;

// Sound flags.
constexpr u32 sfl_EAX_ON = 0x1;
constexpr u32 sfl_EAX_PROVIDER = 0x2;

// Mouse flags (gSettingsWord of the application).
constexpr u32 MOUSE_ON = 0x1;
constexpr u32 MOUSE_STEERING = 0x2;
constexpr u32 MOUSE_WHEEL = 0x40000000;
constexpr u32 MOUSE_NO_POINTER = 0x80000000;
constexpr u32 MOUSE_DEFAULT_FLAGS = 0x40000001;

// Which settings file was read: it decides the write-back at exit.
constexpr int SETTINGS_NONE = 0;
constexpr int SETTINGS_CURRENT = 1;
constexpr int SETTINGS_OLD = 2;

// The 316 bytes after the magic, in file order (the file is read and written field by field).
struct SettingsRecord {
    u32 effectsVolume;                       // 0..127
    u32 musicVolume;                         // 0..127
    u32 speechVolume;                        // 0..127
    float gamma;                             // 0.5..2.5
    u8 driverGuid[16];                       // the display driver
    u8 deviceGuid[16];                       // the 3-D device on it
    u32 colourDepth;                         // 16, 24 or 32
    char providerName[SETTINGS_PATH_SIZE];   // 3-D sound provider; empty = none chosen
    u32 soundFlags;                          // sfl_ bits
};

extern SettingsRecord gSettings;
extern i32 gFourthVolume;    // older layout only; the sound layer ignores it
extern u32 gForceFeedback;   // the key configuration's check box
extern int gSettingsRead;    // SETTINGS_NONE, _CURRENT or _OLD

// Config keys and the older layout's switches.
extern u32 gSoundOn;
extern u32 gProfiler;   // no effect
extern u32 gMoviesOn;
extern i32 gGore;
extern i32 gLanguage;       // 0..9: GER, ENG, FRA, ITA, SPA, NL, JAP, KOR, TAI, CHI
extern u32 gInfernalMenu;   // level choice in the start menu
extern u32 gLoRes;
extern char gRecordPath[SETTINGS_PATH_SIZE];   // screenshot prefix of input replays
extern u32 gWindowed;
extern u32 gNoZBuffer;
extern float gGameSpeed;   // factor of the frame step
extern u32 gHighPriority;
extern u32 gScreenshots;
extern u32 gSmallTextureMemory;
extern u32 gCopyToDisk;

// Step 1 of the start-up: the settings file, then the config file.
void cfg_ReadSettings();
// Reads "QUILHAVN.CFG"; a missing file changes nothing.
void cfg_ReadConfig();
// The write-back at exit: rewrite the current layout, or patch the older one.
void cfg_WriteSettings();
