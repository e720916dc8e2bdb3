// tests/setup/setup_fixture.cpp — the in-process runs of the set-up program.
#include "tests/setup/setup_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

// The dummy driver has window surfaces too; offscreen loads the EGL stack, whose unload the leak
// check reports.
static const int sDummyVideo = setenv("SDL_VIDEODRIVER", "dummy", 1);

// The script and the recorded calls are static because the idle and shell hooks are plain
// functions without a pointer to the running test. Run sets the script and the step, FeedScript
// advances the step, and SetUp empties the calls, which would otherwise carry over from the test
// before.
std::vector<std::vector<SDL_Event>> SetupTest::sScript;
size_t SetupTest::sStep;
std::vector<ShellCall> SetupTest::sShellCalls;

// Takes the place of the shell call: it records the request and starts nothing. Null texts are
// stored as empty, while for the parameters and the directory only their presence is kept.
static HINSTANCE RecordingShell(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show)
{
    char folder[4096] = {};
    // The folder is read at the moment of the call, because the program changes folder first and
    // the game would start from there.
    if (!getcwd(folder, sizeof folder)) folder[0] = 0;
    SetupTest::RecordShell(ShellCall{ file ? file : "", operation ? operation : "", folder, parameters != nullptr,
                                      directory != nullptr, show });
    // ShellExecute reports success with a value above 32, so the caller sees a started program.
    return reinterpret_cast<HINSTANCE>(std::uintptr_t(42));
}

void SetupTest::RecordShell(const ShellCall& call) { sShellCalls.push_back(call); }

static std::string MakeFolder(const char* pattern)
{
    // mkdtemp writes the final name over the X's, so it needs a writable copy of the pattern. A
    // failure gives an empty string, which SetUp checks for.
    std::string p = pattern;
    if (!mkdtemp(p.data())) return "";
    return p;
}

void SetupTest::SetUp()
{
    char cwd[4096] = {};
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Remembered because starting the game changes the folder of the whole test process.
    startFolder = cwd;
    home = MakeFolder("/tmp/qh_setup_home_XXXXXX");
    data = MakeFolder("/tmp/qh_setup_data_XXXXXX");
    install = MakeFolder("/tmp/qh_setup_install_XXXXXX");
    ASSERT_FALSE(home.empty() || data.empty() || install.empty());
    setenv("QUILLHAVEN_HOME", home.c_str(), 1);
    setenv("QUILLHAVEN_DATA", data.c_str(), 1);
    // Values inherited from the environment of the test run would change what the program finds.
    unsetenv("QUILLHAVEN_CD");
    unsetenv("QUILLHAVEN_INSTALL");
    for (const SkinFile& f : skw_SampleSkin()) {
        ASSERT_TRUE(bw_MakeHostFolders(data + "/" + f.folder));
        ASSERT_TRUE(bw_WriteHostFile(data + "/" + f.folder + "/" + f.name, f.bytes));
    }
    w32_ResetForTest();
    ddraw_SetProfile(nullptr);
    sShellCalls.clear();
    w32_SetShellHookForTest(RecordingShell);
    UseFakeSound({ "Creative Labs EAX 2 (TM)", "DirectSound3D 7+ Software - Pan and Volume" });
}

void SetupTest::TearDown()
{
    w32_ResetForTest();
    w32_SetShellHookForTest(nullptr);
    w32_SetEmptyPollLimit(0);
    UseSoundLibrary();
    ddraw_SetProfile(nullptr);
    // Leave the temporary folders before deleting them; otherwise the process would stand in a
    // folder that is gone and the next SetUp's getcwd would fail.
    ASSERT_EQ(chdir(startFolder.c_str()), 0);
    for (const std::string& f : { home, data, install }) std::filesystem::remove_all(f);
    unsetenv("QUILLHAVEN_INSTALL");
}

Bytes SetupTest::SettingsFile() const
{
    std::ifstream in(home + "/QUILLHAVEN.INI", std::ios::binary);
    // A missing file and an empty one give the same result, so a test cannot tell them apart here.
    if (!in) return {};
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void SetupTest::WriteSettings(const Bytes& bytes) const
{
    ASSERT_TRUE(bw_WriteHostFile(home + "/QUILLHAVEN.INI", bytes));
}

void SetupTest::RemoveDataFile(const std::string& relative) const { std::filesystem::remove(data + "/" + relative); }

SDL_Event SetupTest::Move(int x, int y, int leftHeld)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    // A motion event carries the buttons held during it. A drag needs leftHeld, or the motion says
    // that the button is up.
    e.motion.state = leftHeld ? SDL_BUTTON_LMASK : 0;
    return e;
}

SDL_Event SetupTest::Press(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event SetupTest::Release(int x, int y)
{
    SDL_Event e = Press(x, y);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    return e;
}

void SetupTest::Click(std::vector<std::vector<SDL_Event>>& script, int x, int y)
{
    // Three steps rather than one, so the loop has dealt with the move before the press arrives,
    // and with the press before the release.
    script.push_back({ Move(x, y) });
    script.push_back({ Press(x, y) });
    script.push_back({ Release(x, y) });
}

// Called when the message loop has nothing to do. Each call queues one step, so a step is fed only
// after the loop has run dry; once the steps are used up it posts the quit message, which ends
// WinMain with the window still open.
static void FeedScript()
{
    if (SetupTest::sStep < SetupTest::sScript.size()) {
        // The event is copied because SDL_PushEvent takes a pointer to one that is not const.
        for (SDL_Event e : SetupTest::sScript[SetupTest::sStep]) SDL_PushEvent(&e);
        SetupTest::sStep++;
    } else {
        PostQuitMessage(0);
    }
}

SetupRun SetupTest::Run(const std::vector<std::vector<SDL_Event>>& script)
{
    sScript = script;
    sStep = 0;
    // Cleared so that a run which never opens a window does not return the one from an earlier
    // run.
    gSetupWindow = nullptr;
    w32_InitVideo();
    w32_SetIdleHookForTest(FeedScript);
    w32_SetEmptyPollLimit(5000);   // a script that never ends still ends
    int result = WinMain(reinterpret_cast<HINSTANCE>(std::uintptr_t(0x400000)), nullptr, nullptr, SW_SHOWNORMAL);
    w32_SetIdleHookForTest(nullptr);
    w32_SetEmptyPollLimit(0);
    // A null window tells the tests that the program closed it, or never opened one; the handle
    // itself may still hold the old value.
    return SetupRun{ result, IsWindow(gSetupWindow) ? gSetupWindow : nullptr };
}

Bytes MakeSettings(u32 depth, const char* provider, u32 soundFlags, const u8* driverGuid, const u8* deviceGuid,
                   int withKeys, int keySeed)
{
    // 4 bytes of magic and a record of 316, zero-filled, so a name shorter than its field is
    // closed by a zero.
    Bytes b(4 + 316, 0);
    auto put = [&](size_t at, u32 v) {
        // Lowest byte first whatever the host's order: 100 at offset 4 is stored as 64 00 00 00 in
        // hexadecimal.
        for (int i = 0; i < 4; i++) b[at + size_t(i)] = u8(v >> (8 * i));
    };
    put(0, 0x2E482E51);
    put(4, 100);
    put(8, 50);
    put(12, 60);
    put(16, 0x3F99999A);   // 1.2
    if (driverGuid) std::memcpy(&b[20], driverGuid, 16);
    if (deviceGuid) std::memcpy(&b[36], deviceGuid, 16);
    put(52, depth);
    // The name has the 260 bytes from 56 to 315. Its length is not checked, so callers must keep
    // it to 259 characters or fewer.
    if (provider) std::memcpy(&b[56], provider, std::strlen(provider));
    put(316, soundFlags);
    // The key record is 58 more bytes, 378 in all. With the default seed of 7 they run 7, 10, 13
    // and so on to 178.
    if (withKeys)
        for (int i = 0; i < 58; i++) b.push_back(u8(keySeed + i * 3));
    return b;
}

// One global, because the library's functions carry no context through which a fake could find its
// test.
FakeSound gFakeSound;

static char* FakeRedist(const char* dir)
{
    gFakeSound.calls.push_back(std::string("redist ") + dir);
    return nullptr;
}
static S32 FakeStartup()
{
    gFakeSound.calls.push_back("startup");
    return 1;
}
static void FakeShutdown() { gFakeSound.calls.push_back("shutdown"); }
static S32 FakePreference(U32 number, S32 value)
{
    gFakeSound.calls.push_back("preference " + std::to_string(number) + " " + std::to_string(value));
    return 0;
}
static S32 FakeWaveOutOpen(HDIGDRIVER* driver, LPHWAVEOUT waveOut, S32 device, LPWAVEFORMAT format)
{
    // The plain wave format is the first part of the PCM one, and the bits per sample come after
    // it. The caller must therefore pass the longer structure.
    const PCMWAVEFORMAT* f = reinterpret_cast<const PCMWAVEFORMAT*>(format);
    // The wave handle is logged only as given or not, since its address would differ from run to
    // run.
    gFakeSound.calls.push_back("open " + std::to_string(device) + " " + std::to_string(waveOut != nullptr) + " " +
                               std::to_string(f->wf.wFormatTag) + " " + std::to_string(f->wf.nChannels) + " " +
                               std::to_string(f->wf.nSamplesPerSec) + " " + std::to_string(f->wf.nAvgBytesPerSec) +
                               " " + std::to_string(f->wf.nBlockAlign) + " " + std::to_string(f->wBitsPerSample));
    // Fails after logging, so a test still sees the attempt; the driver handle is left untouched.
    if (gFakeSound.noOutput) return 1;
    *driver = reinterpret_cast<HDIGDRIVER>(std::uintptr_t(0x1234));
    return 0;
}
static void FakeWaveOutClose(HDIGDRIVER) { gFakeSound.calls.push_back("close"); }
static S32 FakeEnumerate(HPROENUM* next, HPROVIDER* provider, char** name)
{
    // The cursor is an index into names, and returning 0 ends the listing. Handles are the index
    // plus one, so 0 is never given out. The name points into gFakeSound and lasts only until the
    // next UseFakeSound.
    if (*next >= gFakeSound.names.size()) return 0;
    *provider = HPROVIDER(*next + 1);
    *name = gFakeSound.names[*next].data();
    ++*next;
    return 1;
}
static M3DRESULT FakeOpenProvider(HPROVIDER provider)
{
    // A refused provider returns before the log line, so it leaves no entry among the calls.
    for (int i : gFakeSound.failsToOpen)
        if (HPROVIDER(i + 1) == provider) return M3D_INTERNALERR;
    gFakeSound.calls.push_back("open provider " + std::to_string(provider));
    return M3D_NOERR;
}
static void FakeCloseProvider(HPROVIDER provider)
{
    gFakeSound.calls.push_back("close provider " + std::to_string(provider));
}

void UseFakeSound(const std::vector<std::string>& names)
{
    gFakeSound = FakeSound{};
    gFakeSound.names = names;
    // The functions are matched to the table by position, so their order here must follow the
    // order of its fields.
    gHwsSoundOps = HwsSoundOps{ FakeRedist,       FakeStartup,   FakeShutdown,     FakePreference,   FakeWaveOutOpen,
                                FakeWaveOutClose, FakeEnumerate, FakeOpenProvider, FakeCloseProvider };
}

void UseSoundLibrary() { gHwsSoundOps = kHwsSoundLibrary; }
