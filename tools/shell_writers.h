// tools/shell_writers.h — the settings file (both layouts), the config file, save games and input
// recordings, byte for byte as the game reads them; for mkdata and tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/types.h"
#include "shell/gamestate.h"
#include "shell/settings.h"
#include "tools/archive_writer.h"

// The current layout: "Q.H.", the record, then the 58-byte key record when keys is not null
// (378 bytes; 320 without keys, as the set-up program writes it without a key record).
Bytes shw_SettingsFile(const SettingsRecord& record, const u8* keys);

// The older 967-byte layout without the magic.
struct OldSettings {
    u32 effectsVolume = 127, musicVolume = 88, speechVolume = 88, fourthVolume = 75;
    u32 startRegion = 1, startMap = 5;
    u32 forceFeedback = 1;
    u32 sound = 1, movies = 1;
    u32 mouseFlags = 0x40000001;
    u32 loRes = 0, windowed = 0, smallTextureMemory = 0, noZBuffer = 0;
    float gamma = 1.0f;
    std::string moviePath;
    u8 driverGuid[16] = {}, deviceGuid[16] = {};
    u32 colourDepth = 16;
    std::string providerName;
    u32 copyToDisk = 0;
    std::string cdPath;
    u16 startMaxHitPoints = 10, startMaxMana = 10;
    u32 gore = 1;
    u32 soundFlags = 0;
    u32 language = 8;
    u8 start[5] = { 1, 0, 0, 0, 0 };   // level, strength, intelligence, constitution, mystic
    u32 startExperience = 0;
    u8 keys[58] = {};
};
Bytes shw_OldSettingsFile(const OldSettings& s);

// "QUILHAVN.CFG": one "KEY=value" line per pair, with Windows line ends.
Bytes shw_ConfigFile(const std::vector<std::pair<std::string, std::string>>& lines);

// A save file: the 30,232 bytes of the block.
Bytes shw_SaveGame(const GameState& state);

// "C:\QUILHAVN.REC": the raw words.
Bytes shw_Recording(const std::vector<u32>& words);
// A stretch of a recording: `frames` frames of the input word `word` (low half the keys held, high
// half the keys released in that frame).
struct RecStep {
    int frames;
    u32 word;
};
std::vector<u32> shw_RecordingOf(const std::vector<RecStep>& steps);
// The demo's steps in the sample town: idle while the iris opens; the hero grabs the crate ahead of
// him and pushes it a cell on, walks back, picks up the potion, turns the camera as he walks, jumps,
// walks on into the rat's bites, turns the camera back, goes after the rat over a dagger, which he
// takes up, and strikes the rat with it. Add a part by appending its rows.
std::vector<RecStep> shw_SampleWalkSteps();
// The sample recording: the words of those steps.
std::vector<u32> shw_SampleWalk();

// Writes bytes to a game file name through the file layer (into the user folder); 1 ok.
int shw_WriteGameFile(const char* name, const Bytes& bytes);
