// Settings file (two layouts), config file tokenizer and the write-back at exit.
#include "shell/settings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "hero/hero.h"
#include "shell/app.h"
#include "shell/datafile.h"
#include "tests/shell/shell_fixture.h"
#include "ui/keyconfig.h"

namespace {

// Writes settings and config files byte by byte into a temporary game folder, runs the readers and
// the write-back on them, and compares the global settings or the resulting file. ResetSettings
// first puts the globals back to known values, a file is written, ReadSettings or ReadConfig
// changes the globals and returns the printed text, and cfg_WriteSettings may then store them
// again. What it stores depends on gSettingsRead, which the read before it leaves behind, so the
// order read, change, write matters. This copy is taken before the tests run, because reading the
// older layout overwrites gDefaultHeroStats.
const HeroStats kHeroDefaults = gDefaultHeroStats;

// Every value the files can change, back to the compiled-in defaults.
void ResetSettings()
{
    // These numbers double as the expected results of the tests for absent, short and out-of-range
    // files, which compare with 127, 88, 1.0 and 16 directly. Change them here and those
    // expectations have to follow.
    gSettings = SettingsRecord{ .effectsVolume = 127,
                                .musicVolume = 88,
                                .speechVolume = 88,
                                .gamma = 1.0f,
                                .driverGuid = {},
                                .deviceGuid = {},
                                .colourDepth = 16,
                                .providerName = {},
                                .soundFlags = 0 };
    gFourthVolume = 75;
    gForceFeedback = 1;
    gSettingsRead = SETTINGS_NONE;
    gSoundOn = 1;
    gProfiler = 0;
    gMoviesOn = 1;
    gGore = 1;
    gLanguage = 8;
    gInfernalMenu = 0;
    gLoRes = 0;
    std::strcpy(gRecordPath, "C:\\QH_RECORD\\QH");
    gWindowed = 0;
    gNoZBuffer = 0;
    gGameSpeed = 1.0f;
    gHighPriority = 1;
    gScreenshots = 0;
    gSmallTextureMemory = 0;
    gCopyToDisk = 0;
    gRegionNumber = 1;
    gMapNumber = 5;
    gSettingsWord = MOUSE_DEFAULT_FLAGS;
    gMoviePath[0] = 0;
    gCdPath[0] = 0;
    gDefaultHeroStats = kHeroDefaults;
    // Importing a key record also sets the options in its last two bytes, the mouse wheel bit of
    // gSettingsWord and gForceFeedback. It therefore has to come after gSettingsWord is filled,
    // and force feedback is set once more below it.
    kfg_ImportBindings((const u8*)&gDefaultKeyConfig);
    gForceFeedback = 1;
}

// A key record that differs from the defaults in every binding and both options.
Bytes CustomKeys()
{
    Bytes keys(58);
    // The 56 bytes form 14 groups of four, each holding two pairs. Bytes 0 and 2 of a group cycle
    // through 1, 2 and 3, while bytes 1 and 3 get 100 plus their index: the record starts 1, 101,
    // 1, 103, 2, 105, 2, 107. Neighbouring codes differ, so a shifted or swapped binding shows in
    // a comparison.
    for (int i = 0; i < 56; i++) keys[i] = (u8)(i % 4 == 0 || i % 4 == 2 ? 1 + (i / 4) % 3 : 100 + i);
    keys[56] = 0;
    keys[57] = 0;
    return keys;
}

// Goes through the game's own export, so comparing its result with an imported record checks the
// whole round trip of bindings and options.
Bytes ExportedKeys()
{
    Bytes keys(58);
    kfg_ExportBindings(keys.data());
    return keys;
}

// Each number differs from its counterpart in ResetSettings, so a field the reader skips keeps its
// default and fails the test.
SettingsRecord SampleRecord()
{
    SettingsRecord r{ .effectsVolume = 100,
                      .musicVolume = 50,
                      .speechVolume = 20,
                      .gamma = 1.5f,
                      .driverGuid = {},
                      .deviceGuid = {},
                      .colourDepth = 32,
                      .providerName = {},
                      .soundFlags = 3 };
    for (int i = 0; i < 16; i++) {
        // The two identifiers run 1 to 16 and 0xF0 to 0xFF and share no byte value, which exposes
        // a reader that swaps them or starts at the wrong offset.
        r.driverGuid[i] = (u8)(i + 1);
        r.deviceGuid[i] = (u8)(0xF0 + i);
    }
    std::strcpy(r.providerName, "DirectSound3D 7+ Software - Full HRTF");
    return r;
}

class SettingsTest : public ShellFolderTest {
protected:
    // The base class has to run first, since it creates the folder and points the environment at
    // it. TearDown goes the other way round and resets the globals too, so that later tests in the
    // same process don't inherit them.
    void SetUp() override
    {
        ShellFolderTest::SetUp();
        ResetSettings();
    }
    void TearDown() override
    {
        ResetSettings();
        ShellFolderTest::TearDown();
    }
    // Reads the settings (and config) file and returns what was printed.
    std::string ReadSettings()
    {
        // Googletest allows one stdout capture at a time, so the capture is opened and closed
        // within this call. An empty result means that the readers reported nothing as ignored.
        testing::internal::CaptureStdout();
        cfg_ReadSettings();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(SettingsTest, CurrentLayoutIsReadFieldByField)
{
    SettingsRecord r = SampleRecord();
    Bytes keys = CustomKeys();
    // ResetSettings leaves the movie path empty, so it needs some text here; otherwise the check
    // at the end could not tell a cleared path from an untouched one.
    std::strcpy(gMoviePath, "OLD\\MOV\\");
    WriteGame("Quillhaven.ini", shw_SettingsFile(r, keys.data()));
    EXPECT_EQ(ReadSettings(), "");
    EXPECT_EQ(gSettingsRead, SETTINGS_CURRENT);
    EXPECT_EQ(gSettings.effectsVolume, 100u);
    EXPECT_EQ(gSettings.musicVolume, 50u);
    EXPECT_EQ(gSettings.speechVolume, 20u);
    EXPECT_EQ(gSettings.gamma, 1.5f);
    EXPECT_EQ(std::memcmp(gSettings.driverGuid, r.driverGuid, 16), 0);
    EXPECT_EQ(std::memcmp(gSettings.deviceGuid, r.deviceGuid, 16), 0);
    EXPECT_EQ(gSettings.colourDepth, 32u);
    EXPECT_STREQ(gSettings.providerName, r.providerName);
    EXPECT_EQ(gSettings.soundFlags, 3u);
    EXPECT_EQ(ExportedKeys(), keys);
    // CustomKeys ends in two zero bytes. Importing them has to switch off the wheel bit and force
    // feedback, and both are on the defaults' side before the read.
    EXPECT_EQ(gSettingsWord & MOUSE_WHEEL, 0u);
    EXPECT_EQ(gForceFeedback, 0u);
    EXPECT_EQ(gMoviePath[0], 0);   // searched for again
}

TEST_F(SettingsTest, RecordWithoutKeyRecordKeepsDefaultBindings)
{
    // With a null key record the file ends after 320 bytes, the 4-byte magic and a 316-byte
    // record. The reader must accept that length, and the write-back adds the 58 key bytes, which
    // gives 378.
    WriteGame("Quillhaven.ini", shw_SettingsFile(SampleRecord(), nullptr));
    EXPECT_EQ(ReadSettings(), "");
    EXPECT_EQ(gSettingsRead, SETTINGS_CURRENT);
    EXPECT_EQ(gSettings.effectsVolume, 100u);
    EXPECT_EQ(std::memcmp(ExportedKeys().data(), &gDefaultKeyConfig, 58), 0);
    cfg_WriteSettings();
    EXPECT_EQ(ReadGame("QUILLHAVEN.INI").size(), 378u);
}

TEST_F(SettingsTest, CurrentLayoutIsRewrittenWithTheNewValues)
{
    WriteGame("Quillhaven.ini", shw_SettingsFile(SampleRecord(), CustomKeys().data()));
    ReadSettings();
    gSettings.musicVolume = 7;
    // This binding's code is the second byte of the key record, which is why the expected record
    // changes keys[1], from 101 to 30.
    gInputActions[0].binding[0].code = 30;
    cfg_WriteSettings();
    // The expected file is built from a fresh sample and not from gSettings, so fields nobody
    // touched, such as the two identifiers and the provider name, must survive reading and writing
    // unchanged.
    SettingsRecord expected = SampleRecord();
    expected.musicVolume = 7;
    Bytes keys = CustomKeys();
    keys[1] = 30;
    EXPECT_EQ(ReadGame("Quillhaven.ini"), shw_SettingsFile(expected, keys.data()));
}

TEST_F(SettingsTest, OlderLayoutIsReadAndSetsTheStartValues)
{
    OldSettings s;
    s.effectsVolume = 10;
    s.musicVolume = 20;
    s.speechVolume = 30;
    s.fourthVolume = 40;
    s.startRegion = 3;
    s.startMap = 7;
    s.forceFeedback = 0;
    s.sound = 0;
    s.movies = 0;
    s.mouseFlags = 0x3;
    s.loRes = 1;
    s.windowed = 1;
    s.noZBuffer = 1;
    s.gamma = 2.0f;
    s.moviePath = "E:\\Mov\\";
    s.colourDepth = 24;
    s.providerName = "Prov";
    s.copyToDisk = 1;
    s.cdPath = "E:\\";
    s.startMaxHitPoints = 40;
    s.startMaxMana = 25;
    s.gore = 0;
    s.soundFlags = 1;
    s.language = 1;
    // The first of these bytes becomes the hero's start level and the fifth the mystic value, as
    // the checks for 4 and 8 below show. Five different numbers keep a shifted copy from passing.
    u8 start[5] = { 4, 5, 6, 7, 8 };
    std::memcpy(s.start, start, 5);
    s.startExperience = 1234;
    Bytes keys = CustomKeys();
    std::memcpy(s.keys, keys.data(), 58);
    WriteGame("Quillhaven.ini", shw_OldSettingsFile(s));
    // Pins the total length of the older layout. The cut files and the fixed offset 360 used by
    // later tests depend on this arrangement staying as it is.
    ASSERT_EQ(ReadGame("Quillhaven.ini").size(), 967u);

    EXPECT_EQ(ReadSettings(), "");
    EXPECT_EQ(gSettingsRead, SETTINGS_OLD);
    EXPECT_EQ(gSettings.effectsVolume, 10u);
    EXPECT_EQ(gSettings.musicVolume, 20u);
    EXPECT_EQ(gSettings.speechVolume, 30u);
    EXPECT_EQ(gFourthVolume, 40);
    EXPECT_EQ(gRegionNumber, 3);
    EXPECT_EQ(gMapNumber, 7);
    EXPECT_EQ(gSoundOn, 0u);
    EXPECT_EQ(gMoviesOn, 0u);
    EXPECT_EQ(gSettingsWord, 0x3u);
    EXPECT_EQ(gLoRes, 1u);
    EXPECT_EQ(gWindowed, 1u);
    EXPECT_EQ(gNoZBuffer, 1u);
    EXPECT_EQ(gSettings.gamma, 2.0f);
    EXPECT_STREQ(gMoviePath, "E:\\Mov\\");
    EXPECT_EQ(gSettings.colourDepth, 24u);
    EXPECT_STREQ(gSettings.providerName, "Prov");
    EXPECT_EQ(gCopyToDisk, 1u);
    EXPECT_STREQ(gCdPath, "E:\\");
    EXPECT_EQ(gGore, 1);   // switched on after either layout
    EXPECT_EQ(gSettings.soundFlags, 1u);
    EXPECT_EQ(gLanguage, 1);
    EXPECT_EQ(gDefaultHeroStats.maxHitPoints, 40);
    // The older layout stores just the maximum. The reader has to copy it to the current value as
    // well, or a new hero would start with fewer points than the maximum; mana below works the
    // same way.
    EXPECT_EQ(gDefaultHeroStats.hitPoints, 40);
    EXPECT_EQ(gDefaultHeroStats.maxMana, 25);
    EXPECT_EQ(gDefaultHeroStats.mana, 25);
    EXPECT_EQ(gDefaultHeroStats.level, 4);
    EXPECT_EQ(gDefaultHeroStats.mystic, 8);
    EXPECT_EQ(gDefaultHeroStats.experience, 1234);
    EXPECT_EQ(ExportedKeys(), keys);
}

TEST_F(SettingsTest, OlderLayoutIsPatchedInPlaceAtExit)
{
    OldSettings s;
    s.moviePath = "E:\\Mov\\";
    s.cdPath = "E:\\";
    s.startMaxHitPoints = 40;
    Bytes before = shw_OldSettingsFile(s);
    // This byte lands at index 967, directly behind the layout. A writer that rebuilt or truncated
    // the file would lose it, whereas patching single fields leaves it alone.
    before.push_back(0xAB);   // a byte beyond the layout stays too
    WriteGame("Quillhaven.ini", before);
    ReadSettings();

    gSettings.effectsVolume = 1;
    gSettings.musicVolume = 2;
    gSettings.speechVolume = 3;
    gSettings.gamma = 0.5f;
    gSettings.colourDepth = 32;   // not written into the older layout
    gForceFeedback = 0;
    // Sets a high bit along with the two lowest, so the test notices if less than the full 32-bit
    // word is written back.
    gSettingsWord = 0x40000003;
    gGore = 0;
    gInputActions[0].binding[0].code = 30;
    cfg_WriteSettings();

    // Starting from a copy of s states the rule of the patch: paths, start values and colour depth
    // keep what the file had, and only the fields assigned below may differ.
    OldSettings after = s;
    after.effectsVolume = 1;
    after.musicVolume = 2;
    after.speechVolume = 3;
    after.gamma = 0.5f;
    after.forceFeedback = 0;
    after.mouseFlags = 0x40000003;
    after.gore = 0;
    // Exports the live bindings, which already contain code 30 and the force feedback value of 0
    // set above, so this has to follow those changes.
    kfg_ExportBindings(after.keys);
    Bytes expected = shw_OldSettingsFile(after);
    expected.push_back(0xAB);
    EXPECT_EQ(ReadGame("Quillhaven.ini"), expected);
}

TEST_F(SettingsTest, WithoutAFileTheDefaultsStandAndTheCurrentLayoutIsCreated)
{
    EXPECT_EQ(ReadSettings(), "");
    EXPECT_EQ(gSettingsRead, SETTINGS_NONE);
    EXPECT_EQ(gSettings.effectsVolume, 127u);
    EXPECT_EQ(gSettings.colourDepth, 16u);
    // With gSettingsRead at SETTINGS_NONE there is no layout to preserve, so a complete file is
    // created, including the key record. Its bytes must match the defaults exactly.
    cfg_WriteSettings();
    SettingsRecord defaults{ .effectsVolume = 127,
                             .musicVolume = 88,
                             .speechVolume = 88,
                             .gamma = 1.0f,
                             .driverGuid = {},
                             .deviceGuid = {},
                             .colourDepth = 16,
                             .providerName = {},
                             .soundFlags = 0 };
    EXPECT_EQ(ReadGame("QUILLHAVEN.INI"), shw_SettingsFile(defaults, (const u8*)&gDefaultKeyConfig));
}

struct ShortFileCase {
    const char* name;
    Bytes bytes;
};

TEST_F(SettingsTest, ShortFilesCountAsAbsentAndAreReplacedByTheCurrentLayout)
{
    Bytes current = shw_SettingsFile(SampleRecord(), CustomKeys().data());
    Bytes old = shw_OldSettingsFile(OldSettings{});
    // The 319-byte case is one byte short of magic plus record, the closest miss possible. It
    // still contains the volumes 100, 50 and 20 in full, so an effects volume of 127 afterwards
    // shows that a short file is refused as a whole and not used in part.
    const ShortFileCase cases[] = {
        { "empty", Bytes{} },
        { "two bytes", Bytes{ 'Q', '.' } },
        { "magic and part of the record", Bytes(current.begin(), current.begin() + 319) },
        { "older layout cut before its key record", Bytes(old.begin(), old.begin() + 900) },
        { "older layout cut after the volumes", Bytes(old.begin(), old.begin() + 16) },
    };
    for (const ShortFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The globals and the file both carry over from the previous case, whose write-back left a
        // valid 378-byte file. Both are replaced before the next read.
        ResetSettings();
        WriteGame("Quillhaven.ini", c.bytes);
        std::string said = ReadSettings();
        EXPECT_NE(said.find("Quillhaven.ini: ignored"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
        EXPECT_EQ(gSettingsRead, SETTINGS_NONE);
        EXPECT_EQ(gSettings.effectsVolume, 127u);
        cfg_WriteSettings();
        Bytes written = ReadGame("Quillhaven.ini");
        ASSERT_EQ(written.size(), 378u);
        EXPECT_EQ(written[0], 'Q');
    }
}

struct BadValueCase {
    const char* name;
    // Counted from the start of the file, so the 4-byte magic is included: the volumes lie at 4, 8
    // and 12, gamma at 16, and colour depth at 52 after two 16-byte identifiers.
    int offset;   // in the current layout
    u32 value;
};

TEST_F(SettingsTest, NumbersOutsideTheirRangesFallBackToTheDefaults)
{
    const BadValueCase cases[] = {
        { "effects volume 128", 4, 128 },
        { "music volume -1", 8, 0xFFFFFFFF },
        { "speech volume 300", 12, 300 },
        { "gamma NaN", 16, 0x7FC00000 },
        { "gamma 0", 16, 0 },
        { "gamma 3.0", 16, std::bit_cast<u32>(3.0f) },
        { "colour depth 15", 52, 15 },
        { "colour depth 0", 52, 0 },
    };
    for (const BadValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSettings();
        // The base file holds the default values themselves. Whichever number a case spoils, the
        // expected outcome is then the same full set of defaults, and a neighbour damaged by
        // mistake shows up too.
        Bytes file = shw_SettingsFile(SettingsRecord{ .effectsVolume = 127,
                                                      .musicVolume = 88,
                                                      .speechVolume = 88,
                                                      .gamma = 1.0f,
                                                      .driverGuid = {},
                                                      .deviceGuid = {},
                                                      .colourDepth = 16,
                                                      .providerName = {},
                                                      .soundFlags = 0 },
                                      nullptr);
        bw_PutU32(file, c.offset, c.value);
        WriteGame("Quillhaven.ini", file);
        std::string said = ReadSettings();
        EXPECT_NE(said.find("ignored"), std::string::npos);
        EXPECT_EQ(gSettings.effectsVolume, 127u);
        EXPECT_EQ(gSettings.musicVolume, 88u);
        EXPECT_EQ(gSettings.speechVolume, 88u);
        EXPECT_EQ(gSettings.gamma, 1.0f);
        EXPECT_EQ(gSettings.colourDepth, 16u);
    }
}

TEST_F(SettingsTest, OlderLayoutStartValuesOutsideTheirRangesAreIgnored)
{
    OldSettings s;
    s.startRegion = 9;
    s.startMap = 0;
    s.language = 10;
    s.startMaxHitPoints = 0;
    s.providerName = std::string(300, 'x');   // the writer cuts it to 259
    WriteGame("Quillhaven.ini", shw_OldSettingsFile(s));
    Bytes file = ReadGame("Quillhaven.ini");
    // The writer always leaves room for a terminator, so the 260-byte field is filled by hand. The
    // reader has to end the text itself, which leaves 259 characters; without that, strlen would
    // run on past the field.
    std::memset(file.data() + 360, 'x', 260);   // no terminator at all
    WriteGame("Quillhaven.ini", file);
    std::string said = ReadSettings();
    EXPECT_NE(said.find("start region 9"), std::string::npos) << said;
    EXPECT_NE(said.find("language 10"), std::string::npos) << said;
    EXPECT_EQ(gRegionNumber, 1);
    EXPECT_EQ(gMapNumber, 5);
    EXPECT_EQ(gLanguage, 8);
    EXPECT_EQ(gDefaultHeroStats.maxHitPoints, 10);
    EXPECT_EQ(std::strlen(gSettings.providerName), 259u);
}

// --- the config file ---

struct ConfigCase {
    const char* text;
    // Points at the global itself and is read after the config was processed, so one table can
    // cover many switches.
    u32* flag;
    u32 expected;
};

class ConfigTest : public SettingsTest {
protected:
    // Calls the config reader directly, without a settings file before it, so the values in force
    // are those of ResetSettings or of an earlier call in the same test.
    std::string ReadConfig(const std::string& text)
    {
        WriteGame("QUILHAVN.CFG", Bytes(text.begin(), text.end()));
        testing::internal::CaptureStdout();
        cfg_ReadConfig();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(ConfigTest, BooleanKeysFollowCaseBlanksAndPrefixes)
{
    // The expected number is the variable's and not the user's answer: ZBUFFER N raises gNoZBuffer
    // to 1. Keys match by their first letters, so SCREENFOO works and SCREE does not. Where a key
    // is ignored, the expected value is simply the default.
    const ConfigCase cases[] = {
        { "sound = yes", &gSoundOn, 1 },
        { "SoUnD=0", &gSoundOn, 0 },
        { "Sound\t=\tn", &gSoundOn, 0 },
        { "SOUND=1;SOUND=no", &gSoundOn, 0 },   // the last one wins
        { "SOUND 0\nSOUND J", &gSoundOn, 1 },
        { "SOUNDTRACK 0", &gSoundOn, 0 },   // a longer word counts as the key
        { "SOUN 0", &gSoundOn, 1 },         // a shorter one does not
        { "screenfoo Y", &gScreenshots, 1 },
        { "SCREENSHOTS true", &gScreenshots, 1 },
        { "SCREE Y", &gScreenshots, 0 },
        { "HIGH-PRIOXYZ N", &gHighPriority, 0 },
        { "HIGH-PRI N", &gHighPriority, 1 },
        { "ZBUFFER N", &gNoZBuffer, 1 },
        { "ZBUFFER Y", &gNoZBuffer, 0 },
        { "windowed=1\r\nlo-res=t\r\n", &gWindowed, 1 },
        { "windowed=1\r\nlo-res=t\r\n", &gLoRes, 1 },
        { "junk MORE junk MOVIES 0", &gMoviesOn, 0 },
        { "INFERNAL-MENU=Y", &gInfernalMenu, 1 },
        { "PROFILER=1", &gProfiler, 1 },
        { "SOUND", &gSoundOn, 1 },   // a key without a value at the end
        { "SOUND=", &gSoundOn, 1 },
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.text);
        ResetSettings();
        ReadConfig(c.text);
        EXPECT_EQ(*c.flag, c.expected);
    }
}

TEST_F(ConfigTest, AKeyWithoutAValueAtTheEndIsIgnoredAndSaidSo)
{
    std::string said = ReadConfig("SOUND=0\nLEVEL");
    EXPECT_EQ(gSoundOn, 0u);
    EXPECT_EQ(gRegionNumber, 1);
    EXPECT_EQ(said, "QUILHAVN.CFG: ignored LEVEL without a value\n");
}

struct NumberCase {
    const char* text;
    i32 region, map, language, gore;
};

TEST_F(ConfigTest, NumbersAreTakenInsideTheirRanges)
{
    // A refused number leaves the default of 1, 5, 8 or 1 in its column. The rows mark the edges:
    // level 8 and stage 32 are taken, level 0, level 9 and stage 33 are not.
    const NumberCase cases[] = {
        { "LEVEL=3;STAGE=7", 3, 7, 8, 1 },
        { "level 8 stage 32 language 0 gore 0", 8, 32, 0, 0 },
        { "LEVEL=0", 1, 5, 8, 1 },
        { "LEVEL=9 STAGE=33", 1, 5, 8, 1 },
        { "STAGE=-1 LANGUAGE=10", 1, 5, 8, 1 },
        { "LANGUAGE=1;GORE=2", 1, 5, 1, 2 },
        { "LEVEL=two", 1, 5, 8, 1 },
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        ResetSettings();
        ReadConfig(c.text);
        EXPECT_EQ(gRegionNumber, c.region);
        EXPECT_EQ(gMapNumber, c.map);
        EXPECT_EQ(gLanguage, c.language);
        EXPECT_EQ(gGore, c.gore);
    }
}

TEST_F(ConfigTest, OutOfRangeValuesAreReportedOnOneLine)
{
    std::string said = ReadConfig("LEVEL=9\nLANGUAGE=12\nGSM-SCALE=nan\n");
    EXPECT_EQ(said, "QUILHAVN.CFG: ignored LEVEL 9, LANGUAGE 12, GSM-SCALE nan\n");
    EXPECT_EQ(gGameSpeed, 1.0f);
}

TEST_F(ConfigTest, GameSpeedFactorIsAFloat)
{
    ReadConfig("GSM-SCALE=2.5");
    EXPECT_EQ(gGameSpeed, 2.5f);
    ReadConfig("GSM-SCALE=0");
    // There is no reset between these reads, so the refused 0 has to leave the 2.5 of the previous
    // file and not return to 1.0.
    EXPECT_EQ(gGameSpeed, 2.5f);
    ReadConfig("GSM-SCALE=0.1");
    EXPECT_FLOAT_EQ(gGameSpeed, 0.1f);
}

TEST_F(ConfigTest, PathsKeepTheCaseTheUserWrote)
{
    // Writes the file itself because ReadConfig takes raw text. The keys are in mixed case on
    // purpose: they match in any case, while their values must come through unchanged.
    WriteGame("QUILHAVN.CFG",
              shw_ConfigFile({ { "movie-path", "D:\\Movies\\Intro\\" }, { "Record-Path", "C:\\Shots\\Demo" } }));
    cfg_ReadConfig();
    EXPECT_STREQ(gMoviePath, "D:\\Movies\\Intro\\");
    EXPECT_STREQ(gRecordPath, "C:\\Shots\\Demo");   // no carriage return kept
}

TEST_F(ConfigTest, LongPathsAreCutTo259Characters)
{
    // The path buffer keeps 259 characters and a terminator. The cut must also be reported under
    // the key's name, so the user learns why the path fails.
    std::string said = ReadConfig("MOVIE-PATH=" + std::string(400, 'a'));
    EXPECT_EQ(std::strlen(gMoviePath), 259u);
    EXPECT_NE(said.find("MOVIE-PATH"), std::string::npos);
}

TEST_F(ConfigTest, OnlyTheFirst2047BytesAreRead)
{
    // The six characters of SOUND= fill bytes 2042 to 2047, so the reader sees a key without a
    // value and sound stays on. Reading one byte more would switch it off.
    std::string text(2041, ' ');
    text += "SOUND=0";   // the value's '0' is byte 2048
    ReadConfig(text);
    EXPECT_EQ(gSoundOn, 1u);
}

TEST_F(ConfigTest, MissingFileChangesNothing)
{
    cfg_ReadConfig();
    EXPECT_EQ(gSoundOn, 1u);
    EXPECT_EQ(gHighPriority, 1u);
    EXPECT_STREQ(gRecordPath, "C:\\QH_RECORD\\QH");
}

TEST_F(ConfigTest, SettingsReadIsFollowedByTheConfigFile)
{
    WriteGame("Quillhaven.ini", shw_SettingsFile(SampleRecord(), nullptr));
    WriteGame("QUILHAVN.CFG", shw_ConfigFile({ { "GORE", "0" } }));
    ReadSettings();
    EXPECT_EQ(gGore, 0);   // the config comes after "gore on"
}

}   // namespace
