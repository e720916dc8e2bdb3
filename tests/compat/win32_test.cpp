/*
 * Exercises a Win32 look-alike layer running on SDL: windows and their message queue, keyboard,
 * text and mouse input, the instance mutex, library loading, COM start-up, message boxes, drives
 * and the registry. Window procedures append what they receive to a shared log, which tests search
 * by message number to check order and contents. Posted messages and translated SDL events are
 * instead read back with PeekMessageA, and go through a window procedure only where a test
 * dispatches them. The layer keeps process-wide state and reads environment variables, so the
 * fixture gives each test a fresh temporary folder, resets the layer and clears the log.
 */
#include "compat/com.h"
#include "compat/win32.h"
#include "tests/support/temp_folder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Seen {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// In order of arrival. Tests clear it after making a window when the messages of creation would be
// mistaken for later ones.
std::vector<Seen> gSeen;
// While negative, destroying a window posts no quit; a test sets it to zero or more to ask for one
// with that code.
int gQuitCode = -1;
HWND gNested;

// Logs before it acts, so messages sent from inside DefWindowProcA come after the one that caused
// them. WM_USER + 1 is answered here with twice its wParam and does not reach the default
// procedure.
LRESULT RecordingProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    gSeen.push_back({ msg, wParam, lParam });
    if (msg == WM_USER + 1) return LRESULT(wParam * 2);
    if (msg == WM_DESTROY && gQuitCode >= 0) PostQuitMessage(gQuitCode);
    return DefWindowProcA(w, msg, wParam, lParam);
}

// Sends a message to itself while it is being created.
LRESULT ReentrantProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    gSeen.push_back({ msg, wParam, lParam });
    if (msg == WM_CREATE) {
        gNested = w;
        LRESULT r = SendMessageA(w, WM_USER + 1, 21, 0);
        // A marker, not a message that was sent: it puts the value SendMessageA returned into the
        // log, here 21 * 2 = 42.
        gSeen.push_back({ WM_USER + 2, WPARAM(r), 0 });
    }
    if (msg == WM_USER + 1) return LRESULT(wParam * 2);
    return DefWindowProcA(w, msg, wParam, lParam);
}

// Finds the first entry only. The -1 for a missing message must be ruled out before the result is
// cast to size_t and used as an index.
int Index(UINT msg)
{
    for (size_t i = 0; i < gSeen.size(); i++)
        if (gSeen[i].msg == msg) return int(i);
    return -1;
}

class Win32Test : public ::testing::Test {
protected:
    std::filesystem::path home;

    // An empty home stops the set-up before anything is pointed at it. The other variables are
    // removed so that values from the shell running the tests cannot change the results.
    void SetUp() override
    {
        home = tst_TempFolder("win32");
        ASSERT_FALSE(home.empty());
        setenv("QUILLHAVEN_HOME", home.c_str(), 1);
        unsetenv("QUILLHAVEN_CD");
        unsetenv("QUILLHAVEN_CD_LABEL");
        unsetenv("QUILLHAVEN_INSTALL");
        w32_ResetForTest();
        gSeen.clear();
        gQuitCode = -1;
        gNested = nullptr;
    }

    void TearDown() override
    {
        w32_ResetForTest();
        // A limit left behind would make a later test receive a WM_QUIT after a few empty polls.
        w32_SetEmptyPollLimit(0);
        std::filesystem::remove_all(home);
    }

    // Registers the window class as well as making the window, so a test that needs a second
    // window creates it directly from the class registered here.
    HWND MakeWindow(WNDPROC proc = RecordingProc, int width = 640, int height = 480)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = "Test Window";
        EXPECT_NE(RegisterClassA(&wc), 0);
        HWND w = CreateWindowExA(0, "Test Window", "test", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                                 nullptr, nullptr);
        UpdateWindow(w);   // painted: no WM_PAINT waits in the queue
        return w;
    }
};

TEST_F(Win32Test, NewWindowIsCreatedActivatedAndFocused)
{
    HWND w = MakeWindow();
    ASSERT_NE(w, nullptr);
    int create = Index(WM_CREATE);
    int activate = Index(WM_ACTIVATEAPP);
    ASSERT_GE(create, 0);
    // Being greater than create, which is at least 0, also proves that the activation was found,
    // so it can be used as an index below.
    ASSERT_GT(activate, create);
    EXPECT_EQ(gSeen[size_t(activate)].wParam, WPARAM(TRUE));
    EXPECT_EQ(w32_HasFocus(w), 1);
    EXPECT_EQ(GetActiveWindow(), w);
}

TEST_F(Win32Test, SendMessageDuringCreationIsDeliveredAtOnce)
{
    HWND w = MakeWindow(ReentrantProc);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gNested, w);
    int create = Index(WM_CREATE), nested = Index(WM_USER + 1), back = Index(WM_USER + 2);
    ASSERT_GE(create, 0);
    // Adjacent entries show that the nested call ran inside WM_CREATE: creation at n, the nested
    // message at n + 1, the marker with its result at n + 2.
    EXPECT_EQ(nested, create + 1);
    EXPECT_EQ(back, create + 2);
    EXPECT_EQ(gSeen[size_t(back)].wParam, WPARAM(42));   // SendMessageA returned the nested result
    EXPECT_EQ(SendMessageA(w, WM_USER + 1, 5, 0), 10);
}

TEST_F(Win32Test, SetWindowPosSendsTheNewSizeAtOnce)
{
    HWND w = MakeWindow();
    gSeen.clear();
    // No message is pumped before the log is searched, so WM_SIZE passes only if it was sent
    // straight to the procedure and not queued.
    ASSERT_TRUE(SetWindowPos(w, HWND_TOPMOST, 10, 20, 320, 240, SWP_SHOWWINDOW));
    int size = Index(WM_SIZE);
    ASSERT_GE(size, 0);
    EXPECT_EQ(GET_X_LPARAM(gSeen[size_t(size)].lParam), 320);
    EXPECT_EQ(GET_Y_LPARAM(gSeen[size_t(size)].lParam), 240);
    RECT r{};
    GetClientRect(w, &r);
    // A client rectangle starts at 0, 0, so right and bottom are the width and height.
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 240);
}

TEST_F(Win32Test, CloseDestroysTheWindowAndQuitCarriesItsCode)
{
    HWND w = MakeWindow();
    gQuitCode = 3;
    gSeen.clear();
    ASSERT_TRUE(PostMessageA(w, WM_CLOSE, 0, 0));
    MSG msg{};
    int quit = 0;
    // The posted WM_CLOSE is dispatched, its default handling destroys the window, and
    // RecordingProc answers WM_DESTROY by posting quit code 3. The break leaves only the inner
    // loop; quit ends the outer one, whose ten rounds keep a missing WM_QUIT from hanging the
    // test.
    for (int i = 0; i < 10 && !quit; i++)
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = 1;
                break;
            }
            DispatchMessageA(&msg);
        }
    ASSERT_TRUE(quit);
    EXPECT_EQ(msg.wParam, WPARAM(3));
    ASSERT_GE(Index(WM_CLOSE), 0);
    EXPECT_GT(Index(WM_DESTROY), Index(WM_CLOSE));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(w32_HasFocus(w), 0);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));   // the quit is taken once
}

TEST_F(Win32Test, QuitComesAfterThePostedMessages)
{
    HWND w = MakeWindow();
    // Asked for first yet expected last: a pending quit is handed out only once the posted
    // messages are gone.
    PostQuitMessage(0);
    PostMessageA(w, WM_USER, 1, 0);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(Win32Test, BroadcastReachesEveryWindow)
{
    HWND a = MakeWindow();
    HWND b = CreateWindowExA(0, "Test Window", "second", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    UpdateWindow(b);
    ASSERT_TRUE(PostMessageA(HWND_BROADCAST, WM_DISPLAYCHANGE, 16, MAKELPARAM(640, 480)));
    std::vector<HWND> reached;
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_DISPLAYCHANGE) {
            EXPECT_EQ(msg.wParam, WPARAM(16));
            reached.push_back(msg.hwnd);
        }
    // The count together with both searches rules out one window getting the broadcast twice while
    // the other gets none.
    ASSERT_EQ(reached.size(), 2u);
    EXPECT_NE(std::find(reached.begin(), reached.end(), a), reached.end());
    EXPECT_NE(std::find(reached.begin(), reached.end(), b), reached.end());
}

TEST_F(Win32Test, EmptyPollLimitPostsQuit)
{
    // With no window made, nothing is queued and every poll counts: three come back empty, and the
    // fourth finds the quit with code 0.
    w32_SetEmptyPollLimit(3);
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, WPARAM(0));
}

TEST_F(Win32Test, QuitCharacterReachesTheFocusWindowBeforeTheQuit)
{
    HWND w = MakeWindow();
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}   // what creation left queued
    gSeen.clear();
    // Set after the drain, because the empty poll that ends that loop could otherwise count
    // towards the two.
    w32_SetEmptyPollLimit(2);
    w32_SetQuitCharacter('a');
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));   // the limit: character and quit posted
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CHAR);
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.wParam, WPARAM('a'));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));   // typed once
}

TEST_F(Win32Test, QuitCharacterWithoutAWindowOnlyQuits)
{
    // The first empty poll already reaches the limit. With no window to take the character, the
    // next message must be the quit itself, with no WM_CHAR before it.
    w32_SetEmptyPollLimit(1);
    w32_SetQuitCharacter('a');
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
}

// One SDL key event and the single message expected from it. mod is the modifier state carried by
// the event, and name labels a failing case.
struct KeyCase {
    const char* name;
    Uint32 type;
    SDL_Scancode scancode;
    Uint16 mod;
    Uint8 repeat;
    UINT msg;
    WPARAM vk;
    LPARAM lParam;
};

// The low word of lParam is the repeat count and the next byte the scan code; bit 24 marks an
// extended key, bit 29 Alt held, bit 30 a key that was already down, bit 31 a release. Alt+F4 up
// is 0xE03E0001: count 1, scan code 0x3E, and bits 29, 30 and 31 making the 0xE. Ctrl+Alt+A keeps
// bit 29 but is still an ordinary WM_KEYDOWN, while F10 is a system key without it.
const KeyCase kKeyCases[] = {
    { "A down", SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, 0, WM_KEYDOWN, 'A', 0x001E0001 },
    { "A held", SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, 1, WM_KEYDOWN, 'A', 0x401E0001 },
    { "A up", SDL_KEYUP, SDL_SCANCODE_A, KMOD_NONE, 0, WM_KEYUP, 'A', LPARAM(0xC01E0001u) },
    { "F1", SDL_KEYDOWN, SDL_SCANCODE_F1, KMOD_NONE, 0, WM_KEYDOWN, 0x70, 0x003B0001 },
    { "F12", SDL_KEYDOWN, SDL_SCANCODE_F12, KMOD_NONE, 0, WM_KEYDOWN, 0x7B, 0x00580001 },
    { "F10 is a system key", SDL_KEYDOWN, SDL_SCANCODE_F10, KMOD_NONE, 0, WM_SYSKEYDOWN, 0x79, 0x00440001 },
    { "Alt", SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT, 0, WM_SYSKEYDOWN, 0x12, 0x20380001 },
    { "Alt+F4", SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT, 0, WM_SYSKEYDOWN, 0x73, 0x203E0001 },
    { "Alt+F4 up", SDL_KEYUP, SDL_SCANCODE_F4, KMOD_LALT, 0, WM_SYSKEYUP, 0x73, LPARAM(0xE03E0001u) },
    { "Ctrl+Alt is not a system key", SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LALT | KMOD_LCTRL, 0, WM_KEYDOWN, 'A',
      0x201E0001 },
    { "arrow is extended", SDL_KEYDOWN, SDL_SCANCODE_LEFT, KMOD_NONE, 0, WM_KEYDOWN, 0x25, 0x014B0001 },
    { "Escape", SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, KMOD_NONE, 0, WM_KEYDOWN, 0x1B, 0x00010001 },
};

TEST_F(Win32Test, KeyEventsBecomeKeyMessages)
{
    HWND w = MakeWindow();
    // All cases share one window and queue. Checking that each event leaves exactly one message
    // keeps a stray one from being taken for the next case's result.
    for (const KeyCase& c : kKeyCases) {
        SDL_Event e{};
        e.type = c.type;
        e.key.type = c.type;
        e.key.state = c.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = c.repeat;
        e.key.keysym.scancode = c.scancode;
        e.key.keysym.mod = c.mod;
        w32_TranslateEvent(&e);
        MSG msg{};
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << c.name;
        EXPECT_EQ(msg.hwnd, w) << c.name;
        EXPECT_EQ(msg.message, c.msg) << c.name;
        EXPECT_EQ(msg.wParam, c.vk) << c.name;
        // Compared as 32 bits because LPARAM may be wider, and a value with bit 31 set could then
        // differ only in how it was extended.
        EXPECT_EQ(DWORD(msg.lParam), DWORD(c.lParam)) << c.name;
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << c.name;
    }
}

TEST_F(Win32Test, TextInputBecomesCharacters)
{
    MakeWindow();
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The text is UTF-8. C3 A9 decodes to U+00E9 and arrives as the single character 0xE9; E2 82
    // AC is U+20AC, which does not fit in one byte, so no third message follows.
    std::snprintf(e.text.text, sizeof e.text.text, "a\xC3\xA9\xE2\x82\xAC");   // a, e acute, euro (dropped)
    w32_TranslateEvent(&e);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CHAR);
    EXPECT_EQ(msg.wParam, WPARAM('a'));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, WPARAM(0xE9));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Win32Test, EnterGivesItsCharacterThroughTranslateMessage)
{
    HWND w = MakeWindow();
    // Built by hand and never queued, so the only message the poll can find is the WM_CHAR that
    // TranslateMessage posted.
    MSG key{ w, WM_KEYDOWN, VK_RETURN, 0x001C0001, 0, { 0, 0 } };
    EXPECT_TRUE(TranslateMessage(&key));
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CHAR);
    EXPECT_EQ(msg.wParam, WPARAM('\r'));
}

TEST_F(Win32Test, MouseMessagesUseTheLogicalResolution)
{
    HWND w = MakeWindow(RecordingProc, 1280, 960);
    // The window is twice the logical size each way, so positions are halved and rounded down:
    // 200, 101 becomes 100, 50, and the last pixel 1279, 959 becomes 639, 479, still inside 640 by
    // 480.
    w32_SetLogicalSize(w, 640, 480);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 200;
    e.motion.y = 101;
    w32_TranslateEvent(&e);
    // SDL_Event is a union, so the motion values are wiped before the same storage is filled as a
    // button event.
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 1279;
    e.button.y = 959;
    w32_TranslateEvent(&e);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_MOUSEMOVE);
    EXPECT_EQ(GET_X_LPARAM(msg.lParam), 100);
    EXPECT_EQ(GET_Y_LPARAM(msg.lParam), 50);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_RBUTTONDOWN);
    EXPECT_TRUE(msg.wParam & MK_RBUTTON);
    EXPECT_EQ(GET_X_LPARAM(msg.lParam), 639);
    EXPECT_EQ(GET_Y_LPARAM(msg.lParam), 479);
}

// A global because the hook is a plain function that receives only the event and has nowhere else
// to count.
int gHookCalls;
void CountingHook(const SDL_Event*) { gHookCalls++; }

TEST_F(Win32Test, QueuedSdlEventsReachHooksAndMessages)
{
    HWND w = MakeWindow();
    gHookCalls = 0;
    ASSERT_EQ(w32_AddEventHook(CountingHook), 1);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_F9;
    // Goes through SDL's own queue instead of w32_TranslateEvent, so PeekMessageA has to collect
    // the event itself, show it to the hooks and turn it into a message.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    MSG msg{};
    int found = 0;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_F9 && msg.hwnd == w) found = 1;
    w32_RemoveEventHook(CountingHook);
    EXPECT_TRUE(found);
    // At least one, since other SDL events waiting in the queue may reach the hook too.
    EXPECT_GE(gHookCalls, 1);
}

TEST_F(Win32Test, VideoDriverOpensWindows)
{
    HWND w = MakeWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w32_InitVideo(), 1) << SDL_GetError();
    EXPECT_NE(w32_GetSdlWindow(w), nullptr) << SDL_GetError();
}

TEST_F(Win32Test, MutexRefusesASecondInstance)
{
    HANDLE mine = CreateMutexA(nullptr, TRUE, "Quillhaven (Game)");
    ASSERT_NE(mine, nullptr);
    // Success and "already exists" both return a handle, so only the last error tells them apart,
    // and it must be read before another call changes it.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // Tries for the mutex from a forked process and reports through the exit code: 1 if it was
    // already held, 0 if not, and -1 if the child did not exit normally. _exit keeps the child
    // from running the test program's exit handlers and flushing its copied output buffers.
    auto otherSeesIt = [] {
        pid_t pid = fork();
        if (pid == 0) {
            HANDLE h = CreateMutexA(nullptr, TRUE, "Quillhaven (Game)");
            _exit(h && GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(otherSeesIt(), 1);
    // A second handle that did not get the lock leaves the holder's file alone.
    const std::filesystem::path lock = home / "Quillhaven (Game).lock";
    HANDLE second = CreateMutexA(nullptr, TRUE, "Quillhaven (Game)");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(second);
    EXPECT_TRUE(std::filesystem::exists(lock));
    CloseHandle(mine);
    // Only closing the handle that holds the lock removes the file, after which another process
    // finds the mutex free.
    EXPECT_FALSE(std::filesystem::exists(lock));
    EXPECT_EQ(otherSeesIt(), 0);
}

TEST_F(Win32Test, AUserFolderWhereTheLockCannotBeMadeIsNamedWithTheReason)
{
    // A folder the program may only read, and one where a file stands in the way.
    namespace fs = std::filesystem;
    fs::create_directories(home / "readonly");
    fs::permissions(home / "readonly", fs::perms(0555));
    // The child may run as another user, who must be able to pass through this folder to reach the
    // cases inside it.
    fs::permissions(home, fs::perms(0755));
    std::fclose(std::fopen((home / "file").c_str(), "w"));
    struct Case {
        fs::path folder;
        int error;
    };
    // Read-only permissions give EACCES; a path that runs through an ordinary file gives ENOTDIR.
    const Case cases[] = { { home / "readonly", EACCES }, { home / "file" / "home", ENOTDIR } };
    for (const Case& c : cases) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], 2);
            // Root ignores permission bits and could write to the read-only folder, so the child
            // gives up root first. The group goes before the user, because after setuid it would
            // no longer have the right to change it.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);   // as a plain user
            setenv("QUILLHAVEN_HOME", c.folder.c_str(), 1);
            // Exit code 0 means the mutex was refused, as expected; 1 means it was made, and 2
            // above that the change of user failed.
            _exit(CreateMutexA(nullptr, TRUE, "Quillhaven (Game)") ? 1 : 0);
        }
        // While the parent holds its own copy of the write end, the read loop would never see the
        // end of the pipe.
        close(out[1]);
        std::string said;
        char buffer[256];
        // Read to the end before waiting, so a child with more to say than the pipe holds cannot
        // block while the parent waits for it.
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
        close(out[0]);
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.folder;
        EXPECT_EQ(said, "Quillhaven: the user folder " + c.folder.string() + " cannot be written (" +
                            std::strerror(c.error) + "), so the instance lock cannot be made\n");
    }
}

TEST_F(Win32Test, LibrariesResolveOurEntryPointsAndCanBeMissing)
{
    // Library names are matched without regard to case, here and when one is marked missing below.
    for (const char* name : { "ddraw.dll", "DDRAW.DLL", "DINPUT.DLL" }) EXPECT_NE(LoadLibraryA(name), nullptr) << name;
    HMODULE ddraw = LoadLibraryA("ddraw.dll");
    EXPECT_NE(GetProcAddress(ddraw, "DirectDrawEnumerateExA"), nullptr);
    EXPECT_NE(GetProcAddress(ddraw, "DirectDrawCreateEx"), nullptr);
    EXPECT_EQ(GetProcAddress(ddraw, "NoSuchEntry"), nullptr);
    EXPECT_EQ(LoadLibraryA("mss32.dll"), nullptr);
    w32_SetLibraryMissing("DINPUT.DLL", 1);
    EXPECT_EQ(LoadLibraryA("dinput.dll"), nullptr);
    w32_SetLibraryMissing("DINPUT.DLL", 0);
    EXPECT_NE(LoadLibraryA("dinput.dll"), nullptr);
}

TEST_F(Win32Test, CoCreateInstanceFollowsComRules)
{
    // Starts as a non-null value so that the check for nullptr proves the failing call cleared it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, 7, IID_IUnknown, &out), CO_E_NOTINITIALIZED);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // A repeated start answers S_FALSE but still counts. The CoUninitialize after it balances this
    // one, leaving COM running for the next checks until the last line balances the first.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    const CLSID unknown = { 1, 2, 3, { 4, 5, 6, 7, 8, 9, 10, 11 } };
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, 7, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
    // There is no real object behind this pointer; it only has to be non-null for the call to
    // refuse aggregation.
    IUnknown* outer = reinterpret_cast<IUnknown*>(&out);
    EXPECT_EQ(CoCreateInstance(CLSID_DirectSound, outer, 1, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    CoUninitialize();
}

TEST_F(Win32Test, HeadlessMessageBoxWritesToStandardErrorAndAnswersItsFirstButton)
{
    // Checked first because a real message box would wait for somebody to press a button.
    ASSERT_TRUE(w32_IsHeadless());
    struct Case {
        UINT type;
        int answer;
    };
    const Case cases[] = { { MB_OK | MB_ICONERROR, IDOK }, { MB_YESNO | MB_ICONQUESTION, IDYES } };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxA(nullptr, "You need DirectX Version >= 7.0", "DirectX Error", c.type), c.answer);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "DirectX Error: You need DirectX Version >= 7.0\n");
    }
}

TEST_F(Win32Test, TheCdFolderIsTheOneCdDrive)
{
    char label[64] = "x";
    // Drive letters count from bit 0 for A, so D is bit 3.
    EXPECT_EQ(GetLogicalDrives() & (1u << 3), 0u);
    EXPECT_EQ(GetDriveTypeA("D:\\"), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(GetDriveTypeA("C:\\"), DRIVE_FIXED);
    // Set in the middle of the test: the drive calls have to notice the variable when they are
    // made, not only at start-up.
    setenv("QUILLHAVEN_CD", home.c_str(), 1);
    EXPECT_NE(GetLogicalDrives() & (1u << 3), 0u);
    EXPECT_EQ(GetDriveTypeA("D:\\"), DRIVE_CDROM);
    ASSERT_TRUE(GetVolumeInformationA("D:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
    // The label used while QUILLHAVEN_CD_LABEL is unset, as SetUp leaves it.
    EXPECT_STREQ(label, "QUILLHAVEN");
    setenv("QUILLHAVEN_CD_LABEL", "OtherDisc", 1);
    ASSERT_TRUE(GetVolumeInformationA("d:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_STREQ(label, "OtherDisc");
    unsetenv("QUILLHAVEN_CD");
}

TEST_F(Win32Test, RegistryPathComesFromTheRegFile)
{
    FILE* f = std::fopen((home / "quillhaven.reg").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("Version=1.0\nPath=/opt/quillhaven\n", f);
    std::fclose(f);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Marrowgate\\Quillhaven", 0, KEY_QUERY_VALUE, &key),
              LONG(ERROR_SUCCESS));
    char value[8] = {};
    DWORD size = sizeof value;
    // The path is 15 characters and a terminating null, 16 bytes in all, which cannot fit in 8.
    EXPECT_EQ(RegQueryValueExA(key, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size), ERROR_MORE_DATA);
    char big[64] = {};
    // The size goes in as the room available and comes back as the length of the data, so it is
    // set again before reading into another buffer.
    size = sizeof big;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExA(key, "Path", nullptr, &type, reinterpret_cast<BYTE*>(big), &size), LONG(ERROR_SUCCESS));
    EXPECT_STREQ(big, "/opt/quillhaven");
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(RegQueryValueExA(key, "DEINST", nullptr, nullptr, reinterpret_cast<BYTE*>(big), &size),
              LONG(ERROR_FILE_NOT_FOUND));
    // The variable takes precedence over the Path line in the file, even for a key that is already
    // open.
    setenv("QUILLHAVEN_INSTALL", "/srv/qh", 1);
    size = sizeof big;
    ASSERT_EQ(RegQueryValueExA(key, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(big), &size),
              LONG(ERROR_SUCCESS));
    EXPECT_STREQ(big, "/srv/qh");
    RegCloseKey(key);
}

}   // namespace
