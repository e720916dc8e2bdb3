// tests/setup/startup_test.cpp — the settings file read and written back, the DirectX check, the
// installation folder and the game start.
#include "tests/setup/setup_fixture.h"

#include <climits>
#include <filesystem>
#include <cstring>
#include <unistd.h>

#include "foundation/bytes.h"

// Runs the program from its start to one of its closing buttons and compares what it leaves
// behind: the settings file byte for byte, the recorded shell call and the working folder. Record
// and Encode form the expected file independently of the program, so a change of layout shows up
// as a difference. The file test is a table in which each row has its own SetUp, run and TearDown.
// The last two tests call the install path and game start functions directly, without a window.
constexpr int SAVE_X = 325, SAVE_Y = 427, CANCEL_X = 489, CANCEL_Y = 427, START_X = 169, START_Y = 427;

// The record's bytes with the given fields (the layout of the file after the magic).
struct Record {
    // The defaults of this struct are the values that set-up saves when it finds no usable file.
    u32 effects = 127, music = 88, speech = 88;
    u32 gammaBits = 0x3F800000;   // 1.0
    u8 driver[16] = {}, device[16] = {};
    u32 depth = 32;
    std::string provider;
    u32 flags = 1;
};

static Bytes Encode(const Record& r, const Bytes& keys = {})
{
    // Zero filling closes the provider name and pads its field, so the name must stay below the
    // field's 260 bytes.
    Bytes b(320 + keys.size(), 0);
    byt_Put32(&b[0], 0x2E482E51);
    byt_Put32(&b[4], r.effects);
    byt_Put32(&b[8], r.music);
    byt_Put32(&b[12], r.speech);
    byt_Put32(&b[16], r.gammaBits);
    std::memcpy(&b[20], r.driver, 16);
    std::memcpy(&b[36], r.device, 16);
    byt_Put32(&b[52], r.depth);
    std::memcpy(&b[56], r.provider.data(), r.provider.size());
    byt_Put32(&b[316], r.flags);
    // Without keys the buffer ends at 320 and there is no element there to take the address of.
    if (!keys.empty()) std::memcpy(&b[320], keys.data(), keys.size());
    return b;
}

static Bytes Keys()
{
    Bytes k;
    // 58 different values, from 200 down to 143, so a key that moved or was lost would show.
    for (int i = 0; i < 58; i++) k.push_back(u8(200 - i));
    return k;
}

static void DeviceGuids(const DisplayDevice& d, Record* r)
{
    std::memcpy(r->driver, &d.ddrawGuid, 16);
    std::memcpy(r->device, &d.d3dDeviceGuid, 16);
}

// One row: the file before the run, the number of display drivers, and the file expected after
// Save.
struct FileCase {
    const char* what;
    int drivers;
    int present;   // a file exists before the run
    Bytes before;
    int guidsOfDriver;   // the record names this listed device (-1: none)
    Bytes after;         // what Save writes
};

TEST_F(SetupTest, SettingsFilesAreReadAndSavedBack)
{
    DdrawProfile three = *ddraw_GetProfile();
    // Three drivers are listed once before the runs, to learn the identifiers that the expected
    // files must contain.
    three.drivers = 3;
    ddraw_SetProfile(&three);
    DisplayDevice listed[3];
    std::memcpy(listed, dx_EnumDevices(dxc_BLEND_ADD, DX_DEVICE_COUNT_MASK), sizeof listed);
    ASSERT_TRUE(listed[2].valid);
    ddraw_SetProfile(nullptr);

    const std::string eax = "Creative Labs EAX 2 (TM)", pan = "DirectSound3D 7+ Software - Pan and Volume";
    Record defaults;
    defaults.provider = eax;   // the best provider, with its flags
    defaults.flags = 3;
    // Without a saved device the program takes the first one, and Save writes that device's
    // identifiers.
    Record onFirst = defaults;
    DeviceGuids(listed[0], &onFirst);

    Record saved;
    saved.effects = 100;
    saved.music = 50;
    saved.speech = 60;
    saved.gammaBits = 0x3F99999A;
    saved.depth = 16;
    saved.provider = pan;
    saved.flags = 1;
    // The file read has all-zero identifiers, but the one written back names the first device; the
    // other fields stay as they were.
    Record savedOnFirst = saved;
    DeviceGuids(listed[0], &savedOnFirst);
    Record onThird = saved;
    DeviceGuids(listed[2], &onThird);

    Bytes noMagic = Encode(saved);
    // One wrong byte in the magic is enough: the row expects plain defaults, with none of the
    // saved values.
    noMagic[0] = 'X';
    // This layout begins with a volume of 127 where the magic should be, so it is treated like a
    // file without magic.
    Bytes older(967, 0);
    byt_Put32(&older[0], 127);
    Bytes shortRecord = Encode(saved);
    shortRecord.resize(4 + 14);   // volumes and half the gamma
    Record shortAfter = onFirst;
    shortAfter.effects = 100;
    shortAfter.music = 50;
    shortAfter.speech = 60;
    // The file ends after two of the four gamma bytes. They are the low half of the value and
    // replace the default's low half, while the high half stays: 0x3F800000 becomes 0x3F80999A.
    shortAfter.gammaBits = (0x3F800000 & 0xFFFF0000) | (0x3F99999A & 0xFFFF);

    const FileCase cases[] = {
        { "no file", 1, 0, {}, -1, Encode(onFirst) },
        { "no magic", 1, 1, noMagic, -1, Encode(onFirst) },
        { "the older layout", 1, 1, older, -1, Encode(onFirst) },
        { "320 bytes", 1, 1, Encode(saved), -1, Encode(savedOnFirst) },
        { "378 bytes", 1, 1, Encode(saved, Keys()), -1, Encode(savedOnFirst, Keys()) },
        { "a short record", 1, 1, shortRecord, -1, Encode(shortAfter) },
        { "a short key record", 1, 1,
          [&] {
              Bytes b = Encode(saved, Keys());
              // With 57 of 58 key bytes the keys are dropped as a whole, and the saved file ends
              // at 320 bytes.
              b.pop_back();
              return b;
          }(),
          -1, Encode(savedOnFirst) },
        { "the third driver", 3, 1, Encode(onThird, Keys()), 2, Encode(onThird, Keys()) },
    };
    for (const FileCase& c : cases) {
        SetUp();
        DdrawProfile p = *ddraw_GetProfile();
        p.drivers = c.drivers;
        // Set after SetUp, which puts the default profile back.
        ddraw_SetProfile(&p);
        if (c.present) WriteSettings(c.before);
        std::vector<std::vector<SDL_Event>> script;
        Click(script, SAVE_X, SAVE_Y);
        SetupRun run = Run(script);
        EXPECT_EQ(run.result, 0) << c.what;
        EXPECT_EQ(run.window, nullptr) << c.what;
        // The saved file alone could match by being copied through; this checks that the named
        // device was really found and selected.
        if (c.guidsOfDriver >= 0) {
            EXPECT_EQ(gCurrentDevice, c.guidsOfDriver) << c.what;
        }
        EXPECT_EQ(SettingsFile(), c.after) << c.what;
        TearDown();
    }
}

TEST_F(SetupTest, CancelLeavesTheFileAsItWas)
{
    Record r;
    r.depth = 16;
    // This provider is not offered, so the program has to choose another one in memory. The
    // unchanged file shows that Cancel writes none of that.
    r.provider = "Someone Else's Provider";
    Bytes before = Encode(r, Keys());
    WriteSettings(before);
    std::vector<std::vector<SDL_Event>> script;
    Click(script, CANCEL_X, CANCEL_Y);
    SetupRun run = Run(script);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.window, nullptr);
    EXPECT_EQ(SettingsFile(), before);
    EXPECT_TRUE(sShellCalls.empty());
}

TEST_F(SetupTest, StartSavesAndStartsTheGameInTheInstallFolder)
{
    setenv("QUILLHAVEN_INSTALL", install.c_str(), 1);
    std::vector<std::vector<SDL_Event>> script;
    Click(script, START_X, START_Y);
    SetupRun run = Run(script);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.window, nullptr);
    // 320 bytes: with no file before the run there is no key record to carry over.
    EXPECT_EQ(SettingsFile().size(), 320u);
    ASSERT_EQ(sShellCalls.size(), 1u);
    char real[PATH_MAX];
    // getcwd reports a path with its links resolved, so the expected folder has to be resolved as
    // well.
    ASSERT_NE(realpath(install.c_str(), real), nullptr);
    EXPECT_EQ(sShellCalls[0].file, "QUILLHAVEN.EXE");
    EXPECT_EQ(sShellCalls[0].operation, "open");
    EXPECT_EQ(sShellCalls[0].workingFolder, real);
    EXPECT_FALSE(sShellCalls[0].hadParameters);
    EXPECT_FALSE(sShellCalls[0].hadDirectory);
    EXPECT_EQ(sShellCalls[0].show, SW_SHOWNORMAL);
}

TEST_F(SetupTest, OlderDirectXEndsQuietlyWithoutAWindow)
{
    DdrawProfile p = *ddraw_GetProfile();
    p.flags |= ddp_DX6;
    ddraw_SetProfile(&p);
    SetupRun run = Run({});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(gSetupWindow, nullptr);
    EXPECT_EQ(w32_GetMainWindow(), nullptr);
    // The version check ends the program before it touches the sound library, so not even
    // "startup" is logged.
    EXPECT_TRUE(gFakeSound.calls.empty());
    EXPECT_TRUE(SettingsFile().empty());
}

TEST_F(SetupTest, InstallPathComesFromTheEnvironmentOrTheRegFile)
{
    struct Case {
        const char* what;
        const char* env;
        const char* reg;
        int result;
        const char* path;
    };
    // 301 characters, more than the 255 that the buffer is said to hold.
    const std::string longPath = "/" + std::string(300, 'p');
    const Case cases[] = {
        { "environment first", "/srv/quillhaven", "Path=/opt/other\n", 1, "/srv/quillhaven" },
        { "the reg file", nullptr, "Version=1\nPath=/opt/quillhaven\n", 1, "/opt/quillhaven" },
        { "neither", nullptr, nullptr, 0, "" },
        { "too long for the buffer", longPath.c_str(), nullptr, 0, "" },
    };
    for (const Case& c : cases) {
        if (c.env)
            setenv("QUILLHAVEN_INSTALL", c.env, 1);
        else
            unsetenv("QUILLHAVEN_INSTALL");
        // Removes the file from the row before, so that the row with neither source really has
        // none.
        std::filesystem::remove(home + "/quillhaven.reg");
        if (c.reg) {
            std::string text = c.reg;
            ASSERT_TRUE(bw_WriteHostFile(home + "/quillhaven.reg", Bytes(text.begin(), text.end())));
        }
        char buffer[260];
        // Filled with a visible value, so that the zeros expected below must come from the call.
        std::memset(buffer, 'x', sizeof buffer);
        u32 size = 255;
        EXPECT_EQ(hws_GetInstallPath(buffer, &size), c.result) << c.what;
        EXPECT_STREQ(buffer, c.path) << c.what;
        // The rest of the stated size must be zero, not just one closing byte. In the failing rows
        // the path is empty, so this covers bytes 0 to 254.
        for (int i = int(std::strlen(c.path)); i < 255; i++) EXPECT_EQ(buffer[i], 0) << c.what << " at " << i;
    }
}

TEST_F(SetupTest, StartGameChangesFolderAndOpensTheProgram)
{
    hws_StartGame(install.c_str(), "QUILLHAVEN.EXE", nullptr);
    char real[PATH_MAX], cwd[PATH_MAX];
    ASSERT_NE(realpath(install.c_str(), real), nullptr);
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The function changes the folder of the calling process itself; nothing puts it back until
    // TearDown.
    EXPECT_STREQ(cwd, real);
    // A folder that does not exist: the program is still opened, from where we are.
    hws_StartGame("", "QUILLHAVEN.EXE", nullptr);
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The empty folder name changes nothing, so the process is still in the folder from the first
    // call.
    EXPECT_STREQ(cwd, real);
    // The failed change of folder must not stop the second start from being made.
    ASSERT_EQ(sShellCalls.size(), 2u);
    EXPECT_EQ(sShellCalls[1].workingFolder, real);
}
