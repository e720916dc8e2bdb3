// tests/setup/setup_fixture.h — runs the set-up program's WinMain in-process over the sample skin
// in a temporary data folder, with a script of SDL events fed while the message loop waits.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compat/ddraw.h"
#include "compat/wingdi.h"
#include "setup/hwsetup.h"
#include "tools/archive_writer.h"
#include "tools/skin_writer.h"

struct SetupRun {
    int result;
    HWND window;   // still open when the script ended without closing it
};

struct ShellCall {
    std::string file, operation, workingFolder;
    int hadParameters, hadDirectory, show;
};

class SetupTest : public ::testing::Test {
public:
    std::string home, data, install, startFolder;
    static std::vector<std::vector<SDL_Event>> sScript;
    static size_t sStep;
    static std::vector<ShellCall> sShellCalls;
    static void RecordShell(const ShellCall& call);

    void SetUp() override;
    void TearDown() override;

    // The settings file as the program left it in the user folder (empty when none).
    Bytes SettingsFile() const;
    void WriteSettings(const Bytes& bytes) const;
    void RemoveDataFile(const std::string& relative) const;

    // One step of the script: the events pushed at one idle moment of the message loop.
    static SDL_Event Move(int x, int y, int leftHeld = 0);
    static SDL_Event Press(int x, int y);
    static SDL_Event Release(int x, int y);
    // A click on a row: move there, press, release, in three steps.
    static void Click(std::vector<std::vector<SDL_Event>>& script, int x, int y);
    // Runs WinMain over the script; after the last step the loop quits by itself.
    SetupRun Run(const std::vector<std::vector<SDL_Event>>& script);
};

// The settings file bytes: magic, the record fields, optionally the key record.
Bytes MakeSettings(u32 depth, const char* provider, u32 soundFlags, const u8* driverGuid, const u8* deviceGuid,
                   int withKeys, int keySeed = 7);

// A sound library of the test's own: the providers it lists, which of them open, the calls made.
struct FakeSound {
    std::vector<std::string> names;
    std::vector<int> failsToOpen;   // indices into names
    int noOutput = 0;
    std::vector<std::string> calls;
};
extern FakeSound gFakeSound;
void UseFakeSound(const std::vector<std::string>& names);   // and resets the record
void UseSoundLibrary();
