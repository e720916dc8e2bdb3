// compat/win32/system.cpp — time, handles (mutex as a lock file, semaphores), errors, priorities,
// message boxes, the Windows version, drives, the registry file and the shell start.
#include "compat/win32.h"

#define CF_HOST_NAMES
#include "compat/file.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>

// Answers a range of Windows system calls with SDL, POSIX calls and a few static tables. Mutexes
// and semaphores share the slots of sHandles, where a handle is the address of its slot and is
// checked against the table before use. Failures in the handle, version and volume calls are left
// in sLastError for GetLastError, while the registry calls return their code directly and
// ShellExecuteA packs it into its result. Drive, registry and shell calls look at the host's
// folders and environment variables each time they are called, so they keep no cached answer.
extern char** environ;

static DWORD sLastError;
static UINT sErrorMode;

DWORD GetLastError() { return sLastError; }
void SetLastError(DWORD error) { sLastError = error; }

// ---- time ----

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count) return FALSE;
    // Ticks of SDL's counter; they become seconds only when divided by the value of
    // QueryPerformanceFrequency.
    count->QuadPart = LONGLONG(SDL_GetPerformanceCounter());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency) return FALSE;
    frequency->QuadPart = LONGLONG(SDL_GetPerformanceFrequency());
    return TRUE;
}

// Reads the same SDL millisecond clock as GetTickCount, so times from the two can be compared.
DWORD timeGetTime() { return DWORD(SDL_GetTicks64()); }
DWORD GetTickCount() { return DWORD(SDL_GetTicks64()); }
void Sleep(DWORD ms) { SDL_Delay(ms); }

// ---- handles ----

enum HandleKind { hk_FREE, hk_MUTEX, hk_SEMAPHORE };

// One slot of the handle table. A slot is free when kind is hk_FREE, which is the zero value, so
// the static table starts out all free.
struct Handle {
    HandleKind kind;
    int fd;   // mutex: the lock file
    // Semaphore: count stays between 0 and maximum; a wait takes one, ReleaseSemaphore adds.
    LONG count, maximum;
    int holdsLock;   // mutex: this handle holds the lock; closing it removes the file
    char lockPath[CF_PATH_MAX];
};

constexpr int MAX_HANDLES = 16;
static Handle sHandles[MAX_HANDLES];

// Clears the first free slot and claims it, or gives null when all 16 are taken. The caller must
// set kind back to hk_FREE if it fails later on, or the slot is lost.
static Handle* NewHandle(HandleKind kind)
{
    for (Handle& h : sHandles)
        if (h.kind == hk_FREE) {
            h = Handle{};
            h.kind = kind;
            // 0 is a valid descriptor and CloseHandle closes whatever is not negative, so "no
            // file" has to be -1.
            h.fd = -1;
            return &h;
        }
    return nullptr;
}

// Finds the slot by comparing addresses, so null, a closed handle or one of the other kind gives
// null without being followed.
static Handle* HandleOf(HANDLE handle, HandleKind kind)
{
    for (Handle& h : sHandles)
        if (&h == handle && h.kind == kind) return &h;
    return nullptr;
}

// The lock file cannot be made: the program ends without a window, so say where and why.
static void SayUserFolderUnwritable(int error)
{
    std::fprintf(stderr, "Quillhaven: the user folder %s cannot be written (%s), so the instance lock cannot be made\n",
                 cf_UserFolder(), std::strerror(error));
}

// A named mutex is an exclusive lock on "<name>.lock" in the user folder; the lock ends with the
// process. A second holder (another process, or a second handle here) sees ERROR_ALREADY_EXISTS.
// The holder removes the file when it closes its handle, so a clean exit leaves none behind.
HANDLE CreateMutexA(void*, BOOL, LPCSTR name)
{
    Handle* h = NewHandle(hk_MUTEX);
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The handle comes back whether or not the lock was won, and only GetLastError tells the two
    // apart. An old error left standing could be taken for ERROR_ALREADY_EXISTS.
    SetLastError(ERROR_SUCCESS);
    // An unnamed mutex has nothing to share, so it gets a slot without a lock file.
    if (!name || !*name) return h;
    char file[256];
    int n = 0;
    // Turns the name into a single plain file name: "My.App:1" becomes "My_App_1.lock". Stopping
    // at 200 characters leaves room in the buffer for the ending.
    for (const char* p = name; *p && n < 200; p++) {
        char c = *p;
        file[n++] = (c == '/' || c == '\\' || c == ':' || c == '.') ? '_' : c;
    }
    std::snprintf(file + n, sizeof file - size_t(n), ".lock");
    char path[CF_PATH_MAX];
    // Cleared so that a failure which sets no errno is reported as a path that is too long, not
    // with some earlier error.
    errno = 0;
    if (cf_ResolveWrite(file, path, sizeof path) != 1) {
        SayUserFolderUnwritable(errno ? errno : ENAMETOOLONG);
        h->kind = hk_FREE;
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // A lock taken on a file its last holder removed meanwhile counts for nothing: open again.
    for (int attempt = 0; attempt < 8; attempt++) {
        h->fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (h->fd < 0) {
            SayUserFolderUnwritable(errno);
            break;
        }
        // flock belongs to the opened file, not to the process, so a second open here is refused
        // as well. That handle keeps holdsLock at 0, and closing it leaves the holder's file in
        // place.
        if (flock(h->fd, LOCK_EX | LOCK_NB) != 0) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return h;
        }
        struct stat held, named;
        // Device and inode show whether the path still names the file we locked. If the last
        // holder unlinked it between our open and our flock, another process could create and lock
        // a new file under the same path, and both would believe they were alone.
        if (fstat(h->fd, &held) == 0 && stat(path, &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            h->holdsLock = 1;
            std::snprintf(h->lockPath, sizeof h->lockPath, "%s", path);
            return h;
        }
        close(h->fd);
        h->fd = -1;
    }
    // Reached when the file cannot be opened or eight attempts all lost the race; the slot goes
    // back to the table.
    h->kind = hk_FREE;
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}

BOOL ReleaseMutex(HANDLE mutex) { return HandleOf(mutex, hk_MUTEX) ? TRUE : FALSE; }

HANDLE CreateSemaphoreA(void*, LONG initial, LONG maximum, LPCSTR)
{
    // Keeps 0 <= initial <= maximum with maximum at least 1, the range the other semaphore calls
    // build on.
    if (maximum <= 0 || initial < 0 || initial > maximum) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Handle* h = NewHandle(hk_SEMAPHORE);
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    h->count = initial;
    h->maximum = maximum;
    return h;
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG count, LPLONG previous)
{
    Handle* h = HandleOf(semaphore, hk_SEMAPHORE);
    // A release that would pass the maximum is refused whole: with count 2 and maximum 3,
    // releasing 2 fails and count stays 2.
    if (!h || count <= 0 || h->count + count > h->maximum) return FALSE;
    if (previous) *previous = h->count;
    h->count += count;
    return TRUE;
}

// One thread: a semaphore nobody else can release is waited out for the time given.
DWORD WaitForSingleObject(HANDLE handle, DWORD ms)
{
    if (Handle* h = HandleOf(handle, hk_SEMAPHORE)) {
        if (h->count > 0) {
            h->count--;
            return WAIT_OBJECT_0;
        }
        // INFINITE skips the delay and also ends in WAIT_TIMEOUT, since sleeping forever would
        // hang the only thread that could release it.
        if (ms != INFINITE) SDL_Delay(ms);
        return WAIT_TIMEOUT;
    }
    if (HandleOf(handle, hk_MUTEX)) return WAIT_OBJECT_0;
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

BOOL CloseHandle(HANDLE handle)
{
    for (Handle& h : sHandles)
        if (&h == handle && h.kind != hk_FREE) {
            // Unlinked while the lock is still held. After the close another process could already
            // own the file, and we would remove its lock from under it.
            if (h.holdsLock) unlink(h.lockPath);
            if (h.fd >= 0) close(h.fd);
            h = Handle{};
            h.fd = -1;
            return TRUE;
        }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

// ---- process requests the desktop does not honour ----

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(-1); }
// This and the process handle are fixed values outside sHandles, so CloseHandle and
// WaitForSingleObject reject them as invalid.
HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(-2); }
DWORD GetPriorityClass(HANDLE) { return NORMAL_PRIORITY_CLASS; }
// Accepted and dropped: GetPriorityClass goes on reporting the normal class.
BOOL SetPriorityClass(HANDLE, DWORD) { return TRUE; }
int GetThreadPriority(HANDLE) { return THREAD_PRIORITY_NORMAL; }
BOOL SetThreadPriority(HANDLE, int) { return TRUE; }

UINT SetErrorMode(UINT mode)
{
    UINT previous = sErrorMode;
    sErrorMode = mode;
    return previous;
}

// Debugger output: only shown when QUILLHAVEN_DEBUG is set.
void OutputDebugStringA(LPCSTR text)
{
    const char* debug = std::getenv("QUILLHAVEN_DEBUG");
    if (text && debug && *debug && std::strcmp(debug, "0") != 0) std::fputs(text, stderr);
}

int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type)
{
    // The low four bits of type choose the buttons, the next four the icon. The box has a single
    // button, so a yes/no question is always answered IDYES and any other box IDOK.
    int first = (type & 0xF) == MB_YESNO ? IDYES : IDOK;
    if (!w32_IsHeadless()) {
        Uint32 flags = (type & 0xF0) == MB_ICONERROR     ? SDL_MESSAGEBOX_ERROR
                       : (type & 0xF0) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                                         : SDL_MESSAGEBOX_INFORMATION;
        if (SDL_ShowSimpleMessageBox(flags, caption ? caption : "", text ? text : "", w32_GetSdlWindow(window)) == 0)
            return first;
    }
    // Reached when headless or when SDL could not show the box, so the text is not lost.
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    return first;
}

// We report Windows XP (NT 5.1): the platform layer then probes DirectX as on any NT 5 system.
// A test may report another system (w32_SetVersionForTest).
static DWORD sVersionPlatform = VER_PLATFORM_WIN32_NT, sVersionMajor = 5, sVersionMinor = 1;

void w32_SetVersionForTest(DWORD platformId, DWORD major, DWORD minor)
{
    // A major version of 0 restores the Windows XP default, whatever the other two arguments say.
    if (major == 0) {
        platformId = VER_PLATFORM_WIN32_NT;
        major = 5;
        minor = 1;
    }
    sVersionPlatform = platformId;
    sVersionMajor = major;
    sVersionMinor = minor;
}

BOOL GetVersionExA(OSVERSIONINFOA* info)
{
    // The caller must fill in the size first; a structure of any other size is refused before
    // anything is written.
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->dwMajorVersion = sVersionMajor;
    info->dwMinorVersion = sVersionMinor;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = sVersionPlatform;
    info->szCSDVersion[0] = 0;
    return TRUE;
}

// ---- drives ----

static char DriveLetter(LPCSTR root)
{
    // Accepts a bare drive root and gives its capital letter: "c:" and "c:/" give 'C', while
    // "C:\GAMES" and "\\HOST" give 0.
    if (!root || !root[0] || root[1] != ':') return 0;
    if (root[2] && root[2] != '\\' && root[2] != '/') return 0;
    // root[2] is tested first because in "C:" it is the terminator, and root[3] would lie past the
    // end.
    if (root[2] && root[3]) return 0;
    char c = root[0];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z' ? c : 0;
}

DWORD GetLogicalDrives()
{
    // Bit 0 stands for A, so C is bit 2, value 4. The CD drive's bit is added only while a CD
    // folder is known.
    DWORD drives = 1u << ('C' - 'A');
    if (cf_CdFolder()) drives |= 1u << (CF_CD_DRIVE - 'A');
    return drives;
}

UINT GetDriveTypeA(LPCSTR root)
{
    // A null root means drive C here; a root that DriveLetter rejects gives 0 and ends as
    // DRIVE_NO_ROOT_DIR.
    char d = root ? DriveLetter(root) : 'C';
    if (d == 'C') return DRIVE_FIXED;
    if (d == CF_CD_DRIVE && cf_CdFolder()) return DRIVE_CDROM;
    return DRIVE_NO_ROOT_DIR;
}

static void CopyOut(LPSTR out, DWORD size, const char* text)
{
    // A null or zero-sized buffer is skipped, and a longer text is cut to fit with its terminator.
    if (out && size) std::snprintf(out, size, "%s", text);
}

BOOL GetVolumeInformationA(LPCSTR root, LPSTR label, DWORD labelSize, LPDWORD serial, LPDWORD maxComponent,
                           LPDWORD fsFlags, LPSTR fsName, DWORD fsNameSize)
{
    char d = root ? DriveLetter(root) : 'C';
    const char* volume = nullptr;
    const char* fs = nullptr;
    DWORD number = 0;
    if (d == 'C') {
        volume = "";
        fs = "NTFS";
        number = 0x51480001;
    } else if (d == CF_CD_DRIVE && cf_CdFolder()) {
        char cd[CF_PATH_MAX];
        std::snprintf(cd, sizeof cd, "%s", cf_CdFolder());
        // The folder must be both listable and enterable. If not, the drive acts as an empty one:
        // GetDriveTypeA still calls it a CD-ROM, but it has no volume to describe.
        if (access(cd, R_OK | X_OK) != 0) {
            SetLastError(21);   // ERROR_NOT_READY: a drive without a disc
            return FALSE;
        }
        const char* env = std::getenv("QUILLHAVEN_CD_LABEL");
        volume = env && *env ? env : "QUILLHAVEN";
        fs = "CDFS";
        number = 0x51480002;
    } else {
        SetLastError(3);   // ERROR_PATH_NOT_FOUND
        return FALSE;
    }
    CopyOut(label, labelSize, volume);
    CopyOut(fsName, fsNameSize, fs);
    if (serial) *serial = number;
    if (maxComponent) *maxComponent = 255;
    if (fsFlags) *fsFlags = 0;
    return TRUE;
}

// ---- registry: "Name=Value" lines of quillhaven.reg in the user folder ----

static const char kGameKey[] = "Software\\Marrowgate\\Quillhaven";
// Only its address matters: it is the one key handle ever given out, under either root key.
static int sGameKeyTag;

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    if (!result) return LONG(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    if (key != HKEY_LOCAL_MACHINE && key != HKEY_CURRENT_USER) return LONG(ERROR_FILE_NOT_FOUND);
    if (!subKey || strcasecmp(subKey, kGameKey) != 0) return LONG(ERROR_FILE_NOT_FOUND);
    *result = reinterpret_cast<HKEY>(&sGameKeyTag);
    return LONG(ERROR_SUCCESS);
}

LONG RegCloseKey(HKEY key)
{
    return key == reinterpret_cast<HKEY>(&sGameKeyTag) ? LONG(ERROR_SUCCESS) : LONG(ERROR_INVALID_HANDLE);
}

static int ReadRegValue(const char* name, char* out, int outSize)
{
    // The environment variable comes before the file, but for "Path" only.
    if (strcasecmp(name, "Path") == 0) {
        const char* install = std::getenv("QUILLHAVEN_INSTALL");
        if (install && *install) {
            std::snprintf(out, size_t(outSize), "%s", install);
            return 1;
        }
    }
    char path[CF_PATH_MAX];
    if (cf_ResolveRead("quillhaven.reg", path, sizeof path) != 1) return 0;
    // The parentheses stop a function-like macro called fopen from being expanded here; the same
    // goes for fclose below.
    FILE* f = (fopen)(path, "r");
    if (!f) return 0;
    char line[1024];
    int found = 0;
    size_t nameLen = std::strlen(name);
    while (!found && std::fgets(line, sizeof line, f)) {
        line[std::strcspn(line, "\r\n")] = 0;
        // The '=' must follow the name directly, so asking for "Path" skips a line "PathOld=x".
        // The first match wins, and the rest of the line is taken as it stands, spaces included.
        if (strncasecmp(line, name, nameLen) == 0 && line[nameLen] == '=') {
            std::snprintf(out, size_t(outSize), "%s", line + nameLen + 1);
            found = 1;
        }
    }
    (fclose)(f);
    return found;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (key != reinterpret_cast<HKEY>(&sGameKeyTag)) return LONG(ERROR_INVALID_HANDLE);
    char value[1024];
    if (!valueName || !ReadRegValue(valueName, value, sizeof value)) return LONG(ERROR_FILE_NOT_FOUND);
    // The size counts the terminator: for "D:\QH" need is 6. A null data pointer just asks for
    // that size, and a buffer of 4 gets ERROR_MORE_DATA with 6 stored in *size and nothing copied.
    DWORD need = DWORD(std::strlen(value) + 1);
    if (type) *type = REG_SZ;
    if (!data) {
        if (size) *size = need;
        return LONG(ERROR_SUCCESS);
    }
    if (!size) return LONG(ERROR_INVALID_PARAMETER);
    if (*size < need) {
        *size = need;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, value, need);
    *size = need;
    return LONG(ERROR_SUCCESS);
}

// ---- shell: "open" of the game's program starts our quillhaven in the working folder ----

static int FindGameProgram(char* out, size_t size)
{
    // The working folder is tried first, then the folder of the running executable.
    std::snprintf(out, size, "./quillhaven");
    if (access(out, X_OK) == 0) return 1;
    char self[CF_PATH_MAX];
    // readlink adds no terminator, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 0;
    self[n] = 0;
    char* slash = std::strrchr(self, '/');
    if (!slash) return 0;
    *slash = 0;
    std::snprintf(out, size, "%s/quillhaven", self);
    return access(out, X_OK) == 0;
}

static W32ShellHook sShellHook;
void w32_SetShellHookForTest(W32ShellHook hook) { sShellHook = hook; }

// A test hook, when set, takes over the whole call. Otherwise just the file's base name is
// checked, and the program started is the one FindGameProgram finds, with no arguments; the
// parameters reach only the hook.
HINSTANCE ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show)
{
    if (sShellHook) return sShellHook(window, operation, file, parameters, directory, show);
    // The result is a number dressed as a handle; by the Windows convention 32 and below mean
    // failure.
    auto fail = [](std::uintptr_t code) { return reinterpret_cast<HINSTANCE>(code); };
    if (!file || (operation && strcasecmp(operation, "open") != 0)) return fail(ERROR_FILE_NOT_FOUND);
    const char* base = file;
    for (const char* p = file; *p; p++)
        if (*p == '\\' || *p == '/') base = p + 1;
    if (strcasecmp(base, "QUILLHAVEN.EXE") != 0 && strcasecmp(base, "quillhaven") != 0)
        return fail(ERROR_FILE_NOT_FOUND);
    // Must come before the search, which looks in "./" first. It moves this process too, the child
    // inherits the folder, and it stays changed if the start then fails.
    if (directory && *directory && chdir(directory) != 0) return fail(3);
    char program[CF_PATH_MAX + 16];
    if (!FindGameProgram(program, sizeof program)) return fail(ERROR_FILE_NOT_FOUND);
    char* argv[] = { program, nullptr };
    pid_t pid;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) return fail(ERROR_FILE_NOT_FOUND);
    return fail(42);   // above 32: started
}
