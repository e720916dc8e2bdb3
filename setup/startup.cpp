// setup/startup.cpp — the set-up program's entry: the settings file with the set-up's defaults,
// the DirectX check, the display devices, the message loop, the settings writer and the game start.
#include "setup/hwsetup.h"

#include "compat/com.h"
#include "compat/file.h"
#include "foundation/bytes.h"
#include "platform/version.h"

#include <cstdio>
#include <cstring>

// Runs the set-up program from reading the settings file to starting the game. WinMain resets the
// shared globals, reads the saved settings over the defaults, lists displays and sound providers,
// and then leaves control to the window's messages. The globals hold the current choices
// meanwhile, until hws_SaveSettings gathers them into gSettingsRecord and writes the file anew.
// The order at the start matters: defaults come before the file, and the file before the device
// list, which is matched against the saved GUIDs.
SettingsRecord gSettingsRecord;
u8 gKeyRecord[KEY_RECORD_SIZE];
int gKeyRecordRead;

DisplayDevice* gDeviceList;
char gDeviceNames[DEVICE_NAME_SLOTS][DEVICE_NAME_SIZE];
int gDeviceCount;
int gCurrentDevice;

HINSTANCE gSetupInstance;

static const char kSettingsFile[] = "QUILLHAVEN.INI";
static const char kGameProgram[] = "QUILLHAVEN.EXE";
constexpr u32 DX_VERSION_7 = 0x700;
constexpr int INSTALL_PATH_SIZE = 260;
constexpr u32 INSTALL_PATH_ASKED = 255;

static void PutDefaults(SettingsRecord* r)
{
    *r = SettingsRecord{};
    r->effectsVolume = 127;
    r->musicVolume = 88;
    r->speechVolume = 88;
    r->gamma = 1.0f;
    r->colourDepth = 32;
    r->soundFlags = sfl_EAX_ON;
}

// The byte offsets are the file format and must match DecodeRecord exactly. Each field starts
// where the one before it ends; the 260-byte name at 52, for example, puts the sound flags at 312.
static void EncodeRecord(const SettingsRecord& r, u8* p)
{
    byt_Put32(p + 0, r.effectsVolume);
    byt_Put32(p + 4, r.musicVolume);
    byt_Put32(p + 8, r.speechVolume);
    u32 gamma;
    // The float travels as its bit pattern, so 1.0f is stored as 0x3F800000 and not converted to
    // the integer 1.
    std::memcpy(&gamma, &r.gamma, 4);
    byt_Put32(p + 12, gamma);
    std::memcpy(p + 16, r.driverGuid, 16);
    std::memcpy(p + 32, r.deviceGuid, 16);
    byt_Put32(p + 48, r.colourDepth);
    std::memcpy(p + 52, r.providerName, PROVIDER_NAME_SIZE);
    byt_Put32(p + 312, r.soundFlags);
}

static void DecodeRecord(const u8* p, SettingsRecord* r)
{
    r->effectsVolume = byt_Get32(p + 0);
    r->musicVolume = byt_Get32(p + 4);
    r->speechVolume = byt_Get32(p + 8);
    u32 gamma = byt_Get32(p + 12);
    std::memcpy(&r->gamma, &gamma, 4);
    std::memcpy(r->driverGuid, p + 16, 16);
    std::memcpy(r->deviceGuid, p + 32, 16);
    r->colourDepth = byt_Get32(p + 48);
    std::memcpy(r->providerName, p + 52, PROVIDER_NAME_SIZE);
    r->providerName[PROVIDER_NAME_SIZE - 1] = 0;   // a name from the file counts at most 259 characters
    r->soundFlags = byt_Get32(p + 312);
}

// A short record keeps the defaults in the bytes that did not arrive.
static void ReadSettingsFile()
{
    FILE* f = fopen(kSettingsFile, "rb");
    if (!f) return;
    u8 magic[4];
    if (std::fread(magic, 1, 4, f) == 4 && byt_Get32(magic) == SETTINGS_MAGIC) {
        u8 record[SETTINGS_RECORD_SIZE];
        // The buffer starts out holding the encoded defaults, and fread replaces only the bytes
        // the file has. If just 12 bytes follow the magic, the three volumes change and gamma
        // stays 1.0.
        EncodeRecord(gSettingsRecord, record);
        std::fread(record, 1, sizeof record, f);
        DecodeRecord(record, &gSettingsRecord);
        // The key record counts only when it arrived whole; this flag decides whether
        // hws_SaveSettings writes it back.
        gKeyRecordRead = std::fread(gKeyRecord, 1, KEY_RECORD_SIZE, f) == KEY_RECORD_SIZE;
    }
    fclose(f);
}

static void LoadProviderTexts()
{
    for (int i = 0; i < 4; i++)
        LoadStringA(gSetupInstance, UINT(IDS_PROVIDER_TEXT + i), gProviderTexts[i], PROVIDER_TEXT_SIZE);
}

// The dialog offers the first eight listed devices.
static void ListDevices()
{
    gDeviceList = dx_EnumDevices(dxc_BLEND_ADD, DX_DEVICE_COUNT_MASK);
    // The list ends at the first entry that is not valid. No entry is skipped, so an index into
    // gDeviceNames is also the index into gDeviceList, which hws_SaveSettings relies on.
    for (DisplayDevice* d = gDeviceList; d && d->valid && gDeviceCount < DEVICE_NAME_SLOTS; d++) {
        std::snprintf(gDeviceNames[gDeviceCount], DEVICE_NAME_SIZE, "%.*s", DEVICE_NAME_SIZE - 1, d->description);
        // Driver and device must both match the saved pair. Without a match gCurrentDevice stays
        // 0, the first device.
        if (std::memcmp(&d->ddrawGuid, gSettingsRecord.driverGuid, 16) == 0 &&
            std::memcmp(&d->d3dDeviceGuid, gSettingsRecord.deviceGuid, 16) == 0)
            gCurrentDevice = gDeviceCount;
        gDeviceCount++;
    }
}

// The state of a program that has just started (tests run WinMain more than once).
static void ResetProgramState()
{
    PutDefaults(&gSettingsRecord);
    std::memset(gKeyRecord, 0, sizeof gKeyRecord);
    gKeyRecordRead = 0;
    gDeviceList = nullptr;
    std::memset(gDeviceNames, 0, sizeof gDeviceNames);
    gDeviceCount = 0;
    gCurrentDevice = 0;
    std::memset(gProviderTexts, 0, sizeof gProviderTexts);
    std::memset(gProviderSlots, 0, sizeof gProviderSlots);
    gProviderCount = 0;
    gCurrentProvider = -1;
    gChosenProvider = nullptr;
    gBestProvider = 0;
}

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    gSetupInstance = instance;
    w32_SetStringResources(gSetupStrings, gSetupStringCount);
    if (CoInitialize(nullptr) != S_OK) return 0;
    ResetProgramState();
    ReadSettingsFile();
    LoadProviderTexts();
    if (dx_GetDirectXVersion() < DX_VERSION_7) {
        CoUninitialize();
        return 0;
    }
    ListDevices();
    hws_BuildProviderList();
    if (!hws_CreateWindow(instance, show)) {
        hws_DeleteBitmaps();
        CoUninitialize();
        return 0;
    }
    MSG msg{};
    // GetMessageA returns 0 for WM_QUIT, which hws_HandleDestroy posts; its wParam becomes the
    // exit code.
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    hws_DeleteBitmaps();
    CoUninitialize();
    return int(msg.wParam);
}

void hws_SaveSettings()
{
    // Opening with "wb" empties the file, so everything worth keeping, the key record included,
    // must already be in memory.
    FILE* f = fopen(kSettingsFile, "wb");
    if (!f) return;
    SettingsRecord& r = gSettingsRecord;
    // Clearing the whole field keeps remains of a longer old name out of the file and leaves an
    // empty name when no provider is chosen.
    std::memset(r.providerName, 0, sizeof r.providerName);
    if (gChosenProvider) {
        std::snprintf(r.providerName, sizeof r.providerName, "%s", gChosenProvider->name);
        // The EAX switch is the user's and is kept; the provider bit is taken from the chosen
        // provider, and other bits are dropped.
        r.soundFlags = (r.soundFlags & sfl_EAX_ON) | (gChosenProvider->flags & sfl_EAX_PROVIDER);
    }
    // Without a listed device the GUIDs stay as they were read.
    if (gDeviceList && gCurrentDevice < gDeviceCount) {
        std::memcpy(r.driverGuid, &gDeviceList[gCurrentDevice].ddrawGuid, 16);
        std::memcpy(r.deviceGuid, &gDeviceList[gCurrentDevice].d3dDeviceGuid, 16);
    }
    u8 bytes[4 + SETTINGS_RECORD_SIZE];
    byt_Put32(bytes, SETTINGS_MAGIC);
    EncodeRecord(r, bytes + 4);
    std::fwrite(bytes, 1, sizeof bytes, f);
    if (gKeyRecordRead) std::fwrite(gKeyRecord, 1, KEY_RECORD_SIZE, f);
    fclose(f);
}

// The value is read into all but the last of the buffer's bytes, so the path always ends inside it.
int hws_GetInstallPath(char* buffer, u32* size)
{
    if (!buffer || !size || *size == 0) return 0;
    std::memset(buffer, 0, *size);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Marrowgate\\Quillhaven", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return 0;
    // A registry string may be stored without its final zero, so one byte is held back: with 255
    // given, at most 254 are read.
    DWORD type = 0, length = *size - 1;
    LONG result = RegQueryValueExA(key, "Path", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &length);
    RegCloseKey(key);
    // A value of another type may already have filled the buffer, so it is cleared again before
    // failure is reported.
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        std::memset(buffer, 0, *size);
        return 0;
    }
    *size = length;
    return 1;
}

void hws_StartGame(const char* directory, const char* program, HWND window)
{
    // This comes first because the start button passes a bare file name, and the game starts in
    // the current directory.
    SetCurrentDirectoryA(directory);
    ShellExecuteA(window, "open", program, nullptr, nullptr, SW_SHOWNORMAL);
}

// The start button: settings, installation folder, game.
void hws_StartFromInstallFolder(HWND window)
{
    // Saving must precede hws_StartGame: the settings file has a relative name, and that call
    // changes the current directory.
    hws_SaveSettings();
    char path[INSTALL_PATH_SIZE] = {};
    u32 size = INSTALL_PATH_ASKED;
    hws_GetInstallPath(path, &size);
    hws_StartGame(path, kGameProgram, window);
}
